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

namespace {

using namespace plix_app_test;

// The Edit menu's rows in the interface file's order: Undo, Redo, Cut, Copy, Copy Compressed, Paste, Paste
// Replace, Paste From, Clear, Duplicate, Select All ...
const size_t kEditMenu = 1;
const size_t kCopyRow = 3, kPasteRow = 5, kSelectAllRow = 10;

class GuiAppWindowPasteItem : public AppWindowTest {
protected:
    bool click(Window w, int x, int y) { return movePointer(w, x, y) && setButton(true) && setButton(false); }

    unsigned long canvasColour(Window w, int top)
    {
        XImage *img = nullptr;
        if (!waitFor([&] { return (img = picture(w)) != nullptr; }))
            return 0;
        const unsigned long px = XGetPixel(img, 300, top + 60);
        XDestroyImage(img);
        return px;
    }

    /* The titles of the menu bar as runs of columns with text, left to right. */
    std::vector<std::pair<int, int>> menuTitles(XImage *img, int barHeight)
    {
        const unsigned long ground = XGetPixel(img, 1, 1);
        std::vector<bool> marked((size_t)img->width, false);
        for (int x = 0; x < img->width - 6; ++x)
            for (int y = 2; y < barHeight - 2; ++y)
                if (std::abs(luminance(XGetPixel(img, x, y)) - luminance(ground)) > 25)
                    marked[(size_t)x] = true;
        return runs(marked, 6);
    }

    /* Opens the index-th menu of the bar with a click, as a user does, once the bar is at rest and the window
       holds the keyboard. The popup, or 0 (the reason in `why`). */
    Window openMenu(Window w, int barHeight, size_t index, std::string &why)
    {
        std::vector<std::pair<int, int>> titles;
        const bool atRest = waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            titles = menuTitles(img, barHeight);
            const long ground = luminance(XGetPixel(img, 1, 1));
            bool plain = titles.size() > index;
            for (size_t i = 0; plain && i <= index; ++i)
                plain = std::abs(luminance(XGetPixel(img, std::max(titles[i].first - 4, 0), 3)) - ground) < 10;
            XDestroyImage(img);
            return plain;
        });
        if (!atRest) {
            why = "the menu bar shows " + std::to_string(titles.size()) + " titles, or stays highlighted";
            return 0;
        }
        if (!waitFor([&] { return focused(w); })) {
            why = "the window never held the keyboard";
            return 0;
        }
        const std::set<Window> before = popups();
        screen = screenWithoutLastPopup();
        if (!screen) {
            why = "the menu closed before stays on the screen";
            return 0;
        }
        Window popup = 0;
        const bool up = click(w, (titles[index].first + titles[index].second) / 2, barHeight / 2) && waitFor([&] {
            for (Window p : popups())
                if (!before.count(p))
                    popup = p;
            return popup != 0;
        });
        if (!up)
            why = "no menu opened" + describeTopWindows();
        return up ? popup : 0;
    }

    /* How far each text row of the open menu stands out from the menu's ground (the most any of its pixels
       differs in brightness): a greyed row's text is faint. Empty when the menu never drew itself whole; the
       picture is kept under the name given. */
    std::vector<int> rowContrasts(Window popup, const std::string &shot)
    {
        std::vector<int> out;
        if (!waitFor([&] { return drawnOver(popup, screen); }))
            return out;
        std::vector<std::pair<int, int>> rows, previous;
        XImage *menu = nullptr;
        waitFor([&] {
            if (menu)
                XDestroyImage(menu);
            menu = picture(popup);
            if (!menu)
                return !viewable(popup);
            rows = menuRows(menu);
            const bool stable = !rows.empty() && rows == previous;
            previous = rows;
            return stable;
        });
        if (!menu)
            return out;
        keepPicture(menu, shot);
        const long ground = luminance(XGetPixel(menu, menu->width - 4, menu->height / 2));
        for (auto r : rows) {
            int most = 0;
            for (int y = r.first; y <= r.second; ++y)
                for (int x = 4; x < menu->width / 2; ++x)
                    most = std::max(most, (int)std::abs(luminance(XGetPixel(menu, x, y)) - ground));
            out.push_back(most);
        }
        lastPopupGround = XGetPixel(menu, menu->width - 4, menu->height / 2);
        Window child = 0;
        XTranslateCoordinates(display, popup, DefaultRootWindow(display), 0, 0, &lastPopup.x, &lastPopup.y, &child);
        lastPopup.width = menu->width;
        lastPopup.height = menu->height;
        XDestroyImage(menu);
        return out;
    }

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
        const Window popup = openMenu(w, top, index, why);
        if (!popup) {
            if (screen)
                XDestroyImage(screen);
            screen = nullptr;
            return ::testing::AssertionFailure() << why;
        }
        const auto seen = std::chrono::steady_clock::now();
        ::testing::AssertionResult chosen = ::testing::AssertionSuccess();
        if (contrast) {
            *contrast = rowContrasts(popup, shot);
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
    Window w = 0;
    ASSERT_TRUE(waitFor([&] {
        w = findByTitle(DefaultRootWindow(display), "pasteitem");
        return w != 0 && viewable(w);
    })) << "no window titled after the file; the application wrote:\n" << app.output();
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
