// Files dropped on a canvas from another program go to the box under the pointer when it takes them, and to the
// patcher otherwise: a box that reads files shows it would take the drag while it rests on it and reads the
// file at the drop; a box that takes nothing, or the empty canvas, lets the patcher make its message box.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/dragdrop/PatcherDropTarget.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/textfield/textfield.h"
#include "ui/patcherview/testbox_helper.h"

#include <memory>
#include <string>
#include <vector>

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
        g_jdrag_seams.choose_action = firstAction;
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        g_jdrag_seams = g_jdrag_seams_defaults;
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

} // namespace

// A list of file URIs whose escapes spell bytes that are not UTF-8: that path names no file and is left out,
// the others are dragged (the GUI library's string conversion read past the end of such bytes).
TEST(DroppedText, AUriListKeepsOnlyThePathsThatAreText)
{
    std::vector<object *> sources;
    t_jdrag *d = PatcherDropTarget::describeText(
        juce::String("file:///tmp/bad%FF%FEname.txt\r\nfile:///tmp/good.txt\r\n"), sources);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(jdrag_itemcount(d), 1);
    EXPECT_NE(std::string(jdrag_getitemstring(d, 0, 0)).find("good.txt"), std::string::npos);
    object_free(d);
}
