/*
** Values plug-ins keep per patcher under a key: a value stored for a patcher answers for it and for every
** patcher below it that has none of its own; a value stored for no patcher (PATCHERDEFAULT_ANY) answers when
** no patcher of the chain has one. Any thread: one mutex guards the table; values are copied in and out.
*/
#ifndef PLIX_PATCHER_DEFAULTS_PATCHERDEFAULTS_H
#define PLIX_PATCHER_DEFAULTS_PATCHERDEFAULTS_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

/* The patcher under which a value for every patcher is kept. */
#define PATCHERDEFAULT_ANY ((t_jpatcher *)(t_ptr_int)-1)

/* Stores a copy of the atoms under the key for the patcher (replacing its value); 0, or -1 for a null key. */
t_plixerr patcher_setdefault(t_jpatcher *p, symbol *key, long argc, atom *argv);
/* The value that applies to p: copies at most maxcount atoms into argv and sets *argc to the value's whole
   count (more than maxcount: the caller's buffer held only the first maxcount). 0 when a value applies, else
   -1 (and *argc 0). */
t_plixerr patcher_getdefault(t_jpatcher *p, symbol *key, long *argc, atom *argv, long maxcount);
/* Removes and frees p's own value under the key; -1 when it has none. */
t_plixerr patcher_removedefault(t_jpatcher *p, symbol *key);
/* Forgets every value of a patcher that is going away. */
void patcher_forgetdefaults(t_jpatcher *p);

PLIX_EXTERN_C_END

#endif
