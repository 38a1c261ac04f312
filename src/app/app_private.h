/*
** Small helpers that application-core sources of several folders share, kept in one place so that each has
** one definition (the sources may be compiled together in one batch). Not part of any public interface.
*/
#ifndef PLIX_APP_APP_PRIVATE_H
#define PLIX_APP_APP_PRIVATE_H

#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"

namespace app_private {

/* The first argument of a message when it is a symbol, else the empty symbol. */
inline symbol *first_sym(long ac, atom *av)
{
    return ac > 0 && av && atom_gettype(av) == A_SYM ? atom_getsym(av) : csym_emptyname;
}

} // namespace app_private

#endif
