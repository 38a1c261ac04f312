// Edit commands with real input on a canvas in a window: a copy dragged with the mouse between two
// Duplicates sets the step of the next one (kept inside the visible area when the preference says so), and
// Delete typed with Shift on a lone box joins its cords around it while plain Delete does not. Duplicate is
// given as the Edit menu gives it to the canvas (the menu bar belongs to the document window, not shown here).
#include "ui/patcherview/move/canvaswindow_helper.h"

#include "app/prefs/prefs.h"
#include "kernel/containers/linklist.h"
#include "patcher/patcher_editing.h"
#include "editmenufixture_helper.h"

namespace EditMenuGui_tests {
namespace {

namespace gh = plix_gui_harness;
using K = EditMenuBoxKind;

class GuiEditMenu : public CanvasWindowTest {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    /* Drags a box with the mouse, pressed near its right end (where a copy 15 down and right of its original
       is not under the original) and clear of its handles. */
    void dragBox(void *b, int dx, int dy)
    {
        const t_rect r = rectOf(b);
        const auto from = screen(r.x + r.width - 12, r.y + r.height / 2 + 4);
        gh::drag(from, from + juce::Point<int>(dx, dy), 10);
        gh::settle();
        away();
    }
    /* Duplicate as the menu gives it; answers the one copy, which is selected. */
    void *duplicate()
    {
        canvas().menu_dup();
        gh::settle();
        const auto copies = selected();
        return copies.size() == 1 ? copies[0] : nullptr;
    }
    t_jpatchline *cordBetween(void *a, void *b)
    {
        for (t_llelem *e = patcher->p_lines->l_head; e; e = e->next) {
            auto *l = (t_jpatchline *)e->thing;
            if ((void *)l->l_box1 == a && (void *)l->l_box2 == b)
                return l;
        }
        return nullptr;
    }
    static gh::Session *session_;
};
gh::Session *GuiEditMenu::session_ = nullptr;

TEST_F(GuiEditMenu, ACopyDraggedBetweenDuplicatesSetsTheStepOfTheNext)
{
    struct Case {
        bool constrain;
        double farX, farY;   // where the copy dragged far right lands next
    };
    // The second copy, dragged to x 530, asks for a step of 415: its copy's corner (945) is off the 600-wide
    // view, so with the preference on the controller's own 15 applies instead.
    const Case cases[] = {{true, 545, 95}, {false, 945, 95}};
    const char saved = g_plix_constrainduplicates;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.constrain ? "constrained" : "not constrained");
        g_plix_constrainduplicates = c.constrain ? 1 : 0;
        auto *a = editmenubox_new(patcher, K::plain, 50, 50);
        ASSERT_NE(a, nullptr);
        show();
        select({a});
        void *first = duplicate();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(rectOf(first).x, 65);
        EXPECT_EQ(rectOf(first).y, 65);
        dragBox(first, 50, 0);
        ASSERT_EQ(rectOf(first).x, 115);
        void *second = duplicate();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(rectOf(second).x, 180) << "the step from the original to the dragged copy, again";
        EXPECT_EQ(rectOf(second).y, 80);
        dragBox(second, 350, 0);
        ASSERT_EQ(rectOf(second).x, 530);
        void *third = duplicate();
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(rectOf(third).x, c.farX);
        EXPECT_EQ(rectOf(third).y, c.farY);
        EXPECT_EQ(linklist_getsize(patcher->p_boxes), 4);
        renew();
    }
    g_plix_constrainduplicates = saved;
}

TEST_F(GuiEditMenu, ShiftDeleteTypedOnALoneBoxJoinsItsCordsAroundIt)
{
    struct Chain {
        t_editmenubox *src, *mid, *dst;
    };
    Chain chains[2];
    for (int i = 0; i < 2; i++) {
        const double x = 40 + 200 * i;
        chains[i] = {editmenubox_new(patcher, K::plain, x, 40), editmenubox_new(patcher, K::plain, x, 140),
                     editmenubox_new(patcher, K::plain, x, 240)};
        ASSERT_NE(editmenu_connect(patcher, &chains[i].src->b, 0, &chains[i].mid->b), nullptr);
        ASSERT_NE(editmenu_connect(patcher, &chains[i].mid->b, 0, &chains[i].dst->b), nullptr);
    }
    show();
    canvas().grabKeyboardFocus();
    ASSERT_TRUE(gh::waitFor([&] { return canvas().hasKeyboardFocus(true); }));
    struct Case {
        int modifiers;
        bool rejoined;
    };
    const Case cases[] = {{gh::shift, true}, {gh::none, false}};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(cases[i].modifiers ? "Shift-Delete" : "Delete");
        const Chain &c = chains[i];
        select({c.mid});
        ASSERT_TRUE(gh::pressKey("Delete", cases[i].modifiers));
        ASSERT_TRUE(gh::waitFor([&] { return linklist_objptr2index(patcher->p_boxes, c.mid) == -1; }));
        EXPECT_EQ(cordBetween(c.src, c.dst) != nullptr, cases[i].rejoined);
        EXPECT_EQ(cordBetween(c.src, c.mid), nullptr);
        EXPECT_EQ(cordBetween(c.mid, c.dst), nullptr);
    }
    // Each was one undo step.
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
    EXPECT_EQ(linklist_getsize(patcher->p_boxes), 6);
    EXPECT_EQ(linklist_getsize(patcher->p_lines), 4);
    EXPECT_EQ(cordBetween(chains[0].src, chains[0].dst), nullptr);
}

} // namespace
} // namespace EditMenuGui_tests
