// The built application with real input, end to end, on the mouse over a box: the circle menu opened from
// the button at a box's left edge shows the text of every entry, and its "Duplicate" makes a copy 15 right
// and 15 down; an Alt-drag of a box leaves it in place and moves a copy. After each the patcher is saved (a
// small patcher handed to the running application sends it "write") and the file equals the expected
// fixture. Every wait is on a condition (window shown, picture changed, file written), bounded by a minute.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

namespace app_boxmenu_tests {
namespace {

using namespace plix_app_test;

/* The application on keys_edit.plixpat ("t b" at 40 40, 80 x 22), its window found, its boxes drawn and its
   view unlocked. */
class GuiAppWindowBoxMouse : public KeysEditWindowTest {
protected:
    /* Pixels of the canvas rectangle (canvas coordinates) that differ between two pictures of the window. */
    long differing(XImage *a, XImage *b, int x0, int y0, int x1, int y1)
    {
        long n = 0;
        for (int y = top + y0; y <= top + y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (x < a->width && y < a->height && x < b->width && y < b->height && XGetPixel(a, x, y) != XGetPixel(b, x, y))
                    n++;
        return n;
    }
};

// The circle menu of an object box: a header (the box's class), then Reference, Cut, Copy, Duplicate, Clear,
// Bring to Front, Send to Back and Fix Width (separators are no rows).
const size_t kCircleMenuRows = 9, kDuplicateRow = 4;

TEST_F(GuiAppWindowBoxMouse, TheCircleMenuShowsEveryEntryAndItsDuplicateSavesACopyFifteenRightAndDown)
{
    open();
    if (HasFatalFailure())
        return;
    // The window takes the keyboard, as a user's click on its empty canvas gives it (the patcher handed over
    // to unlock it opened a window of its own); a menu closes itself when its application loses the keyboard.
    pointerTo(300, 200);
    button(true);
    button(false);
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    // The pointer to the middle of the box's left edge: the menu button shows there.
    XImage *plain = nullptr;
    ASSERT_TRUE(waitFor([&] { return (plain = picture(w)) != nullptr; }));
    pointerTo(42, 51);
    pointerTo(43, 51);
    const bool buttonShown = waitFor([&] {
        XImage *now = picture(w);
        if (!now)
            return false;
        const bool shown = differing(plain, now, 36, 42, 50, 60) > 10;
        if (shown)
            keepPicture(now, "app_boxmenu_button.ppm");
        XDestroyImage(now);
        return shown;
    });
    XDestroyImage(plain);
    ASSERT_TRUE(buttonShown) << "no menu button at the box's left edge; the application wrote:\n" << app.output();

    const std::set<Window> before = popups();
    XImage *screen = screenWithoutLastPopup();
    ASSERT_NE(screen, nullptr);
    button(true);
    button(false);
    Window popup = 0;
    const bool up = waitFor([&] {
        for (Window p : popups())
            if (!before.count(p))
                popup = p;
        return popup != 0;
    });
    const auto seen = std::chrono::steady_clock::now();
    if (!up)
        XDestroyImage(screen);
    ASSERT_TRUE(up) << "no circle menu opened" << describeTopWindows() << "\n" << app.output();
    // Every entry draws its text: the picture shows a row of text for each (an entry drawn in the colour of
    // the ground would leave its row empty).
    size_t rows = 0;
    const bool allRows = waitFor([&] {
        if (!drawnOver(popup, screen))
            return false;
        XImage *img = picture(popup);
        if (!img)
            return false;
        rows = menuRows(img).size();
        keepPicture(img, "app_boxmenu_circle_drawn.ppm");
        XDestroyImage(img);
        return rows == kCircleMenuRows;
    });
    if (!allRows)
        XDestroyImage(screen);
    ASSERT_TRUE(allRows) << "the circle menu shows " << rows << " rows of text, not " << kCircleMenuRows
                         << " (app_boxmenu_circle_drawn.ppm)";
    // The menu opens centred on the pointer, over its own Duplicate row, which it shows highlighted: the
    // pointer goes to the Reference row first, so that choosing Duplicate is a move onto it as for any row.
    {
        XImage *img = picture(popup);
        ASSERT_NE(img, nullptr);
        const auto textRows = menuRows(img);
        const int width = img->width;
        XDestroyImage(img);
        ASSERT_EQ(textRows.size(), kCircleMenuRows);
        ASSERT_TRUE(movePointer(popup, width / 3, (textRows[1].first + textRows[1].second) / 2));
        const int dupY = (textRows[kDuplicateRow].first + textRows[kDuplicateRow].second) / 2;
        const int plainY = (textRows.back().first + textRows.back().second) / 2;
        ASSERT_TRUE(waitFor([&] {
            XImage *now = picture(popup);
            if (!now)
                return false;
            const bool plainAgain = XGetPixel(now, width - 6, dupY) == XGetPixel(now, width - 6, plainY);
            XDestroyImage(now);
            return plainAgain;
        })) << "the Duplicate row stays highlighted with the pointer on another row";
    }
    bool closedByItself = false;
    const ::testing::AssertionResult chosen =
        chooseRowOfPopup(popup, screen, seen, kDuplicateRow, "app_boxmenu_circle.ppm", closedByItself);
    XDestroyImage(screen);
    ASSERT_TRUE(chosen) << app.output();
    ASSERT_TRUE(savedAs("keys_edit_circle_duplicated.plixpat")) << "after Duplicate:\n" << readFile(file) << app.output();
}

// The drag runs ahead of the application: the button is up on the server before the copy, made while the
// first motion is handled, is moved by the motions still queued, which must keep the button they were made with.
TEST_F(GuiAppWindowBoxMouse, AnAltDragLeavesTheBoxInPlaceAndMovesACopy)
{
    open();
    if (HasFatalFailure())
        return;
    pointerTo(300, 200);
    button(true);
    button(false);
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    // "t b" pressed with Alt held and dragged 30 right and 34 down, in steps: the copy ends clear of the reach
    // of the original's edges, so where it lands is the drag's alone, not a snap's.
    pointerTo(100, 51);
    modifier(XK_Alt_L, true);
    button(true);
    for (int i = 1; i <= 6; ++i)
        pointerTo(100 + 30 * i / 6, 51 + 34 * i / 6);
    button(false);
    modifier(XK_Alt_L, false);
    ASSERT_TRUE(savedAs("keys_edit_alt_dragged.plixpat")) << "after the Alt-drag:\n" << readFile(file) << app.output();
}

} // namespace
} // namespace app_boxmenu_tests
