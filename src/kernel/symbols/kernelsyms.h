/*
** Kernel symbols: the names the kernel looks up or compares against that are not common symbols, listed
** once in scripts/data/kernel_symbols.txt and interned at start-up, right after the common symbols, into one
** table read through the ksym_NAME macros. Names that are common symbols are read as csym_NAME (this header
** brings those in too). The table is filled on the main thread before other threads start and is read-only
** after; nothing is interned before the symbol table exists.
*/
#ifndef PLIX_KERNEL_KERNELSYMS_H
#define PLIX_KERNEL_KERNELSYMS_H

#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#include "kernel/symbols/kernelsyms_fields.h"  /* t_kernel_symbols_table and the ksym_NAME macros (generated) */

/* The table, null until kernel_symbols_init has run; the ksym_NAME macros read through it. */
extern t_kernel_symbols_table *g_kernel_symbols;

/* The names, in field order. */
extern const char *const kernel_symbols_names[KERNEL_SYMBOLS_COUNT];

/* Makes and fills the table once (after the symbol table and the common symbols); later calls do nothing. */
void kernel_symbols_init(void);

PLIX_EXTERN_C_END

#endif
