// Picture bytes as a snippet file embeds them (base-64 text): the header reader answers a size only from
// bytes it holds, and the grid's decoder never answers a picture larger than the graphics engine's limit on
// a side, whatever the header claims.
#include "fuzz_support.h"

#include "graphics/surface/jsurface.h"
#include "ui/windows/results/photogridsnippet.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (fuzz_startup(), true);
    (void)started;
    long w = -1, h = -1;
    if (photogrid_image_dimensions(data, size, &w, &h)) {
        FUZZ_CHECK(size >= 10);
        FUZZ_CHECK(w >= 0 && h >= 0 && w <= 0xffffffffL && h <= 0xffffffffL);
    } else {
        FUZZ_CHECK(w == -1 && h == -1);
    }
    // Small inputs are decoded whole too: a large one is as sound and costs seconds a run.
    if (size <= 4096) {
        const juce::String text = juce::Base64::toBase64(data, size);
        t_jsurface *s = photogrid_base64_surface(text.toRawUTF8(), (size_t)text.getNumBytesAsUTF8());
        if (s) {
            FUZZ_CHECK(jgraphics_image_surface_get_width(s) <= k_snippet_image_maxside);
            FUZZ_CHECK(jgraphics_image_surface_get_height(s) <= k_snippet_image_maxside);
            jgraphics_surface_destroy(s);
        }
    }
    fuzz_drain_posts();
    return 0;
}
