/*
** The hub's side of a host device: queries by parameter index, automation and modulation values with ramps,
** the tick that advances them, the values written back into the host's parameter buffer, gestures, the device
** and automation states, and the calls by parameter name.
** Invariants: a record sits at most once in a change queue (its slot is its list position); ramps and queues
** are changed only inside the hub's scheduler's timer region, then the record's lock, in that order, so a
** scheduler-thread tick and main-thread sets never interleave; an automation record is zero-filled before it
** is written, padding included; every text handed out is a symbol's or the record's bounded buffer.
*/
#include "params/hub/hub_private.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_patcher.h"
#include "params/param_object.h"
#include "params/param_output.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_records.h"

#include <cstdio>
#include <cstring>

using namespace hub_private;

namespace {

/* The region of the scheduler the record's outputs run on, then the record's lock. */
class ramp_guard {
public:
    // Takes the region before the record's lock. The scheduler's region is nested here: the hub's
    // tick already holds one when it builds this guard, and a value set calls into ramp_in with
    // its own guard alive, so both locks must allow the same thread to enter again.
    explicit ramp_guard(t_param_object *r) : m_r(r)
    {
        m_region = scheduler_get_timer_critical(scheduler_fromobject(r));
        critical_enter(m_region);
        critical_enter(r->lock);
    }
    // Leaves in the reverse order of entry. The region kept in m_region is the one that was
    // entered, so the scheduler is not looked up a second time here.
    ~ramp_guard()
    {
        critical_exit(m_r->lock);
        critical_exit(m_region);
    }
    // A copy would run the destructor twice and leave both locks once too often.
    ramp_guard(const ramp_guard &) = delete;
    ramp_guard &operator=(const ramp_guard &) = delete;

private:
    t_param_object *m_r;
    t_critical m_region;
};

// Logical time of the record, or 0 when the call leaves the variable unwritten; callers cannot
// tell such a 0 from a real time of 0.
double ftime_of(t_param_object *r)
{
    double now = 0;
    object_getftime(r, &now);
    return now;
}

/* The current set with an index table, gathered and swapped first when there is none yet. */
void ensure_gathered(t_param_hub *x)
{
    // A negative index_count marks a set whose index table was not built yet, while 0 means
    // gathered and empty; only the first case gathers again.
    if (!x->current || x->current->index_count < 0) {
        param_hub_gather(x, 0);
        param_hub_swap_data(x);
    }
}

// Linear search through the index table, so only records that have an index are found. Names are
// compared as symbol pointers, which works because equal texts share one symbol. The checks on d
// stay needed after gathering, as there may still be no set or no table.
t_param_object *indexed_by_name(t_param_hub *x, symbol *name)
{
    ensure_gathered(x);
    t_param_hub_data *d = x->current;
    for (long i = 0; name && d && d->index_table && i < d->index_count; ++i) {
        t_param_object *r = d->index_table[i];
        if (r && r->longname == name)
            return r;
    }
    return nullptr;
}

/* Records the API calls see: type at most Enum, in use, in list order. */
template <typename F> void each_api_record(t_param_hub *x, F f)
{
    // This walks the list and does not gather, so it works before an index table exists. The count
    // and order seen here need not match the host's indexes.
    if (!x || !x->current || !x->current->list)
        return;
    t_linklist_walk w;
    linklist_walk_begin(x->current->list, &w);
    while (void *p = linklist_walk_next(&w)) {
        // The callback answers true to stop the walk. The break still reaches linklist_walk_end,
        // which has to run on both ways out; a return from inside the loop would skip it.
        auto *r = (t_param_object *)p;
        if (r->type <= PARAM_TYPE_ENUM && r->bogus == PARAM_BOGUS_INUSE && f(r))
            break;
    }
    linklist_walk_end(&w);
}

t_param_object *api_record(t_param_hub *x, symbol *name)
{
    t_param_object *found = nullptr;
    each_api_record(x, [&](t_param_object *r) {
        if (r->longname != name)
            return false;
        found = r;
        return true;
    });
    return found;
}

/* A real value set as the owner's own would be: a new automation value inside a setting state. */
void set_real(t_param_object *r, double real, long notify)
{
    const long state = param_get_setting_state(r);
    // State 2 drops the set altogether. A negative state means no setting is open and becomes 0;
    // another value is carried over, so a set nested in a running one keeps that one's state.
    if (state == 2)
        return;
    param_begin_setting_state(r, state < 0 ? 0 : state, notify);
    // Automation works on linear values, so the real value is converted first.
    // param_object_set_automation_value then clips and steps the linear result.
    param_object_set_automation_value(r, param_object_real2linear(r, real));
    param_end_setting_state(r);
}

// Fills a text table for an enum record, from its item names or its icons. The outputs are cleared
// first, so a failure leaves a null table and a count of 0. An enum without entries succeeds with
// the same result.
t_plixerr enum_texts(t_param_hub *x, long index, char ***out, int *count, bool icons)
{
    if (out)
        *out = nullptr;
    if (count)
        *count = 0;
    t_param_object *r = indexed(x, index);
    if (!r || r->type != PARAM_TYPE_ENUM || !out || !count)
        return -1;
    // The hub owns one table for names and one for icons. The next valid call of the same kind,
    // for whichever record, frees the previous table, so a caller must neither free it nor keep it
    // across calls. The texts in it belong to the symbols.
    char **&buffer = icons ? x->enum_icons : x->enum_names;
    sysmem_freeptr(buffer);
    buffer = nullptr;
    const long n = icons ? r->enum_icon_count : r->enum_count;
    const atom *items = icons ? r->enum_icons : r->enum_items;
    if (n > 0) {
        buffer = (char **)sysmem_newptrclear((t_ptr_size)(sizeof(char *) * (size_t)n));
        if (!buffer)
            return -1;
        for (long i = 0; i < n; ++i)
            buffer[i] = const_cast<char *>(items[i].a_type == A_SYM && items[i].a_w.w_sym ? items[i].a_w.w_sym->s_name
                                                                                         : "");
    }
    *out = buffer;
    *count = (int)n;
    return 0;
}

// Common path for automation and modulation: it sets up the ramp, queues the record for the hub's
// tick, then tells the record. An unknown index or a record being freed is ignored and still
// answers 0.
t_plixerr ramp_in(t_param_hub *x, long index, double value, double start, double ramp, double extra, bool modulation)
{
    t_param_object *r = indexed(x, index);
    if (!r || !alive(r))
        return 0;
    // While a restore collects values, modulation is dropped, whereas automation is kept in the
    // table below.
    if (modulation && x->restore_table)
        return 0;
    if (!modulation)
        value = param_object_clip_and_step(r, value);
    // During a restore the clipped value is only stored under the long name, as an array of one
    // atom. No ramp is started, nothing is queued and the record gets no notice.
    if (!modulation && x->restore_table) {
        atom a;
        atom_setfloat(&a, value);
        if (t_atomarray *one = atomarray_new(1, &a))
            hashtab_store(x->restore_table, r->longname, (object *)one);
        return 0;
    }
    {
        ramp_guard guard(r);
        const double now = ftime_of(r);
        t_param_ramp &ramp_state = modulation ? r->modulation : r->automation;
        const double difference = value - ramp_state.value;
        // The increment is the change per unit of time: going from 0.25 to 0.75 over a ramp of 100
        // gives 0.5 / 100 = 0.005. With a ramp of 0 it is the whole difference, 0.5, which also
        // avoids a division by zero. An increment of 0 is what the hub's tick reads as nothing
        // left to do.
        const double increment = difference == 0 ? 0 : ramp != 0 ? difference / ramp : difference;
        ramp_state.remaining = ramp;
        ramp_state.increment = increment;
        // The ramp counts from the requested start rather than from now, so the tick can work out
        // the elapsed time from there.
        ramp_state.last_time = start;
        // A jump that starts now or later is applied at once. One whose start already lies in the
        // past, and every real ramp, waits for the hub's tick.
        if (ramp == 0 && start >= now)
            param_object_tick(r, 0, start);
        // Queued even after an immediate tick. It is done under the guard, since the hub's tick
        // swaps the queues inside the same region.
        param_hub_schedule_param_change(x, r);
    }
    static symbol *const s_automate = gensym("param_automate"), *const s_modulate = gensym("param_modulate");
    // The notice lives on this stack frame, so the record's method may use it only during the
    // call. It is sent after the guard is released, so this function's own locks are not held
    // while the record's code runs.
    t_param_automation_notice notice{start, index, (float)value, ramp, extra};
    object_method(r, modulation ? s_modulate : s_automate, &notice);
    return 0;
}

} // namespace

extern "C" {

/* ---- change queues */

t_param_touched_array *param_touched_array_new(long size)
{
    // A negative size is treated as 0. Such an array has no slots, and scheduling into it is
    // refused by the range check before the null pointer is touched.
    if (size < 0)
        size = 0;
    auto *a = (t_param_touched_array *)sysmem_newptrclear((t_ptr_size)sizeof(t_param_touched_array));
    if (!a)
        return nullptr;
    a->size = size;
    if (size > 0) {
        a->slots = (t_param_touched_slot *)sysmem_newptrclear((t_ptr_size)(sizeof(t_param_touched_slot) * (size_t)size));
        if (!a->slots) {
            // The outer block is released when the slots cannot be allocated, so a caller gets
            // either a complete array or null.
            sysmem_freeptr(a);
            return nullptr;
        }
    }
    return a;
}

void param_touched_array_free(t_param_touched_array *a)
{
    if (!a)
        return;
    sysmem_freeptr(a->slots);
    sysmem_freeptr(a);
}

// Puts a record in the slot given by its list position, so duplicates are found without a search.
// The caller must hold the timer region, because the tick swaps touched_current under it.
void param_hub_schedule_param_change(t_param_hub *x, t_param_object *record)
{
    t_param_touched_array *a = x ? x->touched_current : nullptr;
    if (!a || !record)
        return;
    const long slot = record->list_position;
    // A position beyond the array is ignored, so the array has to be as large as the list for each
    // record to be reachable. If the slot is taken, the first entry stays, together with the
    // notify state it was queued with.
    if (slot < 0 || slot >= a->size || a->slots[slot].record)
        return;
    a->slots[slot].record = record;
    // The notify state is saved now because the tick runs later, when the setting state of this
    // change may already have ended.
    a->slots[slot].notify = (char)param_get_notify_state(record);
    ++a->count;
}

// Advances the queued records once. The two queues take turns: the filled one is taken out and
// emptied while new changes go into the other, so a record that queues itself again during the
// walk waits for the next tick instead of being visited twice.
t_plixerr param_hub_tick(t_param_hub *x)
{
    if (!x || !x->current || x->current->index_count == 0 || !x->touched_current)
        return 0;
    t_critical region = scheduler_get_timer_critical(param_hub_getscheduler(x));
    critical_enter(region);
    t_param_touched_array *old = x->touched_current;
    if (old->count <= 0) {
        critical_exit(region);
        return 0;
    }
    // The swap must come before the walk. Otherwise the rescheduling below would write into the
    // slots still being read, and the count reset at the end would hide those entries from the
    // next tick.
    x->touched_current = old == x->touched_a ? x->touched_b : x->touched_a;
    double now = 0;
    bool timed = false;
    // The whole array is scanned, because count tells how many slots are filled and not where they
    // are.
    for (long i = 0; i < old->size; ++i) {
        t_param_object *r = old->slots[i].record;
        const char notify = old->slots[i].notify;
        // The slot is emptied before the alive check, so a record being freed also leaves the
        // queue and its position can be used again.
        old->slots[i].record = nullptr;
        if (!r || !alive(r))
            continue;
        // Time is read at the first live record and shared by the rest, so the records of one tick
        // advance to the same moment.
        if (!timed) {
            // The logical time may read 0 before the scheduler's first pass; a few reads, never a spin.
            for (int tries = 0; tries < 3 && now == 0; ++tries)
                now = ftime_of(r);
            timed = true;
        }
        // Brings back the notify state saved when the change was queued. The setting state is
        // opened before the record's lock is taken and closed after it is released, though the
        // region stays held throughout.
        param_begin_setting_state(r, 0, notify);
        {
            ramp_guard guard(r);
            param_object_tick(r, 0, now);
            // A record stays queued while either of its ramps still has an increment; when both
            // are 0 it drops out until the next change.
            if (r->automation.increment != 0 || r->modulation.increment != 0)
                param_hub_schedule_param_change(x, r);
        }
        param_end_setting_state(r);
    }
    old->count = 0;
    critical_exit(region);
    return 0;
}

/* ---- queries by index */

t_plixerr param_hub_getparamcount(t_param_hub *x, long *count)
{
    if (!x)
        return -1;
    // A set the first records made but nobody gathered holds no indexes yet: the host would see none.
    ensure_gathered(x);
    // A negative count, which stands for a set without an index table, is reported to the host as
    // 0.
    if (count)
        *count = x->current && x->current->index_count > 0 ? x->current->index_count : 0;
    return 0;
}

// Reads a name attribute and hands out the text of its symbol, which the host must not free. The
// output is null after a failure.
static t_plixerr hub_name_of(t_param_hub *x, long index, const char **name, const char *attr)
{
    if (name)
        *name = nullptr;
    t_param_object *r = indexed(x, index);
    if (!r || !name)
        return -1;
    symbol *s = object_attr_getsym(r, hsym(attr));
    if (!s)
        return -1;
    *name = s->s_name;
    return 0;
}

t_plixerr param_hub_getparamname(t_param_hub *x, long index, const char **name)
{
    return hub_name_of(x, index, name, "parameter_longname");
}

t_plixerr param_hub_getparamshortname(t_param_hub *x, long index, const char **name)
{
    return hub_name_of(x, index, name, "parameter_shortname");
}

t_plixerr param_hub_getparamtype(t_param_hub *x, long index, int *type)
{
    // -1 is written first, so a host that ignores the result does not take an unknown index for
    // type 0.
    if (type)
        *type = -1;
    t_param_object *r = indexed(x, index);
    if (!r || !type)
        return -1;
    *type = (int)r->type;
    return 0;
}

t_plixerr param_hub_getparamvaluerange(t_param_hub *x, long index, float *min, float *max)
{
    if (min)
        *min = 0;
    if (max)
        *max = 0;
    t_param_object *r = indexed(x, index);
    if (!r || !min || !max)
        return -1;
    // Enum values are item positions, so the range comes from the item count: 4 items give 0 to 3.
    // Other types use their own minimum and maximum.
    if (r->type == PARAM_TYPE_ENUM) {
        *max = (float)(r->enum_count - 1);
        return 0;
    }
    *min = (float)param_object_parameter_do_mmin_get(r);
    *max = (float)param_object_parameter_do_mmax_get(r);
    return 0;
}

t_plixerr param_hub_getparammodmode(t_param_hub *x, long index, int *mode)
{
    if (mode)
        *mode = 0;
    t_param_object *r = indexed(x, index);
    if (!r || !mode)
        return -1;
    // Float records report their mode as stored. Int records report only the absolute mode and
    // turn the others into 0; the remaining types keep the 0 written above.
    if (r->type == PARAM_TYPE_FLOAT)
        *mode = (int)r->modmode;
    else if (r->type == PARAM_TYPE_INT)
        *mode = r->modmode == PARAM_MOD_ABSOLUTE ? PARAM_MOD_ABSOLUTE : 0;
    return 0;
}

t_plixerr param_hub_getparammodrange(t_param_hub *x, long index, float *min, float *max)
{
    if (min)
        *min = 0;
    if (max)
        *max = 0;
    t_param_object *r = indexed(x, index);
    if (!r || !min || !max)
        return -1;
    *min = (float)r->modmin;
    *max = (float)r->modmax;
    return 0;
}

t_plixerr param_hub_getparamdefault(t_param_hub *x, long index, float *value, int *flag)
{
    if (value)
        *value = 0;
    if (flag)
        *flag = 0;
    t_param_object *r = indexed(x, index);
    if (!r || !value || !flag)
        return -1;
    // The stored value is already linear: converting it again would answer another value.
    *value = (float)r->linear_value;
    *flag = 1;
    return 0;
}

// Reads the stored linear value, while param_hub_getparamvalue reads the automation value that
// ramps change.
t_plixerr param_hub_getparamcurrentvalue(t_param_hub *x, long index, double *value)
{
    if (value)
        *value = 0;
    t_param_object *r = indexed(x, index);
    if (!r || !value)
        return -1;
    *value = r->linear_value;
    return 0;
}

// Formats the value passed in, not the current one, so a host can show a value without setting it.
// The edit string variant below works alike. A host that wants to keep the text has to copy it.
t_plixerr param_hub_getparamvaluestring(t_param_hub *x, long index, double value, const char **text)
{
    if (text)
        *text = "";
    t_param_object *r = indexed(x, index);
    if (!r || !text)
        return -1;
    *text = param_object_parameter_string_get(r, nullptr, value);
    return 0;
}

t_plixerr param_hub_getparamvalueeditstring(t_param_hub *x, long index, double value, const char **text)
{
    if (text)
        *text = "";
    t_param_object *r = indexed(x, index);
    if (!r || !text)
        return -1;
    *text = param_object_parameter_editstring_get(r, nullptr, value);
    return 0;
}

// Turns a display text back into a value. It only converts and does not set the parameter; edit
// strings need the other function, which uses its own parser.
t_plixerr param_hub_getstringparamvalue(t_param_hub *x, long index, const char *text, float *value)
{
    if (value)
        *value = 0;
    t_param_object *r = indexed(x, index);
    if (!r || !value || !text)
        return -1;
    *value = (float)param_object_parameter_value_get(r, text);
    return 0;
}

t_plixerr param_hub_geteditstringparamvalue(t_param_hub *x, long index, const char *text, float *value)
{
    if (value)
        *value = 0;
    t_param_object *r = indexed(x, index);
    if (!r || !value || !text)
        return -1;
    *value = (float)param_object_parameter_value_get_editstring(r, text);
    return 0;
}

t_plixerr param_hub_getparamenumnames(t_param_hub *x, long index, char ***names, int *count)
{
    return enum_texts(x, index, names, count, false);
}

t_plixerr param_hub_getparamenumicons(t_param_hub *x, long index, char ***icons, int *count)
{
    return enum_texts(x, index, icons, count, true);
}

t_plixerr param_hub_getparamvalue(t_param_hub *x, long index, float *value)
{
    if (value)
        *value = 0;
    t_param_object *r = indexed(x, index);
    if (!r || !value)
        return -1;
    // A record without an owner succeeds and leaves the 0 written above.
    if (r->owner)
        *value = (float)r->automation.value;
    return 0;
}

// Double version of the call above. It does not clear the output first: on failure, or for a
// record without an owner, the caller's variable keeps its old contents, so it should be set
// before the call.
t_plixerr param_hub_get_param_value(t_param_hub *x, long index, double *value)
{
    t_param_object *r = indexed(x, index);
    if (!r || !value)
        return -1;
    if (r->owner)
        *value = r->automation.value;
    return 0;
}

/* ---- settings by index */

t_plixerr param_hub_paramautomationstate(t_param_hub *x, long index, long bits, long on)
{
    if (t_param_object *r = indexed(x, index)) {
        // Only the given bits change. With a state of 5, clearing bits 4 gives 1, and setting bits
        // 2 gives 7.
        const int32_t state = on ? (r->automation_state | (int32_t)bits) : (r->automation_state & ~(int32_t)bits);
        set_long(r, "parameter_automation_state", state);
    }
    return 0;
}

// Stores the assignment text shown for one kind of mapping. Kinds 1 to 3 pick the attributes in
// table order: midi, key, macro. Another kind or an unknown index is ignored with 0, while a text
// that is too long is refused with -1 and the old one stays.
t_plixerr param_hub_assignment_changed(t_param_hub *x, long index, long kind, const char *text)
{
    static const char *const ATTRS[] = {"parameter_assignment_text_midi", "parameter_assignment_text_key",
                                        "parameter_assignment_text_macro"};
    t_param_object *r = indexed(x, index);
    if (!r || kind < 1 || kind > 3)
        return 0;
    if (text && std::strlen(text) > PARAM_NAME_MAX) {
        object_error(r->owner, "assignment_changed: a text of more than %d characters is refused", PARAM_NAME_MAX);
        return -1;
    }
    object_attr_setsym(r, hsym(ATTRS[kind - 1]), gensym(text ? text : ""));
    return 0;
}

t_plixerr param_hub_setautomationvalue(t_param_hub *x, long index, double value, double start, double ramp,
                                       double extra)
{
    return ramp_in(x, index, value, start, ramp, extra, false);
}

t_plixerr param_hub_setmodulationvalue(t_param_hub *x, long index, double value, double start, double ramp,
                                       double extra)
{
    return ramp_in(x, index, value, start, ramp, extra, true);
}

/* ---- device */

t_plixerr param_hub_devicestate(t_param_hub *x, long bits, long on)
{
    if (!x)
        return 0;
    // Sets or clears the given bits and tells the listed records only when the state really
    // changed, so repeating a call causes no second round of notices.
    const uint32_t was = x->device_state;
    x->device_state = on ? (was | (uint32_t)bits) : (was & ~(uint32_t)bits);
    if (x->device_state == was || !x->current || !x->current->list)
        return 0;
    t_linklist_walk w;
    linklist_walk_begin(x->current->list, &w);
    while (void *r = linklist_walk_next(&w))
        object_notify(r, hsym("devicestatechanged"), (void *)(t_ptr_int)x->device_state);
    linklist_walk_end(&w);
    return 0;
}

uint32_t param_hub_getdevicestate(t_param_hub *x)
{
    if (!x)
        return 0;
    // The device is asked first and its answer replaces the cached state; without a device or an
    // integer answer the cached state is returned. Unlike param_hub_devicestate, this update does
    // not notify the records.
    if (x->device) {
        atom rv;
        rv.a_type = A_NOTHING;
        if (object_method_typed(x->device, hsym("getdevicestate"), 0, nullptr, &rv) == 0 && rv.a_type == A_LONG)
            x->device_state = (uint32_t)rv.a_w.w_long;
    }
    return x->device_state;
}

t_plixerr param_hub_setsr(t_param_hub *x, double sr)
{
    // Written as a negated comparison so that NaN is refused along with 0 and negative rates.
    if (!x || !(sr > 0))
        return 0;
    x->sample_rate = (float)sr;
    // Milliseconds per sample, taken from the double and not from the rounded float: 48000 gives
    // about 0.02083.
    x->sample_period = 1000.0 / sr;
    return 0;
}

char param_hub_is_in_Tarvix(t_param_hub *x)
{
    return x && device_is_sequencer(patcher_plugdevice(x->owner)) ? 1 : 0;
}

// A gesture is sent as an ordinary automation record with a reserved index, 1 for its start and 0
// for its end, through the same buffer as the values. It calls the write function directly because
// that index has no record to look up.
void param_hub_begingesture(t_param_hub *x)
{
    if (x && x->plug_interface && param_hub_is_in_Tarvix(x))
        param_hub_write_param_automation(x, PARAM_GESTURE_INDEX, 1.0f);
}

void param_hub_endgesture(t_param_hub *x)
{
    if (x && x->plug_interface && param_hub_is_in_Tarvix(x))
        param_hub_write_param_automation(x, PARAM_GESTURE_INDEX, 0.0f);
}

char param_hub_is_in_endrestorepreset(t_param_hub *x)
{
    return x && x->device && object_parameter_is_in_endrestorepreset(x->device) ? 1 : 0;
}

/* ---- named access */

t_plixerr param_hub_getnamedparameter(t_param_hub *x, symbol *longname, t_param_object **record)
{
    if (record)
        *record = nullptr;
    if (!x || !record)
        return -1;
    *record = indexed_by_name(x, longname);
    return *record ? 0 : -1;
}

// Takes a real value, unlike the calls by index, and sets it with notification on. The result is 0
// even when set_real skips the set because of the setting state.
t_plixerr param_hub_setparamvaluebyname(t_param_hub *x, symbol *longname, double value)
{
    t_param_object *r = x ? indexed_by_name(x, longname) : nullptr;
    if (!r || !r->owner)
        return -1;
    set_real(r, value, 1);
    return 0;
}

t_plixerr param_hub_getparamvaluebyname(t_param_hub *x, symbol *longname, double *value)
{
    t_param_object *r = x ? indexed_by_name(x, longname) : nullptr;
    if (!r || !value)
        return -1;
    *value = param_object_linear2real(r, r->linear_value);
    return 0;
}

// Fills six atoms, three keys each followed by its value. An unknown name answers 0 and leaves ac
// and av untouched, so a caller must look at them and not only at the result.
t_plixerr param_hub_getparaminfobyname(t_param_hub *x, symbol *longname, long *ac, atom **av)
{
    t_param_object *r = x ? indexed_by_name(x, longname) : nullptr;
    if (!r || !ac || !av)
        return 0;
    // A caller's array of at least 6 atoms is used in place. Otherwise a new one is allocated and
    // passes to the caller; a smaller array is not freed here, so its owner has to keep its own
    // pointer to it.
    if (!*av || *ac < 6) {
        atom *fresh = (atom *)sysmem_newptrclear((t_ptr_size)(sizeof(atom) * 6));
        if (!fresh)
            return -1;
        *av = fresh;
    }
    atom *a = *av;
    atom_setsym(a, hsym("min"));
    atom_setfloat(a + 1, object_attr_getfloat(r, hsym("parameter_mmin")));
    atom_setsym(a + 2, hsym("zod"));
    atom_setfloat(a + 3, object_attr_getfloat(r, hsym("parameter_mmax")));
    atom_setsym(a + 4, hsym("units"));
    atom_setsym(a + 5, r->units ? r->units : csym_emptyname);
    *ac = 6;
    return 0;
}

/* ---- API calls */

long param_hub_api_getparamcount(t_param_hub *x)
{
    long n = 0;
    each_api_record(x, [&](t_param_object *) {
        ++n;
        return false;
    });
    return n;
}

t_atomarray *param_hub_api_getparamnames(t_param_hub *x)
{
    t_atomarray *names = atomarray_new(0, nullptr);
    if (!names)
        return nullptr;
    each_api_record(x, [&](t_param_object *r) {
        // The atom is a local that is reused per record, and the finished array belongs to the
        // caller.
        atom a;
        atom_setsym(&a, r->longname);
        atomarray_appendatom(names, &a);
        return false;
    });
    return names;
}

long param_hub_api_verify_paramname(t_param_hub *x, symbol *longname)
{
    return api_record(x, longname) ? 1 : 0;
}

object *param_hub_api_box_fromparamname(t_param_hub *x, symbol *longname)
{
    t_param_object *r = api_record(x, longname);
    if (!r || !r->owner)
        return nullptr;
    // Prefers the box stored in the owner's entry and falls back to the owner itself when there is
    // none.
    object *box = obex_entry(r->owner, "#B");
    return box ? box : r->owner;
}

t_plixerr param_hub_api_getinfo(t_param_hub *x, symbol *longname, t_param_api_info *info)
{
    t_param_object *r = api_record(x, longname);
    if (!r || !info)
        return -1;
    // The structure receives borrowed pointers: the owner stays valid only as long as the object
    // lives. On failure nothing is written to it.
    info->owner = r->owner;
    info->longname = r->longname;
    info->shortname = r->shortname;
    info->type = (int64_t)object_attr_getlong(r, hsym("parameter_type"));
    info->minimum = object_attr_getfloat(r, hsym("parameter_mmin"));
    info->maximum = object_attr_getfloat(r, hsym("parameter_mmax"));
    return 0;
}

/* ---- calls the records make */

t_plixerr param_object_set_automation_value(t_param_object *x, double value)
{
    auto *hub = x ? (t_param_hub *)param_object_get_hub(x) : nullptr;
    if (!hub)
        return 0;
    // While a preset is being collected or applied, a value from a record that was not restored
    // yet is dropped, so it cannot overwrite the one to come. Hidden records are exempt.
    if ((hub->restore_table || hub->applying_table) && !x->restored && x->visibility != PARAM_VIS_HIDDEN)
        return 0;
    value = param_object_clip_and_step(x, value);
    // The index is checked against the table, because a stale or unset index could lead to another
    // record. Only a match may go through the call by index.
    if (indexed(hub, x->index) == x) {
        ramp_guard guard(x);
        const double now = ftime_of(x);
        param_hub_setautomationvalue(hub, x->index, value, now, 0, 0);
        // ramp_in ticks only if the start is not behind the time it reads itself. This tick makes
        // sure the value is applied before the function goes on to write it to the host.
        param_object_tick(x, 0, now);
    } else {
        ramp_guard guard(x);
        const double now = ftime_of(x);
        // A record without a valid index cannot use the hub's ramp path, so its value is written
        // directly and a running ramp is cancelled.
        x->automation.value = value;
        x->automation.increment = 0;
        x->automation.remaining = 0;
        param_object_tick(x, 1, now);
    }
    param_hub_create_param_automation(hub, x);
    return 0;
}

// Runs after a record's value changed and passes the news on to the host, the hub's listeners, the
// deferred value handler and the patcher's parameter map.
void param_hub_update_values_for_param(t_param_hub *x, t_param_object *record)
{
    if (!x || !record)
        return;
    // While the record is marked busy only the write to the host is left out; the notices below
    // still go out.
    if (__atomic_load_n(&record->busy, __ATOMIC_ACQUIRE) == 0)
        param_hub_create_param_automation(x, record);
    blob_changed_check(x, record);
    static symbol *const s_valuemodified = gensym("parameter_valuemodified");
    object_notify(x, s_valuemodified, record->longname);
    // Hidden records do not count as a visible change, yet they still trigger the notices.
    if (record->visibility != PARAM_VIS_HIDDEN)
        x->visible_change = 1;
    if (x->valuechanged_qelem)
        qelem_set(x->valuechanged_qelem);
    parameter_map_valueof_set(x->owner, record->longname);
}

t_plixerr param_hub_create_param_automation(t_param_hub *x, t_param_object *record)
{
    if (!x || !record)
        return -1;
    const long index = record->index;
    // Values set while a table is being applied are not sent back to the host. Records without an
    // index are refused here too, since the host knows parameters only by index.
    if (index < 0 || x->applying_table)
        return -1;
    t_param_hub_data *d = x->current;
    if (!d || !d->index_table || index >= d->index_count || !x->plug_interface)
        return -1;
    return param_hub_write_param_automation(x, index, (float)record->automation.value);
}

// Sends one value or gesture to the host's buffer. It does not check the index against the table,
// which param_hub_create_param_automation does for values before it calls.
t_plixerr param_hub_write_param_automation(t_param_hub *x, long index, float value)
{
    if (!x || !x->plug_interface)
        return -1;
    auto *buffer = (object *)object_method(x->plug_interface, hsym("automationoutput"));
    if (!buffer)
        return -1;
    auto *audio = (object *)object_method(x->plug_interface, hsym("audiobuffer"));
    t_param_automation_record rec;
    std::memset(&rec, 0, sizeof rec);
    // The scheduler time is written straight into the record. Without an audio buffer the time
    // stays 0 and the value is still sent.
    if (audio)
        object_method(audio, hsym("server_getschedtime"), &rec.time);
    rec.index = index;
    rec.value = value;
    // A null answer means the buffer took nothing: the value is dropped and not tried again, and
    // the caller gets -1.
    if (!object_method(buffer, hsym("write"), 1, 1, &rec)) {
        cpost("create_param_automation: parambuffer is full!\n");
        return -1;
    }
    return 0;
}

void param_hub_gather_automation_state(t_param_hub *x)
{
    if (!x || !x->current || !x->current->index_table || x->current->index_count <= 0)
        return;
    // The device is looked up through the first record and asked about the others as well, so a
    // null first entry ends the call.
    t_param_object *first = x->current->index_table[0];
    object *device = first ? param_object_get_plugdevice(first) : nullptr;
    if (!device)
        return;
    // The set and its table are read again in each pass, because the call into the device may have
    // replaced them meanwhile.
    for (long i = 0; x->current && x->current->index_table && i < x->current->index_count; ++i) {
        t_param_object *r = x->current->index_table[i];
        if (!r)
            continue;
        atom a, rv;
        atom_setlong(&a, i);
        rv.a_type = A_NOTHING;
        object_method_typed(device, hsym("getparameterstate"), 1, &a, &rv);
        // The device's method can run other code that frees the hub or the record, so both are
        // checked before the answer is stored. An answer that is not an integer is stored as state
        // 0.
        if (!alive(x) || !alive(r))
            return;
        set_long(r, "parameter_automation_state", rv.a_type == A_LONG ? rv.a_w.w_long : 0);
    }
}

} // extern "C"

namespace hub_private {

// Binds the functions to the message names the host sends. The names are the interface, so
// renaming one breaks its callers even though the code still compiles.
void register_host_methods(plixclass *c)
{
    struct entry {
        const char *name;
        method fn;
    };
    const entry methods[] = {
        {"setsr", PLIX_METHOD(param_hub_setsr)},
        {"getparamcount", PLIX_METHOD(param_hub_getparamcount)},
        {"getparamname", PLIX_METHOD(param_hub_getparamname)},
        {"getparamshortname", PLIX_METHOD(param_hub_getparamshortname)},
        {"getparamtype", PLIX_METHOD(param_hub_getparamtype)},
        {"getparamvaluerange", PLIX_METHOD(param_hub_getparamvaluerange)},
        {"getparammodmode", PLIX_METHOD(param_hub_getparammodmode)},
        {"getparammodrange", PLIX_METHOD(param_hub_getparammodrange)},
        {"getparamdefault", PLIX_METHOD(param_hub_getparamdefault)},
        {"getparamcurrentvalue", PLIX_METHOD(param_hub_getparamcurrentvalue)},
        {"getparamvaluestring", PLIX_METHOD(param_hub_getparamvaluestring)},
        {"getparamvalueeditstring", PLIX_METHOD(param_hub_getparamvalueeditstring)},
        {"getparamenumnames", PLIX_METHOD(param_hub_getparamenumnames)},
        {"getparamenumicons", PLIX_METHOD(param_hub_getparamenumicons)},
        {"getstringparamvalue", PLIX_METHOD(param_hub_getstringparamvalue)},
        {"geteditstringparamvalue", PLIX_METHOD(param_hub_geteditstringparamvalue)},
        {"paramautomationstate", PLIX_METHOD(param_hub_paramautomationstate)},
        {"assignment_changed", PLIX_METHOD(param_hub_assignment_changed)},
        {"devicestate", PLIX_METHOD(param_hub_devicestate)},
        {"getdevicestate", PLIX_METHOD(param_hub_getdevicestate)},
        {"getparamvalue", PLIX_METHOD(param_hub_getparamvalue)},
        {"getnamedparameter", PLIX_METHOD(param_hub_getnamedparameter)},
        {"setautomationvalue", PLIX_METHOD(param_hub_setautomationvalue)},
        {"setmodulationvalue", PLIX_METHOD(param_hub_setmodulationvalue)},
        {"tick", PLIX_METHOD(param_hub_tick)},
        {"setparamvaluebyname", PLIX_METHOD(param_hub_setparamvaluebyname)},
        {"getparamvaluebyname", PLIX_METHOD(param_hub_getparamvaluebyname)},
        {"getparaminfobyname", PLIX_METHOD(param_hub_getparaminfobyname)},
        {"begingesture", PLIX_METHOD(param_hub_begingesture)},
        {"endgesture", PLIX_METHOD(param_hub_endgesture)},
        {"is_in_endrestorepreset", PLIX_METHOD(param_hub_is_in_endrestorepreset)},
        {"api_getparamcount", PLIX_METHOD(param_hub_api_getparamcount)},
        {"api_getparamnames", PLIX_METHOD(param_hub_api_getparamnames)},
        {"api_verify_paramname", PLIX_METHOD(param_hub_api_verify_paramname)},
        {"api_box_fromparamname", PLIX_METHOD(param_hub_api_box_fromparamname)},
        {"api_getinfo", PLIX_METHOD(param_hub_api_getinfo)},
    };
    // A_CANT registers the methods without argument types, so nothing checks a call. A function
    // whose parameters change needs its callers changed too.
    for (const entry &e : methods)
        class_addmethod(c, e.fn, e.name, A_CANT, 0);
}

} // namespace hub_private
