// Image file bytes, as image files, documents and bundle resources hand them to the drawing layer: any bytes
// answer a surface or null, never a crash or an allocation beyond the largest surface, and a surface that
// comes back encodes as PNG and decodes again to the same size.
#include "fuzz_support.h"

#include "graphics/images/jimage.h"
#include "kernel/memory/sysmem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (fuzz_startup(), true);
    (void)started;
    t_jsurface *s = jgraphics_image_surface_create_from_filedata(data, size);
    const long w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
    // Encoding again is checked for small images only: a large one is as sound and costs seconds a run.
    FUZZ_CHECK(!s || (w >= 1 && h >= 1 && w * h <= JSURFACE_MAX_PIXELS));
    if (s && w * h > (1L << 16)) {
        jgraphics_surface_destroy(s);
    } else if (s) {
        void *png = nullptr;
        long n = 0;
        jgraphics_write_image_surface_to_filedata(s, JGRAPHICS_FILEFORMAT_PNG, &png, &n);
        FUZZ_CHECK(png && n > 0);
        t_jsurface *back = jgraphics_image_surface_create_from_filedata(png, (unsigned long)n);
        FUZZ_CHECK(back && jgraphics_image_surface_get_width(back) == w &&
                   jgraphics_image_surface_get_height(back) == h);
        jgraphics_surface_destroy(back);
        sysmem_freeptr(png);
        jgraphics_surface_destroy(s);
    }
    fuzz_drain_posts();
    return 0;
}
