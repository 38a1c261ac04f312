// A menubar object's item texts of any bytes, as a patcher file's script gives them: the text read into its
// parts always fits its buffer (at every buffer size down to one byte), and writing the parts back and
// reading them again gives the same parts.
#include "fuzz_support.h"

#include "kernel/symbols/symbol.h"
#include "objects/ui/menubar/menubar.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks a buffer size; the rest is the text (cut at its first NUL, as a C string is).
    const long bufsize = 1 + data[0] % MENUBAR_TEXTSIZE;
    const std::string written(reinterpret_cast<const char *>(data + 1), size - 1);
    char text[MENUBAR_TEXTSIZE + 1];
    std::memset(text, 'x', sizeof text);
    long key = 0;
    char enabled = 0;
    menubar_parse(written.c_str(), text, bufsize, &key, &enabled);
    FUZZ_CHECK(std::strlen(text) < (size_t)bufsize);
    FUZZ_CHECK(text[bufsize] == 'x' || bufsize == MENUBAR_TEXTSIZE);
    FUZZ_CHECK(enabled == 0 || enabled == 1);

    t_mbitem item = {};
    item.i_text = gensym(text);
    item.i_key = key;
    item.i_enabled = enabled;
    char back[MENUBAR_TEXTSIZE];
    menubar_format(&item, back, sizeof back);
    FUZZ_CHECK(std::strlen(back) < sizeof back);
    // Reading the written form again gives the same parts when nothing was cut.
    if (bufsize == MENUBAR_TEXTSIZE && std::strlen(written.c_str()) + 3 < (size_t)MENUBAR_TEXTSIZE) {
        char again[MENUBAR_TEXTSIZE];
        long key2 = 0;
        char enabled2 = 0;
        menubar_parse(back, again, sizeof again, &key2, &enabled2);
        FUZZ_CHECK(std::strcmp(again, text) == 0);
        FUZZ_CHECK(key2 == key);
        FUZZ_CHECK(enabled2 == enabled);
    }
    fuzz_drain_posts();
    return 0;
}
