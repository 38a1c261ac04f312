// The console's search text over any bytes, as typed or pasted into a console window's search bar: the viewer
// box keeps at most 63 bytes of it, whole characters only, and filters its rows by it (a /.../ text as a
// regular expression). What the box keeps must be valid text made of the input's bytes in order, up to its first
// zero byte, no longer than 63 bytes, and all of a valid input's text up to that bound; the rows it shows must
// be rows of the store, in store order, each passing the filter again.
#include "fuzz_support.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "console/PlixWindowEventViewerModel.h"
#include "console/plixwindow.h"
#include "data/boxtext/boxtext.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "ui/windows/console/plixviewerbox.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Never deleted: the GUI library's own statics may be gone when the process's exit handlers run.
juce::ScopedJuceInitialiser_GUI *s_gui = nullptr;
object *s_box = nullptr;
t_plixwindow *s_console = nullptr;

// Whether text is UTF-8 in its one strict form: each character decoded from its bytes is a scalar value in the
// fewest bytes that hold it.
bool strictly_utf8(const std::string &text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size())
            return false;
        unsigned long cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; k++) {
            const unsigned char b = (unsigned char)text[i + k];
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_gui = new juce::ScopedJuceInitialiser_GUI();
    s_console = plixwindow_get();
    FUZZ_CHECK(s_console != nullptr);
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    FUZZ_CHECK(p != nullptr);
    s_box = newobject_sprintf((object *)p, "@plixclass plixviewerbox @patching_rect 0 0 300 200");
    FUZZ_CHECK(s_box != nullptr);
    const char *const rows[] = {"alpha one", "beta two", "caf\xc3\xa9 three", "/slashes/ four", "", "ALPHA five"};
    for (const char *r : rows)
        object_post(s_box, "%s", r);
    plixwindow_flush(s_console);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::string text = input.substr(0, input.find('\0'));
    object_method(s_box, gensym("textfilter"), text.c_str());
    PlixWindowEventViewerModel *m = plixviewerbox_getmodel(s_box);
    FUZZ_CHECK(m != nullptr);
    const std::string kept = m->getTextFilter().toStdString();
    // What is kept is whole characters of the input, in order, at most 63 bytes of them; all of a valid
    // input's first characters up to that bound.
    FUZZ_CHECK(kept.size() <= 63);
    FUZZ_CHECK(strictly_utf8(kept));
    size_t from = 0;
    for (char c : kept) {
        from = text.find(c, from);
        FUZZ_CHECK(from != std::string::npos);
        from++;
    }
    if (strictly_utf8(text)) {
        FUZZ_CHECK(text.compare(0, kept.size(), kept) == 0);
        FUZZ_CHECK(kept.size() == text.size() || kept.size() + 4 > 63);
    }
    long at = 0;
    for (postrow *r : m->getVisibleRows()) {
        long found = -1;
        for (long i = at; i < plixwindow_getcount(s_console); i++)
            if (plixwindow_getrow(s_console, i) == r) {
                found = i;
                break;
            }
        FUZZ_CHECK(found >= 0);   // a row of the store, after the one before it
        at = found + 1;
        FUZZ_CHECK(m->performFilter(r));
    }
    // A bad /expression/ posts its error: the rows the input posted go.
    postrow_drain(-1, nullptr, nullptr);
    return 0;
}
