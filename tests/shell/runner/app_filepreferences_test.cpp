// The built application's file preferences window with real input, across a restart: Options > File
// Preferences opens it; a click on its toolbar's Add Path item adds a row; a folder typed into the row's
// path cell joins it; the application quits by Ctrl+Q and starts again with the same user folders, and the
// window opened again shows the row with the folder's name. Every wait is on a condition, each bounded;
// the pictures are kept in the build tree.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace app_filepreferences_tests {
namespace {

using namespace plix_app_test;

// The Options menu (File, Edit, View, Object, Arrange, Options ...) and its File Preferences row: Overdrive,
// Audio Power, Debug, Stop Scheduler, Resume, MIDI Setup, Edit Colors, Object Defaults, File Preferences.
constexpr size_t kOptionsMenu = 5, kFilePreferencesRow = 8;
// The window's table: a header, then rows 22 high; the fifth row is the first of the user's slots.
constexpr int kHeaderHeight = 22, kRowHeight = 22, kFirstUserRow = 5;

class GuiAppWindowFilePreferences : public AppWindowTest {
protected:
    /* Opens the file preferences window from a patcher's Options menu: the window, 0 with a failure; in bar
       the height of the menu bar both windows show, under which the table starts. */
    Window openFromMenu(AppSession &launch, const std::string &shot, int &bar)
    {
        std::string title;
        Window patcher = 0;
        EXPECT_TRUE(launchShows(launch, "Untitled", title, &patcher));
        if (!patcher)
            return 0;
        bar = -1;
        const bool placed = waitFor([&] {
            XImage *img = picture(patcher);
            if (!img)
                return false;
            bar = pictureCanvasTop(img);
            XDestroyImage(img);
            return bar > 0;
        });
        EXPECT_TRUE(placed) << "the patcher never showed its canvas";
        if (!placed)
            return 0;
        EXPECT_TRUE(chooseFromMenu(patcher, bar, kOptionsMenu, kFilePreferencesRow, shot)) << launch.output();
        const Window w = shownWindow("File Preferences");
        EXPECT_NE(w, 0u) << "no window titled File Preferences" << describeTopWindows() << "\n" << launch.output();
        return w;
    }
    /* The middle of a row of the table, from the top of the window. */
    static int rowMiddle(int bar, int row) { return bar + kHeaderHeight + (row - 1) * kRowHeight + kRowHeight / 2; }
    /* The toolbar's items: the runs of columns, left to right, whose pixels stand out from the toolbar's
       ground in the window's bottom 30 rows (the toolbar of a patcher window is at its bottom). */
    std::vector<std::pair<int, int>> toolbarItems(Window w, int &y, const std::string &shot)
    {
        std::vector<std::pair<int, int>> items;
        XImage *img = picture(w);
        if (!img)
            return items;
        keepPicture(img, shot);
        const int y0 = img->height - 30, y1 = img->height - 2;
        const long ground = luminance(XGetPixel(img, img->width - 3, img->height - 15));
        std::vector<bool> marked((size_t)img->width, false);
        for (int x = 0; x < img->width; ++x)
            for (int py = y0; py < y1; ++py)
                if (std::abs(luminance(XGetPixel(img, x, py)) - ground) > 60)
                    marked[(size_t)x] = true;
        items = runs(marked, 4);
        y = img->height - 15;
        XDestroyImage(img);
        return items;
    }
    /* The dark pixels of a row's path cell (from the third column on, right of the number and the name). */
    int pathInk(Window w, int bar, int row, const std::string &shot)
    {
        XImage *img = picture(w);
        if (!img)
            return -1;
        keepPicture(img, shot);
        const int y0 = rowMiddle(bar, row) - kRowHeight / 2 + 3, y1 = y0 + kRowHeight - 6;
        int ink = 0;
        for (int y = y0; y < y1 && y < img->height; ++y)
            for (int x = 165; x < 500 && x < img->width; ++x)
                ink += luminance(XGetPixel(img, x, y)) < 110;
        XDestroyImage(img);
        return ink;
    }
};

TEST_F(GuiAppWindowFilePreferences, ASlotAddedByRealInputIsBackAfterARestart)
{
    AppSession app;
    const std::string folder = app.root() + "/searched";
    std::filesystem::create_directories(folder + "/inside");
    app.start("");
    int bar = -1;
    Window fp = openFromMenu(app, "app_fileprefs_options.ppm", bar);
    ASSERT_NE(fp, 0u);
    // The system's own rows show first, "<none>" in their path cells; no user row yet.
    ASSERT_TRUE(waitFor([&] { return pathInk(fp, bar, 1, "app_fileprefs_before.ppm") > 20; }, 10))
        << "the table shows no rows (app_fileprefs_before.ppm)";
    ASSERT_EQ(pathInk(fp, bar, kFirstUserRow, "app_fileprefs_before.ppm"), 0)
        << "a user slot before any was added (app_fileprefs_before.ppm)";

    // Add Path: the toolbar's first item.
    int y = 0;
    std::vector<std::pair<int, int>> items;
    ASSERT_TRUE(waitFor([&] { return (items = toolbarItems(fp, y, "app_fileprefs_toolbar.ppm")).size() >= 4; }))
        << "the window shows no toolbar (app_fileprefs_toolbar.ppm): " << items.size() << " items";
    ASSERT_TRUE(click(fp, (items[0].first + items[0].second) / 2, y));
    // The new row shows "<none>" in its path cell.
    ASSERT_TRUE(waitFor([&] { return pathInk(fp, bar, kFirstUserRow, "app_fileprefs_added.ppm") > 20; }, 10))
        << "no row came of a click on Add Path (app_fileprefs_added.ppm)\n" << journal << "\n" << app.output();

    // The folder typed into the row's path cell: a click starts the edit, Ctrl+A takes the old text.
    const int rowY = rowMiddle(bar, kFirstUserRow);
    ASSERT_TRUE(click(fp, 250, rowY));
    ASSERT_TRUE(click(fp, 250, rowY));
    ASSERT_TRUE(waitFor([&] { return focused(fp); }));
    ASSERT_TRUE(press(XK_a, true));
    ASSERT_TRUE(typeKeys(folder));
    ASSERT_TRUE(press(XK_Return));
    const std::string kept = app.root() + "/config/Norvane/Plix/Settings/plixsearchpaths.json";
    ASSERT_TRUE(waitFor([&] { return readFile(kept).find(folder) != std::string::npos; }, 10))
        << "the typed folder was not kept: " << readFile(kept) << "\n" << journal << "\n" << app.output();
    // The row as the application leaves it: the file is kept as Return is handled, but on a loaded machine the
    // cell editor may still be on the screen then, showing the text's end only. The reading is taken once it
    // has not changed for a second and a half.
    int typed = -1;
    auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] {
        const int now = pathInk(fp, bar, kFirstUserRow, "app_fileprefs_typed.ppm");
        const auto t = std::chrono::steady_clock::now();
        if (now != typed) {
            typed = now;
            since = t;
            return false;
        }
        return typed > 20 && t - since >= std::chrono::milliseconds(1500);
    }, 20)) << "the row of the typed folder never settled: " << typed << " dark pixels (app_fileprefs_typed.ppm)";

    ASSERT_TRUE(press(XK_q, true));
    ASSERT_EQ(app.waitForExit(), 0) << app.stacksAtTimeout() << "\nthe application wrote:\n" << app.output();
    EXPECT_NE(readFile(kept).find(folder), std::string::npos) << readFile(kept);

    // The next run, with the same user's folders: the row is there with the folder's name.
    AppSession later;
    later.setEnv("XDG_CONFIG_HOME", app.root() + "/config");
    later.start("");
    fp = openFromMenu(later, "app_fileprefs_options2.ppm", bar);
    ASSERT_NE(fp, 0u);
    int shown = 0;
    EXPECT_TRUE(waitFor([&] {
        shown = pathInk(fp, bar, kFirstUserRow, "app_fileprefs_restarted.ppm");
        return shown > 20 && std::abs(shown - typed) <= typed / 5 + 10;
    }, 10)) << "the row of the kept slot shows " << shown << " dark pixels, " << typed
            << " before the restart (app_fileprefs_restarted.ppm)\n" << later.output();
    ASSERT_TRUE(press(XK_q, true));
    EXPECT_EQ(later.waitForExit(), 0) << later.stacksAtTimeout() << "\nthe application wrote:\n" << later.output();
}

} // namespace
} // namespace app_filepreferences_tests
