// The built application keeps a patcher's window where its file says: opened on a file whose "rect" is
// known, the canvas lands on the screen at that rectangle (the window's own menu bar above it), and saved
// unchanged the file gets the same "rect" back. Moved and resized through the window manager, the next save
// holds the canvas's new place and size. Saves are handed over (a small patcher whose loadbang sends "write");
// every wait is on a condition, each bounded by a minute.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace app_windowrect_tests {
namespace {

using namespace plix_app_test;

using Rect = std::array<double, 4>;

/* The four numbers of the file's patcher "rect" (the first "rect" key: the patcher's own comes before its
   boxes); false when the file has none or it cannot be read. */
bool fileRect(const std::string &path, Rect &out)
{
    const std::string text = normalised(path);
    const std::string key = "\"rect\":[";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return false;
    const char *p = text.c_str() + at + key.size();
    for (double &v : out) {
        char *end = nullptr;
        v = std::strtod(p, &end);
        if (end == p)
            return false;
        p = end;
        if (*p == ',')
            ++p;
    }
    return *p == ']';
}

std::string describe(const Rect &r)
{
    return std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " +
           std::to_string(r[3]);
}

class GuiAppWindowRect : public AppWindowTest {
protected:
    void open()
    {
        file = app.root() + "/window_rect.plixpat";
        std::filesystem::copy_file(kFixtures + "/window_rect.plixpat", file);
        app.start(file);
        ASSERT_TRUE(waitFor([&] {
            w = findByTitle(DefaultRootWindow(display), "window_rect");
            return w != 0 && viewable(w);
        })) << "no window titled after the file; the application wrote:\n" << app.output();
        ASSERT_TRUE(waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            top = pictureCanvasTop(img);
            const bool drawn = top >= 0 && pictureContrast(img, 30, top + 30, 120, top + 45) >= 60;
            if (!drawn)
                keepPicture(img, "app_windowrect_opened.ppm");
            XDestroyImage(img);
            return drawn;
        })) << "the boxes are not drawn (picture: app_windowrect_opened.ppm, canvas top " << top
            << "); the application wrote:\n" << app.output();
    }
    /* The canvas on the screen: its top-left corner at the first canvas row of the window, its size the rest
       of the window. */
    Rect canvasOnScreen()
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, top, &rx, &ry, &child);
        XWindowAttributes a;
        XGetWindowAttributes(display, w, &a);
        return {(double)rx, (double)ry, (double)a.width, (double)(a.height - top)};
    }
    /* Saves (handing the saving patcher over) until the file's "rect" is the one wanted; the file is removed
       first, so what is read is a save's. False when a minute passes without it; got is what was read last. */
    bool savedRect(const Rect &want, Rect &got)
    {
        std::filesystem::remove(file);
        got = {-1, -1, -1, -1};
        return waitFor([&] {
            if (!app.handOver(kFixtures + "/cord_drag_save.plixpat"))
                return false;
            return std::filesystem::exists(file) && fileRect(file, got) && got == want;
        });
    }

    AppSession app;
    std::string file;
    Window w = 0;
    int top = -1;
};

TEST_F(GuiAppWindowRect, TheFilesRectangleIsWhereTheCanvasLandsAndIsSavedBackThenFollowsTheWindowManager)
{
    open();
    if (HasFatalFailure())
        return;
    const Rect fromFile = {150, 110, 380, 260};
    // The window settles at its place (its size limits are sent once it is shown, a pixel wider and back).
    Rect shown{};
    EXPECT_TRUE(waitFor([&] { return (shown = canvasOnScreen()) == fromFile; }))
        << "the canvas is at " << describe(shown) << ", the file says " << describe(fromFile);

    Rect saved{};
    EXPECT_TRUE(savedRect(fromFile, saved)) << "saved unchanged, the file's rect became " << describe(saved)
                                            << "; the application wrote:\n" << app.output();

    // Moved and resized by the window manager: the whole window, its menu bar above the canvas included.
    XMoveResizeWindow(display, w, 230, 170, 500, (unsigned)(top + 280));
    XSync(display, False);
    const Rect moved = {230, 170 + (double)top, 500, 280};
    EXPECT_TRUE(waitFor([&] { return (shown = canvasOnScreen()) == moved; }))
        << "the window manager left the canvas at " << describe(shown);
    EXPECT_TRUE(savedRect(moved, saved)) << "after the move the file's rect became " << describe(saved)
                                         << "; the application wrote:\n" << app.output();
}

} // namespace
} // namespace app_windowrect_tests
