/*
** System time and date formatting: wall-clock dates, local seconds counted from 1 January 1904, the
** millisecond and tick counters, and display text of dates for the user's locale.
** Local seconds count the local wall clock: each date is converted with the daylight-saving offset in
** force on that date, so a record converted to seconds and back is always the same record.
*/
#ifndef PLIX_KERNEL_SYSTIME_H
#define PLIX_KERNEL_SYSTIME_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* A date and time: local time unless a call says otherwise. */
typedef struct _datetime {
    uint32_t datetime_year;        /* four digits */
    uint32_t datetime_month;       /* 1..12 */
    uint32_t datetime_day;         /* 1..31 */
    uint32_t datetime_hour;        /* 0..23 */
    uint32_t datetime_minute;
    uint32_t datetime_second;
    uint32_t datetime_millisecond;
} t_datetime;

/* Seconds from 1 January 1904 to 1 January 1970. */
#define SYSTIME_EPOCH_1904 2082844800UL

/* Date flags of sysdateformat_formatdatetime. */
enum {
    SYSDATEFORMAT_RELATIVE = 0x10 /* "Today " / "Yesterday " in place of the date */
};

/* Clocks. */
int32_t systime_seconds_behind_utc(void);  /* the offset in force now; positive west of Greenwich */
unsigned long systime_seconds(void);       /* current local seconds since 1904 */
void systime_secondstodate(unsigned long secs, t_datetime *d);
unsigned long systime_datetoseconds(const t_datetime *d);
void systime_datetime(t_datetime *d);      /* the current local date and time */
int64_t systime_datetime_milliseconds(void); /* UTC milliseconds since 1970 */
uint32_t systime_ms(void);                 /* millisecond counter from an arbitrary start */
uint32_t systime_ticks(void);              /* that counter in sixtieths of a second */
/* Fills the record (local time) from a GUI-library time given as its milliseconds since 1970 UTC. */
void systime_jucetime_to_datetime(int64_t jucetime_ms, t_datetime *d);

/* Text and calendar. */
/* Reads "%d-%d-%d %d:%d:%d"; fields the text lacks become 0. */
void sysdateformat_strftimetodatetime(const char *text, t_datetime *d);
/* Medium date and short time in the current locale, UTF-8, at most size bytes with the terminator. */
void sysdateformat_formatdatetime(const t_datetime *d, long dateflags, long timeflags, char *buf, long size);
long sysdateformat_relative(const t_datetime *d);       /* 1 today, -1 yesterday, else 0 */
/* The same comparison of a local record against a given local "today" (the step behind the above). */
long sysdateformat_relative_to(const t_datetime *local, const t_datetime *today);
void sysdateformat_adjustfortimezone(t_datetime *d);     /* UTC record to local; milliseconds become 0 */
long sysdateformat_getfirstweekday(void);                /* 1 Sunday .. 7 Saturday */

PLIX_EXTERN_C_END

#endif
