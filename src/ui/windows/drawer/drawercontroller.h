/*
** The sidebar drawer controller ("drawercontroller" in "nobox"): one per patcher view that heads a window. It
** keeps which pane the drawer shows, makes each pane on first use (through the panes' seam record) and asks the
** view to show it ("opendrawerwithpatcherview"); it carries the drawer's width (the view's own, else one width
** shared by every window) and the two "shows sidebar" preferences. Invariants: the owner and the active view
** are attached by pointer and forgotten on their free notices, never touched after; the panes it made are
** closed when it goes (the inspector is not its own). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_DRAWER_DRAWERCONTROLLER_H
#define PLIX_UI_WINDOWS_DRAWER_DRAWERCONTROLLER_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

typedef struct _drawercontroller {
    object d_ob;
    void *d_obex;
    object *d_owner;          /* the patcher view served; null once it is freed */
    object *d_consoleview;    /* the panes, made on first use */
    object *d_inspector;      /* the inspector pane answered last (its controller closes it, not this) */
    object *d_referenceview;
    object *d_mappingsview;
    object *d_searchview;
    object *d_lessonsview;
    object *d_snapshotsview;
    object *d_activeview;     /* attribute "activeview": the pane shown now */
    symbol *d_activeviewname; /* attribute "activeviewname": its title */
} t_drawercontroller;

PLIX_EXTERN_C_BEGIN

/* The shared drawer width's start (pixels) and the titles of the seven tabs, in order. */
#define DRAWERCONTROLLER_DEFAULTWIDTH 400
#define DRAWERCONTROLLER_TABCOUNT 7

/* The "shows sidebar" preferences (both on at first). */
extern char g_drawercontroller_newpatchershowsdrawer;
extern char g_drawercontroller_helppatchershowsdrawer;

/* Makes the class (once) with its attributes, the tab titles and the preferences. */
void drawercontroller_initclass(void);
void drawercontroller_initpreferences(void);
/* Fills the view's sidebar seams with the functions below. */
void drawercontroller_fillseams(void);

/* A controller for the view (the class made on first use), attached to it. */
object *drawercontroller_new(object *view);
/* "Inspector" when the owner view has the command "dialog" enabled, else the console's title "Plix". */
symbol *drawercontroller_defaulttab(object *controller);
/* A click on the tab of that title (also the drawer opening without a pane). */
void drawercontroller_clicked(object *controller, symbol *title);
object *drawercontroller_inspector(object *controller, long flag);
void drawercontroller_reference(object *controller);
/* The box's "reference": the reference tab of the window showing the box's patcher, on the class of the box's
   object; said when no window shows it. */
void drawercontroller_reference_forbox(t_jbox *b);
/* A view's "setdocwindowview": the view becomes the reference tab's pane (the one it replaces is closed) and shows. */
void drawercontroller_setdocview(object *controller, object *view);
void drawercontroller_plixwindow(object *controller);
void drawercontroller_lessons(object *controller);
void drawercontroller_snapshots(object *controller);
void drawercontroller_mappings(object *controller);
void drawercontroller_search(object *controller);
/* Asks the owner view to show the pane view in the drawer; nothing without an owner or view. */
void drawercontroller_openview(object *controller, object *view);

/* The width shared by windows whose view has no width of its own. */
t_atom_long drawercontroller_sharedwidth(void);
void drawercontroller_setsharedwidth(t_atom_long width);
/* The tab titles (translated), in order. */
symbol *drawercontroller_tabtitle(long index);

PLIX_EXTERN_C_END

#endif
