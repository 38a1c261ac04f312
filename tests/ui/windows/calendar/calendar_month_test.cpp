// The calendar popup's month grid as arithmetic: every cell of every month from January 2009 to December 2030,
// with Sunday and with Monday first, against the C library's calendar; the cells of the sample months; the
// cell a point hits; how far the arrows step. And a day's menu: its groups in order, their items numbered
// across the groups, a completed lesson's item marked, a day without events giving none.
#include <gtest/gtest.h>

#include "browser/calendar/calendar.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "ui/windows/calendar/CalendarMonth.h"
#include "ui/windows/calendar/calendarwindow.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace calendar_month_tests {
namespace {

namespace fs = std::filesystem;

using calendar_month::Day;

/* The C library's answer: the date days after the first of the month (negative: before it). */
Day libc_day(long year, long month, long offset)
{
    // mktime normalises fields that lie outside their range, so tm_mday may be zero, negative or
    // past the month's end. For March 2012 and an offset of -4, tm_mday is -3, which counts back
    // from 1 March to 26 February.
    std::tm t{};
    t.tm_year = (int)(year - 1900);
    t.tm_mon = (int)(month - 1);
    t.tm_mday = (int)(1 + offset);
    // Noon with tm_isdst at -1 lets the library decide on daylight saving. An hour's shift then
    // stays within the same date, while from midnight it could land on the day before.
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t);
    // mktime has rewritten the fields, so the year and month are turned back into calendar numbers
    // here. A cell counts as in the month when both month and year still equal the ones asked for.
    return {t.tm_year + 1900L, t.tm_mon + 1L, (long)t.tm_mday, t.tm_mon + 1L == month && t.tm_year + 1900L == year};
}

// The weekday of the month's first day, counted from Sunday as 0 to Saturday as 6. mktime ignores
// tm_wday on the way in and fills it from the date.
long libc_weekday(long year, long month)
{
    std::tm t{};
    t.tm_year = (int)(year - 1900);
    t.tm_mon = (int)(month - 1);
    t.tm_mday = 1;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t);
    return t.tm_wday;
}

// Every expected value is derived from the C library, so the grid's own arithmetic is not repeated
// here. The only arithmetic of the test's own is turning a weekday into a column.
TEST(CalendarMonthGrid, EveryCellOfEveryMonthMatchesTheCLibraryWithEitherFirstWeekday)
{
    // 1 stands for weeks that begin on Sunday, 2 for weeks that begin on Monday.
    for (long firstWeekday : {1L, 2L}) {
        for (long y = 2009; y <= 2030; y++) {
            for (long m = 1; m <= 12; m++) {
                const long w = libc_weekday(y, m);
                // With Monday first each weekday moves one column left and Sunday wraps to the
                // last. February 2026 begins on a Sunday, so w is 0 and (0 + 6) % 7 gives column
                // 6; a Monday gives (1 + 6) % 7 = 0.
                const long first = firstWeekday == 2 ? (w + 6) % 7 : w;
                // The first column is checked before the cells because an error in it would shift
                // the whole month. ASSERT ends the test at the first mismatch instead of reporting
                // thousands of cells that follow from it.
                ASSERT_EQ(calendar_month::firstCell(y, m, firstWeekday), first) << y << "-" << m;
                for (int c = 0; c < calendar_month::cells; c++) {
                    // Cell c lies c - first days from the first of the month, so the cells before
                    // the first day have a negative offset. With first at 4, cell 0 is four days
                    // before and cell 35 is 31 days after.
                    const Day want = libc_day(y, m, c - first);
                    const Day got = calendar_month::cellDay(y, m, c, firstWeekday);
                    ASSERT_EQ(got.year, want.year) << y << "-" << m << " cell " << c << " first " << firstWeekday;
                    ASSERT_EQ(got.month, want.month) << y << "-" << m << " cell " << c << " first " << firstWeekday;
                    ASSERT_EQ(got.day, want.day) << y << "-" << m << " cell " << c << " first " << firstWeekday;
                    ASSERT_EQ(got.inMonth, want.inMonth) << y << "-" << m << " cell " << c;
                }
            }
        }
    }
}

// These dates are written out by hand, so they hold the grid to fixed answers even if the library
// and the grid should agree on a wrong one.
TEST(CalendarMonthGrid, SampleMonthsPlaceTheirDays)
{
    struct Case {
        long year, month, firstWeekday;
        int cell;
        Day day;
    };
    // Each row gives year, month, first weekday and cell, then the day expected there. March 2012
    // with Sunday first has its first day in cell 4, so cell 35 is 31 days later, 1 April; with
    // Monday first the same first day moves to cell 3.
    const Case cases[] = {
        // March 2012, a leap year's month starting on a Thursday.
        {2012, 3, 1, 0, {2012, 2, 26, false}},  {2012, 3, 1, 3, {2012, 2, 29, false}},
        {2012, 3, 1, 4, {2012, 3, 1, true}},    {2012, 3, 1, 35, {2012, 4, 1, false}},
        {2012, 3, 1, 41, {2012, 4, 7, false}},  {2012, 3, 2, 0, {2012, 2, 27, false}},
        {2012, 3, 2, 2, {2012, 2, 29, false}},  {2012, 3, 2, 3, {2012, 3, 1, true}},
        // A month starting on a Sunday, weeks from Monday: the first day in the last column.
        {2026, 2, 2, 6, {2026, 2, 1, true}},    {2026, 2, 2, 5, {2026, 1, 31, false}},
        // 2025 is no leap year and its own weekdays hold.
        {2025, 2, 1, 6, {2025, 2, 1, true}},    {2025, 2, 1, 33, {2025, 2, 28, true}},
        {2025, 2, 1, 34, {2025, 3, 1, false}},  {2025, 12, 2, 0, {2025, 12, 1, true}},
        // January's days before it are December's of the year before; December's after it January's.
        {2009, 1, 1, 0, {2008, 12, 28, false}}, {2030, 12, 1, 41, {2031, 1, 11, false}},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the message names the month and
    // cell because the row itself is not printed.
    for (const Case &c : cases) {
        const Day d = calendar_month::cellDay(c.year, c.month, c.cell, c.firstWeekday);
        EXPECT_EQ(d.year, c.day.year) << c.year << "-" << c.month << " cell " << c.cell;
        EXPECT_EQ(d.month, c.day.month) << c.year << "-" << c.month << " cell " << c.cell;
        EXPECT_EQ(d.day, c.day.day) << c.year << "-" << c.month << " cell " << c.cell;
        EXPECT_EQ(d.inMonth, c.day.inMonth) << c.year << "-" << c.month << " cell " << c.cell;
    }
}

TEST(CalendarMonthGrid, APointHitsTheCellOfItsRowAndColumnAndTheHeaderNone)
{
    // A column is 240 / 7, about 34.29, wide. The point (34.2, 35) is still in column 0 and (34.3,
    // 35) already in column 1. For (120, 120) both quotients are 3.5, so column 3 and row 3;
    // taking off the header row leaves 2 * 7 + 3 = 17. Points at -1 or at exactly 240 lie outside,
    // so the right and bottom edges are exclusive.
    struct Case {
        double x, y;
        int cell;
    };
    // A grid of 240 by 240: rows and columns of 240 / 7 each, the first row the header.
    const Case cases[] = {{10, 10, -1},  {239, 34, -1}, {0, 34.3, 0},   {34.2, 35, 0},  {34.3, 35, 1},
                          {239, 35, 6},  {0, 69, 7},    {120, 120, 17}, {239, 239, 41}, {-1, 100, -1},
                          {100, 240, -1}, {240, 100, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(calendar_month::cellAt(c.x, c.y, 240, 240), c.cell) << c.x << ", " << c.y;
    // A grid without width has no columns to divide by, so a point in it must give -1 and not an
    // arbitrary cell.
    EXPECT_EQ(calendar_month::cellAt(10, 50, 0, 240), -1);
}

TEST(CalendarMonthGrid, TheArrowsStepFromJanuary2009ToTheCurrentMonth)
{
    struct Case {
        long year, month;
        bool back, forward;
    };
    // The current month is passed in below as March 2026, so these answers do not depend on the
    // day the test runs. A month outside the range can still step towards it: December 2008
    // forward, April 2026 back.
    const Case cases[] = {{2009, 1, false, true}, {2009, 2, true, true},  {2008, 12, false, true},
                          {2026, 2, true, true},  {2026, 3, true, false}, {2026, 4, true, false},
                          {2025, 12, true, true}};
    for (const Case &c : cases) {
        EXPECT_EQ(calendar_month::canStepBack(c.year, c.month), c.back) << c.year << "-" << c.month;
        EXPECT_EQ(calendar_month::canStepForward(c.year, c.month, 2026, 3), c.forward) << c.year << "-" << c.month;
    }
    // step changes year and month in place and carries across the year's end. It does not check
    // the limits itself: from January 2009 it goes on to December 2008, so a caller has to ask
    // canStepBack or canStepForward first. Folding both into year * 100 + month checks them in one
    // comparison.
    long y = 2009, m = 1;
    calendar_month::step(y, m, -1);
    EXPECT_EQ(y * 100 + m, 200812);
    calendar_month::step(y, m, 1);
    calendar_month::step(y, m, 1);
    EXPECT_EQ(y * 100 + m, 200902);
    y = 2025, m = 12;
    calendar_month::step(y, m, 1);
    EXPECT_EQ(y * 100 + m, 202601);
    EXPECT_STREQ(calendar_month::monthName(1), "January");
    EXPECT_STREQ(calendar_month::monthName(12), "December");
    EXPECT_STREQ(calendar_month::monthName(13), "");
}

// The time the calendar sees. Tests move it before adding an event, which is how the event gets
// its date.
unsigned long long s_now = 0;
// Reads s_now at each call, so moving it takes effect without setting the clock again.
unsigned long long test_clock()
{
    return s_now;
}

// Seconds for noon of a date, made with the system's own conversion so that they suit the
// calendar's clock. The minutes and seconds stay zero from the initialiser.
unsigned long long noon(int y, int m, int d)
{
    t_datetime t{};
    t.datetime_year = (uint32_t)y;
    t.datetime_month = (uint32_t)m;
    t.datetime_day = (uint32_t)d;
    t.datetime_hour = 12;
    return systime_datetoseconds(&t);
}

// Gives each test a new folder, a calendar started afresh and a clock standing at 10 March 2026.
// Both the settings and the files named in events live under root, so one removal clears them.
class CalendarDayMenu : public ::testing::Test {
protected:
    std::string root, oldconfig;
    // The order matters: the config folder and the clock are in place before calendar_init, so the
    // calendar starts with the test's settings and time. A failed ASSERT here skips the test's
    // body, but TearDown still runs.
    void SetUp() override
    {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        // The value is copied because the pointer from getenv may no longer hold after the setenv
        // below.
        oldconfig = old ? old : "";
        const char *tmp = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(tmp && *tmp);
        fs::create_directories(tmp);
        std::string pattern = std::string(tmp) + "/calendarmenu-XXXXXX";
        // mkdtemp replaces the six X characters in the buffer itself, so it needs writable
        // storage, and pattern holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root + "/config");
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        calendar_reset();
        calendar_setclock(test_clock);
        s_now = noon(2026, 3, 10);
        calendar_init();
    }
    void TearDown() override
    {
        calendar_reset();
        calendar_setclock(nullptr);
        setenv("XDG_CONFIG_HOME", oldconfig.c_str(), 1);
        // The overload taking an error code does not throw for a file that cannot be removed, so
        // cleaning up does not end the test with an exception.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Creates a real file before recording the event, so the path names something that exists. The
    // event has no date argument: its day comes from s_now at the time of the call.
    void add(const char *name, const char *kind)
    {
        const std::string path = root + "/" + name;
        std::ofstream(path) << "x";
        calendar_addevent(path.c_str(), name, gensym("JSON"), gensym(kind));
    }
    // Turns menu lines into short strings that compare in one step: "# Lessons" for a header, "2
    // one.plixlesson" for an item, "1* done.plixlesson" for an item with success set. A header's
    // id is left out.
    static std::vector<std::string> texts(const std::vector<CalendarMenuLine> &lines)
    {
        std::vector<std::string> out;
        for (const CalendarMenuLine &l : lines)
            out.push_back((l.header ? "# " : std::to_string(l.id) + (l.success ? "* " : " ")) + l.text);
        return out;
    }
};

// The kinds are added in an order unlike the menu's, so the expected result cannot come from
// insertion order alone. Ids count items and skip headers, and go on from one group to the next.
TEST_F(CalendarDayMenu, GroupsTheDaysFilesByKindInOrderNumberingItemsAcrossGroups)
{
    add("b.plixhelp", "helpfile");
    add("one.plixlesson", "lesson");
    add("doc.plixpat", "document");
    add("done.plixlesson", "completed_lesson");
    add("two.plixlesson", "lesson");
    add("proj.plixproj", "project");
    // Moving the clock a day on dates the next event 11 March. It must be missing from the menu of
    // the 10th and start again at id 1 in its own.
    s_now = noon(2026, 3, 11);
    add("tomorrow.plixpat", "document");
    EXPECT_EQ(texts(calendarwindow_menulines(2026, 3, 10)),
              (std::vector<std::string>{"# Completed Lessons", "1* done.plixlesson", "# Lessons", "2 one.plixlesson",
                                        "3 two.plixlesson", "# Documents", "4 doc.plixpat", "# Projects",
                                        "5 proj.plixproj", "# Help Files", "6 b.plixhelp"}));
    const std::vector<CalendarMenuLine> lines = calendarwindow_menulines(2026, 3, 10);
    // Index 0 is the header, so index 1 is the first item. It carries the full path and the type
    // symbol, although its text shows just the name.
    EXPECT_EQ(lines[1].pathname, root + "/done.plixlesson");
    EXPECT_EQ(lines[1].type, gensym("JSON"));
    EXPECT_EQ(texts(calendarwindow_menulines(2026, 3, 11)),
              (std::vector<std::string>{"# Documents", "1 tomorrow.plixpat"}));
    EXPECT_TRUE(calendarwindow_menulines(2026, 3, 9).empty());
}

// All three files are lessons, yet the completed one has a header of its own, and the numbering
// runs on under the second header.
TEST_F(CalendarDayMenu, ALessonCompletedAndTwoOpenedGiveTwoHeadersAndThreeItems)
{
    add("a.plixlesson", "completed_lesson");
    add("b.plixlesson", "lesson");
    add("c.plixlesson", "lesson");
    EXPECT_EQ(calendar_daystate(2026, 3, 10), 2);
    EXPECT_EQ(texts(calendarwindow_menulines(2026, 3, 10)),
              (std::vector<std::string>{"# Completed Lessons", "1* a.plixlesson", "# Lessons", "2 b.plixlesson",
                                        "3 c.plixlesson"}));
}

} // namespace
} // namespace calendar_month_tests
