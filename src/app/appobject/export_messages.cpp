/*
** The application object's "exportimage": a patcher bound to a symbol (by "openfile") written as a PNG image
** of its first view. The rendering and the file belong to the view, reached through the seam; this side reads
** the message's arguments and refuses what names no patcher or no view, changing nothing.
*/
#include "app/appobject/appobject.h"

#include "kernel/objects/dispatch.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atomtext.h"

extern "C" void plix_exportimage(t_plix *x, symbol *, long ac, atom *av)
{
    if (ac < 1 || !av) {
        object_error(&x->p_ob, "exportimage: missing arguments");
        return;
    }
    symbol *name = atom_gettype(av) == A_SYM ? atom_getsym(av) : nullptr;
    object *p = name ? name->s_thing : nullptr;
    if (!p || object_classname(p) != csym_jpatcher) {
        object_error(&x->p_ob, "exportimage: no patcher associated with %s", atoms_text(1, av, 0).c_str());
        return;
    }
    object *view = object_attr_getobj(p, gensym("firstview"));
    if (!view) {
        object_error(&x->p_ob, "exportimage: no patcherview for patcher");
        return;
    }
    // File name, then resolution, then four numbers of a rectangle, each only where it is given.
    long i = 1;
    symbol *filename = nullptr;
    if (i < ac && atom_gettype(av + i) == A_SYM)
        filename = atom_getsym(av + i++);
    long dpi = 0;
    if (i < ac && atom_gettype(av + i) == A_LONG)
        dpi = (long)atom_getlong(av + i++);
    double r[4] = {0, 0, 0, 0};
    if (ac - i >= 4)
        for (int k = 0; k < 4; ++k)
            r[k] = atom_getfloat(av + i + k);
    g_appobject_seams.view_exportimage(view, filename, dpi, r[0], r[1], r[2], r[3]);
}
