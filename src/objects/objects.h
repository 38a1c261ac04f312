/*
** The built-in object classes: their set-up calls, run once on the main thread by objects_startup, and the
** few calls other layers use. Each family keeps its declarations in its own block below.
*/
#ifndef PLIX_OBJECTS_OBJECTS_H
#define PLIX_OBJECTS_OBJECTS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Every built-in class; once, after patcher_startup. */
void objects_startup(void);

/* ---- operators (math/operators.cpp) ---------------------------------------------------------------- */

/* The seventeen two-operand operator classes ("+", "-", ... "<<"), integer form first, then the float forms;
** each name entered in the name table with its file name ("plus", ...). Once; later calls do nothing. */
void obj2_init(void);

/* ---- pack (messages/pack.cpp) ---------------------------------------------------------------------- */

/* "pack" with the alias "list" in the "box" namespace. Once. */
void pack_setup(void);

/* ---- gate, switch, swap and grab (messages/gate.cpp) ------------------------------------------------ */

void gate_setup(void);    /* "gate"; once */
void switch_setup(void);  /* "switch"; once */
void grab_setup(void);    /* "grab"; once */
/* The class "swap", answered (null when it could not be made); made on the first call. Its constructor makes
** fswap when asked by the name "fswap" (an alias of the class). */
plixclass *c_swap(void);
/* The creation calls of "swap" and "fswap" (typed list: the optional right value); null when not made. */
void *swap_new(symbol *s, long ac, atom *av);
void *fswap_new(symbol *s, long ac, atom *av);

PLIX_EXTERN_C_END

#endif
