// The mapping overlay against the view it covers: the overlay's paint of a 1,920 x 1,080 view of 1,000 boxes in
// mapping mode (a third of them parameters, a sixth of those mapped, a third that could become parameters)
// against the view's own full repaint of the same boxes, and the view's repaint with the overlay shown. The parameter queries are stand-ins answering by box, as cheap as the table lookups they
// replace are not: the figure is the overlay's own drawing. Painting is the software renderer into an image.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/jgraphics_types.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/canvas/ParameterMappingOverlay.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/keys/MappingSeams.h"
#include "ui/patcherview/keys/ParameterSeams.h"

#include "../tests/ui/patcherview/canvas/canvas_fakes_helper.h"
#include "gui_bench_main.h"

#include <memory>
#include <unordered_map>

namespace {

using canvas_fakes::Host;

constexpr int kWidth = 1920, kHeight = 1080, kBoxes = 1000;

// A box with the margin real box components keep around the box.
struct MarginBox : canvas_fakes::Box {
    using canvas_fakes::Box::Box;
    int getMarginForScreen() const override { return 7; }
};

// What each box is, by its object: 1 a parameter, 2 a mapped parameter, 3 a box that could become one, 0 plain.
std::unordered_map<void *, int> s_kind;
int kindOf(object *box)
{
    auto it = s_kind.find(box);
    return it == s_kind.end() ? 0 : it->second;
}
long isParameter(object *, object *box) { return kindOf(box) == 1 || kindOf(box) == 2 ? 1 : 0; }
long isMapped(object *, object *box, symbol *) { return kindOf(box) == 2 ? 1 : 0; }
long enableState(object *, object *box) { return kindOf(box) == 3 ? 2 : isParameter(nullptr, box) ? 3 : 0; }

// Box i of a grid that fills the view: 40 columns of 48 pixels, rows of 40 (with its margin).
juce::Rectangle<double> boxRect(int i)
{
    return {8.0 + (i % 40) * 48.0, 8.0 + (i / 40) * 40.0, 40.0, 34.0};
}

struct Scene {
    Scene()
    {
        g_canvas_parameterseams.objectisparameter = isParameter;
        g_canvas_parameterseams.parameter_map_ismapped = isMapped;
        g_canvas_mappingseams.parameter_api_getparameterenablestate = enableState;
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(kWidth, kHeight);
        s_kind.clear();
        for (int i = 0; i < kBoxes; ++i) {
            auto b = std::make_unique<MarginBox>(canvas->getZoomController(), boxRect(i));
            const int third = i % 3;
            s_kind[b->getBoxObject()] = third == 0 ? (i % 18 == 0 ? 2 : 1) : third == 1 ? 3 : 0;
            host.span = i == 0 ? b->rect : host.span.getUnion(b->rect);
            canvas->addBoxComponent(std::move(b));
        }
        canvas->initBoundsAndVisibility();
    }
    ~Scene()
    {
        canvas.reset();
        g_canvas_parameterseams = g_canvas_parameterseams_defaults;
        g_canvas_mappingseams = g_canvas_mappingseams_defaults;
    }
    void startMapping()
    {
        const t_jrgba blue = {0.2, 0.3, 1.0, 1.0};
        overlay().enableMapping(true, gensym("midi"), &blue);
        juce::Desktop::getInstance().getAnimator().cancelAnimation(&overlay(), false);
        overlay().setAlpha(1.0f);
    }
    ParameterMappingOverlay &overlay() { return *canvas->getMappingOverlayComponent(); }
    Host host;
    std::unique_ptr<PatcherComponent> canvas;
};

// The baseline: the view's own full repaint, out of mapping mode.
void BM_ViewRepaint(benchmark::State &state)
{
    Scene scene;
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        scene.canvas->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }
}
BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMillisecond);

// The overlay's paint alone, in mapping mode.
void BM_OverlayPaint(benchmark::State &state)
{
    Scene scene;
    scene.startMapping();
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        scene.overlay().paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }
}
BENCHMARK(BM_OverlayPaint)->Unit(benchmark::kMillisecond);

// The view's full repaint in mapping mode: its boxes, then the overlay over them.
void BM_ViewRepaintMapping(benchmark::State &state)
{
    Scene scene;
    scene.startMapping();
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        scene.canvas->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }
}
BENCHMARK(BM_ViewRepaintMapping)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
