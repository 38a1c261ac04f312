// The built application with real input, end to end: a subpatcher opened by double-clicking its box, and a
// double click on the inlet box inside it, which brings the parent forward with the subpatcher's box
// highlighted; then the parent, which also holds an embedded patcher box with its own view settings, saves
// itself (a second launch hands over a patcher whose loadbang sends "write" to it) and the file keeps the
// embedded box's settings and contents. Every wait is on a condition, each bounded by a minute.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace app_subpatcher_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowSubpatcher : public AppWindowTest {
protected:
    void pointerTo(Window w, int x, int y)
    {
        ASSERT_TRUE(movePointer(w, x, y)) << "the pointer never reached " << x << "," << y;
    }
    /* The canvas's top in the window once the box at (x, y) of the canvas is drawn: its corner, width by
       height of it, shows strong contrast. */
    int drawnTop(Window w, int x, int y, int width, int height, const std::string &what, AppSession &app)
    {
        int top = -1;
        XImage *last = nullptr;
        const bool drawn = waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            if (last)
                XDestroyImage(last);
            last = img;
            top = pictureCanvasTop(img);
            return top >= 0 && pictureContrast(img, x, top + y, x + width, top + y + height) >= 60;
        });
        if (last) {
            if (!drawn)
                keepPicture(last, "app_subpatcher_drawn.ppm");
            XDestroyImage(last);
        }
        EXPECT_TRUE(drawn) << what << " is not drawn (picture: app_subpatcher_drawn.ppm); the application wrote:\n"
                           << app.output();
        return drawn ? top : -1;
    }
};

/* The numbers of the array under key in the first box entry of that class in the file's text. */
std::vector<double> entryArray(const std::string &text, const std::string &cls, const std::string &key)
{
    const std::string s = withoutSpace(text);
    const size_t at = s.find("\"plixclass\":\"" + cls + "\"");
    std::vector<double> v;
    if (at == std::string::npos)
        return v;
    // The entry's keys lie around its class: look from the entry's opening brace.
    const size_t open = s.rfind("{\"box\":{", at);
    size_t k = s.find("\"" + key + "\":", open == std::string::npos ? 0 : open);
    if (k == std::string::npos)
        return v;
    k += key.size() + 3;
    const bool array = s[k] == '[';
    const char *p = s.c_str() + k + (array ? 1 : 0);
    for (;;) {
        char *end = nullptr;
        const double d = std::strtod(p, &end);
        if (end == p)
            break;
        v.push_back(d);
        if (!array || *end != ',')
            break;
        p = end + 1;
    }
    return v;
}

TEST_F(GuiAppWindowSubpatcher, ADoubleClickOnAnInletBoxShowsItsSubpatcherBoxAndTheEmbeddedBoxIsSaved)
{
    AppSession app;
    const std::string file = app.root() + "/subpatcher_tinge.plixpat";
    std::filesystem::copy_file(kFixtures + "/subpatcher_tinge.plixpat", file);
    app.start(file);

    Window w = shownWindow("subpatcher_tinge");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();
    // The subpatcher's box "p inner" at 40 60, 100 by 22.
    const int top = drawnTop(w, 40, 60, 20, 12, "the subpatcher's box", app);
    ASSERT_GE(top, 0);

    // A double click on the box of a locked patcher opens the subpatcher in a window of its own.
    ASSERT_TRUE(doubleClickAt(w, 90, top + 71));
    Window sub = 0;
    ASSERT_TRUE(waitFor([&] {
        sub = findByTitle(DefaultRootWindow(display), "[inner]");
        return sub != 0 && viewable(sub);
    })) << "the subpatcher did not open; windows named" << titles(DefaultRootWindow(display)) << "\nthe application wrote:\n" << app.output();
    // Its inlet box at 40 40, 30 by 30.
    const int subTop = drawnTop(sub, 40, 40, 29, 29, "the inlet box", app);
    ASSERT_GE(subTop, 0);

    // The ground just left of the subpatcher's box in the parent, before anything is highlighted there.
    unsigned long ground = 0;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        ground = XGetPixel(img, 37, top + 71);
        XDestroyImage(img);
        return true;
    }));

    // A double click on the inlet box brings the parent forward with the subpatcher's box tinted: the tint
    // spreads a few pixels around the box, over the ground beside it, and is blue.
    ASSERT_TRUE(doubleClickAt(sub, 55, subTop + 55));
    XImage *seen = nullptr;
    const bool tinted = waitFor([&] {
        if (seen)
            XDestroyImage(seen);
        seen = picture(w);
        if (!seen)
            return false;
        const unsigned long px = XGetPixel(seen, 37, top + 71);
        const int r = (int)((px >> 16) & 0xff), b = (int)(px & 0xff);
        return px != ground && b > r + 20;
    });
    if (seen) {
        if (!tinted)
            keepPicture(seen, "app_subpatcher_tinge.ppm");
        XDestroyImage(seen);
    }
    ASSERT_TRUE(tinted) << "the subpatcher's box was not highlighted in the parent (picture: "
                        << "app_subpatcher_tinge.ppm); the application wrote:\n" << app.output();

    // Saved: the embedded box keeps its view settings and its contents.
    ASSERT_TRUE(app.handOver(kFixtures + "/subpatcher_tinge_save.plixpat")) << app.output();
    std::string text;
    ASSERT_TRUE(waitFor([&] {
        text = readFile(file);
        return text.find("viewvisibility") != std::string::npos;
    })) << "the patcher was not saved with the embedded view's settings; the application wrote:\n" << app.output();
    EXPECT_EQ(entryArray(text, "bpatcher", "offset"), (std::vector<double>{5, 6})) << text;
    EXPECT_EQ(entryArray(text, "bpatcher", "border"), (std::vector<double>{1})) << text;
    EXPECT_EQ(entryArray(text, "bpatcher", "viewvisibility"), (std::vector<double>{1})) << text;
    EXPECT_EQ(entryArray(text, "bpatcher", "patching_rect"), (std::vector<double>{200, 60, 160, 100})) << text;
    // One inlet box in the subpatcher, one in the embedded patcher.
    const std::string flat = withoutSpace(text), inlet = "\"plixclass\":\"inlet\"";
    int inlets = 0;
    for (size_t at = flat.find(inlet); at != std::string::npos; at = flat.find(inlet, at + 1))
        inlets++;
    EXPECT_EQ(inlets, 2) << "the embedded patcher's contents are not in the file:\n" << text;
}

} // namespace
} // namespace app_subpatcher_tests
