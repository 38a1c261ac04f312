/*
** Quick answers about an object's style state (stylequick.h), read under the shared style lock. A record
** without flags is one whose every attribute takes its value from the chain: inheritab_setflag_locked drops an
** attribute's entry when its last flag is cleared, so an empty table holds no local value. An object whose
** chain starts at its patcher with nothing of its own reads, for each attribute, what the chain answers from
** that patcher for its class: objects of one class and patcher read the same.
*/
#include "patcher/styles/stylequick.h"

#include "patcher/styles/boxstyle_private.h"

#include "kernel/attributes/attr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/patcher_records.h"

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

uint64_t style_readsthroughpatcher(object *obj)
{
    if (!obj || style_isstyle(obj))
        return 0;
    const style_symbols &y = style_syms();
    // The getter asks the object's class for its parent: the usual answer is the object's "#P".
    if (zgetfn(obj, y.style_getparent) != PLIX_METHOD(object_style_getparent))
        return 0;
    object *own = nullptr;
    if (object_obex_lookup(obj, csym_attributes, &own) == PLIX_ERR_NONE && own)
        return 0;
    object *p = nullptr;
    if (object_obex_lookup(obj, y.pound_P, &p) != PLIX_ERR_NONE || !p || p != style_context(obj) ||
        object_classname(p) != y.jpatcher)
        return 0;
    std::shared_lock<std::shared_mutex> lock(style_lock());
    const t_inheritab *r = inheritab_get(obj);
    if (!r || (r->i_flags && hashtab_getsize(r->i_flags) != 0) || (r->i_fills && hashtab_getsize(r->i_fills) != 0))
        return 0;
    if (style_namedstyle_locked(obj) != y.empty)
        return 0;
    return reinterpret_cast<t_jpatcher *>(p)->p_generation;
}

long style_attr_readsthechain(plixclass *c, symbol *attrname)
{
    auto *a = reinterpret_cast<t_attr *>(c ? class_attr_get(c, attrname) : nullptr);
    return a && a->get == PLIX_METHOD(object_style_getter) && !a->filterget ? 1 : 0;
}
