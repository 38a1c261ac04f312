// The mouse buttons the GUI library's X11 peer gives an event: those the event was made with. A real-time query
// of the modifiers while the input runs ahead (the button already up on the server, its motions still queued)
// must not turn the drag's next motion into a release: every motion is a drag with the button held, and the
// release comes where the button came up.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "gui_harness/GuiHarness.h"

#include <X11/extensions/XTest.h>

#include <vector>

namespace gh = plix_gui_harness;

namespace {

struct DragRecorder : juce::Component {
    DragRecorder()
    {
        setBounds(200, 200, 300, 200);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    }
    void mouseDown(const juce::MouseEvent &) override { ++downs; }
    void mouseDrag(const juce::MouseEvent &e) override
    {
        // As the application does while it handles a drag (its copying asks for the modifiers).
        juce::ModifierKeys::getCurrentModifiersRealtime();
        drags.push_back(e.getScreenPosition());
        if (!e.mods.isLeftButtonDown())
            ++dragsWithoutButton;
    }
    void mouseUp(const juce::MouseEvent &e) override
    {
        ++ups;
        upAt = e.getScreenPosition();
    }
    int downs = 0, ups = 0, dragsWithoutButton = 0;
    std::vector<juce::Point<int>> drags;
    juce::Point<int> upAt;
};

class GuiEventButtons : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    static gh::Session *session_;
};

gh::Session *GuiEventButtons::session_ = nullptr;

TEST_F(GuiEventButtons, MotionsQueuedBeforeTheReleaseStayDragsWithTheButtonHeld)
{
    DragRecorder window;
    ASSERT_TRUE(gh::showAndWait(window, false));
    const juce::Point<int> from = window.getScreenPosition() + juce::Point<int>(50, 50);
    gh::moveTo(from);
    ASSERT_TRUE(gh::settle());

    // The whole drag reaches the server before the library reads any of it.
    ::Display *sender = XOpenDisplay(nullptr);
    ASSERT_NE(sender, nullptr);
    const int steps = 5;
    XTestFakeButtonEvent(sender, 1, True, CurrentTime);
    for (int i = 1; i <= steps; ++i)
        XTestFakeMotionEvent(sender, -1, from.x + 20 * i, from.y + 10 * i, CurrentTime);
    XTestFakeButtonEvent(sender, 1, False, CurrentTime);
    XSync(sender, False);
    XCloseDisplay(sender);
    ASSERT_TRUE(gh::settle());

    const juce::Point<int> to = from + juce::Point<int>(20 * steps, 10 * steps);
    EXPECT_EQ(window.downs, 1);
    EXPECT_EQ(window.ups, 1);
    EXPECT_EQ(window.upAt.toString(), to.toString()) << "the drag ended before the button came up";
    ASSERT_EQ(window.drags.size(), (size_t)steps) << "motions queued behind the drag were not drags";
    EXPECT_EQ(window.drags.back().toString(), to.toString());
    EXPECT_EQ(window.dragsWithoutButton, 0);
}

} // namespace
