// The binding of the plug-in interface to the stub library: recording stand-ins for the library in folders of
// the test's own, the look-up's order and refusals, and the per-entry protocol.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "api/machoglue.h"
#include "shell/startup/interface_above.h"

namespace fs = std::filesystem;

namespace {

struct recorder_call {
    const char *name;
    machoglue_fn fn;
    long value;
};

// Two temporary folders standing for the private and the system copy's.
struct Folders {
    fs::path root, priv, sys;
    Folders()
    {
        char pattern[] = "/tmp/plix-machoglue-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "";
        priv = root / "private";
        sys = root / "system";
        fs::create_directories(priv);
        fs::create_directories(sys);
    }
    ~Folders()
    {
        machoglue_close();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Copies a recording library into the folder as the stub library.
    void put(const fs::path &dir, const std::string &variant, fs::perms mode = fs::perms(0755)) const
    {
        const fs::path to = dir / MACHOGLUE_LIBRARY;
        fs::copy_file(fs::path(PLIX_TEST_API_LIBS) / ("libplixtest_" + variant + ".so"), to,
                      fs::copy_options::overwrite_existing);
        fs::permissions(to, mode);
    }
    void bind() const { machoglue_init_from(priv.c_str(), sys.c_str()); }
};

// The calls the loaded recorder kept, in order; none when no recorder is loaded. (Asked of the library's own
// handle: a look-up through the whole process would tie the library to it for good.)
std::vector<recorder_call> recorded()
{
    using calls_fn = const recorder_call *(*)(long *);
    void *handle = machoglue_handle();
    void *sym = handle ? dlsym(handle, "recorder_calls") : nullptr;
    if (!sym)
        return {};
    calls_fn fn;
    std::memcpy(&fn, &sym, sizeof fn);
    long n = 0;
    const recorder_call *calls = fn(&n);
    return std::vector<recorder_call>(calls, calls + n);
}

// The entries that have an address, in the table's order: what a library with every setter must receive.
std::vector<const machoglue_entry *> bound_entries()
{
    interface_provide_above();
    std::vector<const machoglue_entry *> out;
    for (const machoglue_family &fam : g_machoglue_families)
        for (long i = fam.first; i < fam.first + fam.count; i++)
            if (g_machoglue_entries[i].fn)
                out.push_back(&g_machoglue_entries[i]);
    return out;
}

} // namespace

TEST(Machoglue, AWholeLibraryGetsAbiSetOneThenEverySetterInFamilyOrder)
{
    Folders f;
    f.put(f.priv, "recorder");
    const std::vector<const machoglue_entry *> want = bound_entries();
    f.bind();
    const std::vector<recorder_call> got = recorded();
    ASSERT_EQ(got.size(), want.size() + 1);
    EXPECT_STREQ(got[0].name, "abi_set");
    EXPECT_EQ(got[0].value, 1);
    for (size_t i = 0; i < want.size(); i++) {
        ASSERT_STREQ(got[i + 1].name, want[i]->name) << "call " << i + 1;
        EXPECT_EQ(got[i + 1].fn, want[i]->fn) << want[i]->name;
    }
    long loaded = 0, setters = 0;
    EXPECT_EQ(machoglue_state(nullptr, 0, &loaded, &setters), 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(setters, (long)want.size());
}

TEST(Machoglue, TheFiveDoubledNamesAreSetTwiceWithOneAddress)
{
    Folders f;
    f.put(f.priv, "recorder");
    f.bind();
    const std::vector<recorder_call> got = recorded();
    for (const char *name : {"outlet_int", "outlet_anything", "force_install", "atom_getfloat", "hashtab_store_safe"}) {
        std::vector<machoglue_fn> fns;
        for (const recorder_call &c : got)
            if (std::strcmp(c.name, name) == 0)
                fns.push_back(c.fn);
        ASSERT_EQ(fns.size(), 2u) << name;
        EXPECT_EQ(fns[0], fns[1]) << name;
        EXPECT_NE(fns[0], nullptr) << name;
    }
}

TEST(Machoglue, ALibraryWithSomeSettersGetsOnlyThoseInOrder)
{
    Folders f;
    f.put(f.priv, "recorder_some");
    f.bind();
    const std::vector<recorder_call> got = recorded();
    std::vector<std::string> names;
    for (const recorder_call &c : got)
        names.push_back(c.name);
    // Family 1 opens with outlet_int, which stands again later in it; post and gensym stand between.
    EXPECT_EQ(names, (std::vector<std::string>{"abi_set", "outlet_int", "gensym", "post", "outlet_int"}));
}

TEST(Machoglue, WithoutAbiSetTheSettersStillCome)
{
    Folders f;
    f.put(f.priv, "recorder_noabi");
    const size_t want = bound_entries().size();
    f.bind();
    const std::vector<recorder_call> got = recorded();
    ASSERT_EQ(got.size(), want);
    EXPECT_STREQ(got[0].name, "outlet_int");
}

TEST(Machoglue, ThePrivateCopyWinsOverTheSystemCopy)
{
    Folders f;
    f.put(f.priv, "recorder_some");
    f.put(f.sys, "recorder");
    char path[4096];
    ASSERT_EQ(machoglue_get(MACHOGLUE_LIBRARY, f.priv.c_str(), f.sys.c_str(), path, sizeof path), 1);
    EXPECT_EQ(std::string(path), (f.priv / MACHOGLUE_LIBRARY).string());
    f.bind();
    EXPECT_EQ(recorded().size(), 5u) << "the private copy (three setters) was loaded";
    machoglue_close();
    // With no private copy the system copy is taken.
    fs::remove(f.priv / MACHOGLUE_LIBRARY);
    ASSERT_EQ(machoglue_get(MACHOGLUE_LIBRARY, f.priv.c_str(), f.sys.c_str(), path, sizeof path), 1);
    EXPECT_EQ(std::string(path), (f.sys / MACHOGLUE_LIBRARY).string());
}

TEST(Machoglue, NoLibraryLeavesTheStartUpGoingAndClosingDoesNothing)
{
    Folders f;
    f.bind();
    EXPECT_EQ(machoglue_state(nullptr, 0, nullptr, nullptr), 0);
    EXPECT_TRUE(recorded().empty());
    machoglue_close();
    machoglue_close();
    EXPECT_EQ(machoglue_state(nullptr, 0, nullptr, nullptr), 0);
    // Neither a relative folder nor a bare name is looked in.
    char path[64];
    EXPECT_EQ(machoglue_get(MACHOGLUE_LIBRARY, "lib", "", path, sizeof path), 0);
}

TEST(Machoglue, ALibraryThatFailsToLoadGetsNoCall)
{
    Folders f;
    std::ofstream(f.priv / MACHOGLUE_LIBRARY) << "not a shared object\n";
    fs::permissions(f.priv / MACHOGLUE_LIBRARY, fs::perms(0755));
    f.put(f.sys, "recorder");
    f.bind();
    char path[4096];
    long loaded = 1, setters = 1;
    EXPECT_EQ(machoglue_state(path, sizeof path, &loaded, &setters), 1) << "found, and kept";
    EXPECT_EQ(std::string(path), (f.priv / MACHOGLUE_LIBRARY).string());
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(setters, 0);
    EXPECT_TRUE(recorded().empty()) << "neither it nor the system copy was called";
}

TEST(Machoglue, ACopyOthersCouldWriteIsRefused)
{
    struct Case {
        fs::perms mode;
        long trusted;
        const char *why;
    };
    const Case cases[] = {
        {fs::perms(0755), 1, ""},
        {fs::perms(0775), 0, "writable by other users"},
        {fs::perms(0757), 0, "writable by other users"},
        {fs::perms(0700), 1, ""},
    };
    for (const Case &c : cases) {
        Folders f;
        f.put(f.priv, "recorder", c.mode);
        char why[128] = "";
        EXPECT_EQ(machoglue_trusted((f.priv / MACHOGLUE_LIBRARY).c_str(), why, sizeof why), c.trusted)
            << (int)c.mode;
        EXPECT_STREQ(why, c.why);
        testing::internal::CaptureStderr();
        f.bind();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, c.trusted ? std::string()
                                 : "Plix: the stub library " + (f.priv / MACHOGLUE_LIBRARY).string() +
                                       " is not loaded: " + c.why + "\n");
        long loaded = 0;
        machoglue_state(nullptr, 0, &loaded, nullptr);
        EXPECT_EQ(loaded, c.trusted) << (int)c.mode;
        EXPECT_EQ(recorded().empty(), c.trusted == 0) << (int)c.mode;
    }
    char why[128] = "";
    EXPECT_EQ(machoglue_trusted("/tmp", why, sizeof why), 0);
    EXPECT_STREQ(why, "not a regular file");
    // A file of another owner (neither this user nor root) is refused: one such is made where this test may
    // give files away, which only root can.
    if (getuid() == 0) {
        Folders f;
        f.put(f.priv, "recorder");
        ASSERT_EQ(chown((f.priv / MACHOGLUE_LIBRARY).c_str(), 12345, 12345), 0);
        EXPECT_EQ(machoglue_trusted((f.priv / MACHOGLUE_LIBRARY).c_str(), why, sizeof why), 0);
        EXPECT_STREQ(why, "owned by neither this user nor root");
        f.bind();
        EXPECT_TRUE(recorded().empty());
    }
}

TEST(Machoglue, TheRealStubLibraryForwardsToTheKernelOnceBound)
{
    Folders f;
    fs::copy_file(PLIX_TEST_STUB_LIBRARY, f.priv / MACHOGLUE_LIBRARY);
    f.bind();
    long loaded = 0, setters = 0;
    machoglue_state(nullptr, 0, &loaded, &setters);
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(setters, (long)bound_entries().size());
    // The library's own entry for gensym, called through its slot, is the kernel's gensym.
    void *stub_handle = machoglue_handle();
    ASSERT_NE(stub_handle, nullptr) << "the bound stub library is loaded";
    using gensym_fn = void *(*)(const char *);
    void *sym = dlsym(stub_handle, "gensym");
    ASSERT_NE(sym, nullptr);
    gensym_fn through_stub;
    std::memcpy(&through_stub, &sym, sizeof through_stub);
    void *kernel = nullptr;
    for (const machoglue_entry &e : g_machoglue_entries)
        if (std::strcmp(e.name, "gensym") == 0)
            std::memcpy(&kernel, &e.fn, sizeof kernel);
    gensym_fn direct;
    std::memcpy(&direct, &kernel, sizeof direct);
    EXPECT_EQ(through_stub("machoglue_probe"), direct("machoglue_probe"));
}

TEST(MachoglueDeathTest, ACallThroughAnEntryNeverBoundEndsNamingTheFunction)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Folders f;
    fs::copy_file(PLIX_TEST_STUB_LIBRARY, f.sys / MACHOGLUE_LIBRARY);
    // A copy of its own, loaded apart from any binding: its slots were never set.
    void *h = dlopen((f.sys / MACHOGLUE_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    void *sym = dlsym(h, "gensym");
    ASSERT_NE(sym, nullptr);
    void *(*unbound)(const char *);
    std::memcpy(&unbound, &sym, sizeof unbound);
    EXPECT_DEATH(unbound("never"), "libPlixAPI: gensym was called but the application never bound it");
    // A setter given its function makes the entry forward; given null, the entry is unbound again.
    void *setter = dlsym(h, "fset_gensym");
    ASSERT_NE(setter, nullptr);
    void (*set)(machoglue_fn);
    std::memcpy(&set, &setter, sizeof set);
    machoglue_fn kernel = nullptr;
    for (const machoglue_entry &e : g_machoglue_entries)
        if (std::strcmp(e.name, "gensym") == 0)
            kernel = e.fn;
    set(kernel);
    void *(*direct)(const char *);
    std::memcpy(&direct, &kernel, sizeof direct);
    EXPECT_EQ(unbound("bound now"), direct("bound now"));
    set(nullptr);
    EXPECT_DEATH(unbound("never"), "gensym was called but the application never bound it");
    dlclose(h);
}
