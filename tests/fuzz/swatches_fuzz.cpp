// Swatches files of any bytes (JSON, as the selector's "load" and the preferences read them): the table
// keeps its 56 entries; what the read took is written back as a dictionary that reads into the same table.
#include "fuzz_jsondict.h"

#include "ui/windows/colours/ColourSwatches.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool swatchfuzz_sametable(const t_jrgba *a)
{
    for (long i = 0; i < SWATCHES_COUNT; i++) {
        const t_jrgba b = swatches_get(i);
        // NaN never equals itself: compare the bits.
        if (std::memcmp(&a[i], &b, sizeof b) != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("swatches");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    swatches_reset();
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        swatches_fromdictionary(d);
        t_jrgba taken[SWATCHES_COUNT];
        for (long i = 0; i < SWATCHES_COUNT; i++)
            taken[i] = swatches_get(i);
        t_dictionary *again = swatches_todictionary();
        FUZZ_CHECK(again != nullptr);
        swatches_reset();
        FUZZ_CHECK(swatches_fromdictionary(again) == 0);
        FUZZ_CHECK(swatchfuzz_sametable(taken));
        object_free(again);
    });
    fuzz_drain_posts();
    return 0;
}
