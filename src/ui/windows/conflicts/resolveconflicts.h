/*
** The conflict-resolver window: the controller "resolveconflicts" (nobox) ties an owner patcher, its
** collective and a locked patcher window holding one "rcviewer" box, whose data view lists the collective's
** conflicts with the device version, an action menu and the disk version. The classes are made on first use.
** Invariants: an owner has at most one controller, stored under its key "resolveconflicts_editor"; the
** controller lives while both its window and its owner do, and row n of the view is the n-th conflict.
** Main thread.
*/
#ifndef PLIX_UI_WINDOWS_CONFLICTS_RESOLVECONFLICTS_H
#define PLIX_UI_WINDOWS_CONFLICTS_RESOLVECONFLICTS_H

#include "kernel/types.h"

struct _jdataview;
struct _jpatcher;

PLIX_EXTERN_C_BEGIN

/* Registers "resolveconflicts", "rcviewer" and "rcpreferences"; once. */
void resolveconflicts_initclass(void);
/* The patcher's "resolveconflicts": shows (making on first use) the owner's window and refreshes its rows. */
void resolveconflicts_show(object *owner);
/* The owner's controller, its window, its viewer's data view: null when none (tests). */
object *resolveconflicts_getcontroller(object *owner);
struct _jpatcher *resolveconflicts_getwindow(object *controller);
struct _jdataview *resolveconflicts_getdataview(object *controller);
/* "refreshconflicts": the rows follow the collective's conflict count. */
void resolveconflicts_update(object *controller);

PLIX_EXTERN_C_END

#endif
