/*
** Keeping patch cords around boxes whose inlets or outlets change: the cords of a box bagged as dictionaries
** and made again from them (by box id, so a box made again with the same id gets them back), midpoints that
** follow boxes moved together, and calls over every cord. Main thread. A bag holds copies: it never points at
** a cord, so freeing the cords after bagging them is safe.
*/
#include "patcher/legacy/legacy.h"

#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"

#include <cassert>
#include <vector>

PLIX_EXTERN_C_BEGIN

t_plixerr jpatcher_baglines(t_jpatcher *x, t_jbox *b, long *count, struct _dictionary ***out)
{
    if (!count || !out)
        return -1;
    *count = 0;
    *out = nullptr;
    if (!x || !b)
        return 0;
    atom box;
    atom_setobj(&box, (object *)b);
    long n = 0;
    atom *cords = nullptr;
    if (jpatcher_getsemiconnectedlines(x, 1, &box, &n, &cords) != 0 || n <= 0) {
        if (cords)
            sysmem_freeptr(cords);
        return 0;
    }
    t_dictionary **dicts = nullptr;
    t_plixerr err = jpatcher_linestodictionaries(x, n, cords, &dicts);
    sysmem_freeptr(cords);
    if (err != 0 || !dicts)
        return -1;
    *count = n;
    *out = dicts;
    return 0;
}

t_plixerr jpatcher_restorelines(t_jpatcher *x, long count, struct _dictionary **dicts)
{
    if (!x || count <= 0 || !dicts)
        return -1;   // nothing bagged: nothing to make again
    for (long i = 0; i < count; i++) {
        if (!dicts[i])
            continue;
        atom a, rv;
        atom_setobj(&a, (object *)dicts[i]);
        atom_setobj(&rv, nullptr);
        jpatcher_newpatchline(x, csym_newpatchline, 1, &a, &rv);
    }
    return 0;
}

long jpatcher_offsetlines(t_jpatchline *l, t_jpatcher_offsetrecord *r)
{
    if (!l || !r || !l->l_midpoints || l->l_box1 != r->moved || !r->boxes)
        return 0;
    for (long i = 0; i < r->count; i++) {
        if (r->boxes[i] == l->l_box2) {
            jpatchline_offsetmidpoints(l, r->dx, r->dy);
            break;
        }
    }
    return 0;
}

void jpatcher_applytolines(t_jpatcher *x, t_jpatcher_linefn fn, void *a, void *b, void *c)
{
    if (!x || !fn || !x->p_lines)
        return;
    // A snapshot: the function may free the cord it is given.
    std::vector<t_jpatchline *> cords;
    for (void *l : jpatcher_listitems(x->p_lines))
        if (l)
            cords.push_back(static_cast<t_jpatchline *>(l));
    for (t_jpatchline *l : cords)
        if (jpatcher_hascord(x, l))
            fn(l, a, b, c);
}

void jpatcher_updatelines(t_jpatcher *x)
{
    if (!x || !x->p_lines)
        return;
    for (void *l : jpatcher_listitems(x->p_lines))
        if (l)
            jpatcher_linenotify(x, static_cast<t_jpatchline *>(l), csym_linechanged);
}

void jpatcher_imbedboxes(object *o, t_jpatcher *x)
{
    if (o && zgetfn(o, csym_imbed))
        object_method(o, csym_imbed, x);
}

object *jpatcher_getnthobject(t_jpatcher *x, long index)
{
    if (!x || !x->p_boxes || index < 0 || index >= (long)linklist_getsize(x->p_boxes))
        return nullptr;
    return static_cast<object *>(linklist_getindex(x->p_boxes, index));
}

PLIX_EXTERN_C_END
