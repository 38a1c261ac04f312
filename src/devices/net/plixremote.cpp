/*
** The remote object protocol's messages and its client calls (plixremote.h).
** Invariants: a message's announced blob is read whole or the read fails; the header buffer is never
** overrun; every client call frees its connection and the atom arrays it made before it returns; a proxy
** whose id is 0 never connects.
*/
#include "devices/net/plixremote.h"

#include "devices/net/namedpipe.h"
#include "devices/net/plixserver.h"
#include "devices/net/tcpconnection.h"
#include "devices/net/workers.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/threads/systhread.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/time.h>
#include <thread>

long g_plixremote_cpost_enable = 0;

namespace {

plixclass *s_remoteobject_class = nullptr;
std::once_flag s_init_once;
std::atomic<int> s_readcounter{0}; // traces only

symbol *sym(const char *s)
{
    return gensym(s);
}

// Where a message's line and blob come from.
struct Source {
    virtual ~Source() = default;
    virtual t_atom_long readline(char **line, t_atom_long *len) = 0;
    virtual t_atom_long read(char *buf, t_atom_long len) = 0;
};

struct ObjectSource : Source {
    object *c;
    explicit ObjectSource(object *conn) : c(conn) {}
    t_atom_long readline(char **line, t_atom_long *len) override
    {
        return static_cast<t_atom_long>(
            reinterpret_cast<t_ptr_int>(object_method(c, sym("readline"), line, len)));
    }
    t_atom_long read(char *buf, t_atom_long len) override
    {
        return static_cast<t_atom_long>(
            reinterpret_cast<t_ptr_int>(object_method(c, sym("read"), buf, reinterpret_cast<void *>(len))));
    }
};

// The same line rules as a connection's: CR dropped, LF ends a line, a line at most PLIXREMOTE_MAXLINE.
struct MemorySource : Source {
    const char *data;
    long size;
    long pos = 0;
    MemorySource(const char *d, long n) : data(d), size(n) {}
    t_atom_long readline(char **line, t_atom_long *len) override
    {
        *line = nullptr;
        *len = 0;
        std::string text;
        t_atom_long result = -1;
        while (pos < size) {
            const char ch = data[pos++];
            if (ch == '\n') {
                result = 0;
                break;
            }
            if (ch == '\r')
                continue;
            if (static_cast<long>(text.size()) >= PLIXREMOTE_MAXLINE)
                return -1;
            text.push_back(ch);
        }
        if (result != 0 && text.empty())
            return -1;
        char *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
        if (!out)
            return -1;
        std::memcpy(out, text.data(), text.size());
        out[text.size()] = 0;
        *line = out;
        *len = static_cast<t_atom_long>(text.size());
        return result;
    }
    t_atom_long read(char *buf, t_atom_long len) override
    {
        if (len > size - pos)
            return -1;
        std::memcpy(buf, data + pos, static_cast<std::size_t>(len));
        pos += static_cast<long>(len);
        return len;
    }
};

// A decimal number of at most 18 digits, optionally signed: its end, or null.
const char *read_number(const char *p, t_atom_long *out, bool allow_sign)
{
    bool negative = false;
    if (allow_sign && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    const char *start = p;
    t_atom_long v = 0;
    while (*p >= '0' && *p <= '9' && p - start < 18)
        v = v * 10 + (*p++ - '0');
    if (p == start || (*p >= '0' && *p <= '9'))
        return nullptr;
    *out = negative ? -v : v;
    return p;
}

t_atom_long read_from(Source &src, symbol **selector, long *argc, atom **argv, t_atom_long *flags,
                      t_atom_long *contentlength, char **blob)
{
    if (!selector)
        return -1;
    *selector = nullptr;
    if (argc)
        *argc = 0;
    if (argv)
        *argv = nullptr;
    if (flags)
        *flags = 0;
    if (contentlength)
        *contentlength = 0;
    if (blob)
        *blob = nullptr;

    char *line = nullptr;
    t_atom_long len = 0;
    for (;;) {
        const t_atom_long err = src.readline(&line, &len);
        if (err) {
            sysmem_freeptr(line);
            return err;
        }
        if (line && line[0])
            break;
        sysmem_freeptr(line);
        line = nullptr;
    }

    t_atom_long result = 0;
    t_atom_long length = 0;
    const char *p = std::strstr(line, "remote ");
    if (!p) {
        sysmem_freeptr(line);
        return -1;
    }
    p += 7;
    if (!std::strncmp(p, "flags ", 6)) {
        t_atom_long f = 0;
        const char *end = read_number(p + 6, &f, true);
        if (!end || *end != ' ') {
            sysmem_freeptr(line);
            return -1;
        }
        if (flags)
            *flags = f;
        p = end + 1;
    }
    if (!std::strncmp(p, "content-length ", 15)) {
        const char *end = read_number(p + 15, &length, false);
        // A length that is not a plain number, or is more than a blob may be, is refused before a byte of the
        // blob is read.
        if (!end || (*end != ' ' && *end) || length > PLIXREMOTE_MAXBLOB) {
            sysmem_freeptr(line);
            return -1;
        }
    }
    const char *m = std::strstr(p, "message ");
    if (!m) {
        result = -1;
    } else {
        const char *s = m + 8;
        const char *e = std::strchr(s, ' ');
        std::size_t n = e ? static_cast<std::size_t>(e - s) : std::strlen(s);
        if (n > PLIXREMOTE_HEADERSIZE - 1)
            n = PLIXREMOTE_HEADERSIZE - 1;
        *selector = gensym(std::string(s, n).c_str());
        if (argc && argv && e && e[1]) {
            if (atom_setparse(argc, argv, e + 1) != PLIX_ERR_NONE) {
                *argc = 0;
                *argv = nullptr;
                result = -1;
            }
        }
    }
    if (length > 0) {
        char *b = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(length)));
        if (!b || src.read(b, length) != length) {
            // A blob that did not arrive whole is an error, never handed out short.
            sysmem_freeptr(b);
            if (argv && *argv) {
                sysmem_freeptr(*argv);
                *argv = nullptr;
                *argc = 0;
            }
            sysmem_freeptr(line);
            return -1;
        }
        // A failed message's blob is read past, never handed out.
        if (contentlength && !result)
            *contentlength = length;
        if (blob && !result)
            *blob = b;
        else
            sysmem_freeptr(b);
    }
    sysmem_freeptr(line);
    if (result && argv && *argv) {
        sysmem_freeptr(*argv);
        *argv = nullptr;
        if (argc)
            *argc = 0;
    }
    return result;
}

// A main-thread read: the reading thread fills these and sets done.
struct ClientContext {
    object *connection;
    symbol **selector;
    long *argc;
    atom **argv;
    t_atom_long *flags;
    t_atom_long *contentlength;
    char **blob;
    t_atom_long result = 0;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

void reading_thread(ClientContext *c)
{
    const t_atom_long r =
        plixremote_doreadmessage(c->connection, c->selector, c->argc, c->argv, c->flags, c->contentlength, c->blob);
    // The context's mutex is the last of it this thread touches: the main thread frees the context once it
    // holds that mutex after done.
    // The server's condition is signalled before its mutex is let go: once it is, the main thread may end the
    // read and free the server.
    plixserver_readmessage_lock();
    {
        std::lock_guard<std::mutex> g(c->m);
        c->result = r;
        c->done = true;
        c->cv.notify_all();
    }
    plixserver_readmessage_signal();
    plixserver_readmessage_unlock();
}

void remoteobject_free(t_remoteobject *x)
{
    if (!x->remoteid)
        return;
    object *c = remoteobject_createconnection(x);
    if (!c)
        return;
    atom a;
    atom_setlong(&a, x->remoteid);
    if (plixremote_sendmessage(c, sym("object_free"), 1, &a, 0, 0, nullptr) == 0) {
        symbol *s = nullptr;
        long ac = 0;
        atom *av = nullptr;
        plixremote_readmessage(c, &s, &ac, &av, nullptr, nullptr, nullptr);
        sysmem_freeptr(av);
    }
    object_free(c);
}

void *remoteobject_newobj(void)
{
    return remoteobject_new("");
}

// One exchange: sends the request with the fixed atoms before the caller's, reads the response. The result of
// the exchange; the response's atoms (sysmem_freeptr) when it was the expected one.
t_atom_long exchange(const char *url, const char *request, const atom *lead, long nlead, long argc, atom *argv,
                     t_atom_long flags, t_atom_long contentlength, const char *blob, long *rac, atom **rav,
                     t_atom_long *rlength, char **rblob)
{
    *rac = 0;
    *rav = nullptr;
    if (rlength)
        *rlength = 0;
    if (rblob)
        *rblob = nullptr;
    t_remoteobject probe;
    probe.url = gensym(url ? url : "");
    object *c = remoteobject_createconnection(&probe);
    if (!c)
        return -1;
    if (argc < 0 || (argc && !argv))
        argc = 0;
    atom *req = reinterpret_cast<atom *>(sysmem_newptr(static_cast<t_ptr_size>((nlead + argc) * sizeof(atom))));
    if (!req) {
        object_free(c);
        return -1;
    }
    for (long i = 0; i < nlead; i++)
        req[i] = lead[i];
    for (long i = 0; i < argc; i++)
        req[nlead + i] = argv[i];
    t_atom_long err = plixremote_sendmessage(c, sym(request), nlead + argc, req, flags, contentlength, blob);
    sysmem_freeptr(req);
    symbol *s = nullptr;
    if (!err)
        err = plixremote_readmessage(c, &s, rac, rav, nullptr, rlength, rblob);
    object_free(c);
    const std::string expected = std::string(request) + "_response";
    if (!err && (!s || expected != s->s_name))
        err = -1;
    if (err) {
        sysmem_freeptr(*rav);
        *rav = nullptr;
        *rac = 0;
        if (rblob) {
            sysmem_freeptr(*rblob);
            *rblob = nullptr;
        }
    }
    return err;
}

t_remoteobject *granted(t_remoteobject *x, t_atom_long err, long ac, atom *av)
{
    if (!err && ac >= 2 && atom_getlong(av) == 0 && atom_getlong(av + 1) > 0) {
        x->remoteid = atom_getlong(av + 1);
        sysmem_freeptr(av);
        return x;
    }
    sysmem_freeptr(av);
    object_free(x);
    return nullptr;
}

} // namespace

extern "C" {

void plixremote_cpost(long indent, const char *fmt, ...)
{
    // The switch is set on the main thread and read on every thread that traces.
    if (!__atomic_load_n(&g_plixremote_cpost_enable, __ATOMIC_RELAXED) || !fmt)
        return;
    char msg[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    timeval tv;
    gettimeofday(&tv, nullptr);
    char prefix[512];
    int n = std::snprintf(prefix, sizeof prefix, "PLIX (%d.%6d): ", static_cast<int>(tv.tv_sec),
                          static_cast<int>(tv.tv_usec));
    for (long i = 0; i < indent && n + 2 < static_cast<int>(sizeof prefix); i++) {
        prefix[n++] = ' ';
        prefix[n++] = ' ';
        prefix[n] = 0;
    }
    cpost("%s%s", prefix, msg);
}

void plixremote_init(void)
{
    std::call_once(s_init_once, [] {
        plixclass *c = class_new("remoteobject", PLIX_METHOD(remoteobject_newobj), PLIX_METHOD(remoteobject_free),
                                 sizeof(t_remoteobject), nullptr, 0);
        assert(c);
        if (!c)
            return;
        tcpconnection_initclass();
        namedpipe_initclasses();
        plixserver_initclasses();
        class_register(csym_nobox, c);
        s_remoteobject_class = c;
    });
}

t_atom_long plixremote_sendmessage(object *connection, symbol *selector, long argc, atom *argv, t_atom_long flags,
                                   t_atom_long contentlength, const char *blob)
{
    if (!connection || !selector)
        return -1;
    char header[PLIXREMOTE_HEADERSIZE];
    const bool hasblob = contentlength > 0 && blob;
    int n = std::snprintf(header, sizeof header, "remote ");
    if (flags)
        n += std::snprintf(header + n, sizeof header - static_cast<std::size_t>(n), "flags %ld ", (long)flags);
    if (hasblob)
        n += std::snprintf(header + n, sizeof header - static_cast<std::size_t>(n), "content-length %ld ",
                           (long)contentlength);
    const std::size_t sl = std::strlen(selector->s_name);
    if (static_cast<std::size_t>(n) + 8 + sl + 1 >= sizeof header)
        return -1;
    n += std::snprintf(header + n, sizeof header - static_cast<std::size_t>(n), "message %s", selector->s_name);
    char *text = nullptr;
    long textsize = 0;
    if (argc > 0 && argv) {
        if (atom_gettext(argc, argv, &textsize, &text, ATOM_GETTEXT_QUOTE) != PLIX_ERR_NONE) {
            sysmem_freeptr(text);
            return -1;
        }
        if (text) {
            if (static_cast<std::size_t>(n) + 2 > sizeof header) {
                sysmem_freeptr(text);
                return -1;
            }
            header[n++] = ' ';
            header[n] = 0;
        }
    }
    plixremote_cpost(0, "plixremote_sendmessage: (%s thread) [%s%s]\n", systhread_ismainthread() ? "main" : "secondary",
                     header, text ? text : "");
    auto put = [connection](const char *b, std::size_t len) {
        const t_atom_long w = static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
            object_method(connection, sym("write"), const_cast<char *>(b), reinterpret_cast<void *>(len))));
        return w == static_cast<t_atom_long>(len);
    };
    bool ok = put(header, static_cast<std::size_t>(n));
    if (ok && text)
        ok = put(text, std::strlen(text) + 1);
    if (ok)
        ok = put("\r\n", 2);
    if (ok && hasblob)
        ok = put(blob, static_cast<std::size_t>(contentlength)) && put("\r\n", 2);
    sysmem_freeptr(text);
    plixremote_cpost(0, "plixremote_sendmessage: out err=%d\n", ok ? 0 : -1);
    return ok ? 0 : -1;
}

t_atom_long plixremote_doreadmessage(object *connection, symbol **selector, long *argc, atom **argv,
                                     t_atom_long *flags, t_atom_long *contentlength, char **blob)
{
    if (!connection)
        return -1;
    ObjectSource src(connection);
    return read_from(src, selector, argc, argv, flags, contentlength, blob);
}

t_atom_long plixremote_parsebytes(const char *data, long size, long *used, symbol **selector, long *argc,
                                  atom **argv, t_atom_long *flags, t_atom_long *contentlength, char **blob)
{
    if (used)
        *used = 0;
    if (!data || size < 0)
        return -1;
    MemorySource src(data, size);
    const t_atom_long r = read_from(src, selector, argc, argv, flags, contentlength, blob);
    if (used)
        *used = src.pos;
    return r;
}

t_atom_long plixremote_readmessage(object *connection, symbol **selector, long *argc, atom **argv,
                                   t_atom_long *flags, t_atom_long *contentlength, char **blob)
{
    const int call = ++s_readcounter;
    t_atom_long result;
    if (!systhread_ismainthread()) {
        plixremote_cpost(0, "plixremote_readmessage in(%d): called on secondary thread\n", call);
        result = plixremote_doreadmessage(connection, selector, argc, argv, flags, contentlength, blob);
    } else {
        plixremote_cpost(0, "plixremote_readmessage in(%d): called on main thread\n", call);
        ClientContext *c = new ClientContext;
        c->connection = connection;
        c->selector = selector;
        c->argc = argc;
        c->argv = argv;
        c->flags = flags;
        c->contentlength = contentlength;
        c->blob = blob;
        if (!plixnet::run_on_worker([c] { reading_thread(c); })) {
            delete c;
            return 0;
        }
        for (;;) {
            plixserver_serviceconnections(1);
            bool done;
            if (plixserver_readmessage_lock() == 0) {
                {
                    std::lock_guard<std::mutex> g(c->m);
                    done = c->done;
                }
                if (!done && !plixserver_connectionspending())
                    plixserver_readmessage_wait();
                plixserver_readmessage_unlock();
            } else {
                // No server: nothing else to serve meanwhile.
                std::unique_lock<std::mutex> g(c->m);
                c->cv.wait_for(g, std::chrono::milliseconds(50), [c] { return c->done; });
            }
            std::lock_guard<std::mutex> g(c->m);
            if (c->done)
                break;
        }
        // The reading thread no longer touches the context once done is set under its mutex.
        {
            std::lock_guard<std::mutex> g(c->m);
        }
        result = c->result;
        delete c;
    }
    plixremote_cpost(0, "plixremote_readmessage out(%d): err=%d s=%s argc=%d flags=%d contentlength=%d\n", call,
                     (int)result, selector && *selector ? (*selector)->s_name : "(null)", argc ? (int)*argc : 0,
                     flags ? (int)*flags : 0, contentlength ? (int)*contentlength : 0);
    return result;
}

t_remoteobject *remoteobject_new(const char *url)
{
    plixremote_init();
    if (!s_remoteobject_class)
        return nullptr;
    t_remoteobject *x = static_cast<t_remoteobject *>(object_alloc(s_remoteobject_class));
    if (!x)
        return nullptr;
    x->url = gensym(url ? url : "");
    x->remoteid = 0;
    return x;
}

object *remoteobject_createconnection(t_remoteobject *x)
{
    plixremote_init();
    if (!x || !x->url)
        return nullptr;
    t_tcpconnection *c = tcpconnection_new();
    if (!c)
        return nullptr;
    plixremote_cpost(0, "remoteobject_createconnection: calling connect\n");
    if (tcpconnection_connect(c, x->url) != 0) {
        object_free(c);
        return nullptr;
    }
    return reinterpret_cast<object *>(c);
}

t_remoteobject *remote_object_new_typed(const char *url, symbol *ns, symbol *classname, long argc, atom *argv,
                                        t_atom_long contentlength, const char *blob)
{
    return remote_object_new_typed_flags(url, ns, classname, argc, argv, 0, contentlength, blob);
}

t_remoteobject *remote_object_new_typed_flags(const char *url, symbol *ns, symbol *classname, long argc,
                                              atom *argv, t_atom_long flags, t_atom_long contentlength,
                                              const char *blob)
{
    t_remoteobject *x = remoteobject_new(url);
    if (!x)
        return nullptr;
    atom lead[2];
    atom_setsym(&lead[0], ns ? ns : gensym(""));
    atom_setsym(&lead[1], classname ? classname : gensym(""));
    long ac = 0;
    atom *av = nullptr;
    const t_atom_long err =
        exchange(url, "object_new_typed", lead, 2, argc, argv, flags, contentlength, blob, &ac, &av, nullptr, nullptr);
    return granted(x, err, ac, av);
}

t_remoteobject *remote_object_get(const char *url, symbol *name, t_atom_long contentlength, const char *blob)
{
    return remote_object_get_flags(url, name, 0, contentlength, blob);
}

t_remoteobject *remote_object_get_flags(const char *url, symbol *name, t_atom_long flags, t_atom_long contentlength,
                                        const char *blob)
{
    t_remoteobject *x = remoteobject_new(url);
    if (!x)
        return nullptr;
    atom lead;
    atom_setsym(&lead, name ? name : gensym(""));
    long ac = 0;
    atom *av = nullptr;
    const t_atom_long err =
        exchange(url, "object_get", &lead, 1, 0, nullptr, flags, contentlength, blob, &ac, &av, nullptr, nullptr);
    return granted(x, err, ac, av);
}

t_atom_long remote_object_method_typed(t_remoteobject *x, symbol *s, long argc, atom *argv, atom *rv,
                                       t_atom_long contentlength, const char *blob)
{
    return remote_object_method_typed_flags(x, s, argc, argv, rv, 0, contentlength, blob);
}

t_atom_long remote_object_method_typed_flags(t_remoteobject *x, symbol *s, long argc, atom *argv, atom *rv,
                                             t_atom_long flags, t_atom_long contentlength, const char *blob)
{
    if (rv) {
        rv->a_type = A_NOTHING;
        rv->a_w.w_obj = nullptr;
    }
    if (!x || !x->remoteid || !s)
        return -1;
    atom lead[2];
    atom_setlong(&lead[0], x->remoteid);
    atom_setsym(&lead[1], s);
    long ac = 0;
    atom *av = nullptr;
    t_atom_long rlength = 0;
    char *rblob = nullptr;
    t_atom_long err = exchange(x->url->s_name, "object_method_typed", lead, 2, argc, argv, flags, contentlength, blob,
                               &ac, &av, &rlength, &rblob);
    if (!err && ac < 1)
        err = -1;
    if (!err) {
        err = atom_getlong(av);
        if (rv && ac >= 2) {
            if (rlength > 0 && rblob) {
                symbol *cls = atom_gettype(av + 1) == A_SYM ? atom_getsym(av + 1) : nullptr;
                object *o = cls && cls != gensym("") ? static_cast<object *>(object_new_typed(csym_nobox, cls, 0, nullptr))
                                                     : nullptr;
                if (o) {
                    const t_atom_long de = static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
                        object_method(o, sym("deserializeblob"), reinterpret_cast<void *>(rlength), rblob)));
                    if (de) {
                        object_free(o);
                        err = de;
                    } else {
                        atom_setobj(rv, o);
                    }
                }
            } else {
                *rv = av[1];
            }
        }
    }
    sysmem_freeptr(rblob);
    sysmem_freeptr(av);
    return err;
}

t_atom_long remote_object_attr_setvalueof(t_remoteobject *x, symbol *attrname, long argc, atom *argv,
                                          t_atom_long contentlength, const char *blob)
{
    return remote_object_attr_setvalueof_flags(x, attrname, argc, argv, 0, contentlength, blob);
}

t_atom_long remote_object_attr_setvalueof_flags(t_remoteobject *x, symbol *attrname, long argc, atom *argv,
                                                t_atom_long flags, t_atom_long contentlength, const char *blob)
{
    if (!x || !x->remoteid || !attrname)
        return -1;
    atom lead[2];
    atom_setlong(&lead[0], x->remoteid);
    atom_setsym(&lead[1], attrname);
    long ac = 0;
    atom *av = nullptr;
    t_atom_long err = exchange(x->url->s_name, "object_attr_setvalueof", lead, 2, argc, argv, flags, contentlength,
                               blob, &ac, &av, nullptr, nullptr);
    if (!err)
        err = ac >= 1 ? atom_getlong(av) : -1;
    sysmem_freeptr(av);
    return err;
}

t_atom_long remote_object_attr_getvalueof(t_remoteobject *x, symbol *attrname, long *argc, atom **argv,
                                          t_atom_long contentlength, const char *blob)
{
    return remote_object_attr_getvalueof_flags(x, attrname, argc, argv, 0, contentlength, blob);
}

t_atom_long remote_object_attr_getvalueof_flags(t_remoteobject *x, symbol *attrname, long *argc, atom **argv,
                                                t_atom_long flags, t_atom_long contentlength, const char *blob)
{
    if (!argc || !argv)
        return -1;
    *argc = 0;
    *argv = nullptr;
    if (!x || !x->remoteid || !attrname)
        return -1;
    atom lead[2];
    atom_setlong(&lead[0], x->remoteid);
    atom_setsym(&lead[1], attrname);
    long ac = 0;
    atom *av = nullptr;
    t_atom_long err = exchange(x->url->s_name, "object_attr_getvalueof", lead, 2, 0, nullptr, flags, contentlength,
                               blob, &ac, &av, nullptr, nullptr);
    if (!err && ac < 1)
        err = -1;
    if (!err) {
        err = atom_getlong(av);
        if (ac > 1) {
            atom *copy = reinterpret_cast<atom *>(sysmem_newptr(static_cast<t_ptr_size>((ac - 1) * sizeof(atom))));
            if (copy) {
                std::memcpy(copy, av + 1, static_cast<std::size_t>(ac - 1) * sizeof(atom));
                *argc = ac - 1;
                *argv = copy;
            }
        }
    }
    sysmem_freeptr(av);
    return err;
}

} // extern "C"
