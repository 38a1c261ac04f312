// The legacy pen layer on an image: pen state and colours, conversions, rectangle arithmetic, each shape's
// pixels, the stroke a line makes (its offset by half the pen and its caps), and polygons and regions
// recorded between open and close.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/context/jgraphics_internal.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "graphics/surface/jsurface.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/graphics/qd.h"

namespace {

// A port on a 40 x 40 transparent image.
struct qdt_port {
    // Members are initialised in declaration order, so the surface exists before the context that
    // draws on it, and the context before the port. Moving one of these three lines would read a
    // pointer that is not set yet.
    t_jsurface *s = jgraphics_image_surface_create(0, 40, 40);
    t_jgraphics *g = jgraphics_create(s);
    t_qd *q = qd_new(g);
    // Freed in reverse order: the port keeps the context's pointer in q_g, and the context draws
    // on the surface.
    ~qdt_port()
    {
        object_free(q);
        jgraphics_destroy(g);
        jgraphics_surface_destroy(s);
    }
    // JUCE answers transparent black for a position outside the image, so a check for clear pixels
    // proves something only with coordinates from 0 to 39.
    juce::Colour at(int x, int y) const { return jgraphics_image_from_surface(s)->getPixelAt(x, y); }
};

::testing::AssertionResult qdt_is(const qdt_port &p, int x, int y, juce::Colour want, int tol = 12)
{
    // Each channel may be off by tol, inclusive. The shape tests pass larger values for
    // antialiased edges: with 90, black ink whose alpha has dropped from 255 to 165 still counts.
    const juce::Colour c = p.at(x, y);
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(c.getRed(), want.getRed()) <= tol && d(c.getGreen(), want.getGreen()) <= tol &&
        d(c.getBlue(), want.getBlue()) <= tol && d(c.getAlpha(), want.getAlpha()) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << c.toDisplayString(true);
}

const juce::Colour qdt_black(0xff000000), qdt_white(0xffffffff), qdt_clear(0x00000000), qdt_red(0xffff0000);

// The checks share one port and build on each other, so the colours of a new port have to be read
// before the first setter runs.
TEST(QdPort, ANewPortAndItsColours)
{
    qdt_port p;
    ASSERT_NE(p.q, nullptr);
    EXPECT_EQ(object_classname(p.q), gensym("qd"));
    t_qd *made = static_cast<t_qd *>(object_new(csym_nobox, gensym("qd"), p.g));
    ASSERT_NE(made, nullptr) << "made by its class with the context as a raw argument";
    EXPECT_EQ(made->q_g, p.g);
    // Freeing this second port has to leave the context alive, since p goes on drawing with it.
    object_free(made);
    t_jrgba c;
    qd_GetForeJColor(p.q, &c);
    EXPECT_EQ(c.alpha, 1);
    EXPECT_EQ(c.red + c.green + c.blue, 0);
    qd_GetBackJColor(p.q, &c);
    EXPECT_EQ(c.alpha, 1);
    qd_GetOpJColor(p.q, &c);
    EXPECT_EQ(c.alpha, 0);
    Rect r;
    qd_SetRect(&r, 0, 0, 10, 10);
    qd_PaintRect(p.q, &r);
    EXPECT_TRUE(qdt_is(p, 5, 5, qdt_black)) << "draws opaque black";
    qd_White(p.q);
    qd_SetRect(&r, 20, 0, 30, 10);
    qd_PaintRect(p.q, &r);
    EXPECT_TRUE(qdt_is(p, 25, 5, qdt_white));
    // The rectangle is white at this point, so black afterwards shows that an erase paints the
    // background colour and does not clear to transparent.
    qd_EraseRect(p.q, &r);
    EXPECT_TRUE(qdt_is(p, 25, 5, qdt_black)) << "erases in opaque black";
    qd_SetRect(&r, 0, 20, 10, 30);
    qd_PaintRect(p.q, &r);
    EXPECT_TRUE(qdt_is(p, 5, 25, qdt_white)) << "the foreground is the source again after an erase";

    // The channels go from 16 bits to a double and back: 32768 becomes about 0.5000076 and has to
    // return as 32768, not 32767.
    const RGBColor in = {65535, 32768, 0};
    qd_RGBForeColor(p.q, &in);
    RGBColor out;
    qd_GetForeColor(p.q, &out);
    EXPECT_EQ(out.red, 65535);
    EXPECT_EQ(out.green, 32768);
    EXPECT_EQ(out.blue, 0);
    qd_OpColor(p.q, &in);
    qd_GetPortOpColor(p.q, &out);
    EXPECT_EQ(out.green, 32768);
    qd_RGBColorToJRGBA(&in, &c);
    EXPECT_DOUBLE_EQ(c.green, 32768 * (1.0 / 65535));
    EXPECT_EQ(c.alpha, 1);
    // The legacy palette: 1..16, anything else the first entry.
    t_jrgba first, zero, seventeen, third;
    // 0 and 17 lie just outside the two ends of the range, and 3 guards against a palette whose
    // entries all look like the first.
    qd_BoxcolorIndexForeColor(p.q, 1);
    qd_GetForeJColor(p.q, &first);
    qd_BoxcolorIndexForeColor(p.q, 0);
    qd_GetForeJColor(p.q, &zero);
    qd_BoxcolorIndexForeColor(p.q, 17);
    qd_GetForeJColor(p.q, &seventeen);
    qd_BoxcolorIndexForeColor(p.q, 3);
    qd_GetForeJColor(p.q, &third);
    EXPECT_EQ(zero.red, first.red);
    EXPECT_EQ(zero.blue, first.blue);
    EXPECT_EQ(seventeen.green, first.green);
    EXPECT_TRUE(third.red != first.red || third.green != first.green || third.blue != first.blue);
}

TEST(QdPort, InitializeCopyStateAndThePen)
{
    // Two ports with a context each, so that a copy that also took over the source's context would
    // show.
    qdt_port a, b;
    qd_PenSize(a.q, 3, 4);
    qd_MoveTo(a.q, 7, 8);
    const t_jrgba red = {1, 0, 0, 1}, op = {0.5, 0.5, 0.5, 0.25};
    qd_SetForeJColor(a.q, &red);
    qd_SetOpJColor(a.q, &op);
    // A non-zero value in a reserved slot makes it visible whether copying carries it along and
    // whether initializing leaves it alone.
    a.q->q_reserved16[1] = 9;
    qd_copystate(b.q, a.q);
    EXPECT_EQ(b.q->q_g, b.g) << "the destination keeps its context";
    EXPECT_EQ(b.q->q_penwidth, 3);
    EXPECT_EQ(b.q->q_penheight, 4);
    double x = 0, y = 0;
    qd_GetPenLoc(b.q, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(b.q->q_fore.red, 1);
    EXPECT_EQ(b.q->q_op.alpha, 0.25);
    EXPECT_EQ(b.q->q_reserved16[1], 9);
    // Resets in place what was set above: pen width 3 goes to 1, pen x 7 to 0, and red in the
    // foreground and operation colours to 0.
    qd_initialize(a.q, b.g);
    EXPECT_EQ(a.q->q_g, b.g);
    EXPECT_EQ(a.q->q_penwidth, 1);
    EXPECT_EQ(a.q->q_penx, 0);
    EXPECT_EQ(a.q->q_fore.red, 0);
    EXPECT_EQ(a.q->q_op.red, 0);
    EXPECT_EQ(a.q->q_op.alpha, 0.25) << "alpha of the operation colour is kept";
    EXPECT_EQ(a.q->q_reserved16[1], 9) << "and so are the 16-bit values";
    qd_PenNormal(b.q);
    EXPECT_EQ(b.q->q_penwidth, 1);
    EXPECT_EQ(b.q->q_penheight, 1);
}

TEST(QdPort, RectangleArithmetic)
{
    Rect r;
    qd_SetRect(&r, 1, 2, 11, 22);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 11);
    EXPECT_EQ(r.bottom, 22);
    // Each edge moves inward, so the size shrinks by twice the inset: 10 by 20 becomes 8 by 16,
    // from (2, 4) to (10, 20).
    qd_InsetRect(&r, 1, 2);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 20);
    qd_OffsetRect(&r, -2, 3);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 8);
    EXPECT_EQ(r.bottom, 23);
    // A TRect holds x, y, width and height. The far edges are summed before truncation: 1.9 + 3.5
    // = 5.4 gives 5 and 2.9 + 4.5 = 7.4 gives 7, where truncating first would give 4 and 6.
    TRect t = {1.9, 2.9, 3.5, 4.5};
    qd_TRectToRect(&t, &r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 7);
    EXPECT_EQ(r.right, 5);
    // The origin is dropped and the size alone truncated: 3.5 by 4.5 becomes 3 by 4.
    qd_TRectToRectZero(&t, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
    // 70000 does not fit a 16-bit field and wraps to 70000 - 65536 = 4464; -1.5 becomes -1, where
    // rounding down would give -2.
    t = {70000, -1.5, 1, 1};
    qd_TRectToRect(&t, &r);
    EXPECT_EQ(r.left, (int16_t)(70000 & 0xffff)) << "the low 16 bits";
    EXPECT_EQ(r.top, -1) << "truncated toward zero";
    TRect u;
    qd_SetRect(&r, 2, 3, 12, 8);
    qd_RectToTRect(&r, &u);
    EXPECT_TRUE(qd_EqualTRect(&u, &(const TRect &)TRect{2, 3, 10, 5}));
    // An inset of 1 and 0.5 moves the origin to (3, 3.5) and takes twice that off the size: 10 by
    // 5 becomes 8 by 4.
    qd_InsetTRect(&u, 1, 0.5);
    EXPECT_TRUE(qd_EqualTRect(&u, &(const TRect &)TRect{3, 3.5, 8, 4}));
    qd_OffsetTRect(&u, -3, -3.5);
    EXPECT_TRUE(qd_EqualTRect(&u, &(const TRect &)TRect{0, 0, 8, 4}));
    EXPECT_FALSE(qd_EqualTRect(&u, &(const TRect &)TRect{0, 0, 8, 5}));
    // The far edges count as inside here, so (10, 10) is a hit in a rectangle 10 wide and 10 high.
    const TRect ten = {0, 0, 10, 10};
    struct Case {
        double x, y;
        long in;
    } cases[] = {{10, 10, 1}, {0, 0, 1}, {10.5, 0, 0}, {5, -0.1, 0}, {5, 5, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(qd_TPtInTRect(&ten, c.x, c.y), c.in) << c.x << ", " << c.y;
}

TEST(QdPort, LinesAreOffsetByHalfThePenWithCapsByDirection)
{
    qdt_port p;
    qd_PenSize(p.q, 2, 2);
    qd_LineTo(p.q, 10, 0);
    // From (1, 1) to (11, 1), two wide with square caps: rows 0 and 1, columns 0 to 11.
    EXPECT_EQ(jgraphics_get_line_cap(p.g), 2);
    EXPECT_EQ(jgraphics_get_line_width(p.g), 2);
    EXPECT_TRUE(qdt_is(p, 0, 0, qdt_black));
    // The stroke ends at x = 11 and its square cap adds half the width, up to x = 12, so column 11
    // is the last one inked.
    EXPECT_TRUE(qdt_is(p, 11, 1, qdt_black));
    EXPECT_TRUE(qdt_is(p, 13, 1, qdt_clear));
    EXPECT_TRUE(qdt_is(p, 5, 3, qdt_clear));
    double x, y;
    // The stored pen position is the one asked for, without the half-pen offset; otherwise
    // successive lines would drift.
    qd_GetPenLoc(p.q, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    qd_MoveTo(p.q, 0, 20);
    qd_Line(p.q, 10, 10);
    EXPECT_EQ(jgraphics_get_line_cap(p.g), 1) << "a slanted line has round caps";
    // The line from (0, 20) to (10, 30) is drawn from (1, 21) to (11, 31), and the centre of this
    // pixel lies on it.
    EXPECT_TRUE(qdt_is(p, 6, 26, qdt_black));
    qd_LineSegment(p.q, 30, 5, 30, 15);
    EXPECT_EQ(jgraphics_get_line_cap(p.g), 2);
    // Shifted by one, the segment runs along x = 31, and two wide it covers columns 30 and 31.
    EXPECT_TRUE(qdt_is(p, 30, 10, qdt_black));
    qd_GetPenLoc(p.q, &x, &y);
    EXPECT_EQ(x, 10) << "a segment leaves the pen alone";
    EXPECT_EQ(y, 30);
    qd_Move(p.q, 5, -5);
    qd_GetPenLoc(p.q, &x, &y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 25);
}

TEST(QdPort, ShapesPaintAndFrame)
{
    struct Case {
        const char *what;
        // A lambda without captures converts to this plain function pointer, so arguments beyond
        // the rectangle are fixed inside each entry.
        void (*draw)(t_qd *q, const Rect *r);
        std::vector<std::pair<int, int>> inked, empty;
    } cases[] = {
        {"PaintOval", [](t_qd *q, const Rect *r) { qd_PaintOval(q, r); }, {{20, 20}, {20, 11}}, {{11, 11}, {29, 29}}},
        {"FrameOval", [](t_qd *q, const Rect *r) { qd_FrameOval(q, r); }, {{20, 10}, {10, 20}}, {{20, 20}}},
        {"FrameRect", [](t_qd *q, const Rect *r) { qd_FrameRect(q, r); }, {{10, 10}, {29, 20}}, {{20, 20}, {31, 20}}},
        {"PaintRoundRect", [](t_qd *q, const Rect *r) { qd_PaintRoundRect(q, r, 8, 8); }, {{20, 20}, {11, 20}},
         {{10, 10}}},
        {"FrameRoundRect", [](t_qd *q, const Rect *r) { qd_FrameRoundRect(q, r, 8, 8); }, {{20, 10}, {10, 20}},
         {{20, 20}, {10, 10}}},
        // Angle 0 points up and angles turn clockwise: 0 to 90 is the quarter from 12 to 3 o'clock.
        {"PaintArc", [](t_qd *q, const Rect *r) { qd_PaintArc(q, r, 0, 90); }, {{24, 16}, {27, 19}},
         {{16, 16}, {24, 24}, {16, 24}}},
        {"FrameArc", [](t_qd *q, const Rect *r) { qd_FrameArc(q, r, 90, 90); }, {{29, 21}, {21, 29}},
         {{20, 20}, {11, 20}, {20, 11}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh port for each shape, so that ink left by one case can neither satisfy nor spoil
        // the next.
        qdt_port p;
        qd_PenSize(p.q, 2, 2);
        Rect r;
        // The box is centred on (20, 20) with radius 10. That centre tells a filled shape from a
        // framed one, and (11, 11), about 12 from the centre, lies outside the oval.
        qd_SetRect(&r, 10, 10, 30, 30);
        c.draw(p.q, &r);
        for (auto [x, y] : c.inked)
            EXPECT_TRUE(qdt_is(p, x, y, qdt_black, 90)) << "inked";
        for (auto [x, y] : c.empty)
            EXPECT_TRUE(qdt_is(p, x, y, qdt_clear, 30)) << "empty";
    }
    qdt_port p;
    const TRect t = {2.5, 2.5, 5, 5};
    qd_PaintTRect(p.q, &t);
    EXPECT_TRUE(qdt_is(p, 5, 5, qdt_black));
}

TEST(QdPort, PolygonsAndRegionsAreRecordedBetweenOpenAndClose)
{
    qdt_port p;
    EXPECT_EQ(qd_ClosePoly(p.q), nullptr) << "no polygon open";
    qd_OpenPoly(p.q);
    // The second open is ignored, not nested, so the points that follow still go to the polygon.
    qd_OpenRgn(p.q);
    EXPECT_EQ(p.q->q_shape, QD_SHAPE_POLY) << "a region is not opened over a polygon";
    EXPECT_EQ(qd_CloseRgn(p.q), nullptr) << "the wrong kind of close";
    EXPECT_EQ(p.q->q_shape, QD_SHAPE_POLY) << "and the polygon stays open";
    // The recorded corners are (5, 5), (25, 5), (25, 25) and (5, 25). The left side is never
    // drawn: filling closes it.
    qd_MoveTo(p.q, 5, 5);
    qd_LineTo(p.q, 25, 5);
    qd_Line(p.q, 0, 20);
    qd_LineTo(p.q, 5, 25);
    EXPECT_TRUE(qdt_is(p, 15, 5, qdt_clear)) << "nothing is drawn while recording";
    t_jpath *poly = qd_ClosePoly(p.q);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(p.q->q_shape, QD_SHAPE_NONE);
    qd_RGBForeColor(p.q, &(const RGBColor &)RGBColor{65535, 0, 0});
    qd_PaintPoly(p.q, poly);
    EXPECT_TRUE(qdt_is(p, 15, 15, qdt_red));
    EXPECT_TRUE(qdt_is(p, 30, 30, qdt_clear));

    qd_OpenRgn(p.q);
    qd_LineSegment(p.q, 30, 30, 38, 30);
    qd_LineTo(p.q, 38, 38);
    t_jpath *rgn = qd_CloseRgn(p.q);
    ASSERT_NE(rgn, nullptr);
    qd_Black(p.q);
    qd_PenSize(p.q, 4, 4);
    jgraphics_set_line_width(p.g, 1);
    qd_FrameRgn(p.q, rgn);
    // A line one wide centred on y = 30 covers half of row 30, for an alpha near 128. That is
    // about 127 away from opaque, hence the tolerance of 140.
    EXPECT_TRUE(qdt_is(p, 34, 30, qdt_black, 140)) << "framed with the context's own width";
    EXPECT_TRUE(qdt_is(p, 34, 32, qdt_clear, 30)) << "not the pen's";
    qd_FramePoly(p.q, poly);
    // This row was filled red above, so black here comes from the frame; a line one wide along y =
    // 5 would not reach it.
    EXPECT_TRUE(qdt_is(p, 15, 6, qdt_black, 40)) << "framed with the pen width";
    qd_KillPoly(p.q, poly);
    qd_DisposeRgn(p.q, rgn);
}

TEST(QdPort, PixelsOfASurface)
{
    qdt_port p;
    // 32896 is 128 * 257, so it maps to the 8-bit value 128, which the last check expects as 0x80.
    // One 8-bit step is 257 in 16 bits.
    const RGBColor c = {0, 65535, 32896};
    qd_SetCPixel(p.s, 3, 4, &c);
    // Starts from values that no channel should end with, so that a read that wrote nothing would
    // fail.
    RGBColor back = {1, 1, 1};
    // Fractional positions are truncated: (3.9, 4.2) reads pixel (3, 4), where rounding would read
    // (4, 4).
    qd_GetCPixel(p.s, 3.9, 4.2, &back);
    EXPECT_EQ(back.red, 0);
    EXPECT_EQ(back.green, 65535);
    EXPECT_NEAR(back.blue, 32896, 257) << "through 8 bits";
    EXPECT_TRUE(qdt_is(p, 3, 4, juce::Colour(0xff00ff80)));
}

} // namespace
