// The browser's result views, off screen (components laid out and painted into images, no window): filling
// a result grid with 1,000 and 10,000 items one at a time, as its box loads them (time per item, which must
// not grow with the count), and a painted frame of the grid while it fills against one of the idle grid; and
// a scroll step of a 10,000-row results list (moved by one row, then painted) against the GUI library's
// ListBox painting the same texts in the same run.
#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/jgraphics_types.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "ui/windows/results/PhotoGrid2Component.h"
#include "ui/windows/results/ResultsComponent.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 10000, kWidth = 400, kHeight = 600;

/* The list's controller without a box: its selectors have an empty prefix. */
struct Controller {
    object ob;
};
void ctl_count(Controller *, long *n) { *n = kRows; }
void ctl_getitem(Controller *, t_atom_long row, t_atom_long, char **text, void *, void *, char *freeit)
{
    const std::string s = "result number " + std::to_string(row);
    *text = (char *)sysmem_newptr((t_ptr_size)s.size() + 1);
    std::memcpy(*text, s.c_str(), s.size() + 1);
    *freeit = 1;
}
void ctl_colors(Controller *, t_atom_long row, t_atom_long sel, t_jrgba *bg, t_jrgba *frame, t_jrgba *fg)
{
    const double v = sel ? 0.6 : ((row & 1) ? 1.0 : 0.95);
    *bg = {v, v, v, 1.0};
    *frame = {0, 0, 0, 0};
    *fg = {0, 0, 0, 1};
}
void ctl_none(Controller *, t_atom_long, long *) {}
plixclass *controller_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("resultsbench_controller", nullptr, nullptr, (long)sizeof(Controller), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(ctl_count), "_count", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_getitem), "_getitem", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_colors), "_itemcolors", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_none), "_itemsubmenucount", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

struct Plain : juce::ListBoxModel {
    int getNumRows() override { return kRows; }
    void paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool selected) override
    {
        const float v = selected ? 0.6f : ((row & 1) ? 1.0f : 0.95f);
        g.fillAll(juce::Colour::fromFloatRGBA(v, v, v, 1.0f));
        g.setColour(juce::Colours::black);
        g.setFont(juce::Font(14.0f));
        g.drawText("result number " + juce::String(row), 5, 0, w - 5, h, juce::Justification::centredLeft, true);
    }
};

void scrollAndPaint(benchmark::State &state, juce::ListBox &list, juce::Component &shown)
{
    juce::Image frame(juce::Image::ARGB, kWidth, kHeight, true);
    int step = 0;
    for (auto _ : state) {
        list.getViewport()->setViewPosition(0, (step++ % (kRows - 40)) * list.getRowHeight());
        juce::Graphics g(frame);
        shown.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(frame.getPixelAt(1, 1));
    }
}

void BM_ResultsListScroll(benchmark::State &state)
{
    auto *ctl = (Controller *)object_alloc(controller_class());
    {
        ResultsComponent list(&ctl->ob, nullptr, true);
        list.setBounds(0, 0, kWidth, kHeight);
        list.setVisible(true);
        list.updateList();
        scrollAndPaint(state, list.getListBox(), list);
    }
    object_free(ctl);
}
BENCHMARK(BM_ResultsListScroll)->Unit(benchmark::kMicrosecond);

void BM_PlainListBoxScroll(benchmark::State &state)
{
    Plain model;
    juce::ListBox list({}, &model);
    list.setBounds(0, 0, kWidth, kHeight);
    list.setVisible(true);
    list.updateContent();
    scrollAndPaint(state, list, list);
}
BENCHMARK(BM_PlainListBoxScroll)->Unit(benchmark::kMicrosecond);

/* Fills a grid with n items, one at a time with the frame laid out after each, as the box loads them. */
void fill(PhotoGrid2Component &grid, int n)
{
    PhotoGrid2ContentComponent *content = grid.getContent();
    content->clear();
    for (int i = 0; i < n; i++) {
        Photo2Component *item = content->addItem(("picture" + std::to_string(i) + ".png").c_str(), 1);
        content->addOwnedItem(item);
        grid.resized();
    }
}

void BM_GridFill(benchmark::State &state)
{
    const int n = (int)state.range(0);
    PhotoGrid2Component grid(nullptr);
    grid.setBounds(0, 0, kWidth, kHeight);
    for (auto _ : state)
        fill(grid, n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GridFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

/* A painted frame of a grid of 2,000 items: idle, or with one more item loaded before each frame. */
void gridFrame(benchmark::State &state, bool loading)
{
    PhotoGrid2Component grid(nullptr);
    grid.setBounds(0, 0, kWidth, kHeight);
    fill(grid, 2000);
    juce::Image frame(juce::Image::ARGB, kWidth, kHeight, true);
    int i = 0;
    for (auto _ : state) {
        if (loading) {
            PhotoGrid2ContentComponent *content = grid.getContent();
            content->addOwnedItem(content->addItem(("more" + std::to_string(i++) + ".png").c_str(), 1));
            grid.resized();
        }
        juce::Graphics g(frame);
        grid.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(frame.getPixelAt(1, 1));
    }
}
void BM_GridFrameIdle(benchmark::State &state) { gridFrame(state, false); }
void BM_GridFrameLoading(benchmark::State &state) { gridFrame(state, true); }
BENCHMARK(BM_GridFrameIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridFrameLoading)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return gui_bench::run(argc, argv); }
