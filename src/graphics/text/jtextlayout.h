/*
** Text layouts: UTF-8 text laid into a rectangle (wrapped and justified, or one line cut at the width with an
** optional ellipsis), measured, asked for its glyphs and drawn in its own colour; and one line of text set at
** a context's current point. A layout owns its glyph arrangement and has no reference count; a layout with
** zero width or height, or of empty text, holds no glyphs. Main thread.
*/
#ifndef PLIX_GRAPHICS_TEXT_JTEXTLAYOUT_H
#define PLIX_GRAPHICS_TEXT_JTEXTLAYOUT_H

#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"

PLIX_EXTERN_C_BEGIN

typedef struct _jtextlayout t_jtextlayout;

/* Justification bits (the GUI library's): combinations are sums; only the low 7 bits are read. */
enum {
    JGRAPHICS_TEXT_JUSTIFICATION_LEFT = 1,
    JGRAPHICS_TEXT_JUSTIFICATION_RIGHT = 2,
    JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED = 4,
    JGRAPHICS_TEXT_JUSTIFICATION_TOP = 8,
    JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM = 16,
    JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED = 32,
    JGRAPHICS_TEXT_JUSTIFICATION_HJUSTIFIED = 64,
    JGRAPHICS_TEXT_JUSTIFICATION_CENTERED = 4 + 32
};
/* Layout flags: one line cut at the width; with it, an ellipsis at the cut. */
enum { JGRAPHICS_TEXTLAYOUT_NOWRAP = 1, JGRAPHICS_TEXTLAYOUT_USEELLIPSIS = 3 };

t_jtextlayout *jtextlayout_create(void);
t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *g, const t_jrgba *bgcolor);   /* both unused */
void jtextlayout_destroy(t_jtextlayout *l);
void jtextlayout_set(t_jtextlayout *l, const char *utf8, t_jfont *font, double x, double y, double width,
                     double height, long justification, long flags);
/* One unwrapped line with its baseline at (0, 0). */
void jtextlayout_settext(t_jtextlayout *l, const char *utf8, t_jfont *font);
void jtextlayout_settextcolor(t_jtextlayout *l, const t_jrgba *color);
/* The bounding box of count glyphs from first (-1: to the end), whitespace counted when asked, and the lines
   of the whole layout that hold a glyph. Outputs may be null. */
void jtextlayout_measuretext(t_jtextlayout *l, long first, long count, long includewhitespace, double *width,
                             double *height, long *numlines);
void jtextlayout_draw(t_jtextlayout *l, t_jgraphics *g);
long jtextlayout_getnumchars(t_jtextlayout *l);
/* 0 and the glyph's character (a code point), or -1 for null arguments or an index out of range. */
long jtextlayout_getchar(t_jtextlayout *l, long index, long *uchar);
/* 0 and the glyph's box (x, baseline - its font's ascent, width, its font's height), or -1 as above. */
long jtextlayout_getcharbox(t_jtextlayout *l, long index, t_rect *rect);
t_jpath *jtextlayout_createpath(t_jtextlayout *l);   /* the caller frees it; empty for a null layout */

/* One line in the state's font from the current point, which then moves past it. */
void jgraphics_show_text(t_jgraphics *g, const char *utf8);
void jgraphics_text_path(t_jgraphics *g, const char *utf8);

PLIX_EXTERN_C_END

#endif
