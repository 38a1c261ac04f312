/*
** Rectangles and positions read from files, made safe before anything converts them (a double beyond an
** integer's range cast to an integer is undefined, and views cast coordinates to pixels). Only the first four
** numbers of an entry are coordinates; the rest stay as they are, and so does an entry holding anything else.
*/
#include "patcher/files/filecoords.h"

#include "kernel/containers/dictionary.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const long k_coords = 4;   // x, y, width, height

/* The value used for v: NaN gives 0, anything else the nearest value of lo..hi. */
double clamped(double v, double lo, double hi)
{
    if (std::isnan(v))
        return 0.;
    return v < lo ? lo : (v > hi ? hi : v);
}

/* The file's value as it was written: an integer whole, a float in its shortest faithful form. */
void describe(const atom *a, char *buf, size_t size)
{
    if (atom_gettype(a) == A_LONG)
        std::snprintf(buf, size, "%lld", (long long)atom_getlong(a));
    else
        std::snprintf(buf, size, "%.15g", atom_getfloat(a));
}

} // namespace

bool patcher_filecoords_clampentry(object *owner, t_dictionary *d, symbol *key, long firstsize, double poslimit,
                                   double sizelimit)
{
    assert(poslimit > 0 && poslimit <= PATCHER_CANVAS_LIMIT && sizelimit > 0 && sizelimit <= poslimit);
    long ac = 0;
    atom *av = nullptr;
    if (!d || !key || dictionary_getatoms(d, key, &ac, &av) != 0 || ac < 1 || !av)
        return false;
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) != A_LONG && atom_gettype(av + i) != A_FLOAT)
            return false;
    // A copy: rewriting the entry frees the atoms it held.
    std::vector<atom> values(av, av + ac);
    bool changed = false;
    for (long i = 0; i < ac && i < k_coords; i++) {
        atom &a = values[(size_t)i];
        const double v = atom_getfloat(&a);
        const double used = i < firstsize ? clamped(v, -poslimit, poslimit) : clamped(v, 0., sizelimit);
        if (used == v)   // exact for integers too: the range is far inside what a double holds exactly
            continue;
        char was[64];
        describe(&a, was, sizeof was);
        object_warn(owner, "%s: %s is out of range, %.15g used", key->s_name, was, used);
        if (atom_gettype(&a) == A_LONG)
            atom_setlong(&a, (t_atom_long)used);
        else
            atom_setfloat(&a, used);
        changed = true;
    }
    if (changed)
        dictionary_appendatoms(d, key, ac, values.data());
    return changed;
}

void patcher_filecoords_clampbox(object *box, t_dictionary *d)
{
    if (!d)
        return;
    patcher_filecoords_clampentry(box, d, csym_patching_rect, 2, PATCHER_CANVAS_LIMIT, PATCHER_SIZE_LIMIT);
    patcher_filecoords_clampentry(box, d, csym_presentation_rect, 2, PATCHER_CANVAS_LIMIT, PATCHER_SIZE_LIMIT);
    patcher_filecoords_clampentry(box, d, csym_patching_position, 2, PATCHER_CANVAS_LIMIT, PATCHER_SIZE_LIMIT);
    patcher_filecoords_clampentry(box, d, csym_presentation_position, 2, PATCHER_CANVAS_LIMIT, PATCHER_SIZE_LIMIT);
}
