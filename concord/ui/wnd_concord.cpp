#include "concord/ui/wnd_concord.h"

#include "core/ui/recordsetlist.h"

#include <QTabWidget>

wnd_concord::wnd_concord()
{
    buildListOnlyForm();
    // The keyboard goes from the tabs to the list and on through the
    // controls of the tab in front; Tab leaves the list instead of moving
    // between its cells.
    lb_1->setTabKeyNavigation(false);
    setTabOrder(TabPanel1, lb_1);
    show();
}

wnd_concord::~wnd_concord() = default;
