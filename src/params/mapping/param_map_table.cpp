/*
** A patcher's mapping table (param_map_table.h). Each kind holds its records by parameter name (owning them,
** in the order they were made) and by source name (borrowing them). Invariants: a record is in the source index
** exactly when it is in the parameter index, under its own source name; deleting takes it out of the source
** index before freeing it; the lite lock is set to wait without limit, so no event is dropped while a change
** holds it. The source entry the last event found is kept for the next event and forgotten, under the write
** lock, by every change. An event does per mapping only what differs between its mappings: the source is found
** once, the curve's position is computed once for mappings of the same steps and exponent, and the feedback
** records the event moved, kept beside their mappings, are armed under one taking of the feedback lock. A plain
** controller mapping keeps its value at each seven-bit input, made again by every change of its record, so that
** it equals the curve's at that input; an event whose source's echoes can reach no port arms none.
*/
#include "params/mapping/param_map_table.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread_rwlock.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_feedback.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_mapinfo.h"
#include "params/object/object_params.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace parameter_map_detail {

/* A stored mapping, and the feedback record of its parameter once a MIDI event has moved it (the feedback keeps
   its records for the table's life, so the pointer stays good while the slot lives). */
struct slot {
    t_parameter_mapinfo info;
    double unit = 0;      // parameter_map_curve_unit(info.steps)
    bool plain = false;   // a controller or bend mapping without pickup or relative mode: the curve alone
    // plain mappings: the parameter value for each seven-bit input n / 127, made whenever the mapping changes
    double seven[128];
    std::atomic<t_parameter_map_feedback_record *> feedback{nullptr};
};

/* The mappings one source drives, and whether that source goes through the curve (controllers and bend) or
   through the trigger modes (notes and keys). */
struct source {
    symbol *kind = nullptr;   // the kind whose table holds it
    bool continuous = false;
    bool echoes = false;      // a MIDI source with a feedback template: what it moves is echoed
    std::vector<slot *> maps;
};

struct kindtable {
    symbol *kind = nullptr;
    std::vector<slot *> order;   // owned, in creation order
    std::unordered_map<symbol *, slot *> bydst;
    std::unordered_map<symbol *, source> bysrc;
};

} // namespace parameter_map_detail

namespace {

using parameter_map_detail::kindtable;
using parameter_map_detail::slot;
using parameter_map_detail::source;

/* The table whose event this thread is applying (under its read lock), or null: a value change the event
   makes is looked up without taking the lock again. */
thread_local t_parameter_map_table *tl_map_applying = nullptr;

struct map_applying_guard {
    t_parameter_map_table *was;
    explicit map_applying_guard(t_parameter_map_table *t) : was(tl_map_applying) { tl_map_applying = t; }
    ~map_applying_guard() { tl_map_applying = was; }
    map_applying_guard(const map_applying_guard &) = delete;
    map_applying_guard &operator=(const map_applying_guard &) = delete;
};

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
   and, for a plain one, its value at every seven-bit input. Again after every change of the record; write lock
   held (or the slot not yet stored). */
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
};
/* The source entry the last event found, kept for the next event of the same source; any change forgets it. */
using source_entry = std::pair<symbol *const, source>;
using source_cache = std::atomic<source_entry *>;

struct writelock {
    t_systhread_rwlock l;
    source_cache *cache;
    writelock(t_systhread_rwlock x, source_cache *c) : l(x), cache(c) { systhread_rwlock_wrlock(l); }
    ~writelock()
    {
        // the change may have moved or freed the entry; no event runs until the lock is let go
        cache->store(nullptr, std::memory_order_relaxed);
        systhread_rwlock_wrunlock(l);
    }
    writelock(const writelock &) = delete;
    writelock &operator=(const writelock &) = delete;
};

} // namespace

struct _parameter_map_table {
    object *owner = nullptr;
    t_parameter_map_access access = {};
    t_systhread_rwlock lock = nullptr;
    std::vector<kindtable> kinds;   // in the order of their first mapping
    std::atomic<bool> mapping{false};
    std::atomic<symbol *> mappingkind{nullptr};
    source_cache lastsource{nullptr};   // events store it under the read lock, changes forget it
    t_parameter_map_learnfn learn = nullptr;

    kindtable *find(symbol *kind)
    {
        for (kindtable &k : kinds)
            if (k.kind == kind)
                return &k;
        return nullptr;
    }

    /* Takes the mapping of the parameter out of both indexes, then frees it. Write lock held. */
    long remove(symbol *kind, symbol *dst)
    {
        kindtable *k = find(kind);
        if (!k)
            return -1;
        auto it = k->bydst.find(dst);
        if (it == k->bydst.end())
            return -1;
        slot *m = it->second;
        auto src = k->bysrc.find(m->info.srcname);
        assert(src != k->bysrc.end());
        if (src != k->bysrc.end()) {
            auto &v = src->second.maps;
            v.erase(std::remove(v.begin(), v.end(), m), v.end());
            if (v.empty())
                k->bysrc.erase(src);
        }
        k->bydst.erase(it);
        k->order.erase(std::remove(k->order.begin(), k->order.end(), m), k->order.end());
        delete m;
        return 0;
    }

    /* The stored copy of a record, ready for events; null for a record the table refuses or without memory.
       No lock needed: the write lock is held only while it is put in place. */
    slot *make(const t_parameter_mapinfo *m) const
    {
        if (!known_kind(m->srctype) || !m->srcname || !m->srcname->s_name[0] || !m->dstname ||
            !m->dstname->s_name[0])
            return nullptr;
        slot *copy = new (std::nothrow) slot();
        if (!copy)
            return nullptr;
        copy->info = *m;
        copy->info.owner = owner;
        slot_prepare(copy);
        return copy;
    }

    /* Write lock held. */
    long add(const t_parameter_mapinfo *m)
    {
        slot *copy = make(m);
        if (!copy)
            return -1;
        insert(copy);
        return 0;
    }

    /* Puts a copy from make in place of the mapping of its kind and parameter. Write lock held. */
    void insert(slot *copy)
    {
        const t_parameter_mapinfo *m = &copy->info;
        remove(m->srctype, m->dstname);
        kindtable *k = find(m->srctype);
        if (!k) {
            kinds.emplace_back();
            k = &kinds.back();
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
        parameter_map_feedback_recheck();
    }

    void clear()
    {
        for (kindtable &k : kinds)
            for (slot *m : k.order)
                delete m;
        kinds.clear();
    }
};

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
    if (systhread_rwlock_new(&t->lock, SYSTHREAD_RWLOCK_LITE) != 0 || !t->lock) {
        delete t;
        return nullptr;
    }
    systhread_rwlock_setspintime(t->lock, 0);
    return t;
}

void parameter_map_table_free(t_parameter_map_table *t)
{
    if (!t)
        return;
    parameter_map_feedback_forget(t);   // no feedback clock fires for it from here on
    t->clear();
    systhread_rwlock_free(t->lock);
    delete t;
}

long parameter_map_table_store(t_parameter_map_table *t, const t_parameter_mapinfo *m)
{
    if (!t || !m)
        return -1;
    slot *copy = t->make(m);
    if (!copy)
        return -1;
    writelock w(t->lock, &t->lastsource);
    t->insert(copy);
    return 0;
}

long parameter_map_table_delete(t_parameter_map_table *t, symbol *kind, symbol *dstname)
{
    if (!t)
        return -1;
    writelock w(t->lock, &t->lastsource);
    return t->remove(kind, dstname);
}

long parameter_map_table_lookup(t_parameter_map_table *t, symbol *kind, symbol *dstname, t_parameter_mapinfo *out)
{
    if (!t)
        return -1;
    readlock r(t->lock);
    kindtable *k = t->find(kind);
    if (!k)
        return -1;
    auto it = k->bydst.find(dstname);
    if (it == k->bydst.end())
        return -1;
    if (out)
        *out = it->second->info;
    return 0;
}

void parameter_map_table_valuechanged(t_parameter_map_table *t, symbol *dstname)
{
    // with no port to reach there is nothing to send
    if (!t || !dstname || !parameter_map_feedback_reachable())
        return;
    t_parameter_mapinfo m;
    bool found = false;
    auto find = [&]() {
        if (kindtable *k = t->find(sym_midi())) {
            auto it = k->bydst.find(dstname);
            if (it != k->bydst.end()) {
                m = it->second->info;
                found = true;
            }
        }
    };
    if (tl_map_applying == t) {
        find();   // this thread holds the read lock already
    } else {
        readlock r(t->lock);
        find();
    }
    if (found)
        parameter_map_feedback_process(t, &m);
}

long parameter_map_table_count(t_parameter_map_table *t, symbol *kind)
{
    if (!t)
        return 0;
    readlock r(t->lock);
    kindtable *k = t->find(kind);
    return k ? (long)k->order.size() : 0;
}

long parameter_map_table_count_source(t_parameter_map_table *t, symbol *kind, symbol *srcname)
{
    if (!t)
        return 0;
    readlock r(t->lock);
    kindtable *k = t->find(kind);
    if (!k)
        return 0;
    auto it = k->bysrc.find(srcname);
    return it == k->bysrc.end() ? 0 : (long)it->second.maps.size();
}

void parameter_map_table_clear(t_parameter_map_table *t)
{
    if (!t)
        return;
    writelock w(t->lock, &t->lastsource);
    t->clear();
}

long parameter_map_table_event(t_parameter_map_table *t, symbol *kind, symbol *srcname, t_atom_long raw,
                               double value, long flags)
{
    if (!t || !srcname)
        return 0;
    if (t->mapping.load() && t->learn && t->learn(t, kind, srcname, flags) != 0)
        return 1;
    // a seven-bit controller's value: the plain mappings answer it from their tables
    const bool seven = raw >= 0 && raw < 128 && value == k_seven_bit_inputs.v[raw];
    readlock r(t->lock);
    // the entries stay where they are while the read lock is held
    source_entry *it = t->lastsource.load(std::memory_order_relaxed);
    if (!it || it->first != srcname || it->second.kind != kind) {
        kindtable *k = t->find(kind);
        if (!k)
            return 0;
        auto found = k->bysrc.find(srcname);
        if (found == k->bysrc.end())
            return 0;
        it = &*found;
        t->lastsource.store(it, std::memory_order_relaxed);
    }
    map_applying_guard applying(t);
    const bool continuous = it->second.continuous;
    long result = 0;
    // the curve's position of the last mapping, for the next one of the same steps and exponent
    bool curved = false;
    double curve_in = 0, curve_exponent = 0, curve_x = 0;
    int64_t curve_steps = 0;
    // the feedback records this event moved, armed in runs under one taking of the feedback lock
    t_parameter_map_feedback_arming armed[k_map_armed_run];
    long narmed = 0;
    // asked when the first parameter moved: with no port to reach, no echo is armed and the time is not read
    int echo = it->second.echoes ? -1 : 0;
    double now = -1;   // read once, when the first echo is armed
    for (slot *s : it->second.maps) {
        t_parameter_mapinfo *m = &s->info;
        if (!m->active)
            continue;
        double out;
        if (s->plain) {
            // a plain controller mapping: the curve alone, made ahead for seven-bit inputs
            assert(continuous);
            m->last = value;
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
            double stepped = 0;
            const long step = map_table_stepped_value(t->access, m, continuous, raw, value, &stepped);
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
    // still under the read lock, which keeps the mappings the runs point to
    if (narmed > 0)
        parameter_map_feedback_arm_records(armed, narmed, raw, now);
    return result;
}

void parameter_map_table_appendtodictionary(t_parameter_map_table *t, t_dictionary *d)
{
    if (!t || !d)
        return;
    readlock r(t->lock);
    if (t->kinds.empty())
        return;
    t_dictionary *form = dictionary_new();
    if (!form)
        return;
    for (kindtable &k : t->kinds) {
        t_dictionary *kd = dictionary_new();
        if (!kd)
            continue;
        for (slot *m : k.order)
            if (t_dictionary *rd = parameter_mapinfo_todictionary(&m->info, 0))
                dictionary_appenddictionary(kd, m->info.dstname, (object *)rd);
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
    // made ready for events before the lock, which is held only while they are put in place
    std::vector<slot *> copies;
    copies.reserve(records.size());
    for (t_parameter_mapinfo *m : records) {
        if (slot *copy = t->make(m))
            copies.push_back(copy);
        sysmem_freeptr(m);
    }
    writelock w(t->lock, &t->lastsource);
    t->clear();
    for (slot *copy : copies)
        t->insert(copy);
    return 0;
}

void parameter_map_table_rename(t_parameter_map_table *t, symbol *oldname, symbol *newname)
{
    if (!t || !oldname || !newname || oldname == newname || !newname->s_name[0])
        return;
    writelock w(t->lock, &t->lastsource);
    std::vector<symbol *> kinds;
    for (kindtable &k : t->kinds)
        kinds.push_back(k.kind);
    for (symbol *kind : kinds) {
        kindtable *k = t->find(kind);
        auto it = k->bydst.find(oldname);
        if (it == k->bydst.end())
            continue;
        t_parameter_mapinfo m = it->second->info;
        m.dstname = newname;
        t->remove(kind, oldname);
        t->add(&m);
    }
}

void parameter_map_table_range(t_parameter_map_table *t, symbol *dstname, double pmin, double pmax)
{
    if (!t || !(pmin <= pmax))
        return;
    writelock w(t->lock, &t->lastsource);
    for (kindtable &k : t->kinds) {
        auto it = k.bydst.find(dstname);
        if (it == k.bydst.end())
            continue;
        t_parameter_mapinfo *m = &it->second->info;
        const double lo = std::min(m->min, m->zod), hi = std::max(m->min, m->zod);
        if (lo < pmin || hi > pmax) {
            const bool up = m->min <= m->zod;
            m->min = up ? pmin : pmax;
            m->zod = up ? pmax : pmin;
            slot_prepare(it->second);
        }
    }
}

void parameter_map_table_forget(t_parameter_map_table *t, symbol *dstname)
{
    if (!t)
        return;
    writelock w(t->lock, &t->lastsource);
    std::vector<symbol *> kinds;
    for (kindtable &k : t->kinds)
        kinds.push_back(k.kind);
    for (symbol *kind : kinds)
        t->remove(kind, dstname);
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
