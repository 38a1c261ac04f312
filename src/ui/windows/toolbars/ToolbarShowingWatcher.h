/*
** Tells its owner whenever the watched component may have started or stopped showing: its own visibility or any
** parent's changed, or it moved to another window. The items that poll use it to poll only while they show.
** Invariants: the callback is called on the main thread only, never after the watcher is deleted.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TOOLBARSHOWINGWATCHER_H
#define PLIX_UI_WINDOWS_TOOLBARS_TOOLBARSHOWINGWATCHER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ToolbarShowingWatcher : private juce::ComponentMovementWatcher {
public:
    /* Watches c (which outlives the watcher) and calls changed on each change. */
    ToolbarShowingWatcher(juce::Component &c, std::function<void()> changed)
        : juce::ComponentMovementWatcher(&c), onChange(std::move(changed))
    {
    }

private:
    void componentMovedOrResized(bool, bool) override {}
    void componentPeerChanged() override { onChange(); }
    void componentVisibilityChanged() override { onChange(); }
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarShowingWatcher)
};

#endif
