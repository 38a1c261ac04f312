// Sizing handles on real boxes of a patcher shown in a canvas view off the desktop: the square's size at
// several zooms, where each handle sits (with and without a border), which handles a selected box gets in
// patching and in presentation, their freeing and replacement as the selection and the view change, their
// following a moved box, their cursors, and their picture checked at chosen pixels.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/objects/object.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/handles/BoxSizingComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/services/menus/jm.h"

#include "app/prefs/prefs.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BoxSizingComponent_tests {
namespace {

using Modes = std::vector<std::pair<int, int>>;   // (sizing mode, position mode) per handle, in order

class Handles : public ::testing::Test {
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
    }
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFadeTime;
    }
    void show()
    {
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        canvas().setSize(400, 300);
    }
    PatcherComponent &canvas() const { return view->getCanvas(); }
    BoxComponent *comp(t_uitestbox *b) const { return view->getNotices().componentOf(&b->b); }
    Modes modesOf(BoxComponent *c) const
    {
        Modes m;
        for (auto *h : canvas().getBoxSizingComponents(c))
            m.emplace_back((int)h->getSizingMode(), (int)h->getPositionMode());
        return m;
    }
    static juce::Rectangle<double> square(BoxComponent *c, SizingMode position)
    {
        double x = 0, y = 0, w = 0, h = 0;
        BoxSizingComponent::getBoundsCanvasRelativeForBox(*c, position, x, y, w, h);
        return {x, y, w, h};
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    int savedFadeTime = 0;
    std::unique_ptr<PatcherCanvasView> view;
};
juce::ScopedJuceInitialiser_GUI *Handles::gui_ = nullptr;

TEST_F(Handles, TheSquareKeepsTwoScreenPixelsAtSmallZooms)
{
    t_uitestbox *b = uitestbox_new(patcher, 30, 40, 60, 20, 1, 1, JBOX_GROWBOTH);
    show();
    struct Case {
        double zoom;
        float canvasUnits;
        int pixels;
    } cases[] = {{0.1, 20.0f, 2}, {0.2, 10.0f, 2}, {0.25, 8.0f, 2}, {0.5, 8.0f, 4}, {1.0, 8.0f, 8}, {2.0, 8.0f, 16}};
    for (const auto &k : cases) {
        ASSERT_TRUE(canvas().ZoomTo(k.zoom, false, {}));
        // The zoom keeps the view's middle: the top-left corner of the patcher brought back into view.
        const juce::Point<double> origin(0, 0);
        canvas().scrollViewportTo(&origin, false);
        canvas().getSelectedBoxes().selectOnly(comp(b));
        EXPECT_FLOAT_EQ(BoxSizingComponent::getSquareSizeForBox(*comp(b)), k.canvasUnits) << k.zoom;
        auto handles = canvas().getBoxSizingComponents(comp(b));
        ASSERT_EQ(handles.size(), 4u);
        for (auto *h : handles) {
            EXPECT_NEAR(h->getWidth(), k.pixels, 1) << k.zoom;
            EXPECT_NEAR(h->getHeight(), k.pixels, 1) << k.zoom;
        }
        canvas().getSelectedBoxes().deselectAll();
    }
}

TEST_F(Handles, EachSquareIsCentredOnTheBorderLine)
{
    t_uitestbox *plain = uitestbox_new(patcher, 30, 40, 60, 20, 1, 1, JBOX_NODRAWBOX);
    t_uitestbox *framed = uitestbox_new(patcher, 30, 140, 60, 20, 1, 1);
    framed->b.b_outline = 1;
    patcher->p_borderthickness = 3;   // half of it, 1.5, moves the corner squares inwards
    show();
    struct Case {
        SizingMode position;
        juce::Point<double> plainAt, framedAt;
    } cases[] = {
        {SizingMode::topLeft, {26, 36}, {27.5, 137.5}},   {SizingMode::top, {56, 36}, {56, 137.5}},
        {SizingMode::topRight, {86, 36}, {84.5, 137.5}},  {SizingMode::right, {86, 46}, {84.5, 146}},
        {SizingMode::bottomRight, {86, 56}, {84.5, 154.5}}, {SizingMode::bottom, {56, 56}, {56, 154.5}},
        {SizingMode::bottomLeft, {26, 56}, {27.5, 154.5}}, {SizingMode::left, {26, 46}, {27.5, 146}},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(square(comp(plain), k.position), juce::Rectangle<double>(k.plainAt.x, k.plainAt.y, 8, 8))
            << (int)k.position;
        EXPECT_EQ(square(comp(framed), k.position), juce::Rectangle<double>(k.framedAt.x, k.framedAt.y, 8, 8))
            << (int)k.position;
    }
    // A handle made for a position reports that square as its own and sits there in world pixels.
    auto *h = canvas().createBoxSizingComponent(*comp(plain), SizingMode::right, SizingMode::bottomRight);
    double x = 0, y = 0, w = 0, hh = 0;
    h->getBoundsCanvasRelative(x, y, w, hh);
    EXPECT_EQ(juce::Rectangle<double>(x, y, w, hh), juce::Rectangle<double>(86, 56, 8, 8));
    EXPECT_EQ(h->getBounds(), juce::Rectangle<int>(86 + 32768, 56 + 32768, 8, 8));
    EXPECT_EQ(h->getParentComponent(), (juce::Component *)canvas().getHideWhenDraggingLayer());
    canvas().freeBoxSizingComponentsForBoxComponent(comp(plain));
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 0);
}

TEST_F(Handles, WhichHandlesASelectedBoxGets)
{
    struct Case {
        const char *name;
        long flags;
        bool presentation;
        Modes expected;
    } cases[] = {
        {"patching, width only", 0, false, {{7, 0}, {3, 2}, {3, 4}, {7, 6}}},
        {"patching, growy", JBOX_GROWY, false, {{0, 0}, {2, 2}, {4, 4}, {6, 6}}},
        {"patching, growboth", JBOX_GROWBOTH, false, {{0, 0}, {2, 2}, {4, 4}, {6, 6}}},
        {"presentation, width only", 0, true, {{3, 3}, {7, 7}}},
        {"presentation, growy", JBOX_GROWY, true, {{0, 0}, {2, 2}, {4, 4}, {6, 6}}},
        {"presentation, growboth", JBOX_GROWBOTH, true,
         {{3, 3}, {7, 7}, {1, 1}, {5, 5}, {0, 0}, {2, 2}, {4, 4}, {6, 6}}},
    };
    std::vector<t_uitestbox *> boxes;
    for (const auto &k : cases) {
        boxes.push_back(uitestbox_new(patcher, 30, 40 + 40 * (double)boxes.size(), 60, 20, 1, 1, k.flags));
        jbox_setpresentation(&boxes.back()->b, 1);
    }
    show();
    for (size_t i = 0; i < boxes.size(); ++i) {
        view->setPresentation(cases[i].presentation);
        canvas().getSelectedBoxes().selectOnly(comp(boxes[i]));
        EXPECT_EQ(modesOf(comp(boxes[i])), cases[i].expected) << cases[i].name;
        EXPECT_EQ(canvas().getNumBoxSizingComponents(), (int)cases[i].expected.size()) << cases[i].name;
    }
}

TEST_F(Handles, HandlesFollowTheSelectionAndTheViewMode)
{
    t_uitestbox *a = uitestbox_new(patcher, 30, 40, 60, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 130, 40, 60, 20, 1, 1);
    jbox_setpresentation(&a->b, 1);
    show();
    auto &set = canvas().getSelectedBoxes();
    set.setSelectedComponents({comp(a), comp(b)});
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 8);
    set.deselect(comp(b));
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 4);
    EXPECT_TRUE(canvas().getBoxSizingComponents(comp(b)).empty());

    // Into presentation: b leaves the selection, a's patching handles give way to its side handles.
    set.addToSelection(comp(b));
    view->setPresentation(true);
    EXPECT_EQ(set.getNumSelected(), 1);
    EXPECT_EQ(modesOf(comp(a)), (Modes{{3, 3}, {7, 7}}));
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 2);
    view->setPresentation(false);
    EXPECT_EQ(modesOf(comp(a)), (Modes{{7, 0}, {3, 2}, {3, 4}, {7, 6}}));
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 4);

    // Locking empties the selection and with it the handles.
    view->setLocked(true);
    EXPECT_EQ(set.getNumSelected(), 0);
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 0);
    view->setLocked(false);

    // A freed box takes its handles with it.
    set.selectOnly(comp(b));
    ASSERT_EQ(canvas().getNumBoxSizingComponents(), 4);
    object_free(b);
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 0);
}

// A selection of many boxes makes handles only for those the view shows; scrolling, zooming and moving a box
// bring the others theirs, and a box scrolled out of view gives its handles up.
TEST_F(Handles, OnlyBoxesNearTheShownAreaHaveHandleComponents)
{
    constexpr int side = 20;   // 400 boxes at a pitch of 100 over a canvas of 2000 x 2000
    std::vector<t_uitestbox *> grid;
    for (int i = 0; i < side * side; ++i)
        grid.push_back(uitestbox_new(patcher, 10 + 100 * (i % side), 10 + 100 * (i / side), 60, 20, 1, 1));
    show();
    // Selected by the boxes themselves, as Select All does: those far from the view have no components.
    std::vector<void *> all;
    for (auto *b : grid)
        all.push_back(&b->b);
    auto handlesOf = [&](t_uitestbox *b) { return canvas().getBoxSizingComponents(comp(b)).size(); };
    t_uitestbox *first = grid.front(), *last = grid.back();

    canvas().getSelectedBoxes().setSelectedObjects(all);
    EXPECT_EQ(handlesOf(first), 4u);
    EXPECT_EQ(handlesOf(last), 0u);
    const int near = canvas().getNumBoxSizingComponents();
    EXPECT_GT(near, 0);
    EXPECT_LT(near, 4 * side * side / 4);

    const juce::Point<double> farCorner(1700, 1700);
    canvas().scrollViewportTo(&farCorner, false);
    EXPECT_EQ(handlesOf(last), 4u);
    EXPECT_EQ(handlesOf(first), 0u);
    for (auto *h : canvas().getBoxSizingComponents(comp(last)))
        EXPECT_TRUE(h->isVisible());
    EXPECT_LT(canvas().getNumBoxSizingComponents(), 4 * side * side / 4);

    // Zoomed out far enough, the whole grid is in view and every box has its four.
    ASSERT_TRUE(canvas().ZoomTo(0.1, false, {}));
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 4 * side * side);
    ASSERT_TRUE(canvas().ZoomTo(1.0, false, {}));

    // A selected box moved by the model from far away into the shown area gets its handles there.
    const juce::Point<double> origin(0, 0);
    canvas().scrollViewportTo(&origin, false);
    ASSERT_EQ(handlesOf(last), 0u);
    t_rect r = {150, 150, 60, 20};
    jbox_set_patching_rect(&last->b, &r);
    const auto handles = canvas().getBoxSizingComponents(comp(last));
    ASSERT_EQ(handles.size(), 4u);
    // The top-left square is centred on the border line's middle, half a pixel in from the box's corner.
    EXPECT_NEAR(handles.front()->getX(), 146.5 + 32768, 0.5);
    EXPECT_NEAR(handles.front()->getY(), 146.5 + 32768, 0.5);
    canvas().getSelectedBoxes().deselectAll();
    EXPECT_EQ(canvas().getNumBoxSizingComponents(), 0);
}

// Two boxes selected among many, so the selection is walked rather than the components: each has its handles
// while the view shows it and loses them when the view goes, whichever way the view moves.
TEST_F(Handles, AFewSelectedAmongManyHaveHandlesExactlyWhileTheViewIsNear)
{
    constexpr int side = 20;
    std::vector<t_uitestbox *> grid;
    for (int i = 0; i < side * side; ++i)
        grid.push_back(uitestbox_new(patcher, 10 + 100 * (i % side), 10 + 100 * (i / side), 60, 20, 1, 1));
    show();
    auto handlesOf = [&](t_uitestbox *b) { return canvas().getBoxSizingComponents(comp(b)).size(); };
    t_uitestbox *first = grid.front(), *last = grid.back();
    canvas().getSelectedBoxes().setSelectedObjects({&first->b, &last->b});
    ASSERT_LT(canvas().getSelectedBoxes().getNumSelected(), canvas().getNumBoxComponents());
    const juce::Point<double> origin(0, 0), farCorner(1700, 1700);
    struct Step {
        const juce::Point<double> *to;
        size_t first, last;
    };
    for (const Step &step : {Step{&farCorner, 0, 4}, Step{&origin, 4, 0}, Step{&farCorner, 0, 4}}) {
        canvas().scrollViewportTo(step.to, false);
        EXPECT_EQ(handlesOf(first), step.first) << step.to->toString();
        EXPECT_EQ(handlesOf(last), step.last) << step.to->toString();
        EXPECT_EQ(canvas().getNumBoxSizingComponents(), 4) << "only the near one has handles";
    }
}

TEST_F(Handles, HandlesFollowAMovedBox)
{
    t_uitestbox *a = uitestbox_new(patcher, 30, 40, 60, 20, 1, 1, JBOX_GROWY | JBOX_NODRAWBOX);
    show();
    canvas().getSelectedBoxes().selectOnly(comp(a));
    t_rect r = {130, 90, 80, 30};
    jbox_set_patching_rect(&a->b, &r);
    auto handles = canvas().getBoxSizingComponents(comp(a));
    ASSERT_EQ(handles.size(), 4u);
    const juce::Point<int> expected[] = {{126, 86}, {206, 86}, {206, 116}, {126, 116}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(handles[i]->getPosition(), expected[i] + juce::Point<int>(32768, 32768)) << i;
}

TEST_F(Handles, CursorsAndFocusByMode)
{
    using C = juce::MouseCursor;
    const C::StandardCursorType expected[] = {
        C::BottomRightCornerResizeCursor, C::UpDownResizeCursor,    C::BottomLeftCornerResizeCursor,
        C::LeftRightResizeCursor,         C::BottomRightCornerResizeCursor, C::UpDownResizeCursor,
        C::BottomLeftCornerResizeCursor,  C::LeftRightResizeCursor, C::NormalCursor,
        C::NormalCursor};
    for (int m = 0; m <= 9; ++m)
        EXPECT_EQ(BoxSizingComponent::cursorForMode((SizingMode)m), expected[m]) << m;

    t_uitestbox *a = uitestbox_new(patcher, 30, 40, 60, 20, 1, 1, JBOX_GROWY);
    show();
    canvas().getSelectedBoxes().selectOnly(comp(a));
    for (auto *h : canvas().getBoxSizingComponents(comp(a))) {
        EXPECT_EQ(h->getMouseCursor(), C(expected[(int)h->getSizingMode()]));
        EXPECT_FALSE(h->getWantsKeyboardFocus());
        EXPECT_FALSE(h->getMouseClickGrabsKeyboardFocus());
    }
}

std::vector<std::string> &clueLog()
{
    static std::vector<std::string> log;
    return log;
}

// With layout bubbles on, the pointer over a handle shows the handle's clue; leaving it clears the clue window.
TEST_F(Handles, ThePointerOverAHandleShowsItsClueOnlyWithLayoutBubbles)
{
    const jm_commandseams saved = g_jm_commandseams;
    const char savedBubbles = g_plix_layoutbubbles;
    g_jm_commandseams.jclue_writemessage = [](const char *category, const char *key) {
        clueLog().push_back(std::string(category) + " " + key);
    };
    g_jm_commandseams.jclue_clear = [] { clueLog().push_back("clear"); };
    t_uitestbox *a = uitestbox_new(patcher, 30, 40, 60, 20, 1, 1);
    show();
    canvas().getSelectedBoxes().selectOnly(comp(a));
    ASSERT_FALSE(canvas().getBoxSizingComponents(comp(a)).empty());
    BoxSizingComponent *h = canvas().getBoxSizingComponents(comp(a)).front();
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e(source, {1, 1}, {}, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, h, h, now,
                             {1, 1}, now, 1, false);
    const struct {
        char bubbles;
        std::vector<std::string> heard;
    } cases[] = {{1, {"jpatcher growbox", "clear"}}, {0, {"clear"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE((int)c.bubbles);
        clueLog().clear();
        g_plix_layoutbubbles = c.bubbles;
        h->mouseEnter(e);
        h->mouseExit(e);
        EXPECT_EQ(clueLog(), c.heard);
    }
    g_plix_layoutbubbles = savedBubbles;
    g_jm_commandseams = saved;
}

TEST_F(Handles, PaintedWhiteWithADarkerEdgeThatIsOpaqueInPresentation)
{
    t_uitestbox *a = uitestbox_new(patcher, 30, 40, 60, 20, 1, 1);
    jbox_setpresentation(&a->b, 1);
    show();
    for (bool presentation : {false, true}) {
        view->setPresentation(presentation);
        canvas().getSelectedBoxes().selectOnly(comp(a));
        auto handles = canvas().getBoxSizingComponents(comp(a));
        ASSERT_FALSE(handles.empty());
        auto *h = handles.front();
        juce::Image img(juce::Image::ARGB, h->getWidth(), h->getHeight(), true);
        {
            juce::Graphics g(img);
            h->paintEntireComponent(g, true);
        }
        const auto centre = img.getPixelAt(4, 4);
        EXPECT_NEAR(centre.getAlpha(), 178, 12) << presentation;
        EXPECT_GE(centre.getBrightness(), 0.95f) << presentation;
        const auto edge = img.getPixelAt(0, 4);
        EXPECT_LT(edge.getBrightness(), 0.5f) << presentation;
        if (presentation)
            EXPECT_GE(edge.getAlpha(), 240);
        else
            EXPECT_LT(edge.getAlpha(), 230);
    }
}

} // namespace
} // namespace BoxSizingComponent_tests
