/*
** The kernel's pseudo-random generator: the minimal standard generator (16807 modulo 2^31 - 1) behind a
** 32-slot shuffle table. Values lie in 1 .. 2147483646. The kernel's own state is process-wide and
** unguarded; ran1s runs the same generator on state the caller keeps.
*/
#ifndef PLIX_KERNEL_RANDOM_H
#define PLIX_KERNEL_RANDOM_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define RAND_TABLE_SIZE 32

/* Sets the kernel seed: 0 takes the tick count; a negative seed re-initialises the table at the next call. */
void rand_setseed(int32_t seed);
/* The next value of the kernel generator. */
long rerand(void);
/* The next value for the given seed, through the kernel generator's table and last value. */
long ran1(int32_t *seed);
/* The same generator on caller-held state: a zeroed table and last value start a fresh sequence. */
long ran1s(int32_t *seed, int32_t *table, int32_t *last);

PLIX_EXTERN_C_END

#endif
