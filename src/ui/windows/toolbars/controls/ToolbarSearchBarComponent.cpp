/*
** The toolbar search field (ToolbarSearchBarComponent.h).
*/
#include "ui/windows/toolbars/controls/ToolbarSearchBarComponent.h"

#include "kernel/attributes/objattr.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/controls/toolbarsearchbar.h"

ToolbarSearchBarComponent::ToolbarSearchBarComponent(PatcherToolbarItemComponent *item, object *owner,
                                                     object *control)
    : ToolbarControlComponent(item, owner, control)
{
    field.setHasClearButton(true);
    field.setHasMagnifyingGlass(true);
    // The control definition's "extra" text becomes the prompt of the empty field. When it is
    // missing or empty the field's prompt is left alone.
    if (control)
        if (symbol *extra = object_attr_getsym(control, gensym("extra")); extra && extra->s_name[0])
            field.setEmptyText(juce::String::fromUTF8(extra->s_name));
    field.getEditor().addListener(this);
    addAndMakeVisible(field);
    // The field holds its own copies of the colours, so a change of colours reaches it only
    // through another call of updateColours.
    updateColours();
}

ToolbarSearchBarComponent::~ToolbarSearchBarComponent()
{
    // Pairs with addListener in the constructor and runs while the field, a member, still exists.
    field.getEditor().removeListener(this);
}

void ToolbarSearchBarComponent::updateColours()
{
    field.setBackgroundColour(toolbar_namedcolour("toolbar_searchbar_background", juce::Colours::white));
    const juce::Colour text = toolbar_namedcolour("toolbar_searchbar_text", juce::Colour(0xff333333));
    field.setTextColour(text);
    field.setMagnifyingGlassColour(text);
    field.setHighlightBackgroundColour(toolbar_namedcolour("toolbar_searchbar_hilite", juce::Colour(0xff8cb5ed)));
    field.setEmptyTextColour(toolbar_namedcolour("toolbar_searchbar_emptytext", juce::Colour(0xff999999)));
    repaint();
}

void ToolbarSearchBarComponent::resized()
{
    // A strip 22 pixels high, centred vertically: a height of 40 gives y = 9, and a height below
    // 22 lets the field stick out above and below.
    field.setBounds(0, getHeight() / 2 - 11, getWidth(), 22);
}

void ToolbarSearchBarComponent::enablementChanged()
{
    ToolbarControlComponent::enablementChanged();
    updateColours();
}

void ToolbarSearchBarComponent::search(bool always)
{
    // The cast is unchecked, so the owner must be a t_toolbarsearchbar or null. With null nothing
    // is searched.
    auto *x = (t_toolbarsearchbar *)getOwner();
    if (!x)
        return;
    // While the user types, a search runs only if the object names both a target and a function
    // for live searching. Return skips this test.
    if (!always) {
        object *target = nullptr;
        method fn = nullptr;
        toolbarsearchbar_wantslivesearch(x, &target, &fn);
        if (!target || !fn)
            return;
    }
    // The text pointer belongs to a temporary string and is valid only until this call returns.
    toolbarsearchbar_performsearch(x, field.getEditor().getText().toRawUTF8());
}

void ToolbarSearchBarComponent::textEditorTextChanged(juce::TextEditor &)
{
    search(false);
}

void ToolbarSearchBarComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    search(true);
}
