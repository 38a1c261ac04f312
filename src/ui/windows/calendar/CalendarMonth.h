/*
** The month grid of the calendar popup as plain arithmetic: which day each of the 42 cells (six rows of seven,
** row by row) shows for a month and a first weekday, which cell a point of the grid hits, and how far the
** month arrows may step (January 2009 to the current month). Invariants: the cells of a month hold the days
** before it, then each of its own days once and in order, then the days after it; the shown month never
** leaves that range by a step. No state; any thread.
*/
#ifndef PLIX_UI_WINDOWS_CALENDAR_CALENDARMONTH_H
#define PLIX_UI_WINDOWS_CALENDAR_CALENDARMONTH_H

namespace calendar_month {

constexpr int cells = 42;
constexpr long firstYear = 2009;

struct Day {
    long year, month, day; /* month 1 to 12 */
    bool inMonth;          /* a day of the shown month */
};

/* The day cell (0 to 41) shows in the month (1 to 12) of year, weeks starting on Monday when firstWeekday is 2
   (the machine's first weekday, 1 Sunday to 7 Saturday), else on Sunday. */
Day cellDay(long year, long month, int cell, long firstWeekday);
/* The cell of the first day of the month (0 to 6). */
int firstCell(long year, long month, long firstWeekday);
/* The cell of a point of a grid width by height (a header row, then six rows of days, each a seventh of the
   height; the columns a seventh of the width); -1 for the header row and outside the grid. */
int cellAt(double x, double y, double width, double height);
/* Whether the month before (after) the shown one may be shown: not before January 2009, not after the current
   month. */
bool canStepBack(long year, long month);
bool canStepForward(long year, long month, long currentYear, long currentMonth);
/* The month before (dir < 0) or after (dir > 0) year and month, in place. */
void step(long &year, long &month, int dir);
/* The English month name (1 to 12; the empty string for any other number). */
const char *monthName(long month);

} // namespace calendar_month

#endif
