// The console's search text over any bytes, as typed or pasted into a console window's search bar: the viewer
// box keeps at most 63 bytes of it, cut where a character starts, and filters its rows by it (a /.../ text as a
// regular expression). What the box keeps must be a prefix of the input up to its first zero byte, no longer
// than 63 bytes, ending on a character boundary; the rows it shows must be rows of the store, in store order,
// each passing the filter again.
#include "fuzz_support.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "console/PlixWindowEventViewerModel.h"
#include "console/plixwindow.h"
#include "data/boxtext/boxtext.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/console/plixviewerbox.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

object *s_box = nullptr;
t_plixwindow *s_console = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    static juce::ScopedJuceInitialiser_GUI gui;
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
    // Invalid UTF-8 reaches the filter as the GUI library reads it; valid text is kept byte for byte.
    if (juce::CharPointer_UTF8::isValidString(text.c_str(), (int)text.size())) {
        FUZZ_CHECK(kept.size() <= 63);
        FUZZ_CHECK(text.compare(0, kept.size(), kept) == 0);
        FUZZ_CHECK(kept.size() == text.size() || ((unsigned char)text[kept.size()] & 0xC0) != 0x80);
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
