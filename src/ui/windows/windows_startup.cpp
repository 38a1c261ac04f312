/*
** The window layer's start-up (see windows_startup.h). The start-up proper runs once the kernel is up, since
** making a class needs it; a seam another owner filled first is left alone.
*/
#include "ui/windows/windows_startup.h"

#include "app/startup/startup.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/menus/jm.h"
#include "ui/windows/native/native_utils.h"

#include <cassert>

extern "C" void ui_windows_fill_seams(void)
{
    if (!g_startup_seams.fontpanel_shutdown)
        g_startup_seams.fontpanel_shutdown = native_panels_free;
    if (!g_startup_seams.ui_startup)
        g_startup_seams.ui_startup = ui_windows_startup;
}

extern "C" void ui_windows_startup(void)
{
    assert(systhread_ismainthread());
    jm_initclass();
}
