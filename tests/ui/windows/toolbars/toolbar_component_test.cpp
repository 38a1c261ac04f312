// Patcher window toolbars in a frame off the desktop, their definitions registered by the test: the items
// each edge gets from a toolbar group, the pin, finding an item by name, the lock count of the dynamic
// toolbar, which never stops it hiding after an unlock with nothing locked; captions with their command's key.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/commands/app_commands.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"
#include "ui/interface/interface.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/frame/frame_fakes_helper.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemFactory.h"
#include "ui/windows/toolbars/PatcherToolbarPinComponent.h"

#include <memory>

namespace toolbar_component_tests {
namespace {

using TB = PatcherToolbarComponent;

t_jcommand *testCommand(const char *name, const char *label, long flags)
{
    return jcommand_new(gensym(name), gensym(label), gensym("owner"), nullptr, nullptr, nullptr, nullptr, nullptr,
                        flags, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
}

class Toolbars : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The GUI library started as the application starts it (a standalone application): started otherwise
        // first in a process, it leaves the windows of later suites unable to show.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        testCommand("tbtest_a", "Alpha", 0);
        testCommand("tbtest_b", "Beta", 0x80);
        atom names[3];
        atom_setsym(names + 0, gensym("tbtest_a"));
        atom_setsym(names + 1, gensym("--"));
        atom_setsym(names + 2, gensym("tbtest_b"));
        jtoolbar_new(gensym("tbtest_bar"), 3, names);
        jtoolbargroup_new(gensym("tbtest_group"), gensym("tbtest_bar"), nullptr, gensym("tbtest_bar"), nullptr);
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void make()
    {
        frame = std::make_unique<PatcherFrameComponent>(host);
        window.addAndMakeVisible(*frame);
        window.setBounds(100, 100, 600, 400);
        frame->setBounds(window.getLocalBounds());
        frame->layout(0);
    }
    void TearDown() override { frame.reset(); }
    TB &toolbar(int position) { return *frame->getPatcherToolbarComponent(position); }
    static juce::Array<int> itemIds(TB &t)
    {
        juce::Array<int> ids;
        juce::Toolbar &items = t;
        for (int i = 0; i < items.getNumItems(); ++i)
            ids.add(items.getItemId(i));
        return ids;
    }

    frame_fakes::Host host;
    juce::Component window;
    std::unique_ptr<PatcherFrameComponent> frame;
    static juce::ScopedJuceInitialiser_GUI *gui_;
};

juce::ScopedJuceInitialiser_GUI *Toolbars::gui_ = nullptr;

TEST_F(Toolbars, EachEdgeTakesItsGroupMemberAndOnlyToolbarsWithItemsShow)
{
    host.toolbarVisible = true;
    host.toolbarId = "tbtest_group";
    make();
    EXPECT_EQ(itemIds(toolbar(TB::bottom)), juce::Array<int>({1, -3, 3}));
    EXPECT_EQ(itemIds(toolbar(TB::left)), juce::Array<int>({-101, 1, -3, 3, -101}));
    EXPECT_TRUE(itemIds(toolbar(TB::top)).isEmpty());
    EXPECT_TRUE(itemIds(toolbar(TB::right)).isEmpty());
    for (int p : {TB::bottom, TB::left}) {
        EXPECT_TRUE(toolbar(p).isVisible()) << p;
        EXPECT_NE(toolbar(p).getPinComponent(), nullptr) << p;
    }
    for (int p : {TB::top, TB::right}) {
        EXPECT_FALSE(toolbar(p).isVisible()) << p;
        EXPECT_EQ(toolbar(p).getPinComponent(), nullptr) << "no items, no pin: " << p;
    }
    // The frame finds a command's button; the bottom toolbar spans the window's bottom edge.
    auto *a = dynamic_cast<PatcherToolbarItemComponent *>(frame->getToolbarItemForCommand("tbtest_a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getItemId(), 1);
    EXPECT_EQ(&a->getToolbar(), &toolbar(TB::bottom));
    EXPECT_EQ(frame->getToolbarItemForCommand("nosuchcommand"), nullptr);
    EXPECT_EQ(toolbar(TB::bottom).getBounds(), juce::Rectangle<int>(0, 366, 600, 34));
    // The first item prefers 34 pixels, the others 29; the flexible spacer takes what is left.
    EXPECT_EQ(a->getWidth(), 34);
    auto *b = dynamic_cast<PatcherToolbarItemComponent *>(toolbar(TB::bottom).getToolbarItemComponent("tbtest_b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getWidth(), 29);
    EXPECT_EQ(b->getRight(), toolbar(TB::bottom).getWidth());
    EXPECT_TRUE(b->glows());
    EXPECT_FALSE(a->glows());
    // The pin sits on the edge facing the patcher, centred on the middle (over the flexible spacer).
    EXPECT_EQ(toolbar(TB::bottom).getPinComponent()->getBounds(),
              juce::Rectangle<int>(600 / 2 - 7, 0, 14, 7));
    EXPECT_EQ(toolbar(TB::left).getPinComponent()->getBounds().getX(), 34 - 7);
    // Captions are the commands' labels.
    EXPECT_EQ(a->getCaption(), "Alpha");
    EXPECT_EQ(a->getTooltip(), "");
}

TEST_F(Toolbars, ACaptionEndsWithTheKeyThatInsertsItsCommand)
{
    host.toolbarVisible = true;
    host.toolbarId = "tbtest_group";
    make();
    auto *b = dynamic_cast<PatcherToolbarItemComponent *>(toolbar(TB::bottom).getToolbarItemComponent("tbtest_b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getCaption(), "Beta") << "no key bound yet";
    // The key command "k" of patchers inserts what the command names.
    atom av[4];
    atom_setsym(av + 0, gensym("k"));
    atom_setsym(av + 1, gensym("patcher"));
    atom_setsym(av + 2, gensym("insertobj"));
    atom_setsym(av + 3, gensym("tbtest_b"));
    plix_definecommand(nullptr, gensym("definecommand"), 4, av);
    const juce::String thin = juce::String::charToString((juce::juce_wchar)0x2009);
    EXPECT_EQ(b->getCaption(), "Beta  (" + thin + "k" + thin + ")");
    auto *a = dynamic_cast<PatcherToolbarItemComponent *>(toolbar(TB::bottom).getToolbarItemComponent("tbtest_a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getCaption(), "Alpha") << "another command's caption has no key";
}

TEST_F(Toolbars, AGroupGivesEachEdgeItsMemberAPlainIdOnlyTheBottom)
{
    const struct {
        const char *id;
        int bottom, top, left, right;  // the juce items on each edge
    } cases[] = {
        {"tbtest_group", 3, 0, 5, 0},
        {"tbtest_bar", 3, 0, 0, 0},
        {"tbtest_nosuchbar", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        host.toolbarVisible = true;
        host.toolbarId = c.id;
        make();
        EXPECT_EQ(itemIds(toolbar(TB::bottom)).size(), c.bottom) << c.id;
        EXPECT_EQ(itemIds(toolbar(TB::top)).size(), c.top) << c.id;
        EXPECT_EQ(itemIds(toolbar(TB::left)).size(), c.left) << c.id;
        EXPECT_EQ(itemIds(toolbar(TB::right)).size(), c.right) << c.id;
        frame.reset();
    }
    // The patcher's toolbar flags come from the same records: 0 for a known toolbar, -1 for none.
    long flags = 99;
    EXPECT_EQ(g_jpatcher_seams.toolbar_getflags(gensym("tbtest_bar"), &flags), 0);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(g_jpatcher_seams.toolbar_getflags(gensym("tbtest_nosuchbar"), &flags), -1);
}

TEST_F(Toolbars, AToolbarWithoutItemsKeepsItsPinState)
{
    host.toolbarVisible = true;
    host.toolbarId = "tbtest_group";
    make();
    auto &top = toolbar(TB::top);
    const bool before = top.isPinned();
    top.setToolbarPinned(!before, true);
    EXPECT_EQ(top.isPinned(), before);
    auto &bottom = toolbar(TB::bottom);
    bottom.setToolbarPinned(!bottom.isPinned(), false);
    EXPECT_EQ(bottom.isPinned(), !before);
}

TEST_F(Toolbars, DynamicHideFollowsModePinAndABalancedLockCount)
{
    const struct {
        bool toolbarsVisible;  // false: mode 0, true: mode 1 (the group is not pinnable)
        bool pinned;
        int locks, unlocks;
        bool hides;
    } cases[] = {
        {false, false, 0, 0, true},
        {false, true, 0, 0, true},   // in mode 0 it hides whatever the pin
        {true, false, 0, 0, false},  // in mode 1 never
        {false, false, 1, 0, false},
        {false, false, 1, 1, true},
        {false, false, 2, 1, false},
        // An unlock with nothing locked (the view's browser popup going) leaves the count at 0: it hides.
        {false, false, 0, 1, true},
        {false, false, 0, 3, true},
        {false, false, 1, 2, true},
    };
    for (const auto &c : cases) {
        host.toolbarVisible = c.toolbarsVisible;
        host.toolbarId = "tbtest_group";
        make();
        auto &t = toolbar(TB::bottom);
        t.setToolbarPinned(c.pinned, false);
        t.setShownOnDemand(true);
        for (int i = 0; i < c.locks; ++i)
            t.lockDynamicToolbar(true);
        for (int i = 0; i < c.unlocks; ++i)
            t.lockDynamicToolbar(false);
        EXPECT_GE(t.getLockCount(), 0);
        t.hideDynamicToolbar(false);
        EXPECT_EQ(!t.isToolbarShowing(), c.hides)
            << "visible " << c.toolbarsVisible << " pinned " << c.pinned << " locks " << c.locks << " unlocks "
            << c.unlocks;
        if (c.hides) {
            EXPECT_EQ(t.getBounds(), t.getBoundsForDynamicLayout()) << "moved to its hidden place at once";
        }
        frame.reset();
    }
}

} // namespace
} // namespace toolbar_component_tests
