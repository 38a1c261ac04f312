/*
** The calendar popup: the kernel object "calendarwindow" (in "box") that a patcher view's calendar button
** opens beside its window, a locked patcher in a popup holder showing the activity calendar either as the
** month grid ("calendargrid", whose model the window is) or as the stream ("calendarstream", when that box
** class exists), with two tabs along the top to switch. A day's menu groups the day's files by kind and
** reopens the one chosen. At most one window exists per owner view; pressing the button again, a click
** outside the popup (the holder hides it), the owner's "locked" change or the owner going closes it.
** Invariants: every window is in the table under its owner and only while it lives; the patcher, its view and
** every box field are null or alive; the menu map holds copies of the events of the last menu built (never
** pointers into the calendar); the chosen view, one for all windows, is 0 (grid) or 1 (stream). Main thread.
*/
#ifndef PLIX_UI_WINDOWS_CALENDAR_CALENDARWINDOW_H
#define PLIX_UI_WINDOWS_CALENDAR_CALENDARWINDOW_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

#ifdef __cplusplus
#include <string>
#include <vector>

/* One line of a day's menu: a group's header, or an item with its id (counted from 1 across the groups). */
struct CalendarMenuLine {
    bool header;
    std::string text;
    long id;          /* 0 for a header */
    bool success;     /* an item of a completed lesson (drawn in the success colour) */
    std::string pathname;
    symbol *type;
};
/* The lines of the menu of a day: "Completed Lessons", "Lessons", "Documents", "Projects" and "Help Files", each
   with its events in the day's order, groups without events left out. */
std::vector<CalendarMenuLine> calendarwindow_menulines(long year, long month, long day);
/* Reopens a recorded file as the recent-files menu does (its type tag read as a file type); false when its
   path name no longer resolves. */
bool calendarwindow_reopen(const std::string &pathname, symbol *type);
#endif

struct _calendarmenumap;

typedef struct _calendarwindow {
    object ob;
    void *obex;
    t_jpatcher *patcher;              /* owned */
    object *view;                     /* the popup's patcher view (goes with the patcher) */
    object *owner;                    /* the patcher view whose button opened it */
    object *grid, *stream;
    object *screens[2], *labels[2], *icons[2];
    struct _calendarmenumap *menumap; /* owned */
    char freeing;
    void *closer;                     /* the queue element that frees the window; owned */
} t_calendarwindow;

PLIX_EXTERN_C_BEGIN

/* Makes "calendarwindow" and the box classes its popup is built of. Later calls do nothing. */
void calendarwindow_initclass(void);
/* Opens the owner view's calendar window, or closes the one it has: 1 when it opened one, else 0. */
long calendarwindow_show(object *owner);
/* Whether the owner view has a calendar window. */
long calendarwindow_isshowing(object *owner);
/* The owner view's window, or null. */
t_calendarwindow *calendarwindow_find(object *owner);
/* The view all windows show: 0 the grid, 1 the stream. */
long calendarwindow_viewtype(void);
/* Reopens the file of the item id of the last menu built; 0 when nothing opened. */
long calendarwindow_menuresult(t_calendarwindow *x, long id);

PLIX_EXTERN_C_END

#endif
