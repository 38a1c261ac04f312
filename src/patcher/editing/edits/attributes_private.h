/*
** What the attribute and cord edits share: resolving a recorded target (a box id, a box, a cord or a
** moniker of either) in the controller's patcher, recording an invocation to the controller on a list of
** the open command, and adding what a replayed edit touched to the view's selection.
*/
#ifndef PLIX_PATCHER_EDITS_ATTRIBUTES_PRIVATE_H
#define PLIX_PATCHER_EDITS_ATTRIBUTES_PRIVATE_H

#include "patcher/patcher_editing.h"

/* The box or cord a target atom names in c's patcher, or null. */
object *edits_resolvetarget(t_jpatchercontroller *c, atom *a);
long edits_iscord(object *o);
/* o's own (instance) attribute of that name, or null when it has none or only its class has it. */
object *edits_instanceattr(object *o, symbol *attrname);
/* A new invocation of selector to c with the atoms (object atoms pass to it, also on failure), added to
   list (the open command's do or undo list) with flags 1. -1 when no transaction is open. */
t_plixerr edits_record(t_jpatchercontroller *c, struct _linklist *list, symbol *selector, long argc, atom *argv,
                       t_invocation_matchfn match, t_invocation_keyfn key);
/* Copies of the atoms with objects cloned; -1 (nothing to free) when an object cannot be cloned. */
t_plixerr edits_clonevalue(long argc, atom *argv, long *outc, atom **outv);
/* Adds o (a box or a cord) to the selection of c's view, when one is set and the log is not read back. */
void edits_select(t_jpatchercontroller *c, object *o);

#endif
