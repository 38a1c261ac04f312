/*
** The activity calendar: which files the user worked with (lessons opened and completed, documents,
** projects, help files), remembered per local calendar day and kept in "plixcalendar.json" in the
** preferences folder. The file is read back when the calendar is first set up (replayed with the stored
** times; a file that cannot be read is set aside under another name); additions mark the calendar changed and one queued write, through a temporary file renamed over
** the old one, saves every addition made before it ran.
** Invariants: a day's events are in the order of addition and no two of them share a pathname and a type;
** every event is filed under the day key of its own time; day keys are "%d-%02d-%02d" (local date). Event
** times are local seconds since 1904 (systime_seconds). Main thread only.
*/
#ifndef PLIX_BROWSER_CALENDAR_CALENDAR_H
#define PLIX_BROWSER_CALENDAR_CALENDAR_H

#include "kernel/containers/dictionary.h"
#include "kernel/system/systime.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define CALENDAR_FILENAME "plixcalendar.json"
/* Where a calendar file that cannot be read is set aside, so that the next write loses none of it. */
#define CALENDAR_UNREADABLENAME "plixcalendar.json.unreadable"

/* One recorded event (owned by the calendar; valid until the calendar next changes). */
typedef struct _datedevent {
    unsigned long long time; /* local seconds since 1904 */
    symbol *kind;            /* "completed_lesson", "lesson", "document", "project" or "helpfile" */
    const char *pathname;    /* full path name of the file */
    const char *name;        /* text shown for the item */
    symbol *type;            /* the caller's type tag */
} t_datedevent;

/* Sets the calendar up when it is not: the symbols, an empty calendar, then the stored file replayed. */
void calendar_init(void);
/* Records that the file was worked with now. Nothing is recorded when the path name does not resolve to a
   folder and a file. An event of the day with the same path
   name and type goes first, so the new one ends the day's list. */
void calendar_addevent(const char *pathname, const char *name, symbol *type, symbol *kind);
/* Records a file opened (name in the folder path, of the file type): a project ("mPrj"), a help file
   (".plixhelp" or ".help") or else a document, its type tag the file type's text, its name the file name.
   Lessons record themselves: a ".plixlesson" file is left out. */
void calendar_recordfile(const char *name, short path, t_fourcc type);
/* Finds the newest (flags & 1: the oldest) day holding an event of the type whose path name ends in the
   file name. With flags & 2 the days are searched on until the event's kind is *kind. The date out (may be
   null) gets the event's local date, *kind its kind; 1 when one was found, else 0 (date zeroed, kind null). */
long calendar_search(const char *filename, symbol *type, long flags, t_datetime *date, symbol **kind);
/* The day state: 0 no events, 2 a completed lesson among them, else 1. */
long calendar_daystate(long year, long month, long day);
/* Today's day state (the local date of the calendar's clock). */
long calendar_todayisspecial(void);
/* The events of the day of a local date, in their order, and their count (0 and null without any). */
long calendar_lookup(const t_datetime *date, const t_datedevent ***events);
/* The count of events of an age range ("today", "yesterday", "2daysago" ... "7daysago", "last2weeks",
   "last30days"; any other symbol, "morethan30days" too, has none) and the n-th of them counting the dates
   newest first and each day's events in order (null when n is past the end). */
long calendar_numitemsinrange(symbol *range);
const t_datedevent *calendar_getnthiteminrange(symbol *range, long n);
/* The number of dates of a range and, for i below it, the i-th date's offset in days back from today. */
long calendar_rangedays(symbol *range, long i);
long calendar_rangecount(symbol *range);

/* The month grid of a year and a month counted from 1 (any other month reads as January): the weekday of its
   first day (0 Sunday to 6 Saturday), the days of the month before it and its own days. Each out may be
   null. From the civil (proleptic Gregorian) calendar for any year. */
void calendar_firstdayofmonth(long year, long month, long *weekday, long *prevdays, long *days);

/* The day key of local seconds: "%d-%02d-%02d" into buf (at least 16 bytes). */
void calendar_daykey(unsigned long long secs, char *buf, size_t size);

/* Replays a dictionary read from the calendar file into the calendar, keeping the stored times; entries that
   are no events (no decimal "timestring", no string "pathname", "name", "kind" or "type", or values past
   their bounds) are refused and said once. The count of events refused. */
long calendar_fromdictionary(t_dictionary *d);
/* The calendar as the file's dictionary (the caller frees it). */
t_dictionary *calendar_todictionary(void);
/* The count of all events held. */
long calendar_eventcount(void);
/* Writes the file now when additions are waiting (the queued write does the same). */
void calendar_flush(void);
/* Forgets the calendar and its set-up, so that the next call reads the file again. For tests. */
void calendar_reset(void);
/* The clock: local seconds since 1904 (systime_seconds); tests put another in its place, null puts it back. */
void calendar_setclock(unsigned long long (*now)(void));
/* The calendar object (set up when it is not): it notifies "modified" to its listeners after each write. */
object *calendar_object(void);
/* The calendar's clock now: local seconds since 1904. */
unsigned long long calendar_clock(void);

PLIX_EXTERN_C_END

#endif
