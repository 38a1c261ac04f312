// value and pvar in patchers. value: every object of a name shares one message, set silently and output on
// "bang", across patchers, while any of them lives; a receiver that sets the value while it is being output
// reads no freed atoms. pvar: messages reach the named box's object and its outlets appear at the pvar's,
// following renames, late names and "loadbang"; a freed target or a freed pvar leaves nothing dangling.
#include <gtest/gtest.h>

#include "../routing_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

/* ---------------------------------------------------------------- value */

struct ValueCase {
    const char *args;                 // after "v <name>" at creation, may be ""
    std::vector<const char *> sets;   // messages into the first box
    const char *output;               // what "bang" into the second box gives, "" for nothing
};

class ValueShare : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueShare, ASecondBoxOutputsWhatTheFirstStored)
{
    const ValueCase &c = GetParam();
    std::string n = rt_fresh("val");
    std::string first = "v " + n + (*c.args ? std::string(" ") + c.args : "");
    RtPatch P = rt_build({first, "value " + n, "msgrec a", "msgrec b"}, {{0, 0, 2, 0}, {1, 0, 3, 0}});
    ASSERT_TRUE(P.obj(0) && P.obj(1));
    reclog_clear();
    for (const char *m : c.sets)
        rt_send(P.obj(0), m);
    EXPECT_EQ(reclog_joined(), "") << "setting outputs nothing";
    rt_send(P.obj(1), "bang");
    EXPECT_EQ(reclog_joined(), *c.output ? std::string("b:") + c.output : "");
    P.free();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ValueShare, ::testing::Values(
    ValueCase{"", {"int 5"}, "int 5"},
    ValueCase{"", {}, ""},
    ValueCase{"1 2 3", {}, "list 1 2 3"},
    ValueCase{"1 2 3", {"float 2.5"}, "float 2.5"},
    ValueCase{"", {"symbol foo"}, "symbol foo"},
    ValueCase{"", {"foo 1 bar"}, "foo 1 bar"},
    ValueCase{"", {"list 1 x 2.5"}, "list 1 x 2.5"},
    ValueCase{"", {"int 1", "bar"}, "bar"}
));
// clang-format on

TEST(Value, SharedAcrossPatchersWhileAnyLives)
{
    std::string n = rt_fresh("val_life");
    RtPatch P = rt_build({"v " + n}, {});
    RtPatch Q = rt_build({"v " + n, "msgrec q"}, {{0, 0, 1, 0}});
    rt_send(P.obj(0), "int 7");
    reclog_clear();
    rt_send(Q.obj(0), "bang");
    EXPECT_EQ(reclog_joined(), "q:int 7");
    P.free();
    reclog_clear();
    rt_send(Q.obj(0), "bang");
    EXPECT_EQ(reclog_joined(), "q:int 7") << "the message stays while a value of the name lives";
    Q.free();
    EXPECT_EQ(gensym(n.c_str())->s_thing, nullptr) << "the last value takes the channel with it";
    RtPatch R = rt_build({"v " + n, "msgrec r"}, {{0, 0, 1, 0}});
    reclog_clear();
    rt_send(R.obj(0), "bang");
    EXPECT_EQ(reclog_joined(), "");
    R.free();
}

TEST(Value, AReceiverThatSetsTheValueDuringOutputReadsNoFreedAtoms)
{
    std::string n = rt_fresh("val_loop");
    // The recorder is connected first, so the second value (connected later) hears the output first and
    // replaces the shared atoms while the recorder is still to be served.
    RtPatch P = rt_build({"v " + n + " 1 2 3", "msgrec a", "t l", "v " + n}, {{0, 0, 1, 0}, {0, 0, 2, 0}});
    rt_connect(P.p, P.boxes[2], 0, P.boxes[3], 0);
    rt_send(P.obj(0), "list 1 2 3");
    reclog_clear();
    rt_send(P.obj(0), "bang");
    EXPECT_EQ(reclog_joined(), "a:list 1 2 3");
    P.free();
}

TEST(Value, CreationNeedsASymbolFirst)
{
    RtPatch P = rt_build({}, {});
    for (const char *text : {"v", "value 5", "v 2.5 x"}) {
        PostCapture cap;
        t_jbox *b = rt_box(P.p, text);
        std::string posted = cap.text();
        ASSERT_NE(b, nullptr);
        object *o = b->b_firstin;
        EXPECT_TRUE(!o || object_classname(o) == gensym("jbogus")) << text;
        EXPECT_NE(posted.find("value: new: missing or bad arguments"), std::string::npos) << text << posted;
    }
    P.free();
}

TEST(Value, AMessageLongerThanTheChannelHoldsIsCut)
{
    std::string n = rt_fresh("val_long");
    RtPatch P = rt_build({"v " + n, "msgrec a"}, {{0, 0, 1, 0}});
    std::vector<atom> av(32767);
    for (size_t i = 0; i < av.size(); i++)
        atom_setlong(&av[i], (t_atom_long)i);
    PostCapture cap;
    typedmess(P.obj(0), gensym("foo"), (short)av.size(), av.data());   // 32,768 atoms with the selector
    EXPECT_NE(cap.text().find("value: message longer than 32767 atoms, cut"), std::string::npos);
    reclog_clear();
    rt_send(P.obj(0), "bang");
    ASSERT_EQ(g_reclog.size(), 1u);
    std::istringstream words(g_reclog[0]);
    std::string w, last;
    long count = 0;
    while (words >> w) {
        count++;
        last = w;
    }
    EXPECT_EQ(count, 32767) << "a:foo and 32,766 numbers";
    EXPECT_EQ(last, "32765");
    P.free();
}

TEST(Value, Assistance)
{
    RtPatch P = rt_build({"v val_assist"}, {});
    EXPECT_EQ(rt_assist(P.boxes[0], 1, 0), "int or float Sets Value, bang Causes Output");
    EXPECT_EQ(rt_assist(P.boxes[0], 2, 0), "Value Shared by All value val_assist Objects");
    P.free();
}

TEST(Value, FixturePatcher)
{
    RtPatch P = rt_fixture("value.plixpat");
    ASSERT_TRUE(rt_objid(P, "v-1") && rt_objid(P, "v-2") && rt_objid(P, "v-3"));
    rt_send(rt_objid(P, "v-2"), "bang");
    rt_send(rt_objid(P, "v-3"), "bang");
    EXPECT_EQ(reclog_joined(), "two:list 1 2 3");
    reclog_clear();
    rt_send(rt_objid(P, "v-1"), "int 5");
    rt_send(rt_objid(P, "v-2"), "bang");
    rt_send(rt_objid(P, "v-1"), "bang");
    EXPECT_EQ(reclog_joined(), "two:int 5|one:int 5");
    P.free();
}

/* ---------------------------------------------------------------- pvar */

/* The patcher's name steps wait in the main-thread queue. */
void run_main_queue()
{
    for (int i = 0; i < 10; i++)
        sched_dequeue();
}

/* A knob: "t b i f" (outlets bang, int, float) that outputs when told; box 0 is the pvar under test, whose
   outlets feed recorders p0, p1. */
struct PvarRig {
    RtPatch P;
    PvarRig(const std::string &pvar, long outlets = 2)
    {
        std::vector<std::string> texts = {"t b i f", "t b i f", "msgrec p0", "msgrec p1"};
        P = rt_build(texts, {});
        // As after the patcher's load-bang: later names reach the patcher's clients.
        P.p->p_loadbangserial = 1;
        jbox_setname(P.boxes[0], gensym("knob"));
        run_main_queue();
        t_jbox *pv = rt_box(P.p, pvar, 10, 300);
        P.boxes.push_back(pv);
        for (long k = 0; k < outlets; k++)
            rt_connect(P.p, pv, k, P.boxes[(size_t)(2 + k)], 0);
        reclog_clear();
    }
    ~PvarRig() { P.free(); }
    t_jbox *knob() const { return P.boxes[0]; }
    t_jbox *other() const { return P.boxes[1]; }
    object *pvar() const { return P.boxes[4]->b_firstin; }
};

TEST(Pvar, ForwardsToTheNamedBoxAndCarriesItsOutlets)
{
    PvarRig r("pvar knob 2");
    ASSERT_NE(r.pvar(), nullptr);
    EXPECT_EQ(jbox_numoutlets(r.P.boxes[4]), 2);
    rt_send(r.pvar(), "int 3");
    EXPECT_EQ(reclog_joined(), "p1:int 3|p0:bang");
    reclog_clear();
    // The knob's own output appears too, whoever drives it.
    rt_send(r.knob()->b_firstin, "float 1.5");
    EXPECT_EQ(reclog_joined(), "p1:int 1|p0:bang");
    EXPECT_EQ(rt_assist(r.P.boxes[4], 1, 0), "Messages for Object knob (Connected)");
    EXPECT_EQ(rt_assist(r.P.boxes[4], 2, 1), "Object knob (Connected) output 2 (In Use)");
}

TEST(Pvar, FixturePatcher)
{
    RtPatch P = rt_fixture("pvar.plixpat");
    object *pv = rt_objid(P, "pvar");
    ASSERT_NE(pv, nullptr);
    rt_send(pv, "loadbang");   // as the load would: connects unless it already has
    reclog_clear();
    rt_send(pv, "int 3");
    EXPECT_EQ(reclog_joined(), "p1:int 3|p0:bang");
    P.free();
}

TEST(Pvar, FollowsRenamesAndLateNames)
{
    PvarRig r("pvar knob 2");
    jbox_setname(r.knob(), gensym("dial"));       // the name goes: disconnected at once
    rt_send(r.knob()->b_firstin, "int 4");
    rt_send(r.pvar(), "int 5");
    EXPECT_EQ(reclog_joined(), "") << "neither way passes any more";
    EXPECT_EQ(rt_assist(r.P.boxes[4], 1, 0), "Messages for Object knob (Disconnected)");
    EXPECT_EQ(rt_assist(r.P.boxes[4], 2, 0), "Object knob (Disconnected) output 1 (Not In Use)");

    jbox_setname(r.other(), gensym("knob"));      // another box takes the name
    run_main_queue();
    rt_send(r.pvar(), "int 6");
    rt_send(r.knob()->b_firstin, "int 7");
    EXPECT_EQ(reclog_joined(), "p1:int 6|p0:bang");

    reclog_clear();
    rt_send(r.pvar(), "setname dial");             // follow the first box again
    rt_send(r.knob()->b_firstin, "int 8");
    rt_send(r.other()->b_firstin, "int 9");
    EXPECT_EQ(reclog_joined(), "p1:int 8|p0:bang");
}

TEST(Pvar, APvarNamingItsOwnBoxForwardsNothingToItself)
{
    PvarRig r("pvar self 2");
    jbox_setname(r.P.boxes[4], gensym("self"));   // the pvar's own box takes the name it follows
    run_main_queue();
    rt_send(r.pvar(), "int 3");                    // would call itself without end
    EXPECT_EQ(reclog_joined(), "");
}

TEST(Pvar, TheDebugFlagTracesConnections)
{
    PvarRig r("pvar knob 2");
    short saved = g_plix_debug;
    g_plix_debug = 1;
    PostCapture cap;
    jbox_setname(r.other(), gensym("dial"));
    run_main_queue();
    rt_send(r.pvar(), "setname dial");
    std::string posted = cap.text();
    g_plix_debug = saved;
    size_t off = posted.find("disconnect knob\n"), on = posted.find("pvar_connect dial\n");
    EXPECT_NE(off, std::string::npos) << posted;
    EXPECT_NE(on, std::string::npos) << posted;
    EXPECT_LT(off, on) << posted;
}

TEST(Pvar, MadeBeforeItsBoxConnectsAtLoadbang)
{
    RtPatch P = rt_build({"pvar late 1", "msgrec p", "t i"}, {{0, 0, 1, 0}});
    object *pv = P.obj(0);
    ASSERT_NE(pv, nullptr);
    jbox_setname(P.boxes[2], gensym("late"));     // named before the load-bang: the patcher tells nobody yet
    run_main_queue();
    reclog_clear();
    rt_send(P.boxes[2]->b_firstin, "int 1");
    EXPECT_EQ(reclog_joined(), "");
    rt_send(pv, "loadbang");
    rt_send(P.boxes[2]->b_firstin, "int 2");
    EXPECT_EQ(reclog_joined(), "p:int 2");
    P.free();
}

TEST(Pvar, AFreedTargetIsForgottenThroughItsNotice)
{
    PvarRig r("pvar knob 2");
    object_free(r.knob());
    r.P.boxes[0] = nullptr;
    rt_send(r.pvar(), "int 3");                     // dropped silently
    EXPECT_EQ(reclog_joined(), "");
    EXPECT_EQ(rt_assist(r.P.boxes[4], 2, 0), "Object knob (Disconnected) output 1 (Not In Use)");
    // Another box given the name later is followed as usual.
    jbox_setname(r.other(), gensym("knob"));
    run_main_queue();
    rt_send(r.pvar(), "int 4");
    EXPECT_EQ(reclog_joined(), "p1:int 4|p0:bang");
}

TEST(Pvar, AFreedPvarLeavesItsTargetClean)
{
    PvarRig r("pvar knob 2");
    object_free(r.P.boxes[4]);
    r.P.boxes[4] = nullptr;
    rt_send(r.knob()->b_firstin, "int 1");          // the knob's outlets no longer lead to freed outlets
    EXPECT_EQ(reclog_joined(), "");
    object_free(r.knob());                           // and its notice finds no freed client
    r.P.boxes[0] = nullptr;
}

TEST(Pvar, OutletCounts)
{
    {
        PvarRig r("pvar", 1);
        EXPECT_EQ(jbox_numoutlets(r.P.boxes[4]), 1);
        rt_send(r.pvar(), "int 1");
        EXPECT_EQ(reclog_joined(), "") << "no name: nothing forwarded";
    }
    {
        PostCapture cap;
        PvarRig r("pvar knob -1", 0);
        EXPECT_NE(cap.text().find("error: pvar: bad outlet count argument"), std::string::npos);
        EXPECT_EQ(jbox_numoutlets(r.P.boxes[4]), 0);
        // Messages still reach the knob: its own outlets, tested through a recorder on them.
        rt_connect(r.P.p, r.knob(), 1, r.P.boxes[2], 0);
        rt_send(r.pvar(), "int 5");
        EXPECT_EQ(reclog_joined(), "p0:int 5");
    }
    {
        PvarRig r("pvar 3", 0);
        EXPECT_EQ(jbox_numoutlets(r.P.boxes[4]), 3);
    }
}

} // namespace
