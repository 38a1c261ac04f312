/*
** Console rows and the post queue's entry: every posted line becomes one row, made on the posting thread
** (any thread, the scheduler's and audio threads included) and put into a bounded queue without waiting for
** the main thread, which alone drains the queue into the console (plixwindow.h).
** Invariants: a row owns its text (a copy of the posted line without trailing CR and LF); its poster is only
** compared or followed after the validity test, and freeing the poster clears it from its rows (the row
** keeps its name, class and text); kind is 0..3 once made (4 becomes 0); the caller's text is never written.
*/
#ifndef PLIX_CONSOLE_POSTROW_H
#define PLIX_CONSOLE_POSTROW_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Kinds of row; POSTROW_INFO is only passed to object_poststring (a watchpoint report), never stored. */
enum { POSTROW_POST = 0, POSTROW_ERROR = 1, POSTROW_WARNING = 2, POSTROW_BUG = 3, POSTROW_INFO = 4 };

/* Line flags: bits of what the drain does with a row (see plixwindow_addrows). */
enum {
    POSTROW_LINEEND = 1,  /* completes the pending partial line, or goes in as it is */
    POSTROW_PARTIAL = 2,  /* joins (or starts) the pending partial line */
    POSTROW_SHOWNOW = 4,  /* the pending line is put into the store now and stays pending */
    POSTROW_BREAKON = 8   /* completes a pending line of another poster */
};
#define POSTROW_FLAGS_LINE 7          /* an ordinary posted line */
#define POSTROW_FLAGS_DICTIONARY 23   /* a dictionary's text */

/* The queue's size (and least size) and the drain's chunk (and least chunk). */
#define POSTROW_QUEUESIZE 10000
#define POSTROW_CHUNKSIZE 128

typedef struct postrow {
    struct object *pr_object;  /* the poster, or null (also once the poster was freed) */
    struct symbol *pr_name;    /* credited name (postrow_refname); "patcher" for "jpatcher"; never null */
    char *pr_text;             /* owned; in the row's own block until text is appended */
    struct object *pr_loop;    /* the console's "loop" attribute when the row was made */
    signed char pr_kind;       /* POSTROW_POST .. POSTROW_BUG */
    unsigned char pr_flags;    /* the line flags passed in (bits above 8 kept) */
    unsigned char pr_listed;   /* 1 once the row, as a pending partial line, went into the store */
    unsigned char pr_ownblock; /* 1 when pr_text is a block of its own */
    t_atom_long pr_badge;      /* badge number; 0 none */
    double pr_time;            /* scheduler time of the posting thread, ms */
    struct symbol *pr_class;   /* the poster's class name, or null when it was no valid object */
    t_atom_long pr_serial;     /* order in the store, from 1; 0 while not in it */
} postrow;
typedef postrow Postrow;

/* Posting side; any thread. Makes the console when it can and does not exist yet, makes a row, queues it
** (a full queue loses it and schedules one overflow notice per burst), arms the drain, and mirrors the line
** to the system log while g_plix_mirrortoconsole is on and to standard output while the mirror is on. */
void object_poststring(struct object *x, long kind, long flags, const char *text);
/* The name the console credits x with: its answer to "postname" when not empty, else its class name; the
** empty symbol for null or an invalid object. */
struct symbol *postrow_refname(struct object *x);

/* A new row (null when memory runs out); trailing CR and LF of text are not copied. */
postrow *postrow_new(struct object *poster, long kind, long flags, const char *text, t_atom_long badge,
                     struct object *loop);
/* row's text becomes its text, one blank and other's text (other's text alone when row's is empty). 0, or
** -1 when memory runs out (row unchanged). */
t_plixerr postrow_appendtext(postrow *row, const postrow *other);
void postrow_free(postrow *row); /* accepts null */
/* Whether x passes the validity test (a live object's magic word). */
long postrow_validobject(struct object *x);

/* Standard-output mirror: while on (the application turns it on while no console view is open), every row
** is also written to standard output as one line: "<name>: <text>", errors and warnings marked. */
void postrow_setstdoutmirror(long on);
long postrow_getstdoutmirror(void);

/* Readers that take rows as they come (tests, fuzzers, the headless runner): hands fn, oldest first, the
** rows that went into the console's store since the last call, then up to the rest of max (max < 0: all)
** rows taken straight out of the queue (those never reach the store and are freed). Returns how many. */
typedef void (*postrow_fn)(void *ctx, const postrow *row);
long postrow_drain(long max, postrow_fn fn, void *ctx);
t_atom_long postrow_dropped(void);    /* rows lost so far because the queue was full */

PLIX_EXTERN_C_END

#endif
