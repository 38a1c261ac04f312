// Where a framed window stays under openbox when something outside the application moves it: the window
// lands at its bounds when shown, and a move made by another client before the library has read of it (and
// before the window's first paint) is not undone when the window then paints. The library used to send the
// window's place again with its first image, from bounds that did not know of the move yet, and the window
// went back (juce-patches/x11-first-paint-keeps-place). Here the move is always carried out and the paint
// made before the library reads the move's news, the order a loaded machine only happens to give. A window
// shown with no such move ends where it asked to be, and the library agrees: openbox frames a window before
// it places the frame, and a place read in between is read anew once the window is exposed.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include <optional>

namespace peer_place_tests {
namespace {

namespace gh = plix_gui_harness;
using Peer = juce::ComponentPeer;

struct PlacedWindow : juce::Component {
    PlacedWindow(juce::Rectangle<int> r, int styleFlags)
    {
        setBounds(r);
        addToDesktop(styleFlags);
    }
    void paint(juce::Graphics &g) override
    {
        ++paints;
        g.fillAll(juce::Colours::lightgrey);
    }
    int paints = 0;
};

class GuiPeerPlace : public ::testing::Test {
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
gh::Session *GuiPeerPlace::session_ = nullptr;

TEST_F(GuiPeerPlace, AWindowMovedFromOutsideBeforeItsFirstPaintStaysWhereItWasMoved)
{
    ASSERT_TRUE(gh::windowManagerRunning()) << "the test needs a window manager (tests/with_display.sh --wm)";
    const struct {
        const char *what;
        int style;
    } cases[] = {
        {"titled and resizable", Peer::windowHasTitleBar | Peer::windowIsResizable | Peer::windowAppearsOnTaskbar},
        {"titled floating panel", Peer::windowHasTitleBar | Peer::windowIsFloatingPanel},
        {"without a frame", Peer::windowAppearsOnTaskbar},
    };
    const juce::Rectangle<int> place(180, 140, 260, 190);
    const juce::Point<int> moved(610, 330);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PlacedWindow w(place, c.style);
        ASSERT_NE(w.getPeer(), nullptr);
        // Shown and moved with the library's message loop standing still: it has neither painted nor read
        // where the window went.
        w.setVisible(true);
        ASSERT_TRUE(gh::moveFromOutside(w, moved)) << "the window never went to " << moved.x << "," << moved.y;
        ASSERT_EQ(w.paints, 0);
        ASSERT_EQ(w.getScreenPosition(), place.getPosition()) << "the library read of the move already";
        w.repaint();
        w.getPeer()->performAnyPendingRepaintsNow();
        ASSERT_EQ(w.paints, 1);
        // Whatever the paint asked for is carried out before the library catches up with the server.
        ASSERT_TRUE(gh::windowManagerSync());
        EXPECT_EQ(gh::serverPosition(w), std::optional<juce::Point<int>>(moved)) << "the window went back";
        EXPECT_EQ(w.getScreenPosition(), moved) << "the component does not follow the window";
    }
}

TEST_F(GuiPeerPlace, AWindowShownLandsAtItsBounds)
{
    ASSERT_TRUE(gh::windowManagerRunning()) << "the test needs a window manager (tests/with_display.sh --wm)";
    const int styles[] = {Peer::windowHasTitleBar | Peer::windowIsResizable | Peer::windowAppearsOnTaskbar,
                          Peer::windowHasTitleBar | Peer::windowIsFloatingPanel, Peer::windowAppearsOnTaskbar};
    for (const int style : styles) {
        SCOPED_TRACE(style);
        const juce::Rectangle<int> place(240, 170, 300, 200);
        PlacedWindow w(place, style);
        ASSERT_TRUE(gh::showAndWait(w, false));
        ASSERT_TRUE(gh::windowManagerSync());
        EXPECT_EQ(gh::serverPosition(w), std::optional<juce::Point<int>>(place.getPosition()));
        EXPECT_EQ(w.getBounds(), place);
        EXPECT_GT(w.paints, 0);
    }
}

} // namespace
} // namespace peer_place_tests
