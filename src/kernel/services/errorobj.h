/*
** The "error" box and the post listeners: every error posted anywhere is parsed into atoms and handed to each
** listening error object, which sends it on as "error" followed by the poster's console name and a colon,
** then the words. Posts have a listener list of their own that nothing subscribes to here. Dispatch runs on
** the posting thread; subscribing runs on the thread that handles the object's messages.
*/
#ifndef PLIX_KERNEL_ERROROBJ_H
#define PLIX_KERNEL_ERROROBJ_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;

/* The "error" box: listening is 0 or 1; one untyped outlet. */
typedef struct _errorobj {
    object e_ob;
    t_atom_long e_listening;
} t_errorobj;

/* Atoms parsed on the dispatching thread's stack; a longer text gets a heap buffer so no word is lost. */
#define ERROR_DISPATCH_ATOMS 256

/* --- The class --- */
void error_initclass(void);                       /* makes and registers "error" in "box"; once */
void *error_new(t_atom_long flag);                /* listening when flag is non-zero */
void error_free(t_errorobj *x);                   /* leaves the listener list when listening */
void error_int(t_errorobj *x, t_atom_long n);     /* 0 stops listening, anything else starts it */
void error_float(t_errorobj *x, double f);        /* as int of f truncated toward zero */
void error_error(t_errorobj *x, symbol *s, long ac, atom *av); /* sends "error" with the atoms */
void error_assist(t_errorobj *x, void *b, long msg, long arg, char *dst);

/* --- Listener lists --- */
void error_subscribe(object *x);                  /* appends x, making the list on first use */
void error_unsubscribe(object *x);                /* removes x without freeing it */

/* --- Dispatch (called by posting with each finished line; x may be null) --- */
void error_dispatch(object *x, const char *text);  /* typed "error" to every error listener */
void post_dispatch(object *x, const char *text);   /* "postname" (x, count, atoms) to every post listener */
void error_dispatch_internal(object *x, struct _linklist *list, symbol *s, const char *text);

PLIX_EXTERN_C_END

#endif
