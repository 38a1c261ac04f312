// The code box in real patcher views: each view's editor shows the box's code, the box saves "code" from the
// view that holds the latest edit (also when the window of that view closes first: its text is kept, and an
// edit in a second view wins), "setcode" reaches every view, annotations given before any view show in the
// views made later and "clearerrors" takes them away for good, ranges are highlighted only for four numbers,
// the edit menu's enabling follows the first view's editor, a locked view is read-only, the compile button
// and the evaluate key reach the box's owner, and the component lays its editor out for the zoom and margin.
#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/codebox/CodeBoxComponent.h"
#include "ui/codeeditor/codebox/codebox.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/codeeditor/jed/jed.h"
#include "ui/patcherview/view/patcherview.h"

#include <cstring>
#include <string>
#include <vector>

namespace codebox_tests {
namespace {

// Counts the "compile" calls that reach the test's owner object. It is a plain global because
// engine_compile has no other place to report to; SetUp puts it back to 0, so each test can
// compare absolute counts.
int s_compiles = 0;
// Filled by the first make_engine call and kept for the rest of the process. engine_new allocates
// from it, so it has to be set before an object of the class is asked for.
plixclass *s_engine = nullptr;

void *engine_new() { return object_alloc(s_engine); }
void engine_compile(object *) { s_compiles++; }

// Registers the owner class on first use, then makes one object of it. The null check keeps a
// second call from registering the name again. The caller owns the result: detach it from the box
// with codebox_setowner(box, nullptr), then free it.
object *make_engine()
{
    if (!s_engine) {
        // The size is that of a bare object header: the owner has no fields, since its one method
        // touches nothing but the counter.
        s_engine = class_new("codeboxtest.engine", PLIX_METHOD(engine_new), nullptr, (long)sizeof(object), nullptr, 0);
        class_addmethod(s_engine, PLIX_METHOD(engine_compile), "compile", 0);
        class_register(csym_nobox, s_engine);
    }
    return (object *)object_new(csym_nobox, gensym("codeboxtest.engine"));
}

// Two code boxes with different starting points: "code" loads with a text, while "deep", inside
// the subpatcher, has no "code" key. The 300 x 200 size of "code" is what the click test's
// coordinates are worked out from, so changing it means changing those numbers too.
const char *const kPatcher = R"({"patcher": {"rect": [100, 100, 600, 400], "boxes": [
    {"box": {"id": "code", "plixclass": "codebox", "patching_rect": [20, 20, 300, 200], "code": "var x = 1;"}},
    {"box": {"id": "sub", "plixclass": "newobj", "text": "p inner", "patching_rect": [360, 20, 60, 22],
             "patcher": {"rect": [700, 100, 400, 300], "boxes": [
                {"box": {"id": "deep", "plixclass": "codebox", "patching_rect": [10, 10, 250, 180]}}]}}}]}})";

// Every test gets a freshly loaded patcher with no window. Views appear when a test calls show(),
// which lets the tests check the box both before and after it has an editor.
class CodeBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One GUI initialiser serves the whole suite. It has to exist before the first view builds
        // its components and is deleted after the last test, when TearDown has already freed the
        // patchers.
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        patcherview_initclass();
        jed_initclass();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        s_compiles = 0;
        // Loaded from the string in memory, so no file is read; the name is just a label for the
        // patcher.
        top = (t_jpatcher *)jpatcher_load_frombuffer("codebox.plixpat", 0, kPatcher, (long)std::strlen(kPatcher), 0, nullptr);
        ASSERT_NE(top, nullptr);
        box = boxNamed(top, "code");
        ASSERT_NE(box, nullptr);
        t_jbox *sub = (t_jbox *)boxNamed(top, "sub");
        ASSERT_NE(sub, nullptr);
        long index = 0;
        // The subpatcher is reached through the object inside the "sub" box. The test borrows
        // inner and deep from the loaded patcher and frees neither.
        inner = (t_jpatcher *)object_subpatcher(jbox_get_object((object *)sub), &index, nullptr);
        ASSERT_NE(inner, nullptr);
        deep = boxNamed(inner, "deep");
        ASSERT_NE(deep, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT in SetUp has failed, so top can still be
        // null here.
        if (top)
            object_free(top);
    }
    // Walks the patcher's box list and returns the first box whose id matches, or null. b_id is
    // read unchecked, so each box in kPatcher needs an id.
    static object *boxNamed(t_jpatcher *p, const char *id)
    {
        for (t_llelem *e = p->p_boxes->l_head; e; e = e->next)
            if (std::strcmp(((t_jbox *)e->thing)->b_id->s_name, id) == 0)
                return (object *)e->thing;
        return nullptr;
    }
    static std::string saved(object *b)
    {
        t_dictionary *d = dictionary_new();
        object_method(b, gensym("jsave"), d);
        const char *code = nullptr;
        std::string out = dictionary_getstring(d, gensym("code"), &code) == 0 && code ? code : "<none>";
        object_free(d);
        return out;
    }
    // Null once the view has been closed, which the closing test relies on.
    static CodeBoxComponent *component(object *b, object *view) { return codebox_componentforview(b, view); }
    // A null component gives a marker text, so a comparison fails with a readable message instead
    // of crashing.
    static std::string text(CodeBoxComponent *c)
    {
        return c ? c->getTextEditor().getDocument().getAllContent().toStdString() : "<no component>";
    }
    // Dereferences c unchecked: the box must have a component in the view.
    static JedCodeEditorComponent &editor(CodeBoxComponent *c) { return c->getTextEditor().getCodeEditor(); }
    // The patcher's window, its view unlocked (a locked view's editors are read-only).
    object *show(t_jpatcher *p)
    {
        // "vis" opens the window, and the view can be looked up after that. The same call serves
        // to show a patcher again after its view was closed; the result may then be a new view, so
        // components fetched earlier must not be reused.
        object_method(p, gensym("vis"));
        object *v = jpatcher_get_firstview(p);
        if (v)
            object_attr_setlong(v, csym_locked, 0);
        return v;
    }

    t_jpatcher *top = nullptr;
    t_jpatcher *inner = nullptr;
    object *box = nullptr;
    object *deep = nullptr;
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *CodeBoxTest::gui_ = nullptr;

TEST_F(CodeBoxTest, AViewShowsTheCodeAndSavingWritesTheLatestEdit)
{
    EXPECT_EQ(saved(deep), "<none>") << "no code and no view: no \"code\" key";
    EXPECT_EQ(saved(box), "var x = 1;");
    object *view = show(top);
    ASSERT_NE(view, nullptr);
    CodeBoxComponent *c = component(box, view);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(text(c), "var x = 1;");
    EXPECT_FALSE(c->getTextEditor().getDocument().getUndoManager().canUndo()) << "loading is no edit";
    EXPECT_EQ(object_attr_getlong(box, gensym("dirty")), 0);
    // Without this move the text would go in at the start, where the caret stands after loading.
    editor(c).moveCaretToEnd(false);
    editor(c).insertTextAtCaret("\nx += 2;");
    EXPECT_EQ(object_attr_getlong(box, gensym("dirty")), 1);
    // The window is still open and nothing has committed the edit: saving has to fetch the text
    // from the editor itself.
    EXPECT_EQ(saved(box), "var x = 1;\nx += 2;");
    // The saved patcher holds it under "code".
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(jpatcher_appendtodictionary(top, d), 0);
    t_handle h = nullptr;
    // The writer hands back a handle that the caller must free.
    ASSERT_EQ(jsonblob_write((object *)d, &h), 0);
    // In the raw string \n is a backslash and an n, as JSON escapes a line break, not a line break
    // itself.
    EXPECT_NE(std::string(*h).find(R"("code" : "var x = 1;\nx += 2;")"), std::string::npos) << *h;
    sysmem_freehandle(h);
    object_free(d);
    // An empty editor saves an empty text.
    editor(c).selectAll();
    editor(c).insertTextAtCaret("");
    EXPECT_EQ(saved(box), "");
}

TEST_F(CodeBoxTest, ClosingTheWindowOfTheOnlyViewKeepsItsEdit)
{
    object *view = show(inner);
    ASSERT_NE(view, nullptr);
    CodeBoxComponent *c = component(deep, view);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(text(c), "");
    editor(c).insertTextAtCaret("let kept = true;");
    object_method(view, gensym("close"));
    // With the component gone, the text saved next can come from nowhere but the box.
    EXPECT_EQ(component(deep, view), nullptr);
    EXPECT_EQ(saved(deep), "let kept = true;");
    // Shown again, the view loads the kept text.
    object *again = show(inner);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(text(component(deep, again)), "let kept = true;");
}

TEST_F(CodeBoxTest, WithTwoViewsTheLatestEditInEitherIsTheCode)
{
    object *first = show(top);
    ASSERT_NE(first, nullptr);
    // A second view of the same patcher, in a window of its own.
    atom a0;
    atom_setobj(&a0, (object *)top);
    // Made directly with the patcher as its argument, because show() would hand back the first
    // view again.
    object *second = (object *)object_new_typed(csym_nobox, gensym("patcherview"), 1, &a0);
    ASSERT_NE(second, nullptr);
    object_method(second, gensym("vis"));
    object_attr_setlong(second, csym_locked, 0);
    const std::vector<object *> views = {first, second};
    CodeBoxComponent *a = component(box, views[0]);
    CodeBoxComponent *b = component(box, views[1]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    // Each view edits its own document, with its caret at the start. After these two lines a holds
    // "A var x = 1;" and b holds "B var x = 1;", and the later edit wins. Typing "again " in a
    // then gives "A again var x = 1;", with no trace of "B ".
    editor(a).insertTextAtCaret("A ");
    editor(b).insertTextAtCaret("B ");
    EXPECT_EQ(saved(box), "B var x = 1;");
    editor(a).insertTextAtCaret("again ");
    EXPECT_EQ(saved(box), "A again var x = 1;");
    // The view holding the latest edit closes: its text stays the box's.
    object_method(views[0], gensym("close"));
    EXPECT_EQ(saved(box), "A again var x = 1;") << "the closing view's edit is kept";
}

TEST_F(CodeBoxTest, SetcodeReachesEveryViewAndAnEmptyStringEmptiesThem)
{
    object *view = show(top);
    ASSERT_NE(view, nullptr);
    t_string *s = string_new("print(1);");
    object_method(box, gensym("setcode"), s);
    EXPECT_EQ(text(component(box, view)), "print(1);");
    EXPECT_EQ(saved(box), "print(1);");
    // A string made from null stands for no text: the editor is emptied and "code" is saved as "".
    t_string *none = string_new(nullptr);
    object_method(box, gensym("setcode"), none);
    EXPECT_EQ(text(component(box, view)), "");
    EXPECT_EQ(saved(box), "");
    // The test made both strings and still owns them after "setcode", so it frees them.
    object_free(s);
    object_free(none);
}

TEST_F(CodeBoxTest, AnnotationsGivenBeforeAnyViewShowInTheViewsMadeLater)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("line"), 1);
    dictionary_appendstring(d, gensym("msg"), "undefined x");
    atom a, rv;
    atom_setobj(&a, (object *)d);
    object_method_typed(deep, gensym("seterror"), 1, &a, &rv);
    // Freed before any view exists, so the box must hold on to what it needs from the annotation
    // by itself.
    object_free(d);
    object *view = show(inner);
    ASSERT_NE(view, nullptr);
    // This reference belongs to the current view's component. It is not used after "close" below;
    // the later checks fetch the component again.
    JedCodeAnnotationComponent &ac = component(deep, view)->getTextEditor().getAnnotationComponent();
    ASSERT_EQ(ac.getNumAnnotations(), 1);
    EXPECT_EQ(ac.getAnnotation(0)->getMessage(), "undefined x");
    EXPECT_EQ(ac.getAnnotation(0)->getType(), JedCodeAnnotation::error);
    object_method_typed(deep, gensym("clearerrors"), 0, nullptr, &rv);
    EXPECT_EQ(ac.getNumAnnotations(), 0);
    object_method(view, gensym("close"));
    object *again = show(inner);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(component(deep, again)->getTextEditor().getAnnotationComponent().getNumAnnotations(), 0);
    // Arguments that hold no dictionary change nothing.
    atom_setsym(&a, gensym("nothing"));
    object_method_typed(deep, gensym("seterror"), 1, &a, &rv);
    EXPECT_EQ(component(deep, again)->getTextEditor().getAnnotationComponent().getNumAnnotations(), 0);
}

TEST_F(CodeBoxTest, HighlightRangeTakesFourNumbersAndAnEndBeforeTheStartIsEmpty)
{
    atom rv;
    atom four[4];
    // Packs start line, start column, end line and end column, counted from 0.
    auto range = [&](long a, long b, long c, long d) {
        atom_setlong(four, a);
        atom_setlong(four + 1, b);
        atom_setlong(four + 2, c);
        atom_setlong(four + 3, d);
    };
    range(0, 0, 0, 3);
    EXPECT_EQ(object_method_typed(box, gensym("highlight_range"), 4, four, &rv), 0) << "no view: nothing, 0";
    object *view = show(top);
    ASSERT_NE(view, nullptr);
    JedCodeEditorComponent &e = editor(component(box, view));
    t_string *s = string_new("first line\nsecond line");
    object_method(box, gensym("setcode"), s);
    object_free(s);
    range(1, 0, 1, 6);
    object_method_typed(box, gensym("highlight_range"), 4, four, &rv);
    EXPECT_EQ(e.getHighlightedRegion(), juce::Range<int>(11, 17));
    object_method_typed(box, gensym("highlight_range"), 3, four, &rv);
    object_method_typed(box, gensym("highlight_range"), 5, four, &rv);   // (reads past nothing: 5 given)
    EXPECT_EQ(e.getHighlightedRegion(), juce::Range<int>(11, 17)) << "3 or 5 numbers change nothing";
    // The start is 11 + 4 = 15 and the end is position 2. The end is brought up to the start,
    // leaving an empty range at 15 rather than one running backwards.
    range(1, 4, 0, 2);
    object_method_typed(box, gensym("highlight_range"), 4, four, &rv);
    EXPECT_EQ(e.getHighlightedRegion(), juce::Range<int>(15, 15));
    range(0, 0, 0, 5);
    object_method_typed(box, gensym("highlight_range"), 4, four, &rv);
    object_method(box, gensym("clear_highlights"));
    EXPECT_EQ(e.getHighlightedRegion(), juce::Range<int>(0, 0));
}

TEST_F(CodeBoxTest, TheEditMenuFollowsTheFirstViewsEditor)
{
    // The answer comes back in the method's pointer-sized return value, hence the cast through an
    // integer of that size.
    auto enabled = [&](const char *item) {
        return (long)(t_ptr_int)object_method(box, gensym("menuitem_enable"), gensym(item));
    };
    EXPECT_EQ(enabled("selectall"), 0) << "no view";
    object *view = show(top);
    ASSERT_NE(view, nullptr);
    JedCodeEditorComponent &e = editor(component(box, view));
    EXPECT_EQ(enabled("selectall"), 1);
    // Nothing is selected yet, so there is nothing to copy, and loading the text left no step to
    // undo.
    EXPECT_EQ(enabled("bcopy"), 0);
    EXPECT_EQ(enabled("bundo"), 0);
    e.selectAll();
    for (const char *item : {"bcopy", "bcut", "bclear"})
        EXPECT_EQ(enabled(item), 1) << item;
    // Deletes the selected text. That one edit turns "selectall" off, as no text is left, and
    // "bundo" on, while "bredo" waits for an undo.
    e.insertTextAtCaret("");
    EXPECT_EQ(enabled("selectall"), 0) << "an empty document";
    EXPECT_EQ(enabled("bundo"), 1);
    EXPECT_EQ(enabled("bredo"), 0);
    EXPECT_EQ(enabled("something"), 0);
    // The item's name is also the message that performs it: the box passes the undo to the first
    // view's editor, and the deleted text returns.
    object_method(box, gensym("bundo"));
    EXPECT_EQ(text(component(box, view)), "var x = 1;");
    EXPECT_EQ(enabled("bredo"), 1);
}

TEST_F(CodeBoxTest, ALockedViewIsReadOnlyAndCompilingReachesTheOwner)
{
    object *view = show(top);
    ASSERT_NE(view, nullptr);
    CodeBoxComponent *c = component(box, view);
    // The lock is set on the view, yet the editor already made must follow it at once, in both
    // directions.
    object_attr_setlong(view, csym_locked, 1);
    EXPECT_TRUE(editor(c).isReadOnly());
    object_attr_setlong(view, csym_locked, 0);
    EXPECT_FALSE(editor(c).isReadOnly());

    object_method(box, gensym("compile"));
    EXPECT_EQ(s_compiles, 0) << "no owner: nothing";
    object *engine = make_engine();
    codebox_setowner(box, engine);
    object_method(box, gensym("compile"));
    EXPECT_EQ(s_compiles, 1);
    // Ctrl+Return in the editor evaluates: the box compiles.
    EXPECT_TRUE(editor(c).keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ(s_compiles, 2);
    EXPECT_EQ(text(c), "var x = 1;") << "no line break typed";
    // The owner is detached before it is freed, so the box does not keep a pointer to a dead
    // object.
    codebox_setowner(box, nullptr);
    object_free(engine);
}

TEST_F(CodeBoxTest, ClicksInsideTheFrameGoToTheEditorOnlyAwayFromTheBars)
{
    object *view = show(top);
    ASSERT_NE(view, nullptr);
    using Fn = long (*)(object *, object *, t_pt, long);
    // The function is fetched and called through its full signature, because the point travels by
    // value as a struct, which the general method type does not describe.
    auto wants = [&](double x, double y) {
        method m = zgetfn(box, gensym("wantsunlockedinteraction"));
        return reinterpret_cast<Fn>(reinterpret_cast<void *>(m))(box, view, t_pt{x, y}, 0);
    };
    // The box is 300 x 200, margin 4.
    EXPECT_EQ(wants(150, 100), 1);
    // The editor covers x from 4 to 296 and y from 16 to 184. The left edge itself is refused, so
    // 5 is the first x accepted, whereas the top edge at 16 is accepted. On the far sides 296 and
    // 184 are already outside.
    EXPECT_EQ(wants(4, 100), 0);
    EXPECT_EQ(wants(5, 100), 1);
    EXPECT_EQ(wants(296, 100), 0);
    EXPECT_EQ(wants(150, 15), 0);
    EXPECT_EQ(wants(150, 16), 1);
    EXPECT_EQ(wants(150, 184), 0);
    EXPECT_EQ(wants(150, 183), 1);
}

// Needs no fixture: both functions are static and work from the numbers given, without a view. The
// editor's x is the margin times the zoom, rounded, and its y is 16 times the zoom; both are taken
// off twice from the size, with 0 as the floor. At zoom 2 and margin 4 that is x 8, y 32, width
// 300 - 16 = 284 and height 200 - 64 = 136.
TEST(CodeBoxComponentGeometry, TheEditorLiesInsideTheBarsForTheZoomAndMargin)
{
    struct Row {
        int w, h;
        float zoom;
        int margin;
        bool inside;
        juce::Rectangle<int> editor;
    } rows[] = {
        {300, 200, 1.0f, 4, false, {4, 16, 292, 168}},
        {300, 200, 2.0f, 4, false, {8, 32, 284, 136}},
        {10, 20, 1.0f, 4, false, {4, 16, 2, 0}},       // smaller than the bars: never negative
        {4, 8, 2.0f, 4, false, {8, 32, 0, 0}},
        {300, 200, 1.0f, 4, true, {4, 0, 292, 200}},   // in a sidebar: the full height
        {300, 200, 1.5f, 3, false, {5, 24, 290, 152}},  // 3 x 1.5 rounds to 5 (4.5 away from zero)
    };
    for (const Row &r : rows)
        EXPECT_EQ(CodeBoxComponent::editorBounds(r.w, r.h, r.zoom, r.margin, r.inside), r.editor)
            << r.w << "x" << r.h << " zoom " << r.zoom;
    // The button is 0.8 x 17 = 13.6 wide and its top is at 200 - 13.6 = 186.4, inside the bottom
    // bar, which starts at 184. These are fractions, so they are compared as floats with a
    // tolerance.
    const juce::Rectangle<float> b = CodeBoxComponent::buttonArea(300, 200, 1.0f);
    EXPECT_FLOAT_EQ(b.getX(), 10.0f);
    EXPECT_FLOAT_EQ(b.getY(), 200.0f - 0.8f * 17.0f);
    EXPECT_FLOAT_EQ(b.getWidth(), 0.8f * 17.0f);
}

} // namespace
} // namespace codebox_tests
