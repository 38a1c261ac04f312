/*
** The "results" box: a list of rows shown in each patcher view, every row asked of the box's controller (the
** object bound to the box's controllername when the box was made) under "<prefix>_<base name>" selectors.
** Invariants: the view owns the list's component and the box holds it by safe pointer, so a view freeing
** it leaves the box holding none; messages that need the component do nothing without one; the controller
** is looked up once, at creation, and never told of the box's end. Main thread only.
*/
#pragma once

#include "kernel/types.h"

void results_initclass(void);

class ResultsComponent;
/* The box's list component in its view, or null (for tests and the panel). */
ResultsComponent *results_getcomponent(object *box);
