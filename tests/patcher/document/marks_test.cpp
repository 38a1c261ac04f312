// Temporary marks used as sets: nested markings keep the outer marks, marking outside a marking is refused,
// boxes are named by object, moniker or id; cord flags; downstream marking through loops; the cord queries
// (fully, inlet, outlet, semi-connected) and their order; connection counts; freeing a cord by its port; box
// listeners; and saving only the marked boxes and cords, read back into a new patcher.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

namespace marks_test {

namespace {

// The atoms hold the bare pointers, so whatever is named here must outlive the vector. Taking void
// pointers lets one list mix boxes, cords and moniker dictionaries.
std::vector<atom> objs(std::initializer_list<void *> items)
{
    std::vector<atom> v;
    for (void *o : items) {
        atom a;
        atom_setobj(&a, o);
        v.push_back(a);
    }
    return v;
}

// Works on a snapshot of the pointers in list order, so a caller can compare order directly. A
// null list gives an empty vector.
std::vector<void *> list_items(t_linklist *l)
{
    std::vector<void *> v;
    for (t_atom_long i = 0; l && i < linklist_getsize(l); i++)
        v.push_back(linklist_getindex(l, (long)i));
    return v;
}

/* Takes an allocated result list: its objects, and frees it. */
std::vector<void *> take(long count, atom *argv)
{
    std::vector<void *> v;
    for (long i = 0; i < count; i++)
        v.push_back(atom_getobj(argv + i));
    // A query with no result hands back a null array, so there may be nothing to free. Freeing the
    // array leaves the objects it names alone; they still belong to the patcher.
    if (argv)
        sysmem_freeptr(argv);
    return v;
}

class Marks : public ::testing::Test {
protected:
    void SetUp() override
    {
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
    }
    // The free is unconditional, so a test that frees p itself must put a new patcher in its place
    // before it ends.
    void TearDown() override { object_free(p); }
    // The default of two inlets and two outlets lets tests use ports 0 and 1 without asking. Boxes
    // may share a position, since marks and cords do not depend on it. The pointer returned is the
    // box embedded in the test box, and tests leave its freeing to the patcher.
    t_jbox *box(double x = 10, double y = 10, long ins = 2, long outs = 2)
    {
        t_testbox *t = testbox_new(p, x, y, ins, outs);
        EXPECT_NE(t, nullptr);
        return &t->tb_box;
    }
    // Asks about the current marking, so the answer for the same box changes with each push and
    // pop. Tests that need the marks of several levels at once read b_tempmark directly.
    bool marked(t_jbox *b) { return jpatcher_box_checktemp(p, b) != 0; }
    t_jpatcher *p = nullptr;
};

// Each push moves p_tempmarkbit to the next power of two, 1, 2, then 4, and a box collects one bit
// for each marking that names it. Clearing and marking touch the current bit, which is why an
// inner marking can reuse the same boxes.
TEST_F(Marks, NestedMarkingsUseHigherBitsAndKeepTheOuterMarks)
{
    t_jbox *a = box(), *b = box(), *c = box();
    std::vector<atom> outer = objs({a, b}), middle = objs({b}), inner = objs({c});

    jpatcher_box_pushtemp(p);
    EXPECT_EQ(p->p_tempmarkbit, 1);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, 2, outer.data());

    jpatcher_box_pushtemp(p);
    EXPECT_EQ(p->p_tempmarkbit, 2);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, 1, middle.data());

    jpatcher_box_pushtemp(p);
    EXPECT_EQ(p->p_tempmarkbit, 4);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, 1, inner.data());
    EXPECT_FALSE(marked(a));
    EXPECT_FALSE(marked(b));
    EXPECT_TRUE(marked(c));
    // Box a is in the outer list alone, giving 1; b is in the outer and middle lists, 1 + 2 = 3; c
    // is in the inner list alone, giving 4.
    EXPECT_EQ(a->b_tempmark, 1u) << "the inner markings cleared only their own bits";
    EXPECT_EQ(b->b_tempmark, 3u);
    EXPECT_EQ(c->b_tempmark, 4u);

    // Back at bit 2, b with its 3 counts as marked while a with its 1 does not.
    jpatcher_box_poptemp(p);
    EXPECT_EQ(p->p_tempmarkbit, 2);
    EXPECT_FALSE(marked(a));
    EXPECT_TRUE(marked(b));
    jpatcher_box_poptemp(p);
    // At bit 1 both a and b match. The bit c was given belongs to the innermost level, so it does
    // not show here.
    EXPECT_TRUE(marked(a));
    EXPECT_TRUE(marked(b));
    EXPECT_FALSE(marked(c));
    // Zero means no marking is open, the state in which marking is refused.
    jpatcher_box_poptemp(p);
    EXPECT_EQ(p->p_tempmarkbit, 0);
}

TEST_F(Marks, MarkingOutsideAMarkingIsRefusedAndPosted)
{
    t_jbox *a = box();
    std::vector<atom> av = objs({a});
    // The capture spans just the one call, so the text searched below comes from it.
    post_capture_begin();
    jpatcher_box_marktemp(p, 1, av.data());
    std::string posted = post_capture_end();
    EXPECT_NE(posted.find("bug: jpatcher_box_marktemp: not inside jpatcher_box_pushtemp!"), std::string::npos)
        << posted;
    EXPECT_EQ(a->b_tempmark, 0u);
}

TEST_F(Marks, BoxesAreNamedByObjectMonikerOrIdAndOthersAreSkipped)
{
    t_jbox *byobj = box(), *bymoniker = box(), *byid = box(), *unnamed = box();
    // The stranger sits in a second patcher, so it is a real box that p must still turn down.
    t_jpatcher *other = test_patcher_new();
    t_testbox *stranger = testbox_new(other, 0, 0, 1, 1);
    ASSERT_NE(stranger, nullptr);
    t_dictionary *moniker = jpatcher_monikerforobject(p, (object *)bymoniker);
    ASSERT_NE(moniker, nullptr);
    // Six entries go in and three name a box of p: the object, the moniker and the id of byid. The
    // stranger, the unknown id and the plain number 3 must be passed over without stopping the
    // rest.
    std::vector<atom> av = objs({byobj, moniker, stranger});
    av.push_back(S(id_of(byid)));
    av.push_back(S("obj-nothing"));
    av.push_back(L(3));

    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, (long)av.size(), av.data());
    EXPECT_TRUE(marked(byobj));
    EXPECT_TRUE(marked(bymoniker));
    EXPECT_TRUE(marked(byid));
    EXPECT_FALSE(marked(unnamed));
    EXPECT_EQ(stranger->tb_box.b_tempmark, 0u) << "a box of another patcher keeps no stray bit";
    // The counter is handed to the callback box by box and adds up in t_count. It has to run
    // before the pop, while the marking it counts is still the current one.
    t_jpatcher_tempcount counter = {p, 0};
    for (void *b : list_items(p->p_boxes))
        jbox_counttemp((t_jbox *)b, &counter);
    EXPECT_EQ(counter.t_count, 3);
    jpatcher_box_poptemp(p);

    // The moniker dictionary is the caller's to free, and it must last until the marking has read
    // it from the list.
    object_free(moniker);
    object_free(other);
}

// Cords carry a plain flag of 0 or 1 instead of a bit for each level, so no push or pop surrounds
// these calls.
TEST_F(Marks, CordFlagsAreSetByCordOrMonikerAndCounted)
{
    t_jbox *a = box(), *b = box();
    t_jpatchline *l1 = test_connect(p, a, 0, b, 0);
    t_jpatchline *l2 = test_connect(p, a, 1, b, 1);
    t_jpatchline *l3 = test_connect(p, b, 0, a, 0);
    ASSERT_TRUE(l1 && l2 && l3);
    t_dictionary *moniker = jpatcher_monikerforobject(p, (object *)l2);
    ASSERT_NE(moniker, nullptr);
    // The box a and the id of b name no cord and must add nothing, which leaves l1 and l2 and a
    // count of 2.
    std::vector<atom> av = objs({l1, moniker, a});
    av.push_back(S(id_of(b)));

    // Marking adds flags without removing earlier ones, so a clean set starts by clearing the
    // cords.
    for (void *l : list_items(p->p_lines))
        jpatchline_cleartemp((t_jpatchline *)l, nullptr);
    jpatcher_patchline_marktemp(p, (long)av.size(), av.data());
    EXPECT_EQ(l1->l_tempmark, 1u);
    EXPECT_EQ(l2->l_tempmark, 1u);
    EXPECT_EQ(l3->l_tempmark, 0u);
    t_jpatcher_tempcount counter = {p, 0};
    for (void *l : list_items(p->p_lines))
        jpatchline_counttemp((t_jpatchline *)l, &counter);
    EXPECT_EQ(counter.t_count, 2);
    jpatchline_cleartemp(l1, nullptr);
    EXPECT_EQ(l1->l_tempmark, 0u);
    object_free(moniker);
}

/* What find-connected does around the downstream marking: the boxes reached and the count. */
struct reached {
    std::set<t_jbox *> boxes;
    // Taken from p_tempmarkbit, which the downstream marking uses as a running count and not as a
    // bit.
    t_atom_long count;
};

reached mark_downstream(t_jpatcher *p, t_jbox *start)
{
    for (void *b : list_items(p->p_boxes))
        ((t_jbox *)b)->b_tempmark = 0;
    start->b_tempmark = 1;
    // Starts at 1 to count the start box, and the marking adds one for each further box it
    // reaches. Because the field is borrowed this way, the helper must not be called inside an
    // open marking.
    p->p_tempmarkbit = 1;
    jpatcher_markconnected(p, start);
    // The count has to be read before the field is put back to 0 below, which later markings need
    // in order to begin at bit 1.
    reached r{{}, p->p_tempmarkbit};
    for (void *b : list_items(p->p_boxes)) {
        if (((t_jbox *)b)->b_tempmark)
            r.boxes.insert((t_jbox *)b);
        ((t_jbox *)b)->b_tempmark = 0;
    }
    p->p_tempmarkbit = 0;
    return r;
}

TEST_F(Marks, DownstreamMarkingFollowsOutletsOnceThroughALoop)
{
    t_jbox *a = box(), *b = box(), *c = box(), *d = box(), *up = box();
    test_connect(p, a, 0, b, 0);
    test_connect(p, b, 0, c, 0);
    test_connect(p, c, 1, a, 1);   // back into the start
    test_connect(p, c, 0, b, 1);   // and into the middle
    test_connect(p, up, 0, a, 0);  // upstream: not reached
    test_connect(p, d, 0, up, 0);
    // From a the walk reaches b, then c. The two cords leaving c lead to boxes already marked, so
    // they add nothing and end the loop: 1 + 2 = 3.
    reached r = mark_downstream(p, a);
    EXPECT_EQ(r.boxes, (std::set<t_jbox *>{a, b, c}));
    EXPECT_EQ(r.count, 3) << "the start plus each box reached once";

    // Starting above the loop, the walk goes d, up, a, b, c. The helper clears the marks on entry
    // and exit, so the first run cannot shorten this one.
    reached fromd = mark_downstream(p, d);
    EXPECT_EQ(fromd.boxes, (std::set<t_jbox *>{d, up, a, b, c}));
    EXPECT_EQ(fromd.count, 5);
}

TEST_F(Marks, ALongChainIsMarkedWithoutRecursion)
{
    // With 2000 boxes joined in a single line by 1999 cords, a walk that called itself for each
    // box would nest about 2000 calls deep.
    std::vector<t_jbox *> chain;
    for (int i = 0; i < 2000; i++)
        chain.push_back(box(0, 0, 1, 1));
    for (size_t i = 0; i + 1 < chain.size(); i++)
        test_connect(p, chain[i], 0, chain[i + 1], 0);
    reached r = mark_downstream(p, chain[0]);
    EXPECT_EQ(r.boxes.size(), chain.size());
    EXPECT_EQ(r.count, (t_atom_long)chain.size());
}

/* Fixture of the cord queries: a and b joined by two cords, a cord from a to c and one from c into a. */
class CordQueries : public Marks {
protected:
    void SetUp() override
    {
        // The base setup comes first because it makes the patcher that the boxes go into.
        Marks::SetUp();
        a = box(), b = box(), c = box();
        ab0 = test_connect(p, a, 0, b, 0);
        ab1 = test_connect(p, a, 1, b, 1);
        ac = test_connect(p, a, 0, c, 0);
        ca = test_connect(p, c, 0, a, 1);
        ASSERT_TRUE(ab0 && ab1 && ac && ca);
        // A new cord enters the list at its head.
        ASSERT_EQ(list_items(p->p_lines), (std::vector<void *>{ca, ac, ab1, ab0}));
    }
    t_jbox *a = nullptr, *b = nullptr, *c = nullptr;
    // The letters give the direction, from outlet to inlet: ab1 runs from outlet 1 of a to inlet 1
    // of b, and ca from outlet 0 of c to inlet 1 of a.
    t_jpatchline *ab0 = nullptr, *ab1 = nullptr, *ac = nullptr, *ca = nullptr;
};

TEST_F(CordQueries, EachQueryAnswersItsCordsInCordListOrder)
{
    using query = t_plixerr (*)(t_jpatcher *, long, atom *, long *, atom **);
    struct Case {
        const char *what;
        query fn;
        std::vector<void *> boxes;
        std::vector<void *> expected;
    };
    // Fully means both ends are among the boxes, outlet that the sending end is, inlet that the
    // receiving end is. For a and b, ac leaves a and so joins the outlet answer, while ca enters a
    // and joins the inlet answer; neither is fully connected, since c is not named.
    const Case cases[] = {
        {"fully, a and b", jpatcher_getfullyconnectedlines, {a, b}, {ab1, ab0}},
        {"outlet, a and b", jpatcher_getoutletlines, {a, b}, {ac, ab1, ab0}},
        {"inlet, a and b", jpatcher_getinletlines, {a, b}, {ca, ab1, ab0}},
        {"fully, a and c", jpatcher_getfullyconnectedlines, {a, c}, {ca, ac}},
        {"outlet, b", jpatcher_getoutletlines, {b}, {}},
        {"inlet, c", jpatcher_getinletlines, {c}, {ac}},
        {"fully, a alone", jpatcher_getfullyconnectedlines, {a}, {}},
    };
    for (const Case &k : cases) {
        std::vector<atom> av;
        for (void *o : k.boxes)
            av.push_back(objs({o})[0]);
        // Both out parameters start with junk, a count of -5 and a non-null pointer, so an empty
        // answer passes only if the query really writes 0 and null.
        long count = -5;
        atom *out = reinterpret_cast<atom *>(&count);
        ASSERT_EQ(k.fn(p, (long)av.size(), av.data(), &count, &out), 0) << k.what;
        if (k.expected.empty()) {
            EXPECT_EQ(count, 0) << k.what;
            EXPECT_EQ(out, nullptr) << k.what;
        }
        EXPECT_EQ(take(count, out), k.expected) << k.what;
        EXPECT_EQ(p->p_tempmarkbit, 0) << k.what << ": the marking is closed";
    }
}

// The query opens its own marking on bit 2 above the outer one on bit 1, and closes it before
// returning. So a, marked inside the query, is not marked afterwards, and c still is.
TEST_F(CordQueries, AQueryInsideAnotherMarkingLeavesItsMarks)
{
    std::vector<atom> sel = objs({c});
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, 1, sel.data());
    std::vector<atom> av = objs({a, b});
    long count = 0;
    atom *out = nullptr;
    ASSERT_EQ(jpatcher_getfullyconnectedlines(p, 2, av.data(), &count, &out), 0);
    EXPECT_EQ(take(count, out), (std::vector<void *>{ab1, ab0}));
    EXPECT_EQ(p->p_tempmarkbit, 1);
    EXPECT_TRUE(marked(c));
    EXPECT_FALSE(marked(a));
    jpatcher_box_poptemp(p);
}

TEST_F(CordQueries, MissingOutParametersAreRefused)
{
    std::vector<atom> av = objs({a});
    long count = 0;
    atom *out = nullptr;
    EXPECT_EQ(jpatcher_getfullyconnectedlines(p, 1, av.data(), nullptr, &out), -1);
    EXPECT_EQ(jpatcher_getinletlines(p, 1, av.data(), &count, nullptr), -1);
    EXPECT_EQ(jpatcher_getoutletlines(nullptr, 1, av.data(), &count, &out), -1);
    // A refused call must not leave a marking open behind it, or the next push would start at a
    // higher bit.
    EXPECT_EQ(p->p_tempmarkbit, 0);
}

TEST_F(CordQueries, SemiConnectedCallbacksTakeCordsWithAMarkedEnd)
{
    std::vector<atom> av = objs({b});
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, 1, av.data());
    // With no room and no array, this first walk just counts. Two cords touch b, ab0 and ab1, and
    // that number becomes the capacity of the second query.
    t_jpatcher_linequery q = {p, 0, 0, nullptr};
    for (void *l : list_items(p->p_lines))
        jpatchline_countsemiconnected((t_jpatchline *)l, &q);
    ASSERT_EQ(q.q_count, 2);
    std::vector<atom> store(3);
    // A guard value in the slot just past the capacity of 2; an extra write would replace the 99.
    atom_setlong(&store[2], 99);
    q = {p, 0, 2, store.data()};
    for (int pass = 0; pass < 2; pass++)   // a second walk must not write past the capacity
        for (void *l : list_items(p->p_lines))
            jpatchline_getsemiconnected((t_jpatchline *)l, &q);
    jpatcher_box_poptemp(p);
    EXPECT_EQ(q.q_count, 2);
    EXPECT_EQ(atom_getobj(&store[0]), (void *)ab1);
    EXPECT_EQ(atom_getobj(&store[1]), (void *)ab0);
    EXPECT_EQ(atom_getlong(&store[2]), 99);
}

TEST_F(CordQueries, ConnectionCountsAndFreeingACordByItsPort)
{
    long out = -1, in = -1;
    EXPECT_EQ(jpatcher_getboxconnectioncounts(p, a, &out, &in), 0);
    // Three cords leave a, namely ab0, ab1 and ac, and ca alone enters it.
    EXPECT_EQ(out, 3);
    EXPECT_EQ(in, 1);
    // Either count may be left out by passing null, unlike the out parameters of the cord queries.
    EXPECT_EQ(jpatcher_getboxconnectioncounts(p, c, nullptr, &in), 0);
    EXPECT_EQ(in, 1);

    atom port;
    atom_setobj(&port, jbox_getoutlet(b, 0));
    jpatcher_freelineifattached(ab1, nullptr, nullptr, &port);   // b's outlet is no end of ab1
    EXPECT_EQ(list_items(p->p_lines).size(), 4u);
    atom_setobj(&port, jbox_getoutlet(a, 1));
    jpatcher_freelineifattached(ab1, nullptr, nullptr, &port);
    EXPECT_EQ(list_items(p->p_lines), (std::vector<void *>{ca, ac, ab0}));
    // The port is read from the cord before the call that frees it. An inlet works as well as an
    // outlet, since either end of the cord can match.
    atom_setobj(&port, ab0->l_inlet);
    jpatcher_freelineifattached(ab0, nullptr, nullptr, &port);
    EXPECT_EQ(list_items(p->p_lines), (std::vector<void *>{ca, ac}));
}

TEST_F(Marks, BoxListenersComeAndGoAndTheListWithThem)
{
    t_jpatcher *l1 = test_patcher_new(), *l2 = test_patcher_new();   // any objects will do
    // A null listener is refused before the list is made, so p_boxlisteners stays null.
    EXPECT_EQ(jpatcher_addboxlistener(p, nullptr), -1);
    EXPECT_EQ(p->p_boxlisteners, nullptr);
    EXPECT_EQ(jpatcher_addboxlistener(p, (object *)l1), 0);
    EXPECT_EQ(jpatcher_addboxlistener(p, (object *)l2), 0);
    EXPECT_EQ(list_items(p->p_boxlisteners), (std::vector<void *>{l1, l2}));
    jpatcher_removeboxlistener(p, (object *)l1);
    // Removing a listener that is no longer there changes nothing. The list goes away when its
    // last listener does.
    jpatcher_removeboxlistener(p, (object *)l1);
    EXPECT_EQ(list_items(p->p_boxlisteners), (std::vector<void *>{l2}));
    jpatcher_removeboxlistener(p, (object *)l2);
    EXPECT_EQ(p->p_boxlisteners, nullptr);
    // A patcher freed with listeners leaves them alone.
    EXPECT_EQ(jpatcher_addboxlistener(p, (object *)l1), 0);
    object_free(p);
    // The teardown frees p, so it needs a live patcher. The listeners are freed here by the test,
    // which would be a second free had the patcher taken them with it.
    p = test_patcher_new();
    object_free(l1);
    object_free(l2);
}

TEST_F(Marks, TheArrayWriterStopsAtItsCapacity)
{
    t_jbox *a = box();
    std::vector<atom> store(1);
    // The writer starts at a count of 0 with room for 1, so the first append fills it and the
    // second must post the overflow and leave the count alone.
    t_jpatcher_atomwriter w = {p, gensym("box"), 0, 1, store.data()};
    EXPECT_EQ(jpatcher_appendobjtoatomarray((object *)a, &w), 0);
    ASSERT_EQ(w.w_count, 1);
    post_capture_begin();
    jpatcher_appendobjtoatomarray((object *)a, &w);
    std::string posted = post_capture_end();
    EXPECT_NE(posted.find("jpatcher_appendobjtoatomarray: overflow"), std::string::npos) << posted;
    EXPECT_EQ(w.w_count, 1);
    // The entry is a dictionary holding the box under the key "box". Freeing the outer one at the
    // end is enough, as the inner one belongs to it.
    auto *e = (t_dictionary *)atom_getobj(&store[0]);
    object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(e, gensym("box"), &inner), 0);
    symbol *id = nullptr;
    EXPECT_EQ(dictionary_getsym((t_dictionary *)inner, gensym("id"), &id), 0);
    EXPECT_EQ(id, jbox_get_id(a));
    object_free(e);
}

TEST_F(Marks, SavingTheMarkedPartWritesExactlyTheMarkedBoxesAndCords)
{
    t_jbox *a = box(10, 10), *b = box(100, 10), *c = box(10, 100), *d = box(100, 100);
    t_jpatchline *ab = test_connect(p, a, 0, b, 0);
    t_jpatchline *bc = test_connect(p, b, 0, c, 0);
    t_jpatchline *ba = test_connect(p, b, 1, a, 1);
    t_jpatchline *cd = test_connect(p, c, 0, d, 0);
    ASSERT_TRUE(ab && bc && ba && cd);
    // An outer marking holds d: the saved part is the inner marking's only.
    std::vector<atom> outer = objs({d}), chosen = objs({a, b, c}), cords = objs({ab, ba});
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, 1, outer.data());
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, 3, chosen.data());
    for (void *l : list_items(p->p_lines))
        jpatchline_cleartemp((t_jpatchline *)l, nullptr);
    jpatcher_patchline_marktemp(p, 2, cords.data());

    t_dictionary *pd = dictionary_new();
    // The last argument, 1, limits the writing to what is marked. Both calls come before the pops,
    // while the inner marking is still current.
    jpatcher_doappendboxestodictionary(p, pd, 1);
    jpatcher_doappendlinestodictionary(p, pd, 1);
    jpatcher_box_poptemp(p);
    jpatcher_box_poptemp(p);
    // The test class keeps its port counts outside its attributes, so the file does not hold them.
    long nboxes = 0;
    // The entries point into pd itself, so the values appended below change what is pasted, and
    // the array is not freed here.
    atom *entries = nullptr;
    ASSERT_EQ(dictionary_getatoms(pd, gensym("boxes"), &nboxes, &entries), 0);
    for (long i = 0; i < nboxes; i++) {
        object *inner = nullptr;
        ASSERT_EQ(dictionary_getdictionary((t_dictionary *)atom_getobj(entries + i), gensym("box"), &inner), 0);
        // Two of each matches what box() made. The cord from outlet 1 of b to inlet 1 of a needs
        // those second ports to exist in the copy.
        dictionary_appendlong((t_dictionary *)inner, gensym("test_inlets"), 2);
        dictionary_appendlong((t_dictionary *)inner, gensym("test_outlets"), 2);
    }

    t_dictionary *top = dictionary_new();
    // From here top owns pd, so freeing top at the end frees both.
    dictionary_appenddictionary(top, gensym("patcher"), (object *)pd);
    t_jpatcher *copy = test_patcher_new();
    ASSERT_EQ(jpatcher_pastefromdictionary(copy, top), 0);
    std::set<std::string> ids;
    for (t_jbox *x : files_boxes(copy))
        ids.insert(id_of(x));
    EXPECT_EQ(ids, (std::set<std::string>{id_of(a), id_of(b), id_of(c)}));
    std::set<std::string> ends;
    for (void *item : list_items(copy->p_lines)) {
        auto *l = (t_jpatchline *)item;
        // Spells a cord as box:outlet>box:inlet, so one string comparison checks both ends and
        // both port numbers. A set is used because the order of the pasted cords does not matter
        // here.
        ends.insert(id_of(l->l_box1) + ":" + std::to_string(l->l_outletnum) + ">" + id_of(l->l_box2) + ":" +
                    std::to_string(l->l_inletnum));
    }
    EXPECT_EQ(ends, (std::set<std::string>{id_of(a) + ":0>" + id_of(b) + ":0", id_of(b) + ":1>" + id_of(a) + ":1"}));
    object_free(copy);
    object_free(top);
}

TEST_F(Marks, SavingTheMarkedPartWithNothingMarkedWritesEmptyLists)
{
    t_jbox *a = box(), *b = box();
    test_connect(p, a, 0, b, 0);
    t_dictionary *pd = dictionary_new();
    // Opening and clearing without marking gives a current marking that holds no box, which
    // differs from having no marking open.
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    for (void *l : list_items(p->p_lines))
        jpatchline_cleartemp((t_jpatchline *)l, nullptr);
    jpatcher_doappendboxestodictionary(p, pd, 1);
    jpatcher_doappendlinestodictionary(p, pd, 1);
    jpatcher_box_poptemp(p);
    for (const char *key : {"boxes", "lines"}) {
        // Starting at -1 makes the 0 below an answer from the dictionary: the key has to be
        // present with an empty list, not missing.
        long ac = -1;
        atom *av = nullptr;
        ASSERT_EQ(dictionary_getatoms(pd, gensym(key), &ac, &av), 0) << key;
        EXPECT_EQ(ac, 0) << key;
    }
    object_free(pd);
}

} // namespace

} // namespace marks_test
