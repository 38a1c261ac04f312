/*
** The kernel class "toolbartitle" ("nobox"): the title item's model. It observes the patcher of its item's view
** (from the making of its component to its free) and repaints the component when that patcher's "title"
** changes. Invariants: attached to the observed patcher while it holds it; forgets a patcher that goes first.
** Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TITLE_TOOLBARTITLE_H
#define PLIX_UI_WINDOWS_TOOLBARS_TITLE_TOOLBARTITLE_H

#include "ui/windows/toolbars/controls/toolbarcontrol.h"

typedef struct _toolbartitle {
    t_toolbarcontrol t_base;
    object *t_patcher;   /* the observed patcher; not owned */
} t_toolbartitle;

void toolbartitle_initclass(void);
/* "createcomponent": a new ToolbarTitleComponent through out; observes the patcher of the item's view. */
void toolbartitle_createcomponent(t_toolbartitle *x, juce::Component **out);
/* "notify": repaints on the observed patcher's "title" change; ignores all else. */
void *toolbartitle_notify(t_toolbartitle *x, symbol *s, symbol *msg, void *sender, void *data);

#endif
