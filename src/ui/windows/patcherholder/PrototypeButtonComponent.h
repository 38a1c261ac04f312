/*
** The counter pill a patcher holder popup's client may attach to the highlighted box: an oval with a number,
** centred on the box's top edge, that tells the click screen when it is clicked. Invariants: it follows the
** box component while that exists (listening to it) and stops listening when destroyed; the click screen
** owns it and outlives it. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_PATCHERHOLDER_PROTOTYPEBUTTONCOMPONENT_H
#define PLIX_UI_WINDOWS_PATCHERHOLDER_PROTOTYPEBUTTONCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;
class PatcherClickScreen;

class PrototypeButtonComponent : public juce::Component, private juce::ComponentListener {
public:
    PrototypeButtonComponent(BoxComponent &box, long count, PatcherClickScreen &screen);
    ~PrototypeButtonComponent() override;

    /* The button font: "Arial" 14 bold (DejaVu Sans on this system). */
    static juce::Font buttonFont();
    /* The pill for a box at boxRect (in the parent's coordinates) and a count text of that size. */
    static juce::Rectangle<int> pillFor(juce::Rectangle<int> boxRect, int textWidth, int textHeight);

    long getCount() const noexcept { return count; }
    bool isHovered() const noexcept { return hover; }
    bool isPressed() const noexcept { return pressed; }
    /* Back over its box (the box component moved or was resized). */
    void place();

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

private:
    void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;

    int textWidth = 0, textHeight = 0;
    juce::Colour colour{(juce::uint8)102, (juce::uint8)124, (juce::uint8)46};
    bool hover = false, pressed = false;
    juce::Component::SafePointer<BoxComponent> boxComponent;
    juce::DropShadowEffect shadow;
    PatcherClickScreen &clickScreen;
    long count;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PrototypeButtonComponent)
};

#endif
