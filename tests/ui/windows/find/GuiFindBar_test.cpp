// The find bar and its search field in a window, driven by real input: typing tells the master once per
// change while setting the text does not; Return, Escape and each button send their message; a press on a
// result label gives the master the label's bottom-left corner on screen; without a master nothing is sent;
// the clear button empties the field (the master hears of it as of typing) and shows only while there is
// text; Tab passes over an unfocused field until it is clicked into.
#include <gtest/gtest.h>

#include "find_master_helper.h"
#include "gui_harness/GuiHarness.h"

#include "kernel/objects/object.h"
#include "ui/windows/find/ClearableTextEditor.h"
#include "ui/windows/find/CloseButton.h"
#include "ui/windows/find/UnderlinedButton.h"
#include "ui/windows/frame/FindComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace guifindbar_tests {
namespace {

namespace gh = plix_gui_harness;
using Heard = std::vector<std::string>;

// The last constructor argument keeps the window off the desktop until SetUp has given it its
// content, size and position. The native title bar is chosen before that too, so the native window
// is created with it.
struct Window : juce::DocumentWindow {
    Window() : juce::DocumentWindow("find bar test", juce::Colours::grey, juce::DocumentWindow::allButtons, false)
    {
        setUsingNativeTitleBar(true);
    }
    // DocumentWindow's own version asserts, since it expects a subclass to decide what closing
    // means. In these tests the fixture alone ends the window.
    void closeButtonPressed() override {}
};

// SetUp builds a master, a bar and a window on the screen for each test, but does not join master
// and bar: a test that expects messages calls setFindMaster itself. Real clicks and keys then go
// through the window to the bar, the bar calls the master, and the master appends the message name
// to heard. The settle() calls let input and queued notices arrive before heard is compared.
class GuiFindBar : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        master = find_test::master_new(&heard);
        bar = std::make_unique<FindComponent>(true);
        content.setSize(800, 120);
        bar->setBounds(0, 0, 800, FindComponent::kHeight);
        content.addAndMakeVisible(*bar);
        window = std::make_unique<Window>();
        // The content is a member of the fixture, so the window must not delete it. The true makes
        // the window take the content's size of 800 x 120.
        window->setContentNonOwned(&content, true);
        window->setTopLeftPosition(120, 160);
        window->addToDesktop();
        ASSERT_TRUE(gh::showAndWait(*window));
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        // The order follows who refers to whom: the window shows the content with the bar in it,
        // and the bar may hold the master. Each goes before what it refers to, and the master is
        // freed last.
        window.reset();
        bar.reset();
        object_free(master);
        gh::settle();
    }
    /* Clicks into the field and waits for it to have the focus. */
    void focusField()
    {
        gh::click(gh::centreOf(bar->getSearchField().getEditor()));
        // A failed ASSERT in this helper leaves the helper only; the calling test records the
        // failure and runs on.
        ASSERT_TRUE(gh::waitFor([this] { return bar->getSearchField().getEditor().hasKeyboardFocus(true); }));
        gh::settle();
    }

    Heard heard;
    find_test::Master *master = nullptr;
    juce::Component content;
    std::unique_ptr<FindComponent> bar;
    std::unique_ptr<Window> window;
    static gh::Session *session_;
};
gh::Session *GuiFindBar::session_ = nullptr;

TEST_F(GuiFindBar, EachActionSendsItsMessageToTheMaster)
{
    // The cast works because the kernel object is the master's first member.
    bar->setFindMaster((object *)master);
    focusField();
    ASSERT_TRUE(gh::typeText("ab"));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(heard, (Heard{"findtextchanged", "findtextchanged"})) << "once per change";
    EXPECT_EQ(bar->getFindText(), "ab");
    heard.clear();
    bar->setFindText("+ 1");
    // Waiting here gives a change notice that was queued by mistake the time to arrive, so the
    // empty list means that none was sent.
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(heard.empty()) << "setting the text tells nobody";

    struct Key {
        const char *key;
        const char *message;
    };
    // Escape gives the same message as a press on Done, so a master needs one handler for both.
    for (const Key &k : {Key{"Return", "findreturnkeypressed"}, Key{"Escape", "finddoneclicked"}}) {
        SCOPED_TRACE(k.key);
        heard.clear();
        ASSERT_TRUE(gh::pressKey(k.key));
        ASSERT_TRUE(gh::settle());
        EXPECT_EQ(heard, Heard{k.message});
    }
    struct Press {
        juce::Component *button;
        const char *message;
    };
    const Press presses[] = {{&bar->getNextButton(), "findnextclicked"},
                             {&bar->getPrevButton(), "findprevclicked"},
                             {&bar->getSelectAllButton(), "findselectallclicked"},
                             {&bar->getDoneButton(), "finddoneclicked"}};
    for (const Press &p : presses) {
        SCOPED_TRACE(p.message);
        heard.clear();
        gh::click(gh::centreOf(*p.button));
        ASSERT_TRUE(gh::settle());
        EXPECT_EQ(heard, Heard{p.message});
    }
    // Both labels get a text first, which makes them wider and moves them; the bounds used for the
    // clicks and the corners are read afterwards.
    bar->setFindResult1Text("3 matches");
    bar->setFindResult2Text("(2 in a subpatcher)");
    for (int which = 1; which <= 2; which++) {
        SCOPED_TRACE(which);
        heard.clear();
        auto &label = which == 1 ? bar->getResult1Label() : bar->getResult2Label();
        gh::click(gh::centreOf(label));
        ASSERT_TRUE(gh::settle());
        EXPECT_EQ(heard, Heard{which == 1 ? "findresults1clicked" : "findresults2clicked"});
        // The corner is in screen coordinates, not relative to the bar. The two labels start at
        // different x positions, so a corner left over from the first press would not pass for the
        // second.
        const auto corner = label.getScreenBounds().getBottomLeft();
        EXPECT_EQ(master->x, corner.x);
        EXPECT_EQ(master->y, corner.y);
    }
}

TEST_F(GuiFindBar, WithoutAMasterNothingIsSent)
{
    focusField();
    ASSERT_TRUE(gh::typeText("x"));
    ASSERT_TRUE(gh::pressKey("Return"));
    gh::click(gh::centreOf(bar->getNextButton()));
    gh::click(gh::centreOf(bar->getResult1Label()));
    // The change from the typed x must be delivered while there is still no master. Left in the
    // queue, it could reach the master set below and spoil the count.
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(bar->getFindText(), "x");
    // The master set afterwards hears only what comes after.
    bar->setFindMaster((object *)master);
    // The clicks on the button and the label came after the first focusing, so the field is
    // clicked again to be sure that the key goes to it.
    focusField();
    ASSERT_TRUE(gh::typeText("y"));
    ASSERT_TRUE(gh::settle());
    // A single entry: the y is reported, and the x, Return and the clicks from before are not sent
    // late.
    EXPECT_EQ(heard, Heard{"findtextchanged"});
}

TEST_F(GuiFindBar, TheClearButtonEmptiesTheFieldAndShowsOnlyWithText)
{
    bar->setFindMaster((object *)master);
    auto &field = bar->getSearchField();
    field.setBackgroundColour(juce::Colours::white);
    field.setMagnifyingGlassColour(juce::Colours::darkgrey);
    // The button's centre is 12 pixels from the field's right edge and halfway down. It is turned
    // into screen coordinates because both the click and the screen grab work in those.
    const auto clearAt = field.localPointToGlobal(juce::Point<int>(field.getWidth() - 12, field.getHeight() / 2));
    EXPECT_FALSE(field.isClearButtonShown());
    focusField();
    ASSERT_TRUE(gh::typeText("m"));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(field.isClearButtonShown()) << "the first character shows it";
    // Inside the circle, off the cross.
    EXPECT_TRUE(gh::waitFor([&] {
        auto shot = gh::grabScreen(juce::Rectangle<int>(clearAt.x - 6, clearAt.y - 6, 12, 12));
        return shot.isValid() && shot.getPixelAt(2, 6).getBrightness() < 0.5f;
    })) << "the circle is drawn";

    heard.clear();
    gh::click(clearAt);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(bar->getFindText(), "");
    // Exactly one message: the clearing must not be reported a second time by the bar as a press
    // of its own.
    EXPECT_EQ(heard, Heard{"findtextchanged"}) << "clearing is a change like typing";
    EXPECT_FALSE(field.isClearButtonShown());
    EXPECT_TRUE(gh::waitFor([&] {
        auto after = gh::grabScreen(juce::Rectangle<int>(clearAt.x - 6, clearAt.y - 6, 12, 12));
        return after.isValid() && after.getPixelAt(2, 6).getBrightness() > 0.9f;
    })) << "and gone once cleared";
    heard.clear();
    gh::moveTo(clearAt + juce::Point<int>(0, 40));
    // The same spot is pressed again with the button gone. The text stays empty, so there is no
    // change to report.
    gh::click(clearAt);
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(heard.empty()) << "an empty field has nothing to clear";
}

TEST_F(GuiFindBar, TabPassesOverAnUnfocusedFieldUntilItIsClickedInto)
{
    juce::TextEditor before("before"), after("after");
    ClearableTextEditor unfocused(true);
    // The three lie in one row from left to right, which is the order Tab follows. The unfocused
    // field is in the middle, so that Tab in either direction would land on it if it wanted the
    // focus.
    before.setBounds(10, 40, 200, 24);
    unfocused.setBounds(220, 40, 200, 24);
    after.setBounds(430, 40, 200, 24);
    content.addAndMakeVisible(before);
    content.addAndMakeVisible(unfocused);
    content.addAndMakeVisible(after);
    // An invisible bar drops out of the Tab order; otherwise its own field and buttons could
    // receive the focus instead of the three editors.
    bar->setVisible(false);
    ASSERT_TRUE(gh::settle());
    gh::click(gh::centreOf(before));
    ASSERT_TRUE(gh::waitFor([&] { return before.hasKeyboardFocus(false); }));
    ASSERT_TRUE(gh::pressKey("Tab"));
    ASSERT_TRUE(gh::waitFor([&] { return after.hasKeyboardFocus(false); })) << "Tab skips the unfocused field";
    gh::click(gh::centreOf(unfocused.getEditor()));
    ASSERT_TRUE(gh::waitFor([&] { return unfocused.getEditor().hasKeyboardFocus(false); })) << "one click";
    ASSERT_TRUE(gh::typeText("q"));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(unfocused.getEditor().getText(), "q");
    ASSERT_TRUE(gh::pressKey("Tab"));
    ASSERT_TRUE(gh::waitFor([&] { return after.hasKeyboardFocus(false); }));
    // Going backwards from the last editor shows that the click did not turn the field into a
    // lasting stop: it gave up wanting the focus when it lost it.
    ASSERT_TRUE(gh::pressKey("Tab", gh::shift));
    ASSERT_TRUE(gh::waitFor([&] { return before.hasKeyboardFocus(false); })) << "skipped again once left";
    // The content belongs to the fixture and outlives these locals, so they are taken out of it
    // before they are destroyed.
    content.removeChildComponent(&before);
    content.removeChildComponent(&unfocused);
    content.removeChildComponent(&after);
}

} // namespace
} // namespace guifindbar_tests
