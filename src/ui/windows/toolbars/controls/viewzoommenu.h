/*
** The kernel class "viewzoommenu" ("nobox"): the toolbar zoom menu's model. It observes the view of its item
** (its "zoomfactor") and the application object (its "activewindow", to follow the window the toolbar now
** serves) and keeps the zoom the component shows. Invariants: attached to the observed view from its making
** (or the last switch) until its free; the component, when made, shows the stored zoom. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_VIEWZOOMMENU_H
#define PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_VIEWZOOMMENU_H

#include "ui/windows/toolbars/controls/toolbarcontrol.h"

typedef struct _viewzoommenu {
    t_toolbarcontrol z_base;
    object *z_view;     /* the observed view; not owned */
    object *z_app;      /* the application object attached to; not owned */
    double z_zoom;
} t_viewzoommenu;

void viewzoommenu_initclass(void);
/* "createcomponent": a new ToolbarViewZoomMenuComponent showing the stored zoom, through out. */
void viewzoommenu_createcomponent(t_viewzoommenu *x, juce::Component **out);
void *viewzoommenu_notify(t_viewzoommenu *x, symbol *s, symbol *msg, void *sender, void *data);

#endif
