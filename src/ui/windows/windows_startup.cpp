/*
** The window layer's start-up (see windows_startup.h). It runs once the kernel is up, since making a class
** needs it; the shell puts it and the panels' deletion into the application's start-up and shutdown lists.
*/
#include "ui/windows/windows_startup.h"

#include "kernel/threads/systhread.h"
#include "ui/windows/menus/jm.h"
#include "ui/windows/window/jwind.h"
#include "ui/windows/window/jwind_seams.h"

#include <cassert>

extern "C" void ui_windows_startup(void)
{
    assert(systhread_ismainthread());
    jm_initclass();
    jwind_initclass();
    jwind_fillseams();
}
