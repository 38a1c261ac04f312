// "find next" in a web page against its first search, in the same run: a page of 400 matches shown by the
// page child, the time from asking to the child's answer for the first search of a new text (the baseline)
// and for the 100th "find next" of the same text, which must be one step like every other, not a search run
// again from the start as often as it has been asked.
#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include "devices/web/webview_child.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

class CountingBrowser : public juce::WebBrowserComponent {
public:
    CountingBrowser() : juce::WebBrowserComponent(Options{}) {}
    void pageFinishedLoading(const juce::String &url) override { finished = url; }
    void pageTextSearched(int) override { answers++; }
    juce::String finished;
    int answers = 0;
};

struct Page {
    juce::DocumentWindow window{"find", juce::Colours::white, 0, true};
    CountingBrowser browser;
    juce::File file;
    bool ready = false;

    Page()
    {
        file = juce::File::createTempFile(".html");
        std::string html = "<html><head><title>find</title></head><body>";
        for (int i = 0; i < 400; i++)
            html += "<p>line " + std::to_string(i) + " holds the word needle once</p>";
        html += "</body></html>";
        file.replaceWithText(html);
        if (jweb_pagechild_init() != 0)
            return;
        window.setUsingNativeTitleBar(true);
        window.setContentNonOwned(&browser, false);
        browser.setSize(600, 400);
        window.setSize(600, 400);
        window.setVisible(true);
        const juce::String url = juce::URL(file).toString(false);
        browser.goToURL(url);
        ready = pump([&] { return browser.finished == url; }, 20000);
    }
    ~Page() { file.deleteFile(); }

    template <typename F> bool pump(F done, int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
        return true;
    }
    // One search or step, and its answer.
    bool ask(const char *text, bool isNew)
    {
        const int before = browser.answers;
        browser.searchText(text, isNew, false);
        return pump([&] { return browser.answers > before; }, 5000);
    }
};

Page &page()
{
    static auto *p = new Page();
    return *p;
}

void BM_FindFirst(benchmark::State &state)
{
    Page &p = page();
    if (!p.ready) {
        state.SkipWithError("the page child did not show the page");
        return;
    }
    for (auto _ : state)
        if (!p.ask("needle", true)) {
            state.SkipWithError("no answer");
            return;
        }
}

void BM_FindNextHundredth(benchmark::State &state)
{
    Page &p = page();
    if (!p.ready) {
        state.SkipWithError("the page child did not show the page");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bool ok = p.ask("needle", true);
        for (int i = 1; ok && i < 99; i++)
            ok = p.ask("needle", false);
        state.ResumeTiming();
        if (!ok || !p.ask("needle", false)) {
            state.SkipWithError("no answer");
            return;
        }
    }
}

BENCHMARK(BM_FindFirst)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_FindNextHundredth)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
