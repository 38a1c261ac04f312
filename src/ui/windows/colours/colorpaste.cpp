/*
** The colour picker's paste reader (colorpaste.h). Numbers are read with std::from_chars, so the reading
** never depends on the process's locale; every read stays inside the given length.
*/
#include "ui/windows/colours/colorpaste.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

namespace {

// Turns a run of pasted characters into a colour. colorpaste_parse trims the blanks at both ends,
// then tries read_numbers and, when that refuses, read_hex; each writes its result only once its
// whole text has been accepted. The functions keep no state, and the parse works on a copy, so the
// caller's colour changes only on success.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int hexdigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* Three or four finite numbers separated by blanks, nothing else. */
bool read_numbers(const char *p, const char *end, t_jrgba *out)
{
    double v[4] = {0, 0, 0, 1};
    int n = 0;
    while (p < end) {
        if (n == 4)
            return false;
        double d = 0;
        // std::from_chars takes no leading plus, so one is stepped over here; "+-1" keeps its plus
        // and is refused.
        const char *start = p + (*p == '+' && p + 1 < end && *(p + 1) != '-' ? 1 : 0);
        const std::from_chars_result r = std::from_chars(start, end, d);
        if (r.ec != std::errc() || r.ptr == start || !std::isfinite(d))
            return false;
        p = r.ptr;
        if (p < end && !blank(*p))
            return false;
        while (p < end && blank(*p))
            p++;
        v[n++] = std::clamp(d, 0.0, 1.0);
    }
    if (n < 3)
        return false;
    out->red = v[0];
    out->green = v[1];
    out->blue = v[2];
    out->alpha = v[3];
    return true;
}

/* "#RRGGBB", "0xRRGGBB" or "RRGGBB". */
bool read_hex(const char *p, const char *end, t_jrgba *out)
{
    if (p < end && *p == '#')
        p++;
    else if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    if (end - p != 6)
        return false;
    unsigned value = 0;
    for (int i = 0; i < 6; i++) {
        const int d = hexdigit(p[i]);
        if (d < 0)
            return false;
        value = value * 16 + (unsigned)d;
    }
    // For "FF8000" the value is 0xFF8000: red is 255/255 = 1, green 128/255 = about 0.502, blue 0.
    out->red = ((value >> 16) & 0xff) / 255.0;
    out->green = ((value >> 8) & 0xff) / 255.0;
    out->blue = (value & 0xff) / 255.0;
    out->alpha = 1.0;
    return true;
}

} // namespace

bool colorpaste_parse(const char *text, size_t length, t_jrgba *out)
{
    if (!text || !out)
        return false;
    const char *p = text, *end = text + length;
    while (p < end && blank(*p))
        p++;
    while (end > p && blank(*(end - 1)))
        end--;
    if (p == end)
        return false;
    t_jrgba c = *out;
    // Six plain digits do not pass as numbers: "102030" is one number, short of three, and
    // "0x102030" stops at the x, so both go on to read_hex.
    if (!read_numbers(p, end, &c) && !read_hex(p, end, &c))
        return false;
    assert(c.red >= 0 && c.red <= 1 && c.green >= 0 && c.green <= 1 && c.blue >= 0 && c.blue <= 1 && c.alpha >= 0
           && c.alpha <= 1);
    *out = c;
    return true;
}
