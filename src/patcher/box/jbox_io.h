/*
** The box's inlets and outlets asked of all at once, for callers that would otherwise ask inlet by inlet (each
** question walks the box's cords, so asking of every inlet that way grows with inlets times cords).
*/
#ifndef PLIX_PATCHER_JBOX_IO_H
#define PLIX_PATCHER_JBOX_IO_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

/* out[i] = 1 for each inlet (outlet when isoutlet) i below count that a cord reaches, else 0; one pass over the
   box's cords. */
void jbox_io_connected(t_jbox *b, long isoutlet, char *out, long count);

/* The rectangles of the first count inlets (outlets when isoutlet), as jbox_ioplacement places them, counted
   once for all of them; answers how many were placed. */
long jbox_ioplacements(t_jbox *b, long isoutlet, t_rect *out, long count);

PLIX_EXTERN_C_END

#endif
