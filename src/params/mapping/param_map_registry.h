/*
** Where key and MIDI input enters the mappings: the registry object, a client of the global event notifier
** ("key", "keyup" and "midi" notices), turns each notice into a source event and hands it to every mapping
** table of the process. Invariants: tables join when made and leave before they are freed, under the
** registry's lock, so a notice arriving on the scheduler thread never reaches a table being freed; the 14-bit
** pairing memory belongs to the registry and is fed only by the MIDI notices' one thread.
*/
#ifndef PLIX_PARAMS_MAPPING_PARAM_MAP_REGISTRY_H
#define PLIX_PARAMS_MAPPING_PARAM_MAP_REGISTRY_H

#include "kernel/types.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_map_table.h"

PLIX_EXTERN_C_BEGIN

/* Makes the registry and attaches it to the event notifier; once. 0, or -1. */
long parameter_map_registry_init(void);
/* A table joins or leaves the tables events are handed to. */
void parameter_map_registry_add(t_parameter_map_table *t);
void parameter_map_registry_remove(t_parameter_map_table *t);
/* Hands an event to every table: 1 when some table set a parameter, 0 when none did. */
long parameter_map_registry_sourceevent(struct symbol *kind, struct symbol *srcname, t_atom_long raw, double value,
                                        long flags);
/* A key notice (the event notifier's four values: character, key code, modifiers, project key code). */
long parameter_map_registry_key(const long values[4], long down);
/* A MIDI notice: -1 for a kind that makes no event. */
long parameter_map_registry_midi(const t_midi_eventnotification *notice);

PLIX_EXTERN_C_END

#endif
