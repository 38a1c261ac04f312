/*
** Turning the current path into pixels: fill, stroke (also dashed) and paint with the current source and an
** optional alpha factor, a rectangular clip, and the fast rectangle and line operations that draw with the
** state colour straight into the graphics object without touching the path. Nothing here changes the state.
*/
#ifndef PLIX_GRAPHICS_DRAWING_JDRAW_H
#define PLIX_GRAPHICS_DRAWING_JDRAW_H

#include "graphics/context/jgraphics_context.h"

PLIX_EXTERN_C_BEGIN

void jgraphics_fill(t_jgraphics *g);
void jgraphics_fill_preserve(t_jgraphics *g);
void jgraphics_fill_with_alpha(t_jgraphics *g, double alpha);
void jgraphics_fill_preserve_with_alpha(t_jgraphics *g, double alpha);
void jgraphics_stroke(t_jgraphics *g);
void jgraphics_stroke_preserve(t_jgraphics *g);
void jgraphics_stroke_with_alpha(t_jgraphics *g, double alpha);
void jgraphics_stroke_preserve_with_alpha(t_jgraphics *g, double alpha);
void jgraphics_paint(t_jgraphics *g);
void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha);
/* Intersects the clip with the rectangle (user space); lasts until the matching restore. */
void jgraphics_clip(t_jgraphics *g, double x, double y, double width, double height);
void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height);
void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height,
                                   double border);
void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double linewidth);
/* Diagonal stripes of thickness spacing, 2.5 x spacing apart (x is not used; callers pass 0, 0). */
void jgraphics_diagonal_line_fill(t_jgraphics *g, double spacing, double x, double y, double width,
                                  double height);

/* Retired repaint settings: the first three post an error saying so, the last two do nothing. */
void jgraphics_setdebugrepaints(void *x, long way);
void jgraphics_setcoalescerepaintrectangles(void *x, long way);
void jgraphics_settriggerrepaintsfrommainthread(void *x, long way);
void jgraphics_setscrollmultiplier(double value);
void jgraphics_setwindowrefreshperiod(double value);

PLIX_EXTERN_C_END

#ifdef __cplusplus
namespace juce {
class AffineTransform;
}
/* The length to which the transform maps a unit vector along the diagonal (1 for the identity). */
double jgraphics_scale_factor_from_transform(const juce::AffineTransform &t);
#endif

#endif
