/*
 * Builds the progress window with the inherited matches line hidden.
 */
#include "concord/ui/wnd_processing_concord.h"

#include <QLabel>

wnd_processing_concord::wnd_processing_concord(QWidget* parent) : wnd_processing_progress(parent)
{
    st_matches()->hide();
}
