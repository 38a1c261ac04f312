// Lesson files read into lessons: the defaults of missing keys, the levels, times in milliseconds and as
// "m:s:cs" (malformed ones posted as errors naming the step), the steps' ranges, pages read only without a
// movie, the topic index (a freed lesson leaves it); the state from the activity calendar, and in progress while
// the lesson is open (the sidebar's catalogue reads it so too); the drawer, window and panel layout arithmetic; the
// scrubber's value at a press.
#include <gtest/gtest.h>

#include "browser/calendar/calendar.h"
#include "browser/lessons/lesson.h"
#include "browser/lessons/lessoncatalogue.h"
#include "browser/lessons/lessondesc.h"
#include "browser/lessons/lessonwindow.h"
#include "browser/lessons/scrubber.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "files/files.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "kernel/text/jsonwriter.h"
#include "postcapture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

t_lesson *from_json(const std::string &json, const char *name = "fixture.plixlesson")
{
    t_dictionary *d = dictionary_fromjson(json.c_str());
    EXPECT_NE(d, nullptr) << json;
    if (!d)
        return nullptr;
    return lesson_fromdictionary_new(d, name, 0);
}

TEST(LessonReading, MissingKeysTakeTheirDefaults)
{
    t_lesson *x = from_json("{}");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->l_level, 0);
    EXPECT_EQ(x->l_sequence, 0);
    EXPECT_EQ(x->l_estimatedtime, 0);
    EXPECT_STREQ(x->l_description, "");
    EXPECT_STREQ(x->l_id->s_name, "");
    EXPECT_STREQ(x->l_title->s_name, "");
    EXPECT_EQ(x->l_startpatcher, nullptr);
    EXPECT_EQ(x->l_endpatcher, nullptr);
    EXPECT_EQ(x->l_coverimage, nullptr);
    EXPECT_EQ(x->l_hasmovie, 0);
    EXPECT_EQ(x->l_stepcount, 0);
    EXPECT_EQ(x->l_steps, nullptr);
    lesson_release(x);
}

TEST(LessonReading, MetadataAndFiles)
{
    t_lesson *x = from_json(R"({"metadata": {"title": "First", "estimated_time": 12, "description": "two words",
        "level": "advanced", "sequence": 4, "id": "first.id", "minwidth": 300, "maxwidth": 450},
        "files": {"start_patcher": "s.plixpat", "end_patcher": "e.plixpat", "coverimage": "c.png",
        "html": "pages", "htmlintro": "intro.html"}})");
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->l_title->s_name, "First");
    EXPECT_EQ(x->l_estimatedtime, 12);
    EXPECT_STREQ(x->l_description, "two words");
    EXPECT_EQ(x->l_level, 2);
    EXPECT_EQ(x->l_sequence, 4);
    EXPECT_STREQ(x->l_id->s_name, "first.id");
    EXPECT_EQ(x->l_minwidth, 300);
    EXPECT_EQ(x->l_maxwidth, 450);
    ASSERT_NE(x->l_startpatcher, nullptr);
    EXPECT_STREQ(x->l_startpatcher->s_name, "s.plixpat");
    ASSERT_NE(x->l_endpatcher, nullptr);
    EXPECT_STREQ(x->l_endpatcher->s_name, "e.plixpat");
    ASSERT_NE(x->l_coverimage, nullptr);
    EXPECT_STREQ(x->l_htmlfolder->s_name, "pages");
    EXPECT_STREQ(x->l_htmlintro->s_name, "intro.html");
    lesson_release(x);
}

TEST(LessonReading, Levels)
{
    const struct {
        const char *level;
        long expected;
    } cases[] = {{"\"intro\"", 0}, {"\"intermediate\"", 1}, {"\"advanced\"", 2}, {"\"beginner\"", 0},
                 {"3", 0}, {"\"Advanced\"", 0}};
    for (const auto &c : cases) {
        t_lesson *x = from_json(std::string("{\"metadata\": {\"level\": ") + c.level + "}}");
        ASSERT_NE(x, nullptr) << c.level;
        EXPECT_EQ(x->l_level, c.expected) << c.level;
        lesson_release(x);
    }
}

TEST(LessonReading, TimeTexts)
{
    const struct {
        const char *text;
        double ms;
        long malformed;
    } cases[] = {{"0:10:50", 10500, 0}, {"1:00:00", 60000, 0}, {"2:3:4", 123040, 0}, {"0:0:0", 0, 0},
                 {"0:10", 10000, 1}, {"abc", 0, 1}, {"1:x:5", 60000, 1}, {"1:2:3:4", 62030, 1},
                 {"-1:0:0", -60000, 1}, {"", 0, 1}, {"99999999999:0:0", 0, 1}, {"1:2:3 ", 62030, 1}};
    for (const auto &c : cases) {
        long bad = -1;
        EXPECT_EQ(lesson_parsetime(c.text, &bad), c.ms) << c.text;
        EXPECT_EQ(bad, c.malformed) << c.text;
    }
}

TEST(LessonReading, StepsTakeTheirRangesFromTheNextStart)
{
    t_lesson *x = from_json(R"({"files": {"movie": "m.mov"}, "steps": [
        {"start": 0, "description": "first", "name": "ignored.html"},
        {"start": "0:10:50", "comment": "look", "number": 7},
        {"start": 20000}]})");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->l_stepcount, 3);
    EXPECT_EQ(x->l_hasmovie, 1);
    const double ranges[3][2] = {{0, 10500}, {10500, 20000}, {20000, -1}};
    const long numbers[3] = {1, 7, 3};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(x->l_steps[i].start, ranges[i][0]) << i;
        EXPECT_EQ(x->l_steps[i].stop, ranges[i][1]) << i;
        EXPECT_EQ(x->l_steps[i].number, numbers[i]) << i;
        EXPECT_STREQ(x->l_steps[i].page->s_name, "") << "a movie lesson reads no pages";
    }
    EXPECT_STREQ(x->l_steps[0].description, "first");
    EXPECT_STREQ(x->l_steps[1].comment, "look");
    EXPECT_STREQ(x->l_steps[2].description, "");
    lesson_release(x);
}

TEST(LessonReading, AnExplicitStopStaysAndPagesAreReadWithoutAMovie)
{
    t_lesson *x = from_json(R"({"steps": [{"start": 5000, "stop": 9000.5, "name": "a.html"},
        {"start": 1000, "name": "b.html"}, {"start": 2000, "stop": "0:03:00"}]})");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->l_stepcount, 3);
    EXPECT_EQ(x->l_steps[0].stop, 9000.5);
    EXPECT_EQ(x->l_steps[1].stop, 2000);
    EXPECT_EQ(x->l_steps[2].stop, 3000);
    EXPECT_STREQ(x->l_steps[0].page->s_name, "a.html");
    EXPECT_STREQ(x->l_steps[1].page->s_name, "b.html");
    lesson_release(x);
}

TEST(LessonReading, AMalformedTimeIsAnErrorNamingTheStep)
{
    PostCapture capture;
    t_lesson *x = from_json(R"({"steps": [{"start": 0}, {"start": "ten seconds"}]})", "bad.plixlesson");
    ASSERT_NE(x, nullptr);
    const std::string posted = capture.text();
    EXPECT_NE(posted.find("lesson bad.plixlesson: step 2"), std::string::npos) << posted;
    EXPECT_NE(posted.find("ten seconds"), std::string::npos) << posted;
    EXPECT_EQ(x->l_steps[1].start, 0);
    EXPECT_EQ(x->l_steps[0].stop, 0);
    lesson_release(x);
}

TEST(LessonReading, StepsThatAreNoDictionariesAreLeftEmpty)
{
    PostCapture capture;
    t_lesson *x = from_json(R"({"steps": [1, "two", {"start": 3}]})");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->l_stepcount, 3);
    EXPECT_EQ(x->l_steps[0].start, 0);
    EXPECT_EQ(x->l_steps[2].start, 3);
    EXPECT_EQ(x->l_steps[2].stop, -1);
    const std::string posted = capture.text();
    EXPECT_NE(posted.find("step 1 is not a dictionary"), std::string::npos) << posted;
    lesson_release(x);
}

TEST(LessonReading, NamesOfTheLessonsFilesStayInItsFolder)
{
    const struct {
        const char *name;
        long inside;
    } cases[] = {{"step1.html", 1}, {"pages/step1.html", 1}, {"a..b.html", 1}, {"..html", 1},
                 {"", 0}, {"/etc/passwd", 0}, {"../up.html", 0}, {"pages/../../up.html", 0}, {"pages/..", 0},
                 {"..", 0}, {"Computer:/x.html", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(lesson_isrelativename(c.name), c.inside) << c.name;
}

TEST(LessonReading, DrawerWidthsAreBounded)
{
    t_lesson *x = from_json(R"({"metadata": {"minwidth": 1e300, "maxwidth": -5}})");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->l_minwidth, LESSON_MAXDRAWERWIDTH);
    EXPECT_EQ(x->l_maxwidth, 0);
    lesson_release(x);
}

TEST(LessonTopics, TheIndexHoldsLiveLessonsOnly)
{
    const long before = lesson_count();
    t_lesson *a = from_json(R"({"metadata": {"topics": ["zeta-t", "alpha-t", "zeta-t"]}})");
    t_lesson *b = from_json(R"({"metadata": {"topics": ["beta-t"]}})");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(lesson_count(), before + 2);
    EXPECT_EQ(lesson_hastopic(a, gensym("zeta-t")), 1);
    EXPECT_EQ(lesson_hastopic(a, gensym("beta-t")), 0);
    EXPECT_EQ(lesson_hastopic(a, gensym("no-such-topic")), 0);
    long n = 0;
    symbol **topics = nullptr;
    lesson_gettopics(&n, &topics);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(topics[0]->s_name, "alpha-t");
    EXPECT_STREQ(topics[1]->s_name, "beta-t");
    EXPECT_STREQ(topics[2]->s_name, "zeta-t");
    sysmem_freeptr(topics);
    lesson_retain(a); // a window's reference keeps it while the catalogue lets go
    lesson_release(a);
    EXPECT_EQ(lesson_hastopic(a, gensym("alpha-t")), 1);
    lesson_release(a);
    lesson_gettopics(&n, &topics);
    ASSERT_EQ(n, 1) << "the freed lesson's topics are gone";
    EXPECT_STREQ(topics[0]->s_name, "beta-t");
    sysmem_freeptr(topics);
    lesson_release(b);
    EXPECT_EQ(lesson_count(), before);
}

TEST(LessonDrawer, Widths)
{
    EXPECT_EQ(lesson_defaultdrawerwidth(1440), 500);
    EXPECT_EQ(lesson_defaultdrawerwidth(1024), 389);
    const struct {
        double user, view;
        long min, max, width;
        double shortfall;
    } cases[] = {
        {1440, 840, 0, 300, 300, 0},   // 600 available: the maximum
        {1440, 1190, 0, 300, 500, 0},  // 250 available: the default
        {1024, 424, 0, 0, 389, 0},
        {1024, 824, 450, 0, 450, 250}, // 200 available: the minimum, the view gives up 250
        {1024, 424, 450, 0, 389, 0},   // 600 available: the minimum fits
    };
    for (const auto &c : cases) {
        double shortfall = -1;
        EXPECT_EQ(lesson_drawerwidth(c.user, c.view, c.min, c.max, &shortfall), c.width) << c.user << " " << c.view;
        EXPECT_EQ(shortfall, c.shortfall) << c.user << " " << c.view;
    }
}

TEST(LessonWindowLayout, MovieAndPageContent)
{
    t_lessonlayout L;
    lessonwindow_layout(300, 500, 1, 1280, 720, &L);
    EXPECT_DOUBLE_EQ(L.content.height, 168.75);
    EXPECT_DOUBLE_EQ(L.content.width, 300);
    EXPECT_DOUBLE_EQ(L.steplabel.y, 36 + 168.75);
    lessonwindow_layout(300, 250, 1, 1280, 720, &L);
    EXPECT_DOUBLE_EQ(L.content.height, 116);
    EXPECT_DOUBLE_EQ(L.content.width, 206);
    lessonwindow_layout(250, 600, 0, 0, 0, &L); // pages: 640 x 800
    EXPECT_DOUBLE_EQ(L.content.height, 312.5);
    EXPECT_DOUBLE_EQ(L.content.width, 250);
    lessonwindow_layout(250, 400, 0, 0, 0, &L); // too little room below: the page keeps the whole width
    EXPECT_DOUBLE_EQ(L.content.height, 266);
    EXPECT_DOUBLE_EQ(L.content.width, 250);
    const double y2 = 36 + 266 + 24;
    const struct {
        t_rect got, want;
    } rects[] = {{L.title, {0, 0, 250, 36}},
                 {L.steplabel, {0, 302, 125, 24}},
                 {L.time, {125, 302, 125, 24}},
                 {L.scrubber, {100, y2 + 8, 50, 27}},
                 {L.previous, {14.5, y2 + 11, 21, 21}},
                 {L.next, {250 - 85.5, y2 + 11, 21, 21}},
                 {L.replay, {250 - 35.5, y2 + 11, 21, 21}},
                 {L.play, {50, y2, 42, 42}},
                 {L.comment, {0, y2 + 50, 250, 400 - (y2 + 50)}}};
    for (size_t i = 0; i < sizeof rects / sizeof rects[0]; i++) {
        EXPECT_DOUBLE_EQ(rects[i].got.x, rects[i].want.x) << i;
        EXPECT_DOUBLE_EQ(rects[i].got.y, rects[i].want.y) << i;
        EXPECT_DOUBLE_EQ(rects[i].got.width, rects[i].want.width) << i;
        EXPECT_DOUBLE_EQ(rects[i].got.height, rects[i].want.height) << i;
    }
}

TEST(LessonPanelLayout, SizesAndPositions)
{
    const struct {
        long step;
        double iw, ih;
        long lines;
        double lh, w, h;
    } sizes[] = {{1, 0, 0, 1, 15, 220, 62},   {3, 0, 0, 4, 14, 220, 102}, {1000, 50, 50, 9, 20, 385, 142},
                 {-1, 0, 0, 0, 0, 20, 46},    {-1, 200, 90, 0, 0, 220, 136}};
    for (const auto &c : sizes) {
        double w = 0, h = 0;
        lessondesc_size(c.step, c.iw, c.ih, c.lines, c.lh, &w, &h);
        EXPECT_EQ(w, c.w) << c.step;
        EXPECT_EQ(h, c.h) << c.step;
    }
    double x = 0, y = 0;
    lessondesc_position(-1, 100, 50, 400, 220, 20, 10, &x, &y);
    EXPECT_EQ(x, 390);
    EXPECT_EQ(y, 80);
    lessondesc_position(2, 100, 50, 400, 220, 20, 10, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 60);
    // dragged 30 right and 40 down from there, beside a view 100, 50, 800 wide: the next panel follows
    double ux = 0, uy = 0;
    lessondesc_draggedorigin(330, 100, 220, 100, 50, 800, &ux, &uy);
    EXPECT_EQ(ux, -350);
    EXPECT_EQ(uy, 50);
    lessondesc_position(3, 100, 50, 800, 220, ux, uy, &x, &y);
    EXPECT_EQ(x, 330);
    EXPECT_EQ(y, 100);
}

TEST(LessonScrubber, ValueAtAPress)
{
    const struct {
        double x, width, value;
    } cases[] = {{0, 207, 0}, {3.5, 207, 0}, {103.5, 207, 0.5}, {203.5, 207, 1}, {500, 207, 1}, {-5, 207, 0},
                 {2, 5, 0}, {4, 5, 1}, {NAN, 207, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(scrubber_valueat(c.x, c.width), c.value) << c.x << " in " << c.width;
}

} // namespace

namespace {

unsigned long long s_now = 0;
unsigned long long lesson_test_clock()
{
    return s_now;
}

unsigned long long day(int d)
{
    t_datetime t{};
    t.datetime_year = 2026;
    t.datetime_month = 3;
    t.datetime_day = (uint32_t)d;
    t.datetime_hour = 12;
    return systime_datetoseconds(&t);
}

// A lesson's state from the activity calendar (in a settings folder of the test's own, with a clock of its
// own): not started, started (the oldest day it was opened), completed (the newest completion); every event
// recorded is told by the headmaster.
class LessonState : public ::testing::Test {
protected:
    std::string root, oldconfig;
    void SetUp() override
    {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        oldconfig = old ? old : "";
        const char *tmp = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(tmp && *tmp);
        fs::create_directories(tmp);
        std::string pattern = std::string(tmp) + "/lessonstate-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root + "/config");
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        calendar_reset();
        calendar_setclock(lesson_test_clock);
        calendar_init();
    }
    void TearDown() override
    {
        calendar_reset();
        calendar_setclock(nullptr);
        setenv("XDG_CONFIG_HOME", oldconfig.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

long s_told = 0;
void *headmaster_client_notify(object *, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("lesson_status_changed"))
        s_told++;
    return nullptr;
}

TEST_F(LessonState, FromTheCalendar)
{
    std::ofstream(root + "/state.plixlesson") << "{}";
    short path = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((root + "/state.plixlesson").c_str(), &path, name), 0);
    t_lesson *x = lesson_open("state.plixlesson", path, 0);
    ASSERT_NE(x, nullptr);
    static plixclass *client = nullptr;
    if (!client) {
        client = class_new("lessonstate_client", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
        class_addmethod(client, PLIX_METHOD(headmaster_client_notify), "notify", A_CANT, 0);
        class_register(gensym("nobox"), client);
    }
    object *c = (object *)object_alloc(client);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(object_attach_byptr_register(c, lesson_getheadmaster(), gensym("nobox")), nullptr);
    s_told = 0;
    long state = -1;
    t_datetime date{};
    EXPECT_EQ(lesson_status(x, &date, &state), 0);
    EXPECT_EQ(state, 0);
    const struct {
        int day;
        long completed, state, shownday;
    } steps[] = {{3, 0, 1, 3}, {5, 0, 1, 3}, {7, 1, 2, 7}, {9, 0, 2, 7}, {11, 1, 2, 11}};
    for (const auto &s : steps) {
        s_now = day(s.day);
        lesson_addevent(x, s.completed);
        EXPECT_EQ(lesson_status(x, &date, &state), 1) << s.day;
        EXPECT_EQ(state, s.state) << s.day;
        EXPECT_EQ((long)date.datetime_day, s.shownday) << s.day;
    }
    EXPECT_EQ(s_told, 5);
    object_detach_byptr(c, lesson_getheadmaster());
    object_free(c);
    lesson_release(x);
}

// What the catalogue's entry of the open lesson's file reads whenever the headmaster tells of a change.
const LessonEntry *s_entry = nullptr;
std::vector<long> s_entrystates;
void *catalogue_client_notify(object *, symbol *, symbol *msg, void *, void *)
{
    long state = -1;
    if (msg == gensym("lesson_status_changed") && s_entry) {
        lessoncatalogue_status(s_entry, nullptr, &state);
        s_entrystates.push_back(state);
    }
    return nullptr;
}

// An open lesson is in progress, for the lesson and for the catalogue's entry of its file alike (no date), and
// the headmaster tells of it once the work patcher is there; closing the work patcher leaves it started.
TEST_F(LessonState, InProgressWhileTheWorkPatcherIsOpen)
{
    std::ofstream(root + "/open.plixlesson")
        << R"({"metadata": {"title": "Open"}, "files": {"start_patcher": "openstart.plixpat", "movie": "m.mov"}})";
    std::ofstream(root + "/openstart.plixpat") << R"({"patcher": {"rect": [40, 40, 300, 200], "boxes": []}})";
    short path = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((root + "/open.plixlesson").c_str(), &path, name), 0);
    const LessonRef entry = lessoncatalogue_readfile("open.plixlesson", path);
    ASSERT_NE(entry, nullptr);
    static plixclass *client = nullptr;
    if (!client) {
        client = class_new("lessonstate_catalogueclient", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
        class_addmethod(client, PLIX_METHOD(catalogue_client_notify), "notify", A_CANT, 0);
        class_register(gensym("nobox"), client);
    }
    object *c = (object *)object_alloc(client);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(object_attach_byptr_register(c, lesson_getheadmaster(), gensym("nobox")), nullptr);
    s_entry = entry.get();
    s_entrystates.clear();

    t_lesson *x = lesson_open("open.plixlesson", path, 1);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->l_workpatcher, nullptr) << "the start patcher did not open";
    long state = -1;
    t_datetime date{};
    EXPECT_EQ(lesson_status(x, &date, &state), 0);
    EXPECT_EQ(state, 3);
    date.datetime_year = 1;
    EXPECT_EQ(lessoncatalogue_status(entry.get(), &date, &state), 0);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(date.datetime_year, 0u) << "an open lesson reports no date";
    EXPECT_STREQ(lessoncatalogue_statetext(state), "In Progress");
    ASSERT_FALSE(s_entrystates.empty());
    EXPECT_EQ(s_entrystates.back(), 3) << "the last notice of the open came before the work patcher was there";

    s_entrystates.clear();
    object_free(x->l_workpatcher);
    EXPECT_EQ(x->l_workpatcher, nullptr);
    EXPECT_EQ(lessoncatalogue_status(entry.get(), &date, &state), 1);
    EXPECT_EQ(state, 1) << "a closed lesson that was opened is started";
    ASSERT_FALSE(s_entrystates.empty());
    EXPECT_EQ(s_entrystates.back(), 1);

    s_entry = nullptr;
    object_detach_byptr(c, lesson_getheadmaster());
    object_free(c);
    lesson_release(x);
}

TEST(LessonOpen, AFileThatIsNoDictionaryIsRefusedByName)
{
    PostCapture capture;
    EXPECT_EQ(lesson_open("no_such_lesson_file.plixlesson", 0, 1), nullptr);
    const std::string posted = capture.text();
    EXPECT_NE(posted.find("lesson no_such_lesson_file.plixlesson: can't open"), std::string::npos) << posted;
}

} // namespace
