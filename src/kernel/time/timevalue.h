/*
** Time values: the interval or position behind a time-valued attribute, given in any time unit, with what it
** takes to schedule the owner's callback after it. Fixed units schedule a scheduler clock in ms (through a
** setclock when one is bound to the clock symbol); tempo-relative units schedule a transport clock on the
** owner's transport. An owner's time values live in its time interface (extra-table key "time"), which holds
** one reference on the transport they share. Used on the owner's scheduler thread.
*/
#ifndef PLIX_KERNEL_TIMEVALUE_H
#define PLIX_KERNEL_TIMEVALUE_H

#include "kernel/time/timeunits.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _itm;
struct _itmclock;
struct _clock;
struct _hashtab;

/* Time-value flags (the parse-related ones are also in timeunits.h). */
enum {
    TIME_FLAGS_USECLOCK = 0x10,          /* time_new makes a scheduler clock and a transport clock */
    TIME_FLAGS_LOOKAHEAD = 0x8,
    TIME_FLAGS_USEQELEM = 0x20,          /* the clocks call time_tick; adds "defer" */
    TIME_FLAGS_FIXED = 0x40,             /* the current unit is fixed (kept by parsing) */
    TIME_FLAGS_PERMANENT = 0x80,
    TIME_FLAGS_TRANSPORT = 0x100,
    TIME_FLAGS_EVENTLIST = 0x200,
    TIME_FLAGS_CHECKSCHEDULE = 0x400,    /* ask the owner "canschedule" first */
    TIME_FLAGS_BBUSOURCE = 0x2000        /* the value was given in bars.beats.units (kept by parsing) */
};

typedef void (*t_time_callback)(void *owner, t_atom_long defer);

typedef struct _timevalue {
    object tv_ob;
    double tv_ticks;
    double tv_ms;                     /* for "hz" the period */
    double tv_samples;
    double tv_lookahead;              /* stored negated */
    symbol *tv_unit;
    symbol *tv_name;                  /* the attribute name */
    t_atom_long tv_flags;
    object *tv_owner;
    struct _clock *tv_clock;
    struct _itmclock *tv_itmclock;
    t_time_callback tv_callback;
    symbol *tv_eventlist;
    symbol *tv_listen;                /* owner attribute receiving the value in ms, or null */
    double tv_nextallowed;            /* rate limiter: ticks, or ms for fixed units */
    struct _timevalue *tv_limitquantize;
    char tv_defer;
    char tv_listening;
    char tv_limitpending;
    t_atom_long tv_bars, tv_beats, tv_units;
    symbol *tv_clocksym;              /* its thing, when a setclock, schedules the fixed-unit clock */
    object *tv_cbowner;               /* the object the callback receives ("getowner") */
} t_timevalue;

typedef struct _itm_interface {
    object ii_ob;
    struct _hashtab *ii_values;       /* attribute name -> time value (not owned) */
    struct _itm *ii_itm;              /* referenced, or null */
} t_itm_interface;

long time_initclass(void);            /* "time" and "itm_interface" in "nobox"; called by itm_initclass; 0 */

/* --- Creation and look-up --- */
/* The owner needs an extra table; its interface (key "time") is made with its first value. The callback is
** called as callback(callback owner, defer flag) under 0x20, else as callback(owner) by the clocks. */
t_timevalue *time_new(object *owner, symbol *attrname, method callback, t_atom_long flags);
t_timevalue *time_new_custom(object *owner, symbol *attrname, method callback, t_atom_long flags,
                             object *cbowner);
void time_free(t_timevalue *x);       /* the class free routine: use object_free */
t_itm_interface *itm_interface_new(object *owner, symbol *transportname);
void itm_interface_free(t_itm_interface *x);
t_timevalue *time_getnamed(object *owner, symbol *attrname);   /* null when the owner has none */
struct _itm *time_getitm(t_timevalue *x);
object *time_getowner(t_timevalue *x);

/* --- Value --- */
/* Parses and stores (a selector other than "list" goes first); more than 63 atoms, or atoms that do not parse,
** are refused with an error and the value is kept. */
void time_setvalue(t_timevalue *x, symbol *s, long ac, atom *av);
void itm_object_setparse(struct _itm *itm, t_timevalue *x, long ac, atom *av);   /* a parse error changes nothing */
double time_getms(t_timevalue *x);    /* tempo-relative values at the transport's tempo now */
double time_getticks(t_timevalue *x);
long time_isfixedunit(t_timevalue *x);
void time_listen(t_timevalue *x, symbol *attr);   /* the owner's attr follows the value in ms */
void time_enable_attributes(t_timevalue *x);      /* "quantize" and "transport" off for fixed units */
void time_getphase(t_timevalue *x, double *phase, double *slope, double *ticks);  /* fixed: phase 0 only */
long time_comparecounter(t_timevalue *x, struct _itm *itm);        /* 1 later, 0 equal, -1 earlier */

/* --- Scheduling --- */
void time_schedule(t_timevalue *x, t_timevalue *quantize);
void time_mayschedule(t_timevalue *x, t_timevalue *quantize);
void time_now(t_timevalue *x, t_timevalue *quantize);
void time_schedule_limit(t_timevalue *x, t_timevalue *quantize);   /* the callback at most once an interval */
void time_stop(t_timevalue *x);       /* unsets both clocks */
void time_tick(t_timevalue *x);
double time_calcquantize(t_timevalue *x, struct _itm *itm, t_timevalue *quantize);  /* delay in ticks */
void time_setclock(t_timevalue *x, symbol *clocksym);   /* a set clock keeps its remaining delay */
void time_updatetimesignature(t_timevalue *x);          /* values given in bars.beats.units only */
t_plixerr time_notify(t_timevalue *x, symbol *s, symbol *msg, void *sender, void *data);

/* --- Class set-up and the attribute accessors --- */
t_plixerr class_time_addattr(plixclass *c, const char *attrname, const char *label, t_atom_long flags);
t_plixerr time_attr_getvalue(object *owner, object *attr, long *ac, atom **av);
t_plixerr time_attr_setvalue(object *owner, object *attr, long ac, atom *av);
t_plixerr time_attr_getlookahead(object *owner, object *attr, long *ac, atom **av);
t_plixerr time_attr_setlookahead(object *owner, object *attr, long ac, atom *av);
t_plixerr time_attr_getdefer(object *owner, object *attr, long *ac, atom **av);
t_plixerr time_attr_setdefer(object *owner, object *attr, long ac, atom *av);
t_plixerr time_attr_gettransport(object *owner, object *attr, long *ac, atom **av);
t_plixerr time_attr_settransport(object *owner, object *attr, long ac, atom *av);
t_plixerr time_attr_geteventlist(object *owner, object *attr, long *ac, atom **av);
t_plixerr time_attr_seteventlist(object *owner, object *attr, long ac, atom *av);
void time_changetransport(t_timevalue *x, struct _itm *oldtransport, struct _itm *newtransport);

PLIX_EXTERN_C_END

#endif /* PLIX_KERNEL_TIMEVALUE_H */
