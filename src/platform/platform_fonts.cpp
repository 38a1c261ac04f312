/*
** fontconfig behind the platform's font calls. Patterns, font sets and results are freed on every path;
** names longer than the caller's buffer are refused rather than cut, so a family is never half a name.
*/
#include "platform/platform_fonts.h"

#include <fontconfig/fontconfig.h>

#include <cassert>
#include <cstring>

extern "C" {

int platform_fonts_match(const char *family, int bold, int italic, char *out, long size)
{
    if (!family || !out || size < 1)
        return 0;
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return 0;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    int found = 0;
    FcChar8 *name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name) {
        size_t n = strlen(reinterpret_cast<const char *>(name));
        if (n < static_cast<size_t>(size)) {
            memcpy(out, name, n + 1);
            found = 1;
        }
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    assert(!found || strlen(out) < static_cast<size_t>(size));
    return found;
}

int platform_fonts_addfile(const char *path)
{
    if (!path || !*path)
        return 0;
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(path)) ? 1 : 0;
}

} // extern "C"
