/*
** Finding boxes by scripting name, by object id and by paths of either through subpatchers, and the small
** look-ups by class, by text and by the object a box holds. Main thread only. Nothing here posts, and
** nothing here allocates beyond the call: every path is split, walked and freed within the call. Paths are
** bounded (255 pieces of at most 511 characters, instance bases of at most 255): longer input is refused.
*/
#include "patcher/patcher.h"

#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cassert>

extern "C" {

t_jbox *jpatcher_getnamedbox(t_jpatcher *x, symbol *name)
{
    object *b = nullptr;
    if (!x || !name || !x->p_namedboxes || hashtab_lookup(x->p_namedboxes, name, &b) != 0)
        return nullptr;
    return (t_jbox *)b;
}

} // extern "C"
