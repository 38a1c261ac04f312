/*
** The inspector button keeps its on-screen size by dividing by the zoom, and sits 0.8 of itself left of
** the box's visible edge (the box component's rectangle includes its margin) so most of it lies outside.
*/
#include "ui/patcherview/overlays/BoxInfoButtonComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/highlight/BoxHighlighting.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <cassert>

// Draws a round button over a box's left edge and hands the box to onPress as soon as the mouse
// goes down. The button listens to the box component: a move or resize recomputes its bounds, and
// a deletion sets boxGone, after which marking, placing and pressing leave the box alone. The
// constructor marks the box and registers the listener; the destructor undoes both unless the box
// went first. The mouse handlers keep pressed current, and paint picks its shade from that and the
// hover state.
InspectorButtonComponent::InspectorButtonComponent(PatcherCanvasBox &b)
    : ZoomableComponent(b.getZoomController()), box(b)
{
    assert(systhread_ismainthread());
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
    setComponentEffect(&shadow);
    setBoxMarked(true);
    box.addComponentListener(this);
}

InspectorButtonComponent::~InspectorButtonComponent()
{
    assert(systhread_ismainthread());
    // The component keeps only a pointer to the effect, and shadow, a member, is destroyed before
    // the base class, so the pointer is cleared first.
    setComponentEffect(nullptr);
    if (boxGone)
        return;
    setBoxMarked(false);
    box.removeComponentListener(this);
}

void InspectorButtonComponent::componentBeingDeleted(juce::Component &)
{
    boxGone = true;
    setVisible(false);
}

void InspectorButtonComponent::setBoxMarked(bool marked)
{
    if (!boxGone)
        boxhighlight_setinspector(&box, marked);
}

void InspectorButtonComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    double bx = 0, by = 0, bw = 0, bh = 0;
    if (boxGone) {
        x = y = width = height = 0;
        return;
    }
    box.getBoundsCanvasRelative(bx, by, bw, bh);
    // At zoom factor 2, s is 9 canvas units; with the box at x 100 and a margin of 4, x becomes
    // 100 + 4 - 7.2 = 96.8.
    const double s = screenSize / getZoomController().getZoomFactor();
    const double margin = boxhighlight_margin(&box);
    x = bx + margin - 0.8 * s;
    y = by + bh / 2 - s / 2;
    width = height = s;
}

void InspectorButtonComponent::componentMovedOrResized(juce::Component &, bool, bool)
{
    updateComponentBounds();
}

void InspectorButtonComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    // The logo circle: inset 2, 14 across; lighter under the mouse, darker while pressed.
    auto circle = juce::Rectangle<float>(2.0f, 2.0f, 14.0f, 14.0f);
    auto fill = juce::Colour(0xff5a5a5a);
    if (isMouseOver(true))
        fill = fill.brighter(0.3f);
    if (pressed)
        fill = fill.darker(0.4f);
    g.setColour(fill);
    g.fillEllipse(circle);
    g.setColour(juce::Colours::white);
    g.drawEllipse(circle.reduced(3.5f), 1.5f);
}

void InspectorButtonComponent::mouseEnter(const juce::MouseEvent &)
{
    repaint();
}

void InspectorButtonComponent::mouseExit(const juce::MouseEvent &)
{
    repaint();
}

void InspectorButtonComponent::mouseDown(const juce::MouseEvent &)
{
    pressed = true;
    repaint();
    if (onPress && !boxGone)
        onPress(box);
}

void InspectorButtonComponent::mouseDrag(const juce::MouseEvent &e)
{
    // Dragging off the button clears the pressed look and dragging back restores it; onPress does
    // not run again.
    const bool over = getLocalBounds().contains(e.getPosition());
    if (over != pressed) {
        pressed = over;
        repaint();
    }
}

void InspectorButtonComponent::mouseUp(const juce::MouseEvent &)
{
    pressed = false;
    repaint();
}
