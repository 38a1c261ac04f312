// Tree items that take the raw mouse, driven by real X input in a window: a row that takes clicks gets the
// press (in the content's coordinates), the drags over rows (moved to the row under the pointer) and the
// release wherever the pointer is; a row removed while pressed never gets the release; a press on the
// open/close button of such a row neither opens it nor reaches it; rows that keep the defaults behave as the
// library's tree (the button opens, a click selects and reports the click moved to the row).
// Runs under a virtual X display with a window manager, driven by the harness.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/dataview/tree/MouseHookTreeViewItem.h"
#include "ui/dataview/tree/TreeItemMouseComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace TreeItemMouseGui_tests {
namespace {

namespace gh = plix_gui_harness;

constexpr int kRowHeight = 30;
constexpr int kIndent = 20;

/* A row that records what reaches it; takes the mouse when asked to. */
struct Row : MouseHookTreeViewItem {
    Row(std::vector<std::string> &l, std::string n, bool takes, bool children = false)
        : log(l), name(std::move(n)), takesMouse(takes), hasChildren(children)
    {
    }
    bool mightContainSubItems() override { return hasChildren; }
    int getItemHeight() const override { return kRowHeight; }
    void paintItem(juce::Graphics &g, int w, int h) override
    {
        g.setColour(juce::Colours::black);
        g.drawText(juce::String(name), 0, 0, w, h, juce::Justification::centredLeft);
    }
    bool wantsMouseClick(const juce::MouseEvent &) override { return takesMouse; }
    bool wantsMouseDrag(const juce::MouseEvent &) override { return takesMouse; }
    bool wantsMouseMove(const juce::MouseEvent &) override { return false; }
    void itemMouseDown(const juce::MouseEvent &e) override { note("down", e); }
    void itemMouseUp(const juce::MouseEvent &e) override { note("up", e); }
    void itemDrag(const juce::MouseEvent &e) override { note("drag", e); }
    void itemClicked(const juce::MouseEvent &e) override { note("clicked", e); }
    void note(const char *what, const juce::MouseEvent &e)
    {
        log.push_back(std::string(what) + " " + name + " " + std::to_string(e.x) + "," + std::to_string(e.y));
    }
    std::vector<std::string> &log;
    std::string name;
    bool takesMouse;
    bool hasChildren;
};

struct TreeWindow : juce::Component {
    juce::TreeView tree;
    TreeWindow()
    {
        tree.setIndentSize(kIndent);
        tree.setRootItemVisible(false);
        tree.setDefaultOpenness(false);
        addAndMakeVisible(tree);
        setSize(300, 240);
    }
    void resized() override { tree.setBounds(getLocalBounds()); }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
};

class GuiTreeItemMouse : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        window = std::make_unique<TreeWindow>();
        root = std::make_unique<Row>(log, "root", false, true);
        // rows 0 to 3: row 1 takes the mouse and has a child; row 3 keeps the defaults and has a child
        rows[0] = new Row(log, "r0", true);
        rows[1] = new Row(log, "r1", true, true);
        rows[2] = new Row(log, "r2", true);
        rows[3] = new Row(log, "r3", false, true);
        rows[1]->addSubItem(new Row(log, "r1child", true));
        rows[3]->addSubItem(new Row(log, "r3child", false));
        for (Row *r : rows)
            root->addSubItem(r);
        window->tree.setRootItem(root.get());
        window->setTopLeftPosition(200, 150);
        window->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        ASSERT_TRUE(gh::showAndWait(*window));
        ASSERT_TRUE(gh::settle());
        ASSERT_EQ(window->tree.getNumRowsInTree(), 4);
        log.clear();
    }
    void TearDown() override
    {
        window->tree.setRootItem(nullptr);
        window.reset();
        root.reset();
        gh::settle();
    }
    /* A point of the tree's content on the screen. */
    juce::Point<int> at(int x, int y)
    {
        auto *content = window->tree.getViewport()->getViewedComponent();
        return content->localPointToGlobal(juce::Point<int>(x, y));
    }

    static gh::Session *session_;
    std::unique_ptr<TreeWindow> window;
    std::unique_ptr<Row> root;
    Row *rows[4] = {};
    std::vector<std::string> log;
};
gh::Session *GuiTreeItemMouse::session_ = nullptr;

TEST_F(GuiTreeItemMouse, ATakingRowGetsDownDragsAndTheUpWhereverThePointerIs)
{
    // Pressed 5 pixels into the third row: the press in the content's coordinates.
    gh::moveTo(at(40, 2 * kRowHeight + 5));
    gh::buttonDown();
    // Drags over its own row and then over the fourth, each moved to the row under the pointer...
    gh::moveTo(at(45, 2 * kRowHeight + 15));
    gh::moveTo(at(50, 3 * kRowHeight + 12));
    // ... which keeps the defaults, so the tree's own drag start runs there: no hook.
    gh::moveTo(at(50, kRowHeight + 10));
    // Below every row: the first row that wants drags gets it, in the content's coordinates.
    gh::moveTo(at(40, 200));
    // Released over the first row: the release goes to the pressed row, in the content's coordinates.
    gh::moveTo(at(60, 8));
    gh::buttonUp();
    ASSERT_TRUE(gh::settle());
    const std::vector<std::string> expected = {"down r2 40,65", "drag r2 25,15", "drag r1 30,10", "drag r0 40,200",
                                               "drag r0 40,8",  "up r2 60,8"};
    EXPECT_EQ(log, expected);
    // The tree neither selected nor opened anything for that press.
    EXPECT_EQ(window->tree.getNumSelectedItems(), 0);
    EXPECT_FALSE(rows[1]->isOpen());
}

TEST_F(GuiTreeItemMouse, ARowRemovedWhilePressedNeverGetsTheUp)
{
    gh::moveTo(at(40, 2 * kRowHeight + 5));
    gh::buttonDown();
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(log, std::vector<std::string>{"down r2 40,65"});
    std::unique_ptr<Row> removed(rows[2]);
    root->removeSubItem(2, false);
    rows[2] = nullptr;
    ASSERT_TRUE(gh::settle());
    gh::moveTo(at(60, 8));
    gh::buttonUp();
    ASSERT_TRUE(gh::settle());
    // The drag over the first row still reaches it (it wants drags); the release reaches nobody.
    EXPECT_EQ(log, (std::vector<std::string>{"down r2 40,65", "drag r0 40,8"}));
    // Once released, the removed row's component has no press waiting.
    window->tree.setRootItem(nullptr);
    removed.reset();
    window->tree.setRootItem(root.get());
    ASSERT_TRUE(gh::settle());
}

TEST_F(GuiTreeItemMouse, ThePressOnATakingRowsButtonNeitherOpensItNorReachesIt)
{
    // Row 1 takes the mouse: a press on its button (left of the row, within the indent) neither opens it nor
    // reaches its mouse-down; the row took the press all the same, so the release is its own.
    gh::click(at(kIndent / 2, kRowHeight + 15));
    ASSERT_TRUE(gh::settle());
    EXPECT_FALSE(rows[1]->isOpen());
    EXPECT_EQ(log, std::vector<std::string>{"up r1 10,45"});
    log.clear();
    // Row 3 keeps the defaults: its button opens it, as in the library's tree.
    gh::moveTo(at(150, 200));
    gh::click(at(kIndent / 2, 3 * kRowHeight + 15));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(rows[3]->isOpen());
    EXPECT_TRUE(log.empty());
}

TEST_F(GuiTreeItemMouse, ADefaultRowIsSelectedAndToldOfTheClickMovedToTheRow)
{
    gh::click(at(70, 3 * kRowHeight + 12));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(rows[3]->isSelected());
    EXPECT_EQ(log, std::vector<std::string>{"clicked r3 50,12"});
}

} // namespace
} // namespace TreeItemMouseGui_tests
