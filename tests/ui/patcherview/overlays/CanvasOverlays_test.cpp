// The overlays a canvas view makes and takes away: one palette target and one disable screen at a time,
// held tints until removed, guides cleared together, one drag-over badge per box under its component ID,
// the inspector button following the pointer over a box's left strip (none in a locked view), and the cord deleter that goes
// with its cord through the editing controller.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/objects/object.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/mouse/mousefixture_helper.h"
#include "ui/patcherview/notices/CanvasHoverTracker.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/overlays/BoxInfoButtonComponent.h"
#include "ui/patcherview/overlays/PaletteTargetComponent.h"
#include "ui/patcherview/overlays/PatcherComponentDisableScreen.h"
#include "ui/patcherview/overlays/TingeComponent.h"

#include <memory>

namespace CanvasOverlays_tests {
namespace {

class CanvasOverlaysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->getCanvas().setSize(400, 300);
    }
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
    }
    CanvasOverlays &overlays() const { return view->getOverlays(); }
    PatcherComponent &canvas() const { return view->getCanvas(); }
    int toolsChildren() const { return canvas().getToolsLayer()->getNumChildComponents(); }
    /* World pixels of a canvas point (the layers' coordinates). */
    juce::Point<int> world(double x, double y) const
    {
        int wx = 0, wy = 0;
        canvas().canvasToComponentPosition(x, y, canvas().getToolsLayer(), wx, wy);
        return {wx, wy};
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    int savedFade = 0;
};
juce::ScopedJuceInitialiser_GUI *CanvasOverlaysTest::gui_ = nullptr;

TEST_F(CanvasOverlaysTest, EachOverlayIsMadeAndTakenAwayByItsCalls)
{
    const int before = toolsChildren();
    // One palette target: a second replaces the first.
    overlays().showTarget(10, 20);
    overlays().showTarget(30, 40);
    EXPECT_EQ(toolsChildren(), before + 1);
    ASSERT_NE(overlays().getTarget(), nullptr);
    EXPECT_EQ(overlays().getTarget()->getParentComponent(), canvas().getToolsLayer());
    overlays().removeTarget();
    EXPECT_EQ(toolsChildren(), before);
    // The disable screen covers the canvas while disabled, once however often asked.
    overlays().setPatcherDisabled(true);
    overlays().setPatcherDisabled(true);
    ASSERT_NE(overlays().getDisableScreen(), nullptr);
    EXPECT_EQ(overlays().getDisableScreen()->getParentComponent(), &canvas());
    EXPECT_EQ(overlays().getDisableScreen()->getBounds(), canvas().getLocalBounds());
    overlays().setPatcherDisabled(false);
    EXPECT_EQ(overlays().getDisableScreen(), nullptr);
    // Held tints stay until removed; guides go together.
    overlays().tinge({10, 10, 50, 20}, true, true);
    overlays().tinge({70, 10, 50, 20}, false, true);
    overlays().addAlignmentGuide({10, 40}, {110, 40});
    overlays().addAlignmentGuide({10, 40}, {10, 140});
    EXPECT_EQ(overlays().getNumHeldTinges(), 2);
    EXPECT_EQ(overlays().getNumAlignmentGuides(), 2);
    EXPECT_EQ(toolsChildren(), before + 4);
    overlays().removeTinges();
    overlays().clearAlignmentGuides();
    EXPECT_EQ(overlays().getNumHeldTinges(), 0);
    EXPECT_EQ(overlays().getNumAlignmentGuides(), 0);
    EXPECT_EQ(toolsChildren(), before);
}

// A kept tint goes back to its own timer through fadeTingeAndDelete: at once below 0, else fading from now;
// a tint no longer held is left alone. Tints fading by themselves go with the canvas when it goes first (a
// view closed within the second a found box is shown must leave no timer behind on a freed canvas).
TEST_F(CanvasOverlaysTest, AKeptTintFadesOnRequestAndNoTintOutlivesItsCanvas)
{
    const int before = toolsChildren();
    TingeComponent *gone = overlays().tinge({10, 10, 50, 20}, false, true);
    TingeComponent *fading = overlays().tinge({70, 10, 50, 20}, false, true);
    EXPECT_EQ(overlays().getNumHeldTinges(), 2);
    overlays().fadeTingeAndDelete(gone, -1);
    EXPECT_EQ(overlays().getNumHeldTinges(), 1);
    EXPECT_EQ(toolsChildren(), before + 1);
    overlays().fadeTingeAndDelete(gone, -1);   // no longer held: nothing
    overlays().fadeTingeAndDelete(fading, 0);
    EXPECT_EQ(overlays().getNumHeldTinges(), 0);
    EXPECT_EQ(overlays().getNumFadingTinges(), 1);
    EXPECT_TRUE(fading->isFading());
    EXPECT_TRUE(fading->isTimerRunning());
    EXPECT_EQ(fading->getTimerInterval(), 100);
    // One shown by itself fades too, after its delay.
    TingeComponent *own = overlays().tinge({10, 50, 50, 20}, false, false);
    EXPECT_FALSE(own->isFading());
    EXPECT_EQ(overlays().getNumFadingTinges(), 2);
    EXPECT_EQ(toolsChildren(), before + 2);
    // The canvas goes before either is done: both go with it.
    juce::Component::SafePointer<TingeComponent> fadingLeft(fading), ownLeft(own);
    view.reset();
    EXPECT_EQ(fadingLeft.getComponent(), nullptr);
    EXPECT_EQ(ownLeft.getComponent(), nullptr);
    view = std::make_unique<PatcherCanvasView>(patcher);
}

TEST_F(CanvasOverlaysTest, ABadgePerBoxUnderItsComponentId)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 60, 20, 1, 1);
    BoxComponent *c = view->getNotices().componentOf(&a->b);
    ASSERT_NE(c, nullptr);
    auto *layer = canvas().getPatchingToolsLayer();
    const int before = layer->getNumChildComponents();
    overlays().addDragoverFeedbackBadge(*c, (object *)&a->b);
    overlays().addDragoverFeedbackBadge(*c, (object *)&a->b);
    EXPECT_EQ(layer->getNumChildComponents(), before + 1);
    const juce::String id = juce::String::formatted("%p_dofbadge", (void *)&a->b);
    EXPECT_NE(layer->findChildWithID(id), nullptr);
    overlays().removeDragoverFeedbackBadge(*c);
    EXPECT_EQ(layer->findChildWithID(id), nullptr);
}

TEST_F(CanvasOverlaysTest, TheInspectorButtonFollowsThePointerOverABoxsLeftStripInAnUnlockedView)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 60, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 10, 100, 60, 20, 1, 1);
    BoxComponent *ca = view->getNotices().componentOf(&a->b), *cb = view->getNotices().componentOf(&b->b);
    ASSERT_TRUE(ca && cb);
    using M = juce::ModifierKeys;
    // The box component's own point of a canvas point: less the box's place, plus its 7-pixel margin.
    const auto local = [&](BoxComponent *c, double x, double y) {
        const double top = c == ca ? 10 : 100;
        return juce::Point<float>((float)(x - 10 + 7), (float)(y - top + 7));
    };
    struct {
        const char *what;
        bool locked;
        BoxComponent *over;
        double x, y;         // canvas point
        M mods;
        BoxComponent *box;   // whose button shows; null: none
    } cases[] = {
        {"a's left strip", false, ca, 12, 20, M(), ca},
        {"b's left strip", false, cb, 12, 110, M(), cb},
        {"a's middle", false, ca, 40, 20, M(), nullptr},
        {"a's left strip again", false, ca, 12, 20, M(), ca},
        {"a's left strip with Shift", false, ca, 12, 20, M(M::shiftModifier), nullptr},
        {"a's left strip, locked", true, ca, 12, 20, M(), nullptr},
    };
    for (const auto &k : cases) {
        view->setLocked(k.locked);
        k.over->mouseMove(mousetest_event(k.over, local(k.over, k.x, k.y), k.mods));
        InspectorButtonComponent *button = overlays().getInspectorButton();
        if (!k.box) {
            EXPECT_EQ(button, nullptr) << k.what;
            continue;
        }
        ASSERT_NE(button, nullptr) << k.what;
        // At the box's left edge, half way down.
        EXPECT_NEAR(button->getBounds().getCentreY(), k.box->getBounds().getCentreY(), 2) << k.what;
        EXPECT_LT(button->getX(), k.box->getX() + 10) << k.what;
    }
    // Leaving the boxes for the empty canvas takes the button away.
    view->setLocked(false);
    ca->mouseMove(mousetest_event(ca, local(ca, 12, 20)));
    ASSERT_NE(overlays().getInspectorButton(), nullptr);
    view->getHoverTracker().updateHover(world(200, 200));
    EXPECT_EQ(overlays().getInspectorButton(), nullptr);
}

TEST_F(CanvasOverlaysTest, OneDeleterAtATimeAndItGoesWithTheRemoval)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 60, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 10, 100, 60, 20, 1, 1);
    t_jpatchline *l = uitest_connect(patcher, &a->b, 0, &b->b, 0);
    ASSERT_NE(l, nullptr);
    auto *line = dynamic_cast<PatchlineComponent *>(canvas().cordComponentFromCord(l));
    ASSERT_NE(line, nullptr);
    overlays().showDeleterFor(*line, {50, 60});
    ASSERT_NE(overlays().getDeleter(), nullptr);
    EXPECT_EQ(overlays().getDeleter()->getParentComponent(), &canvas());
    // A second one replaces the first.
    overlays().showDeleterFor(*line, {52, 62});
    int deleters = 0;
    for (auto *c : canvas().getChildren())
        deleters += c == overlays().getDeleter();
    EXPECT_EQ(deleters, 1);
    overlays().makeDeleterDisappear(*line);
    EXPECT_EQ(overlays().getDeleter(), nullptr);
}

} // namespace
} // namespace CanvasOverlays_tests
