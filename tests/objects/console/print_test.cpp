// print: the exact console text of each message at each float precision, the time prefixes against the
// scheduler's clock, the name the console shows, the row's kind and flags, dictionaries, the popup bubble (shown
// once for a burst, at the box in the first view) and the console items, the labels and attributes.
#include <gtest/gtest.h>

#include "objects/console/rows_helper.h"
#include "objects/objects_helper.h"
#include "postcapture.h"

#include "console/postrow.h"
#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using strings = std::vector<std::string>;

struct Print {
    t_jpatcher *p = nullptr;
    t_jbox *b = nullptr;
    object *o = nullptr;
    explicit Print(const std::string &text)
    {
        p = single_box_patcher(text, &b);
        // Without a box o stays null, so tests assert on o before sending to it.
        o = b ? jbox_getobject(b) : nullptr;
        rows_take();
    }
    // The patcher owns the box and the box its object, so b and o are not freed separately and
    // must not be used afterwards.
    ~Print() { object_free(p); }
};

struct TextCase {
    const char *box;
    const char *message;
    const char *posted;
};

TEST(Print, PostsEachMessageAsExactText)
{
    // A message that starts with a number is posted as a list with a leading space, while one that
    // starts with a word has none. A lone float keeps all its decimals (six, two or twelve at
    // precision 0, 1 and 2), but list items drop trailing zeros: at precision 0, "1.123456789 2"
    // gives " 1.123457 2".
    const TextCase cases[] = {
        {"print", "bang", "bang"},
        {"print", "int 5", "5"},
        {"print", "int -9223372036854775807", "-9223372036854775807"},
        {"print", "float 0.5", "0.500000"},
        {"print", "0.5 1.25", " 0.5 1.25"},
        {"print", "1 foo 2.5", " 1 foo 2.5"},
        {"print", "foo", "foo"},
        {"print", "foo bar 4", "foo bar 4"},
        {"print", "symbol x", "symbol x"},
        {"print", "1.123456789 2", " 1.123457 2"},
        {"print @floatprecision 1", "float 0.5", "0.50"},
        {"print @floatprecision 1", "0.5 1.25 3.14159", " 0.5 1.25 3.14"},
        {"print @floatprecision 2", "float 0.5", "0.500000000000"},
        {"print @floatprecision 2", "1.123456789012 2", " 1.123456789012 2"},
        {"print @floatprecision 2", "x 0.25", "x 0.25"},
        {"print @floatprecision 9", "float 0.5", "0.500000000000"},   // out of range: the nearest
        {"print @floatprecision -1", "float 0.5", "0.500000"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(std::string(c.box) + ": " + c.message);
        Print pr(c.box);
        ASSERT_NE(pr.o, nullptr);
        // Starts after the box is made, so the captured text holds only what the message posts.
        PostCapture capture;
        send_text(pr.o, 0, c.message);
        EXPECT_EQ(capture.text(), std::string(c.posted) + "\n");
    }
}

TEST(Print, AHugeFloatIsPostedWholeWithoutOverflow)
{
    Print pr("print");
    ASSERT_NE(pr.o, nullptr);
    PostCapture capture;
    send_text(pr.o, 0, "float 1e300");
    std::string text = capture.text();
    // 301 digits, the point, six zeros and the line end: nothing cut.
    ASSERT_EQ(text.size(), 301u + 7u + 1u) << text;
    // The first character that is not a digit must be at index 301, so a sign, a leading space or
    // an exponent would fail here.
    EXPECT_EQ(text.find_first_not_of("0123456789"), 301u);
    EXPECT_EQ(text[0], '1');
    EXPECT_EQ(text.substr(301), ".000000\n");
}

TEST(Print, PostsFromAnotherThread)
{
    Print pr("print t");
    ASSERT_NE(pr.o, nullptr);
    // Joined in the same statement, so all three rows are queued, in loop order, before the main
    // thread takes them.
    std::thread([&] {
        for (int i = 0; i < 3; i++)
            send_text(pr.o, 0, "int " + std::to_string(i));
    }).join();
    EXPECT_EQ(rows_take(), (strings{"t: 0", "t: 1", "t: 2"}));
}

TEST(Print, RowsCarryTheObjectItsNameAndThePostKind)
{
    struct Case {
        const char *box;
        const char *name;   // what the object answers to "postname"
        const char *shown;  // what the console shows
    };
    // "postname" answers the empty name for a print named "print"; the console then credits the class name.
    const Case cases[] = {{"print", "", "print"}, {"print foo", "foo", "foo"}, {"print 5", "5", "5"},
                          {"print 2.5", "2.5", "2.5"}, {"print @time 0", "", "print"},
                          {"print bar @deltatime 0", "bar", "bar"}, {"print print", "", "print"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        Print pr(c.box);
        ASSERT_NE(pr.o, nullptr);
        // Comparing pointers is enough because gensym gives the same symbol for the same name.
        EXPECT_EQ((symbol *)object_method(pr.o, gensym("postname")), gensym(c.name));
        send_text(pr.o, 0, "bang");
        struct Seen {
            std::vector<const postrow *> rows;
            object *obj = nullptr;
            // Starting at -1 makes the checks fail if no row arrives, since the expected values
            // are 0 and 7.
            long kind = -1, flags = -1;
            std::string name, text;
        } seen;
        // The lambda captures nothing so that it can serve as a plain callback; seen reaches it
        // through ctx. Name and text are copied into strings, so the checks do not depend on the
        // row after the drain.
        postrow_drain(-1, [](void *ctx, const postrow *r) {
            auto *s = static_cast<Seen *>(ctx);
            s->obj = r->pr_object;
            s->kind = r->pr_kind;
            s->flags = r->pr_flags;
            s->name = r->pr_name ? r->pr_name->s_name : "(none)";
            s->text = r->pr_text;
        }, &seen);
        EXPECT_EQ(seen.obj, pr.o);
        EXPECT_EQ(seen.kind, 0);
        EXPECT_EQ(seen.flags, 7);
        EXPECT_EQ(seen.name, c.shown);
        EXPECT_EQ(seen.text, "bang");
    }
}

TEST(Print, TimePrefixesFollowTheSchedulerClock)
{
    struct Case {
        const char *box;
        double first, second;
        const char *rows;
    };
    // The time since the previous row is counted from 0 for an object's first row: at 100 and then
    // 110 the second figure is 100.0 and then 10.0. Values show one decimal, so 60.04 - 50 reads
    // 10.0, and 112.25, exactly halfway, reads 112.2.
    const Case cases[] = {
        {"print a @time 1 @deltatime 1", 100, 110, "a: 100.0 ms 100.0 ms - bang|a: 110.0 ms 10.0 ms - bang"},
        {"print a @time 1", 100, 112.25, "a: 100.0 ms - bang|a: 112.2 ms - bang"},
        {"print a @deltatime 1", 50, 60.04, "a: 50.0 ms - bang|a: 10.0 ms - bang"},
        {"print a", 50, 60, "a: bang|a: bang"},
    };
    t_scheduler *s = scheduler_new();
    ASSERT_NE(s, nullptr);
    scheduler_chaintoglobal(s, 0);   // its own time, not the global scheduler's
    scheduler_is_run_by_pluginterface(s);   // a driven scheduler: its time is what it is set to
    // Makes s the current scheduler and keeps the previous one, which has to be put back before s
    // is freed.
    t_scheduler *was = scheduler_set(s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        // A new object for each case forgets the previous case's last time; otherwise the third
        // case's first row would not read 50.0.
        Print pr(c.box);
        ASSERT_NE(pr.o, nullptr);
        scheduler_settime(s, c.first);
        send_text(pr.o, 0, "bang");
        scheduler_settime(s, c.second);
        send_text(pr.o, 0, "bang");
        std::string got;
        for (const std::string &r : rows_take())
            got += (got.empty() ? "" : "|") + r;
        EXPECT_EQ(got, c.rows);
    }
    scheduler_set(was);
    object_free(s);
}

// Two threads post through one print object, each at its own scheduler's times: every row's time since the
// previous row is measured from exactly one other row (or from 0 for the very first), as one row after another.
TEST(Print, TimeSinceThePreviousRowWithTwoThreadsPosting)
{
    Print pr("print a @time 1 @deltatime 1");
    ASSERT_NE(pr.o, nullptr);
    const int kRows = 200;
    // Runs whole on its own thread: it makes a scheduler, sets it as current there, posts 200 rows
    // 10 ms apart, and restores the previous scheduler before freeing its own.
    auto poster = [&](double first) {
        t_scheduler *s = scheduler_new();
        scheduler_chaintoglobal(s, 0);
        scheduler_is_run_by_pluginterface(s);
        t_scheduler *was = scheduler_set(s);
        for (int i = 0; i < kRows; i++) {
            scheduler_settime(s, first + 10.0 * i);
            send_text(pr.o, 0, "bang");
        }
        scheduler_set(was);
        object_free(s);
    };
    // Starting at 1 and 5 with steps of 10 gives 1, 11, 21... and 5, 15, 25..., so no two rows
    // share a time and a time identifies one row.
    std::thread one(poster, 1.0), two(poster, 5.0);
    one.join();
    two.join();
    std::vector<std::string> rows = rows_take();
    ASSERT_EQ(rows.size(), 2u * kRows);
    // Whole tenths compare exactly where doubles might not, and a multiset keeps duplicates, so a
    // time used twice stays visible.
    std::multiset<long> times, froms; // in tenths of a millisecond
    for (const std::string &r : rows) {
        double now = 0, delta = 0;
        ASSERT_EQ(std::sscanf(r.c_str(), "a: %lf ms %lf ms - bang", &now, &delta), 2) << r;
        times.insert(std::lround(now * 10));
        // Time minus delta is the time of the row this one was measured from: "a: 15.0 ms 4.0 ms"
        // gives 110, the row at 11.0. The delta is negative when the other thread's later time was
        // posted first: 11 after 15 gives -4.0, which again leads back to 150.
        froms.insert(std::lround((now - delta) * 10));
    }
    // Every time but the last one posted is the start of exactly one other row's measure.
    EXPECT_EQ(froms.count(0), 1u);
    // Zero is the starting value and not a posted time, as the earliest row is at 1 ms, so it must
    // go before the lookup in times.
    froms.erase(0);
    for (long t : froms)
        EXPECT_EQ(times.count(t), 1u) << t;
    // A set drops duplicates, so equal sizes mean that no two rows were measured from the same
    // one.
    std::set<long> distinct(froms.begin(), froms.end());
    EXPECT_EQ(distinct.size(), froms.size()) << "a row's time was taken twice";
}

TEST(Print, ADictionaryIsNamedThenShown)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("answer"), 42);
    symbol *name = gensym("print_test_dict");
    // From here on the pointer returned by the registration is the one used, unregistered and
    // freed.
    d = dictobj_register(d, &name);
    ASSERT_NE(d, nullptr);
    Print pr("print d");
    ASSERT_NE(pr.o, nullptr);
    send_text(pr.o, 0, "dictionary print_test_dict");
    // The header, then the contents as one row of the dictionary's text.
    EXPECT_EQ(rows_take(), (strings{"d: dictionary print_test_dict", "d: answer: 42"}));
    // A name with no dictionary behind it still posts the header, but no contents row follows.
    send_text(pr.o, 0, "dictionary print_test_nosuch");
    EXPECT_EQ(rows_take(), strings{"d: dictionary print_test_nosuch"});
    dictobj_unregister(d);
    object_free(d);
}

/* A popup stand-in: what was made, shown and freed. */
std::vector<std::string> g_popup;
int g_popupobj;

void install_popup()
{
    g_popup.clear();
    g_print_seams.popup_new = [] { g_popup.push_back("new"); return (void *)&g_popupobj; };
    g_print_seams.popup_free = [](void *pp) { g_popup.push_back(pp == &g_popupobj ? "free" : "free?"); };
    g_print_seams.popup_show = [](void *pp, object *, object *view, const char *text) {
        g_popup.push_back(std::string(pp == &g_popupobj && view ? "show " : "show? ") + text);
    };
}

TEST(Print, ThePopupShowsTheLastTextOfABurstInTheFirstView)
{
    install_popup();
    // Declared outside the block because the last comparison comes after pr is destroyed.
    strings want;
    {
        Print pr("print pop @popup 1");
        ASSERT_NE(pr.o, nullptr);
        // Setting the attribute in the box text creates the popup at once, before any message
        // arrives.
        EXPECT_EQ(g_popup, strings{"new"});
        object view;   // any object serves as the view here: only its presence is read
        std::memset(&view, 0, sizeof view);
        jpatcher_linkview(pr.p, &view);
        // The bubble shows at the box in the patcher's first view.
        ASSERT_EQ(jpatcher_get_firstview(pr.p), &view);
        send_text(pr.o, 0, "1 2");
        send_text(pr.o, 0, "foo");
        send_text(pr.o, 0, "int 3");
        // Serves the queue once after three messages, so the log must gain a single "show 3" and
        // nothing for "1 2" or "foo".
        sched_dequeue();
        want = strings{"new", "show 3"};
        EXPECT_EQ(g_popup, want);
        // Needed for the case without a view below, and also because view is destroyed before pr
        // at the end of the block: the patcher must not still refer to it then.
        jpatcher_unlinkview(pr.p, &view);

        send_text(pr.o, 0, "int 4");   // no view: nothing shown
        sched_dequeue();
        EXPECT_EQ(g_popup, want);

        object_attr_setlong(pr.o, gensym("popup"), 0);
        want.push_back("free");
        EXPECT_EQ(g_popup, want);
        // With the popup off this message must log nothing; the comparison after the attribute is
        // turned on again proves it, since want gains only "new".
        send_text(pr.o, 0, "int 5");
        sched_dequeue();
        object_attr_setlong(pr.o, gensym("popup"), 1);
        want.push_back("new");
        EXPECT_EQ(g_popup, want);
        rows_take();
        // Added ahead of time for the free that happens when pr is destroyed at the closing brace.
        want.push_back("free");
    }
    EXPECT_EQ(g_popup, want) << "freeing the object frees its popup";
    g_print_seams.popup_new = g_print_seams_defaults.popup_new;
    g_print_seams.popup_free = g_print_seams_defaults.popup_free;
    g_print_seams.popup_show = g_print_seams_defaults.popup_show;
}

// Globals, because the seam lambdas that write them cannot capture locals.
object *g_shown;
int g_consoleshown;

TEST(Print, ShowOutputAndTheConsoleWindow)
{
    g_print_seams.showoutput = [](object *x) { g_shown = x; };
    g_print_seams.showconsole = [] { g_consoleshown++; };
    Print pr("print");
    ASSERT_NE(pr.o, nullptr);
    long count = 0;
    symbol **items = nullptr;
    // Fills in the count and an array of item names, which the caller has to free with
    // sysmem_freeptr.
    object_method(pr.o, gensym("objectspecific_enumerate"), &count, &items);
    ASSERT_EQ(count, 1);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items[0], gensym("Show Output"));
    sysmem_freeptr(items);
    // The index of the chosen item travels as a pointer-sized argument; 0 is "Show Output", the
    // only item.
    object_method(pr.o, gensym("objectspecific_itemchosen"), (void *)0);
    EXPECT_EQ(g_shown, pr.o);
    {
        // Absorbs whatever the refused message posts. The count must stay 0 here and reach 1 only
        // with the direct object_method call below.
        PostCapture quiet;
        send_text(pr.o, 0, "dblclick");   // not callable by message
    }
    EXPECT_EQ(g_consoleshown, 0);
    object_method(pr.o, gensym("dblclick"));
    EXPECT_EQ(g_consoleshown, 1);
    g_print_seams.showoutput = g_print_seams_defaults.showoutput;
    g_print_seams.showconsole = g_print_seams_defaults.showconsole;
}

TEST(Print, AssistAndAttributes)
{
    Print pr("print");
    ASSERT_NE(pr.o, nullptr);
    EXPECT_EQ(assist_of(pr.b, 1, 0), " Anything to be Printed in Plix Window");
    EXPECT_EQ(jbox_numoutlets(pr.b), 0);
    struct Case {
        const char *attr, *style, *label;
    };
    const Case cases[] = {
        {"popup", "onoff", "Popup When Message Received"},
        {"time", "onoff", "Print Message Time"},
        {"deltatime", "onoff", "Print Time Between Messages"},
        {"floatprecision", "enumindex", "Float Precision"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attr);
        symbol *a = gensym(c.attr);
        // Each of the four attributes reads 0 on a print typed without arguments.
        EXPECT_EQ(object_attr_getlong(pr.o, a), 0);
        object *style = object_attr_attr_get(pr.o, a, gensym("style"));
        object *label = object_attr_attr_get(pr.o, a, gensym("label"));
        object *category = object_attr_attr_get(pr.o, a, gensym("category"));
        ASSERT_TRUE(style && label && category);
        // Starting from a zero count and a null pointer lets the call allocate the atoms, which
        // are then freed here.
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(object_attr_attr_getvalueof(pr.o, a, gensym("label"), &ac, &av), 0);
        ASSERT_EQ(ac, 1);
        EXPECT_EQ(atom_getsym(av), gensym(c.label));
        sysmem_freeptr(av);
        // Reset before each query, since av still points at the freed atoms of the previous one.
        ac = 0;
        av = nullptr;
        ASSERT_EQ(object_attr_attr_getvalueof(pr.o, a, gensym("style"), &ac, &av), 0);
        EXPECT_EQ(atom_getsym(av), gensym(c.style));
        sysmem_freeptr(av);
        ac = 0;
        av = nullptr;
        ASSERT_EQ(object_attr_attr_getvalueof(pr.o, a, gensym("category"), &ac, &av), 0);
        EXPECT_EQ(atom_getsym(av), gensym("Behavior"));
        sysmem_freeptr(av);
        EXPECT_EQ(object_attr_attr_getlong(pr.o, a, gensym("basic")), 1);
    }
    // Checks that a value set after creation reads back unchanged.
    object_attr_setlong(pr.o, gensym("floatprecision"), 1);
    EXPECT_EQ(object_attr_getlong(pr.o, gensym("floatprecision")), 1);
}

} // namespace
