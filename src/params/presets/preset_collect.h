/*
** Collecting preset entries: while a preset box stores a slot, the message buffer being filled is the thing of
** the symbol "_preset", and each object's "preset" method appends its messages with preset_store, preset_set or
** preset_int (object, class name, selector, arguments, ";").
** Invariants: one collection at a time in the whole process (a store on another thread waits for the lock; a
** store nested on the same thread keeps its own buffer and puts the outer one back); outside a collection the
** calls append nothing.
*/
#ifndef PLIX_PARAMS_PRESETS_PRESET_COLLECT_H
#define PLIX_PARAMS_PRESETS_PRESET_COLLECT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;

/* Appends one message built from the format's letters ('o' object, 's' symbol, 'l' long, 'f' float). */
void preset_store(const char *fmt, ...);
/* The entry (object, its class name, "set", value). */
void preset_set(object *obj, t_atom_long value);
/* The entry (object, its class name, "int", value). */
void preset_int(object *obj, t_atom_long value);

/* A collection: takes the lock, binds a fresh buffer to "_preset"; finish hands the buffer to the caller (who
** frees it) and puts the previous binding back. A buffer not taken is freed. */
struct _binbuf *preset_collection_begin(void);
void preset_collection_end(struct _binbuf *buffer);

PLIX_EXTERN_C_END

#endif
