// Assistance texts: an object's own "assist" text (cut to the caller's 512 bytes, even when the method wrote more) with its "inletinfo", else the
// first four message names of the left inlet, the numbered inlets, and outlets only with a description. The
// quick-reference dictionaries: a control box 30 pixels above the box, by message kind, attribute or message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/containers/linklist.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_helper.h"
#include "patcher/placeholder/placeholder.h"

namespace assist_test {

namespace {

void nothing(object *) {}
void long_assist(object *, t_jbox *, long, long, char *s)
{
    std::memset(s, 'a', ASSIST_TEXT_SIZE + 100);   // a method that ignores the size it was given
    s[ASSIST_TEXT_SIZE + 99] = 0;
}
void short_assist(object *, t_jbox *, long kind, long n, char *s) { std::sprintf(s, "kind %ld n %ld", kind, n); }
void cold(object *, t_jbox *, long, char *info) { *info = 1; }

/* A class with the given callable messages (plus ones that never qualify), made once per name. */
object *object_with(const char *cls, std::initializer_list<const char *> names, method assist = nullptr)
{
    plixclass *c = class_new(cls, nullptr, nullptr, (long)sizeof(object), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(nothing), "in1", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(nothing), "ft2", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(nothing), "preset", 0);
    class_addmethod(c, PLIX_METHOD(nothing), "paint", A_CANT, 0);
    for (const char *n : names)
        class_addmethod(c, PLIX_METHOD(nothing), n, A_GIMME, 0);
    if (assist) {
        class_addmethod(c, assist, "assist", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(cold), "inletinfo", A_CANT, 0);
    }
    return (object *)object_alloc(c);
}

struct Assist : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_testbox *tb = nullptr;
    void SetUp() override
    {
        p = test_patcher_new();
        tb = testbox_new(p, 100, 200, 3, 2);
    }
    void TearDown() override
    {
        tb->tb_box.b_firstin = (object *)tb;
        object_free(tb);
        object_free(p);
    }
    std::string text(object *o, long kind, long n, char *info = nullptr)
    {
        tb->tb_box.b_firstin = o;
        char buf[ASSIST_TEXT_SIZE];
        std::strcpy(buf, "stale");
        assist_getstring(&tb->tb_box, kind, n, buf, info);
        tb->tb_box.b_firstin = (object *)tb;
        return buf;
    }
};

} // namespace

TEST_F(Assist, TheLeftInletListsUpToFourMessageNames)
{
    object *four = object_with("assist_four", {"bang", "set", "clear", "size", "more"});
    object *two = object_with("assist_two", {"bang", "set"});
    object *none = object_with("assist_none", {});
    EXPECT_EQ(text(four, 1, 0), "assist_four inlet 1 (bang,set,clear,size...)");
    EXPECT_EQ(text(two, 1, 0), "assist_two inlet 1 (bang,set)");
    EXPECT_EQ(text(none, 1, 0), "assist_none inlet 1");
    object_free(four);
    object_free(two);
    object_free(none);
}

TEST_F(Assist, NumberedInletsOutletsAndOtherKinds)
{
    object *tbo = (object *)tb;
    EXPECT_EQ(text(tbo, 1, 1), "testbox inlet 2 ");
    tb->tb_box.b_varname = gensym("knob");
    EXPECT_EQ(text(tbo, 1, 2), "testbox (knob) inlet 3 ");
    tb->tb_box.b_varname = gensym("");
    EXPECT_EQ(text(tbo, 2, 0), "testbox outlet 1 ") << "an outlet is described with the box's description";
    EXPECT_EQ(text(tbo, 3, 0), "");
    tb->tb_box.b_firstin = nullptr;
    char buf[8] = "stale";
    assist_getstring(&tb->tb_box, 1, 0, buf, nullptr);
    EXPECT_STREQ(buf, "stale") << "nothing without a first-inlet object";
}

TEST_F(Assist, AnObjectsOwnTextIsUsedAndCut)
{
    object *own = object_with("assist_own", {}, PLIX_METHOD(short_assist));
    char info = 5;
    EXPECT_EQ(text(own, 1, 2, &info), "assist_own: kind 1 n 2") << "the description heads the object's own text";
    EXPECT_EQ(info, 1) << "filled by the object's inletinfo";
    object *wild = object_with("assist_wild", {}, PLIX_METHOD(long_assist));
    std::string t = text(wild, 2, 0);
    EXPECT_EQ(t.size(), (size_t)ASSIST_TEXT_SIZE - 1) << "cut to what the caller holds";
    EXPECT_EQ(t.rfind("assist_wild: ", 0), 0u);
    EXPECT_EQ(t.find_first_not_of('a', 13), std::string::npos);
    object_free(own);
    object_free(wild);
}

TEST(Quickref, ControlBoxesByKindAttributeOrMessage)
{
    t_jpatcher *p = test_patcher_new();
    t_testbox *tb = testbox_new(p, 100, 200, 3, 1);
    // Another box of the class with a method of its own: every box of the class then looks its messages up
    // one by one, and a message none has is still one to fill in.
    t_testbox *own = testbox_new(p, 300, 200, 1, 1);
    object_addmethod(own, PLIX_METHOD(nothing), "quickref_own", A_CANT, 0);
    struct Case {
        const char *s;
        long inlet;
        const char *json;
        const char *edit;
    } cases[] = {
        {"int", 0, R"({"plixclass":"number","patching_position":[100.0,170.0]})", ""},
        {"bang", 0, R"({"plixclass":"button","patching_position":[100.0,170.0]})", ""},
        {"float", 0, R"({"plixclass":"flonum","patching_position":[100.0,170.0]})", ""},
        {"color", 0, R"({"plixclass":"attrui","patching_position":[100.0,170.0],"attr":"color"})", "\"color $1\""},
        {"frobnicate", 0, R"({"plixclass":"message","patching_position":[100.0,170.0],"text":"frobnicate $1"})",
         "\"frobnicate $1\""},
        {"bfixwidth", 0, R"({"plixclass":"message","patching_position":[100.0,170.0],"text":"bfixwidth $1"})",
         "\"bfixwidth $1\""},
    };
    for (const Case &c : cases) {
        char edit[64] = "stale";
        t_dictionary *d = jbox_quickref_dictionary(&tb->tb_box, nullptr, c.inlet, gensym(c.s), edit, sizeof edit);
        ASSERT_NE(d, nullptr) << c.s;
        t_dictionary *want = dictionary_fromjson(c.json);
        t_handle h1 = nullptr, h2 = nullptr;
        dictionary_serializeblob(d, &h1);
        dictionary_serializeblob(want, &h2);
        EXPECT_STREQ(*h1, *h2) << c.s;
        EXPECT_STREQ(edit, c.edit) << c.s;
        sysmem_freehandle(h1);
        sysmem_freehandle(h2);
        object_free(want);
        object_free(d);
    }
    // Right of the left inlet the box stands over its inlet, less the patcher's inlet inset.
    t_rect in;
    ASSERT_EQ(jbox_ioplacement(&tb->tb_box, nullptr, 2, &in, nullptr, 0), 0);
    char edit[8];
    t_dictionary *d = jbox_quickref_dictionary(&tb->tb_box, nullptr, 2, gensym("int"), edit, sizeof edit);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("patching_position"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    EXPECT_DOUBLE_EQ(atom_getfloat(av), 100. + in.x - p->p_inletinset);
    object_free(d);
    // No number box class is registered here: a placeholder for it stands 30 above, joined to inlet 0.
    t_jbox *nb = jbox_quickref_makeobject(&tb->tb_box, nullptr, 0, gensym("int"));
    ASSERT_NE(nb, nullptr);
    EXPECT_TRUE(jbox_get_bogus(nb));
    EXPECT_EQ(reinterpret_cast<t_juibogus *>(nb)->j_realclass, gensym("number"));
    EXPECT_EQ(nb->b_patcher, p);
    EXPECT_EQ(nb->b_patching_rect.x, 100);
    EXPECT_EQ(nb->b_patching_rect.y, 170);
    ASSERT_NE(p->p_lines, nullptr);
    ASSERT_EQ(linklist_getsize(p->p_lines), 1);
    auto *cord = static_cast<t_jpatchline *>(linklist_getindex(p->p_lines, 0));
    EXPECT_EQ(cord->l_box1, nb);
    EXPECT_EQ(cord->l_outletnum, 0);
    EXPECT_EQ(cord->l_box2, &tb->tb_box);
    EXPECT_EQ(cord->l_inletnum, 0);
    EXPECT_TRUE(cord->l_connected);
    object_free(tb);
    object_free(p);
}

void *quickref_own_method(object *)
{
    return nullptr;
}

TEST(Quickref, AnObjectWithMethodsOfItsOwnStillGetsArgumentsForASelectorItLacks)
{
    t_jpatcher *p = test_patcher_new();
    t_testbox *tb = testbox_new(p, 100, 200, 3, 1);
    // A method of the object's own makes every selector it lacks answer the kernel's "nonmethod" entry.
    object_addmethod(&tb->tb_box, PLIX_METHOD(quickref_own_method), "ownthing", A_CANT, 0);
    char edit[64] = "stale";
    t_dictionary *d = jbox_quickref_dictionary(&tb->tb_box, nullptr, 0, gensym("frobnicate"), edit, sizeof edit);
    ASSERT_NE(d, nullptr);
    const char *text = nullptr;
    symbol *t = nullptr;
    if (dictionary_getsym(d, gensym("text"), &t) == 0)
        text = t->s_name;
    else
        dictionary_getstring(d, gensym("text"), &text);
    EXPECT_STREQ(text, "frobnicate $1");
    EXPECT_STREQ(edit, "\"frobnicate $1\"");
    object_free(d);
    object_free(p);
}

} // namespace assist_test
