// The accessor interface of patchers, cords, views and text fields, and its helpers: each accessor reads and
// writes the attribute it names, answers "nothing" for a null object or a missing attribute, and the colour,
// rectangle and point helpers read exactly their count of values; the version of the patcher dictionary being
// loaded, the box a loading patcher belongs to, the legacy colours and the system font name.
#include <gtest/gtest.h>

#include "patcher/patcher_helper.h"
#include "postcapture.h"

#include "app/prefs/boxcolors.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cstring>
#include <string>
#include <vector>

namespace jpatcher_accessors_test {

namespace {

// Checks the accessors by writing a value, reading it back and, in places, looking at the field
// behind it. The two converters here turn colours and rectangles into vectors, so that one
// comparison covers four values and a failure prints them all. Loading and version_dictionary set
// up the state that the version tests need: a dictionary bound to "#PD" for one scope. Outputs are
// often filled with odd values before a call, which shows whether a refused call left them alone
// or a successful one wrote every part.
std::vector<double> rgba(const t_jrgba &c)
{
    return {c.red, c.green, c.blue, c.alpha};
}
std::vector<double> xywh(const t_rect &r)
{
    return {r.x, r.y, r.width, r.height};
}

/* Binds "#PD" to d for the scope, as loading a patcher dictionary does. */
struct Loading {
    // The member is initialised before the constructor's body runs, so it holds the earlier
    // binding, which the destructor puts back. The dictionary is not owned and must outlive the
    // scope.
    object *saved = (object *)psym_pound_PD->s_thing;
    explicit Loading(t_dictionary *d) { psym_pound_PD->s_thing = (object *)d; }
    ~Loading() { psym_pound_PD->s_thing = saved; }
};

// Builds a dictionary with the version keys either in an "appversion" dictionary of its own or
// directly at the top. A negative number leaves its key out. The caller frees only the returned
// dictionary.
t_dictionary *version_dictionary(long major, long modernui, bool nested)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *v = nested ? dictionary_new() : d;
    if (major >= 0)
        dictionary_appendlong(v, gensym("major"), major);
    if (modernui >= 0)
        dictionary_appendlong(v, gensym("modernui"), modernui);
    if (nested)
        dictionary_appenddictionary(d, gensym("appversion"), (object *)v);
    return d;
}

} // namespace

TEST(PatcherAccessors, SettersGoThroughTheAttributesAndGettersReadThemBack)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jpatcher *p = P.p;

    EXPECT_EQ(jpatcher_set_title(p, gensym("Mixer")), 0);
    EXPECT_EQ(jpatcher_get_title(p), gensym("Mixer"));
    EXPECT_EQ(p->p_title, gensym("Mixer")) << "the attribute's own setter stored it";

    const t_rect r = {15, 25, 320, 240};
    EXPECT_EQ(jpatcher_set_defrect(p, &r), 0);
    t_rect got = {};
    EXPECT_EQ(jpatcher_get_defrect(p, &got), 0);
    EXPECT_EQ(xywh(got), xywh(r));

    // These fractions are exact in binary, so the values read back can be compared for equality
    // without a tolerance.
    const t_jrgba c = {0.25, 0.5, 0.75, 1.};
    EXPECT_EQ(jpatcher_set_bgcolor(p, &c), 0);
    t_jrgba back = {};
    EXPECT_EQ(jpatcher_get_bgcolor(p, &back), 0);
    EXPECT_EQ(rgba(back), rgba(c));
    EXPECT_EQ(rgba(p->p_locked_bgcolor), rgba(c)) << "the background is the locked background colour";

    // Width and height differ, so swapped values would be noticed.
    EXPECT_EQ(jpatcher_set_gridsize(p, 12, 9), 0);
    double gx = 0, gy = 0;
    EXPECT_EQ(jpatcher_get_gridsize(p, &gx, &gy), 0);
    EXPECT_EQ(gx, 12);
    EXPECT_EQ(gy, 9);
    EXPECT_EQ(jpatcher_get_gridsize(p, nullptr, &gy), 0) << "either output may be left out";

    EXPECT_EQ(jpatcher_is_patcher(p), 1);
    EXPECT_EQ(jpatcher_get_count(p), 0);
    t_jbox *b = box_2x2(p);
    ASSERT_NE(b, nullptr);
    // With a single box the first and the last object must be the same one.
    EXPECT_EQ(jpatcher_get_count(p), 1);
    EXPECT_EQ(jpatcher_get_firstobject(p), (object *)b);
    EXPECT_EQ(jpatcher_get_lastobject(p), (object *)b);
    EXPECT_EQ(jpatcher_is_patcher(b), 0) << "a box is no patcher";
    EXPECT_EQ(jpatcher_get_controller(p), p->p_controller);
}

TEST(PatcherAccessors, ANullPatcherAnswersNothing)
{
    t_rect r = {1, 2, 3, 4};
    t_jrgba c = {0.1, 0.2, 0.3, 0.4};
    // The answer for null depends on the kind of accessor: getters that return a value give null
    // or 0, while those that fill an output or set something return -1. The same holds below for
    // cords, views, text fields and the wiretap.
    EXPECT_EQ(jpatcher_is_patcher(nullptr), 0);
    EXPECT_EQ(jpatcher_get_box(nullptr), nullptr);
    EXPECT_EQ(jpatcher_get_box_loadsafe(nullptr), nullptr);
    EXPECT_EQ(jpatcher_get_count(nullptr), 0);
    EXPECT_EQ(jpatcher_get_title(nullptr), nullptr);
    EXPECT_EQ(jpatcher_get_default_fontsize(nullptr), 0.f);
    EXPECT_EQ(jpatcher_get_rect(nullptr, &r), -1);
    EXPECT_EQ(xywh(r), std::vector<double>({1, 2, 3, 4})) << "a failed read leaves the output";
    EXPECT_EQ(jpatcher_get_bgcolor(nullptr, &c), -1);
    EXPECT_EQ(jpatcher_set_gridsize(nullptr, 1, 1), -1);
    EXPECT_EQ(jpatcher_set_title(nullptr, gensym("x")), -1);
    EXPECT_EQ(jpatcher_set_rect(nullptr, &r), -1);
    EXPECT_EQ(jpatchline_get_startpoint(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(jpatchline_get_nummidpoints(nullptr), 0);
    EXPECT_EQ(patcherview_get_zoomfactor(nullptr), 0.);
    EXPECT_EQ(patcherview_get_patcher(nullptr), nullptr);
    EXPECT_EQ(textfield_get_owner(nullptr), nullptr);
    EXPECT_EQ(textfield_set_textmargins(nullptr, 1, 2, 3, 4), -1);
    EXPECT_EQ(wiretap_set_flags(nullptr, 3), -1);
}

TEST(PatcherAccessors, TheFileVersionIsTheLowByteAndTheCurrentOneIsAlwaysOne)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // Only the low byte counts, and it is signed: 0x1ff has the low byte 0xff and reads as -1,
    // 0x102 reads as 2. The current version stays 1 whatever the patcher stores.
    struct Row {
        t_atom_long stored;
        long read;
    } rows[] = {{1, 1}, {7, 7}, {0x1ff, -1}, {0x102, 2}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.stored));
        ASSERT_EQ(object_attr_setlong(P.p, gensym("fileversion"), r.stored), 0);
        EXPECT_EQ(jpatcher_get_fileversion(P.p), r.read);
        EXPECT_EQ(jpatcher_get_currentfileversion(), 1);
    }
}

TEST(PatcherAccessors, TheColourAndGeometryHelpersReadExactlyTheirCount)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jrgba c = {9, 9, 9, 9};
    // "gridsize" holds two values: no colour, no rectangle; "rect" holds four: no point.
    EXPECT_EQ(object_attr_getcolor(P.p, gensym("gridsize"), &c), -1);
    EXPECT_EQ(rgba(c), std::vector<double>({9, 9, 9, 9}));
    EXPECT_EQ(object_attr_getcolor(P.p, gensym("locked_bgcolor"), nullptr), -1) << "a null output";
    t_rect r = {};
    EXPECT_EQ(object_attr_get_rect(P.p, gensym("gridsize"), &r), -1);
    t_pt pt = {};
    EXPECT_EQ(object_attr_getpt(P.p, gensym("rect"), &pt), -1);
    // The two values refused above as a colour and as a rectangle are accepted as a size, so the
    // refusals come from the count and not from the attribute.
    EXPECT_EQ(object_attr_getsize(P.p, gensym("gridsize"), (t_size *)&pt), 0);
    EXPECT_EQ(object_attr_getcolor(P.p, gensym("no_such_attribute"), &c), -1);

    EXPECT_EQ(object_attr_set_xywh(P.p, gensym("defrect"), 1, 2, 300, 400), 0);
    EXPECT_EQ(object_attr_get_rect(P.p, gensym("defrect"), &r), 0);
    EXPECT_EQ(xywh(r), std::vector<double>({1, 2, 300, 400}));
    // A null object and a null attribute name are both refused by the setters.
    EXPECT_EQ(object_attr_set_rect(nullptr, gensym("defrect"), &r), -1);
    EXPECT_EQ(object_attr_setpt(P.p, nullptr, &pt), -1);

    // Unlike atomstojrgba, which fills in what is absent, the attribute setter refuses a short
    // list.
    atom three[3];
    atom_setfloat(three, 1);
    atom_setfloat(three + 1, 1);
    atom_setfloat(three + 2, 1);
    EXPECT_EQ(jrgba_attr_set(&c, 3, three), -1) << "a colour needs four atoms";
}

TEST(PatcherAccessors, AtomsToAColourFillWhatIsMissing)
{
    atom av[5];
    for (int i = 0; i < 5; i++)
        atom_setfloat(av + i, 0.1 * (i + 1));
    // Absent red, green and blue become 0 and an absent alpha becomes 1, so two atoms give 0.1,
    // 0.2, 0, 1. A fifth atom is ignored.
    struct Row {
        long count;
        std::vector<double> want;
    } rows[] = {{0, {0, 0, 0, 1}},       {1, {0.1, 0, 0, 1}},       {2, {0.1, 0.2, 0, 1}},
                {3, {0.1, 0.2, 0.3, 1}}, {4, {0.1, 0.2, 0.3, 0.4}}, {5, {0.1, 0.2, 0.3, 0.4}}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.count);
        // Starting from 7 shows that the absent components are really written and not just left
        // over.
        t_jrgba c = {7, 7, 7, 7};
        atomstojrgba(r.count, av, &c);
        // Products such as 0.1 * 3 are not exactly 0.3 in binary, hence the small tolerance.
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(rgba(c)[i], r.want[i], 1e-12);
    }
    t_jrgba c = {0.5, 0.25, 0.125, 0.75};
    atom out[4];
    jrgbatoatoms(&c, out);
    t_jrgba back = {};
    atomstojrgba(4, out, &back);
    EXPECT_EQ(rgba(back), rgba(c));
}

TEST(PatcherAccessors, DictionaryHelpersStoreAndReadColoursRectanglesAndPoints)
{
    t_dictionary *d = dictionary_new();
    ASSERT_NE(d, nullptr);
    const t_jrgba c = {0.5, 0.25, 0.125, 1};
    const t_jrgba def = {1, 0, 1, 1};
    EXPECT_EQ(dictionary_appendjrgba(d, gensym("colour"), &c), 0);
    t_jrgba got = {};
    EXPECT_EQ(dictionary_getdefjrgba(d, gensym("colour"), &got, &def), 0);
    EXPECT_EQ(rgba(got), rgba(c));
    // The result tells found from not found, but the colour is filled in either way, so a caller
    // may use it without looking at the result.
    EXPECT_NE(dictionary_getdefjrgba(d, gensym("missing"), &got, &def), 0) << "the look-up's result";
    EXPECT_EQ(rgba(got), rgba(def)) << "a missing key copies the default";
    atom two[2];
    atom_setfloat(two, 0.5);
    atom_setfloat(two + 1, 0.5);
    dictionary_appendatoms(d, gensym("short"), 2, two);
    // A short list counts as found and is completed by the rule for atoms, not from the default:
    // blue comes out as 0 although the default has 1.
    EXPECT_EQ(dictionary_getdefjrgba(d, gensym("short"), &got, &def), 0);
    EXPECT_EQ(rgba(got), std::vector<double>({0.5, 0.5, 0, 1}));

    const t_rect r = {1, 2, 3, 4};
    EXPECT_EQ(dictionary_appendtrect(d, gensym("r"), &r), 0);
    t_rect rr = {};
    EXPECT_EQ(dictionary_gettrect(d, gensym("r"), &rr), 0);
    EXPECT_EQ(xywh(rr), xywh(r));
    EXPECT_NE(dictionary_gettrect(d, gensym("nothing"), &rr), 0);

    const t_pt pt = {5, 6};
    EXPECT_EQ(dictionary_appendtpt(d, gensym("pt"), &pt), 0);
    t_pt pp = {};
    EXPECT_EQ(dictionary_gettpt(d, gensym("pt"), &pp), 0);
    EXPECT_EQ(pp.x, 5);
    EXPECT_EQ(pp.y, 6);
    atom one;
    atom_setfloat(&one, 9);
    dictionary_appendatoms(d, gensym("one"), 1, &one);
    // Set to 7 beforehand to show that the refused read leaves the point as it was. A short point
    // is an error, where a short colour is completed.
    pp = {7, 7};
    EXPECT_EQ(dictionary_gettpt(d, gensym("one"), &pp), -1) << "a point needs two atoms";
    EXPECT_EQ(pp.x, 7);
    object_free(d);
}

TEST(PatcherAccessors, TheLegacyBoxColoursOutsideTheTableAreWhite)
{
    // Index 1 gives white as well, so a white result does not prove that the index was outside the
    // table.
    for (long index : {0L, 17L, -3L, 1L}) {
        SCOPED_TRACE(index);
        // Starts at zero in all four parts, so the white and its full alpha must have been written
        // by the call.
        t_jrgba c = {};
        set_jrgba_from_boxcolor_index(index, &c);
        EXPECT_EQ(rgba(c), std::vector<double>({1, 1, 1, 1}));
    }
    t_jrgba c = {};
    set_jrgba_from_boxcolor_index(6, &c);
    EXPECT_EQ(rgba(c), std::vector<double>({1, 227 / 255., 23 / 255., 1}));
}

TEST(PatcherAccessors, TheLegacyColourTablesAnswerAndOutOfRangeComponentsAreHeld)
{
    boxcolor_reset();
    t_jrgba c = {};
    set_jrgba_from_palette_index(10, &c);
    // Palette components are 16-bit values divided by 65535: 0xDDDD is 56797, which gives about
    // 0.867.
    EXPECT_EQ(rgba(c), std::vector<double>({0, 0, 0xDDDD / 65535., 1}));
    set_jrgba_from_palette_index(47, &c);
    EXPECT_EQ(rgba(c), std::vector<double>({0x5EB3 / 65535., 0xCDDD / 65535., 0xCDDD / 65535., 1}));
    // Blue 7 is held to 1 (FFFF) before the conversion, which makes it box colour 9.
    const t_jrgba odd = {0x9C28 / 65535., 0xB332 / 65535., 7, 1};
    EXPECT_EQ(get_boxcolor_index_from_jrgba(&odd), 9);
    const t_jrgba grey = {2 / 3., 2 / 3., 2 / 3., 1};
    // Index 0 is a real match here and -1 means none, so a caller must compare with -1 and not
    // test for zero. The way back differs: set_jrgba_from_boxcolor_index gives white for 0.
    EXPECT_EQ(get_boxcolor_index_from_jrgba(&grey), 0);
    const t_jrgba none = {0.01, 0.02, 0.03, 1};
    EXPECT_EQ(get_boxcolor_index_from_jrgba(&none), -1);
    EXPECT_EQ(get_boxcolor_index_from_jrgba(nullptr), -1);

    // An index out of the palette is refused by name and leaves the colour.
    for (long index : {-1L, 48L, 1000L}) {
        SCOPED_TRACE(index);
        // A new capture for each index keeps the message of one refusal from satisfying the check
        // for the next.
        PostCapture cap;
        t_jrgba kept = {0.2, 0.4, 0.6, 0.5};
        set_jrgba_from_palette_index(index, &kept);
        EXPECT_NE(cap.text().find("palette_getcolor: no palette colour"), std::string::npos) << cap.text();
        EXPECT_EQ(rgba(kept), std::vector<double>({0.2, 0.4, 0.6, 0.5}));
    }
}

TEST(PatcherAccessors, TheModernFlagAndVersionComeFromTheDictionaryBeingLoaded)
{
    {
        Loading none(nullptr);
        EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), 1) << "nothing being loaded is modern";
        // The major version is the low four bits of the second byte: a value of 0x0812 shifted
        // right by 8 gives 8. The cast drops anything above 16 bits first.
        EXPECT_EQ(jpatcher_dictionary_version(), ((unsigned)(unsigned short)g_plix_version >> 8) & 0xf);
    }
    // In these rows -1 leaves the key out of the dictionary, and a wanted major of -2 means the
    // application's own number, worked out below. A dictionary without "modernui" is legacy,
    // whereas having no dictionary at all counts as modern.
    struct Row {
        long major, modernui;
        bool nested;
        long wantmodern, wantmajor;
    } rows[] = {
        {8, 1, true, 1, 8},
        {8, -1, true, 0, 8},  // no "modernui": legacy
        {6, 1, false, 1, 6},  // no "appversion": the dictionary itself
        {-1, 0, true, 0, -2}, // no "major": the application's
    };
    const long own = ((unsigned)(unsigned short)g_plix_version >> 8) & 0xf;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.major) + " " + std::to_string(r.modernui) + (r.nested ? " nested" : ""));
        t_dictionary *d = version_dictionary(r.major, r.modernui, r.nested);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(jpatcher_dictionary_modernui(d), r.wantmodern) << "the dictionary given";
        {
            // A null argument falls back to the dictionary bound to "#PD", and
            // jpatcher_dictionary_version has no argument and depends on that binding.
            Loading loading(d);
            EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), r.wantmodern) << "the dictionary being loaded";
            EXPECT_EQ(jpatcher_dictionary_version(), r.wantmajor == -2 ? own : r.wantmajor);
        }
        // The inner scope has ended by now, so "#PD" no longer points to the dictionary when it is
        // freed.
        object_free(d);
    }
}

TEST(PatcherAccessors, TheBoxOfALoadingPatcherIsAnsweredOnlyWhileItLives)
{
    Patcher parent, child;
    ASSERT_TRUE(parent.p && child.p) << "the test patchers could not be made";
    EXPECT_EQ(jpatcher_get_box_loadsafe(child.p), nullptr);

    t_jbox *maker = box_2x2(parent.p);
    ASSERT_NE(maker, nullptr);
    // These two fields are set by hand to give the child the links of a patcher made by a box,
    // without loading one.
    child.p->p_creator = parent.p;
    child.p->p_creatorbox = maker;
    EXPECT_EQ(jpatcher_get_box_loadsafe(child.p), (object *)maker) << "the box that made it";

    t_jbox *held = box_2x2(parent.p, 100, 10);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(object_obex_store(child.p, gensym("###box###"), (object *)held), 0);
    EXPECT_EQ(jpatcher_get_box_loadsafe(child.p), (object *)held) << "the box kept for it comes first";
    // Removes the entry but not the box, which is still live at the end of the test. The next
    // look-up then falls back to p_creatorbox.
    ASSERT_EQ(hashtab_chuckkey(object_obex_get(child.p), gensym("###box###")), 0);

    object_free(maker);
    // The child still holds the address of the freed box. Only the pointer's value may be used
    // from here on, and jbox_islive tells from it that the box is gone.
    EXPECT_EQ(jbox_islive(maker), 0);
    EXPECT_EQ(jpatcher_get_box_loadsafe(child.p), nullptr) << "a freed box is never answered (nor read)";
    EXPECT_EQ(jbox_islive(held), 1);
    // Clears the links made by hand before the two patchers go out of scope, so that the child
    // does not take the address of a freed box into its teardown.
    child.p->p_creator = nullptr;
    child.p->p_creatorbox = nullptr;
}

TEST(PatcherAccessors, TheSystemFontNameIsQuotedOnlyWhenItHoldsWhiteSpace)
{
    symbol *name = systemfontsym();
    ASSERT_NE(name, nullptr);
    // The expected text is built from the name reported at run time, so the test holds whether or
    // not the machine's font name has a space or a tab in it.
    const std::string plain = name->s_name;
    const bool spaced = plain.find_first_of(" \t") != std::string::npos;
    EXPECT_EQ(std::string(systemfontname()), spaced ? "\"" + plain + "\"" : plain);
    EXPECT_EQ(systemfontname(), systemfontname()) << "one text for the process";
}

} // namespace jpatcher_accessors_test
