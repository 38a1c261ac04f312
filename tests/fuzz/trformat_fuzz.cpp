// Translated formats from translation files of any bytes: the input, loaded as a CSV or quoted-pairs file,
// becomes the active translation, and formats the code really translates are formatted through it with the
// values the code pushes. Whatever the file says, the format handed to the C library is the original or one
// whose conversions agree with it, the text stays inside the caller's buffer, and a refused translation
// gives exactly the original's text.
#include "fuzz_support.h"

#include "data/translate/translate.h"
#include "data/translate/translate_private.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

enum { ROOM = 48, BUF = ROOM + 16 };

/* One format the code translates, with the values it formats it with. */
struct row {
    const char *format;
    int (*print)(char *buf, size_t size, const char *format);
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
int one_text(char *b, size_t n, const char *f) { return std::snprintf(b, n, f, "a name with spaces"); }
int cord(char *b, size_t n, const char *f) { return std::snprintf(b, n, f, 3, "toggle", 70000); }
// The pointer is the same for every call, so that two prints of one format give one text.
int k_anchor;
int mixed(char *b, size_t n, const char *f) { return std::snprintf(b, n, f, 3, "abcdef", 7L, 1.5, 'c', (void *)&k_anchor, 255u); }
int percent(char *b, size_t n, const char *f) { return std::snprintf(b, n, f, 42); }
#pragma GCC diagnostic pop

const row k_rows[] = {
    {"%s: no such object", one_text},
    {"bpatcher: error loading patcher %s", one_text},
    {"Save changes to %s before closing?", one_text},
    {"error connecting outlet %d to %s inlet %d", cord},
    {"%.*s %ld %f %c %p %x", mixed},
    {"%d%% done", percent},
};

void check_row(const row &r)
{
    const char *f = format_tr(r.format);
    FUZZ_CHECK(f == r.format || translation_formats_agree(r.format, f));
    char got[BUF], want[BUF];
    std::memset(got, 0x5A, sizeof got);
    int n = r.print(got, ROOM, f);
    FUZZ_CHECK(n >= 0 && std::memchr(got, '\0', ROOM) != nullptr && got[ROOM] == 0x5A);
    if (f == r.format) {
        r.print(want, ROOM, r.format);
        FUZZ_CHECK(std::strcmp(got, want) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says how the rest is read: as a CSV file, or as a file of quoted pairs.
    const char *text = reinterpret_cast<const char *>(data + 1);
    translation_reset_for_tests();
    translation_load_text((data[0] & 1) ? "fuzz.txt" : "fuzz.csv", text, size - 1);
    translation_setactive_for_tests(gensym("fuzz"));
    for (const row &r : k_rows) {
        check_row(r);
        check_row(r); // a second time: a refusal is posted once, and the answer stays the same
    }
    translation_reset_for_tests();
    fuzz_drain_posts();
    return 0;
}
