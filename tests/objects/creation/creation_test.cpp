// The creation class of object names: every old or unregistered name makes the object of its class through
// "#N", the same kind as the typed name; "comlet" only fills the inlet-description buffer; names whose
// classes do not exist yet, and unknown names, make nothing and say so; a patcher file's old names work; a
// box of older patcher text takes only the object its own text made for it.
#include <gtest/gtest.h>

#include "objects/objects_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "data/translate/translate_private.h"
#include "kernel/atoms_helper.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/containers/linklist.h"
#include "objects/objects.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

object *make(const char *name, std::vector<atom> av = {})
{
    g_plix_newest = nullptr;
    return (object *)newinstance(gensym(name), (short)av.size(), av.data());
}

TEST(CreationClass, OldAndUnregisteredNamesMakeTheirClass)
{
    struct Case {
        const char *name;
        std::vector<atom> args;
        const char *classname;
    } cases[] = {
        {"f", {F(2.5)}, "float"},          {"float", {}, "float"},           {"sel", {L(1), L(2)}, "select"},
        {"select", {S("a")}, "select"},    {"swap", {L(3)}, "swap"},         {"fswap", {}, "swap"},
        {"unpack", {L(0), L(0)}, "unpack"}, {"stripnote", {}, "stripnote"}, {"setclock", {S("creation_clk")}, "setclock"},
        {"int", {L(4)}, "int"},            {"bangbang", {}, "bangbang"},     {"thispatcher", {}, "thispatcher"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        object *o = make(c.name, c.args);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(g_plix_newest, o);
        EXPECT_STREQ(object_classname(o)->s_name, c.classname);
        object_free(o);
    }
    gensym("#Q")->s_thing = nullptr;
}

TEST(CreationClass, SelMessageAndTypedSelectMakeTheSameKind)
{
    object *a = make("sel", {L(1), L(2)});
    ASSERT_NE(a, nullptr);
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("select 1 2", &b);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_class(a), object_class(jbox_getobject(b)));
    EXPECT_EQ(jbox_numoutlets(b), 3);
    object_free(a);
    object_free(p);
}

TEST(CreationClass, FloatBoxValueComesThroughTheDefaultedArgument)
{
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("f 2.5", &b);
    ASSERT_NE(b, nullptr);
    send_text(jbox_getobject(b), 0, "bang");
    EXPECT_EQ(rec_take(), "o0 float 2.5");
    object_free(p);
}

TEST(CreationClass, ComletOnlyFillsTheInletDescriptionBuffer)
{
    object *before = csym_g_inout_binlet->s_thing;
    EXPECT_EQ(make("comlet", {S("left"), S("input"), L(3)}), nullptr);
    EXPECT_EQ(g_plix_newest, nullptr);
    auto *b = (t_binbuf *)csym_g_inout_binlet->s_thing;
    ASSERT_NE(b, nullptr);
    if (before) {
        EXPECT_EQ((object *)b, before);   // made on first use, then reused
    }
    EXPECT_EQ(binbuf_string(b), "left input 3");
    make("comlet", {S("other")});
    EXPECT_EQ((object *)b, csym_g_inout_binlet->s_thing);
    EXPECT_EQ(binbuf_string(b), "other");
}

TEST(CreationClass, NamesWithoutAClassYetMakeNothingAndSaySo)
{
    for (const char *name : {"picture", "nosuch_creation_name"}) {
        SCOPED_TRACE(name);
        PostCapture cap;
        EXPECT_EQ(make(name), nullptr);
        EXPECT_NE(cap.text().find(std::string(name) + ": No such object"), std::string::npos);
    }
}

TEST(CreationClass, TheReportOfANameWithoutAClassYetIsTranslated)
{
    const std::string pairs = "\"No such object\" \"Objet introuvable\"";
    translation_load_text("report.txt", pairs.data(), pairs.size());
    translation_setactive_for_tests(gensym("fr"));
    PostCapture cap;
    EXPECT_EQ(make("picture"), nullptr);
    std::string posted = cap.text();
    translation_reset_for_tests();
    EXPECT_NE(posted.find("picture: Objet introuvable"), std::string::npos) << posted;
}

TEST(CreationClass, VtableLoadsTheTableClass)
{
    // Until a "table" class exists the loader reports that name, not "vtable".
    PostCapture cap;
    object *o = make("vtable", {S("foo")});
    std::string text = cap.text();
    if (o) {
        EXPECT_STREQ(object_classname(o)->s_name, "table");
        object_free(o);
    } else {
        EXPECT_NE(text.find("table: No such object"), std::string::npos) << text;
        EXPECT_EQ(text.find("vtable"), std::string::npos) << text;
    }
}

TEST(CreationClass, OpenedIsMadeWhenItsClassExists)
{
    PostCapture cap;
    object *o = make("opened");
    ASSERT_NE(o, nullptr);   // its constructor is always linked in
    EXPECT_STREQ(object_classname(o)->s_name, "opened");
    object_free(o);
}

TEST(CreationClass, VpatcherTakesAPendingPatcherOrMakesOne)
{
    t_jbox *b = nullptr;
    t_jpatcher *pending = single_box_patcher("int", &b);
    gensym("#PO")->s_thing = (object *)pending;
    EXPECT_EQ(make("vpatcher", {L(10), L(20), L(110), L(220)}), (object *)pending);
    EXPECT_EQ(gensym("#PO")->s_thing, nullptr);
    object_free(pending);

    auto *p = (t_jpatcher *)make("vpatcher", {L(10), L(20), L(110), L(220)});
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(object_classname(p)->s_name, "jpatcher");
    EXPECT_EQ(p->p_defrect.x, 10);
    EXPECT_EQ(p->p_defrect.y, 20);
    EXPECT_EQ(p->p_defrect.width, 100);
    EXPECT_EQ(p->p_defrect.height, 200);
    object_free(p);
}

TEST(CreationClass, VpatcherCornersFarApartGiveTheTrueSize)
{
    // An old file's corners may be any 64-bit numbers; the size is their true difference, not a wrapped one.
    const t_atom_long big = 9223372036854775807LL;
    auto *p = (t_jpatcher *)make("vpatcher", {L(-1), L(-big - 1), L(big), L(big)});
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p->p_defrect.width, 9.0e18);
    EXPECT_GT(p->p_defrect.height, 1.8e19);
    object_free(p);
}

TEST(CreationClass, OldNamesInAPatcherFile)
{
    t_jpatcher *p = fixture_patcher("creation.plixpat");
    ASSERT_NE(p, nullptr);
    rec_clear();
    send_text(object_of(p, "obj-1"), 0, "2");
    send_text(object_of(p, "obj-1"), 0, "7");
    send_text(object_of(p, "obj-2"), 0, "bang");
    send_text(object_of(p, "obj-3"), 0, "1");
    EXPECT_EQ(rec_take(), "s1 bang | s2 int 7 | f float 2.5 | wr float 1.0 | wl float 4.5");
    // The old name "seq" makes the sequencer.
    ASSERT_NE(box_of(p, "obj-4"), nullptr);
    EXPECT_STREQ(object_classname(jbox_getobject(box_of(p, "obj-4")))->s_name, "seq");
    object_free(p);
}

/* The boxes of p other than first, in the order they were made (their ids count up). */
std::vector<t_jbox *> new_boxes(t_jpatcher *p, t_jbox *first)
{
    std::vector<t_jbox *> v;
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++)
        if (linklist_getindex(p->p_boxes, i) != first)
            v.push_back((t_jbox *)linklist_getindex(p->p_boxes, i));
    std::sort(v.begin(), v.end(), [](t_jbox *a, t_jbox *b) {
        return std::atol(a->b_id->s_name + 4) < std::atol(b->b_id->s_name + 4);   // "obj-<n>"
    });
    return v;
}

/* Older patcher text evaluated into a patcher: "#P newobj" boxes take the object that a "#N" line earlier in
** the same text made, and nothing else: not what an earlier evaluation made, not the patcher the text is read
** into (the answer of "#N vpatcher" while that patcher is pending). */
TEST(CreationClass, OlderTextBoxesTakeOnlyWhatTheirOwnTextMade)
{
    struct Case {
        const char *before;   // evaluated on its own first (its object freed after), or null
        const char *text;
        bool pending;         // read into the patcher as its pending "#PO"
        const char *classname;   // of the new box's object; null: a placeholder
    } cases[] = {
        {nullptr, "#N thispatcher; #Q end; #P newobj 10 10 50 196617 thispatcher;", false, "thispatcher"},
        {nullptr, "#N vpatcher 10 10 200 200; #P newobj 10 10 50 196617 p sub;", true, nullptr},
        {"#N thispatcher;", "#P newobj 10 10 50 196617 thispatcher;", false, nullptr},
        {nullptr, "#N thispatcher; #P newobj 1 1 50 196617 thispatcher; #P newobj 1 1 50 196617 thispatcher;", false,
         "thispatcher"},
        {nullptr, "#P newobj 10 10 50 196617 p sub;", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        t_jbox *first = nullptr;
        t_jpatcher *p = single_box_patcher("testrec a", &first);
        ASSERT_NE(first, nullptr);
        object *earlier = nullptr;
        if (c.before) {
            t_binbuf *b = binbuf_new();
            char *text = const_cast<char *>(c.before);
            binbuf_text(b, &text, (long)std::strlen(c.before));
            earlier = (object *)binbuf_eval(b, 0, nullptr, nullptr);
            ASSERT_NE(earlier, nullptr);
            object_free(b);
        }
        t_binbuf *b = binbuf_new();
        char *text = const_cast<char *>(c.text);
        binbuf_text(b, &text, (long)std::strlen(c.text));
        jpatcher_pastefrombinbuf(p, b, c.pending ? 1 : 0);
        object_free(b);
        gensym("#Q")->s_thing = nullptr;
        ASSERT_GE(linklist_getsize(p->p_boxes), 2);
        long k = 0;   // the new boxes in the order they were made
        for (t_jbox *made : new_boxes(p, first)) {
            object *o = jbox_getobject(made);
            ASSERT_NE(o, nullptr);
            EXPECT_NE(o, (object *)p);
            EXPECT_NE(o, earlier);
            if (c.classname && k++ == 0) {
                EXPECT_STREQ(object_classname(o)->s_name, c.classname);
                EXPECT_FALSE(jbox_get_bogus(made));
            } else {
                EXPECT_TRUE(jbox_get_bogus(made)) << object_classname(o)->s_name;
            }
        }
        object_free(p);   // each box frees its own object once
        if (earlier)
            object_free(earlier);
    }
}

} // namespace
