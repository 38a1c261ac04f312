/*
** Image surfaces: a reference-counted juce::Image (native, or a raw image over the caller's memory), the
** graphics object that draws into it once a context is made on it, and pixel access. A surface's count
** starts at 1; the raw image's free function runs once, when its pixel data goes. Sizes given by callers are
** checked and capped: a refused size posts an error naming it and makes no surface. Main thread only.
*/
#ifndef PLIX_GRAPHICS_SURFACE_JSURFACE_H
#define PLIX_GRAPHICS_SURFACE_JSURFACE_H

#include "graphics/context/jgraphics_context.h"

PLIX_EXTERN_C_BEGIN

typedef struct _jpath t_jpath;

/* Pixel formats. Any other value is taken as A8. */
enum {
    JGRAPHICS_FORMAT_ARGB32 = 0,  /* premultiplied */
    JGRAPHICS_FORMAT_RGB24 = 1,
    JGRAPHICS_FORMAT_A8 = 2
};

/* The largest surface made for a caller: a side of at most 32768 pixels and at most 2^26 pixels in all
   (256 MiB as ARGB32). Anything larger, negative or not a number is refused. */
#define JSURFACE_MAX_SIDE 32768L
#define JSURFACE_MAX_PIXELS (1L << 26)

/* Whether a surface of width x height may be made (0 counts as 1). On refusal posts an error naming who
   asked and the size, and answers 0. */
long jsurface_size_ok(const char *who, double width, double height);

typedef void (*t_jsurface_freefn)(void *arg);

/* A new surface cleared to transparent black; 0 is taken as 1; null (with an error posted) for a refused size. */
t_jsurface *jgraphics_image_surface_create(int32_t format, long width, long height);
/* A surface over the caller's memory, used in place. freefn(freearg) runs once when the pixels are no longer
   used (never when freefn is null). Pixel strides: 4 for ARGB32, 3 for RGB24, 1 for A8; the row stride must
   hold a row. Null, with an error posted, for a refused size, stride or a null data pointer. */
t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, int32_t format, long width, long height,
                                                    long rowstride, t_jsurface_freefn freefn, void *freearg);
/* As above; ARGB32 data is first premultiplied in place. */
t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, int32_t format, long width,
                                                            long height, long rowstride,
                                                            t_jsurface_freefn freefn, void *freearg);
t_jsurface *jgraphics_surface_reference(t_jsurface *s);  /* accepts null */
void jgraphics_surface_destroy(t_jsurface *s);           /* accepts null */
long jgraphics_image_surface_get_width(t_jsurface *s);
long jgraphics_image_surface_get_height(t_jsurface *s);
void jgraphics_image_surface_set_pixel(t_jsurface *s, long x, long y, t_jrgba color);
void jgraphics_image_surface_get_pixel(t_jsurface *s, long x, long y, t_jrgba *color);
/* A surface holds at most one lock: locking again first ends the one held. Null for an empty surface. */
unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, long x, long y, long width, long height,
                                                  long *linestride, long *pixelstride);
unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, long x, long y, long width,
                                                           long height, long *linestride, long *pixelstride);
void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *data);
void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, unsigned char *data);
/* Moves the area by (dx, dy); with path, answers the uncovered region as a new path (jgraphics_path_destroy). */
void jgraphics_image_surface_scroll(t_jsurface *s, long x, long y, long width, long height, long dx, long dy,
                                    t_jpath **path);
void jgraphics_image_surface_clear(t_jsurface *s, long x, long y, long width, long height);
void jgraphics_surface_set_device_offset(t_jsurface *s, double x, double y);
void jgraphics_surface_get_device_offset(t_jsurface *s, double *x, double *y);
/* Draws the source area of the surface into the destination area, scaled, with the state colour's alpha. */
void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect srcrect, t_rect destrect);
/* Draws the whole surface unscaled at the image of the user-space origin. */
void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s);

PLIX_EXTERN_C_END

#ifdef __cplusplus
namespace juce {
class Image;
}
/* A new surface sharing the image's pixels. */
t_jsurface *jgraphics_image_surface_create_from_juce_image(const juce::Image &image);
/* The surface's image. */
juce::Image *jgraphics_image_from_surface(t_jsurface *s);
#endif

#endif
