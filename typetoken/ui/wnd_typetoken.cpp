#include "typetoken/ui/wnd_typetoken.h"

#include <QCheckBox>

wnd_typetoken::wnd_typetoken()
{
    buildListOnlyForm([this](int reporting) {
        cb_generatesql = makeCheckBox("Generate SQL with report", 171, 68, 204, 20, formFont(), reporting);
        cb_generatetabs = makeCheckBox("Report in tab format", 171, 92, 204, 20, formFont(), reporting);
    });
    show();
}

wnd_typetoken::~wnd_typetoken() = default;
