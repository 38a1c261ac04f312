/*
** "sketch_image": pixel operations on a picture held in an ARGB image surface: single pixels, clears, colour
** keying into alpha, block and channel copies and blends from other pictures, flips, transposition,
** resampling and the exchange with the video component's four-plane byte matrices. Invariants as in
** sketch_image.h; every index stays inside both pictures (blocks are cut to both, channels run over the
** smaller), and the matrix exchange re-checks type, planes, dimensions and strides after its "setinfo".
*/
#include "graphics/images/sketch_image.h"

#include "graphics/images/jimage.h"
#include "graphics/images/jimage_seams.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Stays null until sketch_image_init has registered the class. That function returns at once when
// it is set, and sketch_image_new allocates its objects from it.
plixclass *s_sketch_class = nullptr;

// Symbols looked up once by sketch_image_init, so that class names, channel names and messages can
// be compared and sent as pointers. The record is filled by position: the members here must keep
// the order of the gensym calls there.
struct sketch_syms {
    symbol *red, *green, *blue, *alpha, *sketch, *sketch_image, *mgraphics, *mgraphics_pattern;
    symbol *getsurface, *get_surface_private, *fsaa, *glimr, *lock, *getinfo, *setinfo, *getdata, *charsym;
} s_sk;

// A view of a picture's pixels: row pointer and width, height.
struct sketch_view {
    juce::Image::BitmapData *data = nullptr;
    long w = 0, h = 0;
    // A pixel is four bytes: blue at 0, green at 1, red at 2, alpha at 3. Nothing is range checked
    // here, so callers must keep x below w and y below h.
    unsigned char *px(long x, long y) const { return data->getLinePointer((int)y) + x * 4; }
};

// Opens a surface's pixels for as long as the object lives. A null surface, an invalid image or a
// format other than ARGB leaves the view empty, so callers test ok() before they use px(). The
// surface has to outlive the lock, and view must not be kept after it.
struct sketch_lock {
    std::unique_ptr<juce::Image::BitmapData> data;
    sketch_view view;
    explicit sketch_lock(t_jsurface *s)
    {
        juce::Image *img = s ? jgraphics_image_from_surface(s) : nullptr;
        if (!img || !img->isValid() || img->getFormat() != juce::Image::ARGB)
            return;
        // Sources are opened for reading and writing too, as one kind of lock serves both sides of
        // a copy.
        data = std::make_unique<juce::Image::BitmapData>(*img, juce::Image::BitmapData::readWrite);
        view.data = data.get();
        view.w = img->getWidth();
        view.h = img->getHeight();
    }
    bool ok() const { return view.data != nullptr; }
};

// Turns a unit value into a byte, rounding down: 0.5 gives 127, anything above 1 gives 255 and
// negative values give 0.
unsigned char sketch_tobyte(double v)
{
    if (v > 1)
        return 255;
    return (unsigned char)(int)(std::max(v, 0.0) * 255.0);
}

// Reads an optional argument: past the end of the list, or without a list, the default is
// returned. This is what lets the messages accept shortened argument lists.
double sketch_arg(long ac, atom *av, long i, double def)
{
    return i < ac && av ? atom_getfloat(av + i) : def;
}

long sketch_larg(long ac, atom *av, long i, long def)
{
    return i < ac && av ? (long)atom_getlong(av + i) : def;
}

// Gives the byte offset of a named channel within a pixel, for use straight after px(). A name
// that is not one of the four gives -1, which callers must reject before using it as an offset.
long sketch_channel(symbol *s)
{
    if (s == s_sk.red)
        return 2;
    if (s == s_sk.green)
        return 1;
    if (s == s_sk.blue)
        return 0;
    if (s == s_sk.alpha)
        return 3;
    return -1;
}

// A missing argument means red (offset 2), while an argument that is present but names no channel
// gives -1.
long sketch_channel_arg(long ac, atom *av, long i)
{
    return i < ac && av ? sketch_channel(atom_getsym(av + i)) : 2;
}

// Replaces the picture and takes ownership of s, so the caller must not destroy it afterwards. The
// size fields are read back from the new surface to keep them in step with it; with a null s they
// keep their old values.
void sketch_setsurface(t_sketch_image *x, t_jsurface *s)
{
    jgraphics_surface_destroy(x->s_surface);
    x->s_surface = s;
    if (s) {
        x->s_width = jgraphics_image_surface_get_width(s);
        x->s_height = jgraphics_image_surface_get_height(s);
    }
}

// Writes the same four bytes to every pixel, in memory order: blue, green, red, alpha. Without a
// usable surface it does nothing.
void sketch_fill(t_sketch_image *x, unsigned char b, unsigned char g, unsigned char r, unsigned char a)
{
    sketch_lock l(x->s_surface);
    if (!l.ok())
        return;
    for (long y = 0; y < l.view.h; y++)
        for (long i = 0; i < l.view.w; i++) {
            unsigned char *p = l.view.px(i, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = a;
        }
}

// The source of a copy or blend: a picture's surface, or a "sketch" object's (double resolution with fsaa).
struct sketch_source {
    // The surface is borrowed from the object it came from and is not destroyed by the users of
    // this record. The flag sketch is set only together with a surface, and fsaa only together
    // with sketch.
    t_jsurface *surface = nullptr;
    bool sketch = false, fsaa = false;
};

// Finds the surface behind an object argument. Anything but a non-null object of one of the two
// known classes gives an empty record, which sketch_block and sketch_channels answer with -1.
sketch_source sketch_source_of(const atom *a)
{
    sketch_source src;
    if (!a || a->a_type != A_OBJ || !a->a_w.w_obj)
        return src;
    object *o = a->a_w.w_obj;
    symbol *cls = object_classname(o);
    if (cls == s_sk.sketch_image) {
        src.surface = reinterpret_cast<t_sketch_image *>(o)->s_surface;
    } else if (cls == s_sk.sketch) {
        src.surface = static_cast<t_jsurface *>(object_method(o, s_sk.getsurface));
        src.sketch = src.surface != nullptr;
        src.fsaa = src.sketch && object_attr_getlong(o, s_sk.fsaa) != 0;
    }
    return src;
}

// The block copy and blend. amount < 0: a copy.
long sketch_block(t_sketch_image *x, const sketch_source &src, double amount, long dx, long dy, long sx, long sy,
                  long width, long height, bool blend, bool wholebytes)
{
    if (!src.surface || !x->s_surface)
        return -1;
    const bool same = src.surface == x->s_surface;
    // A copy of itself reads from a snapshot, so that overlapping blocks read what was there.
    juce::Image snapshot;
    t_jsurface *from = src.surface;
    t_jsurface *tmp = nullptr;
    if (same) {
        // The local image holds its own copy of the pixels, taken before the destination is
        // opened. The temporary surface made from it is destroyed at the end of the function.
        snapshot = jgraphics_image_from_surface(src.surface)->createCopy();
        tmp = jgraphics_image_surface_create_from_juce_image(snapshot);
        from = tmp;
    }
    sketch_lock sl(from), dl(x->s_surface);
    long result = -1;
    if (sl.ok() && dl.ok()) {
        // With fsaa one source unit is two pixels each way, so the source size and sx, sy are
        // counted in halved units. An odd width of 5 gives SW = 2, and the highest column read is
        // then 3, still inside.
        const int shift = src.fsaa ? 1 : 0;
        const long SW = sl.view.w >> shift, SH = sl.view.h >> shift, DW = dl.view.w, DH = dl.view.h;
        // A negative source position just starts at 0; the destination is not moved to match.
        sx = std::max(sx, 0L);
        sy = std::max(sy, 0L);
        // A width or height below 1 stands for the whole source, which is how the messages'
        // default of 0 copies everything.
        if (width < 1)
            width = SW;
        if (height < 1)
            height = SH;
        // Blocks that lie wholly outside are dropped here. A block that only touches an edge, such
        // as sx == SW, gets through and is caught by the size test after the cuts.
        if (!(dx + width <= 0 || dy + height <= 0 || sx > SW || sy > SH || dx > DW || dy > DH)) {
            // What hangs over the left edge is cut from the source as well, so the rest stays in
            // register: dx = -5, sx = 0, width = 20 becomes dx = 0, sx = 5, width = 15. The top
            // edge works the same way.
            if (dx < 0) {
                sx -= dx;
                width += dx;
                dx = 0;
            }
            if (dy < 0) {
                sy -= dy;
                height += dy;
                dy = 0;
            }
            // These limits come after the shift above, as they depend on the final dx and sx.
            width = std::min({width, DW - dx, SW - sx});
            height = std::min({height, DH - dy, SH - sy});
            if (width > 0 && height > 0) {
                amount = std::clamp(amount, 0.0, 1.0);
                // The weight for a sketch source runs to 255 because it is also stored as an alpha
                // byte below. For other sources it runs to 256, so that a full amount leaves the
                // pixel's own alpha unchanged when the two are multiplied.
                const long A = src.sketch ? (long)(amount * 255) : (long)(amount * 256);
                for (long y = 0; y < height; y++)
                    for (long i = 0; i < width; i++) {
                        unsigned char s4[4];
                        if (src.fsaa) {
                            // Averages a square of four pixels, channel by channel, rounding down:
                            // 10, 20, 30 and 41 add up to 101 and give 25.
                            for (int c = 0; c < 4; c++) {
                                const long X = (sx + i) * 2, Y = (sy + y) * 2;
                                s4[c] = (unsigned char)((sl.view.px(X, Y)[c] + sl.view.px(X + 1, Y)[c] +
                                                         sl.view.px(X, Y + 1)[c] + sl.view.px(X + 1, Y + 1)[c]) >> 2);
                            }
                        } else {
                            std::memcpy(s4, sl.view.px(sx + i, sy + y), 4);
                        }
                        unsigned char *d = dl.view.px(dx + i, dy + y);
                        // Pixels go over with their own alpha when the caller asks for whole bytes
                        // or when the source is a picture. A plain copy from a sketch takes the
                        // colours only and sets alpha from the amount, which is 255 for a full
                        // copy.
                        if (wholebytes || (!blend && !src.sketch)) {
                            std::memcpy(d, s4, 4);
                        } else if (!blend) {
                            std::memcpy(d, s4, 3);
                            d[3] = (unsigned char)A;
                        } else {
                            // A sketch source is weighted by the amount alone, a picture by the
                            // amount times its own alpha. Amount 0.5 gives A = 128, and with a
                            // source alpha of 128 the weight is 64; a source of 200 over 100 then
                            // gives (64 * 200 + 192 * 100) / 256 = 125.
                            long w = src.sketch ? A : (A * s4[3]) / 256;
                            // A full weight must be 256 to replace the destination completely;
                            // with 255, white over black would come out as 254.
                            if (w == 255)
                                w = 256;
                            // Only the three colours are blended; the destination keeps its alpha.
                            for (int c = 0; c < 3; c++)
                                d[c] = (unsigned char)((w * s4[c] + (256 - w) * d[c]) / 256);
                        }
                    }
                // Success means that at least one pixel was written; a block cut down to nothing
                // leaves the result at -1.
                result = 0;
            }
        }
    }
    jgraphics_surface_destroy(tmp);
    return result;
}

// Copies or blends one channel into another, pixel by pixel from the top left corner of both
// pictures. A negative channel, as sketch_channel gives for an unknown name, is refused before it
// can become an offset. The source's fsaa flag plays no part: its pixels are taken one to one.
long sketch_channels(t_sketch_image *x, const sketch_source &src, long from, long to, bool invert, bool blend,
                     double amount)
{
    if (from < 0 || to < 0 || !src.surface || !x->s_surface)
        return -1;
    juce::Image snapshot;
    t_jsurface *tmp = nullptr, *s = src.surface;
    if (s == x->s_surface) {
        snapshot = jgraphics_image_from_surface(s)->createCopy();
        s = tmp = jgraphics_image_surface_create_from_juce_image(snapshot);
    }
    sketch_lock sl(s), dl(x->s_surface);
    long result = -1;
    if (sl.ok() && dl.ok()) {
        const long w = std::min(sl.view.w, dl.view.w), h = std::min(sl.view.h, dl.view.h);
        // The weight in 256ths: amount 0.5 gives 128, and a source of 200 over 100 becomes (128 *
        // 200 + 128 * 100) / 256 = 150. Inversion comes before the blend.
        const long g = (long)(amount * 256);
        for (long y = 0; y < h; y++)
            for (long i = 0; i < w; i++) {
                long v = sl.view.px(i, y)[from];
                if (invert)
                    v = 255 - v;
                unsigned char *d = dl.view.px(i, y) + to;
                // The blend keeps its low 8 bits, as the amount is not limited.
                *d = blend ? (unsigned char)(((g * v + (256 - g) * (long)*d) / 256) & 0xff) : (unsigned char)v;
            }
        result = 0;
    }
    jgraphics_surface_destroy(tmp);
    return result;
}

/* ---------------------------------------------------------------- messages */

t_plixerr sketch_read(t_sketch_image *x, symbol *, long ac, atom *av, atom *rv)
{
    // An argument that is not a symbol counts as a failed read and leaves the picture as it was.
    const long r = ac >= 1 && av && av[0].a_type == A_SYM ? sketch_image_fromfile(x, av[0].a_w.w_sym->s_name) : -1;
    atom_setlong(rv, r);
    return r == 0 ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

t_plixerr sketch_setpixel(t_sketch_image *x, symbol *, long ac, atom *av, atom *rv)
{
    // A missing coordinate becomes -1, so it fails the range test below instead of addressing the
    // first column or row.
    const long px = sketch_larg(ac, av, 0, -1), py = sketch_larg(ac, av, 1, -1);
    sketch_lock l(x->s_surface);
    if (!l.ok() || px < 0 || py < 0 || px >= l.view.w || py >= l.view.h) {
        atom_setlong(rv, -1);
        return PLIX_ERR_GENERIC;
    }
    unsigned char *p = l.view.px(px, py);
    // Arguments come as red, green, blue, alpha but are stored in the pixel's byte order. Missing
    // colours are 0 and a missing alpha is 1. The colours are not multiplied by alpha.
    p[2] = sketch_tobyte(sketch_arg(ac, av, 2, 0));
    p[1] = sketch_tobyte(sketch_arg(ac, av, 3, 0));
    p[0] = sketch_tobyte(sketch_arg(ac, av, 4, 0));
    p[3] = sketch_tobyte(sketch_arg(ac, av, 5, 1));
    atom_setlong(rv, 0);
    return PLIX_ERR_NONE;
}

t_plixerr sketch_getpixel(t_sketch_image *x, symbol *, long ac, atom *av, atom *rv)
{
    // Opaque black is the answer for a position outside the picture or for a missing surface;
    // neither is reported as an error.
    double c[4] = {0, 0, 0, 1};
    const long px = sketch_larg(ac, av, 0, -1), py = sketch_larg(ac, av, 1, -1);
    sketch_lock l(x->s_surface);
    if (l.ok() && px >= 0 && py >= 0 && px < l.view.w && py < l.view.h) {
        const unsigned char *p = l.view.px(px, py);
        c[0] = p[2] / 255.0;
        c[1] = p[1] / 255.0;
        c[2] = p[0] / 255.0;
        c[3] = p[3] / 255.0;
    }
    atom a[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(a + i, c[i]);
    t_atomarray *aa = atomarray_new(4, a);
    if (!aa)
        return PLIX_ERR_OUT_OF_MEM;
    atom_setobj(rv, aa);
    return PLIX_ERR_NONE;
}

void sketch_clear(t_sketch_image *x, symbol *, long ac, atom *av)
{
    // Arguments are red, green, blue, alpha, turned round here for sketch_fill. Without any, the
    // picture becomes opaque black.
    sketch_fill(x, sketch_tobyte(sketch_arg(ac, av, 2, 0)), sketch_tobyte(sketch_arg(ac, av, 1, 0)),
                sketch_tobyte(sketch_arg(ac, av, 0, 0)), sketch_tobyte(sketch_arg(ac, av, 3, 1)));
}

void sketch_clearchannel(t_sketch_image *x, symbol *, long ac, atom *av)
{
    // Without arguments this sets the red channel to 255.
    const long ch = sketch_channel_arg(ac, av, 0);
    sketch_lock l(x->s_surface);
    if (ch < 0 || !l.ok())
        return;
    const unsigned char v = sketch_tobyte(sketch_arg(ac, av, 1, 1));
    for (long y = 0; y < l.view.h; y++)
        for (long i = 0; i < l.view.w; i++)
            l.view.px(i, y)[ch] = v;
}

// Sets each pixel's alpha from its distance to a key colour. Up to the tolerance it gets the first
// alpha, beyond tolerance plus fade the second, and in between a linear mix. Colours are left
// alone.
void sketch_alphachroma(t_sketch_image *x, symbol *, long ac, atom *av)
{
    sketch_lock l(x->s_surface);
    if (!l.ok())
        return;
    auto unit = [&](long i, double def) { return std::clamp(sketch_arg(ac, av, i, def), 0.0, 1.0); };
    const long R = (long)(unit(0, 0) * 255), G = (long)(unit(1, 0) * 255), B = (long)(unit(2, 0) * 255);
    // The distance is the sum of three channel differences, so it runs to 765 while a tolerance of
    // 1 is 256; these two arguments are therefore not limited to 1. Negative values count by their
    // size.
    const long t = (long)(std::fabs(sketch_arg(ac, av, 3, 0)) * 256), f = (long)(std::fabs(sketch_arg(ac, av, 4, 0)) * 256);
    const long a0 = (long)(unit(5, 0) * 255), a1 = (long)(unit(6, 1) * 255);
    for (long y = 0; y < l.view.h; y++)
        for (long i = 0; i < l.view.w; i++) {
            unsigned char *p = l.view.px(i, y);
            // With tolerance 0.1 and fade 0.2, t is 25 and f is 51. A distance of 50 gives (25 *
            // 256) / 51 = 125, and between alphas 0 and 255 that makes 124. When f is 0 one of the
            // first two cases always applies, so the division is not reached.
            const long d = std::labs(p[2] - R) + std::labs(p[1] - G) + std::labs(p[0] - B);
            long a;
            if (d <= t)
                a = a0;
            else if (d >= t + f)
                a = a1;
            else
                a = a0 + ((a1 - a0) * (((d - t) * 256) / f)) / 256;
            p[3] = (unsigned char)a;
        }
}

void sketch_copypixels(t_sketch_image *x, symbol *, long ac, atom *av)
{
    if (ac < 1)
        return;
    // Arguments after the source are destination x, y, source x, y, width and height. The result
    // is dropped, as this message has no return value.
    sketch_block(x, sketch_source_of(av), 1, sketch_larg(ac, av, 1, 0), sketch_larg(ac, av, 2, 0),
                 sketch_larg(ac, av, 3, 0), sketch_larg(ac, av, 4, 0), sketch_larg(ac, av, 5, 0),
                 sketch_larg(ac, av, 6, 0), false, false);
}

void sketch_blendpixels(t_sketch_image *x, symbol *, long ac, atom *av)
{
    if (ac < 1)
        return;
    // The amount stands right after the source, so the positions and sizes sit one argument later
    // than in copypixels.
    sketch_block(x, sketch_source_of(av), sketch_arg(ac, av, 1, 1), sketch_larg(ac, av, 2, 0),
                 sketch_larg(ac, av, 3, 0), sketch_larg(ac, av, 4, 0), sketch_larg(ac, av, 5, 0),
                 sketch_larg(ac, av, 6, 0), sketch_larg(ac, av, 7, 0), true, false);
}

t_plixerr sketch_copychannel(t_sketch_image *x, symbol *, long ac, atom *av, atom *rv)
{
    // The order is source, source channel, destination channel, invert. Both channels default to
    // red.
    const long r = ac < 1 ? -1
                          : sketch_channels(x, sketch_source_of(av), sketch_channel_arg(ac, av, 1),
                                            sketch_channel_arg(ac, av, 2), sketch_larg(ac, av, 3, 0) != 0, false, 1);
    atom_setlong(rv, r);
    return r == 0 ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

t_plixerr sketch_blendchannel(t_sketch_image *x, symbol *, long ac, atom *av, atom *rv)
{
    // As in blendpixels the amount comes second and moves the channel names and the invert flag
    // one place along.
    const long r = ac < 1 ? -1
                          : sketch_channels(x, sketch_source_of(av), sketch_channel_arg(ac, av, 2),
                                            sketch_channel_arg(ac, av, 3), sketch_larg(ac, av, 4, 0) != 0, true,
                                            sketch_arg(ac, av, 1, 1));
    atom_setlong(rv, r);
    return r == 0 ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

void sketch_flip(t_sketch_image *x, symbol *, long ac, atom *av)
{
    sketch_lock l(x->s_surface);
    if (!l.ok())
        return;
    // Both directions are on unless switched off with 0, so a flip without arguments turns the
    // picture by 180 degrees.
    const bool hor = sketch_larg(ac, av, 0, 1) != 0, ver = sketch_larg(ac, av, 1, 1) != 0;
    const long w = l.view.w, h = l.view.h;
    // Going only to half the width matters: a full pass would swap every pair back. With an odd
    // width the middle column stays where it is.
    if (hor)
        for (long y = 0; y < h; y++)
            for (long i = 0; i < w / 2; i++)
                std::swap_ranges(l.view.px(i, y), l.view.px(i, y) + 4, l.view.px(w - 1 - i, y));
    if (ver)
        for (long y = 0; y < h / 2; y++)
            std::swap_ranges(l.view.px(0, y), l.view.px(0, y) + w * 4, l.view.px(0, h - 1 - y));
}

void sketch_adjustchannel(t_sketch_image *x, symbol *, long ac, atom *av)
{
    const long ch = sketch_channel_arg(ac, av, 0);
    sketch_lock l(x->s_surface);
    if (ch < 0 || !l.ok())
        return;
    // A factor in 256ths and an offset in bytes. Factor 1.5 and offset 0.1 give f = 384 and e =
    // 25, so a value of 100 becomes 25 + 150 = 175. The sum is held to 0 to 255, so that it cannot
    // wrap round.
    const long f = (long)(sketch_arg(ac, av, 1, 1) * 256), e = (long)(sketch_arg(ac, av, 2, 0) * 255);
    for (long y = 0; y < l.view.h; y++)
        for (long i = 0; i < l.view.w; i++) {
            unsigned char *p = l.view.px(i, y) + ch;
            *p = (unsigned char)std::clamp(e + ((f * (long)*p) >> 8), 0L, 255L);
        }
}

// Rows become columns in a new surface with the sides exchanged. If that surface cannot be
// created, the old picture stays in place.
void sketch_swapxy(t_sketch_image *x)
{
    if (!x->s_surface)
        return;
    t_jsurface *n = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, x->s_height, x->s_width);
    if (!n) {
        error("sketch_image: could not create image");
        return;
    }
    {
        // These locks live in a block of their own, so they are gone before sketch_setsurface
        // destroys the old surface.
        sketch_lock sl(x->s_surface), dl(n);
        if (!sl.ok() || !dl.ok()) {
            jgraphics_surface_destroy(n);
            return;
        }
        for (long y = 0; y < dl.view.h; y++)
            for (long i = 0; i < dl.view.w; i++)
                std::memcpy(dl.view.px(i, y), sl.view.px(y, i), 4);
    }
    sketch_setsurface(x, n);
}

void sketch_scale(t_sketch_image *x, symbol *, long ac, atom *av)
{
    if (!x->s_surface || ac < 1 || !av)
        return;
    // Each side is at least 4 pixels here, and a missing height keeps the current one, so a width
    // alone does not keep the proportions.
    const long w = std::max(4L, sketch_larg(ac, av, 0, x->s_width));
    const long h = std::max(4L, sketch_larg(ac, av, 1, x->s_height));
    t_sketch_image *n = sketch_image_newfromsize(w, h);
    if (!n || !n->s_surface) {
        if (n)
            object_free(n);
        return;
    }
    t_bitwrap_image from, to;
    // Each successful sketch_image_to_bitwrap leaves its surface locked, so each has its own
    // unlock at the same nesting level.
    if (sketch_image_to_bitwrap(x, &from) == 0) {
        if (sketch_image_to_bitwrap(n, &to) == 0) {
            bitwrap_interp(&from, &to, bitwrap_filter_default(nullptr), 0);
            jgraphics_image_surface_unlockpixels(n->s_surface, to.data);
        }
        jgraphics_image_surface_unlockpixels(x->s_surface, from.data);
    }
    t_jsurface *s = n->s_surface;
    // The new surface changes owner: it is taken out of the helper object first, as sketch_free
    // would destroy it together with that object.
    n->s_surface = nullptr;
    object_free(n);
    sketch_setsurface(x, s);
}

// Common part of the two named matrix messages; tomatrix tells the direction, 1 for writing to the
// matrix and 0 for reading from it.
long sketch_namedmatrix(t_sketch_image *x, long ac, atom *av, long tomatrix)
{
    // The video component is outside this system; without it, or without a matrix of that name, nothing.
    if (ac < 1 || !av || av[0].a_type != A_SYM || !obex_gmr_init())
        return -1;
    object *m = static_cast<object *>(object_findregistered(s_sk.glimr, av[0].a_w.w_sym));
    return m ? sketch_image_matrix_exchange(x, m, tomatrix) : -1;
}

t_plixerr sketch_fromnamedmatrix(t_sketch_image *x, symbol *, long ac, atom *av, atom *rv)
{
    const long r = sketch_namedmatrix(x, ac, av, 0);
    atom_setlong(rv, r);
    return r == 0 ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

t_plixerr sketch_tonamedmatrix(t_sketch_image *x, symbol *, long ac, atom *av, atom *rv)
{
    const long r = sketch_namedmatrix(x, ac, av, 1);
    atom_setlong(rv, r);
    return r == 0 ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

// The surface still belongs to the object. The pointer goes stale when the picture is replaced,
// for instance by a resize, a scale or a file read, so callers should ask again instead of keeping
// it.
void *sketch_getsurface(t_sketch_image *x)
{
    return x->s_surface;
}

void sketch_free(t_sketch_image *x)
{
    jgraphics_surface_destroy(x->s_surface);
    x->s_surface = nullptr;
}

// Setter of the "size" attribute. One number gives a square, and sides below 1 become 1. The
// picture is made anew, so its contents are lost even when the size does not change.
t_plixerr sketch_setsize(t_sketch_image *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    const long w = (long)atom_getlong(av), h = ac >= 2 ? (long)atom_getlong(av + 1) : w;
    x->s_width = std::max(1L, w);
    x->s_height = std::max(1L, h);
    sketch_image_rebuild(x);
    return PLIX_ERR_NONE;
}

} // namespace

extern "C" {

void sketch_image_init(void)
{
    if (s_sketch_class)
        return;
    // The strings must stand in the order in which sketch_syms declares its members.
    s_sk = {gensym("red"), gensym("green"), gensym("blue"), gensym("alpha"), gensym("sketch"),
            gensym("sketch_image"), gensym("mgraphics"), gensym("mgraphics_pattern"), gensym("getsurface"),
            gensym("get_surface_private"), gensym("fsaa"), gensym("glimr"), gensym("lock"), gensym("getinfo"),
            gensym("setinfo"), gensym("getdata"), gensym("char")};
    plixclass *c = class_new("sketch_image", PLIX_METHOD(sketch_image_new), PLIX_METHOD(sketch_free),
                             sizeof(t_sketch_image), nullptr, A_GIMME, 0);
    if (!c)
        return;
    // The object's s_obex field has to be made known before the attribute is added and the class
    // registered.
    class_obexoffset_set(c, offsetof(t_sketch_image, s_obex));
    struct row {
        const char *name;
        method fn;
        long type;
    } rows[] = {
        {"read", PLIX_METHOD(sketch_read), A_GIMMEBACK},
        {"setpixel", PLIX_METHOD(sketch_setpixel), A_GIMMEBACK},
        {"getpixel", PLIX_METHOD(sketch_getpixel), A_GIMMEBACK},
        {"clear", PLIX_METHOD(sketch_clear), A_GIMME},
        {"clearchannel", PLIX_METHOD(sketch_clearchannel), A_GIMME},
        {"alphachroma", PLIX_METHOD(sketch_alphachroma), A_GIMME},
        {"copypixels", PLIX_METHOD(sketch_copypixels), A_GIMME},
        {"blendpixels", PLIX_METHOD(sketch_blendpixels), A_GIMME},
        {"copychannel", PLIX_METHOD(sketch_copychannel), A_GIMMEBACK},
        {"blendchannel", PLIX_METHOD(sketch_blendchannel), A_GIMMEBACK},
        {"flip", PLIX_METHOD(sketch_flip), A_GIMME},
        {"adjustchannel", PLIX_METHOD(sketch_adjustchannel), A_GIMME},
        {"scale", PLIX_METHOD(sketch_scale), A_GIMME},
        {"fromnamedmatrix", PLIX_METHOD(sketch_fromnamedmatrix), A_GIMMEBACK},
        {"tonamedmatrix", PLIX_METHOD(sketch_tonamedmatrix), A_GIMMEBACK},
    };
    for (const row &r : rows)
        class_addmethod(c, r.fn, r.name, r.type, 0);
    class_addmethod(c, PLIX_METHOD(sketch_swapxy), "swapxy", 0);
    class_addmethod(c, PLIX_METHOD(sketch_getsurface), "getsurface", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sketch_getsurface), "get_image_surface", A_CANT, 0);
    // The attribute covers two longs beginning at s_width, so s_height must follow it directly in
    // the structure.
    object *a = attr_offset_array_new("size", csym_long, 2, 0, nullptr, PLIX_METHOD(sketch_setsize), 0,
                                      offsetof(t_sketch_image, s_width));
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        freeobject(a);
    class_register(csym_nobox, c);
    // Set last, so that a failed class_new leaves it null and a later call tries again.
    s_sketch_class = c;
}

void *sketch_image_new(symbol *, long ac, atom *av)
{
    sketch_image_init();
    t_sketch_image *x = static_cast<t_sketch_image *>(object_alloc(s_sketch_class));
    if (!x)
        return nullptr;
    // The default size, which also stands when a source is the only argument; a source that loads
    // then brings its own size.
    x->s_width = x->s_height = 32;
    x->s_surface = nullptr;
    if (ac < 1 || !av) {
        sketch_image_rebuild(x);
        return x;
    }
    const atom *source = (av[0].a_type == A_OBJ || av[0].a_type == A_SYM) ? av : nullptr;
    // Numbers may follow a source or stand alone. With a source in front the width is the second
    // argument, without one the first; a missing height repeats the width.
    if (!(source && ac == 1)) {
        const long first = source ? 1 : 0;
        if (first < ac) {
            const long w = (long)atom_getlong(av + first);
            const long h = first + 1 < ac ? (long)atom_getlong(av + first + 1) : w;
            x->s_width = w <= 0 ? 1 : w;
            x->s_height = h <= 0 ? 1 : h;
        }
    }
    if (source && source->a_type == A_OBJ && source->a_w.w_obj)
        sketch_image_fromobject(x, source->a_w.w_obj);
    else if (source && source->a_type == A_SYM)
        sketch_image_fromfile(x, source->a_w.w_sym->s_name);
    else
        sketch_image_rebuild(x);
    return x;
}

// Goes through the constructor with two numbers, so limits and defaults stay in one place. The
// surface may still be null when it could not be created, which callers have to check.
t_sketch_image *sketch_image_newfromsize(long width, long height)
{
    atom a[2];
    atom_setlong(a, width);
    atom_setlong(a + 1, height);
    return static_cast<t_sketch_image *>(sketch_image_new(nullptr, 2, a));
}

void sketch_image_rebuild(t_sketch_image *x)
{
    // The old surface goes first, and the field is cleared so that a failure below leaves null and
    // not a dangling pointer.
    jgraphics_surface_destroy(x->s_surface);
    x->s_surface = nullptr;
    if (!jsurface_size_ok("sketch_image", (double)x->s_width, (double)x->s_height) ||
        !(x->s_surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, x->s_width, x->s_height))) {
        error("sketch_image: could not create image");
        return;
    }
    // A new picture starts as opaque black.
    sketch_fill(x, 0, 0, 0, 255);
    assert(jgraphics_image_surface_get_width(x->s_surface) == x->s_width &&
           jgraphics_image_surface_get_height(x->s_surface) == x->s_height);
}

// Takes over size and pixels of s. The surface must not be x's own, because the rebuild destroys
// that before s is read; sketch_image_fromobject guards against it. A source that is not ARGB
// leaves x unchanged.
void sketch_image_copyfromsurface(t_sketch_image *x, t_jsurface *s, long divide)
{
    juce::Image *img = s ? jgraphics_image_from_surface(s) : nullptr;
    if (!img || !img->isValid() || img->getFormat() != juce::Image::ARGB)
        return;
    x->s_width = img->getWidth();
    x->s_height = img->getHeight();
    sketch_image_rebuild(x);
    sketch_lock sl(s), dl(x->s_surface);
    if (!sl.ok() || !dl.ok())
        return;
    for (long y = 0; y < dl.view.h; y++)
        for (long i = 0; i < dl.view.w; i++) {
            const unsigned char *p = sl.view.px(i, y);
            unsigned char *d = dl.view.px(i, y);
            std::memcpy(d, p, 4);
            const long a = p[3];
            // Undoes colours that were multiplied by alpha. Alpha 255 needs no change, and alpha 0
            // has no colour to recover and would divide by zero.
            if (divide && a > 0 && a < 255) {
                // For alpha 128 the factor is 512, so a stored 64 becomes 128. A stored 128 gives
                // 65536, which would be 256 and wrap to 0 as a byte; the test in the loop makes it
                // 255.
                const long g = 65536 / a;
                for (int c = 0; c < 3; c++)
                    d[c] = g * p[c] > 65535 ? 255 : (unsigned char)((g * p[c]) / 256);
            }
        }
}

// Fills the picture from another object, chosen by its class. Pictures are copied as they are, the
// two mgraphics kinds are divided by alpha, and a sketch is brought to its halved size when fsaa
// is on.
long sketch_image_fromobject(t_sketch_image *x, object *o)
{
    symbol *cls = o ? object_classname(o) : nullptr;
    if (cls == s_sk.sketch_image) {
        t_sketch_image *src = reinterpret_cast<t_sketch_image *>(o);
        if (src != x && src->s_surface)
            sketch_image_copyfromsurface(x, src->s_surface, 0);
    } else if (cls == s_sk.mgraphics || cls == s_sk.mgraphics_pattern) {
        if (t_jsurface *s = static_cast<t_jsurface *>(object_method(o, s_sk.get_surface_private)))
            sketch_image_copyfromsurface(x, s, 1);
    } else if (cls == s_sk.sketch) {
        atom a;
        atom_setobj(&a, o);
        sketch_source src = sketch_source_of(&a);
        if (src.surface) {
            const int shift = src.fsaa ? 1 : 0;
            // The size is set and the surface rebuilt first, because sketch_block cuts to what the
            // destination can hold. Its whole-bytes flag keeps the sketch's own alpha, which a
            // plain copy would replace.
            x->s_width = std::max(1L, jgraphics_image_surface_get_width(src.surface) >> shift);
            x->s_height = std::max(1L, jgraphics_image_surface_get_height(src.surface) >> shift);
            sketch_image_rebuild(x);
            sketch_block(x, src, 1, 0, 0, 0, 0, 0, 0, false, true);
        }
    }
    // An object still without a surface gets a black picture of its current size, and the answer
    // is -1.
    if (!x->s_surface) {
        sketch_image_rebuild(x);
        return -1;
    }
    return 0;
}

long sketch_image_fromfile(t_sketch_image *x, const char *name)
{
    // The search takes its name in a writable buffer and may change it, so it works on a copy; the
    // error message uses the caller's name. Longer names are cut to fit.
    char buf[2048];
    std::snprintf(buf, sizeof buf, "%s", name ? name : "");
    short path = 0;
    t_fourcc type = 0;
    if (g_jgraphics_fileseams.locatefile_extended(buf, &path, &type, nullptr, 0) != 0) {
        error("sketch_image: can't find file %s", name ? name : "");
        return -1;
    }
    t_jsurface *s = jgraphics_image_surface_create_from_file(buf, path);
    if (!s)
        return -1;
    // The old picture is given up only after the file has been loaded, so a failed read keeps it.
    sketch_setsurface(x, s);
    return 0;
}

// Describes the picture's pixels for the resampler without copying them. On success the surface
// stays locked, and the caller must unlock it with out->data when done.
long sketch_image_to_bitwrap(t_sketch_image *x, t_bitwrap_image *out)
{
    if (!x || !x->s_surface || !out)
        return -1;
    long stride = 0, pixel = 0;
    unsigned char *d = jgraphics_image_surface_lockpixels(x->s_surface, 0, 0, x->s_width, x->s_height, &stride, &pixel);
    if (!d || pixel != 4)
        return -1;
    *out = {d, (int32_t)x->s_width, (int32_t)x->s_height, (int32_t)stride, 4, 8, 0, 0};
    return 0;
}

// Copies pixels between the picture and a matrix object, in the direction tomatrix tells. Reading
// from a matrix gives the picture the matrix's size; writing asks the matrix to take the picture's
// size.
long sketch_image_matrix_exchange(t_sketch_image *x, object *m, long tomatrix)
{
    if (!x || !m || !x->s_surface)
        return -1;
    // The earlier lock state is kept and handed back at the end, so a matrix that was already
    // locked stays so.
    const void *was = object_method(m, s_sk.lock, (void *)1);
    t_sketch_matrix_info info;
    std::memset(&info, 0, sizeof info);
    if (tomatrix) {
        // The current description is fetched first, so that setinfo changes only type and
        // dimensions. The plane count is left as it is, and a matrix without four planes is
        // refused below.
        object_method(m, s_sk.getinfo, &info);
        info.type = s_sk.charsym;
        info.dimcount = 2;
        info.dim[0] = x->s_width;
        info.dim[1] = x->s_height;
        object_method(m, s_sk.setinfo, &info);
    }
    // Cleared again so that nothing asked for above can pass for the matrix's real answer.
    std::memset(&info, 0, sizeof info);
    object_method(m, s_sk.getinfo, &info);
    unsigned char *data = nullptr;
    object_method(m, s_sk.getdata, &data);
    long result = -1;
    // The matrix may not have taken what was asked: type, planes, dimensions and strides are checked again.
    const bool fits = data && info.type == s_sk.charsym && info.planecount == 4 && info.dimcount >= 2 &&
                      info.dim[0] >= 1 && info.dim[1] >= 1 && info.dim[0] <= JSURFACE_MAX_SIDE &&
                      info.dim[1] <= JSURFACE_MAX_SIDE && info.dimstride[1] >= info.dim[0] * 4 &&
                      (!tomatrix || (info.dim[0] == x->s_width && info.dim[1] == x->s_height));
    if (fits) {
        if (!tomatrix) {
            x->s_width = (long)info.dim[0];
            x->s_height = (long)info.dim[1];
            sketch_image_rebuild(x);
        }
        sketch_lock l(x->s_surface);
        if (l.ok()) {
            for (long y = 0; y < l.view.h; y++) {
                // Rows are found through the matrix's own stride, which may be longer than four
                // bytes a pixel.
                unsigned char *row = data + (ptrdiff_t)y * (ptrdiff_t)info.dimstride[1];
                for (long i = 0; i < l.view.w; i++) {
                    unsigned char *p = l.view.px(i, y), *q = row + i * 4;
                    for (int c = 0; c < 4; c++) {
                        // The two sides store a pixel in opposite byte order: the matrix has
                        // alpha, red, green, blue, the picture blue, green, red, alpha. Index 3 -
                        // c does the reversal both ways.
                        if (tomatrix)
                            q[c] = p[3 - c];
                        else
                            p[3 - c] = q[c];
                    }
                }
            }
            result = 0;
        }
    }
    object_method(m, s_sk.lock, was);
    return result;
}

} // extern "C"
