#include "typetoken/ui/wnd_typetoken.h"

#include "core/ui/recordsetlist.h"

#include <QCheckBox>
#include <QTabWidget>

wnd_typetoken::wnd_typetoken()
{
    buildListOnlyForm([this](int reporting) {
        cb_generatesql = makeCheckBox("Generate SQL with report", 171, 68, 204, 20, formFont(), reporting);
        cb_generatetabs = makeCheckBox("Report in tab format", 171, 92, 204, 20, formFont(), reporting);
    });
    // The keyboard goes from the tabs to the list and on through the
    // controls of the tab in front; Tab leaves the list instead of moving
    // between its cells.
    lb_1->setTabKeyNavigation(false);
    setTabOrder(TabPanel1, lb_1);
    show();
}

wnd_typetoken::~wnd_typetoken() = default;
