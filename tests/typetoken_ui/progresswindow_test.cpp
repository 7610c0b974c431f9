// The type/token run's progress window: the file progress window's form,
// update and Cancel, without a matches line.
#include "common/progresswindowbehaviour.h"

#include "typetoken/ui/wnd_processing_typetoken.h"

INSTANTIATE_TYPED_TEST_SUITE_P(TypeToken, FileProgressWindowBehaviour, wnd_processing_typetoken);
