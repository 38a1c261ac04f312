// Patch cord edits: making cords from their dictionaries, removing them, completing a drawn cord and
// connecting two boxes are each one step whose undo gives back the patcher's file text exactly and whose redo
// the edited one (midpoints and colour included); replayed edits select the cords they make; connecting boxes
// already connected records nothing; an unnamed connection joins the making of an object within 200 ms. Cords
// made again come back at their places in the cord list, so the file lists them in the same order.
#include <gtest/gtest.h>

#include "../objectbox/objectbox_helper.h"
#include "../patcher_helper.h"
#include "patcher/cords/jpatchline_place.h"
#include "patcher/editing/edits_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

#include <string>
#include <vector>

namespace cords_edit_test {

namespace {

// A patcher whose cord list is null counts as having no cords, so the tests can compare with 0
// without a check of their own.
t_atom_long cordcount(t_jpatcher *p) { return p->p_lines ? linklist_getsize(p->p_lines) : 0; }

// Null stands for both "no cord" and "more than one". The tests look the cord up afresh after an
// undo or redo, because a pointer taken before a removal no longer names the cord made again.
t_jpatchline *only_cord(t_jpatcher *p)
{
    return cordcount(p) == 1 ? static_cast<t_jpatchline *>(linklist_getindex(p->p_lines, 0)) : nullptr;
}

// The numbers run x, y, x, y, so {30, 70, 90, 110} gives two midpoints, (30, 70) and (90, 110).
void cords_edit_set_midpoints(t_jpatchline *l, std::vector<double> xy)
{
    std::vector<atom> av(xy.size());
    for (size_t i = 0; i < xy.size(); i++)
        atom_setfloat(&av[i], xy[i]);
    object_attr_setvalueof(l, sym("midpoints"), (long)av.size(), av.data());
}

// The values are copied into a vector so that a test can compare shapes with ==. A failed read
// gives an empty vector, which cannot equal a shape of four numbers.
std::vector<double> midpoints(t_jpatchline *l)
{
    long ac = 0;
    atom *av = nullptr;
    std::vector<double> v;
    if (object_attr_getvalueof(l, sym("midpoints"), &ac, &av) == PLIX_ERR_NONE)
        for (long i = 0; i < ac; i++)
            v.push_back(atom_getfloat(av + i));
    // The getter starts from a null pointer and hands back an array that the caller must free; v
    // already holds the numbers by now.
    if (av)
        sysmem_freeptr(av);
    return v;
}

struct CordEdits : ::testing::Test, EditsFixture {
    t_jbox *a = nullptr, *b = nullptr;
    std::vector<double> shape;   // the shaped cord's midpoints as the cord keeps them
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so the bodies use c, a and
        // b without checking them again.
        ASSERT_NE(c, nullptr);
        a = &testbox_new(p, 20, 20, 1, 2)->tb_box;
        b = &testbox_new(p, 60, 160, 2, 1)->tb_box;
        ASSERT_TRUE(a && b);
    }
    /* A cord a:0 -> b:1 with its own shape and colour. */
    t_jpatchline *shaped_cord()
    {
        t_jpatchline *l = test_connect(p, a, 0, b, 1);
        if (l) {
            cords_edit_set_midpoints(l, {30, 70, 90, 110});
            // Read back from the cord instead of kept from the literal above, so later comparisons
            // are with what the attribute itself reports.
            shape = midpoints(l);
            // The loop fills in 1.0, 0.2, 0.2, 0.2.
            atom rgba[4];
            for (int i = 0; i < 4; i++)
                atom_setfloat(rgba + i, i == 0 ? 1.0 : 0.2);
            object_attr_setvalueof(l, sym("patchlinecolor"), 4, rgba);
        }
        return l;
    }
};

} // namespace

TEST_F(CordEdits, CordMadeFromItsDictionaryUndoesAndRedoesWithItsShape)
{
    t_jpatchline *l = shaped_cord();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(shape.size(), 4u);
    const std::string withcord = text();
    atom la = obj_atom(l);
    t_dictionary **dicts = nullptr;
    ASSERT_EQ(jpatcher_linestodictionaries(p, 1, &la, &dicts), 0);
    // The cord is freed directly, not through the controller, to get a patcher without it as the
    // starting point. Its dictionary had to be taken first, and l must not be used from here on.
    object_free(l);
    const std::string original = text();
    // If the cord made no difference to the text, the comparisons after undo and redo would prove
    // nothing.
    ASSERT_NE(original, withcord);

    atom d = obj_atom(dicts[0]);
    EXPECT_EQ(jpatchercontroller_newlines_imp(c, sym("newlines"), 1, &d), 0);
    EXPECT_EQ(text(), withcord);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "insertline");
    undo();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(cordcount(p), 0);
    redo();
    EXPECT_EQ(text(), withcord);
    ASSERT_NE(only_cord(p), nullptr);
    EXPECT_EQ(midpoints(only_cord(p)), shape);
    // The dictionary and the array that held it are released separately. One cord was asked for,
    // so there is one dictionary.
    object_free(dicts[0]);
    sysmem_freeptr(dicts);
}

TEST_F(CordEdits, RemovedCordComesBackSelectedOnUndo)
{
    selview *v = selview_new();
    t_jpatchline *l = shaped_cord();
    ASSERT_NE(l, nullptr);
    const std::string original = text();
    // The view is attached only once the cord exists, so the selection checked below comes from
    // the removal and its undo.
    jpatchercontroller_setpatcherview(c, &v->ob);
    atom la = obj_atom(l);
    ASSERT_EQ(jpatchercontroller_removelines(c, 1, &la), 0);
    EXPECT_EQ(cordcount(p), 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "removeline");
    const std::string removed = text();
    undo();
    EXPECT_EQ(text(), original);
    ASSERT_NE(only_cord(p), nullptr);
    EXPECT_EQ(selview_lines(v), (std::vector<object *>{(object *)only_cord(p)}));
    EXPECT_TRUE(selview_boxes(v).empty());
    redo();
    EXPECT_EQ(text(), removed);
    EXPECT_EQ(cordcount(p), 0);
    // The controller was given a pointer into v, so it has to let go of it before v is freed.
    jpatchercontroller_setpatcherview(c, nullptr);
    selview_free(v);
}

// Each row builds its own fixture, so its undo count and clock owe nothing to the row before.
TEST(CordConnections, ConnectingJoinsTheStepOfMakingAnObjectOnlyWithinTheWindow)
{
    struct Case {
        const char *what;
        bool connectedalready;
        const char *firstname;   // the step before the connection, as making a single object names it
        double gap;
        // Undo steps expected after both connections: 1 when the second joined the first or
        // recorded nothing, 2 when it stands alone.
        t_atom_long steps;
    };
    const Case cases[] = {
        {"150 ms after making an object", false, "insertobject", 150, 1},
        {"250 ms after making an object", false, "insertobject", 250, 2},
        {"after a step of another name", false, "connect", 10, 2},
        {"boxes connected already", true, "insertobject", 10, 1},
    };
    for (const Case &t : cases) {
        EditsFixture f;
        ASSERT_NE(f.c, nullptr);
        t_jbox *a = &testbox_new(f.p, 20, 20, 1, 2)->tb_box;
        t_jbox *b = &testbox_new(f.p, 60, 160, 2, 1)->tb_box;
        // This cord is made without the controller and so adds no undo step. The second connection
        // below then finds its outlet and inlet already joined.
        if (t.connectedalready) {
            ASSERT_NE(test_connect(f.p, a, 1, b, 0), nullptr);
        }
        // The name given here lets this connection play the part of the step that made an object.
        // The later one passes a null name, which is what allows it to join.
        ASSERT_EQ(jpatchercontroller_connectobjects(f.c, a, 0, b, 1, sym(t.firstname)), 0) << t.what;
        f.clock.advance(t.gap);
        const std::string before = f.text();
        ASSERT_EQ(jpatchercontroller_connectobjects(f.c, a, 1, b, 0, nullptr), 0) << t.what;
        EXPECT_EQ(f.undosteps(), t.steps) << t.what;
        EXPECT_EQ(cordcount(f.p), 2) << t.what;
        if (t.connectedalready) {
            EXPECT_EQ(f.text(), before) << t.what;
            // The undo check below does not fit this row: undoing its one step would leave the
            // cord made beforehand, a count of 1, where the formula expects 0.
            continue;
        }
        f.undo();
        // A joined step takes both cords back, from 2 to 0; separate steps lose only the second,
        // from 2 to 1.
        EXPECT_EQ(cordcount(f.p), t.steps == 1 ? 0 : 1) << t.what;
    }
}

TEST_F(CordEdits, CompletingADrawnCordIsOneStepAndARefusalNone)
{
    // The dictionary names a source but no destination, which gives a cord whose far end is still
    // open, as while it is being drawn.
    t_dictionary *d = dictionary_new();
    atom src[2];
    atom_setsym(src, a->b_id);
    atom_setlong(src + 1, 0);
    dictionary_appendatoms(d, sym("source"), 2, src);
    atom pv[2];
    atom_setobj(pv, p);
    atom_setobj(pv + 1, d);
    auto *l = static_cast<t_jpatchline *>(object_new_typed(sym("nobox"), sym("jpatchline"), 2, pv));
    object_free(d);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->l_box2, nullptr);

    // A box of another patcher cannot be the destination. The refusal must leave neither a step
    // nor an open transaction, and l must stay usable, since the same cord is completed below.
    t_jpatcher *other = test_patcher_new();
    t_jbox *foreign = &testbox_new(other, 10, 10, 1, 1)->tb_box;
    EXPECT_EQ(jpatchercontroller_completeconnection(c, l, foreign, 0), -1);
    EXPECT_EQ(undosteps(), 0);
    EXPECT_FALSE(jpatchercontroller_insidetransaction(c));
    object_free(other);

    ASSERT_EQ(jpatchercontroller_completeconnection(c, l, b, 1), 0);
    EXPECT_EQ(undosteps(), 1);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "connect");
    const std::string connected = text();
    undo();
    // Undo removes the cord altogether; it does not go back to the half-drawn one.
    EXPECT_EQ(cordcount(p), 0);
    redo();
    EXPECT_EQ(text(), connected);
    ASSERT_NE(only_cord(p), nullptr);
    EXPECT_EQ(only_cord(p)->l_box2, b);
}

TEST_F(CordEdits, ShapeEditsUndoToTheMidpointsExactly)
{
    struct Case {
        const char *what;
        void (*edit)(t_jpatchercontroller *c, atom *cord);
    };
    // The rows run one after another on the same cord. Edits made of several calls are wrapped in
    // a transaction, because the loop calls undo() once and expects the whole shape back.
    const Case cases[] = {
        {"lining up", [](t_jpatchercontroller *c, atom *l) { jpatchercontroller_alignlines_imp(c, sym("alignlines"), 1, l); }},
        {"removing a segment", [](t_jpatchercontroller *c, atom *l) { jpatchercontroller_removesegment(c, l, 1); }},
        {"dragging a segment", [](t_jpatchercontroller *c, atom *l) {
             // The row receives a moniker, but moving a segment takes the cord itself, so it is
             // resolved first.
             auto *cord = (t_jpatchline *)jpatcher_objectformoniker(c->c_patcher, (object *)atom_getobj(l));
             jpatchercontroller_begintransaction(c, "segment");
             jpatchercontroller_movesegment(c, cord, 1, 1, 95, 130);
             jpatchercontroller_movesegment(c, cord, 0, 1, 120, 135);
             jpatchercontroller_endtransaction(c);
         }},
        {"moving with boxes", [](t_jpatchercontroller *c, atom *l) {
             jpatchercontroller_begintransaction(c, "move");
             jpatchercontroller_movelines(c, 1, 1, l, 7, -3);
             jpatchercontroller_movelines(c, 0, 1, l, 2, 1);
             jpatchercontroller_endtransaction(c);
         }},
    };
    t_jpatchline *l = shaped_cord();
    ASSERT_NE(l, nullptr);
    for (const Case &t : cases) {
        // Moves the clock well past the 200 ms window, to keep this row's edit apart from the
        // previous one.
        clock.advance(1000);
        const std::string original = text();
        // By moniker, as recorded edits name a cord.
        atom m = obj_atom(jpatcher_monikerforobject(p, (object *)only_cord(p)));
        t.edit(c, &m);
        // The moniker belongs to the test. It is freed before undo and redo run, so both have to
        // work without it.
        object_free(atom_getobj(&m));
        const std::string edited = text();
        EXPECT_NE(edited, original) << t.what;
        undo();
        EXPECT_EQ(text(), original) << t.what;
        EXPECT_EQ(midpoints(only_cord(p)), shape) << t.what;
        redo();
        EXPECT_EQ(text(), edited) << t.what;
        // Leaves the cord in its first shape for the next row, which is compared with the same
        // shape.
        undo();
    }
}

TEST_F(CordEdits, ACordNamedTwiceIsRemovedAndMadeAgainOnce)
{
    t_jpatchline *l = shaped_cord();
    ASSERT_NE(l, nullptr);
    const std::string original = text();
    // The same cord, once as itself and once by moniker, so comparing the two atoms' objects would
    // not reveal the duplicate.
    atom twice[2] = {obj_atom(l), obj_atom(jpatcher_monikerforobject(p, (object *)l))};
    ASSERT_EQ(jpatchercontroller_removelines(c, 2, twice), 0);
    // Only the second atom holds an object made for this test; the first held the cord, which the
    // removal has taken.
    object_free(atom_getobj(twice + 1));
    EXPECT_EQ(cordcount(p), 0);
    undo();
    EXPECT_EQ(cordcount(p), 1);
    EXPECT_EQ(text(), original);
}

namespace {

/* Three cords from a to b and d, made in the order listed: the cord list (and the file) holds them newest first. */
struct CordOrder : ::testing::Test, EditsFixture {
    t_jbox *a = nullptr, *b = nullptr, *d = nullptr;
    // Newest first, this is b:0 to d:0, then a:1 to d:1, then a:0 to b:0. The pointers hold only
    // until a cord is removed.
    std::vector<t_jpatchline *> cords;   // in list order
    void SetUp() override
    {
        ASSERT_NE(c, nullptr);
        a = objbox_new(p, "obt.io 1 2", 20, 20);
        b = objbox_new(p, "obt.io 2 2", 20, 120);
        d = objbox_new(p, "obt.io 2 1", 200, 120);
        ASSERT_TRUE(a && b && d);
        ASSERT_NE(test_connect(p, a, 0, b, 0), nullptr);
        ASSERT_NE(test_connect(p, a, 1, d, 1), nullptr);
        ASSERT_NE(test_connect(p, b, 0, d, 0), nullptr);
        for (t_atom_long i = 0; i < cordcount(p); i++)
            cords.push_back(static_cast<t_jpatchline *>(linklist_getindex(p->p_lines, (long)i)));
        ASSERT_EQ(cords.size(), 3u);
    }
    // Reads the list as it is now, unlike cords, which keeps the pointers found in SetUp.
    std::vector<t_jpatchline *> order() const
    {
        std::vector<t_jpatchline *> v;
        for (t_atom_long i = 0; i < cordcount(p); i++)
            v.push_back(static_cast<t_jpatchline *>(linklist_getindex(p->p_lines, (long)i)));
        return v;
    }
};

} // namespace

TEST_F(CordOrder, RemovedCordsComeBackAtTheirPlacesInTheCordList)
{
    // Places in the list of the cords removed together, named in this order.
    const std::vector<std::vector<size_t>> cases = {{1}, {0}, {2}, {0, 2}, {2, 1, 0}, {2, 0}};
    for (const std::vector<size_t> &gone : cases) {
        SCOPED_TRACE(::testing::PrintToString(gone));
        const std::string before = text();
        std::vector<atom> av;
        // Places are looked up in the current list because the previous row's undo made its cords
        // again. For {0, 2} only the middle cord stays, and undo must put one cord before it and
        // one after; {2, 0} names the same pair the other way round.
        for (size_t i : gone)
            av.push_back(obj_atom(order()[i]));
        ASSERT_EQ(jpatchercontroller_removelines(c, (long)av.size(), av.data()), PLIX_ERR_NONE);
        const std::string removed = text();
        ASSERT_EQ(cordcount(p), (t_atom_long)(3 - gone.size()));
        undo();
        EXPECT_EQ(text(), before);
        redo();
        EXPECT_EQ(text(), removed);
        // A second undo after the redo shows that the places survive the cords being made again
        // and removed again.
        undo();
        EXPECT_EQ(text(), before);
        // Fatal, since the next row indexes up to place 2 and needs all three cords.
        ASSERT_EQ(cordcount(p), 3);
    }
}

TEST_F(CordOrder, CordsOfARemovedBoxComeBackAtTheirPlaces)
{
    // b's cords are the newest and the oldest; the cord between them touches only a and d.
    const std::string before = text();
    atom box = obj_atom(b);
    // Removing b takes its two cords along, from 3 to 1, and leaves a:1 to d:1.
    ASSERT_EQ(jpatchercontroller_removeobjects(c, 1, &box), 0);
    ASSERT_EQ(cordcount(p), 1);
    const std::string removed = text();
    undo();
    EXPECT_EQ(text(), before);
    redo();
    EXPECT_EQ(text(), removed);
    undo();
    EXPECT_EQ(text(), before);
}

TEST_F(CordOrder, ACordMovesToAPlaceClampedToTheList)
{
    t_jpatchline *l = cords[2];
    // Each row starts where the last one left the cord, so it travels 2, 0, 1, 2, 0, 2, 1, in both
    // directions. Places below 0 become 0 and places past the end become 2, and neither counts as
    // an error.
    struct { t_atom_long to, expect; } table[] = {{0, 0}, {1, 1}, {2, 2}, {-5, 0}, {99, 2}, {1, 1}};
    for (const auto &row : table) {
        ASSERT_EQ(jpatchline_setplace(l, row.to), PLIX_ERR_NONE);
        EXPECT_EQ(jpatchline_getplace(l), row.expect) << row.to;
        EXPECT_EQ(cordcount(p), 3);
        // The other two keep their order among themselves.
        std::vector<t_jpatchline *> rest;
        for (t_jpatchline *x : order())
            if (x != l)
                rest.push_back(x);
        EXPECT_EQ(rest, (std::vector<t_jpatchline *>{cords[0], cords[1]}));
    }
    // A null cord reports -1, which is no place in any list, and placing it is an error even at
    // the valid place 0.
    EXPECT_EQ(jpatchline_getplace(nullptr), -1);
    EXPECT_NE(jpatchline_setplace(nullptr, 0), PLIX_ERR_NONE);
}

} // namespace cords_edit_test
