/*
** Font handles: a reference-counted GUI-library font (family, point size times the font scale, bold, italic,
** underline), laid out like the font record of every drawing state. Counts start at 1 and a handle is freed
** when its count reaches 0. Family names resolve to installed families (textmeasure_fontname's map, then the
** platform's font configuration), so a font always has glyphs. Null handles are accepted everywhere.
*/
#ifndef PLIX_GRAPHICS_FONTS_JFONT_H
#define PLIX_GRAPHICS_FONTS_JFONT_H

#include "graphics/context/jgraphics_context.h"
#include "kernel/symbols/symbol.h"

PLIX_EXTERN_C_BEGIN

typedef struct _jfont t_jfont;

typedef enum _jgraphics_font_slant { JGRAPHICS_FONT_SLANT_NORMAL = 0, JGRAPHICS_FONT_SLANT_ITALIC = 1 } t_jgraphics_font_slant;
typedef enum _jgraphics_font_weight { JGRAPHICS_FONT_WEIGHT_NORMAL = 0, JGRAPHICS_FONT_WEIGHT_BOLD = 1 } t_jgraphics_font_weight;

typedef struct _jfont_extents {
    double ascent, descent, height;
    double max_x_advance, max_y_advance;   /* always 0 */
} t_jfont_extents;

/* ---- Handles ---- */
t_jfont *jfont_create(const char *family, long slant, long weight, double size);   /* any non-zero flag sets it */
/* The font the legacy font table names for the number ("Courier" when it names none), regular. */
t_jfont *jfont_create_from_plixfont(short number, short size);
t_jfont *jfont_reference(t_jfont *f);
void jfont_destroy(t_jfont *f);
long jfont_isequalto(t_jfont *a, t_jfont *b);
void jfont_set_family(t_jfont *f, symbol *family);
symbol *jfont_get_family(t_jfont *f);               /* the installed family the name resolved to */
void jfont_set_slant(t_jfont *f, long slant);       /* italic only for 1 */
long jfont_get_slant(t_jfont *f);
void jfont_set_weight(t_jfont *f, long weight);     /* bold only for 1 */
long jfont_get_weight(t_jfont *f);
void jfont_set_font_size(t_jfont *f, double size);
double jfont_get_font_size(t_jfont *f);
void jfont_set_underline(t_jfont *f, long underline);
long jfont_get_underline(t_jfont *f);

/* ---- Measuring ---- */
void jfont_extents(t_jfont *f, t_jfont_extents *extents);
void jfont_text_measure(t_jfont *f, const char *utf8, double *width, double *height);
/* The text wrapped at the width: the size of what was laid out and its line count (outputs may be null). */
void jfont_text_measuretext_wrapped(t_jfont *f, const char *utf8, double wrapwidth, long includewhitespace,
                                    double *width, double *height, long *numlines);
void jfont_get_em_dimensions(t_jfont *f, double *width, double *height);
double jfont_get_heighttocharheightratio(t_jfont *f);
/* Shortens the text in the buffer (of size bytes) with "\xE2\x80\xA6" so it fits the width; unchanged when it
   already fits or when not even one character with the ellipsis does. */
void jfont_ellipsifytext(t_jfont *f, char *utf8, long size, double width);

/* ---- Installed fonts ---- */
/* The installed families, style variants whose plain family is listed left out, as a new array of symbols
   (sysmem_newptr; the caller frees it). Returns 0. */
long jfont_getfontlist(long *count, symbol ***list);
/* The filtering of jfont_getfontlist on a given list of names, in place; returns the new count. */
long jfont_filterfontlist(const char **names, long count);
long jfont_isfixedwidth(const char *family);
const char *jfont_get_default_fixedwidth_name(void);
void jfont_copy_juce_default_fontname(char *buf, long size);
void jfont_copy_juce_platform_fontname(char *buf, long size);
/* Reads the installed fonts' list on a thread of its own, so that a start-up with a display goes on while the
   font files are opened; any use of a font meanwhile waits for the whole list. Once a process (a later call
   does nothing), after the locale and environment are settled: the thread reads both. jfont_prefetch_wait
   returns once that thread has ended (at once when none was started). */
void jfont_prefetch_fontlist(void);
void jfont_prefetch_wait(void);
double jgraphics_getfontscale(void);
long jgraphics_system_canantialiastexttotransparentbg(void);

/* ---- The context's font (the current state's font record) ---- */
void jgraphics_select_font_face(t_jgraphics *g, const char *family, long slant, long weight);
void jgraphics_select_jfont(t_jgraphics *g, t_jfont *f);
void jgraphics_set_font_size(t_jgraphics *g, double size);
void jgraphics_set_underline(t_jgraphics *g, long underline);
void jgraphics_font_extents(t_jgraphics *g, t_jfont_extents *extents);
void jgraphics_text_measure(t_jgraphics *g, const char *utf8, double *width, double *height);
void jgraphics_text_measuretext_wrapped(t_jgraphics *g, const char *utf8, double wrapwidth, long includewhitespace,
                                        double *width, double *height, long *numlines);

/* ---- A box's font (its "fontname", "fontsize" and "fontface" attributes; face 0 plain, 1 bold, 2 italic,
   3 both) ---- */
void jbox_fontface_to_weight_slant(object *box, long *weight, long *slant);
/* The same for a face value, for callers that hold it already. */
void jfont_face_to_weight_slant(long fontface, long *weight, long *slant);
long jbox_get_font_weight(object *box);
long jbox_get_font_slant(object *box);
t_jfont *jbox_createfont(object *box);              /* null for a null box */

PLIX_EXTERN_C_END

#ifdef __cplusplus
namespace juce {
class Font;
class Typeface;
}
/* The GUI font of a handle (C++ callers: text layout). */
const juce::Font &jfont_juce(const t_jfont *f);
/* A GUI font of the resolved family, flags and point size times the scale. */
juce::Font jfont_make_juce(const char *family, bool italic, bool bold, double size);
#endif

#endif
