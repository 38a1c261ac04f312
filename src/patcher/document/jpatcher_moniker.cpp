/*
** Monikers: small read-only dictionaries that name a box, the object in a box, a cord or a patcher by ids
** rather than by pointer, so a recorded edit still finds its target after it was freed and made again under
** the same id. Also the name-change table a paste keeps while it renames boxes. Main thread only; nothing
** here posts, and resolving never makes anything.
*/
#include "patcher/patcher.h"

#include "data/dictionary.h"
#include "kernel/symbols/symbol.h"

extern "C" {

void jpatcher_appendnamechange(t_jpatcher *x, symbol *oldname, symbol *newname)
{
    // Only while a paste keeps the table; outside one a rename has nothing to be remembered for.
    if (!x || !x->p_namechanges || !oldname || !newname)
        return;
    dictionary_appendsym(x->p_namechanges, oldname, newname);
}

symbol *jpatcher_getnamechange(t_jpatcher *x, symbol *s)
{
    symbol *changed = nullptr;
    if (!x || !x->p_namechanges || !s || !dictionary_hasentry(x->p_namechanges, s))
        return s;
    if (dictionary_getsym(x->p_namechanges, s, &changed) != 0 || !changed)
        return s;
    return changed;
}

} // extern "C"
