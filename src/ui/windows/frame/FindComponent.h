/*
** The find bar of a patcher window (and of a code editor window): a search field, the buttons Select All
** (optional), Prev, Next and Done, and two result labels. It searches nothing: every user action goes as a
** message to its find master, which writes the results back through the setters. Invariants: nothing is
** sent while the master is null; the Select All button is a child exactly while it is shown; active only
** while shown by the frame. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_FINDCOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_FINDCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "ui/patcherview/view/PatcherFindBar.h"
#include "ui/windows/find/ClearableTextEditor.h"

#include <memory>

class CloseButton;
class FindComponent;
class UnderlinedButton;

/* A result label: a press on it is reported to the bar. */
class FindComponentLabel : public juce::Label {
public:
    FindComponentLabel(FindComponent &owner, const juce::String &name);
    ~FindComponentLabel() override;
    void mouseDown(const juce::MouseEvent &e) override;

private:
    FindComponent &owner;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FindComponentLabel)
};

class FindComponent : public juce::Component,
                      public PatcherFindBar,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public ClearableTextEditorListener {
public:
    static constexpr int kHeight = 26;   // the bar's height
    static constexpr int doneSize = 13;  // the Done button is square

    /* The bar's children placed for a bar w x h (see layoutFor). */
    struct Layout {
        juce::Rectangle<int> field, selectAll, prev, next, done, result1, result2;
    };
    /* Widths of what the layout fits to text: the three buttons and the two result labels' texts. */
    struct TextWidths {
        int selectAll, prev, next, result1, result2;
    };
    /* The search field's width for the room f left by the buttons. */
    static int fieldWidthFor(int f);
    static Layout layoutFor(int w, int h, const TextWidths &widths);

    explicit FindComponent(bool showSelectAll);
    ~FindComponent() override;

    /* The object told of the user's actions; null: none. */
    void setFindMaster(object *master) override { findMaster = master; }
    object *getFindMaster() const override { return findMaster; }

    juce::String getFindText() const override;
    /* Replaces the field's text without a change notice. */
    void setFindText(const juce::String &text) override;
    unsigned long getFindFlags() const override { return findFlags; }
    void setFindFlags(unsigned long newFlags) override { findFlags = newFlags; }
    void setFindResult1Text(const juce::String &text) override;
    void setFindResult2Text(const juce::String &text) override;
    /* Enables or disables Select All, Next and Prev together. */
    void setFindEnablement(bool enabled) override;
    /* Adds or removes the Select All button as a child; remembered. */
    void setSelectAllVisible(bool visible);
    /* true: selects the whole text of the field and gives it the keyboard focus; false: nothing. */
    void activateFind(bool activate);

    /* The frame's view of the bar: whether Select All shows, and activation as it shows and hides it. */
    void setSelectAllShown(bool shown) { setSelectAllVisible(shown); }
    bool isSelectAllShown() const noexcept { return selectAllShown; }
    void setActive(bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    ClearableTextEditor &getSearchField() const noexcept { return *field; }
    UnderlinedButton &getSelectAllButton() const noexcept { return *selectAllButton; }
    UnderlinedButton &getPrevButton() const noexcept { return *prevButton; }
    UnderlinedButton &getNextButton() const noexcept { return *nextButton; }
    CloseButton &getDoneButton() const noexcept { return *doneButton; }
    FindComponentLabel &getResult1Label() const noexcept { return *result1; }
    FindComponentLabel &getResult2Label() const noexcept { return *result2; }

    /* A press on one of the result labels: the master is called with its bottom-left corner on screen. */
    void labelClicked(FindComponentLabel &label);

    void paint(juce::Graphics &g) override;
    void resized() override;
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void buttonClicked(juce::Button *button) override;

private:
    void tellMaster(symbol *message);

    object *findMaster = nullptr;
    std::unique_ptr<ClearableTextEditor> field;
    std::unique_ptr<UnderlinedButton> selectAllButton, prevButton, nextButton;
    std::unique_ptr<CloseButton> doneButton;
    std::unique_ptr<FindComponentLabel> result1, result2;
    TextWidths widths{};   // measured when a text is set, not at each layout
    unsigned long findFlags = 0xFFFF;
    bool selectAllShown;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FindComponent)
};

#endif
