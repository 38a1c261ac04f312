// Scheduler objects: current and global schedulers, finding an object's scheduler, chaining, runs and their
// throttle, the time estimate outside runs.
#include "kernel/scheduling_helper.h"

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/objects/obex.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

namespace {
int g_runs = 0;
void count_run(void *)
{
    g_runs++;
}

bool in_list(t_clock **head, t_clock *c)
{
    for (t_clock *k = *head; k; k = k->c_next)
        if (k == c)
            return true;
    return false;
}
} // namespace

class SchedulerTest : public SchedTest {
protected:
    void SetUp() override
    {
        SchedTest::SetUp();
        g_runs = 0;
    }
};

TEST_F(SchedulerTest, CurrentSchedulerIsPerThreadAndDefaultsToTheGlobalOne)
{
    t_scheduler *g = scheduler_getglobal();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(scheduler_get(), g);
    t_scheduler *s = scheduler_new();
    EXPECT_EQ(scheduler_set(s), g);
    EXPECT_EQ(scheduler_get(), s);
    std::thread([&] { EXPECT_EQ(scheduler_get(), g); }).join();
    EXPECT_EQ(scheduler_set(nullptr), s);
    EXPECT_EQ(scheduler_get(), g);
    scheduler_set(s);
    object_free(s); // the current one: the thread falls back to the global one
    EXPECT_EQ(scheduler_get(), g);
}

TEST_F(SchedulerTest, AnObjectFindsItsPatchersSchedulerAndKeepsIt)
{
    t_scheduler *s = scheduler_new();
    object *patcher = owner();
    object *box = owner();
    object_obex_store(patcher, gensym("#S"), &s->s_ob);
    object_obex_store(box, gensym("#P"), patcher);
    EXPECT_EQ(scheduler_fromobject(box), s);
    object *cached = nullptr;
    object_obex_lookup(box, gensym("#S"), &cached);
    EXPECT_EQ(cached, &s->s_ob);
    EXPECT_EQ(scheduler_fromobject(nullptr), scheduler_getglobal());
    object *bare = owner();
    EXPECT_EQ(scheduler_fromobject(bare), scheduler_getglobal()) << "nothing stored";
    freeobject(bare);
    freeobject(box);
    freeobject(patcher);
    object_free(s);
}

TEST_F(SchedulerTest, ChainingMovesPendingClocksBetweenLists)
{
    t_scheduler *s = scheduler_new();
    EXPECT_EQ(scheduler_any_threads_possible(), 1);
    t_clock *a = clock_new_withscheduler(nullptr, PLIX_METHOD(count_run), s);
    t_clock *b = clock_new_withscheduler(nullptr, PLIX_METHOD(count_run), s);
    const double t = fresh_time();
    clock_fset(a, t + 100);
    clock_fset2(b, t + 200, 5);
    scheduler_chaintoglobal(s, 1);
    EXPECT_EQ(scheduler_any_threads_possible(), 0);
    t_clock **global = scheduler_getclkset(scheduler_getglobal());
    EXPECT_TRUE(in_list(global, a));
    EXPECT_TRUE(in_list(global, b));
    EXPECT_EQ(b->c_due, t + 200) << "set again at the logical time, with no offset";
    atom v;
    long ac = 1;
    atom *av = &v;
    scheduler_chaintoglobal_get(s, nullptr, &ac, &av);
    EXPECT_EQ(v.a_w.w_long, 1);
    v.a_w.w_long = 0;
    EXPECT_EQ(scheduler_chaintoglobal_set(s, nullptr, 0, nullptr), -1);
    scheduler_chaintoglobal_set(s, nullptr, 1, &v);
    EXPECT_FALSE(in_list(global, a));
    EXPECT_TRUE(in_list(&s->s_clocks, a));
    EXPECT_TRUE(in_list(&s->s_clocks, b));
    object_free(s); // unsets its clocks
    EXPECT_EQ(clock_isset_nolock(a), 0);
    clock_free(a);
    clock_free(b);
}

TEST_F(SchedulerTest, OwnerAndChainingAreAttributes)
{
    t_scheduler *s = scheduler_new();
    object *patcher = owner();
    s->s_owner = patcher;
    EXPECT_EQ(object_attr_getobj(s, gensym("owner")), patcher);
    EXPECT_EQ(object_attr_usercanset(s, gensym("owner")), 0);
    EXPECT_NE(object_attr_usercanget(s, gensym("owner")), 0);

    t_clock *a = clock_new_withscheduler(nullptr, PLIX_METHOD(count_run), s);
    clock_fset(a, fresh_time() + 100);
    EXPECT_EQ(object_attr_getlong(s, gensym("chaintoglobal")), 0);
    EXPECT_EQ(object_attr_setlong(s, gensym("chaintoglobal"), 1), 0);
    EXPECT_EQ(object_attr_getlong(s, gensym("chaintoglobal")), 1);
    EXPECT_TRUE(in_list(scheduler_getclkset(scheduler_getglobal()), a));   // the setter chains
    EXPECT_EQ(object_attr_setvalueof(s, gensym("chaintoglobal"), 0, nullptr), -1);
    EXPECT_EQ(object_attr_getlong(s, gensym("chaintoglobal")), 1);
    object_attr_setlong(s, gensym("chaintoglobal"), 0);
    EXPECT_TRUE(in_list(&s->s_clocks, a));
    s->s_owner = nullptr;
    object_free(s);
    clock_free(a);
    freeobject(patcher);
}

TEST_F(SchedulerTest, RunStopsAtTheEndTimeAndAtTheThrottle)
{
    t_scheduler *s = scheduler_new();
    std::vector<t_clock *> clocks;
    for (int i = 0; i < 45; i++) {
        clocks.push_back(clock_new_withscheduler(nullptr, PLIX_METHOD(count_run), s));
        clock_fset(clocks.back(), 100 + i);
    }
    scheduler_run(s, 99);
    EXPECT_EQ(g_runs, 0);
    double t = 0;
    scheduler_gettime_nocache(s, &t);
    EXPECT_GE(t, 99.0);
    EXPECT_EQ(s->s_time, 99.0);
    scheduler_run(s, 1000);
    EXPECT_EQ(g_runs, 40);
    scheduler_run(s, 1000);
    EXPECT_EQ(g_runs, 45);
    for (t_clock *c : clocks)
        clock_free(c);
    object_free(s);
}

TEST_F(SchedulerTest, ShiftMovesTimeAndClocks)
{
    t_scheduler *s = scheduler_new();
    t_clock *c = clock_new_withscheduler(nullptr, PLIX_METHOD(count_run), s);
    scheduler_settime(s, 10);
    clock_fset(c, 50);
    scheduler_shift(s, 100);
    EXPECT_EQ(s->s_time, 110.0);
    EXPECT_EQ(c->c_logical, 150.0);
    scheduler_run(s, 149);
    EXPECT_EQ(g_runs, 0);
    scheduler_run(s, 150);
    EXPECT_EQ(g_runs, 1);
    clock_free(c);
    object_free(s);
}

TEST_F(SchedulerTest, TimeOutsideARunMovesInStepsAndNeverBack)
{
    t_scheduler *g = scheduler_getglobal();
    double a = 0, b = 0;
    scheduler_gettime(g, &a);
    scheduler_gettime(g, &b);
    EXPECT_TRUE(b == a || b - a > 2.0) << a << " then " << b;
    double audio = -1;
    scheduler_getaudioschedulertime(g, &audio);
    EXPECT_GE(audio, a) << "no audio time: the ordinary time";
}

// A thread marked as the audio thread reads a scheduler's audio time, every other its logical time; the marks
// count (an unpaired end too), and the uncached read never looks at them.
TEST_F(SchedulerTest, TheAudioThreadReadsTheAudioTime)
{
    t_scheduler *s = scheduler_new();
    ASSERT_NE(s, nullptr);
    scheduler_is_run_by_pluginterface(s);
    scheduler_settime(s, 40);
    scheduler_setaudioschedulertime(s, 75);
    struct Case {
        int begins, ends;
        bool audio;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {2, 1, true}, {1, 1, false}, {0, 1, true}};
    for (const Case &c : cases) {
        double got = -1, uncached = -1;
        std::thread([&] {
            for (int i = 0; i < c.begins; i++)
                systhread_markasaudiothread_begin();
            for (int i = 0; i < c.ends; i++)
                systhread_markasaudiothread_end();
            scheduler_gettime(s, &got);
            scheduler_gettime_nocache(s, &uncached);
        }).join();
        EXPECT_EQ(got, c.audio ? 75.0 : 40.0) << c.begins << " begins, " << c.ends << " ends";
        EXPECT_EQ(uncached, 40.0) << c.begins << " begins, " << c.ends << " ends";
    }
    object_free(s);
}

// The timer thread writes the time while any other thread reads it (a clock set with a delay reads it to find
// its due time): readers on two threads, each setting a clock by delay, see a time that never moves back while
// polls move it on, though they race each other to store the estimate. Under the thread sanitizer any
// unsynchronised access to the times fails the suite.
TEST_F(SchedulerTest, ReadersOnOtherThreadsSeeTheTimeOnlyMoveOnWhilePollsWriteIt)
{
    t_scheduler *g = scheduler_getglobal();
    std::vector<double> polls;
    for (int i = 0; i < 200; i++)
        polls.push_back(fresh_time());
    std::atomic<bool> polling{true};
    std::thread timer([&] {
        for (double t : polls)
            poll_at(t);
        polling = false;
    });
    auto reader = [g, &polling](std::vector<double> *seen) {
        t_clock *c = clock_new(nullptr, PLIX_METHOD(count_run));
        do {
            double t = 0;
            scheduler_gettime_nocache(g, &t);
            seen->push_back(t);
            clock_fdelay(c, 1.0e9);   // far later than any poll here: it never runs
        } while (polling);
        clock_unset(c);
        clock_free(c);
    };
    // Neither reader is the main thread, which would read the poll's own time while a poll runs.
    std::vector<double> first, second;
    std::thread one(reader, &first), other(reader, &second);
    timer.join();
    one.join();
    other.join();
    for (const std::vector<double> *seen : {&first, &second}) {
        ASSERT_FALSE(seen->empty());
        for (size_t i = 1; i < seen->size(); i++)
            ASSERT_GE((*seen)[i], (*seen)[i - 1]) << "read " << i;
    }
}
