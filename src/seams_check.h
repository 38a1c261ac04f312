/*
** The start-up check of the seam records (src/seams_check_gen.cpp, generated from scripts/data/seams.tsv):
** every slot whose provider is linked holds the provider's function once the whole system has started,
** and every slot the table marks "not built yet" still holds its default. plix_startup runs it in
** debug and sanitized builds (PLIX_INVARIANTS) and stops the process, naming each slot that breaks it.
*/
#ifndef PLIX_SEAMS_CHECK_H
#define PLIX_SEAMS_CHECK_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Hears one slot that breaks the rule: its record, its name, its provider as the table names it, and why. */
typedef void (*seams_report)(void *context, const char *record, const char *slot, const char *provider,
                             const char *why);
/* Reports each slot that breaks the rule; answers how many did. */
long seams_unfilled(seams_report report, void *context);

PLIX_EXTERN_C_END

#endif
