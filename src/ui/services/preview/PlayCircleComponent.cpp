/*
** The play/pause circle (PlayCircleComponent.h).
** Invariants: main thread only (asserted); the owner is told after the state changed.
*/
#include "ui/services/preview/PlayCircleComponent.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <algorithm>
#include <cassert>

// Draws a ring around a play or pause icon and turns presses into messages to an owner object. A
// press flips the state and then messages the owner. What the owner reports comes back through the
// setters, which change only what paint reads and message nobody, so the two sides cannot loop.
PlayCircleComponent::PlayCircleComponent(object *o) : owner(o) {}

PlayCircleComponent::~PlayCircleComponent() = default;

void PlayCircleComponent::setState(int newState)
{
    assert(systhread_ismainthread());
    // Any nonzero value becomes 1 before the comparison, so setState(5) while playing changes
    // nothing.
    newState = newState != 0 ? 1 : 0;
    if (newState == state)
        return;
    state = newState;
    repaint();
}

void PlayCircleComponent::setProgress(double p)
{
    assert(systhread_ismainthread());
    if (p == progress)
        return;
    progress = p;
    repaint();
}

void PlayCircleComponent::reset()
{
    state = 0;
    progress = 0.0;
    repaint();
}

void PlayCircleComponent::initializePreview()
{
    setState(0);
    setProgress(0.0);
}

void PlayCircleComponent::mouseDown(const juce::MouseEvent &)
{
    // Flipped before the owner is called and not touched afterwards, so the owner's handler sees
    // the new state and may overrule it with setState.
    state = state ? 0 : 1;
    repaint();
    if (!owner)
        return;
    if (state)
        object_method(owner, gensym("resume"), gensym(getComponentID().toRawUTF8()), this);
    else
        object_method(owner, gensym("pause"));
}

void PlayCircleComponent::mouseUp(const juce::MouseEvent &) { repaint(); }

juce::Rectangle<float> PlayCircleComponent::iconArea(float w, float h)
{
    // At 40 by 40 the icon is 14.6 wide (37 - 22.4) and 17 high (37 - 20), placed at 12.7, 11.5.
    const float gx = w * 0.28f, gy = h * 0.25f;
    return {gx + 1.5f, gy + 1.5f, std::max(0.0f, (w - 3.0f) - 2.0f * gx), std::max(0.0f, (h - 3.0f) - 2.0f * gy)};
}

void PlayCircleComponent::paint(juce::Graphics &g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    // Half of the 3-pixel stroke falls outside the path, so an inset of 1.5 on each side keeps the
    // ring within the bounds.
    const float rx = (w - 3.0f) * 0.5f, ry = (h - 3.0f) * 0.5f;
    const juce::Rectangle<float> ring(1.5f, 1.5f, 2.0f * rx, 2.0f * ry);
    const juce::Colour on = PlixLookAndFeel::interfaceColour("toolbar_enabled_off");
    g.setColour(juce::Colour(160, 160, 160));
    g.drawEllipse(ring, 3.0f);
    juce::Path arc;
    // The arc runs clockwise from the top: 0.25 ends at three o'clock. Progress at or beyond
    // either end gives the full ring, so idle and finished look alike.
    if (progress > 0.0 && progress < 1.0)
        arc.addCentredArc(rx + 1.5f, ry + 1.5f, rx, ry, 0.0f, 0.0f,
                          (float)(progress * juce::MathConstants<double>::twoPi), true);
    else
        arc.addEllipse(ring);
    g.setColour(on);
    g.strokePath(arc, juce::PathStrokeType(3.0f));
    const juce::Rectangle<float> icon = iconArea(w, h);
    if (icon.isEmpty())
        return;
    const float x = icon.getX(), y = icon.getY(), iw = icon.getWidth(), ih = icon.getHeight();
    if (state) {
        g.fillRect(x, y, 0.4f * iw, ih);
        g.fillRect(x + 0.6f * iw, y, 0.4f * iw, ih);
    } else {
        juce::Path t;
        t.addTriangle(x + 0.1f * iw, y, x + iw, y + 0.5f * ih, x + 0.1f * iw, y + ih);
        g.fillPath(t);
    }
}
