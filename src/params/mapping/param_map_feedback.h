/*
** MIDI feedback of mapped parameters: after a MIDI event has moved a parameter, its value goes back out,
** 200 ms after the last movement, to every MIDI output port with the mapping flag, so that motorised faders and
** LED rings follow; a value changed by any other means goes out at once. One record per mapped parameter name
** of a table, each with its own clock.
** Invariants: records are made, fired and freed under one lock, so a clock firing on the scheduler never meets
** a record (or a table) being freed; only channel-voice messages leave, and a port whose channel range does
** not hold the mapping's channel gets nothing; the kept answer of parameter_map_feedback_reachable is never
** "no port" for a port generation or look-up other than the one it was drawn from, nor once a mapping has been
** stored since.
*/
#ifndef PLIX_PARAMS_MAPPING_PARAM_MAP_FEEDBACK_H
#define PLIX_PARAMS_MAPPING_PARAM_MAP_FEEDBACK_H

#include "kernel/types.h"
#include "params/mapping/param_map_apply.h"
#include "params/mapping/param_map_table.h"

PLIX_EXTERN_C_BEGIN

#define PARAMETER_MAP_FEEDBACK_DELAY_MS 200.

/* Sends the feedback of a MIDI source name at the parameter's normalised value to the flagged output ports:
   the number of three-byte messages sent. templ: status, number, third byte (the velocity of the last note). */
long parameter_map_feedback_send(struct symbol *srcname, double exponent, double normalized,
                                 const unsigned char templ[3]);
/* 1 when an echo could reach a port now: some MIDI output port has the mapping flag. The answer is kept until a
   port comes, goes or changes its flag (midiports_generation), the port look-up is replaced or a mapping is
   stored, so an event may ask it: an event that finds no such port neither reads the time nor arms its
   parameters' echoes, and a value changed by other means sends nothing. */
long parameter_map_feedback_reachable(void);
/* The kept answer is drawn again at the next question (a mapping was stored: its ports may have been flagged
   without a change told). */
void parameter_map_feedback_recheck(void);
/* The scheduler time the feedback clocks count in; read once per event. */
double parameter_map_feedback_now(void);
/* After a MIDI event set the mapping's parameter (raw: the event's byte; now: parameter_map_feedback_now at
   the event): its feedback in 200 ms. */
void parameter_map_feedback_arm(t_parameter_map_table *t, const t_parameter_mapinfo *m, t_atom_long raw, double now);

/* The feedback record of a MIDI mapping's parameter in its table, made with its clock on first need. It lasts
   until parameter_map_feedback_forget(t), so the table may keep it beside the mapping and arm it without a
   look-up. Null when it cannot be made. */
typedef struct _parameter_map_feedback_record t_parameter_map_feedback_record;
t_parameter_map_feedback_record *parameter_map_feedback_record(t_parameter_map_table *t, const t_parameter_mapinfo *m);
/* One parameter an event moved: its record and the mapping that moved it (read while the event runs). */
typedef struct _parameter_map_feedback_arming {
    t_parameter_map_feedback_record *record;
    const t_parameter_mapinfo *mapping;
} t_parameter_map_feedback_arming;
/* parameter_map_feedback_arm for n parameters one event moved, under one taking of the feedback lock. */
void parameter_map_feedback_arm_records(const t_parameter_map_feedback_arming *a, long n, t_atom_long raw,
                                        double now);
/* After the mapping's parameter changed by other means than a MIDI event of this mapping (the mouse, a
   message, a key): its value goes out on the next scheduler pass, unless an echo of a MIDI movement is still
   due (it sends the value in force then) or the change comes from this record's own sending. */
void parameter_map_feedback_process(t_parameter_map_table *t, const t_parameter_mapinfo *m);
/* The table's feedback records go, their clocks with them (before the table is freed); records handed out by
   parameter_map_feedback_record are gone from then on. */
void parameter_map_feedback_forget(t_parameter_map_table *t);

PLIX_EXTERN_C_END

#endif
