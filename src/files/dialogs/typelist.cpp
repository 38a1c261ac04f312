/*
** Type lists (see typelist.h). The groups are added in one fixed order whatever the order of the flags, so
** every list made from the same flags is the same list. A list never holds more than TYPELIST_MAX types.
*/
#include "files/dialogs/typelist.h"

#include "files/collectives/collectives.h"
#include "files/formats/fileformat.h"

#include <cassert>

namespace {

struct TypelistGroup {
    long flag;
    t_fourcc types[8];
    short count;
};

const TypelistGroup k_typelist_groups[] = {
    {TYPELIST_PLUGINS, {PLIX_FOURCC('i', 'L', 'a', 'X')}, 1},
    {TYPELIST_PATCHERS,
     {PLIX_FOURCC('J', 'S', 'O', 'N'), PLIX_FOURCC('p', 'l', 'x', 'b'), PLIX_FOURCC('T', 'E', 'X', 'T'),
      PLIX_FOURCC('K', 'v', 'o', 'X'), PLIX_FOURCC('m', 'P', 'r', 'j'), PLIX_FOURCC('m', 'Z', 'i', 'p'),
      PLIX_FOURCC('m', 'L', 's', 'n'), PLIX_FOURCC('m', 'P', 'a', 'k')},
     8},
    {TYPELIST_COLLECTIVES, {PLIX_FOURCC('q', 'x', '@', 'c')}, 1},
    {TYPELIST_DEVICES, {PLIX_FOURCC('t', 'q', 'x', 'd')}, 1},
    {TYPELIST_SNAPSHOTS, {PLIX_FOURCC('q', 'x', '@', 's')}, 1},
    {TYPELIST_GENPATCHERS, {PLIX_FOURCC('g', 'D', 'S', 'P'), PLIX_FOURCC('g', 'G', 'M', 'R')}, 2},
    {TYPELIST_SNIPPETS, {PLIX_FOURCC('m', 'S', 'n', 'p')}, 1},
};

} // namespace

extern "C" {

void typelist_make(t_fourcc *types, long flags, short *count)
{
    short n = 0;
    for (const TypelistGroup &g : k_typelist_groups) {
        if (!(flags & g.flag))
            continue;
        for (short i = 0; i < g.count; i++) {
            assert(n < TYPELIST_MAX);
            if (types)
                types[n] = g.types[i];
            n++;
        }
    }
    if (count)
        *count = n;
}

short typelist_included(t_fourcc type, const t_fourcc *types, short count)
{
    for (short i = 0; types && i < count; i++)
        if (types[i] == type)
            return 1;
    return 0;
}

short getfiletype(const char *name, short path, t_fourcc *type)
{
    if (!type)
        return 1;
    *type = 0;
    if (!name || !*name)
        return 1;
    // A collective's entries have no file of their own to look at: the collective says what they are.
    if (xpcoll_fromvolid(path))
        return xpcoll_gettype(name, path, nullptr, 0, type) == 0 && *type ? 0 : 1;
    return fileformat_filetype(name, path, type, nullptr, 0, 0) ? 0 : 1;
}

} // extern "C"
