// The box header's attributes: each case sets an attribute from atoms and reads back what the box holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/atoms_helper.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_helper.h"

namespace jbox_attrs_test {

namespace {

/* A box class with every optional attribute group, made by hand (never registered). */
plixclass *full_class()
{
    // The static local runs its initialiser on the first call only, so the cases share one class
    // for the life of the process. Tests may change a box made from it, but a change to the class
    // itself would leak into later tests.
    static plixclass *c = [] {
        plixclass *k = class_new("jboxtest_full", nullptr, nullptr, (long)sizeof(t_jbox), nullptr, A_GIMME, 0);
        // The optional attributes exist only because of these flags. Dropping one makes lookups by
        // name fail in SettersTable, BoxAtomsInSavedForm or the two class-level tests at the end.
        jbox_initclass(k, JBOX_COLOR | JBOX_FONTATTR | JBOX_TEXTJUSTIFICATIONATTR | JBOX_LEGACYCOLOR);
        return k;
    }();
    return c;
}

// A class with no optional attribute group, only the flag that fixes ignoreclick. That also makes
// it the bare class OptionalGroupsFollowTheClassFlags uses to show that the groups are absent.
plixclass *lockclick_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("jboxtest_lockclick", nullptr, nullptr, (long)sizeof(t_jbox), nullptr, A_GIMME, 0);
        jbox_initclass(k, JBOX_IGNORELOCKCLICK);
        return k;
    }();
    return c;
}

// A class whose boxes can carry a text field. The test that uses it gives JBOX_TEXTFIELD to
// jbox_new as well, then requires b_textfield to be set.
plixclass *textfield_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("jboxtest_text", nullptr, nullptr, (long)sizeof(t_jbox), nullptr, A_GIMME, 0);
        jbox_initclass(k, JBOX_TEXTFIELD | JBOX_TEXTJUSTIFICATIONATTR);
        return k;
    }();
    return c;
}

/* A box of class c in a fresh patcher, ready; freed with both at the end of the test. */
struct Fixture {
    t_jpatcher *p = test_patcher_new();
    t_jbox *b = nullptr;
    explicit Fixture(plixclass *c, long flags = 0, t_dictionary *d = nullptr)
    {
        // Without a patcher b stays null, and so it does when jbox_new fails. A constructor cannot
        // use ASSERT, so every test checks f.b before using it.
        if (!p)
            return;
        b = (t_jbox *)object_alloc(c);
        atom a[2];
        atom_setobj(a, p);
        // With no dictionary this atom holds null, but the count passed below is then 1, so
        // jbox_new is told of the patcher atom only.
        atom_setobj(a + 1, d);
        // jbox_new must succeed before jbox_ready may run. On failure only the allocation is
        // released, without jbox_free, and clearing b keeps the destructor from freeing it a
        // second time.
        if (jbox_new(b, flags, d ? 2 : 1, a) != 0) {
            object_free(b);
            b = nullptr;
            return;
        }
        jbox_ready(b);
    }
    ~Fixture()
    {
        // The hand-made classes were given no free method, so the header has to be torn down here
        // with jbox_free before object_free releases the memory. The box goes before the patcher
        // it was created in.
        if (b) {
            jbox_free(b);
            object_free(b);
        }
        if (p)
            object_free(p);
    }
};

// Reads an attribute as text. A failed read gives "<error>", which keeps it apart from an
// attribute that is present but empty, such as an unset hint, which reads as "".
std::string get(void *x, const char *name)
{
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x, gensym(name), &ac, &av) != 0)
        return "<error>";
    // The text is copied into s first because the atoms are the caller's to free.
    std::string s = atoms_text(ac, av);
    sysmem_freeptr(av);
    return s;
}

// Passes the atoms to the attribute's setter and returns its error code unchanged. An empty vector
// becomes a count of 0, which is how the "presentation needs a value" case calls a setter with
// nothing.
t_plixerr set(void *x, const char *name, std::vector<atom> v)
{
    return object_attr_setvalueof(x, gensym(name), (long)v.size(), v.data());
}

TEST(JboxAttrs, SettersTable)
{
    // The attribute read back may differ from the one set, which shows side effects. Setting
    // patching_size to 50 60 on the starting rectangle 10 20 30 40 must read back from
    // patching_rect as 10 20 50 60. For a result of -1, the expected text is the untouched
    // starting value.
    struct Case {
        const char *what;
        const char *attr;
        std::vector<atom> value;
        t_plixerr result;
        const char *readattr;
        const char *expected;
    } cases[] = {
        {"two atoms move only x and y", "presentation_rect", atoms({7, 8}), 0, "presentation_position", "7 8"},
        {"size needs two atoms", "size", atoms({50, 60, 70}), -1, "patching_rect", "10 20 30 40"},
        {"patching_size keeps the position", "patching_size", atoms({50, 60}), 0, "patching_rect", "10 20 50 60"},
        {"patching_position keeps the size", "patching_position", atoms({1, 2, 99}), 0, "patching_rect",
         "1 2 30 40"},
        {"color palette entry 3", "color", atoms({3}), 0, "color", "0.8 0.54902 0.54902 1"},
        {"color 16 is white", "color", atoms({16}), 0, "color", "1 1 1 1"},
        {"color -1 is white", "color", atoms({-1}), 0, "color", "1 1 1 1"},
        {"color from three values", "color", atoms({0.5, 0.25, 0}), 0, "color", "0.5 0.25 0 1"},
        {"color from two values fails", "color", atoms({0.5, 0.25}), -1, "color", "1 1 1 1"},
        {"fontface with a blank is regular", "fontface", atoms({"bold italic"}), 0, "fontface", "0"},
        {"fontface bold_italic", "fontface", atoms({"bold_italic"}), 0, "fontface", "3"},
        {"fontface integer", "fontface", atoms({2}), 0, "fontface", "2"},
        {"hidden stores a flag", "hidden", atoms({5}), 0, "hidden", "1"},
        {"hint needs a symbol", "hint", atoms({3}), -1, "hint", ""},
        {"hint", "hint", atoms({"do this"}), 0, "hint", "do this"},
        {"annotation", "annotation", atoms({"note"}), 0, "annotation", "note"},
        {"textjustification needs an integer", "textjustification", atoms({1.5}), 0, "textjustification", "0"},
        {"textjustification", "textjustification", atoms({2}), 0, "textjustification", "2"},
        {"no painter file", "jspainterfile", atoms({""}), 0, "jspainterfile", ""},
        {"presentation needs a value", "presentation", {}, -1, "presentation", "0"},
        {"opaque stores a flag", "opaque", atoms({3}), 0, "opaque", "1"},
    };
    for (auto &c : cases) {
        // Each case gets its own patcher and box, so no row depends on what an earlier one set and
        // rows can be reordered or added freely.
        Fixture f(full_class());
        ASSERT_NE(f.b, nullptr);
        ASSERT_EQ(set(f.b, "patching_rect", atoms({10, 20, 30, 40})), 0);
        // A known starting face and colour, so a case that must change nothing shows it.
        f.b->b_fontface = 0;
        f.b->b_color = t_jrgba{1, 1, 1, 1};
        // EXPECT lets the remaining rows run after a mismatch, while the ASSERTs above end the
        // whole test because later lines rely on them. Values are compared as printed text, so a
        // colour component of 1.0 must appear as "1".
        EXPECT_EQ(set(f.b, c.attr, c.value), c.result) << c.what;
        EXPECT_EQ(get(f.b, c.readattr), c.expected) << c.what;
    }
}

TEST(JboxAttrs, PresentationRectOfBoxNotInPresentationIsItsPatchingRect)
{
    Fixture f(full_class());
    ASSERT_NE(f.b, nullptr);
    ASSERT_EQ(set(f.b, "patching_rect", atoms({10, 20, 30, 40})), 0);
    ASSERT_EQ(f.b->b_presentation, 0);
    EXPECT_EQ(get(f.b, "presentation_rect"), "10 20 30 40");
    // The fields are written directly, bypassing the setters, so that only the getter's choice
    // between the two rectangles is tested.
    f.b->b_presentation = 1;
    f.b->b_presentation_rect = t_rect{1, 2, 3, 4};
    EXPECT_EQ(get(f.b, "presentation_rect"), "1 2 3 4");
}

TEST(JboxAttrs, IgnoreClickDisablesAnnotation)
{
    Fixture f(full_class());
    ASSERT_NE(f.b, nullptr);
    // The disabled state is asked of the box, not the class, and has to follow ignoreclick both
    // ways: enabled at 0, disabled at 1, enabled again at 0.
    EXPECT_EQ(object_attr_getdisabled(f.b, gensym("annotation")), 0);
    ASSERT_EQ(set(f.b, "ignoreclick", atoms({1})), 0);
    EXPECT_EQ(f.b->b_ignoreclick, 1);
    EXPECT_NE(object_attr_getdisabled(f.b, gensym("annotation")), 0);
    ASSERT_EQ(set(f.b, "ignoreclick", atoms({0})), 0);
    EXPECT_EQ(object_attr_getdisabled(f.b, gensym("annotation")), 0);
}

TEST(JboxAttrs, LockClickClassHidesIgnoreClickAndDisablesAnnotation)
{
    // The flag is given twice: to jbox_initclass when the class is made, and here to jbox_new for
    // the box itself.
    Fixture f(lockclick_class(), JBOX_IGNORELOCKCLICK);
    ASSERT_NE(f.b, nullptr);
    EXPECT_EQ(f.b->b_ignoreclick, 1);
    EXPECT_EQ(object_attr_usercanset(f.b, gensym("ignoreclick")), 0);
    // This reads an attribute of the attribute: "invisible", "default" and "disabled" hang on
    // ignoreclick or annotation, not on the box. The default of 1 agrees with the value the new
    // box starts with.
    EXPECT_EQ(object_attr_attr_getlong(f.b, gensym("ignoreclick"), gensym("invisible")), 1);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(f.b, gensym("ignoreclick"), gensym("default"), &ac, &av), 0);
    EXPECT_EQ(atoms_text(ac, av), "1");
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_attr_getlong(f.b, gensym("annotation"), gensym("disabled")), 1);
}

TEST(JboxAttrs, BoxAtomsInSavedForm)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("text"), "set $1 , bang");
    Fixture f(full_class(), JBOX_BINBUF, d);
    // The test owns the dictionary and is done with it once the constructor has returned, so the
    // atoms read below have to come from the box.
    object_free(d);
    ASSERT_NE(f.b, nullptr);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(f.b, gensym("boxatoms"), &ac, &av), 0);
    // The text splits into set, $1, a comma and bang. A wrong count must stop the test here, since
    // the loop indexes exactly four atoms.
    ASSERT_EQ(ac, 4);
    // In saved form every atom is a symbol, even the comma and the dollar argument, and "$1 "
    // keeps a trailing blank that the plain words do not have.
    const char *expected[] = {"set", "$1 ", ",", "bang"};
    for (long i = 0; i < 4; i++) {
        ASSERT_EQ(atom_gettype(av + i), A_SYM) << i;
        EXPECT_STREQ(atom_getsym(av + i)->s_name, expected[i]) << i;
    }
    sysmem_freeptr(av);
}

// A box created without text reports an error for boxatoms instead of succeeding with an empty
// list, so callers have to check the result before using the atoms.
TEST(JboxAttrs, BoxWithoutAtomsAnswersErrorForBoxAtoms)
{
    Fixture f(full_class());
    ASSERT_NE(f.b, nullptr);
    long ac = 0;
    atom *av = nullptr;
    EXPECT_NE(object_attr_getvalueof(f.b, gensym("boxatoms"), &ac, &av), 0);
    sysmem_freeptr(av);
}

TEST(JboxAttrs, ReadOnlyViewsOfTheBox)
{
    Fixture f(full_class(), JBOX_DRAWFIRSTIN);
    ASSERT_NE(f.b, nullptr);
    EXPECT_EQ(get(f.b, "plixclass"), "jboxtest_full");
    // Nothing here sets b_firstin, and the box answers as its own object. The drop test's class
    // assigns that field itself.
    EXPECT_EQ(object_attr_getobj(f.b, gensym("object")), (object *)f.b);
    EXPECT_EQ(object_attr_getobj(f.b, gensym("patcher")), (object *)f.p);
    EXPECT_EQ(get(f.b, "numinlets"), "1");
    EXPECT_EQ(get(f.b, "numoutlets"), "0");
    EXPECT_EQ(get(f.b, "id"), f.b->b_id->s_name);
    EXPECT_EQ(object_attr_usercanset(f.b, gensym("id")), 0);
    // Symbols are interned, so comparing the pointer before and after the refused set is enough to
    // show that the id kept its name.
    symbol *id = f.b->b_id;
    EXPECT_NE(set(f.b, "id", atoms({"obj-99"})), 0);
    EXPECT_EQ(f.b->b_id, id);
    EXPECT_NE(set(f.b, "numinlets", atoms({7})), 0);
    // Unlocked, a box is dragged as a box, followed by what its object adds (nothing here). Without a drop
    // view the patcher's own lock flag decides; it is 1 from creation and only the record changes it.
    f.p->p_locked = 0;
    EXPECT_EQ(get(f.b, "droprole"), "box");
    // Locked, it offers what its object's "droprole_locked" says: nothing here.
    f.p->p_locked = 1;
    EXPECT_EQ(get(f.b, "droprole"), "");
    EXPECT_EQ(get(f.b, "outlettype"), "");
}

TEST(JboxAttrs, TextFieldGetsTheTextAndTheTextColour)
{
    struct Case {
        long flags;
        const char *text;
        const char *shown;
    } cases[] = {
        {0, "hello  world", "hello  world"},        // kept as written
        {JBOX_BINBUF, "hello  world", "hello world"}, // through the box atoms
    };
    for (auto &c : cases) {
        t_dictionary *d = dictionary_new();
        dictionary_appendstring(d, gensym("text"), c.text);
        // The vector from atoms() is a temporary that dies at the end of this statement, so its
        // data pointer must not be used later. The fractions are exact in binary, which keeps the
        // printed text predictable.
        dictionary_appendatoms(d, gensym("textcolor"), 4, atoms({0.5, 0.25, 0.125, 1.}).data());
        // Fixture never processes the dictionary's attributes itself, so the text and colour
        // checked below were taken up within jbox_new or jbox_ready.
        Fixture f(textfield_class(), JBOX_TEXTFIELD | c.flags, d);
        object_free(d);
        ASSERT_NE(f.b, nullptr);
        ASSERT_NE(f.b->b_textfield, nullptr);
        EXPECT_STREQ(textfield_gettext(f.b->b_textfield), c.shown);
        EXPECT_EQ(get(f.b, "textcolor"), "0.5 0.25 0.125 1");
        ASSERT_EQ(set(f.b, "textcolor", atoms({1., 0., 0., 0.5})), 0);
        EXPECT_EQ(get(f.b, "textcolor"), "1 0 0 0.5");
    }
}

TEST(JboxAttrs, EveryHeaderAttributeIsMarked)
{
    plixclass *c = full_class();
    const char *names[] = {"rect", "presentation_rect", "patching_rect", "position", "size", "plixclass", "hidden",
                           "fontname", "fontface", "fontsize", "textcolor", "boxatoms", "textjustification", "hint",
                           "color", "varname", "id", "background", "ignoreclick", "presentation", "annotation",
                           "numinlets", "numoutlets", "outlettype", "jspainterfile"};
    for (const char *n : names) {
        auto *a = (t_attr *)class_attr_get(c, gensym(n));
        ASSERT_NE(a, nullptr) << n;
        // The box flag sits in one of two places: on the attribute, as for these names, or on its
        // "jboxattr", as for the second list. Both loops check both places, so a flag set in both
        // would fail.
        EXPECT_NE(a->flags & ATTRFLAG_BOXATTR, 0u) << n;
        auto *mark = (t_attr *)class_attr_attr_get(c, gensym(n), gensym("jboxattr"));
        ASSERT_NE(mark, nullptr) << n;
        EXPECT_EQ(mark->flags & ATTRFLAG_BOXATTR, 0u) << n;
    }
    // These five carry the mark on their "jboxattr" instead.
    for (const char *n : {"opaque", "editactive", "useimagebuffer", "paintoverchildren", "prototypename"}) {
        auto *a = (t_attr *)class_attr_get(c, gensym(n));
        ASSERT_NE(a, nullptr) << n;
        EXPECT_EQ(a->flags & ATTRFLAG_BOXATTR, 0u) << n;
        auto *mark = (t_attr *)class_attr_attr_get(c, gensym(n), gensym("jboxattr"));
        ASSERT_NE(mark, nullptr) << n;
        EXPECT_NE(mark->flags & ATTRFLAG_BOXATTR, 0u) << n;
    }
}

TEST(JboxAttrs, OptionalGroupsFollowTheClassFlags)
{
    plixclass *plain = lockclick_class();
    for (const char *n : {"fontname", "fontface", "fontsize", "textcolor", "boxatoms", "textjustification", "color"})
        EXPECT_EQ(class_attr_get(plain, gensym(n)), nullptr) << n;
    // The positive half guards the loop above: if class lookup failed for every name, the absence
    // checks alone would still pass.
    for (const char *n : {"fontname", "textjustification", "color"})
        EXPECT_NE(class_attr_get(full_class(), gensym(n)), nullptr) << n;
}

} // namespace

} // namespace jbox_attrs_test
