/*
** The snapshot menu box's button (see ToolbarSnapshotMenuComponent.h).
*/
#include "ui/windows/toolbars/snapshots/ToolbarSnapshotMenuComponent.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"

ToolbarSnapshotMenuComponent::ToolbarSnapshotMenuComponent(object *b, object *v) : box(b)
{
    host = this;
    owner = nullptr;
    view = v;
    arrowPlacement = arrowAtRightEdge;
    textMargin = 1;
    ellipsis = true;
    // It never paints: the popup's place needs the menu font's height now.
    fontHeight = menuFont().getHeight();
}

ToolbarSnapshotMenuComponent::~ToolbarSnapshotMenuComponent() = default;

void ToolbarSnapshotMenuComponent::itemSelected()
{
    symbol *s = gensym("itemselected");
    if (box && zgetfn(box, s))
        object_method(box, s, (t_atom_long)getSelectedValue());
}
