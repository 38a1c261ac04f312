/*
** A sizing handle: a small square on the border line of a selected box, at a corner or an edge middle, on the
** canvas's hide-when-dragging layer so it vanishes while things are dragged. It follows its box as the box
** moves or resizes. Only selected boxes near what the view shows have them (the canvas makes them as boxes
** come into view). Invariants: the box component outlives the handle (the canvas frees a box's handles
** before the box); the handle never takes keyboard focus. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_HANDLES_BOXSIZINGCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_HANDLES_BOXSIZINGCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/zoom/ZoomableComponent.h"

class BoxComponent;

/* The dragged part of a box rectangle: a corner or edge, the whole rectangle (move) or none. */
enum class SizingMode : int {
    topLeft = 0,
    top = 1,
    topRight = 2,
    right = 3,
    bottomRight = 4,
    bottom = 5,
    bottomLeft = 6,
    left = 7,
    move = 8,
    none = 9
};

class BoxSizingComponent : public ZoomableComponent, private juce::ComponentListener {
public:
    /* sizing: what dragging this handle moves; position: where on the box it sits. */
    BoxSizingComponent(BoxComponent &box, SizingMode sizing, SizingMode position);
    ~BoxSizingComponent() override;

    BoxComponent &getBoxComponent() const noexcept { return box; }
    SizingMode getSizingMode() const noexcept { return sizingMode; }
    SizingMode getPositionMode() const noexcept { return positionMode; }

    /* The side of a handle in canvas units: 8, or 2 / zoom when 8 x zoom would be under 2 pixels. */
    static float getSquareSizeForBox(const BoxComponent &box);
    /* The handle square at the given corner or edge middle of the box, in canvas units: centred on the
       box's border line. */
    static void getBoundsCanvasRelativeForBox(BoxComponent &box, SizingMode position, double &x, double &y,
                                              double &w, double &h);
    /* The standard resize cursor for a sizing mode (normal for move and none). */
    static juce::MouseCursor::StandardCursorType cursorForMode(SizingMode mode) noexcept;

    /* A press, drag and release drive the canvas's size gesture through its box mouse handling (hit kind 4,
       this handle's sizing mode). */
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    /* With layout bubbles on, the clue window explains the handle while the pointer is over it. */
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    using ZoomableComponent::paint;

private:
    void componentMovedOrResized(juce::Component &, bool moved, bool resized) override;

    BoxComponent &box;
    SizingMode sizingMode, positionMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxSizingComponent)
};

#endif
