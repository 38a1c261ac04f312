/*
** The step description panel of a movie lesson: an object of the "nobox" class `lessondesc` owning a patcher
** shown in a popup-holder view that follows the work patcher's view. Three forms by its "step": the intro
** (-1, "How to Use Lessons" and a picture), a step (1 to n: its number and description as markup text) and the
** completed panel (1000: Save, Close and Replay). Its title bar is the box class `lessondescui`, which paints the
** panel and lets the user drag it; where it was dragged to is kept for the panels that follow (not saved).
** The size and position arithmetic is here as plain functions, for tests.
** Invariants: a panel's patcher goes with it; button actions are deferred, so a panel is never freed inside
** its own notice. Main thread only.
*/
#ifndef PLIX_BROWSER_LESSONS_LESSONDESC_H
#define PLIX_BROWSER_LESSONS_LESSONDESC_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define LESSONDESC_INTRO (-1)
#define LESSONDESC_COMPLETED 1000

/* The panel's size for a step: the intro picture's size, and for a step panel the lines its text takes and
   the line height (already rounded). */
void lessondesc_size(long step, double introwidth, double introheight, long lines, double lineheight, double *w,
                     double *h);
/* The panel's top left corner beside an owner view at (ox, oy) with the x offset, for a panel pw wide, from
   the user origin (ux, uy). */
void lessondesc_position(long step, double ox, double oy, long xoffset, double pw, double ux, double uy, double *x,
                         double *y);
/* The user origin after a drag that left the panel at (nx, ny, nw) beside an owner view (ox, oy, ow). */
void lessondesc_draggedorigin(double nx, double ny, double nw, double ox, double oy, double ow, double *ux,
                              double *uy);
/* The user origin kept for the next panels: 20, 10 at start-up. */
void lessondesc_getorigin(double *x, double *y);
void lessondesc_setorigin(double x, double y);

void lessondesc_initclass(void);
/* A panel for the owner view and lesson window, of that step and text, x offset from the view's left edge. */
object *lessondesc_new(object *ownerview, object *window, long step, const char *text, long xoffset);
/* The panel's patcher (its own), for tests. */
object *lessondesc_patcher(object *panel);

PLIX_EXTERN_C_END

#endif
