/*
** The console's window controller ("plixwindowcontroller" in "nobox"): one for the standalone console window
** and one for the console pane of each patcher window's sidebar. Each builds a small locked patcher holding a
** viewer box ("plixviewerbox", varname "theplixviewer") and its search rows, shows it in a patcher view whose
** owner it is, carries the console's commands with their menu marks, turns the search rows into the view's
** filters, follows the active patcher of a sidebar's window, writes the console's text and keeps the console
** preferences (window place, font, queue sizes).
** Invariants: at most one standalone controller; a controller lives exactly as long as its console patcher
** (the patcher's "free" frees it); the viewer box and the search rows belong to that patcher; the standard-
** output mirror is on exactly while no controller shows a view. Main thread only (but clearall).
*/
#ifndef PLIX_UI_WINDOWS_CONSOLE_PLIXWINDOWCONTROLLER_H
#define PLIX_UI_WINDOWS_CONSOLE_PLIXWINDOWCONTROLLER_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

#include <vector>

struct _clock;
struct _searchrow;
class PlixWindowControllerComponentListener;

typedef struct _plixwindowcontroller {
    object c_ob;
    t_jpatcher *c_patcher;       /* attribute "patcher": the console patcher */
    object *c_windowview;        /* attribute "patcherview": the view that shows it */
    object *c_rootpatcher;       /* attribute "rootpatcher": the patcher window's (sidebar only) */
    object *c_rootpatcherview;   /* attribute "rootpatcherview": the window's root view (sidebar only) */
    object *c_viewerbox;         /* the console patcher's viewer box */
    object *c_activeview;        /* attribute "activeview": the view a command acts for, during the command */
    struct _clock *c_saveclock;  /* saves the preferences 500 ms after the window last moved */
    char c_sidebar;
    char c_showonlyerrors;
    char c_sidebarpatcher;       /* the sidebar shows only the active patcher's rows */
    char c_menubusy;             /* a search row's menu is up */
    char c_now;                  /* attribute "now": new rows scroll the list to its end */
    char c_showtimestamps;       /* attribute "showtimestamps" */
    char c_shown;                /* counted among the views that switch the standard-output mirror off */
    std::vector<struct _searchrow *> *c_rows;   /* top to bottom */
    PlixWindowControllerComponentListener *c_listener;   /* standalone window only */
} t_plixwindowcontroller;

PLIX_EXTERN_C_BEGIN

/* The class with its commands, attributes, the search-row class, the five preferences and the quit task. */
void plixwindowcontroller_initclass(void);
/* Fills the seams of the layers below with the console window's calls (the windows' start-up). */
void plixwindowcontroller_fillseams(void);

t_plixwindowcontroller *plixwindowcontroller_new(long sidebar);
/* Makes the standalone controller when there is none, shows its window, turns "plixatstartup" on. */
void plixwindowcontroller_showstandalone(void);
/* A new sidebar controller, shown: its window view (the drawer's console pane). */
object *plixwindowcontroller_drawer(void);
/* The sidebar of the object's patcher window shows the console with only that object's rows. */
void plixwindow_showoutput(object *x);
/* The print object's "Show Console": the standalone window. */
void plixwindowcontroller_showconsole(void);
/* The application's active window's command target, or null. */
object *plixwindowcontroller_activepatcherview(void);
/* With a root patcher view its current tab's view, else null; and that view's patcher. */
object *plixwindowcontroller_getactivepatcherview(t_plixwindowcontroller *x);
object *plixwindowcontroller_getactivepatcher(t_plixwindowcontroller *x);
/* The console patcher's first view's window, or null. */
object *plixwindowcontroller_getwind(t_plixwindowcontroller *x);
/* For no controller or the standalone one, keeps the font as the console font; then the viewer box's. */
void plixwindowcontroller_setfont(t_plixwindowcontroller *x, symbol *name, double size);
/* Every search row goes; one Object row for the object is put at the top; the filters follow. */
void plixwindowcontroller_filterbyobject(t_plixwindowcontroller *x, object *o);
/* The search rows become the model's patcher, class and object filters. */
void plixwindowcontroller_searchchanged(t_plixwindowcontroller *x);
void plixwindowcontroller_updateactivepatcher(t_plixwindowcontroller *x, object *patcher);
/* Lays the search rows and the viewer box out to the window view's rectangle. */
void plixwindowcontroller_resized(t_plixwindowcontroller *x);
/* A new search row below after (the top without); the row. */
struct _searchrow *plixwindowcontroller_insertsearchrow(t_plixwindowcontroller *x, struct _searchrow *after);
/* -1 for a row not in the list; else it and its boxes go. */
long plixwindowcontroller_deletesearchrow(t_plixwindowcontroller *x, struct _searchrow *row);
/* The standalone controller, or null. */
t_plixwindowcontroller *plixwindowcontroller_standalone(void);
/* The controller of an object: x itself when it is one, else null. */
t_plixwindowcontroller *plixwindowcontroller_cast(object *x);
/* Frees the standalone controller (the quit task). */
void plixwindowcontroller_shutdown(void);
/* How many controllers show a view now (the mirror is on while none does). */
long plixwindowcontroller_shownviews(void);

/* The commands' text form of the rows the viewer box shows, written as UTF-8 (see "saveto"): 0, or the file
** layer's error; an empty console writes an empty file. */
t_plixerr plixwindowcontroller_saveto(t_plixwindowcontroller *x, const char *filename, short path);

PLIX_EXTERN_C_END

#endif
