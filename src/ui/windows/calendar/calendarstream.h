/*
** The "calendarstream" box: the activity calendar as a tree of age groups ("Today", "Yesterday", ... "Last 30
** Days"), each a header that opens and closes over the files recorded in its period, newest group first; a
** double-click on a file reopens it. Its data model (the kernel object "calendarstream_datamodel", made with
** the box) holds the groups and rebuilds them, and the box's trees, on the calendar's "modified" notice. Each
** patcher view of the box gets a CalendarStreamComponent in the box's place.
** Invariants: the model lives exactly as long as the box; the box knows a view's component only while that
** view has not freed it (a component is never reached after "freepatcherview"); the row height of file rows,
** shared by every stream, is positive. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_CALENDAR_CALENDARSTREAMBOX_H
#define PLIX_UI_WINDOWS_CALENDAR_CALENDARSTREAMBOX_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

class CalendarStreamComponent;
class CalendarStreamGroups;
struct _calendarstream_views;

typedef struct _calendarstream_datamodel {
    object ob;
    object *calendar;         /* listened to; not owned */
    object *owner;            /* the box */
    CalendarStreamGroups *groups; /* owned */
} t_calendarstream_datamodel;

typedef struct _calendarstream {
    t_jbox box;
    t_calendarstream_datamodel *model; /* owned */
    struct _calendarstream_views *views; /* owned: each view's component, as safe pointers */
    symbol *dragrole;
    symbol *name;
    object *view;             /* the patcher view it shows in, while visible */
    object *calendar;         /* set by the calendar window; not read */
} t_calendarstream;

PLIX_EXTERN_C_BEGIN

/* Makes "calendarstream" in "box" and its data model's class in "nobox". Later calls do nothing. */
void calendarstream_initclass(void);
/* The box's component in a view, or null (none made, or freed). */
CalendarStreamComponent *calendarstream_component(t_calendarstream *x, object *view);
/* The height of file rows (header rows are 24 pixels). */
double calendarstream_rowheight(void);

PLIX_EXTERN_C_END

#endif
