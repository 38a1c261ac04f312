/*
** What the window object and its top-level window tell each other beyond the public calls: activation, the
** window order and the application's active window. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_WINDOW_JWIND_INTERNAL_H
#define PLIX_UI_WINDOWS_WINDOW_JWIND_INTERNAL_H

#include "ui/windows/window/jwind.h"

/* The native window became active (true) or stopped being active. */
void jwind_activechanged(t_jwind *x, bool active);
/* The window came to the front: it heads the window order now. */
void jwind_noteinfront(t_jwind *x);
/* Whether the application's "activewindow" is x. */
bool jwind_isappactive(t_jwind *x);
/* Sets the untitled counter (tests start from a known state). */
void jwind_setuntitledcounter(long n);

#endif
