/*
** A patcher's mapping table: the mappings of each kind by parameter name, and the same records by source name,
** under one spinning reader-writer lock; applying a source event to every active mapping of its source; the
** patcher form read and written; and following parameters that are renamed, change range or go away.
** Parameters are reached through a t_parameter_map_access (by long name): the hub's, or a caller's own.
** Invariants: for each kind a parameter has at most one mapping; each record is reachable by (kind, parameter)
** and by (kind, source, parameter) and is freed only after the source entry no longer names it; events take
** the read lock, every change the write lock; nothing here walks a patcher.
*/
#ifndef PLIX_PARAMS_MAPPING_PARAM_MAP_TABLE_H
#define PLIX_PARAMS_MAPPING_PARAM_MAP_TABLE_H

#include "kernel/types.h"
#include "params/mapping/param_map_apply.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* How the table reaches parameters by long name. get: 0 with the parameter read; set: 0 when the real value was
   set. */
typedef struct _parameter_map_access {
    long (*get)(void *ctx, struct symbol *dstname, t_parameter_map_target *out);
    long (*set)(void *ctx, struct symbol *dstname, double real);
    void *ctx;
} t_parameter_map_access;

/* The access through the parameter hub of a patcher (ctx is the patcher). */
t_parameter_map_access parameter_map_hub_access(object *patcher);
/* The hub's parameters of a patcher by long name (kind 1 of object_parameter_value_set, no report). */
long parameter_map_hub_get(void *patcher, struct symbol *dstname, t_parameter_map_target *out);
long parameter_map_hub_set(void *patcher, struct symbol *dstname, double real);

typedef struct _parameter_map_table t_parameter_map_table;

t_parameter_map_table *parameter_map_table_new(object *owner, const t_parameter_map_access *access);
void parameter_map_table_free(t_parameter_map_table *t);

/* Stores a copy of the record, replacing the mapping of its kind and parameter. -1 for an unknown kind or an
   empty source or parameter name. */
long parameter_map_table_store(t_parameter_map_table *t, const t_parameter_mapinfo *m);
/* Deletes the mapping of the kind and parameter: 0, or -1 when there is none. */
long parameter_map_table_delete(t_parameter_map_table *t, struct symbol *kind, struct symbol *dstname);
/* A copy of the mapping of the kind and parameter: 0, or -1 when there is none. */
long parameter_map_table_lookup(t_parameter_map_table *t, struct symbol *kind, struct symbol *dstname,
                                t_parameter_mapinfo *out);
/* A parameter's value changed by any means: when it has a "midi" mapping its value goes out to the flagged
   MIDI outputs at once (param_map_feedback.h); with no flagged output nothing is done. Any thread. */
void parameter_map_table_valuechanged(t_parameter_map_table *t, struct symbol *dstname);
/* How many parameters the kind maps; how many the source drives. */
long parameter_map_table_count(t_parameter_map_table *t, struct symbol *kind);
long parameter_map_table_count_source(t_parameter_map_table *t, struct symbol *kind, struct symbol *srcname);
void parameter_map_table_clear(t_parameter_map_table *t);

/* Applies an event of the kind's source to every active mapping of it (pickup, relative, the kind's own map,
   then the curve or the trigger) and sets the parameters, arming the echoes of what MIDI moved when some MIDI
   output takes them (parameter_map_feedback_reachable). flags -1: the kind's own. Answers 1 when some mapping
   set its parameter, 0 when none did. */
long parameter_map_table_event(t_parameter_map_table *t, struct symbol *kind, struct symbol *srcname,
                               t_atom_long raw, double value, long flags);

/* Adds "parameter_map" (kind -> parameter -> short record) to d when the table holds a mapping. */
void parameter_map_table_appendtodictionary(t_parameter_map_table *t, struct _dictionary *d);
/* Replaces the whole table with the "parameter_map" of d, after checking all of it (param_mapinfo.h): 0, -1
   when d has no "parameter_map" (nothing changes), -2 when it is refused (nothing changes). With check set,
   mappings of parameters the access cannot read are left out. */
long parameter_map_table_fromdictionary(t_parameter_map_table *t, struct _dictionary *d, long check);

/* A parameter renamed: its mappings of every kind move to the new name. */
void parameter_map_table_rename(t_parameter_map_table *t, struct symbol *oldname, struct symbol *newname);
/* A parameter's range changed: mappings reaching outside it are set to it, keeping their direction. */
void parameter_map_table_range(t_parameter_map_table *t, struct symbol *dstname, double pmin, double pmax);
/* A parameter gone: its mappings of every kind are deleted. */
void parameter_map_table_forget(t_parameter_map_table *t, struct symbol *dstname);

/* Mapping mode: on, with its kind (null while off). Not saved; a new table is off. */
void parameter_map_table_setmode(t_parameter_map_table *t, long on, struct symbol *kind);
long parameter_map_table_getmode(t_parameter_map_table *t, struct symbol **kind);
/* The top-level patcher the table belongs to. */
object *parameter_map_table_owner(t_parameter_map_table *t);
/* The learning step run before an event is applied while the mode is on: 1 when it took the event. */
typedef long (*t_parameter_map_learnfn)(t_parameter_map_table *t, struct symbol *kind, struct symbol *srcname,
                                        long flags);
void parameter_map_table_setlearn(t_parameter_map_table *t, t_parameter_map_learnfn fn);

PLIX_EXTERN_C_END

#endif
