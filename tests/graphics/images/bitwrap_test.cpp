// Image resampling: the seven filters' values, their supports and tables, each filter on small fixture rows
// against values worked out by hand, the refusals that leave the destination alone, clamping of overshoot,
// and images of one pixel or smaller than the filter's reach (every index stays inside the image).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/images/bitwrap.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

namespace {

// A picture whose four channels all hold the same value per pixel, rows padded by 8 bytes.
struct bw_picture {
    int w, h;
    std::vector<unsigned char> bytes;
    // Points into bytes, so a copied bw_picture would still have its rec aimed at the buffer of
    // the picture it was copied from. The tests construct each picture in place and copy only rec.
    t_bitwrap_image rec;
    bw_picture(int width, int height, const std::vector<int> &values = {}) : w(width), h(height)
    {
        // The 8 spare bytes and the 0xee fill make a write past the last pixel visible: a row 3
        // pixels wide takes 20 bytes, and bytes 12 to 19 must still read 0xee afterwards.
        const int row = width * 4 + 8;
        bytes.assign((size_t)row * (size_t)height, 0xee);
        // The values repeat when the list is shorter than the picture: one value makes a flat
        // picture, and one row's worth makes every row equal. An empty list is tested for first,
        // since the modulo would otherwise divide by zero.
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                for (int c = 0; c < 4; c++)
                    bytes[(size_t)(y * row + x * 4 + c)] =
                        (unsigned char)(values.empty() ? 0 : values[(size_t)(y * width + x) % values.size()]);
        rec = {bytes.data(), width, height, row, 4, 8, 0, 0};
    }
    // There is no bounds check; x equal to w reads the first padding byte of the row, which the
    // fixture-row test relies on.
    int at(int x, int y, int c = 0) const { return bytes[(size_t)(y * rec.rowbytes + x * 4 + c)]; }
    // Reads channel 0 only.
    std::vector<int> row(int y = 0) const
    {
        std::vector<int> v;
        for (int x = 0; x < w; x++)
            v.push_back(at(x, y));
        return v;
    }
};

struct bw_named {
    const char *name;
    t_bitwrap_filter f;
    double support;
};
const bw_named bw_filters[] = {
    {"box", bitwrap_box_filter, 0.5},         {"triangle", bitwrap_triangle_filter, 1},
    {"cubic", bitwrap_filter_filter, 1},      {"bell", bitwrap_bell_filter, 1.5},
    {"bspline", bitwrap_bspline_filter, 2},   {"mitchell", bitwrap_mitchell_filter, 2},
    {"lanczos3", bitwrap_lanczos3_filter, 3},
};

TEST(Bitwrap, FilterValues)
{
    // The box takes in 0.5 but not -0.5, so a pixel exactly halfway between two others is counted
    // once. The rest can be worked by hand: the bell at 0.25 is 0.75 - 0.0625 = 0.6875, and the
    // B-spline at -1.5 is (2 - 1.5) cubed over 6.
    struct Case {
        t_bitwrap_filter f;
        double x, want;
    } cases[] = {
        {bitwrap_box_filter, 0.5, 1},          {bitwrap_box_filter, -0.5, 0},
        {bitwrap_box_filter, 0.2, 1},          {bitwrap_box_filter, 0.6, 0},
        {bitwrap_triangle_filter, 0.25, 0.75}, {bitwrap_triangle_filter, -1, 0},
        {bitwrap_filter_filter, 0.5, 0.5},     {bitwrap_filter_filter, 0, 1},
        {bitwrap_bell_filter, 0.25, 0.6875},   {bitwrap_bell_filter, 1, 0.125},
        {bitwrap_bell_filter, 1.5, 0},         {bitwrap_bspline_filter, 0, 2.0 / 3},
        {bitwrap_bspline_filter, 1, 1.0 / 6},  {bitwrap_bspline_filter, -1.5, 0.125 / 6},
        {bitwrap_mitchell_filter, 0, 16.0 / 18}, {bitwrap_mitchell_filter, 1, 1.0 / 18},
        {bitwrap_mitchell_filter, 1.5, -0.2083333333333 / 6}, {bitwrap_mitchell_filter, 2, 0},
        {bitwrap_lanczos3_filter, 0, 1},       {bitwrap_lanczos3_filter, 1, 0},
        {bitwrap_lanczos3_filter, 0.5, 0.6079271018540267}, {bitwrap_lanczos3_filter, 3, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.f(c.x), c.want, 1e-9) << c.x;
}

TEST(Bitwrap, SupportsTablesAndTheDefault)
{
    EXPECT_EQ(bitwrap_filter_default(nullptr), bitwrap_mitchell_filter);
    for (const bw_named &n : bw_filters) {
        SCOPED_TRACE(n.name);
        // Starts at 99, a support none of the seven filters has, so the check below passes only if
        // the call wrote the real one.
        double support = 99, *table = nullptr;
        EXPECT_EQ(bitwrap_filter_support(n.f, &support, &table), 0) << "a start-up table";
        EXPECT_EQ(support, n.support);
        ASSERT_NE(table, nullptr);
        // Entry i holds the filter at i / BITWRAP_TABLE_SAMPLES, and the entry at the support
        // itself exists too. The start, the middle and that last entry are compared.
        const long last = (long)(BITWRAP_TABLE_SAMPLES * n.support);
        EXPECT_DOUBLE_EQ(table[0], n.f(0));
        EXPECT_DOUBLE_EQ(table[last / 2], n.f((double)(last / 2) / BITWRAP_TABLE_SAMPLES));
        EXPECT_DOUBLE_EQ(table[last], n.f(n.support));
    }
    // Any other filter keeps its support and gets a table of its own.
    auto half = [](double x) { return x < 1 ? 0.5 : 0.0; };
    // For a filter without a start-up table the support is an input: it must be set before the
    // call and comes back unchanged.
    double support = 1.5, *table = nullptr;
    ASSERT_EQ(bitwrap_filter_support(half, &support, &table), 1);
    EXPECT_EQ(support, 1.5);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 0.5);
    EXPECT_EQ(table[24576], 0.0);
    // A return of 1 means the table was made for this call and the caller frees it; the start-up
    // tables, reported by 0, are not freed.
    sysmem_freeptr(table);
    EXPECT_EQ(bitwrap_kernelgen(half, 0), nullptr);
    EXPECT_EQ(bitwrap_kernelgen(half, -1), nullptr);
    // Has to exist before the call whose posted message it collects.
    PostCapture cap;
    EXPECT_EQ(bitwrap_wrap_gworld(nullptr, nullptr, nullptr), -1);
    EXPECT_NE(cap.text().find("bitwrap_wrap_gworld: not yet supported on x64"), std::string::npos);
}

TEST(Bitwrap, EachFilterOnFixtureRows)
{
    // The shrinking case shows the reflection. The end columns sit on source columns 0 and 3, and
    // the box, three times as wide, covers three pixels with equal weight. On the left, column -1
    // reads column 1: (60 + 30 + 60) / 3 = 50. On the right, column 4 reads column 3: (90 + 120 +
    // 120) / 3 = 110. At equal sizes the bell gives 255 * 0.75 = 191 in the middle and 255 * 0.125
    // = 32 on either side.
    struct Case {
        t_bitwrap_filter f;
        std::vector<int> src;
        int dw;
        std::vector<int> want;
    } cases[] = {
        // Equal sizes: each list is the filter around the pixel itself.
        {bitwrap_box_filter, {0, 0, 255, 0, 0}, 5, {0, 0, 255, 0, 0}},
        {bitwrap_triangle_filter, {0, 0, 255, 0, 0}, 5, {0, 0, 255, 0, 0}},
        {bitwrap_filter_filter, {0, 0, 255, 0, 0}, 5, {0, 0, 255, 0, 0}},
        {bitwrap_bell_filter, {0, 0, 255, 0, 0}, 5, {0, 32, 191, 32, 0}},
        {bitwrap_bspline_filter, {0, 0, 255, 0, 0}, 5, {0, 43, 170, 43, 0}},
        {bitwrap_mitchell_filter, {0, 0, 255, 0, 0}, 5, {0, 14, 227, 14, 0}},
        {bitwrap_lanczos3_filter, {0, 0, 255, 0, 0}, 5, {0, 0, 255, 0, 0}},
        // Growing: the first and last pixels map onto each other.
        {bitwrap_triangle_filter, {0, 100, 200}, 5, {0, 50, 100, 150, 200}},
        {bitwrap_mitchell_filter, {0, 255}, 3, {28, 119, 241}},
        // The middle column of 2 -> 3 comes from the left source column: 0.5 lies in the box, -0.5 does not.
        {bitwrap_box_filter, {40, 200}, 3, {40, 40, 200}},
        // Shrinking: the filter widened by 1 / scale, reflected at the ends.
        {bitwrap_box_filter, {30, 60, 90, 120}, 2, {50, 110}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.src) + " -> " + std::to_string(c.dw));
        // The list fills both rows alike, so filtering down the columns changes nothing: the
        // bell's 0.125 + 0.75 + 0.125 adds up to 1, and the wanted numbers depend on the
        // horizontal direction alone.
        bw_picture src((int)c.src.size(), 2, c.src), dst(c.dw, 2);
        ASSERT_EQ(bitwrap_interp(&src.rec, &dst.rec, c.f, 0), 0);
        for (int y = 0; y < 2; y++) {
            const std::vector<int> got = dst.row(y);
            // Must stop the test on a mismatch, because the loop below indexes both lists by the
            // length of one. The tolerance of 1 there leaves room for rounding fractions such as
            // 191.25.
            ASSERT_EQ(got.size(), c.want.size());
            for (size_t i = 0; i < got.size(); i++)
                EXPECT_NEAR(got[i], c.want[i], 1) << "column " << i << " row " << y;
        }
        EXPECT_EQ(dst.at(c.dw, 0), 0xee) << "the row's padding is not written";
    }
}

TEST(Bitwrap, EqualSizesWithTheTriangleGiveTheSameBytes)
{
    // The triangle is 1 at distance 0 and 0 at distance 1, so neighbours add nothing. The 16
    // values all differ (11, 48, 85 and so on), so a shifted or swapped pixel cannot go unnoticed.
    std::vector<int> values;
    for (int i = 0; i < 16; i++)
        values.push_back((i * 37 + 11) % 256);
    bw_picture src(4, 4, values), dst(4, 4);
    ASSERT_EQ(bitwrap_interp(&src.rec, &dst.rec, bitwrap_triangle_filter, 1), 0);
    for (int y = 0; y < 4; y++)
        EXPECT_EQ(dst.row(y), src.row(y));
}

TEST(Bitwrap, OvershootIsClampedNeverWrapped)
{
    // Going from 4 to 13 columns puts every fourth one exactly on a source pixel. Between them the
    // negative lobes of the filter push values below 0 before the step and above 255 after it;
    // stored unclamped in a byte, -8 would turn into 248.
    bw_picture src(4, 1, {0, 0, 255, 255}), dst(13, 1);
    ASSERT_EQ(bitwrap_interp(&src.rec, &dst.rec, bitwrap_lanczos3_filter, 0), 0);
    const std::vector<int> got = dst.row();
    // Equal neighbours are allowed, since clamping flattens the dips into runs of 0 and 255.
    for (size_t i = 1; i < got.size(); i++)
        EXPECT_GE(got[i], got[i - 1]) << "a wrapped byte would break the rise at " << i;
    // The end columns lie on source pixels, where the filter is 1 at its centre and 0 at the other
    // whole distances, so they are exact.
    EXPECT_EQ(got.front(), 0);
    EXPECT_EQ(got.back(), 255);
}

TEST(Bitwrap, UnsuitableRecordsAreRefusedAndTheDestinationUntouched)
{
    bw_picture src(3, 3, {9}), dst(2, 2, {77});
    // Each case breaks one field and leaves the others valid, so a refusal can be traced to that
    // field. The short row has 4 bytes where 3 pixels of 4 bytes need 12.
    struct Case {
        const char *what;
        void (*spoil)(t_bitwrap_image &s, t_bitwrap_image &d);
        bool nofilter;
    } cases[] = {
        {"bytes per pixel", [](t_bitwrap_image &s, t_bitwrap_image &) { s.bytesperpixel = 3; }, false},
        {"bits per component", [](t_bitwrap_image &, t_bitwrap_image &d) { d.bitspercomponent = 16; }, false},
        {"no data", [](t_bitwrap_image &s, t_bitwrap_image &) { s.data = nullptr; }, false},
        {"no width", [](t_bitwrap_image &, t_bitwrap_image &d) { d.width = 0; }, false},
        {"short rows", [](t_bitwrap_image &s, t_bitwrap_image &) { s.rowbytes = 4; }, false},
        {"no filter", [](t_bitwrap_image &, t_bitwrap_image &) {}, true},
    };
    for (const Case &c : cases) {
        // Fresh copies of the records keep one case's damage out of the next. Their data pointers
        // still lead to the pictures' own bytes, so anything written despite the refusal would
        // show up in dst.
        t_bitwrap_image s = src.rec, d = dst.rec;
        c.spoil(s, d);
        EXPECT_EQ(bitwrap_interp(&s, &d, c.nofilter ? nullptr : bitwrap_mitchell_filter, 2), -1) << c.what;
        EXPECT_EQ(dst.row(0), (std::vector<int>{77, 77})) << c.what;
    }
}

TEST(Bitwrap, OnePixelImagesAndImagesSmallerThanTheReach)
{
    // With a reach of 3, a one-pixel source is asked for columns such as -2 or 2, and a single
    // reflection of those still falls outside it. The list also mixes directions: 3x2 to 1x9
    // shrinks across while it grows down.
    struct Case {
        int sw, sh, dw, dh;
    } cases[] = {
        {1, 1, 5, 5}, {5, 1, 1, 1}, {1, 3, 4, 3}, {2, 2, 7, 7}, {3, 2, 1, 9}, {1, 1, 1, 1}, {2, 1, 64, 1},
    };
    for (const bw_named &n : bw_filters)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(n.name) + " " + std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " +
                         std::to_string(c.dw) + "x" + std::to_string(c.dh));
            // The wide tolerance, 80 to 160, allows for filters whose weights do not add up to
            // exactly one. It still catches a pixel that was never written, as dst starts at 0.
            bw_picture src(c.sw, c.sh, {120}), dst(c.dw, c.dh);
            ASSERT_EQ(bitwrap_interp(&src.rec, &dst.rec, n.f, 0), 0);
            // The filters sum to about one over whole-pixel steps: a flat picture stays about flat.
            for (int y = 0; y < c.dh; y++)
                for (int x = 0; x < c.dw; x++)
                    ASSERT_NEAR(dst.at(x, y), 120, 40) << x << ", " << y;
        }
}

} // namespace
