/*
** "mgraphics": the drawing interface as messages, for scripted boxes that can only send messages, and its
** three companions that carry drawing objects in atoms: "mgraphics_pattern", "mgraphics_path" and
** "mgraphics_svg" (all in the "nobox" namespace).
** An mgraphics object is bound (made with its owner box: it draws into the context the owner stores in its
** "jgraphics" attribute for one paint, and the owner clears it after the paint) or offscreen (made with a size:
** it owns an ARGB image surface and a context on it, both freed with it). The mode never changes.
** Invariants: a bound object has an owner and no surface; an offscreen object has a surface, its context and
** size = the surface's size at creation; a cleared "jgraphics" (null) is "no context", never dereferenced.
** Main thread only.
*/
#ifndef PLIX_OBJECTS_GRAPHICS_MGRAPHICS_H
#define PLIX_OBJECTS_GRAPHICS_MGRAPHICS_H

#include "graphics/context/jgraphics_context.h"
#include "graphics/paths/jpath.h"
#include "graphics/svg/jsvg.h"

PLIX_EXTERN_C_BEGIN

typedef struct _mgraphics {
    object m_ob;
    void *m_obex;
    long m_autosketch;      /* stored for the owner */
    long m_autopaint;       /* stored for the owner */
    long m_autofill;        /* non-zero: "rectangle", "ellipse" and "rectangle_rounded" fill at once */
    long m_relative;        /* "relative_coords" */
    t_jgraphics *m_jgraphics;   /* "jgraphics": the context messages draw into; null is no context */
    t_jsurface *m_surface;  /* offscreen only */
    object *m_owner;        /* bound only */
    long m_size[2];         /* "size": W and H of the relative coordinates and of "clear_surface" */
    object *m_view;         /* "view": the patcher view "parentpaint" hands to the owner's paint */
} t_mgraphics;

typedef struct _mgraphics_pattern {
    object p_ob;
    t_jpattern *p_pattern;  /* null when made by the plain constructor */
} t_mgraphics_pattern;

typedef struct _mgraphics_path {
    object p_ob;
    t_jpath *p_path;        /* null when made by the plain constructor */
} t_mgraphics_path;

typedef struct _mgraphics_svg {
    object s_ob;
    void *s_obex;
    t_jsvg *s_svg;          /* null until a drawing was made */
    long s_loaded;          /* "loaded": 1 once a drawing was made */
    t_jsvg_remap *s_remap;  /* null until the first "mapcolor" */
} t_mgraphics_svg;

/* Registers the four classes once (a second call does nothing). */
void mgraphics_initclass(void);
/* The class constructor: an object atom holding an object binds to that owner; otherwise width and height
   (64 x 64 with no atoms, each at least 1, capped by the surface limit). Null when the surface cannot be made. */
void *mgraphics_new(symbol *s, long ac, atom *av);

/* Companions holding what the caller hands over (the object takes it; null makes an empty one). */
t_mgraphics_pattern *mgraphics_pattern_wrap(t_jpattern *pattern);
t_mgraphics_path *mgraphics_path_wrap(t_jpath *path);
void *mgraphics_svg_new(symbol *s, long ac, atom *av);

/* The atom read as a double, with infinities, NaN, magnitudes from 2^1023 up and below 2^-1021 taken as 0. */
double mgraphics_atom_double(const atom *a);

PLIX_EXTERN_C_END

#endif
