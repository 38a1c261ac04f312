// A box's text field keeps the font it read through the style chain for as long as the style generation holds:
// a saved patcher's line counts are measured in that font. Whatever changes the font a box reads (a style
// added to its patcher, the global style, the patcher's default font, the box's own font, the box made anew
// in another patcher) shows in the next save: each save after a change gives the bytes of a save in which
// every field has read its font afresh, and the line count that font gives. Boxes of one class and patcher
// that keep no font of their own read it once for all: the first save after an open gives each box the line
// count of its own font, and the bytes of a save after every field was measured.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "data/boxtext/boxtext.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/styles/stylegeneration.h"
#include "ui/patcherview/textfield/textfield.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

const char *const k_fontsave_words = "print one two three four five six seven eight nine ten";

/* A patcher of one object box whose words wrap in its width; its style is "big" when named. A default font
   size the file gives is the patcher's own (0: none, so its boxes read the global style's). */
std::string fontsave_patcher(double defaultsize, bool named)
{
    char size[64] = "";
    if (defaultsize > 0)
        std::snprintf(size, sizeof size, R"("default_fontsize": %.1f, )", defaultsize);
    char buf[640];
    std::snprintf(buf, sizeof buf,
                  R"({"patcher": {"fileversion": 1, "rect": [0.0, 0.0, 400.0, 300.0], %s)"
                  R"("boxes": [{"box": {"id": "obj-1", "plixclass": "newobj", "numinlets": 1, "numoutlets": 0, )"
                  R"("patching_rect": [20.0, 20.0, 120.0, 22.0], %s"text": "%s"}}], "lines": []}})",
                  size, named ? R"("style": "big", )" : "", k_fontsave_words);
    return buf;
}

t_jpatcher *fontsave_load(const std::string &text)
{
    return static_cast<t_jpatcher *>(
        jpatcher_load_frombuffer("fontsave.plixpat", 0, text.c_str(), static_cast<long>(text.size()), 0, nullptr));
}

std::string fontsave_text(t_jpatcher *p)
{
    t_handle h = nullptr;
    EXPECT_EQ(jpatcher_savetohandle(p, &h), 0);
    std::string s = h ? std::string(*h, sysmem_handlesize(h)) : std::string();
    if (h)
        sysmem_freehandle(h);
    return s;
}

/* The saved text when every field reads its font afresh. */
std::string fontsave_truth(t_jpatcher *p)
{
    style_generation_advance();
    return fontsave_text(p);
}

/* The first "linecount" of a saved text; 1 when none is written. */
long fontsave_lines(const std::string &text)
{
    const size_t at = text.find("\"linecount\"");
    if (at == std::string::npos)
        return 1;
    const size_t colon = text.find(':', at);
    return colon == std::string::npos ? -1 : std::strtol(text.c_str() + colon + 1, nullptr, 10);
}

t_jbox *fontsave_box(t_jpatcher *p)
{
    return p && p->p_boxes ? static_cast<t_jbox *>(linklist_getindex(p->p_boxes, 0)) : nullptr;
}

class TextFieldFontSave : public ::testing::Test {
protected:
    void SetUp() override { textfield_setup(); }
    juce::ScopedJuceInitialiser_GUI gui;   // the fields measure their text with the GUI library's fonts
};

TEST_F(TextFieldFontSave, AFontChangedBetweenTwoSavesShowsInTheSecond)
{
    struct Case {
        const char *what;
        bool named;                        // the box names the style "big"
        bool patcherown;                   // the patcher holds a font size of its own, 10, which its boxes inherit
        void (*change)(t_jpatcher *, t_jbox *);
        void (*undo)();                    // what outlives the patcher, put back
    };
    const Case cases[] = {
        {"a style the box names is added to its patcher", true, false,
         [](t_jpatcher *p, t_jbox *) {
             t_dictionary *d = dictionary_new();
             t_dictionary *values = dictionary_new();
             dictionary_appendfloat(values, gensym("fontsize"), 30.);
             dictionary_appendsym(d, gensym("name"), gensym("big"));
             dictionary_appenddictionary(d, gensym("default"), (object *)values);
             long conflict = 0;
             style_mergetopatcher(p, d, &conflict);
             object_free(d);
         },
         nullptr},
        {"the global style's font size", false, false,
         [](t_jpatcher *, t_jbox *) {
             atom a;
             atom_setfloat(&a, 30.);
             style_setvalueof(style_getglobal(), gensym("fontsize"), gensym("default"), 1, &a);
         },
         [] { style_resetdefault(); }},
        {"the patcher's own font size, which its boxes inherit", false, true,
         [](t_jpatcher *p, t_jbox *) { object_attr_setfloat(p, gensym("fontsize"), 30.); }, nullptr},
        {"the box's own font size", false, false,
         [](t_jpatcher *, t_jbox *b) { object_attr_setfloat(b, gensym("fontsize"), 30.); }, nullptr},
        {"the box's own font face", false, false,
         [](t_jpatcher *, t_jbox *b) { object_attr_setlong(b, gensym("fontface"), 1); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        t_jpatcher *p = fontsave_load(fontsave_patcher(0., c.named));
        ASSERT_NE(p, nullptr);
        t_jbox *b = fontsave_box(p);
        ASSERT_NE(b, nullptr);
        if (c.patcherown) {
            object_attr_setfloat(p, gensym("fontsize"), 10.);
            object_attr_setinherited(reinterpret_cast<object *>(p), gensym("fontsize"), 0, 0);
        }
        const std::string before = fontsave_text(p);
        ASSERT_EQ(fontsave_text(p), before) << "a save changes nothing";
        c.change(p, b);
        const std::string after = fontsave_text(p);
        const std::string truth = fontsave_truth(p);
        if (c.undo)
            c.undo();
        EXPECT_EQ(after, truth);
        if (std::strcmp(c.what, "the box's own font face") != 0)
            EXPECT_NE(fontsave_lines(truth), fontsave_lines(before)) << "the change shows in the line count";
        else
            EXPECT_NE(after, before);
        object_free(p);
    }
}

TEST_F(TextFieldFontSave, ABoxMadeAnewInAnotherPatcherSavesTheFontItInheritsThere)
{
    t_jpatcher *small = fontsave_load(fontsave_patcher(10., false));
    t_jpatcher *big = fontsave_load(fontsave_patcher(30., false));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    for (t_jpatcher *p : {small, big})   // each patcher's own font size is what its boxes inherit
        object_attr_setinherited(reinterpret_cast<object *>(p), gensym("fontsize"), 0, 0);
    object_attr_setfloat(big, gensym("fontsize"), 30.);
    t_jbox *b = fontsave_box(small);
    ASSERT_NE(b, nullptr);
    const long smalllines = fontsave_lines(fontsave_text(small));
    // Moved: its entry into the other patcher, and out of this one.
    t_dictionary *entry = dictionary_new();
    jbox_appendtodictionary(b, entry);
    object_free(b);
    t_jbox *onebig = fontsave_box(big);
    ASSERT_NE(onebig, nullptr);
    object_free(onebig);
    t_jbox *moved = reinterpret_cast<t_jbox *>(newobject_fromdictionary(reinterpret_cast<object *>(big), entry));
    object_free(entry);
    ASSERT_NE(moved, nullptr);
    const std::string saved = fontsave_text(big);
    EXPECT_EQ(saved, fontsave_truth(big));
    EXPECT_GT(fontsave_lines(saved), smalllines) << saved;
    object_free(small);
    object_free(big);
}

TEST_F(TextFieldFontSave, AFieldMarkedDontsaveLeavesItsLinesOutOfTheSave)
{
    t_jpatcher *p = fontsave_load(fontsave_patcher(10., false));
    ASSERT_NE(p, nullptr);
    t_jbox *b = fontsave_box(p);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->b_textfield, nullptr);
    EXPECT_GT(fontsave_lines(fontsave_text(p)), 1);
    object_attr_setlong(b->b_textfield, gensym("dontsave"), 1);
    const std::string saved = fontsave_text(p);
    EXPECT_EQ(saved.find("\"linecount\""), std::string::npos) << saved;
    EXPECT_NE(saved.find(k_fontsave_words), std::string::npos) << "the box's own text is still written";
    object_free(p);
}

/* Each box's saved "linecount" by its id (1 when none is written); empty when the text does not parse. */
std::map<std::string, long> fontsave_linecounts(const std::string &text)
{
    std::map<std::string, long> out;
    t_dictionary *d = dictionary_fromjson(text.c_str());
    t_dictionary *pd = nullptr;
    long n = 0;
    atom *boxes = nullptr;
    if (d && dictionary_getdictionary(d, gensym("patcher"), (object **)&pd) == 0 && pd &&
        dictionary_getatoms(pd, gensym("boxes"), &n, &boxes) == 0) {
        for (long i = 0; i < n; i++) {
            t_dictionary *entry = atom_gettype(boxes + i) == A_OBJ ? (t_dictionary *)atom_getobj(boxes + i) : nullptr;
            t_dictionary *box = nullptr;
            if (!entry || dictionary_getdictionary(entry, gensym("box"), (object **)&box) != 0 || !box)
                continue;
            symbol *id = nullptr;
            t_atom_long lines = 1;
            dictionary_getsym(box, gensym("id"), &id);
            dictionary_getlong(box, gensym("linecount"), &lines);
            out[id ? id->s_name : "?"] = (long)lines;
        }
    }
    if (d)
        object_free(d);
    return out;
}

TEST_F(TextFieldFontSave, TheFirstSaveAfterAnOpenGivesEachBoxTheLinesOfItsOwnFont)
{
    // Plain boxes read the patcher's font; between them boxes with a font of their own or through a style they
    // name, in which the words wrap. Each plain box after one of those must not take its font, nor they the
    // plain boxes'.
    struct Box {
        const char *id, *cls, *extra;
        bool wraps;
    };
    const Box boxes[] = {
        {"obj-1", "newobj", "", false},
        {"obj-2", "newobj", R"("fontsize": 30.0, )", true},
        {"obj-3", "newobj", "", false},
        {"obj-4", "newobj", R"("style": "big", )", true},
        {"obj-5", "newobj", "", false},
        {"obj-6", "newobj", R"("fontface": 1, "fontsize": 30.0, )", true},
        {"obj-7", "newobj", "", false},
    };
    std::string text = R"({"patcher": {"fileversion": 1, "rect": [0.0, 0.0, 400.0, 300.0], )"
                       R"("styles": [{"name": "big", "default": {"fontsize": [30.0]}}], "boxes": [)";
    for (const Box &b : boxes) {
        char buf[400];
        std::snprintf(buf, sizeof buf,
                      R"(%s{"box": {"id": "%s", "plixclass": "%s", "numinlets": 1, "numoutlets": 0, %s)"
                      R"("patching_rect": [20.0, 20.0, 120.0, 22.0], "text": "print one two"}})",
                      &b == boxes ? "" : ", ", b.id, b.cls, b.extra);
        text += buf;
    }
    text += R"(], "lines": []}})";
    t_jpatcher *p = fontsave_load(text);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(linklist_getsize(p->p_boxes), (t_atom_long)(sizeof boxes / sizeof boxes[0]));
    const std::string first = fontsave_text(p);
    const std::map<std::string, long> lines = fontsave_linecounts(first);
    ASSERT_EQ(lines.size(), sizeof boxes / sizeof boxes[0]) << first;
    for (const Box &b : boxes) {
        auto at = lines.find(b.id);
        ASSERT_NE(at, lines.end()) << b.id;
        if (b.wraps)
            EXPECT_GT(at->second, 1) << b.id << " wraps in its own font";
        else
            EXPECT_EQ(at->second, 1) << b.id << " fits one line in the patcher's font";
    }
    EXPECT_EQ(first, fontsave_text(p)) << "a save after every field was measured gives the same bytes";
    EXPECT_EQ(first, fontsave_truth(p)) << "and so does one after every field read its font again";
    object_free(p);
}

} // namespace
