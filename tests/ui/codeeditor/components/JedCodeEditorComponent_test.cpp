// The editor component of editor windows and code boxes: Return indents after a brace and by the line's
// leading tabs only in a tokenised editor with nothing but blanks after the caret; Ctrl+Return evaluates
// (listeners last added first, one removed meanwhile not called) and types nothing; the token around a position
// is a name or a number; Ctrl+V and Shift+Insert paste through the owning object, and pasted compressed patcher
// text goes in expanded; the status line reads the caret's line and the owner's error status, whose line number
// a click selects.
#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "data/compression.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedFrameComponent.h"
#include "ui/codeeditor/components/JedLineComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/codeeditor/jed/jed.h"
#include "ui/codeeditor/tokenisers/JSCodeTokeniser.h"
#include "ui/services/clipboard/clipboard.h"

#include <cstring>
#include <string>
#include <vector>

namespace JedCodeEditorComponent_tests {
namespace {

// Records the order in which the editor calls its listeners: each instance appends its id to a
// shared log, then may take another listener out while the editor is still going round its list.
struct Heard : JedCodeEditorComponent::JedListener {
    Heard(std::vector<int> &log, int id) : log(log), id(id) {}
    void evaluate() override
    {
        log.push_back(id);
        // Runs inside the editor's own callback loop, so the list changes under it. The editor
        // pointer must be set before remove is, as it is used here unchecked.
        if (remove)
            editor->removeListener(remove);
    }
    std::vector<int> &log;
    int id;
    JedCodeEditorComponent *editor = nullptr;
    JedListener *remove = nullptr;
};

// Holds one document and one tokeniser for the editors that make() builds. Those editors refer to
// both, so a test keeps them as locals, which go before the fixture's members do.
class JedEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // JUCE must be up before a component exists, and jed_initclass() must have run before the
        // tests that call jed_new().
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        jed_initclass();
        clipboard_usememory(1);
    }
    static void TearDownTestSuite()
    {
        // Puts the clipboard switch back to 0, so that suites run later in the same process do not
        // inherit this one's setting.
        clipboard_usememory(0);
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // A CodeDocument starts with CR LF as its line break; the tables below expect Return to
        // add a single line feed.
        doc.setNewLineCharacters("\n");
        js = std::make_unique<JSCodeTokeniser>();
    }
    // A null tokeniser gives the plain editor, in which Return must not indent.
    std::unique_ptr<JedCodeEditorComponent> make(bool tokenised)
    {
        auto e = std::make_unique<JedCodeEditorComponent>(doc, tokenised ? js.get() : nullptr);
        e->setSize(400, 200);
        return e;
    }
    std::string text() { return doc.getAllContent().toStdString(); }
    juce::CodeDocument doc;
    std::unique_ptr<JSCodeTokeniser> js;
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *JedEditor::gui_ = nullptr;

const juce::KeyPress kReturn(juce::KeyPress::returnKey, 0, 0);

// Expected tabs are the line's leading tabs plus its opening braces: "\tif (x) {" has one of each,
// so the new line gets two. With "one two" split at 3, text follows the caret and only the break
// goes in. In "\tx   " split at 2 only blanks follow, so one tab goes in ahead of them.
TEST_F(JedEditor, ReturnIndentsAfterABraceInATokenisedEditorOnly)
{
    struct Row {
        bool tokenised;
        const char *before;
        int caretLine, caretIndex;
        const char *after;
    } rows[] = {
        {true, "\tif (x) {", 0, 9, "\tif (x) {\n\t\t"},
        {true, "\tif (x) {\nnext", 0, 9, "\tif (x) {\n\t\t\nnext"},
        {true, "a { b {", 0, 7, "a { b {\n\t\t"},
        {true, "  spaced", 0, 8, "  spaced\n"},
        {true, "one two", 0, 3, "one\n two"},
        {true, "\tx   ", 0, 2, "\tx\n\t   "},
        {false, "\tif (x) {", 0, 9, "\tif (x) {\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.before);
        auto e = make(r.tokenised);
        doc.replaceAllContent(r.before);
        e->moveCaretTo(juce::CodeDocument::Position(doc, r.caretLine, r.caretIndex), false);
        ASSERT_TRUE(e->keyPressed(kReturn));
        EXPECT_EQ(text(), r.after);
        // Break and tabs must come back out together, and the undo must stop at the loaded text: a
        // step that also took in replaceAllContent() would fail the row.
        e->undo();
        EXPECT_EQ(text(), r.before) << "one undo step";
    }
}

TEST_F(JedEditor, CtrlReturnEvaluatesAndTypesNothing)
{
    auto e = make(true);
    doc.replaceAllContent("x");
    std::vector<int> log;
    Heard a(log, 1), b(log, 2), c(log, 3);
    for (Heard *h : {&a, &b, &c})
        h->editor = e.get();
    e->addListener(&a);
    e->addListener(&b);
    e->addListener(&b);   // once only
    e->addListener(&c);
    c.remove = &a;         // the last added runs first and takes the first out
    ASSERT_TRUE(e->keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0)));
    // The calls run c, b, a. c logs 3 and removes a, b logs 2 once although it was added twice,
    // and a is gone before its turn.
    EXPECT_EQ(log, (std::vector<int>{3, 2}));
    EXPECT_EQ(text(), "x");
}

TEST_F(JedEditor, TheTokenAroundAPositionIsANameOrANumber)
{
    auto e = make(true);
    doc.replaceAllContent("obj.method(3.25, _x)");
    struct Row {
        int index;
        const char *token;
    } rows[] = {{1, "obj"}, {6, "method"}, {12, "3.25"}, {18, "_x"}};
    for (const Row &r : rows) {
        // The end position carries the index in, and detectToken() moves both positions to the
        // token's bounds. Index 12 is the point inside 3.25, which must not split the number.
        juce::CodeDocument::Position start(doc, 0), end(doc, 0, r.index);
        e->detectToken(start, end);
        EXPECT_EQ(doc.getTextBetween(start, end).toStdString(), r.token) << r.index;
    }
}

TEST_F(JedEditor, PasteGoesThroughTheOwnerAndExpandsCompressedPatcherText)
{
    // This editor has no owner; the paste has to work through the editor object alone.
    object *editorObject = jed_new(nullptr, 1);
    ASSERT_NE(editorObject, nullptr);
    JedTextEditor *t = jed_gettexteditor(editorObject);
    JedCodeEditorComponent &e = t->getCodeEditor();
    auto *clip = (object *)object_new(csym_nobox, csym_clipboard);
    ASSERT_NE(clip, nullptr);
    const std::string json = R"({"patcher": {"boxes": []}})";
    const std::string packed = plix_compression::compress(json.c_str(), (long)json.size(), true);
    ASSERT_FALSE(packed.empty());
    ASSERT_EQ(clipboard_setdata(clip, (long)packed.size(), CLIPBOARD_TEXT, packed.data()), 0);
    ASSERT_TRUE(e.keyPressed(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0)));
    // The document must hold the original JSON and not the packed text that was on the clipboard.
    EXPECT_EQ(t->getDocument().getAllContent().toStdString(), json);
    const std::string plain = "plain words";
    ASSERT_EQ(clipboard_setdata(clip, (long)plain.size(), CLIPBOARD_TEXT, plain.data()), 0);
    ASSERT_TRUE(e.keyPressed(juce::KeyPress(juce::KeyPress::insertKey, juce::ModifierKeys::shiftModifier, 0)));
    // The first paste leaves the caret after its text, so the second one is appended.
    EXPECT_EQ(t->getDocument().getAllContent().toStdString(), json + plain);
    // Ctrl+Shift+V is no paste key of the editor's: it goes on to the window.
    EXPECT_FALSE(e.keyPressed(juce::KeyPress('v', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    object_free(clip);
    object_free(editorObject);
}

// The status line of an editor window with an owner that gives an error status.
char s_status[128] = "";
plixclass *s_statusOwner = nullptr;
void *owner_new() { return object_alloc(s_statusOwner); }
// Hands out the static buffer itself, not a copy, so a test changes the owner's answer by writing
// to s_status. Texts must fit its 128 bytes with the closing zero.
void owner_status(object *, char **out)
{
    if (out)
        *out = s_status;
}

TEST_F(JedEditor, TheStatusLineShowsTheLinesAndItsErrorStatusSelectsALine)
{
    // The class stays registered for the life of the process, so a repeated run of this test must
    // not register it again.
    if (!s_statusOwner) {
        s_statusOwner = class_new("jedtest.statusowner", PLIX_METHOD(owner_new), nullptr, (long)sizeof(object), nullptr, 0);
        class_addmethod(s_statusOwner, PLIX_METHOD(owner_status), "geterrorstatus", A_CANT, 0);
        class_register(csym_nobox, s_statusOwner);
    }
    object *owner = (object *)object_new(csym_nobox, gensym("jedtest.statusowner"));
    object_register(csym_nobox, nullptr, owner);
    object *editorObject = jed_new(owner, 1);
    ASSERT_NE(editorObject, nullptr);
    JedLineComponent *status = jed_getframe(editorObject)->getLineComponent();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->lineStatusText(), "Insertion Point Line: 1");
    object_method(editorObject, gensym("settext"), "a\nb\nc\nd", gensym("utf-8"));
    std::strcpy(s_status, "error at line 3: unexpected");
    EXPECT_EQ(status->getErrorStatus(), "error at line 3: unexpected");
    status->selectErrorStatusLine();
    JedCodeEditorComponent &e = jed_gettexteditor(editorObject)->getCodeEditor();
    EXPECT_EQ(e.getHighlightedRegion(), juce::Range<int>(4, 5));
    EXPECT_TRUE(status->getCaretPosition()) << "the caret's line changed";
    EXPECT_EQ(status->lineStatusText(), "Insertion Point Line: 3");
    std::strcpy(s_status, "ends in line");
    status->selectErrorStatusLine();
    // No number follows "line", so there is no line to go to and the earlier selection has to
    // stay.
    EXPECT_EQ(e.getHighlightedRegion(), juce::Range<int>(4, 5)) << "nothing read past the text";
    // Over half the bar: the whole bar.
    status->setSize(200, 20);
    EXPECT_EQ(status->errorStatusWidth("a status far longer than half of the bar it is shown in"), 200);
    // The editor goes first, because it asks its owner for the error status and the owner has to
    // outlive it.
    object_free(editorObject);
    object_free(owner);
}

} // namespace
} // namespace JedCodeEditorComponent_tests
