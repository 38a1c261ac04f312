/*
** A draggable end-point handle of a selected cord: a small square centred on the cord's first or last point.
** Invariant: it belongs to exactly one cord component's handle array (its line), which may change while an
** end is dragged to reconnect. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEHANDLECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEHANDLECOMPONENT_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

class PatchlineComponent;

class PatchlineHandleComponent : public ZoomableComponent {
public:
    /* line: the cord component whose array holds the handle; pointIndex: the index in its "allpoints". */
    PatchlineHandleComponent(PatchlineComponent &line, int pointIndex);
    ~PatchlineHandleComponent() override;

    /* Side of the handle in canvas units. */
    static constexpr double size = 7.0;

    PatchlineComponent *getLine() const noexcept { return line; }
    void setLine(PatchlineComponent &newLine) noexcept { line = &newLine; }
    int getPointIndex() const noexcept { return pointIndex; }
    /* Follows the cord's point after a change of geometry or zoom. */
    void update();

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

private:
    PatchlineComponent *line;
    int pointIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchlineHandleComponent)
};

#endif
