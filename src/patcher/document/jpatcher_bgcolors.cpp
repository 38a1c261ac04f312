/*
** The setters of the patcher's background colours: the locked one as its parts (missing ones 0, alpha 1),
** told to the views as "locked_bgcolor" and to the patcher's clients with the colour; the editing one from
** three or four atoms (fewer are refused and change nothing), told to the views as "bgcolor". Invariant: the
** stored components lie within 0..1 (values outside are clipped).
*/
#include "patcher/document/jpatcher_bgcolors.h"

#include "graphics/colour/jrgba.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cassert>

namespace {

double clip(double v)
{
    return v < 0. ? 0. : v > 1. ? 1. : v;
}

double part(long argc, atom *argv, long k, double missing)
{
    return k >= argc ? missing : clip(atom_getfloat(argv + k));
}

void store(t_jrgba *field, const t_jrgba &c)
{
    *field = t_jrgba{clip(c.red), clip(c.green), clip(c.blue), clip(c.alpha)};
    assert(field->red >= 0. && field->red <= 1. && field->alpha >= 0. && field->alpha <= 1.);
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr jpatcher_attrsetlockedbgcolor(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return -1;
    store(&x->p_locked_bgcolor,
          t_jrgba{part(argc, argv, 0, 0.), part(argc, argv, 1, 0.), part(argc, argv, 2, 0.), part(argc, argv, 3, 1.)});
    jpatcher_patchernotify(x, psym_locked_bgcolor);
    object_notify(x, psym_locked_bgcolor, &x->p_locked_bgcolor);
    return 0;
}

t_plixerr jpatcher_attrseteditingbgcolor(t_jpatcher *x, void *, long argc, atom *argv)
{
    t_jrgba c;
    if (!x || atoms_to_jrgba(argc, argv, &c) != 0)
        return -1;
    store(&x->p_editing_bgcolor, c);
    jpatcher_patchernotify(x, csym_bgcolor);
    return 0;
}

PLIX_EXTERN_C_END
