/*
** "scrubber": the thin time bar of the lesson window, a box whose value (0 to 1) is the play position. A press
** or drag at x sets the value to (x - 3.5) / (width - 7), clamped, and tells the box's clients with the mouse
** message's own name; "set" moves it without telling anyone.
** Invariants: the value is always within 0 and 1. Main thread only.
*/
#ifndef PLIX_BROWSER_LESSONS_SCRUBBER_H
#define PLIX_BROWSER_LESSONS_SCRUBBER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void scrubber_initclass(void);
/* The value a press at x gives in a box that wide. */
double scrubber_valueat(double x, double width);
double scrubber_getvalue(object *box);
void scrubber_setvalue(object *box, double value);

PLIX_EXTERN_C_END

#endif
