/*
** The drawing context: a current path, a stack of drawing states and a target surface. Contexts are made on
** image surfaces or, for one paint call, around a borrowed juce::Graphics. Contexts, surfaces and patterns
** are reference counted from 1; every state (current or saved) holds one reference to its surface and one to
** its source. The inverse user transform is always the inverse of the user transform. Main thread only.
*/
#ifndef PLIX_GRAPHICS_CONTEXT_JGRAPHICS_CONTEXT_H
#define PLIX_GRAPHICS_CONTEXT_JGRAPHICS_CONTEXT_H

#include "graphics/jgraphics_types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _jgraphics t_jgraphics;
typedef struct _jsurface t_jsurface;
typedef struct _jpattern t_jpattern;

/* An affine matrix: x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0. A plain record. */
typedef struct _jmatrix {
    double xx, yx, xy, yy, x0, y0;
} t_jmatrix;

/* ---- Creation and lifetime ---- */
/* A context on the surface (null: a 1 x 1 ARGB32 surface of its own). Count 1; release with jgraphics_destroy. */
t_jgraphics *jgraphics_create(t_jsurface *target);
/* As jgraphics_create, with the base transform a scale by zoom. */
t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom);
t_jgraphics *jgraphics_reference(t_jgraphics *g);
void jgraphics_destroy(t_jgraphics *g);                 /* accepts null */
t_jsurface *jgraphics_get_target(t_jgraphics *g);       /* no reference added */
/* Builds the shared checker pattern and, when the application's quit tasks are there, frees it at quit. */
void jgraphics_init(void);
/* Frees the shared checker pattern (the quit task of jgraphics_init). */
void jgraphics_cleanup(void);

/* ---- State stack and groups ---- */
void jgraphics_save(t_jgraphics *g);
void jgraphics_restore(t_jgraphics *g);                 /* nothing when no state is saved */
void jgraphics_push_group(t_jgraphics *g);
t_jpattern *jgraphics_pop_group(t_jgraphics *g);        /* a new pattern (count 1) for the caller */
void jgraphics_pop_group_to_source(t_jgraphics *g);
t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g); /* one reference for the caller */
t_jsurface *jgraphics_get_group_target(t_jgraphics *g); /* no reference added */

/* ---- The user transform (user space to path space) ---- */
void jgraphics_translate(t_jgraphics *g, double tx, double ty);
void jgraphics_scale(t_jgraphics *g, double sx, double sy);
void jgraphics_rotate(t_jgraphics *g, double angle);
void jgraphics_transform(t_jgraphics *g, const t_jmatrix *m);
void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *m);
void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *m);
void jgraphics_identity_matrix(t_jgraphics *g);
void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y);
void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y);

/* ---- Source and colour ---- */
void jgraphics_set_source(t_jgraphics *g, t_jpattern *pattern); /* takes its own reference */
void jgraphics_set_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha);
void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *rgba);
void jgraphics_set_source_rgb(t_jgraphics *g, double red, double green, double blue);
void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *surface, double x, double y);
void jgraphics_set_source_shared(t_jgraphics *g);
void jgraphics_scale_source_rgba(t_jgraphics *g, double redscale, double greenscale, double bluescale,
                                 double alphascale);
void jgraphics_translate_source_rgba(t_jgraphics *g, double redoffset, double greenoffset, double blueoffset,
                                     double alphaoffset);

/* ---- Line settings (saved and restored with the state) ---- */
void jgraphics_set_line_width(t_jgraphics *g, double width);
double jgraphics_get_line_width(t_jgraphics *g);
void jgraphics_set_line_cap(t_jgraphics *g, int32_t cap);     /* 0 butt, 1 round, 2 square */
int32_t jgraphics_get_line_cap(t_jgraphics *g);
void jgraphics_set_line_join(t_jgraphics *g, int32_t join);   /* 0 miter, 1 round, 2 bevel */
int32_t jgraphics_get_line_join(t_jgraphics *g);
void jgraphics_set_fill_rule(t_jgraphics *g, int32_t rule);   /* 0 non-zero winding, 1 even-odd */
int32_t jgraphics_get_fill_rule(t_jgraphics *g);
/* Copies count lengths (single precision); a count of 0 or less turns dashing off. */
void jgraphics_set_dash(t_jgraphics *g, const double *dashes, int32_t count, double offset);

PLIX_EXTERN_C_END

#ifdef __cplusplus
namespace juce {
class Graphics;
class AffineTransform;
}
/* The view-paint form: a context around the graphics object of one paint call (borrowed, never freed), with
   the base transform and the paint size; destroy it before the paint call ends. */
t_jgraphics *jgraphics_create_internal(juce::Graphics *graphics, const juce::AffineTransform &base,
                                       double width, double height);
#endif

#endif
