// Zoom In and Zoom Out from the View menu's keys in the built application, with real input, judged by where
// the screen shows the boxes: with nothing selected the point at the centre of the visible area stays put,
// with boxes selected the centre of their span ends at the centre of the visible area, and every box grows
// or shrinks by the step of the zoom table; Zoom In stops at 400 % and Zoom Out at 25 %. Boxes are told by
// the fill colours the fixture gives them; every wait is on a picture showing the state looked for.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace app_zoom_tests {
namespace {

using namespace plix_app_test;

// The fixture "zoom_boxes": a red box (200, 180, 60 x 22), a green one (470, 330, 60 x 22), a yellow one
// near the centre of the visible area (320, 250, 30 x 20), and one far off (3000, 2400) that keeps the
// canvas larger than the window at every zoom, so that the view can scroll wherever the anchor asks.
enum Box { kRed, kGreen, kYellow, kBoxes };
const unsigned long kFillColour[kBoxes] = {0xff0000, 0x00ff00, 0xffff00};

// The zoom table's steps, in per cent.
const int kSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

/* A box's fill on the screen, in window pixels: left and top inclusive, right and bottom exclusive. */
struct Fill {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool shown = false;
    double centreX() const { return (left + right) / 2; }
    double centreY() const { return (top + bottom) / 2; }
};

/* A point on the screen, in window pixels. */
struct Point {
    double x = 0, y = 0;
};

std::string zoom_describe(const Fill &f)
{
    if (!f.shown)
        return "(not shown)";
    std::ostringstream s;
    s << "(" << f.left << "," << f.top << ")-(" << f.right << "," << f.bottom << ")";
    return s.str();
}

/* The fills of the boxes in a window's picture, below the menu bar `top` high: the bounds of each colour. */
std::vector<Fill> fillsIn(XImage *img, int top)
{
    std::vector<Fill> out;
    for (const ColourArea &a : colourAreas(img, top, std::vector<unsigned long>(kFillColour, kFillColour + kBoxes)))
        out.push_back({(double)a.left, (double)a.top, (double)a.right, (double)a.bottom, a.shown});
    return out;
}

/* Where a fill goes when the view zooms by `scale` and the screen point `from` moves to `to`. */
Fill zoomed(const Fill &f, double scale, Point from, Point to)
{
    return {to.x + scale * (f.left - from.x), to.y + scale * (f.top - from.y), to.x + scale * (f.right - from.x),
            to.y + scale * (f.bottom - from.y), true};
}

/* Whether the fill is where the expected one is, each edge within two pixels (the rounding of the box's
   corners and of the view's position, each to the pixel). */
bool near(const Fill &seen, const Fill &expected)
{
    const double d = 2.0;
    return seen.shown && std::fabs(seen.left - expected.left) <= d && std::fabs(seen.top - expected.top) <= d &&
           std::fabs(seen.right - expected.right) <= d && std::fabs(seen.bottom - expected.bottom) <= d;
}

class GuiAppWindowZoom : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // The pointer away from where the window will show: a box under it is drawn with its hover look.
        ASSERT_TRUE(movePointer(DefaultRootWindow(display), 1270, 1010));
        w = startOnFixture(app, "zoom_boxes");
        ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();
        ASSERT_TRUE(waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            top = pictureCanvasTop(img);
            fills = top > 8 ? fillsIn(img, top) : std::vector<Fill>(kBoxes);
            visible = {(double)img->width, (double)img->height};
            keepPicture(img, "app_zoom_open.ppm");
            XDestroyImage(img);
            return fills[kRed].shown && fills[kGreen].shown && fills[kYellow].shown;
        })) << "the boxes never showed (app_zoom_open.ppm); the application wrote:\n"
            << app.output();
    }

    /* The screen point at the centre of the visible area: the canvas below the bar, less the scroll bars the
       far box keeps shown. */
    Point visibleCentre() const
    {
        return {std::round((visible.x - kScrollBar) / 2.0), top + std::round((visible.y - top - kScrollBar) / 2.0)};
    }

    /* Whether the fill lies within the visible area, clear of its edges (a fill that meets one is cut). */
    bool inView(const Fill &f) const
    {
        return f.left > 0 && f.top > top && f.right < visible.x - kScrollBar && f.bottom < visible.y - kScrollBar;
    }

    /* Presses Zoom In (Ctrl and "=") or Zoom Out (Ctrl and "-"), the keys the View menu shows, into the window
       once it holds the keyboard. */
    ::testing::AssertionResult zoomKey(bool in)
    {
        if (!waitFor([&] { return focused(w); }))
            return ::testing::AssertionFailure() << "the window never held the keyboard: " << keyboardHolder();
        return ctrlKey(in ? XK_equal : XK_minus);
    }

    /* Waits for the screen to show every box where `expected` has it (those not shown there are not looked
       at); the fills seen last are kept in `fills`, the picture under `shot`. */
    ::testing::AssertionResult shows(const std::vector<Fill> &expected, const std::string &shot)
    {
        std::vector<Fill> seen(kBoxes);
        const bool ok = waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            seen = fillsIn(img, top);
            keepPicture(img, shot);
            XDestroyImage(img);
            for (int b = 0; b < kBoxes; ++b)
                if (expected[(size_t)b].shown && !near(seen[(size_t)b], expected[(size_t)b]))
                    return false;
            return true;
        });
        std::ostringstream why;
        for (int b = 0; b < kBoxes; ++b)
            if (expected[(size_t)b].shown)
                why << "\n  box " << b << ": expected " << zoom_describe(expected[(size_t)b]) << ", seen "
                    << zoom_describe(seen[(size_t)b]);
        fills = seen;
        if (ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the boxes never showed where the zoom puts them (" << shot
                                             << "):" << why.str() << "\nthe application wrote:\n"
                                             << app.output();
    }

    /* One step of zoom with the key, from `percent` along the table: the boxes of `watched` must move so that
       the screen point `from` goes to the centre of the visible area and grow by the step (with `anchored`
       false, only their size is looked at: below 100 % the view cannot scroll left of the canvas's origin,
       and the scroll it would need to keep the anchor is held at it). */
    void step(int &percent, bool in, Point from, const std::vector<Box> &watched, const std::string &shot,
              bool anchored = true)
    {
        const int *at = std::find(std::begin(kSteps), std::end(kSteps), percent);
        ASSERT_NE(at, std::end(kSteps));
        const int next = in ? (at + 1 == std::end(kSteps) ? *at : at[1]) : (at == std::begin(kSteps) ? *at : at[-1]);
        const double scale = (double)next / percent;
        std::vector<Fill> expected(kBoxes);
        const Point to = visibleCentre();
        for (Box b : watched) {
            const Fill &f = fills[(size_t)b];
            ASSERT_TRUE(f.shown) << "box " << b << " is not on the screen at " << percent << " %";
            if (!anchored) {
                // Only the size: the box keeps whatever place the view gives it.
                expected[(size_t)b] = f;
                continue;
            }
            const Fill e = zoomed(f, scale, from, to);
            // A box cut by the edge of the visible area, before the step or after, is not looked at.
            if (inView(f) && inView(e))
                expected[(size_t)b] = e;
        }
        ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const Fill &f) { return f.shown; }))
            << "the step takes every box looked at out of the visible area";
        ASSERT_TRUE(zoomKey(in));
        if (anchored) {
            ASSERT_TRUE(shows(expected, shot)) << "zooming " << (in ? "in" : "out") << " from " << percent << " %";
        } else {
            std::vector<Fill> seen(kBoxes);
            const bool sized = waitFor([&] {
                XImage *img = picture(w);
                if (!img)
                    return false;
                seen = fillsIn(img, top);
                keepPicture(img, shot);
                XDestroyImage(img);
                for (Box b : watched) {
                    const Fill &e = expected[(size_t)b], &s = seen[(size_t)b];
                    if (!s.shown || std::fabs((s.right - s.left) - scale * (e.right - e.left)) > 2.0 ||
                        std::fabs((s.bottom - s.top) - scale * (e.bottom - e.top)) > 2.0)
                        return false;
                }
                return true;
            });
            std::ostringstream why;
            for (Box b : watched)
                why << "\n  box " << b << ": from " << zoom_describe(expected[(size_t)b]) << " by " << scale
                    << ", seen " << zoom_describe(seen[(size_t)b]);
            fills = seen;
            ASSERT_TRUE(sized) << "zooming " << (in ? "in" : "out") << " from " << percent
                               << " % never gave the boxes their size (" << shot << "):" << why.str();
        }
        percent = next;
    }

    /* Selects the boxes with clicks, the later ones with Shift held, once the patcher is unlocked with View >
       Edit Mode; the pointer then leaves the window. */
    void select(const std::vector<Box> &boxes)
    {
        const unsigned long locked = canvasColour(w, top, 20);
        ASSERT_TRUE(chooseFromMenu(w, top, kViewMenu, kEditModeRow, "app_zoom_view.ppm")) << app.output();
        ASSERT_TRUE(waitFor([&] { return canvasColour(w, top, 20) != locked; }))
            << "Edit Mode never unlocked the patcher; the application wrote:\n"
            << app.output();
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Fill &f = fills[(size_t)boxes[i]];
            // Right of the text, inside the box.
            const int x = (int)(f.right - 6), y = (int)f.centreY();
            if (i > 0) {
                ASSERT_TRUE(setKey(shift, true)) << "Shift never went down";
            }
            ASSERT_TRUE(click(w, x, y)) << "the click on box " << boxes[i] << " never reached the server";
            if (i > 0) {
                ASSERT_TRUE(setKey(shift, false)) << "Shift never went up";
            }
        }
        ASSERT_TRUE(movePointer(DefaultRootWindow(display), 1270, 1010));
    }

    // The thickness of the canvas's scroll bars, which the preferences show always unless asked otherwise:
    // the viewport keeps their strips out of the visible area, though their tracks show the canvas's colour.
    static constexpr int kScrollBar = 15;

    AppSession app;
    Window w = 0;
    int top = -1;            // the menu bar's height
    Point visible;           // the window's size
    std::vector<Fill> fills; // the boxes' fills seen last
};

/* The boxes selected before zooming, and the steps: true for Zoom In. */
struct ZoomCase {
    const char *name;
    std::vector<Box> selected;
    std::vector<bool> steps;
};

void PrintTo(const ZoomCase &c, std::ostream *os)
{
    *os << c.name;
}

class GuiAppWindowZoomAnchor : public GuiAppWindowZoom, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(GuiAppWindowZoomAnchor, KeepsTheAnchorAndScalesTheBoxesByTheStep)
{
    const ZoomCase &c = GetParam();
    if (!c.selected.empty()) {
        ASSERT_NO_FATAL_FAILURE(select(c.selected));
    }
    int percent = 100;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        // The anchor: the centre of the selected boxes' span, or with none the centre of the visible area.
        Point from = visibleCentre();
        if (!c.selected.empty()) {
            Fill span = fills[(size_t)c.selected[0]];
            for (Box b : c.selected) {
                const Fill &f = fills[(size_t)b];
                span = {std::min(span.left, f.left), std::min(span.top, f.top), std::max(span.right, f.right),
                        std::max(span.bottom, f.bottom), true};
            }
            from = {span.centreX(), span.centreY()};
        }
        ASSERT_NO_FATAL_FAILURE(step(percent, c.steps[i], from, {kRed, kGreen},
                                     std::string("app_zoom_") + c.name + "_" + std::to_string(i) + ".ppm"));
    }
}

INSTANTIATE_TEST_SUITE_P(GuiAppWindowZoom, GuiAppWindowZoomAnchor,
                         ::testing::Values(ZoomCase{"nothing_selected", {}, {true, false}},
                                           ZoomCase{"one_box", {kGreen}, {true, false}},
                                           ZoomCase{"two_boxes", {kRed, kGreen}, {true, false}}),
                         [](const ::testing::TestParamInfo<ZoomCase> &info) { return std::string(info.param.name); });

TEST_F(GuiAppWindowZoom, ZoomInStopsAt400AndZoomOutAt25)
{
    // The yellow box, selected, is the anchor and ends at the centre of the visible area at every step from
    // 100 % up; below, where the view cannot scroll that far, it stays on the screen at the canvas's corner,
    // and only its size is looked at. A key past the last step changes nothing: the step back from there is
    // the one next to the last.
    ASSERT_NO_FATAL_FAILURE(select({kYellow}));
    auto yellow = [&] { return Point{fills[kYellow].centreX(), fills[kYellow].centreY()}; };
    int percent = 100;
    while (percent < 400)
        ASSERT_NO_FATAL_FAILURE(step(percent, true, yellow(), {kYellow}, "app_zoom_in.ppm"));
    ASSERT_TRUE(zoomKey(true));
    ASSERT_NO_FATAL_FAILURE(step(percent, false, yellow(), {kYellow}, "app_zoom_past400.ppm"));
    EXPECT_EQ(percent, 300);
    while (percent > 100)
        ASSERT_NO_FATAL_FAILURE(step(percent, false, yellow(), {kYellow}, "app_zoom_out.ppm"));
    while (percent > 25)
        ASSERT_NO_FATAL_FAILURE(step(percent, false, yellow(), {kYellow}, "app_zoom_out.ppm", false));
    ASSERT_TRUE(zoomKey(false));
    ASSERT_NO_FATAL_FAILURE(step(percent, true, yellow(), {kYellow}, "app_zoom_past25.ppm", false));
    EXPECT_EQ(percent, 50);
}

} // namespace
} // namespace app_zoom_tests
