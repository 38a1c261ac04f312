// The size hints of a resizable window with a title bar under openbox: every write of them carries the place
// and size the window asks for with its limits (juce-patches/x11-size-hints-whole). The library rewrites the
// limits whenever the window hears of a configure; a write of the limits alone, read by the window manager as
// the window was mapped, made the manager take the window for one with no place of its own and put it
// elsewhere, so a window placed before it was shown now and then came up somewhere else. Here the configure is
// always handled before the hints are read, so a dropped place shows every time, not only when a loaded machine
// happens to order it so; a window hidden and shown again (the manager reading the hints anew) shows it too.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include <string>
#include <vector>

namespace peer_size_hints_tests {
namespace {

namespace gh = plix_gui_harness;
using Peer = juce::ComponentPeer;

// WM_NORMAL_HINTS as 32-bit values: flags, x, y, width, height, min width, min height, max width, max height.
enum HintField { flagsField = 0, xField = 1, yField = 2, widthField = 3, heightField = 4, minWidthField = 5,
                 minHeightField = 6, maxWidthField = 7, maxHeightField = 8 };
// Its flags, as the X protocol numbers them (the X headers' macros stay out of a test that shares its unit).
constexpr long hintUserPosition = 1L << 0, hintUserSize = 1L << 1, hintMinSize = 1L << 4, hintMaxSize = 1L << 5,
               hintGravity = 1L << 9;

struct HintsWindow : juce::Component {
    explicit HintsWindow(juce::Rectangle<int> r)
    {
        limits.setSizeLimits(120, 90, 900, 700);
        setBounds(r);
        addToDesktop(Peer::windowHasTitleBar | Peer::windowIsResizable | Peer::windowAppearsOnTaskbar);
        if (auto *peer = getPeer())
            peer->setConstrainer(&limits);
    }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::lightgrey); }
    juce::ComponentBoundsConstrainer limits;
};

class GuiPeerSizeHints : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override { gh::settle(); }

    /* The hints as the server has them, described for a failure. */
    static std::string describe(const std::vector<long> &h)
    {
        std::string s = "hints";
        for (long v : h)
            s += " " + std::to_string(v);
        return s;
    }
    /* Waits until the library has handled the configures its own moves caused: the hints then hold the
       limits, which only the library's rewrite on a configure added before the mend. */
    static bool configuresHandled(const juce::Component &w)
    {
        if (!gh::windowManagerSync() || !gh::settle())
            return false;
        return gh::waitFor([&] {
            const auto h = gh::windowProperty(w, "WM_NORMAL_HINTS");
            return h.size() > maxHeightField && (h[flagsField] & hintMinSize) != 0;
        });
    }
    static gh::Session *session_;
};
gh::Session *GuiPeerSizeHints::session_ = nullptr;

TEST_F(GuiPeerSizeHints, TheHintsKeepThePlaceAndTheLimitsTogether)
{
    const juce::Rectangle<int> place(560, 66, 300, 224);
    HintsWindow w({75, 97, 800, 600});
    ASSERT_NE(w.getPeer(), nullptr);
    w.setBounds(place);
    ASSERT_TRUE(configuresHandled(w)) << describe(gh::windowProperty(w, "WM_NORMAL_HINTS"));

    const auto h = gh::windowProperty(w, "WM_NORMAL_HINTS");
    ASSERT_GT(h.size(), (size_t)maxHeightField);
    EXPECT_EQ(h[flagsField] & (hintUserPosition | hintUserSize), hintUserPosition | hintUserSize)
        << "the place was dropped: " << describe(h);
    EXPECT_EQ(juce::Rectangle<int>((int)h[xField], (int)h[yField], (int)h[widthField], (int)h[heightField]), place)
        << describe(h);
    EXPECT_EQ(h[flagsField] & (hintMinSize | hintMaxSize), hintMinSize | hintMaxSize) << describe(h);
    EXPECT_EQ(h[flagsField] & hintGravity, hintGravity) << describe(h);

    // Shown now, the window manager reads those hints: the window comes up where it was placed.
    ASSERT_TRUE(gh::showAndWait(w, false));
    EXPECT_EQ(w.getScreenBounds(), place);
}

TEST_F(GuiPeerSizeHints, AWindowMovedThenHiddenComesBackWhereItWasMoved)
{
    HintsWindow w({200, 150, 320, 240});
    ASSERT_TRUE(gh::showAndWait(w, false));
    ASSERT_TRUE(gh::moveAndWait(w, {420, 300}));
    const auto moved = w.getScreenBounds();
    ASSERT_EQ(moved.getPosition(), juce::Point<int>(420, 300));

    w.setVisible(false);
    ASSERT_TRUE(gh::waitFor([&] { return !w.isShowing(); }));
    ASSERT_TRUE(gh::showAndWait(w, false));
    EXPECT_EQ(w.getScreenBounds(), moved);
}

} // namespace
} // namespace peer_size_hints_tests
