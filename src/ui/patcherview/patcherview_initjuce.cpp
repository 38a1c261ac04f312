/*
** The GUI library's start and stop (see patcherview_initjuce.h). The library is held through its nesting
** initialiser, so a process whose application class already started it keeps it running until that class's
** own end, and a process without one starts and stops it here.
*/
#include "ui/patcherview/patcherview_initjuce.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/appobject/appobject.h"
#include "graphics/fonts/jfont.h"
#include "graphics/svg/jsvg.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/patcherview_eventcontext.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/services/menus/jm.h"

#include <cassert>
#include <memory>

namespace {

// How long the mouse rests before a tooltip shows.
constexpr int kTooltipDelayMs = 700;

struct GuiParts {
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> library;
    std::unique_ptr<PlixLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltips;
};

GuiParts s_parts;
bool s_started = false;

} // namespace

PLIX_EXTERN_C_BEGIN

void patcherview_initjuce(void)
{
    assert(systhread_ismainthread());
    if (s_started)
        return;
    s_started = true;
    s_parts.library = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    // The list of installed fonts, when the start-up began reading it early, is whole before fonts are used.
    jfont_prefetch_wait();
    jfont_copy_juce_platform_fontname(nullptr, 0);
    // The application's look is the desktop's default: every window, bar and alert draws with it.
    s_parts.lookAndFeel = std::make_unique<PlixLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(s_parts.lookAndFeel.get());
    patcherview_eventcontext_install();
    s_parts.tooltips = std::make_unique<juce::TooltipWindow>(nullptr, kTooltipDelayMs);
}

void patcherview_uninitjuce(void)
{
    assert(systhread_ismainthread());
    if (!s_started)
        return;
    s_parts.tooltips.reset();
    patcherview_eventcontext_uninstall();
    // The drawing cache and the menus may still use the look-and-feel: they go first.
    jgraphics_shutdown();
    jm_shutdown();
    if (s_parts.lookAndFeel) {
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == s_parts.lookAndFeel.get())
            juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        s_parts.lookAndFeel.reset();
    }
    s_parts.library.reset();
    s_started = false;
}

void patcherview_startdesktopqueries(void)
{
    juce::Desktop::startDesktopSettingsQueries();
}

long patcherview_juceinitialised(void)
{
    return s_started ? 1 : 0;
}

void patcherview_setmaxdeferredpaintrects(long count)
{
    assert(systhread_ismainthread());
    const int n = count < 1 ? 1 : count > (1 << 20) ? (1 << 20) : (int)count;
    juce::Desktop::getInstance().setMaxPendingRepaintRects(n);
}

long patcherview_getmaxdeferredpaintrects(void)
{
    return juce::Desktop::getInstance().getMaxPendingRepaintRects();
}

void patcherview_initjuce_fillseams(void)
{
    if (g_appobject_seams.set_maxdeferredpaintrects == g_appobject_seams_defaults.set_maxdeferredpaintrects)
        g_appobject_seams.set_maxdeferredpaintrects = patcherview_setmaxdeferredpaintrects;
}

PLIX_EXTERN_C_END
