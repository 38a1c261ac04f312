/*
** The "querylist" box: object names in thirteen fixed sections (objects, abstractions, code-generator
** operators, clippings, patchers and more), each filled once per process by a query kind over the file
** database by kind, with contains and starts-with filters (byte-exact), scrolling to a section, selection
** into "selectedname", and a double-click ("fakedrag" to the clients) or drag of an item into a patcher.
** Invariants: the sections are made once, at the first box, and shared by every box; a section's count is
** the number of its items the last filter marked; the filter patterns hold at most 63 bytes, cut at a
** character boundary; the box holds its latest view's component by safe pointer. Main thread only.
*/
#pragma once

#include "kernel/types.h"

#include <string>

class HierarchicalListBox;

/* Registers "querylist" in "box". */
void querylist_initclass(void);

/* What the list shows now, for tests: a line per section with marked items, "name: item, item". */
std::string querylist_describe(void);

/* The list box of the box's current component, or null. */
HierarchicalListBox *querylist_listbox(object *box);
