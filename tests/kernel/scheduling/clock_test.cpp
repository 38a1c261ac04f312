// Clocks: ordering, offsets, relative setting, main-thread clocks and purging with the owner. Most run on a
// scheduler of their own driven by scheduler_run, whose time is exact (it is read as inside a run).
#include "kernel/scheduling_helper.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kernel/services/eventcontext.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

namespace {

struct Hit {
    const char *name;
    double time;
    t_eventcontext ctx;
};
std::vector<Hit> g_hits;

void record_hit(void *arg)
{
    double t = 0;
    clock_getftime(&t);
    t_eventcontext ctx = {};
    if (eventcontext_get())
        ctx = *eventcontext_get();
    g_hits.push_back({static_cast<const char *>(arg), t, ctx});
}

/* A clock argument that is not an object yet is as large as an object header: the kernel tests the magic
   word of every argument it is handed. */
void *tag(const char *name)
{
    static std::map<std::string, std::array<char, 64>> tags;
    std::array<char, 64> &t = tags[name];
    std::snprintf(t.data(), t.size(), "%s", name);
    return t.data();
}

std::vector<std::string> clock_names()
{
    std::vector<std::string> v;
    for (const Hit &h : g_hits)
        v.push_back(h.name);
    return v;
}

} // namespace

class ClockTest : public SchedTest {
protected:
    t_scheduler *s = nullptr;
    void SetUp() override
    {
        SchedTest::SetUp();
        g_hits.clear();
        s = scheduler_new();
        scheduler_is_run_by_pluginterface(s);
        scheduler_settime(s, 1000);
    }
    void TearDown() override
    {
        if (s)
            object_free(s);
        SchedTest::TearDown();
    }
    t_clock *make(const char *name)
    {
        return clock_new_withscheduler(tag(name), PLIX_METHOD(record_hit), s);
    }
};

TEST_F(ClockTest, EqualTimesRunInTheOrderSetAndResettingMovesBehind)
{
    t_clock *a = make("A"), *b = make("B"), *c = make("C");
    clock_fset(a, 1100);
    clock_fset(b, 1100);
    clock_fset(c, 1100);
    clock_fset(a, 1100);
    scheduler_run(s, 1200);
    EXPECT_EQ(clock_names(), (std::vector<std::string>{"B", "C", "A"}));
    for (t_clock *k : {a, b, c})
        clock_free(k);
}

TEST_F(ClockTest, OffsetOrdersByDueTimeButRunsAtTheLogicalTime)
{
    // On the global scheduler: a poll runs a clock once the poll time reaches its due time. With no other
    // scheduler about, the poll's time is what the function reads.
    object_free(s);
    s = nullptr;
    const double t = fresh_time();
    t_clock *a = clock_new(tag("A"), PLIX_METHOD(record_hit));
    t_clock *b = clock_new(tag("B"), PLIX_METHOD(record_hit));
    clock_fset2(a, t + 100, 20);
    clock_fset(b, t + 110);
    poll_at(t + 119);
    EXPECT_EQ(clock_names(), std::vector<std::string>{"B"});
    poll_at(t + 130);
    ASSERT_EQ(g_hits.size(), 2u);
    EXPECT_EQ(g_hits[1].time, t + 100);
    EXPECT_EQ(g_hits[1].ctx.e_kind, EVENTCONTEXT_KIND_SCHEDULER);
    EXPECT_STREQ(static_cast<const char *>((void *)g_hits[1].ctx.e_object), "A");
    clock_free(a);
    clock_free(b);
}

TEST_F(ClockTest, RelativeSettingCountsFromTheSchedulerTime)
{
    t_clock *a = make("neg"), *b = make("delay"), *c = make("fdelay");
    scheduler_settime(s, 500);
    clock_delay(a, -5);   // counts as 0
    clock_delay(b, 7);
    clock_fdelay(c, -3);  // not clamped: already late
    EXPECT_EQ(a->c_logical, 500.0);
    EXPECT_EQ(b->c_logical, 507.0);
    EXPECT_EQ(c->c_logical, 497.0);
    scheduler_run(s, 500);
    EXPECT_EQ(clock_names(), (std::vector<std::string>{"fdelay", "neg"}));
    EXPECT_EQ(g_hits[1].time, 500.0);
    EXPECT_EQ(clock_isset_nolock(b), 1);
    EXPECT_EQ(clock_isset_nolock(a), 0);
    clock_unset(b);
    EXPECT_EQ(clock_isset_nolock(b), 0);
    EXPECT_EQ(clock_unset(b), 0); // unset again: nothing
    for (t_clock *k : {a, b, c})
        clock_free(k);
}

TEST_F(ClockTest, AFunctionMaySetItsOwnClockAgain)
{
    struct Rep {
        t_clock *c;
        int n;
    } rep = {nullptr, 0};
    rep.c = clock_new_withscheduler(&rep, PLIX_METHOD(+[](Rep *r) {
                                        if (++r->n < 3)
                                            clock_delay(r->c, 10);
                                    }),
                                    s);
    clock_delay(rep.c, 10);
    for (double t = 1010; t <= 1100; t += 10)
        scheduler_run(s, t);
    EXPECT_EQ(rep.n, 3);
    clock_free(rep.c);
}

TEST_F(ClockTest, MainThreadClockRunsThroughTheQueue)
{
    t_clock *a = make("M");
    clock_set_mainthread(a, 1);
    clock_fset(a, 1010);
    scheduler_run(s, 1010);
    EXPECT_TRUE(g_hits.empty());
    clock_unset(a); // fired and not set again: the queued run stays
    sched_dequeue();
    ASSERT_EQ(clock_names(), std::vector<std::string>{"M"});
    EXPECT_EQ(g_hits[0].ctx.e_kind, EVENTCONTEXT_KIND_QUEUE);
    EXPECT_STREQ(static_cast<const char *>((void *)g_hits[0].ctx.e_object), "M") << "object is the clock's argument";

    g_hits.clear();
    clock_fset(a, 1020);
    scheduler_run(s, 1020);
    clock_fset(a, 1030); // set again, then unset: the queued run is cancelled
    clock_unset(a);
    sched_dequeue();
    EXPECT_TRUE(g_hits.empty());

    clock_fset(a, 1040);
    scheduler_run(s, 1040);
    clock_free(a); // cancels in every case
    sched_dequeue();
    EXPECT_TRUE(g_hits.empty());
}

TEST_F(ClockTest, FreeingTheOwnerPurgesItsClocks)
{
    object *o = owner();
    object_obex_store(o, gensym("#S"), &s->s_ob); // the owner belongs to this scheduler
    t_clock *mine = clock_new(o, PLIX_METHOD(record_hit));
    EXPECT_EQ(mine->c_sched, s);
    t_clock *other = make("other");
    EXPECT_EQ(mine->c_owner, o);
    clock_fset(mine, 1010);
    clock_fset(other, 1010);
    freeobject(o);
    EXPECT_EQ(clock_isset_nolock(mine), 0);
    scheduler_run(s, 1100);
    EXPECT_EQ(clock_names(), std::vector<std::string>{"other"});
    clock_free(mine);
    clock_free(other);
}

TEST_F(ClockTest, FixedAnswers)
{
    EXPECT_EQ(getexttime(), 0);
    EXPECT_EQ(clock_getextfmt(), 0);
}

TEST_F(ClockTest, WholeMillisecondSchedulerTimeSaturates)
{
    const struct {
        double time;
        long whole;
    } cases[] = {
        {1e300, LONG_MAX}, {-1e300, LONG_MIN}, {1e19, LONG_MAX}, {std::nan(""), 0}, {1234.9, 1234}, {-0.5, 0},
    };
    t_scheduler *previous = scheduler_set(s);
    for (const auto &c : cases) {
        scheduler_settime(s, c.time);
        EXPECT_EQ(getschedtime(), c.whole) << "time " << c.time;
        EXPECT_EQ(gettime(), c.whole) << "time " << c.time;
    }
    scheduler_set(previous);
}

TEST_F(ClockTest, ClocksAreInstancesOfTheClassicClassClock)
{
    t_clock *a = make("A");
    plixclass *c = object_class(a);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, class_findbyname(gensym("nobox"), gensym("clock")));
    EXPECT_EQ(c->c_messlist[1].m_sym, nullptr);   // no messages of its own
    EXPECT_EQ(gensym("clock_setowner")->s_thing, reinterpret_cast<object *>(clock_setowner));
    clock_fset(a, 1100);
    clock_free(a);   // the free routine unsets it: the run below finds nothing
    scheduler_run(s, 1200);
    EXPECT_TRUE(g_hits.empty());
}
