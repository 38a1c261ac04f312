// send and receive in patchers: messages reach every receive of the name unchanged, in the channel's order;
// "set" moves, silences or keeps a receive; channels go with their last user; across schedulers delivery waits
// for the receiving scheduler and happens on its thread; preset forwarding; the context-menu items; the
// assistance texts and the inlet a receive shows.
#include <gtest/gtest.h>

#include "../routing_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "objects/objects.h"
#include "kernel/objects/classreg.h"
#include "kernel/containers/linklist.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

#include <string>
#include <thread>
#include <vector>

namespace {

// One row of the table: message is the text handed to rt_send, arrives is what a recorder must log
// after its own "a:" or "b:" prefix. The rows keep the type word, so "int -4" must come out as
// "int -4" and not as a bare number.
struct MessageCase {
    const char *message;
    const char *arrives;
};

class SendMessages : public ::testing::TestWithParam<MessageCase> {};

// Recorder a hangs on the receive made first and b on the one made second, so the order of the log
// shows the order of delivery. For "int -4" the whole log must be "b:int -4|a:int -4"; a lost,
// doubled or reordered delivery changes that string.
TEST_P(SendMessages, ArriveUnchangedAtEveryReceiveNewestFirst)
{
    const MessageCase &c = GetParam();
    std::string n = rt_fresh("sr_msg");
    RtPatch P = rt_build({"s " + n, "r " + n, "r " + n, "msgrec a", "msgrec b", "receive " + n + "x"},
                       {{1, 0, 3, 0}, {2, 0, 4, 0}});
    ASSERT_NE(P.obj(0), nullptr);
    reclog_clear();
    rt_send(P.obj(0), c.message);
    std::string b = std::string("b:") + c.arrives, a = std::string("a:") + c.arrives;
    EXPECT_EQ(reclog_joined(), b + "|" + a);
    P.free();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SendMessages, ::testing::Values(
    MessageCase{"bang", "bang"},
    MessageCase{"int -4", "int -4"},
    MessageCase{"float 2.5", "float 2.5"},
    MessageCase{"list 1 x 2.5", "list 1 x 2.5"},
    MessageCase{"foo 1 bar", "foo 1 bar"},
    MessageCase{"symbol hi", "symbol hi"}
));
// clang-format on

TEST(SendReceive, OnlyAReceiveWithoutANameShowsAnInlet)
{
    std::string n = rt_fresh("sr_inlet");
    RtPatch P = rt_build({"r " + n, "r", "s " + n, "receive"}, {});
    // Expected counts by box, in the order of the texts above: named receive, bare receive, send,
    // bare "receive". Only the named receive has no inlet, and only the send has no outlet.
    const long inlets[] = {0, 1, 1, 1}, outlets[] = {1, 1, 0, 1};
    for (size_t k = 0; k < 4; k++) {
        ASSERT_NE(P.obj(k), nullptr) << k;
        EXPECT_EQ(jbox_numinlets(P.boxes[k]), inlets[k]) << k;
        EXPECT_EQ(jbox_numoutlets(P.boxes[k]), outlets[k]) << k;
    }
    P.free();
}

// One receive is led through every kind of "set" while both sends keep sending numbered ints, so
// the number in the log tells which step let a message through or lost it.
TEST(SendReceive, SetMovesSilencesOrKeepsTheReceive)
{
    std::string a = rt_fresh("sr_set_a"), b = rt_fresh("sr_set_b"), taken = rt_fresh("sr_set_taken");
    RtPatch P = rt_build({"s " + a, "s " + b, "r", "msgrec r"}, {{2, 0, 3, 0}});
    // A channel lives in the s_thing of its name's symbol. Putting the patcher there occupies the
    // name, which is what the refused "set" further down runs into.
    gensym(taken.c_str())->s_thing = (object *)P.p;   // the name belongs to something that is no channel
    object *sa = P.obj(0), *sb = P.obj(1), *r = P.obj(2);
    ASSERT_TRUE(sa && sb && r);
    reclog_clear();
    rt_send(sa, "int 1");                               // not attached yet
    rt_send(r, "set " + a);
    rt_send(sa, "int 2");
    // If the repeated name attached the receive a second time, the next int would be logged twice.
    rt_send(r, "set " + a);                             // the same name: nothing changes
    rt_send(sa, "int 3");
    {
        PostCapture cap;
        rt_send(r, "set " + taken);                     // refused: the old name stays
        EXPECT_NE(cap.text().find("error: " + taken + ": already exists"), std::string::npos);
    }
    // Still arrives through the first name, which shows that the refused "set" did not detach the
    // receive on its way to failing.
    rt_send(sa, "int 4");
    rt_send(r, "set " + b);
    rt_send(sa, "int 5");
    rt_send(sb, "int 6");
    rt_send(r, "set");                                  // silenced
    rt_send(sb, "int 7");
    // The missing numbers matter as much as the logged ones: 1 came before any name, 5 went to the
    // name already left, and 7 came after the silencing.
    EXPECT_EQ(reclog_joined(), "r:int 2|r:int 3|r:int 4|r:int 6");
    EXPECT_EQ(rt_assist(P.boxes[2], 1, 0), "set Changes Receive Source (currently not assigned)");
    // The symbol outlives the patcher, so the borrowed pointer has to go before P.free(), or the
    // name would lead to freed memory.
    gensym(taken.c_str())->s_thing = nullptr;
    P.free();
}

TEST(SendReceive, TheLastUserFreesTheChannelAndANewSendMakesAnother)
{
    std::string n = rt_fresh("sr_life");
    symbol *name = gensym(n.c_str());
    RtPatch P = rt_build({"s " + n, "r " + n}, {});
    ASSERT_NE(name->s_thing, nullptr);
    // Kept only to compare addresses: the channel must be the very same object after the send is
    // gone, not one made anew for the receive.
    object *chan = name->s_thing;
    object_free(P.boxes[0]);
    EXPECT_EQ(name->s_thing, chan) << "the receive still holds it";
    object_free(P.boxes[1]);
    EXPECT_EQ(name->s_thing, nullptr);
    P.free();
    // The same name is used again on purpose, now that its s_thing is null: a new channel must be
    // made and must deliver like the first.
    RtPatch Q = rt_build({"s " + n, "r " + n, "msgrec q"}, {{1, 0, 2, 0}});
    reclog_clear();
    rt_send(Q.obj(0), "int 9");
    EXPECT_EQ(reclog_joined(), "q:int 9");
    Q.free();
    EXPECT_EQ(name->s_thing, nullptr);
}

TEST(SendReceive, ANameHeldByAnotherKindOfObjectMakesNoObject)
{
    std::string n = rt_fresh("sr_taken");
    RtPatch P = rt_build({}, {});
    // The name has to be occupied before the boxes are made, because it is their creation that
    // must fail.
    gensym(n.c_str())->s_thing = (object *)P.p;
    PostCapture cap;
    // Send, receive and value all look for their shared object under the same symbol, so each of
    // the three is tried on the occupied name.
    t_jbox *s = rt_box(P.p, "s " + n), *r = rt_box(P.p, "r " + n), *v = rt_box(P.p, "v " + n);
    std::string posted = cap.text();
    for (t_jbox *b : {s, r, v}) {
        ASSERT_NE(b, nullptr);
        object *o = b->b_firstin;
        // A failed box may hold no object or a "jbogus" one, and both pass. The failure text reads
        // the class name of o without a check, which works because it is evaluated only when the
        // expectation fails, and a null o makes it hold.
        EXPECT_TRUE(!o || object_classname(o) == gensym("jbogus")) << object_classname(o)->s_name;
    }
    EXPECT_NE(posted.find("error: " + n + ": already exists"), std::string::npos) << posted;
    gensym(n.c_str())->s_thing = nullptr;
    P.free();
}

TEST(SendReceive, SendNeedsASymbolName)
{
    RtPatch P = rt_build({}, {});
    // The three ways to lack a symbol: no argument, an int and a float.
    for (const char *text : {"s", "send 5", "s 2.5"}) {
        PostCapture cap;
        t_jbox *b = rt_box(P.p, text);
        cap.text();
        ASSERT_NE(b, nullptr) << text;
        object *o = b->b_firstin;
        EXPECT_TRUE(!o || object_classname(o) == gensym("jbogus")) << text;
    }
    P.free();
}

// Looks up the scheduler stored with the patcher under "#S". The result is null when nothing is
// found, so callers check it; they use the pointer without freeing it.
t_scheduler *scheduler_of(t_jpatcher *p)
{
    object *s = nullptr;
    object_obex_lookup(p, gensym("#S"), &s);
    return (t_scheduler *)s;
}

TEST(SendReceive, AcrossSchedulersTheReceivingSchedulerDeliversOnItsOwnThread)
{
    std::string n = rt_fresh("sr_cross");
    RtPatch A = rt_build({"s " + n}, {});
    // One receive named from the start, one attached later by "set": both belong to B's scheduler.
    RtPatch B = rt_build({"r " + n, "msgrec b", "r", "msgrec late"}, {{0, 0, 1, 0}, {2, 0, 3, 0}});
    rt_send(B.obj(2), "set " + n);
    t_scheduler *sa = scheduler_of(A.p), *sb = scheduler_of(B.p);
    ASSERT_TRUE(sa && sb && sa != sb);
    scheduler_chaintoglobal(sa, 0);
    scheduler_chaintoglobal(sb, 0);
    // Both schedulers start from the same time, so the sender's time 500 can be compared directly
    // with the times up to which B is run below.
    scheduler_settime(sa, 100);
    scheduler_settime(sb, 100);
    reclog_clear();

    // The send runs from a clock of A's scheduler, on A's thread, at A's time 500.
    object *send = A.obj(0);
    std::thread([&] {
        // The unary plus turns the lambda into a plain function pointer for the clock. That needs
        // a lambda without captures, so the send comes in as the clock's argument instead.
        t_clock *c = clock_new_withscheduler(send, PLIX_METHOD(+[](object *s) { rt_send(s, "int 5"); }), sa);
        clock_fset(c, 500);
        scheduler_run(sa, 500);
        // Freed on the same thread once scheduler_run has fired it. The join that follows ends all
        // work on that thread before the log is read.
        clock_free(c);
    }).join();
    EXPECT_EQ(reclog_joined(), "") << "nothing arrives before B's scheduler runs";

    // B is run in two steps around the sender's time: up to 400 the message stamped 500 must still
    // wait, and the run up to 1000 passes 500 and lets it out.
    std::thread([&] { scheduler_run(sb, 400); }).join();
    EXPECT_EQ(reclog_joined(), "") << "B delivers at the sender's time, not before";
    std::thread([&] { scheduler_run(sb, 1000); }).join();
    std::string log = reclog_joined();
    EXPECT_TRUE(log == "late:int 5|b:int 5" || log == "b:int 5|late:int 5") << log;
    // g_reclog_main holds a flag for each logged message, true when it was recorded on the main
    // thread.
    for (bool onmain : g_reclog_main)
        EXPECT_FALSE(onmain) << "delivered on the receiving scheduler's thread";

    // From the main thread no scheduler is crossed: at once.
    reclog_clear();
    rt_send(send, "int 6");
    // Both receives have logged before rt_send returned, as neither scheduler is run in between.
    EXPECT_EQ(g_reclog.size(), 2u);
    B.free();
    A.free();
}

// The buffer in the s_thing of "_preset" is where preset messages are collected. The test installs
// its own there, sends "preset" through the channel to two recorders that answer it, and then
// checks that each answer ended up in that buffer under the send's name.
TEST(SendReceive, PresetForwardingRenamesTheCollectedMessagesAfterTheSend)
{
    std::string n = rt_fresh("sr_preset");
    RtPatch P = rt_build({"s " + n, "r " + n, "msgrec one", "msgrec big"}, {{1, 0, 2, 0}, {1, 0, 3, 0}});
    object *send = P.obj(0);
    ASSERT_NE(send, nullptr);
    symbol *key = gensym("_preset");
    object *saved = key->s_thing;
    t_binbuf *prev = binbuf_new();
    key->s_thing = (object *)prev;
    PostCapture cap;
    rt_send(send, "preset");
    std::string posted = cap.text();
    EXPECT_EQ(key->s_thing, (object *)prev) << "the previous buffer is back";

    // Messages of the previous buffer: atoms up to each semicolon.
    std::vector<std::vector<atom>> msgs(1);
    long ti = 0, di = 0;
    atom a;
    // ti and di are the read position, which binbuf_getatom moves along until it returns nonzero
    // at the end. A semicolon opens the next message, so two messages that both end in one leave a
    // third, empty entry, which is dropped below.
    while (binbuf_getatom(prev, &ti, &di, &a) == 0) {
        if (a.a_type == A_SEMI)
            msgs.emplace_back();
        else
            msgs.back().push_back(a);
    }
    if (msgs.back().empty())
        msgs.pop_back();
    ASSERT_EQ(msgs.size(), 2u);
    for (auto &m : msgs) {
        // Atoms 0 to 2 are read from here on: the object, the word "send", then the recorder's own
        // message.
        ASSERT_GE(m.size(), 3u);
        EXPECT_EQ(atom_getobj(&m[0]), (void *)send);
        EXPECT_EQ(atom_getsym(&m[1]), gensym("send"));
    }
    // The 303-atom message was cut to 256 and the cut was said.
    size_t big = atom_getsym(&msgs[0][2]) == gensym("big") ? 0 : 1;
    // The 256 count includes the object and "send" at the front. The order of the two answers is
    // left open, so the long one is found by its third atom and the short one is at 1 - big.
    EXPECT_EQ(msgs[big].size(), 256u);
    EXPECT_EQ(msgs[1 - big].size(), 3u);
    EXPECT_NE(posted.find("send: preset message longer than 256 atoms, cut"), std::string::npos) << posted;
    // The old buffer goes back before prev is freed, so the symbol does not point at freed memory.
    key->s_thing = saved;
    object_free(prev);
    P.free();
}

typedef void (*enumerate_fn)(object *, long *, symbol ***);

std::vector<std::string> menu_items(object *o)
{
    auto fn = (enumerate_fn)(void (*)(void))zgetfn(o, gensym("objectspecific_enumerate"));
    if (!fn)
        return {"<none>"};
    long count = 0;
    symbol **items = nullptr;
    fn(o, &count, &items);
    std::vector<std::string> out;
    for (long i = 0; i < count; i++)
        out.push_back(items[i]->s_name);
    // The array belongs to the caller and is freed here; the symbols in it are not.
    sysmem_freeptr(items);
    return out;
}

TEST(SendReceive, ContextMenuOffersThePartnerAndCutsLongNamesSafely)
{
    std::string n = rt_fresh("sr_menu");
    std::string longname(700, 'n');
    RtPatch P = rt_build({"s " + n, "r " + n, "r", "s " + longname}, {});
    EXPECT_EQ(menu_items(P.obj(0)), std::vector<std::string>{"Create receive " + n});
    EXPECT_EQ(menu_items(P.obj(1)), std::vector<std::string>{"Create send " + n});
    EXPECT_EQ(menu_items(P.obj(2)), std::vector<std::string>{});
    PostCapture cap;
    std::vector<std::string> cut = menu_items(P.obj(3));
    std::string posted = cap.text();
    ASSERT_EQ(cut.size(), 1u);
    // The full text would have 715 characters, 15 for "Create receive " and 700 for the name. At
    // 511 the prefix is whole and 496 characters of the name remain.
    EXPECT_EQ(cut[0].size(), 511u);
    EXPECT_EQ(cut[0].compare(0, 15, "Create receive "), 0);
    EXPECT_NE(posted.find("send: channel name too long"), std::string::npos) << posted;
    P.free();
}

TEST(SendReceive, DoubleClickIsLabelledAndCheckinAnswersZero)
{
    std::string n = rt_fresh("sr_label");
    RtPatch P = rt_build({"s " + n, "r " + n}, {});
    for (size_t k = 0; k < 2; k++) {
        // The label is an attribute of the method object in the class, not of the single send or
        // receive.
        object *mo = class_getmethod_object(object_class(P.obj(k)), gensym("dblclick"));
        ASSERT_NE(mo, nullptr) << k;
        EXPECT_EQ(object_attr_getsym(mo, gensym("label")), gensym("Show Others")) << k;
    }
    // zgetfn returns an untyped function, so this type must match the real signature of the method
    // before it is called.
    typedef long (*checkin_fn)(object *);
    auto fn = (checkin_fn)(void (*)(void))zgetfn(P.obj(0), gensym("checkin"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(P.obj(0)), 0);
    P.free();
}

TEST(SendReceive, FixturePatcher)
{
    bool byfile = false;
    RtPatch P = rt_fixture("sendreceive.plixpat", &byfile);
    ASSERT_NE(P.p, nullptr);
    object *send = rt_objid(P, "send");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(jbox_numinlets(rt_boxid(P, "recv-a")), 0);
    EXPECT_EQ(jbox_numinlets(rt_boxid(P, "recv-none")), 1);
    rt_send(send, "foo 1 2.5");
    // Both receives of the name, in the channel's order (the one connected last first); nobody else.
    std::string log = reclog_joined();
    EXPECT_TRUE(log == "b:foo 1 2.5|a:foo 1 2.5" || log == "a:foo 1 2.5|b:foo 1 2.5") << log;
    reclog_clear();
    // "set" gives the unnamed receive the channel's name, so the next message has three listeners.
    // It attached last and must therefore be first in the log.
    rt_send(rt_objid(P, "recv-none"), "set fx_chan");
    rt_send(send, "int 3");
    EXPECT_EQ(g_reclog.size(), 3u);
    EXPECT_EQ(g_reclog.front(), "none:int 3") << "the receive attached last hears first";
    EXPECT_EQ(rt_assist(rt_boxid(P, "recv-other"), 2, 0), "Message Received from send fx_other");
    P.free();
    EXPECT_EQ(gensym("fx_chan")->s_thing, nullptr);
}

TEST(SendReceive, SetFromAnotherThreadWaitsForTheMainThread)
{
    std::string n = rt_fresh("sr_setthread");
    RtPatch P = rt_build({"s " + n, "r", "msgrec r"}, {{1, 0, 2, 0}});
    object *r = P.obj(1);
    // The join proves that the "set" has been sent, so the silence after "int 1" comes from the
    // change waiting and not from a thread that is still running.
    std::thread([&] { rt_send(r, "set " + n); }).join();
    reclog_clear();
    rt_send(P.obj(0), "int 1");
    EXPECT_EQ(reclog_joined(), "") << "not attached before the main thread runs the change";
    for (int i = 0; i < 10; i++)
        sched_dequeue();
    rt_send(P.obj(0), "int 2");
    // The log was not cleared since "int 1", so this also shows that the early message is not
    // delivered late.
    EXPECT_EQ(reclog_joined(), "r:int 2");
    P.free();
}

// The smallest possible stand-alone object: it has only the header, as the handler keeps no state
// of its own.
struct t_rtdevice {
    object ob;
};

// Writes into the same log as the recorders, which makes the order of delivery and notice visible.
// Only the number of atoms is logged, so "foo 1 2" appears as "foo 2".
void *rtdevice_handlesend(t_rtdevice *, symbol *name, symbol *s, long ac, atom *)
{
    g_reclog.push_back(std::string("device:") + name->s_name + " " + s->s_name + " " + std::to_string(ac));
    return nullptr;
}

TEST(SendReceive, ASendInADevicePatcherTellsTheDeviceAfterDelivering)
{
    // The static initialiser registers the class once per process, even if the test is repeated.
    static plixclass *c = [] {
        plixclass *k = class_new("rt_device", nullptr, nullptr, (long)sizeof(t_rtdevice), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(rtdevice_handlesend), "handlesend", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    std::string n = rt_fresh("sr_device");
    RtPatch P = rt_build({}, {});
    auto *dev = (t_rtdevice *)object_alloc(c);
    // The device is in place before the send is made, and it is stored as a reference, so the test
    // frees it itself, after the patcher that refers to it.
    object_obex_storeflags(P.p, gensym("##plugdevice##"), &dev->ob, OBJ_FLAG_REF);
    P.boxes = {rt_box(P.p, "s " + n), rt_box(P.p, "r " + n), rt_box(P.p, "msgrec r")};
    rt_connect(P.p, P.boxes[1], 0, P.boxes[2], 0);
    reclog_clear();
    rt_send(P.obj(0), "foo 1 2");
    EXPECT_EQ(reclog_joined(), "r:foo 1 2|device:" + n + " foo 2");
    P.free();
    object_free(dev);
}

// Translates just one of the two menu texts. Null means no translation, and the %s must stay in
// the new text because the channel name is filled in there.
const char *rt_translate(const char *format)
{
    return std::string(format) == "Create receive %s" ? "Make a receive for %s" : nullptr;
}

TEST(SendReceive, MenuTextsPassThroughTheTranslationSeam)
{
    std::string n = rt_fresh("sr_tr");
    RtPatch P = rt_build({"s " + n, "r " + n}, {});
    g_sendreceive_seams.translate = rt_translate;
    std::vector<std::string> s = menu_items(P.obj(0)), r = menu_items(P.obj(1));
    // The seam is global, so the default is put back right after the two calls, before any check,
    // and later tests see the usual texts.
    g_sendreceive_seams.translate = g_sendreceive_seams_defaults.translate;
    EXPECT_EQ(s, std::vector<std::string>{"Make a receive for " + n});
    EXPECT_EQ(r, std::vector<std::string>{"Create send " + n}) << "no translation: the text as it is";
    P.free();
}

class SendAssist : public ::testing::TestWithParam<RtAssistCase> {};

// Kind 1 asks for an inlet's text and kind 2 for an outlet's. Without a name the inlet says "not
// assigned", while the outlet text simply ends after "send ", with the space kept.
TEST_P(SendAssist, Label)
{
    const RtAssistCase &c = GetParam();
    RtPatch P = rt_build({c.text}, {});
    ASSERT_NE(P.obj(0), nullptr) << c.text;
    EXPECT_EQ(rt_assist(P.boxes[0], c.kind, c.index), c.label);
    P.free();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, SendAssist, ::testing::Values(
    RtAssistCase{"s sr_assist", 1, 0, "Message to Send to receive sr_assist"},
    RtAssistCase{"r sr_assist", 1, 0, "set Changes Receive Source (currently sr_assist)"},
    RtAssistCase{"r sr_assist", 2, 0, "Message Received from send sr_assist"},
    RtAssistCase{"r", 1, 0, "set Changes Receive Source (currently not assigned)"},
    RtAssistCase{"r", 2, 0, "Message Received from send "}
));
// clang-format on

} // namespace
