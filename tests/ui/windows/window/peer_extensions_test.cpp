// The window peer's extensions in real windows under openbox: the style bits, floating panels, maximising,
// sizing by the user through the frame, the window manager's full screen as the component hears of it,
// clicks passing through a window, windows that never take focus, and repaints gathered over an interface
// event (with the limit of separate areas, and a repaint already waiting when the event begins). Each step
// waits for the window manager to have handled it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include <memory>
#include <vector>

namespace peer_extensions_tests {
namespace {

namespace gh = plix_gui_harness;
using Peer = juce::ComponentPeer;

// A desktop window recording what reaches it.
struct Window : juce::Component {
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
        EXPECT_EQ(bit & (bit - 1), 0) << "one bit each";
        EXPECT_EQ(bit & used, 0) << std::hex << bit << " collides";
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
    EXPECT_EQ(Peer::getFullScreenWindowCount(), 0);
    gh::settle();
}

TEST_F(GuiPeerExtensions, MaximisingFillsTheScreenAndRestoringGivesTheBoundsBack)
{
    Window w(kTitled);
    ASSERT_TRUE(gh::showAndWait(w));
    auto *peer = w.getPeer();
    EXPECT_FALSE(peer->isMaximised());

    peer->setMaximised(true);
    ASSERT_TRUE(gh::windowManagerSync());
    EXPECT_TRUE(peer->isMaximised());
    EXPECT_TRUE(gh::hasWindowState(w, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    const auto work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    EXPECT_GT(w.getWidth(), work.getWidth() - 20) << "the component follows the window";

    peer->setMaximised(false);
    ASSERT_TRUE(gh::windowManagerSync());
    EXPECT_FALSE(peer->isMaximised());
    EXPECT_EQ(w.getBounds().getWidth(), 300);
    EXPECT_EQ(w.getBounds().getHeight(), 200);
}

TEST_F(GuiPeerExtensions, APeerReportsUserSizingWhileTheFrameIsDragged)
{
    Window w(kTitled);
    ASSERT_TRUE(gh::showAndWait(w));
    auto *peer = w.getPeer();

    w.setSize(320, 210); // the program's own sizing is not the user's
    ASSERT_TRUE(gh::windowManagerSync());
    ASSERT_FALSE(w.userSizingSeen.empty());
    EXPECT_FALSE(w.userSizingSeen.back());
    w.userSizingSeen.clear();

    // The frame's bottom-right grip, read back from the extents the manager gave the frame.
    const auto extents = gh::windowProperty(w, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    ASSERT_EQ(extents.size(), 4u);
    ASSERT_GT(extents[3], 1) << "the frame has a bottom handle to grab";
    const auto screen = w.getScreenBounds();
    const juce::Point<int> grip(screen.getRight() + (int)extents[1] - 4, screen.getBottom() + (int)extents[3] / 2);

    gh::moveTo(grip);
    gh::buttonDown();
    for (int step = 1; step <= 4; ++step) {
        gh::moveTo(grip + juce::Point<int>(15 * step, 10 * step));
        ASSERT_TRUE(gh::windowManagerSync());
    }
    EXPECT_EQ(w.getWidth(), 320 + 60);
    EXPECT_EQ(w.getHeight(), 210 + 40);
    ASSERT_FALSE(w.userSizingSeen.empty());
    for (bool seen : w.userSizingSeen)
        EXPECT_TRUE(seen) << "every size change of the drag is the user's";
    EXPECT_TRUE(peer->isUserSizing());

    gh::buttonUp();
    ASSERT_TRUE(gh::windowManagerSync());
    EXPECT_FALSE(peer->isUserSizing()) << "over once the button is released";
}

TEST_F(GuiPeerExtensions, TheComponentHearsOfTheWindowManagersFullScreen)
{
    Window w(kTitled);
    ASSERT_TRUE(gh::showAndWait(w));
    const auto before = w.getScreenBounds();

    // As the user's taskbar or key binding would ask the manager, not the program.
    gh::requestWindowState(w, "_NET_WM_STATE_FULLSCREEN", true);
    ASSERT_TRUE(gh::windowManagerSync());
    EXPECT_EQ(w.fullScreenNotices, std::vector<bool>{true});
    EXPECT_EQ(Peer::getFullScreenWindowCount(), 1);
    EXPECT_TRUE(w.getPeer()->isFullScreen());
    EXPECT_EQ(w.getScreenBounds(), juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea);

    gh::requestWindowState(w, "_NET_WM_STATE_FULLSCREEN", false);
    ASSERT_TRUE(gh::windowManagerSync());
    EXPECT_EQ(w.fullScreenNotices, (std::vector<bool>{true, false}));
    EXPECT_EQ(Peer::getFullScreenWindowCount(), 0);
    EXPECT_FALSE(w.getPeer()->isFullScreen());
    EXPECT_EQ(w.getScreenBounds(), before);
}

TEST_F(GuiPeerExtensions, ClicksPassThroughAWindowTransparentToHitTest)
{
    constexpr int kBare = Peer::windowAppearsOnTaskbar;
    Window below(kBare, {300, 300, 200, 150});
    ASSERT_TRUE(gh::showAndWait(below, false));
    Window above(kBare, {300, 300, 200, 150});
    ASSERT_TRUE(gh::showAndWait(above, false));

    struct Case {
        bool transparent;
        int aboveDowns, belowDowns;
    };
    for (const auto c : {Case{true, 0, 1}, Case{false, 1, 0}}) {
        SCOPED_TRACE(c.transparent);
        above.getPeer()->setWindowIsTransparentToHitTest(c.transparent);
        above.toFront(false); // a click on the one below raised it
        ASSERT_TRUE(gh::windowManagerSync());
        above.downs = below.downs = 0;
        gh::click(gh::centreOf(above));
        gh::moveTo({10, 10}); // two clicks at one place would make a double click
        EXPECT_EQ(above.downs, c.aboveDowns);
        EXPECT_EQ(below.downs, c.belowDowns);
    }
}

TEST_F(GuiPeerExtensions, AWindowInhibitedFromFocusLeavesItWhereItWas)
{
    Window focused(kTitled, {100, 300, 250, 150});
    ASSERT_TRUE(gh::showAndWait(focused));
    const auto focusedHandle = (unsigned long)(juce::pointer_sized_uint)focused.getPeer()->getNativeHandle();

    Window panel(Peer::windowHasTitleBar, {500, 300, 250, 150});
    panel.getPeer()->setInhibitBecomeFirstResponder(true);
    ASSERT_TRUE(gh::showAndWait(panel, false));

    gh::click(gh::centreOf(panel)); // a real click inside it
    panel.toFront(true);            // and the program asking
    ASSERT_TRUE(gh::windowManagerSync());
    EXPECT_EQ(panel.downs, 1) << "it still takes clicks";
    EXPECT_FALSE(panel.getPeer()->isFocused());
    EXPECT_TRUE(focused.hasKeyboardFocus(true));
    EXPECT_EQ(gh::activeWindow(), focusedHandle);

    panel.getPeer()->setInhibitBecomeFirstResponder(false);
    gh::moveTo({10, 10});
    gh::click(gh::centreOf(panel));
    ASSERT_TRUE(gh::waitFor([&] { return panel.getPeer()->isFocused(); }));
}

// Focus given inside a window after it asked the server for the keyboard, before the server's notice that it
// has it is read, stays where it was given: the notice handed it back to what held it when the window was
// last left (a box's editor, opened by a double-click in a window that had just lost the keyboard to
// another, lost the keys typed next to the canvas).
TEST_F(GuiPeerExtensions, FocusGivenBeforeTheWindowHearsItHasTheKeyboardStaysWhereItWasGiven)
{
    Window first(kTitled, {100, 300, 250, 150});
    juce::Component before, after;
    for (auto *c : {&before, &after}) {
        c->setWantsKeyboardFocus(true);
        first.addAndMakeVisible(c);
    }
    before.setBounds(10, 10, 60, 20);
    after.setBounds(10, 50, 60, 20);
    ASSERT_TRUE(gh::showAndWait(first));
    before.grabKeyboardFocus();
    ASSERT_TRUE(gh::waitFor([&] { return before.hasKeyboardFocus(false); }));

    Window second(kTitled, {500, 300, 250, 150});
    ASSERT_TRUE(gh::showAndWait(second));
    ASSERT_TRUE(gh::waitFor([&] { return !first.hasKeyboardFocus(true); }));

    // The window asks for the keyboard and, finding it has it, gives it to the component at once; the
    // server's notice is read afterwards.
    after.grabKeyboardFocus();
    ASSERT_TRUE(after.hasKeyboardFocus(false)) << "the window did not get the keyboard back";
    ASSERT_TRUE(gh::settle());
    ASSERT_TRUE(gh::waitFor([&] { return first.getPeer()->isFocused() && !second.hasKeyboardFocus(true); }));
    EXPECT_TRUE(after.hasKeyboardFocus(false));
    EXPECT_FALSE(before.hasKeyboardFocus(false));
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
    std::vector<std::unique_ptr<Cell>> cells;
};

// Brings the window's painting up to date: the window manager has done everything that could expose it,
// the exposures are read, and what waits to be painted is painted now (twice: a paint still being put on
// screen holds the next one back until the server reports it done, which the settle in between reads).
bool flushPaints(juce::Component &c)
{
    if (!gh::windowManagerSync())
        return false;
    for (int i = 0; i < 2; ++i) {
        c.getPeer()->performAnyPendingRepaintsNow();
        gh::settle();
    }
    return true;
}

TEST_F(GuiPeerExtensions, RepaintsDuringAnEventAreShownOnceWhenItEnds)
{
    Row row;
    ASSERT_TRUE(gh::showAndWait(row, false));
    ASSERT_TRUE(flushPaints(row));
    row.resetCounts();
    {
        const juce::MessageManager::ScopedEventContext outer(juce::EventContextListener::mouseEvent);
        {
            const juce::MessageManager::ScopedEventContext inner(juce::EventContextListener::commandEvent);
            for (int i = 0; i < 20; ++i)
                row.cells[(size_t)i]->repaint();
        }
        gh::settle();
        EXPECT_EQ(row.paints, 0) << "nothing is drawn while the outer event is open";
    }
    // The outer event has ended: one display of everything gathered.
    ASSERT_TRUE(gh::waitFor([&] { return row.paints > 0; }));
    ASSERT_TRUE(flushPaints(row));
    EXPECT_EQ(row.paints, 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(row.cells[(size_t)i]->paints, 1) << i;
}

TEST_F(GuiPeerExtensions, ARepaintWaitingForItsTurnWhenAnEventBeginsIsShownWhenTheEventEnds)
{
    Row row;
    ASSERT_TRUE(gh::showAndWait(row, false));
    ASSERT_TRUE(flushPaints(row));
    row.resetCounts();
    row.cells[0]->repaint(); // outside every event: shown on a later pass of the loop (timer or posted call)
    {
        const juce::MessageManager::ScopedEventContext outer(juce::EventContextListener::mouseEvent);
        row.cells[2]->repaint();
        // Timers fire in the order they fall due: once this one has fired, the waiting repaint's turn (at most
        // 33 ms, or the next pass) has come while the event was open.
        struct Marker : juce::Timer {
            void timerCallback() override
            {
                fired = true;
                stopTimer();
            }
            bool fired = false;
        } marker;
        marker.startTimer(100);
        ASSERT_TRUE(gh::waitFor([&] { return marker.fired; }));
        EXPECT_EQ(row.paints, 0) << "nothing is drawn while the event is open";
    }
    ASSERT_TRUE(gh::waitFor([&] { return row.paints > 0; }));
    ASSERT_TRUE(flushPaints(row));
    EXPECT_EQ(row.paints, 1);
    EXPECT_EQ(row.cells[0]->paints, 1);
    EXPECT_EQ(row.cells[2]->paints, 1);
}

TEST_F(GuiPeerExtensions, PastTheLimitWaitingAreasMergeIntoTheirBounds)
{
    struct Case {
        int limit;
        bool gapsPainted;
    };
    for (const auto c : {Case{10, true}, Case{100, false}}) {
        SCOPED_TRACE(c.limit);
        juce::Desktop::getInstance().setMaxPendingRepaintRects(c.limit);
        Row row;
        ASSERT_TRUE(gh::showAndWait(row, false));
        ASSERT_TRUE(flushPaints(row));
        row.resetCounts();
        {
            const juce::MessageManager::ScopedEventContext event(juce::EventContextListener::mouseEvent);
            for (int i = 0; i < 11; ++i)
                row.cells[(size_t)(2 * i)]->repaint(); // eleven separate areas, one cell apart
        }
        ASSERT_TRUE(gh::waitFor([&] { return row.paints > 0; }));
        ASSERT_TRUE(flushPaints(row));
        EXPECT_EQ(row.cells[0]->paints, 1);
        EXPECT_EQ(row.cells[1]->paints > 0, c.gapsPainted) << "the cell between two repainted ones";
        EXPECT_EQ(row.cells[23]->paints, 0) << "outside the bounds of every waiting area";
    }
}

} // namespace
} // namespace peer_extensions_tests
