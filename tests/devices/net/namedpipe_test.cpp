// Named-pipe connections: a listener hands its client on with the client's first byte kept, lines and reads
// in order, pipes made only in the user's socket folder, names that would leave it refused; the wrapper's
// lines end at a NUL byte too.
#include <gtest/gtest.h>

#include "devices/net/namedpipe.h"
#include "devices/net/netsocket.h"
#include "devices/net/plixremote.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <atomic>
#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// The atomic itself lives in the test's own frame and the object holds just a pointer to it, so
// the listener must be gone before that frame ends.
struct t_pipetarget {
    object ob;
    std::atomic<t_namedpipeconnection *> *got;
};
plixclass *s_target_class = nullptr;

// An atomic store lets the polling test see the connection whichever thread delivers it. A second
// delivery would overwrite the first pointer, and the test frees what it finds here.
void target_handleconnection(t_pipetarget *x, t_namedpipeconnection *c)
{
    x->got->store(c);
}

// Tests the condition before the clock, so one that already holds succeeds even with ms at 0. It
// only sleeps between tries and runs no message loop, so the change must come from another thread
// or from done itself.
bool until(const std::function<bool()> &done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(NamedPipeConnection, TheListenerHandsOnItsClientWithTheFirstByteKept)
{
    plixremote_init();
    if (!s_target_class) {
        s_target_class = class_new("pipetest_target", nullptr, nullptr, sizeof(t_pipetarget), nullptr, 0);
        class_addmethod(s_target_class, PLIX_METHOD(target_handleconnection), "handleconnection", A_CANT, 0);
        class_register(gensym("pipetest"), s_target_class);
    }
    std::atomic<t_namedpipeconnection *> got{nullptr};
    t_pipetarget *target = static_cast<t_pipetarget *>(object_alloc(s_target_class));
    target->got = &got;
    t_namedpipeconnection *listener = namedpipeconnection_new();
    ASSERT_NE(listener, nullptr);
    atom args[2];
    atom_setsym(&args[0], gensym("plixtest_pipe"));
    atom_setobj(&args[1], target);
    ASSERT_EQ(namedpipeconnection_startlistening(listener, nullptr, 2, args), 0);
    const std::string folder = plixnet::socketfolder();
    ASSERT_FALSE(folder.empty());
    // A successful start does not show that the pipe is there yet, so the test waits for a FIFO
    // under the name with "_in" added.
    ASSERT_TRUE(until([&] {
        struct stat st;
        return ::stat((folder + "/plixtest_pipe_in").c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }));
    t_namedpipeconnection *client = namedpipeconnection_new();
    // The FIFO being there does not prove that a connect will succeed, so the same client tries
    // until it gets 0.
    ASSERT_TRUE(until([&] { return namedpipeconnection_connect(client, gensym("plixtest_pipe")) == 0; }));
    // 11 bytes: readline takes "hello" and its CR LF, 7 in all, and leaves the 4 of "rest". A lost
    // first byte would show as "ello".
    const std::string bytes = "hello\r\nrest";
    EXPECT_EQ(namedpipeconnection_write(client, bytes.data(), static_cast<t_atom_long>(bytes.size())),
              static_cast<t_atom_long>(bytes.size()));
    ASSERT_TRUE(until([&] { return got.load() != nullptr; }));
    t_namedpipeconnection *accepted = got.load();
    char *line = nullptr;
    t_atom_long len = 0;
    EXPECT_EQ(namedpipeconnection_readline(accepted, &line, &len), 0);
    EXPECT_STREQ(line, "hello");
    sysmem_freeptr(line);
    char four[5] = {};
    EXPECT_EQ(namedpipeconnection_read(accepted, four, 4), 4);
    EXPECT_STREQ(four, "rest");
    // The listener was given the target as its second argument, so it is freed before the target.
    object_free(accepted);
    object_free(client);
    object_free(listener);
    object_free(target);
}

TEST(NamedPipeConnection, NamesThatLeaveTheFolderAreRefused)
{
    plixremote_init();
    t_namedpipewrapper *w = namedpipewrapper_new();
    ASSERT_NE(w, nullptr);
    for (const char *bad : {"/tmp/plixtest_abs", "../up", "a/b", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(namedpipewrapper_createnewpipe(w, gensym(bad)), -1);
        EXPECT_EQ(namedpipewrapper_isopen(w), 0);
    }
    // The refusal must also come before anything is made on disk, so a file left at this path by
    // something else would fail the test.
    struct stat st;
    EXPECT_NE(::stat("/tmp/plixtest_abs_in", &st), 0);
    object_free(w);
}

TEST(NamedPipeWrapper, LinesEndAtANewLineOrANulByte)
{
    plixremote_init();
    t_namedpipewrapper *server = namedpipewrapper_new();
    t_namedpipewrapper *client = namedpipewrapper_new();
    ASSERT_EQ(namedpipewrapper_createnewpipe(server, gensym("plixtest_wrapped")), 0);
    EXPECT_EQ(namedpipewrapper_isopen(server), 1);
    ASSERT_EQ(namedpipewrapper_openexisting(client, gensym("plixtest_wrapped")), 0);
    // The NUL inside the literal would stop strlen at 8, so sizeof less the closing NUL gives the
    // full 15 bytes.
    const char bytes[] = "one\r\ntwo\0three\n";
    EXPECT_EQ(namedpipewrapper_write(client, bytes, sizeof bytes - 1, 1000), static_cast<t_atom_long>(sizeof bytes - 1));
    // CR LF counts as one line end; otherwise an empty line would come between "one" and "two".
    for (const char *want : {"one", "two", "three"}) {
        char *line = nullptr;
        t_atom_long len = 0;
        EXPECT_EQ(namedpipewrapper_readline(server, &line, &len, 1000), 0);
        EXPECT_STREQ(line, want);
        sysmem_freeptr(line);
    }
    char buf[4];
    // Asking for zero bytes is an error, not an empty success.
    EXPECT_EQ(namedpipewrapper_read(server, buf, 0, 10), -1);
    EXPECT_EQ(namedpipewrapper_close(client), 0);
    EXPECT_EQ(namedpipewrapper_close(client), -1);
    object_free(client);
    object_free(server);
}

} // namespace
