// SVG text, as files, bundle resources and documents hand it over: any text answers a handle or null, never
// a crash (the GUI library's parser recurses along nesting and references, which the checks bound); a handle
// measures, draws fitted into a small surface and makes a recoloured copy. The completion list's kind
// pictures read the same texts (and their root's page size) and answer an image or none.
#include "fuzz_support.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/surface/jsurface.h"
#include "graphics/svg/jsvg.h"
#include "ui/patcherview/completion/AutoCompletionComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (fuzz_startup(), true);
    (void)started;
    const std::string text((const char *)data, size);
    t_jsvg *svg = jsvg_create_from_xmlstring(text.c_str());
    if (svg) {
        double w = -1, h = -1;
        jsvg_get_size(svg, &w, &h);
        FUZZ_CHECK(w >= -1e9 && h >= -1e9);
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 32);
        t_jgraphics *g = jgraphics_create(s);
        t_rect r = {0, 0, 32, 32};
        jgraphics_draw_jsvg(g, svg, &r, 0, 1);
        jgraphics_draw_jsvg(g, svg, &r, 2, 0.5);
        t_jsvg_remap *remap = jsvg_remap_create(svg);
        t_jrgba from = {1, 0, 0, 1}, to = {0, 0, 1, 1};
        jsvg_remap_addcolor(remap, &from, &to);
        t_jsvg *copy = nullptr;
        jsvg_remap_perform(remap, &copy);
        jsvg_remap_destroy(remap);
        jsvg_destroy(copy);
        jgraphics_destroy(g);
        jgraphics_surface_destroy(s);
        jsvg_destroy(svg);
    }
    // The drawings come as text the GUI library has read: UTF-8 it accepted (it reads past the end of bytes
    // that are not).
    if (juce::CharPointer_UTF8::isValidString(text.c_str(), static_cast<int>(text.size()))) {
        const juce::Image icon = AutoCompletionComponent::drawKindIcon(juce::String::fromUTF8(text.c_str()), 16);
        FUZZ_CHECK(!icon.isValid() || (icon.getWidth() == 16 && icon.getHeight() == 16));
    }
    fuzz_drain_posts();
    return 0;
}
