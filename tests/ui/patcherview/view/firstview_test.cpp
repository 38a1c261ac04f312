// A patcher's first view: the oldest of its open views, the one its windows show first, answered alike by the
// call and the "firstview" attribute, and the next oldest once it goes. And what the patcher's own edits do
// with it: removing a grouped box in a patcher with a view dissolves the group it leaves too small in the same
// undo step, and the undo brings the group back whole. Views make real components: the suite runs as a GUI test.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/view/patcherview.h"

#include "gui_harness/GuiHarness.h"

#include <vector>

namespace firstview_tests {
namespace {

class GuiFirstView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new plix_gui_harness::Session(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);   // frees the views still open on it
    }
    /* A view of the patcher with no window of its own: the canvas alone. */
    object *newView()
    {
        atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        return (object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
    }
    /* The members of each of the patcher's groups, as box numbers of boxes. */
    std::vector<std::vector<int>> groups() const
    {
        std::vector<std::vector<int>> out;
        t_linklist *l = jpatcher_getgrouplist(patcher);
        for (long i = 0; l && i < (long)linklist_getsize(l); i++) {
            long n = 0;
            atom *av = nullptr;
            jboxgroup_getboxes((t_jboxgroup *)linklist_getindex(l, i), &n, &av);
            std::vector<int> members;
            for (long k = 0; k < n; k++)
                for (size_t j = 0; j < boxes.size(); j++)
                    if ((t_jbox *)atom_getobj(av + k) == boxes[j])
                        members.push_back((int)j);
            if (av)
                sysmem_freeptr(av);
            out.push_back(members);
        }
        return out;
    }

    static plix_gui_harness::Session *gui_;
    t_jpatcher *patcher = nullptr;
    std::vector<t_jbox *> boxes;
};

plix_gui_harness::Session *GuiFirstView::gui_ = nullptr;

TEST_F(GuiFirstView, IsTheOldestOpenViewAndTheNextOldestWhenItGoes)
{
    EXPECT_EQ(jpatcher_get_firstview(patcher), nullptr) << "no view yet";
    EXPECT_EQ(jpatcher_get_firstview(nullptr), nullptr);
    object *first = newView();
    object *second = newView();
    object *third = newView();
    ASSERT_TRUE(first && second && third);
    struct Step {
        const char *what;
        object *gone;
        object *expected;
    };
    const Step steps[] = {
        {"three views", nullptr, first},
        {"a later view closed", second, first},
        {"the first view closed", first, third},
        {"the last view closed", third, nullptr},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.gone)
            object_free(s.gone);
        EXPECT_EQ(jpatcher_get_firstview(patcher), s.expected);
        EXPECT_EQ(object_attr_getobj(patcher, gensym("firstview")), s.expected) << "the attribute agrees";
    }
}

TEST_F(GuiFirstView, RemovingAGroupedBoxDissolvesItsGroupInTheSameUndoStep)
{
    for (int i = 0; i < 3; i++)
        boxes.push_back(&uitestbox_new(patcher, 20. + 100. * i, 40., 60., 20., 1, 1)->b);
    ASSERT_NE(newView(), nullptr);
    atom pair[2];
    atom_setobj(pair, boxes[0]);
    atom_setobj(pair + 1, boxes[1]);
    ASSERT_EQ(jpatcher_newboxgroup(patcher, 2, pair), 0);
    ASSERT_EQ(groups(), (std::vector<std::vector<int>>{{0, 1}}));
    auto *c = (t_jpatchercontroller *)patcher->p_controller;
    ASSERT_NE(c, nullptr);
    const long steps = (long)linklist_getsize(c->c_undomanager->m_undostack);

    // One member removed leaves a group of one: the group goes with it, in the one step of the removal.
    atom gone;
    atom_setobj(&gone, boxes[1]);
    ASSERT_EQ(jpatchercontroller_removeobjects(c, 1, &gone), 0);
    EXPECT_EQ(groups(), (std::vector<std::vector<int>>{})) << "no group of one box is left";
    EXPECT_EQ(jboxgroup_boxisgrouped(boxes[0]), 0);
    EXPECT_EQ((long)linklist_getsize(c->c_undomanager->m_undostack), steps + 1);

    // Undone, the box is back and grouped with the other again.
    jpatchercontroller_undo(c);
    boxes[1] = nullptr;
    for (t_jbox *b = (t_jbox *)object_attr_getobj(patcher, gensym("firstobject")); b; b = jbox_get_nextobject(b))
        if (b != boxes[0] && b != boxes[2])
            boxes[1] = b;
    ASSERT_NE(boxes[1], nullptr);
    EXPECT_EQ(groups(), (std::vector<std::vector<int>>{{0, 1}}));

    // Redone, the box and its group go again.
    jpatchercontroller_redo(c);
    boxes[1] = nullptr;
    EXPECT_EQ(groups(), (std::vector<std::vector<int>>{}));
    EXPECT_EQ(object_attr_getlong(patcher, gensym("count")), 2);
}

} // namespace
} // namespace firstview_tests
