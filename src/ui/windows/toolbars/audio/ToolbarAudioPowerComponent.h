/*
** The audio power item: the power icon in the audio colour while audio runs (the local audio colour for a patcher
** whose audio is its own), in the toolbar's off colour while it is stopped and its disabled colour while the item
** is disabled. A click switches audio; right-clicks and Alt-clicks do nothing. While it shows it polls the
** owner's state every 33 ms, so that a change nobody announced is shown too. Invariants: the icon (owned) is
** never drawn in its own colours, only recoloured. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_AUDIO_TOOLBARAUDIOPOWERCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_AUDIO_TOOLBARAUDIOPOWERCOMPONENT_H

#include "ui/windows/toolbars/ToolbarShowingWatcher.h"
#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

#include <memory>

struct _toolbaraudiopower;

class ToolbarAudioPowerComponent : public ToolbarControlComponent, private juce::Timer {
public:
    static constexpr int pollMs = 33;

    ToolbarAudioPowerComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarAudioPowerComponent() override;

    /* The colour the icon is drawn in now. */
    juce::Colour getStateColour() const;
    bool hasIcon() const noexcept { return icon != nullptr; }
    bool isPolling() const noexcept { return isTimerRunning(); }
    /* The owner's state may have changed: repaint. */
    void stateChanged() { requestRepaint(); }
    /* Reads the owner's state; repaints when it changed. What the timer does. */
    void pollState();

    void paint(juce::Graphics &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void enablementChanged() override;

private:
    void timerCallback() override { pollState(); }
    void updatePolling();
    _toolbaraudiopower *model() const;

    std::unique_ptr<juce::Drawable> icon;
    /* The icon recoloured for the colours it was last drawn in: made again only when they change. */
    std::unique_ptr<juce::Drawable> recoloured;
    juce::Colour recolouredState, recolouredBackground;
    bool lastStarted = false;
    ToolbarShowingWatcher showing{*this, [this] { updatePolling(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarAudioPowerComponent)
};

#endif
