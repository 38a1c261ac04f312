/*
** A resizable window drawn as a rounded rectangle (corner radius 15) in its background colour, white at alpha
** 0.4 unless a subclass answers another. Invariant: the corner resizer, when there is one, sits 24 pixels in
** from the bottom-right corner. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_PATCHERHOLDER_ROUNDEDRESIZABLEWINDOW_H
#define PLIX_UI_WINDOWS_PATCHERHOLDER_ROUNDEDRESIZABLEWINDOW_H

#include <juce_gui_basics/juce_gui_basics.h>

class RoundedResizableWindow : public juce::ResizableWindow {
public:
    RoundedResizableWindow(const juce::String &name, bool addToDesktop);

    /* The colour the rounded rectangle is filled with. */
    virtual juce::Colour getBackgroundColor();

    void paint(juce::Graphics &g) override;
    void resized() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RoundedResizableWindow)
};

#endif
