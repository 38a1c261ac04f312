/*
** The reference sidebar ("refbarwindow" in "nobox"): behind the reference tab of a patcher window's drawer. It
** owns a small locked documentation patcher (a title line, a reference list and a details panel) whose view
** the drawer shows, follows the selection of the owner window's current tab, keeps a back and forward history,
** filters the list from the search bar and answers the sidebar toolbar's commands. Invariants: the patcher,
** the views, the owner, the application object and the list are attached by pointer and forgotten on their
** free notices; the sidebar and its patcher free each other exactly once, in either order; class information
** is asked of the cache each time it is read, never kept across an invalidation. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_REFBAR_REFBARWINDOW_H
#define PLIX_UI_WINDOWS_REFBAR_REFBARWINDOW_H

#include "kernel/types.h"

#include <string>

/* Registers "refbarwindow" in "nobox" (once). */
void refbarwindow_initclass(void);

/* The drawer's reference pane: a sidebar made for the name, its reference page (null: none) and the owner
   view, answering its patcher view: the one it handed the owner ("setdocwindowview") as it was made, else
   that of "makepatcherview" 1; null when none can be made. */
object *refbarwindow_makeview(symbol *name, symbol *refpage, object *owner);

/* What the sidebar holds now, for tests: the object name and reference page name ("" for none), the title
   line's text, the details' text, the history sizes and how many times it has read the followed view's
   selection (once an event turn at most, however many notices the turn brought). */
struct RefbarWindowState {
    std::string objectname, refpagename, title, details;
    long back = 0, forward = 0;
    long selectionreads = 0;
};
RefbarWindowState refbarwindow_state(object *x);

/* The sidebar's boxes, for tests: "title", "list", "details" or "frame"; null when it has none or x is no
   sidebar. */
object *refbarwindow_box(object *x, const char *which);

#endif
