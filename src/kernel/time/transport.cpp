/*
** Transports. A transport's position is a straight line through its reference point (reference ms, reference
** ticks) at ticks-per-ms while its internal source runs; every change of rate or position moves the reference
** point first, so the position never jumps except by a seek. The regular list stays sorted by position, also
** after a seek. Everything runs on the transport's scheduler thread; nothing here locks.
*/
#include "kernel/time/transport.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/time/transport_private.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/scheduling/clock.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/eventcontext.h"
#include "kernel/containers/hashtab.h"
#include "kernel/time/transportclock.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/time/timeunits.h"
#include "kernel/time/timevalue.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

/* Objects of these classes carry an extra table after the fields the interface lists. */
struct itm_full {
    // Has to stay the first member: the result of object_alloc is cast straight to t_itm, so both
    // addresses must be the same.
    t_itm x;
    // Reached through its offset, which itm_initclass passes to class_obexoffset_set; nothing here
    // reads the field directly.
    void *obex;
};
struct clocksource_full {
    t_itm_clocksource x;
    void *obex;
};

// Null until itm_initclass has run; itm_new and itm_getnamed test it to initialise on first use.
plixclass *s_itmclass = nullptr;
plixclass *s_sourceclass = nullptr;
// Further transports of a name are reached through the first one's it_samename, a single list they
// all share.
t_hashtab *s_transports = nullptr;    /* name -> first transport of that name */
t_hashtab *s_sources = nullptr;       /* name -> clock source */
// Also serves as the mark for "no outside source": attaching and detaching are skipped for this
// pointer.
t_itm_clocksource *s_internal = nullptr;
t_itm *s_global_itm = nullptr;
double s_resolution = 480.0;

// Reads the transport's own scheduler, so reference times of transports on different schedulers
// must not be compared.
double now_for(t_itm *x)
{
    double t = 0;
    scheduler_gettime(x->it_sched, &t);
    return t;
}

/* ---- the internal clock source */

void internal_getticks(t_itm_clocksource *, t_itm *x, double *ticks)
{
    // The order of the cases matters. A stopped transport rests on its reference point; a running
    // event sees its planned position instead of the later clock reading; otherwise the straight
    // line applies. With reference 480 ticks at 1000 ms and 0.96 ticks per ms, 1500 ms gives 480 +
    // 500 * 0.96 = 960.
    if (!x->it_state)
        *ticks = x->it_refticks;
    else if (x->it_logicalticks != 0)
        *ticks = x->it_logicalticks;
    else
        *ticks = x->it_refticks + (now_for(x) - x->it_refms) * x->it_ticksperms;
}

t_atom_long internal_getstate(t_itm_clocksource *, t_itm *x)
{
    return x->it_state;
}

void internal_gettempo(t_itm_clocksource *, t_itm *x, double *tempo)
{
    *tempo = x->it_tempo;
}

void internal_gettimesig(t_itm_clocksource *, t_itm *x, t_atom_long *num, t_atom_long *den)
{
    *num = x->it_tsnum;
    *den = x->it_tsden;
}

void internal_getsr(t_itm_clocksource *, t_itm *, double *sr)
{
    // Without a live dsp object *sr is left untouched, so the caller must preset it; itm_getsr
    // presets 0 and turns that into 44100.
    object *dsp = csym_dsp->s_thing;
    if (dsp && dsp->o_magic == OB_MAGIC)
        object_method(dsp, ksym_getsr, sr);
}

/* ---- defaults of a new named source, until its provider replaces them */

void new_getticks(t_itm_clocksource *, t_itm *, double *ticks)
{
    *ticks = 0;
}

t_atom_long new_getstate(t_itm_clocksource *, t_itm *)
{
    // Reads as stopped, so the tick callbacks of a transport on this source return at once.
    return 0;
}

// The rate of a transport made on a fresh source comes from this value until the tempo is read
// again: 480 * 127 / 60000 = 1.016 ticks per ms.
void new_gettempo(t_itm_clocksource *, t_itm *, double *tempo)
{
    *tempo = 127.0;
}

void new_gettimesig(t_itm_clocksource *, t_itm *, t_atom_long *num, t_atom_long *den)
{
    *num = 4;
    *den = 4;
}

bool internal_ticks(t_itm *x)
{
    // Tests the callback, not the source pointer. Only when it holds does the reference line
    // describe the position, which itm_getfuturems, itm_pause and itm_resume depend on.
    return x->it_source && x->it_source->cs_getticks == internal_getticks;
}

bool transport_running(t_itm *x)
{
    // Asks the source rather than it_state, because an outside source keeps its own state.
    return itm_getstate(x) != 0;
}

/* True when the calling thread runs an event of x (innermost to outermost). */
bool inside_event(t_itm *x)
{
    // The whole chain is searched because events nest: if an event of x runs an event of another
    // transport, the caller is still inside x.
    for (t_eventcontext *e = eventcontext_get(); e; e = e->e_previous)
        if (e->e_kind == EVENTCONTEXT_KIND_TRANSPORT && e->e_object == &x->it_ob && x->it_ob.o_magic == OB_MAGIC)
            return true;
    return false;
}

t_itmclock *first_of(t_linklist *l)
{
    // Callers take null to mean that the list is missing or empty.
    return l ? static_cast<t_itmclock *>(linklist_getindex(l, 0)) : nullptr;
}

std::vector<t_itmclock *> snapshot(t_linklist *l)
{
    // Loops work on this copy because an entry's function may add or remove entries while the list
    // is being walked. Only pointers are copied; the clocks themselves are not kept alive by it.
    std::vector<t_itmclock *> v;
    if (!l)
        return v;
    const t_atom_long n = linklist_getsize(l);
    if (n <= 0)
        return v;
    v.resize((size_t)n);
    const t_atom_long got = linklist_makearray(l, reinterpret_cast<void **>(v.data()), (long)n);
    // Cut down to what was really delivered, so no null slots remain at the end.
    v.resize(got > 0 ? (size_t)got : 0);
    return v;
}

long le_position(void *a, void *b)
{
    // Equal positions count as already in order.
    return static_cast<t_itmclock *>(a)->ic_position <= static_cast<t_itmclock *>(b)->ic_position;
}

void run_entry(t_itm *x, t_itmclock *c, double p)
{
    // Opened before the function is called, since itm_getticks and itm_setlogicalticks recognise a
    // running event by this context.
    eventcontext_begin(EVENTCONTEXT_KIND_TRANSPORT, 0, 0, &x->it_ob);
    // Zero doubles as "no logical position", so for an event at position 0 itm_getticks asks the
    // source instead.
    x->it_logicalticks = p;
    if (c->ic_fn)
        c->ic_fn(c->ic_owner);
    // The clock is not touched after its function returns, so the function may dispose of it.
    x->it_logicalticks = 0;
    eventcontext_end();
}

/* Empties a list the transport is dropping: its clocks become not installed, never freed. */
void release_list(t_linklist *l)
{
    if (!l)
        return;
    // The back pointers are cleared while the entries can still be reached through the list.
    for (t_itmclock *c : snapshot(l))
        c->ic_itm = nullptr;
    linklist_chuck(l);
}

void release_eventlist(t_hashtab_entry *e, void *)
{
    // The table stores each list as a plain object pointer, hence the cast back.
    if (e && e->value)
        release_list(reinterpret_cast<t_linklist *>(e->value));
}

void forall_transports(void (*fn)(t_itm *))
{
    if (!s_transports)
        return;
    long n = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(s_transports, &n, &keys);
    for (long i = 0; i < n; i++) {
        object *o = nullptr;
        hashtab_lookup(s_transports, keys[i], &o);
        t_itm *first = reinterpret_cast<t_itm *>(o);
        if (!first)
            continue;
        // The members are copied before fn is called, so the walk doesn't depend on the shared
        // list staying unchanged.
        std::vector<t_itm *> members;
        const t_atom_long m = linklist_getsize(first->it_samename);
        for (t_atom_long j = 0; j < m; j++)
            members.push_back(static_cast<t_itm *>(linklist_getindex(first->it_samename, (long)j)));
        for (t_itm *t : members)
            if (t)
                fn(t);
    }
    // The key array returned by hashtab_getkeys belongs to the caller.
    if (keys)
        sysmem_freeptr(keys);
}

void write_i64(char *rec, int off, t_atom_long v)
{
    // Copied bytewise, so the offset need not be aligned for the type.
    std::memcpy(rec + off, &v, sizeof v);
}

void write_f64(char *rec, int off, double v)
{
    std::memcpy(rec + off, &v, sizeof v);
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- classes and start-up */

void itm_initclass(void)
{
    // Set before itm_new is called further down, so the lazy initialisation in itm_new doesn't
    // come back in here.
    if (s_itmclass)
        return;
    itmclock_initclass();
    time_initclass();

    s_itmclass = class_new("itm", nullptr, PLIX_METHOD(itm_free), sizeof(itm_full), nullptr, A_SYM, 0);
    class_obexoffset_set(s_itmclass, offsetof(itm_full, obex));
    class_addmethod(s_itmclass, PLIX_METHOD(itm_notify), "notify", A_CANT, 0);
    itm_attr_init(s_itmclass);
    class_register(csym_nobox, s_itmclass);

    s_sourceclass = class_new("itm_clocksource", nullptr, nullptr, sizeof(clocksource_full), nullptr, 0);
    class_obexoffset_set(s_sourceclass, offsetof(clocksource_full, obex));
    class_register(csym_nobox, s_sourceclass);

    // Both tables must exist before the internal source and the global transport are made, because
    // each is entered in one of them.
    s_transports = hashtab_new(0);
    hashtab_flags(s_transports, 1);
    s_sources = hashtab_new(0);
    hashtab_flags(s_sources, 1);
    s_resolution = 480.0;

    s_internal = itm_clocksource_getnamed(ksym_internal, 1);
    // The new source arrives with placeholder callbacks that report a stopped transport at
    // position 0; they are replaced before any transport uses it.
    s_internal->cs_getticks = internal_getticks;
    s_internal->cs_getstate = internal_getstate;
    s_internal->cs_gettempo = internal_gettempo;
    s_internal->cs_gettimesig = internal_gettimesig;
    s_internal->cs_getsr = internal_getsr;

    // Comes after s_internal is set up, since itm_new copies that pointer into a transport without
    // a source name.
    s_global_itm = itm_new(ksym_internal, scheduler_getglobal(), nullptr);
    if (s_global_itm) {
        // A new transport starts at count 0, where one matched reference and dereference would
        // free it. With two extra, the count goes 2, 3, 2 and the global transport stays.
        s_global_itm->it_refcount += 2;
        // The record is a raw memory block, not an object; the cast only fits the type of s_thing.
        // itm_free clears the pointer again.
        ksym_pound_plugsync_host->s_thing = reinterpret_cast<object *>(s_global_itm->it_sync);
    }
}

/* ---------------------------------------------------------------- making and finding */

t_itm *itm_new(symbol *name, t_scheduler *sched, symbol *sourcename)
{
    if (!s_itmclass)
        itm_initclass();
    if (!name)
        name = ksym_internal;
    if (!sched)
        sched = scheduler_getglobal();
    t_itm *x = static_cast<t_itm *>(object_alloc(s_itmclass));
    if (!x)
        return nullptr;
    x->it_name = name;
    x->it_regular = linklist_new();
    x->it_perm = linklist_new();
    linklist_flags(x->it_regular, 1);
    linklist_flags(x->it_perm, 1);
    x->it_sched = sched;
    object_obex_storeflags(x, ksym_pound_S, &sched->s_ob, 2);
    // The line starts at position 0 at the present time of the scheduler stored just above.
    x->it_refms = now_for(x);
    x->it_refticks = 0;
    x->it_logicalticks = 0;
    // Two separate callbacks: itm_tick serves the regular list, itm_permtick the permanent one, so
    // poking one leaves the other's delay alone.
    x->it_tickclock = clock_new_withscheduler(x, PLIX_METHOD(itm_tick), sched);
    x->it_permclock = clock_new_withscheduler(x, PLIX_METHOD(itm_permtick), sched);
    x->it_state = 0;
    // Bounds how many entries one itm_tick callback runs, so events that keep reinstalling
    // themselves can't hold the scheduler forever.
    x->it_eventlimit = ITM_EVENTLIMIT;
    x->m_lastperm = nullptr;
    x->it_tempo = 120.0;
    x->it_tsnum = 4;
    x->it_tsden = 4;
    x->it_eventlists = hashtab_new(0);
    hashtab_flags(x->it_eventlists, 1);
    x->it_curlist = nullptr;
    x->it_eventlistseek = 0;
    x->it_interrupted = 0;
    // The record carries both the procedure and the transport, so whoever holds the record can
    // call the procedure with nothing but the record.
    x->it_sync = sysmem_newptrclear(ITM_SYNCRECORD_SIZE);
    if (x->it_sync) {
        const float frac = 1.0f;
        std::memcpy(x->it_sync + ITM_SYNC_BEATFRAC, &frac, sizeof frac);
        void (*proc)(char *) = itm_syncproc;
        std::memcpy(x->it_sync + ITM_SYNC_PROC, &proc, sizeof proc);
        std::memcpy(x->it_sync + ITM_SYNC_ITM, &x, sizeof x);
    }
    // Nobody holds the transport yet; users call itm_reference to keep it.
    x->it_refcount = 0;
    // Negative means no permanent entry has been poked yet; itm_permtick then works from the
    // current position.
    x->it_permpos = -1.0;
    // The empty and default names all select the internal source, and it_sourcename is then stored
    // as the empty name.
    const bool named = sourcename && sourcename != csym_emptyname && sourcename != csym_angle_default &&
                       sourcename != csym_default;
    x->it_source = named ? itm_clocksource_getnamed(sourcename, 1) : s_internal;
    x->it_sourcename = named ? sourcename : csym_emptyname;
    x->it_originticks = 0;
    x->it_originbar = 1;
    x->it_originbeat = 1;
    x->it_resetbarcount = 0;
    x->it_lastsettempo = 120.0;
    x->it_tschanged = 0;
    x->it_originunits = 0;
    // Must follow the choice of source, because the tempo is read through it.
    itm_calctempo(x);

    object *o = nullptr;
    // The lookup returns zero on success, hence the negation.
    if (!hashtab_lookup(s_transports, name, &o) && o) {
        t_itm *first = reinterpret_cast<t_itm *>(o);
        // Joins the existing list; the table keeps pointing at the first transport of the name.
        x->it_samename = first->it_samename;
        linklist_append(x->it_samename, x);
    } else {
        x->it_samename = linklist_new();
        linklist_flags(x->it_samename, 1);
        linklist_append(x->it_samename, x);
        hashtab_storeflags(s_transports, name, &x->it_ob, 1);
    }
    itm_register(x);
    itm_notevalue_map();
    // The internal source needs no attaching; itm_free and itm_clocksource_assign make the same
    // exception.
    if (x->it_source != s_internal)
        itm_source_attach(x, x->it_source);
    return x;
}

void itm_free(t_itm *x)
{
    // Registered as the class's free method, so it releases what the transport holds but not the
    // object itself.
    if (!x)
        return;
    if (x->it_samename) {
        linklist_chuckobject(x->it_samename, x);
        object *o = nullptr;
        const bool entry = !hashtab_lookup(s_transports, x->it_name, &o) && o == &x->it_ob;
        // Only the table's own entry needs replacing. With A and B under one name, freeing A makes
        // B the entry, while freeing B leaves the table as it is.
        if (entry) {
            hashtab_chuckkey(s_transports, x->it_name);
            t_itm *next = first_of(x->it_samename) ? reinterpret_cast<t_itm *>(linklist_getindex(x->it_samename, 0))
                                                   : nullptr;
            if (next)
                hashtab_storeflags(s_transports, x->it_name, &next->it_ob, 1);
        }
        // The list is shared, so only the last member to go disposes of it.
        if (linklist_getsize(x->it_samename) == 0)
            linklist_chuck(x->it_samename);
        x->it_samename = nullptr;
    }
    if (x->it_source && x->it_source != s_internal)
        itm_source_detach(x, x->it_source);
    // The callbacks go before the lists, so no tick is left that could look into a dropped list.
    object_free(x->it_tickclock);
    object_free(x->it_permclock);
    x->it_tickclock = x->it_permclock = nullptr;
    if (x->it_sync) {
        // Cleared only if the published record is this transport's; another one's record stays in
        // place.
        if (ksym_pound_plugsync_host->s_thing == reinterpret_cast<object *>(x->it_sync))
            ksym_pound_plugsync_host->s_thing = nullptr;
        sysmem_freeptr(x->it_sync);
        x->it_sync = nullptr;
    }
    if (x->it_eventlists) {
        // Each list's clocks are released while the table can still be walked; only then is the
        // table dropped.
        hashtab_funall(x->it_eventlists, PLIX_METHOD(release_eventlist), nullptr);
        hashtab_chuck(x->it_eventlists);
        x->it_eventlists = nullptr;
    }
    // Clocks still listed become not installed: none may keep a pointer to this transport.
    release_list(x->it_regular);
    release_list(x->it_perm);
    // it_curlist is never released by itself: it refers either to the permanent list or to a named
    // one, both already handled.
    x->it_regular = x->it_perm = x->it_curlist = nullptr;
}

t_itm *itm_getglobal(void)
{
    return s_global_itm;
}

t_itm *itm_getnamed(symbol *name, t_scheduler *sched, symbol *sourcename, long create)
{
    if (!s_itmclass)
        itm_initclass();
    if (!sched)
        sched = scheduler_getglobal();
    // An unnamed request falls back first to the name of the clock source, then to the internal
    // transport.
    if (!name || name == csym_emptyname || name == csym_angle_default)
        name = (sourcename && sourcename != csym_emptyname && sourcename != csym_angle_default) ? sourcename : ksym_internal;
    object *o = nullptr;
    if (!hashtab_lookup(s_transports, name, &o) && o) {
        t_itm *first = reinterpret_cast<t_itm *>(o);
        // One name can stand for several transports, one per scheduler, so a match on the name
        // alone is not enough.
        if (first->it_sched == sched)
            return first;
        const t_atom_long n = linklist_getsize(first->it_samename);
        for (t_atom_long i = 0; i < n; i++) {
            t_itm *m = static_cast<t_itm *>(linklist_getindex(first->it_samename, (long)i));
            if (m && m->it_sched == sched)
                return m;
        }
    }
    // If the name exists only on other schedulers, this adds another transport to that name's
    // list.
    return create ? itm_new(name, sched, sourcename) : nullptr;
}

t_itm *itm_getfromarg(object *o, symbol *name)
{
    t_scheduler *sched = scheduler_getglobal();
    t_scheduler *own = o ? scheduler_fromobject(o) : nullptr;
    // The global scheduler is used unless the object runs on an owned scheduler whose owner has a
    // plug-in interface reporting context 1.
    if (own && own != sched && own->s_owner) {
        object *pi = nullptr;
        t_hashtab *t = object_obex_get(own->s_owner);
        if (t && !hashtab_lookup(t, ksym_pound_pluginterface, &pi) && pi && itm_plugcontext(pi) == 1)
            sched = own;
    }
    symbol *sourcename = nullptr;
    t_hashtab *ot = o ? object_obex_get(o) : nullptr;
    object *patcher = nullptr;
    // The patcher found in the object's table may name a default clock source; without one
    // sourcename stays null.
    if (ot && !hashtab_lookup(ot, csym_pound_P, &patcher) && patcher) {
        t_hashtab *pt = object_obex_get(patcher);
        symbol *found = nullptr;
        if (pt && !hashtab_lookupsym(pt, ksym_pound_defaultclocksourcename, &found) && found)
            sourcename = found;
    }
    return itm_getnamed(name, sched, sourcename, 1);
}

void itm_reference(t_itm *x)
{
    if (x)
        x->it_refcount++;
}

void itm_dereference(t_itm *x)
{
    if (!x)
        return;
    // The object may be gone after this call. A transport that was never referenced is freed by
    // the first dereference, as its count goes from 0 to -1.
    if (--x->it_refcount <= 0) {
        x->it_refcount = 0;
        object_free(x);
    }
}

symbol *itm_getname(t_itm *x)
{
    return x ? x->it_name : nullptr;
}

/* ---------------------------------------------------------------- position, state, tempo */

double itm_getticks(t_itm *x)
{
    if (!x)
        return 0;
    // Applies to any source, but only inside an event of this transport, so an event reads its
    // exact position even when it runs late.
    if (x->it_logicalticks != 0 && inside_event(x))
        return x->it_logicalticks;
    double t = 0;
    x->it_source->cs_getticks(x->it_source, x, &t);
    return t;
}

t_atom_long itm_getstate(t_itm *x)
{
    return x ? x->it_source->cs_getstate(x->it_source, x) : 0;
}

double itm_gettempo(t_itm *x)
{
    double t = 0;
    if (x)
        x->it_source->cs_gettempo(x->it_source, x, &t);
    // The result is positive for any source, which the divisions in itm_calctempo and itm_syncproc
    // rely on.
    return t > 0 ? t : 120.0;
}

double itm_getsr(t_itm *x)
{
    double sr = 0;
    // Without a transport the internal source answers; this pointer is null before the classes are
    // initialised.
    t_itm_clocksource *src = x ? x->it_source : s_internal;
    if (src && src->cs_getsr)
        src->cs_getsr(src, x, &sr);
    return sr > 0 ? sr : 44100.0;
}

double itm_gettime(void)
{
    return clock_returntime();
}

double itm_getlogicalticks(t_itm *x)
{
    return x && inside_event(x) ? x->it_logicalticks : 0;
}

void itm_setlogicalticks(t_itm *x, double ticks)
{
    // Ignored outside an event, so itm_seek can call it unconditionally.
    if (x && inside_event(x))
        x->it_logicalticks = ticks;
}

void itm_sync(t_itm *x)
{
    if (!x)
        return;
    // The position is read before the reference time moves. With reference 0 ticks at 0 ms and
    // 0.96 ticks per ms, at 1000 ms this stores 960; in the reverse order the elapsed time would
    // be lost and it would store 0.
    x->it_refticks = itm_getticks(x);
    x->it_refms = now_for(x);
}

void itm_calctempo(t_itm *x)
{
    if (!x)
        return;
    const double t = itm_gettempo(x);
    // The two values are reciprocals and must change together. At resolution 480 and tempo 120
    // they are 0.96 ticks per ms and about 1.0417 ms per tick.
    x->it_ticksperms = s_resolution * t / 60000.0;
    x->it_mspertick = 60000.0 / (t * s_resolution);
}

t_plixerr itm_attr_settempo(t_itm *x, double tempo)
{
    if (!x)
        return PLIX_ERR_INVALID_PTR;
    if (tempo <= 0) {
        object_error(&x->it_ob, "cannot set master clock tempo negative or zero");
        return PLIX_ERR_GENERIC;
    }
    // Compares with the last value set here, not with what the source reports; on a match the rate
    // is left alone.
    if (tempo == x->it_lastsettempo)
        return PLIX_ERR_NONE;
    // With another tempo source the argument isn't stored as the tempo: itm_calctempo reads the
    // rate from that source.
    if (x->it_source->cs_gettempo == internal_gettempo)
        x->it_tempo = tempo;
    // The reference point moves at the old rate before the rate changes, so the position is continuous.
    x->it_refticks = itm_getticks(x);
    x->it_refms = now_for(x);
    itm_calctempo(x);
    // The waiting callbacks were timed at the old rate and must be set again.
    if (transport_running(x))
        itm_repoke(x);
    x->it_lastsettempo = tempo;
    return PLIX_ERR_NONE;
}

void itm_setresolution(double res)
{
    if (res <= 0)
        return;
    // Every transport keeps its position in ticks across the change; only the rate follows R.
    forall_transports(itm_sync);
    s_resolution = res;
    forall_transports(itm_calctempo);
}

double itm_getresolution(void)
{
    return s_resolution;
}

double itm_getfuturems(t_itm *x, double p)
{
    // Solves the line for time. With reference 480 ticks at 1000 ms and 1.0417 ms per tick,
    // position 960 falls at about 1500 ms. The result lies in the past for positions already
    // passed.
    if (internal_ticks(x))
        return x->it_refms + (p - x->it_refticks) * x->it_mspertick;
    // With an outside source the reference point doesn't give the position, so the estimate starts
    // from now and from the source's current ticks.
    return now_for(x) + (p - itm_getticks(x)) * x->it_mspertick;
}

/* ---------------------------------------------------------------- poking and running */

void itm_poke(t_itm *x, double p)
{
    if (!x || !x->it_tickclock)
        return;
    double d = itm_getfuturems(x, p) - now_for(x);
    // Positions already passed run as soon as possible instead of getting a negative delay.
    clock_fdelay(x->it_tickclock, d > 0 ? d : 0);
}

void itm_pokeperm(t_itm *x, t_itmclock *entry)
{
    if (!x || !entry || !x->it_permclock)
        return;
    double d = itm_getfuturems(x, entry->ic_position) - now_for(x);
    clock_fdelay(x->it_permclock, d > 0 ? d : 0);
    // Remembers which position the callback was meant for, so itm_permtick can find the entry even
    // if it arrives late.
    x->it_permpos = entry->ic_position;
}

t_itmclock *itm_repoke(t_itm *x)
{
    if (!x)
        return nullptr;
    // Sets both callbacks from one position reading; returns the permanent entry that was poked,
    // or null.
    const double c = itm_getticks(x);
    t_itmclock *first = first_of(x->it_regular);
    if (first)
        itm_poke(x, first->ic_position);
    t_itmclock *p = itm_checkperm(x->it_perm, c);
    if (p)
        itm_pokeperm(x, p);
    return p;
}

t_itmclock *itm_checkperm(t_linklist *list, double p)
{
    if (!list)
        return nullptr;
    // Takes the first match, so the list must be sorted by position. With entries at 0, 480 and
    // 960, p = 481 gives 960 and p = 480 gives 480.
    for (t_itmclock *c : snapshot(list))
        if (c->ic_position >= p)
            return c;
    return nullptr;
}

void itm_tick(t_itm *x)
{
    // A callback may still arrive after an outside source has stopped.
    if (!transport_running(x))
        return;
    x->it_interrupted = 0;
    // Read once, so entries installed by the running events are measured against the start of the
    // callback, not against time that moves on with the work.
    const double c = itm_getticks(x);
    for (t_atom_long i = 0; i < x->it_eventlimit; i++) {
        t_itmclock *e = first_of(x->it_regular);
        if (!e)
            return;
        const double p = e->ic_position;
        // Entries up to 3 ticks ahead run now rather than needing another callback: at c = 957 an
        // entry at 960 runs, one at 961 is poked.
        if (p > c && p - c > 3) {
            itm_poke(x, p);
            return;
        }
        // Taken out and marked as not installed before it runs, so its function can install the
        // same clock again.
        linklist_chuckindex(x->it_regular, 0);
        e->ic_itm = nullptr;
        run_entry(x, e, p);
        // itm_seek sets this flag after it has poked the new first entry, so the loop must leave
        // without poking anything itself.
        if (x->it_interrupted)
            return;
    }
    // Entries past the limit wait for the next callback; ask for one so none is left behind.
    t_itmclock *rest = first_of(x->it_regular);
    if (rest && transport_running(x))
        itm_poke(x, rest->ic_position);
}

t_itmclock *itm_runperm(t_itm *x, t_linklist *list, char *endflag, double f)
{
    x->it_interrupted = 0;
    if (!list || linklist_getsize(list) == 0)
        return nullptr;
    for (t_itmclock *e : snapshot(list)) {
        if (e->ic_itm != x)
            continue;   /* unset by an earlier entry's function */
        const double p = e->ic_position;
        // Entries within 1 tick of f run. With f = 480, an entry at 478 is passed over, 479 to 481
        // run, and 482 is returned for the caller to poke.
        if (p > f + 1)
            return e;
        if (p < f - 1)
            continue;
        run_entry(x, e, p);
        x->m_lastperm = e;
        // Null without the end flag tells itm_permtick to look for the next entry from the new
        // position.
        if (x->it_interrupted)
            return nullptr;
    }
    // Set only when the walk reached the end, which means there is nothing left to poke.
    if (endflag)
        *endflag = 1;
    return nullptr;
}

void itm_permtick(t_itm *x)
{
    if (!transport_running(x))
        return;
    x->m_lastperm = nullptr;
    const double c = itm_getticks(x);
    // The search starts from the poked position, so a late callback still finds its entry: poked
    // for 480 and arriving at 484, it looks around 480. At 486 the gap exceeds 5 and the current
    // position is used, as it is when the poked position lies ahead.
    const double s = x->it_permpos;
    double f = s;
    if (s < 0 || s > c || c - s > 5)
        f = c;
    char end = 0;
    t_itmclock *n = itm_runperm(x, x->it_perm, &end, f);
    // One of the functions just run may have stopped the transport.
    if (!transport_running(x))
        return;
    if (n) {
        itm_pokeperm(x, n);
    } else if (!end) {
        t_itmclock *e = itm_checkperm(x->it_perm, x->it_interrupted ? itm_getticks(x) : f);
        if (e)
            itm_pokeperm(x, e);
    }
}

/* ---------------------------------------------------------------- seek, pause, resume, state */

void itm_seek(t_itm *x, double oldticks, double newticks)
{
    if (!x)
        return;
    x->it_refms = now_for(x);
    x->it_refticks = newticks;
    // An event that seeks its own transport reads the new position for the rest of its run.
    itm_setlogicalticks(x, newticks);
    // The bar count can't start after the position, so it falls back to bar 1, beat 1 at tick 0.
    if (x->it_originticks > newticks) {
        x->it_originticks = 0;
        x->it_originbar = 1;
        x->it_originbeat = 1;
        x->it_originunits = 0;
        x->it_tschanged = 0;
    } else if (x->it_tschanged) {
        itm_settimesigorigin(x, oldticks, newticks);
        if (oldticks > newticks)
            itm_updatepermtimesignature(x);
        x->it_tschanged = 0;
    }
    for (t_itmclock *e : snapshot(x->it_regular)) {
        const double p = e->ic_position;
        const double q = (double)e->ic_quantum;
        if (e->ic_quantum != 0) {
            // A quantized entry 0 to 3 ticks behind the new position is due and stays. Others go
            // to the next multiple of the quantum: with q = 480, newticks = 1000 gives k = 960 and
            // the entry moves to 1440, while newticks = 960 gives 960 exactly.
            if (newticks - p > 3 || newticks - p < 0) {
                const double k = q * std::trunc(newticks / q);
                e->ic_position = newticks > k ? k + q : k;
            }
        } else {
            // Other entries keep their distance: an entry at 1000 with a seek from 900 to 0 lands
            // on 100. One that is overdue becomes due at once, unless it was installed while
            // running, in which case it keeps its negative distance.
            double d = p - oldticks;
            if (d < 0 && !e->ic_installedrunning)
                d = 0;
            e->ic_position = newticks + d;
        }
    }
    // Quantized and unquantized entries move by different rules: restore time order so no due entry
    // waits behind a later one.
    linklist_sort(x->it_regular, le_position);
    if (transport_running(x)) {
        itm_repoke(x);
        // Set after the new pokes, so a surrounding itm_tick or itm_runperm stops working from
        // positions that no longer hold.
        if (transport_running(x))
            x->it_interrupted = 1;
    }
}

void itm_pause(t_itm *x)
{
    // A source with its own ticks can't be paused from here; its state arrives through
    // itm_updatestate.
    if (!x || !internal_ticks(x))
        return;
    // Must be read before it_state is cleared, because a stopped transport reports only its
    // reference ticks.
    x->it_refticks = itm_getticks(x);
    x->it_refms = now_for(x);
    x->it_state = 0;
    // The permanent callback stays set; itm_permtick returns without running anything while the
    // transport is stopped.
    clock_unset(x->it_tickclock);
    object_notify(x, csym_stop, nullptr);
}

void itm_resume(t_itm *x)
{
    if (!x || !internal_ticks(x))
        return;
    x->it_refticks = itm_getticks(x);
    // The reference time is moved to now while still stopped, so the length of the pause doesn't
    // count as progress.
    x->it_refms = now_for(x);
    const double p = itm_getticks(x);
    x->it_state = 1;
    // A seek to the same position changes no distances; it brings quantized entries back onto
    // their grid and sets both callbacks.
    itm_seek(x, p, p);
    object_notify(x, csym_start, nullptr);
}

void itm_updatestate(t_itm *x, void *isrunning)
{
    if (!x)
        return;
    // Both branches first fix the position under the old state, as a change of state alters how
    // the internal source computes it.
    x->it_refticks = itm_getticks(x);
    x->it_refms = now_for(x);
    // The pointer serves only as a flag and is not followed.
    if (isrunning) {
        itm_calctempo(x);
        const double p = itm_getticks(x);
        x->it_state = 1;
        itm_seek(x, p, p);
        object_notify(x, csym_start, nullptr);
    } else {
        x->it_state = 0;
        clock_unset(x->it_tickclock);
        object_notify(x, csym_stop, nullptr);
    }
}

/* ---------------------------------------------------------------- time signature */

void itm_settimesigorigin(t_itm *x, double oldticks, double p)
{
    if (!x || p < 0 || !internal_ticks(x))
        return;
    t_atom_long bar = 0, beat = 0;
    double units = 0;
    // Moving backwards, the old origin no longer applies, so the place is counted from tick 0 with
    // the present signature and turned into one-based bar and beat.
    if (oldticks > p) {
        itm_tickstobarbeatunits_timesig(x->it_tsnum, x->it_tsden, p, &bar, &beat, &units, 0);
        bar++;
        if (x->it_resetbarcount) {
            beat = 1;
            units = 0;
        } else {
            beat++;
        }
    } else {
        itm_tickstobarbeatunits_relative(x, p, &bar, &beat, &units);
        if (x->it_resetbarcount) {
            // A reset begins the new signature at a full bar. Bar 3, beat 2 becomes bar 4, beat 1;
            // bar 3, beat 1 with 100 units stays bar 3, with its units dropped.
            if (beat > 1 || units > 240) {
                bar++;
                beat = 1;
            }
            units = 0;
        }
    }
    x->it_originticks = p;
    x->it_originbar = bar;
    x->it_originbeat = beat;
    x->it_originunits = units;
}

void itm_settimesignature_base(t_itm *x, t_atom_long num, t_atom_long den, t_atom_long originbar,
                               double originticks)
{
    if (!x)
        return;
    // This pair of values means that the caller gave no origin, so it is worked out from the
    // current position.
    if (originticks == -1.0 && originbar == -1) {
        itm_settimesigorigin(x, 0.0, itm_getticks(x));
    } else {
        x->it_originticks = originticks;
        x->it_originbar = originbar;
        x->it_originbeat = 1;
        x->it_originunits = 0;
    }
    // The origin above is set first, because it must be counted in the old signature.
    const t_atom_long oldnum = x->it_tsnum, oldden = x->it_tsden;
    x->it_tsnum = num;
    // Zero is replaced because the denominator is divided by in itm_syncproc.
    x->it_tsden = den ? den : 1;
    if (x->it_tsnum != oldnum || x->it_tsden != oldden) {
        object_notify(x, csym_timesigchanged, nullptr);
        itm_updatepermtimesignature(x);
        // Stays set until the next seek, which works out the origin again for the position it
        // moves to.
        x->it_tschanged = 1;
    }
}

void itm_settimesignature(t_itm *x, t_atom_long num, t_atom_long den)
{
    itm_settimesignature_base(x, num, den, -1, -1.0);
}

void itm_gettimesignature(t_itm *x, t_atom_long *num, t_atom_long *den)
{
    // These values stand if there is no transport; either result pointer may be null.
    t_atom_long n = 4, d = 4;
    if (x)
        x->it_source->cs_gettimesig(x->it_source, x, &n, &d);
    if (num)
        *num = n;
    if (den)
        *den = d;
}

void itm_updatepermtimesignature(t_itm *x)
{
    if (!x)
        return;
    // Permanent entries given as time values depend on the signature, so they are brought up to
    // date before the next one is looked up.
    for (t_itmclock *e : snapshot(x->it_perm))
        if (e->ic_timevalue)
            time_updatetimesignature(reinterpret_cast<t_timevalue *>(e->ic_timevalue));
    t_itmclock *next = itm_checkperm(x->it_perm, itm_getticks(x));
    // The entry that ran last is left out, so an event that changes the signature isn't scheduled
    // a second time at its own position.
    if (next && next != x->m_lastperm)
        itm_pokeperm(x, next);
}

/* ---------------------------------------------------------------- event lists */

t_linklist *itm_getlistforeventlist(t_itm *x, symbol *name, long create)
{
    if (!x)
        return nullptr;
    // A null name stands for the permanent list, which is not in the table.
    if (!name)
        return x->it_perm;
    object *o = nullptr;
    if (!hashtab_lookup(x->it_eventlists, name, &o) && o)
        return reinterpret_cast<t_linklist *>(o);
    if (!create)
        return nullptr;
    t_linklist *l = linklist_new();
    linklist_flags(l, 1);
    hashtab_storeflags(x->it_eventlists, name, &l->l_ob, 1);
    return l;
}

t_linklist *itm_getlist(t_itm *x, t_itmclock *c, long create)
{
    if (!x || !c || !c->ic_permanent)
        return nullptr;
    // A named list that is missing, and not to be created, falls back to the permanent list.
    t_linklist *l = c->ic_eventlist ? itm_getlistforeventlist(x, c->ic_eventlist, create) : nullptr;
    return l ? l : x->it_perm;
}

t_linklist *itm_switcheventlist(t_itm *x, symbol *name)
{
    if (!x)
        return nullptr;
    // An unknown name leaves it_curlist null, and then no seek is requested.
    x->it_curlist = itm_getlistforeventlist(x, name, 0);
    if (x->it_curlist)
        x->it_eventlistseek = 1;
    return x->it_curlist;
}

void itm_deleteeventlist(t_itm *x, symbol *name)
{
    // A null name is refused because the lookup would return the permanent list, which must
    // outlive all named ones.
    if (!x || !name)
        return;
    t_linklist *l = itm_getlistforeventlist(x, name, 0);
    if (!l)
        return;
    hashtab_chuckkey(x->it_eventlists, name);
    // The current list is moved to the permanent one before the release, so it_curlist isn't left
    // pointing at a dropped list.
    if (x->it_curlist == l) {
        x->it_curlist = x->it_perm;
        x->it_eventlistseek = 1;
    }
    release_list(l);
}

void itm_eventlistseek(t_itm *x)
{
    if (x)
        x->it_eventlistseek = 1;
}

void itm_geteventlistnames(t_itm *x, long *count, symbol ***names)
{
    // Both results are cleared first, so a caller that gets nothing sees an empty set.
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (x && count && names)
        hashtab_getkeys(x->it_eventlists, count, names);
}

void itm_dump(t_itm *x)
{
    if (!x)
        return;
    const char *n = x->it_name->s_name;
    post("%s regular list:", n);
    for (t_itmclock *c : snapshot(x->it_regular))
        itm_printclock(c);
    post("%s permanent list:", n);
    for (t_itmclock *c : snapshot(x->it_perm))
        itm_printclock(c);
    post("%s current eventlist:", n);
    if (x->it_curlist)
        for (t_itmclock *c : snapshot(x->it_curlist))
            itm_printclock(c);
}

void itm_syncproc(char *record)
{
    if (!record)
        return;
    t_itm *x = nullptr;
    std::memcpy(&x, record + ITM_SYNC_ITM, sizeof x);
    // The record holds a bare pointer, so the object's magic is checked before anything is read
    // through it.
    if (!x || x->it_ob.o_magic != OB_MAGIC)
        return;
    write_i64(record, 8, 0);
    write_i64(record, 16, 0);
    // Cleared before the fields are rewritten and set as the very last step, so the record isn't
    // marked as filled while it is only partly updated.
    write_i64(record, ITM_SYNC_VALID, 0);
    const double ticks = itm_getticks(x);
    const double tempo = itm_gettempo(x);
    const double R = s_resolution;
    write_i64(record, ITM_SYNC_STATE, itm_getstate(x));
    write_i64(record, ITM_SYNC_TSNUM, x->it_tsnum);
    write_i64(record, ITM_SYNC_TSDEN, x->it_tsden);
    // Length of one beat in quarter notes: denominator 4 gives 1, denominator 8 gives 0.5.
    const float frac = 4.0f / (float)x->it_tsden;
    std::memcpy(record + ITM_SYNC_BEATFRAC, &frac, sizeof frac);
    // Ticks become quarter notes here: 960 ticks at resolution 480 are 2.
    write_f64(record, ITM_SYNC_QNPOS, ticks / R);
    t_atom_long bar = 0, beat = 0;
    double units = 0;
    itm_tickstobarbeatunits_relative(x, ticks, &bar, &beat, &units);
    write_i64(record, ITM_SYNC_BEAT, beat);
    write_i64(record, ITM_SYNC_BAR, bar);
    write_f64(record, ITM_SYNC_UNITS, units / R);
    write_f64(record, ITM_SYNC_TEMPO, tempo);
    // Samples per quarter note: 44100 * 60 / 120 = 22050.
    write_f64(record, ITM_SYNC_SAMPSPERQN, itm_getsr(x) * 60.0 / tempo);
    write_i64(record, ITM_SYNC_VALID, 0x1e);
}

/* ---------------------------------------------------------------- clock sources */

t_itm_clocksource *itm_clocksource_getnamed(symbol *name, long create)
{
    // itm_initclass calls this function itself, but only once s_sourceclass is set, so it doesn't
    // recurse.
    if (!s_sourceclass)
        itm_initclass();
    if (!name)
        return nullptr;
    object *o = nullptr;
    if (!hashtab_lookup(s_sources, name, &o) && o)
        return reinterpret_cast<t_itm_clocksource *>(o);
    if (!create)
        return nullptr;
    t_itm_clocksource *src = static_cast<t_itm_clocksource *>(object_alloc(s_sourceclass));
    if (!src)
        return nullptr;
    // Every callback needs a value: the ticks, state, tempo and signature ones are called without
    // a null test.
    src->cs_getticks = new_getticks;
    src->cs_getstate = new_getstate;
    src->cs_name = name;
    src->cs_reserved = nullptr;
    src->cs_gettempo = new_gettempo;
    src->cs_gettimesig = new_gettimesig;
    src->cs_getsr = internal_getsr;
    itm_source_register(src);
    hashtab_storeflags(s_sources, name, &src->cs_ob, 1);
    return src;
}

void itm_clocksource_assign(t_itm *x, symbol *name)
{
    if (!x)
        return;
    t_itm_clocksource *src = (!name || name == csym_emptyname || name == csym_default) ? s_internal
                                                                          : itm_clocksource_getnamed(name, 1);
    if (!src || src == x->it_source)
        return;
    // Read from the old source before the switch; the seek below needs it as the starting point.
    const double p = itm_getticks(x);
    if (x->it_source != s_internal)
        itm_source_detach(x, x->it_source);
    if (src != s_internal)
        itm_source_attach(x, src);
    x->it_source = src;
    x->it_sourcename = name ? name : csym_emptyname;
    itm_attr_settempo_byattr(x, itm_gettempo(x));
    // Carries the waiting entries over to the new source's position: from 1000 to 0, an
    // unquantized entry at 1100 moves to 100.
    itm_seek(x, p, itm_getticks(x));
    // Done unconditionally, since itm_attr_settempo skips the rate when the tempo equals the last
    // one set.
    itm_calctempo(x);
}

void itm_getclocksources(long *count, symbol ***names)
{
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (s_sources && count && names)
        hashtab_getkeys(s_sources, count, names);
}

/* ---------------------------------------------------------------- notices from the source */

t_plixerr itm_notify(t_itm *x, symbol *, symbol *msg, void *, void *data)
{
    if (!x)
        return PLIX_ERR_NONE;
    // Notices arriving under another scheduler are dropped without an error, which keeps changes
    // on the transport's own thread.
    if (scheduler_get() != x->it_sched)
        return PLIX_ERR_NONE;
    // The only notice for which null data has a meaning: it stops the transport. The others are
    // ignored without data.
    if (msg == ksym_updatestate) {
        itm_updatestate(x, data);
    } else if (msg == csym_tempo) {
        if (data)
            itm_attr_settempo_byattr(x, *static_cast<double *>(data));
    } else if (msg == ksym_seek) {
        if (data) {
            // Two doubles: the old position, then the new one.
            const double *d = static_cast<double *>(data);
            itm_seek(x, d[0], d[1]);
        }
    } else if (msg == csym_timesigchanged) {
        if (data) {
            const t_itm_timesig_notice *t = static_cast<t_itm_timesig_notice *>(data);
            itm_settimesignature_base(x, t->num, t->den, t->originbar, t->originticks);
        }
    } else if (msg == ksym_notifymult) {
        if (data) {
            const t_itm_mult_notice *m = static_cast<t_itm_mult_notice *>(data);
            // Each bit enables one part, applied in a fixed order: state, tempo, position,
            // signature. The signature comes last, so an origin left open is taken from the
            // position after the seek.
            if (m->bits & 2)
                itm_updatestate(x, m->state);
            if (m->bits & 1)
                itm_attr_settempo_byattr(x, m->tempo);
            if (m->bits & 4)
                itm_seek(x, m->oldticks, m->newticks);
            if ((m->bits & 8) && m->timesig)
                itm_settimesignature_base(x, m->timesig->num, m->timesig->den, m->timesig->originbar,
                                          m->timesig->originticks);
        }
    }
    return PLIX_ERR_NONE;
}

} // extern "C"
