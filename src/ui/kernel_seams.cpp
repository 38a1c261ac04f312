/*
** The user interface's half of the kernel's seams: the kernel's alerts, and its mouse, display, keyboard
** and desktop-window calls; and the dictionary editor's alert on a text it cannot read.
*/
#include "data/dictobject/dictobj_files.h"
#include "kernel/seams.h"
#include "ui/windows/alert/alert.h"
#include "ui/ui_startup.h"
#include "ui/windows/desktop/DesktopUIComponent.h"
#include "ui/services/input/jinput_ui.h"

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
    if (g_dictobj_seams.wind_advise_explain == g_dictobj_seams_defaults.wind_advise_explain)
        g_dictobj_seams.wind_advise_explain = wind_advise_explain;
    jinput_fillseams();
    jdesktopui_fillseams();
}
