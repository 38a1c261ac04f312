/*
** The object list: making, comparing, asking every entry and doing the same to every entry. The list only
** reads its entries through the calls below; each entry's patcher is found through the box it belongs to
** (its "#B"), so nothing here walks a patcher. Freezing, adding and deleting record themselves in an open
** transaction of the entry's patcher, which the plain kernel calls cannot. Main thread only.
*/
#include "objects/properties/objectlist.h"

#include "app/appobject/appobject.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/defaults/objdefaults.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace {

// Null until objectlist_class first succeeds; read through that function, not directly.
plixclass *s_objectlist_class = nullptr;

/* The most bytes a "helpname" answer may write, its terminating zero included. */
const size_t k_objectlist_helpname_bytes = 512;

// Makes and registers the class on the first call and answers the same pointer afterwards. When
// class_new fails nothing is stored, so the next call tries again.
plixclass *objectlist_class()
{
    if (s_objectlist_class)
        return s_objectlist_class;
    plixclass *c = class_new("objectlist", nullptr, PLIX_METHOD(objectlist_free), (long)sizeof(t_objectlist),
                             nullptr, 0);
    if (!c)
        return nullptr;
    class_register(csym_nobox, c);
    s_objectlist_class = c;
    return c;
}

// Run after a list is made or shortened. Code that changes count or objects must change both
// together: a count of 0 goes with a null array, and a positive count with an allocated one.
void ol_check(const t_objectlist *x)
{
    assert(x->count >= 0 && "an object list never holds a negative count");
    assert((x->count == 0) == (x->objects == nullptr) && "the entry array exists exactly for a non-empty list");
    (void)x;
}

// A null list counts as empty. Most calls below test this before they touch x->count or
// x->objects, which is why they accept a null list.
bool ol_empty(const t_objectlist *x)
{
    return !x || x->count <= 0;
}

/* The box an object belongs to (a box answers itself), or null. */
t_jbox *ol_box_of(object *o)
{
    object *b = nullptr;
    if (!o || object_obex_lookup(o, csym_pound_B, &b) != PLIX_ERR_NONE || !b)
        return nullptr;
    return reinterpret_cast<t_jbox *>(b);
}

// A box finds itself under "#B" while an inner object finds the box around it, so comparing the
// answer with the object tells the two apart.
bool ol_is_box(object *o)
{
    return o && ol_box_of(o) == reinterpret_cast<t_jbox *>(o);
}

bool ol_is_patcher(object *o)
{
    return o && object_classname(o) == csym_jpatcher;
}

bool ol_is_cord(object *o)
{
    return o && object_classname(o) == csym_jpatchline;
}

/* The patcher an entry lives in: a patcher itself, a cord's, a box's or the box's of an inner object. */
t_jpatcher *ol_patcher_of(object *o)
{
    // Patchers and cords are told by class name before the box lookup. A patcher entry thus
    // answers itself, whether or not it also has a box to be found.
    if (ol_is_patcher(o))
        return reinterpret_cast<t_jpatcher *>(o);
    if (ol_is_cord(o))
        return reinterpret_cast<t_jpatchline *>(o)->l_patcher;
    t_jbox *b = ol_box_of(o);
    return b ? jbox_get_patcher(b) : nullptr;
}

/* The editing controller of the entry's patcher when it has a transaction open, else null. */
t_jpatchercontroller *ol_recording_controller(object *o)
{
    // A null answer has several causes: no patcher, no controller, or no open transaction. The
    // callers treat them alike: they make the change and record nothing.
    t_jpatcher *p = ol_patcher_of(o);
    auto *c = p ? reinterpret_cast<t_jpatchercontroller *>(jpatcher_get_controller(p)) : nullptr;
    return c && c->c_opencommand ? c : nullptr;
}

// Reads x->count without a test, so callers rule out a null list first. The atoms carry the entry
// pointers in list order, which is the form the patcher controller calls take their targets in.
std::vector<atom> ol_entry_atoms(const t_objectlist *x)
{
    std::vector<atom> v((size_t)x->count);
    for (long i = 0; i < x->count; i++)
        atom_setobj(&v[(size_t)i], x->objects[i]);
    return v;
}

/* The display name of one object: its "helpname" answer, else its class name. */
symbol *ol_display_name(object *o)
{
    // The method is looked up first, so an object without a "helpname" method is not sent the
    // message.
    if (o && zgetfn(o, csym_helpname)) {
        // The buffer is one byte longer than the limit and starts zeroed, and its last byte is set
        // to zero again after the call, so gensym finds an end even when the answer fills the
        // limit. An answer left empty falls through to the class name.
        std::vector<char> buf(k_objectlist_helpname_bytes + 1, 0);
        object_method(o, csym_helpname, buf.data());
        buf[k_objectlist_helpname_bytes] = 0;
        if (buf[0])
            return gensym(buf.data());
    }
    return object_classname(o);
}

/* The names of x's attributes that keep(name) accepts, in x's order, as an allocated array. */
template <typename Keep> t_plixerr ol_kept_names(object *first, long *count, symbol ***names, Keep keep)
{
    // Filters the name array in place. The write index kept never runs ahead of the read index i,
    // so no name is overwritten before it has been tested: from A, B, C with B refused, C moves to
    // element 1 and the count is 2. The array then passes to the caller, who frees it.
    long n = 0;
    symbol **all = nullptr;
    if (object_attr_getnames(first, &n, &all) != PLIX_ERR_NONE)
        n = 0;
    long kept = 0;
    for (long i = 0; i < n; i++)
        if (all[i] && keep(all[i]))
            all[kept++] = all[i];
    // With nothing kept the array is freed here, so a count of 0 goes with a null pointer and
    // leaves the caller nothing to free.
    if (kept == 0) {
        sysmem_freeptr(all);
        all = nullptr;
    }
    *count = kept;
    *names = all;
    return PLIX_ERR_NONE;
}

// An empty list answers 0, not 1, so "all" also means that there is at least one entry.
// objectlist_sameclass and objectlist_classname rely on this. Testing stops at the first entry
// that fails.
template <typename Test> long ol_all_entries(t_objectlist *x, Test test)
{
    if (ol_empty(x))
        return 0;
    for (long i = 0; i < x->count; i++)
        if (!test(x->objects[i]))
            return 0;
    return 1;
}

// Stops at the first entry that passes; a null or empty list answers 0.
template <typename Test> long ol_any_entry(t_objectlist *x, Test test)
{
    for (long i = 0; !ol_empty(x) && i < x->count; i++)
        if (test(x->objects[i]))
            return 1;
    return 0;
}

/* 1 when the object's current value of the attribute differs from the object-defaults value. */
bool ol_deviates_from_default(object *o, symbol *attrname)
{
    long dc = 0;
    atom *dv = nullptr;
    char owned = 0;
    // An attribute for which no default can be fetched does not count as deviating. The call also
    // reports through owned whether the default's atoms have to be freed here.
    if (defaults_attr_getvalueof(o, attrname, &dc, &dv, &owned) != PLIX_ERR_NONE)
        return false;
    long cc = 0;
    atom *cv = nullptr;
    object_attr_getvalueof(o, attrname, &cc, &cv);
    // Different lengths settle the question without comparing values. The loop runs only when both
    // counts are equal, so its bound cc holds for dv as well.
    bool differs = cc != dc;
    for (long i = 0; !differs && i < cc; i++)
        differs = !atom_equal(cv + i, dv + i);
    sysmem_freeptr(cv);
    if (owned)
        sysmem_freeptr(dv);
    return differs;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- making and comparing */

t_objectlist *objectlist_new(long count, object **refs)
{
    // A count of 0 is valid and gives a list with a null array; only a negative count is refused.
    if (count < 0)
        return nullptr;
    auto *x = static_cast<t_objectlist *>(object_alloc(objectlist_class()));
    if (!x)
        return nullptr;
    x->count = 0;
    x->objects = nullptr;
    if (count > 0) {
        // The memory is cleared because refs may be null: the entries then read as null until the
        // caller fills them, as objectlist_new_fromatoms and objectlist_fromboxobjectlist do.
        x->objects = reinterpret_cast<object **>(sysmem_newptrclear((t_ptr_size)count * sizeof(object *)));
        if (!x->objects) {
            object_free(x);
            return nullptr;
        }
        if (refs)
            std::memcpy(x->objects, refs, (size_t)count * sizeof(object *));
        // Set only once the array exists. On the failure path above, object_free therefore meets a
        // list with count 0 and a null array.
        x->count = count;
    }
    ol_check(x);
    return x;
}

t_objectlist *objectlist_new_fromatoms(long count, atom *atoms, long byint)
{
    if (count < 0 || (count > 0 && !atoms))
        return nullptr;
    t_objectlist *x = objectlist_new(count, nullptr);
    // With byint set, each atom's integer is taken as the address of the object; otherwise the
    // atom is read as an object atom. The loop condition also covers a list that could not be
    // made.
    for (long i = 0; x && i < count; i++)
        x->objects[i] = byint ? reinterpret_cast<object *>((t_ptr_int)atom_getlong(atoms + i))
                              : static_cast<object *>(atom_getobj(atoms + i));
    return x;
}

// This is the free function given to class_new, so it releases what the list holds and not x
// itself. The list owns the array of references but not the objects in it, which are left alone.
void objectlist_free(t_objectlist *x)
{
    if (!x)
        return;
    sysmem_freeptr(x->objects);
    x->objects = nullptr;
    x->count = 0;
}

t_plixerr objectlist_toatoms(t_objectlist *x, long *count, atom **atoms)
{
    if (!count || !atoms)
        return PLIX_ERR_GENERIC;
    // Only the count is written for an empty list; *atoms keeps the value it had, so a caller has
    // to go by the count.
    if (ol_empty(x)) {
        *count = 0;
        return PLIX_ERR_NONE;
    }
    return atom_answer_objs(count, atoms, x->count, reinterpret_cast<void *const *>(x->objects));
}

// Compares entry by entry, so order matters: A, B is not the same as B, A. objectlist_matchlist
// ignores order. Two null lists answer 0 here, while two empty ones answer 1.
long objectlist_same(t_objectlist *a, t_objectlist *b)
{
    if (!a || !b || a->count != b->count)
        return 0;
    for (long i = 0; i < a->count; i++)
        if (a->objects[i] != b->objects[i])
            return 0;
    return 1;
}

// Order matters here too. An atom that is not of type A_OBJ fails the comparison whatever value it
// holds.
long objectlist_atom_sameobjects(t_objectlist *x, long count, atom *atoms)
{
    if (!x || x->count != count || (count > 0 && !atoms))
        return 0;
    for (long i = 0; i < count; i++)
        if (atom_gettype(atoms + i) != A_OBJ || atom_getobj(atoms + i) != x->objects[i])
            return 0;
    return 1;
}

long objectlist_matchlist(t_objectlist *x, long count, object **refs)
{
    // A null list counts as one with no entries, so it matches a count of 0.
    const long have = x ? x->count : 0;
    if (have != count || (count > 0 && !refs))
        return 0;
    // Must come before the vectors are built, since x may still be null at this point. Beyond it
    // the count is positive and equal to the list's own, so x and refs both exist.
    if (count == 0)
        return 1;
    // As many of each: a list of A, B does not match A, A, though every reference occurs in it.
    std::vector<object *> mine(x->objects, x->objects + count), theirs(refs, refs + count);
    // Sorting copies makes the comparison independent of order and leaves both callers' arrays as
    // they were. A, B and B, A match; A, A, B and A, B, B do not.
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    return mine == theirs ? 1 : 0;
}

long objectlist_contains(t_objectlist *x, object *o)
{
    for (long i = 0; !ol_empty(x) && i < x->count; i++)
        if (x->objects[i] == o)
            return 1;
    return 0;
}

long objectlist_count(t_objectlist *x)
{
    return x ? x->count : 0;
}

object *objectlist_getfirst(t_objectlist *x)
{
    return ol_empty(x) ? nullptr : x->objects[0];
}

// Class names are symbols, so comparing pointers is enough. An empty list has no common class and
// answers 0.
long objectlist_sameclass(t_objectlist *x)
{
    if (ol_empty(x))
        return 0;
    symbol *first = object_classname(x->objects[0]);
    return ol_all_entries(x, [first](object *o) { return object_classname(o) == first; });
}

// The first entry is read only after objectlist_sameclass has answered 1, which it does only for a
// list with entries.
symbol *objectlist_classname(t_objectlist *x)
{
    return objectlist_sameclass(x) ? object_classname(x->objects[0]) : nullptr;
}

t_objectlist *objectlist_fromboxobjectlist(t_objectlist *boxes)
{
    const long n = boxes ? boxes->count : 0;
    t_objectlist *x = objectlist_new(n, nullptr);
    for (long i = 0; x && i < n; i++) {
        object *o = boxes->objects[i];
        // Each box is replaced by its inner object at the same index, and other entries are
        // carried over as they are. The result is a new list for the caller to free; a null input
        // gives an empty list, not null.
        x->objects[i] = ol_is_box(o) ? jbox_get_object(o) : o;
    }
    return x;
}

void objectlist_remove(t_objectlist *x, object *o)
{
    if (ol_empty(x))
        return;
    // Searches from the end and removes one occurrence only: taking A out of A, B, A leaves A, B.
    // An object that is not in the list changes nothing.
    for (long i = x->count - 1; i >= 0; i--) {
        if (x->objects[i] != o)
            continue;
        // Closes the gap by moving the entries behind it. With 4 entries and i at 1, the last 2
        // move down one place; when i is the last entry, 0 bytes move.
        std::memmove(x->objects + i, x->objects + i + 1, (size_t)(x->count - i - 1) * sizeof(object *));
        // Taking out the only entry also frees the array, because an empty list must have a null
        // one.
        if (--x->count == 0) {
            sysmem_freeptr(x->objects);
            x->objects = nullptr;
        }
        ol_check(x);
        return;
    }
}

symbol *objectlist_objectname(t_objectlist *x, long inner, long blank)
{
    if (ol_empty(x))
        return csym_emptyname;
    symbol *name = nullptr;
    for (long i = 0; i < x->count; i++) {
        object *o = x->objects[i];
        // With inner set, a box is named after the object inside it, unless its b_inspectbox flag
        // asks for the box itself.
        if (inner && ol_is_box(o) && !reinterpret_cast<t_jbox *>(o)->b_inspectbox)
            o = jbox_get_object(o);
        symbol *s = ol_display_name(o);
        // The first name that differs ends the search, so names need no counting. Entries named A,
        // A, B stop at the third: blank set gives the empty name, otherwise the translated text
        // "multiple objects". A is returned only when every entry agrees.
        if (name && s != name)
            return blank ? csym_emptyname : gensym_tr("multiple objects");
        name = s;
    }
    return name;
}

/* ---------------------------------------------------------------- common attributes */

t_plixerr objectlist_getcommonboxattributes(t_objectlist *x, long *count, symbol ***names)
{
    if (!count || !names)
        return PLIX_ERR_GENERIC;
    *count = 0;
    *names = nullptr;
    if (ol_empty(x))
        return PLIX_ERR_NONE;
    object *first = x->objects[0];
    // A single entry needs only the inspectable test. The comparison with other entries, and with
    // it the refusal of unique attributes, applies from two entries on.
    if (x->count == 1)
        return ol_kept_names(first, count, names, [first](symbol *s) { return object_attr_inspectable(first, s) != 0; });
    return ol_kept_names(first, count, names, [x](symbol *s) {
        // Starts at 1 because the candidate names already come from entry 0. One entry that lacks
        // the attribute, does not show it or marks it unique is enough to drop the name.
        for (long i = 1; i < x->count; i++) {
            object *o = x->objects[i];
            if (!object_attr_get(o, s) || !object_attr_inspectable(o, s) || object_attr_unique(o, s))
                return false;
        }
        return true;
    });
}

t_plixerr objectlist_getcommonobjattributes(t_objectlist *x, long *count, symbol ***names)
{
    if (!count || !names)
        return PLIX_ERR_GENERIC;
    *count = 0;
    *names = nullptr;
    // An empty list also leaves here, because objectlist_sameclass answers 0 for it; objects[0] is
    // therefore read only when it exists. Mixed classes and patchers get a count of 0 and no
    // error.
    if (!objectlist_sameclass(x) || ol_is_patcher(x->objects[0]))
        return PLIX_ERR_NONE;
    // Only the first entry is asked, as all entries share its class by now.
    object *first = x->objects[0];
    return ol_kept_names(first, count, names, [first](symbol *s) { return object_attr_inspectable(first, s) != 0; });
}

/* ---------------------------------------------------------------- doing to every entry */

void objectlist_attach(t_objectlist *x, object *client)
{
    // A null client or an empty list makes the loop end before its first pass. objectlist_detach
    // is the counterpart and has to be given the same client while the list still holds the same
    // entries.
    for (long i = 0; client && !ol_empty(x) && i < x->count; i++)
        object_attach_byptr_register(client, x->objects[i], csym_box);
}

void objectlist_detach(t_objectlist *x, object *client)
{
    for (long i = 0; client && !ol_empty(x) && i < x->count; i++)
        object_detach_byptr(client, x->objects[i]);
}

void objectlist_attr_setvalueof(t_objectlist *x, symbol *attrname, long count, atom *atoms)
{
    if (ol_empty(x) || !attrname || count < 0 || (count > 0 && !atoms))
        return;
    for (long i = 0; i < x->count; i++) {
        object *o = x->objects[i];
        t_jpatcher *p = ol_patcher_of(o);
        t_jpatcher *top = p ? jpatcher_get_toppatcher(p) : nullptr;
        // Each entry gets its own event context, because entries may lie under different top
        // patchers. For an entry without a patcher top is null and the context is opened with
        // that.
        t_eventcontext *ec = eventcontext_begin(EVENTCONTEXT_KIND_UI, EVENTCONTEXT_VARIANT_NONE, (t_ptr_int)top,
                                                reinterpret_cast<object *>(top));
        // For a patcher entry p is the entry itself, so its own controller makes the change. Other
        // entries, and a patcher without a controller, take the plain attribute call.
        auto *c = ol_is_patcher(o) ? reinterpret_cast<t_jpatchercontroller *>(jpatcher_get_controller(p)) : nullptr;
        if (c)
            jpatchercontroller_setpatcherattr(c, attrname, count, atoms);
        else
            object_attr_setvalueof(o, attrname, count, atoms);
        // Ended only when one was begun, which keeps begin and end in pairs.
        if (ec)
            eventcontext_end();
    }
}

void objectlist_setattr(t_objectlist *x, symbol *attrname, struct _jpatchercontroller *c, long count,
                        atom *atoms)
{
    if (ol_empty(x) || !c || !attrname || count < 0 || (count > 0 && !atoms))
        return;
    // All entries go to the controller in one call, unlike objectlist_attr_setvalueof, which sets
    // them one at a time without the caller's controller.
    std::vector<atom> targets = ol_entry_atoms(x);
    // A lone dictionary atom is handed over as a dictionary; any other value, also a longer list
    // that starts with one, goes as plain atoms. The -1 stands where objectlist_setinherited
    // passes its inherit flag.
    if (count == 1 && atomisdictionary(atoms))
        jpatchercontroller_dictionary_setattr(c, attrname, static_cast<t_dictionary *>(atom_getobj(atoms)), -1,
                                              x->count, targets.data());
    else
        jpatchercontroller_setattr(c, x->count, targets.data(), attrname, -1, count, atoms);
}

void objectlist_setinherited(t_objectlist *x, symbol *attrname, struct _jpatchercontroller *c, long inherit)
{
    if (ol_empty(x) || !c || !attrname)
        return;
    for (long i = 0; i < x->count; i++) {
        object *o = x->objects[i];
        // The name is mapped for each entry separately, since the answer depends on the object as
        // well as on attrname. Reading and setting must both use the mapped name.
        symbol *mapped = object_attr_attrname_forstylemap(o, attrname);
        long ac = 0;
        atom *av = nullptr;
        // The caller gives no value, so the entry's present one is read and passed back along with
        // the inherit flag. The atoms are freed once the controller call has returned.
        object_attr_getvalueof(o, mapped, &ac, &av);
        atom target;
        atom_setobj(&target, o);
        jpatchercontroller_setattr(c, 1, &target, mapped, inherit, ac, av);
        sysmem_freeptr(av);
    }
}

object *objectlist_addattr(t_objectlist *x, symbol *attrname, symbol *type, long flags, long count, atom *atoms)
{
    if (ol_empty(x) || !attrname || !type || count < 0 || (count > 0 && !atoms))
        return nullptr;
    object *first = nullptr;
    for (long i = 0; i < x->count; i++) {
        object *o = x->objects[i];
        // The controller is looked up for each entry, as entries may belong to different patchers.
        // State is saved with 0 before the change and with 1 after it, and only while a
        // transaction is open.
        t_jpatchercontroller *c = ol_recording_controller(o);
        if (c)
            jpatchercontroller_saveinstanceattr(c, 0, o, attrname);
        object *a = attribute_new(attrname->s_name, type, flags, nullptr, nullptr);
        // An attribute that could not be added still belongs to this function and is freed here.
        // The remaining entries are still tried.
        if (!a || object_addattr(o, a) != PLIX_ERR_NONE) {
            if (a)
                object_free(a);
            continue;
        }
        // The value and the "instanceattr" mark are set by name on the object, so both have to
        // follow object_addattr, and both come before the second save so that it includes them.
        object_attr_setvalueof(o, attrname, count, atoms);
        object_attr_addattr_parse(o, attrname->s_name, "instanceattr", csym_long, 0, "1");
        if (c)
            jpatchercontroller_saveinstanceattr(c, 1, o, attrname);
        // Only entry 0 supplies the return value. Null therefore does not mean that no entry got
        // the attribute: entry 0 may have failed where later ones succeeded.
        if (i == 0)
            first = a;
    }
    return first;
}

void objectlist_deleteattr(t_objectlist *x, symbol *attrname)
{
    for (long i = 0; attrname && !ol_empty(x) && i < x->count; i++) {
        object *o = x->objects[i];
        t_jpatchercontroller *c = ol_recording_controller(o);
        if (c)
            jpatchercontroller_saveinstanceattr(c, 0, o, attrname);
        // Has to stay between the two saves: the first needs the attribute still present, the
        // second needs it gone.
        object_deleteattr(o, attrname);
        if (c)
            jpatchercontroller_saveinstanceattr(c, 1, o, attrname);
    }
}

void objectlist_freeze(t_objectlist *x, symbol *attrname, long on)
{
    for (long i = 0; attrname && !ol_empty(x) && i < x->count; i++) {
        object *o = x->objects[i];
        // The same before and after pair as for adding and deleting, but saved through
        // jpatchercontroller_savefreeze. The value of on is passed through, so freezing and
        // unfreezing take the same path.
        t_jpatchercontroller *c = ol_recording_controller(o);
        if (c)
            jpatchercontroller_savefreeze(c, 0, o, attrname);
        object_attr_freeze(o, attrname, on);
        if (c)
            jpatchercontroller_savefreeze(c, 1, o, attrname);
    }
}

void objectlist_attr_setunits(t_objectlist *x, symbol *attrname, symbol *units)
{
    for (long i = 0; !ol_empty(x) && i < x->count; i++)
        object_method(x->objects[i], csym_setunitsym, attrname, units);
}

void objectlist_notify(t_objectlist *x, symbol *msg, void *data)
{
    for (long i = 0; !ol_empty(x) && i < x->count; i++)
        object_notify(x->objects[i], msg, data);
}

void objectlist_redraw(t_objectlist *x)
{
    for (long i = 0; !ol_empty(x) && i < x->count; i++) {
        object *o = x->objects[i];
        // Patchers and cords are tested before the box lookup, as in ol_patcher_of. A cord is
        // redrawn by telling its patcher that the line changed, so a cord without a patcher is
        // skipped, as is an entry that has no box.
        if (ol_is_patcher(o)) {
            jpatcher_redraw(reinterpret_cast<t_jpatcher *>(o));
        } else if (ol_is_cord(o)) {
            auto *l = reinterpret_cast<t_jpatchline *>(o);
            if (l->l_patcher)
                jpatcher_linenotify(l->l_patcher, l, csym_linechanged);
        } else if (t_jbox *b = ol_box_of(o)) {
            // An inner object is no box: its box is redrawn for it.
            jbox_redraw(b);
        }
    }
}

void objectlist_show(t_objectlist *x)
{
    if (!ol_empty(x))
        g_appobject_seams.object_show(x->count, x->objects, nullptr);
}

void objectlist_apply(t_objectlist *x, symbol *attrname, struct _dictionary *d)
{
    if (ol_empty(x) || !attrname || !d)
        return;
    // The controller is found through the first entry's box and serves the whole list. When there
    // is none, the attributes are still applied, but outside a transaction.
    t_jbox *b = ol_box_of(x->objects[0]);
    t_jpatcher *p = b ? jbox_get_patcher(b) : nullptr;
    auto *c = p ? reinterpret_cast<t_jpatchercontroller *>(jpatcher_get_controller(p)) : nullptr;
    std::vector<atom> targets = ol_entry_atoms(x);
    if (c) {
        // The order matters: the transaction is opened, the old values of all entries are saved,
        // the dictionary is applied, the new values are saved, and then the transaction is closed.
        // The whole list thus forms one transaction.
        jpatchercontroller_begintransaction_localized(c, psym_pasteattr);
        jpatchercontroller_saveattr(c, 0, x->count, targets.data(), attrname);
    }
    for (long i = 0; i < x->count; i++)
        dictionary_applyattributes(d, x->objects[i], attrname);
    if (c) {
        jpatchercontroller_saveattr(c, 1, x->count, targets.data(), attrname);
        jpatchercontroller_endtransaction(c);
    }
}

/* ---------------------------------------------------------------- questions */

long objectlist_attr_allbasic(t_objectlist *x, symbol *attrname)
{
    return ol_all_entries(x, [attrname](object *o) { return object_attr_attr_getlong(o, attrname, psym_basic) != 0; });
}

long objectlist_attr_alljboxattr(t_objectlist *x, symbol *attrname)
{
    return ol_all_entries(x, [attrname](object *o) { return object_attr_jboxattr(o, attrname) != 0; });
}

long objectlist_attr_allsaveable(t_objectlist *x, symbol *attrname)
{
    return ol_all_entries(x, [attrname](object *o) { return object_attr_saveable(o, attrname) != 0; });
}

long objectlist_attr_anyfrozen(t_objectlist *x, symbol *attrname)
{
    return ol_any_entry(x, [attrname](object *o) { return object_attr_frozen(o, attrname) != 0; });
}

// Both conditions must hold for the same entry. A frozen entry that matches its frozen value and a
// second entry that is not frozen give 0 together.
long objectlist_attr_anyfrozen_deviating(t_objectlist *x, symbol *attrname)
{
    return ol_any_entry(x, [attrname](object *o) {
        return object_attr_frozen(o, attrname) && !frozen_comparevalue(o, attrname);
    });
}

long objectlist_attr_hasnameddefault_deviating(t_objectlist *x, symbol *attrname)
{
    return ol_any_entry(x, [attrname](object *o) {
        // The cheaper question comes first: values are fetched and compared only for an entry that
        // has a default for the attribute.
        return object_attr_hasdefault(o, attrname) && ol_deviates_from_default(o, attrname);
    });
}

t_plixerr objectlist_attr_getenumenabled(t_objectlist *x, symbol *attrname, long *count, atom **atoms)
{
    if (!count || !atoms)
        return PLIX_ERR_GENERIC;
    object *first = objectlist_getfirst(x);
    // Only the first entry is consulted, whatever the others would answer. Without an entry, a
    // name or the "enumenabled" attribute the count is 0 and *atoms is not written.
    if (!first || !attrname || !object_attr_attr_get(first, attrname, psym_enumenabled)) {
        *count = 0;
        return PLIX_ERR_NONE;
    }
    return object_attr_attr_getvalueof(first, attrname, psym_enumenabled, count, atoms);
}

long objectlist_allhavestyle(t_objectlist *x)
{
    // An empty list answers 1 here, against the 0 of ol_all_entries, so it has to be tested
    // separately. objectlist_anyhasstyle answers 0 for the same list.
    return ol_empty(x) ? 1 : ol_all_entries(x, [](object *o) { return object_hasstyle(o) != 0; });
}

long objectlist_anyhasstyle(t_objectlist *x)
{
    return ol_any_entry(x, [](object *o) { return object_hasstyle(o) != 0; });
}

} // extern "C"
