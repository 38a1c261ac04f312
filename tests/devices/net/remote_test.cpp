// The remote object protocol: the bytes a message is written as, a table of messages read back (and of
// malformed ones refused), the server serving every operation over loopback TCP and the local socket (from a
// thread of this process, from the main thread itself, and from a second process speaking raw bytes), the
// traces of "debugipc", and a client of another user refused before it is read.
#include <gtest/gtest.h>

#include "devices/net/netsocket.h"
#include "devices/net/plixremote.h"
#include "devices/net/plixserver.h"
#include "devices/net/tcpconnection.h"

#include "files/paths/seams.h"
#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>



namespace {

// ---- A connection that keeps what is written to it ----

struct t_capture {
    object ob;
    std::string *bytes;
    long failafter; // writes that succeed before one falls short; -1: none falls short
};
plixclass *s_capture_class = nullptr;

t_atom_long capture_write(t_capture *x, const char *buf, t_atom_long len)
{
    if (x->failafter == 0)
        return len - 1;
    if (x->failafter > 0)
        x->failafter--;
    x->bytes->append(buf, static_cast<size_t>(len));
    return len;
}

void capture_free(t_capture *x)
{
    delete x->bytes;
}

t_capture *capture_new(long failafter = -1)
{
    if (!s_capture_class) {
        s_capture_class = class_new("remotetest_capture", nullptr, PLIX_METHOD(capture_free), sizeof(t_capture),
                                    nullptr, 0);
        class_addmethod(s_capture_class, PLIX_METHOD(capture_write), "write", A_CANT, 0);
        class_register(gensym("remotetest"), s_capture_class);
    }
    t_capture *x = static_cast<t_capture *>(object_alloc(s_capture_class));
    x->bytes = new std::string;
    x->failafter = failafter;
    return x;
}

// ---- An object for the peer to drive ----

struct t_testee {
    object ob;
    t_atom_long value;
};
struct t_serial {
    object ob;
    std::string *data;
};
plixclass *s_testee_class = nullptr;
plixclass *s_serial_class = nullptr;
std::atomic<int> s_testees_alive{0};

t_plixerr testee_sum(t_testee *, symbol *, long ac, atom *av, atom *rv)
{
    t_atom_long sum = 0;
    for (long i = 0; i < ac; i++)
        sum += atom_getlong(av + i);
    atom_setlong(rv, sum);
    return PLIX_ERR_NONE;
}

// Answers the length of the request's blob and its first byte.
t_plixerr testee_content(t_testee *, symbol *, long, atom *, atom *rv)
{
    t_atom_long len = 0;
    char *blob = nullptr;
    if (plixserver_getcontent(&len, &blob) != 0 || !blob) {
        atom_setlong(rv, -1);
        return PLIX_ERR_NONE;
    }
    atom_setlong(rv, len * 1000 + static_cast<unsigned char>(blob[0]));
    return PLIX_ERR_NONE;
}

// Whether the request being carried out came from a checked peer, as the file layer's mirror asks.
t_plixerr testee_authenticated(t_testee *, symbol *, long, atom *, atom *rv)
{
    atom_setlong(rv, g_files_remoteseams.peer_authenticated());
    return PLIX_ERR_NONE;
}

void *serial_new(void)
{
    t_serial *x = static_cast<t_serial *>(object_alloc(s_serial_class));
    x->data = new std::string;
    return x;
}
void serial_free(t_serial *x)
{
    delete x->data;
}
t_plixerr serial_serializeblob(t_serial *x, t_handle *h)
{
    *h = sysmem_newhandle(static_cast<t_ptr_size>(x->data->size()));
    std::memcpy(**h, x->data->data(), x->data->size());
    return PLIX_ERR_NONE;
}
t_plixerr serial_deserializeblob(t_serial *x, t_atom_long len, const char *blob)
{
    x->data->assign(blob, static_cast<size_t>(len));
    return PLIX_ERR_NONE;
}

// A new serialisable object holding the method's symbol argument.
t_plixerr testee_makeserial(t_testee *, symbol *, long ac, atom *av, atom *rv)
{
    t_serial *o = static_cast<t_serial *>(serial_new());
    o->data->assign(ac ? atom_getsym(av)->s_name : "");
    atom_setobj(rv, o);
    return PLIX_ERR_NONE;
}

void *testee_new(symbol *, long ac, atom *av)
{
    t_testee *x = static_cast<t_testee *>(object_alloc(s_testee_class));
    x->value = ac ? atom_getlong(av) : 0;
    s_testees_alive++;
    return x;
}
void testee_free(t_testee *)
{
    s_testees_alive--;
}

void init_testee()
{
    if (s_testee_class)
        return;
    s_testee_class = class_new("remotetestee", PLIX_METHOD(testee_new), PLIX_METHOD(testee_free), sizeof(t_testee),
                               nullptr, A_GIMME, 0);
    class_addmethod(s_testee_class, PLIX_METHOD(testee_sum), "sum", A_GIMMEBACK, 0);
    class_addmethod(s_testee_class, PLIX_METHOD(testee_content), "content", A_GIMMEBACK, 0);
    class_addmethod(s_testee_class, PLIX_METHOD(testee_makeserial), "makeserial", A_GIMMEBACK, 0);
    class_addmethod(s_testee_class, PLIX_METHOD(testee_authenticated), "authenticated", A_GIMMEBACK, 0);
    object *a = attr_offset_new("value", csym_long, 0, nullptr, nullptr, offsetof(t_testee, value));
    class_addattr(s_testee_class, a);
    class_register(csym_nobox, s_testee_class);
    s_serial_class = class_new("remotetestserial", PLIX_METHOD(serial_new), PLIX_METHOD(serial_free),
                               sizeof(t_serial), nullptr, 0);
    class_addmethod(s_serial_class, PLIX_METHOD(serial_serializeblob), "serializeblob", A_CANT, 0);
    class_addmethod(s_serial_class, PLIX_METHOD(serial_deserializeblob), "deserializeblob", A_CANT, 0);
    class_register(csym_nobox, s_serial_class);
}

// ---- The message format ----

std::string written(symbol *s, long ac, atom *av, t_atom_long flags, t_atom_long len, const char *blob)
{
    plixremote_init();
    t_capture *c = capture_new();
    EXPECT_EQ(plixremote_sendmessage(&c->ob, s, ac, av, flags, len, blob), 0);
    std::string out = *c->bytes;
    object_free(c);
    return out;
}

TEST(RemoteMessage, IsWrittenByteForByte)
{
    atom av[2];
    atom_setsym(&av[0], gensym("a"));
    atom_setlong(&av[1], 1);
    atom q;
    atom_setsym(&q, gensym("say \"hi\""));
    EXPECT_EQ(written(gensym("foo"), 0, nullptr, 0, 0, nullptr), "remote message foo\r\n");
    EXPECT_EQ(written(gensym("foo"), 2, av, 0, 0, nullptr), std::string("remote message foo \"a\" 1\0\r\n", 27));
    EXPECT_EQ(written(gensym("foo"), 1, &q, 0, 0, nullptr), std::string("remote message foo \"say \\\"hi\\\"\"\0\r\n", 34));
    EXPECT_EQ(written(gensym("foo"), 0, nullptr, 3, 3, "xyz"), "remote flags 3 content-length 3 message foo\r\nxyz\r\n");
    // No flags, a zero length or a missing blob add nothing.
    EXPECT_EQ(written(gensym("foo"), 0, nullptr, 0, 5, nullptr), "remote message foo\r\n");
    EXPECT_EQ(written(gensym("foo"), 0, nullptr, 0, 0, "xyz"), "remote message foo\r\n");
}

TEST(RemoteMessage, AShortWriteStopsTheMessageAndAnOversizedHeaderWritesNothing)
{
    plixremote_init();
    atom a;
    atom_setlong(&a, 7);
    t_capture *c = capture_new(1); // the header goes, the atoms fall short
    EXPECT_EQ(plixremote_sendmessage(&c->ob, gensym("foo"), 1, &a, 0, 3, "xyz"), -1);
    EXPECT_EQ(*c->bytes, "remote content-length 3 message foo ");
    object_free(c);
    c = capture_new();
    EXPECT_EQ(plixremote_sendmessage(&c->ob, gensym(std::string(2040, 's').c_str()), 0, nullptr, 0, 0, nullptr), -1);
    EXPECT_EQ(*c->bytes, "");
    object_free(c);
}

struct ReadCase {
    const char *name;
    std::string bytes;
    t_atom_long result;
    const char *selector;    // null: none
    long argc;
    t_atom_long flags;
    t_atom_long length;
    long used;               // -1: all of it
};

TEST(RemoteMessage, ReadsTheTableOfMessagesAndRefusesTheMalformed)
{
    plixremote_init();
    const std::string big(3000, 'q');
    const ReadCase cases[] = {
        {"prefix, flags, length, atoms, blob", std::string("xx remote flags 1 content-length 5 message foo 1 2\0\r\nabcde\r\n", 60), 0, "foo", 2, 1, 5, 58},
        {"no atoms", "remote message bar\r\n", 0, "bar", 0, 0, 0, -1},
        {"empty lines first", "\r\n\n\r\nremote message bar\r\n", 0, "bar", 0, 0, 0, -1},
        {"no message: the blob is read past", "remote content-length 2 message_ x\r\nab", -1, nullptr, 0, 0, 0, -1},
        {"no remote", "hello message foo\r\n", -1, nullptr, 0, 0, 0, -1},
        {"flags without a space", "remote flags 1", -1, nullptr, 0, 0, 0, -1},
        {"flags not a number", "remote flags x message foo\r\n", -1, nullptr, 0, 0, 0, -1},
        {"negative length: refused before the blob", "remote content-length -5 message foo\r\nabcde\r\n", -1, nullptr, 0, 0, 0, 38},
        {"length not a number", "remote content-length 5x message foo\r\nabcde\r\n", -1, nullptr, 0, 0, 0, 38},
        {"length past the limit", "remote content-length 999999999999 message foo\r\n", -1, nullptr, 0, 0, 0, -1},
        {"short blob", "remote content-length 10 message foo\r\nabc", -1, "foo", 0, 0, 0, 38},
        {"end before a line", "", -1, nullptr, 0, 0, 0, 0},
        {"selector cut", "remote message " + big + "\r\n", 0, nullptr, 0, 0, 0, -1},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        long used = -2, ac = -1;
        symbol *s = nullptr;
        atom *av = nullptr;
        t_atom_long flags = -1, len = -1;
        char *blob = nullptr;
        const t_atom_long r = plixremote_parsebytes(c.bytes.data(), static_cast<long>(c.bytes.size()), &used, &s, &ac,
                                                    &av, &flags, &len, &blob);
        EXPECT_EQ(r, c.result);
        if (c.result == 0) {
            ASSERT_NE(s, nullptr);
            if (c.selector)
                EXPECT_STREQ(s->s_name, c.selector);
            else
                EXPECT_EQ(std::string(s->s_name), big.substr(0, 2047));
            EXPECT_EQ(ac, c.argc);
            EXPECT_EQ(flags, c.flags);
            EXPECT_EQ(len, c.length);
        } else {
            EXPECT_EQ(av, nullptr);
            EXPECT_EQ(blob, nullptr);
        }
        EXPECT_EQ(used, c.used < 0 ? static_cast<long>(c.bytes.size()) : c.used);
        if (c.length) {
            ASSERT_NE(blob, nullptr);
            EXPECT_EQ(std::string(blob, 5), "abcde");
            ASSERT_EQ(ac, 2);
            EXPECT_EQ(atom_getlong(av + 1), 2);
        }
        sysmem_freeptr(av);
        sysmem_freeptr(blob);
    }
}

// ---- Connections ----

bool pump_until(const std::function<bool()> &done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        sched_dequeue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class RemoteServer : public ::testing::TestWithParam<bool>
{
protected:
    // The local socket lives in a runtime folder of these tests' own. The shared one ("/tmp/plix-<uid>" when no
    // runtime folder is set) is used by every test process at once, and one of them making its temporary folder
    // puts back its 0700 while the test of another user's client has opened it to others.
    static void SetUpTestSuite()
    {
        const char *was = std::getenv("XDG_RUNTIME_DIR");
        s_had_runtime_ = was != nullptr;
        s_saved_runtime_ = was ? was : "";
        char tmpl[] = "/tmp/plix-remote-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        s_runtime_ = tmpl;
        setenv("XDG_RUNTIME_DIR", s_runtime_.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        if (s_had_runtime_)
            setenv("XDG_RUNTIME_DIR", s_saved_runtime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        if (!s_runtime_.empty()) {
            const std::string folder = s_runtime_ + "/plix";
            for (const char *name : {"/xvt64_805_LS", "/xvt64_805", "/handover.sock"})
                ::unlink((folder + name).c_str());
            ::rmdir(folder.c_str());
            ::rmdir(s_runtime_.c_str());
        }
    }
    void SetUp() override
    {
        init_testee();
        plixremote_setreadtimeout(3000);
        plixserver_stopmessage();
        if (GetParam()) {
            atom port;
            atom_setlong(&port, 0);
            plixserver_startmessage(1, &port);
        } else {
            plixserver_startmessage(0, nullptr);
        }
        server_ = plixserver_getinstance();
        ASSERT_NE(server_, nullptr);
        // The listener starts from the main thread's queue.
        if (GetParam()) {
            ASSERT_TRUE(pump_until([this] { return plixserver_listeningport(server_) > 0; }));
            url_ = "plixremote://127.0.0.1:" + std::to_string(plixserver_listeningport(server_));
        } else {
            const std::string path = plixnet::socketpath("xvt64_805_LS", true);
            ASSERT_FALSE(path.empty());
            ASSERT_TRUE(pump_until([&] {
                struct stat st;
                return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
            }));
            struct stat st;
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            ASSERT_EQ(::stat(plixnet::socketfolder().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            url_ = "xvt64_805_LS";
        }
    }
    void TearDown() override
    {
        plixserver_stopmessage();
        plixremote_setreadtimeout(0);
        g_plixremote_cpost_enable = 0;
    }
    // Runs fn on a thread of its own while the main thread serves.
    void off_main(const std::function<void()> &fn)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            fn();
            done = true;
        });
        EXPECT_TRUE(pump_until([&] { return done.load(); }, 20000));
        t.join();
    }
    t_plixserver *server_ = nullptr;
    std::string url_;
    static inline bool s_had_runtime_ = false;
    static inline std::string s_saved_runtime_;
    static inline std::string s_runtime_;
};

TEST_P(RemoteServer, EveryOperationFromAnotherThread)
{
    const int before = s_testees_alive;
    off_main([&] {
        atom arg;
        atom_setlong(&arg, 5);
        t_remoteobject *p = remote_object_new_typed(url_.c_str(), csym_nobox, gensym("remotetestee"), 1, &arg, 0, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->remoteid, 1);
        atom nums[3];
        for (int i = 0; i < 3; i++)
            atom_setlong(&nums[i], i + 10);
        atom rv;
        EXPECT_EQ(remote_object_method_typed(p, gensym("sum"), 3, nums, &rv, 0, nullptr), 0);
        EXPECT_EQ(atom_getlong(&rv), 33);
        // The request's blob reaches the method.
        EXPECT_EQ(remote_object_method_typed(p, gensym("content"), 0, nullptr, &rv, 4, "Zabc"), 0);
        EXPECT_EQ(atom_getlong(&rv), 4000 + 'Z');
        // A returned object comes back serialised and is made here again.
        atom word;
        atom_setsym(&word, gensym("payload"));
        EXPECT_EQ(remote_object_method_typed(p, gensym("makeserial"), 1, &word, &rv, 0, nullptr), 0);
        ASSERT_EQ(atom_gettype(&rv), A_OBJ);
        t_serial *back = static_cast<t_serial *>(atom_getobj(&rv));
        EXPECT_EQ(object_classname(back), gensym("remotetestserial"));
        EXPECT_EQ(*back->data, "payload");
        object_free(back);
        // Attributes both ways.
        atom v;
        atom_setlong(&v, 42);
        EXPECT_EQ(remote_object_attr_setvalueof(p, gensym("value"), 1, &v, 0, nullptr), 0);
        long ac = 0;
        atom *av = nullptr;
        EXPECT_EQ(remote_object_attr_getvalueof(p, gensym("value"), &ac, &av, 0, nullptr), 0);
        ASSERT_EQ(ac, 1);
        EXPECT_EQ(atom_getlong(av), 42);
        sysmem_freeptr(av);
        // The file layer's mirror hears that the request came from a checked peer.
        EXPECT_EQ(remote_object_method_typed(p, gensym("authenticated"), 0, nullptr, &rv, 0, nullptr), 0);
        EXPECT_EQ(atom_getlong(&rv), 1);
        // An unknown method fails on the server; the answer still comes.
        EXPECT_NE(remote_object_method_typed(p, gensym("nosuchmethod"), 0, nullptr, &rv, 0, nullptr), 0);
        object_free(p);
    });
    EXPECT_EQ(s_testees_alive, before); // freeing the proxy freed the object it made
}

TEST_P(RemoteServer, LookUpsTakeIdsAndFreeingOneLeavesTheObjectAlive)
{
    init_testee();
    t_testee *mine = static_cast<t_testee *>(testee_new(nullptr, 0, nullptr));
    symbol *name = gensym("remotetest_registered");
    name->s_thing = &mine->ob;
    off_main([&] {
        EXPECT_EQ(remote_object_get(url_.c_str(), gensym("remotetest_unbound"), 0, nullptr), nullptr);
        t_remoteobject *p = remote_object_get(url_.c_str(), name, 0, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->remoteid, 1); // the failed look-up took no id
        t_remoteobject *q = remote_object_get(url_.c_str(), name, 0, nullptr);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->remoteid, 2);
        object_free(p);
        object_free(q);
    });
    EXPECT_EQ(name->s_thing, &mine->ob);
    name->s_thing = nullptr;
    object_free(mine);
}

TEST_P(RemoteServer, TheMainThreadServesItsOwnRequestsWhileItWaits)
{
    atom arg;
    atom_setlong(&arg, 1);
    t_remoteobject *p = remote_object_new_typed(url_.c_str(), csym_nobox, gensym("remotetestee"), 1, &arg, 0, nullptr);
    ASSERT_NE(p, nullptr);
    atom rv;
    atom two;
    atom_setlong(&two, 2);
    EXPECT_EQ(remote_object_method_typed(p, gensym("sum"), 1, &two, &rv, 0, nullptr), 0);
    EXPECT_EQ(atom_getlong(&rv), 2);
    // A request with flag bit 0 is not served from inside a read: the read waits in vain and the call fails.
    plixremote_setreadtimeout(300);
    EXPECT_NE(remote_object_method_typed_flags(p, gensym("sum"), 1, &two, &rv, 1, 0, nullptr), 0);
    plixremote_setreadtimeout(3000);
    pump_until([] { return plixserver_connectionspending() == 0; });
    object_free(p);
}

TEST_P(RemoteServer, APeerThatStopsTheServerIsAnsweredFirst)
{
    t_atom_long result = -1;
    off_main([&] {
        t_remoteobject *app = remote_object_get(url_.c_str(), gensym("plix"), 0, nullptr);
        ASSERT_NE(app, nullptr);
        atom rv;
        result = remote_object_method_typed(app, gensym("stopplixserver"), 0, nullptr, &rv, 0, nullptr);
        app->remoteid = 0; // nothing is left to free it on
        object_free(app);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(pump_until([] { return plixserver_getinstance() == nullptr; }));
}

TEST_P(RemoteServer, ProxiesWithoutAnIdNeverConnectAndRefusedAddressesFail)
{
    t_remoteobject *p = remoteobject_new(url_.c_str());
    atom rv;
    EXPECT_EQ(remote_object_method_typed(p, gensym("sum"), 0, nullptr, &rv, 0, nullptr), -1);
    EXPECT_EQ(atom_gettype(&rv), A_NOTHING);
    long ac = 5;
    atom *av = reinterpret_cast<atom *>(1);
    EXPECT_EQ(remote_object_attr_getvalueof(p, gensym("value"), &ac, &av, 0, nullptr), -1);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    object_free(p);
    EXPECT_EQ(remote_object_new_typed("plixremote://127.0.0.1:1", csym_nobox, gensym("remotetestee"), 0, nullptr, 0,
                                      nullptr),
              nullptr);
    EXPECT_EQ(remote_object_get("plixremote://10.1.2.3:7400", gensym("x"), 0, nullptr), nullptr);
    EXPECT_EQ(remote_object_get("nosuchsocket_here", gensym("x"), 0, nullptr), nullptr);
    EXPECT_EQ(remote_object_get("../escape", gensym("x"), 0, nullptr), nullptr);
}

TEST_P(RemoteServer, DebugipcTracesTheExchange)
{
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr);
    atom on;
    atom_setlong(&on, 1);
    object_method_typed(app, gensym("debugipc"), 1, &on, nullptr);
    EXPECT_EQ(g_plixremote_cpost_enable, 1);
    testing::internal::CaptureStderr();
    off_main([&] { EXPECT_EQ(remote_object_get(url_.c_str(), gensym("remotetest_unbound"), 0, nullptr), nullptr); });
    const std::string err = testing::internal::GetCapturedStderr();
    atom off;
    atom_setlong(&off, 0);
    object_method_typed(app, gensym("debugipc"), 1, &off, nullptr);
    EXPECT_EQ(g_plixremote_cpost_enable, 0);
    EXPECT_NE(err.find("PLIX ("), std::string::npos);
    EXPECT_NE(err.find("plixremote_sendmessage: (secondary thread) [remote message object_get \"remotetest_unbound\"]"),
              std::string::npos);
    EXPECT_NE(err.find("plixserver_handleconnection"), std::string::npos);
    testing::internal::CaptureStderr();
    off_main([&] { remote_object_get(url_.c_str(), gensym("remotetest_unbound"), 0, nullptr); });
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("PLIX ("), std::string::npos);
}

// A raw client: connects, writes the bytes, reads until the server closes or 3 s pass.
int raw_connect(const std::string &url, const std::string &given = std::string())
{
    int fd;
    if (url.rfind("plixremote://", 0) == 0) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(std::stoi(url.substr(url.rfind(':') + 1))));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
    } else {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string path = given.empty() ? plixnet::socketpath(url, true) : given;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

std::string read_reply(int fd, size_t upto)
{
    std::string got;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (got.size() < upto && ::poll(&p, 1, 3000) > 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

// The second process speaks the protocol's bytes itself: the request and then a malformed one; the parent
// serves. It exits 0 when every answer was the expected one.
TEST_P(RemoteServer, ASecondProcessIsAnsweredAndItsMalformedRequestsAreNot)
{
    const std::string url = url_;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = raw_connect(url);
        if (fd < 0)
            _exit(2);
        const char req[] = "remote message object_new_typed \"nobox\" \"remotetestee\" 3\0\r\n";
        if (::write(fd, req, sizeof req - 1) != static_cast<ssize_t>(sizeof req - 1))
            _exit(3);
        const std::string want("remote message object_new_typed_response 0 1\0\r\n", 47);
        if (read_reply(fd, want.size()) != want)
            _exit(4);
        ::close(fd);
        // An unknown selector is answered too.
        fd = raw_connect(url);
        const char odd[] = "remote message object_explode 1\0\r\n";
        if (fd < 0 || ::write(fd, odd, sizeof odd - 1) != static_cast<ssize_t>(sizeof odd - 1))
            _exit(5);
        const std::string no("remote message object_explode_response -1\0\r\n", 44);
        if (read_reply(fd, no.size()) != no)
            _exit(6);
        ::close(fd);
        // A bad length and a line without "remote " get no answer: the connection is closed.
        for (const char *bad : {"remote content-length -3 message object_get \"x\"\r\n", "hello there\r\n"}) {
            fd = raw_connect(url);
            if (fd < 0 || ::write(fd, bad, std::strlen(bad)) != static_cast<ssize_t>(std::strlen(bad)))
                _exit(7);
            if (!read_reply(fd, 1).empty())
                _exit(8);
            ::close(fd);
        }
        _exit(0);
    }
    int status = -1;
    ASSERT_TRUE(pump_until([&] { return waitpid(child, &status, WNOHANG) == child; }, 20000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The object the other process made lives here until the server goes.
    EXPECT_NE(plixserver_getobjectfromid(server_, 1), nullptr);
}

TEST_P(RemoteServer, AClientOfAnotherUserIsRefusedUnread)
{
    ASSERT_EQ(geteuid(), 0u) << "the tests run as root, so that a client of another user can be made";
    std::string path, parent, folder;
    struct stat parentst {};
    if (!GetParam()) {
        // Let the other user reach the socket at all, so that only the peer check stands in its way.
        path = plixnet::socketpath(url_, true);
        folder = plixnet::socketfolder();
        parent = folder.substr(0, folder.rfind('/'));
        ASSERT_EQ(stat(parent.c_str(), &parentst), 0);
        ASSERT_EQ(chmod(parent.c_str(), (parentst.st_mode & 07777) | 0111), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    }
    const std::string url = url_;
    const std::string sockpath = path;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const int fd = raw_connect(url, sockpath);
        if (fd < 0)
            _exit(3);
        const char req[] = "remote message object_new_typed \"nobox\" \"remotetestee\" 3\0\r\n";
        if (::write(fd, req, sizeof req - 1) < 0) {
        }
        _exit(read_reply(fd, 1).empty() ? 0 : 4);
    }
    int status = -1;
    const bool ended = pump_until([&] { return waitpid(child, &status, WNOHANG) == child; }, 20000);
    if (!GetParam()) {
        // The folder is refused while others may enter it, so it is put back by the name kept.
        chmod(parent.c_str(), parentst.st_mode & 07777);
        EXPECT_EQ(chmod(folder.c_str(), 0700), 0);
        chmod(sockpath.c_str(), 0600);
        EXPECT_EQ(plixnet::socketfolder(), folder);
    }
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(plixserver_getobjectfromid(server_, 1), nullptr); // nothing was made for it
}

INSTANTIATE_TEST_SUITE_P(Transports, RemoteServer, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Tcp" : "LocalSocket"; });

TEST(RemoteServerUrl, StartingRecordsThePeersAddress)
{
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr);
    plixserver_stopmessage();
    atom port;
    atom_setlong(&port, 7400);
    object_method_typed(app, gensym("startplixserver"), 1, &port, nullptr);
    t_plixserver *first = plixserver_getinstance();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(plixserver_getremoteurl(), "plixremote://127.0.0.1:7401");
    EXPECT_STREQ(g_files_remoteseams.getremoteurl(), "plixremote://127.0.0.1:7401");
    // While one runs, another start changes nothing.
    object_method_typed(app, gensym("startplixserver"), 0, nullptr, nullptr);
    EXPECT_EQ(plixserver_getinstance(), first);
    EXPECT_STREQ(plixserver_getremoteurl(), "plixremote://127.0.0.1:7401");
    object_method_typed(app, gensym("stopplixserver"), 0, nullptr, nullptr);
    EXPECT_EQ(plixserver_getinstance(), nullptr);
    EXPECT_EQ(g_files_remoteseams.peer_authenticated(), 0); // no request is being carried out
    plixserver_startmessage(0, nullptr);
    EXPECT_STREQ(plixserver_getremoteurl(), "xvt64_805");
    plixserver_stopmessage();
    EXPECT_EQ(plixserver_getinstance(), nullptr);
    t_atom_long len = 9;
    char *blob = reinterpret_cast<char *>(1);
    EXPECT_EQ(plixserver_getcontent(&len, &blob), -1);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(blob, nullptr);
}

TEST(TcpConnection, ReadsLinesAcrossBlocksAndHandsOutThePartialLast)
{
    plixremote_init();
    int sv[2];
    // A listener and a client over a local socket outside the user's folder is refused: the folder must be
    // private.
    t_tcpconnection *l = tcpconnection_new();
    tcpconnection_setwantsprefix(l, 0);
    atom args[2];
    atom_setsym(&args[0], gensym("/tmp/plix_remotetest_public.sock"));
    atom_setobj(&args[1], l);
    EXPECT_EQ(tcpconnection_startlistening(l, nullptr, 2, args), -1);
    object_free(l);
    // Lines over a real connection: listen on TCP and accept by hand.
    plixnet::NetSocket server;
    ASSERT_TRUE(server.listen_tcp(0));
    t_tcpconnection *c = tcpconnection_new();
    const std::string url = "plixremote://127.0.0.1:" + std::to_string(server.port());
    ASSERT_EQ(tcpconnection_connect(c, gensym(url.c_str())), 0);
    plixnet::NetSocket *peer = server.accept_next();
    ASSERT_NE(peer, nullptr);
    const std::string bytes = "ab\r\n" + std::string(100000, 'x') + "\ncd";
    ASSERT_EQ(peer->write_all(bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
    peer->close();
    delete peer;
    char *line = nullptr;
    t_atom_long len = 0;
    EXPECT_EQ(tcpconnection_readline(c, &line, &len), 0);
    EXPECT_STREQ(line, "ab");
    sysmem_freeptr(line);
    EXPECT_EQ(tcpconnection_readline(c, &line, &len), 0);
    EXPECT_EQ(len, 100000);
    sysmem_freeptr(line);
    EXPECT_EQ(tcpconnection_readline(c, &line, &len), -1);
    EXPECT_STREQ(line, "cd");
    sysmem_freeptr(line);
    object_free(c);
    (void)sv;
}

TEST(TcpConnection, SocketPathsAreCheckedForLength)
{
    const std::string ok = "/tmp/" + std::string(98, 'p');
    EXPECT_EQ(ok.size(), 103u);
    EXPECT_EQ(plixnet::socketpath(ok, false), ok);
    plixnet::NetSocket s;
    EXPECT_FALSE(s.connect_local(ok + "p", 100)); // 104 bytes
    EXPECT_FALSE(s.listen_local(ok + "p"));
}

} // namespace
