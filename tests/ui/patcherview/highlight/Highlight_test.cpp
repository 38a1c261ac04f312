// Cord hover and port highlighting on a canvas off the desktop, driven through the canvas's hover changes:
// the segment cursor only between two midpoints, a cord mark that never survives reaching a box or port,
// the command key that stops highlighting but never clearing, and a marked box or cord deleted under it.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/highlight/BoxIOComponentListener.h"
#include "ui/patcherview/highlight/PatchlinePatcherComponentListener.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/cords/cords_fakes_helper.h"

#include <memory>

namespace Highlight_tests {
namespace {

using cords_fakes::HiliteBox;
using cords_fakes::Model;
using L = PatcherComponentListener;

// One JUCE initialiser serves the whole suite, while each test gets a fresh canvas, host and
// input. Tests add cords and boxes, change the hover through the listener list, then read the
// result from the components, the cord listener and the content component's cursor.
class Highlight : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(400, 300);
        canvas->initBoundsAndVisibility();
        canvas->setInputSource(&input);
    }
    // The canvas holds a pointer to input and was built on host, so it goes here, while both
    // members are still alive.
    void TearDown() override { canvas.reset(); }

    // The canvas takes ownership of the cord, so the raw pointer is fetched before the move. It
    // stays usable until the cord is removed from the canvas or the canvas itself goes.
    PatchlineComponent *addLine(std::vector<juce::Point<double>> points)
    {
        auto m = std::make_unique<Model>();
        m->points = std::move(points);
        auto c = std::make_unique<PatchlineComponent>(*canvas, std::move(m));
        auto *raw = c.get();
        EXPECT_TRUE(canvas->addCordComponent(std::move(c)));
        return raw;
    }
    HiliteBox *addBox(juce::Rectangle<double> r)
    {
        auto b = std::make_unique<HiliteBox>(canvas->getZoomController(), r);
        auto *raw = b.get();
        EXPECT_TRUE(canvas->addBoxComponent(std::move(b)));
        return raw;
    }
    // Hands the change straight to the listener list, so no mouse event or hit test takes part.
    // The index is a segment for a cord and an inlet or outlet number for a box's ports; kinds
    // that need none leave it at 0.
    void hover(juce::Component *target, int kind, int index = 0)
    {
        canvas->getListeners().setHover(target, kind, index);
    }
    juce::MouseCursor cursor() const { return canvas->getContentComponent()->getMouseCursor(); }
    // Finds the listener by its dynamic type, so its place in the list does not matter. Returns
    // null when the canvas carries none; CanvasCarriesBothListeners checks for that, and the other
    // tests use the result directly.
    PatchlinePatcherComponentListener *cordListener() const
    {
        for (int i = 0; i < canvas->getListeners().size(); ++i)
            if (auto *l = dynamic_cast<PatchlinePatcherComponentListener *>(canvas->getListeners().get(i)))
                return l;
        return nullptr;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    canvas_fakes::Host host;
    canvas_fakes::Input input;
    std::unique_ptr<PatcherComponent> canvas;
};
juce::ScopedJuceInitialiser_GUI *Highlight::gui_ = nullptr;

TEST(SegmentCursor, FollowsTheSegmentsDirection)
{
    using C = juce::MouseCursor;
    // The cursor shows the way a segment can be dragged, across its own direction: a horizontal
    // one moves up and down, a vertical one left and right. The last row has no length and so fits
    // both; it must answer as a vertical one does.
    struct Case {
        juce::Point<double> a, b;
        C::StandardCursorType cursor;
    } cases[] = {
        {{0, 0}, {10, 10}, C::UpDownLeftRightResizeCursor},
        {{0, 5}, {10, 5}, C::UpDownResizeCursor},
        {{5, 0}, {5, 10}, C::LeftRightResizeCursor},
        {{5, 5}, {5, 5}, C::LeftRightResizeCursor},
    };
    for (auto c : cases)
        EXPECT_EQ(PatchlinePatcherComponentListener::segmentCursor(c.a, c.b), c.cursor);
}

TEST_F(Highlight, CanvasCarriesBothListeners)
{
    ASSERT_NE(cordListener(), nullptr);
    bool box = false;
    for (int i = 0; i < canvas->getListeners().size(); ++i)
        box |= dynamic_cast<BoxIOComponentListener *>(canvas->getListeners().get(i)) != nullptr;
    EXPECT_TRUE(box);
}

TEST_F(Highlight, OnlySegmentsBetweenTwoMidpointsChangeTheCursor)
{
    // Start, three midpoints, end: segments 0 and 3 touch a port; 1 is vertical, 2 is horizontal.
    auto *line = addLine({{0, 0}, {20, 10}, {20, 50}, {80, 50}, {90, 90}});
    // Segment i runs from point i to point i + 1. Segment 1 is (20,10) to (20,50), where x stays
    // the same, hence the left-right cursor; segment 2 is (20,50) to (80,50), where y stays the
    // same, hence up-down.
    struct Case {
        int segment;
        juce::MouseCursor::StandardCursorType cursor;
    } cases[] = {{0, juce::MouseCursor::NormalCursor},
                 {1, juce::MouseCursor::LeftRightResizeCursor},
                 {2, juce::MouseCursor::UpDownResizeCursor},
                 {3, juce::MouseCursor::NormalCursor}};
    for (auto c : cases) {
        // Leaving first makes each segment an entry from nothing, so the cursor seen is not one
        // left by the segment before.
        hover(nullptr, L::hoverNone);
        hover(line, L::hoverLine, c.segment);
        // The cord is marked on its end segments too; there it is just the cursor that stays
        // normal.
        EXPECT_TRUE(line->getMouseIsOver());
        EXPECT_EQ(cordListener()->getHoveredLine(), line);
        EXPECT_TRUE(cursor() == juce::MouseCursor(c.cursor)) << "segment " << c.segment;
    }
    hover(nullptr, L::hoverNone);
    EXPECT_FALSE(line->getMouseIsOver());
    EXPECT_TRUE(cursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST_F(Highlight, FromACordStraightOntoAnOutletUnmarksTheCordAndHighlightsTheOutlet)
{
    auto *box = addBox({100, 100, 60, 20});
    auto *line = addLine({{0, 0}, {20, 10}, {20, 50}, {80, 50}});
    hover(line, L::hoverLine, 1);
    // Without this, the checks that the mark is gone would also pass on a cord that was never
    // marked.
    ASSERT_TRUE(line->getMouseIsOver());
    // No hoverNone comes in between: the change of target alone has to clear the cord, the
    // listener's pointer and the cursor set by segment 1.
    hover(box, L::hoverOutlet, 1);
    EXPECT_FALSE(line->getMouseIsOver());
    EXPECT_EQ(cordListener()->getHoveredLine(), nullptr);
    EXPECT_TRUE(cursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
    EXPECT_EQ(box->outlet, 1);
    // The next outlet of the same box: the old one clears first.
    hover(box, L::hoverOutlet, 2);
    EXPECT_EQ(box->outlet, 2);
    hover(box, L::hoverInlet, 0);
    // Inlet and outlet 0 are real ports, so -1 is the value that means none is highlighted.
    EXPECT_EQ(box->outlet, -1);
    EXPECT_EQ(box->inlet, 0);
    hover(box, L::hoverBox);
    EXPECT_EQ(box->inlet, -1);
    EXPECT_TRUE(box->over);
    hover(nullptr, L::hoverNone);
    EXPECT_FALSE(box->over);
}

TEST_F(Highlight, CommandKeyStopsHighlightingButNotClearing)
{
    auto *box = addBox({100, 100, 60, 20});
    struct Case {
        int kind;
        int index;
    } cases[] = {{L::hoverOutlet, 1}, {L::hoverInlet, 2}, {L::hoverBox, 0}};
    // Each kind is tried twice: first with the key down on entering, which must mark nothing, then
    // with the key pressed after entering, when leaving must still clear the mark.
    for (auto c : cases) {
        input.mods = juce::ModifierKeys::commandModifier;
        hover(box, c.kind, c.index);
        EXPECT_EQ(box->outlet, -1);
        EXPECT_EQ(box->inlet, -1);
        EXPECT_FALSE(box->over);
        // Ends the hover although nothing was marked, so that the second half enters the box
        // afresh.
        hover(nullptr, L::hoverNone);
        // Marked before the key went down: leaving with it held still clears.
        input.mods = {};
        hover(box, c.kind, c.index);
        input.mods = juce::ModifierKeys::commandModifier;
        hover(nullptr, L::hoverNone);
        EXPECT_EQ(box->outlet, -1);
        EXPECT_EQ(box->inlet, -1);
        EXPECT_FALSE(box->over);
        input.mods = {};
    }
}

TEST_F(Highlight, ABoxDeletedWhileMarkedIsNeverTouched)
{
    auto *box = addBox({100, 100, 60, 20});
    hover(box, L::hoverBox);
    ASSERT_TRUE(box->over);
    // Removal goes by the box object, which is read from the component while that still exists.
    canvas->removeBoxComponent(box->getBoxObject());
    // The exit of the box that is gone (the sanitizer catches any touch of it).
    hover(nullptr, L::hoverNone);
    // A second box marked afterwards shows that the lost one left nothing behind that stops later
    // highlighting.
    auto *other = addBox({200, 100, 60, 20});
    hover(other, L::hoverBox);
    EXPECT_TRUE(other->over);
}

TEST_F(Highlight, FreeingTheMarkedCordUnmarksIt)
{
    auto *line = addLine({{0, 0}, {20, 10}, {20, 50}, {80, 50}});
    hover(line, L::hoverLine, 1);
    ASSERT_EQ(cordListener()->getHoveredLine(), line);
    ASSERT_FALSE(cursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
    // The notices tell the listeners before the canvas drops the component.
    canvas->getListeners().call([line](PatcherComponentListener &l, PatcherComponent *c) { l.freeingLine(c, line); });
    // The component still exists at this point. The listener has to drop its pointer on the
    // notice, not on the removal that follows.
    EXPECT_EQ(cordListener()->getHoveredLine(), nullptr);
    // Here line is used for the last time: its cord object is read before the call drops the
    // component.
    canvas->removeCordComponent(line->getCordObject());
    EXPECT_TRUE(cursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST_F(Highlight, HoveringSomethingElseThanACordMarksNothing)
{
    auto *box = addBox({100, 100, 60, 20});
    // A line kind whose target is not a cord component.
    hover(box, L::hoverLine, 1);
    EXPECT_EQ(cordListener()->getHoveredLine(), nullptr);
    EXPECT_TRUE(cursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

} // namespace
} // namespace Highlight_tests
