// The animations of cords: the curve animation's durations and progress (none at start-up), a cord's wiggle
// run by its patcher's animator to the end, the retraction and freeing of an abandoned cord, and what the
// path builder draws meanwhile (the moving end slid in from its old place, the wiggle across a straight cord).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/memory/sysmem.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"

namespace jpatchline_animate_test {

namespace {

constexpr double LATER = 1e15;   // a time after every animation has ended

/* The cord notices the test's view heard; what counts here is how many are "linechanged". */
std::vector<std::string> g_cord_notices;

long linechanged_heard()
{
    return (long)std::count(g_cord_notices.begin(), g_cord_notices.end(), "linechanged");
}

/* Box a's outlet centre is (103, 30), box b's inlet is reached at (309.5, 399). */
struct CordAnimation : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_jbox *a = nullptr, *b = nullptr;
    long curved = jpatchline_getcurved();
    void SetUp() override
    {
        jpatchline_curveanimation_advance(LATER);
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        t_testbox *ta = testbox_new(p, 93.5, 10, 1, 1), *tb = testbox_new(p, 300, 400, 1, 0);
        ASSERT_TRUE(ta && tb);
        a = &ta->tb_box;
        b = &tb->tb_box;
    }
    void TearDown() override
    {
        object_free(p);
        jpatchline_setcurved(curved);
        jpatchline_curveanimation_advance(LATER);
    }
    t_rect bounds(t_jpatchline *l)
    {
        jpatchline_freepath(l);
        t_rect r = {0, 0, 0, 0};
        jpatchline_getbounds(l, &r);
        return r;
    }
};

TEST_F(CordAnimation, SwitchingCurvesAnimatesForItsDurationExceptAtStartUp)
{
    struct {
        long curved;
        double duration;
    } cases[] = {{1, 1000}, {0, 500}};
    for (const auto &k : cases) {
        const double before = systimer_gettime();
        jpatchline_setcurved(k.curved);
        const double after = systimer_gettime();
        EXPECT_EQ(jpatchline_curveanimation_duration(), k.duration);
        double phase = -1;
        ASSERT_EQ(jpatchline_curveanimation_phase(&phase), 1) << "running once switched";
        EXPECT_EQ(phase, 0);
        // Halfway through by the clock: the progress is the share of the duration gone.
        EXPECT_EQ(jpatchline_curveanimation_advance(after + k.duration / 2), 1);
        ASSERT_EQ(jpatchline_curveanimation_phase(&phase), 1);
        EXPECT_GE(phase, 0.5 - 1e-9);
        EXPECT_LE(phase, 0.5 + (after - before) / k.duration + 1e-9);
        EXPECT_EQ(jpatchline_curveanimation_advance(after + k.duration), 0) << "over at its duration";
        EXPECT_EQ(jpatchline_curveanimation_phase(&phase), 0);
    }
    eventcontext_begin(EVENTCONTEXT_KIND_STARTUP, EVENTCONTEXT_VARIANT_NONE, 0, nullptr);
    jpatchline_setcurved(1);
    eventcontext_end();
    EXPECT_EQ(jpatchline_curveanimation_phase(nullptr), 0) << "no animation while starting up";
    EXPECT_EQ(jpatchline_getcurved(), 1) << "but the flag is set";
}

TEST_F(CordAnimation, AWiggleRunsUntilItsDurationThenEnds)
{
    t_jpatchline *l = test_connect(p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    object *view = cordnotice_view_new(&g_cord_notices);
    jpatcher_linkview(p, view);
    jpatchline_wiggle(l, 200);
    auto *r = static_cast<t_jpatchline_animation *>(l->l_animation);
    ASSERT_NE(r, nullptr);
    const double t = systimer_gettime();
    g_cord_notices.clear();
    EXPECT_EQ(jpatcheranimator_step(p, t + 100), 1);
    EXPECT_GE(r->a_progress, 0.5 - 1e-9);
    EXPECT_LT(r->a_progress, 0.6);
    EXPECT_EQ(linechanged_heard(), 1) << "each step redraws the cord";
    // A second wiggle replaces the first: one record, one task.
    jpatchline_wiggle(l, 200);
    EXPECT_NE(l->l_animation, nullptr);
    EXPECT_EQ(jpatcheranimator_step(p, LATER), 0);
    EXPECT_EQ(l->l_animation, nullptr) << "the record goes when the animation ends";
    EXPECT_EQ(linechanged_heard(), 2);
    EXPECT_EQ(jpatcheranimator_step(p, LATER), 0) << "nothing left to run";
    jpatcher_unlinkview(p, view);
    object_free(view);
}

TEST_F(CordAnimation, AnAbandonedCordRetractsAndIsFreed)
{
    atom av[5];
    atom_setobj(av, p), atom_setobj(av + 1, a), atom_setlong(av + 2, 0), atom_setlong(av + 3, 0),
        atom_setlong(av + 4, 0);
    auto *l = static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
    ASSERT_NE(l, nullptr);
    atom mid[4];
    atom_setfloat(mid, 103), atom_setfloat(mid + 1, 120), atom_setfloat(mid + 2, 250), atom_setfloat(mid + 3, 120);
    ASSERT_EQ(jpatchline_settrail(l, 4, mid), 0);
    const t_atom_long cords = linklist_getsize(p->p_lines);
    jpatchline_free_animated(l, 300);
    auto *r = static_cast<t_jpatchline_animation *>(l->l_animation);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->a_oldx, 250);
    EXPECT_EQ(r->a_oldy, 120);
    EXPECT_TRUE(r->a_endmoves);
    EXPECT_TRUE(r->a_freewhendone);
    EXPECT_EQ(l->l_midpoints->count, 1) << "the dangling end's point goes";
    // Halfway, the free end is drawn halfway between where it was and the remaining point (103, 120).
    r->a_progress = 0.5;
    const t_rect mid_bounds = bounds(l);
    // (250 + 103) / 2 = 176.5 lies on a half pixel already, and a cord with a free end has a margin of 3.
    EXPECT_NEAR(mid_bounds.x + mid_bounds.width, 176.5 + 3, 0.01);
    EXPECT_EQ(jpatcheranimator_step(p, LATER), 0);
    EXPECT_EQ(linklist_getsize(p->p_lines), cords - 1) << "freed when the animation ends";
}

TEST_F(CordAnimation, TheMovingEndSlidesInThenTheCordWiggles)
{
    jpatchline_setcurved(1);
    jpatchline_curveanimation_advance(LATER);
    // A vertical cord: straight at rest even with curves on.
    t_jbox *c = &testbox_new(p, 93.5, 300, 1, 0)->tb_box;
    t_jpatchline *l = test_connect(p, a, 0, c, 0);
    ASSERT_NE(l, nullptr);
    const t_rect rest = bounds(l);
    EXPECT_LE(rest.width, 5) << "a vertical cord at rest is a straight line";
    auto *r = reinterpret_cast<t_jpatchline_animation *>(sysmem_newptrclear(sizeof(t_jpatchline_animation)));
    l->l_animation = r;
    r->a_endmoves = 1;
    r->a_oldx = 403;
    r->a_oldy = 299;
    r->a_split = 0.25;
    struct {
        const char *what;
        double progress;
        double minwidth, maxwidth;
    } cases[] = {
        {"sliding: a fifth of the way in from (403, 299), so at x 343", 0.05, 238, 250},
        {"wiggling: the cord bows sideways", 0.25 + 0.75 * 0.125, 8, 80},
        {"at the end: straight again", 1.0, 0, 5},
    };
    for (const auto &k : cases) {
        r->a_progress = k.progress;
        const t_rect got = bounds(l);
        EXPECT_GE(got.width, k.minwidth) << k.what;
        EXPECT_LE(got.width, k.maxwidth) << k.what;
    }
    jpatchline_cancelanimations(l);
    EXPECT_EQ(l->l_animation, nullptr);
}

} // namespace

} // namespace jpatchline_animate_test
