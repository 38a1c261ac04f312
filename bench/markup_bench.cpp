// Markup texts: a 20 KB text of styled runs and links parsed by the layout engine and laid out by the hypertext
// component, against expat parsing the same text alone plus a juce::TextLayout of its plain text at the same
// width (aim: within 2x); and the link hit test of one mouse move over a text of 500 links, against a linear
// scan of the links' rectangles (aim: within 1.5x).
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <expat.h>

#include "gui_bench_main.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/markup/HypertextComponent.h"
#include "ui/windows/markup/MarkupComponent.h"
#include "ui/windows/markup/markuplayout.h"

#include <string>
#include <vector>

namespace {

constexpr int k_width = 600;

/* About 20 KB of markup: paragraphs of words with bold, italic, font changes and links. */
std::string markup_text(int links_wanted, size_t bytes)
{
    static const char *const words[] = {"metro", "prints", "a", "bang", "every", "interval", "of", "the",
                                        "clock", "and", "stops", "when", "told", "to", "in", "its", "right"};
    std::string t;
    int n = 0, links = 0;
    // Both targets must be met: the text ends with the first piece that reaches the byte count
    // once enough links are in, so it can run slightly past the size asked for.
    while (t.size() < bytes || links < links_wanted) {
        const char *w = words[n % 17];
        // Links are tested first and win over the styles. At n = 38 (38 % 7 == 3 and 38 % 11 == 5)
        // the word "every" becomes a link while links are still wanted, and bold otherwise.
        if (n % 7 == 3 && links < links_wanted) {
            t += "<a href='; rcv set " + std::to_string(links) + "'>" + w + "</a> ";
            links++;
        } else if (n % 11 == 5)
            t += std::string("<b>") + w + "</b> ";
        else if (n % 13 == 7)
            t += std::string("<font color='#336699' size='14'>") + w + "</font> ";
        else if (n % 29 == 0)
            t += std::string(w) + "<br/>";
        else
            t += std::string(w) + " ";
        n++;
        if (links_wanted > 0 && links >= links_wanted && t.size() >= bytes)
            break;
    }
    return t;
}

const std::string &text20k()
{
    // No links are asked for, so this text holds only plain words, bold, font changes and line
    // breaks. It is built once and shared by both parsing benchmarks.
    static const std::string t = markup_text(0, 20 * 1024);
    return t;
}

void lay_out(MarkupComponent &host, const std::string &text)
{
    t_layout *l = layout_new();
    const t_jrgba black = {0, 0, 0, 1}, blue = {0, 0, 1, 1};
    layout_setcomponent(l, &host);
    layout_setinitialfont(l, gensym("DejaVu Sans"), 12, &black);
    layout_setlinkstyle(l, 0, 1, &blue);
    layout_initparsing(l, text.c_str(), nullptr);
    benchmark::DoNotOptimize(layout_parse(l));
    // Called directly because the host already has its size, and JUCE calls resized() by itself
    // only when the size changes.
    host.resized();
    // The layout engine is needed only while parsing: LinkText goes on reading the host's own
    // layout after this.
    object_free(l);
}

void BM_MarkupParseAndLayout(benchmark::State &state)
{
    MarkupComponent host(nullptr, false);
    host.setSize(k_width, 2000);
    for (auto _ : state)
        lay_out(host, text20k());
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text20k().size());
}
BENCHMARK(BM_MarkupParseAndLayout)->Unit(benchmark::kMillisecond);

// Expat may hand over one text in several pieces without a terminating zero, so each piece is
// appended by its length.
void XMLCALL gather(void *ud, const XML_Char *s, int len) { static_cast<std::string *>(ud)->append(s, (size_t)len); }

void BM_ExpatAloneAndTextLayoutOfItsPlainText(benchmark::State &state)
{
    // XML allows a single root element, and the generated text has many pieces at top level, so it
    // is wrapped before expat sees it.
    const std::string wrapped = "<foo>" + text20k() + "</foo>";
    const juce::Font font("DejaVu Sans", 12.0f, juce::Font::plain);
    for (auto _ : state) {
        XML_Parser p = XML_ParserCreate(nullptr);
        // Fresh for each pass, since gather only appends. Tags add nothing to it:
        // "metro<br/>prints " arrives as "metroprints ".
        std::string plain;
        XML_SetUserData(p, &plain);
        XML_SetCharacterDataHandler(p, gather);
        benchmark::DoNotOptimize(XML_Parse(p, wrapped.data(), (int)wrapped.size(), 1));
        XML_ParserFree(p);
        juce::AttributedString s;
        s.append(juce::String::fromUTF8(plain.c_str()), font, juce::Colours::black);
        juce::TextLayout layout;
        layout.createLayout(s, (float)k_width);
        benchmark::DoNotOptimize(layout.getHeight());
    }
    // Counts the markup without its wrapper, as the other benchmark does, so the two byte rates
    // compare directly.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text20k().size());
}
BENCHMARK(BM_ExpatAloneAndTextLayoutOfItsPlainText)->Unit(benchmark::kMillisecond);

/* A host laid out with 500 links, and the mouse positions one move visits in turn (over lines of the text). */
struct LinkText {
    MarkupComponent host{nullptr, false};
    std::vector<juce::Point<float>> points;
    std::vector<juce::Rectangle<float>> rects;   // each link's glyph bounds, for the baseline
    LinkText()
    {
        host.setSize(k_width, 20000);
        // With a byte target of 0 the text ends right after its 500th link, at n = 3 + 7 * 499 =
        // 3496. The width must be set before this; points and rects are taken from this one layout
        // and would be stale after another.
        lay_out(host, markup_text(500, 0));
        const HypertextComponent &h = *host.getLayout();
        for (int i = 0; i < h.getLayout().getNumLines(); i++) {
            const juce::TextLayout::Line &line = h.getLayout().getLine(i);
            const juce::Rectangle<float> lb = line.getLineBounds();
            for (int k = 0; k < 16; k++)
                points.push_back({lb.getX() + lb.getWidth() * (float)k / 16.0f, lb.getCentreY()});
            for (const juce::TextLayout::Run *run : line.runs)
                for (int l = 0; l < h.getNumLinks(); l++)
                    if (run->stringRange.getStart() <= h.getLink(l).start && run->stringRange.getEnd() >= h.getLink(l).end &&
                        run->glyphs.size() > 0) {
                        // Glyph anchors are relative to the line, so the line's start is added to
                        // get the coordinates the points use.
                        const float x0 = line.getLineBoundsX().getStart() + run->glyphs.getReference(0).anchor.x;
                        const auto &last = run->glyphs.getReference(run->glyphs.size() - 1);
                        const float x1 = line.getLineBoundsX().getStart() + last.anchor.x + last.width;
                        rects.push_back({x0, lb.getY(), x1 - x0, lb.getHeight()});
                    }
        }
    }
};

LinkText &link_text()
{
    // Built on first use, before the timed loop, and never deleted, so no component is destroyed
    // after main returns. Both hit-test benchmarks walk the same points.
    static LinkText *t = new LinkText();
    return *t;
}

void BM_LinkHitTestOfOneMove(benchmark::State &state)
{
    LinkText &t = link_text();
    const HypertextComponent &h = *t.host.getLayout();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        HypertextComponent::Link *found = nullptr;
        hits += h.linkAt(t.points[i], found) ? 1 : 0;
        // Wraps around to keep the index in range however many iterations run; this needs at least
        // one point.
        i = (i + 1) % t.points.size();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["links"] = (double)h.getNumLinks();
}
BENCHMARK(BM_LinkHitTestOfOneMove);

void BM_LinearScanOfLinkRectangles(benchmark::State &state)
{
    LinkText &t = link_text();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const juce::Point<float> p = t.points[i];
        // The scan stops at the first rectangle that holds the point, so a miss costs a pass over
        // the full list.
        for (const juce::Rectangle<float> &r : t.rects)
            if (r.contains(p)) {
                hits++;
                break;
            }
        i = (i + 1) % t.points.size();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["links"] = (double)t.rects.size();
}
BENCHMARK(BM_LinearScanOfLinkRectangles);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
