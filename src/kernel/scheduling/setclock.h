/*
** Setclocks: named time bases that objects schedule their clocks against instead of scheduler time. A setclock's
** time follows the numbers at its inlet (passed, added, interpolated) or runs as a multiple of scheduler time.
** The first box of a name is the real setclock (the name's thing points at it); later boxes of the name are
** shadows forwarding to it. Clocks set on a setclock sit in its list in logical-time order, under the clock
** mutex of their scheduler. Used on the scheduler thread.
*/
#ifndef PLIX_KERNEL_SETCLOCK_H
#define PLIX_KERNEL_SETCLOCK_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _clock;
struct outlet;

enum {
    SETCLOCK_MODE_NONE = 0,
    SETCLOCK_MODE_PASS = 1,
    SETCLOCK_MODE_ADD = 2,
    SETCLOCK_MODE_EXT = 4,
    SETCLOCK_MODE_INTERP = 5,
    SETCLOCK_MODE_MUL = 6,
    SETCLOCK_MODE_SMPTE = 7
};

typedef struct _setclock {
    object s_ob;
    struct _clock *s_clock;           /* update clock: setclock_tick */
    struct _clock *s_list;            /* clocks set on this setclock, by logical time */
    symbol *s_name;
    long s_mode;
    double s_time;                    /* ms */
    double s_lasttime;
    double s_mult;                    /* never 0 */
    double s_interval;                /* 0.001 to 50,000 ms */
    double s_incr;
    double s_accum;                   /* "interp": scaled by 1024 */
    double s_lastin;
    double s_basetime;
    struct _setclock *s_master;       /* drives the update clock; null: the scheduler */
    struct _setclock *s_next;         /* list of all setclocks, head in the thing of "_clox" */
    struct _setclock *s_shadowof;     /* the real setclock of the name; null for a real one */
    symbol *s_modesym;
    struct outlet *s_outlet;
} t_setclock;

long setclock_initclass(void);        /* the box class "setclock" */

/* --- The C interface; a null setclock means the scheduler --- */
void setclock_fdelay(t_setclock *x, struct _clock *c, double ms);
void setclock_delay(t_setclock *x, struct _clock *c, long ms);
void setclock_unset(t_setclock *x, struct _clock *c);
double setclock_fgettime(t_setclock *x);
void setclock_getftime(t_setclock *x, double *out);
long setclock_gettime(t_setclock *x);   /* truncated toward zero */

/* --- Box behaviour --- */
void *setclock_new(symbol *s, short ac, atom *av);   /* null, with an error, without a name */
void setclock_free(t_setclock *x);
void setclock_tick(t_setclock *x);
void setclock_int(t_setclock *x, t_atom_long n);
void setclock_float(t_setclock *x, double f);
void setclock_ft1(t_setclock *x, double f);
void setclock_set(t_setclock *x, double f);
void setclock_reset(t_setclock *x, double f);
void setclock_bang(t_setclock *x);
void setclock_clock(t_setclock *x, symbol *name);
void setclock_dblclick(t_setclock *x);
void setclock_assist(t_setclock *x, void *box, long msg, long arg, char *dst);
void setclock_unshadow(t_setclock *x);

PLIX_EXTERN_C_END

#endif /* PLIX_KERNEL_SETCLOCK_H */
