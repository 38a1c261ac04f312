/*
** Time arithmetic and formats: conversions between the units the system understands, bars/beats/units
** arithmetic under a time signature and its origin, and the parser and formatter of time values as atoms.
** Every call taking a transport reads its tempo, sample rate, signature and origin; a null transport reads as
** 120 quarter notes a minute, 44100 samples a second, 4/4 and an origin at bar 1 beat 1 tick 0. Ticks count
** R (itm_getresolution) to the quarter note everywhere, note values included.
*/
#ifndef PLIX_KERNEL_TIMEUNITS_H
#define PLIX_KERNEL_TIMEUNITS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _itm;

/* Time-value flags read here (the full set belongs to time values). */
enum {
    TIME_FLAGS_POSITION = 0x1,     /* bars.beats.units count from bar 1 beat 1 */
    TIME_FLAGS_TICKSONLY = 0x2,
    TIME_FLAGS_FIXEDONLY = 0x4,
    TIME_FLAGS_NOUNITS = 0x1000,   /* formatted output has no unit symbol */
    TIME_FLAGS_POSITIVE = 0x4000
};

/* --- Units --- */
long itm_validunit(symbol *unit);     /* 1 for the eight unit symbols */
long itm_isunitfixed(symbol *unit);   /* 1 for "ms", "hz", "hh:mm:ss", "samples" */

/* --- Conversions --- */
double itm_mstoticks(struct _itm *x, double ms);
double itm_tickstoms(struct _itm *x, double ticks);
double itm_mstosamps(struct _itm *x, double ms);
double itm_sampstoms(struct _itm *x, double samples);
double itm_tickstosamps(struct _itm *x, double ticks);

/* --- Bars, beats and units (units keep the fraction of a tick in the relative form) --- */
void itm_tickstobarbeatunits(struct _itm *x, double ticks, t_atom_long *bars, t_atom_long *beats, double *units,
                             long position);
void itm_barbeatunitstoticks(struct _itm *x, t_atom_long bars, t_atom_long beats, double units, double *ticks,
                             long position);
void itm_tickstobarbeatunits_timesig(t_atom_long num, t_atom_long den, double ticks, t_atom_long *bars,
                                     t_atom_long *beats, double *units, long position);
void itm_barbeatunitstoticks_timesig(t_atom_long num, t_atom_long den, t_atom_long bars, t_atom_long beats,
                                     double units, double *ticks, long position);
void itm_tickstobarbeatunits_relative(struct _itm *x, double ticks, t_atom_long *bars, t_atom_long *beats,
                                      double *units);
void itm_barbeatunitstoticks_relative(struct _itm *x, t_atom_long bars, t_atom_long beats, double units,
                                      double *ticks);

/* --- Grid --- */
double itm_nextbeat(struct _itm *x);                  /* ticks to the next beat; 0 on a beat */
double itm_nextunit(struct _itm *x, double unit);     /* ticks to the next multiple of unit; 0 on one */

/* --- Note values: a read-only quick map from name to ticks at 480 per quarter, made once --- */
struct _quickmap *itm_notevalue_map(void);
double itm_notevalue_ticks(symbol *name);             /* ticks at 480 per quarter; -1 when not a note value */
symbol *itm_notevalue_name(t_atom_long ticks480);     /* null when no note value has that length */

/* --- Parsing and formatting ---
** itm_parse: 0, or -1 (no atoms; a symbol that is no note value, clock reading or bars.beats.units; a list
** whose first four atoms are not all numbers). Ticks and ms start at 0 and the triple flag at 0; *unit is
** written only on success paths that name a unit. bbu points at three numbers: bars, beats, units. */
t_plixerr itm_parse(struct _itm *x, long ac, atom *av, t_atom_long flags, double *ticks, double *ms,
                    symbol **unit, t_atom_long *bbu, char *bbuflag);
t_plixerr itm_parse_symbol(struct _itm *x, symbol *s, symbol *explicitunit, t_atom_long flags, double *ticks,
                           double *ms, symbol **unit, t_atom_long *bbu, char *bbuflag);
t_plixerr itm_parse_symlist(struct _itm *x, long ac, atom *av, symbol *explicitunit, t_atom_long flags,
                            double *ticks, double *ms, symbol **unit, t_atom_long *bbu, char *bbuflag);
t_plixerr itm_parse_list(struct _itm *x, long ac, atom *av, symbol *explicitunit, t_atom_long flags,
                         double *ticks, double *ms, symbol **unit, t_atom_long *bbu, char *bbuflag);
/* Writes the value in unit; ac and av follow the atom-list convention (0 or null: allocated here). */
t_plixerr itm_format(struct _itm *x, t_atom_long flags, symbol *unit, long *ac, atom **av, double ms,
                     double ticks);

PLIX_EXTERN_C_END

#endif /* PLIX_KERNEL_TIMEUNITS_H */
