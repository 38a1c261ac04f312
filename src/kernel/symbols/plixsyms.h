/*
** Plix symbols: the names the layers above the kernel (files, patcher, objects, the application) use in
** their code that are neither common nor kernel symbols, listed once in scripts/data/plix_symbols.txt and
** interned at start-up right after the kernel symbols into one table read through the psym_NAME macros.
** The table is filled on the main thread before other threads start and is read-only after.
*/
#ifndef PLIX_KERNEL_PLIXSYMS_H
#define PLIX_KERNEL_PLIXSYMS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#include "kernel/symbols/plixsyms_fields.h"  /* t_plix_symbols_table and the psym_NAME macros (generated) */

/* The table, null until plix_symbols_init has run; the psym_NAME macros read through it. */
extern t_plix_symbols_table *g_plix_symbols;

/* The names, in field order. */
extern const char *const plix_symbols_names[PLIX_SYMBOLS_COUNT];

/* Makes and fills the table once (after the symbol table exists); later calls do nothing. */
void plix_symbols_init(void);

PLIX_EXTERN_C_END

#endif
