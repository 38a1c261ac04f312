// Sketch pictures: construction sizes, single pixels and their byte forms, clears and channels, colour keying,
// block copies and blends cut to both pictures, flips, transposition, resampling, copies from surfaces
// (divided by alpha), file reads, and the matrix exchange with a recording stand-in for a video matrix,
// whose refusals (type, planes, dimensions, strides) copy nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/images/sketch_image.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <juce_graphics/juce_graphics.h>

namespace {

// Turns a line of words into atoms, so that messages can be written as plain text. A word that is
// a number as a whole becomes a long, or a float if it holds a point or an exponent: 1 is a long,
// 0.5 a float. Everything else becomes a symbol.
std::vector<atom> skt_atoms(const std::string &text)
{
    std::vector<atom> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        atom a;
        char *end = nullptr;
        const double d = std::strtod(w.c_str(), &end);
        // The end pointer must reach the end of the word. A file name that merely begins with
        // digits therefore stays a symbol.
        if (end && *end == 0) {
            if (w.find_first_of(".eE") != std::string::npos)
                atom_setfloat(&a, d);
            else
                atom_setlong(&a, std::strtoll(w.c_str(), nullptr, 10));
        } else {
            atom_setsym(&a, gensym(w.c_str()));
        }
        out.push_back(a);
    }
    return out;
}

// An empty string passes no arguments, which leaves the size to the class's defaults. The caller
// frees the object.
t_sketch_image *skt_new(const std::string &args)
{
    std::vector<atom> av = skt_atoms(args);
    return static_cast<t_sketch_image *>(object_new_typed(csym_nobox, gensym("sketch_image"), (long)av.size(), av.data()));
}

// Sends "selector args"; an object to put first goes in src. Answers the result atom.
atom skt_send(t_sketch_image *x, const std::string &message, object *src = nullptr)
{
    std::vector<atom> av = skt_atoms(message);
    if (src) {
        // The object goes in directly after the selector, ahead of the numbers, which makes it the
        // method's first argument.
        atom o;
        atom_setobj(&o, src);
        av.insert(av.begin() + 1, o);
    }
    // The result is preset to the long 0, so a method that answers nothing reads as 0 and not as
    // leftover memory.
    atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(x, atom_getsym(&av[0]), (long)av.size() - 1, av.data() + 1, &rv);
    return rv;
}

// Bytes of a pixel in memory order: blue, green, red, alpha.
std::vector<int> skt_bytes(t_sketch_image *x, int px, int py)
{
    // The pixel is read as stored, with no division by alpha. The coordinates are not checked, so
    // they must lie inside the picture.
    juce::Image::BitmapData d(*jgraphics_image_from_surface(x->s_surface), juce::Image::BitmapData::readOnly);
    const unsigned char *p = d.getPixelPointer(px, py);
    return {p[0], p[1], p[2], p[3]};
}

void skt_set(t_sketch_image *x, int px, int py, std::vector<int> bgra)
{
    // Writes the stored bytes directly, past the object's own methods, so combinations such as
    // alpha 9 with full red can be set up. The vector must hold at least four values.
    juce::Image::BitmapData d(*jgraphics_image_from_surface(x->s_surface), juce::Image::BitmapData::readWrite);
    unsigned char *p = d.getPixelPointer(px, py);
    for (int c = 0; c < 4; c++)
        p[c] = (unsigned char)bgra[(size_t)c];
}

std::vector<double> skt_floats(atom rv)
{
    std::vector<double> v;
    // A result that is no object gives an empty vector, so a wrong answer fails the comparison
    // instead of being read as an array.
    if (rv.a_type != A_OBJ)
        return v;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(rv.a_w.w_obj), &ac, &av);
    for (long i = 0; i < ac; i++)
        v.push_back(atom_getfloat(av + i));
    // The values are in the vector by now, and the array is released here. A result atom can
    // therefore be passed to this function only once.
    freeobject(rv.a_w.w_obj);
    return v;
}

TEST(SketchImage, SizesAtCreation)
{
    // One argument sets both sides, and sides below 1 are raised to 1.
    struct Case {
        const char *args;
        long w, h;
    } cases[] = {{"", 32, 32}, {"10", 10, 10}, {"0 -3", 1, 1}, {"7 3", 7, 3}};
    for (const Case &c : cases) {
        t_sketch_image *x = skt_new(c.args);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->s_width, c.w) << c.args;
        EXPECT_EQ(x->s_height, c.h) << c.args;
        EXPECT_EQ(jgraphics_image_surface_get_width(x->s_surface), c.w);
        // Looking at the last column and row shows that the initial fill reaches the far corner.
        EXPECT_EQ(skt_bytes(x, (int)c.w - 1, (int)c.h - 1), (std::vector<int>{0, 0, 0, 255})) << "opaque black";
        object_free(x);
    }
    t_sketch_image *x = skt_new("4");
    atom sz[2];
    atom_setlong(sz, 6);
    // Only the first atom is set, and the count of 1 keeps the second from being read.
    object_attr_setvalueof(x, gensym("size"), 1, sz);
    EXPECT_EQ(x->s_width, 6) << "one value sets both";
    EXPECT_EQ(x->s_height, 6);
    EXPECT_EQ(jgraphics_image_surface_get_height(x->s_surface), 6);
    object_free(x);
}

TEST(SketchImage, PixelsInAndOut)
{
    t_sketch_image *x = skt_new("4 4");
    ASSERT_NE(x, nullptr);
    // Alpha is left out and counts as 1. Messages name colours in the order red, green, blue,
    // alpha, whereas skt_bytes answers blue first.
    skt_send(x, "setpixel 0 0 1 0 0");
    EXPECT_EQ(skt_floats(skt_send(x, "getpixel 0 0")), (std::vector<double>{1, 0, 0, 1}));
    // Values are limited to 0..1 and then cut down, not rounded: 2 gives 255, -1 gives 0, and 0.5
    // * 255 = 127.5 gives 127.
    skt_send(x, "setpixel 1 0 2 -1 0.5 0.5");
    EXPECT_EQ(skt_bytes(x, 1, 0), (std::vector<int>{127, 0, 255, 127}));
    // Column 4 is the first one outside a picture 4 wide. The cast allows the address of the
    // returned temporary to be taken, which lives until the end of the statement.
    EXPECT_EQ(atom_getlong(&(const atom &)skt_send(x, "setpixel 4 0 1 1 1")), -1);
    EXPECT_EQ(atom_getlong(&(const atom &)skt_send(x, "setpixel -1 0 1 1 1")), -1);
    EXPECT_EQ(skt_floats(skt_send(x, "getpixel 9 9")), (std::vector<double>{0, 0, 0, 1}));
    skt_send(x, "clear 0 1 0 0.5");
    EXPECT_EQ(skt_bytes(x, 3, 3), (std::vector<int>{0, 255, 0, 127}));
    // Without a value the channel is filled with 255, so blue goes from 0 to full.
    skt_send(x, "clearchannel blue");
    EXPECT_EQ(skt_bytes(x, 2, 2), (std::vector<int>{255, 255, 0, 127}));
    skt_send(x, "clearchannel purple 0");
    EXPECT_EQ(skt_bytes(x, 2, 2), (std::vector<int>{255, 255, 0, 127})) << "an unknown channel is left";
    // The factor is applied first and the offset added after: 255 * 0.5 cut to 127, plus 0.1 * 255
    // cut to 25, makes 152.
    skt_send(x, "adjustchannel green 0.5 0.1");
    EXPECT_EQ(skt_bytes(x, 2, 2)[1], 25 + 127);
    // Alpha was 127, so four times that is 508, well over what a byte holds.
    skt_send(x, "adjustchannel alpha 4 0");
    EXPECT_EQ(skt_bytes(x, 2, 2)[3], 255) << "limited to 255";
    object_free(x);
}

TEST(SketchImage, ColourKeyingIntoAlpha)
{
    t_sketch_image *x = skt_new("3 1");
    skt_set(x, 0, 0, {0, 255, 0, 255});
    skt_set(x, 1, 0, {0, 0, 255, 9});
    skt_set(x, 2, 0, {0, 235, 10, 255}); // d = 10 + 20 = 30: 30 - 25 = 5 into a fade of 51
    // The key is green. The two fractions become 25 and 51 in byte units, so differences up to 25
    // take the low alpha and those past 76 the high one, with a ramp between.
    skt_send(x, "alphachroma 0 1 0 0.1 0.2 0 1");
    EXPECT_EQ(skt_bytes(x, 0, 0)[3], 0);
    EXPECT_EQ(skt_bytes(x, 1, 0)[3], 255);
    // With whole-number division at each step, 5 * 256 / 51 is 25, and 255 * 25 / 256 gives an
    // alpha of 24.
    EXPECT_EQ(skt_bytes(x, 2, 0)[3], 0 + (255 * ((5 * 256) / 51)) / 256);
    EXPECT_EQ(skt_bytes(x, 2, 0)[1], 235) << "colour bytes are not touched";
    object_free(x);
}

TEST(SketchImage, BlocksAreCopiedAndBlendedWithinBothPictures)
{
    t_sketch_image *src = skt_new("8 2"), *dst = skt_new("8 2");
    // Each column of the source holds ten times its own index, so a copied byte tells which column
    // it came from.
    for (int i = 0; i < 8; i++)
        skt_set(src, i, 0, {i * 10, i * 10, i * 10, 255});
    skt_send(dst, "copypixels -5 0 0 0 0 0", &src->s_ob);
    EXPECT_EQ(skt_bytes(dst, 0, 0)[0], 50) << "dx -5: the source from column 5 on into column 0";
    // The value 70 belongs to the source's last column, so the copy ends here and column 3 keeps
    // its black.
    EXPECT_EQ(skt_bytes(dst, 2, 0)[0], 70);
    EXPECT_EQ(skt_bytes(dst, 3, 0), (std::vector<int>{0, 0, 0, 255})) << "cut at the source's edge";
    // Far outside either picture: nothing.
    skt_send(dst, "copypixels 100 0 0 0 4 4", &src->s_ob);
    skt_send(dst, "copypixels 0 0 100 0 4 4", &src->s_ob);
    EXPECT_EQ(skt_bytes(dst, 5, 0), (std::vector<int>{0, 0, 0, 255}));
    // Blending with amount 1 from an opaque source replaces the colour and keeps the destination's alpha.
    skt_set(dst, 6, 1, {1, 2, 3, 77});
    skt_set(src, 6, 1, {200, 100, 50, 255});
    skt_send(dst, "blendpixels 1 6 1 6 1 1 1", &src->s_ob);
    EXPECT_EQ(skt_bytes(dst, 6, 1), (std::vector<int>{200, 100, 50, 77}));
    skt_set(dst, 7, 1, {0, 0, 0, 255});
    skt_set(src, 7, 1, {200, 200, 200, 128});
    skt_send(dst, "blendpixels 1 7 1 7 1 1 1", &src->s_ob);
    // Over black, 128 * 200 / 256 gives 100.
    EXPECT_EQ(skt_bytes(dst, 7, 1)[0], (128 * 200) / 256) << "weighted by the source's alpha";
    // A copy from itself reads what was there.
    skt_send(src, "copypixels 1 0 0 0 7 1", &src->s_ob);
    // Source and destination overlap by six columns. If pixels were read after being overwritten,
    // the 0 of the first column would spread and the last column would not be 60.
    EXPECT_EQ(skt_bytes(src, 1, 0)[0], 0);
    EXPECT_EQ(skt_bytes(src, 7, 0)[0], 60);
    // An object of another class cannot serve as a source. The block copy ignores it and the
    // channel copy answers -1.
    object *other = static_cast<object *>(object_new_typed(csym_nobox, gensym("atomarray"), 0, nullptr));
    skt_send(dst, "copypixels 0 0 0 0 0 0", other);
    EXPECT_EQ(atom_getlong(&(const atom &)skt_send(dst, "copychannel red red", other)), -1);
    freeobject(other);
    object_free(src);
    object_free(dst);
}

TEST(SketchImage, ChannelsAreCopiedAndBlended)
{
    t_sketch_image *src = skt_new("2 2"), *dst = skt_new("3 1");
    skt_set(src, 1, 0, {0, 0, 200, 255});
    // Red of the source goes into blue of the destination, and the final 1 inverts it: 255 - 200 =
    // 55.
    EXPECT_EQ(atom_getlong(&(const atom &)skt_send(dst, "copychannel red blue 1", &src->s_ob)), 0);
    EXPECT_EQ(skt_bytes(dst, 1, 0)[0], 55) << "inverted";
    EXPECT_EQ(skt_bytes(dst, 2, 0)[0], 0) << "beyond the smaller width: untouched";
    EXPECT_EQ(atom_getlong(&(const atom &)skt_send(dst, "copychannel red mauve", &src->s_ob)), -1);
    skt_set(dst, 1, 0, {0, 100, 0, 255});
    skt_send(dst, "blendchannel 2 red green 0", &src->s_ob);
    // An amount of 2 goes past a plain mix: (512 * 200 - 256 * 100) / 256 = 300, which is not
    // limited but wraps to 44.
    EXPECT_EQ(skt_bytes(dst, 1, 0)[1], ((512 * 200 + (256 - 512) * 100) / 256) & 0xff) << "low 8 bits";
    object_free(src);
    object_free(dst);
}

TEST(SketchImage, FlipSwapAndScale)
{
    t_sketch_image *x = skt_new("3 2");
    // One marked pixel is followed through all the moves. Swapping the axes takes it from (0, 1)
    // to (1, 0), the horizontal flip to (0, 0), and the vertical flip to the last row, (0, 2).
    skt_set(x, 0, 1, {1, 2, 3, 4});
    skt_send(x, "swapxy");
    EXPECT_EQ(x->s_width, 2);
    EXPECT_EQ(x->s_height, 3);
    EXPECT_EQ(skt_bytes(x, 1, 0), (std::vector<int>{1, 2, 3, 4})) << "(1, 0) from old (0, 1)";
    skt_send(x, "flip 1 0");
    EXPECT_EQ(skt_bytes(x, 0, 0), (std::vector<int>{1, 2, 3, 4}));
    skt_send(x, "flip 0 1");
    EXPECT_EQ(skt_bytes(x, 0, 2), (std::vector<int>{1, 2, 3, 4}));
    // The arguments are a target size in pixels, not factors. The 2 x 2 asked for here ends as 4 x
    // 4, and the single 9 further down changes the width alone.
    skt_send(x, "scale 2 2");
    EXPECT_EQ(x->s_width, 4);
    EXPECT_EQ(x->s_height, 4);
    skt_send(x, "clear 1 0 0 1");
    skt_send(x, "scale 9");
    EXPECT_EQ(x->s_width, 9);
    EXPECT_EQ(x->s_height, 4);
    EXPECT_EQ(skt_bytes(x, 4, 2), (std::vector<int>{0, 0, 255, 255})) << "a flat picture stays flat";
    object_free(x);
}

TEST(SketchImage, CopiesFromSurfacesAndFiles)
{
    t_jsurface *s = jgraphics_image_surface_create(0, 3, 2);
    {
        juce::Image::BitmapData d(*jgraphics_image_from_surface(s), juce::Image::BitmapData::readWrite);
        unsigned char *p = d.getPixelPointer(1, 1);
        // These bytes are colours already multiplied by an alpha of 128, which is how a surface
        // keeps them.
        p[0] = 64, p[1] = 100, p[2] = 0, p[3] = 128;
    }
    t_sketch_image *x = skt_new("");
    sketch_image_copyfromsurface(x, s, 1);
    EXPECT_EQ(x->s_width, 3);
    EXPECT_EQ(x->s_height, 2);
    // With alpha 128 the stored colours are doubled: 64 becomes 128 and 100 becomes 200. The alpha
    // byte itself stays. Flag 0 below copies the bytes unchanged.
    EXPECT_EQ(skt_bytes(x, 1, 1), (std::vector<int>{128, 200, 0, 128})) << "divided by alpha";
    sketch_image_copyfromsurface(x, s, 0);
    EXPECT_EQ(skt_bytes(x, 1, 1), (std::vector<int>{64, 100, 0, 128}));
    t_sketch_image *y = skt_new("");
    // The target starts at the default 32 x 32 and takes over the size of the source along with
    // its pixels.
    EXPECT_EQ(sketch_image_fromobject(y, &x->s_ob), 0);
    EXPECT_EQ(y->s_width, 3);
    EXPECT_EQ(skt_bytes(y, 1, 1), (std::vector<int>{64, 100, 0, 128}));
    PostCapture cap;
    EXPECT_EQ(atom_getlong(&(const atom &)skt_send(y, "read no_such_picture.png")), -1);
    EXPECT_NE(cap.text().find("sketch_image: can't find file no_such_picture.png"), std::string::npos);
    EXPECT_EQ(y->s_width, 3) << "the picture stays";
    t_bitwrap_image b;
    // A failure must stop the test here, because the structure would be left without values and
    // the unlock below uses its data pointer.
    ASSERT_EQ(sketch_image_to_bitwrap(y, &b), 0);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.bytesperpixel, 4);
    EXPECT_EQ(b.bitspercomponent, 8);
    // Gives back the pixels that the conversion locked, which has to happen before the picture
    // that owns the surface is freed.
    jgraphics_image_surface_unlockpixels(y->s_surface, b.data);
    object_free(x);
    object_free(y);
    jgraphics_surface_destroy(s);
}

// A video matrix stand-in: it records what it was asked, holds a char matrix of four planes (unless told
// otherwise) and takes what "setinfo" asks only up to its own limit.
struct skt_matrix {
    // The object header must come first, because the same address is used both as an object and as
    // this structure.
    object ob;
    t_sketch_matrix_info info;
    std::vector<unsigned char> data;
    long maxwidth;
    long locks, setinfos;
};
plixclass *s_skt_matrix_class = nullptr;

void *skt_matrix_lock(skt_matrix *m, void *v)
{
    // Setting the lock and putting the old state back both come through here, so one complete
    // exchange counts two.
    m->locks++;
    (void)v;
    return nullptr;
}
void skt_matrix_getinfo(skt_matrix *m, t_sketch_matrix_info *i)
{
    *i = m->info;
}
void skt_matrix_setinfo(skt_matrix *m, t_sketch_matrix_info *i)
{
    m->setinfos++;
    m->info.type = i->type;
    // The width may end up smaller than requested, without an error. A caller has to read the info
    // again to learn what it got: asking for 3 with a limit of 1 gives one cell and a row of 4
    // bytes.
    m->info.dim[0] = std::min<t_atom_long>(i->dim[0], m->maxwidth);
    m->info.dim[1] = i->dim[1];
    m->info.dimstride[1] = m->info.dim[0] * 4;
    // This may move the storage, so a data pointer fetched before setinfo must not be used after
    // it.
    m->data.assign((size_t)(m->info.dim[0] * m->info.dim[1] * 4), 0);
}
void skt_matrix_getdata(skt_matrix *m, unsigned char **d)
{
    *d = m->data.empty() ? nullptr : m->data.data();
}

skt_matrix *skt_matrix_new(long w, long h, long planes, long maxwidth)
{
    // The class is registered once per process and shared by the matrices made later.
    if (!s_skt_matrix_class) {
        plixclass *c = class_new("skt_matrix", nullptr, nullptr, sizeof(skt_matrix), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(skt_matrix_lock), "lock", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(skt_matrix_getinfo), "getinfo", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(skt_matrix_setinfo), "setinfo", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(skt_matrix_getdata), "getdata", A_CANT, 0);
        class_register(csym_nobox, c);
        s_skt_matrix_class = c;
    }
    skt_matrix *m = static_cast<skt_matrix *>(object_alloc(s_skt_matrix_class));
    // The memory comes from object_alloc, which runs no C++ constructors, so the vector is built
    // in place. Its storage is four bytes per cell whatever plane count is reported.
    new (&m->data) std::vector<unsigned char>((size_t)(w * h * 4), 0);
    std::memset(&m->info, 0, sizeof m->info);
    m->info.type = gensym("char");
    m->info.dimcount = 2;
    m->info.dim[0] = w;
    m->info.dim[1] = h;
    m->info.dimstride[1] = w * 4;
    m->info.planecount = planes;
    m->maxwidth = maxwidth;
    m->locks = m->setinfos = 0;
    return m;
}

void skt_matrix_free(skt_matrix *m)
{
    // The vector must be destroyed by hand before the object's memory goes, because freeobject
    // knows nothing of C++ members and the buffer would leak.
    m->data.~vector();
    freeobject(&m->ob);
}

TEST(SketchImage, MatrixExchangeWithAStandIn)
{
    // Without the video component nothing is looked up.
    t_sketch_image *x = skt_new("2 2");
    EXPECT_EQ(atom_getlong(&(const atom &)skt_send(x, "fromnamedmatrix anything")), -1);
    EXPECT_EQ(atom_getlong(&(const atom &)skt_send(x, "tonamedmatrix anything")), -1);

    skt_matrix *m = skt_matrix_new(3, 1, 4, 100);
    // Cell 1 starts at byte 4. The matrix keeps alpha first and the picture blue first, so 10 20
    // 30 40 arrives as 40 30 20 10.
    m->data[4] = 10, m->data[5] = 20, m->data[6] = 30, m->data[7] = 40; // planes alpha, red, green, blue
    // The last argument is the direction: 0 reads the matrix into the picture, resizing it to fit,
    // and 1 writes the picture into the matrix.
    ASSERT_EQ(sketch_image_matrix_exchange(x, &m->ob, 0), 0);
    EXPECT_EQ(x->s_width, 3);
    EXPECT_EQ(x->s_height, 1);
    EXPECT_EQ(skt_bytes(x, 1, 0), (std::vector<int>{40, 30, 20, 10}));
    EXPECT_EQ(m->locks, 2) << "locked, then the old state put back";
    skt_set(x, 2, 0, {1, 2, 3, 4});
    ASSERT_EQ(sketch_image_matrix_exchange(x, &m->ob, 1), 0);
    // Still one after both exchanges, so only the writing direction asks the matrix to change its
    // size.
    EXPECT_EQ(m->setinfos, 1);
    EXPECT_EQ(std::vector<int>(m->data.begin() + 8, m->data.begin() + 12), (std::vector<int>{4, 3, 2, 1}));
    skt_matrix_free(m);

    // A matrix that did not take the picture's width after "setinfo" gets nothing (it would be overrun).
    skt_matrix *narrow = skt_matrix_new(1, 1, 4, 1);
    // The picture is 3 wide, so a row needs 12 bytes where this matrix holds 4.
    EXPECT_EQ(sketch_image_matrix_exchange(x, &narrow->ob, 1), -1);
    skt_matrix_free(narrow);
    skt_matrix *planes3 = skt_matrix_new(3, 1, 3, 100);
    // Three planes cannot fill the picture's four channels, and the refusal comes before the
    // picture is changed.
    EXPECT_EQ(sketch_image_matrix_exchange(x, &planes3->ob, 0), -1);
    EXPECT_EQ(x->s_width, 3) << "the picture is left";
    skt_matrix_free(planes3);
    object_free(x);
}

} // namespace
