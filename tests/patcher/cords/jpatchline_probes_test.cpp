// What a cord shows of what passes along it: the probe counter that marches a signal cord's dashes, the
// signal probe asked of the source object through methods named after its data type, the outlet's last
// message as the event probe's data, the debugger's pulsate flag and wiretap, and the paint colour by type.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atomtext.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

namespace jpatchline_probes_test {

namespace {

/* The cord notices the test's view heard. */
std::vector<std::string> g_cord_notices;

/* A signal source answering the probe methods of its type. */
struct probesource {
    // The object header stands first because the same memory is used both as a probesource and as
    // a plain object: object_alloc's result is cast to this struct, and x is passed to outlet_new
    // and object_free.
    object ob;
    t_outlet *out;
    // Counted rather than flagged, so that a second end of the same probe reaching the source
    // would show as 2.
    long started, ended;
    long lastordinal;
    long probechannels;        /* what "signal_probechannels" answers */
    t_atom_long mcoutputs;     /* what "multichanneloutputs" answers */
};

// Returns the source itself, a pointer the test can recognise both in what jpatchline_startprobe
// returns and in the result it fills in.
void *src_startprobe(probesource *x, long ordinal)
{
    x->started++;
    x->lastordinal = ordinal;
    return (void *)x;
}
void *src_endprobe(probesource *x, long)
{
    x->ended++;
    return nullptr;
}
// The atoms are allocated anew on each call and pass to the caller, who frees them with
// sysmem_freeptr. Both values are exact in binary, so the test can compare them with plain
// equality.
t_plixerr src_probevalue(probesource *, long, long, t_plixerr *err, long *count, atom **atoms)
{
    *err = PLIX_ERR_NONE;
    *atoms = (atom *)sysmem_newptrclear(2 * sizeof(atom));
    atom_setfloat(*atoms, 0.25);
    atom_setfloat(*atoms + 1, -0.5);
    *count = 2;
    return PLIX_ERR_NONE;
}
// The answer goes out through n and the return value carries nothing, unlike src_mcoutputs below,
// which returns its count directly.
void *src_probechannels(probesource *x, long, long *n)
{
    *n = x->probechannels;
    return nullptr;
}
t_atom_long src_mcoutputs(probesource *x, long)
{
    return x->mcoutputs;
}

// The class is built on the first call and kept in the static pointer, so later calls only
// allocate. The counters are not set here: the test's count of exactly one start relies on
// object_alloc handing out zeroed memory.
probesource *probesource_new()
{
    static plixclass *c;
    if (!c) {
        c = class_new("cordprobes_testsource", nullptr, nullptr, (long)sizeof(probesource), nullptr, 0);
        // A_CANT marks a method that takes raw C arguments instead of typed atoms, so the caller
        // has to pass exactly the parameters of the function registered here.
        class_addmethod(c, PLIX_METHOD(src_startprobe), "signal_startprobe", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(src_endprobe), "signal_endprobe", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(src_probevalue), "signal_probevalue", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(src_probechannels), "signal_probechannels", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(src_mcoutputs), "multichanneloutputs", A_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    auto *x = static_cast<probesource *>(object_alloc(c));
    // The outlet's type is the prefix of the method names above: a cord leaving a "signal" outlet
    // asks for "signal_startprobe", "signal_probevalue" and so on.
    x->out = outlet_new(x, "signal");
    return x;
}

struct CordProbes : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_jbox *a = nullptr, *b = nullptr;
    t_jpatchline *l = nullptr;
    object *view = nullptr;
    // Copied when the fixture is constructed, which happens anew for each test, so it holds the
    // seams as they were before the test body replaces them.
    jpatchline_seams saved = g_jpatchline_seams;
    void SetUp() override
    {
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        t_testbox *ta = testbox_new(p, 93.5, 10, 1, 1), *tb = testbox_new(p, 300, 400, 1, 0);
        ASSERT_TRUE(ta && tb);
        a = &ta->tb_box;
        b = &tb->tb_box;
        l = test_connect(p, a, 0, b, 0);
        ASSERT_NE(l, nullptr);
        view = cordnotice_view_new(&g_cord_notices);
        jpatcher_linkview(p, view);
        // Connecting and linking the view may already have been heard; clearing last lets a test
        // compare the whole list with what its own calls caused.
        g_cord_notices.clear();
    }
    void TearDown() override
    {
        // The seams are global and would otherwise carry the fake wiretap functions into the next
        // test. The view is unlinked before it is freed, so the patcher holds no link to it while
        // it goes itself.
        g_jpatchline_seams = saved;
        jpatcher_unlinkview(p, view);
        object_free(view);
        object_free(p);
    }
    // Sets the type straight on the cord, which really joins two plain test boxes; no source of
    // that type is needed. A null type gives a cord without a paint method, the plain kind.
    void paint_as(const char *type) { l->l_paintmethod = type ? jpatchline_getpaintmethod(gensym(type)) : nullptr; }
};

// The size of a probe value does not matter, only whether it is zero: a counter of 5 with value 3
// goes to 6, not 8. The counter runs from 0 to 31, so 31 steps to 0.
TEST_F(CordProbes, ProbeValuesMarchTheDashesOfSignalCordsOnly)
{
    struct {
        const char *type;
        signed char counter;
        t_atom_long value;
        signed char want;
        long redraw;
    } cases[] = {
        {"signal", 0, 1, 1, 1},
        {"signal", 5, 3, 6, 1},
        {"signal", 31, 1, 0, 1},     // wraps
        {"signal", 7, 0, 7, 0},      // nothing passed: no redraw
        {"signal", 0, 0, 0, 1},      // at rest a zero still shows the plain dashes
        {"multichannelsignal", 31, 1, 0, 1},
        {"gmr_matrix", 4, 1, 4, 0},  // other cords ignore probe values
        {nullptr, 4, 1, 4, 0},
    };
    for (const auto &k : cases) {
        paint_as(k.type);
        l->l_probecounter = k.counter;
        // Neither 0 nor 1, so a call that left redraw unwritten would fail the comparison below.
        long redraw = -1;
        jpatchline_showprobe(l, k.value, &redraw);
        const std::string what = std::string(k.type ? k.type : "plain") + " from " + std::to_string(k.counter);
        EXPECT_EQ(l->l_probecounter, k.want) << what;
        EXPECT_EQ(redraw, k.redraw) << what;
        // Leaving the probe puts a signal cord's dashes back at rest.
        const bool signal = k.type && std::string(k.type).find("signal") != std::string::npos;
        redraw = -1;
        jpatchline_exitprobe(l, &redraw);
        // Both types with "signal" in their name return to 0 and ask for a redraw. A "gmr_matrix"
        // or plain cord keeps its counter of 4 and asks for none.
        EXPECT_EQ(l->l_probecounter, signal ? 0 : k.want) << what;
        EXPECT_EQ(redraw, signal ? 1 : 0) << what;
    }
}

TEST_F(CordProbes, SignalProbesAskTheSourceByItsType)
{
    probesource *src = probesource_new();
    // The cord's real outlet is put back before src is freed; otherwise the cord would go on
    // pointing at an outlet of a freed object.
    t_outlet *kept = l->l_outlet;
    l->l_outlet = src->out;   // the cord's source is now the signal outlet
    void *result = nullptr;
    EXPECT_EQ(jpatchline_startprobe(l, &result), (void *)src);
    EXPECT_EQ(result, (void *)src);
    EXPECT_EQ(src->started, 1);
    EXPECT_EQ(src->lastordinal, 0);
    EXPECT_TRUE(l->l_probeactive);
    long count = 0;
    atom *atoms = nullptr;
    EXPECT_EQ(jpatchline_getprobevalue(l, nullptr, &count, &atoms), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(atom_getfloat(atoms + 1), -0.5);
    sysmem_freeptr(atoms);
    // The order of preference: a nonzero answer from "signal_probechannels" wins even over a
    // larger output count (3 against 9), then "multichanneloutputs" is taken (4), and when both
    // say 0 the cord still counts as one channel.
    struct {
        long probechannels;
        t_atom_long mcoutputs, want;
    } channels[] = {{3, 9, 3}, {0, 4, 4}, {0, 0, 1}};
    for (const auto &k : channels) {
        src->probechannels = k.probechannels;
        src->mcoutputs = k.mcoutputs;
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(jpatchline_getchannels(l, nullptr, &ac, &av), 0);
        ASSERT_EQ(ac, 1);
        EXPECT_EQ(atom_getlong(av), k.want) << k.probechannels << " probe channels, " << k.mcoutputs << " outputs";
        sysmem_freeptr(av);
    }
    EXPECT_EQ(jpatchline_endprobe(l), 0);
    // The second end still returns 0, but it must not reach the source, which the count of 1 below
    // confirms.
    EXPECT_EQ(jpatchline_endprobe(l), 0);
    EXPECT_EQ(src->ended, 1) << "only an active probe ends";
    EXPECT_FALSE(l->l_probeactive);
    l->l_outlet = kept;
    // An untyped source has no probe methods: nothing is asked and the count is 0.
    count = 7;
    // The count was 7 before the call, so the 0 expected next must have been written by it. The
    // pointer in atoms was freed above and is not read again.
    EXPECT_EQ(jpatchline_getprobevalue(l, nullptr, &count, &atoms), 0);
    EXPECT_EQ(count, 0);
    object_free(src);
}

TEST_F(CordProbes, EventProbeDataIsTheLastMessageSentSinceTheConnection)
{
    t_outlet *o = l->l_outlet;
    ASSERT_NE(o, nullptr);
    jpatchline_eventprobe_start(l);
    EXPECT_EQ(jpatchline_outlet_probecord(o), l);
    // A message the outlet sent before the cord was there.
    o->o_cachesel = gensym("int");
    atom_setlong(&o->o_cacheatom, 5);
    o->o_cachecount = 1;
    o->o_flags |= OUTLET_FLAG_CACHED;
    o->o_cacheserial = l->l_outletserial;
    // The selector and count start with wrong values, so the null and 0 expected below show that
    // the call resets them.
    symbol *sel = gensym("x");
    long count = -1;
    atom *atoms = nullptr;
    EXPECT_EQ(jpatchline_eventprobe_getdata(l, &sel, &count, &atoms), 0);
    EXPECT_EQ(sel, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(atoms, nullptr);
    // One sent since.
    o->o_cacheserial = l->l_outletserial + 1;
    count = 0;
    EXPECT_EQ(jpatchline_eventprobe_getdata(l, &sel, &count, &atoms), 0);
    EXPECT_EQ(sel, gensym("int"));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(atom_getlong(atoms), 5);
    // The atoms belong to the caller, not to the outlet's cache, and are freed here.
    sysmem_freeptr(atoms);
    jpatchline_setdata(l);
    // The list was last cleared in SetUp, so this also shows that starting the probe and reading
    // its data twice notify nobody; only jpatchline_setdata does.
    EXPECT_EQ(g_cord_notices, (std::vector<std::string>{"watchpoint_gotmessage"}));
    jpatchline_eventprobe_stop(l);
    EXPECT_EQ(jpatchline_outlet_probecord(o), nullptr);
    // Empties the hand-made cache again, so that the rest of the test does not start from a
    // message that was never sent.
    o->o_flags &= ~OUTLET_FLAG_CACHED;
    o->o_cachecount = 0;
    // Unplugging the cord ends its probe: the outlet keeps no cord that is no longer its own.
    jpatchline_eventprobe_start(l);
    // The probe is still running here; unplugging has to clear the outlet's record without a call
    // to jpatchline_eventprobe_stop.
    jpatchline_unplug(l);
    EXPECT_EQ(jpatchline_outlet_probecord(o), nullptr);
}

// The outlet's side: while a cord probes it, every message leaving the outlet is kept (whatever its kind) and
// the cord hears of it; once the probe stops, messages pass unkept.
TEST_F(CordProbes, AProbedOutletKeepsEachMessageAndTellsItsCord)
{
    t_outlet *o = l->l_outlet;
    ASSERT_NE(o, nullptr);
    jpatchline_eventprobe_start(l);
    struct Case {
        const char *what;
        std::function<void()> send;
        const char *sel;
        std::vector<std::string> atoms;
    };
    // The lambdas in the table capture these arrays by reference and run only in the loop, so the
    // arrays have to live as long as the table. The last row sends just the first atom of two,
    // after a message of two atoms, to show that no old atom is left over.
    atom two[2];
    atom_setsym(two, gensym("a"));
    atom_setfloat(two + 1, 2.5);
    atom three[3];
    atom_setlong(three, 1);
    atom_setlong(three + 1, 2);
    atom_setlong(three + 2, 3);
    const Case cases[] = {
        {"bang", [&] { outlet_bang(o); }, "bang", {}},
        {"int", [&] { outlet_int(o, 7); }, "int", {"7"}},
        {"float", [&] { outlet_float(o, 1.5); }, "float", {"1.5"}},
        {"list", [&] { outlet_list(o, gensym("list"), 3, three); }, "list", {"1", "2", "3"}},
        {"anything", [&] { outlet_anything(o, gensym("foo"), 2, two); }, "foo", {"a", "2.5"}},
        {"short after long", [&] { outlet_anything(o, gensym("bar"), 1, two); }, "bar", {"a"}},
    };
    for (const Case &k : cases) {
        g_cord_notices.clear();
        k.send();
        // Exactly one notice for each message, since the list is cleared just before the send.
        EXPECT_EQ(g_cord_notices, (std::vector<std::string>{"watchpoint_gotmessage"})) << k.what;
        symbol *sel = nullptr;
        long count = 0;
        atom *atoms = nullptr;
        EXPECT_EQ(jpatchline_eventprobe_getdata(l, &sel, &count, &atoms), 0) << k.what;
        EXPECT_EQ(sel, gensym(k.sel)) << k.what;
        std::vector<std::string> got;
        for (long i = 0; i < count; i++)
            got.push_back(atoms_text(1, atoms + i, 0));
        // A message without arguments, such as the bang, may come back with no atoms at all.
        if (atoms)
            sysmem_freeptr(atoms);
        EXPECT_EQ(got, k.atoms) << k.what;
    }
    jpatchline_eventprobe_stop(l);
    g_cord_notices.clear();
    t_atom_long serial = 0;
    symbol *sel = nullptr;
    long count = 0;
    atom *atoms = nullptr;
    // Reads the serial after the probe has stopped, as the mark to compare with: the int sent next
    // must leave it where it is.
    outlet_cache_getdata(o, &sel, &count, &atoms, &serial);
    if (atoms)
        sysmem_freeptr(atoms);
    outlet_int(o, 9);
    t_atom_long after = 0;
    count = 0;
    atoms = nullptr;
    outlet_cache_getdata(o, &sel, &count, &atoms, &after);
    if (atoms)
        sysmem_freeptr(atoms);
    EXPECT_EQ(after, serial) << "an unprobed outlet keeps nothing";
    EXPECT_TRUE(g_cord_notices.empty());
}

/* A stand-in for the debugger's wiretap. */
struct fakewiretap {
    object ob;
};
long g_tapflags = -1, g_removed;
object *fake_new(t_jpatchline *, long, long flags)
{
    static plixclass *c;
    if (!c) {
        c = class_new("cordprobes_testwiretap", nullptr, nullptr, (long)sizeof(fakewiretap), nullptr, 0);
        class_register(gensym("nobox"), c);
    }
    g_tapflags = flags;
    return static_cast<object *>(object_alloc(c));
}
void fake_setflags(object *, long flags) { g_tapflags = flags; }
long fake_getid(object *) { return 77; }
object *g_removedtap;
// The removal function frees the wiretap, so a cord that has called it must not free the wiretap
// as well. The pointer kept in g_removedtap serves for comparison only.
void fake_remove(object *w)
{
    g_removed++;
    g_removedtap = w;
    object_free(w);
}

TEST_F(CordProbes, WiretapsAndPulsateReachTheViews)
{
    // Without the debugger nothing is made, and the cord says so.
    g_jpatchline_seams = g_jpatchline_seams_defaults;
    post_capture_begin();
    EXPECT_NE(jpatchline_addwiretap(l, 3, 1), 0);
    EXPECT_NE(post_capture_end().find("addwiretap: not available yet"), std::string::npos);
    EXPECT_EQ(l->l_wiretap, nullptr);
    g_jpatchline_seams.wiretap_new = fake_new;
    g_jpatchline_seams.wiretap_setflags = fake_setflags;
    g_jpatchline_seams.wiretap_getid = fake_getid;
    g_jpatchline_seams.wiretap_remove = fake_remove;
    g_cord_notices.clear();
    EXPECT_EQ(jpatchline_addwiretap(l, 3, 1), 0);
    ASSERT_NE(l->l_wiretap, nullptr);
    // The 77 comes from fake_getid; the 3 passed to jpatchline_addwiretap is not what the cord
    // stores here.
    EXPECT_EQ(l->l_wiretapid, 77) << "the wiretap's own id";
    EXPECT_EQ(jpatchline_addwiretap(l, 3, 2), 0);
    EXPECT_EQ(g_tapflags, 2) << "a second add sets the flags";
    EXPECT_EQ(jpatchline_disablewiretap(l), 0);
    EXPECT_EQ(g_tapflags, 0);
    EXPECT_EQ(l->l_wiretapflags, 0);
    // The wiretap's news of a message shows on the cord.
    object *lastmessage = attribute_new("lastmessage", gensym("long"), 0, nullptr, nullptr);
    object *other = attribute_new("other", gensym("long"), 0, nullptr, nullptr);
    // Of these three notices only the first counts: it has both the cord's wiretap as sender and
    // "lastmessage" as attribute. The second has another attribute, the third another sender. The
    // wiretap is disabled by now, with flags 0, and its news still gets through.
    jpatchline_notify(l, nullptr, gensym("attr_modified"), l->l_wiretap, lastmessage);
    jpatchline_notify(l, nullptr, gensym("attr_modified"), l->l_wiretap, other);
    jpatchline_notify(l, nullptr, gensym("attr_modified"), a, lastmessage);
    object_free(lastmessage);
    object_free(other);
    EXPECT_EQ(jpatchline_removewiretap(l), 0);
    EXPECT_EQ(l->l_wiretap, nullptr);
    EXPECT_EQ(g_removed, 1);
    jpatchline_pulsate(l, 5);
    // The field is a flag: 5 is stored as 1.
    EXPECT_EQ(l->l_pulsate, 1);
    // The two "linechanged" come from the second add and from the disabling. Had the second add
    // made a new wiretap, a second "addwiretap" would be expected instead.
    EXPECT_EQ(g_cord_notices, (std::vector<std::string>{"addwiretap", "linechanged", "linechanged",
                                                        "watchpoint_gotmessage", "removewiretap", "pulsate"}));
}

TEST_F(CordProbes, PaintColourFollowsTheTypeUnlessTheCordHasItsOwn)
{
    // Four different greys, so that the red component alone, the only one compared below, tells
    // which default was used. The texture colour is not one of these patcher settings.
    p->p_default_plcolor = {0.1, 0.1, 0.1, 1};
    p->p_default_sigplcolor = {0.2, 0.2, 0.2, 1};
    p->p_default_multichannelplcolor = {0.3, 0.3, 0.3, 1};
    p->p_default_matrixplcolor = {0.4, 0.4, 0.4, 1};
    struct {
        const char *type;
        double want;
    } cases[] = {{nullptr, 0.1}, {"signal", 0.2}, {"multichannelsignal", 0.3}, {"gmr_matrix", 0.4}, {"gmr_gl_texture", 142 / 255.0}};
    for (const auto &k : cases) {
        paint_as(k.type);
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(jpatchline_getpaintcolor(l, nullptr, &ac, &av), 0);
        ASSERT_EQ(ac, 4);
        EXPECT_DOUBLE_EQ(atom_getfloat(av), k.want) << (k.type ? k.type : "plain");
        sysmem_freeptr(av);
    }
    EXPECT_EQ(jpatchline_defaultattr(l, gensym("patchlinecolor")), 1);
    const t_jrgba own = {0.9, 0.5, 0.1, 1};
    jpatchline_setcolor(l, &own);
    EXPECT_EQ(jpatchline_defaultattr(l, gensym("patchlinecolor")), 0);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(jpatchline_getpaintcolor(l, nullptr, &ac, &av), 0);
    EXPECT_DOUBLE_EQ(atom_getfloat(av), 0.9) << "the cord's own colour wins";
    sysmem_freeptr(av);
    // Dropped here so that any notice from setting the colour does not mix with the one expected
    // from going back to the default.
    g_cord_notices.clear();
    jpatchline_setdefaultattr(l, gensym("patchlinecolor"), 1, 1);
    EXPECT_EQ(jpatchline_defaultattr(l, gensym("patchlinecolor")), 1);
    EXPECT_EQ(g_cord_notices, (std::vector<std::string>{"linechanged"}));
}

// The debugger lists its wiretaps: a cord freed with one must hand it back through the debugger's removal
// (freeing it behind the debugger's back left a freed wiretap in that list).
TEST_F(CordProbes, FreeingACordHandsItsWiretapToTheDebugger)
{
    g_jpatchline_seams.wiretap_new = fake_new;
    g_jpatchline_seams.wiretap_setflags = fake_setflags;
    g_jpatchline_seams.wiretap_getid = fake_getid;
    g_jpatchline_seams.wiretap_remove = fake_remove;
    ASSERT_EQ(jpatchline_addwiretap(l, 3, 1), 0);
    // Kept aside because the cord, and its l_wiretap with it, is gone when the comparison is made.
    object *tap = l->l_wiretap;
    ASSERT_NE(tap, nullptr);
    // Both are globals that an earlier test may have changed; cleared here, they tell of this one
    // free alone.
    g_removed = 0;
    g_removedtap = nullptr;
    // The fake seams are still in place at this point, which is why the cord is freed here and not
    // left to TearDown, which restores the saved ones first.
    object_free(l);
    l = nullptr;
    EXPECT_EQ(g_removed, 1);
    EXPECT_EQ(g_removedtap, tap);
}

} // namespace

} // namespace jpatchline_probes_test
