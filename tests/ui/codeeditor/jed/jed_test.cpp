// The text-editor object without a user: file suffixes choose the colouring (case matters, ".cp" is C++, an
// owner decides over any name); text goes in and out in UTF-8 and Mac Roman and refuses invalid bytes;
// "dirty" follows the document back to its save point, block indents included; saving writes the text and
// tells the owner, and a save that cannot create its file answers -1 and changes nothing (its name, title,
// "dirty" and the old file stay); the owner protocol (edsave, edclose with the final text, okclose, getsyntax,
// commands and enabling asked of the owner first); find with wrap and go to line through the find bar's
// messages; errors kept over a rebuild for another syntax; window positions remembered by title; the font of
// the last editor applied is the next one's; files and old binary patchers open in editors of their own.
#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/toolfile.h"
#include "platform/platform_files.h"
#include "postcapture.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedFrameComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/codeeditor/jed/jed.h"
#include "ui/codeeditor/tokenisers/ExprCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/JSCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/PlixCPlusPlusCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/PlixLuaCodeTokeniser.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/windows/window/jwind.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace jed_tests {
namespace {

// ---- a client of the editor protocol ----

struct Owner {
    object ob;
};

struct OwnerLog {
    std::string closedText;
    long closedLength = -1;
    int closes = 0;
    std::vector<std::string> didsave;
    long edsaveAnswer = 0;
    std::string edsaved;
    short okcloseAnswer = -1;   // -1: leave the editor's answer
    symbol *syntax = nullptr;
    long selectallDone = 0;
    int selectallCalls = 0;
};
OwnerLog s_log;
plixclass *s_ownerclass = nullptr;

void *jed_owner_new() { return object_alloc(s_ownerclass); }
void owner_edclose(Owner *, char **h, long length, object *)
{
    s_log.closes++;
    s_log.closedText = h && *h ? std::string(*h, (size_t)length) : std::string();
    s_log.closedLength = length;
}
void owner_eddidsave(Owner *, const char *name, short) { s_log.didsave.push_back(name ? name : ""); }
long owner_edsave(Owner *, char **h, long length, const char *, short)
{
    s_log.edsaved = h && *h ? std::string(*h, (size_t)length) : std::string();
    return s_log.edsaveAnswer;
}
void owner_okclose(Owner *, char *, short *answer)
{
    if (s_log.okcloseAnswer >= 0)
        *answer = s_log.okcloseAnswer;
}
void *owner_getsyntax(Owner *, symbol **out, object *)
{
    if (out && s_log.syntax)
        *out = s_log.syntax;
    return nullptr;
}
t_plixerr owner_selectall(Owner *, symbol *, long, atom *, atom *rv)
{
    s_log.selectallCalls++;
    atom_setlong(rv, s_log.selectallDone);
    return PLIX_ERR_NONE;
}

object *make_owner()
{
    if (!s_ownerclass) {
        plixclass *c = class_new("jedtest.owner", PLIX_METHOD(jed_owner_new), nullptr, (long)sizeof(Owner), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(owner_edclose), "edclose", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(owner_eddidsave), "eddidsave", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(owner_edsave), "edsave", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(owner_okclose), "okclose", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(owner_getsyntax), "getsyntax", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(owner_selectall), "selectall", A_GIMMEBACK, 0);
        class_register(csym_nobox, c);
        s_ownerclass = c;
    }
    object *o = (object *)object_new(csym_nobox, gensym("jedtest.owner"));
    object_register(csym_nobox, nullptr, o);
    return o;
}

// A path name of the system's form as the file system writes it.
std::string native(symbol *s)
{
    char out[MAX_PATH_CHARS] = "";
    path_nameconform(s ? s->s_name : "", out, PATH_STYLE_NATIVE, PATH_TYPE_BOOT);
    return out;
}

std::string jed_read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class JedObject : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        jed_initclass();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        s_log = OwnerLog();
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-jed-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root = pattern;
        char file[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname(root.c_str(), &folder, file), 0);
    }
    void TearDown() override
    {
        for (object *o : made)
            if (o)
                object_free(o);
        // Editors the code under test opened itself.
        std::vector<object *> left;
        jwind_iterate(
            [](object *owner, void *v, t_jwind *) -> long {
                if (owner && object_classname(owner) == gensym("jed"))
                    static_cast<std::vector<object *> *>(v)->push_back(owner);
                return 0;
            },
            &left);
        for (object *o : left)
            object_free(o);
        platform_files_removetree(root.c_str());
    }
    object *editor(object *owner = nullptr)
    {
        object *e = jed_new(owner, 1);   // hidden: no window needed here
        made.push_back(e);
        return e;
    }
    void forget(object *e)
    {
        for (object *&o : made)
            if (o == e)
                o = nullptr;
    }
    static JedTextEditor &text(object *e) { return *jed_gettexteditor(e); }
    static std::string content(object *e) { return text(e).getDocument().getAllContent().toStdString(); }
    static long dirty(object *e) { return object_attr_getlong(e, gensym("dirty")); }
    static long settext(object *e, const char *t, const char *enc)
    {
        return (long)(t_ptr_int)object_method(e, gensym("settext"), t, enc ? gensym(enc) : nullptr);
    }

    std::string root;
    short folder = 0;
    std::vector<object *> made;
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *JedObject::gui_ = nullptr;

TEST_F(JedObject, SuffixesChooseTheColouringWithCaseAndAnOwnerDecidesOverAnyName)
{
    struct Row {
        const char *name;
        const char *syntax;
    } rows[] = {
        {"a.cp", ".cpp"}, {"a.cpp", ".cpp"}, {"a.js", ".js"}, {"a.lua", ".lua"}, {"a.kolvoexpr", ".kolvoexpr"},
        {"a.JS", ""}, {"a.txt", ""}, {"noext", ""}, {"a.b.js", ".js"}, {"a.js.txt", ""},
    };
    object *e = editor();
    for (const Row &r : rows) {
        object_method(e, gensym("filename"), r.name, (void *)(t_ptr_int)folder);
        EXPECT_EQ(std::string(object_attr_getsym(e, gensym("syntax"))->s_name), r.syntax) << r.name;
    }
    // The tokeniser follows the syntax of a rebuilt editor.
    object_method(e, gensym("filename"), "x.lua", (void *)(t_ptr_int)folder);
    object_method(e, gensym("saveto"), "x.lua", (void *)(t_ptr_int)folder);
    EXPECT_NE(dynamic_cast<PlixLuaCodeTokeniser *>(text(e).getTokeniser()), nullptr);
    object_method(e, gensym("saveto"), "y.kolvoexpr", (void *)(t_ptr_int)folder);
    EXPECT_NE(dynamic_cast<ExprCodeTokeniser *>(text(e).getTokeniser()), nullptr);
    object_method(e, gensym("saveto"), "y.cp", (void *)(t_ptr_int)folder);
    EXPECT_NE(dynamic_cast<PlixCPlusPlusCodeTokeniser *>(text(e).getTokeniser()), nullptr);
    object_method(e, gensym("saveto"), "y.txt", (void *)(t_ptr_int)folder);
    EXPECT_EQ(text(e).getTokeniser(), nullptr);

    object *owner = make_owner();
    s_log.syntax = gensym(".js");
    object *o = editor(owner);
    object_method(o, gensym("filename"), "plain.txt", (void *)(t_ptr_int)folder);
    EXPECT_EQ(object_attr_getsym(o, gensym("syntax")), gensym(".js"));
    EXPECT_NE(dynamic_cast<JSCodeTokeniser *>(text(o).getTokeniser()), nullptr) << "made with the owner's syntax";
    object_free(o);
    forget(o);
    object_free(owner);
}

TEST_F(JedObject, TextGoesInAndOutAndInvalidBytesAreRefused)
{
    object *e = editor();
    EXPECT_EQ(settext(e, "caf\xc3\xa9\nline", "utf-8"), 0);
    EXPECT_EQ(content(e), "caf\xc3\xa9\nline");
    EXPECT_EQ(dirty(e), 0);
    char *out = nullptr;
    ASSERT_EQ(object_method(e, gensym("gettext"), &out), nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "caf\xc3\xa9\nline");
    sysmem_freeptr(out);
    // No encoding: bytes that are not UTF-8 are read as Mac Roman (0x8e is e acute there).
    EXPECT_EQ(settext(e, "caf\x8e", nullptr), 0);
    EXPECT_EQ(content(e), "caf\xc3\xa9");
    // Given as UTF-8 but not: refused, nothing changed.
    {
        PostCapture cap;
        EXPECT_EQ(settext(e, "bad\xff\xfe", "utf-8"), -1);
        EXPECT_NE(cap.text().find("invalid text data, could not display in editor window"), std::string::npos);
    }
    EXPECT_EQ(content(e), "caf\xc3\xa9");
    // Inserted text is an edit: dirty, and undoing it is clean again.
    text(e).setCaretPosition(3);
    EXPECT_EQ(object_method(e, gensym("inserttext"), "E", gensym("utf-8")), nullptr);
    EXPECT_EQ(content(e), "cafE\xc3\xa9");
    EXPECT_EQ(dirty(e), 1);
    text(e).getCodeEditor().undo();
    EXPECT_EQ(content(e), "caf\xc3\xa9");
    EXPECT_EQ(dirty(e), 0);
    // Line breaks made uniform as one undoable edit.
    settext(e, "a\r\nb\rc\n", "utf-8");
    object_method(e, gensym("normalize"));
    EXPECT_EQ(content(e), "a\nb\nc\n");
    EXPECT_EQ(dirty(e), 1);
    text(e).getCodeEditor().undo();
    EXPECT_EQ(content(e), "a\r\nb\rc\n");
    // A block indent marks the editor dirty too (its change is no insertion or deletion).
    settext(e, "x\ny", "utf-8");
    EXPECT_EQ(dirty(e), 0);
    text(e).getCodeEditor().blockIndent(true);
    EXPECT_EQ(content(e), "\tx\ny");
    EXPECT_EQ(dirty(e), 1);
    // Its undo too: clean again.
    text(e).getCodeEditor().undo();
    EXPECT_EQ(content(e), "x\ny");
    EXPECT_EQ(dirty(e), 0);
}

TEST_F(JedObject, SavingWritesTheTextAndAFailedSaveChangesNothing)
{
    object *owner = make_owner();
    object *e = editor(owner);
    settext(e, "first", "utf-8");
    ASSERT_EQ(object_method(e, gensym("saveto"), "notes.txt", (void *)(t_ptr_int)folder), nullptr);
    EXPECT_EQ(jed_read_file(root + "/notes.txt"), "first");
    EXPECT_EQ(std::string(object_attr_getsym(e, gensym("title"))->s_name), "notes.txt");
    EXPECT_EQ(native(object_attr_getsym(e, gensym("filepath"))), root + "/notes.txt");
    EXPECT_EQ(s_log.didsave, std::vector<std::string>{"notes.txt"});

    // A folder that is a plain file by now: the file cannot be made, whoever runs the test.
    const std::string sub = root + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    short subfolder = 0;
    char file[MAX_PATH_CHARS] = {0};
    ASSERT_EQ(path_frompathname(sub.c_str(), &subfolder, file), 0);
    ASSERT_EQ(rmdir(sub.c_str()), 0);
    std::ofstream(sub) << "a plain file";
    text(e).getCodeEditor().insertTextAtCaret("more ");
    ASSERT_EQ(dirty(e), 1);
    {
        PostCapture cap;
        EXPECT_EQ((long)(t_ptr_int)object_method(e, gensym("saveto"), "other.txt", (void *)(t_ptr_int)subfolder), -1);
        EXPECT_NE(cap.text().find("other.txt: error -1 creating file"), std::string::npos) << cap.text();
    }
    EXPECT_EQ(dirty(e), 1) << "a failed save leaves the changes unsaved";
    EXPECT_EQ(std::string(object_attr_getsym(e, gensym("title"))->s_name), "notes.txt");
    EXPECT_EQ(std::string(object_attr_getsym(e, gensym("filename"))->s_name), "notes.txt");
    EXPECT_EQ(s_log.didsave.size(), 1u) << "no eddidsave for a failed save";
    EXPECT_EQ(jed_read_file(sub), "a plain file");
    EXPECT_EQ(jed_read_file(root + "/notes.txt"), "first");

    // An owner that saves itself: no file written, and the editor is clean.
    s_log.edsaveAnswer = 1;
    EXPECT_EQ(object_method(e, gensym("saveto"), "owned.txt", (void *)(t_ptr_int)folder), nullptr);
    EXPECT_EQ(s_log.edsaved, "more first");
    EXPECT_FALSE(std::ifstream(root + "/owned.txt").good());
    EXPECT_EQ(dirty(e), 0);
    EXPECT_EQ(s_log.didsave.back(), "owned.txt");

    // The owner hears the final text as the editor goes.
    text(e).getCodeEditor().insertTextAtCaret("last ");
    object_free(e);
    forget(e);
    EXPECT_EQ(s_log.closes, 1);
    EXPECT_EQ(s_log.closedText, "more last first");
    EXPECT_EQ(s_log.closedLength, 15);
    object_free(owner);
}

TEST_F(JedObject, OkcloseAnswersScratchAndTheOwnerHasTheLastWord)
{
    object *owner = make_owner();
    object *e = editor(owner);
    char prompt[256] = "Save?";
    short answer = -5;
    object_method(e, gensym("okclose"), prompt, &answer);
    EXPECT_EQ(answer, 0);
    object_attr_setchar(e, gensym("scratch"), 1);
    object_method(e, gensym("okclose"), prompt, &answer);
    EXPECT_EQ(answer, 3);
    s_log.okcloseAnswer = 4;
    object_method(e, gensym("okclose"), prompt, &answer);
    EXPECT_EQ(answer, 4) << "the owner may keep the window open";
    object_free(e);
    forget(e);
    object_free(owner);
}

TEST_F(JedObject, CommandsGoToTheOwnerFirstWhenItSaysItDidThem)
{
    object *owner = make_owner();
    object *e = editor(owner);
    settext(e, "abc", "utf-8");
    atom rv;
    // The owner answers but leaves a zero result: the editor's own Select All runs as well.
    object_method_typed(e, gensym("selectall"), 0, nullptr, &rv);
    EXPECT_EQ(s_log.selectallCalls, 1);
    EXPECT_EQ(text(e).getCodeEditor().getHighlightedRegion(), juce::Range<int>(0, 3));
    text(e).setCaretPosition(1);
    s_log.selectallDone = 1;
    object_method_typed(e, gensym("selectall"), 0, nullptr, &rv);
    EXPECT_EQ(s_log.selectallCalls, 2);
    EXPECT_TRUE(text(e).getCodeEditor().getHighlightedRegion().isEmpty()) << "the owner did it";
    // Enabling: copy follows the selection, undo the history.
    EXPECT_EQ(object_method(e, csym_updatecommand, gensym("copy")), nullptr);
    text(e).getCodeEditor().selectAll();
    EXPECT_NE(object_method(e, csym_updatecommand, gensym("copy")), nullptr);
    EXPECT_EQ(object_method(e, csym_updatecommand, gensym("undo")), nullptr);
    text(e).getCodeEditor().insertTextAtCaret("z");
    EXPECT_NE(object_method(e, csym_updatecommand, gensym("undo")), nullptr);
    EXPECT_NE(object_method(e, csym_updatecommand, gensym("find")), nullptr);
    object_free(e);
    forget(e);
    object_free(owner);
}

TEST_F(JedObject, FindWrapsAndGoToLineSelectsTheLine)
{
    object *e = editor();
    const std::string longline(1500, 'w');
    settext(e, ("alpha Beta\ngamma beta\n" + longline + "\nend").c_str(), "utf-8");
    FindComponent *bar = jed_getframe(e)->getFindBar();
    ASSERT_NE(bar, nullptr);
    JedCodeEditorComponent &ed = text(e).getCodeEditor();
    atom rv;
    object_method_typed(e, gensym("find"), 0, nullptr, &rv);
    EXPECT_TRUE(bar->isVisible());
    bar->setFindText("beta");
    object_method(e, gensym("findnextclicked"));
    EXPECT_EQ(ed.getHighlightedRegion(), juce::Range<int>(6, 10));
    object_method(e, gensym("findreturnkeypressed"));
    EXPECT_EQ(ed.getHighlightedRegion(), juce::Range<int>(17, 21));
    object_method(e, gensym("findnextclicked"));
    EXPECT_EQ(ed.getHighlightedRegion(), juce::Range<int>(6, 10)) << "wraps to the first";
    object_method(e, gensym("findprevclicked"));
    EXPECT_EQ(ed.getHighlightedRegion(), juce::Range<int>(17, 21)) << "from the first match back to the last";
    bar->setFindText("absent");
    object_method(e, gensym("findnextclicked"));
    EXPECT_EQ(ed.getHighlightedRegion(), juce::Range<int>(17, 21)) << "nothing found: the selection stays";
    object_method(e, gensym("finddoneclicked"));
    EXPECT_FALSE(bar->isVisible());

    for (long n : {0L, 1L}) {
        object_method(e, gensym("selectline"), (void *)(t_ptr_int)n);
        EXPECT_EQ(ed.getHighlightedRegion(), juce::Range<int>(0, 10)) << n;
    }
    object_method(e, gensym("selectline"), (void *)(t_ptr_int)2);
    EXPECT_EQ(ed.getHighlightedRegion(), juce::Range<int>(11, 21));
    object_method(e, gensym("selectline"), (void *)(t_ptr_int)3);
    EXPECT_EQ(ed.getHighlightedRegion(), juce::Range<int>(22, 1022)) << "a long line up to index 1000 only";
}

TEST_F(JedObject, ErrorsAreKeptOverARebuildAndClearedOnRequest)
{
    object *e = editor();
    settext(e, "var x = 1;\nvar y = ;\n", "utf-8");
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym("warning"));
    dictionary_appendlong(d, gensym("line"), 2);
    dictionary_appendstring(d, gensym("msg"), "unexpected ;");
    atom a, rv;
    atom_setobj(&a, (object *)d);
    object_method_typed(e, gensym("seterror"), 1, &a, &rv);
    object_free(d);   // the editor keeps its own copy
    ASSERT_EQ(text(e).getAnnotationComponent().getNumAnnotations(), 1);
    EXPECT_EQ(text(e).getAnnotationComponent().getAnnotation(0)->getType(), JedCodeAnnotation::warning);
    // Saving under ".js" rebuilds the editor with another colouring: the annotation comes back, the undo
    // history does not.
    text(e).getCodeEditor().insertTextAtCaret("// ");
    object_method(e, gensym("saveto"), "code.js", (void *)(t_ptr_int)folder);
    ASSERT_NE(dynamic_cast<JSCodeTokeniser *>(text(e).getTokeniser()), nullptr);
    ASSERT_EQ(text(e).getAnnotationComponent().getNumAnnotations(), 1);
    EXPECT_EQ(text(e).getAnnotationComponent().getAnnotation(0)->getMessage(), "unexpected ;");
    EXPECT_EQ(text(e).getAnnotationComponent().getAnnotation(0)->getLine(), 2);
    EXPECT_FALSE(text(e).getDocument().getUndoManager().canUndo());
    EXPECT_EQ(content(e), "// var x = 1;\nvar y = ;\n");
    object_method_typed(e, gensym("clearerrors"), 0, nullptr, &rv);
    EXPECT_EQ(text(e).getAnnotationComponent().getNumAnnotations(), 0);
    object_method(e, gensym("saveto"), "code.lua", (void *)(t_ptr_int)folder);
    EXPECT_EQ(text(e).getAnnotationComponent().getNumAnnotations(), 0) << "cleared errors stay cleared";
    // Arguments that hold no dictionary change nothing: a number, nothing, another kind of object.
    atom_setlong(&a, 7);
    object_method_typed(e, gensym("seterror"), 1, &a, &rv);
    object_method_typed(e, gensym("seterror"), 0, nullptr, &rv);
    t_string *notadict = string_new("line 1");
    atom_setobj(&a, (object *)notadict);
    object_method_typed(e, gensym("seterror"), 1, &a, &rv);
    object_free(notadict);
    EXPECT_EQ(text(e).getAnnotationComponent().getNumAnnotations(), 0);
}

TEST_F(JedObject, TheLastFontAppliedIsTheNextEditorsAndThePreferences)
{
    object *e = editor();
    object_attr_setsym(e, gensym("fontname"), gensym("DejaVu Sans Mono"));
    object_attr_setfloat(e, gensym("fontsize"), 17.0);
    object_method(e, gensym("fontinfochanged"));
    object *next = editor();
    EXPECT_EQ(object_attr_getfloat(next, gensym("fontsize")), 17.0);
    EXPECT_EQ(object_attr_getsym(next, gensym("fontname")), gensym("DejaVu Sans Mono"));
    object *prefs = csym_plix->s_thing;
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(object_attr_getfloat(prefs, gensym("jed_fontsize")), 17.0);
    object_attr_setfloat(e, gensym("fontsize"), 12.0);
    object_method(e, gensym("fontinfochanged"));
    EXPECT_EQ(object_attr_getfloat(prefs, gensym("jed_fontsize")), 12.0);
    EXPECT_EQ(object_attr_getlong(e, gensym("fontpanel_isfixedwidth")), 1);
}

// The editor a window shows under that title, or null.
object *editor_titled(const char *title)
{
    struct Seek {
        const char *title;
        object *found;
    } seek{title, nullptr};
    jwind_iterate(
        [](object *owner, void *v, t_jwind *) -> long {
            auto *k = static_cast<Seek *>(v);
            if (owner && object_classname(owner) == gensym("jed") &&
                std::strcmp(object_attr_getsym(owner, gensym("title"))->s_name, k->title) == 0) {
                k->found = owner;
                return 1;
            }
            return 0;
        },
        &seek);
    return seek.found;
}

TEST_F(JedObject, FilesOpenInEditorsOfTheirOwn)
{
    std::ofstream(root + "/script.js") << "var a = 1;\n";
    ASSERT_EQ(jed_openfile("script.js", folder), 0);
    object *js = editor_titled("script.js");
    ASSERT_NE(js, nullptr);
    EXPECT_EQ(content(js), "var a = 1;\n");
    EXPECT_EQ(object_attr_getsym(js, gensym("syntax")), gensym(".js"));
    EXPECT_EQ(dirty(js), 0);
    EXPECT_EQ(native(object_attr_getsym(js, gensym("filepath"))), root + "/script.js");

    // An old binary patcher opens as its message text: under its own name when that could be a text file,
    // else untitled, so that Save never writes text over the binary file.
    t_binbuf *b = binbuf_new();
    ASSERT_NE(b, nullptr);
    char src[] = "#N vpatcher 10 10 200 200;\n#P newex 20 20 40 0 + 1;";
    char *cursor = src;
    ASSERT_EQ(binbuf_text(b, &cursor, (long)std::strlen(src)), 0);
    for (const char *name : {"old.qxb", "old", "old.pat"})
        ASSERT_EQ(binbuf_write(b, name, folder, 1), 0);
    object_free(b);
    for (const char *name : {"old.qxb", "old", "old.pat"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(jed_openfile(name, folder), 0);
    }
    object *bare = editor_titled("old");
    ASSERT_NE(bare, nullptr) << "a name without a suffix could be a text file";
    EXPECT_NE(content(bare).find("newex 20 20 40 0 + 1"), std::string::npos) << content(bare);
    EXPECT_NE(editor_titled("old.pat"), nullptr) << "\".pat\" may be a text patcher";
    EXPECT_EQ(editor_titled("old.qxb"), nullptr) << "a binary patcher's own suffix opens untitled";

    PostCapture cap;
    EXPECT_EQ(jed_openfile("missing.txt", folder), -1);
    EXPECT_NE(cap.text().find("missing.txt"), std::string::npos) << cap.text();
}

} // namespace
} // namespace jed_tests
