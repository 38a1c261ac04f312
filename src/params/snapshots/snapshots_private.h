/*
** What the snapshot files share and nobody else uses: the small readings of symbols and containers. Invariant:
** every helper accepts null and answers the empty symbol or null for it.
*/
#ifndef PLIX_PARAMS_SNAPSHOTS_SNAPSHOTS_PRIVATE_H
#define PLIX_PARAMS_SNAPSHOTS_SNAPSHOTS_PRIVATE_H

#include "params/snapshots/snapshotlist.h"

#include "kernel/containers/dictionary.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <vector>

namespace snapshots_private {

inline symbol *empty()
{
    return csym_emptyname;
}

inline bool named(symbol *s)
{
    return s && s->s_name[0];
}

inline std::vector<t_dictionary *> &items(t_snapshotlist *x)
{
    return *x->containers;
}

/* A container's snapshot dictionary (its own), or null. */
inline t_dictionary *snapshot_of(t_dictionary *container)
{
    object *o = nullptr;
    if (!container || dictionary_getdictionary(container, gensym("snapshot"), &o) != 0)
        return nullptr;
    return (t_dictionary *)o;
}

/* A container's "ID", or the empty symbol. */
inline symbol *id_of(t_dictionary *container)
{
    symbol *s = nullptr;
    if (!container || dictionary_getsym(container, gensym("ID"), &s) != 0)
        return empty();
    return s ? s : empty();
}

} // namespace snapshots_private

#endif
