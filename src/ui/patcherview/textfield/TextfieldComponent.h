/*
** The text area of a box on screen. While the box's text is not edited it only takes the clicks that start
** an edit (text fields with "editonclick" in a locked view); the box's own paint draws the text. While it
** is edited it holds a TextfieldTextEditor filled with the text field's text, and ending the edit enters the
** new text: one undoable text entry through the editing controller for fields edited unlocked
** ("editwhenunlocked"), else the object's "enter". The box makes it when an edit begins, or at once while
** the field has "editonclick", and keeps it. Invariants: the box component owns this component and
** outlives it; an editor exists exactly while the text field's edit view is set by this component; at most
** one box of a canvas is edited at a time. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_TEXTFIELD_TEXTFIELDCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_TEXTFIELD_TEXTFIELDCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "ui/patcherview/zoom/ZoomableComponent.h"

#include <memory>

class AutoCompletionComponent;
class BoxComponent;
class PatcherComponent;
class TextfieldTextEditor;

class TextfieldComponent : public ZoomableComponent, public juce::TextEditor::Listener {
public:
    explicit TextfieldComponent(BoxComponent &box);
    ~TextfieldComponent() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void resized() override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;

    void textEditorTextChanged(juce::TextEditor &) override {}
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
    void textEditorFocusLost(juce::TextEditor &) override;
    void textEditorSelectionChanged(juce::TextEditor &) override;

    /* The component takes clicks exactly while it holds an editor, or while the field has "editonclick"
       and the view is locked. */
    void updateMouseInterception();
    /* Makes the editor (or focuses the one there is); key: a key typed into the new editor (not Return). */
    void beginEdit(const juce::KeyPress *key);
    /* Ends the edit and enters the text (see the file comment); nothing without an editor. */
    void endEdit();
    /* A text notice of the box: the editor takes the settings, font, colours and text again. */
    void somethingChanged();
    /* The editor's change handling: opens the text-entry transaction on the first change. */
    void editorTextChanged();
    bool canCutOrCopy() const;

    TextfieldTextEditor *getEditor() const noexcept { return editor.get(); }
    /* The completion popup of this edit, or null. */
    AutoCompletionComponent *getAutoCompletion() const noexcept { return autoCompletion.get(); }
    /* Makes the popup for this edit when the box has a completing object and there is none yet. */
    AutoCompletionComponent *makeAutoCompletion();
    /* The popup takes Space (accepting a filled-in name), and Up, Down and Tab while its list shows. */
    bool popupTakesKey(const juce::KeyPress &key);
    object *getTextField() const noexcept { return textField; }
    bool isEntryThroughController() const noexcept { return controllerEntry; }
    bool wasTextChanged() const noexcept { return textChanged; }
    /* The text field's flag attribute (a char attribute), 0 when it has none. */
    bool fieldFlag(const char *name) const;
    /* The same for any text field; false for null. */
    static bool fieldFlagOf(object *textField, const char *name);

    /* The box of canvas whose text is edited now, or null. */
    static BoxComponent *getCanvasEditBox(const PatcherComponent &canvas);

private:
    void makeEditor();
    void applySettings();
    void applyFont();
    void applyColours();
    void fillEditor(object *forView);
    juce::Rectangle<int> editorArea();

    BoxComponent &boxComponent;
    std::unique_ptr<TextfieldTextEditor> editor;
    std::unique_ptr<AutoCompletionComponent> autoCompletion;   // made after the editor, gone before it
    object *textField;
    bool updating = false;
    bool textChanged = false;
    bool controllerEntry = false;
    bool startedByClick = false;
    juce::Point<float> clickPosition;
    bool clickMoved = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextfieldComponent)
};

#endif
