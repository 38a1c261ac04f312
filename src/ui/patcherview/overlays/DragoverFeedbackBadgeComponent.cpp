/*
** The badge asks its target for a drawing once, on its first paint, and keeps the answer: a target that
** names none shows no badge at all.
*/
#include "ui/patcherview/overlays/DragoverFeedbackBadgeComponent.h"

#include "graphics/svg/jsvg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"

#include <cassert>

// Shows a shadowed badge inside a box's top-right corner, letting clicks through to what lies
// beneath. Its position is computed from the box's canvas rectangle, and its picture is fetched
// from the target during the first paint that has a target, then reused. The component ID is built
// from the box object's address, so the badge can be found again by its box.
DragoverFeedbackBadgeComponent::DragoverFeedbackBadgeComponent(PatcherCanvasBox &b, object *t)
    : ZoomableComponent(b.getZoomController()), box(b), target(t)
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(false, false);
    setComponentID(juce::String::formatted("%p_dofbadge", box.getBoxObject()));
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 1, {0, 0}));
    setComponentEffect(&shadow);
}

DragoverFeedbackBadgeComponent::~DragoverFeedbackBadgeComponent()
{
    // Cleared while shadow still exists, as the base class outlives this member and holds a
    // pointer to it.
    setComponentEffect(nullptr);
}

void DragoverFeedbackBadgeComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    double bx = 0, by = 0, bw = 0, bh = 0;
    box.getBoundsCanvasRelative(bx, by, bw, bh);
    // A box at x 100 and 60 wide gives x = 144, so the right edges meet at 160.
    x = bx + bw - size, y = by, width = size, height = size;
}

void DragoverFeedbackBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    if (!target)
        return;
    if (!asked) {
        // Set before the answer is known, so a target without a usable drawing is not asked again
        // at every paint.
        asked = true;
        auto *name = static_cast<symbol *>(object_method(target, psym_drawdragoverfeedback));
        void *d = nullptr;
        if (name && name->s_name && *name->s_name)
            jsvg_load_drawable(name, &d);
        drawable = static_cast<juce::Drawable *>(d);
    }
    if (!drawable)
        return;
    const float s = (float)size;
    g.setColour(juce::Colours::white);
    g.drawEllipse(0, 0, s, s, 3.0f);
    drawable->drawWithin(g, {0.5f, 0.5f, juce::jmax(0.0f, s - 1), juce::jmax(0.0f, s - 1)},
                         juce::RectanglePlacement::stretchToFit, 1.0f);
}
