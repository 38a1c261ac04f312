// The lesson catalogue over a fixture folder of lesson files: reading a lesson's fields (defaults, levels,
// numbers that saturate), the order of lessons, the scan (nested folders, names holding the suffix, files
// that cannot be read), the topic filter and index across rescans, known and new lessons with the
// preferences' record, the quit tasks installed once whatever the number of rescans, the one notice of a
// harvest and the states read from the activity calendar.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/prefs/prefs.h"
#include "browser/cache/plixcache.h"
#include "browser/calendar/calendar.h"
#include "browser/lessons/lessoncatalogue.h"
#include "files/files.h"
#include "graphics/images/jimage.h"
#include "graphics/surface/jsurface.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "postcapture.h"
#include "ui/windows/quit/quit.h"

namespace fs = std::filesystem;

namespace {

// Builds a lesson file's text by plain concatenation with no escaping, so the arguments must
// already be valid inside JSON. The topics argument goes raw between the array brackets and has to
// carry its own quotes and commas, as in "filters","mixing"; an empty string gives an empty array.
// No coverimage is ever written, so tests about covers write their JSON by hand.
std::string lesson_json(const std::string &title, const std::string &level, long sequence, const std::string &id,
                        const std::string &topics)
{
    return "{\"metadata\":{\"title\":\"" + title + "\",\"level\":\"" + level +
           "\",\"sequence\":" + std::to_string(sequence) + ",\"id\":\"" + id + "\",\"topics\":[" + topics +
           "],\"description\":\"About " + title + "\",\"estimated_time\":5},\"files\":{\"start_patcher\":\"s.plixpat\"}}";
}

// Reduces a result to its titles in the same order, so one comparison checks both which lessons
// came back and how they are sorted.
std::vector<std::string> titles(const std::vector<LessonRef> &v)
{
    std::vector<std::string> out;
    for (const LessonRef &e : v)
        out.push_back(e->title->s_name);
    return out;
}

// Each test gets its own folder tree and starts with no known-lessons record in the preferences.
// The preferences are shared by the whole process, so the record found at the start is set aside
// and put back at the end.
class LessonCatalogue : public ::testing::Test {
protected:
    std::string root;
    // Path id of root, the form the scan takes; SetUp gets it by resolving a file inside that
    // folder.
    short folder = 0;
    t_dictionary *savedknown = nullptr;
    bool hadknown = false;

    // Takes a path relative to root and creates the folders in between. The stream is a temporary,
    // so the file is flushed and closed when the statement ends and a scan right after sees the
    // full text.
    void write(const std::string &rel, const std::string &text)
    {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        std::ofstream(root + "/" + rel) << text;
    }
    void SetUp() override
    {
        const char *tmp = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(tmp && *tmp);
        fs::create_directories(tmp);
        // mkdtemp overwrites the six X characters in place, so root may be copied from pattern
        // only after the call.
        std::string pattern = std::string(tmp) + "/lessons-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The four lessons differ on purpose: two share sequence -1 and are ordered by title,
        // Gamma lies two folders down and has an empty id, and Delta's file name goes on after the
        // suffix. The text file must never show up as a lesson.
        write("b.plixlesson", lesson_json("beta", "intro", -1, "b", "\"filters\""));
        write("a.plixlesson", lesson_json("Alpha", "intro", -1, "a", "\"filters\",\"mixing\""));
        write("deep/er/c.plixlesson", lesson_json("Gamma", "advanced", 0, "", "\"mixing\""));
        write("d.plixlesson.json", lesson_json("Delta", "intermediate", 3, "d", ""));
        write("readme.txt", "not a lesson");
        char name[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname((root + "/readme.txt").c_str(), &folder, name), 0);
        ASSERT_NE(folder, 0);
        t_dictionary *prefs = simpleprefs_dictionary();
        ASSERT_NE(prefs, nullptr);
        object *o = nullptr;
        hadknown = dictionary_getdictionary(prefs, gensym(LESSONCATALOGUE_KNOWNKEY), &o) == 0;
        // The copy is made before the entry is deleted below, so TearDown does not depend on what
        // the deletion does to the stored dictionary.
        savedknown = hadknown ? dictionary_clone((t_dictionary *)o) : nullptr;
        dictionary_deleteentry(prefs, gensym(LESSONCATALOGUE_KNOWNKEY));
    }
    void TearDown() override
    {
        // The catalogue is dropped first, so the next test scans from nothing and the record
        // restored below is not mixed with this test's state.
        lessoncatalogue_free();
        t_dictionary *prefs = simpleprefs_dictionary();
        dictionary_deleteentry(prefs, gensym(LESSONCATALOGUE_KNOWNKEY));
        if (hadknown)
            dictionary_appenddictionary(prefs, gensym(LESSONCATALOGUE_KNOWNKEY), (object *)savedknown);
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Names the fixture folder explicitly, so the lesson counts and orders expected by the tests
    // depend on this tree alone.
    void scan() { lessoncatalogue_scanfolders({folder}); }
};

// Every row must give a usable entry, whatever is missing or of the wrong type. An unknown level
// such as "beginner" reads as 0, numbers beyond long stop at LONG_MAX or LONG_MIN, a sequence
// given as the string "3" reads as 0, a bare string for topics counts as one topic, and an empty
// cover name counts as no cover.
TEST(LessonReading, FieldsDefaultsAndSaturation)
{
    struct Case {
        const char *json;
        const char *title, *id, *description;
        long level, sequence, minutes;
        size_t topics;
        const char *cover;
    } cases[] = {
        {"{}", "", "", "", 0, 0, 0, 0, nullptr},
        {"{\"metadata\":{\"level\":\"beginner\"}}", "", "", "", 0, 0, 0, 0, nullptr},
        {"{\"metadata\":{\"level\":\"intermediate\",\"title\":\"T\"}}", "T", "", "", 1, 0, 0, 0, nullptr},
        {"{\"metadata\":{\"level\":\"advanced\",\"sequence\":7,\"estimated_time\":15,\"id\":\"x\","
         "\"description\":\"Filters\",\"topics\":[\"a\",\"a\",3]},\"files\":{\"coverimage\":\"c.png\"}}",
         "", "x", "Filters", 2, 7, 15, 2, "c.png"},
        {"{\"metadata\":{\"sequence\":1e300,\"estimated_time\":-1e300}}", "", "", "", 0, LONG_MAX, LONG_MIN, 0,
         nullptr},
        {"{\"metadata\":{\"sequence\":\"3\",\"level\":2,\"topics\":\"solo\"},\"files\":[1]}", "", "", "", 0, 0, 0, 1,
         nullptr},
        {"{\"metadata\":[1,2],\"files\":{\"coverimage\":\"\"}}", "", "", "", 0, 0, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        t_dictionary *d = dictionary_fromjson(c.json);
        ASSERT_NE(d, nullptr);
        LessonEntry e;
        lessoncatalogue_fromdictionary(&e, d);
        // Freed before the checks, so an entry that still pointed into the dictionary would be
        // caught: everything read from it has to outlive it.
        object_free(d);
        // A missing title or id is the empty symbol, not null, which is why s_name can be read
        // here without a test.
        EXPECT_STREQ(e.title->s_name, c.title);
        EXPECT_STREQ(e.id->s_name, c.id);
        EXPECT_EQ(e.description, c.description);
        EXPECT_EQ(e.level, c.level);
        EXPECT_EQ(e.sequence, c.sequence);
        EXPECT_EQ(e.estimatedtime, c.minutes);
        EXPECT_EQ(e.topics.size(), c.topics);
        // Unlike the title, an absent cover is a null pointer, so callers have to test it before
        // use.
        if (c.cover)
            ASSERT_TRUE(e.cover && std::string(e.cover->s_name) == c.cover);
        else
            EXPECT_EQ(e.cover, nullptr);
    }
}

// Sequence -1 is a group of its own that precedes every other number, even smaller ones: with z at
// -1, a at -2, A at -1 and b at 5 the result is A, z, a, b. Within the group titles compare
// without regard to case, and equal ones keep their input order: "same" stays before "SAME", which
// a byte comparison would reverse.
TEST(LessonOrder, SequenceMinusOneByTitleFirst)
{
    struct Case {
        std::vector<std::pair<const char *, long>> in;
        std::vector<std::string> out;
    } cases[] = {
        {{{"seq0", 0}, {"beta", -1}, {"Alpha", -1}}, {"Alpha", "beta", "seq0"}},
        {{{"three", 3}, {"one", 1}, {"two", 2}}, {"one", "two", "three"}},
        {{{"b", 5}, {"z", -1}, {"a", -2}, {"A", -1}}, {"A", "z", "a", "b"}},
        {{{"same", -1}, {"SAME", -1}}, {"same", "SAME"}},
    };
    for (const Case &c : cases) {
        std::vector<LessonRef> v;
        for (const auto &p : c.in) {
            auto e = std::make_shared<LessonEntry>();
            e->title = gensym(p.first);
            e->sequence = p.second;
            v.push_back(e);
        }
        lessoncatalogue_sort(v);
        EXPECT_EQ(titles(v), c.out);
    }
}

TEST_F(LessonCatalogue, ScanFindsNestedAndSuffixedFilesInOrderAndReportsUnreadable)
{
    // A file that does not parse is reported by name and left out, while the lessons around it
    // still load.
    write("sub/broken.plixlesson", "{ not json");
    // Must exist before the scan, since the message is posted during it.
    PostCapture capture;
    scan();
    const std::string posted = capture.text();
    EXPECT_NE(posted.find("lesson broken.plixlesson: can't open"), std::string::npos) << posted;
    EXPECT_EQ(titles(lessoncatalogue_lessons()), (std::vector<std::string>{"Alpha", "beta", "Gamma", "Delta"}));
    EXPECT_EQ(lessoncatalogue_exists(), 1);
    // Index 2 because sequence 0 sorts after the two lessons at -1 and before Delta at 3.
    const LessonRef &gamma = lessoncatalogue_lessons()[2];
    EXPECT_EQ(gamma->level, 2);
    EXPECT_STREQ(gamma->filename->s_name, "c.plixlesson");
    // The entry keeps the id of the folder that holds the file, not of the folder the scan began
    // in, and its filename is the bare name.
    EXPECT_NE(gamma->path, folder);
}

TEST_F(LessonCatalogue, TopicFilterAndIndexFollowRescans)
{
    scan();
    EXPECT_EQ(titles(lessoncatalogue_filter(gensym("filters"))), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(titles(lessoncatalogue_filter(gensym("mixing"))), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_TRUE(lessoncatalogue_filter(gensym("nosuchtopic")).empty());
    // The empty symbol means no filter, so all four lessons return, including Delta, which has no
    // topics.
    EXPECT_EQ(lessoncatalogue_filter(gensym("")).size(), 4u);
    std::vector<std::string> topics;
    for (symbol *t : lessoncatalogue_topics())
        topics.push_back(t->s_name);
    // Two lessons carry "filters", yet the index lists it once.
    EXPECT_EQ(topics, (std::vector<std::string>{"filters", "mixing"}));
    // A lesson held across a rescan stays valid but is in no topic's list any more; a removed file's topic
    // goes from the index.
    LessonRef oldalpha = lessoncatalogue_lessons()[0];
    fs::remove(root + "/deep/er/c.plixlesson");
    fs::remove(root + "/a.plixlesson");
    scan();
    EXPECT_STREQ(oldalpha->title->s_name, "Alpha");
    // Membership is asked by entry pointer against the current index, so the old Alpha answers 0
    // although it was read with that topic.
    EXPECT_EQ(lessoncatalogue_hastopic(oldalpha.get(), gensym("filters")), 0);
    EXPECT_TRUE(lessoncatalogue_filter(gensym("mixing")).empty());
    topics.clear();
    for (symbol *t : lessoncatalogue_topics())
        topics.push_back(t->s_name);
    EXPECT_EQ(topics, (std::vector<std::string>{"filters"}));
    EXPECT_EQ(titles(lessoncatalogue_filter(gensym("filters"))), (std::vector<std::string>{"beta"}));
}

TEST_F(LessonCatalogue, KnownLessonsMakeNewMarksAndTheEmptyIdIsNeverKnown)
{
    t_dictionary *known = dictionary_new();
    dictionary_appendlong(known, gensym("a"), 1);
    // The record has to be in the preferences before the scan, which decides then which lessons
    // are new.
    dictionary_appenddictionary(simpleprefs_dictionary(), gensym(LESSONCATALOGUE_KNOWNKEY), (object *)known);
    scan();
    // Returns -1 for a title that is not in the catalogue, so a lost lesson fails the comparison
    // instead of passing as known. The cast keeps both return statements of type int, as the
    // deduced return type requires.
    auto isnew = [](const char *title) {
        for (const LessonRef &e : lessoncatalogue_lessons())
            if (!std::strcmp(e->title->s_name, title))
                return (int)e->isnew;
        return -1;
    };
    // Only "a" is known at first, so Alpha alone starts as not new. After saving, beta and Delta
    // are known as well, while Gamma stays new on each scan because its id is empty.
    struct { const char *title; int first, second; } rows[] = {
        {"Alpha", 0, 0}, {"beta", 1, 0}, {"Gamma", 1, 1}, {"Delta", 1, 0}};
    for (const auto &r : rows)
        EXPECT_EQ(isnew(r.title), r.first) << r.title;
    lessoncatalogue_saveknown();
    object *o = nullptr;
    ASSERT_EQ(dictionary_getdictionary(simpleprefs_dictionary(), gensym(LESSONCATALOGUE_KNOWNKEY), &o), 0);
    auto *stored = (t_dictionary *)o;
    // The preferences hold their own copy, so later changes to the working dictionary do not reach
    // the stored record until the next save.
    EXPECT_NE(stored, lessoncatalogue_known());
    // Three entries for four lessons: a, b and d.
    EXPECT_EQ(dictionary_getentrycount(stored), 3);
    EXPECT_FALSE(dictionary_hasentry(stored, gensym("")));
    scan();
    for (const auto &r : rows)
        EXPECT_EQ(isnew(r.title), r.second) << r.title;
}

// A minimal client object. The object header must stay the first member, because the kernel treats
// a pointer to the instance as a pointer to that header.
struct Counter {
    object ob;
    long count;
    void *lastdata;
};

// Counts only the lesson message; other notifications reaching the client, for instance around
// attaching, must not change the count.
void *counter_notify(Counter *x, symbol *, symbol *msg, void *, void *data)
{
    if (msg == gensym("lesson_status_changed")) {
        x->count++;
        x->lastdata = data;
    }
    return nullptr;
}

TEST_F(LessonCatalogue, HarvestRescansOnceAndNotifiesWithoutData)
{
    // The class is registered once per process, so repeating the test reuses it instead of
    // registering the name again.
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("lessoncatalogue_testclient", nullptr, nullptr, (long)sizeof(Counter), nullptr, 0);
        ASSERT_NE(c, nullptr);
        class_addmethod(c, PLIX_METHOD(counter_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, c);
    }
    auto *x = (Counter *)object_alloc(c);
    ASSERT_NE(x, nullptr);
    x->count = 0;
    // Starts as a non-null pointer, so finding null afterwards proves that the handler ran and was
    // given no data.
    x->lastdata = &x->count;
    ASSERT_NE(lessoncatalogue_notifier(), nullptr);
    object_attach_byptr_register(x, lessoncatalogue_notifier(), csym_nobox);
    lessonbrowser_harvestlessons();
    EXPECT_EQ(x->count, 1);
    EXPECT_EQ(x->lastdata, nullptr);
    // Detached before it is freed, so the notifier is not left with a client that no longer
    // exists.
    object_detach_byptr(x, lessoncatalogue_notifier());
    object_free(x);
}

// Walks the next links to the end; a null list counts as 0.
long quit_list_size(t_quittask *t)
{
    long n = 0;
    for (; t; t = t->next)
        n++;
    return n;
}

TEST_F(LessonCatalogue, QuitTasksInstalledOnceAcrossRescansAndQuitSavesOnce)
{
    // Takes the process's own quit tasks off the list, so that the count covers just the
    // catalogue's tasks and running the list below does not set off the rest of the program's
    // shutdown.
    t_quittask *system = quittask_swap(nullptr);
    // Earlier tests may already have installed the tasks; forgetting that makes the first scan
    // here install them again on the empty list.
    lessoncatalogue_forget_for_tests();
    scan();
    lessoncatalogue_rescan();
    scan();
    // The swap is the way to get at the list: it empties it and hands back the head, so the list
    // must be put back before it is run.
    t_quittask *ours = quittask_swap(nullptr);
    EXPECT_EQ(quit_list_size(ours), 2);
    EXPECT_EQ(lessoncatalogue_quittaskcount(), 2);
    quittask_swap(ours);
    quittask_exec();
    quittask_swap(system);
    // Quitting saves the record and then lets the working dictionary go; what remains to check is
    // the copy in the preferences.
    EXPECT_EQ(lessoncatalogue_known(), nullptr);
    object *o = nullptr;
    ASSERT_EQ(dictionary_getdictionary(simpleprefs_dictionary(), gensym(LESSONCATALOGUE_KNOWNKEY), &o), 0);
    EXPECT_EQ(dictionary_getentrycount((t_dictionary *)o), 3);
    // The file written at once holds the same record.
    short prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    t_dictionary *file = nullptr;
    ASSERT_EQ(dictionary_read(SIMPLEPREFS_FILENAME, prefs, &file), 0);
    object *stored = nullptr;
    EXPECT_EQ(dictionary_getdictionary(file, gensym(LESSONCATALOGUE_KNOWNKEY), &stored), 0);
    EXPECT_TRUE(stored && dictionary_hasentry((t_dictionary *)stored, gensym("b")));
    // The dictionary found under the known key lies inside this one, so it must not be used after
    // this point.
    object_free(file);
}

TEST_F(LessonCatalogue, CoversComeFromTheImageCacheAndAMissingOneIsAbsent)
{
    const short cache = plixcache_getpath();
    ASSERT_NE(cache, 0);
    // The 13 by 7 size is distinctive, so the width read later shows that this very image was
    // loaded.
    t_jsurface *img = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 13, 7);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(jgraphics_image_surface_writepng(img, "lessoncover_test.png", cache, 72), 0);
    jgraphics_surface_destroy(img);
    write("covered.plixlesson", "{\"metadata\":{\"title\":\"Covered\"},\"files\":{\"coverimage\":\"lessoncover_test.png\"}}");
    write("bare.plixlesson", "{\"metadata\":{\"title\":\"Bare\"},\"files\":{\"coverimage\":\"nosuchcover.png\"}}");
    const short before = path_getdefault();
    scan();
    EXPECT_EQ(path_getdefault(), before) << "the default folder is put back";
    // Plain pointers are enough here because the catalogue keeps the entries alive until the next
    // scan.
    const LessonEntry *covered = nullptr, *bare = nullptr;
    for (const LessonRef &e : lessoncatalogue_lessons()) {
        if (!std::strcmp(e->title->s_name, "Covered"))
            covered = e.get();
        if (!std::strcmp(e->title->s_name, "Bare"))
            bare = e.get();
    }
    ASSERT_TRUE(covered && bare);
    ASSERT_NE(covered->surface, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(covered->surface), 13);
    EXPECT_EQ(bare->surface, nullptr);
    char full[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(cache, "lessoncover_test.png", full), 0);
    // The cache folder lies outside root, so TearDown would leave this image behind.
    fs::remove(full);
}

TEST_F(LessonCatalogue, StatesFromTheCalendarAndTheirWords)
{
    write("fresh.plixlesson", lesson_json("Fresh", "intro", 9, "f", ""));
    write("started.plixlesson", lesson_json("Started", "intro", 10, "s", ""));
    write("done.plixlesson", lesson_json("Done", "intro", 11, "dd", ""));
    scan();
    // Events are matched to a lesson by the full path of its file. They are added after the scan,
    // so the status has to be looked up when asked for rather than fixed during scanning.
    calendar_addevent((root + "/started.plixlesson").c_str(), "Started", gensym("lesson"), gensym("lesson"));
    calendar_addevent((root + "/done.plixlesson").c_str(), "Done", gensym("lesson"), gensym("lesson"));
    calendar_addevent((root + "/done.plixlesson").c_str(), "Done", gensym("lesson"), gensym("completed_lesson"));
    // Done has both a start and a completion event, and completion wins, giving state 2. The
    // answer is 1 when the calendar knows the lesson and 0 when it does not.
    struct { const char *title; long answer, state; } rows[] = {{"Fresh", 0, 0}, {"Started", 1, 1}, {"Done", 1, 2}};
    for (const auto &r : rows) {
        const LessonEntry *e = nullptr;
        for (const LessonRef &l : lessoncatalogue_lessons())
            if (!std::strcmp(l->title->s_name, r.title))
                e = l.get();
        ASSERT_NE(e, nullptr) << r.title;
        t_datetime d{};
        // Begins outside the valid states, so a call that left it unwritten for Fresh would fail
        // instead of passing as 0.
        long state = -1;
        EXPECT_EQ(lessoncatalogue_status(e, &d, &state), r.answer) << r.title;
        EXPECT_EQ(state, r.state) << r.title;
        // The date is filled only when an event was found; for Fresh the year stays 0.
        EXPECT_EQ(d.datetime_year != 0, r.answer == 1) << r.title;
    }
    // Values outside 0 to 3 are accepted: both 4 and -1 give empty words and the same colour as a
    // lesson not started.
    struct { long state; const char *words, *colour; } words[] = {
        {0, "Not Started", "lesson_todo"},      {1, "Started", "lesson_step_circle"},
        {2, "Completed", "calendar_success"},   {3, "In Progress", "lesson_inprogress"},
        {4, "", "lesson_todo"},                 {-1, "", "lesson_todo"}};
    for (const auto &w : words) {
        EXPECT_STREQ(lessoncatalogue_statetext(w.state), w.words);
        EXPECT_STREQ(lessoncatalogue_statecolourname(w.state)->s_name, w.colour);
    }
}

} // namespace
