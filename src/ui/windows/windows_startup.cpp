/*
** The window layer's start-up (see windows_startup.h). It runs once the kernel is up, since making a class
** needs it, and after the patcher module's, whose text field stand-in the patcher view's start-up replaces;
** the shell puts it and the panels' deletion into the application's start-up and shutdown lists.
*/
#include "ui/windows/windows_startup.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/notices/patcherview_startup.h"
#include "ui/windows/menus/jm.h"

#include <cassert>

extern "C" void ui_windows_startup(void)
{
    assert(systhread_ismainthread());
    jm_initclass();
    ui_patcherview_startup();
}
