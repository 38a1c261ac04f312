// The box filters at their boundaries (point in rectangle, vertical position, attribute comparisons and their
// posted errors, connectability, io between two lines, understanding, marked boxes), the nearest inlet or
// outlet with its tie and distance rules, arrow-key navigation and the cord under a point. Boxes are test boxes
// at chosen rectangles; a box in presentation stands in for a view in presentation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/patcher_helper.h"
#include "patcher/document/snapview_helper.h"
#include "postcapture.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

namespace queries_test {

namespace {

// Checks the patcher's box filters, nearest-io searches, arrow-key navigation and cord hit test
// against boxes at known rectangles. Most tests walk a table of cases, and the failure text names
// the row. The filters share one calling form, a count and an atom array that they shorten in
// place, which kept() wraps so that a test can compare plain lists of boxes. Boxes are created in
// the fixture's patcher, and freeing that patcher in TearDown is their only clean-up.
class Queries : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test box class has to be set up before box() can create instances of it.
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override { object_free(p); }
    t_jbox *box(double x, double y, double w = 40, double h = 20, long ins = 2, long outs = 2)
    {
        t_testbox *t = testbox_new(p, x, y, ins, outs);
        EXPECT_NE(t, nullptr);
        // testbox_new takes a position but no size, so the full rectangle is set afterwards; the
        // geometry in the tests depends on these exact edges.
        jbox_setrect(&t->tb_box, gensym("patching_rect"), x, y, w, h);
        return &t->tb_box;
    }
    /* Runs a filter over the boxes and answers those kept. */
    template <typename F>
    std::vector<t_jbox *> kept(const std::vector<t_jbox *> &boxes, F filter)
    {
        // Each call works on a fresh atom list, because the filter moves the survivors to the
        // front and lowers count. Only the first count atoms are read back, so the caller's vector
        // can be used again for the next filter.
        std::vector<atom> av = box_atoms(boxes);
        long count = (long)av.size();
        EXPECT_EQ(filter(&count, av.data()), 0);
        return boxes_of(count, av.data());
    }
    t_jpatcher *p = nullptr;
};

TEST_F(Queries, APointLiesInARectangleFromItsLeftTopEdgesUpToButNotOnItsFarEdges)
{
    // Spans x 10 to 50 and y 20 to 40 in patching coordinates, and 100 to 110 both ways in
    // presentation. The two areas do not meet, so each point shows which rectangle was consulted.
    t_jbox *b = box(10, 20, 40, 20);
    jbox_setrect(b, gensym("presentation_rect"), 100, 100, 10, 10);
    struct Case {
        double x, y;
        const char *rect;
        bool in;
    };
    // The near edges count as inside and the far ones as outside: (10, 20) is in, (49.9, 39.9) is
    // in, but x 50 or y 40 is out. A rectangle name the box does not have keeps nothing.
    const Case cases[] = {
        {10, 20, "patching_rect", true},       {49.9, 39.9, "patching_rect", true},
        {50, 25, "patching_rect", false},      {20, 40, "patching_rect", false},
        {9.99, 25, "patching_rect", false},    {20, 19.99, "patching_rect", false},
        {105, 105, "patching_rect", false},    {105, 105, "presentation_rect", true},
        {20, 25, "presentation_rect", false},  {20, 25, "some_rect", false},
    };
    for (const Case &k : cases) {
        const double pt[2] = {k.x, k.y};
        std::vector<t_jbox *> got =
            kept({b}, [&](long *c, atom *av) { return jpatcher_ptintersectsboxrect(p, pt, gensym(k.rect), c, av); });
        EXPECT_EQ(got.size(), k.in ? 1u : 0u) << k.x << "," << k.y << " " << k.rect;
    }
}

TEST_F(Queries, VerticalPositionComparesTheTopOrBottomEdge)
{
    t_jbox *b = box(0, 10, 40, 20);   // top 10, bottom 30
    struct Case {
        long above, usetop;
        double y;
        bool keep;
    };
    // With above set, a box is kept when its edge is strictly less than y; without it, when the
    // edge is y or greater. At y 10 the top edge 10 is therefore not above, and at 10.5 it is.
    // Each position falls on exactly one side.
    const Case cases[] = {
        {1, 1, 10, false}, {1, 1, 10.5, true}, {0, 1, 10, true}, {0, 1, 10.5, false},
        {1, 0, 30, false}, {1, 0, 31, true},   {0, 0, 30, true}, {0, 0, 31, false},
    };
    for (const Case &k : cases) {
        std::vector<t_jbox *> got =
            kept({b}, [&](long *c, atom *av) { return jpatcher_boxverticalposition(p, k.above, k.usetop, k.y, c, av); });
        EXPECT_EQ(got.size(), k.keep ? 1u : 0u) << k.above << k.usetop << " y " << k.y;
    }
}

TEST_F(Queries, AttributeQueriesCompareTypesAndValuesAndPostWhatTheyCannotTest)
{
    t_jbox *four = box(0, 0), *five = box(0, 50), *six = box(0, 100);
    // A number attribute of each box's own: "level".
    ASSERT_EQ(object_addattr_parse(four, "level", gensym("float64"), 0, "4."), 0);
    ASSERT_EQ(object_addattr_parse(five, "level", gensym("float64"), 0, "5."), 0);
    ASSERT_EQ(object_addattr_parse(six, "level", gensym("float64"), 0, "6."), 0);
    // Only this box is hidden, which gives the integer cases a 1 to tell apart from the two zeros.
    jbox_set_hidden(six, 1);
    const std::vector<t_jbox *> all = {four, five, six};
    struct Case {
        const char *what;
        const char *attr;
        long op, negate;
        std::vector<atom> args;
        std::vector<t_jbox *> keep;
        const char *posted;   // expected in what was posted, or null for nothing
    };
    // Operator 0 tests equality, 1 greater or equal, -1 less than, and negate reverses the outcome
    // of a test that could be made. A rectangle is equal only when all four numbers match. In the
    // row with 1.5, the argument is read as the integer 1, so the hidden box with value 1 passes;
    // compared as floats it would not.
    const Case cases[] = {
        {"equal", "level", 0, 0, {F(5)}, {five}, nullptr},
        {"not equal", "level", 0, 1, {F(5)}, {four, six}, nullptr},
        {"equal needs the same type", "level", 0, 0, {L(5)}, {}, nullptr},
        {"greater or equal", "level", 1, 0, {F(5)}, {five, six}, nullptr},
        {"less than", "level", -1, 0, {F(5)}, {four}, nullptr},
        {"not less than", "level", -1, 1, {F(5)}, {five, six}, nullptr},
        {"integers as integers", "hidden", -1, 0, {L(1)}, {four, five}, nullptr},
        {"an integer against a float argument read as an integer", "hidden", 1, 0, {F(1.5)}, {six}, nullptr},
        {"equal rectangles", "patching_rect", 0, 0, {F(0), F(50), F(40), F(20)}, {five}, nullptr},
        {"an array ordered", "patching_rect", -1, 0, {F(1), F(1), F(1), F(1)}, {},
         "error: jpatcher_queryattr: can't test array attr in this way"},
        {"an array against one value", "patching_rect", -1, 0, {F(1)}, {}, ""},
        {"a symbol ordered", "varname", -1, 0, {S("a")}, {}, "error: jpatcher_queryattr: not meaningful on this data type"},
        {"a failed test is no pass", "varname", 1, 0, {S("a")}, {}, "error: jpatcher_queryattr: not meaningful"},
        {"unknown operator", "level", 2, 1, {F(5)}, {}, "error: jpatcher_queryattr: unknown attr_op"},
        {"no such attribute", "nosuchattr", 0, 1, {L(0)}, {}, ""},
    };
    for (const Case &k : cases) {
        // The table is const, while the call is handed a writable atom pointer, so the arguments
        // are copied for each row.
        std::vector<atom> args = k.args;
        post_capture_begin();
        std::vector<t_jbox *> got = kept(all, [&](long *c, atom *av) {
            return jpatcher_queryattr(p, gensym(k.attr), k.op, k.negate, (long)args.size(), args.data(), c, av);
        });
        std::string posted = post_capture_end();
        // Where no test can be made, nothing is kept even with negate set: the unknown operator
        // and the missing attribute both run with negate 1 and both expect an empty list.
        EXPECT_EQ(got, k.keep) << k.what;
        // Three kinds of expectation: null leaves the posted text unchecked, an empty string
        // demands that no "error" was posted, and any other text must appear in it.
        if (!k.posted)
            continue;
        if (!*k.posted)
            EXPECT_EQ(posted.find("error"), std::string::npos) << k.what << ": " << posted;
        else
            EXPECT_NE(posted.find(k.posted), std::string::npos) << k.what << ": " << posted;
    }
    // The argument pointer is valid and only the argument count is 0, so the -1 comes from the
    // count.
    long count = 1;
    std::vector<atom> av = box_atoms(all);
    EXPECT_EQ(jpatcher_queryattr(p, gensym("level"), 0, 0, 0, av.data(), &count, av.data()), -1)
        << "no argument to compare with";
}

TEST_F(Queries, ConnectabilityFiltersKeepBoxesThatCanTakeOrGiveTheConnection)
{
    // One inlet and two outlets. The next box has inlets only and the third has one of each, so
    // every box fails at least one of the queries below.
    t_jbox *src = box(0, 0, 40, 20, 1, 2);
    t_jbox *takes = box(0, 50, 40, 20, 2, 0);
    t_jbox *gives = box(0, 100, 40, 20, 1, 1);
    const std::vector<t_jbox *> all = {src, takes, gives};
    // Io numbers start at 0, so 1 is the second and last outlet of src, and 5 in the next query
    // names none.
    EXPECT_EQ(kept(all, [&](long *c, atom *av) { return jpatcher_outletcanconnect(p, src, 1, c, av); }),
              (std::vector<t_jbox *>{takes, gives}))
        << "never the source itself";
    EXPECT_EQ(kept(all, [&](long *c, atom *av) { return jpatcher_outletcanconnect(p, src, 5, c, av); }),
              (std::vector<t_jbox *>{}))
        << "no such outlet";
    EXPECT_EQ(kept(all, [&](long *c, atom *av) { return jpatcher_inletcanconnect(p, takes, 1, c, av); }),
              (std::vector<t_jbox *>{src, gives}))
        << "a box without outlets gives nothing";
}

TEST_F(Queries, UnderstandsAndExcludeMarkedKeepOrderAndDropNulls)
{
    t_jbox *a = box(0, 0), *b = box(0, 50), *c = box(0, 100);
    std::vector<atom> av = box_atoms({a, b, c});
    // Blanks the middle atom. The filter closes the gap, so count falls from 3 to 2 and the order
    // of a and c is kept.
    atom_setobj(&av[1], nullptr);
    long count = 3;
    EXPECT_EQ(jpatcher_understands(p, gensym("int"), &count, av.data()), 0);
    EXPECT_EQ(boxes_of(count, av.data()), (std::vector<t_jbox *>{a, c}));
    EXPECT_EQ(kept({a, b}, [&](long *n, atom *v) { return jpatcher_understands(p, gensym("nosuchmessage"), n, v); }),
              (std::vector<t_jbox *>{}));

    std::vector<atom> sel = box_atoms({b});
    // The marks live between push and pop, so the filter has to run before poptemp. Clearing first
    // makes b the only marked box.
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, 1, sel.data());
    EXPECT_EQ(kept({a, b, c}, [&](long *n, atom *v) { return jpatcher_excludemarkedboxes(p, n, v); }),
              (std::vector<t_jbox *>{a, c}));
    jpatcher_box_poptemp(p);
    // This filter answers 0 when everything is null, unlike the ones in the next test, which
    // answer -1 for a missing patcher or count.
    EXPECT_EQ(jpatcher_excludemarkedboxes(nullptr, nullptr, nullptr), 0);
}

TEST_F(Queries, FiltersRefuseMissingPointersAndSkipEmptyLists)
{
    const double pt[2] = {0, 0};
    long zero = 0;
    // Left without a value on purpose: the count is either null or 0 in each call, so there is no
    // atom to read.
    atom a;
    EXPECT_EQ(jpatcher_ptintersectsboxrect(p, pt, gensym("patching_rect"), nullptr, &a), -1);
    EXPECT_EQ(jpatcher_ptintersectsboxrect(p, nullptr, gensym("patching_rect"), &zero, &a), -1);
    // A null list is accepted when the count is 0, whereas a null count or point is refused
    // whatever the list holds.
    EXPECT_EQ(jpatcher_ptintersectsboxrect(p, pt, gensym("patching_rect"), &zero, nullptr), 0);
    EXPECT_EQ(jpatcher_boxverticalposition(nullptr, 0, 0, 0, &zero, &a), -1);
    EXPECT_EQ(jpatcher_understands(p, nullptr, &zero, &a), -1);
    EXPECT_EQ(zero, 0);
}

/* The centre of an io of b in patching coordinates. */
t_pt io_centre(t_jbox *b, long n, long isoutlet)
{
    t_rect r;
    EXPECT_EQ(jbox_ioplacement(b, nullptr, n, &r, nullptr, isoutlet), 0);
    // The placement is relative to the box, so the box's corner is added. The patching rectangle
    // is used, so the result does not hold for presentation.
    return {b->b_patching_rect.x + r.x + r.width / 2, b->b_patching_rect.y + r.y + r.height / 2};
}

TEST_F(Queries, AnIoBetweenLinesLiesStrictlyOnTheReferenceSideOfBoth)
{
    t_jbox *src = box(0, 0, 40, 20, 1, 1);
    t_jbox *dst = box(100, 100, 100, 20, 2, 1);
    const t_pt in0 = io_centre(dst, 0, 0), in1 = io_centre(dst, 1, 0);
    // The cases rely on inlet 0 lying left of inlet 1, with mid separating them.
    ASSERT_LT(in0.x, in1.x);
    const double mid = (in0.x + in1.x) / 2;
    struct Case {
        const char *what;
        double refx, line1x;
        bool keep;
    };
    // Line 1 is vertical at line1x; line 2 is horizontal at y 0 with the reference point below it.
    const Case cases[] = {
        {"right of the line: inlet 1", in1.x + 50, mid, true},
        {"left of the line: inlet 0", in0.x - 50, mid, true},
        {"the line through inlet 0, reference left of it", in0.x - 50, in0.x, false},
        {"the line through inlet 1, reference right of it", in1.x + 50, in1.x, false},
    };
    for (const Case &k : cases) {
        const double pts[10] = {k.refx, 300, k.line1x, -1000, k.line1x, 1000, -1000, 0, 1000, 0};
        EXPECT_EQ(kept({dst}, [&](long *c, atom *av) {
                      return jpatcher_hasconnectableinletbetweenlines(p, nullptr, src, 0, pts, c, av);
                  }).size(),
                  k.keep ? 1u : 0u)
            << k.what;
    }
    // Outlets of the box that can reach the source's inlet: dst's outlet lies at its bottom left.
    const t_pt out0 = io_centre(dst, 0, 1);
    const double below[10] = {out0.x, out0.y + 100, -1000, out0.y - 1, 1000, out0.y - 1, 0, -1000, 0, 1000};
    EXPECT_EQ(kept({dst}, [&](long *c, atom *av) {
                  return jpatcher_hasconnectableoutletbetweenlines(p, nullptr, src, 0, below, c, av);
              }).size(),
              1u);
    const double above[10] = {out0.x, out0.y - 100, -1000, out0.y - 1, 1000, out0.y - 1, 0, -1000, 0, 1000};
    EXPECT_EQ(kept({dst}, [&](long *c, atom *av) {
                  return jpatcher_hasconnectableoutletbetweenlines(p, nullptr, src, 0, above, c, av);
              }).size(),
              0u);
}

TEST_F(Queries, TheNearestIoIsTheFirstOfTheNearestOutletsBeforeInlets)
{
    t_jbox *a = box(0, 0, 100, 40), *b = box(300, 0, 100, 40);
    std::vector<atom> av = box_atoms({a, b});
    // These centres are computed from the boxes, not written as numbers, so the cases do not
    // depend on where exactly a test box places its inlets and outlets.
    const t_pt aout1 = io_centre(a, 1, 1), bin0 = io_centre(b, 0, 0), ain0 = io_centre(a, 0, 0),
               aout0 = io_centre(a, 0, 1);
    struct Case {
        const char *what;
        double x, y;
        t_jbox *box;
        long io, isinlet;
    };
    // The halfway row is an exact tie, which the outlet wins, so isinlet is 0.
    const Case cases[] = {
        {"near a's outlet 1", aout1.x + 1, aout1.y + 2, a, 1, 0},
        {"near b's inlet 0", bin0.x - 3, bin0.y - 1, b, 0, 1},
        {"halfway between a's outlet 0 and inlet 0", (aout0.x + ain0.x) / 2, (aout0.y + ain0.y) / 2, a, 0, 0},
        {"beyond the search distance", 200000, 0, nullptr, -1, 7},
    };
    for (const Case &k : cases) {
        // The outputs start with values no row expects for found and io together. When nothing is
        // in reach, found becomes null and io -1, while isinlet keeps the 7 it was given.
        t_jbox *found = b;
        long io = 9, isinlet = 7;
        ASSERT_EQ(jpatcher_nearestconnectableio(p, nullptr, nullptr, 0, 1, 1, k.x, k.y, 2, av.data(), &found, &io,
                                                &isinlet),
                  0);
        EXPECT_EQ(found, k.box) << k.what;
        EXPECT_EQ(io, k.io) << k.what;
        EXPECT_EQ(isinlet, k.isinlet) << k.what;
    }
    t_jbox *found = nullptr;
    long io = -1;
    // Here the outputs come before the point, whereas jpatcher_nearestconnectableio takes the
    // point first. The point is on outlet 1, but only inlets are searched.
    ASSERT_EQ(jpatcher_nearestinlet(p, nullptr, 2, av.data(), &found, &io, aout1.x, aout1.y), 0);
    EXPECT_EQ(found, a);
    EXPECT_EQ(io, 1) << "inlet 1 of a lies above outlet 1";
    ASSERT_EQ(jpatcher_nearestoutlet(p, nullptr, 2, av.data(), &found, &io, bin0.x, bin0.y), 0);
    EXPECT_EQ(found, b);
    EXPECT_EQ(io, 0);
    // A null list with a count of 2 is refused.
    EXPECT_EQ(jpatcher_nearestinlet(p, nullptr, 2, nullptr, &found, &io, 0, 0), -1);
}

TEST_F(Queries, WithAnOtherBoxOnlyItsConnectionsCountAndItIsSkipped)
{
    t_jbox *other = box(0, 0, 100, 40, 2, 1);
    t_jbox *sink = box(0, 200, 100, 40, 2, 0);   // inlets only
    std::vector<atom> av = box_atoms({other, sink});
    // The point is exactly on an inlet of other, so without the skipping rule other would win over
    // sink, which is 200 units lower.
    const t_pt own = io_centre(other, 0, 0);
    t_jbox *found = nullptr;
    long io = -1, isinlet = -1;
    ASSERT_EQ(jpatcher_nearestconnectableio(p, nullptr, other, 0, 1, 1, own.x, own.y, 2, av.data(), &found, &io,
                                            &isinlet),
              0);
    EXPECT_EQ(found, sink);
    // Sink has no outlets, so the answer can only be an inlet.
    EXPECT_EQ(isinlet, 1);
    // Looking for an outlet to feed other's inlet 1: sink has none, and other is skipped.
    ASSERT_EQ(jpatcher_nearestconnectableio(p, nullptr, other, 1, 1, 0, own.x, own.y, 2, av.data(), &found, &io,
                                            &isinlet),
              0);
    // found still held sink from the call before, so null shows that the output is reset when
    // nothing matches.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(io, -1);
}

TEST_F(Queries, NavigationPrefersOverlappingBoxesAndTheLaterOfEqualOnes)
{
    t_jbox *r = box(100, 100, 40, 20);   // left 100, top 100, right 140, bottom 120
    // Its bottom edge is 80 + 20 = 100, the same as the top of r.
    t_jbox *touching = box(100, 80, 40, 20);
    // Its bottom edge is at 0, a gap of 100, but its x range 110 to 130 overlaps r's 100 to 140.
    // The next box has a gap of only 10 and no overlap, so it loses to this one.
    t_jbox *farabove = box(110, -20, 20, 20);
    t_jbox *nearaside = box(300, 70, 20, 20);
    // This box and the next both start at y 150, 30 below r, and both overlap it, so only their
    // order among the candidates can decide.
    t_jbox *below1 = box(100, 150, 40, 20);
    t_jbox *below2 = box(120, 150, 40, 20);
    t_jbox *spanning = box(0, 400, 400, 20);
    t_jbox *left = box(0, 10, 20, 5);
    // Much further left than the box before it, but its y range 90 to 140 covers that of r, while
    // the other ends at y 15.
    t_jbox *leftfar = box(-200, 90, 20, 50);
    t_jbox *right = box(141, 60, 10, 10);
    struct Case {
        const char *what;
        long direction;
        std::vector<t_jbox *> candidates;
        t_jbox *expected;
    };
    // Directions are 1 up, 2 down, 3 left and 4 right.
    const Case cases[] = {
        {"a box touching the top edge is not above", 1, {touching}, nullptr},
        {"overlapping and far beats near and aside", 1, {nearaside, farabove, touching}, farabove},
        {"near and aside when nothing overlaps", 1, {nearaside, touching}, nearaside},
        {"equal distances: the later wins", 2, {below1, below2}, below2},
        {"equal distances: the later wins, reversed", 2, {below2, below1}, below1},
        {"a box spanning the whole width overlaps", 2, {spanning}, spanning},
        {"the nearer of two overlapping", 2, {spanning, below1}, below1},
        {"left: overlap on the vertical beats nearness", 3, {left, leftfar}, leftfar},
        {"right: a box just past the edge", 4, {right}, right},
        {"the box itself is no candidate", 4, {r}, nullptr},
    };
    for (const Case &k : cases) {
        std::vector<atom> av = box_atoms(k.candidates);
        // Starts as r, which no row expects, so a null result has to have been written by the
        // call.
        t_jbox *out = r;
        EXPECT_EQ(jpatcher_findnextbox(p, nullptr, r, k.direction, (long)av.size(), av.data(), &out), 0);
        EXPECT_EQ(out, k.expected) << k.what;
    }
    // Only nearaside, starting at x 300, and right, starting at 141, lie past r's right edge at
    // 140. Neither overlaps r vertically, so the nearer one is chosen.
    t_jbox *out = nullptr;
    jpatcher_findnextbox(p, nullptr, r, 4, 0, nullptr, &out);
    EXPECT_EQ(out, right) << "count 0 searches the whole patcher";
}

TEST_F(Queries, NavigationInPresentationReadsThePresentationRectangles)
{
    // The patching order is r, a, b from top to bottom, and the presentation order a, b, r. Going
    // up from r finds a box only if the presentation rectangles are read.
    t_jbox *r = box(0, 0), *a = box(0, 100), *b = box(0, 200);
    jbox_setrect(r, gensym("presentation_rect"), 0, 300, 40, 20);
    jbox_setrect(a, gensym("presentation_rect"), 0, 0, 40, 20);
    jbox_setrect(b, gensym("presentation_rect"), 0, 100, 40, 20);
    t_jbox *view = box(500, 500);   // any object answering "presentation" stands in for a view
    object_attr_setlong(view, gensym("presentation"), 1);
    ASSERT_EQ(object_attr_getlong(view, gensym("presentation")), 1);
    std::vector<atom> av = box_atoms({a, b});
    t_jbox *out = nullptr;
    jpatcher_findnextbox(p, (object *)view, r, 1, 2, av.data(), &out);
    // In presentation r is at y 300, b at 100 and a at 0, so b is the nearer one above.
    EXPECT_EQ(out, b);
    // Without a view the patching rectangles apply, and the first box below r is a.
    jpatcher_findnextbox(p, nullptr, r, 2, 2, av.data(), &out);
    EXPECT_EQ(out, a);
}

/* A stand-in cord answering "hittest" with a chosen result, logging the rectangle it was asked about. */
struct hitline {
    object ob;
    long result;
    double args[4];
};
plixclass *s_hitline_class;

t_plixerr hitline_hittest(hitline *x, symbol *, long ac, atom *av, atom *rv)
{
    // Copies at most the four numbers args has room for, whatever count arrives.
    for (long i = 0; i < ac && i < 4; i++)
        x->args[i] = atom_getfloat(av + i);
    // The hit result travels back through rv; the return value is only the error code.
    atom_setlong(rv, x->result);
    return 0;
}

hitline *hitline_new(long result)
{
    if (!s_hitline_class) {
        s_hitline_class = class_new("marks_hitline", nullptr, nullptr, (long)sizeof(hitline), nullptr, 0);
        class_addmethod(s_hitline_class, PLIX_METHOD(hitline_hittest), "hittest", A_GIMMEBACK, 0);
        class_register(gensym("nobox"), s_hitline_class);
    }
    auto *x = (hitline *)object_alloc(s_hitline_class);
    x->result = result;
    return x;
}

TEST_F(Queries, TheCordUnderAPointIsTheFirstThatAnswersAHit)
{
    // A non-null start value that is only compared, never read as a cord, so null afterwards
    // proves that the call wrote it.
    t_jpatchline *line = reinterpret_cast<t_jpatchline *>(p);
    long result = 77;
    EXPECT_EQ(jpatcher_hittest_line(p, nullptr, &line, &result, 10, 10), 0);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(result, 77) << "an empty cord list leaves the result";

    // The -1 counts as a miss and is passed over; the 2 from the second cord becomes the result,
    // and the third should not be asked.
    hitline *miss = hitline_new(-1), *hit = hitline_new(2), *later = hitline_new(0);
    // The patcher's own list is put aside and must be back before TearDown frees the patcher.
    t_linklist *saved = p->p_lines;
    p->p_lines = linklist_new();
    linklist_flags(p->p_lines, OBJ_FLAG_REF);
    for (hitline *h : {miss, hit, later})
        linklist_append(p->p_lines, h);
    EXPECT_EQ(jpatcher_hittest_line(p, nullptr, &line, &result, 10, 20), 0);
    EXPECT_EQ((void *)line, (void *)hit);
    EXPECT_EQ(result, 2);
    // The point (10, 20) is asked about as a 5 by 5 rectangle whose corner lies 2 units up and
    // left of it, at (8, 18).
    EXPECT_EQ(std::vector<double>(hit->args, hit->args + 4), (std::vector<double>{8, 18, 5, 5}));
    // Had this cord been asked, its third number would be the rectangle's width, 5.
    EXPECT_EQ(later->args[2], 0) << "the walk stopped at the first hit";
    linklist_chuck(p->p_lines);
    p->p_lines = saved;
    for (hitline *h : {miss, hit, later})
        object_free(h);
}

} // namespace

} // namespace queries_test
