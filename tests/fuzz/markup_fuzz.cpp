// Markup texts over any bytes, as a patcher file or a message sets a markup box's text: the layout engine
// parses them into a component's runs and links, with a few defined elements in play. Whatever the input,
// every link's range lies within the shown text, every buffer bound holds (no link text or target over 2,047
// bytes), a failed parse names a line no later than the input's, and escaped input always parses back to its
// own text.
#include "fuzz_support.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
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
t_hashtab *s_elements = nullptr;

/* Whether text is UTF-8 in its one strict form, of characters XML allows in content (no controls but the
   white space the check below leaves out anyway, no surrogates, no U+FFFE or U+FFFF). */
bool xml_text(const std::string &text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size())
            return false;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
        for (size_t k = 1; k < len; k++) {
            const unsigned char d = (unsigned char)text[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        const uint32_t least = len == 1 ? 0 : len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF ||
            cp < 0x20)
            return false;
        i += len;
    }
    return true;
}

long parse(const char *text, long *line)
{
    t_layout *l = layout_new();
    FUZZ_CHECK(l != nullptr);
    const t_jrgba black = {0, 0, 0, 1}, blue = {0, 0, 1, 1};
    layout_setcomponent(l, s_host);
    layout_setinitialfont(l, gensym("DejaVu Sans"), 12, &black);
    layout_setlinkstyle(l, 1, 1, &blue);
    layout_setjustification(l, 1);
    layout_initparsing(l, text, s_elements);
    const long ok = layout_parse(l);
    *line = layout_errorline(l);
    s_host->resized();
    object_free(l);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_gui = new juce::ScopedJuceInitialiser_GUI();
    s_host = new MarkupComponent(nullptr, true);
    s_host->setSize(300, 200);
    s_elements = hashtab_new(0);
    hashtab_flags(s_elements, OBJ_FLAG_MEMORY);
    const t_jrgba red = {1, 0, 0, 1};
    hashtab_store(s_elements, gensym("o"), (object *)element_new(gensym("o"), gensym("object %s"), 1, 0, 0, 0, nullptr));
    hashtab_store(s_elements, gensym("m"), (object *)element_new(gensym("m"), gensym("%s%s%n%%"), 0, 1, 1, 1, &red));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::string input(text.c_str());   // up to the first zero, as text in the system is
    long line = 0;
    const long ok = parse(input.c_str(), &line);
    long lines = 1;   // as XML counts them: a line feed, a carriage return, or both together end a line
    for (size_t i = 0; i < input.size(); i++)
        if (input[i] == '\n' || (input[i] == '\r' && (i + 1 == input.size() || input[i + 1] != '\n')))
            lines++;
    if (!ok)
        FUZZ_CHECK(line >= 1 && line <= lines + 1);
    HypertextComponent &h = *s_host->getLayout();
    const int length = h.getText().getText().length();
    for (int i = 0; i < h.getNumLinks(); i++) {
        const HypertextComponent::Link &link = h.getLink(i);
        FUZZ_CHECK(link.start >= 0 && link.start <= link.end && link.end <= length);
        FUZZ_CHECK(link.text.getNumBytesAsUTF8() <= 2047);
        FUZZ_CHECK(link.target.getNumBytesAsUTF8() <= 2047);
    }
    // A hit test anywhere in the component never fails.
    HypertextComponent::Link *found = nullptr;
    h.linkAt({(float)(size % 300), (float)((size * 7) % 200)}, found);

    if (input.size() < 2000 && input.find(' ') == std::string::npos && xml_text(input)) {
        char *escaped = markup_escapedtext_util(input.c_str());
        FUZZ_CHECK(escaped != nullptr);
        FUZZ_CHECK(parse(escaped, &line) != 0);
        FUZZ_CHECK(h.getText().getText() == juce::String::fromUTF8(input.c_str()));
        sysmem_freeptr(escaped);
    }
    fuzz_drain_posts();
    return 0;
}
