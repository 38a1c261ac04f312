// Image surfaces: sizes are checked before pixels are allocated, client memory is used in place with the
// stride of its format (1 byte for A8) and freed exactly once, premultiplication rounds as documented, and
// pixel access, scrolling, drawing and the device offset land where they say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/context/jgraphics_seams.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/gfx_testing.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

// The tests drive the surface functions from outside and check the results through the struct's
// fields, the juce::Image behind a surface, raw pixel pointers or the gfxtest helpers. A surface
// starts with one reference, and each destroy call drops one, so pixels, client memory and cache
// entry go only with the last user. Contexts are destroyed before the surface they draw on. Two
// pieces of state outlive a single test: the s_freed counter, and the global seam table, which is
// saved and put back by the test that changes it.
TEST(JSurface, CreationSizesAndFormats)
{
    // A size of 0 x 0 is accepted and becomes a 1 x 1 image, and format 7 gives the same
    // single-channel image as format 2. The last row uses the longest side that is still allowed.
    struct Case {
        int32_t format;
        long w, h;
        long wantw, wanth;
        juce::Image::PixelFormat wantformat;
    } cases[] = {
        {0, 0, 0, 1, 1, juce::Image::ARGB},
        {1, 3, 2, 3, 2, juce::Image::RGB},
        {2, 5, 1, 5, 1, juce::Image::SingleChannel},
        {7, 2, 2, 2, 2, juce::Image::SingleChannel},
        {0, JSURFACE_MAX_SIDE, 1, JSURFACE_MAX_SIDE, 1, juce::Image::ARGB},
    };
    for (const Case &c : cases) {
        t_jsurface *s = jgraphics_image_surface_create(c.format, c.w, c.h);
        // Stops here on null, because the refcount is read straight from the struct below.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(jgraphics_image_surface_get_width(s), c.wantw);
        EXPECT_EQ(jgraphics_image_surface_get_height(s), c.wanth);
        EXPECT_EQ(jgraphics_image_from_surface(s)->getFormat(), c.wantformat);
        EXPECT_EQ(s->refcount, 1);
        jgraphics_surface_destroy(s);
    }
    EXPECT_EQ(jgraphics_image_surface_get_width(nullptr), 0);
}

TEST(JSurface, RefusedSizesAreErrorsNamingTheSize)
{
    // The third row shows that the side limit is 32768. 8192 x 8193 passes that limit on both
    // sides, so the total must be checked as well. 2^40 x 2^40 is 2^80, which a 64-bit product
    // cannot hold, so the check must not depend on multiplying first.
    struct Case {
        long w, h;
        const char *text;
    } cases[] = {
        {-1, 5, "size -1 x 5 refused"},
        {5, -20, "size 5 x -20 refused"},
        {JSURFACE_MAX_SIDE + 1, 1, "size 32769 x 1 refused"},
        {8192, 8193, "size 8192 x 8193 refused"},           // each side fits, the whole does not
        {1L << 40, 1L << 40, "refused"},
    };
    for (const Case &c : cases) {
        // A new capture for each case keeps an earlier row's message from satisfying this row's
        // search.
        PostCapture cap;
        EXPECT_EQ(jgraphics_image_surface_create(0, c.w, c.h), nullptr) << c.w << " x " << c.h;
        std::string text = cap.text();
        EXPECT_NE(text.find("jgraphics_image_surface_create: "), std::string::npos) << text;
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

TEST(JSurface, ClientMemoryIsRefusedWhenItCannotHoldTheImage)
{
    std::vector<unsigned char> mem(64);
    // Rows of 4 pixels need 16, 12 and 4 bytes in formats 0, 1 and 2, and each stride given is one
    // byte short. Unlike plain creation, a zero width is refused here. In the last row the stride
    // does cover the width, so the refusal comes from the side limit; mem has only 64 bytes and
    // must not be touched before that.
    struct Case {
        unsigned char *data;
        int32_t format;
        long w, h, stride;
        const char *text;
    } cases[] = {
        {nullptr, 0, 2, 2, 8, "no pixel memory given"},
        {mem.data(), 0, 4, 2, 15, "row stride 15 refused"},      // ARGB32 rows of 4 pixels take 16 bytes
        {mem.data(), 1, 4, 2, 11, "row stride 11 refused"},
        {mem.data(), 2, 4, 2, 3, "row stride 3 refused"},
        {mem.data(), 0, 0, 2, 8, "size 0 x 2 refused"},
        {mem.data(), 2, 100000, 1, 100000, "size 100000 x 1 refused"},
    };
    for (const Case &c : cases) {
        PostCapture cap;
        EXPECT_EQ(jgraphics_image_surface_create_for_data(c.data, c.format, c.w, c.h, c.stride, nullptr, nullptr),
                  nullptr);
        std::string text = cap.text();
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

TEST(JSurface, PremultiplicationRoundsAndLeavesOpaquePixels)
{
    // Bytes in memory order: blue, green, red, alpha.
    struct Case {
        // Each colour becomes colour * alpha / 255: at alpha 128, 50 gives 25.1 and is stored as
        // 25, and 200 gives 100.4 and is stored as 100. In the last row 255 * 1 / 255 is exactly
        // 1, where a shift by 8 bits in place of the division would give 0.
        unsigned char in[4], want[4];
    } cases[] = {
        {{50, 100, 200, 128}, {25, 50, 100, 128}},
        {{50, 100, 200, 0}, {0, 0, 0, 0}},
        {{50, 100, 200, 255}, {50, 100, 200, 255}},
        {{255, 255, 255, 1}, {1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        unsigned char px[8];   // one pixel, then padding the row stride covers but the width does not
        std::memcpy(px, c.in, 4);
        std::memset(px + 4, 77, 4);
        t_jsurface *s = jgraphics_image_surface_create_for_data_premult(px, 0, 1, 1, 8, nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        // The result is looked for in px itself, since the conversion happens in the caller's
        // memory and not in a copy.
        EXPECT_EQ(0, std::memcmp(px, c.want, 4)) << int(px[0]) << " " << int(px[1]) << " " << int(px[2]);
        EXPECT_EQ(px[4], 77);
        jgraphics_surface_destroy(s);
    }
}

// Counts the calls of count_free over the whole program, so a test that checks it must first set
// it to zero.
int s_freed = 0;
// Gets the last argument of the create call. It ends in std::free, so that argument must come from
// malloc or calloc.
void count_free(void *arg)
{
    s_freed++;
    std::free(arg);
}

TEST(JSurface, ClientFreeFunctionRunsOnceWhenTheLastUserGoes)
{
    s_freed = 0;
    // 16 bytes are 2 rows of 8, the stride for 2 pixels of 4 bytes.
    auto *mem = static_cast<unsigned char *>(std::calloc(16, 1));
    t_jsurface *s = jgraphics_image_surface_create_for_data(mem, 0, 2, 2, 8, count_free, mem);
    ASSERT_NE(s, nullptr);
    // The pattern and the image copy are two further users of the pixels, beside the creator's
    // reference. The pattern is destroyed after that reference is dropped, so it must keep the
    // surface alive by itself.
    t_jpattern *p = jgraphics_pattern_create_for_surface(s);
    juce::Image copy = *jgraphics_image_from_surface(s);
    jgraphics_surface_destroy(s);
    jgraphics_pattern_destroy(p);
    EXPECT_EQ(s_freed, 0);   // the copy still shares the pixels
    // Assigning an empty image drops the last share, and the free function runs within this
    // statement.
    copy = juce::Image();
    EXPECT_EQ(s_freed, 1);

    unsigned char stack[16] = {};
    t_jsurface *t = jgraphics_image_surface_create_for_data(stack, 0, 2, 2, 8, nullptr, nullptr);
    jgraphics_surface_destroy(t);   // no function: nothing is called, nothing freed
    EXPECT_EQ(s_freed, 1);
}

TEST(JSurface, TheCacheIsToldOnceWhenItsLastSurfaceGoes)
{
    // Being static, the vector can be used by the lambda without a capture. It also keeps its
    // content if the test is run again, hence the clear.
    static std::vector<symbol *> forgotten;
    forgotten.clear();
    jgraphics_appseams saved = g_jgraphics_appseams;
    g_jgraphics_appseams.surface_forget_cache_key = [](symbol *key) { forgotten.push_back(key); };
    t_jsurface *s = jgraphics_image_surface_create(0, 2, 2);
    s->cache_key = gensym("cached.png");
    // The count is now 2, so the first destroy below leaves 1 and must not report the key.
    jgraphics_surface_reference(s);
    jgraphics_surface_destroy(s);
    EXPECT_TRUE(forgotten.empty());   // still referenced
    jgraphics_surface_destroy(s);
    ASSERT_EQ(forgotten.size(), 1u);
    EXPECT_EQ(forgotten[0], gensym("cached.png"));

    // With the default entry back in place, the last destroy no longer reaches the recording
    // lambda and the list stays at one key.
    g_jgraphics_appseams.surface_forget_cache_key = g_jgraphics_appseams_defaults.surface_forget_cache_key;
    t_jsurface *t = jgraphics_image_surface_create(0, 2, 2);
    t->cache_key = gensym("cached.png");
    jgraphics_surface_destroy(t);   // no table: nothing to tell
    EXPECT_EQ(forgotten.size(), 1u);
    g_jgraphics_appseams = saved;
}

TEST(JSurface, A8ClientMemoryIsReadOneBytePerPixel)
{
    // Exactly width x height bytes on the heap: a wider stride reads past the end (the sanitizer sees it).
    const long w = 5, h = 3;
    auto *mem = static_cast<unsigned char *>(std::malloc(w * h));
    for (long i = 0; i < w * h; i++)
        mem[i] = (unsigned char)(10 * i);
    t_jsurface *s = jgraphics_image_surface_create_for_data(mem, JGRAPHICS_FORMAT_A8, w, h, w, count_free, mem);
    ASSERT_NE(s, nullptr);
    long rowstride = 0, pixelstride = 0;
    // Locks only the last pixel: row 2, column 4 is byte 2 * 5 + 4 = 14, which holds 140. The
    // pointer must lie inside mem, which shows that the client's bytes are used and not a copy.
    unsigned char *p = jgraphics_image_surface_lockpixels_readonly(s, 4, 2, 1, 1, &rowstride, &pixelstride);
    EXPECT_EQ(pixelstride, 1);
    EXPECT_EQ(rowstride, w);
    EXPECT_EQ(p, mem + 2 * w + 4);
    jgraphics_image_surface_unlockpixels_readonly(s, p);
    t_jrgba c;
    jgraphics_image_surface_get_pixel(s, 4, 2, &c);
    EXPECT_NEAR(c.alpha, 140 / 255.0, 1e-9);
    jgraphics_image_surface_get_pixel(s, 1, 0, &c);
    EXPECT_NEAR(c.alpha, 10 / 255.0, 1e-9);
    // Drawn into another surface, every pixel comes from its own byte.
    t_jsurface *dst = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
    t_jgraphics *g = jgraphics_create(dst);
    jgraphics_image_surface_draw_fast(g, s);
    // Pixel (3, 1) is byte 1 * 5 + 3 = 8, which holds 80. A wrong stride would fetch another
    // multiple of 10, well outside the tolerance of 1.
    EXPECT_NEAR(gfxtest::alpha(dst, 3, 1), 80, 1);
    EXPECT_NEAR(gfxtest::alpha(dst, 4, 2), 140, 1);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(dst);
    // Drops the last reference, so count_free releases mem here and the test must not free it.
    jgraphics_surface_destroy(s);
}

TEST(JSurface, OneLockAtATimeAndWritesShowInTheImage)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    long rs = 0, ps = 0;
    unsigned char *a = jgraphics_image_surface_lockpixels(s, 0, 0, 4, 4, &rs, &ps);
    // Taken while the first lock is still held, this one succeeds and takes its place. Afterwards
    // a serves only as an address: (1, 1) lies one row stride and one pixel stride beyond it.
    unsigned char *b = jgraphics_image_surface_lockpixels(s, 1, 1, 2, 2, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ps, 4);
    EXPECT_EQ(b, a + rs + ps);
    EXPECT_NE(s->lock, nullptr);
    b[0] = b[1] = b[2] = b[3] = 255;   // opaque white at (1, 1)
    jgraphics_image_surface_unlockpixels(s, b);
    EXPECT_EQ(s->lock, nullptr);
    EXPECT_TRUE(gfxtest::near(s, 1, 1, juce::Colours::white, 0));
    // Columns run from 0 to 3, so x = 4 is the first one outside.
    EXPECT_EQ(jgraphics_image_surface_lockpixels(s, 4, 0, 1, 1, nullptr, nullptr), nullptr);   // outside
    EXPECT_EQ(jgraphics_image_surface_lockpixels(nullptr, 0, 0, 1, 1, nullptr, nullptr), nullptr);
    jgraphics_surface_destroy(s);   // a lock still held goes with the surface
}

TEST(JSurface, PixelsReadBackUnpremultiplied)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 3, 3);
    // Alpha 0.5 is 127.5 of 255 and is stored as 128. Red is stored multiplied by it, also 128,
    // and reading divides it out again to give 1.0.
    jgraphics_image_surface_set_pixel(s, 1, 1, t_jrgba {1, 0, 0, 0.5});
    jgraphics_image_surface_set_pixel(s, 9, 9, t_jrgba {1, 1, 1, 1});   // outside: ignored
    t_jrgba c;
    jgraphics_image_surface_get_pixel(s, 1, 1, &c);
    EXPECT_NEAR(c.red, 1.0, 0.01);
    EXPECT_DOUBLE_EQ(c.alpha, 128 / 255.0);
    // c still holds the alpha of the pixel read before, so a read outside the image must write
    // zero and not just return.
    jgraphics_image_surface_get_pixel(s, -1, 0, &c);
    EXPECT_EQ(c.alpha, 0);
    jgraphics_surface_destroy(s);
}

TEST(JSurface, ScrollMovesPixelsAndReportsTheUncoveredStrip)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 120, 100);
    jgraphics_image_surface_set_pixel(s, 0, 50, t_jrgba {0, 0, 1, 1});
    t_jpath *uncovered = nullptr;
    // Moves the 100 x 100 area right by 10, so the blue pixel goes from x = 0 to x = 10 and
    // columns 0 to 9 are left without a source. The caller owns the path returned and destroys it.
    jgraphics_image_surface_scroll(s, 0, 0, 100, 100, 10, 0, &uncovered);
    ASSERT_NE(uncovered, nullptr);
    EXPECT_EQ(jgraphics_juce_path_from_path(uncovered)->getBounds(), juce::Rectangle<float>(0, 0, 10, 100));
    EXPECT_TRUE(gfxtest::near(s, 10, 50, juce::Colours::blue, 0));
    jgraphics_path_destroy(uncovered);
    jgraphics_image_surface_clear(s, 0, 0, 120, 100);
    EXPECT_EQ(gfxtest::alpha(s, 10, 50), 0);
    jgraphics_surface_destroy(s);
}

TEST(JSurface, DrawScalesAndFollowsTheUserTransform)
{
    t_jsurface *src = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            jgraphics_image_surface_set_pixel(src, x, y, t_jrgba {1, 0, 0, 1});
    t_jsurface *dst = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 30, 30);
    t_jgraphics *g = jgraphics_create(dst);
    jgraphics_translate(g, 5, 5);
    // Doubles the 4 x 4 source to 8 x 8 at the translated origin, covering 5 up to 13 on both
    // axes. The probes at 6 and 12 lie inside, those at 4 and 14 outside.
    jgraphics_image_surface_draw(g, src, t_rect {0, 0, 4, 4}, t_rect {0, 0, 8, 8});
    EXPECT_TRUE(gfxtest::near(dst, 6, 6, juce::Colours::red));
    EXPECT_TRUE(gfxtest::near(dst, 12, 12, juce::Colours::red));
    EXPECT_EQ(gfxtest::alpha(dst, 4, 4), 0);
    EXPECT_EQ(gfxtest::alpha(dst, 14, 14), 0);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(dst);
    jgraphics_surface_destroy(src);
}

TEST(JSurface, DeviceOffsetMovesTheOriginByTheChange)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 40, 4);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_surface_set_device_offset(s, 10, 0);
    // The context already exists, so the second call must move its origin by the difference of 5.
    // Adding the full 15 to the earlier 10 would put the fill at x = 25.
    jgraphics_surface_set_device_offset(s, 15, 0);
    double x = 0, y = 0;
    jgraphics_surface_get_device_offset(s, &x, &y);
    EXPECT_EQ(x, 15);
    jgraphics_set_source_rgba(g, 0, 1, 0, 1);
    jgraphics_rectangle_fill_fast(g, 0, 0, 1, 1);
    EXPECT_EQ(gfxtest::alpha(s, 15, 0), 255);
    EXPECT_EQ(gfxtest::alpha(s, 14, 0), 0);
    EXPECT_EQ(gfxtest::alpha(s, 0, 0), 0);
    jgraphics_surface_set_device_offset(nullptr, 1, 1);
    // A null surface reads as offset 0, and a null output pointer is skipped.
    jgraphics_surface_get_device_offset(nullptr, &x, nullptr);
    EXPECT_EQ(x, 0);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

} // namespace
