// Box saving: which keys a box's entry holds and in what order, attributes at their default left out (unless
// the patcher imprints), frozen values and names, text and line counts, the presentation rectangle, instance
// and placeholder attributes, the parameter value, saved attribute-attributes and the class's own keys; an
// entry read back into a box and saved again comes out byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/atoms_helper.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"
#include "patcher/objectbox/objectbox_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_helper.h"
#include "patcher/placeholder/placeholder.h"

namespace jbox_save_test {

namespace {

/* "savebox": a user-interface box with a text field, the font, colour and justification attributes, and three
   saved attributes of its own: "level" (default 0), "mode" (default "off", its attribute-attribute "units"
   saved when not "hz") and "valueof" (its parameter value). Its "jsave" adds "savebox_state". */
typedef struct _savebox {
    // First member, so that one pointer serves as savebox, as t_jbox and as object; savebox() in
    // the fixture and the tests cast freely between them.
    t_jbox s_box;
    t_atom_long s_level;
    // Saved like the others, but its key is expected after the frozen list and not among the
    // attributes sorted by name.
    t_atom_long s_valueof;
    symbol *s_mode;
} t_savebox;

plixclass *s_savebox;

void *savebox_new(symbol *, long argc, atom *argv)
{
    // argv[0] is the patcher, so the search for a dictionary starts at argv + 1. With fewer than
    // two arguments there is none, and the attributes keep their initial values.
    t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    auto *x = (t_savebox *)object_alloc(s_savebox);
    if (!x)
        return nullptr;
    // Set before the entry is read further down, so a "mode" in the entry replaces it and a box
    // without one is at its default "off".
    x->s_mode = gensym("off");
    if (jbox_new(&x->s_box, JBOX_DRAWFIRSTIN | JBOX_TEXTFIELD, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->s_box.b_firstin = (object *)x;
    // Each box keeps its own "mode" attribute, so its attribute-attributes are its own, not its class's.
    object_attr_enforcelocal(x, gensym("mode"));
    // Comes after the initial value of s_mode and after the box got its own "mode" attribute, so
    // what the entry says lands on both of them.
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->s_box);
    return x;
}

void savebox_free(t_savebox *x) { jbox_free(&x->s_box); }

// Writes its key without a condition, so it is there in every saved entry. The key order test
// relies on it as the last row.
void savebox_jsave(t_jbox *, t_dictionary *d) { dictionary_appendlong(d, gensym("savebox_state"), 7); }

void savebox_setup()
{
    // The class is made once per process. BoxSave::SetUp calls this before each test.
    if (s_savebox)
        return;
    plixclass *c = class_new("savebox", PLIX_METHOD(savebox_new), PLIX_METHOD(savebox_free), (long)sizeof(t_savebox),
                             nullptr, A_GIMME, 0);
    jbox_initclass(c, JBOX_TEXTFIELD | JBOX_FONTATTR | JBOX_COLOR | JBOX_TEXTJUSTIFICATIONATTR);
    symbol *lng = gensym("long"), *sym = gensym("symbol");
    class_addattr(c, attr_offset_new("level", lng, 0, nullptr, nullptr, (long)offsetof(t_savebox, s_level)));
    // "save" makes the attribute a candidate for the entry and "default" is the value at which it
    // is left out again: level 5 is written, level 0 is not.
    class_attr_addattr_parse(c, "level", "save", lng, 0, "1");
    class_attr_addattr_parse(c, "level", "default", lng, 0, "0");
    class_addattr(c, attr_offset_new("valueof", lng, 0, nullptr, nullptr, (long)offsetof(t_savebox, s_valueof)));
    class_attr_addattr_parse(c, "valueof", "save", lng, 0, "1");
    class_attr_addattr_parse(c, "valueof", "default", lng, 0, "0");
    class_addattr(c, attr_offset_new("mode", sym, 0, nullptr, nullptr, (long)offsetof(t_savebox, s_mode)));
    class_attr_addattr_parse(c, "mode", "save", lng, 0, "1");
    class_attr_addattr_parse(c, "mode", "default", sym, 0, "off");
    // Asks for the attribute's own attributes to be saved too. Without it a changed "units" would
    // not reach saved_attribute_attributes.
    class_attr_addattr_parse(c, "mode", "attr_attr_save", lng, 0, "1");
    class_attr_addattr_parse(c, "mode", "units", sym, 0, "hz");
    // One level deeper: "units" is itself an attribute of the "mode" attribute object, so its
    // "save" and "default" marks are set on that object and not on the class.
    object *mode = class_attr_get(c, gensym("mode"));
    object_attr_addattr_parse(mode, "units", "save", lng, 0, "1");
    object_attr_addattr_parse(mode, "units", "default", sym, 0, "hz");
    class_addmethod(c, PLIX_METHOD(savebox_jsave), "jsave", A_CANT, 0);
    class_register(gensym("box"), c);
    s_savebox = c;
}

/* "planbox": a box class of its own, whose class attributes the tests below change between saves: "level" and
   "other" (saved, default 0). */
typedef struct _planbox {
    t_jbox p_box;
    t_atom_long p_level;
    t_atom_long p_other;
    // Has no attribute at first. The change test adds "extra" at this offset while boxes of the
    // class already exist, so the space has to be there from the start.
    t_atom_long p_extra;
} t_planbox;

plixclass *s_planbox;

// Unlike savebox_new it does not read a dictionary: boxes of this class start with their plain
// field values and the test sets what it needs.
void *planbox_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_planbox *)object_alloc(s_planbox);
    if (!x)
        return nullptr;
    if (jbox_new(&x->p_box, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->p_box.b_firstin = (object *)x;
    jbox_ready(&x->p_box);
    return x;
}

void planbox_free(t_planbox *x) { jbox_free(&x->p_box); }

// The class lasts for the whole process and so do the changes the test makes to it, which is why
// it is kept apart from savebox.
void planbox_setup()
{
    if (s_planbox)
        return;
    plixclass *c = class_new("planbox", PLIX_METHOD(planbox_new), PLIX_METHOD(planbox_free), (long)sizeof(t_planbox),
                             nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    symbol *lng = gensym("long");
    for (const char *name : {"level", "other"}) {
        // Compared as std::string, so the text decides and not the pointer value of the literal.
        long offset = (long)(std::string(name) == "level" ? offsetof(t_planbox, p_level) : offsetof(t_planbox, p_other));
        class_addattr(c, attr_offset_new(name, lng, 0, nullptr, nullptr, offset));
        class_attr_addattr_parse(c, name, "save", lng, 0, "1");
        class_attr_addattr_parse(c, name, "default", lng, 0, "0");
    }
    class_register(gensym("box"), c);
    s_planbox = c;
}

/* A painter stand-in: all the box reads of its painter is the "filename" attribute. */
typedef struct _savepainter {
    object p_ob;
    // Room for the object's extra storage. class_obexoffset_set below tells the class where it
    // lies, so the two have to be kept together.
    void *p_obex;
    symbol *p_filename;
} t_savepainter;

plixclass *s_savepainter;

// Makes its class on the first call. The test stores the result in the box under "jspainter" and
// expects the file name back as "jspainterfile".
object *savepainter_new(const char *file)
{
    if (!s_savepainter) {
        plixclass *c = class_new("savepainter", nullptr, nullptr, (long)sizeof(t_savepainter), nullptr, 0);
        class_obexoffset_set(c, (long)offsetof(t_savepainter, p_obex));
        class_addattr(c, attr_offset_new("filename", gensym("symbol"), 0, nullptr, nullptr,
                                         (long)offsetof(t_savepainter, p_filename)));
        class_register(gensym("nobox"), c);
        s_savepainter = c;
    }
    auto *x = (t_savepainter *)object_alloc(s_savepainter);
    x->p_filename = gensym(file);
    return (object *)x;
}

/* The JSON text of a dictionary read from JSON: the form to compare a written entry with. */
std::string json_text(const char *json)
{
    t_dictionary *d = dictionary_fromjson(json);
    // Expected text passes through the same writer as the saved entry, so spacing and number
    // format in a test's literal make no difference, while key order and values do.
    std::string s = json_of(d);
    if (d)
        object_free(d);
    return s;
}

std::vector<std::string> keys_of(t_dictionary *d)
{
    std::vector<std::string> v;
    long n = 0;
    symbol **keys = nullptr;
    // Returns the keys in the order they were added, which is what the tests on key order depend
    // on. A null dictionary gives an empty list, so the result of sub() can be passed in
    // unchecked.
    if (d && dictionary_getkeys_ordered(d, &n, &keys) == 0) {
        for (long i = 0; i < n; i++)
            v.push_back(keys[i]->s_name);
        dictionary_freekeys(d, n, keys);
    }
    return v;
}

std::string value_text(t_dictionary *d, const char *key)
{
    long ac = 0;
    atom *av = nullptr;
    // A missing key gives the text "<absent>", so the case tables can hold "not written" in the
    // same column as real values.
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != 0)
        return "<absent>";
    return atoms_text(ac, av);
}

t_dictionary *sub(t_dictionary *d, const char *key)
{
    // Stays null when the key is missing or is no dictionary. The result still belongs to d and
    // must not be freed or used after d is gone.
    object *o = nullptr;
    dictionary_getdictionary(d, gensym(key), &o);
    return (t_dictionary *)o;
}

/* The box's entry as the patcher asks for it. */
struct Saved {
    // Owned by Saved and freed with it. A temporary such as Saved(x).text("level") is fine, since
    // the text is returned by value; whoever uses d itself needs a named Saved that outlives the
    // use.
    t_dictionary *d = dictionary_new();
    explicit Saved(void *box) { object_method(box, gensym("appendtodictionary"), d); }
    ~Saved() { object_free(d); }
    std::vector<std::string> keys() const { return keys_of(d); }
    bool has(const char *k) const { return dictionary_hasentry(d, gensym(k)) != 0; }
    std::string text(const char *k) const { return value_text(d, k); }
    std::string json() const { return json_of(d); }
};

/* The patcher's imprint setting, through its attribute (made here while the patcher has none). */
void set_imprint(t_jpatcher *p, long on)
{
    // Added once and then just set, so the function can be called again on the same patcher, as
    // the imprint test does.
    if (!object_attr_get(p, gensym("imprint")))
        object_addattr_parse(p, "imprint", gensym("char"), 0, "0");
    object_attr_setlong(p, gensym("imprint"), on);
}

struct BoxSave : ::testing::Test {
    t_jpatcher *p = nullptr;
    // Boxes the fixture frees, before the patcher they are in. A test that frees such a box itself
    // has to take it out of this list first.
    std::vector<object *> made;
    void SetUp() override
    {
        savebox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override
    {
        for (object *o : made)
            object_free(o);
        object_free(p);
    }
    /* A savebox in patcher q made from the JSON box entry (its "plixclass" added); freed by the fixture. */
    t_savebox *savebox(const char *json, t_jpatcher *q = nullptr)
    {
        t_dictionary *d = dictionary_fromjson(json);
        if (!d)
            return nullptr;
        // Lets the tests write short entries. An entry that has been saved already carries its
        // "plixclass" and is passed on unchanged.
        if (!dictionary_hasentry(d, gensym("plixclass")))
            dictionary_appendsym(d, gensym("plixclass"), gensym("savebox"));
        atom av[2];
        // Without q the box goes into the fixture's patcher. With q the test has to free the box
        // before it frees q, and so can't leave it to the fixture.
        atom_setobj(av, (object *)(q ? q : p));
        atom_setobj(av + 1, (object *)d);
        auto *x = (t_savebox *)object_new_typed(gensym("box"), gensym("savebox"), 2, av);
        object_free(d);
        // A box that could not be made is not recorded; the null goes back to the test, which
        // checks for it.
        if (x)
            made.push_back((object *)x);
        return x;
    }
};

} // namespace

/* ---- Defaults and imprint ---- */

TEST_F(BoxSave, AttributesAtTheirDefaultAreLeftOutUnlessThePatcherImprints)
{
    struct Case {
        long imprint;
        std::vector<std::string> keys;
    } cases[] = {
        {0, {"plixclass", "color", "id", "numinlets", "numoutlets", "outlettype", "patching_rect"}},
        {1,
         {"plixclass", "background", "color", "hidden", "id", "ignoreclick", "numinlets", "numoutlets", "outlettype",
          "patching_rect", "presentation"}},
    };
    for (const Case &c : cases) {
        // Imprinting adds exactly four keys to the second row: background, hidden, ignoreclick and
        // presentation, each at its default and each in its place by name.
        set_imprint(p, c.imprint);
        t_testbox *b = testbox_new(p, 10, 20, 2, 1);
        ASSERT_NE(b, nullptr);
        Saved s(b);
        EXPECT_EQ(s.keys(), c.keys) << "imprint " << c.imprint;
        EXPECT_EQ(s.text("plixclass"), "testbox");
        EXPECT_EQ(s.text("patching_rect"), "10 20 40 20");
        EXPECT_EQ(s.text("numinlets"), "2");
        object_free(b);
    }
}

TEST_F(BoxSave, AnAttributeSetAwayFromItsDefaultIsWrittenAndBackAtItLeftOutAgain)
{
    t_savebox *x = savebox(R"({"patching_rect":[1,2,50,20]})");
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(Saved(x).has("level"));
    // 5 differs from the default 0 and is written. Set back to 0 the key has to go away again, so
    // what counts is the value at the time of the save and not that it was once set.
    object_attr_setlong(x, gensym("level"), 5);
    EXPECT_EQ(Saved(x).text("level"), "5");
    object_attr_setlong(x, gensym("level"), 0);
    EXPECT_FALSE(Saved(x).has("level"));
    object_attr_setlong(x, gensym("hidden"), 1);
    EXPECT_EQ(Saved(x).text("hidden"), "1");
}

TEST_F(BoxSave, DefaultTestComparesCountAndEveryAtom)
{
    t_savebox *x = savebox(R"({"patching_rect":[1,2,50,20]})");
    ASSERT_NE(x, nullptr);
    object *o = (object *)x;
    struct Case {
        const char *attr;
        std::vector<atom> value;   // set first; empty: left as made
        long expected;
    } cases[] = {
        {"level", {}, 1},
        {"level", atoms({3}), 0},
        {"level", atoms({0}), 1},
        {"mode", atoms({"on"}), 0},
        {"mode", atoms({"off"}), 1},
        {"patching_rect", {}, 0},             // no "default": never at it
        {"nosuchattribute", {}, 0},
    };
    // All rows work on the same box, so a value set by one row stays for the next: level goes to 3
    // and then back to 0, where it counts as default again.
    for (const Case &c : cases) {
        if (!c.value.empty())
            object_attr_setvalueof(o, gensym(c.attr), (long)c.value.size(), const_cast<atom *>(c.value.data()));
        EXPECT_EQ(jbox_isdefaultattribute(o, gensym(c.attr)), c.expected) << c.attr;
    }
    // A value with more atoms than the default is not at it even when its first atom is.
    object_attr_addattr_parse(o, "patching_rect", "default", gensym("float64"), 0, "1. 2.");
    // The default holds two atoms, 1 and 2, and the rectangle four, 1 2 50 20. The shared
    // beginning is not enough; with all four given as the default the answer turns to 1.
    EXPECT_EQ(jbox_isdefaultattribute(o, gensym("patching_rect")), 0);
    object_attr_attr_setvalueof(o, gensym("patching_rect"), gensym("default"), 4,
                                atoms({1, 2, 50, 20}).data());
    EXPECT_EQ(jbox_isdefaultattribute(o, gensym("patching_rect")), 1);
    EXPECT_EQ(jbox_isdefaultattribute(nullptr, gensym("level")), 0);
}

/* ---- Frozen values ---- */

TEST_F(BoxSave, AValueFrozenWhileLoadingIsWrittenAsReadAndNotListed)
{
    // The first atom is the value of "#0" and the second that of "#1", so "#1" stands for 12 in
    // this patcher.
    set_arguments(p, atoms({0, 12}));
    t_savebox *x = savebox(R"({"patching_rect":[1,2,50,20],"level":"#1","fontsize":"#1"})");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->s_level, 12) << "the argument is in effect";
    Saved s(x);
    // The box works with 12 but the entry keeps "#1", so the same file opened with other arguments
    // takes their values. Nobody froze the attribute by hand, so it is not listed.
    EXPECT_EQ(s.text("level"), "#1");
    EXPECT_EQ(s.text("fontsize"), "#1");
    EXPECT_FALSE(s.has("frozen_box_attributes"));
}

TEST_F(BoxSave, AValueTheUserFrozeIsWrittenFrozenAndListed)
{
    t_savebox *x = savebox(R"({"patching_rect":[1,2,50,20]})");
    ASSERT_NE(x, nullptr);
    object_attr_setlong(x, gensym("level"), 4);
    ASSERT_EQ(object_attr_freeze(x, gensym("level"), 1), 0);
    // Two rules meet here: a frozen attribute is written with its frozen value 4 and not with the
    // current 0, and it is written even though the current value is the default.
    object_attr_setlong(x, gensym("level"), 0);   // at its default now, but frozen at 4
    object_attr_freeze(x, gensym("hidden"), 1);   // frozen at its default: still written
    Saved s(x);
    EXPECT_EQ(s.text("level"), "4");
    EXPECT_EQ(s.text("hidden"), "0");
    EXPECT_EQ(s.text("frozen_box_attributes"), "hidden level") << "in the order met";
    // Read back, the box is frozen again at the same value and saves the same.
    t_jpatcher *q = test_patcher_new();
    atom av[2];
    atom_setobj(av, (object *)q);
    // The saved dictionary itself serves as the new box's entry, in a second patcher. The box is
    // not in the fixture's list, so it is freed below, before q.
    atom_setobj(av + 1, (object *)s.d);
    auto *y = (t_savebox *)object_new_typed(gensym("box"), gensym("savebox"), 2, av);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(object_attr_frozen(y, gensym("level")), 1);
    EXPECT_EQ(Saved(y).json(), s.json());
    object_free(y);
    object_free(q);
}

TEST_F(BoxSave, AValueTheUserFrozeHoldingAnArgumentKeepsItAndStaysListedAcrossLoads)
{
    set_arguments(p, atoms({0, 12}));
    struct Case {
        const char *entry;
        const char *level, *fontsize, *listed;
    } cases[] = {
        {R"({"level":"#1","frozen_box_attributes":["level"]})", "#1", "12", "level"},
        // "fontsize" is frozen only because loading replaced its "#1": written as read, never listed.
        {R"({"level":"#1","fontsize":"#1","frozen_box_attributes":["level"]})", "#1", "#1", "level"},
    };
    // In the first row the entry has no font size, so the expected 12 is the box's own size and
    // merely equals the argument. In the second it comes from "#1" and is written back as that.
    for (const Case &c : cases) {
        t_savebox *x = savebox(c.entry);
        ASSERT_NE(x, nullptr) << c.entry;
        ASSERT_EQ(x->s_level, 12) << "the argument is in effect";
        Saved first(x);
        EXPECT_EQ(first.text("level"), c.level) << c.entry;
        EXPECT_EQ(first.text("fontsize"), c.fontsize) << c.entry;
        EXPECT_EQ(first.text("frozen_box_attributes"), c.listed) << c.entry;
        // Loaded again into another patcher with the same arguments, the entry saves the same.
        t_jpatcher *q = test_patcher_new();
        // The same arguments as in p, so that "#1" gives 12 here too and the two saved entries can
        // be compared.
        set_arguments(q, atoms({0, 12}));
        t_savebox *y = savebox(first.json().c_str(), q);
        ASSERT_NE(y, nullptr) << c.entry;
        EXPECT_EQ(Saved(y).json(), first.json()) << c.entry;
        // savebox() has put y at the end of the list. It must come off before y is freed here, and
        // y has to go before its patcher q.
        made.pop_back();
        object_free(y);
        object_free(q);
    }
}

/* ---- Changes between saves ---- */

/* Every box of a class saves what the class's attribute objects say at the time of the save: a change to
   them between two saves of the same boxes shows in the second. */
TEST_F(BoxSave, AChangeToTheClassAttributesShowsInTheNextSave)
{
    planbox_setup();
    plixclass *c = s_planbox;
    struct Case {
        const char *what;
        void (*change)(plixclass *c, object *box);
        const char *key;
        const char *before, *after;   // the key's saved value ("<absent>" when left out)
    } cases[] = {
        {"no longer saved",
         [](plixclass *k, object *) { class_attr_attr_setvalueof(k, gensym("level"), gensym("save"), 1, atoms({0}).data()); },
         "level", "5", "<absent>"},
        {"saved again",
         [](plixclass *k, object *) { class_attr_attr_setvalueof(k, gensym("level"), gensym("save"), 1, atoms({1}).data()); },
         "level", "<absent>", "5"},
        {"its default moved to the value",
         [](plixclass *k, object *) {
             class_attr_attr_setvalueof(k, gensym("level"), gensym("default"), 1, atoms({5}).data());
         },
         "level", "5", "<absent>"},
        {"its default moved away",
         [](plixclass *k, object *) {
             class_attr_attr_setvalueof(k, gensym("level"), gensym("default"), 1, atoms({0}).data());
         },
         "level", "<absent>", "5"},
        {"frozen for the whole class",
         [](plixclass *k, object *) {
             // Both parts are needed: the value to write and the mark that it is frozen. The field
             // itself stays 0, its default, so the 7 in the entry can come from the frozen value
             // only.
             class_attr_addattr_parse(k, "other", "freezevalue", gensym("long"), 0, "7");
             class_attr_addattr_parse(k, "other", "frozen", gensym("long"), 0, "1");
         },
         "other", "<absent>", "7"},
        {"unfrozen",
         [](plixclass *k, object *) {
             class_attr_attr_setvalueof(k, gensym("other"), gensym("frozen"), 1, atoms({0}).data());
         },
         "other", "7", "<absent>"},
        {"a new saved attribute",
         [](plixclass *k, object *) {
             // Saved without a default, so even 0 is written. The next row gives it the default 0
             // and the key disappears.
             class_addattr(k, attr_offset_new("extra", gensym("long"), 0, nullptr, nullptr,
                                              (long)offsetof(t_planbox, p_extra)));
             class_attr_addattr_parse(k, "extra", "save", gensym("long"), 0, "1");
         },
         "extra", "<absent>", "0"},
        {"a default for the new one",
         [](plixclass *k, object *) { class_attr_addattr_parse(k, "extra", "default", gensym("long"), 0, "0"); },
         "extra", "0", "<absent>"},
        {"the box's own copy no longer saved",
         [](plixclass *, object *box) {
             // From here on x has a "level" attribute of its own, and the mark is taken off that
             // copy, not off the class.
             object_attr_enforcelocal(box, gensym("level"));
             object_attr_attr_setvalueof(box, gensym("level"), gensym("save"), 1, atoms({0}).data());
         },
         "level", "5", "<absent>"},
    };
    atom av[1];
    atom_setobj(av, (object *)p);
    auto *x = (t_planbox *)object_new_typed(gensym("box"), gensym("planbox"), 1, av);
    auto *y = (t_planbox *)object_new_typed(gensym("box"), gensym("planbox"), 1, av);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    made.push_back((object *)x);
    made.push_back((object *)y);
    object_attr_setlong(x, gensym("level"), 5);
    object_attr_setlong(y, gensym("level"), 5);
    // The rows build on one another: the "before" of each is the state left by the rows above it.
    // Saving twice before the change shows that a save alters nothing by itself and that anything
    // remembered from it does not hide the change.
    for (const Case &k : cases) {
        EXPECT_EQ(Saved(x).text(k.key), k.before) << k.what;
        EXPECT_EQ(Saved(x).text(k.key), k.before) << k.what << ", saved twice";
        k.change(c, (object *)x);
        EXPECT_EQ(Saved(x).text(k.key), k.after) << k.what;
    }
    // The other box kept the class's attribute.
    EXPECT_EQ(Saved(y).text("level"), "5");
}

/* ---- Text and line counts ---- */

/* The line counts come from laying the text out again only when something it depends on changed since. */
TEST_F(BoxSave, LineCountsFollowEveryChangeOfTextFontSizeAndWidth)
{
    t_savebox *x = savebox(R"({"patching_rect":[1,2,90,60]})");
    ASSERT_NE(x, nullptr);
    object *tf = x->s_box.b_textfield;
    ASSERT_NE(tf, nullptr);
    struct Case {
        const char *what;
        void (*change)(t_savebox *b, object *tf);
        const char *linecount;
    } cases[] = {
        {"one short line", [](t_savebox *, object *t) { textfield_settext(t, "one"); }, "<absent>"},
        {"words that wrap", [](t_savebox *, object *t) { textfield_settext(t, "one two three four five six"); },
         "3"},
        {"a larger font", [](t_savebox *b, object *) { object_attr_setfloat(b, gensym("fontsize"), 40); }, "6"},
        {"wider", [](t_savebox *b, object *) { object_attr_setvalueof(b, gensym("patching_rect"), 4,
                                                                       atoms({1, 2, 400, 60}).data()); },
         "2"},
        {"a smaller font", [](t_savebox *b, object *) { object_attr_setfloat(b, gensym("fontsize"), 12); }, "<absent>"},
        {"narrower again", [](t_savebox *b, object *) { object_attr_setvalueof(b, gensym("patching_rect"), 4,
                                                                                atoms({1, 2, 90, 60}).data()); },
         "3"},
        {"another text of the same length",
         [](t_savebox *, object *t) { textfield_settext(t, "a b c d e f g h i j k l m n"); }, "2"},
    };
    // A chain of changes to one box, each altering one thing: text, font size or width. In the
    // last row both texts have 27 characters, so comparing lengths would miss the change from
    // three lines to two.
    for (const Case &c : cases) {
        c.change(x, tf);
        // The key is written from two lines upwards, so "<absent>" stands for a single line. The
        // second save has to give the same count without any change in between.
        EXPECT_EQ(Saved(x).text("linecount"), c.linecount) << c.what;
        EXPECT_EQ(Saved(x).text("linecount"), c.linecount) << c.what << ", saved again";
    }
}

TEST_F(BoxSave, TextAndLineCountsFollowTheTextField)
{
    struct Case {
        const char *what;
        const char *entry;
        bool dontsave;
        const char *text, *linecount, *plinecount;   // "<absent>" when not written
    } cases[] = {
        {"one line", R"({"patching_rect":[1,2,200,20],"text":"one line"})", false, "one line", "<absent>",
         "<absent>"},
        {"three lines", R"({"patching_rect":[1,2,200,60],"text":"one\ntwo\nthree"})", false, "one\ntwo\nthree", "3",
         "<absent>"},
        {"three lines in presentation too",
         R"({"patching_rect":[1,2,200,60],"presentation":1,"presentation_rect":[5,5,200,60],"text":"a\nb\nc"})",
         false, "a\nb\nc", "3", "3"},
        {"empty text", R"({"patching_rect":[1,2,200,20]})", false, "<absent>", "<absent>", "<absent>"},
        {"text field says dontsave", R"({"patching_rect":[1,2,200,60],"text":"one\ntwo\nthree"})", true,
         "<absent>", "<absent>", "<absent>"},
    };
    for (const Case &c : cases) {
        t_savebox *x = savebox(c.entry);
        ASSERT_NE(x, nullptr) << c.what;
        ASSERT_NE(x->s_box.b_textfield, nullptr);
        // The mark is put on the text field after the box is made, with three lines of text in it.
        // The text and both line counts have to vanish together.
        if (c.dontsave)
            object_addattr_parse(x->s_box.b_textfield, "dontsave", gensym("long"), 0, "1");
        Saved s(x);
        // Checked separately because value_text gives the same characters for a string entry and
        // for other types.
        EXPECT_TRUE(!s.has("text") || dictionary_entryisstring(s.d, gensym("text"))) << "text is written as text";
        EXPECT_EQ(s.text("text"), c.text) << c.what;
        EXPECT_EQ(s.text("linecount"), c.linecount) << c.what;
        EXPECT_EQ(s.text("presentation_linecount"), c.plinecount) << c.what;
    }
}

TEST_F(BoxSave, BoxAtomsAreWrittenAsTextFrozenTextWhenThePatcherSavesIt)
{
    objbox_test_classes();
    // "#1" is 42 here. With save_frozen_text on the box writes "#1" as typed, with it off it
    // writes 42. The quotes around "two words" are kept either way, as they hold one argument
    // together.
    set_arguments(p, atoms({0, 42}));
    struct Case {
        const char *typed;
        char savefrozen;
        const char *expected;
    } cases[] = {
        {"obt.rec #1 \"two words\"", 1, "obt.rec #1 \"two words\""},
        {"obt.rec #1 \"two words\"", 0, "obt.rec 42 \"two words\""},
        {"nosuch.class 1 2", 1, "nosuch.class 1 2"},     // a placeholder keeps its text
    };
    for (const Case &c : cases) {
        p->p_save_frozen_text = c.savefrozen;
        t_jbox *b = objbox_new(p, c.typed);
        ASSERT_NE(b, nullptr) << c.typed;
        Saved s(b);
        EXPECT_EQ(s.text("plixclass"), "newobj");
        const char *t = nullptr;
        // Fetched as a string and compared as one, so an entry stored as a list of atoms would
        // fail here.
        EXPECT_EQ(dictionary_getstring(s.d, gensym("text"), &t), 0) << c.typed;
        EXPECT_STREQ(t ? t : "", c.expected) << c.typed << " save_frozen_text " << (int)c.savefrozen;
        object_free(b);
    }
}

/* ---- Presentation ---- */

TEST_F(BoxSave, PresentationRectOnlyForABoxInPresentation)
{
    t_savebox *x = savebox(R"({"patching_rect":[1,2,50,20],"presentation_rect":[7,8,60,30]})");
    ASSERT_NE(x, nullptr);
    // The entry did give a presentation rectangle, but the box is not in presentation, so it is
    // not written back.
    EXPECT_FALSE(Saved(x).has("presentation_rect"));
    object_attr_setlong(x, gensym("presentation"), 1);
    t_rect r = {7, 8, 60, 30};
    jbox_set_presentation_rect(&x->s_box, &r);
    Saved in(x);
    EXPECT_EQ(in.text("presentation_rect"), "7 8 60 30");
    EXPECT_EQ(in.text("presentation"), "1");
    object_attr_setlong(x, gensym("presentation"), 0);
    // Taking the box out of presentation drops the key again, although the rectangle was set just
    // before.
    EXPECT_FALSE(Saved(x).has("presentation_rect"));
}

/* ---- Key order and round trip ---- */

TEST_F(BoxSave, EveryRowInItsPlace)
{
    t_savebox *x = savebox(R"({"patching_rect":[10,20,200,60],"presentation":1,"presentation_rect":[5,5,200,60],
        "hint":"a hint","annotation":"a note","varname":"named","prototypename":"proto","text":"a\nb",
        "level":3,"mode":"on","valueof":9,"fontsize":14,"background":1,
        "instance_attributes":{"extra":5}})");
    ASSERT_NE(x, nullptr);
    t_jbox *b = &x->s_box;
    // Each of these three calls is there for one row: the freeze for "frozen_box_attributes", the
    // changed units for "saved_attribute_attributes" and the painter for "jspainterfile".
    object_attr_freeze(x, gensym("level"), 1);
    object_attr_attr_setvalueof(x, gensym("mode"), gensym("units"), 1, atoms({"ms"}).data());
    object_obex_store(b, gensym("jspainter"), savepainter_new("paint.js"));
    // hidden and ignoreclick are missing since they are at their defaults. Both line counts appear
    // because "a\nb" has two lines and the box is in presentation.
    const std::vector<std::string> rows = {
        "plixclass", "hint", "annotation", "varname", "prototypename", "text", "linecount",
        "presentation_linecount", "presentation_rect",
        // the saved attributes, by name
        "background", "color", "fontface", "fontname", "fontsize", "id", "level", "mode", "numinlets",
        "numoutlets", "patching_rect", "presentation", "textcolor", "textjustification",
        "instance_attributes", "frozen_box_attributes", "valueof", "saved_attribute_attributes", "jspainterfile",
        "savebox_state"};
    Saved s(x);
    EXPECT_EQ(s.keys(), rows);
    EXPECT_EQ(s.text("varname"), "named");
    EXPECT_EQ(s.text("prototypename"), "proto");
    EXPECT_EQ(s.text("valueof"), "9");
    EXPECT_EQ(s.text("jspainterfile"), "paint.js");
    EXPECT_EQ(json_of(sub(s.d, "instance_attributes")), json_text(R"({"extra":5})"));
    t_dictionary *saa = sub(s.d, "saved_attribute_attributes");
    EXPECT_EQ(keys_of(saa), std::vector<std::string>({"mode"}));
    EXPECT_EQ(value_text(sub(saa, "mode"), "units"), "ms");
    EXPECT_EQ(Saved(x).json(), s.json()) << "saving twice gives the same";
}

TEST_F(BoxSave, AnEntryReadBackSavesByteForByteTheSame)
{
    const char *entries[] = {
        R"({"patching_rect":[1,2,50,20]})",
        R"({"patching_rect":[10,20,200,60],"presentation":1,"presentation_rect":[5,5,200,60],
            "hint":"a hint","annotation":"a note","varname":"named","text":"a\nb\nc","level":3,"mode":"on",
            "valueof":9,"fontname":"DejaVu Sans","fontsize":14,"fontface":1,"color":[0.5,0.25,1.0,1.0],
            "textjustification":2,"hidden":1,"ignoreclick":1,"instance_attributes":{"extra":[1,"two"]},
            "frozen_box_attributes":["mode"],"saved_attribute_attributes":{"mode":{"units":"ms"}}})",
    };
    for (const char *entry : entries) {
        t_savebox *x = savebox(entry);
        ASSERT_NE(x, nullptr) << entry;
        Saved first(x);
        // A second patcher is needed: in p the name "named" is still held by x, so the new box
        // would be called "named[1]" and the entries would differ.
        t_jpatcher *q = test_patcher_new();
        atom av[2];
        atom_setobj(av, (object *)q);
        atom_setobj(av + 1, (object *)first.d);
        auto *y = (t_savebox *)object_new_typed(gensym("box"), gensym("savebox"), 2, av);
        ASSERT_NE(y, nullptr) << entry;
        EXPECT_EQ(Saved(y).json(), first.json()) << entry;
        object_free(y);
        object_free(q);
    }
}

/* ---- Attribute-attributes ---- */

TEST_F(BoxSave, SavedAttributeAttributesAtTheirDefaultAreLeftOut)
{
    t_savebox *x = savebox(R"({"patching_rect":[1,2,50,20]})");
    ASSERT_NE(x, nullptr);
    t_dictionary *d = dictionary_new();
    // The same dictionary is used for both calls. The first must add nothing at all, not even an
    // empty "saved_attribute_attributes".
    jbox_appendattrattributes(&x->s_box, d);
    EXPECT_EQ(dictionary_getentrycount(d), 0) << "units at hz, its default";
    object_attr_attr_setvalueof(x, gensym("mode"), gensym("units"), 1, atoms({"ms"}).data());
    jbox_appendattrattributes(&x->s_box, d);
    EXPECT_EQ(json_of(d), json_text(R"({"saved_attribute_attributes":{"mode":{"units":"ms"}}})"));
    object_free(d);
}

TEST_F(BoxSave, RemovingDefaultsDropsPlainAndInnerEntriesAndEmptiedDictionaries)
{
    t_savebox *x = savebox(R"({"patching_rect":[1,2,50,20],"level":2})");
    ASSERT_NE(x, nullptr);
    t_dictionary *d = dictionary_fromjson(
        R"({"level":2,"hidden":0,"mode":{"units":"hz"},"color":{"units":"hz"},"unknown":1})");
    // Changes d in place and uses x to look up the defaults. "unknown" stays because the box has
    // no such attribute and so no default for it.
    jbox_removedefaultattributes((object *)x, d);
    // "level" is not at its default and "patching_rect" has none; "hidden" is; "mode"'s units are (and
    // "mode" goes once empty); "color" has no "units" to be at a default.
    EXPECT_EQ(keys_of(d), std::vector<std::string>({"level", "color", "unknown"}));
    object_free(d);
}

TEST_F(BoxSave, ObjectAttributesGoUnderTheirKeyInNameOrder)
{
    t_savebox *x = savebox(R"({"patching_rect":[1,2,50,20],"level":2,"mode":"on"})");
    ASSERT_NE(x, nullptr);
    t_dictionary *d = dictionary_new();
    // The third argument names the mark an attribute must carry and the last one the key its
    // dictionary is stored under. With 0 the current values are taken.
    jbox_appendobjectattributes((object *)x, d, gensym("save"), 0, gensym("saved"));
    t_dictionary *saved = sub(d, "saved");
    ASSERT_NE(saved, nullptr);
    std::vector<std::string> keys = keys_of(saved);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(value_text(saved, "level"), "2");
    EXPECT_EQ(value_text(saved, "mode"), "on");
    EXPECT_EQ(value_text(saved, "hidden"), "0") << "defaults too: every marked attribute";
    jbox_appendobjectattributes((object *)x, d, gensym("frozen"), 1, gensym("frozen"));
    EXPECT_FALSE(dictionary_hasentry(d, gensym("frozen"))) << "nothing frozen, nothing stored";
    object_attr_freeze(x, gensym("level"), 1);
    // Frozen at 2 and then set to 8. With the fourth argument at 1 the frozen value is taken, so 2
    // is expected.
    object_attr_setlong(x, gensym("level"), 8);
    jbox_appendobjectattributes((object *)x, d, gensym("frozen"), 1, gensym("frozen"));
    EXPECT_EQ(json_of(sub(d, "frozen")), json_text(R"({"level":2})"));
    object_free(d);
}

/* ---- The object box and the placeholder ---- */

TEST_F(BoxSave, TheObjectBoxAddsItsObjectsAttributesAfterTheHeader)
{
    objbox_test_classes();
    t_jbox *b = objbox_new(p, "obt.rec 1 2");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->b_firstin, nullptr);
    // Set on the object inside the box, not on the box. That is why it is expected under
    // "saved_object_attributes" and not beside the box's own attributes.
    object_attr_setlong(b->b_firstin, gensym("level"), 3);
    Saved s(b);
    std::vector<std::string> keys = s.keys();
    // front() and back() must not be called on an empty vector, so this has to stop the test
    // first.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "plixclass");
    EXPECT_EQ(keys.back(), "saved_object_attributes") << "the class's keys come last";
    EXPECT_EQ(json_of(sub(s.d, "saved_object_attributes")), json_text(R"({"level":3})"));
    EXPECT_EQ(s.text("text"), "obt.rec 1 2");
    object_free(b);
}

/* Marks o's attribute for saving its attribute-attributes and gives it aa = text, itself marked "save". */
void saved_attrattr(object *o, const char *attr, const char *aa, const char *type, const char *text)
{
    object_attr_addattr_parse(o, attr, "attr_attr_save", gensym("long"), 0, "1");
    object_attr_addattr_parse(o, attr, aa, gensym(type), 0, text);
    // Marks the attribute-attribute itself, so it is set on the attribute object fetched from o.
    // All three calls are needed for one value to be saved.
    object_attr_addattr_parse(object_attr_get(o, gensym(attr)), aa, "save", gensym("long"), 0, "1");
}

TEST_F(BoxSave, TheObjectBoxWritesOneSavedAttributeAttributesEntryForBoxAndObjectInNameOrder)
{
    objbox_test_classes();
    t_jbox *b = objbox_new(p, "obt.rec");
    ASSERT_NE(b, nullptr);
    object *o = b->b_firstin;
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(object_addattr_parse(o, "hint", gensym("symbol"), 0, "x"), 0);   // a name the box has too
    // Box and object now both have "hint" with "units". The merged entry keeps "box" for units and
    // takes scale 2 from the object, which alone has it.
    saved_attrattr((object *)b, "hint", "units", "symbol", "box");
    saved_attrattr(o, "tag", "units", "symbol", "obj");
    saved_attrattr(o, "level", "units", "symbol", "lvl");
    saved_attrattr(o, "hint", "units", "symbol", "objhint");
    saved_attrattr(o, "hint", "scale", "long", "2");
    Saved s(b);
    // The box's own value wins where both name the same attribute-attribute.
    EXPECT_EQ(json_of(sub(s.d, "saved_attribute_attributes")),
              json_text(R"({"hint":{"scale":2,"units":"box"},"level":{"units":"lvl"},"tag":{"units":"obj"}})"));
    std::vector<std::string> keys = s.keys();
    auto at = std::find(keys.begin(), keys.end(), "saved_attribute_attributes");
    ASSERT_NE(at, keys.end());
    // A distance of one means the object's attributes follow directly, with no other key between
    // them.
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "saved_object_attributes") - at, 1)
        << "in the box's place, before the object's keys";
    EXPECT_EQ(Saved(b).json(), s.json()) << "saving twice gives the same";
    object_free(b);
}

TEST_F(BoxSave, APlaceholderWritesBackEveryKeyItWasMadeFromButArguments)
{
    t_dictionary *d = dictionary_fromjson(R"({"plixclass":"gone","id":"obj-9","patching_rect":[1,2,30,40],
        "arguments":[1],"gone_a":1,"gone_b":{"k":[2,3]},"gone_c":"text","hidden":1})");
    // The copy gets two helper keys and is used up by the construction. d stays as it was, to
    // compare the result with.
    t_dictionary *copy = dictionary_clone(d);
    // The placeholder is made from a single dictionary argument, so its patcher travels inside it.
    // Stored as a reference, the patcher is not freed along with copy.
    dictionary_appendobject_flags(copy, gensym("#P"), (object *)p, DICTIONARY_FLAG_REF);
    dictionary_appendsym(copy, gensym("realclass"), gensym("gone"));
    atom a;
    atom_setobj(&a, (object *)copy);
    auto *x = (t_juibogus *)object_new_typed(gensym("box"), gensym("juibogus"), 1, &a);
    object_free(copy);
    ASSERT_NE(x, nullptr);
    x->j_box.b_bogus = 1;
    t_dictionary *out = dictionary_new();
    jbox_appendtodictionary(&x->j_box, out);
    // Goes through the original keys, so each one must come back. Further keys in out are not
    // looked at.
    for (const std::string &k : keys_of(d)) {
        if (k == "arguments") {
            EXPECT_FALSE(dictionary_hasentry(out, gensym("arguments")));
            continue;
        }
        ASSERT_TRUE(dictionary_hasentry(out, gensym(k.c_str()))) << k;
        // Inner dictionaries are compared by their JSON text, since they can't be read as atoms;
        // all other values are compared as atom text.
        if (dictionary_entryisdictionary(d, gensym(k.c_str())))
            EXPECT_EQ(json_of(sub(out, k.c_str())), json_of(sub(d, k.c_str()))) << k;
        else
            EXPECT_EQ(value_text(out, k.c_str()), value_text(d, k.c_str())) << k;
    }
    EXPECT_EQ(keys_of(out).front(), "plixclass");
    object_free(out);
    object_free(x);
    object_free(d);
}

TEST_F(BoxSave, NothingForANullDictionaryOrBox)
{
    t_savebox *x = savebox(R"({"patching_rect":[1,2,50,20]})");
    ASSERT_NE(x, nullptr);
    // Nothing to compare here: the call has to return without writing through the null. The second
    // call must leave its dictionary empty.
    jbox_appendtodictionary(&x->s_box, nullptr);
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(nullptr, d);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    object_free(d);
}

/* ---- Styles ---- */

TEST_F(BoxSave, StyleAttributesThatInheritAreLeftOutAndSoAreTheirAliases)
{
    objbox_test_classes();
    t_jbox *b = objbox_new(p, "obt.rec 1 2");
    ASSERT_NE(b, nullptr);
    object *o = (object *)b;
    symbol *fontsize = gensym("fontsize");
    // Everything below rests on the font size being a style attribute of this box, so the test
    // stops here if it is not.
    ASSERT_EQ(object_attr_isstyleattr(o, fontsize), 1);
    const char *styled[] = {"fontname", "fontsize", "fontface", "textjustification", "color", "bgcolor",
                            "textcolor"};
    Saved fresh(b);
    for (const char *k : styled)
        EXPECT_FALSE(fresh.has(k)) << k << " inherits from the style";
    // "hidden" set away from its default, but standing for the inheriting font size.
    object_attr_setlong(b, gensym("hidden"), 1);
    // hidden is 1 and would be written by its own value, but it now follows fontsize, which still
    // inherits, so it has to be left out.
    object_attr_addattr_parse(b, "hidden", "stylealias", gensym("symbol"), 0, "fontsize");
    EXPECT_FALSE(Saved(b).has("hidden"));
    // Setting a size on the box ends the inheritance for it. From then on both fontsize and its
    // alias hidden are written.
    object_attr_setfloat(b, fontsize, 20);
    ASSERT_EQ(object_attr_getinherited(o, fontsize), 0);
    Saved local(b);
    EXPECT_EQ(local.text("fontsize"), "20");
    EXPECT_EQ(local.text("hidden"), "1") << "its alias no longer inherits";
    // Inheriting again hides both keys once more, although hidden is still 1.
    object_attr_setinherited(o, fontsize, 1, 0);
    Saved again(b);
    EXPECT_FALSE(again.has("fontsize"));
    EXPECT_FALSE(again.has("hidden"));
    object_free(b);
}

} // namespace jbox_save_test
