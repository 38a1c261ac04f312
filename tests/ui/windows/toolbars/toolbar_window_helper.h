// What the suites of patcher windows with toolbars share: the application's interface file and icon folder
// loaded for a suite and dropped after it, and a patcher opened from its text in a real window, waited on until
// it is placed, active and settled. Every function reports its failures through the test framework's fatal
// assertions: call it inside ASSERT_NO_FATAL_FAILURE. Invariant: runs on the main thread inside a harness session.
#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <string>

struct _jpatcher;
struct _patcherview;
class PatcherFrameComponent;
class PlixTopLevelWindow;

namespace toolbar_window_helper {

/* Loads resources/plixinterface.json (commands, menus, toolbars) as the application does. */
void load_app_interface();

/* Puts resources/icons on the search path; its path in *icons. */
void add_app_icons(short *icons);

/* Drops the interface a suite loaded and its menu bars (later suites load their own commands, which must not
   meet these, and their windows must get no menu bar from them), and lets the loop settle. */
void drop_interface();

/* The patcher of JSON text (named name) shown in its window; the window placed, active and settled. */
void open_patcher_window(const char *name, const std::string &text, _jpatcher *&patcher, _patcherview *&view,
                         PatcherFrameComponent *&frame, PlixTopLevelWindow *&window);
/* As above, with beforeShow run on the loaded patcher before its window is made. */
void open_patcher_window(const char *name, const std::string &text, _jpatcher *&patcher, _patcherview *&view,
                         PatcherFrameComponent *&frame, PlixTopLevelWindow *&window,
                         const std::function<void(_jpatcher *)> &beforeShow);

/* The main-thread pump the application installs (each request runs its queue's service from the message
   loop) while it lives, what earlier suites left queued served from the loop; with a scheduler poll, the scheduler
   is also polled from the loop every 2 ms, as the application's timer does. */
class ApplicationPump : private juce::Timer {
public:
    explicit ApplicationPump(bool pollScheduler);
    ~ApplicationPump() override;

private:
    void timerCallback() override;
};

} // namespace toolbar_window_helper
