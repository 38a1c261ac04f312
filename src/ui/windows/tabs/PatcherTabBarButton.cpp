/*
** A tab of a patcher window's tab bar (see PatcherTabBarButton.h). The see-also flag is fixed when the
** button is made: the bar makes a new button for every tab it adds. Main thread only.
*/
#include "ui/windows/tabs/PatcherTabBarButton.h"

#include "ui/windows/tabs/PatcherTabbedComponent.h"

PatcherTabBarButton::PatcherTabBarButton(const juce::String &name, juce::TabbedButtonBar &bar,
                                         PatcherTabbedComponent &o)
    : juce::TabBarButton(name, bar), owner(o), seeAlso(name == "?")
{
    if (seeAlso)
        setTriggeredOnMouseDown(true);
}

PatcherTabBarButton::~PatcherTabBarButton() = default;

void PatcherTabBarButton::clicked(const juce::ModifierKeys &mods)
{
    if (seeAlso) {
        owner.showSeeAlsoMenu(*this, getButtonText());
        return;
    }
    juce::TabBarButton::clicked(mods);
}
