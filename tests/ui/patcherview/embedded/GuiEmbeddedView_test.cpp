// Embedded patcher views in a real window, driven by real input: a click on a box inside an embedded view gives
// it the keyboard and what is typed reaches its object; Shift-Ctrl dragging a locked embedded view with
// drag-scrolling on scrolls what it shows; the pointer leaving the inner view gives the outer canvas its
// enter; and the painted window shows the embedded patcher's boxes at their places inside the box (the
// pictures are kept under Testing/gui-images).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/embedded/ViewHolderBoxComponent.h"
#include "ui/patcherview/embedded/embedded_helper.h"
#include "ui/patcherview/mouse/mousefixture_helper.h"

#include <algorithm>
#include <memory>
#include <string>

namespace GuiEmbeddedView_tests {
namespace {

namespace gh = plix_gui_harness;

class GuiEmbeddedView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    // The outer patcher holds the embedded patcher box B at (60, 50, 240 x 160); what B shows gets its boxes
    // from each test.
    void SetUp() override
    {
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        p = uitest_patcher_new();
        ASSERT_NE(p, nullptr);
        bp = embedded_box(p, 60, 50, 240, 160);
        ASSERT_NE(bp, nullptr);
        inner = shown_by(bp);
        ASSERT_NE(inner, nullptr);
        mousetest_log().clear();
    }
    void TearDown() override
    {
        window.reset();
        if (view)
            object_free(view);
        if (p)
            object_free(p);
        PatcherComponent::s_boxfadetime = savedFade;
        gh::settle();
    }
    /* The outer view's canvas filling a window of its own, locked or not. */
    void show(bool locked)
    {
        view = windowless_view(p, 480, 320);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), locked ? 1 : 0);
        window = std::make_unique<juce::Component>();
        window->setSize(480, 320);
        window->addAndMakeVisible(*canvas_of(view));
        canvas_of(view)->setBounds(window->getLocalBounds());
        window->setTopLeftPosition(80, 80);
        window->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        ASSERT_TRUE(gh::showAndWait(*window));
        ASSERT_TRUE(gh::settle());
        ASSERT_NE(holder_of(view, bp), nullptr);
    }
    /* The component of box b of the embedded patcher, in the view B shows. */
    BoxComponent *innerComponent(t_jbox *b) const
    {
        object *contained = contained_of(view, bp);
        return contained ? component_of(contained, b) : nullptr;
    }
    /* The screen point of an outer canvas point. */
    juce::Point<int> screen(double x, double y) const
    {
        int sx = 0, sy = 0;
        canvas_of(view)->canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }
    bool logged(const std::string &line) const
    {
        const auto &log = mousetest_log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    static gh::Session *session_;
    int savedFade = 0;
    t_jpatcher *p = nullptr, *inner = nullptr;
    t_jbox *bp = nullptr;
    object *view = nullptr;
    std::unique_ptr<juce::Component> window;
};
gh::Session *GuiEmbeddedView::session_ = nullptr;

TEST_F(GuiEmbeddedView, AClickedBoxInsideTheViewTakesTheKeyboardAndWhatIsTyped)
{
    t_mousetestbox *t = mousetestbox_new(inner, 20, 20, 60, 24, false, JBOX_HILITE);
    ASSERT_NE(t, nullptr);
    t->keyanswer = 1;
    show(true);
    BoxComponent *c = innerComponent(&t->b);
    ASSERT_NE(c, nullptr);
    gh::click(gh::centreOf(*c));
    ASSERT_TRUE(gh::waitFor([&] { return c->hasKeyboardFocus(true); })) << "the inner box never took the keyboard";
    EXPECT_TRUE(std::any_of(mousetest_log().begin(), mousetest_log().end(),
                            [](const std::string &s) { return s.rfind("mousedown", 0) == 0; }))
        << "the press reached the box inside";
    ASSERT_TRUE(gh::typeText("a"));
    ASSERT_TRUE(gh::waitFor([&] { return logged("key 97"); })) << "the typed key never reached the box's object";
}

TEST_F(GuiEmbeddedView, ShiftCtrlDraggingALockedViewScrollsWhatItShows)
{
    t_uitestbox *t = uitestbox_new(inner, 20, 20, 40, 30, 1, 0);
    ASSERT_NE(t, nullptr);
    object_attr_setlong(bp, gensym("lockeddragscroll"), 1);
    show(true);
    BoxComponent *c = innerComponent(&t->b);
    ASSERT_NE(c, nullptr);
    const juce::Point<int> before = c->getScreenPosition();
    // From an empty spot of the view, 30 right and 20 down, with Shift and Ctrl held.
    gh::drag(screen(60 + 150, 50 + 100), screen(60 + 180, 50 + 120), 10, gh::shift | gh::ctrl);
    ASSERT_TRUE(gh::settle());
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(bp, gensym("offset"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getfloat(av), 30);
    EXPECT_EQ(atom_getfloat(av + 1), 20);
    sysmem_freeptr(av);
    ASSERT_TRUE(gh::waitFor([&] { return c->getScreenPosition() == before + juce::Point<int>(30, 20); }))
        << "the box inside moved by " << (c->getScreenPosition() - before).toString();
    // Without the keys the same drag scrolls nothing.
    gh::drag(screen(60 + 150, 50 + 100), screen(60 + 180, 50 + 120), 10);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(c->getScreenPosition(), before + juce::Point<int>(30, 20));
}

// A listener on the outer canvas's content: how often the pointer came onto it.
struct EnterCounter : juce::MouseListener {
    void mouseEnter(const juce::MouseEvent &) override { ++enters; }
    int enters = 0;
};

TEST_F(GuiEmbeddedView, ThePointerLeavingTheInnerViewGivesTheOuterCanvasItsEnter)
{
    t_uitestbox *t = uitestbox_new(inner, 20, 20, 40, 30, 1, 0);
    ASSERT_NE(t, nullptr);
    show(true);
    PatcherContentComponent *outer = canvas_of(view)->getContentComponent();
    PatcherComponent *innerCanvas = holder_of(view, bp)->getContainedCanvas();
    ASSERT_TRUE(outer && innerCanvas);
    EnterCounter outerEnters, innerEnters;
    outer->addMouseListener(&outerEnters, false);
    innerCanvas->getContentComponent()->addMouseListener(&innerEnters, false);
    // From the outer canvas into the embedded view's empty part, then out onto the outer canvas again.
    auto under = [] { return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(); };
    gh::moveTo(screen(400, 280));
    ASSERT_TRUE(gh::waitFor([&] { return under() == outer; }));
    gh::moveTo(screen(60 + 150, 50 + 100));
    ASSERT_TRUE(gh::waitFor([&] { return innerEnters.enters > 0; })) << "the inner view never had the pointer";
    const int before = outerEnters.enters;
    gh::moveTo(screen(400, 280));
    EXPECT_TRUE(gh::waitFor([&] { return outerEnters.enters > before; }))
        << "the outer canvas was not told the pointer came back to it";
    EXPECT_EQ(under(), outer);
    outer->removeMouseListener(&outerEnters);
    innerCanvas->getContentComponent()->removeMouseListener(&innerEnters);
}

TEST_F(GuiEmbeddedView, TheEmbeddedPatchersBoxesArePaintedAtTheirPlacesInsideTheBox)
{
    t_uitestbox *t = uitestbox_new(inner, 20, 20, 40, 30, 1, 0);
    ASSERT_NE(t, nullptr);
    t->paintcolour = t_jrgba{1, 0, 0, 1};
    object_attr_setlong(bp, gensym("border"), 1);
    show(true);
    struct Row {
        double ox, oy;
        const char *picture;
    } rows[] = {{0, 0, "embedded_view_boxes"}, {25, 15, "embedded_view_boxes_offset"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.picture);
        atom av[2];
        atom_setfloat(av, r.ox);
        atom_setfloat(av + 1, r.oy);
        ASSERT_EQ(object_attr_setvalueof(bp, gensym("offset"), 2, av), 0);
        ASSERT_TRUE(gh::settle());
        const juce::Image img = gh::saveSnapshot(*canvas_of(view), r.picture);
        auto at = [&](double x, double y) {
            int cx = 0, cy = 0;
            canvas_of(view)->canvasToComponentPosition(x, y, canvas_of(view), cx, cy);
            return img.getPixelAt(cx, cy);
        };
        const juce::Colour red(255, 0, 0);
        // The inner box T, at B's place plus the offset plus its own place in the embedded patcher.
        const double tx = 60 + r.ox + 20, ty = 50 + r.oy + 20;
        for (auto pt : {juce::Point<double>(tx + 3, ty + 3), juce::Point<double>(tx + 36, ty + 26),
                        juce::Point<double>(tx + 20, ty + 15)}) {
            const juce::Colour got = at(pt.x, pt.y);
            EXPECT_TRUE(std::abs(got.getRed() - 255) < 30 && got.getGreen() < 30 && got.getBlue() < 30)
                << "inside T at " << pt.x << "," << pt.y << ": " << got.toDisplayString(true);
        }
        for (auto pt : {juce::Point<double>(tx - 4, ty + 10), juce::Point<double>(tx + 44, ty + 10),
                        juce::Point<double>(tx + 20, ty + 34)}) {
            const juce::Colour got = at(pt.x, pt.y);
            EXPECT_FALSE(got.getRed() > 200 && got.getGreen() < 60) << "outside T at " << pt.x << "," << pt.y;
        }
        // The border of the box: black just inside its left edge, all along.
        const juce::Colour edge = at(60, 50 + 80);
        EXPECT_LT(edge.getBrightness(), 0.3f) << edge.toDisplayString(true);
    }
}

} // namespace
} // namespace GuiEmbeddedView_tests

namespace GuiEmbeddedView_tests {
namespace {

// The background inside the box follows its background mode: transparent shows the parent's, 1 the embedded
// patcher's own, 2 the box's override colour.
TEST_F(GuiEmbeddedView, TheBackgroundInsideTheBoxFollowsItsBackgroundMode)
{
    auto colour = [](object *o, const char *attr, double r, double g, double b) {
        atom av[4];
        atom_setfloat(av, r), atom_setfloat(av + 1, g), atom_setfloat(av + 2, b), atom_setfloat(av + 3, 1);
        return object_attr_setvalueof(o, gensym(attr), 4, av);
    };
    ASSERT_EQ(colour((object *)p, "locked_bgcolor", 1, 1, 1), 0);
    ASSERT_EQ(colour((object *)inner, "locked_bgcolor", 0, 1, 0), 0);
    ASSERT_EQ(colour((object *)bp, "bgcolor", 0, 0, 1), 0);
    show(true);
    struct Row {
        long mode;
        juce::Colour want;
        const char *picture;
    } rows[] = {
        {0, juce::Colours::white, "embedded_view_bgmode_transparent"},
        {1, juce::Colour(0, 255, 0), "embedded_view_bgmode_patcher"},
        {2, juce::Colour(0, 0, 255), "embedded_view_bgmode_override"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.picture);
        object_attr_setlong(bp, gensym("bgmode"), r.mode);
        ASSERT_TRUE(gh::settle());
        const juce::Image img = gh::saveSnapshot(*window, r.picture);
        int cx = 0, cy = 0;
        canvas_of(view)->canvasToComponentPosition(60 + 120, 50 + 80, canvas_of(view), cx, cy);
        const juce::Colour got = img.getPixelAt(cx, cy);
        EXPECT_TRUE(uitest_near(img, cx, cy, r.want)) << got.toDisplayString(true);
        // Outside the box, the parent's own background.
        EXPECT_TRUE(uitest_near(img, 20, 20, juce::Colours::white)) << img.getPixelAt(20, 20).toDisplayString(true);
    }
}

} // namespace
} // namespace GuiEmbeddedView_tests
