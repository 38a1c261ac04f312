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

/* src/patcher/patcher_editing.h */
t_jpatcher *templates_loaddefault(symbol *) { return nullptr; }

PLIX_EXTERN_C_END
