/*
** The toolbar menu control (see ToolbarMenuComponent.h).
*/
#include "ui/windows/toolbars/controls/ToolbarMenuComponent.h"

#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"

ToolbarMenuComponent::ToolbarMenuComponent(PatcherToolbarItemComponent *i, object *o, object *c)
    : ToolbarControlComponent(i, o, c)
{
    host = this;
    owner = o;
    view = i != nullptr ? i->getToolbar().getActivePatcherview() : nullptr;
    arrowPlacement = arrowAfterText;
    textMargin = 8;
    ellipsis = false;
}

ToolbarMenuComponent::~ToolbarMenuComponent() = default;

void ToolbarMenuComponent::paint(juce::Graphics &g)
{
    juce::Colour on, off;
    getEnabledColors(on, off);
    paintMenu(g, off);
}

void ToolbarMenuComponent::mouseDown(const juce::MouseEvent &e)
{
    if (checkEditClick(e))
        return;
    // The caption goes as when the mouse leaves: the popup takes its place.
    if (auto *holder = getItem())
        holder->hideCaption();
    mouseDownMenu(e);
}
