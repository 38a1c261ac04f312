/*
** The toolbar search field: a rounded search editor with a magnifying glass and a clear button, 22 pixels
** high across the item, in the search bar's theme colours. Each change of the text asks the model for a live
** search target and searches there; Return searches always. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARSEARCHBARCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARSEARCHBARCOMPONENT_H

#include "ui/windows/find/ClearableTextEditor.h"
#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

class ToolbarSearchBarComponent : public ToolbarControlComponent, private juce::TextEditor::Listener {
public:
    ToolbarSearchBarComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarSearchBarComponent() override;

    ClearableTextEditor &getField() noexcept { return field; }
    /** Reads the theme's search bar colours again. */
    void updateColours();

    void resized() override;
    void enablementChanged() override;

private:
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void search(bool always);

    ClearableTextEditor field{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarSearchBarComponent)
};

#endif
