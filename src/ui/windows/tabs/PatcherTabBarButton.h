/*
** A tab of a patcher window's tab bar. The tab named "?" is no page: it fires on mouse down and opens the
** tab menu of its owner instead of becoming the current tab. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TABS_PATCHERTABBARBUTTON_H
#define PLIX_UI_WINDOWS_TABS_PATCHERTABBARBUTTON_H

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherTabbedComponent;

class PatcherTabBarButton final : public juce::TabBarButton {
public:
    /* owner: the tabbed component whose bar holds the button; it outlives the button. */
    PatcherTabBarButton(const juce::String &name, juce::TabbedButtonBar &bar, PatcherTabbedComponent &owner);
    ~PatcherTabBarButton() override;

    /* Whether this is the "?" tab. */
    bool isSeeAlso() const noexcept { return seeAlso; }

    void clicked(const juce::ModifierKeys &mods) override;

private:
    PatcherTabbedComponent &owner;
    const bool seeAlso;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherTabBarButton)
};

#endif
