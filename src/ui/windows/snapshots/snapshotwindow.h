/*
** The snapshot window ("snapshotwindow" in "nobox"): a small locked patcher holding one snapshot list view,
** shown in a patcher window's sidebar (following the selection of that window's current tab: the one selected
** box that can take snapshots, or with nothing selected the tab's patcher) or in a window of its own. Its
** toolbar's commands restore, take, add, rename, embed, delete, export and import snapshots, all by messages to
** the object shown; it keeps no snapshot data. Invariants: the window patcher, its view, the followed view, the
** application object and the object shown are attached by pointer and forgotten on their free notices; the
** window and its patcher free each other exactly once, in either order; the list view box always fills the
** view. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_SNAPSHOTS_SNAPSHOTWINDOW_H
#define PLIX_UI_WINDOWS_SNAPSHOTS_SNAPSHOTWINDOW_H

#include "kernel/types.h"

/* Registers "snapshotwindow" in "nobox" (after the list view box class), once. */
void snapshotwindow_initclass(void);

/* The sidebar's snapshots pane for the owner view: a window following the owner, answering its patcher view
   (null when none can be made). */
object *snapshotwindow_drawerview(object *owner);

/* Fills the drawer's snapshots pane seam. */
void snapshotwindow_fillseams(void);

/* For tests: the object shown (null: none), the list view box, and the window patcher's title. */
object *snapshotwindow_snapshotobject(object *x);
object *snapshotwindow_listview(object *x);
const char *snapshotwindow_title(object *x);

/* The shared flag: with no box selected, show the followed view's patcher. */
extern char g_snapshotwindow_showpatchersnapshots;

#endif
