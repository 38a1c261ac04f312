/*
** The parameter windows: the parameters window ("param_hub_window", "nobox") listing every parameter of one
** hub in a table box ("param_hub_windata", "box"), and the banks window ("param_banks_window", "nobox") listing
** the banks of a host device's hub in its table box ("param_banks_windata", "box"), and the mappings window
** ("parameter_map_window", "nobox") listing the MIDI or key mappings of a top-level patcher in its table box
** ("parameter_map_windata", "box") under a tab box choosing the kind. Each window is a locked
** patcher holding its one table box, whose data view asks the box for every cell.
** Invariants: a parameters table row is a record of the hub's list, and it goes on the hub's "param_remove",
** which the hub sends from the record's own free notice, before any repaint or edit reaches it; a banks table row is the box's own
** copy of a bank, replaced whole on each refill, so no row points into the hub's list; a mappings table row
** is likewise the box's own copy of a mapping, replaced whole on each "updatewindow" of the mapping table.
** Main thread only.
*/
#ifndef PLIX_PARAMS_WINDOWS_PARAM_WINDOWS_H
#define PLIX_PARAMS_WINDOWS_PARAM_WINDOWS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _param_hub;
struct _param_object;
struct _jdataview;
struct _jpatcher;

/* The six classes; once (later calls do nothing). */
void param_windows_init(void);
void param_hub_window_initclass(void);
void param_banks_window_initclass(void);
void parameter_map_window_initclass(void);

/* ---- The parameters window ---- */
/* A new window of the hub, shown, not filled; null when it could not be made. */
object *param_hub_window_new(struct _param_hub *hub);
/* Adds the records as rows (each enabled unless orphaned, its cells' enabled state set). */
void param_hub_window_addsomerows(object *window, long count, struct _param_object **records);
/* The window's patcher, table box and data view; null when gone. */
struct _jpatcher *param_hub_window_getpatcher(object *window);
object *param_hub_window_getviewer(object *window);
struct _jdataview *param_hub_window_getdataview(object *window);
/* The remembered rectangle (x, y, width, height) the next parameters window opens at. */
void param_hub_window_getdefrect(double *rect);

/* ---- The banks window ---- */
/* Opens the hub's banks window, or brings it forward ("showbankswindow"); nothing without a bank list. */
void param_banks_window_show(struct _param_hub *hub);
struct _jpatcher *param_banks_window_getpatcher(object *window);
object *param_banks_window_getviewer(object *window);
struct _jdataview *param_banks_window_getdataview(object *window);
void param_banks_window_getdefrect(double *rect);

/* ---- The mappings window ---- */
/* Opens the mappings window of the patcher's top-level patcher, or brings it forward: the window object, or
   null when it could not be made. Main thread. */
object *parameter_map_window_open(object *patcher);
/* A new mappings window of the top-level patcher, filled, with no view: "makepatcherview" 1 makes the view a
   sidebar shows (a view without a window of its own, which then holds the window and frees it with itself), 0
   one with a window of its own, not shown yet. Not the patcher's one window of its own; null when it could not
   be made. Main thread. */
object *parameter_map_window_new(object *patcher);
/* The window's own patcher, its data view, its tab box and the kind it shows; null when gone. */
struct _jpatcher *parameter_map_window_getpatcher(object *window);
struct _jdataview *parameter_map_window_getdataview(object *window);
object *parameter_map_window_gettab(object *window);
struct symbol *parameter_map_window_getfilter(object *window);

PLIX_EXTERN_C_END

#endif
