// Compressed patcher text over any bytes, framed and headless, expanded under a small size limit. Whatever
// expands compresses again (in the same form) and expands back to the same bytes.
#include "fuzz_support.h"

#include "data/compression.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const long LIMIT = 1L << 20; // well under the real limit: a small input may declare a large size

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = (const char *)data;
    compression_istextcompressedjson(text, (long)size);
    for (bool framed : {true, false}) {
        std::string out, err;
        if (plix_compression::expand(text, (long)size, framed, out, &err, LIMIT) != 0)
            continue;
        FUZZ_CHECK((long)out.size() <= LIMIT);
        std::string packed = plix_compression::compress(out.data(), (long)out.size(), framed);
        std::string back;
        FUZZ_CHECK(plix_compression::expand(packed.data(), (long)packed.size(), framed, back, &err, LIMIT) == 0);
        FUZZ_CHECK(back == out);
    }
    fuzz_drain_posts();
    return 0;
}
