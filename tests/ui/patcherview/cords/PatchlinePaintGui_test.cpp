// Cords as a real patcher view paints them, read back from a picture of the canvas (saved under
// Testing/gui-images): the hover shadow follows the curve the cord is drawn along, and a selected signal
// cord shows its selection band whole, not broken by the signal's dashes.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "graphics/context/jgraphics_internal.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineObjectModel.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"

#include <memory>

namespace PatchlinePaintGui_tests {
namespace {

class GuiPatchlinePaint : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new plix_gui_harness::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        jpatchline_curveanimation_advance(1e15);   // cords at rest
        savedCurved = jpatchline_getcurved();
        patcher = uitest_patcher_new();
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->getCanvas().setSize(400, 300);
        object *v = view->getViewObject();
        view->getNotices().setCordMaker(
            [v](PatcherComponent &c, t_jpatchline *l) { return PatchlineObjectModel::makeComponent(c, l, v); });
    }
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        jpatchline_setcurved(savedCurved);
        jpatchline_curveanimation_advance(1e15);
    }
    PatcherComponent &canvas() const { return view->getCanvas(); }
    PatchlineComponent *component(t_jpatchline *l) const
    {
        return dynamic_cast<PatchlineComponent *>(canvas().cordComponentFromCord(l));
    }
    juce::Image picture(const char *name) { return plix_gui_harness::saveSnapshot(canvas(), name); }
    juce::Colour at(const juce::Image &image, juce::Point<float> canvasPoint)
    {
        int cx = 0, cy = 0;
        canvas().canvasToComponentPosition(canvasPoint.x, canvasPoint.y, &canvas(), cx, cy);
        return image.getPixelAt(cx, cy);
    }

    static plix_gui_harness::Session *session_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    long savedCurved = 1;
};
plix_gui_harness::Session *GuiPatchlinePaint::session_ = nullptr;

TEST_F(GuiPatchlinePaint, TheHoverShadowFollowsTheCurveOfACurvedCord)
{
    jpatchline_setcurved(1);
    jpatchline_curveanimation_advance(1e15);
    t_uitestbox *a = uitestbox_new(patcher, 20, 20, 60, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 300, 250, 60, 20, 1, 0);
    t_jpatchline *l = uitest_connect(patcher, &a->b, 0, &b->b, 0);
    ASSERT_NE(l, nullptr);
    PatchlineComponent *line = component(l);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(jpatchline_getpath(l), nullptr);
    const juce::Path curve = *jpath_juce(jpatchline_getpath(l));
    double sx = 0, sy = 0, ex = 0, ey = 0;
    ASSERT_EQ(jpatchline_getstartpoint(l, &sx, &sy), 0);
    ASSERT_EQ(jpatchline_getendpoint(l, &ex, &ey), 0);
    // The point of the straight line between the ends that lies farthest from the drawn curve.
    juce::Point<float> chord, near;
    float gap = 0;
    for (int i = 1; i < 20; i++) {
        const float f = (float)i / 20;
        const juce::Point<float> q((float)(sx + f * (ex - sx)), (float)(sy + f * (ey - sy)));
        juce::Point<float> n;
        curve.getNearestPoint(q, n);
        if (q.getDistanceFrom(n) > gap)
            gap = q.getDistanceFrom(n), chord = q, near = n;
    }
    ASSERT_GT(gap, 8.0f) << "the cord bends away from the straight line";
    const juce::Image plain = picture("cord_curved_plain");
    line->setMouseIsOver(true);
    const juce::Image hovered = picture("cord_curved_hovered");
    // Just beside the curve, towards the straight line: darkened by the shadow.
    // (The canvas leaves its background transparent in a picture: the shadow shows as cover.)
    const juce::Point<float> beside = near + (chord - near) * (3.0f / gap);
    EXPECT_GT(at(hovered, beside).getFloatAlpha(), at(plain, beside).getFloatAlpha() + 0.05f);
    // On the straight line, away from the curve: untouched.
    EXPECT_NEAR(at(hovered, chord).getFloatAlpha(), at(plain, chord).getFloatAlpha(), 0.02f);
}

TEST_F(GuiPatchlinePaint, ASelectedSignalCordShowsItsSelectionBandWhole)
{
    t_uitestbox *a = uitestbox_new(patcher, 20, 20, 60, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 20, 250, 60, 20, 1, 0);
    t_jpatchline *l = uitest_connect(patcher, &a->b, 0, &b->b, 0);
    ASSERT_NE(l, nullptr);
    // The test boxes' outlets carry no type: the cord is told to paint as a signal cord.
    ASSERT_EQ(object_attr_setsym(l, gensym("defpaintmethod"), gensym("signal")), 0);
    ASSERT_EQ(l->l_paintmethod, jpatchline_getpaintmethod(gensym("signal")));
    patcher->p_lineoutline = 0;
    jpatchline_freepath(l);
    PatchlineComponent *line = component(l);
    ASSERT_NE(line, nullptr);
    line->notify_linechanged();
    const juce::Image plain = picture("cord_signal_plain");
    line->selectionStatusChanged(true);
    line->repaint();
    const juce::Image selected = picture("cord_signal_selected");
    double sx = 0, sy = 0, ex = 0, ey = 0;
    ASSERT_EQ(jpatchline_getstartpoint(l, &sx, &sy), 0);
    ASSERT_EQ(jpatchline_getendpoint(l, &ex, &ey), 0);
    ASSERT_EQ(sx, ex) << "a straight vertical cord";
    // Just right of the drawn cord, all along its middle: clear until selected, then tinted blue by the band.
    long tinted = 0, rows = 0;
    for (int y = (int)sy + 40; y < (int)ey - 40; y++, rows++) {
        const juce::Point<float> p((float)sx + 1.5f, (float)y + 0.5f);
        const juce::Colour before = at(plain, p), after = at(selected, p);
        tinted += before.getFloatAlpha() < 0.05f && after.getFloatAlpha() > 0.2f &&
                  after.getFloatBlue() > after.getFloatRed() + 0.3f;
    }
    EXPECT_GE(tinted, rows - 2) << "the band is not broken into dashes";
}

} // namespace
} // namespace PatchlinePaintGui_tests
