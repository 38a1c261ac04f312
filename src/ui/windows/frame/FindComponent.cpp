/*
** The find bar without a face: it keeps whether its Select All button shows and whether it is active.
*/
#include "ui/windows/frame/FindComponent.h"

FindComponent::FindComponent(bool showSelectAll) : selectAllShown(showSelectAll)
{
    setSize(0, 0);
}

FindComponent::~FindComponent() = default;
