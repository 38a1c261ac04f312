// Dragging an object name from another window of the application onto a canvas, with real input: the drag
// carries the drag description's text form; over the canvas the drag image snaps to the left edge of a
// nearby box, a guide shows the edge on the screen, and the box the drop makes stands at the snapped corner;
// in a patcher's own window, Ctrl+Z typed to it takes the box back and Ctrl+Shift+Z brings it again. Without snapping the image stays where the pointer holds it. Files dropped from
// another program on a patcher view shown inside an object reach that object's "dropfiles", with the canvas
// point and the paths, and make nothing in the patcher. A file dropped from another program with Option held
// brings the application to the front. The drop menu opens at the drop point with the colour an offer would
// replace as its icon. A snippet file dropped from another program lands 10 left of and above the drop point.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/boxtext/boxtext.h"
#include "graphics/themes/jcolor.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysinfo.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/textfield/textfield.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/move/canvaswindow_helper.h"
#include "ui/patcherview/dragdrop/PatcherDropTarget.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"
#include "files/load/load.h"
#include "plix_startup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include "gui_harness/XdndSource.h"

#include <X11/Xlib.h>

namespace PatcherDropTargetGui_tests {
namespace {

namespace gh = plix_gui_harness;

constexpr int kImageW = 60, kImageH = 20;
const juce::Point<int> kGrab{10, 5};   // the point of the drag image under the pointer

/* A window that starts a drag of one object name, as the application's palettes do: a fresh drag
   description whose text form is the drag's description, and an image held at kGrab. */
class NameSource : public juce::Component, public juce::DragAndDropContainer {
public:
    explicit NameSource(const char *name) : name(name) {}
    ~NameSource() override { release(); }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::lightgrey); }
    void mouseDrag(const juce::MouseEvent &e) override
    {
        if (isDragAndDropActive() || e.getDistanceFromDragStart() < 4)
            return;
        release();
        drag = jdrag_new();
        symbol *role = gensym("object");
        jdrag_additem(drag, name, nullptr, 1, &role);
        juce::Image image(juce::Image::ARGB, kImageW, kImageH, true);
        juce::Graphics(image).fillAll(juce::Colours::darkorange);
        const juce::Point<int> offset = -kGrab;
        startDragging(juce::String(jdrag_tostring(drag)), this, juce::ScaledImage(image), true, &offset);
    }
    void release()
    {
        if (drag)
            object_free(drag);
        drag = nullptr;
    }
    t_jdrag *drag = nullptr;

private:
    const char *name;
};

/* Another program, on a thread of its own with its own connection to the display while this thread
   dispatches: it may first show a window of its own and make it the active one; told to go, it drops a
   text/uri-list at a screen point, as a file manager does. Its window stays until it is destroyed. */
class OtherProgram {
public:
    OtherProgram(juce::Point<int> at, std::string uris, bool withWindow)
    {
        thread = std::thread([this, at, uris, withWindow] { run(at, uris, withWindow); });
    }
    ~OtherProgram()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            told = true;
            ending = true;
            wake.notify_all();
        }
        if (thread.joinable())
            thread.join();
    }
    /* Its window once shown and asked to be the active one (0 before, and without one). */
    unsigned long window() const { return shown.load(); }
    void go()
    {
        std::lock_guard<std::mutex> lock(mutex);
        told = true;
        wake.notify_all();
    }
    /* Waits (dispatching) until the drop is over: whether the target took it and said it finished. */
    bool dropped()
    {
        const bool over = gh::waitFor([&] { return result.load() >= 0; }, 60000);
        return over && result.load() == 1;
    }
    /* Why the drop failed; read once dropped() answered. */
    std::string failure;

private:
    void run(juce::Point<int> at, const std::string &uris, bool withWindow)
    {
        Display *d = XOpenDisplay(nullptr);
        if (!d) {
            failure = "no display";
            result = 0;
            return;
        }
        Window own = 0;
        if (withWindow) {
            own = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 300, 200, 100, 0, 0, 0xffffff);
            XStoreName(d, own, "other program");
            XMapWindow(d, own);
            // Asked as a pager asks, which the window manager carries out whatever it thinks of focus stealing.
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = own;
            ev.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = 2;
            ev.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
            XFlush(d);
            shown = own;
        }
        bool cancelled = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait_for(lock, std::chrono::seconds(60), [&] { return told; });
            cancelled = ending;
        }
        if (!cancelled) {
            plix_gui_test::XdndSource source(d);
            const Window target = source.targetAt(at.x, at.y);
            if (target == 0)
                failure = "no window under the point takes drops";
            else if (!source.drop(target, at.x, at.y, uris))
                failure = "accepted " + std::to_string(source.accepted) + " finished " + std::to_string(source.done);
        }
        result = failure.empty() ? 1 : 0;
        // The window stays until the test is done with it: a window going away hands the focus on.
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait_for(lock, std::chrono::seconds(60), [&] { return ending; });
        }
        if (own)
            XDestroyWindow(d, own);
        XCloseDisplay(d);
    }

    std::thread thread;
    std::atomic<int> result{-1};
    std::atomic<unsigned long> shown{0};
    std::mutex mutex;
    std::condition_variable wake;
    bool told = false;
    bool ending = false;
};

class GuiInternalDrag : public CanvasWindowTest {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        textfield_setup();
        saved_ = g_jdrag_seams;
        g_jdrag_seams.choose_action = [](object *, long, const char **) -> long { return 0; };
    }
    void TearDown() override
    {
        // The image of a finished drag fades out in a window of its own: gone before the display is.
        EXPECT_TRUE(gh::waitFor([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
        if (hadGuideColour)
            jcolor_setcolor(gensym("alignmentguide"), &savedOn, &savedOff);
        if (source) {
            source->release();
            source.reset();
        }
        CanvasWindowTest::TearDown();
        g_jdrag_seams = saved_;
    }
    void showSource()
    {
        source = std::make_unique<NameSource>("metro");
        source->setSize(120, 80);
        source->setTopLeftPosition(700, 80);
        source->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        ASSERT_TRUE(gh::showAndWait(*source, false));
    }
    /* Shows the canvas the drags go to: the fixture's bare canvas window here. */
    virtual void showCanvas() { show(); }
    /* The canvas's view and window: a patcher window's own once one is open, else the bare canvas window's. */
    PatcherCanvasView &canvasView() const { return patcherView ? *patcherView->v_canvasview : *view; }
    juce::Component *topWindow() const { return patcherView ? patcherWindow : window.get(); }
    PatcherComponent &canvas() const { return canvasView().getCanvas(); }
    juce::Point<int> screen(double x, double y) const
    {
        int sx = 0, sy = 0;
        canvas().canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }
    long boxes() const { return (long)linklist_getsize(patcher->p_boxes); }
    t_jbox *boxAt(long k) const { return (t_jbox *)linklist_getindex(patcher->p_boxes, k); }
    /* The drag image on the screen: the desktop window of the image's size that is neither test window. */
    juce::Component *dragImage() const
    {
        auto &desk = juce::Desktop::getInstance();
        for (int i = 0; i < desk.getNumComponents(); i++) {
            juce::Component *c = desk.getComponent(i);
            if (c != topWindow() && c != source.get() && c->isVisible() && c->getWidth() == kImageW &&
                c->getHeight() == kImageH)
                return c;
        }
        return nullptr;
    }
    /* Presses on the source and moves the pointer in steps until the image's grab point is at the canvas
       point (x, y), the button still held. */
    void dragTo(double x, double y)
    {
        const juce::Point<int> from = gh::centreOf(*source);
        gh::moveTo(from);
        gh::buttonDown();
        const juce::Point<int> to = screen(x, y);
        for (int k = 1; k <= 12; k++)
            gh::moveTo(from + (to - from) * k / 12);
        ASSERT_TRUE(gh::waitFor([&] { return dragImage() != nullptr; }));
    }

    /* Shows the canvas with one box at (100, 100), snapping to boxes on or off and to the grid off: that box. */
    t_jbox *edgeBox(bool snapToObjects)
    {
        showCanvas();
        if (HasFatalFailure())
            return nullptr;
        canvasView().setViewAttribute("snaptoobjects", snapToObjects ? 1 : 0);
        canvasView().setViewAttribute("gridsnap", 0);
        auto *edge = (t_jbox *)newobject_sprintf((object *)patcher,
                                                 "@plixclass newobj @text \"+ 1\" @patching_rect 100 100 60 22");
        EXPECT_NE(edge, nullptr);
        EXPECT_TRUE(gh::settle());
        return edge;
    }
    /* Drags the image's corner to canvas (102, 250), two units right of the edge box's left side, and waits
       until the image stands at the canvas point want (the button still held): false when it never does. */
    bool dragImageBesideEdge(juce::Point<int> want)
    {
        showSource();
        dragTo(102 + kGrab.x, 250 + kGrab.y);
        juce::Component *image = dragImage();
        if (!image)
            return false;
        const bool placed = gh::waitFor([&] { return image->getScreenPosition() == screen(want.x, want.y); });
        EXPECT_TRUE(placed) << "the image stands at " << image->getScreenPosition().toString() << ", not at "
                            << screen(want.x, want.y).toString();
        return placed;
    }
    /* Releases the button: the rectangle of the box the drop made beside edge (zero when it made none). */
    t_rect dropBesideEdge(t_jbox *edge)
    {
        gh::buttonUp();
        t_rect r{};
        EXPECT_TRUE(gh::waitFor([&] { return boxes() == 2; })) << "the drop made no box";
        if (boxes() == 2)
            jbox_get_patching_rect(boxAt(1) == edge ? boxAt(0) : boxAt(1), &r);
        return r;
    }

    /* Guides drawn in pure magenta, whatever the colour theme says, so that the screen shows them plainly. */
    void magentaGuides()
    {
        hadGuideColour = jcolor_getcolor(gensym("alignmentguide"), &savedOn, &savedOff) == 0;
        const t_jrgba magenta{1, 0, 1, 1};
        jcolor_setcolor(gensym("alignmentguide"), &magenta, &magenta);
    }

    static gh::Session *session_;
    t_patcherview *patcherView = nullptr;     // the view of a patcher window, when the test opened one
    juce::Component *patcherWindow = nullptr; // its window
    std::unique_ptr<NameSource> source;
    bool hadGuideColour = false;
    t_jrgba savedOn{}, savedOff{};
    jdrag_seams saved_{};
};
gh::Session *GuiInternalDrag::session_ = nullptr;

/* The drags of GuiInternalDrag onto a patcher in the application's own window: the window's menu bar comes
   from the application's interface file, and its shortcuts run the menus' commands for the window as the
   application has them run. */
class GuiInternalDragInAWindow : public GuiInternalDrag {
protected:
    static void SetUpTestSuite()
    {
        GuiInternalDrag::SetUpTestSuite();
        std::ifstream in(s_root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string json = text.str();
        ASSERT_FALSE(json.empty());
        ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
        g_jm_commandseams = g_jm_commandseams_defaults;
        shell_fill_seams(); // a command chosen or typed runs through the command interface
        jmenu_fillseams();
        jm_setbar(jm_getbar());
    }
    // The interface goes with the suite, and its menu bars: later suites load their own commands.
    static void TearDownTestSuite()
    {
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        g_jm_commandseams = g_jm_commandseams_defaults;
        gh::settle();
        GuiInternalDrag::TearDownTestSuite();
    }
    void TearDown() override
    {
        GuiInternalDrag::TearDown(); // frees the patcher, which closes its window
        patcherView = nullptr;
        patcherWindow = nullptr;
    }
    /* Opens a new empty patcher in a window of its own, unlocked and the active window, in place of the
       fixture's bare one. */
    void showCanvas() override
    {
        patcherview_initclass();
        const std::string text = R"({"patcher": {"rect": [80, 80, 600, 420], "boxes": []}})";
        auto *loaded =
            (t_jpatcher *)jpatcher_load_frombuffer("dragundo.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
        ASSERT_NE(loaded, nullptr);
        object_free(patcher); // the fixture's own, never shown
        patcher = loaded;
        object_method(patcher, gensym("vis"));
        patcherView = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(patcherView, nullptr);
        PlixTopLevelWindow *w = jwind_getwindow((t_jwind *)patcherView->v_window);
        ASSERT_NE(w, nullptr);
        patcherWindow = w;
        ASSERT_TRUE(gh::waitUntilPlaced(*w));
        ASSERT_TRUE(gh::waitFor([w] { return w->isActiveWindow(); })) << "the patcher's window is not active";
        object_method_typed(patcherView, gensym("unlock"), 0, nullptr, nullptr);
        ASSERT_TRUE(gh::settle());
        ASSERT_FALSE(canvas().getLocked());
    }

    static const std::filesystem::path s_root;
};
const std::filesystem::path GuiInternalDragInAWindow::s_root =
    std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();

TEST_F(GuiInternalDragInAWindow, TheImageSnapsToABoxEdgeWithAGuideAndTheBoxLandsThere)
{
    t_jbox *edge = edgeBox(true);
    ASSERT_NE(edge, nullptr);
    magentaGuides();
    // The image's corner goes to canvas (102, 250), and snaps onto the box's left edge.
    ASSERT_TRUE(dragImageBesideEdge({100, 250}));
    EXPECT_EQ(canvasView().getOverlays().getNumAlignmentGuides(), 1);

    // The screen shows the guide on the edge's line between the box and the corner, and only there.
    const juce::Point<int> on = screen(100, 180), off = screen(130, 180);
    auto magenta = [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() > 200; };
    juce::Image shot;
    const bool guideShown = gh::waitFor([&] {
        shot = gh::grabScreen({on.x - 1, on.y, off.x - on.x + 2, 1});
        bool seen = false;
        for (int dx = 0; shot.isValid() && dx <= 2; dx++)
            seen = seen || magenta(shot.getPixelAt(dx, 0));
        return seen;
    });
    if (!guideShown)
        gh::saveImage(gh::grabScreen(topWindow()->getScreenBounds()), "internal_drag_guide");
    EXPECT_TRUE(guideShown) << "no guide drawn at the box's edge (internal_drag_guide.png)";
    ASSERT_TRUE(shot.isValid());
    EXPECT_FALSE(magenta(shot.getPixelAt(shot.getWidth() - 1, 0))) << "magenta away from the guide too";

    t_rect r = dropBesideEdge(edge);
    EXPECT_EQ(canvasView().getOverlays().getNumAlignmentGuides(), 0);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 250);

    // The name is typed into the new box; a click elsewhere enters it. Keys typed to the window reach its
    // menu bar's shortcuts (the Edit menu's Undo and Redo run for the window). Entering the text is an
    // undo step of its own: the first Ctrl+Z reverts it and leaves the box; the second takes the drop back.
    gh::click(screen(400, 60));
    ASSERT_TRUE(gh::waitFor([&] { return canvas().getCurrentEditBox() == nullptr; }));
    ASSERT_TRUE(gh::waitFor([&] { return canvas().hasKeyboardFocus(true); })) << "the canvas lacks the keys";
    ASSERT_STREQ(jpatchercontroller_topundoname(controller()), "typing");
    ASSERT_TRUE(gh::pressKey("z", gh::ctrl));
    EXPECT_TRUE(gh::waitFor([&] { return std::string(jpatchercontroller_topundoname(controller())) == "drop"; }))
        << "Ctrl+Z left the undo step '" << jpatchercontroller_topundoname(controller()) << "' on top";
    EXPECT_EQ(boxes(), 2);
    ASSERT_TRUE(gh::pressKey("z", gh::ctrl));
    EXPECT_TRUE(gh::waitFor([&] { return boxes() == 1; })) << "Ctrl+Z left " << boxes() << " boxes";
    ASSERT_EQ(boxes(), 1);
    EXPECT_EQ(boxAt(0), edge);
    EXPECT_EQ(jpatchercontroller_canundo(controller()), 0);
    // And Ctrl+Shift+Z (Redo) puts it back where it landed.
    ASSERT_TRUE(gh::pressKey("z", gh::ctrl | gh::shift));
    EXPECT_TRUE(gh::waitFor([&] { return boxes() == 2; })) << "Ctrl+Shift+Z left " << boxes() << " boxes";
    ASSERT_EQ(boxes(), 2);
    jbox_get_patching_rect(boxAt(1) == edge ? boxAt(0) : boxAt(1), &r);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 250);
}

TEST_F(GuiInternalDrag, WithoutSnappingTheImageStaysUnderThePointer)
{
    t_jbox *edge = edgeBox(false);
    ASSERT_NE(edge, nullptr);
    ASSERT_TRUE(dragImageBesideEdge({102, 250}));
    EXPECT_EQ(canvasView().getOverlays().getNumAlignmentGuides(), 0);
    const t_rect r = dropBesideEdge(edge);
    EXPECT_EQ(r.x, 102);
    EXPECT_EQ(r.y, 250);
}

// A file dropped from another program while Option (Alt) is held brings the application to the front: a drop
// menu may follow. The other program's window is the active one before; the drop runs, and the canvas's
// window becomes the active one.
TEST_F(GuiInternalDrag, AnOptionDropFromAnotherProgramBringsTheApplicationToTheFront)
{
    show();
    const std::string file = "/tmp/plix-option-drop.txt";
    std::ofstream(file) << "dropped\n";
    const juce::Point<int> at = screen(120, 90);
    OtherProgram other(at, "file://" + file + "\r\n", true);
    ASSERT_TRUE(gh::waitFor([&] { return other.window() != 0 && gh::activeWindow() == other.window(); }))
        << "the other program's window never became the active one";
    gh::holdModifiers(gh::alt, true);
    if (!gh::waitFor([] { return OptionKeyDown() != 0; })) {
        gh::holdModifiers(gh::alt, false);   // never left held for the tests after this one
        FAIL() << "the server never showed Alt held";
    }
    other.go();
    const bool dropped = other.dropped();
    const unsigned long ours = (unsigned long)(juce::pointer_sized_int)window->getPeer()->getNativeHandle();
    const bool front = gh::waitFor([&] { return gh::activeWindow() == ours; });
    gh::holdModifiers(gh::alt, false);
    ASSERT_TRUE(dropped) << other.failure;
    EXPECT_TRUE(gh::waitFor([&] { return boxes() == 1; })) << "the drop made nothing";
    EXPECT_TRUE(front) << "the application stayed behind the other program";
    std::remove(file.c_str());
}

// A snippet file dropped from another program: its boxes land with their top-left 10 left of and above the
// drop point, as one step, and the screen shows the box there and nothing where the file had it.
TEST_F(GuiInternalDrag, ASnippetFileDroppedFromAnotherProgramLandsTenLeftOfAndAboveThePoint)
{
    show();
    const std::string file = "/tmp/plix-dropped-snippet.plixsnip";
    std::ofstream(file) << "{\"patcher\":{\"fileversion\":1,\"boxes\":[{\"box\":{\"plixclass\":\"newobj\","
                           "\"id\":\"obj-1\",\"text\":\"+ 1\",\"patching_rect\":[300,200,60,22]}}],"
                           "\"lines\":[],\"snippetinfo\":{\"name\":\"dropped\"}}}";
    const juce::Point<int> at = screen(120, 90);
    OtherProgram other(at, "file://" + file + "\r\n", false);
    other.go();
    ASSERT_TRUE(other.dropped()) << other.failure;
    std::remove(file.c_str());
    ASSERT_TRUE(gh::waitFor([&] { return boxes() == 1; })) << "the drop made nothing";
    t_rect r;
    jbox_get_patching_rect(boxAt(0), &r);
    EXPECT_NEAR(r.x, 110, 1);
    EXPECT_NEAR(r.y, 80, 1);
    EXPECT_EQ(std::string(jpatchercontroller_topundoname(controller())), "drop");

    // On the screen: the box's dark body where it landed, and nothing dark (the light canvas and its grid
    // dots only) where the file had it.
    ASSERT_TRUE(gh::settle());
    const juce::Point<int> bg = screen(400, 300);
    float background = 0;
    ASSERT_TRUE(gh::waitFor([&] {
        background = gh::grabScreen({bg.x, bg.y, 1, 1}).getPixelAt(0, 0).getBrightness();
        return background > 0.6f;
    })) << "the canvas never showed the light background this test reads (" << background << ")";
    auto marked = [&](double x, double y, double w, double h) {
        const juce::Point<int> tl = screen(x, y), br = screen(x + w, y + h);
        juce::Image shot = gh::grabScreen({tl.x, tl.y, br.x - tl.x, br.y - tl.y});
        int n = 0;
        for (int yy = 0; shot.isValid() && yy < shot.getHeight(); yy++)
            for (int xx = 0; xx < shot.getWidth(); xx++)
                n += shot.getPixelAt(xx, yy).getBrightness() < background - 0.35f ? 1 : 0;
        return n;
    };
    int here = 0;
    const bool drawn = gh::waitFor([&] { return (here = marked(110, 80, 60, 22)) > 100; });
    if (!drawn)
        gh::saveImage(gh::grabScreen(topWindow()->getScreenBounds()), "snippet_drop");
    EXPECT_TRUE(drawn) << here << " marked pixels where the box landed (snippet_drop.png)";
    const int away = marked(300, 200, 60, 22);
    if (away != 0)
        gh::saveImage(gh::grabScreen(topWindow()->getScreenBounds()), "snippet_drop_away");
    EXPECT_EQ(away, 0) << "something drawn where the file had the box (snippet_drop_away.png)";
}

/* An object whose colour a drop would replace: its "bgcolor"; its other action counts its runs. */
struct colourtarget {
    object ob;
    double bgcolor[4];
};
plixclass *s_colourtarget_class = nullptr;
long s_colourtarget_runs = 0;
void colourtarget_run(colourtarget *, t_jdrag *, t_ptr_int, object *, symbol *)
{
    s_colourtarget_runs++;
}

// With several offers and the menu asked for, the drop menu opens at the drop's screen point; the offer that
// applies a colour shows the colour it would replace as its icon, the other none; dismissing it runs nothing.
TEST_F(GuiInternalDrag, TheDropMenuOpensAtTheDropPointWithTheColourItWouldReplace)
{
    show();
    patcherdrop_fillseams();
    if (!s_colourtarget_class) {
        s_colourtarget_class = class_new("dropmenu_colourtarget", nullptr, nullptr, (long)sizeof(colourtarget),
                                         nullptr, 0);
        ASSERT_NE(s_colourtarget_class, nullptr);
        class_addattr(s_colourtarget_class,
                      attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                            (long)offsetof(colourtarget, bgcolor)));
        class_addmethod(s_colourtarget_class, PLIX_METHOD(colourtarget_run), "colourtarget_run", A_CANT, 0);
        class_register(gensym("nobox"), s_colourtarget_class);
    }
    auto *target = (colourtarget *)object_alloc(s_colourtarget_class);
    ASSERT_NE(target, nullptr);
    const double magentaRgba[4] = {1, 0, 1, 1};
    std::copy(magentaRgba, magentaRgba + 4, target->bgcolor);
    s_colourtarget_runs = 0;
    t_jdrag *d = jdrag_new();
    symbol *role = gensym("color");
    jdrag_additem(d, "swatch", nullptr, 1, &role);
    jdrag_add(d, (object *)target, gensym("drag_applycolor"), "Apply the colour", gensym("bgcolor"));
    jdrag_add(d, (object *)target, gensym("colourtarget_run"), "Something else", nullptr);
    jdrag_setforcemenu(d, 1);
    const juce::Point<int> at{300, 260};
    object_method(d, gensym("setglobalcoords"), (void *)(t_ptr_int)at.x, (void *)(t_ptr_int)at.y);

    juce::Rectangle<int> shown;
    long swatchPixels = -1, rows[2] = {-1, -1};
    auto magenta = [](juce::Colour c) { return c.getRed() > 230 && c.getGreen() < 30 && c.getBlue() > 230; };
    MenuScript script([&](juce::Component &menu) {
        gh::waitUntilPlaced(menu);
        shown = menu.getScreenBounds();
        // The swatch: a 10 x 10 square of the colour, in the first entry's row only.
        gh::waitFor([&] {
            const juce::Image shot = gh::grabScreen(shown);
            swatchPixels = 0;
            rows[0] = rows[1] = -1;
            for (int y = 0; shot.isValid() && y < shot.getHeight(); y++)
                for (int x = 0; x < shot.getWidth(); x++)
                    if (magenta(shot.getPixelAt(x, y))) {
                        swatchPixels++;
                        rows[0] = rows[0] < 0 ? y : rows[0];
                        rows[1] = y;
                    }
            return swatchPixels >= 80;
        });
        gh::pressKey("Escape");
        // Fails (and closes the menu) instead of waiting for ever on a menu the key did not end.
        if (!gh::waitFor([] { return juce::Component::getCurrentlyModalComponent() == nullptr; })) {
            ADD_FAILURE() << "Escape left the drop menu up";
            juce::PopupMenu::dismissAllActiveMenus();
        }
    });
    EXPECT_EQ(jdrag_process_drop(d, nullptr), -1) << "a dismissed drop menu ran an action";
    EXPECT_TRUE(script.ran) << "no drop menu came up";
    EXPECT_EQ(s_colourtarget_runs, 0);
    EXPECT_LE(std::abs(shown.getX() - at.x), 4) << "the menu stands at " << shown.toString();
    EXPECT_LE(std::abs(shown.getY() - at.y), 4) << "the menu stands at " << shown.toString();
    EXPECT_GE(swatchPixels, 80) << "no swatch of the colour in the menu";
    EXPECT_LE(swatchPixels, 100) << "the colour shows beyond its 10 x 10 swatch";
    EXPECT_LE(rows[1] - rows[0], 9);
    object_free(target);
}

/* An object that shows a patcher view inside it and takes files dropped on it: it records every "dropfiles". */
struct fileowner {
    object ob;
};
plixclass *s_fileowner_class = nullptr;
struct Dropped {
    double x, y;
    std::vector<std::string> files;
};
std::vector<Dropped> s_dropped;

long fileowner_dropfiles(fileowner *, object *, t_pt *at, long count, atom *files)
{
    Dropped d{at ? at->x : -1, at ? at->y : -1, {}};
    for (long k = 0; k < count; k++)
        d.files.push_back(atom_getsym(files + k)->s_name);
    s_dropped.push_back(d);
    return 1;
}

class GuiEmbeddedViewDrop : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        if (!s_fileowner_class) {
            s_fileowner_class = class_new("filedropowner", nullptr, nullptr, (long)sizeof(fileowner), nullptr, 0);
            ASSERT_NE(s_fileowner_class, nullptr);
            class_addmethod(s_fileowner_class, PLIX_METHOD(fileowner_dropfiles), "dropfiles", A_CANT, 0);
            class_register(gensym("nobox"), s_fileowner_class);
        }
        s_dropped.clear();
        owner = (object *)object_alloc(s_fileowner_class);
        ASSERT_NE(owner, nullptr);
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        atom av[2];
        atom_setobj(av, patcher);
        atom_setobj(av + 1, owner);
        view = (object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 0);
        PatcherComponent *c = patcherview_getcanvas((t_patcherview *)view);
        ASSERT_NE(c, nullptr);
        window = std::make_unique<juce::Component>();
        window->setSize(400, 300);
        window->addAndMakeVisible(*c);
        c->setBounds(window->getLocalBounds());
        window->setTopLeftPosition(80, 80);
        window->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        ASSERT_TRUE(gh::showAndWait(*window));
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        if (window && view)
            if (PatcherComponent *c = patcherview_getcanvas((t_patcherview *)view))
                window->removeChildComponent(c);
        window.reset();
        if (patcher)
            object_free(patcher);   // and its view
        if (owner)
            object_free(owner);
        gh::settle();
    }
    PatcherComponent &canvas() { return *patcherview_getcanvas((t_patcherview *)view); }

    static gh::Session *session_;
    object *owner = nullptr;
    t_jpatcher *patcher = nullptr;
    object *view = nullptr;
    std::unique_ptr<juce::Component> window;
};
gh::Session *GuiEmbeddedViewDrop::session_ = nullptr;

TEST_F(GuiEmbeddedViewDrop, AFileDroppedFromAnotherProgramReachesTheOwnersDropfiles)
{
    int sx = 0, sy = 0;
    canvas().canvasToScreen(150, 90, sx, sy);
    OtherProgram other({sx, sy}, "file:///tmp/dropped%20here.wav\r\nfile:///tmp/b.txt\r\n", false);
    other.go();
    ASSERT_TRUE(other.dropped()) << other.failure;
    ASSERT_TRUE(gh::waitFor([&] { return !s_dropped.empty(); }));
    ASSERT_EQ(s_dropped.size(), 1u);
    EXPECT_EQ(s_dropped[0].files, (std::vector<std::string>{"/tmp/dropped here.wav", "/tmp/b.txt"}));
    EXPECT_NEAR(s_dropped[0].x, 150, 1);
    EXPECT_NEAR(s_dropped[0].y, 90, 1);
    EXPECT_EQ(linklist_getsize(patcher->p_boxes), 0) << "the patcher made a box for the files too";
}

// The view's file-drag messages go to an owner that has them and answer its answers; an owner with only
// "dropfiles" is interested; without an owner nothing is.
TEST_F(GuiEmbeddedViewDrop, TheViewsFileDragMessagesGoToItsOwner)
{
    t_pt at{5, 6};
    atom file;
    atom_setsym(&file, gensym("/tmp/x.txt"));
    auto ask = [&](object *v, const char *m) {
        return (long)(t_ptr_int)object_method(v, gensym(m), &at, (void *)(t_ptr_int)1, &file);
    };
    EXPECT_EQ(ask(view, "isinterestedinfiledrag"), 1);
    EXPECT_EQ(ask(view, "dragenter"), 0);
    EXPECT_EQ(ask(view, "dropfiles"), 1);
    ASSERT_EQ(s_dropped.size(), 1u);
    EXPECT_EQ(s_dropped[0].files, std::vector<std::string>{"/tmp/x.txt"});
    EXPECT_EQ(s_dropped[0].x, 5);

    atom av[2];
    atom_setobj(av, patcher);
    atom_setsym(av + 1, gensym(""));
    object *bare = (object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(ask(bare, "isinterestedinfiledrag"), 0);
    EXPECT_EQ(ask(bare, "dropfiles"), 0);
    EXPECT_EQ(s_dropped.size(), 1u);
    object_free(bare);
}

} // namespace
} // namespace PatcherDropTargetGui_tests
