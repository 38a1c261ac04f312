/*
** Freeing nested containers without recursion. A dictionary or atom array freed while another container
** free runs on the same thread waits in that thread's queue until the outer free is done, so a value nested
** any number of levels deep is freed on a bounded stack. Invariant: a thread's queue is empty whenever no
** container free runs on it; everything queued is freed before the outermost nesting_free returns.
*/
#ifndef PLIX_KERNEL_CONTAINERS_NESTING_H
#define PLIX_KERNEL_CONTAINERS_NESTING_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Frees an object a container owns: a dictionary or atom array after the container free running on this
   thread, anything else (and any container when none runs) at once. Null does nothing. */
void nesting_free(object *o);

PLIX_EXTERN_C_END

#endif
