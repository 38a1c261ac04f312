/*
** Text layouts on the GUI library's glyph arrangement. Lines are placed from a rounded origin so glyphs sit
** on whole pixels at zoom 1; a second pass moves the laid-out lines into the rectangle when the justification
** asks for more than the wrapping layout did. Drawing saves and restores the context, so a layout never leaves
** its colour behind.
*/
#include "graphics/text/jtextlayout.h"
#include "graphics/fonts/textmeasure.h"

#include <juce_graphics/juce_graphics.h>

#include <cassert>
#include <cmath>

#include "graphics/context/jgraphics_internal.h"

// Turns UTF-8 text into positioned glyphs held by a layout, and answers later questions from those
// glyphs rather than from the text. Setting text clears the arrangement and refills it; measuring,
// glyph lookup, path building and drawing then only read it, so before any text is set they work
// on an empty arrangement. The colour sits beside the glyphs and is applied at draw time, so
// changing it needs no new layout. The two context functions at the end build a temporary
// arrangement at the current point instead and move that point along.
struct _jtextlayout {
    juce::GlyphArrangement arrangement;
    double red = 0, green = 0, blue = 0, alpha = 1;
};

namespace {

// The nearest integer, halves up, in single precision.
float round_half_up(double v)
{
    // Halves go up on both sides of zero: 2.5 gives 3, while -2.5 becomes floor(-2.0), which is
    // -2.
    return std::floor(static_cast<float>(v) + 0.5f);
}

// Moves the current point right by the width of the whole line, with whitespace counted so that
// trailing spaces advance it too. A line starting at 10 and 42 wide leaves the point at 52; y is
// unchanged.
void move_past(t_jgraphics *g, const juce::GlyphArrangement &a, double px, double py)
{
    const double w = static_cast<double>(a.getBoundingBox(0, -1, true).getWidth());
    jgraphics_move_to(g, px + w, py);
}

} // namespace

extern "C" {

t_jtextlayout *jtextlayout_create(void)
{
    return new t_jtextlayout;
}

t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *, const t_jrgba *)
{
    return jtextlayout_create();
}

void jtextlayout_destroy(t_jtextlayout *l)
{
    delete l;
}

void jtextlayout_set(t_jtextlayout *l, const char *utf8, t_jfont *font, double x, double y, double width,
                     double height, long justification, long flags)
{
    if (!l)
        return;
    // Clearing comes before the checks, so a zero size, a null font or empty text leaves an empty
    // layout and not the previous text.
    l->arrangement.clear();
    if (width == 0 || height == 0 || !font)
        return;
    const juce::String text = textmeasure_string(utf8);
    if (text.isEmpty())
        return;
    const juce::Font &f = jfont_juce(font);
    // Bottom, vertical centring and full justification can only be applied once the whole block is
    // known, so they ask for the second pass. CENTERED is 4 + 32 and has bit 32 set; LEFT and TOP
    // have none of the three.
    bool second = (justification & (16 | 32 | 64)) != 0;
    // The glyph calls take a baseline, so the ascent is added to the top edge: y 10 with ascent
    // 11.6 gives 21.6, rounded to 22. When a second pass will place the block vertically, 0 serves
    // as a start.
    const float y0 = second ? 0.f : round_half_up(static_cast<double>(f.getAscent()) + y);
    const float x0 = round_half_up(x);
    const int j = static_cast<int>(justification & 0x7f);
    if (!(flags & 1)) {
        l->arrangement.addJustifiedText(f, text, x0, y0, static_cast<float>(width), juce::Justification(j), 0.f);
    } else {
        l->arrangement.addCurtailedLineOfText(f, text, x0, y0, static_cast<float>(width), (flags & 2) != 0);
        // The single line is laid out from x0 without regard to justification, so anything beyond
        // plain LEFT (1) needs the second pass.
        second = second || j > 1;
    }
    if (second)
        l->arrangement.justifyGlyphs(0, l->arrangement.getNumGlyphs(), x0, round_half_up(y),
                                     static_cast<float>(width), static_cast<float>(height), juce::Justification(j));
    assert(l->arrangement.getNumGlyphs() <= text.length() + 3);   // at most the characters and three dots
}

void jtextlayout_settext(t_jtextlayout *l, const char *utf8, t_jfont *font)
{
    if (!l)
        return;
    l->arrangement.clear();
    // A null font leaves the layout cleared. With the baseline at 0, glyph boxes lie above it: an
    // ascent of 12 makes jtextlayout_getcharbox report y as -12.
    if (font)
        l->arrangement.addLineOfText(jfont_juce(font), textmeasure_string(utf8), 0.f, 0.f);
}

void jtextlayout_settextcolor(t_jtextlayout *l, const t_jrgba *color)
{
    if (!l || !color)
        return;
    l->red = color->red;
    l->green = color->green;
    l->blue = color->blue;
    l->alpha = color->alpha;
}

void jtextlayout_measuretext(t_jtextlayout *l, long first, long count, long includewhitespace, double *width,
                             double *height, long *numlines)
{
    if (!l)
        return;
    const int n = l->arrangement.getNumGlyphs();
    juce::Rectangle<float> box;
    // A start outside the glyphs, or an empty layout, keeps the default box, so width and height
    // come out as 0. Any negative count means up to the last glyph.
    if (first >= 0 && first < n)
        box = l->arrangement.getBoundingBox(static_cast<int>(first), count < 0 ? -1 : static_cast<int>(count),
                                            includewhitespace != 0);
    if (width)
        *width = static_cast<double>(box.getWidth());
    if (height)
        *height = static_cast<double>(box.getHeight());
    // Counts baseline changes between neighbouring glyphs, whatever range was asked for: baselines
    // 12, 12, 26 make two lines. The far negative start value makes the first glyph open a line.
    if (numlines) {
        long lines = 0;
        float previous = -1e8f;
        for (int i = 0; i < n; i++) {
            const float b = l->arrangement.getGlyph(i).getBaselineY();
            if (b != previous)
                lines++;
            previous = b;
        }
        *numlines = lines;
    }
}

void jtextlayout_draw(t_jtextlayout *l, t_jgraphics *g)
{
    if (!l || !g)
        return;
    const juce::AffineTransform t = jgraphics_user_to_graphics(g->state);
    jgraphics_save(g);
    jgraphics_set_source_rgba(g, l->red, l->green, l->blue, l->alpha);
    // Without a graphics object nothing is drawn, but the context's save is still matched by its
    // restore.
    if (juce::Graphics *gfx = jgraphics_gfx(g)) {
        gfx->saveState();
        gfx->setColour(g->state->colour);
        if (t.isIdentity())
            l->arrangement.draw(*gfx);
        else
            l->arrangement.draw(*gfx, t);
        gfx->restoreState();
    }
    jgraphics_restore(g);
}

long jtextlayout_getnumchars(t_jtextlayout *l)
{
    // Counts glyphs, not characters of the source: an ellipsis adds dots and a cut line drops
    // characters, so an index need not match a position in the text.
    return l ? l->arrangement.getNumGlyphs() : 0;
}

long jtextlayout_getchar(t_jtextlayout *l, long index, long *uchar)
{
    if (!l || !uchar || index < 0 || index >= l->arrangement.getNumGlyphs())
        return -1;
    *uchar = static_cast<long>(l->arrangement.getGlyph(static_cast<int>(index)).getCharacter());
    return 0;
}

long jtextlayout_getcharbox(t_jtextlayout *l, long index, t_rect *rect)
{
    if (!l || !rect || index < 0 || index >= l->arrangement.getNumGlyphs())
        return -1;
    const juce::Rectangle<float> b = l->arrangement.getGlyph(static_cast<int>(index)).getBounds();
    rect->x = static_cast<double>(b.getX());
    rect->y = static_cast<double>(b.getY());
    rect->width = static_cast<double>(b.getWidth());
    rect->height = static_cast<double>(b.getHeight());
    return 0;
}

t_jpath *jtextlayout_createpath(t_jtextlayout *l)
{
    juce::Path *p = new juce::Path;
    if (l)
        l->arrangement.createPath(*p);
    return jpath_handle(p);
}

void jfont_text_measuretext_wrapped(t_jfont *f, const char *utf8, double wrapwidth, long includewhitespace,
                                    double *width, double *height, long *numlines)
{
    t_jtextlayout l;
    // The height of 100 only has to be nonzero to get past the early return; with LEFT there is no
    // second pass to use it. A wrap width of 0 gives an empty layout and zero results.
    jtextlayout_set(&l, utf8, f, 0, 0, wrapwidth, 100, JGRAPHICS_TEXT_JUSTIFICATION_LEFT, 0);
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (numlines)
        *numlines = 0;
    jtextlayout_measuretext(&l, 0, -1, includewhitespace, width, height, numlines);
}

void jgraphics_show_text(t_jgraphics *g, const char *utf8)
{
    assert(g && g->state);
    double px = 0, py = 0;
    jgraphics_get_current_point(g, &px, &py);
    juce::GlyphArrangement a;
    a.addLineOfText(g->state->font.font, textmeasure_string(utf8), static_cast<float>(px), static_cast<float>(py));
    t_jgraphics_state *s = g->state;
    if (juce::Graphics *gfx = jgraphics_gfx(g)) {
        gfx->saveState();
        // The fill follows the source and base transforms, while the glyphs take the
        // user-to-graphics transform. Without a source the graphics object's present fill is used.
        if (s->source)
            gfx->setFillType(s->source->fillFor(s->source_transform.followedBy(s->base), 1.0));
        a.draw(*gfx, jgraphics_user_to_graphics(s));
        gfx->restoreState();
    }
    // The point advances even when there was no graphics object to draw on.
    move_past(g, a, px, py);
}

void jgraphics_text_path(t_jgraphics *g, const char *utf8)
{
    assert(g && g->state);
    double px = 0, py = 0;
    jgraphics_get_current_point(g, &px, &py);
    juce::GlyphArrangement a;
    a.addLineOfText(g->state->font.font, textmeasure_string(utf8), static_cast<float>(px), static_cast<float>(py));
    juce::Path outline;
    a.createPath(outline);
    // The user transform is applied to the outline as it is added, so the points enter the path
    // already transformed.
    g->path.addPath(outline, g->state->user);
    move_past(g, a, px, py);
}

} // extern "C"
