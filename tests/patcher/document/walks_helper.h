// Stand-ins for the walk and bang tests: a bare box (the box header, linked straight into a patcher, owning
// the object it holds), objects that log what they hear, holders that answer patchers as their subpatchers
// (by a direct call or by a typed call with a result), and one shared log of what happened, in order.
#pragma once

#include "patcher/patcher_records.h"

#include <string>
#include <vector>

/* What the stand-ins heard, as "tag:message" (boxes log "box:tag:message"). */
extern std::vector<std::string> g_walklog;

/* A logging object of class cls ("wt.obj" when null), answering loadbang, closebang, freebang,
   aftersnapshotrestore and dump with a log line. Free it with object_free unless a box owns it. */
object *walkobj_new(const char *tag, const char *cls = nullptr);
/* A holder that answers the given patchers (it owns them) for index 0, 1, ...; typed: its "subpatcher" is a
   typed call with a result atom, else a direct call (index, argument). */
object *walkholder_new(const char *tag, std::vector<t_jpatcher *> subs, bool typed = false);
/* The holder also answers p, after its own patchers, without owning it. */
void walkholder_borrow(object *h, t_jpatcher *p);
/* A bare box at the front of p's box list holding o (owned; null: no object). ownbang: the box answers
   "loadbang" and "aftersnapshotrestore" itself. The box's own "dump" logs "box:tag:dump". */
t_jbox *walkbox_new(t_jpatcher *p, const char *tag, object *o, bool ownbang = false);
/* The tag a stand-in was made with ("" for anything else). */
std::string walk_tag(void *item);
