// The hand-over of a second launch: the message's encoding and its checks (a table of malformed messages),
// the socket's folder and file permissions, a sent command line reaching the running instance's sink, a
// malformed message refused over the socket, and a peer of another user closed unread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "shell/cmdline/handover.h"
#include "platform/platform_ipc.h"

namespace {

// Tests the hand-over from its bytes up to whole launches. The first tests parse messages and
// outcomes in memory, with bytes putting the expected prefix before a body; the HandoverSocket
// tests use a real socket in a temporary folder of their own. There a sent command line goes from
// handover_send through the server to the sink, which stores it in the fixture under lock_, and a
// test has to pass wait_calls before it reads received_. Tests of locks, stale sockets and stopped
// instances call the platform_ipc functions directly, to build states that a normal start and stop
// would not leave behind.
std::string bytes(const std::string &s)
{
    return std::string("PLX1", 4) + s;
}

TEST(Handover, EncodedArgumentsParseBackInOrder)
{
    // A blank inside a name and a word that looks like an option are ordinary arguments here; the
    // zero byte after each one is what separates them.
    const char *args[] = {"/a b.plixpat", "-x", "/c"};
    char *msg = nullptr;
    const long n = handover_encode(args, 3, &msg);
    ASSERT_GT(n, 0);
    const char **out = nullptr;
    ASSERT_EQ(handover_parse(msg, (size_t)n, &out), 3);
    EXPECT_STREQ(out[0], "/a b.plixpat");
    EXPECT_STREQ(out[1], "-x");
    EXPECT_STREQ(out[2], "/c");
    // The array is given back with one free and its strings get none of their own. msg is freed
    // last, after the strings have been compared.
    std::free(out);
    std::free(msg);
}

TEST(Handover, MalformedMessagesAreRefused)
{
    std::string many;
    // Counting from 0 up to and including the limit makes HANDOVER_MAXARGS + 1 arguments, one more
    // than allowed.
    for (int i = 0; i <= HANDOVER_MAXARGS; i++)
        many += std::string("a") + '\0';
    // Texts with zero bytes are built with their length, because a string made from a bare literal
    // would end at the first zero. A prefix with nothing after it counts 0 arguments, while a
    // missing or wrong prefix gives -1.
    const struct {
        const char *what;
        std::string data;
        long count;
    } cases[] = {
        {"nothing", std::string(), -1},
        {"a short prefix", std::string("PLX", 3), -1},
        {"another prefix", std::string("PLX2/a\0", 7), -1},
        {"an argument without its ending zero", bytes("/a"), -1},
        {"an empty argument", bytes(std::string("\0", 1)), -1},
        {"an empty argument between two", bytes(std::string("/a\0\0/b\0", 7)), -1},
        {"one argument too many", bytes(many), -1},
        {"no arguments is a valid message", bytes(""), 0},
        {"two arguments", bytes(std::string("/a\0/b\0", 6)), 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(handover_parse(c.data.data(), c.data.size(), nullptr), c.count) << c.what;
    // The body alone fills the largest message, so the four bytes of the prefix take it over the
    // limit.
    const std::string big = bytes(std::string(PLATFORM_IPC_MAXMESSAGE, 'x'));
    EXPECT_EQ(handover_parse(big.data(), big.size(), nullptr), -1) << "longer than a message may be";
}

TEST(Handover, OutcomesAreReadWholeOrNotAtAll)
{
    // The counts follow the prefix "PLR1" without a gap: "PLR11 1" reads as one opened and one
    // refused, and "PLR13" as the single count 3, which is not enough. Both counts and the line
    // end after them are needed before anything is accepted.
    const struct {
        const char *what;
        std::string data;
        long result, opened, refused;
        // An accepted outcome without lines gives an empty string, a refused one a null pointer;
        // the checks below tell the two apart.
        const char *lines;
    } cases[] = {
        {"counts and a line", std::string("PLR11 1\ncan't open /a: not found\n"), 0, 1, 1, "can't open /a: not found\n"},
        {"counts alone", std::string("PLR10 0\n"), 0, 0, 0, ""},
        {"lines end at a zero byte", std::string("PLR10 1\nx\0y", 11), 0, 0, 1, "x"},
        {"another prefix", std::string("PLX10 0\n"), -1, 0, 0, nullptr},
        {"no counts", std::string("PLR1"), -1, 0, 0, nullptr},
        {"a negative count", std::string("PLR1-1 0\n"), -1, 0, 0, nullptr},
        {"one count", std::string("PLR13\n"), -1, 0, 0, nullptr},
        {"a count too large", std::string("PLR199999999999999999999 0\n"), -1, 0, 0, nullptr},
        {"no line end after the counts", std::string("PLR11 1"), -1, 0, 0, nullptr},
    };
    for (const auto &c : cases) {
        handover_outcome o;
        // The fields are checked after a refusal too: known and both counts must read 0, so
        // nothing of a half-read outcome is left in them.
        EXPECT_EQ(handover_parseoutcome(c.data.data(), c.data.size(), &o), c.result) << c.what;
        EXPECT_EQ(o.known, c.result == 0 ? 1 : 0) << c.what;
        EXPECT_EQ(o.opened, c.opened) << c.what;
        EXPECT_EQ(o.refused, c.refused) << c.what;
        if (c.lines)
            EXPECT_STREQ(o.lines, c.lines) << c.what;
        else
            EXPECT_EQ(o.lines, nullptr) << c.what;
        // Accepted lines belong to the caller. After a refusal the pointer is null, which free
        // accepts.
        std::free(o.lines);
    }
}

class HandoverSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array, because mkdtemp writes the final name into it. The name is short since a Unix
        // socket's address has room for little more than a hundred bytes.
        char pattern[] = "/tmp/plix-handover-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime_ = pattern;
        char path[512];
        // Besides composing the name, this makes the "plix" folder that holds the socket, so a
        // test can listen at path_ straight away.
        ASSERT_EQ(platform_ipc_socketpath(runtime_.c_str(), path, sizeof path), 0);
        path_ = path;
        // Set before the sink is installed, because the sink has no captures and finds the fixture
        // through this pointer.
        s_self = this;
        handover_setsink([](const char *const *args, long count) {
            // Arguments and call count change under one lock, so a waiter that sees the new count
            // also sees the arguments that came with it.
            std::lock_guard<std::mutex> held(s_self->lock_);
            for (long i = 0; i < count; i++)
                s_self->received_.push_back(args[i]);
            s_self->calls_++;
            s_self->cv_.notify_all();
        });
    }
    void TearDown() override
    {
        // The server is stopped first and s_self cleared last: a sink call arriving after that
        // would go through a null pointer.
        handover_stopserver();
        handover_setsink(nullptr);
        std::filesystem::remove_all(runtime_);
        s_self = nullptr;
    }
    bool wait_calls(long n)
    {
        std::unique_lock<std::mutex> held(lock_);
        // The condition is tested before waiting and after each wake-up, so a call that came
        // earlier is not missed. False means that ten seconds passed without it.
        return cv_.wait_for(held, std::chrono::seconds(10), [&] { return calls_ >= n; });
    }
    static HandoverSocket *s_self;
    std::string runtime_, path_;
    std::mutex lock_;
    std::condition_variable cv_;
    std::vector<std::string> received_;
    // Counts calls of the sink, not arguments: one message with three arguments adds 1.
    long calls_ = 0;
};
HandoverSocket *HandoverSocket::s_self = nullptr;

TEST_F(HandoverSocket, FolderAndSocketAreTheUsersAlone)
{
    ASSERT_EQ(handover_startserver(path_.c_str()), 0);
    struct stat st;
    // lstat looks at the entry itself, so a link standing in for the folder would not pass as one.
    ASSERT_EQ(lstat((runtime_ + "/plix").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(handover_startserver(path_.c_str()), 0) << "a second start in the same process does nothing";
}

TEST_F(HandoverSocket, AFolderOthersMayEnterIsNotUsed)
{
    const std::string open = runtime_ + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((open + "/plix").c_str(), 0755), 0);
    // The mode given to mkdir is cut by the process's umask: under 077 the folder would come out
    // 0700 and be acceptable. chmod sets 0755 whatever the umask.
    ASSERT_EQ(chmod((open + "/plix").c_str(), 0755), 0);
    char path[512];
    EXPECT_EQ(platform_ipc_socketpath(open.c_str(), path, sizeof path), -1);
    const std::string link = runtime_ + "/link";
    ASSERT_EQ(mkdir(link.c_str(), 0700), 0);
    // The link leads to a folder that mkdtemp made private to this same user, so the link itself
    // is what is left to refuse.
    ASSERT_EQ(symlink(runtime_.c_str(), (link + "/plix").c_str()), 0);
    EXPECT_EQ(platform_ipc_socketpath(link.c_str(), path, sizeof path), -1) << "a planted link is not followed";
}

TEST_F(HandoverSocket, ASecondLaunchsArgumentsReachTheRunningInstance)
{
    // Of handover_send's results, 0 means that no instance is there, 1 that one took the
    // arguments, and -1 that one is there but did not answer.
    EXPECT_EQ(handover_send(path_.c_str(), nullptr, 0), 0) << "nobody listens yet: start as usual";
    ASSERT_EQ(handover_startserver(path_.c_str()), 0);
    const char *args[] = {"/a.plixpat", "rel/b.plixpat", "-opt"};
    EXPECT_EQ(handover_send(path_.c_str(), args, 3), 1);
    ASSERT_TRUE(wait_calls(1));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // "rel/b.plixpat" gets the current folder in front; the full name and the option arrive as
    // they were.
    const std::vector<std::string> expected = {"/a.plixpat", std::string(cwd) + "/rel/b.plixpat", "-opt"};
    EXPECT_EQ(received_, expected) << "relative names are made full from the sender's folder";
}

TEST_F(HandoverSocket, AStaleSocketIsReplacedAndALiveOneIsNot)
{
    ASSERT_EQ(handover_startserver(path_.c_str()), 0);
    EXPECT_EQ(platform_ipc_listen(path_.c_str()), -1) << "another instance listens there";
    handover_stopserver();
    // A socket file left by an instance that ended without removing it (its folder made again, as a launch
    // finds or makes it).
    char path[512];
    // Called for the folder it makes: stopping the server removed the empty one, and the listen
    // below needs it.
    ASSERT_EQ(platform_ipc_socketpath(runtime_.c_str(), path, sizeof path), 0);
    const int stale = platform_ipc_listen(path_.c_str());
    ASSERT_GE(stale, 0);
    // Closing the descriptor leaves the socket's file in place, which is the state an instance
    // leaves when it ends without cleaning up.
    platform_ipc_close(stale);
    ASSERT_EQ(handover_startserver(path_.c_str()), 0);
}

TEST_F(HandoverSocket, AMalformedMessageIsRefusedAndOpensNothing)
{
    ASSERT_EQ(handover_startserver(path_.c_str()), 0);
    // Connects directly, because handover_send would encode the arguments properly and could not
    // produce this message.
    const int fd = platform_ipc_connect(path_.c_str());
    ASSERT_GE(fd, 0);
    const std::string bad("PLX1/a", 6);  // no ending zero
    ASSERT_EQ(platform_ipc_send(fd, bad.data(), bad.size()), 0);
    char *reply = nullptr;
    const long n = platform_ipc_receive(fd, &reply, 5000);
    ASSERT_EQ(n, 7);
    // The reply has no ending zero, so the comparison string is made with the length.
    EXPECT_EQ(std::string(reply, 7), "refused");
    std::free(reply);
    platform_ipc_close(fd);
    // The listener goes on serving.
    const char *args[] = {"/ok"};
    EXPECT_EQ(handover_send(path_.c_str(), args, 1), 1);
    ASSERT_TRUE(wait_calls(1));
    // The list holds "/ok" alone, which also shows that "/a" from the refused message did not
    // reach the sink.
    EXPECT_EQ(received_, std::vector<std::string>{"/ok"});
}

TEST_F(HandoverSocket, AnOversizedFrameIsRefusedBeforeItIsRead)
{
    ASSERT_EQ(handover_startserver(path_.c_str()), 0);
    const int fd = platform_ipc_connect(path_.c_str());
    ASSERT_GE(fd, 0);
    const unsigned char head[4] = {0x7f, 0xff, 0xff, 0xff};
    // Written raw, since platform_ipc_send frames its data itself. No body follows these four
    // bytes: a server that waited for one would not answer.
    ASSERT_EQ(write(fd, head, 4), 4);
    char *reply = nullptr;
    // 7 is the length of "refused".
    EXPECT_EQ(platform_ipc_receive(fd, &reply, 5000), 7);
    std::free(reply);
    platform_ipc_close(fd);
    EXPECT_EQ(calls_, 0);
}

TEST_F(HandoverSocket, APeerOfAnotherUserIsClosedUnread)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    ASSERT_EQ(handover_startserver(path_.c_str()), 0);
    // Let the other user reach the socket at all, so that only the peer check stands in its way.
    ASSERT_EQ(chmod(runtime_.c_str(), 0755), 0);
    ASSERT_EQ(chmod((runtime_ + "/plix").c_str(), 0755), 0);
    ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
    // The message and the address are made before the fork: the child only makes system calls.
    char *msg = nullptr;
    const char *args[] = {"/intruder"};
    const long n = handover_encode(args, 1, &msg);
    ASSERT_GT(n, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is left out of the copy, so the path is
    // zero-ended even when it is cut.
    std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The exit code tells the parent where the child stopped: 2 changing its user, 3 connecting, 5
    // when nothing happened within five seconds, 4 when a reply came, and 0 when the connection
    // was closed without one.
    if (child == 0) {
        // The group goes first: once the user is no longer root, changing the group would be
        // refused.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // The child's own check of its peer would refuse a root listener, so it connects by hand.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            _exit(3);
        // The result is not looked at, as the server may have closed the connection already.
        platform_ipc_send(fd, msg, (size_t)n);
        // Closed unread: the next read ends without a reply.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0)
            _exit(5);
        char reply[16];
        // Both an end of stream (0) and an error such as a reset (-1) count as closed. _exit
        // leaves without running the test program's exit handlers a second time in the copy.
        _exit(read(fd, reply, sizeof reply) <= 0 ? 0 : 4);
    }
    std::free(msg);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to read, so that is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(calls_, 0);
    EXPECT_EQ(platform_ipc_peerisuser(-1), 0);
}

} // namespace

namespace {

// A listener whose queue is full and who never accepts: a stopped instance. Each connection the queue can
// hold is made without waiting, until the next one would have to.
struct StoppedListener {
    int listenfd = -1;
    std::vector<int> queued;
    // A constructor cannot report failure to the test, so it just returns early. The test
    // therefore checks both the descriptor and that queued is not empty, since a failed bind
    // leaves a valid descriptor and no connections.
    explicit StoppedListener(const std::string &path)
    {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        listenfd = socket(AF_UNIX, SOCK_STREAM, 0);
        // A backlog of 0 makes the queue as short as it gets; Linux still lets a connection wait
        // in it.
        if (listenfd < 0 || bind(listenfd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(listenfd, 0) != 0)
            return;
        for (int i = 0; i < 64; i++) {
            // Without blocking, a connect to the full queue fails at once and ends the loop; a
            // blocking one would hang, as nobody accepts.
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                close(fd);
                break;
            }
            queued.push_back(fd);
        }
    }
    ~StoppedListener()
    {
        for (int fd : queued)
            close(fd);
        // The test may have closed the listener itself and set this to -1.
        if (listenfd >= 0)
            close(listenfd);
    }
};

TEST_F(HandoverSocket, ConnectingToAStoppedInstanceEndsWithinItsTimeLimit)
{
    StoppedListener stopped(path_);
    ASSERT_GE(stopped.listenfd, 0);
    ASSERT_FALSE(stopped.queued.empty());
    int timedout = 0;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(platform_ipc_connect_within(path_.c_str(), 100, &timedout), -1);
    EXPECT_EQ(timedout, 1) << "a full queue is told from nobody listening";
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30)) << "it ended at all";
    // The limit holds for the whole process, so the default is put back right after the one send
    // that needs it short.
    handover_setlimits(100, 0, 0);
    const char *args[] = {"/a.plixpat"};
    EXPECT_EQ(handover_send(path_.c_str(), args, 1), -1) << "an instance is there and does not answer";
    handover_setlimits(PLATFORM_IPC_CONNECTMS, 0, 0);
    // Set to 1 so that the 0 expected below must have been written by the call.
    timedout = 1;
    platform_ipc_close(stopped.listenfd);
    // Keeps the destructor from closing the same number again, which could by then belong to
    // another descriptor.
    stopped.listenfd = -1;
    EXPECT_EQ(platform_ipc_connect_within(path_.c_str(), 100, &timedout), -1);
    EXPECT_EQ(timedout, 0) << "nobody listens any more";
}

TEST_F(HandoverSocket, OnlyTheLockHolderListensAndAStaleSocketOfAnotherIsLeftAlone)
{
    const int held = platform_ipc_lock(path_.c_str());
    ASSERT_GE(held, 0);
    // The lock also keeps out a second attempt from the process that holds it, not just other
    // processes.
    EXPECT_EQ(platform_ipc_lock(path_.c_str()), -1) << "held already";
    // A stale socket the holder is about to replace: a launch without the lock must not remove it.
    const int stale = platform_ipc_listen(path_.c_str());
    ASSERT_GE(stale, 0);
    platform_ipc_close(stale);
    struct stat before, after;
    ASSERT_EQ(lstat(path_.c_str(), &before), 0);
    EXPECT_EQ(handover_startserver(path_.c_str()), -1);
    ASSERT_EQ(lstat(path_.c_str(), &after), 0);
    // A removed and newly made socket would normally have another inode number, so equal numbers
    // show that the file was left where it was.
    EXPECT_EQ(before.st_ino, after.st_ino) << "the socket is the holder's to replace";
    platform_ipc_unlock(path_.c_str(), held);
    EXPECT_NE(access((path_ + ".lock").c_str(), F_OK), 0) << "the holder removes the lock file";
    ASSERT_EQ(handover_startserver(path_.c_str()), 0) << "with the lock free, the stale socket is replaced";
    const char *args[] = {"/x"};
    EXPECT_EQ(handover_send(path_.c_str(), args, 1), 1);
}

// Launches racing over one stale socket: exactly one takes the lock and listens, and the socket at the name
// is the one it listens on.
TEST_F(HandoverSocket, RacingLaunchesLeaveOneListenerAtTheName)
{
    const int stale = platform_ipc_listen(path_.c_str());
    ASSERT_GE(stale, 0);
    platform_ipc_close(stale);
    constexpr int kLaunches = 8;
    std::atomic<int> ready{0};
    // Each thread writes just its own place and the results are read after the joins, so the
    // arrays need no lock.
    int lock[kLaunches], listening[kLaunches];
    std::vector<std::thread> launches;
    for (int i = 0; i < kLaunches; i++)
        launches.emplace_back([&, i] {
            ready++;
            // The threads spin until all eight have started, so that they try the lock as nearly
            // together as possible.
            while (ready.load() < kLaunches) {
            }
            lock[i] = platform_ipc_lock(path_.c_str());
            // A launch without the lock does not try to listen at all, because listening could
            // replace the socket at the name.
            listening[i] = lock[i] >= 0 ? platform_ipc_listen(path_.c_str()) : -1;
        });
    for (std::thread &t : launches)
        t.join();
    int owners = 0, listener = -1;
    for (int i = 0; i < kLaunches; i++) {
        owners += lock[i] >= 0;
        if (listening[i] >= 0)
            listener = listening[i];
    }
    EXPECT_EQ(owners, 1);
    ASSERT_GE(listener, 0);
    const int client = platform_ipc_connect(path_.c_str());
    ASSERT_GE(client, 0);
    pollfd p{listener, POLLIN, 0};
    // The client connected by name. Its connection waiting on this descriptor shows that the file
    // at the name belongs to the lock's owner and was not replaced by another launch.
    EXPECT_EQ(poll(&p, 1, 10000), 1) << "the name leads to the owner's socket";
    platform_ipc_close(client);
    for (int i = 0; i < kLaunches; i++) {
        // The launches that lost hold -1 in both arrays, so both calls are made with -1 too.
        platform_ipc_close(listening[i]);
        platform_ipc_unlock(path_.c_str(), lock[i]);
    }
}

TEST_F(HandoverSocket, StoppingRemovesTheSocketItsLockAndTheEmptyFolder)
{
    ASSERT_EQ(handover_startserver(path_.c_str()), 0);
    EXPECT_EQ(access((path_ + ".lock").c_str(), F_OK), 0);
    handover_stopserver();
    EXPECT_NE(access(path_.c_str(), F_OK), 0);
    EXPECT_NE(access((path_ + ".lock").c_str(), F_OK), 0);
    EXPECT_NE(access((runtime_ + "/plix").c_str(), F_OK), 0) << "the empty folder goes";
    // A folder with something else in it stays.
    char path[512];
    // Stopping took the folder away, so it is made again before the foreign file is put in it.
    ASSERT_EQ(platform_ipc_socketpath(runtime_.c_str(), path, sizeof path), 0);
    std::FILE *f = std::fopen((runtime_ + "/plix/other").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_EQ(handover_startserver(path), 0);
    handover_stopserver();
    EXPECT_EQ(access((runtime_ + "/plix/other").c_str(), F_OK), 0);
}

TEST(HandoverFolder, WithoutARuntimeFolderTheUsersPrivateTemporaryFolderIsUsed)
{
    const char *was = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied before unsetenv, after which the pointer from getenv may no longer be
    // valid; was then serves just as a yes or no.
    const std::string saved = was ? was : "";
    unsetenv("XDG_RUNTIME_DIR");
    const std::string mine = "/tmp/plix-" + std::to_string((long)getuid());
    // The folder is the user's real one and a running instance may be using it, so it is removed
    // below only if this test brought it into being.
    const bool existed = access(mine.c_str(), F_OK) == 0;
    char path[512];
    // A null folder makes the function look at the environment, where the variable is now missing,
    // and so fall back to the name under /tmp.
    const long r = platform_ipc_socketpath(nullptr, path, sizeof path);
    struct stat st {};
    // Read before the cleanup and checked after it: by the first ASSERT the folder and the
    // variable are already as they were, so a failure leaves neither changed.
    const int statted = lstat(mine.c_str(), &st);
    if (!existed)
        rmdir(mine.c_str());
    if (was)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(std::string(path), mine + "/handover.sock");
    ASSERT_EQ(statted, 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace
