/*
** The editor that sits in a box's text field component while the box's text is edited: a GUI-library text
** editor whose keys go through the box (its key filter, Return and Tab rules, completion) and whose changes
** reach the component as they happen. Invariants: the box component and the text field component outlive
** it (the component owns it); the depth is 0 outside its own key and insertion handling. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_TEXTFIELD_TEXTFIELDTEXTEDITOR_H
#define PLIX_UI_PATCHERVIEW_TEXTFIELD_TEXTFIELDTEXTEDITOR_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class BoxComponent;
class TextfieldComponent;

class TextfieldTextEditor : public juce::TextEditor {
public:
    TextfieldTextEditor(BoxComponent &box, TextfieldComponent &field);
    ~TextfieldTextEditor() override;

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    bool keyPressed(const juce::KeyPress &key) override;
    void insertTextAtCaret(const juce::String &text) override;
    void textChanged() override;

    int getDepth() const noexcept { return depth; }

private:
    bool handleKey(const juce::KeyPress &key);
    void endEditByKey(const juce::KeyPress &asPressed, bool isReturn);

    BoxComponent &boxComponent;
    TextfieldComponent &fieldComponent;
    int32_t depth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextfieldTextEditor)
};

#endif
