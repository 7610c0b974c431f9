/*
 * Installs the three subsystems in a fixed order; a static flag makes every later call return
 * without installing them again.
 */
#include "app/startup.h"

#include "concord/ui/th_concord.h"
#include "typetoken/ui/th_typetoken.h"
#include "viewer/ui/wnd_results_from_file.h"

void installSubsystems()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    th_typetoken::install();
    th_concord::install();
    wnd_results_from_file::install();
}
