// Translation files of any bytes: both parsers hand out pairs that lie within the limits (a quoted string
// never longer than its bound, never split inside a character that was whole), and a whole file loaded
// through the one conversion point never fails. The same bytes as a translated format: the checked
// formatter either refuses it or formats the original's arguments within the buffer.
#include "fuzz_support.h"

#include "data/translate/translate.h"
#include "data/translate/translate_private.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

size_t characters(const char *s, size_t n)
{
    size_t c = 0;
    for (size_t i = 0; i < n; i++)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            c++;
    return c;
}

struct seen {
    size_t pairs = 0;
    size_t bytes = 0;
    size_t limit = 0;  // the input's length: no text may be longer
    bool quoted = false;
};

void check_pair(void *ctx, const char *s, size_t sl, const char *t, size_t tl)
{
    auto *x = static_cast<seen *>(ctx);
    x->pairs++;
    if (x->quoted) {
        FUZZ_CHECK(characters(s, sl) <= TRANSLATION_STRING_MAX);
        FUZZ_CHECK(characters(t, tl) <= TRANSLATION_STRING_MAX);
        // a space may be added before each "%": at most twice the input
        FUZZ_CHECK(sl <= 2 * x->limit && tl <= 2 * x->limit);
    } else {
        FUZZ_CHECK(sl <= x->limit && tl <= x->limit);
    }
}

int format_with(const char *original, const std::string &translated, char *buf, size_t size, ...)
{
    va_list ap;
    va_start(ap, size);
    int n = translation_vformat(buf, size, original, translated.c_str(), ap);
    va_end(ap);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    seen q;
    q.limit = size;
    q.quoted = true;
    translation_parse_pairs(text, size, check_pair, &q);
    seen c;
    c.limit = size;
    translation_parse_csv(text, size, check_pair, &c);
    size_t lines = 0;
    for (size_t i = 0; i < size; i++)
        lines += data[i] == '\n';
    FUZZ_CHECK(c.pairs == lines + (size && data[size - 1] != '\n' ? 1 : 0));

    translation_reset_for_tests();
    translation_load_text("fuzz.txt", text, size);
    translation_load_text("fuzz.csv", text, size);

    // The input as the translation of formats whose arguments are pushed here.
    const std::string translated(text, strnlen(text, size));
    char buf[64];
    std::memset(buf, 0x5A, sizeof buf);
    int n = format_with("%s and %d", translated, buf, 32, "text", 42);
    FUZZ_CHECK(n < 0 ? buf[0] == '\0' : std::memchr(buf, '\0', 32) != nullptr);
    FUZZ_CHECK(buf[32] == 0x5A);
    n = format_with("%.*s %ld %f %c %p %x", translated, buf, 32, 3, "abcdef", 7L, 1.5, 'c', (void *)buf, 255u);
    FUZZ_CHECK(buf[32] == 0x5A);
    FUZZ_CHECK(n < 0 ? buf[0] == '\0' : std::memchr(buf, '\0', 32) != nullptr);
    translation_reset_for_tests();
    fuzz_drain_posts();
    return 0;
}
