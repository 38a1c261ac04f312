/*
** What the snapshot menus share: filling a BasicMenu from a snapshot object (its snapshots by index, the current
** one selected, then "New...") and carrying out a choice (restore a snapshot, or add one under a proposed name).
** The snapshot object is any object answering the snapshot messages ("updatefilesnapshots", "getnumsnapshots",
** "getcurrentsnapshot", "getsnapshotname", "proposename", "addsnapshot", "restore"). Invariants: a menu holds at
** most maxItems snapshots and exactly one "New..." item, last. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_SNAPSHOTMENU_H
#define PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_SNAPSHOTMENU_H

#include "kernel/types.h"

class BasicMenu;

namespace snapshot_menu {

constexpr long maxItems = 10000;
/* The value of the "New..." item. */
constexpr long newValue = -99;
/* The event variant of adding a snapshot from the menu (a user-interface event). */
constexpr long addVariant = 772;

/* Asks the snapshot object to update its file snapshots and, with a menu, fills the menu from it. Nothing
   without a snapshot object. */
void fill(BasicMenu *menu, object *snapshots);
/* The choice of the item of value: "New..." adds a snapshot named as the object proposes, 0 .. 9999 restores
   that snapshot, anything else (or no snapshot object) does nothing. */
void choose(object *snapshots, long value);

} // namespace snapshot_menu

#endif
