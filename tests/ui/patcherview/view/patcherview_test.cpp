// The patcher view object: how it is made with each form of arguments and what it owns, its whole message
// table (the messages of later work saying they are not available yet), attributes that ask the
// owner first, geometry and the zoom fit, the patcher's notices with one command update per burst, showing,
// hiding, activation and closing, and every way a view goes away (run sanitized: nothing may be touched
// after it is freed). Views make real windows: the tests run with a window manager, as GUI tests do.
#include <gtest/gtest.h>

#include "repo_scripts.h"

#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/ViewFrameHost.h"

#include "console/plixwindow.h"
#include "kernel/services/post.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_document.h"
#include "repofiles.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/editmenu/BoxScalingComponent.h"
#include "ui/patcherview/keys/BoxTextEditing.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"
#include "app/appobject/dialogsuppress.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/interface/interface.h"
#include "ui/services/clipboard/clipboard.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "kernel/containers/linklist.h"
#include "kernel/services/eventcontext.h"
#include "ui/patcherview/editmenu/PatcherSelectionInfo.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/overlays/TingeComponent.h"
#include "files/kinds/kinds.h"
#include "files/load/load.h"
#include "patcher/files/filecoords.h"
#include <cstring>
#include <utility>

#include "gui_harness/GuiHarness.h"
#include "pendingmsg.h"
#include "ui/patcherview/testbox_helper.h"

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace patcherview_tests {
namespace {

/* ---- A window class that records what the view asks of it ---- */

struct testwind {
    object ob;
    void *obex;
    object *view;
    object *assoc;
    object *commandtarget;
    t_atom_long fullscreen;
    t_atom_long focusonvis;   // the answer to "focusonvis"
    long shows, hides, closes;
    long lastfront;
    t_rect lastrect;
};

long s_windowsfreed;

void *testwind_new(symbol *name, long argc, atom *argv)
{
    plixclass *c = class_findbyname(gensym("nobox"), name);
    auto *w = (testwind *)object_alloc(c);
    w->view = argc > 0 ? (object *)atom_getobj(argv) : nullptr;
    w->focusonvis = 1;
    return w;
}

void testwind_free(testwind *)
{
    ++s_windowsfreed;
}

void testwind_vis(testwind *w, t_ptr_int front)
{
    ++w->shows;
    w->lastfront = (long)front;
}

void testwind_invis(testwind *w)
{
    ++w->hides;
}

void *testwind_close(testwind *w)
{
    ++w->closes;
    return nullptr;
}

void testwind_setrect(testwind *w, t_rect *r)
{
    w->lastrect = *r;
}

void *testwind_focusonvis(testwind *w)
{
    return (void *)(t_ptr_int)w->focusonvis;
}

plixclass *windowclass(const char *name)
{
    symbol *s = gensym(name);
    if (plixclass *c = class_findbyname(gensym("nobox"), s))
        return c;
    plixclass *c = class_new(name, PLIX_METHOD(testwind_new), PLIX_METHOD(testwind_free), (long)sizeof(testwind),
                             nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(testwind, obex));
    class_addmethod(c, PLIX_METHOD(testwind_vis), "vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(testwind_invis), "invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(testwind_close), "close", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(testwind_setrect), "setrect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(testwind_focusonvis), "focusonvis", A_CANT, 0);
    class_addattr(c, attr_offset_new("assoc", gensym("object"), 0, nullptr, nullptr, (long)offsetof(testwind, assoc)));
    class_addattr(c, attr_offset_new("commandtarget", gensym("object"), 0, nullptr, nullptr,
                                     (long)offsetof(testwind, commandtarget)));
    class_addattr(c, attr_offset_new("fullscreen", gensym("long"), 0, nullptr, nullptr,
                                     (long)offsetof(testwind, fullscreen)));
    class_register(gensym("nobox"), c);
    return c;
}

/* ---- A client that records the notices it gets, and may stand as a view's owner ---- */

struct testclient {
    object ob;
    void *obex;
    symbol *title;
    std::vector<std::pair<symbol *, void *>> *notes;
};

void *testclient_new(symbol *name, long, atom *)
{
    plixclass *c = class_findbyname(gensym("nobox"), name);
    auto *o = (testclient *)object_alloc(c);
    o->notes = new std::vector<std::pair<symbol *, void *>>();
    return o;
}

void testclient_free(testclient *o)
{
    delete o->notes;
}

void *testclient_notify(testclient *o, symbol *, symbol *msg, void *, void *data)
{
    o->notes->emplace_back(msg, data);
    return nullptr;
}

testclient *patcherview_client_new(bool withTitle)
{
    const char *name = withTitle ? "pvtestowner" : "pvtestclient";
    plixclass *c = class_findbyname(gensym("nobox"), gensym(name));
    if (!c) {
        c = class_new(name, PLIX_METHOD(testclient_new), PLIX_METHOD(testclient_free), (long)sizeof(testclient),
                      nullptr, A_GIMME, 0);
        class_obexoffset_set(c, (long)offsetof(testclient, obex));
        class_addmethod(c, PLIX_METHOD(testclient_notify), "notify", A_CANT, 0);
        if (withTitle)
            class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr,
                                             (long)offsetof(testclient, title)));
        class_register(gensym("nobox"), c);
    }
    auto *o = (testclient *)object_alloc(c);
    o->notes = new std::vector<std::pair<symbol *, void *>>();
    object_register(gensym("nobox"), symbol_unique(), o);
    return o;
}

long count_notes(testclient *o, const char *msg, void *data)
{
    long n = 0;
    for (auto &e : *o->notes)
        if (e.first == gensym(msg) && (e.second == data || !data))
            ++n;
    return n;
}

/* The rows of the view's message table file: selector and handler. */
std::vector<std::pair<std::string, std::string>> table_rows()
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const std::vector<std::string> &cells : tsv_rows("src/ui/patcherview/view/patcherviewmessages.tsv"))
        if (cells.size() >= 4)
            rows.emplace_back(cells[0], cells[3]);
    return rows;
}

class GuiPatcherView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new plix_gui_harness::Session(); }
    static void TearDownTestSuite()
    {
        // The menu bars the windows made go before the library stops: one the library deletes as it stops
        // asks for its desktop again, which opens a window system that no later message loop reads.
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        windowclass("pvtestwind");
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
        instancesBefore = patcherview_instances();
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);   // frees every view still open on it
        EXPECT_EQ(patcherview_instances(), instancesBefore);
        PatcherComponent::s_boxfadetime = savedFade;
    }

    t_patcherview *make(std::vector<atom> extra = {})
    {
        std::vector<atom> av(1);
        atom_setobj(av.data(), patcher);
        av.insert(av.end(), extra.begin(), extra.end());
        return (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), (long)av.size(), av.data());
    }
    static atom sym(const char *s)
    {
        atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
    static atom obj(void *o)
    {
        atom a;
        atom_setobj(&a, o);
        return a;
    }
    static t_rect rectOf(object *o, const char *name)
    {
        double v[4] = {0, 0, 0, 0};
        object_attr_getdouble_array(o, gensym(name), 4, v);
        return {v[0], v[1], v[2], v[3]};
    }

    static plix_gui_harness::Session *gui_;
    t_jpatcher *patcher = nullptr;
    t_atom_long instancesBefore = 0;
    int savedFade = 0;
};

plix_gui_harness::Session *GuiPatcherView::gui_ = nullptr;

TEST_F(GuiPatcherView, EachFormOfArgumentsGivesItsWindowOwnerAndOwnership)
{
    // The patcher alone: a window of the default class, made and owned by the view.
    t_patcherview *plain = make();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->v_window, nullptr);
    EXPECT_EQ(object_classname(plain->v_window), gensym("jwind"));
    EXPECT_EQ(object_attr_getlong(plain, gensym("viewownswindow")), 1);
    EXPECT_EQ(object_attr_getobj(plain->v_window, gensym("assoc")), (object *)plain);
    EXPECT_EQ(jpatcher_getnthview(patcher, 0), (object *)plain);

    // Another class by name: owned, but not a window view.
    t_patcherview *named = make({sym("pvtestwind")});
    ASSERT_NE(named, nullptr);
    ASSERT_NE(named->v_window, nullptr);
    EXPECT_EQ(object_attr_getlong(named, gensym("viewownswindow")), 0);

    // A window handed in is used, never freed.
    auto *handed = (testwind *)object_new_typed(gensym("nobox"), gensym("pvtestwind"), 0, nullptr);
    t_patcherview *borrowed = make({sym("jwind"), obj(handed)});
    ASSERT_NE(borrowed, nullptr);
    EXPECT_EQ(borrowed->v_window, (object *)handed);
    EXPECT_EQ(object_attr_getlong(borrowed, gensym("viewownswindow")), 0);

    // The empty class: no window at all.
    t_patcherview *bare = make({sym("")});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->v_window, nullptr);

    // An owner object: stored, and the default window made.
    testclient *owner = patcherview_client_new(false);
    t_patcherview *owned = make({obj(owner)});
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->v_owner, (object *)owner);
    EXPECT_NE(owned->v_window, nullptr);

    EXPECT_EQ(object_attr_getlong(patcher, gensym("numviews")), 5);
    EXPECT_EQ(object_attr_getlong(patcher, gensym("numwindowviews")), 2);
    const long freedBefore = s_windowsfreed;
    object_free(borrowed);
    EXPECT_EQ(s_windowsfreed, freedBefore);
    object_free(named);
    EXPECT_EQ(s_windowsfreed, freedBefore + 1);
    EXPECT_EQ(object_attr_getlong(patcher, gensym("numviews")), 3);
    object_free(handed);
    object_free(owner);
}

TEST_F(GuiPatcherView, AViewHeadingAWindowOfItsOwnWrapsItsCanvasInTheFrame)
{
    auto *handed = (testwind *)object_new_typed(gensym("nobox"), gensym("pvtestwind"), 0, nullptr);
    testclient *owner = patcherview_client_new(false);
    struct Case {
        const char *name;
        std::vector<atom> args;
        bool framed;
    } cases[] = {
        {"patcher alone", {}, true},
        {"owner", {obj(owner)}, true},
        {"class by name", {sym("pvtestwind")}, false},
        {"window handed in", {sym("jwind"), obj(handed)}, false},
        {"no window", {sym("")}, false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        patcher->p_defrect = {30, 40, 300, 200};
        t_patcherview *v = make(c.args);
        ASSERT_NE(v, nullptr);
        PatcherComponent *canvas = patcherview_getcanvas(v);
        juce::Component *frame = nullptr, *content = nullptr;
        object_method(v, gensym("getframecomponent_nosearch"), &frame);
        object_method(v, gensym("getcomponent"), &content);
        if (c.framed) {
            ASSERT_NE(dynamic_cast<PatcherFrameComponent *>(frame), nullptr);
            EXPECT_EQ(content, frame) << "the window is handed the frame";
            EXPECT_TRUE(frame->isParentOf(canvas));
            // Without toolbars or bars the frame is the canvas's size, placed where the canvas is.
            EXPECT_EQ(frame->getBounds(), juce::Rectangle<int>(30, 40, 300, 200));
        } else {
            EXPECT_EQ(frame, nullptr);
            EXPECT_EQ(content, (juce::Component *)canvas);
        }
        object_free(v);
    }
    object_free(handed);
    object_free(owner);
}

// The view has its frame from the maker the windows register: it places the frame by the frame's own answer,
// asks it for tabs once, hands it the toolbar and save-rectangle questions, and deletes it with itself.
// Without a maker a view heading a window shows its canvas alone.
TEST_F(GuiPatcherView, AViewHasItsFrameFromTheRegisteredMakerOrNoneWithoutOne)
{
    struct FakeFrame final : juce::Component, PatcherViewFrame {
        explicit FakeFrame(int &count) : gone(count) {}
        ~FakeFrame() override { ++gone; }
        juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> canvas) const override
        {
            return canvas.withTrimmedTop(-bars).withTrimmedRight(-5);
        }
        juce::Rectangle<int> adjustPatcherRectForSave(juce::Rectangle<int> rect) const override
        {
            return rect.withTrimmedTop(-bars);
        }
        juce::Component *getContentComponent() const override { return nullptr; }
        void updateTabs() override { ++tabs; }
        void updateToolbarItemPositions() override { ++toolbars; }
        int &gone;
        int bars = 7, tabs = 0, toolbars = 0;
    };
    // The windows' own maker comes back however the test ends.
    struct RestoreMaker {
        ~RestoreMaker() { ViewFrameHost::registerFrameMaker(); }
    } restore;
    int gone = 0;
    FakeFrame *made = nullptr;
    PatcherViewFrame::setMaker([&](t_patcherview *) -> juce::Component * { return made = new FakeFrame(gone); });
    patcher->p_defrect = {30, 40, 300, 200};
    t_patcherview *v = make();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(made, nullptr);
    juce::Component *frame = nullptr;
    object_method(v, gensym("getframecomponent_nosearch"), &frame);
    EXPECT_EQ(frame, static_cast<juce::Component *>(made));
    EXPECT_EQ(made->getBounds(), juce::Rectangle<int>(30, 33, 305, 207));
    EXPECT_EQ(made->tabs, 1);
    object_method(v, gensym("updatevisibletoolbarcommands"));
    EXPECT_EQ(made->toolbars, 1);
    t_rect withBars{}, without{};
    object_method(v, gensym("getsaverect"), &withBars);
    made->bars = 0;
    object_method(v, gensym("getsaverect"), &without);
    EXPECT_EQ(withBars.y, without.y - 7);
    EXPECT_EQ(withBars.height, without.height + 7);
    object_free(v);
    EXPECT_EQ(gone, 1) << "the view deletes the frame it made";

    PatcherViewFrame::setMaker({});
    v = make();
    ASSERT_NE(v, nullptr);
    juce::Component *content = nullptr;
    frame = nullptr;
    object_method(v, gensym("getframecomponent_nosearch"), &frame);
    object_method(v, gensym("getcomponent"), &content);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(content, static_cast<juce::Component *>(patcherview_getcanvas(v)));
    object_free(v);
}

// A window rectangle beyond any screen (a message may set one as well as a file) makes a view whose canvas is
// placed within the screen range and no larger than a display: the conversion to pixels never overflows.
TEST_F(GuiPatcherView, AWindowRectangleBeyondAnyScreenMakesACanvasWithinTheScreenRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int w = (int)PATCHER_SCREEN_LIMIT, s = (int)PATCHER_SIZE_LIMIT;
    struct Case {
        t_rect r;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {{1e308, -1e308, 1e308, 300}, {w, -w, s, 300}},
        {{nan, nan, nan, nan}, {0, 0, 0, 0}},
        {{9223372036854775807.0, -9223372036854775808.0, 400, inf}, {w, -w, 400, s}},
        {{-inf, 12.5, -1e308, 200}, {-w, 13, 0, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bounds.toString());
        patcher->p_defrect = c.r;
        t_patcherview *v = make({sym("")});
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(patcherview_getcanvas(v)->getBounds(), c.bounds);
        object_free(v);
    }
}

// A malformed file opens in a window: the rectangles it holds reach the view clamped, and showing it converts
// nothing out of range.
TEST_F(GuiPatcherView, AFileWithRectanglesBeyondAnyScreenOpensInAWindow)
{
    for (const char *v : {"1e308", "-1e308", "-9223372036854775808"}) {
        SCOPED_TRACE(v);
        const std::string s(v);
        const std::string text = R"({"patcher": {"rect": [)" + s + ", " + s + ", " + s + ", " + s +
                                 R"(], "boxes": [{"box": {"plixclass": "newobj", "id": "a", "text": "+ 1", )" +
                                 R"("patching_rect": [)" + s + ", " + s + ", " + s + ", " + s + "]}}]}}";
        auto *p = (t_jpatcher *)jpatcher_load_frombuffer("malformed.plixpat", 0, text.c_str(), (long)text.size(),
                                                          0, nullptr);
        ASSERT_NE(p, nullptr);
        object_method(p, gensym("vis"));
        auto *view = (t_patcherview *)jpatcher_get_firstview(p);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->v_window, nullptr);
        const juce::Rectangle<int> canvas = patcherview_getcanvas(view)->getBounds();
        EXPECT_LE(std::abs(canvas.getX()), (int)PATCHER_SCREEN_LIMIT);
        EXPECT_LE(std::abs(canvas.getY()), (int)PATCHER_SCREEN_LIMIT);
        EXPECT_LE(canvas.getWidth(), (int)PATCHER_SIZE_LIMIT);
        EXPECT_LE(canvas.getHeight(), (int)PATCHER_SIZE_LIMIT);
        auto *b = (t_jbox *)linklist_getindex(p->p_boxes, 0);
        ASSERT_NE(b, nullptr);
        EXPECT_LE(std::abs(b->b_patching_rect.x), PATCHER_CANVAS_LIMIT);
        EXPECT_LE(b->b_patching_rect.width, PATCHER_SIZE_LIMIT);
        EXPECT_LE(b->b_patching_rect.height, PATCHER_SIZE_LIMIT);
        object_free(p);
    }
}

TEST_F(GuiPatcherView, WithAFrameTheRectangleSetIsTheCanvasesAndTheWindowMakesRoomForTheBars)
{
    patcher->p_defrect = {30, 40, 300, 200};
    t_patcherview *v = make();
    ASSERT_NE(v, nullptr);
    juce::Component *c = nullptr;
    object_method(v, gensym("getframecomponent_nosearch"), &c);
    auto *frame = dynamic_cast<PatcherFrameComponent *>(c);
    ASSERT_NE(frame, nullptr);
    // The find bar takes room above the canvas.
    frame->setFindVisible(true, false);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
    ASSERT_GT(frame->getHeightOfTopBarsThatCurrentlyConsumePatcherSpace(), 0);
    const int barsH = frame->getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();

    // The window (hidden: its content is handed over when it shows) is given the frame's bounds around a
    // canvas of the rectangle, rounded: the bar comes on top of the height asked for.
    double nr[4] = {50, 60, 240.4, 119.6};
    object_attr_setdouble_array(v, gensym("rect"), 4, nr);
    auto *window = jwind_getwindow((t_jwind *)v->v_window);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->getMenuBarHeight(), 0);
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(50, 60 - barsH, 240, 120 + barsH));
    object_free(v);
}

// The window's size limits hold the patcher area, not the whole window: dragged by its corner far below them,
// the window stops where the canvas has its least size and the bars above it still have their room.
TEST_F(GuiPatcherView, AWindowDraggedSmallKeepsTheCanvasAtItsLimitsWithTheBarsAbove)
{
    patcher->p_defrect = {30, 40, 500, 400};
    t_patcherview *v = make();
    ASSERT_NE(v, nullptr);
    juce::Component *c = nullptr;
    object_method(v, gensym("getframecomponent_nosearch"), &c);
    auto *frame = dynamic_cast<PatcherFrameComponent *>(c);
    ASSERT_NE(frame, nullptr);
    object_method(v, gensym("vis"));
    frame->setFindVisible(true, false);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
    const int barsH = frame->getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
    ASSERT_GT(barsH, 0);
    auto *w = (t_jwind *)v->v_window;
    auto *tw = jwind_getwindow(w);
    ASSERT_NE(tw, nullptr);
    atom args[3];
    atom_setsym(args, gensym("constrain"));
    atom_setlong(args + 1, 300);
    atom_setlong(args + 2, 250);
    object_method(w, gensym("window"), gensym("window"), (void *)(t_ptr_int)3, args);
    ASSERT_TRUE(plix_gui_harness::windowManagerSync());
    ASSERT_TRUE(plix_gui_harness::waitUntilPlaced(*tw));
    const auto extents = plix_gui_harness::windowProperty(*tw, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    ASSERT_EQ(extents.size(), 4u);
    const auto screen = tw->getScreenBounds();
    const juce::Point<int> corner(screen.getRight() + (int)extents[1] - 2, screen.getBottom() + (int)extents[3] - 2);
    ASSERT_TRUE(plix_gui_harness::dragWithWindowManager(corner, corner - juce::Point<int>(450, 400), 10));
    ASSERT_TRUE(plix_gui_harness::waitFor([tw] { return tw->getWidth() < 500 && tw->getHeight() < 400; }))
        << "the window did not shrink: " << tw->getScreenBounds().toString();
    ASSERT_TRUE(plix_gui_harness::waitUntilPlaced(*tw));
    const auto canvas = frame->getPatcherComponentBoundsForWindowBounds(frame->getLocalBounds());
    EXPECT_EQ(canvas.getWidth(), 300) << "window " << tw->getBounds().toString();
    EXPECT_EQ(canvas.getHeight(), 250) << "window " << tw->getBounds().toString();
    EXPECT_EQ(frame->getHeight(), 250 + barsH);
    object_free(v);
}

// A shown view hears of the console's new rows (an error among them marks the badge as an error); a hidden one
// hears nothing. The console tells its views from the main-thread queue, after it took the rows in.
TEST_F(GuiPatcherView, AShownViewHearsOfNewConsoleRowsAndAHiddenOneDoesNot)
{
    t_patcherview *v = make({sym("pvtestwind")});
    ASSERT_NE(v, nullptr);
    object_method(v, gensym("vis"));
    sched_dequeue();   // what showing itself posted
    // The console starts empty: an error an earlier test posted would mark this test's first news as an error.
    t_plixwindow *console = plixwindow_get();
    ASSERT_NE(console, nullptr);
    plixwindow_flush(console);
    plixwindow_clear(console);
    sched_dequeue();
    v->v_consolenews = v->v_consolenewserror = 0;
    post("a line");
    sched_dequeue();
    EXPECT_EQ(v->v_consolenews, 1);
    EXPECT_EQ(v->v_consolenewserror, 0);
    v->v_consolenews = 0;   // as when the news was seen
    error("a fault");
    sched_dequeue();
    EXPECT_EQ(v->v_consolenewserror, 1);
    object_method(v, gensym("invis"));
    v->v_consolenews = v->v_consolenewserror = 0;
    error("while hidden");
    sched_dequeue();
    EXPECT_EQ(v->v_consolenews, 0);
    EXPECT_EQ(v->v_consolenewserror, 0);
    object_free(v);
    post("after the view is gone");   // nobody is told of it, and nothing is left to tell
    sched_dequeue();
}

TEST_F(GuiPatcherView, RefusesToBeMadeWithoutAPatcher)
{
    atom a[2];
    atom_setlong(a, 3);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("patcherview"), 0, nullptr), nullptr);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, a), nullptr);
    atom_setobj(a, nullptr);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, a), nullptr);
    EXPECT_EQ(patcherview_instances(), instancesBefore);
}

TEST_F(GuiPatcherView, TheWholeMessageTableIsRegisteredAndLaterMessagesSayTheyAreNotAvailable)
{
    const auto rows = table_rows();
    ASSERT_EQ(rows.size(), 188u);
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    for (const auto &row : rows) {
        const char *sel = row.first.c_str();
        messlist *m = object_mess((object *)v, gensym(sel));
        ASSERT_TRUE(m && m->m_fun) << sel;
        if (row.second == "pending") {
            object_notavailable_forget();
            EXPECT_EQ(posted_by((object *)v, sel), not_available_line(sel)) << sel;
            EXPECT_EQ(posted_by((object *)v, sel), "") << sel << " says so once";
        } else if (row.second == "patcherview_nothing") {
            EXPECT_EQ(posted_by((object *)v, sel), "") << sel;
        }
    }
}

// The scaling commands as the menus send them: by name through the view's command path. Each toggles the
// canvas's overlay in its mode, one replacing another; a locked view refuses them and disables them.
TEST_F(GuiPatcherView, TheScalingCommandsToggleTheCanvasOverlayInTheirModes)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    object_attr_setlong(v, gensym("locked"), 0);
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 100, 80, 40, 20, 1, 1);
    atom both[2];
    atom_setobj(both, a);
    atom_setobj(both + 1, b);
    ASSERT_EQ(object_attr_setvalueof(v, gensym("selectedboxes"), 2, both), PLIX_ERR_NONE);
    PatcherComponent *canvas = patcherview_getcanvas(v);
    ASSERT_NE(canvas, nullptr);
    struct Step {
        const char *command;
        bool shown;
        int mode;
    };
    const Step steps[] = {{"scale", true, 0}, {"scalespacing", true, 1}, {"scalespacing", false, 0},
                          {"makespace", true, 2}, {"scale", true, 0}, {"scale", false, 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.command);
        EXPECT_EQ(patcherview_commandenable(v, gensym(s.command)), 1);
        atom rv;
        object_method_typed(v, gensym(s.command), 0, nullptr, &rv);
        BoxScalingComponent *o = canvas->getScalingComponent();
        ASSERT_EQ(o != nullptr, s.shown);
        if (o) {
            EXPECT_EQ((int)o->getScaleMode(), s.mode);
        }
    }
    object_attr_setlong(v, gensym("locked"), 1);
    EXPECT_EQ(patcherview_commandenable(v, gensym("scale")), 0);
    atom rv;
    object_method_typed(v, gensym("scale"), 0, nullptr, &rv);
    EXPECT_EQ(canvas->getScalingComponent(), nullptr);
    object_free(v);
}

TEST_F(GuiPatcherView, TheTablesAreWhatTheirFilesGenerate)
{
    EXPECT_TRUE(generated_code_matches("gen_classtables.py"));
}

TEST_F(GuiPatcherView, OwnerAnswersFirstAndFontTargetFallsBackToThePatcher)
{
    testclient *owner = patcherview_client_new(true);
    owner->title = gensym("Lesson");
    t_patcherview *v = make({obj(owner)});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(object_attr_getsym(v, gensym("title")), gensym("Lesson"));
    EXPECT_EQ(object_attr_getlong(v, gensym("titleoverride")), 1);
    // Nothing selected, no box being edited: the font target is the patcher.
    EXPECT_EQ(object_attr_getobj(v, gensym("fonttarget")), (object *)patcher);
    // A selection set through the attribute reads back.
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    atom sel;
    atom_setobj(&sel, a);
    ASSERT_EQ(object_attr_setvalueof(v, gensym("selectedboxes"), 1, &sel), PLIX_ERR_NONE);
    EXPECT_EQ(object_attr_getobj(v, gensym("selectedboxes")), (object *)a);
    EXPECT_EQ(object_attr_getobj(v, gensym("fonttarget")), (object *)a);
    object_free(v);
    object_free(owner);
}

/* An owner that answers how the open rectangle may be sized. */
struct sizingowner {
    object ob;
    void *obex;
    long allowWidth, allowHeight;
};

void sizingowner_cansizeopenrect(sizingowner *o, long *width, long *height)
{
    *width = o->allowWidth;
    *height = o->allowHeight;
}

sizingowner *sizingowner_new(long allowWidth, long allowHeight)
{
    plixclass *c = class_findbyname(gensym("nobox"), gensym("pvtestsizingowner"));
    if (!c) {
        c = class_new("pvtestsizingowner", PLIX_METHOD(testclient_new), nullptr, (long)sizeof(sizingowner), nullptr,
                      A_GIMME, 0);
        class_obexoffset_set(c, (long)offsetof(sizingowner, obex));
        class_addmethod(c, PLIX_METHOD(sizingowner_cansizeopenrect), "cansizeopenrect", A_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    auto *o = (sizingowner *)object_alloc(c);
    o->allowWidth = allowWidth;
    o->allowHeight = allowHeight;
    return o;
}

// The canvas asks the view's owner, when there is one, which edges of the open rectangle a press may take;
// a view without an owner lets both.
TEST_F(GuiPatcherView, APressOnTheOpenRectanglesCornerTakesTheEdgesTheOwnerAllows)
{
    struct Case {
        bool owner;
        long allowWidth, allowHeight;
        bool width, height;
    };
    const Case cases[] = {{false, 1, 1, true, true}, {true, 1, 1, true, true}, {true, 0, 1, false, true}};
    atom r[4];
    atom_setfloat(r, 0);
    atom_setfloat(r + 1, 0);
    atom_setfloat(r + 2, 300);
    atom_setfloat(r + 3, 200);
    ASSERT_EQ(object_attr_setvalueof(patcher, gensym("openrect"), 4, r), PLIX_ERR_NONE);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << c.owner << " width " << c.allowWidth);
        sizingowner *owner = c.owner ? sizingowner_new(c.allowWidth, c.allowHeight) : nullptr;
        t_patcherview *v = owner ? make({obj(owner)}) : make();
        ASSERT_NE(v, nullptr);
        object_attr_setlong(v, gensym("locked"), 0);
        PatcherComponent *canvas = patcherview_getcanvas(v);
        ASSERT_FALSE(canvas->getLocked());
        juce::Component *world = canvas->getWorldComponent();
        int wx = 0, wy = 0;
        canvas->canvasToComponentPosition(301, 201, world, wx, wy);
        const juce::Point<float> at((float)wx, (float)wy);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const auto event = [&](juce::ModifierKeys mods) {
            return juce::MouseEvent(source, at, mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                    juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, world,
                                    world, now, at, now, 1, false);
        };
        canvas->mouseMove(event({}));
        canvas->mouseDown(event(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
        EXPECT_EQ(canvas->getMouseState().sizingWidth, c.width);
        EXPECT_EQ(canvas->getMouseState().sizingHeight, c.height);
        canvas->mouseUp(event({}));
        object_free(v);
        if (owner)
            object_free(owner);
    }
}

TEST_F(GuiPatcherView, SelectionSetThroughTheAttributeTellsClientsOfChangesOnlyAndLockingEmptiesIt)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    testclient *c = patcherview_client_new(false);
    object_attach_byptr(c, v);
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    void *attr = object_attr_get(v, gensym("selectedboxes"));
    ASSERT_NE(attr, nullptr);
    auto &selection = patcherview_getcanvas(v)->getSelectedBoxes();
    atom both[2];
    atom_setobj(both, a);
    atom_setobj(both + 1, b);
    const long start = count_notes(c, "attr_modified", attr);
    ASSERT_EQ(object_attr_setvalueof(v, gensym("selectedboxes"), 2, both), PLIX_ERR_NONE);
    EXPECT_EQ(selection.getNumSelected(), 2);
    const long afterTwo = count_notes(c, "attr_modified", attr);
    EXPECT_GE(afterTwo - start, 2);   // one per box that joined
    // The same selection again changes nothing, so nobody hears of the boxes.
    ASSERT_EQ(object_attr_setvalueof(v, gensym("selectedboxes"), 2, both), PLIX_ERR_NONE);
    const long again = count_notes(c, "attr_modified", attr);
    EXPECT_LE(again - afterTwo, afterTwo - start - 2);
    // Locking the view empties the selection and says so.
    object_attr_setlong(v, gensym("locked"), 1);
    EXPECT_EQ(selection.getNumSelected(), 0);
    EXPECT_GE(count_notes(c, "attr_modified", attr) - again, 2);
    object_detach_byptr(c, v);
    object_free(v);
    object_free(c);
}

TEST_F(GuiPatcherView, TheCanvasStartsAtTheDefaultRectangleAndHelpFilesNearTheCorner)
{
    struct Case {
        char help;
        t_rect defrect;
        juce::Rectangle<int> expected;
    } cases[] = {
        {0, {300, 250, 400, 300}, {300, 250, 400, 300}},
        {1, {300, 250, 400, 300}, {100, 100, 400, 300}},
        {1, {40, 250, 400, 300}, {40, 100, 400, 300}},
        {0, {10.6, 20.4, 99.5, 50.2}, {11, 20, 100, 50}},
    };
    for (const auto &c : cases) {
        patcher->p_ishelpfile = c.help;
        patcher->p_defrect = c.defrect;
        t_patcherview *v = make({sym("")});
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(patcherview_getcanvas(v)->getBounds(), c.expected) << (int)c.help << " " << c.defrect.x;
        object_free(v);
    }
    patcher->p_ishelpfile = 0;
}

TEST(PatcherViewZoom, FittingARectangleFollowsTheRoomTheScrollBarsLeave)
{
    const t_rect span = {0, 0, 100, 100};
    struct Case {
        double w, h, t;
        bool hbar, vbar;
        t_rect rect;
        double zoom;
    } cases[] = {
        {400, 300, 15, true, true, {0, 0, 100, 100}, 3.0},         // covers the span: no room for bars
        {400, 300, 15, true, true, {0, 0, 1000, 600}, 0.4},        // larger than the view: shrunk
        {400, 300, 15, true, true, {10, 10, 50, 50}, 285.0 / 50},  // inside the span: room for both bars
        {400, 300, 15, false, false, {10, 10, 50, 50}, 6.0},       // no bars shown: the whole view
        {110, 110, 15, true, true, {10, 10, 100, 100}, 1.0},       // fits above 100 % only without bars
        {100, 100, 15, true, true, {10, 10, 200, 200}, 85.0 / 200},// below 100 % anyway: bars leave room
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(patcherview_fitzoom(c.w, c.h, c.t, c.hbar, c.vbar, &c.rect, &span), c.zoom)
            << c.w << "x" << c.h << " rect " << c.rect.x << "," << c.rect.y << " " << c.rect.width;
}

TEST(PatcherViewZoom, TheZoomTableHasNineStepsWithOneHundredFourth)
{
    long count = 0;
    const int32_t *table = nullptr;
    patcherview_get_zoomtable(nullptr, &count, &table);
    ASSERT_EQ(count, 9);
    const int32_t expected[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
    for (long i = 0; i < count; ++i)
        EXPECT_EQ(table[i], expected[i]);
}

TEST_F(GuiPatcherView, GeometryAnswers)
{
    patcher->p_defrect = {20, 30, 400, 300};
    t_patcherview *v = make({sym("pvtestwind")});
    ASSERT_NE(v, nullptr);
    // Off the desktop the view's rectangle is the canvas's place.
    const t_rect r = rectOf((object *)v, "rect");
    EXPECT_EQ(r.x, 20);
    EXPECT_EQ(r.y, 30);
    EXPECT_EQ(r.width, 400);
    EXPECT_EQ(r.height, 300);
    const t_rect vis = rectOf((object *)v, "visiblecanvasrect");
    const t_rect unclipped = rectOf((object *)v, "unclippedcanvasrect");
    EXPECT_EQ(vis.x, unclipped.x);
    EXPECT_EQ(vis.y, unclipped.y);
    EXPECT_EQ(vis.width, unclipped.width);
    EXPECT_EQ(vis.height, unclipped.height);
    EXPECT_GT(vis.width, 0);
    // Setting the rectangle asks the window to take it.
    double nr[4] = {5, 6, 200, 100};
    object_attr_setdouble_array(v, gensym("rect"), 4, nr);
    EXPECT_EQ(((testwind *)v->v_window)->lastrect.width, 200);
    // A full-screen window saves the patcher's default rectangle, not the screen.
    ((testwind *)v->v_window)->fullscreen = 1;
    patcher->p_defrect = {7, 8, 90, 80};
    t_rect save = {0, 0, 0, 0};
    object_method(v, gensym("getsaverect"), &save);
    EXPECT_EQ(save.x, 7);
    EXPECT_EQ(save.width, 90);
    ((testwind *)v->v_window)->fullscreen = 0;
    object_method(v, gensym("getsaverect"), &save);
    EXPECT_EQ(save.x, 20);
    EXPECT_EQ(save.width, 400);
    object_free(v);
}

TEST_F(GuiPatcherView, ABurstOfNewBoxesRefreshesTheCommandsOnce)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    sysqelem_dequeue();
    const t_atom_long before = v->v_commandupdates;
    for (int i = 0; i < 20; ++i)
        uitestbox_new(patcher, 10.0 * i, 10, 8, 8, 1, 1);
    sysqelem_dequeue();
    EXPECT_EQ(v->v_commandupdates, before + 1);
    sysqelem_dequeue();
    EXPECT_EQ(v->v_commandupdates, before + 1);
    object_free(v);
}

TEST_F(GuiPatcherView, NoticesReachTheCanvasAndTheViewsClients)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    testclient *c = patcherview_client_new(false);
    object_attach_byptr(c, v);
    t_uitestbox *a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    EXPECT_EQ(patcherview_getcanvas(v)->getNumBoxComponents(), 2);
    EXPECT_EQ(count_notes(c, "boxnotify_newobject", a), 1);
    // Malformed notices change nothing.
    const size_t notes = c->notes->size();
    object_method(v, gensym("boxnotify"), gensym("newobject"), nullptr);
    object_method(v, gensym("boxnotify"), nullptr, a);
    EXPECT_EQ(c->notes->size(), notes);
    EXPECT_EQ(patcherview_getcanvas(v)->getNumBoxComponents(), 2);
    // A connection is passed on to the clients with the cord; the canvas makes no component of it.
    t_jpatchline *l = uitest_connect(patcher, &a->b, 0, &b->b, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(count_notes(c, "lineconnected", l), 1);
    const int cords = patcherview_getcanvas(v)->getNumCordComponents();
    object_method(v, gensym("linenotify"), gensym("lineconnected"), l);
    EXPECT_EQ(count_notes(c, "lineconnected", l), 2);
    EXPECT_EQ(patcherview_getcanvas(v)->getNumCordComponents(), cords);
    // The console's news: once an error, the badge stays an error.
    object_method(v, gensym("notify"), gensym("x"), gensym("plixwindow_updated"), nullptr, (void *)(t_ptr_int)-1);
    EXPECT_EQ(v->v_consolenewserror, 1);
    object_method(v, gensym("notify"), gensym("x"), gensym("plixwindow_updated"), nullptr, (void *)(t_ptr_int)0);
    object_method(v, gensym("notify"), gensym("x"), gensym("plixwindow_updated"), nullptr, (void *)(t_ptr_int)1);
    EXPECT_EQ(v->v_consolenews, 1);
    EXPECT_EQ(v->v_consolenewserror, 1);
    // An alert after plain output makes the mark an error's.
    v->v_consolenewserror = 0;
    object_method(v, gensym("notify"), gensym("x"), gensym("plixwindow_updated"), nullptr, (void *)(t_ptr_int)-1);
    EXPECT_EQ(v->v_consolenewserror, 1);
    object_free(a);
    EXPECT_EQ(count_notes(c, "boxnotify_freeobject", a), 1);
    object_detach_byptr(c, v);
    object_free(v);
    object_free(c);
}

TEST_F(GuiPatcherView, ShowingCountsOnceAndTellsTheWindow)
{
    t_patcherview *v = make({sym("pvtestwind")});
    ASSERT_NE(v, nullptr);
    auto *w = (testwind *)v->v_window;
    object_method(v, gensym("vis"));
    object_method(v, gensym("vis"));
    EXPECT_EQ(patcher->p_visviews, 1);
    EXPECT_EQ(object_attr_getlong(v, gensym("visible")), 1);
    EXPECT_EQ(w->shows, 2);
    EXPECT_EQ(w->lastfront, 1);
    object_method(v, gensym("makevisible"));
    EXPECT_EQ(w->lastfront, 0);
    object_method(v, gensym("invis"));
    EXPECT_EQ(patcher->p_visviews, 0);
    EXPECT_EQ(w->hides, 1);
    object_method(v, gensym("invis"));
    EXPECT_EQ(w->hides, 1);
    EXPECT_EQ(patcher->p_visviews, 0);
    object_free(v);
}

TEST_F(GuiPatcherView, AShownViewsCanvasIsOnScreenInItsWindowAndHidingTheOnlyOneStoresItsRectangle)
{
    uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    t_patcherview *v = make();
    ASSERT_NE(v, nullptr);
    object_method(v, gensym("vis"));
    PatcherComponent *canvas = patcherview_getcanvas(v);
    EXPECT_TRUE(canvas->isShowing());
    EXPECT_TRUE(canvas->getTopLevelComponent()->isOnDesktop());
    const t_rect shown = rectOf((object *)v, "rect");
    object_method(v, gensym("invis"));
    EXPECT_FALSE(canvas->isShowing());
    EXPECT_EQ(patcher->p_defrect.x, shown.x);
    EXPECT_EQ(patcher->p_defrect.y, shown.y);
    EXPECT_EQ(patcher->p_defrect.width, shown.width);
    EXPECT_EQ(patcher->p_defrect.height, shown.height);

    // With a second window view the rectangle stays.
    t_patcherview *second = make();
    ASSERT_NE(second, nullptr);
    patcher->p_defrect = {1, 2, 3, 4};
    object_method(v, gensym("vis"));
    object_method(v, gensym("invis"));
    EXPECT_EQ(patcher->p_defrect.x, 1);
    object_free(second);
    object_free(v);
}

TEST_F(GuiPatcherView, OkCloseAsksToSaveOnlyForTheLastWindow)
{
    t_patcherview *v = make();
    ASSERT_NE(v, nullptr);
    short result = -1;
    EXPECT_EQ((long)(t_ptr_int)object_method(v, gensym("okclose"), nullptr, &result), 0);
    EXPECT_EQ(result, 0);
    t_patcherview *second = make();
    EXPECT_EQ((long)(t_ptr_int)object_method(v, gensym("okclose"), nullptr, &result), 3);
    EXPECT_EQ(result, 3);
    object_free(second);
    object_free(v);
}

// Save As asks the view for its file types through the window: a type is 32 bits and the count a long, and
// the window's own variables must hold what the view writes (run sanitized: an overrun of its frame stops it).
TEST_F(GuiPatcherView, SaveAsTakesTheViewsTypeListAndDefaultTypeAtTheirWidths)
{
    t_patcherview *v = make();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->v_window, nullptr);
    const t_atom_long suppressed = g_plix_testing_dialogsuppress;
    g_plix_testing_dialogsuppress = 1;   // the dialog answers at once as cancelled
    EXPECT_EQ(jwind_saveas((t_jwind *)v->v_window), -1);
    g_plix_testing_dialogsuppress = suppressed;
    object_free(v);
}

TEST_F(GuiPatcherView, ActivationHandsTheWindowsCommandTargetOver)
{
    auto *w = (testwind *)object_new_typed(gensym("nobox"), gensym("pvtestwind"), 0, nullptr);
    t_patcherview *a = make({sym("jwind"), obj(w)});
    t_patcherview *b = make({sym("jwind"), obj(w)});
    ASSERT_TRUE(a && b);
    object_method(a, gensym("activate"), (void *)1);
    EXPECT_EQ(a->v_active, 1);
    EXPECT_EQ(w->commandtarget, (object *)a);
    object_method(b, gensym("activate"), (void *)1);
    EXPECT_EQ(b->v_active, 1);
    EXPECT_EQ(a->v_active, 0);
    EXPECT_EQ(w->commandtarget, (object *)b);
    // The same state again does nothing, not even the hand-over.
    w->commandtarget = (object *)a;
    object_method(b, gensym("activate"), (void *)1);
    EXPECT_EQ(w->commandtarget, (object *)a);
    object_free(a);
    object_free(b);
    object_free(w);
}

TEST_F(GuiPatcherView, EveryWayAViewGoesAwayLeavesNothingBehind)
{
    struct Case {
        const char *how;
        int views;
        bool patcherGoes;
    } cases[] = {
        {"patcher freed", 2, true},
        {"close, only view", 1, true},
        {"close, only view of a patcher an object holds", 1, false},
        {"close, two views", 2, false},
        {"hidewindow, two views", 2, false},
        {"freed directly", 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        t_jpatcher *p = uitest_patcher_new();
        ASSERT_NE(p, nullptr);
        uitestbox_new(p, 10, 10, 40, 20, 1, 1);
        testclient *watcher = patcherview_client_new(false);
        object_attach_byptr(watcher, p);
        const t_atom_long before = patcherview_instances();
        const long windowsBefore = s_windowsfreed;
        std::vector<t_patcherview *> views;
        for (int i = 0; i < c.views; ++i) {
            atom a[2];
            atom_setobj(a, p);
            atom_setsym(a + 1, gensym("pvtestwind"));
            views.push_back((t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a));
            ASSERT_NE(views.back(), nullptr);
            object_method(views.back(), gensym("vis"));
        }
        const std::string how = c.how;
        if (how.find("holds") != std::string::npos)
            p->p_association = (object *)watcher;
        if (how == "patcher freed")
            object_free(p);
        else if (how.rfind("close", 0) == 0)
            object_method(views[0], gensym("close"));
        else if (how.rfind("hidewindow", 0) == 0)
            object_method(views[0], gensym("hidewindow"));
        else
            object_free(views[0]);
        const bool patcherFreed = count_notes(watcher, "free", nullptr) > 0;
        EXPECT_EQ(patcherFreed, c.patcherGoes);
        const t_atom_long gone = c.patcherGoes ? c.views : 1;
        EXPECT_EQ(patcherview_instances(), before + c.views - gone);
        EXPECT_EQ(s_windowsfreed, windowsBefore + gone);
        if (!patcherFreed) {
            p->p_association = nullptr;
            EXPECT_EQ(object_attr_getlong(p, gensym("numviews")), c.views - 1);
            EXPECT_EQ(p->p_visviews, c.views - 1);
            object_detach_byptr(watcher, p);
            object_free(p);
        }
        EXPECT_EQ(patcherview_instances(), before);
        object_free(watcher);
    }
}

// The window commands the menus send the window's associated object: edit mode toggles and "unlock" unlocks,
// select all takes every box only while unlocked, the menus' enabling query follows the lock, the canvas's
// "edit" toggles edit mode, and a command the view does not perform says so.
TEST_F(GuiPatcherView, WindowCommandsToggleEditModeAndSelectAllOnlyWhileUnlocked)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    auto &selection = patcherview_getcanvas(v)->getSelectedBoxes();
    auto locked = [&] { return object_attr_getlong(v, gensym("locked")); };
    auto enabled = [&](const char *command) {
        t_atom_long spare = 0;
        return (long)(t_ptr_int)object_method(v, gensym("updatecommand"), gensym(command), &spare);
    };
    auto send = [&](const char *command) { object_method_typed(v, gensym(command), 0, nullptr, nullptr); };

    object_attr_setlong(v, gensym("locked"), 1);
    send("selectall");
    EXPECT_EQ(selection.getNumSelected(), 0);
    EXPECT_EQ(enabled("selectall"), 0);
    send("lock");
    EXPECT_EQ(locked(), 0);
    EXPECT_EQ(enabled("selectall"), 1);
    send("selectall");
    EXPECT_EQ(selection.getNumSelected(), 2);
    send("lock");
    EXPECT_EQ(locked(), 1);
    EXPECT_EQ(selection.getNumSelected(), 0);
    send("unlock");
    send("unlock");
    EXPECT_EQ(locked(), 0);
    enabled("edit");
    EXPECT_EQ(locked(), 1);
    EXPECT_EQ(enabled("fixwidth"), -1);
    {
        PostCapture cap;
        send("fixwidth");
        EXPECT_NE(cap.text().find("fixwidth: not available yet"), std::string::npos);
    }
    object_free(v);
}

// The edit commands' enabling: copy, cut, duplicate and clear follow the selection in an unlocked view,
// cut and clear stay off while the debugger holds execution (copy does not), and a locked view without a
// focused box disables them all, paste included, whatever is selected.
TEST_F(GuiPatcherView, EditCommandsAreEnabledByTheSelectionTheLockAndTheDebugger)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    auto enabled = [&](const char *command) {
        t_atom_long spare = 0;
        return (long)(t_ptr_int)object_method(v, gensym("updatecommand"), gensym(command), &spare);
    };
    auto send = [&](const char *command) { object_method_typed(v, gensym(command), 0, nullptr, nullptr); };
    struct Case {
        bool locked, selectAll, paused;
        long copy, cut, dup, clr, paste;
    };
    // An empty clipboard: paste is off everywhere (what it holds decides: see the paste test).
    clipboard_usememory(1);
    const Case cases[] = {
        {false, false, false, 0, 0, 0, 0, 0},
        {false, true, false, 1, 1, 1, 1, 0},
        {false, true, true, 1, 0, 1, 0, 0},
        {true, true, false, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const size_t i = &c - cases;
        send("unlock");
        patcherview_getcanvas(v)->getSelectedBoxes().deselectAll();
        if (c.selectAll)
            send("selectall");
        if (c.locked)
            object_attr_setlong(v, gensym("locked"), 1);
        __atomic_store_n(&g_msg_debug_intraceloop, c.paused ? 1 : 0, __ATOMIC_RELAXED);
        EXPECT_EQ(enabled("copy"), c.copy) << "case " << i;
        EXPECT_EQ(enabled("copycompressed"), c.copy) << "case " << i;
        EXPECT_EQ(enabled("cut"), c.cut) << "case " << i;
        EXPECT_EQ(enabled("dup"), c.dup) << "case " << i;
        EXPECT_EQ(enabled("clr"), c.clr) << "case " << i;
        EXPECT_EQ(enabled("paste"), c.paste) << "case " << i;
        __atomic_store_n(&g_msg_debug_intraceloop, 0, __ATOMIC_RELAXED);
    }
    clipboard_usememory(0);
    object_free(v);
}

/* ---- An owner that takes commands over: it records each call with the view it was told it acts for ---- */

struct cmdowner {
    object ob;
    void *obex;
    object *activeview;
    t_atom_long result;   // what it leaves in the result atom
    t_atom_long enable;   // its enabling answer; -1: it leaves the question to the view
    std::vector<std::pair<std::string, object *>> *calls;
};

t_plixerr cmdowner_command(cmdowner *o, symbol *s, long, atom *, atom *rv)
{
    o->calls->emplace_back(s->s_name, o->activeview);
    if (rv)
        atom_setlong(rv, o->result);
    return PLIX_ERR_NONE;
}

void *cmdowner_updatecommand(cmdowner *o, symbol *, t_atom_long *answered)
{
    if (o->enable < 0)
        return (void *)(t_ptr_int)-1;
    *answered = 1;
    return (void *)(t_ptr_int)o->enable;
}

void cmdowner_free(cmdowner *o)
{
    delete o->calls;
}

cmdowner *cmdowner_new()
{
    plixclass *c = class_findbyname(gensym("nobox"), gensym("pvtestcmdowner"));
    if (!c) {
        c = class_new("pvtestcmdowner", nullptr, PLIX_METHOD(cmdowner_free), (long)sizeof(cmdowner), nullptr, 0);
        class_obexoffset_set(c, (long)offsetof(cmdowner, obex));
        class_addmethod(c, PLIX_METHOD(cmdowner_command), "cut", A_GIMMEBACK, 0);
        class_addmethod(c, PLIX_METHOD(cmdowner_command), "showmappings", A_GIMMEBACK, 0);
        class_addmethod(c, PLIX_METHOD(cmdowner_updatecommand), "updatecommand", A_CANT, 0);
        class_addattr(c, attr_offset_new("activeview", gensym("object"), 0, nullptr, nullptr,
                                         (long)offsetof(cmdowner, activeview)));
        class_register(gensym("nobox"), c);
    }
    auto *o = (cmdowner *)object_alloc(c);
    o->enable = -1;
    o->calls = new std::vector<std::pair<std::string, object *>>();
    return o;
}

long boxcount(t_jpatcher *p)
{
    return p && p->p_boxes ? (long)linklist_getsize(p->p_boxes) : 0;
}

// A command goes to the view's owner first, which learns through its "activeview" which view it acts for
// (cleared after the call); the view's own handler runs as well only when the owner left the result at 0.
// "command" names the command in its first atom. While the patcher records an edit, the command is dropped.
TEST_F(GuiPatcherView, CommandsReachTheOwnerFirstAndTheViewWhenTheOwnerLeavesThemUndone)
{
    cmdowner *owner = cmdowner_new();
    t_patcherview *v = make({obj(owner)});
    ASSERT_NE(v, nullptr);
    // A command carries a result atom, as the menus send it.
    auto send = [&](const char *command) {
        atom rv;
        object_method_typed(v, gensym(command), 0, nullptr, &rv);
    };
    struct Case {
        const char *how;        // "cut" sent as itself, or through "command"
        t_atom_long ownerResult;
        bool inTransaction;
        size_t ownerCalls;
        bool viewCuts;
    };
    const Case cases[] = {
        {"cut", 1, false, 1, false},
        {"cut", 0, false, 1, true},
        {"command", 0, false, 1, true},
        {"cut", 0, true, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(&c - cases);
        uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
        uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
        send("unlock");
        send("selectall");
        ASSERT_GE(boxcount(patcher), 2);
        owner->calls->clear();
        owner->result = c.ownerResult;
        auto *controller = reinterpret_cast<t_jpatchercontroller *>(patcher->p_controller);
        if (c.inTransaction) {
            ASSERT_EQ(jpatchercontroller_begintransaction(controller, "test"), PLIX_ERR_NONE);
        }
        if (std::string(c.how) == "command") {
            atom a;
            atom_setsym(&a, gensym("cut"));
            object_method_typed(v, gensym("command"), 1, &a, nullptr);
        } else {
            send("cut");
        }
        if (c.inTransaction)
            jpatchercontroller_canceltransaction(controller, 0);
        ASSERT_EQ(owner->calls->size(), c.ownerCalls);
        if (c.ownerCalls) {
            EXPECT_EQ(owner->calls->front().second, (object *)v) << "the owner was not told its view";
        }
        EXPECT_EQ(owner->activeview, nullptr) << "the owner's active view outlived the call";
        const long boxes = boxcount(patcher);
        EXPECT_EQ(boxes == 0, c.viewCuts) << boxes << " boxes left";
    }
    object_free(v);
    object_free(owner);
}

// Enabling asks the owner first and takes its answer when it gives one; otherwise the view's enabler
// decides from the selection.
TEST_F(GuiPatcherView, TheOwnerAnswersEnablingWhenItSaysSoAndTheViewOtherwise)
{
    cmdowner *owner = cmdowner_new();
    t_patcherview *v = make({obj(owner)});
    ASSERT_NE(v, nullptr);
    uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    object_method_typed(v, gensym("unlock"), 0, nullptr, nullptr);
    auto enabled = [&](const char *command) {
        t_atom_long spare = 0;
        return (long)(t_ptr_int)object_method(v, gensym("updatecommand"), gensym(command), &spare);
    };
    struct Case {
        t_atom_long ownerAnswer;
        bool selectAll;
        long copy;
    };
    const Case cases[] = {{-1, false, 0}, {-1, true, 1}, {1, false, 1}, {0, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(&c - cases);
        patcherview_getcanvas(v)->getSelectedBoxes().deselectAll();
        if (c.selectAll)
            object_method_typed(v, gensym("selectall"), 0, nullptr, nullptr);
        owner->enable = c.ownerAnswer;
        EXPECT_EQ(enabled("copy"), c.copy);
        EXPECT_EQ(owner->activeview, nullptr);
    }
    object_free(v);
    object_free(owner);
}

// A command registered for the window's main view ("showmappings") sent to another view of the window (one in
// the sidebar drawer) runs on the main view: its owner hears it with the main view as the active one. Other
// commands stay with the view they were sent to.
TEST_F(GuiPatcherView, MainViewCommandsFromTheDrawerRunOnTheWindowsMainView)
{
    auto *window = (testwind *)object_new_typed(gensym("nobox"), gensym("pvtestwind"), 0, nullptr);
    t_patcherview *main = make({sym("jwind"), obj(window)});
    t_patcherview *drawer = make({sym("jwind"), obj(window)});
    ASSERT_NE(main, nullptr);
    ASSERT_NE(drawer, nullptr);
    window->assoc = (object *)main;
    cmdowner *owner = cmdowner_new();
    owner->result = 1;
    atom a;
    atom_setobj(&a, owner);
    object_attr_setvalueof(main, gensym("owner"), 1, &a);
    ASSERT_EQ(main->v_owner, (object *)owner);
    EXPECT_EQ(patcherview_targetforcommand(drawer, gensym("showmappings")), main);
    EXPECT_EQ(patcherview_targetforcommand(drawer, gensym("cut")), drawer);
    atom rv;
    object_method_typed(drawer, gensym("showmappings"), 0, nullptr, &rv);
    ASSERT_EQ(owner->calls->size(), 1u);
    EXPECT_EQ(owner->calls->front(), (std::pair<std::string, object *>{"showmappings", (object *)main}));
    object_free(drawer);
    object_free(main);
    object_free(window);
    object_free(owner);
}

// Paste is enabled by what the clipboard holds: patcher text of either form, not plain text; a locked view
// without a focused box disables it whatever the clipboard holds.
TEST_F(GuiPatcherView, PasteIsEnabledByTheClipboardsContents)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    clipboard_usememory(1);
    auto enabled = [&] {
        t_atom_long spare = 0;
        return (long)(t_ptr_int)object_method(v, gensym("updatecommand"), gensym("paste"), &spare);
    };
    struct Case {
        const char *clip;
        bool locked;
        long paste;
    };
    const Case cases[] = {
        {"", false, 0},
        {"just some words", false, 0},
        {"{ \"boxes\" : [ ] }", false, 1},
        {"#P newex 10 10 40 196617 print;", false, 1},
        {"{ \"boxes\" : [ ] }", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clip);
        clipboard_setdata(nullptr, (long)std::strlen(c.clip), 1, c.clip);
        object_attr_setlong(v, gensym("locked"), c.locked ? 1 : 0);
        EXPECT_EQ(enabled(), c.paste);
    }
    clipboard_usememory(0);
    object_free(v);
}

// The toolbar shows a command by the command groups of the patcher's kind and the patcher's own toolbar
// changes: the editor's hidden group, a read-only abstraction's groups, the default exclusions (only when
// asked with a value), and the patcher's additions and exclusions last.
TEST_F(GuiPatcherView, ToolbarCommandsFollowThePatchersKindAndItsOwnChanges)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    struct Case {
        const char *command;
        bool abstraction;
        long value;
        const char *added;
        const char *excluded;
        long visible;
    };
    const Case cases[] = {
        {"cut", false, 1, nullptr, nullptr, 1},
        {"copycompressed", false, 1, nullptr, nullptr, 0},
        {"calendar", false, 1, nullptr, nullptr, 0},
        {"calendar", false, 0, nullptr, nullptr, 1},
        {"calendar", false, 1, "calendar", nullptr, 1},
        {"cut", false, 1, nullptr, "cut", 0},
        {"cut", true, 1, nullptr, nullptr, 0},
        {"lock", true, 1, nullptr, nullptr, 1},
    };
    // The groups the interface file defines, where it is not read (only what these cases need).
    const std::pair<const char *, const char *> groups[] = {{"patchereditor_hidden", "copycompressed"},
                                                            {"readonlypatcher", "lock"},
                                                            {"readonlypatcher_hidden", "cut"},
                                                            {"default_excluded", "calendar"}};
    for (const auto &g : groups)
        if (!jcommandgroup_lookup(gensym(g.first))) {
            atom a;
            atom_setsym(&a, gensym(g.second));
            ASSERT_NE(jcommandgroup_new(gensym(g.first), 1, &a), nullptr);
        }
    for (const Case &c : cases) {
        SCOPED_TRACE(&c - cases);
        patcher->p_abstraction = c.abstraction ? 1 : 0;
        t_linklist *added = linklist_new(), *excluded = linklist_new();
        linklist_flags(added, OBJ_FLAG_DATA);
        linklist_flags(excluded, OBJ_FLAG_DATA);
        if (c.added)
            linklist_append(added, gensym(c.added));
        if (c.excluded)
            linklist_append(excluded, gensym(c.excluded));
        std::swap(patcher->p_toolbarinclusions, added);
        std::swap(patcher->p_toolbarexclusions, excluded);
        EXPECT_EQ((long)(t_ptr_int)object_method(v, gensym("toolbarcommandvisible"), gensym(c.command),
                                                 (void *)(t_ptr_int)c.value),
                  c.visible);
        std::swap(patcher->p_toolbarinclusions, added);
        std::swap(patcher->p_toolbarexclusions, excluded);
        object_free(added);
        object_free(excluded);
    }
    patcher->p_abstraction = 0;
    object_free(v);
}

// The parent list of a subpatcher two levels down: the top-level patcher (level 1, its brackets taken off),
// then the direct parent (level 0), then a separator; a top-level patcher lists nothing.
TEST_F(GuiPatcherView, TheParentListNamesEachParentTopFirstWithItsLevel)
{
    t_jpatcher *top = uitest_patcher_new();
    t_jpatcher *mid = uitest_patcher_new();
    ASSERT_TRUE(top && mid);
    top->p_title = gensym("[[top]]");
    mid->p_title = gensym("mid");
    mid->p_creator = top;
    patcher->p_creator = mid;
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    t_jcommand *cmd = jcommand_new(gensym("pvtest_parents"), gensym("Parents"), gensym("owner"), gensym("owner"),
                                   gensym("listparents"), gensym(""), gensym(""), gensym(""), 0, 0, gensym(""),
                                   gensym(""), gensym(""), gensym(""), gensym(""), gensym(""), 0, nullptr);
    t_jmenu *menu = jmenu_new(gensym("pvtest_parentsmenu"), gensym("Parents"), gensym(""), gensym(""), gensym(""),
                              gensym(""), gensym(""), gensym(""), 0, 0, 0, nullptr);
    ASSERT_TRUE(cmd && menu);
    auto listed = [&](t_patcherview *view) {
        object_method(view, gensym("listparents"), menu, cmd);
        std::vector<std::pair<std::string, int64_t>> got;
        const long n = jm_itemcount(menu->m_sysmenu);
        for (long i = 0; i < n; i++) {
            auto *e = static_cast<t_jm *>(linklist_getindex(menu->m_sysmenu->j_items, i));
            t_jmenuitem *it = e->j_cmdid ? jmenuitem_fromid(e->j_cmdid) : nullptr;
            got.emplace_back(e->j_separator ? "-" : e->j_text->s_name, it ? it->i_value : -1);
        }
        jmenu_clearitems(menu);
        return got;
    };
    EXPECT_EQ(listed(v), (std::vector<std::pair<std::string, int64_t>>{{"top", 1}, {"mid", 0}, {"-", -1}}));
    patcher->p_creator = nullptr;
    EXPECT_TRUE(listed(v).empty());
    object_free(v);
    object_free(menu);
    object_free(cmd);
    object_free(mid);
    object_free(top);
}

// The enablers of one menu update share one selection info: within one event it is filled once (a change of
// the selection during the event is not seen), and the next event fills it again.
TEST_F(GuiPatcherView, TheSelectionInfoIsFilledOncePerEvent)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    object_method_typed(v, gensym("unlock"), 0, nullptr, nullptr);
    eventcontext_begin(EVENTCONTEXT_KIND_UI, 0, 0, nullptr);
    EXPECT_EQ(patcherview_updateselectioninfo(v)->boxes, 0);
    object_method_typed(v, gensym("selectall"), 0, nullptr, nullptr);
    EXPECT_EQ(patcherview_updateselectioninfo(v)->boxes, 0) << "filled twice in one event";
    eventcontext_end();
    eventcontext_begin(EVENTCONTEXT_KIND_UI, 0, 0, nullptr);
    EXPECT_EQ(patcherview_updateselectioninfo(v)->boxes, 2);
    eventcontext_end();
    object_free(v);
}

// The reference item: with one box selected it is enabled and names the box's reference; with none it is
// enabled as it reads; in a patcher of another namespace, for a command other than "reference", it reads
// the label and is disabled.
TEST_F(GuiPatcherView, TheReferenceItemNamesTheOneSelectedBox)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    t_uitestbox *box = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    t_jcommand *cmd = jcommand_new(gensym("pvtest_ref"), gensym("Ref"), gensym("owner"), gensym(""), gensym(""),
                                   gensym(""), gensym(""), gensym(""), 0, 0, gensym(""), gensym(""), gensym(""),
                                   gensym(""), gensym(""), gensym(""), 0, nullptr);
    t_jmenu *menu = jmenu_new(gensym("pvtest_refmenu"), gensym("Object"), gensym(""), gensym(""), gensym(""),
                              gensym(""), gensym(""), gensym(""), 0, 0, 0, nullptr);
    ASSERT_TRUE(cmd && menu);
    jmenu_add(menu, cmd);
    auto text = [&] {
        auto *e = static_cast<t_jm *>(linklist_getindex(menu->m_sysmenu->j_items, 0));
        return std::string(e && e->j_text ? e->j_text->s_name : "");
    };
    char helpname[512] = "", display[512] = "";
    jbox_get_helpname_for_namespace((t_jbox *)box, nullptr, helpname, display, 512);
    const std::string named = display[0] || helpname[0]
                                  ? std::string("Open ") + (display[0] ? display : helpname) + " Reference"
                                  : std::string("Reference for Selected Object");
    object_method_typed(v, gensym("unlock"), 0, nullptr, nullptr);
    auto &selection = patcherview_getcanvas(v)->getSelectedBoxes();

    EXPECT_EQ(patcherview_referenceitem_enable(v, gensym("pvtest_ref"), "Reference"), 1);
    EXPECT_EQ(text(), "Ref") << "nothing selected: the text stays";
    object_method_typed(v, gensym("selectall"), 0, nullptr, nullptr);
    selection.deselectAll();
    atom a;
    atom_setobj(&a, box);
    object_attr_setvalueof(v, gensym("selectedboxes"), 1, &a);
    ASSERT_EQ(selection.getNumSelected(), 1);
    EXPECT_EQ(patcherview_referenceitem_enable(v, gensym("pvtest_ref"), "Reference"), 1);
    EXPECT_EQ(text(), named);
    symbol *namespaceBefore = patcher->p_classnamespace;
    patcher->p_classnamespace = gensym("pvtest_other");
    EXPECT_EQ(patcherview_referenceitem_enable(v, gensym("pvtest_ref"), "Reference"), 0);
    EXPECT_EQ(text(), "Reference");
    patcher->p_classnamespace = namespaceBefore;
    object_free(v);
    object_free(menu);
    object_free(cmd);
}

std::vector<std::string> g_viewedits;

bool recordBegin(BoxComponent &box, const juce::KeyPress *)
{
    g_viewedits.push_back("begin");
    if (auto *canvas = box.findParentComponentOfClass<PatcherComponent>())
        canvas->setCurrentEditBox(&box);
    return true;
}
void recordRegion(BoxComponent &, int start, int end)
{
    g_viewedits.push_back("region " + std::to_string(start) + " " + std::to_string(end));
}

// The patcher asks its view to open a box's text (as "selectbox" does for scripting): the view hears the box and
// the region to select through its own typed messages and the canvas begins the edit. Sent as raw pointers,
// the view's list messages read nothing and no edit began.
TEST_F(GuiPatcherView, APatcherOpensABoxsTextInItsViewThroughTheViewsMessages)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    t_uitestbox *box = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
    ASSERT_NE(box, nullptr);
    t_jbox *b = &box->b;
    const BoxTextEditing saved = boxtextediting();
    boxtextediting().beginEdit = recordBegin;
    boxtextediting().setHighlightedRegion = recordRegion;
    g_viewedits.clear();
    atom id = sym(b->b_id->s_name);
    jpatcher_selectbox(patcher, gensym("selectbox"), 1, &id);
    EXPECT_EQ(g_viewedits, (std::vector<std::string>{"begin", "region 0 -1"}));
    // The view takes the box by its id too.
    g_viewedits.clear();
    object_method_typed(v, gensym("begineditbox"), 1, &id, nullptr);
    EXPECT_EQ(g_viewedits, (std::vector<std::string>{"begin"}));
    patcherview_getcanvas(v)->setCurrentEditBox(nullptr);
    boxtextediting() = saved;
    object_free(v);
}

std::vector<t_jbox *> g_begun;

bool recordBeginOfBox(BoxComponent &box, const juce::KeyPress *)
{
    g_begun.push_back(box.getBox());
    if (auto *canvas = box.findParentComponentOfClass<PatcherComponent>())
        canvas->setCurrentEditBox(&box);
    return true;
}

// "newobjectbox" from a menu places an object box at the centre of what the view shows and opens it for
// typing, as one undoable edit; a locked view has the command off.
TEST_F(GuiPatcherView, NewObjectBoxIsPlacedAtTheCentreOfTheVisibleCanvasOpenForTyping)
{
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    auto enabled = [&](const char *command) {
        t_atom_long spare = 0;
        return (long)(t_ptr_int)object_method(v, gensym("updatecommand"), gensym(command), &spare);
    };
    auto send = [&](const char *command) { object_method_typed(v, gensym(command), 0, nullptr, nullptr); };
    object_attr_setlong(v, gensym("locked"), 1);
    EXPECT_EQ(enabled("newobjectbox"), 0);
    send("unlock");
    EXPECT_EQ(enabled("newobjectbox"), 1);
    t_rect visible{0, 0, 0, 0};
    object_method(v, gensym("getvisiblecanvasrect"), &visible);
    ASSERT_GT(visible.width, 0);

    const BoxTextEditing saved = boxtextediting();
    boxtextediting().beginEdit = recordBeginOfBox;
    g_begun.clear();
    send("newobjectbox");
    boxtextediting() = saved;
    ASSERT_EQ((long)linklist_getsize(patcher->p_boxes), 1);
    auto *made = static_cast<t_jbox *>(linklist_getindex(patcher->p_boxes, 0));
    EXPECT_EQ(object_classname(made), gensym("newobj"));
    ASSERT_FALSE(g_begun.empty()) << "the new box was not opened for typing";
    EXPECT_EQ(g_begun.back(), made);
    t_rect r{0, 0, 0, 0};
    jbox_get_patching_rect(made, &r);
    EXPECT_NEAR(r.x, visible.x + visible.width / 2, 0.01);
    EXPECT_NEAR(r.y, visible.y + visible.height / 2, 0.01);
    EXPECT_EQ(jpatcher_getnewobjectssize(patcher), 0) << "the new-object log was left open";
    // One edit: undoing it takes the box away.
    patcherview_getcanvas(v)->setCurrentEditBox(nullptr);
    send("undo");
    EXPECT_EQ((long)linklist_getsize(patcher->p_boxes), 0);
    object_free(v);
}

// "tinge" tints the span of the boxes it is given (boxes, box ids, or objects held by boxes), leaving out a
// box that takes the tint over; a kept tint is answered and goes only through "fadetinge". Nothing is
// tinted for boxes it cannot find.
TEST_F(GuiPatcherView, TingeTintsTheSpanOfTheBoxesGivenAndAKeptTintGoesThroughFadetinge)
{
    t_uitestbox *a = uitestbox_new(patcher, 40, 40, 60, 20, 1, 1);
    t_uitestbox *b = uitestbox_new(patcher, 140, 100, 60, 20, 1, 1);
    ASSERT_TRUE(a && b);
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    CanvasOverlays *overlays = patcherview_getcanvas(v)->getHost().getCanvasOverlays();
    ASSERT_NE(overlays, nullptr);
    auto tinge = [&](std::vector<atom> boxes, long keep) {
        return object_method(v, gensym("tinge"), (void *)(t_ptr_int)boxes.size(), boxes.data(), nullptr, nullptr,
                             nullptr, (void *)(t_ptr_int)keep);
    };
    auto span = [](void *t) {
        double x = 0, y = 0, w = 0, h = 0;
        static_cast<TingeComponent *>(t)->getBoundsCanvasRelative(x, y, w, h);
        return std::vector<double>{x, y, w, h};
    };
    void *both = tinge({obj(a), sym(b->b.b_id->s_name)}, 1);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(span(both), (std::vector<double>{36, 36, 168, 88}));   // the span grown by 4 on each side
    EXPECT_EQ(overlays->getNumHeldTinges(), 1);
    object_method(v, gensym("fadetinge"), both, (void *)(t_ptr_int)-1);
    EXPECT_EQ(overlays->getNumHeldTinges(), 0);
    // Not kept: shown, fading by itself, nothing answered.
    const int fadingBefore = overlays->getNumFadingTinges();
    EXPECT_EQ(tinge({obj(b)}, 0), nullptr);
    EXPECT_EQ(overlays->getNumFadingTinges(), fadingBefore + 1);
    // A box id nobody has: nothing.
    EXPECT_EQ(tinge({sym("obj-none")}, 1), nullptr);
    EXPECT_EQ(overlays->getNumHeldTinges(), 0);
    object_free(v);
}

// "listboxgeneralhelp" adds one generated item per general help file of the box, named after the file.
TEST_F(GuiPatcherView, TheBoxsGeneralHelpFilesAreListedOneItemEach)
{
    t_uitestbox *box = uitestbox_new(patcher, 40, 40, 60, 20, 1, 1);
    ASSERT_NE(box, nullptr);
    t_patcherview *v = make({sym("")});
    ASSERT_NE(v, nullptr);
    t_jcommand *cmd = jcommand_new(gensym("pvtest_generalhelp"), gensym("Help"), gensym("owner"), gensym("owner"),
                                   gensym("listboxgeneralhelp"), gensym(""), gensym(""), gensym(""), 0, 0,
                                   gensym(""), gensym(""), gensym(""), gensym(""), gensym(""), gensym(""), 0,
                                   nullptr);
    t_jmenu *menu = jmenu_new(gensym("pvtest_generalhelpmenu"), gensym("Help"), gensym(""), gensym(""),
                              gensym(""), gensym(""), gensym(""), gensym(""), 0, 0, 0, nullptr);
    ASSERT_TRUE(cmd && menu);
    auto listed = [&] {
        object_method(v, gensym("listboxgeneralhelp"), box, menu, cmd);
        std::vector<std::string> got;
        for (long i = 0; i < jm_itemcount(menu->m_sysmenu); i++)
            got.push_back(static_cast<t_jm *>(linklist_getindex(menu->m_sysmenu->j_items, i))->j_text->s_name);
        jmenu_clearitems(menu);
        return got;
    };
    // A class without help categories lists nothing.
    EXPECT_TRUE(listed().empty());
    nametab_defineclassnamehelpcategory(nullptr, object_classname(box), gensym("pvtest_boxhelp"));
    nametab_definehelpnameforcategory(nullptr, gensym("pvtest_boxhelp"), gensym("first-steps.plixhelp"),
                                      gensym("Start"));
    nametab_definehelpnameforcategory(nullptr, gensym("pvtest_boxhelp"), gensym("going-on.plixhelp"), nullptr);
    EXPECT_EQ(listed(), (std::vector<std::string>{"first-steps.plixhelp", "going-on.plixhelp"}));
    object_free(v);
    object_free(menu);
    object_free(cmd);
}

// A box that keeps its own menu state: it answers "menuitem_enable" on for copying and pasting, off for
// cutting and clearing.
struct t_pvmenubox {
    t_jbox b;
};
plixclass *s_pvmenuboxclass = nullptr;

void *pvmenubox_new(symbol *, long argc, atom *argv)
{
    auto *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    auto *x = (t_pvmenubox *)object_alloc(s_pvmenuboxclass);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void pvmenubox_free(t_pvmenubox *x)
{
    jbox_free(&x->b);
}

void *pvmenubox_menuitem_enable(t_pvmenubox *, symbol *m)
{
    return (void *)(t_ptr_int)(m == gensym("bcopy") || m == gensym("bpaste") ? 1 : 0);
}

t_pvmenubox *pvmenubox_make(t_jpatcher *p, double x, double y)
{
    if (!s_pvmenuboxclass) {
        s_pvmenuboxclass = class_new("pvmenubox", PLIX_METHOD(pvmenubox_new), PLIX_METHOD(pvmenubox_free),
                                     (long)sizeof(t_pvmenubox), nullptr, A_GIMME, 0);
        jbox_initclass(s_pvmenuboxclass, 0);
        class_addmethod(s_pvmenuboxclass, PLIX_METHOD(pvmenubox_menuitem_enable), "menuitem_enable", A_CANT, 0);
        class_register(gensym("box"), s_pvmenuboxclass);
    }
    return (t_pvmenubox *)testbox_make(p, "pvmenubox", x, y, 60, 20);
}

// The enabled state of the first menu item showing the command, -1 when no menu shows it.
long menuItemEnabled(const char *name)
{
    t_jcommand *c = jcommand_lookup(gensym(name));
    if (!c || !c->c_references || linklist_getsize(c->c_references) == 0)
        return -1;
    auto *m = static_cast<t_jmenu *>(linklist_getindex(c->c_references, 0));
    for (long i = 0; i < (long)linklist_getsize(m->m_items); i++) {
        auto *it = static_cast<t_jmenuitem *>(linklist_getindex(m->m_items, i));
        if (it->i_command == c)
            return static_cast<t_jm *>(linklist_getindex(m->m_sysmenu->j_items, i))->j_enabled ? 1 : 0;
    }
    return -1;
}

// Through the menus the interface file defines, as a menu about to open asks for the front window: in a
// locked view the box holding the keyboard decides the edit items by its "menuitem_enable" answers (the
// selection and the clipboard have no say); once no box holds it, they are all off.
TEST_F(GuiPatcherView, AFocusedBoxDecidesTheEditItemsOfTheInterfaceMenusInALockedView)
{
    jmenu_init();
    // An interface this test loads goes with it: a later test of the process loads its own commands, which
    // must not meet these ones.
    struct Unload {
        bool loaded = false;
        ~Unload()
        {
            if (loaded)
                jmenu_shutdown();
        }
    } unload;
    t_jcommand *copy = jcommand_lookup(gensym("copy"));
    if (!copy || !copy->c_references || linklist_getsize(copy->c_references) == 0) {
        unload.loaded = true;
        std::ifstream in(repo_file("resources/plixinterface.json"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        ASSERT_EQ(jmenu_interface_fromtext(text.c_str(), (long)text.size(), "plixinterface.json"), 0);
        copy = jcommand_lookup(gensym("copy"));
        ASSERT_TRUE(copy && copy->c_references && linklist_getsize(copy->c_references) > 0);
    }
    // The menu that shows Copy (the Edit menu), as it is about to open.
    t_jm *editmenu = static_cast<t_jmenu *>(linklist_getindex(copy->c_references, 0))->m_sysmenu;
    t_pvmenubox *box = pvmenubox_make(patcher, 10, 10);
    ASSERT_NE(box, nullptr);
    uitestbox_new(patcher, 10, 80, 40, 20, 1, 1);
    t_patcherview *v = make();   // a view heading a window of its own, shown
    ASSERT_NE(v, nullptr);
    object_method(v, gensym("vis"));
    ASSERT_NE(v->v_window, nullptr);
    object_method_typed(v, gensym("unlock"), 0, nullptr, nullptr);
    object_method_typed(v, gensym("selectall"), 0, nullptr, nullptr);
    object_attr_setlong(v, gensym("locked"), 1);
    clipboard_usememory(1);
    const char *boxes = "{ \"boxes\" : [ ] }";
    clipboard_setdata(nullptr, (long)std::strlen(boxes), 1, boxes);

    juce::Component *component = nullptr;
    object_method(v, gensym("boxcomponent"), &box->b, &component);
    ASSERT_NE(component, nullptr);
    component->setWantsKeyboardFocus(true);
    ASSERT_TRUE(plix_gui_harness::waitFor([&] {
        if (!component->hasKeyboardFocus(false))
            component->grabKeyboardFocus();
        return component->hasKeyboardFocus(false);
    })) << "the box never held the keyboard";
    interface_setmenus_forwindow(v->v_window, editmenu);
    EXPECT_EQ(menuItemEnabled("copy"), 1);
    EXPECT_EQ(menuItemEnabled("cut"), 0);
    EXPECT_EQ(menuItemEnabled("paste"), 1);
    EXPECT_EQ(menuItemEnabled("clr"), 0);

    juce::Component::unfocusAllComponents();
    interface_setmenus_forwindow(v->v_window, editmenu);
    for (const char *name : {"copy", "cut", "paste", "clr"})
        EXPECT_EQ(menuItemEnabled(name), 0) << name;
    clipboard_usememory(0);
    object_free(v);
}

} // namespace
} // namespace patcherview_tests
