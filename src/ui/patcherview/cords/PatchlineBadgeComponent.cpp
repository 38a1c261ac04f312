/*
** The watchpoint badge: placement at the longest segment's middle, the look worked out from the cord's
** watchpoint, disabled flag, the tracing switch and the canvas's lock, and the disc and label painted in canvas
** units through the zoom transform. The shadow is the component's effect.
*/
#include "ui/patcherview/cords/PatchlineBadgeComponent.h"

#include "graphics/colour/jrgba.h"
#include "graphics/fonts/textmeasure.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineModel.h"

#include <cassert>
#include <limits>

// Draws a cord's badge in two passes that share the cord as their source. A change message from
// the cord asks for new bounds and a repaint, and the bounds calculation also records how far
// along the cord the badge sits. Painting keeps no look between calls: it reads the model afresh,
// passes plain values to watchpointLook and draws the result. The four colours are static, so each
// constructor refills them for all badges.
juce::Colour PatchlineBadgeComponent::monitorColour;
juce::Colour PatchlineBadgeComponent::breakColour;
juce::Colour PatchlineBadgeComponent::postColour;
juce::Colour PatchlineBadgeComponent::disabledColour;

namespace {

constexpr long FLAG_MONITOR = 1, FLAG_BREAK = 2, FLAG_POST = 4;

} // namespace

// Walks the flattened path and keeps the segment closest to p. For (0,0), (10,0), (10,10) and p =
// (12,4), the second segment wins at distance 2, giving 10 + 4 = 14. On a tie the earlier segment
// stays; an empty path gives 0.
float patchline_pathDistanceOfNearestPoint(const juce::Path &path, juce::Point<float> p)
{
    juce::PathFlatteningIterator it(path);
    float along = 0, best = std::numeric_limits<float>::max(), bestAlong = 0;
    while (it.next()) {
        const juce::Line<float> segment(it.x1, it.y1, it.x2, it.y2);
        juce::Point<float> nearest;
        const float d = segment.getDistanceFromPoint(p, nearest);
        if (d < best) {
            best = d;
            // Here along still excludes the current segment, so its length may be added only after
            // this test.
            bestAlong = along + segment.getStart().getDistanceFrom(nearest);
        }
        along += segment.getLength();
    }
    return bestAlong;
}

PatchlineBadgeComponent::PatchlineBadgeComponent(PatchlineComponent &l)
    : ZoomableComponent(l.getZoomController()), line(l)
{
    assert(systhread_ismainthread());
    readColours();
    // Clicks pass through the badge to whatever lies beneath it.
    setInterceptsMouseClicks(false, false);
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
    setComponentEffect(&shadow);
    line.addChangeListener(this);
}

PatchlineBadgeComponent::~PatchlineBadgeComponent()
{
    assert(systhread_ismainthread());
    // The cord is used here, so it must outlive its badge.
    line.removeChangeListener(this);
    // The component holds only a raw pointer to the effect, and the shadow member is destroyed
    // before the base class.
    setComponentEffect(nullptr);
}

void PatchlineBadgeComponent::readColours()
{
    jcolor_getjucecolor(gensym("patchline_badge_monitor"), &monitorColour);
    jcolor_getjucecolor(gensym("patchline_badge_break"), &breakColour);
    jcolor_getjucecolor(gensym("patchline_badge_post"), &postColour);
    jcolor_getjucecolor(gensym("patchline_badge_disabled"), &disabledColour);
}

bool PatchlineBadgeComponent::tracingOn() noexcept
{
    return g_post_trace != 0;
}

float PatchlineBadgeComponent::labelFontSize(const juce::String &label, bool small3) noexcept
{
    const int n = label.length();
    if (n <= 1)
        return 14.0f;
    return small3 && n >= 3 ? 10.0f : 12.0f;
}

// Locking hides the badge of a hidden cord, and with tracing off that of any cord not disabled.
// Unlocked, the badge always shows, dimmed to 0.4 when tracing is off.
PatchlineBadgeComponent::Look PatchlineBadgeComponent::watchpointLook(bool disabled, bool hasWatchpoint,
                                                                      long watchpointId, long flags, bool tracing,
                                                                      bool hidden, bool locked)
{
    Look look;
    if ((hidden && locked) || (!tracing && !disabled && locked))
        return look;
    look.visible = true;
    if (!hasWatchpoint)
        flags = 0;
    if (disabled)
        look.label = "x";
    else if (hasWatchpoint && watchpointId != -1)
        look.label = juce::String((juce::int64)watchpointId);
    look.fontSize = labelFontSize(look.label, false);
    look.alpha = tracing ? 1.0f : 0.4f;
    // The match is exact: flags 3 gives two colours, but 7 falls through to the plain break disc.
    // Further down, 5 takes the post colour, 1 the monitor colour, and 4 alone the disabled
    // colour.
    if (flags == (FLAG_MONITOR | FLAG_BREAK) && !disabled) {
        look.disc = monitorColour;
        look.twoTone = true;
        look.inner = breakColour;
    } else if (disabled || (flags & FLAG_BREAK)) {
        look.disc = breakColour;
    } else if (!(flags & FLAG_MONITOR)) {
        look.disc = disabledColour;
    } else if (flags & FLAG_POST) {
        look.disc = postColour;
    } else {
        look.disc = monitorColour;
    }
    look.text = disabled || flags ? juce::Colours::white : juce::Colours::darkgrey;
    return look;
}

// The middle of a segment from (0,0) to (100,40) is (50,20). The two extra units of width and
// height lie right of and below the disc. An empty path leaves pathPosition at its former value.
void PatchlineBadgeComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    line.getLongestSegmentCanvasRelative(x1, y1, x2, y2);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    x = cx - size / 2;
    y = cy - size / 2;
    width = height = size + 2;
    const juce::Path path = line.getModel().buildPath();
    if (!path.isEmpty())
        pathPosition = patchline_pathDistanceOfNearestPoint(path, {(float)cx, (float)cy});
}

void PatchlineBadgeComponent::changeListenerCallback(juce::ChangeBroadcaster *)
{
    updateComponentBounds();
    // A change of flags or label need not move the badge, so a repaint is requested whatever the
    // bounds do.
    repaint();
}

void PatchlineBadgeComponent::paintLabel(juce::Graphics &g, const juce::AffineTransform &transform,
                                         const juce::String &label, float fontSize, juce::Colour colour)
{
    if (label.isEmpty())
        return;
    // Restores the context afterwards, since addTransform would otherwise affect later drawing.
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(transform);
    g.setColour(colour);
    g.setFont(juce::Font(textmeasure_fontname("Arial"), fontSize, juce::Font::bold));
    g.drawText(label, juce::Rectangle<float>(0, 0, size, size), juce::Justification::centred, false);
}

void PatchlineBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    assert(systhread_ismainthread());
    PatchlineModel &model = line.getModel();
    if (!model.isLive())
        return; // a cord on its way out is not read
    // Id and flags are read only when a watchpoint exists; -1 stands for no id and leaves the
    // label empty.
    const bool has = model.hasWatchpoint();
    const Look look = watchpointLook(model.isDisabled(), has, has ? model.getWatchpointId() : -1,
                                     has ? model.getWatchpointFlags() : 0, tracingOn(), model.isHidden(),
                                     line.getCanvas().getLocked());
    if (!look.visible)
        return;
    juce::Path disc;
    disc.addEllipse(0, 0, size, size);
    g.setColour(look.disc.withMultipliedAlpha(look.alpha));
    g.fillPath(disc, transform);
    if (look.twoTone) {
        juce::Path inner;
        // Margins of 0.2 on both sides of a 0.6 width keep the inner disc concentric; it must be
        // filled after the outer one to show.
        inner.addEllipse(0.2f * size, 0.2f * size, 0.6f * size, 0.6f * size);
        g.setColour(look.inner.withMultipliedAlpha(look.alpha));
        g.fillPath(inner, transform);
    }
    paintLabel(g, transform, look.label, look.fontSize, look.text.withMultipliedAlpha(look.alpha));
}
