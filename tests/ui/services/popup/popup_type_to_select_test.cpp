// Type-to-select in popup menus: the score matching an item's text to the typed text (a table), and real
// keys typed into an open menu under openbox highlighting the item that Return then chooses.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include <memory>

namespace popup_type_to_select_tests {
namespace {

namespace gh = plix_gui_harness;

TEST(PopupSubstringMatchScore, LongerAgreeingStartsWinThenTheNearerNextCharacter)
{
    struct Case {
        const char *item, *typed;
        int score;
    };
    const Case cases[] = {
        {"", "A", 0},         {"Apple", "", 0},          {"Apple", "B", 255},   {"Cherry", "B", 255},
        {"zebra", "B", 232},  {"delay", "DEL", 768},     {"Del", "DELAY", 768}, {"delta", "DEX", 768 - 12},
        {"metro", "M", 256},  {"metro", "MX", 512 - 19}, {"Ärger", "Ä", 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(juce::String(c.item) + " / " + c.typed);
        EXPECT_EQ(juce::PopupMenu::substringMatchScore(juce::String::fromUTF8(c.item), juce::String::fromUTF8(c.typed)),
                  c.score);
    }
}

// A focused window from which a menu opens; keys typed go to the open menu.
struct Owner : juce::Component {
    Owner()
    {
        setWantsKeyboardFocus(true);
        setBounds(100, 100, 300, 100);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    }
};

class GuiPopupTypeToSelect : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        owner_ = std::make_unique<Owner>();
        ASSERT_TRUE(gh::showAndWait(*owner_));
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        gh::settle();
        owner_.reset();
        gh::settle();
    }

    // Opens the menu below the owner, types, presses Return and answers the chosen id (0: none).
    int typeAndChoose(juce::PopupMenu menu, const juce::String &typed, bool pauseBeforeLast = false)
    {
        int result = -1;
        menu.showMenuAsync(juce::PopupMenu::Options()
                               .withTargetComponent(owner_.get())
                               .withTargetScreenArea(owner_->getScreenBounds().removeFromBottom(1)),
                           [&result](int r) { result = r; });
        if (!gh::waitFor([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }))
            return -2;
        for (int i = 0; i < typed.length(); ++i) {
            if (pauseBeforeLast && i == typed.length() - 1) {
                // Longer than the 1.25 s within which keys continue the search, by the clock itself.
                const auto typedAt = juce::Time::getMillisecondCounter();
                if (!gh::waitFor([&] { return juce::Time::getMillisecondCounter() - typedAt > 1400; }, 5000))
                    return -3;
            }
            if (!gh::typeText(typed.substring(i, i + 1)))
                return -4;
        }
        gh::pressKey("Return"); // the menu's answer comes through a posted call, which the press's settle ran
        if (result == -1)
            juce::PopupMenu::dismissAllActiveMenus(); // nothing was highlighted
        gh::waitFor([&] { return result != -1; });
        return result;
    }

    static gh::Session *session_;
    std::unique_ptr<Owner> owner_;
};

gh::Session *GuiPopupTypeToSelect::session_ = nullptr;

juce::PopupMenu objectNames()
{
    juce::PopupMenu m;
    m.addSectionHeader("Objects");
    m.addItem(1, "metro");
    m.addItem(2, "Delay");
    m.addItem(3, "delta");
    m.addItem(4, "deltaclip", false); // disabled: never chosen by typing
    m.addSeparator();
    m.addItem(5, "Apple");
    m.addItem(6, "Cherry");
    m.addItem(7, "new object");
    return m;
}

TEST_F(GuiPopupTypeToSelect, TypedLettersHighlightTheItemReturnChooses)
{
    struct Case {
        const char *typed;
        bool pause;
        int chosen;
        const char *why;
    };
    const Case cases[] = {
        {"del", false, 2, "the first item beginning with the letters, in any case"},
        {"delt", false, 3, "more letters narrow it"},
        {"deltac", false, 3, "the disabled item does not count; the best score is delta"},
        {"b", false, 5, "no item begins with b: Apple and Cherry score alike, the earlier wins"},
        {"mc", true, 6, "after a pause a new search begins"},
        {"de-", false, 5, "punctuation begins a new search with itself (- is nearest to A)"},
        {"new o", false, 7, "a blank continues the search"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(typeAndChoose(objectNames(), c.typed, c.pause), c.chosen);
    }
}

TEST_F(GuiPopupTypeToSelect, AMenuWithNothingToChooseIgnoresTyping)
{
    juce::PopupMenu m;
    m.addItem(1, "delay", false);
    m.addSeparator();
    m.addSectionHeader("delta");
    EXPECT_EQ(typeAndChoose(m, "d"), 0);
}

} // namespace
} // namespace popup_type_to_select_tests
