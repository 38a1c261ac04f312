// thispatcher and pcontrol: messages reach the patcher (renamed where the patcher's vocabulary differs) and its
// answers leave through thispatcher's outlets; messages that can free the patcher wait for the main-thread
// queue, others run at once on the main thread and wait when sent from elsewhere; "#Q" follows the newest
// thispatcher; the saved lines; pcontrol's queued work ignores ordinary objects; the assistance texts.
#include <gtest/gtest.h>

#include "objects/objects_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/containers/linklist.h"
#include "objects/objects.h"
#include "patcher/patcher_document.h"

#include <string>
#include <thread>

namespace {

/* Stands in for the patcher: every message it handles is logged as "patcher <selector> <atoms>", then
** answered through the two output slots, found by their symbols as plug-ins find them. */
typedef struct _fakepatcher {
    object f_ob;
} t_fakepatcher;

plixclass *s_fake_class = nullptr;

void fake_anything(t_fakepatcher *, symbol *s, long ac, atom *av)
{
    std::string line = std::string("patcher ") + s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + std::to_string(atom_getfloat(av + i)).substr(0, 3);
    rec_log().push_back(line);
    auto **left = (t_outlet **)gensym("g_thispatcher_out")->s_thing;
    auto **right = (t_outlet **)gensym("g_thispatcher_out2")->s_thing;
    if (left && *left)
        outlet_anything(*left, gensym("answer"), 0, nullptr);
    if (right && *right)
        outlet_anything(*right, gensym("path"), 0, nullptr);
}

/* A thispatcher made while "#P" is the stand-in, with its outlets to recorders "tl" and "tr". */
struct Scripted {
    t_jpatcher *holderl = nullptr, *holderr = nullptr;
    object *fake = nullptr;
    object *tp = nullptr;

    Scripted()
    {
        if (!s_fake_class) {
            s_fake_class = class_new("tp_fakepatcher", nullptr, nullptr, (long)sizeof(t_fakepatcher), nullptr, 0);
            class_addmethod(s_fake_class, PLIX_METHOD(fake_anything), "anything", A_GIMME, 0);
            class_register(gensym("nobox"), s_fake_class);
        }
        fake = (object *)object_alloc(s_fake_class);
        t_jbox *rl = nullptr, *rr = nullptr;
        holderl = single_box_patcher("testrec tl", &rl);
        holderr = single_box_patcher("testrec tr", &rr);
        object *saved = gensym("#P")->s_thing;
        gensym("#P")->s_thing = fake;
        tp = (object *)newinstance(gensym("thispatcher"), 0, nullptr);
        gensym("#P")->s_thing = saved;
        if (tp && rl && rr) {
            outlet_add(outlet_nth(tp, 0), jbox_getobject(rl));
            outlet_add(outlet_nth(tp, 1), jbox_getobject(rr));
        }
        rec_clear();
    }
    ~Scripted()
    {
        drain_scheduler();
        if (tp)
            object_free(tp);
        object_free(fake);
        object_free(holderl);
        object_free(holderr);
        rec_clear();
    }
};

TEST(Thispatcher, MessagesReachThePatcherAndBgcolorIsRenamed)
{
    Scripted s;
    ASSERT_NE(s.tp, nullptr);
    send_text(s.tp, 0, "bgcolor 1. 0. 0.");
    send_text(s.tp, 0, "dirty");
    EXPECT_EQ(rec_take(), "patcher locked_bgcolor 1.0 0.0 0.0 | tl answer | tr path | patcher dirty | tl answer | tr path");
}

TEST(Thispatcher, AnswersLeaveThroughItsOutletsOnlyDuringItsMessage)
{
    Scripted s;
    ASSERT_NE(s.tp, nullptr);
    send_text(s.tp, 0, "front");
    EXPECT_EQ(rec_take(), "patcher front | tl answer | tr path");
    EXPECT_EQ(g_thispatcher_out, nullptr);
    EXPECT_EQ(g_thispatcher_out2, nullptr);
    // Asked directly, the patcher finds no outlet to answer through.
    typedmess(s.fake, gensym("front"), 0, nullptr);
    EXPECT_EQ(rec_take(), "patcher front");
}

TEST(Thispatcher, ClosingWaitsForTheQueueWhileOtherMessagesRunAtOnce)
{
    Scripted s;
    ASSERT_NE(s.tp, nullptr);
    send_text(s.tp, 0, "end");   // not the object a patcher file being read addresses: "window" waits too
    for (const char *m : {"wclose", "replace", "patcher", "window", "front"})
        send_text(s.tp, 0, m);
    EXPECT_EQ(rec_take(), "patcher front | tl answer | tr path");
    drain_scheduler();
    EXPECT_EQ(rec_take(), "patcher wclose | tl answer | tr path | patcher replace | tl answer | tr path | patcher patcher | tl answer | tr path | patcher window | tl answer | tr path");
}

TEST(Thispatcher, WindowRunsAtOnceForTheObjectBoundToPoundQ)
{
    Scripted s;
    ASSERT_NE(s.tp, nullptr);
    EXPECT_EQ(gensym("#Q")->s_thing, s.tp);
    send_text(s.tp, 0, "window");
    EXPECT_EQ(rec_take(), "patcher window | tl answer | tr path");
    send_text(s.tp, 0, "end");
    send_text(s.tp, 0, "window");
    EXPECT_EQ(rec_take(), "");
    drain_scheduler();
    EXPECT_EQ(rec_take(), "patcher window | tl answer | tr path");
}

TEST(Thispatcher, MessagesFromAnotherThreadWaitForTheMainThread)
{
    Scripted s;
    ASSERT_NE(s.tp, nullptr);
    object *tp = s.tp;
    std::thread t([tp] { typedmess(tp, gensym("front"), 0, nullptr); });
    t.join();
    EXPECT_EQ(rec_take(), "");
    drain_scheduler();
    EXPECT_EQ(rec_take(), "patcher front | tl answer | tr path");
}

TEST(Thispatcher, PoundQFollowsTheNewestUntilEndOrFree)
{
    symbol *q = gensym("#Q");
    object *a = (object *)newinstance(gensym("thispatcher"), 0, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(q->s_thing, a);
    object *b = (object *)newinstance(gensym("thispatcher"), 0, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(q->s_thing, b);
    typedmess(a, gensym("end"), 0, nullptr);   // not the bound one: the binding stays
    EXPECT_EQ(q->s_thing, b);
    typedmess(b, gensym("end"), 0, nullptr);
    EXPECT_EQ(q->s_thing, nullptr);
    object *c = (object *)newinstance(gensym("thispatcher"), 0, nullptr);
    object_free(c);
    EXPECT_EQ(q->s_thing, nullptr);   // never left pointing at a freed object
    object_free(a);
    object_free(b);
}

// "#Q" is the main thread's: a thispatcher ended or freed on another thread leaves it to the main thread's queue
// (run under the thread sanitizer: the other thread must not touch it), and a late unbinding leaves a later
// binding alone.
TEST(Thispatcher, EndedOrFreedOnAnotherThreadItLeavesPoundQToTheMainThread)
{
    symbol *q = gensym("#Q");
    object *a = (object *)newinstance(gensym("thispatcher"), 0, nullptr);
    ASSERT_NE(a, nullptr);
    std::thread ender([a] { typedmess(a, gensym("end"), 0, nullptr); });
    ender.join();
    EXPECT_EQ(q->s_thing, a) << "unbound on the other thread";
    drain_scheduler();
    EXPECT_EQ(q->s_thing, nullptr);

    object *b = (object *)newinstance(gensym("thispatcher"), 0, nullptr);
    ASSERT_EQ(q->s_thing, b);
    std::thread freer([b] { object_free(b); });
    object *c = (object *)newinstance(gensym("thispatcher"), 0, nullptr);   // bound while b goes
    freer.join();
    drain_scheduler();
    EXPECT_EQ(q->s_thing, c) << "the freed one's late unbinding took a later binding";

    std::thread freer2([c] { object_free(c); });
    freer2.join();
    EXPECT_EQ(q->s_thing, c) << "unbound on the other thread";
    drain_scheduler();
    EXPECT_EQ(q->s_thing, nullptr) << "left pointing at a freed object";
    object_free(a);
}

TEST(Thispatcher, SavedLinesAddressPoundQ)
{
    struct Case {
        const char *before;
        const char *saved;
    } cases[] = {
        {nullptr, "#N thispatcher;\r#Q end;\r"},
        {"savewindow 1", "#N thispatcher;\r#Q savewindow 1;\r#Q end;\r"},
        {"savewindow 0", "#N thispatcher;\r#Q end;\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before ? c.before : "(none)");
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher("thispatcher", &b);
        ASSERT_NE(b, nullptr);
        object *o = jbox_getobject(b);
        if (c.before)
            send_text(o, 0, c.before);
        t_binbuf *buf = binbuf_new();
        object_method(o, gensym("save"), buf);
        EXPECT_EQ(binbuf_string(buf), c.saved);
        object_free((object *)buf);
        object_free(p);
    }
}

/* Stands in for subpatchers: the calls pcontrol makes on them are logged as "sub <call> <numbers>". */
plixclass *s_sub_class = nullptr;

void sub_log(const std::string &line) { rec_log().push_back("sub " + line); }
void sub_setrock(object *, t_ptr_int n, t_ptr_int m) { sub_log("setrock " + std::to_string(n) + " " + std::to_string(m)); }
void sub_dblclick(object *) { sub_log("dblclick"); }
void sub_wclose(object *) { sub_log("wclose"); }

object *new_sub()
{
    if (!s_sub_class) {
        s_sub_class = class_new("tp_fakesub", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
        class_addmethod(s_sub_class, PLIX_METHOD(sub_setrock), "setrock", A_CANT, 0);
        class_addmethod(s_sub_class, PLIX_METHOD(sub_dblclick), "dblclick", A_CANT, 0);
        class_addmethod(s_sub_class, PLIX_METHOD(sub_wclose), "wclose", A_CANT, 0);
        class_register(gensym("nobox"), s_sub_class);
    }
    return (object *)object_alloc(s_sub_class);
}

TEST(Pcontrol, CallsReachConnectedPatchersOfItsOwnPatchersClassFromTheQueue)
{
    object *own = new_sub(), *target = new_sub();
    object *saved = gensym("#P")->s_thing;
    gensym("#P")->s_thing = own;
    auto *pc = (object *)newinstance(gensym("pcontrol"), 0, nullptr);
    gensym("#P")->s_thing = saved;
    ASSERT_NE(pc, nullptr);
    t_inlet *in = inlet_new(target, nullptr);
    ASSERT_NE(in, nullptr);
    t_jbox *rb = nullptr;
    t_jpatcher *rp = single_box_patcher("testrec ordinary", &rb);
    outlet_add(outlet_nth(pc, 0), (object *)in);
    outlet_add(outlet_nth(pc, 0), jbox_getobject(rb));   // an ordinary object: ignored
    rec_clear();
    const struct {
        const char *message, *expect;
    } cases[] = {
        {"enable 0", "sub setrock 0 0"},
        {"enable 1 5", "sub setrock 1 5"},
        {"open", "sub dblclick"},
        {"close", "sub wclose"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        send_text(pc, 0, c.message);
        EXPECT_EQ(rec_take(), "");   // always queued, even on the main thread
        drain_scheduler();
        EXPECT_EQ(rec_take(), c.expect);
    }
    object_free(pc);
    object_free(rp);
    object_free(target);
    object_free(own);
}

TEST(Pcontrol, WorkWaitsForTheQueueAndIgnoresOrdinaryObjects)
{
    t_jpatcher *p = fixture_patcher("thispatcher.plixpat");
    ASSERT_NE(p, nullptr);
    rec_clear();
    object *pc = object_of(p, "obj-2");
    PostCapture cap;
    for (const char *m : {"enable 0", "open", "close", "load no_such_patcher_file_here", "shroud", "load 3",
                          "loadunique no_such_patcher_file_here 1 2", "help"})
        send_text(pc, 0, m);
    EXPECT_EQ(rec_take(), "");
    drain_scheduler();
    EXPECT_EQ(rec_take(), "");   // the cord goes to a recorder, not to a patcher
    std::string posted = cap.text();
    EXPECT_EQ(posted.find("pcontrol"), std::string::npos) << posted;
    object_free(p);
}

TEST(ThispatcherPcontrol, Assistance)
{
    struct Case {
        const char *box;
        long kind, n;
        const char *text;
    } cases[] = {
        {"thispatcher", 1, 0, " Messages (write,dispose,etc.) to Send to Patcher"},
        {"thispatcher", 2, 0, " Output From window info Messages"},
        {"thispatcher", 2, 1, " Pathname If patcher Is a File"},
        {"pcontrol", 1, 0, " Control Message to Send to Patcher Window"},
        {"pcontrol", 2, 0, " Connect to Inlet of Patcher to be Controlled"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.kind) + "/" + std::to_string(c.n));
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.box, &b);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(assist_of(b, c.kind, c.n), c.text);
        object_free(p);
    }
}

} // namespace

namespace {

TEST(Thispatcher, SetactivetabIgnoresWhatNamesNoTab)
{
    Scripted s;   // its patcher is no real patcher: it has no tabs to show
    ASSERT_NE(s.tp, nullptr);
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("thispatcher", &b);
    ASSERT_NE(b, nullptr);
    for (object *o : {s.tp, jbox_getobject(b)})
        for (const char *m : {"setactivetab 1.5", "setactivetab", "setactivetab 0", "setactivetab nosuchtab"})
            send_text(o, 0, m);
    drain_scheduler();
    EXPECT_EQ(rec_take(), "");   // never handed to the patcher as an ordinary message
    object_free(p);
}

} // namespace

TEST(Thispatcher, ANewobjBoxMadeByTheLoadedPatchTakesNothingThatWasThereBefore)
{
    // [loadbang] -> [t dispose newobj] -> [thispatcher]: right after the load the newest object is the
    // patcher itself. Had the new box taken it, disposing of the patcher would free it under itself.
    loadbang_clearqueue();
    t_jpatcher *p = fixture_patcher("newobj_adopt.plixpat");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(linklist_getsize(p->p_boxes), 3);
    loadbang_dequeue();   // "newobj" runs at once; "dispose" waits for the queue
    ASSERT_EQ(linklist_getsize(p->p_boxes), 4);
    t_jbox *made = nullptr;
    for (long i = 0; i < 4; i++)
        if (auto *b = (t_jbox *)linklist_getindex(p->p_boxes, i); b->b_id != gensym("obj-1") &&
            b->b_id != gensym("obj-2") && b->b_id != gensym("obj-3"))
            made = b;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(jbox_getobject(made), (object *)p);
    EXPECT_TRUE(jbox_get_bogus(made)) << "nothing was made for it: a placeholder stands in, not "
                                      << object_classname(jbox_getobject(made))->s_name;
    drain_scheduler();   // the patcher goes, with each of its boxes once
}
