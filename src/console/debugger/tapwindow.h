/*
** The Watchpoint List window: a locked, non-editable patcher owned by one controller ("tapcontroller",
** "nobox") that holds one "tapviewer" box, which embeds a data view with a row ("tapdisplay", "nobox") per
** watchpoint: its numbered badge (a menu), its action (a menu), the sender's class, the patcher, the last
** value, the count and the recent history. Changing an action or removing a watchpoint is one undoable step
** of the cord's patcher's editing controller. The column widths are kept in "tapwindow.plixpref", saved each
** time the window closes and restored the first time it opens after the controller is made.
** Invariants: at most one controller, one viewer and one window at a time; while the viewer exists its row
** list holds exactly one row per listed watchpoint, each registered and attached to its watchpoint, and the
** data view shows exactly those rows. Main thread only.
*/
#ifndef PLIX_CONSOLE_DEBUGGER_TAPWINDOW_H
#define PLIX_CONSOLE_DEBUGGER_TAPWINDOW_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _wiretap;
struct _jdataview;
struct _dictionary;

/* The action menu's flags by item: none, watch, break, break/watch, print. */
#define TAPVIEWER_ACTIONS 5

/* Opens the window, making the controller when there is none; the controller, or null when none can be made. */
object *tapcontroller_show(void);
/* Redraws every row while the window shows. */
void tapcontroller_redraw(void);
/* The controller, the viewer box and its data view while they exist; else null. */
object *tapcontroller_get(void);
object *tapviewer_get(void);
struct _jdataview *tapviewer_getdataview(object *viewer);
/* A row for the watchpoint in the viewer (null: the open one); nothing without a viewer. */
void tapviewer_addwiretap(struct _wiretap *w, object *viewer);
/* The viewer's row of the watchpoint, or null. */
object *tapviewer_rowof(object *viewer, struct _wiretap *w);
/* The badge colour of a watchpoint's flags (alpha 1). */
void tapviewer_badgecolor(long flags, t_jrgba *out);
/* The action menu's index of the flags (0 none .. 4 print), or -1 when no item has them; the flags of an
   index, or -1 past the menu. */
long tapviewer_actionindex(long flags);
long tapviewer_actionflags(long index);
/* Restores saved column widths into the viewer's data view (they come from a file): each width kept within its
   column's bounds, the columns that cannot be hidden shown. */
void tapviewer_restorewidths(object *viewer, struct _dictionary *widths);
/* Takes the row's watchpoint off its cord as one undoable "Remove Watchpoint" step. */
void tapdisplay_remove(object *row);

/* Makes the classes once, and a quit task that frees the controller. */
void tapcontroller_initclass(void);
/* Frees the controller, its window's patcher and the viewer (nothing when there is none); the window's place
   is kept for the "tapwindow_rect" preference. */
void tapcontroller_shutdown(void);

PLIX_EXTERN_C_END

#endif
