// The calendar stream's groups with a clock of the test's own: each event under the first group holding its
// date (the date seven days ago under "7daysago", not "last2weeks"), the groups' ranges, newest group first,
// distinct events of one second both kept, nothing past 30 days, and the groups following the calendar.
#include <gtest/gtest.h>

#include "browser/calendar/calendar.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "ui/windows/calendar/CalendarStreamGroups.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace calendar_stream_tests {
namespace {

namespace fs = std::filesystem;

// The calendar's present moment; add moves it back for one event and then returns it to today.
unsigned long long s_now = 0;
unsigned long long test_clock()
{
    return s_now;
}

// Seconds for a full hour of a date; minutes and seconds stay zero.
unsigned long long at(int y, int m, int d, int h)
{
    t_datetime t{};
    t.datetime_year = (uint32_t)y;
    t.datetime_month = (uint32_t)m;
    t.datetime_day = (uint32_t)d;
    t.datetime_hour = (uint32_t)h;
    return systime_datetoseconds(&t);
}

// Starts each test with an empty folder and a calendar whose clock stands at today. The groups are
// not part of the fixture: each test makes its own and decides when to rebuild them.
class CalendarStream : public ::testing::Test {
protected:
    std::string root, oldconfig;
    // Noon leaves room on both sides, so an event can be put at 1 or 23 o'clock without leaving
    // its date. The value is set when the fixture is constructed, before SetUp copies it to the
    // clock.
    const unsigned long long today = at(2026, 3, 31, 12);
    void SetUp() override
    {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        oldconfig = old ? old : "";
        const char *tmp = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(tmp && *tmp);
        fs::create_directories(tmp);
        std::string pattern = std::string(tmp) + "/calendarstream-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root + "/config");
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        // The earlier calendar is dropped first, then the clock is set, and calendar_init comes
        // last, so that it begins with the test's time and config folder.
        calendar_reset();
        calendar_setclock(test_clock);
        s_now = today;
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
    /* An event of the file days before today (at the given hour). */
    void add(const char *name, long daysBack, int hour = 12)
    {
        const std::string path = root + "/" + name;
        std::ofstream(path) << "x";
        // One day back at hour 23 is today - 86400 + 11 * 3600, which is 30 March at 23:00. For an
        // hour before 12 the difference is negative and wraps when cast to unsigned; the sum wraps
        // back, so hour 1 comes out 39600 seconds before noon.
        s_now = today - (unsigned long long)daysBack * 86400 + (unsigned long long)(hour - 12) * 3600;
        calendar_addevent(path.c_str(), name, gensym("JSON"), gensym("document"));
        // The clock returns to today before any groups are built, since their ranges are counted
        // from the present and not from the event.
        s_now = today;
    }
    /* The groups as "group: names" lines, empty groups left out. */
    static std::vector<std::string> lines(const CalendarStreamGroups &g)
    {
        // Walks the groups by index, so the order of the result also checks the order of the
        // groups. Within a line the names stand in the order the group holds them.
        std::vector<std::string> out;
        for (int i = 0; i < CalendarStreamGroups::count; i++) {
            if (g.group(i).empty())
                continue;
            std::string l = CalendarStreamGroups::groupSymbol(i)->s_name + std::string(":");
            for (const CalendarStreamItem &e : g.group(i))
                l += " " + e.name;
            out.push_back(l);
        }
        return out;
    }
};

// The day counts sit on the edges of the ranges: 7 has its own group, 8 and 13 fall in the two
// weeks, 14 and 29 in the thirty days, and 40 in none. The event at 23:00 is just 13 hours old but
// belongs to yesterday, so dates decide and not elapsed hours. Within a group newer days come
// first, while one day's events run from early to late: morning before noon.
TEST_F(CalendarStream, EachEventStandsUnderTheFirstGroupHoldingItsDate)
{
    add("old.plixpat", 40);
    add("month.plixpat", 29);
    add("fortnight.plixpat", 14);
    add("week2.plixpat", 13);
    add("week.plixpat", 8);
    add("seven.plixpat", 7);
    add("three.plixpat", 3);
    add("yesterday.plixpat", 1, 23);
    add("morning.plixpat", 0, 1);
    add("noon.plixpat", 0);
    CalendarStreamGroups g;
    g.rebuild();
    EXPECT_EQ(lines(g), (std::vector<std::string>{"today: morning.plixpat noon.plixpat", "yesterday: yesterday.plixpat",
                                                  "3daysago: three.plixpat", "7daysago: seven.plixpat",
                                                  "last2weeks: week.plixpat week2.plixpat",
                                                  "last30days: fortnight.plixpat month.plixpat"}));
    // The lines above leave out empty groups, so this asks directly that the 40-day-old event did
    // not land in the last group.
    EXPECT_TRUE(g.group(CalendarStreamGroups::groupIndex(gensym("morethan30days"))).empty());
}

// All three calls use the same noon, so a store keyed by time alone would lose an event. Recording
// a.plixpat again moves it behind b.plixpat.
TEST_F(CalendarStream, DistinctEventsOfOneSecondBothStay)
{
    add("a.plixpat", 0);
    add("b.plixpat", 0);
    add("a.plixpat", 0); // the same file again the same day: the calendar keeps the later one only
    CalendarStreamGroups g;
    g.rebuild();
    EXPECT_EQ(lines(g), (std::vector<std::string>{"today: b.plixpat a.plixpat"}));
}

// A group set keeps what it found at its last rebuild, so whoever shows it has to rebuild after
// the calendar changes.
TEST_F(CalendarStream, RebuildingFollowsTheCalendar)
{
    CalendarStreamGroups g;
    g.rebuild();
    EXPECT_TRUE(lines(g).empty());
    add("later.plixpat", 2);
    EXPECT_TRUE(lines(g).empty()); // copies: nothing moves until the groups are built again
    g.rebuild();
    EXPECT_EQ(lines(g), (std::vector<std::string>{"2daysago: later.plixpat"}));
}

// These lookups are static and need no calendar, so the test does without the fixture.
TEST(CalendarStreamNames, GroupsHaveTheirSymbolsAndEnglishNamesInOrder)
{
    const char *symbols[] = {"today",    "yesterday", "2daysago",   "3daysago",   "4daysago",      "5daysago",
                             "6daysago", "7daysago",  "last2weeks", "last30days", "morethan30days"};
    const char *names[] = {"Today",      "Yesterday",  "2 Days Ago",   "3 Days Ago",       "4 Days Ago", "5 Days Ago",
                           "6 Days Ago", "7 Days Ago", "Last 2 Weeks", "Last 30 Days", "More Than 30 Days"};
    // The tables have eleven entries each, and the loop runs to the class's own count. A new group
    // therefore needs an entry in both, or the loop reads past their ends. Index to symbol and
    // symbol to index are checked as inverses; comparing symbols by pointer works because gensym
    // gives the same symbol for the same name.
    for (int i = 0; i < CalendarStreamGroups::count; i++) {
        EXPECT_EQ(CalendarStreamGroups::groupSymbol(i), gensym(symbols[i]));
        EXPECT_EQ(CalendarStreamGroups::groupIndex(gensym(symbols[i])), i);
        EXPECT_STREQ(CalendarStreamGroups::displayName(i), names[i]);
    }
    // An unknown name gives -1, and index 11, one past the last group, gives null, so callers can
    // test for either.
    EXPECT_EQ(CalendarStreamGroups::groupIndex(gensym("tomorrow")), -1);
    EXPECT_EQ(CalendarStreamGroups::groupSymbol(11), nullptr);
}

} // namespace
} // namespace calendar_stream_tests
