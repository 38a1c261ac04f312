// Keys, modifiers and the pointer with real X input: keys and modifier keys pressed through XTest read back
// through the kernel's encodings and its jkeyboard_/jmouse_ calls, as a plug-in would see them.
// Runs under a virtual X display with a window manager, driven by the harness.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/system/jinput.h"
#include "ui/services/input/PlixInputCodes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace input_gui_tests {
namespace {

namespace gh = plix_gui_harness;

/* A focused window that records what key presses and mouse presses give in the kernel's terms. */
struct Recorder : juce::Component {
    std::vector<std::pair<long, long>> keys; // (key code, character)
    std::vector<long> pressModifiers;        // modifier bits of each button press
    std::vector<long> heldAtPress;           // jkeyboard_getcurrentmodifiers() during each press
    std::vector<juce::Point<int>> moves;

    Recorder()
    {
        setWantsKeyboardFocus(true);
        setSize(300, 200);
    }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
    bool keyPressed(const juce::KeyPress &key) override
    {
        keys.push_back({plix_keycode_from_juce_keycode(key.getKeyCode()), plix_character_from_juce_keypress(key)});
        return true;
    }
    void mouseDown(const juce::MouseEvent &e) override
    {
        pressModifiers.push_back(plix_modifiers_from_juce_modifier_keys(e.mods, 0));
        heldAtPress.push_back(jkeyboard_getcurrentmodifiers());
    }
    void mouseMove(const juce::MouseEvent &e) override { moves.push_back(e.getScreenPosition()); }
};

class GuiInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        window = std::make_unique<Recorder>();
        window->setTopLeftPosition(200, 150);
        window->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        ASSERT_TRUE(gh::showAndWait(*window));
        window->grabKeyboardFocus();
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        window.reset();
        gh::settle();
    }
    std::unique_ptr<Recorder> window;
    static gh::Session *session_;
};
gh::Session *GuiInput::session_ = nullptr;

TEST_F(GuiInput, KeysReadBackAsTheKernelsCodesAndCharacters)
{
    struct Row {
        const char *key;
        int modifiers;
        long code;
        long character;
    };
    const Row rows[] = {
        {"a", gh::none, 'a', 'a'},
        {"a", gh::shift, 'a', 'A'},
        {"c", gh::ctrl, 'c', 3},
        {"5", gh::none, '5', '5'},
        {"space", gh::none, PLIX_KEY_SPACE, ' '},
        {"Escape", gh::none, PLIX_KEY_ESCAPE, 27},
        {"Return", gh::none, PLIX_KEY_RETURN, '\r'},
        {"BackSpace", gh::none, PLIX_KEY_BACKSPACE, 8},
        {"Delete", gh::none, PLIX_KEY_DELETE, 127},
        {"Left", gh::none, PLIX_KEY_LEFTARROW, 28},
        {"Right", gh::none, PLIX_KEY_RIGHTARROW, 29},
        {"Up", gh::none, PLIX_KEY_UPARROW, 30},
        {"Down", gh::none, PLIX_KEY_DOWNARROW, 31},
        {"Prior", gh::none, PLIX_KEY_PAGEUP, 11},
        {"Next", gh::none, PLIX_KEY_PAGEDOWN, 12},
        {"Home", gh::none, PLIX_KEY_HOME, 1},
        {"End", gh::none, PLIX_KEY_END, 4},
        {"F1", gh::none, PLIX_KEY_F1, 16},
        {"F5", gh::none, PLIX_KEY_F1 - 4, 16},
        {"F12", gh::none, PLIX_KEY_F12, 16},
    };
    for (const auto &r : rows) {
        window->keys.clear();
        ASSERT_TRUE(gh::pressKey(r.key, r.modifiers)) << r.key;
        ASSERT_EQ(window->keys.size(), 1u) << r.key;
        EXPECT_EQ(window->keys[0].first, r.code) << r.key;
        EXPECT_EQ(window->keys[0].second, r.character) << r.key;
    }
}

TEST_F(GuiInput, ModifiersAndButtonsHeldReadBackThroughTheKernel)
{
    struct Row {
        int button;
        int modifiers;
        long bits;
        const char *what;
    };
    const Row rows[] = {
        {1, gh::none, PLIX_MOD_LEFTBUTTON, "left"},
        {1, gh::ctrl, PLIX_MOD_COMMAND | PLIX_MOD_LEFTBUTTON, "ctrl-click is a command-click"},
        {1, gh::shift | gh::ctrl, PLIX_MOD_COMMAND | PLIX_MOD_SHIFT | PLIX_MOD_LEFTBUTTON, "ctrl shift"},
        {3, gh::none, PLIX_MOD_RIGHTBUTTON | PLIX_MOD_POPUPMENU, "right: the contextual click"},
        {2, gh::none, PLIX_MOD_MIDDLEBUTTON, "middle"},
    };
    const auto centre = gh::centreOf(*window);
    for (const auto &r : rows) {
        window->pressModifiers.clear();
        window->heldAtPress.clear();
        gh::moveTo(centre);
        gh::buttonDown(r.button, r.modifiers);
        // The window manager takes plain presses first (to focus and raise) and passes them on after.
        ASSERT_TRUE(gh::windowManagerSync()) << r.what;
        const long heldNow = jkeyboard_getcurrentmodifiers();
        gh::buttonUp(r.button, r.modifiers);
        ASSERT_EQ(window->pressModifiers.size(), 1u) << r.what;
        EXPECT_EQ(window->pressModifiers[0], r.bits) << r.what;
        EXPECT_EQ(window->heldAtPress[0], r.bits) << r.what;
        EXPECT_EQ(heldNow, r.bits) << r.what;
        EXPECT_EQ(jkeyboard_getcurrentmodifiers() & (PLIX_MOD_LEFTBUTTON | PLIX_MOD_RIGHTBUTTON | PLIX_MOD_MIDDLEBUTTON), 0)
            << r.what << ": released";
    }
}

TEST_F(GuiInput, ThePointerIsReadAndMovedInScreenPixels)
{
    const auto inside = window->getScreenPosition() + juce::Point<int>(40, 30);
    gh::moveTo(inside);
    int x = 0, y = 0;
    jmouse_getposition_global(&x, &y);
    EXPECT_EQ(juce::Point<int>(x, y), inside);

    // Moved by the kernel's call, the window hears the pointer arrive where it was sent.
    const auto target = window->getScreenPosition() + juce::Point<int>(120, 90);
    window->moves.clear();
    jmouse_setposition_global(target.x, target.y);
    ASSERT_TRUE(gh::waitFor([&] { return !window->moves.empty() && window->moves.back() == target; }));
    jmouse_getposition_global(&x, &y);
    EXPECT_EQ(juce::Point<int>(x, y), target);
}

} // namespace
} // namespace input_gui_tests
