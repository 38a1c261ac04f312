/*
** A small free-floating window that edits a text (a multi-line editor, a title, OK and Cancel), run modally
** next to a component on screen (a box in a patcher view) and following it when it moves. The caller makes
** it, runs it (runModal: 1 confirmed, 0 cancelled) and deletes it; the watched component is not owned and may
** go away first (the window then stays where it is). Main thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/* Where the window goes for a component whose top-left is at (x, y) on screen, in the user area of the display
   that holds that point: 25 right and down of it, pulled back inside the area's right and bottom edges. */
juce::Point<int> modaleditor_place(int x, int y, juce::Rectangle<int> userArea);

class ModalEditorComponent : public juce::Component, private juce::TextEditor::Listener, private juce::Button::Listener
{
public:
    /* window: the modal window whose modal state the buttons end (not owned). */
    ModalEditorComponent(const juce::String &text, const juce::String &title, bool returnConfirms,
                         juce::Component *window);
    ~ModalEditorComponent() override;

    /* The editor's current text. */
    void getText(juce::String &out) const { out = editor.getText(); }
    juce::TextEditor &getEditor() noexcept { return editor; }

    void resized() override;
    void paint(juce::Graphics &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &) override;

private:
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void buttonClicked(juce::Button *) override;

    juce::TextEditor editor;
    juce::TextButton okButton, cancelButton;
    juce::Label title;
    juce::Component *window;
    int dragOriginX = 0, dragOriginY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModalEditorComponent)
};

class ModalEditorWindow : public juce::ResizableWindow, private juce::ComponentMovementWatcher
{
public:
    static constexpr int kWidth = 418, kHeight = 260;

    /* Builds and places the window next to the component (on the desktop, not shown yet). */
    ModalEditorWindow(juce::Component *watched, const juce::String &text, const juce::String &title,
                      bool returnConfirms);
    ~ModalEditorWindow() override;

    /* Shows the window, gives its editor the keyboard and runs it modally: 1 confirmed, 0 cancelled. While it
       runs the scheduler ignores the cancel key. */
    int runModal();
    /* The editor's current text. */
    void getEditorText(juce::String &out) const;
    ModalEditorComponent &getEditorComponent() noexcept { return *content; }

    void paint(juce::Graphics &) override;
    void userTriedToCloseWindow() override;

private:
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}

    juce::Component::SafePointer<juce::Component> watched;
    ModalEditorComponent *content;   // owned by the window as its content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModalEditorWindow)
};
