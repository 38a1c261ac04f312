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

/* When every style attribute of obj is read through its patcher alone: obj keeps no value, fill or named style
   of its own, holds no attribute of its own (its attributes are its class's), and its parent is its patcher,
   the one its named styles would be looked up in. Then that patcher's serial (never reused), else 0. Two
   objects of one class with the same answer read the same value of each attribute the style getter alone
   reads (style_attr_readsthechain) while the style generation stands. */
uint64_t style_readsthroughpatcher(object *obj);

/* 1 when attrname of the class c is read by the style getter alone (no filter on what it answers). */
long style_attr_readsthechain(plixclass *c, symbol *attrname);

#endif
