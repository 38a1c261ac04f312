// Hand-over messages of any bytes, as a second launch's peer may send them: what the check accepts has
// every argument non-empty, zero-ended and inside the message, and encodes back to the same bytes. The same
// bytes as the running instance's answer: an outcome is read whole or not at all, with counts that are
// never negative.
#include "fuzz_support.h"

#include "shell/cmdline/handover.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const char **args = nullptr;
    const long n = handover_parse(bytes, size, &args);
    FUZZ_CHECK(n >= -1 && n <= HANDOVER_MAXARGS);
    if (n > 0) {
        for (long i = 0; i < n; i++) {
            FUZZ_CHECK(args[i] >= bytes && args[i] < bytes + size);
            const size_t len = std::strlen(args[i]);
            FUZZ_CHECK(len > 0 && args[i] + len < bytes + size);
        }
        char *again = nullptr;
        const long m = handover_encode(args, n, &again);
        FUZZ_CHECK(m == (long)size && std::memcmp(again, bytes, size) == 0);
        std::free(again);
    }
    std::free(args);
    handover_outcome outcome;
    const long r = handover_parseoutcome(bytes, size, &outcome);
    FUZZ_CHECK(r == 0 || r == -1);
    FUZZ_CHECK(r == 0 ? outcome.known == 1 && outcome.lines && outcome.opened >= 0 && outcome.refused >= 0
                      : outcome.known == 0 && !outcome.lines);
    std::free(outcome.lines);
    return 0;
}
