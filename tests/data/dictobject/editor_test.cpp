// The dict object's editor window through a stand-in text editor of class "jed": the JSON text shown, the
// editor shown again rather than refreshed while it exists, the text read back when the window closes (the
// alert's buttons deciding on text that is not JSON), and the file followed after the editor saved it.
#include <gtest/gtest.h>

#include "dictfiles_helper.h"
#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TestEditor {
    object ob;
    object *owner;
    symbol *title;
    char scratch;
    char visible;
    object *wind;
    std::string *text;       /* what "gettext" hands out */
    std::vector<std::string> *calls;
};

plixclass *s_jed;
TestEditor *g_editor; /* the last editor made */

void *jed_new(object *owner)
{
    auto *x = (TestEditor *)object_alloc(s_jed);
    x->owner = owner;
    x->text = new std::string;
    x->calls = new std::vector<std::string>;
    g_editor = x;
    return x;
}

void jed_free(TestEditor *x)
{
    delete x->text;
    delete x->calls;
    if (g_editor == x)
        g_editor = nullptr;
}

void jed_settext(TestEditor *x, const char *text, symbol *enc)
{
    *x->text = text;
    x->calls->push_back(std::string("settext ") + enc->s_name);
}

void jed_filename(TestEditor *x, const char *name, t_ptr_int path)
{
    x->calls->push_back(std::string("filename ") + name + " " + std::to_string((long)path));
}

void jed_openwindow(TestEditor *x) { x->calls->push_back("openwindow"); }
void jed_wclose(TestEditor *x) { x->calls->push_back("wclose"); }

void jed_gettext(TestEditor *x, char **out)
{
    *out = (char *)sysmem_newptr((t_ptr_size)x->text->size() + 1);
    std::memcpy(*out, x->text->c_str(), x->text->size() + 1);
}

void add_attr(plixclass *c, const char *name, const char *type, long offset)
{
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset));
}

void register_jed()
{
    if (s_jed)
        return;
    s_jed = class_new("jed", PLIX_METHOD(jed_new), PLIX_METHOD(jed_free), (long)sizeof(TestEditor), nullptr, A_CANT,
                      0);
    class_addmethod(s_jed, PLIX_METHOD(jed_settext), "settext", A_CANT, 0);
    class_addmethod(s_jed, PLIX_METHOD(jed_filename), "filename", A_CANT, 0);
    class_addmethod(s_jed, PLIX_METHOD(jed_openwindow), "openwindow", 0);
    class_addmethod(s_jed, PLIX_METHOD(jed_wclose), "wclose", 0);
    class_addmethod(s_jed, PLIX_METHOD(jed_gettext), "gettext", A_CANT, 0);
    add_attr(s_jed, "title", "symbol", (long)offsetof(TestEditor, title));
    add_attr(s_jed, "scratch", "char", (long)offsetof(TestEditor, scratch));
    add_attr(s_jed, "visible", "char", (long)offsetof(TestEditor, visible));
    add_attr(s_jed, "wind", "object", (long)offsetof(TestEditor, wind));
    class_register(csym_nobox, s_jed);
}

short okclose(t_dictobj *x)
{
    short result = 0;
    object_method(x, gensym("okclose"), (char *)"", &result);
    return result;
}

class DictEditor : public ::testing::Test {
protected:
    void SetUp() override { register_jed(); }
    DictFileSeams seams;
    TempFolder tmp;
};

} // namespace

TEST_F(DictEditor, EditShowsTheJsonTextAndShowsTheSameEditorAgain)
{
    t_dictobj *x = make_dict("dictfiles_editor_show");
    dictionary_appendlong(x->d_dictionary, gensym("a"), 1);
    send((object *)x, "edit");
    ASSERT_NE(x->d_editor, nullptr);
    TestEditor *ed = g_editor;
    EXPECT_EQ((object *)ed, x->d_editor);
    EXPECT_EQ(ed->owner, (object *)x);
    EXPECT_STREQ(ed->title->s_name, "Dictionary Editor");
    EXPECT_EQ(ed->scratch, 1);
    EXPECT_EQ(*ed->text, "{\n\t\"a\" : 1\n}\n");
    EXPECT_EQ(*ed->calls, (std::vector<std::string>{"settext utf-8", "openwindow"}));
    EXPECT_EQ(object_method(x, gensym("getsyntax")), (void *)gensym(".js"));

    // a change by message, then "edit": the same editor, made visible, its text left alone
    dictionary_appendlong(x->d_dictionary, gensym("a"), 2);
    send((object *)x, "edit");
    EXPECT_EQ((object *)ed, x->d_editor);
    EXPECT_EQ(ed->visible, 1);
    EXPECT_EQ(*ed->text, "{\n\t\"a\" : 1\n}\n");

    send((object *)x, "wclose");
    EXPECT_EQ(ed->calls->back(), "wclose");

    // the window closed: the next "edit" makes a new editor with the current text
    object_method(x, gensym("edclose"), nullptr, 0);
    EXPECT_EQ(x->d_editor, nullptr);
    object_free(ed);
    send((object *)x, "edit");
    ASSERT_NE(g_editor, nullptr);
    EXPECT_EQ(*g_editor->text, "{\n\t\"a\" : 2\n}\n");
    object_free(x); // frees its editor
    EXPECT_EQ(g_editor, nullptr);
}

TEST_F(DictEditor, EditorIsToldTheRecordedFile)
{
    write_text(tmp.file("shown.json"), "{ \"a\" : 1 }");
    t_dictobj *x = make_dict("dictfiles_editor_file");
    atom a;
    atom_setsym(&a, gensym(tmp.file("shown.json").c_str()));
    object_method_typed(x, gensym("read"), 1, &a, nullptr);
    send((object *)x, "edit");
    ASSERT_NE(g_editor, nullptr);
    EXPECT_EQ(g_editor->calls->at(1), "filename shown.json " + std::to_string((long)tmp.id()));
    object_free(x);
}

TEST_F(DictEditor, ClosingReadsTheTextBackOrAsksWhatToDo)
{
    static short button;
    static std::string explanation;
    struct Case {
        const char *text;
        bool alert;      /* an alert service is there */
        short button;    /* what the user chooses */
        short result;    /* 0: the answer left as it was */
        const char *a;   /* the value of "a" afterwards */
        bool posted;
    } cases[] = {
        {"{ \"a\" : \"new\" }", true, 0, 3, "new", false},
        {"", true, 0, 0, "old", false},
        {"{ \"a\" : ", true, 1, 4, "old", false},   // stop and fix: the window stays open
        {"{ \"a\" : ", true, 2, 3, "old", true},    // discard the changes
        {"{ \"a\" : ", false, 0, 3, "old", true},   // no alert can be shown: as discarded
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        t_dictobj *x = make_dict("dictfiles_editor_close");
        dictionary_appendsym(x->d_dictionary, gensym("a"), gensym("old"));
        send((object *)x, "edit");
        *g_editor->text = c.text;
        button = c.button;
        explanation.clear();
        g_dictobj_seams.wind_advise_explain = g_dictobj_seams_defaults.wind_advise_explain;
        if (c.alert)
            g_dictobj_seams.wind_advise_explain = [](object *, const char *text, const char *expl, const char *b1,
                                                     const char *b2, const char *) -> short {
                EXPECT_STREQ(text, "Cannot Parse JSON: Please Fix The Errors");
                EXPECT_STREQ(b1, "Stop and Fix Problem");
                EXPECT_STREQ(b2, "Discard Changes and Continue");
                explanation = expl;
                return button;
            };
        PostCapture cap;
        EXPECT_EQ(okclose(x), c.result);
        std::string posted = cap.text();
        symbol *a = nullptr;
        dictionary_getsym(x->d_dictionary, gensym("a"), &a);
        EXPECT_STREQ(a ? a->s_name : "", c.a);
        EXPECT_EQ(posted.find("unable to parse dictionary from the editor window") != std::string::npos, c.posted);
        if (c.alert && c.button) {
            EXPECT_FALSE(explanation.empty()); // the parser's description
        }
        object_free(x);
    }
}

TEST_F(DictEditor, AfterTheEditorSavesAChangeReloadsTheSavedFile)
{
    write_text(tmp.file("first.json"), "{ \"v\" : 1 }");
    t_dictobj *x = make_dict("dictfiles_editor_saved");
    atom a;
    atom_setsym(&a, gensym(tmp.file("first.json").c_str()));
    object_method_typed(x, gensym("read"), 1, &a, nullptr);
    send((object *)x, "edit");

    // the editor saved its text as another file
    write_text(tmp.file("second.json"), "{ \"v\" : 2 }");
    object_method(x, gensym("eddidsave"), (char *)"second.json", tmp.id());
    ASSERT_EQ(g_test_watchers.size(), 1u);
    EXPECT_STREQ(g_test_watchers[0]->name, "second.json");
    EXPECT_EQ(std::string(x->d_filepath->s_name), tmp.file("second.json"));

    // that file changes: the dictionary follows it, not the file read before
    write_text(tmp.file("second.json"), "{ \"v\" : 3 }");
    test_watcher_notice(g_test_watchers[0]);
    t_atom_long v = 0;
    dictionary_getlong(x->d_dictionary, gensym("v"), &v);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(read_text(tmp.file("first.json")), "{ \"v\" : 1 }");
    object_free(x);
}
