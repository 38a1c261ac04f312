/*
** Box drawing layers: a named offscreen image that belongs to one box in one view, drawn once and copied on
** each paint until invalidated. The box component keeps the layers; the C calls find it through the view's
** canvas. Invariants: a layer's image is at most zoom 4 times device scale in pixels; a layer has a drawing
** context only between a start that returned one and its end. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_BOXES_BOXLAYER_H
#define PLIX_UI_PATCHERVIEW_BOXES_BOXLAYER_H

#include "graphics/context/jgraphics_context.h"
#include "graphics/surface/jsurface.h"
#include "kernel/types.h"
#include "patcher/patcher_records.h"

typedef struct _boxlayer {
    object b_ob;
    symbol *name;
    double width, height;       /* canvas units, as last set up */
    double zoom;                /* the view's zoom at the last set-up */
    double effectivezoom;       /* zoom, at most 4 */
    double scale;               /* device scale at the last set-up */
    t_jsurface *surface;        /* ARGB image, or null */
    t_jgraphics *context;       /* while the layer is being drawn, else null */
    int64_t invalid;             /* 1: the image must be redrawn */
    char oneoff;                /* 1: drawn for a snapshot, let go once painted */
} t_boxlayer;

PLIX_EXTERN_C_BEGIN

/* The largest zoom a layer image is made at. */
#define BOXLAYER_MAXZOOM 4.0

/* Registers the "boxlayer" class in the "nobox" namespace; later calls do nothing. */
void boxlayer_initclass(void);
t_boxlayer *boxlayer_new(symbol *name);

/* The layer of box in view, created when missing; null when an argument is null or the box has no
   component in that view. */
t_boxlayer *jbox_get_layer(t_jbox *box, object *view, symbol *name);
/* A context to draw the layer in (canvas units), or null when the layer is still valid, the pixel size is 0
   or an argument is null. A width or height of 0 means the box's own in that view. */
t_jgraphics *jbox_start_layer(t_jbox *box, object *view, symbol *name, double width, double height);
/* 0, or -1 when an argument is null, the layer is missing or no drawing was started. */
t_plixerr jbox_end_layer(t_jbox *box, object *view, symbol *name);
/* Draws the layer into the view's current paint context at (x, y) relative to the box; 0, or -1 when an
   argument is null, the layer or its image is missing, or the view is not painting. */
t_plixerr jbox_paint_layer(t_jbox *box, object *view, symbol *name, double x, double y);
/* Invalidates the layer (every layer of the box when name is null) in view, or in every view of the box's
   patcher when view is null. */
t_plixerr jbox_invalidate_layer(t_jbox *box, object *view, symbol *name);
/* Removes the layer in view, or in every view of the patcher when view is null. */
t_plixerr jbox_remove_layer(t_jbox *box, object *view, symbol *name);

/* While set, paints are one-off pictures (a canvas snapshot, perhaps at another zoom than the screen's): a
   layer drawn for one is let go once painted, and box image caches are passed by, so that a snapshot leaves
   no image of every box behind and holds at most one box's at a time. Nests; main thread only. */
void boxlayer_beginsnapshot(void);
void boxlayer_endsnapshot(void);
long boxlayer_insnapshot(void);

/* The paint context of a view while one of its boxes paints, else null. */
t_jgraphics *patcherview_get_jgraphics(object *view);
void patcherview_set_jgraphics(object *view, t_jgraphics *g);

PLIX_EXTERN_C_END

#ifdef __cplusplus
class PatcherComponent;
/* The canvas of a view object and the device scale of its screen, kept while the view shows a canvas;
   registering null forgets the view. */
void boxlayer_registerview(object *view, PatcherComponent *canvas, double deviceScale = 1.0);
PatcherComponent *boxlayer_canvasofview(object *view);
/* The device scale registered for the view (1 for an unknown or null view). */
double boxlayer_devicescale(object *view);
/* The steps of the C calls on a layer in hand: start at the zoom and scale given (null when the image is
   still valid or the pixel size is 0), end, and paint into g at (x, y). */
t_jgraphics *boxlayer_start(t_boxlayer *x, double width, double height, double zoom, double scale);
t_plixerr boxlayer_end(t_boxlayer *x);
t_plixerr boxlayer_paint(t_boxlayer *x, t_jgraphics *g, double x0, double y0);
#endif

#endif
