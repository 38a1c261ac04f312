/*
** The "calendargrid" box: one month of the activity calendar as seven columns under a header row holding the
** month's name, its year and two arrows stepping between January 2009 and the month current when the box was
** made, then six rows of day cells. It holds no calendar data: its "model" object answers "getdaystate"
** (year, month, day, long *state), "calendarmenu" (t_calendargrid_date *, t_jpopupmenu **) and hears
** "menuresult" (item id). Days with activity are filled; a click on one pops its menu up below the cell.
** Invariants: the shown month stays within January 2009 and the current month; the pressed cell is -1 or the
** cell whose menu is open; the arrows' rectangles and enabled states are those of the last paint. Main thread.
*/
#ifndef PLIX_UI_WINDOWS_CALENDAR_CALENDARGRID_H
#define PLIX_UI_WINDOWS_CALENDAR_CALENDARGRID_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"
#include "patcher/patcher_records.h"

/* The date the grid hands the model with "calendarmenu". */
typedef struct _calendargrid_date {
    int year, month, day;
} t_calendargrid_date;

typedef struct _calendargrid {
    t_jbox box;
    t_jrgba bgcolor, color, elementcolor; /* stored; the drawing uses the interface colours */
    object *model;
    long year, month;               /* shown */
    long curyear, curmonth;         /* when the box was made */
    long pressed;                   /* -1 or the cell whose menu is open */
    double prevrect[4], nextrect[4];
    char prevenabled, nextenabled;
    char firstweekday;              /* 1 Sunday, 2 Monday */
    char needsredraw;
} t_calendargrid;

PLIX_EXTERN_C_BEGIN

/* Makes "calendargrid" in "box". Later calls do nothing. */
void calendargrid_initclass(void);
/* The day state of a cell (0 outside the shown month or without a model) and the day it shows. */
long calendargrid_cellstate(t_calendargrid *x, long cell, long *year, long *month, long *day, long *inmonth);
/* The release of the mouse at a point of the box (the arrows step the month). */
void calendargrid_release(t_calendargrid *x, double px, double py);

PLIX_EXTERN_C_END

#endif
