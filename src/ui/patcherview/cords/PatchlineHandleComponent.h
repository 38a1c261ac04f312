/*
** A draggable end handle of a selected cord: a small circle on the cord just after its start (the outlet
** end, point index 0) or just before its end (the inlet end, the index of the last point). It tells the
** canvas which handle the pointer is over and hands every press, drag and release to the canvas, which does
** the re-connection. Invariants: it belongs to exactly one cord component's handle array (its line), which
** may change while an end is dragged; it is a child of the canvas's hide-when-dragging layer; a hidden
** handle neither paints nor answers hits. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEHANDLECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEHANDLECOMPONENT_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

class PatchlineComponent;

class PatchlineHandleComponent : public ZoomableComponent {
public:
    /* line: the cord component whose array holds the handle; pointIndex: 0 for the outlet end, else the
       index of the cord's last point. */
    PatchlineHandleComponent(PatchlineComponent &line, int pointIndex);
    ~PatchlineHandleComponent() override;

    /* Diameter of the circle, in canvas units. */
    static constexpr double diameter = 6.0;

    PatchlineComponent *getLine() const noexcept { return line; }
    PatchlineComponent *getLineComponent() const noexcept { return line; }
    void setLine(PatchlineComponent &newLine) noexcept { line = &newLine; }
    int getPointIndex() const noexcept { return pointIndex; }
    /* Recomputes the bounds after a change of the cord or of the zoom. */
    void update();

    /* True for the outlet end. */
    bool getIsOnOutletSide() const noexcept { return pointIndex == 0; }
    /* The cord's box and port number at this handle's end: source box and outlet number on the outlet side,
       else destination box and inlet number; null and -1 without a cord. */
    void *getBox() const;
    int getIndex() const;

    /* Where the handle sits on the cord (canvas units); all zero until the bounds are known. */
    juce::Point<float> getCentre() const noexcept { return centre; }
    juce::Line<float> getSegment() const noexcept { return segment; }
    bool isHandleHidden() const noexcept { return hidden; }
    juce::Colour getFillColour() const noexcept { return fillColour; }
    juce::Colour getOutlineColour() const noexcept { return outlineColour; }

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    bool hitTest(int x, int y) override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void visibilityChanged() override;

private:
    void updateCursor(const juce::ModifierKeys &mods);
    bool makeOutline();

    PatchlineComponent *line;
    int pointIndex;
    juce::Point<float> centre;
    juce::Line<float> segment;
    std::unique_ptr<juce::Path> outline;
    // The path the place above was measured on, and its cord: the place is reused while both are the same.
    const PatchlineComponent *measuredLine = nullptr;
    juce::Path measuredPath;
    juce::Colour outlineColour, fillColour;
    bool hidden = true;
    bool pointerOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchlineHandleComponent)
};

#endif
