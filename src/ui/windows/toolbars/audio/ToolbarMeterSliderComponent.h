/*
** The output gain meter item: two meters of 4-pixel rows side by side (the left and right output channels), lit
** from the bottom up to their levels, brighter above unity gain, with a round knob over them at the output gain;
** a press or drag sets the gain at the pointer (top +10 dB, bottom silence), a double click or an Alt-click
** unity. It polls its meter every 33 ms while it is enabled and its window shows, and repaints only for a level
** that changed. Invariants: the value (the knob) and both levels are within 0 to 127; the knob shows only with a
** mixer owner. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_AUDIO_TOOLBARMETERSLIDERCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_AUDIO_TOOLBARMETERSLIDERCOMPONENT_H

#include "ui/windows/toolbars/ToolbarShowingWatcher.h"
#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

struct _toolbarmeterslider;

class ToolbarMeterSliderComponent : public ToolbarControlComponent, private juce::Timer {
public:
    static constexpr int pollMs = 33;

    ToolbarMeterSliderComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarMeterSliderComponent() override;

    int getLevel(int channel) const noexcept { return levels[channel & 1]; }
    /* Whether the meter is polled now. */
    bool isPolling() const noexcept { return isTimerRunning(); }
    /* Reads the meter's peaks; repaints when a level changed. What the timer does. */
    void pollLevels();
    /* Sets up the mixer objects and moves the knob to the gain. */
    void updateGainSliderPosition();
    /* Local audio (the meter takes the local colour). */
    bool isLocalAudio() const;

    void paint(juce::Graphics &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &e) override { mouseDown(e); }
    void mouseUp(const juce::MouseEvent &e) override { mouseDown(e); }
    void enablementChanged() override;

private:
    void timerCallback() override { pollLevels(); }
    /* Polls while enabled and showing, not otherwise. */
    void updatePolling();
    _toolbarmeterslider *model() const;

    int levels[2] = {0, 0};
    ToolbarShowingWatcher showing{*this, [this] { updatePolling(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarMeterSliderComponent)
};

#endif
