/*
** The arithmetic of mapped events: the mapping record, the curve with its steps, the trigger modes of
** button-like sources, the pickup and relative steps, and the bytes MIDI feedback sends back.
** The parameter the record drives is described by a t_parameter_map_target the caller reads from the hub
** (its type, range, current value and normalised value); nothing here touches a parameter itself.
** Invariants: every result is finite for finite inputs (a parameter or mapping span of 0 gives no NaN);
** feedback bytes are channel-voice messages only, with a channel 0..15, and nothing for any other channel.
*/
#ifndef PLIX_PARAMS_MAPPING_PARAM_MAP_APPLY_H
#define PLIX_PARAMS_MAPPING_PARAM_MAP_APPLY_H

#include "kernel/types.h"

#include <stdint.h>

PLIX_EXTERN_C_BEGIN

struct symbol;

#define PARAMETER_MAP_EPS 2.220446049250313e-16

/* One mapping: a source control of a kind driving a parameter named by its long name. */
typedef struct _parameter_mapinfo {
    object *owner;          /* the top-level patcher */
    struct symbol *srctype;
    struct symbol *srcname;
    struct symbol *dstname;
    double min;             /* parameter value at input 0 */
    double zod;             /* parameter value at input 1 (may be below min) */
    double exponent;        /* 1 is linear */
    int64_t steps;            /* 0 is continuous */
    uint32_t flags;         /* PARAMETER_MAP_FLAG_* of the source that made it */
    unsigned char active;
    int32_t relative;       /* 0 off, 1, 2, 3 */
    int32_t trigger;         /* 0 toggle, 1 momentary, 2 cycle, 3 retrigger */
    int32_t pickup;           /* 0 off, 1 pickup, 2 scale */
    double last;            /* last incoming value, kept by the pickup step */
} t_parameter_mapinfo;

/* A record with the defaults: min 0, zod 1, exponent 1, active, everything else 0 or the empty symbol. */
void parameter_mapinfo_init(t_parameter_mapinfo *m, object *owner);

/* What the caller read of the mapped parameter; ok 0 when it could not be read. */
typedef struct _parameter_map_target {
    long ok;
    long type;           /* 0 floating, 1 integer, 2 enumerated */
    double pmin, pmax;   /* the parameter's own range */
    double value;        /* current real value */
    double normalized;   /* current value 0..1 over the parameter's range */
} t_parameter_map_target;

/* The curve: steps, exponent, then min + (zod - min) * x. */
double parameter_map_default_mapping(const t_parameter_mapinfo *m, double value);
/* The curve's x before the range: value through the steps and the exponent alone. The same for every mapping
   of the same steps and exponent, so an event driving several of them computes it once. */
double parameter_map_curve_position(int64_t steps, double exponent, double value);
/* The same with the step's width the caller keeps: unit is parameter_map_curve_unit(steps). */
double parameter_map_curve_position_unit(int64_t steps, double unit, double exponent, double value);
double parameter_map_curve_unit(int64_t steps);
/* The trigger mode's value: 0 with *out set, -1 for no action (a release outside momentary mode, an unreadable
   parameter, an unknown mode). */
long parameter_map_default_trigger(const t_parameter_mapinfo *m, const t_parameter_map_target *t, double *out,
                                   double value);
/* Pickup: 0 to go on with *value (perhaps changed), -1 to stop the event. Updates m->last. */
long parameter_map_apply_pickup(t_parameter_mapinfo *m, const t_parameter_map_target *t, double *value);
/* Relative: 0 to go on with *value (perhaps changed), -1 to stop the event. raw is the event's raw byte. */
long parameter_map_apply_relative(const t_parameter_mapinfo *m, const t_parameter_map_target *t, t_atom_long raw,
                                  double *value);

/* The feedback template (status, number, third byte) of a MIDI source name; 0 when it has none. */
long parameter_map_midievent_rawbytes_from_name(struct symbol *srcname, unsigned char bytes[3]);
/* The feedback messages of a MIDI mapping at the parameter's normalised value, with template bytes (data1,
   data2) of the last incoming notice or of parameter_map_midievent_rawbytes_from_name: up to two messages of
   three bytes, status without channel; answers their count (0 for none). */
long parameter_map_midievent_outgoing_calculate(struct symbol *srcname, double exponent, double normalized,
                                                const unsigned char templ[3], unsigned char out[2][3]);
/* The status byte for a port: status | (channel - offset), or -1 when that channel is not 0..15 on the port
   or the status is no channel-voice status (0x80..0xE0). */
long parameter_map_feedback_status(long status, t_atom_long channel, t_atom_long portoffset);

PLIX_EXTERN_C_END

#endif
