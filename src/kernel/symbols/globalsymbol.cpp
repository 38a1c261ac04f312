/*
** Global symbols. The table maps "name_classname" to its global symbol and never owns it: a global symbol
** removes its own key when freed. Bindings and reference counts change only inside the global-symbol region;
** a global symbol is freed by the call that leaves it with no reference and nothing bound.
*/
#include "kernel/symbols/globalsymbol.h"

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cstdio>
#include <mutex>

namespace {

plixclass *s_globalsymbol_class = nullptr;
t_hashtab *s_table = nullptr;
t_critical s_globalsymbol_region = nullptr;

/* The table key of a name and class name; null when the pair does not fit the key buffer. */
symbol *globalsymbol_key_of(symbol *name, symbol *classname)
{
    char buf[GLOBALSYMBOL_KEY_MAX];
    int w = std::snprintf(buf, sizeof buf, "%s_%s", name->s_name, classname->s_name);
    if (w < 0 || (size_t)w >= sizeof buf) {
        error("globalsymbol: %s is too long a name for a %s", name->s_name, classname->s_name);
        return nullptr;
    }
    return gensym(buf);
}

t_globalsymbol *globalsymbol_find(symbol *key)
{
    object *o = nullptr;
    hashtab_lookup(s_table, key, &o);
    return reinterpret_cast<t_globalsymbol *>(o);
}

bool usable(const char *name)
{
    return s_table && name && *name;
}

} // namespace

extern "C" {

long globalsymbol_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("globalsymbol", PLIX_METHOD(globalsymbol_new), PLIX_METHOD(globalsymbol_free),
                                 sizeof(t_globalsymbol), nullptr, 0);
        if (!c)
            return;
        class_addmethod(c, PLIX_METHOD(globalsymbol_getname), "getname", A_CANT, 0);
        critical_new(&s_globalsymbol_region);
        s_globalsymbol_class = c;
        s_table = hashtab_new(0);
    });
    return s_table && s_globalsymbol_region ? 0 : -1;
}

t_globalsymbol *globalsymbol_new(symbol *name, symbol *classname, object *bound)
{
    if (!s_globalsymbol_class || !name || !classname)
        return nullptr;
    symbol *key = globalsymbol_key_of(name, classname);
    if (!key)
        return nullptr;
    auto *x = static_cast<t_globalsymbol *>(object_alloc(s_globalsymbol_class));
    if (!x)
        return nullptr;
    x->g_name = name;
    x->g_classname = classname;
    x->g_refcount = 0;
    x->g_bound = bound;
    object_register(csym_nobox, symbol_unique(), x);
    hashtab_storeflags(s_table, key, &x->g_ob, OBJ_FLAG_REF);
    return x;
}

void globalsymbol_free(t_globalsymbol *x)
{
    symbol *key = globalsymbol_key_of(x->g_name, x->g_classname);
    if (key && globalsymbol_find(key) == x)
        hashtab_chuckkey(s_table, key);
}

symbol *globalsymbol_getname(t_globalsymbol *x)
{
    return x ? x->g_name : nullptr;
}

void *globalsymbol_reference(object *x, const char *name, const char *classname)
{
    if (!usable(name))
        return nullptr;
    symbol *n = gensym(name), *cn = gensym(classname ? classname : "");
    symbol *key = globalsymbol_key_of(n, cn);
    if (!key)
        return nullptr;
    critical_enter(s_globalsymbol_region);
    t_globalsymbol *gs = globalsymbol_find(key);
    object *result = nullptr;
    if (gs && gs->g_classname != cn) {
        // Another name and class pair formats to the same key: its binding is not of the asked class.
        object_error(x, "%s: already bound to a %s", name, gs->g_classname->s_name);
        critical_exit(s_globalsymbol_region);
        return nullptr;
    }
    if (gs)
        result = gs->g_bound;
    else if (!(gs = globalsymbol_new(n, cn, nullptr))) {
        critical_exit(s_globalsymbol_region);
        return nullptr;
    }
    gs->g_refcount++;
    if (x)
        object_attach_byptr(x, gs);
    critical_exit(s_globalsymbol_region);
    return result;
}

void globalsymbol_dereference(object *x, const char *name, const char *classname)
{
    if (!usable(name))
        return;
    symbol *n = gensym(name), *cn = gensym(classname ? classname : "");
    symbol *key = globalsymbol_key_of(n, cn);
    if (!key)
        return;
    critical_enter(s_globalsymbol_region);
    t_globalsymbol *gs = globalsymbol_find(key);
    if (gs && gs->g_classname == cn) {
        if (x)
            object_detach_byptr(x, gs);
        if (gs->g_refcount > 0) {
            const bool last = gs->g_refcount == 1;
            gs->g_refcount--;
            if (last && !gs->g_bound)
                object_free(gs);
        }
    }
    critical_exit(s_globalsymbol_region);
}

t_plixerr globalsymbol_bind(object *x, const char *name)
{
    if (!usable(name) || !x)
        return PLIX_ERR_GENERIC;
    symbol *n = gensym(name), *cn = object_classname(x);
    symbol *key = globalsymbol_key_of(n, cn);
    if (!key)
        return PLIX_ERR_GENERIC;
    t_plixerr r = PLIX_ERR_NONE;
    critical_enter(s_globalsymbol_region);
    t_globalsymbol *gs = globalsymbol_find(key);
    if (!gs) {
        if (!globalsymbol_new(n, cn, x))
            r = PLIX_ERR_GENERIC;
    } else if (gs->g_classname == cn) {
        gs->g_bound = x;
        object_notify(gs, ksym_globalsymbol_binding, x);
    } else {
        object_error(x, "%s: already bound to a %s", name, gs->g_classname->s_name);
        r = PLIX_ERR_GENERIC;
    }
    critical_exit(s_globalsymbol_region);
    return r;
}

void globalsymbol_unbind(object *x, const char *name)
{
    if (!usable(name) || !x)
        return;
    symbol *cn = object_classname(x);
    symbol *key = globalsymbol_key_of(gensym(name), cn);
    if (!key)
        return;
    critical_enter(s_globalsymbol_region);
    t_globalsymbol *gs = globalsymbol_find(key);
    if (gs && gs->g_classname == cn) {
        object_notify(gs, ksym_globalsymbol_unbinding, x);
        gs->g_bound = nullptr;
        if (gs->g_refcount == 0)
            object_free(gs);
    }
    critical_exit(s_globalsymbol_region);
}

void globalsymbol_notify(object *x, const char *name, symbol *msg, void *data)
{
    if (!usable(name) || !x)
        return;
    symbol *cn = object_classname(x);
    symbol *key = globalsymbol_key_of(gensym(name), cn);
    t_globalsymbol *gs = key ? globalsymbol_find(key) : nullptr;
    if (gs && gs->g_classname == cn)
        object_notify(gs, msg, data);
}

} // extern "C"
