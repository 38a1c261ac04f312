// The real system: a patcher whose print objects post from the scheduler's own thread (a clock run by the
// timer thread in overdrive) and from the main thread in one burst. The main-thread queue drains every row
// into the console once, in order per thread, and the standard-output mirror prints each line once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console_helper.h"
#include "console/plixwindow.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

namespace {

constexpr int kEach = 300;

struct Burst {
    object *print = nullptr;
    std::atomic<bool> ran{false};
    std::atomic<bool> offmain{false};
};
Burst g_burst;

void scheduler_burst(void *)
{
    g_burst.offmain = !systhread_ismainthread();
    for (int i = 0; i < kEach; i++)
        object_method(g_burst.print, gensym("int"), (void *)(t_ptr_int)i);
    g_burst.ran = true;
}

} // namespace

TEST(ConsoleSystem, SchedulerAndMainThreadRowsArriveOnceInOrder)
{
    t_plixwindow *x = fresh_console();
    ASSERT_NE(x, nullptr);
    t_jpatcher *p = fixture_patcher_of("twothreads.plixpat");
    ASSERT_NE(p, nullptr);
    object *sched = object_in(p, "obj-1"), *main = object_in(p, "obj-2");
    ASSERT_TRUE(sched && main);
    plixwindow_flush(x);
    plixwindow_clear(x);
    g_burst.print = sched;
    g_burst.ran = false;

    const long mirror = postrow_getstdoutmirror();
    postrow_setstdoutmirror(1);
    testing::internal::CaptureStdout();
    t_clock *c = clock_new(nullptr, PLIX_METHOD(scheduler_burst));
    ASSERT_NE(c, nullptr);
    systimer_start();
    plix_lockoverdrive(nullptr, 1);
    clock_fset(c, systimer_gettime() + 2);
    for (int i = 0; i < kEach; i++)
        object_method(main, gensym("int"), (void *)(t_ptr_int)i);
    for (int i = 0; i < 3000 && !g_burst.ran.load(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    plix_unlockoverdrive(nullptr, 0);
    systimer_stop();
    clock_free(c);
    const std::string out = testing::internal::GetCapturedStdout();
    postrow_setstdoutmirror(mirror);
    ASSERT_TRUE(g_burst.ran.load()) << "the clock ran";
    EXPECT_TRUE(g_burst.offmain.load()) << "on the scheduler's thread";

    // The main-thread queue's own turns drain the rows, a chunk a turn.
    for (int i = 0; i < 64 && plixwindow_getcount(x) < 2 * kEach; i++)
        sched_dequeue();
    std::map<std::string, int> next;
    long rows = 0;
    for (long i = 0; i < plixwindow_getcount(x); i++) {
        const postrow *r = plixwindow_getrow(x, i);
        const std::string name = r->pr_name->s_name;
        if (name != "sched" && name != "main")
            continue;
        EXPECT_EQ(std::stoi(r->pr_text), next[name]++) << name << " in order";
        rows++;
    }
    EXPECT_EQ(rows, 2 * kEach) << "every row once";
    EXPECT_EQ(next["sched"], kEach);
    EXPECT_EQ(next["main"], kEach);

    std::map<std::string, int> printed;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        printed[line]++;
    for (const char *name : {"sched", "main"})
        for (int i = 0; i < kEach; i++)
            EXPECT_EQ(printed[std::string(name) + ": " + std::to_string(i)], 1) << name << " " << i;
    object_free(p);
}
