// Dragging an object name from another window of the application onto a canvas, with real input: the drag
// carries the drag description's text form; over the canvas the drag image snaps to the left edge of a
// nearby box, a guide shows the edge on the screen, and the box the drop makes stands at the snapped corner;
// Ctrl+Z takes it back. Without snapping the image stays where the pointer holds it. Files dropped from
// another program on a patcher view shown inside an object reach that object's "dropfiles", with the canvas
// point and the paths, and make nothing in the patcher.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/boxtext/boxtext.h"
#include "graphics/themes/jcolor.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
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

#include <algorithm>
#include <atomic>
#include <memory>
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
        g_jdrag_seams = g_jdrag_seams_defaults;
    }
    void showSource()
    {
        source = std::make_unique<NameSource>("metro");
        source->setSize(120, 80);
        source->setTopLeftPosition(700, 80);
        source->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        ASSERT_TRUE(gh::showAndWait(*source, false));
    }
    long boxes() const { return (long)linklist_getsize(patcher->p_boxes); }
    t_jbox *boxAt(long k) const { return (t_jbox *)linklist_getindex(patcher->p_boxes, k); }
    /* The drag image on the screen: the desktop window of the image's size that is neither test window. */
    juce::Component *dragImage() const
    {
        auto &desk = juce::Desktop::getInstance();
        for (int i = 0; i < desk.getNumComponents(); i++) {
            juce::Component *c = desk.getComponent(i);
            if (c != window.get() && c != source.get() && c->isVisible() && c->getWidth() == kImageW &&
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

    /* Guides drawn in pure magenta, whatever the colour theme says, so that the screen shows them plainly. */
    void magentaGuides()
    {
        hadGuideColour = jcolor_getcolor(gensym("alignmentguide"), &savedOn, &savedOff) == 0;
        const t_jrgba magenta{1, 0, 1, 1};
        jcolor_setcolor(gensym("alignmentguide"), &magenta, &magenta);
    }

    static gh::Session *session_;
    std::unique_ptr<NameSource> source;
    bool hadGuideColour = false;
    t_jrgba savedOn{}, savedOff{};
};
gh::Session *GuiInternalDrag::session_ = nullptr;

TEST_F(GuiInternalDrag, TheImageSnapsToABoxEdgeWithAGuideAndTheBoxLandsThere)
{
    show();
    view->setViewAttribute("snaptoobjects", 1);
    view->setViewAttribute("gridsnap", 0);
    auto *edge = (t_jbox *)newobject_sprintf((object *)patcher,
                                             "@plixclass newobj @text \"+ 1\" @patching_rect 100 100 60 22");
    ASSERT_NE(edge, nullptr);
    ASSERT_TRUE(gh::settle());
    magentaGuides();
    showSource();

    // The image's corner goes to canvas (102, 250): two units right of the box's left edge.
    dragTo(102 + kGrab.x, 250 + kGrab.y);
    juce::Component *image = dragImage();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return image->getScreenPosition() == screen(100, 250); }))
        << "the image stands at " << image->getScreenPosition().toString() << ", the snapped corner is at "
        << screen(100, 250).toString();
    EXPECT_EQ(view->getOverlays().getNumAlignmentGuides(), 1);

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
        gh::saveImage(gh::grabScreen(window->getScreenBounds()), "internal_drag_guide");
    EXPECT_TRUE(guideShown) << "no guide drawn at the box's edge (internal_drag_guide.png)";
    ASSERT_TRUE(shot.isValid());
    EXPECT_FALSE(magenta(shot.getPixelAt(shot.getWidth() - 1, 0))) << "magenta away from the guide too";

    gh::buttonUp();
    ASSERT_TRUE(gh::waitFor([&] { return boxes() == 2; }));
    EXPECT_EQ(view->getOverlays().getNumAlignmentGuides(), 0);
    t_jbox *made = boxAt(1) == edge ? boxAt(0) : boxAt(1);
    t_rect r{};
    jbox_get_patching_rect(made, &r);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 250);

    // The name is typed into the new box; a click elsewhere enters it. The patcher's undo (what the window's
    // Ctrl+Z runs; this bare canvas window has no menu bar) takes the drop back, the box's text with it.
    gh::click(screen(400, 60));
    ASSERT_TRUE(gh::waitFor([&] { return canvas().getCurrentEditBox() == nullptr; }));
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(boxes(), 1);
    EXPECT_EQ(boxAt(0), edge);
    // And redo puts it back where it landed.
    ASSERT_EQ(jpatchercontroller_redo(controller()), 0);
    ASSERT_EQ(boxes(), 2);
    made = boxAt(1) == edge ? boxAt(0) : boxAt(1);
    jbox_get_patching_rect(made, &r);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 250);
}

TEST_F(GuiInternalDrag, WithoutSnappingTheImageStaysUnderThePointer)
{
    show();
    view->setViewAttribute("snaptoobjects", 0);
    view->setViewAttribute("gridsnap", 0);
    auto *edge = (t_jbox *)newobject_sprintf((object *)patcher,
                                             "@plixclass newobj @text \"+ 1\" @patching_rect 100 100 60 22");
    ASSERT_NE(edge, nullptr);
    ASSERT_TRUE(gh::settle());
    showSource();

    dragTo(102 + kGrab.x, 250 + kGrab.y);
    juce::Component *image = dragImage();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return image->getScreenPosition() == screen(102, 250); }))
        << "the image stands at " << image->getScreenPosition().toString();
    EXPECT_EQ(view->getOverlays().getNumAlignmentGuides(), 0);
    gh::buttonUp();
    ASSERT_TRUE(gh::waitFor([&] { return boxes() == 2; }));
    t_jbox *made = boxAt(1) == edge ? boxAt(0) : boxAt(1);
    t_rect r{};
    jbox_get_patching_rect(made, &r);
    EXPECT_EQ(r.x, 102);
    EXPECT_EQ(r.y, 250);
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
    // The other program runs on a thread of its own with its own connection, while this thread dispatches.
    std::atomic<int> result{-1};
    std::string failure;
    std::thread other([&] {
        Display *d = XOpenDisplay(nullptr);
        if (!d) {
            failure = "no display";
            result = 0;
            return;
        }
        {
            plix_gui_test::XdndSource source(d);
            const Window target = source.targetAt(sx, sy);
            if (target == 0)
                failure = "no window under the point takes drops";
            else if (!source.drop(target, sx, sy, "file:///tmp/dropped%20here.wav\r\nfile:///tmp/b.txt\r\n"))
                failure = "accepted " + std::to_string(source.accepted) + " finished " + std::to_string(source.done);
        }
        XCloseDisplay(d);
        result = failure.empty() ? 1 : 0;
    });
    const bool finished = gh::waitFor([&] { return result.load() >= 0; }, 60000);
    other.join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(result.load(), 1) << failure;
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
