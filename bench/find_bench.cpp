// The find bar over big patchers. BM_FindTyping types "print 1234" (ten characters) into the bar of a view of a
// 10,000-box patcher (9,000 boxes and ten subpatchers of 100): after each character the text changes twice (as
// a key press and its echo can) and the system queue is served once. Each service must run one search: the
// "runs" counter is the searches per character (1). The time is the view's whole search per character (the
// patcher's "find", the boxes of the results, the counts and result texts laid out in a real find bar); the
// "baseline" counter is the patcher's "find" alone on the same texts in the same run, and "ratio" the one over
// the other (target: within 1.2).
// BM_FindStep steps with Next through the 1,000 results of a 10,000-box patcher (one box in ten reads "+ 1"):
// each step selects one box, scrolls it into view and gives the canvas the keyboard. "max_ms" is the slowest
// step of the run (target: 4 ms); the baseline in the same run, BM_SelectOneBox, sets the selection to one box
// alone.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "files/load/load.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/attributes/objattr.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/windows/frame/ViewFrameHost.h"

#include "gui_bench_main.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

const char *const kTyped = "print 1234";

/* A frame holding a real find bar, for a view that has no window. */
struct Frame : juce::Component, PatcherViewFrame {
    Frame() { bar.setSize(900, FindComponent::kHeight); }
    juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> r) const override { return r; }
    juce::Rectangle<int> adjustPatcherRectForSave(juce::Rectangle<int> r) const override { return r; }
    juce::Component *getContentComponent() const override { return nullptr; }
    void updateTabs() override {}
    void updateToolbarItemPositions() override {}
    PatcherFindBar *getPatcherFindBar() const override { return const_cast<FindComponent *>(&bar); }
    void setFindVisible(bool show, bool) override { shown = show; }
    bool isFindVisible() const override { return shown; }
    FindComponent bar{true};
    bool shown = false;
};

std::string box(int i, const char *text, const std::string &inner = {})
{
    return R"({"box": {"id": "obj-)" + std::to_string(i) + R"(", "plixclass": "newobj", "text": ")" + text +
           R"(", "patching_rect": [)" + std::to_string(8 + (i % 100) * 48) + ", " + std::to_string(8 + (i / 100) * 40) +
           ", 40, 20]" + (inner.empty() ? "" : R"(, "patcher": )" + inner) + "}}";
}

/* A patcher of n boxes whose texts cycle through texts, with the given subpatchers (each a list of boxes). */
t_jpatcher *makePatcher(int n, const std::vector<const char *> &texts, int subpatchers, int perSub)
{
    std::string inner = R"({"rect": [0, 0, 400, 300], "boxes": [)";
    for (int j = 0; j < perSub; j++)
        inner += (j ? ", " : "") + box(j + 1, texts[(size_t)j % texts.size()]);
    inner += "]}";
    std::string all;
    for (int i = 0; i < n; i++)
        all += (i ? ", " : "") + box(i + 1, texts[(size_t)i % texts.size()]);
    for (int s = 0; s < subpatchers; s++)
        all += ", " + box(n + s + 1, "p sub", inner);
    const std::string text = R"({"patcher": {"rect": [0, 0, 800, 600], "boxes": [)" + all + "]}}";
    return (t_jpatcher *)jpatcher_load_frombuffer("find_bench.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                   nullptr);
}

/* A view of the patcher whose frame is a Frame, unlocked, with the bar open for it. */
struct FindView {
    explicit FindView(t_jpatcher *p)
    {
        patcherview_initclass();
        PatcherViewFrame::setMaker([this](t_patcherview *) -> juce::Component * {
            frame = new Frame();
            return frame;
        });
        atom a;
        atom_setobj(&a, p);
        view = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a);
        ViewFrameHost::registerFrameMaker();
        if (view) {
            object_attr_setlong(view, gensym("locked"), 0);
            object_method(view, gensym("executefind"), "");
            sysqelem_dequeue();
        }
    }
    ~FindView()
    {
        if (view)
            object_free(view);
    }
    t_patcherview *view = nullptr;
    Frame *frame = nullptr;
};

void BM_FindTyping(benchmark::State &state)
{
    t_jpatcher *p = makePatcher(9000, {"+ 1", "print 12", "* 2", "pack 0 0", "t b b", "print 1234"}, 10, 100);
    if (!p) {
        state.SkipWithError("the patcher was not made");
        return;
    }
    {
        FindView fv(p);
        if (!fv.view || !fv.frame || !fv.frame->shown) {
            state.SkipWithError("the view's find bar did not open");
            object_free(p);
            return;
        }
        const std::string typed = kTyped;
        double viewSeconds = 0, findSeconds = 0;
        long searches = 0, runs = 0;
        for (auto _ : state) {
            for (size_t n = 1; n <= typed.size(); n++) {
                const std::string text = typed.substr(0, n);
                // The patcher's "find" alone, freeing what it answers.
                auto t0 = std::chrono::steady_clock::now();
                long count = 0, count2 = 0;
                atom *ids = nullptr, *pairs = nullptr;
                jpatcher_find(p, text.c_str(), 0xFFFF, &count, &ids, &count2, &pairs);
                sysmem_freeptr(ids);
                sysmem_freeptr(pairs);
                auto t1 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(count);
                // The view's search for the same text, as typing gives it.
                const t_atom_long before = fv.view->v_findruns;
                fv.frame->bar.setFindText(juce::String::fromUTF8(text.c_str()));
                object_method(fv.view, gensym("findtextchanged"));
                object_method(fv.view, gensym("findtextchanged"));
                sysqelem_dequeue();
                auto t2 = std::chrono::steady_clock::now();
                runs += (long)(fv.view->v_findruns - before);
                searches++;
                findSeconds += std::chrono::duration<double>(t1 - t0).count();
                viewSeconds += std::chrono::duration<double>(t2 - t1).count();
            }
        }
        state.counters["runs"] = searches ? (double)runs / (double)searches : 0;
        state.counters["view_ms"] = searches ? viewSeconds * 1000 / (double)searches : 0;
        state.counters["baseline_ms"] = searches ? findSeconds * 1000 / (double)searches : 0;
        state.counters["ratio"] = findSeconds > 0 ? viewSeconds / findSeconds : 0;
        state.counters["results"] = (double)fv.view->v_findresultcount;
    }
    object_free(p);
}
BENCHMARK(BM_FindTyping)->Unit(benchmark::kMillisecond)->Iterations(5);

t_jpatcher *s_stepPatcher = nullptr;

t_jpatcher *stepPatcher()
{
    if (!s_stepPatcher) {
        std::vector<const char *> texts(10, "* 2");
        texts[0] = "+ 1";
        s_stepPatcher = makePatcher(10000, texts, 0, 0);
    }
    return s_stepPatcher;
}

void BM_FindStep(benchmark::State &state)
{
    t_jpatcher *p = stepPatcher();
    FindView fv(p);
    if (!fv.view || !fv.frame) {
        state.SkipWithError("no view");
        return;
    }
    fv.frame->bar.setFindText("+ 1");
    object_method(fv.view, gensym("findtextchanged"));
    sysqelem_dequeue();
    if (fv.view->v_findresultcount != 1000) {
        state.SkipWithError("the search did not find the 1,000 results");
        return;
    }
    double slowest = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        object_method(fv.view, gensym("findnextclicked"));
        auto t1 = std::chrono::steady_clock::now();
        slowest = std::max(slowest, std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["max_ms"] = slowest * 1000;
    state.counters["results"] = (double)fv.view->v_findresultcount;
}
BENCHMARK(BM_FindStep)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_SelectOneBox(benchmark::State &state)
{
    t_jpatcher *p = stepPatcher();
    FindView fv(p);
    if (!fv.view) {
        state.SkipWithError("no view");
        return;
    }
    std::vector<atom> boxes;
    for (t_llelem *e = p->p_boxes->l_head; e && boxes.size() < 1000; e = e->next) {
        atom a;
        atom_setobj(&a, e->thing);
        boxes.push_back(a);
    }
    size_t i = 0;
    for (auto _ : state) {
        object_attr_setvalueof(fv.view, gensym("selectedboxes"), 1, &boxes[i++ % boxes.size()]);
    }
}
BENCHMARK(BM_SelectOneBox)->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
