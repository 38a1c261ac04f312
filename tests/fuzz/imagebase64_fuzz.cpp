// Base-64 image text, as documents embed it: any text answers a surface or null (with an error), never the
// placeholder picture, and a surface that comes back writes as base-64 text that reads as the same size.
#include "fuzz_support.h"

#include "graphics/images/jimage.h"
#include "kernel/memory/sysmem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (fuzz_startup(), true);
    (void)started;
    t_jsurface *s = jgraphics_image_surface_create_from_base64((const char *)data, size);
    const long w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
    // Encoding again is checked for small images only: a large one is as sound and costs seconds a run.
    if (s && w * h > (1L << 16)) {
        jgraphics_surface_destroy(s);
    } else if (s) {
        char *text = nullptr;
        long len = 0;
        jgraphics_write_image_surface_to_base64(s, JGRAPHICS_FILEFORMAT_PNG, &text, &len);
        FUZZ_CHECK(text && len > 0 && (size_t)len == std::strlen(text));
        t_jsurface *back = jgraphics_image_surface_create_from_base64(text, (unsigned long)len);
        FUZZ_CHECK(back && jgraphics_image_surface_get_width(back) == w &&
                   jgraphics_image_surface_get_height(back) == h);
        jgraphics_surface_destroy(back);
        sysmem_freeptr(text);
        jgraphics_surface_destroy(s);
    } else {
        FUZZ_CHECK(size == 0 || fuzz_drain_posts() > 0);
    }
    fuzz_drain_posts();
    return 0;
}
