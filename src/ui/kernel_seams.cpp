/*
** The user interface's half of the kernel's seams: the kernel's alerts; and, filled at the same time, the
** window layer's steps of the application's start-up and shutdown.
*/
#include "kernel/seams.h"
#include "plix_startup.h"
#include "ui/alert.h"
#include "ui/windows/windows_startup.h"

namespace {

void alert_text(const char *text)
{
    ouchstring("%s", text);
}

} // namespace

extern "C" void ui_fill_kernel_seams(void)
{
    g_kernel_uiseams.ouchstring = alert_text;
    g_kernel_uiseams.readerror = readerror;
    ui_windows_fill_seams(); // the application's start-up and shutdown steps of the window layer
}
