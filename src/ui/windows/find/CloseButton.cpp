/*
** The round close button (see CloseButton.h).
*/
#include "ui/windows/find/CloseButton.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

void CloseButtonBoxListener::buttonClicked(juce::Button *)
{
    // A null owner is allowed: the click is then dropped here. Otherwise the box gets "click" with
    // no arguments.
    if (owner)
        object_method(owner, gensym("click"));
}

CloseButton::CloseButton(const juce::String &name) : juce::Button(name)
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setBroughtToFrontOnMouseClick(false);
}

CloseButton::~CloseButton()
{
    // The button must let go of the listener while it still exists, since the member holding it is
    // destroyed after this body.
    if (boxListener)
        removeListener(boxListener.get());
}

void CloseButton::setOwner(object *box)
{
    // The earlier listener is unhooked before the assignment below deletes it, so the button never
    // keeps a pointer to a deleted listener.
    if (boxListener)
        removeListener(boxListener.get());
    boxListener = std::make_unique<CloseButtonBoxListener>(box);
    addListener(boxListener.get());
}

void CloseButton::setColours(juce::Colour c1, juce::Colour c2, juce::Colour c3)
{
    colours[0] = c1;
    colours[1] = c2;
    colours[2] = c3;
    repaint();
}

void CloseButton::paintButton(juce::Graphics &g, bool, bool)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    juce::Path circle;
    circle.addEllipse(0.0f, 0.0f, w, h);
    circle.setUsingNonZeroWinding(false);
    g.setColour(PlixLookAndFeel::interfaceColour("toolbar_enabled_off"));
    g.fillPath(circle);
    // The cross is inset by 0.3 of the width on both axes: in a 20 x 20 button its lines run
    // between 6 and 14.
    const float b = 0.3f * w;
    g.setColour(PlixLookAndFeel::interfaceColour("toolbar_background_active"));
    g.drawLine(b, b, w - b, h - b, 1.0f);
    g.drawLine(w - b, b, b, h - b, 1.0f);
}
