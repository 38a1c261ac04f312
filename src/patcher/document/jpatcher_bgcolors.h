/*
** The patcher's two background colours as attributes ("locked_bgcolor" and "editing_bgcolor"), so that they
** can be set by message and as undoable edits. Invariant: each colour's components stay within 0..1.
*/
#ifndef PLIX_PATCHER_DOCUMENT_JPATCHER_BGCOLORS_H
#define PLIX_PATCHER_DOCUMENT_JPATCHER_BGCOLORS_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

/* Red, green, blue from the first three atoms (missing ones 0), alpha from the fourth (default 1); views hear
   "locked_bgcolor", clients "locked_bgcolor" with the colour. */
t_plixerr jpatcher_attrsetlockedbgcolor(t_jpatcher *x, void *attr, long argc, atom *argv);
/* Three or four atoms (alpha 1 when missing), else -1 and no change; views hear "bgcolor". */
t_plixerr jpatcher_attrseteditingbgcolor(t_jpatcher *x, void *attr, long argc, atom *argv);

PLIX_EXTERN_C_END

#endif
