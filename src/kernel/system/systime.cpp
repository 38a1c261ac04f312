/*
** System time and date formatting. Wall-clock breakdowns of local seconds are pure calendar arithmetic
** (proleptic Gregorian), so they never depend on a time zone; only the offset of an instant does, and it
** is read for that instant (daylight saving included). Display text comes from ICU's date formatter.
*/
#include "kernel/system/systime.h"
#include "kernel/memory/saturate.h"
#include "platform/platform_sysinfo.h"

#include <juce_core/juce_core.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to the given civil date (month 1..12), Gregorian rules.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t *y, int64_t *m, int64_t *d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp + (mp < 10 ? 3 : -9);
    *y = yoe + era * 400 + (*m <= 2);
}

int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Seconds of the wall clock (counted as if it were UTC) into record fields, the milliseconds 0.
void wallsecs_to_record(int64_t secs, t_datetime *d)
{
    const int64_t days = floor_div(secs, kSecondsPerDay);
    const int64_t rem = secs - days * kSecondsPerDay;
    int64_t y, m, dd;
    civil_from_days(days, &y, &m, &dd);
    d->datetime_year = (uint32_t)y;
    d->datetime_month = (uint32_t)m;
    d->datetime_day = (uint32_t)dd;
    d->datetime_hour = (uint32_t)(rem / 3600);
    d->datetime_minute = (uint32_t)(rem % 3600 / 60);
    d->datetime_second = (uint32_t)(rem % 60);
    d->datetime_millisecond = 0;
}

// Wall-clock seconds (as if UTC) of the record's fields; out-of-range months and fields carry over.
int64_t record_to_wallsecs(const t_datetime *d)
{
    int64_t y = d->datetime_year;
    int64_t m = (int64_t)d->datetime_month - 1;
    y += floor_div(m, 12);
    m = m - floor_div(m, 12) * 12 + 1;
    return days_from_civil(y, m, 1) * kSecondsPerDay + ((int64_t)d->datetime_day - 1) * kSecondsPerDay +
           (int64_t)d->datetime_hour * 3600 + (int64_t)d->datetime_minute * 60 + d->datetime_second;
}

// Seconds local time is ahead of UTC at the instant (daylight saving of that instant included).
int64_t offset_ahead_at(int64_t utcsecs)
{
    tzset();
    time_t t = (time_t)utcsecs;
    struct tm tm;
    if (!localtime_r(&t, &tm))
        return 0;
    return tm.tm_gmtoff;
}

void juce_to_record(const juce::Time &t, t_datetime *d)
{
    d->datetime_year = (uint32_t)t.getYear();
    d->datetime_month = (uint32_t)t.getMonth() + 1; // the library counts months from 0
    d->datetime_day = (uint32_t)t.getDayOfMonth();
    d->datetime_hour = (uint32_t)t.getHours();
    d->datetime_minute = (uint32_t)t.getMinutes();
    d->datetime_second = (uint32_t)t.getSeconds();
    d->datetime_millisecond = (uint32_t)t.getMilliseconds();
}

bool is_leap_year(uint32_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

uint32_t days_in_month(uint32_t y, uint32_t m)
{
    static const uint32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12)
        return 0;
    return (m == 2 && is_leap_year(y)) ? 29 : days[m - 1];
}

// Copies as much of src as fits in size bytes with a terminator, never splitting a UTF-8 sequence.
void copy_utf8_bounded(const std::string &src, char *buf, long size)
{
    if (!buf || size <= 0)
        return;
    size_t n = src.size();
    if (n > (size_t)size - 1) {
        n = (size_t)size - 1;
        while (n > 0 && ((unsigned char)src[n] & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buf, src.data(), n);
    buf[n] = 0;
}

} // namespace

extern "C" {

int32_t systime_seconds_behind_utc(void)
{
    return (int32_t)-offset_ahead_at(floor_div(juce::Time::currentTimeMillis(), 1000));
}

unsigned long systime_seconds(void)
{
    const int64_t utc = floor_div(juce::Time::currentTimeMillis(), 1000);
    return (unsigned long)(utc + (int64_t)SYSTIME_EPOCH_1904 + offset_ahead_at(utc));
}

void systime_secondstodate(unsigned long secs, t_datetime *d)
{
    if (!d)
        return;
    // In seconds, not milliseconds: a count of seconds near the top of its range has no count of milliseconds.
    const unsigned long epoch = (unsigned long)SYSTIME_EPOCH_1904;
    const int64_t wall = secs >= epoch ? (int64_t)std::min<unsigned long>(secs - epoch, (unsigned long)INT64_MAX)
                                       : -(int64_t)(epoch - secs);
    wallsecs_to_record(wall, d);
}

unsigned long systime_datetoseconds(const t_datetime *d)
{
    if (!d)
        return 0;
    return (unsigned long)(record_to_wallsecs(d) + (int64_t)SYSTIME_EPOCH_1904);
}

void systime_datetime(t_datetime *d)
{
    if (!d)
        return;
    juce_to_record(juce::Time::getCurrentTime(), d);
}

int64_t systime_datetime_milliseconds(void)
{
    return juce::Time::currentTimeMillis();
}

uint32_t systime_ms(void)
{
    return juce::Time::getMillisecondCounter();
}

uint32_t systime_ticks(void)
{
    return (uint32_t)plix_trunc_to_long(systime_ms() * 0.06);
}

void systime_jucetime_to_datetime(int64_t jucetime_ms, t_datetime *d)
{
    if (!d)
        return;
    tzset();
    juce_to_record(juce::Time(jucetime_ms), d);
}

void sysdateformat_strftimetodatetime(const char *text, t_datetime *d)
{
    if (!d)
        return;
    int f[6] = {0, 0, 0, 0, 0, 0};
    if (text)
        std::sscanf(text, "%d-%d-%d %d:%d:%d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    d->datetime_year = (uint32_t)f[0];
    d->datetime_month = (uint32_t)f[1];
    d->datetime_day = (uint32_t)f[2];
    d->datetime_hour = (uint32_t)f[3];
    d->datetime_minute = (uint32_t)f[4];
    d->datetime_second = (uint32_t)f[5];
    d->datetime_millisecond = 0;
}

void sysdateformat_adjustfortimezone(t_datetime *d)
{
    if (!d)
        return;
    const int64_t utcms = record_to_wallsecs(d) * 1000 + d->datetime_millisecond;
    tzset();
    juce_to_record(juce::Time(utcms), d);
    d->datetime_millisecond = 0;
}

long sysdateformat_relative(const t_datetime *d)
{
    if (!d)
        return 0;
    t_datetime r = *d;
    sysdateformat_adjustfortimezone(&r);
    t_datetime now;
    systime_datetime(&now);
    return sysdateformat_relative_to(&r, &now);
}

long sysdateformat_relative_to(const t_datetime *local, const t_datetime *today)
{
    if (!local || !today)
        return 0;
    const t_datetime &r = *local;
    const t_datetime &now = *today;
    if (now.datetime_year == r.datetime_year && now.datetime_month == r.datetime_month) {
        if (now.datetime_day == r.datetime_day)
            return 1;
        if (now.datetime_day == r.datetime_day + 1)
            return -1;
        return 0;
    }
    if (now.datetime_year == r.datetime_year + 1 && now.datetime_month == 1 && now.datetime_day == 1 &&
        r.datetime_month == 12 && r.datetime_day == 31)
        return -1;
    if (now.datetime_year == r.datetime_year && now.datetime_day == 1 &&
        now.datetime_month == r.datetime_month + 1 &&
        r.datetime_day == days_in_month(r.datetime_year, r.datetime_month))
        return -1;
    return 0;
}

void sysdateformat_formatdatetime(const t_datetime *d, long dateflags, long timeflags, char *buf, long size)
{
    (void)timeflags; // the time style is always short
    if (!buf || size <= 0)
        return;
    buf[0] = 0;
    if (!d)
        return;
    long rel = 0;
    UDateFormatStyle datestyle = UDAT_MEDIUM;
    if (dateflags & SYSDATEFORMAT_RELATIVE) {
        rel = sysdateformat_relative(d);
        if (rel)
            datestyle = UDAT_NONE;
    }
    // The record is local wall time: formatting its fields as a UTC instant in UTC gives the same
    // fields without depending on the formatter's idea of the zone.
    const UDate when = (UDate)(record_to_wallsecs(d) * 1000 + d->datetime_millisecond);
    static const UChar utc[] = {'U', 'T', 'C', 0};
    UErrorCode err = U_ZERO_ERROR;
    char loc[64];
    platform_locale_id(loc, sizeof loc);
    UDateFormat *fmt = udat_open(UDAT_SHORT, datestyle, loc[0] ? loc : nullptr, utc, -1,
                                 nullptr, -1, &err);
    std::string text;
    if (U_SUCCESS(err) && fmt) {
        UChar ubuf[256];
        int32_t ulen = udat_format(fmt, when, ubuf, 256, nullptr, &err);
        if (U_SUCCESS(err) && ulen > 0) {
            char u8[1024];
            int32_t u8len = 0;
            UErrorCode cerr = U_ZERO_ERROR;
            u_strToUTF8(u8, sizeof u8, &u8len, ubuf, ulen, &cerr);
            if (U_SUCCESS(cerr))
                text.assign(u8, (size_t)u8len);
        }
    }
    if (fmt)
        udat_close(fmt);
    if (rel == 1)
        text = "Today " + text;
    else if (rel == -1)
        text = "Yesterday " + text;
    copy_utf8_bounded(text, buf, size);
}

long sysdateformat_getfirstweekday(void)
{
    return cocoa_utils_getfirstweekday();
}

} // extern "C"
