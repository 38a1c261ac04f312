/*
** The kernel class "toolbarautosavesnapshot" ("nobox"): the autosave toggle's model. It observes its item's view
** and that view's owner (a parameter or snapshot window), shows the owner's autosave state in the check box and
** sets it when the box is clicked; a view without an owner leaves the box unchecked and its clicks reach nothing.
** Invariants: the owner observed is always the observed view's "owner" as last announced; an observed object
** that goes first is forgotten. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_TOOLBARAUTOSAVESNAPSHOT_H
#define PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_TOOLBARAUTOSAVESNAPSHOT_H

#include "ui/windows/toolbars/controls/toolbarcontrol.h"

typedef struct _toolbarautosavesnapshot {
    t_toolbarcontrol a_base;
    object *a_view;    /* observed; not owned */
    object *a_owner;   /* the view's "owner", observed; may be null */
} t_toolbarautosavesnapshot;

void toolbarautosavesnapshot_initclass(void);
/* "createcomponent": a new ToolbarAutosavesnapshotComponent through out; observes the view and its owner. */
void toolbarautosavesnapshot_createcomponent(t_toolbarautosavesnapshot *x, juce::Component **out);
/* "notify": the view's new "owner" is taken; the owner's "updateautosavesnapshotstate" is shown. */
void *toolbarautosavesnapshot_notify(t_toolbarautosavesnapshot *x, symbol *s, symbol *msg, void *sender, void *data);
/* "setstate": the owner's autosave state (nothing without an owner). */
void toolbarautosavesnapshot_setstate(t_toolbarautosavesnapshot *x, long state);

#endif
