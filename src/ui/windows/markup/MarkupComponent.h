/*
** MarkupComponent: hosts a HypertextComponent (inside a viewport, or as a plain child), paints the background
** and turns link clicks into the "action" message to its owner object. The owner is not owned; the
** hypertext and the viewport are. Main thread only.
*/
#pragma once

#include "kernel/types.h"
#include "ui/windows/markup/HypertextComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MarkupComponent : public juce::Component, public HypertextComponent::Listener {
public:
    /** owner receives "action" with a link's target (UTF-8 C string); may be null. */
    MarkupComponent(object *owner, bool withViewport);
    ~MarkupComponent() override;

    void setBorderSize(int n);                      // border n by n, then resized and repaint
    void setBackgroundColor(juce::Colour c) { background = c; }   // no repaint
    juce::Colour getBackgroundColor() const { return background; }
    HypertextComponent *getLayout() { return hypertext.get(); }
    juce::Viewport *getViewport() { return viewport.get(); }
    void setOwner(object *o) { owner = o; }

    void paint(juce::Graphics &g) override;
    void resized() override;
    void linkClicked(HypertextComponent &source, const juce::String &target) override;

private:
    object *owner;
    std::unique_ptr<HypertextComponent> hypertext;
    std::unique_ptr<juce::Viewport> viewport;
    juce::Colour background{0x00000000};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MarkupComponent)
};
