// The window's minimised state as components read it (isShowing) under openbox: the peer keeps the state it
// read from the server until an event reaches the window (juce-patches/x11-minimised-state-kept), so a
// minimise or a restore done by the window manager is seen once its property change has arrived.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

namespace peer_minimised_tests {
namespace {

namespace gh = plix_gui_harness;
using Peer = juce::ComponentPeer;

struct Window : juce::Component {
    Window()
    {
        setBounds(200, 150, 300, 200);
        addToDesktop(Peer::windowHasTitleBar | Peer::windowHasMinimiseButton | Peer::windowAppearsOnTaskbar);
        addAndMakeVisible(child);
        child.setBounds(10, 10, 50, 50);
    }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::lightgrey); }
    juce::Component child;
};

class GuiPeerMinimised : public ::testing::Test {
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
gh::Session *GuiPeerMinimised::session_ = nullptr;

TEST_F(GuiPeerMinimised, ComponentsStopAndStartShowingAsTheWindowIsMinimisedAndRestored)
{
    Window w;
    ASSERT_TRUE(gh::showAndWait(w, false));
    Peer *peer = w.getPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_FALSE(peer->isMinimised());
    EXPECT_TRUE(w.child.isShowing());   // read now, and kept

    peer->setMinimised(true);
    ASSERT_TRUE(gh::waitFor([&] { return peer->isMinimised(); }));
    EXPECT_FALSE(w.child.isShowing());

    peer->setMinimised(false);
    ASSERT_TRUE(gh::waitFor([&] { return !peer->isMinimised(); }));
    EXPECT_TRUE(w.child.isShowing());
}

} // namespace
} // namespace peer_minimised_tests
