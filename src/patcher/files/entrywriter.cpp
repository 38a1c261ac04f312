/*
** The direct entries of a file's elements (entrywriter.h): members kept in the dictionary's order and written
** with the JSON writer's dictionary layout. A direct entry's held dictionary holds exactly its HELD members,
** and the pool and texts only grow while one element is made. Main thread only.
*/
#include "patcher/files/entrywriter.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_records.h"

#include <cassert>
#include <cstring>
#include <new>
#include <string>

namespace patcher_entry {

namespace {

// The one entry kept for reuse; null before the first give_back and while it is taken.
direct_entry *s_spare_entry;
// Points into the innermost live walk_scope, so it must be put back before that object goes away.
walk_context *s_walk;

} // namespace

long imprint_of(t_jpatcher *p)
{
    // The attribute is looked up first, so a patcher without it reads as 0; any nonzero setting
    // becomes 1.
    return p && object_attr_get(p, csym_imprint) ? object_attr_getlong(p, csym_imprint) != 0 : 0;
}

const walk_context *current_walk()
{
    return s_walk;
}

// The initializer stores the old s_walk as outer before the body replaces it; the destructor
// relies on that link.
walk_scope::walk_scope(t_jpatcher *p) : context_{p, imprint_of(p), s_walk}
{
    s_walk = &context_;
}

walk_scope::~walk_scope()
{
    assert(s_walk == &context_ && "walks end in the order they began");
    s_walk = context_.outer;
}

direct_entry::~direct_entry()
{
    if (held)
        object_free(held);
}

// The vectors keep their room and the held dictionary is emptied rather than freed, so the next
// element can reuse them.
void direct_entry::clear()
{
    members.clear();
    pool.clear();
    texts.clear();
    if (held && dictionary_getentrycount(held) > 0)
        dictionary_clear(held);
    failed = false;
}

direct_member *direct_entry::put(symbol *k, direct_member::kind_t kind)
{
    // A key changing from HELD to another kind must leave the dictionary too, or the check in
    // write_element fails.
    if (kind != direct_member::HELD && held && dictionary_getentrycount(held) > 0 && dictionary_hasentry(held, k))
        dictionary_deleteentry(held, k);
    for (direct_member &m : members)
        if (m.key == k) {
            // Only the kind changes here: first and count are the caller's to set, and the old
            // value's atoms or bytes stay behind unused until clear.
            m.kind = kind;
            return &m;
        }
    try {
        members.push_back({kind, k, 0, 0});
    } catch (const std::bad_alloc &) {
        failed = true;
        return nullptr;
    }
    return &members.back();
}

// Members store indexes rather than pointers because the pool may move as it grows. With 3 atoms
// in the pool and ac 2, the size becomes 5, so first is 3 and count is 2.
void direct_entry::put_atoms(symbol *k, direct_member::kind_t kind, long ac, const atom *av)
{
    try {
        pool.insert(pool.end(), av, av + ac);
    } catch (const std::bad_alloc &) {
        failed = true;
        return;
    }
    if (direct_member *m = put(k, kind)) {
        m->first = pool.size() - (size_t)ac;
        m->count = (size_t)ac;
    }
}

void entry_sink::atom_member(symbol *k, atom *a)
{
    if (d)
        dictionary_appendatom(d, k, a);
    else
        e->put_atoms(k, direct_member::ATOM, 1, a);
}

void entry_sink::sym(symbol *k, symbol *v)
{
    atom a;
    atom_setsym(&a, v);
    atom_member(k, &a);
}

void entry_sink::lng(symbol *k, t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    atom_member(k, &a);
}

void entry_sink::text(symbol *k, const char *t)
{
    if (d)
        dictionary_appendstring(d, k, t);
    else
        text(k, t ? t : "", std::strlen(t ? t : ""));
}

void entry_sink::text(symbol *k, const char *t, size_t n)
{
    assert(std::memchr(t, 0, n) == nullptr && "a text holds no zero byte");
    if (d) {
        dictionary_appendstring(d, k, std::string(t, n).c_str());
        return;
    }
    try {
        // The zero byte lets the writer take a pointer into texts as a C string. With 10 bytes
        // stored, "abc" brings the size to 14: first is 10 and count is 4.
        e->texts.append(t, n).push_back('\0');
    } catch (const std::bad_alloc &) {
        e->failed = true;
        return;
    }
    if (direct_member *m = e->put(k, direct_member::TEXT)) {
        m->first = e->texts.size() - n - 1;
        m->count = n + 1;
    }
}

void entry_sink::atoms(symbol *k, long ac, atom *av)
{
    // A count of zero makes an empty array member. A negative count, or a null av with a positive
    // one, adds nothing and does not mark the entry failed.
    if (d)
        dictionary_appendatoms(d, k, ac, av);
    else if (ac >= 0 && (ac == 0 || av))
        e->put_atoms(k, direct_member::ATOMS, ac, av);
}

void entry_sink::attribute(symbol *k, symbol *name, object *o, long frozen)
{
    if (d) {
        dictionary_appendattribute_frozen(d, k, name, frozen, o);
        return;
    }
    object *attr = object_attr_get(o, name);
    // An object without the attribute adds no member, and this is no failure.
    if (!attr)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (frozen)
        object_attr_getvalueof_frozen(o, name, 0, &ac, &av);
    else
        object_attr_getvalueof(o, name, &ac, &av);
    value(k, ac, av, object_classname(attr) == csym_attr_offset_array);
    // The buffer can go now, because value has copied the atoms into the pool or cloned them into
    // the held dictionary.
    sysmem_freeptr(av);
}

void entry_sink::value(symbol *k, long ac, atom *av, bool arraykind)
{
    assert(e && !d && "values already read go to a direct entry");
    // An empty value adds no member. One atom of an array-kind attribute becomes an array of one,
    // while one atom of another attribute stands alone.
    if (ac > 0 && av) {
        // The dictionary's choice: a list, or an attribute of the array kind, is an array; one atom is itself.
        const bool array = ac > 1 || arraykind;
        bool objects = false;
        for (long i = 0; i < ac && !objects; i++)
            objects = av[i].a_type == A_OBJ;
        // A single object among the atoms sends the whole value to the held dictionary, since the
        // pool holds plain copies only.
        if (!objects) {
            e->put_atoms(k, array ? direct_member::ATOMS : direct_member::ATOM, ac, av);
        } else if (t_dictionary *h = step_begin()) {   // stored (cloned) as the dictionary stores them
            if (array)
                dictionary_appendatoms_flags(h, k, ac, av, DICTIONARY_FLAG_OWNEDCLONE);
            else
                dictionary_appendatom_flags(h, k, av, DICTIONARY_FLAG_OWNEDCLONE);
            step_end();
        }
    }
}

t_dictionary *entry_sink::step_begin()
{
    if (d)
        return d;
    if (!e->held) {
        e->held = dictionary_new();
        if (!e->held) {
            e->failed = true;
            return nullptr;
        }
        dictionary_readonly(e->held, 1);   // only this thread sees it
    }
    // step_end compares against this count to find what the step added, so each step needs its own
    // step_begin.
    e->heldcount = (long)dictionary_getentrycount(e->held);
    return e->held;
}

void entry_sink::step_end()
{
    if (d || !e->held || (long)dictionary_getentrycount(e->held) <= e->heldcount)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(e->held, &n, &keys) != PLIX_ERR_NONE) {
        e->failed = true;
        return;
    }
    // New keys come after the old ones in the ordered list: with 2 entries before and 5 now, keys
    // 2 to 4 become members. A key already present as another kind turns HELD in its old place.
    for (long i = e->heldcount; i < n; i++)
        e->put(keys[i], direct_member::HELD);
    dictionary_freekeys(e->held, n, keys);
}

// Null when a new entry cannot be made. A spare needs no clearing here, since give_back emptied
// it.
direct_entry *take_entry()
{
    direct_entry *e = s_spare_entry ? s_spare_entry : new (std::nothrow) direct_entry;
    s_spare_entry = nullptr;
    return e;
}

void give_back(direct_entry *e)
{
    if (!e)
        return;
    e->clear();
    // When uses nest, the inner entry comes back first and becomes the spare; the outer one then
    // finds the place filled and is deleted.
    if (s_spare_entry)
        delete e;
    else
        s_spare_entry = e;
}

long write_element(direct_entry &e, symbol *itemkey, t_jsonwriter *w, const char *before)
{
#ifndef NDEBUG
    size_t heldmembers = 0;
    for (const direct_member &m : e.members)
        heldmembers += m.kind == direct_member::HELD ? 1 : 0;
    assert((e.failed || heldmembers == (size_t)(e.held ? dictionary_getentrycount(e.held) : 0)) &&
           "the held dictionary holds exactly the held members");
#endif
    // An incomplete entry is refused before anything reaches the writer.
    if (e.failed || !w)
        return -1;
    std::vector<t_jsonwriter_member> &out = e.written;
    out.clear();
    try {
        out.reserve(e.members.size());
    } catch (const std::bad_alloc &) {
        return -1;
    }
    // The pointers gathered here lead into the pool, the texts and the held dictionary, so nothing
    // may be added to the entry until the writer has returned.
    for (const direct_member &m : e.members) {
        t_jsonwriter_member j = {m.key, JSONWRITER_ATOM, 0, nullptr, nullptr};
        switch (m.kind) {
        case direct_member::ATOM:
            j.av = &e.pool[m.first];
            break;
        case direct_member::ATOMS:
            j.kind = JSONWRITER_ATOMS;
            j.ac = (long)m.count;
            // Pointer arithmetic rather than indexing, because an empty array added last has first
            // equal to the pool's size, where no atom exists.
            j.av = e.pool.data() + m.first;
            break;
        case direct_member::TEXT:
            j.kind = JSONWRITER_TEXT;
            j.text = e.texts.data() + m.first;
            break;
        case direct_member::HELD: {
            t_dictionary_entry *held = e.held ? dictionary_getentry(e.held, m.key) : nullptr;
            if (!held)
                return -1;   // the held dictionary lost a member: the entry would be incomplete
            // The kind stays JSONWRITER_ATOM even for a held array, as the dictionary entry keeps
            // its value in one atom.
            j.av = &held->value;
            break;
        }
        }
        out.push_back(j);   // room was made above
    }
    // The leading text goes out only after the members are gathered, so the earlier failures leave
    // the writer's text untouched.
    if (before && jsonwriter_writeraw(w, before, (long)std::strlen(before)) != PLIX_ERR_NONE)
        return -1;
    return jsonwriter_writeentry(w, itemkey, (long)out.size(), out.data()) == PLIX_ERR_NONE ? 0 : -1;
}

} // namespace patcher_entry
