/*
** Object registration: the namespace directory, the pointer map, registration records, reference counts and
** unique names. Every change to a registration, a namespace table or an object's registration fields happens
** inside the global timer critical region (recursive, so calls may nest); the unique-name pool and counter
** change only under the unique-symbol mutex. Look-ups read the tables without a lock of their own.
*/
#include "kernel/registry/registry.h"
#include "kernel/threads/backgroundtask.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/objects/random.h"
#include "kernel/registry/registry_private.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

t_hashtab *s_directory = nullptr;   // namespace symbol -> namespace table (owned)
t_hashtab *s_pointermap = nullptr;  // object pointer -> pointer-map record (owned)
plixclass *s_reg_class = nullptr;
plixclass *s_pmap_class = nullptr;

/* Unique names. The pool is a dictionary of recycled names (each its own value), oldest first in its order;
** it lives under s_unique_mutex, as do the running count and the kernel random draw, so no two callers share a
** name. The mutex is the pool's only guard, so its tables run unlocked. */
t_systhread_mutex s_unique_mutex = nullptr;
t_dictionary *s_pool = nullptr;
int64_t s_unique_count = 0;

bool has_objprefix(const symbol *s)
{
    return s && std::strncmp(s->s_name, "obj:", 4) == 0;
}

t_atom_long namespace_slots(symbol *ns)
{
    if (ns == csym_box || ns == csym_nobox)
        return REG_NAMESPACE_SLOTS_LARGE;
    if (ns == ksym_glimr || ns == csym_dictionary)
        return REG_NAMESPACE_SLOTS_MEDIUM;
    return REG_NAMESPACE_SLOTS_SMALL;
}

t_reg_object *registry_record_of(t_hashtab *table, symbol *name)
{
    object *rec = nullptr;
    if (!table || hashtab_lookup(table, name, &rec) != 0)
        return nullptr;
    return reinterpret_cast<t_reg_object *>(rec);
}

t_reg_object *reg_object_new(symbol *name, object *x)
{
    using namespace obex_private;
    auto *rec = static_cast<t_reg_object *>(object_alloc(s_reg_class));
    if (!rec)
        return nullptr;
    rec->r_name = name;
    rec->r_object = x;
    rec->r_refcount = 1;
    rec->r_clients = nullptr;
    if (!obex_private::quickref_of(x))
        error("reg_object_new: no mobex for %s", name_of(name));
    return rec;
}

void reg_object_free(t_reg_object *rec)
{
    critical_enter(nullptr);
    if (rec->r_clients) {
        registry_private::clients_release(rec->r_clients);
        rec->r_clients = nullptr;
    }
    critical_exit(nullptr);
}

t_reg_object_pmap *reg_object_pmap_new(object *x, symbol *name, symbol *ns)
{
    auto *p = static_cast<t_reg_object_pmap *>(object_alloc(s_pmap_class));
    if (!p)
        return nullptr;
    p->p_object = x;
    p->p_name = name;
    p->p_namespace = ns;
    return p;
}

void reg_object_pmap_free(t_reg_object_pmap *)
{
}

void *remove_server_cb(t_hashtab_entry *e, object *server)
{
    using namespace obex_private;
    // Keyed by the client; the value is its place in the delivery chain.
    object *client = e ? reinterpret_cast<object *>(e->key) : nullptr;
    if (valid(client))
        object_detach_removeserver(client, server);
    return nullptr;
}

void unique_pool_add(symbol *name)
{
    systhread_mutex_newlock(&s_unique_mutex, 0);
    if (!s_pool) {
        s_pool = dictionary_new_hashsize(REG_UNIQUE_POOL_SLOTS);
        if (s_pool)
            dictionary_readonly(s_pool, 1);
    }
    if (s_pool && dictionary_hasentry(s_pool, name)) {
        if (g_plix_debug)
            post("object_unregister: unique sym %s is already in the unique pool", name->s_name);
    } else if (s_pool) {
        dictionary_appendsym(s_pool, name, name);
    }
    systhread_mutex_unlock(s_unique_mutex);
}

} // namespace

namespace registry_private {

t_hashtab *namespace_table(symbol *ns, bool make)
{
    if (!ns || ns == csym_emptyname || !s_directory)
        return nullptr;
    object *t = nullptr;
    hashtab_lookup(s_directory, ns, &t);
    if (t || !make)
        return reinterpret_cast<t_hashtab *>(t);
    // Two threads may ask for a new namespace at once: make it under the region so only one table exists.
    critical_enter(nullptr);
    hashtab_lookup(s_directory, ns, &t);
    if (!t) {
        t_hashtab *made = hashtab_new(namespace_slots(ns));
        if (made && hashtab_store(s_directory, ns, &made->ob) == 0)
            t = &made->ob;
        else if (made)
            object_free(made);
    }
    critical_exit(nullptr);
    return reinterpret_cast<t_hashtab *>(t);
}

} // namespace registry_private

using registry_private::namespace_table;

extern "C" {

/* ---------------------------------------------------------------- start-up */

long reg_object_namespaces_init(void)
{
    if (s_directory)
        return 0;
    s_directory = hashtab_new(0);
    s_pointermap = hashtab_new(REG_POINTERMAP_SLOTS);
    if (!s_directory || !s_pointermap)
        return -1;
    hashtab_flags(s_directory, OBJ_FLAG_SILENT);
    hashtab_flags(s_pointermap, OBJ_FLAG_SILENT);
    return 0;
}

long reg_object_init(void)
{
    if (s_reg_class)
        return 0;
    plixclass *c = class_new("reg_object", PLIX_METHOD(reg_object_new), PLIX_METHOD(reg_object_free),
                             sizeof(t_reg_object), nullptr, A_CANT, 0);
    plixclass *p = class_new("reg_object_pmap", PLIX_METHOD(reg_object_pmap_new),
                             PLIX_METHOD(reg_object_pmap_free), sizeof(t_reg_object_pmap), nullptr, A_CANT, 0);
    if (!c || !p)
        return -1;
    class_addattr(c, attr_offset_new("refcount", csym_long, (long)(ATTRFLAG_NOUSERGET | ATTRFLAG_NOUSERSET),
                                     nullptr, nullptr, (long)offsetof(t_reg_object, r_refcount)));
    class_register(csym_nobox, c);
    class_register(csym_nobox, p);
    s_reg_class = c;
    s_pmap_class = p;
    return registry_private::subscription_initclasses();
}

void obex_shutdown(void)
{
    backgroundtask_terminate();
    g_obex_seams.refpage_shutdown();
    g_obex_seams.parameter_shutdown();
    g_obex_seams.project_shutdown();
}

/* ---------------------------------------------------------------- registering */

void *object_register(symbol *ns, symbol *s, void *xv)
{
    using namespace obex_private;
    object *x = static_cast<object *>(xv);
    if (!valid(x))
        return nullptr;
    if (!object_obex_enforce(x))
        cpost("trying to register object, but no obex pointer\n");
    if (s == csym_emptyname) {
        object_unregister(x);
        return x;
    }
    if (!s)
        s = symbol_unique();
    if (!ns)
        ns = csym_nobox;
    if (g_plix_debug)
        post("registering: %s in %p", s->s_name, (void *)ns);
    if (has_objprefix(s)) {
        error("object_register: trying to register object using single symbol registered object syntax %s",
              s->s_name);
        return x;
    }
    t_hashtab *table = namespace_table(ns, true);
    if (!table)
        return nullptr;

    critical_enter(nullptr);
    bool remains = false;
    obex_quickref *qr = obex_private::quickref_of(x);
    if (qr && qr->q_namespace && qr->q_name && reg_object_namespace_lookup(qr->q_namespace)) {
        if (qr->q_namespace != ns) {
            error("object_register: object already registered in %s, cannot reregister in %s",
                  qr->q_namespace->s_name, ns->s_name);
            critical_exit(nullptr);
            return nullptr;
        }
        auto *mine = static_cast<t_reg_object *>(qr->q_registration);
        if (qr->q_name == s && mine) {
            object_retain(x);
            mine->r_refcount++;
            critical_exit(nullptr);
            return x;
        }
        remains = object_unregister(x) == PLIX_ERR_GENERIC;
    }

    if (t_reg_object *rec = registry_record_of(table, s)) {
        symbol *there = rec->r_object ? object_classname(rec->r_object) : csym_emptyname;
        if (object_classname(x) != there) {
            freeobject(x);
            critical_exit(nullptr);
            return nullptr;
        }
        object *result = rec->r_object;
        if (result != x && !remains)
            freeobject(x);
        object_retain(result);
        rec->r_refcount++;
        critical_exit(nullptr);
        return result;
    }

    object *obj = x;
    if (remains) {
        // The old name still holds x for its other users: the new name gets a copy.
        obj = static_cast<object *>(object_method(x, csym_newcopy));
        if (!obj) {
            critical_exit(nullptr);
            return nullptr;
        }
        if (!object_obex_enforce(obj))
            cpost("trying to register object, but no obex pointer\n");
    }
    t_reg_object *rec = reg_object_new(s, obj);
    if (!rec) {
        critical_exit(nullptr);
        return obj;
    }
    // The name was looked up just above inside this region: store without a second search.
    hashtab_storeflags(table, s, &rec->ob, OBJ_FLAG_NOLOOKUP);
    if ((qr = obex_private::quickref_of(obj))) {
        qr->q_flags |= OBEX_QR_REGISTERED;
        qr->q_namespace = ns;
        qr->q_name = s;
        qr->q_registration = rec;
    }
    t_reg_object_pmap *pm = reg_object_pmap_new(obj, s, ns);
    // An object has at most one registration, and its old record left with it: no search needed.
    if (!pm || hashtab_storeflags(s_pointermap, reinterpret_cast<symbol *>(obj), &pm->ob, OBJ_FLAG_NOLOOKUP) != 0) {
        if (pm)
            object_free(pm);
        error("object_register: could not create pointer map object for %s", s->s_name);
    }
    critical_exit(nullptr);
    registry_private::subscriptions_offer(ns, s, obj);
    return obj;
}

symbol *object_register_unique(symbol *ns, symbol *s, void *x)
{
    if (!ns || !s || !x)
        return nullptr;
    if (!object_findregistered(ns, s)) {
        object_register(ns, s, x);
        return s;
    }
    char base[256];
    const char *bracket = std::strchr(s->s_name, '[');
    size_t len = bracket ? (size_t)(bracket - s->s_name) : std::strlen(s->s_name);
    if (len >= sizeof base) {
        error("object_register_unique: name %s is too long", s->s_name);
        return nullptr;
    }
    std::memcpy(base, s->s_name, len);
    base[len] = 0;
    for (long n = 1;; n++) {
        char numbered[256];
        int w = std::snprintf(numbered, sizeof numbered, "%s[%ld]", base, n);
        if (w < 0 || (size_t)w >= sizeof numbered) {
            error("object_register_unique: name %s is too long", s->s_name);
            return nullptr;
        }
        symbol *candidate = gensym(numbered);
        if (!object_findregistered(ns, candidate)) {
            object_register(ns, candidate, x);
            return candidate;
        }
    }
}

t_plixerr object_unregister(void *xv)
{
    using namespace obex_private;
    object *x = static_cast<object *>(xv);
    if (!valid(x))
        return PLIX_ERR_GENERIC;
    obex_quickref *qr = obex_private::quickref_of(x);
    bool mayfree = !qr || qr->q_refcount <= 0;
    t_hashtab *table = nullptr;
    if (qr && (qr->q_flags & OBEX_QR_REGISTERED) && qr->q_namespace && qr->q_name)
        table = reg_object_namespace_lookup(qr->q_namespace);
    if (table) {
        critical_enter(nullptr);
        t_reg_object *rec = registry_record_of(table, qr->q_name);
        if (rec && rec->r_object == x) {
            if (rec->r_refcount < 2) {
                rec->r_refcount--;
                mayfree = true;
            } else {
                mayfree = object_release_canfree(x) != 0;
            }
            if (g_plix_debug)
                post("unregistering: %s in %p. ref count now %d", qr->q_name->s_name, (void *)qr->q_namespace,
                     (int)rec->r_refcount);
            if (rec->r_refcount > 0) {
                critical_exit(nullptr);
                return PLIX_ERR_GENERIC;
            }
            object_notify(x, csym_free, nullptr);
            if ((qr->q_flags & OBEX_QR_HASCLIENTS) && rec->r_clients)
                hashtab_funall(rec->r_clients, PLIX_METHOD(remove_server_cb), x);
            symbol *name = qr->q_name;
            qr->q_flags &= ~(t_atom_long)(OBEX_QR_REGISTERED | OBEX_QR_HASCLIENTS);
            qr->q_registration = nullptr;
            qr->q_namespace = nullptr;
            qr->q_name = nullptr;
            hashtab_delete(s_pointermap, reinterpret_cast<symbol *>(x));
            hashtab_delete(table, name);
            if (symbol_is_unique(name)) {
                unique_pool_add(name);
                if (g_plix_debug)
                    post("object_unregister: slating unique sym %s for reuse", name->s_name);
            }
            critical_exit(nullptr);
            return PLIX_ERR_NONE;
        }
        critical_exit(nullptr);
    }
    if (mayfree && qr && (qr->q_flags & OBEX_QR_NOTIFYSELF))
        object_notify(x, csym_free, nullptr);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- finding */

t_hashtab *reg_object_namespace_lookup(symbol *ns)
{
    return namespace_table(ns, false);
}

void *object_findregistered(symbol *ns, symbol *s)
{
    using namespace obex_private;
    if (!s || s == csym_emptyname)
        return nullptr;
    if (has_objprefix(s)) {
        symbol *found_ns = nullptr, *found_name = nullptr;
        if (reg_object_singlesym_split(s, &found_ns, &found_name) == 0) {
            if (found_ns != ns) {
                error("object_findregistered: looking for single sym registered object %s in namespace:%s, but "
                      "found in %s",
                      s->s_name, name_of(ns), name_of(found_ns));
                return nullptr;
            }
            s = found_name;
        }
    }
    t_reg_object *rec = registry_record_of(namespace_table(ns, true), s);
    return rec ? rec->r_object : nullptr;
}

t_plixerr object_findregisteredbyptr(symbol **ns, symbol **s, void *x)
{
    if (!x || !s)
        return PLIX_ERR_GENERIC;
    obex_quickref *qr = obex_private::quickref_of(x);
    *s = qr ? qr->q_name : nullptr;
    if (ns)
        *ns = qr ? qr->q_namespace : nullptr;
    if (!*s || (ns && !*ns))
        return PLIX_ERR_GENERIC;
    return PLIX_ERR_NONE;
}

t_plixerr object_register_getnames(symbol *ns, long *namecount, symbol ***names)
{
    t_hashtab *t = reg_object_namespace_lookup(ns);
    if (!t)
        return PLIX_ERR_GENERIC;
    hashtab_getkeys(t, namecount, names);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- single symbols */

symbol *reg_object_singlesym(symbol *ns, symbol *s)
{
    if (!ns || !s || !registry_record_of(reg_object_namespace_lookup(ns), s))
        return nullptr;
    char buf[POST_BUFSIZE];
    int w = std::snprintf(buf, sizeof buf, "obj:%s:%s", ns->s_name, s->s_name);
    if (w < 0 || (size_t)w >= sizeof buf)
        return nullptr;
    return gensym(buf);
}

t_plixerr reg_object_singlesym_split(symbol *input, symbol **ns, symbol **s)
{
    if (ns)
        *ns = nullptr;
    if (s)
        *s = nullptr;
    if (!input || !ns || !s || !has_objprefix(input))
        return PLIX_ERR_GENERIC;
    const char *rest = input->s_name + 4;
    const char *colon = std::strchr(rest, ':');
    if (!colon)
        return PLIX_ERR_GENERIC;
    char nsbuf[POST_BUFSIZE], namebuf[POST_BUFSIZE];
    size_t nslen = (size_t)(colon - rest), namelen = std::strlen(colon + 1);
    if (nslen >= sizeof nsbuf || namelen >= sizeof namebuf)
        return PLIX_ERR_GENERIC;
    std::memcpy(nsbuf, rest, nslen);
    nsbuf[nslen] = 0;
    std::memcpy(namebuf, colon + 1, namelen + 1);
    symbol *nssym = gensym(nsbuf), *namesym = gensym(namebuf);
    if (!registry_record_of(reg_object_namespace_lookup(nssym), namesym))
        return PLIX_ERR_GENERIC;
    *ns = nssym;
    *s = namesym;
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- unique names */

symbol *symbol_unique(void)
{
    char buf[32];
    symbol *reused = nullptr;
    systhread_mutex_newlock(&s_unique_mutex, 0);
    if (s_pool && dictionary_getentrycount(s_pool) > REG_UNIQUE_POOL_REUSE) {
        reused = dictionary_getorderedkey(s_pool, 0);
        if (reused)
            dictionary_deleteentry(s_pool, reused);
    }
    if (!reused) {
        long r = (int32_t)rerand() % 1000;
        if (r < 0)
            r = -r;
        long long count = ++s_unique_count;
        std::snprintf(buf, sizeof buf, "u%03ld%06lld", r, count);
    }
    systhread_mutex_unlock(s_unique_mutex);
    if (reused) {
        if (g_plix_debug)
            post("symbol_unique: reusing %s", reused->s_name);
        return reused;
    }
    return gensym(buf);
}

long symbol_is_unique(symbol *s)
{
    if (!s || s->s_name[0] != 'u')
        return 0;
    int i = 1;
    for (; i <= 9; i++)
        if (s->s_name[i] < '0' || s->s_name[i] > '9')
            return 0;
    return s->s_name[i] == 0;
}

/* ---------------------------------------------------------------- reference counts */

t_plixerr object_retain(void *x)
{
    if (!object_obex_enforce(x))
        return PLIX_ERR_GENERIC;
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr)
        return PLIX_ERR_GENERIC;
    __atomic_add_fetch(&qr->q_refcount, 1, __ATOMIC_ACQ_REL);
    return PLIX_ERR_NONE;
}

t_plixerr object_release(void *x)
{
    freeobject(static_cast<object *>(x));
    return PLIX_ERR_NONE;
}

long object_release_canfree(void *x)
{
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr)
        return 1;
    critical_enter(nullptr);
    long canfree = 1;
    if (__atomic_sub_fetch(&qr->q_refcount, 1, __ATOMIC_ACQ_REL) > 0) {
        object_decrement_registered(x);
        canfree = 0;
    }
    critical_exit(nullptr);
    return canfree;
}

t_plixerr object_decrement_registered(void *x)
{
    using namespace obex_private;
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr || !(qr->q_flags & OBEX_QR_REGISTERED) || !qr->q_registration)
        return PLIX_ERR_NONE;
    critical_enter(nullptr);
    auto *rec = static_cast<t_reg_object *>(qr->q_registration);
    if (rec->r_refcount > 1)
        rec->r_refcount--;
    if (g_plix_debug)
        post("decrementing: %s in %p. ref count now %d", name_of(qr->q_name), (void *)qr->q_namespace,
             (int)rec->r_refcount);
    critical_exit(nullptr);
    return PLIX_ERR_NONE;
}

} // extern "C"
