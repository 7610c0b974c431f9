// The concordance run's progress window: the file progress window's form,
// update and Cancel, without a matches line.
#include "common/progresswindowbehaviour.h"

#include "concord/ui/wnd_processing_concord.h"

INSTANTIATE_TYPED_TEST_SUITE_P(Concord, FileProgressWindowBehaviour, wnd_processing_concord);
