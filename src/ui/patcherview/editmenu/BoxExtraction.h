/*
** Taking a box out of the cords that run through it: every source feeding its inlet 0 is joined to every
** destination of its outlet 0, with the entering cord's colour and both cords' midpoints, and the box's own
** cords are removed. Only the canvas's deletion (and its tests) call these.
*/
#ifndef PLIX_UI_PATCHERVIEW_EDITMENU_BOXEXTRACTION_H
#define PLIX_UI_PATCHERVIEW_EDITMENU_BOXEXTRACTION_H

#include "patcher/patcher_records.h"

/* True when the box has cords in and out, all at inlet 0 and outlet 0, and every rejoined pair may connect. */
bool canBoxBeExtracted(t_jpatcher *p, t_jbox *b);
/* Rejoins and removes through the patcher's editing controller, inside the caller's transaction. Call only
   when canBoxBeExtracted holds. */
void extractBox(t_jpatcher *p, t_jbox *b);

#endif
