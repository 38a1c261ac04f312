/*
** The mapping table of a top-level patcher, kept in the patcher's extra table under "##parameter_maps##" as an
** object of class "_parameter_map" (freed with the patcher), and the calls the patcher layer makes of it: the
** mapping edits' direct changes (create, delete, update, the whole state) and the patcher form saved and read.
** Invariants: one table per top-level patcher, reached from any patcher inside it; parameters are reached
** through the top-level patcher's hub by long name.
*/
#ifndef PLIX_PARAMS_MAPPING_PARAM_MAP_PATCHER_H
#define PLIX_PARAMS_MAPPING_PARAM_MAP_PATCHER_H

#include "kernel/types.h"
#include "params/mapping/param_map_table.h"

PLIX_EXTERN_C_BEGIN

struct _jpatcher;
struct _dictionary;

/* Registers the class and fills the patcher layer's mapping seams; once. 0, or -1. */
long parameter_map_init(void);
/* The table of the patcher's top-level patcher; made when missing and create is set. */
t_parameter_map_table *parameter_map_frompatcher(object *patcher, long create);
/* The object of class "_parameter_map" holding the table, which the table's clients (the mappings window)
   attach to and hear the table's notices from; null for a table no patcher holds. */
object *parameter_map_tableobject(t_parameter_map_table *t);

/* The hub's word that a parameter of the patcher changed its value (by any means): a parameter with a "midi"
   mapping sends its value back to the flagged MIDI outputs. Any thread; 0. */
long parameter_map_valueof_set(object *patcher, struct symbol *name);

/* The direct changes of the mapping edits (full record dictionaries): 0, or -1 when refused. */
t_plixerr parameter_map_docreate_direct(struct _jpatcher *p, struct _dictionary *mapping);
t_plixerr parameter_map_dodelete_direct(struct _jpatcher *p, struct _dictionary *mapping);
t_plixerr parameter_map_doupdate_direct(struct _jpatcher *p, struct _dictionary *first, struct _dictionary *second);
/* The whole state: "parameter_map" always written (empty when there is none), so that a state taken from an
   empty table gives the empty table back. */
t_plixerr parameter_map_state_appendtodictionary(struct _jpatcher *p, struct _dictionary *state);
t_plixerr parameter_map_state_fromdictionary(struct _jpatcher *p, struct _dictionary *state, long check);

/* Writes the patcher's mappings as a mapping file (an empty "parameter_map" when there are none): 0 or an error. */
t_plixerr parameter_map_savemappings(struct _jpatcher *p, const char *filename, short path);
/* Reads a mapping file into the patcher's mappings as one undoable step ("mapping_state"): 0; -1 when the file
   cannot be read, -2 when it is refused (posted), -3 when the change is refused. A file without
   "parameter_map" changes nothing and records nothing. */
t_plixerr parameter_map_loadmappings(struct _jpatcher *p, const char *filename, short path);

PLIX_EXTERN_C_END

#endif
