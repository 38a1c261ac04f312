/*
** The transport item's component (see ToolbarTransportComponent.h).
*/
#include "ui/windows/toolbars/transport/ToolbarTransportComponent.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cmath>

// Draws a beat ring around a play or pause icon and toggles the transport on a click. The
// component stores no transport state: state, numerator and beat are asked from the owner by
// message at each paint, and a click sends the opposite of the state asked at that moment. The
// ring's outline and its dividers are kept between paints and rebuilt when size, numerator or
// pixel scale changes, while the lit beat is built anew.
ToolbarTransportComponent::ToolbarTransportComponent(PatcherToolbarItemComponent *i, object *o, object *c)
    : ToolbarControlComponent(i, o, c)
{
}

ToolbarTransportComponent::~ToolbarTransportComponent() = default;

bool ToolbarTransportComponent::litSegment(long beat, long n, float &from, float &to)
{
    // Guards the division below; without a numerator no beat is lit.
    if (n < 1)
        return false;
    const float step = juce::MathConstants<float>::twoPi / (float)n;
    // Beats count from 1 and angles run clockwise from the top. For beat 2 of 4 the step is a
    // quarter turn, so the arc goes from three o'clock to six.
    from = (float)(beat - 1) * step;
    to = (float)beat * step;
    return true;
}

long ToolbarTransportComponent::ask(const char *message) const
{
    object *o = getOwner();
    symbol *s = gensym(message);
    // Stays 0 if the owner is missing or lacks the method, which paint takes as stopped and
    // without dividers.
    long answer = 0;
    if (o && zgetfn(o, s))
        object_method(o, s, &answer);
    return answer;
}

long ToolbarTransportComponent::getState() const
{
    return ask("getstate");
}

long ToolbarTransportComponent::getNumerator() const
{
    return ask("getnum");
}

long ToolbarTransportComponent::getBeat() const
{
    return ask("getbeat");
}

const ToolbarTransportComponent::StaticShapes &ToolbarTransportComponent::staticShapes(long n, float scale)
{
    // These four values are the whole key of the kept shapes; anything else that came to affect
    // the outlines would have to join it.
    if (shapes.width == getWidth() && shapes.height == getHeight() && shapes.numerator == n && shapes.scale == scale)
        return shapes;
    const float w = (float)getWidth(), h = (float)getHeight();
    const juce::Point<float> c(w / 2, h / 2);
    shapes.width = getWidth();
    shapes.height = getHeight();
    shapes.numerator = n;
    shapes.scale = scale;
    juce::Path ring;
    ring.addCentredArc(c.x, c.y, ringRadius, ringRadius, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
    shapes.ring.clear();
    // The stroke is turned into an outline once, so paint only has to fill it; scale sets how
    // finely its curves are cut, hence its place in the key.
    juce::PathStrokeType(ringThickness).createStrokedPath(shapes.ring, ring, {}, scale);
    shapes.dividers.clear();
    // Past maxDividers the dividers cover the ring's disc whole: a numerator read from a file (unbounded) never
    // makes more, spread evenly all round as its own would be.
    const long drawn = juce::jmin(n, (long)maxDividers);
    for (long i = 0; i < drawn; ++i) {
        // Angle 0 points up, as y grows downwards and the cosine is subtracted. With 4 dividers, i
        // = 1 gives a quarter turn and a line to the right.
        const float a = juce::MathConstants<float>::twoPi * (float)i / (float)drawn;
        juce::Path divider;
        divider.addLineSegment({c.x, c.y, c.x + dividerLength * std::sin(a), c.y - dividerLength * std::cos(a)},
                               dividerThickness);
        shapes.dividers.push_back(std::move(divider));
    }
    // jmax covers a numerator of 0 or less, for which the loop makes no dividers.
    assert(shapes.dividers.size() == (size_t)juce::jmax(0L, drawn));
    return shapes;
}

void ToolbarTransportComponent::paint(juce::Graphics &g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    const juce::Point<float> c(w / 2, h / 2);
    const long n = getNumerator();
    const bool running = getState() != 0;
    juce::Colour on, off, disabled, background;
    getEnabledColors(on, off);
    getDisabledColor(disabled);
    getBackgroundColor(background);
    // A reference to the member, not a copy: another staticShapes call with different values would
    // change it.
    const StaticShapes &kept = staticShapes(n, g.getInternalContext().getPhysicalPixelScaleFactor());
    // 1.
    g.setColour(disabled);
    g.fillPath(kept.ring);
    // 2.
    float from = 0, to = 0;
    // The beat is asked only while running, since the first test ends the condition otherwise.
    if (running && litSegment(getBeat(), n, from, to)) {
        juce::Path arc;
        arc.addCentredArc(c.x, c.y, ringRadius, ringRadius, 0.0f, from, to, true);
        g.setColour(off);
        g.strokePath(arc, juce::PathStrokeType(ringThickness, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::butt));
    }
    // 3.
    g.setColour(background);
    for (const juce::Path &divider : kept.dividers)
        g.fillPath(divider);
    // 4.
    const float x0 = w / 2 - 9.5f, y0 = h / 2 - 9.5f;
    g.setColour(off);
    if (running) {
        g.fillRect(x0 + 5.5f, y0 + 5.5f, 2.5f, 8.0f);
        g.fillRect(x0 + 11.0f, y0 + 5.5f, 2.5f, 8.0f);
    } else {
        juce::Path play;
        play.addTriangle(x0 + 7.0f, y0 + 5.5f, x0 + 14.0f, y0 + 9.5f, x0 + 7.0f, y0 + 13.5f);
        g.fillPath(play);
    }
}

void ToolbarTransportComponent::mouseDown(const juce::MouseEvent &e)
{
    // A click taken by checkEditClick, or one with Alt held, leaves the transport alone.
    if (checkEditClick(e) || e.mods.isAltDown())
        return;
    object *o = getOwner();
    symbol *setstate = gensym("setstate");
    // The message carries the wanted state, not a toggle: any nonzero state sends 0, and 0 sends
    // 1.
    if (o && zgetfn(o, setstate))
        object_method(o, setstate, (t_atom_long)(getState() ? 0 : 1));
    requestRepaint();
}
