/*
** A grid of the box rectangles of a patcher, kept beside its box list so that point look-ups need not measure
** every box. The next look-up rebuilds it after any change counted in p_boxchanges (a box linked or unlinked,
** a reorder, any box notice but a move) or when the box count differs; a moved box is read on every look-up. Its answers are exactly those
** of the plain walks over the box list: same box, ties in list order. Main thread.
*/
#ifndef PLIX_PATCHER_DOCUMENT_BOXINDEX_H
#define PLIX_PATCHER_DOCUMENT_BOXINDEX_H

#include "patcher/patcher_records.h"

#include <vector>

/* Counts a change of box geometry, of the box list or of its order; the grid is rebuilt when next asked. */
void jpatcher_boxindex_changed(t_jpatcher *x);
/* A box's rectangle changed: the grid reads the box on every look-up from then on, until it is rebuilt. */
void jpatcher_boxindex_moved(t_jpatcher *x, t_jbox *b);
/* Frees the patcher's grid (nothing when it has none). */
void jpatcher_boxindex_free(t_jpatcher *x);

/* The answer of jpatcher_nearestbox over the whole box list in list order, from the grid: the front-most box
   holding the point, else the box nearest by squared gap (first in the list on a tie), else null. Answers
   false when the grid cannot be used (no box list, a rectangle name other than "patching_rect" or
   "presentation_rect", a point that is not finite); *out is then untouched. */
bool jpatcher_boxindex_nearest(t_jpatcher *x, symbol *rectname, double px, double py, t_jbox **out);

/* The boxes of the patcher that can hold or lie within margin of the point, in the order the nearest-box
   loop would take them: boxes holding the point front-most first, then by squared gap and list order.
   Boxes whose squared gap is 1e10 or more are left out (the loop never reaches them). Answers false when
   the grid cannot be used (no box list, or a margin that is not a finite number); out is then untouched. */
bool jpatcher_boxindex_near(t_jpatcher *x, symbol *rectname, double px, double py, double margin,
                            std::vector<t_jbox *> &out);

/* The answer of jpatcher_nearestinlet over the whole box list, from the grid: the boxes that may hold the
   nearest inlet (every inlet lies within margin of its box's patching rectangle) are handed to
   jpatcher_nearestinlet in list order. Answers false when the grid cannot be used (a presentation view, whose
   inlets are placed by the patching width, or a point or margin that is not finite); the outs are then
   untouched. */
bool jpatcher_boxindex_nearestinlet(t_jpatcher *x, object *view, double px, double py, double margin,
                                    t_jbox **box, long *inletnum);

/* How far outside its rectangle a box can answer a hit or place an inlet or outlet: the selection ring and the
   inlet and outlet targets, sized by the patcher's drawing parameters. Not finite when those are not. */
double jpatcher_boxreach(t_jpatcher *x);

/* jpatcher_hittest by the plain loop: the nearest remaining candidate is asked, then dropped, until one
   reports a hit. Same arguments and answers as jpatcher_hittest, which takes its candidates from the grid. */
t_plixerr jpatcher_hittest_plain(t_jpatcher *x, object *view, long *kind, t_jbox **box, long *part, double px,
                                 double py);

/* The gap of a box rectangle to a point as the nearest-box search measures it (squared). */
double jpatcher_boxgap2(const t_rect *r, double px, double py);

#endif
