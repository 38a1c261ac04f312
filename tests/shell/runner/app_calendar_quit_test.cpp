// The built application quit with SIGTERM while the calendar popup shrinks away: the popup is opened by its
// toolbar button with a real click, closed by a second one, and the quit request arrives during the 500 ms
// the popup takes to go. The application runs its shutdown to the end and exits 0.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

namespace app_calendar_quit_tests {
namespace {

using namespace plix_app_test;

const std::string kLastStep = "shutdown step machoglue_close";

const int kQuitBoundMs = 10000;

class GuiAppWindowCalendarQuit : public AppWindowTest {
protected:
    /* The calendar button: the toolbar's last item (the fixture adds it after the others), at the bottom of
       the window. Its centre in the window, false when the toolbar shows nothing there. */
    bool calendarButton(Window w, int &x, int &y)
    {
        XImage *img = picture(w);
        if (!img)
            return false;
        const unsigned long ground = XGetPixel(img, img->width - 4, img->height - 17);
        int right = -1, top = img->height, bottom = -1;
        for (int py = img->height - 34; py < img->height; ++py)
            for (int px = 0; px < img->width; ++px)
                if (std::abs(luminance(XGetPixel(img, px, py)) - luminance(ground)) > 80) {
                    right = std::max(right, px);
                    top = std::min(top, py);
                    bottom = std::max(bottom, py);
                }
        keepPicture(img, "calendar_quit_window.ppm");
        XDestroyImage(img);
        if (right < 0)
            return false;
        x = right - 8;
        y = (top + bottom) / 2;
        return true;
    }
    /* The shown windows of the popup's size once grown (240 by 270), at any depth under the root (a window
       manager may frame it). */
    int popupsShown()
    {
        int count = 0;
        std::function<void(Window, int)> walk = [&](Window at, int depth) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(display, at, &root, &parent, &children, &n))
                return;
            for (unsigned int i = 0; i < n; ++i) {
                XWindowAttributes a;
                if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
                    continue;
                if (a.width == 240 && a.height == 270)
                    ++count;
                else if (depth < 3)
                    walk(children[i], depth + 1);
            }
            if (children)
                XFree(children);
        };
        walk(DefaultRootWindow(display), 0);
        return count;
    }
};

TEST_F(GuiAppWindowCalendarQuit, QuittingWhileThePopupShrinksAwayRunsTheShutdownToTheEnd)
{
    AppSession app;
    app.setEnv("PLIX_STARTUP_TRACE", "1");
    const Window w = startOnFixture(app, "calendar_button");
    ASSERT_NE(w, 0u) << "the application wrote:\n" << app.output();
    const std::string output = app.root() + "/output.txt";
    ASSERT_TRUE(waitFor([&] { return readFile(output).find("first pump run") != std::string::npos; }))
        << "the message loop never ran; the application wrote:\n" << app.output();
    // The button's place once the toolbar is drawn whole: the same in two pictures in a row (under load a
    // picture can catch the toolbar half drawn, and its rightmost mark is then something else).
    int x = -1, y = -1;
    ASSERT_TRUE(waitFor([&] {
        int nx = 0, ny = 0;
        if (!calendarButton(w, nx, ny))
            return false;
        const bool same = nx == x && ny == y;
        x = nx;
        y = ny;
        return same;
    })) << "no calendar button on the toolbar";
    ASSERT_TRUE(click(w, x, y));
    ASSERT_TRUE(waitFor([&] { return popupsShown() == 1; })) << "the popup never showed, grown";
    // The button again: the popup shrinks away for 500 ms, and the quit request comes in the meantime.
    ASSERT_TRUE(click(w, x, y));
    ASSERT_TRUE(waitFor([&] { return popupsShown() == 0; }, 5)) << "the popup never began to close";
    kill(app.pid(), SIGTERM);
    const int status = app.waitForExit(kQuitBoundMs);
    EXPECT_EQ(status, 0) << (status == -1 ? "ended by a signal" : status == -2 ? "still running" : "") << "\n"
                         << app.stacksAtTimeout() << "\nthe application wrote:\n" << app.output();
    EXPECT_NE(app.output().find(kLastStep), std::string::npos)
        << "the shutdown did not run to its end; the application wrote:\n" << app.output();
}

} // namespace
} // namespace app_calendar_quit_tests
