/*
** The GUI library's application class and the pump's road through the GUI library's message loop: a post
** becomes an asynchronous call on the message thread, a wait a one-shot timer. The early start-up runs when
** the library asks whether more than one instance is allowed (always: the hand-over is ours, handover.h).
** The application never runs without a window to reach it by: a start that opened none opens a new
** patcher, and once the last window has closed the application quits, as desktop programs here do.
*/
#include "shell/runner/runner.h"

#include "app/appobject/appobject.h"
#include "app/commands/app_commands.h"
#include "shell/cmdline/cmdline.h"
#include "shell/startup/startup.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysinfo.h"
#include "ui/windows/window/jwind.h"

#include <algorithm>
#include <climits>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace {

void invoke_pump()
{
    if (t_plixapplication *app = plixapplication_get())
        if (app->eventHandler)
            mainpump_invoke(app->eventHandler);
}

class PumpTimer : public juce::Timer
{
public:
    void timerCallback() override
    {
        stopTimer();  // each arming fires once
        invoke_pump();
    }
};

PumpTimer *s_timer = nullptr;

void gui_post()
{
    juce::MessageManager::callAsync([] { invoke_pump(); });
}

void gui_starttimer(long ms)
{
    if (s_timer)
        s_timer->startTimer((int)std::clamp<long>(ms, 0, INT_MAX));   // a long wait stays the longest
}

void gui_begincontext()
{
    if (auto *mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->notifyBeginEventContext(juce::EventContextListener::EventContextType(5), nullptr);
}

void gui_endcontext()
{
    if (auto *mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->notifyEndEventContext();
}

long gui_dispatch(long ms)
{
    auto *mm = juce::MessageManager::getInstance();
    const bool running = mm->runDispatchLoopUntil((int)std::clamp<long>(ms, 0, INT_MAX));
    return running ? 0 : 1;
}

void gui_quit()
{
    juce::JUCEApplicationBase::quit();
}

const runner_loop s_guiloop = {gui_post, gui_starttimer, gui_begincontext, gui_endcontext, gui_dispatch, gui_quit};

// Quitting as the window manager's request does, so unsaved documents of hidden windows are still asked about.
void ask_to_quit()
{
    if (t_plix *x = plix_get())
        object_method_typed(x, csym_quit, 0, nullptr, nullptr);
    else
        juce::JUCEApplicationBase::quit();
}

// After the start-up's own files (the command line's, opened as the start-up runs), what they opened in
// turn and what a crash recovery restored: with no window shown, the user would have nothing to reach the application by. The console window
// is not built yet, so a new patcher stands in for it.
void open_window_if_none()
{
    if (jwind_anyshown())
        return;
    if (t_plix *x = plix_get())
        plix_newjpatcher(x, gensym("new"), 0, nullptr);
    if (!jwind_anyshown()) {
        error("no window could be opened: quitting");
        ask_to_quit();
    }
}

/* After the restored patchers and the first window: the start-up tour, while "Show Tour on Startup" is on (the
   tour switches it off as it starts). */
void open_window_and_tour()
{
    open_window_if_none();
    if (t_plix *x = plix_get())
        plix_startuptour(x, gensym("startuptour"), 0, nullptr);
}

class PlixApplication : public juce::JUCEApplication, public juce::FocusChangeListener
{
public:
    const juce::String getApplicationName() override { return juce::String::fromUTF8(g_plix_appname); }
    const juce::String getApplicationVersion() override { return "6.0"; }

    bool moreThanOneInstanceAllowed() override
    {
        earlyInitialize();
        return true;
    }

    void earlyInitialize()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        runner_earlyinitialize(STARTUP_NEEDS_DISPLAY | STARTUP_NEEDS_LOOP);
    }

    void initialise(const juce::String &) override
    {
        juce::Desktop::getInstance().addFocusChangeListener(this);
        s_timer = new PumpTimer;
        runner_setloop(&s_guiloop);
        std::vector<std::string> params{"plix"};
        for (const juce::String &p : getCommandLineParameterArray())
            params.push_back(p.toStdString());
        std::vector<const char *> argv;
        for (const std::string &p : params)
            argv.push_back(p.c_str());
        // The GUI library's parts start with the main list, before it makes any window; the shutdown list
        // stops them.
        if (runner_initialise((int)argv.size(), argv.data(), STARTUP_NEEDS_DISPLAY | STARTUP_NEEDS_LOOP) != 0) {
            failed = true;
            quit();
            return;
        }
        jwind_setlastclosed(ask_to_quit);
        // Once the patchers a crash left are restored: a window opened before them would take the first
        // untitled name from a restored untitled patcher, and stand among them for nothing.
        plix_startup_afterrecovery(open_window_and_tour);
    }

    void shutdown() override
    {
        jwind_setlastclosed(nullptr);
        juce::Desktop::getInstance().removeFocusChangeListener(this);
        runner_shutdown();
        runner_setloop(nullptr);
        delete s_timer;
        s_timer = nullptr;
        if (failed)
            setApplicationReturnValue(1);
    }

    void anotherInstanceStarted(const juce::String &text) override
    {
        plixapp_anotherinstancestarted(text.toRawUTF8());
    }

    void systemRequestedQuit() override { ask_to_quit(); }

    void suspended() override {}
    void resumed() override {}

    void globalFocusChanged(juce::Component *) override
    {
        const bool front = juce::Process::isForegroundProcess();
        if (front && inBackground) {
            inBackground = false;
            jwind_notifyprocessactive(1);
        } else if (!front && !inBackground) {
            inBackground = true;
            hideAllTemporaryWindows();
            jwind_notifyprocessactive(0);
        }
    }

    /** Hides every desktop window marked temporary, front-most first. */
    static void hideAllTemporaryWindows()
    {
        auto &desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;) {
            juce::Component *c = desktop.getComponent(i);
            if (c == nullptr)
                continue;
            if (auto *peer = c->getPeer())
                if ((peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
                    c->setVisible(false);
        }
    }

private:
    bool inBackground = false;
    bool failed = false;
};

juce::JUCEApplicationBase *create_application()
{
    return new PlixApplication;
}

} // namespace

extern "C" int runner_main_gui(int argc, const char *const *argv)
{
    juce::JUCEApplicationBase::createInstance = &create_application;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char **>(argv));
}
