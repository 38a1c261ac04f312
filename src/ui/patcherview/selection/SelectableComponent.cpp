/*
** The selected state of a canvas component is a component property so that painting code can read it
** without asking the canvas (a set lookup would cost a walk of the selection per paint).
*/
#include "ui/patcherview/selection/SelectableComponent.h"

#include "ui/patcherview/canvas/PatcherComponent.h"

bool SelectableComponent::isSelected() const
{
    return (bool)getProperties()[PatcherComponent::PROP_SELECTED];
}
