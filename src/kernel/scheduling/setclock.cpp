/*
** Setclocks. A clock set on a setclock carries its logical time in c_logical and is held by the setclock's list
** (c_holder = &s_list), so clock_unset takes it out of either kind of list. The list is kept in logical-time
** order, equal times in the order set, under the clock mutex of the clock's scheduler. Messages to a shadow act
** on its real setclock, except "bang" (answered from the shadow's own outlet) and "clock".
*/
#include "kernel/scheduling/setclock.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/scheduling/clock.h"
#include "kernel/objects/dispatch.h"
#include "kernel/memory/saturate.h"
#include "kernel/ports/inlet.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Numbers from the inlet reach setclock_float or setclock_set, which move the real setclock's time
// and then call setclock_tick or arm its update clock; the tick hands the new time to run_due. The
// self-updating modes arm their update clock again at each tick, on a master setclock or on the
// scheduler, while pass and add move only on input. All boxes share one list headed in a symbol's
// thing, and freeing the real box hands its name to a shadow found there. setclock_initclass has
// to run before a box can be made.
messlist *s_setclockclass = nullptr;
const double kMinInterval = 0.001;
const double kMaxInterval = 50000.0;

symbol *clox()
{
    return ksym__clox;
}

symbol *setclock_sym()
{
    return ksym_setclock;
}

bool is_setclock(object *o)
{
    return o && o->o_magic == OB_MAGIC && object_classname(o) == setclock_sym();
}

// Shadows point straight at the real setclock, so one step is enough; setclock_unshadow keeps it
// so by pointing the remaining shadows at the new real one.
t_setclock *real(t_setclock *x)
{
    return x->s_shadowof ? x->s_shadowof : x;
}

// Keeps the interval above zero, so that the update clock cannot be armed again with no delay: 0
// becomes 0.001 and 60,000 becomes 50,000.
double clamp_interval(double v)
{
    if (!(v >= kMinInterval))   /* NaN too */
        return kMinInterval;
    return v > kMaxInterval ? kMaxInterval : v;
}

// An unknown word gives the none mode, which make_real reports and in which setclock_float and
// setclock_bang do nothing.
long mode_of(symbol *m)
{
    const char *t = m ? m->s_name : "";
    if (!*t || !std::strcmp(t, "pass"))
        return SETCLOCK_MODE_PASS;
    if (!std::strcmp(t, "add"))
        return SETCLOCK_MODE_ADD;
    if (!std::strcmp(t, "ext"))
        return SETCLOCK_MODE_EXT;
    if (!std::strcmp(t, "interp"))
        return SETCLOCK_MODE_INTERP;
    if (!std::strcmp(t, "mul"))
        return SETCLOCK_MODE_MUL;
    if (!std::strcmp(t, "smpte"))
        return SETCLOCK_MODE_SMPTE;
    return SETCLOCK_MODE_NONE;
}

// True for the modes whose time moves by the update clock. setclock_tick uses it to arm the clock
// again, and setclock_free to restart it after the loss of a master.
bool self_updating(long mode)
{
    return mode == SETCLOCK_MODE_EXT || mode == SETCLOCK_MODE_INTERP || mode == SETCLOCK_MODE_MUL ||
           mode == SETCLOCK_MODE_SMPTE;
}

/* Runs the update clock after ms, on the master setclock when there is one, else on the scheduler. */
void schedule_update(t_setclock *x, double ms)
{
    // A shadow has no update clock until make_real gives it one.
    if (!x->s_clock)
        return;
    if (x->s_master)
        setclock_fdelay(x->s_master, x->s_clock, ms);
    else
        clock_fdelay(x->s_clock, ms);
}

/* Runs every clock of the list with a logical time up to t, each at its own time; the time is restored after. */
void run_due(t_setclock *x, double t)
{
    // A clock function that sets its clock again can be due again in the same pass. With t at 100,
    // a clock due at 40 that asks for 25 more each time runs at 40, 65 and 90, and is left waiting
    // at 115.
    const double saved = x->s_time;
    for (;;) {
        t_clock *c = x->s_list;
        if (!c)
            break;
        t_systhread_mutex m = scheduler_get_clock_mutex(c->c_sched);
        systhread_mutex_lock(m);
        // The head is read again under the mutex, as it may have changed since the unlocked read
        // that was needed to find which mutex to take.
        c = x->s_list;
        if (!c || c->c_logical > t) {
            systhread_mutex_unlock(m);
            break;
        }
        // The clock leaves the list before its function runs, so the function is free to set it
        // again, on this setclock or elsewhere.
        x->s_list = c->c_next;
        c->c_next = nullptr;
        __atomic_store_n(&c->c_holder, nullptr, __ATOMIC_RELEASE);
        systhread_mutex_unlock(m);
        // The time stands at the clock's own due time during the call, so a delay asked for by the
        // function counts from there and not from t; this keeps repeating clocks from drifting.
        x->s_time = c->c_logical;
        c->c_fn(c->c_arg, c->c_logical);
    }
    x->s_time = saved;
}

/* Makes x the real setclock of its name, its own mode symbol deciding its mode. */
void make_real(t_setclock *x)
{
    // Runs for a new box and for a shadow that inherits the name; neither has an update clock yet.
    if (!x->s_clock)
        x->s_clock = clock_new_withscheduler(x, PLIX_METHOD(setclock_tick), scheduler_fromobject(x));
    // From here on, later boxes of the name find this one and become its shadows.
    x->s_name->s_thing = &x->s_ob;
    x->s_mode = mode_of(x->s_modesym);
    if (x->s_mode == SETCLOCK_MODE_NONE)
        object_error(&x->s_ob, "setclock: no mode %s", x->s_modesym ? x->s_modesym->s_name : "");
    switch (x->s_mode) {
    case SETCLOCK_MODE_EXT:
    case SETCLOCK_MODE_SMPTE:
        x->s_time = x->s_lasttime = 0;
        clock_fdelay(x->s_clock, 0);
        break;
    case SETCLOCK_MODE_MUL:
        // This mode starts level with scheduler time and then moves by s_incr at each tick. With
        // an interval of 5 and a multiplier of 2, each tick adds 2.5.
        x->s_time = x->s_lasttime = clock_returntime();
        if (x->s_mult == 0)
            x->s_mult = 1;
        x->s_incr = x->s_interval / x->s_mult;
        x->s_accum = 0;
        clock_fdelay(x->s_clock, 0);
        break;
    // Pass and add need no update clock running, and interp waits for its first number, from which
    // setclock_float works out a step.
    default:
        break;
    }
}

void clox_remove(t_setclock *x)
{
    // Walks the links themselves rather than the boxes, so removing the head needs no case of its
    // own. The cast relies on s_ob being the first member of the struct.
    t_setclock **pp = reinterpret_cast<t_setclock **>(&clox()->s_thing);
    while (*pp && *pp != x)
        pp = &(*pp)->s_next;
    if (*pp == x)
        *pp = x->s_next;
    x->s_next = nullptr;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- class */

long setclock_initclass(void)
{
    // A second call leaves the class as it is.
    if (s_setclockclass)
        return 0;
    static messlist ctor = {};
    ctor.m_sym = setclock_sym();
    c_setup(&ctor, setclock_sym(), 0, setclock_sym());
    setup(&s_setclockclass, PLIX_METHOD(setclock_new), PLIX_METHOD(setclock_free), sizeof(t_setclock), nullptr,
          A_GIMME, 0);
    addint(PLIX_METHOD(setclock_int));
    addfloat(PLIX_METHOD(setclock_float));
    // The 1 matches the extra inlet made by floatin in setclock_new; its numbers set the update
    // interval.
    addftx(PLIX_METHOD(setclock_ft1), 1);
    addbang(PLIX_METHOD(setclock_bang));
    addmess(PLIX_METHOD(setclock_set), "set", A_FLOAT, 0);
    addmess(PLIX_METHOD(setclock_reset), "reset", A_DEFFLOAT, 0);
    addmess(PLIX_METHOD(setclock_clock), "clock", A_DEFSYM, 0);
    addmess(PLIX_METHOD(setclock_dblclick), "dblclick", A_CANT, 0);
    addmess(PLIX_METHOD(setclock_assist), "assist", A_CANT, 0);
    addmess(PLIX_METHOD(setclock_fdelay), "fdelay", A_CANT, 0);
    addmess(PLIX_METHOD(setclock_delay), "delay", A_CANT, 0);
    addmess(PLIX_METHOD(setclock_unset), "unset", A_CANT, 0);
    addmess(PLIX_METHOD(setclock_getftime), "getftime", A_CANT, 0);
    addmess(PLIX_METHOD(setclock_gettime), "gettime", A_CANT, 0);
    c_install(nullptr);
    return s_setclockclass ? 0 : -1;
}

/* ---------------------------------------------------------------- the C interface */

void setclock_fdelay(t_setclock *x, t_clock *c, double ms)
{
    if (!c)
        return;
    if (!x) {
        clock_fdelay(c, ms);
        return;
    }
    x = real(x);
    // The clock has to leave its present list first, as it has a single c_next link: linking it
    // here while still held elsewhere would break the other list.
    clock_unset(c);
    t_systhread_mutex m = scheduler_get_clock_mutex(c->c_sched);
    systhread_mutex_lock(m);
    // The delay counts from the setclock's time, however much scheduler time passes: at 1000, a
    // delay of 250 gives 1250, reached only when the setclock gets there.
    c->c_logical = x->s_time + ms;
    t_clock **pp = &x->s_list;
    // Stepping past equal times keeps the order of setting: a new 20 in a list of 10, 20, 30 goes
    // between the 20 and the 30.
    while (*pp && (*pp)->c_logical <= c->c_logical)
        pp = &(*pp)->c_next;
    c->c_next = *pp;
    *pp = c;
    // The holder is stored last, with release, so a thread that reads it with acquire also sees
    // the finished links.
    __atomic_store_n(&c->c_holder, &x->s_list, __ATOMIC_RELEASE);
    systhread_mutex_unlock(m);
}

void setclock_delay(t_setclock *x, t_clock *c, long ms)
{
    setclock_fdelay(x, c, (double)ms);
}

void setclock_unset(t_setclock *, t_clock *c)
{
    // The setclock is not needed, as the clock's own holder tells which list it is in.
    clock_unset(c);
}

double setclock_fgettime(t_setclock *x)
{
    if (!x)
        return clock_returntime();
    x = real(x);
    switch (x->s_mode) {
    case SETCLOCK_MODE_PASS:
    case SETCLOCK_MODE_ADD:
    case SETCLOCK_MODE_MUL:
        return x->s_time;
    case SETCLOCK_MODE_EXT:
    case SETCLOCK_MODE_SMPTE:
        return 0;   /* no external time source here */
    default:
        return clock_returntime();
    }
}

void setclock_getftime(t_setclock *x, double *out)
{
    if (out)
        *out = setclock_fgettime(x);
}

long setclock_gettime(t_setclock *x)
{
    return (long)plix_trunc_to_long(setclock_fgettime(x));
}

/* ---------------------------------------------------------------- making and freeing */

void *setclock_new(symbol *, short ac, atom *av)
{
    // The name is required; the mode and the multiplier may be left out, and an argument of
    // another type in their place is ignored.
    if (ac < 1 || !av || av[0].a_type != A_SYM) {
        error("setclock: bad arguments");
        return nullptr;
    }
    symbol *name = av[0].a_w.w_sym;
    symbol *modesym = (ac >= 2 && av[1].a_type == A_SYM) ? av[1].a_w.w_sym : csym_emptyname;
    double mult = 1;
    if (ac >= 3 && (av[2].a_type == A_FLOAT || av[2].a_type == A_LONG))
        mult = av[2].a_type == A_FLOAT ? av[2].a_w.w_float : (double)av[2].a_w.w_long;

    t_setclock *x = static_cast<t_setclock *>(newobject(s_setclockclass));
    if (!x)
        return nullptr;
    floatin(x, 1);
    x->s_outlet = outlet_new(x, nullptr);
    x->s_clock = nullptr;
    x->s_list = nullptr;
    x->s_mode = SETCLOCK_MODE_NONE;
    x->s_time = x->s_lasttime = x->s_incr = x->s_accum = x->s_lastin = x->s_basetime = 0;
    x->s_master = x->s_next = x->s_shadowof = nullptr;
    x->s_interval = 5;
    // The interval is divided by the multiplier, so 0 is replaced by 1.
    x->s_mult = mult == 0 ? 1 : mult;
    x->s_modesym = modesym;
    x->s_name = name;

    // A free name makes this box the real one, and a name held by a setclock makes it a shadow. A
    // name held by another object gives an error, yet the box is still made, in the none mode and
    // without an update clock.
    object *thing = name->s_thing;
    if (!thing)
        make_real(x);
    else if (is_setclock(thing))
        x->s_shadowof = reinterpret_cast<t_setclock *>(thing);
    else
        object_error(&x->s_ob, "%s in use", name->s_name);

    // Shadows and failed boxes are listed too, since setclock_unshadow looks for an heir here. New
    // boxes go in at the head, so the list runs from newest to oldest.
    x->s_next = reinterpret_cast<t_setclock *>(clox()->s_thing);
    clox()->s_thing = &x->s_ob;
    return x;
}

void setclock_free(t_setclock *x)
{
    // Clocks still waiting stay with their owners, never to run here.
    for (;;) {
        // The mutex is taken anew for each clock, as the clocks may belong to different
        // schedulers.
        t_clock *c = x->s_list;
        if (!c)
            break;
        t_systhread_mutex m = scheduler_get_clock_mutex(c->c_sched);
        systhread_mutex_lock(m);
        // Another thread may have taken the clock out before the lock was held; the loop then
        // simply looks at the new head.
        if (x->s_list == c) {
            x->s_list = c->c_next;
            c->c_next = nullptr;
            __atomic_store_n(&c->c_holder, nullptr, __ATOMIC_RELEASE);
        }
        systhread_mutex_unlock(m);
    }
    if (x->s_clock) {
        // The update clock may be waiting in the master's list, which must not keep a pointer to
        // it once it is freed.
        if (x->s_master)
            clock_unset(x->s_clock);
        object_free(x->s_clock);
        x->s_clock = nullptr;
    }
    // No other setclock may keep driving its update clock from this one.
    for (t_setclock *o = reinterpret_cast<t_setclock *>(clox()->s_thing); o; o = o->s_next)
        if (o != x && o->s_master == x) {
            // Emptying the list above also took out the update clocks waiting here, so a
            // self-updating setclock would stand still unless started again on the scheduler.
            o->s_master = nullptr;
            if (o->s_clock && self_updating(o->s_mode))
                clock_fdelay(o->s_clock, 0);
        }
    setclock_unshadow(x);
    clox_remove(x);
}

void setclock_unshadow(t_setclock *x)
{
    // The newest shadow inherits. With A, B and C made in that order, freeing A makes C real and B
    // a shadow of C. C starts with its own mode and time; those of A are not carried over.
    t_setclock *heir = nullptr;
    for (t_setclock *o = reinterpret_cast<t_setclock *>(clox()->s_thing); o; o = o->s_next) {
        if (o == x || o->s_shadowof != x)
            continue;
        if (!heir) {
            heir = o;
            o->s_shadowof = nullptr;
            make_real(o);
        } else {
            o->s_shadowof = heir;
        }
    }
    // With an heir, make_real has already moved the name. A shadow that goes away fails these
    // tests and leaves the name to its real setclock.
    if (!heir && !x->s_shadowof && x->s_name && x->s_name->s_thing == &x->s_ob)
        x->s_name->s_thing = nullptr;
}

/* ---------------------------------------------------------------- updating */

void setclock_tick(t_setclock *x)
{
    const double now = setclock_fgettime(x);
    double t = x->s_time;
    switch (x->s_mode) {
    case SETCLOCK_MODE_PASS:
        x->s_time = now;
        t = x->s_time;
        break;
    case SETCLOCK_MODE_ADD:
        t = x->s_time;
        break;
    case SETCLOCK_MODE_EXT:
    case SETCLOCK_MODE_SMPTE: {
        const double jump = now - x->s_time;
        // A large step moves the waiting clocks along with the time: going from 800 to 0 takes a
        // clock at 820 to 20. Adding the same amount to each keeps the list in order. Smaller
        // steps leave the clocks alone.
        if (jump > 500 || jump < -500) {
            // Pending clocks keep their distance from the time across the jump.
            for (t_clock *c = x->s_list; c; c = c->c_next)
                c->c_logical += jump;
        }
        x->s_time = now;
        t = now;
        break;
    }
    case SETCLOCK_MODE_INTERP: {
        x->s_accum += x->s_incr;
        // Stops one short of the end of the present stretch, so ticks that come late or too often
        // cannot run past the point where the next number continues.
        const double cap = x->s_basetime + x->s_lastin - 1;
        const double a = x->s_accum / 1024.0;
        t = a < cap ? a : cap;
        x->s_time = t;
        break;
    }
    case SETCLOCK_MODE_MUL:
        x->s_time += x->s_incr;
        x->s_lasttime = now;
        t = x->s_time;
        break;
    default:
        break;
    }
    run_due(x, t);
    // The update clock runs once per setting, so it is armed again after each tick, with the
    // interval as it stands by then.
    if (self_updating(x->s_mode))
        schedule_update(x, x->s_interval);
}

void setclock_float(t_setclock *x, double f)
{
    x = real(x);
    switch (x->s_mode) {
    case SETCLOCK_MODE_PASS:
        // The time goes in first because the tick reads it back through setclock_fgettime.
        x->s_time = f;
        setclock_tick(x);
        break;
    case SETCLOCK_MODE_ADD:
        x->s_time += f;
        setclock_tick(x);
        break;
    case SETCLOCK_MODE_MUL:
        // A multiplier of 0 is ignored, as it would divide by zero; the old rate stays.
        if (f != 0) {
            x->s_incr = x->s_interval / f;
            x->s_accum = 0;
            x->s_mult = f;
        }
        schedule_update(x, 0);
        break;
    case SETCLOCK_MODE_INTERP: {
        // Finishes the stretch begun by the previous number: clocks due up to one before its end
        // run now, and the time then steps onto the end, where the new stretch begins.
        x->s_time = x->s_basetime + x->s_lastin - 1;
        run_due(x, x->s_time);
        x->s_time += 1;
        x->s_lastin = f;
        const double now = clock_returntime();
        double span = now - x->s_lasttime;
        // Two numbers at the same moment would give a division by zero; they count as 1 ms apart.
        if (span <= 0)
            span = 1;
        // Spreads the new number over as long as the last gap between numbers. For 10 after a gap
        // of 50 ms with an interval of 5, the step is 10 * 5 * 1024 / 50 = 1024, which is 1 ms of
        // setclock time per tick.
        x->s_incr = x->s_lastin * x->s_interval * 1024.0 / span;
        x->s_accum = 1024.0 * x->s_time;
        x->s_lasttime = now;
        x->s_basetime = x->s_time;
        schedule_update(x, 0);
        break;
    }
    default:
        break;
    }
}

void setclock_int(t_setclock *x, t_atom_long n)
{
    setclock_float(x, (double)n);
}

void setclock_ft1(t_setclock *x, double f)
{
    x = real(x);
    x->s_interval = clamp_interval(f);
    // The step is tied to the interval, so it is worked out again to keep the rate: with a
    // multiplier of 2, going from 5 to 10 takes the step from 2.5 to 5.
    if (x->s_mode == SETCLOCK_MODE_MUL) {
        if (x->s_mult == 0)
            x->s_mult = 1;
        x->s_incr = x->s_interval / x->s_mult;
        x->s_accum = 0;
    }
}

void setclock_set(t_setclock *x, double f)
{
    x = real(x);
    // Pass and add take the number as the new time, so add can be placed outright here, while
    // setclock_float only moves it; the other modes take it as an offset.
    if (x->s_mode == SETCLOCK_MODE_PASS || x->s_mode == SETCLOCK_MODE_ADD)
        x->s_time = f;
    else
        x->s_time += f;
    setclock_tick(x);
}

void setclock_reset(t_setclock *x, double f)
{
    x = real(x);
    if (x->s_mode != SETCLOCK_MODE_INTERP)
        return;
    x->s_accum = f;
    x->s_basetime = f;
    x->s_time = f;
    x->s_lasttime = f;
}

void setclock_bang(t_setclock *x)
{
    t_setclock *r = real(x);
    if (r->s_mode == SETCLOCK_MODE_NONE)
        return;
    outlet_float(x->s_outlet, r->s_time);
}

void setclock_clock(t_setclock *x, symbol *name)
{
    if (x->s_mode == SETCLOCK_MODE_NONE)
        return;
    t_setclock *master = nullptr;
    if (name && name->s_name[0]) {
        // A wrong name leaves the present master in place.
        if (!is_setclock(name->s_thing)) {
            object_error(&x->s_ob, "%s not a setclock", name->s_name);
            return;
        }
        master = reinterpret_cast<t_setclock *>(name->s_thing);
        // A setclock cannot drive itself: its update clock would wait on its own time.
        if (master == x) {
            object_error(&x->s_ob, "%s not a setclock", name->s_name);
            return;
        }
    }
    x->s_master = master;
    if (self_updating(x->s_mode) && x->s_clock) {
        clock_unset(x->s_clock);
        // A delay of 0 puts the first update at the master's present time, so it runs at the
        // master's next tick.
        if (master)
            setclock_fdelay(master, x->s_clock, 0);
    }
}

void setclock_dblclick(t_setclock *x)
{
    // A null setclock stands for the scheduler, as in the C interface.
    if (!x) {
        post("system clock");
        return;
    }
    t_setclock *r = real(x);
    post("setclock %s at %.4f:", r->s_name->s_name, r->s_time);
    long i = 0;
    for (t_clock *c = r->s_list; c; c = c->c_next, i++) {
        object *owner = static_cast<object *>(c->c_arg);
        post(" %ld time %.4f fun %lx owner %s", i, c->c_logical,
             (unsigned long)reinterpret_cast<t_ptr_int>(c->c_fn), object_classname(owner)->s_name);
    }
}

void setclock_assist(t_setclock *, void *, long msg, long arg, char *dst)
{
    if (!dst)
        return;
    const char *text = "";
    if (msg == 1)
        text = arg == 0 ? " Time Values or Adjustments" : " Time Update Interval";
    else if (msg == 2)
        text = " Current Time of Clock (bang Message)";
    // The caller's buffer must have room for 256 characters.
    std::snprintf(dst, 256, "%s", text);
}

} // extern "C"
