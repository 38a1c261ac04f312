// The built application's clue window with real input, end to end: View > Clue Window opens it; the pointer
// resting on a box with an annotation shows that text in it on the background of a user's own text, and
// leaving the box empties it; the pointer resting on a row of a menu shows that command's clue on the
// background of the system's texts, and on a column header of the Watchpoint List that column's. The Clue
// and Watchpoint List windows, moved as soon as they show, stay where they were moved. The fixture "clue"
// holds "t b" at 40 40 (120 wide) annotated, and "print clued" at 220 120. Every wait is on a condition, each
// bounded; the pictures are kept in the build tree.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace app_clue_tests {
namespace {

using namespace plix_app_test;

/* What a picture of the clue window shows: the pixels of its background colour and the dark pixels (the
   text) in the rows where that background shows, which leaves out the window's menu bar. */
struct CluePicture {
    int ground = -1;
    int text = -1;
};

CluePicture cluePicture(Display *display, Window win, int r0, int g0, int b0, const std::string &shot)
{
    CluePicture out;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, win, &a))
        return out;
    XImage *img = XGetImage(display, win, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!img)
        return out;
    out.ground = out.text = 0;
    for (int y = 0; y < img->height; ++y) {
        int ground = 0, dark = 0;
        for (int x = 0; x < img->width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const int r = (int)((p >> 16) & 0xff), g = (int)((p >> 8) & 0xff), b = (int)(p & 0xff);
            ground += std::abs(r - r0) <= 6 && std::abs(g - g0) <= 6 && std::abs(b - b0) <= 6;
            dark += (r * 3 + g * 6 + b) / 10 < 90;
        }
        if (ground > img->width / 3) {
            out.ground += ground;
            out.text += dark;
        }
    }
    keepPicture(img, shot);
    XDestroyImage(img);
    return out;
}

class GuiAppWindowClue : public AppWindowTest {};

TEST_F(GuiAppWindowClue, TheClueWindowShowsTheTextOfTheBoxAndOfTheMenuCommandUnderThePointer)
{
    AppSession app;
    const std::string file = app.root() + "/clue.plixpat";
    std::filesystem::copy_file(kFixtures + "/clue.plixpat", file);
    app.start(file);
    const Window w = shownWindow("clue");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();
    int top = -1;
    ASSERT_TRUE(boxesDrawn(w, 40, 40, 56, 45, top)) << "the boxes are not drawn; the application wrote:\n"
                                                    << app.output();
    // View: Edit Mode, Presentation, Zoom In, Zoom Out, Actual Size, Show Grid, Mappings, Search, Console
    // Sidebar, Console, Clue Window, ...
    constexpr size_t kClueWindowRow = 10;
    ASSERT_TRUE(chooseFromMenu(w, top, kViewMenu, kClueWindowRow, "app_clue_viewmenu.ppm")) << app.output();
    const Window clue = shownWindow("Clue");
    ASSERT_NE(clue, 0u) << "no window titled Clue" << describeTopWindows() << "\n" << app.output();
    // Right of the patcher's window, so that neither covers the other (asked again while it settles).
    auto aside = [&] {
        int x = 0, y = 0;
        Window child = 0;
        if (XTranslateCoordinates(display, clue, DefaultRootWindow(display), 0, 0, &x, &y, &child) && x >= 700)
            return true;
        XMoveWindow(display, clue, 720, 100);
        XSync(display, False);
        return false;
    };
    ASSERT_TRUE(waitFor(aside)) << "the clue window never moved";
    // The system's background (250, 255, 206) and the user's (255, 227, 167).
    const int sys[3] = {250, 255, 206}, user[3] = {255, 227, 167};
    CluePicture seen;
    // The application may place the window once more at its own rectangle a little after showing it, under
    // the patcher's window, which then covers its text: a picture counts only when the window stood aside as
    // it was taken (before and after), else the window is moved aside again.
    auto look = [&](const int *ground) {
        if (!aside())
            return false;
        seen = cluePicture(display, clue, ground[0], ground[1], ground[2], "app_clue.ppm");
        return aside();
    };
    ASSERT_TRUE(waitFor([&] {
        return look(sys) && seen.ground > 2000 && seen.text == 0;
    })) << "the clue window is not empty on the system's background (app_clue.ppm): " << seen.ground << " "
        << seen.text << "\n" << app.output();
    // The pointer on the annotated box: its text on the user's background.
    ASSERT_TRUE(movePointer(w, 90, top + 50)) << "the pointer never reached the box";
    EXPECT_TRUE(waitFor([&] {
        return look(user) && seen.ground > 2000 && seen.text > 30;
    })) << "the box's annotation is not shown (app_clue.ppm): " << seen.ground << " " << seen.text << "\n"
        << app.output();
    // Off the box onto the empty canvas: the text goes, the colouring stays.
    ASSERT_TRUE(movePointer(w, 300, top + 220)) << "the pointer never left the box";
    EXPECT_TRUE(waitFor([&] {
        return look(user) && seen.ground > 2000 && seen.text == 0;
    })) << "the text stayed after the pointer left the box (app_clue.ppm): " << seen.ground << " " << seen.text
        << "\n" << app.output();
    // The View menu opened and the pointer resting on its Clue Window row: that command's clue.
    XImage *screen = nullptr;
    std::string why;
    const Window popup = openMenu(w, top, kViewMenu, screen, why);
    ASSERT_NE(popup, 0u) << why;
    const bool drawn = waitFor([&] { return drawnOver(popup, screen); });
    XDestroyImage(screen);
    ASSERT_TRUE(drawn) << "the menu never drew itself";
    std::vector<std::pair<int, int>> rows;
    XImage *menu = settledMenu(popup, rows);
    ASSERT_NE(menu, nullptr) << "the menu closed by itself";
    keepPicture(menu, "app_clue_menu.ppm");
    const int width = menu->width;
    XDestroyImage(menu);
    ASSERT_GT(rows.size(), kClueWindowRow) << "the menu shows " << rows.size() << " rows (app_clue_menu.ppm)";
    const int y = (rows[kClueWindowRow].first + rows[kClueWindowRow].second) / 2;
    ASSERT_TRUE(movePointer(popup, width / 3, y)) << "the pointer never reached the row";
    EXPECT_TRUE(waitFor([&] {
        return look(sys) && seen.ground > 2000 && seen.text > 30;
    })) << "the command's clue is not shown (app_clue.ppm): " << seen.ground << " " << seen.text << "\n"
        << app.output();
    tapKey(XK_Escape);
    // The pointer on a column header of the Watchpoint List: that column's clue; off the list, none.
    ASSERT_TRUE(waitFor([&] { return popups(16).empty(); })) << "the menu stayed open";
    ASSERT_TRUE(movePointer(w, 300, top + 220)) << "the pointer never reached the canvas";
    ASSERT_TRUE(waitFor([&] {
        return look(sys) && seen.ground > 2000 && seen.text == 0;
    })) << "the command's clue stayed after the menu closed (app_clue.ppm)\n" << app.output();
    constexpr size_t kWatchpointListRow = 16;
    ASSERT_TRUE(chooseFromMenu(w, top, kViewMenu, kWatchpointListRow, "app_clue_viewmenu2.ppm")) << app.output();
    const Window list = shownWindow("Watchpoints");
    ASSERT_NE(list, 0u) << "no window titled Watchpoints" << describeTopWindows() << "\n" << app.output();
    ASSERT_TRUE(waitFor([&] {
        int x = 0, y = 0;
        Window child = 0;
        if (XTranslateCoordinates(display, list, DefaultRootWindow(display), 0, 0, &x, &y, &child) && y >= 500)
            return true;
        XMoveWindow(display, list, 120, 520);
        XSync(display, False);
        return false;
    })) << "the list never moved";
    // The header: the first light row below the list's grey menu bar, at its left edge where no title is
    // drawn; the "Count" column from 22 + 50 + 75 + 75 + 75 = 297 to 357.
    int headerY = -1;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(list);
        if (!img)
            return false;
        bool bar = false;
        for (int y = 0; y < img->height && headerY < 0; ++y) {
            const bool light = luminance(XGetPixel(img, 4, y)) > 215;
            if (!light)
                bar = true;
            else if (bar)
                headerY = y + 10;
        }
        keepPicture(img, "app_clue_list.ppm");
        XDestroyImage(img);
        return headerY > 0;
    })) << "no header found in the list (app_clue_list.ppm)";
    ASSERT_TRUE(movePointer(list, 320, headerY)) << "the pointer never reached the header";
    EXPECT_TRUE(waitFor([&] {
        return look(sys) && seen.ground > 2000 && seen.text > 30;
    })) << "the column's clue is not shown (app_clue.ppm): " << seen.ground << " " << seen.text << "\n"
        << app.output();
    ASSERT_TRUE(movePointer(w, 300, top + 220)) << "the pointer never left the list";
    EXPECT_TRUE(waitFor([&] {
        return look(sys) && seen.ground > 2000 && seen.text == 0;
    })) << "the column's clue stayed after the pointer left (app_clue.ppm)\n" << app.output();
}


// A window opened from the View menu and moved at once stays where it was moved: the application does not put
// it back at its own rectangle a little later. Each window is moved by an X request as soon as it shows, and
// watched for 400 ms after it got there.
TEST_F(GuiAppWindowClue, AWindowOpenedFromTheViewMenuAndMovedAtOnceStaysWhereItWasMoved)
{
    AppSession app;
    const std::string file = app.root() + "/clue.plixpat";
    std::filesystem::copy_file(kFixtures + "/clue.plixpat", file);
    app.start(file);
    const Window w = shownWindow("clue");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();
    int top = -1;
    ASSERT_TRUE(boxesDrawn(w, 40, 40, 56, 45, top)) << "the boxes are not drawn; the application wrote:\n"
                                                    << app.output();
    // View: ... Console, Clue Window (10), ... Watchpoints, Watchpoint List (16).
    const struct {
        size_t row;
        const char *title;
        int x, y;
    } windows[] = {{10, "Clue", 700, 80}, {16, "Watchpoints", 150, 480}};
    for (const auto &c : windows) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(chooseFromMenu(w, top, kViewMenu, c.row, std::string("app_clue_move_menu.ppm"))) << app.output();
        const Window win = shownWindow(c.title);
        ASSERT_NE(win, 0u) << "no window titled " << c.title << describeTopWindows() << "\n" << app.output();
        XMoveWindow(display, win, c.x, c.y);
        XSync(display, False);
        auto where = [&](int &x, int &y) {
            Window child = 0;
            return XTranslateCoordinates(display, win, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
        };
        // Where the move put it: the client's place within the manager's frame, a few pixels off the request.
        int x0 = 0, y0 = 0;
        ASSERT_TRUE(waitFor([&] {
            return where(x0, y0) && std::abs(x0 - c.x) <= 40 && std::abs(y0 - c.y) <= 40;
        }, 10)) << "the window never went to " << c.x << "," << c.y << " (it is at " << x0 << "," << y0 << ")\n"
                << journal;
        const auto moved = std::chrono::steady_clock::now();
        int x = x0, y = y0;
        while (std::chrono::steady_clock::now() - moved < std::chrono::milliseconds(400)) {
            takeEvents();
            ASSERT_TRUE(where(x, y)) << "the window went away";
            ASSERT_TRUE(x == x0 && y == y0) << "the window went back from " << x0 << "," << y0 << " to " << x << ","
                                            << y << " "
                                            << std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now() - moved).count()
                                            << " ms after it was moved\n" << app.output();
            usleep(5000);
        }
    }
}

} // namespace
} // namespace app_clue_tests
