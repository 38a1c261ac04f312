// The raw-mouse decisions of a tree whose items may take the mouse, as tables: each row also holds a later
// rule's condition, to show which rule decides.
#include <gtest/gtest.h>

#include "ui/dataview/tree/TreeItemMouseRules.h"

namespace TreeItemMouseRules_tests {
namespace {

using A = TreeItemMouseAction;

TreeItemMouseFacts treeItemMouseRulesFacts(bool item, bool wants, bool left, bool buttons, bool enabled = true)
{
    TreeItemMouseFacts f;
    f.item = item;
    f.wants = wants;
    f.leftOfItem = left;
    f.buttonsShown = buttons;
    f.enabled = enabled;
    return f;
}

TEST(TreeItemMouseRules, MovesGoToARowThatWantsThemExceptOverItsButton)
{
    struct Row {
        TreeItemMouseFacts f;
        A expected;
    } rows[] = {
        {treeItemMouseRulesFacts(false, true, false, true), A::tree}, // no row: the tree, whatever else holds
        {treeItemMouseRulesFacts(true, false, true, true),
         A::tree}, // a row that declines: the tree, even over the button
        {treeItemMouseRulesFacts(true, true, true, true), A::nothing}, // over the button of a row that wants moves
        {treeItemMouseRulesFacts(true, true, true, false), A::item},   // left of it, but no buttons shown
        {treeItemMouseRulesFacts(true, true, false, true), A::item},   // over the row itself
    };
    for (const auto &r : rows) {
        EXPECT_EQ(treeItemMoveAction(r.f), r.expected);
        EXPECT_EQ(treeItemDragAction(r.f), r.expected);
    }
}

TEST(TreeItemMouseRules, APressIsTakenOnlyByAnEnabledRowThatWantsIt)
{
    struct Row {
        TreeItemMouseFacts f;
        bool take, hook, tree;
    } rows[] = {
        {treeItemMouseRulesFacts(false, true, false, true), false, false,
         false}, // no row: nothing after the first steps
        {treeItemMouseRulesFacts(true, true, false, true, false), false, false, false}, // a disabled tree: nothing
        {treeItemMouseRulesFacts(true, false, true, true), false, false, true}, // declined: the tree toggles or selects
        {treeItemMouseRulesFacts(true, true, true, true), true, false,
         false}, // taken over the button: no hook, no toggle
        {treeItemMouseRulesFacts(true, true, true, false), true, true, false}, // left of the row without buttons: hook
        {treeItemMouseRulesFacts(true, true, false, true), true, true, false}, // on the row: hook
    };
    for (const auto &r : rows) {
        const auto d = treeItemPressDecision(r.f);
        EXPECT_EQ(d.takeAsMouseDown, r.take);
        EXPECT_EQ(d.callHook, r.hook);
        EXPECT_EQ(d.tree, r.tree);
        EXPECT_FALSE(d.callHook && !d.takeAsMouseDown);
        EXPECT_FALSE(d.tree && d.takeAsMouseDown);
    }
}

TEST(TreeItemMouseRules, ADragOffTheRowsGoesToTheFirstRowThatWantsIt)
{
    struct Row {
        bool wants, negativeX, buttons;
        A expected;
    } rows[] = {
        {false, true, true, A::tree},
        {true, true, true, A::nothing},
        {true, true, false, A::item},
        {true, false, true, A::item},
    };
    for (const auto &r : rows)
        EXPECT_EQ(treeItemDragOffRowsAction(r.wants, r.negativeX, r.buttons), r.expected);
}

} // namespace
} // namespace TreeItemMouseRules_tests
