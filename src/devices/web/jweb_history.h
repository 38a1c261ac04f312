/*
** The pages a web view box showed: a visit history (one "jweb_history" entry per distinct URL, most recent
** first, with its visit count and the time of its last visit, in seconds as systime_seconds counts them) and a
** back/forward stack of URL symbols, newest first, with the position of the page on show. The box owns both;
** this module owns the entry class, the steps through the stack, the outlet report and the XML file, written
** into the user's data folder ($XDG_DATA_HOME/Norvane) or wherever it is asked, and read back by
** jweb_history_read.
** Invariants: every URL of the list is distinct and none is the empty symbol; 0 <= position < stack size
** whenever the stack is not empty (0 when it is); the stack holds symbols, never owned; main thread only.
*/
#ifndef PLIX_DEVICES_WEB_JWEB_HISTORY_H
#define PLIX_DEVICES_WEB_JWEB_HISTORY_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;
struct outlet;

typedef struct _jweb_history {
    object ob;
    symbol *url;
    symbol *title;
    t_atom_long views;
    t_atom_long last_access;
} t_jweb_history;

/* The history fields of a box. Zeroed memory is a valid empty state once newentry is set to 1
** (jweb_historystate_init). */
typedef struct _jweb_historystate {
    struct _linklist *list;   /* t_jweb_history entries, owned; null until the first visit */
    struct _linklist *stack;  /* URL symbols, not owned; null until the first visit */
    t_atom_long position;     /* steps back from the newest stack item */
    char newentry;            /* 1: the next visit goes onto the stack */
} t_jweb_historystate;

/* Bytes of the URL buffer jweb_history_add may append a "/" to. */
#define JWEB_HISTORY_URLMAX 2048

/* Registers the entry class "jweb_history" in "nobox"; once. */
void jweb_history_init(void);
void jweb_historystate_init(t_jweb_historystate *h);
/* Frees the list with its entries and the stack without its items; the state is empty afterwards. */
void jweb_historystate_free(t_jweb_historystate *h);

/* Records a visit of the URL in url (a NUL-terminated text in a buffer of JWEB_HISTORY_URLMAX bytes, which
** gets a "/" appended when it holds at most two slashes and does not end with one) with the title. Answers
** the entry, or null when nothing was recorded (an empty URL symbol, no memory). poster names the refusals. */
t_jweb_history *jweb_history_add(t_jweb_historystate *h, object *poster, char *url, symbol *title);
/* Puts the entry's URL on the stack (dropping the items newer than the current page first when newentry is
** 1); newentry is 1 afterwards. */
void jweb_history_stackstep(t_jweb_historystate *h, object *poster, t_jweb_history *e);
/* One step back or forward: the URL to read, or null (the position stays). */
symbol *jweb_history_back(t_jweb_historystate *h);
symbol *jweb_history_forward(t_jweb_historystate *h);
long jweb_history_canback(const t_jweb_historystate *h);
long jweb_history_canforward(const t_jweb_historystate *h);
/* 1 when the entry's url is the symbol (the list's search function). */
long jweb_history_url_find(t_jweb_history *e, symbol *url);

/* "history" url title views last_access out of the outlet for every entry, then "history" "done"; nothing at
** all without a list. */
void jweb_history_get(const t_jweb_historystate *h, struct outlet *out);
/* The box's "writehistory": no argument or a non-symbol asks with the save dialog, "_default" and
** "_documentation" name the user folder's two files, any other symbol a file of that name. 0 written; -1
** nothing written (no list, cancelled, refused: posted through poster). */
long jweb_history_write(const t_jweb_historystate *h, object *poster, long ac, atom *av);
/* The list as an XML document's text (UTF-8, what jweb_history_write writes): a new block (sysmem_freeptr)
** of *len bytes, or null. */
char *jweb_history_totext(const t_jweb_historystate *h, long *len);
/* The user folder ($XDG_DATA_HOME/Norvane, made when missing): its path id, 0 on failure (posted). */
short jweb_history_getpath(object *poster);

/* Reads a history file's text into h's list, replacing it (the stack is left alone): one entry per
** "history_entry" element of the root "jweb_history", in file order, whose "url" is a non-empty text not seen
** before in the file; a missing title reads as the empty symbol, missing or negative counts and times as 0.
** Answers the entries kept, or -1 when the text is not such a document (posted through poster; h unchanged). */
long jweb_history_frombuffer(t_jweb_historystate *h, object *poster, const char *text, long len);
/* The same for a file, by name and path id. */
long jweb_history_read(t_jweb_historystate *h, object *poster, const char *name, short path);

PLIX_EXTERN_C_END

#endif
