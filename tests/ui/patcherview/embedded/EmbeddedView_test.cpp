// Embedded patcher views without windows or input: a view of a patcher with an embedded patcher box, whose
// embedded patcher holds another, shows each contained canvas inside its box at the view's zoom and offset,
// so that a box two levels down sits where the box rectangles, offsets and zoom put it and the box hit test
// finds it there; a click-through box lets empty spots through; showing and hiding the view swaps the box's
// component kind and size; drag-scrolling needs Command and Shift (and, locked, "lockeddragscroll"); views
// nest at most JBOXVIEW_MAXNESTING deep; and replacing or freeing what a shown view holds frees its view
// (run sanitized: nothing freed is touched).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/appobject/appobject.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/embedded/ViewHolderBoxComponent.h"
#include "ui/patcherview/embedded/embedded_helper.h"

#include <string>
#include <vector>

namespace EmbeddedView_tests {
namespace {

struct Input : CanvasInputSource {
    juce::ModifierKeys mods;
    juce::ModifierKeys getModifiers() override { return mods; }
    juce::Point<int> getMousePosition() override { return {}; }
};

const juce::ModifierKeys kShiftCommand(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier);

class EmbeddedView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    // The outer patcher P holds B1 at (50, 40, 200 x 150); B1 shows Q holding B2 at (20, 30, 120 x 80); B2
    // shows R holding the box T at (10, 10, 40 x 20).
    void SetUp() override
    {
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        p = uitest_patcher_new();
        ASSERT_NE(p, nullptr);
        b1 = embedded_box(p, 50, 40, 200, 150);
        ASSERT_NE(b1, nullptr);
        b2 = embedded_box(shown_by(b1), 20, 30, 120, 80);
        ASSERT_NE(b2, nullptr);
        t = uitestbox_new(shown_by(b2), 10, 10, 40, 20, 1, 0);
        ASSERT_NE(t, nullptr);
    }
    void TearDown() override
    {
        if (view)
            object_free(view);
        if (p)
            object_free(p);
        PatcherComponent::s_boxfadetime = savedFade;
    }
    void makeView(bool locked)
    {
        view = windowless_view(p, 600, 400);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), locked ? 1 : 0);
        settle();
    }
    void settle() { settle_canvases(*canvas_of(view)); }
    void offset(t_jbox *b, double x, double y)
    {
        atom av[2];
        atom_setfloat(av, x);
        atom_setfloat(av + 1, y);
        ASSERT_EQ(object_attr_setvalueof(b, gensym("offset"), 2, av), 0);
    }
    /* Where the outer canvas has the pixel at local point (x, y) of the innermost box's component. */
    juce::Point<int> innerBoxPixel(int x, int y)
    {
        object *q = contained_of(view, b1);
        object *r = q ? contained_of(q, b2) : nullptr;
        BoxComponent *c = r ? component_of(r, &t->b) : nullptr;
        if (!c)
            return {-1, -1};
        return canvas_of(view)->getLocalPoint(c, juce::Point<int>(x, y));
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    int savedFade = 0;
    t_jpatcher *p = nullptr;
    t_jbox *b1 = nullptr, *b2 = nullptr;
    t_uitestbox *t = nullptr;
    object *view = nullptr;
};
juce::ScopedJuceInitialiser_GUI *EmbeddedView::gui_ = nullptr;

TEST_F(EmbeddedView, EachContainedCanvasSitsInItsBoxAtTheViewsZoomAndOffset)
{
    makeView(true);
    ASSERT_NE(holder_of(view, b1), nullptr) << "the embedded patcher box shows its view";
    object *q = contained_of(view, b1);
    ASSERT_NE(q, nullptr);
    ASSERT_NE(holder_of(q, b2), nullptr);
    ASSERT_NE(contained_of(q, b2), nullptr);
    EXPECT_EQ(object_attr_getlong(q, gensym("locked")), 1);
    struct Row {
        double zoom, ox1, oy1, ox2, oy2;
    } rows[] = {
        {1, 0, 0, 0, 0},
        {2, 0, 0, 0, 0},
        {1, 5, -3, 0, 0},
        {2, 5, -3, -4, 6},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "zoom " << r.zoom << " offsets " << r.ox1 << "," << r.oy1 << " "
                                        << r.ox2 << "," << r.oy2);
        ASSERT_EQ(object_attr_setfloat(view, gensym("zoomfactor"), r.zoom), 0);
        offset(b1, r.ox1, r.oy1);
        offset(b2, r.ox2, r.oy2);
        settle();
        EXPECT_DOUBLE_EQ(object_attr_getfloat(q, gensym("zoomfactor")), r.zoom);
        EXPECT_DOUBLE_EQ(object_attr_getfloat(contained_of(q, b2), gensym("zoomfactor")), r.zoom);
        // The box rectangle of T starts at the margin of its component; its canvas place adds up every level.
        int ox = 0, oy = 0;
        canvas_of(view)->canvasToComponentPosition(0, 0, canvas_of(view), ox, oy);
        const int m = (int)std::lround(7 * r.zoom);
        const juce::Point<int> want(ox + (int)std::lround(r.zoom * (50 + r.ox1 + 20 + r.ox2 + 10)),
                                    oy + (int)std::lround(r.zoom * (40 + r.oy1 + 30 + r.oy2 + 10)));
        EXPECT_EQ(innerBoxPixel(m, m), want);
        // The outer box's hit test finds T through both views, at T's place relative to B1.
        long kind = 0, index = 0;
        t_jbox *hit = nullptr;
        const double tx = r.ox1 + 20 + r.ox2 + 10, ty = r.oy1 + 30 + r.oy2 + 10;
        EXPECT_NE(jboxview_hittest(b1, view, &kind, &hit, &index, tx + 5, ty + 5), 0);
        EXPECT_EQ(hit, &t->b);
        EXPECT_EQ(kind, JBOX_HIT_CONTENT);
        // Just left of T, inside B2: nothing there.
        hit = nullptr;
        EXPECT_EQ(jboxview_hittest(b1, view, &kind, &hit, &index, tx - 3, ty + 5), 0);
        EXPECT_EQ(hit, nullptr);
    }
}

// Locked, a box with click-through lets a click on an empty spot of its contents go to what lies beneath; on
// a box inside it, or without click-through, the box takes it. Drag-scrolling takes every point of the box
// while Shift and Command are held, and then the contained canvas refuses the press.
TEST_F(EmbeddedView, ClickThroughAndDragScrollDecideWhoTakesAPress)
{
    makeView(true);
    Input input;
    canvas_of(view)->setInputSource(&input);
    ViewHolderBoxComponent *holder = holder_of(view, b1);
    ASSERT_NE(holder, nullptr);
    PatcherComponent *inner = holder->getContainedCanvas();
    ASSERT_NE(inner, nullptr);
    const int m = holder->getMarginForScreen();
    // In the holder's pixels: over B2 (inside Q), and over an empty spot of Q.
    const juce::Point<int> overBox(m + 20 + 5, m + 30 + 5), empty(m + 180, m + 130);
    struct Row {
        long clickthrough, lockeddragscroll;
        bool shiftCommand;
        bool box, emptyspot, innerTakes;
    } rows[] = {
        {0, 0, false, true, true, true},
        {1, 0, false, true, false, true},
        {1, 0, true, true, false, true},    // no drag-scrolling without its setting
        {0, 1, false, true, true, true},
        {1, 1, true, true, true, false},    // drag-scrolling: every point, and the inner canvas refuses
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "clickthrough " << r.clickthrough << " lockeddragscroll "
                                        << r.lockeddragscroll << " shift-command " << r.shiftCommand);
        object_attr_setlong(b1, gensym("clickthrough"), r.clickthrough);
        object_attr_setlong(b1, gensym("lockeddragscroll"), r.lockeddragscroll);
        input.mods = r.shiftCommand ? kShiftCommand : juce::ModifierKeys();
        EXPECT_EQ(holder->hitTest(overBox.x, overBox.y), r.box);
        EXPECT_EQ(holder->hitTest(empty.x, empty.y), r.emptyspot);
        const auto innerPoint = inner->getLocalPoint(holder, empty);
        EXPECT_EQ(inner->hitTest(innerPoint.x, innerPoint.y), r.innerTakes);
    }
    canvas_of(view)->setInputSource(nullptr);
}

// Hiding the view makes the box's component a plain one and frees the contained view; showing it makes a view
// holder and a contained view again; the sizes swap with it.
TEST_F(EmbeddedView, ShowingAndHidingTheViewSwapsTheComponentAndTheSize)
{
    makeView(false);
    auto size = [&] {
        t_rect r{};
        jbox_get_patching_rect(b1, &r);
        return juce::Point<double>(r.width, r.height);
    };
    ASSERT_NE(holder_of(view, b1), nullptr);
    const long innerViews = object_attr_getlong(shown_by(b1), gensym("numviews"));
    EXPECT_EQ(innerViews, 1);
    object_attr_setlong(b1, gensym("viewvisibility"), 0);
    ASSERT_NE(component_of(view, b1), nullptr);
    EXPECT_EQ(holder_of(view, b1), nullptr);
    EXPECT_FALSE(component_of(view, b1)->doesDisplayPatcherView());
    EXPECT_EQ(contained_of(view, b1), nullptr);
    EXPECT_EQ(object_attr_getlong(shown_by(b1), gensym("numviews")), 0);
    EXPECT_EQ(size().x, 200) << "the width stays";
    EXPECT_LT(size().y, 150) << "no hidden size was kept: the least height";
    object_attr_setlong(b1, gensym("viewvisibility"), 1);
    ASSERT_NE(holder_of(view, b1), nullptr);
    EXPECT_NE(contained_of(view, b1), nullptr);
    EXPECT_EQ(holder_of(view, b1)->getContainedCanvas(), canvas_of(contained_of(view, b1)));
    EXPECT_EQ(size(), juce::Point<double>(200, 150));
}

// Far out of the view, where boxes have no components: a box showing its embedded view keeps a view holder
// (its contained view lives in it); hidden, it loses both; shown again, it gets them back.
TEST_F(EmbeddedView, AFarBoxKeepsItsViewHolderWhileItShowsItsViewAndNoComponentOnceItHidesIt)
{
    t_jbox *far = embedded_box(p, 5000, 4000, 200, 150);
    ASSERT_NE(far, nullptr);
    makeView(false);
    PatcherComponent *c = canvas_of(view);
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(c->getComponentArea().intersects(c->getBoxPlacedBounds(far))) << "the box must lie out of view";
    auto holder = [&] { return dynamic_cast<ViewHolderBoxComponent *>(c->findBoxComponent(far)); };
    ASSERT_NE(holder(), nullptr);
    EXPECT_NE(contained_of(view, far), nullptr);
    object_attr_setlong(far, gensym("viewvisibility"), 0);
    c->dropComponentsOutOfView();
    EXPECT_EQ(c->findBoxComponent(far), nullptr);
    EXPECT_EQ(contained_of(view, far), nullptr);
    EXPECT_EQ(object_attr_getlong(shown_by(far), gensym("numviews")), 0);
    object_attr_setlong(far, gensym("viewvisibility"), 1);
    c->dropComponentsOutOfView();
    ASSERT_NE(holder(), nullptr);
    EXPECT_NE(contained_of(view, far), nullptr);
    EXPECT_EQ(holder()->getContainedCanvas(), canvas_of(contained_of(view, far)));
    EXPECT_EQ(object_attr_getlong(shown_by(far), gensym("numviews")), 1);
}

using MouseFn = void (*)(t_jbox *, object *, t_pt, long);

void mouse(t_jbox *b, const char *name, object *view, double x, double y, long mods)
{
    method m = zgetfn((object *)b, gensym(name));
    ASSERT_NE(m, nullptr) << name;
    reinterpret_cast<MouseFn>(reinterpret_cast<void (*)(void)>(m))(b, view, t_pt{x, y}, mods);
}

// A drag with Command and Shift held moves the contents with the pointer and says so in the clue window; with
// Command alone it does nothing; locked, only with "lockeddragscroll".
TEST_F(EmbeddedView, DragScrollingNeedsCommandAndShiftAndLockedItsSetting)
{
    makeView(false);
    static std::vector<std::string> clues;
    clues.clear();
    const auto savedClue = g_appobject_seams.jclue_writetext;
    g_appobject_seams.jclue_writetext = [](long, const char *headline, const char *text) {
        clues.push_back(std::string(headline) + ": " + text);
    };
    struct Row {
        bool locked;
        long lockeddragscroll, mods;
        bool moves;
    } rows[] = {
        {false, 0, 1 | 2, true}, {false, 0, 1, false}, {false, 0, 2, false},
        {true, 0, 1 | 2, false}, {true, 1, 1 | 2, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "locked " << r.locked << " lockeddragscroll " << r.lockeddragscroll
                                        << " modifiers " << r.mods);
        object_attr_setlong(view, gensym("locked"), r.locked ? 1 : 0);
        object_attr_setlong(b1, gensym("lockeddragscroll"), r.lockeddragscroll);
        offset(b1, 0, 0);
        mouse(b1, "mousedown", view, 30, 40, r.mods);
        mouse(b1, "mousedrag", view, 42, 35, r.mods);
        mouse(b1, "mousedrag", view, 50, 31, r.mods);
        EXPECT_EQ(jboxview_isdragging(b1), r.moves ? 1 : 0);
        mouse(b1, "mouseup", view, 50, 31, r.mods);
        EXPECT_EQ(jboxview_isdragging(b1), 0);
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(object_attr_getvalueof(b1, gensym("offset"), &ac, &av), 0);
        ASSERT_EQ(ac, 2);
        EXPECT_EQ(atom_getfloat(av), r.moves ? 20 : 0);
        EXPECT_EQ(atom_getfloat(av + 1), r.moves ? -9 : 0);
        sysmem_freeptr(av);
        EXPECT_EQ(clues.empty() ? "" : clues.back(),
                  r.moves ? "Move bpatcher Contents: X Offset 20, Y Offset -9" : "");
        clues.clear();
    }
    g_appobject_seams.jclue_writetext = savedClue;
}

// A chain of embedded patchers deeper than the limit shows views down to the limit and refuses the next one
// with a message.
TEST(EmbeddedViewNesting, ViewsNestNoDeeperThanTheLimit)
{
    juce::ScopedJuceInitialiser_GUI gui;
    t_jpatcher *top = uitest_patcher_new();
    ASSERT_NE(top, nullptr);
    std::vector<t_jbox *> chain;
    t_jpatcher *q = top;
    for (int i = 0; i < JBOXVIEW_MAXNESTING + 2; i++) {
        t_jbox *b = embedded_box(q, 5, 5, 100, 80);
        ASSERT_NE(b, nullptr) << i;
        chain.push_back(b);
        q = shown_by(b);
    }
    PostCapture cap;
    object *view = windowless_view(top, 300, 200);
    ASSERT_NE(view, nullptr);
    long depth = 0;
    for (object *v = view; depth < (long)chain.size(); depth++) {
        object *inner = contained_of(v, chain[(size_t)depth]);
        if (!inner)
            break;
        v = inner;
    }
    EXPECT_EQ(depth, JBOXVIEW_MAXNESTING);
    const std::string said = cap.text();
    EXPECT_NE(said.find("views nested more than " + std::to_string(JBOXVIEW_MAXNESTING) + " deep are not shown"),
              std::string::npos)
        << said;
    object_free(view);
    object_free(top);
}

// What a shown view holds may go while it is shown: a replaced patcher takes its contained view with it and
// the new one gets one; a freed box, its holder; a freed patcher, its views.
TEST_F(EmbeddedView, ReplacingOrFreeingWhatAShownViewHoldsFreesItsViews)
{
    makeView(true);
    ASSERT_NE(contained_of(view, b1), nullptr);
    // Replaced: the box shows a new empty patcher of its own.
    t_jpatcher *fresh = uitest_patcher_new();
    ASSERT_NE(fresh, nullptr);
    object_method(b1, gensym("setpatcher"), fresh);
    ASSERT_EQ(shown_by(b1), fresh);
    object *after = contained_of(view, b1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ((t_jpatcher *)object_attr_getobj(after, gensym("patcher")), fresh);
    ASSERT_NE(holder_of(view, b1), nullptr);
    EXPECT_EQ(holder_of(view, b1)->getContainedCanvas(), canvas_of(after));
    // The box goes while shown: its component and its contained view with it.
    jpatcher_deleteobj(p, b1);
    b1 = nullptr;
    EXPECT_EQ(canvas_of(view)->getNumBoxComponents(), 0);
    // The patcher goes with its view.
    object_free(p);
    p = nullptr;
    view = nullptr;
}

} // namespace
} // namespace EmbeddedView_tests
