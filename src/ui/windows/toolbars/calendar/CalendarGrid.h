/*
** The calendar item's month grid as plain arithmetic: the civil calendar's first weekday and length of a month,
** today's local date, and the cells of the tiny grid the item draws (six rows of seven columns, one 2 x 3 cell
** per day, 3 pixels apart across and 4 down). Invariants: a grid holds each day of its month exactly once, in
** order, never more than 42; the first day's column is within 0 to 6. No state; any thread.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CALENDAR_CALENDARGRID_H
#define PLIX_UI_WINDOWS_TOOLBARS_CALENDAR_CALENDARGRID_H

#include <vector>

/* The civil (Gregorian) calendar: the weekday of the first day of month (1 to 12) of year, 0 Sunday to 6 Saturday,
   the days of the month before it and the month's own days. A month outside 1 to 12 gives January's place. */
void toolbar_civilmonth(long year, long month, long *weekday, long *prevdays, long *days);
/* Today in local time: the year, the month counted from 1 and the day of the month. */
void toolbar_localdate(long *year, long *month, long *day);

namespace calendar_grid {

constexpr int columns = 7, rows = 6;
constexpr int cellWidth = 2, cellHeight = 3, columnStep = 3, rowStep = 4;

struct Cell {
    int day;      /* 1 .. days */
    int column;   /* 0 .. 6 */
    int row;      /* 0 .. 5 */
    bool today;
};

/* The column of the first day: the grid's weekday of it (0 Sunday), one less when weeks start on Monday
   (firstWeekday 2), wrapping from -1 to 6. */
int firstColumn(long weekdayOfFirst, long firstWeekday);
/* The drawn cells of a month of days days whose first day stands in column first; today is the day marked
   (0: none). Days that do not fit the six rows are not drawn. */
std::vector<Cell> cells(int first, long days, long today);
/* The top left of the grid in an item of that size (integer division, as the item draws it). */
int originX(int width);
int originY(int height);

} // namespace calendar_grid

#endif
