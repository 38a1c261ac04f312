// The object box: typed text makes its object through the patcher's class factory, keeps the text, takes the
// object's inlets and outlets; "p" makes a subpatcher; a text that makes nothing keeps a placeholder.
#include <gtest/gtest.h>

#include "objectbox_helper.h"
#include "../patcher_helper.h"
#include "kernel/atoms_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

#include "data/boxtext/boxtext.h"
#include "files/kinds/kinds.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"

#include <string>
#include <vector>

namespace jnewobj_test {

namespace {

class ObjectBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        objbox_test_classes();
        testbox_setup();   // the user-interface class a box's text may name
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override { object_free(p); }
    t_jpatcher *p = nullptr;
};

std::string args_of(object *o)
{
    auto *x = (t_obt *)o;
    return atoms_text(x->o_argc, x->o_argv);
}

struct TypedCase {
    const char *text;
    const char *classname;          // class of the object made; "" for none (placeholder)
    const char *args;               // its creation atoms as text (obt classes only), or null
    long inlets, outlets;
    char bogus;
};

class TypedText : public ObjectBox, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedText, MakesTheObjectAndKeepsTheText)
{
    const TypedCase &c = GetParam();
    PostCapture cap;
    t_jbox *b = objbox_new(p, c.text);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b), gensym("newobj"));
    EXPECT_EQ(objbox_text(b), c.text);
    EXPECT_EQ(jbox_get_bogus(b), c.bogus);
    object *o = objof(b);
    if (*c.classname) {
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(object_classname(o), gensym(c.classname));
        if (c.args) {
            EXPECT_EQ(args_of(o), c.args);
        }
        // The object knows its box, as every object made in a box does.
        object *ob = nullptr;
        EXPECT_EQ(object_obex_lookup(o, gensym("#B"), &ob), PLIX_ERR_NONE);
        EXPECT_EQ(ob, (object *)b);
    } else {
        // A placeholder stands in, so the box keeps its cords and saved data.
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(object_classname(o), gensym("jbogus"));
    }
    if (c.inlets >= 0) {
        EXPECT_EQ(jbox_numinlets(b), c.inlets);
        EXPECT_EQ(jbox_numoutlets(b), c.outlets);
    }
    EXPECT_EQ(jbox_get_patcher(b), p);
    EXPECT_EQ(g_plix_newest, (object *)b);   // the ready box is the newest object
    EXPECT_EQ(csym_pound_B->s_thing, nullptr);
    EXPECT_EQ(g_jnewobj_fresh_poundb, 0);
    cap.text();
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedText,
    ::testing::Values(TypedCase{"obt.rec 1 2 3", "obt.rec", "1 2 3", 2, 1, 0},
                      TypedCase{"obt.rec 2.5 -7 0.125", "obt.rec", "2.5 -7 0.125", 2, 1, 0},
                      TypedCase{"obt.rec \"two words\" x", "obt.rec", "two words x", 2, 1, 0},
                      TypedCase{"OBT.REC 4", "obt.rec", "4", 2, 1, 0},
                      TypedCase{"obt.io 3 2", "obt.io", "3 2", 3, 2, 0},
                      TypedCase{"obt.io 1 0", "obt.io", "1 0", 1, 0, 0},
                      TypedCase{"no.such.class 1 2", "", nullptr, -1, -1, 1},
                      TypedCase{"obt.fail", "", nullptr, -1, -1, 1},
                      TypedCase{"obt.rec \"a, b; c\"", "obt.rec", "a, b; c", 2, 1, 0},
                      TypedCase{"obt.rec 1, 2", "", nullptr, -1, -1, 1},
                      TypedCase{"obt.rec 1; foo 2", "", nullptr, -1, -1, 1},
                      // An empty box holds a placeholder with one inlet and one outlet and is not bogus.
                      TypedCase{"", "", nullptr, 1, 1, 0}));

TEST_F(ObjectBox, UnknownClassIsReportedForTheBoxAndKeepsItsText)
{
    PostCapture cap;
    t_jbox *b = objbox_new(p, "no.such.class 1 2");
    std::string out = cap.text();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(out.find("no.such.class: No such object"), std::string::npos) << out;
    EXPECT_EQ(jbox_get_bogus(b), 1);
    EXPECT_EQ(objbox_text(b), "no.such.class 1 2");
    // The console asks the box alone for the name it posts under.
    EXPECT_EQ((symbol *)object_method(b, gensym("postname")), gensym("no.such.class"));
}

/* The object box's own class named as its text (either name, any case) would build a second box in the patcher
   beside the typed one, outside the step that made the typed one: it is refused and the box keeps its text. */
TEST_F(ObjectBox, ItsOwnClassNamedAsTheTextMakesNoSecondBox)
{
    for (const char *text : {"newex 10 20 60 196617 thing", "newobj 10 20 60 0 + 1", "NewEx 1 2 3 4 x"}) {
        SCOPED_TRACE(text);
        const long before = (long)linklist_getsize(p->p_boxes);
        PostCapture cap;
        t_jbox *b = objbox_new(p, text);
        std::string out = cap.text();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ((long)linklist_getsize(p->p_boxes), before + 1);
        EXPECT_NE(out.find("an object box cannot hold another object box"), std::string::npos) << out;
        EXPECT_EQ(jbox_get_bogus(b), 1);
        EXPECT_EQ(objbox_text(b), text);
    }
}

TEST_F(ObjectBox, CommaOrSemicolonIsAnErrorOfTheBox)
{
    PostCapture cap;
    t_jbox *b = objbox_new(p, "obt.rec 1, 2");
    std::string out = cap.text();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(out.find("object box has comma or semicolon"), std::string::npos) << out;
    EXPECT_EQ(jbox_get_bogus(b), 1);
}

TEST_F(ObjectBox, NoevalKeepsAPlaceholderThatIsNotBogus)
{
    t_dictionary *extra = dictionary_new();
    dictionary_appendlong(extra, gensym("noeval"), 1);
    t_jbox *b = objbox_new(p, "obt.rec 1", 10, 10, extra);
    object_free(extra);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(jbox_get_bogus(b), 0);
    object *o = objof(b);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(object_classname(o), gensym("jbogus"));
    EXPECT_EQ(jbox_numinlets(b), 1);
    EXPECT_EQ(jbox_numoutlets(b), 1);
}

TEST_F(ObjectBox, PoundArgumentsComeFromThePatcherAndTheTypedTextIsKept)
{
    // "#0" stands for the patcher itself; the typed arguments follow it.
    ASSERT_EQ(object_addattr_parse(p, "arguments", gensym("atom"), 0, "1001 7 seven"), PLIX_ERR_NONE);
    long pac = 0;
    atom *pav = nullptr;
    ASSERT_EQ(object_attr_getvalueof(p, gensym("arguments"), &pac, &pav), PLIX_ERR_NONE);
    ASSERT_EQ(atoms_text(pac, pav), "1001 7 seven");
    sysmem_freeptr(pav);
    t_jbox *b = objbox_new(p, "obt.rec #1 #2 $1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(objbox_text(b), "obt.rec 7 seven $1");
    object *o = objof(b);
    ASSERT_NE(o, nullptr);
    auto *x = (t_obt *)o;
    ASSERT_EQ(x->o_argc, 3);
    EXPECT_EQ(atom_getlong(x->o_argv), 7);
    EXPECT_EQ(atom_getsym(x->o_argv + 1), gensym("seven"));
    // "$1" is not an argument of the box: the object gets it as a dollar word of its own.
    EXPECT_EQ(atoms_text(1, x->o_argv + 2), "$1");
    // What was typed is kept for saving.
    object *frozen = object_attr_getobj(b, gensym("frozen_text"));
    ASSERT_NE(frozen, nullptr);
    EXPECT_STREQ(string_getptr((t_string *)frozen), "obt.rec #1 #2 $1");
}

TEST_F(ObjectBox, SubpatcherIsMadeWithTheBoxAsItsBox)
{
    t_jbox *b = objbox_new(p, "p inner");
    ASSERT_NE(b, nullptr);
    object *o = objof(b);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(object_classname(o), gensym("jpatcher"));
    auto *sub = (t_jpatcher *)o;
    EXPECT_EQ(sub->p_box, b);
    EXPECT_EQ(sub->p_creator, p);
    EXPECT_EQ(sub->p_creatorbox, b);
    EXPECT_EQ(sub->p_name, gensym("inner"));
    EXPECT_EQ(jpatcher_getparentpatcher(sub), p);
    EXPECT_EQ(jnewobj_containspatcher(b), 1);
    EXPECT_EQ(jbox_get_bogus(b), 0);
    EXPECT_EQ(objbox_text(b), "p inner");
    // The parent is current again: a box made next lands in p, not in the subpatcher.
    EXPECT_NE(csym_pound_P->s_thing, o);
    t_jbox *next = objbox_new(p, "patcher");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(objof(next), nullptr);
    EXPECT_EQ(object_classname(objof(next)), gensym("jpatcher"));
    EXPECT_EQ(((t_jpatcher *)objof(next))->p_box, next);
}

TEST_F(ObjectBox, ReenteringPWithAnotherNameRenamesTheSameSubpatcher)
{
    t_jbox *b = objbox_new(p, "p first");
    ASSERT_NE(b, nullptr);
    object *sub = objof(b);
    ASSERT_NE(sub, nullptr);
    textfield_settext(b->b_textfield, "p second");
    jnewobj_enter(b);
    EXPECT_EQ(objof(b), sub);
    EXPECT_EQ(((t_jpatcher *)sub)->p_name, gensym("second"));
    EXPECT_EQ(jnewobj_containspatcher(b), 1);
}

TEST_F(ObjectBox, SameClassTakingNewTextGetsItInPlace)
{
    t_jbox *b = objbox_new(p, "obt.newtext 1");
    ASSERT_NE(b, nullptr);
    object *o = objof(b);
    ASSERT_NE(o, nullptr);
    symbol *id = jbox_get_id(b);
    textfield_settext(b->b_textfield, "obt.newtext 5 six");
    jnewobj_enter(b);
    EXPECT_EQ(objof(b), o);
    EXPECT_EQ(jbox_get_id(b), id);
    auto *x = (t_obt *)o;
    EXPECT_EQ(x->o_lastmsg, gensym("obt.newtext"));
    EXPECT_EQ(args_of(o), "5 six");
}

TEST_F(ObjectBox, EnterWithoutATextFieldOrTextPostsAndChangesNothing)
{
    t_jbox *b = objbox_new(p, "obt.rec 1");
    ASSERT_NE(b, nullptr);
    object *o = objof(b);
    object *tf = b->b_textfield;
    b->b_textfield = nullptr;
    PostCapture cap;
    jnewobj_enter(b);
    std::string out = cap.text();
    b->b_textfield = tf;
    EXPECT_NE(out.find("jnewobj_enter: no textfield!"), std::string::npos) << out;
    EXPECT_EQ(objof(b), o);
}

TEST_F(ObjectBox, UserInterfaceClassNameMakesThatClassesBox)
{
    t_dictionary *extra = dictionary_new();
    dictionary_appendsym(extra, gensym("id"), gensym("obj-77"));
    t_jbox *b = objbox_new(p, "testbox @test_outlets 2", 30, 40, extra);
    object_free(extra);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b), gensym("testbox"));
    t_rect r;
    jbox_get_patching_rect(b, &r);
    EXPECT_EQ(r.x, 30);
    EXPECT_EQ(r.y, 40);
    EXPECT_EQ(jbox_get_id(b), gensym("obj-77"));
    EXPECT_EQ(jbox_numoutlets(b), 2);
    // The object box is gone: the patcher holds only the new box.
    EXPECT_EQ(linklist_getsize(p->p_boxes), 1);
}

/* A user-interface box that notes what "#B" names while it is made. */
object *s_seen_B = (object *)-1;

void *bwatch_new(symbol *, long argc, atom *argv)
{
    static plixclass *c = class_findbyname(gensym("box"), gensym("jnewobj.bwatch"));
    s_seen_B = csym_pound_B->s_thing;
    auto *x = (t_jbox *)object_alloc(c);
    if (!x)
        return nullptr;
    if (jbox_new(x, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b_firstin = (object *)x;
    jbox_ready(x);
    return x;
}

void bwatch_free(t_jbox *x)
{
    jbox_free(x);
}

TEST_F(ObjectBox, AUserInterfaceBoxMadeInPlaceOfAnObjectBoxNeverSeesTheFreedBox)
{
    if (!class_findbyname(gensym("box"), gensym("jnewobj.bwatch"))) {
        plixclass *c = class_new("jnewobj.bwatch", PLIX_METHOD(bwatch_new), PLIX_METHOD(bwatch_free),
                                 (long)sizeof(t_jbox), nullptr, A_GIMME, 0);
        jbox_initclass(c, 0);
        class_register(gensym("box"), c);
    }
    s_seen_B = (object *)-1;
    t_jbox *b = objbox_new(p, "jnewobj.bwatch");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b), gensym("jnewobj.bwatch"));
    // The object box that named the class is freed before its replacement is made: "#B" may not name it.
    EXPECT_EQ(s_seen_B, nullptr);
}

TEST_F(ObjectBox, ReenteringAnotherClassReplacesTheBoxKeepingIdAndCords)
{
    t_jbox *src = objbox_new(p, "obt.rec", 10, 10);
    t_jbox *b = objbox_new(p, "obt.rec 1", 10, 60);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(test_connect(p, src, 0, b, 0), nullptr);
    symbol *id = jbox_get_id(b);
    textfield_settext(b->b_textfield, "obt.io 2 2");
    jnewobj_enter(b);
    t_jbox *now = jpatcher_getboxfromid(p, id);
    ASSERT_NE(now, nullptr);
    ASSERT_NE(objof(now), nullptr);
    EXPECT_EQ(object_classname(objof(now)), gensym("obt.io"));
    EXPECT_EQ(objbox_text(now), "obt.io 2 2");
    EXPECT_EQ(jbox_numinlets(now), 2);
    EXPECT_NE(jpatcher_getpatchline(p, src, 0, now, 0), nullptr);
}

TEST_F(ObjectBox, PatcherMakesObjectBoxesFromBoxText)
{
    auto *b = (t_jbox *)newobject_fromboxtext((object *)p, "obt.io 2 1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b), gensym("newobj"));
    ASSERT_NE(objof(b), nullptr);
    EXPECT_EQ(object_classname(objof(b)), gensym("obt.io"));
    EXPECT_EQ(jbox_numinlets(b), 2);
    EXPECT_EQ(jbox_numoutlets(b), 1);
    EXPECT_EQ(objbox_text(b), "obt.io 2 1");
}

TEST_F(ObjectBox, FreeingTheBoxFreesItsObjectAndSubpatcher)
{
    const t_atom_long before = jpatcher_instancecount();
    t_jbox *b = objbox_new(p, "p gone");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(jpatcher_instancecount(), before + 1);
    object_free(b);
    EXPECT_EQ(jpatcher_instancecount(), before);
}

TEST_F(ObjectBox, TypedBoxesCarryMessagesThroughCords)
{
    t_jbox *a = objbox_new(p, "obt.rec", 10, 10);
    t_jbox *c = objbox_new(p, "obt.rec", 10, 60);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(test_connect(p, a, 0, c, 0), nullptr);
    obt_send_int(objof(a), 4);
    EXPECT_EQ(((t_obt *)objof(c))->o_lastint, 5);
    // Inlet 1 of the box is the object's proxy.
    EXPECT_NE(jbox_getinlet(c, 1), nullptr);
}

TEST_F(ObjectBox, LegacyArgumentsBecomeABoxDictionary)
{
    t_dictionary *d = dictionary_new();
    atom av[7] = {L(20), L(30), L(80), L((9 << 16) | 11), S("obt.rec"), L(1), S("x")};
    EXPECT_EQ(jnewobj_stdargs(d, gensym("newobj"), 7, av), 0);
    t_atom_long flag = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("donewobj"), &flag), PLIX_ERR_NONE);
    EXPECT_EQ(flag, 1);
    long ac = 0;
    atom *rv = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("patching_rect"), &ac, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(atoms_text(ac, rv), "20 30 80 0");
    double size = 0;
    EXPECT_EQ(dictionary_getfloat(d, gensym("fontsize"), &size), PLIX_ERR_NONE);
    EXPECT_EQ(size, 11);
    const char *text = nullptr;
    ASSERT_EQ(dictionary_getstring(d, gensym("text"), &text), PLIX_ERR_NONE);
    EXPECT_STREQ(text, "obt.rec 1 x");
    object_free(d);

    t_dictionary *e = dictionary_new();
    jnewobj_stdargs(e, gensym("newex"), 3, av);
    EXPECT_FALSE(dictionary_hasentry(e, gensym("donewobj")));
    object_free(e);
}

TEST_F(ObjectBox, SubstitutionsAnswerTheStoredTextElseTheGivenOne)
{
    const char *given = "given";
    EXPECT_EQ(substitute_lookup(gensym("obt.subst"), given), given);
    atom av[2] = {S("obt.rec"), L(9)};
    substitute_set(gensym("obt.subst"), 2, av);
    EXPECT_STREQ(substitute_lookup(gensym("obt.subst"), given), "obt.rec 9");
    atom again[1] = {S("obt.io")};
    substitute_set(gensym("obt.subst"), 1, again);   // replaces, never leaks the old text
    EXPECT_STREQ(substitute_lookup(gensym("obt.subst"), given), "obt.io");
}

TEST_F(ObjectBox, ApplicationDefinesSubstitutions)
{
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr);
    atom av[3] = {S("obt.appsubst"), S("obt.io"), L(2)};
    EXPECT_EQ(object_method_typed(app, gensym("definesubstitution"), 3, av, nullptr), PLIX_ERR_NONE);
    EXPECT_STREQ(substitute_lookup(gensym("obt.appsubst"), "x"), "obt.io 2");
}

TEST_F(ObjectBox, PostnameIsTheObjectsClass)
{
    t_jbox *b = objbox_new(p, "obt.io 2 2");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((symbol *)object_method(b, gensym("postname")), gensym("obt.io"));
}

TEST_F(ObjectBox, SavedObjectAttributesAreApplied)
{
    t_dictionary *extra = dictionary_new();
    t_dictionary *saved = dictionary_new();
    dictionary_appendlong(saved, gensym("level"), 12);
    dictionary_appenddictionary(extra, gensym("saved_object_attributes"), (object *)saved);
    t_jbox *b = objbox_new(p, "obt.rec", 10, 10, extra);
    object_free(extra);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(((t_obt *)objof(b))->o_level, 12);
}

/* The kernel reaches the object inside an object box for what the box itself lacks: an attribute read or set
   on the box is the object's. The box's object, and the box itself for a box that is its own object. */
TEST_F(ObjectBox, TheKernelReachesTheObjectInsideTheBox)
{
    t_jbox *b = objbox_new(p, "obt.rec");
    ASSERT_NE(b, nullptr);
    object *o = objof(b);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(jbox_get_object((object *)b), o);
    EXPECT_EQ(isnewex((object *)b), 1);
    EXPECT_EQ(isnewex(o), 0);
    EXPECT_EQ(isnewex((object *)p), 0);
    EXPECT_EQ(isnewex(nullptr), 0);
    testbox_setup();
    t_testbox *own = testbox_new(p, 100, 10, 1, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(jbox_get_object((object *)own), (object *)own);

    EXPECT_EQ(object_attr_setlong(b, gensym("level"), 9), PLIX_ERR_NONE);
    EXPECT_EQ(((t_obt *)o)->o_level, 9);
    EXPECT_EQ(object_attr_getlong(b, gensym("level")), 9);
}

/* ---- The class factory ---- */

TEST(ClassFactory, BoxNamespaceUsesTheCreationReceiver)
{
    t_jpatcher *p = test_patcher_new();
    EXPECT_EQ(jpatcher_getclassfactory(p), csym_pound_N->s_thing);
    EXPECT_EQ(jpatcher_getclassfactory(nullptr), csym_pound_N->s_thing);
    object_free(p);
}

TEST(ClassFactory, PatchersOfOneNamespaceShareAFactoryThatMakesItsObjects)
{
    objbox_test_classes();
    t_jpatcher *a = test_patcher_new();
    t_jpatcher *b = test_patcher_new();
    // A namespace of its own, holding a copy of a test class.
    symbol *ns = gensym("obt_space");
    ASSERT_EQ(class_copy(gensym("box"), gensym("obt.io"), ns, gensym("io")), PLIX_ERR_NONE);
    a->p_classnamespace = ns;
    b->p_classnamespace = ns;
    object *f = jpatcher_getclassfactory(a);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f, csym_pound_N->s_thing);
    EXPECT_EQ(jpatcher_getclassfactory(b), f);
    atom av[2] = {L(2), L(3)};
    object *o = jpatcher_classfactory_anything(f, gensym("io"), 2, av);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(g_plix_newest, o);
    EXPECT_EQ(args_of(o), "2 3");
    object_free(o);
    g_plix_newest = nullptr;
    EXPECT_EQ(jpatcher_classfactory_anything(f, gensym("nothing_here"), 0, nullptr), nullptr);
    object_free(a);
    object_free(b);
}

} // namespace

TEST_F(ObjectBox, AttributeAttributesMarkedForSavingRoundTrip)
{
    // "tag" asks for its saved attribute-attributes to be kept; of its attribute-attributes only "hint"
    // carries "save", so "label" stays out of the file.
    t_jbox *b = objbox_new(p, "obt.rec");
    ASSERT_NE(b, nullptr);
    object *o = objof(b);
    ASSERT_EQ(object_attr_addattr_parse(o, "tag", "attr_attr_save", gensym("long"), 0, "1"), PLIX_ERR_NONE);
    ASSERT_EQ(object_attr_addattr_parse(o, "tag", "hint", gensym("symbol"), 0, "remember"), PLIX_ERR_NONE);
    ASSERT_EQ(object_attr_addattr_parse(o, "tag", "label", gensym("symbol"), 0, "forget"), PLIX_ERR_NONE);
    object *tagattr = object_attr_get(o, gensym("tag"));
    ASSERT_NE(tagattr, nullptr);
    ASSERT_EQ(object_attr_addattr_parse(tagattr, "hint", "save", gensym("long"), 0, "1"), PLIX_ERR_NONE);

    t_dictionary *d = dictionary_new();
    jnewobj_jsave(b, d);
    object *all = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("saved_attribute_attributes"), &all), PLIX_ERR_NONE);
    object *tag = nullptr;
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)all, gensym("tag"), &tag), PLIX_ERR_NONE);
    symbol *hint = nullptr;
    EXPECT_EQ(dictionary_getsym((t_dictionary *)tag, gensym("hint"), &hint), PLIX_ERR_NONE);
    EXPECT_EQ(hint, gensym("remember"));
    EXPECT_FALSE(dictionary_hasentry((t_dictionary *)tag, gensym("label")));

    // Loaded again, the new object's "tag" carries the saved attribute-attribute.
    t_dictionary *extra = dictionary_new();
    dictionary_appenddictionary(extra, gensym("saved_attribute_attributes"), (object *)dictionary_clone((t_dictionary *)all));
    t_jbox *again = objbox_new(p, "obt.rec", 60, 10, extra);
    object_free(extra);
    ASSERT_NE(again, nullptr);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(objof(again), gensym("tag"), gensym("hint"), &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), gensym("remember"));
    sysmem_freeptr(av);
    object_free(d);
}

TEST_F(ObjectBox, SavedAttributeAttributesStayWithTheObjectThatReadThem)
{
    // "default" of "level" belongs to the class: one object read with its own must leave the others theirs.
    t_dictionary *extra = dictionary_fromjson(R"({"saved_attribute_attributes":{"level":{"default":5}}})");
    ASSERT_NE(extra, nullptr);
    t_jbox *own = objbox_new(p, "obt.rec", 10, 10, extra);
    object_free(extra);
    t_jbox *other = objbox_new(p, "obt.rec", 60, 10);
    ASSERT_NE(objof(own), nullptr);
    ASSERT_NE(objof(other), nullptr);
    auto default_of = [](object *o) {
        long ac = 0;
        atom *av = nullptr;
        t_atom_long v = -1;
        if (object_attr_attr_getvalueof(o, gensym("level"), gensym("default"), &ac, &av) == PLIX_ERR_NONE && ac == 1)
            v = atom_getlong(av);
        sysmem_freeptr(av);
        return v;
    };
    EXPECT_EQ(default_of(objof(own)), 5) << "the object that read it";
    EXPECT_EQ(default_of(objof(other)), 0) << "an object made later";
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(class_attr_attr_getvalueof(object_class(objof(own)), gensym("level"), gensym("default"), &ac, &av),
              PLIX_ERR_NONE);
    EXPECT_EQ(ac == 1 ? atom_getlong(av) : -1, 0) << "the class keeps its own";
    sysmem_freeptr(av);
}

// An object that drops one of its ports while it sits in a patcher: the cords of that port go first (the
// kernel asks the patcher), so no cord keeps a freed port; the other cords stay.
TEST_F(ObjectBox, DeletingAPortFreesItsCordsOnly)
{
    t_jbox *a = objbox_new(p, "obt.rec");
    t_jbox *b = objbox_new(p, "obt.rec", 10, 60);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    t_obt *ao = (t_obt *)objof(a), *bo = (t_obt *)objof(b);
    ASSERT_NE(test_connect(p, a, 0, b, 1), nullptr);
    t_jpatchline *kept = test_connect(p, b, 0, a, 0);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(linklist_getsize(p->p_lines), 2);

    proxy_delete(bo->o_proxies[0]);   // its inlet goes with it
    bo->o_proxies[0] = nullptr;
    ASSERT_EQ(linklist_getsize(p->p_lines), 1);
    EXPECT_EQ(linklist_getindex(p->p_lines, 0), (void *)kept);
    obt_send_int((object *)bo, 4);
    EXPECT_EQ(ao->o_lastint, 5) << "the cord that stayed still carries messages";

    outlet_delete((t_outlet *)bo->o_outlets[0]);
    bo->o_outlets[0] = nullptr;
    EXPECT_EQ(linklist_getsize(p->p_lines), 0);
}

// The patcher's own message with the flag set frees the port as well and gives the box its new ports.
TEST_F(ObjectBox, FreeingTheCordsOfAPortWithTheFlagFreesThePort)
{
    t_jbox *a = objbox_new(p, "obt.io 1 2");
    t_jbox *b = objbox_new(p, "obt.rec", 10, 60);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(jbox_numoutlets(a), 2);
    ASSERT_NE(test_connect(p, a, 1, b, 0), nullptr);
    t_obt *ao = (t_obt *)objof(a);
    object_method(p, gensym("freelinesconnectedto"), a, (void *)1, ao->o_outlets[1]);
    ao->o_outlets[1] = nullptr;
    EXPECT_EQ(linklist_getsize(p->p_lines), 0);
    EXPECT_EQ(jbox_numoutlets(a), 1);
}

TEST_F(ObjectBox, FreeingABoxWithCordsFreesTheCordsFirst)
{
    // Freed directly, not through the patcher's "remove": the cords must not reach the inner object's
    // outlets after they are gone.
    t_jbox *a = objbox_new(p, "obt.rec");
    t_jbox *b = objbox_new(p, "obt.rec", 10, 60);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(test_connect(p, a, 0, b, 0), nullptr);
    ASSERT_NE(test_connect(p, b, 0, a, 0), nullptr);
    EXPECT_EQ(linklist_getsize(p->p_lines), 2);
    object_free(a);
    EXPECT_EQ(linklist_getsize(p->p_lines), 0);
    EXPECT_EQ(linklist_getsize(p->p_boxes), 1);
}

// The general help of a box the patcher made: the help tables reach the box's object (its class's
// categories), its text (the first word's categories) and, for a box holding a patcher, its tags, through
// what the patcher fills in at its start.
TEST_F(ObjectBox, GeneralHelpOfAnObjectBoxComesFromItsObjectsClassAndItsText)
{
    nametab_defineclassnamehelpcategory(nullptr, gensym("obt.rec"), gensym("objbox.byclass"));
    nametab_definetexthelpcategory(nullptr, gensym("obt.rec"), gensym("objbox.bytext"));
    nametab_definehelpnameforcategory(nullptr, gensym("objbox.byclass"), gensym("class-help"), gensym("Class"));
    nametab_definehelpnameforcategory(nullptr, gensym("objbox.bytext"), gensym("text-help"), gensym("Text"));
    t_jbox *b = objbox_new(p, "obt.rec 1 2");
    ASSERT_NE(b, nullptr);
    long n = 0;
    symbol **files = nullptr, **items = nullptr;
    ASSERT_EQ(nametab_generalhelpforbox((object *)b, &n, &files, &items), 2);
    std::vector<std::string> got;
    for (long i = 0; i < n; i++)
        got.push_back(std::string(files[i]->s_name) + "/" + items[i]->s_name);
    sysmem_freeptr(files);
    sysmem_freeptr(items);
    EXPECT_EQ(got, std::vector<std::string>({"class-help/Class", "text-help/Text"}));
    nametab_shutdown();
}

} // namespace jnewobj_test
