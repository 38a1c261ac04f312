/*
** The remote object server (plixserver.h): the listener, the connection threads that read and wait, and the
** main thread's service of the pending requests.
** Invariants: pending, live and threads change only under the server's mutex, and no thread holds it while
** taking a context's; every context taken out of pending is marked done exactly once; a connection thread
** counts itself in threads from before its connection is read until it no longer touches the server, and
** the server is not freed before threads is 0; ids count up from 1 and are never reused.
*/
#include "devices/net/plixserver.h"

#include "devices/net/plixremote.h"
#include "devices/net/tcpconnection.h"
#include "devices/net/workers.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/readatom.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

struct ServerObject {
    symbol *name;     // its thing is the object
    t_atom_long id;
    bool owned;       // made by the server
};

} // namespace

struct _plixservercontext;

struct _plixserver {
    object ob;
    std::map<t_atom_long, ServerObject> *table;
    t_tcpconnection *listener;
    t_atom_long nextid;
    atom startparam;
    symbol *remoteurl;
    std::deque<_plixservercontext *> *pending;
    t_qelem *serviceq;
    std::mutex *m;
    std::condition_variable *cv;         // requests queued, main-thread reads done
    std::condition_variable *threadsgone;
    std::set<t_tcpconnection *> *live;   // connections whose threads still run
    long threads;
    bool stopping;
};

typedef struct _plixservercontext {
    object ob;
    t_plixserver *server;
    t_tcpconnection *connection;
    symbol *selector;
    long argc;
    atom *argv;
    t_atom_long flags;
    t_atom_long contentlength;
    char *blob;
    std::mutex *m;
    std::condition_variable *cv;
    t_atom_long done;
    t_qelem *freeq;
    long answered;
    long peer_authenticated;
} t_plixservercontext;

t_plixserver *s_plixserver_instance = nullptr;

namespace {

plixclass *s_server_class = nullptr;
plixclass *s_context_class = nullptr;
t_plixservercontext *s_current = nullptr;
int s_entercount = 0;
bool s_quittask = false;

symbol *sym(const char *s)
{
    return gensym(s);
}

bool is_named(const atom *a)
{
    return atom_gettype(a) == A_SYM && atom_getsym(a) && atom_getsym(a) != gensym("");
}

void respond(t_plixservercontext *c, const char *op, long ac, atom *av, t_atom_long length = 0,
             const char *blob = nullptr)
{
    const std::string s = std::string(op) + "_response";
    plixremote_sendmessage(reinterpret_cast<object *>(c->connection), gensym(s.c_str()), ac, av, 0, length, blob);
    c->answered = 1;
}

void respond_result(t_plixservercontext *c, const char *op, t_atom_long result, atom *rv)
{
    atom a;
    atom_setlong(&a, result);
    respond(c, op, 1, &a);
    if (rv)
        atom_setlong(rv, result);
}

void respond_id(t_plixservercontext *c, const char *op, t_atom_long result, t_atom_long id, atom *rv)
{
    atom a[2];
    atom_setlong(&a[0], result);
    atom_setlong(&a[1], id);
    respond(c, op, 2, a);
    if (rv)
        atom_setlong(rv, result);
}

void forget_entry(ServerObject &e)
{
    // The server frees only what it made, and then its name no longer points at it.
    if (e.owned && e.name && e.name->s_thing) {
        object *o = e.name->s_thing;
        e.name->s_thing = nullptr;
        object_free(o);
    }
}

t_atom_long store(t_plixserver *x, symbol *name, bool owned)
{
    const t_atom_long id = x->nextid++;
    (*x->table)[id] = ServerObject{name, id, owned};
    return id;
}

bool in_table(t_plixserver *x, object *o)
{
    for (auto &kv : *x->table)
        if (kv.second.name && kv.second.name->s_thing == o)
            return true;
    return false;
}

t_plixerr ctx_new_typed(t_plixservercontext *c, symbol *, long ac, atom *av, atom *rv)
{
    object *o = nullptr;
    if (ac >= 2 && av && is_named(av) && is_named(av + 1))
        o = static_cast<object *>(object_new_typed(atom_getsym(av), atom_getsym(av + 1), ac - 2, av + 2));
    if (!o) {
        respond_id(c, "object_new_typed", -1, 0, rv);
        return PLIX_ERR_NONE;
    }
    symbol *name = symbol_unique();
    name->s_thing = o;
    respond_id(c, "object_new_typed", 0, store(c->server, name, true), rv);
    return PLIX_ERR_NONE;
}

t_plixerr ctx_get(t_plixservercontext *c, symbol *, long ac, atom *av, atom *rv)
{
    if (ac < 1 || !av || !is_named(av) || !atom_getsym(av)->s_thing) {
        respond_id(c, "object_get", -1, 0, rv);
        return PLIX_ERR_NONE;
    }
    respond_id(c, "object_get", 0, store(c->server, atom_getsym(av), false), rv);
    return PLIX_ERR_NONE;
}

t_plixerr ctx_free(t_plixservercontext *c, symbol *, long ac, atom *av, atom *rv)
{
    t_atom_long result = -1;
    if (ac >= 1 && av) {
        auto it = c->server->table->find(atom_getlong(av));
        if (it != c->server->table->end()) {
            ServerObject e = it->second;
            c->server->table->erase(it);
            forget_entry(e);
            result = 0;
        }
    }
    respond_result(c, "object_free", result, rv);
    return PLIX_ERR_NONE;
}

t_plixerr ctx_method_typed(t_plixservercontext *c, symbol *, long ac, atom *av, atom *rv)
{
    t_plixserver *x = c->server;
    object *o = ac >= 2 && av && is_named(av + 1) ? plixserver_getobjectfromid(x, atom_getlong(av)) : nullptr;
    atom out[2];
    atom_setlong(&out[0], -1);
    atom_setlong(&out[1], 0);
    long nout = 1;
    t_handle h = nullptr;
    if (o) {
        plixremote_cpost(0, "plixservercontext_object_method_typed: calling %s method on %p\n",
                         atom_getsym(av + 1)->s_name, (void *)o);
        atom ret;
        ret.a_type = A_NOTHING;
        ret.a_w.w_obj = nullptr;
        const t_plixerr err = object_method_typed(o, atom_getsym(av + 1), ac - 2, av + 2, &ret);
        atom_setlong(&out[0], err);
        if (ret.a_type == A_OBJ) {
            object *r = ret.a_w.w_obj;
            if (!r) {
                atom_setlong(&out[1], 0);
            } else {
                method ser = zgetfn(r, sym("serializeblob"));
                if (ser) {
                    atom_setsym(&out[1], object_classname(r));
                    reinterpret_cast<t_plixerr (*)(object *, t_handle *)>(reinterpret_cast<void (*)(void)>(ser))(r, &h);
                } else {
                    cpost("plixservercontext_object_method_typed: object atom but no serializeblob\n");
                    atom_setlong(&out[1], 0);
                }
                // Only a reply's own object goes: one the table or a registration names lives on.
                symbol *ns = nullptr, *nm = nullptr;
                if (!in_table(x, r) && object_findregisteredbyptr(&ns, &nm, r) != PLIX_ERR_NONE)
                    object_free(r);
            }
            nout = 2;
        } else if (ret.a_type != A_NOTHING) {
            out[1] = ret;
            nout = 2;
        }
    }
    const t_atom_long size = h ? static_cast<t_atom_long>(sysmem_handlesize(h)) : 0;
    respond(c, "object_method_typed", nout, out, size, size ? *h : nullptr);
    if (h)
        sysmem_freehandle(h);
    if (rv)
        *rv = out[0];
    return PLIX_ERR_NONE;
}

t_plixerr ctx_attr_set(t_plixservercontext *c, symbol *, long ac, atom *av, atom *rv)
{
    object *o = ac >= 2 && av && is_named(av + 1) ? plixserver_getobjectfromid(c->server, atom_getlong(av)) : nullptr;
    t_atom_long result = -1;
    if (o) {
        plixremote_cpost(0, "plixservercontext_object_attr_setvalueof: attrname=%s and obj=%p\n",
                         atom_getsym(av + 1)->s_name, (void *)o);
        result = object_attr_setvalueof(o, atom_getsym(av + 1), ac - 2, av + 2);
    }
    respond_result(c, "object_attr_setvalueof", result, rv);
    return PLIX_ERR_NONE;
}

t_plixerr ctx_attr_get(t_plixservercontext *c, symbol *, long ac, atom *av, atom *rv)
{
    object *o = ac >= 2 && av && is_named(av + 1) ? plixserver_getobjectfromid(c->server, atom_getlong(av)) : nullptr;
    if (!o) {
        respond_result(c, "object_attr_getvalueof", -1, rv);
        return PLIX_ERR_NONE;
    }
    plixremote_cpost(0, "plixservercontext_object_attr_getvalueof: attrname=%s obj=%p\n", atom_getsym(av + 1)->s_name,
                     (void *)o);
    long n = 0;
    atom *vals = nullptr;
    const t_atom_long result = object_attr_getvalueof(o, atom_getsym(av + 1), &n, &vals);
    atom *out = reinterpret_cast<atom *>(sysmem_newptr(static_cast<t_ptr_size>((n + 1) * sizeof(atom))));
    if (!out) {
        sysmem_freeptr(vals);
        respond_result(c, "object_attr_getvalueof", -1, rv);
        return PLIX_ERR_NONE;
    }
    atom_setlong(out, result);
    for (long i = 0; i < n && vals; i++)
        out[i + 1] = vals[i];
    respond(c, "object_attr_getvalueof", vals ? n + 1 : 1, out);
    sysmem_freeptr(out);
    sysmem_freeptr(vals);
    if (rv)
        atom_setlong(rv, result);
    return PLIX_ERR_NONE;
}

const char *const s_operations[] = {"object_new_typed", "object_get", "object_free", "object_method_typed",
                                    "object_attr_setvalueof", "object_attr_getvalueof"};

void mark_done(t_plixservercontext *c)
{
    {
        std::lock_guard<std::mutex> g(*c->m);
        c->done = 1;
    }
    c->cv->notify_all();
}

void carry_out(t_plixservercontext *c)
{
    t_plixservercontext *outer = s_current;
    s_current = c;
    bool known = false;
    for (const char *op : s_operations)
        known = known || (c->selector && !std::strcmp(c->selector->s_name, op));
    atom rv;
    atom_setlong(&rv, 0);
    if (known)
        object_method_typed(c, c->selector, c->argc, c->argv, &rv);
    // Every request gets its answer, one the server does not know too.
    if (!c->answered) {
        const bool nameable = c->selector && std::strlen(c->selector->s_name) < PLIXREMOTE_HEADERSIZE / 2;
        respond_result(c, nameable ? c->selector->s_name : "unknown", -1, nullptr);
    }
    s_current = outer;
    sysmem_freeptr(c->argv);
    c->argv = nullptr;
    c->argc = 0;
    sysmem_freeptr(c->blob);
    c->blob = nullptr;
    c->contentlength = 0;
    mark_done(c);
}

void context_free(t_plixservercontext *c)
{
    plixremote_cpost(0, "plixservercontext_free: x=%p\n", (void *)c);
    sysmem_freeptr(c->argv);
    sysmem_freeptr(c->blob);
    if (c->connection)
        object_free(c->connection);
    if (c->freeq)
        qelem_free(c->freeq);
    delete c->m;
    delete c->cv;
}

void context_release(t_plixservercontext *c)
{
    object_free(c);
}

void service_qfn(t_plixserver *)
{
    plixserver_serviceconnections(0);
}

void server_free(t_plixserver *x)
{
    if (x->listener) {
        tcpconnection_stoplistening(x->listener);
        object_free(x->listener);
        x->listener = nullptr;
    }
    // Release every waiting connection thread and let them end before the server goes.
    std::deque<t_plixservercontext *> left;
    {
        std::unique_lock<std::mutex> g(*x->m);
        x->stopping = true;
        left.swap(*x->pending);
        for (t_tcpconnection *c : *x->live)
            tcpconnection_interrupt(c);
    }
    for (t_plixservercontext *c : left)
        mark_done(c);
    {
        std::unique_lock<std::mutex> g(*x->m);
        x->threadsgone->wait(g, [x] { return x->threads == 0; });
    }
    if (x->serviceq)
        qelem_free(x->serviceq);
    // The table's objects are the peer's: they are not freed, only forgotten.
    delete x->table;
    delete x->pending;
    delete x->live;
    delete x->m;
    delete x->cv;
    delete x->threadsgone;
    if (s_plixserver_instance == x)
        s_plixserver_instance = nullptr;
    if (gensym("s_plixserver_instance")->s_thing == &x->ob)
        gensym("s_plixserver_instance")->s_thing = nullptr;
}

void connection_thread(t_plixserver *x, t_tcpconnection *connection)
{
    symbol *s = nullptr;
    long ac = 0;
    atom *av = nullptr;
    t_atom_long flags = 0, length = 0;
    char *blob = nullptr;
    const t_atom_long err =
        plixremote_readmessage(reinterpret_cast<object *>(connection), &s, &ac, &av, &flags, &length, &blob);
    t_plixservercontext *c = nullptr;
    if (!err)
        c = static_cast<t_plixservercontext *>(object_alloc(s_context_class));
    if (!c) {
        sysmem_freeptr(av);
        sysmem_freeptr(blob);
        {
            std::lock_guard<std::mutex> g(*x->m);
            x->live->erase(connection);
        }
        object_free(connection);
        std::lock_guard<std::mutex> g(*x->m);
        if (--x->threads == 0)
            x->threadsgone->notify_all();
        return;
    }
    c->server = x;
    c->connection = connection;
    c->selector = s;
    c->argc = ac;
    c->argv = av;
    c->flags = flags;
    c->contentlength = length;
    c->blob = blob;
    c->m = new std::mutex;
    c->cv = new std::condition_variable;
    c->done = 0;
    c->freeq = qelem_new(c, PLIX_METHOD(context_release));
    c->answered = 0;
    c->peer_authenticated = tcpconnection_peerauthenticated(connection);
    bool queued = false;
    {
        std::lock_guard<std::mutex> g(*x->m);
        if (!x->stopping) {
            x->pending->push_back(c);
            queued = true;
        }
    }
    if (queued) {
        qelem_set(x->serviceq);
        x->cv->notify_all();
        std::unique_lock<std::mutex> g(*c->m);
        c->cv->wait(g, [c] { return c->done != 0; });
    }
    plixremote_cpost(0, "plixserver_handleconnection: x=%p connection=%p msc=%p waitcompletion returned\n", (void *)x,
                     (void *)connection, (void *)c);
    tcpconnection_waitforclientdisconnect(connection);
    plixremote_cpost(0, "plixserver_handleconnection: x=%p connection=%p msc=%p waitforclientdisconnect returned\n",
                     (void *)x, (void *)connection, (void *)c);
    tcpconnection_disconnect(connection);
    {
        std::lock_guard<std::mutex> g(*x->m);
        x->live->erase(connection);
        if (--x->threads == 0)
            x->threadsgone->notify_all();
    }
    // The main thread frees the context and, with it, the connection.
    qelem_set(c->freeq);
}

void deferred_listen(t_plixserver *x, symbol *, short ac, atom *av)
{
    if (x->listener && ac >= 1) {
        atom a[2] = {av[0], {}};
        atom_setobj(&a[1], x);
        tcpconnection_startlistening(x->listener, nullptr, 2, a);
    }
}

void deferred_stop(t_plixserver *x, symbol *, short, atom *)
{
    if (s_plixserver_instance == x)
        object_free(x);
}

void quit_free(void *)
{
    if (s_plixserver_instance)
        object_free(s_plixserver_instance);
}

void *server_newobj(void)
{
    return plixserver_new();
}

} // namespace

extern "C" {

void plixserver_initclasses(void)
{
    if (s_server_class)
        return;
    plixclass *c = class_new("plixserver", PLIX_METHOD(server_newobj), PLIX_METHOD(server_free), sizeof(t_plixserver),
                             nullptr, 0);
    plixclass *k = class_new("plixservercontext", nullptr, PLIX_METHOD(context_free), sizeof(t_plixservercontext),
                             nullptr, 0);
    assert(c && k);
    if (!c || !k)
        return;
    class_addmethod(c, PLIX_METHOD(plixserver_start), "start", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(plixserver_stop), "stop", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(plixserver_handleconnection), "handleconnection", A_CANT, 0);
    class_addmethod(k, PLIX_METHOD(ctx_new_typed), "object_new_typed", A_GIMMEBACK, 0);
    class_addmethod(k, PLIX_METHOD(ctx_get), "object_get", A_GIMMEBACK, 0);
    class_addmethod(k, PLIX_METHOD(ctx_free), "object_free", A_GIMMEBACK, 0);
    class_addmethod(k, PLIX_METHOD(ctx_method_typed), "object_method_typed", A_GIMMEBACK, 0);
    class_addmethod(k, PLIX_METHOD(ctx_attr_set), "object_attr_setvalueof", A_GIMMEBACK, 0);
    class_addmethod(k, PLIX_METHOD(ctx_attr_get), "object_attr_getvalueof", A_GIMMEBACK, 0);
    class_register(csym_nobox, c);
    class_register(csym_nobox, k);
    s_server_class = c;
    s_context_class = k;
}

t_plixserver *plixserver_new(void)
{
    plixremote_init();
    if (!s_server_class)
        return nullptr;
    t_plixserver *x = static_cast<t_plixserver *>(object_alloc(s_server_class));
    if (!x)
        return nullptr;
    x->table = new std::map<t_atom_long, ServerObject>;
    x->listener = nullptr;
    x->nextid = 1;
    atom_setlong(&x->startparam, 0);
    x->remoteurl = nullptr;
    x->pending = new std::deque<t_plixservercontext *>;
    x->serviceq = qelem_new(x, PLIX_METHOD(service_qfn));
    x->m = new std::mutex;
    x->cv = new std::condition_variable;
    x->threadsgone = new std::condition_variable;
    x->live = new std::set<t_tcpconnection *>;
    x->threads = 0;
    x->stopping = false;
    s_plixserver_instance = x;
    gensym("s_plixserver_instance")->s_thing = &x->ob;
    if (!s_quittask) {
        s_quittask = true;
        g_plixserver_seams.quittask_install(PLIX_METHOD(quit_free), nullptr);
    }
    return x;
}

t_plixserver *plixserver_getinstance(void)
{
    return s_plixserver_instance;
}

void plixserver_start(t_plixserver *x, symbol *, long argc, atom *argv)
{
    if (!x)
        return;
    if (x->listener) {
        plixserver_stop(x);
    }
    atom arg;
    if (argc >= 1 && argv && atom_gettype(argv) == A_LONG) {
        x->startparam = argv[0];
        char url[64];
        std::snprintf(url, sizeof url, "plixremote://127.0.0.1:%ld", (long)atom_getlong(argv) + 1);
        x->remoteurl = gensym(url);
        arg = argv[0];
    } else {
        atom_setsym(&x->startparam, gensym("xvt64_805"));
        x->remoteurl = gensym("xvt64_805");
        atom_setsym(&arg, gensym("xvt64_805_LS"));
    }
    x->listener = tcpconnection_new();
    if (!x->listener)
        return;
    // Connections are handed on on the listening thread, which starts each one's thread itself.
    tcpconnection_sethandleimmediate(x->listener, 1);
    defer_low(x, PLIX_METHOD(deferred_listen), nullptr, 1, &arg);
}

t_atom_long plixserver_stop(t_plixserver *x)
{
    if (!x || !x->listener)
        return -1;
    const t_atom_long r = tcpconnection_stoplistening(x->listener);
    object_free(x->listener);
    x->listener = nullptr;
    return r;
}

t_atom_long plixserver_handleconnection(t_plixserver *x, object *connection)
{
    if (!x || !connection)
        return -1;
    t_tcpconnection *c = reinterpret_cast<t_tcpconnection *>(connection);
    plixremote_cpost(0, "plixserver_handleconnection: x=%p connection=%p\n", (void *)x, (void *)connection);
    {
        std::lock_guard<std::mutex> g(*x->m);
        if (x->stopping) {
            object_free(connection);
            return -1;
        }
        ++x->threads;
        x->live->insert(c);
    }
    if (!plixnet::run_on_worker([x, c] { connection_thread(x, c); })) {
        {
            std::lock_guard<std::mutex> g(*x->m);
            x->live->erase(c);
            --x->threads;
        }
        object_free(connection);
        return -1;
    }
    return 0;
}

void plixserver_serviceconnections(long fromread)
{
    t_plixserver *x = s_plixserver_instance;
    if (!x)
        return;
    ++s_entercount;
    plixremote_cpost(0, "plixserver_serviceconnections: fromread=%s entercount=%d\n", fromread ? "true" : "false",
                     s_entercount);
    for (;;) {
        t_plixservercontext *c = nullptr;
        {
            std::lock_guard<std::mutex> g(*x->m);
            for (auto it = x->pending->begin(); it != x->pending->end(); ++it) {
                if (fromread && ((*it)->flags & 1))
                    continue;
                c = *it;
                x->pending->erase(it);
                break;
            }
        }
        if (!c)
            break;
        carry_out(c);
        if (s_plixserver_instance != x)
            break; // a request stopped the server
    }
    --s_entercount;
}

// The server's mutex as the main-thread read of plixremote.cpp uses it: locked between lock and unlock on
// the calling thread.
namespace {
std::unique_lock<std::mutex> *s_readlock = nullptr;
}

long plixserver_connectionspending(void)
{
    t_plixserver *x = s_plixserver_instance;
    if (!x)
        return 0;
    // The main thread may ask while its read holds the mutex.
    if (s_readlock && systhread_ismainthread())
        return static_cast<long>(x->pending->size());
    std::lock_guard<std::mutex> g(*x->m);
    return static_cast<long>(x->pending->size());
}

long plixserver_readmessage_lock(void)
{
    t_plixserver *x = s_plixserver_instance;
    if (!x)
        return -1;
    if (systhread_ismainthread()) {
        s_readlock = new std::unique_lock<std::mutex>(*x->m);
        return 0;
    }
    x->m->lock();
    return 0;
}

long plixserver_readmessage_unlock(void)
{
    t_plixserver *x = s_plixserver_instance;
    if (systhread_ismainthread()) {
        if (!s_readlock)
            return -1;
        delete s_readlock;
        s_readlock = nullptr;
        return 0;
    }
    if (!x)
        return -1;
    x->m->unlock();
    return 0;
}

long plixserver_readmessage_wait(void)
{
    t_plixserver *x = s_plixserver_instance;
    if (!x || !s_readlock)
        return -1;
    // Bounded, so that a signal sent while the server changed is never waited for in vain.
    x->cv->wait_for(*s_readlock, std::chrono::milliseconds(50));
    return 0;
}

long plixserver_readmessage_signal(void)
{
    t_plixserver *x = s_plixserver_instance;
    if (!x)
        return -1;
    x->cv->notify_all();
    return 0;
}

object *plixserver_getobjectfromid(t_plixserver *x, t_atom_long id)
{
    if (!x)
        return nullptr;
    auto it = x->table->find(id);
    if (it == x->table->end() || !it->second.name || !it->second.name->s_thing) {
        plixremote_cpost(0, "plixserver_getobjectfromid: NULL object: so=%p bound_symbol=%s\n",
                         it == x->table->end() ? nullptr : (void *)&it->second,
                         it == x->table->end() || !it->second.name ? "(null)" : it->second.name->s_name);
        return nullptr;
    }
    return it->second.name->s_thing;
}

t_atom_long plixserver_getcontent(t_atom_long *contentlength, char **blob)
{
    if (!contentlength || !blob)
        return -1;
    if (!s_current) {
        *contentlength = 0;
        *blob = nullptr;
        return -1;
    }
    *contentlength = s_current->contentlength;
    *blob = s_current->blob;
    return 0;
}

long plixserver_peer_authenticated(void)
{
    return s_current && s_current->peer_authenticated ? 1 : 0;
}

long plixserver_in_request(void)
{
    return s_current ? 1 : 0;
}

long plixserver_listeningport(t_plixserver *x)
{
    return x && x->listener ? tcpconnection_port(x->listener) : 0;
}

const char *plixserver_getremoteurl(void)
{
    if (s_plixserver_instance)
        return s_plixserver_instance->remoteurl ? s_plixserver_instance->remoteurl->s_name : nullptr;
    const char *line = g_plixserver_seams.commandline();
    const char *at = line ? std::strstr(line, "/sms ") : nullptr;
    if (!at)
        return nullptr;
    std::string rest(at + 5);
    char buf[2048];
    char *text = rest.data();
    t_ptr_int pos = 0;
    atom a;
    if (!readatom(buf, &text, &pos, static_cast<t_ptr_int>(rest.size()), &a))
        return nullptr;
    object *app = gensym("plix")->s_thing;
    if (app)
        object_method_typed(app, gensym("startplixserver"), 1, &a, nullptr);
    return s_plixserver_instance && s_plixserver_instance->remoteurl ? s_plixserver_instance->remoteurl->s_name
                                                                    : nullptr;
}

void plixserver_startmessage(long argc, atom *argv)
{
    if (s_plixserver_instance)
        return;
    t_plixserver *x = plixserver_new();
    if (x)
        plixserver_start(x, nullptr, argc >= 1 && argv ? 1 : 0, argv);
}

void plixserver_stopmessage(void)
{
    t_plixserver *x = s_plixserver_instance;
    if (!x)
        return;
    // A request that stops the server (the peer sent the application "stopplixserver") is answered first: the
    // server goes once its service is over, never under the request being carried out.
    if (s_entercount > 0) {
        defer_low(x, PLIX_METHOD(deferred_stop), nullptr, 0, nullptr);
        return;
    }
    object_free(x);
}

void plixremote_setdebug(long on)
{
    __atomic_store_n(&g_plixremote_cpost_enable, on ? 1L : 0L, __ATOMIC_RELAXED);
}

} // extern "C"
