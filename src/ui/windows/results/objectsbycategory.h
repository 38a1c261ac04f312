/*
** The "obc" box (objects by category): the object catalogue as a sectioned list in each patcher view, one
** collapsible section per category (header: name and number of objects; a "Show More" switch past ten),
** one row per object with its icon, name and one-line description. Code outside it calls "performfilter"
** with a filter function; the user opens and closes categories, selects (the "selectedname" attribute),
** double-clicks (the clients hear "action" with "makeone") or drags an object out. Open states are kept
** per category name for the whole application, shared by every such box.
** Invariants: the box holds its latest view's component by safe pointer, never owning it; its categories
** last from one filter to the next and each object record (class "obc_objectinfo") belongs to its category.
** Main thread only.
*/
#pragma once

#include "kernel/types.h"

#include <string>

class HierarchicalListBox;

/* Registers "obc" in "box" and "obc_objectinfo" among the internal classes. */
void obc_initclass(void);

/* What the box lists now, for tests: a line per category, "name [open|closed, ten|all]: object, object" with
   each object as "name" or "name (digest)". "" for an object that is no such box. */
std::string obc_describe(object *box);

/* The list box of the box's current component, or null. */
HierarchicalListBox *obc_listbox(object *box);
