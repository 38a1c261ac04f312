/*
** "patcherbrowser": the file-browser panel of one patcher view (its target), browsing one category of the
** browser through the category's owner. It holds its boxes in a patcher of its own: a label, a search field,
** a details box and the two result boxes it controls (the results list or grid and the filter-tab list),
** which find it through "__patcherbrowser__" while it makes them and ask it for every row by messages of their
** prefix ("results_" and "filtertab_"). It sends its queries to the browser model shared by every panel and
** takes the model's results; a row double-clicked or dragged lands in the target's patcher; a search can be
** handed to the browser window's file pane ("#browse/" and the encoded text). Beside its label, an owner that
** names two views ("viewcontrol") gets the row that switches between them by clicks: each side a name, a mark
** and a click area. While open the panel lays a click screen over its target's window; a click on it closes
** the panel (unless a subcategory menu is open).
** Invariants: at most one panel per target view (the registry); every message is a typed call, never
** callable by message; `extra` is always a dictionary the panel owns; `resultsdict` is the model's current
** results (the model hands every client its new results before it frees the old) or null; a row, tab or result
** beyond the current counts answers null, 0 or the empty text; the panel keeps its own menu command, never
** read from the category; the click screen it put up goes with it, and one another object put up stays.
** Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FILEBROWSER_PATCHERBROWSER_H
#define PLIX_UI_WINDOWS_FILEBROWSER_PATCHERBROWSER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _patcherbrowser;

/* Registers "patcherbrowser" ("box") and "browserdragger" ("nobox"); once. */
void patcherbrowser_initclass(void);

/* Opens a panel for the view on the category (an owner's registration key, such as "browser_images") in the
   class namespace (null: "box"), with the menu command to check while it is open (may be null). The panel,
   or null when the category has no owner; a view that has a panel already keeps it and gets it back. */
object *patcherbrowser_open(object *target, symbol *category, symbol *classnamespace, symbol *menucommand);
/* The menu's "File Browser" from a window: a panel for the patcher view the window shows, on the category when
   it names an owner's key (null or empty: "browser_audio"). 1 when it opened (or the view has one), 0 when the
   window shows no patcher view or no owner serves the category. */
long patcherbrowser_openforwindow(object *window, symbol *category);
/* The panel registered for the view, or null. */
object *patcherbrowser_visiblefortarget(object *target);

/* The panel's boxes and state, for its callers and tests. */
object *patcherbrowser_resultsbox(object *panel);
object *patcherbrowser_tabbox(object *panel);
object *patcherbrowser_detailsbox(object *panel);
object *patcherbrowser_labelbox(object *panel);
/* The mark of a view choice (list 1: the list's, 0: the grid's), or null without the view-control row. */
object *patcherbrowser_viewmark(object *panel, long list);
object *patcherbrowser_searchfield(object *panel);
object *patcherbrowser_panelview(object *panel);
object *patcherbrowser_panelpatcher(object *panel);
symbol *patcherbrowser_menucommand(object *panel);
/* The key of the run-wide tab memory for a category: "patcherbrowser_<category>_selectedtab". */
symbol *patcherbrowser_tabkey(symbol *category);
/* The text that creates the results box: "@plixclass <class> @controllername __patcherbrowser__ @kind <kind>
   @fontsize 11 @fontname <font, quoted when it holds a space> ...". */
void patcherbrowser_resultstext(symbol *cls, symbol *kind, const char *font, long multiselect, const double bg[4],
                                char *out, long size);
/* The position of each box for a panel of width w and height h (x, y, width, height), as the layout puts it. */
void patcherbrowser_layout(object *panel, double w, double h);

PLIX_EXTERN_C_END

#endif
