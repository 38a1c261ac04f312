// A burst of 1,000 box popups (each made for a box of a window, shown with a text beside it, then faded out
// and deleted) against 1,000 plain label windows shown beside the same boxes and hidden and deleted, in the
// same run. Times are wall-clock (manual time) from the first window made to the last one gone, the fades
// (250 ms) included; the counter "left" is the number of popups still alive after the fades, which must be 0.
// Run it under a display with a window manager:  tests/with_display.sh --wm build/bench/bubbles_bench
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_once.h"
#include "gui_harness/GuiHarness.h"
#include "plix_startup.h"
#include "ui/windows/bubbles/PopupComponent.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace gh = plix_gui_harness;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int boxCount = 1000;

/* A window of 1,000 small boxes in rows. */
struct Boxes : juce::Component {
    Boxes()
    {
        for (int i = 0; i < boxCount; ++i) {
            auto &b = boxes.emplace_back(std::make_unique<juce::Component>());
            b->setBounds(10 + (i % 40) * 30, 10 + (i / 40) * 24, 24, 12);
            addAndMakeVisible(*b);
        }
        setBounds(40, 40, 40 * 30 + 20, 25 * 24 + 20);
        setWantsKeyboardFocus(true);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
    std::vector<std::unique_ptr<juce::Component>> boxes;
};

Boxes *s_boxes = nullptr;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_BoxPopupBurst(benchmark::State &state)
{
    long left = 0, shown = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<juce::Component::SafePointer<PopupComponent>> popups;
        popups.reserve(boxCount);
        for (auto &box : s_boxes->boxes) {
            auto *p = new PopupComponent(box.get());
            p->show("message");
            shown += p->isVisible() ? 1 : 0;
            popups.emplace_back(p);
        }
        for (auto &p : popups)
            if (p != nullptr)
                p->fadeOutAndDelete();
        gh::waitFor([&] {
            for (auto &p : popups)
                if (p != nullptr)
                    return false;
            return true;
        }, 20000);
        gh::settle();
        state.SetIterationTime(seconds(start, Clock::now()));
        for (auto &p : popups)
            if (p != nullptr) {
                ++left;
                delete p.getComponent();
            }
    }
    state.counters["left"] = (double)left;
    state.counters["shown"] = benchmark::Counter((double)shown, benchmark::Counter::kAvgIterations);
}

void BM_PlainLabelWindows(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<std::unique_ptr<juce::Label>> labels;
        labels.reserve(boxCount);
        for (auto &box : s_boxes->boxes) {
            auto &l = labels.emplace_back(std::make_unique<juce::Label>(juce::String(), "message"));
            l->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
            l->setBounds(box->getScreenBounds().translated(0, 14).withWidth(80));
            l->setVisible(true);
        }
        for (auto &l : labels)
            l->setVisible(false);
        labels.clear();
        gh::settle();
        state.SetIterationTime(seconds(start, Clock::now()));
    }
}

} // namespace

BENCHMARK(BM_PlainLabelWindows)->UseManualTime()->Iterations(bench_once::iterations(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxPopupBurst)->UseManualTime()->Iterations(bench_once::iterations(3))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    plix_startup();
    gh::Session session;
    if (!gh::windowManagerRunning()) {
        std::fprintf(stderr, "bubbles_bench: needs a window manager (run it under tests/with_display.sh --wm)\n");
        return 1;
    }
    Boxes boxes;
    s_boxes = &boxes;
    // The popups show only while the application is in front: the boxes' window has the focus.
    if (!gh::showAndWait(boxes, true)) {
        std::fprintf(stderr, "bubbles_bench: the boxes' window did not show\n");
        return 1;
    }
    const int status = bench_main::run_benchmarks(argc, argv);
    s_boxes = nullptr;
    return status;
}
