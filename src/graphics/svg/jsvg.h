/*
** SVG drawings: a handle holding one GUI-library drawable (or none, when the text parsed as XML but drew
** nothing), loaded from files, text and bundle resources, measured, drawn through a context or fitted into
** a rectangle, kept in a cache by name, and recoloured through a DrawableRemapper. Text that nests deeper
** than JSVG_MAX_DEPTH or whose references (use, href, url(#id)) go round in a circle is refused before the
** GUI library sees it. Building and deleting a drawable hold the message-manager lock; everything else,
** the cache included, runs on the main thread.
*/
#ifndef PLIX_GRAPHICS_SVG_JSVG_H
#define PLIX_GRAPHICS_SVG_JSVG_H

#include "graphics/context/jgraphics_context.h"
#include "platform/platform_bundles.h"

PLIX_EXTERN_C_BEGIN

typedef struct _jsvg t_jsvg;
typedef struct _jsvg_remap t_jsvg_remap;

#define JSVG_MAX_DEPTH 256

/* Flag of jgraphics_draw_jsvg: clip to the drawing's own area and draw it as a whole. */
#define JGRAPHICS_SVG_CLIPPED 2

t_jsvg *jsvg_create_from_file(const char *filename, short path);
/* Null when the text has no document element (or is refused, with an error); a handle that draws nothing
   for XML that is no drawing. */
t_jsvg *jsvg_create_from_xmlstring(const char *svgstring);
t_jsvg *jsvg_create_from_resource(const platform_bundle *bundle, const char *name);
/* The right and bottom edges of the drawing's integer bounds; 0 and 0 for null or an empty handle. */
void jsvg_get_size(t_jsvg *svg, double *width, double *height);
void jsvg_destroy(t_jsvg *svg);  /* accepts null */
/* Draws through the context's user and base transforms, opaque. */
void jsvg_render(t_jsvg *svg, t_jgraphics *g);
/* Draws the drawing centred in r (path space), scaled to fit keeping its proportions, with the opacity. */
void jgraphics_draw_jsvg(t_jgraphics *g, t_jsvg *svg, t_rect *r, int flags, double opacity);
/* The cached handle for the name (found on the search path and loaded on first use); *svg untouched when
   there is none. */
void jsvg_load_cached(symbol *name, t_jsvg **svg);
/* The cached drawing's drawable (a juce::Drawable, still the cache's), or *drawable untouched. */
void jsvg_load_drawable(symbol *name, void **drawable);
void jsvg_uncache_drawable(symbol *name);
/* Frees every cached drawing and the cache. */
void jgraphics_shutdown(void);

t_jsvg_remap *jsvg_remap_create(t_jsvg *svg);
void jsvg_remap_destroy(t_jsvg_remap *r);  /* accepts null */
void jsvg_remap_addcolor(t_jsvg_remap *r, const t_jrgba *src, const t_jrgba *dst);
void jsvg_remap_addsinglecolor(t_jsvg_remap *r, const t_jrgba *color);
/* A new handle (jsvg_destroy) holding the recoloured copy; *svg null when the drawing has no drawable. */
void jsvg_remap_perform(t_jsvg_remap *r, t_jsvg **svg);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <string>
namespace juce {
class Drawable;
class XmlElement;
}
/* The handle's drawable (still the handle's), or null. */
juce::Drawable *jsvg_drawable(t_jsvg *svg);
/* The page its text's root gives ("width" and "height" as read; 0 for one not given, for a recoloured copy,
   or without a handle). */
void jsvg_pagesize(t_jsvg *svg, double *width, double *height);
/* Whether the XML text's elements nest at most JSVG_MAX_DEPTH deep (comments, CDATA and declarations skipped). */
bool jsvg_depth_ok(const char *text, size_t length);
/* The id of an element whose references lead back to it, or an empty string when there is none. */
std::string jsvg_reference_cycle(const juce::XmlElement &root);
#endif

#endif
