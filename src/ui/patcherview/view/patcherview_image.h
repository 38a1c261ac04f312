/*
** A patcher view as pictures: the canvas, a part of it or one box rendered into an image surface at a chosen
** zoom, and the export of the patcher (or its selection) as a PNG file at a resolution in dots per inch.
** Invariants: rendering leaves the view's zoom, scroll position and selection as it found them; an exported
** file records exactly the resolution its pixels were rendered at (zoom = dpi / 72). Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEW_IMAGE_H
#define PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEW_IMAGE_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"
#include "ui/patcherview/view/patcherview.h"

struct _jsurface;

/* The zoom and the whole resolution an export renders at. */
struct PatcherExportScale {
    double zoom; /* always dpi / 72 */
    long dpi;    /* what the file records */
};

/* The scale of an export of a canvas area of width x height asked at dpi (1 or more): dpi / 72 as a real
   number, raised so that each side of the image gets at least one pixel and lowered so that the image stays
   within the surface limit (PatcherComponent::maxSnapshotPixels, and the world's side); a changed zoom is
   moved to the nearest whole resolution on the safe side. A width or height of 0 or less skips both bounds. */
PatcherExportScale patcherview_exportscale(long dpi, double width, double height);

PLIX_EXTERN_C_BEGIN

/* An image surface of the canvas rectangle (empty or null: the whole canvas) at the zoom, the caller's to
   destroy; with selectedonly, only the selected boxes and the cords between two of them; with nofade, no box
   fades. Null without a canvas or when nothing was drawn. */
struct _jsurface *patcherview_dogetimage_ex(t_patcherview *x, const t_rect *rect, long selectedonly, long nofade,
                                            double zoom);
/* The surface an export of dpi writes (dpi below 1: the preference "export_dpi"): rect (width or height 0 or
   less: the span of the count boxes, or else of the selected ones; still empty, the whole canvas). *rendered
   (may be null) gets the resolution the pixels were rendered at. */
struct _jsurface *patcherview_getexportimagesurface_ex(t_patcherview *x, long dpi, long count, atom *boxes,
                                                       long selectedonly, long nofade, const t_rect *rect,
                                                       long *rendered);
/* Writes the patcher as a PNG file of dpi (0 or less: the preference) of rect: to filename (a name or a full
   path), or where a save dialog says, proposing "<patcher name>.png" in the patcher's folder. unused is not
   read. An empty patcher posts "export image: nothing to do since patcher is empty"; a cancelled dialog
   writes nothing. 0 when the file was written. */
long patcherview_doexportimage(t_patcherview *x, symbol *filename, long dpi, long unused, const t_rect *rect);

/* The view's messages: "getimage" (rect, zoom 1), "getzoomedimage" (rect, zoom, passed by address) and
   "getboximage" (box, rect of which only the width and height count: the box at zoom 4 from its margin). */
struct _jsurface *patcherview_getimage(t_patcherview *x, const t_rect *rect);
struct _jsurface *patcherview_getzoomedimage(t_patcherview *x, const t_rect *rect, const double *zoom);
struct _jsurface *patcherview_getboximage(t_patcherview *x, t_jbox *box, const t_rect *rect);

/* Points the application object's "exportimage" at the views. */
void patcherview_image_fillseams(void);

PLIX_EXTERN_C_END

#endif
