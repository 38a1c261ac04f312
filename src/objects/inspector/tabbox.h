/*
** The tab box (box class "tab"): a row of named segments of which one is active, the view selector of the
** inspector windows. "int" chooses a tab by number, "symbol" by name; a click chooses the tab under the mouse.
** Every change of the active tab notifies "attr_modified" of "activetab" (the number) and of "activetabname"
** (the name), once each, and either notice finds both already naming the new tab. A drag callback set with "setdragcallback" is called with its argument, the box,
** the name of the tab under the mouse and that tab's left edge in the box each time the mouse moves while it is
** pressed (a plain click only chooses), and with no name and 0 when the press ends.
** Invariants: 0 <= active < count whenever there are tabs, else active is -1; count <= tabbox_maxtabs.
** Main thread only. Exported by name with C linkage.
*/
#ifndef PLIX_OBJECTS_INSPECTOR_TABBOX_H
#define PLIX_OBJECTS_INSPECTOR_TABBOX_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

enum { tabbox_maxtabs = 32 };

typedef void (*tabbox_dragfn)(void *arg, object *tabbox, symbol *tabname, double offset);

/* Makes the class "tab" once (box namespace). */
void tabbox_initclass(void);
/* The active tab's number (-1 without tabs) and name (null without tabs). */
long tabbox_active(object *tabbox);
symbol *tabbox_activename(object *tabbox);
long tabbox_count(object *tabbox);

PLIX_EXTERN_C_END

#endif
