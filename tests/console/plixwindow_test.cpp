// The console's store: lines joined by their flags, trailing line breaks cut, rows credited and badged by
// watchpoint reports, the overflow notice, the plug-in methods, counting by class, patcher and object, the
// "updated" notices, rows kept for their holders, and freed posters cleared from their rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console_helper.h"
#include "console/objectshow.h"
#include "console/plixwindow.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "data/boxtext/boxtext.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/atom.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

namespace {

using strings = std::vector<std::string>;

// One call to object_poststring in a join case. A value of 0 or 1 picks fixture poster a or b; -1
// matches neither and so posts with a null object.
struct Post {
    int poster;       // index into the test's posters, -1 for none
    long flags;
    const char *text;
};

// A sequence of posts and the complete store contents expected after one flush. An empty rows list
// means that nothing may have become visible, as for a partial line still waiting for its end.
struct JoinCase {
    const char *what;
    std::vector<Post> posts;
    strings rows;     // "name|text|kind|badge" after the drain
};

// Gives each test a fresh console and two posters of different classes, so a test can tell whose
// name a row received. Rows of a read "tester"; poster b differs from a in that it was made with
// poster_new(true).
class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        x = fresh_console();
        ASSERT_NE(x, nullptr);
        a = poster_new();
        b = poster_new(true);
    }
    // A test that frees a itself must set it to null, or it would be freed a second time here. The
    // queue size is put back because the overflow test changes it and later tests rely on the
    // usual one.
    void TearDown() override
    {
        if (a)
            object_free(a);
        object_free(b);
        plixwindow_setqueuesize(POSTROW_QUEUESIZE);
    }
    // Index 0 goes through a, so it must not be asked for once a test has freed a and set it to
    // null.
    object *poster(int i) { return i == 0 ? &a->ob : i == 1 ? &b->ob : nullptr; }

    t_plixwindow *x = nullptr;
    TestPoster *a = nullptr, *b = nullptr;
};

} // namespace

TEST_F(Console, FlagsJoinPartialLines)
{
    // Flag 2 adds a piece to the poster's pending line, and flag 1 adds the last piece and ends
    // it, with one blank between pieces that are not empty. So "a", "b", "c" with 2, 2, 1 become
    // the single row "a b c" of kind 0 and badge 0.
    const JoinCase cases[] = {
        {"2, 2, 1 make one row", {{0, 2, "a"}, {0, 2, "b"}, {0, 1, "c"}}, {"tester|a b c|0|0"}},
        {"7 goes in as it is", {{0, 7, "line"}}, {"tester|line|0|0"}},
        {"0 is never shown", {{0, 0, "never"}}, {}},
        {"4 alone shows nothing pending", {{0, 4, "alone"}}, {}},
        {"8 from another poster completes the line, credited to the first",
         {{0, 2, "first"}, {1, 8, "second"}},
         {"tester|first second|0|0"}},
        {"8 from the same poster neither completes nor joins", {{0, 2, "x"}, {0, 8, "lost"}, {0, 1, "y"}},
         {"tester|x y|0|0"}},
        {"a partial line without an end waits", {{0, 2, "waiting"}}, {}},
        {"empty partial text joins without a blank", {{0, 2, ""}, {0, 1, "z"}}, {"tester|z|0|0"}},
        {"16 and above change nothing", {{0, 16 | 2, "p"}, {0, 16 | 1, "q"}}, {"tester|p q|0|0"}},
    };
    for (const JoinCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one store, so the clear separates them. The case that leaves "waiting"
        // pending is followed by one from the same poster, whose row would otherwise read "waiting
        // z" instead of "z".
        plixwindow_clear(x);
        for (const Post &p : c.posts)
            object_poststring(poster(p.poster), 0, p.flags, p.text);
        // Posting only queues a line; the flush moves it into the store, so the rows can be
        // compared right away without running the scheduler.
        plixwindow_flush(x);
        EXPECT_EQ(store_rows(x), c.rows);
    }
    plixwindow_clear(x); // forgets a pending line
    object_poststring(poster(0), 0, 1, "after");
    plixwindow_flush(x);
    EXPECT_EQ(store_rows(x), strings{"tester|after|0|0"});
}

TEST_F(Console, ShownPartialLineGrowsInPlace)
{
    // Flag 4 together with 2 makes the unfinished line visible at the next flush, where a plain 2
    // would keep waiting.
    object_poststring(poster(0), 0, 2 | 4, "grow");
    plixwindow_flush(x);
    ASSERT_EQ(store_rows(x), strings{"tester|grow|0|0"}) << "shown at once";
    // The pointer is kept so the end of the test can tell a row that grew from one that was
    // replaced by a longer copy.
    const postrow *row = plixwindow_getrow(x, 0);
    // Once a line is shown, a further piece reaches its row at the next flush even without flag 4.
    object_poststring(poster(0), 0, 2, "more");
    plixwindow_flush(x);
    EXPECT_EQ(store_rows(x), strings{"tester|grow more|0|0"});
    object_poststring(poster(0), 0, 1, "end");
    // The line was ended by the post before, so this one starts a second row rather than growing
    // the first.
    object_poststring(poster(0), 0, 7, "next");
    plixwindow_flush(x);
    EXPECT_EQ(store_rows(x), (strings{"tester|grow more end|0|0", "tester|next|0|0"}));
    EXPECT_EQ(plixwindow_getrow(x, 0), row) << "the same row, its text grown";
}

TEST_F(Console, TrailingLineBreaksAreCutAndTheCallersTextKept)
{
    // The whole run of CR and LF at the end goes, while breaks inside the text stay: "a\rb\r"
    // loses its last CR and keeps the first. A text that is empty, or becomes so, still makes a
    // row.
    struct Case {
        const char *text, *row;
    } cases[] = {{"abc\r\n\n", "abc"}, {"\n", ""}, {"a\nb", "a\nb"}, {"a\rb\r", "a\rb"}, {"\r\n\r\n", ""},
                 {"", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        plixwindow_clear(x);
        // A separate copy is posted so that a write into it would show up as a difference from
        // c.text.
        std::string buffer = c.text;
        object_poststring(nullptr, 0, 7, buffer.c_str());
        EXPECT_EQ(buffer, c.text) << "the caller's text is never written";
        plixwindow_flush(x);
        ASSERT_EQ(plixwindow_getcount(x), 1);
        EXPECT_STREQ(plixwindow_getrow(x, 0)->pr_text, c.row);
    }
}

TEST_F(Console, WatchpointReportIsCreditedBadgedAndNoAlert)
{
    std::vector<std::string> heard;
    TestListener *l = listener_new(&heard);
    object_attach_byptr(l, x);
    TestPoster *credited = poster_new(true);
    // Poster a names another object and the number 17 for its report. The row must then carry the
    // credited object's class name and pointer, not those of a, and 17 as its badge.
    a->credit = &credited->ob;
    a->badge = 17;
    object_poststring(poster(0), 4, 7, "report");
    object_poststring(poster(1), 4, 7, "nobody answers"); // no "info": credited to nobody
    plixwindow_flush(x);
    // The flush fills the store, and this call sends the notice to attached listeners, so it has
    // to come second. The notice carries 1 when rows came without new alerts and -1 when there
    // were some; a clear sends 0.
    plixwindow_pvqfn(x);
    EXPECT_EQ(store_rows(x), (strings{"consoletest_other|report|0|17", "|nobody answers|0|0"}));
    EXPECT_EQ(plixwindow_getrow(x, 0)->pr_object, &credited->ob);
    EXPECT_EQ(plixwindow_getrow(x, 1)->pr_object, nullptr);
    // Both reports were posted as kind 4 but are stored as kind 0, so neither counts as an alert.
    EXPECT_EQ(plixwindow_alertcount(x), 0);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "plixwindow_updated 1") << "no new alerts";
    object_poststring(poster(1), 1, 7, "an error");
    plixwindow_flush(x);
    plixwindow_pvqfn(x);
    EXPECT_EQ(heard.back(), "plixwindow_updated -1");
    // What was heard so far is dropped, so anything found after the next call can come only from
    // that call.
    heard.clear();
    plixwindow_pvqfn(x);
    EXPECT_TRUE(heard.empty()) << "no new rows, no notice";
    plixwindow_clear(x);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "plixwindow_updated 0");
    EXPECT_EQ(heard[1].rfind("clear ", 0), 0u);
    // The console outlives this listener, so the listener is detached before it is freed.
    object_detach_byptr(l, x);
    object_free(l);
    object_free(credited);
}

TEST_F(Console, OverflowLosesTheNewestWithOneNoticeShowingTenThousand)
{
    // A queue of n holds n - 1 rows: 10,000 posts into 10,000 keep 9,999 and lose one. A size of
    // 5,000 behaves as 10,000, so 10,001 posts there lose two.
    struct Case {
        long queuesize;
        long posts;
        bool poster;
        long kept;
    } cases[] = {{10000, 10000, true, 9999}, {10000, 10010, true, 9999}, {20000, 20005, true, 19999},
                 {10000, 10003, false, 9999}, {5000, 10001, true, 9999}};
    for (const Case &c : cases) {
        SCOPED_TRACE("queue " + std::to_string(c.queuesize) + ", posts " + std::to_string(c.posts));
        plixwindow_setqueuesize(c.queuesize);
        plixwindow_clear(x);
        // The count of lost rows runs on from case to case, so each case measures the difference
        // from this starting value.
        const t_atom_long lost = postrow_dropped();
        for (long i = 0; i < c.posts; i++)
            object_poststring(c.poster ? poster(0) : nullptr, 0, 7, std::to_string(i).c_str());
        EXPECT_EQ(postrow_dropped() - lost, c.posts - c.kept);
        // Overflow is reported by scheduled work, so a few turns are run by hand before the flush;
        // the notice then lies behind the kept rows.
        for (int i = 0; i < 4; i++)
            sched_dequeue(); // the drain's turns and the notice
        plixwindow_flush(x);
        const strings rows = store_rows(x);
        long notices = 0;
        for (const std::string &r : rows)
            notices += r.find("Too many lines") != std::string::npos;
        // The notice is credited to a poster, and posts with a null object bring none, though rows
        // are lost there too.
        EXPECT_EQ(notices, c.poster ? 1 : 0);
        if (c.poster) {
            EXPECT_EQ(static_cast<long>(rows.size()), c.kept + 1);
            // The text says 10000 even for the queue of 20,000, where 19,999 rows are kept and the
            // notice makes 20,000.
            EXPECT_EQ(rows.back(), "tester|Too many lines (more than 10000) were posted to the Plix Console at once; "
                                   "output truncated.|1|0");
        } else {
            EXPECT_EQ(static_cast<long>(rows.size()), c.kept);
        }
        EXPECT_EQ(rows.front(), c.poster ? "tester|0|0|0" : "|0|0|0");
        // The name before the first bar is cut off because it differs between the cases. With
        // 9,999 kept, the row at index 9,998 must read "9998|0|0", which shows that the earliest
        // posts survived in order.
        EXPECT_EQ(rows[static_cast<size_t>(c.kept - 1)].substr(rows[static_cast<size_t>(c.kept - 1)].find('|') + 1),
                  std::to_string(c.kept - 1) + "|0|0") << "oldest first, the newest lost";
    }
}

TEST_F(Console, PluginMethodsReadTheRows)
{
    object_poststring(poster(0), 2, 7, "warned");
    object_poststring(nullptr, 0, 7, "two\nlines");
    plixwindow_flush(x);
    t_atom_long size = -1;
    object_method(x, gensym("getsize"), &size);
    EXPECT_EQ(size, 2);

    struct Case {
        long index;
        bool inside;
        const char *name, *text;
        long kind;
    } cases[] = {{0, true, "tester", "warned", 2}, {1, true, "", "two\nlines", 0}, {2, false, "", "", 0},
                 {-1, false, "", "", 0}, {1000, false, "", "", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        // The outputs start with recognisable values, so a method that leaves them alone can be
        // told from one that writes empty results. For an index outside the rows, the poster is
        // set to null while row, name, text and kind stay as they were.
        postrow *row = reinterpret_cast<postrow *>(0x1);
        object *poster_out = reinterpret_cast<object *>(0x1), *loop = reinterpret_cast<object *>(0x2);
        const char *name = "untouched", *text = "untouched";
        t_atom_long kind = 99;
        // The index is widened to pointer size because the arguments travel through an untyped
        // method call.
        object_method(x, gensym("getdata"), (void *)(t_ptr_int)c.index, &row, &poster_out, &loop, &name, &text, &kind);
        if (!c.inside) {
            EXPECT_EQ(poster_out, nullptr);
            EXPECT_EQ(row, reinterpret_cast<postrow *>(0x1));
            EXPECT_STREQ(name, "untouched");
            EXPECT_STREQ(text, "untouched");
            EXPECT_EQ(kind, 99);
            continue;
        }
        EXPECT_EQ(row, plixwindow_getrow(x, c.index));
        ASSERT_NE(name, nullptr) << "a row without a name gives an empty string";
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(kind, c.kind);
    }
    char **h = sysmem_newhandle(0);
    object_method(x, gensym("getalltext"), h);
    // A named row is written as name, colon, blank and text, a nameless one as its text alone, and
    // each ends in LF. That makes 25 characters here, and the handle's size counts the closing
    // zero as well, giving 26.
    EXPECT_STREQ(*h, "tester: warned\ntwo\nlines\n");
    EXPECT_EQ(sysmem_handlesize(h), static_cast<t_ptr_size>(std::strlen(*h) + 1));
    sysmem_freehandle(h);
    object_method(x, gensym("clear"));
    object_method(x, gensym("getsize"), &size);
    EXPECT_EQ(size, 0);
}

TEST_F(Console, CountsFollowDeleteButNotClear)
{
    // Classes of this test's own, new each run: the tables outlive clears, and so other tests' rows and this
    // test's own earlier runs.
    static int run = 0;
    run++;
    const std::string n1 = "consoletest_counted1_" + std::to_string(run);
    const std::string n2 = "consoletest_counted2_" + std::to_string(run);
    TestPoster *one = poster_new_of(n1.c_str()), *two = poster_new_of(n2.c_str());
    symbol *c1 = gensym(n1.c_str()), *c2 = gensym(n2.c_str());
    // The class table may already hold entries from other tests, so later checks compare against
    // this count. A count of 0 with a null array just asks for the number.
    const long classes = plixwindow_classes(x, 0, nullptr);
    object_poststring(&one->ob, 0, 7, "a1");
    object_poststring(&two->ob, 1, 7, "b1");
    object_poststring(&one->ob, 0, 7, "a2");
    object_poststring(nullptr, 0, 7, "nobody"); // counted nowhere
    plixwindow_flush(x);
    EXPECT_EQ(plixwindow_classcount(x, c1), 2);
    EXPECT_EQ(plixwindow_classcount(x, c2), 1);
    EXPECT_EQ(plixwindow_classes(x, 0, nullptr), classes + 2);
    postrow *first = plixwindow_getrow(x, 0), *third = plixwindow_getrow(x, 2);
    postrow *gone[] = {first, third, first}; // a row deleted twice is skipped the second time
    // Three pointers are passed but two rows go, leaving "b1" and "nobody". Both rows of the first
    // class are among them, so its count falls from 2 to 0.
    plixwindow_delete(x, 3, gone);
    EXPECT_EQ(store_rows(x), (strings{"tester|b1|1|0", "|nobody|0|0"}));
    EXPECT_EQ(plixwindow_classcount(x, c1), 0);
    EXPECT_EQ(plixwindow_classes(x, 0, nullptr), classes + 1) << "a class whose rows are all deleted leaves";
    EXPECT_EQ(plixwindow_hasobject(x, &one->ob), 1) << "the posting object stays";
    EXPECT_EQ(plixwindow_alertcount(x), 1) << "a delete leaves the alert count alone";
    plixwindow_clear(x);
    EXPECT_EQ(plixwindow_getcount(x), 0);
    EXPECT_EQ(plixwindow_alertcount(x), 0);
    EXPECT_EQ(plixwindow_classcount(x, c2), 1) << "a clear keeps the tables";
    EXPECT_EQ(plixwindow_hasobject(x, &two->ob), 1);
    object_free(one);
    object_free(two);
    EXPECT_EQ(plixwindow_hasobject(x, &two->ob), 0) << "a freed object leaves the object table";
}

TEST_F(Console, NamedPatcherLeavesItsTableWhenFreed)
{
    t_jpatcher *p = fixture_patcher_of("named.plixpat");
    ASSERT_NE(p, nullptr);
    object *top = object_in(p, "obj-1");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(object_patcher(top), reinterpret_cast<object *>(p));
    symbol *name = object_attr_getsym(p, gensym("name"));
    ASSERT_NE(name, nullptr);
    ASSERT_STRNE(name->s_name, "") << "a patcher loaded from a file has a name";
    object_poststring(top, 0, 7, "from the top");
    plixwindow_flush(x);
    EXPECT_EQ(plixwindow_haspatcher(x, reinterpret_cast<object *>(p)), 1);
    // Freeing the patcher frees the print object inside it too, so this one call must empty the
    // patcher's entry, the object's entry and the row's pointer, while the row keeps its text and
    // name.
    object_free(p);
    EXPECT_EQ(plixwindow_haspatcher(x, reinterpret_cast<object *>(p)), 0) << "the patcher's free empties its entry";
    ASSERT_EQ(plixwindow_getcount(x), 1);
    EXPECT_STREQ(plixwindow_getrow(x, 0)->pr_text, "from the top") << "its rows stay";
    EXPECT_STREQ(plixwindow_getrow(x, 0)->pr_name->s_name, "top");
    EXPECT_EQ(plixwindow_getrow(x, 0)->pr_object, nullptr) << "the freed print left its row";
    EXPECT_EQ(plixwindow_hasobject(x, top), 0);

    // A patcher without a name adds no entry.
    auto *unnamed = reinterpret_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(unnamed, nullptr);
    object *box = reinterpret_cast<object *>(newobject_sprintf(reinterpret_cast<object *>(unnamed), "@plixclass newobj @text \"print anon\" @patching_rect 0 0 50 20"));
    object *anon = box ? jbox_getobject(reinterpret_cast<t_jbox *>(box)) : nullptr;
    ASSERT_NE(anon, nullptr);
    // Counting before and after shows that the nameless patcher adds nothing, while the object
    // inside it still enters the object table.
    const long patchers = plixwindow_patchers(x, 0, nullptr);
    object_poststring(anon, 0, 7, "anonymous");
    plixwindow_flush(x);
    EXPECT_EQ(plixwindow_patchers(x, 0, nullptr), patchers);
    EXPECT_EQ(plixwindow_hasobject(x, anon), 1);
    object_free(unnamed);
}

TEST_F(Console, FreedPosterLeavesItsRowsQueuedAndStored)
{
    object *first = poster(0);
    object_poststring(first, 1, 7, "stored");
    plixwindow_flush(x);
    // These posts leave two finished lines in the queue, one joined from a plain partial and one
    // begun with flag 4. With "stored" already in the store, the free below has to reach rows in
    // both places.
    object_poststring(first, 0, 2, "pending");
    object_poststring(first, 0, 1, "queued");
    object_poststring(first, 0, 2 | 4, "shown");
    object_poststring(first, 0, 1, "end");
    // Still queued when its poster goes.
    object_free(a);
    a = nullptr;
    // New objects, very likely one at the freed address: none may inherit the rows.
    std::vector<TestPoster *> fresh;
    // Sixteen allocations make it likely that the freed address is used again. A row that still
    // held the old pointer would then appear to belong to a new object.
    for (int i = 0; i < 16; i++)
        fresh.push_back(poster_new());
    object_poststring(&fresh[0]->ob, 0, 7, "new");
    plixwindow_flush(x);
    ASSERT_EQ(store_rows(x), (strings{"tester|stored|1|0", "tester|pending queued|0|0", "tester|shown end|0|0",
                                      "tester|new|0|0"}));
    for (long i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const postrow *r = plixwindow_getrow(x, i);
        EXPECT_EQ(r->pr_object, nullptr);
        postrow_reveal(r);  // nothing to show, nothing followed
        postrow_select(r);
    }
    EXPECT_EQ(plixwindow_getrow(x, 3)->pr_object, &fresh[0]->ob);
    bool reused = false;
    for (TestPoster *f : fresh)
        reused = reused || &f->ob == first;
    // If the first new poster received the old address, the table rightly holds it, since that
    // poster has posted. The other fifteen never posted, so reuse by one of them must still give
    // 0.
    EXPECT_EQ(plixwindow_hasobject(x, first), first == &fresh[0]->ob ? 1 : 0)
        << "the table holds the address again only for a new poster that posted" << (reused ? " (reused)" : "");
    object *got = reinterpret_cast<object *>(0x1);
    // Null is passed for the outputs that are not wanted. The poster starts at 0x1, so finding
    // null proves that it was written.
    object_method(x, gensym("getdata"), (void *)(t_ptr_int)0, nullptr, &got, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(got, nullptr);
    // A row already in the store is cleared too.
    object_free(&fresh[0]->ob);
    EXPECT_EQ(plixwindow_getrow(x, 3)->pr_object, nullptr);
    for (size_t i = 1; i < fresh.size(); i++)
        object_free(&fresh[i]->ob);
}

/* A class of objects that can hold no extra table, as the kernel's ports and containers are made. */
plixclass *tableless_class()
{
    // The class is made and registered once per process, and later calls return the same one. Its
    // tiny mark is set before it is registered and before an object is made from it.
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("consoletest_tableless", nullptr, nullptr, static_cast<long>(sizeof(object)), nullptr, 0);
        c->c_tiny = 1;
        class_register(gensym("nobox"), c);
    }
    return c;
}

TEST_F(Console, APosterThatCannotBeClearedOnItsFreeIsNotKept)
{
    object *o = static_cast<object *>(object_alloc(tableless_class()));
    ASSERT_NE(o, nullptr);
    // The console cannot learn of this object's end, so it must not keep the pointer at all. The
    // name and class are taken while the object still lives, which is why they can be read after
    // the free.
    object_poststring(o, 1, 7, "from a port");
    object_free(o); // before the drain: its free clears no row
    plixwindow_flush(x);
    ASSERT_EQ(store_rows(x), strings{"consoletest_tableless|from a port|1|0"}) << "the name and class are kept";
    const postrow *r = plixwindow_getrow(x, 0);
    EXPECT_EQ(r->pr_object, nullptr);
    EXPECT_EQ(r->pr_class, gensym("consoletest_tableless"));
    // The freed address is used just as a key to look up and is not followed.
    EXPECT_EQ(plixwindow_hasobject(x, o), 0);
}

TEST_F(Console, RemovedRowsStayReadableWhileHeld)
{
    // While a holder is registered, rows taken out of the store are set aside instead of being
    // freed. The holder lives on the stack, so it must be removed before the test returns.
    plixwindow_holder h{};
    plixwindow_addholder(x, &h);
    object_poststring(poster(0), 0, 7, "held row");
    plixwindow_flush(x);
    postrow *row = plixwindow_getrow(x, 0);
    plixwindow_clear(x);
    EXPECT_EQ(plixwindow_heldrows(x), 1);
    EXPECT_STREQ(row->pr_text, "held row") << "readable after the clear";
    object_free(a); // a freed poster is cleared from kept rows too
    a = nullptr;
    EXPECT_EQ(row->pr_object, nullptr);
    // Catching up tells the console that this holder is done with the removed rows, which are then
    // released. The row pointer must not be read after this, so the checks on it come first.
    plixwindow_catchup(x, &h);
    EXPECT_EQ(plixwindow_heldrows(x), 0);
    plixwindow_removeholder(x, &h);
    object_poststring(nullptr, 0, 7, "unheld");
    plixwindow_flush(x);
    plixwindow_clear(x);
    EXPECT_EQ(plixwindow_heldrows(x), 0) << "without holders a removed row goes at once";
}
