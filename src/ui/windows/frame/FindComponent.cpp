/*
** The find bar without a face yet: it keeps whether its Select All button shows and whether it is active, and
** has the bar's height from the start, so the frame gives it room when it slides out. Its width follows
** whatever holds it.
*/
#include "ui/windows/frame/FindComponent.h"

FindComponent::FindComponent(bool showSelectAll) : selectAllShown(showSelectAll)
{
    setSize(0, kHeight);
}

FindComponent::~FindComponent() = default;
