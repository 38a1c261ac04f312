// The patcher's notices reaching a canvas view: components made for new boxes and cords and freed with them,
// restacking in the foreground and background layers by the patcher's box order, visibility of boxes and
// cords by the view state, the release of a box freed while pressed, and notices without components.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_editing.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListener.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/canvas_fakes_helper.h"

#include <memory>
#include <string>
#include <vector>

namespace PatcherNotices_tests {
namespace {

// A cord component for the notices: it only needs to be a cord of the canvas.
struct TestCord : PatcherCanvasCord {
    // The cord is only pointed to, not owned: destroying the component leaves the patcher's cord
    // in place.
    TestCord(ZoomController &zc, t_jpatchline *l) : PatcherCanvasCord(zc), cord(l) {}
    void *getCordObject() const override { return cord; }
    void *getBox1() const override { return jpatchline_get_box1(cord); }
    void *getBox2() const override { return jpatchline_get_box2(cord); }
    // The hidden flag is read from and written to the patcher's cord, with no copy kept here, so a
    // test can set l_hidden directly and the component sees it at once.
    bool isHidden() override { return cord->l_hidden != 0; }
    void setHidden(bool h) override { cord->l_hidden = h ? 1 : 0; }
    void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override
    {
        // A fixed rectangle is enough, since no test here checks where a cord lies.
        x = 0, y = 0, w = 10, h = 10;
    }
    t_jpatchline *cord;
};

// Each test starts with an empty patcher and an open view on it, so boxes made in the test reach
// the canvas through notices. Most tests then either change the patcher and look at the
// components, or set a field by hand and send the matching notice themselves.
class PatcherNoticesTest : public ::testing::Test {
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
        // The tests read visibility right after a notice, without running a message loop in
        // between, so no time is given to fading.
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        view = std::make_unique<PatcherCanvasView>(patcher);
        // The canvas needs a size before boxes get components; the boxes of these tests lie inside
        // 400 by 300.
        view->getCanvas().setSize(400, 300);
        // The maker belongs to this view's notices and has to be set before a test connects boxes.
        // A test that opens another view does not get it there.
        view->getNotices().setCordMaker([](PatcherComponent &c, t_jpatchline *l) {
            return std::unique_ptr<PatcherCanvasCord>(new TestCord(c.getZoomController(), l));
        });
    }
    void TearDown() override
    {
        // The view goes first, while the patcher it shows still exists. In the other order it
        // would be left with a pointer to a freed patcher.
        view.reset();
        object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFadeTime;
    }
    // The lookup is done afresh on each call and gives null once the component is gone, so tests
    // can use it to check for removal.
    BoxComponent *comp(t_uitestbox *b) const { return view->getNotices().componentOf(&b->b); }
    // Fetched through the view each time, because a test may close the view and open another.
    PatcherComponent &canvas() const { return view->getCanvas(); }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    int savedFadeTime = 0;
    std::unique_ptr<PatcherCanvasView> view;
};

juce::ScopedJuceInitialiser_GUI *PatcherNoticesTest::gui_ = nullptr;

TEST_F(PatcherNoticesTest, NewBoxesAndCordsGetComponentsAndLoseThemWhenFreed)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    ASSERT_NE(comp(a), nullptr);
    ASSERT_NE(comp(b), nullptr);
    // A new box is not a background box, so its component starts in the foreground layer.
    EXPECT_EQ(comp(a)->getParentComponent(), canvas().getForegroundBoxLayer());
    t_jpatchline *l = uitest_connect(patcher, &a->b, 0, &b->b, 0);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(canvas().cordComponentFromCord(l), nullptr);
    EXPECT_EQ(canvas().cordComponentFromCord(l)->getParentComponent(), canvas().getCordLayer());
    // A new box clears the selection.
    canvas().getSelectedBoxes().selectOnly(comp(a));
    t_uitestbox *c = uitestbox_new(patcher, 100, 10, 40, 20, 1, 0);
    EXPECT_EQ(canvas().getSelectedBoxes().getNumSelected(), 0);
    // Freeing the cord itself has to take its component away; the test does not call the notices
    // here.
    object_free(l);
    EXPECT_EQ(canvas().getNumCordComponents(), 0);
    // The box is selected just before it is freed, so the checks below also show that a freed box
    // leaves the selection.
    canvas().getSelectedBoxes().selectOnly(comp(c));
    object_free(c);
    EXPECT_EQ(canvas().getNumBoxComponents(), 2);
    EXPECT_EQ(canvas().getSelectedBoxes().getNumSelected(), 0);
    // The layer's children are counted as well as the canvas's components, to show that the freed
    // box's component has left its parent too.
    EXPECT_EQ(canvas().getForegroundBoxLayer()->getNumChildComponents(), 2);
}

TEST_F(PatcherNoticesTest, ExistingBoxesGetComponentsWhenTheViewOpens)
{
    // The fixture's view is closed before the boxes are made, so no notice of them reaches a view.
    // The new view has to find them in the patcher itself.
    view.reset();
    uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    view = std::make_unique<PatcherCanvasView>(patcher);
    // The boxes are already counted here, before the canvas has been given a size.
    EXPECT_EQ(view->getCanvas().getNumBoxes(), 2);
    // Their components come with the canvas's size: both boxes are in what it shows.
    view->getCanvas().setSize(400, 300);
    EXPECT_EQ(view->getCanvas().getNumBoxComponents(), 2);
}

TEST_F(PatcherNoticesTest, RestackingFollowsTheBoxOrderWithinEachLayer)
{
    // Model order: B1 (background), F, B2 (background, in front of B1).
    // A new box goes behind the others: made front to back.
    t_uitestbox *f2 = uitestbox_new(patcher, 40, 40, 40, 20, 1, 0);
    t_uitestbox *b2 = uitestbox_new(patcher, 30, 30, 40, 20, 1, 0);
    t_uitestbox *f = uitestbox_new(patcher, 20, 20, 40, 20, 1, 0);
    t_uitestbox *b1 = uitestbox_new(patcher, 10, 10, 40, 20, 1, 0);
    // The rest of the test depends on the order B1, F, B2, F2, so it is checked link by link
    // first.
    ASSERT_EQ(jbox_get_nextobject(&b1->b), &f->b);
    ASSERT_EQ(jbox_get_nextobject(&f->b), &b2->b);
    ASSERT_EQ(jbox_get_nextobject(&b2->b), &f2->b);
    // The flags set in place, keeping the model order (the attribute would also send the box to the back).
    b1->b.b_background = 1;
    // Writing the field tells nobody, so the notice is sent by hand; it moves the component to the
    // other layer.
    view->getNotices().boxNotify(gensym("background"), &b1->b);
    b2->b.b_background = 1;
    view->getNotices().boxNotify(gensym("background"), &b2->b);
    auto *bg = canvas().getBackgroundBoxLayer();
    auto *fg = canvas().getForegroundBoxLayer();
    ASSERT_EQ(comp(b1)->getParentComponent(), bg);
    ASSERT_EQ(comp(b2)->getParentComponent(), bg);
    ASSERT_EQ(comp(f)->getParentComponent(), fg);
    // In JUCE a child with a higher index is drawn in front, so B1 starts behind B2, as in the
    // patcher's order.
    EXPECT_LT(bg->getIndexOfChildComponent(comp(b1)), bg->getIndexOfChildComponent(comp(b2)));
    // B1's next box is a foreground box: no reference, so B1 goes in front of every background box.
    view->getNotices().boxnotify_zorder(&b1->b);
    EXPECT_GT(bg->getIndexOfChildComponent(comp(b1)), bg->getIndexOfChildComponent(comp(b2)));
    // A foreground box followed by background boxes and then a foreground box stays behind that one.
    comp(f)->toFront(false);
    // F has just been brought in front of F2, so the check below passes only if this notice moves
    // it back. B2, which lies between them in the patcher's order, is in the other layer and
    // cannot serve as the reference.
    view->getNotices().boxnotify_zorder(&f->b);
    EXPECT_LT(fg->getIndexOfChildComponent(comp(f)), fg->getIndexOfChildComponent(comp(f2)));
    // Made a background box, a foreground box moves to the background layer.
    // Through the attribute: the notice moves the component into the background layer.
    ASSERT_EQ(object_attr_setchar(&f2->b, gensym("background"), 1), 0);
    // No notice is sent by hand this time, so the move shows that setting the attribute sends one.
    EXPECT_EQ(comp(f2)->getParentComponent(), bg);
}

TEST_F(PatcherNoticesTest, BoxesAndCordsShowByTheViewState)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    t_jpatchline *l = uitest_connect(patcher, &a->b, 0, &b->b, 0);
    auto *cord = canvas().cordComponentFromCord(l);
    ASSERT_NE(cord, nullptr);
    // Both the box and the cord are hidden, so the table below tells when hidden things are still
    // shown: only while the view is unlocked and not in presentation.
    jbox_set_hidden(&a->b, 1);
    l->l_hidden = 1;
    struct Case {
        bool locked, presentation;
        bool boxShown, cordShown;
    } cases[] = {{false, false, true, true}, {true, false, false, false}, {false, true, false, false}};
    for (const auto &k : cases) {
        view->setLocked(k.locked);
        view->setPresentation(k.presentation);
        // The notices are sent again after each change of state, so that visibility is worked out
        // for the state just set.
        view->getNotices().boxnotify_hidden(&a->b);
        view->getNotices().linenotify_hidden(l);
        // The two flags are printed side by side on failure: 10 means locked and not in
        // presentation.
        EXPECT_EQ(comp(a)->isVisible(), k.boxShown) << k.locked << k.presentation;
        EXPECT_EQ(cord->isVisible(), k.cordShown) << k.locked << k.presentation;
    }
    // Locked, a cord that is not hidden shows.
    view->setPresentation(false);
    view->setLocked(true);
    // The cord's flag is cleared in place, and the notice that follows makes the component take it
    // up.
    l->l_hidden = 0;
    view->getNotices().linenotify_hidden(l);
    EXPECT_TRUE(cord->isVisible());
}

TEST_F(PatcherNoticesTest, ABoxFreedWhilePressedIsReleasedFirst)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    BoxComponent *c = comp(a);
    // The press is a made-up event handed straight to the component; the real pointer plays no
    // part.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at(12, 9);
    // Shift is held along with the button so that the test can tell whether the release carries
    // the modifiers of the press.
    const auto mods = juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    juce::MouseEvent down(source, at, mods, 1.0f, 0, 0, 0, 0, c, c, juce::Time::getCurrentTime(), at,
                          juce::Time::getCurrentTime(), 1, false);
    c->mouseDown(down);
    std::vector<juce::Point<float>> released;
    std::vector<bool> shift;
    void *releasedBox = nullptr;
    // The callback is set after the press and before the box is freed, so it records releases
    // only. It copies out what it needs, since the component does not outlive the freeing.
    view->getNotices().setBoxMouseUp([&](BoxComponent &b, const juce::MouseEvent &e) {
        released.push_back(e.position);
        shift.push_back(e.mods.isShiftDown());
        releasedBox = b.getBoxObject();
    });
    // No mouse-up is ever sent: freeing the box has to produce the release, at the place of the
    // press.
    object_free(a);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], at);
    EXPECT_TRUE(shift[0]);
    // The box is already freed here, so its address is compared but not followed.
    EXPECT_EQ(releasedBox, (void *)a);
    EXPECT_EQ(canvas().getNumBoxComponents(), 0);
    // A box freed without a press is not released.
    t_uitestbox *b = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    object_free(b);
    // The count stays at 1 from the first box, so the second added nothing.
    EXPECT_EQ(released.size(), 1u);
}

TEST_F(PatcherNoticesTest, NoticesWithoutAComponentOnlyUpdateTheBounds)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    // The free notice is sent by hand while the box itself lives on. That gives a valid box
    // without a component, which the notices below can still be sent for.
    view->getNotices().boxnotify_free(&a->b);
    ASSERT_EQ(comp(a), nullptr);
    // Taken after the free notice above, so that only the requests made in the loop are counted.
    const int before = view->getNotices().getBoundsRequests();
    // Fifteen names are sent, among them one that means nothing. Each has to cope with the missing
    // component, and just four of them ask for new bounds.
    for (const char *n : {"patching_rect", "presentation_rect", "hidden", "redraw", "color", "zorder",
                          "ignoreclick", "presentation", "inletoutlet", "annotation", "grabfocus", "opaque",
                          "useimagebuffer", "free", "nonsense"})
        view->getNotices().boxNotify(gensym(n), &a->b);
    EXPECT_EQ(view->getNotices().getBoundsRequests(), before + 4);  // rect, presentation rect, hidden, free
    // None of the notices may bring the component back.
    EXPECT_EQ(canvas().getNumBoxComponents(), 0);
}

TEST_F(PatcherNoticesTest, PropertyNoticesReachTheComponent)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    BoxComponent *c = comp(a);
    // The field is written directly here and in the steps below, so the component learns of the
    // change only through the notice that follows.
    a->b.b_opaque = 1;
    view->getNotices().boxNotify(gensym("opaque"), &a->b);
    EXPECT_TRUE(c->isOpaque());
    a->b.b_useimagebuffer = 0;
    view->getNotices().boxNotify(gensym("useimagebuffer"), &a->b);
    EXPECT_EQ(c->getCachedComponentImage(), nullptr);
    // The view is locked before the notice, so the click check below covers the locked state.
    view->setLocked(true);
    a->b.b_ignoreclick = 1;
    view->getNotices().boxNotify(gensym("ignoreclick"), &a->b);
    // Both start as true, so a false can only come from the call.
    bool clicks = true, childClicks = true;
    c->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
    t_rect r = {100, 100, 40, 20};
    jbox_set_patching_rect(&a->b, &r);
    view->getNotices().boxNotify(gensym("patching_rect"), &a->b);
    // The component's actual bounds have to match the ones it works out from the box's new place.
    EXPECT_EQ(c->getBounds(), c->getComponentBounds());
    double x, y, w, h;
    c->getBoundsCanvasRelative(x, y, w, h);
    // The box's left edge is at 100 and the component's at 93, so the component reaches 7 canvas
    // units beyond the box on that side.
    EXPECT_EQ(x, 93);
}

TEST_F(PatcherNoticesTest, ListenersHearOfFreedCordsAndWatchpointMessages)
{
    struct Recorder : PatcherComponentListener {
        // The log belongs to the test and is only pointed to, because the recorder itself is
        // handed over to the listener list.
        std::vector<std::string> *log;
        void freeingLine(PatcherComponent *, juce::Component *line) override
        {
            // A null component gets a word of its own, so the expected list can tell a cord with a
            // component from one without.
            log->push_back(line ? "freeing" : "freeing null");
        }
        void lineWatchpointGotMessage(PatcherComponent *, juce::Component *line) override
        {
            log->push_back(line ? "watch" : "watch null");
        }
    };
    std::vector<std::string> log;
    auto r = std::make_unique<Recorder>();
    r->log = &log;
    // After the move the test can no longer use r; it reads the results from its own vector.
    canvas().getListeners().add(std::move(r));
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    t_jpatchline *l = uitest_connect(patcher, &a->b, 0, &b->b, 0);
    view->getNotices().lineNotify(gensym("watchpoint_gotmessage"), l);
    object_free(l);
    t_jpatchline *l2 = uitest_connect(patcher, &a->b, 0, &b->b, 0);
    // Only the component is removed. The cord stays in the patcher, so it can still be named in
    // the notice that follows.
    canvas().removeCordComponent(l2);
    view->getNotices().lineNotify(gensym("watchpoint_gotmessage"), l2);
    // The first cord gives "watch" and then "freeing". For the second, taking its component away
    // logs nothing, and its message arrives with a null component.
    EXPECT_EQ(log, (std::vector<std::string>{"watch", "freeing", "watch null"}));
}

TEST_F(PatcherNoticesTest, SelectionInTheViewAnswersThePatchersQuestion)
{
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    object *v = view->getViewObject();
    // The patcher's side asks through this function pointer, so it has to be filled in before the
    // calls below.
    ASSERT_NE(g_jbox_view_seams.is_selected_in_view, nullptr);
    EXPECT_EQ(g_jbox_view_seams.is_selected_in_view(&a->b, v), 0);
    canvas().getSelectedBoxes().selectOnly(comp(a));
    EXPECT_EQ(g_jbox_view_seams.is_selected_in_view(&a->b, v), 1);
    view->setLocked(true);
    // The locked view answers 0 although the box was selected above. The check does not tell
    // whether the selection itself was emptied.
    EXPECT_EQ(g_jbox_view_seams.is_selected_in_view(&a->b, v), 0);
    EXPECT_EQ(g_jbox_view_seams.is_selected_in_view(&a->b, (object *)patcher), 0);  // not a view
}

} // namespace
} // namespace PatcherNotices_tests
