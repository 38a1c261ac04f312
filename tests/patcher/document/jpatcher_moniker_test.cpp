// Monikers: made and resolved for boxes, objects held by boxes, cords and patchers; resolved again after an
// item was freed and made anew under its id, and after a paste renamed it; compared; and the paste's
// name-change table, which cords consult for their ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/names_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_services.h"

namespace jpatcher_moniker_test {

namespace {

/* A moniker owned by the test. */
struct Moniker {
    // May be null, as when jpatcher_monikerforobject makes nothing; keys() then returns an empty
    // list and the destructor frees nothing. Give each dictionary to one Moniker and don't copy
    // the struct, since the destructor frees whatever d points at.
    t_dictionary *d;
    explicit Moniker(t_dictionary *m) : d(m) {}
    ~Moniker()
    {
        if (d)
            object_free(d);
    }
    // Keys come back in the dictionary's entry order, so a comparison with an expected list pins
    // their order as well as which ones are present.
    std::vector<std::string> keys() const
    {
        std::vector<std::string> out;
        for (t_atom_long i = 0; d && i < dictionary_getentrycount(d); i++)
            out.push_back(dictionary_getorderedkey(d, (long)i)->s_name);
        return out;
    }
    object *o() const { return (object *)d; }
};

// Builds a box moniker by hand. A null id leaves "id" out, and a negative isfirstin leaves that
// key out, while 0 writes it with the value 0. The absent and zero forms can thus be told apart
// and tested separately. The caller owns the result.
t_dictionary *box_moniker(symbol *id, long isfirstin = -1)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, sym("type"), sym("jbox"));
    if (id)
        dictionary_appendsym(d, sym("id"), id);
    if (isfirstin >= 0)
        dictionary_appendlong(d, sym("isfirstin"), isfirstin);
    return d;
}

/* A cord moniker; a negative number leaves its key out. */
t_dictionary *cord_moniker(symbol *b1, long outlet, symbol *b2, long inlet)
{
    // The keys go in with the same order that RoundTripsOfEveryForm expects of a cord's own
    // moniker. For example, outlet -1 and inlet 1 give type, box1, box2, inletnum.
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, sym("type"), sym("jpatchline"));
    dictionary_appendsym(d, sym("box1"), b1);
    if (outlet >= 0)
        dictionary_appendlong(d, sym("outletnum"), outlet);
    dictionary_appendsym(d, sym("box2"), b2);
    if (inlet >= 0)
        dictionary_appendlong(d, sym("inletnum"), inlet);
    return d;
}

/* A box with the given id asked for in its dictionary. */
t_jbox *box_asking(t_jpatcher *p, const char *id)
{
    // The id is a request, not a promise: if a box in the patcher already has it, the new box gets
    // another one, as the paste test shows. Callers that depend on the id check jbox_get_id
    // afterwards.
    t_dictionary *extra = dictionary_new();
    dictionary_appendsym(extra, sym("id"), sym(id));
    t_testbox *b = testbox_new(p, 10, 10, 2, 2, extra);
    // The dictionary belongs to this helper and goes once the box has been made.
    object_free(extra);
    return b ? &b->tb_box : nullptr;
}

// Makes a moniker from a live box, cord and patcher, checks its keys, and resolves it back to the
// same pointer.
TEST(JpatcherMoniker, RoundTripsOfEveryForm)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_testbox *a = testbox_new(p, 10, 10, 1, 2);
    t_testbox *b = testbox_new(p, 10, 80, 3, 0);
    ASSERT_TRUE(a && b);
    // Outlet 1 and inlet 2 are the last ones on their boxes, counting from 0, as a has two outlets
    // and b three inlets. Because the numbers differ, a moniker that swapped them would fail the
    // checks below.
    t_jpatchline *l = test_connect(p, &a->tb_box, 1, &b->tb_box, 2);
    ASSERT_NE(l, nullptr);

    Moniker mb(jpatcher_monikerforobject(p, (object *)b));
    EXPECT_EQ(mb.keys(), (std::vector<std::string>{"type", "id"}));
    EXPECT_EQ(jpatcher_objectformoniker(p, mb.o()), (object *)b);

    Moniker ml(jpatcher_monikerforobject(p, (object *)l));
    EXPECT_EQ(ml.keys(), (std::vector<std::string>{"type", "box1", "outletnum", "box2", "inletnum"}));
    // Starts at -1 so that a value left unwritten can't pass for outlet 1. The second read starts
    // from that 1 and expects 2, so it can't pass on a stale value either.
    t_atom_long n = -1;
    dictionary_getlong(ml.d, sym("outletnum"), &n);
    EXPECT_EQ(n, 1);
    dictionary_getlong(ml.d, sym("inletnum"), &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(jpatcher_objectformoniker(p, ml.o()), (object *)l);

    // The patcher is both the context and the object asked about here; the resolve below uses an
    // unrelated patcher as its context.
    Moniker mp(jpatcher_monikerforobject(p, (object *)p));
    EXPECT_EQ(mp.keys(), (std::vector<std::string>{"type", "id"}));
    symbol *pid = nullptr;
    dictionary_getsym(mp.d, sym("id"), &pid);
    EXPECT_EQ(pid, p->p_patcherid);
    t_jpatcher *other = test_patcher_new();
    // A patcher moniker names its patcher from any context.
    EXPECT_EQ(jpatcher_objectformoniker(other, mp.o()), (object *)p);
    EXPECT_EQ(jpatcher_frompatcherid(p->p_patcherid), p);

    // Nothing is made for a null context or object; a plain object resolves to itself.
    EXPECT_EQ(jpatcher_monikerforobject(nullptr, (object *)b), nullptr);
    EXPECT_EQ(jpatcher_monikerforobject(p, nullptr), nullptr);
    EXPECT_EQ(jpatcher_objectformoniker(p, (object *)a), (object *)a);
    object_free(other);
    object_free(p);
}

TEST(JpatcherMoniker, TheObjectInsideABox)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_jbox *b = namesbox_new(p, "");
    object *inner = namesinner_new();
    ASSERT_TRUE(b && inner);
    // The box and the object it holds are linked in both directions: b_firstin leads from the box
    // to the object, and "#B" leads from the object back to the box. The loose object further down
    // has neither link.
    b->b_firstin = inner;
    object_obex_storeflags(inner, sym("#B"), (object *)b, OBJ_FLAG_REF);

    Moniker m(jpatcher_monikerforobject(p, inner));
    EXPECT_EQ(m.keys(), (std::vector<std::string>{"type", "id", "isfirstin"}));
    EXPECT_EQ(jpatcher_objectformoniker(p, m.o()), inner);
    // The same id without "isfirstin" (or with 0) is the box.
    Moniker plain(box_moniker(jbox_get_id(b)));
    Moniker zero(box_moniker(jbox_get_id(b), 0));
    EXPECT_EQ(jpatcher_objectformoniker(p, plain.o()), (object *)b);
    EXPECT_EQ(jpatcher_objectformoniker(p, zero.o()), (object *)b);
    // An object held by no box has no moniker.
    object *loose = namesinner_new();
    EXPECT_EQ(jpatcher_monikerforobject(p, loose), nullptr);
    object_free(loose);

    // Takes inner out of the box before the patcher is freed, because the test owns inner and
    // frees it itself afterwards.
    b->b_firstin = (object *)b;
    object_free(p);
    object_free(inner);
}

TEST(JpatcherMoniker, MonikersOfFreedItemsResolveToNothing)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_testbox *a = testbox_new(p, 10, 10, 1, 1);
    t_testbox *b = testbox_new(p, 10, 80, 1, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(p, &a->tb_box, 0, &b->tb_box, 0);
    ASSERT_NE(l, nullptr);
    Moniker ml(jpatcher_monikerforobject(p, (object *)l));
    Moniker mb(jpatcher_monikerforobject(p, (object *)b));
    // Asks for the object inside b by the same id, so that both forms of a box moniker are tried
    // once the box is gone.
    Moniker mbin(box_moniker(jbox_get_id(&b->tb_box), 1));
    t_jpatcher *sub = test_patcher_new();
    // The patcher sub sits in no box of p; p just serves as the context for making and resolving
    // its moniker.
    Moniker mp(jpatcher_monikerforobject(p, (object *)sub));

    // The cord is freed before its box, which shows that the cord's moniker stops resolving while
    // the box's moniker still works.
    object_free(l);
    EXPECT_EQ(jpatcher_objectformoniker(p, ml.o()), nullptr);
    EXPECT_EQ(jpatcher_objectformoniker(p, mb.o()), (object *)b);
    // Read before the box is freed, as the box can't be asked afterwards. The symbol itself
    // outlives the box and is used to request the same id again.
    symbol *bid = jbox_get_id(&b->tb_box);
    object_free(b);
    EXPECT_EQ(jpatcher_objectformoniker(p, mb.o()), nullptr);
    EXPECT_EQ(jpatcher_objectformoniker(p, mbin.o()), nullptr);
    object_free(sub);
    EXPECT_EQ(jpatcher_objectformoniker(p, mp.o()), nullptr);

    // A box and cord made again under the old ids are found again by the old monikers.
    t_jbox *again = box_asking(p, bid->s_name);
    ASSERT_NE(again, nullptr);
    // The rest of the test rests on this: the old monikers name the box by id, so they can find
    // the new box if it really got the old id.
    ASSERT_EQ(jbox_get_id(again), bid);
    EXPECT_EQ(jpatcher_objectformoniker(p, mb.o()), (object *)again);
    // The cord has to join the same outlet and inlet, 0 and 0, as the freed one, since the old
    // moniker records those numbers along with the box ids.
    t_jpatchline *l2 = test_connect(p, &a->tb_box, 0, again, 0);
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(jpatcher_objectformoniker(p, ml.o()), (object *)l2);
    object_free(p);
}

TEST(JpatcherMoniker, CordMonikersMatchEveryEnd)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    // With two outlets on a and two inlets on b, outlet 1 and inlet 0 both exist. The cases that
    // use them therefore fail for want of a matching cord, not because a number is out of range.
    t_testbox *a = testbox_new(p, 10, 10, 1, 2);
    t_testbox *b = testbox_new(p, 10, 80, 2, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(p, &a->tb_box, 0, &b->tb_box, 1);
    ASSERT_NE(l, nullptr);
    symbol *ia = jbox_get_id(&a->tb_box), *ib = jbox_get_id(&b->tb_box);
    struct Case {
        symbol *b1;
        long outlet;
        symbol *b2;
        long inlet;
        // The cord the moniker should resolve to, or null where one differing or absent part must
        // be enough to find nothing.
        t_jpatchline *cord;
    } cases[] = {
        {ia, 0, ib, 1, l},
        {ia, 1, ib, 1, nullptr},        // another outlet
        {ia, 0, ib, 0, nullptr},        // another inlet
        {ib, 0, ia, 1, nullptr},        // the other way round
        {ia, 0, sym("obj-99"), 1, nullptr},
        {sym("obj-99"), 0, ib, 1, nullptr},
        {ia, -1, ib, 1, nullptr},       // a key missing
    };
    for (const Case &c : cases) {
        Moniker m(cord_moniker(c.b1, c.outlet, c.b2, c.inlet));
        EXPECT_EQ(jpatcher_objectformoniker(p, m.o()), (object *)c.cord) << c.b1->s_name << c.outlet << c.inlet;
    }
    // Three dictionaries that must resolve to nothing: an id no box has, no "type" at all, and a
    // type that is none of the box, cord and patcher forms.
    Moniker nobox(box_moniker(sym("obj-99"), 1));
    Moniker notype(dictionary_new());
    Moniker oddtype(dictionary_new());
    dictionary_appendsym(oddtype.d, sym("type"), sym("jboxgroup"));
    EXPECT_EQ(jpatcher_objectformoniker(p, nobox.o()), nullptr);
    EXPECT_EQ(jpatcher_objectformoniker(p, notype.o()), nullptr);
    EXPECT_EQ(jpatcher_objectformoniker(p, oddtype.o()), nullptr);
    object_free(p);
}

// Compares monikers by content alone. The ids belong to no live box and the patcher argument is
// null, so a result of 1 can't come from resolving both sides to one object.
TEST(JpatcherMoniker, Comparisons)
{
    Moniker b1(box_moniker(sym("obj-1"))), b1in(box_moniker(sym("obj-1"), 1)), b2(box_moniker(sym("obj-2")));
    Moniker noid(box_moniker(nullptr)), noid2(box_moniker(nullptr));
    Moniker l(cord_moniker(sym("obj-1"), 0, sym("obj-2"), 1)), lsame(cord_moniker(sym("obj-1"), 0, sym("obj-2"), 1));
    Moniker lin(cord_moniker(sym("obj-1"), 0, sym("obj-2"), 0)), lout(cord_moniker(sym("obj-1"), 1, sym("obj-2"), 1));
    Moniker lnoout(cord_moniker(sym("obj-1"), -1, sym("obj-2"), 1));
    Moniker lnoout2(cord_moniker(sym("obj-1"), -1, sym("obj-2"), 1));
    // Two separate dictionaries with equal type and id. The table expects them to differ from each
    // other, and p1 to match itself: patcher monikers compare equal by pointer here, not by id.
    Moniker p1(dictionary_new()), p1b(dictionary_new());
    for (t_dictionary *d : {p1.d, p1b.d}) {
        dictionary_appendsym(d, sym("type"), sym("jpatcher"));
        dictionary_appendsym(d, sym("id"), sym("pat-1"));
    }
    t_jpatcher *plain = test_patcher_new();
    struct Case {
        object *a, *b;
        // The expected result, 1 for the same and 0 for different.
        long same;
    } cases[] = {
        {b1.o(), b1.o(), 1},
        {b1.o(), b1in.o(), 1},          // "isfirstin" is not compared
        {b1.o(), b2.o(), 0},
        {noid.o(), noid2.o(), 0},
        {b1.o(), l.o(), 0},
        {l.o(), lsame.o(), 1},
        {l.o(), lin.o(), 0},
        {l.o(), lout.o(), 0},
        {lnoout.o(), lnoout2.o(), 0},
        {lnoout.o(), lnoout.o(), 1},     // only itself
        {p1.o(), p1b.o(), 0},
        {p1.o(), p1.o(), 1},
        {b1.o(), nullptr, 0},
        {b1.o(), (object *)plain, 0},
        {(object *)plain, (object *)plain, 1},
    };
    // The pointer difference prints the row's index in the table, which identifies the failing
    // case.
    for (const Case &c : cases)
        EXPECT_EQ(jpatcher_comparemonikers(nullptr, c.a, c.b), c.same) << &c - cases;

    atom x, y;
    // Captures x and y by reference, so each call compares what the atoms hold at that moment. The
    // steps below often change one atom and keep the other, so their order matters.
    auto cmp = [&](void) { return jpatcher_compareboxatoms(nullptr, &x, &y); };
    atom_setobj(&x, b1.o()), atom_setobj(&y, b1in.o());
    EXPECT_EQ(cmp(), 1);
    // x still holds b1, so this compares "obj-1" with "pat-1".
    atom_setobj(&y, p1.o());   // only the ids count between two dictionaries
    EXPECT_EQ(cmp(), 0);
    atom_setobj(&y, b2.o());
    EXPECT_EQ(cmp(), 0);
    // Objects that aren't dictionaries carry no id to read, but the same pointer on both sides
    // still counts as equal.
    atom_setobj(&x, (object *)plain), atom_setobj(&y, (object *)plain);
    EXPECT_EQ(cmp(), 1);
    atom_setobj(&y, b1.o());
    EXPECT_EQ(cmp(), 0);
    atom_setsym(&x, sym("obj-1")), atom_setsym(&y, sym("obj-1"));
    EXPECT_EQ(cmp(), 1);
    // x is still the symbol "obj-1", the very id b1 carries, and the answer is nevertheless 0.
    atom_setobj(&y, b1.o());   // an object and a symbol never name the same box
    EXPECT_EQ(cmp(), 0);
    // Equal numbers don't match either: an atom has to hold an object or a symbol to name a box.
    atom_setlong(&x, 1), atom_setlong(&y, 1);
    EXPECT_EQ(cmp(), 0);
    object_free(plain);
}

TEST(JpatcherMoniker, APasteRenameIsFoundThroughTheNameChangeTable)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_jbox *a = box_asking(p, "obj-1");
    t_jbox *b = box_asking(p, "obj-2");
    ASSERT_TRUE(a && b);
    // Outside a paste nothing is recorded.
    EXPECT_EQ(jpatcher_getnamechange(p, sym("obj-1")), sym("obj-1"));
    // With p_namechanges null this call has no effect, and looking up a name gives that name back.
    jpatcher_appendnamechange(p, sym("obj-1"), sym("obj-7"));
    EXPECT_EQ(jpatcher_getnamechange(p, sym("obj-1")), sym("obj-1"));

    // A paste of two boxes asking for the same ids, and a cord between them named by those ids.
    p->p_namechanges = dictionary_new();
    // The originals still hold both ids, so the copies are given new ones. The test doesn't call
    // jpatcher_appendnamechange here; making the boxes while the table exists is what records old
    // id to new id.
    t_jbox *a2 = box_asking(p, "obj-1");
    t_jbox *b2 = box_asking(p, "obj-2");
    ASSERT_TRUE(a2 && b2);
    EXPECT_NE(jbox_get_id(a2), sym("obj-1"));
    EXPECT_EQ(jpatcher_getnamechange(p, sym("obj-1")), jbox_get_id(a2));
    EXPECT_EQ(jpatcher_getnamechange(p, sym("obj-2")), jbox_get_id(b2));
    // An id with no entry in the table comes back unchanged.
    EXPECT_EQ(jpatcher_getnamechange(p, sym("obj-5")), sym("obj-5"));
    // The cord's arguments in order: patcher, source box, outlet, destination box, inlet. The
    // boxes are given as id symbols rather than objects, which makes the cord look them up.
    atom av[5];
    atom_setobj(av, (object *)p);
    atom_setsym(av + 1, sym("obj-1"));
    atom_setlong(av + 2, 1);
    atom_setsym(av + 3, sym("obj-2"));
    atom_setlong(av + 4, 1);
    auto *l = (t_jpatchline *)object_new_typed(sym("nobox"), sym("jpatchline"), 5, av);
    ASSERT_NE(l, nullptr);
    // Boxes a and b still bear the ids "obj-1" and "obj-2", so a lookup that skipped the table
    // would have joined the originals instead of the copies.
    EXPECT_EQ(jpatchline_get_box1(l), a2);
    EXPECT_EQ(jpatchline_get_box2(l), b2);

    // The pasted copy's moniker: its recorded id taken through the table resolves to the copy.
    Moniker asked(box_moniker(jpatcher_getnamechange(p, sym("obj-1"))));
    EXPECT_EQ(jpatcher_objectformoniker(p, asked.o()), (object *)a2);
    Moniker cord(jpatcher_monikerforobject(p, (object *)l));
    EXPECT_EQ(jpatcher_objectformoniker(p, cord.o()), (object *)l);
    // A later change of the same key replaces the value.
    jpatcher_appendnamechange(p, sym("obj-1"), sym("obj-40"));
    EXPECT_EQ(jpatcher_getnamechange(p, sym("obj-1")), sym("obj-40"));

    // The test made the table, so it frees it, and clears the pointer so that the lookup below and
    // the freeing of the patcher don't meet a freed dictionary. Lookups then return their key
    // again, though the renamed boxes are still there.
    object_free(p->p_namechanges);
    p->p_namechanges = nullptr;
    EXPECT_EQ(jpatcher_getnamechange(p, sym("obj-1")), sym("obj-1"));
    object_free(p);
}

TEST(JpatcherMoniker, BoxPathsAndTheNewObjectLog)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_get_boxpath(p), sym(""));
    EXPECT_EQ(jpatcher_get_boxpath(nullptr), sym(""));
    EXPECT_EQ(jpatcher_getnewobjectssize(p), 0);
    EXPECT_EQ(jpatcher_getnewobjectssize(nullptr), 0);
    // An open log starts at size 0, reaches 2 after the two appends, and reports 0 again once it
    // is ended.
    jpatcher_beginlognewobjects(p);
    EXPECT_EQ(jpatcher_getnewobjectssize(p), 0);
    t_jbox *a = namesbox_new(p, "");
    t_jbox *b = namesbox_new(p, "");
    jpatcher_appendnewobject(p, a);
    jpatcher_appendnewobject(p, b);
    EXPECT_EQ(jpatcher_getnewobjectssize(p), 2);
    jpatcher_endlognewobjects(p);
    EXPECT_EQ(jpatcher_getnewobjectssize(p), 0);
    // A patcher hosted by an object that sits in no box has no path either.
    t_jpatcher *hosted = test_patcher_new();
    object *host = namesinner_new();
    // The host has no "#B" link, so there is no box from which a path could be built.
    hosted->p_association = host;
    EXPECT_EQ(jpatcher_get_boxpath(hosted), sym(""));
    // Unlinks the host before the patcher goes, as the two are freed separately.
    hosted->p_association = nullptr;
    object_free(hosted);
    object_free(host);
    object_free(p);
}

TEST(JpatcherMoniker, BoxPathsOfEmbeddedAndHostedPatchers)
{
    t_jpatcher *p = test_patcher_new();
    t_jpatcher *s1 = test_patcher_new();
    t_jpatcher *s2 = test_patcher_new();
    ASSERT_TRUE(p && s1 && s2);
    // Two levels of nesting: p contains the box sub, which holds s1, and s1 contains the box
    // inner, which holds s2.
    t_jbox *sub = namesbox_new(p, "sub", s1);
    t_jbox *inner = namesbox_new(s1, "inner", s2);
    ASSERT_TRUE(sub && inner);
    ASSERT_TRUE(jbox_get_boxpath(sub));
    std::string subpath = jbox_get_id(sub)->s_name;
    // A path lists box ids from the outermost inwards, joined by "::", and p itself adds nothing.
    // If sub were "obj-1" and inner "obj-2", s1 would have the path "obj-1" and s2 "obj-1::obj-2".
    std::string innerpath = subpath + "::" + jbox_get_id(inner)->s_name;
    EXPECT_EQ(jpatcher_get_boxpath(s1), sym(subpath.c_str()));
    EXPECT_EQ(jpatcher_get_boxpath(s2), sym(innerpath.c_str()));

    // A hosted patcher takes its host's box path, with the host's index when it answers one of 0 or more.
    struct Case {
        // What the host answers as its index; 0 is a real index and gets a suffix, while -1 stands
        // for having none.
        t_atom_long index;
        std::string path;
    } cases[] = {{2, innerpath + ".2"}, {0, innerpath + ".0"}, {-1, innerpath}};
    for (const Case &c : cases) {
        object *host = namesinner_indexed_new(c.index);
        // This link alone places the host in inner; b_firstin isn't changed. The hosted patcher's
        // path is then found through p_association to the host, and from there to the box.
        object_obex_storeflags(host, sym("#B"), (object *)inner, OBJ_FLAG_REF);
        t_jpatcher *hosted = test_patcher_new();
        hosted->p_association = host;
        EXPECT_EQ(jpatcher_get_boxpath(hosted), sym(c.path.c_str())) << c.index;
        hosted->p_association = nullptr;
        object_free(hosted);
        object_free(host);
    }
    // The test frees all three patchers itself, innermost first.
    object_free(s2);
    object_free(s1);
    object_free(p);
}

} // namespace

} // namespace jpatcher_moniker_test
