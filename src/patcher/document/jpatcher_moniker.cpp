/*
** Monikers: small read-only dictionaries that name a box, the object in a box, a cord or a patcher by ids
** rather than by pointer, so a recorded edit still finds its target after it was freed and made again under
** the same id. Also the name-change table a paste keeps while it renames boxes, and the box path of a
** patcher. Main thread only; nothing here posts, and resolving never makes anything.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <string>

namespace {

using patcher_private::named;

bool is_dictionary(object *o)
{
    return o && object_classname_compare(o, csym_dictionary);
}

t_dictionary *moniker_new(const char *type)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    dictionary_readonly(d, 1); // a moniker is never shared between threads: no locking
    dictionary_appendsym(d, csym_type, gensym(type));
    assert(dictionary_getorderedkey(d, 0) == csym_type);   // the first key of every moniker
    return d;
}

symbol *getsym(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    if (!dictionary_hasentry(d, gensym(key)) || dictionary_getsym(d, gensym(key), &s) != 0)
        return nullptr;
    return s;
}

bool getlong(t_dictionary *d, const char *key, t_atom_long *v)
{
    return dictionary_hasentry(d, gensym(key)) && dictionary_getlong(d, gensym(key), v) == 0;
}

/* The id of an object that names itself: a box's own id, else an "id" attribute the object answers. */
symbol *own_id(object *o)
{
    plixclass *c = object_class(o);
    if (c && (c->c_flags & CLASS_FLAG_BOX))
        return jbox_get_id((t_jbox *)o);
    if (!object_attr_get(o, csym_id))
        return nullptr;
    symbol *s = object_attr_getsym(o, csym_id);
    return named(s) ? s : nullptr;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- making and resolving */

struct _dictionary *jpatcher_monikerforobject(t_jpatcher *x, object *o)
{
    if (!x || !o)
        return nullptr;
    if (object_classname_compare(o, csym_jpatchline)) {
        auto *l = (t_jpatchline *)o;
        symbol *id1 = jbox_get_id(jpatchline_get_box1(l));
        symbol *id2 = jbox_get_id(jpatchline_get_box2(l));
        // A cord with a loose end cannot be found again by its ends.
        if (!named(id1) || !named(id2))
            return nullptr;
        t_dictionary *d = moniker_new("jpatchline");
        if (!d)
            return nullptr;
        dictionary_appendsym(d, csym_box1, id1);
        dictionary_appendlong(d, csym_outletnum, jpatchline_get_outletnum(l));
        dictionary_appendsym(d, csym_box2, id2);
        dictionary_appendlong(d, csym_inletnum, jpatchline_get_inletnum(l));
        return d;
    }
    if (object_classname_compare(o, csym_jpatcher)) {
        symbol *id = ((t_jpatcher *)o)->p_patcherid;
        if (!named(id))
            return nullptr;
        t_dictionary *d = moniker_new("jpatcher");
        if (d)
            dictionary_appendsym(d, csym_id, id);
        return d;
    }
    t_dictionary *d = moniker_new("jbox");
    if (!d)
        return nullptr;
    if (symbol *id = own_id(o)) {
        dictionary_appendsym(d, csym_id, id);
        return d;
    }
    object *box = nullptr;
    if (object_obex_lookup(o, csym_pound_B, &box) == 0 && box && named(jbox_get_id((t_jbox *)box))) {
        dictionary_appendsym(d, csym_id, jbox_get_id((t_jbox *)box));
        dictionary_appendlong(d, csym_isfirstin, 1);
        return d;
    }
    object_free(d);
    return nullptr;
}

object *jpatcher_objectformoniker(t_jpatcher *x, object *moniker)
{
    if (!is_dictionary(moniker))
        return moniker; // a plain object stands for itself
    auto *d = (t_dictionary *)moniker;
    symbol *type = getsym(d, "type");
    if (!type)
        return nullptr;
    if (type == csym_jbox) {
        t_jbox *b = jpatcher_getboxfromid(x, getsym(d, "id"));
        if (!b)
            return nullptr;
        t_atom_long firstin = 0;
        if (getlong(d, "isfirstin", &firstin) && firstin)
            return jbox_getobject(b);
        return (object *)b;
    }
    if (type == csym_jpatchline) {
        t_atom_long outletnum = 0, inletnum = 0;
        if (!getlong(d, "outletnum", &outletnum) || !getlong(d, "inletnum", &inletnum))
            return nullptr;
        t_jbox *b1 = jpatcher_getboxfromid(x, getsym(d, "box1"));
        t_jbox *b2 = jpatcher_getboxfromid(x, getsym(d, "box2"));
        if (!b1 || !b2)
            return nullptr;
        return (object *)jpatcher_getpatchline(x, b1, (long)outletnum, b2, (long)inletnum);
    }
    if (type == csym_jpatcher)
        return (object *)jpatcher_getpatcherfromid(getsym(d, "id"));
    return nullptr;
}

/* ---------------------------------------------------------------- comparing */

long jpatcher_comparemonikers(void *, object *a, object *b)
{
    if (!a || !b)
        return 0;
    if (a == b)
        return 1;
    if (!is_dictionary(a) || !is_dictionary(b))
        return 0;
    auto *da = (t_dictionary *)a;
    auto *db = (t_dictionary *)b;
    symbol *ta = getsym(da, "type");
    if (!ta || ta != getsym(db, "type"))
        return 0;
    if (ta == csym_jbox) {
        symbol *ia = getsym(da, "id");
        return named(ia) && ia == getsym(db, "id");
    }
    if (ta == csym_jpatchline) {
        symbol *a1 = getsym(da, "box1"), *a2 = getsym(da, "box2");
        if (!named(a1) || !named(a2) || a1 != getsym(db, "box1") || a2 != getsym(db, "box2"))
            return 0;
        t_atom_long ao = 0, ai = 0, bo = 0, bi = 0;
        if (!getlong(da, "outletnum", &ao) || !getlong(da, "inletnum", &ai) || !getlong(db, "outletnum", &bo) ||
            !getlong(db, "inletnum", &bi))
            return 0;
        return ao == bo && ai == bi;
    }
    return 0; // patcher monikers compare equal only as the same dictionary
}

long jpatcher_compareboxatoms(void *, atom *a, atom *b)
{
    if (!a || !b)
        return 0;
    if (atom_gettype(a) == A_OBJ && atom_gettype(b) == A_OBJ) {
        auto *oa = (object *)atom_getobj(a);
        auto *ob = (object *)atom_getobj(b);
        if (!is_dictionary(oa) || !is_dictionary(ob))
            return oa == ob;
        symbol *ia = getsym((t_dictionary *)oa, "id");
        return ia && ia == getsym((t_dictionary *)ob, "id");
    }
    if (atom_gettype(a) == A_SYM && atom_gettype(b) == A_SYM)
        return atom_getsym(a) == atom_getsym(b);
    return 0;
}

/* ---------------------------------------------------------------- patchers */

t_jpatcher *jpatcher_frompatcherid(symbol *patcherid)
{
    return jpatcher_getpatcherfromid(patcherid);
}

symbol *jpatcher_get_boxpath(t_jpatcher *x)
{
    symbol *empty = csym_emptyname;
    if (!x)
        return empty;
    if (x->p_box) {
        symbol *path = jbox_get_boxpath(x->p_box);
        return path ? path : empty;
    }
    object *assoc = x->p_association;
    if (!assoc)
        return empty;
    object *box = nullptr;
    if (object_obex_lookup(assoc, csym_pound_B, &box) != 0 || !box) {
        box = nullptr;
        object *owner = object_attr_get(assoc, csym_owner) ? object_attr_getobj(assoc, csym_owner) : nullptr;
        if (!owner || object_obex_lookup(owner, csym_pound_B, &box) != 0)
            box = nullptr;
    }
    if (!box)
        return empty;
    symbol *path = jbox_get_boxpath((t_jbox *)box);
    if (!path)
        return empty;
    if (!zgetfn(assoc, csym_getindex))
        return path;
    auto index = (t_atom_long)(t_ptr_int)object_method(assoc, csym_getindex, x);
    if (index < 0)
        return path;
    // A growing string: box paths have no length limit.
    std::string s(path->s_name);
    s += '.';
    s += std::to_string((long long)index);
    return gensym(s.c_str());
}

/* ---------------------------------------------------------------- the name-change table */

void jpatcher_appendnamechange(t_jpatcher *x, symbol *oldname, symbol *newname)
{
    // Only while a paste keeps the table; outside one a rename has nothing to be remembered for.
    if (!x || !x->p_namechanges || !oldname || !newname)
        return;
    dictionary_appendsym(x->p_namechanges, oldname, newname);
}

symbol *jpatcher_getnamechange(t_jpatcher *x, symbol *s)
{
    symbol *changed = nullptr;
    if (!x || !x->p_namechanges || !s || !dictionary_hasentry(x->p_namechanges, s))
        return s;
    if (dictionary_getsym(x->p_namechanges, s, &changed) != 0 || !changed)
        return s;
    return changed;
}

long jpatcher_getnewobjectssize(t_jpatcher *x)
{
    if (!x || !x->p_newobjlog)
        return 0;
    return (long)linklist_getsize(x->p_newobjlog);
}

} // extern "C"
