/*
** The completion popup of a box's text editor: a window that never takes the keyboard focus and stays on
** top, placed below the editor, proposing class names while the first word is typed (and filling the best
** one in, its added characters selected), and the class's arguments and attributes after it. What it knows
** of classes comes from the completing object of the box. The list is sectioned (names, or arguments and
** attributes under headers that open and close their section); descriptions are plain text until the
** marked-up text view exists. Invariants: the list and the content pane exist exactly while the window is
** on the desktop; the two name sets, and the rows shown, hold what the last query answered; a closed
** section shows its header alone. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_COMPLETION_AUTOCOMPLETIONCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_COMPLETION_AUTOCOMPLETIONCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "patcher/objectbox/newobj_completion.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class BoxComponent;

class AutoCompletionComponent : public juce::ResizableWindow,
                                public juce::ListBoxModel,
                                private juce::TextEditor::Listener,
                                private juce::ComponentMovementWatcher,
                                private juce::Button::Listener {
public:
    /* The popup of box's editor; completing: the object that answers the completion messages (may be null,
       and then nothing is ever proposed); gap: the text field's bottom margin below the editor. */
    AutoCompletionComponent(BoxComponent &box, juce::TextEditor &editor, object *completing, int gap);
    ~AutoCompletionComponent() override;

    /* Calls of the box's text field. */
    void notifyKeyPressed(const juce::KeyPress &key);
    int handleSpaceBar();
    void tryToComplete(bool autofill);
    void notifyMouseDown();
    void notifyTextChanged();
    bool listBoxVisible() const noexcept { return list != nullptr; }
    juce::String getActualText() const { return {}; }

    /* What the tests look at. */
    struct Row {
        enum Kind { header, name, argument, attribute } kind;
        int section;   // mode 0: 0 text completion, 1 descriptions; else 0 arguments, 1 attributes
        int index;     // in its section's set (for attributes: the n-th marked one)
    };
    const std::vector<Row> &getRows() const noexcept { return rows; }
    juce::String getRowName(int row) const;
    juce::String getRowDetail(int row) const;
    int getSelectedRow() const;
    int getTokenMode() const noexcept { return tokenMode; }
    juce::String getDescription() const;
    bool isDescriptionShown() const;
    /* The sections, whose open state all popups share for the process. */
    enum Section { textCompletion, descriptionsTags, argumentsSection, attributesSection, numSections };
    static bool isSectionOpen(Section s);
    static void setSectionOpen(Section s, bool open);
    /* A click on a row, as the list reports it (a header opens or closes its section). */
    void rowClicked(int row);
    /* The picture of a kind of name (shown when the completing object hands none): the drawing
       "<kind>_icon.svg" of the "fileicons" folder inside the "interfaces" folder, drawn iconSide pixels
       square; an invalid image when the file is missing or is no drawing. Read once per kind. */
    static juce::Image kindIcon(symbol *kind);
    /* The same drawing read from folder, each time. */
    static juce::Image kindIconIn(const juce::File &folder, symbol *kind);
    /* An SVG text drawn into a transparent square of side pixels; an invalid image for a text that is no
       drawing. */
    static juce::Image drawKindIcon(const juce::String &svgText, int side);
    static constexpr int iconSide = 32;
    /* The content size a new popup takes now (0, 0 before any popup was shown). */
    static juce::Point<int> getRememberedSize();
    static void forgetRememberedSize();

    /* The first popup's width, and its height in rows at least and at most. */
    static constexpr int defaultWidth = 350, minimumRows = 7, maximumRows = 10, rowHeight = 20;
    /* The space below the list for the "Done" button. */
    static constexpr int bottomBorder = 20;

private:
    class Content;
    struct NameSet {
        std::vector<symbol *> names, kinds;
    };

    // juce::ResizableWindow
    void resized() override;
    void paint(juce::Graphics &g) override;
    int getDesktopWindowStyleFlags() const override;
    juce::BorderSize<int> getBorderThickness() override;
    void mouseDrag(const juce::MouseEvent &) override {}

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent &) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent &) override;

    // the editor, watched
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void textEditorFocusLost(juce::TextEditor &) override {}
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}
    void buttonClicked(juce::Button *) override;
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void handleTyping();
    void analyzeTokens(juce::String &text);
    void nameCompletion(const juce::String &text);
    void argumentCompletion(const juce::String &text, int previousMode);
    void attributeCompletion(const juce::String &text, int previousMode);
    void getNameInfo(const juce::String &word);
    void freeInfo();
    int autofill(const juce::String &text);
    int nameAutocomplete(symbol *name, bool selectAnswered, bool whole);
    void attributeAutocomplete(const juce::String &candidate);
    void jumpToEnd();
    void query(const std::string &word, long kind, NameSet &into);
    void applySelectedRow(bool setAutofilled);
    void moveSelection(int delta);
    void selectRow(int row);
    void setDescription(const char *text);
    void rebuildRows();
    void updateListBox(const juce::String &text, bool show);
    void showListBox();
    void removeListBox();
    void adjustWindowPosition();
    void updateComponentBounds();
    void showDescriptionPane(bool shown);
    void setEditorText(const juce::String &text);
    Section sectionOf(const Row &row) const;
    void paintHeader(int row, juce::Graphics &g, int width, int height);
    struct NameText {
        juce::String digest;
        juce::Image icon;
    };
    const NameText &nameText(symbol *name, symbol *kind);

    juce::TextEditor &editor;
    object *completing;
    juce::String queryText;
    NameSet sets[2];
    std::vector<Row> rows;
    int topIndex = -1;
    int selected = -1;   // -1: the top (the typed text), else a row
    bool deleting = false;
    bool pendingChange = false;
    std::unique_ptr<juce::ListBox> list;
    std::unique_ptr<Content> content;
    juce::TextButton doneButton;
    int tokenMode = 0;
    bool hasInformation = false;
    juce::String informationName;
    t_acargumentinfo *arguments = nullptr;
    long argumentCount = 0;
    t_acattributeinfo *attributes = nullptr;
    long attributeCount = 0;
    long markedCount = 0;
    int placedHeight = -1;
    juce::String attributePrefix;
    bool programmaticChange = false;
    bool autofilled = false;
    const bool spaceAccepts;
    const int verticalGap;
    bool nonPrefix = false;
    std::unordered_map<symbol *, NameText> nameTexts;   // digests and icons of names shown, asked once

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AutoCompletionComponent)
};

#endif
