/*
** A text editor the keyboard focus passes over until the user clicks into it: it wants the focus only from a
** press while it lacks it until it loses the focus again, so tabbing through a window skips it. Invariant:
** it wants the focus only while it has it or a press is giving it. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FIND_UNFOCUSEDTEXTEDITOR_H
#define PLIX_UI_WINDOWS_FIND_UNFOCUSEDTEXTEDITOR_H

#include <juce_gui_basics/juce_gui_basics.h>

class UnfocusedTextEditor : public juce::TextEditor {
public:
    UnfocusedTextEditor();
    ~UnfocusedTextEditor() override;

    /* A press while the editor lacks the focus makes it want the focus and take it, then edits as usual. */
    void mouseDown(const juce::MouseEvent &e) override;
    /* Losing the focus makes it stop wanting it. */
    void focusLost(FocusChangeType cause) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UnfocusedTextEditor)
};

#endif
