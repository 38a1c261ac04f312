/*
** The info button (see InfoButtonComponent.h).
*/
#include "ui/dataview/cells/InfoButtonComponent.h"

#include "kernel/memory/sysmem.h"
#include "ui/dataview/cells/CellServices.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

InfoButtonComponent::InfoButtonComponent(DataViewComponent &table, juce::Rectangle<int> bounds, juce::Colour fill,
                                         juce::Colour text)
    : textColour(text), fillColour(fill)
{
    owner = &table;
    setBounds(bounds);
    setOpaque(false);
}

// Stops the timer and drops the bubble first, so neither outlasts the button.
InfoButtonComponent::~InfoButtonComponent()
{
    stopTimer();
    bubble.reset();
}

void InfoButtonComponent::setCell(void *s, int r, int c) noexcept
{
    section = s;
    row = r;
    column = c;
}

// The button is put on the desktop as a temporary window that ignores key presses, so showing it
// leaves typing to the window that had it.
void InfoButtonComponent::timerCallback()
{
    // The timer keeps running; adding to the desktop again changes nothing.
    if (!isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible(true);
}

void InfoButtonComponent::mouseEnter(const juce::MouseEvent &)
{
    showBubble();
    repaint();
}

void InfoButtonComponent::mouseExit(const juce::MouseEvent &)
{
    bubble.reset();
    repaint();
}

// Gives up quietly when the table is gone, the cell has no clue or no bubble service is
// registered. A bubble already showing then stays, since it is replaced only at the end.
void InfoButtonComponent::showBubble()
{
    auto *o = owner.getComponent();
    if (o == nullptr)
        return;
    char *text = nullptr;
    o->getCellClue(section, row, column, &text);
    if (text == nullptr)
        return;
    const juce::String hint = juce::String::fromUTF8(text);
    // The table hands over the text's memory. It is freed once the string has copied it, and
    // before the empty check, so that early return does not leak.
    sysmem_freeptr(text);
    if (hint.isEmpty())
        return;
    auto show = dataCellServices().showHintBubble;
    if (show == nullptr)
        return;
    const auto r = getScreenBounds();
    bubble.reset();
    // The anchor is the middle of the button's bottom edge in screen coordinates: at x 100 and
    // width 16 it is x 108. The old bubble is reset beforehand, so two never show together.
    bubble = show(r.getX() + r.getWidth() / 2, r.getBottom(), r, hint);
}

// The fill darkens under the mouse, which is why mouseEnter and mouseExit both repaint.
void InfoButtonComponent::paint(juce::Graphics &g)
{
    g.setColour(isMouseOver() ? fillColour.darker(0.3f) : fillColour);
    g.fillEllipse(getLocalBounds().toFloat());
    g.setColour(textColour);
    g.setFont(PlixLookAndFeel::systemFont(11.5f, true).italicised());
    g.drawText("i", 0, 1, getWidth(), getHeight() - 1, juce::Justification::centred, false);
}
