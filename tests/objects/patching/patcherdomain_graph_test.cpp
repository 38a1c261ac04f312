// Domain graphs in real patchers: boxes of a test domain class share one graph per patcher, a cord that would
// close a loop is refused by the connection check (and, made anyway, is reported and kept out of the graph),
// an outlet's edges run from the rightmost destination to the leftmost, and resizing a box's outlets and
// inlets with cords attached keeps or frees exactly the cords of the ports that stay or go.
#include <gtest/gtest.h>

#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/multigraph.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/registry/registry.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/objects/dispatch.h"
#include "objects/patching/patcherdomain.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <string>
#include <vector>

namespace patcherdomain_graph_test {

namespace {

// A small box class hands its domain hooks to the patcherdomain helpers, and the tests run it
// inside real patchers. Making a box gives it two inlets, two outlets and a node in its patcher's
// graph; attaching or removing cords then changes the edges between nodes. The tests make boxes
// and cords through Patcher and read the result back from the node and graph structures, the
// patcher's cord list and the captured log. The class must be registered before a box is made,
// which constructing a Patcher takes care of.
struct dombox {
    t_jbox box;
    long inletnum;
    void **inlets;
    void **outlets;
    long numinlets, numoutlets;
    void *node;
};
// Null until domclass() has run; dombox_new allocates from it.
plixclass *s_domclass;

symbol *domain()
{
    return gensym("testdomain");
}

// Argument 0 is the patcher and argument 1 the dictionary, as Patcher::box passes them. The
// patcher is stored under #P before the node is made, because patcherdomain_node_new is given just
// the box and the domain and still has to reach the graph of the right patcher.
void *dombox_new(symbol *, long argc, atom *argv)
{
    auto *x = (dombox *)object_alloc(s_domclass);
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = (object *)x;
    if (argc > 0 && atom_gettype(argv) == A_OBJ)
        object_obex_store(x, csym_pound_P, (object *)atom_getobj(argv));
    // These two fields stay at 2 after a resize, so the resizing test passes the old counts by
    // hand.
    x->numinlets = 2;
    x->numoutlets = 2;
    patcherdomain_makeinlets((object *)x, x->numinlets, &x->inlets, &x->inletnum);
    patcherdomain_makeoutlets((object *)x, x->numoutlets, &x->outlets, nullptr);
    x->node = patcherdomain_node_new((object *)x, domain(), x->numinlets, x->numoutlets, nullptr);
    jbox_ready(&x->box);
    return x;
}

// Undoes dombox_new with the node first: freeing the node takes the box and its domain, so the
// jbox part must still be intact, and jbox_free comes last.
void dombox_free(dombox *x)
{
    patcherdomain_node_free((object *)x, domain(), x->node);
    patcherdomain_freeinlets(nullptr, x->inlets);
    patcherdomain_freeoutlets(nullptr, x->outlets);
    jbox_free(&x->box);
}

void *dombox_getdomain(dombox *, long, long)
{
    return domain();
}
// A box has a node in the one test domain; asking for another domain gives null.
void *dombox_getmultinode(dombox *x, symbol *d, long, long)
{
    return d == domain() ? x->node : nullptr;
}
void *dombox_getmultigraph(dombox *x, symbol *d)
{
    return patcherdomain_graph((object *)x, d);
}
long dombox_connectionaccept(object *src, object *dst, long outlet, long inlet, void *, void *)
{
    return patcherdomain_simple_connectionaccept(src, dst, outlet, inlet);
}
t_plixerr dombox_patchlineupdate(object *x, t_jpatchline *l, long kind, object *target, long outlet, object *dst,
                                 long inlet)
{
    return patcherdomain_simple_patchlineupdate(x, l, kind, target, outlet, dst, inlet);
}

// Runs once per process: later calls find s_domclass set and return, so each Patcher can call it
// freely. The class goes into the "box" namespace, which is where Patcher::box looks up "domtest".
void domclass()
{
    if (s_domclass)
        return;
    s_domclass = class_new("domtest", PLIX_METHOD(dombox_new), PLIX_METHOD(dombox_free), (long)sizeof(dombox),
                           nullptr, A_GIMME, 0);
    jbox_initclass(s_domclass, 0);
    class_addmethod(s_domclass, PLIX_METHOD(dombox_getdomain), "patcherdomain_getdomain", A_CANT, 0);
    class_addmethod(s_domclass, PLIX_METHOD(dombox_getmultinode), "patcherdomain_getmultinode", A_CANT, 0);
    class_addmethod(s_domclass, PLIX_METHOD(dombox_getmultigraph), "patcherdomain_getmultigraph", A_CANT, 0);
    class_addmethod(s_domclass, PLIX_METHOD(dombox_connectionaccept), "connectionaccept", A_CANT, 0);
    class_addmethod(s_domclass, PLIX_METHOD(dombox_patchlineupdate), "patchlineupdate", A_CANT, 0);
    class_register(gensym("box"), s_domclass);
}

// Owns its patcher and frees it at the end of the test, so copying is deleted: two copies would
// free the same patcher twice. If the patcher could not be made, p is null, which the tests assert
// against before using it.
struct Patcher {
    t_jpatcher *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    Patcher() { domclass(); }
    Patcher(const Patcher &) = delete;
    Patcher &operator=(const Patcher &) = delete;
    ~Patcher() { object_free(p); }
    // Boxes share y = 100 unless told otherwise, so they differ in x alone. The dictionary serves
    // just the creation and is freed here, whether or not a box came back.
    dombox *box(double x, double y = 100)
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("plixclass"), gensym("domtest"));
        atom r[4];
        atom_setfloat(r, x);
        atom_setfloat(r + 1, y);
        atom_setfloat(r + 2, 40);
        atom_setfloat(r + 3, 20);
        dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
        atom av[2];
        atom_setobj(av, (object *)p);
        atom_setobj(av + 1, (object *)d);
        auto *b = (dombox *)object_new_typed(gensym("box"), gensym("domtest"), 2, av);
        object_free(d);
        return b;
    }
    // Makes the cord without asking the connection check first. A result of 0 does not mean the
    // graph took an edge: a cord closing a loop gives 0 too.
    long connect(dombox *a, long o, dombox *b, long i)
    {
        atom av[4];
        atom_setobj(av, (object *)a);
        atom_setlong(av + 1, o);
        atom_setobj(av + 2, (object *)b);
        atom_setlong(av + 3, i);
        return jpatcher_connect(p, gensym("connect"), 4, av);
    }
    long cords() const { return (long)linklist_getsize(p->p_lines); }
};

t_multigraph *graph_of(dombox *b)
{
    return patcherdomain_graph((object *)b, domain());
}

// -1 stands for no graph at all, so it cannot be mistaken for a graph with no nodes.
long nodes_of(t_multigraph *g)
{
    return g ? (long)linklist_getsize(g->nodes) : -1;
}

} // namespace

TEST(PatcherDomainGraph, OneGraphPerPatcherGoingWithItsLastNode)
{
    Patcher P, Q;
    ASSERT_TRUE(P.p && Q.p) << "the test patchers could not be made";
    dombox *a = P.box(10), *b = P.box(60), *c = Q.box(10);
    ASSERT_TRUE(a && b && c);
    ASSERT_NE(graph_of(a), nullptr);
    EXPECT_EQ(graph_of(a), graph_of(b));
    // Both boxes use the same domain name, so the patcher alone separates their graphs.
    EXPECT_NE(graph_of(a), graph_of(c));
    EXPECT_EQ(nodes_of(graph_of(a)), 2);
    jpatcher_deleteobj(P.p, &a->box);
    EXPECT_EQ(nodes_of(graph_of(b)), 1);
    jpatcher_deleteobj(P.p, &b->box);
    dombox *again = P.box(10);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(nodes_of(graph_of(again)), 1) << "the emptied graph went; a new one was made";
}

TEST(PatcherDomainGraph, ACordClosingALoopIsRefused)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    dombox *a = P.box(10), *b = P.box(60), *c = P.box(110);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(P.connect(a, 0, b, 0), 0);
    EXPECT_EQ(P.connect(b, 0, c, 1), 0);
    EXPECT_EQ(P.cords(), 2);
    // The connection check that editing and scripting consult refuses the loop, a box into itself included.
    EXPECT_EQ(jbox_outletcanconnecttoinlet(&a->box, &c->box, 1, 0), 0);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(&a->box, &a->box, 0, 1), 0);
    // The destination box comes first in this call. Here a's outlet 1 goes to c's inlet 1, the
    // same direction as a -> b -> c, so the answer is 1; c's outlet 1 into a's inlet 0 would lead
    // back to the start and gives 0.
    EXPECT_EQ(jbox_outletcanconnecttoinlet(&c->box, &a->box, 1, 1), 1);
    {
        PostCapture cap;
        // The script message refers to boxes by name, so both ends need one before it is sent.
        jbox_setname(&a->box, gensym("a"));
        jbox_setname(&c->box, gensym("c"));
        std::vector<atom> av(5);
        atom_setsym(&av[0], gensym("connect"));
        atom_setsym(&av[1], gensym("c"));
        atom_setlong(&av[2], 1);
        atom_setsym(&av[3], gensym("a"));
        atom_setlong(&av[4], 0);
        typedmess((object *)P.p, gensym("script"), 5, av.data());
        EXPECT_EQ(P.cords(), 2);
        EXPECT_NE(cap.text().find("script connect: can't make connection (c 1 -> a 0)"), std::string::npos);
    }

    // A cord made without the check: the loop is reported and the graph keeps no edge for it.
    {
        PostCapture cap;
        // The return value is 0 even though the edge is refused, so the log and c's outcount are
        // what show the refusal.
        EXPECT_EQ(P.connect(c, 1, a, 0), 0);
        EXPECT_NE(cap.text().find("infinite loop connecting outlet 1 to (domtest) inlet 0"), std::string::npos);
        EXPECT_EQ(((t_multinode *)c->node)->outcount, 0);
    }

    // A disconnection removes the edge: the loop may then be closed the other way.
    atom av[4];
    atom_setobj(av, (object *)b);
    atom_setlong(av + 1, 0);
    atom_setobj(av + 2, (object *)c);
    atom_setlong(av + 3, 1);
    jpatcher_disconnect(P.p, gensym("disconnect"), 4, av);
    EXPECT_EQ(((t_multinode *)b->node)->outcount, 0);
    // With b -> c gone the graph holds just a -> b, and c -> a -> b is an open chain.
    EXPECT_EQ(P.connect(c, 0, a, 1), 0);
}

TEST(PatcherDomainGraph, AnOutletsEdgesRunFromTheRightmostEnd)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    dombox *src = P.box(10, 10);
    // Connected in the order 10, 50, 30, so the expected 50, 30, 10 matches neither the order of
    // connection nor its reverse; it can only come from sorting by x.
    dombox *at10 = P.box(10), *at50 = P.box(50), *at30 = P.box(30);
    ASSERT_TRUE(src && at10 && at50 && at30);
    for (dombox *d : {at10, at50, at30})
        ASSERT_EQ(P.connect(src, 0, d, 0), 0);
    t_linklist *edges = ((t_multinode *)src->node)->outlets[0];
    ASSERT_EQ(linklist_getsize(edges), 3);
    std::vector<void *> order;
    // A node's data is the box it was made for, which lets the destinations be compared with the
    // dombox pointers.
    for (long i = 0; i < 3; i++)
        order.push_back(((t_multiedge *)linklist_getindex(edges, i))->dst->data);
    EXPECT_EQ(order, (std::vector<void *>{at50, at30, at10}));
}

// The resize calls take the new count, the address of the port array and the old count. The
// address is needed because the array may be replaced, and dombox_free later frees whatever the
// field then holds.
TEST(PatcherDomainGraph, ResizingPortsWithCordsKeepsTheCordsOfThePortsThatStay)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    dombox *a = P.box(10), *b = P.box(60), *c = P.box(110);
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(P.connect(a, 0, b, 1), 0);
    ASSERT_EQ(P.connect(a, 1, c, 0), 0);
    ASSERT_EQ(P.cords(), 2);

    // Outlets 2 -> 1: outlet 1 goes with its cord; outlet 0 keeps its own.
    ASSERT_EQ(patcherdomain_outlets_resize((object *)a, 1, &a->outlets, 2, nullptr), 0);
    EXPECT_EQ(jbox_numoutlets(&a->box), 1);
    EXPECT_EQ(P.cords(), 1);
    // Looks for the exact cord, since a count of 1 would not tell which of the two survived.
    EXPECT_NE(jpatcher_findpatchline(P.p, &a->box, 0, &b->box, 1), nullptr);

    // Inlets 2 -> 4 -> 2 on the box a cord ends at: the cord into inlet 1 stays throughout.
    ASSERT_EQ(patcherdomain_inlets_resize((object *)b, 4, &b->inlets, 2, &b->inletnum), 0);
    EXPECT_EQ(jbox_numinlets(&b->box), 4);
    EXPECT_NE(jpatcher_findpatchline(P.p, &a->box, 0, &b->box, 1), nullptr);
    ASSERT_EQ(patcherdomain_inlets_resize((object *)b, 2, &b->inlets, 4, &b->inletnum), 0);
    EXPECT_EQ(jbox_numinlets(&b->box), 2);
    EXPECT_NE(jpatcher_findpatchline(P.p, &a->box, 0, &b->box, 1), nullptr);
    // Inlets 2 -> 1: the cord into inlet 1 goes.
    ASSERT_EQ(patcherdomain_inlets_resize((object *)b, 1, &b->inlets, 2, &b->inletnum), 0);
    EXPECT_EQ(P.cords(), 0);
}

namespace {
// Stays null: the test below checks that a factory object is registered and does not call the
// maker itself.
object *s_made = nullptr;
object *domain_maker(symbol *, symbol *, long, atom *)
{
    return s_made;
}
} // namespace

TEST(PatcherDomainGraph, ANamespaceGetsItsFactoryObjectBoxesAndClasses)
{
    symbol *ns = gensym("patcherdomain_test_ns");
    patcherdomain_namespace_init(ns, (method)(void (*)(void))domain_maker);
    auto *f = (object *)object_findregistered(gensym("jpatcher_classfactory"), ns);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(class_findbyname(ns, gensym("newobj")), nullptr);
    // Comments are copied as the box namespace has them.
    EXPECT_EQ(class_findbyname(ns, gensym("comment")) != nullptr,
              class_findbyname(gensym("box"), gensym("comment")) != nullptr);
    patcherdomain_namespace_init(ns, nullptr);   // a second set-up keeps the factory
    EXPECT_EQ(object_findregistered(gensym("jpatcher_classfactory"), ns), (void *)f);

    plixclass *c = class_new("patcherdomain_test_cls", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
    // The class is not passed through jbox_initclass here, so the box flag checked below is
    // expected from this registration.
    ASSERT_EQ(patcherdomain_class_register(ns, c), 0);
    EXPECT_EQ(class_findbyname(ns, gensym("patcherdomain_test_cls")), c);
    EXPECT_NE(c->c_flags & CLASS_FLAG_BOX, 0);
}

} // namespace patcherdomain_graph_test
