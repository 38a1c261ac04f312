// The box header's life: making a box from its dictionary (hidden new boxes, rectangle fall-backs, ids,
// frozen "#n" values, registration), the dictionary constructor without a patcher, the legacy "color"
// message and redraw requests.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "data/boxtext/boxtext.h"
#include "kernel/containers/dictionary.h"
#include "kernel/atoms_helper.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

namespace jbox_test {

namespace {

/* A box freed at the end of the test unless released. */
struct Box {
    // May be null, as it takes whatever the constructor returned. The arrow operator and jb()
    // reach into the box without a check, so a test has to assert on b before it uses either of
    // them.
    t_testbox *b;
    explicit Box(t_testbox *x) : b(x) {}
    // The tests declare their Box after the Patcher, and C++ destroys locals in reverse order, so
    // the box is freed while its patcher is still there to be left.
    ~Box()
    {
        if (b)
            object_free(b);
    }
    t_jbox *operator->() const { return &b->tb_box; }
    t_jbox *jb() const { return &b->tb_box; }
};

// Builds the dictionary a box is read from, with the class name "testbox" already in it. The
// caller owns the result and frees it, whether or not a box was made from it.
t_dictionary *box_dict(std::initializer_list<std::pair<const char *, std::vector<atom>>> entries)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("plixclass"), gensym("testbox"));
    for (auto &e : entries) {
        // One value is stored alone, as a loaded patcher file stores it.
        atom *v = const_cast<atom *>(e.second.data());
        if (e.second.size() == 1)
            dictionary_appendatom(d, gensym(e.first), v);
        else
            dictionary_appendatoms(d, gensym(e.first), (long)e.second.size(), v);
    }
    return d;
}

// Formats with %g, which drops trailing zeros, so a width of 30.0 reads "30" and the expected
// strings in the tables can be written as plain whole numbers.
std::string rect_text(const t_rect &r)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%g %g %g %g", r.x, r.y, r.width, r.height);
    return buf;
}

std::string attr_text(void *x, const char *name)
{
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x, gensym(name), &ac, &av) != 0)
        return "<none>";
    std::string s = atoms_text(ac, av);
    sysmem_freeptr(av);
    return s;
}

TEST(JboxNew, BoxInPatcherHidingNewBoxesStartsHidden)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    // Set before the first box is made and cleared before the second, so one patcher yields both a
    // hidden and a shown box, and the difference can come from nothing but this flag.
    P.p->p_hidenewboxes = 1;
    Box hidden(testbox_new(P.p, 10, 10, 1, 1));
    ASSERT_NE(hidden.b, nullptr);
    EXPECT_EQ(hidden->b_hidden, 1);
    P.p->p_hidenewboxes = 0;
    Box shown(testbox_new(P.p, 10, 60, 1, 1));
    ASSERT_NE(shown.b, nullptr);
    EXPECT_EQ(shown->b_hidden, 0);
}

// Three steps of one fall-back chain. With both entries present, 1 2 30 40 beats 9 9 90 90; with
// "rect" alone that is taken; with neither, the box gets 5 6 70 21 although the dictionary names
// no rectangle.
TEST(JboxNew, PatchingRectFallsBackToRectThenToThePrototype)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    struct Case {
        const char *what;
        t_dictionary *d;
        const char *expected;
    } cases[] = {
        {"patching_rect wins", box_dict({{"patching_rect", atoms({1, 2, 30, 40})}, {"rect", atoms({9, 9, 90, 90})}}),
         "1 2 30 40"},
        {"rect stands in", box_dict({{"rect", atoms({11, 12, 50, 22})}}), "11 12 50 22"},
        {"class prototype", box_dict({}), "5 6 70 21"},
    };
    for (auto &c : cases) {
        Box b(testbox_fromdictionary(P.p, c.d));
        ASSERT_NE(b.b, nullptr) << c.what;
        EXPECT_EQ(rect_text(b->b_patching_rect), c.expected) << c.what;
        // The dictionary itself now holds the rectangle the box was given.
        EXPECT_EQ(attr_text(b.jb(), "patching_rect"), c.expected) << c.what;
        // Freed while the box still lives, since b is destroyed at the end of the loop body. The
        // box must therefore not need its dictionary afterwards.
        object_free(c.d);
    }
}

// The dictionary has no "patching_rect", so "rect" is copied into a new entry. An atom may hold an
// object, and a plain copy of the atoms would leave two entries owning one pointer.
TEST(JboxNew, RectCopiedToPatchingRectOwnsItsOwnObjects)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    t_dictionary *d = box_dict({});
    atom r[4];
    atom_setlong(r, 1);
    atom_setlong(r + 1, 2);
    atom_setobj(r + 2, dictionary_new());  // nonsense a damaged file may hold; the entry owns it
    atom_setlong(r + 3, 4);
    dictionary_appendatoms(d, gensym("rect"), 4, r);
    Box b(testbox_fromdictionary(P.p, d));
    ASSERT_NE(b.b, nullptr);
    long rc = 0, pc = 0;
    atom *rv = nullptr, *pv = nullptr;
    // The arrays read here are not freed by the test. They are looked at while d still exists and
    // go away with it.
    ASSERT_EQ(dictionary_getatoms(d, gensym("rect"), &rc, &rv), 0);
    ASSERT_EQ(dictionary_getatoms(d, gensym("patching_rect"), &pc, &pv), 0);
    ASSERT_EQ(pc, 4);
    EXPECT_NE(atom_getobj(pv + 2), atom_getobj(rv + 2)) << "each entry frees its own copy";
    // Frees both entries and what they own. If the copy had shared the inner dictionary, it would
    // be freed twice here.
    object_free(d);
}

// A width or height of zero makes the whole rectangle count as absent: for 10 20 0 30 the position
// is dropped too and the box keeps 0 0 0 0. One with both sizes set is taken as it stands.
TEST(JboxNew, PresentationRectWithoutSizeIsIgnored)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    struct Case {
        std::vector<atom> rect;
        const char *expected;
    } cases[] = {
        {atoms({10, 20, 0, 30}), "0 0 0 0"},
        {atoms({10, 20, 30, 0}), "0 0 0 0"},
        {atoms({10, 20, 30, 40}), "10 20 30 40"},
    };
    for (auto &c : cases) {
        t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}, {"presentation_rect", c.rect}});
        Box b(testbox_fromdictionary(P.p, d));
        ASSERT_NE(b.b, nullptr);
        EXPECT_EQ(rect_text(b->b_presentation_rect), c.expected) << atoms_text(4, c.rect.data());
        object_free(d);
    }
}

// The same dictionary is read twice while the first box is still alive, so the second finds
// "obj-7" in use. The box that came first keeps its id, and the newcomer is the one renamed.
TEST(JboxNew, TakenIdIsReplacedByAFreshOne)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}, {"id", atoms({"obj-7"})}});
    Box first(testbox_fromdictionary(P.p, d));
    Box second(testbox_fromdictionary(P.p, d));
    object_free(d);
    ASSERT_NE(first.b, nullptr);
    ASSERT_NE(second.b, nullptr);
    EXPECT_EQ(std::string(first->b_id->s_name), "obj-7");
    // Ids are symbols, and a name has one symbol, so comparing the pointers compares the names.
    EXPECT_NE(second->b_id, first->b_id);
    // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
    // test. The number after "obj-" is left open because the test doesn't depend on which id is
    // picked.
    EXPECT_EQ(std::string(second->b_id->s_name).rfind("obj-", 0), 0u) << second->b_id->s_name;
    // Looking up both ids shows that the patcher finds the second box under its new id and that
    // the first was not displaced from its own.
    EXPECT_EQ(jpatcher_getboxfromid(P.p, second->b_id), second.jb());
    EXPECT_EQ(jpatcher_getboxfromid(P.p, first->b_id), first.jb());
}

TEST(JboxNew, BoxWithoutIdGetsOne)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    Box a(testbox_new(P.p, 0, 0, 1, 1));
    Box b(testbox_new(P.p, 0, 40, 1, 1));
    ASSERT_NE(a.b, nullptr);
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(std::string(a->b_id->s_name).rfind("obj-", 0), 0u);
    EXPECT_NE(a->b_id, b->b_id);
}

TEST(JboxNew, ArgumentInAttributeIsShownButFrozenAsWritten)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    // The list counts from zero, so "#1" picks the second atom: here "hello", not the 0 before it.
    set_arguments(P.p, atoms({0, "hello", 3}));
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}, {"hint", atoms({"#1"})}});
    Box b(testbox_fromdictionary(P.p, d));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(attr_text(b.jb(), "hint"), "hello");
    EXPECT_EQ(object_attr_attr_getlong(b.jb(), gensym("hint"), gensym("frozen")), 1);
    EXPECT_EQ(object_attr_attr_getlong(b.jb(), gensym("hint"), gensym("autofrozen")), 1);
    long ac = 0;
    atom *av = nullptr;
    // The ordinary read above gave "hello", while the frozen value is still "#1". Both have to be
    // kept, because writing out the replaced value would lose the reference to the argument.
    ASSERT_EQ(object_attr_getvalueof_frozen(b.jb(), gensym("hint"), 1, &ac, &av), 0);
    EXPECT_EQ(atoms_text(ac, av), "#1");
    sysmem_freeptr(av);
    // The dictionary records what each replaced value was.
    object *replaced = nullptr;
    // The record is written into the dictionary the box was read from, which is why d is freed at
    // the end of this test and not straight after the box is made.
    ASSERT_EQ(dictionary_getdictionary(d, gensym("replaced_args"), &replaced), 0);
    // The array av pointed to has just been freed, so count and pointer start afresh. The one
    // fetched next comes from the nested dictionary and is released with d, not by sysmem_freeptr.
    ac = 0;
    av = nullptr;
    ASSERT_EQ(dictionary_getatoms((t_dictionary *)replaced, gensym("hint"), &ac, &av), 0);
    EXPECT_EQ(atoms_text(ac, av), "#1");
    object_free(d);
}

// Text takes a different road from attributes: the buffer holds the atoms after replacement, "set
// 42 7" for arguments 0 and 42, and the source text is kept beside it in a "frozen_text"
// attribute.
TEST(JboxNew, ArgumentInBoxTextKeepsTheTextAsWritten)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    set_arguments(P.p, atoms({0, 42}));
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}, {"test_boxflags", atoms({JBOX_BINBUF})}});
    dictionary_appendstring(d, gensym("text"), "set #1 7");
    Box b(testbox_fromdictionary(P.p, d));
    object_free(d);
    ASSERT_NE(b.b, nullptr);
    ASSERT_NE(b->b_binbuf, nullptr);
    EXPECT_EQ(atoms_text((long)b->b_binbuf->a_argc, b->b_binbuf->a_argv), "set 42 7");
    auto *frozen = (t_string *)object_attr_getobj(b.jb(), gensym("frozen_text"));
    ASSERT_NE(frozen, nullptr);
    EXPECT_STREQ(string_getptr(frozen), "set #1 7");
    // The attribute is there for the box's own bookkeeping and is marked so that it does not show
    // among the ordinary ones.
    EXPECT_EQ(object_attr_attr_getlong(b.jb(), gensym("frozen_text"), gensym("invisible")), 1);
}

// The patcher has arguments here as well, but the text holds a plain 1 and not "#1". Nothing is
// replaced, so no attribute is added: its mere presence tells that the text had an argument in it.
TEST(JboxNew, TextWithoutArgumentsLeavesNoFrozenText)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    set_arguments(P.p, atoms({0, 42}));
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}, {"test_boxflags", atoms({JBOX_BINBUF})}});
    dictionary_appendstring(d, gensym("text"), "set 1 7");
    Box b(testbox_fromdictionary(P.p, d));
    object_free(d);
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(object_attr_get(b.jb(), gensym("frozen_text")), nullptr);
}

// Unlike an argument, which freezes the text it was written as, a name listed in
// "frozen_box_attributes" freezes the value the attribute has, so the shown and the frozen value
// are both "look".
TEST(JboxNew, FrozenAttributesListedInTheDictionaryFreezeTheirValueWhenReady)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})},
                                {"hint", atoms({"look"})},
                                {"frozen_box_attributes", atoms({"hint"})}});
    Box b(testbox_fromdictionary(P.p, d));
    // With the dictionary gone before the checks, the frozen value has to be the box's own.
    object_free(d);
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(object_attr_frozen(b.jb(), gensym("hint")), 1);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof_frozen(b.jb(), gensym("hint"), 1, &ac, &av), 0);
    EXPECT_EQ(atoms_text(ac, av), "look");
    sysmem_freeptr(av);
}

// Two nested dictionaries with different jobs. "instance_attributes" adds attributes the class
// doesn't have, here "mood" with two atoms; "saved_attribute_attributes" is keyed first by an
// existing attribute and then by the property to set on it.
TEST(JboxNew, InstanceAttributesAndSavedAttributeAttributesAreApplied)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}});
    t_dictionary *ia = dictionary_new();
    // The vector behind data() is a temporary that lives until the semicolon, so this relies on
    // the dictionary taking a copy of the atoms.
    dictionary_appendatoms(ia, gensym("mood"), 2, atoms({"calm", 3}).data());
    dictionary_appenddictionary(d, gensym("instance_attributes"), (object *)ia);
    t_dictionary *saa = dictionary_new();
    t_dictionary *hint = dictionary_new();
    dictionary_appendlong(hint, gensym("locked_hint"), 1);
    dictionary_appenddictionary(saa, gensym("hint"), (object *)hint);
    dictionary_appenddictionary(d, gensym("saved_attribute_attributes"), (object *)saa);
    Box b(testbox_fromdictionary(P.p, d));
    // Appending handed ia, saa and hint over to their parents, so freeing the outermost dictionary
    // releases the whole tree. Freeing one of them separately would free it twice.
    object_free(d);
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(attr_text(b.jb(), "mood"), "calm 3");
    EXPECT_EQ(object_attr_attr_getlong(b.jb(), gensym("mood"), gensym("instanceattr")), 1);
    EXPECT_EQ(object_attr_attr_getlong(b.jb(), gensym("hint"), gensym("locked_hint")), 1);
}

// An instance attribute whose value is a dictionary would be held by pointer into the box's dictionary, which is
// freed once the box is made (a save then read freed memory): it is refused, and the plain ones beside it kept.
TEST(JboxNew, AnInstanceAttributeHoldingADictionaryIsRefused)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}});
    t_dictionary *ia = dictionary_new();
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, gensym("k"), 0);
    dictionary_appenddictionary(ia, gensym("nested"), (object *)inner);
    dictionary_appendatoms(ia, gensym("mood"), 1, atoms({"calm"}).data());
    dictionary_appenddictionary(d, gensym("instance_attributes"), (object *)ia);
    Box b(testbox_fromdictionary(P.p, d));
    object_free(d);
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(attr_text(b.jb(), "mood"), "calm");
    EXPECT_EQ(object_attr_get(b.jb(), gensym("nested")), nullptr);
    t_dictionary *saved = dictionary_new();
    jbox_appendtodictionary((t_jbox *)b.jb(), saved); // read freed memory before
    // Refusing the attribute must also show in a save: the box writes itself to a fresh
    // dictionary, and no nested dictionary may turn up there under that name.
    EXPECT_FALSE(dictionary_entryisdictionary(saved, gensym("nested")));
    object_free(saved);
}

/* Box classes named like the three text-box classes; made by hand, never registered as classes. */
plixclass *named_class(const char *name)
{
    // No constructor or free method is given, so a user of these classes has to take the steps by
    // hand: object_alloc, jbox_new, jbox_ready, and at the end jbox_free before object_free.
    plixclass *c = class_new(name, nullptr, nullptr, (long)sizeof(t_jbox), nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    return c;
}

TEST(JboxNew, TextBoxClassesAreNotRegisteredUnderAUniqueName)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    // Static, so the classes are built once. The order matters: the last entry is the ordinary
    // class, and the loop recognises it by its index 3.
    static plixclass *classes[] = {named_class("newobj"), named_class("message"), named_class("comment"),
                                   named_class("jboxtest_plain")};
    for (plixclass *c : classes) {
        auto *b = (t_jbox *)object_alloc(c);
        ASSERT_NE(b, nullptr);
        atom a;
        atom_setobj(&a, P.p);
        ASSERT_EQ(jbox_new(b, 0, 1, &a), 0) << c->c_sym->s_name;
        jbox_ready(b);
        symbol *ns = nullptr, *name = nullptr;
        const bool plain = c == classes[3];
        // A lookup by pointer returns 0 when the object is registered. That has to hold for the
        // plain class and fail for the three text classes, so the comparison is with plain and not
        // with a fixed value.
        EXPECT_EQ(object_findregisteredbyptr(&ns, &name, b) == 0, plain) << c->c_sym->s_name;
        if (plain) {
            EXPECT_EQ(ns, gensym("box"));
        }
        // These classes have no free method that would call this, so the box's own teardown is run
        // first, while its memory is still valid.
        jbox_free(b);
        object_free(b);
    }
}

TEST(JboxNew, DictionaryConstructorWithoutPatcherFailsAndFreesTheBox)
{
    // Returning null is not enough: a half-made box could still be left behind. Equal counts
    // before and after show that the failing constructor gave back what it had allocated.
    const t_atom_long before = jbox_instancecount();
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}});
    PostCapture cap;
    t_testbox *b = testdictbox_new(d);
    std::string posted = cap.text();
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(posted.find("no patcher in box dictionary constructor"), std::string::npos) << posted;
    EXPECT_EQ(jbox_instancecount(), before);
    object_free(d);
}

TEST(JboxNew, DictionaryConstructorFindsItsPatcherInTheDictionary)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}});
    // Stored as a reference, so that freeing the dictionary leaves the patcher alone. It is still
    // needed after that, by the check below and by the box itself.
    dictionary_appendobject_flags(d, gensym("#P"), (object *)P.p, DICTIONARY_FLAG_REF);
    Box b(testdictbox_new(d));
    object_free(d);
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(b->b_patcher, P.p);
    EXPECT_EQ(b->b_state & JBOX_STATE_READY, JBOX_STATE_READY);
}

TEST(JboxNew, ReadyBoxIsNewestAndFreedBoxLeavesThePatcher)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    const t_atom_long before = jbox_instancecount();
    // A bare pointer and not a Box, because the test frees it in the middle and then checks what
    // is left.
    t_testbox *b = testbox_new(P.p, 0, 0, 1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(jbox_instancecount(), before + 1);
    EXPECT_EQ(g_plix_newest, (object *)b);
    EXPECT_EQ(jbox_getobject(&b->tb_box), (object *)b);
    // Fetched before the box is freed, since b can't be read afterwards. The symbol itself
    // outlives the box.
    symbol *id = b->tb_box.b_id;
    object_free(b);
    EXPECT_EQ(jbox_instancecount(), before);
    EXPECT_EQ(jpatcher_getboxfromid(P.p, id), nullptr);
}

TEST(JboxAttrsOfPorts, CountsAndTypesOfTheBoxPorts)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    Box b(testbox_new(P.p, 0, 0, 3, 2));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(attr_text(b.jb(), "numinlets"), "3");
    EXPECT_EQ(attr_text(b.jb(), "numoutlets"), "2");
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(b.jb(), gensym("outlettype"), &ac, &av), 0);
    // One type per outlet: two atoms for two outlets. The assertion also guards the read of the
    // first atom that follows.
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av), gensym(""));
    sysmem_freeptr(av);
    Box c(testbox_new(P.p, 0, 40, 1, 0));
    ASSERT_NE(c.b, nullptr);
    EXPECT_EQ(attr_text(c.jb(), "numinlets"), "1");
    EXPECT_EQ(attr_text(c.jb(), "numoutlets"), "0");
    // The neighbours in drawing order, null at the ends.
    t_atom_long i = linklist_objptr2index(P.p->p_boxes, c.jb());
    // A box missing from the list would give a negative index, and the neighbour checks below
    // would then be worked out from nonsense.
    ASSERT_GE(i, 0);
    t_atom_long n = linklist_getsize(P.p->p_boxes);
    EXPECT_EQ(jbox_get_nextobject(c.jb()), i + 1 < n ? linklist_getindex(P.p->p_boxes, (long)i + 1) : nullptr);
    EXPECT_EQ(jbox_get_prevobject(c.jb()), i > 0 ? linklist_getindex(P.p->p_boxes, (long)i - 1) : nullptr);
    EXPECT_EQ(object_attr_getobj(c.jb(), gensym("nextobject")), (object *)jbox_get_nextobject(c.jb()));
}

std::map<std::string, t_atom_long> s_stats;
// The hook has no argument for user data, so values go into a map shared with the test. A later
// report of the same counter overwrites the earlier one, which leaves the latest figure to
// compare.
void capture_stat(const char *counter, t_atom_long value) { s_stats[counter] = value; }
long stats_enabled(void) { return 1; }

TEST(JboxNew, BoxCountAndBytesArePublished)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    // The seams are global, so the whole set is copied and put back at the end. Otherwise later
    // tests would go on reporting into s_stats.
    jpatcher_seams saved = g_jpatcher_seams;
    g_jpatcher_seams.debug_setstat = capture_stat;
    g_jpatcher_seams.debug_isenabled = stats_enabled;
    s_stats.clear();
    const t_atom_long before = jbox_instancecount();
    t_testbox *b = testbox_new(P.p, 0, 0, 1, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(s_stats["jbox_instances"], before + 1);
    const t_atom_long bytes = s_stats["jbox_bytecount"];
    // At least, not exactly, the size of one box, because the total also counts others that may be
    // alive. The exact amount is checked through the drop after the free.
    EXPECT_GE(bytes, (t_atom_long)sizeof(t_testbox));
    // Must come before the seams are restored, or the lowered figures would go to the former hook
    // and the map would still hold the old ones.
    object_free(b);
    EXPECT_EQ(s_stats["jbox_instances"], before);
    EXPECT_EQ(s_stats["jbox_bytecount"], bytes - (t_atom_long)sizeof(t_testbox));
    g_jpatcher_seams = saved;
}

TEST(JboxNew, FocusAndProgressGoToThePatcherQuietly)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    Box b(testbox_new(P.p, 0, 0, 1, 0));
    ASSERT_NE(b.b, nullptr);
    PostCapture cap;
    jbox_grabfocus(b.jb());
    jbox_startprogress(b.jb(), 3);
    jbox_stopprogress(b.jb());
    // An empty capture is the whole check: the three calls must be accepted for a patcher without
    // a view, with nothing posted to the console.
    EXPECT_EQ(cap.text(), "");
}

/* ---- The first-inlet object ---- */

t_jbox *s_imbedded_into;
void inner_imbed(object *, t_jbox *b) { s_imbedded_into = b; }

// Makes a class for an object that sits inside a box. The two switches cover what jbox_setinlet
// looks at: the c_noinlet flag and whether there is an "imbed" method.
plixclass *inner_class(const char *name, bool noinlet, bool imbed)
{
    plixclass *c = class_new(name, nullptr, nullptr, (long)sizeof(object), nullptr, A_GIMME, 0);
    c->c_noinlet = noinlet;
    if (imbed)
        class_addmethod(c, PLIX_METHOD(inner_imbed), "imbed", A_CANT, 0);
    return c;
}

// An ordinary object has its first inlet drawn. One whose class sets c_noinlet does not, nor does
// one with an "imbed" method, which is called with the box instead.
TEST(JboxSetinlet, FirstInletObjectDecidesTheFirstInlet)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    // No ports of its own: installing another object empties the box's port lists.
    Box b(testbox_new(P.p, 0, 0, 1, 0));
    ASSERT_NE(b.b, nullptr);
    ASSERT_EQ(b->b_ob.o_outlet, nullptr);
    static plixclass *plain = inner_class("jboxtest_inner", false, false);
    static plixclass *noinlet = inner_class("jboxtest_noinlet", true, false);
    static plixclass *imbeds = inner_class("jboxtest_imbeds", false, true);
    struct Case {
        plixclass *c;
        char drawfirstin;
        bool imbedded;
    } cases[] = {{plain, 1, false}, {noinlet, 0, false}, {imbeds, 0, true}};
    for (auto &c : cases) {
        auto *o = (object *)object_alloc(c.c);
        // Cleared in each round, so that a box recorded by an earlier case can't pass for a call
        // made in this one.
        s_imbedded_into = nullptr;
        jbox_setinlet(b.jb(), o);
        EXPECT_EQ(jbox_getobject(b.jb()), o) << c.c->c_sym->s_name;
        EXPECT_EQ(b->b_drawfirstin, c.drawfirstin) << c.c->c_sym->s_name;
        EXPECT_EQ(s_imbedded_into == b.jb(), c.imbedded) << c.c->c_sym->s_name;
        // Null makes the box its own object again. It has to happen before o is freed, or the box
        // would go on pointing at freed memory.
        jbox_setinlet(b.jb(), nullptr);
        EXPECT_EQ(jbox_getobject(b.jb()), (object *)b.b);
        EXPECT_EQ(b->b_drawfirstin, 0);
        object_free(o);
    }
    b->b_firstin = (object *)b.b;  // as the test box made itself
}

/* ---- The legacy "color" message ---- */

plixclass *legacy_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("jboxtest_legacy", nullptr, nullptr, (long)sizeof(t_jbox), nullptr, A_GIMME, 0);
        jbox_initclass(k, JBOX_COLOR | JBOX_LEGACYCOLOR);
        return k;
    }();
    return c;
}

// One atom is an index into a palette, with 0 and below giving white. With three or four atoms an
// integer is divided by 255 and a float is taken as it is, atom by atom: 255, 128, 0.5 becomes 1,
// 0.502, 0.5. Alpha is 1 unless a fourth atom sets it.
TEST(JboxLegacyColor, MessageTable)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    auto *b = (t_jbox *)object_alloc(legacy_class());
    atom a;
    atom_setobj(&a, P.p);
    ASSERT_EQ(jbox_new(b, 0, 1, &a), 0);
    jbox_ready(b);
    struct Case {
        std::vector<atom> args;
        double r, g, bl, al;
    } cases[] = {
        {atoms({-3}), 1, 1, 1, 1},
        {atoms({0}), 1, 1, 1, 1},
        {atoms({7}), 74 / 255., 156 / 255., 97 / 255., 1},
        {atoms({20}), 1, 138 / 255., 215 / 255., 1},
        {atoms({255, 128, 0.5}), 1, 128 / 255., 0.5, 1},
        {atoms({0.25, 0.5, 0.75, 0.5}), 0.25, 0.5, 0.75, 0.5},
    };
    for (auto &c : cases) {
        // Starts from zero in all four parts, alpha included, so that a colour left over from the
        // previous case can't satisfy this one.
        b->b_color = t_jrgba{0, 0, 0, 0};
        object_method_typed(b, gensym("color"), (long)c.args.size(), c.args.data(), nullptr);
        const std::string what = atoms_text((long)c.args.size(), c.args.data());
        EXPECT_NEAR(b->b_color.red, c.r, 1e-9) << what;
        EXPECT_NEAR(b->b_color.green, c.g, 1e-9) << what;
        EXPECT_NEAR(b->b_color.blue, c.bl, 1e-9) << what;
        EXPECT_NEAR(b->b_color.alpha, c.al, 1e-9) << what;
    }
    // No atoms or two atoms change nothing.
    b->b_color = t_jrgba{0.1, 0.2, 0.3, 0.4};
    jbox_legacycolormessage(b, gensym("color"), 2, atoms({1, 2}).data());
    // The pointer leads to a valid atom although the count is 0. It is the count that decides, so
    // the 1 must not be read as an index.
    jbox_legacycolormessage(b, gensym("color"), 0, atoms({1}).data());
    EXPECT_DOUBLE_EQ(b->b_color.red, 0.1);
    EXPECT_DOUBLE_EQ(b->b_color.alpha, 0.4);
    // Kept for old patchers only: marked so in the class's method table.
    object *mo = class_getmethod_object(legacy_class(), gensym("color"));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(object_attr_getlong(mo, gensym("undocumented")), 1);
    jbox_free(b);
    object_free(b);
}

/* ---- Legacy defaults ---- */

/* "hidden" and "color" have legacy defaults the class's table adds under their own names; "background" has
   one too but is an exception, so it never makes a dictionary legacy. */
plixclass *legacydefaults_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("jboxtest_legacydefaults", nullptr, nullptr, (long)sizeof(t_jbox), nullptr, A_GIMME, 0);
        jbox_initclass(k, JBOX_COLOR);
        class_attr_addattr_parse(k, "hidden", "legacydefault", gensym("char"), 0, "1");
        class_attr_addattr_parse(k, "color", "legacydefault", gensym("float64"), 0, "0.5 0.5 0.5 1.");
        class_attr_addattr_parse(k, "background", "legacydefault", gensym("char"), 0, "1");
        class_attr_addattr_parse(k, "background", "legacyexception", gensym("long"), 0, "1");
        // Maps the name of an attribute to the name its legacy default stands under, here the same
        // one. The table is handed to the class and not freed, as the class lasts for the whole
        // run.
        t_hashtab *table = hashtab_new(0);
        hashtab_storesym(table, gensym("hidden"), gensym("hidden"));
        hashtab_storesym(table, gensym("color"), gensym("color"));
        class_extra_store(k, gensym("legacydefaults"), table);
        return k;
    }();
    return c;
}

// The hook receives nothing but the dictionary, so the answer for the current case is passed
// through this variable.
long s_modern;
long modernui(t_dictionary *) { return s_modern; }

// Completing fills in what is missing and leaves the rest: with "color" present, "hidden" becomes
// 1 while "color" keeps its 9 9 9 9. With the flag and neither key, both get their defaults. A
// modern patcher wins over the flag.
TEST(JboxLegacyDefaults, OldDictionariesAreCompleted)
{
    struct Case {
        const char *what;
        long modern;
        long flags;
        std::vector<const char *> keys;
        const char *hidden;
        const char *color;
    } cases[] = {
        {"a key with a legacy default makes it legacy", 0, 0, {"color"}, "1", "9 9 9 9"},
        {"no such key: not legacy", 0, 0, {"patching_rect"}, "-", "-"},
        {"bit 0x1 forces it", 0, 1, {"patching_rect"}, "1", "0.5 0.5 0.5 1"},
        {"an exception does not count", 0, 0, {"background"}, "-", "-"},
        {"a modern patcher is never completed", 1, 1, {"color"}, "-", "9 9 9 9"},
    };
    auto saved = g_boxtext_patcherseams.dictionary_modernui;
    g_boxtext_patcherseams.dictionary_modernui = modernui;
    for (auto &c : cases) {
        s_modern = c.modern;
        t_dictionary *d = dictionary_new();
        // Four nines for any key, whatever its type. They match none of the defaults, so a value
        // that was kept can be told from one that was filled in.
        for (const char *k : c.keys)
            dictionary_appendatoms(d, gensym(k), 4, atoms({9, 9, 9, 9}).data());
        // Allocated but never put through jbox_new, as the function under test needs the class and
        // not a finished box. That is why object_free alone, without jbox_free, ends it.
        auto *b = (t_jbox *)object_alloc(legacydefaults_class());
        jbox_processlegacydefaults(b, d, c.flags);
        auto entry = [&](const char *key) {
            long ac = 0;
            atom *av = nullptr;
            // A missing key reads "-", which the table uses for entries that must not have been
            // added. The atoms are not freed, since they belong to d.
            return dictionary_getatoms(d, gensym(key), &ac, &av) == 0 ? atoms_text(ac, av) : std::string("-");
        };
        EXPECT_EQ(entry("hidden"), c.hidden) << c.what;
        EXPECT_EQ(entry("color"), c.color) << c.what;
        object_free(b);
        object_free(d);
    }
    g_boxtext_patcherseams.dictionary_modernui = saved;
}

/* ---- Redraw requests ---- */

TEST(JboxRedraw, WithoutVisibleViewNoQueueElementIsSet)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    ASSERT_NE(P.p->p_redrawqelem, nullptr);
    ASSERT_EQ(jpatcher_hasvisibleview(P.p), 0);
    Box b(testbox_new(P.p, 0, 0, 1, 1));
    ASSERT_NE(b.b, nullptr);
    // Making a box may already have left a request on it, so the state is cleared to be sure that
    // what is read below comes from this call.
    b->b_redrawstate = JBOX_REDRAW_NONE;
    jbox_redraw(b.jb());
    EXPECT_EQ(b->b_redrawstate, JBOX_REDRAW_ALL);
    // The box still notes that it needs drawing, but without a view to draw in there is nothing to
    // queue.
    EXPECT_EQ(((t_sysqelem *)P.p->p_redrawqelem)->s_set, 0);
}

TEST(JboxRedraw, WithVisibleViewTheRequestsOfManyBoxesSetTheElementOnce)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    Box a(testbox_new(P.p, 0, 0, 1, 1));
    Box b(testbox_new(P.p, 0, 40, 1, 1));
    ASSERT_TRUE(a.b && b.b);
    auto *e = (t_sysqelem *)P.p->p_redrawqelem;
    ASSERT_NE(e, nullptr);
    // Clears what making the two boxes may have queued, so the count below starts from nothing.
    sysqelem_unset(e);
    P.p->p_visviews = 1;  // as a shown view counts itself; no view object is needed here
    {
        PostCapture cap;  // the view count without a view list is reported, and still answers 1
        jbox_redraw(a.jb());
        jbox_redrawcontents(b.jb());
        jbox_redraw(b.jb());
        cap.text();
    }
    EXPECT_EQ(e->s_set, 1);
    // Unsetting answers 1 if the element was set and 0 if it was not. Three requests from two
    // boxes followed by 1 and then 0 show that they were gathered into one.
    EXPECT_EQ(sysqelem_unset(e), 1) << "queued once";
    EXPECT_EQ(sysqelem_unset(e), 0);
    // Put back before the patcher is destroyed, as the count claims a view that doesn't exist.
    P.p->p_visviews = 0;
}

// The two requests are ranked. Contents alone gives JBOX_REDRAW_CONTENTS, a whole redraw raises
// it, and a later contents request must not lower it again, or the rest of the box would stay
// undrawn.
TEST(JboxRedraw, ContentsRequestKeepsAPendingWholeRedraw)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    Box b(testbox_new(P.p, 0, 0, 1, 1));
    ASSERT_NE(b.b, nullptr);
    b->b_redrawstate = JBOX_REDRAW_NONE;
    jbox_redrawcontents(b.jb());
    EXPECT_EQ(b->b_redrawstate, JBOX_REDRAW_CONTENTS);
    jbox_redraw(b.jb());
    jbox_redrawcontents(b.jb());
    EXPECT_EQ(b->b_redrawstate, JBOX_REDRAW_ALL);
}

TEST(JboxRedraw, PeersAreTheOtherBoxesOfTheSameClass)
{
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    Box a(testbox_new(P.p, 0, 0, 1, 1));
    Box b(testbox_new(P.p, 0, 40, 1, 1));
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}});
    dictionary_appendobject_flags(d, gensym("#P"), (object *)P.p, DICTIONARY_FLAG_REF);
    Box other(testdictbox_new(d));
    object_free(d);
    ASSERT_TRUE(a.b && b.b && other.b);
    // Cleared on all three after the last of them was made, so that a state found afterwards was
    // set by the one call below.
    a->b_redrawstate = b->b_redrawstate = other->b_redrawstate = JBOX_REDRAW_NONE;
    jbox_redrawpeers(a.jb());
    // The sender is left out: it asks for its peers to be drawn, not itself. The box from the
    // other constructor shares the patcher but not the class, so it is passed over too.
    EXPECT_EQ(a->b_redrawstate, JBOX_REDRAW_NONE);
    EXPECT_EQ(b->b_redrawstate, JBOX_REDRAW_ALL);
    EXPECT_EQ(other->b_redrawstate, JBOX_REDRAW_NONE);
}

} // namespace

TEST(JboxNew, SavedAttributeAttributesStayWithTheBoxThatReadThem)
{
    // "label" of "hint" belongs to the class; a box read with its own label must not relabel every other box.
    Patcher P;
    ASSERT_NE(P.p, nullptr);
    t_dictionary *d = box_dict({{"patching_rect", atoms({1, 2, 30, 40})}});
    t_dictionary *saa = dictionary_new();
    t_dictionary *hint = dictionary_new();
    dictionary_appendsym(hint, gensym("label"), gensym("Mine"));
    dictionary_appenddictionary(saa, gensym("hint"), (object *)hint);
    dictionary_appenddictionary(d, gensym("saved_attribute_attributes"), (object *)saa);
    Box own(testbox_fromdictionary(P.p, d));
    object_free(d);
    ASSERT_NE(own.b, nullptr);
    // Made after the first box was read, because a label written into the class by mistake would
    // show up in boxes made from then on.
    Box other(testbox_new(P.p, 50, 50, 1, 1));
    ASSERT_NE(other.b, nullptr);
    auto label = [](void *x) {
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_attr_getvalueof(x, gensym("hint"), gensym("label"), &ac, &av) != 0)
            return std::string("<none>");
        std::string s = atoms_text(ac, av);
        sysmem_freeptr(av);
        return s;
    };
    EXPECT_EQ(label(own.jb()), "Mine");
    EXPECT_EQ(label(other.jb()), "Hint") << "a box made later";
    long ac = 0;
    atom *av = nullptr;
    // Asks the class directly, without going through a box. Together with the two reads above it
    // shows that "Mine" is held by the one box and hides the class's "Hint" there.
    ASSERT_EQ(class_attr_attr_getvalueof(object_class(own.jb()), gensym("hint"), gensym("label"), &ac, &av), 0);
    EXPECT_EQ(atoms_text(ac, av), "Hint") << "the class keeps its own";
    sysmem_freeptr(av);
}

} // namespace jbox_test
