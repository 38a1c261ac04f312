/*
** The screen over a disabled patcher: covers the whole canvas, always on top, takes every mouse click and
** greys what is under it. Invariant: while it exists its bounds are the canvas's local bounds, and it is
** the canvas's child; the canvas outlives it.
*/
#ifndef PLIX_UI_PATCHERVIEW_OVERLAYS_PATCHERCOMPONENTDISABLESCREEN_H
#define PLIX_UI_PATCHERVIEW_OVERLAYS_PATCHERCOMPONENTDISABLESCREEN_H

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class PatcherComponentDisableScreen : public juce::Component, private juce::ComponentListener {
public:
    explicit PatcherComponentDisableScreen(PatcherComponent &canvas);
    ~PatcherComponentDisableScreen() override;

    void paint(juce::Graphics &g) override;

private:
    void componentMovedOrResized(juce::Component &, bool, bool) override;

    PatcherComponent &canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherComponentDisableScreen)
};

#endif
