#include "concord/ui/wnd_concord.h"

wnd_concord::wnd_concord()
{
    buildListOnlyForm();
    show();
}

wnd_concord::~wnd_concord() = default;
