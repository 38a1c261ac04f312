/*
** Painting a user-interface placeholder: a grey outline, diagonal hatching in the placeholder colour and the
** missing class's name fitted into the box, drawn with the graphics engine into the context the view paints
** into now (without one nothing is drawn). Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/placeholder/placeholder.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/text/jtextlayout.h"
#include "graphics/themes/jcolor.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cmath>
#include <string>

namespace {

/* The placeholder colour's own default, for when no interface colour of that name is defined. */
const t_jrgba k_bogus_fallback = {0.73, 0.62, 0.52, 0.35};
/* Text sizes are whole points; a range wider than this is a caller's mistake, not a reason to loop. */
const double k_max_sizes = 1000;

/* The text laid out in the rectangle with the context's font at that size, and drawn. */
void draw_text(t_jgraphics *g, const char *text, const char *font, double size, long slant, long weight,
               const t_rect &r, const t_jrgba *color, long justification)
{
    t_jfont *f = jfont_create(font, slant, weight, size);
    t_jtextlayout *l = jtextlayout_create();
    if (f && l) {
        jtextlayout_set(l, text, f, r.x, r.y, r.width, r.height, justification, 3);
        jtextlayout_settextcolor(l, color);
        jtextlayout_draw(l, g);
    }
    if (l)
        jtextlayout_destroy(l);
    if (f)
        jfont_destroy(f);
}

} // namespace

extern "C" {

void jgraphics_textbox(struct _jgraphics *g, const char *text, const t_rect *r, const t_jrgba *color,
                       long justification, symbol *fontname, double inset, double minsize, double maxsize,
                       long slant, long weight)
{
    if (!g || !text || !r || !color)
        return;
    const char *font = fontname && fontname->s_name[0] ? fontname->s_name : psym_DejaVu_Sans->s_name;
    jgraphics_select_font_face(g, font, slant, weight);
    double aw = r->width * (1. - inset), ah = r->height * (1. - inset);
    if (!(maxsize >= minsize) || !std::isfinite(maxsize) || !std::isfinite(minsize) ||
        maxsize - minsize > k_max_sizes)
        return;
    for (double size = maxsize; size >= minsize; size -= 1.) {
        jgraphics_set_font_size(g, size);
        double tw = 0, th = 0;
        jgraphics_text_measure(g, text, &tw, &th);
        if (tw < aw && th < ah) {
            const t_rect at = {r->x + r->width * inset, r->y + r->height * inset, aw, ah};
            draw_text(g, text, font, size, slant, weight, at, color, justification);
            return;
        }
    }
}

void juibogus_paint(t_jbox *b, object *view)
{
    t_jgraphics *g = b ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    if (!g)
        return;
    t_rect r;
    jbox_get_rect_for_view(b, view, &r);
    const t_jrgba outline = {0.8, 0.8, 0.8, 1.};
    jgraphics_set_source_jrgba(g, &outline);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_stroke(g);
    t_jrgba hatch = k_bogus_fallback, second = k_bogus_fallback;
    jcolor_getcolor(psym_object_bogus_color, &hatch, &second);
    hatch.alpha = 0.6;
    jgraphics_set_source_jrgba(g, &hatch);
    jgraphics_diagonal_line_fill(g, 5, 0, 0, r.width, r.height);
    symbol *rc = reinterpret_cast<t_juibogus *>(b)->j_realclass;
    std::string label = std::string("(") + (rc ? rc->s_name : "juibogus") + ")";
    const t_rect box = {0, 0, r.width, r.height};
    const t_jrgba grey = {0.4, 0.4, 0.4, 1.};
    // The system font: the desktop's sans family.
    jgraphics_textbox(g, label.c_str(), &box, &grey, 9, psym_DejaVu_Sans, 0.1, 10, 24, 0, 1);
}

} // extern "C"
