/*
** "namedpipeconnection" and "namedpipewrapper" (namedpipe.h) on the GUI library's named pipes.
** Invariants: a pipe path is the user's socket folder and a plain name; the listener's current pipe is
** replaced and closed only under its mutex; a connection's pending byte is handed out once, first.
*/
#include "devices/net/namedpipe.h"

#include "devices/net/netsocket.h"
#include "devices/net/plixremote.h"
#include "devices/net/tcpconnection.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// One object plays one of two roles: a listener, which works with m, stop, target and pipename, or
// one end of a pipe, which works with pipe and the pending byte. The C++ members are held by
// pointer because object_alloc is given a class with a byte size and cannot run their
// constructors; namedpipeconnection_new makes them and conn_free deletes them.
struct _namedpipeconnection {
    object ob;
    // On a listener this is the pipe now waiting for a client. It is null from the moment a client
    // takes the pipe until the loop makes the next one, so code that uses it tests for null first.
    juce::NamedPipe *pipe;
    std::thread *listenthread;
    std::recursive_mutex *m;
    std::atomic<t_atom_long> *stop;
    object *target;
    symbol *pipename;
    // The first byte of an accepted client, which listen_loop has to read to learn that somebody
    // connected. It counts while haspending is set; its own value cannot tell, since 0 is a valid
    // byte.
    char pending;
    char haspending;
    char handleimmediate;
    std::shared_ptr<std::atomic<bool>> *inuse; // an accepted connection's pipe, until closed
};

struct _namedpipewrapper {
    object ob;
    juce::NamedPipe *pipe;
};

namespace {

// Both stay null until namedpipe_initclasses has run, and until then the two "new" functions
// return null.
plixclass *s_conn_class = nullptr;
plixclass *s_wrapper_class = nullptr;

// The pipe's path: the user's socket folder and the plain name; empty when either is refused.
juce::String pipe_path(symbol *name)
{
    if (!name || !name->s_name[0])
        return {};
    const std::string path = plixnet::socketpath(name->s_name, true);
    return path.empty() ? juce::String() : juce::String::fromUTF8(path.c_str());
}

int readms()
{
    return static_cast<int>(PLIXREMOTE_READMS);
}

// Builds a line byte by byte from next, which returns 1 with a byte, or 0 or less when there is
// none. Carriage returns are dropped wherever they stand, so "ab\r\n" gives "ab", length 2 and
// result 0. When the bytes run out before the line ends, the result is -1 but *line still holds
// what came, so a caller has a buffer to release even on that failure.
t_atom_long readline_from(const std::function<int(char *)> &next, char **line, t_atom_long *len, bool nulends)
{
    *line = nullptr;
    if (len)
        *len = 0;
    std::string text;
    t_atom_long result = -1;
    char ch;
    for (;;) {
        const int n = next(&ch);
        if (n <= 0)
            break;
        if (ch == '\n' || (nulends && ch == 0)) {
            result = 0;
            break;
        }
        if (ch == '\r')
            continue;
        // A line of exactly PLIXREMOTE_MAXLINE bytes passes if its end comes next. One more byte
        // gives -1 with *line left null, and the bytes read so far are gone from the pipe.
        if (static_cast<long>(text.size()) >= PLIXREMOTE_MAXLINE)
            return -1;
        text.push_back(ch);
    }
    // The extra byte is for the closing null. The buffer goes to the caller; nothing here keeps
    // it. Without nulends a null byte can stand inside the text, so the length to trust is *len.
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

void hand_on(object *target, t_namedpipeconnection *c)
{
    object_method(target, gensym("handleconnection"), c);
}

// Body of the listening thread. Each pass makes a pipe, publishes it in x->pipe where
// stoplistening can close it, blocks for one byte, and then moves the pipe into a new connection
// for the target. The stop flag is looked at before a pass, after the read and while a client is
// being served.
void listen_loop(t_namedpipeconnection *x)
{
    const juce::String path = pipe_path(x->pipename);
    while (!x->stop->load()) {
        juce::NamedPipe *p = new juce::NamedPipe;
        // A refused name takes this branch on every pass, so such a listener keeps trying until it
        // is stopped.
        if (path.isEmpty() || !p->createNewPipe(path)) {
            delete p;
            // A pipe that cannot be made is tried again after a pause, never in a tight loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        t_namedpipeconnection *c = namedpipeconnection_new();
        {
            // The old pipe is the one made by namedpipeconnection_new or one left by a pass
            // without a client. The lock keeps stoplistening from closing it while it is being
            // deleted.
            std::lock_guard<std::recursive_mutex> g(*x->m);
            delete x->pipe;
            x->pipe = p;
        }
        char first = 0;
        // A time limit of -1 waits without end, and one byte read is the sign that a client is
        // there. stoplistening ends this wait by closing the same pipe through x->pipe.
        const int n = p->read(&first, 1, -1);
        if (n == 1 && c && !x->stop->load()) {
            {
                // Ownership moves here: once x->pipe is null, stopping or freeing the listener
                // cannot close or delete the pipe that the client's connection now holds.
                std::lock_guard<std::recursive_mutex> g(*x->m);
                x->pipe = nullptr; // the client's now
            }
            delete c->pipe;
            c->pipe = p;
            c->pending = first;
            c->haspending = 1;
            c->target = x->target;
            // The pipe's files serve one client at a time: the next pipe is made once this one is closed.
            std::shared_ptr<std::atomic<bool>> busy = *c->inuse;
            // The local copy of the shared pointer keeps the flag alive after the receiver has
            // freed c. The flag is set before c is handed on, because a quick receiver could
            // otherwise clear it first and leave the loop below waiting.
            busy->store(true);
            // With handleimmediate the target's handler runs on this thread, and the loop goes on
            // when it returns. Otherwise a detached thread runs it, so c must not be touched here
            // afterwards.
            if (x->handleimmediate) {
                hand_on(x->target, c);
            } else {
                try {
                    std::thread(hand_on, x->target, c).detach();
                } catch (...) {
                    // Freeing c clears its flag in conn_free, so the wait below ends at once.
                    object_free(c);
                }
            }
            // Stopping also ends this wait, so the listening thread can be joined while a client
            // still holds its pipe.
            while (busy->load() && !x->stop->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            if (c)
                object_free(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void *conn_newobj(void)
{
    return namedpipeconnection_new();
}

void conn_free(t_namedpipeconnection *x)
{
    // The listening thread uses the pipe, the mutex and the stop flag, so it must be joined before
    // they are deleted. The inuse flag is cleared after the pipe is gone, because clearing it lets
    // a listener make the next pipe over the same files.
    namedpipeconnection_stoplistening(x);
    delete x->pipe;
    (*x->inuse)->store(false);
    delete x->inuse;
    delete x->m;
    delete x->stop;
}

void *wrapper_newobj(void)
{
    return namedpipewrapper_new();
}

void wrapper_free(t_namedpipewrapper *x)
{
    delete x->pipe;
}

} // namespace

extern "C" {

void namedpipe_initclasses(void)
{
    if (s_conn_class)
        return;
    plixclass *c = class_new("namedpipeconnection", PLIX_METHOD(conn_newobj), PLIX_METHOD(conn_free),
                             sizeof(t_namedpipeconnection), nullptr, 0);
    plixclass *w = class_new("namedpipewrapper", PLIX_METHOD(wrapper_newobj), PLIX_METHOD(wrapper_free),
                             sizeof(t_namedpipewrapper), nullptr, 0);
    assert(c && w);
    if (!c || !w)
        return;
    class_addmethod(c, PLIX_METHOD(namedpipeconnection_connect), "connect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(namedpipeconnection_disconnect), "disconnect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(namedpipeconnection_startlistening), "startlistening", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(namedpipeconnection_stoplistening), "stoplistening", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(namedpipeconnection_isconnected), "isconnected", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(namedpipeconnection_write), "write", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(namedpipeconnection_read), "read", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(namedpipeconnection_readline), "readline", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(namedpipeconnection_waitforclientdisconnect), "waitforclientdisconnect", A_CANT, 0);
    class_addmethod(w, PLIX_METHOD(namedpipewrapper_createnewpipe), "createnewpipe", A_CANT, 0);
    class_addmethod(w, PLIX_METHOD(namedpipewrapper_openexisting), "openexisting", A_CANT, 0);
    class_addmethod(w, PLIX_METHOD(namedpipewrapper_isopen), "isopen", A_CANT, 0);
    class_addmethod(w, PLIX_METHOD(namedpipewrapper_close), "close", A_CANT, 0);
    class_addmethod(w, PLIX_METHOD(namedpipewrapper_write), "write", A_CANT, 0);
    class_addmethod(w, PLIX_METHOD(namedpipewrapper_read), "read", A_CANT, 0);
    class_addmethod(w, PLIX_METHOD(namedpipewrapper_readline), "readline", A_CANT, 0);
    class_register(csym_nobox, c);
    class_register(csym_nobox, w);
    // Set last, so that no object can be made from a class that is not yet registered.
    s_conn_class = c;
    s_wrapper_class = w;
}

t_namedpipeconnection *namedpipeconnection_new(void)
{
    if (!s_conn_class)
        return nullptr;
    t_namedpipeconnection *x = static_cast<t_namedpipeconnection *>(object_alloc(s_conn_class));
    if (!x)
        return nullptr;
    x->pipe = new juce::NamedPipe;
    x->listenthread = nullptr;
    x->m = new std::recursive_mutex;
    x->stop = new std::atomic<t_atom_long>(0);
    x->target = nullptr;
    x->pipename = nullptr;
    x->pending = 0;
    x->haspending = 0;
    x->handleimmediate = 0;
    x->inuse = new std::shared_ptr<std::atomic<bool>>(std::make_shared<std::atomic<bool>>(false));
    return x;
}

t_atom_long namedpipeconnection_connect(t_namedpipeconnection *x, symbol *name)
{
    if (!x || !x->pipe)
        return -1;
    const juce::String path = pipe_path(name);
    return path.isNotEmpty() && x->pipe->openExisting(path) ? 0 : -1;
}

t_atom_long namedpipeconnection_disconnect(t_namedpipeconnection *x)
{
    if (!x || !x->pipe)
        return -1;
    // Closed before the flag is cleared, for the same reason as in conn_free. The pipe object
    // itself stays, so connect can open it again.
    x->pipe->close();
    (*x->inuse)->store(false);
    return 0;
}

t_atom_long namedpipeconnection_startlistening(t_namedpipeconnection *x, symbol *, long ac, atom *av)
{
    if (!x || ac < 2 || !av || atom_gettype(av) != A_SYM)
        return -1;
    // An earlier thread reads stop, pipename and target without the lock, so it has to be joined
    // before they are rewritten; the new thread starts after all three are set. A result of 0
    // means that the thread runs, not that the pipe could be made.
    namedpipeconnection_stoplistening(x);
    x->stop->store(0);
    x->pipename = atom_getsym(av);
    x->target = static_cast<object *>(atom_getobj(av + 1));
    try {
        x->listenthread = new std::thread(listen_loop, x);
    } catch (...) {
        return -1;
    }
    return 0;
}

t_atom_long namedpipeconnection_stoplistening(t_namedpipeconnection *x)
{
    if (!x || !x->listenthread)
        return 0;
    // The flag goes first, so that the read woken by the close below finds it set and the loop
    // ends instead of making another pipe.
    x->stop->store(1);
    {
        std::lock_guard<std::recursive_mutex> g(*x->m);
        if (x->pipe)
            x->pipe->close();
    }
    // Joined outside the lock, since the loop takes the same mutex and could not finish while it
    // is held here. The listening thread cannot join itself, so this must be called from another
    // one.
    x->listenthread->join();
    delete x->listenthread;
    x->listenthread = nullptr;
    return 0;
}

t_atom_long namedpipeconnection_isconnected(t_namedpipeconnection *x)
{
    return x && x->pipe && x->pipe->isOpen() ? 1 : 0;
}

t_atom_long namedpipeconnection_write(t_namedpipeconnection *x, const char *buf, t_atom_long len)
{
    if (!x || !x->pipe || !buf || len < 0 || len > 0x7fffffff)
        return 0;
    return x->pipe->write(buf, static_cast<int>(len), readms());
}

// Tries to fill the whole buffer, and the time limit applies to each read, not to the sum. With a
// pending byte, len 4 and a pipe that gives 2 bytes and then nothing, the result is 3; with
// nothing at all it is -1. Refused arguments give 0.
t_atom_long namedpipeconnection_read(t_namedpipeconnection *x, char *buf, t_atom_long len)
{
    if (!x || !x->pipe || !buf || len <= 0 || len > 0x7fffffff)
        return 0;
    t_atom_long got = 0;
    if (x->haspending) {
        buf[0] = x->pending;
        x->haspending = 0;
        got = 1;
    }
    while (got < len) {
        const int n = x->pipe->read(buf + got, static_cast<int>(len - got), readms());
        if (n <= 0)
            return got ? got : -1;
        got += n;
    }
    return got;
}

t_atom_long namedpipeconnection_readline(t_namedpipeconnection *x, char **line, t_atom_long *len)
{
    if (!line)
        return -1;
    *line = nullptr;
    if (!x || !x->pipe || !x->pipe->isOpen())
        return -1;
    return readline_from(
        [x](char *ch) {
            // The byte taken by listen_loop comes first, or the line would lack its first
            // character.
            if (x->haspending) {
                *ch = x->pending;
                x->haspending = 0;
                return 1;
            }
            return x->pipe->read(ch, 1, readms());
        },
        line, len, false);
}

void namedpipeconnection_waitforclientdisconnect(t_namedpipeconnection *x)
{
    if (!x || !x->pipe || !x->pipe->isOpen())
        return;
    // The pending byte and all that follows are thrown away. The loop ends at the first read
    // without a byte, which may be a closed pipe or simply a client that stayed silent for the
    // read time limit.
    x->haspending = 0;
    char ch;
    while (x->pipe->read(&ch, 1, readms()) == 1) {
    }
}

t_namedpipewrapper *namedpipewrapper_new(void)
{
    if (!s_wrapper_class)
        return nullptr;
    t_namedpipewrapper *x = static_cast<t_namedpipewrapper *>(object_alloc(s_wrapper_class));
    if (x)
        x->pipe = new juce::NamedPipe;
    return x;
}

t_atom_long namedpipewrapper_createnewpipe(t_namedpipewrapper *x, symbol *name)
{
    return namedpipewrapper_createnewpipe_flags(x, name, 0);
}

t_atom_long namedpipewrapper_createnewpipe_flags(t_namedpipewrapper *x, symbol *name, long flags)
{
    if (!x || !x->pipe)
        return -1;
    // Closed before the name is checked, so a refused name also leaves the wrapper without an open
    // pipe.
    x->pipe->close();
    const juce::String path = pipe_path(name);
    return path.isNotEmpty() && x->pipe->createNewPipe(path, (flags & 1) != 0) ? 0 : -1;
}

t_atom_long namedpipewrapper_openexisting(t_namedpipewrapper *x, symbol *name)
{
    if (!x || !x->pipe)
        return -1;
    const juce::String path = pipe_path(name);
    return path.isNotEmpty() && x->pipe->openExisting(path) ? 0 : -1;
}

t_atom_long namedpipewrapper_isopen(t_namedpipewrapper *x)
{
    return x && x->pipe && x->pipe->isOpen() ? 1 : 0;
}

t_atom_long namedpipewrapper_close(t_namedpipewrapper *x)
{
    if (!x || !x->pipe || !x->pipe->isOpen())
        return -1;
    x->pipe->close();
    return 0;
}

t_atom_long namedpipewrapper_write(t_namedpipewrapper *x, const char *buf, t_atom_long len, long timeout_ms)
{
    if (!x || !x->pipe || !buf || len < 0 || len > 0x7fffffff)
        return 0;
    return x->pipe->write(buf, static_cast<int>(len), static_cast<int>(timeout_ms));
}

// One read, unlike namedpipeconnection_read: the count may be less than len, and refused arguments
// give -1 instead of 0.
t_atom_long namedpipewrapper_read(t_namedpipewrapper *x, char *buf, t_atom_long len, long timeout_ms)
{
    if (!x || !x->pipe || !buf || len <= 0 || len > 0x7fffffff)
        return -1;
    return x->pipe->read(buf, static_cast<int>(len), static_cast<int>(timeout_ms));
}

t_atom_long namedpipewrapper_readline(t_namedpipewrapper *x, char **line, t_atom_long *len, long timeout_ms)
{
    if (!line)
        return -1;
    *line = nullptr;
    if (!x || !x->pipe || !x->pipe->isOpen())
        return -1;
    // The end time is set once for the whole line and is looked at after an empty read; each read
    // gets the full timeout_ms. A negative limit makes the end irrelevant, and empty reads are
    // then repeated until a byte or an error comes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    return readline_from(
        [x, timeout_ms, end](char *ch) {
            // A read that gives nothing is tried again, within the time limit.
            for (;;) {
                const int n = x->pipe->read(ch, 1, static_cast<int>(timeout_ms));
                if (n != 0 || (timeout_ms >= 0 && std::chrono::steady_clock::now() >= end))
                    return n;
            }
        },
        line, len, true);
}

} // extern "C"
