// Snapping with real input: a box dragged through the X server near another box's left edge lands on it, with
// the vertical guide showing while the button is held and gone after the release; arrow keys that bring a box
// exactly onto another's edge show the guide, which stays for the hold time on a test clock (nothing sleeps).
#include "ui/patcherview/move/canvaswindow_helper.h"

#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/mouse/mousefixture_helper.h"
#include "ui/patcherview/overlays/AlignmentGuideComponent.h"
#include "ui/patcherview/snap/SizingPatcherComponentListener.h"

#include <functional>

namespace SnapGui_tests {
namespace {

namespace gh = plix_gui_harness;

/* A clock that moves only when the test says so. */
class TestClock : public SizingPatcherComponentListener::HoldClock {
public:
    void start(int ms, std::function<void()> f) override
    {
        deadline = now + ms;
        fire = std::move(f);
    }
    void stop() override { fire = nullptr; }
    void advance(int ms)
    {
        now += ms;
        if (fire && now >= deadline) {
            auto f = std::move(fire);
            fire = nullptr;
            f();
        }
    }
    bool armed() const { return fire != nullptr; }

private:
    int now = 0, deadline = 0;
    std::function<void()> fire;
};

SizingPatcherComponentListener *snapListener(PatcherComponent &c)
{
    for (int i = 0; i < c.getListeners().size(); i++)
        if (auto *l = dynamic_cast<SizingPatcherComponentListener *>(c.getListeners().get(i)))
            return l;
    return nullptr;
}

class GuiSnap : public CanvasWindowTest {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override
    {
        if (view)
            if (auto *l = snapListener(canvas()))
                l->setHoldClock(nullptr);
        CanvasWindowTest::TearDown();
    }
    static gh::Session *session_;
};
gh::Session *GuiSnap::session_ = nullptr;

TEST_F(GuiSnap, ADragNearAnotherBoxsLeftEdgeLandsOnItWithAGuideUntilTheRelease)
{
    t_jbox *still = &mousetestbox_new(patcher, 100, 100, 60, 30)->b;
    t_jbox *moved = &mousetestbox_new(patcher, 300, 200, 60, 30)->b;
    show();
    view->setViewAttribute("snaptoobjects", 1);
    view->setViewAttribute("gridsnap", 0);
    SizingPatcherComponentListener *snap = snapListener(canvas());
    ASSERT_NE(snap, nullptr);
    select({moved});
    const auto from = screen(330, 215);
    gh::moveTo(from);
    gh::buttonDown(1);
    // In steps, as a hand moves: the box's left edge ends 2 right of the other box's.
    for (int step = 1; step <= 6; step++)
        gh::moveTo(from + juce::Point<int>(-198 * step / 6, 0));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(rectOf(moved).x, 100) << "it lands on the other box's left edge";
    EXPECT_EQ(rectOf(moved).y, 200);
    AlignmentGuideComponent *guide = snap->getVerticalGuide();
    ASSERT_NE(guide, nullptr) << "a guide shows while the button is held";
    EXPECT_TRUE(guide->isShowing());
    EXPECT_EQ(snap->getHorizontalGuide(), nullptr);
    // It runs down the shared edge from the top of the other box to the bottom of the moved one.
    const auto top = screen(100, 100), bottom = screen(100, 230);
    const auto onScreen = guide->getScreenBounds();
    EXPECT_NEAR(onScreen.getX(), top.x, 1);
    EXPECT_NEAR(onScreen.getY(), top.y, 1);
    EXPECT_NEAR(onScreen.getBottom(), bottom.y, 1);
    EXPECT_EQ(rectOf(still).x, 100);

    gh::buttonUp(1);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(snap->getVerticalGuide(), nullptr) << "the guides go with the release";
    EXPECT_EQ(rectOf(moved).x, 100);
    EXPECT_FALSE(canvas().isGestureInProgress());
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(rectOf(moved).x, 300) << "the snapped drag is one undo step";
    away();
}

TEST_F(GuiSnap, ArrowKeysOntoAnEdgeShowTheGuideForTheHoldTime)
{
    mousetestbox_new(patcher, 100, 100, 60, 30);
    t_jbox *moved = &mousetestbox_new(patcher, 102, 200, 60, 30)->b;
    show();
    view->setViewAttribute("snaptoobjects", 1);
    view->setViewAttribute("gridsnap", 0);
    SizingPatcherComponentListener *snap = snapListener(canvas());
    ASSERT_NE(snap, nullptr);
    TestClock clock;
    snap->setHoldClock(&clock);
    select({moved});
    canvas().grabKeyboardFocus();
    ASSERT_TRUE(gh::waitFor([&] { return canvas().hasKeyboardFocus(true); }));

    // One off: no exact alignment, no guide, and the box moves by the one unit only.
    ASSERT_TRUE(gh::pressKey("Left"));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(rectOf(moved).x, 101);
    EXPECT_EQ(snap->getVerticalGuide(), nullptr);
    // Onto the edge: the guide shows and is held.
    ASSERT_TRUE(gh::pressKey("Left"));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(rectOf(moved).x, 100);
    ASSERT_NE(snap->getVerticalGuide(), nullptr);
    EXPECT_TRUE(snap->getVerticalGuide()->isShowing());
    EXPECT_TRUE(clock.armed());
    clock.advance(SizingPatcherComponentListener::guideHoldTime - 1);
    EXPECT_NE(snap->getVerticalGuide(), nullptr) << "still there just before the hold time";
    clock.advance(1);
    EXPECT_EQ(snap->getVerticalGuide(), nullptr) << "gone at the hold time";

    // A nudge during the hold starts it again; one that leaves the edge takes the guide at once.
    ASSERT_TRUE(gh::pressKey("Right"));
    ASSERT_TRUE(gh::pressKey("Left"));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(rectOf(moved).x, 100);
    ASSERT_NE(snap->getVerticalGuide(), nullptr);
    clock.advance(600);
    ASSERT_TRUE(gh::pressKey("Down"));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(rectOf(moved).y, 201);
    ASSERT_NE(snap->getVerticalGuide(), nullptr) << "still on the edge after moving down";
    clock.advance(600);
    EXPECT_NE(snap->getVerticalGuide(), nullptr) << "the second nudge started the hold again";
    ASSERT_TRUE(gh::pressKey("Left"));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(snap->getVerticalGuide(), nullptr);
    EXPECT_EQ(rectOf(moved).x, 99) << "keys never snap a box further";
}

} // namespace
} // namespace SnapGui_tests
