/*
** Fills of small curved shapes drawn from kept pictures. A shape filled in one plain colour under one transform
** makes the same pixels at every whole-pixel place, so the picture of its first fill is drawn for the later
** ones (the inlets of a hundred boxes in the colour they share are rasterised once). Anything a picture cannot
** stand for (another source, a scaled device, a large or straight shape, another thread) is filled plainly.
*/
#ifndef PLIX_GRAPHICS_DRAWING_JFILLKEPT_H
#define PLIX_GRAPHICS_DRAWING_JFILLKEPT_H

#include "graphics/context/jgraphics_context.h"
#include "graphics/paths/jpath.h"

PLIX_EXTERN_C_BEGIN

/* Fills the current path as jgraphics_fill does, and clears it; the pixels are those of jgraphics_fill. */
void jgraphics_fill_kept(t_jgraphics *g);
/* As jgraphics_new_path, jgraphics_append_path (path) and jgraphics_fill_kept, without copying path into the
   current path when the user transform is the identity (the shape then stands where it was built). */
void jgraphics_fill_kept_path(t_jgraphics *g, t_jpath *path);
/* How many pictures are kept now, and how many fills were drawn from one (for tests and benchmarks). */
long jgraphics_fill_kept_count(void);
long jgraphics_fill_kept_reuses(void);

PLIX_EXTERN_C_END

#endif
