// Repaints gathered over one interface event against the same repaints each painted on its own, in a real
// window (run it under tests/with_display.sh). The counter "paints" is the window's paint passes per batch.
// Invariant: every batch starts with nothing waiting to be painted and ends with everything painted.
#include <benchmark/benchmark.h>

#include "gui_harness/GuiHarness.h"

#include <memory>
#include <vector>

namespace gh = plix_gui_harness;

namespace {

// A window of small cells in rows, each cell a component repainted on its own.
struct Grid : juce::Component {
    struct Cell : juce::Component {
        void paint(juce::Graphics &g) override
        {
            g.setColour(juce::Colours::darkgrey);
            g.fillRect(getLocalBounds().reduced(1));
        }
    };
    explicit Grid(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto &c = cells.emplace_back(std::make_unique<Cell>());
            c->setBounds((i % 40) * 16, (i / 40) * 16, 16, 16);
            addAndMakeVisible(*c);
        }
        setBounds(50, 50, 40 * 16, ((count + 39) / 40) * 16);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    }
    void paint(juce::Graphics &g) override
    {
        ++paints;
        g.fillAll(juce::Colours::white);
    }
    void flush()
    {
        for (int i = 0; i < 2; ++i) { // a paint still being put on screen holds the next one back
            getPeer()->performAnyPendingRepaintsNow();
            gh::settle();
        }
    }
    std::vector<std::unique_ptr<Cell>> cells;
    long paints = 0;
};

struct Fixture {
    gh::Session session;
    std::unique_ptr<Grid> grid;
    explicit Fixture(int count) : grid(std::make_unique<Grid>(count))
    {
        if (!gh::showAndWait(*grid, false))
            throw std::runtime_error("the window did not show");
        grid->flush();
    }
};

// Every other cell, so that no two repainted areas touch.
void repaintEveryOther(Grid &grid)
{
    for (size_t i = 0; i < grid.cells.size(); i += 2)
        grid.cells[i]->repaint();
}

void BM_RepaintsGatheredOverOneEvent(benchmark::State &state)
{
    Fixture f((int)state.range(0));
    juce::Desktop::getInstance().setMaxPendingRepaintRects((int)state.range(1));
    long batches = 0;
    const auto before = f.grid->paints;
    for (auto _ : state) {
        {
            const juce::MessageManager::ScopedEventContext event(juce::EventContextListener::mouseEvent);
            repaintEveryOther(*f.grid);
        }
        f.grid->flush();
        ++batches;
    }
    juce::Desktop::getInstance().setMaxPendingRepaintRects(10);
    state.counters["paints"] = (double)(f.grid->paints - before) / (double)batches;
    state.SetItemsProcessed(state.iterations() * state.range(0) / 2);
}

// The baseline: each repaint painted before the next, as when each came in an event of its own.
void BM_RepaintsEachPaintedOnItsOwn(benchmark::State &state)
{
    Fixture f((int)state.range(0));
    long batches = 0;
    const auto before = f.grid->paints;
    for (auto _ : state) {
        for (size_t i = 0; i < f.grid->cells.size(); i += 2) {
            f.grid->cells[i]->repaint();
            f.grid->flush();
        }
        ++batches;
    }
    state.counters["paints"] = (double)(f.grid->paints - before) / (double)batches;
    state.SetItemsProcessed(state.iterations() * state.range(0) / 2);
}

// Arguments: cells in the window, then the limit of separate waiting areas (10 by default; 100000: none).
BENCHMARK(BM_RepaintsGatheredOverOneEvent)->Args({400, 10})->Args({400, 100000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintsEachPaintedOnItsOwn)->Args({400, 0})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
