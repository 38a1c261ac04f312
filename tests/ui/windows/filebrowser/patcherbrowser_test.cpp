// The file-browser panel's message logic without a window: a test owner of its own category answers the
// owner protocol and records what it is asked, the panel makes its real result boxes in its own patcher, and
// the model's results are handed to it as the model hands them. Rows, colours and texts as the result boxes ask
// for them; tab texts with subcategories; tab choice, memory and restore; the layout of the boxes; details;
// the construction text with a quoted font; the registry and the panel's own menu command.
#include <gtest/gtest.h>

#include "postcapture.h"
#include "ui/scoped_theme_colour.h"

#include "browser/categories/browsermodel.h"
#include "browser/registry/categoryowner.h"
#include "graphics/jgraphics_types.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/windows/filebrowser/patcherbrowser.h"
#include "ui/windows/markup/markup.h"
#include "ui/windows/results/resultsbox.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace patcherbrowser_tests {
namespace {

// The object header has to come first: the registry hands back an object pointer and SetUp casts
// it straight to Owner. The offset of common is given to the class, so the shared category
// attributes read and write that member in place.
struct Owner {
    object ob;
    t_categoryowner_common common;
    symbol *results_classname;
    t_dictionary *tabs;
    std::vector<std::pair<long, long>> *asked; // (tab, subcategory) of each "ouc_dictionary"
    long closes;
};

// Owners reach this list through their asked pointer, so the record outlives any one panel. A test
// that swaps panels clears it before the step it wants to measure.
std::vector<std::pair<long, long>> g_asked;
bool g_keys = false; // the owner answers "Keys" as the loops' subcategory

// Lends the owner's own dictionary rather than building one, so the caller and the owner hold the
// same tabs. owner_ouc_dictionary, by contrast, makes a new dictionary for each call.
void owner_filtertab(Owner *x, t_dictionary **out)
{
    *out = x->tabs;
}
void owner_ouc_dictionary(Owner *x, long tab, long sub, t_dictionary **out)
{
    // Recorded before the indices are clamped below, so a test sees exactly what the panel asked
    // for, even an index the owner has no answer to.
    x->asked->push_back({tab, sub});
    t_dictionary *d = dictionary_new();
    const char *labels[] = {"All", "Loops", "Hits"};
    // An index outside 0 to 2 falls back to "All": tab 5 is recorded as 5 but answered with
    // labels[0].
    dictionary_appendsym(d, gensym("category"), gensym(labels[tab >= 0 && tab < 3 ? tab : 0]));
    if (tab == 1) {
        const char *subs[] = {"Drums", "Bass", "Keys"};
        // With g_keys set, a request for (1, 0) is answered "Keys", which is index 2. Request and
        // answer then differ, so the restore test can tell which of the two the panel remembered.
        dictionary_appendsym(d, gensym("subcategory"), gensym(g_keys ? "Keys" : subs[sub >= 0 && sub < 3 ? sub : 0]));
    }
    *out = d;
}
// Passes a heap copy to the caller and sets mustfree to say that the caller now frees it. A row
// without a display name gives "<b>?</b>".
void owner_makedetails(Owner *, t_dictionary *row, const char **text, char *mustfree)
{
    symbol *name = nullptr;
    dictionary_getsym(row, gensym("displayname"), &name);
    const std::string t = std::string("<b>") + (name ? name->s_name : "?") + "</b>";
    // One byte more than the text, and the copy takes the terminating zero along: "<b>snare</b>"
    // is 12 characters, so 13 bytes.
    char *buf = sysmem_newptr((t_ptr_size)t.size() + 1);
    std::memcpy(buf, t.c_str(), t.size() + 1);
    *text = buf;
    *mustfree = 1;
}
// Only counts; the last test compares the count before and after its view is freed.
void owner_close(Owner *x) { x->closes++; }

plixclass *owner_class_patcherbrowser()
{
    // The static initialiser runs on the first call, and later calls return the same class.
    // Without it the class would be registered again for each owner made.
    static plixclass *c = [] {
        plixclass *k = class_new("pbtest_owner", nullptr, nullptr, (long)sizeof(Owner), nullptr, 0);
        // These handlers take raw C arguments such as a t_dictionary **, which a list of atoms
        // does not describe, hence A_CANT and no argument types.
        class_addmethod(k, PLIX_METHOD(owner_filtertab), "filtertab", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(owner_ouc_dictionary), "ouc_dictionary", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(owner_makedetails), "makedetails", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(owner_close), "close", A_CANT, 0);
        categoryowner_addcommonattrs(k, (long)offsetof(Owner, common));
        class_addattr(k, attr_offset_new("results_classname", csym_symbol, 0, nullptr, nullptr,
                                         (long)offsetof(Owner, results_classname)));
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// The "subcategories" key is added only when there are some, so a plain tab lacks the key
// altogether. That is the case the tests check with "All", whose text stays bare even when
// selected.
t_dictionary *tab(const char *label, std::vector<const char *> subs = {})
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("label"), gensym(label));
    if (!subs.empty()) {
        std::vector<atom> av(subs.size());
        for (size_t i = 0; i < subs.size(); i++)
            atom_setsym(&av[i], gensym(subs[i]));
        dictionary_appendatoms(d, gensym("subcategories"), (long)av.size(), av.data());
    }
    return d;
}

// Makes an owner with fixed values that the tests count on: row height 20 comes back from
// filtertab_getrowheight, and details height 60 sets where the details box starts. Change them
// here and those expectations move too.
object *owner_new_patcherbrowser(symbol *, symbol *)
{
    auto *x = (Owner *)object_alloc(owner_class_patcherbrowser());
    x->common.rowheight = 20;
    x->common.detailsheight = 60;
    x->common.label = gensym("Test Files");
    x->common.omnistring = gensym("kind:test");
    x->common.kind = gensym("testfile");
    x->common.multiselect = 1;
    x->results_classname = gensym("");
    x->asked = &g_asked;
    x->tabs = dictionary_new();
    atom av[3];
    atom_setobj(av, tab("All"));
    atom_setobj(av + 1, tab("Loops", {"Drums", "Bass", "Keys"}));
    atom_setobj(av + 2, tab("Hits"));
    // The position in this array is the tab index: All 0, Loops 1, Hits 2. It has to match the
    // order of labels in owner_ouc_dictionary, or the owner would answer for another tab than the
    // one chosen.
    t_atomarray *arr = atomarray_new(3, av);
    // The array owns the tab dictionaries made by tab(), so they go when the array is freed.
    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(x->tabs, gensym("tabs"), (object *)arr);
    return &x->ob;
}

// Builds the dictionary the model would send: one row per name under "results", in the order
// given. "hat" becomes a row of kind testfile for the file "hat.wav", shown as "hat"; file name
// and shown name differ so that a test can tell which one the panel used.
t_dictionary *results_of(const std::vector<std::string> &names)
{
    std::vector<atom> av(names.size());
    for (size_t i = 0; i < names.size(); i++)
        atom_setobj(&av[i], browsermodel_makerow((names[i] + ".wav").c_str(), gensym("testfile"), names[i].c_str(),
                                                 nullptr));
    t_atomarray *arr = atomarray_new((long)av.size(), av.data());
    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
    t_dictionary *d = dictionary_new();
    dictionary_appendatomarray(d, gensym("results"), (object *)arr);
    return d;
}

// Returns an empty vector for a null box or a failed read, so a missing box shows up as a failed
// comparison against four numbers and not as a crash.
std::vector<double> rect_of(object *box)
{
    long ac = 0;
    atom *av = nullptr;
    std::vector<double> out;
    if (box && object_attr_getvalueof(box, gensym("patching_rect"), &ac, &av) == PLIX_ERR_NONE)
        for (long i = 0; i < ac; i++)
            out.push_back(atom_getfloat(av + i));
    // The getter was given a null pointer and so allocated the atoms itself; they are ours to
    // free.
    if (av)
        sysmem_freeptr(av);
    return out;
}

// Exact comparison without a tolerance: the expected colours are converted from the very juce
// colours put into the theme, so the panel has to arrive at identical components.
bool same(const t_jrgba &a, const t_jrgba &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

class PatcherBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel makes real boxes of these classes, so they are set up before
        // patcherbrowser_open. This runs before every test and therefore repeats within one
        // process.
        results_initclass();
        markup_initclass();
        patcherbrowser_initclass();
        categoryowner_register(gensym("pbtest_category"), owner_new_patcherbrowser);
        owner = (Owner *)categoryowner_lookup(gensym("pbtest_category"), csym_box, nullptr);
        ASSERT_NE(owner, nullptr);
        // Cleared before the panel opens, not after. The tab test expects exactly one request
        // after its choice, so it also shows that opening alone asks the owner for nothing.
        g_asked.clear();
        target = (object *)dictionary_new(); // stands for the patcher view the panel belongs to
        panel = patcherbrowser_open(target, gensym("pbtest_category"), nullptr, gensym("pbtest_command"));
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        // The panel goes before its target, because freeing the target takes the panel with it and
        // this pointer would then dangle. A test that frees either one itself sets the pointer to
        // null. The results go last, as the panel was handed their pointer.
        if (panel)
            object_free(panel);
        if (target)
            object_free(target);
        if (results)
            object_free(results);
    }
    void give(const std::vector<std::string> &names)
    {
        if (results)
            object_free(results);
        results = results_of(names);
        // The dictionary travels as the data of a "results" notification with no sender. The
        // fixture keeps ownership and frees it.
        object_method(panel, gensym("notify"), gensym("nobox"), gensym("results"), nullptr, results);
    }
    long count(const char *prefix)
    {
        // Starts at -1 so that a message nobody answers is not mistaken for a count of zero.
        long n = -1;
        object_method(panel, gensym((std::string(prefix) + "_count").c_str()), &n);
        return n;
    }
    // Asks for one row's text as a result box would. "(null)" means the panel set no text at all,
    // while an index out of range is expected to give an empty string. The text is copied before
    // it is freed, and freed only if the panel asked for that.
    std::string item(const char *prefix, long row, long selected, bool *freed = nullptr)
    {
        char *text = nullptr;
        char freeit = 0;
        object_method(panel, gensym((std::string(prefix) + "_getitem").c_str()), (t_atom_long)row,
                      (t_atom_long)selected, &text, nullptr, nullptr, &freeit);
        const std::string out = text ? text : "(null)";
        if (freeit)
            sysmem_freeptr(text);
        if (freed)
            *freed = freeit != 0;
        return out;
    }
    Owner *owner = nullptr;
    object *target = nullptr, *panel = nullptr;
    t_dictionary *results = nullptr;
};

TEST_F(PatcherBrowser, RowsAreTheModelsResultsWithTheirTextsAndColours)
{
    EXPECT_EQ(count("results"), 0) << "no results yet";
    give({"kick", "snare", "hat", "clap"});
    EXPECT_EQ(count("results"), 4);
    EXPECT_EQ(item("results", 1, 0), "snare");
    // Four results have indices 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(item("results", 4, 0), "") << "a row beyond the results";
    EXPECT_EQ(item("results", -1, 0), "");
    EXPECT_EQ(object_method(panel, gensym("getnthresult"), (t_atom_long)4), nullptr);
    EXPECT_NE(object_method(panel, gensym("getnthresult"), (t_atom_long)3), nullptr);
    const char *name = nullptr;
    object_method(panel, gensym("results_rowfilename"), (t_atom_long)2, &name);
    EXPECT_STREQ(name, "hat.wav");
    // name still points to "hat.wav" here, so the check below passes only if the panel writes an
    // empty string for a missing row.
    object_method(panel, gensym("results_rowfilename"), (t_atom_long)9, &name);
    EXPECT_STREQ(name, "");

    const juce::Colour kDark(30, 30, 60), kLight(60, 30, 30), kSelected(220, 200, 40), kText(250, 250, 250);
    // The panel is already open when these colours are set, so it has to read the theme when asked
    // for a row. The guards last until the end of the test.
    ScopedThemeColour c1("patcherbrowser_results_darkrowbg", kDark), c2("patcherbrowser_results_lightrowbg", kLight),
        c3("patcherbrowser_results_selected", kSelected), c4("patcherbrowser_results_textcolor", kText);
    const t_jrgba dark = jrgba_from_juce_color(kDark), light = jrgba_from_juce_color(kLight),
                  selected = jrgba_from_juce_color(kSelected), text = jrgba_from_juce_color(kText);
    struct Case {
        long row, selected;
        t_jrgba bg, frame;
    };
    // Odd row 3 takes the dark ground, even rows 0 and 2 the light one. Selection leaves the
    // ground alone and adds a frame; an unselected row's frame is zero in all four components.
    const Case cases[] = {{3, 0, dark, {0, 0, 0, 0}}, {0, 0, light, {0, 0, 0, 0}}, {2, 1, light, selected}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // The frame starts as opaque white, so the zero frame of an unselected row has to be
        // written and cannot pass by being left untouched.
        t_jrgba bg{}, frame{1, 1, 1, 1}, fg{};
        object_method(panel, gensym("results_itemcolors"), (t_atom_long)c.row, (t_atom_long)c.selected, &bg, &frame,
                      &fg);
        EXPECT_TRUE(same(bg, c.bg));
        EXPECT_TRUE(same(frame, c.frame));
        EXPECT_TRUE(same(fg, text));
    }
    // A row with a kind drags as the panel's dragger, which names the row's file.
    object *drag = nullptr;
    object_method(panel, gensym("results_getdrag"), (t_atom_long)0, &drag);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(object_classname(drag), gensym("browserdragger"));
    // The drag's role is the kind of the row, here the one results_of gave it.
    EXPECT_EQ(object_attr_getsym(drag, gensym("dragrole")), gensym("testfile"));
    symbol *dropped = nullptr;
    object_method(drag, gensym("getname"), &dropped);
    EXPECT_EQ(dropped, gensym("kick.wav"));
    // The results' drags borrow their sources: the panel keeps its draggers. One the live drag holds stays
    // while the next is made; freeing the panel frees both and empties the live drag, so no drop reaches them.
    t_jdrag *live = jdrag_new();
    jdrag_addsource(live, drag);
    object *second = nullptr;
    object_method(panel, gensym("results_getdrag"), (t_atom_long)0, &second);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(object_classname(drag), gensym("browserdragger")) << "the held dragger is still alive";
    drag = nullptr;
    object_method(panel, gensym("results_getdrag"), (t_atom_long)7, &drag);
    EXPECT_EQ(drag, nullptr) << "no row, no drag";
    object_free(panel);
    panel = nullptr;
    ASSERT_EQ(jdrag_getlive(), live);
    EXPECT_EQ(jdrag_itemcount(live), 0);
}

TEST_F(PatcherBrowser, AChosenTabIsRememberedForTheCategoryAndRestoredWithItsSubcategory)
{
    EXPECT_EQ(count("filtertab"), 3);
    EXPECT_EQ(item("filtertab", 5, 1), "") << "a tab beyond the tabs";
    long h = 0;
    object_method(panel, gensym("filtertab_getrowheight"), &h);
    EXPECT_EQ(h, 20);
    object_method(panel, gensym("results_getrowheight"), &h);
    // The result rows are 22 high although the owner's row height is 20; only the tab rows take
    // the owner's value unchanged.
    EXPECT_EQ(h, 22);
    // The owner answers subcategory "Keys" for the loops: the panel remembers what the owner gave.
    g_keys = true;
    object_method(panel, gensym("filtertab_itemselected"), (t_atom_long)1);
    // Switched off again so that the index 2 asked for by the next panel can come only from what
    // was remembered.
    g_keys = false;
    ASSERT_EQ(g_asked, (std::vector<std::pair<long, long>>{{1, 0}}));
    EXPECT_EQ(item("filtertab", 1, 1), "Loops") << "subcategory 0 shows the label alone";

    // A new panel on the category restores the tab and its subcategory, applied when its tab box selects it.
    object_free(panel);
    panel = nullptr;
    object_free(target);
    target = (object *)dictionary_new();
    g_asked.clear();
    panel = patcherbrowser_open(target, gensym("pbtest_category"), nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    object_method(panel, gensym("filtertab_itemselected"), (t_atom_long)1);
    // The remembered "Keys" is third among Drums, Bass and Keys, so it comes back as index 2.
    ASSERT_EQ(g_asked, (std::vector<std::pair<long, long>>{{1, 2}}));
    bool freed = false;
    // Label and subcategory are joined in a new buffer, which is why this text has to be freed and
    // the bare label below does not.
    EXPECT_EQ(item("filtertab", 1, 1, &freed), "Loops Keys");
    EXPECT_TRUE(freed) << "the caller frees the joined text";
    EXPECT_EQ(item("filtertab", 1, 0, &freed), "Loops") << "an unselected tab";
    EXPECT_FALSE(freed);
    EXPECT_EQ(item("filtertab", 0, 1), "All") << "a tab without subcategories";
    // The pending subcategory is used once: the next choice starts again at 0.
    g_asked.clear();
    object_method(panel, gensym("filtertab_itemselected"), (t_atom_long)2);
    EXPECT_EQ(g_asked, (std::vector<std::pair<long, long>>{{2, 0}}));
}

TEST_F(PatcherBrowser, TheBoxesAreLaidOutAroundTheDetails)
{
    // detailsheight 60, a panel of 240 by 400, no options and no view-control row.
    EXPECT_EQ(rect_of(patcherbrowser_tabbox(panel)), (std::vector<double>{5, 31, 115, 299}));
    // The boxes fit the 240 by 400 panel: the tabs end at 5 + 115 = 120, where the results start
    // and run to 240. The details start at 400 - 60 = 340, and the boxes above end at 31 + 299 =
    // 330, leaving a gap of 10.
    EXPECT_EQ(rect_of(patcherbrowser_resultsbox(panel)), (std::vector<double>{120, 31, 120, 299}));
    EXPECT_EQ(rect_of(patcherbrowser_detailsbox(panel)), (std::vector<double>{5, 340, 230, 60}));
    patcherbrowser_layout(panel, 500, 300);
    // At 500 by 300 the results get 500 - 120 = 380 across. The details start at 300 - 60 = 240,
    // so the results are 240 - 10 - 31 = 199 high.
    EXPECT_EQ(rect_of(patcherbrowser_resultsbox(panel)), (std::vector<double>{120, 31, 380, 199}));
    EXPECT_EQ(rect_of(patcherbrowser_detailsbox(panel)), (std::vector<double>{5, 240, 490, 60}));
}

TEST_F(PatcherBrowser, ASelectedRowShowsTheOwnersDetailsAndNoRowEmptiesThem)
{
    give({"kick", "snare"});
    object *details = patcherbrowser_detailsbox(panel);
    ASSERT_NE(details, nullptr);
    object_method(panel, gensym("results_itemselected"), (t_atom_long)1);
    EXPECT_STREQ(markup_gettext(details), "<b>snare</b>");
    object_method(panel, gensym("results_itemselected"), (t_atom_long)-1);
    EXPECT_STREQ(markup_gettext(details), "");
    // The details were emptied just before, so this text comes from the info request alone, with
    // no row selected.
    object_method(panel, gensym("results_displayinfo"), (t_atom_long)0);
    EXPECT_STREQ(markup_gettext(details), "<b>kick</b>");
}

TEST_F(PatcherBrowser, AFontNameWithASpaceStaysOneAtomInTheResultsBoxText)
{
    char text[1024];
    const double bg[4] = {0.1, 0.2, 0.3, 1};
    patcherbrowser_resultstext(gensym("results"), gensym("audiofile"), "Welmark Sans", 1, bg, text, (long)sizeof text);
    // The trailing space is part of the check: it separates the quoted name from the next
    // attribute.
    EXPECT_NE(std::strstr(text, "@fontname \"Welmark Sans\" "), nullptr) << text;
    object *p = patcherbrowser_panelpatcher(panel);
    ASSERT_NE(p, nullptr);
    // The text goes through "%s" so that a percent sign in it would not be read as a format.
    // Parsing it into a real box shows the quotes at work: without them the font name would split
    // into two atoms.
    object *box = newobject_sprintf(p, "%s", text);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(object_attr_getsym(box, gensym("fontname")), gensym("Welmark Sans"));
    EXPECT_EQ(object_attr_getsym(box, gensym("kind")), gensym("audiofile"));
    EXPECT_EQ(object_attr_getlong(box, gensym("multiselect")), 1);
}

TEST_F(PatcherBrowser, OnePanelPerViewKeepingItsOwnMenuCommandAndFreedWithItsView)
{
    EXPECT_EQ(patcherbrowser_visiblefortarget(target), panel);
    EXPECT_EQ(patcherbrowser_open(target, gensym("pbtest_category"), nullptr, nullptr), panel)
        << "a second panel for the same view";
    // Read after the second open, which passed no command, so this shows that reopening does not
    // overwrite the first one.
    EXPECT_EQ(patcherbrowser_menucommand(panel), gensym("pbtest_command"));
    // An unknown category still returns the panel, so a view that has one gets it back whatever
    // category is asked for.
    EXPECT_EQ(patcherbrowser_open(target, gensym("no_such_category_here"), nullptr, nullptr), panel);
    object *other = (object *)dictionary_new();
    {
        PostCapture cap;
        EXPECT_EQ(patcherbrowser_open(other, gensym("no_such_category_here"), nullptr, nullptr), nullptr);
        const std::string said = cap.text();
        EXPECT_NE(said.find("no category no_such_category_here"), std::string::npos) << said;
    }
    EXPECT_EQ(patcherbrowser_visiblefortarget(other), nullptr);
    object_free(other);
    // Taken as a starting value, since the test cares about the one close caused by freeing the
    // view and not about the total.
    const long closes = owner->closes;
    object_free(target);
    target = nullptr;
    EXPECT_EQ(patcherbrowser_visiblefortarget(target), nullptr);
    panel = nullptr; // freed with its view
    EXPECT_EQ(owner->closes, closes + 1) << "the owner is told its panel's patcher went";
}

} // namespace
} // namespace patcherbrowser_tests
