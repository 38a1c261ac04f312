/*
** The parameter hub's class and its gathering: two data sets, one current, the other filled by the next
** gather; the list of every named record sorted by order then long name; the index table of the records a host
** sees; following records as they enter, leave, move or are orphaned; the sweep of subpatchers' stray hubs.
** Invariants: a swap gives indexes only to the records its gather counted, 0 .. index_count - 1 in list order,
** and -1 to every other record of the list; the hub is attached to the records of the current set only; a
** record freed while listed leaves the list and its index slot before its memory goes; each gather has its own
** serial, and every record it placed keeps it with the position, order and long name it placed the record by.
*/
#include "params/banks/param_banks.h"
#include "params/hub/hub_private.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "params/windows/param_windows.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace hub_private;

namespace {

plixclass *s_hub_class;
std::atomic<uint64_t> s_gathers{0};   // gathers made, of every hub: each set's list knows its own

/* The current list's records by long name and as a set, so that entering a record does not walk the list.
** Rebuilt from the list after anything but an entry changed it (a swap, a prune, a substitution). */
struct list_lookup {
    std::unordered_map<symbol *, t_param_object *> by_name;
    std::unordered_set<t_param_object *> members;
    bool dirty = true;
    /* The first orphan of each box path, made when first asked; stale once the list or an orphan state changes. */
    std::unordered_map<symbol *, t_param_object *> orphans;
    bool orphans_dirty = true;
};

list_lookup &lookup_of(t_param_hub *x)
{
    if (!x->lookup)
        x->lookup = new list_lookup;
    auto &l = *(list_lookup *)x->lookup;
    if (!l.dirty)
        return l;
    l.by_name.clear();
    l.members.clear();
    if (x->current && x->current->list) {
        t_linklist_walk w;
        linklist_walk_begin(x->current->list, &w);
        while (void *p = linklist_walk_next(&w)) {
            auto *r = (t_param_object *)p;
            l.by_name.emplace(r->longname, r);   // the first of a name wins, as a search from the head finds
            l.members.insert(r);
        }
        linklist_walk_end(&w);
    }
    l.dirty = false;
    return l;
}

void lookup_stale(t_param_hub *x)
{
    if (x->lookup) {
        ((list_lookup *)x->lookup)->dirty = true;
        ((list_lookup *)x->lookup)->orphans_dirty = true;
    }
}

void orphans_stale(t_param_hub *x)
{
    if (x->lookup)
        ((list_lookup *)x->lookup)->orphans_dirty = true;
}

struct sort_key {
    long order;
    symbol *name;         // read only when two orders tie: its text lies elsewhere in memory
    t_param_object *record;
    long last_position;   // the record's list position as of the last gather, read with the rest
};

/* The list's order: by order, then long name. */
bool before(const sort_key &a, const sort_key &b)
{
    if (a.order != b.order)
        return a.order < b.order;
    return std::strcmp(a.name ? a.name->s_name : "", b.name ? b.name->s_name : "") < 0;
}

/* Puts keys in the order of the last gather (each record's list position) when that order is strictly sorted
** still, and answers whether it did; keys is left as it was otherwise. A strictly sorted order is the only one
** the sort could give, so a list nothing reordered since is checked in one pass rather than sorted again. */
bool in_last_order(std::vector<sort_key> &keys)
{
    const size_t n = keys.size();
    if (n < 2)
        return true;
    std::vector<sort_key> placed(n, sort_key{0, nullptr, nullptr, -1});
    for (const sort_key &k : keys) {
        const long at = k.last_position;
        if (at < 0 || (size_t)at >= n || placed[(size_t)at].record)
            return false;
        placed[(size_t)at] = k;
    }
    for (size_t i = 1; i < n; ++i)
        if (!before(placed[i - 1], placed[i]))
            return false;
    keys.swap(placed);
    return true;
}

bool is_record(void *o)
{
    return alive(o) && object_classname(o) == hsym("param_object");
}

void set_clear(t_param_hub_data *d)
{
    *d = t_param_hub_data{};
    d->index_count = d->remote_count = d->fileref_count = -1;
}

t_linklist *new_list()
{
    t_linklist *l = linklist_new();
    if (l)
        linklist_flags(l, OBJ_FLAG_REF);
    return l;
}

t_param_hub_data *other_set(t_param_hub *x)
{
    return x->current == &x->data_a ? &x->data_b : &x->data_a;
}

void set_attach(t_param_hub *x, t_param_hub_data *d)
{
    if (!d || d->attached)
        return;
    if (d->list) {
        t_linklist_walk w;
        linklist_walk_begin(d->list, &w);
        while (void *r = linklist_walk_next(&w))
            object_attach_byptr_register(x, r, csym_nobox);
        linklist_walk_end(&w);
    }
    for (long i = 0; d->remote_table && i < d->remote_count; ++i) {
        if (object *r = d->remote_table[i]) {
            object_attach_byptr_register(x, r, csym_nobox);
            object_method(r, hsym("index"), i);
        }
    }
    d->attached = 1;
}

void set_detach(t_param_hub *x, t_param_hub_data *d)
{
    if (!d || !d->attached)
        return;
    if (d->list) {
        t_linklist_walk w;
        linklist_walk_begin(d->list, &w);
        while (void *r = linklist_walk_next(&w))
            if (alive(r))
                object_detach_byptr(x, r);
        linklist_walk_end(&w);
    }
    for (long i = 0; d->remote_table && i < d->remote_count; ++i)
        if (alive(d->remote_table[i]))
            object_detach_byptr(x, d->remote_table[i]);
    d->attached = 0;
}

/* Whether two lists hold the same records in the same order. */
bool same_records(t_linklist *a, t_linklist *b)
{
    if (linklist_getsize(a) != linklist_getsize(b))
        return false;
    t_linklist_walk wa, wb;
    linklist_walk_begin(a, &wa);
    linklist_walk_begin(b, &wb);
    bool same = true;
    for (;;) {
        void *ra = linklist_walk_next(&wa);
        void *rb = linklist_walk_next(&wb);
        if (ra != rb) {
            same = false;
            break;
        }
        if (!ra)
            break;
    }
    linklist_walk_end(&wb);
    linklist_walk_end(&wa);
    return same;
}

/* Moves the hub's attachments from one set to the next, touching only the records that differ: detaching
** and attaching all of them each swap walks the hub's list of servers once per record. */
void move_attachments(t_param_hub *x, t_param_hub_data *from, t_param_hub_data *to)
{
    if (!from || !from->attached || !from->list || !to->list) {
        set_detach(x, from);
        set_attach(x, to);
        return;
    }
    // A gather that found the same records in the same order (a save's, most often) has nothing to move.
    if (!same_records(from->list, to->list)) {
        std::unordered_set<void *> was, now;
        auto collect = [](t_linklist *l, std::unordered_set<void *> &into) {
            into.reserve((size_t)linklist_getsize(l));
            t_linklist_walk w;
            linklist_walk_begin(l, &w);
            while (void *r = linklist_walk_next(&w))
                into.insert(r);
            linklist_walk_end(&w);
        };
        collect(from->list, was);
        collect(to->list, now);
        for (void *r : was)
            if (!now.count(r) && alive(r))
                object_detach_byptr(x, r);
        for (void *r : now)
            if (!was.count(r))
                object_attach_byptr_register(x, r, csym_nobox);
    }
    // The remotes are few: moved whole.
    for (long i = 0; from->remote_table && i < from->remote_count; ++i)
        if (alive(from->remote_table[i]))
            object_detach_byptr(x, from->remote_table[i]);
    for (long i = 0; to->remote_table && i < to->remote_count; ++i) {
        if (object *r = to->remote_table[i]) {
            object_attach_byptr_register(x, r, csym_nobox);
            object_method(r, hsym("index"), i);
        }
    }
    from->attached = 0;
    to->attached = 1;
}

/* Frees a set's tables and list (its records too when with_records), leaving it empty and not gathered. */
void set_free(t_param_hub *x, t_param_hub_data *d, bool with_records)
{
    if (!d)
        return;
    set_detach(x, d);
    if (d->list) {
        if (with_records) {
            const long n = (long)linklist_getsize(d->list);
            for (long i = 0; i < n; ++i)
                if (void *r = linklist_getindex(d->list, 0)) {
                    linklist_chuckindex(d->list, 0);
                    if (alive(r)) {
                        ((t_param_object *)r)->hub_table_name = csym_emptyname;
                        object_free(r);
                    }
                }
        }
        linklist_chuck(d->list);
    }
    sysmem_freeptr(d->index_table);
    sysmem_freeptr(d->remote_table);
    if (d->fileref_table)
        hashtab_chuck(d->fileref_table);
    if (d->fileref_list)
        linklist_chuck(d->fileref_list);
    set_clear(d);
}

/* Whether the gather counts a record: it has an owner and is indexable, and with the top-level flag a new
** record (index -1) directly in the hub's patcher waits for a gather without the flag. */
bool counted(t_param_hub *x, t_param_object *r, char toplevel_only)
{
    if (!r->owner || !indexable(r))
        return false;
    return !(toplevel_only && r->index == -1 && param_hub_toplevel_filter(x, r->owner));
}

void notify_modify(t_param_hub *x, t_param_object *r, symbol *name, void *attr)
{
    void *block[3] = {r, name, attr};
    object_notify(x, hsym("param_modify"), block);
}

long in_set(void *item, void *set)
{
    return ((const std::unordered_set<void *> *)set)->count(item) ? 1 : 0;
}

/* Takes records out of the current list, their index slots and the change queues, in one pass over each. */
void unlist_all(t_param_hub *x, const std::unordered_set<void *> &gone)
{
    t_param_hub_data *d = x->current;
    if (!d || gone.empty())
        return;
    lookup_stale(x);
    if (d->list)
        linklist_prune(d->list, in_set, const_cast<std::unordered_set<void *> *>(&gone), 1);
    for (long i = 0; d->index_table && i < d->index_count; ++i)
        if (d->index_table[i] && gone.count(d->index_table[i]))
            d->index_table[i] = nullptr;
    for (t_param_touched_array *a : {x->touched_a, x->touched_b}) {
        if (!a)
            continue;
        for (long i = 0; i < a->size; ++i)
            if (a->slots[i].record && gone.count(a->slots[i].record)) {
                a->slots[i].record = nullptr;
                --a->count;
            }
    }
}

constexpr long kCheckedWhole = 256; // tables up to this size are checked whole after a record leaves

/* Takes one record out of the current list, its index slot and the change queues, without walking them: a
** record sits in the index table only at its host index and in a change queue only at its list position as
** of the last gather (which empties the queues), and the list holds it once. Freeing a patcher frees its
** records one by one, so a walk here made that free take time growing with the square of its parameters. */
void unlist(t_param_hub *x, t_param_object *r)
{
    t_param_hub_data *d = x->current;
    if (!d || !r)
        return;
    lookup_stale(x);
    if (d->list)
        linklist_chuckobject_unique(d->list, r);
    if (d->index_table && r->index >= 0 && r->index < d->index_count && d->index_table[r->index] == r)
        d->index_table[r->index] = nullptr;
    for (t_param_touched_array *a : {x->touched_a, x->touched_b}) {
        const long slot = r->list_position;
        if (a && slot >= 0 && slot < a->size && a->slots[slot].record == r) {
            a->slots[slot].record = nullptr;
            --a->count;
        }
    }
    // What the places above promise, walked only while that is cheap (a free of many stays linear).
    for (long i = 0; d->index_table && d->index_count <= kCheckedWhole && i < d->index_count; ++i)
        assert(d->index_table[i] != r);
    for (t_param_touched_array *a : {x->touched_a, x->touched_b})
        for (long i = 0; a && a->size <= kCheckedWhole && i < a->size; ++i)
            assert(a->slots[i].record != r);
}

t_hashtab *hub_name_table(t_param_hub *x)
{
    return x->owner ? name_table(param_object_patcher_to_hashtab_name(x->owner)) : nullptr;
}

void *hub_ctor(object *patcher)
{
    return param_hub_new(patcher);
}

long sub_hub_sweep(t_jpatcher *p, void *)
{
    if (jpatcher_get_hubholder(p) == p)
        return 0;
    auto *sub = (t_param_hub *)parameter_get_hub_for_patcher((object *)p, 0);
    if (!sub)
        return 0;
    param_hub_delete_hash(sub);
    if (t_hashtab *obex = object_obex_get(p))
        hashtab_chuckkey(obex, hsym("_parameter_hub"));
    object_free(sub);
    return 0;
}

struct enable_mapping {
    long on;
};

long set_learning(void *data, void *item)
{
    auto *box = (t_jbox *)item;
    object *o = box ? box->b_firstin : nullptr;
    symbol *learning = hsym("learning");
    for (object *target : {(object *)box, o})
        if (target && object_attr_get(target, learning))
            object_attr_setlong(target, learning, ((enable_mapping *)data)->on ? 1 : 0);
    return 0;
}

long bogusify_object(void *, void *item)
{
    auto *o = (object *)item;
    auto *r = (t_param_object *)obex_entry(o, "_parameter");
    if (!r || !is_record(r))
        return 0;
    param_object_bogusify(r, o);
    if (t_hashtab *obex = object_obex_get(o))
        hashtab_chuckkey(obex, hsym("_parameter"));
    return 0;
}

void touched_reset(t_param_hub *x, long size)
{
    // Arrays of the right size are emptied in place rather than made again.
    for (t_param_touched_array **a : {&x->touched_a, &x->touched_b}) {
        if (*a && (*a)->size == size) {
            if (size > 0)
                std::memset((*a)->slots, 0, sizeof(t_param_touched_slot) * (size_t)size);
            (*a)->count = 0;
            continue;
        }
        param_touched_array_free(*a);
        *a = param_touched_array_new(size);
    }
    x->touched_current = x->touched_a;
}

/* Drops the orphans of all (states 2 and 3) from the current set and both tables, which frees them. */
void prune_records(t_param_hub *x, t_hashtab *htab, std::vector<t_param_object *> &all)
{
    if (!x || !htab)
        return;
    t_hashtab *rtab = nullptr;
    size_t kept = 0;
    std::unordered_set<void *> gone;
    for (t_param_object *r : all) {
        if (orphaned(r))
            gone.insert(r);
    }
    // One pass over the list for all of them: deleting many boxes must not cost a walk per box.
    unlist_all(x, gone);
    for (t_param_object *r : all) {
        if (!orphaned(r)) {
            all[kept++] = r;
            continue;
        }
        if (!rtab)
            rtab = reverse_table(param_object_patcher_to_hashtab_name(x->owner));
        if (rtab)
            hashtab_chuckkey(rtab, record_key(r));
        symbol *key = r->longname;
        r->hub_table_name = csym_emptyname;
        object *held = nullptr;
        if (key && hashtab_lookup(htab, key, &held) == 0 && held == &r->ob)
            hashtab_delete(htab, key);
    }
    all.resize(kept);
}

void valuechanged_qfn(t_param_hub *x)
{
    const long was = x->visible_change;
    x->visible_change = 0;
    object_notify(x, hsym("param_valuechanged"), (void *)(t_ptr_int)was);
}

} // namespace

namespace hub_private {

/* The records of the name table, in its own order. Copied under one hold of the table's lock: a visit lets it go
** and takes it again around every entry. */
std::vector<t_param_object *> named_records(t_hashtab *htab)
{
    std::vector<t_param_object *> all;
    if (!htab)
        return all;
    std::vector<object *> values((size_t)std::max<t_atom_long>(0, hashtab_getsize(htab)));
    for (;;) {
        const t_atom_long live = hashtab_getvalues(htab, values.data(), (t_atom_long)values.size());
        const bool fitted = (size_t)live <= values.size();
        values.resize((size_t)live);
        if (fitted)
            break;   // else it grew meanwhile: read again into room for all
    }
    all.reserve(values.size());
    // The name table holds records only (the load function is its one writer).
    for (object *o : values)
        if (o)
            all.push_back((t_param_object *)o);
    return all;
}

plixclass *hub_class()
{
    return s_hub_class;
}

t_param_object *indexed(t_param_hub *x, long index)
{
    t_param_hub_data *d = x ? x->current : nullptr;
    if (index < 0 || !d || !d->index_table || index >= d->index_count)
        return nullptr;
    return d->index_table[index];
}

} // namespace hub_private

extern "C" {

long param_hub_init(void)
{
    if (s_hub_class)
        return 0;
    plixclass *c = class_new("param_hub", PLIX_METHOD(hub_ctor), PLIX_METHOD(param_hub_free),
                             (long)sizeof(t_param_hub), nullptr, A_CANT, 0);
    if (!c)
        return -1;
    struct entry {
        const char *name;
        method fn;
    };
    const entry methods[] = {
        {"show_window", PLIX_METHOD(param_hub_show_window)},
        {"notify", PLIX_METHOD(param_hub_notify)},
        {"gather", PLIX_METHOD(param_hub_gather)},
        {"substitute_curdata", PLIX_METHOD(param_hub_substitute_curdata)},
        {"swap", PLIX_METHOD(param_hub_swap_data)},
        {"has_gathered", PLIX_METHOD(param_hub_has_gathered)},
        {"wantsfocus", PLIX_METHOD(param_hub_wants_focus)},
        {"boxclicked", PLIX_METHOD(param_hub_box_clicked)},
        {"unselectdevice", PLIX_METHOD(param_hub_unselect_device)},
        {"getowner", PLIX_METHOD(param_hub_owner_get)},
        {"getscheduler", PLIX_METHOD(param_hub_getscheduler)},
        {"hasparameters", PLIX_METHOD(param_hub_hasparameters)},
        {"enablemapping", PLIX_METHOD(param_hub_enablemapping)},
        {"bogusify", PLIX_METHOD(param_hub_bogusify)},
    };
    for (const entry &e : methods)
        class_addmethod(c, e.fn, e.name, A_CANT, 0);
    register_host_methods(c);
    register_save_methods(c);
    param_banks_addmethods(c);
    class_register(csym_nobox, c);
    s_hub_class = c;
    return 0;
}

t_param_hub *param_hub_new(object *patcher)
{
    if (!s_hub_class || !patcher)
        return nullptr;
    auto *x = (t_param_hub *)object_alloc(s_hub_class);
    if (!x)
        return nullptr;
    x->owner = patcher;
    object_attach_byptr_register(x, patcher, csym_nobox);
    set_clear(&x->data_a);
    set_clear(&x->data_b);
    x->current = nullptr;
    x->valuechanged_qelem = qelem_new(x, PLIX_METHOD(valuechanged_qfn));
    object *pi = obex_entry(patcher, "##pluginterface##");
    if (pi && object_attr_getlong(pi, hsym("plugcontext")) == 1) {
        x->plug_interface = pi;
        x->device = obex_entry(patcher, "##plugdevice##");
    }
    if (t_hashtab *htab = name_table(param_object_patcher_to_hashtab_name(patcher)))
        object_attach_byptr_register(x, htab, table_namespace());
    bool loading = false;
    for (t_eventcontext *e = eventcontext_get(); e && !loading; e = e->e_previous)
        loading = e->e_kind == EVENTCONTEXT_KIND_LOADING;
    if (!loading) {
        x->sweep_queued = 1;
        defer_low(x, PLIX_METHOD(param_hub_highlander), nullptr, 0, nullptr);
    }
    // The mapping table joins the hub with the mappings.
    return x;
}

void param_hub_free(t_param_hub *x)
{
    if (!x)
        return;
    if (x->window)
        object_detach_byptr(x, x->window);
    if (x->owner) {
        object_detach_byptr(x, x->owner);
        param_hub_delete_hash(x);
        x->owner = nullptr;
    }
    t_param_hub_data *old = x->current;
    x->current = nullptr;
    if (old) {
        t_param_hub_data *other = old == &x->data_a ? &x->data_b : &x->data_a;
        set_free(x, old, x->owns_records != 0);
        set_free(x, other, false);
    } else {
        set_free(x, &x->data_a, false);
        set_free(x, &x->data_b, false);
    }
    if (x->restore_table)
        object_free(x->restore_table);
    if (x->applying_table)
        object_free(x->applying_table);
    sysmem_freeptr(x->blob_copy);
    sysmem_freeptr(x->kept_blob);
    param_hub_forget_cached(x);
    if (x->blobchanged_qelem)
        qelem_free(x->blobchanged_qelem);
    if (x->valuechanged_qelem)
        qelem_free(x->valuechanged_qelem);
    param_touched_array_free(x->touched_a);
    param_touched_array_free(x->touched_b);
    x->touched_a = x->touched_b = x->touched_current = nullptr;
    sysmem_freeptr(x->enum_names);
    sysmem_freeptr(x->enum_icons);
    param_banks_free(x);
    delete (list_lookup *)x->lookup;
    x->lookup = nullptr;
}

void *param_hub_notify(t_param_hub *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!x || !msg)
        return nullptr;
    const char *m = msg->s_name;
    t_hashtab *htab = hub_name_table(x);
    if (!std::strcmp(m, "attr_modified") && is_record(sender)) {
        auto *r = (t_param_object *)sender;
        auto *name = data ? (symbol *)object_method(data, hsym("getname")) : nullptr;
        if (!name)
            return nullptr;
        if (name == hsym("parameter_order")) {
            if (x->current && x->current->list)
                linklist_sort(x->current->list, param_hub_param_sort_byorder);
        } else if (name == hsym("parameter_tarvixval")) {
            param_hub_update_values_for_param(x, r);
            return nullptr;
        } else if (name == hsym("parameter_maxval")) {
            return nullptr;
        } else if (name == hsym("parameter_bogus")) {
            if (x->focused == r)
                x->focused = nullptr;
            orphans_stale(x);
        }
        notify_modify(x, r, name, data);
        return nullptr;
    }
    if (!std::strcmp(m, "bankschanged") && sender && sender == x->banks_window && data) {
        param_banks_directedit(x, x->banks_window, (const t_param_bank *)data);
        return nullptr;
    }
    if (!std::strcmp(m, "hashtab_entry_new") && sender && sender == (void *)htab) {
        object *r = nullptr;
        if (hashtab_lookup(htab, (symbol *)data, &r) == 0 && is_record(r)) {
            param_hub_add_parameter(x, (t_param_object *)r);
            object_notify(x, hsym("param_add"), r);
        }
        return nullptr;
    }
    if (!std::strcmp(m, "hashtab_entry_free") && sender && sender == (void *)htab) {
        object *r = nullptr;
        if (hashtab_lookup(htab, (symbol *)data, &r) == 0 && is_record(r)) {
            object_detach_byptr(x, r);
            object_notify(x, hsym("param_remove"), r);
        }
        return nullptr;
    }
    if (!std::strcmp(m, "pupdate") && sender && sender == x->owner) {
        param_hub_gather(x, 1);
        if (!x->device)
            param_hub_swap_data(x);
        return nullptr;
    }
    if (!std::strcmp(m, "loadbang_start") && sender && sender == x->owner) {
        if (!x->sweep_queued)
            param_hub_highlander(x);
        return nullptr;
    }
    if (std::strcmp(m, "free") != 0 || !sender)
        return nullptr;
    if (sender == x->owner) {
        if (jpatcher_get_hubholder((t_jpatcher *)x->owner) == (t_jpatcher *)x->owner)
            x->owns_records = 1;
        object_detach_byptr(x, x->owner);
        param_hub_delete_hash(x);
        x->owner = nullptr;
    } else if (sender == x->window) {
        object_detach_byptr(x, x->window);
        x->window = nullptr;
    } else if (sender == x->banks_window) {
        object_detach_byptr(x, x->banks_window);
        x->banks_window = nullptr;
        param_banks_window_gone(x);
    } else if (is_record(sender)) {
        auto *r = (t_param_object *)sender;
        object_detach_byptr(x, r);
        unlist(x, r);
        object_notify(x, hsym("param_remove"), r);
        if (x->focused == r)
            x->focused = nullptr;
    } else if (object_classname(sender) == hsym("tarvix.remote~")) {
        object_detach_byptr(x, sender);
        t_param_hub_data *d = x->current;
        for (long i = 0; d && d->remote_table && i < d->remote_count; ++i)
            if (d->remote_table[i] == sender)
                d->remote_table[i] = nullptr;
    }
    return nullptr;
}

void param_hub_gather(t_param_hub *x, char toplevel_only)
{
    if (x)
        param_hub_gather_records(x, toplevel_only, named_records(hub_name_table(x)));
}

} // extern "C"

void hub_private::param_hub_gather_records(t_param_hub *x, char toplevel_only, std::vector<t_param_object *> all)
{
    if (!x)
        return;
    t_param_hub_data *target = other_set(x);
    t_hashtab *htab = hub_name_table(x);
    prune_records(x, htab, all);
    set_free(x, target, false);
    long size = 0, count = 0;
    if (htab) {
        // Sorted as compact keys, each record read once: a merge sort of the linked records themselves reads
        // them all again at every level, which at thousands of records is a cache miss per comparison.
        std::vector<sort_key> keys;
        keys.reserve(all.size());
        for (t_param_object *r : all)
            keys.push_back({r->order, r->longname, r, r->list_position});
        if (!in_last_order(keys))
            std::sort(keys.begin(), keys.end(), before);
        target->list = new_list();
        target->gather_serial = ++s_gathers;
        for (const sort_key &k : keys) {
            if (target->list)
                linklist_append(target->list, k.record);
            k.record->list_position = size++;
            k.record->gathered_serial = target->gather_serial;
            k.record->gathered_order = k.order;
            k.record->gathered_name = k.name;
            if (counted(x, k.record, toplevel_only))
                ++count;
        }
    }
    target->index_count = count;
    target->toplevel_only = toplevel_only;
    touched_reset(x, size);
    gather_remotes_and_filerefs(x, target, toplevel_only);
}

hub_private::gather_check::gather_check(t_param_hub *x, size_t records)
    : x_(x), set_(x ? x->current : nullptr), serial_(set_ ? set_->gather_serial : 0)
{
    ok_ = sets_as_gathered() && (size_t)linklist_getsize(set_->list) == records;
    if (ok_)
        placed_.assign(records, placed{nullptr, -1});
}

/* The sets as a gather and swap leave them: the current one swapped in and unchanged since the check was made,
** the other empty; no remotes and no file references. */
bool hub_private::gather_check::sets_as_gathered() const
{
    const t_param_hub_data *d = set_;
    if (!x_ || !d || x_->current != d || !d->attached || !d->list || d->index_count < 0 || serial_ == 0 ||
        d->gather_serial != serial_)
        return false;
    const t_param_hub_data *o = other_set(x_);
    if (o->list || o->index_table || o->remote_table || o->fileref_table || o->fileref_list || o->attached)
        return false;
    if (d->remote_table || d->remote_count != 0 || d->fileref_table || d->fileref_list || d->fileref_count != 0)
        return false;
    if (auto *remotes = (t_hashtab *)obex_entry(x_->owner, "_remote_hash"))
        if (hashtab_getsize(remotes) > 0)
            return false;
    return true;
}

void hub_private::gather_check::record(const t_param_object *r)
{
    if (!ok_)
        return;
    const t_param_hub_data *d = set_;
    const long at = r->list_position;
    const bool is_counted = counted(x_, const_cast<t_param_object *>(r), 0);
    if (orphaned(r) || r->gathered_serial != d->gather_serial || at < 0 || (size_t)at >= placed_.size() ||
        placed_[(size_t)at].record || r->order != r->gathered_order || r->longname != r->gathered_name ||
        (r->type == PARAM_TYPE_FILE && r->bogus == PARAM_BOGUS_INUSE) ||
        (is_counted ? r->index < 0 || r->index >= d->index_count || !d->index_table || d->index_table[r->index] != r
                    : r->index != -1)) {
        ok_ = false;
        return;
    }
    placed_[(size_t)at] = placed{r, is_counted ? r->index : -1};
    ++seen_;
}

bool hub_private::gather_check::holds() const
{
    // The sets are asked again: reading the records may have changed them.
    if (!ok_ || seen_ != placed_.size() || !sets_as_gathered())
        return false;
    const t_param_hub_data *d = set_;
    bool same = true;
    size_t i = 0;
    long next = 0;
    t_linklist_walk w;
    linklist_walk_begin(d->list, &w);
    while (void *p = linklist_walk_next(&w)) {
        // The records were read as they were told: here only where the list holds them, and their indexes.
        if (i >= placed_.size() || p != placed_[i].record || (placed_[i].index >= 0 && placed_[i].index != next++)) {
            same = false;
            break;
        }
        ++i;
    }
    linklist_walk_end(&w);
    return same && i == placed_.size() && next == d->index_count;
}

void hub_private::param_hub_gather_swap_records(t_param_hub *x, std::vector<t_param_object *> all,
                                                const gather_check *told)
{
    if (!x)
        return;
    gather_check own(told ? nullptr : x, told ? 0 : all.size());
    if (!told)
        for (const t_param_object *r : all)
            own.record(r);
    if (!(told ? told : &own)->holds()) {
        param_hub_gather_records(x, 0, std::move(all));
        param_hub_swap_data(x);
        return;
    }
    // What the gather and the swap would have changed: the queues emptied, the set marked as of a full gather.
    touched_reset(x, (long)all.size());
    x->current->toplevel_only = 0;
    lookup_stale(x);
#if PLIX_INVARIANTS
    // The list kept is the one the sort gives: strictly in order.
    t_param_object *last = nullptr;
    t_linklist_walk w;
    linklist_walk_begin(x->current->list, &w);
    while (void *p = linklist_walk_next(&w)) {
        auto *r = (t_param_object *)p;
        assert(!last || before({last->order, last->longname, last, 0}, {r->order, r->longname, r, 0}));
        last = r;
    }
    linklist_walk_end(&w);
#endif
}

extern "C" {

void param_hub_swap_data(t_param_hub *x)
{
    if (!x)
        return;
    t_param_hub_data *target = other_set(x);
    if (target->index_count > 0)
        target->index_table =
            (t_param_object **)sysmem_newptrclear((t_ptr_size)(sizeof(t_param_object *) * (size_t)target->index_count));
    long next = 0;
    if (target->list) {
        t_linklist_walk w;
        linklist_walk_begin(target->list, &w);
        while (void *p = linklist_walk_next(&w)) {
            auto *r = (t_param_object *)p;
            long index = -1;
            // Only what the gather counted is indexed: a record it left out (a new one at the top level under
            // the flag) must not take a host index that a counted record after it would then share.
            if (next < target->index_count && target->index_table && counted(x, r, target->toplevel_only))
                index = next++;
            if (index >= 0)
                target->index_table[index] = r;
            if (r->index != index)
                set_long(r, "parameter_index", index);
        }
        linklist_walk_end(&w);
    }
    if (next < target->index_count)
        target->index_count = next; // records gone since the gather leave no empty slots
    t_param_hub_data *old = x->current;
    x->current = target;
    lookup_stale(x);
    move_attachments(x, old, target);
    if (old)
        set_free(x, old, false);
    if (x->device)
        defer_low(x, PLIX_METHOD(param_hub_gather_automation_state), nullptr, 0, nullptr);
}

void param_hub_add_parameter(t_param_hub *x, t_param_object *record)
{
    if (!x || !record)
        return;
    if (!x->current) {
        x->current = &x->data_a;
        lookup_stale(x);
    }
    t_param_hub_data *d = x->current;
    if (!d->list)
        d->list = new_list();
    if (!d->list)
        return;
    list_lookup &l = lookup_of(x);
    // The listed record of that long name: the one entered under it, if it still bears it, or this record
    // itself when it is listed under an earlier name.
    t_param_object *old = nullptr;
    auto it = l.by_name.find(record->longname);
    if (it != l.by_name.end() && it->second->longname == record->longname && l.members.count(it->second))
        old = it->second;
    else if (l.members.count(record))
        old = record;
    if (old) {
        if (old == record && (old->bogus == PARAM_BOGUS_INUSE || old->bogus == PARAM_BOGUS_DISABLED)) {
            l.by_name[record->longname] = record;
            object_attach_byptr_register(x, record, csym_nobox);
            return;
        }
        if (old != record && !orphaned(old))
            error("attempting to replace a non-bogus object in param_hub_add_parameter!");
        if (old != record) {
            linklist_substitute(d->list, old, record);
            l.members.erase(old);
            l.members.insert(record);
            l.orphans_dirty = true;
            l.by_name[record->longname] = record;
            record->list_position = old->list_position;
            object_attach_byptr_register(x, record, csym_nobox);
            for (long i = 0; d->index_table && i < d->index_count; ++i)
                if (d->index_table[i] == old) {
                    d->index_table[i] = record;
                    record->index = i;
                }
            for (t_param_touched_array *a : {x->touched_a, x->touched_b})
                for (long i = 0; a && i < a->size; ++i)
                    if (a->slots[i].record == old)
                        a->slots[i].record = record;
            return;
        }
    } else {
        // Before the first record of an equal or higher order; a record ordered after the last one (a file's
        // records in their order) is appended without a walk.
        void *last = nullptr;
        if (linklist_last(d->list, &last) == 0 && last && ((t_param_object *)last)->order < record->order) {
            linklist_append(d->list, record);
        } else {
            void *at = nullptr;
            const t_atom_long index = linklist_findfirst(d->list, &at, param_hub_param_find_byorder, &record->order);
            if (at && index >= 0)
                linklist_insertindex(d->list, record, (long)index);
            else
                linklist_append(d->list, record);
        }
        l.members.insert(record);
        l.by_name[record->longname] = record;
    }
    object_attach_byptr_register(x, record, csym_nobox);
}

void param_hub_prune(t_param_hub *x)
{
    t_hashtab *htab = x ? hub_name_table(x) : nullptr;
    std::vector<t_param_object *> all = named_records(htab);
    prune_records(x, htab, all);
}

void param_hub_substitute_curdata(t_param_hub *x, t_param_object *old_record, t_param_object *new_record)
{
    t_hashtab *htab = x ? hub_name_table(x) : nullptr;
    if (!x || !x->current || !htab)
        return;
    t_param_hub_data *d = x->current;
    t_linklist *fresh = hashtab_tolinklist(htab, nullptr);
    if (!fresh)
        return;
    linklist_flags(fresh, OBJ_FLAG_REF);
    // Kept in order: everything that walks the list (the host's API calls, the parameters window) reads it so.
    linklist_sort(fresh, param_hub_param_sort_byorder);
    if (d->list)
        linklist_chuck(d->list);
    d->list = fresh;
    lookup_stale(x);
    for (long i = 0; d->index_table && i < d->index_count; ++i)
        if (d->index_table[i] == old_record) {
            d->index_table[i] = new_record;
            break;
        }
    for (t_param_touched_array *a : {x->touched_a, x->touched_b})
        for (long i = 0; a && i < a->size; ++i)
            if (a->slots[i].record == old_record)
                a->slots[i].record = new_record;
}

char param_hub_has_gathered(t_param_hub *x)
{
    return x && x->current && x->current->index_count >= 0 ? 1 : 0;
}

char param_hub_hasparameters(t_param_hub *x)
{
    if (!x || !x->current || !x->current->list)
        return 0;
    char found = 0;
    t_linklist_walk w;
    linklist_walk_begin(x->current->list, &w);
    while (void *p = linklist_walk_next(&w))
        if (((t_param_object *)p)->bogus == PARAM_BOGUS_INUSE) {
            found = 1;
            break;
        }
    linklist_walk_end(&w);
    return found;
}

char param_hub_hasbogusparameters(t_param_hub *x)
{
    t_param_hub_data *d = x ? x->current : nullptr;
    for (long i = 0; d && d->index_table && i < d->index_count; ++i)
        if (d->index_table[i] && orphaned(d->index_table[i]))
            return 1;
    return 0;
}

long param_hub_get_param_index(t_param_hub *x, symbol *longname)
{
    if (!x || !x->current || !x->current->list || !longname)
        return -1;
    void *found = nullptr;
    linklist_findfirst(x->current->list, &found, param_hub_param_find_byname, longname);
    auto *r = (t_param_object *)found;
    return r && r->type <= PARAM_TYPE_ENUM && r->index >= 0 ? r->index : -1;
}

t_param_object *object_parameter_get_param_object(object *o, symbol *longname)
{
    if (!o || !longname)
        return nullptr;
    object *patcher = object_classname(o) == hsym("jpatcher") ? o : obex_entry(o, "#P");
    t_param_hub *x = hub_of_patcher(patcher);
    if (!x || !x->current || !x->current->list)
        return nullptr;
    void *found = nullptr;
    linklist_findfirst(x->current->list, &found, param_hub_param_find_byname, longname);
    return (t_param_object *)found;
}

object *param_hub_owner_get(t_param_hub *x)
{
    return x ? x->owner : nullptr;
}

t_scheduler *param_hub_getscheduler(t_param_hub *x)
{
    return x && x->owner ? scheduler_fromobject(x->owner) : nullptr;
}

void param_hub_show_window(t_param_hub *x)
{
    if (!x)
        return;
    if (x->window) {
        if (t_jpatcher *p = param_hub_window_getpatcher(x->window))
            object_method(p, csym_vis);
        return;
    }
    object *w = param_hub_window_new(x);
    if (!w)
        return;
    // The hub hears of the window's free and forgets it.
    object_attach_byptr_register(x, w, csym_nobox);
    x->window = w;
    std::vector<t_param_object *> records;
    if (x->current && x->current->list) {
        t_linklist_walk walk;
        linklist_walk_begin(x->current->list, &walk);
        while (void *p = linklist_walk_next(&walk))
            records.push_back((t_param_object *)p);
        linklist_walk_end(&walk);
    }
    param_hub_window_addsomerows(w, (long)records.size(), records.data());
}

void param_hub_unselect_device(t_param_hub *x)
{
    if (!x)
        return;
    if (x->focused && is_record(x->focused) && x->focused->focus)
        set_long(x->focused, "parameter_focus", 0);
    x->focused = nullptr;
}

void param_hub_wants_focus(t_param_hub *x, t_param_object *record)
{
    if (!x)
        return;
    param_hub_unselect_device(x);
    if (!record)
        return;
    set_long(record, "parameter_focus", 1);
    x->focused = record;
    if (!x->device)
        return;
    if (record->index >= 0)
        object_method(x->device, hsym("focus"), record->index);
    else
        object_method(x->device, hsym("deviceselected"), 0);
}

void param_hub_box_clicked(t_param_hub *x, object *box)
{
    if (!x)
        return;
    object *o = box ? ((t_jbox *)box)->b_firstin : nullptr;
    if (o) {
        plixclass *c = object_class(o);
        const bool ui = c && (c->c_flags & CLASS_FLAG_UIOBJECT);
        const bool takes_focus = zgetfn(o, hsym("focusgained")) != nullptr;
        auto *r = (t_param_object *)obex_entry(o, "_parameter");
        if (ui && takes_focus && r && r->enabled && !r->bogus)
            return;
        param_hub_unselect_device(x);
        auto *p = (t_jpatcher *)obex_entry(o, "#P");
        if (!takes_focus && p && p->p_views) {
            if (object *view = (object *)linklist_getindex(p->p_views, 0))
                object_method(view, hsym("select"));
        }
    } else {
        param_hub_unselect_device(x);
    }
    if (x->device)
        object_method(x->device, hsym("deviceselected"), 0);
}

void param_hub_enablemapping(t_param_hub *x, long on)
{
    if (!x || !x->owner)
        return;
    enable_mapping data{on};
    long stopped = 0;
    jpatcher_iterate((t_jpatcher *)x->owner, set_learning, &data, 1 | 4, &stopped);
}

void param_hub_bogusify(t_param_hub *x, object *patcher)
{
    if (!x || !patcher)
        return;
    long stopped = 0;
    jpatcher_iterate((t_jpatcher *)patcher, bogusify_object, x, 1 | 2 | 8, &stopped);
}

void param_hub_highlander(t_param_hub *x)
{
    if (!x || !x->owner || jpatcher_get_hubholder((t_jpatcher *)x->owner) != (t_jpatcher *)x->owner)
        return;
    long result = 0;
    jpatcher_traverse((t_jpatcher *)x->owner, sub_hub_sweep, x, &result);
}

void param_hub_delete_hash(t_param_hub *x)
{
    if (!x || !x->owner)
        return;
    symbol *name = param_object_patcher_to_hashtab_name(x->owner);
    t_hashtab *htab = name_table(name);
    if (!htab)
        return;
    if (t_hashtab *obex = object_obex_get(x->owner))
        hashtab_chuckkey(obex, hsym("_parameter_hash"));
    object_detach_byptr(x, htab);
    object_unregister(htab);
    if (name->s_thing) {
        object_free(name->s_thing);
        name->s_thing = nullptr;
    }
    hashtab_chuck(htab);
}

t_param_object *param_hub_find_orphan_bypath(t_param_hub *x, symbol *path)
{
    if (!x || !path || !x->current || !x->current->list)
        return nullptr;
    list_lookup &l = lookup_of(x);
    if (l.orphans_dirty) {
        l.orphans.clear();
        t_linklist_walk w;
        linklist_walk_begin(x->current->list, &w);
        while (void *p = linklist_walk_next(&w)) {
            auto *r = (t_param_object *)p;
            if (orphaned(r) && r->orphan_boxpath)
                l.orphans.emplace(r->orphan_boxpath, r);   // the first of a path wins, as a search from the head finds
        }
        linklist_walk_end(&w);
        l.orphans_dirty = false;
    }
    auto it = l.orphans.find(path);
    return it == l.orphans.end() ? nullptr : it->second;
}

long param_hub_param_sort_byorder(void *a, void *b)
{
    auto *x = (t_param_object *)a, *y = (t_param_object *)b;
    if (x->order != y->order)
        return x->order < y->order;
    return std::strcmp(x->longname ? x->longname->s_name : "", y->longname ? y->longname->s_name : "") < 0;
}

long param_hub_param_find_byname(void *record, void *name)
{
    return ((t_param_object *)record)->longname == (symbol *)name;
}

long param_hub_param_find_byorder(void *record, void *order)
{
    return ((t_param_object *)record)->order >= *(long *)order;
}

long param_hub_param_find_bypath(void *record, void *path)
{
    return ((t_param_object *)record)->orphan_boxpath == (symbol *)path;
}

long param_hub_toplevel_filter(t_param_hub *x, object *o)
{
    return x && o && obex_entry(o, "#P") == x->owner;
}

} // extern "C"
