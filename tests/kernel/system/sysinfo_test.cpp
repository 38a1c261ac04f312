// System information and input state. Key states are checked against keys pressed through the X test
// extension when a display and the extension's library are there; elsewhere nothing may read as held.
#include <gtest/gtest.h>

#include "data/dictionary.h"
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
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(Sysinfo, AcquireFillsTheNamesOnce)
{
    EXPECT_EQ(sysinfo_acquire(), 1); // the kernel's start-up already ran it
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    ASSERT_GT(n, 0);
    path[n] = 0;
    const std::string exe = std::strrchr(path, '/') + 1;
    EXPECT_EQ(std::string(g_plix_appname), exe);
    EXPECT_EQ(std::string(g_plix_appfilename), exe);

    sysinfo_getappname();
    EXPECT_EQ(reinterpret_cast<char *>(gensym("__#appname#__")->s_thing), g_plix_appname);
}

TEST(Sysinfo, VersionNamesTheRunningSystem)
{
    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    const std::string text = sysinfo_getosversionstring();
    EXPECT_EQ(text, std::string("Linux ") + u.release + " " + u.machine);
    EXPECT_EQ(std::string(sysinfo_gestalt_get_systemversion()->s_name), std::string("Linux ") + u.release);

    long major = -1, minor = -1, patch = -1;
    sysinfo_getosversion(&major, &minor, &patch);
    EXPECT_EQ(major, std::strtol(u.release, nullptr, 10));
    EXPECT_GE(minor, 0);
    EXPECT_GE(patch, 0);
    // Two decimal digits per byte.
    const long sysv = sysinfo_gestalt_get_sysv();
    auto bcd = [](long v) { return ((v % 100) / 10) << 4 | (v % 10); };
    EXPECT_EQ(sysv, bcd(major) << 16 | bcd(minor) << 8 | bcd(patch));
}

TEST(Sysinfo, ProcessFacts)
{
    EXPECT_EQ(sysinfo_gestalt_get_pid(), (long)getpid());
    EXPECT_GE(sysinfo_gestalt_get_processorcount(), 1);
    EXPECT_GT(sysinfo_gestalt_get_physicalmemory(), 0);
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(sysinfo_gestalt_get_hostname(), gensym(host));
    EXPECT_EQ(sysinfo_gestalt_get_processname(), gensym(program_invocation_short_name));
}

TEST(Sysinfo, UniqueTicksNeverRepeat)
{
    const uint32_t start = platform_tickcount();
    int64_t last = UniqueTickCount();
    EXPECT_GE(last, (int64_t)start);
    for (int i = 0; i < 5; i++) {
        const int64_t t = UniqueTickCount();
        EXPECT_GT(t, last);
        last = t;
    }
    // Once the system's count passes the last unique tick, it is returned unchanged.
    while ((int64_t)platform_tickcount() <= last + 1)
        usleep(2000);
    const int64_t later = UniqueTickCount();
    EXPECT_LE(later, (int64_t)platform_tickcount());
    EXPECT_GT(later, last + 1);
}

namespace {

// Presses keys through the X test extension; usable only with a display and libXtst.
class FakeKeys {
public:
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
        if (open && keysymToKeycode_ && sync_ && close_ && fakeKey_ && fakeButton_)
            display_ = open(nullptr);
    }
    ~FakeKeys()
    {
        if (display_)
            close_(display_);
    }
    bool usable() const { return display_ != nullptr; }
    void key(KeySym sym, bool down)
    {
        fakeKey_(display_, keysymToKeycode_(display_, sym), down, 0);
        sync_(display_, False);
    }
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

// One test, so that no other test of the run presses keys on the shared display meanwhile.
TEST(Sysinfo, HeldKeysAndButtonReadAtTheMomentOfTheCall)
{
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
    if (!keys.usable())
        GTEST_SKIP() << "needs an X display and the X test extension";

    keys.key(XK_Shift_L, true);
    keys.key(XK_Alt_L, true);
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
    EXPECT_EQ(CurrentOptionKeysDown(), 0x100 | 0x1000);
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
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> want;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\0', at);
        want.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    t_atomarray *args = sysinfo_gestalt_get_arguments();
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(atomarray_getflags(args), ATOMARRAY_FLAG_FREECHILDREN);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(atomarray_getatoms(args, &ac, &av), 0);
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
    setenv("PLIX_TEST_ENV_EMPTY", "", 1);
    t_dictionary *env = sysinfo_gestalt_get_environment();
    ASSERT_NE(env, nullptr);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(env, gensym("PLIX_TEST_ENV_LIST"), &ac, &av), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(av[0].a_type, A_LONG);
    EXPECT_EQ(av[0].a_w.w_long, 1);
    EXPECT_EQ(av[1].a_type, A_FLOAT);
    EXPECT_EQ(av[2].a_type, A_SYM);
    EXPECT_EQ(av[2].a_w.w_sym, gensym("three"));
    EXPECT_TRUE(dictionary_hasentry(env, gensym("PATH")) || !getenv("PATH"));
    object_free(env);
    unsetenv("PLIX_TEST_ENV_LIST");
    unsetenv("PLIX_TEST_ENV_EMPTY");
}
