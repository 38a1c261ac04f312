// The in-window menu bar with real input: a window carrying the installed bar at the top of its frame; a click
// opens a menu, a click chooses an item, and the item's keyboard shortcut runs it too. Each choice reaches the
// command interface exactly once. Runs under a virtual X display, driven through XTest.
#include <gtest/gtest.h>

#include "ui/windows/menus/PlixMenuBarComponent.h"
#include "ui/windows/menus/PlixMenuModel.h"
#include "ui/windows/menus/jm.h"
#include "xinput_helper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<long> s_ran;
long record_process(long id, void *)
{
    s_ran.push_back(id);
    return 0;
}

// A document window's frame as far as the bar needs it: the bar on top, the patcher's place below it.
class FrameWindow : public juce::Component {
public:
    struct Content : juce::Component {
        int paints = 0;
        void paint(juce::Graphics &g) override
        {
            g.fillAll(juce::Colours::white);
            paints++;
        }
    };

    FrameWindow()
    {
        addAndMakeVisible(bar);
        addAndMakeVisible(content);
        content.setWantsKeyboardFocus(true);
        addKeyListener(&bar.getShortcutListener());
        setOpaque(true);
    }
    ~FrameWindow() override { removeKeyListener(&bar.getShortcutListener()); }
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

// The open menu's window: the one desktop component that is not the frame.
juce::Component *open_menu_window(juce::Component *frame)
{
    auto &desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); i++) {
        juce::Component *c = desktop.getComponent(i);
        if (c != frame && c->isShowing() && c->getNumChildComponents() > 0)
            return c;
    }
    return nullptr;
}

class MenuBarWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        xinput::close();
        delete gui_;
        gui_ = nullptr;
    }

    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(xinput::open(&why)) << why;
        s_ran.clear();
        g_jm_commandseams = jm_commandseams{};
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

        frame_ = std::make_unique<FrameWindow>();
        frame_->setBounds(100, 100, 420, 300);
        frame_->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        frame_->setVisible(true);
        frame_->toFront(true);
        ASSERT_TRUE(xinput::pumpUntil([this] { return frame_->content.paints > 0; })) << "the window never showed";
        frame_->content.grabKeyboardFocus();
        ASSERT_TRUE(xinput::pumpUntil([this] { return frame_->content.hasKeyboardFocus(false); }));
        ASSERT_EQ(frame_->bar.getModel(), jm_getbar());
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        xinput::drain();
        frame_.reset();
        jm_shutdown();
        jm_delete(file_);
        jm_delete(edit_);
        g_jm_commandseams = jm_commandseams{};
    }

    // Opens the bar's first menu with a click on its title; answers the menu's window.
    juce::Component *open_file_menu()
    {
        const auto bar = frame_->bar.getScreenBounds();
        xinput::click(bar.getX() + 12, bar.getCentreY());
        juce::Component *menu = nullptr;
        EXPECT_TRUE(xinput::pumpUntil([&] { return (menu = open_menu_window(frame_.get())) != nullptr; }))
            << "no menu opened";
        return menu;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jm *file_ = nullptr;
    t_jm *edit_ = nullptr;
    std::unique_ptr<FrameWindow> frame_;
};
juce::ScopedJuceInitialiser_GUI *MenuBarWindowTest::gui_ = nullptr;

TEST_F(MenuBarWindowTest, AClickOpensTheMenuAndAClickChoosesAnItemOnce)
{
    juce::Component *menu = open_file_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNumChildComponents(), 2) << "File holds Open and Close";
    const auto opened = juce::Time::getMillisecondCounter();

    // A menu ignores a release that comes sooner after it opened than a hand could manage.
    xinput::pumpUntil([&] { return juce::Time::getMillisecondCounter() > opened + 300; }, 1000);
    const auto item = menu->getChildComponent(1)->getScreenBounds(); // Close
    xinput::click(item.getCentreX(), item.getCentreY());
    ASSERT_TRUE(xinput::pumpUntil([] { return !s_ran.empty(); })) << "the chosen item never ran";
    ASSERT_TRUE(xinput::drain());
    EXPECT_EQ(s_ran, std::vector<long>({42})) << "the chosen item reaches the command interface exactly once";
    EXPECT_TRUE(xinput::pumpUntil([&] { return open_menu_window(frame_.get()) == nullptr; })) << "menu stays open";
}

TEST_F(MenuBarWindowTest, AShortcutOpensNoMenuAndRunsItsItemOnce)
{
    const auto content = frame_->content.getScreenBounds();
    xinput::move(content.getCentreX(), content.getCentreY());
    xinput::key("Control_L", true);
    xinput::tap("o");
    xinput::key("Control_L", false);
    ASSERT_TRUE(xinput::pumpUntil([] { return !s_ran.empty(); })) << "the shortcut never ran";
    ASSERT_TRUE(xinput::drain());
    EXPECT_EQ(s_ran, std::vector<long>({41}));

    xinput::key("Shift_L", true);
    xinput::tap("F4");
    xinput::key("Shift_L", false);
    ASSERT_TRUE(xinput::pumpUntil([] { return s_ran.size() >= 2; })) << "the function-key shortcut never ran";
    ASSERT_TRUE(xinput::drain());
    EXPECT_EQ(s_ran, std::vector<long>({41, 42}));

    xinput::tap("o"); // without Ctrl it is no shortcut
    ASSERT_TRUE(xinput::drain());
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
            xinput::tap("Escape");
            return;
        }
        const auto item = menu->getChildComponent(index_)->getScreenBounds();
        xinput::click(item.getCentreX(), item.getCentreY());
    }
    juce::Component *frame_;
    int index_;
    juce::uint32 opened_ = 0;
    bool acted_ = false;
};

TEST_F(MenuBarWindowTest, APopupAnswersTheChosenPositionOrCommandId)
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
        xinput::move(content.getX() + 40, content.getY() + 20); // the popup opens at the pointer
        PopupChooser chooser(frame_.get(), c.child);
        EXPECT_EQ(jm_popup(popup, nullptr, 0, 0, c.wantId), c.answer);
        ASSERT_TRUE(xinput::pumpUntil([&] { return open_menu_window(frame_.get()) == nullptr; }));
    }
    EXPECT_TRUE(s_ran.empty()) << "a popup's choice is answered to its caller, not run as a command";
    jm_delete(popup);
}

} // namespace
