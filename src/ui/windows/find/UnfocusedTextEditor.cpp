/*
** The editor that wants the keyboard focus only once clicked into (see UnfocusedTextEditor.h).
*/
#include "ui/windows/find/UnfocusedTextEditor.h"

#include <cassert>

UnfocusedTextEditor::UnfocusedTextEditor()
{
    setWantsKeyboardFocus(false);
}

UnfocusedTextEditor::~UnfocusedTextEditor() = default;

void UnfocusedTextEditor::mouseDown(const juce::MouseEvent &e)
{
    assert(juce::MessageManager::getInstance()->isThisTheMessageThread());
    if (!hasKeyboardFocus(false)) {
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
    }
    juce::TextEditor::mouseDown(e);
}

void UnfocusedTextEditor::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    setWantsKeyboardFocus(false);
}
