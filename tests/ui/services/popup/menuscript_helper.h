// Popup menus in tests: one owned by the test and destroyed with its owner, and driving a menu, which runs
// modally, from inside its own loop: a script started once the menu window is up sends it the keys or the
// mouse of a case.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "ui/services/popup/jpopupmenu.h"

#include <functional>
#include <memory>
#include <utility>

struct PopupDeleter {
    void operator()(t_jpopupmenu *m) const { jpopupmenu_destroy(m); }
};
// A popup menu the test owns.
using Popup = std::unique_ptr<t_jpopupmenu, PopupDeleter>;

// Runs the script once a menu window is the modal component; gives up (closing every menu) after 5 s.
class MenuScript : private juce::Timer {
public:
    explicit MenuScript(std::function<void(juce::Component &)> s)
        : script(std::move(s)), started(juce::Time::getMillisecondCounter())
    {
        startTimer(10);
    }
    bool ran = false;

private:
    void timerCallback() override
    {
        auto *modal = juce::Component::getCurrentlyModalComponent();
        if (modal != nullptr && modal->getName() == "menu" && modal->isShowing()) {
            stopTimer();
            ran = true;
            plix_gui_harness::settle();
            script(*modal);
        } else if (juce::Time::getMillisecondCounter() - started > 5000) {
            stopTimer();
            juce::PopupMenu::dismissAllActiveMenus();
        }
    }
    std::function<void(juce::Component &)> script;
    juce::uint32 started;
};
