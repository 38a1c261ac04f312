/*
** MIDI feedback of mapped parameters (param_map_feedback.h). Invariants: s_lock guards the record tables and is
** held through a clock's whole firing and through forgetting a table's records; a record's clock is freed only
** under it; a record is freed only when its table's records are forgotten, so a pointer the table keeps stays
** good for the table's life; an event arms all the records it moved under one taking of s_lock.
*/
#include "params/mapping/param_map_feedback.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/midiseams.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/midi/midiports.h"
#include "params/mapping/param_map_sources.h"

#include <atomic>
#include <cassert>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

/* One mapped parameter's feedback in a table: the object its clock calls. What an event's arming reads and
   writes comes first, next to the header. */
struct _parameter_map_feedback_record {
    object ob;
    double deadline;          // scheduler time the echo is due
    symbol *srcname;          // the source of the mapping now driving the parameter; templ was made from it
    double exponent;          // that mapping's exponent
    unsigned char templ[3];
    bool pending;             // the clock is set
    t_clock *clock;
    t_parameter_map_table *table;
    symbol *dstname;
};

namespace {

using t_parameter_map_midievent_outgoing = _parameter_map_feedback_record;

struct key_hash {
    size_t operator()(const std::pair<t_parameter_map_table *, symbol *> &k) const
    {
        return std::hash<void *>()(k.first) * 31u ^ std::hash<void *>()(k.second);
    }
};

/* The record whose clock this thread is firing: a value change it causes is not sent again. */
thread_local t_parameter_map_midievent_outgoing *tl_feedback_firing = nullptr;

plixclass *s_outgoing_class = nullptr;
std::mutex s_lock;
using recordmap = std::unordered_map<std::pair<t_parameter_map_table *, symbol *>, t_parameter_map_midievent_outgoing *,
                                     key_hash>;
recordmap *s_records = nullptr;

/* The kept answer of parameter_map_feedback_reachable: the port generation it was drawn from, shifted, with the
   answer in the low bit, and the port look-up it asked; k_reach_unknown while none is kept. */
constexpr unsigned long k_reach_unknown = ~0ul;
constexpr unsigned long k_reach_generation_mask = ~0ul >> 2;
std::atomic<unsigned long> s_reach_kept{k_reach_unknown};
std::atomic<t_midiportinfo *(*)(long, long)> s_reach_lookup{nullptr};
std::mutex s_reach_lock;   // one walk of the ports at a time

bool is_live(t_parameter_map_midievent_outgoing *x)
{
    if (!s_records)
        return false;
    auto r = s_records->find({x->table, x->dstname});
    return r != s_records->end() && r->second == x;
}


void outgoing_tick(t_parameter_map_midievent_outgoing *x)
{
    std::lock_guard<std::mutex> g(s_lock);
    if (!is_live(x))
        return;
    // moved again since the clock was set: the echo waits for 200 ms after that movement
    const double now = parameter_map_feedback_now();
    if (now < x->deadline) {
        clock_fdelay(x->clock, x->deadline - now);
        return;
    }
    x->pending = false;
    t_parameter_map_target target;
    if (parameter_map_hub_get(parameter_map_table_owner(x->table), x->dstname, &target) != 0)
        return;
    t_parameter_map_midievent_outgoing *was = tl_feedback_firing;
    tl_feedback_firing = x;
    parameter_map_feedback_send(x->srcname, x->exponent, target.normalized, x->templ);
    tl_feedback_firing = was;
}

void outgoing_free(t_parameter_map_midievent_outgoing *x)
{
    if (x->clock)
        clock_free(x->clock);
    x->clock = nullptr;
}

/* The record follows the mapping now driving its parameter (its source may have changed); under s_lock. */
void feedback_record_follow(t_parameter_map_midievent_outgoing *x, const t_parameter_mapinfo *m)
{
    assert(x->dstname == m->dstname);
    x->exponent = m->exponent;
    if (x->srcname != m->srcname) {
        if (parameter_map_midievent_rawbytes_from_name(m->srcname, x->templ) == 0)
            x->templ[0] = x->templ[1] = x->templ[2] = 0;
        x->srcname = m->srcname;
    }
}

/* A MIDI movement of the record's parameter: the echo 200 ms after it; under s_lock. */
void feedback_record_arm(t_parameter_map_midievent_outgoing *x, t_atom_long raw, double now)
{
    if (x->templ[0] == 0x90)
        x->templ[2] = (unsigned char)(raw & 0x7F);   // the velocity of the note that moved it
    x->deadline = now + PARAMETER_MAP_FEEDBACK_DELAY_MS;
    if (!x->pending && x->clock) {
        x->pending = true;
        clock_fdelay(x->clock, PARAMETER_MAP_FEEDBACK_DELAY_MS);
    }
}

/* The table's record for the mapping's parameter, made (with its clock) on first need; under s_lock. */
t_parameter_map_midievent_outgoing *feedback_record_for(t_parameter_map_table *t, const t_parameter_mapinfo *m)
{
    if (!s_outgoing_class) {
        plixclass *c = class_new("parameter_map_midievent_outgoing", nullptr, PLIX_METHOD(outgoing_free),
                                 (long)sizeof(t_parameter_map_midievent_outgoing), nullptr, 0);
        if (!c)
            return nullptr;
        class_register(csym_nobox, c);
        s_outgoing_class = c;
        s_records = new recordmap();
    }
    t_parameter_map_midievent_outgoing *&x = (*s_records)[{t, m->dstname}];
    if (!x) {
        x = (t_parameter_map_midievent_outgoing *)object_alloc(s_outgoing_class);
        if (!x) {
            s_records->erase({t, m->dstname});
            return nullptr;
        }
        x->table = t;
        x->clock = clock_new_withscheduler(x, PLIX_METHOD(outgoing_tick), scheduler_getglobal());
        x->dstname = m->dstname;
        x->srcname = nullptr;   // templ is made at the first follow
        x->pending = false;
        x->deadline = 0;
    }
    feedback_record_follow(x, m);
    return x;
}

} // namespace

long parameter_map_feedback_send(symbol *srcname, double exponent, double normalized, const unsigned char templ[3])
{
    unsigned char out[2][3];
    const long n = parameter_map_midievent_outgoing_calculate(srcname, exponent, normalized, templ, out);
    t_parameter_map_midiname name;
    if (n <= 0 || parameter_map_midiname_parse(srcname->s_name, &name) != 0)
        return 0;
    long sent = 0;
    for (long i = 0;; ++i) {
        t_midiportinfo *port = g_midiport_seams.indextoport(i, 0);
        if (!port)
            break;
        if (!port->p_mappingenable || port->p_deletemark)
            continue;
        for (long k = 0; k < n; ++k) {
            const long status = parameter_map_feedback_status(out[k][0], name.channel, port->p_chanoffset);
            if (status < 0)
                continue;
            g_midiport_seams.sendbytes(port, 3, status, out[k][1], out[k][2]);
            ++sent;
        }
    }
    return sent;
}

namespace {

/* Walks the output ports for parameter_map_feedback_reachable and keeps its answer. */
__attribute__((noinline)) long feedback_reachable_walk(unsigned long generation, t_midiportinfo *(*lookup)(long, long))
{
    std::lock_guard<std::mutex> g(s_reach_lock);
    bool some = false;
    for (long i = 0; !some; ++i) {
        const t_midiportinfo *port = lookup(i, 0);
        if (!port)
            break;
        some = port->p_mappingenable && !port->p_deletemark;
    }
    // the look-up first, with the answer marked unknown meanwhile: no reader pairs it with an older answer
    s_reach_kept.store(k_reach_unknown, std::memory_order_release);
    s_reach_lookup.store(lookup, std::memory_order_release);
    s_reach_kept.store(((generation & k_reach_generation_mask) << 1) | (some ? 1u : 0u), std::memory_order_release);
    return some ? 1 : 0;
}

} // namespace

long parameter_map_feedback_reachable(void)
{
    // read before the kept answer: a change told after this read makes the next question walk the ports again
    const unsigned long generation = midiports_generation();
    const auto lookup = g_midiport_seams.indextoport;
    // the look-up before the answer: one written with it is at least as new as the mark written before it
    const bool same_lookup = s_reach_lookup.load(std::memory_order_acquire) == lookup;
    const unsigned long kept = s_reach_kept.load(std::memory_order_acquire);
    if (same_lookup && kept != k_reach_unknown && (kept >> 1) == (generation & k_reach_generation_mask))
        return (long)(kept & 1);
    return feedback_reachable_walk(generation, lookup);
}

void parameter_map_feedback_recheck(void)
{
    s_reach_kept.store(k_reach_unknown, std::memory_order_release);
}

double parameter_map_feedback_now(void)
{
    double t = 0;
    scheduler_gettime(scheduler_getglobal(), &t);
    return t;
}

void parameter_map_feedback_arm(t_parameter_map_table *t, const t_parameter_mapinfo *m, t_atom_long raw, double now)
{
    if (!t || !m || !m->dstname || !m->srcname)
        return;
    std::lock_guard<std::mutex> g(s_lock);
    if (t_parameter_map_midievent_outgoing *x = feedback_record_for(t, m))
        feedback_record_arm(x, raw, now);
}

t_parameter_map_feedback_record *parameter_map_feedback_record(t_parameter_map_table *t, const t_parameter_mapinfo *m)
{
    if (!t || !m || !m->dstname || !m->srcname)
        return nullptr;
    std::lock_guard<std::mutex> g(s_lock);
    return feedback_record_for(t, m);
}

void parameter_map_feedback_arm_records(const t_parameter_map_feedback_arming *a, long n, t_atom_long raw,
                                        double now)
{
    if (!a || n <= 0)
        return;
    std::lock_guard<std::mutex> g(s_lock);
    for (long i = 0; i < n; ++i) {
        t_parameter_map_midievent_outgoing *x = a[i].record;
        if (!x || !a[i].mapping)
            continue;
        feedback_record_follow(x, a[i].mapping);
        feedback_record_arm(x, raw, now);
    }
}

void parameter_map_feedback_process(t_parameter_map_table *t, const t_parameter_mapinfo *m)
{
    if (!t || !m || !m->dstname || !m->srcname)
        return;
    // this thread holds s_lock while a clock fires: the change comes from that record's own sending
    if (tl_feedback_firing)
        return;
    const double now = parameter_map_feedback_now();
    std::lock_guard<std::mutex> g(s_lock);
    t_parameter_map_midievent_outgoing *x = feedback_record_for(t, m);
    if (!x || !x->clock)
        return;
    // an echo still due after a MIDI movement keeps its time: it sends the value in force then
    if (x->pending && x->deadline > now)
        return;
    x->deadline = now;
    x->pending = true;
    clock_fdelay(x->clock, 0);
}

void parameter_map_feedback_forget(t_parameter_map_table *t)
{
    std::lock_guard<std::mutex> g(s_lock);
    if (!s_records)
        return;
    // one walk of the feedback records when a table goes, never per event
    for (auto it = s_records->begin(); it != s_records->end();) {
        if (it->first.first == t) {
            object_free(it->second);
            it = s_records->erase(it);
        } else {
            ++it;
        }
    }
}
