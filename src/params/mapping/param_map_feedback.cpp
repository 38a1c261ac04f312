/*
** MIDI feedback of mapped parameters (param_map_feedback.h). Invariants: s_lock guards the record tables and is
** held through a clock's whole firing and through forgetting a table's records; a record's clock is freed only
** under it.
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

#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

struct t_parameter_map_midievent_outgoing {
    object ob;
    t_clock *clock;
    t_parameter_map_table *table;
    t_parameter_mapinfo mapping;
    unsigned char templ[3];
    symbol *templsrc;     // the source name templ was made from
    double deadline;      // scheduler time the echo is due
    bool pending;         // the clock is set
};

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

bool is_live(t_parameter_map_midievent_outgoing *x)
{
    if (!s_records)
        return false;
    auto r = s_records->find({x->table, x->mapping.dstname});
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
    if (parameter_map_hub_get(parameter_map_table_owner(x->table), x->mapping.dstname, &target) != 0)
        return;
    t_parameter_map_midievent_outgoing *was = tl_feedback_firing;
    tl_feedback_firing = x;
    parameter_map_feedback_send(x->mapping.srcname, x->mapping.exponent, target.normalized, x->templ);
    tl_feedback_firing = was;
}

void outgoing_free(t_parameter_map_midievent_outgoing *x)
{
    if (x->clock)
        clock_free(x->clock);
    x->clock = nullptr;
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
        x->templsrc = nullptr;
        x->pending = false;
        x->deadline = 0;
    }
    x->mapping.srcname = m->srcname;
    x->mapping.dstname = m->dstname;
    x->mapping.exponent = m->exponent;
    if (x->templsrc != m->srcname) {
        if (parameter_map_midievent_rawbytes_from_name(m->srcname, x->templ) == 0)
            x->templ[0] = x->templ[1] = x->templ[2] = 0;
        x->templsrc = m->srcname;
    }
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
    t_parameter_map_midievent_outgoing *x = feedback_record_for(t, m);
    if (!x)
        return;
    if (x->templ[0] == 0x90)
        x->templ[2] = (unsigned char)(raw & 0x7F);   // the velocity of the note that moved it
    x->deadline = now + PARAMETER_MAP_FEEDBACK_DELAY_MS;
    if (!x->pending && x->clock) {
        x->pending = true;
        clock_fdelay(x->clock, PARAMETER_MAP_FEEDBACK_DELAY_MS);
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
