// Notices to views and the bookkeeping they drive: views are stand-ins that record each notice and the thread
// it came on; boxes and cords are the real ones of the shared test box class, so that freeing, naming and
// moving them runs the same paths as in a patcher on screen.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "patcher/patcher_helper.h"

#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notifyentry.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/service.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

namespace jpatcher_notify_test {

namespace {

struct Heard {
    std::string what;   // the selector or notice: "boxnotify", "client:varname_set", "pvar:connect", ...
    // The receiver of the call: a view, a client, a pvar, or the snapshot list handed to a seam.
    void *who;
    // What this holds depends on the source: views store the notice's selector, "client:" and
    // "pvar:" entries store the scripting name, and snapshot entries store null.
    symbol *s;
    // The patcher, box or cord the notice is about. It may have been freed by the time a test
    // reads it, so it is only good for comparing addresses.
    void *item;
    bool mainthread;
};
std::vector<Heard> g_heard;

// Returns copies in recorded order, so a result stays usable after g_heard is cleared. A null s
// matches entries with whatever symbol, so it cannot pick out entries whose symbol is null.
std::vector<Heard> heard(const std::string &what, symbol *s = nullptr)
{
    std::vector<Heard> v;
    for (const Heard &h : g_heard)
        if (h.what == what && (!s || h.s == s))
            v.push_back(h);
    return v;
}

// The thread is tested here, at the moment of delivery, so a notice sent from a worker but
// delivered by the main queue is stored with mainthread true.
void record(const char *what, void *who, symbol *s, void *item)
{
    g_heard.push_back({what, who, s, item, systhread_ismainthread() != 0});
}

/* ---- A view stand-in ---- */

struct nview {
    // Must stay the first member, because the same pointer is used both as nview * and as object
    // *.
    object ob;
    t_jpatcher *patcher;
};
plixclass *s_nview;

void nview_patchernotify(nview *v, symbol *s, void *p)
{
    record("patchernotify", v, s, p);
}
void nview_boxnotify(nview *v, symbol *s, void *b)
{
    record("boxnotify", v, s, b);
}
void nview_linenotify(nview *v, symbol *s, void *l)
{
    record("linenotify", v, s, l);
}
// Stores the message, not the first symbol argument, and leaves item null. The transaction notices
// arrive through this method, so heard("notify") separates them by s.
void nview_notify(nview *v, symbol *, symbol *msg, void *, void *)
{
    record("notify", v, msg, nullptr);
}
// Only notes the pointer it was given and writes nothing through it, so a view of this class never
// supplies an answer.
void nview_fadetinge(nview *v, void *answer)
{
    record("fadetinge", v, nullptr, answer);
}
void nview_commandupdate(nview *v)
{
    record("commandupdate", v, nullptr, nullptr);
}

// Makes a view and links it to p. Views are told in the order they were linked, which the delivery
// test relies on. The caller owns the view; the tests free it after the patcher.
nview *nview_new(t_jpatcher *p)
{
    // The class is registered on the first call and kept in a static for the rest of the run, so
    // later tests reuse it.
    if (!s_nview) {
        s_nview = class_new("ntc_view", nullptr, nullptr, (long)sizeof(nview), nullptr, 0);
        class_addmethod(s_nview, PLIX_METHOD(nview_patchernotify), "patchernotify", A_CANT, 0);
        class_addmethod(s_nview, PLIX_METHOD(nview_boxnotify), "boxnotify", A_CANT, 0);
        class_addmethod(s_nview, PLIX_METHOD(nview_linenotify), "linenotify", A_CANT, 0);
        class_addmethod(s_nview, PLIX_METHOD(nview_notify), "notify", A_CANT, 0);
        class_addmethod(s_nview, PLIX_METHOD(nview_fadetinge), "fadetinge", A_CANT, 0);
        class_addmethod(s_nview, PLIX_METHOD(nview_commandupdate), "commandupdate", A_CANT, 0);
    }
    auto *v = (nview *)object_alloc(s_nview);
    v->patcher = p;
    jpatcher_linkview(p, (object *)v);
    return v;
}

/* ---- A client of the patcher (what pattr-like objects are): hears its object_notify ---- */

struct nclient {
    object ob;
};
plixclass *s_nclient;

// Keeps only the two name messages and drops whatever else the patcher announces. The scripting
// name travels in data and is stored as the symbol. Comparing pointers is enough because gensym
// returns the same symbol for the same text.
void nclient_notify(nclient *c, symbol *, symbol *msg, void *, void *data)
{
    if (msg == gensym("varname_set") || msg == gensym("varname_unset"))
        record(msg == gensym("varname_set") ? "client:varname_set" : "client:varname_unset", c, (symbol *)data,
               nullptr);
}

// Attaches a new client to p so that it receives p's object_notify calls. A test that frees the
// client while p is alive detaches it first; once p itself has been freed there is nothing left to
// detach from.
nclient *nclient_attach(t_jpatcher *p)
{
    if (!s_nclient) {
        s_nclient = class_new("ntc_client", nullptr, nullptr, (long)sizeof(nclient), nullptr, 0);
        class_addmethod(s_nclient, PLIX_METHOD(nclient_notify), "notify", A_CANT, 0);
    }
    auto *c = (nclient *)object_alloc(s_nclient);
    object_attach_byptr(c, p);
    return c;
}

/* ---- pvars: plain objects in the patcher's pvar list; the seams record what they are told ---- */

plixclass *s_plain;
/* An object of no particular class: pvars, snapshot lists and projects here are only pointers. */
object *plain_new()
{
    if (!s_plain)
        s_plain = class_new("ntc_plain", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
    return (object *)object_alloc(s_plain);
}
/* A plain object in place of the patcher's own snapshot list, which is freed first (replaced, it would leak). */
object *snapshotlist_standin(t_jpatcher *p)
{
    jpatcher_free_snapshotlist(p);
    object *list = plain_new();
    object_obex_storeflags(p, gensym("jpatcher_snaphotlist"), list, OBJ_FLAG_REF);
    return list;
}
// Appends straight to the patcher's list, with no notice sent. Freeing the patcher leaves the pvar
// alive, so the test frees it afterwards.
object *npvar_new(t_jpatcher *p)
{
    object *o = plain_new();
    linklist_append(p->p_pvars, o);
    return o;
}
void rec_connect(object *pv, symbol *name)
{
    record("pvar:connect", pv, name, nullptr);
}
void rec_disconnect(object *pv, symbol *name)
{
    record("pvar:disconnect", pv, name, nullptr);
}

/* ---- Snapshot, tab and defaults stand-ins for the seams ---- */

symbol *untitled_prefix()
{
    return gensym("Untitled");
}
void rec_deleteall(object *list)
{
    record("snapshots:deleteall", list, nullptr, nullptr);
}
void rec_devalidate(object *list)
{
    record("snapshots:devalidate", list, nullptr, nullptr);
}

// Returns the t_jbox embedded in the test box, or null if none could be made. The defaults give
// two inlets and two outlets, so cords may use index 0 or 1 at either end.
t_jbox *box(t_jpatcher *p, double x = 10, double y = 10, long inlets = 2, long outlets = 2)
{
    t_testbox *b = testbox_new(p, x, y, inlets, outlets);
    return b ? &b->tb_box : nullptr;
}

// Reads the name table directly, without the patcher's own lookup code. A nonzero result from the
// hashtab means no such key and becomes null.
t_jbox *lookup(t_jpatcher *p, const char *name)
{
    object *o = nullptr;
    if (hashtab_lookup(p->p_namedboxes, gensym(name), &o) != 0)
        return nullptr;
    return (t_jbox *)o;
}

/* Gives b a scripting name the way a rename does: unset the old, store the new, set. */
void rename_box(t_jbox *b, const char *name)
{
    // The unset notice has to go out while b_varname still holds the old name, since the notice
    // itself carries no name. Renaming "knob" to "dial" thus takes out "knob" before "dial" is
    // stored.
    jpatcher_boxnotify(b->b_patcher, b, gensym("varname_unset"));
    b->b_varname = gensym(name);
    jpatcher_boxnotify(b->b_patcher, b, gensym("varname_set"));
}

} // namespace

// Swaps the patcher's seams for recorders around each test and puts back what it found. Both ends
// also run the main queue, because deferred notices would otherwise cross from one test into the
// next.
class JpatcherNotifyTest : public ::testing::Test {
protected:
    // The defaults are only a starting value; SetUp overwrites both copies with the seams actually
    // in force, and those are what TearDown restores.
    jpatcher_notify_seams saved = g_jpatcher_notify_seams_defaults;
    jpatcher_seams savedcore = g_jpatcher_seams_defaults;
    void SetUp() override
    {
        saved = g_jpatcher_notify_seams;
        savedcore = g_jpatcher_seams;
        g_jpatcher_notify_seams.pvar_connectsym = rec_connect;
        g_jpatcher_notify_seams.pvar_disconnectsym = rec_disconnect;
        g_jpatcher_notify_seams.untitledprefix = untitled_prefix;
        g_jpatcher_notify_seams.snapshots_deleteall = rec_deleteall;
        g_jpatcher_notify_seams.snapshot_devalidate = rec_devalidate;
        // Load-bangs use the default function here, whatever was installed before the test.
        g_jpatcher_seams.loadbang_enqueue = g_jpatcher_seams_defaults.loadbang_enqueue;
        // Runs before the clear, so that what earlier work left in the queue is recorded now and
        // then thrown away.
        run_main_queue();
        g_heard.clear();
    }
    void TearDown() override
    {
        // Drained while the recorders are still installed, so leftover work calls them and not the
        // restored functions.
        run_main_queue();
        g_jpatcher_notify_seams = saved;
        g_jpatcher_seams = savedcore;
    }
};

/* ---------------------------------------------------------------- delivery */

TEST_F(JpatcherNotifyTest, EachViewHearsEachNoticeOnceInOrderOnTheMainThread)
{
    t_jpatcher *p = test_patcher_new();
    t_jbox *a = box(p), *b = box(p, 100, 100);
    // From outlet 0 of a to inlet 1 of b.
    t_jpatchline *l = test_connect(p, a, 0, b, 1);
    ASSERT_TRUE(a && b && l);
    nview *v1 = nview_new(p), *v2 = nview_new(p);
    jpatcher_patchernotify(p, gensym("dirty"));
    jpatcher_boxnotify(p, a, gensym("redraw"));
    jpatcher_linenotify(p, l, gensym("hidden"));
    // Three notices to two views make six entries. Even indexes belong to v1 and odd ones to v2:
    // entry 3, for example, is the box notice for a as heard by v2.
    ASSERT_EQ(g_heard.size(), 6u);
    const char *order[] = {"patchernotify", "patchernotify", "boxnotify", "boxnotify", "linenotify", "linenotify"};
    void *items[] = {p, p, a, a, l, l};
    for (size_t i = 0; i < 6; i++) {
        EXPECT_EQ(g_heard[i].what, order[i]) << i;
        EXPECT_EQ(g_heard[i].who, i % 2 ? (void *)v2 : (void *)v1) << i;
        EXPECT_EQ(g_heard[i].item, items[i]) << i;
        EXPECT_TRUE(g_heard[i].mainthread) << i;
    }
    object_free(p);
    object_free(v1);
    object_free(v2);
}

TEST_F(JpatcherNotifyTest, NoticesFromAnotherThreadArriveOnlyWhenTheQueueRuns)
{
    t_jpatcher *p = test_patcher_new();
    t_jbox *a = box(p), *b = box(p, 100, 100);
    t_jpatchline *l = test_connect(p, a, 0, b, 0);
    nview *v = nview_new(p);
    // Capturing by reference works because join ends the thread before the locals go away. It also
    // ensures that all three notices have been sent before the next check.
    std::thread([&] {
        jpatcher_linenotify(p, l, gensym("linechanged"));
        jpatcher_boxnotify(p, a, gensym("color"));
        jpatcher_patchernotify(p, gensym("dirty"));
    }).join();
    EXPECT_TRUE(g_heard.empty());
    run_main_queue();
    ASSERT_EQ(g_heard.size(), 3u);
    // The queue keeps the sending order: cord, box, patcher.
    EXPECT_EQ(g_heard[0].what, "linenotify");
    EXPECT_EQ(g_heard[1].what, "boxnotify");
    EXPECT_EQ(g_heard[1].item, a);
    EXPECT_EQ(g_heard[2].what, "patchernotify");
    for (const Heard &h : g_heard)
        EXPECT_TRUE(h.mainthread);
    g_heard.clear();
    run_main_queue();
    EXPECT_TRUE(g_heard.empty()) << "each deferred notice runs once";
    object_free(p);
    object_free(v);
}

/* The fault: a notice deferred from another thread whose item is freed before the main queue runs must not
   reach it, nor touch the patcher's tables on its behalf. */
TEST_F(JpatcherNotifyTest, DeferredNoticeOfAnItemFreedMeanwhileNeverArrives)
{
    enum { BOX, CORD, PATCHER };
    for (int kind : {BOX, CORD, PATCHER}) {
        SCOPED_TRACE(kind);
        g_heard.clear();
        t_jpatcher *p = test_patcher_new();
        // Nonzero means the load-bang has happened. With 0 the clients and pvars would stay silent
        // anyway, and the checks for them below would prove nothing.
        p->p_loadbangserial = 1;
        t_jbox *a = box(p), *b = box(p, 100, 100);
        t_jpatchline *l = test_connect(p, a, 0, b, 0);
        nview *v = nview_new(p);
        nclient *c = nclient_attach(p);
        // Written to the field without a notice, so the table holds no "knob" yet and only the
        // deferred varname_set could put it there.
        a->b_varname = gensym("knob");
        std::thread([&] {
            if (kind == BOX)
                jpatcher_boxnotify(p, a, gensym("varname_set"));
            else if (kind == CORD)
                jpatcher_linenotify(p, l, gensym("linechanged"));
            else
                jpatcher_patchernotify(p, gensym("dirty"));
        }).join();
        if (kind == BOX)
            object_free(a);   // also frees the cord
        else if (kind == CORD)
            object_free(l);
        else
            object_free(p);
        // Freeing sends notices of its own, such as the box's "free". Dropping them leaves only
        // what the queue delivers.
        g_heard.clear();
        run_main_queue();
        EXPECT_TRUE(heard("boxnotify").empty());
        EXPECT_TRUE(heard("linenotify").empty());
        EXPECT_TRUE(heard("patchernotify").empty());
        EXPECT_TRUE(heard("client:varname_set").empty());
        EXPECT_TRUE(heard("pvar:connect").empty());
        // In the PATCHER round p is already freed, so neither its table nor its attachment list
        // may be touched.
        if (kind != PATCHER) {
            EXPECT_EQ(lookup(p, "knob"), nullptr) << "a freed box must not be left in the name table";
            object_detach_byptr(c, p);
            object_free(p);
        }
        object_free(v);
        object_free(c);
    }
}

TEST_F(JpatcherNotifyTest, DeferredNoticeOfALiveBoxStillKeepsItsBooks)
{
    t_jpatcher *p = test_patcher_new();
    t_jbox *a = box(p);
    nview *v = nview_new(p);
    // Set directly, so the deferred notice alone is responsible for the entry that appears later.
    a->b_varname = gensym("dial");
    std::thread([&] { jpatcher_boxnotify(p, a, gensym("varname_set")); }).join();
    EXPECT_EQ(lookup(p, "dial"), nullptr) << "nothing before the main thread runs it";
    run_main_queue();
    EXPECT_EQ(lookup(p, "dial"), a);
    EXPECT_EQ(heard("boxnotify", gensym("varname_set")).size(), 1u);
    object_free(p);
    object_free(v);
}

/* ---------------------------------------------------------------- the scripting-name table */

TEST_F(JpatcherNotifyTest, RenamingMovesTheNameAndTellsClientsAndPvars)
{
    t_jpatcher *p = test_patcher_new();
    p->p_loadbangserial = 7;   // loaded: pvars follow names at once
    t_jbox *a = box(p);
    // Stands in the list before the rename, so it is there to be offered the new name.
    object *pv = npvar_new(p);
    nclient *c = nclient_attach(p);
    rename_box(a, "knob");
    EXPECT_EQ(lookup(p, "knob"), a);
    EXPECT_TRUE(heard("pvar:connect").empty()) << "the set step waits for the queue";
    run_main_queue();
    auto con = heard("pvar:connect");
    ASSERT_EQ(con.size(), 1u);
    EXPECT_EQ(con[0].who, pv);
    EXPECT_EQ(con[0].s, gensym("knob"));
    ASSERT_EQ(heard("client:varname_set").size(), 1u);
    EXPECT_EQ(heard("client:varname_set")[0].s, gensym("knob"));

    g_heard.clear();
    // One rename gives both halves: the table changes at once and the client hears the unset at
    // once, while the pvar is only told when the queue runs.
    rename_box(a, "dial");
    EXPECT_EQ(lookup(p, "knob"), nullptr);
    EXPECT_EQ(lookup(p, "dial"), a);
    ASSERT_EQ(heard("client:varname_unset").size(), 1u) << "clients hear the unset at once";
    EXPECT_EQ(heard("client:varname_unset")[0].s, gensym("knob"));
    run_main_queue();
    ASSERT_EQ(heard("pvar:disconnect").size(), 1u);
    EXPECT_EQ(heard("pvar:disconnect")[0].s, gensym("knob"));
    ASSERT_EQ(heard("pvar:connect").size(), 1u);
    EXPECT_EQ(heard("pvar:connect")[0].s, gensym("dial"));

    g_heard.clear();
    object_free(a);
    EXPECT_EQ(lookup(p, "dial"), nullptr) << "freeing a box takes its name out";
    EXPECT_EQ(heard("client:varname_unset").size(), 1u);
    // The disconnect is deferred too, and still has to come through although the box that had the
    // name is gone.
    run_main_queue();
    EXPECT_EQ(heard("pvar:disconnect").size(), 1u);
    // The client is freed before the patcher here, so it must leave the patcher's attachments
    // first.
    object_detach_byptr(c, p);
    object_free(c);
    object_free(p);
    object_free(pv);
}

TEST_F(JpatcherNotifyTest, BeforeTheLoadBangOrWhileLoadingTheTableFillsButNobodyIsTold)
{
    // Two separate reasons for silence. In the first the serial is still 0; in the second it is 3,
    // but the patcher is under construction inside a loading event.
    struct Case {
        const char *what;
        t_atom_long loadbang;
        bool constructing;
    } cases[] = {{"before the load-bang", 0, false}, {"while the top-level patcher loads", 3, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        g_heard.clear();
        t_jpatcher *p = test_patcher_new();
        t_jbox *a = box(p);
        npvar_new(p);
        nclient *c = nclient_attach(p);
        p->p_loadbangserial = k.loadbang;
        // Both parts are needed: the construction flag on the patcher and a current loading event.
        // Together they make jpatcher_is_tlp_loading answer 1.
        if (k.constructing) {
            p->p_inconstructor = 1;
            eventcontext_begin(EVENTCONTEXT_KIND_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, nullptr);
        }
        rename_box(a, "slider");
        if (k.constructing) {
            // Each begin needs its end, or the loading event would remain current for the code
            // that follows.
            eventcontext_end();
            p->p_inconstructor = 0;
        }
        // The queue runs with the flag already down, so a set step queued during the rename would
        // show up here as a pvar or client entry.
        run_main_queue();
        EXPECT_EQ(lookup(p, "slider"), a);
        EXPECT_TRUE(heard("pvar:connect").empty());
        EXPECT_TRUE(heard("client:varname_set").empty());
        object_detach_byptr(c, p);
        object_free(c);
        // Fetched before the patcher is freed, because the list cannot be read after that; the
        // pvar itself outlives it.
        void *pv = linklist_getindex(p->p_pvars, 0);
        object_free(p);
        object_free(pv);
    }
}

TEST_F(JpatcherNotifyTest, NameBookkeepingNeverTakesAnotherBoxsEntryNorAStaleName)
{
    t_jpatcher *p = test_patcher_new();
    t_jbox *a = box(p), *b = box(p, 100, 100);
    rename_box(a, "x");
    // b claims to lose "x", which the table gives to a: a keeps it.
    b->b_varname = gensym("x");
    // The unset must check whose entry it is: b carries the name "x", but the table maps "x" to a.
    jpatcher_boxnotify(p, b, gensym("varname_unset"));
    EXPECT_EQ(lookup(p, "x"), a);
    // b still carries "x" at this point, so freeing it takes the same path a second time through
    // the box's own cleanup.
    object_free(b);
    EXPECT_EQ(lookup(p, "x"), a) << "freeing b must not take a's name";

    // A set deferred from another thread for a name the box no longer has stores nothing.
    std::thread([&] { jpatcher_boxnotify(p, a, gensym("varname_set")); }).join();   // sent as "x"
    // After this the table has "y" only, while the set sent for "x" is still queued. Running it
    // must not bring "x" back.
    rename_box(a, "y");
    run_main_queue();
    EXPECT_EQ(lookup(p, "x"), nullptr);
    EXPECT_EQ(lookup(p, "y"), a);
    object_free(a);
    EXPECT_EQ(lookup(p, "y"), nullptr) << "no entry outlives its box";
    // An empty table also rules out entries under names the test did not look up.
    EXPECT_EQ(hashtab_getsize(p->p_namedboxes), 0);
    object_free(p);
}

/* ---------------------------------------------------------------- cords of a box */

TEST_F(JpatcherNotifyTest, FreeingABoxFreesEveryCordAttachedToItAndNoOther)
{
    t_jpatcher *p = test_patcher_new();
    t_jbox *a = box(p), *b = box(p, 100, 100), *c = box(p, 200, 200);
    // ab and ba touch b, one at each end, so both outgoing and incoming cords are covered; ac does
    // not touch it.
    t_jpatchline *ab = test_connect(p, a, 0, b, 0);
    t_jpatchline *ba = test_connect(p, b, 1, a, 1);
    t_jpatchline *ac = test_connect(p, a, 1, c, 0);
    // Linked after the cords are made, so the view's first entry comes from freeing b and not from
    // building the patcher.
    nview *v = nview_new(p);
    ASSERT_TRUE(ab && ba && ac);
    object_free(b);
    EXPECT_EQ(linklist_getsize(p->p_lines), 1);
    EXPECT_EQ(linklist_getindex(p->p_lines, 0), ac);
    auto frees = heard("linenotify", gensym("free"));
    // One view and two cords give two entries. Their items are freed cords by now, so they are
    // compared with ac and never followed.
    ASSERT_EQ(frees.size(), 2u);
    EXPECT_NE(frees[0].item, ac);
    EXPECT_NE(frees[1].item, ac);
    // The box's own "free" reached the views before its cords went.
    ASSERT_FALSE(g_heard.empty());
    EXPECT_EQ(g_heard[0].what, "boxnotify");
    EXPECT_EQ(g_heard[0].s, gensym("free"));
    object_free(p);
    object_free(v);
}

/* ---------------------------------------------------------------- moves and bulk updates */

TEST_F(JpatcherNotifyTest, AMoveOutsideABulkUpdateUpdatesTheBoxsCordsAtOnce)
{
    t_jpatcher *p = test_patcher_new();
    t_jbox *a = box(p), *b = box(p, 100, 100), *c = box(p, 200, 200);
    t_jpatchline *ab = test_connect(p, a, 0, b, 0);
    t_jpatchline *bc = test_connect(p, b, 0, c, 0);
    nview *v = nview_new(p);
    // Moves a from (10, 10) to (30, 40) with its size unchanged, so the cord can only change
    // because of the position.
    jbox_setrect(a, gensym("patching_rect"), 30, 40, a->b_patching_rect.width, a->b_patching_rect.height);
    auto changed = heard("linenotify", gensym("linechanged"));
    // The number of notices is left open; the test fixes only that there is at least one and which
    // cord it concerns.
    ASSERT_FALSE(changed.empty());
    for (const Heard &h : changed)
        EXPECT_EQ(h.item, ab) << "only the moved box's cords change";
    (void)bc;
    object_free(p);
    object_free(v);
}

TEST_F(JpatcherNotifyTest, ABulkUpdateMarksMovedBoxesAndUpdatesTheirCordsOnceAtTheFinish)
{
    t_jpatcher *p = test_patcher_new();
    t_jbox *a = box(p), *b = box(p, 100, 100), *c = box(p, 200, 200), *d = box(p, 300, 300);
    t_jpatchline *ab = test_connect(p, a, 0, b, 0);
    t_jpatchline *bc = test_connect(p, b, 0, c, 0);
    t_jpatchline *cd = test_connect(p, c, 0, d, 0);
    nview *v = nview_new(p);
    jpatcher_beginbulkupdate(p);
    // The mark value is 0 outside bulk updates, 1 on the first level and 2 on the second.
    EXPECT_EQ(p->p_tempmarkbit, 1);
    EXPECT_EQ(p->p_bulkupdate, 1);
    // Five moves each: a goes through x = 11 to 15 and b through x = 101 to 105. Updating per move
    // would produce cord notices long before the finish.
    for (int step = 1; step <= 5; step++) {
        jbox_setrect(a, gensym("patching_rect"), 10 + step, 10, a->b_patching_rect.width, a->b_patching_rect.height);
        jbox_setrect(b, gensym("patching_rect"), 100 + step, 100, b->b_patching_rect.width, b->b_patching_rect.height);
    }
    EXPECT_TRUE(heard("linenotify").empty()) << "no cord work per move";
    EXPECT_EQ(jpatcher_box_checktemp(p, a), 1);
    // c shares a cord with b but did not move, so it is not marked. Its cord bc is still updated,
    // through b.
    EXPECT_EQ(jpatcher_box_checktemp(p, c), 0);
    jpatcher_finishbulkupdate(p);
    EXPECT_EQ(p->p_tempmarkbit, 0);
    EXPECT_EQ(p->p_bulkupdate, 0);
    auto changed = heard("linenotify", gensym("linechanged"));
    size_t nab = 0, nbc = 0;
    for (const Heard &h : changed) {
        EXPECT_NE(h.item, cd) << "a cord between unmoved boxes is left alone";
        // Each comparison adds 0 or 1, so these count the notices per cord.
        nab += h.item == ab;
        nbc += h.item == bc;
    }
    EXPECT_GE(nab, 1u);
    EXPECT_GE(nbc, 1u);
    // Both ends of ab are marked, but only one end of bc. Equal counts show that a cord is not
    // updated again for its second marked box.
    EXPECT_EQ(nab, nbc) << "each marked cord is updated the same once, however often its boxes moved";
    object_free(p);
    object_free(v);
}

TEST_F(JpatcherNotifyTest, NestedBulkUpdatesUseTheirOwnMarkBits)
{
    t_jpatcher *p = test_patcher_new();
    t_jbox *a = box(p), *b = box(p, 100, 100);
    jpatcher_beginbulkupdate(p);
    jpatcher_box_settemp(p, a, 1);
    jpatcher_beginbulkupdate(p);
    EXPECT_EQ(p->p_tempmarkbit, 2);
    // The mark set on the outer level is hidden, not lost: the check reads only the current level.
    EXPECT_EQ(jpatcher_box_checktemp(p, a), 0) << "the inner level starts empty";
    jpatcher_box_settemp(p, b, 1);
    jpatcher_finishbulkupdate(p);
    EXPECT_EQ(p->p_tempmarkbit, 1);
    EXPECT_EQ(jpatcher_box_checktemp(p, a), 1) << "the outer mark survives the inner level";
    // b was marked on the inner level alone, so the outer level does not see it.
    EXPECT_EQ(jpatcher_box_checktemp(p, b), 0);
    jpatcher_box_settemp(p, a, 0);
    EXPECT_EQ(jpatcher_box_checktemp(p, a), 0);
    // A null box counts as unmarked and is not an error.
    EXPECT_EQ(jpatcher_box_checktemp(p, nullptr), 0);
    jpatcher_finishbulkupdate(p);
    object_free(p);
}

/* ---------------------------------------------------------------- the new-object log */

TEST_F(JpatcherNotifyTest, TheLogKeepsNewBoxesInOrderAndLosesFreedOnes)
{
    t_jpatcher *p = test_patcher_new();
    t_jbox *a = box(p), *b = box(p, 100, 100), *c = box(p, 200, 200);
    jpatcher_appendnewobject(p, a);   // no log yet: nothing
    EXPECT_EQ(p->p_newobjlog, nullptr);
    jpatcher_beginlognewobjects(p);
    jpatcher_appendnewobject(p, a);
    jpatcher_appendnewobject(p, a);   // already last
    jpatcher_appendnewobject(p, b);
    // If this started a new log, the entries for a and b would be gone and the count below would
    // be 2.
    jpatcher_beginlognewobjects(p);   // an open log stays
    jpatcher_appendnewobject(p, c);
    // Only a repeat of the last entry is skipped. The last entry is c now, so a is logged again
    // and the log reads a, b, c, a.
    jpatcher_appendnewobject(p, a);
    long n = 0;
    atom *av = nullptr;
    // On success the call hands back an array that the caller must release with sysmem_freeptr, as
    // done after each use here.
    ASSERT_EQ(jpatcher_getnewobjects(p, &n, &av), 0);
    ASSERT_EQ(n, 4);
    void *want[] = {a, b, c, a};
    for (long i = 0; i < n; i++)
        EXPECT_EQ(atom_getobj(av + i), want[i]) << i;
    sysmem_freeptr(av);
    // The log holds plain pointers, so a freed box has to leave it. Both entries for a go and a,
    // b, c, a becomes b, c.
    object_free(a);
    ASSERT_EQ(jpatcher_getnewobjects(p, &n, &av), 0);
    ASSERT_EQ(n, 2) << "every entry of a freed box goes";
    EXPECT_EQ(atom_getobj(av), b);
    EXPECT_EQ(atom_getobj(av + 1), c);
    sysmem_freeptr(av);
    EXPECT_EQ(jpatcher_endlognewobjects(p), 0);
    EXPECT_EQ(p->p_newobjlog, nullptr);
    // Of the three boxes a was freed above, which leaves b and c in the patcher.
    EXPECT_EQ(linklist_getsize(p->p_boxes), 2) << "ending the log frees no box";
    object_free(p);
}

TEST_F(JpatcherNotifyTest, GettingTheLogFailsCleanly)
{
    t_jpatcher *p = test_patcher_new();
    // Both outputs start out non-zero, so the checks after the failing call show that it resets
    // them and does not merely leave them alone.
    long n = 99;
    atom *av = (atom *)&n;
    EXPECT_EQ(jpatcher_getnewobjects(p, &n, &av), -1);   // no log
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
    jpatcher_beginlognewobjects(p);
    n = 5;
    EXPECT_EQ(jpatcher_getnewobjects(p, &n, &av), -1);   // empty log
    EXPECT_EQ(n, 0);
    // Each of the three pointers is needed: a null in the place of one of them gives -1.
    EXPECT_EQ(jpatcher_getnewobjects(p, nullptr, &av), -1);
    EXPECT_EQ(jpatcher_getnewobjects(p, &n, nullptr), -1);
    EXPECT_EQ(jpatcher_getnewobjects(nullptr, &n, &av), -1);
    jpatcher_endlognewobjects(p);
    object_free(p);
}

/* ---------------------------------------------------------------- patcher notices */

TEST_F(JpatcherNotifyTest, DirtReachesParentsUpToTheFirstWithAFile)
{
    t_jpatcher *top = test_patcher_new();
    // A new patcher takes its parent from the s_thing of this symbol. Pointing it at each patcher
    // in turn builds the chain top, abstraction, inner.
    object *savedP = csym_pound_P->s_thing;
    csym_pound_P->s_thing = (object *)top;
    t_jpatcher *abstraction = test_patcher_new();
    csym_pound_P->s_thing = (object *)abstraction;
    t_jpatcher *inner = test_patcher_new();
    // This is global state, so it is put back before the first assertion that could leave the test
    // early.
    csym_pound_P->s_thing = savedP;
    ASSERT_EQ(jpatcher_getparentpatcher(inner), abstraction);
    // A nonzero p_path is what ends the walk upwards. The patcher that has it is still told; its
    // parents are not.
    abstraction->p_path = 5;   // a file of its own
    nview *vt = nview_new(top), *va = nview_new(abstraction), *vi = nview_new(inner);
    jpatcher_updatedirty(inner);
    auto dirty = heard("patchernotify", gensym("dirty"));
    // inner and abstraction each have one view, giving two entries. The view of top hears nothing,
    // because the walk ended below it.
    ASSERT_EQ(dirty.size(), 2u);
    EXPECT_EQ(dirty[0].item, inner);
    EXPECT_EQ(dirty[1].item, abstraction);
    g_heard.clear();
    jpatcher_updatedirty(top);
    ASSERT_EQ(heard("patchernotify", gensym("dirty")).size(), 1u);
    // Freed from the innermost outwards, so no patcher loses its parent while it still exists.
    object_free(inner);
    object_free(abstraction);
    object_free(top);
    object_free(vt);
    object_free(va);
    object_free(vi);
}

TEST_F(JpatcherNotifyTest, SpooledRedrawsAndTransactionsReachTheViews)
{
    t_jpatcher *p = test_patcher_new();
    t_jbox *a = box(p), *b = box(p, 100, 100), *c = box(p, 200, 200);
    nview *v1 = nview_new(p), *v2 = nview_new(p);
    // The pending states are set by hand, so the call below is the only thing that can deliver
    // them. b is left without one and must not appear.
    a->b_redrawstate = JBOX_REDRAW_CONTENTS;
    c->b_redrawstate = JBOX_REDRAW_ALL;
    jpatcher_redrawpendingnow(p);
    auto r = heard("boxnotify");
    // Two pending boxes and two views make four entries: 0 and 1 are for c, 2 and 3 for a. The box
    // made last is served first.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].item, c);
    EXPECT_EQ(r[0].s, gensym("redraw"));
    EXPECT_EQ(r[2].item, a);
    EXPECT_EQ(r[2].s, gensym("redrawcontents"));
    // Delivery resets the state, so the same redraw is not sent again by the next pass.
    EXPECT_EQ(a->b_redrawstate, JBOX_REDRAW_NONE);
    (void)b;

    g_heard.clear();
    jpatcher_notifybegintransaction(p, nullptr);
    // A view as the second argument limits the notice to that view, where null reaches both. That
    // makes two begins and one end, three entries in all.
    jpatcher_notifyendtransaction(p, (object *)v2);
    auto t = heard("notify");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].s, gensym("begintransaction"));
    EXPECT_EQ(t[1].who, v2);
    EXPECT_EQ(t[2].s, gensym("endtransaction"));
    EXPECT_EQ(t[2].who, v2);
    object_free(p);
    object_free(v1);
    object_free(v2);
}

TEST_F(JpatcherNotifyTest, AnUnsavedUntitledPatcherLeavesNoSnapshotsBehind)
{
    // Only the first pair expects a deletion. The same name with "Untitled3" as its filename keeps
    // its snapshots, and so does "mixer", which lacks the prefix that untitled_prefix returns.
    struct Case {
        const char *name;
        const char *filename;
        bool deletes;
    } cases[] = {{"Untitled3", "", true}, {"Untitled3", "Untitled3", false}, {"mixer", "", false},
                 {"Untitled3.plixpat", "Untitled3.plixpat", false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name + std::string("/") + k.filename);
        t_jpatcher *p = test_patcher_new();
        snapshotlist_standin(p);
        g_heard.clear();
        p->p_name = gensym(k.name);
        p->p_filename = gensym(k.filename);
        object_free(p);   // frees its snapshot list too
        EXPECT_EQ(heard("snapshots:deleteall").size(), k.deletes ? 1u : 0u);
    }
}

/* ---------------------------------------------------------------- the patcher's notify method */

TEST_F(JpatcherNotifyTest, ThePatcherHearsItsOwnAndItsViewsNotices)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(zgetfn((object *)p, gensym("notify")), nullptr);
    // Two views are needed, since a drag in a patcher with a single view leaves the drag flag
    // alone.
    nview *v1 = nview_new(p), *v2 = nview_new(p);

    object_notify(p, gensym("patcherattrchange"), nullptr);   // the patcher is attached to itself
    // A change of a patcher attribute redraws each view once, so two views give two entries.
    EXPECT_EQ(heard("patchernotify", gensym("redraw")).size(), 2u);

    EXPECT_EQ(jpatcher_notify(p, nullptr, gensym("startdrag"), v1, nullptr), 0);
    EXPECT_EQ(p->p_dragflag, 1);
    jpatcher_notify(p, nullptr, gensym("enddrag"), v1, nullptr);
    EXPECT_EQ(p->p_dragflag, 0);
    // Drags from something that is not a view, or with a single view, change nothing.
    jpatcher_notify(p, nullptr, gensym("startdrag"), p, nullptr);
    EXPECT_EQ(p->p_dragflag, 0);

    // The kept tinge list of a move is emptied at its end even when no view answered.
    jpatcher_notify(p, nullptr, gensym("startmoveboxes"), v1, nullptr);
    jpatcher_notify(p, nullptr, gensym("endmoveboxes"), v1, nullptr);
    EXPECT_TRUE(heard("fadetinge").empty());

    // A parameter change devalidates the current snapshot.
    object *list = snapshotlist_standin(p);
    jpatcher_notify(p, nullptr, gensym("param_valuechanged"), nullptr, (void *)1);
    jpatcher_notify(p, nullptr, gensym("param_valuechanged"), nullptr, (void *)0);
    // The two calls differ only in their data argument. The one with 1 devalidates the snapshot
    // and the one with 0 does not, hence a single entry.
    EXPECT_EQ(heard("snapshots:devalidate").size(), 1u);

    // Its project going away leaves it without one.
    object *project = plain_new();
    // Set directly. The "free" notice below is matched by its sender, which is this same pointer.
    p->p_project = project;
    jpatcher_notify(p, nullptr, gensym("free"), project, nullptr);
    EXPECT_EQ(p->p_project, nullptr);
    object_free(project);
    // Takes the list out of the patcher first, so that freeing the patcher afterwards cannot reach
    // a list the test has already freed.
    object_obex_chuck(p, gensym("jpatcher_snaphotlist"));
    object_free(list);
    object_free(p);
    object_free(v1);
    object_free(v2);
}

TEST_F(JpatcherNotifyTest, TopLevelLoadingIsAskedOncePerConstruction)
{
    t_jpatcher *p = test_patcher_new();
    EXPECT_EQ(jpatcher_is_tlp_loading(p), 0) << "not under construction";
    p->p_inconstructor = 1;
    eventcontext_begin(EVENTCONTEXT_KIND_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, nullptr);
    EXPECT_EQ(jpatcher_is_tlp_loading(p), 1);
    eventcontext_end();
    EXPECT_EQ(jpatcher_is_tlp_loading(p), 1) << "the first answer stands for the construction";
    // The answer is kept in this same field, so the earlier call has changed it. Writing 1 again
    // discards that answer, and the next call looks at the current event, which is no longer a
    // loading one.
    p->p_inconstructor = 1;   // a new construction asks again
    EXPECT_EQ(jpatcher_is_tlp_loading(p), 0);
    p->p_inconstructor = 0;
    object_free(p);
}

/* ---------------------------------------------------------------- connection order after moves */

namespace {
/* The object the first connection of a cord's source outlet feeds. */
object *first_fed(t_jpatchline *l)
{
    // Reads the head of the outlet's connection chain, or gives null when the cord has no outlet
    // or the outlet no connections. Cords from the same outlet share the chain, so asking ab also
    // tells where ac stands.
    auto *o = (t_outlet *)l->l_outlet;
    return o && o->o_connections ? o->o_connections->d_dest : nullptr;
}
} // namespace

TEST_F(JpatcherNotifyTest, MovingADestinationReordersItsSourceOutletRightmostFirst)
{
    t_jpatcher *p = test_patcher_new();
    // b and c are at the same height and differ only in x, 100 against 200, so the horizontal
    // position alone decides the order.
    t_jbox *a = box(p, 10, 10), *b = box(p, 100, 200), *c = box(p, 200, 200);
    t_jpatchline *ab = test_connect(p, a, 0, b, 0);
    t_jpatchline *ac = test_connect(p, a, 0, c, 0);
    ASSERT_TRUE(ab && ac && ab->l_connected && ac->l_connected);
    ASSERT_EQ(first_fed(ab), (object *)c) << "the rightmost destination is fed first";
    // x goes from 100 to 300, past c at 200.
    jbox_setrect(b, gensym("patching_rect"), 300, 200, b->b_patching_rect.width, b->b_patching_rect.height);
    EXPECT_EQ(first_fed(ab), (object *)b) << "moved right of c, b now comes first";

    jpatcher_beginbulkupdate(p);
    // 400 is right of b at 300, so c should lead again, but inside the bulk update it is only
    // marked.
    jbox_setrect(c, gensym("patching_rect"), 400, 200, c->b_patching_rect.width, c->b_patching_rect.height);
    EXPECT_EQ(first_fed(ab), (object *)b) << "nothing is re-sorted during the bulk update";
    jpatcher_finishbulkupdate(p);
    EXPECT_EQ(first_fed(ab), (object *)c) << "the finish re-sorts for the marked destination";
    object_free(p);
}

/* ---------------------------------------------------------------- pupdate */

namespace {
// What one pupdate call saw: its two arguments, and the object and kind of the event that was
// current while it ran.
struct pupdated {
    object *o;
    void *patcher;
    object *context;
    int64_t kind;
};
std::vector<pupdated> g_pupdates;
void nplain_pupdate(object *x, object *o, void *patcher)
{
    t_eventcontext *e = eventcontext_get();
    // Without a current event this stores null and -1, so a call made outside an event can be told
    // from one of unknown kind.
    g_pupdates.push_back({o, patcher, e ? e->e_object : nullptr, e ? e->e_kind : -1});
    (void)x;
}
} // namespace

TEST_F(JpatcherNotifyTest, PupdateRunsInAnEventOfTheTopLevelPatcher)
{
    t_jpatcher *top = test_patcher_new();
    // As with the nested patchers above, this makes top the parent of sub, and the old value is
    // put back at once.
    object *savedP = csym_pound_P->s_thing;
    csym_pound_P->s_thing = (object *)top;
    t_jpatcher *sub = test_patcher_new();
    csym_pound_P->s_thing = savedP;
    // Registered once and kept for the whole run, also when the test is repeated.
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("ntc_pupdater", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(nplain_pupdate), "pupdate", A_CANT, 0);
    }
    auto *o = (object *)object_alloc(c);
    g_pupdates.clear();
    t_eventcontext *before = eventcontext_get();
    EXPECT_EQ(jpatcher_pupdate(sub, o), 0);
    EXPECT_EQ(jpatcher_pupdate(sub, nullptr), 0);
    // The call with a null object returns 0 as well but invokes nothing, so only the first call
    // left an entry.
    ASSERT_EQ(g_pupdates.size(), 1u);
    EXPECT_EQ(g_pupdates[0].o, o);
    EXPECT_EQ(g_pupdates[0].patcher, sub);
    // The event belongs to top, although the method is handed sub, the patcher it was asked for.
    EXPECT_EQ(g_pupdates[0].context, (object *)top);
    EXPECT_EQ(g_pupdates[0].kind, EVENTCONTEXT_KIND_UNKNOWN);
    EXPECT_EQ(eventcontext_get(), before) << "the event ends with the call";
    object_free(o);
    object_free(sub);
    object_free(top);
}

} // namespace jpatcher_notify_test
