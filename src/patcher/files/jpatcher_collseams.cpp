/*
** The patcher's half of collectives and device files: what a merge tells patchers, and what the patcher
** asks of the device load and of the collective it came from. Only objects of the class "xpcoll" are
** treated as collectives here; anything else a patcher holds as its collective is left alone.
*/
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"
#include "patcher/document/seams.h"
#include "patcher/files/files_private.h"

#include "files/collectives/collmerge.h"
#include "files/files.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

using patcher_private::as_patcher;

t_xpcoll *as_collective(object *o)
{
    static symbol *s_xpcoll = psym_xpcoll;
    return o && object_classname(o) == s_xpcoll ? reinterpret_cast<t_xpcoll *>(o) : nullptr;
}

void merge_classupdate(object *patcher, symbol *name)
{
    if (t_jpatcher *p = as_patcher(patcher))
        jpatcher_classupdate(p, name);
}

void merge_dopupdate(const char *name)
{
    if (name && *name)
        jpatcher_dopupdate(gensym(name));
}

void merge_setcoll(object *patcher, t_xpcoll *coll)
{
    if (t_jpatcher *p = as_patcher(patcher))
        jpatcher_setcoll(p, coll ? &coll->c_ob : nullptr);
}

symbol *merge_patchername(object *patcher)
{
    t_jpatcher *p = as_patcher(patcher);
    return p ? p->p_name : nullptr;
}

} // namespace

void jpatcher_collective_unfreeze(object *collective, t_jpatcher *p, object *project)
{
    if (t_xpcoll *coll = as_collective(collective))
        xpcoll_unfreezedevice(coll, &p->p_ob, project);
}

t_atom_long jpatcher_collective_vol(object *collective)
{
    t_xpcoll *coll = as_collective(collective);
    return coll ? xpcoll_getvol(coll) : 0;
}

void jpatcher_collseams_fill(void)
{
    g_xpcoll_mergeseams.classupdate = merge_classupdate;
    g_xpcoll_mergeseams.dopupdate = merge_dopupdate;
    g_xpcoll_mergeseams.setcoll = merge_setcoll;
    g_xpcoll_mergeseams.patchername = merge_patchername;
}
