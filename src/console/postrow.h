/*
** The console's row queue: every posted line becomes one row, queued from any thread and drained by the
** console on the main thread, oldest first. A row owns a copy of its text and holds the name of the object
** it is attributed to, taken when it was posted (the object may be gone by the time the row is shown).
*/
#ifndef PLIX_CONSOLE_POSTROW_H
#define PLIX_CONSOLE_POSTROW_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Kinds of row. */
enum { POSTROW_POST = 0, POSTROW_ERROR = 1, POSTROW_WARNING = 2, POSTROW_BUG = 3 };

/* Flags words of rows. */
#define POSTROW_FLAGS_LINE 7          /* an ordinary posted line */
#define POSTROW_FLAGS_DICTIONARY 23   /* a dictionary's text */

/* At most this many rows wait to be drained; beyond it the oldest rows are dropped and counted. */
#define POSTROW_MAXPENDING 16384

typedef struct postrow {
    struct object *pr_object; /* the object posting, or null; only compared, never followed */
    struct symbol *pr_name;   /* the object's console name (postrow_refname), or null without object */
    long pr_kind;             /* POSTROW_POST ... POSTROW_BUG */
    long pr_flags;
    const char *pr_text;      /* owned by the queue; valid during the drain callback only */
} postrow;

typedef void (*postrow_fn)(void *ctx, const postrow *row);

/* Posting side; any thread. */
void object_poststring(struct object *x, long kind, long flags, const char *text); /* queues one row; mirrors
                                         it to the system log while g_plix_mirrortoconsole is on */
struct symbol *postrow_refname(struct object *x); /* the name the console shows for x: its answer to
                                         "postname", else its class name; a placeholder for null or invalid */

/* Standard-output mirror: while on (the application turns it on while it has no console window), every
** row is also written to standard output as one line: "<object name>: <text>", errors and warnings marked. */
void postrow_setstdoutmirror(long on);
long postrow_getstdoutmirror(void);

/* Console side. */
long postrow_drain(long max, postrow_fn fn, void *ctx); /* hands up to max rows (max < 0: all) to fn,
                                         oldest first, and frees them; returns how many */
t_atom_long postrow_dropped(void);    /* rows dropped so far because the queue was full */

/* Listeners of the console (patcher views, for their console badge); main thread. A listener attached is
** told, on the main thread, "notify" with "plixwindow_updated" and 1 when rows were posted since it was last
** told, or -1 when error rows were among them; one notice for a burst of rows. Attaching twice keeps one. */
void plixwindow_attach(struct object *listener);
void plixwindow_detach(struct object *listener);

PLIX_EXTERN_C_END

#endif
