/*
** Common symbols: 1,454 fixed names interned once at start-up into one table whose slot order is part of
** the plug-in interface (a plug-in reads slot N of the table). Word 0 holds the number 500; slot N holds
** the N-th name. The table is filled on the main thread before other threads start and is read-only after.
*/
#ifndef PLIX_KERNEL_COMMONSYMS_H
#define PLIX_KERNEL_COMMONSYMS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#include "kernel/symbols/commonsyms_fields.h"  /* t_common_symbols_table and the csym_NAME macros (generated) */

#define COMMON_SYMBOLS_VERSION 500     /* word 0 of the table */

/* The table, null until common_symbols_init has run; the csym_NAME macros read through it. */
extern t_common_symbols_table *g_common_symbols;

/* The names of slots 1 to COMMON_SYMBOLS_COUNT, at index slot - 1. */
extern const char *const common_symbols_names[COMMON_SYMBOLS_COUNT];

/* Making the table. */
void common_symbols_init(void);                      /* makes and fills the table once; later calls do nothing */
t_common_symbols_table *common_symbols_gettable(void); /* the table, made first when it does not exist */

/* Legacy symbol pointers: the static symbols of these names, set by symbols_init. */
extern symbol *ps_int, *ps_bang, *ps_float, *ps_list, *ps_set, *ps_in1, *ps_in2, *ps_ft1, *ps_ft2,
    *ps_assist, *ps_anything, *ps_dblclick, *ps_click, *ps_enable, *ps_update, *ps_, *ps_symbol,
    *ps_monitor;
void symbols_init(void);

PLIX_EXTERN_C_END

#endif
