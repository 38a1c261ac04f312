/*
** Atoms as a C++ string (atomtext.h). The text atom_gettext makes is freed before the answer is returned.
*/
#include "kernel/text/atomtext.h"

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"

std::string atoms_text(long ac, atom *av, long flags)
{
    if (ac <= 0 || !av)
        return std::string();
    long size = 0;
    char *text = nullptr;
    std::string out;
    if (atom_gettext(ac, av, &size, &text, flags) == PLIX_ERR_NONE && text)
        out = text;
    sysmem_freeptr(text);
    return out;
}
