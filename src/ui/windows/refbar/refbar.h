/*
** The reference list: the "refbar" box shows, in a sectioned list, the documented members of a box class
** (from its reference page, files/refpages/classinfo.h) or the entries of a dictionary given with
** "dictionary_categories": a section per category, a row per entry with its kind's icon, its name and its
** digest. It filters its rows (contains: name or digest; starts with: name; bytes compared exactly),
** scrolls to a section, publishes the selected entry ("selectedname", "selecteditem"), describes a drag of
** the selected entry and opens an entry's help or document on double-click. Filters are cut to 63 bytes at a
** character boundary. Each view gets a new component; the list refers to the one made last and never to one
** its view has freed, and a freed list is forgotten by every view's component. Main thread.
*/
#ifndef PLIX_UI_WINDOWS_REFBAR_REFBAR_H
#define PLIX_UI_WINDOWS_REFBAR_REFBAR_H

#include "kernel/types.h"

#include <string>

class HierarchicalListBox;

/* Registers "refbar" in "box". */
void refbar_initclass(void);

/* What the list shows now, for tests and the sidebar: a line per visible section, "label: row, row" with
   each row as "name" or "name (digest)"; hidden sections are left out. "" for an object that is no list. */
std::string refbar_describe(object *x);

/* The list box of the list's current component, or null. */
HierarchicalListBox *refbar_listbox(object *x);

#endif
