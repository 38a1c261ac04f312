/*
** The built-in objects: what the layers below and the application reach of them. Main thread only. The
** objects fill the lower layers' seams from objects_startup, which runs after the patcher's start-up.
*/
#ifndef PLIX_OBJECTS_OBJECTS_H
#define PLIX_OBJECTS_OBJECTS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The built-in objects' start: their classes and the seams they fill. Once, after patcher_startup. */
void objects_startup(void);

/* ---- load-bang queue (events/loadbang_queue.cpp) --------------------------------------------------------
** Patchers whose load-bangs wait for the outermost load, newest first, linked through each patcher's
** "getnextloadbang" / "setnextloadbang" methods; only the head is kept here. */

/* Makes the patcher the new head; its link receives the old head. */
void loadbang_queueobject(void *patcher);
/* Runs the queue oldest first: each patcher gets "loadbang", then "clean". Patchers queued meanwhile start a
   new queue; a patcher freed meanwhile is passed over. */
void loadbang_dequeue(void);
/* Empties the head (links stay as they are); does nothing while the queue is being run. */
void loadbang_clearqueue(void);
/* Unlinks the patcher from the queue (and from a run under way); a patcher not queued is ignored. */
void loadbang_deleteobject(void *patcher);
/* "loadbang" to the patcher and to every patcher inside it (its "traverse"); nothing for null. */
void loadbang_patcher(void *patcher);
/* One patcher's "loadbang"; a patcher walk's callback, always 0 so the walk goes on. */
long jpatcher_doloadbang(void *patcher, void *data);
/* Fills the load-bang seams of the patcher and of the loaders; from objects_startup. */
void loadbang_queue_startup(void);

PLIX_EXTERN_C_END

#endif
