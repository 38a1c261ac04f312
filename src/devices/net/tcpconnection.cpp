/*
** "tcpconnection" (tcpconnection.h): connecting by URL, listening with a thread that hands on accepted
** connections, and buffered, time-limited reads of bytes and lines.
** Invariants: rbuf[rpos..] are the bytes read ahead and not yet handed out; the listening thread is joined
** before the socket it waits on is closed.
*/
#include "devices/net/tcpconnection.h"

#include "devices/net/netsocket.h"
#include "devices/net/plixremote.h"

#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

struct _tcpconnection {
    object ob;
    plixnet::NetSocket *socket;
    std::thread *listenthread;
    std::atomic<t_atom_long> *stop;
    object *target;
    char handleimmediate;
    char wantsprefix;
    long readms;
    char *rbuf;          // read-ahead block (new[]), null until the first read
    std::size_t rpos;    // next byte to hand out
    std::size_t rend;    // end of the bytes read ahead
};

namespace {

plixclass *s_tcpconnection_class = nullptr;
std::atomic<long> s_default_readms{PLIXREMOTE_READMS};
constexpr std::size_t READBLOCK = 65536;

symbol *sym_handleconnection()
{
    static symbol *s = gensym("handleconnection");
    return s;
}

// Reads the next block into the (empty) buffer: the count, 0 at the end of the stream, -1 on failure.
long fill(t_tcpconnection *x)
{
    assert(x->rpos == x->rend);
    if (!x->rbuf)
        x->rbuf = new char[READBLOCK];
    x->rpos = x->rend = 0;
    const long n = x->socket->read_some(x->rbuf, READBLOCK, x->readms);
    if (n > 0)
        x->rend = static_cast<std::size_t>(n);
    return n;
}

// URL grammar: the scheme is dropped; "host:port" connects by TCP, anything else names a local socket.
bool grokurl(const char *url, std::string *host, long *port, std::string *name)
{
    std::string rest(url ? url : "");
    const std::size_t scheme = rest.find("://");
    if (scheme != std::string::npos)
        rest = rest.substr(scheme + 3);
    if (rest.size() > 2047)
        rest.resize(2047);
    const std::size_t colon = rest.find(':');
    if (colon == std::string::npos) {
        *name = rest;
        *port = 0;
        return !rest.empty();
    }
    *host = rest.substr(0, colon);
    const std::string digits = rest.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *port = std::stol(digits);
    return *port > 0 && *port <= 65535;
}

void hand_on(object *target, t_tcpconnection *c)
{
    object_method(target, sym_handleconnection(), c);
}

void listen_loop(t_tcpconnection *x)
{
    while (!x->stop->load()) {
        plixnet::NetSocket *s = x->socket->accept_next();
        plixremote_cpost(0, "tcpconnection_listenthread: returned %p from waitForNextConnection\n", (void *)s);
        if (x->stop->load()) {
            delete s;
            break;
        }
        if (!s) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        t_tcpconnection *c = tcpconnection_new();
        if (!c) {
            delete s;
            continue;
        }
        delete c->socket;
        c->socket = s;
        c->target = x->target;
        if (x->handleimmediate) {
            plixremote_cpost(0, "tcpconnection_listenthread: calling handleconnection\n");
            hand_on(x->target, c);
        } else {
            plixremote_cpost(0, "tcpconnection_listenthread: calling systhread_create\n");
            try {
                std::thread(hand_on, x->target, c).detach();
            } catch (...) {
                plixremote_cpost(0, "tcpconnection_listenthread: systhread_create returned error %x\n", 1);
                object_free(c);
            }
        }
    }
}

void *tcpconnection_newobj(void)
{
    return tcpconnection_new();
}

void tcpconnection_freeobj(t_tcpconnection *x)
{
    tcpconnection_stoplistening(x);
    delete x->socket;
    delete[] x->rbuf;
    delete x->stop;
}

t_plixerr char_get(t_tcpconnection *x, void *attr, long *ac, atom **av, long offset)
{
    (void)attr;
    if (!*ac || !*av) {
        *av = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom)));
        if (!*av)
            return PLIX_ERR_OUT_OF_MEM;
    }
    *ac = 1;
    atom_setlong(*av, *(reinterpret_cast<char *>(x) + offset));
    return PLIX_ERR_NONE;
}

t_plixerr handleimmediate_get(t_tcpconnection *x, void *attr, long *ac, atom **av)
{
    return char_get(x, attr, ac, av, offsetof(t_tcpconnection, handleimmediate));
}
t_plixerr wantsprefix_get(t_tcpconnection *x, void *attr, long *ac, atom **av)
{
    return char_get(x, attr, ac, av, offsetof(t_tcpconnection, wantsprefix));
}
t_plixerr handleimmediate_set(t_tcpconnection *x, void *, long ac, atom *av)
{
    if (ac && av)
        x->handleimmediate = atom_getlong(av) ? 1 : 0;
    return PLIX_ERR_NONE;
}
t_plixerr wantsprefix_set(t_tcpconnection *x, void *, long ac, atom *av)
{
    if (ac && av)
        x->wantsprefix = atom_getlong(av) ? 1 : 0;
    return PLIX_ERR_NONE;
}

void add_char_attr(plixclass *c, const char *name, method get, method set, long offset)
{
    object *a = attr_offset_new(name, csym_char, 0, get, set, offset);
    assert(a);
    if (a && class_addattr(c, a))
        freeobject(a);
}

} // namespace

extern "C" {

void plixremote_setreadtimeout(long ms)
{
    s_default_readms = ms ? ms : PLIXREMOTE_READMS;
}

void tcpconnection_initclass(void)
{
    if (s_tcpconnection_class)
        return;
    plixclass *c = class_new("tcpconnection", PLIX_METHOD(tcpconnection_newobj), PLIX_METHOD(tcpconnection_freeobj),
                             sizeof(t_tcpconnection), nullptr, 0);
    assert(c);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(tcpconnection_connect), "connect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tcpconnection_disconnect), "disconnect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tcpconnection_startlistening), "startlistening", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(tcpconnection_stoplistening), "stoplistening", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tcpconnection_isconnected), "isconnected", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tcpconnection_write), "write", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tcpconnection_read), "read", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tcpconnection_readline), "readline", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tcpconnection_waitforclientdisconnect), "waitforclientdisconnect", A_CANT, 0);
    add_char_attr(c, "handleimmediate", PLIX_METHOD(handleimmediate_get), PLIX_METHOD(handleimmediate_set),
                  offsetof(t_tcpconnection, handleimmediate));
    add_char_attr(c, "wantsprefix", PLIX_METHOD(wantsprefix_get), PLIX_METHOD(wantsprefix_set),
                  offsetof(t_tcpconnection, wantsprefix));
    class_register(csym_nobox, c);
    s_tcpconnection_class = c;
}

t_tcpconnection *tcpconnection_new(void)
{
    if (!s_tcpconnection_class)
        return nullptr;
    t_tcpconnection *x = static_cast<t_tcpconnection *>(object_alloc(s_tcpconnection_class));
    if (!x)
        return nullptr;
    x->socket = new plixnet::NetSocket;
    x->listenthread = nullptr;
    x->stop = new std::atomic<t_atom_long>(0);
    x->target = nullptr;
    x->handleimmediate = 0;
    x->wantsprefix = 1;
    x->readms = s_default_readms.load();
    x->rbuf = nullptr;
    x->rpos = x->rend = 0;
    return x;
}

t_atom_long tcpconnection_connect(t_tcpconnection *x, symbol *url)
{
    if (!x || !x->socket || !url)
        return -1;
    std::string host, name;
    long port = 0;
    if (!grokurl(url->s_name, &host, &port, &name))
        return -1;
    x->rpos = x->rend = 0;
    if (!name.empty()) {
        const std::string path = plixnet::socketpath(name, x->wantsprefix != 0);
        plixremote_cpost(0, "tcpconnection_connect: calling connect\n");
        const bool ok = !path.empty() && x->socket->connect_local(path, PLIXREMOTE_CONNECTMS);
        plixremote_cpost(0, ok ? "tcpconnection_connect: succeeded\n" : "tcpconnection_connect: failed!\n");
        return ok ? 0 : -1;
    }
    return x->socket->connect_tcp(host, port, PLIXREMOTE_CONNECTMS) ? 0 : -1;
}

t_atom_long tcpconnection_disconnect(t_tcpconnection *x)
{
    if (!x || !x->socket)
        return -1;
    x->socket->close();
    return 0;
}

t_atom_long tcpconnection_startlistening(t_tcpconnection *x, symbol *, long ac, atom *av)
{
    if (!x || ac < 2 || !av)
        return -1;
    tcpconnection_stoplistening(x);
    x->stop->store(0);
    x->target = static_cast<object *>(atom_getobj(av + 1));
    bool ok;
    if (atom_gettype(av) == A_SYM && atom_getsym(av) != gensym("")) {
        const std::string path = plixnet::socketpath(atom_getsym(av)->s_name, x->wantsprefix != 0);
        ok = !path.empty() && x->socket->listen_local(path);
    } else {
        ok = x->socket->listen_tcp(static_cast<long>(atom_getlong(av)));
    }
    if (!ok)
        return -1;
    try {
        x->listenthread = new std::thread(listen_loop, x);
    } catch (...) {
        x->socket->close();
        return -1;
    }
    return 0;
}

t_atom_long tcpconnection_stoplistening(t_tcpconnection *x)
{
    if (!x)
        return 0;
    if (x->listenthread) {
        x->stop->store(1);
        x->socket->shutdown_both();
        x->listenthread->join();
        delete x->listenthread;
        x->listenthread = nullptr;
        x->socket->close();
    }
    return 0;
}

t_atom_long tcpconnection_isconnected(t_tcpconnection *x)
{
    return x && x->socket && x->socket->connected() ? 1 : 0;
}

t_atom_long tcpconnection_write(t_tcpconnection *x, const char *buf, t_atom_long len)
{
    if (!x || !x->socket)
        return 0;
    if (len < 0 || (!buf && len))
        return -1;
    return x->socket->write_all(buf, static_cast<std::size_t>(len));
}

t_atom_long tcpconnection_read(t_tcpconnection *x, char *buf, t_atom_long len)
{
    if (!x || !x->socket || !buf || len < 0)
        return -1;
    t_atom_long got = 0;
    const std::size_t ahead = x->rend - x->rpos;
    if (ahead) {
        const std::size_t take = std::min<std::size_t>(ahead, static_cast<std::size_t>(len));
        std::memcpy(buf, x->rbuf + x->rpos, take);
        x->rpos += take;
        got = static_cast<t_atom_long>(take);
    }
    while (got < len) {
        const long n = x->socket->read_some(buf + got, static_cast<std::size_t>(len - got), x->readms);
        if (n <= 0)
            return -1;
        got += n;
    }
    return got;
}

t_atom_long tcpconnection_readline(t_tcpconnection *x, char **line, t_atom_long *len)
{
    if (line)
        *line = nullptr;
    if (len)
        *len = 0;
    if (!x || !x->socket || !line || !x->socket->connected())
        return -1;
    std::string text;
    t_atom_long result = -1;
    for (;;) {
        if (x->rpos == x->rend && fill(x) <= 0)
            break;
        const char *start = x->rbuf + x->rpos;
        const std::size_t ahead = x->rend - x->rpos;
        const void *lf = std::memchr(start, '\n', ahead);
        const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - start) : ahead;
        if (text.size() + take > static_cast<std::size_t>(PLIXREMOTE_MAXLINE))
            return -1;
        // Whole runs between CR bytes, which are dropped.
        std::size_t at = 0;
        while (at < take) {
            const void *cr = std::memchr(start + at, '\r', take - at);
            const std::size_t run = cr ? static_cast<std::size_t>(static_cast<const char *>(cr) - (start + at)) : take - at;
            text.append(start + at, run);
            at += run + (cr ? 1 : 0);
        }
        x->rpos += take + (lf ? 1 : 0);
        if (lf) {
            result = 0;
            break;
        }
    }
    char *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
    if (!out)
        return -1;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = 0;
    *line = out;
    if (len)
        *len = static_cast<t_atom_long>(text.size());
    return result;
}

void tcpconnection_waitforclientdisconnect(t_tcpconnection *x)
{
    if (!x || !x->socket)
        return;
    x->rpos = x->rend = 0;
    char drop[4096];
    while (x->socket->read_some(drop, sizeof drop, x->readms) > 0) {
    }
}

void tcpconnection_sethandleimmediate(t_tcpconnection *x, char on)
{
    if (x)
        x->handleimmediate = on ? 1 : 0;
}

void tcpconnection_setwantsprefix(t_tcpconnection *x, char on)
{
    if (x)
        x->wantsprefix = on ? 1 : 0;
}

void tcpconnection_setreadtimeout(t_tcpconnection *x, long ms)
{
    if (x)
        x->readms = ms;
}

long tcpconnection_port(t_tcpconnection *x)
{
    return x && x->socket && x->socket->family() == plixnet::FAMILY_INET ? x->socket->port() : 0;
}

long tcpconnection_refusedcount(t_tcpconnection *x)
{
    return x && x->socket ? x->socket->refused() : 0;
}

long tcpconnection_peerauthenticated(t_tcpconnection *x)
{
    return x && x->socket && x->socket->connected() ? 1 : 0;
}

void tcpconnection_interrupt(t_tcpconnection *x)
{
    if (x && x->socket)
        x->socket->shutdown_both();
}

} // extern "C"
