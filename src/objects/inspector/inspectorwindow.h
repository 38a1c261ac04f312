/*
** The pieces every inspector window shares: the window patcher, the view selector (a tab box named "Basic", the owner's common
** tab, "Recent" and "All", with a thin line under it when the line box class exists) and the layout of the
** selector, the line and the inspector box within the window view's rectangle.
** Invariants: the selector always has the four tabs in that order; the layout puts the selector at the top,
** tab height high, and the inspector right under it, together filling the view. Main thread only.
*/
#ifndef PLIX_OBJECTS_INSPECTOR_INSPECTORWINDOW_H
#define PLIX_OBJECTS_INSPECTOR_INSPECTORWINDOW_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

/* The window patcher of an inspector: locked, without scroll bars or editing, titled "inspector", in the rectangle
** (x, y, width, height) or (200, 200, 500, 400) when rect is null or its width 0, with the toolbar of that id and
** the box named "insp" taking the keyboard; its window has no menu of its own. The owner is attached to it.
** Null when the patcher cannot be made. */
t_jpatcher *inspector_makepatcher(object *owner, const double *rect, symbol *toolbarid);
/* The tab box made in the patcher across its width, tab height high, the common tab named by the owner's
** "getcommontabname" answer ("Layout" without one); with lineout, the line box under it too (null when its
** class is missing). Extra is more construction text (null: none). Null when the tab box cannot be made. */
object *inspector_maketab(object *owner, t_jpatcher *patcher, object **lineout, const char *extra, double tabheight);
/* The tab box at (0, 0, W, tab height), the line at (0, tab height - 1, W, 2) and the inspector at
** (0, tab height, W, H - tab height) for a view W by H; any of the three may be null. */
void inspector_layout(double width, double height, object *inspector, object *tab, double tabheight, object *line);

struct _jinspector;
struct _dictionary;
/* The widths of the inspector's columns by column name, in a new dictionary (null without an inspector). */
struct _dictionary *inspector_columnwidths(struct _jinspector *inspector);
/* Gives the inspector's columns the widths the dictionary names (each within the column's own limits). */
void inspector_setcolumnwidths(struct _jinspector *inspector, struct _dictionary *widths);

PLIX_EXTERN_C_END

#endif
