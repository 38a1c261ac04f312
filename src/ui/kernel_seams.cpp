/*
** The user interface's half of the kernel's seams: the kernel's alerts, and its mouse, display, keyboard
** and desktop-window calls; and the dictionary editor's alert on a text it cannot read.
*/
#include "browser/browser_seams.h"
#include "browser/projects/project_seams.h"
#include "data/dictobject/dictobj_files.h"
#include "kernel/seams.h"
#include "ui/windows/alert/alert.h"
#include "ui/ui_startup.h"
#include "ui/services/preview/PlayCircleComponent.h"
#include "ui/windows/desktop/DesktopUIComponent.h"
#include "ui/services/input/jinput_ui.h"

#include <cstdio>

namespace {

void alert_text(const char *text)
{
    ouchstring("%s", text);
}

/* A project's open actions run only when the user says so, having seen what they send. */
long ask_openactions(const char *project, const char *text)
{
    char message[600];
    std::snprintf(message, sizeof message, "Run the open actions of the project '%.400s'?", project ? project : "");
    return advise_explain(message, text, "Run", "Don't Run", nullptr) == 1 ? 1 : 0;
}

/* The audio preview's play button: made for the owner, handed to the panel that asked for it. */
void *playcircle_new(object *owner)
{
    return static_cast<PreviewComponent *>(new PlayCircleComponent(owner));
}

void playcircle_setprogress(void *component, double progress)
{
    if (auto *c = dynamic_cast<PlayCircleComponent *>(static_cast<PreviewComponent *>(component)))
        c->setProgress(progress);
}

void playcircle_reset(void *component)
{
    if (auto *c = dynamic_cast<PlayCircleComponent *>(static_cast<PreviewComponent *>(component)))
        c->reset();
}

} // namespace

extern "C" void ui_fill_kernel_seams(void)
{
    g_kernel_uiseams.ouchstring = alert_text;
    g_kernel_uiseams.readerror = readerror;
    if (g_dictobj_seams.wind_advise_explain == g_dictobj_seams_defaults.wind_advise_explain)
        g_dictobj_seams.wind_advise_explain = wind_advise_explain;
    g_project_uiseams.openactions_ask = ask_openactions;
    g_browser_uiseams.advise_explain = advise_explain;
    g_browser_uiseams.playcircle_new = playcircle_new;
    g_browser_uiseams.playcircle_setprogress = playcircle_setprogress;
    g_browser_uiseams.playcircle_reset = playcircle_reset;
    jinput_fillseams();
    jdesktopui_fillseams();
}
