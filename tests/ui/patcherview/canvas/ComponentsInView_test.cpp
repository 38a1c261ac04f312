// The components a canvas keeps for a big patcher: only the boxes and cords near what the view shows have them.
// A table of scroll and zoom steps is checked against a brute-force reading of every box and cord; what comes
// into the view and what leaves it is all a step makes and drops; a component made for a box far away on demand,
// and one that something holds, are kept as they should be; a box made again stands where it stood and shows
// its selection.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ComponentsInView_tests {
namespace {

constexpr int kColumns = 60, kRows = 60;   // 3,600 boxes at a pitch of 100 x 50: a canvas of 6,000 x 3,000
constexpr double kPitchX = 100, kPitchY = 50;

class ComponentsInView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        savedFadeTime = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
        // Each box joined to the next one in its row, and the last of each row to the first of the next: a
        // chain with short cords and long ones that cross the whole patcher.
        for (int i = 0; i < kColumns * kRows; ++i) {
            boxes.push_back(uitestbox_new(patcher, 10 + kPitchX * (i % kColumns), 10 + kPitchY * (i / kColumns), 60,
                                          20, 1, 1));
            ASSERT_NE(boxes.back(), nullptr);
            if (i > 0) {
                ASSERT_NE(uitest_connect(patcher, &boxes[(size_t)i - 1]->b, 0, &boxes.back()->b, 0), nullptr);
            }
        }
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        canvas().setSize(400, 300);
    }
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFadeTime;
    }
    PatcherComponent &canvas() const { return view->getCanvas(); }

    // Where a box's component is, or would be, in the world: its rectangle and margin at the zoom.
    juce::Rectangle<int> worldBoundsOfBox(t_jbox *b) const
    {
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        const double m = BoxComponent::getMargin();
        return worldBoundsOf({r.x - m, r.y - m, r.width + 2 * m, r.height + 2 * m});
    }
    juce::Rectangle<int> worldBoundsOfCord(t_jpatchline *l) const
    {
        t_rect r{};
        jpatchline_getbounds(l, &r);
        return worldBoundsOf({r.x, r.y, r.width, r.height});
    }
    juce::Rectangle<int> worldBoundsOf(juce::Rectangle<double> r) const
    {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        canvas().getZoomController().canvasToWorld(r.getX(), r.getY(), x0, y0);
        canvas().getZoomController().canvasToWorld(r.getRight(), r.getBottom(), x1, y1);
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The boxes and cords whose bounds meet area, by a walk of the whole patcher.
    std::set<void *> meeting(juce::Rectangle<int> area) const
    {
        std::set<void *> out;
        for (auto *b : boxes)
            if (worldBoundsOfBox(&b->b).intersects(area))
                out.insert(&b->b);
        for (auto *l = (t_jpatchline *)linklist_getindex(patcher->p_lines, 0); l; l = jpatchline_get_nextline(l))
            if (worldBoundsOfCord(l).intersects(area))
                out.insert(l);
        return out;
    }
    // The boxes and cords that have components now.
    std::set<void *> made() const
    {
        std::set<void *> out;
        for (PatcherCanvasBox *b : canvas().getBoxComponents())
            out.insert(b->getBoxObject());
        for (PatcherCanvasCord *c : canvas().getCordComponents())
            out.insert(c->getCordObject());
        return out;
    }
    // A step's own drop, without waiting for the message loop.
    void settle() { canvas().dropComponentsOutOfView(); }
    void scrollTo(double x, double y)
    {
        const juce::Point<double> p(x, y);
        canvas().scrollViewportTo(&p, false);
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::vector<t_uitestbox *> boxes;
    int savedFadeTime = 0;
    std::unique_ptr<PatcherCanvasView> view;
};
juce::ScopedJuceInitialiser_GUI *ComponentsInView::gui_ = nullptr;

TEST_F(ComponentsInView, ScrollAndZoomStepsKeepExactlyTheComponentsNearTheView)
{
    ASSERT_EQ(canvas().getNumBoxes(), kColumns * kRows);
    ASSERT_EQ(canvas().getNumCords(), kColumns * kRows - 1);
    struct Step {
        const char *what;
        double zoom, x, y;   // the zoom, then the canvas point put at the view's top-left
    } steps[] = {
        {"opened", 1.0, 0, 0},          {"a short scroll right", 1.0, 150, 0},
        {"a short scroll down", 1.0, 150, 120},   {"a jump to the middle", 1.0, 2900, 1400},
        {"zoomed in", 2.0, 2900, 1400}, {"zoomed in further, scrolled", 4.0, 3100, 1500},
        {"zoomed out", 0.5, 1000, 500}, {"zoomed out far", 0.25, 0, 0},
        {"back at the far corner", 1.0, 5700, 2800}, {"back home", 1.0, 0, 0},
    };
    std::set<void *> expected = made();
    for (const auto &s : steps) {
        // Each move of the view makes what meets its area; the drop after the step keeps of them what lies
        // within twice the margin of where the view ended.
        std::set<void *> candidates = expected;
        const int madeBefore = canvas().getNumComponentsMade(), droppedBefore = canvas().getNumComponentsDropped();
        if (canvas().getZoomFactor() != s.zoom) {
            ASSERT_TRUE(canvas().ZoomTo(s.zoom, false, {}));
            const auto zoomed = meeting(canvas().getComponentArea());
            candidates.insert(zoomed.begin(), zoomed.end());
        }
        scrollTo(s.x, s.y);
        const auto area = canvas().getComponentArea();
        ASSERT_FALSE(area.isEmpty()) << s.what;
        const auto near = meeting(area), within = meeting(area.expanded(PatcherComponent::componentAreaMargin));
        candidates.insert(near.begin(), near.end());
        int came = 0;
        for (void *o : candidates)
            came += expected.count(o) == 0;
        EXPECT_EQ(canvas().getNumComponentsMade() - madeBefore, came) << s.what << ": only what came in is made";
        settle();
        std::set<void *> next;
        for (void *o : candidates)
            if (within.count(o) || near.count(o))
                next.insert(o);
        const auto now = made();
        EXPECT_EQ(now, next) << s.what;
        EXPECT_EQ(canvas().getNumComponentsDropped() - droppedBefore, (int)(candidates.size() - next.size()))
            << s.what << ": only what left is dropped";
        // At full size and more, far less than the patcher is made at a time.
        if (s.zoom >= 1.0) {
            EXPECT_LT(now.size(), (size_t)(kColumns * kRows / 3)) << s.what;
        }
        expected = now;
    }
}

TEST_F(ComponentsInView, AScrollMakesOnlyWhatComesIntoTheArea)
{
    scrollTo(1000, 1000);
    settle();
    const auto before = made();
    const int madeBefore = canvas().getNumComponentsMade();
    scrollTo(1100, 1000);   // a column of boxes and the cords reaching them come in
    const auto after = made();
    int came = 0;
    for (void *o : after)
        came += before.count(o) == 0;
    EXPECT_GT(came, 0);
    EXPECT_EQ(canvas().getNumComponentsMade() - madeBefore, came);
}

TEST_F(ComponentsInView, ADropWaitsForTheMessageLoopAndSparesWhatIsHeld)
{
    // Selected, edited and far away: the edited box keeps its component; an unselected far box loses its own.
    t_uitestbox *edited = boxes[0], *plain = boxes[1];
    auto *e = dynamic_cast<BoxComponent *>(canvas().boxComponentFromBox(&edited->b));
    ASSERT_NE(e, nullptr);
    canvas().setCurrentEditBox(e);
    ASSERT_NE(canvas().findBoxComponent(&plain->b), nullptr);
    scrollTo(4000, 2000);
    // Nothing goes before the event that moved the view is over.
    EXPECT_NE(canvas().findBoxComponent(&plain->b), nullptr);
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (canvas().findBoxComponent(&plain->b) != nullptr && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_EQ(canvas().findBoxComponent(&plain->b), nullptr);
    EXPECT_EQ(canvas().findBoxComponent(&edited->b), e);
    canvas().setCurrentEditBox(nullptr);
    // Let go, it goes with the next move of the view.
    scrollTo(4000, 2100);
    settle();
    EXPECT_EQ(canvas().findBoxComponent(&edited->b), nullptr);
}

TEST_F(ComponentsInView, AFarBoxGetsItsComponentWhenAskedAndLosesItWhenTheViewMoves)
{
    t_uitestbox *far = boxes.back();
    ASSERT_EQ(canvas().findBoxComponent(&far->b), nullptr);
    auto *c = canvas().boxComponentFromBox(&far->b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(canvas().findBoxComponent(&far->b), c);
    EXPECT_EQ(c->getParentComponent(), canvas().getForegroundBoxLayer());
    EXPECT_EQ(c->getBounds(), worldBoundsOfBox(&far->b));
    scrollTo(20, 0);
    settle();
    EXPECT_EQ(canvas().findBoxComponent(&far->b), nullptr);
    // A component given to someone outside the view is kept for as long as the box is shown.
    auto *kept = canvas().keepBoxComponent(&far->b);
    ASSERT_NE(kept, nullptr);
    scrollTo(40, 0);
    settle();
    EXPECT_EQ(canvas().findBoxComponent(&far->b), kept);
}

TEST_F(ComponentsInView, ABoxMadeAgainStandsInItsPlaceAndShowsItsSelection)
{
    // In the patcher's order (back to front), the boxes near the top-left as made at the start.
    auto order = [this] {
        std::vector<void *> out;
        auto *layer = canvas().getForegroundBoxLayer();
        for (int i = 0; i < layer->getNumChildComponents(); ++i)
            if (auto *b = dynamic_cast<PatcherCanvasBox *>(layer->getChildComponent(i)))
                out.push_back(b->getBoxObject());
        return out;
    };
    const auto first = order();
    ASSERT_GT(first.size(), 4u);
    // Every box selected by the model, as Select All does, then the view goes away and comes back.
    std::vector<void *> all;
    for (auto *b : boxes)
        all.push_back(&b->b);
    canvas().getSelectedBoxes().setSelectedObjects(all);
    EXPECT_EQ(canvas().getSelectedBoxes().getNumSelected(), kColumns * kRows);
    EXPECT_LT(canvas().getNumBoxComponents(), kColumns * kRows / 3);
    scrollTo(4000, 2000);
    settle();
    ASSERT_EQ(canvas().findBoxComponent(first.front()), nullptr);
    // The front-most of them made first, on demand: the others made later go behind it, as the patcher has them.
    ASSERT_NE(canvas().boxComponentFromBox(first.back()), nullptr);
    scrollTo(0, 0);
    settle();
    EXPECT_EQ(order(), first);
    auto *again = canvas().findBoxComponent(first.front());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isSelected());
    // Whatever the view moved through, only the selected boxes the view shows have handles, four each, and
    // none is lost from the set.
    auto handlesOf = [&](PatcherCanvasBox *c) {
        return canvas().getBoxSizingComponents(dynamic_cast<BoxComponent *>(c)).size();
    };
    auto checkHandles = [&] {
        int shown = 0;
        for (PatcherCanvasBox *c : canvas().getBoxComponents()) {
            const bool in = canvas().getSizingHandleArea().intersects(c->getPlacedBounds());
            shown += in ? 1 : 0;
            EXPECT_EQ(handlesOf(c), in ? 4u : 0u) << c->getPlacedBounds().toString();
        }
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, canvas().getNumBoxComponents());
        EXPECT_EQ(canvas().getNumBoxSizingComponents(), 4 * shown);
        EXPECT_EQ(canvas().getSelectedBoxes().getNumSelected(), kColumns * kRows);
    };
    checkHandles();
    // The box made again lies beyond the shown area, near it: scrolled into view, it gets its four.
    ASSERT_FALSE(canvas().getSizingHandleArea().intersects(again->getPlacedBounds()));
    EXPECT_EQ(handlesOf(again), 0u);
    scrollTo(500, 400);
    ASSERT_TRUE(canvas().getSizingHandleArea().intersects(again->getPlacedBounds()));
    EXPECT_EQ(handlesOf(again), 4u);
    checkHandles();
}

TEST_F(ComponentsInView, MovingEveryBoxMovesThemAllAndMakesOnlyWhatComesIntoView)
{
    std::vector<void *> all;
    for (auto *b : boxes)
        all.push_back(&b->b);
    canvas().getSelectedBoxes().setSelectedObjects(all);
    long n = 0;
    atom *av = nullptr;
    ASSERT_EQ(canvas().getSelectedBoxes(&n, &av, 0, 0), 0);
    ASSERT_EQ(n, kColumns * kRows);
    std::vector<t_rect> before;
    for (auto *b : boxes) {
        t_rect r{};
        jbox_get_patching_rect(&b->b, &r);
        before.push_back(r);
    }
    canvas().beginMoveBoxes(n, av, "Move", false);
    sysmem_freeptr(av);
    canvas().moveBoxes(12, 0);
    canvas().moveBoxes(30, 20);
    EXPECT_LT(canvas().getNumBoxComponents(), kColumns * kRows / 3);
    canvas().endMoveBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        t_rect r{};
        jbox_get_patching_rect(&boxes[i]->b, &r);
        ASSERT_EQ(r.x, before[i].x + 30) << i;
        ASSERT_EQ(r.y, before[i].y + 20) << i;
    }
    // The moved boxes' components stand where their boxes are; the far ones have none.
    for (PatcherCanvasBox *c : canvas().getBoxComponents())
        EXPECT_EQ(c->getBounds(), worldBoundsOfBox(static_cast<t_jbox *>(c->getBoxObject())));
    EXPECT_LT(canvas().getNumBoxComponents(), kColumns * kRows / 3);
    EXPECT_TRUE(canvas().getGestureState().starts.empty());
}

TEST_F(ComponentsInView, CordsComingIntoViewTogetherStandWhereOneByOneTheyWould)
{
    // The layer's rule for a cord made later: before the first cord taken after it or selected, else on top. The
    // layer is first made out of that order: cords selected (raised) and let go again stay where they went.
    auto layerOrder = [this] {
        std::vector<PatcherCanvasCord *> out;
        auto *layer = canvas().getCordLayer();
        for (int i = 0; i < layer->getNumChildComponents(); ++i)
            if (auto *c = dynamic_cast<PatcherCanvasCord *>(layer->getChildComponent(i)))
                out.push_back(c);
        return out;
    };
    std::map<const void *, uint64_t> serialOf;
    for (const auto &c : canvas().getCords())
        serialOf[c.model] = c.serial;
    struct Case {
        const char *what;
        double x, y;   // scrolled to, from the view at the top-left
        int raised;    // the first cords in view selected and let go again first (out of the layer's order)
        int keptSelected;   // and of them, those left selected
    } cases[] = {
        {"a scroll down, the layer in order", 0, 220, 0, 0},
        {"a scroll right over raised cords", 260, 0, 6, 0},
        {"a scroll down and right over raised and selected cords", 300, 180, 8, 3},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        scrollTo(0, 0);
        settle();
        canvas().getSelectedCords().deselectAll();
        std::vector<void *> raise;
        for (PatcherCanvasCord *c : layerOrder())
            if ((int)raise.size() < k.raised)
                raise.push_back(c->getCordObject());
        canvas().getSelectedCords().setSelectedObjects(raise);
        canvas().getSelectedCords().setSelectedObjects(
            std::vector<void *>(raise.begin(), raise.begin() + juce::jmin(k.keptSelected, (int)raise.size())));
        // Where each coming cord goes, one by one by the rule, in the order the canvas took them.
        std::vector<void *> expected;
        for (PatcherCanvasCord *c : layerOrder())
            expected.push_back(c->getCordObject());
        const auto had = std::set<void *>(expected.begin(), expected.end());
        scrollTo(k.x, k.y);
        std::vector<void *> coming;
        for (PatcherCanvasCord *c : layerOrder())
            if (had.count(c->getCordObject()) == 0)
                coming.push_back(c->getCordObject());
        ASSERT_GT(coming.size(), 5u);
        std::sort(coming.begin(), coming.end(), [&](void *a, void *b) { return serialOf[a] < serialOf[b]; });
        const auto &selected = canvas().getSelectedCords();
        for (void *o : coming) {
            size_t at = expected.size();
            if (!selected.containsObject(o))
                for (size_t i = 0; i < expected.size(); ++i)
                    if (serialOf[expected[i]] > serialOf[o] || selected.containsObject(expected[i])) {
                        at = i;
                        break;
                    }
            expected.insert(expected.begin() + (long)at, o);
        }
        std::vector<void *> now;
        for (PatcherCanvasCord *c : layerOrder())
            now.push_back(c->getCordObject());
        EXPECT_EQ(now, expected);
    }
    canvas().getSelectedCords().deselectAll();
}

TEST_F(ComponentsInView, SelectAllTakesEveryBoxAndCordAtAnyZoomAndMakesNoComponents)
{
    // One box beyond what the world holds at zoom 4 (8,192 canvas units from the origin), corded to the last.
    t_uitestbox *beyond = uitestbox_new(patcher, 9000, 100, 60, 20, 1, 1);
    ASSERT_NE(beyond, nullptr);
    ASSERT_NE(uitest_connect(patcher, &boxes.back()->b, 0, &beyond->b, 0), nullptr);
    std::vector<void *> all;
    for (auto *b : boxes)
        all.push_back(&b->b);
    all.push_back(&beyond->b);
    ASSERT_EQ(canvas().getNumBoxes(), (int)all.size());
    for (double zoom : {0.25, 1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(canvas().ZoomTo(zoom, false, {}));
        scrollTo(0, 0);
        settle();
        const int madeBefore = canvas().getNumComponentsMade();
        canvas().selectAll();
        EXPECT_EQ(std::set<void *>(canvas().getSelectedBoxes().getObjects().begin(),
                                   canvas().getSelectedBoxes().getObjects().end()),
                  std::set<void *>(all.begin(), all.end()));
        EXPECT_EQ(canvas().getSelectedBoxes().getNumSelected(), (int)all.size());
        EXPECT_EQ(canvas().getSelectedCords().getNumSelected(), canvas().getNumCords());
        EXPECT_EQ(canvas().getNumComponentsMade(), madeBefore);
        // Only boxes with components (near the view) have handles.
        EXPECT_GT(canvas().getNumBoxSizingComponents(), 0);
        EXPECT_LE(canvas().getNumBoxSizingComponents(), 4 * canvas().getNumBoxComponents());
        if (zoom == 1.0) {
            // Where the world holds every box, the band over all of it selects the same, in the same order.
            const std::vector<void *> boxesSelected = canvas().getSelectedBoxes().getObjects();
            const std::vector<void *> cordsSelected = canvas().getSelectedCords().getObjects();
            canvas().getSelectedBoxes().deselectAll();
            canvas().getSelectedCords().deselectAll();
            const juce::Rectangle<int> world(0, 0, PatcherComponent::worldSize, PatcherComponent::worldSize);
            canvas().selectWithin(true, true, &world, false);
            EXPECT_EQ(canvas().getSelectedBoxes().getObjects(), boxesSelected);
            EXPECT_EQ(canvas().getSelectedCords().getObjects(), cordsSelected);
        }
        canvas().getSelectedBoxes().deselectAll();
        canvas().getSelectedCords().deselectAll();
    }
    // Locked, nothing is selected.
    view->setLocked(true);
    canvas().selectAll();
    EXPECT_EQ(canvas().getSelectedBoxes().getNumSelected(), 0);
    EXPECT_EQ(canvas().getSelectedCords().getNumSelected(), 0);
    view->setLocked(false);
}

TEST_F(ComponentsInView, ChangingTheModeMakesNoComponentsAwayFromTheView)
{
    // Far from the canvas's origin, with every box selected: the mode's change keeps the view where it is and
    // makes nothing for places it passes through on the way.
    std::vector<void *> all;
    for (auto *b : boxes)
        all.push_back(&b->b);
    struct Case {
        const char *what;
        double zoom, x, y;
        bool selectAll;
    } cases[] = {
        {"the middle", 1.0, 3000, 1500, false},
        {"the far corner, everything selected", 1.0, 5700, 2800, true},
        {"the middle zoomed in, everything selected", 2.0, 3000, 1500, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(canvas().ZoomTo(k.zoom, false, {}));
        scrollTo(k.x, k.y);
        settle();
        if (k.selectAll)
            canvas().getSelectedBoxes().setSelectedObjects(all);
        const auto before = made();
        const int madeBefore = canvas().getNumComponentsMade();
        const auto visible = canvas().getVisibleCanvasRect();
        for (bool locked : {true, false}) {
            view->setLocked(locked);
            EXPECT_EQ(canvas().getVisibleCanvasRect(), visible) << "locked " << locked;
            EXPECT_EQ(canvas().getNumComponentsMade(), madeBefore) << "locked " << locked;
            settle();
            EXPECT_EQ(made(), before) << "locked " << locked;
        }
        // Unlocked again, a box in view that was selected is not any more (locking let the selection go), and
        // selected again it has its handles.
        if (k.selectAll) {
            EXPECT_EQ(canvas().getSelectedBoxes().getNumSelected(), 0);
            canvas().getSelectedBoxes().setSelectedObjects(all);
            EXPECT_GT(canvas().getNumBoxSizingComponents(), 0);
            EXPECT_EQ(canvas().getNumComponentsMade(), madeBefore);
            canvas().getSelectedBoxes().deselectAll();
        }
    }
}

TEST_F(ComponentsInView, LazilyPlacedRectanglesAgreeWithAFullLayoutThroughZoomScrollAndEditSteps)
{
    // Far boxes: the last one (a component kept for someone outside the view, so a zoom leaves it behind) and
    // one in the middle of the patcher's far half, which has no component until the view comes near.
    t_uitestbox *kept = boxes.back(), *middle = boxes[(size_t)(kColumns * kRows / 2 + kColumns / 2)];
    ASSERT_NE(canvas().keepBoxComponent(&kept->b), nullptr);
    std::vector<t_rect> saved;
    for (auto *b : boxes) {
        t_rect r{};
        jbox_get_patching_rect(&b->b, &r);
        saved.push_back(r);
    }
    auto rectOf = [](t_uitestbox *b) {
        t_rect r{};
        jbox_get_patching_rect(&b->b, &r);
        return juce::Rectangle<double>(r.x, r.y, r.width, r.height);
    };
    auto moveBox = [&](t_uitestbox *b, double dx, double dy) {
        t_rect r{};
        jbox_get_patching_rect(&b->b, &r);
        r.x += dx;
        r.y += dy;
        ASSERT_EQ(jbox_set_patching_rect(&b->b, &r), PLIX_ERR_NONE);
        saved[(size_t)(std::find(boxes.begin(), boxes.end(), b) - boxes.begin())] = r;
    };
    struct Step {
        const char *what;
        std::function<void()> act;
    } steps[] = {
        {"opened", [] {}},
        {"zoomed in about a point", [&] { ASSERT_TRUE(canvas().ZoomTo(2.0, true, {40, 40})); }},
        {"the kept far box moved while left behind", [&] { moveBox(kept, 35, -15); }},
        {"zoomed in about the selection",
         [&] {
             canvas().getSelectedBoxes().setSelectedObjects({&boxes[1]->b, &boxes[2]->b});
             ASSERT_TRUE(canvas().ZoomTo(3.0, false, {}));
         }},
        {"locked", [&] { view->setLocked(true); }},
        {"zoomed out while locked", [&] { ASSERT_TRUE(canvas().ZoomTo(0.5, false, {})); }},
        {"unlocked", [&] { view->setLocked(false); }},
        {"scrolled to the far box in the middle",
         [&] { scrollTo(rectOf(middle).getX() - 50, rectOf(middle).getY() - 50); }},
        {"every box selected, zoomed in", [&] {
             std::vector<void *> all;
             for (auto *b : boxes)
                 all.push_back(&b->b);
             canvas().getSelectedBoxes().setSelectedObjects(all);
             ASSERT_TRUE(canvas().ZoomTo(1.5, false, {}));
         }},
        {"the middle box moved while far", [&] { moveBox(middle, -20, 10); }},
        {"scrolled to the kept box", [&] { scrollTo(rectOf(kept).getX() - 50, rectOf(kept).getY() - 50); }},
        {"zoomed back to full size, scrolled home", [&] {
             ASSERT_TRUE(canvas().ZoomTo(1.0, false, {}));
             scrollTo(0, 0);
         }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_NO_FATAL_FAILURE(s.act());
        settle();
        const auto area = canvas().getComponentArea();
        ASSERT_FALSE(area.isEmpty());
        // The model's rectangles (what is saved, and what scripting reads) are the ones set, whatever the view did.
        for (size_t i = 0; i < boxes.size(); ++i) {
            t_rect r{};
            jbox_get_patching_rect(&boxes[i]->b, &r);
            ASSERT_TRUE(r.x == saved[i].x && r.y == saved[i].y && r.width == saved[i].width &&
                        r.height == saved[i].height) << "box " << i;
        }
        // Every box reads where a full layout at this zoom puts it, with or without a component; a component left
        // behind says where it belongs, and one near the view stands there.
        int near = 0;
        for (auto *b : boxes) {
            const auto fresh = worldBoundsOfBox(&b->b);
            ASSERT_EQ(canvas().getBoxPlacedBounds(&b->b), fresh) << "box at " << rectOf(b).toString();
            if (auto *c = canvas().findBoxComponent(&b->b)) {
                ASSERT_EQ(c->getComponentBounds(), fresh);
                ASSERT_EQ(c->getPlacedBounds(), fresh);
                if (fresh.intersects(area)) {
                    ++near;
                    ASSERT_FALSE(c->isPlacementDeferred()) << "box at " << rectOf(b).toString();
                    ASSERT_EQ(c->getBounds(), fresh) << "box at " << rectOf(b).toString();
                }
            }
        }
        EXPECT_GT(near, 0);
        for (PatcherCanvasCord *c : canvas().getCordComponents()) {
            ASSERT_EQ(c->getPlacedBounds(), c->getComponentBounds());
            ASSERT_EQ(canvas().getCordPlacedBounds(c->getCordObject()), c->getComponentBounds());
            if (c->getComponentBounds().intersects(area)) {
                ASSERT_FALSE(c->isPlacementDeferred());
                ASSERT_EQ(c->getBounds(), c->getComponentBounds());
            }
        }
        // A band over the middle of where a full layout puts a far box meets that box alone (not while locked).
        if (!canvas().getLocked()) {
            for (t_uitestbox *far : {kept, middle}) {
                const auto c = worldBoundsOfBox(&far->b).getCentre();
                const juce::Rectangle<int> band(c.x - 1, c.y - 1, 2, 2);
                canvas().selectWithin(true, false, &band, false);
                ASSERT_EQ(canvas().getSelectedBoxes().getObjects(), std::vector<void *>{&far->b});
            }
            canvas().getSelectedBoxes().deselectAll();
        }
    }
    EXPECT_EQ(canvas().getBoxPlacedBounds(&kept->b), canvas().findBoxComponent(&kept->b)->getBounds());
}

} // namespace
} // namespace ComponentsInView_tests
