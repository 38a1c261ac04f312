/*
** Paths: the context's current path built from user-space points (each converted to single precision and
** mapped by the user transform as it is added, so the path is kept in path space), standalone path handles
** (a t_jpath is a juce::Path, owned by its creator) and geometry tests on rectangles, points and lines.
** Angles are radians from the positive x axis, growing clockwise on screen.
*/
#ifndef PLIX_GRAPHICS_PATHS_JPATH_H
#define PLIX_GRAPHICS_PATHS_JPATH_H

#include "graphics/context/jgraphics_context.h"

PLIX_EXTERN_C_BEGIN

typedef struct _jpath t_jpath;

/* One element of a path as jgraphics_path_getpathelems answers it (28 bytes); unused points are 0. */
typedef struct _jgraphics_path_elem {
    float x1, y1, x2, y2, x3, y3;
    int32_t type;   /* 0 move, 1 line, 2 quadratic, 3 cubic, 4 close */
} t_jgraphics_path_elem;

typedef enum _jgraphics_bubble_side {
    JGRAPHICS_BUBBLE_SIDE_TOP = 0,
    JGRAPHICS_BUBBLE_SIDE_LEFT = 1,
    JGRAPHICS_BUBBLE_SIDE_BOTTOM = 2,
    JGRAPHICS_BUBBLE_SIDE_RIGHT = 3
} t_jgraphics_bubble_side;

/* ---- Building the current path ---- */
/* jgraphics_bubble takes the side as a plain integer: a side outside the enumeration draws no arrow. */
void jgraphics_new_path(t_jgraphics *g);
void jgraphics_move_to(t_jgraphics *g, double x, double y);
void jgraphics_line_to(t_jgraphics *g, double x, double y);
void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
void jgraphics_rel_move_to(t_jgraphics *g, double x, double y);
void jgraphics_rel_line_to(t_jgraphics *g, double x, double y);
void jgraphics_rel_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
void jgraphics_close_path(t_jgraphics *g);
void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y);
void jgraphics_arc(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2);
void jgraphics_arc_negative(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2);
void jgraphics_ovalarc(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy, double angle1,
                       double angle2);
void jgraphics_piesegment(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2,
                          double innercircleproportionalsize);
void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height);
void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height,
                                 double ovalwidth, double ovalheight);
void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height);
/* Unlike jgraphics_ellipse, added without the user transform. */
void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height);
void jgraphics_triangle(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
void jgraphics_bubble(t_jgraphics *g, double bodyx, double bodyy, double bodywidth, double bodyheight,
                      double cornersize, double arrowtipx, double arrowtipy, long whichside,
                      double arrowedgeprop, double arrowwidth);
void jgraphics_append_path(t_jgraphics *g, t_jpath *path);
void jgraphics_path_roundcorners(t_jgraphics *g, double cornerradius);

/* ---- Reading and querying ---- */
t_jpath *jgraphics_copy_path(t_jgraphics *g);   /* the caller frees it */
void jgraphics_path_destroy(t_jpath *path);     /* accepts null */
/* join: 0 miter, 1 round, other bevel; cap: 0 butt, 1 round, other square. A new path for the caller. */
t_jpath *jgraphics_path_createstroked(t_jpath *p, double thickness, int32_t join, int32_t cap);
long jgraphics_in_fill(t_jgraphics *g, double x, double y);
long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2);
void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2);
/* The number of elements; *elems is allocated for the caller (sysmem_freeptr). */
long jgraphics_path_getpathelems(t_jpath *path, t_jgraphics_path_elem **elems);
long jgraphics_path_intersectsline(t_jpath *path, double x1, double y1, double x2, double y2);
double jgraphics_path_getlength(t_jpath *path);
void jgraphics_path_getpointalongpath(t_jpath *path, double distancealongpath, double *x_out, double *y_out);
double jgraphics_path_getnearestpoint(t_jpath *path, double x, double y, double *x_out, double *y_out);

/* ---- Geometry helpers ---- */
/* The nearest integer, halves rounded up. */
int32_t jgraphics_round(double d);
long jgraphics_ptinrect(t_pt p, t_rect r);
long jgraphics_ptinroundedrect(t_pt p, t_rect r, double ovalwidth, double ovalheight);
/* -1 (all bits) or 0. */
long jgraphics_rectintersectsrect(t_rect r1, t_rect r2);
long jgraphics_rectcontainsrect(t_rect outer, t_rect inner);
long jgraphics_lines_intersect(double l1x1, double l1y1, double l1x2, double l1y2, double l2x1, double l2y1,
                               double l2x2, double l2y2, double *ix, double *iy);
long jgraphics_line_intersects_rect(double linex1, double liney1, double linex2, double liney2, t_rect r,
                                    double *ix, double *iy);
long jgraphics_points_on_same_side_of_line(double ax, double ay, double bx, double by, double cx, double cy,
                                           double dx, double dy);

PLIX_EXTERN_C_END

#ifdef __cplusplus
namespace juce {
class Path;
}
/* The handle as the GUI library's path (the same object). */
juce::Path *jgraphics_juce_path_from_path(t_jpath *path);
#endif

#endif
