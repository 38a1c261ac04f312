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
long jpatcher_updateobjectpaths(t_jpatcher *, void *) { return 0; }

/* src/patcher/patcher_editing.h */
t_jpatcher *templates_loaddefault(symbol *) { return nullptr; }
void snippet_init() {}
// The "dependency" message's editing sub-commands end here: the user asked, so the answer is said.
t_plixerr jpatchercontroller_adddependency(t_jpatchercontroller *c, symbol *, t_fourcc)
{
    object_notavailable(c, "dependency add");
    return -1;
}
t_plixerr jpatchercontroller_removedependencyat(t_jpatchercontroller *c, long)
{
    object_notavailable(c, "dependency remove");
    return -1;
}
t_plixerr jpatchercontroller_cleardependencies(t_jpatchercontroller *c)
{
    object_notavailable(c, "dependency clear");
    return -1;
}
t_plixerr jpatchercontroller_adddependency_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_setdependency_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_removedependency_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_restoredependencies_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }

PLIX_EXTERN_C_END
