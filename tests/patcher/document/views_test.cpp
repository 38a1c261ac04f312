// A patcher's views and windows: messages kept until a view exists and replayed in order, the view look-ups,
// presentation and zoom with and without views, the queued showing and selection, the tinge of the other
// views, and the window and global-name look-ups. Views are the recording stand-ins of views_helper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/document/views_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/containers/dictionary.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_services.h"

namespace views_test {

namespace {

// Message atoms are built from plain words, sent to a patcher, and checked against what its views
// heard, what its own fields hold, and what the static recorders below caught. The ViewsTest
// fixture saves the seams, clears the recorders and switches the recording views on before a test,
// then frees views, patchers and seams in that order. Showing by front and select is queued, so
// those tests run the main queue before looking at the result. The closing tests read boxes from
// dictionaries while no view is visible, which puts their measuring off until the update before
// showing is called by hand.
std::vector<atom> args(std::initializer_list<const char *> words)
{
    std::vector<atom> v;
    for (const char *w : words) {
        atom a;
        char *end = nullptr;
        // A word becomes a long when strtol consumes the whole of it: "20" does, while "1.5" stops
        // at the dot and stays a symbol. An empty word leaves end equal to w and is a symbol too.
        long n = std::strtol(w, &end, 10);
        if (end && *end == 0 && end != w)
            atom_setlong(&a, n);
        else
            atom_setsym(&a, gensym(w));
        v.push_back(a);
    }
    return v;
}

// The atoms live in a local vector and are gone on return, so the tests that replay kept messages
// also depend on jpatcher_window not holding on to argv.
void window(t_jpatcher *p, std::initializer_list<const char *> words)
{
    std::vector<atom> v = args(words);
    jpatcher_window(p, gensym("window"), (long)v.size(), v.data());
}

/* Recorders for the seams. */
object *s_activeview;
// Installed as a seam by the select test; it answers the view last stored in s_activeview, and
// null after SetUp.
object *active_view()
{
    return s_activeview;
}
std::vector<object *> s_windows;
long window_count()
{
    return (long)s_windows.size();
}
// The index is not checked, so a caller must stay below window_count(). An entry may be null, for
// a window that shows no view.
object *window_viewat(long i)
{
    return s_windows[(size_t)i];
}
// Keeps call order and duplicates, so a patcher added twice would show up as two entries.
std::vector<t_jpatcher *> s_workspace;
void workspace_add(t_jpatcher *p)
{
    s_workspace.push_back(p);
}
// Writes found only when it replaces the name, so the caller has to set it to 0 beforehand.
symbol *fontmap(symbol *name, long *found)
{
    if (name == gensym("Geneva")) {
        *found = 1;
        return gensym("Lucida Grande");
    }
    return name;
}
// Arial alone has a number; -1 says that the font has none.
long fontnumber(symbol *name)
{
    return name == gensym("Arial") ? 21 : -1;
}

} // namespace

class ViewsTest : public ::testing::Test {
protected:
    jpatcher_seams savedcore = g_jpatcher_seams_defaults;
    std::vector<t_jpatcher *> patchers;
    void SetUp() override
    {
        // The whole table is copied, so a test may replace further seams (font map, active view,
        // window list) without putting them back itself.
        savedcore = g_jpatcher_seams;
        g_jpatcher_seams.loadbang_enqueue = g_jpatcher_seams_defaults.loadbang_enqueue;
        g_jpatcher_seams.workspace_add = workspace_add;
        s_workspace.clear();
        s_activeview = nullptr;
        s_windows.clear();
        // Work left in the queue by earlier tests runs before views_on, so it cannot add views
        // that this test would count.
        run_main_queue();
        views_on();
    }
    void TearDown() override
    {
        // This test's queued work runs out while its views and patchers still exist, not during
        // the next test.
        run_main_queue();
        views_off();   // views before their patchers
        // Newest first, so a patcher made after the one it refers to is freed before it.
        for (auto it = patchers.rbegin(); it != patchers.rend(); ++it)
            object_free(*it);
        g_jpatcher_seams = savedcore;
    }
    // The fixture owns the result and frees it in TearDown. A test that frees a patcher itself
    // must take it from test_patcher_new instead, or it would be freed twice.
    t_jpatcher *patcher()
    {
        t_jpatcher *p = test_patcher_new();
        patchers.push_back(p);
        return p;
    }
};

/* ---------------------------------------------------------------- messages that wait for a view */

TEST_F(ViewsTest, WindowAndSelectboxWaitForTheFirstViewAndReplayOnceInOrder)
{
    t_jpatcher *p = patcher();
    t_jbox *b = box_2x2(p);
    window(p, {"flags", "nomenu"});
    atom id;
    atom_setsym(&id, b->b_id);
    jpatcher_selectbox(p, gensym("selectbox"), 1, &id);
    // Sent after the selectbox, so the expected text shows that both kinds of message share one
    // order.
    window(p, {"size", "10", "20", "300", "400"});
    // The list exists only while messages wait; it is null again after the replay below.
    ASSERT_NE(p->p_vismessages, nullptr);
    EXPECT_TRUE(fakeviews().empty()) << "nothing is shown before vis";

    object *first = jpatcher_vis_imp(p, 1);
    ASSERT_EQ(fakeviews().size(), 1u);
    fakeview *v = fakeviews()[0];
    EXPECT_EQ(first, &v->ob);
    // The one selectbox is heard as two messages, begineditbox and the highlighted region 0 -1, in
    // its place between the two window messages. The move and the vis notice come after the whole
    // replay.
    EXPECT_EQ(heard_text(v), "window:flags nomenu, begineditbox, seteditboxhighlightedregion:0 -1, "
                             "window:size 10 20 300 400, moveifoffdisplay, patchernotify:vis");
    EXPECT_EQ(p->p_vismessages, nullptr);
    EXPECT_EQ(s_workspace, std::vector<t_jpatcher *>{p}) << "a shown top-level patcher joins the workspace";

    // A second showing makes no second window and replays nothing; without the flag nothing is moved.
    v->heard->clear();
    jpatcher_vis_imp(p, 0);
    EXPECT_EQ(fakeviews().size(), 1u);
    EXPECT_EQ(heard_text(v), "patchernotify:vis");

    // With a view, window messages go to it at once.
    v->heard->clear();
    window(p, {"flags", "grow"});
    EXPECT_EQ(heard_text(v), "window:flags grow");
}

// A patch may tell a window never shown its size on every tick: what is kept is bounded, the refusal is said
// once, and the kept messages are still replayed in order.
TEST_F(ViewsTest, APatcherNeverShownKeepsABoundedNumberOfMessages)
{
    t_jpatcher *p = patcher();
    t_jbox *b = box_2x2(p);
    PostCapture posts;
    // The width tells which send a message came from: they run from 100 to 3099, and send number i
    // + 1 carries 100 + i.
    for (int i = 0; i < 3000; i++)
        window(p, {"size", "0", "0", std::to_string(100 + i).c_str(), "100"});
    atom id;
    atom_setsym(&id, b->b_id);
    jpatcher_selectbox(p, gensym("selectbox"), 1, &id);   // its moniker is freed when refused
    std::string said = posts.text();
    // The bound leaves room for one entry beyond the 1024 size messages that are replayed below.
    EXPECT_LE(linklist_getsize(p->p_vismessages), 1025);
    size_t first = said.find("messages already wait for a window");
    ASSERT_NE(first, std::string::npos) << said;
    // The second search starts just past the first hit, so a repeat anywhere later in the posts
    // fails the test.
    EXPECT_EQ(said.find("messages already wait for a window", first + 1), std::string::npos) << "said once";

    jpatcher_vis_imp(p, 0);
    ASSERT_EQ(fakeviews().size(), 1u);
    std::string heard = heard_text(fakeviews()[0]);
    // rfind with position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(heard.rfind("window:size 0 0 100 100, window:size 0 0 101 100, ", 0), 0u) << heard.substr(0, 200);
    // Width 1123 is 100 + 1023, the 1024th send. The vis notice follows it directly, so it was the
    // last one kept, and the selectbox sent after the limit was reached left no begineditbox
    // behind.
    EXPECT_NE(heard.find("window:size 0 0 1123 100, patchernotify:vis"), std::string::npos);
    EXPECT_EQ(heard.find("window:size 0 0 1124 100"), std::string::npos);
    EXPECT_EQ(p->p_vismessages, nullptr);
}

TEST_F(ViewsTest, AKeptSelectboxFindsItsBoxByMonikerAndAViewInABoxIsNoWindow)
{
    t_jpatcher *p = patcher();
    t_jbox *b = box_2x2(p);
    atom id;
    atom_setsym(&id, b->b_id);
    jpatcher_selectbox(p, gensym("selectbox"), 1, &id);
    atom none;
    atom_setsym(&none, gensym("obj-999"));
    jpatcher_selectbox(p, gensym("selectbox"), 1, &none);   // no such box: nothing is kept
    // Two selectbox messages were sent and one entry waits: the moniker is looked up when the
    // message arrives, not just at replay.
    ASSERT_EQ(linklist_getsize(p->p_vismessages), 1);

    // A view shown inside a box owns no window: showing still makes a window view.
    object *inbox = jpatcher_getboxview(p);
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(((fakeview *)inbox)->inbox, 1);
    // Behaves like jpatcher_vis_imp with the flag 1, hence the moveifoffdisplay in the expected
    // text.
    jpatcher_vis(p);
    ASSERT_EQ(fakeviews().size(), 2u);
    // The first view (the one in the box) is the one that edits the box.
    EXPECT_EQ(heard_text((fakeview *)inbox), "begineditbox, seteditboxhighlightedregion:0 -1, moveifoffdisplay, "
                                             "patchernotify:vis");
}

TEST_F(ViewsTest, WindowMessagesWithoutAView)
{
    g_jpatcher_seams.fontmap_getmapping = fontmap;
    g_jpatcher_seams.fontinfo_getnumber = fontnumber;
    t_jpatcher *p = patcher();
    // This is what "Sans Serif" resolves to in the first row of the table.
    p->p_fontname = gensym("Arial");

    window(p, {"linecount", "7"});
    EXPECT_EQ(p->p_linecount, 7);

    struct Case {
        std::vector<atom> msg;
        const char *name;
        t_atom_long number;
        double size;
    };
    // The rows depend on their order: the third gives no size and expects the 9 left by the
    // second. Numbers come out as 21 when fontnumber knows the name, -200 when the map replaced
    // it, and -100 when the name was left alone but has no number.
    const Case cases[] = {
        {args({"setfont", "Sans Serif", "12"}), "Arial", 21, 12},        // the patcher's own font
        {args({"setfont", "Geneva", "9"}), "Lucida Grande", -200, 9},    // substituted by the map
        {args({"setfont", "Courier"}), "Courier", -100, 9},              // no number; the size stays
    };
    for (const Case &k : cases) {
        // jpatcher_window takes writable atoms and the table is const, so each row is copied
        // first.
        std::vector<atom> m = k.msg;
        jpatcher_window(p, gensym("window"), (long)m.size(), m.data());
        ASSERT_NE(p->p_fontrecord, nullptr);
        EXPECT_EQ(p->p_fontrecord->f_name, gensym(k.name));
        EXPECT_EQ(p->p_fontrecord->f_number, k.number) << k.name;
        EXPECT_EQ(p->p_fontrecord->f_size, k.size) << k.name;
    }
    EXPECT_EQ(p->p_vismessages, nullptr) << "line count and font are no view messages";

    // A legacy-made patcher told "nogrow" loses its bars at once; the message itself waits.
    p->p_legacycreation = 1;
    p->p_toolbarvisible = 1;
    window(p, {"flags", "nogrow"});
    EXPECT_EQ(p->p_toolbarvisible, 0);
    EXPECT_EQ(p->p_statusbarvisible, 0);
    EXPECT_EQ(linklist_getsize(p->p_vismessages), 1);
}

namespace {
// The object header comes first, so a pointer to the struct also serves as an object pointer. The
// heard vector is borrowed from the test's stack and has to outlive the receiver.
struct sizereceiver {
    object ob;
    std::vector<std::string> *heard;
};
// Kept for the life of the process, so running the test again reuses the class instead of
// registering it twice.
plixclass *s_receiver;
// Writes the selector and its arguments as one line with spaces between. Atoms that are not longs
// are read as symbols, so a message sent here may hold those two types only.
void receiver_anything(sizereceiver *r, symbol *s, long argc, atom *argv)
{
    std::string t = s->s_name;
    for (long i = 0; i < argc; i++)
        t += " " + (atom_gettype(argv + i) == A_LONG ? std::to_string(atom_getlong(argv + i))
                                                      : std::string(atom_getsym(argv + i)->s_name));
    r->heard->push_back(t);
}
} // namespace

TEST_F(ViewsTest, GetsizeWithoutAViewAnswersThroughTheHandlingThispatcher)
{
    if (!s_receiver) {
        s_receiver = class_new("views_sizereceiver", nullptr, nullptr, (long)sizeof(sizereceiver), nullptr, 0);
        class_addmethod(s_receiver, PLIX_METHOD(receiver_anything), "anything", A_GIMME, 0);
    }
    auto *r = (sizereceiver *)object_alloc(s_receiver);
    std::vector<std::string> heard;
    r->heard = &heard;
    t_outlet *out = outlet_new(nullptr, nullptr);
    // Checked before the global hook is touched, so a failure here leaves nothing to undo.
    ASSERT_EQ(outlet_add(out, &r->ob), 0);

    // The handling thispatcher publishes its outlet through this hook.
    symbol *hook = gensym("g_thispatcher_out");
    void *slot = nullptr;
    object *savedthing = hook->s_thing;
    // If the symbol already points at storage, that storage is reused and its content swapped;
    // otherwise the local slot serves. Both the content and the symbol's pointer are saved for the
    // end of the test.
    void **where = savedthing ? (void **)(void *)savedthing : &slot;
    void *savedout = *where;
    hook->s_thing = (object *)(void *)where;
    *where = out;

    t_jpatcher *p = patcher();
    // Each value loses its fraction before the sum: 10 + 300 gives the right edge 310, where
    // cutting 10.7 + 300.9 = 311.6 would give 311. The bottom edge is 20 + 400 = 420.
    p->p_defrect = t_rect{10.7, 20.2, 300.9, 400.5};
    window(p, {"getsize"});
    EXPECT_EQ(heard, std::vector<std::string>{"window size 10 20 310 420"});
    EXPECT_EQ(p->p_vismessages, nullptr);

    *where = savedout;
    // The symbol outlives this test while slot and the outlet do not, so the hook must be put back
    // before they go.
    hook->s_thing = savedthing;
    outlet_rm(out, &r->ob);
    object_free(out);
    object_free(r);
}

TEST_F(ViewsTest, ExecRaisesTheWindowFlagsOnlyWhileAVisibleViewRunsIt)
{
    t_jpatcher *p = patcher();
    fakeview *v = fakeview_new(p, 1);
    // A value other than 0 and 1, so a flag that was restored can be told from one that was merely
    // cleared or left raised.
    p->p_windowmessage[1] = 5;
    window(p, {"exec"});
    EXPECT_EQ(v->windowflags[0], 1);
    EXPECT_EQ(v->windowflags[1], 1);
    EXPECT_EQ(p->p_windowmessage[0], 0);
    EXPECT_EQ(p->p_windowmessage[1], 5) << "the second flag is restored";

    // A hidden view still receives the message, but it sees the two bytes as they stood, 0 and 5.
    v->visible = 0;
    window(p, {"exec"});
    EXPECT_EQ(v->windowflags[0], 0);
    EXPECT_EQ(v->windowflags[1], 5);
}

/* ---------------------------------------------------------------- finding views */

TEST_F(ViewsTest, GetviewFlagsChooseTheFirstViewThatPassesAndMayAskTheParent)
{
    t_jpatcher *parent = patcher();
    t_jpatcher *p = patcher();
    // The order in which the views are made matters, because the search takes the first that
    // passes: hidden, then visible without a frame, then visible with one.
    fakeview *hidden = fakeview_new(p, 0);
    fakeview *shown = fakeview_new(p, 1);
    fakeview *framed = fakeview_new(p, 1);
    framed->hasframe = 1;
    fakeview *up = fakeview_new(parent, 1);
    up->hasframe = 1;

    struct Case {
        t_jpatcher *where;
        long flags;
        object *expected;
    };
    // Flag 1 asks for a visible view, 2 for one with a frame, and 3 for both. So 0 takes the
    // hidden view, 1 passes over it, and 2 and 3 pass over two views to reach the framed one.
    const Case cases[] = {
        {p, 0, &hidden->ob}, {p, 1, &shown->ob}, {p, 2, &framed->ob}, {p, 3, &framed->ob},
    };
    for (const Case &k : cases)
        EXPECT_EQ(jpatcher_getview(k.where, k.flags), k.expected) << k.flags;

    // A subpatcher without views asks up the tree only with flag 4.
    t_jpatcher *sub = patcher();
    sub->p_creator = parent;
    EXPECT_EQ(jpatcher_getview(sub, 1), nullptr);
    EXPECT_EQ(jpatcher_getview(sub, 1 | 4), &up->ob);
    // No view of p now meets both conditions: the one still visible has no frame.
    framed->visible = 0;
    EXPECT_EQ(jpatcher_getview(p, 3), nullptr);
    // The link was made by hand, so it is cut by hand before the fixture frees both patchers.
    sub->p_creator = nullptr;

    // Indexes count from 0, so 1 is the second view made, and 3 is just past the end of the three.
    EXPECT_EQ(jpatcher_getnthview(p, 1), &shown->ob);
    EXPECT_EQ(jpatcher_getnthview(p, 3), nullptr);
    EXPECT_EQ(jpatcher_getnthview(p, -1), nullptr);
}

TEST_F(ViewsTest, ThePresentationAndZoomLiveInTheViewsOnceThereAreAny)
{
    t_jpatcher *p = patcher();
    jpatcher_setpresentation(p, 5);
    EXPECT_EQ(p->p_presentation, 1) << "stored as true or false";
    jpatcher_setzoomfactor(p, 1.5);
    EXPECT_EQ(jpatcher_getzoomfactor(p), 1.5);
    EXPECT_EQ(jpatcher_getpresentation(p), 1);

    fakeview *a = fakeview_new(p), *b = fakeview_new(p);
    // The patcher has stored 1 and 1.5 by now, but views made by hand start at 0 and 1.0, and the
    // getters turn to the first view as soon as there is one.
    EXPECT_EQ(jpatcher_getpresentation(p), 0) << "the first view's state, not the stored one";
    EXPECT_EQ(jpatcher_getzoomfactor(p), 1.0);
    jpatcher_setpresentation(p, 1);
    jpatcher_setzoomfactor(p, 2);
    EXPECT_EQ(a->presentation + b->presentation, 2);
    EXPECT_EQ(a->zoomfactor, 2);
    EXPECT_EQ(b->zoomfactor, 2);
    // Views may differ in zoom once set apart; the answer stays that of the first, 2.
    b->zoomfactor = 3;
    EXPECT_EQ(jpatcher_getzoomfactor(p), 2);
}

TEST_F(ViewsTest, TheViewMessageGoesToOneViewByIndexOrToEveryView)
{
    t_jpatcher *p = patcher();
    fakeview *a = fakeview_new(p), *b = fakeview_new(p);
    struct Case {
        std::vector<atom> msg;
        const char *a, *b;
        t_plixerr result;
    };
    // A leading number is an index from 0, so "1" reaches b alone, and it is dropped from what the
    // view hears. Without a number both views hear the message. A bad index or a missing selector
    // gives -1 and reaches no view.
    const Case cases[] = {
        {args({"1", "zap", "3"}), "", "zap:3", 0},
        {args({"zap", "here"}), "zap:here", "zap:here", 0},
        {args({"7", "zap"}), "", "", -1},   // no such view
        {args({"1"}), "", "", -1},          // no selector
    };
    for (const Case &k : cases) {
        // Cleared for each row, so that a row expecting silence is not failed by the text of the
        // one before.
        a->heard->clear();
        b->heard->clear();
        std::vector<atom> m = k.msg;
        EXPECT_EQ(jpatcher_view(p, gensym("view"), (long)m.size(), m.data()), k.result);
        EXPECT_EQ(heard_text(a), k.a);
        EXPECT_EQ(heard_text(b), k.b);
    }
}

/* ---------------------------------------------------------------- queued showing and selection */

TEST_F(ViewsTest, FrontAndSelectRunLaterAndNeverForAPatcherFreedMeanwhile)
{
    g_jpatcher_seams.topwindow_activeview = active_view;
    t_jpatcher *p = patcher();
    jpatcher_front(p);
    EXPECT_TRUE(fakeviews().empty()) << "queued, not at once";
    run_main_queue();
    ASSERT_EQ(fakeviews().size(), 1u);
    fakeview *v = fakeviews()[0];
    EXPECT_NE(heard_text(v).find("moveifoffdisplay"), std::string::npos);

    v->heard->clear();
    jpatcher_frontnocheck(p);
    run_main_queue();
    EXPECT_EQ(heard_text(v), "patchernotify:vis") << "no move on screen";

    // select reaches the top window's view only when that view shows this patcher.
    t_jpatcher *other = patcher();
    fakeview *elsewhere = fakeview_new(other);
    // The active view belongs to another patcher, so the select queued for p must reach neither
    // view.
    s_activeview = &elsewhere->ob;
    v->heard->clear();
    jpatcher_select(p);
    run_main_queue();
    EXPECT_EQ(heard_text(elsewhere), "");
    s_activeview = &v->ob;
    // Queued afresh, because the earlier request was used up when the queue ran.
    jpatcher_select(p);
    run_main_queue();
    EXPECT_EQ(heard_text(v), "select");

    // Freed before the queue ran: nothing happens to it.
    t_jpatcher *gone = test_patcher_new();
    // Both calls are left in the queue when the patcher is freed below. It came from
    // test_patcher_new, so the fixture does not free it again.
    jpatcher_front(gone);
    jpatcher_select(gone);
    object_free(gone);
    // Counted between the free and the queue run, so a view made by the stale front would raise
    // the number.
    size_t before = fakeviews().size();
    run_main_queue();
    EXPECT_EQ(fakeviews().size(), before);
}

TEST_F(ViewsTest, OwnervisGivesTheFirstViewItsOwnerOrMakesAViewUnderIt)
{
    t_jpatcher *p = patcher();
    t_jpatcher *owner = patcher();
    // With no view yet, one is made and the owner becomes its parent argument.
    jpatcher_ownervis(p, (object *)owner);
    ASSERT_EQ(fakeviews().size(), 1u);
    EXPECT_EQ(fakeviews()[0]->parent, (object *)owner);
    // A view exists now, so it is handed the new owner and none is added. The patcher itself
    // serves here as just another object to recognise.
    jpatcher_ownervis(p, (object *)p);
    ASSERT_EQ(fakeviews().size(), 1u);
    EXPECT_EQ(fakeviews()[0]->owner, (object *)p);
}

/* ---------------------------------------------------------------- tinging */

TEST_F(ViewsTest, ASelectionTingesOnlyUnlockedViewsOfTheOtherMode)
{
    t_jpatcher *p = patcher();
    t_jbox *b = box_2x2(p);
    fakeview *patching = fakeview_new(p);
    fakeview *same = fakeview_new(p);
    fakeview *pres = fakeview_new(p);
    fakeview *lockedpres = fakeview_new(p);
    // patching and same stay at 0, the mode of the view that holds the selection, so these two are
    // the candidates, and the lock set next rules one of them out.
    pres->presentation = lockedpres->presentation = 1;
    lockedpres->locked = 1;
    // A non-null answer that the test can recognise in the list that comes back.
    pres->tingeanswer = pres;
    atom a;
    atom_setobj(&a, b);

    // An empty selection tinges nothing.
    EXPECT_EQ(jpatcher_checktinge(p, &patching->ob, 0, 4, 1), nullptr);
    EXPECT_EQ(heard_text(pres), "");

    patching->selection->push_back(a);
    t_linklist *kept = jpatcher_checktinge(p, &patching->ob, 0, 4, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(heard_text(pres), "tinge:1 1");
    EXPECT_EQ(heard_text(same), "");
    EXPECT_EQ(heard_text(lockedpres), "");
    // The list holds pairs, a view followed by its answer to tinge, so one tinged view makes two
    // entries.
    ASSERT_EQ(linklist_getsize(kept), 2);
    EXPECT_EQ(linklist_getindex(kept, 0), pres);
    EXPECT_EQ(linklist_getindex(kept, 1), pres->tingeanswer);
    // The entries are views that views_off frees later, so the list has to go without freeing what
    // it points to.
    linklist_chuck(kept);

    // Through the patcher's notices: a move keeps the answers and fades them at its end.
    pres->heard->clear();
    jpatcher_notify(p, nullptr, gensym("startmoveboxes"), &patching->ob, nullptr);
    jpatcher_notify(p, nullptr, gensym("endmoveboxes"), &patching->ob, nullptr);
    EXPECT_EQ(heard_text(pres), "tinge:1 1, fadetinge:own");

    // Views all in one mode tinge nothing.
    pres->presentation = 0;
    pres->heard->clear();
    EXPECT_EQ(jpatcher_checktinge(p, &patching->ob, 0, 4, 0), nullptr);
    EXPECT_EQ(heard_text(pres), "");
}

/* ---------------------------------------------------------------- names and windows */

TEST_F(ViewsTest, AGlobalNameTakenByOthersGetsTheFirstFreeSuffix)
{
    t_jpatcher *p = patcher(), *q = patcher(), *r = patcher();
    // Maps a name to the patcher that holds it. The table is registered globally, so it is looked
    // up and not made here.
    auto *table = (t_hashtab *)object_findregistered(csym_nobox, gensym("__pattr_marker_tab"));
    ASSERT_NE(table, nullptr);
    hashtab_store(table, gensym("mixer"), (object *)q);
    hashtab_store(table, gensym("mixer[1]"), (object *)r);
    // q holds "mixer" and r holds "mixer[1]", so the first suffix that is free is 2.
    EXPECT_EQ(jpatcher_uniqueglobalpatchername(p, gensym("mixer")), gensym("mixer[2]"));
    // Storing again puts p in the place of q; a name already held by the asking patcher counts as
    // free and gets no suffix.
    hashtab_store(table, gensym("mixer"), (object *)p);
    EXPECT_EQ(jpatcher_uniqueglobalpatchername(p, gensym("mixer")), gensym("mixer"));
    EXPECT_EQ(jpatcher_uniqueglobalpatchername(p, gensym("free")), gensym("free"));
    // A name beyond the longest kept is cut before the suffix is tried.
    std::string longname(700, 'n');
    // Nobody holds this name, so the cut is all that happens to it: 700 characters come back as
    // 511.
    EXPECT_EQ(std::string(jpatcher_uniqueglobalpatchername(p, gensym(longname.c_str()))->s_name).size(), 511u);
    // The entries were added by hand and would outlast the patchers they point to, so they are
    // taken out before TearDown frees those.
    hashtab_chuckkey(table, gensym("mixer"));
    hashtab_chuckkey(table, gensym("mixer[1]"));
}

TEST_F(ViewsTest, AnOpenWindowIsFoundByFileAndFolder)
{
    g_jpatcher_seams.window_count = window_count;
    g_jpatcher_seams.window_viewat = window_viewat;
    t_jpatcher *a = patcher(), *boxed = patcher();
    a->p_filename = gensym("a.plixpat");
    a->p_path = -5;
    boxed->p_filename = gensym("b.plixpat");
    t_jbox *holder = box_2x2(a);
    boxed->p_box = holder;   // shown in a box: no window of its own
    // The match stands last, behind a window without a view and a patcher in a box, so the search
    // has to pass over both instead of stopping.
    s_windows = {nullptr, &fakeview_new(boxed)->ob, &fakeview_new(a)->ob};

    struct Case {
        const char *file;
        short path;
        t_jpatcher *expected;
    };
    // Folder 0 matches whatever folder the patcher came from, while -6 does not match -5. The file
    // b.plixpat is among the windows, but its patcher sits in a box and so is not reported.
    const Case cases[] = {
        {"a.plixpat", -5, a}, {"a.plixpat", 0, a}, {"a.plixpat", -6, nullptr},
        {"b.plixpat", 0, nullptr}, {"c.plixpat", 0, nullptr},
    };
    for (const Case &k : cases)
        EXPECT_EQ(jpatcher_windowalreadyopen(gensym(k.file), k.path), k.expected) << k.file << " " << k.path;
    // The box belongs to the other patcher and was linked by hand, so the link is cut before
    // either is freed.
    boxed->p_box = nullptr;
}

TEST_F(ViewsTest, TheWindowTitleIsTheTitleElseTheName)
{
    t_jpatcher *p = patcher();
    struct Case {
        const char *title, *name, *expected;
        long used;
    };
    const Case cases[] = {
        {"Mixer", "mix.plixpat", "Mixer", 1}, {"", "mix.plixpat", "mix.plixpat", 0}, {"", "", "", 0},
    };
    for (const Case &k : cases) {
        p->p_title = gensym(k.title);
        p->p_name = gensym(k.name);
        // Neither 0 nor 1, so a call that failed to write the flag would be noticed in every row.
        long used = 7;
        EXPECT_EQ(jpatcher_get_windowtitle(p, &used), gensym(k.expected));
        EXPECT_EQ(used, k.used);
    }
    // The second argument may be null. The patcher still has the empty title and name of the last
    // row.
    EXPECT_EQ(jpatcher_get_windowtitle(p, nullptr), gensym(""));
}

TEST_F(ViewsTest, ABoxWhoseMeasureWaitedForAViewIsMeasuredOnceAndForgetsItsRecord)
{
    t_jpatcher *p = patcher();
    t_jbox *b = box_2x2(p);
    auto *info = (t_jbox_textinfo *)sysmem_newptrclear(sizeof(t_jbox_textinfo));
    info->linecount = 2;
    // The flag marks the record as plain memory owned by the box, so the test must not free it
    // after this succeeds.
    ASSERT_EQ(object_obex_storeflags(b, gensym("boxtextinfo"), (object *)info, OBJ_FLAG_MEMORY), 0);
    b->b_state |= JBOX_STATE_DEFERMEASURE;
    jpatcher_update_boxes_before_vis(p);
    EXPECT_EQ(b->b_state & JBOX_STATE_DEFERMEASURE, 0);
    object *left = nullptr;
    // A lookup answers 0 when it finds the key, so a non-zero result means that the record was
    // removed.
    EXPECT_NE(object_obex_lookup(b, gensym("boxtextinfo"), &left), 0) << "the record is gone (and freed once)";
    jpatcher_update_box_before_vis(b);   // nothing left to do
    // Null is accepted and does nothing.
    jpatcher_update_box_before_vis(nullptr);
}

/* An object box read from a dictionary into a patcher without a visible view (so its measure waits), with the
   given count entries ("linecount" and the like, each left out when negative). */
t_jbox *deferred_box(t_jpatcher *p, const char *text, t_rect r, long linecount, long fixwidth)
{
    t_dictionary *bd = dictionary_new(), *d = dictionary_new();
    dictionary_appendsym(bd, gensym("plixclass"), gensym("newobj"));
    dictionary_appendsym(bd, gensym("text"), gensym(text));
    atom rect[4];
    atom_setfloat(rect, r.x);
    atom_setfloat(rect + 1, r.y);
    atom_setfloat(rect + 2, r.width);
    atom_setfloat(rect + 3, r.height);
    dictionary_appendatoms(bd, gensym("patching_rect"), 4, rect);
    // A count left out and a count of 0 are different input: for linecount, 0 makes the box keep a
    // record and leaving it out does not.
    if (linecount >= 0)
        dictionary_appendlong(bd, gensym("linecount"), linecount);
    if (fixwidth >= 0)
        dictionary_appendlong(bd, gensym("fixwidth"), fixwidth);
    dictionary_appenddictionary(d, gensym("box"), (object *)bd);
    atom arg, rv;
    atom_setobj(&arg, d);
    atom_setobj(&rv, nullptr);
    const t_plixerr err = jpatcher_newobject(p, gensym("newobject"), 1, &arg, &rv);
    // Freed whether or not the box was made; bd went into d above and is not freed separately.
    object_free(d);
    return err == 0 ? (t_jbox *)atom_getobj(&rv) : nullptr;
}

// Starts from zeros, so a rectangle that could not be read comes back empty instead of undefined.
t_rect patching_rect(t_jbox *b)
{
    t_rect r = {0, 0, 0, 0};
    jbox_getrect(b, gensym("patching_rect"), &r);
    return r;
}

// True needs both a successful lookup and a record that is not null.
bool has_textinfo(t_jbox *b)
{
    object *record = nullptr;
    return object_obex_lookup(b, gensym("boxtextinfo"), &record) == 0 && record;
}

// The spaces give the text places to wrap when the box is too narrow.
const char *const k_text = "t b b b b";

/* Somewhat narrower than one line of k_text: the text wraps there, and a box asked for one line widens. */
t_rect narrow(t_jpatcher *p, double height)
{
    t_jbox *fitted = deferred_box(p, k_text, {0, 0, 30, 22}, -1, 1);
    // The width 0 then fails the callers' check that it is above 10, which stops the test there.
    if (!fitted)
        return {10, 10, 0, height};
    jpatcher_update_box_before_vis(fitted);
    const double oneline = patching_rect(fitted).width;
    object_free(fitted);
    return {10, 10, oneline - 8, height};
}

// The rectangle is a copy, because its width and height are passed by pointer and the caller's
// must stay as they are.
long lines_at(t_jbox *b, t_rect r)
{
    long lines = 0;
    textfield_getlayoutinfo(b->b_textfield, 1, &r.width, &r.height, &lines, nullptr, nullptr);
    return lines;
}

TEST_F(ViewsTest, OnlyUnusualCountsAreKeptForTheFirstShowingAndTheUsualOnesStillApply)
{
    t_jpatcher *p = patcher();
    struct Case {
        const char *what;
        long linecount, fixwidth;
        bool kept;
    };
    // A line count of 1 and a fixed width of 0 mean the same as writing nothing, so those rows
    // keep no record. Another line count, 0 included, or a fixed width of 1 has to be remembered
    // until the showing.
    const Case cases[] = {
        {"no counts written", -1, -1, false},
        {"one line written", 1, -1, false},
        {"no fixed width written", -1, 0, false},
        {"three lines", 3, -1, true},
        {"no line count", 0, -1, true},
        {"a fixed width", -1, 1, true},
    };
    const t_rect read = narrow(p, 22);
    ASSERT_GT(read.width, 10);
    t_jbox *written_one = deferred_box(p, k_text, read, 1, -1);
    ASSERT_NE(written_one, nullptr);
    ASSERT_TRUE(written_one->b_state & JBOX_STATE_DEFERMEASURE);
    // If the text already fitted on one line, the widening checked next would prove nothing.
    ASSERT_EQ(lines_at(written_one, read), 2) << "the text wraps in the width it was read with";
    jpatcher_update_box_before_vis(written_one);
    const t_rect one = patching_rect(written_one);
    EXPECT_GT(one.width, read.width) << "one line of this text needs a wider box";
    EXPECT_EQ(lines_at(written_one, one), 1);
    for (const Case &k : cases) {
        t_jbox *b = deferred_box(p, k_text, read, k.linecount, k.fixwidth);
        ASSERT_NE(b, nullptr) << k.what;
        ASSERT_TRUE(b->b_state & JBOX_STATE_DEFERMEASURE) << k.what;
        EXPECT_EQ(has_textinfo(b), k.kept) << k.what;
        jpatcher_update_box_before_vis(b);
        EXPECT_FALSE(has_textinfo(b)) << k.what;
        // Selects the first three rows, the usual counts. Zero needs its own test because it also
        // passes "at most 1", yet it belongs to the kept ones; -1, for a count left out, passes
        // both.
        if (k.linecount <= 1 && k.linecount != 0 && k.fixwidth <= 0) {
            const t_rect r = patching_rect(b);
            EXPECT_TRUE(r.x == one.x && r.y == one.y && r.width == one.width && r.height == one.height)
                << k.what << ": measured to one line like a box that wrote it, " << r.width << " x " << r.height;
        }
    }
}

TEST_F(ViewsTest, ARectangleSetBeforeTheFirstShowingIsKeptThroughIt)
{
    t_jpatcher *p = patcher();
    auto *c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    ASSERT_NE(c, nullptr);
    // Narrower than one line and far taller than needed, so measuring again would show in the
    // width or the height.
    const t_rect set = narrow(p, 300);
    ASSERT_GT(set.width, 10);
    // -1 leaves no record on the box and 3 leaves one, so both ways through the first showing are
    // covered.
    for (long linecount : {-1L, 3L}) {
        t_jbox *b = deferred_box(p, k_text, {10, 10, 200, 22}, linecount, -1);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->b_state & JBOX_STATE_DEFERMEASURE);
        atom a;
        atom_setobj(&a, (object *)b);
        // Set while the measure is still waiting; from then on this rectangle has to win over both
        // the one read and the recorded line count.
        ASSERT_EQ(jpatchercontroller_setboxrect(c, 1, &a, gensym("patching_rect"), &set), 0);
        jpatcher_update_box_before_vis(b);
        const t_rect r = patching_rect(b);
        EXPECT_TRUE(r.x == set.x && r.y == set.y && r.width == set.width && r.height == set.height)
            << "line count " << linecount << ": " << r.x << " " << r.y << " " << r.width << " x " << r.height;
        EXPECT_FALSE(has_textinfo(b));
    }
}

} // namespace views_test
