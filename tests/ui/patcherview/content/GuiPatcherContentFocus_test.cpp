// Tab and Shift-Tab in a window, typed as real keys: in a locked view focus follows the boxes' focus names
// (and falls back to the content component or the canvas); in an unlocked view Tab goes to the content
// component.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/content/FakeContentCanvas.h"
#include "ui/patcherview/content/PatcherContentComponent.h"

namespace GuiPatcherContentFocus_tests {
namespace {

namespace gh = plix_gui_harness;

struct Box : juce::Component {
    void paint(juce::Graphics &g) override { g.fillAll(hasKeyboardFocus(false) ? juce::Colours::red : juce::Colours::grey); }
};

// The window stands for the canvas (the backwards fallback); the content component fills it.
struct Window : juce::Component {
    Window()
    {
        fake.model.locked = true;
        fake.owner = this;
        addAndMakeVisible(content);
        for (int i = 0; i < 3; ++i) {
            boxes[i].setWantsKeyboardFocus(true);
            content.addAndMakeVisible(boxes[i]);
            boxes[i].setBounds(20 + 60 * i, 20, 40, 20);
            ids[i] = reinterpret_cast<struct _jbox *>(&record[i]);
            fake.boxOf[&boxes[i]] = ids[i];
            fake.componentOf[ids[i]] = &boxes[i];
        }
        // 0 -> 2 -> 1 forwards; 1 -> 0 backwards; 2 names nobody backwards.
        fake.named[gensym("zero")] = ids[0];
        fake.named[gensym("one")] = ids[1];
        fake.named[gensym("two")] = ids[2];
        fake.names[ids[0]] = {gensym("two"), nullptr};
        fake.names[ids[2]] = {gensym("one"), gensym("nobody")};
        fake.names[ids[1]] = {nullptr, gensym("zero")};
        setBounds(200, 200, 240, 80);
        setWantsKeyboardFocus(true);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    }
    void resized() override { content.setBounds(getLocalBounds()); }

    FakeContentCanvas fake;
    PatcherContentComponent content{fake};
    Box boxes[3];
    int record[3] = {};
    struct _jbox *ids[3] = {};
};

class GuiPatcherContentFocus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override { gh::settle(); }
    static gh::Session *session_;
};

gh::Session *GuiPatcherContentFocus::session_ = nullptr;

TEST_F(GuiPatcherContentFocus, TabFollowsFocusNamesInALockedView)
{
    Window w;
    ASSERT_TRUE(gh::showAndWait(w));
    w.boxes[0].grabKeyboardFocus();
    ASSERT_TRUE(gh::waitFor([&] { return w.boxes[0].hasKeyboardFocus(false); }));

    struct Step {
        const char *key;
        int modifiers;
        juce::Component *expected;
    } steps[] = {
        // names: 0 -> "two" -> "one" forwards; "one" -> "zero" and "two" -> "nobody" backwards
        {"Tab", gh::none, &w.boxes[2]},
        {"Tab", gh::none, &w.boxes[1]},
        {"Tab", gh::shift, &w.boxes[0]},      // back to "zero"
        {"Tab", gh::none, &w.boxes[2]},
        {"Tab", gh::shift, &w},               // "nobody": back to the canvas
    };
    for (const auto &s : steps) {
        ASSERT_TRUE(gh::pressKey(s.key, s.modifiers));
        ASSERT_TRUE(gh::settle());
        EXPECT_TRUE(s.expected->hasKeyboardFocus(false));
    }

    // Unlocked, Tab from a box goes to the content component.
    w.boxes[1].grabKeyboardFocus();
    ASSERT_TRUE(gh::waitFor([&] { return w.boxes[1].hasKeyboardFocus(false); }));
    w.fake.model.locked = false;
    ASSERT_TRUE(gh::pressKey("Tab"));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(w.content.hasKeyboardFocus(false));
}

} // namespace
} // namespace GuiPatcherContentFocus_tests
