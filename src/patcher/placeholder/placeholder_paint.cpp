/*
** Painting a user-interface placeholder: a grey outline, diagonal hatching in the placeholder colour and the
** missing class's name fitted into the box. Drawing goes through the graphics seams; with no engine nothing
** is drawn and fitting measures headlessly. Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/placeholder/placeholder.h"

#include "graphics/fonts/textmeasure.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cmath>
#include <string>

namespace {

/* The placeholder colour's own default, for when no interface colour of that name is defined. */
const t_jrgba k_bogus_fallback = {0.73, 0.62, 0.52, 0.35};
/* Text sizes are whole points; a range wider than this is a caller's mistake, not a reason to loop. */
const double k_max_sizes = 1000;

void measure(struct _jgraphics *g, const char *text, const char *font, double size, long slant, long weight,
             double *w, double *h)
{
    *w = *h = 0;
    if (g_placeholder_seams.text_measure != g_placeholder_seams_defaults.text_measure) {
        g_placeholder_seams.text_measure(g, text, w, h);
        return;
    }
    t_textmeasure m;
    textmeasure_layout(font, size, (weight ? 1 : 0) | (slant ? 2 : 0), text, 0, 0, &m);
    *w = m.width;
    *h = m.height;
}

} // namespace

extern "C" {

void jgraphics_textbox(struct _jgraphics *g, const char *text, const t_rect *r, const t_jrgba *color,
                       long justification, symbol *fontname, double inset, double minsize, double maxsize,
                       long slant, long weight)
{
    if (!text || !r || !color)
        return;
    const placeholder_seams &gs = g_placeholder_seams;
    const char *font = fontname && fontname->s_name[0] ? fontname->s_name : "DejaVu Sans";
    gs.select_font_face(g, font, slant, weight);
    double aw = r->width * (1. - inset), ah = r->height * (1. - inset);
    if (!(maxsize >= minsize) || !std::isfinite(maxsize) || !std::isfinite(minsize) ||
        maxsize - minsize > k_max_sizes)
        return;
    for (double size = maxsize; size >= minsize; size -= 1.) {
        gs.set_font_size(g, size);
        double tw, th;
        measure(g, text, font, size, slant, weight, &tw, &th);
        if (tw < aw && th < ah) {
            gs.textlayout_draw(g, text, font, size, slant, weight, r->x + r->width * inset,
                               r->y + r->height * inset, aw, ah, color, justification, 3);
            return;
        }
    }
}

void juibogus_paint(t_jbox *b, object *view)
{
    const placeholder_seams &gs = g_placeholder_seams;
    struct _jgraphics *g = b ? gs.view_get_jgraphics(view) : nullptr;
    if (!g)
        return;
    t_rect r;
    jbox_get_rect_for_view(b, view, &r);
    const t_jrgba outline = {0.8, 0.8, 0.8, 1.};
    gs.set_source_jrgba(g, &outline);
    gs.rectangle(g, 0, 0, r.width, r.height);
    gs.stroke(g);
    t_jrgba hatch = k_bogus_fallback, second = k_bogus_fallback;
    gs.jcolor_getcolor(psym_object_bogus_color, &hatch, &second);
    hatch.alpha = 0.6;
    gs.set_source_jrgba(g, &hatch);
    gs.diagonal_line_fill(g, 5, 0, 0, r.width, r.height);
    symbol *rc = reinterpret_cast<t_juibogus *>(b)->j_realclass;
    std::string label = std::string("(") + (rc ? rc->s_name : "juibogus") + ")";
    const t_rect box = {0, 0, r.width, r.height};
    const t_jrgba grey = {0.4, 0.4, 0.4, 1.};
    symbol *font = gs.systemfont_name();
    jgraphics_textbox(g, label.c_str(), &box, &grey, 9, font ? font : psym_DejaVu_Sans, 0.1, 10, 24, 0, 1);
}

} // extern "C"
