// Orders of boxes, cords and texts: stable ascending sorts, descending sorts reversing equal items, z-order,
// lists that cannot be sorted left as given, cords by their leftmost end and the byte order of texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/patcher_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

namespace sort_test {

namespace {

// Runs the patcher's sort functions over small atom lists and compares the result by pointer
// identity. The fixture gives each test a fresh patcher; a test places boxes or cords in it, packs
// them into atoms here, sorts that array in place and unpacks it with sort_items. The text
// comparison at the end needs no patcher and calls its comparison function directly.
std::vector<atom> sort_objs(const std::vector<void *> &sort_items)
{
    std::vector<atom> v(sort_items.size());
    for (size_t i = 0; i < sort_items.size(); i++)
        atom_setobj(&v[i], sort_items[i]);
    return v;
}

// An atom that holds no object becomes null instead of being dropped, so positions and length
// still match the sorted array.
std::vector<void *> sort_items(const std::vector<atom> &av)
{
    std::vector<void *> v;
    for (const atom &a : av)
        v.push_back(atom_gettype(&a) == A_OBJ ? atom_getobj(&a) : nullptr);
    return v;
}

class Sort : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so tests may use p without
    // checking it.
    void SetUp() override
    {
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override { object_free(p); }
    t_jbox *box(double x, double y)
    {
        t_testbox *t = testbox_new(p, x, y, 1, 1);
        EXPECT_NE(t, nullptr);
        return &t->tb_box;
    }
    t_jpatcher *p = nullptr;
};

TEST_F(Sort, AscendingKeepsEqualBoxesInOrderAndDescendingReversesThem)
{
    // Two pairs tie on x: b and e at 10, a and c at 30, with d alone at 20. Ascending keeps each
    // pair as given (b, e, d, a, c); descending is the exact mirror (c, a, d, e, b).
    t_jbox *a = box(30, 0), *b = box(10, 0), *c = box(30, 0), *d = box(20, 0), *e = box(10, 0);
    for (t_jbox *x : {a, b, c, d, e})   // the same order in presentation, on the vertical
        jbox_setrect(x, gensym("presentation_rect"), 0, x->b_patching_rect.x, 10, 10);
    const std::vector<void *> given = {a, b, c, d, e};
    struct Case {
        const char *what;
        t_plixerr (*sort)(t_jpatcher *, symbol *, long, long, atom *);
        const char *rect;
        long ascending;
        std::vector<void *> expected;
    };
    // All patching tops are 0, so that column is one big tie: ascending returns the input and
    // descending its full reverse. It also shows that "whatever" did not fall back to the patching
    // rectangle, which would have left a to e in place.
    const Case cases[] = {
        {"left to right", jpatcher_sortboxes_byxpos_sym, "patching_rect", 1, {b, e, d, a, c}},
        {"right to left", jpatcher_sortboxes_byxpos_sym, "patching_rect", 0, {c, a, d, e, b}},
        {"top to bottom in presentation", jpatcher_sortboxes_byypos_sym, "presentation_rect", 1, {b, e, d, a, c}},
        {"bottom to top in presentation", jpatcher_sortboxes_byypos_sym, "presentation_rect", 0, {c, a, d, e, b}},
        {"any other name is presentation", jpatcher_sortboxes_byypos_sym, "whatever", 1, {b, e, d, a, c}},
        {"patching tops are all equal", jpatcher_sortboxes_byypos_sym, "patching_rect", 1, {a, b, c, d, e}},
        {"and reversed descending", jpatcher_sortboxes_byypos_sym, "patching_rect", 0, {e, d, c, b, a}},
    };
    for (const Case &k : cases) {
        // The sort works in place, so each case starts from a new copy of the given order.
        std::vector<atom> av = sort_objs(given);
        EXPECT_EQ(k.sort(p, gensym(k.rect), k.ascending, (long)av.size(), av.data()), 0) << k.what;
        EXPECT_EQ(sort_items(av), k.expected) << k.what;
    }
}

TEST_F(Sort, BoxesNamedByIdOrMonikerAreWrittenBackAsBoxesAndOthersStopTheSort)
{
    t_jbox *a = box(30, 0), *b = box(10, 0), *c = box(20, 0);
    t_dictionary *moniker = jpatcher_monikerforobject(p, (object *)c);
    ASSERT_NE(moniker, nullptr);
    // One list mixes a box pointer, a moniker dictionary for c and the id symbol of b. By x they
    // sort to b (10), c (20), a (30), and each atom then holds the box itself.
    std::vector<atom> av = sort_objs({a, moniker});
    av.push_back(S(jbox_get_id(b)->s_name));
    EXPECT_EQ(jpatcher_sortboxes(p, 3, av.data(), jbox_cmpfn_patching_rect_leftright), 0);
    EXPECT_EQ(sort_items(av), (std::vector<void *>{b, c, a}));

    // With b at 10 and a at 30, a sort would have swapped them, so finding a still first proves
    // that nothing moved.
    std::vector<atom> bad = sort_objs({a, b});
    bad.push_back(L(4));
    EXPECT_EQ(jpatcher_sortboxes(p, 3, bad.data(), jbox_cmpfn_patching_rect_leftright), -1);
    EXPECT_EQ(sort_items(bad), (std::vector<void *>{a, b, nullptr})) << "left as given";
    // sort_items shows any non-object as null, so the number has to be checked on the atom itself.
    EXPECT_EQ(atom_getlong(&bad[2]), 4);
    EXPECT_EQ(jpatcher_sortboxes(p, 3, bad.data(), nullptr), -1);
    std::vector<atom> one = sort_objs({a});
    EXPECT_EQ(jpatcher_sortboxes(p, 1, one.data(), jbox_cmpfn_patching_rect_leftright), 0);
    // The moniker is the test's to free; sorting replaced the atom that held it with one for the
    // box.
    object_free(moniker);
}

TEST_F(Sort, ZOrderFollowsTheBoxListEitherWay)
{
    t_jbox *a = box(0, 0), *b = box(0, 0), *c = box(0, 0), *d = box(0, 0);
    (void)b;
    t_jpatcher *other = test_patcher_new();
    t_testbox *stranger = testbox_new(other, 0, 0, 1, 1);
    ASSERT_NE(stranger, nullptr);
    // A new box enters the list at its back, index 0.
    ASSERT_EQ(linklist_getindex(p->p_boxes, 0), (void *)d);
    // From index 0 the box list reads d, c, b, a. Leaving b out shows that a partial list works,
    // and placing the stranger second shows that it is moved to the end in both directions.
    std::vector<atom> av = sort_objs({a, stranger, c, d});
    EXPECT_EQ(jpatcher_sortboxes_byzorder(p, 0, 4, av.data()), 0);
    EXPECT_EQ(sort_items(av), (std::vector<void *>{d, c, a, stranger})) << "a box of another patcher goes last";
    // This starts from the previous result, not from the original order.
    EXPECT_EQ(jpatcher_sortboxes_byzorder(p, 1, 4, av.data()), 0);
    EXPECT_EQ(sort_items(av), (std::vector<void *>{a, c, d, stranger}));
    EXPECT_EQ(jpatcher_sortboxes_byzorder(p, 0, 4, nullptr), -1);
    object_free(other);
}

TEST_F(Sort, CordsGoByTheirLeftmostEndWithEqualOnesReversed)
{
    // The leftmost ends lie at mid (x 200) for farmid and midlow, and at near (x 0) for nearlow.
    // So nearlow comes first, and the tied pair comes out opposite to the order given.
    t_jbox *far = box(400, 0), *mid = box(200, 200), *near = box(0, 300), *low = box(300, 400);
    t_jpatchline *farmid = test_connect(p, far, 0, mid, 0);   // leftmost: mid
    t_jpatchline *nearlow = test_connect(p, near, 0, low, 0); // leftmost: near
    t_jpatchline *midlow = test_connect(p, mid, 0, low, 0);   // leftmost: mid, as farmid
    ASSERT_TRUE(farmid && nearlow && midlow);
    // farmid ends at mid and midlow starts there. The two x values must match exactly, or the
    // order of the pair would no longer test a tie.
    double fx = 0, fy = 0, mx = 0, my = 0;
    jpatchline_getendpoint(farmid, &fx, &fy);
    jpatchline_getstartpoint(midlow, &mx, &my);
    ASSERT_EQ(fx, mx) << "the fixture needs two cords with the same leftmost x";
    std::vector<atom> av = sort_objs({farmid, nearlow, midlow});
    EXPECT_EQ(jpatcher_sortlines(p, 3, av.data()), 0);
    EXPECT_EQ(sort_items(av), (std::vector<void *>{nearlow, midlow, farmid}));

    // Unlike jpatcher_sortboxes, which answers -1 for an unusable item, the cord sort still
    // returns 0 here.
    std::vector<atom> mixed = sort_objs({farmid, near});
    EXPECT_EQ(jpatcher_sortlines(p, 2, mixed.data()), 0);
    EXPECT_EQ(sort_items(mixed), (std::vector<void *>{farmid, near})) << "a list with a box is left as given";
}

TEST(SortText, BytesCompareSignedAndAPrefixComesFirst)
{
    struct Case {
        const char *a, *b;
        // Expected answer: 1 when a sorts before b or equals it, 0 when it sorts after.
        long before;
    };
    // As a signed byte, 0xc3 is -61, which is below 'z' at 122, so the accented text comes first.
    const Case cases[] = {
        {"abc", "abd", 1}, {"abd", "abc", 0}, {"ab", "abc", 1},     {"abc", "ab", 0},
        {"abc", "abc", 1}, {"", "a", 1},      {"a", "", 0},         {"B", "a", 1},
        {"\xc3\xa9", "z", 1}, {"z", "\xc3\xa9", 0},   // signed: a byte above 127 is below every ASCII letter
    };
    for (const Case &k : cases)
        EXPECT_EQ(jpatcher_string_cmpfn((void *)k.a, (void *)k.b), k.before) << '"' << k.a << "\" \"" << k.b << '"';
}

} // namespace

} // namespace sort_test
