/*
** Keeps one component glued to an edge of another: every move or resize of the anchor places the
** positioned component again. Edges: 0 anchor's left, 1 right, 2 top, 3 bottom; stretching moves one edge of
** the positioned component, move-only moves it whole. Invariants: listens to the anchor exactly while it
** exists and the anchor is alive; never gives a negative width or height.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_COMPONENTPOSITIONER_H
#define PLIX_UI_WINDOWS_FRAME_COMPONENTPOSITIONER_H

#include <juce_gui_basics/juce_gui_basics.h>

class ComponentPositioner : public juce::ComponentListener {
public:
    enum Edge { leftEdge = 0, rightEdge = 1, topEdge = 2, bottomEdge = 3 };

    /* Starts listening to the anchor and places the positioned component at once (offset 0). */
    ComponentPositioner(juce::Component &anchor, juce::Component &positioned, int edge, bool moveOnly);
    ~ComponentPositioner() override;

    void setOffset(int pixels) noexcept { offset = pixels; }
    int getOffset() const noexcept { return offset; }
    /* Places the positioned component after the anchor's edge and the offset. */
    void updateBounds();

    /* The bounds the positioned component gets for the anchor's bounds (pure; any other edge keeps them). */
    static juce::Rectangle<int> place(juce::Rectangle<int> anchor, juce::Rectangle<int> positioned, int edge,
                                      bool moveOnly, int offset);

    void componentMovedOrResized(juce::Component &, bool wasMoved, bool wasResized) override;

private:
    juce::Component::SafePointer<juce::Component> anchor;
    juce::Component::SafePointer<juce::Component> positioned;
    const int edge;
    const bool moveOnly;
    int offset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComponentPositioner)
};

#endif
