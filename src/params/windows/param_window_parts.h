/*
** What the three parameter windows (param_windows.h) share: their locked window patcher, their table box's data
** view and its colours, and the box filling its patcher. Main thread only.
*/
#pragma once

#include "kernel/containers/dictionary.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"

/* A locked patcher without scroll bars, made from a patcher dictionary, which is freed here; null when none could
   be made. */
t_jpatcher *param_window_newpatcher(t_dictionary *d);

/* A data view for the table box client: sized with its patcher, rows of rowheight; null when none could be made. */
t_jdataview *param_window_newdataview(object *client, double rowheight);

/* The data view's colours linked to the inspector's (they follow the theme; set after the view's own colours, they
   take their place). */
void param_window_linkcolours(t_jdataview *dv);

/* The box's font name and size on the data view, those it has. */
void param_window_setfont(t_jdataview *dv, t_jbox *box);

/* The table box fills its patcher from its top-left corner on: its size becomes the container's less that corner,
   written to newwidth and newheight too (either may be null). */
void param_window_fitbox(t_jbox *box, double *newwidth, double *newheight, double width, double height);
