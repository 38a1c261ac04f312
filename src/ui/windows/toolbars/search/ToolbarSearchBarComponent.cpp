/*
** The search bar item's component (see ToolbarSearchBarComponent.h).
*/
#include "ui/windows/toolbars/search/ToolbarSearchBarComponent.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/ToolbarColours.h"

#include <cassert>

// Turns what is typed into a field into searches sent to the object behind the toolbar item. A
// text change goes through textEditorTextChanged, which first asks that object by
// "wantslivesearch" whether someone can answer, and calls search() only then; Return calls
// search() without asking. Both paths end in "performsearch" with the current text. Colours take
// their own path: the constructor, a change of enablement and callers from outside all go through
// updateColours.
ToolbarSearchBarComponent::ToolbarSearchBarComponent(PatcherToolbarItemComponent *i, object *o, object *c)
    : ToolbarControlComponent(i, o, c), field(std::make_unique<ClearableTextEditor>(false))
{
    field->setHasClearButton(true);
    field->setHasMagnifyingGlass(true);
    field->addClearableTextEditorListener(this);
    // The text and Return callbacks come from the inner editor, so it needs a registration of its
    // own beside the field's.
    field->getEditor().addListener(this);
    // 2.
    if (i != nullptr) {
        symbol *extra = i->getEntry().extra;
        if (extra != nullptr && extra->s_name[0])
            field->setEmptyText(juce::String::fromUTF8(extra->s_name));
    }
    // 3.
    updateColours();
    addAndMakeVisible(*field);
    // 6. Entering or leaving the field reaches this component (and so the item) as entering or leaving it.
    field->addMouseListener(this, true);
}

ToolbarSearchBarComponent::~ToolbarSearchBarComponent()
{
    field->removeMouseListener(this);
    field->getEditor().removeListener(this);
}

void ToolbarSearchBarComponent::updateColours()
{
    ++colourUpdates;
    field->setBackgroundColour(toolbar_namedcolour("toolbar_searchbar_background", juce::Colours::white));
    const juce::Colour text = toolbar_namedcolour("toolbar_searchbar_text", juce::Colour(0xff333333));
    field->setTextColour(text);
    field->setMagnifyingGlassColour(text);
    field->setHighlightBackgroundColour(toolbar_namedcolour("toolbar_searchbar_hilite", juce::Colour(0xff8cb5ed)));
    field->setEmptyTextColour(toolbar_namedcolour("toolbar_searchbar_emptytext", juce::Colour(0xff999999)));
    field->repaint();
    repaint();
}

// Integer halves centre the field: a height of 30 gives 15 - 11 = 4, so it covers 4 to 26. An item
// lower than 22 gives a negative top, and the field is cut at both ends.
void ToolbarSearchBarComponent::resized()
{
    // 1.
    field->setBounds(0, getHeight() / 2 - fieldHeight / 2, getWidth(), fieldHeight);
}

void ToolbarSearchBarComponent::enablementChanged()
{
    ToolbarControlComponent::enablementChanged();
    updateColours();
}

void ToolbarSearchBarComponent::search()
{
    assert(systhread_ismainthread());
    object *o = getOwner();
    symbol *performsearch = gensym("performsearch");
    if (!o || !zgetfn(o, performsearch))
        return;
    // The object may rebuild the toolbar (an owner's search can): the text is copied first.
    const std::string text = field->getEditor().getText().toStdString();
    // The pointer belongs to the local copy and holds only for this call.
    object_method(o, performsearch, text.c_str());
}

void ToolbarSearchBarComponent::textEditorTextChanged(juce::TextEditor &)
{
    // 4.
    object *o = getOwner();
    symbol *wants = gensym("wantslivesearch");
    if (!o || !zgetfn(o, wants))
        return;
    // Both start null, so a receiver that writes neither leads to no search.
    object *target = nullptr;
    method fn = nullptr;
    object_method(o, wants, &target, &fn);
    // The function is only tested here, not called: search() sends the message by name.
    if (target != nullptr && fn != nullptr)
        search();
}

void ToolbarSearchBarComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    // 5.
    search();
}
