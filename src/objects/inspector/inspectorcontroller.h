/*
** The inspector controller (nobox class "inspectorcontroller"): shows the attributes of what a patcher view has
** selected (the boxes, or the view's patcher when nothing is) in an inspector box inside a small locked window
** patcher with the view selector above it. One window controller for the whole application follows the active
** patcher window in a floating window; one sidebar controller per window holder shows its window's selection
** in that window's sidebar. The controller also answers the inspector's commands of the menus and toolbar.
** Invariants: the inspected list holds live objects only (the controller hears each one's "free"); the inspector,
** tab and line boxes belong to the window patcher; a sidebar controller is in the holder table exactly while it
** lives and goes with the view it follows; the window controller stays until the application quits. Main thread.
*/
#ifndef PLIX_OBJECTS_INSPECTOR_INSPECTORCONTROLLER_H
#define PLIX_OBJECTS_INSPECTOR_INSPECTORCONTROLLER_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _objectlist;
struct _jinspector;
struct _qelem;
struct _dictionary;

typedef struct _inspectorcontroller {
    object ob;
    struct _objectlist *inspected;   /* owned: the boxes shown, or the one patcher */
    t_jpatcher *windowpatcher;       /* owned */
    object *windowview;              /* the window patcher's view (made here for a sidebar) */
    struct _jinspector *inspector;   /* in the window patcher, or null */
    object *app;                     /* the application object, heard for "activewindow" */
    object *followed;                /* the patcher view whose selection is shown */
    object *holder;                  /* the followed view's holder: the key of a sidebar controller */
    object *tab;
    char dragging;
    char intransaction;
    char selectionchanged;
    char details;                    /* "showattrdetails": always 0 */
    char settingtab;                 /* a first tab being chosen: its notice does not rebuild again */
    long showpatcher;                /* show the patcher's attributes with nothing selected */
    object *inspectedpatcher;        /* the patcher when the inspector shows it, else null */
    long tabnum;
    double tabheight;
    long sidebar;
    object *line;
    struct _qelem *selqelem;         /* the selection's notices of one gesture (a box each) checked once */
    long rebuilds;                   /* inspectors made so far */
    struct _dictionary *colwidths;   /* owned or null: the column widths kept when the window went out of view */
} t_inspectorcontroller;

/* Makes the class, the window controller and the four inspector preferences once. */
void inspectorcontroller_initclass(void);
/* Sets a controller up for the view's selection and shows it (focus: the "All" tab and the name's value in edit);
** with nothing selected it shows the patcher where it should. Answers the controller's window view (null when no
** view could be made). */
object *inspectorcontroller_open(object *view, long focus, long sidebar);
/* Chooses the controller of the view (sidebar: its holder's, made when missing; else the window controller) and
** shows those objects in it (none: empty). Answers that controller. */
t_inspectorcontroller *inspectorcontroller_setup(object *view, long count, object **objects, long sidebar);
void inspectorcontroller_vis(t_inspectorcontroller *x, long focus);
/* Rebuilds when the followed view's selection differs from what is shown (always with force). */
void inspectorcontroller_checkselection(t_inspectorcontroller *x, long force);
/* The window controller (null before the class is made), and the sidebar controller of a holder (or null). */
t_inspectorcontroller *inspectorcontroller_window(void);
t_inspectorcontroller *inspectorcontroller_forholder(object *holder);
/* The window rectangle the next window controller's window opens in (x, y, width, height). */
void inspectorcontroller_getsaverect(double *rect);
void inspectorcontroller_setsaverect(const double *rect);
/* The tab last chosen (-1: none), as the preference "inspector_tab" keeps it. */
long inspectorcontroller_lasttab(void);
void inspectorcontroller_setlasttab(long tab);
/* The window controller goes (the quit task; tests). */
void inspectorcontroller_shutdown(void);

PLIX_EXTERN_C_END

#endif
