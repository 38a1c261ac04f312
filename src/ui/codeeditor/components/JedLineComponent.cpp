/*
** The editor window's status line (see JedLineComponent.h).
*/
#include "ui/codeeditor/components/JedLineComponent.h"

#include "data/translate/translate_gui.h"
#include "ui/codeeditor/components/NamedColour.h"
#include "graphics/fonts/textmeasure.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/components/EditorText.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"

#include <string>


// Tracks the caret and hover lines from the editor's events and draws them beside the owner's
// error status. Mouse callbacks arrive both from the code editor and from the bar itself, so the
// handlers look at eventComponent before they use the coordinates. Handlers only update the stored
// state and ask for a repaint when it changed; paint builds the texts from that state. The error
// status is not stored but asked of the owner each time it is needed.
juce::Font JedLineComponent::statusFont()
{
    return juce::Font(textmeasure_string(textmeasure_fontname(systemfontname())), 13.0f, juce::Font::plain);
}

JedLineComponent::JedLineComponent(object *o, JedTextEditor &t) : owner(o), textEditor(t)
{
    getCaretPosition();
}

JedLineComponent::~JedLineComponent() = default;

bool JedLineComponent::getCaretPosition()
{
    // Line numbers are kept from 0 and shown from 1. caretLine starts at -1, so the constructor's
    // first read always counts as a change.
    const int line = textEditor.getCodeEditor().getCaretPos().getLineNumber();
    if (line == caretLine)
        return false;
    caretLine = line;
    return true;
}

void JedLineComponent::changeListenerCallback(juce::ChangeBroadcaster *)
{
    if (getCaretPosition())
        repaint();
}

juce::String JedLineComponent::getErrorStatus() const
{
    // An owner without this method yields an empty status, which draws nothing and can't be
    // clicked.
    if (!owner || !zgetfn(owner, gensym("geterrorstatus")))
        return {};
    char *status = nullptr;
    object_method(owner, gensym("geterrorstatus"), &status);
    return EditorText::fromOutsideUTF8(status);
}

int JedLineComponent::errorStatusWidth(const juce::String &status) const
{
    const int w = (int)statusFont().getStringWidthFloat(status) + 15;
    // In a bar 600 wide, text of 100 gives 115, while text of 290 gives 305, over half, so the
    // status takes all 600. Painting and the hit test share this width, which keeps the clickable
    // area on the drawn text.
    return getWidth() / 2 < w ? getWidth() : w;
}

bool JedLineComponent::mouseOverErrorStatus(const juce::MouseEvent &e) const
{
    const juce::String status = getErrorStatus();
    return status.containsIgnoreCase("line") && e.x > getWidth() - errorStatusWidth(status);
}

void JedLineComponent::selectErrorStatusLine()
{
    const int line = EditorText::statusLineNumber(getErrorStatus().toStdString());
    // The number is widened to pointer size because the message passes its argument as a pointer;
    // -1 means the status names no line.
    if (line != -1 && owner)
        object_method(owner, gensym("selectline"), (void *)(t_ptr_int)line);
}

void JedLineComponent::mouseMove(const juce::MouseEvent &e)
{
    JedCodeEditorComponent &editor = textEditor.getCodeEditor();
    if (e.eventComponent == &editor) {
        const int line = editor.getPositionAt(e.x, e.y).getLineNumber();
        if (line != hoverLine) {
            hoverLine = line;
            repaint();
        }
        // The event's coordinates are relative to the editor here, so they must not reach the
        // bar's hit test below.
        return;
    }
    const bool over = mouseOverErrorStatus(e);
    if (over != overErrorStatus) {
        overErrorStatus = over;
        repaint();
    }
    setMouseCursor(over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

// Leaving either the editor or the bar clears both states; the next move sets the right one again.
void JedLineComponent::mouseExit(const juce::MouseEvent &)
{
    if (overErrorStatus) {
        overErrorStatus = false;
        repaint();
    }
    if (hoverLine != -1) {
        hoverLine = -1;
        repaint();
    }
}

void JedLineComponent::mouseUp(const juce::MouseEvent &e)
{
    if (e.eventComponent == &textEditor.getCodeEditor()) {
        // A click can move the caret without a change message, so its line is read again here.
        if (getCaretPosition())
            repaint();
        return;
    }
    if (mouseOverErrorStatus(e))
        selectErrorStatusLine();
}

juce::String JedLineComponent::lineStatusText() const
{
    juce::String s;
    if (hoverLine != -1)
        s << String_tr("Cursor Line") << ": " << (hoverLine + 1) << "   ";
    if (caretLine != -1)
        s << String_tr("Insertion Point Line") << ": " << (caretLine + 1);
    return s;
}

void JedLineComponent::paint(juce::Graphics &g)
{
    const bool active = textEditor.getAnnotationComponent().isInActiveWindow();
    g.fillAll(namedColour(active ? "toolbar_background_active" : "toolbar_background_inactive"));
    g.setColour(namedColour("jed_linenumber_text"));
    juce::Font font = statusFont();
    g.setFont(font);
    const juce::String s = lineStatusText();
    if (s.isNotEmpty())
        g.drawText(s, 10, 0, (int)font.getStringWidthFloat(s) + 5, getHeight(), juce::Justification::topLeft, true);
    // Since the status is fetched while painting, a new one shows only when something repaints the
    // bar.
    const juce::String status = getErrorStatus();
    if (status.isNotEmpty()) {
        const int w = errorStatusWidth(status);
        if (overErrorStatus) {
            // Underlined only after the left text is drawn, so just the link gets the line.
            font.setUnderline(true);
            g.setFont(font);
        }
        // The box ends 15 pixels before the bar's right edge, the margin that errorStatusWidth
        // added.
        g.drawText(status, getWidth() - w, 0, w - 15, getHeight(), juce::Justification::topRight, true);
    }
}
