// The activity calendar with a clock of the test's own, in a preferences folder of the test's own: day keys
// across midnight and daylight-saving dates, one event per file and type a day, age ranges and their order,
// day states, searching newest and oldest, the history kept across a restart, writes held until the queued
// write and then made once, stored entries that are no events refused, and the month grid against the C
// library's calendar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/prefs/prefs.h"
#include "browser/calendar/calendar.h"
#include "files/files.h"
#include "files/usage/usage.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "kernel/text/jsonwriter.h"
#include "postcapture.h"

namespace fs = std::filesystem;

namespace {

// The time the calendar takes as now. Tests assign it to jump over hours or days without waiting,
// and an event is recorded with the value it has at the moment of the call.
unsigned long long s_now = 0;
unsigned long long test_clock()
{
    return s_now;
}

// Turns a local date and time into system seconds. The hour defaults to noon, so a clock change of
// an hour cannot push a plain date into the neighbouring day.
unsigned long long at(int y, int m, int d, int h = 12, int mi = 0, int s = 0)
{
    t_datetime t{};
    t.datetime_year = (uint32_t)y;
    t.datetime_month = (uint32_t)m;
    t.datetime_day = (uint32_t)d;
    t.datetime_hour = (uint32_t)h;
    t.datetime_minute = (uint32_t)mi;
    t.datetime_second = (uint32_t)s;
    return systime_datetoseconds(&t);
}

// The buffer is ample for a key such as "2026-03-05", ten characters and the terminating null.
std::string key(unsigned long long secs)
{
    char b[32];
    calendar_daykey(secs, b, sizeof b);
    return b;
}

// Each test starts at noon on 10 March 2026 with an empty history in a new folder. The clock
// stands still unless the test moves it.
class Calendar : public ::testing::Test {
protected:
    std::string root, config, files, oldconfig;

    // calendar_init comes last because it reads the stored history: by then the preferences folder
    // must be the scratch one, and the test's clock must be in place.
    void SetUp() override
    {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        oldconfig = old ? old : "";
        const char *tmp = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(tmp && *tmp);
        fs::create_directories(tmp);
        std::string pattern = std::string(tmp) + "/calendar-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        config = root + "/config";
        files = root + "/files";
        fs::create_directories(config);
        fs::create_directories(files);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        calendar_reset();
        calendar_setclock(test_clock);
        s_now = at(2026, 3, 10);
        for (const char *n : {"a.plixpat", "b.plixpat", "lesson1.plixlesson", "lesson2.plixlesson"})
            std::ofstream(files + "/" + n) << "x";
        calendar_init();
    }
    void TearDown() override
    {
        // The events are dropped first, then the test's clock is taken out so that later tests in
        // the same process do not run on s_now.
        calendar_reset();
        calendar_setclock(nullptr);
        setenv("XDG_CONFIG_HOME", oldconfig.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string file(const char *n) const { return files + "/" + n; }
    // The kind comes before the type here so that the type can default to "JSON";
    // calendar_addevent takes them the other way round.
    void add(const char *n, const char *kind, const char *type = "JSON")
    {
        calendar_addevent(file(n).c_str(), n, gensym(type), gensym(kind));
    }
    // The calendar file, as the preferences folder holds it.
    std::string stored()
    {
        short prefs = 0;
        EXPECT_EQ(preferences_path(nullptr, 1, &prefs), 0);
        char name[MAX_PATH_CHARS] = {0}, native[MAX_PATH_CHARS] = {0};
        EXPECT_EQ(path_topathname(prefs, "", name), 0);
        EXPECT_EQ(path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT), 0);
        std::string n = native;
        while (n.size() > 1 && n.back() == '/')
            n.pop_back();
        // Guards the tests that write or delete this file: the path has to lie in the scratch
        // folder and not in the real preferences.
        EXPECT_NE(n.find(config), std::string::npos) << n;
        return n + "/" + CALENDAR_FILENAME;
    }
    static std::string read(const std::string &f)
    {
        std::ifstream in(f);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Walks the range by index until the calendar answers null, and joins the names with spaces in
    // the calendar's own order. An empty range gives "".
    std::string names(symbol *range)
    {
        std::string out;
        for (long i = 0;; i++) {
            const t_datedevent *e = calendar_getnthiteminrange(range, i);
            if (!e)
                break;
            out += std::string(out.empty() ? "" : " ") + e->name;
        }
        return out;
    }
};

} // namespace

TEST_F(Calendar, DayKeysFollowTheLocalDateAcrossMidnightAndDaylightSavingDates)
{
    // The first two cases are one second apart on either side of midnight and must give different
    // keys. The 02:30 cases fall on dates when American or European clocks change, where that hour
    // may be missing or occur twice; the date must hold whatever zone the test runs in.
    struct Case {
        unsigned long long secs;
        const char *key;
    } cases[] = {
        {at(2026, 3, 5, 23, 59, 59), "2026-03-05"}, {at(2026, 3, 6, 0, 0, 0), "2026-03-06"},
        {at(2026, 3, 8, 2, 30), "2026-03-08"},       {at(2026, 3, 29, 2, 30), "2026-03-29"},
        {at(2026, 10, 25, 2, 30), "2026-10-25"},     {at(2024, 2, 29, 0, 1), "2024-02-29"},
        {at(2009, 1, 1, 0, 0), "2009-01-01"},        {at(1999, 12, 31, 23, 59), "1999-12-31"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(key(c.secs), c.key);
    // Ranges count back whole local days, whatever the day's length: the day after a change of clocks.
    s_now = at(2026, 3, 30, 0, 30);
    add("a.plixpat", "document");
    s_now = at(2026, 3, 30, 23, 30);
    add("b.plixpat", "document");
    // At 00:10 the first event is 23 hours 40 minutes old and the second only 40 minutes, yet both
    // belong to yesterday: the date decides, not the hours elapsed.
    s_now = at(2026, 3, 31, 0, 10);
    EXPECT_EQ(names(gensym("yesterday")), "a.plixpat b.plixpat");
    EXPECT_EQ(calendar_numitemsinrange(gensym("today")), 0);
}

TEST_F(Calendar, OneEventPerFileAndTypeADayTheNewestLast)
{
    add("lesson1.plixlesson", "lesson", "lesson");
    add("a.plixpat", "document");
    s_now += 60;
    add("lesson1.plixlesson", "completed_lesson", "lesson");
    // The same file under another type is another event.
    add("a.plixpat", "project", "other");
    t_datetime today{};
    systime_secondstodate((unsigned long)s_now, &today);
    const t_datedevent **evs = nullptr;
    // Four additions leave three events. The completed lesson replaces the lesson begun a minute
    // earlier and moves behind a.plixpat, and the "other" event comes last.
    ASSERT_EQ(calendar_lookup(&today, &evs), 3);
    EXPECT_STREQ(evs[0]->name, "a.plixpat");
    EXPECT_STREQ(evs[1]->name, "lesson1.plixlesson");
    EXPECT_EQ(evs[1]->kind, gensym("completed_lesson"));
    // The replacing event brings its own time as well as its kind.
    EXPECT_EQ(evs[1]->time, s_now);
    EXPECT_EQ(evs[2]->type, gensym("other"));
    // Another day keeps its own.
    s_now += 86400;
    add("lesson1.plixlesson", "lesson", "lesson");
    // Three events from the first day and one from the next: the replacement works within a single
    // day only.
    EXPECT_EQ(calendar_eventcount(), 4);
    // A path that resolves to no folder is not recorded.
    calendar_addevent((files + "/nofolder/x.plixpat").c_str(), "x", gensym("JSON"), gensym("document"));
    calendar_addevent("", "x", gensym("JSON"), gensym("document"));
    // Neither the path in a missing folder nor the empty path has added to the four.
    EXPECT_EQ(calendar_eventcount(), 4);
}

TEST_F(Calendar, AgeRangesCountTheirDatesNewestFirst)
{
    // At 18:00 a clock change of an hour between the two dates cannot alter the date, so
    // subtracting multiples of 86400 lands on the intended day.
    const unsigned long long today = at(2026, 3, 30, 18);
    // Oldest first, so that the events are added in the order of their times.
    const int back[] = {30, 29, 14, 13, 7, 3, 2, 1, 0};
    for (int d : back) {
        s_now = today - (unsigned long long)d * 86400;
        // The file is named after its age in days, which lets the expected lists below be read as
        // ages.
        const std::string n = std::to_string(d);
        std::ofstream(files + "/" + n) << "x";
        calendar_addevent(file(n.c_str()).c_str(), n.c_str(), gensym("JSON"), gensym("document"));
    }
    s_now = today;
    // The ranges are not a partition. Day 7 counts in both "7daysago" and "last2weeks", which ends
    // at 13; "last30days" runs on from 14 to 29; day 30 is in neither "last30days" nor
    // "morethan30days". Within a range the smaller age, the newer event, comes first.
    struct Case {
        const char *range;
        long count;
        const char *items;
    } cases[] = {
        {"today", 1, "0"},          {"yesterday", 1, "1"},     {"2daysago", 1, "2"}, {"3daysago", 1, "3"},
        {"4daysago", 0, ""},        {"7daysago", 1, "7"},      {"last2weeks", 2, "7 13"},
        {"last30days", 2, "14 29"}, {"morethan30days", 0, ""}, {"tomorrow", 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(calendar_numitemsinrange(gensym(c.range)), c.count) << c.range;
        EXPECT_EQ(names(gensym(c.range)), c.items) << c.range;
    }
    // The range holds an item, so the null comes from the negative index.
    EXPECT_EQ(calendar_getnthiteminrange(gensym("today"), -1), nullptr);
}

TEST_F(Calendar, DayStatesAndToday)
{
    EXPECT_EQ(calendar_todayisspecial(), 0);
    add("a.plixpat", "document");
    EXPECT_EQ(calendar_todayisspecial(), 1);
    add("lesson1.plixlesson", "lesson", "lesson");
    add("lesson2.plixlesson", "completed_lesson", "lesson");
    // The day holds a document, a lesson begun and a lesson completed, and answers 2; the day
    // before holds nothing and answers 0.
    EXPECT_EQ(calendar_daystate(2026, 3, 10), 2);
    EXPECT_EQ(calendar_daystate(2026, 3, 9), 0);
    // One second past midnight is enough: yesterday's events no longer make today special.
    s_now = at(2026, 3, 11, 0, 0, 1);
    EXPECT_EQ(calendar_todayisspecial(), 0);
}

TEST_F(Calendar, SearchFindsTheNewestOrTheOldestDay)
{
    s_now = at(2025, 12, 31, 9);
    add("lesson1.plixlesson", "completed_lesson", "lesson");
    s_now = at(2026, 1, 2, 9);
    add("lesson1.plixlesson", "lesson", "lesson");
    s_now = at(2026, 2, 1, 9);
    add("lesson2.plixlesson", "lesson", "lesson");
    // With flags 0 the newest event is found, with 1 the oldest. With 2 the kind passed in is
    // looked for first: lesson1 gives its completion of 31 December although a newer event exists,
    // while lesson2 was never completed and falls back to its "lesson" event. The name "lesson1"
    // without its extension matches nothing.
    struct Case {
        const char *file;
        long flags;
        const char *kindin;
        long found;
        const char *kind;
        unsigned year, month, day;
    } cases[] = {
        {"lesson1.plixlesson", 0, nullptr, 1, "lesson", 2026, 1, 2},
        {"lesson1.plixlesson", 1, nullptr, 1, "completed_lesson", 2025, 12, 31},
        {"lesson1.plixlesson", 2, "completed_lesson", 1, "completed_lesson", 2025, 12, 31},
        {"lesson2.plixlesson", 2, "completed_lesson", 1, "lesson", 2026, 2, 1},
        {"lesson1.plixlesson", 0, nullptr, 1, "lesson", 2026, 1, 2},
        {"lesson1", 0, nullptr, 0, nullptr, 0, 0, 0},
    };
    for (const Case &c : cases) {
        t_datetime d{};
        // The year 77 and the kind "anything" are marks that a search must overwrite. In the last
        // case, where nothing is found, the date has to come back as zeros and the kind as null.
        d.datetime_year = 77;
        symbol *kind = c.kindin ? gensym(c.kindin) : gensym("anything");
        EXPECT_EQ(calendar_search(c.file, gensym("lesson"), c.flags, &d, &kind), c.found) << c.file << c.flags;
        EXPECT_EQ(kind, c.kind ? gensym(c.kind) : nullptr) << c.file << c.flags;
        EXPECT_EQ(d.datetime_year, c.year);
        EXPECT_EQ(d.datetime_month, c.month);
        EXPECT_EQ(d.datetime_day, c.day);
    }
    symbol *kind = nullptr;
    // The file was recorded under the type "lesson" only, so the same name under "JSON" is not
    // found. A null date is accepted.
    EXPECT_EQ(calendar_search("lesson1.plixlesson", gensym("JSON"), 0, nullptr, &kind), 0);
}

TEST_F(Calendar, HistoryIsKeptAcrossARestartAndWritesWaitForTheQueuedWrite)
{
    add("lesson1.plixlesson", "completed_lesson", "lesson");
    add("a.plixpat", "document");
    // Adding events only marks the history as changed; calendar_flush does the write that is
    // waiting.
    EXPECT_FALSE(fs::exists(stored())) << "written at once";
    calendar_flush();
    ASSERT_TRUE(fs::exists(stored()));
    const std::string first = read(stored());
    EXPECT_NE(first.find("\"timestring\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"2026-03-10\""), std::string::npos) << first;
    // A restart reads the history back with its times; the next addition keeps it.
    const unsigned long long then = s_now;
    // The reset empties the memory and calendar_init reads the file, so what is counted next has
    // been through the disk.
    calendar_reset();
    calendar_init();
    EXPECT_EQ(calendar_eventcount(), 2);
    s_now = at(2026, 3, 12);
    // The answer 2 depends on the completed lesson, so the kind has survived the restart too.
    EXPECT_EQ(calendar_daystate(2026, 3, 10), 2);
    add("b.plixpat", "project");
    calendar_flush();
    calendar_reset();
    calendar_init();
    // Two events read back and one added since: the second write kept the old history and did not
    // replace it with the new event alone.
    EXPECT_EQ(calendar_eventcount(), 3);
    t_datetime d{};
    systime_secondstodate((unsigned long)then, &d);
    const t_datedevent **evs = nullptr;
    // b.plixpat was added on the 12th, so the 10th still has its two events, in their original
    // order.
    ASSERT_EQ(calendar_lookup(&d, &evs), 2);
    EXPECT_EQ(evs[0]->time, then);
    EXPECT_STREQ(evs[1]->pathname, file("a.plixpat").c_str());
    // Nothing left to write: the file is not rewritten.
    fs::remove(stored());
    // With the file removed beforehand, a needless write would show as a new file.
    calendar_flush();
    EXPECT_FALSE(fs::exists(stored()));
}

TEST_F(Calendar, StoredEntriesThatAreNoEventsAreRefused)
{
    // Only "good" is a proper event. The others fail on letters after the digits, a number too
    // large for 64 bits, a pathname that is no string, a missing kind, a negative time, and a bare
    // number in place of an entry.
    std::ofstream(stored()) << R"({
 "2026-03-01": [
  {"timestring": "3855000000", "pathname": "/x/good.plixpat", "name": "good", "kind": "document", "type": "JSON"},
  {"timestring": "12abc", "pathname": "/x/a", "name": "a", "kind": "document", "type": "JSON"},
  {"timestring": "99999999999999999999999", "pathname": "/x/b", "name": "b", "kind": "document", "type": "JSON"},
  {"timestring": "3855000000", "pathname": 5, "name": "c", "kind": "document", "type": "JSON"},
  {"timestring": "3855000000", "pathname": "/x/d", "name": "d", "type": "JSON"},
  {"timestring": "-5", "pathname": "/x/e", "name": "e", "kind": "document", "type": "JSON"},
  7
 ],
 "2026-03-02": "no array"
})";
    // The capture must exist before calendar_init, which posts the message about refused entries
    // while reading.
    PostCapture posts;
    calendar_reset();
    calendar_init();
    EXPECT_EQ(calendar_eventcount(), 1);
    const std::string said = posts.text();
    // Six refused entries in the first array, and the second day, whose value is no array, counted
    // as one more.
    EXPECT_NE(said.find("7 entries"), std::string::npos) << said;
    // The event goes under its own time's day.
    const unsigned long long t = 3855000000ULL;
    t_datetime d{};
    // The date to look up is worked out from the event's time, not taken from the key it was
    // stored under.
    systime_secondstodate((unsigned long)t, &d);
    const t_datedevent **evs = nullptr;
    ASSERT_EQ(calendar_lookup(&d, &evs), 1);
    EXPECT_STREQ(evs[0]->name, "good");
}

TEST_F(Calendar, AFileThatCannotBeReadIsSetAsideBeforeTheNextWrite)
{
    // Cut off in the middle of an entry, so the whole file fails to parse, unlike a file with
    // single bad entries.
    const std::string garbage = "{\"2026-03-01\": [ {\"timestring\": ";
    std::ofstream(stored()) << garbage;
    PostCapture posts;
    calendar_reset();
    calendar_init();
    const std::string said = posts.text();
    EXPECT_NE(said.find("kept as plixcalendar.json.unreadable"), std::string::npos) << said;
    EXPECT_EQ(calendar_eventcount(), 0);
    add("a.plixpat", "document");
    calendar_flush();
    // The unreadable text is preserved exactly under the other name, while the normal file now
    // holds the new event. Without the renaming, this flush would have overwritten it.
    EXPECT_EQ(read(stored() + ".unreadable"), garbage);
    EXPECT_NE(read(stored()).find("a.plixpat"), std::string::npos);
}

TEST_F(Calendar, MonthGridMatchesTheCLibraryFrom2009To2030)
{
    for (long y = 2009; y <= 2030; y++) {
        for (long m = 1; m <= 12; m++) {
            std::tm first{};
            first.tm_year = (int)y - 1900;
            // std::tm counts years from 1900 and months from 0, so January 2009 is year 109, month
            // 0.
            first.tm_mon = (int)m - 1;
            first.tm_mday = 1;
            first.tm_hour = 12;
            // timegm and gmtime_r work in UTC, so the time zone of the machine cannot shift the
            // expected days.
            const std::time_t t = timegm(&first);
            std::tm back{};
            gmtime_r(&t, &back);
            // Day 0 of the next month is this month's last day; day 0 of this month the last month's.
            std::tm last{};
            last.tm_year = (int)y - 1900;
            // Without the -1 this is the following month. For December it is 12, which timegm
            // carries into January of the next year, and day 0 then gives 31 December.
            last.tm_mon = (int)m;
            last.tm_mday = 0;
            last.tm_hour = 12;
            std::tm prev = first;
            prev.tm_mday = 0;
            const std::time_t tl = timegm(&last), tp = timegm(&prev);
            std::tm lastb{}, prevb{};
            gmtime_r(&tl, &lastb);
            gmtime_r(&tp, &prevb);
            // Starts at -1, which is no valid answer, so an output that is not written fails the
            // comparison.
            long w = -1, p = -1, d = -1;
            // Gives the weekday of the 1st with Sunday as 0, the length of the month before, and
            // the length of the month itself.
            calendar_firstdayofmonth(y, m, &w, &p, &d);
            EXPECT_EQ(w, back.tm_wday) << y << "-" << m;
            EXPECT_EQ(d, lastb.tm_mday) << y << "-" << m;
            EXPECT_EQ(p, prevb.tm_mday) << y << "-" << m;
        }
    }
    long w = -1, p = -1, d = -1;
    // A month past 12 still gets an answer. 31 days fits January 2026, the month that follows
    // December 2025.
    calendar_firstdayofmonth(2025, 13, &w, &p, &d);
    EXPECT_EQ(d, 31);
    // Outputs that are not wanted may be null. 2100 is divisible by 100 but not by 400 and is no
    // leap year; 2000 is divisible by 400 and is one.
    calendar_firstdayofmonth(2100, 2, nullptr, nullptr, &d);
    EXPECT_EQ(d, 28);
    calendar_firstdayofmonth(2000, 2, nullptr, nullptr, &d);
    EXPECT_EQ(d, 29);
}

TEST_F(Calendar, AFileOpenedIsRecordedByKindAndALessonIsLeftToTheLessons)
{
    for (const char *n : {"c.plixhelp", "d.plixproj"})
        std::ofstream(files + "/" + n) << "x";
    struct Case {
        const char *file;
        t_fourcc type;
        const char *kind, *tag;
    };
    // The first two share the type code JSON but expect different kinds, so the type code alone
    // does not settle the kind. The tag is the type code as text, under which the event is
    // searched. A null kind marks the lesson, which opening the file must not record.
    const Case cases[] = {{"a.plixpat", PLIX_FOURCC('J', 'S', 'O', 'N'), "document", "JSON"},
                          {"c.plixhelp", PLIX_FOURCC('J', 'S', 'O', 'N'), "helpfile", "JSON"},
                          {"d.plixproj", PLIX_FOURCC('m', 'P', 'r', 'j'), "project", "mPrj"},
                          {"lesson1.plixlesson", PLIX_FOURCC('J', 'S', 'O', 'N'), nullptr, nullptr}};
    long expected = 0;
    for (const Case &c : cases) {
        short path = 0;
        char name[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname(file(c.file).c_str(), &path, name), 0) << c.file;
        // As every opening of a file reaches it.
        recent_add(name, path, c.type, 0);
        t_datetime date{};
        symbol *kind = nullptr;
        if (!c.kind) {
            // expected is not raised here, so the total after the loop would also reveal a lesson
            // filed under some other type.
            EXPECT_EQ(calendar_search(c.file, gensym("JSON"), 0, &date, &kind), 0) << c.file;
            continue;
        }
        expected++;
        ASSERT_EQ(calendar_search(c.file, gensym(c.tag), 0, &date, &kind), 1) << c.file;
        EXPECT_EQ(kind, gensym(c.kind)) << c.file;
        // The day of the test's clock as SetUp left it.
        EXPECT_EQ(date.datetime_day, 10u) << c.file;
    }
    EXPECT_EQ(calendar_eventcount(), expected);
    const t_datedevent **events = nullptr;
    // Year, month and day are enough to look up a day; the time fields stay 0.
    t_datetime today{};
    today.datetime_year = 2026;
    today.datetime_month = 3;
    today.datetime_day = 10;
    ASSERT_EQ(calendar_lookup(&today, &events), expected);
    EXPECT_STREQ(events[0]->name, "a.plixpat");
}
