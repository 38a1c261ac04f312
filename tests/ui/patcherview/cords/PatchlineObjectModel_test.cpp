// The object-backed cord model against a real cord between two test boxes: its ends and port numbers, its
// points, its hidden flag both ways, and its hit test: the segment it answers (none for a cord without ends, whose
// path is empty), and a test the cord cannot answer counting as no hit.
#include <gtest/gtest.h>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/cords/PatchlineObjectModel.h"
#include "../../../patcher/patcher_helper.h"

namespace PatchlineObjectModel_tests {
namespace {

/* A stand-in for a cord whose hit test always fails. */
t_plixerr failingcord_hittest(object *, symbol *, long, atom *, atom *)
{
    return -1;
}

object *failingcord_new()
{
    static plixclass *c;
    if (!c) {
        c = class_new("cordmodel_failingcord", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(failingcord_hittest), "hittest", A_GIMMEBACK, 0);
        class_register(gensym("nobox"), c);
    }
    return static_cast<object *>(object_alloc(c));
}

struct RealCord : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_testbox *a = nullptr, *b = nullptr;
    t_jpatchline *cord = nullptr;
    void SetUp() override
    {
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        a = testbox_new(p, 10, 10, 1, 2);
        b = testbox_new(p, 10, 100, 3, 1);
        ASSERT_TRUE(a && b);
        cord = test_connect(p, &a->tb_box, 1, &b->tb_box, 2);
        ASSERT_NE(cord, nullptr);
    }
    void TearDown() override
    {
        if (p)
            object_free(p);
    }
};

TEST_F(RealCord, ModelReadsTheCordsEndsPointsAndHiddenFlag)
{
    PatchlineObjectModel model((object *)cord, nullptr);
    EXPECT_EQ(model.getCordObject(), (void *)cord);
    EXPECT_EQ(model.getBox1(), (void *)&a->tb_box);
    EXPECT_EQ(model.getBox2(), (void *)&b->tb_box);
    EXPECT_EQ(model.getOutletNum(), 1);
    EXPECT_EQ(model.getInletNum(), 2);
    const auto points = model.getAllPoints();
    ASSERT_EQ(points.size(), 2u);   // start and end, no midpoints
    EXPECT_LT(points[0].y, points[1].y);
    EXPECT_TRUE(model.getMidpoints().empty());
    EXPECT_FALSE(model.isHidden());
    model.setHidden(true);
    EXPECT_TRUE(model.isHidden());
    model.setHidden(false);
    EXPECT_FALSE(model.isHidden());
    // The outline for the hover shadow follows the points.
    EXPECT_TRUE(model.getStrokedPath().contains(points[0].toFloat().translated(0, 1)));
}

TEST_F(RealCord, HitTestsAnswerTheCordsSegmentAndOneItCannotAnswerIsNoHit)
{
    PatchlineObjectModel model((object *)cord, nullptr);
    double sx = 0, sy = 0;
    ASSERT_EQ(jpatchline_getstartpoint(cord, &sx, &sy), 0);
    long segment = 42;
    EXPECT_TRUE(model.hitTest((float)sx - 3, (float)sy - 3, 6, 6, segment)) << "around the start";
    EXPECT_EQ(segment, 0);
    segment = 42;
    EXPECT_TRUE(model.hitTest(300, 300, 6, 6, segment)) << "far away: answered, no segment";
    EXPECT_EQ(segment, -1);
    // Without either end the cord's path is empty: answered, no segment.
    t_jbox *box1 = cord->l_box1, *box2 = cord->l_box2;
    cord->l_box1 = cord->l_box2 = nullptr;
    jpatchline_freepath(cord);
    segment = 42;
    EXPECT_TRUE(model.hitTest(0, 0, 500, 500, segment));
    EXPECT_EQ(segment, -1);
    cord->l_box1 = box1, cord->l_box2 = box2;
    jpatchline_freepath(cord);
    // A cord whose hit test fails is no hit, and the segment is left alone.
    PatchlineObjectModel failing(failingcord_new(), nullptr);
    segment = 42;
    EXPECT_FALSE(failing.hitTest(0, 0, 500, 500, segment));
    EXPECT_EQ(segment, 42);
    object_free(static_cast<object *>(failing.getCordObject()));
}

} // namespace
} // namespace PatchlineObjectModel_tests
