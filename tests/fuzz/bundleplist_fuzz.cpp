// Bundle information lists over any bytes. What the reader keeps is bounded and valid UTF-8; written back as
// a list and read again it gives the same version and properties; the version text reads as numbers.
#include "fuzz_support.h"

#include "files/collectives/bundleprops.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Checks shape only: each lead byte must be followed by as many continuation bytes as it
// announces. An empty string passes.
bool valid_utf8(const std::string &s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length: 0xE2 >> 4 is 14, so three bytes. A stray
        // continuation byte such as 0x80 matches no case and gives 0.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Testing the length first keeps s[i + k] below inside the string when a sequence is cut
        // short.
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

std::string escaped(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // XML readers may turn a raw carriage return into a newline, which would break the
        // comparison after rereading.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

// Writes just the version and properties, in index order, so two lists can be compared as strings.
// A null version leaves its key out.
std::string written(const t_bundleplist *p)
{
    std::string s = "<plist><dict>";
    if (const char *v = bundleplist_version(p))
        s += "<key>CFBundleVersion</key><string>" + escaped(v) + "</string>";
    if (bundleplist_hasproperties(p)) {
        s += "<key>NrvObjectProperties</key><dict>";
        for (long i = 0; i < bundleplist_propertycount(p); ++i)
            s += "<key>" + escaped(bundleplist_propertykey(p, i)) + "</key><string>" +
                 escaped(bundleplist_propertyvalue(p, i)) + "</string>";
        s += "</dict>";
    }
    return s + "</dict></plist>";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    t_bundleplist *p = bundleplist_parse(bytes, size);
    if (p) {
        const char *v = bundleplist_version(p);
        if (v) {
            FUZZ_CHECK(std::string(v).size() <= BUNDLEPROPS_MAXVERSION && valid_utf8(v));
            int a, b, c;
            bundleplist_versionnumber(v, &a, &b, &c);
        }
        long n = bundleplist_propertycount(p);
        for (long i = 0; i < n; ++i) {
            // Both calls must answer non-null for every index below n, since a std::string cannot
            // be built from null.
            std::string k = bundleplist_propertykey(p, i), val = bundleplist_propertyvalue(p, i);
            FUZZ_CHECK(k.size() <= BUNDLEPROPS_MAXKEY && valid_utf8(k));
            FUZZ_CHECK(val.size() <= BUNDLEPROPS_MAXVALUE && valid_utf8(val));
        }
        // One past the last index answers null; for an empty list that is index 0.
        FUZZ_CHECK(bundleplist_propertykey(p, n) == nullptr);
        std::string again = written(p);
        t_bundleplist *q = bundleplist_parse(again.data(), again.size());
        FUZZ_CHECK(q != nullptr);
        // Equal strings mean the same version and the same properties in the same order.
        FUZZ_CHECK(written(q) == again);
        bundleplist_free(q);
        bundleplist_free(p);
    }
    // The version text alone, as the check reads it: any bytes up to the first zero.
    std::string text(bytes, size);
    // Without a zero byte find gives npos and the whole text stays.
    text = text.substr(0, text.find('\0'));
    int a, b, c;
    bundleplist_versionnumber(text.c_str(), &a, &b, &c);
    fuzz_drain_posts();
    return 0;
}
