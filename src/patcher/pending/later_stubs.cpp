/*
** Calls of the patcher's services and of editing that other code makes and whose features have not landed
** yet: each answers its "nothing" (null, 0, -1 for error codes, an empty text where a text is always
** answered, what it was given where a look-up finds no table). Those a user's action reaches post
** "<message>: not available yet" as the receiver's error. A message nothing else calls is marked pending in
** its class table instead. A call leaves this file when its real code arrives.
*/
#include "kernel/services/post.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

PLIX_EXTERN_C_BEGIN

/* src/patcher/patcher_services.h */
// Called for every subpatcher made: only while a workspace restore is under way is there anything to apply,
// and none can be (restoring arrives with the workspace).
void jpatcher_restorefromplixworkspace_initsubpatcher(t_jpatcher *) {}

/* src/patcher/patcher_editing.h */
t_jpatcher *templates_loaddefault(symbol *) { return nullptr; }
void undomanager_updatelogfile(t_undomanager *) {}
void undomanager_doupdatelogfile(t_undomanager *) {}
t_plixerr jpatchercontroller_deletelogfile(t_jpatchercontroller *, long) { return -1; }
void jpatchercontroller_restoreundofromdictionary(t_jpatchercontroller *, struct _dictionary *) {}
void jpatchercontroller_notifyloadfinished(t_jpatchercontroller *) {}

PLIX_EXTERN_C_END
