/*
** Shared between the patcher object and its notices: the table of live notice targets. A patcher, box or cord
** is live from its link (or construction) to its unlink (or teardown) and carries a serial never reused, so a
** notice deferred from another thread can tell whether its target is still the same object when it runs.
*/
#ifndef PLIX_PATCHER_DOCUMENT_PRIVATE_H
#define PLIX_PATCHER_DOCUMENT_PRIVATE_H

#include "kernel/types.h"

#include <cstdint>
#include <string>
#include <vector>

/* Enters an item with a fresh serial (a second entry renews it); answers the serial. Any thread. */
uint64_t jpatcher_live_add(const void *item);
/* Removes an item; nothing when absent. Any thread. */
void jpatcher_live_remove(const void *item);
/* The item's serial, or 0 when it is not live. Any thread. */
uint64_t jpatcher_live_serial(const void *item);
/* How many removals there have been: while it is unchanged, every item live when it was read still is. */
uint64_t jpatcher_live_removals(void);

struct plixclass;
struct _jpatcher;
struct _jbox;
/* Gives a linked box another id, keeping the patcher's id table exact (its only way to change). Main thread. */
extern "C" void jpatcher_setboxid(struct _jpatcher *x, struct _jbox *b, symbol *id);
/* Whether a linked box holds the id, from the id table alone (no walk of the box list): what a new box's
   id is checked against. Main thread. */
extern "C" long jpatcher_idtaken(struct _jpatcher *x, symbol *id);
/* Frees the scripting-name table with the narrower tables it replaced (kept while another thread may still
   read them). Main thread, when the patcher is torn down. */
extern "C" void jpatcher_namedboxes_free(struct _jpatcher *x);
/* Tells the unique-name hints that a scripting name left the name table, so a numbered name freed below a
   hint is given again. Main thread (other threads are ignored). */
extern "C" void jpatcher_namefreed(struct _jpatcher *x, symbol *name);
/* The first "base[k]" (k from 1) no box of the patcher holds, or, when self is given and holds one met on
   the way, that one with *held set. Constant work per name on average over a run of one base. */
symbol *jpatcher_firstfreenumbered(struct _jpatcher *x, const std::string &base, struct _jbox *self, bool *held);
struct _linklist;
/* The items of a list as they are now, in order, so that the caller may change the list while it goes. */
std::vector<void *> jpatcher_listitems(struct _linklist *l);
/* Whether the list holds the item; false for a null list or item. */
bool jpatcher_inlist(struct _linklist *l, void *item);


/* An old-form text's patcher (the numeric form) stays open for the text that follows until its "pop": such
   open frames count as nesting, as constructions under way do (the limit is PATCHER_MAXNESTING). Clears x's
   "importing" flag and ends its frame when it opened one (the flag set by its attribute opened none). */
extern "C" void jpatcher_import_end(struct _jpatcher *x);

/* A box of the host moved: its tabs are put in order again when the box holds a listed tab's patcher. Main
   thread. */
extern "C" void jpatcher_tabbox_moved(struct _jpatcher *host, struct _jbox *box);

/* Calls fn on every live patcher of the process (in no particular order). Main thread. */
void jpatcher_foreach(void (*fn)(struct _jpatcher *p, void *data), void *data);

#endif
