/*
** Image surfaces and pixel access. A surface holds one image, at most one pixel lock, and a graphics object
** that it owns (made for its first drawing state) or borrows (a view-paint surface, which has no image).
** Every size a caller gives is checked before any pixels are allocated.
*/
#include "graphics/context/jgraphics_internal.h"
#include "graphics/context/jgraphics_seams.h"
#include "graphics/surface/RawImage.h"
#include "kernel/services/post.h"

#include <cmath>

namespace {

// Creates surfaces over new, client or existing images, and gives bounded access to their pixels.
// The creators that take a size pass it through jsurface_size_ok before narrowing it to int, then
// wrap the image with surface_for. Pixel functions first ask has_pixels, so a null or imageless
// surface does nothing or answers empty values. Both kinds of lock share one slot on the surface.
// Lifetime follows the reference count, and the last jgraphics_surface_destroy tears down the
// lock, the owned graphics object and the image in that order.
juce::Image::PixelFormat pixel_format(int32_t format)
{
    return format == JGRAPHICS_FORMAT_ARGB32 ? juce::Image::ARGB
         : format == JGRAPHICS_FORMAT_RGB24 ? juce::Image::RGB
                                            : juce::Image::SingleChannel;
}

// Copying a juce::Image shares its pixels, so the surface draws into the same memory as the image
// passed in.
t_jsurface *surface_for(const juce::Image &image)
{
    auto *s = new t_jsurface;
    s->image = image;
    return s;
}

bool has_pixels(const t_jsurface *s)
{
    return s && s->image.isValid();
}

void unlock(t_jsurface *s)
{
    // Destroying the BitmapData ends the access; a pointer that lock() gave out must not be used
    // afterwards.
    if (s)
        s->lock.reset();
}

unsigned char *lock(t_jsurface *s, long x, long y, long w, long h, long *linestride, long *pixelstride,
                    juce::Image::BitmapData::ReadWriteMode mode)
{
    if (!has_pixels(s))
        return nullptr;
    // The previous lock ends before the position is checked, so even a refused request invalidates
    // the pointer handed out earlier.
    unlock(s);
    // The area is kept inside the image: a lock never points outside the pixels.
    const long iw = s->image.getWidth(), ih = s->image.getHeight();
    if (x < 0 || y < 0 || x >= iw || y >= ih)
        return nullptr;
    // In an image 100 wide, x = 90 with w = 50 keeps 10 columns. Only the strides are reported
    // back, so the caller has to bound its own loops by the image's size. On a null return the
    // strides are not written.
    const int w_in = (int)juce::jlimit(0L, iw - x, w), h_in = (int)juce::jlimit(0L, ih - y, h);
    s->lock = std::make_unique<juce::Image::BitmapData>(s->image, (int)x, (int)y, w_in, h_in, mode);
    if (linestride)
        *linestride = s->lock->lineStride;
    if (pixelstride)
        *pixelstride = s->lock->pixelStride;
    return s->lock->data;
}

} // namespace

long jsurface_size_ok(const char *who, double width, double height)
{
    // A side of exactly 0 counts as 1, matching the one-pixel minimum
    // jgraphics_image_surface_create applies; 0.5 or a negative side is refused. The isfinite
    // tests reject NaN and infinity, and the area is multiplied as a double, so it cannot overflow
    // an integer.
    double w = width == 0 ? 1 : width, h = height == 0 ? 1 : height;
    if (std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w <= JSURFACE_MAX_SIDE &&
        h <= JSURFACE_MAX_SIDE && w * h <= (double)JSURFACE_MAX_PIXELS)
        return 1;
    error("%s: size %g x %g refused (a side of 1 to %ld pixels, at most %ld pixels in all)", who, width, height,
          JSURFACE_MAX_SIDE, JSURFACE_MAX_PIXELS);
    return 0;
}

void jsurface_attach_graphics(t_jsurface *s)
{
    // A graphics object already present, owned or borrowed, is kept. The flag set here is what
    // makes jgraphics_surface_destroy delete this one.
    if (s && s->image.isValid() && !s->graphics) {
        s->graphics = new juce::Graphics(s->image);
        s->owns_graphics = 1;
    }
}

t_jsurface *jgraphics_image_surface_create(int32_t format, long width, long height)
{
    if (!jsurface_size_ok("jgraphics_image_surface_create", (double)width, (double)height))
        return nullptr;
    // The casts to int rely on the size check above. The pixels start cleared.
    return surface_for(juce::Image(pixel_format(format), (int)juce::jmax(1L, width), (int)juce::jmax(1L, height),
                                   true, juce::NativeImageType()));
}

// On a null return freefn has not run and the memory is still the caller's. On success it belongs
// to the image, and freefn runs when the last image sharing it goes.
t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, int32_t format, long width, long height,
                                                    long rowstride, t_jsurface_freefn freefn, void *freearg)
{
    const char *who = "jgraphics_image_surface_create_for_data";
    if (!data) {
        error("%s: no pixel memory given", who);
        return nullptr;
    }
    // Zero is refused here, unlike in jgraphics_image_surface_create, because the client's memory
    // would not hold the substituted pixel. The inner test reports only the case in which the size
    // check was skipped and so printed nothing.
    if (width < 1 || height < 1 || !jsurface_size_ok(who, (double)width, (double)height)) {
        if (width < 1 || height < 1)
            error("%s: size %ld x %ld refused (each side at least 1)", who, width, height);
        return nullptr;
    }
    juce::Image::PixelFormat pf = pixel_format(format);
    const long pixelstride = RawImage::pixelStrideFor(pf);
    // 100 ARGB pixels need a stride of at least 400. The upper limit is there because RawImage
    // stores the stride as an int.
    if (rowstride < width * pixelstride || rowstride > INT32_MAX) {
        error("%s: row stride %ld refused (a row of %ld pixels takes %ld bytes)", who, rowstride, width,
              width * pixelstride);
        return nullptr;
    }
    return surface_for(juce::Image(*new RawImage(pf, (int)width, (int)height, (int)rowstride, data, freefn, freearg)));
}

// Multiplies the colour bytes by alpha in the client's own memory, so passing the same pixels
// twice would darken them twice. Other formats go through unchanged, and arguments that fail the
// test are left for the plain creator to judge.
t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, int32_t format, long width,
                                                            long height, long rowstride, t_jsurface_freefn freefn,
                                                            void *freearg)
{
    // Checked first: premultiplying walks the memory with the given sizes.
    if (format == JGRAPHICS_FORMAT_ARGB32 && data && width >= 1 && height >= 1 && rowstride >= width * 4 &&
        jsurface_size_ok("jgraphics_image_surface_create_for_data_premult", (double)width, (double)height)) {
        for (long row = 0; row < height; row++) {
            unsigned char *p = data + row * rowstride;
            for (long i = 0; i < width; i++, p += 4) {
                const unsigned a = p[3];
                // Opaque pixels must be skipped, not just for speed: the formula below would turn
                // 255 into (255 * 255 + 127) >> 8 = 254.
                if (a == 255)
                    continue;
                // Bytes 0 to 2 are the colours and byte 3 the alpha. A colour of 200 at alpha 128
                // becomes (25600 + 127) >> 8 = 100.
                for (int c = 0; c < 3; c++)
                    p[c] = a == 0 ? 0 : (unsigned char)((p[c] * a + 127) >> 8);
            }
        }
    }
    return jgraphics_image_surface_create_for_data(data, format, width, height, rowstride, freefn, freearg);
}

t_jsurface *jgraphics_image_surface_create_from_juce_image(const juce::Image &image)
{
    return surface_for(image);
}

juce::Image *jgraphics_image_from_surface(t_jsurface *s)
{
    // The pointer leads into the surface itself, so it is good only while the surface lives.
    return s ? &s->image : nullptr;
}

t_jsurface *jgraphics_surface_reference(t_jsurface *s)
{
    if (s) {
        assert(s->refcount > 0);
        s->refcount++;
    }
    return s;
}

void jgraphics_surface_destroy(t_jsurface *s)
{
    if (!s)
        return;
    assert(s->refcount > 0);
    if (--s->refcount > 0)
        return;
    // The key is given up while the surface still exists, and only by the last release.
    if (s->cache_key) {
        g_jgraphics_appseams.surface_forget_cache_key(s->cache_key);
        s->cache_key = nullptr;
    }
    // The lock and the graphics object both work on the image, so they go before the delete that
    // releases it. A borrowed graphics object is left to its owner.
    s->lock.reset();
    if (s->owns_graphics)
        delete s->graphics;
    delete s;
}

long jgraphics_image_surface_get_width(t_jsurface *s)
{
    return has_pixels(s) ? s->image.getWidth() : 0;
}

long jgraphics_image_surface_get_height(t_jsurface *s)
{
    return has_pixels(s) ? s->image.getHeight() : 0;
}

void jgraphics_image_surface_set_pixel(t_jsurface *s, long x, long y, t_jrgba color)
{
    // The bounds are compared as long, before the casts, so a huge coordinate cannot wrap into the
    // image. Pixels outside are ignored.
    if (has_pixels(s) && x >= 0 && y >= 0 && x < s->image.getWidth() && y < s->image.getHeight())
        s->image.setPixelAt((int)x, (int)y, juce_color_from_doubles(color.red, color.green, color.blue, color.alpha));
}

void jgraphics_image_surface_get_pixel(t_jsurface *s, long x, long y, t_jrgba *color)
{
    if (!color)
        return;
    // Transparent black is the answer for a missing surface or a position outside the image.
    juce::Colour c(0x00000000);
    if (has_pixels(s) && x >= 0 && y >= 0 && x < s->image.getWidth() && y < s->image.getHeight())
        c = s->image.getPixelAt((int)x, (int)y);
    *color = jrgba_from_juce_color(c);
}

unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, long x, long y, long width, long height,
                                                  long *linestride, long *pixelstride)
{
    return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readWrite);
}

unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, long x, long y, long width, long height,
                                                           long *linestride, long *pixelstride)
{
    return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readOnly);
}

void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *)
{
    unlock(s);
}

void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, unsigned char *)
{
    unlock(s);
}

void jgraphics_image_surface_scroll(t_jsurface *s, long x, long y, long width, long height, long dx, long dy,
                                    t_jpath **path)
{
    if (!has_pixels(s))
        return;
    if (path) {
        // The path covers what the move leaves behind, the source area minus the destination. A
        // 100 by 100 area at the origin moved by dx = 10 leaves a strip 10 wide at its left edge.
        // Without pixels, *path is not written.
        juce::RectangleList<int> left(juce::Rectangle<int>((int)x, (int)y, (int)width, (int)height));
        left.subtract(juce::Rectangle<int>((int)(x + dx), (int)(y + dy), (int)width, (int)height));
        auto *p = new juce::Path;
        for (const auto &r : left)
            p->addRectangle(r);
        *path = jpath_handle(p);
    }
    s->image.moveImageSection((int)(x + dx), (int)(y + dy), (int)x, (int)y, (int)width, (int)height);
}

void jgraphics_image_surface_clear(t_jsurface *s, long x, long y, long width, long height)
{
    // The cleared area becomes transparent black.
    if (has_pixels(s))
        s->image.clear(juce::Rectangle<int>((int)x, (int)y, (int)width, (int)height));
}

void jgraphics_surface_set_device_offset(t_jsurface *s, double x, double y)
{
    if (!s)
        return;
    if (s->graphics)
        s->graphics->setOrigin(jgraphics_round(x - s->device_x), jgraphics_round(y - s->device_y));
    s->device_x = x;
    s->device_y = y;
}

void jgraphics_surface_get_device_offset(t_jsurface *s, double *x, double *y)
{
    if (x)
        *x = s ? s->device_x : 0;
    if (y)
        *y = s ? s->device_y : 0;
}

void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect src, t_rect dest)
{
    if (!g || !has_pixels(s))
        return;
    juce::Graphics *gfx = jgraphics_gfx(g);
    if (!gfx)
        return;
    const juce::AffineTransform t = jgraphics_user_to_graphics(g->state);
    // The colour's alpha acts as the opacity of the image drawn below.
    gfx->setColour(g->state->colour);
    float x0 = (float)dest.x, y0 = (float)dest.y;
    float x1 = (float)(dest.x + dest.width), y1 = (float)(dest.y + dest.height);
    // Only two opposite corners are transformed, so the result is always an upright rectangle. At
    // scale 2, a destination at (10, 10) of 50 by 20 becomes (20, 20) of 100 by 40.
    t.transformPoints(x0, y0, x1, y1);
    gfx->drawImage(s->image, jgraphics_round(x0), jgraphics_round(y0), jgraphics_round(x1 - x0),
                   jgraphics_round(y1 - y0), jgraphics_round(src.x), jgraphics_round(src.y),
                   jgraphics_round(src.width), jgraphics_round(src.height), false);
}

void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s)
{
    if (!g || !has_pixels(s))
        return;
    juce::Graphics *gfx = jgraphics_gfx(g);
    if (!gfx)
        return;
    const juce::AffineTransform t = jgraphics_user_to_graphics(g->state);
    gfx->setColour(g->state->colour);
    // Only the translation is used: the image keeps its own pixel size whatever the scale, with
    // its corner where the user origin lands. In the default rounding mode nearbyint takes halves
    // to the even number, 2.5 to 2.
    gfx->drawImageAt(s->image, (int)std::nearbyint(t.mat02), (int)std::nearbyint(t.mat12), false);
}
