// Box-list filters and snapping: which boxes each filter keeps and in what order, the near-to tests at their
// boundaries, snapping of points to boxes, cords and the grid, offsets of new boxes, spans, neighbours and
// the boxes found below a set. Patchers are built from test boxes at chosen rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/patcher_helper.h"

#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher.h"

namespace {

std::vector<atom> box_atoms(const std::vector<t_jbox *> &boxes)
{
    std::vector<atom> v(boxes.size());
    for (size_t i = 0; i < boxes.size(); i++)
        atom_setobj(&v[i], boxes[i]);
    return v;
}

std::vector<t_jbox *> boxes_of(long count, const atom *argv)
{
    std::vector<t_jbox *> v;
    for (long i = 0; i < count; i++)
        v.push_back(static_cast<t_jbox *>(atom_getobj(argv + i)));
    return v;
}

long odd_tag_selector(t_jbox *b, void *record)
{
    const std::vector<t_jbox *> &keep = *static_cast<const std::vector<t_jbox *> *>(record);
    for (t_jbox *k : keep)
        if (k == b)
            return 1;
    return 0;
}

class Snap : public ::testing::Test {
protected:
    void SetUp() override
    {
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override { object_free(p); }
    t_jbox *box(double x, double y)
    {
        t_testbox *t = testbox_new(p, x, y, 1, 1);
        EXPECT_NE(t, nullptr);
        return &t->tb_box;
    }
    t_jpatcher *p = nullptr;
};

TEST_F(Snap, SelectorKeepsAcceptedBoxesInOrderAndDropsNullAtoms)
{
    t_jbox *a = box(10, 10), *b = box(20, 20), *c = box(30, 30), *d = box(40, 40);
    std::vector<atom> list = box_atoms({a, b, nullptr, c, d, b});
    std::vector<t_jbox *> keep = {b, d};
    long count = static_cast<long>(list.size());
    ASSERT_EQ(jpatcher_apply_selector(nullptr, odd_tag_selector, &keep, &count, list.data()), 0);
    EXPECT_EQ(boxes_of(count, list.data()), (std::vector<t_jbox *>{b, d, b}));

    // a count of 0 reads nothing; null selector, count or array are refused
    long zero = 0;
    EXPECT_EQ(jpatcher_apply_selector(nullptr, odd_tag_selector, &keep, &zero, list.data()), 0);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(jpatcher_apply_selector(nullptr, nullptr, &keep, &count, list.data()), -1);
    EXPECT_EQ(jpatcher_apply_selector(nullptr, odd_tag_selector, &keep, nullptr, list.data()), -1);
    EXPECT_EQ(jpatcher_apply_selector(nullptr, odd_tag_selector, &keep, &count, nullptr), -1);
}

}  // namespace
