/*
** The start-up check of the seam records (src/seams_check_gen.cpp, generated from scripts/data/seams.tsv):
** every slot whose provider is linked holds the provider's function once the whole system has started,
** and every slot the table marks "not built yet" still holds its default. plix_startup runs it in
** debug and sanitized builds (PLIX_INVARIANTS) and stops the process on a slot left at its default.
*/
#ifndef PLIX_SEAMS_CHECK_H
#define PLIX_SEAMS_CHECK_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* What is wrong with a slot: its linked provider left it at its default, the table says it waits for a
** subsystem not built yet and something filled it (a test's fake may do that before start-up), or a hook
** does not hold the module's own code (a test's stand-in left behind). */
enum { SEAMS_LEFT_AT_DEFAULT = 0, SEAMS_FILLED_NOT_BUILT = 1, SEAMS_HOOK_REPLACED = 2 };
/* Hears one slot that breaks the rule: its record, its name, its provider as the table names it, and why. */
typedef void (*seams_report)(void *context, const char *record, const char *slot, const char *provider,
                             long kind, const char *why);
/* Reports each slot that breaks the rule; answers how many did. */
long seams_unfilled(seams_report report, void *context);

PLIX_EXTERN_C_END

#endif
