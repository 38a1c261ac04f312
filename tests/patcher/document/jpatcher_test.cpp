// The patcher object: construction forms, its scheduler, ids, linking, teardown order, the process-wide
// tables and the notices to views. Boxes, cords and views here are small stand-in classes that record what
// happens to them, so that the order of teardown and every notice can be seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"
#include "schedpoll.h"

#include "kernel/containers/dictionary.h"
#include "files/load/load.h"
#include "files/load/seams.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/memory/sysmem.h"
#include "kernel/registry/registry.h"
#include "patcher/defaults/objdefaults.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_document.h"

namespace jpatcher_test {

namespace {

/* ---- What the stand-ins record ---- */

struct Event {
    // For a notice this is the name of the method that ran, such as "boxnotify", and the notice's
    // own selector is in s.
    std::string what;   // "free:box", "free:line", "free:view", or a notice selector
    void *who;
    // The selector handed to a notify method, such as "dirty" or "redraw"; null for frees,
    // "wclose" and "pclose".
    symbol *s;
    // The patcher, box or cord that the notice is about; null where s is null.
    void *item;
};
// Appended to in call order, so an index is also a position in time. The fixture empties it before
// each test, and some tests clear it midway to drop what setting up has recorded.
std::vector<Event> g_events;

// Returns copies in recorded order, so the result stays valid when g_events is cleared or grows
// afterwards.
std::vector<Event> events_named(const std::string &what)
{
    std::vector<Event> v;
    for (const Event &e : g_events)
        if (e.what == what)
            v.push_back(e);
    return v;
}

/* ---- A box stand-in: the box header alone; it unlinks itself when freed, as boxes do ---- */

plixclass *s_fakebox;
// Declared ahead of its definition further down, because the freebang method below already writes
// to it.
extern std::vector<std::string> g_seamcalls;

/* A box without an object hears the free-bang itself. */
void fakebox_freebang(t_jbox *)
{
    g_seamcalls.push_back("freebang");
}

// Records first and unlinks second, so the event exists whatever the unlink does. When the patcher
// is the one freeing the box, the unlink is a no-op, because the patcher ignores unlinking during
// its own teardown.
void fakebox_free(t_jbox *b)
{
    g_events.push_back({"free:box", b, nullptr, nullptr});
    jpatcher_unlinkbox(b->b_patcher, b);
}

// Links the new box into p, which from then on frees it in its teardown unless a test unlinks it.
// A given id is taken as it is, as for a box read from a file; without one the patcher's counter
// supplies the next "obj-N".
t_jbox *fakebox_new(t_jpatcher *p, const char *id = nullptr)
{
    if (!s_fakebox) {
        s_fakebox = class_new("doc_fakebox", nullptr, PLIX_METHOD(fakebox_free), (long)sizeof(t_jbox), nullptr, 0);
        class_addmethod(s_fakebox, PLIX_METHOD(fakebox_freebang), "freebang", 0);
        // Without this offset the class would have no place to keep per-object entries in the
        // box's b_obex field.
        class_obexoffset_set(s_fakebox, (long)offsetof(t_jbox, b_obex));
    }
    auto *b = (t_jbox *)object_alloc(s_fakebox);
    b->b_patcher = p;
    // The id is settled before linking, so the box is not yet in the patcher's list while the
    // patcher looks for a free id.
    b->b_id = id ? gensym(id) : jpatcher_newobjid(p);
    jpatcher_linkbox(p, b);
    return b;
}

/* ---- A cord stand-in ---- */

plixclass *s_fakeline;

// Same order as the box: record, then unlink from the patcher named in the cord itself.
void fakeline_free(t_jpatchline *l)
{
    g_events.push_back({"free:line", l, nullptr, nullptr});
    jpatcher_unlinkline(l->l_patcher, l);
}

// Stores the ends unchecked and touches neither box, so a test may use a box twice or name outlets
// that a real box would not have. l_box1 with its outlet is the source, l_box2 with its inlet the
// destination.
t_jpatchline *fakeline_new(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i)
{
    if (!s_fakeline)
        s_fakeline = class_new("doc_fakeline", nullptr, PLIX_METHOD(fakeline_free), (long)sizeof(t_jpatchline),
                               nullptr, 0);
    auto *l = (t_jpatchline *)object_alloc(s_fakeline);
    l->l_patcher = p;
    l->l_box1 = a;
    l->l_outletnum = o;
    l->l_box2 = b;
    l->l_inletnum = i;
    jpatcher_linkline(p, l);
    return l;
}

/* ---- A view stand-in: records each notice; "wclose" unlinks it from its patcher ---- */

struct eventview {
    // Must stay the first member: views are cast to object pointers and back.
    object ob;
    // Read only by the "wclose" method, to know which patcher to leave.
    t_jpatcher *patcher;
};
plixclass *s_eventview;

void eventview_patchernotify(eventview *v, symbol *s, void *p)
{
    g_events.push_back({"patchernotify", v, s, p});
}
void eventview_boxnotify(eventview *v, symbol *s, void *b)
{
    g_events.push_back({"boxnotify", v, s, b});
}
void eventview_linenotify(eventview *v, symbol *s, void *l)
{
    g_events.push_back({"linenotify", v, s, l});
}
// Leaves the patcher's list in the middle of the call, so a patcher that sends "wclose" has to
// cope with the list shrinking while it goes through its views.
void eventview_wclose(eventview *v)
{
    g_events.push_back({"wclose", v, nullptr, nullptr});
    jpatcher_unlinkview(v->patcher, (object *)v);
}
// Does not unlink. Tests free their views after the patcher is gone, when v->patcher would point
// to freed memory.
void eventview_free(eventview *v)
{
    g_events.push_back({"free:view", v, nullptr, nullptr});
}

// Makes the class on first use and links the view at once. The patcher does not own the view, so
// every test that makes one has to free it.
eventview *eventview_new(t_jpatcher *p)
{
    if (!s_eventview) {
        s_eventview = class_new("doc_fakeview", nullptr, PLIX_METHOD(eventview_free), (long)sizeof(eventview), nullptr, 0);
        // A_CANT marks a method that takes raw C arguments and so can't be called with an atom
        // list. The notices pass a symbol and a pointer directly.
        class_addmethod(s_eventview, PLIX_METHOD(eventview_patchernotify), "patchernotify", A_CANT, 0);
        class_addmethod(s_eventview, PLIX_METHOD(eventview_boxnotify), "boxnotify", A_CANT, 0);
        class_addmethod(s_eventview, PLIX_METHOD(eventview_linenotify), "linenotify", A_CANT, 0);
        class_addmethod(s_eventview, PLIX_METHOD(eventview_wclose), "wclose", 0);
    }
    auto *v = (eventview *)object_alloc(s_eventview);
    v->patcher = p;
    jpatcher_linkview(p, (object *)v);
    return v;
}

/* ---- An object that belongs to a patcher (its "#P"), to make clocks on the patcher's scheduler ---- */

struct probe {
    object ob;
    // Holds the per-object entries, "#P" among them; the class is told its offset in probe_in().
    void *obex;
};
plixclass *s_probe;

// With a null patcher the result is just an object that belongs to nowhere. Tests use that form
// wherever they need some live object, such as a table entry, a collective or a controller.
object *probe_in(t_jpatcher *p)
{
    if (!s_probe) {
        s_probe = class_new("doc_probe", nullptr, nullptr, (long)sizeof(probe), nullptr, 0);
        class_obexoffset_set(s_probe, (long)offsetof(probe, obex));
    }
    auto *o = (object *)object_alloc(s_probe);
    // OBJ_FLAG_REF stores the patcher without ownership. Otherwise freeing the probe would free
    // the patcher that the test still uses.
    object_obex_storeflags(o, csym_pound_P, (object *)p, OBJ_FLAG_REF);
    return o;
}

/* ---- A plug-in interface stand-in: only its "plugcontext" attribute is read ---- */

struct fakeplug {
    object ob;
    t_atom_long plugcontext;
};
plixclass *s_fakeplug;

object *fakeplug_new(t_atom_long context)
{
    if (!s_fakeplug) {
        s_fakeplug = class_new("doc_fakeplug", nullptr, nullptr, (long)sizeof(fakeplug), nullptr, 0);
        // The attribute reads straight from the struct field, so whatever fakeplug_new() puts in
        // plugcontext is what the patcher sees when it asks for the attribute.
        class_addattr(s_fakeplug, attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr,
                                                  (long)offsetof(fakeplug, plugcontext)));
    }
    auto *o = (fakeplug *)object_alloc(s_fakeplug);
    o->plugcontext = context;
    return (object *)o;
}

// Raised by each clock that fires; the fixture sets it back to 0 before every test.
int g_fired;
void count_fire(void *)
{
    g_fired++;
}

/* Poll times that only move forward, far beyond anything set before. */
double fresh_time()
{
    // Static, so the time goes on growing across tests in one process. The first call returns
    // 1,001,000,000 and the second 1,002,000,000. A step of a million is far more than the delay
    // of 5 the clocks here use, so a clock set after one poll is due at the next.
    static double t = 1.0e9;
    t += 1.0e6;
    return t;
}

/* ---- Recording fakes of the seams ---- */

std::vector<std::string> g_seamcalls;
// This and the next two only log their name. Together with the freebang entries they show in which
// order the patcher calls out.
void rec_enqueue(t_jpatcher *)
{
    g_seamcalls.push_back("enqueue");
}
void rec_dequeue(t_jpatcher *)
{
    g_seamcalls.push_back("dequeue");
}
void rec_wsremove(t_jpatcher *)
{
    g_seamcalls.push_back("workspace_remove");
}
// Returning null leaves the patcher without a snapshot list; the tests only need to know whether
// and when one was asked for.
object *rec_snapshot(t_jpatcher *, t_dictionary *)
{
    g_seamcalls.push_back("snapshot");
    return nullptr;
}

} // namespace

// Swaps the patcher's outgoing calls for recorders around each test and puts the real ones back
// afterwards. The tests share one process, so counts, symbols and the main queue carry over from
// one to the next unless they are restored here or in the test.
class JpatcherTest : public ::testing::Test {
protected:
    jpatcher_seams saved = g_jpatcher_seams_defaults;
    void SetUp() override
    {
        // The whole table is copied, not just the four entries replaced below, so a test may
        // replace further seams, such as the controller's, and have them undone as well.
        saved = g_jpatcher_seams;
        g_jpatcher_seams.loadbang_enqueue = rec_enqueue;
        g_jpatcher_seams.loadbang_dequeue = rec_dequeue;
        g_jpatcher_seams.workspace_remove = rec_wsremove;
        g_jpatcher_seams.snapshotlist_new = rec_snapshot;
        g_events.clear();
        g_seamcalls.clear();
        g_fired = 0;
    }
    void TearDown() override
    {
        // Drains deferred work while the recorders are still installed. Left in the queue, it
        // would run during a later test and add to that test's events.
        run_main_queue();
        g_jpatcher_seams = saved;
        // The current patcher is kept in the "#P" symbol. If it stayed set, the next test's
        // patcher would be made as a subpatcher of it.
        EXPECT_EQ(csym_pound_P->s_thing, nullptr) << "a test left a patcher current";
    }
    // The form of construction follows from the arguments: none, a row of numbers, or one
    // dictionary atom. The vector is taken by value because the constructor wants a pointer to
    // non-const atoms.
    static t_jpatcher *make(std::vector<atom> args = {})
    {
        return (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), (long)args.size(), args.data());
    }
    // Gives null when the patcher has no scheduler entry, because s keeps its starting value if
    // the lookup fails.
    static t_scheduler *sched_of(t_jpatcher *p)
    {
        object *s = nullptr;
        object_obex_lookup(p, ksym_pound_S, &s);
        return (t_scheduler *)s;
    }
};

/* ---------------------------------------------------------------- construction */

TEST_F(JpatcherTest, EmptyFormRestoresTheCurrentPatcherAndQueuesItsLoadbang)
{
    t_jpatcher *p = make();
    ASSERT_NE(p, nullptr);
    // Nothing was current before the call, so restoring means null again.
    EXPECT_EQ(csym_pound_P->s_thing, nullptr);
    // Exact list: one snapshot request, then the loadbang, and nothing else while the patcher is
    // made.
    EXPECT_EQ(g_seamcalls, (std::vector<std::string>{"snapshot", "enqueue"}));
    EXPECT_EQ(p->p_inconstructor, 0);
    EXPECT_EQ(p->p_legacycreation, 0);
    EXPECT_EQ(p->p_creator, nullptr);
    object_free(p);
}

TEST_F(JpatcherTest, NumericFormStaysCurrentWithoutLoadbang)
{
    // The first four numbers are x, y, width and height of the default rectangle, and they are
    // checked one by one below.
    t_jpatcher *p = make(atoms({10, 20, 300, 200, 0, 0}));
    ASSERT_NE(p, nullptr);
    // This form leaves the patcher open as the current one, so that what is made next goes into
    // it. The caller has to end that state, here by freeing the patcher.
    EXPECT_EQ(csym_pound_P->s_thing, (object *)p);
    EXPECT_EQ(std::count(g_seamcalls.begin(), g_seamcalls.end(), "enqueue"), 0);
    EXPECT_EQ(p->p_defrect.x, 10);
    EXPECT_EQ(p->p_defrect.y, 20);
    EXPECT_EQ(p->p_defrect.width, 300);
    EXPECT_EQ(p->p_defrect.height, 200);
    EXPECT_EQ(p->p_importing, 1);
    EXPECT_EQ(p->p_legacycreation, 1);
    EXPECT_EQ(p->p_locked, 1);   // the lock argument leaves the flag as the defaults set it
    object_free(p);
    EXPECT_EQ(csym_pound_P->s_thing, nullptr) << "freeing the current patcher clears it";
}

// Open old-form frames count towards the nesting limit until they are popped or freed. A patcher whose
// "importing" attribute was set (it opened no frame) ends no frame when it is freed: with one frame short of
// the limit open, such a patcher, one frame more and then any patcher is refused.
TEST_F(JpatcherTest, ImportingSetByItsAttributeEndsNoOpenFrame)
{
    // Each frame is made while the one before it is current, so they nest. The lambda frees from
    // the innermost outwards and then clears the current patcher.
    std::vector<t_jpatcher *> frames;
    auto free_frames = [&frames] {
        for (auto f = frames.rbegin(); f != frames.rend(); ++f)
            object_free(*f);
        csym_pound_P->s_thing = nullptr;
    };
    // Runs from 1 to one below the limit, so it leaves room for exactly one more frame. It stops
    // at the first refusal and leaves the size check below to report it.
    for (long i = 1; i < PATCHER_MAXNESTING; i++) {
        t_jpatcher *f = make(atoms({10, 20, 300, 200, 0, 0}));
        if (!f)
            break;
        frames.push_back(f);
    }
    ASSERT_EQ((long)frames.size(), PATCHER_MAXNESTING - 1) << "frames up to the limit are made";

    // The empty form opens no frame, so the number of open ones is the same before and after.
    t_jpatcher *flagged = make();
    ASSERT_NE(flagged, nullptr);
    ASSERT_EQ(object_attr_setlong(flagged, gensym("importing"), 1), 0);
    EXPECT_EQ(flagged->p_importing, 1);
    // The step under test. If this free ended a frame, a limit of N would see N-2 open frames
    // here, N-1 after "last", and "past" would be made instead of refused.
    object_free(flagged);

    t_jpatcher *last = make(atoms({10, 20, 300, 200, 0, 0}));
    ASSERT_NE(last, nullptr) << "the frame at the limit is made";
    frames.push_back(last);
    // Started only now, so the captured text comes from the refused construction alone.
    PostCapture cap;
    t_jpatcher *past = make();
    const std::string posted = cap.text();
    EXPECT_EQ(past, nullptr) << "a patcher past the limit of open frames is refused";
    if (past)
        object_free(past);
    // With N frames open the refused patcher would be level N+1, and that is the number the
    // message must give.
    EXPECT_NE(posted.find("nested " + std::to_string(PATCHER_MAXNESTING + 1) + " levels deep"), std::string::npos)
        << posted;
    // Must come before the next construction, which would otherwise be refused too.
    free_frames();

    // Every frame freed ends its count: patchers are made again.
    t_jpatcher *again = make();
    EXPECT_NE(again, nullptr);
    if (again)
        object_free(again);
}

TEST_F(JpatcherTest, ShortNumericFormKeepsTheRestOfTheDefaultRectangle)
{
    // Only x and y are given; width and height keep the defaults of 640 by 480.
    t_jpatcher *p = make(atoms({5, 6}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->p_defrect.x, 5);
    EXPECT_EQ(p->p_defrect.y, 6);
    EXPECT_EQ(p->p_defrect.width, 640);
    EXPECT_EQ(p->p_defrect.height, 480);
    object_free(p);
}

TEST_F(JpatcherTest, DictionaryFormRestoresTheCurrentPatcherAndReadsTheFlags)
{
    t_dictionary *d = dictionary_new();
    // Zero keeps the patcher from being shown; the form with 1 is tested further down.
    dictionary_appendlong(d, gensym("visible"), 0);
    atom a;
    atom_setobj(&a, d);
    t_jpatcher *p = make({a});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(csym_pound_P->s_thing, nullptr);
    // Unlike the numeric form, a dictionary describes a finished patcher, so its loadbang is
    // queued at once.
    EXPECT_EQ(std::count(g_seamcalls.begin(), g_seamcalls.end(), "enqueue"), 1);
    EXPECT_EQ(p->p_legacycreation, 0);
    object_free(p);
    // The patcher does not take over the dictionary, so the test still has to free it.
    object_free(d);
}

TEST_F(JpatcherTest, DefaultsOfTheFieldTable)
{
    // A colour the user set in the object defaults, put back after the patcher is made.
    object *defs = defaults_getinstance();
    ASSERT_NE(defs, nullptr);
    // A zero count and a null pointer ask the getter to allocate the atoms. The test owns them and
    // frees them once the old colour is back.
    long had_count = 0;
    atom *had = nullptr;
    ASSERT_EQ(object_attr_getvalueof(defs, gensym("jpatcher_locked_iocolor"), &had_count, &had), 0);
    atom want[4];
    // Fills in about 0.1, 0.2, 0.3 and 0.4. Green is the second part, hence the 0.2 expected
    // below.
    for (int i = 0; i < 4; i++)
        atom_setfloat(want + i, 0.1 * (i + 1));
    ASSERT_EQ(object_attr_setvalueof(defs, gensym("jpatcher_locked_iocolor"), 4, want), 0);
    t_jpatcher *p = make();
    // Read before the default is put back, because that also changes the patcher. A null patcher
    // is tolerated here so that the user's default is restored before any assertion can leave the
    // test.
    const double green = p ? p->p_locked_iocolor.green : -1;
    // Putting it back moves the patcher, still at the old default, along with it.
    object_attr_setvalueof(defs, gensym("jpatcher_locked_iocolor"), had_count, had);
    sysmem_freeptr(had);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->p_defrect.width, 640);
    EXPECT_EQ(p->p_defrect.height, 480);
    EXPECT_EQ(p->p_nextobjid, 1);
    EXPECT_EQ(p->p_locked, 1);
    EXPECT_EQ(p->p_cansave, 1);
    EXPECT_EQ(p->p_gridsize.width, 15);
    EXPECT_EQ(p->p_inletscaleratio, 0.85);
    EXPECT_EQ(p->p_inletparam, 3);
    EXPECT_EQ(p->p_bordercolor.red, 146. / 255.);
    EXPECT_EQ(p->p_boxfillcolor.alpha, 0);
    EXPECT_EQ(p->p_boxanimatetime, 200);
    EXPECT_EQ(p->p_statusbarvisible, 2);
    EXPECT_EQ(p->p_linewidth, 3);
    EXPECT_EQ(p->p_lineoutlinewidth, 0.5);
    EXPECT_EQ(p->p_classnamespace, gensym("box"));
    EXPECT_EQ(p->p_objectsnaponopen, 1);
    EXPECT_EQ(p->p_fontname, gensym("Arial"));
    EXPECT_EQ(p->p_fontsize, 12);
    ASSERT_NE(p->p_fontrecord, nullptr);
    EXPECT_EQ(p->p_fontrecord->f_number, -1);
    EXPECT_EQ(green, 0.2) << "colours come from the object defaults";
    // By now the patcher has followed the restored default, so its green is no longer the 0.2
    // saved above.
    EXPECT_EQ(p->p_locked_iocolor.green, 0.45);
    EXPECT_EQ(p->p_title, gensym(""));
    // rfind with position 0 looks only at the start of the string, so this tests for the prefix
    // "pat-".
    EXPECT_EQ(std::string(p->p_patcherid->s_name).rfind("pat-", 0), 0u);
    object_free(p);
}

TEST_F(JpatcherTest, PatcherIdsAreCountedAndLookedUpUntilFreed)
{
    // The count covers the whole process, so the test compares against its value at the start
    // rather than against 0.
    t_atom_long before = jpatcher_instancecount();
    t_jpatcher *a = make();
    t_jpatcher *b = make();
    EXPECT_EQ(jpatcher_instancecount(), before + 2);
    EXPECT_NE(a->p_patcherid, b->p_patcherid);
    // Skips the four characters of "pat-"; an id such as "pat-12" gives 12. Two patchers made in a
    // row must get consecutive numbers.
    long na = std::stol(a->p_patcherid->s_name + 4), nb = std::stol(b->p_patcherid->s_name + 4);
    EXPECT_EQ(nb, na + 1);
    EXPECT_EQ(jpatcher_getpatcherfromid(a->p_patcherid), a);
    // Saved because a can't be read once freed. The symbol itself outlives the patcher.
    symbol *ida = a->p_patcherid;
    object_free(a);
    EXPECT_EQ(jpatcher_getpatcherfromid(ida), nullptr);
    EXPECT_EQ(jpatcher_getpatcherfromid(b->p_patcherid), b);
    EXPECT_EQ(jpatcher_instancecount(), before + 1);
    object_free(b);
    EXPECT_EQ(jpatcher_instancecount(), before);
}

/* ---------------------------------------------------------------- scheduler */

TEST_F(JpatcherTest, TopLevelPatcherOwnsAChainedSchedulerSoItsClocksFire)
{
    t_jpatcher *p = make();
    t_scheduler *s = sched_of(p);
    ASSERT_NE(s, nullptr);
    // The patcher has a scheduler of its own, yet it is chained, so polling the application's
    // clocks runs it as well.
    EXPECT_NE(s, scheduler_getglobal());
    EXPECT_EQ(s->s_owner, (object *)p);
    EXPECT_NE(s->s_chained, 0);

    object *o = probe_in(p);
    // The probe reaches the scheduler through its "#P" entry, so a clock made for it lands on the
    // patcher's scheduler.
    EXPECT_EQ(scheduler_fromobject(o), s);
    t_clock *c = clock_new(o, PLIX_METHOD(count_fire));
    clock_fdelay(c, 5);
    double t = fresh_time();
    plixtest_poll_at(t);
    EXPECT_EQ(g_fired, 1) << "a clock of an ordinary patcher runs with the application's clocks";
    // Torn down from the inside out: the clock, then its owner, then the patcher whose scheduler
    // the clock was on.
    clock_free(c);
    object_free(o);
    object_free(p);
}

TEST_F(JpatcherTest, PluginHostInContextOneKeepsTheSchedulerApart)
{
    t_hashtab *proto = hashtab_new(0);
    object *plug = fakeplug_new(1);
    hashtab_storeflags(proto, ksym_pound_pluginterface, plug, OBJ_FLAG_REF);
    EXPECT_EQ(jpatcher_setnextobexprototype(proto), nullptr);
    object *engine = probe_in(nullptr);
    // Stands for a running mixer engine. It is set only around the construction, so that no later
    // patcher sees it.
    gensym("##mixerengineinstance##")->s_thing = engine;
    t_jpatcher *p = make();
    gensym("##mixerengineinstance##")->s_thing = nullptr;
    object_free(engine);
    EXPECT_EQ(jpatcher_getnextobexprototype(), proto) << "the pending table is put back";
    // The pending table applies to every patcher made while it is set, so it has to be cleared
    // before this one is freed.
    jpatcher_setnextobexprototype(nullptr);
    t_scheduler *s = sched_of(p);
    ASSERT_NE(s, nullptr);
    // Context 1 is what keeps the scheduler out of the chain; the test of a mixer engine without a
    // plug-in class expects it to be chained.
    EXPECT_EQ(s->s_chained, 0);
    object *shared = nullptr;
    object_obex_lookup(plug, ksym_pound_S, &shared);
    EXPECT_EQ(shared, (object *)s) << "the plug-in interface is given the scheduler";

    object *o = probe_in(p);
    t_clock *c = clock_new(o, PLIX_METHOD(count_fire));
    clock_fdelay(c, 5);
    double t = fresh_time();
    plixtest_poll_at(t);
    EXPECT_EQ(g_fired, 0) << "the host drives this scheduler itself";
    // Run by hand up to a time beyond any delay. The clock fires now, which shows that it was set
    // properly and that the poll above simply didn't reach it.
    scheduler_run(s, 1.0e300);
    EXPECT_EQ(g_fired, 1);
    clock_free(c);
    object_free(o);
    object_free(p);
    object_free(plug);
    object_free(proto);
}

TEST_F(JpatcherTest, SubpatcherSharesItsParentsSchedulerAndDoesNotFreeIt)
{
    t_jpatcher *parent = make(atoms({0, 0, 100, 100}));   // stays current: what follows is made inside it
    t_scheduler *s = sched_of(parent);
    // The empty form puts back what was current, so parent is current again after this and not
    // sub.
    t_jpatcher *sub = make();
    EXPECT_EQ(csym_pound_P->s_thing, (object *)parent);
    EXPECT_EQ(sub->p_creator, parent);
    EXPECT_EQ(jpatcher_getparentpatcher(sub), parent);
    EXPECT_EQ(sched_of(sub), s);
    // Two patchers were made but only one snapshot list was requested.
    EXPECT_EQ(std::count(g_seamcalls.begin(), g_seamcalls.end(), "snapshot"), 1) << "only the outermost";
    // The scheduler is only borrowed. Were it freed here, the clock made below would be set on
    // freed memory.
    object_free(sub);

    // The parent's scheduler still serves: a clock of the parent fires through it.
    object *o = probe_in(parent);
    t_clock *c = clock_new(o, PLIX_METHOD(count_fire));
    clock_fdelay(c, 5);
    double t = fresh_time();
    plixtest_poll_at(t);
    EXPECT_EQ(g_fired, 1);
    EXPECT_EQ(s->s_owner, (object *)parent);
    clock_free(c);
    object_free(o);
    object_free(parent);
}

TEST_F(JpatcherTest, ConstructionInsideALoadIsNotTheOutermost)
{
    EXPECT_EQ(jpatcher_loading_eventcontext(), 0);
    eventcontext_begin(EVENTCONTEXT_KIND_LOADING, 0, 0, nullptr);
    EXPECT_EQ(jpatcher_loading_eventcontext(), 1);
    // A second context on top of the loading one checks that the whole stack is searched and not
    // just its top.
    eventcontext_begin(EVENTCONTEXT_KIND_UI, 0, 0, nullptr);
    EXPECT_EQ(jpatcher_loading_eventcontext(), 1) << "found below a later context";
    t_jpatcher *p = make();
    eventcontext_end();
    eventcontext_end();
    EXPECT_EQ(jpatcher_loading_eventcontext(), 0);
    // A patcher made during a load counts as part of that load, so it asks for no snapshot list of
    // its own although no patcher is current.
    EXPECT_EQ(std::count(g_seamcalls.begin(), g_seamcalls.end(), "snapshot"), 0);
    object_free(p);
}

TEST_F(JpatcherTest, MixerEngineWithoutPluginClassMakesNoInterfaceAndStillChains)
{
    symbol *m = gensym("##mixerengineinstance##");
    object *engine = probe_in(nullptr);
    m->s_thing = engine;
    t_jpatcher *p = make();
    m->s_thing = nullptr;
    object *pi = nullptr;
    // A non-zero result means the entry is not there: no interface was made that would have to be
    // deleted later.
    EXPECT_NE(object_obex_lookup(p, gensym("pluginterface_to_delete"), &pi), 0);
    EXPECT_NE(sched_of(p)->s_chained, 0);
    object_free(p);
    object_free(engine);
}

/* ---------------------------------------------------------------- prototype tables */

TEST_F(JpatcherTest, PrototypeEntriesReachThePatcherAndInheritableOnesItsSubpatchers)
{
    t_hashtab *proto = hashtab_new(0);
    object *plain = probe_in(nullptr), *heir = probe_in(nullptr), *coll = probe_in(nullptr);
    hashtab_storeflags(proto, gensym("plain"), plain, OBJ_FLAG_REF);
    // The extra flag 0x200 is the only difference from "plain", and it decides what a subpatcher
    // receives.
    hashtab_storeflags(proto, gensym("heir"), heir, OBJ_FLAG_REF | 0x200);
    hashtab_storeflags(proto, gensym("collective"), coll, OBJ_FLAG_REF);
    jpatcher_setnextobexprototype(proto);
    // The numeric form keeps p current, which makes the next patcher its subpatcher.
    t_jpatcher *p = make(atoms({0, 0, 50, 50}));
    EXPECT_EQ(jpatcher_getnextobexprototype(), proto);
    // Cleared before the subpatcher is made, so whatever that one holds can only have come from p.
    jpatcher_setnextobexprototype(nullptr);
    object *v = nullptr;
    EXPECT_EQ(object_obex_lookup(p, gensym("plain"), &v), 0);
    EXPECT_EQ(v, plain);
    EXPECT_EQ(p->p_collective, coll);
    // The collective moves into p_collective instead of being copied like the other entries, so a
    // second patcher made from this table would not find it.
    EXPECT_EQ(hashtab_lookup(proto, gensym("collective"), &v), -1) << "taken out of the table";

    t_jpatcher *sub = make();
    v = nullptr;
    EXPECT_EQ(object_obex_lookup(sub, gensym("heir"), &v), 0);
    EXPECT_EQ(v, heir);
    EXPECT_NE(object_obex_lookup(sub, gensym("plain"), &v), 0) << "only inheritable entries pass down";
    object_free(sub);
    object_free(p);
    // Nothing of the table was the patchers' to free.
    object_free(plain);
    object_free(heir);
    object_free(coll);
    object_free(proto);
}

TEST_F(JpatcherTest, TheLoadersSeamSetsThePendingTable)
{
    ASSERT_NE(g_files_loadpatcherseams.setnextobexprototype, nullptr);
    t_hashtab *t = hashtab_new(0);
    // The setter returns the table it replaces: null the first time, and t when the last call
    // clears it.
    EXPECT_EQ(g_files_loadpatcherseams.setnextobexprototype(t), nullptr);
    EXPECT_EQ(jpatcher_getnextobexprototype(), t);
    EXPECT_EQ(jpatcher_setnextobexprototype(nullptr), t);
    object_free(t);
}

/* ---------------------------------------------------------------- ids and linking */

TEST_F(JpatcherTest, IdsCountFromOneAndSkipATakenId)
{
    t_jpatcher *p = make();
    EXPECT_EQ(jpatcher_newobjid(p), gensym("obj-1"));
    EXPECT_EQ(jpatcher_newobjid(p), gensym("obj-2"));
    fakebox_new(p, "obj-5");   // as read from a file
    // Sets the counter onto the taken id. The patcher tries obj-5, finds it in use, gives out
    // obj-6 and leaves the counter at 7.
    p->p_nextobjid = 5;
    EXPECT_EQ(jpatcher_newobjid(p), gensym("obj-6"));
    EXPECT_EQ(p->p_nextobjid, 7);
    object_free(p);
}

TEST_F(JpatcherTest, FirstBoxOfAnEmptyPatcherIsObjOneAndBoxesEnterAtTheBack)
{
    t_jpatcher *p = make();
    t_jbox *a = fakebox_new(p);
    t_jbox *b = fakebox_new(p);
    EXPECT_EQ(a->b_id, gensym("obj-1"));
    EXPECT_EQ(b->b_id, gensym("obj-2"));
    // Index 0 is the newest box, so list order is the reverse of creation order. The teardown and
    // redraw tests rely on this.
    EXPECT_EQ(linklist_getindex(p->p_boxes, 0), b);
    EXPECT_EQ(linklist_getindex(p->p_boxes, 1), a);
    object_free(p);
}

TEST_F(JpatcherTest, IdLookupCachesFollowsRenamesAndForgetsUnlinkedBoxes)
{
    t_jpatcher *p = make();
    t_jbox *a = fakebox_new(p);
    EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-1")), a);
    object *cached = nullptr;
    // The lookup above has left an entry in the id table; the next step makes that entry stale.
    EXPECT_EQ(hashtab_lookup(p->p_idtable, gensym("obj-1"), &cached), 0);
    // Renamed directly, without telling the patcher, so the table still maps obj-1 to this box.
    // The lookup has to compare the box's present id before it trusts the entry.
    a->b_id = gensym("obj-77");
    EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-1")), nullptr) << "a stale cache entry is not believed";
    EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-77")), a);
    jpatcher_unlinkbox(p, a);
    EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-77")), nullptr);
    EXPECT_EQ(linklist_getsize(p->p_boxes), 0);
    jpatcher_unlinkbox(p, a);   // not there: nothing
    // The box no longer belongs to p. With this cleared, fakebox_free() makes its unlink call with
    // a null patcher instead of going back to p.
    a->b_patcher = nullptr;
    object_free(a);
    object_free(p);
}

TEST_F(JpatcherTest, PatchlineLookupMatchesAllFourEnds)
{
    t_jpatcher *p = make();
    t_jbox *a = fakebox_new(p), *b = fakebox_new(p);
    t_jpatchline *l1 = fakeline_new(p, a, 0, b, 0);
    // Differs from l1 only in the outlet, so a lookup that ignored outlets would confuse the two.
    t_jpatchline *l2 = fakeline_new(p, a, 1, b, 0);
    EXPECT_EQ(linklist_getindex(p->p_lines, 0), l2) << "a new cord enters at index 0";
    EXPECT_EQ(jpatcher_getpatchline(p, a, 0, b, 0), l1);
    EXPECT_EQ(jpatcher_getpatchline(p, a, 1, b, 0), l2);
    EXPECT_EQ(jpatcher_getpatchline(p, a, 0, b, 1), nullptr);
    // The same two boxes the other way round must not match, because a cord has a direction.
    EXPECT_EQ(jpatcher_getpatchline(p, b, 0, a, 0), nullptr);
    jpatcher_unlinkline(p, l1);
    EXPECT_EQ(jpatcher_getpatchline(p, a, 0, b, 0), nullptr);
    // Already unlinked, so the cord's free function should not refer to p again.
    l1->l_patcher = nullptr;
    object_free(l1);
    object_free(p);
}

TEST_F(JpatcherTest, BoxOfAnObjectIsItsPoundBEntry)
{
    t_jpatcher *p = make();
    t_jbox *b = fakebox_new(p);
    object *o = probe_in(p);
    // Belonging to a patcher is not enough: without a "#B" entry the object has no box.
    EXPECT_EQ(jpatcher_getjboxfromobj(o), nullptr);
    // A reference only, so freeing the object leaves the box to the patcher.
    object_obex_storeflags(o, csym_pound_B, (object *)b, OBJ_FLAG_REF);
    EXPECT_EQ(jpatcher_getjboxfromobj(o), b);
    object_free(o);
    object_free(p);
}

/* ---------------------------------------------------------------- teardown */

TEST_F(JpatcherTest, TeardownFreesCordsBeforeBoxesBackFirstAndLeavesViews)
{
    t_jpatcher *p = make();
    t_jbox *a = fakebox_new(p), *b = fakebox_new(p), *c = fakebox_new(p);   // list: c, b, a
    t_jpatchline *l1 = fakeline_new(p, a, 0, b, 0), *l2 = fakeline_new(p, b, 0, c, 0);
    eventview *v1 = eventview_new(p), *v2 = eventview_new(p);
    // Drops the snapshot and loadbang entries from the construction, so the list checked below
    // holds teardown calls only.
    g_seamcalls.clear();
    object_free(p);

    std::vector<std::string> order;
    std::vector<void *> who;
    // Views are notified in between, so only the free events are picked out. Type and address go
    // into parallel lists, to check both the kind and the exact object at each step.
    for (const Event &e : g_events)
        if (e.what.rfind("free:", 0) == 0) {
            order.push_back(e.what);
            who.push_back(e.who);
        }
    EXPECT_EQ(order, (std::vector<std::string>{"free:line", "free:line", "free:box", "free:box", "free:box"}));
    // Cords were linked as l1, l2 and boxes as a, b, c, and each enters at index 0. Going from the
    // front therefore gives l2, l1 and then c, b, a.
    EXPECT_EQ(who, (std::vector<void *>{l2, l1, c, b, a}));
    // Each view heard "free" first; none was freed.
    auto notices = events_named("patchernotify");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].s, gensym("free"));
    EXPECT_EQ(notices[0].who, v1);
    EXPECT_EQ(notices[1].who, v2);
    // The workspace is let go first, then each of the three boxes hears its freebang, and the
    // pending loadbang is withdrawn last.
    EXPECT_EQ(g_seamcalls,
              (std::vector<std::string>{"workspace_remove", "freebang", "freebang", "freebang", "dequeue"}));
    object_free(v1);
    object_free(v2);
}

TEST_F(JpatcherTest, UnlinkingDuringTeardownDoesNothing)
{
    t_jpatcher *p = make();
    t_jbox *a = fakebox_new(p);
    fakebox_new(p);
    // Set by hand to imitate a teardown in progress, when the patcher is going through its own
    // lists and a box unlinking itself must not change them.
    p->p_freeing = 1;
    jpatcher_unlinkbox(p, a);
    EXPECT_EQ(linklist_getsize(p->p_boxes), 2);
    // Put back so that the real teardown below starts from the normal state.
    p->p_freeing = 0;
    object_free(p);
}

TEST_F(JpatcherTest, FreeingReleasesTheGlobalPatcherName)
{
    // The process-wide table from global names to patchers, found by its registered name.
    auto *names = (t_hashtab *)object_findregistered(csym_nobox, gensym("__pattr_marker_tab"));
    ASSERT_NE(names, nullptr);
    symbol *name = gensym("doc_test_global_name");
    t_jpatcher *a = make();
    hashtab_storeflags(names, name, (object *)a, OBJ_FLAG_REF);
    a->p_globalpatchername = name;
    object_free(a);
    object *holder = nullptr;
    // Freeing a has removed the entry, although the table held only a reference to it.
    EXPECT_NE(hashtab_lookup(names, name, &holder), 0);

    // Another patcher may take it now, and keeps it when a patcher that only remembers the name goes.
    t_jpatcher *b = make();
    t_jpatcher *c = make();
    hashtab_storeflags(names, name, (object *)b, OBJ_FLAG_REF);
    b->p_globalpatchername = name;
    c->p_globalpatchername = name;
    // c carries the name but b holds it in the table. The entry may be removed only if it points
    // to the patcher being freed, so b must still be found afterwards.
    object_free(c);
    EXPECT_EQ(hashtab_lookup(names, name, &holder), 0);
    EXPECT_EQ(holder, (object *)b);
    object_free(b);
    EXPECT_NE(hashtab_lookup(names, name, &holder), 0);
}

TEST_F(JpatcherTest, DisposeFreesLaterFromTheQueue)
{
    t_atom_long before = jpatcher_instancecount();
    t_jpatcher *p = make();
    symbol *id = p->p_patcherid;
    object_method(p, gensym("dispose"));
    // Still registered: dispose only queues the free, so a patcher can ask for it while its own
    // methods are running.
    EXPECT_EQ(jpatcher_getpatcherfromid(id), p);
    run_main_queue();
    EXPECT_EQ(jpatcher_getpatcherfromid(id), nullptr);
    EXPECT_EQ(jpatcher_instancecount(), before);
}

TEST_F(JpatcherTest, WcloseReachesEveryViewEvenWhenViewsLeave)
{
    t_jpatcher *p = make();
    eventview *v1 = eventview_new(p), *v2 = eventview_new(p);
    object_method(p, gensym("wclose"));
    auto closes = events_named("wclose");
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0].who, v1);
    EXPECT_EQ(closes[1].who, v2);
    // Both views have left during the notice. Going through the live list by index would have
    // skipped v2 once v1 was gone.
    EXPECT_EQ(linklist_getsize(p->p_views), 0);
    object_free(p);
    object_free(v1);
    object_free(v2);
}

TEST_F(JpatcherTest, CollectiveIsHeldWhileSet)
{
    t_jpatcher *p = make();
    object *coll = probe_in(nullptr);
    jpatcher_setcoll(p, coll);
    EXPECT_EQ(p->p_collective, coll);
    // The patcher took its own reference in jpatcher_setcoll(), so this drops only the owner's.
    // The check below reads the object's header to see that it is still alive.
    object_free(coll);   // the owner lets go; the patcher's reference keeps it
    EXPECT_EQ(coll->o_magic, OB_MAGIC);
    object_free(p);      // and now it goes
}

/* ---------------------------------------------------------------- notices */

TEST_F(JpatcherTest, NoticesOnTheMainThreadReachEveryViewAtOnce)
{
    t_jpatcher *p = make();
    t_jbox *b = fakebox_new(p);
    // A cord from the box to itself is enough, since only its address is checked.
    t_jpatchline *l = fakeline_new(p, b, 0, b, 0);
    eventview *v1 = eventview_new(p), *v2 = eventview_new(p);
    jpatcher_patchernotify(p, gensym("dirty"));
    jpatcher_boxnotify(p, b, gensym("redraw"));
    jpatcher_linenotify(p, l, gensym("free"));
    // Three notices to two views make six events, grouped by notice: 0 and 1 for the patcher, 2
    // and 3 for the box, 4 and 5 for the cord.
    ASSERT_EQ(g_events.size(), 6u);
    EXPECT_EQ(g_events[0].what, "patchernotify");
    EXPECT_EQ(g_events[0].item, p);
    EXPECT_EQ(g_events[0].s, gensym("dirty"));
    EXPECT_EQ(g_events[1].who, v2);
    EXPECT_EQ(g_events[2].what, "boxnotify");
    EXPECT_EQ(g_events[2].item, b);
    EXPECT_EQ(g_events[4].what, "linenotify");
    EXPECT_EQ(g_events[4].item, l);
    object_free(p);
    object_free(v1);
    object_free(v2);
}

TEST_F(JpatcherTest, NoticesFromAnotherThreadWaitForTheMainThread)
{
    t_jpatcher *p = make();
    t_jbox *b = fakebox_new(p);
    eventview *v = eventview_new(p);
    // Joined at once, so the requests are complete before the main thread goes on, and g_events is
    // not touched from two threads.
    std::thread([&] {
        jpatcher_boxnotify(p, b, gensym("redraw"));
        jpatcher_patchernotify(p, gensym("dirty"));
    }).join();
    // Neither view method ran on the other thread; the notices wait in the queue and keep their
    // order.
    EXPECT_TRUE(g_events.empty());
    run_main_queue();
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].what, "boxnotify");
    EXPECT_EQ(g_events[0].item, b);
    EXPECT_EQ(g_events[1].what, "patchernotify");
    object_free(p);
    object_free(v);
}

TEST_F(JpatcherTest, DeferredNoticeOfAFreedItemOrPatcherIsDropped)
{
    t_jpatcher *p = make();
    t_jbox *b = fakebox_new(p);
    t_jbox *keep = fakebox_new(p);
    eventview *v = eventview_new(p);
    std::thread([&] { jpatcher_boxnotify(p, b, gensym("redraw")); }).join();
    // The notice for b is still queued at this point. When the queue runs, it has to find out that
    // b has left the patcher.
    object_free(b);   // unlinks itself, then goes
    run_main_queue();
    EXPECT_TRUE(events_named("boxnotify").empty());

    t_jpatcher *q = make();
    eventview *w = eventview_new(q);
    std::thread([&] { jpatcher_patchernotify(q, gensym("dirty")); }).join();
    object_free(q);
    // Freeing q sends its views a "free" through the same method. That must be cleared away, or
    // the check below would mistake it for the deferred "dirty".
    g_events.clear();
    run_main_queue();
    EXPECT_TRUE(events_named("patchernotify").empty());
    (void)keep;
    object_free(p);
    object_free(v);
    object_free(w);
}

TEST_F(JpatcherTest, RedrawPassTellsEachPendingBoxOnce)
{
    t_jpatcher *p = make();
    t_jbox *a = fakebox_new(p), *b = fakebox_new(p), *c = fakebox_new(p);
    eventview *v = eventview_new(p);
    a->b_redrawstate = JBOX_REDRAW_ALL;
    c->b_redrawstate = JBOX_REDRAW_CONTENTS;
    // Called directly rather than through the queue. The state of a box chooses the selector:
    // JBOX_REDRAW_ALL gives "redraw" and JBOX_REDRAW_CONTENTS gives "redrawcontents". Box b has
    // nothing pending and is passed over.
    jpatcher_redrawqfn(p);
    auto n = events_named("boxnotify");
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].item, c);   // list order: c, b, a
    EXPECT_EQ(n[0].s, gensym("redrawcontents"));
    EXPECT_EQ(n[1].item, a);
    EXPECT_EQ(n[1].s, gensym("redraw"));
    // The pass resets the state, which is why a second pass right after it tells the view nothing.
    EXPECT_EQ(a->b_redrawstate, JBOX_REDRAW_NONE);
    g_events.clear();
    jpatcher_redrawqfn(p);
    EXPECT_TRUE(g_events.empty());
    (void)b;
    object_free(p);
    object_free(v);
}

TEST_F(JpatcherTest, VisibleViewCountDecidesAndDisagreementsArePosted)
{
    t_jpatcher *p = make();
    EXPECT_EQ(jpatcher_hasvisibleview(p), 0);
    {
        PostCapture cap;
        // Set by hand to disagree with the empty list of views. The count still decides the
        // answer, and the disagreement is only posted.
        p->p_visviews = 1;
        EXPECT_EQ(jpatcher_hasvisibleview(p), 1);
        EXPECT_NE(cap.text().find("patcher visviews positive, but no views"), std::string::npos);
    }
    {
        PostCapture cap;
        // A negative count is treated as no visible view, again with a message.
        p->p_visviews = -1;
        EXPECT_EQ(jpatcher_hasvisibleview(p), 0);
        EXPECT_NE(cap.text().find("patcher visviews negative"), std::string::npos);
    }
    eventview *v = eventview_new(p);
    // Count and list now agree, so the same answer comes without a message.
    p->p_visviews = 1;
    {
        PostCapture cap;
        EXPECT_EQ(jpatcher_hasvisibleview(p), 1);
        EXPECT_EQ(cap.text().find("visviews"), std::string::npos);
    }
    p->p_visviews = 0;
    object_free(p);
    object_free(v);
}

/* ---------------------------------------------------------------- the redraw element */

TEST_F(JpatcherTest, ManyRedrawRequestsMakeOnePassOfTheSystemQueue)
{
    t_jpatcher *p = make();
    t_jbox *a = fakebox_new(p), *b = fakebox_new(p);
    eventview *v = eventview_new(p);
    ASSERT_NE(p->p_redrawqelem, nullptr);
    a->b_redrawstate = JBOX_REDRAW_ALL;
    // Setting the element only marks it; the second call finds it already set and adds no further
    // pass.
    sysqelem_set((t_sysqelem *)p->p_redrawqelem);
    b->b_redrawstate = JBOX_REDRAW_ALL;
    sysqelem_set((t_sysqelem *)p->p_redrawqelem);
    EXPECT_TRUE(g_events.empty());
    sysqelem_dequeue();
    // The second call has nothing left to tell, so the total stays at one notice for each box.
    sysqelem_dequeue();
    EXPECT_EQ(events_named("boxnotify").size(), 2u);
    object_free(p);   // frees the element: a request still set must not run later
    object_free(v);
}

/* ---------------------------------------------------------------- relations */

namespace {

// Stands for an object associated with a patcher. It names the patcher to report as the parent and
// records when it is told of the close.
struct fakeassoc {
    object ob;
    t_jpatcher *answer;
};
plixclass *s_fakeassoc;
plixclass *s_mutassoc;

void *fakeassoc_parentpatcher(fakeassoc *a)
{
    return a->answer;
}
void fakeassoc_pclose(fakeassoc *a)
{
    g_events.push_back({"pclose", a, nullptr, nullptr});
}

// With answers false the object has the same layout but a class without methods, to test an
// association that can't be asked. Both classes are made under the one check, since they are
// always created together.
object *fakeassoc_new(t_jpatcher *answer, bool answers = true)
{
    if (!s_fakeassoc) {
        s_fakeassoc = class_new("doc_fakeassoc", nullptr, nullptr, (long)sizeof(fakeassoc), nullptr, 0);
        class_addmethod(s_fakeassoc, PLIX_METHOD(fakeassoc_parentpatcher), "parentpatcher", A_CANT, 0);
        class_addmethod(s_fakeassoc, PLIX_METHOD(fakeassoc_pclose), "pclose", A_CANT, 0);
        s_mutassoc = class_new("doc_mutassoc", nullptr, nullptr, (long)sizeof(fakeassoc), nullptr, 0);
    }
    auto *a = (fakeassoc *)object_alloc(answers ? s_fakeassoc : s_mutassoc);
    a->answer = answer;
    return (object *)a;
}

// The controller made last; the recorders below compare against it, so that a call with a wrong
// object shows up as "other".
object *g_controller;
std::vector<std::string> g_ctlcalls;
object *rec_controller_new(t_jpatcher *)
{
    g_controller = probe_in(nullptr);
    return g_controller;
}
// Takes over the real seam's duty as well: it frees the controller after recording the call.
void rec_controller_free(object *c)
{
    g_ctlcalls.push_back(c == g_controller ? "free" : "free:other");
    object_free(c);
}
void rec_loadingfinished(object *c)
{
    g_ctlcalls.push_back(c == g_controller ? "loadingfinished" : "loadingfinished:other");
}
object *g_restored;
void rec_restore(t_jpatcher *, object *data)
{
    g_restored = data;
}
// Notes the workspace flag at the moment of the call, because the flag is already back at 0 when
// the construction returns.
void rec_visible(t_jpatcher *p)
{
    g_seamcalls.push_back(p->p_workspacedisabled ? "visible:noworkspace" : "visible");
}
// Returns 0, meaning applied, for the name "known" and -1 for any other name.
long rec_template(t_jpatcher *, symbol *name)
{
    g_seamcalls.push_back(std::string("template:") + name->s_name);
    return name == gensym("known") ? 0 : -1;
}

} // namespace

TEST_F(JpatcherTest, ParentIsTheEmbeddingBoxesPatcherElseTheCreatorElseTheAssociationsAnswer)
{
    t_jpatcher *top = make(atoms({0, 0, 10, 10}));
    t_jpatcher *sub = make();
    // Ends top's time as the current patcher, so that "other" is made without a creator.
    csym_pound_P->s_thing = nullptr;
    t_jpatcher *other = make();
    EXPECT_EQ(jpatcher_getparentpatcher(sub), top);
    t_jbox *b = fakebox_new(other);
    // The embedding box lies in "other", and that outranks the creator, top.
    sub->p_box = b;
    EXPECT_EQ(jpatcher_getparentpatcher(sub), other);
    sub->p_box = nullptr;
    object *answers = fakeassoc_new(other), *mute = fakeassoc_new(other, false);
    // The association's answer is expected here although the creator is still set.
    sub->p_association = answers;
    EXPECT_EQ(jpatcher_getparentpatcher(sub), other);
    sub->p_association = mute;
    // An association that can't answer gives no parent at all; the lookup does not go back to the
    // creator.
    EXPECT_EQ(jpatcher_getparentpatcher(sub), nullptr);
    // The answering association is set again so that the patcher's close has a "pclose" method to
    // reach.
    sub->p_association = answers;
    object_free(sub);
    ASSERT_EQ(events_named("pclose").size(), 1u) << "the association hears the patcher close";
    object_free(answers);
    object_free(mute);
    object_free(other);
    object_free(top);
}

TEST_F(JpatcherTest, ControllerIsMadeAndFreedThroughItsSeam)
{
    g_jpatcher_seams.controller_new = rec_controller_new;
    g_jpatcher_seams.controller_free = rec_controller_free;
    g_ctlcalls.clear();
    t_jpatcher *p = make();
    EXPECT_EQ(p->p_controller, g_controller);
    object_free(p);
    EXPECT_EQ(g_ctlcalls, std::vector<std::string>{"free"});
}

TEST_F(JpatcherTest, WorkspaceDataInThePrototypeIsRestoredOnceAndRemoved)
{
    g_jpatcher_seams.controller_new = rec_controller_new;
    g_jpatcher_seams.controller_free = rec_controller_free;
    g_jpatcher_seams.controller_loadingfinished = rec_loadingfinished;
    g_jpatcher_seams.workspace_restore = rec_restore;
    g_ctlcalls.clear();
    g_restored = nullptr;
    t_hashtab *proto = hashtab_new(0);
    t_dictionary *data = dictionary_new();
    hashtab_store(proto, gensym("plixworkspace_restore_key"), (object *)data);   // the table owns it
    jpatcher_setnextobexprototype(proto);
    t_jpatcher *p = make();
    jpatcher_setnextobexprototype(nullptr);
    EXPECT_EQ(g_restored, (object *)data);
    // The controller hears this once during the construction; the list is compared before the
    // patcher is freed, which would add "free".
    EXPECT_EQ(g_ctlcalls, std::vector<std::string>{"loadingfinished"});
    object *v = nullptr;
    // The entry is gone from the table, and the next check shows that it was not copied to the
    // patcher like an ordinary prototype entry.
    EXPECT_NE(hashtab_lookup(proto, gensym("plixworkspace_restore_key"), &v), 0);
    EXPECT_NE(object_obex_lookup(p, gensym("plixworkspace_restore_key"), &v), 0);
    object_free(p);
    object_free(proto);
}

TEST_F(JpatcherTest, VisibleDictionaryShowsThePatcherUnlessInhibited)
{
    g_jpatcher_seams.makevisible = rec_visible;
    g_jpatcher_seams.template_apply = rec_template;
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("visible"), 1);
    dictionary_appendsym(d, gensym("newobj_subpatcher_template"), gensym("known"));
    atom a;
    atom_setobj(&a, d);

    t_jpatcher *p = make({a});
    EXPECT_EQ(p->p_subpatcher_template, gensym("known"));
    t_jpatcher *top = make(atoms({0, 0, 10, 10}));
    t_jpatcher *sub = make({a});   // inside a legacy import: not the outermost of a load
    csym_pound_P->s_thing = nullptr;
    // A non-null value here keeps subpatchers hidden; p serves merely as some object to put in.
    gensym("inhibit_subpatcher_vis")->s_thing = (object *)p;
    t_jpatcher *hidden = make({a});
    gensym("inhibit_subpatcher_vis")->s_thing = nullptr;
    // By patcher: p gives the first four entries. The numeric "top" gives only a snapshot. "sub",
    // made inside it, gives template, visible without workspace and enqueue, but no snapshot.
    // "hidden" gives snapshot, template and enqueue, and was never shown.
    EXPECT_EQ(g_seamcalls, (std::vector<std::string>{"snapshot", "template:known", "visible", "enqueue",
                                                      "snapshot", "template:known", "visible:noworkspace",
                                                      "enqueue", "snapshot", "template:known", "enqueue"}));
    EXPECT_EQ(sub->p_workspacedisabled, 0) << "the workspace is disabled only while it is shown";
    // Freed from the newest to the oldest, so sub goes before its creator, top.
    for (t_jpatcher *x : {hidden, sub, top, p})
        object_free(x);
    object_free(d);
}

/* ---------------------------------------------------------------- with real boxes and cords */

TEST_F(JpatcherTest, RealBoxesAreNumberedFromOneAndFoundById)
{
    t_jpatcher *p = make();
    csym_pound_P->s_thing = (object *)p;   // as while the patcher is filled: objects made now are its own
    t_testbox *a = testbox_new(p, 10, 10, 1, 1);
    t_testbox *b = testbox_new(p, 10, 60, 1, 1);
    csym_pound_P->s_thing = nullptr;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->tb_box.b_id, gensym("obj-1"));
    EXPECT_EQ(b->tb_box.b_id, gensym("obj-2"));
    // A real box is a larger struct with the box header inside it as tb_box, and the patcher's
    // lists and lookups deal in the address of that header.
    EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-2")), &b->tb_box);
    EXPECT_EQ(linklist_getsize(p->p_boxes), 2);
    EXPECT_EQ(scheduler_fromobject(&a->tb_box), sched_of(p)) << "a box's clocks run on its patcher's scheduler";
    // A real box unlinks itself when freed, which both its id and the list size show.
    object_free(b);
    EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-2")), nullptr);
    EXPECT_EQ(linklist_getsize(p->p_boxes), 1);
    object_free(p);
}

TEST_F(JpatcherTest, FreeingAPatcherWithConnectedBoxesFreesCordsWhileTheirBoxesLive)
{
    // Were the boxes freed first, each cord would unplug from freed outlets: the sanitizer build sees it.
    t_jpatcher *p = make();
    // The last two numbers are inlets and outlets. Box a has two outlets feeding both inlets of b,
    // and b feeds c, so b has cords on both sides when the teardown reaches it.
    t_testbox *a = testbox_new(p, 10, 10, 1, 2);
    t_testbox *b = testbox_new(p, 10, 60, 2, 1);
    t_testbox *c = testbox_new(p, 10, 110, 1, 0);
    ASSERT_TRUE(a && b && c);
    t_jpatchline *l1 = test_connect(p, &a->tb_box, 0, &b->tb_box, 0);
    t_jpatchline *l2 = test_connect(p, &a->tb_box, 1, &b->tb_box, 1);
    t_jpatchline *l3 = test_connect(p, &b->tb_box, 0, &c->tb_box, 0);
    ASSERT_TRUE(l1 && l2 && l3);
    EXPECT_EQ(jpatcher_getpatchline(p, &a->tb_box, 1, &b->tb_box, 1), l2);
    EXPECT_EQ(linklist_getsize(p->p_lines), 3);
    eventview *v = eventview_new(p);
    // Taken with p already counted, hence one less after the free.
    t_atom_long before = jpatcher_instancecount();
    object_free(p);
    EXPECT_EQ(jpatcher_instancecount(), before - 1);
    EXPECT_TRUE(events_named("free:view").empty());
    object_free(v);
}

/* ---------------------------------------------------------------- more of the process-wide side */

namespace {

std::vector<std::pair<std::string, t_atom_long>> g_stats;
// Collects each published value in order; the name is copied into a string, so the caller's
// pointer isn't kept.
void rec_stat(const char *name, t_atom_long v)
{
    g_stats.push_back({name, v});
}
long stats_on()
{
    return 1;
}

/* A stand-in of the embedded patcher box: only its class name matters to the visibility walk. */
t_jbox *fake_embedding_box(t_jpatcher *outer)
{
    // A function-local static, so the class is made once, on the first call. The box is not linked
    // into outer, so outer's teardown leaves it alone and the test has to free it.
    static plixclass *c = class_new("bpatcher", nullptr, nullptr, (long)sizeof(t_jbox), nullptr, 0);
    auto *b = (t_jbox *)object_alloc(c);
    b->b_patcher = outer;
    return b;
}

} // namespace

TEST_F(JpatcherTest, InstanceCountIsPublishedAsADebugStatistic)
{
    g_jpatcher_seams.debug_setstat = rec_stat;
    g_jpatcher_seams.debug_isenabled = stats_on;
    g_stats.clear();
    t_atom_long before = jpatcher_instancecount();
    t_jpatcher *p = make();
    object_free(p);
    // Two statistics for each change, one change when the patcher is made and one when it is
    // freed. With 3 instances before, the values are 4 instances and their bytes, then 3 instances
    // and their bytes.
    ASSERT_EQ(g_stats.size(), 4u);
    EXPECT_EQ(g_stats[0], std::make_pair(std::string("jpatcher_instances"), before + 1));
    EXPECT_EQ(g_stats[1].first, "jpatcher_bytecount");
    EXPECT_EQ(g_stats[1].second, (before + 1) * (t_atom_long)sizeof(t_jpatcher));
    EXPECT_EQ(g_stats[2], std::make_pair(std::string("jpatcher_instances"), before));
}

TEST_F(JpatcherTest, EmbeddedPatcherIsSeenThroughTheViewOfThePatcherAroundIt)
{
    t_jpatcher *outer = make();
    t_jpatcher *inner = make();
    t_jbox *embed = fake_embedding_box(outer);
    eventview *v = eventview_new(outer);
    inner->p_box = embed;
    // Only outer has a visible view. The question about inner goes through its box to the patcher
    // around it.
    outer->p_visviews = 1;
    EXPECT_EQ(jpatcher_hasvisibleview(inner), 1);
    outer->p_visviews = 0;
    EXPECT_EQ(jpatcher_hasvisibleview(inner), 0);

    // A subpatcher box is not a window onto its patcher: the inner patcher's own count decides.
    t_jbox *plain = fakebox_new(outer);
    // The same arrangement with a box of another class. outer is visible again, but the answer now
    // comes from inner's own count, which is 0.
    inner->p_box = plain;
    outer->p_visviews = 1;
    EXPECT_EQ(jpatcher_hasvisibleview(inner), 0);
    outer->p_visviews = 0;
    // Detached before teardown, since the plain box belongs to outer and inner should no longer
    // refer to it.
    inner->p_box = nullptr;
    object_free(inner);
    object_free(outer);
    object_free(v);
    object_free(embed);
}

TEST_F(JpatcherTest, DisposedPatcherFreedMeanwhileIsNotFreedAgain)
{
    t_atom_long before = jpatcher_instancecount();
    t_jpatcher *p = make();
    // Queues a free that the next line makes pointless; the queued entry must recognise that the
    // patcher is gone.
    jpatcher_dispose(p);
    object_free(p);
    run_main_queue();   // the sanitizer build sees a second free
    EXPECT_EQ(jpatcher_instancecount(), before);
}

// The quit task is run twice to show that a second call finds nothing to do. The child exits with
// 0 only if the table was no longer registered after that, and freeing the patcher afterwards must
// not stop it from getting there.
TEST_F(JpatcherTest, QuitTaskFreesTheGlobalNameTable)
{
    // In a child process: the table is process-wide and the other tests still need it.
    EXPECT_EXIT(
        {
            t_jpatcher *p = make();
            auto *names = (t_hashtab *)object_findregistered(csym_nobox, gensym("__pattr_marker_tab"));
            hashtab_storeflags(names, gensym("doc_quit_name"), (object *)p, OBJ_FLAG_REF);
            p->p_globalpatchername = gensym("doc_quit_name");
            jpatcher_quittask();
            jpatcher_quittask();
            bool gone = object_findregistered(csym_nobox, gensym("__pattr_marker_tab")) == nullptr;
            object_free(p);   // a patcher outliving the table lets go of its name quietly
            std::exit(gone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(JpatcherTest, RealBoxReadWithATakenIdIsSkippedByTheNextNewBox)
{
    t_jpatcher *p = make();
    t_dictionary *extra = dictionary_new();
    // The id goes in through the dictionary the box is made from, the way a saved box brings its
    // own.
    dictionary_appendsym(extra, gensym("id"), gensym("obj-5"));
    t_testbox *read = testbox_new(p, 10, 10, 1, 1, extra);
    object_free(extra);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->tb_box.b_id, gensym("obj-5")) << "an id read from a file is kept";
    p->p_nextobjid = 5;
    t_testbox *fresh = testbox_new(p, 10, 60, 1, 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->tb_box.b_id, gensym("obj-6"));
    EXPECT_EQ(p->p_nextobjid, 7);
    object_free(p);
}

} // namespace jpatcher_test
