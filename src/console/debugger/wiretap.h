/*
** Watchpoints ("wiretap", "nobox"): one on a cord's connection observes what crosses it. Its flags: watch
** (WIRETAP_WATCH: the last message, a count and a history of 2,048 atoms), break (WIRETAP_BREAK: the debugger
** holds before the message crosses) and post (WIRETAP_POST: each message becomes a console line credited to
** the sender with the watchpoint's number in its badge). Watch and post work only while tracing is on.
** Invariants: numbers run 1 to 1,000, each in use by one watchpoint at most (0 when every number is taken,
** holding no slot); the list of watchpoints is ascending by number; a history holds at most its capacity
** atoms, the oldest at start once full. The list and the number table are the main thread's; "monitor" on
** any other thread returns at once.
*/
#ifndef PLIX_CONSOLE_DEBUGGER_WIRETAP_H
#define PLIX_CONSOLE_DEBUGGER_WIRETAP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct outlet;
struct _jpatchline;
struct _linklist;

enum { WIRETAP_WATCH = 1, WIRETAP_BREAK = 2, WIRETAP_POST = 4 };
#define WIRETAP_MAXID 1000
#define HISTORY_CAPACITY 2048

typedef struct _history {
    object ob;
    t_atom_long capacity;
    t_atom_long start; /* the oldest atom once full, else 0 */
    t_atom_long count; /* atoms held, at most capacity */
    atom *atoms;       /* owned: capacity atoms */
} t_history;

typedef struct _wiretap {
    object ob;
    symbol *senderclass;
    object *patcher;
    object *sender;
    object *receiver;
    struct _jpatchline *cord;
    struct outlet *outlet;
    t_atom_long id;
    t_atom_long lastcount;
    atom *lastatoms;     /* owned; lastcount atoms */
    object *destination; /* the connection's destination as the outlet knows it */
    t_atom_long count;
    t_history *history; /* owned */
    t_atom_long historyon;
    int32_t flags;
} t_wiretap;

void wiretap_initclass(void);
t_wiretap *wiretap_new(struct outlet *outlet, object *sender, object *receiver, object *destination, object *patcher,
                       struct _jpatchline *cord, long requested, long flags);
long wiretap_newid(long requested);
void wiretap_setflags(t_wiretap *x, long flags);
void wiretap_remove(t_wiretap *x);
void wiretap_info(t_wiretap *x, object **sender, t_atom_long *number);
void wiretap_monitor(t_wiretap *x, symbol *s, long ac, atom *av);
void wiretap_post(t_wiretap *x, symbol *s, long ac, atom *av);
long wiretap_count(void);
/* Takes every watchpoint off its cord: as one undoable "Remove All Watchpoints" step of each cord's patcher
   where the patcher has an editing controller, else directly. Main thread only. */
void wiretap_removeall(void);
void wiretap_redraw(void);
long wiretap_getid(object *w);
struct _linklist *wiretap_list(void);

/* The cord's seams: a watchpoint made from the cord's ends, its flags, its number, its removal and free. */
object *wiretap_new_forcord(struct _jpatchline *cord, long id, long flags);
void wiretap_setflags_object(object *w, long flags);
void wiretap_remove_andfree(object *w);

t_history *history_new(long capacity);
void history_appendatom(t_history *x, const atom *a);
/* The text of up to n (0: 3; at most 16) atoms before the newest, newest first, in at most size bytes. */
void history_textrecent(t_history *x, long n, long size, char *out);
/* The text of the first n atoms held, oldest first (atom_gettext's size-and-text rule). */
t_plixerr history_totext_count(t_history *x, long n, long options, long *size, char **text);
void history_open(t_history *x, symbol *senderclass);

PLIX_EXTERN_C_END

#endif
