// System information and input state. Key states are checked against keys pressed through the X test
// extension, on an X server started for that test alone: pressed keys and buttons would reach every other test
// sharing a display, and theirs this one. Without a server to start, nothing may read as held.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysinfo.h"
#include "platform/platform_input.h"
#include "platform/platform_sysinfo.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The expected name is worked out apart from the code under test, from the link the system keeps
// to the running program. For a program at /build/bin/tests both globals must read "tests".
TEST(Sysinfo, AcquireFillsTheNamesOnce)
{
    EXPECT_EQ(sysinfo_acquire(), 1); // the kernel's start-up already ran it
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    ASSERT_GT(n, 0);
    // readlink adds no terminator, which is why one byte was held back from its size and the zero
    // is put in here. The link gives an absolute path, so strrchr on the next line finds a slash.
    path[n] = 0;
    const std::string exe = std::strrchr(path, '/') + 1;
    EXPECT_EQ(std::string(g_plix_appname), exe);
    EXPECT_EQ(std::string(g_plix_appfilename), exe);

    sysinfo_getappname();
    // Both sides are char pointers, so this compares addresses and not text: the symbol's s_thing
    // must refer to the same storage as g_plix_appname, and a copy with equal letters would fail.
    EXPECT_EQ(reinterpret_cast<char *>(gensym("__#appname#__")->s_thing), g_plix_appname);
}

TEST(Sysinfo, VersionNamesTheRunningSystem)
{
    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    // With release 6.8.0 on an x86_64 machine this is "Linux 6.8.0 x86_64", while the system
    // version symbol checked after it stops at "Linux 6.8.0".
    const std::string text = sysinfo_getosversionstring();
    EXPECT_EQ(text, std::string("Linux ") + u.release + " " + u.machine);
    EXPECT_EQ(std::string(sysinfo_gestalt_get_systemversion()->s_name), std::string("Linux ") + u.release);

    // Starting from -1 makes an output that is never written fail the checks below, since none of
    // them accepts a negative number. The major number is compared with strtol, which stops at the
    // first dot of the release.
    long major = -1, minor = -1, patch = -1;
    sysinfo_getosversion(&major, &minor, &patch);
    EXPECT_EQ(major, std::strtol(u.release, nullptr, 10));
    EXPECT_GE(minor, 0);
    EXPECT_GE(patch, 0);
    // Two decimal digits per byte.
    const long sysv = sysinfo_gestalt_get_sysv();
    // Packs a number below 100 as two decimal digits of four bits each: 15 gives 1 << 4 | 5, which
    // is 0x15. Hundreds are dropped, so 123 gives 0x23. Version 6.8.12 thus becomes 0x060812.
    auto bcd = [](long v) { return ((v % 100) / 10) << 4 | (v % 10); };
    EXPECT_EQ(sysv, bcd(major) << 16 | bcd(minor) << 8 | bcd(patch));
}

TEST(Sysinfo, ProcessFacts)
{
    EXPECT_EQ(sysinfo_gestalt_get_pid(), (long)getpid());
    EXPECT_GE(sysinfo_gestalt_get_processorcount(), 1);
    EXPECT_GT(sysinfo_gestalt_get_physicalmemory(), 0);
    // The buffer is zeroed and its last byte withheld from gethostname, because a name cut short
    // may come back without a terminator.
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    // Symbols are compared by address. That works as a comparison of names because gensym gives
    // the same symbol for the same text.
    EXPECT_EQ(sysinfo_gestalt_get_hostname(), gensym(host));
    EXPECT_EQ(sysinfo_gestalt_get_processname(), gensym(program_invocation_short_name));
}

TEST(Sysinfo, UniqueTicksNeverRepeat)
{
    // Read before the first unique tick, so the system's count is a lower bound for it whatever
    // time passes between the two calls.
    const uint32_t start = platform_tickcount();
    int64_t last = UniqueTickCount();
    EXPECT_GE(last, (int64_t)start);
    // Calls this close together can fall within one step of the system's count, so the unique
    // count has to run ahead of it to keep rising.
    for (int i = 0; i < 5; i++) {
        const int64_t t = UniqueTickCount();
        EXPECT_GT(t, last);
        last = t;
    }
    // Once the system's count passes the last unique tick, it is returned unchanged.
    while ((int64_t)platform_tickcount() <= last + 1)
        usleep(2000);
    // If last is 1005, the wait ends once the system's count has reached 1007. A counter that
    // merely added one would now give 1006 and fail the second check; the first check reads the
    // system's count afterwards, so it cannot be behind a value taken from it.
    const int64_t later = UniqueTickCount();
    EXPECT_LE(later, (int64_t)platform_tickcount());
    EXPECT_GT(later, last + 1);
}

namespace {

// Presses keys through the X test extension; usable only with a display and libXtst.
class FakeKeys {
public:
    // Looks the X functions up at run time, so the test program builds and starts without linking
    // to these libraries. A missing DISPLAY, library or function, or a server that can't be
    // reached, leaves display_ null, and the caller learns of it through usable().
    FakeKeys()
    {
        if (!getenv("DISPLAY"))
            return;
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_)
            return;
        auto open = reinterpret_cast<Display *(*)(const char *)>(dlsym(x11_, "XOpenDisplay"));
        keysymToKeycode_ = reinterpret_cast<KeyCode (*)(Display *, KeySym)>(dlsym(x11_, "XKeysymToKeycode"));
        sync_ = reinterpret_cast<int (*)(Display *, Bool)>(dlsym(x11_, "XSync"));
        close_ = reinterpret_cast<int (*)(Display *)>(dlsym(x11_, "XCloseDisplay"));
        fakeKey_ = reinterpret_cast<int (*)(Display *, unsigned, Bool, unsigned long)>(
            dlsym(xtst_, "XTestFakeKeyEvent"));
        fakeButton_ = reinterpret_cast<int (*)(Display *, unsigned, Bool, unsigned long)>(
            dlsym(xtst_, "XTestFakeButtonEvent"));
        // The connection is opened last, after the six function pointers are known to be set. A
        // non-null display_ therefore vouches for all of them, and key(), button() and the
        // destructor call through them without further checks.
        if (open && keysymToKeycode_ && sync_ && close_ && fakeKey_ && fakeButton_)
            display_ = open(nullptr);
    }
    ~FakeKeys()
    {
        if (display_)
            close_(display_);
    }
    bool usable() const { return display_ != nullptr; }
    // Needs usable() to be true. The key stays held on the server until a second call with down
    // false, so several calls can build up a combination. The keysym is translated for each call
    // through the keyboard map of this display.
    void key(KeySym sym, bool down)
    {
        fakeKey_(display_, keysymToKeycode_(display_, sym), down, 0);
        // Xlib queues requests. XSync sends them and waits until the server has handled them, so a
        // reading made right after this call, even through another connection, sees the new state.
        // False keeps events already queued.
        sync_(display_, False);
    }
    // Buttons go by their X number, without translation; 1 is the left one. As with key(), a press
    // lasts until the matching release.
    void button(unsigned b, bool down)
    {
        fakeButton_(display_, b, down, 0);
        sync_(display_, False);
    }

private:
    void *x11_ = nullptr, *xtst_ = nullptr;
    Display *display_ = nullptr;
    KeyCode (*keysymToKeycode_)(Display *, KeySym) = nullptr;
    int (*sync_)(Display *, Bool) = nullptr;
    int (*close_)(Display *) = nullptr;
    int (*fakeKey_)(Display *, unsigned, Bool, unsigned long) = nullptr;
    int (*fakeButton_)(Display *, unsigned, Bool, unsigned long) = nullptr;
};

} // namespace

/* An X server of this test's own: Xvfb picks a free display number itself (-displayfd), so servers started
** at once by parallel tests never meet. Stopped, by its process id, when this goes. */
class OwnDisplay {
public:
    // Starts the server and waits for it to report its number through a pipe. The object exists
    // even when this fails: name_ is then empty, which is what a caller must test.
    OwnDisplay()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        // F_DUPFD yields a copy without the close-on-exec flag that pipe2 set, and the lowest
        // number allowed is 3, so that the redirection of descriptors 1 and 2 below can't
        // overwrite it.
        int keep = fcntl(fds[1], F_DUPFD, 3); // the server's end, left open across exec
        close(fds[1]);
        std::string fd = std::to_string(keep);
        const char *argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24", nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawnp returns an error number and may leave the process id unspecified. Resetting
        // it to -1 keeps the read loop and the destructor from acting on a process that never
        // started.
        if (posix_spawnp(&pid_, "Xvfb", &fa, nullptr, const_cast<char **>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        // The parent must give up its copy of the writing end. While it was open, a server that
        // quit early would not show as end of file, and the loop below would sit out its whole
        // timeout.
        close(keep);
        std::string number;
        // Collects digits one byte at a time: "99" and a newline give number "99" and name ":99".
        // The loop also ends at end of file, on an error, or after 30 seconds without a byte.
        for (char c = 0; pid_ > 0;) {
            pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, 30000) != 1 || read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~OwnDisplay()
    {
        // The check matters beyond tidiness: kill with -1 would signal all processes this user may
        // signal. Waiting afterwards reaps the child, so no zombie stays and the server is gone
        // when the destructor returns.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    // A copy would hold the same process id and stop the server a second time, by when the number
    // could belong to another process.
    OwnDisplay(const OwnDisplay &) = delete;
    OwnDisplay &operator=(const OwnDisplay &) = delete;
    const std::string &name() const { return name_; } // empty when no server started

private:
    pid_t pid_ = -1;
    std::string name_;
};

/* Runs one test of this executable in a child process with DISPLAY set to display; its output and exit status. */
int run_on_display(const std::string &display, const char *test, std::string *output)
{
    // The child is this same executable, found through its /proc link, so the test to run is
    // compiled into both. The result is -1 when the child could not be started or waited for.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = 0;
    std::vector<std::string> env;
    // The inherited DISPLAY is dropped in favour of the new one. GTEST_ variables go too, since a
    // filter, shard or report setting meant for the parent would also steer the child.
    for (char **e = environ; *e; e++)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "GTEST_", 6) != 0)
            env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    env.push_back("PLIX_TEST_OWN_DISPLAY=1");
    // envp points into the strings of env, so it is filled after the last push_back there; a later
    // one could move the strings and leave these pointers dangling.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // The test's name begins with DISABLED_, so the filter alone would select it without running
    // it. The texts are named variables because argv needs writable characters that live until the
    // spawn.
    std::string filter = std::string("--gtest_filter=") + test, disabled = "--gtest_also_run_disabled_tests";
    char *argv[] = {self, filter.data(), disabled.data(), nullptr};
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's output and error streams share one pipe, which keeps their messages in the order
    // written. The descriptors made by dup2 survive exec; the pipe's own ends close there.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, self, &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // Without this the parent would itself keep the pipe open for writing, and the read loop would
    // never see end of file.
    close(out[1]);
    char buf[4096];
    // Output is drained before waitpid, because a child that filled the pipe would block in its
    // write and never exit. A failed spawn skips the loop through rc.
    for (ssize_t got; rc == 0 && (got = read(out[0], buf, sizeof buf)) > 0;)
        output->append(buf, size_t(got));
    close(out[0]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    // A child ended by a signal gets 128 plus its number, as in a shell: signal 11 gives 139. A
    // crash so stays distinct from a plain failed test, which exits with 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Sysinfo, HeldKeysAndButtonOnADisplayOfTheirOwn)
{
    OwnDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb started no display (scripts/setup.sh installs it)";
    std::string output;
    int status =
        run_on_display(display.name(), "SysinfoOwnDisplay.DISABLED_HeldKeysAndButtonReadAtTheMomentOfTheCall", &output);
    // Status 0 alone would not do: GoogleTest also exits with 0 when a filter matches no test, as
    // after a rename. The OK line for the exact name proves that the child's test ran to its end.
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[       OK ] SysinfoOwnDisplay.DISABLED_HeldKeysAndButtonReadAtTheMomentOfTheCall"),
              std::string::npos)
        << "the keys were not pressed:\n" << output;
}

// Runs only in the child that HeldKeysAndButtonOnADisplayOfTheirOwn starts on a display of its own (disabled,
// so the suite never runs it): pressing keys on a shared display would disturb other tests.
TEST(SysinfoOwnDisplay, DISABLED_HeldKeysAndButtonReadAtTheMomentOfTheCall)
{
    // Stops the test before it presses anything if someone runs the disabled tests by hand, on
    // whatever display they are using.
    ASSERT_NE(getenv("PLIX_TEST_OWN_DISPLAY"), nullptr) << "run by Sysinfo.HeldKeysAndButtonOnADisplayOfTheirOwn only";
    // A baseline on a fresh server: with nothing pressed yet, all nine readings must be 0, so the
    // ones that follow come from the keys pressed here.
    EXPECT_EQ(CurrentOptionKeysDown(), 0);
    EXPECT_EQ(ShiftKeyDown(), 0);
    EXPECT_EQ(OptionKeyDown(), 0);
    EXPECT_EQ(CmdKeyDown(), 0);
    EXPECT_EQ(CtrlKeyDown(), 0);
    EXPECT_EQ(IsKeyDown(47), 0);
    EXPECT_EQ(IsLeftMouseButtonDown(), 0);
    EXPECT_EQ(AnyKeyDown(), 0);
    EXPECT_EQ(CmdPeriodDown(), 0);

    FakeKeys keys;
    ASSERT_TRUE(keys.usable()) << "the display has no X test extension";

    keys.key(XK_Shift_L, true);
    keys.key(XK_Alt_L, true);
    // Two bits at once, 512 + 2048, so the keys are reported together and neither hides the other.
    EXPECT_EQ(CurrentOptionKeysDown(), 2560); // Shift and Option
    EXPECT_EQ(ShiftKeyDown(), 1);
    EXPECT_EQ(OptionKeyDown(), 1);
    EXPECT_EQ(IsKeyDown(56), 1);
    keys.key(XK_Alt_L, false);
    keys.key(XK_Shift_L, false);
    EXPECT_EQ(CurrentOptionKeysDown(), 0);

    // Command is Ctrl on Linux; with a period it is Cmd-period only for the front application.
    keys.key(XK_Control_L, true);
    keys.key(XK_period, true);
    EXPECT_EQ(CmdKeyDown(), 1);
    EXPECT_EQ(CtrlKeyDown(), 1);
    EXPECT_EQ(IsKeyDown(47), 1);
    // One key sets two bits, 0x100 and 0x1000, since the same press counts as Command and as Ctrl.
    // The period adds none.
    EXPECT_EQ(CurrentOptionKeysDown(), 0x100 | 0x1000);
    // Whether this process is in front depends on the display, so the expected value is asked for
    // and not fixed.
    EXPECT_EQ(CmdPeriodDown(), platform_process_isfront() ? 1 : 0);
    keys.key(XK_period, false);
    keys.key(XK_Control_L, false);
    EXPECT_EQ(IsKeyDown(47), 0);

    keys.button(1, true);
    EXPECT_EQ(IsLeftMouseButtonDown(), 1);
    keys.button(1, false);
    EXPECT_EQ(IsLeftMouseButtonDown(), 0);
}

TEST(Sysinfo, ArgumentsAreStringObjectsInOrder)
{
    // The expected list comes from the system's record of the command line. GoogleTest takes its
    // own flags out of argv, but not out of this record, so the result must still contain them.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> want;
    for (size_t at = 0; at < all.size();) {
        // A zero byte ends each argument. For "a", zero, "bc", zero the loop takes "a" at 0 and
        // "bc" at 2, then stops at 5, the size. An empty argument still gives an entry, which
        // keeps the count right.
        size_t end = all.find('\0', at);
        want.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    t_atomarray *args = sysinfo_gestalt_get_arguments();
    ASSERT_NE(args, nullptr);
    // With this flag the array owns its strings, so the object_free at the end releases them as
    // well and the test must not free them one by one.
    EXPECT_EQ(atomarray_getflags(args), ATOMARRAY_FLAG_FREECHILDREN);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(atomarray_getatoms(args, &ac, &av), 0);
    // Fatal on a mismatch, because the loop uses i to index want too.
    ASSERT_EQ((size_t)ac, want.size());
    for (long i = 0; i < ac; i++) {
        ASSERT_EQ(av[i].a_type, A_OBJ);
        EXPECT_EQ(object_classname(av[i].a_w.w_obj), gensym("string"));
        EXPECT_EQ(std::string(string_getptr(reinterpret_cast<t_string *>(av[i].a_w.w_obj))), want[i]);
    }
    object_free(args);
}

TEST(Sysinfo, EnvironmentValuesAreReadAsAtoms)
{
    setenv("PLIX_TEST_ENV_LIST", "1 2.5 three", 1);
    // The empty value takes part in building the dictionary; no particular entry is asked of it
    // below.
    setenv("PLIX_TEST_ENV_EMPTY", "", 1);
    t_dictionary *env = sysinfo_gestalt_get_environment();
    ASSERT_NE(env, nullptr);
    long ac = 0;
    atom *av = nullptr;
    // The value is split at spaces and typed word by word: "1" becomes a long, "2.5" a float and
    // "three" a symbol.
    ASSERT_EQ(dictionary_getatoms(env, gensym("PLIX_TEST_ENV_LIST"), &ac, &av), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(av[0].a_type, A_LONG);
    EXPECT_EQ(av[0].a_w.w_long, 1);
    EXPECT_EQ(av[1].a_type, A_FLOAT);
    EXPECT_EQ(av[2].a_type, A_SYM);
    EXPECT_EQ(av[2].a_w.w_sym, gensym("three"));
    // An environment without PATH is accepted; the entry is demanded just when the variable is
    // set.
    EXPECT_TRUE(dictionary_hasentry(env, gensym("PATH")) || !getenv("PATH"));
    object_free(env);
    unsetenv("PLIX_TEST_ENV_LIST");
    unsetenv("PLIX_TEST_ENV_EMPTY");
}
