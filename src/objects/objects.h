/*
** The built-in object classes: their set-up calls (run once by objects_startup, on the main thread) and the
** few calls that other layers make into them. Each family keeps its declarations in its own block.
*/
#ifndef PLIX_OBJECTS_OBJECTS_H
#define PLIX_OBJECTS_OBJECTS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Makes every built-in class; called once from plix_startup after patcher_startup. */
void objects_startup(void);

/* ---- operators ---- */
/* The seventeen two-operand operator classes ("+", "-", ... "<<"), integer forms first, then the float forms;
** each name entered in the name table with its file name ("plus", ...). Once; later calls do nothing. */
void obj2_init(void);

/* ---- pack ---- */
void pack_setup(void);           /* "pack" with the alias "list"; once */

/* ---- gate, switch, swap and grab ---- */
void gate_setup(void);           /* "gate"; once */
void switch_setup(void);         /* "switch"; once */
void grab_setup(void);           /* "grab"; once */
/* The class "swap", made on the first call (null when it could not be); its alias "fswap" makes the fswap
** form. The two creation calls below are what the creation class of object names calls for those names:
** typed list, the optional right value; null when nothing was made. */
plixclass *c_swap(void);
void *swap_new(symbol *s, long ac, atom *av);
void *fswap_new(symbol *s, long ac, atom *av);

PLIX_EXTERN_C_END

#endif
