/*
** Language codes come from the POSIX locale variables; names from ICU's locale display names. Codes are
** normalised to the form "ll" or "ll-RR" so that they read the same whichever variable gave them.
*/
#include "platform/platform_language.h"

#include "platform/platform_sysinfo.h"

#include <unicode/uloc.h>

#include <cstdlib>
#include <vector>

namespace {

// "de_DE.UTF-8@euro" -> "de-DE"; "" for nothing usable.
std::string code_of(const std::string &value)
{
    std::string v = value.substr(0, value.find_first_of(".@"));
    if (v.empty() || v == "C" || v == "POSIX")
        return std::string();
    for (char &c : v)
        if (c == '_')
            c = '-';
    return v;
}

} // namespace

std::string platform_preferredlanguage(void)
{
    // LANGUAGE is a colon-separated list of preferences; the locale variables name one locale each.
    if (const char *list = std::getenv("LANGUAGE")) {
        std::string l = list;
        size_t start = 0;
        while (start <= l.size()) {
            size_t colon = l.find(':', start);
            std::string code = code_of(l.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (!code.empty())
                return code;
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *v = std::getenv(var);
        if (v && *v) {
            std::string code = code_of(v);
            if (!code.empty())
                return code;
        }
    }
    return "en";
}

std::string platform_languagename(const char *code)
{
    if (!code || !*code)
        return std::string();
    char display[64];
    platform_locale_id(display, sizeof display);
    std::string locale = code;
    for (char &c : locale)
        if (c == '-')
            c = '_';
    // Ask with a small buffer first; ICU answers the length it needs, and a second call gets it all.
    std::vector<UChar> name(64);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = uloc_getDisplayName(locale.c_str(), display[0] ? display : nullptr, name.data(),
                                    (int32_t)name.size(), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        name.resize((size_t)n + 1);
        err = U_ZERO_ERROR;
        n = uloc_getDisplayName(locale.c_str(), display[0] ? display : nullptr, name.data(), (int32_t)name.size(),
                                &err);
    }
    if (U_FAILURE(err) || n <= 0 || err == U_USING_DEFAULT_WARNING)
        return code;
    std::string out;
    for (int32_t i = 0; i < n; i++) {
        uint32_t c = name[(size_t)i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            uint32_t lo = name[(size_t)++i];
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        }
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}
