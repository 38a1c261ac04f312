// Box hit tests in every view state (edges, margins, inlets and outlets, presentation, auto-lock, a class
// hit test, zoom and cord priority), visibility in a view, the drawing order with its background layer
// (list order after each operation, reorders during a walk of the list), unique scripting names of any
// length, descriptions, box paths and help names.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "files/kinds/kinds.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_helper.h"

namespace jbox_order_test {

namespace {

/* ---- Box classes: without a mouse handler, with one, and with one and its own hit test ---- */

struct ordbox {
    // Must stay the first member: make_box casts the new object straight to t_jbox, and the
    // constructor stores the same pointer in b_firstin as an object.
    t_jbox box;
    // Slot i - 1 holds the proxy of inlet i. Just the first nproxies slots are filled and freed,
    // so with two proxies slots 2 and 3 stay unused.
    void *proxies[4];
    long nproxies;
    // Both proxies are given the address of this one field, so it must live as long as they do.
    long stuff;
};

// These values index s_classes and also the name tables in ordbox_setup and make_box, and they are
// the template arguments of the constructors. A new kind has to be added at the same position in
// all of them.
enum { PLAIN = 0, MOUSE = 1, OWNHIT = 2, HELP = 3 };
// Filled by the first ordbox_setup and kept for the rest of the process. Slot 0 doubles as the
// sign that the classes exist.
plixclass *s_classes[4];

// The body does nothing because what counts is that the class has a "mousedown" method: under
// auto-lock the tests expect such a box to be operated and a box without one to be edited.
void ordbox_mousedown(ordbox *, object *, t_pt, long) {}

/* Answers a hit in the left ten pixels only. */
long ordbox_hittest(ordbox *, object *, t_pt pt) { return pt.x < 10. ? 1 : 0; }

// The two answers tell the tests whether a display name reached the handler: a null or empty one
// gives "helpfile". No size is passed in, so out needs room for the longer answer, 20 characters
// and the terminator; the cut to a caller's size is tested on jbox_get_helpname_for_namespace.
void ordbox_helpname(ordbox *, char *out, const char *display)
{
    std::strcpy(out, display && *display ? "helpfile-for-display" : "helpfile");
}
void ordbox_helpdisplayname(ordbox *, char *out) { std::strcpy(out, "Shown Name"); }

// Runs for a complete box and also when the constructor gives up after a failing jbox_new. The box
// part goes first, then the proxies that the constructor made.
void ordbox_free(ordbox *x)
{
    jbox_free(&x->box);
    for (long i = 0; i < x->nproxies; i++)
        object_free(x->proxies[i]);
}

// One constructor per class: K picks the class to allocate, since the symbol argument is ignored.
// argc and argv go on to jbox_new as make_box built them, the patcher first and the dictionary
// second.
template <int K> void *ordbox_new(symbol *, long argc, atom *argv)
{
    auto *x = (ordbox *)object_alloc(s_classes[K]);
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    // The box is its own inner object here. The description test swaps this pointer for a patcher
    // for a while and then puts it back.
    x->box.b_firstin = (object *)x;
    x->nproxies = 2;   // three inlets, two outlets
    // Counts down, so the proxy for inlet 2 is made before the one for inlet 1. Inlet 0 is the box
    // itself and has no proxy, which is why two proxies make three inlets.
    for (long i = x->nproxies; i > 0; i--)
        x->proxies[i - 1] = proxy_new(x, i, &x->stuff);
    outlet_append((object *)x, nullptr, nullptr);
    outlet_append((object *)x, nullptr, nullptr);
    // Comes last, when b_firstin, the inlets and the outlets are all in place.
    jbox_ready(&x->box);
    return x;
}

// Builds the four classes once. Every make_box call comes through here, so tests need no setup of
// their own and may run in any order or alone.
void ordbox_setup()
{
    if (s_classes[0])
        return;
    const char *names[4] = {"ordbox_plain", "ordbox_mouse", "ordbox_ownhit", "ordbox_help"};
    // The template argument has to be a compile-time constant, so the four constructors are
    // written out here and can't be formed from k inside the loop.
    method makers[4] = {PLIX_METHOD(ordbox_new<0>), PLIX_METHOD(ordbox_new<1>), PLIX_METHOD(ordbox_new<2>),
                        PLIX_METHOD(ordbox_new<3>)};
    for (int k = 0; k < 4; k++) {
        plixclass *c =
            class_new(names[k], makers[k], PLIX_METHOD(ordbox_free), (long)sizeof(ordbox), nullptr, A_GIMME, 0);
        jbox_initclass(c, 0);
        // OWNHIT gets "mousedown" as well as its own hit test; PLAIN and HELP get neither, which
        // makes PLAIN the counterpart of MOUSE in the auto-lock test.
        if (k == MOUSE || k == OWNHIT)
            class_addmethod(c, PLIX_METHOD(ordbox_mousedown), "mousedown", A_CANT, 0);
        if (k == OWNHIT)
            class_addmethod(c, PLIX_METHOD(ordbox_hittest), "hittest", A_CANT, 0);
        if (k == HELP) {
            class_addmethod(c, PLIX_METHOD(ordbox_helpname), "helpname", A_CANT, 0);
            class_addmethod(c, PLIX_METHOD(ordbox_helpdisplayname), "helpdisplayname", A_CANT, 0);
        }
        // "box" is the namespace make_box looks the name up in, and the one the help name test
        // passes. Registration follows the last class_addmethod.
        class_register(gensym("box"), c);
        s_classes[k] = c;
    }
}

/* ---- A view stand-in: the attributes the hit test reads, its selection and the notices it hears ---- */

struct fakeview {
    // The object header has to come first, because object_alloc hands back memory that is used
    // both as a fakeview and as an object.
    object ob;
    t_atom_long presentation, locked, unlockedinteraction, autolockunselected;
    double zoomfactor;
};
// Made by the first view_new and then reused. The class is not registered by name; views are
// allocated from this pointer.
plixclass *s_viewclass;
std::set<std::pair<const void *, const void *>> g_selected;   // (box, view)
std::vector<std::string> g_view_notices;                       // "box:<symbol>" or "patcher:<symbol>"

// Both notice handlers append to the same list, each with its own prefix, so a test can check how
// patcher and box notices are interleaved, as in "patcher:zorder" followed by "box:background".
void view_patchernotify(fakeview *, symbol *s, void *)
{
    g_view_notices.push_back(std::string("patcher:") + s->s_name);
}
void view_boxnotify(fakeview *, symbol *s, void *) { g_view_notices.push_back(std::string("box:") + s->s_name); }

// Replaces the real selection query through g_jbox_view_seams. Selection is kept per pair of box
// and view, so a box selected in one view is not selected in another.
long selected_in(t_jbox *b, object *view) { return g_selected.count({b, view}) ? 1 : 0; }

fakeview *view_new()
{
    if (!s_viewclass) {
        s_viewclass = class_new("order_fakeview", nullptr, nullptr, (long)sizeof(fakeview), nullptr, 0);
        // The names and the offsets below are parallel arrays: entry i of one belongs to entry i
        // of the other. All four fields are t_atom_long to match the "long" attribute type.
        const char *longs[] = {"presentation", "locked", "unlockedinteraction", "autolockunselected"};
        const size_t offs[] = {offsetof(fakeview, presentation), offsetof(fakeview, locked),
                               offsetof(fakeview, unlockedinteraction), offsetof(fakeview, autolockunselected)};
        for (int i = 0; i < 4; i++)
            class_addattr(s_viewclass, attr_offset_new(longs[i], gensym("long"), 0, nullptr, nullptr, (long)offs[i]));
        class_addattr(s_viewclass, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                                   (long)offsetof(fakeview, zoomfactor)));
        class_addmethod(s_viewclass, PLIX_METHOD(view_patchernotify), "patchernotify", A_CANT, 0);
        class_addmethod(s_viewclass, PLIX_METHOD(view_boxnotify), "boxnotify", A_CANT, 0);
    }
    auto *v = (fakeview *)object_alloc(s_viewclass);
    // A view starts at normal size. The zoom test raises this to 2 and 8 and the other tests rely
    // on 1 for their pixel distances.
    v->zoomfactor = 1.;
    return v;
}

// Makes a box that the caller owns. With the default arguments it covers x from 100 up to 160 and
// y from 100 up to 130, the numbers the hit tests are worked out from.
t_jbox *make_box(t_jpatcher *p, int kind, double x = 100, double y = 100, double w = 60, double h = 30)
{
    ordbox_setup();
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    atom av[2];
    // The order is fixed by the box constructors: patcher first, dictionary last. The dictionary
    // is released here once the box is made, so it stays this function's own.
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    const char *names[4] = {"ordbox_plain", "ordbox_mouse", "ordbox_ownhit", "ordbox_help"};
    auto *b = (t_jbox *)object_new_typed(gensym("box"), gensym(names[kind]), 2, av);
    object_free(d);
    return b;
}

// Holds one patcher, one view and the boxes made through box(). Boxes made with make_box directly
// are not recorded, so the test that makes them has to free them.
class BoxOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What earlier tests left queued is served first, all of it: the reorders deferred here must be the
        // queue's only elements when a test serves it once.
        const long throttle = sched_setqueuethrottle(1000000, nullptr);
        // The limit is raised to a million for this one call so that a single serve can empty the
        // queue, and the former limit is put back right after.
        sched_dequeue();
        sched_setqueuethrottle(throttle, nullptr);
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        view = view_new();
        g_jbox_view_seams.is_selected_in_view = selected_in;
        g_selected.clear();
        g_view_notices.clear();
    }
    // Order matters: the boxes go before their patcher, newest first, and a linked view is
    // unlinked before it is freed, so the patcher is not left holding a freed view. The last serve
    // takes care of reorders still queued, so they don't reach the next test.
    void TearDown() override
    {
        // Undoes every replaced entry at once, including the two that the embedded view test
        // installs, so no later test sees them.
        g_jbox_view_seams = g_jbox_view_seams_defaults;
        for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
            object_free(*it);
        if (view_linked)
            jpatcher_unlinkview(p, (object *)view);
        object_free(view);
        object_free(p);
        sched_dequeue();
    }
    t_jbox *box(int kind = PLAIN, double x = 100, double y = 100, double w = 60, double h = 30)
    {
        t_jbox *b = make_box(p, kind, x, y, w, h);
        EXPECT_NE(b, nullptr);
        boxes.push_back(b);
        return b;
    }
    // Called after the boxes are set up, so that the list starts empty: notices from the setup or
    // from the linking itself are cleared and what follows comes from the operation under test.
    void listen()
    {
        jpatcher_linkview(p, (object *)view);
        view_linked = true;
        g_view_notices.clear();
    }
    /* The centre of inlet or outlet n in patcher coordinates, at the box's top or bottom edge. */
    t_pt port_edge(t_jbox *b, long n, bool outlet)
    {
        t_rect r;
        // The rectangle is relative to the box, so the box's own position is added below. For an
        // outlet the height is reduced by one: with the default box y is 129, still inside, while
        // 130 is already past the bottom edge.
        EXPECT_EQ(jbox_ioplacement(b, nullptr, n, &r, nullptr, outlet ? 1 : 0), 0);
        return t_pt{b->b_patching_rect.x + r.x + r.width / 2.,
                    b->b_patching_rect.y + (outlet ? b->b_patching_rect.height - 1. : 0.)};
    }
    long hit(t_jbox *b, double x, double y, long *index = nullptr, long flags = 0)
    {
        // Both start at -1, so an answer that was not written stands out. The return value and the
        // written result must agree, which is checked on each call.
        long result = -1, idx = -1;
        long answer = jbox_hittest(b, (object *)view, flags, &result, &idx, x, y);
        EXPECT_EQ(answer, result);
        if (index)
            *index = idx;
        return result;
    }
    // Spells the list from index 0, the back of the drawing order, to the front, as in "y x a b
    // c". A box without an entry in names shows as "?".
    std::string order()
    {
        std::string s;
        for (t_jbox *b = (t_jbox *)linklist_getindex(p->p_boxes, 0); b; b = jbox_get_nextobject(b)) {
            if (!s.empty())
                s += " ";
            s += names.count(b) ? names[b] : "?";
        }
        return s;
    }
    t_jpatcher *p = nullptr;
    fakeview *view = nullptr;
    bool view_linked = false;
    std::vector<t_jbox *> boxes;
    // Filled by the tests that call order(); other tests leave it empty.
    std::map<t_jbox *, std::string> names;
};

/* ---- Hit tests ---- */

TEST_F(BoxOrder, UnlockedViewFindsInletsOutletsBodyAndTheMarginOfASelectedBox)
{
    t_jbox *b = box();
    // Port 1 is the second one. A wrong index, such as the untouched -1 or a count from the other
    // end that gives 0 for the outlet, would show in the index checks.
    t_pt in1 = port_edge(b, 1, false), out1 = port_edge(b, 1, true);
    long index = -1;
    EXPECT_EQ(hit(b, in1.x, in1.y, &index), JBOX_HIT_INLET);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(hit(b, out1.x, out1.y, &index), JBOX_HIT_OUTLET);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(hit(b, 130, 115), JBOX_HIT_EDIT);
    // Two pixels left of the box at mid height: only a selected box has the margin ring (3 pixels).
    EXPECT_EQ(hit(b, 98, 115), JBOX_HIT_NONE);
    // The ring reaches from 97 up to, but not including, 163. So 98 and 162 now hit, while 96 and
    // 163 still miss.
    g_selected.insert({b, view});
    EXPECT_EQ(hit(b, 98, 115), JBOX_HIT_EDIT);
    EXPECT_EQ(hit(b, 162, 115), JBOX_HIT_EDIT);
    EXPECT_EQ(hit(b, 96, 115), JBOX_HIT_NONE);
    // The right and bottom edges are outside the box: one pixel past the ring is nothing.
    EXPECT_EQ(hit(b, 163, 115), JBOX_HIT_NONE);
}

TEST_F(BoxOrder, LockedViewReportsNoInletOrOutletAndNoMargin)
{
    t_jbox *b = box();
    // Selected on purpose: unlocked, the point at x 98 would hit the margin ring, so the miss
    // below comes from the lock alone.
    g_selected.insert({b, view});
    view->locked = 1;
    t_pt in1 = port_edge(b, 1, false), out1 = port_edge(b, 1, true);
    EXPECT_EQ(hit(b, in1.x, in1.y), JBOX_HIT_CONTENT);
    EXPECT_EQ(hit(b, out1.x, out1.y), JBOX_HIT_CONTENT);
    EXPECT_EQ(hit(b, 130, 115), JBOX_HIT_CONTENT);
    EXPECT_EQ(hit(b, 98, 115), JBOX_HIT_NONE);
    EXPECT_EQ(hit(b, in1.x, in1.y - 3), JBOX_HIT_NONE);   // over the enlarged inlet, above the box
    // Unlocked interaction counts as locked for the hit test.
    view->locked = 0;
    // The lock is off again, so the content answer over the inlet can come from this setting only.
    view->unlockedinteraction = 1;
    EXPECT_EQ(hit(b, in1.x, in1.y), JBOX_HIT_CONTENT);
}

TEST_F(BoxOrder, PresentationUsesThePresentationRectangleAndReportsNoInlets)
{
    t_jbox *b = box();
    jbox_setpresentation(b, 1);
    jbox_setrect(b, gensym("presentation_rect"), 300, 300, 60, 30);
    view->presentation = 1;
    t_pt in1 = port_edge(b, 1, false);
    // The rectangles start at 100,100 and 300,300, so the same offset serves for x and for y. Over
    // the inlet the box answers as body, and the old patching position answers nothing.
    const double dx = 200;   // the same place of the box in its presentation rectangle
    EXPECT_EQ(hit(b, in1.x + dx, in1.y + dx), JBOX_HIT_EDIT);
    EXPECT_EQ(hit(b, in1.x, in1.y), JBOX_HIT_NONE);
    EXPECT_EQ(hit(b, 330, 315), JBOX_HIT_EDIT);
}

TEST_F(BoxOrder, AutoLockOperatesAnUnselectedBoxWithAMouseHandler)
{
    t_jbox *mouse = box(MOUSE);
    t_jbox *plain = box(PLAIN, 300, 100);
    // Auto-lock works per box here, and the locked attribute stays 0. What a point gives depends
    // on the handler, on the selection and on where in the box it lies.
    view->autolockunselected = 1;
    t_pt m1 = port_edge(mouse, 1, false), p1 = port_edge(plain, 1, false);
    struct Case {
        const char *what;
        t_jbox *b;
        bool selected;
        double x, y;
        long expected;
    } cases[] = {
        {"unselected mouse box: body", mouse, false, 130, 115, JBOX_HIT_CONTENT},
        {"unselected mouse box: its inlet is not reported", mouse, false, m1.x, m1.y, JBOX_HIT_CONTENT},
        {"selected mouse box: inlet", mouse, true, m1.x, m1.y, JBOX_HIT_INLET},
        {"selected mouse box: the body still goes to the object", mouse, true, 130, 115, JBOX_HIT_CONTENT},
        {"class without mouse-down: body", plain, false, 330, 115, JBOX_HIT_EDIT},
        {"class without mouse-down: inlet", plain, false, p1.x, p1.y, JBOX_HIT_INLET},
        {"auto-lock ring is six pixels", mouse, false, 95, 115, JBOX_HIT_EDIT},
        {"seven pixels out is nothing", mouse, false, 93, 115, JBOX_HIT_NONE},
    };
    // The selection is rebuilt for each row, so rows do not depend on one another. For the ring
    // rows the box starts at 100: 95 lies within the six pixels that begin at 94, and 93 does not.
    for (const Case &c : cases) {
        g_selected.clear();
        if (c.selected)
            g_selected.insert({c.b, view});
        EXPECT_EQ(hit(c.b, c.x, c.y), c.expected) << c.what;
    }
    // Ignoring clicks exempts a box from auto-lock.
    jbox_setignoreclick(mouse, 1);
    g_selected.clear();
    EXPECT_EQ(hit(mouse, 130, 115), JBOX_HIT_EDIT);
}

TEST_F(BoxOrder, AClassHitTestDecidesUnderInteraction)
{
    t_jbox *b = box(OWNHIT);
    view->locked = 1;
    // The handler gets the point relative to the box. 105 becomes 5, which is below its limit of
    // 10 and hits; 130 becomes 30 and misses although it lies well inside the box.
    EXPECT_EQ(hit(b, 105, 115), JBOX_HIT_CONTENT);
    EXPECT_EQ(hit(b, 130, 115), JBOX_HIT_NONE);
    view->locked = 0;   // unlocked, the class's answer is not asked
    EXPECT_EQ(hit(b, 130, 115), JBOX_HIT_EDIT);
}

TEST_F(BoxOrder, RoundedCornersAreNotPartOfTheBody)
{
    t_jbox *b = box();
    p->p_cornersize = 10;
    // Locked, so no inlet or outlet can answer near the corners and the result shows the body's
    // shape alone. Half a pixel in from a corner misses, four pixels in already hits.
    view->locked = 1;
    EXPECT_EQ(hit(b, 100.5, 100.5), JBOX_HIT_NONE);
    EXPECT_EQ(hit(b, 159.5, 129.5), JBOX_HIT_NONE);
    EXPECT_EQ(hit(b, 105, 115), JBOX_HIT_CONTENT);
    EXPECT_EQ(hit(b, 104, 104), JBOX_HIT_CONTENT);
}

TEST_F(BoxOrder, CordPriorityClipsInletsAtTheTopAndZoomShrinksTheTargets)
{
    t_jbox *b = box();
    t_pt in1 = port_edge(b, 1, false);
    t_rect r;
    jbox_ioplacement(b, nullptr, 1, &r, nullptr, 0);
    const bool pref = g_plix_patchlinepriority != 0;
    // The flag turns the preference around instead of setting it. With the preference off, 0 means
    // no cord priority and 0x8 means priority; with it on the two swap. Choosing them this way
    // makes the test independent of the user's preference.
    const long off = pref ? 0x8 : 0, on = pref ? 0 : 0x8;
    // Three pixels above the box, over inlet 1: its enlarged target reaches there unless cords have priority.
    EXPECT_EQ(hit(b, in1.x, in1.y - 3, nullptr, off), JBOX_HIT_INLET);
    EXPECT_EQ(hit(b, in1.x, in1.y - 3, nullptr, on), JBOX_HIT_NONE);
    EXPECT_EQ(hit(b, in1.x, in1.y, nullptr, on), JBOX_HIT_INLET);
    // 1.8 pixels left of the inlet: inside the 2-pixel enlargement at zoom 1, outside the 1.5 of zoom 2.
    const double x = b->b_patching_rect.x + r.x - 1.8;
    EXPECT_EQ(hit(b, x, in1.y, nullptr, off), JBOX_HIT_INLET);
    view->zoomfactor = 2.;
    // Just the inlet is ruled out. The point still lies on the top edge of the box, so which other
    // part answers is left open.
    EXPECT_NE(hit(b, x, in1.y, nullptr, off), JBOX_HIT_INLET);
    // Far zoomed in the target is the drawn inlet, never less: its left edge still hits.
    view->zoomfactor = 8.;
    EXPECT_EQ(hit(b, b->b_patching_rect.x + r.x + 0.1, in1.y, nullptr, off), JBOX_HIT_INLET);
}

TEST_F(BoxOrder, TheEmbeddedViewAnswersForItsBoxUnderAutoLock)
{
    t_jbox *b = box(MOUSE);
    t_jbox *inner = box(PLAIN, 400, 400);
    // Static because the lambdas below have to convert to plain function pointers and so can't
    // capture anything. Both are set anew on each run.
    static t_jbox *s_hit;
    static long s_answer;
    s_hit = inner;
    s_answer = 1;
    g_jbox_view_seams.boxview_displayed = [](t_jbox *) -> long { return 1; };
    g_jbox_view_seams.boxview_hittest = [](t_jbox *, object *, long *result, t_jbox **hitbox, long *, double,
                                           double) -> long {
        *result = JBOX_HIT_CONTENT;
        *hitbox = s_hit;
        return s_answer;
    };
    view->autolockunselected = 1;
    EXPECT_EQ(hit(b, 130, 115), JBOX_HIT_CONTENT);
    jbox_setignoreclick(inner, 1);
    EXPECT_EQ(hit(b, 130, 115), JBOX_HIT_EDIT);
    jbox_setignoreclick(inner, 0);
    s_answer = 0;
    EXPECT_EQ(hit(b, 130, 115), JBOX_HIT_EDIT);
}

TEST_F(BoxOrder, HiddenForView)
{
    t_jbox *b = box();
    struct Case {
        t_atom_long locked, presentation;
        char hidden, inpresentation;
        t_plixerr expected;
    } cases[] = {
        {0, 0, 1, 0, 0}, {1, 0, 1, 0, -1}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, -1}, {0, 1, 0, 1, 0}, {1, 1, 1, 1, -1},
    };
    // 0 means shown and -1 means hidden. The hidden flag counts in a locked view only, so the
    // first row is shown although its flag is set; in presentation a box that is not part of it is
    // hidden whether locked or not.
    for (const Case &c : cases) {
        view->locked = c.locked;
        view->presentation = c.presentation;
        b->b_hidden = c.hidden;
        b->b_presentation = c.inpresentation;
        EXPECT_EQ(jbox_hiddenforview(b, (object *)view), c.expected)
            << c.locked << c.presentation << int(c.hidden) << int(c.inpresentation);
    }
    EXPECT_EQ(jbox_hiddenforview(b, nullptr), 0);
}

TEST_F(BoxOrder, IntersectionsExcludeTheRightAndBottomEdges)
{
    t_jbox *b = box();
    symbol *pr = gensym("patching_rect");
    const struct {
        t_pt pt;
        long expected;
    } points[] = {{{100, 100}, 1}, {{159.9, 129.9}, 1}, {{160, 100}, 0}, {{100, 130}, 0}, {{99.9, 110}, 0}};
    for (auto &c : points)
        EXPECT_EQ(jbox_intersectspt(b, pr, &c.pt), c.expected) << c.pt.x << "," << c.pt.y;
    // Touching is not meeting. The first rectangle starts at 160, where the box has ended, and the
    // third ends at 100, where the box begins; the second overlaps it by one pixel at the bottom
    // right corner.
    const struct {
        t_rect r;
        long expected;
    } rects[] = {{{160, 100, 10, 10}, 0}, {{159, 129, 5, 5}, 1}, {{0, 0, 100, 100}, 0}, {{90, 90, 20, 20}, 1}};
    for (auto &c : rects)
        EXPECT_EQ(jbox_intersectsrect(b, pr, &c.r), c.expected) << c.r.x << "," << c.r.y;
    // A box of no width meets nothing.
    t_rect all = {0, 0, 1000, 1000};
    EXPECT_EQ(jbox_intersectsrect(b, gensym("presentation_rect"), &all), 0);
}

/* ---- Drawing order ---- */

TEST_F(BoxOrder, ZOrderTableWithTheBackgroundLayer)
{
    t_jbox *a = box(), *b = box(), *c = box(), *x = box(), *y = box();
    names = {{a, "a"}, {b, "b"}, {c, "c"}, {x, "x"}, {y, "y"}};
    // New boxes enter at index 0, so the list starts as "y x c b a". Bringing a, b and c to the
    // front in turn gives "y x a b c".
    for (t_jbox *o : {a, b, c})
        ASSERT_EQ(jbox_bringtofront(o), 0);
    // A box entering the background goes to index 0. After x the list is "x y a b c", and after y
    // it is "y x a b c".
    jbox_setbackground(x, 1);
    jbox_setbackground(y, 1);
    ASSERT_EQ(order(), "y x a b c");
    listen();

    struct Step {
        const char *what;
        std::function<t_plixerr()> op;
        t_plixerr ret;
        const char *after;
    } steps[] = {
        {"front a", [&] { return jbox_bringtofront(a); }, 0, "y x b c a"},
        {"back c: just in front of the background", [&] { return jbox_sendtoback(c); }, 0, "y x c b a"},
        {"front of a background box: front of its layer", [&] { return jbox_bringtofront(y); }, 0, "x y c b a"},
        {"back of a background box: index 0", [&] { return jbox_sendtoback(y); }, 0, "y x c b a"},
        {"forward c", [&] { return jbox_bringforward(c); }, 0, "y x b c a"},
        {"forward at the tail", [&] { return jbox_bringforward(a); }, 0, "y x b c a"},
        {"forward at the front of the background", [&] { return jbox_bringforward(x); }, 0, "y x b c a"},
        {"forward within the background", [&] { return jbox_bringforward(y); }, 0, "x y b c a"},
        {"backward onto the background", [&] { return jbox_sendbackward(b); }, 0, "x y b c a"},
        {"backward at index 0", [&] { return jbox_sendbackward(x); }, -1, "x y b c a"},
        {"backward within the background", [&] { return jbox_sendbackward(y); }, 0, "y x b c a"},
        {"a before b", [&] { return jbox_orderbefore(a, b); }, 0, "y x a b c"},
        {"a after c", [&] { return jbox_orderafter(a, c); }, 0, "y x b c a"},
        {"increment at the tail", [&] { return jbox_orderincrement(a); }, -1, "y x b c a"},
        {"increment b", [&] { return jbox_orderincrement(b); }, 0, "y x c b a"},
        {"decrement at the head", [&] { return jbox_orderdecrement(y); }, -1, "y x c b a"},
        {"decrement a", [&] { return jbox_orderdecrement(a); }, 0, "y x c a b"},
        {"before nothing: to front", [&] { return jbox_orderbefore(c, nullptr); }, 0, "y x a b c"},
        {"after nothing: to back", [&] { return jbox_orderafter(c, nullptr); }, 0, "y x c a b"},
    };
    // The rows form a chain: each starts from the order the row before it left, so they can't be
    // moved or dropped singly. For example "front a" turns "y x a b c" into "y x b c a", which
    // "back c" then takes on.
    for (const Step &s : steps) {
        g_view_notices.clear();
        EXPECT_EQ(s.op(), s.ret) << s.what;
        EXPECT_EQ(order(), s.after) << s.what;
        // Every reorder that found its box tells the views, moved or not.
        if (std::strcmp(s.what, "increment at the tail") && std::strcmp(s.what, "decrement at the head")) {
            // strcmp is zero on a match, so the two named rows are skipped. The row "backward at
            // index 0" also returns -1, yet a notice is expected from it.
            EXPECT_EQ(g_view_notices, std::vector<std::string>{"patcher:zorder"}) << s.what;
        }
    }

    // Switching the layer sends the box to the back of its new layer.
    g_view_notices.clear();
    // The table ends with "y x c a b". Entering the background puts a at index 0; leaving it again
    // puts a just in front of x, the back of the foreground layer, and not where it stood before.
    jbox_setbackground(a, 1);
    EXPECT_EQ(order(), "a y x c b");
    EXPECT_EQ(g_view_notices, (std::vector<std::string>{"patcher:zorder", "box:background"}));
    jbox_setbackground(a, 0);
    EXPECT_EQ(order(), "y x a c b");
    g_view_notices.clear();
    jbox_setbackground(a, 0);   // no change, no notice
    EXPECT_TRUE(g_view_notices.empty());
}

TEST_F(BoxOrder, CanMoveAnswersFollowTheLayers)
{
    t_jbox *a = box(), *b = box(), *x = box(), *y = box();
    names = {{a, "a"}, {b, "b"}, {x, "x"}, {y, "y"}};
    for (t_jbox *o : {a, b})
        jbox_bringtofront(o);
    jbox_setbackground(x, 1);
    jbox_setbackground(y, 1);
    ASSERT_EQ(order(), "y x a b");
    const struct {
        t_jbox *box;
        long forward, backward;
    } cases[] = {{y, 1, 0}, {x, 0, 1}, {a, 1, 0}, {b, 0, 1}};
    // The layers bound the moves: x is followed by a in the list but can't go forward, and a is
    // preceded by x but can't go backward.
    for (auto &c : cases) {
        EXPECT_EQ(jbox_canmoveforward(c.box), c.forward) << names[c.box];
        EXPECT_EQ(jbox_canmovebackward(c.box), c.backward) << names[c.box];
    }
}

TEST_F(BoxOrder, OrderingAgainstABoxOfAnotherPatcherFails)
{
    t_jbox *a = box();
    t_jpatcher *q = test_patcher_new();
    t_jbox *other = make_box(q, PLAIN);
    EXPECT_EQ(jbox_orderbefore(a, other), -1);
    EXPECT_EQ(jbox_orderafter(a, other), -1);
    // This box is not in the fixture's list and belongs to q, so it is freed here, before its
    // patcher.
    object_free(other);
    object_free(q);
    t_jbox *b = box();
    names = {{a, "a"}, {b, "b"}};
    // Ordering a box before itself succeeds and moves nothing. b is the newer box and so stands at
    // the head.
    EXPECT_EQ(jbox_orderbefore(a, a), 0);
    EXPECT_EQ(order(), "b a");
}

struct walk {
    t_jbox *target;
    std::vector<t_jbox *> seen;
};
void visit_and_reorder(t_jbox *b, walk *w)
{
    w->seen.push_back(b);
    // The size is tested after the push, so the reorder is asked for once, during the first visit,
    // while the list is still being walked.
    if (w->seen.size() == 1)
        jbox_bringtofront(w->target);
}

TEST_F(BoxOrder, ReordersDuringAWalkOfTheListTakeEffectAfterIt)
{
    t_jbox *a = box(), *b = box(), *c = box();
    names = {{a, "a"}, {b, "b"}, {c, "c"}};
    ASSERT_EQ(order(), "c b a");
    walk w{c, {}};
    linklist_funall(p->p_boxes, PLIX_METHOD(visit_and_reorder), &w);
    // The first box visited is c itself, the one being moved. Had it moved at once, the walk could
    // have gone on from its new place at the tail and missed b and a.
    EXPECT_EQ(w.seen, (std::vector<t_jbox *>{c, b, a}));
    EXPECT_EQ(order(), "c b a");
    sched_dequeue();
    EXPECT_EQ(order(), "b a c");
}

void visit_and_order_before(t_jbox *b, walk *w)
{
    // Tested before the push, so this fires on the first visit as well, and b is then the box at
    // the head of the list.
    if (w->seen.empty())
        jbox_orderbefore(w->target, b);
    w->seen.push_back(b);
}

TEST_F(BoxOrder, AQueuedReorderIsDroppedWhenABoxWentAway)
{
    t_jbox *a = box(), *b = box();
    t_jbox *gone = make_box(p, PLAIN);   // at the head
    names = {{a, "a"}, {b, "b"}};
    walk w{a, {}};
    linklist_funall(p->p_boxes, PLIX_METHOD(visit_and_order_before), &w);   // a before the head box, later
    // The queued request names a as the box to move and this one as its reference. The second walk
    // covers the other case, where the box to be moved is itself freed before the queue is served.
    object_free(gone);
    t_jbox *doomed = make_box(p, PLAIN);
    walk w2{doomed, {}};
    linklist_funall(p->p_boxes, PLIX_METHOD(visit_and_reorder), &w2);
    object_free(doomed);
    sched_dequeue();
    EXPECT_EQ(order(), "b a");
}

/* ---- Scripting names ---- */

TEST_F(BoxOrder, NamesAreMadeUniqueWithABracketedNumber)
{
    t_jbox *a = box(), *b = box(), *c = box(), *d = box(), *e = box();
    jbox_setname(a, gensym("foo"));
    jbox_setname(b, gensym("foo"));
    jbox_setname(c, gensym("foo"));
    EXPECT_STREQ(a->b_varname->s_name, "foo");
    EXPECT_STREQ(b->b_varname->s_name, "foo[1]");
    EXPECT_STREQ(c->b_varname->s_name, "foo[2]");
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("foo[1]")), b);
    // Renaming foo[1] to foo tries foo[1] first, which is this box: nothing changes.
    jbox_setname(b, gensym("foo"));
    EXPECT_STREQ(b->b_varname->s_name, "foo[1]");
    // A taken foo[1] given again: its base is foo, and foo[1] and foo[2] are taken.
    jbox_setname(d, gensym("foo[1]"));
    EXPECT_STREQ(d->b_varname->s_name, "foo[3]");
    // A name free as given is kept as given, brackets and all.
    jbox_setname(e, gensym("bar[7]"));
    EXPECT_STREQ(e->b_varname->s_name, "bar[7]");
    // The varname attribute goes the same way.
    t_jbox *f = box();
    // foo, foo[1], foo[2] and foo[3] are in use by now, so the next free number is 4.
    object_attr_setsym(f, gensym("varname"), gensym("foo"));
    EXPECT_STREQ(f->b_varname->s_name, "foo[4]");
}

TEST_F(BoxOrder, RenamingUnsetsTheOldNameFirstAndFreesIt)
{
    t_jbox *a = box(), *b = box();
    listen();
    jbox_setname(a, gensym("first"));
    EXPECT_EQ(g_view_notices, std::vector<std::string>{"box:varname_set"});
    g_view_notices.clear();
    jbox_setname(a, gensym("second"));
    EXPECT_EQ(g_view_notices, (std::vector<std::string>{"box:varname_unset", "box:varname_set"}));
    g_view_notices.clear();
    // The same name again is no change: no unset, no set and no new number, since the box does not
    // collide with itself.
    jbox_setname(a, gensym("second"));
    EXPECT_TRUE(g_view_notices.empty());
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("first")), nullptr);
    jbox_setname(b, gensym("first"));
    EXPECT_STREQ(b->b_varname->s_name, "first");
    // Clearing a name leaves the box unnamed and the name free.
    jbox_setname(a, gensym(""));
    EXPECT_STREQ(a->b_varname->s_name, "");
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("second")), nullptr);
}

TEST_F(BoxOrder, APasteRecordsTheNameGivenInsteadAndAFreedBoxReleasesItsName)
{
    t_jbox *a = box(), *b = box();
    jbox_setname(a, gensym("voice"));
    // Stands for a paste in progress: while this dictionary exists, a name that had to be changed
    // is recorded in it, here "voice" as "voice[1]".
    p->p_namechanges = dictionary_new();
    jbox_setname(b, gensym("voice"));
    EXPECT_STREQ(jpatcher_getnamechange(p, gensym("voice"))->s_name, "voice[1]");
    object_free(p->p_namechanges);
    // The patcher is freed later in TearDown, so it must not keep a pointer to the freed
    // dictionary.
    p->p_namechanges = nullptr;

    // a was made first and is therefore the first entry. It has to leave the list before it is
    // freed here, or TearDown would free it a second time.
    boxes.erase(boxes.begin());
    object_free(a);
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("voice")), nullptr);
    t_jbox *c = box();
    jbox_setname(c, gensym("voice"));
    EXPECT_STREQ(c->b_varname->s_name, "voice");
}

TEST_F(BoxOrder, NamesOfAnyLengthAreMadeUnique)
{
    const std::string longname(5000, 'n');
    t_jbox *a = box(), *b = box(), *c = box();
    jbox_setname(a, gensym(longname.c_str()));
    jbox_setname(b, gensym(longname.c_str()));
    // Asks for the name that b has just been given. The bracketed number is taken off first, so
    // the result is base plus "[2]", not "[1][1]".
    jbox_setname(c, gensym((longname + "[1]").c_str()));
    // Compared without printing five thousand characters on failure.
    EXPECT_TRUE(std::string(a->b_varname->s_name) == longname);
    EXPECT_TRUE(std::string(b->b_varname->s_name) == longname + "[1]") << std::strlen(b->b_varname->s_name);
    EXPECT_TRUE(std::string(c->b_varname->s_name) == longname + "[2]") << std::strlen(c->b_varname->s_name);
}

/* ---- Descriptions, paths and help names ---- */

TEST_F(BoxOrder, DescriptionIsTheClassNameOrWhatASubpatcherIsCalled)
{
    t_jbox *b = box();
    EXPECT_STREQ(jbox_getdescription(b)->s_name, "ordbox_plain");
    EXPECT_STREQ(object_attr_getsym(b, gensym("description"))->s_name, "ordbox_plain");

    t_jpatcher *sub = test_patcher_new();
    // The box is made to look as if it held a patcher. The pointer is put back before sub is
    // freed, because the box is still freed by the fixture afterwards.
    object *keep = b->b_firstin;
    b->b_firstin = (object *)sub;
    sub->p_filename = gensym("voice.plix");
    EXPECT_STREQ(jbox_getdescription(b)->s_name, "patcher - voice.plix");
    sub->p_filename = gensym("");
    sub->p_name = gensym("voices");
    EXPECT_STREQ(jbox_getdescription(b)->s_name, "patcher - voices");
    b->b_firstin = keep;
    object_free(sub);
}

TEST_F(BoxOrder, AFileOfSeveralObjectsIsDescribedByItsHelpName)
{
    t_jbox *b = box(HELP);
    EXPECT_STREQ(jbox_getdescription(b)->s_name, "ordbox_help");
    nametab_add(gensym("ordbox_alpha"), gensym("ordbox_help"), nullptr, 0);
    EXPECT_STREQ(jbox_getdescription(b)->s_name, "ordbox_help") << "one object name is not several";
    nametab_add(gensym("ordbox_beta"), gensym("ordbox_help"), nullptr, 0);
    // The short answer of ordbox_helpname, so the handler was called without a display name.
    EXPECT_STREQ(jbox_getdescription(b)->s_name, "helpfile");
}

struct assoc {
    object ob;
    void *obex;
    long index;
};
// The index travels back in the pointer-sized return value, widened through t_ptr_int; it is not
// an address.
void *assoc_getindex(assoc *a) { return (void *)(t_ptr_int)a->index; }

TEST_F(BoxOrder, BoxPathRunsFromTheOutermostPatcherDown)
{
    t_jbox *outer = box();
    t_jpatcher *sub = test_patcher_new();
    t_jbox *inner = make_box(sub, PLAIN);
    t_jpatcher *subsub = test_patcher_new();
    t_jbox *deepest = make_box(subsub, PLAIN);
    // Links the nesting by hand: outer holds sub, whose box inner holds subsub, whose box is
    // deepest. The path is found by going up these p_box links.
    sub->p_box = outer;
    subsub->p_box = inner;
    const std::string o = outer->b_id->s_name, i = inner->b_id->s_name, d = deepest->b_id->s_name;
    EXPECT_EQ(std::string(jbox_get_boxpath(deepest)->s_name), o + "::" + i + "::" + d);
    EXPECT_EQ(std::string(jbox_get_boxpath(outer)->s_name), o);

    // An association that names its box and an index stands for the patcher's box.
    static plixclass *s_assoc;
    if (!s_assoc) {
        s_assoc = class_new("order_assoc", nullptr, nullptr, (long)sizeof(assoc), nullptr, 0);
        class_obexoffset_set(s_assoc, (long)offsetof(assoc, obex));
        class_addmethod(s_assoc, PLIX_METHOD(assoc_getindex), "getindex", A_CANT, 0);
    }
    auto *a = (assoc *)object_alloc(s_assoc);
    a->index = 3;
    // Stored as a reference, so freeing the association leaves outer to the fixture, which owns
    // it.
    object_obex_storeflags(a, gensym("#B"), (object *)outer, OBJ_FLAG_REF);
    sub->p_box = nullptr;
    sub->p_association = (object *)a;
    EXPECT_EQ(std::string(jbox_get_boxpath(deepest)->s_name), o + ".3::" + i + "::" + d);

    // The links made by hand are cut before anything is freed, and then each inner box goes before
    // its patcher, from the deepest level up.
    sub->p_association = nullptr;
    subsub->p_box = nullptr;
    object_free(a);
    object_free(deepest);
    object_free(subsub);
    object_free(inner);
    object_free(sub);
}

TEST_F(BoxOrder, HelpNamesAreBoundedByTheGivenSize)
{
    t_jbox *plain = box(), *help = box(HELP);
    char name[64], display[64];
    EXPECT_EQ(jbox_get_helpname_for_namespace(plain, gensym("box"), name, display, sizeof name), 0);
    EXPECT_STREQ(name, "ordbox_plain");
    EXPECT_STREQ(display, "");
    EXPECT_EQ(jbox_get_helpname_for_namespace(help, gensym("box"), name, display, sizeof name), 0);
    EXPECT_STREQ(name, "helpfile-for-display");
    EXPECT_STREQ(display, "Shown Name");
    // The size includes the terminator and holds for both buffers: 5 leaves four characters,
    // "help" and "Show". In the same way 4 leaves "ord" below.
    EXPECT_EQ(jbox_get_helpname_for_namespace(help, gensym("box"), name, display, 5), 0);
    EXPECT_STREQ(name, "help");
    EXPECT_STREQ(display, "Show");
    EXPECT_EQ(jbox_get_helpname_for_namespace(plain, gensym("other"), name, display, 4), 0);
    EXPECT_STREQ(name, "ord");
    EXPECT_EQ(jbox_get_helpname_for_namespace(plain, gensym("box"), nullptr, display, 4), -1);
}

TEST_F(BoxOrder, ContainsTestsAndCaptionsOfAPlainBox)
{
    t_jbox *b = box();
    EXPECT_EQ(jbox_containsbpatcher(b), 0);
    EXPECT_EQ(jbox_containsvsttilde(b), 0);
    EXPECT_EQ(jbox_containsplixtilde(b), 0);
    listen();
    jbox_show_caption(b);
    jbox_hide_caption(b);
    EXPECT_EQ(g_view_notices, (std::vector<std::string>{"box:showcaption", "box:hidecaption"}));
}

} // namespace

} // namespace jbox_order_test
