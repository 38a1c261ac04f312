/*
** Quick answers about an object's style state (stylequick.h), read under the shared style lock. A record
** without flags is one whose every attribute takes its value from the chain: inheritab_setflag_locked drops an
** attribute's entry when its last flag is cleared, so an empty table holds no local value.
*/
#include "patcher/styles/stylequick.h"

#include "patcher/styles/boxstyle_private.h"

#include "kernel/containers/hashtab.h"

#include <mutex>
#include <shared_mutex>

long style_inheritsall(object *obj)
{
    if (!obj)
        return 0;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    const t_inheritab *r = inheritab_get(obj);
    return r && (!r->i_flags || hashtab_getsize(r->i_flags) == 0) ? 1 : 0;
}
