// The window peer's extensions in real windows under openbox: the style bits, floating panels, the count of
// full-screen windows, and repaints gathered over an interface event (with the limit of separate areas).
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include <memory>
#include <vector>

namespace gh = plix_gui_harness;
using Peer = juce::ComponentPeer;

namespace {

// A desktop window recording what reaches it.
struct Window : juce::Component {
    // Taking the bounds before the window goes on the desktop gives the native window its place
    // from the start. The constructor shows nothing: each test does that through showAndWait.
    explicit Window(int styleFlags, juce::Rectangle<int> area = {200, 150, 300, 200})
    {
        setWantsKeyboardFocus(true);
        setBounds(area);
        addToDesktop(styleFlags);
    }
    void paint(juce::Graphics &g) override
    {
        ++paints;
        g.fillAll(juce::Colours::lightgrey);
    }
    void resized() override
    {
        // The constructor's own setBounds also lands here, but there is no peer yet, so that first
        // size is not recorded.
        if (auto *peer = getPeer())
            userSizingSeen.push_back(peer->isUserSizing());
    }
    void mouseDown(const juce::MouseEvent &) override { ++downs; }
    void fullScreenChanged(bool now) override { fullScreenNotices.push_back(now); }

    int paints = 0, downs = 0;
    std::vector<bool> userSizingSeen, fullScreenNotices;
};

constexpr int kTitled = Peer::windowHasTitleBar | Peer::windowIsResizable | Peer::windowHasMaximiseButton |
                        Peer::windowHasCloseButton | Peer::windowAppearsOnTaskbar;

// One session serves every test of the suite. PeerStyleBits stays outside the fixture since it
// compares constants and opens no window.
class GuiPeerExtensions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override
    {
        // The limit belongs to the one Desktop of the process, so a value set by a test would
        // carry over into the next. Resetting it here also covers a test that an ASSERT ended
        // early.
        juce::Desktop::getInstance().setMaxPendingRepaintRects(10);
        gh::settle();
    }
    static gh::Session *session_;
};

gh::Session *GuiPeerExtensions::session_ = nullptr;

TEST(PeerStyleBits, TheApplicationsStylesTakeBitsTheLibraryLeavesFree)
{
    const int library[] = {Peer::windowAppearsOnTaskbar, Peer::windowIsTemporary, Peer::windowIgnoresMouseClicks,
                           Peer::windowHasTitleBar, Peer::windowIsResizable, Peer::windowHasMinimiseButton,
                           Peer::windowHasMaximiseButton, Peer::windowHasCloseButton, Peer::windowHasDropShadow,
                           Peer::windowRepaintedExplictly, Peer::windowIgnoresKeyPresses,
                           Peer::windowRequiresSynchronousCoreGraphicsRendering, Peer::windowIsSemiTransparent};
    const int ours[] = {Peer::windowIsFloatingPanel, Peer::windowHasNoTitleBar, Peer::windowIsHeadsUpDisplay,
                        Peer::windowHidesOnDeactivate};
    int used = 0;
    for (int bit : library)
        used |= bit;
    for (int bit : ours) {
        // Clearing the lowest set bit leaves nothing of a single-bit value: 8 & 7 is 0, while 12 &
        // 11 is 8.
        EXPECT_EQ(bit & (bit - 1), 0) << "one bit each";
        EXPECT_EQ(bit & used, 0) << std::hex << bit << " collides";
        // Adding each accepted bit makes the next ones checked against it too, so two of these
        // styles sharing a bit also fail.
        used |= bit;
    }
}

TEST_F(GuiPeerExtensions, FloatingPanelsAreKeptAbove)
{
    Window panel(Peer::windowHasTitleBar | Peer::windowIsFloatingPanel, {100, 400, 200, 100});
    Window plain(Peer::windowHasTitleBar, {400, 400, 200, 100});
    ASSERT_TRUE(gh::showAndWait(panel, false));
    ASSERT_TRUE(gh::showAndWait(plain, false));
    EXPECT_TRUE(gh::hasWindowState(panel, "_NET_WM_STATE_ABOVE"));
    EXPECT_FALSE(gh::hasWindowState(plain, "_NET_WM_STATE_ABOVE"));
}

TEST_F(GuiPeerExtensions, AWindowDestroyedInFullScreenGivesItsCountBack)
{
    {
        Window w(kTitled);
        ASSERT_TRUE(gh::showAndWait(w));
        w.getPeer()->setFullScreen(true);
        ASSERT_TRUE(gh::waitFor([&] { return Peer::getFullScreenWindowCount() == 1; }));
    }
    // The block above destroyed the window while it was still full screen. The count is read
    // without waiting, so it has to fall during the destruction itself.
    EXPECT_EQ(Peer::getFullScreenWindowCount(), 0);
    gh::settle();
}

// A row of cells counting their paints; cells at even places are the ones repainted.
struct Row : Window {
    struct Cell : juce::Component {
        void paint(juce::Graphics &g) override
        {
            ++paints;
            g.fillAll(juce::Colours::white);
        }
        int paints = 0;
    };
    // Cell i covers x from 10 * i up to 10 * i + 10, so the 24 cells fill the width of 240 without
    // gaps. They are not opaque, so a pass that paints a cell paints the row behind it as well,
    // and the row's count tells the number of passes.
    Row() : Window(Peer::windowAppearsOnTaskbar, {100, 100, 24 * 10, 40})
    {
        for (int i = 0; i < 24; ++i) {
            auto &c = cells.emplace_back(std::make_unique<Cell>());
            c->setBounds(i * 10, 10, 10, 10);
            addAndMakeVisible(*c);
        }
    }
    void resetCounts()
    {
        paints = 0;
        for (auto &c : cells)
            c->paints = 0;
    }
    // The row's child list holds plain pointers and owns nothing. Keeping each cell on the heap
    // leaves its address unchanged when the vector grows.
    std::vector<std::unique_ptr<Cell>> cells;
};

bool waitUntilPaintsStop(Row &row)
{
    // Painting is done once a full repaint period passes with no paint.
    return gh::waitFor([&] {
        // A paint during the 60 ms makes the counts differ, and the next try starts from the new
        // count. The inner wait never succeeds on purpose: it passes the time in short steps while
        // events are handled.
        const int before = row.paints;
        const auto end = juce::Time::getMillisecondCounter() + 60;
        while (juce::Time::getMillisecondCounter() < end)
            gh::waitFor([] { return false; }, 10);
        return row.paints == before;
    });
}

TEST_F(GuiPeerExtensions, RepaintsDuringAnEventAreShownOnceWhenItEnds)
{
    Row row;
    ASSERT_TRUE(gh::showAndWait(row, false));
    ASSERT_TRUE(waitUntilPaintsStop(row));
    // Showing the window has painted everything already, so counting starts only once that is
    // over.
    row.resetCounts();
    {
        const juce::MessageManager::ScopedEventContext outer(juce::EventContextListener::mouseEvent);
        {
            const juce::MessageManager::ScopedEventContext inner(juce::EventContextListener::commandEvent);
            for (int i = 0; i < 20; ++i)
                row.cells[(size_t)i]->repaint();
        }
        // The inner event is closed by now, and this gives a paint the chance to happen: the end
        // of a nested event must not release the repaints.
        gh::settle();
        EXPECT_EQ(row.paints, 0) << "nothing is drawn while the outer event is open";
    }
    // The outer event has ended: one display of everything gathered.
    ASSERT_TRUE(gh::waitFor([&] { return row.paints > 0; }));
    // Without this second wait, a further pass arriving late would escape the count below.
    ASSERT_TRUE(waitUntilPaintsStop(row));
    EXPECT_EQ(row.paints, 1);
    // The twenty cells lie side by side, so even when their areas merge, the bounds hold just
    // these cells and each is painted once.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(row.cells[(size_t)i]->paints, 1) << i;
}

TEST_F(GuiPeerExtensions, PastTheLimitWaitingAreasMergeIntoTheirBounds)
{
    struct Case {
        int limit;
        bool gapsPainted;
    };
    // Eleven areas exceed a limit of 10 and merge into one, which takes in the gaps; under 100
    // they stay separate and the gaps are left alone.
    for (const auto c : {Case{10, true}, Case{100, false}}) {
        SCOPED_TRACE(c.limit);
        juce::Desktop::getInstance().setMaxPendingRepaintRects(c.limit);
        Row row;
        ASSERT_TRUE(gh::showAndWait(row, false));
        ASSERT_TRUE(waitUntilPaintsStop(row));
        row.resetCounts();
        {
            const juce::MessageManager::ScopedEventContext event(juce::EventContextListener::mouseEvent);
            for (int i = 0; i < 11; ++i)
                row.cells[(size_t)(2 * i)]->repaint(); // eleven separate areas, one cell apart
        }
        ASSERT_TRUE(gh::waitFor([&] { return row.paints > 0; }));
        ASSERT_TRUE(waitUntilPaintsStop(row));
        EXPECT_EQ(row.cells[0]->paints, 1);
        EXPECT_EQ(row.cells[1]->paints > 0, c.gapsPainted) << "the cell between two repainted ones";
        // The last repainted cell is number 20, ending at x = 210. Cell 23 starts at 230, so even
        // the merged area does not reach it.
        EXPECT_EQ(row.cells[23]->paints, 0) << "outside the bounds of every waiting area";
    }
}

} // namespace
