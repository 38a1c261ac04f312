/*
** "sketch_image" (class in "nobox"): a picture held as 32-bit pixels in an ARGB image surface, which scripts
** and the drawing-message object read, write, combine and hand around. Bytes of a pixel in memory order are
** blue, green, red, alpha (channels 0 to 3); colour values are stored as they are, not multiplied by alpha.
** Invariants: once built a picture owns exactly one surface of width x height (each at least 1); every size
** change replaces the surface; a picture without pixels (a failed read or surface) does nothing and answers
** -1 where a result is due. Main thread only.
*/
#ifndef PLIX_GRAPHICS_IMAGES_SKETCH_IMAGE_H
#define PLIX_GRAPHICS_IMAGES_SKETCH_IMAGE_H

#include "graphics/images/bitwrap.h"
#include "graphics/surface/jsurface.h"

PLIX_EXTERN_C_BEGIN

typedef struct _sketch_image {
    object s_ob;
    void *s_obex;
    long s_width, s_height;   /* "size" */
    t_jsurface *s_surface;    /* null only without pixels */
} t_sketch_image;

/* The video component's matrix information record (only type, dimension count, the first two dimensions,
   the second stride and the plane count are used). */
typedef struct _sketch_matrix_info {
    t_atom_long size;
    symbol *type;
    t_atom_long flags;
    t_atom_long dimcount;
    t_atom_long dim[32];
    t_atom_long dimstride[32];
    t_atom_long planecount;
} t_sketch_matrix_info;

/* Registers the class once. */
void sketch_image_init(void);
void *sketch_image_new(symbol *s, long ac, atom *av);
t_sketch_image *sketch_image_newfromsize(long width, long height);
/* A new empty picture of the current size, every pixel opaque black; error "sketch_image: could not create
   image" when the surface cannot be made. */
void sketch_image_rebuild(t_sketch_image *x);
long sketch_image_fromobject(t_sketch_image *x, object *o);
long sketch_image_fromfile(t_sketch_image *x, const char *name);
/* Takes the surface's size and copies its pixels, dividing colour by alpha when divide is set. */
void sketch_image_copyfromsurface(t_sketch_image *x, t_jsurface *s, long divide);
/* Fills the resampler's record with the picture's pixels; -1 without pixels. */
long sketch_image_to_bitwrap(t_sketch_image *x, t_bitwrap_image *out);
/* The matrix exchange with a matrix object already found (its "lock", "getinfo", "setinfo", "getdata"
   messages): into the picture (tomatrix 0) or into the matrix. -1 when nothing was copied. */
long sketch_image_matrix_exchange(t_sketch_image *x, object *matrix, long tomatrix);

PLIX_EXTERN_C_END

#endif
