/*
** The file preferences window: the editor "filepreferences" (nobox) of an owner's numbered search-path slots
** (see files/search/pathslot.h; no owner: the user slots of the search-path preferences) shows a locked
** patcher window with one "fpviewer" box, whose data view has a row per slot: number, name, path, sub-folders
** and, when asked, embedding in collectives. Invariants: row ids are slot numbers, rows 1 to the slot count;
** a read-only slot's row is disabled and its edits are ignored; the window is made on first show and
** forgotten when it goes. Main thread.
*/
#ifndef PLIX_UI_WINDOWS_FILEPREFERENCES_FILEPREFERENCES_H
#define PLIX_UI_WINDOWS_FILEPREFERENCES_FILEPREFERENCES_H

#include "kernel/types.h"

struct _jdataview;
struct _jpatcher;

PLIX_EXTERN_C_BEGIN

/* Registers "filepreferences" and "fpviewer"; once. */
void filepreferences_initclass(void);
/* Shows the editor, making its window on first use, and fills its rows (also its message "doshow", which
   the application's "filepreferences" sends). */
void filepreferences_doshow(object *editor);
/* Refreshes the rows of the global editor; none is ever registered as such, so this does nothing. */
void filepreferences_update(void);
/* The editor's window and its viewer's data view (tests); null when none. */
struct _jpatcher *filepreferences_getwindow(object *editor);
struct _jdataview *filepreferences_getdataview(object *editor);
/* Fills the rows from the slots (the rows follow the slot count). */
void filepreferences_updatepaths(object *editor);

PLIX_EXTERN_C_END

#endif
