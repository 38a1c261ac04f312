/*
** "jurl" and "ipcwrapper" (ipcwrapper.h) on the GUI library's URL streams (libcurl underneath), threads,
** message dispatch and interprocess connections.
** Invariants: the worker's receiver is cleared, under its lock, before a freed receiver's memory goes; the
** worker thread is stopped and joined before its jurl's memory goes; a response message whose worker has
** gone is dropped by the library (its listener is a weak reference).
*/
#include "devices/net/ipcwrapper.h"

#include "devices/net/netsocket.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cassert>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace {

// The jurl record points to its worker and the worker points back to its jurl, so this name has to
// exist before either is defined.
class ConnectionWorker;

} // namespace

// The object header comes first because the record is allocated and passed about as an object. The
// worker is owned here: null until the first request with a receiver, then kept after its thread
// ends until the next such request or the free.
struct _jurl {
    object ob;
    ConnectionWorker *worker;
};

struct _ipcwrapper;

namespace {

// Both stay null until jipcwrapper_initclass has registered both classes; until then jurl_new and
// ipcwrapper_new answer null.
plixclass *s_jurl_class = nullptr;
plixclass *s_ipc_class = nullptr;

// The library's URL stream, as both kinds of request open it. statuscode may be null.
std::unique_ptr<juce::InputStream> open_stream(const juce::URL &url, bool usepost, const juce::String &mimetype,
                                               juce::StringPairArray *headers, int *statuscode)
{
    // An extra header line must end in CR LF: "text/plain" gives "Content-Type: text/plain\r\n".
    // An empty type adds no line at all.
    const juce::String extra = mimetype.isNotEmpty() ? "Content-Type: " + mimetype + "\r\n" : juce::String();
    // With post data the URL's parameters travel in the request body, otherwise in the address
    // after the question mark.
    return url.createInputStream(juce::URL::InputStreamOptions(usepost ? juce::URL::ParameterHandling::inPostData
                                                                      : juce::URL::ParameterHandling::inAddress)
                                     .withExtraHeaders(extra)
                                     .withConnectionTimeoutMs(0)
                                     .withResponseHeaders(headers)
                                     .withStatusCode(statuscode)
                                     .withNumRedirectsToFollow(5));
}

// Whether a stream read to its end stopped in a failure rather than at the end of its answer: a body cut short
// gives the bytes that came, then the stream is in error.
bool cut_short(juce::InputStream &stream)
{
    // The cast gives null for a stream that is not a web stream, and such a stream counts as
    // complete. The answer means something only after the reading has ended.
    auto *web = dynamic_cast<juce::WebInputStream *>(&stream);
    return web && web->isError();
}

// What came of an answer cut short is handed over as it is; the jurl says it is not all.
void report_cut(t_jurl *x, const juce::URL &url, std::size_t bytes)
{
    // The URL is printed without its parameters (the false), so their values stay out of the
    // console.
    object_error(&x->ob, "%s: the answer was cut short after %zu bytes; what came is handed over",
                 url.toString(false).toRawUTF8(), bytes);
}

// The whole stream in large reads (the URL stream's cost is per read, and what a read has no room for is copied
// twice) into a block that grows by doubling, from the announced length when there is one. A worker's reads
// are of 1 MB at most, so that one asked to stop ends early; without a worker a read asks for all the room
// left. grow(size) makes room for size bytes and answers where they start, or null.
template <typename Grow>
std::size_t read_whole(juce::InputStream &stream, juce::Thread *worker, Grow grow)
{
    // One byte shift gives 1048576, which is both the first block when no length is announced and
    // the largest single read of a worker.
    constexpr std::size_t first = 1 << 20;
    // The stream's read takes an int count, so even a read without a worker is capped at the int
    // maximum; the cast further down relies on this.
    const std::size_t most = worker ? first : static_cast<std::size_t>(std::numeric_limits<int>::max());
    const juce::int64 total = stream.getTotalLength();
    // The extra byte saves a doubling. For an announced 1000 bytes room is 1001: after 1000 bytes
    // used is still below room, the next read finds the end, and the loop stops without growing.
    // The length is only a first guess, as a longer body still grows the block.
    std::size_t room = total > 0 ? static_cast<std::size_t>(total) + 1 : first;
    char *data = grow(room);
    std::size_t used = 0;
    while (data) {
        // Tested between reads only, so a stop request waits for at most the read in progress. The
        // bytes so far are still returned as if the body had ended.
        if (worker && worker->threadShouldExit())
            break;
        // Growing before the read keeps the requested count above zero; a read of zero bytes would
        // look like the end of the stream.
        if (used == room) {
            room *= 2;
            if (!(data = grow(room)))
                break;
        }
        assert(used < room);
        const int n = stream.read(data + used, static_cast<int>(std::min(most, room - used)));
        if (n <= 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    // When growing fails the count is 0, whatever had already arrived, because the caller no
    // longer has a block to go with it.
    return data ? used : 0;
}

// Fills a memory block through the template above. setSize keeps the earlier bytes as it grows,
// and the last call trims the spare room so that the block's size is the body's length.
void read_whole(juce::InputStream &stream, juce::MemoryBlock &body, juce::Thread *worker)
{
    const std::size_t used = read_whole(stream, worker, [&body](std::size_t size) {
        body.setSize(size);
        return static_cast<char *>(body.getData());
    });
    body.setSize(used);
}

// Turns the response headers into a table of name to value, both as symbols. The values are
// symbols cast to object pointers, hence the data flag on the table and on each entry. The caller
// frees the table.
t_hashtab *hashtab_fromstringpair(const juce::StringPairArray &pairs)
{
    t_hashtab *t = hashtab_new(0);
    if (!t)
        return nullptr;
    hashtab_flags(t, OBJ_FLAG_DATA);
    const juce::StringArray &keys = pairs.getAllKeys();
    const juce::StringArray &values = pairs.getAllValues();
    for (int i = 0; i < keys.size(); i++)
        hashtab_storeflags(t, gensym(keys[i].toRawUTF8()),
                           reinterpret_cast<object *>(gensym(i < values.size() ? values[i].toRawUTF8() : "")),
                           OBJ_FLAG_DATA);
    return t;
}

// Carries one answer from the worker thread to the main thread. It is filled in completely before
// it is posted and only read afterwards, so its fields need no lock.
class HTTPResponseMessage : public juce::Message
{
public:
    juce::MemoryBlock body;
    juce::StringPairArray headers{false};
    int status = 0;
    bool cut = false;   // the answer ended in a failure after its body began
};

// One request: run() performs it on its own thread, and handleMessage() delivers the answer on the
// message thread. The request's fields are set before the thread starts and stay unchanged; only
// receiver_ can change later, and lock_ guards it.
class ConnectionWorker : public juce::Thread, public juce::MessageListener
{
public:
    ConnectionWorker(t_jurl *owner, const juce::URL &url, bool usepost, const juce::String &mimetype,
                     object *receiver, const juce::String &methodname)
        : juce::Thread("url"), url_(url), usepost_(usepost), mimetype_(mimetype), owner_(owner),
          receiver_(receiver), method_(methodname)
    {
        // Attaching the jurl to the receiver is what brings the receiver's free notification to
        // jurl_notify, which passes it on to receiver_freed. The result is remembered so that the
        // destructor detaches only what was attached.
        if (receiver_)
            attached_ = object_attach_byptr_register(owner_, receiver_, csym_nobox) != nullptr;
    }

    ~ConnectionWorker() override
    {
        // Waits without a time limit, and has to come first: run() uses the members that are
        // destroyed after this body.
        stopThread(-1);
        // A receiver already freed has been set to null by receiver_freed, so no detach is
        // attempted on its old address.
        object *r = receiver();
        if (r && attached_)
            object_detach_byptr(owner_, r);
    }

    void run() override
    {
        // Posted in every case, even when no stream could be opened; the receiver then gets an
        // empty body. Once posted, the message belongs to the library.
        auto *m = new HTTPResponseMessage;
        int status = 0;
        if (auto stream = open_stream(url_, usepost_, mimetype_, &m->headers, &status)) {
            read_whole(*stream, m->body, this);
            // Only noted here; handleMessage posts the error, on the message thread.
            m->cut = cut_short(*stream);
        }
        // The real outcome: the server's status, or 0 when no response came at all.
        m->status = status;
        postMessage(m);
    }

    void handleMessage(const juce::Message &message) override
    {
        const auto *m = dynamic_cast<const HTTPResponseMessage *>(&message);
        object *r = receiver();
        if (!m || !r)
            return; // the receiver went before its answer
        if (m->cut)
            report_cut(owner_, url_, m->body.getSize());
        // The table, the text and its pointer last only for this call, so a receiver has to copy
        // what it wants to keep.
        t_hashtab *table = hashtab_fromstringpair(m->headers);
        const juce::String text = juce::String::fromUTF8(static_cast<const char *>(m->body.getData()),
                                                          static_cast<int>(m->body.getSize()));
        symbol *sel = gensym(method_.isEmpty() ? "response" : method_.toRawUTF8());
        // The receiver's method gets the jurl, the body as text, the header table and the status
        // as a pointer-sized integer. A receiver that starts another request from inside this call
        // can cause this worker to be deleted, so only locals are used afterwards.
        object_method(r, sel, owner_, const_cast<char *>(text.toRawUTF8()), table,
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(m->status)));
        if (table)
            object_free(table);
    }

    object *receiver()
    {
        std::lock_guard<std::mutex> g(lock_);
        return receiver_;
    }

    // The sender is compared because a notification may concern an object other than this worker's
    // receiver. The request itself goes on; its answer is dropped in handleMessage.
    void receiver_freed(void *sender)
    {
        std::lock_guard<std::mutex> g(lock_);
        if (sender == receiver_)
            receiver_ = nullptr;
    }

private:
    juce::URL url_;
    bool usepost_;
    juce::String mimetype_;
    t_jurl *owner_;
    std::mutex lock_;
    object *receiver_;
    juce::String method_;
    bool attached_ = false;
};

void *jurl_newobj(void)
{
    return jurl_new();
}

// The worker goes first, while the jurl is still whole: its destructor joins the thread and
// detaches the jurl from the receiver.
void jurl_free(t_jurl *x)
{
    delete x->worker;
    x->worker = nullptr;
    object_unregister(x);
}

} // namespace

// ---- ipcwrapper ----

namespace {

// The client end of the connection. Constructing the base with true has its callbacks run on the
// message thread. The owner is held as a plain pointer with no notification attached, so it must
// outlive the wrapper.
class WrapperInterprocessConnection : public juce::InterprocessConnection
{
public:
    WrapperInterprocessConnection(t_ipcwrapper *wrapper, object *owner, int port)
        : juce::InterprocessConnection(true), wrapper_(wrapper), owner_(owner), port_(port)
    {
        connected = connect_checked();
    }

    // Disconnecting has to happen here rather than in the base destructor, since by then the
    // overridden callbacks would be gone.
    ~WrapperInterprocessConnection() override { disconnect(); }

    // Connects to the loopback port and keeps the connection only when its peer is this user.
    bool connect_checked()
    {
        // Blocks the caller for up to 2000 ms when nothing answers on the port.
        if (!connectToSocket("127.0.0.1", port_, 2000))
            return false;
        juce::StreamingSocket *s = getSocket();
        // Only an answer of exactly 1 keeps the connection; any other value is treated as a
        // stranger.
        if (!s || plixnet::peer_is_user(s->getRawSocketHandle()) != 1) {
            disconnect();
            return false;
        }
        return true;
    }

    void connectionMade() override
    {
        cpost("WrapperInterprocessConnection(%p): PLIX SIDE connection made %d\n", static_cast<void *>(this), port_);
    }

    void connectionLost() override
    {
        cpost("WrapperInterprocessConnection(%p): PLIX SIDE connection lost %d\n", static_cast<void *>(this), port_);
        connected = false;
    }

    // The owner gets a pointer into the message and its size in bytes, both good for this call
    // only. Without an owner the message is dropped.
    void messageReceived(const juce::MemoryBlock &message) override
    {
        if (owner_)
            object_method(owner_, gensym("handlemessage"), wrapper_, const_cast<void *>(message.getData()),
                          reinterpret_cast<void *>(static_cast<t_ptr_int>(message.getSize())));
    }

    bool connected = false;

private:
    t_ipcwrapper *wrapper_;
    object *owner_;
    int port_;
};

} // namespace

struct _ipcwrapper {
    object ob;
    WrapperInterprocessConnection *connection;
};

namespace {

// An object made by name has no owner and port 0, so it has nobody to hand messages to.
void *ipcwrapper_newobj(void)
{
    return ipcwrapper_new(nullptr, 0);
}

void ipcwrapper_free(t_ipcwrapper *x)
{
    delete x->connection;
    x->connection = nullptr;
}

} // namespace

extern "C" {

void jipcwrapper_initclass(void)
{
    if (s_ipc_class)
        return;
    plixclass *c = class_new("ipcwrapper", PLIX_METHOD(ipcwrapper_newobj), PLIX_METHOD(ipcwrapper_free),
                             sizeof(t_ipcwrapper), nullptr, 0);
    plixclass *j = class_new("jurl", PLIX_METHOD(jurl_newobj), PLIX_METHOD(jurl_free), sizeof(t_jurl), nullptr, 0);
    assert(c && j);
    if (!c || !j)
        return;
    class_addmethod(c, PLIX_METHOD(ipcwrapper_connect), "connect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(ipcwrapper_sendmessage), "sendmessage", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(ipcwrapper_disconnect), "disconnect", A_CANT, 0);
    class_addmethod(j, PLIX_METHOD(jurl_dictionary), "dictionary", A_CANT, 0);
    // This binding is how a receiver's free notification finds jurl_notify.
    class_addmethod(j, PLIX_METHOD(jurl_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    class_register(csym_nobox, j);
    // Set last, so that a failure above leaves both creators refusing.
    s_ipc_class = c;
    s_jurl_class = j;
}

t_jurl *jurl_new(void)
{
    if (!s_jurl_class)
        return nullptr;
    t_jurl *x = static_cast<t_jurl *>(object_alloc(s_jurl_class));
    if (!x)
        return nullptr;
    // Set before the jurl is registered, since the other functions read a null worker as no
    // request yet.
    x->worker = nullptr;
    object_register(csym_nobox, symbol_unique(), x);
    return x;
}

// The thread ends once it has posted its answer, so this can be 0 while the response still waits
// to be delivered.
long jurl_isbusy(t_jurl *x)
{
    return x && x->worker && x->worker->isThreadRunning() ? 1 : 0;
}

void jurl_dictionary(t_jurl *x, t_dictionary *d, char **text)
{
    // Cleared before any check, so every refusal below leaves the caller with null.
    if (text)
        *text = nullptr;
    if (!x)
        return;
    // A running worker blocks a new request of either kind, also one that would be answered at
    // once.
    if (jurl_isbusy(x)) {
        error("url is busy");
        return;
    }
    symbol *url = nullptr;
    if (!d || dictionary_getsym(d, gensym("url"), &url) != PLIX_ERR_NONE || !url || !url->s_name[0]) {
        object_error(&x->ob, "dictionary: no url");
        return;
    }
    juce::URL u(juce::String::fromUTF8(url->s_name));
    object *params = nullptr;
    if (dictionary_getdictionary(d, gensym("params"), &params) == PLIX_ERR_NONE && params) {
        t_dictionary *p = reinterpret_cast<t_dictionary *>(params);
        long n = 0;
        symbol **keys = nullptr;
        if (dictionary_getkeys(p, &n, &keys) == PLIX_ERR_NONE) {
            for (long i = 0; i < n; i++) {
                atom a;
                // A parameter that cannot be read as a single atom is left out; the rest are still
                // sent.
                if (dictionary_getatom(p, keys[i], &a) != PLIX_ERR_NONE)
                    continue;
                char *value = nullptr;
                long size = 0;
                atom_gettext(1, &a, &size, &value, ATOM_GETTEXT_NOQUOTE);
                // withParameter returns a changed copy, so the result must be assigned back.
                u = u.withParameter(juce::String::fromUTF8(keys[i]->s_name), juce::String::fromUTF8(value ? value : ""));
                sysmem_freeptr(value);
            }
            sysmem_freeptr(keys);
        }
    }
    const char *post = nullptr;
    // The presence of the key decides, not its length: an empty string still makes this a POST.
    const bool usepost = dictionary_getstring(d, gensym("postdata"), &post) == PLIX_ERR_NONE && post;
    juce::String mime;
    if (usepost) {
        u = u.withPOSTData(juce::String::fromUTF8(post));
        const char *m = nullptr;
        mime = dictionary_getstring(d, gensym("postdatamimetype"), &m) == PLIX_ERR_NONE && m && m[0]
                   ? juce::String::fromUTF8(m)
                   : juce::String("application/json");
    }
    object *receiver = nullptr;
    const char *methodname = nullptr;
    if (dictionary_getobject(d, gensym("receiver"), &receiver) == PLIX_ERR_NONE && receiver)
        dictionary_getstring(d, gensym("receiver_method"), &methodname);
    else
        receiver = nullptr;
    if (receiver) {
        // The busy check has passed, so the old thread has finished and this does not wait for a
        // transfer. If its response is still queued, deleting the worker discards it.
        delete x->worker;
        // The worker copies the URL and strings into its own, so the caller may free the
        // dictionary while the thread runs.
        x->worker = new ConnectionWorker(x, u, usepost, mime, receiver,
                                         methodname ? juce::String::fromUTF8(methodname) : juce::String());
        x->worker->startThread();
        return;
    }
    // With neither a receiver nor a place for the text, no request is sent at all.
    if (!text)
        return;
    if (auto stream = open_stream(u, usepost, mime, nullptr, nullptr)) {
        // Read straight into the block handed out, with room for the terminator.
        char *block = nullptr;
        // Each block is one byte larger than read_whole is told, so the terminator fits even when
        // the room is full: for 1000 announced bytes room is 1001, the block 1002, and the zero
        // goes to index 1000.
        const std::size_t n = read_whole(*stream, nullptr, [&block](std::size_t size) -> char * {
            char *bigger = static_cast<char *>(block ? sysmem_resizeptr(block, static_cast<t_ptr_size>(size + 1))
                                                     : sysmem_newptr(static_cast<t_ptr_size>(size + 1)));
            if (!bigger) {
                sysmem_freeptr(block);
                block = nullptr;
                return nullptr;
            }
            block = bigger;
            return block;
        });
        if (cut_short(*stream))
            report_cut(x, u, n);
        if (n && block) {
            block[n] = 0;
            *text = block;
        } else {
            sysmem_freeptr(block);
        }
    }
}

// Builds the dictionary that jurl_dictionary reads, so both ways in share one set of checks. A
// null url becomes an empty one, which is refused there.
void jurl_makerequest(t_jurl *x, const char *url, long usepost, const char *mimetype, object *receiver,
                      const char *receivermethod, char **text)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    dictionary_appendsym(d, gensym("url"), gensym(url ? url : ""));
    if (usepost) {
        // The empty string is there only to select POST; this call has no way to pass a body.
        dictionary_appendstring(d, gensym("postdata"), "");
        if (mimetype)
            dictionary_appendstring(d, gensym("postdatamimetype"), mimetype);
    }
    if (receiver) {
        // Added as a reference, because the dictionary is freed below while the receiver must live
        // on to get its answer.
        dictionary_appendobject_flags(d, gensym("receiver"), receiver, OBJ_FLAG_REF);
        if (receivermethod)
            dictionary_appendstring(d, gensym("receiver_method"), receivermethod);
    }
    jurl_dictionary(x, d, text);
    object_free(d);
}

void jurl_notify(t_jurl *x, symbol *, symbol *msg, void *sender, void *)
{
    if (x && x->worker && msg == csym_free)
        x->worker->receiver_freed(sender);
}

t_ipcwrapper *ipcwrapper_new(object *owner, long port)
{
    if (!s_ipc_class)
        return nullptr;
    t_ipcwrapper *x = static_cast<t_ipcwrapper *>(object_alloc(s_ipc_class));
    if (!x)
        return nullptr;
    // The wrapper is returned even when this first attempt fails; ipcwrapper_isconnected tells,
    // and a later send tries again.
    x->connection = new WrapperInterprocessConnection(x, owner, static_cast<int>(port));
    return x;
}

long ipcwrapper_connect(t_ipcwrapper *x)
{
    return x && x->connection && x->connection->connect_checked() ? 1 : 0;
}

void ipcwrapper_sendmessage(t_ipcwrapper *x, const char *text)
{
    if (!x || !x->connection || !text)
        return;
    // The flag can still be true just after a disconnect, until connectionLost has run, so the
    // library's own state is asked as well. A message is dropped if the new attempt fails.
    if (!x->connection->connected || !x->connection->isConnected()) {
        x->connection->connected = x->connection->connect_checked();
        if (!x->connection->connected)
            return;
    }
    // The terminating zero is sent too: "hi" travels as 3 bytes.
    juce::MemoryBlock block(text, std::strlen(text) + 1);
    x->connection->sendMessage(block);
}

void ipcwrapper_disconnect(t_ipcwrapper *x)
{
    if (x && x->connection)
        x->connection->disconnect();
}

long ipcwrapper_isconnected(t_ipcwrapper *x)
{
    return x && x->connection && x->connection->isConnected() ? 1 : 0;
}

} // extern "C"
