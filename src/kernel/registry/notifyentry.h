/*
** Notification entries (class "dll"): nodes of a doubly linked list carrying a destination, a cached method
** and a flags word, with monitor objects kept by key symbol. Outlets keep one entry per connection, inlets one
** per connected outlet. The owner of a list keeps its own first-entry pointer; monitors are references only.
*/
#ifndef PLIX_KERNEL_DLL_H
#define PLIX_KERNEL_DLL_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;

typedef struct dll {
    object d_ob;
    struct dll *d_next;
    struct dll *d_prev;
    object *d_dest;             /* set by the owner */
    method d_method;            /* set by the owner */
    t_atom_long d_flags;        /* bit meanings are the owner's */
    struct _hashtab *d_monitors; /* key symbol -> monitor (reference), made on the first monitor */
    object *d_monitor;          /* the table's monitor under "monitor", the key deliveries notify, read
                                   without the table's lock; null: none */
} t_dll;

long dll_initclass(void);                       /* makes the class "dll" (not registered); once */
t_dll *dll_new(t_dll *next);                    /* placed before next (null: alone); fields 0 */
void dll_free(t_dll *x);                        /* class free function: unlinks the entry */
/* Replaces the flags word, then stores the monitor under the key in place of an earlier one. */
t_plixerr dll_addentry(t_dll *x, t_atom_long flags, symbol *key, object *monitor);
t_plixerr dll_removeentry(t_dll *x, t_atom_long flags, symbol *key); /* clears the bits, drops the key */
/* Sends the monitor stored under key the message named by key with (s, ac, av). */
void dll_notify(t_dll *x, symbol *key, symbol *s, long ac, atom *av);

PLIX_EXTERN_C_END

#endif
