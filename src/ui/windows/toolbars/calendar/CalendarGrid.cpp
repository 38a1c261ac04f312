/*
** The calendar item's month grid (see CalendarGrid.h).
*/
#include "ui/windows/toolbars/calendar/CalendarGrid.h"

#include <cassert>
#include <ctime>

namespace {

bool leap(long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

long monthdays(long y, long m)
{
    // m indexes the table without a check, so it must be 1 to 12. toolbar_civilmonth sees to that
    // by replacing a bad month first and by not asking for month 0.
    static const long table[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : table[m - 1];
}

/* Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar, any year). */
long long days_from_civil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end of its year.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: y = -1
    // gives era -1 and yoe 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the parts are era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + (long long)doe - 719468;
}

} // namespace

void toolbar_civilmonth(long year, long month, long *weekday, long *prevdays, long *days)
{
    if (month < 1 || month > 12)
        month = 1;
    // n is negative before 1970 and % keeps the sign, hence the added 7 below: n = -1 gives (-1 +
    // 7 + 4) % 7 = 3, a Wednesday.
    const long long n = days_from_civil(year, (unsigned)month, 1);
    // 1970-01-01 was a Thursday (4).
    const long w = (long)(((n % 7) + 7 + 4) % 7);
    if (weekday)
        *weekday = w;
    if (prevdays)
        *prevdays = month == 1 ? 31 : monthdays(year, month - 1);
    if (days)
        *days = monthdays(year, month);
}

void toolbar_localdate(long *year, long *month, long *day)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (year)
        *year = local.tm_year + 1900;
    if (month)
        *month = local.tm_mon + 1;
    if (day)
        *day = local.tm_mday;
}

namespace calendar_grid {

int firstColumn(long weekdayOfFirst, long firstWeekday)
{
    int c = (int)(((weekdayOfFirst % 7) + 7) % 7);
    if (firstWeekday == 2)
        c = c == 0 ? 6 : c - 1;
    assert(c >= 0 && c < columns);
    return c;
}

std::vector<Cell> cells(int first, long days, long today)
{
    std::vector<Cell> out;
    long d = 1;
    // Only row 0 starts late. With first = 6 and 31 days, row 0 holds one cell and the other 30
    // end in row 5.
    for (int j = 0; j < rows; ++j)
        for (int k = 0; k < columns; ++k)
            if ((j > 0 || k >= first) && d <= days) {
                out.push_back({(int)d, k, j, d == today});
                ++d;
            }
    assert(out.size() <= (size_t)(rows * columns));
    return out;
}

int originX(int width)
{
    // Ten is half the width of seven columns: 6 * 3 + 2 = 20.
    return width / 2 - 10;
}

int originY(int height)
{
    return height / 2 - 9;
}

} // namespace calendar_grid
