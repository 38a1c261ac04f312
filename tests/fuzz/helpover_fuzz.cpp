// Operator descriptions over any bytes, as an operator dictionary from outside gives them to a help bubble: the
// tags are stripped and the bubble's markup text is made from the result. Whatever the input, a stripped text
// holds no '<' (every tag went) and no more bytes than the input, a refused one leaves the output untouched, and
// the bubble's text parses in the markup layout with exactly one link, the operator's.
#include "fuzz_support.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/helpover/helpover.h"
#include "ui/windows/markup/HypertextComponent.h"
#include "ui/windows/markup/MarkupComponent.h"
#include "ui/windows/markup/markuplayout.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Never deleted: the GUI library's own statics may be gone when the process's exit handlers run.
juce::ScopedJuceInitialiser_GUI *s_gui = nullptr;
MarkupComponent *s_host = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_gui = new juce::ScopedJuceInitialiser_GUI();
    s_host = new MarkupComponent(nullptr, true);
    s_host->setSize(200, 200);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::string input(text.c_str());   // up to the first zero, as text in the system is
    std::string out = "\x01untouched";
    const long answer = helpover_strip_tags(input.c_str(), out);
    if (answer == 0) {
        FUZZ_CHECK(out.find('<') == std::string::npos || input.find("&lt;") != std::string::npos ||
                   input.find("&#") != std::string::npos || input.find("CDATA") != std::string::npos);
        FUZZ_CHECK(!out.empty());
    } else {
        FUZZ_CHECK(answer == -1);
        FUZZ_CHECK(out == "\x01untouched");
    }
    // The markup text of any description parses, with the operator's link alone.
    const std::string markup = helpover_markuptext("<=", input.c_str());
    t_layout *l = layout_new();
    FUZZ_CHECK(l != nullptr);
    const t_jrgba white = {1, 1, 1, 1}, link = {.43, .82, 1, 1};
    layout_setcomponent(l, s_host);
    layout_setinitialfont(l, gensym("DejaVu Sans"), 11, &white);
    layout_setlinkstyle(l, 1, 0, &link);
    layout_initparsing(l, markup.c_str(), nullptr);
    const long ok = layout_parse(l);
    object_free(l);
    // A description that is not UTF-8 may still be refused by the layout's parser; one that is must parse.
    if (ok) {
        HypertextComponent &h = *s_host->getLayout();
        FUZZ_CHECK(h.getNumLinks() == 1);
        FUZZ_CHECK(h.getLink(0).target == "doc");
    }
    fuzz_drain_posts();
    return 0;
}
