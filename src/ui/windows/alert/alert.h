/*
** Alerts: the simple modal questions and warnings of the application (ouchstring, advise, the unsaved-changes
** alert of a window) and the requests that shape them. Results: 1 for the first button, 3 for the second, 2
** for the third (3 for anything but the first when there is no third). Only the main thread shows an alert;
** ouchstring from another thread queues its text, and the main thread later shows each in turn. Without
** the GUI application (headless runs) nothing is shown: texts go to the console and questions answer as
** cancelled, so nothing is lost.
*/
#ifndef PLIX_UI_WINDOWS_ALERT_ALERT_H
#define PLIX_UI_WINDOWS_ALERT_ALERT_H

#include "app/appobject/dialogsuppress.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* While g_plix_testing_dialogsuppress (app/appobject/dialogsuppress.h) is set, every alert answers at once
   as cancelled (scripted runs never block). */
/* Requests for the next unsaved-changes alert: no "Cancel" (read by nothing), "Save" disabled. */
extern char g_plix_advise_nocancel;
extern char g_plix_advise_nosave;

/* Shows the formatted message (at most 255 characters) with "OK". From another thread the text joins the
   queue of deferred warnings and is shown as it is, never formatted again, after those queued before it. */
void ouchstring(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* ouchstring("Out of memory"). */
void memouch(void);
/* Posts the error "<name>: read failed". */
void readerror(const char *name);
/* "Yes" 1, "No" 3, "Cancel" 2. */
short advise(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* An alert with the given buttons (the second and third may be null: fewer buttons); 0 without a message. */
short advise_explain(const char *message, const char *explanation, const char *b1, const char *b2, const char *b3);
/* The unsaved-changes alert on a window object's window: "Save" 1, "Cancel" 3, "Don't Save" 2; "Save" is
   disabled while the no-save request is set. The text is formatted into at most 2047 characters. */
short wind_advise(object *wind, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
short wind_advise_explain(object *wind, const char *message, const char *explanation, const char *b1,
                          const char *b2, const char *b3);
/* Raise the requests; wind_nocancel answers the flag's address. */
char *wind_nocancel(void);
void wind_nosave(void);

/* Retired: 1 to 10 post "<name>cursor: not supported"; the cursor never changes. */
void wind_setcursor(short which, long ignored1, long ignored2);
/* Moves the pointer to the screen point packed as x in the signed upper 16 bits, y in the lower. */
void movecursor(long packed);

/* Shows every queued text, oldest first, one alert at a time, until the queue is empty; called again while it
   shows one (from that alert's modal loop) it returns at once. Main thread (the deferred call runs it). */
void alert_showdeferred(void);

/* Tests: when set, every alert is answered by this function instead of being shown (the index of the
   chosen button, 0 first, -1 none); the message and the three button texts (null when absent) and the
   enabled flags as shown. */
typedef long (*alert_testanswerer)(const char *message, const char *const buttons[3], const long enabled[3]);
void alert_settestanswerer(alert_testanswerer fn);

PLIX_EXTERN_C_END

#endif
