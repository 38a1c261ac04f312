// Setclocks: clocks scheduled on a setclock run when its time reaches them, in time order and each at its own
// time; the modes move the time; shadows forward to the real setclock of their name and take over when it goes.
#include "kernel/scheduling_helper.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/scheduling/clock.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/setclock.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

// The logical time is the one handed to the clock's function; seen is what the setclock itself
// answered during that call. Pass mode must make them equal.
struct Run {
    std::string name;
    double logical;
    double seen;
};
std::vector<Run> g_clock_runs;
// The setclock that record asks for the time. A test has to set it before it can rely on seen;
// tests that leave it null check only the logical time or the number of runs.
t_setclock *g_current = nullptr;

// The object header comes first, so the same address serves as the object and as the clock's
// owner. The name tells the runs apart.
struct tagobj {
    object ob;
    char name[32];
};

plixclass *tag_class()
{
    static plixclass *c = class_new("setclock_test_tag", nullptr, nullptr, sizeof(tagobj), nullptr, 0);
    return c;
}

void record(tagobj *t, double logical)
{
    g_clock_runs.push_back({t->name, logical, setclock_fgettime(g_current)});
}

// Catches the floats an outlet sends. It holds a pointer to the test's own vector, so nothing in
// the object needs a constructor, but that vector must outlive the receiver.
struct receiver {
    object ob;
    std::vector<double> *got;
};

void receiver_float(receiver *r, double f)
{
    r->got->push_back(f);
}

plixclass *receiver_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("setclock_test_receiver", nullptr, nullptr, sizeof(receiver), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(receiver_float), "float", A_FLOAT, 0);
        return k;
    }();
    return c;
}

} // namespace

class SetclockTest : public SchedTest {
protected:
    t_scheduler *s = nullptr;
    // Objects that TearDown frees from the back. New setclocks and clocks are appended, while
    // clock owners are put at the front: after clock("a") and clock("b") the order is owner b,
    // owner a, clock a, clock b, so each clock goes before its owner.
    std::vector<object *> made;
    void SetUp() override
    {
        SchedTest::SetUp();
        g_clock_runs.clear();
        s = scheduler_new();
        scheduler_is_run_by_pluginterface(s);
    }
    void TearDown() override
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            object_free(*it);
        // Freed last, since the clocks in the list were made on this scheduler.
        object_free(s);
        g_current = nullptr;
        SchedTest::TearDown();
    }
    // Builds the setclock from symbols, normally a name and then a mode. A mult of 0 means that no
    // number is passed, so a multiplier of zero cannot be asked for this way. A failed creation
    // returns null and is not recorded.
    t_setclock *make(std::initializer_list<const char *> words, double mult = 0)
    {
        std::vector<atom> av;
        for (const char *w : words) {
            atom a;
            atom_setsym(&a, gensym(w));
            av.push_back(a);
        }
        if (mult != 0) {
            atom a;
            atom_setfloat(&a, mult);
            av.push_back(a);
        }
        auto *x = static_cast<t_setclock *>(
            object_new_typed(gensym("box"), gensym("setclock"), (long)av.size(), av.data()));
        if (x)
            made.push_back(&x->s_ob);
        return x;
    }
    t_clock *clock(const char *name)
    {
        auto *t = static_cast<tagobj *>(object_alloc(tag_class()));
        std::snprintf(t->name, sizeof t->name, "%s", name);
        made.insert(made.begin(), &t->ob);   // freed after the clocks
        t_clock *c = clock_new_withscheduler(t, PLIX_METHOD(record), s);
        made.push_back(&c->c_ob);
        return c;
    }
    // Must be called before a test frees a recorded object itself, otherwise TearDown would free
    // it a second time. It returns right after the erase, which invalidates the iterator.
    void forget(object *o)
    {
        for (auto it = made.begin(); it != made.end(); ++it)
            if (*it == o) {
                made.erase(it);
                return;
            }
    }
};

TEST_F(SetclockTest, PassModeRunsDueClocksInTimeOrderEachAtItsTime)
{
    t_setclock *x = make({"sc_pass"});
    ASSERT_NE(x, nullptr);
    g_current = x;
    EXPECT_EQ(x->s_mode, SETCLOCK_MODE_PASS);
    // The clocks are set out of time order on purpose. The two at 20 check the tie: they run in
    // the order in which they were set.
    setclock_fdelay(x, clock("c30"), 30);
    setclock_fdelay(x, clock("c10"), 10);
    setclock_fdelay(x, clock("c20a"), 20);
    setclock_fdelay(x, clock("c20b"), 20);
    t_clock *late = clock("c200");
    setclock_fdelay(x, late, 200);
    setclock_float(x, 100);
    ASSERT_EQ(g_clock_runs.size(), 4u);
    const char *order[] = {"c10", "c20a", "c20b", "c30"};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(g_clock_runs[i].name, order[i]);
        EXPECT_DOUBLE_EQ(g_clock_runs[i].seen, g_clock_runs[i].logical) << "the time while a clock runs is its own";
    }
    EXPECT_DOUBLE_EQ(setclock_fgettime(x), 100);
    // A non-null c_holder marks a clock that still waits on a setclock. At 200 it lies beyond the
    // 100 reached, and as the last one left, unsetting it empties the list.
    EXPECT_NE(late->c_holder, nullptr);
    setclock_unset(x, late);
    EXPECT_EQ(late->c_holder, nullptr);
    EXPECT_EQ(x->s_list, nullptr);
}

TEST_F(SetclockTest, DelayCountsFromTheSetclockTime)
{
    t_setclock *x = make({"sc_delay", "pass"});
    setclock_int(x, 50);
    // Due at 50 + 10 = 60. At 59.5 it must still wait, and at exactly 60 it runs, so the limit is
    // inclusive.
    setclock_fdelay(x, clock("d"), 10);
    setclock_float(x, 59.5);
    EXPECT_TRUE(g_clock_runs.empty());
    setclock_float(x, 60);
    ASSERT_EQ(g_clock_runs.size(), 1u);
    EXPECT_DOUBLE_EQ(g_clock_runs[0].logical, 60);
    EXPECT_EQ(setclock_gettime(x), 60);
}

// A time far beyond whole milliseconds' range reports the nearest bound, NaN reports 0: the whole-millisecond
// answer is a saturating conversion, never a wrapped one.
TEST_F(SetclockTest, WholeMillisecondTimeSaturates)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The bounds assume a 64-bit long: 1e19 is above its maximum of about 9.22e18.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already rounded
    // to ...992. The last two cases show truncation towards zero, not rounding down.
    const struct {
        double set;
        long whole;
    } cases[] = {
        {1e300, LONG_MAX},  {-1e300, LONG_MIN}, {inf, LONG_MAX},         {-inf, LONG_MIN},
        {1e19, LONG_MAX},   {-1e19, LONG_MIN},  {std::nan(""), 0},       {9007199254740993.0, 9007199254740992L},
        {-12.75, -12},      {12.75, 12},
    };
    t_setclock *x = make({"sc_saturate", "pass"});
    ASSERT_NE(x, nullptr);
    for (const auto &c : cases) {
        atom a;
        atom_setfloat(&a, c.set);
        typedmess(&x->s_ob, gensym("set"), 1, &a);
        EXPECT_EQ(setclock_gettime(x), c.whole) << "set " << c.set;
    }
}

TEST_F(SetclockTest, AddModeAccumulatesAndSetReplaces)
{
    t_setclock *x = make({"sc_add", "add"});
    setclock_float(x, 5);
    setclock_float(x, 7);
    EXPECT_DOUBLE_EQ(setclock_fgettime(x), 12);
    setclock_set(x, 3);
    EXPECT_DOUBLE_EQ(setclock_fgettime(x), 3);
}

TEST_F(SetclockTest, MulModeGrowsByIntervalOverMultiplier)
{
    // With a multiplier of 2 each 5 ms tick adds 5 / 2 = 2.5, so two ticks add 5. After the change
    // to 4 a tick adds 5 / 4 = 1.25. In this mode a number replaces the multiplier and does not
    // set the time.
    t_setclock *x = make({"sc_mul", "mul"}, 2);
    ASSERT_EQ(x->s_mode, SETCLOCK_MODE_MUL);
    const double t0 = setclock_fgettime(x);
    setclock_tick(x);
    setclock_tick(x);
    // Differences of times that start wherever the scheduler's clock stands: exact to rounding only.
    EXPECT_NEAR(setclock_fgettime(x) - t0, 5, 1e-9) << "2.5 per 5 ms update";
    setclock_float(x, 4);   // a new multiplier
    const double t1 = setclock_fgettime(x);
    setclock_tick(x);
    EXPECT_NEAR(setclock_fgettime(x) - t1, 1.25, 1e-9);
}

TEST_F(SetclockTest, IntervalIsClamped)
{
    t_setclock *x = make({"sc_interval"});
    // Out-of-range intervals are pulled to the nearest bound, 0.001 or 50000, and not refused; a
    // value between them is kept as given.
    setclock_ft1(x, 0);
    EXPECT_DOUBLE_EQ(x->s_interval, 0.001);
    setclock_ft1(x, 100000);
    EXPECT_DOUBLE_EQ(x->s_interval, 50000);
    setclock_ft1(x, 20);
    EXPECT_DOUBLE_EQ(x->s_interval, 20);
}

TEST_F(SetclockTest, ShadowsForwardAndTakeOver)
{
    t_setclock *a = make({"sc_shared"});
    t_setclock *b = make({"sc_shared"});
    t_setclock *c = make({"sc_shared"});
    ASSERT_TRUE(a && b && c);
    // The first box made with a name is the real setclock, and later ones point to it. A number
    // sent to b therefore lands in a's time, and reading through b gives it back.
    EXPECT_EQ(b->s_shadowof, a);
    setclock_float(b, 10);
    EXPECT_DOUBLE_EQ(a->s_time, 10);
    EXPECT_DOUBLE_EQ(setclock_fgettime(b), 10);

    std::vector<double> got;
    // The receiver is not in the made list, so the test frees it itself, after the setclock whose
    // outlet leads to it.
    auto *r = static_cast<receiver *>(object_alloc(receiver_class()));
    r->got = &got;
    outlet_add(b->s_outlet, &r->ob);
    setclock_bang(b);
    EXPECT_EQ(got, std::vector<double>{10}) << "a shadow answers from its own outlet";

    forget(&a->s_ob);
    object_free(a);
    // The newest box is first in the list of all setclocks, so it takes over; the other follows it.
    EXPECT_EQ(gensym("sc_shared")->s_thing, &c->s_ob);
    EXPECT_EQ(c->s_shadowof, nullptr);
    EXPECT_EQ(b->s_shadowof, c);
    // Freeing a shadow leaves the real setclock in place. Only when c, the last of the name, goes
    // is the symbol's s_thing cleared.
    forget(&b->s_ob);
    object_free(b);
    forget(&c->s_ob);
    object_free(c);
    EXPECT_EQ(gensym("sc_shared")->s_thing, nullptr);
    object_free(r);
}

TEST_F(SetclockTest, BadModeAnswersNothing)
{
    PostCapture cap;
    // An unknown mode posts an error but still creates the box. It then sends nothing for a number
    // or a bang, which the connected receiver confirms.
    t_setclock *x = make({"sc_bad", "foo"});
    ASSERT_NE(x, nullptr);
    EXPECT_NE(cap.text().find("setclock: no mode foo"), std::string::npos);
    std::vector<double> got;
    auto *r = static_cast<receiver *>(object_alloc(receiver_class()));
    r->got = &got;
    outlet_add(x->s_outlet, &r->ob);
    setclock_float(x, 5);
    setclock_bang(x);
    EXPECT_TRUE(got.empty());
    forget(&x->s_ob);
    object_free(x);
    object_free(r);
}

TEST_F(SetclockTest, CreationErrors)
{
    {
        PostCapture cap;
        EXPECT_EQ(object_new_typed(gensym("box"), gensym("setclock"), 0, nullptr), nullptr);
        EXPECT_NE(cap.text().find("setclock: bad arguments"), std::string::npos);
    }
    auto *other = static_cast<tagobj *>(object_alloc(tag_class()));
    // Occupies the name with an object of another class. A setclock made with it exists but has no
    // mode, and one told to use it as its master refuses and keeps a null s_master.
    gensym("sc_taken")->s_thing = &other->ob;
    {
        PostCapture cap;
        t_setclock *x = make({"sc_taken"});
        ASSERT_NE(x, nullptr);
        EXPECT_NE(cap.text().find("sc_taken in use"), std::string::npos);
        EXPECT_EQ(x->s_mode, SETCLOCK_MODE_NONE);
    }
    {
        t_setclock *y = make({"sc_master_test"});
        PostCapture cap;
        setclock_clock(y, gensym("sc_taken"));
        EXPECT_NE(cap.text().find("sc_taken not a setclock"), std::string::npos);
        EXPECT_EQ(y->s_master, nullptr);
    }
    // The symbol outlives this test, so it has to let go of the object before that is freed, or it
    // would keep a dangling pointer.
    gensym("sc_taken")->s_thing = nullptr;
    object_free(other);
}

TEST_F(SetclockTest, NullSetclockIsTheScheduler)
{
    // Starts at -1 so that a call which left the output untouched would not pass as a time.
    double t = -1;
    setclock_getftime(nullptr, &t);
    EXPECT_DOUBLE_EQ(t, clock_returntime());
    PostCapture cap;
    setclock_dblclick(nullptr);
    EXPECT_NE(cap.text().find("system clock"), std::string::npos);
}

TEST_F(SetclockTest, FreeingLeavesPendingClocksWithTheirOwners)
{
    t_setclock *x = make({"sc_free"});
    t_clock *c = clock("pending");
    setclock_fdelay(x, c, 10);
    // Only the setclock is taken off the list; the clock stays and is freed by TearDown. Freeing
    // the setclock must unlink the clock without running it, or the later free would follow links
    // into released memory.
    forget(&x->s_ob);
    object_free(x);
    EXPECT_EQ(c->c_holder, nullptr);
    EXPECT_EQ(c->c_next, nullptr);
    EXPECT_TRUE(g_clock_runs.empty());
}

TEST_F(SetclockTest, InterpolationNeverPassesTheNextInput)
{
    t_setclock *x = make({"sc_interp", "interp"});
    ASSERT_EQ(x->s_mode, SETCLOCK_MODE_INTERP);
    setclock_fdelay(x, clock("i"), 150);
    setclock_float(x, 100);   // move 100 ms until the next number
    // At 5 ms each, 1000 ticks cover far more than the 100 ms allowed, so only the hold can keep
    // the time at 99 or below (0 + 100 - 1). The second number moves the limit beyond 150, and the
    // clock then runs once, at its own time.
    for (int i = 0; i < 1000; i++)
        setclock_tick(x);
    EXPECT_LE(x->s_time, 99) << "held below base + input - 1 until the next number";
    EXPECT_TRUE(g_clock_runs.empty());
    setclock_float(x, 100);
    for (int i = 0; i < 1000; i++)
        setclock_tick(x);
    ASSERT_EQ(g_clock_runs.size(), 1u);
    EXPECT_DOUBLE_EQ(g_clock_runs[0].logical, 150);
}
