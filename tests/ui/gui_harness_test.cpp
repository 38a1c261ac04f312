// The window-test harness itself: under openbox a library window takes keyboard focus, and real X input
// (keys with modifiers, typed text, clicks, drags) reaches it where the test aimed it, dispatched by the
// time the call returns. Also the picture a test saves.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include <memory>
#include <vector>

namespace gui_harness_tests {
namespace {

namespace gh = plix_gui_harness;

// A titled desktop window recording what input reaches it.
struct Probe : juce::Component {
    // The probe stays invisible after construction; SetUp shows it through gh::showAndWait, so no
    // test body runs before it has focus.
    Probe()
    {
        // A JUCE component refuses keyboard focus by default; without this line keyPressed would
        // never be called.
        setWantsKeyboardFocus(true);
        // The tests lean on this size: each click and drag point must fall inside 320 by 200, and
        // the saved picture must be 320 wide.
        setBounds(120, 140, 320, 200);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
    }
    void paint(juce::Graphics &g) override
    {
        g.fillAll(juce::Colours::white);
        g.setColour(juce::Colours::red);
        // Covers x 10 to 49 and y 10 to 39, so the picture test finds red at (20, 20) and white at
        // (200, 100).
        g.fillRect(10, 10, 40, 30);
    }
    bool keyPressed(const juce::KeyPress &key) override
    {
        keys.push_back(key);
        // True marks the key as used, so JUCE does not offer it to any other handler.
        return true;
    }
    // The whole event is kept here because the click test also reads its modifiers and buttons;
    // drags and releases need only positions.
    void mouseDown(const juce::MouseEvent &e) override { downs.push_back(e); }
    void mouseDrag(const juce::MouseEvent &e) override { drags.push_back(e.getPosition()); }
    void mouseUp(const juce::MouseEvent &e) override { ups.push_back(e.getPosition()); }

    std::vector<juce::KeyPress> keys;
    std::vector<juce::MouseEvent> downs;
    std::vector<juce::Point<int>> drags, ups;
};

class GuiHarness : public ::testing::Test {
protected:
    // One session serves the whole suite: it exists before the first probe window and is deleted
    // after the last one is gone.
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        probe_ = std::make_unique<Probe>();
        ASSERT_TRUE(gh::showAndWait(*probe_)) << "the window was not shown and focused in time";
    }
    void TearDown() override
    {
        // The window is destroyed before settling, so that what its closing sets off is handled
        // before the next test opens its own.
        probe_.reset();
        gh::settle();
    }

    static gh::Session *session_;
    std::unique_ptr<Probe> probe_;
};

gh::Session *GuiHarness::session_ = nullptr;

TEST_F(GuiHarness, AWindowManagerFramesAndFocusesTheWindow)
{
    EXPECT_TRUE(gh::windowManagerRunning());
    // False asks about the probe itself, not about a child holding the focus.
    EXPECT_TRUE(probe_->hasKeyboardFocus(false));
    // openbox put a frame around it: the peer's frame size is not empty.
    const auto frame = probe_->getPeer()->getFrameSizeIfPresent();
    ASSERT_TRUE(frame);
    EXPECT_GT(frame->getTop(), 0);
}

TEST_F(GuiHarness, TypedKeysArriveWithTheirModifiers)
{
    struct Case {
        const char *key;
        int mods;
        int code;
        juce::ModifierKeys expected;
    };
    const Case cases[] = {
        {"a", gh::none, 'a', {}},
        {"a", gh::ctrl, 'a', juce::ModifierKeys::ctrlModifier},
        {"b", gh::ctrl | gh::shift, 'b', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier},
        {"Return", gh::none, juce::KeyPress::returnKey, {}},
        {"Left", gh::alt, juce::KeyPress::leftKey, juce::ModifierKeys::altModifier},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Emptied for each case, so the count of one below also shows that holding Ctrl, Shift or
        // Alt adds no key press of its own.
        probe_->keys.clear();
        ASSERT_TRUE(gh::pressKey(c.key, c.mods));
        ASSERT_EQ(probe_->keys.size(), 1u);
        // With Shift held the code may come as 'B' or 'b'; lowering it lets both match the table's
        // 'b'.
        EXPECT_EQ(juce::CharacterFunctions::toLowerCase(probe_->keys[0].getKeyCode()), c.code);
        // The mask drops mouse button flags, leaving only the keyboard modifiers to compare.
        EXPECT_EQ(probe_->keys[0].getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers,
                  c.expected.getRawFlags());
    }
}

TEST_F(GuiHarness, TypedTextArrivesCharacterByCharacter)
{
    ASSERT_TRUE(gh::typeText("Hi, 42!"));
    juce::String got;
    for (const auto &k : probe_->keys)
        got << juce::String::charToString(k.getTextCharacter());
    EXPECT_EQ(got, "Hi, 42!");
    EXPECT_FALSE(gh::typeText(juce::String::charToString(0x2603))) << "a character without a key is refused";
}

TEST_F(GuiHarness, ClicksAndDragsLandWhereAimed)
{
    // Top left of the probe's content, without the frame, so an offset added here comes back
    // unchanged as the event's local position.
    const auto origin = probe_->getScreenPosition();
    gh::click(origin + juce::Point<int>(30, 40), 1, gh::shift);
    ASSERT_EQ(probe_->downs.size(), 1u);
    EXPECT_EQ(probe_->downs[0].getPosition(), juce::Point<int>(30, 40));
    EXPECT_TRUE(probe_->downs[0].mods.isShiftDown());
    EXPECT_TRUE(probe_->downs[0].mods.isLeftButtonDown());

    gh::click(origin + juce::Point<int>(200, 100), 3);
    // The list is not cleared between clicks, so the right click is entry 1.
    ASSERT_EQ(probe_->downs.size(), 2u);
    EXPECT_TRUE(probe_->downs[1].mods.isRightButtonDown());
    EXPECT_EQ(probe_->downs[1].getPosition(), juce::Point<int>(200, 100));

    gh::drag(origin + juce::Point<int>(20, 20), origin + juce::Point<int>(180, 120), 4);
    ASSERT_FALSE(probe_->drags.empty());
    // Only the last drag position is fixed; the points passed on the way are left open.
    EXPECT_EQ(probe_->drags.back(), juce::Point<int>(180, 120));
    ASSERT_FALSE(probe_->ups.empty());
    EXPECT_EQ(probe_->ups.back(), juce::Point<int>(180, 120));
}

TEST_F(GuiHarness, SavesWhatTheWindowPaintedAsPng)
{
    const auto image = gh::saveSnapshot(*probe_, "GuiHarness_probe");
    EXPECT_EQ(image.getPixelAt(20, 20), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(200, 100), juce::Colours::white);
    const auto file = gh::imageFolder().getChildFile("GuiHarness_probe.png");
    ASSERT_TRUE(file.existsAsFile());
    // Read back from disk, so the file is checked as well as the image returned in memory.
    const auto back = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.getWidth(), 320);
    EXPECT_EQ(back.getPixelAt(20, 20), juce::Colours::red);
}

} // namespace
} // namespace gui_harness_tests
