// The patcher event objects: what each class outputs for each message, the Command-Shift hold that keeps a
// loaded patcher quiet, the labels, and real patchers loaded from a file whose loadbang, closebang and
// freebang reach print objects, also through the load-bang queue; opened and the files offered to it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>

#include "objects/console/rows_helper.h"
#include "objects/objects_helper.h"
#include "postcapture.h"

#include "app/prefs/prefs.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/objects/obex.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

std::string fixtures()
{
    std::string dir = PLIX_TEST_FIXTURES;
    // Swaps the last path component for "/objects/fixtures": a setting of "/t/fixtures" gives
    // "/t/objects/fixtures". Without any slash, rfind returns npos and the whole string is kept as
    // the base.
    return dir.substr(0, dir.rfind('/')) + "/objects/fixtures";
}

short fixture_path()
{
    short path = 0;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void. A failed conversion marks the test failed but the test runs on.
    EXPECT_EQ(path_frompathname(fixtures().c_str(), &path, nullptr), 0);
    return path;
}

/* A file loaded by the typed loader, as a document opens: load-bangs fire when the load ends. */
t_jpatcher *load_document(const char *name)
{
    // The cast checks nothing and the result may be null, so callers assert on it before use.
    return (t_jpatcher *)lowload_type(name, fixture_path(), PLIX_FOURCC('J', 'S', 'O', 'N'), 0, nullptr, 0);
}

struct BoxMessageCase {
    const char *box;
    const char *message;   // sent as text, or "=name" for a method called directly (not callable by message)
    const char *expect;
};

TEST(EventObjects, EachClassOutputsForItsMessages)
{
    // The pairs that differ only by "=" matter: "=freebang" called as a method bangs, while the
    // same name sent as text must output nothing. For "active", int -3 gives 1, so nonzero input
    // counts as true, not just positive input.
    const BoxMessageCase cases[] = {
        {"loadbang", "loadbang", "o0 bang"},
        {"loadbang", "bang", "o0 bang"},
        {"loadbang", "dblclick", "o0 bang"},
        {"closebang", "closebang", "o0 bang"},
        {"closebang", "bang", "o0 bang"},
        {"closebang", "dblclick", "o0 bang"},
        {"freebang", "=freebang", "o0 bang"},
        {"freebang", "freebang", ""},            // not callable by message
        {"freebang", "dblclick", "o0 bang"},
        {"savebang", "=savebang", "o0 bang"},
        {"savebang", "savebang", ""},
        {"savebang", "bang", "o0 bang"},
        {"active", "int 7", "o0 int 1"},
        {"active", "int 0", "o0 int 0"},
        {"active", "int -3", "o0 int 1"},
    };
    for (const BoxMessageCase &c : cases) {
        SCOPED_TRACE(std::string(c.box) + ": " + c.message);
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.box, &b);
        ASSERT_NE(b, nullptr);
        object *o = jbox_getobject(b);
        {
            PostCapture quiet;   // a message the class refuses is reported; not the point here
            // Skips the "=" and calls the method by name; this is how the table reaches methods
            // that a text message cannot.
            if (c.message[0] == '=')
                object_method(o, gensym(c.message + 1));
            else
                send_text(o, 0, c.message);
        }
        EXPECT_EQ(rec_take(), c.expect);
        object_free(p);
    }
}

TEST(EventObjects, CommandShiftKeepsLoadbangQuietUnlessTheOptionSaysOtherwise)
{
    struct Case {
        long held, nodisable;
        const char *message;
        const char *expect;
    };
    const Case cases[] = {
        {1, 0, "loadbang", ""},
        {1, 0, "dblclick", "o0 bang"},   // a retrigger always bangs
        {1, 0, "bang", "o0 bang"},
        {1, 1, "loadbang", "o0 bang"},
        {0, 0, "loadbang", "o0 bang"},
    };
    // Static, so that a lambda without captures can read it while the loop changes the answer from
    // case to case.
    static long s_held;
    long saved = noloadbangdisable_get();
    g_events_seams.cmdshift_down = [] { return s_held; };
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("loadbang", &b);
    ASSERT_NE(b, nullptr);
    // One object serves all the cases. Each case sets both the held keys and the option before it
    // sends, so no case depends on the one before.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + std::to_string(c.nodisable) + c.message);
        s_held = c.held;
        noloadbangdisable_set(c.nodisable);
        send_text(jbox_getobject(b), 0, c.message);
        EXPECT_EQ(rec_take(), c.expect);
    }
    // The seam and the preference are shared beyond this test, so both go back to their earlier
    // state for the tests that follow.
    g_events_seams.cmdshift_down = g_events_seams_defaults.cmdshift_down;
    noloadbangdisable_set(saved);
    object_free(p);
}

TEST(EventObjects, HeldKeysSilenceAWholeLoadedDocument)
{
    // Must be in place before the load, because the load-bangs fire inside load_document. The 1L
    // makes the lambda return a long.
    g_events_seams.cmdshift_down = [] { return 1L; };
    rows_take();
    t_jpatcher *p = load_document("events.plixpat");
    // Restored before the assertion, so that a failed load cannot leave the keys "held" for later
    // tests.
    g_events_seams.cmdshift_down = g_events_seams_defaults.cmdshift_down;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rows_of({"lb", "innerlb"}), strings{});
    object_free(p);
    // Freeing the document posts its free-bang rows; they are dropped here so that the next reader
    // of the rows does not find them.
    rows_take();
}

TEST(EventObjects, AssistTextsAndTheRetriggerLabel)
{
    struct Case {
        const char *box;
        const char *text;
    };
    const Case cases[] = {
        {"loadbang", " Outputs bang When Patcher Window is Loaded"},
        {"closebang", " Sends bang When Patcher Window Is Closed"},
        {"freebang", " Sends bang When Patcher Is Freed"},
        {"savebang", " Sends bang When Patcher Is Saved"},
        {"active", " 1 When Window Active, O When Window Inactive"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.box, &b);
        ASSERT_NE(b, nullptr);
        // Kind 1 asks for the inlet's text and kind 2 for the outlet's; these classes give the
        // same text for both.
        EXPECT_EQ(assist_of(b, 1, 0), c.text);
        EXPECT_EQ(assist_of(b, 2, 0), c.text);
        EXPECT_EQ(jbox_numoutlets(b), 1);
        object *o = jbox_getobject(b);
        // "active" has no Retrigger label to check; the four bang classes carry it on their
        // dblclick method.
        if (std::string(c.box) != "active") {
            object *mo = class_getmethod_object(object_class(o), gensym("dblclick"));
            ASSERT_NE(mo, nullptr);
            EXPECT_EQ(object_attr_getsym(mo, gensym("label")), gensym("Retrigger"));
        }
        object_free(p);
    }
}

TEST(EventObjects, ALoadedDocumentBangsIntoPrintOnTheConsole)
{
    PostCapture capture;
    t_jpatcher *p = load_document("events.plixpat");
    ASSERT_NE(p, nullptr);
    // Freed before the capture is read, because two of the four expected bangs come from the
    // free-bangs and the other two from the load. A closebang that fired on a plain free would
    // show up as a fifth line.
    object_free(p);
    // The subpatcher's load-bang runs in its parent's middle pass, before the parent's own loadbang; the
    // free-bangs reach the subpatcher too.
    EXPECT_EQ(capture.text(), "bang\nbang\nbang\nbang\n");
}

TEST(EventObjects, LoadCloseAndFreeBangsReachTheirPrintsInOrder)
{
    rows_take();
    t_jpatcher *p = load_document("events.plixpat");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rows_take(), (strings{"innerlb: bang", "lb: bang"}));
    object_method(p, gensym("closebang"));   // what the view sends when its window closes
    EXPECT_EQ(rows_take(), (strings{"cb: bang"}));
    object_free(p);
    strings freed = rows_take();
    // The order of the free-bangs between patcher and subpatcher is not part of the test. Sorting
    // removes it, so the expected list has to be in alphabetical order.
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (strings{"fb: bang", "innerfb: bang"}));
}

TEST(EventObjects, SavingAPatcherBangsTheSavebangsOfItAndItsSubpatchersBeforeTheFileIsWritten)
{
    rows_take();
    t_jpatcher *p = load_document("savebang.plixpat");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(rows_take().empty()) << "loading bangs no savebang";
    // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters in
    // place.
    char tmpl[] = "/tmp/plix-savebang-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    short path = 0;
    ASSERT_EQ(path_frompathname(tmpl, &path, nullptr), 0);
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "saved.plixpat", path, 0), 0);
    // Taken before the patcher is freed, so that only rows posted up to the end of the save are
    // compared.
    strings heard = rows_take();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (strings{"innersb: bang", "sb: bang"}));
    object_free(p);
    std::filesystem::remove_all(tmpl);
}

/* The print objects named "lb" and "innerlb" that posted, in order. */
std::vector<object *> loadbang_posters()
{
    // Collects object pointers instead of texts, since two patchers read from the same file post
    // rows with identical names. The vector travels through the context pointer because the
    // callback captures nothing, and rows without a name are skipped before the name is read.
    // Draining also removes the rows, so a second call finds only newer ones.
    std::vector<object *> order;
    postrow_drain(-1, [](void *ctx, const postrow *r) {
        if (std::string(r->pr_text) == "bang" && r->pr_name &&
            (std::string(r->pr_name->s_name) == "lb" || std::string(r->pr_name->s_name) == "innerlb"))
            static_cast<std::vector<object *> *>(ctx)->push_back(r->pr_object);
    }, &order);
    return order;
}

object *inner_print(t_jpatcher *p)
{
    // Box "obj-7" holds the subpatcher, and "obj-2" inside it is the print named "innerlb". A
    // missing box or object gives null instead of a crash.
    t_jbox *b = box_of(p, "obj-7");
    object *sub = b ? jbox_getobject(b) : nullptr;
    return sub ? object_of((t_jpatcher *)sub, "obj-2") : nullptr;
}

TEST(EventObjects, PatchersReadOutsideADocumentLoadWaitInTheQueueAndBangOldestFirst)
{
    // Patchers left waiting by an earlier test would otherwise bang in this run and add rows.
    loadbang_clearqueue();
    // Unlike load_document, this read does not run the load-bangs by itself; they wait until
    // loadbang_dequeue below.
    t_jpatcher *a = fixture_patcher("events.plixpat");
    t_jpatcher *b = fixture_patcher("events.plixpat");
    ASSERT_TRUE(a && b);
    object *la = object_of(a, "obj-2"), *lb = object_of(b, "obj-2"), *ia = inner_print(a), *ib = inner_print(b);
    ASSERT_TRUE(la && lb && ia && ib);
    EXPECT_EQ(loadbang_posters(), std::vector<object *>{}) << "nothing before the queue runs";
    loadbang_dequeue();
    // Each subpatcher is queued before its parent; a parent's own load-bang reaches its subpatcher's objects
    // again, which answer once per event.
    EXPECT_EQ(loadbang_posters(), (std::vector<object *>{ia, la, ib, lb}));
    object_free(a);
    object_free(b);
    rows_take();
}

TEST(EventObjects, APatcherQueuedTwiceBangsOnceInItsFirstPlace)
{
    loadbang_clearqueue();
    t_jpatcher *a = fixture_patcher("events.plixpat");
    t_jpatcher *b = fixture_patcher("events.plixpat");
    ASSERT_TRUE(a && b);
    // Reading the two patchers has already queued them and their subpatchers. This second clear
    // leaves just the four explicit calls below to decide the order.
    loadbang_clearqueue();
    rows_take();
    loadbang_queueobject(a);
    loadbang_queueobject(b);
    loadbang_queueobject(a);
    loadbang_queueobject(b);
    loadbang_dequeue();
    // The calls a, b, a, b give a run of a then b, with no second turn for either. The subpatchers
    // are not queued here; their prints answer because the parent's load-bang reaches them, inner
    // before outer.
    EXPECT_EQ(loadbang_posters(), (std::vector<object *>{inner_print(a), object_of(a, "obj-2"), inner_print(b),
                                                          object_of(b, "obj-2")}));
    object_free(a);
    object_free(b);
    rows_take();
}

/* ==== opened ============================================================================================= */

struct Opened {
    // Pairs an opened object with a recorder. All three outlets feed the same recorder, so one
    // rec_take shows the order across outlets as well as the values. If creation fails, o stays
    // null, nothing is connected, and the test's own assertion reports it.
    object *o = nullptr;
    t_jpatcher *recs = nullptr;
    Opened(const char *type, const char *file)
    {
        o = (object *)opened_new(gensym(type), gensym(file));
        t_jbox *b = nullptr;
        recs = single_box_patcher("testrec r", &b);
        if (o && b)
            for (long i = 0; i < 3; i++)
                outlet_add(outlet_nth(o, i), jbox_getobject(b));
    }
    ~Opened()
    {
        // The object goes first, while the recorder that its outlets point to still exists.
        object_free(o);
        object_free(recs);
    }
};

TEST(Opened, FilesOfItsTypeAreReportedRightToLeftOnTheMainThread)
{
    const std::string dir = fixtures();
    const t_fourcc text = PLIX_FOURCC('T', 'E', 'X', 'T'), json = PLIX_FOURCC('J', 'S', 'O', 'N');
    short path = fixture_path();
    // Three listeners with different filters: a JSON file reaches only the first, a TEXT file the
    // first two, an "ab" file the first and the last. The number of recorded triples below follows
    // from this.
    Opened any("", ""), texts("TEXT", ""), shortname("ab", "");
    ASSERT_TRUE(any.o && texts.o && shortname.o);
    rec_clear();

    // The result tells whether some object took the file, not how many: the TEXT loads below reach
    // two objects and still return 1.
    EXPECT_EQ(opened_load("keys.plixpat", path, json), 1);
    EXPECT_EQ(rec_take(), "") << "output waits for the main thread's queue";
    sched_dequeue();
    EXPECT_EQ(rec_take(), "r symbol JSON | r symbol keys.plixpat | r symbol Computer:" + dir + "/keys.plixpat");

    // Two files in a row: each object outputs once, the last.
    EXPECT_EQ(opened_load("gate.plixpat", path, text), 1);
    EXPECT_EQ(opened_load("grab.plixpat", path, text), 1);
    sched_dequeue();
    const std::string grab = "r symbol TEXT | r symbol grab.plixpat | r symbol Computer:" + dir + "/grab.plixpat";
    EXPECT_EQ(rec_take(), grab + " | " + grab);

    // A short type is padded with zero bytes: "ab" and the object for any type take it.
    EXPECT_EQ(opened_load("gate.plixpat", path, PLIX_FOURCC('a', 'b', 0, 0)), 1);
    sched_dequeue();
    const std::string ab = "r symbol ab | r symbol gate.plixpat | r symbol Computer:" + dir + "/gate.plixpat";
    EXPECT_EQ(rec_take(), ab + " | " + ab);

    // The "ab" file did not match this object's type, so its last file is still grab.plixpat. The
    // output arrives without sched_dequeue.
    send_text(texts.o, 0, "bang");   // the last file again, at once
    EXPECT_EQ(rec_take(), grab);
}

TEST(Opened, NoObjectOfThatTypeTakesNothing)
{
    Opened texts("TEXT", "");
    ASSERT_NE(texts.o, nullptr);
    EXPECT_EQ(opened_load("keys.plixpat", fixture_path(), PLIX_FOURCC('J', 'S', 'O', 'N')), 0);
    // Runs the queue anyway, so that output wrongly deferred would be recorded and fail the next
    // check.
    sched_dequeue();
    EXPECT_EQ(rec_take(), "");
}

TEST(Opened, APatcherFileThatCannotBeFoundIsReportedAndTheFileStillOutput)
{
    Opened opener("", "no_such_patcher.plixpat");
    ASSERT_NE(opener.o, nullptr);
    PostCapture capture;
    EXPECT_EQ(opened_load("keys.plixpat", fixture_path(), PLIX_FOURCC('J', 'S', 'O', 'N')), 1);
    sched_dequeue();
    EXPECT_NE(capture.text().find("error: can't open no_such_patcher.plixpat"), std::string::npos);
    EXPECT_EQ(rec_take(), "r symbol JSON | r symbol keys.plixpat | r symbol Computer:" + fixtures() + "/keys.plixpat");
}

TEST(Opened, APatcherFileItNamesIsLoadedBeforeTheOutput)
{
    // The default path is shared state: it is changed so that the bare name "events.plixpat" can
    // be found, and put back before the number of printers is asserted.
    short saved = path_getdefault();
    path_setdefault(fixture_path(), 0);   // where names are looked up first
    Opened opener("", "events.plixpat");
    ASSERT_NE(opener.o, nullptr);
    rows_take();
    EXPECT_EQ(opened_load("keys.plixpat", fixture_path(), PLIX_FOURCC('J', 'S', 'O', 'N')), 1);
    // Read before sched_dequeue, which shows that the patcher loads inside opened_load while the
    // file's output is still waiting.
    std::vector<object *> printers = loadbang_posters();
    path_setdefault(saved, 0);
    ASSERT_EQ(printers.size(), 2u) << "the named patcher was loaded and its load-bangs fired";
    EXPECT_EQ(rec_take(), "");
    sched_dequeue();
    EXPECT_EQ(rec_take(), "r symbol JSON | r symbol keys.plixpat | r symbol Computer:" + fixtures() + "/keys.plixpat");
    object *loaded = nullptr;
    // The test holds no pointer to the patcher that was loaded, so it finds it through a print
    // inside. Index 1 is the outer "lb"; index 0 is "innerlb", whose "#P" would give the
    // subpatcher instead.
    ASSERT_EQ(object_obex_lookup(printers[1], gensym("#P"), &loaded), 0);
    object_free(loaded);
    rows_take();
}

TEST(Opened, AFreedObjectHearsNothingMore)
{
    auto *first = new Opened("", "");
    Opened second("", "");
    object_free(first->o);
    // Cleared so that the destructor does not free the object a second time.
    first->o = nullptr;
    delete first;
    rec_clear();
    // Both objects took files of any type, so a single triple below proves that only the second
    // one still listens.
    EXPECT_EQ(opened_load("keys.plixpat", fixture_path(), PLIX_FOURCC('J', 'S', 'O', 'N')), 1);
    sched_dequeue();
    EXPECT_EQ(rec_take(), "r symbol JSON | r symbol keys.plixpat | r symbol Computer:" + fixtures() + "/keys.plixpat");
}

TEST(Opened, AssistTexts)
{
    // Null type and file names must still give a working object.
    object *o = (object *)opened_new(nullptr, nullptr);
    ASSERT_NE(o, nullptr);
    typedef void (*assist_fn)(object *, void *, long, long, char *);
    // The object has no box here, so the method is looked up and called directly. It has to be
    // cast back to its real signature before it is called with five arguments.
    auto fn = reinterpret_cast<assist_fn>(reinterpret_cast<void (*)(void)>(zgetfn(o, gensym("assist"))));
    ASSERT_NE(fn, nullptr);
    struct Case {
        long kind, n;
        const char *text;
    };
    const Case cases[] = {{1, 0, " bang Reports Opened Filename and Type"}, {2, 0, " Pathname"},
                          {2, 1, " Filename"}, {2, 2, " Four-character Type Code"}};
    for (const Case &c : cases) {
        char text[512] = "";
        fn(o, nullptr, c.kind, c.n, text);
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(outlet_count(o), 3);
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("opened")), nullptr) << "made only by the creation class";
    object_free(o);
}

} // namespace
