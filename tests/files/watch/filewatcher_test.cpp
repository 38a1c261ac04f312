// File watchers: the one-second debounce on an injected clock (no sleeping), reports only on a changed
// date, folders and sub-folders, stopping between a notice and its report, refusals, the "fseventwatcher"
// plug-in when its bundle loads, and one real folder-notice test that a changed file reports "filechanged".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/files_helper.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

// --- An injected delay clock: time moves only when a test advances it. ---
struct FakeClock {
    void *arg;
    method fn;
    bool set = false;
    double due = 0;
};
std::mutex g_clock_lock;
std::condition_variable g_clock_cv;
double g_now = 0;
long g_delays = 0;
std::vector<FakeClock *> g_clocks;

const filewatcher_clockops kFakeClock = {
    [](void *arg, method fn) -> void * {
        std::lock_guard<std::mutex> l(g_clock_lock);
        FakeClock *c = new FakeClock{arg, fn};
        g_clocks.push_back(c);
        return c;
    },
    [](void *c, long ms) {
        std::lock_guard<std::mutex> l(g_clock_lock);
        static_cast<FakeClock *>(c)->set = true;
        static_cast<FakeClock *>(c)->due = g_now + double(ms);
        g_delays++;
        g_clock_cv.notify_all();
    },
    [](void *c) {
        std::lock_guard<std::mutex> l(g_clock_lock);
        static_cast<FakeClock *>(c)->set = false;
    },
    [](void *c) {
        std::lock_guard<std::mutex> l(g_clock_lock);
        g_clocks.erase(std::remove(g_clocks.begin(), g_clocks.end(), c), g_clocks.end());
        delete static_cast<FakeClock *>(c);
    },
};

// Moves the fake time forward, firing due clocks on this (the main) thread.
void advance(double ms)
{
    std::vector<FakeClock *> due;
    {
        std::lock_guard<std::mutex> l(g_clock_lock);
        g_now += ms;
        for (FakeClock *c : g_clocks)
            if (c->set && c->due <= g_now) {
                c->set = false;
                due.push_back(c);
            }
    }
    for (FakeClock *c : due)
        c->fn(c->arg);
}

// --- An owner that records its "filechanged" calls. ---
struct Report {
    std::string name;
    short path;
    double at;
};
std::vector<Report> g_reports;

void owner_filechanged(object *, char *name, t_ptr_int path)
{
    g_reports.push_back({name, short(path), g_now});
}

object *new_owner()
{
    static plixclass *c = [] {
        plixclass *k = class_new("fw_test_owner", nullptr, nullptr, sizeof(object), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(owner_filechanged), "filechanged", A_CANT, 0);
        return k;
    }();
    return static_cast<object *>(object_alloc(c));
}

// --- A stand-in "fseventwatcher" plug-in, found through the bundle seam. ---
struct FakeEventWatcher {
    object ob;
    method callback;
    void *arg;
    long path;
    long firstchar;
};
bool g_event_watcher_on = false;      // when off, making one fails and the platform notices are used
FakeEventWatcher *g_event_watcher = nullptr;
std::string g_bundle_asked;
std::string g_support_when_asked; // the support folder at that moment: suites before may move it later

void *few_new()
{
    static plixclass *c = class_findbyname(gensym("nobox"), gensym("fseventwatcher"));
    if (!g_event_watcher_on)
        return nullptr;
    g_event_watcher = static_cast<FakeEventWatcher *>(object_alloc(c));
    return g_event_watcher;
}
void few_free(FakeEventWatcher *x)
{
    if (g_event_watcher == x)
        g_event_watcher = nullptr;
}
void few_setcallback(FakeEventWatcher *x, method fn, void *arg)
{
    x->callback = fn;
    x->arg = arg;
}
void few_setpath(FakeEventWatcher *x, long path, long firstchar)
{
    x->path = path;
    x->firstchar = firstchar;
}
void *few_initclass(void *)
{
    plixclass *c = class_new("fseventwatcher", PLIX_METHOD(few_new), PLIX_METHOD(few_free),
                             sizeof(FakeEventWatcher), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(few_setcallback), "setcallback", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(few_setpath), "setpath", A_CANT, 0);
    class_register(gensym("nobox"), c);
    return nullptr;
}

// The bundle seam is in place before any watcher is made in this process. The support folder is the
// application's own (found beside the executable), so nothing needs making for it.
struct BundleSeam {
    BundleSeam()
    {
        g_filewatcher_seams.bundle_getfunction = [](const char *bundle, const char *name) -> method {
            g_bundle_asked = bundle;
            char support[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
            if (!path_topathname(path_getsupportpath(), "", support) &&
                !path_nameconform(support, native, PATH_STYLE_NATIVE, PATH_TYPE_PATH))
                g_support_when_asked = native;
            return std::string(name) == "fseventwatcher_initclass" ? PLIX_METHOD(few_initclass) : nullptr;
        };
    }
} g_bundleseam;

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_filewatcher_seams.clock_new = kFakeClock.clock_new;
        g_filewatcher_seams.clock_delay = kFakeClock.clock_delay;
        g_filewatcher_seams.clock_unset = kFakeClock.clock_unset;
        g_filewatcher_seams.clock_free = kFakeClock.clock_free;
        g_reports.clear();
        g_event_watcher_on = false;
        owner = new_owner();
        tmp.write("watched.txt", "one");
        tmp.setmtime("watched.txt", 1000000000);
    }
    void TearDown() override
    {
        for (t_filewatcher *w : made)
            object_free(w);
        object_free(owner);
        g_filewatcher_seams.clock_new = g_filewatcher_seams_defaults.clock_new;
        g_filewatcher_seams.clock_delay = g_filewatcher_seams_defaults.clock_delay;
        g_filewatcher_seams.clock_unset = g_filewatcher_seams_defaults.clock_unset;
        g_filewatcher_seams.clock_free = g_filewatcher_seams_defaults.clock_free;
        std::lock_guard<std::mutex> l(g_clock_lock);
        EXPECT_TRUE(g_clocks.empty()) << "a watcher's clock was not freed";
    }
    t_filewatcher *make(short path, const char *name)
    {
        t_filewatcher *w = filewatcher_new(owner, path, name);
        if (w)
            made.push_back(w);
        return w;
    }
    TempFolder tmp;
    object *owner = nullptr;
    std::vector<t_filewatcher *> made;
};

} // namespace

TEST_F(FileWatcherTest, ABurstOfNoticesGivesOneReportOneSecondAfterTheLast)
{
    t_filewatcher *w = make(tmp.path(), "watched.txt");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(filewatcher_start(w), 0);
    EXPECT_EQ(w->started, 1);
    EXPECT_EQ(w->moddate, 1000000000LL + 2082844800LL); // seconds since 1904
    EXPECT_NE(w->subscription, nullptr);

    tmp.setmtime("watched.txt", 1000000050);
    const double start = g_now;
    for (int i = 0; i < 3; i++) { // three saves within half a second
        filewatcher_notice(w);
        advance(200);
    }
    advance(1000 - 200 - 1); // just before one second after the last notice
    EXPECT_TRUE(g_reports.empty());
    advance(1);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].name, "watched.txt");
    EXPECT_EQ(g_reports[0].path, tmp.path());
    EXPECT_DOUBLE_EQ(g_reports[0].at - start, 400 + 1000);
    EXPECT_EQ(w->moddate, 1000000050LL + 2082844800LL);
    advance(5000);
    EXPECT_EQ(g_reports.size(), 1u);
}

TEST_F(FileWatcherTest, ANoticeWithoutANewDateReportsNothing)
{
    t_filewatcher *w = make(tmp.path(), "watched.txt");
    ASSERT_EQ(filewatcher_start(w), 0);
    tmp.write("watched.txt", "two");
    tmp.setmtime("watched.txt", 1000000000); // touched, same date
    filewatcher_notice(w);
    advance(1000);
    EXPECT_TRUE(g_reports.empty());
    // A deleted file has changed.
    std::filesystem::remove(tmp.full("watched.txt"));
    filewatcher_notice(w);
    advance(1000);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(w->moddate, 0);
}

TEST_F(FileWatcherTest, FoldersReportEveryBurstWithAnEmptyName)
{
    tmp.mkdir("sub");
    t_filewatcher *folder = make(tmp.path(), "");
    t_filewatcher *sub = make(tmp.path(), "sub");
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->filename[0], 0);
    EXPECT_NE(sub->path, tmp.path());
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(sub->path, "", full), 0); // the system's own style: conform it to compare
    ASSERT_EQ(path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_PATH), 0);
    EXPECT_EQ(std::string(native), tmp.full("sub"));
    ASSERT_EQ(filewatcher_start(folder), 0);
    ASSERT_EQ(filewatcher_start(sub), 0);
    for (int burst = 0; burst < 2; burst++) {
        filewatcher_notice(folder);
        filewatcher_notice(sub);
        advance(1000);
    }
    ASSERT_EQ(g_reports.size(), 4u);
    EXPECT_EQ(g_reports[0].name, "");
    EXPECT_EQ(g_reports[0].path, tmp.path());
    EXPECT_EQ(g_reports[1].path, sub->path);
    EXPECT_EQ(folder->moddate, 0);
}

TEST_F(FileWatcherTest, StoppingBetweenANoticeAndItsReportDropsIt)
{
    t_filewatcher *w = make(tmp.path(), "watched.txt");
    ASSERT_EQ(filewatcher_start(w), 0);
    tmp.setmtime("watched.txt", 1000000077);
    filewatcher_notice(w);
    advance(500);
    filewatcher_stop(w);
    EXPECT_EQ(w->started, 0);
    EXPECT_EQ(w->subscription, nullptr);
    advance(2000);
    EXPECT_TRUE(g_reports.empty());
    // Started again (twice: a restart), the new date is the one to compare with.
    ASSERT_EQ(filewatcher_start(w), 0);
    ASSERT_EQ(filewatcher_start(w), 0);
    filewatcher_notice(w);
    advance(1000);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(FileWatcherTest, WatchersThatCannotWatch)
{
    // A collective volume (a positive id) and a missing file do not start.
    t_filewatcher *coll = make(3, "inside.qxo");
    ASSERT_NE(coll, nullptr);
    EXPECT_EQ(filewatcher_start(coll), -1);
    EXPECT_EQ(coll->started, 0);
    filewatcher_notice(coll);
    advance(1000);
    t_filewatcher *missing = make(tmp.path(), "absent.txt");
    EXPECT_EQ(filewatcher_start(missing), -1);
    EXPECT_TRUE(g_reports.empty());

    // A folder that cannot be referenced: posted, and not started.
    t_filewatcher *nofolder = make(-30000, "");
    PostCapture cap;
    EXPECT_EQ(filewatcher_start(nofolder), -1);
    EXPECT_NE(cap.text().find("filewatcher: : can't reference file, error -1"), std::string::npos);

    // A name longer than a path name is refused rather than cut to another file's name.
    std::string longname(MAX_PATH_CHARS, 'x');
    EXPECT_EQ(make(tmp.path(), longname.c_str()), nullptr);
    std::string fits(MAX_PATH_CHARS - 1, 'y');
    t_filewatcher *w = make(tmp.path(), fits.c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::strlen(w->filename), size_t(MAX_PATH_CHARS - 1));
}

TEST_F(FileWatcherTest, ThePluginWatcherIsUsedWhenItsBundleLoads)
{
    g_event_watcher_on = true;
    t_filewatcher *w = make(tmp.path(), "watched.txt");
    ASSERT_NE(w, nullptr);
    // The bundle lives in the application's support folder, asked for by its native name. The first watcher
    // of the process asks, whichever suite made it.
    ASSERT_FALSE(g_support_when_asked.empty());
    EXPECT_EQ(g_bundle_asked, g_support_when_asked + "/extensions/plix/fseventwatcher.qxo");
    ASSERT_EQ(filewatcher_start(w), 0);
    ASSERT_NE(g_event_watcher, nullptr);
    EXPECT_EQ(w->eventwatcher, &g_event_watcher->ob);
    EXPECT_EQ(w->subscription, nullptr);
    EXPECT_EQ(g_event_watcher->path, tmp.path());
    EXPECT_EQ(g_event_watcher->firstchar, 'w');
    tmp.setmtime("watched.txt", 1000000099);
    g_event_watcher->callback(g_event_watcher->arg);
    advance(1000);
    ASSERT_EQ(g_reports.size(), 1u);
    filewatcher_stop(w);
    EXPECT_EQ(g_event_watcher, nullptr); // freed by the stop
    EXPECT_EQ(w->eventwatcher, nullptr);
}

// The platform's folder notices, for real: a changed file arms the clock from the notice thread.
TEST_F(FileWatcherTest, AChangedFileReportsThroughTheFolderNotices)
{
    t_filewatcher *w = make(tmp.path(), "watched.txt");
    t_filewatcher *other = make(tmp.path(), "watched.txt"); // a second subscriber to the same folder
    ASSERT_EQ(filewatcher_start(w), 0);
    ASSERT_EQ(filewatcher_start(other), 0);
    filewatcher_stop(other); // leaves w's subscription alone
    long before = 0;
    {
        std::lock_guard<std::mutex> l(g_clock_lock);
        before = g_delays;
    }
    tmp.write("watched.txt", "changed");
    tmp.setmtime("watched.txt", 1000000100);
    {
        std::unique_lock<std::mutex> l(g_clock_lock);
        ASSERT_TRUE(g_clock_cv.wait_for(l, std::chrono::seconds(20), [&] { return g_delays > before; }))
            << "no folder notice arrived";
    }
    advance(1000);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].name, "watched.txt");
    EXPECT_EQ(g_reports[0].path, tmp.path());
}

// The kernel's main-thread clock is the default: a notice sets it, a stop unsets it, freeing frees it.
TEST(FileWatcherKernelClock, NoticeStopAndFreeOnTheKernelClock)
{
    sched_init();
    TempFolder tmp;
    tmp.write("k.txt", "k");
    object *owner = new_owner();
    t_filewatcher *w = filewatcher_new(owner, tmp.path(), "k.txt");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(filewatcher_start(w), 0);
    filewatcher_notice(w);
    t_clock *c = static_cast<t_clock *>(w->clock);
    EXPECT_NE(c->c_holder, nullptr);
    filewatcher_stop(w);
    EXPECT_EQ(c->c_holder, nullptr);
    object_free(w);
    object_free(owner);
}
