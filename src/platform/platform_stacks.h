/*
** Stack segments: a call run on a fresh stack of its own, mapped for the call and unmapped after it, on the
** calling thread. Work that nests as deep as its input (a patcher whose subpatchers nest hundreds of levels)
** continues on a segment when its thread's stack runs low, so no thread's own stack ever holds more than a
** bounded share of it. Segments nest; each has a guard page below it, so an overflow faults at once.
** Invariant: while a call runs on a segment, the thread's stack bounds are the segment's.
*/
#ifndef PLIX_PLATFORM_PLATFORM_STACKS_H
#define PLIX_PLATFORM_PLATFORM_STACKS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Runs fn(arg) on a fresh segment of at least size bytes and returns when fn returns. An exception fn throws
   leaves this call on the calling stack. 0, or the errno of the mapping (fn is then not run). */
int platform_stack_call(size_t size, void (*fn)(void *), void *arg);

/* The segment the calling thread runs on: its lowest usable address and size. 0, or -1 when the thread runs
   on its own stack. */
int platform_stack_segmentbounds(void **low, size_t *size);

#ifdef __cplusplus
}
#endif

#endif
