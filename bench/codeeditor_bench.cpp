// The code editor, each against a baseline timed in the same run (min of several runs each; "ratio" is ours over
// the baseline):
// BM_TokeniseJavaScript: a 10,000-line JavaScript document cut into tokens by the JavaScript tokeniser, against
// the GUI library's C++ tokeniser on the same document (target: within 2).
// BM_TokeniseWithRegisteredNames: the same document with 1,000 function names registered (a tenth of its
// identifiers among them) against none registered, timed first (target: within 1.2).
// BM_BlockIndent: Ctrl+] over 10,000 lines and its undo, against inserting the same text once into an empty
// document shown by an editor set up alike (target: within 3).
// BM_FindNext: find next in 1 MB of text (ignoring case, the match near the end) against std::search on the same
// bytes (target: within 3); "first_ms" is the first find after a change (it reads the text), "lines_ms" the
// line-by-line search that a document beyond ASCII takes.
#include <benchmark/benchmark.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "kernel/symbols/symbol.h"
#include "ui/codeeditor/components/DocumentFind.h"
#include "ui/codeeditor/extensions/PlixCodeEditorComponent.h"
#include "ui/codeeditor/tokenisers/JSCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/syntax_addtoken.h"

#include "gui_bench_main.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()> &fn)
{
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The least of n timings of fn, each after an untimed prepare.
double best(int n, const std::function<void()> &fn, const std::function<void()> &prepare = [] {})
{
    double m = 1e30;
    for (int i = 0; i < n; i++) {
        prepare();
        m = std::min(m, seconds(fn));
    }
    return m;
}

// 10,000 lines of script: functions, calls, numbers, strings, comments; names fn0 .. fn999 called now and then.
juce::String script(int lines)
{
    juce::String s;
    for (int i = 0; i < lines; i++) {
        switch (i % 5) {
        case 0: s << "function handler" << i << "(a, b) { // entry " << i << "\n"; break;
        case 1: s << "\tvar total = a * 0x1F + b / 2.5e-3 - fn" << (i % 1000) << "(a, \"text\");\n"; break;
        case 2: s << "\tif (total >= " << i << ") post('big', total); else outlet(0, total);\n"; break;
        case 3: s << "\t/* note */ arr[i] = { key: total, other: fn" << ((i * 7) % 1000) << "(b) };\n"; break;
        default: s << "}\n"; break;
        }
    }
    return s;
}

int tokenise(juce::CodeTokeniser &t, const juce::CodeDocument &doc)
{
    juce::CodeDocument::Iterator it(doc);
    int n = 0;
    for (;;) {
        const int before = it.getPosition();
        t.readNextToken(it);
        if (it.getPosition() <= before)
            break;
        n++;
    }
    return n;
}

void BM_TokeniseJavaScript(benchmark::State &state)
{
    juce::CodeDocument doc;
    doc.replaceAllContent(script(10000));
    JSCodeTokeniser js;
    juce::CPlusPlusCodeTokeniser cpp;
    double ours = 0, base = 0;
    int tokens = 0;
    for (auto _ : state) {
        ours = best(7, [&] { tokens = tokenise(js, doc); });
        base = best(7, [&] { benchmark::DoNotOptimize(tokenise(cpp, doc)); });
    }
    state.counters["ms"] = ours * 1e3;
    state.counters["baseline_ms"] = base * 1e3;
    state.counters["ratio"] = ours / base;
    state.counters["tokens"] = tokens;
}
BENCHMARK(BM_TokeniseJavaScript)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TokeniseWithRegisteredNames(benchmark::State &state)
{
    juce::CodeDocument doc;
    doc.replaceAllContent(script(10000));
    JSCodeTokeniser js;
    double none = 0, with = 0;
    for (auto _ : state) {
        // The lists only grow: "none" is timed before the names go in.
        if (JSTokeniser::coreFunctions().size() + JSTokeniser::plixObjectFunctions().size() != 0) {
            state.SkipWithError("names were registered before the baseline");
            return;
        }
        none = best(7, [&] { benchmark::DoNotOptimize(tokenise(js, doc)); });
        for (int i = 0; i < 1000; i++)
            syntax_addtoken(gensym(".js"), ("fn" + std::to_string(i)).c_str(), i % 2);
        with = best(7, [&] { benchmark::DoNotOptimize(tokenise(js, doc)); });
    }
    state.counters["ms"] = with * 1e3;
    state.counters["baseline_ms"] = none * 1e3;
    state.counters["ratio"] = with / none;
}
BENCHMARK(BM_TokeniseWithRegisteredNames)->Unit(benchmark::kMillisecond)->Iterations(1);

// A document shown by an editor as the text windows set it up (no colouring here: a tokeniser's work waits for
// the display's next update, which neither side reaches).
struct EditedDocument {
    EditedDocument()
    {
        doc.setNewLineCharacters("\n");
        editor.setTabSize(4, false);
        editor.setSize(800, 600);
    }
    juce::CodeDocument doc;
    PlixCodeEditorComponent editor{doc, nullptr};
};

void BM_BlockIndent(benchmark::State &state)
{
    const juce::String text = script(10000);
    EditedDocument ed;
    juce::CodeDocument &doc = ed.doc;
    PlixCodeEditorComponent &editor = ed.editor;
    // The baseline: the same text inserted once into an empty document shown by an editor set up alike, the
    // emptying untimed.
    EditedDocument other;
    double ours = 0, base = 0;
    for (auto _ : state) {
        base = best(
            15, [&] { other.doc.insertText(0, text); },
            [&] {
                other.doc.replaceAllContent({});
                other.doc.clearUndoHistory();
            });
        doc.replaceAllContent(text);
        doc.clearUndoHistory();
        ours = best(15, [&] {
            editor.selectAll();
            editor.blockIndent(true);
            editor.undo();
        });
    }
    if (doc.getAllContent() != text)
        state.SkipWithError("the undo did not give back the text");
    if (other.doc.getAllContent() != text)
        state.SkipWithError("the baseline did not insert the text");

    state.counters["ms"] = ours * 1e3;
    state.counters["baseline_ms"] = base * 1e3;
    state.counters["ratio"] = ours / base;
}
BENCHMARK(BM_BlockIndent)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FindNext(benchmark::State &state)
{
    std::string bytes;
    while (bytes.size() < (1u << 20))
        bytes += "var alpha = beta + gamma; // some ordinary line of text\n";
    bytes += "the NeedleWord at the end\n";
    juce::CodeDocument doc;
    doc.replaceAllContent(juce::String::fromUTF8(bytes.data(), (int)bytes.size()));
    const std::string needle = "needleword";
    const std::string exact = "NeedleWord";
    int found = -1;
    double ours = 0, base = 0, first = 0;
    DocumentFind::Snapshot text(doc);
    for (auto _ : state) {
        // The first find after a change reads the document's text once; later ones search it as it is.
        first = seconds([&] { found = text.findNext(needle.c_str(), 0); });
        ours = best(9, [&] { found = text.findNext(needle.c_str(), 0); });
        base = best(9, [&] {
            benchmark::DoNotOptimize(std::search(bytes.begin(), bytes.end(), exact.begin(), exact.end()));
        });
    }
    if (found != (int)bytes.size() - 22)
        state.SkipWithError("the match was not found where it is");
    state.counters["first_ms"] = first * 1e3;
    state.counters["lines_ms"] = best(9, [&] { benchmark::DoNotOptimize(DocumentFind::findNext(doc, needle.c_str(), 0)); }) * 1e3;
    state.counters["ms"] = ours * 1e3;
    state.counters["baseline_ms"] = base * 1e3;
    state.counters["ratio"] = ours / base;
}
BENCHMARK(BM_FindNext)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
