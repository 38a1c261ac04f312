// The canvas overlays off the desktop: their canvas rectangles (guide sides never 0, the badge at the box's
// corner, the inspector button's constant screen size), the tint's hold-then-fade and self-deletion, the
// palette target's pulse, the disable screen that follows the canvas, and the cord deleter, whose release
// removes a real cord through the editing controller as one undoable step that dirties the patcher.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineObjectModel.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/overlays/AlignmentGuideComponent.h"
#include "ui/patcherview/overlays/DragoverFeedbackBadgeComponent.h"
#include "ui/patcherview/overlays/BoxInfoButtonComponent.h"
#include "ui/patcherview/overlays/PaletteTargetComponent.h"
#include "ui/patcherview/overlays/PatcherComponentDisableScreen.h"
#include "ui/patcherview/overlays/PatchlineDeleterComponent.h"
#include "ui/patcherview/overlays/TingeComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/cords/cords_fakes_helper.h"
#include "../../../patcher/patcher_helper.h"

#include <memory>

namespace Overlays_tests {
namespace {

using cords_fakes::HiliteBox;
using cords_fakes::Model;

// Exercises the overlay components one by one on a 400 by 300 canvas with no native window,
// reading back canvas rectangles, pixel bounds, timer intervals, alpha and painted pixels. The
// fixture makes a new canvas for each test, and its helpers hand boxes and cords over to that
// canvas while returning raw pointers for the test to use. No test waits for time or real input:
// timer callbacks and mouse handlers are called directly. Overlays that delete themselves are
// created with new and mostly watched through a SafePointer. The last test replaces the fake cord
// model with a real patcher, so that removal and undo run through its controller.
class Overlays : public ::testing::Test {
protected:
    // One JUCE initialisation serves the whole suite. It must exist before the first component or
    // timer is made and outlive the last, so it is deleted by hand here and not left to static
    // destruction.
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
    }
    // Overlays that a test keeps on its stack are destroyed when the test body ends, before this
    // runs, so their references to the canvas hold for their whole life.
    void TearDown() override { canvas.reset(); }

    // Gathers the four out parameters into one rectangle in canvas units, which a test can compare
    // whole.
    static juce::Rectangle<double> canvasRect(ZoomableComponent &c)
    {
        double x = 0, y = 0, w = 0, h = 0;
        c.getBoundsCanvasRelative(x, y, w, h);
        return {x, y, w, h};
    }
    HiliteBox *addBox(juce::Rectangle<double> r)
    {
        auto b = std::make_unique<HiliteBox>(canvas->getZoomController(), r);
        // The raw pointer is taken before the move, since b is empty afterwards. It stays usable
        // only as long as the canvas keeps the box.
        auto *raw = b.get();
        EXPECT_TRUE(canvas->addBoxComponent(std::move(b)));
        return raw;
    }
    // Works like addBox, but a test may drop the component again through removeCordComponent,
    // after which the returned pointer dangles.
    PatchlineComponent *addLine(std::unique_ptr<PatchlineModel> m)
    {
        auto c = std::make_unique<PatchlineComponent>(*canvas, std::move(m));
        auto *raw = c.get();
        EXPECT_TRUE(canvas->addCordComponent(std::move(c)));
        return raw;
    }
    // Builds a single click without modifiers or dragging. The point (5, 5) is in the component's
    // own coordinates and lies inside both the 16-pixel deleter and the 18-pixel button.
    juce::MouseEvent event(juce::Component &c)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent(source, {5.0f, 5.0f}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time(), {5.0f, 5.0f},
                                juce::Time(), 1, false);
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    // Declared before the canvas that is built on it, so that it is also destroyed after it.
    canvas_fakes::Host host;
    std::unique_ptr<PatcherComponent> canvas;
};
juce::ScopedJuceInitialiser_GUI *Overlays::gui_ = nullptr;

TEST_F(Overlays, GuideCoversTheSpanOfItsPointsWithSidesOfAtLeastOne)
{
    // The points may come in either order: {50, 90} and {50, 10} give top 10 and height 80, while
    // the width of 0 is raised to 1. Two equal points give a 1 by 1 square.
    struct Case {
        juce::Point<double> a, b;
        juce::Rectangle<double> rect;
    } cases[] = {
        {{10, 40}, {110, 40}, {10, 40, 100, 1}},
        {{50, 90}, {50, 10}, {50, 10, 1, 80}},
        {{30, 30}, {30, 30}, {30, 30, 1, 1}},
        {{110, 60}, {10, 20}, {10, 20, 100, 40}},
    };
    for (auto c : cases) {
        AlignmentGuideComponent guide(canvas->getZoomController(), c.a, c.b);
        EXPECT_EQ(canvasRect(guide), c.rect);
    }
    // Shown on the tools layer, it paints its colour at its place.
    AlignmentGuideComponent guide(canvas->getZoomController(), {10, 40}, {110, 40});
    // Passing the guide by reference leaves it owned by the test; its destructor takes it off the
    // layer again.
    canvas->getToolsLayer()->addAndMakeVisible(guide);
    guide.updateComponentBounds();
    auto image = canvas->createComponentSnapshot(canvas->getLocalBounds(), true, 1.0f);
    int cx = 0, cy = 0;
    // Canvas point (60, 40) is the middle of the guide. It has to be converted, because canvas
    // units and component pixels need not share an origin. Three pixels further down is already
    // outside the line, so the background shows there.
    canvas->canvasToComponentPosition(60, 40, canvas.get(), cx, cy);
    EXPECT_EQ(image.getPixelAt(cx, cy).getARGB(), juce::Colour(0xffff00ff).getARGB());
    EXPECT_EQ(image.getPixelAt(cx, cy + 3).getARGB(), host.editingColour.getARGB());
}

TEST_F(Overlays, BadgeSitsInsideTheBoxsTopRightCornerAndWithoutTargetShowsNothing)
{
    auto *box = addBox({100, 50, 80, 30});
    DragoverFeedbackBadgeComponent badge(*box, nullptr);
    // The box's right edge is 100 + 80 = 180, and 180 - 16 = 164 puts the badge flush with it; the
    // top is the box's own 50.
    EXPECT_EQ(canvasRect(badge), juce::Rectangle<double>(164, 50, 16, 16));
    EXPECT_EQ(badge.getComponentID(), juce::String::formatted("%p_dofbadge", box->getBoxObject()));
    // Both flags start true, so a false can only have been written by the call. Clicks on the
    // badge therefore go to whatever lies beneath it.
    bool self = true, children = true;
    badge.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    // No target: the badge leaves its pixels untouched.
    juce::Image image(juce::Image::ARGB, 16, 16, true);
    {
        // The Graphics ends with this block, so drawing is finished before the pixels are read.
        // Passing true to paintEntireComponent ignores the component's alpha, so transparency
        // cannot hide something that was painted.
        juce::Graphics g(image);
        badge.setBounds(0, 0, 16, 16);
        badge.paintEntireComponent(g, true);
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

TEST_F(Overlays, InspectorButtonKeepsItsScreenSizeAndMarksItsBox)
{
    auto *box = addBox({100, 50, 80, 30});
    box->margin = 4;
    struct Case {
        double zoom;
        juce::Rectangle<double> rect;
    } cases[] = {{1.0, {100 + 4 - 14.4, 50 + 15 - 9, 18, 18}}, {2.0, {100 + 4 - 7.2, 50 + 15 - 4.5, 9, 9}}};
    for (auto c : cases) {
        ASSERT_TRUE(canvas->ZoomTo(c.zoom, false, {}));
        // Constructing the button sets the box's inspector flag and destroying it clears the flag,
        // which is why it lives on the heap and is reset inside the loop.
        auto button = std::make_unique<InspectorButtonComponent>(*box);
        EXPECT_TRUE(box->inspector);
        auto r = canvasRect(*button);
        EXPECT_NEAR(r.getX(), c.rect.getX(), 1e-9);
        EXPECT_NEAR(r.getY(), c.rect.getY(), 1e-9);
        EXPECT_NEAR(r.getWidth(), c.rect.getWidth(), 1e-9);
        canvas->getToolsLayer()->addAndMakeVisible(*button);
        button->updateComponentBounds();
        EXPECT_EQ(button->getWidth(), 18) << "zoom " << c.zoom;
        // It follows its box.
        box->rect = box->rect.translated(10, 0);
        // Only the box is told to update; the button has to move without a call of its own.
        box->updateComponentBounds();
        EXPECT_NEAR(canvasRect(*button).getX(), c.rect.getX() + 10, 1e-9);
        int cx = 0, cy = 0;
        canvas->getZoomController().canvasToComponentPosition(canvasRect(*button).getX(), canvasRect(*button).getY(),
                                                              button->getParentComponent(), cx, cy);
        EXPECT_EQ(button->getX(), cx);
        // Puts the box back at x 100, from which the next zoom's expected rectangle is reckoned.
        box->rect = box->rect.translated(-10, 0);
        box->updateComponentBounds();
        // Press and release; a drag off the button lets go.
        int presses = 0;
        // The callback runs on the press, not on the release: the count is already 1 before
        // mouseUp.
        button->onPress = [&](PatcherCanvasBox &b) { presses += &b == box; };
        button->mouseDown(event(*button));
        EXPECT_TRUE(button->isPressed());
        EXPECT_EQ(presses, 1);
        button->mouseUp(event(*button));
        EXPECT_FALSE(button->isPressed());
        button.reset();
        EXPECT_FALSE(box->inspector);
    }
}

TEST_F(Overlays, TintHoldsThenFadesInTenthsAndDeletesItself)
{
    struct Case {
        bool highlight;
        // The hold in milliseconds once the tint has been painted; a highlighted one stays longer.
        int delay;
    } cases[] = {{true, 2500}, {false, 1000}};
    for (auto c : cases) {
        // Nothing else owns the tint, and it deletes itself at the end of its fade. The
        // SafePointer turns null at that moment, which the loop below relies on.
        juce::Component::SafePointer<TingeComponent> tinge(new TingeComponent(*canvas, {10, 10, 50, 20}));
        tinge->show(c.highlight, false);
        EXPECT_EQ(tinge->getParentComponent(), canvas->getToolsLayer());
        // The tint reaches 4 units beyond the asked rectangle on each side: 10 - 4 = 6, 50 + 8 =
        // 58 and 20 + 8 = 28.
        EXPECT_EQ(canvasRect(*tinge), juce::Rectangle<double>(6, 6, 58, 28));
        EXPECT_EQ(tinge->getTimerInterval(), TingeComponent::firstPaintWaitMs)
            << "the hold waits for the tint to reach the screen";
        for (int paints = 0; paints < 2; ++paints) {   // a second paint does not start the hold again
            juce::Image image(juce::Image::ARGB, 64, 32, true);
            juce::Graphics g(image);
            tinge->paintEntireComponent(g, false);
            EXPECT_TRUE(tinge->isTimerRunning());
            EXPECT_EQ(tinge->getTimerInterval(), c.delay);
        }
        EXPECT_DOUBLE_EQ(tinge->getAlpha(), 0.5);
        // This callback only switches from holding to fading at 100 ms a step; the alpha first
        // drops on the next one.
        tinge->timerCallback();   // the end of the hold
        ASSERT_NE(tinge.getComponent(), nullptr);
        EXPECT_TRUE(tinge->isFading());
        EXPECT_EQ(tinge->getTimerInterval(), 100);
        EXPECT_DOUBLE_EQ(tinge->getAlpha(), 0.5);
        int ticks = 0;
        // The limit of 100 ends the loop even if the tint never deletes itself.
        while (tinge.getComponent() != nullptr && ticks < 100) {
            tinge->timerCallback();
            ++ticks;
        }
        EXPECT_EQ(tinge.getComponent(), nullptr);
        EXPECT_EQ(ticks, 9);   // 0.5 down to 0.05 in steps of 0.05
    }
    // A tint that never reaches the screen fades once the wait for its first paint runs out.
    juce::Component::SafePointer<TingeComponent> unseen(new TingeComponent(*canvas, {10, 10, 50, 20}));
    unseen->show(false, false);
    // With no paint before it, the first callback skips the hold and goes straight to fading.
    unseen->timerCallback();
    ASSERT_NE(unseen.getComponent(), nullptr);
    EXPECT_TRUE(unseen->isFading());
    EXPECT_EQ(unseen->getTimerInterval(), 100);
    juce::Image late(juce::Image::ARGB, 8, 8, true);
    juce::Graphics lateGraphics(late);
    unseen->paintEntireComponent(lateGraphics, false);
    EXPECT_EQ(unseen->getTimerInterval(), 100) << "a late paint does not start a hold";
    // Its fade is not run to the end here, so the test deletes it.
    delete unseen.getComponent();
    // A held tint is not timed.
    TingeComponent held(*canvas, {0, 0, 10, 10});
    held.show(true, true);
    EXPECT_FALSE(held.isTimerRunning());
}

TEST_F(Overlays, PaletteTargetPulsesBetweenPointTwoAndPointEight)
{
    PaletteTargetComponent target(canvas->getZoomController(), 30, 40);
    EXPECT_EQ(canvasRect(target), juce::Rectangle<double>(30, 40, 20, 20));
    EXPECT_EQ(target.getTimerInterval(), 200);
    // The alpha moves 0.1 a tick and turns round at each end: six ticks up to 0.8, six down to
    // 0.2, then up again. A full pulse is 12 ticks of 200 ms, or 2.4 seconds.
    const double expected[] = {0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.3, 0.4};
    for (double e : expected) {
        target.timerCallback();
        EXPECT_NEAR(target.getAlpha(), e, 1e-9);
    }
}

TEST_F(Overlays, DisableScreenCoversTheCanvasAndFollowsItsSize)
{
    // The constructor adds the screen to the canvas itself, and its destructor takes it off again.
    auto screen = std::make_unique<PatcherComponentDisableScreen>(*canvas);
    EXPECT_EQ(screen->getParentComponent(), canvas.get());
    EXPECT_EQ(screen->getBounds(), canvas->getLocalBounds());
    EXPECT_TRUE(screen->isAlwaysOnTop());
    // Above every other child, and it takes the clicks meant for what it covers.
    EXPECT_EQ(canvas->getChildComponent(canvas->getNumChildComponents() - 1), screen.get());
    bool self = false, children = false;
    screen->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(screen->hitTest(200, 150));
    // Resizing the canvas is enough; the screen gets no call of its own.
    canvas->setSize(640, 480);
    EXPECT_EQ(screen->getBounds(), juce::Rectangle<int>(0, 0, 640, 480));
    auto image = canvas->createComponentSnapshot(canvas->getLocalBounds(), true, 1.0f);
    // Green under a 70 % veil of (245, 245, 245).
    auto p = image.getPixelAt(320, 240);
    // Red is 0.7 * 245 = 171.5 and green 171.5 + 76.5 = 248. The tolerance of 3 leaves room for
    // rounding to 8 bits.
    EXPECT_NEAR(p.getRed(), 0.7 * 245, 3);
    EXPECT_NEAR(p.getGreen(), 0.7 * 245 + 0.3 * 255, 3);
    screen.reset();
    EXPECT_EQ(canvas->getNumChildComponents(), 1);   // the viewport alone again
}

TEST_F(Overlays, DeleterSitsOnTheMouseGoesOnExitAndRemovesItsCordOnRelease)
{
    auto m = std::make_unique<Model>();
    m->points = {{10, 10}, {100, 60}};
    auto *line = addLine(std::move(m));
    int removed = 0;
    // Comparing addresses means that a call with any other cord would leave the count unchanged.
    auto remove = [&](PatchlineComponent &l) { removed += &l == line; };
    // Leaving the deleter makes it go and removes nothing.
    juce::Component::SafePointer<PatchlineDeleterComponent> deleter(
        new PatchlineDeleterComponent(*canvas, *line, {120, 80}, 55.0, 35.0, remove));
    // The deleter is given its place twice, in pixels and in canvas units. Here 120 - 8 = 112 and
    // 80 - 8 = 72 with 16-pixel sides; the canvas rectangle starts at 55 - 8 = 47 and 35 - 8 = 27
    // but has sides of 13.
    EXPECT_EQ(deleter->getBounds(), juce::Rectangle<int>(112, 72, 16, 16));
    EXPECT_EQ(canvasRect(*deleter), juce::Rectangle<double>(47, 27, 13, 13));
    // The handler deletes the component it is called on, so only the SafePointer may be looked at
    // afterwards.
    deleter->mouseExit(event(*deleter));
    EXPECT_EQ(deleter.getComponent(), nullptr);
    EXPECT_EQ(removed, 0);
    // Press, release: the deleter goes and the cord with it.
    deleter = new PatchlineDeleterComponent(*canvas, *line, {120, 80}, 55.0, 35.0, remove);
    deleter->mouseDown(event(*deleter));
    EXPECT_TRUE(deleter->isPressed());
    deleter->mouseUp(event(*deleter));
    EXPECT_EQ(deleter.getComponent(), nullptr);
    EXPECT_EQ(removed, 1);
}

TEST_F(Overlays, DeleterRemovesARealCordAsOneUndoableStepThatDirtiesThePatcher)
{
    testbox_setup();
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_testbox *a = testbox_new(p, 10, 10, 1, 1);
    t_testbox *b = testbox_new(p, 10, 100, 1, 1);
    ASSERT_TRUE(a && b);
    t_jpatchline *cord = test_connect(p, &a->tb_box, 0, &b->tb_box, 0);
    ASSERT_NE(cord, nullptr);
    // Making the boxes and the cord may already have marked the patcher, so the flag is cleared
    // and the undo stack measured only after that. Later changes then come from the deleter.
    jpatcher_set_dirty(p, 0);
    auto *controller = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    ASSERT_NE(controller, nullptr);
    const long before = (long)linklist_getsize(controller->c_undomanager->m_undostack);

    // A cord component that went before the release: nothing is removed and nothing is touched.
    auto *line = addLine(std::make_unique<PatchlineObjectModel>((object *)cord, nullptr));
    // No callback is passed this time, so the release takes the default path and edits the patcher
    // itself.
    auto *deleter = new PatchlineDeleterComponent(*canvas, *line, {120, 80}, 55.0, 35.0);
    // Drops only the component; the cord stays in the patcher, which is why p_lines still holds
    // one entry after the release.
    canvas->removeCordComponent(cord);
    deleter->mouseDown(event(*deleter));
    deleter->mouseUp(event(*deleter));
    EXPECT_EQ(linklist_getsize(p->p_lines), 1);

    line = addLine(std::make_unique<PatchlineObjectModel>((object *)cord, nullptr));
    deleter = new PatchlineDeleterComponent(*canvas, *line, {120, 80}, 55.0, 35.0);
    deleter->mouseDown(event(*deleter));
    deleter->mouseUp(event(*deleter));
    // The canvas drops the component of the freed cord (its notices do this in the application).
    canvas->removeCordComponent(cord);
    EXPECT_EQ(linklist_getsize(p->p_lines), 0);
    EXPECT_TRUE(jpatcher_get_dirty(p));
    // Exactly one new entry, so the single undo below is enough to bring the cord back.
    EXPECT_EQ((long)linklist_getsize(controller->c_undomanager->m_undostack), before + 1);
    jpatchercontroller_undo(controller);
    EXPECT_EQ(linklist_getsize(p->p_lines), 1);
    // A pointer that is no cord is refused with an error and nothing changes.
    EXPECT_NE(PatchlineDeleterComponent::removeCordUndoably(p), 0);
    EXPECT_NE(PatchlineDeleterComponent::removeCordUndoably(nullptr), 0);
    object_free(p);
}

} // namespace
} // namespace Overlays_tests
