// Text pasted into the colour picker over any bytes (the clipboard's text comes from other programs): the
// reader never reads past the length, a colour it accepts lies within 0..1 in every component, a refused
// text leaves the colour as it was, and the same bytes always give the same answer. A colour written back as
// four numbers or as six hexadecimal digits is read again.
#include "fuzz_support.h"

#include "ui/windows/colours/colorpaste.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly size bytes, so that a read past the end is caught.
    std::vector<char> text(data, data + size);
    const char *p = size ? text.data() : nullptr;
    const t_jrgba before = {0.125, 0.25, 0.375, 0.5};
    t_jrgba c = before, again = before;
    const bool read = colorpaste_parse(p ? p : "", size, &c);
    FUZZ_CHECK(read == colorpaste_parse(p ? p : "", size, &again));
    if (!read) {
        FUZZ_CHECK(std::memcmp(&c, &before, sizeof c) == 0);
        return 0;
    }
    FUZZ_CHECK(std::memcmp(&c, &again, sizeof c) == 0);
    for (double v : {c.red, c.green, c.blue, c.alpha})
        FUZZ_CHECK(std::isfinite(v) && v >= 0 && v <= 1);
    char b[128];
    const int n = std::snprintf(b, sizeof b, "%.17g %.17g %.17g %.17g", c.red, c.green, c.blue, c.alpha);
    t_jrgba back = before;
    FUZZ_CHECK(n > 0 && colorpaste_parse(b, (size_t)n, &back));
    FUZZ_CHECK(back.red == c.red && back.green == c.green && back.blue == c.blue && back.alpha == c.alpha);
    const int h = std::snprintf(b, sizeof b, "#%02X%02X%02X", (int)std::lround(c.red * 255),
                                (int)std::lround(c.green * 255), (int)std::lround(c.blue * 255));
    FUZZ_CHECK(h == 7 && colorpaste_parse(b, (size_t)h, &back));
    FUZZ_CHECK(std::fabs(back.red - c.red) <= 0.5 / 255 + 1e-12 && back.alpha == 1.0);
    return 0;
}
