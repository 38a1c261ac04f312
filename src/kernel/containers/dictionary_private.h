/*
** Dictionary calls for the readers in src/data and the kernel's own watchers (not part of the public
** interface). A dictionary made here is indistinguishable from dictionary_new_hashsize followed by
** dictionary_readonly(d, 1).
*/
#ifndef PLIX_KERNEL_CONTAINERS_DICTIONARY_PRIVATE_H
#define PLIX_KERNEL_CONTAINERS_DICTIONARY_PRIVATE_H

#include "kernel/containers/dictionary.h"

/* A new empty dictionary whose table and order list start in the unlocked read-only mode, so no lock is
** made for them (switching the mode off later makes it). Null when memory runs out. */
t_dictionary *dictionary_new_unlocked(long slots);

/* The dictionary's hash table, made now when it has none yet: watchers of its keys coming and going attach to
** it (it is told of every new and removed key also while the keys are still found in the order list). Null for
** null or when memory runs out. */
PLIX_EXTERN_C_BEGIN
t_hashtab *dictionary_table(t_dictionary *d);
PLIX_EXTERN_C_END

/* atomarray_clone's work: a deep copy in which nested dictionaries and arrays are copied without recursion,
** other objects through their clone method. Null for null. */
PLIX_EXTERN_C_BEGIN
struct _atomarray *dictionary_clonearray(struct _atomarray *x);
PLIX_EXTERN_C_END

/* Asserts what the dictionary promises: every key in the table once and its entry in the order list once.
** Run after each change in builds with invariant checks (kernel/invariants.h). */
PLIX_EXTERN_C_BEGIN
void dictionary_check(t_dictionary *d);
PLIX_EXTERN_C_END

#endif
