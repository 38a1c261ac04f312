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

t_jbox *object_box(t_jpatcher *p, const char *text)
{
    t_dictionary *bd = dictionary_new(), *d = dictionary_new();
    dictionary_appendsym(bd, gensym("plixclass"), gensym("newobj"));
    dictionary_appendsym(bd, gensym("text"), gensym(text));
    dictionary_appenddictionary(d, gensym("box"), (object *)bd);
    atom arg, rv;
    atom_setobj(&arg, d);
    atom_setobj(&rv, nullptr);
    const t_plixerr err = jpatcher_newobject(p, gensym("newobject"), 1, &arg, &rv);
    object_free(d);
    return err == 0 ? (t_jbox *)atom_getobj(&rv) : nullptr;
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
