/*
** The legacy pen layer: each pen-and-port call as a short run of drawing-interface calls on the port's
** context. Invariants as in qd.h. Main thread only.
*/
#include "objects/graphics/qd.h"

#include "graphics/drawing/jdraw.h"
#include "graphics/surface/jsurface.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

// Keeps pen position, pen size and colours in a t_qd and turns pen calls into paths, fills and
// strokes on its context q_g. q_shape decides where lines go: with no shape open they are stroked
// at once, while between an open and its matching close they are added to the context's path,
// which the close hands out as a copy. Fills and strokes use the context's source, so the fore
// colour setters send the new colour there as well. No function here tests q_g, so a port needs a
// live context before it draws.
plixclass *s_qd_class = nullptr;

// Maps a 16-bit component to 0 to 1, with 65535 giving 1.
const double k_qd_from16 = 1.0 / 65535.0;
const double k_qd_degrees = 0.017453292519943295;
const double k_qd_threequarters = 4.71238898038469;

// The low 16 bits of a double truncated toward zero (a value outside the 64-bit range counts as 0).
int16_t qd_short(double d)
{
    // Written as a negated range so that NaN, which fails both comparisons, also gives 0. The cast
    // below would be undefined for such values.
    if (!(d > -9.2e18 && d < 9.2e18))
        return 0;
    // Keeps the low bits instead of clamping: 70000 becomes 70000 - 65536 = 4464, and 40000
    // becomes -25536.
    return (int16_t)(uint16_t)((uint64_t)(int64_t)d & 0xffff);
}

// Adding 0.5 before the truncation rounds to nearest: 0.5 gives 32768. The signed step in between
// does no harm, as 65535 passes through it as -1 and comes back as 65535. Expects 0 to 1; there is
// no clamping.
uint16_t qd_component(double d)
{
    return (uint16_t)qd_short(d * 65535 + 0.5);
}

// Has to follow a change of q_fore for the change to show, because the painting calls read the
// context's source. qd_reset and qd_copystate do not call it and leave the context alone.
void qd_setsource(t_qd *x)
{
    jgraphics_set_source_rgba(x->q_g, x->q_fore.red, x->q_fore.green, x->q_fore.blue, x->q_fore.alpha);
}

// Common to qd_new and qd_initialize. It leaves q_reserved16 and the alpha of q_op as they are,
// which is why qd_new clears those itself on fresh memory.
void qd_reset(t_qd *x, t_jgraphics *g)
{
    x->q_penx = x->q_peny = 0;
    x->q_g = g;
    x->q_fore = {0, 0, 0, 1};
    x->q_back = {0, 0, 0, 1};
    x->q_penwidth = x->q_penheight = 1;
    x->q_shape = QD_SHAPE_NONE;
    x->q_reserved[0] = x->q_reserved[1] = x->q_reserved[2] = nullptr;
    x->q_op.red = x->q_op.green = x->q_op.blue = 0;
}

// Taken in double, so a rectangle from -30000 to 30000 has the width 60000, which 16 bits could
// not hold. Reversed edges give a negative value.
double qd_w(const Rect *r)
{
    return (double)r->right - (double)r->left;
}

double qd_h(const Rect *r)
{
    return (double)r->bottom - (double)r->top;
}

// Turns degrees into radians and moves the zero by three quarters of a turn. The second result is
// an end angle, not a span: start 0 and arc 90 give about 4.712 and 6.283.
void qd_arc_angles(double start, double arc, double *a1, double *a2)
{
    *a1 = start * k_qd_degrees + k_qd_threequarters;
    *a2 = arc * k_qd_degrees + *a1;
}

// Insets the path by half the pen so a stroke stays inside r: edges 0 to 100 with a pen of 2 give
// a path from 1 to 99, and the stroke covers 0 to 100.
void qd_rounded(t_qd *x, const Rect *r, int32_t ow, int32_t oh)
{
    const double p = x->q_penwidth;
    jgraphics_rectangle_rounded(x->q_g, r->left + p / 2, r->top + p / 2, qd_w(r) - p, qd_h(r) - p, ow, oh);
}

} // namespace

extern "C" {

void qd_initclass(void)
{
    // Makes repeated calls harmless. After a failed class_new the pointer is still null, so the
    // next call tries again.
    if (s_qd_class)
        return;
    plixclass *c = class_new("qd", PLIX_METHOD(qd_new), nullptr, sizeof(t_qd), nullptr, A_CANT, 0);
    if (!c)
        return;
    class_register(csym_nobox, c);
    s_qd_class = c;
}

// Creates the class on first use, so no set-up call has to come before it. The port just stores g;
// the class is given no free function, so the context remains the caller's to release.
t_qd *qd_new(t_jgraphics *g)
{
    qd_initclass();
    t_qd *x = static_cast<t_qd *>(object_alloc(s_qd_class));
    if (!x)
        return nullptr;
    qd_reset(x, g);
    x->q_reserved16[0] = x->q_reserved16[1] = x->q_reserved16[2] = 0;
    x->q_op.alpha = 0;
    return x;
}

// Aims an existing port at another context and returns pen, colours and shape state to their
// defaults. A shape still open is forgotten.
void qd_initialize(t_qd *x, t_jgraphics *g)
{
    qd_reset(x, g);
}

// Copies the drawing state but not the context, so dst goes on drawing where it did. The last
// reserved pointer is left out too.
void qd_copystate(t_qd *dst, const t_qd *src)
{
    dst->q_penx = src->q_penx;
    dst->q_peny = src->q_peny;
    dst->q_fore = src->q_fore;
    dst->q_back = src->q_back;
    dst->q_penwidth = src->q_penwidth;
    dst->q_penheight = src->q_penheight;
    dst->q_shape = src->q_shape;
    dst->q_reserved[0] = src->q_reserved[0];
    dst->q_reserved[1] = src->q_reserved[1];
    std::memcpy(dst->q_reserved16, src->q_reserved16, sizeof dst->q_reserved16);
    dst->q_op = src->q_op;
}

void qd_PenNormal(t_qd *x)
{
    x->q_penwidth = x->q_penheight = 1;
}

// Strokes here take their thickness from the width in both directions; the height is just stored.
void qd_PenSize(t_qd *x, double width, double height)
{
    x->q_penwidth = width;
    x->q_penheight = height;
}

void qd_GetPenLoc(t_qd *x, double *px, double *py)
{
    *px = x->q_penx;
    *py = x->q_peny;
}

/* ---------------------------------------------------------------- colours */

void qd_SetForeJColor(t_qd *x, const t_jrgba *c)
{
    // Stored for the getters and for qd_EraseRect to return to, then sent to the context.
    x->q_fore = *c;
    qd_setsource(x);
}

// No call to the context is needed: the back colour is fetched when qd_EraseRect runs.
void qd_SetBackJColor(t_qd *x, const t_jrgba *c)
{
    x->q_back = *c;
}

void qd_SetOpJColor(t_qd *x, const t_jrgba *c)
{
    x->q_op = *c;
}

void qd_GetForeJColor(t_qd *x, t_jrgba *c)
{
    *c = x->q_fore;
}

void qd_GetBackJColor(t_qd *x, t_jrgba *c)
{
    *c = x->q_back;
}

void qd_GetOpJColor(t_qd *x, t_jrgba *c)
{
    *c = x->q_op;
}

// The 16-bit form has no alpha, so the result is opaque, and setting a colour this way overwrites
// an earlier alpha with 1.
void qd_RGBColorToJRGBA(const RGBColor *in, t_jrgba *out)
{
    out->red = in->red * k_qd_from16;
    out->green = in->green * k_qd_from16;
    out->blue = in->blue * k_qd_from16;
    out->alpha = 1;
}

// Drops the alpha. A colour that came from 16-bit components returns to the same values thanks to
// the rounding.
void qd_JRGBAToRGBColor(const t_jrgba *in, RGBColor *out)
{
    out->red = qd_component(in->red);
    out->green = qd_component(in->green);
    out->blue = qd_component(in->blue);
}

void qd_RGBForeColor(t_qd *x, const RGBColor *c)
{
    qd_RGBColorToJRGBA(c, &x->q_fore);
    qd_setsource(x);
}

void qd_RGBBackColor(t_qd *x, const RGBColor *c)
{
    qd_RGBColorToJRGBA(c, &x->q_back);
}

void qd_OpColor(t_qd *x, const RGBColor *c)
{
    qd_RGBColorToJRGBA(c, &x->q_op);
}

void qd_GetForeColor(t_qd *x, RGBColor *c)
{
    qd_JRGBAToRGBColor(&x->q_fore, c);
}

void qd_GetBackColor(t_qd *x, RGBColor *c)
{
    qd_JRGBAToRGBColor(&x->q_back, c);
}

void qd_GetPortOpColor(t_qd *x, RGBColor *c)
{
    qd_JRGBAToRGBColor(&x->q_op, c);
}

void qd_BoxcolorIndexForeColor(t_qd *x, long index)
{
    set_jrgba_from_boxcolor_index(index, &x->q_fore);
    qd_setsource(x);
}

void qd_Black(t_qd *x)
{
    x->q_fore = {0, 0, 0, 1};
    qd_setsource(x);
}

void qd_White(t_qd *x)
{
    x->q_fore = {1, 1, 1, 1};
    qd_setsource(x);
}

/* ---------------------------------------------------------------- pixels */

void qd_SetCPixel(t_jsurface *s, int32_t x, int32_t y, const RGBColor *c)
{
    t_jrgba j;
    qd_RGBColorToJRGBA(c, &j);
    jgraphics_image_surface_set_pixel(s, x, y, j);
}

// Coordinates are cut toward zero, so 3.9 reads column 3 and -0.5 reads column 0. The pixel's
// alpha is lost in the answer.
void qd_GetCPixel(t_jsurface *s, double x, double y, RGBColor *c)
{
    t_jrgba j = {0, 0, 0, 0};
    jgraphics_image_surface_get_pixel(s, (long)std::trunc(x), (long)std::trunc(y), &j);
    qd_JRGBAToRGBColor(&j, c);
}

/* ---------------------------------------------------------------- pen moves and lines */

void qd_MoveTo(t_qd *x, double px, double py)
{
    // With a shape open the move also starts a new part of the path; otherwise the pen position
    // alone changes and the context is not called.
    if (x->q_shape != QD_SHAPE_NONE)
        jgraphics_move_to(x->q_g, px, py);
    x->q_penx = px;
    x->q_peny = py;
}

void qd_Move(t_qd *x, double dx, double dy)
{
    x->q_penx += dx;
    x->q_peny += dy;
    if (x->q_shape != QD_SHAPE_NONE)
        jgraphics_move_to(x->q_g, x->q_penx, x->q_peny);
}

void qd_LineSegment(t_qd *x, double x1, double y1, double x2, double y2)
{
    // While a shape is recorded the segment is added to the path unstroked, and the pen size plays
    // no part.
    if (x->q_shape != QD_SHAPE_NONE) {
        jgraphics_move_to(x->q_g, x1, y1);
        jgraphics_line_to(x->q_g, x2, y2);
        return;
    }
    // The pen hangs to the right of and below its point, so the centre line is shifted by half the
    // pen: at x = 10 with a pen of 2, a vertical line is centred on 11 and covers 10 to 12.
    const double p = x->q_penwidth;
    jgraphics_new_path(x->q_g);
    jgraphics_move_to(x->q_g, x1 + p / 2, y1 + p / 2);
    jgraphics_line_to(x->q_g, x2 + p / 2, y2 + p / 2);
    jgraphics_set_line_width(x->q_g, p);
    // Slanted lines get cap 1, upright and level ones cap 2. A segment of no length has equal
    // coordinates and so also takes cap 2.
    jgraphics_set_line_cap(x->q_g, x1 != x2 && y1 != y2 ? 1 : 2);
    jgraphics_stroke(x->q_g);
}

// The pen ends at the given point in both cases, which lets calls be chained. With a shape open
// the line starts from the path's current point, not from the stored pen.
void qd_LineTo(t_qd *x, double px, double py)
{
    if (x->q_shape != QD_SHAPE_NONE)
        jgraphics_line_to(x->q_g, px, py);
    else
        qd_LineSegment(x, x->q_penx, x->q_peny, px, py);
    x->q_penx = px;
    x->q_peny = py;
}

void qd_Line(t_qd *x, double dx, double dy)
{
    qd_LineTo(x, x->q_penx + dx, x->q_peny + dy);
}

/* ---------------------------------------------------------------- rectangle arithmetic */

void qd_SetRect(Rect *r, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    r->left = (int16_t)left;
    r->top = (int16_t)top;
    r->right = (int16_t)right;
    r->bottom = (int16_t)bottom;
}

// Positive amounts shrink and negative ones grow. Edges may cross: 0 to 10 inset by 6 becomes 6 to
// 4, and the width is then -2.
void qd_InsetRect(Rect *r, int32_t dx, int32_t dy)
{
    r->left = (int16_t)(r->left + dx);
    r->top = (int16_t)(r->top + dy);
    r->right = (int16_t)(r->right - dx);
    r->bottom = (int16_t)(r->bottom - dy);
}

void qd_OffsetRect(Rect *r, int32_t dx, int32_t dy)
{
    r->left = (int16_t)(r->left + dx);
    r->right = (int16_t)(r->right + dx);
    r->top = (int16_t)(r->top + dy);
    r->bottom = (int16_t)(r->bottom + dy);
}

// The size loses twice the amount because the origin moves too, which keeps the centre in place.
void qd_InsetTRect(TRect *r, double dx, double dy)
{
    r->x += dx;
    r->y += dy;
    r->width -= 2 * dx;
    r->height -= 2 * dy;
}

void qd_OffsetTRect(TRect *r, double dx, double dy)
{
    r->x += dx;
    r->y += dy;
}

// Compares exactly, with no tolerance for rounding.
long qd_EqualTRect(const TRect *a, const TRect *b)
{
    return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

// All four edges count as inside, so a point on the border shared by two adjoining rectangles is
// in both.
long qd_TPtInTRect(const TRect *r, double px, double py)
{
    return px >= r->x && px <= r->x + r->width && py >= r->y && py <= r->y + r->height;
}

// The far edges are cut from the sum, not from the size, so the width can change: x 0.6 with width
// 1.8 gives left 0 and right 2.
void qd_TRectToRect(const TRect *in, Rect *out)
{
    out->left = qd_short(in->x);
    out->top = qd_short(in->y);
    out->bottom = qd_short(in->y + in->height);
    out->right = qd_short(in->x + in->width);
}

void qd_RectToTRect(const Rect *in, TRect *out)
{
    out->x = in->left;
    out->y = in->top;
    out->width = qd_w(in);
    out->height = qd_h(in);
}

// Keeps the size and discards the position, giving a rectangle in its own local coordinates.
void qd_TRectToRectZero(const TRect *in, Rect *out)
{
    out->top = out->left = 0;
    out->right = qd_short(in->width);
    out->bottom = qd_short(in->height);
}

/* ---------------------------------------------------------------- shapes */

void qd_PaintTRect(t_qd *x, const TRect *r)
{
    jgraphics_rectangle_fill_fast(x->q_g, r->x, r->y, r->width, r->height);
}

void qd_PaintRect(t_qd *x, const Rect *r)
{
    jgraphics_rectangle_fill_fast(x->q_g, r->left, r->top, qd_w(r), qd_h(r));
}

// Borrows the context's source for the back colour. The fore colour has to be sent again
// afterwards, or later painting would go on in the back colour.
void qd_EraseRect(t_qd *x, const Rect *r)
{
    jgraphics_set_source_jrgba(x->q_g, &x->q_back);
    jgraphics_rectangle_fill_fast(x->q_g, r->left, r->top, qd_w(r), qd_h(r));
    qd_setsource(x);
}

void qd_FrameRect(t_qd *x, const Rect *r)
{
    jgraphics_rectangle_draw_fast(x->q_g, r->left, r->top, qd_w(r), qd_h(r), x->q_penwidth);
}

void qd_PaintOval(t_qd *x, const Rect *r)
{
    jgraphics_ellipse(x->q_g, r->left, r->top, qd_w(r), qd_h(r));
    jgraphics_fill(x->q_g);
}

void qd_FrameOval(t_qd *x, const Rect *r)
{
    // The ellipse is drawn in by half the pen on each side: 20 wide with a pen of 4 gives a path
    // 16 wide starting at 2, whose stroke fills the 20 exactly.
    const double p = x->q_penwidth;
    jgraphics_ellipse(x->q_g, r->left + p / 2, r->top + p / 2, qd_w(r) - p, qd_h(r) - p);
    jgraphics_set_line_width(x->q_g, p);
    jgraphics_stroke(x->q_g);
}

void qd_PaintArc(t_qd *x, const Rect *r, double start, double arc)
{
    double a1, a2;
    qd_arc_angles(start, arc, &a1, &a2);
    const double cx = r->left + qd_w(r) / 2, cy = r->top + qd_h(r) / 2;
    jgraphics_ovalarc(x->q_g, cx, cy, qd_w(r) / 2, qd_h(r) / 2, a1, a2);
    // Going to the centre before closing makes a wedge. Closing directly would cut the arc off
    // along its chord.
    jgraphics_line_to(x->q_g, cx, cy);
    jgraphics_close_path(x->q_g);
    jgraphics_fill(x->q_g);
}

// Strokes the curve alone, without lines to the centre. The radii lose half the pen so the stroke
// stays within r.
void qd_FrameArc(t_qd *x, const Rect *r, double start, double arc)
{
    double a1, a2;
    qd_arc_angles(start, arc, &a1, &a2);
    const double p = x->q_penwidth;
    const double cx = r->left + qd_w(r) / 2, cy = r->top + qd_h(r) / 2;
    jgraphics_ovalarc(x->q_g, cx, cy, qd_w(r) / 2 - p / 2, qd_h(r) / 2 - p / 2, a1, a2);
    jgraphics_set_line_width(x->q_g, p);
    jgraphics_stroke(x->q_g);
}

void qd_PaintRoundRect(t_qd *x, const Rect *r, int32_t ovalwidth, int32_t ovalheight)
{
    qd_rounded(x, r, ovalwidth, ovalheight);
    // The path must survive the fill, because the stroke that follows runs along the same outline.
    jgraphics_fill_preserve(x->q_g);
    jgraphics_stroke(x->q_g);
}

void qd_FrameRoundRect(t_qd *x, const Rect *r, int32_t ovalwidth, int32_t ovalheight)
{
    qd_rounded(x, r, ovalwidth, ovalheight);
    jgraphics_set_line_width(x->q_g, x->q_penwidth);
    jgraphics_stroke(x->q_g);
}

/* ---------------------------------------------------------------- polygons and regions */

void qd_OpenPoly(t_qd *x)
{
    assert(x->q_shape >= QD_SHAPE_NONE && x->q_shape <= QD_SHAPE_RGN);
    // A second open while a polygon or region is being recorded is ignored, and the first one
    // carries on with its path intact.
    if (x->q_shape != QD_SHAPE_NONE)
        return;
    x->q_shape = QD_SHAPE_POLY;
    jgraphics_new_path(x->q_g);
}

// Answers null and leaves the state alone when no polygon is open, which includes an open region.
// The path answered is a copy the caller passes to qd_KillPoly when done.
t_jpath *qd_ClosePoly(t_qd *x)
{
    if (x->q_shape != QD_SHAPE_POLY)
        return nullptr;
    jgraphics_close_path(x->q_g);
    x->q_shape = QD_SHAPE_NONE;
    x->q_reserved[2] = nullptr;
    return jgraphics_copy_path(x->q_g);
}

void qd_PaintPoly(t_qd *x, t_jpath *p)
{
    // Begins afresh because closing a shape copies the context's path without clearing it; the
    // leftover would be filled along with p.
    jgraphics_new_path(x->q_g);
    jgraphics_append_path(x->q_g, p);
    jgraphics_fill(x->q_g);
}

void qd_FramePoly(t_qd *x, t_jpath *p)
{
    jgraphics_new_path(x->q_g);
    jgraphics_append_path(x->q_g, p);
    jgraphics_set_line_width(x->q_g, x->q_penwidth);
    jgraphics_stroke(x->q_g);
}

void qd_KillPoly(t_qd *, t_jpath *p)
{
    jgraphics_path_destroy(p);
}

// Shares q_shape with the polygons, so a region and a polygon cannot be recorded at the same time.
void qd_OpenRgn(t_qd *x)
{
    assert(x->q_shape >= QD_SHAPE_NONE && x->q_shape <= QD_SHAPE_RGN);
    if (x->q_shape != QD_SHAPE_NONE)
        return;
    x->q_shape = QD_SHAPE_RGN;
    jgraphics_new_path(x->q_g);
}

// Closes a region alone: called on an open polygon it answers null and the polygon stays open. The
// copy goes back through qd_DisposeRgn.
t_jpath *qd_CloseRgn(t_qd *x)
{
    if (x->q_shape != QD_SHAPE_RGN)
        return nullptr;
    jgraphics_close_path(x->q_g);
    x->q_shape = QD_SHAPE_NONE;
    return jgraphics_copy_path(x->q_g);
}

// A region is a path like a polygon, so filling it is the same work.
void qd_PaintRgn(t_qd *x, t_jpath *p)
{
    qd_PaintPoly(x, p);
}

void qd_FrameRgn(t_qd *x, t_jpath *p)
{
    jgraphics_new_path(x->q_g);
    jgraphics_append_path(x->q_g, p);
    jgraphics_stroke(x->q_g);
}

void qd_DisposeRgn(t_qd *, t_jpath *p)
{
    jgraphics_path_destroy(p);
}

} // extern "C"
