/*
** The "colorselector" box: the colour selector with swatches shown inside a patcher, embedded in the box's
** component in each patcher view. Its "color" attribute follows the selector (a change there sets it); a
** "list" of four numbers, or the attribute set from outside, shows the colour without a change coming back.
** An object given by "setpanel" hears "colorchanged" (a pointer to the colour) whenever the attribute changes.
** Invariants: main thread only; the component belongs to the view and the box holds it by safe pointer; the
** listener is unregistered before the component or the box goes.
*/
#pragma once

#include "kernel/types.h"

void colorselector_initclass(void);
/* Stores the colour and shows it in the component without a change message. */
void colorselector_setcolor(object *box, double red, double green, double blue, double alpha);
