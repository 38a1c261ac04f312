/*
** Two small interface boxes that show a component of their own in each patcher view: "playcircle", a
** progress circle that fills once in 15 seconds after "int 1" (150 ticks of 100 ms), and "closebutton", a
** circle with a cross whose click notifies the box's clients "mousedown".
** Invariants: the components belong to the views; the boxes hold them by safe pointer, so a view freeing
** its component leaves the box holding none, never a freed one. The play circle's clock only advances the
** progress and sets the main-thread queue element; its component is touched on the main thread only, and
** "int" from another thread is carried out on the main thread.
*/
#pragma once

#include "kernel/types.h"

void playcircle_initclass(void);
void closebutton_initclass(void);

/* For tests: the play circle box's progress (0 to 1) and its component's state (-1 without a component). */
double playcircle_progress(object *box);
long playcircle_componentstate(object *box);
