// Fills and patcher colours: a fill attribute set to a colour, a dictionary or one key at a time; its flat
// "<attr>_<key>" entries written for a local fill only and read back (golden file); the legacy default
// gradient of a subpatcher template left out; the patcher's colour entries (only local ones, the locked
// background under "bgcolor"), its dark and light colours kept apart from the text colour, boxes following
// the patcher's colours; the "styledefaults" dictionary; style aliases; "dumpcolors".
#include <gtest/gtest.h>

#include "../files/files_helper.h"
#include "../objectbox/objectbox_helper.h"
#include "../patcher_helper.h"
#include "kernel/atoms_helper.h"
#include "postcapture.h"

#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "graphics/patterns/jfill.h"
#include "graphics/themes/jcolor.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/obex.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/styles/boxstyle_private.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fills_test {

namespace {

// The path starts from the parent of PLIX_TEST_FIXTURES. A file that can't be opened leaves the
// stream empty, so the caller gets an empty string and its comparison fails with the whole
// expected text missing.
std::string fills_fixture(const char *name)
{
    auto path = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path() / "patcher" / "styles" / "fixtures" / name;
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The atom count is the vector's size, so the same helper passes four numbers for a colour, two
// for a point or a single symbol for a type.
void fills_set(object *o, const char *attr, std::vector<atom> v)
{
    object_attr_setvalueof(o, sym(attr), (long)v.size(), v.data());
}

// The check is an EXPECT because gtest's ASSERT macros work only in functions returning void. A
// nonzero result therefore fails the test under the attribute's name but lets it run on.
t_fillspec spec_of(object *o, const char *attr)
{
    t_fillspec f;
    EXPECT_EQ(object_attr_getfillspec(o, sym(attr), &f), 0) << attr;
    return f;
}

/* The entries of d whose keys are in keys, or start with prefix, as a dictionary's JSON text. */
std::string subset_json(t_dictionary *d, const std::vector<std::string> &keys, const std::string &prefix)
{
    t_dictionary *out = dictionary_new();
    long n = 0;
    symbol **k = nullptr;
    // The ordered key list fixes the order in which entries are copied, so two dictionaries can be
    // compared as text.
    dictionary_getkeys_ordered(d, &n, &k);
    for (long i = 0; i < n; i++) {
        std::string key = k[i]->s_name;
        // rfind with position 0 matches only at the start of the key. An empty prefix matches
        // every key, so subset_json(d, {}, "") gives the whole dictionary.
        bool wanted = key.rfind(prefix, 0) == 0;
        for (const std::string &w : keys)
            wanted = wanted || key == w;
        if (!wanted)
            continue;
        long ac = 0;
        atom *av = nullptr;
        dictionary_getatoms(d, k[i], &ac, &av);
        if (ac == 1)
            dictionary_appendatom(out, k[i], av);
        else
            dictionary_appendatoms(out, k[i], ac, av);
    }
    // k stays null when no key list was handed back, for instance if the dictionary is empty, and
    // then there is nothing to free. The list goes back with the same n it came with.
    if (k)
        dictionary_freekeys(d, n, k);
    std::string s = json_of(out);
    object_free(out);
    return s;
}

// The global style is shared by the whole test program, so it is reset before each test and again
// after it. A default changed in one test would otherwise show up as an inherited value in the
// next. The patcher is built by its member initializer, so it exists before SetUp runs, and gtest
// makes a new fixture object, and with it a new patcher, for each test.
class Fills : public ::testing::Test {
protected:
    void SetUp() override
    {
        style_resetdefault();
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override
    {
        object_free(p);
        style_resetdefault();
    }
    object *pat() { return (object *)p; }
    t_jpatcher *p = test_patcher_new();
};

} // namespace

// ---- Setting fills ----

TEST_F(Fills, FourNumbersMakeASolidFillAndKeepTheOtherKeys)
{
    // An untouched patcher already answers with a fill, but an inherited one. The first set below
    // is what makes it the patcher's own.
    EXPECT_EQ(object_attr_getfill(pat(), sym("bgfillcolor")), 1);
    EXPECT_EQ(object_attr_getinherited(pat(), sym("bgfillcolor")), 1);
    fills_set(pat(), "bgfillcolor", atoms({0.25, 0.5, 0.75, 1.}));
    EXPECT_EQ(object_attr_getinherited(pat(), sym("bgfillcolor")), 0);
    t_fillspec f = spec_of(pat(), "bgfillcolor");
    EXPECT_EQ(f.f_gradient, 0);
    EXPECT_DOUBLE_EQ(f.f_color.green, 0.5);
    // Only f_color and the type change when four numbers are set. The other keys are carried over
    // from the fill the patcher inherited, so going back to a gradient would still find its
    // colours, 96 / 255 being about 0.3765.
    EXPECT_NEAR(f.f_color1.red, 96. / 255., 1e-9) << "the default fill's colour 1 stays";
    EXPECT_NEAR(f.f_proportion, 0.39, 1e-9);
    // The added `bgcolor` of a fill class reads the fill's colour at its middle (here the solid colour).
    EXPECT_EQ(numbers(pat(), "bgfillcolor_color"), (std::vector<double>{0.25, 0.5, 0.75, 1.}));
}

TEST_F(Fills, OneKeyAtATimeMakesTheInheritedFillTheObjectsOwn)
{
    // Each of these sets replaces one key and leaves the rest. The first finds the fill still
    // inherited, so the whole inherited fill has to become the patcher's own before its type can
    // change; colour 2, which is not set here, shows that it did.
    fills_set(pat(), "bgfillcolor_type", atoms({"gradient"}));
    fills_set(pat(), "bgfillcolor_color1", atoms({1., 0., 0., 1.}));
    fills_set(pat(), "bgfillcolor_pt1", atoms({0.5, 0.}));
    fills_set(pat(), "bgfillcolor_pt2", atoms({0.5, 1.}));
    t_fillspec f = spec_of(pat(), "bgfillcolor");
    EXPECT_EQ(f.f_gradient, 1);
    EXPECT_EQ(f.f_haspoints, 1);
    // The angle follows from the points. From (0.5, 0) to (0.5, 1) x does not change and y grows
    // by 1, which is straight down with y counted from the top, and that direction is 270 degrees.
    EXPECT_NEAR(f.f_angle, 270., 1e-9);
    EXPECT_DOUBLE_EQ(f.f_color1.red, 1.);
    EXPECT_NEAR(f.f_color2.red, 74. / 255., 1e-9) << "colour 2 came with the inherited fill";
    // The global style's fill is untouched.
    EXPECT_EQ(object_attr_getinherited(pat(), sym("bgfillcolor")), 0);
    style_resetdefault();
    t_jpatcher *other = test_patcher_new();
    t_fillspec g = spec_of((object *)other, "bgfillcolor");
    EXPECT_NEAR(g.f_color1.red, 96. / 255., 1e-9);
    object_free(other);
}

TEST_F(Fills, TheDictionaryAttributeGivesAndTakesAWholeFill)
{
    t_dictionary *d = dictionary_fromjson(R"({"type":"gradient","color1":[0,0,1,1],"color2":[0,1,0,1],"angle":0})");
    ASSERT_NE(d, nullptr);
    atom a;
    atom_setobj(&a, d);
    object_attr_setvalueof(pat(), sym("bgfillcolor_dictionary"), 1, &a);
    object_free(d);   // a copy was stored
    t_fillspec f = spec_of(pat(), "bgfillcolor");
    // The dictionary has an angle but no points, so the points are worked out from it. Angle 0
    // runs left to right, from x 0.05 to x 0.95, which leaves a margin of 0.05 at either end.
    EXPECT_NEAR(f.f_pt1.x, 0.05, 1e-9);
    EXPECT_NEAR(f.f_pt2.x, 0.95, 1e-9);
    long ac = 0;
    // Starting from a zero count and a null pointer asks the getter to allocate the atom array,
    // which is why the array is freed by hand further down.
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(pat(), sym("bgfillcolor_dictionary"), &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_TRUE(atomisdictionary(av));
    sysmem_freeptr(av);
    t_jrgba mid;
    ASSERT_EQ(object_attr_getfillcolor_atposition(pat(), "bgfillcolor", &mid, 0.5), 0);
    // Halfway from blue (0, 0, 1) to green (0, 1, 0) both channels are 0.5. The tolerance of 1 /
    // 255 is one step of an 8-bit channel, which leaves room for a colour taken from a table of
    // byte values.
    EXPECT_NEAR(mid.green, 0.5, 1. / 255.);
    EXPECT_NEAR(mid.blue, 0.5, 1. / 255.);
}

// ---- Flat entries ----

TEST_F(Fills, FlatEntriesGoldenAndReadBack)
{
    fills_set(pat(), "bgfillcolor_type", atoms({"gradient"}));
    fills_set(pat(), "bgfillcolor_color1", atoms({1., 0., 0., 1.}));
    fills_set(pat(), "bgfillcolor_color2", atoms({0., 0., 1., 1.}));
    fills_set(pat(), "bgfillcolor_angle", atoms({45.}));
    fills_set(pat(), "locked_bgcolor", atoms({1., 0., 0., 1.}));
    fills_set(pat(), "darkcolor", atoms({0.1, 0.1, 0.1, 1.}));
    t_dictionary *d = dictionary_new();
    // The dictionary receives entries only for what was set above. Colours the patcher still
    // inherits are left out, so the golden file holds the fill's flat keys, the locked background
    // and the dark colour.
    jpatcher_stylecolors_appendtodictionary(p, d);
    const std::string got = subset_json(d, {}, "");
    EXPECT_EQ(got, fills_fixture("patcher_stylecolors.json"));

    t_jpatcher *q = test_patcher_new();
    // q starts with everything inherited, so a gradient with a blue colour 2 and a dark colour of
    // 0.1 can only have come from d.
    jpatcher_stylecolors_fromdictionary(q, d);
    t_fillspec a = spec_of(pat(), "bgfillcolor"), b = spec_of((object *)q, "bgfillcolor");
    EXPECT_EQ(b.f_gradient, 1);
    // The angle is compared with the one the first patcher reports rather than with a literal 45,
    // so the check is that writing and reading agree with each other.
    EXPECT_NEAR(b.f_angle, a.f_angle, 1e-6);
    EXPECT_DOUBLE_EQ(b.f_color2.blue, 1.);
    EXPECT_EQ(numbers((object *)q, "darkcolor"), (std::vector<double>{0.1, 0.1, 0.1, 1.}));
    // Written again, the same entries come out.
    t_dictionary *again = dictionary_new();
    jpatcher_stylecolors_appendtodictionary(q, again);
    // The locked background's file key "bgcolor" is read by the loading itself, not here.
    EXPECT_EQ(subset_json(again, {}, "bgfillcolor_"), subset_json(d, {}, "bgfillcolor_"));
    object_free(again);
    object_free(q);
    object_free(d);
}

TEST_F(Fills, APatcherWhoseColoursAreAllInheritedWritesNoColourKey)
{
    t_dictionary *d = dictionary_new();
    jpatcher_stylecolors_appendtodictionary(p, d);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    // Setting a value equal to the inherited one keeps it inherited, so still nothing is written.
    fills_set(pat(), "accentcolor", numbers((object *)style_getglobal(), "accentcolor").size() == 4
                                  ? atoms({125. / 255., 127. / 255., 132. / 255., 1.})
                                  : atoms({0.}));
    // Appending to the same dictionary is fine because the first pass left it empty. A count of 0
    // here shows that neither pass added anything.
    jpatcher_stylecolors_appendtodictionary(p, d);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    object_free(d);
}

TEST_F(Fills, LockedBackgroundIsSavedAsBgcolorAndComesBackThroughTheFile)
{
    fills_set(pat(), "locked_bgcolor", atoms({1., 0., 0., 1.}));
    t_dictionary *d = dictionary_new();
    jpatcher_stylecolors_appendtodictionary(p, d);
    long ac = 0;
    atom *av = nullptr;
    // The atoms stay the dictionary's, so unlike the array from object_attr_getvalueof they are
    // not freed here, and they have to be read before d is freed.
    ASSERT_EQ(dictionary_getatoms(d, sym("bgcolor"), &ac, &av), PLIX_ERR_NONE);
    EXPECT_EQ(atoms_text(ac, av), "1 0 0 1");
    EXPECT_FALSE(dictionary_hasentry(d, sym("default_bgcolor")));
    object_free(d);
    // This takes the full way through saved text and a load, because "bgcolor" is turned back into
    // the locked background by the load and not by jpatcher_stylecolors_fromdictionary.
    const std::string text = files_savetext(p);
    t_jpatcher *q = files_loadtext(text);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(numbers((object *)q, "locked_bgcolor"), (std::vector<double>{1., 0., 0., 1.}));
    // The struct field is checked as well as the attribute, so code that reads p_locked_bgcolor
    // directly sees the loaded colour too.
    EXPECT_DOUBLE_EQ(q->p_locked_bgcolor.red, 1.);
    EXPECT_DOUBLE_EQ(q->p_locked_bgcolor.green, 0.);
    object_free(q);
}

TEST_F(Fills, DarkAndLightColoursHaveStorageOfTheirOwn)
{
    // All three colours are set before any is read. If two attributes shared a field, the later
    // set would overwrite the earlier one and the first read would show it; reading after each set
    // would miss that.
    fills_set(pat(), "textcolor", atoms({0.2, 0.3, 0.4, 1.}));
    fills_set(pat(), "darkcolor", atoms({0.9, 0., 0., 1.}));
    fills_set(pat(), "lightcolor", atoms({0., 0.9, 0., 1.}));
    EXPECT_EQ(numbers(pat(), "textcolor"), (std::vector<double>{0.2, 0.3, 0.4, 1.}));
    EXPECT_EQ(numbers(pat(), "darkcolor"), (std::vector<double>{0.9, 0., 0., 1.}));
    EXPECT_EQ(numbers(pat(), "lightcolor"), (std::vector<double>{0., 0.9, 0., 1.}));
}

TEST_F(Fills, BoxesFollowThePatchersColoursAndTheCordsItsCordColour)
{
    // The box is made before the patcher's colour is set, so the match below shows that the box
    // looks the colour up through its patcher and did not take a copy when it was created.
    t_jbox *b = objbox_new(p, "obt.rec");
    ASSERT_NE(b, nullptr);
    fills_set(pat(), "bgcolor", atoms({0.1, 0.2, 0.3, 1.}));
    EXPECT_EQ(numbers((object *)b, "bgcolor"), (std::vector<double>{0.1, 0.2, 0.3, 1.}));
    fills_set(pat(), "patchlinecolor", atoms({0.5, 0.25, 0., 1.}));
    // Setting "patchlinecolor" fills p_default_plcolor, so the field and the attribute have to
    // agree.
    EXPECT_DOUBLE_EQ(p->p_default_plcolor.green, 0.25);
    EXPECT_EQ(numbers(pat(), "patchlinecolor"), (std::vector<double>{0.5, 0.25, 0., 1.}));
}

long s_fontchanges;
// The method counts only when the attribute named is "fontsize", so a notice about another
// attribute that wrongly reached the box as some other change would not be counted.
void fills_fontchanged(object *, symbol *attr)
{
    if (attr == gensym("fontsize"))
        s_fontchanges++;
}

TEST_F(Fills, APatchersFontSizeChangeReachesTheBoxesThatAnswerIt)
{
    testbox_setup();
    t_testbox *a = testbox_new(p, 10, 10, 1, 1);
    t_testbox *b = testbox_new(p, 10, 80, 1, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The method is added to this one object and not to its class, so b has no "fontchanged". That
    // is why one notice gives a count of 1 and not 2, and why b also shows that a box without the
    // method is passed over.
    object_addmethod(a, PLIX_METHOD(fills_fontchanged), "fontchanged", A_CANT, 0);
    s_fontchanges = 0;
    // An attribute edit of the patcher ends with the notice its editing controller sends.
    fills_set(pat(), "fontsize", atoms({17.}));
    object_notify(p, sym("patcherattrchange"), object_attr_get(p, sym("fontsize")));
    EXPECT_EQ(s_fontchanges, 1) << "the one box that answers hears of it once";
    EXPECT_EQ(numbers(pat(), "fontsize"), std::vector<double>{17.});
    fills_set(pat(), "accentcolor", atoms({0.1, 0.2, 0.3, 1.}));
    object_notify(p, sym("patcherattrchange"), object_attr_get(p, sym("accentcolor")));
    EXPECT_EQ(s_fontchanges, 1) << "a colour is no font change";
}

// expect is the value fill_isplix7default has to return, 1 for the legacy gradient and 0
// otherwise; what names the case in a failure message.
struct Plix7Case {
    const char *what;
    const char *json;
    long expect;
};

TEST(FillLegacy, TheLegacyDefaultGradientIsRecognisedWithinItsTolerances)
{
    // The first case passes with a proportion of 0.395, so that value may differ from 0.39 by at
    // least 0.005. The refused cases use 0.39 and each changes one other thing: the angle by a
    // single degree, red from 0.3765 to 0.378, which is 0.0015 and so over the limit of 0.001, or
    // the type. The empty dictionary shows that missing entries do not count as a match.
    const Plix7Case cases[] = {
        {"the gradient itself",
         R"({"bgfillcolor_type":"gradient","bgfillcolor_color1":[0.3765,0.3843,0.4,1],)"
         R"("bgfillcolor_color2":[0.2902,0.3098,0.302,1],"bgfillcolor_angle":270,"bgfillcolor_proportion":0.395})",
         1},
        {"another angle",
         R"({"bgfillcolor_type":"gradient","bgfillcolor_color1":[0.3765,0.3843,0.4,1],)"
         R"("bgfillcolor_color2":[0.2902,0.3098,0.302,1],"bgfillcolor_angle":271,"bgfillcolor_proportion":0.39})",
         0},
        {"a colour off by more than 0.001",
         R"({"bgfillcolor_type":"gradient","bgfillcolor_color1":[0.378,0.3843,0.4,1],)"
         R"("bgfillcolor_color2":[0.2902,0.3098,0.302,1],"bgfillcolor_angle":270,"bgfillcolor_proportion":0.39})",
         0},
        {"a solid fill",
         R"({"bgfillcolor_type":"color","bgfillcolor_color1":[0.3765,0.3843,0.4,1],)"
         R"("bgfillcolor_color2":[0.2902,0.3098,0.302,1],"bgfillcolor_angle":270,"bgfillcolor_proportion":0.39})",
         0},
        {"no entries", "{}", 0},
    };
    for (const Plix7Case &k : cases) {
        t_dictionary *d = dictionary_fromjson(k.json);
        ASSERT_NE(d, nullptr) << k.what;
        EXPECT_EQ(fill_isplix7default(d), k.expect) << k.what;
        object_free(d);
    }
}

TEST_F(Fills, ASubpatcherTemplateKeepsTheInheritedFillOverTheLegacyDefault)
{
    const char *legacy = R"({"subpatcher_template":"dark","bgfillcolor_type":"gradient",)"
                         R"("bgfillcolor_color1":[0.376471,0.384314,0.4,1],"bgfillcolor_color2":[0.290196,0.309804,0.301961,1],)"
                         R"("bgfillcolor_angle":270,"bgfillcolor_proportion":0.39})";
    t_dictionary *d = dictionary_fromjson(legacy);
    // The pass with the template entry has to come first. The second pass makes the fill local,
    // after which a check that it is still inherited could not succeed.
    jpatcher_stylecolors_fromdictionary(p, d);
    EXPECT_EQ(object_attr_getinherited(pat(), sym("bgfillcolor")), 1);
    // Without the template the same entries are read.
    dictionary_deleteentry(d, sym("subpatcher_template"));
    jpatcher_stylecolors_fromdictionary(p, d);
    EXPECT_EQ(object_attr_getinherited(pat(), sym("bgfillcolor")), 0);
    object_free(d);
}

TEST_F(Fills, ReadingFlatEntriesTakesOnlyTheKeysTheCurrentFillHas)
{
    // The inherited default fill has no points: a box entry for pt1 is not read.
    t_dictionary *d = dictionary_fromjson(R"({"bgfillcolor_color1":[0,1,0,1],"bgfillcolor_pt1":[0.2,0.2]})");
    fill_fromdictionary(pat(), sym("bgfillcolor"), d, 0);
    t_fillspec f = spec_of(pat(), "bgfillcolor");
    // The current fill decides which keys are looked for. It has a colour 1, so that entry is
    // taken, while "bgfillcolor_pt1" is passed over although it stands in the same dictionary.
    EXPECT_DOUBLE_EQ(f.f_color1.green, 1.);
    EXPECT_EQ(f.f_haspoints, 0);
    object_free(d);
}

// The object header has to be the first member, since the struct is handed to the kernel as an
// object pointer. The class is told the offsets of obex and bg, so the members may move only if
// offsetof keeps naming them.
struct fillbox {
    object ob;
    void *obex;
    double bg[4];
    long ownsaves;
};
// The class stays registered for the life of the process, so the pointer is kept and the set-up is
// skipped when the test is run again, as with gtest's repeat option.
plixclass *s_fillbox;

// The class's own save leaves two traces, the counter and the "own" entry, and writes nothing
// about the fill. Any fill key in the dictionary therefore comes from the style code.
void fillbox_jsave(fillbox *x, t_dictionary *d)
{
    x->ownsaves++;
    dictionary_appendlong(d, gensym("own"), 1);
}

TEST_F(Fills, AClassKeepingItsOwnSaveWritesOnlyLocalFillsAsFlatEntries)
{
    if (!s_fillbox) {
        s_fillbox = class_new("fillstest_fillbox", nullptr, nullptr, (long)sizeof(fillbox), nullptr, 0);
        class_obexoffset_set(s_fillbox, (long)offsetof(fillbox, obex));
        class_addattr(s_fillbox, attr_offset_array_new("bgfillcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                                       (long)offsetof(fillbox, bg)));
        // The class's own save is added before the attribute is made a style and a fill, and all
        // of it comes before class_register. The calls through "jsave" below then have to run both
        // this method and the writing of the flat entries.
        class_addmethod(s_fillbox, PLIX_METHOD(fillbox_jsave), "jsave", A_CANT, 0);
        ASSERT_EQ(class_attr_setstyle(s_fillbox, "bgfillcolor"), PLIX_ERR_NONE);
        ASSERT_EQ(class_attr_setfill(s_fillbox, "bgfillcolor", 1), PLIX_ERR_NONE);
        class_register(csym_nobox, s_fillbox);
    }
    EXPECT_NE(class_attr_get(s_fillbox, sym("bgcolor")), nullptr) << "a bgfillcolor class gets a bgcolor";
    EXPECT_EQ(object_attr_attr_getlong(pat(), sym("bgfillcolor_color1"), sym("paint")), 1);
    auto *x = (fillbox *)object_alloc(s_fillbox);
    object_style_init((object *)x);
    // x was allocated directly and not created in a patcher, so the patcher it should inherit from
    // is stored under "#P" by hand.
    object_obex_store(x, sym("#P"), (object *)p);
    t_dictionary *d = dictionary_new();
    object_method(x, sym("jsave"), d);
    EXPECT_EQ(x->ownsaves, 1) << "the class's own save still runs";
    EXPECT_FALSE(dictionary_hasentry(d, sym("bgfillcolor_type"))) << "an inherited fill counts as the default";
    fills_set((object *)x, "bgcolor", atoms({0., 1., 0., 1.}));
    EXPECT_EQ(numbers((object *)x, "bgcolor"), (std::vector<double>{0., 1., 0., 1.}));
    // The second save goes into the same dictionary. The first was shown to write no fill type, so
    // the entry found now is due to the colour set in between.
    object_method(x, sym("jsave"), d);
    // The added `bgcolor` makes the fill solid with the integer type 0, which reads as "color".
    atom type;
    ASSERT_EQ(dictionary_getatom(d, sym("bgfillcolor_type"), &type), PLIX_ERR_NONE);
    EXPECT_EQ(atoms_text(1, &type), "0");
    EXPECT_EQ(spec_of((object *)x, "bgfillcolor").f_gradient, 0);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, sym("bgfillcolor_color"), &ac, &av), PLIX_ERR_NONE);
    EXPECT_EQ(atoms_text(ac, av), "0 1 0 1");
    // Colour 1 is written although the fill is solid, so the gradient's keys are not lost when
    // such a fill is saved.
    EXPECT_TRUE(dictionary_hasentry(d, sym("bgfillcolor_color1")));
    object_free(d);
    object_free(x);
}

TEST_F(Fills, DumpstyleWritesTheNamedStyleAndItsParentToTheSystemLog)
{
    t_jbox *b = objbox_new(p, "obt.rec");
    ASSERT_NE(b, nullptr);
    t_dictionary *sd = dictionary_fromjson(R"({"name":"dumped","parentstyle":"elder","default":{"color":[0,0,0,1]}})");
    long conflict = 0;
    style_mergetopatcher(p, sd, &conflict);
    // The merge leaves sd to the caller, and the patcher's copy outlives it: the box finds the
    // style by name after this line. The parent "elder" is not defined here, and the dump still
    // prints its name.
    object_free(sd);
    atom s = S("dumped");
    object_attr_setvalueof(b, sym("style"), 1, &s);
    // Capture starts after the style is set, so the text holds only what "dumpstyle" and the code
    // it calls post. It has to be ended before the checks to get the text back.
    post_capture_begin();
    typedmess((object *)b, sym("dumpstyle"), 0, nullptr);
    const std::string out = post_capture_end();
    EXPECT_NE(out.find("style object dumped:"), std::string::npos) << out;
    EXPECT_NE(out.find(" parent style elder"), std::string::npos) << out;
}

// ---- The global style's "styledefaults" ----

TEST_F(Fills, StyleDefaultsWithOnlyTheGradientColoursGiveTheDefaultAngleAndProportion)
{
    t_dictionary *d = dictionary_fromjson(R"({"bgfillcolor_color1":[1,0,0,1],"bgfillcolor_color2":[0,0,1,1],)"
                                          R"("bgcolor":[0.2,0.2,0.2,1],"darkcolor":[1,1,1,1]})");
    // The patcher has set nothing of its own, so the values read from it below are those of the
    // global style. The dictionary gives no type, angle or proportion, and the two colours alone
    // are enough to make the fill a gradient.
    style_defaultcolors_fromdictionary(d);
    object_free(d);
    t_fillspec f = spec_of(pat(), "bgfillcolor");
    EXPECT_EQ(f.f_gradient, 1);
    EXPECT_NEAR(f.f_angle, 270., 1e-9);
    EXPECT_NEAR(f.f_proportion, 0.39, 1e-9);
    EXPECT_DOUBLE_EQ(f.f_color1.red, 1.);
    EXPECT_DOUBLE_EQ(f.f_color.blue, 1.) << "the solid colour is colour 2";
    EXPECT_EQ(numbers(pat(), "bgcolor"), (std::vector<double>{0.2, 0.2, 0.2, 1.}));
    EXPECT_EQ(numbers(pat(), "darkcolor"), (std::vector<double>{0., 0., 0., 1.})) << "darkcolor is not read";

    t_dictionary *out = dictionary_new();
    // Writing covers more than reading: "darkcolor" goes out here although the read above left it
    // at its default.
    style_defaultcolors_appendtodictionary(out);
    for (const char *k : {"bgcolor", "color", "elementcolor", "accentcolor", "selectioncolor", "textcolor",
                          "textcolor_inverse", "patchlinecolor", "clearcolor", "locked_bgcolor", "editing_bgcolor",
                          "stripecolor", "darkcolor", "lightcolor", "bgfillcolor_color1", "bgfillcolor_angle"})
        EXPECT_TRUE(dictionary_hasentry(out, sym(k))) << k;
    object_free(out);
}

TEST_F(Fills, StyleDefaultsGoOutToAThemeFileAndComeBackFromIt)
{
    std::vector<atom> bg = atoms({0.5, 0.25, 0.125, 1.});
    style_setdefaultvalue(sym("bgcolor"), 4, bg.data());
    // The list for a gradient has 11 atoms: the type, four numbers for colour 1, four for colour
    // 2, the angle 90 and the proportion 0.6.
    std::vector<atom> grad = atoms({"gradient", 1., 0., 0., 1., 0., 1., 0., 1., 90., 0.6});
    style_setdefaultvalue(sym("bgfillcolor"), (long)grad.size(), grad.data());
    // A theme holds the interface colours too: one is enough to write one.
    jcolor_initclass();
    const t_jrgba grey = {0.5, 0.5, 0.5, 1};
    // The lookup keeps the colour from being registered a second time when the test is repeated in
    // one process.
    if (!jcolor_lookup(sym("fillstest_colour")))
        jcolor_new(sym("fillstest_colour"), &grey, nullptr, 0, nullptr, nullptr);
    Folder folder;
    ASSERT_EQ(jcolor_savetheme("styled.plixtheme", folder.path(), JCOLOR_THEME_STYLES), PLIX_ERR_NONE);
    const std::string text = folder.read("styled.plixtheme");
    EXPECT_NE(text.find("\"styledefaults\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"bgfillcolor_angle\""), std::string::npos) << text;
    // Without this reset the loaded theme could not be told from the values still in memory. The
    // check after it makes sure the defaults really changed back before the file is read.
    style_resetdefault();
    EXPECT_NE(numbers(pat(), "bgcolor"), (std::vector<double>{0.5, 0.25, 0.125, 1.}));
    ASSERT_EQ(jcolor_loadtheme("styled.plixtheme", folder.path(), JCOLOR_THEME_STYLES), PLIX_ERR_NONE);
    EXPECT_EQ(numbers(pat(), "bgcolor"), (std::vector<double>{0.5, 0.25, 0.125, 1.}));
    t_fillspec f = spec_of(pat(), "bgfillcolor");
    EXPECT_NEAR(f.f_angle, 90., 1e-9);
    EXPECT_NEAR(f.f_proportion, 0.6, 1e-9);
    EXPECT_DOUBLE_EQ(f.f_color2.green, 1.);
}

// ---- Style attributes of classes ----

struct aliased {
    object ob;
    void *obex;
    double level;
};
plixclass *s_aliased;

TEST(StyleAlias, ALegacyAliasIgnoresSetsWhileAModernPatcherLoads)
{
    if (!s_aliased) {
        s_aliased = class_new("fillstest_aliased", nullptr, nullptr, (long)sizeof(aliased), nullptr, 0);
        class_obexoffset_set(s_aliased, (long)offsetof(aliased, obex));
        class_addattr(s_aliased, attr_offset_new("level", gensym("float64"), 0, nullptr, nullptr,
                                                 (long)offsetof(aliased, level)));
        // Both aliases stand for the same field. The old one differs in the 1 passed here and in
        // the "setlegacyonly" attribute it is given below, and only the old one may ignore a set.
        ASSERT_EQ(class_attr_style_alias(s_aliased, "level", "oldlevel", 1), PLIX_ERR_NONE);
        ASSERT_EQ(class_attr_style_alias(s_aliased, "level", "newlevel", 0), PLIX_ERR_NONE);
        class_attr_addattr_parse(s_aliased, "oldlevel", "setlegacyonly", gensym("long"), 0, "1");
        class_register(csym_nobox, s_aliased);
    }
    auto *x = (aliased *)object_alloc(s_aliased);
    // The hook is a global that the rest of the test program uses too, so it is kept here and put
    // back at the end; a later test would otherwise get the stub's fixed answer.
    const auto saved = g_boxtext_patcherseams.dictionary_modernui;
    struct Case {
        const char *alias;
        long modern;
        double expect;
    } cases[] = {{"oldlevel", 1, 0.}, {"oldlevel", 0, 3.}, {"newlevel", 1, 3.}};
    for (const Case &k : cases) {
        // The field is cleared for each case so that an ignored set reads as 0 and not as the 3 of
        // an earlier case.
        x->level = 0;
        // Neither lambda captures anything, which lets both convert to one function pointer type
        // as the ?: operator needs. A single lambda capturing k.modern would not convert, hence
        // the two stubs.
        g_boxtext_patcherseams.dictionary_modernui =
            k.modern ? [](t_dictionary *) -> long { return 1; } : [](t_dictionary *) -> long { return 0; };
        fills_set((object *)x, k.alias, atoms({3.}));
        EXPECT_EQ(x->level, k.expect) << k.alias << " modern " << k.modern;
        // The field is written directly, with a value that differs from both 0 and 3. Reading 7
        // through the alias shows that it goes to the target's storage, and that reads work even
        // in the case where the set was ignored.
        x->level = 7;
        EXPECT_EQ(numbers((object *)x, k.alias), std::vector<double>{7.}) << "the alias reads its target";
    }
    g_boxtext_patcherseams.dictionary_modernui = saved;
    object_free(x);
}

TEST_F(Fills, DumpcolorsPostsTwoLinesPerBoxAndWritesOnlyPlainFileNames)
{
    t_jbox *a = objbox_new(p, "obt.rec");
    t_jbox *b = objbox_new(p, "obt.rec", 60, 60);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    post_capture_begin();
    // The message goes to one box, yet the dump covers the patcher's boxes: 2 boxes at 2 lines
    // each make the 4 lines expected.
    typedmess((object *)a, sym("dumpcolors"), 0, nullptr);
    std::string out = post_capture_end();
    size_t lines = 0;
    for (char c : out)
        lines += c == '\n';
    EXPECT_EQ(lines, 4u) << out;
    EXPECT_NE(out.find(",bgcolor"), std::string::npos) << out;

    Folder folder;
    // A plain file name is written to the default folder, so that is pointed at a temporary one
    // for the test and restored at the end, because the setting is shared with other tests.
    const short saved = path_getdefault();
    path_setdefault(folder.path(), 0);
    atom name = S("colors.txt");
    typedmess((object *)a, sym("dumpcolors"), 1, &name);
    std::string first = folder.read("colors.txt");
    // Only the first line is kept, and it has to begin with the box's class name followed by a
    // comma.
    first = first.substr(0, first.find('\n'));
    EXPECT_EQ(first.rfind("newobj,", 0), 0u) << first;
    post_capture_begin();
    // This name holds a folder part, so the dump posts a message and writes nothing. Both are
    // checked, since the message alone would not show that no file appeared beside the temporary
    // folder.
    atom bad = S("../escape.txt");
    typedmess((object *)a, sym("dumpcolors"), 1, &bad);
    out = post_capture_end();
    EXPECT_NE(out.find("not a plain file name"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(folder.dir() + "/../escape.txt"));
    path_setdefault(saved, 0);
}

} // namespace fills_test
