// System time and date formatting under fixed time zones and locales (set per test, then tzset).
#include <gtest/gtest.h>

#include "kernel/system/systime.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Keeps the zone and locale variables, which belong to the whole process, from leaking between
// tests. SetUp records TZ and picks a US locale; TearDown runs after a failed test too, puts TZ
// back and removes LC_ALL.
class SystimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tz = getenv("TZ");
        // The text is copied because a later setenv can invalidate the pointer from getenv. The
        // flag beside it is needed since an empty TZ and an unset one differ: empty means UTC,
        // unset means the system's default zone.
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setLocale("en_US.UTF-8");
    }
    void TearDown() override
    {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        // Restoring the variable is not enough, as the C library goes on using the zone it parsed
        // last until it is told to look again.
        tzset();
        unsetenv("LC_ALL");
    }
    // Takes a POSIX zone rule. Both steps belong together: code that converts times without
    // calling tzset itself would otherwise keep the former zone.
    static void setZone(const char *tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }
    // LC_ALL outranks LANG and the other LC_ variables. No setlocale call follows, so the code
    // under test has to pick the variable up on its own.
    static void setLocale(const char *loc) { setenv("LC_ALL", loc, 1); }

    std::string savedTz_;
    bool hadTz_ = false;
};

// In POSIX rules the sign counts hours west of Greenwich, so -1 is one hour ahead of UTC. Summer
// time runs from the last Sunday in March to the last Sunday in October, ending at 3:00. Written
// out like this, the zone needs no zone database.
const char *kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// Month and day count from 1, and a time left out means midnight. The arguments stand in the order
// of the record's fields, on which the braces below rely.
t_datetime systime_make(uint32_t y, uint32_t mo, uint32_t d, uint32_t h = 0, uint32_t mi = 0, uint32_t s = 0,
                uint32_t ms = 0)
{
    return t_datetime{y, mo, d, h, mi, s, ms};
}

// Compares field by field with checks that don't stop the test, so one failure shows all the
// fields that differ.
void expectSame(const t_datetime &a, const t_datetime &b)
{
    EXPECT_EQ(a.datetime_year, b.datetime_year);
    EXPECT_EQ(a.datetime_month, b.datetime_month);
    EXPECT_EQ(a.datetime_day, b.datetime_day);
    EXPECT_EQ(a.datetime_hour, b.datetime_hour);
    EXPECT_EQ(a.datetime_minute, b.datetime_minute);
    EXPECT_EQ(a.datetime_second, b.datetime_second);
    EXPECT_EQ(a.datetime_millisecond, b.datetime_millisecond);
}

// Gives the expected UTC side of a conversion. timegm ignores TZ, so the result does not depend on
// the zone being tested. The tm record counts years from 1900 and months from 0: July 2014 is
// stored as 114 and 6.
int64_t utcSeconds(int y, int mo, int d, int h, int mi, int s)
{
    struct tm tm = {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return (int64_t)timegm(&tm);
}

} // namespace

TEST_F(SystimeTest, OffsetBehindUtcFollowsTheZone)
{
    // The result is positive west of Greenwich: EST5 gives 5 * 3600 = 18000, and IST-5:30 gives
    // -(5 * 3600 + 30 * 60) = -19800.
    struct Case {
        const char *tz;
        int32_t behind;
    } cases[] = {{"UTC0", 0}, {"EST5", 18000}, {"XXX-1", -3600}, {"IST-5:30", -19800}};
    for (const Case &c : cases) {
        setZone(c.tz);
        EXPECT_EQ(systime_seconds_behind_utc(), c.behind) << c.tz;
    }
}

TEST_F(SystimeTest, SecondsCountLocalWallClockFrom1904)
{
    setZone("EST5");
    // The clock is read on both sides of the call under test, so the value has to fall between the
    // two readings and no exact match is needed.
    const int64_t before = systime_datetime_milliseconds() / 1000;
    const unsigned long secs = systime_seconds();
    const int64_t after = systime_datetime_milliseconds() / 1000;
    // 2082844800 seconds are the 24107 days from 1904 to 1970. The 18000 come off because the
    // count follows the local wall clock, which is five hours behind UTC here.
    EXPECT_GE((int64_t)secs, before + 2082844800 - 18000);
    EXPECT_LE((int64_t)secs, after + 2082844800 - 18000);

    t_datetime d;
    // The zone is still EST5, yet both counts give midnight: turning seconds into a date applies
    // no zone offset, as the count is already in local time.
    systime_secondstodate(2082844800UL, &d);
    expectSame(d, systime_make(1970, 1, 1));
    systime_secondstodate(0, &d);
    expectSame(d, systime_make(1904, 1, 1));
}

TEST_F(SystimeTest, CountsNearTheTopOfTheirRangeGiveADateWithoutOverflow)
{
    // A count read from a file can be any number; the conversion once multiplied it into milliseconds first.
    struct Case {
        // The first count is the largest signed 64-bit value less the 2082844800 seconds between
        // 1904 and 1970; the second pair ends exactly on that largest value. Multiplied by 1000,
        // these would no longer fit in 64 bits.
        unsigned long secs;
        unsigned long then; // a count a day later, whose date must be a day later
    } cases[] = {
        {9223372034771931007UL, 9223372034771931007UL + 86400},
        {9223372036854775807UL - 86400, 9223372036854775807UL},
    };
    for (const Case &c : cases) {
        t_datetime a, b;
        systime_secondstodate(c.secs, &a);
        systime_secondstodate(c.then, &b);
        // No absolute date is stated for such counts. It is enough that 86400 seconds more leave
        // the time of day alone and change the date.
        EXPECT_EQ(a.datetime_hour, b.datetime_hour);
        EXPECT_EQ(a.datetime_minute, b.datetime_minute);
        EXPECT_EQ(a.datetime_second, b.datetime_second);
        EXPECT_EQ(a.datetime_millisecond, 0u);
        EXPECT_TRUE(a.datetime_day != b.datetime_day || a.datetime_month != b.datetime_month ||
                    a.datetime_year != b.datetime_year);
    }
    t_datetime top;
    systime_secondstodate(~0UL, &top); // past the largest wall count: the largest one's date
    t_datetime largest;
    // Less the 1904 offset, this count is exactly the largest signed 64-bit number. The sum still
    // fits an unsigned long, and ~0UL lies far above it, so both must give the same date.
    systime_secondstodate(2082844800UL + 9223372036854775807UL, &largest);
    expectSame(top, largest);
}

TEST_F(SystimeTest, SummerAndWinterDatesUseTheirOwnOffset)
{
    setZone(kCentralEurope);
    // 12:00 local in July is 10:00 UTC (summer time); in January, 11:00 UTC.
    struct Case {
        // The ahead column is the offset in force on that date, not the one in force today. A
        // conversion that used the present offset would miss either the July case or the January
        // ones by an hour.
        t_datetime local;
        int64_t utc;
        int64_t ahead;
    } cases[] = {
        {systime_make(2014, 7, 1, 12, 0, 0), utcSeconds(2014, 7, 1, 10, 0, 0), 7200},
        {systime_make(2014, 1, 15, 12, 0, 0), utcSeconds(2014, 1, 15, 11, 0, 0), 3600},
        {systime_make(2000, 2, 29, 23, 59, 59), utcSeconds(2000, 2, 29, 22, 59, 59), 3600},
    };
    for (const Case &c : cases) {
        const unsigned long secs = systime_datetoseconds(&c.local);
        // Ten o'clock UTC plus 7200 seconds is the noon that the July record holds, so the count
        // stands for wall time. Converting it back must then return the record unchanged, the leap
        // day of 2000 included.
        EXPECT_EQ((int64_t)secs, c.utc + 2082844800 + c.ahead);
        t_datetime back;
        systime_secondstodate(secs, &back);
        expectSame(back, c.local);
    }
}

TEST_F(SystimeTest, CurrentSecondsAndCurrentRecordAgree)
{
    setZone(kCentralEurope);
    t_datetime now;
    const unsigned long secs = systime_seconds();
    systime_datetime(&now);
    // The count has whole seconds only, so the fraction is cleared before the record is turned
    // into one.
    now.datetime_millisecond = 0;
    // Cast to signed before subtracting: a negative difference would otherwise wrap to a huge
    // number. The count was read first, so the record may be later but not earlier.
    const long diff = (long)systime_datetoseconds(&now) - (long)secs;
    EXPECT_GE(diff, 0);
    EXPECT_LE(diff, 5); // read a moment apart, on a possibly loaded machine
}

TEST_F(SystimeTest, GuiLibraryTimeBecomesALocalRecord)
{
    setZone(kCentralEurope);
    t_datetime d;
    // The input is milliseconds since 1970 in UTC. The 250 must come through while the hour moves
    // from 10 to 12 for summer time.
    systime_jucetime_to_datetime(utcSeconds(2014, 7, 1, 10, 0, 0) * 1000 + 250, &d);
    expectSame(d, systime_make(2014, 7, 1, 12, 0, 0, 250));
}

TEST_F(SystimeTest, TicksAreSixtiethsOfTheMillisecondCounter)
{
    // The milliseconds are read first, so the ticks can't fall short of them. Sixty ticks per 1000
    // ms make the factor 0.06: 5000 ms are 300 ticks.
    const uint32_t ms = systime_ms();
    const uint32_t ticks = systime_ticks();
    EXPECT_GE(ticks, (uint32_t)(ms * 0.06));
    EXPECT_LE(ticks, (uint32_t)(ms * 0.06) + 60); // within a second
}

TEST_F(SystimeTest, ReadsTheFixedTextForm)
{
    struct Case {
        const char *text;
        t_datetime want;
    } cases[] = {
        {"2014-03-25 17:04:00", systime_make(2014, 3, 25, 17, 4, 0)},
        {"2014-03-25", systime_make(2014, 3, 25)},
        {"1999-12-31 23:59:58", systime_make(1999, 12, 31, 23, 59, 58)},
        {"not a date", systime_make(0, 0, 0)},
        {"", systime_make(0, 0, 0)},
    };
    for (const Case &c : cases) {
        // Each field starts at 1, so one that the parser leaves alone shows up. A date without a
        // time must give midnight, and text that can't be read a record of zeros, not the old
        // contents.
        t_datetime d = systime_make(1, 1, 1, 1, 1, 1, 1);
        sysdateformat_strftimetodatetime(c.text, &d);
        // expectSame reports its own lines, which are the same for all cases; the trace adds the
        // text that was being read.
        SCOPED_TRACE(c.text);
        expectSame(d, c.want);
    }
}

TEST_F(SystimeTest, AdjustForTimezoneTurnsUtcIntoLocal)
{
    setZone(kCentralEurope);
    // The 500 ms are there to be lost: the adjusted record comes back with its milliseconds at 0.
    t_datetime summer = systime_make(2014, 7, 1, 10, 0, 0, 500);
    sysdateformat_adjustfortimezone(&summer);
    expectSame(summer, systime_make(2014, 7, 1, 12, 0, 0, 0));
    // Half past eleven on New Year's Eve plus one hour has to carry through day, month and year.
    t_datetime winter = systime_make(2014, 12, 31, 23, 30, 0);
    sysdateformat_adjustfortimezone(&winter);
    expectSame(winter, systime_make(2015, 1, 1, 0, 30, 0));
}

TEST_F(SystimeTest, RelativeDaysUseTheGregorianLeapYears)
{
    // The answer is 1 for the same day, -1 for the day before and 0 for anything else. Calendar
    // days count, not hours: 8:00 on the 24th is just 16 hours before midnight on the 25th, yet
    // gives -1. The last case shares day and month but not the year.
    struct Case {
        t_datetime record, today;
        long want;
    } cases[] = {
        {systime_make(2014, 3, 25, 8), systime_make(2014, 3, 25, 23), 1},
        {systime_make(2014, 3, 24, 8), systime_make(2014, 3, 25), -1},
        {systime_make(2014, 3, 23), systime_make(2014, 3, 25), 0},
        {systime_make(2013, 12, 31), systime_make(2014, 1, 1), -1},
        {systime_make(2014, 4, 30), systime_make(2014, 5, 1), -1},
        {systime_make(2014, 3, 31), systime_make(2014, 4, 1), -1},
        {systime_make(2014, 3, 30), systime_make(2014, 4, 1), 0},
        {systime_make(2016, 2, 29), systime_make(2016, 3, 1), -1}, // leap year
        {systime_make(2016, 2, 28), systime_make(2016, 3, 1), 0},
        {systime_make(2015, 2, 28), systime_make(2015, 3, 1), -1},
        {systime_make(2000, 2, 29), systime_make(2000, 3, 1), -1}, // divisible by 400: leap
        {systime_make(1900, 2, 28), systime_make(1900, 3, 1), -1}, // divisible by 100 only: not leap
        {systime_make(2100, 2, 28), systime_make(2100, 3, 1), -1},
        {systime_make(2014, 3, 25), systime_make(2015, 3, 25), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sysdateformat_relative_to(&c.record, &c.today), c.want)
            << c.record.datetime_year << "-" << c.record.datetime_month << "-" << c.record.datetime_day;
}

TEST_F(SystimeTest, RelativeComparesWithToday)
{
    // UTC has no summer time, so taking off 86400000 ms moves back exactly one calendar day. All
    // three records come from one reading of the clock.
    setZone("UTC0");
    const int64_t now = systime_datetime_milliseconds();
    t_datetime today, yesterday, before;
    systime_jucetime_to_datetime(now, &today);
    systime_jucetime_to_datetime(now - 86400000LL, &yesterday);
    systime_jucetime_to_datetime(now - 2 * 86400000LL, &before);
    EXPECT_EQ(sysdateformat_relative(&today), 1);
    EXPECT_EQ(sysdateformat_relative(&yesterday), -1);
    EXPECT_EQ(sysdateformat_relative(&before), 0);
}

TEST_F(SystimeTest, FormatsMediumDateAndShortTimeForTheLocale)
{
    setZone("UTC0");
    t_datetime d = systime_make(2014, 3, 25, 17, 4, 0);
    char buf[128];
    sysdateformat_formatdatetime(&d, 0, 0, buf, sizeof buf);
    const std::string text(buf);
    // The checks look for parts of the text, which leaves the wording between date and time and
    // the morning or afternoon mark open.
    EXPECT_NE(text.find("Mar 25, 2014"), std::string::npos) << text;
    EXPECT_NE(text.find("5:04"), std::string::npos) << text;

    // The locale changes between two calls in one process, so a format kept from the first call
    // would fail here. The same time now reads 17:04, on the 24-hour clock.
    setLocale("de_DE.UTF-8");
    sysdateformat_formatdatetime(&d, 0, 0, buf, sizeof buf);
    EXPECT_NE(std::string(buf).find("25.03.2014"), std::string::npos) << buf;
    EXPECT_NE(std::string(buf).find("17:04"), std::string::npos) << buf;
}

TEST_F(SystimeTest, RelativeFlagPrefixesTodayAndYesterday)
{
    setZone("UTC0");
    const int64_t now = systime_datetime_milliseconds();
    t_datetime today, yesterday, before;
    systime_jucetime_to_datetime(now, &today);
    systime_jucetime_to_datetime(now - 86400000LL, &yesterday);
    systime_jucetime_to_datetime(now - 2 * 86400000LL, &before);
    char buf[128];

    sysdateformat_formatdatetime(&today, SYSDATEFORMAT_RELATIVE, 0, buf, sizeof buf);
    // rfind with position 0 can match at the start alone, so this asks whether the text begins
    // with the word. The year must be missing next, because the word replaces the date and does
    // not stand beside it.
    EXPECT_EQ(std::string(buf).rfind("Today ", 0), 0u) << buf;
    EXPECT_EQ(std::string(buf).find(std::to_string(today.datetime_year)), std::string::npos) << buf;

    sysdateformat_formatdatetime(&yesterday, SYSDATEFORMAT_RELATIVE, 0, buf, sizeof buf);
    EXPECT_EQ(std::string(buf).rfind("Yesterday ", 0), 0u) << buf;

    // Two days back has no word of its own, so the flag changes nothing and the date with its year
    // is written.
    sysdateformat_formatdatetime(&before, SYSDATEFORMAT_RELATIVE, 0, buf, sizeof buf);
    EXPECT_NE(std::string(buf).find(std::to_string(before.datetime_year)), std::string::npos) << buf;

    // Never past the buffer, terminator included.
    char small[8];
    // Filled with non-zero bytes, so the terminator found at index 7 must come from the call.
    // Eight bytes hold the first seven letters of "Yesterday" and the zero.
    std::memset(small, 'x', sizeof small);
    sysdateformat_formatdatetime(&yesterday, SYSDATEFORMAT_RELATIVE, 0, small, sizeof small);
    EXPECT_EQ(std::strlen(small), 7u);
    EXPECT_EQ(std::string(small), "Yesterd");
}

TEST_F(SystimeTest, FirstWeekdayFollowsTheLocale)
{
    // Days are numbered from Sunday as 1: the US week begins on Sunday, the German one on Monday,
    // which is 2. The second call must again notice the changed variable.
    setLocale("en_US.UTF-8");
    EXPECT_EQ(sysdateformat_getfirstweekday(), 1);
    setLocale("de_DE.UTF-8");
    EXPECT_EQ(sysdateformat_getfirstweekday(), 2);
}
