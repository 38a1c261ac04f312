/*
** The hub's persistent side: the "parameters" dictionary of a saved patcher and the cached copy a load keeps
** for the records that ask for their names by box path; values dictionaries and their JSON form; the blob of
** the values the device stores; file references; the order of the host remotes; the restore protocol (begin,
** settings into the restore table, end) and the return to the initial values.
** Invariants: a restore is open exactly while restore_table exists, and applying_table exists only inside an
** end; both tables own their atom arrays; each cached entry is handed out once; no text handed out outlives
** the hub (blob copies are the hub's until the next "getblob").
*/
#include "params/banks/param_banks.h"
#include "params/hub/hub_private.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "params/param_output.h"
#include "params/attrs/param_symbols.h"
#include "params/object/object_params.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace hub_private;

namespace hub_save {

constexpr int64_t NOTIFY_BIT = (int64_t)1 << 28;
constexpr int64_t FILEREF_VARIANT = 0x905 | NOTIFY_BIT;
constexpr int64_t ENDRESTORE_VARIANT = 0x904 | NOTIFY_BIT;

// Symbols are interned for good: looked up once, not at every entry of a walk over thousands.
struct save_keys {
    symbol *parameters = gensym("parameters");
    symbol *overrides = gensym("parameter_overrides");
    symbol *banks = gensym("parameterbanks");
    symbol *blob = gensym("blob");
    symbol *fileref = gensym("fileref");
    symbol *values = gensym("parameter_values");
    symbol *valueof = gensym("valueof");
    symbol *dictionary = gensym("dictionary");
    symbol *string = gensym("string");
};

const save_keys &keys()
{
    static const save_keys k;
    return k;
}

symbol *key_parameters() { return keys().parameters; }
symbol *key_overrides() { return keys().overrides; }
symbol *key_banks() { return keys().banks; }
symbol *key_blob() { return keys().blob; }
symbol *key_fileref() { return keys().fileref; }
symbol *key_values() { return keys().values; }
symbol *valueof_sym() { return keys().valueof; }
symbol *dictionary_sym() { return keys().dictionary; }
symbol *string_sym() { return keys().string; }

/* Walks the current list's records (in list order). */
template <typename F> void each_record(t_param_hub *x, F f)
{
    if (!x || !x->current || !x->current->list)
        return;
    t_linklist_walk w;
    linklist_walk_begin(x->current->list, &w);
    while (void *p = linklist_walk_next(&w))
        f((t_param_object *)p);
    linklist_walk_end(&w);
}

void gather_and_swap(t_param_hub *x)
{
    param_hub_gather(x, 0);
    param_hub_swap_data(x);
}

bool in_sequencer(t_param_object *r)
{
    return r->owner && object_parameter_is_in_Tarvix(r->owner);
}

bool in_plugin_edition(t_param_object *r)
{
    return r->owner && object_parameter_is_in_plixtilde(r->owner);
}

/* The device-stored test: the device keeps this record's value rather than host automation. */
bool device_stored(t_param_object *r)
{
    if (!r->owner)
        return false;
    if (r->type <= PARAM_TYPE_ENUM && r->visibility == PARAM_VIS_STORED)
        return true;
    if (r->visibility == PARAM_VIS_HIDDEN)
        return false;
    return r->type == PARAM_TYPE_BLOB || (r->type == PARAM_TYPE_FILE && !in_sequencer(r));
}

bool in_blob(t_param_object *r)
{
    return r->bogus == PARAM_BOGUS_INUSE && device_stored(r);
}

/* A File record whose path travels as a file reference. */
bool fileref_record(t_param_object *r)
{
    return r->type == PARAM_TYPE_FILE && (r->visibility == PARAM_VIS_HIDDEN || in_sequencer(r));
}

void owner_setvalue(t_param_object *r, long ac, atom *av)
{
    if (r->owner && ac > 0 && av)
        object_attr_setvalueof(r->owner, valueof_sym(), ac, av);
}

/* The owner's value as a file path, inside the file-reference setting state. */
void owner_setpath(t_param_object *r, symbol *path)
{
    atom a;
    atom_setsym(&a, path ? path : csym_emptyname);
    eventcontext_begin(EVENTCONTEXT_KIND_PARAMETER, FILEREF_VARIANT, (t_ptr_int)r, nullptr);
    owner_setvalue(r, 1, &a);
    eventcontext_end();
}

/* The automated value set back without writing it to the host: busy is raised around the setting. */
void set_automated(t_param_object *r, double linear)
{
    r->automation.value = linear;
    r->automation.increment = 0;
    __atomic_add_fetch(&r->busy, 1, __ATOMIC_ACQ_REL);
    param_object_parameter_settarvixval(r, linear);
    __atomic_sub_fetch(&r->busy, 1, __ATOMIC_ACQ_REL);
}

t_atomarray *owning_array(long ac, atom *av)
{
    t_atomarray *a = atomarray_new(ac, av);
    if (a)
        atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
    return a;
}

/* Stores ac atoms under name into a table of atom arrays (which owns them). */
void table_store(t_hashtab *t, symbol *name, long ac, atom *av)
{
    if (!t || !name)
        return;
    if (t_atomarray *a = owning_array(ac, av))
        hashtab_store(t, name, (object *)a);
}

void free_table(t_hashtab *&t)
{
    if (t)
        object_free(t);
    t = nullptr;
}

/* Stores a file path in the restore table or applies it at once. */
void apply_fileref(t_param_hub *x, t_param_object *r, symbol *path)
{
    if (x->restore_table) {
        atom a;
        atom_setsym(&a, path);
        table_store(x->restore_table, r->longname, 1, &a);
        return;
    }
    owner_setpath(r, path);
}

t_param_object *fileref_named(t_param_hub *x, const char *name)
{
    t_param_hub_data *d = x ? x->current : nullptr;
    if (!d || !d->fileref_table || !name)
        return nullptr;
    object *o = nullptr;
    if (hashtab_lookup(d->fileref_table, gensym(name), &o) != 0 || !o)
        return nullptr;
    auto *r = (t_param_object *)o;
    return r->owner && r->longname == gensym(name) ? r : nullptr;
}

void ensure_filerefs(t_param_hub *x)
{
    if (!x->current || x->current->fileref_count < 0)
        gather_and_swap(x);
}

t_dictionary *sub_dictionary(t_dictionary *d, symbol *key)
{
    object *o = nullptr;
    if (!d || dictionary_getdictionary(d, key, &o) != 0)
        return nullptr;
    return (t_dictionary *)o;
}

/* The box-path entries of a load's "parameters", each handed out once (and then gone). Kept as one array of
** their atoms and an open table of where each entry's atoms are, rather than as a dictionary: a copy of
** thousands of entries, and the removal of one, cost a walk; an allocation per entry cost as much as the copy.
** The table has a power of two of slots, at most half of them keyed; a slot keeps its key once its entry is
** handed out (marked taken), so that the keys placed past it are still found. */
struct cached_paths {
    /* Sixteen bytes, so that the table of ten thousand entries stays half the size for its walks. */
    struct slot {
        symbol *key;
        uint32_t at;
        uint32_t count : 31;
        uint32_t taken : 1;
    };
    static constexpr size_t most_atoms = UINT32_MAX;      // what at can reach
    static constexpr size_t most_count = (1u << 31) - 1;  // and count
    std::vector<atom> atoms;
    std::vector<slot> slots;
    size_t keyed = 0, left = 0;   // keys in the table, and those not handed out yet
    unsigned shift = 60;

    explicit cached_paths(size_t entries)
    {
        size_t n = 16;
        while (n < 2 * entries)
            n *= 2;
        set_shift(n);
        slots.assign(n, slot{nullptr, 0, 0, 0});
        atoms.reserve(3 * entries);
    }
    bool empty() const { return left == 0; }

    /* The product's top bits pick the slot. */
    void set_shift(size_t n)
    {
        shift = 64;
        for (size_t k = n; k > 1; k /= 2)
            --shift;
    }

    /* The slot of key: its own, or the empty one where it would go. */
    slot &find(symbol *key)
    {
        const size_t mask = slots.size() - 1;
        size_t i = (size_t)(((uint64_t)(uintptr_t)key * 0x9E3779B97F4A7C15ull) >> shift) & mask;
        while (slots[i].key && slots[i].key != key)
            i = (i + 1) & mask;
        return slots[i];
    }
    void grow()
    {
        std::vector<slot> old;
        old.swap(slots);
        set_shift(old.size() * 2);
        slots.assign(old.size() * 2, slot{nullptr, 0, 0, 0});
        for (const slot &s : old)
            if (s.key)
                find(s.key) = s;
    }
    /* A key the dictionary holds twice keeps its last atoms, as a store under it would. Atoms past what a slot
    ** can reach are refused (false), never wrapped. */
    bool store(symbol *key, size_t at, size_t count)
    {
        if (at > most_atoms || count > most_count || count > most_atoms - at)
            return false;
        if (2 * (keyed + 1) > slots.size())
            grow();
        slot &s = find(key);
        const bool live = s.key && !s.taken;
        if (!s.key) {
            s.key = key;
            ++keyed;
        }
        if (!live)
            ++left;
        s.at = (uint32_t)at;
        s.count = (uint32_t)count & most_count;
        s.taken = 0;
        assert(left <= keyed && 2 * keyed <= slots.size());
        return true;
    }
};

cached_paths *paths_of(t_param_hub *x)
{
    return (cached_paths *)x->cached_paths;
}

struct copy_ctx {
    cached_paths *paths;
    t_dictionary *kept;
};

bool is_dictionary(object *o)
{
    return o && object_classname(o) == dictionary_sym();
}

long copy_entry(t_dictionary_entry *e, copy_ctx *c)
{
    symbol *key = dictionary_entry_getkey(e);
    if (!key)
        return 0;
    if (key == key_banks() || key == key_overrides()) {
        atom v;
        dictionary_entry_getvalue(e, &v);
        if (v.a_type == A_OBJ && is_dictionary(v.a_w.w_obj))
            if (t_dictionary *copy = dictionary_clone((t_dictionary *)v.a_w.w_obj))
                dictionary_appenddictionary(c->kept, key, (object *)copy);
        return 0;
    }
    long ac = 0;
    atom *av = nullptr;
    dictionary_entry_getvalues_ext(e, 0, &ac, &av);
    std::vector<atom> &atoms = c->paths->atoms;
    const size_t at = atoms.size();
    // Only names and numbers: a text becomes its name; any other object of a file is no name a record could
    // take. The file's dictionary is read, never changed.
    symbol *last = nullptr;
    for (long i = 0; i < ac && av; ++i) {
        if (av[i].a_type == A_SYM || av[i].a_type == A_LONG || av[i].a_type == A_FLOAT) {
            atoms.push_back(av[i]);
        } else if (av[i].a_type == A_OBJ && av[i].a_w.w_obj && object_classname(av[i].a_w.w_obj) == string_sym()) {
            const char *text = ((t_string *)av[i].a_w.w_obj)->s_text;
            if (!text)
                text = "";
            // A short name is mostly the long name again: the same text is the same symbol, without a lookup.
            if (!last || std::strcmp(last->s_name, text) != 0)
                last = gensym(text);
            atom a;
            atom_setsym(&a, last);
            atoms.push_back(a);
        }
    }
    if (!c->paths->store(key, at, atoms.size() - at))
        atoms.resize(at);
    return 0;
}

/* Every box-path entry was handed out: what the load kept goes, unless a device's banks still want theirs. */
void drop_cache_when_used(t_param_hub *x)
{
    cached_paths *paths = paths_of(x);
    if (paths && paths->empty() && !x->banks)
        param_hub_forget_cached(x);
}

/* The blob dictionary of the device-stored records. */
t_dictionary *blob_dictionary(t_param_hub *x)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    each_record(x, [&](t_param_object *r) {
        if (!in_blob(r))
            return;
        if (!r->cached_value || r->noblobcache) {
            long ac = 0;
            atom *av = nullptr;
            if (object_getvalueof_ext(r->owner, &ac, &av, r) == 0 && ac > 0)
                param_object_parameter_setblobval(r, ac, av);
            sysmem_freeptr(av);
        }
        if (!r->cached_value)
            return;
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(r->cached_value, &ac, &av);
        std::vector<atom> saved((size_t)(ac > 0 ? ac : 0));
        for (long i = 0; i < ac; ++i)
            parameter_atom_fix_objects(av + i, &saved[(size_t)i], 0);
        dictionary_appendatoms(d, r->longname, ac, saved.data());
    });
    return d;
}

/* Rounds half away from zero, after narrowing to single precision as the device's values are. */
t_atom_long blob_round(double v)
{
    const float f = (float)v;
    return (t_atom_long)(f < 0 ? f - 0.5 : f + 0.5);
}

void apply_blob_dictionary(t_param_hub *x, t_dictionary *d)
{
    if (!d)
        return;
    t_hashtab *target = x->restore_table ? x->restore_table : hashtab_new(0);
    if (!target)
        return;
    each_record(x, [&](t_param_object *r) {
        if (!device_stored(r))
            return;
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(d, r->longname, &ac, &av) != 0 || ac <= 0 || !av)
            return;
        std::vector<atom> copy(av, av + ac);
        for (atom &a : copy) {
            if ((r->type == PARAM_TYPE_INT || r->type == PARAM_TYPE_ENUM) && a.a_type == A_FLOAT)
                atom_setlong(&a, blob_round(a.a_w.w_float));
            parameter_atom_fix_objects(&a, &a, 0);
        }
        table_store(target, r->longname, ac, copy.data());
    });
    if (target == x->restore_table)
        return;
    each_record(x, [&](t_param_object *r) {
        object *o = nullptr;
        if (!device_stored(r) || hashtab_lookup(target, r->longname, &o) != 0 || !o)
            return;
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms((t_atomarray *)o, &ac, &av);
        owner_setvalue(r, ac, av);
    });
    object_free(target);
}

void restore_filerefs_from(t_param_hub *x, t_dictionary *d)
{
    if (!x->restore_table || !d)
        return;
    each_record(x, [&](t_param_object *r) {
        atom a;
        if (r->type != PARAM_TYPE_FILE || dictionary_getatom(d, r->longname, &a) != 0)
            return;
        table_store(x->restore_table, r->longname, 1, &a);
    });
}

/* The remotes of the owner's "_remote_hash", or none. */
std::vector<object *> remote_hash_values(t_param_hub *x)
{
    std::vector<object *> out;
    auto *h = (t_hashtab *)obex_entry(x->owner, "_remote_hash");
    if (!h)
        return out;
    long n = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(h, &n, &keys);
    for (long i = 0; i < n; ++i) {
        object *o = nullptr;
        if (hashtab_lookup(h, keys[i], &o) == 0 && alive(o))
            out.push_back(o);
    }
    sysmem_freeptr(keys);
    return out;
}

void sort_by_lastindex(std::vector<object *> &v)
{
    std::stable_sort(v.begin(), v.end(), [](object *a, object *b) {
        return object_attr_getlong(a, gensym("lastindex")) < object_attr_getlong(b, gensym("lastindex"));
    });
}

void send_index(object *remote, long index)
{
    object_method(remote, gensym("index"), (void *)(t_ptr_int)index);
}

struct save_walk {
    t_dictionary *params;
    t_dictionary *overrides;
    std::vector<t_param_object *> to_clean;   // saved records whose "parameter_dirty" goes back to 0
    gather_check *check;                      // told every record, read here rather than again by the gather
};

/* A box's path as the file keys it: its id alone in a top-level patcher, the path of ids inside subpatchers. */
symbol *path_of(t_param_object *r, object *valueof)
{
    if (object_attr_get(valueof, ps_parameter_path))
        return object_attr_getsym(valueof, ps_parameter_path);
    object *box = nullptr;
    if (object_obex_lookup(r->owner, csym_pound_B, &box) != 0 || !box)
        return csym_emptyname;
    // A box of the top level is its own path: its id, without the walk that builds a path.
    t_jpatcher *p = jbox_get_patcher((t_jbox *)box);
    if (p && !jpatcher_getparentpatcher(p) && ((t_jbox *)box)->b_id)
        return ((t_jbox *)box)->b_id;
    symbol *path = jbox_get_boxpath((t_jbox *)box);
    return path ? path : csym_emptyname;
}

/* The key a live record is saved under, or null for a record the save leaves out. */
symbol *saved_path(t_param_object *r)
{
    object *valueof = r->owner ? param_object_get_valueof(r) : nullptr;
    if (!valueof)
        return nullptr;
    symbol *path = path_of(r, valueof);
    return path && path->s_name[0] ? path : nullptr;
}

/* One record of the name table into the saved "parameters" under path (saved_path's answer for it); a record
** whose "parameter_dirty" is to be reset goes into w->to_clean. */
void save_record(object *o, symbol *path, save_walk *w)
{
    if (!alive(o) || !path)
        return;
    auto *r = (t_param_object *)o;
#if PLIX_INVARIANTS
    assert(path == saved_path(r));   // found ahead, and unchanged since
#endif
    atom entry[3];
    atom_setsym(entry, r->longname ? r->longname : csym_emptyname);
    atom_setsym(entry + 1, r->shortname ? r->shortname : csym_emptyname);
    atom_setlong(entry + 2, r->order);
    // The array goes in as made (what appending the atoms would copy twice over).
    if (t_atomarray *a = atomarray_new(3, entry)) {
        atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
        if (dictionary_appendatomarray(w->params, path, (object *)a) != 0)
            object_free(a);
    }
    if (r->overrides) {
        if (!w->overrides)
            w->overrides = dictionary_new();
        if (t_dictionary *copy = w->overrides ? dictionary_clone(r->overrides) : nullptr)
            dictionary_appenddictionary(w->overrides, path, (object *)copy);
    }
    if (r->index >= 0 && r->dirty)
        w->to_clean.push_back(r);
}

/* The memory a record's save reads, asked for in stages a few records ahead: the walk visits records in the
** name table's order, scattered through memory, and would otherwise wait for each read in turn. Each stage
** reads only what an earlier one asked for: the record, then its owner (and the box fields a box owner keeps
** in its first lines), then the owner's extra table slot, the table, and the table's quick-reference record;
** last, the record's key is found from them (and the saved dictionary's slot for it asked for). */
struct save_prefetch {
    // The key stage reads what the last one asked for (the owner's table), the save itself only the record.
    static constexpr size_t record = 19, owner = 15, slot = 11, table = 8, quickref = 5, key = 3;

    static void ask(const void *p)
    {
        __builtin_prefetch(p);
    }

    static void stage_record(const t_param_object *r)
    {
        ask(r);
        ask((const char *)r + 64);
        ask(&r->dirty);
        ask(&r->valueof_cache);
        ask(&r->overrides);
    }

    static void stage_owner(const t_param_object *r)
    {
        if (r->owner) {
            ask(r->owner);
            ask((const char *)r->owner + 64);
        }
        if (r->valueof_cached && r->valueof_cache)
            ask(r->valueof_cache);
    }

    static void stage_slot(const t_param_object *r)
    {
        plixclass *c = r->owner ? object_class(r->owner) : nullptr;
        const long offset = c ? class_obexoffset_get(c) : 0;
        if (offset > 0)
            ask((const char *)r->owner + offset);
    }

    static t_hashtab *table_of(const t_param_object *r)
    {
        plixclass *c = r->owner ? object_class(r->owner) : nullptr;
        return c && class_obexoffset_get(c) > 0 ? object_obex_get(r->owner) : nullptr;
    }

    static void stage_table(const t_param_object *r)
    {
        if (t_hashtab *t = table_of(r))
            ask(t);
    }

    static void stage_quickref(const t_param_object *r)
    {
        if (t_hashtab *t = table_of(r))
            if (t->reserved)
                ask(t->reserved);
    }
};

/* The records of the name table into w, in its order. Each record's key is found a few records ahead, and the
** memory the saved dictionary's store of it reads asked for then: the keys land all over its table. Nothing the
** walk does between changes a key (it reads the records and stores into the new dictionary only). */
void save_records(const std::vector<t_param_object *> &records, save_walk *w)
{
    using f = save_prefetch;
    const size_t n = records.size();
    // The stages past the first read a record, so each asks whether it is one still.
    auto at = [&](size_t k) { return k < n && alive(records[k]) ? records[k] : nullptr; };
    constexpr size_t ring = f::key + 1;   // keys found ahead: the distance they are found at, and room for it
    symbol *paths[ring] = {};
    auto find_path = [&](size_t k) {
        t_param_object *r = at(k);
        symbol *path = r ? saved_path(r) : nullptr;
        if (path)
            dictionary_prefetchkey(w->params, path);
        paths[k % ring] = path;
    };
    for (size_t k = 0; k < ring - 1 && k < n; ++k)
        find_path(k);
    for (size_t i = 0; i < n; ++i) {
        if (i + ring - 1 < n)
            find_path(i + ring - 1);
        if (i + f::record < n)
            f::stage_record(records[i + f::record]);
        if (const t_param_object *r = at(i + f::owner))
            f::stage_owner(r);
        if (const t_param_object *r = at(i + f::slot))
            f::stage_slot(r);
        if (const t_param_object *r = at(i + f::table))
            f::stage_table(r);
        if (const t_param_object *r = at(i + f::quickref))
            f::stage_quickref(r);
        w->check->record(records[i]);
        save_record(&records[i]->ob, paths[i % ring], w);
    }
}

/* The records in the order the file takes: by host index, then those without one by name. A gathered list's
** indexes are distinct and below its count, so its records are put in their places without a sort; indexes
** that a list not gathered since may hold (two alike, or one past the count) take the sort, which gives the
** same order for distinct ones. */
void in_file_order(std::vector<t_param_object *> &records)
{
    auto by_name = [](const t_param_object *l, const t_param_object *r) {
        const char *ln = l->longname ? l->longname->s_name : "", *rn = r->longname ? r->longname->s_name : "";
        return std::strcmp(ln, rn) < 0;
    };
    const size_t n = records.size();
    std::vector<t_param_object *> placed(n, nullptr), unindexed;
    bool distinct = true;
    for (t_param_object *r : records) {
        if (r->index < 0) {
            unindexed.push_back(r);
        } else if ((size_t)r->index >= n || placed[(size_t)r->index]) {
            distinct = false;
            break;
        } else {
            placed[(size_t)r->index] = r;
        }
    }
    if (!distinct) {
        std::stable_sort(records.begin(), records.end(), [&](const t_param_object *l, const t_param_object *r) {
            const long li = l->index >= 0 ? l->index : LONG_MAX, ri = r->index >= 0 ? r->index : LONG_MAX;
            return li != ri ? li < ri : by_name(l, r);
        });
        return;
    }
    std::stable_sort(unindexed.begin(), unindexed.end(), by_name);
    size_t k = 0;
    for (t_param_object *r : placed)
        if (r)
            records[k++] = r;
    for (t_param_object *r : unindexed)
        records[k++] = r;
    assert(k == n);
}

} // namespace hub_save

using namespace hub_save;

extern "C" void param_hub_forget_cached(t_param_hub *x)
{
    if (!x)
        return;
    delete hub_save::paths_of(x);
    x->cached_paths = nullptr;
    if (x->cached_parameters)
        object_free(x->cached_parameters);
    x->cached_parameters = nullptr;
}

namespace hub_private {

void gather_remotes_and_filerefs(t_param_hub *x, t_param_hub_data *target, char toplevel_only)
{
    if (!x || !target)
        return;
    // Remotes first: the current table's own (with the flag) stay in front of the others.
    std::vector<object *> remotes;
    std::vector<object *> all = remote_hash_values(x);
    t_param_hub_data *cur = x->current;
    if (toplevel_only && cur && cur->remote_table && cur->remote_count > 0) {
        for (long i = 0; i < cur->remote_count; ++i)
            if (object *r = cur->remote_table[i])
                if (alive(r) && param_hub_toplevel_filter(x, r))
                    remotes.push_back(r);
        for (object *r : all)
            if (!param_hub_toplevel_filter(x, r))
                remotes.push_back(r);
    } else {
        remotes = all;
    }
    sort_by_lastindex(remotes);
    target->remote_count = 0;
    if (!remotes.empty()) {
        target->remote_table = (object **)sysmem_newptrclear((t_ptr_size)(sizeof(object *) * remotes.size()));
        if (target->remote_table) {
            std::copy(remotes.begin(), remotes.end(), target->remote_table);
            target->remote_count = (long)remotes.size();
        }
    }
    // File references: the File records in use.
    target->fileref_count = 0;
    if (!target->list)
        return;
    t_linklist_walk w;
    linklist_walk_begin(target->list, &w);
    while (void *p = linklist_walk_next(&w)) {
        auto *r = (t_param_object *)p;
        if (r->type != PARAM_TYPE_FILE || r->bogus != PARAM_BOGUS_INUSE)
            continue;
        if (!target->fileref_table) {
            target->fileref_table = hashtab_new(0);
            if (target->fileref_table)
                hashtab_flags(target->fileref_table, OBJ_FLAG_REF);
        }
        if (target->fileref_table) {
            hashtab_storeflags(target->fileref_table, r->longname, &r->ob, OBJ_FLAG_REF);
            ++target->fileref_count;
        }
    }
    linklist_walk_end(&w);
    if (target->fileref_table) {
        target->fileref_list = hashtab_tolinklist(target->fileref_table, nullptr);
        if (target->fileref_list)
            linklist_flags(target->fileref_list, OBJ_FLAG_REF);
    }
}

void blob_changed_check(t_param_hub *x, t_param_object *r)
{
    if (!x || !r || !device_stored(r) || x->restore_table || x->applying_table || !r->report_flag || !x->device ||
        x->in_setblob)
        return;
    if (!x->blobchanged_qelem)
        x->blobchanged_qelem = qelem_new(x, PLIX_METHOD(param_hub_blobchanged_qfn));
    if (x->blobchanged_qelem)
        qelem_set(x->blobchanged_qelem);
}

} // namespace hub_private

extern "C" {

void param_hub_blobchanged_qfn(t_param_hub *x)
{
    if (x && x->device)
        object_method(x->device, gensym("blob_changed"));
}

/* ---- the patcher's "parameters" */

t_plixerr param_hub_appendtodictionary_patcher(t_param_hub *x, t_dictionary *d)
{
    if (!x || !d || !x->owner)
        return -1;
    t_hashtab *htab = name_table(param_object_patcher_to_hashtab_name(x->owner));
    if (!htab)
        return 0;
    const long n = (long)hashtab_getsize(htab);
    // Sized for its entries: thousands of paths in the default table made every store a long walk.
    t_dictionary *params = dictionary_new_hashsize(2 * n + 1);
    if (!params)
        return -1;
    // Nobody else sees it until it is handed over: filled without taking its locks, which it has again then.
    dictionary_readonly(params, 1);
    // The records are taken from the table first and read after (with the memory they need asked for ahead);
    // their dirty flags are reset once all are written, since a reset notifies and may change the table.
    std::vector<t_param_object *> records = named_records(htab);
    gather_check check(x->device ? nullptr : x, records.size());
    save_walk walk{params, nullptr, {}, &check};
    // The table's own order follows where its names lie in memory: the file takes the list's order instead, so
    // the same parameters are always written in the same order (records in no list after, by name).
    in_file_order(records);
    save_records(records, &walk);
    for (t_param_object *r : walk.to_clean)
        if (alive(r) && r->index >= 0 && r->dirty)
            set_long(r, "parameter_dirty", 0);
    t_dictionary *overrides = walk.overrides;
    if (!x->device) {
        // Nothing was reset: the table is as read, and the gather takes its records from here.
        if (walk.to_clean.empty()) {
            param_hub_gather_swap_records(x, std::move(records), &check);
        } else {
            param_hub_gather(x, 0);
            param_hub_swap_data(x);
        }
    }
    if (n <= 0) {
        object_free(params);
        if (overrides)
            object_free(overrides);
        return 0;
    }
    if (t_dictionary *banks = param_banks_todictionary_forsave(x))
        dictionary_appenddictionary(params, key_banks(), (object *)banks);
    if (overrides)
        dictionary_appenddictionary(params, key_overrides(), (object *)overrides);
    dictionary_readonly(params, 0);
    dictionary_appenddictionary(d, key_parameters(), (object *)params);
    return 0;
}

void param_hub_restorefromdictionary_patcher(t_param_hub *x, t_dictionary *d)
{
    if (!x)
        return;
    param_hub_forget_cached(x);
    if (!d)
        return;
    const size_t entries = (size_t)std::max<long>(0, (long)dictionary_getentrycount(d));
    auto *paths = new cached_paths(entries);
    x->cached_paths = paths;
    x->cached_parameters = dictionary_new();
    copy_ctx c{paths, x->cached_parameters};
    dictionary_funall(d, PLIX_METHOD(copy_entry), &c);
    // A device's banks read the saved ones when the list is made: made now, while the copy still holds them.
    if (dictionary_hasentry(x->cached_parameters, key_banks()))
        param_banks_getbanks(x);
}

t_atomarray *param_hub_get_cachedvals_for_boxpath(t_param_hub *x, symbol *path, t_dictionary **overrides)
{
    if (overrides)
        *overrides = nullptr;
    if (!x || !path)
        return nullptr;
    if (cached_paths *paths = paths_of(x)) {
        if (overrides) {
            if (t_dictionary *o = sub_dictionary(x->cached_parameters, key_overrides())) {
                if (t_dictionary *mine = sub_dictionary(o, path)) {
                    *overrides = dictionary_clone(mine);
                    dictionary_deleteentry(o, path);
                    if (dictionary_getentrycount(o) == 0)
                        dictionary_deleteentry(x->cached_parameters, key_overrides());
                }
            }
        }
        cached_paths::slot &s = paths->find(path);
        if (s.key && !s.taken) {
            t_atomarray *answer = atomarray_new((long)s.count, paths->atoms.data() + s.at);
            s.taken = 1;
            --paths->left;
            drop_cache_when_used(x);
            if (answer)
                return answer;
        }
    }
    const bool replacing = jpatcher_loading_eventcontext() != 0 || in_paste_replace((t_jpatcher *)x->owner);
    if (!replacing)
        return nullptr;
    t_param_object *orphan = param_hub_find_orphan_bypath(x, path);
    if (!orphan || orphan->bogus < PARAM_BOGUS_ORPHANED)
        return nullptr;
    return orphan_answer(orphan, overrides);
}

/* ---- the JSON forms of the values and remotes dictionaries */

namespace hub_save {

/* The dictionary that save writes, as a new zero-ended text in *text (the caller frees it). 0, or -1. */
long saved_as_text(t_param_hub *x, long (*save)(t_param_hub *, t_dictionary *), char **text)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return -1;
    save(x, d);
    t_handle h = nullptr;
    const long err = dictionary_serializeblob(d, &h);
    object_free(d);
    if (err || !h)
        return -1;
    const t_ptr_size n = sysmem_handlesize(h);
    char *out = (char *)sysmem_newptr(n + 1);
    if (out) {
        std::memcpy(out, *h, n);
        out[n] = 0;
    }
    sysmem_freehandle(h);
    *text = out;
    return out ? 0 : -1;
}

/* The dictionary the text holds, given to restore. restore's answer, or -1 for a text that holds none. */
long restored_from_text(t_param_hub *x, long (*restore)(t_param_hub *, t_dictionary *), const char *text)
{
    t_dictionary *d = x && text ? dictionary_fromjson(text) : nullptr;
    if (!d)
        return -1;
    const long err = restore(x, d);
    object_free(d);
    return err;
}

} // namespace hub_save

/* ---- values dictionaries */

long param_hub_saveparamstodictionary(t_param_hub *x, t_dictionary *d)
{
    if (!x || !d)
        return -1;
    gather_and_swap(x);
    long count = 0;
    param_hub_getparamcount(x, &count);
    for (long i = 0; i < count; ++i) {
        const char *name = nullptr;
        float value = 0;
        if (param_hub_getparamname(x, i, &name) != 0 || !name || param_hub_getparamvalue(x, i, &value) != 0)
            continue;
        dictionary_appendfloat(d, gensym(name), value);
    }
    t_dictionary *blob = blob_dictionary(x);
    if (blob && dictionary_getentrycount(blob) > 0)
        dictionary_appenddictionary(d, key_blob(), (object *)blob);
    else if (blob)
        object_free(blob);
    t_dictionary *refs = nullptr;
    each_record(x, [&](t_param_object *r) {
        if (!r->owner || !fileref_record(r))
            return;
        if (!refs)
            refs = dictionary_new();
        if (refs)
            dictionary_appendsym(refs, r->longname, r->fileref_path ? r->fileref_path : csym_emptyname);
    });
    if (refs)
        dictionary_appenddictionary(d, key_fileref(), (object *)refs);
    return 0;
}

long param_hub_saveparamstojson(t_param_hub *x, char **text)
{
    return x && text && !*text ? saved_as_text(x, param_hub_saveparamstodictionary, text) : -1;
}

long param_hub_restoreparamsfromdictionary(t_param_hub *x, t_dictionary *d)
{
    if (!x || !d)
        return -1;
    long count = 0;
    param_hub_getparamcount(x, &count);
    param_hub_beginrestore(x);
    for (long i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (param_hub_getparamname(x, i, &name) != 0 || !name)
            continue;
        symbol *key = gensym(name);
        atom a;
        if (key == key_blob() || key == key_fileref() || dictionary_getatom(d, key, &a) != 0 ||
            (a.a_type != A_FLOAT && a.a_type != A_LONG))
            continue;
        param_hub_setautomationvalue(x, i, atom_getfloat(&a), 0, 0, 0);
    }
    apply_blob_dictionary(x, sub_dictionary(d, key_blob()));
    restore_filerefs_from(x, sub_dictionary(d, key_fileref()));
    param_hub_endrestore(x);
    return 0;
}

long param_hub_restoreparamsfromjson(t_param_hub *x, const char *text)
{
    return restored_from_text(x, param_hub_restoreparamsfromdictionary, text);
}

t_plixerr param_hub_appendtodictionary_value(t_param_hub *x, t_dictionary *d)
{
    if (!x || !d)
        return -1;
    t_dictionary *values = dictionary_new();
    if (!values)
        return -1;
    if (param_hub_saveparamstodictionary(x, values) != 0) {
        object_free(values);
        return -1;
    }
    dictionary_appenddictionary(d, key_values(), (object *)values);
    return 0;
}

t_plixerr param_hub_restorefromdictionary_value(t_param_hub *x, t_dictionary *d)
{
    t_dictionary *values = x ? sub_dictionary(d, key_values()) : nullptr;
    if (!values)
        return -1;
    if (!x->current || x->current->index_count == -1 || param_hub_hasbogusparameters(x))
        gather_and_swap(x);
    return param_hub_restoreparamsfromdictionary(x, values);
}

/* ---- remotes */

long param_hub_saveremotestodictionary(t_param_hub *x, t_dictionary *d)
{
    if (!x || !d)
        return -1;
    t_param_hub_data *cur = x->current;
    for (long i = 0; cur && cur->remote_table && i < cur->remote_count; ++i) {
        object *r = cur->remote_table[i];
        auto *box = r && alive(r) ? (t_jbox *)obex_entry(r, "#B") : nullptr;
        symbol *path = box ? jbox_get_boxpath(box) : nullptr;
        if (path && path->s_name[0])
            dictionary_appendlong(d, path, object_attr_getlong(r, gensym("lastindex")));
    }
    return 0;
}

long param_hub_saveremotestojson(t_param_hub *x, char **text)
{
    return x && text && !*text ? saved_as_text(x, param_hub_saveremotestodictionary, text) : -1;
}

long param_hub_restoreremotesfromdictionary(t_param_hub *x, t_dictionary *d)
{
    if (!x || !d)
        return -1;
    for (object *r : remote_hash_values(x))
        send_index(r, -1);
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    for (long i = 0; i < n; ++i) {
        t_atom_long saved = 0;
        if (dictionary_getlong(d, keys[i], &saved) != 0)
            continue;
        if (object *o = jpatcher_resolveobj_boxpath((t_jpatcher *)x->owner, keys[i]))
            send_index(o, (long)saved);
    }
    dictionary_freekeys(d, n, keys);
    t_param_hub_data *cur = x->current;
    if (cur && cur->remote_table && cur->remote_count > 0) {
        std::vector<object *> v;
        for (long i = 0; i < cur->remote_count; ++i)
            if (cur->remote_table[i] && alive(cur->remote_table[i]))
                v.push_back(cur->remote_table[i]);
        sort_by_lastindex(v);
        for (size_t i = 0; i < (size_t)cur->remote_count; ++i)
            cur->remote_table[i] = i < v.size() ? v[i] : nullptr;
        for (size_t i = 0; i < v.size(); ++i)
            send_index(v[i], (long)i);
    }
    return 0;
}

long param_hub_restoreremotesfromjson(t_param_hub *x, const char *text)
{
    return restored_from_text(x, param_hub_restoreremotesfromdictionary, text);
}

t_plixerr param_hub_getremotecount(t_param_hub *x, long *count)
{
    if (!x || !count)
        return -1;
    if (!x->current || x->current->remote_count == -1)
        gather_and_swap(x);
    *count = x->current && x->current->remote_count > 0 ? x->current->remote_count : 0;
    return 0;
}

t_plixerr param_hub_getremoteindex(t_param_hub *x, symbol *path, long *index)
{
    if (!x || !index)
        return -1;
    *index = -1;
    t_param_hub_data *cur = x->current;
    for (long i = 0; path && cur && cur->remote_table && i < cur->remote_count; ++i) {
        object *r = cur->remote_table[i];
        auto *box = r && alive(r) ? (t_jbox *)obex_entry(r, "#B") : nullptr;
        if (box && jbox_get_boxpath(box) == path) {
            *index = i;
            break;
        }
    }
    return 0;
}

void param_hub_resendremotes(t_param_hub *x)
{
    t_param_hub_data *cur = x ? x->current : nullptr;
    for (long i = 0; cur && cur->remote_table && i < cur->remote_count; ++i)
        if (object *r = cur->remote_table[i])
            if (alive(r))
                object_method(r, gensym("relink"));
}

/* ---- the restore protocol */

void param_hub_beginrestore(t_param_hub *x)
{
    if (!x)
        return;
    if (x->restore_table) {
        cpost("param hub restore -- recursive restore: THIS IS BAD\n");
        free_table(x->restore_table);
    }
    if (x->applying_table) {
        cpost("param hub restore -- recursive restore (inrestore): THIS IS BAD\n");
        free_table(x->applying_table);
    }
    x->restore_table = hashtab_new(0);
    each_record(x, [&](t_param_object *r) {
        if (!r->owner)
            return;
        r->restored = 0;
        if (!device_stored(r) && !(r->visibility != PARAM_VIS_HIDDEN && in_plugin_edition(r)))
            return;
        if (r->initial_enable && !r->initial_used && r->initial_value) {
            long ac = 0;
            atom *av = nullptr;
            atomarray_getatoms(r->initial_value, &ac, &av);
            r->initial_used = 1;
            std::vector<atom> copy(av, av + ac);
            for (atom &a : copy)
                parameter_atom_fix_objects(&a, &a, 0);
            table_store(x->restore_table, r->longname, ac, copy.data());
            return;
        }
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(r->owner, valueof_sym(), &ac, &av) == 0 && ac > 0 && av) {
            if (param_object_is_automated(r) && (av[0].a_type == A_FLOAT || av[0].a_type == A_LONG))
                atom_setfloat(av, param_object_real2linear(r, atom_getfloat(av)));
            for (long i = 0; i < ac; ++i)
                parameter_atom_fix_objects(av + i, av + i, 0);
            table_store(x->restore_table, r->longname, ac, av);
        }
        sysmem_freeptr(av);
    });
}

void param_hub_endrestore(t_param_hub *x)
{
    if (!x)
        return;
    if (!x->restore_table) {
        cpost("param hub restore -- end restore called without begin: THIS IS BAD\n");
        return;
    }
    x->applying_table = x->restore_table;
    x->restore_table = nullptr;
    if (hashtab_getsize(x->applying_table) > 0) {
        // The records are collected first: a value set may change the list the walk would be reading.
        std::vector<t_param_object *> records;
        each_record(x, [&](t_param_object *r) {
            if (r->owner)
                records.push_back(r);
        });
        for (t_param_object *r : records) {
            if (!alive(r) || !r->owner)
                continue;
            r->restored = 1;
            object *o = nullptr;
            const bool found = x->applying_table && hashtab_lookup(x->applying_table, r->longname, &o) == 0 && o;
            long ac = 0;
            atom *av = nullptr;
            if (found)
                atomarray_getatoms((t_atomarray *)o, &ac, &av);
            if (found && r->type <= PARAM_TYPE_ENUM) {
                if (r->index >= 0 && r->visibility == PARAM_VIS_AUTOMATED && ac > 0)
                    set_automated(r, atom_getfloat(av));
                else
                    owner_setvalue(r, ac, av);
            } else if (found && fileref_record(r)) {
                owner_setpath(r, ac > 0 && av[0].a_type == A_SYM ? av[0].a_w.w_sym : csym_emptyname);
            } else if (found) {
                owner_setvalue(r, ac, av);
            } else if (r->type <= PARAM_TYPE_ENUM && r->visibility != PARAM_VIS_HIDDEN) {
                set_automated(r, r->linear_value);
            } else if (r->type == PARAM_TYPE_FILE) {
                atom a;
                atom_setsym(&a, r->fileref_path ? r->fileref_path : csym_emptyname);
                owner_setvalue(r, 1, &a);
            }
        }
    }
    free_table(x->applying_table);
    sysmem_freeptr(x->kept_blob);
    x->kept_blob = nullptr;
    x->kept_blob_size = 0;
}

void param_hub_endrestorepreset(t_param_hub *x)
{
    if (!x)
        return;
    eventcontext_begin(EVENTCONTEXT_KIND_PARAMETER, ENDRESTORE_VARIANT, (t_ptr_int)x->device, nullptr);
    param_hub_endrestore(x);
    eventcontext_end();
}

void param_hub_endrestorepreset_invalid(t_param_hub *x)
{
    if (!x || !x->restore_table)
        return;
    free_table(x->restore_table);
    sysmem_freeptr(x->kept_blob);
    x->kept_blob = nullptr;
    x->kept_blob_size = 0;
}

/* ---- the blob */

t_plixerr param_hub_getblob(t_param_hub *x, void **block, long *length)
{
    if (!x)
        return -1;
    sysmem_freeptr(x->blob_copy);
    x->blob_copy = nullptr;
    if (!block || !length)
        return -1;
    *block = nullptr;
    *length = 0;
    if (x->restore_table && x->kept_blob) {
        void *copy = sysmem_newptr((t_ptr_size)x->kept_blob_size);
        if (!copy)
            return -1;
        std::memcpy(copy, x->kept_blob, (size_t)x->kept_blob_size);
        x->blob_copy = copy;
        *block = copy;
        *length = x->kept_blob_size;
        return 0;
    }
    t_dictionary *d = blob_dictionary(x);
    if (!d)
        return -1;
    t_handle h = nullptr;
    const long err = dictionary_serializeblob(d, &h);
    object_free(d);
    if (err || !h)
        return -1;
    const t_ptr_size n = sysmem_handlesize(h);
    void *copy = sysmem_newptr(n > 0 ? n : 1);
    if (!copy) {
        sysmem_freehandle(h);
        return -1;
    }
    std::memcpy(copy, *h, n);
    sysmem_freehandle(h);
    x->blob_copy = copy;
    *block = copy;
    *length = (long)n;
    return 0;
}

t_plixerr param_hub_setblob(t_param_hub *x, void *block, long length)
{
    if (!x || !block || length <= 0)
        return 0;
    if (x->restore_table) {
        void *copy = sysmem_newptr((t_ptr_size)length);
        if (copy) {
            std::memcpy(copy, block, (size_t)length);
            sysmem_freeptr(x->kept_blob);
            x->kept_blob = copy;
            x->kept_blob_size = length;
        }
    }
    t_dictionary *d = dictionary_new();
    if (!d)
        return 0;
    x->in_setblob = 1;
    // The text need not end in a zero byte: the parser gets a terminated copy.
    std::vector<char> text((const char *)block, (const char *)block + length);
    text.push_back(0);
    if (dictionary_deserializeblob(d, (long)text.size() - 1, text.data()) == 0)
        apply_blob_dictionary(x, d);
    object_free(d);
    x->in_setblob = 0;
    return 0;
}

void param_hub_blobtest(t_param_hub *x)
{
    if (!x)
        return;
    param_hub_beginrestore(x);
    void *block = nullptr;
    long length = 0;
    if (param_hub_getblob(x, &block, &length) == 0 && block && length > 0) {
        std::vector<char> copy((const char *)block, (const char *)block + length);
        param_hub_setblob(x, copy.data(), (long)copy.size());
    }
    param_hub_endrestore(x);
}

/* ---- back to default */

void param_hub_backtodefault(t_param_hub *x)
{
    std::vector<t_param_object *> records;
    each_record(x, [&](t_param_object *r) {
        if (r->owner && r->initial_enable && r->initial_value)
            records.push_back(r);
    });
    for (t_param_object *r : records) {
        if (!alive(r) || !r->owner || !r->initial_value)
            continue;
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(r->initial_value, &ac, &av);
        std::vector<atom> copy(av, av + ac);
        object_attr_setvalueof(r, gensym("parameter_maxval"), ac, copy.data());
    }
}

/* ---- file references */

t_plixerr param_hub_getfilerefcount(t_param_hub *x, long *count)
{
    if (!x || !count)
        return -1;
    ensure_filerefs(x);
    *count = x->current && x->current->fileref_count > 0 ? x->current->fileref_count : 0;
    return 0;
}

t_plixerr param_hub_getfilerefname(t_param_hub *x, long position, const char **name)
{
    if (!x || !name)
        return -1;
    *name = "";
    t_param_hub_data *d = x->current;
    if (!d || !d->fileref_list || position < 0 || position >= (long)linklist_getsize(d->fileref_list))
        return 0;
    auto *r = (t_param_object *)linklist_getindex(d->fileref_list, position);
    if (r && alive(r) && r->longname)
        *name = r->longname->s_name;
    return 0;
}

t_plixerr param_hub_openfileref(t_param_hub *x, const char *name, const char *displayname, const char *displaypath,
                                const char *path)
{
    t_param_object *r = fileref_named(x, name);
    if (!r)
        return 0;
    symbol *p = gensym(path ? path : "");
    object_attr_setsym(r, gensym("parameter_fileref_path"), p);
    object_attr_setsym(r, gensym("parameter_fileref_displayname"), gensym(displayname ? displayname : ""));
    object_attr_setsym(r, gensym("parameter_fileref_displaypath"), gensym(displaypath ? displaypath : ""));
    apply_fileref(x, r, p);
    return 0;
}

t_plixerr param_hub_clearfileref(t_param_hub *x, const char *name)
{
    t_param_object *r = fileref_named(x, name);
    if (!r)
        return 0;
    for (const char *attr : {"parameter_fileref_path", "parameter_fileref_displayname", "parameter_fileref_displaypath"})
        object_attr_setsym(r, gensym(attr), csym_emptyname);
    apply_fileref(x, r, csym_emptyname);
    return 0;
}

t_plixerr param_hub_filerefprogress(t_param_hub *x, const char *name, long progress)
{
    if (t_param_object *r = fileref_named(x, name))
        object_attr_setlong(r->owner, gensym("filerefprogress"), progress);
    return 0;
}

t_plixerr param_hub_filerefdecodemode(t_param_hub *x, const char *name, long *mode)
{
    t_param_object *r = fileref_named(x, name);
    if (r && mode)
        *mode = (long)object_attr_getlong(r->owner, gensym("decodemode"));
    return 0;
}

t_plixerr param_object_fileref_changed(t_param_object *r)
{
    auto *x = r && r->owner ? (t_param_hub *)param_object_get_hub(r) : nullptr;
    if (!x || !x->device || !x->current || !x->current->fileref_table)
        return 0;
    object *o = nullptr;
    if (hashtab_lookup(x->current->fileref_table, r->longname, &o) != 0 || o != &r->ob)
        return 0;
    atom a[2];
    atom_setsym(a, r->longname);
    atom_setsym(a + 1, r->fileref_path ? r->fileref_path : csym_emptyname);
    object_method_typed(x->device, gensym("fileref_changed"), 2, a, nullptr);
    return 0;
}

} // extern "C"

namespace hub_private {

void register_save_methods(plixclass *c)
{
    struct entry {
        const char *name;
        method fn;
    };
    const entry methods[] = {
        {"appendtodictionary", PLIX_METHOD(param_hub_appendtodictionary_patcher)},
        {"restorefromdictionary", PLIX_METHOD(param_hub_restorefromdictionary_patcher)},
        {"getcachedvalsforboxpath", PLIX_METHOD(param_hub_get_cachedvals_for_boxpath)},
        {"saveparamstodictionary", PLIX_METHOD(param_hub_saveparamstodictionary)},
        {"saveparamstojson", PLIX_METHOD(param_hub_saveparamstojson)},
        {"restoreparamsfromdictionary", PLIX_METHOD(param_hub_restoreparamsfromdictionary)},
        {"restoreparamsfromjson", PLIX_METHOD(param_hub_restoreparamsfromjson)},
        {"saveremotestodictionary", PLIX_METHOD(param_hub_saveremotestodictionary)},
        {"saveremotestojson", PLIX_METHOD(param_hub_saveremotestojson)},
        {"restoreremotesfromdictionary", PLIX_METHOD(param_hub_restoreremotesfromdictionary)},
        {"restoreremotesfromjson", PLIX_METHOD(param_hub_restoreremotesfromjson)},
        {"getvaluedictionary", PLIX_METHOD(param_hub_appendtodictionary_value)},
        {"setvaluedictionary", PLIX_METHOD(param_hub_restorefromdictionary_value)},
        {"beginrestore", PLIX_METHOD(param_hub_beginrestore)},
        {"endrestore", PLIX_METHOD(param_hub_endrestore)},
        {"endrestorepreset", PLIX_METHOD(param_hub_endrestorepreset)},
        {"endrestorepreset_invalid", PLIX_METHOD(param_hub_endrestorepreset_invalid)},
        {"getblob", PLIX_METHOD(param_hub_getblob)},
        {"setblob", PLIX_METHOD(param_hub_setblob)},
        {"blobtest", PLIX_METHOD(param_hub_blobtest)},
        {"backtodefault", PLIX_METHOD(param_hub_backtodefault)},
        {"getremotecount", PLIX_METHOD(param_hub_getremotecount)},
        {"getremoteindex", PLIX_METHOD(param_hub_getremoteindex)},
        {"resendremotes", PLIX_METHOD(param_hub_resendremotes)},
        {"getfilerefcount", PLIX_METHOD(param_hub_getfilerefcount)},
        {"getfilerefname", PLIX_METHOD(param_hub_getfilerefname)},
        {"openfileref", PLIX_METHOD(param_hub_openfileref)},
        {"clearfileref", PLIX_METHOD(param_hub_clearfileref)},
        {"filerefprogress", PLIX_METHOD(param_hub_filerefprogress)},
        {"filerefdecodemode", PLIX_METHOD(param_hub_filerefdecodemode)},
    };
    for (const entry &e : methods)
        class_addmethod(c, e.fn, e.name, A_CANT, 0);
}

} // namespace hub_private
