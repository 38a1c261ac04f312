// Box transforms: the object box's "Changed Attributes to Arguments" rewrites its text with every attribute the
// user changed; a class transform given as text answers that text as a box dictionary.
#include <gtest/gtest.h>

#include "objectbox_helper.h"
#include "../patcher_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"

#include <string>

namespace transforms_test {

namespace {

// Checks how a box is turned into the dictionary of a replacement box, either by rewriting its
// text from its attributes or by parsing a text kept with the class, along with the helpers that
// sort object names and attributes. The fixture registers the obt classes before making the
// patcher, so that typed names such as "obt.rec" can be found. changed_text runs the rewriting and
// reduces the answer to a string, which the tests compare whole. The TransformHelpers tests stand
// outside the fixture, and the one that needs a patcher makes and frees its own.
class Transforms : public ::testing::Test {
protected:
    void SetUp() override
    {
        objbox_test_classes();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override { object_free(p); }
    t_jpatcher *p = nullptr;
};

/* The "text" the transform answers for the box after the change; "<none>" when it answers no dictionary. */
std::string changed_text(t_jbox *b)
{
    t_dictionary *d = nullptr;
    object_transform_changedattrs(b, gensym("transform_changedattrs"), &d);
    if (!d)
        return "<none>";
    symbol *cls = nullptr;
    dictionary_getsym(d, gensym("plixclass"), &cls);
    EXPECT_EQ(cls, gensym("newobj"));
    const char *text = nullptr;
    std::string out = dictionary_getstring(d, gensym("text"), &text) == PLIX_ERR_NONE && text ? text : "<no text>";
    object_free(d);
    return out;
}

struct ChangedCase {
    const char *typed;
    long level;                     // set after making; -1 leaves it alone
    const char *tag;                // set after making; null leaves it alone
    const char *expected;
};

// SetUp and p come from the fixture and the row from GetParam, so each row runs with a fresh
// patcher.
class ChangedAttrs : public Transforms, public ::testing::WithParamInterface<ChangedCase> {};

TEST_P(ChangedAttrs, WritesChangedAttributesAsArguments)
{
    const ChangedCase &c = GetParam();
    t_jbox *b = objbox_new(p, c.typed);
    ASSERT_NE(b, nullptr);
    object *o = objof(b);
    ASSERT_NE(o, nullptr);
    // Zero counts as a value to set, so a row cannot ask for a negative level.
    if (c.level >= 0)
        object_attr_setlong(o, gensym("level"), c.level);
    if (c.tag)
        object_attr_setsym(o, gensym("tag"), gensym(c.tag));
    EXPECT_EQ(changed_text(b), c.expected);
}

// In the fifth row "@tag x" is typed, then tag is set to blue and level to 2: tag keeps its typed
// place with the new value, and level, which was not typed, is added at the end. The first row
// shows that untouched attributes add nothing; the fourth, that a typed one is written back even
// when nothing was set afterwards.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangedAttrs,
    ::testing::Values(ChangedCase{"obt.rec 1", -1, nullptr, "obt.rec 1"},
                      ChangedCase{"obt.rec 1", 5, nullptr, "obt.rec 1 @level 5"},
                      // The space before the first "@" stays, so two spaces precede the rewritten arguments.
                      ChangedCase{"obt.rec 1 @level 3", 7, nullptr, "obt.rec 1  @level 7"},
                      ChangedCase{"obt.rec @tag typed", -1, nullptr, "obt.rec  @tag typed"},
                      // Typed arguments keep their typed order; attributes changed without being typed come last.
                      ChangedCase{"obt.rec @tag x", 2, "blue", "obt.rec  @tag blue @level 2"},
                      ChangedCase{"obt.rec @tag x @level 1", 4, "y", "obt.rec  @tag y @level 4"}));

TEST_F(Transforms, NoObjectOrNoTextGivesNothing)
{
    t_jbox *b = objbox_new(p, "obt.rec 1");
    ASSERT_NE(b, nullptr);
    // The text field is only borrowed: it goes back on the box before the next check, so that
    // check fails for the lack of an object alone. b_firstin is put back in the same way, leaving
    // the box whole for the clean-up.
    object *tf = b->b_textfield;
    b->b_textfield = nullptr;
    EXPECT_EQ(changed_text(b), "<none>");
    b->b_textfield = tf;
    object *o = b->b_firstin;
    b->b_firstin = nullptr;
    EXPECT_EQ(changed_text(b), "<none>");
    b->b_firstin = o;
}

TEST_F(Transforms, LongTextsAreRewrittenWhole)
{
    // The words " w0" to " w699" bring the text to 3397 characters. obt.rec keeps just 16 creation
    // atoms, so its record could not supply the full text.
    std::string typed = "obt.rec";
    for (int i = 0; i < 700; i++)
        typed += " w" + std::to_string(i);
    t_jbox *b = objbox_new(p, typed.c_str());
    ASSERT_NE(b, nullptr);
    object_attr_setlong(objof(b), gensym("level"), 3);
    EXPECT_EQ(changed_text(b), typed + " @level 3");
}

TEST_F(Transforms, ObjectBoxMethodEntryCarriesLabelAndEnabler)
{
    plixclass *c = class_findbyname(gensym("box"), gensym("newobj"));
    ASSERT_NE(c, nullptr);
    auto *methods = (t_hashtab *)class_extra_lookup(c, gensym("methods"));
    ASSERT_NE(methods, nullptr);
    object *mo = nullptr;
    ASSERT_EQ(hashtab_lookup(methods, gensym("transform_changedattrs"), &mo), PLIX_ERR_NONE);
    EXPECT_EQ(object_attr_getsym(mo, gensym("transformlabel")), gensym("Changed Attributes to Arguments"));
    EXPECT_EQ(object_attr_getsym(mo, gensym("transformenabler")), gensym("transform_changedattrs_enable"));
    // This transform is carried out by a function, so its entry holds no text to parse, unlike the
    // one of obt.tbox below.
    EXPECT_EQ(object_attr_get(mo, gensym("transform")), nullptr);
}

/* A box class whose one transform is given as text. */
plixclass *s_tbox;

void *tbox_new(symbol *, long argc, atom *argv)
{
    auto *b = (t_jbox *)object_alloc(s_tbox);
    if (!b)
        return nullptr;
    // A refused box is released through object_free, which runs tbox_free, and the caller sees
    // null.
    if (jbox_new(b, JBOX_DRAWFIRSTIN, argc, argv) != PLIX_ERR_NONE) {
        object_free(b);
        return nullptr;
    }
    // The box is its own first-inlet object, and this is set before jbox_ready announces the box
    // as complete.
    b->b_firstin = (object *)b;
    jbox_ready(b);
    return b;
}

void tbox_free(t_jbox *b) { jbox_free(b); }

TEST_F(Transforms, TextTransformAnswersItsTextParsed)
{
    // The class outlives the test, so a repeated run in the same process uses it again instead of
    // registering the name twice.
    if (!s_tbox) {
        s_tbox = class_new("obt.tbox", PLIX_METHOD(tbox_new), PLIX_METHOD(tbox_free), (long)sizeof(t_jbox), nullptr,
                           A_GIMME, 0);
        jbox_initclass(s_tbox, 0);
        // With no function given, the answer is built from the last argument: each "@" name
        // becomes a key, and the quotes keep "obt.io 2 3" together as one value.
        class_addtransform(s_tbox, nullptr, "transform_toio", nullptr, "To IO Box",
                           "@plixclass newobj @text \"obt.io 2 3\"");
        class_register(gensym("box"), s_tbox);
    }
    atom av[1];
    atom_setobj(av, p);
    auto *b = (t_jbox *)object_new_typed(gensym("box"), gensym("obt.tbox"), 1, av);
    ASSERT_NE(b, nullptr);
    t_dictionary *d = nullptr;
    // Called as the class's method, the way a view offering the transforms would.
    method m = zgetfn((object *)b, gensym("transform_toio"));
    ASSERT_NE(m, nullptr);
    m(b, gensym("transform_toio"), &d);
    ASSERT_NE(d, nullptr);
    symbol *cls = nullptr;
    EXPECT_EQ(dictionary_getsym(d, gensym("plixclass"), &cls), PLIX_ERR_NONE);
    EXPECT_EQ(cls, gensym("newobj"));
    symbol *text = nullptr;
    const char *ctext = nullptr;
    // The parsed text may be stored as a symbol or as a string, so both forms are accepted.
    if (dictionary_getsym(d, gensym("text"), &text) == PLIX_ERR_NONE && text)
        ctext = text->s_name;
    else
        dictionary_getstring(d, gensym("text"), &ctext);
    ASSERT_NE(ctext, nullptr);
    EXPECT_STREQ(ctext, "obt.io 2 3");
    object_free(d);
    // A name without an entry, or an entry without text, leaves the pointer null.
    d = (t_dictionary *)1;
    // d holds a non-null value that must never be followed; finding null afterwards proves that
    // the call itself cleared it.
    object_transform_parse(b, gensym("no_such_transform"), &d);
    EXPECT_EQ(d, nullptr);
    object_free(b);
}

TEST(TransformHelpers, NameClassAndBlacklist)
{
    // Class 2 holds even with an argument after the name, while "gmr" without a dot falls to 0, as
    // do foreign names and null.
    EXPECT_EQ(get_object_name_class("gmr.gl.render x"), 2);
    EXPECT_EQ(get_object_name_class("gmr.matrix"), 1);
    EXPECT_EQ(get_object_name_class("gmr"), 0);
    EXPECT_EQ(get_object_name_class("obt.rec"), 0);
    EXPECT_EQ(get_object_name_class(nullptr), 0);
    // "bounds" gives 1 with 2 as the last argument but 0 with 1, so the answer depends on both the
    // name and that number.
    EXPECT_EQ(object_attr_isblacklisted(nullptr, gensym("bounds"), 2), 1);
    EXPECT_EQ(object_attr_isblacklisted(nullptr, gensym("boundcalc"), 2), 1);
    EXPECT_EQ(object_attr_isblacklisted(nullptr, gensym("bounds"), 1), 0);
    EXPECT_EQ(object_attr_isblacklisted(nullptr, gensym("level"), 2), 0);
}

TEST(TransformHelpers, RotationKeepsOnlyTheObjectsRotatexyz)
{
    objbox_test_classes();
    t_jpatcher *p = test_patcher_new();
    t_jbox *b = objbox_new(p, "obt.rec");
    ASSERT_NE(b, nullptr);
    object *o = b->b_firstin;
    // The attribute is added to this one object, not to obt.rec, so other tests do not see it.
    ASSERT_EQ(object_addattr_parse(o, "rotatexyz", gensym("float64"), 0, "10. 20. 30."), PLIX_ERR_NONE);
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("rotate"), 1);
    dictionary_appendlong(d, gensym("quat"), 2);
    dictionary_appendlong(d, gensym("rotatexyz"), 3);
    // The 1, 2 and 3 in d are mere markers: the first two keys must go, and the single 3 must give
    // way to the object's own three values.
    ob3d_consolodate_rotation_attributes(o, d);
    EXPECT_FALSE(dictionary_hasentry(d, gensym("rotate")));
    EXPECT_FALSE(dictionary_hasentry(d, gensym("quat")));
    long ac = 0;
    atom *av = nullptr;
    // av is not freed here, as the atoms belong to d; they are read before d goes.
    ASSERT_EQ(dictionary_getatoms(d, gensym("rotatexyz"), &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getfloat(av + 2), 30.);
    object_free(d);
    object_free(p);
}

} // namespace

} // namespace transforms_test
