// The patcher's window rectangle given to its first view or stored, and object boxes laid out again when the
// patcher's tall-box setting changes.
#include <gtest/gtest.h>

#include "patcher/document/views_helper.h"
#include "patcher/patcher_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <vector>

namespace jpatcher_windowrect_test {

namespace {

class WindowRect : public ::testing::Test {
protected:
    void SetUp() override
    {
        testbox_setup();
        views_on();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        p->p_defrect = t_rect{1, 2, 300, 200};
    }
    void TearDown() override
    {
        views_off();
        if (p)
            object_free(p);
    }
    fakeview *view(t_rect now)
    {
        fakeview *v = fakeview_new(p);
        if (v)
            v->rect[0] = now.x, v->rect[1] = now.y, v->rect[2] = now.width, v->rect[3] = now.height;
        return v;
    }
    t_jpatcher *p = nullptr;
};

void expect_rect(const t_rect &r, const t_rect &want)
{
    EXPECT_DOUBLE_EQ(r.x, want.x);
    EXPECT_DOUBLE_EQ(r.y, want.y);
    EXPECT_DOUBLE_EQ(r.width, want.width);
    EXPECT_DOUBLE_EQ(r.height, want.height);
}

TEST_F(WindowRect, SettingGoesToTheFirstViewElseIsStored)
{
    jpatcher_setrect(p, 5, 6, 70, 80);
    expect_rect(p->p_defrect, t_rect{5, 6, 70, 80});

    fakeview *first = view(t_rect{0, 0, 10, 10});
    fakeview *second = view(t_rect{0, 0, 10, 10});
    ASSERT_TRUE(first && second);
    atom av[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(av + i, 100. + i);
    ASSERT_EQ(object_attr_setvalueof(p, gensym("rect"), 4, av), 0);   // the attribute goes the same way
    EXPECT_EQ(std::vector<double>(first->rect, first->rect + 4), (std::vector<double>{100, 101, 102, 103}));
    EXPECT_EQ(std::vector<double>(second->rect, second->rect + 4), (std::vector<double>{0, 0, 10, 10}));
    expect_rect(p->p_defrect, t_rect{5, 6, 70, 80});
}

// Read back: the first view in a window answers, the rectangle it would save or the one it shows by the flag;
// views outside a window (inside a box) are passed over; with none in a window the stored rectangle.
TEST_F(WindowRect, ReadingAsksTheFirstViewInAWindowElseTheStoredRectangle)
{
    object window;   // only its address matters: the holder a view answers
    struct ViewSetup {
        bool inWindow;
        t_rect shown, saved;
    };
    struct Case {
        const char *name;
        std::vector<ViewSetup> views;
        t_rect current, saved;
    } cases[] = {
        {"no view", {}, {1, 2, 300, 200}, {1, 2, 300, 200}},
        {"a view in a box only", {{false, {5, 5, 50, 50}, {6, 6, 60, 60}}}, {1, 2, 300, 200}, {1, 2, 300, 200}},
        {"one view in a window",
         {{true, {120, 90, 420, 300}, {120, 70, 420, 320}}},
         {120, 90, 420, 300},
         {120, 70, 420, 320}},
        {"the first in a window after one in a box",
         {{false, {5, 5, 50, 50}, {6, 6, 60, 60}},
          {true, {10, 20, 30, 40}, {11, 21, 31, 41}},
          {true, {70, 80, 90, 100}, {71, 81, 91, 101}}},
         {10, 20, 30, 40},
         {11, 21, 31, 41}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (fakeview *v : std::vector<fakeview *>(fakeviews()))
            object_free(v);
        for (const ViewSetup &s : c.views) {
            fakeview *v = view(s.shown);
            ASSERT_NE(v, nullptr);
            v->holder = s.inWindow ? &window : nullptr;
            v->saverect[0] = s.saved.x, v->saverect[1] = s.saved.y;
            v->saverect[2] = s.saved.width, v->saverect[3] = s.saved.height;
        }
        t_rect r = {-1, -1, -1, -1};
        ASSERT_EQ(jpatcher_getrect_imp(p, &r, 0), 0);
        expect_rect(r, c.current);
        r = {-1, -1, -1, -1};
        ASSERT_EQ(jpatcher_getrect_imp(p, &r, 1), 0);
        expect_rect(r, c.saved);
        // The patcher's "rect" attribute reads the rectangle shown.
        double vals[4] = {0, 0, 0, 0};
        ASSERT_EQ(object_attr_getdouble_array(p, gensym("rect"), 4, vals), 4);
        expect_rect(t_rect{vals[0], vals[1], vals[2], vals[3]}, c.current);
    }
    // Nothing to read from or into.
    t_rect r = {7, 7, 7, 7};
    EXPECT_EQ(jpatcher_getrect_imp(nullptr, &r, 1), -1);
    expect_rect(r, t_rect{7, 7, 7, 7});
    EXPECT_EQ(jpatcher_getrect_imp(p, nullptr, 0), -1);
    EXPECT_EQ(jpatcher_getrect_imp(p, nullptr, 1), -1);
}

TEST_F(WindowRect, TallnewobjLaysOutObjectBoxesOnly)
{
    p->p_visviews = 1;   // shown: the boxes measure themselves
    t_jbox *obj = object_box(p, "t b b");
    t_testbox *other = testbox_new(p, 10, 100, 1, 1);
    ASSERT_TRUE(obj && other);
    ASSERT_NE(test_connect(p, &other->tb_box, 0, obj, 0), nullptr);
    // Heights no layout would give: each box that lays itself out again takes a size it accepts.
    obj->b_patching_rect.height = 1;
    other->tb_box.b_patching_rect.height = 1;
    const t_rect before = obj->b_patching_rect;
    object_attr_setlong(p, gensym("tallnewobj"), 1);
    EXPECT_EQ(p->p_tallnewobj, 1);
    EXPECT_GE(obj->b_patching_rect.height, 10) << "the object box was laid out again";
    EXPECT_DOUBLE_EQ(obj->b_patching_rect.x, before.x);
    EXPECT_DOUBLE_EQ(obj->b_patching_rect.y, before.y);
    EXPECT_DOUBLE_EQ(other->tb_box.b_patching_rect.height, 1) << "only object boxes are laid out";
    // A box of another patcher is not touched; asked again, the laid-out box stays as it is.
    const double laidout = obj->b_patching_rect.height;
    obj->b_patching_rect.height = 1;
    t_jpatcher *q = test_patcher_new();
    ASSERT_NE(q, nullptr);
    jpatcher_updatetallnewobj(obj, q);
    EXPECT_DOUBLE_EQ(obj->b_patching_rect.height, 1);
    object_free(q);
    jpatcher_updatetallnewobj(obj, p);
    jpatcher_updatetallnewobj(obj, p);
    EXPECT_DOUBLE_EQ(obj->b_patching_rect.height, laidout);
    p->p_visviews = 0;
}

} // namespace

} // namespace jpatcher_windowrect_test
