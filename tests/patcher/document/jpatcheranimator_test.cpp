// The patcher animator on a clock of the test's own (each tick is given its time): the progress a task hears
// from its start to its last call, a task of no duration, an object without "animate", cancelling, the order
// of the calls, calls that cancel, add or free the animator's patcher under the tick, and the animator kept in
// the patcher's extra table and freed with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"

namespace jpatcheranimator_test {

namespace {

/* What an animated object heard: its name, done, progress and duration. */
struct heard {
    std::string who;
    long done;
    double progress;
    double duration;
};
std::vector<heard> g_heard;

/* What a call does besides recording it. */
enum action { NOTHING, CANCEL_OTHER, ADD_OTHER, FREE_PATCHER };

struct t_animated {
    object ob;
    const char *name;
    action act;
    void *other; /* the object CANCEL_OTHER and ADD_OTHER act on */
    t_jpatcheranimator *animator;
    t_jpatcher *patcher; /* what FREE_PATCHER frees */
    long acted;
};

void *animated_animate(t_animated *x, void *context, long done, double progress, double duration)
{
    EXPECT_EQ(context, (void *)x->name) << "the context comes back unchanged";
    g_heard.push_back({x->name, done, progress, duration});
    if (x->acted++)
        return nullptr;
    switch (x->act) {
    case CANCEL_OTHER:
        jpatcheranimator_canceltasks(x->animator, x->other);
        break;
    case ADD_OTHER:
        jpatcheranimator_addtask(x->animator, x->other, (void *)static_cast<t_animated *>(x->other)->name, 1000);
        break;
    case FREE_PATCHER:
        object_free(x->patcher);
        break;
    case NOTHING:
        break;
    }
    return nullptr;
}

plixclass *s_animated, *s_still;

void make_classes()
{
    if (s_animated)
        return;
    s_animated = class_new("animtest_animated", nullptr, nullptr, (long)sizeof(t_animated), nullptr, 0);
    class_addmethod(s_animated, PLIX_METHOD(animated_animate), "animate", A_CANT, 0);
    class_register(csym_nobox, s_animated);
    s_still = class_new("animtest_still", nullptr, nullptr, (long)sizeof(t_animated), nullptr, 0);
    class_register(csym_nobox, s_still);
}

t_animated *animated_new(const char *name, bool animates = true)
{
    auto *x = static_cast<t_animated *>(object_alloc(animates ? s_animated : s_still));
    x->name = name;
    x->act = NOTHING;
    x->other = nullptr;
    x->animator = nullptr;
    x->patcher = nullptr;
    x->acted = 0;
    return x;
}

std::vector<std::string> names_heard()
{
    std::vector<std::string> out;
    for (const heard &h : g_heard)
        out.push_back(h.who);
    return out;
}

struct Animator : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_jpatcheranimator *a = nullptr;
    std::vector<t_animated *> objects;
    double t0 = 0, t1 = 0; // the clock just before and just after the tasks were added

    void SetUp() override
    {
        make_classes();
        g_heard.clear();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        a = jpatcheranimator_get(p);
        ASSERT_NE(a, nullptr);
    }
    void TearDown() override
    {
        if (p)
            object_free(p);
        for (t_animated *o : objects)
            object_free(o);
    }
    t_animated *add(const char *name, double duration, bool animates = true)
    {
        t_animated *o = animated_new(name, animates);
        objects.push_back(o);
        o->animator = a;
        jpatcheranimator_addtask(a, o, (void *)name, duration);
        return o;
    }
    void begin() { t0 = systimer_gettime(); }
    void end() { t1 = systimer_gettime(); }
};

TEST_F(Animator, ATaskHearsItsProgressUntilItsLastCallThenIsGone)
{
    begin();
    add("a", 100);
    end();
    // The ticks 33 ms apart from the start; the progress is the share of the duration gone (the task started
    // somewhere between t0 and t1).
    struct {
        double at;
        long done;
        double progress;
    } cases[] = {{0, 0, 0}, {33, 0, 0.33}, {66, 0, 0.66}, {99, 0, 0.99}, {100, 1, 1.0}};
    for (const auto &k : cases) {
        g_heard.clear();
        const long more = jpatcheranimator_tick(a, t1 + k.at);
        ASSERT_EQ(g_heard.size(), 1u) << "at " << k.at;
        EXPECT_EQ(g_heard[0].done, k.done) << "at " << k.at;
        EXPECT_EQ(g_heard[0].duration, 100);
        if (k.done) {
            EXPECT_EQ(g_heard[0].progress, 1.0);
        } else {
            EXPECT_GE(g_heard[0].progress, k.progress - 1e-9) << "at " << k.at;
            EXPECT_LE(g_heard[0].progress, k.progress + (t1 - t0) / 100 + 1e-9) << "at " << k.at;
        }
        EXPECT_EQ(more, k.done ? 0 : 1) << "ticking on while the task runs, at " << k.at;
        EXPECT_DOUBLE_EQ(jpatcheranimator_gettime(a), t1 + k.at);
    }
    EXPECT_EQ(jpatcheranimator_taskcount(a), 0);
    g_heard.clear();
    EXPECT_EQ(jpatcheranimator_tick(a, t1 + 500), 0);
    EXPECT_TRUE(g_heard.empty()) << "a finished task is not called again";
}

TEST_F(Animator, NoDurationOneLastCallAndNoMethodNoCall)
{
    struct {
        const char *what;
        double duration;
        bool animates;
        size_t calls;
    } cases[] = {{"duration 0", 0, true, 1}, {"no animate method", 100, false, 0}};
    for (const auto &k : cases) {
        g_heard.clear();
        add(k.what, k.duration, k.animates);
        EXPECT_EQ(jpatcheranimator_taskcount(a), 1) << k.what;
        EXPECT_EQ(jpatcheranimator_tick(a, systimer_gettime()), 0) << k.what;
        ASSERT_EQ(g_heard.size(), k.calls) << k.what;
        if (k.calls) {
            EXPECT_EQ(g_heard[0].done, 1);
            EXPECT_EQ(g_heard[0].progress, 1.0);
        }
        EXPECT_EQ(jpatcheranimator_taskcount(a), 0) << k.what << ": gone after one tick";
    }
}

TEST_F(Animator, TasksAreCalledInOrderAndCancellingRemovesEveryTaskOfTheObject)
{
    t_animated *x = add("x", 1000);
    add("y", 1000);
    jpatcheranimator_addtask(a, x, (void *)"x", 2000); // a second task of x
    add("z", 1000);
    const double now = systimer_gettime();
    jpatcheranimator_tick(a, now);
    EXPECT_EQ(names_heard(), (std::vector<std::string>{"x", "y", "x", "z"}));
    jpatcheranimator_canceltasks(a, x);
    EXPECT_EQ(jpatcheranimator_taskcount(a), 2);
    g_heard.clear();
    EXPECT_EQ(jpatcheranimator_tick(a, now + 33), 1);
    EXPECT_EQ(names_heard(), (std::vector<std::string>{"y", "z"}));
    jpatcheranimator_canceltasks(a, objects[1]);
    jpatcheranimator_canceltasks(a, objects[2]);
    g_heard.clear();
    EXPECT_EQ(jpatcheranimator_tick(a, now + 66), 0) << "the last task cancelled: the tick finds none and stops";
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(Animator, CallsMayCancelOrAddTasksUnderTheTick)
{
    t_animated *first = add("first", 1000);
    t_animated *second = add("second", 1000);
    t_animated *added = animated_new("added");
    objects.push_back(added);
    first->act = CANCEL_OTHER;
    first->other = second;
    second->act = NOTHING;
    const double now = systimer_gettime();
    // first cancels second before its turn: second is not called.
    jpatcheranimator_tick(a, now);
    EXPECT_EQ(names_heard(), (std::vector<std::string>{"first"}));
    // A task added under the tick waits for the next one.
    first->acted = 0;
    first->act = ADD_OTHER;
    first->other = added;
    g_heard.clear();
    jpatcheranimator_tick(a, now + 33);
    EXPECT_EQ(names_heard(), (std::vector<std::string>{"first"}));
    g_heard.clear();
    jpatcheranimator_tick(a, now + 66);
    EXPECT_EQ(names_heard(), (std::vector<std::string>{"first", "added"}));
    EXPECT_EQ(jpatcheranimator_taskcount(a), 2);
}

TEST_F(Animator, ACallThatFreesThePatcherEndsTheTick)
{
    t_animated *killer = add("killer", 1000);
    add("after", 1000);
    killer->act = FREE_PATCHER;
    killer->patcher = p;
    p = nullptr; // freed by the call
    EXPECT_EQ(jpatcheranimator_tick(a, systimer_gettime()), 0);
    EXPECT_EQ(names_heard(), (std::vector<std::string>{"killer"})) << "the animator went with its patcher";
}

TEST_F(Animator, ThePatcherKeepsOneAnimatorInItsExtraTable)
{
    EXPECT_EQ(jpatcheranimator_get(p), a);
    EXPECT_EQ(jpatcheranimator_find(p), a);
    object *stored = nullptr;
    ASSERT_EQ(object_obex_lookup(p, gensym("##patcheranimator##"), &stored), 0);
    EXPECT_EQ(stored, (object *)a);
    t_jpatcher *other = test_patcher_new();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(jpatcheranimator_find(other), nullptr) << "made on first use only";
    EXPECT_EQ(jpatcheranimator_step(other, systimer_gettime()), 0);
    EXPECT_EQ(jpatcheranimator_find(other), nullptr) << "a step does not make one";
    t_jpatcheranimator *b = jpatcheranimator_get(other);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    // Freed with its patcher while a task still runs (the sanitized build checks nothing is left behind).
    t_animated *o = animated_new("o");
    objects.push_back(o);
    jpatcheranimator_addtask(b, o, (void *)"o", 1000);
    object_free(other);
}

TEST_F(Animator, ACordWiggleIsATaskOfItsPatchersAnimator)
{
    t_testbox *ta = testbox_new(p, 10, 10, 1, 1), *tb = testbox_new(p, 10, 100, 1, 0);
    ASSERT_TRUE(ta && tb);
    t_jpatchline *l = test_connect(p, &ta->tb_box, 0, &tb->tb_box, 0);
    ASSERT_NE(l, nullptr);
    jpatchline_wiggle(l, 200);
    ASSERT_NE(l->l_animation, nullptr);
    EXPECT_EQ(jpatcheranimator_taskcount(a), 1);
    // Freeing the cord while it wiggles cancels its task.
    object_free(l);
    EXPECT_EQ(jpatcheranimator_taskcount(a), 0);
    EXPECT_EQ(jpatcheranimator_tick(a, systimer_gettime()), 0);
}

} // namespace

} // namespace jpatcheranimator_test
