/*
 * The type/token progress window is the shared progress window with its matches label hidden.
 */
#include "typetoken/ui/wnd_processing_typetoken.h"

#include <QLabel>

wnd_processing_typetoken::wnd_processing_typetoken(QWidget* parent) : wnd_processing_progress(parent)
{
    st_matches()->hide();
}
