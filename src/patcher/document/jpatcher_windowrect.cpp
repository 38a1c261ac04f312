/*
** The patcher's window rectangle: read from the first view that sits in a window (one that answers a holder),
** given to its first view, or stored while it has none; and the re-layout of object boxes when the patcher's
** tall-box setting changes. Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

symbol *s_updatetextmargins()
{
    static symbol *const s = gensym("updatetextmargins");
    return s;
}

symbol *s_getsaverect()
{
    static symbol *const s = gensym("getsaverect");
    return s;
}

/* The view's holder: the window object it sits in, null for a view without one (inside a box, or one that
   does not answer). */
object *view_holder(object *v)
{
    if (!zgetfn(v, csym_getholder))
        return nullptr;
    object *holder = nullptr;
    object_method(v, csym_getholder, &holder);
    return holder;
}

/* The rectangle the view would save (saved) or the one it shows now; false when it answers neither. */
bool view_rect(object *v, bool saved, t_rect *out)
{
    if (saved && zgetfn(v, s_getsaverect())) {
        t_rect r = {0, 0, 0, 0};
        object_method(v, s_getsaverect(), &r);
        *out = r;
        return true;
    }
    double vals[4] = {0, 0, 0, 0};
    if (object_attr_getdouble_array(v, csym_rect, 4, vals) != 4)
        return false;
    *out = t_rect{vals[0], vals[1], vals[2], vals[3]};
    return true;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr jpatcher_getrect_imp(t_jpatcher *x, t_rect *out, long saved)
{
    if (!x || !out)
        return PLIX_ERR_GENERIC;
    for (void *item : jpatcher_listitems(x->p_views)) {
        object *v = static_cast<object *>(item);
        if (v && view_holder(v) && view_rect(v, saved != 0, out))
            return PLIX_ERR_NONE;
    }
    *out = x->p_defrect;
    return PLIX_ERR_NONE;
}

void jpatcher_setrect(t_jpatcher *x, double left, double top, double width, double height)
{
    if (!x)
        return;
    object *first = nullptr;
    for (void *item : jpatcher_listitems(x->p_views))
        if (item) {
            first = static_cast<object *>(item);
            break;
        }
    if (!first) {
        x->p_defrect = t_rect{left, top, width, height};
        return;
    }
    atom av[4];
    atom_setfloat(av, left);
    atom_setfloat(av + 1, top);
    atom_setfloat(av + 2, width);
    atom_setfloat(av + 3, height);
    object_attr_setvalueof(first, csym_rect, 4, av);
}

void jpatcher_updatetallnewobj(t_jbox *b, t_jpatcher *x)
{
    if (!b || !x || !jpatcher_hasbox(x, b) || object_classname(b) != csym_newobj)
        return;
    if (zgetfn((object *)b, s_updatetextmargins()))
        object_method(b, s_updatetextmargins(), x);
    // The box's own rectangle again: it measures its text with the new margins and takes the height it needs.
    const t_rect r = b->b_patching_rect;
    b->b_patching_rect.height = -1;   // differs from anything stored, so the setter lays the box out
    jbox_setrect(b, csym_patching_rect, r.x, r.y, r.width, r.height);
    if (b->b_patching_rect.height < 0)
        b->b_patching_rect = r;   // the setter took nothing: the box keeps what it had
    for (t_jpatchline *l : jpatcher_cordsof(x, b)) {
        if (!jpatcher_hascord(x, l))
            continue;
        jbox_updatelineifattachedtoinlet(l, b);
        jbox_updatelineifattachedtooutlet(l, b);
    }
    jbox_redraw(b);
}

PLIX_EXTERN_C_END
