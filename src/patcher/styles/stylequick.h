/*
** Quick answers about an object's style state for walks that ask the same of many boxes (saving a patcher):
** one look at the object's inheritance record instead of one per attribute. Any thread; each call takes the
** shared style lock itself.
*/
#ifndef PLIX_PATCHER_STYLES_STYLEQUICK_H
#define PLIX_PATCHER_STYLES_STYLEQUICK_H

#include "kernel/types.h"

/* 1 when obj has an inheritance record with no flag set: every style attribute of obj is inherited then
   (object_attr_getinherited answers 1 for each). 0 when that is not known: ask attribute by attribute. */
long style_inheritsall(object *obj);

#endif
