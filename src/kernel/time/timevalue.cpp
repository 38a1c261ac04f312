/*
** Time values. A value lives either in ticks (tempo-relative units, flag 0x40 clear) or in ms (fixed units,
** 0x40 set); parsing is the only thing that moves it between the two, and a failed parse changes nothing.
** Fixed values schedule the scheduler clock (through the setclock bound to the clock symbol, if any);
** tempo-relative ones schedule the transport clock on the transport of the owner's interface. The interface
** holds one reference on that transport and only borrows its time values.
*/
#include "kernel/time/timevalue.h"

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/scheduling/clock.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/containers/hashtab.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/time/transport.h"
#include "kernel/time/transport_private.h"
#include "kernel/time/transportclock.h"
#include "kernel/containers/linklist.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/obex.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/memory/saturate.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/setclock.h"
#include "kernel/objects/subclass.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <cmath>
#include <cstddef>

namespace {

/* Time values are attached to transports, so they carry an extra table after the listed fields. */
struct time_full {
    // Must stay the first member: object_alloc returns a block of time_full size, and the code
    // uses its address directly as a t_timevalue pointer.
    t_timevalue x;
    void *obex;
};

// Both class pointers stay null until time_initclass has run. time_new_custom, itm_interface_new
// and class_time_addattr test them and call itm_initclass when they find null.
plixclass *s_timeclass = nullptr;
plixclass *s_interfaceclass = nullptr;

/* Longest value list time_setvalue takes after its selector. */
const long kMaxValueAtoms = 63;

// Accepts null, but otherwise reads o_magic through the pointer, so the argument must point to
// readable memory.
bool valid(void *o)
{
    return o && static_cast<object *>(o)->o_magic == OB_MAGIC;
}

/* Interface texts: no interface-language table exists, so every text is its own translation. */
symbol *text_tr(const char *text)
{
    return gensym(text);
}

// Finds the interface in the owner's extra table. The class name is compared before the cast
// because the table hands back a plain object. The result is borrowed; null means the owner is not
// valid or has no interface.
t_itm_interface *interface_of(object *owner)
{
    if (!valid(owner))
        return nullptr;
    object *o = nullptr;
    if (object_obex_lookup(owner, csym_time, &o) || !valid(o) || object_classname(o) != ksym_itm_interface)
        return nullptr;
    return reinterpret_cast<t_itm_interface *>(o);
}

// The transport is looked up through the owner on each call and not cached in the value, so a
// change of ii_itm reaches the owner's values at once. Null when there is no interface or it holds
// no transport.
t_itm *itm_of(t_timevalue *x)
{
    t_itm_interface *ii = x ? interface_of(x->tv_owner) : nullptr;
    return ii ? ii->ii_itm : nullptr;
}

bool fixed(t_timevalue *x)
{
    return (x->tv_flags & TIME_FLAGS_FIXED) != 0;
}

/* ms of a fixed value; "samples" follows the sample rate the transport reports now. */
double fixed_ms(t_timevalue *x)
{
    // Samples are the stored truth for this unit and tv_ms is refreshed from them: 44100 samples
    // last 1000 ms at 44100 Hz but 918.75 ms at 48000 Hz. Reading the value therefore writes
    // tv_ms.
    if (x->tv_unit == csym_samples)
        x->tv_ms = itm_sampstoms(itm_of(x), x->tv_samples);
    return x->tv_ms;
}

/* hashtab_objfunall visitor: a freed value must not stay any limiter's quantum. */
void forget_quantize(t_timevalue *v, t_timevalue *freed)
{
    if (v && v->tv_limitquantize == freed)
        v->tv_limitquantize = nullptr;
}

// Logical time of the owner's scheduler in ms, the time base of tv_nextallowed for fixed units.
double owner_now(t_timevalue *x)
{
    double t = 0;
    scheduler_gettime(scheduler_fromobject(x->tv_owner), &t);
    return t;
}

// Resolved from the symbol at each use, so the result depends on what the symbol is bound to at
// that moment. Null when it is bound to nothing or to an object of another class.
t_setclock *bound_setclock(symbol *s)
{
    object *o = s ? s->s_thing : nullptr;
    return valid(o) && object_classname(o) == ksym_setclock ? reinterpret_cast<t_setclock *>(o) : nullptr;
}

// Does nothing for a value made without 0x10, which has no clock.
void fixed_delay(t_timevalue *x, double ms)
{
    if (x->tv_clock)
        setclock_fdelay(bound_setclock(x->tv_clocksym), x->tv_clock, ms);
}

// The callback gets tv_cbowner, which time_new_custom lets differ from tv_owner, and the defer
// flag as it stands now.
void call_back(t_timevalue *x)
{
    if (x->tv_callback)
        x->tv_callback(x->tv_cbowner, (t_atom_long)x->tv_defer);
}

// Turns a delay of d ticks into one that ends on a multiple of g, counted from the transport's
// zero and not from now. At tick 500 with d = 480 and g = 240 the target is 980, the nearest line
// is 960 and the result is 460. A grid of 0 returns d unchanged, which also avoids the division by
// zero.
double quantize_ticks(t_itm *itm, double d, double g)
{
    if (g == 0)
        return d;
    const double target = itm_getticks(itm) + d;
    double k = std::trunc(target / g);
    const double frac = target / g - k;
    // Rounds to the nearer line, but upwards whenever the grid is coarser than the delay, since
    // the line below could already be past. At tick 100 with d = 120 and g = 480 the target 220 is
    // only 0.46 of a step, yet k becomes 1 and the result is 380, landing on tick 480.
    if (frac > 0.49 || (g > d && frac > 0))
        k += 1;
    const double a = g * k - target;
    return d + a < 0 ? d - a : d + a;
}

// A companion attribute such as "defer" names its main attribute in its "timeobj" attribute; that
// name is the key to the time value. Null when the name is absent or empty, or the owner has no
// such value.
t_timevalue *companion_value(object *owner, void *attr)
{
    symbol *name = valid(attr) ? object_attr_getsym(attr, csym_timeobj) : nullptr;
    return name && name != csym_emptyname ? time_getnamed(owner, name) : nullptr;
}

/* Parses into the value; -1 leaves it as it was. */
t_plixerr setparse(t_itm *itm, t_timevalue *x, long ac, atom *av)
{
    // The parser works on copies, and the fields are written only after it succeeds; this is what
    // keeps the old value whole on an error. The copies start from the current value, not from
    // zero.
    double ticks = x->tv_ticks, ms = x->tv_ms;
    symbol *unit = x->tv_unit;
    t_atom_long bbu[3] = {x->tv_bars, x->tv_beats, x->tv_units};
    char bbuflag = 0;
    if (itm_parse(itm, ac, av, x->tv_flags, &ticks, &ms, &unit, bbu, &bbuflag))
        return PLIX_ERR_GENERIC;
    x->tv_ticks = ticks;
    x->tv_ms = ms;
    x->tv_unit = unit;
    x->tv_bars = bbu[0];
    x->tv_beats = bbu[1];
    x->tv_units = bbu[2];
    // The flag is set again from the unit on each successful parse, so fixed() and tv_unit agree
    // afterwards. time_schedule and the limiter choose their clock by this flag.
    if (itm_isunitfixed(unit)) {
        x->tv_flags |= TIME_FLAGS_FIXED;
        // Sample count that fixed_ms later converts back to ms; other fixed units leave tv_samples
        // alone.
        if (unit == csym_samples)
            x->tv_samples = itm_mstosamps(itm, ms);
    } else {
        x->tv_flags &= ~(t_atom_long)TIME_FLAGS_FIXED;
    }
    // Remembers whether bars, beats and units are the source of the value. Only then may
    // time_updatetimesignature recompute the ticks from them.
    if (bbuflag)
        x->tv_flags |= TIME_FLAGS_BBUSOURCE;
    else
        x->tv_flags &= ~(t_atom_long)TIME_FLAGS_BBUSOURCE;
    return PLIX_ERR_NONE;
}

/* The common part of time_setvalue and the attribute setter; false when the atoms did not parse. */
bool setvalue(t_timevalue *x, long ac, atom *av)
{
    t_itm_interface *ii = interface_of(x->tv_owner);
    if (!ii)
        return false;
    // Parsing uses the transport of the owner's interface. On failure the function stops here, so
    // nothing is rescheduled and the listening attribute is not written.
    if (setparse(ii->ii_itm, x, ac, av)) {
        object_error(x->tv_owner, "%s: not a time value; kept as it was", x->tv_name ? x->tv_name->s_name : "");
        return false;
    }
    // A permanent value is put back on its clock as soon as it changes, without quantizing. This
    // comes after the parse because the new unit decides which clock is used.
    if (x->tv_flags & TIME_FLAGS_PERMANENT)
        time_mayschedule(x, nullptr);
    if (x->tv_listen)
        object_attr_setfloat(x->tv_owner, x->tv_listen, time_getms(x));
    return true;
}

void add_attrattr_sym(plixclass *c, const char *attr, const char *name, symbol *value)
{
    atom a;
    atom_setsym(&a, value);
    class_attr_addattr_atoms(c, attr, name, csym_symbol, 0, 1, &a);
}

// The attribute has offset 0 and goes through its accessors, as the data sits in the time value or
// the interface and not in the owner's struct. The "timeobj" entry is what companion_value follows
// back to the value.
void add_companion(plixclass *c, const char *name, symbol *type, method get, method set, const char *label,
                   const char *timeobj)
{
    class_addattr(c, attr_offset_new(name, type, 0, get, set, 0));
    add_attrattr_sym(c, name, "label", text_tr(label));
    add_attrattr_sym(c, name, "timeobj", gensym(timeobj));
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- classes */

long time_initclass(void)
{
    // Makes repeated calls harmless: the classes are created and registered once.
    if (s_timeclass)
        return 0;
    s_timeclass = class_new("time", nullptr, PLIX_METHOD(time_free), sizeof(time_full), nullptr, 0);
    s_interfaceclass = class_new("itm_interface", nullptr, PLIX_METHOD(itm_interface_free),
                                 sizeof(t_itm_interface), nullptr, 0);
    if (!s_timeclass || !s_interfaceclass)
        return -1;
    // Tells the class where the extra table pointer lies. It must match time_full, whose table
    // follows the t_timevalue part.
    class_obexoffset_set(s_timeclass, offsetof(time_full, obex));
    class_addmethod(s_timeclass, PLIX_METHOD(time_getowner), "getowner", A_CANT, 0);
    class_addmethod(s_timeclass, PLIX_METHOD(time_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, s_timeclass);
    class_register(csym_nobox, s_interfaceclass);
    return 0;
}

/* ---------------------------------------------------------------- creation and look-up */

t_timevalue *time_new(object *owner, symbol *attrname, method callback, t_atom_long flags)
{
    return time_new_custom(owner, attrname, callback, flags, owner);
}

// Builds a value of 0 and enters it in the owner's interface under the attribute name, making that
// interface on first use. Null for an owner that is not valid, a null name or a failed allocation.
// The clocks exist only with flag 0x10.
t_timevalue *time_new_custom(object *owner, symbol *attrname, method callback, t_atom_long flags, object *cbowner)
{
    if (!s_timeclass)
        itm_initclass();
    if (!valid(owner) || !attrname)
        return nullptr;
    t_timevalue *x = static_cast<t_timevalue *>(object_alloc(s_timeclass));
    if (!x)
        return nullptr;
    t_itm_interface *ii = interface_of(owner);
    if (!ii) {
        ii = itm_interface_new(owner, nullptr);
        if (ii && object_obex_store(owner, csym_time, &ii->ii_ob)) {
            object_free(ii);   // the owner has no extra table: no interface, so setting does nothing
            ii = nullptr;
        }
    }
    // Keyed by attribute name, which is how time_getnamed and the attribute accessors find the
    // value again. Without an interface the value is still returned, but it cannot be found by
    // name.
    if (ii)
        hashtab_storeflags(ii->ii_values, attrname, &x->tv_ob, 1);
    // Attached to the global transport from the start, whichever transport the owner uses.
    // time_listen, time_free and time_changetransport therefore leave the global one out of their
    // own attaching and detaching.
    object_attach_byptr(x, itm_getglobal());
    t_scheduler *sched = scheduler_fromobject(owner);
    if (sched && sched != scheduler_getglobal())
        object_obex_storeflags(x, ksym_pound_S, &sched->s_ob, 2);

    x->tv_ticks = 0;
    x->tv_ms = 0;
    x->tv_samples = 0;
    x->tv_lookahead = 0;
    // The starting unit only; flag 0x40 is taken from the caller's flags as given and is first
    // brought in line with the unit by a successful parse.
    x->tv_unit = (flags & TIME_FLAGS_TICKSONLY) ? csym_ticks : csym_ms;
    x->tv_name = attrname;
    x->tv_flags = flags;
    x->tv_owner = owner;
    x->tv_clock = nullptr;
    x->tv_itmclock = nullptr;
    x->tv_callback = reinterpret_cast<t_time_callback>(reinterpret_cast<void (*)(void)>(callback));
    x->tv_eventlist = csym_emptyname;
    x->tv_listen = nullptr;
    x->tv_nextallowed = 0;
    x->tv_limitquantize = nullptr;
    x->tv_defer = 0;
    x->tv_listening = 0;
    x->tv_limitpending = 0;
    x->tv_bars = x->tv_beats = x->tv_units = 0;
    x->tv_clocksym = csym_emptyname;
    x->tv_cbowner = cbowner;
    if (flags & TIME_FLAGS_USECLOCK) {
        const t_atom_long perm = (flags & TIME_FLAGS_PERMANENT) ? 1 : 0;
        // With 0x20 both clocks fire time_tick on the value, which passes on the defer flag and
        // does the limiter's bookkeeping. Without it they call the callback directly with the
        // owner, and time_tick is not involved.
        if (flags & TIME_FLAGS_USEQELEM) {
            x->tv_clock = clock_new(x, PLIX_METHOD(time_tick));
            x->tv_itmclock = itmclock_new(x, &x->tv_ob, PLIX_METHOD(time_tick), nullptr, perm);
        } else {
            x->tv_clock = clock_new(owner, callback);
            x->tv_itmclock = itmclock_new(owner, &x->tv_ob, callback, nullptr, perm);
        }
    }
    return x;
}

// Undoes the links in the interface before freeing the clocks. The interface may be gone already,
// in which case only the clocks are left to free.
void time_free(t_timevalue *x)
{
    if (!x)
        return;
    t_itm_interface *ii = interface_of(x->tv_owner);
    if (ii) {
        object *o = nullptr;
        // The entry is removed only if it is this value: another one may have been stored under
        // the same name since, and it must stay findable.
        if (!hashtab_lookup(ii->ii_values, x->tv_name, &o) && o == &x->tv_ob)
            hashtab_chuckkey(ii->ii_values, x->tv_name);
        if (x->tv_listening && ii->ii_itm && ii->ii_itm != itm_getglobal())
            object_detach_byptr(x, ii->ii_itm);
        // Values of the same owner may hold this one in tv_limitquantize, a borrowed pointer that
        // time_tick would otherwise follow after the free.
        hashtab_objfunall(ii->ii_values, PLIX_METHOD(forget_quantize), x);
    }
    if (x->tv_clock)
        clock_free(x->tv_clock);
    if (x->tv_itmclock)
        object_free(x->tv_itmclock);
    x->tv_clock = nullptr;
    x->tv_itmclock = nullptr;
}

// Resolves the transport by name, a null name counting as the empty one, and takes a reference on
// it. The caller must store the result in the owner's extra table under "time" or free it;
// interface_of finds it only there.
t_itm_interface *itm_interface_new(object *owner, symbol *transportname)
{
    if (!s_interfaceclass)
        itm_initclass();
    t_itm_interface *x = static_cast<t_itm_interface *>(object_alloc(s_interfaceclass));
    if (!x)
        return nullptr;
    x->ii_values = hashtab_new(0);
    hashtab_flags(x->ii_values, 1);
    x->ii_itm = itm_getfromarg(owner, transportname ? transportname : csym_emptyname);
    if (x->ii_itm)
        itm_reference(x->ii_itm);
    return x;
}

void itm_interface_free(t_itm_interface *x)
{
    if (!x)
        return;
    // Drops the table with hashtab_chuck, as the time values in it belong to others. The transport
    // reference taken in itm_interface_new or time_attr_settransport is given back here.
    if (x->ii_values)
        hashtab_chuck(x->ii_values);
    x->ii_values = nullptr;
    if (x->ii_itm)
        itm_dereference(x->ii_itm);
    x->ii_itm = nullptr;
}

t_timevalue *time_getnamed(object *owner, symbol *attrname)
{
    t_itm_interface *ii = interface_of(owner);
    object *o = nullptr;
    if (!ii || !attrname || hashtab_lookup(ii->ii_values, attrname, &o) || !valid(o))
        return nullptr;
    return reinterpret_cast<t_timevalue *>(o);
}

t_itm *time_getitm(t_timevalue *x)
{
    return itm_of(x);
}

// Answers the callback's owner, which is not tv_owner when the value came from time_new_custom
// with another object.
object *time_getowner(t_timevalue *x)
{
    return x ? x->tv_cbowner : nullptr;
}

/* ---------------------------------------------------------------- value */

void itm_object_setparse(t_itm *itm, t_timevalue *x, long ac, atom *av)
{
    if (x)
        setparse(itm, x, ac, av);
}

// Message-style entry: the selector, if it is neither "list" nor empty, becomes the first atom, so
// a selector 4n with no arguments is parsed as the one-atom list 4n. Without an interface it
// returns silently.
void time_setvalue(t_timevalue *x, symbol *s, long ac, atom *av)
{
    if (!x || ac < 0 || (ac > 0 && !av))
        return;
    if (!interface_of(x->tv_owner))
        return;
    if (ac > kMaxValueAtoms) {
        object_error(x->tv_owner, "%s: at most %ld values; kept as it was", x->tv_name->s_name, kMaxValueAtoms);
        return;
    }
    // One slot more than the limit, for the selector: 63 arguments plus the selector fill all 64.
    atom list[kMaxValueAtoms + 1];
    long n = 0;
    if (s && s != csym_list && s != csym_emptyname)
        atom_setsym(&list[n++], s);
    for (long i = 0; i < ac; i++)
        list[n++] = av[i];
    // Only a value that was really taken is announced as a change of the owner's attribute.
    // time_attr_setvalue shares setvalue but does no touch of its own.
    if (setvalue(x, n, list) && x->tv_owner && x->tv_name)
        object_attr_touch(x->tv_owner, x->tv_name);
}

// Tempo-relative values are converted at each call, so the result moves with the tempo; tv_ms is
// not used for them.
double time_getms(t_timevalue *x)
{
    if (!x)
        return 0;
    if (fixed(x))
        return fixed_ms(x);
    return itm_tickstoms(itm_of(x), x->tv_ticks);
}

// For a fixed value this is whatever the last parse left in tv_ticks; time_isfixedunit tells which
// kind it is.
double time_getticks(t_timevalue *x)
{
    return x ? x->tv_ticks : 0;
}

long time_isfixedunit(t_timevalue *x)
{
    return x && fixed(x) ? 1 : 0;
}

// Makes an owner attribute mirror the value: written once here, then by setvalue on changes and by
// time_notify when the transport's tempo changes. Needs a transport; without one nothing is
// recorded.
void time_listen(t_timevalue *x, symbol *attr)
{
    t_itm *itm = itm_of(x);
    if (!x || !attr || !itm)
        return;
    x->tv_listen = attr;
    // The flag keeps repeated calls, for instance with another attribute, from attaching to the
    // transport again.
    if (!x->tv_listening) {
        if (itm != itm_getglobal())
            object_attach_byptr(x, itm);
        x->tv_listening = 1;
    }
    object_attr_setfloat(x->tv_owner, attr, time_getms(x));
}

// Reflects the unit at the moment of the call only; after a change of unit it has to be called
// again.
void time_enable_attributes(t_timevalue *x)
{
    if (!x)
        return;
    const long off = fixed(x) ? 1 : 0;
    object_attr_setdisabled(x->tv_owner, csym_quantize, off);
    object_attr_setdisabled(x->tv_owner, csym_transport, off);
}

// Position of the transport within the repeating interval, from 0 up to 1 when ticks run forward:
// at tick 1200 with an interval of 480, 240 ticks remain over and the phase is 0.5. Each output
// pointer may be null. For fixed units slope and ticks are left unwritten, so callers must preset
// them.
void time_getphase(t_timevalue *x, double *phase, double *slope, double *ticks)
{
    if (!x)
        return;
    if (fixed(x)) {
        if (phase)
            *phase = 0;
        return;
    }
    t_itm *itm = itm_of(x);
    const double t = itm_getticks(itm);
    const double p = x->tv_ticks;
    if (ticks)
        *ticks = t;
    if (phase)
        *phase = p != 0 ? std::fmod(t, p) / p : 0;
    if (slope) {
        // A period shorter than one sample has no per-sample slope to give.
        const double samps = p != 0 && itm_getstate(itm) ? itm_tickstosamps(itm, p) : 0;
        *slope = samps > 0 ? 1.0 / samps : 0;
    }
}

// Compares field by field, bars first, and lets a lower field decide only when the higher ones are
// equal: 2 bars 1 beat is later than 1 bar 4 beats. The answer is about the value relative to the
// transport's position now.
long time_comparecounter(t_timevalue *x, t_itm *itm)
{
    if (!x)
        return 0;
    t_atom_long bars = 0, beats = 0;
    double units = 0;
    itm_tickstobarbeatunits(itm, itm_getticks(itm), &bars, &beats, &units, 1);
    if (x->tv_bars != bars)
        return x->tv_bars > bars ? 1 : -1;
    if (x->tv_beats != beats)
        return x->tv_beats > beats ? 1 : -1;
    const double u = (double)x->tv_units;
    if (u != units)
        return u > units ? 1 : -1;
    return 0;
}

/* ---------------------------------------------------------------- scheduling */

void time_schedule(t_timevalue *x, t_timevalue *quantize)
{
    if (!x)
        return;
    if (fixed(x)) {
        fixed_delay(x, fixed_ms(x));
        return;
    }
    t_itm *itm = itm_of(x);
    if ((x->tv_flags & TIME_FLAGS_PERMANENT) && (x->tv_flags & TIME_FLAGS_POSITION)) {
        itmclock_set(x->tv_itmclock, itm, nullptr, x->tv_ticks);
        return;
    }
    double d = x->tv_ticks;
    t_atom_long quantum = 0;
    if (quantize) {
        // The delay is already aligned to the grid here; the clock is also told the grid, cut to
        // whole ticks.
        d = time_calcquantize(x, itm, quantize);
        quantum = plix_trunc_to_long(quantize->tv_ticks);
    }
    itmclock_delay(x->tv_itmclock, itm, nullptr, quantum, d);
}

void time_mayschedule(t_timevalue *x, t_timevalue *quantize)
{
    if (!x)
        return;
    // With flag 0x400 the owner is asked "canschedule" with the attribute name, and a zero answer
    // leaves the clocks as they are.
    if ((x->tv_flags & TIME_FLAGS_CHECKSCHEDULE) && !object_method(x->tv_owner, csym_canschedule, x->tv_name))
        return;
    time_schedule(x, quantize);
}

// Like time_schedule but with the interval taken as 0.
void time_now(t_timevalue *x, t_timevalue *quantize)
{
    if (!x)
        return;
    if (fixed(x)) {
        fixed_delay(x, 0);
        return;
    }
    t_itm *itm = itm_of(x);
    if ((x->tv_flags & TIME_FLAGS_PERMANENT) && (x->tv_flags & TIME_FLAGS_POSITION)) {
        itmclock_set(x->tv_itmclock, itm, nullptr, 0);
        return;
    }
    double d = 0;
    t_atom_long quantum = 0;
    if (quantize) {
        // Zero delay still waits for the grid: at tick 500 with a grid of 240 the result is 220,
        // the line at 720. Exactly on a line it is 0.
        d = quantize_ticks(itm, 0, quantize->tv_ticks);
        quantum = plix_trunc_to_long(quantize->tv_ticks);
    }
    itmclock_delay(x->tv_itmclock, itm, nullptr, quantum, d);
}

// Runs the callback at once if the interval has passed, otherwise books one late call and drops
// further requests until it has run. With 100 ms: a request at 1000 runs at once, one at 1030 sets
// the clock for 70 ms, one at 1060 is dropped. The pending flag is cleared by time_tick, so the
// limiter counts on flags 0x10 and 0x20.
void time_schedule_limit(t_timevalue *x, t_timevalue *quantize)
{
    if (!x || x->tv_limitpending)
        return;
    if (fixed(x)) {
        const double now = owner_now(x);
        if (now >= x->tv_nextallowed) {
            x->tv_nextallowed = now + fixed_ms(x);
            call_back(x);
            x->tv_limitpending = 0;
        } else {
            x->tv_limitpending = 1;
            fixed_delay(x, x->tv_nextallowed - now);
        }
        return;
    }
    t_itm *itm = itm_of(x);
    const double d = quantize ? time_calcquantize(x, itm, quantize) : x->tv_ticks;
    // Kept for time_tick, which must work out the next interval with the same grid. Borrowed;
    // time_free clears it in the owner's other values.
    x->tv_limitquantize = quantize;
    const double c = itm_getticks(itm);
    // A wait longer than one interval means tv_nextallowed belongs to an earlier position. With
    // next = 5000, an interval of 480 and the transport back at 100, the wait would be 4900;
    // resetting next to 100 lets the callback run now.
    if (x->tv_nextallowed - c > d)   // the transport went back
        x->tv_nextallowed = c;
    if (c >= x->tv_nextallowed) {
        call_back(x);
        x->tv_limitpending = 0;
        x->tv_nextallowed = c + d;
    } else {
        x->tv_limitpending = 1;
        itmclock_delay(x->tv_itmclock, itm, nullptr, quantize ? plix_trunc_to_long(quantize->tv_ticks) : 0,
                       x->tv_nextallowed - c);
    }
}

void time_stop(t_timevalue *x)
{
    if (!x)
        return;
    // Both clocks: the unit may have changed between scheduling and stopping.
    if (x->tv_clock)
        setclock_unset(bound_setclock(x->tv_clocksym), x->tv_clock);
    // Stopping leaves tv_limitpending and tv_nextallowed as they are.
    if (x->tv_itmclock)
        itmclock_unset(x->tv_itmclock);
}

// Clock routine for values made with 0x20. After an ordinary schedule it just runs the callback;
// after a limited one it also starts the next interval, counted from now.
void time_tick(t_timevalue *x)
{
    if (!x)
        return;
    // Read before the callback, which may itself schedule or limit this value and so change the
    // flag.
    const char pending = x->tv_limitpending;
    call_back(x);
    x->tv_limitpending = 0;
    if (!pending)
        return;
    if (fixed(x)) {
        x->tv_nextallowed = owner_now(x) + fixed_ms(x);
    } else {
        t_itm *itm = itm_of(x);
        const double d = x->tv_limitquantize ? time_calcquantize(x, itm, x->tv_limitquantize) : x->tv_ticks;
        x->tv_nextallowed = itm_getticks(itm) + d;
    }
}

double time_calcquantize(t_timevalue *x, t_itm *itm, t_timevalue *quantize)
{
    if (!x)
        return 0;
    return quantize_ticks(itm, x->tv_ticks, quantize ? quantize->tv_ticks : 0);
}

// Moves a running fixed-unit clock to another time base with its remaining delay: due at 1500 with
// the time at 1200, it is set again for 300 ms on the new one.
void time_setclock(t_timevalue *x, symbol *clocksym)
{
    if (!x)
        return;
    // Fetched before tv_clocksym changes, because the remaining delay must be measured on the time
    // base the clock was set with.
    t_setclock *old = bound_setclock(x->tv_clocksym);
    x->tv_clocksym = clocksym ? clocksym : csym_emptyname;
    t_clock *c = x->tv_clock;
    if (!c)
        return;
    // Stays -1 when the clock is not set, so that changing the symbol does not start it.
    double r = -1;
    // A clock that has a holder is currently set; c_logical is then the time at which it is due.
    if (__atomic_load_n(&c->c_holder, __ATOMIC_ACQUIRE)) {
        if (old) {
            r = c->c_logical - setclock_fgettime(old);
            clock_unset(c);
        } else {
            double now = 0;
            scheduler_gettime(c->c_sched, &now);
            r = c->c_logical - now;
        }
    }
    if (r >= 0)
        fixed_delay(x, r);
}

// The same bars and beats cover another number of ticks in a new signature: one bar is shorter in
// 3/4 than in 4/4. Values given in other units keep their ticks.
void time_updatetimesignature(t_timevalue *x)
{
    if (!x || !(x->tv_flags & TIME_FLAGS_BBUSOURCE))
        return;
    t_itm *itm = itm_of(x);
    // A position the transport has already passed is left alone, so it is neither recomputed nor
    // scheduled again.
    if ((x->tv_flags & TIME_FLAGS_POSITION) && time_comparecounter(x, itm) == -1)
        return;
    double ticks = 0;
    itm_barbeatunitstoticks(itm, x->tv_bars, x->tv_beats, (double)x->tv_units, &ticks,
                            (x->tv_flags & TIME_FLAGS_POSITION) ? 1 : 0);
    x->tv_ticks = ticks;
    x->tv_ms = itm_tickstoms(itm, ticks);
    if (fixed(x)) {
        if (x->tv_listen)
            object_attr_setfloat(x->tv_owner, x->tv_listen, time_getms(x));
    } else if (x->tv_flags & TIME_FLAGS_PERMANENT) {
        // The transport clock still holds the old tick count, so a permanent value has to be set
        // again.
        time_mayschedule(x, nullptr);
    }
}

t_plixerr time_notify(t_timevalue *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!x)
        return PLIX_ERR_NONE;
    // Every value hears the global transport too. The tempo that counts is its own transport's, and a
    // signature notice from a transport of another scheduler comes on that scheduler's thread.
    t_itm *own = itm_of(x);
    if (msg == csym_attr_modified) {
        // Only a tempo change on the owner's own transport alters the value in ms; other modified
        // attributes are ignored.
        if (own && sender == own && x->tv_listen && valid(data) && object_method(data, csym_getname) == csym_tempo)
            object_attr_setfloat(x->tv_owner, x->tv_listen, time_getms(x));
    } else if (msg == csym_timesigchanged) {
        const bool foreign = own && valid(sender) && object_classname(sender) == ksym_itm &&
                             static_cast<t_itm *>(sender)->it_sched != own->it_sched;
        if (!foreign)
            time_updatetimesignature(x);
    } else if (msg == ksym_schedresumed) {
        // Left at 1, the flag would make time_schedule_limit turn away each request until a tick
        // came.
        x->tv_limitpending = 0;
    }
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- class set-up and accessors */

t_plixerr class_time_addattr(plixclass *c, const char *attrname, const char *label, t_atom_long flags)
{
    if (!c || !attrname)
        return PLIX_ERR_INVALID_PTR;
    if (!s_timeclass)
        itm_initclass();
    // No struct offset is used: the accessors find the value by attribute name in each owner's
    // interface.
    t_plixerr r = class_addattr(c, attr_offset_array_new(attrname, csym_atom, 10, 0, PLIX_METHOD(time_attr_getvalue),
                                                         PLIX_METHOD(time_attr_setvalue), 0, 0));
    if (r)
        return r;
    add_attrattr_sym(c, attrname, "style", csym_time);
    if (label)
        add_attrattr_sym(c, attrname, "label", text_tr(label));
    // Ticks-only wins if both restrictions are given.
    const char *units = (flags & TIME_FLAGS_TICKSONLY)  ? "ticks bars.beats.units notevalues"
                        : (flags & TIME_FLAGS_FIXEDONLY) ? "ms hh:mm:ss hz samples"
                                                         : "ms hh:mm:ss ticks bars.beats.units notevalues hz samples";
    class_attr_addattr_parse(c, attrname, "units", csym_atom, 0, units);
    add_attrattr_sym(c, attrname, "category", text_tr("Timing"));

    if (flags & TIME_FLAGS_LOOKAHEAD) {
        // The companions have fixed names, so each of them points back to one main attribute per
        // class.
        add_companion(c, "lookahead", csym_float64, PLIX_METHOD(time_attr_getlookahead),
                      PLIX_METHOD(time_attr_setlookahead), "Lookahead", attrname);
        class_attr_addattr_parse(c, "lookahead", "invisible", csym_long, 0, "1");
    }
    if (flags & TIME_FLAGS_USEQELEM) {
        add_companion(c, "defer", csym_float64, PLIX_METHOD(time_attr_getdefer), PLIX_METHOD(time_attr_setdefer),
                      "Defer", attrname);
        add_attrattr_sym(c, "defer", "style", csym_onoff);
        add_attrattr_sym(c, "defer", "category", text_tr("Timing"));
    }
    if (flags & TIME_FLAGS_TRANSPORT) {
        add_companion(c, "transport", csym_symbol, PLIX_METHOD(time_attr_gettransport),
                      PLIX_METHOD(time_attr_settransport), "Transport", attrname);
        add_attrattr_sym(c, "transport", "category", text_tr("Timing"));
    }
    if (flags & TIME_FLAGS_EVENTLIST) {
        add_companion(c, "eventlist", csym_symbol, PLIX_METHOD(time_attr_geteventlist),
                      PLIX_METHOD(time_attr_seteventlist), "Event List", attrname);
        add_attrattr_sym(c, "eventlist", "category", text_tr("Timing"));
    }
    return PLIX_ERR_NONE;
}

// An owner without this value answers an empty list and no error.
t_plixerr time_attr_getvalue(object *owner, object *attr, long *ac, atom **av)
{
    t_timevalue *x = valid(attr) ? time_getnamed(owner, attr_getname(reinterpret_cast<t_attr *>(attr))) : nullptr;
    if (!x) {
        if (ac)
            *ac = 0;
        return PLIX_ERR_NONE;
    }
    return itm_format(itm_of(x), x->tv_flags, x->tv_unit, ac, av, x->tv_ms, x->tv_ticks);
}

// Bad input is reported to the owner by setvalue; the return code stays "no error" either way.
t_plixerr time_attr_setvalue(object *owner, object *attr, long ac, atom *av)
{
    t_timevalue *x = valid(attr) ? time_getnamed(owner, attr_getname(reinterpret_cast<t_attr *>(attr))) : nullptr;
    if (x && ac > 0 && av)
        setvalue(x, ac, av);
    return PLIX_ERR_NONE;
}

t_plixerr time_attr_getlookahead(object *owner, object *attr, long *ac, atom **av)
{
    t_timevalue *x = companion_value(owner, attr);
    // Negated again on the way out: a lookahead of 20 is stored as -20 and read back as 20.
    return atom_answer_float(ac, av, x ? -x->tv_lookahead : 0);
}

t_plixerr time_attr_setlookahead(object *owner, object *attr, long ac, atom *av)
{
    t_timevalue *x = companion_value(owner, attr);
    if (x && ac > 0 && av)
        x->tv_lookahead = -atom_getfloat(av);
    return PLIX_ERR_NONE;
}

t_plixerr time_attr_getdefer(object *owner, object *attr, long *ac, atom **av)
{
    t_timevalue *x = companion_value(owner, attr);
    return atom_answer_long(ac, av, x ? (t_atom_long)x->tv_defer : 0);
}

t_plixerr time_attr_setdefer(object *owner, object *attr, long ac, atom *av)
{
    t_timevalue *x = companion_value(owner, attr);
    // Narrowed to a char, so 1 stays 1 but 256 becomes 0.
    if (x && ac > 0 && av)
        x->tv_defer = (char)atom_getlong(av);
    return PLIX_ERR_NONE;
}

t_plixerr time_attr_geteventlist(object *owner, object *attr, long *ac, atom **av)
{
    t_timevalue *x = companion_value(owner, attr);
    return atom_answer_sym(ac, av, x && x->tv_eventlist ? x->tv_eventlist : csym_emptyname);
}

t_plixerr time_attr_seteventlist(object *owner, object *attr, long ac, atom *av)
{
    t_timevalue *x = companion_value(owner, attr);
    if (x && ac > 0 && av)
        x->tv_eventlist = atom_getsym(av);
    return PLIX_ERR_NONE;
}

// The transport belongs to the interface, so the owner's time values share one answer and the
// attribute argument is not needed. The master clock's internal name is replaced by the default
// symbol.
t_plixerr time_attr_gettransport(object *owner, object *, long *ac, atom **av)
{
    t_itm_interface *ii = interface_of(owner);
    symbol *name = csym_emptyname;
    if (ii && ii->ii_itm)
        name = ii->ii_itm->it_name == ksym___masterclock__ ? csym_angle_default : ii->ii_itm->it_name;
    return atom_answer_sym(ac, av, name);
}

// Switches the transport for all the values in the owner's interface. Without an interface, one is
// made on the named transport so that later values find it; if it cannot be stored it is freed,
// which also returns its reference.
t_plixerr time_attr_settransport(object *owner, object *, long ac, atom *av)
{
    if (!valid(owner))
        return PLIX_ERR_INVALID_PTR;
    symbol *name = ac > 0 && av ? atom_getsym(av) : csym_emptyname;
    t_itm_interface *ii = interface_of(owner);
    if (!ii) {
        ii = itm_interface_new(owner, name);
        if (ii && object_obex_store(owner, csym_time, &ii->ii_ob))
            object_free(ii);
        return PLIX_ERR_NONE;
    }
    t_itm *t = itm_getfromarg(owner, name);
    // Keeps the present transport when the name gives none, and avoids needless unscheduling when
    // it gives the same one.
    if (!t || t == ii->ii_itm)
        return PLIX_ERR_NONE;
    // The order matters: reference the new transport, switch the interface, move the values, and
    // only then release the old one. The owner's "reschedule" must already see the new transport,
    // and detaching still needs the old one.
    itm_reference(t);
    t_itm *old = ii->ii_itm;
    ii->ii_itm = t;
    if (old) {
        // A snapshot of the values: an owner's "reschedule" may add or drop some.
        t_linklist *values = hashtab_tolinklist(ii->ii_values, nullptr);
        if (values) {
            const t_atom_long n = linklist_getsize(values);
            for (t_atom_long i = 0; i < n; i++) {
                object *v = static_cast<object *>(linklist_getindex(values, (long)i));
                if (valid(v))
                    time_changetransport(reinterpret_cast<t_timevalue *>(v), old, t);
            }
            linklist_chuck(values);
        }
        itm_dereference(old);
    }
    return PLIX_ERR_NONE;
}

void time_changetransport(t_timevalue *x, t_itm *oldtransport, t_itm *newtransport)
{
    if (!x)
        return;
    // The pending delay was set on the old transport and must not fire there; the owner sets it
    // anew in "reschedule" below. The scheduler clock of fixed values does not depend on the
    // transport and is left running.
    if (x->tv_itmclock)
        itmclock_unset(x->tv_itmclock);
    // Every value hears the global transport from its creation on: that attachment stays.
    t_itm *global = itm_getglobal();
    if (oldtransport && oldtransport != global)
        object_detach_byptr(x, oldtransport);
    if (newtransport && newtransport != global)
        object_attach_byptr(x, newtransport);
    // Comes last, when the value is attached to its new transport and its transport clock is free
    // to be set again.
    object_method(x->tv_owner, csym_reschedule, x);
}

} // extern "C"
