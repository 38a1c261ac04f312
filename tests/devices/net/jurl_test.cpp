// URL requests and interprocess connections against servers this test starts on 127.0.0.1: a GET with
// parameters answered as text, a POST whose body and content type arrive, the response headers and the real
// status handed to a receiver (a 404 as 404), a refused connection, a busy jurl, a receiver freed before its
// answer; large bodies whole with and without a length, a cut body that ends with what came and is said to be
// cut, the URL stream read and skipped in any sizes; and an interprocess connection that sends its text with
// the NUL and hands what arrives to its owner.
#include <gtest/gtest.h>
#include "postcapture.h"
#include <juce_events/juce_events.h>

#include "devices/net/ipcwrapper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string pattern_body();

// A small HTTP server: "/hello" answers "hello" with a header of its own, "/echo" answers what it was sent
// (method, query, content type and body), "/slow" answers after 300 ms, "/pattern" answers pattern_body() in
// pieces with pauses between them, "/unsized" the same with no length (the end is the connection's), "/short"
// half of it under the whole one's length, anything else 404 "nope".
class TestHttpServer
{
public:
    TestHttpServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TestHttpServer()
    {
        stop_ = true;
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    bool ok() const { return fd_ >= 0; }

private:
    void serve()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                continue;
            answer(c);
            ::close(c);
        }
    }
    static std::string header(const std::string &head, const std::string &name)
    {
        std::string lower = head;
        for (char &ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const size_t at = lower.find("\r\n" + name + ":");
        if (at == std::string::npos)
            return "";
        size_t start = at + 3 + name.size();
        while (start < head.size() && head[start] == ' ')
            start++;
        return head.substr(start, head.find("\r\n", start) - start);
    }
    void answer(int c)
    {
        std::string in;
        char buf[65536];
        size_t end;
        while ((end = in.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0)
                return;
            in.append(buf, static_cast<size_t>(n));
        }
        const std::string head = in.substr(0, end);
        std::string body = in.substr(end + 4);
        const std::string cl = header(head, "content-length");
        const size_t want = cl.empty() ? 0 : std::stoul(cl);
        while (body.size() < want) {
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0)
                return;
            body.append(buf, static_cast<size_t>(n));
        }
        const std::string method = head.substr(0, head.find(' '));
        const std::string target = head.substr(method.size() + 1, head.find(' ', method.size() + 1) - method.size() - 1);
        const std::string path = target.substr(0, target.find('?'));
        const std::string query = target.find('?') == std::string::npos ? "" : target.substr(target.find('?') + 1);
        int status = 200;
        std::string out, extra;
        if (path == "/hello") {
            out = "hello";
            extra = "X-Plix-Test: yes\r\n";
        } else if (path == "/echo") {
            out = method + "|" + query + "|" + header(head, "content-type") + "|" + body;
        } else if (path == "/slow") {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            out = "slow";
        } else if (path == "/big") {
            out.assign(10 * 1024 * 1024, 'b');
        } else if (path == "/pattern" || path == "/unsized" || path == "/short") {
            send_pattern(c, path);
            return;
        } else {
            status = 404;
            out = "nope";
        }
        const std::string reply = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                                  "\r\nContent-Length: " + std::to_string(out.size()) + "\r\n" + extra +
                                  "Connection: close\r\n\r\n" + out;
        size_t put = 0;
        while (put < reply.size()) {
            const ssize_t n = ::send(c, reply.data() + put, reply.size() - put, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            put += static_cast<size_t>(n);
        }
    }
    static void send_pattern(int c, const std::string &path)
    {
        const std::string body = pattern_body();
        const size_t sent = path == "/short" ? body.size() / 2 : body.size();
        std::string reply = "HTTP/1.1 200 OK\r\n";
        if (path != "/unsized")
            reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n" + body.substr(0, sent);
        // Pieces of an odd size, with a pause now and then, so that reads find some bytes, none, or more
        // than they asked for.
        constexpr size_t piece = 65536 + 17;
        for (size_t put = 0, k = 0; put < reply.size(); k++) {
            const ssize_t n = ::send(c, reply.data() + put, std::min(piece, reply.size() - put), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            put += static_cast<size_t>(n);
            if (k % 8 == 7)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A 3 MB body whose every byte depends on its place (letters, so that it is text), to catch bytes lost, doubled
// or out of order.
std::string pattern_body()
{
    std::string body(3 * 1024 * 1024 + 13, 'a');
    for (size_t i = 0; i < body.size(); i++)
        body[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    return body;
}

// A receiver that keeps what its response method was given.
struct t_receiver {
    object ob;
    int calls;
    void *jurl;
    std::string *body;
    std::string *testheader;
    t_atom_long status;
};
plixclass *s_receiver_class = nullptr;

void receiver_response(t_receiver *x, void *jurl, const char *body, t_hashtab *headers, t_atom_long status)
{
    x->calls++;
    x->jurl = jurl;
    x->body->assign(body ? body : "");
    t_atom_long v = 0;
    object *val = nullptr;
    if (headers && hashtab_lookup(headers, gensym("X-Plix-Test"), &val) == PLIX_ERR_NONE && val)
        x->testheader->assign(reinterpret_cast<symbol *>(val)->s_name);
    (void)v;
    x->status = status;
}

void receiver_free(t_receiver *x)
{
    delete x->body;
    delete x->testheader;
}

t_receiver *receiver_new()
{
    if (!s_receiver_class) {
        s_receiver_class = class_new("jurltest_receiver", nullptr, PLIX_METHOD(receiver_free), sizeof(t_receiver),
                                     nullptr, 0);
        class_addmethod(s_receiver_class, PLIX_METHOD(receiver_response), "response", A_CANT, 0);
        class_addmethod(s_receiver_class, PLIX_METHOD(receiver_response), "gotit", A_CANT, 0);
        class_register(gensym("jurltest"), s_receiver_class);
    }
    t_receiver *x = static_cast<t_receiver *>(object_alloc(s_receiver_class));
    x->calls = 0;
    x->jurl = nullptr;
    x->body = new std::string;
    x->testheader = new std::string;
    x->status = -1;
    return x;
}

bool dispatch_until(const std::function<bool()> &done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

t_dictionary *request(const std::string &url)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("url"), gensym(url.c_str()));
    return d;
}

void with_receiver(t_dictionary *d, t_receiver *r, const char *methodname = nullptr)
{
    // The request names the receiver; the dictionary does not own it.
    dictionary_appendobject_flags(d, gensym("receiver"), &r->ob, OBJ_FLAG_REF);
    if (methodname)
        dictionary_appendstring(d, gensym("receiver_method"), methodname);
}

// The application's message loop exists before any request starts, as it does in the application.
class Jurl : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(juce::MessageManager::getInstance(), nullptr); }
};

TEST_F(Jurl, AGetWithParametersAnswersItsText)
{
    TestHttpServer http;
    ASSERT_TRUE(http.ok());
    t_jurl *j = jurl_new();
    ASSERT_NE(j, nullptr);
    t_dictionary *d = request(http.url("/echo"));
    t_dictionary *params = dictionary_new();
    dictionary_appendlong(params, gensym("n"), 7);
    dictionary_appenddictionary(d, gensym("params"), reinterpret_cast<object *>(params));
    char *text = nullptr;
    jurl_dictionary(j, d, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "GET|n=7||");
    sysmem_freeptr(text);
    object_free(d);
    // A refused connection gives no text.
    d = request("http://127.0.0.1:1/hello");
    text = reinterpret_cast<char *>(1);
    jurl_dictionary(j, d, &text);
    EXPECT_EQ(text, nullptr);
    object_free(d);
    object_free(j);
}

TEST_F(Jurl, APostCarriesItsBodyAndTypeAndTheReceiverGetsHeadersAndStatus)
{
    TestHttpServer http;
    ASSERT_TRUE(http.ok());
    t_jurl *j = jurl_new();
    t_receiver *r = receiver_new();
    t_dictionary *d = request(http.url("/echo"));
    dictionary_appendstring(d, gensym("postdata"), "{\"a\":1}");
    with_receiver(d, r);
    jurl_dictionary(j, d, nullptr);
    object_free(d);
    ASSERT_TRUE(dispatch_until([r] { return r->calls > 0; }));
    EXPECT_EQ(*r->body, "POST||application/json|{\"a\":1}");
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->jurl, j);

    d = request(http.url("/hello"));
    with_receiver(d, r, "gotit");
    jurl_dictionary(j, d, nullptr);
    object_free(d);
    ASSERT_TRUE(dispatch_until([r] { return r->calls > 1; }));
    EXPECT_EQ(*r->body, "hello");
    EXPECT_EQ(*r->testheader, "yes");
    object_free(j);
    object_free(r);
}

TEST_F(Jurl, LargeBodiesArriveWholeWithOrWithoutALengthAndACutBodyEnds)
{
    TestHttpServer http;
    ASSERT_TRUE(http.ok());
    const std::string whole = pattern_body();
    struct Case {
        const char *path;
        std::string body;
        bool cut;   // said to be cut short
    };
    const Case cases[] = {
        {"/pattern", whole, false}, {"/unsized", whole, false}, {"/short", whole.substr(0, whole.size() / 2), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        t_jurl *j = jurl_new();
        ASSERT_NE(j, nullptr);
        // As text from a call that waits for it (whether the cut arrives with the last bytes or after them)...
        t_dictionary *d = request(http.url(c.path));
        char *text = nullptr;
        {
            PostCapture cap;
            jurl_dictionary(j, d, &text);
            const std::string said = cap.text();
            EXPECT_EQ(said.find("cut short after " + std::to_string(c.body.size()) + " bytes") != std::string::npos,
                      c.cut) << said;
        }
        object_free(d);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(std::string(text) == c.body) << std::strlen(text) << " bytes";
        sysmem_freeptr(text);
        // ... and handed to a receiver by the worker thread.
        t_receiver *r = receiver_new();
        d = request(http.url(c.path));
        with_receiver(d, r);
        PostCapture cap;
        jurl_dictionary(j, d, nullptr);
        object_free(d);
        ASSERT_TRUE(dispatch_until([r] { return r->calls > 0; }));
        EXPECT_EQ(cap.text().find("cut short") != std::string::npos, c.cut);
        EXPECT_TRUE(*r->body == c.body) << r->body->size() << " bytes";
        EXPECT_EQ(r->status, 200);
        object_free(j);
        object_free(r);
    }
}

// The URL stream read in odd sizes, with skips between the reads, gives each byte at its place.
TEST_F(Jurl, TheUrlStreamReadsAndSkipsInAnySizes)
{
    TestHttpServer http;
    ASSERT_TRUE(http.ok());
    const std::string whole = pattern_body();
    struct Case {
        int read;
        int skip;
    };
    const Case cases[] = {{1, 0}, {7777, 0}, {7777, 100003}, {1 << 20, 5}, {300000, 1 << 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.read) + " then " + std::to_string(c.skip));
        auto stream = juce::URL(juce::String(http.url("/pattern"))).createInputStream(
            juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress).withConnectionTimeoutMs(0));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->getTotalLength(), static_cast<juce::int64>(whole.size()));
        std::vector<char> buf(static_cast<size_t>(c.read));
        size_t at = 0;
        bool same = true;
        int reads = 0;
        while (same && at < whole.size()) {
            const int n = stream->read(buf.data(), c.read);
            ASSERT_GT(n, 0) << "at " << at;
            ASSERT_LE(at + static_cast<size_t>(n), whole.size());
            same = std::memcmp(buf.data(), whole.data() + at, static_cast<size_t>(n)) == 0;
            EXPECT_TRUE(same) << "read at " << at;
            at += static_cast<size_t>(n);
            EXPECT_EQ(stream->getPosition(), static_cast<juce::int64>(at));
            // A few hundred single bytes are enough for the one-byte reads.
            // A skip moves the stream on by the bytes it passes over; a few hundred one-byte reads are
            // enough, the rest is skipped.
            const size_t skip = c.read == 1 && ++reads == 300 ? whole.size() - at : static_cast<size_t>(c.skip);
            if (skip && at < whole.size()) {
                const size_t to = std::min(whole.size(), at + skip);
                EXPECT_TRUE(stream->setPosition(static_cast<juce::int64>(to)));
                at = static_cast<size_t>(stream->getPosition());
                EXPECT_EQ(at, to);
            }
        }
        EXPECT_EQ(at, whole.size());
        EXPECT_EQ(stream->read(buf.data(), c.read), 0);
        EXPECT_TRUE(stream->isExhausted());
    }
}

TEST_F(Jurl, FailuresReportTheirRealStatus)
{
    TestHttpServer http;
    ASSERT_TRUE(http.ok());
    struct Case {
        std::string url;
        t_atom_long status;
    };
    const Case cases[] = {{http.url("/missing"), 404}, {"http://127.0.0.1:1/refused", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        t_jurl *j = jurl_new();
        t_receiver *r = receiver_new();
        t_dictionary *d = request(c.url);
        with_receiver(d, r);
        jurl_dictionary(j, d, nullptr);
        object_free(d);
        ASSERT_TRUE(dispatch_until([r] { return r->calls > 0; }));
        EXPECT_EQ(r->status, c.status);
        object_free(j);
        object_free(r);
    }
}

TEST_F(Jurl, ABusyJurlRefusesAndAFreedReceiverIsNeverCalled)
{
    TestHttpServer http;
    ASSERT_TRUE(http.ok());
    t_jurl *j = jurl_new();
    t_receiver *r = receiver_new();
    t_dictionary *d = request(http.url("/slow"));
    with_receiver(d, r);
    jurl_dictionary(j, d, nullptr);
    EXPECT_EQ(jurl_isbusy(j), 1);
    char *text = reinterpret_cast<char *>(1);
    t_dictionary *d2 = request(http.url("/hello"));
    jurl_dictionary(j, d2, &text); // refused: "url is busy"
    EXPECT_EQ(text, nullptr);
    object_free(r); // before its answer
    ASSERT_TRUE(dispatch_until([j] { return jurl_isbusy(j) == 0; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // The jurl is still there and takes the next request.
    jurl_dictionary(j, d2, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "hello");
    sysmem_freeptr(text);
    object_free(d);
    object_free(d2);
    // Freed while its worker runs: the worker stops first.
    t_receiver *r2 = receiver_new();
    d = request(http.url("/slow"));
    with_receiver(d, r2);
    jurl_dictionary(j, d, nullptr);
    object_free(d);
    object_free(j);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(r2->calls, 0);
    object_free(r2);
}

TEST_F(Jurl, AMissingUrlIsRefused)
{
    t_jurl *j = jurl_new();
    t_dictionary *d = dictionary_new();
    char *text = reinterpret_cast<char *>(1);
    jurl_dictionary(j, d, &text);
    EXPECT_EQ(text, nullptr);
    object_free(d);
    object_free(j);
}

// ---- The interprocess connection ----

struct t_owner {
    object ob;
    std::vector<std::string> *got;
};
plixclass *s_owner_class = nullptr;

void owner_handlemessage(t_owner *x, void *, const char *data, t_ptr_int size)
{
    x->got->push_back(std::string(data, static_cast<size_t>(size)));
}

class PeerConnection : public juce::InterprocessConnection
{
public:
    PeerConnection() : juce::InterprocessConnection(false) {}
    ~PeerConnection() override { disconnect(); }
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived(const juce::MemoryBlock &m) override
    {
        std::lock_guard<std::mutex> g(lock);
        got.push_back(std::string(static_cast<const char *>(m.getData()), m.getSize()));
        sendMessage(juce::MemoryBlock("pong", 4));
    }
    std::mutex lock;
    std::vector<std::string> got;
};

class PeerServer : public juce::InterprocessConnectionServer
{
public:
    juce::InterprocessConnection *createConnectionObject() override
    {
        auto *c = new PeerConnection;
        std::lock_guard<std::mutex> g(lock);
        made.push_back(std::unique_ptr<PeerConnection>(c));
        return c;
    }
    std::mutex lock;
    std::vector<std::unique_ptr<PeerConnection>> made;
};

TEST(Ipcwrapper, SendsTextWithItsEndAndHandsRepliesToItsOwner)
{
    ASSERT_NE(juce::MessageManager::getInstance(), nullptr);
    if (!s_owner_class) {
        s_owner_class = class_new("ipctest_owner", nullptr, nullptr, sizeof(t_owner), nullptr, 0);
        class_addmethod(s_owner_class, PLIX_METHOD(owner_handlemessage), "handlemessage", A_CANT, 0);
        class_register(gensym("ipctest"), s_owner_class);
    }
    PeerServer server;
    ASSERT_TRUE(server.beginWaitingForSocket(0, "127.0.0.1"));
    const int port = server.getBoundPort();
    ASSERT_GT(port, 0);
    t_owner *owner = static_cast<t_owner *>(object_alloc(s_owner_class));
    owner->got = new std::vector<std::string>;
    t_ipcwrapper *w = ipcwrapper_new(&owner->ob, port);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ipcwrapper_isconnected(w), 1);
    ipcwrapper_sendmessage(w, "abc");
    ASSERT_TRUE(dispatch_until([owner] { return !owner->got->empty(); }));
    EXPECT_EQ(owner->got->front(), "pong");
    {
        std::lock_guard<std::mutex> g(server.lock);
        ASSERT_EQ(server.made.size(), 1u);
        std::lock_guard<std::mutex> g2(server.made[0]->lock);
        ASSERT_EQ(server.made[0]->got.size(), 1u);
        EXPECT_EQ(server.made[0]->got[0], std::string("abc", 4)); // the NUL goes too
    }
    object_free(w);
    server.stop();
    // Nobody listening: the text is dropped and nothing is connected.
    t_ipcwrapper *lost = ipcwrapper_new(&owner->ob, 1);
    EXPECT_EQ(ipcwrapper_isconnected(lost), 0);
    EXPECT_EQ(ipcwrapper_connect(lost), 0);
    ipcwrapper_sendmessage(lost, "dropped");
    object_free(lost);
    delete owner->got;
    object_free(owner);
}

} // namespace
