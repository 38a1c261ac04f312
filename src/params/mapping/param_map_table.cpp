/*
** A patcher's mapping table (param_map_table.h). Each kind holds its records by parameter name (in the order
** they were made) and by source name. The table in force is a snapshot published by an atomic pointer: a change
** copies it under the write side of the table's lite lock, makes its change in the copy and publishes it; the
** replaced snapshot, with the records only it still held, is retired and freed once no pinned reader can hold
** it (param_map_pins.h). Events and value changes read under a pin and never wait for a change, nor a change for
** them; the other readers take the lock's read side. Invariants: a published snapshot is never changed, nor a
** record's fields but its last input (an atomic of its own) and its feedback record (made once); a record is in
** the source index exactly when it is in the parameter index, under its own source name; the event index holds
** every source entry of its snapshot. An event does per mapping only what differs between its mappings: the
** source is found once, the curve's position is computed once for mappings of the same steps and exponent, and
** the feedback records the event moved, kept beside their mappings, are armed under one taking of the feedback
** lock. A plain controller mapping keeps its value at each seven-bit input, made with its record, so that it
** equals the curve's at that input; an event whose source's echoes can reach no port arms none.
*/
#include "params/mapping/param_map_table.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread_rwlock.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_feedback.h"
#include "params/mapping/param_map_pins.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_mapinfo.h"
#include "params/object/object_params.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace parameter_map_detail {

/* A stored mapping, and the feedback record of its parameter once a MIDI event has moved it (the feedback keeps
   its records for the table's life, so the pointer stays good while the slot lives). Once published only last
   and feedback change; any other change makes a new slot. */
struct slot {
    t_parameter_mapinfo info;   // info.last is not kept up: last is
    std::atomic<double> last{0};
    double unit = 0;      // parameter_map_curve_unit(info.steps)
    bool plain = false;   // a controller or bend mapping without pickup or relative mode: the curve alone
    // plain mappings: the parameter value for each seven-bit input n / 127, made with the slot
    double seven[128];
    std::atomic<t_parameter_map_feedback_record *> feedback{nullptr};

    /* The record as stored, with its last input. */
    t_parameter_mapinfo record() const
    {
        t_parameter_mapinfo m = info;
        m.last = last.load(std::memory_order_relaxed);
        return m;
    }
};

/* The mappings one source drives, and whether that source goes through the curve (controllers and bend) or
   through the trigger modes (notes and keys). */
/* What an event reads of one mapping of a source, beside the slot: the parameter to set, first. */
struct run_entry {
    symbol *dst;
    slot *s;
    bool active;
};

/* A source's mappings as events read them, made once for the mappings it holds and shared by every snapshot in
   which they are the same, so that a change elsewhere leaves what events of this source read where it was. */
struct run {
    std::vector<run_entry> entries;   // never empty
    bool plain = true;                // every mapping is plain
};

struct source {
    symbol *kind = nullptr;   // the kind whose table holds it
    bool continuous = false;
    bool echoes = false;      // a MIDI source with a feedback template: what it moves is echoed
    std::vector<slot *> maps;
    std::shared_ptr<const run> events;   // null after a change of maps, until the snapshot's index is made
};

struct kindtable {
    symbol *kind = nullptr;
    std::vector<slot *> order;   // in creation order
    std::unordered_map<symbol *, slot *> bydst;
    std::unordered_map<symbol *, source> bysrc;
};

/* The table as one reader sees it. The slots are shared with the snapshots before and after it; a snapshot
   frees none of them (the table, or the retirement of the snapshot that last held a slot, does). */
struct snapshot {
    std::vector<kindtable> kinds;   // in the order of their first mapping
    /* The events' index of every source entry by kind and source name: open addressing with linear probing,
       a power of two of cells at most half full, or none. Each cell holds what an event of a plain source
       reads, so that the parameter's name is three loads from the table. */
    struct cell {
        symbol *kind;
        symbol *src;
        const source *entry;      // null: an empty cell
        run_entry head;           // the source's first mapping
        const run_entry *run;     // all its mappings in order, in the source's run (the first again)
        size_t count;
        bool plain;               // every mapping of the source is plain
        bool echoes;
    };
    std::vector<cell> index;
    const cell *cells = nullptr;   // index.data(), or null with no source
    size_t mask = 0;               // index.size() - 1

    snapshot() = default;
    snapshot(const snapshot &) = delete;   // the cells would point into the other's runs
    snapshot &operator=(const snapshot &) = delete;

    kindtable *find(symbol *kind)
    {
        for (kindtable &k : kinds)
            if (k.kind == kind)
                return &k;
        return nullptr;
    }
    const kindtable *find(symbol *kind) const { return const_cast<snapshot *>(this)->find(kind); }

    static size_t hash(symbol *kind, symbol *src)
    {
        const uint64_t h = ((uint64_t)(uintptr_t)src ^ ((uint64_t)(uintptr_t)kind << 1)) * 0x9E3779B97F4A7C15ull;
        return (size_t)(h >> 32);
    }

    const cell *find_cell(symbol *kind, symbol *src) const
    {
        if (!cells)
            return nullptr;
        for (size_t i = hash(kind, src) & mask;; i = (i + 1) & mask) {
            const cell &c = cells[i];
            if (!c.entry)
                return nullptr;
            if (c.src == src && c.kind == kind)
                return &c;
        }
    }

    /* Made once the snapshot's change is done, before it is published. */
    void build_index()
    {
        size_t count = 0;
        for (const kindtable &k : kinds)
            count += k.bysrc.size();
        index.clear();
        cells = nullptr;
        mask = 0;
        if (count == 0)
            return;
        size_t n = 2;
        while (n < 2 * count)
            n *= 2;
        index.assign(n, cell{nullptr, nullptr, nullptr, {nullptr, nullptr, false}, nullptr, 0, false, false});
        for (kindtable &k : kinds)
            for (auto &e : k.bysrc) {
                source &src = e.second;
                if (!src.events) {
                    auto r = std::make_shared<run>();
                    for (slot *x : src.maps) {
                        r->entries.push_back({x->info.dstname, x, x->info.active != 0});
                        r->plain = r->plain && x->plain;
                    }
                    src.events = std::move(r);
                }
                const run &r = *src.events;
                size_t i = hash(k.kind, e.first) & (n - 1);
                while (index[i].entry)
                    i = (i + 1) & (n - 1);
                index[i] = {k.kind, e.first, &src, r.entries.front(), r.entries.data(), r.entries.size(), r.plain,
                            src.echoes};
            }
        cells = index.data();
        mask = n - 1;
#ifndef NDEBUG
        for (const kindtable &k : kinds)
            for (const auto &e : k.bysrc) {
                const cell *c = find_cell(k.kind, e.first);
                assert(c && c->entry == &e.second && c->count == e.second.maps.size() && c->count > 0 &&
                       c->head.s == e.second.maps.front());
                for (size_t j = 0; j < c->count; ++j)
                    assert(c->run[j].s == e.second.maps[j] && c->run[j].dst == e.second.maps[j]->info.dstname);
            }
#endif
    }
};

} // namespace parameter_map_detail

namespace {

using parameter_map_detail::kindtable;
using parameter_map_detail::slot;
using parameter_map_detail::snapshot;
using parameter_map_detail::source;

symbol *sym_midi()
{
    static symbol *const s = gensym("midi");
    return s;
}

symbol *sym_key()
{
    static symbol *const s = gensym("key");
    return s;
}

bool known_kind(symbol *kind)
{
    return kind == sym_midi() || kind == sym_key();
}

/* Whether a source goes through the curve (MIDI controllers and bend) rather than the trigger modes. */
bool continuous_source(const t_parameter_mapinfo &m)
{
    const char *s = m.srcname->s_name;
    return m.srctype == sym_midi() && (strstr(s, ".ctrl.") || strstr(s, ".ctrl14.") || strncmp(s, "bend.", 5) == 0);
}

/* n / 127 for n 0..127, as a seven-bit controller's value is made: the inputs the mappings' tables answer. */
struct seven_bit_inputs_table {
    double v[128];
    constexpr seven_bit_inputs_table() : v()
    {
        for (int n = 0; n < 128; ++n)
            v[n] = n / 127.0;
    }
};
constexpr seven_bit_inputs_table k_seven_bit_inputs;

/* A plain mapping's value at a curve position, the one formula of the table and the event. */
inline double plain_value(const t_parameter_mapinfo &m, double x)
{
    return m.min + (m.zod - m.min) * x;   // as parameter_map_default_mapping
}

/* What an event reads of a stored mapping but its record does not hold: the step's width, whether it is plain
   and, for a plain one, its value at every seven-bit input. Made before the slot is published. */
void slot_prepare(slot *x)
{
    const t_parameter_mapinfo &m = x->info;
    x->unit = parameter_map_curve_unit(m.steps);
    x->plain = continuous_source(m) && m.pickup == 0 && !(m.relative != 0 && (m.flags & PARAMETER_MAP_FLAG_CONTINUOUS));
    if (!x->plain)
        return;
    const double *in = k_seven_bit_inputs.v;
    for (int n = 0; n < 128; ++n)
        x->seven[n] = plain_value(m, parameter_map_curve_position_unit(m.steps, x->unit, m.exponent, in[n]));
}

/* A new slot holding the record (its last input too), ready for events; null when refused or out of memory. */
slot *slot_make(const t_parameter_mapinfo *m, object *owner)
{
    if (!m || !known_kind(m->srctype) || !m->srcname || !m->srcname->s_name[0] || !m->dstname ||
        !m->dstname->s_name[0])
        return nullptr;
    slot *copy = new (std::nothrow) slot();
    if (!copy)
        return nullptr;
    copy->info = *m;
    copy->info.owner = owner;
    copy->last.store(m->last, std::memory_order_relaxed);
    slot_prepare(copy);
    return copy;
}

/* How many feedback records an event arms under one taking of the feedback lock. */
constexpr long k_map_armed_run = 32;

/* A mapping's value for an event when a step before the curve or the trigger needs the parameter (pickup,
   relative) or the source is button-like: 1 with *out set, 0 when this mapping does nothing, -1 when the
   event stops here (a pickup not caught, a relative value outside the mode's). */
long map_table_stepped_value(const t_parameter_map_access &access, t_parameter_mapinfo *m, bool continuous, t_atom_long raw,
                  double value, double *out)
{
    double v = value;
    t_parameter_map_target target;   // read only when a step needs the parameter
    bool read = false;
    auto need = [&]() -> const t_parameter_map_target * {
        if (!read) {
            read = true;
            target = {};
            if (access.get(access.ctx, m->dstname, &target) != 0)
                target.ok = 0;
        }
        return &target;
    };
    if (m->pickup != 0) {
        if (parameter_map_apply_pickup(m, need(), &v) != 0)
            return -1;
    } else {
        m->last = v;
    }
    if (m->relative != 0 && (m->flags & PARAMETER_MAP_FLAG_CONTINUOUS) &&
        parameter_map_apply_relative(m, need(), raw, &v) != 0)
        return -1;
    if (continuous) {
        *out = parameter_map_default_mapping(m, v);
        return 1;
    }
    return parameter_map_default_trigger(m, need(), out, v) == 0 ? 1 : 0;
}

struct readlock {
    t_systhread_rwlock l;
    explicit readlock(t_systhread_rwlock x) : l(x) { systhread_rwlock_rdlock(l); }
    ~readlock() { systhread_rwlock_rdunlock(l); }
    readlock(const readlock &) = delete;
    readlock &operator=(const readlock &) = delete;
};

/* A replaced snapshot and the slots no later snapshot holds, freed together once no reader can hold them. */
struct retired_snapshot {
    snapshot *s;
    std::vector<slot *> dropped;
};

void retired_snapshot_free(void *p)
{
    auto *r = static_cast<retired_snapshot *>(p);
    for (slot *x : r->dropped)
        delete x;
    delete r->s;
    delete r;
}

} // namespace

struct _parameter_map_table {
    object *owner = nullptr;
    t_parameter_map_access access = {};
    t_systhread_rwlock lock = nullptr;   // changes take the write side, readers other than events the read side
    std::atomic<snapshot *> current{nullptr};   // never null while the table lives
    std::atomic<bool> mapping{false};
    std::atomic<symbol *> mappingkind{nullptr};
    t_parameter_map_learnfn learn = nullptr;

    /* The snapshot in force, for a reader holding the read side or the write side of the lock. */
    snapshot *locked_current() const { return current.load(std::memory_order_acquire); }
};

namespace {

/* One change of a table: under the write side of the lock, a copy of the snapshot in force is made at the first
   edit, changed, then published, and the replaced snapshot retired with the slots the change dropped. A change
   that edits nothing publishes nothing. */
class change {
public:
    explicit change(t_parameter_map_table *t) : t_(t)
    {
        systhread_rwlock_wrlock(t_->lock);
        was_ = t_->locked_current();
    }
    ~change()
    {
        if (!next_) {
            systhread_rwlock_wrunlock(t_->lock);
            return;
        }
        next_->build_index();
        t_->current.store(next_, std::memory_order_seq_cst);
        systhread_rwlock_wrunlock(t_->lock);
        // readers pinned before the store may still be in the old snapshot and its dropped slots
        auto *r = new (std::nothrow) retired_snapshot{was_, std::move(dropped_)};
        if (r)
            parameter_map_pins::retire(r, retired_snapshot_free);
        // else: without memory for the record the old snapshot and its slots are kept, never freed under a reader
    }
    change(const change &) = delete;
    change &operator=(const change &) = delete;

    /* The table as the change has made it so far. */
    const snapshot &view() const { return next_ ? *next_ : *was_; }
    /* The copy to edit, made at the first call. */
    snapshot &next()
    {
        if (!next_) {
            next_ = new snapshot();
            next_->kinds = was_->kinds;
        }
        return *next_;
    }
    object *owner() const { return t_->owner; }

    /* Takes the mapping of the parameter out of both indexes and drops it: 0, or -1 when there is none. */
    long remove(symbol *kind, symbol *dst)
    {
        const kindtable *seen = view().find(kind);
        if (!seen || seen->bydst.find(dst) == seen->bydst.end())
            return -1;
        kindtable *k = next().find(kind);
        auto it = k->bydst.find(dst);
        slot *m = it->second;
        auto src = k->bysrc.find(m->info.srcname);
        assert(src != k->bysrc.end());
        if (src != k->bysrc.end()) {
            auto &v = src->second.maps;
            v.erase(std::remove(v.begin(), v.end(), m), v.end());
            src->second.events = nullptr;
            if (v.empty())
                k->bysrc.erase(src);
        }
        k->bydst.erase(it);
        k->order.erase(std::remove(k->order.begin(), k->order.end(), m), k->order.end());
        dropped_.push_back(m);
        return 0;
    }

    /* Puts a slot from slot_make in place of the mapping of its kind and parameter. */
    void insert(slot *copy)
    {
        const t_parameter_mapinfo *m = &copy->info;
        remove(m->srctype, m->dstname);
        kindtable *k = next().find(m->srctype);
        if (!k) {
            next_->kinds.emplace_back();
            k = &next_->kinds.back();
            k->kind = m->srctype;
        }
        k->order.push_back(copy);
        k->bydst[copy->info.dstname] = copy;
        source &src = k->bysrc[copy->info.srcname];
        src.kind = k->kind;
        if (src.maps.empty()) {
            unsigned char templ[3];
            src.continuous = continuous_source(copy->info);
            src.echoes = copy->info.srctype == sym_midi() &&
                         parameter_map_midievent_rawbytes_from_name(copy->info.srcname, templ) != 0;
        }
        src.maps.push_back(copy);
        src.events = nullptr;
        parameter_map_feedback_recheck();
    }

    /* Puts the new slot where the old one is, in creation order and in its source's mappings; same kind,
       parameter and source. */
    void replace(symbol *kind, slot *old, slot *copy)
    {
        kindtable *k = next().find(kind);
        assert(old->info.srctype == copy->info.srctype && old->info.dstname == copy->info.dstname &&
               old->info.srcname == copy->info.srcname);
        std::replace(k->order.begin(), k->order.end(), old, copy);
        k->bydst[copy->info.dstname] = copy;
        auto src = k->bysrc.find(copy->info.srcname);
        assert(src != k->bysrc.end());
        if (src != k->bysrc.end()) {
            std::replace(src->second.maps.begin(), src->second.maps.end(), old, copy);
            src->second.events = nullptr;
        }
        dropped_.push_back(old);
    }

    void clear()
    {
        if (view().kinds.empty())
            return;
        for (kindtable &k : next().kinds)
            dropped_.insert(dropped_.end(), k.order.begin(), k.order.end());
        next_->kinds.clear();
    }

private:
    t_parameter_map_table *t_;
    snapshot *was_ = nullptr;
    snapshot *next_ = nullptr;
    std::vector<slot *> dropped_;
};

} // namespace

long parameter_map_hub_get(void *patcher, symbol *dstname, t_parameter_map_target *out)
{
    memset(out, 0, sizeof *out);
    t_param_hub *hub = (t_param_hub *)parameter_get_hub_for_patcher((object *)patcher, 0);
    t_param_api_info info = {};
    if (!hub || !dstname || param_hub_api_getinfo(hub, dstname, &info) != 0 || !info.owner)
        return -1;
    if (info.type < 0 || info.type > 2)
        return -1;   // only floating, integer and enumerated parameters are mapped
    if (object_parameter_value_get(info.owner, 0, 2, &out->value) != 0 ||
        object_parameter_value_get(info.owner, 0, 0, &out->normalized) != 0)
        return -1;
    out->ok = 1;
    out->type = (long)info.type;
    out->pmin = info.minimum;
    out->pmax = info.maximum;
    return 0;
}

long parameter_map_hub_set(void *patcher, symbol *dstname, double real)
{
    t_param_hub *hub = (t_param_hub *)parameter_get_hub_for_patcher((object *)patcher, 0);
    t_param_api_info info = {};
    if (!hub || !dstname || param_hub_api_getinfo(hub, dstname, &info) != 0 || !info.owner || info.type < 0 ||
        info.type > 2)
        return -1;
    return object_parameter_value_set(info.owner, PARAM_VALUE_REAL, nullptr, &real, 0) == 0 ? 0 : -1;
}

t_parameter_map_access parameter_map_hub_access(object *patcher)
{
    t_parameter_map_access a = {parameter_map_hub_get, parameter_map_hub_set, patcher};
    return a;
}


t_parameter_map_table *parameter_map_table_new(object *owner, const t_parameter_map_access *access)
{
    if (!access || !access->get || !access->set)
        return nullptr;
    auto *t = new (std::nothrow) t_parameter_map_table();
    if (!t)
        return nullptr;
    t->owner = owner;
    t->access = *access;
    snapshot *empty = new (std::nothrow) snapshot();
    if (!empty || systhread_rwlock_new(&t->lock, SYSTHREAD_RWLOCK_LITE) != 0 || !t->lock) {
        delete empty;
        delete t;
        return nullptr;
    }
    t->current.store(empty, std::memory_order_release);
    systhread_rwlock_setspintime(t->lock, 0);
    return t;
}

void parameter_map_table_free(t_parameter_map_table *t)
{
    if (!t)
        return;
    parameter_map_feedback_forget(t);   // no feedback clock fires for it from here on
    // no event runs on a table being freed: its snapshot and slots go now, earlier snapshots when they may
    snapshot *s = t->current.exchange(nullptr, std::memory_order_acq_rel);
    for (kindtable &k : s->kinds)
        for (slot *m : k.order)
            delete m;
    delete s;
    parameter_map_pins::reclaim();
    systhread_rwlock_free(t->lock);
    delete t;
}

long parameter_map_table_store(t_parameter_map_table *t, const t_parameter_mapinfo *m)
{
    if (!t || !m)
        return -1;
    slot *copy = slot_make(m, t->owner);
    if (!copy)
        return -1;
    change c(t);
    c.insert(copy);
    return 0;
}

long parameter_map_table_delete(t_parameter_map_table *t, symbol *kind, symbol *dstname)
{
    if (!t)
        return -1;
    change c(t);
    return c.remove(kind, dstname);
}

long parameter_map_table_lookup(t_parameter_map_table *t, symbol *kind, symbol *dstname, t_parameter_mapinfo *out)
{
    if (!t)
        return -1;
    readlock r(t->lock);
    const kindtable *k = t->locked_current()->find(kind);
    if (!k)
        return -1;
    auto it = k->bydst.find(dstname);
    if (it == k->bydst.end())
        return -1;
    if (out)
        *out = it->second->record();
    return 0;
}

void parameter_map_table_valuechanged(t_parameter_map_table *t, symbol *dstname)
{
    // with no port to reach there is nothing to send
    if (!t || !dstname || !parameter_map_feedback_reachable())
        return;
    t_parameter_mapinfo m;
    bool found = false;
    {
        // pinned, not locked: this may run inside an event of this table
        parameter_map_pins::pin pinned;
        const snapshot *s = t->current.load(std::memory_order_seq_cst);
        if (const kindtable *k = s->find(sym_midi())) {
            auto it = k->bydst.find(dstname);
            if (it != k->bydst.end()) {
                m = it->second->record();
                found = true;
            }
        }
    }
    if (found)
        parameter_map_feedback_process(t, &m);
}

long parameter_map_table_count(t_parameter_map_table *t, symbol *kind)
{
    if (!t)
        return 0;
    readlock r(t->lock);
    const kindtable *k = t->locked_current()->find(kind);
    return k ? (long)k->order.size() : 0;
}

long parameter_map_table_count_source(t_parameter_map_table *t, symbol *kind, symbol *srcname)
{
    if (!t)
        return 0;
    readlock r(t->lock);
    const kindtable *k = t->locked_current()->find(kind);
    if (!k)
        return 0;
    auto it = k->bysrc.find(srcname);
    return it == k->bysrc.end() ? 0 : (long)it->second.maps.size();
}

void parameter_map_table_clear(t_parameter_map_table *t)
{
    if (!t)
        return;
    change c(t);
    c.clear();
}

namespace {

/* An event through the source's mappings, any of them stepped, triggered or echoed; pinned by the caller. */
__attribute__((noinline)) long map_table_apply(t_parameter_map_table *t, const source *src, t_atom_long raw,
                                               double value, bool seven)
{
    const bool continuous = src->continuous;
    long result = 0;
    // the curve's position of the last mapping, for the next one of the same steps and exponent
    bool curved = false;
    double curve_in = 0, curve_exponent = 0, curve_x = 0;
    int64_t curve_steps = 0;
    // the feedback records this event moved, armed in runs under one taking of the feedback lock
    t_parameter_map_feedback_arming armed[k_map_armed_run];
    long narmed = 0;
    // asked when the first parameter moved: with no port to reach, no echo is armed and the time is not read
    int echo = src->echoes ? -1 : 0;
    double now = -1;   // read once, when the first echo is armed
    for (slot *s : src->maps) {
        const t_parameter_mapinfo *m = &s->info;
        if (!m->active)
            continue;
        double out;
        if (s->plain) {
            // a plain controller mapping: the curve alone, made ahead for seven-bit inputs
            assert(continuous);
            s->last.store(value, std::memory_order_relaxed);
            if (seven) {
                out = s->seven[raw];
            } else {
                if (!curved || value != curve_in || m->steps != curve_steps || m->exponent != curve_exponent) {
                    curve_x = parameter_map_curve_position_unit(m->steps, s->unit, m->exponent, value);
                    curve_in = value;
                    curve_steps = m->steps;
                    curve_exponent = m->exponent;
                    curved = true;
                }
                out = plain_value(*m, curve_x);
            }
        } else {
            // the steps before the curve or trigger read and keep the last input: on a copy of the record
            t_parameter_mapinfo stepped_record = s->record();
            double stepped = 0;
            const long step = map_table_stepped_value(t->access, &stepped_record, continuous, raw, value, &stepped);
            s->last.store(stepped_record.last, std::memory_order_relaxed);
            if (step < 0)
                break;
            if (step == 0)
                continue;
            out = stepped;
        }
        if (t->access.set(t->access.ctx, m->dstname, out) != 0)
            continue;
        result = 1;
        if (echo < 0)
            echo = parameter_map_feedback_reachable() ? 1 : 0;
        if (!echo)
            continue;
        t_parameter_map_feedback_record *fb = s->feedback.load(std::memory_order_acquire);
        if (!fb) {
            fb = parameter_map_feedback_record(t, m);
            s->feedback.store(fb, std::memory_order_release);
            if (!fb)
                continue;
        }
        if (now < 0)
            now = parameter_map_feedback_now();
        armed[narmed++] = {fb, m};
        if (narmed == k_map_armed_run) {
            parameter_map_feedback_arm_records(armed, narmed, raw, now);
            narmed = 0;
        }
    }
    // still pinned, which keeps the mappings the runs point to
    if (narmed > 0)
        parameter_map_feedback_arm_records(armed, narmed, raw, now);
    return result;
}

/* An event of a seven-bit input through mappings all plain whose echoes reach no port: each parameter is set
   to its mapping's value at that input, nothing else is done. Pinned by the caller. */
inline long map_table_apply_plain(const t_parameter_map_access &access, const snapshot::cell *c, t_atom_long raw,
                                  double value)
{
    long result = 0;
    auto apply = [&](const parameter_map_detail::run_entry &e) {
        if (!e.active)
            return;
        e.s->last.store(value, std::memory_order_relaxed);
        if (access.set(access.ctx, e.dst, e.s->seven[raw]) == 0)
            result = 1;
    };
    // the first from the cell itself: an event of a source of one mapping reads no run
    apply(c->head);
    for (const parameter_map_detail::run_entry *e = c->run + 1, *end = c->run + c->count; e < end; ++e)
        apply(*e);
    return result;
}

} // namespace

long parameter_map_table_event(t_parameter_map_table *t, symbol *kind, symbol *srcname, t_atom_long raw,
                               double value, long flags)
{
    if (!t || !srcname)
        return 0;
    if (t->mapping.load() && t->learn && t->learn(t, kind, srcname, flags) != 0)
        return 1;
    // the snapshot, its entries and slots stay while the pin is held, whatever changes meanwhile
    parameter_map_pins::pin pinned;
    const snapshot *snap = t->current.load(std::memory_order_seq_cst);
    const snapshot::cell *c = snap->find_cell(kind, srcname);
    if (!c)
        return 0;
    // a seven-bit controller's value: the plain mappings answer it from their tables
    const bool seven = raw >= 0 && raw < 128 && value == k_seven_bit_inputs.v[raw];
    if (seven && c->plain && (!c->echoes || !parameter_map_feedback_reachable()))
        return map_table_apply_plain(t->access, c, raw, value);
    return map_table_apply(t, c->entry, raw, value, seven);
}

void parameter_map_table_appendtodictionary(t_parameter_map_table *t, t_dictionary *d)
{
    if (!t || !d)
        return;
    readlock r(t->lock);
    const snapshot *s = t->locked_current();
    if (s->kinds.empty())
        return;
    t_dictionary *form = dictionary_new();
    if (!form)
        return;
    for (const kindtable &k : s->kinds) {
        t_dictionary *kd = dictionary_new();
        if (!kd)
            continue;
        for (slot *m : k.order) {
            const t_parameter_mapinfo rec = m->record();
            if (t_dictionary *rd = parameter_mapinfo_todictionary(&rec, 0))
                dictionary_appenddictionary(kd, rec.dstname, (object *)rd);
        }
        dictionary_appenddictionary(form, k.kind, (object *)kd);
    }
    dictionary_appenddictionary(d, gensym("parameter_map"), (object *)form);
}

long parameter_map_table_fromdictionary(t_parameter_map_table *t, t_dictionary *d, long check)
{
    object *form = nullptr;
    if (!t || !d || dictionary_getdictionary(d, gensym("parameter_map"), &form) != 0 || !form)
        return -1;
    char why[256];
    if (parameter_map_form_check((t_dictionary *)form, why, sizeof why) != 0)
        return -2;
    // read every record first: the table changes only once all of them are in hand
    std::vector<t_parameter_mapinfo *> records;
    long nk = 0;
    symbol **kinds = nullptr;
    if (dictionary_getkeys_ordered((t_dictionary *)form, &nk, &kinds) == 0) {
        for (long i = 0; i < nk; ++i) {
            object *kd = nullptr;
            dictionary_getdictionary((t_dictionary *)form, kinds[i], &kd);
            long np = 0;
            symbol **params = nullptr;
            if (!kd || dictionary_getkeys_ordered((t_dictionary *)kd, &np, &params) != 0)
                continue;
            for (long j = 0; j < np; ++j) {
                object *rd = nullptr;
                dictionary_getdictionary((t_dictionary *)kd, params[j], &rd);
                t_parameter_map_target probe;
                if (check && t->access.get(t->access.ctx, params[j], &probe) != 0)
                    continue;
                if (t_parameter_mapinfo *m = parameter_mapinfo_fromdictionary(t->owner, kinds[i], params[j],
                                                                               (t_dictionary *)rd, why, sizeof why))
                    records.push_back(m);
            }
            dictionary_freekeys((t_dictionary *)kd, np, params);
        }
        dictionary_freekeys((t_dictionary *)form, nk, kinds);
    }
    // made ready for events before the change, which only puts them in place
    std::vector<slot *> copies;
    copies.reserve(records.size());
    for (t_parameter_mapinfo *m : records) {
        if (slot *copy = slot_make(m, t->owner))
            copies.push_back(copy);
        sysmem_freeptr(m);
    }
    change c(t);
    c.clear();
    for (slot *copy : copies)
        c.insert(copy);
    return 0;
}

void parameter_map_table_rename(t_parameter_map_table *t, symbol *oldname, symbol *newname)
{
    if (!t || !oldname || !newname || oldname == newname || !newname->s_name[0])
        return;
    change c(t);
    std::vector<symbol *> kinds;
    for (const kindtable &k : c.view().kinds)
        kinds.push_back(k.kind);
    for (symbol *kind : kinds) {
        const kindtable *k = c.view().find(kind);
        auto it = k->bydst.find(oldname);
        if (it == k->bydst.end())
            continue;
        t_parameter_mapinfo m = it->second->record();
        m.dstname = newname;
        c.remove(kind, oldname);
        if (slot *copy = slot_make(&m, c.owner()))
            c.insert(copy);
    }
}

void parameter_map_table_range(t_parameter_map_table *t, symbol *dstname, double pmin, double pmax)
{
    if (!t || !(pmin <= pmax))
        return;
    change c(t);
    std::vector<symbol *> kinds;
    for (const kindtable &k : c.view().kinds)
        kinds.push_back(k.kind);
    for (symbol *kind : kinds) {
        const kindtable &k = *c.view().find(kind);
        auto it = k.bydst.find(dstname);
        if (it == k.bydst.end())
            continue;
        slot *old = it->second;
        t_parameter_mapinfo m = old->record();
        const double lo = std::min(m.min, m.zod), hi = std::max(m.min, m.zod);
        if (lo < pmin || hi > pmax) {
            const bool up = m.min <= m.zod;
            m.min = up ? pmin : pmax;
            m.zod = up ? pmax : pmin;
            slot *copy = slot_make(&m, c.owner());
            if (!copy)
                continue;
            copy->feedback.store(old->feedback.load(std::memory_order_acquire), std::memory_order_relaxed);
            c.replace(kind, old, copy);
        }
    }
}

void parameter_map_table_forget(t_parameter_map_table *t, symbol *dstname)
{
    if (!t)
        return;
    change c(t);
    std::vector<symbol *> kinds;
    for (const kindtable &k : c.view().kinds)
        kinds.push_back(k.kind);
    for (symbol *kind : kinds)
        c.remove(kind, dstname);
}

void parameter_map_table_setmode(t_parameter_map_table *t, long on, symbol *kind)
{
    if (!t)
        return;
    t->mappingkind.store(on ? kind : nullptr);
    t->mapping.store(on != 0 && kind != nullptr);
}

long parameter_map_table_getmode(t_parameter_map_table *t, symbol **kind)
{
    symbol *k = t ? t->mappingkind.load() : nullptr;
    const long on = t && t->mapping.load() && k ? 1 : 0;
    if (kind)
        *kind = on ? k : nullptr;
    return on;
}

object *parameter_map_table_owner(t_parameter_map_table *t)
{
    return t ? t->owner : nullptr;
}

void parameter_map_table_setlearn(t_parameter_map_table *t, t_parameter_map_learnfn fn)
{
    if (t)
        t->learn = fn;
}
