/*
** The symbol table. Every name is an interned symbol made by gensym; equal names are the same pointer.
** Symbols are never freed or moved.
*/
#ifndef PLIX_KERNEL_SYMBOL_H
#define PLIX_KERNEL_SYMBOL_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void mess_init(void);                 /* builds the table; once, before anything makes a symbol */
symbol *gensym(const char *s);        /* the unique symbol for the text, made when new */
/* s's name begins with an argument digit d (as in "1-freq"): the symbol of argv[d]'s text followed by the
** rest of the name (at most 1,023 characters); null when argc is 0 or argv has no element d. */
symbol *getdollsym(symbol *s, t_atom_long argc, const atom *argv);

PLIX_EXTERN_C_END

#endif
