/*
** The counter pill of the patcher holder popup's click screen (see PrototypeButtonComponent.h).
*/
#include "ui/windows/patcherholder/PrototypeButtonComponent.h"

#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/patcherholder/PatcherClickScreen.h"

#include <cmath>

// Draws a number in an oval over a box's top edge and reports clicks on it to the click screen.
// Construction measures the number once and listens to the box, so a move or resize of the box
// ends in place(), which needs both the box and a parent component. The mouse handlers set the
// hover and press flags that paint() reads.
PrototypeButtonComponent::PrototypeButtonComponent(BoxComponent &box, long n, PatcherClickScreen &screen)
    : clickScreen(screen), count(n)
{
    const juce::Font font = buttonFont();
    const juce::String text = juce::String::formatted("%ld", n);
    textWidth = font.getStringWidth(text);
    textHeight = (int)std::lround(font.getHeight());
    // Assigned, not constructed from the pointer: the library's pointer-taking constructor names its
    // parameter after the kernel's object type, which -Wshadow reports wherever both are in view.
    boxComponent = &box;
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
    setComponentEffect(&shadow);
    setWantsKeyboardFocus(false);
    box.addComponentListener(this);
}

PrototypeButtonComponent::~PrototypeButtonComponent()
{
    // The base class holds a plain pointer to the effect and outlives the shadow member, so the
    // link is cut first.
    setComponentEffect(nullptr);
    if (BoxComponent *b = boxComponent.getComponent())
        b->removeComponentListener(this);
}

juce::Font PrototypeButtonComponent::buttonFont() { return juce::Font("Arial", 14.0f, juce::Font::bold); }

juce::Rectangle<int> PrototypeButtonComponent::pillFor(juce::Rectangle<int> box, int tw, int th)
{
    // A box at x 100, y 50, width 60 with text 8 by 16 gives a 22 by 22 pill at x 119, y 39.
    const int w = tw + 14, h = th + 6;
    return {box.getX() + box.getWidth() / 2 - w / 2, box.getY() - h / 2, w, h};
}

void PrototypeButtonComponent::place()
{
    BoxComponent *b = boxComponent.getComponent();
    juce::Component *parent = getParentComponent();
    if (!b || !parent)
        return;
    // The box's bounds are in its own parent's coordinates, so they are converted to those of the
    // pill's parent.
    setBounds(pillFor(parent->getLocalArea(b->getParentComponent(), b->getBounds()), textWidth, textHeight));
}

void PrototypeButtonComponent::componentMovedOrResized(juce::Component &, bool, bool) { place(); }

void PrototypeButtonComponent::mouseEnter(const juce::MouseEvent &)
{
    hover = true;
    repaint();
    g_jm_commandseams.jclue_writemessage("objectpalette", "protobutton");
}

void PrototypeButtonComponent::mouseExit(const juce::MouseEvent &)
{
    hover = false;
    repaint();
    g_jm_commandseams.jclue_clear();
}

void PrototypeButtonComponent::mouseDown(const juce::MouseEvent &)
{
    pressed = true;
    repaint();
}

void PrototypeButtonComponent::mouseUp(const juce::MouseEvent &e)
{
    pressed = false;
    repaint();
    // A press that turned into a drag is not a click. The call comes last, so no member is used
    // after the click screen has acted.
    if (e.mouseWasClicked())
        if (BoxComponent *b = boxComponent.getComponent())
            clickScreen.prototypeButtonClickedFor(*b);
}

void PrototypeButtonComponent::paint(juce::Graphics &g)
{
    juce::Rectangle<float> r = getLocalBounds().toFloat();
    if (pressed)
        g.addTransform(juce::AffineTransform::translation(1.0f, 1.0f));
    g.setColour(hover ? colour.darker(0.4f) : colour);
    g.fillEllipse(r);
    g.setColour(juce::Colours::white);
    g.setFont(buttonFont());
    g.drawText(juce::String::formatted("%ld", count), getLocalBounds(), juce::Justification::centred, false);
}
