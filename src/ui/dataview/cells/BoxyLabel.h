/*
** The text field of the label cell: a label edited in place (by double-click, or when the table asks), with
** drag-to-change numbers (the pointer hidden, warped back when it nears the display's edge, so the drag is
** endless), the 200 ms hold that raises the cell's menu, and the hooks that tell the table which cell is
** being edited. Typed text reaches the cell once per edit, through textWasEdited only.
** Invariants: dragging is true exactly between the begin and the end of a drag's change; the table's
** cell-being-edited record names this cell exactly while the editor is open. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_BOXYLABEL_H
#define PLIX_UI_DATAVIEW_CELLS_BOXYLABEL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <memory>

class DataTableComponent;

/** The label's drawing: the standard one, but text and outline keep full alpha when disabled. */
class BoxyLabelLookAndFeel : public PlixLookAndFeel {
public:
    void drawLabel(juce::Graphics &g, juce::Label &label) override;
};

class BoxyLabel : public juce::Label, private juce::Timer {
public:
    /** Removes the characters of its string from typed text. */
    class DisallowedCharactersInputFilter : public juce::TextEditor::InputFilter {
    public:
        explicit DisallowedCharactersInputFilter(const juce::String &chars) : disallowed(chars) {}
        juce::String filterNewText(juce::TextEditor &, const juce::String &text) override;

    private:
        juce::String disallowed;
    };

    /** owner: the label cell (not owned, outlives the label); listener: told when text was edited. */
    BoxyLabel(DataTableComponent &owner, juce::Label::Listener &listener);
    ~BoxyLabel() override;

    /** Enables drag-to-change, in real numbers or in integers. */
    void setDragEnabled(bool enabled, bool real) noexcept { dragEnabled = enabled; dragReal = real; }
    bool isDragging() const noexcept { return dragging; }
    /** Opens the editor when the label is enabled and the cell can be edited. */
    void openEditor();

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void inputAttemptWhenModal() override;

protected:
    juce::TextEditor *createEditorComponent() override;
    void editorShown(juce::TextEditor *editor) override;
    void editorAboutToBeHidden(juce::TextEditor *editor) override;
    void textWasEdited() override;

private:
    void timerCallback() override;
    bool mayEdit();
    void beginDrag(const juce::MouseEvent &e);
    void endDrag();
    double determineIncrement(float mouseX);

    DataTableComponent &owner;
    juce::Label::Listener &listener;
    bool dragEnabled = false, dragReal = false, dragging = false, mouseReleased = false;
    int lastScreenY = 0;
    juce::Point<int> downScreen;
    long long integerValue = 0;
    double realValue = 0.0, increment = 0.0;
    juce::MouseCursor savedCursor;
    BoxyLabelLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxyLabel)
};

#endif
