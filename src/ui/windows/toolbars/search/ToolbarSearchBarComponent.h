/*
** The search bar item: a rounded search field with a magnifying glass and a clear button, 22 pixels high across
** the item. Typing searches at once in the window's owner when that owner searches; Return always searches (in
** the owner, else in the browser). Escape, losing the focus and presses beside the field do nothing. Its colours
** are the theme's search bar colours, read again on a change of enablement or of theme. Invariants: the field is
** the component's only child; the mouse over the field and its parts shows the item's caption as over any
** control. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_SEARCH_TOOLBARSEARCHBARCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_SEARCH_TOOLBARSEARCHBARCOMPONENT_H

#include "ui/windows/find/ClearableTextEditor.h"
#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

#include <memory>

class ToolbarSearchBarComponent : public ToolbarControlComponent,
                                  public ClearableTextEditorListener,
                                  public juce::TextEditor::Listener {
public:
    static constexpr int fieldHeight = 22;

    ToolbarSearchBarComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarSearchBarComponent() override;

    ClearableTextEditor &getField() const noexcept { return *field; }
    /* The theme's search bar colours into the field, then a repaint. */
    void updateColours();
    /* How many colour updates ran (read by tests). */
    int getColourUpdates() const noexcept { return colourUpdates; }

    void resized() override;
    void enablementChanged() override;
    void mouseDown(const juce::MouseEvent &) override {}
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;

private:
    /* Sends the kernel object "performsearch" with the field's text. */
    void search();

    std::unique_ptr<ClearableTextEditor> field;
    int colourUpdates = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarSearchBarComponent)
};

#endif
