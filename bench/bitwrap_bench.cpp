// Image resampling: 1,024 x 1,024 shrunk to 512 x 512 and 256 x 256 grown to 1,024 x 1,024 with each of the
// seven filters, in destination megapixels per second, against the GUI library's own rescaling of the same
// image (low quality for the box, medium for the triangle, high for the cubic filters). Run the two of a pair
// together: the ratio is what counts.
#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "graphics/images/bitwrap.h"
#include "bench_main.h"

namespace {

// A repeating colour pattern. Each channel keeps only the low 8 bits, so at x = 40 red is 280 -
// 256 = 24. Alpha is 255 throughout, so no pixel is transparent.
juce::Image bitwrap_bench_picture(int side)
{
    juce::Image img(juce::Image::ARGB, side, side, true);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            img.setPixelAt(x, y, juce::Colour((juce::uint8)(x * 7), (juce::uint8)(y * 3), (juce::uint8)(x ^ y), (juce::uint8)255));
    return img;
}

// One filter and the library quality it is measured against.
struct bitwrap_bench_case {
    t_bitwrap_filter filter;
    juce::Graphics::ResamplingQuality quality;
};
// The third benchmark argument indexes both this table and the names below, so their order and
// length must agree. The library has fewer qualities than there are filters, so the last five rows
// share one.
const bitwrap_bench_case bitwrap_bench_cases[] = {
    {bitwrap_box_filter, juce::Graphics::lowResamplingQuality},
    {bitwrap_triangle_filter, juce::Graphics::mediumResamplingQuality},
    {bitwrap_filter_filter, juce::Graphics::highResamplingQuality},
    {bitwrap_bell_filter, juce::Graphics::highResamplingQuality},
    {bitwrap_bspline_filter, juce::Graphics::highResamplingQuality},
    {bitwrap_mitchell_filter, juce::Graphics::highResamplingQuality},
    {bitwrap_lanczos3_filter, juce::Graphics::highResamplingQuality},
};
const char *const bitwrap_bench_names[] = {"box", "triangle", "cubic", "bell", "bspline", "mitchell", "lanczos3"};

// Arguments are source side, destination side and filter index. The output buffer is allocated
// once, before timing, and overwritten on every pass.
void bitwrap_bench_ours(benchmark::State &state)
{
    const int from = (int)state.range(0), to = (int)state.range(1);
    const bitwrap_bench_case &c = bitwrap_bench_cases[state.range(2)];
    juce::Image src = bitwrap_bench_picture(from);
    std::vector<unsigned char> out((size_t)to * (size_t)to * 4);
    juce::Image::BitmapData data(src, juce::Image::BitmapData::readOnly);
    // The source row stride comes from the bitmap, which may pad its rows; the destination is
    // packed, so its stride is to * 4, or 2,048 bytes for a side of 512. Both structs only point
    // at pixels, so src, data and out must outlive the loop.
    t_bitwrap_image s = {data.data, from, from, data.lineStride, 4, 8, 0, 0};
    t_bitwrap_image d = {out.data(), to, to, to * 4, 4, 8, 0, 0};
    for (auto _ : state) {
        if (bitwrap_interp(&s, &d, c.filter, 0) != 0)
            state.SkipWithError("resampling refused");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(bitwrap_bench_names[state.range(2)]);
    // The value is for one iteration, 0.262144 for a side of 512; the flag makes the library
    // multiply it by the iterations and divide by the time.
    state.counters["Mpixel/s"] = benchmark::Counter((double)to * to * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void bitwrap_bench_library(benchmark::State &state)
{
    const int from = (int)state.range(0), to = (int)state.range(1);
    const bitwrap_bench_case &c = bitwrap_bench_cases[state.range(2)];
    juce::Image src = bitwrap_bench_picture(from);
    for (auto _ : state) {
        // The result is a new image on every pass, so its allocation is part of the measured time.
        juce::Image r = src.rescaled(to, to, c.quality);
        benchmark::DoNotOptimize(r.getPixelAt(0, 0));
    }
    state.SetLabel(bitwrap_bench_names[state.range(2)]);
    state.counters["Mpixel/s"] = benchmark::Counter((double)to * to * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// Gives 14 variants, a shrink and a growth for each filter. The bound 7 must match the length of
// both tables, which are indexed without a check.
void bitwrap_bench_args(benchmark::internal::Benchmark *b)
{
    for (int f = 0; f < 7; f++) {
        b->Args({1024, 512, f});
        b->Args({256, 1024, f});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(bitwrap_bench_ours)->Apply(bitwrap_bench_args);
// Same argument list as above, so every variant has its counterpart.
BENCHMARK(bitwrap_bench_library)->Apply(bitwrap_bench_args);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
