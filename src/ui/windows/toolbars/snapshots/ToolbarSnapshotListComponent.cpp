/*
** The snapshot menu of a toolbar (see ToolbarSnapshotListComponent.h).
*/
#include "ui/windows/toolbars/snapshots/ToolbarSnapshotListComponent.h"

#include "ui/windows/toolbars/snapshots/SnapshotMenu.h"
#include "ui/windows/toolbars/snapshots/toolbarsnapshotmenu.h"

// Hands a menu choice straight to the snapshot menu code, so the component keeps no snapshot
// pointer of its own.
ToolbarSnapshotListComponent::ToolbarSnapshotListComponent(PatcherToolbarItemComponent *i, object *o, object *c)
    : ToolbarMenuComponent(i, o, c)
{
}

ToolbarSnapshotListComponent::~ToolbarSnapshotListComponent() = default;

void ToolbarSnapshotListComponent::itemSelected()
{
    // The cast relies on smc_createcomponent passing its control as owner; s_snapshots is read at
    // the moment of the choice.
    if (auto *x = (t_snapshotmenucontrol *)getOwner())
        snapshot_menu::choose(x->s_snapshots, (long)getSelectedValue());
}
