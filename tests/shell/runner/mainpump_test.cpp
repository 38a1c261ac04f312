// The main-thread pump with an injected clock: coalescing of requests, the spacing of each kind from the
// end of its last run (timer above 1 ms, at once otherwise), the system queue's age limit, requests held
// back in the debugger's trace loop and in overdrive, the first-run set-up, and the application kernel
// object's nested loops and its following of "eventinterval".
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "app/appobject/appobject.h"
#include "shell/runner/mainpump.h"
#include "shell/runner/runner.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/symbol.h"

namespace {

struct Fake {
    double now = 1000.0;
    long posts = 0;
    std::vector<long> timers;
    long firsttime = 0;
    long queueruns = 0, sysruns = 0, pollruns = 0;
    long tracing = 0, overdrive = 0;
    double queuecost = 0;          // ms a queue run takes on the clock
    mainpump *pump = nullptr;
    bool retrigger_queue = false;  // the queue asks for another run while it runs
};

mainpump_host host_for(Fake &f)
{
    mainpump_host h{};
    h.ctx = &f;
    h.now = [](void *c) { return static_cast<Fake *>(c)->now; };
    h.post = [](void *c) { static_cast<Fake *>(c)->posts++; };
    h.starttimer = [](void *c, long ms) { static_cast<Fake *>(c)->timers.push_back(ms); };
    h.firsttimeinit = [](void *c) { static_cast<Fake *>(c)->firsttime++; };
    h.scheddequeue = [](void *c) {
        auto *f = static_cast<Fake *>(c);
        f->queueruns++;
        f->now += f->queuecost;
        if (f->retrigger_queue) {
            f->retrigger_queue = false;
            mainpump_triggerscheddequeue(f->pump);
        }
    };
    h.sysqelemdequeue = [](void *c) { static_cast<Fake *>(c)->sysruns++; };
    h.schedpoll = [](void *c) { static_cast<Fake *>(c)->pollruns++; };
    h.intraceloop = [](void *c) { return static_cast<Fake *>(c)->tracing; };
    h.overdrive = [](void *c) { return static_cast<Fake *>(c)->overdrive; };
    return h;
}

class PumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainpump_host h = host_for(f);
        f.pump = mainpump_new(&h);
        ASSERT_NE(f.pump, nullptr);
    }
    void TearDown() override { mainpump_free(f.pump); }
    Fake f;
};

TEST_F(PumpTest, RequestsOfOneKindFromThreeThreadsMakeOneRun)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; i++)
        threads.emplace_back([this] { mainpump_triggerscheddequeue(f.pump); });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(f.posts + (long)f.timers.size(), 1);
    mainpump_invoke(f.pump);
    EXPECT_EQ(f.queueruns, 1);
    EXPECT_EQ(mainpump_pending(f.pump), 0);
    EXPECT_EQ(mainpump_isposted(f.pump), 0);
    EXPECT_EQ(f.posts + (long)f.timers.size(), 1) << "nothing is left to schedule";
}

// Each case: the last run of a kind ended at 1000 ms; a request of that kind comes `after` ms later.
struct SpacingCase {
    const char *what;
    int kind;          // 1 queue, 2 system queue, 4 poll
    double after;
    long timer;        // the timer armed (ms), or -1 when posted at once
};

class PumpSpacing : public PumpTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(PumpSpacing, WaitsForTheRestOfTheIntervalOnlyWhenItIsMoreThanOneMillisecond)
{
    const SpacingCase &c = GetParam();
    auto request = [&] {
        if (c.kind == 1)
            mainpump_triggerscheddequeue(f.pump);
        else if (c.kind == 2)
            mainpump_triggersysqelemdequeue(f.pump);
        else
            mainpump_triggerschedpoll(f.pump);
    };
    // A first run sets the kind's last-run time to now.
    request();
    mainpump_invoke(f.pump);
    f.posts = 0;
    f.timers.clear();
    f.now += c.after;
    request();
    if (c.timer < 0) {
        EXPECT_EQ(f.posts, 1) << c.what;
        EXPECT_TRUE(f.timers.empty()) << c.what;
    } else {
        EXPECT_EQ(f.posts, 0) << c.what;
        ASSERT_EQ(f.timers.size(), 1u) << c.what;
        EXPECT_EQ(f.timers[0], c.timer) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PumpSpacing,
    ::testing::Values(SpacingCase{"queue 0.5 ms after: a timer of 1.5 truncated to 1", 1, 0.5, 1},
                      SpacingCase{"queue 1.2 ms after: 0.8 left, posted at once", 1, 1.2, -1},
                      SpacingCase{"queue after the interval: at once", 1, 5.0, -1},
                      SpacingCase{"queue 0.1 ms after: 1.9 truncated to 1", 1, 0.1, 1},
                      SpacingCase{"poll 0.5 ms after: a timer", 4, 0.5, 1},
                      SpacingCase{"poll 3 ms after: at once", 4, 3.0, -1},
                      SpacingCase{"system queue 0.5 ms after: a timer", 2, 0.5, 1},
                      SpacingCase{"system queue past its age limit: not a candidate, at once", 2, 40.0, -1}));

TEST_F(PumpTest, AnOldSystemQueueRequestGoesAtOnceEvenWithAYoungPollPending)
{
    mainpump_triggerschedpoll(f.pump);
    mainpump_triggersysqelemdequeue(f.pump);
    mainpump_invoke(f.pump);
    f.posts = 0;
    f.timers.clear();
    f.now += 0.5;
    mainpump_triggerschedpoll(f.pump);   // 0.5 ms after the last poll: alone it would wait
    ASSERT_EQ(f.timers.size(), 1u);
    // The timer's run is what is posted now; a second kind joins the run already scheduled.
    mainpump_invoke(f.pump);
    f.posts = 0;
    f.timers.clear();
    f.now += 9.5;  // 10 ms after the last system-queue run
    mainpump_triggerschedpoll(f.pump);
    mainpump_triggersysqelemdequeue(f.pump);
    EXPECT_EQ(f.posts, 1);
}

TEST_F(PumpTest, TheSpacingCountsFromTheEndOfTheLastRun)
{
    f.queuecost = 5.0;  // a queue run that takes 5 ms
    mainpump_triggerscheddequeue(f.pump);
    mainpump_invoke(f.pump);
    f.posts = 0;
    f.timers.clear();
    f.now += 0.5;
    mainpump_triggerscheddequeue(f.pump);
    ASSERT_EQ(f.timers.size(), 1u) << "measured from the run's start, 5.5 ms would have passed";
    EXPECT_EQ(f.timers[0], 1);
}

TEST_F(PumpTest, ARequestMadeDuringARunIsServedByTheNextRunNotTheSame)
{
    f.retrigger_queue = true;
    mainpump_triggerscheddequeue(f.pump);
    f.posts = 0;
    mainpump_invoke(f.pump);
    EXPECT_EQ(f.queueruns, 1);
    EXPECT_EQ(mainpump_pending(f.pump), 1);
    EXPECT_EQ(mainpump_isposted(f.pump), 1) << "the run's end schedules the next one";
    EXPECT_EQ(f.timers.size(), 1u) << "2 ms have not passed since the run ended";
    mainpump_invoke(f.pump);
    EXPECT_EQ(f.queueruns, 2);
}

TEST_F(PumpTest, InTheTraceLoopTheQueueWaitsButTheSystemQueueRuns)
{
    f.tracing = 1;
    mainpump_triggerscheddequeue(f.pump);
    mainpump_triggersysqelemdequeue(f.pump);
    mainpump_invoke(f.pump);
    EXPECT_EQ(f.queueruns, 0);
    EXPECT_EQ(f.sysruns, 1);
    EXPECT_EQ(mainpump_pending(f.pump), 1);
    // A run asked for by what is held back would find it held back again and ask again: the trace loop would
    // serve nothing but the pump.
    EXPECT_EQ(mainpump_isposted(f.pump), 0) << "held back requests ask for runs that serve nothing";
    mainpump_triggerscheddequeue(f.pump);
    mainpump_invoke(f.pump);
    EXPECT_EQ(f.queueruns, 0);
    EXPECT_EQ(mainpump_isposted(f.pump), 0);
    // The end of the trace loop asks for the queue again, which is still pending: a run is asked for and
    // serves it.
    f.tracing = 0;
    mainpump_triggerscheddequeue(f.pump);
    EXPECT_EQ(mainpump_isposted(f.pump), 1) << "the queue asked for after the trace loop got no run";
    mainpump_invoke(f.pump);
    EXPECT_EQ(f.queueruns, 1);
}

TEST_F(PumpTest, InOverdriveThePumpNeverPolls)
{
    f.overdrive = 1;
    mainpump_triggerschedpoll(f.pump);
    for (int i = 0; i < 3; i++)
        mainpump_invoke(f.pump);
    EXPECT_EQ(f.pollruns, 0);
    EXPECT_EQ(mainpump_pending(f.pump), 4);
}

TEST_F(PumpTest, TheFirstRunSetsUpOnceBeforeAnythingElse)
{
    mainpump_triggersysqelemdequeue(f.pump);
    mainpump_invoke(f.pump);
    mainpump_triggersysqelemdequeue(f.pump);
    mainpump_invoke(f.pump);
    EXPECT_EQ(f.firsttime, 1);
}

TEST_F(PumpTest, ALongerEventIntervalLengthensTheWait)
{
    mainpump_seteventinterval(f.pump, 10.0);
    mainpump_triggerscheddequeue(f.pump);
    mainpump_invoke(f.pump);
    f.timers.clear();
    f.now += 3.0;
    mainpump_triggerscheddequeue(f.pump);
    ASSERT_EQ(f.timers.size(), 1u);
    EXPECT_EQ(f.timers[0], 7);
}

// "seteventinterval" takes any long, so the wait can lie beyond what a long holds: the timer gets the
// largest wait, never a wrapped (negative, at once) one.
TEST_F(PumpTest, AWaitBeyondTheLongRangeArmsTheLongestTimer)
{
    mainpump_seteventinterval(f.pump, 1e30);
    mainpump_triggerscheddequeue(f.pump);
    mainpump_invoke(f.pump);
    f.timers.clear();
    f.posts = 0;
    mainpump_triggerscheddequeue(f.pump);
    EXPECT_EQ(f.posts, 0);
    ASSERT_EQ(f.timers.size(), 1u);
    EXPECT_EQ(f.timers[0], LONG_MAX);
}

/* ---- The application kernel object ---- */

struct LoopScript {
    std::vector<std::string> log;
    long quitting = 0;
    std::vector<long> quits_at_pass;  // on these dispatch passes, "quit" with 1 is sent
    long pass = 0;
};
LoopScript *s_script = nullptr;

runner_loop scripted_loop()
{
    runner_loop l{};
    l.post = [] {};
    l.starttimer = [](long) {};
    l.dispatch = [](long ms) -> long {
        LoopScript &s = *s_script;
        EXPECT_EQ(ms, 10);
        const long pass = ++s.pass;
        for (long q : s.quits_at_pass)
            if (q == pass) {
                s.log.push_back("quit " + std::to_string(plixapplication_get()->runDepth));
                plixapplication_quit(plixapplication_get(), 1);
            }
        return s.quitting;
    };
    l.quit = [] {
        s_script->log.push_back("application quits");
        s_script->quitting = 1;
    };
    return l;
}

class AppObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Suites before this one may have unbound the application object; a fresh one stands in then.
        if (!plix_get()) {
            made_ = plix_new();
            ASSERT_NE(made_, nullptr);
            object_register(gensym("nobox"), symbol_unique(), made_);
            gensym("plix")->s_thing = &made_->p_ob;
        }
        s_script = &script;
        runner_loop l = scripted_loop();
        runner_setloop(&l);
        ASSERT_EQ(plixapplication_init(), 0);
    }
    void TearDown() override
    {
        plixapplication_release();
        runner_setloop(nullptr);
        s_script = nullptr;
        if (made_) {
            gensym("plix")->s_thing = nullptr;
            object_free(made_);
        }
    }
    LoopScript script;
    t_plix *made_ = nullptr;
};

TEST_F(AppObjectTest, EachQuitEndsTheInnermostRunAndTheThirdEndsTheApplication)
{
    t_plixapplication *app = plixapplication_get();
    ASSERT_NE(app, nullptr);
    script.quits_at_pass = {2, 4};
    // The outer loop runs the inner one from its first pass, as the debugger's trace loop would.
    runner_loop l = scripted_loop();
    l.dispatch = [](long) -> long {
        LoopScript &s = *s_script;
        const long pass = ++s.pass;
        if (pass == 1) {
            s.log.push_back("inner begins");
            plixapplication_run(plixapplication_get());
            s.log.push_back("inner ended");
        }
        for (long q : s.quits_at_pass)
            if (q == pass) {
                s.log.push_back("quit " + std::to_string(plixapplication_get()->runDepth));
                plixapplication_quit(plixapplication_get(), 1);
            }
        return s.quitting;
    };
    runner_setloop(&l);
    plixapplication_run(app);
    EXPECT_EQ(app->runDepth, 0);
    const std::vector<std::string> expected = {"inner begins", "quit 2", "inner ended", "quit 1"};
    EXPECT_EQ(script.log, expected) << "the application itself does not quit yet";
    plixapplication_quit(app, 1);
    EXPECT_EQ(script.log.back(), "application quits");
    EXPECT_EQ(runner_quitrequested(), 1);
}

TEST_F(AppObjectTest, QuitWithZeroOutsideAnyLoopIsIgnored)
{
    plixapplication_quit(plixapplication_get(), 0);
    EXPECT_TRUE(script.log.empty());
    EXPECT_EQ(script.quitting, 0);
}

TEST_F(AppObjectTest, ThePumpFollowsTheApplicationObjectsEventInterval)
{
    t_plix *x = plix_get();
    ASSERT_NE(x, nullptr);
    const t_atom_long was = object_attr_getlong(x, gensym("eventinterval"));
    object_attr_setlong(x, gensym("eventinterval"), 10);
    EXPECT_DOUBLE_EQ(mainpump_geteventinterval(plixapplication_get()->eventHandler), 10.0);
    object_attr_setlong(x, gensym("eventinterval"), was);
}

} // namespace
