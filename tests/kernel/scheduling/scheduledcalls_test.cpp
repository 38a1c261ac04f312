// Scheduled calls, scheduled queues and spawned tasks, driven by polls and queue services at explicit times.
#include "kernel/scheduling_helper.h"

#include <thread>
#include <vector>

#include "kernel/objects/object.h"
#include "kernel/scheduling/scheduledcalls.h"
#include "kernel/symbols/symbol.h"

namespace {

struct Calls {
    int n = 0;
    void *owner = nullptr;
    std::vector<t_atom_long> values;
    bool onmain = false;
};
Calls g_calls;

void called(void *owner, symbol *, short ac, atom *av)
{
    g_calls.n++;
    g_calls.owner = owner;
    g_calls.values.clear();
    for (short i = 0; i < ac; i++)
        g_calls.values.push_back(av[i].a_w.w_long);
    g_calls.onmain = systhread_ismainthread();
}

std::vector<t_atom_long> g_values;
void take_value(void *, void *value)
{
    g_values.push_back((t_atom_long)(t_ptr_int)value);
}

/* A spawned function returning the scripted results in turn. */
struct Script {
    std::vector<long> results;
    size_t next = 0;
    std::vector<double> calltimes;
    int freed = 0;
};
Script g_script;

long scripted(void *, symbol *, short, atom *)
{
    double t = 0;
    clock_getftime(&t);
    g_script.calltimes.push_back(t);
    return g_script.results[g_script.next++];
}

void script_freed(void *, symbol *, short, atom *)
{
    g_script.freed++;
}

/* The due time of the only clock in the global list. */
double head_due()
{
    t_clock *c = *scheduler_getclkset(scheduler_getglobal());
    return c ? c->c_due : -1;
}

} // namespace

class ScheduleTest : public SchedTest {
protected:
    void SetUp() override
    {
        SchedTest::SetUp();
        g_calls = Calls();
        g_values.clear();
        g_script = Script();
        poll_at(fresh_time()); // readers outside a poll start from a fresh time
    }
};

TEST_F(ScheduleTest, ACallFiresOnceWithItsAtoms)
{
    atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = 42;
    schedule_delay(nullptr, PLIX_METHOD(called), 100, gensym("x"), 1, &a);
    a.a_w.w_long = 0;
    const double due = head_due();
    poll_at(due - 1);
    EXPECT_EQ(g_calls.n, 0);
    poll_at(due);
    EXPECT_EQ(g_calls.n, 1);
    EXPECT_EQ(g_calls.values, std::vector<t_atom_long>{42});
    poll_at(due + 100);
    EXPECT_EQ(g_calls.n, 1);
}

TEST_F(ScheduleTest, AFreedOwnersCallNeverHappens)
{
    object *o = owner();
    schedule_delay(o, PLIX_METHOD(called), 100, nullptr, 0, nullptr);
    const double due = head_due();
    poll_at(due - 50);
    freeobject(o);
    EXPECT_EQ(global_clock_count(), 0) << "the record's clock left with the owner";
    poll_at(due + 10);
    EXPECT_EQ(g_calls.n, 0);
}

TEST_F(ScheduleTest, ATimeInThePastFiresAtTheNextPoll)
{
    double now = 0;
    clock_getftime(&now);
    schedulef(nullptr, PLIX_METHOD(called), nullptr, 0, nullptr, now - 20);
    schedule(nullptr, PLIX_METHOD(called), (long)now - 20, nullptr, 0, nullptr);
    // A time in the past is due at the present as read when the call is made, which may be later than
    // `now` on a slow machine: poll at the present read after both calls (the integer time truncates, so
    // the two calls are not due at the same moment either).
    double later = 0;
    clock_getftime(&later);
    poll_at(later);
    EXPECT_EQ(g_calls.n, 2);
}

TEST_F(ScheduleTest, DeferVariantReachesTheMainThread)
{
    schedule_fdefer(nullptr, PLIX_METHOD(called), nullptr, 0, nullptr, 5);
    poll_at(head_due()); // on the main thread: defer calls at once
    EXPECT_EQ(g_calls.n, 1);
    EXPECT_TRUE(g_calls.onmain);
}

TEST_F(ScheduleTest, AQueueHoldsThirtyTwoAndPassesThemInOrder)
{
    t_schedulequeue *q = schedule_queue_new(nullptr, PLIX_METHOD(take_value));
    std::thread producer([q] {
        for (t_ptr_int i = 1; i <= 32; i++)
            EXPECT_EQ(schedule_queue(q, (void *)i), 0);
        EXPECT_EQ(schedule_queue(q, (void *)33), -1);
    });
    producer.join();
    poll_at(head_due());
    ASSERT_EQ(g_values.size(), 32u);
    for (t_atom_long i = 0; i < 32; i++)
        EXPECT_EQ(g_values[i], i + 1);
    EXPECT_EQ(schedule_queue(q, (void *)34), 0);
    object_free(q); // runs the waiting value once more
    EXPECT_EQ(g_values.back(), 34);
    EXPECT_EQ(global_clock_count(), 0);
}

TEST_F(ScheduleTest, SpawnedTaskFollowsItsResults)
{
    g_script.results = {10, 10, 0, -1};
    spawn_new(nullptr, PLIX_METHOD(scripted), PLIX_METHOD(script_freed), nullptr, 0, nullptr, 0);
    sched_dequeue();
    ASSERT_EQ(g_script.calltimes.size(), 1u);
    double due = head_due();
    poll_at(due - 1);
    sched_dequeue();
    EXPECT_EQ(g_script.calltimes.size(), 1u);
    poll_at(due);
    sched_dequeue();
    EXPECT_EQ(g_script.calltimes.size(), 2u);
    poll_at(head_due());
    sched_dequeue(); // third call returns 0: queued again at once, for the next service
    EXPECT_EQ(g_script.calltimes.size(), 3u);
    EXPECT_EQ(g_script.freed, 0);
    sched_dequeue();
    EXPECT_EQ(g_script.calltimes.size(), 4u);
    EXPECT_EQ(g_script.freed, 1);
    sched_dequeue();
    EXPECT_EQ(g_script.calltimes.size(), 4u);
}

TEST_F(ScheduleTest, AKilledTaskIsFreedAtItsNextTurnWithoutACall)
{
    g_script.results = {10, 10};
    t_spawn *p = spawn_new(nullptr, PLIX_METHOD(scripted), PLIX_METHOD(script_freed), nullptr, 0, nullptr, 1);
    sched_dequeue();
    spawn_kill(p);
    poll_at(head_due());
    sched_dequeue();
    EXPECT_EQ(g_script.calltimes.size(), 1u);
    EXPECT_EQ(g_script.freed, 1);
}

TEST_F(ScheduleTest, ATaskWhoseOwnerIsFreedIsRemovedWhereverItWaits)
{
    for (bool onclock : {true, false}) {
        SCOPED_TRACE(onclock ? "waiting on its clock" : "queued");
        g_script = Script();
        g_script.results = {10, 10};
        object *o = owner();
        spawn_new(o, PLIX_METHOD(scripted), PLIX_METHOD(script_freed), nullptr, 0, nullptr, 0);
        if (onclock)
            sched_dequeue();
        freeobject(o);
        EXPECT_EQ(g_script.freed, 1);
        EXPECT_EQ(global_clock_count(), 0);
        sched_dequeue();
        EXPECT_EQ(g_script.calltimes.size(), onclock ? 1u : 0u);
    }
}
