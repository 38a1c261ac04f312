/*
** The rows of the conflict-resolver window as plain functions: the n-th conflict of a collective, the
** information text of a copy (date and size), and the texts, menu items and values of the action cell. Row n
** (from 1) is the n-th entry, in entry order, that is a conflict; the action cell's value is the menu item of
** the entry's merge action (0 none, 1 device, 2 disk). Texts are translated once, on first use. Main thread.
*/
#ifndef PLIX_UI_WINDOWS_CONFLICTS_CONFLICTROWS_H
#define PLIX_UI_WINDOWS_CONFLICTS_CONFLICTROWS_H

#include "files/collectives/collectives.h"

#include <string>

/* The n-th conflict (n from 1) in entry order; null when the collective has fewer. */
t_xpcentry *resolveconflicts_getnthconflict(t_xpcoll *x, long n);
/* The date (seconds since 1904, local) in the user's locale with "Today"/"Yesterday", then the size unless
   the type is that of plug-in bundles. */
std::string resolveconflicts_infostr(t_fourcc type, uint32_t date, long size);
/* The action cell's text for a merge action. */
std::string resolveconflicts_actiontext(long action);
/* The action menu's three items for the entry: none, the device version, the disk version, each saying
   whether it is the newer or the older copy. */
void resolveconflicts_menuitems(const t_xpcentry *e, std::string items[3]);
/* Action to menu item and back; an item out of range gives the undecided action. */
long resolveconflicts_actionvalue(long action);
long resolveconflicts_itemaction(long item);
/* Whether the action cell shows as undecided (red, bold). */
bool resolveconflicts_actionundecided(long action);
/* The line "listconflicts" posts for conflict i. */
std::string resolveconflicts_listline(long i, const t_xpcentry *e);

#endif
