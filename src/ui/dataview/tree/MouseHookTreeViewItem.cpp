/*
** The tree item that can take the raw mouse (see MouseHookTreeViewItem.h): its row component.
*/
#include "ui/dataview/tree/MouseHookTreeViewItem.h"

#include "ui/dataview/tree/TreeItemMouseComponent.h"

std::unique_ptr<juce::Component> MouseHookTreeViewItem::createItemComponent()
{
    return std::make_unique<TreeItemMouseComponent>(*this);
}
