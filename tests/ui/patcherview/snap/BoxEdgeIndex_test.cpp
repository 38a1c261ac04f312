// The canvas's index of box edges: what it hands the snap gives the answer the whole patcher would give, for
// random boxes, references and changed sets, before and after a gesture moved some boxes; it is built once and
// put right by the moves of a gesture, and dropped by any other change.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/mouse/mousefixture_helper.h"
#include "ui/patcherview/snap/BoxEdgeIndex.h"

#include <random>
#include <unordered_set>
#include <vector>

namespace BoxEdgeIndex_tests {
namespace {

class BoxEdgeIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override { object_free(patcher); }

    /* Every box of the patcher, in list order, that meets the visible area and is not changed. */
    std::vector<BoxSnapBox> everyBox(const t_rect &visible, const std::unordered_set<const void *> &changed)
    {
        std::vector<BoxSnapBox> all;
        long order = 0;
        for (auto *b = (t_jbox *)linklist_getindex(patcher->p_boxes, 0); b; b = jbox_get_nextobject(b), order++) {
            const t_rect r = mousetest_rect(b);
            if (changed.count(b) || r.x > visible.x + visible.width || r.x + r.width < visible.x ||
                r.y > visible.y + visible.height || r.y + r.height < visible.y)
                continue;
            all.push_back({r, order, b});
        }
        return all;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    t_jpatcher *patcher = nullptr;
};

void expectSame(const BoxSnapAnswer &a, const BoxSnapAnswer &b)
{
    EXPECT_DOUBLE_EQ(a.dL, b.dL);
    EXPECT_DOUBLE_EQ(a.dT, b.dT);
    EXPECT_DOUBLE_EQ(a.dR, b.dR);
    EXPECT_DOUBLE_EQ(a.dB, b.dB);
    EXPECT_EQ(a.xAnchor, b.xAnchor);
    EXPECT_EQ(a.yAnchor, b.yAnchor);
    EXPECT_EQ(a.vertical.shown, b.vertical.shown);
    EXPECT_DOUBLE_EQ(a.vertical.y0, b.vertical.y0);
    EXPECT_DOUBLE_EQ(a.vertical.y1, b.vertical.y1);
    EXPECT_EQ(a.horizontal.shown, b.horizontal.shown);
    EXPECT_DOUBLE_EQ(a.horizontal.x0, b.horizontal.x0);
    EXPECT_DOUBLE_EQ(a.horizontal.x1, b.horizontal.x1);
}

TEST_F(BoxEdgeIndexTest, WhatItGathersSnapsAsTheWholePatcherWould)
{
    std::mt19937 rng(20);
    std::uniform_int_distribution<int> pos(0, 120), size(1, 12), pick(0, 399), widePick(0, 39);
    std::vector<t_jbox *> boxes;
    // Coordinates on a coarse lattice (edges often line up exactly), some boxes wide enough to leave the scan.
    for (int i = 0; i < 400; i++) {
        const double w = widePick(rng) == 0 ? 300 + 5 * size(rng) : 5 * size(rng);
        boxes.push_back(&mousetestbox_new(patcher, 5 * pos(rng) - 100, 5 * pos(rng) - 100, w, 5 * size(rng))->b);
    }
    BoxEdgeIndex index;
    const t_rect visible{-50, -80, 480, 420};
    const int flagsOf[] = {boxsnap_left | boxsnap_top | boxsnap_move, boxsnap_right, boxsnap_bottom | boxsnap_left,
                           boxsnap_top | boxsnap_right};
    BoxSnapSettings settings;
    settings.objects = true;
    int snapped = 0;
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 300; i++) {
            SCOPED_TRACE(testing::Message() << "round " << round << " request " << i);
            std::unordered_set<const void *> changed;
            t_jbox *ref = boxes[(size_t)pick(rng)];
            changed.insert(ref);
            if (i % 3 == 0)
                changed.insert(boxes[(size_t)pick(rng)]);
            BoxSnapRequest rq;
            rq.start = mousetest_rect(ref);
            rq.start.x += (pick(rng) % 13) - 6; // the step's own offset, often off the lattice
            rq.start.y += (pick(rng) % 13) - 6;
            rq.flags = flagsOf[i % 4];
            settings.distance = i % 5 == 0 ? 0 : 3;
            std::vector<BoxSnapBox> gathered;
            index.gather(patcher, csym_patching_rect, nullptr, rq.start, settings.distance, visible, changed, gathered);
            const BoxSnapAnswer fromIndex = boxsnap_snap(rq, settings, gathered, {});
            const BoxSnapAnswer fromAll = boxsnap_snap(rq, settings, everyBox(visible, changed), {});
            expectSame(fromIndex, fromAll);
            snapped += fromAll.xAnchor || fromAll.yAnchor;
            if (HasFailure())
                return;
        }
        // A gesture moves some boxes: the index puts them right without a rebuild.
        const int builds = index.getBuildCount();
        std::vector<t_jbox *> moved;
        for (int k = 0; k < 10; k++) {
            t_jbox *b = boxes[(size_t)pick(rng)];
            const t_rect r = mousetest_rect(b);
            jbox_setrect(b, csym_patching_rect, r.x + 5 * (pick(rng) % 9) - 20, r.y + 5, r.width, r.height);
            moved.push_back(b);
        }
        index.gestureEnded(moved);
        std::vector<BoxSnapBox> unused;
        index.gather(patcher, csym_patching_rect, nullptr, mousetest_rect(boxes[0]), 3, visible, {}, unused);
        EXPECT_EQ(index.getBuildCount(), builds);
        EXPECT_TRUE(index.isConsistent());
    }
    EXPECT_GT(snapped, 100) << "the layout must give the searches something to find";
}

TEST_F(BoxEdgeIndexTest, AChangeOutsideAGestureOrTooManyMovedBoxesRebuildIt)
{
    t_jbox *a = &mousetestbox_new(patcher, 100, 100, 40, 20)->b;
    t_jbox *b = &mousetestbox_new(patcher, 300, 100, 40, 20)->b;
    BoxEdgeIndex index;
    const t_rect visible{0, 0, 1000, 1000};
    std::vector<BoxSnapBox> got;
    index.gather(patcher, csym_patching_rect, nullptr, {101, 300, 40, 20}, 3, visible, {}, got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, a);
    EXPECT_EQ(index.getBuildCount(), 1);
    index.boxNotice(true); // a gesture's own move: kept
    EXPECT_TRUE(index.isBuilt());
    // Another box moves outside any gesture: dropped, and the next gather sees where it is now.
    jbox_setrect(b, csym_patching_rect, 102, 500, 40, 20);
    index.boxNotice(false);
    EXPECT_FALSE(index.isBuilt());
    index.gather(patcher, csym_patching_rect, nullptr, {101, 300, 40, 20}, 3, visible, {}, got);
    EXPECT_EQ(index.getBuildCount(), 2);
    EXPECT_EQ(got.size(), 2u);
    // Another kind of rectangle builds it again; so does a gesture that moved more boxes than it puts right.
    index.gather(patcher, csym_presentation_rect, nullptr, {101, 300, 40, 20}, 3, visible, {}, got);
    EXPECT_EQ(index.getBuildCount(), 3);
    std::vector<t_jbox *> many(100, a);
    index.gestureEnded(many);
    EXPECT_FALSE(index.isBuilt());
    // Boxes the shown test refuses are never handed over.
    index.gather(
        patcher, csym_patching_rect, [&](t_jbox *x) { return x != a; }, {101, 300, 40, 20}, 3, visible, {}, got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, b);
}

} // namespace
} // namespace BoxEdgeIndex_tests
