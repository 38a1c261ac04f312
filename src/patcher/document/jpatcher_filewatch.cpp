/*
** Patchers watching their files: one manager (class "filewatchermanager") per watched file, keyed "%ld-%s" by
** folder id and file name, holds the kernel file watcher and the clients (class "filewatcherclient", one per
** patcher) that hear of its changes; a changed abstraction's instances reload through their boxes. Also the
** search-path update of a patcher's boxes. Invariants: a manager is in the table under its key from its first
** client to its last; a client is in exactly one of its manager's two lists (the pending one only while the
** manager notifies); a manager is freed only when it has no client and is not notifying. Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_private.h"
#include "patcher/patcher_services.h"
#include "patcher/document/jpatcher_private.h"

#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "files/watch/filewatcher.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct t_watchclient;

struct t_watchmanager {
    object m_ob;
    t_filewatcher *m_watcher;
    t_atom_long m_running;
    std::vector<t_watchclient *> *m_clients;
    std::vector<t_watchclient *> *m_pending; /* only while notifying */
    symbol *m_key;
};

struct t_watchclient {
    object c_ob;
    t_watchmanager *c_manager;
    object *c_owner;
    t_atom_long c_selfchange;
};

plixclass *s_watchmanager_class = nullptr;
plixclass *s_client_class = nullptr;
std::unordered_map<symbol *, t_watchmanager *> *s_managers = nullptr;

symbol *manager_key(long path, const char *name)
{
    return gensym((std::to_string(path) + "-" + (name ? name : "")).c_str());
}

bool listed(const std::vector<t_watchclient *> *v, const t_watchclient *c)
{
    return v && std::find(v->begin(), v->end(), c) != v->end();
}

void manager_free(t_watchmanager *x)
{
    delete x->m_clients;
    x->m_clients = nullptr;
    delete x->m_pending;
    x->m_pending = nullptr;
    if (x->m_watcher) {
        if (x->m_running)
            filewatcher_stop(x->m_watcher);
        object_free(x->m_watcher);
        x->m_watcher = nullptr;
    }
    x->m_running = 0;
    if (s_managers) {
        auto found = s_managers->find(x->m_key);
        if (found != s_managers->end() && found->second == x)
            s_managers->erase(found);
    }
}

/* The invariants of one manager: in the table under its key; each client its own and in one list once. The
   lists are walked whole only while short (a file shared by many patchers is checked at the client given). */
void check_manager(const t_watchmanager *x, const t_watchclient *given)
{
#ifndef NDEBUG
    assert(s_managers && s_managers->count(x->m_key) && s_managers->at(x->m_key) == x);
    auto once = [x](const t_watchclient *c) {
        assert(c->c_manager == x);
        assert(std::count(x->m_clients->begin(), x->m_clients->end(), c) +
                   (x->m_pending ? std::count(x->m_pending->begin(), x->m_pending->end(), c) : 0) ==
               1);
        (void)c;
    };
    const size_t n = x->m_clients->size() + (x->m_pending ? x->m_pending->size() : 0);
    if (n > 64) {
        if (given)
            once(given);
        return;
    }
    for (const std::vector<t_watchclient *> *list : {x->m_clients, x->m_pending})
        if (list)
            for (const t_watchclient *c : *list)
                once(c);
#else
    (void)x;
    (void)given;
#endif
}

void manager_free_if_unused(t_watchmanager *x)
{
    if (!x->m_pending && (!x->m_clients || x->m_clients->empty()))
        object_free(x);
}

void client_filechanged(t_watchclient *x)
{
    if (x->c_selfchange || !x->c_owner)
        return;
    method fn = zgetfn(x->c_owner, psym_filechanged);
    if (fn)
        fn(x->c_owner);
}

void manager_filechanged(t_watchmanager *x, char *, t_ptr_int)
{
    filewatchermanager_notify(&x->m_ob);
}

void client_free(t_watchclient *x)
{
    t_watchmanager *m = x->c_manager;
    x->c_manager = nullptr;
    if (!m)
        return;
    if (m->m_clients)
        m->m_clients->erase(std::remove(m->m_clients->begin(), m->m_clients->end(), x), m->m_clients->end());
    if (m->m_pending)
        m->m_pending->erase(std::remove(m->m_pending->begin(), m->m_pending->end(), x), m->m_pending->end());
    manager_free_if_unused(m);
}

void initclasses()
{
    if (s_watchmanager_class)
        return;
    plixclass *m =
        class_new("filewatchermanager", nullptr, PLIX_METHOD(manager_free), (long)sizeof(t_watchmanager), nullptr, 0);
    class_addmethod(m, PLIX_METHOD(manager_filechanged), "filechanged", A_CANT, 0);
    s_watchmanager_class = m; // not registered: found through the table only
    plixclass *c =
        class_new("filewatcherclient", nullptr, PLIX_METHOD(client_free), (long)sizeof(t_watchclient), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(client_filechanged), "filechanged", A_CANT, 0);
    s_client_class = c;
    s_managers = new std::unordered_map<symbol *, t_watchmanager *>();
}

t_watchmanager *manager_new(short path, const char *name, symbol *key)
{
    auto *x = static_cast<t_watchmanager *>(object_alloc(s_watchmanager_class));
    if (!x)
        return nullptr;
    x->m_clients = new std::vector<t_watchclient *>();
    x->m_pending = nullptr;
    x->m_running = 0;
    x->m_key = key;
    x->m_watcher = filewatcher_new(&x->m_ob, path, name);
    (*s_managers)[key] = x;
    return x;
}

t_watchclient *as_client(object *o)
{
    return o && s_client_class && object_class(o) == s_client_class ? reinterpret_cast<t_watchclient *>(o) : nullptr;
}

/* ---- search-path updates ---- */

bool has_own_method(object *o, symbol *s)
{
    if (!o)
        return false;
    method m = zgetfn(o, s);
    return m && m != PLIX_METHOD(method_false);
}

long updatepath_box(void *, void *item)
{
    jpatcher_objbox_updatepath_iterfun(nullptr, static_cast<t_jbox *>(item));
    return 0;
}

/* Patchers whose reload after a search-path change waits for the low-priority queue, by serial (a patcher
   freed meanwhile is passed over). One queued call serves them all. */
struct deferred_change {
    t_jpatcher *patcher;
    uint64_t serial;
};
std::vector<deferred_change> *s_deferred = new std::vector<deferred_change>(); // lives for the process

void run_deferred_changes(void *, symbol *, short, atom *)
{
    std::vector<deferred_change> due;
    due.swap(*s_deferred);
    for (const deferred_change &d : due)
        if (jpatcher_live_serial(d.patcher) == d.serial)
            jpatcher_filechanged(d.patcher);
}

void defer_change(t_jpatcher *x)
{
    if (s_deferred->empty())
        defer_low(nullptr, PLIX_METHOD(run_deferred_changes), nullptr, 0, nullptr);
    s_deferred->push_back({x, jpatcher_live_serial(x)});
}

} // namespace

PLIX_EXTERN_C_BEGIN

object *filewatcherclient_new(object *owner, short path, const char *name)
{
    assert(systhread_ismainthread());
    if (!name || !*name)
        return nullptr;
    initclasses();
    symbol *key = manager_key(path, name);
    auto found = s_managers->find(key);
    t_watchmanager *m = found != s_managers->end() ? found->second : manager_new(path, name, key);
    if (!m)
        return nullptr;
    auto *x = static_cast<t_watchclient *>(object_alloc(s_client_class));
    if (!x) {
        manager_free_if_unused(m);
        return nullptr;
    }
    x->c_manager = m;
    x->c_owner = owner;
    x->c_selfchange = 0;
    (m->m_pending ? m->m_pending : m->m_clients)->push_back(x);
    check_manager(m, x);
    return &x->c_ob;
}

void filewatcherclient_start(object *client)
{
    t_watchclient *x = as_client(client);
    t_watchmanager *m = x ? x->c_manager : nullptr;
    if (!m || m->m_running || !m->m_watcher)
        return;
    if (filewatcher_start(m->m_watcher) == 0)
        m->m_running = 1;
}

void filewatcherclient_stop(object *client)
{
    t_watchclient *x = as_client(client);
    t_watchmanager *m = x ? x->c_manager : nullptr;
    if (!m || !m->m_running)
        return;
    filewatcher_stop(m->m_watcher);
    m->m_running = 0;
}

t_filewatcher *filewatcherclient_watcher(object *client)
{
    t_watchclient *x = as_client(client);
    return x && x->c_manager ? x->c_manager->m_watcher : nullptr;
}

object *filewatcherclient_manager(object *client)
{
    t_watchclient *x = as_client(client);
    return x && x->c_manager ? &x->c_manager->m_ob : nullptr;
}

long filewatcherclient_running(object *client)
{
    t_watchclient *x = as_client(client);
    return x && x->c_manager ? (long)x->c_manager->m_running : 0;
}

long filewatchermanager_count(void)
{
    return s_managers ? (long)s_managers->size() : 0;
}

void filewatcherclient_notifyothers(object *client)
{
    t_watchclient *x = as_client(client);
    if (!x || !x->c_manager)
        return;
    // Its own patcher holds the client through the notice (only other patchers of the file reload).
    x->c_selfchange = 1;
    filewatchermanager_notify(&x->c_manager->m_ob);
    x->c_selfchange = 0;
}

void filewatchermanager_notify(object *manager)
{
    auto *m = reinterpret_cast<t_watchmanager *>(manager);
    if (!m || m->m_pending || !m->m_clients)
        return; // a change heard while notifying is the same change
    m->m_pending = new std::vector<t_watchclient *>();
    // A client freed by an earlier one's notice has left the list and is passed over.
    // Every instance reloads the same file: it is read and parsed once for all of them.
    const std::vector<t_watchclient *> snapshot = *m->m_clients;
    jpatcher_bulk_load_begin();
    for (t_watchclient *c : snapshot)
        if (listed(m->m_clients, c))
            client_filechanged(c);
    jpatcher_bulk_load_end();
    for (t_watchclient *c : *m->m_pending)
        m->m_clients->push_back(c);
    delete m->m_pending;
    m->m_pending = nullptr;
    check_manager(m, nullptr);
    manager_free_if_unused(m);
}

void *jpatcher_filechanged(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    object *o = x->p_box ? (object *)x->p_box : x->p_association;
    if (!o)
        return nullptr; // a document's own window of the file is left as it is
    t_jpatcher *top = jpatcher_getparentpatcher(x);
    while (top && jpatcher_getparentpatcher(top))
        top = jpatcher_getparentpatcher(top);
    const uint64_t topserial = top ? jpatcher_live_serial(top) : 0;
    t_jpatcher *outer = g_jnewobj_changedfile;
    g_jnewobj_changedfile = x;
    jpatcher_pupdate(x, o); // may free x: its box loads the file afresh
    g_jnewobj_changedfile = outer;
    if (top && jpatcher_live_serial(top) == topserial) {
        if (top->p_dependencylist)
            object_free(top->p_dependencylist);
        top->p_dependencylist = nullptr;
        object_notify(top, csym_pupdate, nullptr);
    }
    return nullptr;
}

long jpatcher_resolvepath(t_jpatcher *x, short current)
{
    symbol *file = x && x->p_filename ? x->p_filename : nullptr;
    if (!file || !*file->s_name)
        return 0;
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", file->s_name);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return 0;
    jpatcher_filename(x, gensym(name), path);
    if (path == current || path == 32767)
        return 0;
    defer_change(x);
    return 1;
}

long jpatcher_updateobjectpaths(t_jpatcher *x, void *)
{
    if (!x)
        return 0;
    if (jpatcher_resolvepath(x, (short)x->p_path))
        return 1; // the reload brings the boxes up to date
    long stopped = 0;
    jpatcher_iterate(x, (t_jpatcher_iterfn)updatepath_box, nullptr, 4, &stopped);
    return 0;
}

void jpatcher_objbox_updatepath_iterfun(void *, t_jbox *b)
{
    if (!b)
        return;
    object *box = &b->b_ob;
    object *o = b->b_firstin;
    bool called = false;
    if (has_own_method(box, psym_updatepath)) {
        object_method(box, psym_updatepath);
        called = true;
    } else if (o && has_own_method(o, psym_updatepath)) {
        object_method(o, psym_updatepath);
        called = true;
    }
    static symbol *const boxupdate = gensym("box_updatepath");
    if (has_own_method(box, boxupdate)) {
        object_method(box, boxupdate);
        return;
    }
    if (called || !o)
        return;
    auto *attr = static_cast<symbol *>(class_extra_lookup(object_class(o), csym_file));
    if (!attr || !*attr->s_name)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(o, attr, &ac, &av) == 0 && ac > 0)
        object_attr_setvalueof(o, attr, ac, av);
    if (av)
        sysmem_freeptr(av);
}

PLIX_EXTERN_C_END
