// The built application on screen, end to end: started on a fixture patcher with a display and a window
// manager, it opens the patcher in a window titled after the file, its canvas as large as the file's
// rectangle, with the boxes drawn where the file puts them; closing the window from the window manager takes
// it away, and with its last window gone the application ends by itself, cleanly. The screenshot is kept in
// the build tree.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <filesystem>
#include <string>
#include <utility>

namespace app_window_tests {
namespace {

using namespace plix_app_test;

const std::string kWindowBoxesFixture = std::string(PLIX_TEST_APP_FIXTURES) + "/window_boxes.plixpat";

/* The application on the fixture, started with the test. */
class GuiAppWindow : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        if (!HasFatalFailure())
            app.start(kWindowBoxesFixture);
    }
    AppSession app;
};

TEST_F(GuiAppWindow, APatcherFileOpensInAWindowWithItsBoxesDrawnAndTheWindowCloses)
{
    Window w = shownWindow("window_boxes");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output() << "\n" << app.threadStacks();
    // Where the file puts it, inside the window manager's frame, from the moment it shows: a window placed
    // before the frame's size was known used to land a frame's border and title lower, or to jump there a
    // moment later, away from a click made meanwhile. (The file's rectangle is the canvas's: the window's
    // top is the menu bar's height above it, checked once the picture shows where the canvas starts.)
    auto place = [&] {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return std::make_pair(x, y);
    };
    const std::pair<int, int> shown = place();

    // Its canvas as large as the file's rectangle, the menu bar above it. The window is first mapped at that
    // size and then briefly made a pixel wider and back when its size limits are sent to the window manager
    // (PlixTopLevelWindow's pushSizeHints): the size is read once that is over.
    XWindowAttributes a;
    waitFor([&] { return XGetWindowAttributes(display, w, &a) && a.width == 420 && a.height > 300; });
    ASSERT_TRUE(XGetWindowAttributes(display, w, &a));
    EXPECT_EQ(a.width, 420);
    EXPECT_EQ(place(), shown) << "the window moved once its size limits were sent";

    // Each box's inlet shows where the file puts the box; the empty canvas between the boxes is plain. The
    // canvas starts below what the window shows above it (its top edge is the first row of canvas colour).
    struct Box {
        int x, y;
    } boxes[] = {{40, 40}, {220, 180}};
    XImage *img = nullptr;
    int top = -1;
    const bool drawn = waitFor([&] {
        if (img)
            XDestroyImage(img);
        img = nullptr;
        // Taken at the window's size now: asked for a larger area than the window has, the server refuses.
        if (!XGetWindowAttributes(display, w, &a))
            return false;
        img = XGetImage(display, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
        if (!img)
            return false;
        const unsigned long canvasColour = XGetPixel(img, a.width / 2, a.height - 2);
        top = -1;
        // The first row that is canvas at its middle and at its left edge: the menu bar above it has light
        // text on a darker ground, so one column alone could take a letter of a menu title for the canvas.
        for (int y = 0; y < a.height && top < 0; ++y)
            if (XGetPixel(img, a.width / 2, y) == canvasColour && XGetPixel(img, 2, y) == canvasColour)
                top = y;
        if (top < 0)
            return false;
        for (const Box &b : boxes)
            if (pictureContrast(img, b.x, top + b.y, b.x + 16, top + b.y + 5) < 60)
                return false;
        return true;
    });
    ASSERT_NE(img, nullptr);
    keepPicture(img, "app_window_boxes.ppm");
    EXPECT_TRUE(drawn) << "the boxes are not drawn at their places (picture: app_window_boxes.ppm)";
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 60) << "the canvas starts too low";
    EXPECT_EQ(a.height - top, 300) << "the canvas is not as tall as the file's rectangle";
    EXPECT_EQ(shown, std::make_pair(120, 90 - top)) << "where the window showed (its canvas at the file's place)";
    EXPECT_LT(pictureContrast(img, 300, top + 40, 380, top + 80), 20) << "the empty canvas is not plain";
    // Nothing is drawn where no box or cord is: a box moved by the canvas's offset would show here.
    EXPECT_LT(pictureContrast(img, 40, top + 200, 56, top + 205), 20);
    // The cord runs from the first box's outlet down to the second box's inlet: it crosses the column
    // halfway between them, and only in its middle rows. Its grey (0.65 at 0.9) over the global style's canvas
    // (0.88) is about 50 levels darker: well above the plain canvas's 20.
    EXPECT_GE(pictureContrast(img, 140, top + 90, 142, top + 150), 40) << "the cord is not drawn";
    EXPECT_LT(pictureContrast(img, 140, top + 160, 142, top + 200), 20);
    XDestroyImage(img);

    // Closed from the window manager: the window goes, and with it, the last one, the application.
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)del;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &e);
    XFlush(display);
    const bool gone =
        waitFor([&] { return findByTitle(DefaultRootWindow(display), "window_boxes") == 0 || !viewable(w); });
    // (What is streamed after a check is worked out only when the check fails.)
    EXPECT_TRUE(gone) << "the window stays after the window manager's close; the application wrote:\n"
                      << app.output() << "\n" << app.threadStacks();
    const int status = app.waitForExit();
    EXPECT_EQ(status, 0) << "the application did not end cleanly with its last window (-1: a signal ended it, "
                            "-2: it did not end in a minute); it wrote:\n"
                         << app.output() << "\n" << app.stacksAtTimeout();
}

} // namespace
} // namespace app_window_tests
