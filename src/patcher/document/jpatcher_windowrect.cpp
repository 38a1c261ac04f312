/*
** The patcher's window rectangle given to its first view, or stored while it has none, and the re-layout of
** object boxes when the patcher's tall-box setting changes. Main thread.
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

} // namespace

PLIX_EXTERN_C_BEGIN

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
