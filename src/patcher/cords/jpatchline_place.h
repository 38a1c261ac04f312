/*
** A cord's place in its patcher's cord list (index 0 is the newest cord; the file lists cords in this order).
** Edits that take cords away and make them again put each back at its old place, so that the list, and with it
** the saved text, comes back exactly. Moving a cord within the list keeps its connection and the patcher's box
** index; its outlet is sorted again, since connections to level destinations go in the cords' list order (newest
** first). Main thread only.
*/
#ifndef PLIX_PATCHER_CORDS_JPATCHLINE_PLACE_H
#define PLIX_PATCHER_CORDS_JPATCHLINE_PLACE_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

/* The cord's index in its patcher's cord list; -1 for no cord or a cord in no list. */
t_atom_long jpatchline_getplace(t_jpatchline *x);

/* Moves the cord to index place of its patcher's cord list, clamped to the list (below 0: first; past the end:
   last). PLIX_ERR_GENERIC for no cord or a cord in no list. Allocates nothing, so it cannot lose the cord. */
t_plixerr jpatchline_setplace(t_jpatchline *x, t_atom_long place);

PLIX_EXTERN_C_END

#endif
