/*
** The snapshot menu, in two forms. The box class "toolbarsnapshotmenu" ("box") draws nothing itself: in each view
** it lays an invisible ToolbarSnapshotMenuComponent over its box that pops up the snapshots of its
** "snapshotobject". The toolbar control of the same name ("nobox") shows a ToolbarSnapshotListComponent for the
** snapshot list of its item's top-level patcher. Both refill their menu whenever the list changes
** ("snapshotlistchanged"), and only then. Invariants: each observes its snapshot object (and the box its view)
** while it holds it and forgets one that goes first. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_TOOLBARSNAPSHOTMENU_H
#define PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_TOOLBARSNAPSHOTMENU_H

#include "patcher/patcher_records.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"

class ToolbarSnapshotMenuComponent;
class ToolbarSnapshotListComponent;

/* The box. */
typedef struct _toolbarsnapshotmenu {
    t_jbox s_box;
    juce::Component::SafePointer<ToolbarSnapshotMenuComponent> *s_component;  /* owned pointer; the view owns the
                                                                                component */
    object *s_view;        /* the view attached to; null when none */
    char s_visible;        /* "visible" */
    object *s_snapshots;   /* "snapshotobject", observed; may be null */
    t_atom_long s_fills;   /* how often the menu was filled (read by tests) */
} t_toolbarsnapshotmenu;

/* The toolbar control. */
typedef struct _snapshotmenucontrol {
    t_toolbarcontrol s_base;
    object *s_snapshots;   /* the top-level patcher's snapshot list, observed; may be null */
    t_atom_long s_fills;
} t_snapshotmenucontrol;

/* Both classes, once. */
void toolbarsnapshotmenu_initclass(void);
/* The box's component in its last view (null when none is shown). */
ToolbarSnapshotMenuComponent *toolbarsnapshotmenu_getcomponent(t_toolbarsnapshotmenu *x);
/* The choice of a value (what the component's choice sends as "itemselected"). */
void toolbarsnapshotmenu_itemselected(t_toolbarsnapshotmenu *x, long value);

#endif
