// Fuzz target for file look-up by name: patchers hand it names of any bytes. Each input is looked up with
// every flag and with no types, patcher types and text types over a small tree (a default folder, two
// search-path folders with a cache, a support folder). Checks: a failed look-up gives the name back byte for
// byte, a found name fits its buffer, and the default folder is the same afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/files.h"
#include "fuzz_scratch.h"
#include "fuzz_support.h"

namespace {

short g_default = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("locate");
    for (const char *f : {"def/abc.txt", "def/abc.plixpat", "one/abc", "one/x.txt", "one/sub/deep.plixpat",
                          "two/x.txt", "two/caf\xC3\xA9.txt", "sup/support.txt"})
        fuzz_scratch_put(f, "text\n");
    g_default = fuzz_scratch_folder("def");
    path_setdefault(g_default, 0);
    path_build(path_searchlist(), fuzz_scratch_folder("one"), 1);
    path_build(path_searchlist(), fuzz_scratch_folder("two"), 1);
    path_build(path_supportlist(), fuzz_scratch_folder("sup"), 0);
    path_buildcache();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const t_fourcc patchers[] = {PLIX_FOURCC('J', 'S', 'O', 'N'), PLIX_FOURCC('T', 'E', 'X', 'T')};
    static const t_fourcc text[] = {PLIX_FOURCC('T', 'E', 'X', 'T')};
    struct Types {
        const t_fourcc *list;
        short count;
    };
    static const Types types[] = {{nullptr, 0}, {patchers, 2}, {text, 1}};
    static const long flags[] = {0, 1, 2, 8, 11};

    char given[MAX_PATH_CHARS];
    size_t n = size < MAX_PATH_CHARS - 1 ? size : MAX_PATH_CHARS - 1;
    std::memcpy(given, data, n);
    given[n] = 0;

    for (const Types &t : types)
        for (long f : flags) {
            char name[MAX_PATH_CHARS];
            std::memcpy(name, given, n + 1);
            short path = 0;
            t_fourcc type = 0;
            short r = locatefile_extended_flags(name, &path, &type, t.list, t.count, f);
            if (r)
                FUZZ_CHECK(std::memcmp(name, given, n + 1) == 0);
            else
                FUZZ_CHECK(strnlen(name, MAX_PATH_CHARS) < MAX_PATH_CHARS);
            FUZZ_CHECK(path_getdefault() == g_default);
        }
    char name[MAX_PATH_CHARS];
    std::memcpy(name, given, n + 1);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, patchers, 2))
        FUZZ_CHECK(std::memcmp(name, given, n + 1) == 0);
    char found[MAX_PATH_CHARS];
    locateanyfile(given, found, &path);
    fuzz_drain_posts();
    return 0;
}
