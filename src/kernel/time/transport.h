/*
** Transports: musical clocks counting ticks (R per quarter note) at a tempo, with a time signature whose bar
** count starts at a settable origin, and two sorted lists of transport clocks (regular: run once; permanent:
** run on every pass). Each transport belongs to one scheduler and runs only on that scheduler's thread, so it
** takes no lock of its own. What drives it (position, state, tempo, signature, sample rate) is its clock source.
*/
#ifndef PLIX_KERNEL_ITM_H
#define PLIX_KERNEL_ITM_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;
struct _hashtab;
struct _clock;
struct _scheduler;
struct _itmclock;
struct _itm_clocksource;

/* Most regular entries one tick callback runs. */
#define ITM_EVENTLIMIT 300
/* Size of the sync record. */
#define ITM_SYNCRECORD_SIZE 128

typedef struct _itm {
    object it_ob;
    symbol *it_name;
    struct _linklist *it_regular;     /* transport clocks ascending by position; equal positions in set order */
    struct _linklist *it_perm;        /* permanent clocks, ordered the same way */
    struct _linklist *it_samename;    /* every transport of this name (one per scheduler), shared */
    struct _scheduler *it_sched;      /* owner; also "#S" of the extra table */
    double it_refms;                  /* scheduler time at the reference point */
    double it_refticks;               /* position at the reference point */
    double it_logicalticks;           /* position of the event being run; 0 when none */
    struct _clock *it_tickclock;      /* itm_tick */
    struct _clock *it_permclock;      /* itm_permtick */
    t_atom_long it_state;             /* internal source: 1 running, 0 stopped */
    t_atom_long it_eventlimit;
    struct _itmclock *m_lastperm;     /* the permanent entry that ran last */
    double it_tempo;                  /* internal source's tempo, quarter notes per minute */
    double it_ticksperms;
    double it_mspertick;
    t_atom_long it_tsnum;
    t_atom_long it_tsden;             /* never 0 */
    struct _hashtab *it_eventlists;   /* name -> linked list of permanent clocks */
    struct _linklist *it_curlist;     /* current event list, or null */
    char it_eventlistseek;
    char it_interrupted;              /* set by a seek while running: the event loop stops */
    char *it_sync;                    /* 128-byte sync record, owned */
    t_atom_long it_refcount;
    double it_permpos;                /* position the permanent clock was set for; -1 at creation */
    struct _itm_clocksource *it_source;
    symbol *it_sourcename;            /* the "clocksource" attribute */
    double it_originticks;            /* time-signature origin */
    t_atom_long it_originbar;
    t_atom_long it_originbeat;
    char it_resetbarcount;            /* the "resetbarcount" attribute */
    double it_lastsettempo;           /* last value the "tempo" attribute accepted */
    char it_tschanged;                /* signature changed since the last seek */
    double it_originunits;
} t_itm;

/* A clock source: an outside provider replaces the five functions after itm_clocksource_getnamed made it. */
typedef struct _itm_clocksource {
    object cs_ob;
    void (*cs_getticks)(struct _itm_clocksource *src, t_itm *x, double *ticks);
    t_atom_long (*cs_getstate)(struct _itm_clocksource *src, t_itm *x);   /* nonzero: running */
    symbol *cs_name;
    void *cs_reserved;
    void (*cs_gettempo)(struct _itm_clocksource *src, t_itm *x, double *tempo);
    void (*cs_gettimesig)(struct _itm_clocksource *src, t_itm *x, t_atom_long *num, t_atom_long *den);
    void (*cs_getsr)(struct _itm_clocksource *src, t_itm *x, double *sr);
} t_itm_clocksource;

/* Byte offsets of the sync record published through the thing of "##plugsync_host##". */
enum {
    ITM_SYNC_QNPOS = 24, ITM_SYNC_TSNUM = 32, ITM_SYNC_TSDEN = 40, ITM_SYNC_BEATFRAC = 48,
    ITM_SYNC_BEAT = 56, ITM_SYNC_BAR = 64, ITM_SYNC_UNITS = 72, ITM_SYNC_SAMPSPERQN = 80, ITM_SYNC_STATE = 88,
    ITM_SYNC_VALID = 96, ITM_SYNC_PROC = 104, ITM_SYNC_ITM = 112, ITM_SYNC_TEMPO = 120
};

/* Notification data a clock source sends with "timesigchanged" (and, by pointer, with "notifymult"). */
typedef struct _itm_timesig_notice {
    t_atom_long num;
    t_atom_long den;
    double originticks;
    t_atom_long originbar;
} t_itm_timesig_notice;
/* "notifymult": the change bits say which parts are present. */
typedef struct _itm_mult_notice {
    t_atom_long bits;                 /* 1 tempo, 2 state, 4 seek, 8 time signature */
    double tempo;
    double oldticks;
    double newticks;
    void *state;                      /* non-null: running */
    t_itm_timesig_notice *timesig;
} t_itm_mult_notice;

/* --- Start-up and finding transports --- */
void itm_initclass(void);                              /* once; later calls return at once */
t_itm *itm_new(symbol *name, struct _scheduler *s, symbol *clocksourcename); /* null s: global scheduler */
t_itm *itm_getglobal(void);                            /* "internal" on the global scheduler; never freed */
t_itm *itm_getnamed(symbol *name, struct _scheduler *s, symbol *clocksourcename, long create);
t_itm *itm_getfromarg(object *o, symbol *name);        /* made when absent */
void itm_reference(t_itm *x);
void itm_dereference(t_itm *x);                        /* the last reference frees the transport */
symbol *itm_getname(t_itm *x);
void itm_free(t_itm *x);                               /* class free routine; use itm_dereference */

/* --- Position, state and tempo --- */
double itm_getticks(t_itm *x);                         /* the logical ticks inside an event of x */
t_atom_long itm_getstate(t_itm *x);
double itm_gettempo(t_itm *x);                         /* 120 when the source reports 0 or less (or x null) */
double itm_getsr(t_itm *x);                            /* 44100 when the source reports 0 or less (or x null) */
double itm_gettime(void);                              /* the current scheduler time, ms */
double itm_getlogicalticks(t_itm *x);                  /* 0 outside an event of x */
void itm_setlogicalticks(t_itm *x, double ticks);      /* only inside an event of x */
void itm_sync(t_itm *x);
void itm_calctempo(t_itm *x);
void itm_seek(t_itm *x, double oldticks, double newticks);
void itm_pause(t_itm *x);                              /* internal source only */
void itm_resume(t_itm *x);                             /* internal source only */
void itm_updatestate(t_itm *x, void *running);
void itm_settimesignature(t_itm *x, t_atom_long num, t_atom_long den);
void itm_settimesignature_base(t_itm *x, t_atom_long num, t_atom_long den, t_atom_long originbar,
                               double originticks);
void itm_gettimesignature(t_itm *x, t_atom_long *num, t_atom_long *den);   /* asks the source */
void itm_settimesigorigin(t_itm *x, double oldticks, double p);
void itm_updatepermtimesignature(t_itm *x);
void itm_setresolution(double res);                    /* 0 or less is refused */
double itm_getresolution(void);
double itm_getfuturems(t_itm *x, double ticks);        /* scheduler time at which x reaches ticks */
t_plixerr itm_attr_settempo(t_itm *x, double tempo);   /* -1 for 0 or less: posts an error */

/* --- Event lists and scheduling the lists --- */
struct _linklist *itm_getlistforeventlist(t_itm *x, symbol *name, long create); /* null name: permanent list */
struct _linklist *itm_getlist(t_itm *x, struct _itmclock *c, long create);     /* null: not permanent */
struct _linklist *itm_switcheventlist(t_itm *x, symbol *name);
void itm_deleteeventlist(t_itm *x, symbol *name);
void itm_eventlistseek(t_itm *x);
void itm_geteventlistnames(t_itm *x, long *count, symbol ***names);  /* the caller frees *names */
void itm_poke(t_itm *x, double ticks);
void itm_pokeperm(t_itm *x, struct _itmclock *entry);
struct _itmclock *itm_repoke(t_itm *x);
void itm_tick(t_itm *x);
void itm_permtick(t_itm *x);
struct _itmclock *itm_runperm(t_itm *x, struct _linklist *list, char *endflag, double from);
struct _itmclock *itm_checkperm(struct _linklist *list, double ticks);  /* first at or after ticks */
void itm_dump(t_itm *x);
void itm_syncproc(char *record);

/* --- Clock sources --- */
t_itm_clocksource *itm_clocksource_getnamed(symbol *name, long create);
void itm_clocksource_assign(t_itm *x, symbol *name);
void itm_getclocksources(long *count, symbol ***names);              /* the caller frees *names */

/* --- Notices from the clock source (method "notify") --- */
t_plixerr itm_notify(t_itm *x, symbol *s, symbol *msg, void *sender, void *data);

PLIX_EXTERN_C_END

#endif /* PLIX_KERNEL_ITM_H */
