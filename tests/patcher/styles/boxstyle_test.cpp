// Styles: an object box's style attributes read through its own value, its named style and that style's
// ancestors, its patcher and the global style; setting keeps a value inherited when the chain already gives
// it; saved styles merge into a patcher and a losing definition keeps the look it gave; the style dictionary
// form round-trips; and the getter reads consistent values while the main thread changes the tables.
#include <gtest/gtest.h>

#include "../objectbox/objectbox_helper.h"
#include "../patcher_helper.h"
#include "kernel/atoms_helper.h"

#include "app/appobject/appobject.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "patcher/styles/boxstyle_private.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace boxstyle_test {

namespace {

// Exercises how a style attribute gets its value, mostly on a real box in a real patcher. The
// Styles fixture makes both afresh for each of its tests and resets the global style around them.
// Helpers turn attribute values into text, merge style JSON into the patcher or put a style in the
// factory table; a test then changes one link of the chain and reads the box again. Nothing here
// takes a style out of the factory table, so each test uses factory names of its own.
std::string text_of(object *o, const char *attr)
{
    long ac = 0;
    atom *av = nullptr;
    // This text stays when the attribute cannot be read, so a failed read differs from an
    // attribute that holds no text.
    std::string s = "<none>";
    if (object_attr_getvalueof(o, sym(attr), &ac, &av) == PLIX_ERR_NONE)
        s = atoms_text(ac, av);
    // The array handed out belongs to the caller and is freed only once its text has been made.
    if (av)
        sysmem_freeptr(av);
    return s;
}

// Goes through the attribute's setter, so the comparison with the inherited value takes place. v
// is passed by value, which gives the setter writable atoms without touching the caller's.
void set_atoms(object *o, const char *attr, std::vector<atom> v)
{
    object_attr_setvalueof(o, sym(attr), (long)v.size(), v.data());
}

// Selects a style by name on a box or a patcher alike, since both have a "style" attribute.
void set_style(object *o, const char *name)
{
    atom a = S(name);
    object_attr_setvalueof(o, sym("style"), 1, &a);
}

/* A style dictionary merged into p; the conflict flag it gave (0 unless it lost to a different style). */
long merge(t_jpatcher *p, const char *json)
{
    // d stays with this function through the merge and is freed afterwards.
    t_dictionary *d = dictionary_fromjson(json);
    EXPECT_NE(d, nullptr) << json;
    // Starts at 0, so a merge that leaves the flag alone reads as no conflict.
    long conflict = 0;
    style_mergetopatcher(p, d, &conflict);
    object_free(d);
    return conflict;
}

/* A style made from JSON and kept in the factory table under a name unique to the test run. */
t_style *factory_style(const char *json)
{
    // d is freed before the style is stored, so the style must not depend on the dictionary it was
    // read from.
    t_dictionary *d = dictionary_fromjson(json);
    t_style *s = d ? style_fromdictionary(d) : nullptr;
    if (d)
        object_free(d);
    // The table keeps the style from here on. The pointer returned is borrowed, and callers do not
    // free it. It is null when the JSON or the style could not be read.
    if (s)
        style_storeintable(STYLE_TABLE_FACTORY, s);
    return s;
}

// Written as divisions because the tests compare doubles exactly: 74/255 is about 0.290196, and a
// rounded decimal would not be equal to it.
const std::vector<double> k_global_bg = {74. / 255., 79. / 255., 77. / 255., 1.};

/* Counts "attr_modified" notices by attribute name. */
struct listener {
    // The object header comes first, so that a pointer to a listener can be passed where an object
    // is expected.
    object ob;
    // Borrowed from the test, which has to free the listener before the set goes out of scope.
    std::multiset<std::string> *names;
};
plixclass *s_listener;

// Receives the notices of the objects the listener is attached to. data is read as an attribute
// only once the message is known to be "attr_modified"; other messages are ignored.
void *listener_notify(listener *x, symbol *, symbol *msg, void *, void *data)
{
    if (msg == sym("attr_modified") && data && x->names)
        x->names->insert(((t_attr *)data)->name->s_name);
    return nullptr;
}

// Makes the class at the first call and keeps it in s_listener, so later listeners share one
// registration.
listener *boxstyle_listener_new(std::multiset<std::string> *names)
{
    if (!s_listener) {
        s_listener = class_new("styletest_listener", nullptr, nullptr, (long)sizeof(listener), nullptr, 0);
        class_addmethod(s_listener, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, s_listener);
    }
    auto *x = (listener *)object_alloc(s_listener);
    // Set before the caller attaches the listener, so no notice finds the pointer unset.
    x->names = names;
    return x;
}

// Gives each test a new patcher p with one object box b in it. TearDown frees p alone, as the box
// goes with its patcher, so a test does not free b.
class Styles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the box is made, so the box starts out reading the default global style,
        // whatever an earlier test did to it.
        style_resetdefault();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        b = objbox_new(p, "obt.rec");
        ASSERT_NE(b, nullptr);
        // A new object box holds no background of its own: it reads it through the style chain.
        ASSERT_EQ(object_attr_getinherited(box(), sym("bgcolor")), 1);
    }
    void TearDown() override
    {
        object_free(p);
        style_resetdefault();
    }
    object *box() { return (object *)b; }
    t_jpatcher *p = nullptr;
    t_jbox *b = nullptr;
};

// ---- The chain ----

struct GlobalCase {
    const char *attr;
    std::vector<double> value;
};

TEST_F(Styles, BoxWithoutStyleReadsTheGlobalStyleThroughItsMaps)
{
    // "color" reads the generic accent colour and "textcolor" the inverse text colour while inherited.
    const GlobalCase cases[] = {
        {"bgcolor", k_global_bg},
        {"color", {125. / 255., 127. / 255., 132. / 255., 1.}},
        {"textcolor", {235. / 255., 234. / 255., 238. / 255., 1.}},
        {"fontsize", {12.}},
    };
    for (const GlobalCase &c : cases) {
        EXPECT_EQ(numbers(box(), c.attr), c.value) << c.attr;
        // The value alone would not be enough: a box holding its own copy of the global value
        // reads the same, but its flag would be 0.
        EXPECT_EQ(object_attr_getinherited(box(), sym(c.attr)), 1) << c.attr;
    }
    // The font name is text, so it cannot stand in the table of numbers.
    EXPECT_EQ(text_of(box(), "fontname"), "Arial");
}

TEST_F(Styles, BoxReadsItsPatchersNamedStyleBeforeTheGlobalOne)
{
    // pstyle defines bgcolor alone, so one box shows both outcomes: the background stops at the
    // patcher's style, while the font size falls through it to the global 12.
    ASSERT_EQ(merge(p, R"({"name":"pstyle","default":{"bgcolor":[0.1,0.2,0.3,1.0]}})"), 0);
    set_style((object *)p, "pstyle");
    EXPECT_EQ(numbers(box(), "bgcolor"), (std::vector<double>{0.1, 0.2, 0.3, 1.}));
    EXPECT_EQ(numbers(box(), "fontsize"), std::vector<double>{12.});   // not in the style: global
    set_style((object *)p, "");
    // The colour goes back to the global one, so the box kept no copy of what pstyle had given it.
    EXPECT_EQ(numbers(box(), "bgcolor"), k_global_bg);
}

TEST_F(Styles, SettingTheInheritedValueKeepsItInherited)
{
    // These atoms equal what the chain already gives, so the flag stays 1. The red set next
    // differs, so it becomes the box's own and the flag drops to 0.
    set_atoms(box(), "textcolor", atoms({235. / 255., 234. / 255., 238. / 255., 1.}));
    EXPECT_EQ(object_attr_getinherited(box(), sym("textcolor")), 1);
    set_atoms(box(), "textcolor", atoms({1., 0., 0., 1.}));
    EXPECT_EQ(object_attr_getinherited(box(), sym("textcolor")), 0);
    EXPECT_EQ(numbers(box(), "textcolor"), (std::vector<double>{1., 0., 0., 1.}));

    // Selecting an existing style makes every style attribute inherited again, each with a notice. A style
    // gives the generic colours: the object box's text colour reads "textcolor_inverse" while inherited.
    ASSERT_EQ(merge(p, R"({"name":"green","default":{"textcolor_inverse":[0.0,1.0,0.0,1.0]}})"), 0);
    std::multiset<std::string> notices;
    listener *l = boxstyle_listener_new(&notices);
    // Attached only now, after the two sets above, so the notices counted come from selecting the
    // style.
    object_attach_byptr_register(l, box(), csym_nobox);
    set_style(box(), "green");
    // The red set earlier is gone: selecting an existing style made the attribute inherited, and
    // the text colour now reads green from it.
    EXPECT_EQ(object_attr_getinherited(box(), sym("textcolor")), 1);
    EXPECT_EQ(numbers(box(), "textcolor"), (std::vector<double>{0., 1., 0., 1.}));
    long n = 0;
    symbol **names = nullptr;
    object_attr_getstylenames(box(), &n, &names);
    ASSERT_GE(n, 7);   // the object box's colours and fonts
    // One notice is enough for each attribute; more than one for the same name is accepted.
    for (long i = 0; i < n; i++)
        EXPECT_GE(notices.count(names[i]->s_name), 1u) << names[i]->s_name;
    sysmem_freeptr(names);
    // Detached before it is freed, so the box is not left notifying a dead listener, and both
    // happen while notices still exists.
    object_detach_byptr(l, box());
    object_free(l);
}

// Both dictionaries name pstyle and a background. Equal to the style's 0.1, 0.2, 0.3 it stays
// inherited; with 0.9 it becomes the box's own. The style has to be applied first: selected
// afterwards, it would make the background inherited again and the 0.9 would be lost.
TEST_F(Styles, BoxDictionarySetsItsStyleBeforeItsOtherAttributes)
{
    ASSERT_EQ(merge(p, R"({"name":"pstyle","default":{"bgcolor":[0.1,0.2,0.3,1.0]}})"), 0);
    struct Case {
        const char *extra;
        long inherited;
        std::vector<double> bg;
    } cases[] = {
        {R"({"style":"pstyle","bgcolor":[0.1,0.2,0.3,1.0]})", 1, {0.1, 0.2, 0.3, 1.}},
        // Set after the style, a different value stays the box's own.
        {R"({"style":"pstyle","bgcolor":[0.9,0.2,0.3,1.0]})", 0, {0.9, 0.2, 0.3, 1.}},
    };
    for (const Case &c : cases) {
        t_dictionary *extra = dictionary_fromjson(c.extra);
        object *nb = (object *)objbox_new(p, "obt.rec", 50, 50, extra);
        // The box has taken what it needs from extra by now, and all checks run after the
        // dictionary is gone.
        object_free(extra);
        ASSERT_NE(nb, nullptr);
        EXPECT_EQ(text_of(nb, "style"), "pstyle") << c.extra;
        EXPECT_EQ(object_attr_getinherited(nb, sym("bgcolor")), c.inherited) << c.extra;
        EXPECT_EQ(numbers(nb, "bgcolor"), c.bg) << c.extra;
    }
}

TEST_F(Styles, ANewObjectBoxTakesItsBackgroundFromTheChainAndSavesNoneUntilSetItself)
{
    ASSERT_EQ(merge(p, R"({"name":"pstyle","default":{"bgcolor":[0.1,0.2,0.3,1.0]}})"), 0);
    set_style((object *)p, "pstyle");
    // The patcher has its style before the box is made, so a background copied at creation would
    // show up as not inherited.
    object *nb = (object *)objbox_new(p, "obt.rec", 50, 50);
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(object_attr_getinherited(nb, sym("bgcolor")), 1);
    EXPECT_EQ(numbers(nb, "bgcolor"), (std::vector<double>{0.1, 0.2, 0.3, 1.}));
    // Has the box write itself into a new dictionary and returns the background entry as text. The
    // atoms belong to the dictionary, so the text is made before d is freed.
    auto saved_bg = [](object *o) {
        t_dictionary *d = dictionary_new();
        object_method(o, sym("appendtodictionary"), d);
        long ac = 0;
        atom *av = nullptr;
        std::string s = dictionary_getatoms(d, sym("bgcolor"), &ac, &av) == PLIX_ERR_NONE ? atoms_text(ac, av)
                                                                                          : "<absent>";
        object_free(d);
        return s;
    };
    EXPECT_EQ(saved_bg(nb), "<absent>");
    set_atoms(nb, "bgcolor", atoms({1., 1., 1., 1.}));
    EXPECT_EQ(object_attr_getinherited(nb, sym("bgcolor")), 0);
    EXPECT_EQ(saved_bg(nb), "1 1 1 1") << "white set on the box is its own";
}

TEST_F(Styles, AttributeLookUpNamesWhereTheValueComesFrom)
{
    ASSERT_EQ(merge(p, R"({"name":"pstyle","default":{"bgcolor":[0.1,0.2,0.3,1.0]}})"), 0);
    // The answer is the object that supplies the value: the box itself for its own value, the
    // style for a named style, and null when neither holds one and the global style is what is
    // left.
    auto lookup = [](object *o) { return (object *)object_method(o, sym("style_attrlookup"), sym("bgcolor")); };
    EXPECT_EQ(lookup(box()), nullptr);
    set_style(box(), "pstyle");
    // Compared by pointer, so it has to be the patcher's own pstyle and not another style with the
    // same contents.
    EXPECT_EQ(lookup(box()), (object *)style_lookup((object *)p, sym("pstyle")));
    set_atoms(box(), "bgcolor", atoms({0.5, 0.5, 0.5, 1.}));
    EXPECT_EQ(lookup(box()), box());
    // The patcher has no style selected and no background of its own, so it gives null as the
    // unstyled box did.
    EXPECT_EQ(lookup((object *)p), nullptr);
}

TEST_F(Styles, SelectingNothingOrAMissingStyleKeepsLocalValues)
{
    set_atoms(box(), "bgcolor", atoms({1., 1., 0., 1.}));
    std::multiset<std::string> notices;
    listener *l = boxstyle_listener_new(&notices);
    object_attach_byptr_register(l, box(), csym_nobox);
    // The temporary vector lives until the end of this full expression, so its data pointer stays
    // valid for the whole call.
    object_style_attr_setnamedstyle(box(), nullptr, 1, std::vector<atom>{S("")}.data());
    EXPECT_TRUE(notices.empty());

    set_style(box(), "nosuchstyle");
    // The unknown name is kept as given, yet the yellow is neither dropped nor made inherited,
    // unlike when the selected style exists.
    EXPECT_EQ(text_of(box(), "style"), "nosuchstyle");
    EXPECT_EQ(object_attr_getinherited(box(), sym("bgcolor")), 0);
    EXPECT_EQ(numbers(box(), "bgcolor"), (std::vector<double>{1., 1., 0., 1.}));
    // The missing style is skipped: the box reads on from its patcher.
    EXPECT_EQ(numbers(box(), "fontsize"), std::vector<double>{12.});
    // With no style found under the name, the box's parentstyle gives the missing name itself;
    // with a style that exists it gives that style's parent, as a later test shows.
    EXPECT_EQ(text_of(box(), "parentstyle"), "nosuchstyle");
    object_detach_byptr(l, box());
    object_free(l);
}

// The box asks as class newobj. s2 has only a panel entry and still answers 0.25, being a
// single-class style. m1 has the same entry but is multi, so the global background is read. m2
// names both classes and answers 0.75 from newobj, not 0.1 from its first entry.
TEST_F(Styles, SingleClassAndMultiStylesForAnotherClass)
{
    struct Case {
        const char *json;
        std::vector<double> bg;
    } cases[] = {
        // A single-class style answers its first entry whatever the class asking.
        {R"({"name":"s1","default":{"bgcolor":[0.5,0.5,0.5,1.0]}})", {0.5, 0.5, 0.5, 1.}},
        {R"({"name":"s2","panel":{"bgcolor":[0.25,0.5,0.5,1.0]}})", {0.25, 0.5, 0.5, 1.}},
        // A multi style answers only the class it names: the chain goes on for any other.
        {R"({"name":"m1","multi":1,"panel":{"bgcolor":[0.25,0.5,0.5,1.0]}})", k_global_bg},
        {R"({"name":"m2","multi":1,"panel":{"bgcolor":[0.1,0.1,0.1,1.0]},"newobj":{"bgcolor":[0.75,0.5,0.5,1.0]}})",
         {0.75, 0.5, 0.5, 1.}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(merge(p, c.json), 0);
        // The JSON is read a second time just for the style's name, since merge has already freed
        // its own dictionary.
        t_dictionary *d = dictionary_fromjson(c.json);
        symbol *name = nullptr;
        dictionary_getsym(d, sym("name"), &name);
        set_style(box(), name->s_name);
        EXPECT_EQ(numbers(box(), "bgcolor"), c.bg) << c.json;
        object_free(d);
    }
}

TEST_F(Styles, ParentGlobalAndMissingParents)
{
    ASSERT_EQ(merge(p, R"({"name":"child","parentstyle":"global","default":{"textcolor_inverse":[0.0,0.0,1.0,1.0]}})"), 0);
    t_style *child = style_lookup((object *)p, sym("child"));
    ASSERT_NE(child, nullptr);
    t_style *parent = nullptr;
    // Asked for directly, the parent name "global" does give the global style, although the box's
    // chain below does not stop there.
    EXPECT_EQ(style_getparent(child, box(), &parent), PLIX_ERR_NONE);
    EXPECT_EQ(parent, style_getglobal());

    // "global" is in no table: in a box's chain the ancestry ends and the patcher answers next.
    ASSERT_EQ(merge(p, R"({"name":"pstyle","default":{"bgcolor":[0.2,0.2,0.2,1.0]}})"), 0);
    set_style((object *)p, "pstyle");
    set_style(box(), "child");
    EXPECT_EQ(numbers(box(), "textcolor"), (std::vector<double>{0., 0., 1., 1.}));
    // The 0.2 comes from the patcher's pstyle. Had the parent "global" answered within the
    // ancestry, the global background would have been read here.
    EXPECT_EQ(numbers(box(), "bgcolor"), (std::vector<double>{0.2, 0.2, 0.2, 1.}));
    EXPECT_EQ(text_of(box(), "parentstyle"), "global");

    ASSERT_EQ(merge(p, R"({"name":"orphan","parentstyle":"nowhere"})"), 0);
    // A value that is not null and is never followed, so the null afterwards shows that a failed
    // look-up clears the result.
    parent = (t_style *)1;
    EXPECT_NE(style_getparent(style_lookup((object *)p, sym("orphan")), box(), &parent), PLIX_ERR_NONE);
    EXPECT_EQ(parent, nullptr);
}

TEST_F(Styles, AncestorsAnswerInOrderAndACycleEndsAtThePatcher)
{
    // The older style defines both attributes and the nearer one only the size. The box therefore
    // reads 16, which hides the 20, and finds the background 0.3 one step further up.
    factory_style(R"({"name":"styletest_grand","default":{"bgcolor":[0.3,0.3,0.3,1.0],"fontsize":20}})");
    factory_style(R"({"name":"styletest_mid","parentstyle":"styletest_grand","default":{"fontsize":16}})");
    set_style(box(), "styletest_mid");
    EXPECT_EQ(numbers(box(), "fontsize"), std::vector<double>{16.});
    EXPECT_EQ(numbers(box(), "bgcolor"), (std::vector<double>{0.3, 0.3, 0.3, 1.}));

    // c1 and c2 name each other as parent and hold no values, so nothing in the ring ever answers.
    // The search has to notice the repeat by itself, or the read below would not return.
    factory_style(R"({"name":"styletest_c1","parentstyle":"styletest_c2"})");
    factory_style(R"({"name":"styletest_c2","parentstyle":"styletest_c1"})");
    set_style(box(), "styletest_c1");
    EXPECT_EQ(numbers(box(), "bgcolor"), k_global_bg);
}

TEST_F(Styles, CopyFillsInFromAncestorsWithoutOverwritingNearerValues)
{
    factory_style(R"({"name":"styletest_cgrand","default":{"bgcolor":[0.3,0.3,0.3,1.0],"fontsize":20}})");
    t_style *child = factory_style(R"({"name":"styletest_cchild","parentstyle":"styletest_cgrand","default":{"fontsize":16}})");
    // Belongs to no table, so the test frees it itself at the end.
    t_style *target = style_new(sym("copy"));
    std::vector<atom> own = atoms({"Courier"});
    style_setvalueof(target, sym("fontname"), sym("default"), 1, own.data());
    inheritab_setflag((object *)target, sym("fontname"), 1, 1, 0);
    // The nearest value wins: target's own Courier stays, 16 from the child shuts out the 20 of
    // styletest_cgrand, and the background, which neither target nor child holds, comes from
    // styletest_cgrand.
    style_copy_internal(box(), child, target, 0);
    struct Case {
        const char *attr;
        const char *value;
    } cases[] = {{"fontname", "Courier"}, {"fontsize", "16"}, {"bgcolor", "0.3 0.3 0.3 1"}};
    for (const Case &c : cases) {
        long ac = 0;
        atom *av = nullptr;
        // Each call hands out a new array, so av is freed on every pass of the loop.
        ASSERT_EQ(style_getvalueof(target, sym(c.attr), sym(c.attr), sym("newobj"), &ac, &av, box()), PLIX_ERR_NONE)
            << c.attr;
        EXPECT_EQ(atoms_text(ac, av), c.value) << c.attr;
        sysmem_freeptr(av);
    }
    object_free(target);
}

// ---- Saved styles ----

TEST_F(Styles, MergingAnEqualStyleAddsNothingAndADifferentOneKeepsTheSavedLook)
{
    t_style *f = factory_style(
        R"({"name":"styletest_f","default":{"bgcolor":[0.2,0.4,0.6,1.0],"textcolor_inverse":[0.0,0.0,0.0,1.0]}})");
    ASSERT_NE(f, nullptr);
    // Equal to 1/255: the same style.
    EXPECT_EQ(merge(p, R"({"name":"styletest_f","default":{"bgcolor":[0.2001,0.4,0.6,1.0],"textcolor_inverse":[0,0,0,1]}})"),
              0);
    long count = 0;
    symbol **names = nullptr;
    // The reds 0.2001 and 0.2 differ by 0.0001, far below 1/255 (about 0.0039). The merge took the
    // styles as equal, so the patcher lists none of its own.
    style_getnames((object *)p, &count, &names);
    EXPECT_EQ(count, 0);

    const char *saved = R"({"name":"styletest_f","default":{"bgcolor":[0.9,0.1,0.1,1.0],"textcolor_inverse":[0,0,0,1]}})";
    // 0.9 against 0.2 is a real difference. The merge reports a conflict, and the style already in
    // force keeps the name.
    EXPECT_EQ(merge(p, saved), 1);
    EXPECT_EQ(style_lookup((object *)p, sym("styletest_f")), f);   // the factory style stays in force

    set_style(box(), "styletest_f");
    set_atoms(box(), "fontsize", atoms({20}));   // the box's own value
    t_dictionary *d = dictionary_fromjson(saved);
    // Writes onto the box only what the losing definition shows differently. The background
    // becomes the box's own 0.9, 0.1, 0.1; the text colour is the same under both and stays
    // inherited; the font size the box had set itself stays 20.
    style_applydifferences(p, b, sym("styletest_f"), d);
    object_free(d);
    EXPECT_EQ(text_of(box(), "style"), "styletest_f");
    EXPECT_EQ(numbers(box(), "bgcolor"), (std::vector<double>{0.9, 0.1, 0.1, 1.}));
    EXPECT_EQ(object_attr_getinherited(box(), sym("bgcolor")), 0);
    EXPECT_EQ(object_attr_getinherited(box(), sym("textcolor")), 1);   // the same under both
    EXPECT_EQ(numbers(box(), "fontsize"), std::vector<double>{20.});
    style_getnames((object *)p, &count, &names);
    EXPECT_EQ(count, 0);   // the temporary style is gone
}

TEST_F(Styles, OneStyleAsADictionaryWithItsNameFirstOrNothingWhenNotFound)
{
    atom out;
    // The atom is filled beforehand, so a call that finds no style can be seen to leave it
    // untouched.
    atom_setlong(&out, 7);
    jpatcher_appendboxstyletodictionary(p, sym("styletest_none"), &out);
    EXPECT_EQ(atom_gettype(&out), A_LONG) << "no such style: the atom is left";
    EXPECT_EQ(atom_getlong(&out), 7);
    // In this JSON the name stands last, so finding it first in the result shows that it was moved
    // there and not copied in the order of the input.
    ASSERT_EQ(merge(p, R"({"default":{"fontsize":13},"name":"styletest_one"})"), 0);
    jpatcher_appendboxstyletodictionary(p, sym("styletest_one"), &out);
    ASSERT_EQ(atom_gettype(&out), A_OBJ);
    auto *sd = (t_dictionary *)atom_getobj(&out);
    ASSERT_NE(sd, nullptr);
    EXPECT_EQ(dictionary_getorderedkey(sd, 0), sym("name"));
    symbol *name = nullptr;
    EXPECT_EQ(dictionary_getsym(sd, sym("name"), &name), PLIX_ERR_NONE);
    EXPECT_EQ(name, sym("styletest_one"));
    EXPECT_TRUE(dictionary_hasentry(sd, sym("default"))) << "the style's own keys follow";
    // The dictionary handed out in the atom is the caller's to free.
    object_free(sd);
}

TEST_F(Styles, StylesEntryListsThePatchersStylesByNameWithNameFirst)
{
    t_dictionary *out = dictionary_new();
    jpatcher_boxstyles_appendtodictionary(p, out);
    // A patcher without styles writes no entry at all, not an empty array.
    EXPECT_FALSE(dictionary_hasentry(out, sym("styles")));
    // Merged as zeta, Alpha, beta, so the order expected below cannot come from the order of
    // merging.
    ASSERT_EQ(merge(p, R"({"default":{"fontsize":9},"name":"zeta"})"), 0);
    ASSERT_EQ(merge(p, R"({"name":"Alpha","default":{"fontsize":10}})"), 0);
    ASSERT_EQ(merge(p, R"({"name":"beta","default":{"fontsize":11}})"), 0);
    jpatcher_boxstyles_appendtodictionary(p, out);
    object *arr = nullptr;
    ASSERT_EQ(dictionary_getatomarray(out, sym("styles"), &arr), PLIX_ERR_NONE);
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    ASSERT_EQ(ac, 3);
    const char *order[] = {"Alpha", "beta", "zeta"};
    for (long i = 0; i < ac; i++) {
        // sd is borrowed from the array, so it is not freed in the loop; everything goes when out
        // is freed.
        auto *sd = (t_dictionary *)atom_getobj(av + i);
        EXPECT_EQ(dictionary_getorderedkey(sd, 0), sym("name"));
        symbol *name = nullptr;
        dictionary_getsym(sd, sym("name"), &name);
        EXPECT_STREQ(name->s_name, order[i]);
    }
    object_free(out);
}

// Each input becomes a style, is written out and is read again. The expected texts show what the
// written form adds and drops: parentstyle and multi are written even when the input has none,
// while an entry that is no dictionary ("x":3) and a class whose only attribute has no atoms
// ("fontsize":[]) disappear.
TEST(StyleForm, DictionaryFormRoundTrips)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {R"({"name":"a","default":{"bgcolor":[0.5,0.25,0.125,1.0],"fontname":"Courier"}})",
         R"({"default":{"fontname":"Courier","bgcolor":[0.5,0.25,0.125,1.0]},"parentstyle":"","name":"a","multi":0})"},
        {R"({"name":"m","multi":1,"parentstyle":"p","newobj":{"fontsize":10},"panel":{"fontsize":14},"x":3})",
         R"({"newobj":{"fontsize":10},"panel":{"fontsize":14},"parentstyle":"p","name":"m","multi":1})"},
        {R"({"name":"f","default":{"bgfillcolor":{"type":"gradient","angle":270}}})",
         R"({"default":{"bgfillcolor":{"type":"gradient","angle":270}},"parentstyle":"","name":"f","multi":0})"},
        {R"({"name":"e","default":{"fontsize":[]}})", R"({"parentstyle":"","name":"e","multi":0})"},
        // The form's own keys name no class, even holding a dictionary.
        {R"({"name":"r","multi":{"fontsize":9},"panel":{"fontsize":8}})",
         R"({"panel":{"fontsize":8},"parentstyle":"","name":"r","multi":0})"},
    };
    for (const Case &c : cases) {
        t_dictionary *in = dictionary_fromjson(c.in);
        ASSERT_NE(in, nullptr);
        t_style *s = style_fromdictionary(in);
        ASSERT_NE(s, nullptr);
        t_dictionary *out = dictionary_new();
        style_appendtodictionary(s, out);
        // The expected text goes through the same reader and writer as the result, so a difference
        // in how numbers are typed, such as 1.0 against 1, does not count.
        t_dictionary *want = dictionary_fromjson(c.out);
        EXPECT_EQ(json_of(out), json_of(want)) << c.in;
        // Reading the written form back shows that it lost nothing style_equal looks at, which the
        // comparison of texts alone would not prove.
        t_style *again = style_fromdictionary(out);
        EXPECT_EQ(style_equal(s, again), 1) << c.in;
        object_free(again);
        object_free(want);
        object_free(out);
        object_free(s);
        object_free(in);
    }
    // Without a name a style gets a unique one.
    t_dictionary *in = dictionary_fromjson(R"({"default":{"fontsize":9}})");
    t_style *s = style_fromdictionary(in);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->s_name, gensym(""));
    object_free(s);
    object_free(in);
}

// A key joins an object and a style name in one symbol. Splitting it must give back the same
// symbol and the same patcher, so a long name cut short on the way would fail.
TEST(StyleForm, HashKeysOfAnyLengthSplitBack)
{
    t_jpatcher *p = test_patcher_new();
    for (size_t len : {1u, 263u, 600u}) {
        std::string name(len, 'n');
        symbol *key = style_hash((object *)p, gensym(name.c_str()));
        object *context = nullptr;
        EXPECT_EQ(style_unhash(key, &context), gensym(name.c_str()));
        EXPECT_EQ(context, (object *)p);
    }
    // Starts as a value that is not null and is never followed. A symbol that style_hash did not
    // make comes back unchanged, and context has to be cleared.
    object *context = (object *)1;
    EXPECT_EQ(style_unhash(gensym("plain"), &context), gensym("plain"));
    EXPECT_EQ(context, nullptr);
    object_free(p);
}

// ---- Defaults of the global style ----

TEST_F(Styles, DefaultGradientTakesAngleAndProportionFromItsAtoms)
{
    // extra holds what follows the nine fixed atoms: nothing, an angle, or an angle and a
    // proportion. What is left out falls back to 270 and 0.39.
    struct Case {
        std::vector<atom> extra;
        double angle, proportion;
    } cases[] = {
        {{}, 270., 0.39},
        {{F(45.)}, 45., 0.39},
        {{F(45.), F(0.7)}, 45., 0.7},
    };
    for (const Case &c : cases) {
        // The word gradient and two colours of four numbers each. The order is easy to get wrong:
        // the first colour is read back below as "color1", the second as "color".
        std::vector<atom> av = atoms({"gradient", 0.1, 0.2, 0.3, 1., 0.4, 0.5, 0.6, 1.});
        av.insert(av.end(), c.extra.begin(), c.extra.end());
        style_setdefaultvalue(sym("bgfillcolor"), (long)av.size(), av.data());
        long ac = 0;
        atom *out = nullptr;
        ASSERT_EQ(style_getvalueof(style_getglobal(), sym("bgfillcolor"), sym("bgfillcolor"), sym("default"), &ac,
                                   &out, nullptr),
                  PLIX_ERR_NONE);
        // A gradient is handed out as a single atom holding a dictionary, not as its list of
        // numbers.
        ASSERT_EQ(ac, 1);
        auto *fill = (t_dictionary *)atom_getobj(out);
        // Frees the array of atoms alone. The dictionary it pointed to stays alive in the style,
        // so fill is still read below and is not freed by the test.
        sysmem_freeptr(out);
        double angle = 0, proportion = 0;
        dictionary_getfloat(fill, sym("angle"), &angle);
        dictionary_getfloat(fill, sym("proportion"), &proportion);
        EXPECT_EQ(angle, c.angle);
        EXPECT_DOUBLE_EQ(proportion, c.proportion);
        long cn = 0;
        atom *cv = nullptr;
        dictionary_getatoms(fill, sym("color"), &cn, &cv);
        EXPECT_EQ(atoms_text(cn, cv), "0.4 0.5 0.6 1");
        dictionary_getatoms(fill, sym("color1"), &cn, &cv);
        EXPECT_EQ(atoms_text(cn, cv), "0.1 0.2 0.3 1");
    }
    // An attribute the defaults do not define stays undefined.
    std::vector<atom> av = atoms({0.1, 0.2, 0.3, 1.});
    // The four numbers make a proper colour and only the attribute is unknown, so the failed read
    // shows that setting a default does not create a new one.
    style_setdefaultvalue(sym("gradientcolor"), 4, av.data());
    long ac = 0;
    atom *out = nullptr;
    EXPECT_NE(style_getvalueof(style_getglobal(), sym("gradientcolor"), sym("gradientcolor"), sym("default"), &ac,
                               &out, nullptr),
              PLIX_ERR_NONE);
}

TEST_F(Styles, ApplicationMessagesChangeAndResetTheGlobalStyle)
{
    std::vector<atom> av = atoms({"bgcolor", 0.5, 0.5, 0.25, 1.});
    // The first atom names the attribute and the rest is its value. Sent to the application
    // object, the message has to end up in the same global style that the box reads.
    typedmess((object *)plix_get(), sym("setdefaultstylecolor"), (short)av.size(), av.data());
    // The box itself is not touched between the message and this read, so the new colour can reach
    // it only through the chain.
    EXPECT_EQ(numbers(box(), "bgcolor"), (std::vector<double>{0.5, 0.5, 0.25, 1.}));
    typedmess((object *)plix_get(), sym("resetdefaultstyle"), 0, nullptr);
    EXPECT_EQ(numbers(box(), "bgcolor"), k_global_bg);
}

// ---- The patcher's backgrounds ----

struct BackgroundCase {
    const char *what;
    const char *patcher_style;   // the patcher's named style, "" for none
    bool own_locked;             // the patcher holds a locked background of its own (1, 0, 0, 1)
    std::vector<double> locked, editing;
};

TEST_F(Styles, PatcherBackgroundsReadTheirOwnValueTheirStyleAndItsAncestorsThenTheGlobalStyle)
{
    const std::vector<double> dflt = {0.88, 0.88, 0.86, 1.}, own = {1., 0., 0., 1.};
    // The parent defines both backgrounds and the child only the editing one. With the child
    // selected, the locked colour 0.1, 0.2, 0.3 comes from the parent and the editing 0.7 from the
    // child.
    factory_style(R"({"name":"styletest_bgparent","default":{"locked_bgcolor":[0.1,0.2,0.3,1.0],)"
                  R"("editing_bgcolor":[0.4,0.5,0.6,1.0]}})");
    factory_style(R"({"name":"styletest_bgchild","parentstyle":"styletest_bgparent",)"
                  R"("default":{"editing_bgcolor":[0.7,0.7,0.7,1.0]}})");
    const BackgroundCase cases[] = {
        {"no style: the global style", "", false, dflt, dflt},
        {"a style holding both", "styletest_bgparent", false, {0.1, 0.2, 0.3, 1.}, {0.4, 0.5, 0.6, 1.}},
        {"a style, the rest from its parent", "styletest_bgchild", false, {0.1, 0.2, 0.3, 1.}, {0.7, 0.7, 0.7, 1.}},
        {"its own value before its style", "styletest_bgchild", true, own, {0.7, 0.7, 0.7, 1.}},
        {"its own value, no style", "", true, own, dflt},
        {"a missing style: the global style", "styletest_bgnowhere", false, dflt, dflt},
    };
    for (const BackgroundCase &c : cases) {
        object *po = (object *)p;
        // One patcher serves all the rows, so a colour of its own from the row before has to be
        // made inherited again. Otherwise the red of the fifth row would last into the sixth,
        // where a missing style leaves local values alone.
        object_attr_setinherited(po, sym("locked_bgcolor"), 1, 0);
        set_style(po, c.patcher_style);
        // Has to follow the style: selecting an existing style makes local colours inherited
        // again, so a red set earlier would be lost.
        if (c.own_locked)
            set_atoms(po, "locked_bgcolor", atoms({1., 0., 0., 1.}));
        EXPECT_EQ(numbers(po, "locked_bgcolor"), c.locked) << c.what;
        EXPECT_EQ(numbers(po, "editing_bgcolor"), c.editing) << c.what;
        EXPECT_EQ(object_attr_getinherited(po, sym("locked_bgcolor")), c.own_locked ? 0 : 1) << c.what;
        t_jrgba got{};
        // This call must agree with the locked colour, not the editing one, whichever link of the
        // chain supplied it.
        ASSERT_EQ(jpatcher_get_bgcolor(p, &got), PLIX_ERR_NONE) << c.what;
        EXPECT_EQ((std::vector<double>{got.red, got.green, got.blue, got.alpha}), c.locked) << c.what;
    }
    // The global style's colour, changed by the application's message, reaches a patcher without its own.
    object_attr_setinherited((object *)p, sym("locked_bgcolor"), 1, 0);
    set_style((object *)p, "");
    std::vector<atom> av = atoms({"locked_bgcolor", 0.25, 0.5, 0.75, 1.});
    typedmess((object *)plix_get(), sym("setdefaultstylecolor"), (short)av.size(), av.data());
    EXPECT_EQ(numbers((object *)p, "locked_bgcolor"), (std::vector<double>{0.25, 0.5, 0.75, 1.}));
}

TEST_F(Styles, APatcherBackgroundEqualToTheInheritedOneStaysInheritedAndIsNotSaved)
{
    set_atoms((object *)p, "editing_bgcolor", atoms({0.88, 0.88, 0.86, 1.}));
    EXPECT_EQ(object_attr_getinherited((object *)p, sym("editing_bgcolor")), 1);
    set_atoms((object *)p, "editing_bgcolor", atoms({0.5, 0.5, 0.5, 1.}));
    EXPECT_EQ(object_attr_getinherited((object *)p, sym("editing_bgcolor")), 0);
    t_dictionary *d = dictionary_new();
    // Writes only what the patcher holds itself: the editing colour 0.5 was set and is written,
    // while the locked colour, which has the key "bgcolor" here, was not set and is left out.
    jpatcher_stylecolors_appendtodictionary(p, d);
    EXPECT_TRUE(dictionary_hasentry(d, sym("editing_bgcolor")));
    EXPECT_FALSE(dictionary_hasentry(d, sym("bgcolor")));   // the locked one is inherited
    object_free(d);
}

// ---- Answers kept between reads ----

TEST_F(Styles, AKeptAnswerNeverOutlivesAChangeAlongTheChain)
{
    // Only the parent defines bgcolor at first; the child holds another attribute. The first
    // answer therefore has to come from one step up the ancestry.
    t_style *parent = factory_style(R"({"name":"styletest_rcparent","default":{"bgcolor":[0.1,0.1,0.1,1.0]}})");
    t_style *child = factory_style(R"({"name":"styletest_rcchild","parentstyle":"styletest_rcparent",)"
                                   R"("default":{"color":[0,0,0,1]}})");
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(merge(p, R"({"name":"pstyle","default":{"bgcolor":[0.6,0.6,0.6,1.0]}})"), 0);
    t_jbox *other = objbox_new(p, "obt.rec");
    ASSERT_NE(other, nullptr);
    set_style(box(), "styletest_rcchild");
    struct step {
        const char *what;
        // A plain function pointer, so the lambdas below cannot capture anything and get what they
        // may change as arguments.
        void (*change)(object *box, t_jpatcher *p, t_style *parent, t_style *child);
        std::vector<double> expected;
    };
    // The steps run in order on the same objects, each starting from what the one before left, so
    // they cannot be reordered freely. "inherited again" must give 0.3, the child's newest value,
    // and not the 0.1 or 0.2 that the box had read before.
    const step steps[] = {
        {"the parent answers", [](object *, t_jpatcher *, t_style *, t_style *) {}, {0.1, 0.1, 0.1, 1.}},
        {"the parent's value changes",
         [](object *, t_jpatcher *, t_style *pa, t_style *) { set_atoms((object *)pa, "bgcolor", atoms({0.2, 0.2, 0.2, 1.})); },
         {0.2, 0.2, 0.2, 1.}},
        {"the style itself gains the value",
         [](object *, t_jpatcher *, t_style *, t_style *ch) { set_atoms((object *)ch, "bgcolor", atoms({0.3, 0.3, 0.3, 1.})); },
         {0.3, 0.3, 0.3, 1.}},
        {"the box's own value", [](object *b, t_jpatcher *, t_style *, t_style *) { set_atoms(b, "bgcolor", atoms({0.4, 0.4, 0.4, 1.})); },
         {0.4, 0.4, 0.4, 1.}},
        {"inherited again", [](object *b, t_jpatcher *, t_style *, t_style *) { object_attr_setinherited(b, sym("bgcolor"), 1, 0); },
         {0.3, 0.3, 0.3, 1.}},
        {"the box leaves its style", [](object *b, t_jpatcher *, t_style *, t_style *) { set_style(b, ""); }, k_global_bg},
        {"the patcher takes a style", [](object *, t_jpatcher *pp, t_style *, t_style *) { set_style((object *)pp, "pstyle"); },
         {0.6, 0.6, 0.6, 1.}},
        {"the global style changes",
         [](object *, t_jpatcher *pp, t_style *, t_style *) {
             // The patcher leaves pstyle first; still selected, its 0.6 would hide the change of
             // the global style.
             set_style((object *)pp, "");
             std::vector<atom> av = atoms({"bgcolor", 0.5, 0.5, 0.25, 1.});
             typedmess((object *)plix_get(), sym("setdefaultstylecolor"), (short)av.size(), av.data());
         },
         {0.5, 0.5, 0.25, 1.}},
    };
    for (const step &s : steps) {
        s.change(box(), p, parent, child);
        EXPECT_EQ(numbers(box(), "bgcolor"), s.expected) << s.what;
        // The first read after a change may fill a kept answer and this one may be served from it,
        // so both ways have to give the new value.
        EXPECT_EQ(numbers(box(), "bgcolor"), s.expected) << s.what << " (read again)";
        // Another box of the same patcher, never styled itself, keeps answers of its own.
        const bool patcher_styled = std::string(s.what) == "the patcher takes a style";
        const bool global_changed = std::string(s.what) == "the global style changes";
        // other has only the patcher and the global style above it, so just the last two of the
        // eight steps reach it. In the six before, it must read the global background even while
        // the first box goes through 0.1 to 0.4.
        const std::vector<double> other_expected = patcher_styled   ? std::vector<double>{0.6, 0.6, 0.6, 1.}
                                                   : global_changed ? std::vector<double>{0.5, 0.5, 0.25, 1.}
                                                                    : k_global_bg;
        EXPECT_EQ(numbers((object *)other, "bgcolor"), other_expected) << s.what;
    }
}

// ---- Classes ----

struct keeper {
    object ob;
    // The class is told this field's offset through class_obexoffset_set, so the field can move
    // within the struct but cannot be dropped.
    void *obex;
    double level;
    // Counts the calls of keeper_setlevel, so the test can tell that the class's own setter ran
    // and how often.
    long sets;
};
plixclass *s_keeper;

// The setter the class had before its attribute became a style attribute. Without atoms it stores
// 0 and does not read av.
t_plixerr keeper_setlevel(keeper *x, void *, long ac, atom *av)
{
    x->sets++;
    x->level = ac ? atom_getfloat(av) : 0;
    return PLIX_ERR_NONE;
}

// Does nothing: it only offers a second address, so the test can tell which of the two setters was
// kept.
t_plixerr keeper_setlevel_other(keeper *, void *, long, atom *) { return PLIX_ERR_NONE; }

TEST(StyleClasses, OwnSetterIsKeptOnceAndCalledForTheObjectsOwnValue)
{
    // The class is kept in s_keeper, so running the test again in the same process goes straight
    // to the checks and does not register the class twice.
    if (!s_keeper) {
        s_keeper = class_new("styletest_keeper", nullptr, nullptr, (long)sizeof(keeper), nullptr, 0);
        class_obexoffset_set(s_keeper, (long)offsetof(keeper, obex));
        class_addattr(s_keeper, attr_offset_new("fontsize", gensym("float64"), 0, nullptr,
                                                PLIX_METHOD(keeper_setlevel), (long)offsetof(keeper, level)));
        // Keeps the setter the attribute has at this moment under "set" on the attribute object,
        // where the check below finds it.
        ASSERT_EQ(class_attr_setstyle(s_keeper, "fontsize"), PLIX_ERR_NONE);
        // A second declaration after the setter changed keeps the first kept setter.
        object *attr = class_attr_get(s_keeper, gensym("fontsize"));
        ((t_attr *)attr)->set = PLIX_METHOD(keeper_setlevel_other);
        ASSERT_EQ(class_attr_setstyle(s_keeper, "fontsize"), PLIX_ERR_NONE);
        class_register(csym_nobox, s_keeper);
    }
    object *attr = class_attr_get(s_keeper, gensym("fontsize"));
    // It is keeper_setlevel and not keeper_setlevel_other, so the second declaration did not
    // replace what the first had kept.
    EXPECT_EQ((method)(void *)object_attr_getobj(attr, gensym("set")), PLIX_METHOD(keeper_setlevel));
    EXPECT_EQ(object_attr_get(attr, gensym("get")), nullptr);   // its getter was the default one
    // The code above adds neither "style" nor "parentstyle" to the class, so they have to come
    // from declaring a style attribute.
    EXPECT_NE(class_attr_get(s_keeper, gensym("style")), nullptr);
    EXPECT_NE(class_attr_get(s_keeper, gensym("parentstyle")), nullptr);
    EXPECT_EQ(attribute_isstyleattr(attr), 1);

    auto *k = (keeper *)object_alloc(s_keeper);
    object_style_init((object *)k);
    // Without a parent the chain gives nothing, so any value is the object's own.
    std::vector<atom> v = atoms({30});
    object_attr_setvalueof(k, gensym("fontsize"), 1, v.data());
    // One call exactly: the value reached the class's own setter and was not handed to it a second
    // time.
    EXPECT_EQ(k->sets, 1);
    EXPECT_EQ(k->level, 30.);
    EXPECT_EQ(object_attr_getinherited((object *)k, gensym("fontsize")), 0);
    EXPECT_EQ(numbers((object *)k, "fontsize"), std::vector<double>{30.});
    object_free(k);
}

TEST(StyleClasses, PatcherAndBoxClassesAnswerTheChainsMessages)
{
    objbox_test_classes();
    t_jpatcher *p = test_patcher_new();
    t_jbox *b = objbox_new(p, "obt.rec");
    ASSERT_NE(b, nullptr);
    object *parent = nullptr;
    // The method returns a result code in a value of pointer size, hence the cast through
    // t_ptr_int; the parent itself comes back through the last argument.
    EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("style_getparent"), b, &parent), 0);
    EXPECT_EQ(parent, (object *)p);
    // The same message sent to the patcher gives the next link, so the two calls walk the chain
    // from the box to the patcher and on to the global style.
    EXPECT_EQ((long)(t_ptr_int)object_method(p, gensym("style_getparent"), b, &parent), 0);
    EXPECT_EQ(parent, (object *)style_getglobal());
    // The map leads from a style's generic name to the box's own attribute: accentcolor is its
    // color. A name without an entry, such as elementcolor, comes back as it is.
    EXPECT_EQ(object_attr_attrname_forstylemap((object *)b, gensym("accentcolor")), gensym("color"));
    EXPECT_EQ(object_attr_attrname_forstylemap((object *)b, gensym("elementcolor")), gensym("elementcolor"));
    EXPECT_EQ(object_attr_isstyleattr((object *)b, gensym("bgcolor")), 1);
    // "style" chooses the style and is not itself one of the values a style gives.
    EXPECT_EQ(object_attr_isstyleattr((object *)b, gensym("style")), 0);
    object_free(p);
}

// ---- Threads ----

TEST_F(Styles, SettingFromAnotherThreadLandsLaterOnTheMainThread)
{
    // What the process's start-up queued is served first (one service runs at most the queue throttle of
    // elements; class registrations alone queue more than that), so the one service below reaches the set.
    while (!sched_idledequeue())
        sched_dequeue();
    sched_dequeue();
    // set_atoms keeps its atoms in a vector that is gone when the thread ends, so the delayed set
    // must work on a copy of them.
    std::thread other([this] { set_atoms(box(), "textcolor", atoms({1., 0., 0., 1.})); });
    // After the join the set has surely been asked for, so the unchanged value read next shows
    // that it is waiting, not that the thread was slow.
    other.join();
    EXPECT_EQ(object_attr_getinherited(box(), sym("textcolor")), 1);
    EXPECT_EQ(numbers(box(), "textcolor"), (std::vector<double>{235. / 255., 234. / 255., 238. / 255., 1.}));
    // Serving the queue here runs the waiting set, and only then does red become the box's own
    // value.
    sched_dequeue();
    EXPECT_EQ(object_attr_getinherited(box(), sym("textcolor")), 0);
    EXPECT_EQ(numbers(box(), "textcolor"), (std::vector<double>{1., 0., 0., 1.}));
}

TEST_F(Styles, GetterReadsWholeValuesWhileTheMainThreadChangesStyles)
{
    ASSERT_EQ(merge(p, R"({"name":"live","default":{"bgcolor":[0.25,0.25,0.25,1.0]}})"), 0);
    set_style(box(), "live");
    t_style *live = style_lookup((object *)p, sym("live"));
    ASSERT_NE(live, nullptr);
    std::atomic<bool> done{false};
    // Atomic because both readers add to them while the main thread watches reads.
    std::atomic<long> bad{0}, reads{0};
    auto reader = [&] {
        while (!done.load()) {
            std::vector<double> v = numbers(box(), "bgcolor");
            bool a = v == std::vector<double>{0.25, 0.25, 0.25, 1.};
            // Only the two whole colours written below are right. A mix such as 0.25, 0.75, 0.75
            // would mean that a read met a write halfway, and it counts as bad.
            bool c = v == std::vector<double>{0.75, 0.75, 0.75, 1.};
            if (!a && !c)
                bad++;
            reads++;
        }
    };
    std::thread r1(reader), r2(reader);
    std::vector<atom> va = atoms({0.25, 0.25, 0.25, 1.}), vc = atoms({0.75, 0.75, 0.75, 1.});
    for (int i = 0; i < 3000; i++) {
        // Even rounds write 0.25 and odd ones 0.75, straight into the style the box has selected,
        // so a kept answer is out of date almost at once.
        style_setvalueof(live, sym("bgcolor"), sym("default"), 4, (i & 1) ? vc.data() : va.data());
        // Every fiftieth round, 60 times in all (3000 / 50), a new style is merged into the
        // patcher, so the readers also meet a growing table and not just a changing value.
        if (i % 50 == 0) {
            std::string json = R"({"name":"extra)" + std::to_string(i) + R"(","default":{"fontsize":9}})";
            merge(p, json.c_str());
        }
    }
    // The writing may be over before the readers have run much. Waiting for 1000 reads in total
    // keeps a run with hardly any reads from passing.
    while (reads.load() < 1000)
        std::this_thread::yield();
    // Ends both loops. The readers use this function's locals by reference, so they have to be
    // joined before it returns and before bad is judged.
    done = true;
    r1.join();
    r2.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace

} // namespace boxstyle_test
