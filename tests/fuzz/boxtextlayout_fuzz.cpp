// Box texts from files over any bytes: legacy (Mac Roman) text to UTF-8 and the round trip through the legacy
// encoding, then the text laid out, measured and ellipsized as a box shows it. Converted text is valid UTF-8,
// layouts hold no more glyphs than the text has characters and report no more lines than glyphs, and an
// ellipsized text fits its buffer as valid UTF-8.
#include "fuzz_support.h"

#include "graphics/fonts/fontinfo.h"
#include "graphics/fonts/jfont.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/memory/sysmem.h"
#include "kernel/text/charset.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {
t_jfont *s_font = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    charset_init();
    s_font = jfont_create("DejaVu Sans", 0, 0, 12);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::string text(bytes.c_str());   // up to the first zero, as text in the system is
    char *utf8 = nullptr;
    if (fontinfo_convert(nullptr, text.data(), static_cast<long>(text.size()), 0, &utf8) == 0) {
        FUZZ_CHECK(utf8 && charset_isvalidutf8(utf8, -1, nullptr));
        sysmem_freeptr(utf8);
    }
    char *again = nullptr;
    if (fontinfo_reconvert(nullptr, text.data(), static_cast<long>(text.size()), 0, &again) == 0) {
        FUZZ_CHECK(again && charset_isvalidutf8(again, -1, nullptr));
        sysmem_freeptr(again);
    }

    const double width = size ? 5.0 + data[0] % 200 : 50.0;
    const long justification = size > 1 ? data[1] & 0x7f : 1;
    const long flags = size > 2 ? data[2] & 3 : 0;
    t_jtextlayout *l = jtextlayout_create();
    jtextlayout_set(l, text.c_str(), s_font, 0, 0, width, 100, justification, flags);
    const long glyphs = jtextlayout_getnumchars(l);
    double w = 0, h = 0;
    long lines = 0;
    jtextlayout_measuretext(l, 0, -1, 1, &w, &h, &lines);
    FUZZ_CHECK(lines >= 0 && lines <= glyphs);
    FUZZ_CHECK(glyphs <= static_cast<long>(text.size()) + 3);   // an ellipsis adds three dots
    jtextlayout_destroy(l);

    if (charset_isvalidutf8(text.c_str(), -1, nullptr)) {
        char buf[64];
        const size_t n = std::min(text.size(), sizeof buf - 1);
        memcpy(buf, text.data(), n);
        buf[n] = 0;
        if (charset_isvalidutf8(buf, -1, nullptr)) {
            jfont_ellipsifytext(s_font, buf, sizeof buf, width / 2);
            FUZZ_CHECK(strlen(buf) < sizeof buf && charset_isvalidutf8(buf, -1, nullptr));
        }
    }
    fuzz_drain_posts();
    return 0;
}
