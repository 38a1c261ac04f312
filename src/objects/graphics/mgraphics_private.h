/*
** What the files of "mgraphics" share: the words and class names made once at class set-up, the relative
** coordinate frame, surface arguments and answers. Invariants as in mgraphics.h. Main thread only.
*/
#ifndef PLIX_OBJECTS_GRAPHICS_MGRAPHICS_PRIVATE_H
#define PLIX_OBJECTS_GRAPHICS_MGRAPHICS_PRIVATE_H

#include "objects/graphics/mgraphics.h"

typedef struct _mgraphics_syms {
    symbol *bold, *italic, *butt, *round, *square, *miter, *bevel, *none, *repeat, *reflect, *pad;
    symbol *solid, *surface, *linear, *radial;
    symbol *cls_mgraphics, *cls_pattern, *cls_path, *cls_svg, *cls_sketch_image;
    symbol *get_image_surface, *gmr_matrix, *glimr, *newpatcherview, *paint;
} t_mgraphics_syms;

const t_mgraphics_syms &mgraphics_syms();

/* The relative coordinates of an object of size W x H: A = W / H; ok is 0 without a size (then everything maps
   to 0); half is H / 2. */
typedef struct _mgraphics_frame {
    double w, h, a, half;
    bool ok;
} t_mgraphics_frame;

t_mgraphics_frame mgraphics_frame_of(const t_mgraphics *x);
double mgraphics_frame_x(const t_mgraphics_frame *f, double x);   /* relative to device */
double mgraphics_frame_y(const t_mgraphics_frame *f, double y);
double mgraphics_frame_unx(const t_mgraphics_frame *f, double x); /* device to relative */
double mgraphics_frame_uny(const t_mgraphics_frame *f, double y);

/* A surface argument: the surface (null: none), whether the message destroys it, a temporary object freed
   afterwards, and how many atoms it took. */
typedef struct _mgraphics_surfarg {
    t_jsurface *surface;
    long destroy;
    object *temp;
    long used;
} t_mgraphics_surfarg;

void mgraphics_surfarg_get(t_mgraphics_surfarg *arg, long ac, atom *av);
void mgraphics_surfarg_release(t_mgraphics_surfarg *arg);

/* Whether the atom holds an object of that class; the pattern it holds, or null. */
long mgraphics_is_instance(const atom *a, symbol *classname);
t_mgraphics_pattern *mgraphics_as_pattern(const atom *a);
/* Answers n floats (at most 8) as a new atom array in rv. */
t_plixerr mgraphics_answer_floats(atom *rv, long n, const double *v);

/* The direct messages of "mgraphics" (mgraphics_messages.cpp) and the three companion classes
   (mgraphics_companions.cpp). */
void mgraphics_add_direct_methods(plixclass *c);
void mgraphics_companions_initclass(void);

#endif
