/*
** The setters of the patcher's background colours: the locked one as its parts (missing ones 0, alpha 1),
** the editing one likewise; each tells the patcher's clients and redraws its views. Invariant: the stored
** components lie within 0..1 (values outside are clipped).
*/
#include "patcher/document/jpatcher_bgcolors.h"

#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "patcher/patcher_services.h"

#include <cassert>

namespace {

double part(long argc, atom *argv, long k, double missing)
{
    if (k >= argc)
        return missing;
    const double v = atom_getfloat(argv + k);
    return v < 0. ? 0. : v > 1. ? 1. : v;
}

t_plixerr set_colour(t_jpatcher *x, t_jrgba *field, symbol *notice, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return -1;
    *field = t_jrgba{part(argc, argv, 0, 0.), part(argc, argv, 1, 0.), part(argc, argv, 2, 0.), part(argc, argv, 3, 1.)};
    assert(field->red >= 0. && field->red <= 1. && field->alpha >= 0. && field->alpha <= 1.);
    object_notify(x, notice, field);
    jpatcher_redraw(x);
    return 0;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr jpatcher_attrsetlockedbgcolor(t_jpatcher *x, void *, long argc, atom *argv)
{
    return x ? set_colour(x, &x->p_locked_bgcolor, psym_locked_bgcolor, argc, argv) : -1;
}

t_plixerr jpatcher_attrseteditingbgcolor(t_jpatcher *x, void *, long argc, atom *argv)
{
    return x ? set_colour(x, &x->p_editing_bgcolor, csym_bgcolor, argc, argv) : -1;
}

PLIX_EXTERN_C_END
