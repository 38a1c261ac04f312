// The object list on a real patcher with real boxes: setting, freezing, adding and deleting an attribute on
// three boxes inside one transaction of the patcher's editing controller, undone and redone by the patcher's
// own undo; pasting as one step; the common attributes, names, comparisons and questions over the entries.
#include <gtest/gtest.h>

#include "objects/properties/objectlist.h"
#include "objects/objects_helper.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <string>
#include <vector>

namespace objectlist_test {

// Each test makes a live patcher, calls the list functions on its boxes, and reads the outcome
// from the boxes and from the length of the controller's undo stack. The undo tests share one
// pattern: add_level gives the boxes an instance attribute "level", edits run between
// begintransaction and endtransaction, and levels() and frozen() are compared after each undo and
// redo. Other tests build short-lived lists over the same boxes; freeing such a list leaves its
// entries alive.
symbol *sym(const char *s)
{
    return gensym(s);
}

/* A patcher with three object boxes and its editing controller; the list holds the three boxes. */
struct ObjectList : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    // The boxes live in the patcher. TearDown frees the list and the patcher and leaves the boxes
    // to the latter.
    t_jbox *b[3] = {};
    t_objectlist *boxes = nullptr;

    void SetUp() override
    {
        p = (t_jpatcher *)object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr);
        ASSERT_NE(p, nullptr);
        c = (t_jpatchercontroller *)jpatcher_get_controller(p);
        ASSERT_NE(c, nullptr);
        // Entries 0 and 2 hold the same class and entry 1 another, so the three together are a
        // mixed list, and leaving out the middle one gives a uniform list.
        const char *texts[3] = {"pack 1 2", "route a b", "pack 3 4"};
        for (int i = 0; i < 3; i++) {
            b[i] = make_box(p, texts[i], 10 + 40 * i);
            ASSERT_NE(b[i], nullptr) << texts[i];
        }
        object *refs[3] = {(object *)b[0], (object *)b[1], (object *)b[2]};
        boxes = objectlist_new(3, refs);
        ASSERT_NE(boxes, nullptr);
    }
    // Googletest calls this even when an ASSERT stopped SetUp halfway, hence the null checks. The
    // list goes first, while the boxes it refers to still exist.
    void TearDown() override
    {
        if (boxes)
            object_free(boxes);
        if (p)
            object_free(p);
    }
    // Tests compare this with a count taken just before the edit, so they don't depend on the
    // stack being empty at the start.
    long steps() const { return (long)linklist_getsize(c->c_undomanager->m_undostack); }
    /* "level" on every box: -1 when a box lacks it. */
    std::vector<t_atom_long> levels() const
    {
        std::vector<t_atom_long> v;
        for (t_jbox *x : b)
            v.push_back(object_attr_get(x, sym("level")) ? object_attr_getlong(x, sym("level")) : -1);
        return v;
    }
    std::vector<long> frozen() const
    {
        std::vector<long> v;
        for (t_jbox *x : b)
            v.push_back(object_attr_frozen(x, sym("level")));
        return v;
    }
    // A failing ASSERT returns from this helper only and the calling test goes on, so callers read
    // levels() afterwards where the starting value matters.
    void add_level(t_atom_long value)
    {
        atom a;
        atom_setlong(&a, value);
        ASSERT_NE(objectlist_addattr(boxes, sym("level"), sym("long"), 0, 1, &a), nullptr);
    }
};

// These names allow a braced list inside EXPECT_EQ. The extra parentheses around each such list
// are needed because the preprocessor would otherwise split the macro's arguments at the commas.
typedef std::vector<t_atom_long> levels_t;
typedef std::vector<long> flags_t;

TEST_F(ObjectList, SetFreezeAndDeleteOnThreeBoxesIsOneStepThatOneUndoGivesBack)
{
    // Before the step the attribute is unfrozen, or frozen at another value: undo gives back either.
    for (bool frozen_before : {false, true}) {
        SCOPED_TRACE(frozen_before ? "frozen before" : "unfrozen before");
        add_level(3);
        ASSERT_EQ(levels(), (levels_t{3, 3, 3}));
        if (frozen_before) {
            objectlist_freeze(boxes, sym("level"), 1);   // no transaction open: nothing recorded
            ASSERT_EQ(frozen(), (flags_t{1, 1, 1}));
        }
        // Counted after the attribute is added and perhaps frozen, so the difference of one covers
        // the transaction alone.
        const long before = steps();
        ASSERT_EQ(jpatchercontroller_begintransaction(c, frozen_before ? "edit frozen" : "edit"), 0);
        atom nine;
        atom_setlong(&nine, 9);
        objectlist_setattr(boxes, sym("level"), c, 1, &nine);
        EXPECT_EQ(levels(), (levels_t{9, 9, 9}));
        objectlist_freeze(boxes, sym("level"), 1);
        EXPECT_EQ(frozen(), (flags_t{1, 1, 1}));
        // The value was set to 9 before freezing, so the frozen and the current value agree on
        // each box and none deviates.
        EXPECT_EQ(objectlist_attr_anyfrozen_deviating(boxes, sym("level")), 0);
        // Deleting last makes undo work hardest: the attribute has to exist again before its value
        // and frozen state can be given back.
        objectlist_deleteattr(boxes, sym("level"));
        EXPECT_EQ(levels(), (levels_t{-1, -1, -1}));
        ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);
        EXPECT_EQ(steps(), before + 1);

        ASSERT_EQ(jpatchercontroller_undo(c), 0);
        EXPECT_EQ(steps(), before);
        // The step took 3 to 9 and then to no attribute at all. Undo must land on 3, not on the 9
        // that was there when the attribute was deleted.
        EXPECT_EQ(levels(), (levels_t{3, 3, 3}));
        EXPECT_EQ(frozen(), frozen_before ? (flags_t{1, 1, 1}) : (flags_t{0, 0, 0}));
        for (t_jbox *x : b) {
            // An attribute recreated by undo must still be marked as belonging to this one box, as
            // it was when first added.
            EXPECT_EQ(object_attr_attr_getlong(x, sym("level"), sym("instanceattr")), 1);
            if (frozen_before) {
                long n = 0;
                atom *v = nullptr;
                // The frozen value is kept apart from the current one, so it is read separately. A
                // 9 here would mean that the freeze made inside the step had outlived its undo.
                ASSERT_EQ(object_attr_getvalueof_frozen(x, sym("level"), 1, &n, &v), 0);
                ASSERT_EQ(n, 1);
                EXPECT_EQ(atom_getlong(v), 3) << "the value frozen before the step";
                // The caller owns the atoms handed back.
                sysmem_freeptr(v);
            }
        }
        // Redo runs the step again, and a second undo still gives everything back.
        ASSERT_EQ(jpatchercontroller_redo(c), 0);
        // Deletion is the last action in the step, so the redone state is no attribute rather than
        // 9.
        EXPECT_EQ(levels(), (levels_t{-1, -1, -1}));
        ASSERT_EQ(jpatchercontroller_undo(c), 0);
        EXPECT_EQ(levels(), (levels_t{3, 3, 3}));
        EXPECT_EQ(frozen(), frozen_before ? (flags_t{1, 1, 1}) : (flags_t{0, 0, 0}));
        // Clears the boxes for the next round, whose add_level expects them to lack the attribute.
        objectlist_deleteattr(boxes, sym("level"));
        ASSERT_EQ(levels(), (levels_t{-1, -1, -1}));
    }
}

TEST_F(ObjectList, FreezingTheNewValueAndUndoingBringsBackTheOldValueUnfrozen)
{
    add_level(3);
    ASSERT_EQ(jpatchercontroller_begintransaction(c, "freeze"), 0);
    atom five;
    atom_setlong(&five, 5);
    // Setting comes before freezing: the value frozen is the new 5, while undo has to return to an
    // unfrozen 3.
    objectlist_setattr(boxes, sym("level"), c, 1, &five);
    objectlist_freeze(boxes, sym("level"), 1);
    ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);
    // b[1] is now 6 but frozen at 5, which is enough for the whole list to count as deviating.
    object_attr_setlong(b[1], sym("level"), 6);   // afterwards, outside any step
    EXPECT_EQ(objectlist_attr_anyfrozen_deviating(boxes, sym("level")), 1);
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    // b[1] returns to 3 as well: undo restores the value from before the step, whatever the box
    // has held since.
    EXPECT_EQ(levels(), (levels_t{3, 3, 3}));
    EXPECT_EQ(frozen(), (flags_t{0, 0, 0}));
    ASSERT_EQ(jpatchercontroller_redo(c), 0);
    // Redo writes 5 to all three boxes, so the stray 6 on b[1] doesn't come back and nothing
    // deviates any more.
    EXPECT_EQ(levels(), (levels_t{5, 5, 5}));
    EXPECT_EQ(frozen(), (flags_t{1, 1, 1}));
    EXPECT_EQ(objectlist_attr_anyfrozen_deviating(boxes, sym("level")), 0);
}

TEST_F(ObjectList, AddingInsideATransactionIsUndoneAndRedone)
{
    ASSERT_EQ(jpatchercontroller_begintransaction(c, "add"), 0);
    // Here the attribute doesn't exist before the step, so undo has to remove it, not merely reset
    // its value.
    add_level(4);
    ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);
    EXPECT_EQ(levels(), (levels_t{4, 4, 4}));
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(levels(), (levels_t{-1, -1, -1}));
    ASSERT_EQ(jpatchercontroller_redo(c), 0);
    EXPECT_EQ(levels(), (levels_t{4, 4, 4}));
    // Redo makes the attribute anew, and the new one must carry the instance mark too.
    for (t_jbox *x : b)
        EXPECT_EQ(object_attr_attr_getlong(x, sym("level"), sym("instanceattr")), 1);
}

TEST_F(ObjectList, PastingOntoThreeBoxesIsOneUndoableStep)
{
    add_level(3);
    t_dictionary *d = dictionary_new();
    ASSERT_NE(d, nullptr);
    dictionary_appendlong(d, sym("level"), 7);
    const long before = steps();
    // No transaction is open here, so the call must open and close its own; otherwise the three
    // boxes would not come back with a single undo.
    objectlist_apply(boxes, sym("level"), d);
    EXPECT_EQ(levels(), (levels_t{7, 7, 7}));
    EXPECT_EQ(steps(), before + 1);
    // The step made by the call must also carry a name that an undo menu can show.
    EXPECT_STRNE(jpatchercontroller_topundoname(c), "");
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(levels(), (levels_t{3, 3, 3}));
    ASSERT_EQ(jpatchercontroller_redo(c), 0);
    EXPECT_EQ(levels(), (levels_t{7, 7, 7}));
    // The dictionary is still the test's after the call, and is freed here.
    object_free(d);
}

TEST_F(ObjectList, CommonBoxAttributesCheckOnlyTheLaterEntries)
{
    auto add = [](t_jbox *x, const char *name) {
        ASSERT_EQ(object_addattr_parse(x, name, sym("long"), 0, "1"), 0) << name;
    };
    // Both boxes get the same three attributes, and then one flag is set on one box for each of
    // two names: firsthides is invisible on the first, secondunique is marked unique on the
    // second.
    for (t_jbox *x : {b[0], b[1]})
        for (const char *n : {"shown", "firsthides", "secondunique"})
            add(x, n);
    add(b[0], "onlyfirst");
    ASSERT_EQ(object_attr_setinvisible(b[0], sym("firsthides"), 1), 0);
    ASSERT_EQ(object_attr_addattr_parse(b[1], "secondunique", "unique", sym("long"), 0, "1"), 0);

    auto names_of = [](t_objectlist *l) {
        // With n starting at -1, a call that fails to write it gives an empty vector instead of a
        // bad range.
        long n = -1;
        symbol **v = nullptr;
        EXPECT_EQ(objectlist_getcommonboxattributes(l, &n, &v), 0);
        std::vector<symbol *> out(v, v + std::max(0L, n));
        // The name array belongs to the caller; the symbols in it are not freed.
        sysmem_freeptr(v);
        return out;
    };
    auto has = [](const std::vector<symbol *> &v, const char *s) {
        return std::find(v.begin(), v.end(), gensym(s)) != v.end();
    };
    object *two[2] = {(object *)b[0], (object *)b[1]};
    t_objectlist *pair = objectlist_new(2, two);
    ASSERT_NE(pair, nullptr);
    const std::vector<symbol *> common = names_of(pair);
    EXPECT_TRUE(has(common, "shown"));
    EXPECT_TRUE(has(common, "firsthides")) << "only the first box hides it: still common";
    // The second box's unique mark is enough to keep the name out, although both boxes have the
    // attribute.
    EXPECT_FALSE(has(common, "secondunique"));
    EXPECT_FALSE(has(common, "onlyfirst"));
    EXPECT_TRUE(has(common, "patching_rect"));
    // In the first entry's order.
    long n = 0;
    symbol **all = nullptr;
    ASSERT_EQ(object_attr_getnames(b[0], &n, &all), 0);
    std::vector<symbol *> order;
    // The first box's full name list, cut down to the common names, must equal the result element
    // by element, which checks order as well as membership.
    for (long i = 0; i < n; i++)
        if (has(common, all[i]->s_name))
            order.push_back(all[i]);
    sysmem_freeptr(all);
    EXPECT_EQ(order, common);

    object *one[1] = {(object *)b[0]};
    // With one entry there is no later one to compare with, so the entry's own hidden flag now
    // counts: firsthides was common in the pair and is missing here.
    t_objectlist *single = objectlist_new(1, one);
    ASSERT_NE(single, nullptr);
    const std::vector<symbol *> own = names_of(single);
    EXPECT_TRUE(has(own, "onlyfirst"));
    EXPECT_FALSE(has(own, "firsthides")) << "one entry: what it hides is left out";
    t_objectlist *none = objectlist_new(0, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(names_of(none).empty());
    object_free(none);
    object_free(pair);
    object_free(single);
}

TEST_F(ObjectList, CommonObjectAttributesNeedOneClassAndNoPatcher)
{
    // The second list holds the objects inside the boxes, in the same order: pack, route, pack.
    t_objectlist *inner = objectlist_fromboxobjectlist(boxes);
    ASSERT_NE(inner, nullptr);
    long n = -1;
    symbol **v = nullptr;
    EXPECT_EQ(objectlist_getcommonobjattributes(inner, &n, &v), 0);
    EXPECT_EQ(n, 0) << "pack and route";
    EXPECT_EQ(v, nullptr);
    // Taking out the route leaves two packs, so the list again has a single class name to report.
    objectlist_remove(inner, jbox_get_object((object *)b[1]));
    ASSERT_EQ(objectlist_count(inner), 2);
    EXPECT_EQ(objectlist_classname(inner), sym("pack"));
    object *pp = (object *)p;
    // One entry always has one class, so only its being a patcher can make this answer empty.
    t_objectlist *patcher = objectlist_new(1, &pp);
    EXPECT_EQ(objectlist_getcommonobjattributes(patcher, &n, &v), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(v, nullptr);
    object_free(patcher);
    object_free(inner);
}

TEST_F(ObjectList, MakingComparingAndRemoving)
{
    object *A = (object *)b[0], *B = (object *)b[1], *C = (object *)b[2];
    object *ab[2] = {A, B}, *ba[2] = {B, A}, *abab[4] = {A, B, A, B};
    t_objectlist *l1 = objectlist_new(2, ab);
    t_objectlist *l2 = objectlist_new(2, ba);
    ASSERT_TRUE(l1 && l2);
    // Matching ignores order but counts repeats, while objectlist_same also wants the same order.
    // A, B therefore matches B, A without being the same list.
    EXPECT_EQ(objectlist_matchlist(l1, 2, ba), 1);
    EXPECT_EQ(objectlist_same(l1, l2), 0);
    EXPECT_EQ(objectlist_same(l1, l1), 1);
    EXPECT_EQ(objectlist_matchlist(l1, 1, ab), 0) << "the count must agree";
    EXPECT_EQ(objectlist_matchlist(nullptr, 0, nullptr), 1) << "no list is an empty list";
    object *aa[2] = {A, A};
    // The counts agree and each wanted object is in the list, so comparing by membership alone
    // would wrongly answer 1. The check after it covers the opposite direction.
    EXPECT_EQ(objectlist_matchlist(l1, 2, aa), 0) << "A, B holds A once";
    t_objectlist *twice = objectlist_new(2, aa);
    EXPECT_EQ(objectlist_matchlist(twice, 2, ab), 0) << "A, A holds no B";
    object_free(twice);
    EXPECT_EQ(objectlist_contains(l1, C), 0);
    EXPECT_EQ(objectlist_contains(nullptr, A), 0);

    // Removing takes the last occurrence and keeps the order of the rest.
    t_objectlist *r = objectlist_new(4, abab);
    ASSERT_NE(r, nullptr);
    // From A, B, A, B the second A goes, which leaves A, B, B. Taking the first A would leave B,
    // A, B.
    objectlist_remove(r, A);
    ASSERT_EQ(objectlist_count(r), 3);
    EXPECT_TRUE(r->objects[0] == A && r->objects[1] == B && r->objects[2] == B);
    objectlist_remove(r, C);
    EXPECT_EQ(objectlist_count(r), 3) << "absent: nothing";
    // objects[0] is read anew in each round because removal changes the array. A, B, B becomes B,
    // B, then B, then nothing.
    for (int i = 0; i < 3; i++)
        objectlist_remove(r, r->objects[0]);
    EXPECT_EQ(objectlist_count(r), 0);
    // An emptied list keeps no array, so objects must not be read without checking the count.
    EXPECT_EQ(r->objects, nullptr);
    EXPECT_EQ(objectlist_getfirst(r), nullptr);

    // Atoms both ways; by integer.
    long n = 0;
    atom *av = nullptr;
    ASSERT_EQ(objectlist_toatoms(l1, &n, &av), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(objectlist_atom_sameobjects(l1, n, av), 1);
    EXPECT_EQ(objectlist_atom_sameobjects(l2, n, av), 0);
    // Unlike objectlist_matchlist, which takes a null list as an empty one, this comparison
    // answers 0 for it.
    EXPECT_EQ(objectlist_atom_sameobjects(nullptr, 0, nullptr), 0) << "the list must exist";
    // The last argument tells how the atoms are read: 0 for object atoms, 1 for addresses stored
    // as integers, as in the list made below.
    t_objectlist *back = objectlist_new_fromatoms(n, av, 0);
    EXPECT_EQ(objectlist_same(back, l1), 1);
    sysmem_freeptr(av);
    atom ints[2];
    atom_setlong(ints, (t_atom_long)(t_ptr_int)B);
    atom_setlong(ints + 1, (t_atom_long)(t_ptr_int)A);
    t_objectlist *byint = objectlist_new_fromatoms(2, ints, 1);
    EXPECT_EQ(objectlist_same(byint, l2), 1);
    // A negative count gives no list, whereas a count of zero gives an empty one.
    EXPECT_EQ(objectlist_new(-1, nullptr), nullptr);

    for (t_objectlist *l : {l1, l2, r, back, byint})
        object_free(l);
}

TEST_F(ObjectList, NamesComeFromTheInnerObjectsWhenAsked)
{
    t_objectlist *packs = objectlist_new(0, nullptr);
    object *twopacks[2] = {(object *)b[0], (object *)b[2]};
    object_free(packs);
    packs = objectlist_new(2, twopacks);
    ASSERT_NE(packs, nullptr);
    // The first flag asks for the objects inside the boxes instead of the boxes. The second
    // decides what a mixed list gives: the empty symbol when set, "multiple objects" when not.
    EXPECT_EQ(objectlist_objectname(packs, 1, 0), sym("pack"));
    EXPECT_EQ(objectlist_objectname(boxes, 1, 1), sym(""));
    EXPECT_EQ(objectlist_objectname(boxes, 1, 0), sym("multiple objects"));
    EXPECT_EQ(objectlist_objectname(boxes, 0, 0), objectlist_objectname(packs, 0, 0)) << "as boxes all are alike";
    // A box that keeps its inner object out of the inspector is named as a box.
    b[0]->b_inspectbox = 1;
    // Now b[0] counts as a box while b[2] still counts as a pack, so the pair no longer shares
    // that name.
    EXPECT_NE(objectlist_objectname(packs, 1, 0), sym("pack"));
    b[0]->b_inspectbox = 0;
    object_free(packs);
}

TEST_F(ObjectList, RedrawingInnerObjectsRedrawsTheirBoxes)
{
    t_objectlist *inner = objectlist_fromboxobjectlist(boxes);
    ASSERT_NE(inner, nullptr);
    for (long i = 0; i < 3; i++)
        EXPECT_EQ(inner->objects[i], jbox_get_object((object *)b[i]));
    // A box just made may already be waiting for a redraw. Clearing the state first means that
    // JBOX_REDRAW_ALL can only come from the call below.
    for (t_jbox *x : b)
        x->b_redrawstate = JBOX_REDRAW_NONE;
    // The entries are inner objects, so the call has to find the box around each one.
    objectlist_redraw(inner);
    for (t_jbox *x : b)
        EXPECT_EQ(x->b_redrawstate, JBOX_REDRAW_ALL);
    object_free(inner);
}

TEST_F(ObjectList, QuestionsOverAllEntries)
{
    add_level(3);
    t_objectlist *none = objectlist_new(0, nullptr);
    ASSERT_NE(none, nullptr);
    struct Case {
        const char *what;
        long (*fn)(t_objectlist *, symbol *);
        long empty_answer;
    };
    // An empty list answers 0 even to the questions about all entries. The style question below is
    // the exception and answers 1.
    const Case cases[] = {
        {"allbasic", objectlist_attr_allbasic, 0},
        {"allsaveable", objectlist_attr_allsaveable, 0},
        {"anyfrozen", objectlist_attr_anyfrozen, 0},
        {"alljboxattr", objectlist_attr_alljboxattr, 0},
    };
    for (const Case &k : cases)
        EXPECT_EQ(k.fn(none, sym("level")), k.empty_answer) << k.what;
    EXPECT_EQ(objectlist_allhavestyle(none), 1);
    EXPECT_EQ(objectlist_anyhasstyle(none), 0);

    EXPECT_EQ(objectlist_attr_allbasic(boxes, sym("level")), 0);
    for (t_jbox *x : {b[0], b[1]})
        ASSERT_EQ(object_attr_addattr_parse(x, "level", "basic", sym("long"), 0, "1"), 0);
    // The answer becomes 1 only when the third box has the flag too.
    EXPECT_EQ(objectlist_attr_allbasic(boxes, sym("level")), 0) << "two of three";
    ASSERT_EQ(object_attr_addattr_parse(b[2], "level", "basic", sym("long"), 0, "1"), 0);
    EXPECT_EQ(objectlist_attr_allbasic(boxes, sym("level")), 1);
    EXPECT_EQ(objectlist_attr_alljboxattr(boxes, sym("patching_rect")), 1);
    EXPECT_EQ(objectlist_attr_allsaveable(boxes, sym("patching_rect")), 1);

    EXPECT_EQ(objectlist_attr_anyfrozen(boxes, sym("level")), 0);
    object *last = (object *)b[2];
    t_objectlist *one = objectlist_new(1, &last);
    // Only b[2] is frozen, through a list of its own. The freeze belongs to the box, so the list
    // of three sees it as well.
    objectlist_freeze(one, sym("level"), 1);
    EXPECT_EQ(objectlist_attr_anyfrozen(boxes, sym("level")), 1);
    EXPECT_EQ(objectlist_attr_anyfrozen_deviating(boxes, sym("level")), 0);
    // The frozen value stays 3 while the current one becomes 4, so the last entry alone makes the
    // list deviate.
    object_attr_setlong(b[2], sym("level"), 4);
    EXPECT_EQ(objectlist_attr_anyfrozen_deviating(boxes, sym("level")), 1);

    long n = -1;
    atom *av = nullptr;
    // An attribute without this setting is no error: the call succeeds and reports zero atoms.
    EXPECT_EQ(objectlist_attr_getenumenabled(boxes, sym("level"), &n, &av), 0);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(object_attr_addattr_parse(b[0], "level", "enumenabled", sym("long"), 0, "1 0 1"), 0);
    n = 0;
    av = nullptr;
    // Only b[0] has the setting, yet the list reports its three atoms. The middle one is the 0
    // read below.
    ASSERT_EQ(objectlist_attr_getenumenabled(boxes, sym("level"), &n, &av), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(atom_getlong(av + 1), 0);
    sysmem_freeptr(av);
    object_free(one);
    object_free(none);
}

TEST_F(ObjectList, InheritingSetsEachBoxsStyleMappedAttributeAsOneUndoableStep)
{
    struct Case {
        const char *name;      // as the caller names it
        const char *attr;      // what the box's style map makes of it
    };
    // The first name maps to itself, the second to another attribute. Checking color after passing
    // accentcolor shows that the name went through the style map.
    const Case cases[] = {{"bgcolor", "bgcolor"}, {"accentcolor", "color"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // If a box did not inherit to begin with, turning inheritance off would change nothing and
        // the checks below would prove nothing.
        for (t_jbox *x : b)
            ASSERT_EQ(object_attr_getinherited((object *)x, sym(k.attr)), 1) << "a new box follows its style";
        const long before = steps();
        ASSERT_EQ(jpatchercontroller_begintransaction(c, k.name), 0);
        // The list gets the caller's name, not the mapped one, and 0 turns inheritance off.
        objectlist_setinherited(boxes, sym(k.name), c, 0);
        ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);
        EXPECT_EQ(steps(), before + 1);
        for (t_jbox *x : b)
            EXPECT_EQ(object_attr_getinherited((object *)x, sym(k.attr)), 0);
        ASSERT_EQ(jpatchercontroller_undo(c), 0);
        for (t_jbox *x : b)
            EXPECT_EQ(object_attr_getinherited((object *)x, sym(k.attr)), 1);
    }
}

TEST_F(ObjectList, MalformedReplaysOfFreezingAndInstanceAttributesAreRefused)
{
    add_level(3);
    // The moniker is a dictionary that stands for b[0] in replayed steps. The caller owns it and
    // frees it at the end.
    t_dictionary *moniker = jpatcher_monikerforobject(p, (object *)b[0]);
    ASSERT_NE(moniker, nullptr);
    auto L = [](t_atom_long v) { atom a; atom_setlong(&a, v); return a; };
    auto S = [](const char *s) { atom a; atom_setsym(&a, gensym(s)); return a; };
    atom M;
    atom_setobj(&M, moniker);
    struct Case {
        const char *what;
        bool freeze;
        std::vector<atom> args;
    };
    // A freeze replay carries the attribute name first, a value count third, then that many
    // values, and the moniker last. In the second case the count says 3 but only the 5 stands
    // before the moniker.
    const std::vector<Case> cases = {
        {"freeze: no moniker", true, {S("level"), L(1), L(1), L(5)}},
        {"freeze: count beyond the atoms", true, {S("level"), L(1), L(3), L(5), M}},
        {"freeze: negative count", true, {S("level"), L(1), L(-1), M}},
        {"freeze: no such attribute", true, {S("nothing"), L(1), L(0), M}},
        {"freeze: name not a symbol", true, {L(4), L(1), L(0), M}},
        {"instance: present without the attribute", false, {S("level"), L(1), M}},
        {"instance: absent with extra atoms", false, {S("level"), L(0), L(2), M}},
        {"instance: no moniker", false, {S("level"), L(0), L(2)}},
    };
    for (const Case &k : cases) {
        // The replay functions take non-const atoms and the cases are const, so each call gets its
        // own copy.
        std::vector<atom> args = k.args;
        const t_plixerr r = k.freeze ? jpatchercontroller_freezeattr_imp(c, nullptr, (long)args.size(), args.data())
                                     : jpatchercontroller_instanceattr_imp(c, nullptr, (long)args.size(), args.data());
        EXPECT_NE(r, 0) << k.what;
        // A refusal must also leave no trace: a replay that changed the box before noticing the
        // bad atom would show up here or in the frozen flags.
        EXPECT_EQ(levels(), (levels_t{3, 3, 3})) << k.what;
        EXPECT_EQ(frozen(), (flags_t{0, 0, 0})) << k.what;
    }
    object_free(moniker);
}

/* What a setter saw: the patcher its event context credits, once per call. */
std::vector<t_ptr_int> &seen_contexts()
{
    static std::vector<t_ptr_int> v;
    return v;
}

// It stores no value and reports success. A call made without an event context is logged as 0,
// which can't be mistaken for the patcher's address.
t_plixerr probe_set(void *, void *, long, atom *)
{
    t_eventcontext *e = eventcontext_get();
    seen_contexts().push_back(e ? e->e_data : 0);
    return 0;
}

TEST_F(ObjectList, DirectSetsCreditTheTopPatcherAndAPatcherGoesThroughItsController)
{
    // The log is static and outlives a test, so entries from an earlier run in the same process
    // must go first.
    seen_contexts().clear();
    for (t_jbox *x : b)
        ASSERT_EQ(object_addattr(x, attribute_new("probe", sym("long"), 0, nullptr, PLIX_METHOD(probe_set))), 0);
    atom one;
    atom_setlong(&one, 1);
    const long before = steps();
    t_eventcontext *outer = eventcontext_get();
    objectlist_attr_setvalueof(boxes, sym("probe"), 1, &one);
    // Three entries mean one setter call for each box, and that each call had a context naming the
    // patcher that holds the boxes.
    EXPECT_EQ(seen_contexts(), (std::vector<t_ptr_int>(3, (t_ptr_int)p)));
    EXPECT_EQ(eventcontext_get(), outer) << "each context is closed again";
    EXPECT_EQ(steps(), before) << "a direct set is no step";

    // A patcher entry is set by its controller: one undoable step.
    object *pp = (object *)p;
    t_objectlist *patcher = objectlist_new(1, &pp);
    ASSERT_NE(patcher, nullptr);
    atom title;
    atom_setsym(&title, sym("Mixer"));
    // The same call that left the undo stack alone for the boxes adds a step here, because the
    // entry is a patcher.
    objectlist_attr_setvalueof(patcher, sym("title"), 1, &title);
    EXPECT_EQ(object_attr_getsym(p, sym("title")), sym("Mixer"));
    EXPECT_EQ(steps(), before + 1);
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_NE(object_attr_getsym(p, sym("title")), sym("Mixer"));
    object_free(patcher);
}

/* A client that counts the notices it hears, by message. */
struct listener {
    object ob;
    // A pointer, because class_new is told only the size of the struct and so no C++ constructor
    // runs for a vector held inside it.
    std::vector<std::string> *heard;
};

void listener_notify(listener *x, symbol *, symbol *msg, void *sender, void *)
{
    // The suffix puts a missing sender into the text, so comparing with plain "hello" also checks
    // that each notice named one.
    x->heard->push_back(std::string(msg->s_name) + (sender ? "" : " from nobody"));
}

TEST_F(ObjectList, AttachedClientsHearEveryEntryUntilDetached)
{
    // The static initializer registers the class once, even if the test is repeated in one
    // process.
    static plixclass *k = [] {
        plixclass *cl = class_new("objectlist_test_listener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(cl, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(sym("nobox"), cl);
        return cl;
    }();
    auto *l = static_cast<listener *>(object_alloc(k));
    ASSERT_NE(l, nullptr);
    std::vector<std::string> heard;
    l->heard = &heard;
    objectlist_attach(boxes, &l->ob);
    objectlist_notify(boxes, sym("hello"), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>(3, "hello")));
    heard.clear();
    // Must happen before heard and the listener go away: the boxes live on until TearDown, and a
    // later notice would write into a dead vector.
    objectlist_detach(boxes, &l->ob);
    objectlist_notify(boxes, sym("hello"), nullptr);
    EXPECT_TRUE(heard.empty());
    object_free(l);
}

} // namespace objectlist_test
