/*
** Mapping mode (learn mode) of a top-level patcher's mapping table and the calls other layers make of it:
** switching the mode, which tells every view of every patcher inside; the learning focus, which the views
** keep; learning from an event (a new mapping, a re-assigned one, or Backspace deleting one, each an undoable
** step); the parameter questions by box; and the "mappings" box class.
** Invariants: the mode is on only with a registered kind ("midi" or "key"); an event learns only while the
** mode is on and a view has a focus box carrying a mappable parameter; every learnt change goes through the
** patcher's editing controller, so it is undone like any edit. Main thread, except that an event arriving on
** another thread is handed to the main thread before it learns.
*/
#ifndef PLIX_PARAMS_MAPPING_PARAM_MAP_LEARN_H
#define PLIX_PARAMS_MAPPING_PARAM_MAP_LEARN_H

#include "kernel/types.h"
#include "params/mapping/param_map_table.h"

PLIX_EXTERN_C_BEGIN

struct _jrgb;

/* Registers the "mappings" box class; once. 0, or -1. */
long parameter_mapobj_init(void);

/* ---- The table ---- */
/* Switches the mode: 0, or -1 when switching on with a kind that is not registered. Switching on tells the
   table's clients (parameter_map_tableobject) "updatefilter" with the kind as data. */
long parameter_map_enablemapping(t_parameter_map_table *t, struct symbol *kind, long on);
/* Whether the mode is on; *kind the empty symbol, then the mode's kind; *colour the kind's colour. */
long parameter_map_doismapping(t_parameter_map_table *t, struct symbol **kind, struct _jrgb *colour);
/* Moves the learning focus of every view to the box carrying the parameter (null clears it). */
void parameter_map_dosetlearning_forparameter(t_parameter_map_table *t, struct symbol *name);
/* The learning step of an event: 1 when it learnt (the event moves nothing), 0 when it goes on. */
long parameter_map_learn_event(t_parameter_map_table *t, struct symbol *kind, struct symbol *srcname, long flags);

/* ---- By any object of the patcher ---- */
long parameter_map_ismapping(object *patcher, struct symbol **kind, struct _jrgb *colour);
void parameter_map_mappingenabled(object *patcher, struct symbol *kind, long on);
void parameter_map_setlearning_forparameter(object *patcher, struct symbol *name);
/* A new mappings window of the patcher's top-level patcher, filled, with no view yet: its "makepatcherview" 1
   gives a sidebar's pane view, which then holds it. Null without a mapping table or a window. Main thread. */
object *parameter_map_showmappings(object *patcher);
/* Deletes the mapping of the kind for the parameter, as an undoable step. */
void parameter_map_deletemap_forsource(object *patcher, struct symbol *kind, struct symbol *name);
/* Whether the box's parameter has a mapping of the kind. */
long parameter_map_boxismapped(object *patcher, object *box, struct symbol *kind);
/* The learning focus box of the patcher's views: the first view's answer, patchers in traversal order. */
object *parameter_map_getlearning(object *patcher);

/* ---- Parameters by box ---- */
/* The parameter record of the box's object (or of the box): null unless Float, Int or Enum and not orphaned. */
object *parameter_api_getparameter(object *patcher, object *box);
long parameter_api_objectisparameter(object *patcher, object *box);
long parameter_api_objectismappable(object *patcher, object *box, long allowothers);
long parameter_api_getparameterenablestate(object *patcher, object *box);
struct symbol *parameter_api_getparamname(object *patcher, object *box);

PLIX_EXTERN_C_END

#endif
