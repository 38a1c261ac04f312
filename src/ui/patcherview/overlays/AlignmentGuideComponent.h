/*
** An alignment guide shown while boxes snap: the line between two canvas points as a thin filled
** rectangle. Invariant: its canvas sides are never below 1, so a horizontal or vertical guide shows.
*/
#ifndef PLIX_UI_PATCHERVIEW_OVERLAYS_ALIGNMENTGUIDECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_OVERLAYS_ALIGNMENTGUIDECOMPONENT_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

class AlignmentGuideComponent : public ZoomableComponent {
public:
    AlignmentGuideComponent(ZoomController &zc, juce::Point<double> start, juce::Point<double> end);

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

private:
    juce::Point<double> start, end;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AlignmentGuideComponent)
};

#endif
