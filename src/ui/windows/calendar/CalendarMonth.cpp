/*
** The calendar popup's month arithmetic (see CalendarMonth.h), from the civil calendar of the activity
** calendar (calendar_firstdayofmonth), so every year has its own weekdays and February its own length.
*/
#include "ui/windows/calendar/CalendarMonth.h"

#include "browser/calendar/calendar.h"

#include <cassert>
#include <cmath>

namespace calendar_month {

// Places a month on a sheet of 42 cells by offsets from one number, the cell of day 1, which
// firstCell derives from the weekday calendar_firstdayofmonth reports. cellDay compares a cell
// with that offset and the month's length to choose the previous, the shown or the next month, and
// lets step carry over a year end. cellAt turns a point into the same cell numbers. The canStep
// functions only answer a question; step has no limits of its own, so a caller has to ask first.
int firstCell(long year, long month, long firstWeekday)
{
    long weekday = 0;
    calendar_firstdayofmonth(year, month, &weekday, nullptr, nullptr);
    long f = weekday;
    if (firstWeekday == 2)
        f = f == 0 ? 6 : f - 1;
    assert(f >= 0 && f <= 6);
    return (int)f;
}

Day cellDay(long year, long month, int cell, long firstWeekday)
{
    if (month < 1 || month > 12)
        month = 1;
    long weekday = 0, prev = 0, days = 0;
    calendar_firstdayofmonth(year, month, &weekday, &prev, &days);
    const long f = firstCell(year, month, firstWeekday);
    const long c = cell;
    Day d{year, month, 0, false};
    if (c < f) {
        step(d.year, d.month, -1);
        // With f = 3 and a previous month of 31 days, cell 0 gives 31 - 3 + 0 + 1 = 29 and cell 2
        // gives 31.
        d.day = prev - f + c + 1;
    } else if (c - f < days) {
        d.day = c - f + 1;
        d.inMonth = true;
    } else {
        step(d.year, d.month, 1);
        // With f = 3 and 30 days, cell 33 gives 33 - 3 - 30 + 1 = 1.
        d.day = c - f - days + 1;
    }
    return d;
}

int cellAt(double x, double y, double width, double height)
{
    // The sizes are tested as !(size > 0) so that a NaN is turned away too.
    if (!(width > 0) || !(height > 0) || x < 0 || y < 0 || x >= width || y >= height)
        return -1;
    const long row = (long)std::floor(y / (height / 7));
    const long column = (long)std::floor(x / (width / 7));
    if (row < 1 || row > 6 || column < 0 || column > 6)
        return -1;
    return (int)(7 * row + column - 7);
}

bool canStepBack(long year, long month)
{
    return year > firstYear || (year == firstYear && month > 1);
}

bool canStepForward(long year, long month, long currentYear, long currentMonth)
{
    return year < currentYear || (year == currentYear && month < currentMonth);
}

void step(long &year, long &month, int dir)
{
    if (dir < 0) {
        if (--month < 1) {
            month = 12;
            year--;
        }
    } else if (dir > 0) {
        if (++month > 12) {
            month = 1;
            year++;
        }
    }
}

const char *monthName(long month)
{
    static const char *const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

} // namespace calendar_month
