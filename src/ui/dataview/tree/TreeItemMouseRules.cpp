/*
** The tree's raw-mouse decisions (see TreeItemMouseRules.h). The order of the tests is the behaviour.
*/
#include "ui/dataview/tree/TreeItemMouseRules.h"

TreeItemMouseAction treeItemMoveAction(const TreeItemMouseFacts &f)
{
    if (!f.item || !f.wants)
        return TreeItemMouseAction::tree;
    if (f.leftOfItem && f.buttonsShown)
        return TreeItemMouseAction::nothing;
    return TreeItemMouseAction::item;
}

TreeItemPressDecision treeItemPressDecision(const TreeItemMouseFacts &f)
{
    TreeItemPressDecision d;
    if (!f.item || !f.enabled)
        return d;  // the tree's first steps ran; nothing else
    if (!f.wants) {
        d.tree = true;
        return d;
    }
    d.takeAsMouseDown = true;
    // A press on the open/close button of a row that takes clicks neither opens it nor reaches the item.
    d.callHook = !(f.leftOfItem && f.buttonsShown);
    return d;
}

TreeItemMouseAction treeItemDragAction(const TreeItemMouseFacts &f)
{
    return treeItemMoveAction(f);
}

TreeItemMouseAction treeItemDragOffRowsAction(bool someRowWants, bool negativeX, bool buttonsShown)
{
    if (!someRowWants)
        return TreeItemMouseAction::tree;
    if (negativeX && buttonsShown)
        return TreeItemMouseAction::nothing;
    return TreeItemMouseAction::item;
}
