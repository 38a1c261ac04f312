// Text layouts: the first baseline sits on the rounded ascent, justification centres horizontally and
// vertically, one-line layouts are cut (with dots when asked), empty rectangles give no glyphs, wrapped text
// counts its lines, drawing uses the layout's colour and leaves the context's, and text set at the current
// point moves the point past it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/drawing/jdraw.h"
#include "graphics/font_owner.h"
#include "graphics/gfx_testing.h"
#include "graphics/fonts/textmeasure.h"
#include "graphics/text/jtextlayout.h"

namespace {

// Calls jtextlayout_destroy when a LayoutPtr goes out of scope, so a layout is released even when
// a failed ASSERT returns from the test early.
struct Deleter {
    void operator()(t_jtextlayout *l) const { jtextlayout_destroy(l); }
};
using LayoutPtr = std::unique_ptr<t_jtextlayout, Deleter>;

// Returns an owning pointer, so the caller has to keep it alive while it uses f.get(). Most tests
// here share this face and vary only the size.
FontPtr sans(double size = 12)
{
    return FontPtr(jfont_create("DejaVu Sans", 0, 0, size));
}

// The box of all glyphs of the layout (whitespace left out).
t_rect glyph_box(t_jtextlayout *l)
{
    // Starts inside out so that the first glyph replaces all four values. While the loop runs,
    // width and height hold the right and bottom edges, not sizes; a layout with no visible glyph
    // therefore ends with a large negative width and height.
    t_rect all {1e9, 1e9, -1e9, -1e9};
    for (long i = 0; i < jtextlayout_getnumchars(l); i++) {
        t_rect r;
        // The box is asked for before the space is skipped, so spaces must answer 0 as well.
        EXPECT_EQ(jtextlayout_getcharbox(l, i, &r), 0);
        long c = 0;
        jtextlayout_getchar(l, i, &c);
        if (c == ' ')
            continue;
        all.x = std::min(all.x, r.x);
        all.y = std::min(all.y, r.y);
        all.width = std::max(all.width, r.x + r.width);
        all.height = std::max(all.height, r.y + r.height);
    }
    // Turns the edges into sizes: a left edge of 10 and a right edge of 70 give a width of 60.
    all.width -= all.x;
    all.height -= all.y;
    return all;
}

TEST(JTextLayout, LeftLayoutPutsTheFirstBaselineOnTheRoundedAscent)
{
    FontPtr f = sans();
    t_jfont_extents e;
    jfont_extents(f.get(), &e);
    for (double y : {0.0, 3.3, 10.6}) {
        LayoutPtr l(jtextlayout_create());
        jtextlayout_set(l.get(), "hello", f.get(), 5.4, y, 200, 50, 1, 0);
        ASSERT_EQ(jtextlayout_getnumchars(l.get()), 5);
        t_rect r;
        ASSERT_EQ(jtextlayout_getcharbox(l.get(), 0, &r), 0);
        // The top of the box plus the ascent is the baseline, and it must land on a whole pixel.
        // With an ascent of 11.3 and y at 3.3 the sum is 14.6, so floor(15.1) puts the baseline on
        // 15. The x of 5.4 likewise comes out as 5.
        EXPECT_NEAR(r.y + e.ascent, std::floor(e.ascent + y + 0.5), 1e-4) << y;
        EXPECT_NEAR(r.x, 5, 1e-4);
        EXPECT_NEAR(r.height, e.height, 1e-4);
    }
}

TEST(JTextLayout, JustificationCentresInTheRectangle)
{
    FontPtr f = sans();
    // The justification value is a sum of bits: 36 is 32 + 4 and 33 is 32 + 1. By these rows 4
    // centres horizontally, 32 centres vertically and 1 keeps the text at the left.
    struct Case {
        long justification;
        bool hcentre, vcentre;
    } cases[] = {{4, true, false}, {36, true, true}, {33, false, true}, {1, false, false}};
    for (const Case &c : cases) {
        LayoutPtr l(jtextlayout_create());
        jtextlayout_set(l.get(), "centre me", f.get(), 10, 20, 200, 100, c.justification, 0);
        // The rectangle starts at (10, 20) and is 200 by 100, so its centre is (110, 70). The two
        // units of slack below allow for rounding and for the difference between glyph boxes and
        // the measured line.
        t_rect b = glyph_box(l.get());
        if (c.hcentre)
            EXPECT_NEAR(b.x + b.width / 2, 10 + 100, 2) << c.justification;
        else
            EXPECT_NEAR(b.x, 10, 1) << c.justification;
        if (c.vcentre)
            EXPECT_NEAR(b.y + b.height / 2, 20 + 50, 2) << c.justification;
        else
            EXPECT_LT(b.y, 25) << c.justification;
    }
    // Right justification in a one-line layout moves the line to the right edge (the second pass).
    LayoutPtr r(jtextlayout_create());
    jtextlayout_set(r.get(), "right", f.get(), 0, 0, 200, 20, 2, 1);
    t_rect b = glyph_box(r.get());
    EXPECT_NEAR(b.x + b.width, 200, 2);
}

TEST(JTextLayout, OneLineLayoutsAreCutAtTheWidth)
{
    FontPtr f = sans();
    const char *text = "a long line of text that cannot fit";
    // Flag 1 asks for one line and flag 2 adds the dots, so 3 means both.
    struct Case {
        long flags;
        bool dots;
    } cases[] = {{1, false}, {3, true}};
    for (const Case &c : cases) {
        LayoutPtr l(jtextlayout_create());
        jtextlayout_set(l.get(), text, f.get(), 0, 0, 60, 20, 1, c.flags);
        double w = 0, h = 0;
        long lines = 0;
        jtextlayout_measuretext(l.get(), 0, -1, 1, &w, &h, &lines);
        EXPECT_EQ(lines, 1) << c.flags;
        EXPECT_LE(w, 60.5) << c.flags;
        long n = jtextlayout_getnumchars(l.get());
        // Also guards the index n - 3 used below.
        ASSERT_GT(n, 3);
        long last = 0, before = 0;
        jtextlayout_getchar(l.get(), n - 1, &last);
        // The text has no full stop of its own, so a dot at the last and the third last place can
        // only come from the cut.
        jtextlayout_getchar(l.get(), n - 3, &before);
        EXPECT_EQ(last == '.' && before == '.', c.dots) << c.flags;
    }
}

TEST(JTextLayout, EmptyRectanglesAndTextGiveNoGlyphs)
{
    FontPtr f = sans();
    LayoutPtr l(jtextlayout_create());
    jtextlayout_set(l.get(), "text", f.get(), 0, 0, 100, 100, 1, 0);
    EXPECT_EQ(jtextlayout_getnumchars(l.get()), 4);
    // The same layout is set again and again, so each call must also drop the glyphs of the one
    // before: 4 glyphs go to 0 here, without a new layout.
    jtextlayout_set(l.get(), "text", f.get(), 0, 0, 0, 100, 1, 0);
    EXPECT_EQ(jtextlayout_getnumchars(l.get()), 0);
    jtextlayout_set(l.get(), "text", f.get(), 0, 0, 100, 0, 1, 0);
    EXPECT_EQ(jtextlayout_getnumchars(l.get()), 0);
    jtextlayout_set(l.get(), "", f.get(), 0, 0, 100, 100, 1, 0);
    EXPECT_EQ(jtextlayout_getnumchars(l.get()), 0);
    // Starting from -1 shows that measuring an empty layout writes its zeros and does not just
    // leave the variables alone.
    double w = -1, h = -1;
    long lines = -1;
    jtextlayout_measuretext(l.get(), 0, -1, 1, &w, &h, &lines);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(jtextlayout_getnumchars(nullptr), 0);
}

TEST(JTextLayout, GlyphQueriesRefuseBadIndices)
{
    FontPtr f = sans();
    LayoutPtr l(jtextlayout_create());
    jtextlayout_set(l.get(), "ab", f.get(), 0, 0, 100, 100, 1, 0);
    long c = 0;
    t_rect r;
    // For "ab" the valid indices are 0 and 1, so 2 is the first one past the end.
    for (long i : {-1L, 2L, 100L}) {
        EXPECT_EQ(jtextlayout_getchar(l.get(), i, &c), -1) << i;
        EXPECT_EQ(jtextlayout_getcharbox(l.get(), i, &r), -1) << i;
    }
    // A null output is refused even though index 0 is valid.
    EXPECT_EQ(jtextlayout_getchar(l.get(), 0, nullptr), -1);
    EXPECT_EQ(jtextlayout_getcharbox(nullptr, 0, &r), -1);
    EXPECT_EQ(jtextlayout_getchar(l.get(), 1, &c), 0);
    EXPECT_EQ(c, 'b');
}

TEST(JTextLayout, WrappedMeasuringCountsLines)
{
    FontPtr f = sans();
    // The wrapping width is derived from the font: one + 2 has room for a single "word" but not
    // for two, whatever the real glyph widths are. At 1000 only the newlines break the text.
    double one = 0;
    jfont_text_measure(f.get(), "word", &one, nullptr);
    struct Case {
        const char *text;
        double width;
        long lines;
    } cases[] = {{"word word", one + 2, 2}, {"word word", 1000, 1}, {"word\nword\nword", 1000, 3}, {"", 100, 0}};
    for (const Case &c : cases) {
        double w = 0, h = 0;
        long lines = -1;
        jfont_text_measuretext_wrapped(f.get(), c.text, c.width, 0, &w, &h, &lines);
        EXPECT_EQ(lines, c.lines) << c.text << " at " << c.width;
        if (c.lines > 0) {
            EXPECT_LE(w, std::max(c.width, one) + 0.5);
        }
    }
    // Measuring needs no surface, but the font must be selected first because the context call
    // takes none. The null pointers show that width and height may be left out.
    t_jgraphics *g = jgraphics_create(nullptr);
    jgraphics_select_jfont(g, f.get());
    long lines = 0;
    jgraphics_text_measuretext_wrapped(g, "word word", one + 2, 0, nullptr, nullptr, &lines);
    EXPECT_EQ(lines, 2);
    jgraphics_destroy(g);
}

TEST(JTextLayout, DrawUsesTheLayoutColourAndLeavesTheContexts)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 120, 40);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
    FontPtr f(jfont_create("DejaVu Sans", 0, 1, 30));
    LayoutPtr l(jtextlayout_create());
    // A full block inks the middle of its box, so the pixel read at the box's centre shows the
    // text colour and not a gap inside a letter.
    jtextlayout_set(l.get(), "\xE2\x96\x88\xE2\x96\x88", f.get(), 0, 0, 120, 40, 1, 0);   // two full blocks
    t_jrgba red {1, 0, 0, 1};
    jtextlayout_settextcolor(l.get(), &red);
    jtextlayout_draw(l.get(), g);
    t_rect box;
    ASSERT_EQ(jtextlayout_getcharbox(l.get(), 0, &box), 0);
    const int cx = static_cast<int>(box.x + box.width / 2), cy = static_cast<int>(box.y + box.height / 2);
    EXPECT_TRUE(gfxtest::near(s, cx, cy, juce::Colour(0xffff0000), 16));
    // The context still paints blue.
    jgraphics_rectangle(g, 100, 0, 20, 40);
    jgraphics_fill(g);
    EXPECT_TRUE(gfxtest::near(s, 110, 20, juce::Colour(0xff0000ff)));
    gfxtest::write_png(s, "jtextlayout_draw");
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

TEST(JTextLayout, ShowTextMovesTheCurrentPointPastTheText)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 40);
    t_jgraphics *g = jgraphics_create(s);
    FontPtr f = sans(20);
    jgraphics_select_jfont(g, f.get());
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    // The current point is the left end of the baseline, so show_text moves x by the text's width
    // and keeps y at 30.
    jgraphics_move_to(g, 10, 30);
    jgraphics_show_text(g, "ab");
    double x = 0, y = 0;
    jgraphics_get_current_point(g, &x, &y);
    double ab = 0;
    jfont_text_measure(f.get(), "ab", &ab, nullptr);
    EXPECT_NEAR(x, 10 + ab, 0.5);
    EXPECT_EQ(y, 30);
    jgraphics_show_text(g, "cd");   // right after the first
    jgraphics_get_current_point(g, &x, &y);
    double abcd = 0;
    jfont_text_measure(f.get(), "abcd", &abcd, nullptr);
    // The slack is wider than for "ab" because two separate advances are compared with one
    // measurement of the whole string.
    EXPECT_NEAR(x, 10 + abcd, 1.0);
    // Counts well covered pixels in the columns the text spans, from row 10 down to the baseline
    // row 30. The corner pixel checked afterwards lies outside the text and must stay clear.
    int inked = 0;
    for (int px = 10; px < 10 + static_cast<int>(abcd); px++)
        for (int py = 10; py < 31; py++)
            inked += gfxtest::alpha(s, px, py) > 128;
    EXPECT_GT(inked, 40);
    EXPECT_EQ(gfxtest::alpha(s, 190, 5), 0);

    // Clears the earlier path so that the extents describe the "x" alone. Since y grows downwards,
    // a glyph standing on baseline 20 has its top edge below 20 in value.
    jgraphics_new_path(g);
    jgraphics_move_to(g, 0, 20);
    jgraphics_text_path(g, "x");
    double x1, y1, x2, y2;
    jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
    EXPECT_GT(x2 - x1, 2);
    EXPECT_LT(y1, 20);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

TEST(JTextLayout, PathsAndSetText)
{
    FontPtr f = sans();
    LayoutPtr l(jtextlayout_create());
    // No rectangle is given here, so the baseline sits at y 0 and the first box begins one ascent
    // above it, at a negative y.
    jtextlayout_settext(l.get(), "Hi", f.get());
    t_rect r;
    ASSERT_EQ(jtextlayout_getcharbox(l.get(), 0, &r), 0);
    EXPECT_NEAR(r.x, 0, 1e-6);
    t_jfont_extents e;
    jfont_extents(f.get(), &e);
    EXPECT_NEAR(r.y, -e.ascent, 1e-4);
    // The caller owns the path. A null layout also gives a path, an empty one, which has to be
    // destroyed like the other.
    t_jpath *p = jtextlayout_createpath(l.get());
    EXPECT_FALSE(jgraphics_juce_path_from_path(p)->isEmpty());
    jgraphics_path_destroy(p);
    t_jpath *empty = jtextlayout_createpath(nullptr);
    EXPECT_TRUE(jgraphics_juce_path_from_path(empty)->isEmpty());
    jgraphics_path_destroy(empty);
}

} // namespace

namespace {

// Text from files may be malformed UTF-8: each byte that begins no well-formed sequence is one U+FFFD, the
// rest keeps its characters (the GUI library's own conversion overran its buffer on such text).
TEST(JTextLayout, MalformedTextLaysOutWithReplacementCharacters)
{
    // The expected characters are whole code points: E2 82 AC is one entry, 0x20AC, and the four
    // bytes after it are one entry too, 0x1F642. The literal is split before "b" because the hex
    // escape would otherwise take in that letter as another digit.
    struct Case {
        const char *text;
        std::vector<long> chars;
    } cases[] = {{"a\xC3", {'a', 0xFFFD}},
                 {"\xFF\xFE" "b", {0xFFFD, 0xFFFD, 'b'}},
                 {"\xE2\x82", {0xFFFD, 0xFFFD}},                // a sequence cut short
                 {"\xC0\xAF", {0xFFFD, 0xFFFD}},                // an overlong form
                 {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},    // a surrogate
                 {"\xE2\x82\xAC\xF0\x9F\x99\x82", {0x20AC, 0x1F642}},
                 {"\xFF\xFF\x54\xF9\xA8\x2E\x9F\xC0" "writeas", {0xFFFD, 0xFFFD, 'T', 0xFFFD, 0xFFFD, '.', 0xFFFD,
                                                               0xFFFD, 'w', 'r', 'i', 't', 'e', 'a', 's'}}};
    FontPtr f = sans();
    for (const Case &c : cases) {
        LayoutPtr l(jtextlayout_create());
        jtextlayout_settext(l.get(), c.text, f.get());
        // Stops before the loop when the counts differ, so the indices below are in range.
        ASSERT_EQ(jtextlayout_getnumchars(l.get()), static_cast<long>(c.chars.size())) << c.text;
        for (size_t i = 0; i < c.chars.size(); i++) {
            long ch = 0;
            jtextlayout_getchar(l.get(), static_cast<long>(i), &ch);
            EXPECT_EQ(ch, c.chars[i]) << c.text << " at " << i;
        }
        // The same bytes go through the other measuring route, which has to cope with them and
        // still find some width.
        t_textmeasure m;
        textmeasure_layout("Arial", 12, 0, c.text, 1, 50, &m);
        EXPECT_GT(m.width, 0) << c.text;
    }
}

} // namespace
