#include "concord/ui/wnd_concord.h"

wnd_concord::wnd_concord()
{
    buildListOnlyForm();
    show();
}

wnd_concord::~wnd_concord() = default;

const char* wnd_concord::sqlFailureText() const
{
    return "Error processing SQL";
}
