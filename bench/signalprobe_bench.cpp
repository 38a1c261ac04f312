// The signal probe's repaint: a bubble of 16 channels read from the cord's probe while another thread keeps
// writing values (as the audio engine does), against a plain component drawing the same texts in the same
// font. The target: the main thread's time per repaint within 2x of the plain component's. Every 100 ms the
// bubble repaints the rows its values change; the whole bubble (its first paint, and after a key) is measured
// too, and the content's own painting alone. Painting is the software renderer into an image of the bubble's
// size.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/prefs/prefs.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/cords/signalprobe.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/probes/SignalBubbleContent.h"
#include "ui/patcherview/probes/SignalVisualizers.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/windows/bubbles/ProbeBubbles.h"

#include "../tests/ui/patcherview/boxes/boxfixture_helper.cpp"
#include "gui_bench_main.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

t_signalprobe *s_probe;

/* A probed signal cord with an engine thread writing 16 channels into its probe until it is ended. */
struct ProbedCord {
    ProbedCord()
    {
        patcher = uitest_patcher_new();
        a = uitestbox_new(patcher, 10, 10, 40, 20, 1, 1);
        b = uitestbox_new(patcher, 10, 100, 40, 20, 1, 0);
        cord = uitest_connect(patcher, &a->b, 0, &b->b, 0);
        object_attr_setsym(cord, gensym("defpaintmethod"), gensym("signal"));
        g_signalprobe_hooks.start = [](t_jpatchline *, t_signalprobe *p) {
            s_probe = p;
            return 16L;
        };
        jpatchline_startprobe(cord, nullptr);
        engine = std::thread([this] {
            double values[16];
            for (long n = 0; !stop; n++) {
                for (int i = 0; i < 16; i++)
                    values[i] = ((n + i) % 200) / 100.0 - 1.0;
                signalprobe_write(s_probe, 0, 16, values);
                // About an audio block of 64 frames at 44.1 kHz apart.
                std::this_thread::sleep_for(std::chrono::microseconds(1500));
            }
        });
    }
    ~ProbedCord()
    {
        stop = true;
        engine.join();
        jpatchline_endprobe(cord);
        g_signalprobe_hooks = g_signalprobe_hooks_defaults;
        object_free(patcher);
    }
    t_jpatcher *patcher;
    t_uitestbox *a, *b;
    t_jpatchline *cord;
    std::atomic<bool> stop{false};
    std::thread engine;
};

void BM_SignalProbe_Bubble(benchmark::State &state)
{
    ProbedCord probed;
    auto *content = new SignalBubbleContent(probed.cord, 40);
    ProbeContentBubble bubble(content);
    bubble.setMargins(7, 7, 0);
    bubble.setRound(6);
    bubble.setMinimumWidth(90);
    bubble.setPosition(juce::Rectangle<int>(100, 100, 8, 8));
    // As it is on the screen once faded in (fully opaque).
    bubble.setFadeTimes(0, 0);
    bubble.fadeIn();
    state.counters["opacity"] = bubble.getOpacity();
    juce::Image image(juce::Image::ARGB, bubble.getWidth(), bubble.getHeight(), true);
    // What the refresh repaints: the rows (the arg 0) or the whole bubble (1).
    const juce::Rectangle<int> area = state.range(0) ? bubble.getLocalBounds() : bubble.getChangingArea();
    for (auto _ : state) {
        juce::Graphics g(image);
        g.reduceClipRegion(area);
        bubble.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    state.counters["rows"] = (double)content->getShownNow();
}
BENCHMARK(BM_SignalProbe_Bubble)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SignalProbe_ContentOnly(benchmark::State &state)
{
    ProbedCord probed;
    SignalBubbleContent content(probed.cord, 40);
    int w = 0, h = 0;
    content.getContentSize(w, h);
    juce::Image image(juce::Image::ARGB, w, h, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        content.paintContent(g, w, h);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_SignalProbe_ContentOnly)->Unit(benchmark::kMicrosecond);

// The baseline: the same texts (16 rows, the page line, the hint and the name) in the same font and colours.
struct PlainTexts : juce::Component {
    PlainTexts()
    {
        font = PlixLookAndFeel::systemFont(10.0f, false);
        lineHeight = (int)std::ceil(font.getHeight() + 2);
        t_signalprobe_frame f{};
        f.count = 16;
        for (int i = 0; i < 16; i++)
            f.values[i] = i / 16.0 - 0.5;
        for (int i = 0; i < 16; i++)
            rows.add(signal_visualizers::rowText(f, i));
        rows.add("1 - 16 of 40");
        rows.add("Press Space for More");
        rows.add("Value (Level)");
        setSize(100 + 14, lineHeight * rows.size() + 7);
    }
    void paint(juce::Graphics &g) override
    {
        g.setFont(font);
        const juce::Colour text = PlixLookAndFeel::interfaceColour("plixwindow_posttext");
        for (int i = 0; i < rows.size(); i++) {
            g.setColour(i < 16 ? text : text.withMultipliedAlpha(0.8f));
            g.drawText(rows[i], 7, i * lineHeight, 100, lineHeight, juce::Justification::centredLeft, false);
        }
    }
    juce::Font font;
    int lineHeight = 0;
    juce::StringArray rows;
};

void BM_SignalProbe_PlainTexts(benchmark::State &state)
{
    PlainTexts plain;
    juce::Image image(juce::Image::ARGB, plain.getWidth(), plain.getHeight(), true);
    for (auto _ : state) {
        juce::Graphics g(image);
        plain.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_SignalProbe_PlainTexts)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
