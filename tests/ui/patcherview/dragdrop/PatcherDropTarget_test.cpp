// Files dropped on a canvas from another program go to the box under the pointer when it takes them, and to the
// patcher otherwise: a box that reads files shows it would take the drag while it rests on it and reads the
// file at the drop; a box that takes nothing, or the empty canvas, lets the patcher make its message box.
// With two views of one patcher, what a drop makes lands, selected or being edited, in the view dropped on,
// and a dropped object name is typed into an empty object box as the user would type it.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/boxtext/boxtext.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/completion/AutoCompletionComponent.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/dragdrop/PatcherDropTarget.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/keys/BoxTextEditing.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/textfield/textfield.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/testbox_helper.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace PatcherDropTarget_tests {
namespace {

struct readbox {
    t_jbox b;
    long takes;
};
plixclass *s_readclass = nullptr;
std::vector<std::string> s_read;

void *rb_new(symbol *, long argc, atom *argv)
{
    auto *x = (readbox *)object_alloc(s_readclass);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->takes = 1;
    jbox_ready(&x->b);
    return x;
}
void rb_free(readbox *x)
{
    jbox_free(&x->b);
}
void rb_read(readbox *, symbol *, long ac, atom *av)
{
    s_read.push_back(ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av)->s_name : "?");
}
long rb_accepts(readbox *x, t_jdrag *d, object *)
{
    if (!x->takes)
        return 0;
    jdrag_box_add(d, &x->b, gensym("read"));
    return 1;
}

readbox *readbox_new(t_jpatcher *p, double x, double y)
{
    if (!s_readclass) {
        s_readclass = class_new("droptargetbox", PLIX_METHOD(rb_new), PLIX_METHOD(rb_free), (long)sizeof(readbox),
                                nullptr, A_GIMME, 0);
        jbox_initclass(s_readclass, 0);
        class_addmethod(s_readclass, PLIX_METHOD(rb_read), "read", A_GIMME, 0);
        class_addmethod(s_readclass, PLIX_METHOD(rb_accepts), "acceptsdrag_unlocked", A_CANT, 0);
        class_register(gensym("box"), s_readclass);
    }
    return (readbox *)testbox_make(p, "droptargetbox", x, y, 80, 30);
}

long firstAction(object *, long, const char **)
{
    return 0;
}

class DropOnCanvas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        textfield_setup();
        s_read.clear();
        saved_ = g_jdrag_seams;
        g_jdrag_seams.choose_action = firstAction;
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        g_jdrag_seams = saved_; // the view layer's own choice of action stays for the tests after
    }
    void show()
    {
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->setLocked(false);
        view->getCanvas().setSize(500, 400);
    }
    juce::Point<int> at(double x, double y)
    {
        int cx = 0, cy = 0;
        view->getCanvas().canvasToComponentPosition(x, y, &view->getCanvas(), cx, cy);
        return {cx, cy};
    }
    long boxes() { return (long)linklist_getsize(patcher->p_boxes); }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    jdrag_seams saved_{};
};
juce::ScopedJuceInitialiser_GUI *DropOnCanvas::gui_ = nullptr;

TEST_F(DropOnCanvas, TheBoxUnderThePointerTakesTheFileWhenItCanElseThePatcherDoes)
{
    readbox *taker = readbox_new(patcher, 40, 40);
    readbox *refuser = readbox_new(patcher, 240, 40);
    ASSERT_NE(taker, nullptr);
    ASSERT_NE(refuser, nullptr);
    refuser->takes = 0;
    show();
    PatcherComponent &canvas = view->getCanvas();
    const juce::StringArray files{"/tmp/dropped.txt"};

    // Resting on the box that takes it: the box shows it; moving off to the empty canvas: it no longer does.
    const auto onTaker = at(60, 50), empty = at(300, 300), onRefuser = at(260, 50);
    canvas.fileDragEnter(files, onTaker.x, onTaker.y);
    EXPECT_EQ(taker->b.b_dragactive, 1);
    canvas.fileDragMove(files, empty.x, empty.y);
    EXPECT_EQ(taker->b.b_dragactive, 0);
    canvas.fileDragMove(files, onTaker.x, onTaker.y);
    EXPECT_EQ(taker->b.b_dragactive, 1);
    canvas.fileDragExit(files);
    EXPECT_EQ(taker->b.b_dragactive, 0);

    // Dropped on it: the box reads the file (its first offer) and the patcher makes nothing.
    const long before = boxes();
    canvas.filesDropped(files, onTaker.x, onTaker.y);
    EXPECT_EQ(s_read, std::vector<std::string>{"/tmp/dropped.txt"});
    EXPECT_EQ(boxes(), before);
    EXPECT_EQ(taker->b.b_dragactive, 0);

    // On the box that takes nothing, and on the empty canvas, the patcher makes its message box.
    s_read.clear();
    canvas.filesDropped(files, onRefuser.x, onRefuser.y);
    EXPECT_EQ(boxes(), before + 1);
    EXPECT_EQ(refuser->b.b_dragactive, 0);
    canvas.filesDropped(files, empty.x, empty.y);
    EXPECT_EQ(boxes(), before + 2);
    EXPECT_TRUE(s_read.empty());
}

/* What a box saves under key, as text ("" for none): its class (a class not built yet keeps its own name), its
   text. */
std::string saved(t_jbox *b, const char *key)
{
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(b, d);
    long ac = 0;
    atom *av = nullptr;
    std::string out;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) == 0 && ac > 0) {
        char buf[1024];
        buf[0] = 0;
        atoms_totext(buf, (short)ac, av);
        out = buf;
    }
    object_free(d);
    return out;
}

/* Two windowless views of one patcher, both unlocked; drops come from another program. A dropped name opens
   the completion popup, a window of its own: these run with a window manager. */
class GuiDropInTwoViews : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        saved_ = g_jdrag_seams;
        g_jdrag_seams.choose_action = firstAction;
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        for (object *&v : views) {
            atom av[2];
            atom_setobj(av, patcher);
            atom_setsym(av + 1, gensym(""));
            v = (object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
            ASSERT_NE(v, nullptr);
            object_attr_setlong(v, gensym("locked"), 0);
            canvas(v).setSize(500, 400);
        }
    }
    void TearDown() override
    {
        object_free(patcher);   // and its views
        g_jdrag_seams = saved_;
    }
    static PatcherComponent &canvas(object *v) { return *patcherview_getcanvas((t_patcherview *)v); }
    static juce::Point<int> at(object *v, double x, double y)
    {
        int cx = 0, cy = 0;
        canvas(v).canvasToComponentPosition(x, y, &canvas(v), cx, cy);
        return {cx, cy};
    }
    t_jpatchercontroller *controller() const { return (t_jpatchercontroller *)patcher->p_controller; }
    long boxes() const { return (long)linklist_getsize(patcher->p_boxes); }
    std::vector<t_jbox *> all() const
    {
        std::vector<t_jbox *> out;
        for (long k = 0; k < boxes(); k++)
            out.push_back((t_jbox *)linklist_getindex(patcher->p_boxes, k));
        return out;
    }
    /* The one box not among those given; null when there is none or more than one. */
    t_jbox *newBox(const std::vector<t_jbox *> &before) const
    {
        t_jbox *found = nullptr;
        for (t_jbox *b : all())
            if (std::find(before.begin(), before.end(), b) == before.end()) {
                if (found)
                    return nullptr;
                found = b;
            }
        return found;
    }
    static std::vector<t_jbox *> selected(object *v)
    {
        long n = 0;
        atom *av = nullptr;
        std::vector<t_jbox *> out;
        if (object_attr_getvalueof(v, gensym("selectedboxes"), &n, &av) == 0)
            for (long k = 0; k < n; k++)
                out.push_back((t_jbox *)atom_getobj(av + k));
        if (av)
            sysmem_freeptr(av);
        return out;
    }
    static t_jbox *editing(object *v)
    {
        BoxComponent *e = canvas(v).getCurrentEditBox();
        return e ? e->getBox() : nullptr;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    object *views[2] = {nullptr, nullptr};
    jdrag_seams saved_{};
};
juce::ScopedJuceInitialiser_GUI *GuiDropInTwoViews::gui_ = nullptr;

// Whichever view a drop lands in, the boxes it makes are selected there and nowhere else, a text box it makes
// is edited there, and the patcher's editing is left tied to no view.
TEST_F(GuiDropInTwoViews, WhatADropMakesLandsInTheViewDroppedOn)
{
    struct Row {
        const char *text;   // what is dropped
        int view;           // the view dropped on
        const char *made;   // the class of the box made
        bool edited;        // whether the view starts editing it (else it is selected)
    };
    const Row rows[] = {
        {"file:///tmp/dropped.dat\r\n", 1, "message", false},
        {"file:///tmp/dropped.dat\r\n", 0, "message", false},
        {"newobj", 1, "newobj", true},
        {"bpatcher", 0, "bpatcher", false},
        {"metro", 1, "newobj", true},
        {"metro", 0, "newobj", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.text) + " on view " + std::to_string(r.view));
        object *on = views[r.view], *other = views[1 - r.view];
        canvas(on).endEditBox();
        canvas(other).endEditBox();
        const std::vector<t_jbox *> before = all();
        const auto p = at(on, 60, 30. + 40. * (double)before.size());
        canvas(on).textDropped(juce::String(r.text), p.x, p.y);
        t_jbox *made = newBox(before);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(saved(made, "plixclass"), r.made);
        if (r.edited) {
            EXPECT_EQ(editing(on), made);
        } else {
            EXPECT_EQ(selected(on), std::vector<t_jbox *>{made});
            EXPECT_EQ(editing(on), nullptr);
        }
        EXPECT_TRUE(selected(other).empty());
        EXPECT_EQ(editing(other), nullptr);
        EXPECT_EQ(controller()->c_view, nullptr);
    }
}

// A drag inserted into a view (not dropped at a point) lands at the middle of what that view shows, selected
// there and nowhere else.
TEST_F(GuiDropInTwoViews, AnInsertedDragLandsSelectedInTheViewGiven)
{
    t_jdrag *d = jdrag_new();
    symbol *role = gensym("file");
    jdrag_additem(d, "/tmp/dropped.dat", nullptr, 1, &role);
    object_method(patcher, gensym("insertdrag"), d, views[1]);
    object_free(d);
    t_jbox *made = newBox({});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(selected(views[1]), std::vector<t_jbox *>{made});
    EXPECT_TRUE(selected(views[0]).empty());
    EXPECT_EQ(controller()->c_view, nullptr);
    const juce::Rectangle<double> visible = canvas(views[1]).getVisibleCanvasRect();
    t_rect r{};
    jbox_get_patching_rect(made, &r);
    EXPECT_EQ(r.x, visible.getCentreX());
    EXPECT_EQ(r.y, visible.getCentreY());
}

// A dropped object name makes an empty object box and types the name into it: the box is being edited with
// the name as its typed text, completion offers the class as it does to typing, and the box saves no text
// until the editing ends; ending it gives the box the name. The drop and the typing are two undo steps, as
// making a box and typing into it are.
TEST_F(GuiDropInTwoViews, ADroppedObjectNameIsTypedIntoAnEmptyObjectBox)
{
    object *on = views[1];
    const auto p = at(on, 120, 90);
    canvas(on).textDropped("print", p.x, p.y);
    t_jbox *made = newBox({});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(saved(made, "plixclass"), "newobj");
    EXPECT_EQ(saved(made, "text"), "");
    ASSERT_EQ(editing(on), made);
    BoxComponent *field = canvas(on).getCurrentEditBox();
    EXPECT_EQ(boxtextediting().getText(*field), juce::String("print"));
    AutoCompletionComponent *popup = field->getTextfieldComponent()->getAutoCompletion();
    ASSERT_NE(popup, nullptr);
    bool offered = false;
    for (int row = 0; row < (int)popup->getRows().size(); row++)
        offered = offered || popup->getRowName(row) == "print";
    EXPECT_TRUE(offered);
    t_rect r{};
    jbox_get_patching_rect(made, &r);
    EXPECT_EQ(r.x, 120);
    EXPECT_EQ(r.y, 90);

    canvas(on).endEditBox();
    made = newBox({});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(saved(made, "text"), "print");
    EXPECT_EQ(editing(on), nullptr);

    // Undo takes back the typing, then the drop.
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    ASSERT_NE(newBox({}), nullptr);
    EXPECT_EQ(saved(newBox({}), "text"), "");
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(boxes(), 0);
}

// The drop point goes to whole canvas units, towards zero: at zoom 1.5 a pixel between two units drops the box
// on the smaller one.
TEST_F(GuiDropInTwoViews, ADropLandsOnWholeCanvasUnits)
{
    object *on = views[0];
    ASSERT_TRUE(canvas(on).ZoomTo(1.5, false, {}));
    // A pixel that lies between whole units on both axes.
    double cx = 0, cy = 0;
    int px = 150;
    for (; px < 160; px++) {
        canvas(on).componentPositionToCanvas(&canvas(on), px, px, cx, cy);
        if (cx != std::trunc(cx) && cy != std::trunc(cy))
            break;
    }
    ASSERT_LT(px, 160);
    canvas(on).filesDropped(juce::StringArray{"/tmp/dropped.dat"}, px, px);
    t_jbox *made = newBox({});
    ASSERT_NE(made, nullptr);
    t_rect r{};
    jbox_get_patching_rect(made, &r);
    EXPECT_EQ(r.x, std::trunc(cx));
    EXPECT_EQ(r.y, std::trunc(cy));
}

// A drag that nothing takes over a locked view is asked again while it rests: holding Option then unlocks
// the view, with no move of the pointer, and the patcher offers what it offers unlocked.
long s_dropModifiers = 0;
TEST_F(GuiDropInTwoViews, ARestingDragIsAskedAgainSoOptionUnlocksTheView)
{
    object *on = views[0];
    object_attr_setlong(on, gensym("locked"), 1);
    s_dropModifiers = 0;
    // The modifiers come from the test; what the input layer filled is put back whatever the test's end.
    struct Restore {
        input_seams saved = g_input_seams;
        ~Restore() { g_input_seams = saved; }
    } restore;
    g_input_seams.getcurrentmodifiers = [] { return s_dropModifiers; };
    const auto p = at(on, 100, 80);
    canvas(on).textDragEnter("metro", p.x, p.y);
    auto rest = [](int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); };
    rest(700);
    EXPECT_EQ(object_attr_getlong(on, gensym("locked")), 1) << "unlocked without Option";
    s_dropModifiers = PLIX_MOD_OPTION;
    bool unlocked = false;
    for (int k = 0; k < 100 && !unlocked; k++) {
        rest(50);
        unlocked = object_attr_getlong(on, gensym("locked")) == 0;
    }
    EXPECT_TRUE(unlocked) << "Option held over the resting drag left the view locked";
    EXPECT_TRUE(canvas(on).isDropHighlighted());
    canvas(on).textDragExit("metro");
    EXPECT_FALSE(canvas(on).isDropHighlighted());
}

// Files announced again and again keep one drag, made once: what was offered for them stays until the next
// step; another list of files empties the description for its own items. A folder is an item of role "folder".
TEST_F(GuiDropInTwoViews, FilesAnnouncedAgainKeepTheirDrag)
{
    PatcherComponent &c = canvas(views[0]);
    const juce::StringArray files{"/tmp/dropped.dat", "/tmp"};
    ASSERT_TRUE(c.isInterestedInFileDrag(files));
    t_jdrag *first = jdrag_getlive();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(jdrag_itemcount(first), 2);
    EXPECT_EQ(jdrag_matchdragrole(first, gensym("folder")), 1);
    ASSERT_TRUE(c.isInterestedInFileDrag(juce::StringArray{"/tmp/dropped.dat", "/tmp"}));
    EXPECT_EQ(jdrag_getlive(), first);
    const auto p = at(views[0], 50, 50);
    c.fileDragEnter(files, p.x, p.y);
    EXPECT_EQ(jdrag_getlive(), first);
    c.fileDragExit(files);
    symbol *firstKey = jdrag_getkey(first);
    ASSERT_TRUE(c.isInterestedInFileDrag(juce::StringArray{"/tmp/other.dat"}));
    // The one description, emptied and filled for the other files.
    EXPECT_EQ(jdrag_getlive(), first);
    EXPECT_NE(jdrag_getkey(jdrag_getlive()), firstKey);
    ASSERT_EQ(jdrag_itemcount(jdrag_getlive()), 1);
    EXPECT_NE(std::string(jdrag_getitemstring(jdrag_getlive(), 0, 0)).find("other.dat"), std::string::npos);
}

// The landing point of a drag from inside the application: near a box's left edge it snaps there with a guide,
// unless what is dragged is a colour (dropped onto boxes, never placed) or the view is locked.
TEST_F(GuiDropInTwoViews, ColoursAndLockedViewsNeverSnap)
{
    object *on = views[0];
    ASSERT_NE(newobject_sprintf((object *)patcher, "@plixclass newobj @text a @patching_rect 100 100 60 22"), nullptr);
    object_attr_setlong(on, gensym("snaptoobjects"), 1);
    object_attr_setlong(on, gensym("gridsnap"), 0);
    PatcherComponent &c = canvas(on);
    const juce::Point<int> corner = at(on, 102, 250), edge = at(on, 100, 250);
    struct Row {
        const char *what;
        bool colour, locked;
        juce::Point<int> want;
        int guides;
    };
    const Row rows[] = {
        {"an object name", false, false, edge, 1},
        {"a colour", true, false, corner, 0},
        {"an object name over a locked view", false, true, corner, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        object_attr_setlong(on, gensym("locked"), r.locked ? 1 : 0);
        t_jdrag *own = nullptr;
        if (r.colour) {
            ASSERT_NE(jdrag_fromstring(jdrag_interpret_text("color: FF00FF00")), nullptr);
        } else {
            own = jdrag_new();
            symbol *role = gensym("object");
            jdrag_additem(own, "metro", nullptr, 1, &role);
        }
        EXPECT_EQ(c.snapLanding(corner, true), r.want);
        auto *host = dynamic_cast<PatcherCanvasView *>(&c.getHost());
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->getOverlays().getNumAlignmentGuides(), r.guides);
        if (own)
            object_free(own);
    }
}

// The snapping in force on a canvas: the view's settings; none while exactly one selected box is moved with
// Shift held; otherwise Command inverts them. A drop also asks this, so the table is the canvas's own.
TEST_F(GuiDropInTwoViews, EffectiveSnapSettingsFollowTheViewTheMoveAndTheKeys)
{
    object *on = views[0];
    object *one = newobject_sprintf((object *)patcher, "@plixclass newobj @text a @patching_rect 100 100 60 22");
    object *two = newobject_sprintf((object *)patcher, "@plixclass newobj @text b @patching_rect 200 100 60 22");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    PatcherComponent &c = canvas(on);
    struct Row {
        bool grid, objects;
        int selected;
        bool moving, shift, command;
        bool wantGrid, wantObjects;
    };
    const Row rows[] = {
        {true, false, 0, false, false, false, true, false},
        {false, true, 1, true, true, false, false, false},  // one selected box moved with Shift
        {true, true, 2, true, true, false, true, true},     // two boxes moved with Shift: as the view says
        {true, false, 1, false, true, false, true, false},  // Shift without a move
        {false, false, 0, false, false, true, false, true}, // Command with neither: snap to boxes
        {true, false, 0, false, false, true, false, false}, // Command with one on: none
        {false, true, 1, true, true, true, false, false},   // Shift on one moved box wins over Command
    };
    const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(&r - rows));
        object_attr_setlong(on, gensym("gridsnap"), r.grid ? 1 : 0);
        object_attr_setlong(on, gensym("snaptoobjects"), r.objects ? 1 : 0);
        atom sel[2];
        atom_setobj(sel, one);
        atom_setobj(sel + 1, two);
        c.setSelectedBoxes(r.selected, sel);
        ASSERT_EQ(c.getSelectedBoxes().getNumSelected(), r.selected);
        c.setMovingBoxes(r.moving);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(
            (r.shift ? juce::ModifierKeys::shiftModifier : 0) | (r.command ? juce::ModifierKeys::commandModifier : 0));
        bool grid = !r.wantGrid, objects = !r.wantObjects;
        c.getEffectiveSnapSettings(grid, objects);
        EXPECT_EQ(grid, r.wantGrid);
        EXPECT_EQ(objects, r.wantObjects);
    }
    juce::ModifierKeys::currentModifiers = before;
    c.setMovingBoxes(false);
}

// While a drag the patcher would take rests on the canvas, the content component frames the visible canvas
// area in translucent blue; leaving takes the frame away.
TEST_F(GuiDropInTwoViews, ADragThePatcherTakesFramesTheVisibleArea)
{
    object *on = views[0];
    PatcherComponent &c = canvas(on);
    PatcherContentComponent *content = c.getContentComponent();
    ASSERT_NE(content, nullptr);
    const juce::Rectangle<double> visible = c.getVisibleCanvasRect();
    int px = 0, py = 0;
    c.canvasToComponentPosition(visible.getX() + 2, visible.getCentreY(), content, px, py);
    auto pixel = [&] { return content->createComponentSnapshot(content->getLocalBounds()).getPixelAt(px, py); };
    const juce::Colour off = pixel();
    const juce::StringArray files{"/tmp/dropped.dat"};
    const auto p = at(on, 200, 200);
    c.fileDragEnter(files, p.x, p.y);
    ASSERT_TRUE(c.isDropHighlighted());
    const juce::Colour lit = pixel();
    EXPECT_GT((int)lit.getBlue() - (int)lit.getRed(), (int)off.getBlue() - (int)off.getRed())
        << off.toDisplayString(true) << " " << lit.toDisplayString(true);
    c.fileDragExit(files);
    EXPECT_FALSE(c.isDropHighlighted());
    EXPECT_EQ(pixel(), off);
}

// A view that cannot type into a box (a bare canvas host) still gets the dropped name: as the box's text.
TEST_F(DropOnCanvas, AViewThatTypesNothingGivesTheNameAsTheBoxText)
{
    show();
    const auto p = at(100, 100);
    view->getCanvas().textDropped("print", p.x, p.y);
    ASSERT_EQ(boxes(), 1);
    EXPECT_EQ(saved((t_jbox *)linklist_getindex(patcher->p_boxes, 0), "text"), "print");
}

// A list of file URIs whose escapes spell bytes that are not UTF-8: that path names no file and is left out,
// the others are dragged (the GUI library's string conversion read past the end of such bytes).
TEST(DroppedText, AUriListKeepsOnlyThePathsThatAreText)
{
    t_jdrag *d = PatcherDropTarget::describeText(
        juce::String("file:///tmp/bad%FF%FEname.txt\r\nfile:///tmp/good.txt\r\n"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(jdrag_itemcount(d), 1);
    EXPECT_NE(std::string(jdrag_getitemstring(d, 0, 0)).find("good.txt"), std::string::npos);
}

// The system's own drag texts dropped from elsewhere: "object:" and a name is that object name, "color: " and
// eight hexadecimal digits (alpha first) a colour; text that only looks like them is taken as it is.
TEST(DroppedText, TheSystemsOwnDragTextsAreNamesAndColours)
{
    struct Row {
        const char *text;
        const char *role;   // of the one item, or null for no drag
        const char *name;
        double r, g, b, a;  // the colour, for role "color"
    };
    const Row rows[] = {
        {"object:metro", "object", "metro", 0, 0, 0, 0},
        {"color: FF00FF00", "color", nullptr, 0, 1, 0, 1},
        {"color: 80ff0000", "color", nullptr, 1, 0, 0, 128 / 255.},
        {"color:", "color", nullptr, 0, 0, 0, 0},
        {"object:two words", nullptr, nullptr, 0, 0, 0, 0},
        {"object:", "object", "object:", 0, 0, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        t_jdrag *d = PatcherDropTarget::describeText(juce::String(r.text));
        if (!r.role) {
            EXPECT_EQ(d, nullptr);
        } else {
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(jdrag_itemcount(d), 1);
            EXPECT_EQ(jdrag_matchdragrole(d, gensym(r.role)), 1);
            if (r.name) {
                EXPECT_STREQ(jdrag_getitemstring(d, 0, 0), r.name);
            }
            if (std::string(r.role) == "color") {
                object *swatch = jdrag_getobject(d, 0);
                ASSERT_NE(swatch, nullptr);
                double c[4] = {-1, -1, -1, -1};
                ASSERT_EQ(object_attr_getdouble_array(swatch, gensym("color"), 4, c), 4);
                EXPECT_DOUBLE_EQ(c[0], r.r);
                EXPECT_DOUBLE_EQ(c[1], r.g);
                EXPECT_DOUBLE_EQ(c[2], r.b);
                EXPECT_DOUBLE_EQ(c[3], r.a);
            }
        }
    }
}

} // namespace
} // namespace PatcherDropTarget_tests
