// Inlets: numbering and lookup, typed forwarding with its error texts, the connect check, and the carried
// extra table travelling with the first entry of the list.
#include <gtest/gtest.h>

#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/ports/inlet.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/symbol.h"
#include "kernel/objcore_helper.h"
#include "kernel/ports_helper.h"

namespace {

// Each test drives inlets created on a fresh receiver, x, and reads the outcome from two places:
// deliveries land in the global g_portlog, which portlog_joined() returns as one "|"-separated
// string, and error texts are caught by a PostCapture while it is in scope. The cases cover
// numbering, typed refusal, the connect check, redirection, connection entries and the carried
// table. TearDown frees only x, so a test that makes a second receiver or a list entry frees it
// itself.
class Inlets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is global and outlives a test, so lines left by an earlier case would otherwise
        // show up in this one's comparison.
        g_portlog.clear();
        x = portrecv_new("X");
    }
    void TearDown() override { freeobject(&x->ob); }
    portrecv *x;
};

TEST_F(Inlets, NumberedRightToLeft)
{
    // Creation order matters: the inlet made last sits at position 1, so the one meant as inlet 2
    // is made first. The object itself answers as inlet 0, which is why two inlets give a count of
    // 3.
    t_inlet *two = intin(x, 2);
    t_inlet *one = intin(x, 1);
    EXPECT_EQ(inlet_nth(&x->ob, 0), &x->ob);
    EXPECT_EQ(inlet_nth(&x->ob, 1), one);
    EXPECT_EQ(inlet_nth(&x->ob, 2), two);
    EXPECT_EQ(inlet_nth(&x->ob, 3), nullptr);
    EXPECT_EQ(inlet_count(&x->ob), 3);
    inlet_int(one, 5);
    inlet_int(two, 6);
    EXPECT_EQ(portlog_joined(), "X:in1 5|X:in2 6");
    PostCapture cap;
    EXPECT_EQ(intin(x, 10), nullptr);
    std::string t = cap.text();
    EXPECT_NE(t.find("- external object error:"), std::string::npos);
    EXPECT_NE(t.find("inlet 10 out of range"), std::string::npos);
}

TEST_F(Inlets, TypedInletsForwardTheirMessageAndRefuseOthers)
{
    t_inlet *set = inlet4(x, x, "set", "anything"); // typed "set", calling the receiver's "anything"
    atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = 1;
    inlet_anything(set, gensym("set"), 1, &a);
    EXPECT_EQ(portlog_joined(), "X:set 1");
    struct row {
        std::function<void()> send;
        const char *text;
    } rows[] = {
        {[&] { inlet_anything(set, gensym("clear"), 0, nullptr); }, "inlet: wrong message or type"},
        {[&] { inlet_bang(set); }, "inlet: bang: wrong message set"},
        {[&] { inlet_int(set, 1); }, "inlet: int: wrong message or type set"},
        {[&] { inlet_float(set, 1); }, "inlet: float: wrong message or type set"},
        {[&] { inlet_list(set, gensym("list"), 1, &a); }, "inlet: list: wrong message or type"},
    };
    // A new capture for each row keeps an error from one send from satisfying the check of the
    // next.
    for (auto &r : rows) {
        PostCapture cap;
        r.send();
        EXPECT_NE(cap.text().find(r.text), std::string::npos) << r.text;
    }
}

TEST_F(Inlets, CheckinTable)
{
    t_inlet *i = intin(x, 1);
    t_inlet *f = floatin(x, 1);
    t_inlet *set = inlet4(x, x, "set", "set");
    t_inlet *open = inlet_new(x, nullptr);
    struct row {
        t_inlet *in;
        const char *type;
        // 0 means the inlet takes the message, 1 that it refuses: an int inlet takes "float" and
        // "list" but not "set".
        long expect;
    } rows[] = {
        {i, "int", 0}, {i, "float", 0}, {i, "list", 0}, {i, "set", 1}, {f, "int", 0},
        {f, "list", 0}, {set, "set", 0}, {set, "list", 1}, {set, "int", 1}, {open, "anything", 0},
    };
    for (auto &r : rows)
        EXPECT_EQ(inlet_checkin(r.in, gensym(r.type)), r.expect) << r.type;
}

TEST_F(Inlets, UntypedInletPassesEverythingToItsReceiver)
{
    portrecv *other = portrecv_new("O");
    t_inlet *in = inlet_new(x, nullptr);
    inlet_to(in, &other->ob);
    atom a;
    a.a_type = A_FLOAT;
    a.a_w.w_float = 0.5;
    inlet_bang(in);
    inlet_int(in, 2);
    inlet_float(in, 0.25);
    inlet_list(in, gensym("list"), 1, &a);
    inlet_anything(in, gensym("hello"), 1, &a);
    // Clearing the receiver also drops the pointer to other before it is freed below.
    inlet_to(in, nullptr);
    inlet_bang(in); // no receiver: nothing
    EXPECT_EQ(portlog_joined(), "O:bang|O:int 2|O:float 0.25|O:list 0.5|O:hello 0.5");
    freeobject(&other->ob);
}

TEST_F(Inlets, RegistrationsFollowConnections)
{
    portrecv *src = portrecv_new("S");
    t_inlet *in = intin(x, 1);
    t_outlet *o = intout(src);
    ASSERT_EQ(outlet_add(o, reinterpret_cast<object *>(in)), 0);
    ASSERT_NE(in->i_connected, nullptr);
    // The entry's d_method field holds the sending outlet, not a function, hence the cast.
    EXPECT_EQ(in->i_connected->d_method, reinterpret_cast<method>(o));
    outlet_rm(o, reinterpret_cast<object *>(in));
    EXPECT_EQ(in->i_connected, nullptr);
    PostCapture cap;
    // With a null entry the call is a disconnect, and the outlet has already been removed.
    inlet_notify(in, o, nullptr);
    t_dll *entry = dll_new(nullptr);
    // src is a receiver posing as an outlet. The refused entry is not linked into the inlet, so
    // the test still has to free it.
    inlet_notify(in, reinterpret_cast<t_outlet *>(src), entry);
    std::string t = cap.text();
    EXPECT_NE(t.find("disconnect: not in inlet"), std::string::npos);
    EXPECT_NE(t.find("inlet: can only be connected to outlets"), std::string::npos);
    EXPECT_EQ(in->i_connected, nullptr);
    freeobject(&entry->d_ob);
    freeobject(&src->ob);
}

TEST_F(Inlets, CarriedExtraTableMovesToAContainerWhenTheLastInletGoes)
{
    t_inlet *in = inlet_new(x, nullptr);
    t_hashtab *table = hashtab_new(0);
    in->i_obex = &table->ob;
    t_inlet *front = inlet_new(x, nullptr); // takes the table over from the old head
    EXPECT_EQ(front->i_obex, &table->ob);
    EXPECT_EQ(in->i_obex, nullptr);
    inlet_delete(in);
    EXPECT_EQ(inlet_count(&x->ob), 2);
    inlet_delete(front);
    // The count drops from 2 to 0, not 1: without a real inlet the object no longer counts as
    // inlet 0, though o_inlet still points to the container holding the table.
    EXPECT_EQ(inlet_count(&x->ob), 0);
    EXPECT_EQ(inlet_nth(&x->ob, 0), nullptr);
    ASSERT_NE(x->ob.o_inlet, nullptr);
    EXPECT_EQ(x->ob.o_inlet->i_obex, &table->ob);
    t_inlet *again = intin(x, 1); // a new head takes the table and frees the container
    EXPECT_EQ(again->i_obex, &table->ob);
    EXPECT_EQ(again->i_next, nullptr);
    EXPECT_EQ(inlet_count(&x->ob), 2);
}

TEST_F(Inlets, StdinletinfoMarksAllButTheLeftmostCold)
{
    char cold = 0;
    // Index 0 is asked while cold is still 0, so the check holds whether the call writes 0 or
    // leaves the byte alone.
    stdinletinfo(&x->ob, nullptr, 0, &cold);
    EXPECT_EQ(cold, 0);
    stdinletinfo(&x->ob, nullptr, 2, &cold);
    EXPECT_EQ(cold, 1);
}

} // namespace
