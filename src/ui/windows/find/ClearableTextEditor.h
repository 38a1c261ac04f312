/*
** The rounded search field of the find bar and the toolbar search bar: a one-line text editor over a filled
** rounded background, with an optional magnifying glass at the left, an optional clear button at the right
** shown only while there is text, a focus ring while the editor has the keyboard focus and a placeholder
** while it is empty. Invariants: the editor is the field's only child; while the clear button is off the
** has-text flag is false; one listener at most, which outlives the field. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FIND_CLEARABLETEXTEDITOR_H
#define PLIX_UI_WINDOWS_FIND_CLEARABLETEXTEDITOR_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ClearableTextEditor;

class ClearableTextEditorListener {
public:
    virtual ~ClearableTextEditorListener() = default;
    virtual void clearButtonClicked(ClearableTextEditor &field);
    virtual void searchMenuItemChosen(ClearableTextEditor &field, int item);
};

class ClearableTextEditor : public juce::Component, public juce::TextEditor::Listener {
public:
    static constexpr int iconWidth = 18;        // room of the magnifying glass at the left
    static constexpr int clearButtonRoom = 18;  // room kept free for the clear button at the right

    /* unfocused: the editor is an UnfocusedTextEditor, else a plain editor with an empty name. */
    explicit ClearableTextEditor(bool unfocused);
    ~ClearableTextEditor() override;

    juce::TextEditor &getEditor() const noexcept { return *editor; }

    /* The editor's left and top indents. */
    void setMargins(int left, int top);
    /* The editor's text, highlighted text and caret in the colour, over a fully transparent background. */
    void setTextColour(juce::Colour colour);
    void setEmptyTextColour(juce::Colour colour);
    void setEmptyText(const juce::String &text);
    /* The focus ring and the editor's selection highlight. */
    void setHighlightBackgroundColour(juce::Colour colour);
    void setBackgroundColour(juce::Colour colour);
    void setMagnifyingGlassColour(juce::Colour colour);
    void setHasClearButton(bool shouldHave);
    void setHasMagnifyingGlass(bool shouldHave);
    /* Replaces the one listener (null: none). */
    void addClearableTextEditorListener(ClearableTextEditorListener *l) noexcept { listener = l; }

    bool hasClearButton() const noexcept { return clearButton; }
    bool hasMagnifyingGlass() const noexcept { return magnifyingGlass; }
    /* Whether the clear button shows now: it is on and there is text. */
    bool isClearButtonShown() const noexcept { return clearButton && hasText; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    juce::Colour getIconColour() const noexcept { return iconColour; }
    juce::Colour getFocusColour() const noexcept { return focusColour; }
    juce::Colour getEmptyTextColour() const noexcept { return placeholderColour; }

    /* Geometry of a field w x h, for painting, hit tests and layout. */
    static int cornerSize(int w, int h);
    static juce::Rectangle<int> editorBounds(int w, int h, bool withIcon, bool withClearButton);
    static juce::Rectangle<int> clearButtonHitArea(int w, int h);

    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void textEditorTextChanged(juce::TextEditor &) override;

private:
    void updateHasText();

    std::unique_ptr<juce::TextEditor> editor;
    ClearableTextEditorListener *listener = nullptr;
    bool clearButton = false;
    bool hasText = false;
    bool magnifyingGlass = false;
    juce::Colour backgroundColour{juce::Colours::white};
    juce::Colour iconColour;
    juce::Colour placeholderColour{juce::Colours::black.brighter(0.75f)};
    juce::Colour focusColour;
    bool clearPressed = false;
    juce::String placeholderText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClearableTextEditor)
};

#endif
