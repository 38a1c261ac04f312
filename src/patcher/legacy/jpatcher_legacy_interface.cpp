/*
** The older calls plug-ins and the old text form use: making a patcher from a "#N vpatcher" line, telling what
** a box holds, asking an object box what its object understands, visiting every patcher shown in a window
** once, and reading a box's scripting name. Exported by name with C linkage. Main thread.
** Invariants: a walk over the windows visits each patcher at most once, and a subpatcher only through the
** patcher it sits in.
*/
#include "patcher/legacy/legacy.h"

#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

/* What patcher_eachdo hands each window. */
struct legacy_eachdo {
    t_jpatcher_traversefn fn;
    void *arg;
    t_hashtab *visited;
};

typedef long (*legacy_windowfn)(object *owner, void *value, void *wind);
typedef long (*legacy_iteratefn)(void *wind, legacy_windowfn fn, void *value);

long legacy_eachwindow(object *owner, void *value, void *)
{
    return patcher_doeachdo(owner, value);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void *vpatcher_new(long left, long top, long right, long bottom)
{
    if (object *p = psym_pound_PO->s_thing) {
        psym_pound_PO->s_thing = nullptr;
        return p;
    }
    atom av[6];
    atom_setfloat(av, (double)left);
    atom_setfloat(av + 1, (double)top);
    atom_setfloat(av + 2, (double)right - (double)left);
    atom_setfloat(av + 3, (double)bottom - (double)top);
    atom_setlong(av + 4, 1);   // locked
    atom_setlong(av + 5, 0);   // not shown
    return object_new_typed(csym_nobox, csym_jpatcher, 6, av);
}

long ispatcher(object *o)
{
    return o && object_classname(o) == csym_jpatcher ? 1 : 0;
}

long isbpatcher(object *o)
{
    return o && object_classname(o) == gensym("bpatcher") ? 1 : 0;
}

long newex_knows(object *box, symbol *selector)
{
    if (!isnewex(box) || !selector)
        return 0;
    atom arg, rv;
    atom_setsym(&arg, selector);
    atom_setlong(&rv, 0);
    if (object_method_typed(box, gensym("understands"), 1, &arg, &rv) != 0)
        return 0;
    return atom_getlong(&rv) != 0 ? -1 : 0;
}

long patcher_doeachdo(object *o, void *record)
{
    auto *r = (legacy_eachdo *)record;
    if (!r)
        return 0;
    for (int depth = 0; o && depth < 64; depth++) {
        long index = 0;
        auto *p = (t_jpatcher *)object_subpatcher(o, &index, nullptr);
        if (!p || !ispatcher((object *)p))
            return 0;
        // A patcher inside another is reached through the one it sits in.
        const bool inside = object_method(p, gensym("getvnewobj")) || object_method(p, gensym("getparent"));
        if (!inside) {
            long stop = 0;
            jpatcher_traverseunique(p, r->fn, r->arg, r->visited, &stop);
            if (stop)
                return 0;
        }
        if ((object *)p == o)
            return 0;
        object *next = object_attr_getobj(o, csym_patcher);
        if (next == o)
            return 0;
        o = next;
    }
    return 0;
}

long patcher_eachdo(t_jpatcher_traversefn fn, void *arg)
{
    plixclass *c = class_findbyname(csym_nobox, gensym("jwind"));
    method m = c ? class_method(c, gensym("iterate")) : nullptr;
    if (!m || m == (method)method_false || !fn)
        return 0;
    t_hashtab *visited = hashtab_new(0);
    if (!visited)
        return 0;
    hashtab_flags(visited, OBJ_FLAG_REF);
    legacy_eachdo record{fn, arg, visited};
    ((legacy_iteratefn)(void (*)(void))m)(nullptr, legacy_eachwindow, &record);
    hashtab_chuck(visited);
    return 0;
}

long patcher_boxname(void *, t_jbox *box, symbol **name)
{
    if (!box || !name)
        return -1;
    *name = jbox_get_varname(box);
    return 0;
}

PLIX_EXTERN_C_END
