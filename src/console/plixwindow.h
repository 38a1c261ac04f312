/*
** The console: one object (class "plixwindow", "nobox", bound to "__plixwindow__") that keeps every row in
** posting order (the row store), counts rows by class, named patcher and posting object, drains the post
** queue on the main thread in chunks, joining partial lines, and tells its clients "add", "clear" and
** "plixwindow_updated". Plug-ins read it with the direct methods "getsize", "getdata" and "getalltext".
** Invariants: made at most once at a time, under a once-guard any thread may pass (start-up or the first post
** after the kernel started, whichever comes first); the store, the tables, the pending row and the clients
** are touched on the main thread only; a freed poster is in no row, table or queued row; a row taken out of
** the store stays readable until every row holder has let go of it.
*/
#ifndef PLIX_CONSOLE_PLIXWINDOW_H
#define PLIX_CONSOLE_PLIXWINDOW_H

#include "console/postrow.h"

PLIX_EXTERN_C_BEGIN

struct _plixwindow;
typedef struct _plixwindow t_plixwindow;

/* Sets the class up and makes the console (once; later calls do nothing). Main thread, after the kernel. */
void plixwindow_initclass(void);
/* The console, made now when it does not exist and the kernel has started; null before. Any thread. */
t_plixwindow *plixwindow_get(void);
/* The console if it exists, else null; makes nothing. */
t_plixwindow *plixwindow_peek(void);
/* Frees the console and forgets it (application shutdown); a later post or plixwindow_get makes a new one. */
void plixwindow_shutdown(void);

/* The store (main thread). Indices run 0 .. count - 1 in posting order. */
long plixwindow_getcount(t_plixwindow *x);
postrow *plixwindow_getrow(t_plixwindow *x, long index);   /* null outside the rows */
long plixwindow_alertcount(t_plixwindow *x);
void plixwindow_clear(t_plixwindow *x);
/* Clears the console now on the main thread, else at the main thread's next turn ("clearplixwindow"). Any
** thread; nothing when there is no console. */
void plixwindowcontroller_clearall(void);
/* Removes each given row that is in the store (others are skipped), then notifies "clear". */
void plixwindow_delete(t_plixwindow *x, long count, postrow **rows);
/* The text form of rows: per row "name: " (when the name is not empty), its text and "\n"; a new block
** (sysmem_newptr, NUL-terminated) the caller frees, null when memory runs out. */
char *plixwindow_gettext(long count, postrow *const *rows);

/* The drain (main thread). plixwindow_qset arms it (any thread); plixwindow_qfn drains one chunk;
** plixwindow_addrows joins and stores rows, answering 1 when one went into the store; plixwindow_pvqfn sends
** the "updated" notice; plixwindow_notifyoverflow reports a lost burst. */
void plixwindow_qset(t_plixwindow *x);
void plixwindow_qfn(t_plixwindow *x);
long plixwindow_addrows(t_plixwindow *x, postrow **rows, long count);
void plixwindow_pvqfn(t_plixwindow *x);
void plixwindow_notifyoverflow(t_plixwindow *x);
/* Drains every queued row now, chunk by chunk (main thread); answers how many rows were taken. */
long plixwindow_flush(t_plixwindow *x);

/* Counting: the rows of each class, and whether a patcher or object is in its table (main thread). */
long plixwindow_classcount(t_plixwindow *x, struct symbol *classname);
long plixwindow_haspatcher(t_plixwindow *x, struct object *patcher);
long plixwindow_hasobject(t_plixwindow *x, struct object *poster);
/* Fills up to max entries of each table (classes, patchers, objects); answers how many there are. */
long plixwindow_classes(t_plixwindow *x, long max, struct symbol **out);
long plixwindow_patchers(t_plixwindow *x, long max, struct object **out);
long plixwindow_objects(t_plixwindow *x, long max, struct object **out);

/* Row holders: while a holder is registered, rows removed after its last catch-up stay readable. */
typedef struct plixwindow_holder {
    t_atom_long h_seen;  /* the removal generation the holder has caught up with */
} plixwindow_holder;
void plixwindow_addholder(t_plixwindow *x, plixwindow_holder *h);     /* caught up as of now */
void plixwindow_removeholder(t_plixwindow *x, plixwindow_holder *h);
void plixwindow_catchup(t_plixwindow *x, plixwindow_holder *h);       /* no longer refers to removed rows */
long plixwindow_heldrows(t_plixwindow *x);                             /* removed rows still kept */

/* Queue settings (main thread): the chunk (least POSTROW_CHUNKSIZE) and the queue size (least
** POSTROW_QUEUESIZE; rows still queued are lost). */
void plixwindow_setchunksize(long n);
void plixwindow_setqueuesize(long n);
long plixwindow_queuesize(void);
/* While the debugger traces, the drain runs from the system queue (served inside its trace loop). */
void plixwindow_settracing(long on);

/* Patcher views attach to hear "plixwindow_updated" (main thread); attaching twice keeps one. */
void plixwindow_attach(struct object *view);
void plixwindow_detach(struct object *view);

/* The object model's call when an object is freed: the object leaves every row, queued row and table. */
void object_consolepurge(struct object *x);

PLIX_EXTERN_C_END

#endif
