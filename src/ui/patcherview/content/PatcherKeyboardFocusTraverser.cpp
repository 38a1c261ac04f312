/*
** Focus along the boxes' own focus names. The name is looked up as a scripting name first and a box id
** second, the way boxes are addressed elsewhere; a box that does not want focus is never given it.
*/
#include "ui/patcherview/content/PatcherKeyboardFocusTraverser.h"

PatcherKeyboardFocusTraverser::PatcherKeyboardFocusTraverser(PatcherContentOwner &o, juce::Component &c)
    : owner(o), content(c)
{
}

juce::Component *PatcherKeyboardFocusTraverser::follow(juce::Component *current, bool next)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::Component *fallback = next ? &content : owner.getOwnerComponent();
    if (current == nullptr || !owner.getContentModel().locked)
        return fallback;
    auto *box = owner.getBoxOfComponent(current);
    if (box == nullptr)
        return fallback;
    symbol *name = owner.getBoxFocusName(box, next);
    if (name == nullptr || name->s_name == nullptr || name->s_name[0] == '\0')
        return fallback;
    auto *target = owner.findBox(name);
    if (target == nullptr)
        return fallback;
    auto *c = owner.getComponentOfBox(target);
    return c != nullptr && c->getWantsKeyboardFocus() ? c : fallback;
}

juce::Component *PatcherKeyboardFocusTraverser::getNextComponent(juce::Component *current)
{
    return follow(current, true);
}

juce::Component *PatcherKeyboardFocusTraverser::getPreviousComponent(juce::Component *current)
{
    return follow(current, false);
}

juce::Component *PatcherKeyboardFocusTraverser::getDefaultComponent(juce::Component *)
{
    return nullptr;
}
