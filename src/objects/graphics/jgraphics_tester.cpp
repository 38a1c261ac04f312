/*
** "jgraphics_tester": the drawing interface's visual check. Samples draw in the unit square (scaled by the
** box size unless stated) with line width 0.04; the paint sets the view matrix, paints the background pattern
** and calls the sample with opaque black as the source. Invariants as in jgraphics_tester.h.
*/
#include "objects/graphics/jgraphics_tester.h"

#include "files/files.h"
#include "files/load/seams.h"
#include "files/search/search.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/images/jimage.h"
#include "graphics/paths/jpath.h"
#include "graphics/patterns/jpattern.h"
#include "graphics/surface/jsurface.h"
#include "graphics/svg/jsvg.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <strings.h>

namespace {

// Draws a selectable test picture inside a patcher box and lets messages change everything around
// it: view matrix, background pattern, text, cursor and loaded file. The message methods only
// alter fields of t_jgtester and ask for a redraw; the drawing happens later in jgt_paint, which
// reads those fields and calls the stored sample function. Samples get just a context and a size,
// so the ones that need box data reach it through s_jgt_painting, which is set only while a sample
// runs. The box owns its pattern, image and SVG and replaces or frees them itself.
// jgraphics_tester_initclass must have run before a box can be made.
struct t_jgtester;
using jgt_sample = void (*)(t_jgraphics *g, double w, double h);

// State of one box. The message methods write it and jgt_paint reads it, so a new field needs a
// starting value in jgt_new and, if it owns something, a release in jgt_free.
struct t_jgtester {
    // Stays the first member, because the pointer to the whole struct is also used as the box
    // object.
    t_jbox j_box;
    // Null means that no sample is drawn and only the background pattern appears.
    jgt_sample j_sample;
    // Zero or above is a cursor type passed on as it is, -2 asks for the disc drawn in
    // jgt_mouseenter, and other negative values leave the cursor alone.
    long j_cursor;
    double j_param[4];
    t_jmatrix j_matrix;
    // Owned. Null when there is no background, which includes a gradient with fewer than two
    // colour stops.
    t_jpattern *j_pattern;
    // Kept apart from the pattern, since each rebuild makes a new pattern object; jgt_paint
    // applies this matrix again every time.
    t_jmatrix j_patternmatrix;
    // Owned, and set by a successful read of a file whose name doesn't end in .svg; jgt_file_image
    // only borrows it.
    t_jsurface *j_image;
    t_jsvg *j_svg;
    // A linear gradient uses the first four numbers and a radial one uses all six, in the order in
    // which the create calls take them.
    double j_geom[6];
    long j_radial;
    long j_nstops;
    // Each row holds offset, red, green, blue and alpha; only the first j_nstops rows have
    // meaning.
    double j_stops[JGRAPHICS_TESTER_MAXSTOPS][5];
    long j_autoscale;
    // Read by jgt_textlayout at paint time, so settext needs no more than a redraw to show.
    symbol *j_text;
};

plixclass *s_jgt_class = nullptr;
t_jgtester *s_jgt_painting = nullptr;   // the box whose sample runs now (the file samples read its image)

const double k_jgt_pi = 3.14159265358979323846;

// The scale also stretches the line width. In a box of 200 by 100, 0.04 becomes 8 across the x
// axis and 4 across the y axis, so strokes are even only in a square box. A sample that wants
// another width sets it after this call.
void jgt_unit(t_jgraphics *g, double w, double h)
{
    jgraphics_scale(g, w, h);
    jgraphics_set_line_width(g, 0.04);
}

// Only lays down the path, leaving drawing to the caller. The relative line ends at (0.5, 0.9) and
// the curve at (0.5, 0.5), so the figure stays open; jgt_fill_stroke closes it, while jgt_path and
// jgt_dash stroke it open.
void jgt_curved_triangle(t_jgraphics *g)
{
    jgraphics_move_to(g, 0.5, 0.1);
    jgraphics_line_to(g, 0.9, 0.9);
    jgraphics_rel_line_to(g, -0.4, 0.0);
    jgraphics_curve_to(g, 0.2, 0.9, 0.2, 0.5, 0.5, 0.5);
}

/* ---------------------------------------------------------------- the samples */

void jgt_rectangle(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    jgraphics_rectangle(g, -0.5, -0.5, 1, 1);
    jgraphics_stroke(g);
}

// Sweeps between the same two angles, 45 and 180 degrees, in either direction, then marks the
// centre and both radii in translucent red so that the two directions can be compared.
void jgt_arc_common(t_jgraphics *g, double w, double h, bool negative)
{
    jgt_unit(g, w, h);
    const double xc = 0.5, yc = 0.5, r = 0.4, a1 = k_jgt_pi / 4, a2 = k_jgt_pi;
    if (negative)
        jgraphics_arc_negative(g, xc, yc, r, a1, a2);
    else
        jgraphics_arc(g, xc, yc, r, a1, a2);
    jgraphics_stroke(g);
    jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
    jgraphics_arc(g, xc, yc, 0.05, 0, 2 * k_jgt_pi);
    jgraphics_fill(g);
    jgraphics_set_line_width(g, 0.03);
    // An arc whose start and end angles are equal adds just the point at that angle: a1 gives
    // about (0.783, 0.783) and a2 gives (0.1, 0.5). Joining each to the centre draws the two radii
    // without computing the points by hand.
    jgraphics_arc(g, xc, yc, r, a1, a1);
    jgraphics_line_to(g, xc, yc);
    jgraphics_arc(g, xc, yc, r, a2, a2);
    jgraphics_line_to(g, xc, yc);
    jgraphics_stroke(g);
}

void jgt_arc(t_jgraphics *g, double w, double h) { jgt_arc_common(g, w, h, false); }
void jgt_arc_negative(t_jgraphics *g, double w, double h) { jgt_arc_common(g, w, h, true); }

// Each corner is one curve with both control points on the corner itself, starting and ending r
// away from it. The first runs from (0.1, 0.3) to (0.3, 0.1), pulled towards (0.1, 0.1).
void jgt_curve_rectangle(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    const double x0 = 0.1, y0 = 0.1, x1 = 0.9, y1 = 0.9, r = 0.2;
    jgraphics_move_to(g, x0, y0 + r);
    jgraphics_curve_to(g, x0, y0, x0, y0, x0 + r, y0);
    jgraphics_line_to(g, x1 - r, y0);
    jgraphics_curve_to(g, x1, y0, x1, y0, x1, y0 + r);
    jgraphics_line_to(g, x1, y1 - r);
    jgraphics_curve_to(g, x1, y1, x1, y1, x1 - r, y1);
    jgraphics_line_to(g, x0 + r, y1);
    jgraphics_curve_to(g, x0, y1, x0, y1, x0, y1 - r);
    jgraphics_close_path(g);
    jgraphics_set_source_rgb(g, 0.5, 0.5, 1);
    // Keeps the path, so the translucent stroke below follows the same outline without building it
    // again.
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0.5, 0, 0, 0.5);
    jgraphics_stroke(g);
}

void jgt_curve_to(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    jgraphics_move_to(g, 0.1, 0.5);
    jgraphics_curve_to(g, 0.4, 0.9, 0.6, 0.1, 0.9, 0.5);
    jgraphics_stroke(g);
    // The thin red lines join each end of the curve to its control point: (0.1, 0.5) to (0.4, 0.9)
    // and (0.6, 0.1) to (0.9, 0.5).
    jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
    jgraphics_set_line_width(g, 0.03);
    jgraphics_move_to(g, 0.1, 0.5);
    jgraphics_line_to(g, 0.4, 0.9);
    jgraphics_move_to(g, 0.6, 0.1);
    jgraphics_line_to(g, 0.9, 0.5);
    jgraphics_stroke(g);
}

void jgt_fill_stroke(t_jgraphics *g, bool diamond)
{
    jgt_curved_triangle(g);
    jgraphics_close_path(g);
    if (diamond) {
        // A second closed figure in the same path, through (0.25, 0.1), (0.45, 0.3), (0.25, 0.5)
        // and (0.05, 0.3). One fill and one stroke then cover both figures.
        jgraphics_move_to(g, 0.25, 0.1);
        jgraphics_rel_line_to(g, 0.2, 0.2);
        jgraphics_rel_line_to(g, -0.2, 0.2);
        jgraphics_rel_line_to(g, -0.2, -0.2);
        jgraphics_close_path(g);
    }
    jgraphics_set_source_rgb(g, 0, 0, 1);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_stroke(g);
}

void jgt_fill_and_stroke2(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    jgt_fill_stroke(g, true);
}

void jgt_fill_and_stroke(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    jgt_fill_stroke(g, false);
}

// Paints a white to black ramp down the whole square, then a disc with a radial gradient over it.
// The two circles of the radial gradient have slightly different centres, 0.45 and 0.4 in x, which
// puts the highlight off centre.
void jgt_gradient(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    t_jpattern *lin = jgraphics_pattern_create_linear(0, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(lin, 0, 1, 1, 1, 1);
    jgraphics_pattern_add_color_stop_rgba(lin, 1, 0, 0, 0, 1);
    jgraphics_rectangle(g, 0, 0, 1, 1);
    jgraphics_set_source(g, lin);
    jgraphics_fill(g);
    // Each pattern is released only after the fill that uses it.
    jgraphics_pattern_destroy(lin);
    t_jpattern *rad = jgraphics_pattern_create_radial(0.45, 0.4, 0.1, 0.4, 0.4, 0.5);
    jgraphics_pattern_add_color_stop_rgba(rad, 0, 1, 1, 1, 1);
    jgraphics_pattern_add_color_stop_rgba(rad, 1, 0, 0, 0, 1);
    jgraphics_set_source(g, rad);
    jgraphics_arc(g, 0.5, 0.5, 0.3, 0, 2 * k_jgt_pi);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(rad);
}

// Searches for the picture by name on every call and returns a new surface that the caller must
// destroy. It returns null if the file isn't found, so callers have to test the result.
t_jsurface *jgt_prototypes_image()
{
    char name[MAX_PATH_CHARS];
    // The search is given this writable buffer together with path, and the load below uses both as
    // the search left them.
    std::strcpy(name, "prototypes1.png");
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
        post("can't find prototypes1.png");
        return nullptr;
    }
    return jgraphics_image_surface_create_from_file(name, path);
}

void jgt_image(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    t_jsurface *s = jgt_prototypes_image();
    if (!s)
        return;
    const double iw = (double)jgraphics_image_surface_get_width(s), ih = (double)jgraphics_image_surface_get_height(s);
    // The steps act on the image in reverse order: move its centre to the origin, shrink it to one
    // unit, turn it by 45 degrees, then move it to the middle of the square. Another order would
    // turn it about a corner or shift it by the wrong scale.
    jgraphics_translate(g, 0.5, 0.5);
    jgraphics_rotate(g, 45 * k_jgt_pi / 180);
    jgraphics_scale(g, 1 / iw, 1 / ih);
    jgraphics_translate(g, -0.5 * iw, -0.5 * ih);
    jgraphics_set_source_surface(g, s, 0, 0);
    jgraphics_paint(g);
    jgraphics_surface_destroy(s);
}

// Fills the square with a pattern made from the picture; the square itself is turned by 45 degrees
// and shrunk by the square root of two, so that its corners still fit inside the unit square.
void jgt_imagepattern(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    t_jsurface *s = jgt_prototypes_image();
    if (!s)
        return;
    const double iw = (double)jgraphics_image_surface_get_width(s), ih = (double)jgraphics_image_surface_get_height(s);
    t_jpattern *p = jgraphics_pattern_create_for_surface(s);
    jgraphics_pattern_set_extend(p, (t_jgraphics_extend)1);
    jgraphics_translate(g, 0.5, 0.5);
    jgraphics_rotate(g, k_jgt_pi / 4);
    jgraphics_scale(g, 1 / std::sqrt(2.0), 1 / std::sqrt(2.0));
    jgraphics_translate(g, -0.5, -0.5);
    t_jmatrix m;
    // The pattern matrix maps drawing units to image pixels, so one unit spans five image widths
    // and heights. With a picture 100 wide, x = 0.2 lands on pixel 100, the end of the first copy.
    jgraphics_matrix_init_scale(&m, iw * 5, ih * 5);
    jgraphics_pattern_set_matrix(p, &m);
    jgraphics_set_source(g, p);
    jgraphics_rectangle(g, 0, 0, 1, 1);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(p);
    jgraphics_surface_destroy(s);
}

void jgt_path(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    jgt_curved_triangle(g);
    jgraphics_stroke(g);
}

void jgt_set_line_cap(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    jgraphics_set_line_width(g, 0.12);
    // Each line is stroked on its own, because the cap is a setting of the context and applies to
    // the whole stroke. The lines stand at x = 0.25, 0.5 and 0.75.
    for (int i = 0; i < 3; i++) {
        jgraphics_set_line_cap(g, i);
        jgraphics_move_to(g, 0.25 * (i + 1), 0.2);
        jgraphics_line_to(g, 0.25 * (i + 1), 0.8);
        jgraphics_stroke(g);
    }
    // Thin red lines over the same end points show how far each cap reaches past y = 0.2 and y =
    // 0.8. They share one stroke, since their settings don't differ.
    jgraphics_set_source_rgb(g, 1, 0.2, 0.2);
    jgraphics_set_line_width(g, 0.01);
    for (int i = 0; i < 3; i++) {
        jgraphics_move_to(g, 0.25 * (i + 1), 0.2);
        jgraphics_line_to(g, 0.25 * (i + 1), 0.8);
    }
    jgraphics_stroke(g);
}

void jgt_set_line_join(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    jgraphics_set_line_width(g, 0.16);
    const int joins[3] = {0, 2, 1};
    for (int i = 0; i < 3; i++) {
        // Three peaks one below another, starting at y = 0.23, 0.48 and 0.73, each rising by 0.2
        // and falling back. The join is set before each stroke, so every peak shows its own.
        jgraphics_move_to(g, 0.3, 0.33 + 0.25 * i - 0.1);
        jgraphics_rel_line_to(g, 0.2, -0.2);
        jgraphics_rel_line_to(g, 0.2, 0.2);
        jgraphics_set_line_join(g, joins[i]);
        jgraphics_stroke(g);
    }
}

void jgt_dash(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    // On and off lengths in turn: 0.2 drawn, 0.05 skipped, 0.05 drawn, 0.05 skipped, which repeats
    // every 0.35 along the path.
    const double dashes[4] = {0.2, 0.05, 0.05, 0.05};
    jgraphics_set_dash(g, dashes, 4, 0);
    jgt_curved_triangle(g);
    jgraphics_stroke(g);
}

// Lines that run far outside the box, to see how such coordinates are handled. The reach grows
// from 50 to 80 units each way; in a box 128 high that is 6400 to 10240 pixels.
void jgt_long_lines(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    const double colours[4][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; i++) {
        const double reach = 50 + 10 * i;
        jgraphics_move_to(g, 0.2 + 0.2 * i, -reach);
        jgraphics_line_to(g, 0.2 + 0.2 * i, reach);
        jgraphics_set_source_rgb(g, colours[i][0], colours[i][1], colours[i][2]);
        jgraphics_stroke(g);
    }
}

// Puts three separate lines at y = 0.3, 0.5 and 0.7 into one path and strokes them once, to see
// that each line gets its own caps and not just the first and last point.
void jgt_multi_segment_caps(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    for (int i = 0; i < 3; i++) {
        jgraphics_move_to(g, 0.2, 0.3 + 0.2 * i);
        jgraphics_line_to(g, 0.8, 0.3 + 0.2 * i);
    }
    jgraphics_set_line_width(g, 0.12);
    jgraphics_set_line_cap(g, 1);
    jgraphics_stroke(g);
}

// One path doubles back on itself from x = 0.7 to 0.5 and then turns down, forming a thick T. It
// is a single stroke, so the part covered twice should look no different from the rest.
void jgt_self_intersect(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    jgraphics_move_to(g, 0.3, 0.3);
    jgraphics_line_to(g, 0.7, 0.3);
    jgraphics_line_to(g, 0.5, 0.3);
    jgraphics_line_to(g, 0.5, 0.7);
    jgraphics_set_line_width(g, 0.22);
    jgraphics_set_line_cap(g, 1);
    jgraphics_set_line_join(g, 1);
    jgraphics_stroke(g);
}

void jgt_clock(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    jgraphics_set_source_rgb(g, 1, 1, 1);
    jgraphics_paint(g);
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_set_line_width(g, 0.1);
    jgraphics_set_line_cap(g, 1);
    jgraphics_arc(g, 0.5, 0.5, 0.4, 0, 2 * k_jgt_pi);
    jgraphics_stroke(g);
    jgraphics_arc(g, 0.5, 0.1, 0.02, 0, 2 * k_jgt_pi);
    jgraphics_fill(g);
    jgraphics_move_to(g, 0.5, 0.5);
    jgraphics_line_to(g, 0.5, 0.25);
    jgraphics_move_to(g, 0.5, 0.5);
    jgraphics_line_to(g, 0.7, 0.5);
    jgraphics_stroke(g);
}

// Draws in whatever context and scale it is given, so jgt_group and jgt_offscreen can share it and
// their results can be compared.
void jgt_green_square(t_jgraphics *g)
{
    jgraphics_rectangle(g, 0.3, 0.3, 0.4, 0.4);
    jgraphics_set_source_rgb(g, 0, 1, 0);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgb(g, 0, 0, 1);
    jgraphics_stroke(g);
}

void jgt_group(t_jgraphics *g, double w, double h)
{
    jgt_unit(g, w, h);
    jgraphics_set_source_rgb(g, 1, 0, 0);
    jgraphics_paint(g);
    // The square is drawn opaque into the group and blended as one picture at half strength.
    // Blending fill and stroke one by one would let the green show through the inner half of the
    // blue outline.
    jgraphics_push_group(g);
    jgt_green_square(g);
    jgraphics_pop_group_to_source(g);
    jgraphics_paint_with_alpha(g, 0.5);
}

// Aims at the same picture as jgt_group, but goes through an image surface with a context of its
// own. Here g isn't scaled to the unit square; only the offscreen context is.
void jgt_offscreen(t_jgraphics *g, double w, double h)
{
    // The size is held to at least 1 by 1, so a very small box still asks for a valid image.
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (long)std::max(1.0, w), (long)std::max(1.0, h));
    if (!s)
        return;
    t_jgraphics *o = jgraphics_create(s);
    jgt_unit(o, w, h);
    jgt_green_square(o);
    // The offscreen context is finished with before its surface is used as a source.
    jgraphics_destroy(o);
    jgraphics_set_source_rgb(g, 1, 0, 0);
    jgraphics_paint(g);
    t_jpattern *p = jgraphics_pattern_create_for_surface(s);
    t_jmatrix m;
    jgraphics_get_matrix(g, &m);
    jgraphics_matrix_invert(&m);
    jgraphics_pattern_set_matrix(p, &m);
    jgraphics_set_source(g, p);
    jgraphics_paint_with_alpha(g, 0.5);
    jgraphics_pattern_destroy(p);
    jgraphics_surface_destroy(s);
}

// Works in pixels: one 100 by 100 square at the top left and one at the bottom right. They overlap
// only if the box is under 200 both ways; at 128 by 128 the second starts at (28, 28), and the
// overlap shows the effect of the fill rule.
void jgt_doughnut(t_jgraphics *g, double w, double h)
{
    jgraphics_set_fill_rule(g, 1);
    jgraphics_rectangle(g, 0, 0, 100, 100);
    jgraphics_rectangle(g, w - 100, h - 100, 100, 100);
    jgraphics_set_source_rgb(g, 0.2, 0.8, 0);
    jgraphics_fill(g);
}

void jgt_fill_path_with_surface(t_jgraphics *g, double w, double h)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (long)std::max(1.0, w), (long)std::max(1.0, h));
    if (!s)
        return;
    t_jgraphics *o = jgraphics_create(s);
    jgraphics_set_source_rgb(o, 0, 0, 0);
    jgraphics_set_line_width(o, 5);
    // Starting at -h makes the slanted lines cover the lower left too: the first runs from (-h, 0)
    // to (0, h). With w and h at 128, d goes from -128 to 247 in 31 lines.
    for (double d = -h; d < w + h; d += 12.5) {
        jgraphics_move_to(o, d, 0);
        jgraphics_line_to(o, d + h, h);
    }
    jgraphics_stroke(o);
    jgraphics_destroy(o);
    jgraphics_rectangle_rounded(g, 0, 0, w, h, w, h);
    jgraphics_set_source_surface(g, s, 0, 0);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_set_line_width(g, 2);
    jgraphics_stroke(g);
    jgraphics_surface_destroy(s);
}

void jgt_antialiased_lines(t_jgraphics *g, double w, double h)
{
    jgraphics_set_line_width(g, 1);
    // With no scaling, a line of width 1 at x = 10.5 covers exactly the pixel column from 10 to
    // 11, while the one at x = 20 lies across two columns, half in each. The diagonal shows
    // smoothing at a slope.
    jgraphics_move_to(g, 10.5, 0);
    jgraphics_line_to(g, 10.5, h);
    jgraphics_move_to(g, 20, 0);
    jgraphics_line_to(g, 20, h);
    jgraphics_move_to(g, 0, 0);
    jgraphics_line_to(g, w, h);
    jgraphics_stroke(g);
}

void jgt_image_surface_draw(t_jgraphics *g, double w, double h)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 256, 256);
    if (!s)
        return;
    const t_jrgba c = {0.1, 0.1, 1, 1};
    for (long y = 0; y < 256; y++)
        for (long x = 0; x < 256; x++)
            jgraphics_image_surface_set_pixel(s, x, y, c);
    // The whole 256 square is stretched to the box, whatever its proportions.
    const t_rect src = {0, 0, 256, 256}, dst = {0, 0, w, h};
    jgraphics_image_surface_draw(g, s, src, dst);
    jgraphics_surface_destroy(s);
}

// Lays out the box's text in a grid of nine cells, each with another flag value, to compare how
// the text is placed.
void jgt_textlayout(t_jgraphics *g, double w, double h)
{
    const long flags[9] = {9, 33, 17, 12, 36, 20, 10, 34, 18};
    t_jfont *f = jfont_create("Arial", 0, 0, 16);
    t_jtextlayout *l = jtextlayout_create();
    // Falls back to an empty string if no box is painting or it has no text.
    const char *text = s_jgt_painting && s_jgt_painting->j_text ? s_jgt_painting->j_text->s_name : "";
    const double cw = w / 3, ch = h / 3;
    for (int i = 0; i < 9; i++) {
        // Index 5, for example, is column 2 and row 1. The cell frames gather in one path and are
        // stroked after the loop.
        const double x = (i % 3) * cw, y = (i / 3) * ch;
        jtextlayout_set(l, text, f, x, y, cw, ch, flags[i], 0);
        jtextlayout_draw(l, g);
        jgraphics_rectangle(g, x, y, cw, ch);
    }
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_set_line_width(g, 1);
    jgraphics_stroke(g);
    jtextlayout_destroy(l);
    jfont_destroy(f);
}

// Every paint moves the strip one pixel to the left and writes a new last column, so the picture
// is a record of the latest 128 paints. As the dot drops one row each time, it leaves a slanted
// trail.
void jgt_scroll(t_jgraphics *g, double w, double h)
{
    // One strip shared by every tester box, made at the first paint and kept for the run.
    static t_jsurface *strip = nullptr;
    // Shared like the strip, so several boxes running this sample advance it together. It goes
    // back to 0 after 127, which keeps it a valid row.
    static long row = 0;
    if (!strip) {
        strip = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 128, 128);
        if (!strip)
            return;
        const t_jrgba white = {1, 1, 1, 1};
        for (long y = 0; y < 128; y++)
            for (long x = 0; x < 128; x++)
                jgraphics_image_surface_set_pixel(strip, x, y, white);
    }
    jgraphics_image_surface_scroll(strip, 0, 0, 128, 128, -1, 0, nullptr);
    const t_jrgba edge = {0.8, 0.8, 0.8, 1}, dot = {0, 0, 0, 1};
    // The scroll makes room in column 127, which is filled completely before the dot is set;
    // otherwise the dot would be painted over.
    for (long y = 0; y < 128; y++)
        jgraphics_image_surface_set_pixel(strip, 127, y, edge);
    jgraphics_image_surface_set_pixel(strip, 127, row, dot);
    row = (row + 1) % 128;
    const t_rect src = {0, 0, 128, 128}, dst = {0, 0, w, h};
    jgraphics_image_surface_draw(g, strip, src, dst);
}

void jgt_showtext(t_jgraphics *g, double, double)
{
    jgraphics_select_font_face(g, "Arial", 0, 1);
    jgraphics_set_font_size(g, 8);
    jgraphics_set_source_rgb(g, 0.7, 0.7, 0.7);
    jgraphics_move_to(g, 5, 13);
    jgraphics_show_text(g, "f");
}

void jgt_strokeroundedrect(t_jgraphics *g, double w, double h)
{
    // The outline lies 50 inside the box and is 50 wide, so the stroke reaches from 25 to 75
    // pixels from each edge. In a box 300 wide, the outline runs from x = 50 to 250.
    jgraphics_rectangle_rounded(g, 50, 50, w - 100, h - 100, 10, 10);
    jgraphics_set_line_width(g, 50);
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_stroke(g);
}

void jgt_textlayouttransformed(t_jgraphics *g, double w, double h)
{
    t_jfont *f = jfont_create("Arial", 0, 0, 16);
    t_jtextlayout *l = jtextlayout_create();
    jtextlayout_set(l, "herding cats", f, 0, 0, w, h / 2, 36, 0);
    jtextlayout_draw(l, g);
    // The layout isn't set again, so the second text appears in the lower half only if drawing a
    // layout follows the context's matrix.
    jgraphics_translate(g, 0, h / 2);
    jtextlayout_draw(l, g);
    jtextlayout_destroy(l);
    jfont_destroy(f);
}

// Draws both shapes from the same rectangle at half size, red first and green on top, so that red
// remains visible where the two outlines differ.
void jgt_ellipsevsoval(t_jgraphics *g, double w, double h)
{
    jgraphics_scale(g, 0.5, 0.5);
    jgraphics_oval(g, 10, 10, w - 20, h - 20);
    jgraphics_set_source_rgb(g, 1, 0, 0);
    jgraphics_stroke(g);
    jgraphics_ellipse(g, 10, 10, w - 20, h - 20);
    jgraphics_set_source_rgb(g, 0, 1, 0);
    jgraphics_stroke(g);
}

void jgt_gradientmath(t_jgraphics *g, double w, double h)
{
    // The gradient runs in pixels from 0 to h, so with h at 128 the middle grey falls at y = 64.
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, h);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 1);
    jgraphics_set_source(g, p);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(p);
}

// Stretches the loaded picture over the whole area. The surface belongs to the box, so it isn't
// destroyed here, unlike in the samples that make their own.
void jgt_file_image(t_jgraphics *g, double w, double h)
{
    t_jsurface *s = s_jgt_painting ? s_jgt_painting->j_image : nullptr;
    if (!s)
        return;
    const t_rect src = {0, 0, (double)jgraphics_image_surface_get_width(s),
                        (double)jgraphics_image_surface_get_height(s)};
    const t_rect dst = {0, 0, w, h};
    jgraphics_image_surface_draw(g, s, src, dst);
}

void jgt_file_svg(t_jgraphics *g, double w, double h)
{
    t_jsvg *svg = s_jgt_painting ? s_jgt_painting->j_svg : nullptr;
    // A height of zero or less is turned away before it is used as a scale factor and in the
    // division below.
    if (!svg || h <= 0)
        return;
    jgraphics_scale(g, h, h);
    const long copies = (long)(w / (h + 5) + 1);
    for (long i = 0; i < copies; i++) {
        jsvg_render(svg, g);
        jgraphics_translate(g, 5, 0);
    }
}

// The position in this table is the number the int message takes: 0 is jgt_rectangle and 24 is
// jgt_textlayout. Moving an entry changes what saved patches show. The two file samples are absent
// because only a successful read may choose them.
const jgt_sample s_jgt_samples[JGRAPHICS_TESTER_SAMPLES] = {
    jgt_rectangle, jgt_arc, jgt_arc_negative, jgt_curve_rectangle, jgt_curve_to, jgt_fill_and_stroke2,
    jgt_fill_and_stroke, jgt_gradient, jgt_image, jgt_imagepattern, jgt_path, jgt_set_line_cap,
    jgt_set_line_join, jgt_dash, jgt_long_lines, jgt_multi_segment_caps, jgt_self_intersect, jgt_clock,
    jgt_group, jgt_offscreen, jgt_doughnut, jgt_fill_path_with_surface, jgt_antialiased_lines,
    jgt_image_surface_draw, jgt_textlayout, jgt_scroll, jgt_showtext, jgt_strokeroundedrect,
    jgt_textlayouttransformed, jgt_ellipsevsoval, jgt_gradientmath,
};

/* ---------------------------------------------------------------- messages */

// The value of atom i, or 0 when the message gave fewer.
double jgt_arg(long ac, atom *av, long i)
{
    return i < ac && av ? atom_getfloat(av + i) : 0;
}

void jgt_redraw(t_jgtester *x)
{
    jbox_redraw(&x->j_box);
}

// Makes the pattern anew from j_geom, j_radial and the stops, so any change to those has to be
// followed by this call. The old pattern goes first and the pointer is cleared, so an early return
// leaves no background rather than a freed one.
void jgt_rebuild_gradient(t_jgtester *x)
{
    jgraphics_pattern_destroy(x->j_pattern);
    x->j_pattern = nullptr;
    if (x->j_nstops < 2)
        return;
    const double *q = x->j_geom;
    x->j_pattern = x->j_radial ? jgraphics_pattern_create_radial(q[0], q[1], q[2], q[3], q[4], q[5])
                               : jgraphics_pattern_create_linear(q[0], q[1], q[2], q[3]);
    for (long i = 0; i < x->j_nstops && x->j_pattern; i++) {
        const double *s = x->j_stops[i];
        jgraphics_pattern_add_color_stop_rgba(x->j_pattern, s[0], s[1], s[2], s[3], s[4]);
    }
}

// A number outside the table is ignored and the current sample stays.
void jgt_int(t_jgtester *x, t_atom_long n)
{
    if (n >= 0 && n < JGRAPHICS_TESTER_SAMPLES) {
        x->j_sample = s_jgt_samples[n];
        jgt_redraw(x);
    }
}

// Chooses by name, and only "rectangle" is known; any other name clears the sample, leaving just
// the background.
void jgt_paintmeth(t_jgtester *x, symbol *s)
{
    x->j_sample = s == gensym("rectangle") ? jgt_rectangle : nullptr;
    jgt_redraw(x);
}

// Loads the named file, or asks for one if the name is missing, empty or not a symbol. A failed
// search or an unsuccessful dialog returns before anything is changed.
void jgt_doread(t_jgtester *x, symbol *, long ac, atom *av)
{
    char name[MAX_PATH_CHARS] = {0};
    short path = 0;
    t_fourcc type = 0;
    if (ac >= 1 && av && av[0].a_type == A_SYM && av[0].a_w.w_sym->s_name[0]) {
        std::snprintf(name, sizeof name, "%s", av[0].a_w.w_sym->s_name);
        if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
            object_error(&x->j_box.b_ob, "read: can't find %s", av[0].a_w.w_sym->s_name);
            return;
        }
    } else if (g_files_documentseams.open_dialog(name, &path, &type, nullptr, 0) != 0) {
        return;
    }
    const size_t len = std::strlen(name);
    // The length test keeps name + len - 4 from pointing before the buffer when the name is
    // shorter than four characters. Case is ignored, so "A.SVG" counts too.
    if (len >= 4 && strcasecmp(name + len - 4, ".svg") == 0) {
        // The new drawing is loaded before the old one is destroyed, so a failed load keeps the
        // old drawing and the current sample. The image branch works the same way.
        if (t_jsvg *svg = jsvg_create_from_file(name, path)) {
            jsvg_destroy(x->j_svg);
            x->j_svg = svg;
            x->j_sample = jgt_file_svg;
        }
    } else if (t_jsurface *s = jgraphics_image_surface_create_from_file(name, path)) {
        jgraphics_surface_destroy(x->j_image);
        x->j_image = s;
        x->j_sample = jgt_file_image;
    }
    jgt_redraw(x);
}

// Hands the work to jgt_doread through defer, so the dialog and the file loading don't run inside
// the message call itself.
void jgt_read(t_jgtester *x, symbol *s, long ac, atom *av)
{
    defer(x, PLIX_METHOD(jgt_doread), s, (short)ac, av);
}

void jgt_identity(t_jgtester *x)
{
    jgraphics_matrix_init_identity(&x->j_matrix);
    jgt_redraw(x);
}

void jgt_translate(t_jgtester *x, symbol *, long ac, atom *av)
{
    jgraphics_matrix_translate(&x->j_matrix, jgt_arg(ac, av, 0), jgt_arg(ac, av, 1));
    jgt_redraw(x);
}

void jgt_scale(t_jgtester *x, symbol *, long ac, atom *av)
{
    jgraphics_matrix_scale(&x->j_matrix, jgt_arg(ac, av, 0), jgt_arg(ac, av, 1));
    jgt_redraw(x);
}

// Serves both the view and the pattern matrix. The arguments are an angle in degrees and a centre;
// a missing centre counts as (0, 0), so "rotate 90" turns by half of pi and both translations do
// nothing.
void jgt_rotate_matrix(t_jmatrix *m, long ac, atom *av)
{
    const double a = jgt_arg(ac, av, 0) * k_jgt_pi / 180, cx = jgt_arg(ac, av, 1), cy = jgt_arg(ac, av, 2);
    jgraphics_matrix_translate(m, -cx, -cy);
    jgraphics_matrix_rotate(m, a);
    jgraphics_matrix_translate(m, cx, cy);
}

void jgt_rotate(t_jgtester *x, symbol *, long ac, atom *av)
{
    jgt_rotate_matrix(&x->j_matrix, ac, av);
    jgt_redraw(x);
}

void jgt_patternidentity(t_jgtester *x)
{
    jgraphics_matrix_init_identity(&x->j_patternmatrix);
    jgt_redraw(x);
}

void jgt_patterntranslate(t_jgtester *x, symbol *, long ac, atom *av)
{
    jgraphics_matrix_translate(&x->j_patternmatrix, jgt_arg(ac, av, 0), jgt_arg(ac, av, 1));
    jgt_redraw(x);
}

void jgt_patternrotate(t_jgtester *x, symbol *, long ac, atom *av)
{
    jgt_rotate_matrix(&x->j_patternmatrix, ac, av);
    jgt_redraw(x);
}

void jgt_patternscale(t_jgtester *x, symbol *, long ac, atom *av)
{
    jgraphics_matrix_scale(&x->j_patternmatrix, jgt_arg(ac, av, 0), jgt_arg(ac, av, 1));
    jgt_redraw(x);
}

// A symbol first means a gradient, radial if it says "radial" and linear for any other word;
// "linear 0 0 0 1" stores 0, 0, 0, 1, 0, 0 as geometry. Otherwise the arguments are a plain colour
// with alpha 1 by default, so an empty message gives opaque black.
void jgt_setpattern(t_jgtester *x, symbol *, long ac, atom *av)
{
    if (ac >= 1 && av && av[0].a_type == A_SYM) {
        x->j_radial = av[0].a_w.w_sym == gensym("radial") ? 1 : 0;
        for (long i = 0; i < 6; i++)
            x->j_geom[i] = jgt_arg(ac, av, i + 1);
        jgt_rebuild_gradient(x);
    } else {
        jgraphics_pattern_destroy(x->j_pattern);
        x->j_pattern = jgraphics_pattern_create_rgba(jgt_arg(ac, av, 0), jgt_arg(ac, av, 1), jgt_arg(ac, av, 2),
                                                     ac >= 4 ? jgt_arg(ac, av, 3) : 1);
    }
    jgt_redraw(x);
}

// Appends a stop and rebuilds at once; the gradient first appears with the second stop.
// "addcolorstop 0.5 1 0 0" stores 0.5, 1, 0, 0, 1, as a missing alpha counts as 1. When the table
// is full, the message is ignored.
void jgt_addcolorstop(t_jgtester *x, symbol *, long ac, atom *av)
{
    if (x->j_nstops >= JGRAPHICS_TESTER_MAXSTOPS)
        return;
    assert(x->j_nstops >= 0 && x->j_nstops < JGRAPHICS_TESTER_MAXSTOPS);
    double *s = x->j_stops[x->j_nstops++];
    for (long i = 0; i < 4; i++)
        s[i] = jgt_arg(ac, av, i);
    s[4] = ac >= 5 ? jgt_arg(ac, av, 4) : 1;
    jgt_rebuild_gradient(x);
    jgt_redraw(x);
}

// With the count at 0, the rebuild just drops the pattern. A pattern of type 0 doesn't depend on
// the stops and is therefore kept.
void jgt_clearcolorstops(t_jgtester *x)
{
    x->j_nstops = 0;
    if (x->j_pattern && jgraphics_pattern_get_type(x->j_pattern) != (t_jgraphics_pattern_type)0)
        jgt_rebuild_gradient(x);
    jgt_redraw(x);
}

void jgt_autoscale(t_jgtester *x, t_atom_long v)
{
    x->j_autoscale = v != 0;
    jgt_redraw(x);
}

void jgt_size(t_jgtester *x, t_atom_long w, t_atom_long h)
{
    const t_size s = {(double)w, (double)h};
    jbox_set_size(&x->j_box, &s);
}

void jgt_param(t_jgtester *x, symbol *s, long ac, atom *av)
{
    const char *n = s->s_name;
    // The digit after "param" picks the slot: "param3" gives '3' - '1' = 2. This relies on the
    // names under which the method is registered, each of which has a sixth character.
    const long i = n[5] - '1';
    if (i >= 0 && i < 4)
        x->j_param[i] = jgt_arg(ac, av, 0);
    jgt_redraw(x);
}

void jgt_settext(t_jgtester *x, symbol *s)
{
    x->j_text = s;
    jgt_redraw(x);
}

// Needs no redraw, as the value is read the next time the mouse enters the box.
void jgt_setmouse(t_jgtester *x, t_atom_long kind)
{
    x->j_cursor = (long)kind;
}

long jgt_mouseenter(t_jgtester *x, object *view, t_pt, long)
{
    if (x->j_cursor >= 0) {
        jmouse_setcursor(view, &x->j_box.b_ob, (t_jmouse_cursortype)x->j_cursor);
    } else if (x->j_cursor == -2) {
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 32);
        if (!s)
            return 0;
        t_jgraphics *g = jgraphics_create(s);
        // Radius 15 plus half the line width reaches 15.5 from the centre, so the disc fits the 32
        // by 32 image. The hot spot passed below is the same centre, (16, 16).
        jgraphics_arc(g, 16, 16, 15, 0, 2 * k_jgt_pi);
        jgraphics_set_source_rgba(g, 0.8, 0.1, 0.1, 0.5);
        jgraphics_fill_preserve(g);
        jgraphics_set_source_rgb(g, 0, 0, 0);
        jgraphics_set_line_width(g, 1);
        jgraphics_stroke(g);
        jgraphics_destroy(g);
        jmouse_setcursor_surface(view, &x->j_box.b_ob, s, 16, 16);
        jgraphics_surface_destroy(s);
    }
    return 0;
}

// Sets matrix, background and sample in that order, since the background too is drawn under the
// view matrix. Without a view or a context it does nothing.
void jgt_paint(t_jgtester *x, object *view)
{
    t_jgraphics *g = view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    if (!g)
        return;
    t_rect r;
    jbox_get_rect_for_view(&x->j_box, view, &r);
    // Works on a copy, because scaling j_matrix itself would add the box size again at every
    // paint.
    t_jmatrix m = x->j_matrix;
    if (x->j_autoscale) {
        t_jmatrix s;
        jgraphics_matrix_init_scale(&s, r.width, r.height);
        jgraphics_matrix_multiply(&m, &s, &x->j_matrix);
    }
    jgraphics_set_matrix(g, &m);
    if (x->j_pattern) {
        // Set at every paint, so that a pattern just rebuilt and a matrix just changed both take
        // effect.
        jgraphics_pattern_set_matrix(x->j_pattern, &x->j_patternmatrix);
        jgraphics_set_source(g, x->j_pattern);
        jgraphics_paint(g);
    }
    if (x->j_sample) {
        // Replaces the pattern as source; a sample that sets no colour would otherwise draw with
        // the background.
        jgraphics_set_source_rgba(g, 0, 0, 0, 1);
        s_jgt_painting = x;
        // With autoscale the box size is already in the matrix, so the sample is told 1 by 1;
        // passing the real size as well would scale it twice.
        x->j_sample(g, x->j_autoscale ? 1 : r.width, x->j_autoscale ? 1 : r.height);
        s_jgt_painting = nullptr;
    }
}

// Needs the dictionary of the box and a registered class, else it returns null. The fields get
// their defaults before the attributes are read and the box is declared ready, so later calls find
// complete state.
void *jgt_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_jgt_class)
        return nullptr;
    auto *x = static_cast<t_jgtester *>(object_alloc(s_jgt_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->j_box, 0, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->j_box.b_firstin = &x->j_box.b_ob;
    x->j_sample = nullptr;
    x->j_cursor = -1;
    for (double &p : x->j_param)
        p = 0;
    jgraphics_matrix_init_identity(&x->j_matrix);
    x->j_pattern = nullptr;
    jgraphics_matrix_init_identity(&x->j_patternmatrix);
    x->j_image = nullptr;
    x->j_svg = nullptr;
    for (double &q : x->j_geom)
        q = 0;
    x->j_radial = 0;
    x->j_nstops = 0;
    x->j_autoscale = 0;
    x->j_text = gensym("testing the textlayout stuff");
    attr_dictionary_process(x, d);
    jbox_ready(&x->j_box);
    return x;
}

// Takes down the box part first, then releases the three owned resources, clearing each pointer so
// that none is left pointing at freed memory.
void jgt_free(t_jgtester *x)
{
    jbox_free(&x->j_box);
    jgraphics_pattern_destroy(x->j_pattern);
    x->j_pattern = nullptr;
    jgraphics_surface_destroy(x->j_image);
    x->j_image = nullptr;
    jsvg_destroy(x->j_svg);
    x->j_svg = nullptr;
}

} // namespace

// Can be called again without harm, since a class already registered ends it at once. The
// signature types given with each method must match its parameters: A_GIMME methods take symbol,
// count and atoms, while A_LONG and A_SYM pass the value directly.
extern "C" void jgraphics_tester_initclass(void)
{
    if (s_jgt_class)
        return;
    plixclass *c = class_new("jgraphics_tester", PLIX_METHOD(jgt_new), PLIX_METHOD(jgt_free), (long)sizeof(t_jgtester),
                             nullptr, A_GIMME, 0);
    if (!c)
        return;
    // Goes with jgt_new, which takes its settings from a dictionary in the arguments.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(jgt_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jgt_mouseenter), "mouseenter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jgt_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jgt_paintmeth), "paintmeth", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(jgt_read), "read", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jgt_identity), "identity", 0);
    class_addmethod(c, PLIX_METHOD(jgt_translate), "translate", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jgt_scale), "scale", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jgt_rotate), "rotate", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jgt_patternidentity), "patternidentity", 0);
    class_addmethod(c, PLIX_METHOD(jgt_patterntranslate), "patterntranslate", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jgt_patternrotate), "patternrotate", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jgt_patternscale), "patternscale", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jgt_setpattern), "setpattern", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jgt_addcolorstop), "addcolorstop", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jgt_clearcolorstops), "clearcolorstops", 0);
    class_addmethod(c, PLIX_METHOD(jgt_autoscale), "autoscale", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jgt_size), "size", A_LONG, A_LONG, 0);
    // All four names share one method, which tells them apart by the selector it receives.
    for (const char *p : {"param1", "param2", "param3", "param4"})
        class_addmethod(c, PLIX_METHOD(jgt_param), p, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jgt_settext), "settext", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(jgt_setmouse), "setmouse", A_LONG, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 128. 128.");
    class_register(csym_box, c);
    // Stored last, so jgt_new refuses to make boxes until the class is fully set up and
    // registered.
    s_jgt_class = c;
}
