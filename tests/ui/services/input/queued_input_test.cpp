// The GUI library's message loop and X events already taken off the connection: a round trip made outside the
// loop's reader (painting's completion check, geometry and property queries do so) moves the events that came
// before its reply into the display's queue, where polling the connection cannot see them. Run as the
// application runs it (not through the harness, which reads that queue itself), the loop still delivers them:
// a window manager's close read that way is handled, not left until the next input.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "gui_harness/GuiHarness.h"

namespace juce {
// The library's own step of its Linux message loop (what the application's loop repeats).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace gh = plix_gui_harness;

namespace {

struct ClosableWindow : juce::Component {
    ClosableWindow()
    {
        setBounds(150, 150, 240, 120);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton |
                     juce::ComponentPeer::windowAppearsOnTaskbar);
    }
    void userTriedToCloseWindow() override { ++closes; }
    int closes = 0;
};

class GuiQueuedInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    static gh::Session *session_;
};

gh::Session *GuiQueuedInput::session_ = nullptr;

TEST_F(GuiQueuedInput, AWindowManagersCloseReadByARoundTripIsHandledWithoutFurtherInput)
{
    ClosableWindow window;
    ASSERT_TRUE(gh::showAndWait(window, false));
    ASSERT_TRUE(gh::settle());

    // The close, as the window manager sends it, from a connection of the test's own; once that connection's
    // round trip is back, the server has sent the event on to the library's connection.
    ::Display *sender = XOpenDisplay(nullptr);
    ASSERT_NE(sender, nullptr);
    const auto handle = (::Window)(juce::pointer_sized_uint)window.getPeer()->getNativeHandle();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = handle;
    e.xclient.message_type = XInternAtom(sender, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(sender, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(sender, handle, False, NoEventMask, &e);
    XSync(sender, False);
    XCloseDisplay(sender);

    // A round trip on the library's connection outside its reader: the close is now in the display's queue and
    // the connection has nothing left to read.
    ::Display *library = juce::XWindowSystem::getInstance()->getDisplay();
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        XSync(library, False);
        ASSERT_GT(XEventsQueued(library, QueuedAlready), 0);
    }

    // The loop's own steps until it has nothing left to do; no other input arrives meanwhile.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {
    }
    EXPECT_EQ(window.closes, 1) << "the close waits in the display's queue";
}

} // namespace
