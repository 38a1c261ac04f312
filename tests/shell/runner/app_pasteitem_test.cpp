// The Edit menu's Paste item in the built application, with real input: opened with the mouse in an unlocked
// patcher while the clipboard holds nothing to paste, Paste is drawn greyed (its text faint beside Select
// All's); after Select All and Copy from the same menu it is drawn enabled. Every wait is on a condition,
// bounded by a minute; the pictures of the menus are kept in the build tree.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace app_pasteitem_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowPasteItem : public AppWindowTest {
protected:
    /* Opens the index-th menu, reads its row contrasts (when asked) and chooses its row-th row with the mouse
       (a menu opened from the bar closes by a choice). Under load a menu now and then closes by itself before
       a row is pressed (as the other menu tests see): it is opened again then, as a user would, at most three
       times. */
    ::testing::AssertionResult choose(Window w, int top, size_t index, size_t row, const std::string &shot,
                                      std::vector<int> *contrast = nullptr)
    {
        ::testing::AssertionResult result = ::testing::AssertionFailure();
        for (int attempt = 0; attempt < 3; ++attempt) {
            bool closedByItself = false;
            result = chooseOnce(w, top, index, row, shot, contrast, closedByItself);
            if (result || !closedByItself)
                break;
            // Off the bar, whose title under the pointer stays highlighted, onto an empty place of the canvas.
            if (!movePointer(w, 300, top + 150))
                return ::testing::AssertionFailure() << "the pointer never left the menu bar";
        }
        return result;
    }
    ::testing::AssertionResult chooseOnce(Window w, int top, size_t index, size_t row, const std::string &shot,
                                          std::vector<int> *contrast, bool &closedByItself)
    {
        std::string why;
        const Window popup = openMenu(w, top, index, screen, why);
        if (!popup)
            return ::testing::AssertionFailure() << why;
        const auto seen = std::chrono::steady_clock::now();
        ::testing::AssertionResult chosen = ::testing::AssertionSuccess();
        if (contrast) {
            *contrast = menuRowContrasts(popup, screen, shot);
            closedByItself = !viewable(popup);
            if (contrast->size() <= kSelectAllRow)
                chosen = ::testing::AssertionFailure() << "the menu shows " << contrast->size() << " rows (" << shot
                                                       << ")";
        }
        if (chosen)
            chosen = chooseRowOfPopup(popup, screen, seen, row, contrast ? "chosen_" + shot : shot, closedByItself);
        XDestroyImage(screen);
        screen = nullptr;
        return chosen;
    }

    XImage *screen = nullptr;   // the screen before the menu being opened showed
};

TEST_F(GuiAppWindowPasteItem, PasteIsGreyedWithNothingToPasteAndEnabledAfterCopy)
{
    AppSession app;
    const std::string file = app.root() + "/pasteitem.plixpat";
    std::filesystem::copy_file(kFixtures + "/menu_edit.plixpat", file);
    app.start(file);
    Window w = shownWindow("pasteitem");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();
    int top = -1;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        top = pictureCanvasTop(img);
        const bool shown = top > 8 && pictureContrast(img, 40, top + 40, 56, top + 45) >= 60;
        XDestroyImage(img);
        return shown;
    })) << app.output();

    // Unlocked with the keyboard (Edit Mode), so that Select All is on: the row every other row is measured
    // against.
    const unsigned long lockedColour = canvasColour(w, top);
    ASSERT_TRUE(movePointer(w, 300, top + 150));
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    ASSERT_TRUE(ctrlKey(XK_e));
    ASSERT_TRUE(waitFor([&] { return canvasColour(w, top) != lockedColour; }))
        << "the canvas never took its editing colour; it wrote:\n" << app.output();

    // Nothing on the clipboard (the display is the test's own): Paste greyed, as Copy is with nothing selected.
    // Select All is chosen from the menu read.
    std::vector<int> before;
    ASSERT_TRUE(choose(w, top, kEditMenu, kSelectAllRow, "app_pasteitem_empty.ppm", &before)) << app.output();
    // (A greyed row is drawn at a third of the opacity: about half the contrast of an enabled one.)
    EXPECT_LT(before[kPasteRow] * 10, before[kSelectAllRow] * 7) << "Paste is not greyed (app_pasteitem_empty.ppm)";
    EXPECT_LT(before[kCopyRow] * 10, before[kSelectAllRow] * 7) << "Copy is not greyed (app_pasteitem_empty.ppm)";

    // Copy, from the menu.
    ASSERT_TRUE(choose(w, top, kEditMenu, kCopyRow, "app_pasteitem_copy.ppm")) << app.output();

    // Select All chosen again from the menu read changes nothing.
    std::vector<int> after;
    ASSERT_TRUE(choose(w, top, kEditMenu, kSelectAllRow, "app_pasteitem_copied.ppm", &after)) << app.output();
    EXPECT_GT(after[kPasteRow] * 5, after[kSelectAllRow] * 4) << "Paste is greyed after Copy (app_pasteitem_copied.ppm)";

    // Saved and quit with the keyboard: nothing asks, nothing is left running.
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    std::filesystem::remove(file);
    ASSERT_TRUE(ctrlKey(XK_s));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(file); })) << "not saved; it wrote:\n" << app.output();
    ASSERT_TRUE(ctrlKey(XK_q));
    EXPECT_EQ(app.waitForExit(), 0) << app.output();
}

} // namespace
} // namespace app_pasteitem_tests
