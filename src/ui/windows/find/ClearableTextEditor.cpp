/*
** The rounded search field (see ClearableTextEditor.h). The clear button is painted, not a component: a press
** and a release inside its area empty the editor with a change notice, so whoever listens to the editor hears
** of it as of typing.
*/
#include "ui/windows/find/ClearableTextEditor.h"

#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/windows/find/UnfocusedTextEditor.h"

#include <cassert>
#include <cmath>

// Paints a rounded search field around a child juce::TextEditor, with an optional magnifying glass
// on the left and an optional clear button on the right. The setters store colours and flags that
// paint reads, and the two flags also decide how much width resized leaves to the child. Text
// changes come in through the listener call and update hasText, which controls whether the button
// is drawn. Presses outside the child reach the mouse handlers, which share the button's rectangle
// with the layout helpers.
void ClearableTextEditorListener::clearButtonClicked(ClearableTextEditor &) {}

void ClearableTextEditorListener::searchMenuItemChosen(ClearableTextEditor &, int) {}

// The child's own background and outlines are made transparent, because the rounded field and the
// focus ring are painted by this component behind it.
ClearableTextEditor::ClearableTextEditor(bool unfocused)
{
    assert(juce::MessageManager::getInstance()->isThisTheMessageThread());
    if (unfocused)
        editor = std::make_unique<UnfocusedTextEditor>();
    else
        editor = std::make_unique<juce::TextEditor>(juce::String());
    focusColour = PlixLookAndFeel::interfaceColour("standardappletexthilite");
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::TextEditor::highlightColourId, focusColour);
    editor->setPopupMenuEnabled(false);
    editor->setIndents(5, 3);
    editor->setFont(PlixLookAndFeel::systemFont(14.0f, false));
    editor->addListener(this);
    addAndMakeVisible(*editor);
}

ClearableTextEditor::~ClearableTextEditor()
{
    // The editor is a member and still exists while the destructor body runs, so the listener is
    // removed before the editor is destroyed.
    editor->removeListener(this);
}

void ClearableTextEditor::setMargins(int left, int top)
{
    editor->setIndents(left, top);
}

void ClearableTextEditor::setTextColour(juce::Colour colour)
{
    editor->setColour(juce::TextEditor::backgroundColourId, colour.withAlpha(0.0f));
    editor->setColour(juce::TextEditor::textColourId, colour);
    editor->setColour(juce::TextEditor::highlightedTextColourId, colour);
    editor->setColour(juce::CaretComponent::caretColourId, colour);
    // Setting textColourId alone affects only text entered later; this call recolours the text
    // already there.
    editor->applyColourToAllText(colour, true);
}

// JUCE takes the placeholder's text and colour in one call, so this setter and setEmptyText each
// store their half and send both. They can be called in either order.
void ClearableTextEditor::setEmptyTextColour(juce::Colour colour)
{
    placeholderColour = colour;
    editor->setTextToShowWhenEmpty(placeholderText, placeholderColour);
}

void ClearableTextEditor::setEmptyText(const juce::String &text)
{
    placeholderText = text;
    editor->setTextToShowWhenEmpty(placeholderText, placeholderColour);
}

// One colour serves both the text selection and the focus ring; the repaint is for the ring, which
// this component draws.
void ClearableTextEditor::setHighlightBackgroundColour(juce::Colour colour)
{
    focusColour = colour;
    editor->setColour(juce::TextEditor::highlightColourId, colour);
    repaint();
}

// Also the colour of the cross on the clear button, which therefore looks cut out of the disc.
void ClearableTextEditor::setBackgroundColour(juce::Colour colour)
{
    backgroundColour = colour;
}

void ClearableTextEditor::setMagnifyingGlassColour(juce::Colour colour)
{
    iconColour = colour;
}

void ClearableTextEditor::setHasClearButton(bool shouldHave)
{
    clearButton = shouldHave;
    // Worked out afresh because updateHasText returns early while the button is off, so the flag
    // may be out of date when it is turned on.
    hasText = clearButton && editor->getTotalNumChars() > 0;
    resized();
    repaint();
}

void ClearableTextEditor::setHasMagnifyingGlass(bool shouldHave)
{
    magnifyingGlass = shouldHave;
    resized();
    repaint();
}

// Two fifths of the shorter side, rounded: for 200 by 24 the values are 80 and 10, so the radius
// is 10.
int ClearableTextEditor::cornerSize(int w, int h)
{
    return juce::jmin((int)std::lround(0.4 * w), (int)std::lround(0.4 * h));
}

// The limits keep the width from going negative. If w is smaller than iconWidth, left becomes w,
// right becomes 0 and the editor gets width 0.
juce::Rectangle<int> ClearableTextEditor::editorBounds(int w, int h, bool withIcon, bool withClearButton)
{
    const int left = withIcon ? juce::jmin(w, iconWidth) : 0;
    const int right = withClearButton ? juce::jmin(clearButtonRoom, w - left) : 0;
    return {left, 0, w - left - right, h};
}

// For 200 by 24 this is a 12 by 12 square at 182, 6. It must match the disc drawn in paint, or
// clicks would miss the visible button.
juce::Rectangle<int> ClearableTextEditor::clearButtonHitArea(int w, int h)
{
    return {w - 18, h / 2 - 6, 12, 12};
}

void ClearableTextEditor::resized()
{
    editor->setBounds(editorBounds(getWidth(), getHeight(), magnifyingGlass, clearButton));
}

void ClearableTextEditor::paint(juce::Graphics &g)
{
    const int w = getWidth(), h = getHeight();
    const float corner = (float)cornerSize(w, h);
    // Set in by 2 pixels so that the 2.5 pixel ring, half of which falls outside the outline, is
    // not clipped at the edge.
    const juce::Rectangle<float> outline(2.0f, 2.0f, (float)(w - 4), (float)(h - 4));
    g.setColour(backgroundColour);
    g.fillRoundedRectangle(outline, corner);
    if (editor->hasKeyboardFocus(true)) {
        g.setColour(focusColour);
        g.drawRoundedRectangle(outline, corner, 2.5f);
    }
    if (magnifyingGlass) {
        const int y0 = h / 2 - 6;
        g.setColour(iconColour);
        g.drawEllipse(7.0f, (float)(y0 + 1), 8.0f, 8.0f, 2.0f);
        g.drawLine(14.0f, (float)(y0 + 8), 18.0f, (float)(y0 + 12), 2.0f);
    }
    if (clearButton && hasText) {
        const int y1 = h / 2 - 6;
        g.setColour(clearPressed ? iconColour.darker(0.4f) : iconColour);
        g.fillEllipse((float)(w - 18), (float)y1, 12.0f, 12.0f);
        // The cross is centred on the disc: at width 200 the disc runs from 182 to 194 and cx is
        // 188.
        const float cx = (float)(w - 12), cy = (float)(y1 + 6);
        g.setColour(backgroundColour);
        g.drawLine(cx - 3, cy - 3, cx + 3, cy + 3, 1.0f);
        g.drawLine(cx - 3, cy + 3, cx + 3, cy - 3, 1.0f);
    }
}

// A press only arms the button. The text is emptied on release, so moving off the button first
// cancels the action.
void ClearableTextEditor::mouseDown(const juce::MouseEvent &e)
{
    if (clearButtonHitArea(getWidth(), getHeight()).contains(e.getPosition())) {
        clearPressed = true;
        repaint();
    }
}

void ClearableTextEditor::mouseUp(const juce::MouseEvent &e)
{
    const bool wasPressed = clearPressed;
    // Reset before the text is emptied, so a repaint caused by that change already shows the
    // button released.
    clearPressed = false;
    if (wasPressed && clearButtonHitArea(getWidth(), getHeight()).contains(e.getPosition()))
        editor->setText(juce::String(), true);
    if (wasPressed)
        repaint();
}

// The ring is drawn here but depends on the child's focus, so a focus change in the child has to
// repaint this component.
void ClearableTextEditor::focusOfChildComponentChanged(FocusChangeType)
{
    repaint();
}

void ClearableTextEditor::textEditorTextChanged(juce::TextEditor &)
{
    updateHasText();
}

// Repaints only when the text turns from empty to non-empty or back: typing the first letter shows
// the button, and the second changes nothing.
void ClearableTextEditor::updateHasText()
{
    if (!clearButton)
        return;
    const bool now = editor->getTotalNumChars() > 0;
    if (now != hasText) {
        hasText = now;
        repaint();
    }
}
