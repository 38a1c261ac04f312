// The in-window menu bar with real input: a window carrying the installed bar at the top of its frame; a click
// opens a menu, a click chooses an item, and the item's keyboard shortcut runs it too. Each choice reaches the
// command interface exactly once. Runs under a virtual X display with a window manager, driven by real X
// input through the window-test harness.
#include <gtest/gtest.h>

#include "ui/services/menus/PlixMenuBarComponent.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/services/menus/menusession_helper.h"
#include "ui/services/native/native_utils.h"
#include "gui_harness/GuiHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace menubar_window_tests {
namespace {

namespace gh = plix_gui_harness;

std::vector<long> s_ran;
long record_process(long id, void *)
{
    s_ran.push_back(id);
    return 0;
}

// A document window's frame as far as the bar needs it: the bar on top, the patcher's place below it.
class ContentFrameWindow : public juce::Component {
public:
    struct Content : juce::Component {
        int paints = 0;
        void paint(juce::Graphics &g) override
        {
            g.fillAll(juce::Colours::white);
            paints++;
        }
    };

    ContentFrameWindow()
    {
        addAndMakeVisible(bar);
        addAndMakeVisible(content);
        content.setWantsKeyboardFocus(true);
        addKeyListener(&bar.getShortcutListener());
        setOpaque(true);
    }
    ~ContentFrameWindow() override { removeKeyListener(&bar.getShortcutListener()); }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::lightgrey); }
    void resized() override
    {
        auto r = getLocalBounds();
        bar.setBounds(r.removeFromTop(PlixMenuBarComponent::defaultHeight));
        content.setBounds(r);
    }

    PlixMenuBarComponent bar;
    Content content;
};

class GuiMenuBarWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }

    void SetUp() override
    {
        s_ran.clear();
        g_jm_commandseams = g_jm_commandseams_defaults;
        g_jm_commandseams.interface_process = record_process;

        file_ = jm_new(0, "File");
        jm_appenditem(file_, "Open");
        jm_setcmdid(file_, 1, 41);
        jm_appenditem(file_, "Close");
        jm_setcmdid(file_, 2, 42);
        edit_ = jm_new(0, "Edit");
        jm_appenditem(edit_, "Undo");
        jm_setcmdid(edit_, 1, 51);
        jm_setshortcut(nullptr, 41, 1, 'o', 0, 0);
        jm_setshortcut(nullptr, 42, 2, 0, 1, 4); // Shift-F4: a function key without the command modifier
        jm_insertmenu(file_, 0);
        jm_insertmenu(edit_, 0);
        jm_setbar(jm_getbar());

        frame_ = std::make_unique<ContentFrameWindow>();
        frame_->setBounds(100, 100, 420, 300);
        frame_->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        ASSERT_TRUE(gh::showAndWait(*frame_, false)) << "the window was not shown in time";
        frame_->content.grabKeyboardFocus();
        ASSERT_TRUE(gh::waitFor([this] { return frame_->content.hasKeyboardFocus(false); }));
        ASSERT_EQ(frame_->bar.getModel(), jm_getbar());
    }

    void TearDown() override
    {
        PlixMenuBarComponent::setBarsShown(true);
        juce::PopupMenu::dismissAllActiveMenus();
        gh::settle();
        frame_.reset();
        gh::settle();
        jm_shutdown();
        jm_delete(file_);
        jm_delete(edit_);
        g_jm_commandseams = g_jm_commandseams_defaults;
    }

    // Opens the bar's first menu with a click on its title; answers the menu's window.
    juce::Component *open_file_menu()
    {
        const auto bar = frame_->bar.getScreenBounds();
        gh::click({bar.getX() + 12, bar.getCentreY()});
        juce::Component *menu = nullptr;
        EXPECT_TRUE(gh::waitFor([&] { return (menu = open_menu_window(frame_.get())) != nullptr; }))
            << "no menu opened";
        return menu;
    }

    static gh::Session *session_;
    t_jm *file_ = nullptr;
    t_jm *edit_ = nullptr;
    std::unique_ptr<ContentFrameWindow> frame_;
};
gh::Session *GuiMenuBarWindow::session_ = nullptr;

TEST_F(GuiMenuBarWindow, AClickOpensTheMenuAndAClickChoosesAnItemOnce)
{
    juce::Component *menu = open_file_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNumChildComponents(), 2) << "File holds Open and Close";
    const auto opened = juce::Time::getMillisecondCounter();

    // A menu ignores a release that comes sooner after it opened than a hand could manage.
    gh::waitFor([&] { return juce::Time::getMillisecondCounter() > opened + 300; }, 1000);
    gh::click(gh::centreOf(*menu->getChildComponent(1))); // Close
    ASSERT_TRUE(gh::waitFor([] { return !s_ran.empty(); })) << "the chosen item never ran";
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(s_ran, std::vector<long>({42})) << "the chosen item reaches the command interface exactly once";
    EXPECT_TRUE(gh::waitFor([&] { return open_menu_window(frame_.get()) == nullptr; })) << "menu stays open";
}

TEST_F(GuiMenuBarWindow, AShortcutOpensNoMenuAndRunsItsItemOnce)
{
    ASSERT_TRUE(gh::pressKey("o", gh::ctrl));
    ASSERT_TRUE(gh::waitFor([] { return !s_ran.empty(); })) << "the shortcut never ran";
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(s_ran, std::vector<long>({41}));

    ASSERT_TRUE(gh::pressKey("F4", gh::shift));
    ASSERT_TRUE(gh::waitFor([] { return s_ran.size() >= 2; })) << "the function-key shortcut never ran";
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(s_ran, std::vector<long>({41, 42}));

    ASSERT_TRUE(gh::pressKey("o")); // without Ctrl it is no shortcut
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(s_ran.size(), 2u);
}

// Chooses an entry of a popup while its modal loop runs: once the menu has been open long enough for a
// hand's click to count, clicks the entry at `index` (from 0), or presses Escape when index is -1. A menu
// still open long after that is closed, so a lost click fails the test instead of hanging it.
struct PopupChooser : juce::Timer {
    PopupChooser(juce::Component *frame, int index) : frame_(frame), index_(index) { startTimer(20); }
    void timerCallback() override
    {
        juce::Component *menu = open_menu_window(frame_);
        if (!menu)
            return;
        const auto now = juce::Time::getMillisecondCounter();
        if (opened_ == 0)
            opened_ = now;
        if (acted_) {
            if (now > opened_ + 5000) {
                stopTimer();
                juce::PopupMenu::dismissAllActiveMenus();
            }
            return;
        }
        if (now < opened_ + 300)
            return;
        acted_ = true;
        if (index_ < 0) {
            gh::pressKey("Escape");
            return;
        }
        gh::click(gh::centreOf(*menu->getChildComponent(index_)));
    }
    juce::Component *frame_;
    int index_;
    juce::uint32 opened_ = 0;
    bool acted_ = false;
};

TEST_F(GuiMenuBarWindow, APopupAnswersTheChosenPositionOrCommandId)
{
    t_jm *popup = jm_new(0, "context");
    jm_appenditem(popup, "First");
    jm_setcmdid(popup, 1, 41); // has a shortcut, yet is a plain item here
    jm_appendseparator(popup);
    jm_appenditem(popup, "Third");
    jm_setcmdid(popup, 3, 63);
    jm_appenditem(popup, "No id");

    struct Case {
        int child;      // the item component clicked (separators have one too); -1: Escape
        long wantId;
        long answer;    // position, or id, expected
    };
    const Case cases[] = {{2, 0, 3}, {2, 1, 63}, {0, 1, 41}, {0, 0, 1}, {3, 0, 4}, {-1, 0, 0}, {-1, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.child << ", want id " << c.wantId);
        const auto content = frame_->content.getScreenBounds();
        gh::moveTo({content.getX() + 40, content.getY() + 20}); // the popup opens at the pointer
        PopupChooser chooser(frame_.get(), c.child);
        EXPECT_EQ(jm_popup(popup, nullptr, 0, 0, c.wantId), c.answer);
        ASSERT_TRUE(gh::waitFor([&] { return open_menu_window(frame_.get()) == nullptr; }));
    }
    EXPECT_TRUE(s_ran.empty()) << "a popup's choice is answered to its caller, not run as a command";
    jm_delete(popup);
}

// The colour the frame shows at a point of the bar: the frame's own grey while the bar draws nothing.
juce::Colour bar_pixel(ContentFrameWindow &frame)
{
    const juce::Image shot = frame.createComponentSnapshot(frame.getLocalBounds());
    return shot.getPixelAt(frame.getWidth() - 20, PlixMenuBarComponent::defaultHeight / 2);
}

TEST_F(GuiMenuBarWindow, HiddenBarsAppearWhileThePointerIsOverThem)
{
    const auto content = frame_->content.getScreenBounds();
    gh::moveTo({content.getX() + 40, content.getY() + 40});
    const juce::Colour shown = bar_pixel(*frame_);
    ASSERT_NE(shown.getARGB(), juce::Colours::lightgrey.getARGB()) << "the bar draws its background";

    cocoa_utils_showmenubar(0);
    ASSERT_TRUE(gh::settle());
    EXPECT_FALSE(frame_->bar.isRevealed());
    EXPECT_EQ(bar_pixel(*frame_).getARGB(), juce::Colours::lightgrey.getARGB());
    {
        PlixMenuBarComponent later;
        EXPECT_FALSE(later.isRevealed()) << "a bar made while bars are hidden starts hidden";
    }

    // The pointer reaches the bar: it is drawn, and its menus open as ever.
    gh::moveTo({frame_->bar.getScreenBounds().getRight() - 20, frame_->bar.getScreenBounds().getCentreY()});
    ASSERT_TRUE(gh::waitFor([&] { return frame_->bar.isRevealed(); }));
    EXPECT_EQ(bar_pixel(*frame_).getARGB(), shown.getARGB());
    juce::Component *menu = open_file_menu();
    ASSERT_NE(menu, nullptr);
    gh::moveTo(gh::centreOf(*menu->getChildComponent(0))); // off the bar, onto its open menu
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(frame_->bar.isRevealed()) << "hidden while its menu was open";
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(gh::waitFor([&] { return open_menu_window(frame_.get()) == nullptr; }));

    // Away again: hidden.
    gh::moveTo({content.getX() + 40, content.getY() + 40});
    ASSERT_TRUE(gh::waitFor([&] { return !frame_->bar.isRevealed(); }));
    EXPECT_EQ(bar_pixel(*frame_).getARGB(), juce::Colours::lightgrey.getARGB());

    cocoa_utils_showmenubar(1);
    EXPECT_TRUE(frame_->bar.isRevealed());
    EXPECT_EQ(bar_pixel(*frame_).getARGB(), shown.getARGB());
}

} // namespace
} // namespace menubar_window_tests
