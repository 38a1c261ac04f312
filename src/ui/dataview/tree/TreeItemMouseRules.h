/*
** The decisions a tree makes when one of its items may take the raw mouse, as plain functions of what was
** true at the event: whether the item gets the event, the tree's own handling runs, or nothing happens.
** They read nothing but their arguments, so the item component and the tests ask the same questions.
** Invariant: each answer is one of the enumerators; "left" always means left of the item's own x. Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_TREEITEMMOUSERULES_H
#define PLIX_UI_DATAVIEW_TREE_TREEITEMMOUSERULES_H

/* What the rules look at. "item" is the item under the pointer (the row holding the event's y). */
struct TreeItemMouseFacts {
    bool item = false;          // a row lies under the pointer
    bool wants = false;         // that row's item answered true to the question of this event kind
    bool leftOfItem = false;    // the event's x is left of the item's x
    bool buttonsShown = false;  // the tree shows open/close buttons
    bool enabled = true;        // the tree and all its parents are enabled
};

/* What becomes of a move, an exit or a drag over a row. */
enum class TreeItemMouseAction {
    tree,     // the tree's own handling
    nothing,  // swallowed: neither the item nor the tree
    item      // the item's hook, with the event moved to the row
};

/* A move or an exit: a row that wants moves gets them, except over its open/close button. */
TreeItemMouseAction treeItemMoveAction(const TreeItemMouseFacts &f);

/* A press. takeAsMouseDown: the item becomes the mouse-down item (it gets the release whatever happens);
   callHook: its itemMouseDown is called (unmoved event); otherwise, when taken, nothing more runs. */
struct TreeItemPressDecision {
    bool takeAsMouseDown = false;
    bool callHook = false;
    bool tree = false;  // the tree's own handling runs
};

TreeItemPressDecision treeItemPressDecision(const TreeItemMouseFacts &f);

/* A drag after the pointer moved since the press. Over a row: the row decides as for a move. With no row under
   the pointer, the first row that wants drags gets it unmoved (negativeX: the event's x is below 0). */
TreeItemMouseAction treeItemDragAction(const TreeItemMouseFacts &f);
TreeItemMouseAction treeItemDragOffRowsAction(bool someRowWants, bool negativeX, bool buttonsShown);

#endif
