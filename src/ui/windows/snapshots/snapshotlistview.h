/*
** The snapshot list view ("snapshotlistview" in "box"): the box a snapshot window puts in its patcher to show
** the snapshots of its reference object in a sectioned list ("Snapshots": a row per snapshot with its state
** and embed icons and its name, then "New..."). Rows are clicked, double-clicked, renamed in place, dragged to
** a new place, deleted with the delete key and used through a context menu; the box asks its reference object
** everything through the snapshot messages and sends the user's commands to its owner, the window.
** Invariants: "rowtoedit", "draggedrow" and "insertionindex" are -1 except while a name is edited or a row is
** dragged; the component, model, list box and name label belong to the view that showed the box, and the box
** refers to them only through safe pointers, so a freed view leaves nothing dangling; a component outliving
** its box is told so and does nothing more. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_SNAPSHOTS_SNAPSHOTLISTVIEW_H
#define PLIX_UI_WINDOWS_SNAPSHOTS_SNAPSHOTLISTVIEW_H

#include "kernel/types.h"

#include <string>

class HierarchicalListBox;

/* Registers "snapshotlistview" in "box" (once). */
void snapshotlistview_initclass(void);

/* The list box of the box's current component, or null. */
HierarchicalListBox *snapshotlistview_listbox(object *x);

/* What the list shows now, for tests: a line per row, "New..." for the last, else "<state> <embed> <name>"
   with state "current", "modified" or "-", embed "embedded", "file" or "-"; "" for no box. */
std::string snapshotlistview_describe(object *x);

/* The choices of the row context menu, in order (the fourth as it reads for an embedded snapshot when
   embedded is set). */
int snapshotlistview_menucount(void);
const char *snapshotlistview_menutext(int index, bool embedded);

/* Where a click at x within a snapshot row lands: 0 the state icon (restores), 1 the embed icon, 2 the name. */
int snapshotlistview_clickzone(int x);

/* The move a drop makes: dragged row to the insertion row (the section row the mouse is over), -1 for no
   move. */
long snapshotlistview_droptarget(long dragged, long insertion);

#endif
