// The message bar off the desktop: a message shows unless it is empty or its key was ticked "Don't show
// again" (the tick is a long in the simple preferences); the close button calls only on a release over it;
// listeners hear last added first; links show their target, open only web links, and reach the listeners
// whatever their scheme; a narrow bar hides its check box.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/frame/MessageBarComponent.h"
#include "ui/windows/frame/PlixHyperlinkButton.h"

#include <string>
#include <vector>

namespace messagebar_tests {
namespace {

// Both listeners write into one shared log with their name in front, so the log shows the order in
// which they were called as well as what they heard.
struct Listener : MessageBarComponentListener {
    explicit Listener(std::vector<std::string> &log, std::string name) : heard(log), who(std::move(name)) {}
    void messageBarClicked() override { heard.push_back(who + " clicked"); }
    void messageBarClearButtonClicked() override { heard.push_back(who + " clear"); }
    void messageBarLinkButtonClicked(juce::Button *b) override
    {
        heard.push_back(who + " link " + b->getButtonText().toStdString());
    }
    std::vector<std::string> &heard;
    std::string who;
};

// Kept outside the fixture because the opener is a plain function and has no access to a test's
// members.
std::vector<std::string> s_opened;
// Stands in for the real opener, so a test click starts no browser and the target can be read
// back.
long recordOpen(const char *target)
{
    s_opened.emplace_back(target);
    return 0;
}

class MessageBar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The GUI library started as the application starts it (a standalone application): started otherwise
        // first in a process, it leaves the windows of later suites unable to show.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        // Made once for the suite and deleted after its last test, so it exists before any bar is
        // built and until the last one is gone.
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // The log is static and would otherwise carry targets over from the previous test.
        s_opened.clear();
        PlixHyperlinkButton::setOpener(recordOpen);
        bar.setSize(800, MessageBarComponent::barHeight);
        // The order of these two calls matters: the tests expect the listener added last,
        // "second", to be called before "first".
        bar.addListener(&first);
        bar.addListener(&second);
    }
    void TearDown() override
    {
        // Takes the recorder out again, so links clicked in later suites do not end up in this
        // log.
        PlixHyperlinkButton::setOpener(nullptr);
        // The preferences dictionary is shared and outlives the test. A tick left under the key
        // would keep the messages of the next test hidden. The dictionary may be null, hence the
        // check.
        if (t_dictionary *prefs = simpleprefs_dictionary())
            dictionary_deleteentry(prefs, gensym(key));
    }
    // These three call the bar's handlers directly, without a real mouse or window, so a point
    // outside the bar, such as y = 40, still reaches it.
    void press(int x, int y) { bar.mouseDown(event(x, y)); }
    void dragTo(int x, int y) { bar.mouseDrag(event(x, y)); }
    void release(int x, int y) { bar.mouseUp(event(x, y)); }
    juce::MouseEvent event(int x, int y)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> p((float)x, (float)y);
        // Event component and originator are both the bar, so the points are in its own
        // coordinates. The press position is given as the current point too, so a drag or release
        // event does not tell where the press began: the bar has to remember that itself.
        return juce::MouseEvent(source, p, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &bar,
                                &bar, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
    }

    static constexpr const char *key = "messagebar_test_noshow";
    static juce::ScopedJuceInitialiser_GUI *gui_;
    // The member order counts: the log is built before the listeners that keep a reference to it,
    // and the bar comes last so that it is destroyed while its listeners still exist.
    std::vector<std::string> heard;
    Listener first{heard, "first"}, second{heard, "second"};
    MessageBarComponent bar;
};
juce::ScopedJuceInitialiser_GUI *MessageBar::gui_ = nullptr;

TEST_F(MessageBar, AnEmptyMessageHidesTheBarAndTakesItsLinkAndCheckBoxAway)
{
    EXPECT_EQ(bar.getHeight(), 26);
    // setMessage returns true when the bar is to be hidden and false when it is to be shown. The
    // link text gives the bar its link button, and the key gives it the check box.
    EXPECT_FALSE(bar.setMessage("print", "stack overflow", "help", "https://example.org/a", key, {}));
    ASSERT_NE(bar.getLinkButton(), nullptr);
    ASSERT_NE(bar.getCheckBox(), nullptr);
    EXPECT_EQ(bar.getCheckBox()->getButtonText(), "Don't show again");
    EXPECT_TRUE(bar.setMessage({}, {}, {}, {}, {}, {}));
    EXPECT_EQ(bar.getLinkButton(), nullptr);
    EXPECT_EQ(bar.getCheckBox(), nullptr);
    // The key must go with the message, or the bar would still hold the key of a message it no
    // longer shows.
    EXPECT_TRUE(bar.getPreferenceKey().isEmpty());
    // Nothing painted: slid in, the bar may lie under a toolbar that paints no background.
    juce::Image image(juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
    {
        // The image starts fully transparent, so any alpha at its middle, (400, 13), comes from
        // the bar. The braces end the Graphics before the pixel is read.
        juce::Graphics g(image);
        bar.paintEntireComponent(g, false);
    }
    EXPECT_EQ(image.getPixelAt(400, 13).getAlpha(), 0);
    EXPECT_FALSE(bar.setMessage({}, "shown", {}, {}, {}, {}));
    {
        // The same image can be used again because the hidden bar left it transparent there.
        juce::Graphics g(image);
        bar.paintEntireComponent(g, false);
    }
    EXPECT_EQ(image.getPixelAt(400, 13).getAlpha(), 255);
}

TEST_F(MessageBar, TickingDontShowAgainStoresTheKeyAndLaterMessagesOfItStayHidden)
{
    ASSERT_NE(simpleprefs_dictionary(), nullptr);
    EXPECT_FALSE(bar.setMessage({}, "Unsaved changes were restored!", {}, {}, key, {}));
    ASSERT_NE(bar.getCheckBox(), nullptr);
    // The synchronous notification runs the tick's handler inside this call, so the stored value
    // can be read on the next lines without running a message loop.
    bar.getCheckBox()->setToggleState(true, juce::sendNotificationSync);
    t_atom_long stored = 0;
    ASSERT_EQ(dictionary_getlong(simpleprefs_dictionary(), gensym(key), &stored), 0);
    EXPECT_EQ(stored, 1);
    // The same message with the same key now reports hidden, and no check box is made for it.
    EXPECT_TRUE(bar.setMessage({}, "Unsaved changes were restored!", {}, {}, key, {}));
    EXPECT_EQ(bar.getCheckBox(), nullptr);
    // Another key is not affected; unticking lets the key's messages show again.
    EXPECT_FALSE(bar.setMessage({}, "other", {}, {}, "messagebar_test_other", {}));
    // An entry with the value 0 counts as not ticked: the value decides, not the mere presence of
    // the key.
    dictionary_appendlong(simpleprefs_dictionary(), gensym(key), 0);
    EXPECT_FALSE(bar.setMessage({}, "Unsaved changes were restored!", {}, {}, key, {}));
    // TearDown deletes just the fixture's own key, so the second one is removed here.
    dictionary_deleteentry(simpleprefs_dictionary(), gensym("messagebar_test_other"));
}

TEST_F(MessageBar, TheCloseButtonCallsOnlyOnAReleaseOverItAndListenersHearLastAddedFirst)
{
    bar.setMessage({}, "message", {}, {}, {}, {});
    // With a width of 800 the press lands at (787, 13), 13 pixels in from the right edge and
    // halfway down the 26-pixel bar.
    const int closeX = 800 - 13, y = 13;
    // Each row lists the points dragged through between press and release, and whether the
    // listeners must then be called.
    struct Row {
        const char *what;
        std::vector<juce::Point<int>> drags;
        bool calls;
    } rows[] = {
        {"released over it", {}, true},
        {"dragged off", {{400, y}}, false},
        {"dragged off and back", {{400, y}, {closeX, y}}, true},
        {"dragged below it", {{closeX, 40}}, false},
    };
    for (const auto &r : rows) {
        heard.clear();
        press(closeX, y);
        EXPECT_TRUE(bar.isCloseArmed()) << r.what;
        for (auto p : r.drags)
            dragTo(p.x, p.y);
        // The release takes the x of the last drag but stays at y = 13. In the row "dragged below
        // it" the drag goes to (787, 40) and the release comes at (787, 13), yet no call is
        // expected: the last drag has already disarmed the button, and the release point alone
        // does not arm it again.
        release(r.drags.empty() ? closeX : r.drags.back().x, y);
        // The pressed state has to be gone after the release in every row, whether the call was
        // made or not.
        EXPECT_FALSE(bar.isClosePressed()) << r.what;
        if (r.calls)
            EXPECT_EQ(heard, (std::vector<std::string>{"second clear", "first clear"})) << r.what;
        else
            EXPECT_TRUE(heard.empty()) << r.what;
    }
    heard.clear();
    press(100, y);
    release(100, y);
    // Press and release together give one click per listener, and the press alone gives it too, as
    // the check after the removal shows without a release.
    EXPECT_EQ(heard, (std::vector<std::string>{"second clicked", "first clicked"}));
    bar.removeListener(&second);
    heard.clear();
    press(100, y);
    EXPECT_EQ(heard, (std::vector<std::string>{"first clicked"}));
}

TEST_F(MessageBar, LinksShowTheirTargetAndOnlyWebLinksOpenButEveryClickReachesTheListeners)
{
    // The rows cover the edges of the scheme test: "HTTP" in capitals opens, so case does not
    // count, while "httpx" does not open, so a mere "http" prefix is not enough. In the file row
    // the text looks like a web address, but the button must show the real target.
    struct Row {
        const char *text, *target;
        const char *shown;
        bool opens;
    } rows[] = {
        {"help", "https://example.org/help", "https://example.org/help", true},
        {"help", "HTTP://example.org/", "HTTP://example.org/", true},
        {"https://example.org/safe", "file:///etc/passwd", "file:///etc/passwd", false},
        {"settings", "plix:preferences", "plix:preferences", false},
        {"x", "httpx://example.org", "httpx://example.org", false},
        {"x", "javascript:alert(1)", "javascript:alert(1)", false},
        // without a target the text is the target
        {"https://example.org/t", "", "https://example.org/t", true},
    };
    for (const auto &r : rows) {
        s_opened.clear();
        heard.clear();
        ASSERT_FALSE(bar.setMessage({}, "message", r.text, r.target, {}, {}));
        ASSERT_NE(bar.getLinkButton(), nullptr);
        EXPECT_EQ(bar.getLinkButton()->getButtonText(), r.shown) << r.target;
        // The click arrives as a message; the listeners hear it after the button's own reaction.
        bar.getLinkButton()->triggerClick();
        // The loop ends as soon as both listeners have logged. The limit of 500 short turns lets a
        // lost click fail at the checks below instead of hanging the test.
        for (int i = 0; i < 500 && heard.size() < 2; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        // By now the listeners have been called, which comes after the button's own reaction, so
        // an empty list means the link was really not opened.
        EXPECT_EQ(s_opened, r.opens ? std::vector<std::string>{r.shown} : std::vector<std::string>{}) << r.target;
        // The listeners log the button's text, so they too see the target and not the text passed
        // with the message.
        EXPECT_EQ(heard, (std::vector<std::string>{std::string("second link ") + r.shown,
                                                   std::string("first link ") + r.shown}))
            << r.target;
    }
}

TEST_F(MessageBar, ANarrowBarHidesItsCheckBox)
{
    bar.setMessage("print", "a message", {}, {}, key, {});
    ASSERT_NE(bar.getCheckBox(), nullptr);
    EXPECT_TRUE(bar.getCheckBox()->isVisible());
    // The check box must end to the left of the close button's middle, which lies 13 pixels from
    // the right edge.
    EXPECT_LT(bar.getCheckBox()->getRight(), bar.getWidth() - 13);
    // The check box, the texts and 48 pixels no longer fit.
    const int needed = bar.getCheckBox()->getWidth() + bar.prefixWidth() + 12 + 36;
    // At exactly this width the box is already hidden. The size is worked out from the measured
    // check box and prefix, so it does not depend on the font.
    bar.setSize(needed, MessageBarComponent::barHeight);
    EXPECT_FALSE(bar.getCheckBox()->isVisible());
    bar.setSize(needed + 400, MessageBarComponent::barHeight);
    // Widening brings the same box back: it was hidden, not deleted, and its visibility is decided
    // again when the bar is resized.
    EXPECT_TRUE(bar.getCheckBox()->isVisible());
}

} // namespace
} // namespace messagebar_tests
