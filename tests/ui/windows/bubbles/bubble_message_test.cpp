// Message bubbles off the desktop: a text up to 250 pixels wide stays on one line (a newline shown as a
// space), a wider one is wrapped into balanced lines no wider than 250; the content width carries the text
// offset (8, or 19 with the activity dot); the dot lights on each new text and goes out on its timer; a
// content bubble deletes itself when the component it follows goes; popup handles from any thread.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/windows/bubbles/MyBubbleMessageComponent.h"
#include "ui/windows/bubbles/PopupComponent.h"

#include <thread>

namespace bubble_message_tests {
namespace {

class BubbleMessage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The GUI library started as the application starts it (a standalone application): started otherwise
        // first in a process, it leaves the windows of later suites unable to show.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    /* The longest run of the word "mm " whose width in the bubble's font is at most maxWidth. */
    static juce::String widest(int maxWidth)
    {
        const auto font = PlixLookAndFeel::systemFont(13.0f, true);
        juce::String s = "mm";
        while (font.getStringWidth(s + " mm") <= maxWidth)
            s += " mm";
        return s;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *BubbleMessage::gui_ = nullptr;

TEST_F(BubbleMessage, TextsUpTo250PixelsStayOnOneLineAndWiderOnesWrapIntoLinesOf250AtMost)
{
    const auto fits = widest(250);
    const auto wider = fits + " mm";
    const auto words = juce::String("several short words that make a message of about three hundred pixels");
    struct Row {
        juce::String text;
        bool wrapped;
    } rows[] = {{fits, false}, {wider, true}, {words, true}, {"two\nlines", false}};
    for (const auto &r : rows) {
        MyBubbleMessageComponent b;
        b.updateTextLayout(r.text);
        EXPECT_EQ(b.isWrapped(), r.wrapped) << r.text;
        EXPECT_FALSE(b.getText().containsChar('\n')) << r.text;
        int w = 0, h = 0;
        b.getContentSize(w, h);
        if (!r.wrapped) {
            EXPECT_LE(b.getSingleLineWidth(), 250) << r.text;
            EXPECT_EQ(w, b.getSingleLineWidth() + 8) << r.text;
        } else {
            EXPECT_GE(b.getSingleLineWidth(), 251) << r.text;
            EXPECT_LE(b.getTextLayout().getWidth(), 250.0f) << r.text;
            EXPECT_GE(b.getTextLayout().getNumLines(), 2) << r.text;
            EXPECT_GT(h, 13) << r.text;
        }
    }
    MyBubbleMessageComponent b;
    b.updateTextLayout("two\nlines");
    EXPECT_EQ(b.getText(), "two lines");
}

TEST_F(BubbleMessage, TheActivityDotWidensTheContentAndLightsOnEachNewText)
{
    MyBubbleMessageComponent b;
    b.updateTextLayout("hello");
    int plain = 0, withDot = 0, h = 0;
    b.getContentSize(plain, h);
    b.setUseActivityIndicator(true, juce::Colours::yellow, juce::Colours::grey, false);
    b.getContentSize(withDot, h);
    EXPECT_EQ(withDot - plain, 11);
    auto *dot = b.getActivityIndicator();
    ASSERT_NE(dot, nullptr);
    EXPECT_FALSE(dot->isLit());
    b.setText("again");
    EXPECT_TRUE(dot->isLit());
    EXPECT_TRUE(dot->isTimerRunning());
    EXPECT_EQ(dot->getTimerInterval(), 175);
    dot->timerCallback();
    EXPECT_FALSE(dot->isLit());
    // An existing dot is kept; switching it off deletes it.
    b.setUseActivityIndicator(true, juce::Colours::red, juce::Colours::red, true);
    EXPECT_EQ(b.getActivityIndicator(), dot);
    b.setUseActivityIndicator(false, {}, {}, false);
    EXPECT_EQ(b.getActivityIndicator(), nullptr);
}

TEST_F(BubbleMessage, AFollowingBubbleGoesWithItsTargetAndAHiddenTarget)
{
    struct Case {
        const char *what;
        int how;   // 0 delete the target, 1 hide it, 2 take it out of its parent
    } cases[] = {{"deleted", 0}, {"hidden", 1}, {"removed", 2}};
    for (const auto &c : cases) {
        juce::Component parent;
        parent.setVisible(true);
        auto target = std::make_unique<juce::Component>();
        target->setBounds(10, 10, 40, 20);
        parent.addAndMakeVisible(*target);
        juce::Component::SafePointer<juce::Component> bubble(new MyBubbleMessageComponent());
        auto *b = static_cast<MyBubbleMessageComponent *>(bubble.getComponent());
        // Off the desktop the target is not on screen: the bubble is placed and follows, but stays hidden.
        b->showAt(target.get(), "text");
        EXPECT_EQ(b->getTarget(), target.get()) << c.what;
        if (c.how == 0)
            target.reset();
        else if (c.how == 1)
            target->setVisible(false);
        else
            parent.removeChildComponent(target.get());
        EXPECT_EQ(bubble.getComponent(), nullptr) << c.what;
    }
}

TEST_F(BubbleMessage, PopupHandlesAreFreedSafelyFromAnyThreadAndNullDoesNothing)
{
    popup_free(nullptr);
    // A handle freed on another thread lets its popup go on the main thread.
    void *popper = popup_new();
    ASSERT_NE(popper, nullptr);
    popup_show(popper, nullptr, nullptr, "no view: nothing");
    EXPECT_EQ(popup_getcomponent(popper), nullptr);
    std::thread([popper] { popup_free(popper); }).join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    // A show queued from another thread after which the handle is freed does nothing.
    void *second = popup_new();
    std::thread([second] { popup_show(second, nullptr, reinterpret_cast<object *>(1), "late"); }).join();
    popup_free(second);
    for (int i = 0; i < 5; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
}

} // namespace
} // namespace bubble_message_tests
