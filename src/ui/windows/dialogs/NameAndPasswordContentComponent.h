/*
** The content of the name-and-password dialog: a heading, a name and a password field, an optional
** "Remember Me" toggle, "Cancel" and "Connect". Each change of a field or the toggle is copied at once to the
** answer slots the caller gave (owned by the caller, outliving the component). "Connect" or Return in a field
** ends the modal run with 1; "Cancel" or Escape in a field with 0. Main thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NameAndPasswordContentComponent : public juce::Component,
                                        private juce::TextEditor::Listener,
                                        private juce::Button::Listener
{
public:
    /* The texts shown; an empty rememberText shows no toggle. The answers start as the initial texts and
       state. */
    NameAndPasswordContentComponent(const juce::String &title, const juce::String &nameText,
                                    const juce::String &passwordText, const juce::String &initialName,
                                    const juce::String &initialPassword, const juce::String &rememberText,
                                    bool rememberInitially, const juce::String &cancelText,
                                    const juce::String &connectText, juce::String *nameAnswer,
                                    juce::String *passwordAnswer, char *rememberAnswer);
    ~NameAndPasswordContentComponent() override;

    void resized() override;

    juce::TextEditor &getNameEditor() noexcept { return nameEditor; }
    juce::TextEditor &getPasswordEditor() noexcept { return passwordEditor; }
    juce::ToggleButton &getRememberToggle() noexcept { return rememberToggle; }

private:
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void buttonClicked(juce::Button *) override;
    void finish(int result);

    juce::Label titleLabel, nameLabel, passwordLabel;
    juce::TextEditor nameEditor, passwordEditor;
    juce::ToggleButton rememberToggle;
    juce::TextButton cancelButton, connectButton;
    juce::String *nameAnswer;
    juce::String *passwordAnswer;
    char *rememberAnswer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NameAndPasswordContentComponent)
};
