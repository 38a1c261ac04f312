// Boxes far from the view when the built application zooms, with real input: after Zoom In the scroll bars'
// thumbs are dragged to their ends, and the far boxes must show at the new zoom's size and spacing, their
// cord leaving the upper one's outlet and meeting the lower one's inlet; a click on one selects it, and so
// does a rubber band over it. Boxes are told by their fill colours, selection by the look around a box
// changing; every wait is on a picture showing the state looked for.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zoom_far_test {

using namespace plix_app_test;

// The fixture "zoom_far": a yellow box in view (200, 180, 60 x 22); far off, a magenta box (1500, 1200) whose
// outlet is corded to the inlet of a cyan one (1500, 1320), both 60 x 22, and a plain box beyond them
// (1700, 1450) that leaves empty canvas right of and below the cyan one when the view is scrolled to the end.
enum FarBox { kYellow, kMagenta, kCyan, kFarBoxes };
const unsigned long kFarFill[kFarBoxes] = {0xffff00, 0xff00ff, 0x00ffff};
// The canvas distance between the magenta box's top and the cyan one's.
constexpr double kFarSpacing = 120.0;
constexpr double kZoomedIn = 1.25;

using FarFill = ColourArea;

int widthOf(const FarFill &f) { return f.right - f.left; }
int heightOf(const FarFill &f) { return f.bottom - f.top; }

std::string describeFill(const FarFill &f)
{
    if (!f.shown)
        return "(not shown)";
    std::ostringstream s;
    s << "(" << f.left << "," << f.top << ")-(" << f.right << "," << f.bottom << ")";
    return s.str();
}

std::vector<FarFill> farFillsIn(XImage *img, int top)
{
    return colourAreas(img, top, std::vector<unsigned long>(std::begin(kFarFill), std::end(kFarFill)));
}

/* The middle of the widest run of columns of the row y, within [x0, x1), drawn darker than the canvas colour
   (a cord, a few pixels wide; the grid's dots are one); -1 when there is none. */
int darkMiddle(XImage *img, int y, int x0, int x1, unsigned long canvas)
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, img->width);
    std::vector<bool> marked((size_t)std::max(x1 - x0, 0), false);
    for (int x = x0; x < x1; ++x)
        marked[(size_t)(x - x0)] = luminance(canvas) - luminance(XGetPixel(img, x, y)) > 15;
    int middle = -1, widest = 2;
    for (auto r : runs(marked, 1))
        if (r.second - r.first + 1 > widest) {
            widest = r.second - r.first + 1;
            middle = x0 + (r.first + r.second) / 2;
        }
    return middle;
}

class GuiAppWindowZoomFar : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // The pointer away from where the window will show: a box under it is drawn with its hover look.
        ASSERT_TRUE(movePointer(DefaultRootWindow(display), 1270, 1010));
        w = startOnFixture(app, "zoom_far");
        ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();
        ASSERT_TRUE(waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            top = pictureCanvasTop(img);
            fills = top > 8 ? farFillsIn(img, top) : std::vector<FarFill>(kFarBoxes);
            width = img->width;
            height = img->height;
            keepPicture(img, "app_zoom_far_open.ppm");
            XDestroyImage(img);
            return fills[kYellow].shown;
        })) << "the yellow box never showed (app_zoom_far_open.ppm); the application wrote:\n"
            << app.output();
        ASSERT_FALSE(fills[kMagenta].shown || fills[kCyan].shown) << "the far boxes show before any scroll";
    }

    /* Waits for a picture for which `seen` holds, keeping it under `shot`; the fills seen last are kept. */
    bool showsWhere(const std::function<bool(XImage *)> &seen, const std::string &shot)
    {
        return waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            fills = farFillsIn(img, top);
            keepPicture(img, shot);
            const bool ok = seen(img);
            XDestroyImage(img);
            return ok;
        });
    }

    /* The middle of a scroll bar's thumb along the bar (the horizontal one along the bottom edge, the vertical
       one along the right edge), told by its grey on the canvas colour; -1 while none shows. */
    int thumbMiddle(XImage *img, bool vertical)
    {
        const int across = vertical ? width - 7 : height - 7;
        const int length = vertical ? height - kScrollBar : width - kScrollBar;
        const unsigned long ground = XGetPixel(img, vertical ? width - 2 : 2, vertical ? top + 2 : height - 2);
        std::vector<bool> marked((size_t)std::max(length, 0), false);
        for (int i = vertical ? top : 0; i < length; ++i) {
            const unsigned long p = vertical ? XGetPixel(img, across, i) : XGetPixel(img, i, across);
            marked[(size_t)i] = std::abs(luminance(p) - luminance(ground)) > 20;
        }
        int best = -1, bestLength = 0;
        for (auto r : runs(marked, 1))
            if (r.second - r.first + 1 > bestLength) {
                bestLength = r.second - r.first + 1;
                best = (r.first + r.second) / 2;
            }
        return bestLength >= 8 ? best : -1;
    }

    /* Drags a scroll bar's thumb, as a user does, past the end of its bar. */
    void scrollToEnd(bool vertical, const std::string &shot)
    {
        int middle = -1;
        ASSERT_TRUE(showsWhere([&](XImage *img) { return (middle = thumbMiddle(img, vertical)) >= 0; }, shot))
            << "no thumb on the " << (vertical ? "vertical" : "horizontal") << " scroll bar (" << shot << ")";
        if (vertical) {
            ASSERT_TRUE(dragIn(w, width - 7, middle, width - 7, height + 100));
        } else {
            ASSERT_TRUE(dragIn(w, middle, height - 7, width + 100, height - 7));
        }
        ASSERT_TRUE(movePointer(DefaultRootWindow(display), 1270, 1010));
    }

    /* Whether the look around a box's fill (a band `band` pixels wide outside it, on the sides asked for)
       differs from the same place in `plain`. */
    static bool lookChanged(XImage *img, XImage *plain, const FarFill &f, int band, bool allSides)
    {
        for (int y = f.top - band; y < f.bottom + band; ++y)
            for (int x = f.left - band; x < f.right + band; ++x) {
                const bool inside = x >= f.left && x < f.right && y >= f.top && y < f.bottom;
                if (inside || x < 0 || y < 0 || x >= img->width || y >= img->height)
                    continue;
                // Only above and right of the box: its cords leave below and arrive above-left.
                if (!allSides && !(y < f.top || x >= f.right))
                    continue;
                if (std::abs(luminance(XGetPixel(img, x, y)) - luminance(XGetPixel(plain, x, y))) > 40)
                    return true;
            }
        return false;
    }

    XImage *pictureNow()
    {
        XImage *img = nullptr;
        waitFor([&] { return (img = picture(w)) != nullptr; });
        return img;
    }

    static constexpr int kScrollBar = 15;

    AppSession app;
    Window w = 0;
    int top = -1, width = 0, height = 0;
    std::vector<FarFill> fills;
};

TEST_F(GuiAppWindowZoomFar, FarBoxesShowWhereTheZoomPutsThemOnceScrolledToAndTakeClicksAndTheBand)
{
    const FarFill yellowAt100 = fills[kYellow];
    const unsigned long locked = canvasColour(w, top, 20);
    ASSERT_TRUE(chooseFromMenu(w, top, kViewMenu, kEditModeRow, "app_zoom_far_view.ppm")) << app.output();
    ASSERT_TRUE(waitFor([&] { return canvasColour(w, top, 20) != locked; }))
        << "Edit Mode never unlocked the patcher; the application wrote:\n"
        << app.output();
    const unsigned long canvas = canvasColour(w, top, 20);

    // Zoom In, one step: the yellow box, in view, grows to the new size.
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard: " << keyboardHolder();
    ASSERT_TRUE(ctrlKey(XK_equal));
    const int zoomedWidth = (int)std::lround(kZoomedIn * widthOf(yellowAt100));
    const int zoomedHeight = (int)std::lround(kZoomedIn * heightOf(yellowAt100));
    auto zoomedSize = [&](const FarFill &f) {
        return f.shown && std::abs(widthOf(f) - zoomedWidth) <= 2 && std::abs(heightOf(f) - zoomedHeight) <= 2;
    };
    ASSERT_TRUE(showsWhere([&](XImage *) { return zoomedSize(fills[kYellow]); }, "app_zoom_far_zoomed.ppm"))
        << "the yellow box never grew from " << describeFill(yellowAt100) << ": "
        << describeFill(fills[kYellow]) << "\nthe application wrote:\n"
        << app.output();

    // Scrolled to the end both ways, the far boxes show at the zoomed size, the zoomed spacing apart.
    ASSERT_NO_FATAL_FAILURE(scrollToEnd(false, "app_zoom_far_hbar.ppm"));
    ASSERT_NO_FATAL_FAILURE(scrollToEnd(true, "app_zoom_far_vbar.ppm"));
    // The cord is looked for too: the picture judged below is taken once it shows.
    const int spacing = (int)std::lround(kZoomedIn * kFarSpacing);
    auto cordEnds = [&](XImage *img, const FarFill &m, const FarFill &c, int &leaving, int &arriving) {
        leaving = darkMiddle(img, m.bottom + 10, m.left, m.right, canvas);
        arriving = darkMiddle(img, c.top - 10, c.left, c.right, canvas);
        return leaving >= 0 && arriving >= 0;
    };
    int leaving = -1, arriving = -1;
    const bool placed = showsWhere(
        [&](XImage *img) {
            const FarFill &m = fills[kMagenta], &c = fills[kCyan];
            return zoomedSize(m) && zoomedSize(c) && std::abs(c.left - m.left) <= 1 &&
                   std::abs((c.top - m.top) - spacing) <= 2 && cordEnds(img, m, c, leaving, arriving);
        },
        "app_zoom_far_scrolled.ppm");
    ASSERT_TRUE(placed) << "the far boxes are not where the zoom puts them (app_zoom_far_scrolled.ppm): magenta "
                        << describeFill(fills[kMagenta]) << ", cyan " << describeFill(fills[kCyan]) << ", each "
                        << zoomedWidth << " x " << zoomedHeight << " and " << spacing
                        << " apart expected, with a cord between (seen below the one at x " << leaving
                        << ", above the other at x " << arriving << ")\nthe application wrote:\n"
                        << app.output();
    const FarFill magenta = fills[kMagenta], cyan = fills[kCyan];

    // The cord leaves the magenta box's outlet (at its bottom left, some 6 to 13 canvas pixels in) and comes
    // straight down to the cyan box's inlet: looked at ten rows clear of the boxes' edges.
    XImage *plain = pictureNow();
    ASSERT_NE(plain, nullptr);
    cordEnds(plain, magenta, cyan, leaving, arriving);
    const int outletFrom = magenta.left + (int)std::floor(4 * kZoomedIn),
              outletTo = magenta.left + (int)std::ceil(15 * kZoomedIn);
    EXPECT_TRUE(leaving >= outletFrom && leaving <= outletTo)
        << "the cord leaves the magenta box " << describeFill(magenta) << " at x " << leaving << ", not at its outlet ("
        << outletFrom << " to " << outletTo << ") (app_zoom_far_scrolled.ppm)";
    EXPECT_TRUE(arriving >= outletFrom && arriving <= outletTo)
        << "the cord reaches the cyan box " << describeFill(cyan) << " at x " << arriving << ", not at its inlet";

    // A click on the magenta box selects it; one on the empty canvas left of the boxes takes the selection.
    ASSERT_TRUE(click(w, magenta.right - 6, (magenta.top + magenta.bottom) / 2));
    ASSERT_TRUE(movePointer(DefaultRootWindow(display), 1270, 1010));
    EXPECT_TRUE(showsWhere([&](XImage *img) { return lookChanged(img, plain, magenta, 4, true); },
                           "app_zoom_far_clicked.ppm"))
        << "the click did not select the magenta box (app_zoom_far_clicked.ppm)";
    const int emptyX = magenta.left - 120, emptyY = (magenta.bottom + cyan.top) / 2;
    ASSERT_GT(emptyX, 0);
    ASSERT_TRUE(click(w, emptyX, emptyY));
    ASSERT_TRUE(movePointer(DefaultRootWindow(display), 1270, 1010));
    EXPECT_TRUE(showsWhere([&](XImage *img) { return !lookChanged(img, plain, magenta, 4, true); },
                           "app_zoom_far_deselected.ppm"))
        << "the click on the empty canvas left the magenta box selected (app_zoom_far_deselected.ppm)";

    // A band from the empty canvas below right of the cyan box to its middle selects it, and only it.
    const int bandX = cyan.right + 40, bandY = cyan.bottom + 40;
    ASSERT_LT(bandX, width - kScrollBar);
    ASSERT_LT(bandY, height - kScrollBar);
    ASSERT_TRUE(dragIn(w, bandX, bandY, (cyan.left + cyan.right) / 2 + 4, (cyan.top + cyan.bottom) / 2));
    ASSERT_TRUE(movePointer(DefaultRootWindow(display), 1270, 1010));
    EXPECT_TRUE(showsWhere([&](XImage *img) { return lookChanged(img, plain, cyan, 4, true); },
                           "app_zoom_far_band.ppm"))
        << "the band did not select the cyan box (app_zoom_far_band.ppm)";
    XImage *after = pictureNow();
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(lookChanged(after, plain, magenta, 4, false)) << "the band selected the magenta box too";
    XDestroyImage(after);
    XDestroyImage(plain);
}

} // namespace zoom_far_test
