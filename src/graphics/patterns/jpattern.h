/*
** Patterns, the paint sources of a context (solid colour, surface, linear or radial gradient), each with its
** own matrix and a reference count from 1; and the affine matrix record with its operations. Matrix and
** pattern operations apply a new step after the existing matrix and compute in single precision, as the GUI
** library's transforms do (the five initialisers store their values exactly).
*/
#ifndef PLIX_GRAPHICS_PATTERNS_JPATTERN_H
#define PLIX_GRAPHICS_PATTERNS_JPATTERN_H

#include "graphics/context/jgraphics_context.h"

PLIX_EXTERN_C_BEGIN

typedef enum _jgraphics_pattern_type {
    JGRAPHICS_PATTERN_TYPE_SOLID = 0,
    JGRAPHICS_PATTERN_TYPE_SURFACE = 1,
    JGRAPHICS_PATTERN_TYPE_LINEAR = 2,
    JGRAPHICS_PATTERN_TYPE_RADIAL = 3
} t_jgraphics_pattern_type;

typedef enum _jgraphics_extend {
    JGRAPHICS_EXTEND_NONE = 0,
    JGRAPHICS_EXTEND_REPEAT = 1,
    JGRAPHICS_EXTEND_REFLECT = 2,
    JGRAPHICS_EXTEND_PAD = 3
} t_jgraphics_extend;

/* ---- Patterns ---- */
t_jpattern *jgraphics_pattern_create_rgba(double red, double green, double blue, double alpha);
t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *surface);   /* the surface gains a reference */
t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1);
t_jpattern *jgraphics_pattern_create_radial(double x0, double y0, double r0, double x1, double y1, double r1);
/* Gradients only; other patterns are left alone. */
void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double red, double green, double blue,
                                           double alpha);
void jgraphics_pattern_add_color_for_proportion(t_jpattern *p, double proportion);
t_jpattern *jgraphics_pattern_reference(t_jpattern *p);
void jgraphics_pattern_destroy(t_jpattern *p);                  /* accepts null */
t_jgraphics_pattern_type jgraphics_pattern_get_type(t_jpattern *p);
void jgraphics_pattern_set_extend(t_jpattern *p, t_jgraphics_extend extend);
t_jgraphics_extend jgraphics_pattern_get_extend(t_jpattern *p);
void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jmatrix *m);
void jgraphics_pattern_get_matrix(t_jpattern *p, t_jmatrix *m);
void jgraphics_pattern_translate(t_jpattern *p, double tx, double ty);   /* these four accept null */
void jgraphics_pattern_scale(t_jpattern *p, double sx, double sy);
void jgraphics_pattern_rotate(t_jpattern *p, double angle);
void jgraphics_pattern_identity_matrix(t_jpattern *p);
t_jsurface *jgraphics_pattern_get_surface(t_jpattern *p);       /* no reference added; null unless a surface */

/* ---- Matrices ---- */
void jgraphics_matrix_init(t_jmatrix *m, double xx, double yx, double xy, double yy, double x0, double y0);
void jgraphics_matrix_init_identity(t_jmatrix *m);
void jgraphics_matrix_init_translate(t_jmatrix *m, double tx, double ty);
void jgraphics_matrix_init_scale(t_jmatrix *m, double sx, double sy);
void jgraphics_matrix_init_rotate(t_jmatrix *m, double radians);
void jgraphics_matrix_translate(t_jmatrix *m, double tx, double ty);
void jgraphics_matrix_scale(t_jmatrix *m, double sx, double sy);
void jgraphics_matrix_rotate(t_jmatrix *m, double radians);
void jgraphics_matrix_invert(t_jmatrix *m);              /* a singular matrix is left as it is */
void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b); /* a, then b */
void jgraphics_matrix_transform_point(const t_jmatrix *m, double *x, double *y);

/* ---- Gradients of two colours over a rectangle (points as proportions of its size) ---- */
void jgraphics_gradient_with_points(void *unused, t_jrgba *color1, t_jrgba *color2, t_rect *rect,
                                    t_jpattern **pattern, double pt1x, double pt1y, double pt2x, double pt2y,
                                    double proportion);
/* Along the angle in degrees: 0 from the left edge to the right, 90 from the bottom edge to the top. */
void jgraphics_gradient_setup(void *unused, t_jrgba *color1, t_jrgba *color2, t_rect *rect, t_jpattern **pattern,
                              double proportion, double angle);

PLIX_EXTERN_C_END

#ifdef __cplusplus
namespace juce {
class AffineTransform;
}
juce::AffineTransform juce_matrix_from_matrix(const t_jmatrix *m);
#endif

#endif
