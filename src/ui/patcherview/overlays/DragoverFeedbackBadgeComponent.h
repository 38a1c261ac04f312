/*
** The badge at a box's top-right corner telling that the box takes the item dragged over it: a white ring
** around the drawing the target object names for "drawdragoverfeedback". Invariant: the box component
** outlives the badge; without a target or a drawing the badge paints nothing.
*/
#ifndef PLIX_UI_PATCHERVIEW_OVERLAYS_DRAGOVERFEEDBACKBADGECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_OVERLAYS_DRAGOVERFEEDBACKBADGECOMPONENT_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

#include "kernel/types.h"

class PatcherCanvasBox;

class DragoverFeedbackBadgeComponent : public ZoomableComponent {
public:
    /* target: the object asked for the drawing (may be null: no badge shows). */
    DragoverFeedbackBadgeComponent(PatcherCanvasBox &box, object *target);
    ~DragoverFeedbackBadgeComponent() override;

    static constexpr double size = 16.0;

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

private:
    PatcherCanvasBox &box;
    object *target;
    juce::DropShadowEffect shadow;
    bool asked = false;
    juce::Drawable *drawable = nullptr;   // the drawing cache's, never ours

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DragoverFeedbackBadgeComponent)
};

#endif
