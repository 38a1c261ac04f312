// The membership index kept beside a patcher's box and cord lists answers exactly as the plain walks over the
// lists do: which boxes and cords are linked, and each box's cords in list order, on random patchers whose
// boxes and cords are made, freed, reordered, re-ended and moved between the questions. Its own consistency
// check runs after every step too.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "patcher/patcher_helper.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/cords/jpatchline_place.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"

namespace jpatcher_members_test {

namespace {

std::vector<void *> items(t_linklist *l)
{
    std::vector<void *> v;
    for (long i = 0; l && i < linklist_getsize(l); i++)
        if (void *item = linklist_getindex(l, i))
            v.push_back(item);
    return v;
}

/* The cords of b by the plain walk of the cord list. */
std::vector<t_jpatchline *> cords_plain(t_jpatcher *p, t_jbox *b)
{
    std::vector<t_jpatchline *> v;
    for (void *item : items(p->p_lines)) {
        auto *l = static_cast<t_jpatchline *>(item);
        if (l->l_box1 == b || l->l_box2 == b)
            v.push_back(l);
    }
    return v;
}

/* A cord from outlet o of a with its far end still open, as a drag begins one. */
t_jpatchline *open_cord(t_jpatcher *p, t_jbox *a, long o)
{
    atom av[5];
    atom_setobj(av, p);
    atom_setobj(av + 1, a);
    atom_setlong(av + 2, o);
    atom_setobj(av + 3, nullptr);
    atom_setlong(av + 4, 0);
    return static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
}

class Members : public ::testing::Test {
protected:
    void SetUp() override
    {
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override { object_free(p); }

    /* Every answer of the index against the walks; the boxes asked about include freed ones. */
    void agree(const std::string &step)
    {
        jpatcher_members_check(p);
        const std::vector<void *> boxes = items(p->p_boxes), lines = items(p->p_lines);
        for (void *b : asked) {
            const bool linked = std::find(boxes.begin(), boxes.end(), b) != boxes.end();
            EXPECT_EQ(jpatcher_hasbox(p, b), linked) << step;
            EXPECT_EQ(jpatcher_cordsof(p, static_cast<t_jbox *>(b)), cords_plain(p, static_cast<t_jbox *>(b)))
                << step;
        }
        for (void *l : lines) {
            EXPECT_TRUE(jpatcher_hascord(p, l)) << step;
        }
        for (void *l : gone) {
            const bool linked = std::find(lines.begin(), lines.end(), l) != lines.end();
            EXPECT_EQ(jpatcher_hascord(p, l), linked) << step;   // an address may be a new cord's again
        }
        EXPECT_FALSE(jpatcher_hasbox(p, nullptr));
        EXPECT_FALSE(jpatcher_hascord(p, nullptr));
        EXPECT_TRUE(jpatcher_cordsof(p, nullptr).empty());
    }

    t_jpatcher *p = nullptr;
    std::vector<void *> asked;   /* every box made, freed or not */
    std::vector<void *> gone;    /* cords freed */
};

TEST_F(Members, AnswersAsTheWalksDoWhateverIsMadeFreedOrMoved)
{
    std::mt19937 rng(4711);
    auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    std::vector<t_jbox *> boxes;
    auto live_boxes = [this] {
        std::vector<t_jbox *> v;
        for (void *b : items(p->p_boxes))
            v.push_back(static_cast<t_jbox *>(b));
        return v;
    };
    auto live_cords = [this] {
        std::vector<t_jpatchline *> v;
        for (void *l : items(p->p_lines))
            v.push_back(static_cast<t_jpatchline *>(l));
        return v;
    };
    size_t most = 0;
    for (int step = 0; step < 600; step++) {
        std::vector<t_jbox *> bs = live_boxes();
        std::vector<t_jpatchline *> ls = live_cords();
        // About a dozen boxes, and cords among them that come and go.
        const int op = bs.size() < 3 || (bs.size() < 12 && pick(2) == 0) ? 0 : 1 + (int)pick(7);
        std::string what;
        if (op == 0) {
            const double x = (double)pick(400), y = (double)pick(400);
            t_testbox *t = testbox_new(p, x, y, 2, 2);
            ASSERT_NE(t, nullptr);
            asked.push_back(&t->tb_box);
            what = "make a box";
        } else if (op == 1 || op == 2) {
            t_jbox *a = bs[pick(bs.size())], *b = bs[pick(bs.size())];
            const long o = (long)pick(2), i = (long)pick(2);
            test_connect(p, a, o, b, i);
            what = "connect";
        } else if (op == 3 && !ls.empty()) {
            t_jpatchline *l = ls[pick(ls.size())];
            gone.push_back(l);
            object_free(l);
            what = "free a cord";
        } else if (op == 4 && bs.size() > 8) {
            t_jbox *b = bs[pick(bs.size())];
            for (t_jpatchline *l : cords_plain(p, b))
                gone.push_back(l);
            object_free(b);
            what = "free a box with its cords";
        } else if (op == 5 && ls.size() > 1) {
            t_jpatchline *l = ls[pick(ls.size())];
            ASSERT_EQ(jpatchline_setplace(l, (t_atom_long)pick(ls.size())), PLIX_ERR_NONE);
            what = "move a cord in the list";
        } else if (op == 6) {
            t_jbox *from = bs[pick(bs.size())];
            t_jpatchline *l = open_cord(p, from, (long)pick(2));
            ASSERT_NE(l, nullptr);
            agree("step " + std::to_string(step) + ": a cord with an open end");
            t_jbox *to = bs[pick(bs.size())];
            const long i = (long)pick(2);
            if (jpatchline_completeconnection(l, to, i) != PLIX_ERR_NONE) {
                gone.push_back(l);
                object_free(l);
            }
            what = "complete an open cord";
        } else if (op == 7) {
            t_jbox *b = bs[pick(bs.size())];
            const double x = (double)pick(400), y = (double)pick(400);
            jbox_setrect(b, gensym("patching_rect"), x, y, 40, 20);
            what = "move a box";
        }
        agree("step " + std::to_string(step) + ": " + what);
        if (HasFailure())
            return;
        most = std::max(most, items(p->p_lines).size());
    }
    EXPECT_GT(most, 10u) << "the walk made a patcher with cords to ask about";
}

TEST_F(Members, TheNextCordOfACordIsTheOneAfterItInTheList)
{
    std::vector<t_jbox *> bs;
    for (int i = 0; i < 4; i++)
        bs.push_back(&testbox_new(p, 20. + 60. * i, 20, 2, 2)->tb_box);
    for (int i = 0; i < 3; i++)
        ASSERT_NE(test_connect(p, bs[(size_t)i], 0, bs[(size_t)i + 1], 0), nullptr);
    std::vector<void *> order = items(p->p_lines);
    ASSERT_EQ(order.size(), 3u);
    ASSERT_EQ(jpatchline_setplace((t_jpatchline *)order[2], 0), PLIX_ERR_NONE);
    order = items(p->p_lines);
    // Forward from the first, from a cord in the middle, and from the last; asked twice, the answer stays.
    for (size_t i = 0; i < order.size(); i++)
        for (int again = 0; again < 2; again++)
            EXPECT_EQ((void *)jpatchline_get_nextline((t_jpatchline *)order[i]),
                      i + 1 < order.size() ? order[i + 1] : nullptr);
    std::vector<void *> walked;
    for (t_jpatchline *l = (t_jpatchline *)order[0]; l; l = jpatchline_get_nextline(l))
        walked.push_back(l);
    EXPECT_EQ(walked, order);
}

} // namespace

} // namespace jpatcher_members_test
