// Box texts laid out and measured: 10,000 texts of mixed lengths (one to forty words) wrapped at a box width,
// through text layouts (lay out, then measure width, height and lines) against the same strings laid out
// straight with juce::GlyphArrangement and measured by its bounding box. The aim is the baseline's time within
// a small factor; the headless box measure (textmeasure_layout) runs on the same texts for comparison.
#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/fonts/jfont.h"
#include "graphics/fonts/textmeasure.h"
#include "graphics/text/jtextlayout.h"

namespace {

constexpr int k_texts = 10000;
constexpr double k_width = 120;

const std::vector<std::string> &texts()
{
    static const std::vector<std::string> all = [] {
        static const char *const words[] = {"metro", "100", "print", "hello", "route", "bang", "1", "2", "3",
                                            "pack", "f", "i", "s", "unpack", "line", "0.", "500", "gate",
                                            "counter", "loadbang", "prepend", "set", "append", "zl", "group",
                                            "receive", "send", "toggle", "w\xC3\xB6rter", "\xE2\x82\xAC"};
        std::mt19937 rng(47);
        std::uniform_int_distribution<int> count(1, 40), word(0, static_cast<int>(std::size(words)) - 1);
        std::vector<std::string> v(k_texts);
        for (std::string &t : v) {
            const int n = count(rng) % 3 == 0 ? count(rng) : count(rng) % 6 + 1;   // most texts short
            for (int i = 0; i < n; i++) {
                if (i)
                    t += ' ';
                t += words[word(rng)];
            }
        }
        return v;
    }();
    return all;
}

void BM_TextLayout(benchmark::State &state)
{
    t_jfont *f = jfont_create("Arial", 0, 0, 12);
    t_jtextlayout *l = jtextlayout_create();
    double total = 0;
    for (auto _ : state) {
        for (const std::string &t : texts()) {
            double w = 0, h = 0;
            long lines = 0;
            jtextlayout_set(l, t.c_str(), f, 0, 0, k_width, 1000, JGRAPHICS_TEXT_JUSTIFICATION_LEFT, 0);
            jtextlayout_measuretext(l, 0, -1, 0, &w, &h, &lines);
            total += w + h + static_cast<double>(lines);
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * k_texts);
    jtextlayout_destroy(l);
    jfont_destroy(f);
}

void BM_GlyphArrangementBaseline(benchmark::State &state)
{
    const juce::Font f = juce::Font("DejaVu Sans", 12.f, juce::Font::plain).withPointHeight(12.f);
    juce::GlyphArrangement a;
    double total = 0;
    for (auto _ : state) {
        for (const std::string &t : texts()) {
            a.clear();
            a.addJustifiedText(f, juce::String::fromUTF8(t.c_str()), 0.f, std::floor(f.getAscent() + 0.5f),
                               static_cast<float>(k_width), juce::Justification::left, 0.f);
            const juce::Rectangle<float> b = a.getBoundingBox(0, -1, false);
            total += static_cast<double>(b.getWidth() + b.getHeight());
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * k_texts);
}

void BM_BoxTextMeasure(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        for (const std::string &t : texts()) {
            t_textmeasure m;
            textmeasure_layout("Arial", 12, 0, t.c_str(), 1, k_width, &m);
            total += m.width + m.height;
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * k_texts);
}

} // namespace

BENCHMARK(BM_GlyphArrangementBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxTextMeasure)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
