// Cord components on a real patcher's canvas view: the view's notices make them for new cords through the
// cord maker, they highlight the real box components' ports, and hover marks and highlights real boxes.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/objects/object.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineObjectModel.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/overlays/BoxInfoButtonComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"

#include <memory>

namespace PatchlineOnView_tests {
namespace {

using L = PatcherComponentListener;

// Each test builds a fresh patcher with a live canvas view over it, then adds boxes and cords to
// the patcher and checks the components that appear on the canvas. No test creates a box or cord
// component by hand: the view's notices supply them, cords through the maker installed in SetUp.
// Tests then drive a cord component, the hover listeners or a button, and read the result back
// from the box components.
class PatchlineOnView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // The fade time is a static shared by the whole process, so the old value is kept here and
        // put back in TearDown for later tests.
        savedFadeTime = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->getCanvas().setSize(400, 300);
        object *v = view->getViewObject();
        // The maker must be in place before a test connects boxes, since a new cord gets its
        // component through it. The lambda holds the view object as a plain pointer, so it must
        // not be used after the view is gone.
        view->getNotices().setCordMaker(
            [v](PatcherComponent &c, t_jpatchline *l) { return PatchlineObjectModel::makeComponent(c, l, v); });
    }
    void TearDown() override
    {
        // The view was built on the patcher, so it goes first, while the patcher still exists.
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFadeTime;
    }
    BoxComponent *comp(t_uitestbox *b) const { return view->getNotices().componentOf(&b->b); }
    PatcherComponent &canvas() const { return view->getCanvas(); }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    int savedFadeTime = 0;
};
juce::ScopedJuceInitialiser_GUI *PatchlineOnView::gui_ = nullptr;

TEST_F(PatchlineOnView, NewCordGetsACordComponentThatHighlightsItsBoxesPorts)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 60, 20, 1, 2);
    t_uitestbox *b = uitestbox_new(patcher, 10, 100, 60, 20, 3, 1);
    ASSERT_TRUE(comp(a) && comp(b));
    // Ports count from zero: outlet 1 is the last of two on a, inlet 2 the last of three on b.
    t_jpatchline *l = uitest_connect(patcher, &a->b, 1, &b->b, 2);
    ASSERT_NE(l, nullptr);
    auto *line = dynamic_cast<PatchlineComponent *>(canvas().cordComponentFromCord(l));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getBox1(), (void *)&a->b);
    EXPECT_EQ(line->getBox2(), (void *)&b->b);
    line->hiliteConnectedInletAndOutlet(true);
    EXPECT_EQ(comp(a)->getHilitedOutlet(), 1);
    EXPECT_EQ(comp(b)->getHilitedInlet(), 2);
    // -1 means no port is highlighted; the cord must touch only the end it is attached to.
    EXPECT_EQ(comp(a)->getHilitedInlet(), -1);
    line->hiliteConnectedInletAndOutlet(false);
    EXPECT_EQ(comp(a)->getHilitedOutlet(), -1);
    EXPECT_EQ(comp(b)->getHilitedInlet(), -1);
}

TEST_F(PatchlineOnView, HoverHighlightsAndMarksRealBoxes)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 60, 20, 2, 2);
    auto &hover = canvas().getListeners();
    hover.setHover(comp(a), L::hoverInlet, 1);
    EXPECT_EQ(comp(a)->getHilitedInlet(), 1);
    // Moving the hover within one box must also clear the previous port's highlight.
    hover.setHover(comp(a), L::hoverOutlet, 0);
    EXPECT_EQ(comp(a)->getHilitedInlet(), -1);
    EXPECT_EQ(comp(a)->getHilitedOutlet(), 0);
    hover.setHover(comp(a), L::hoverBox, 0);
    EXPECT_EQ(comp(a)->getHilitedOutlet(), -1);
    EXPECT_TRUE(comp(a)->isMouseOverBox());
    hover.setHover(nullptr, L::hoverNone, 0);
    EXPECT_FALSE(comp(a)->isMouseOverBox());
}

TEST_F(PatchlineOnView, InspectorButtonSitsOnTheVisibleLeftEdgeOfARealBox)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 60, 20, 1, 1);
    InspectorButtonComponent button(*comp(a));
    double x = 0, y = 0, w = 0, h = 0;
    button.getBoundsCanvasRelative(x, y, w, h);
    // The box component reaches its margin beyond the box; the button's left edge is 0.8 of it left of
    // the box's own edge.
    EXPECT_NEAR(x, 10 - 0.8 * 18, 1e-9);
    // Box top 10 plus half its height of 20 puts the middle at 20; the button starts 9 above that,
    // at 11.
    EXPECT_NEAR(y, 10 + 10 - 9, 1e-9);
}

} // namespace
} // namespace PatchlineOnView_tests
