// The built application as a new user meets it, with real input, end to end, judged by what the screen shows:
// a patcher made with File > New opens for editing (its canvas in the editing look, a double-click on it makes
// a box) and View > Edit Mode carries a check mark while it is unlocked; View > Presentation carries one while
// the view shows the presentation, and chosen twice it brings the boxes back; a click on the title of an
// empty menu leaves that window's menu bar working, and the menus of another window act on that other window.
// Every wait is on a condition, each bounded by a minute; the pictures of the menus are kept in the build tree.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <filesystem>
#include <string>
#include <vector>

namespace app_mode_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowMode : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // The pointer away from where the windows and their bars will show: a title under it is drawn
        // highlighted, and the bar would not be at rest.
        ASSERT_TRUE(movePointer(DefaultRootWindow(display), 1270, 1010));
    }

    /* Starts the application on a copy of the fixture `fixture` named `name`, and waits for its window to show
       its boxes below a menu bar: sets w, top (the bar's height) and titles. */
    void startOn(const std::string &fixture, const std::string &name)
    {
        const std::string file = app.root() + "/" + name + ".plixpat";
        std::filesystem::copy_file(kFixtures + "/" + fixture + ".plixpat", file);
        app.start(file);
        w = shownWindow(name);
        ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();
        top = canvasTop(w);
        ASSERT_GT(top, 8) << "no menu bar above the canvas; the application wrote:\n" << app.output();
        ASSERT_TRUE(waitFor([&] { return boxesShown(w, top, "app_mode_" + name + ".ppm"); })) << app.output();
        ASSERT_TRUE(waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            titles = menuTitles(img, top);
            keepPicture(img, "app_mode_" + name + "_bar.ppm");
            XDestroyImage(img);
            return titles.size() > kViewMenu;
        })) << "the bar shows " << titles.size() << " titles (app_mode_" << name << "_bar.ppm)";
    }

    /* The height of window w's menu bar (the canvas's top), once the window shows its canvas below a bar. */
    int canvasTop(Window w)
    {
        int top = -1;
        waitFor([&] {
            XImage *img = picture(w);
            top = img ? pictureCanvasTop(img) : -1;
            if (img)
                XDestroyImage(img);
            return top > 8;
        });
        return top;
    }

    /* Waits for window u, opened after the first, to draw itself, and gives its menu bar's height (-1 after a
       minute without it). Until it draws itself, the server shows in it what was on the screen beneath (the
       window it opened over, a menu just chosen from), whose rows read as a bar of any height. Drawn, it shows
       its own bar, as tall as the first window's and with its first titles where that one has them (those of
       what is beneath stand where that is), and no trace of that menu. */
    int drawnBarHeight(Window u)
    {
        int seen = -1;
        const bool shown = waitFor([&] {
            if (!popups().empty()) {
                drawnState = "a menu is still shown";
                return false;
            }
            XImage *img = picture(u);
            if (!img)
                return false;
            seen = pictureCanvasTop(img);
            const std::vector<std::pair<int, int>> own = menuTitles(img, top);
            // (A title's text is the same, its edges read a pixel or two apart as the bar's ground is drawn.)
            const bool placed = own.size() > kViewMenu &&
                                std::equal(own.begin(), own.begin() + kViewMenu + 1, titles.begin(),
                                           [](const std::pair<int, int> &a, const std::pair<int, int> &b) {
                                               return std::abs(a.first - b.first) <= 3 &&
                                                      std::abs(a.second - b.second) <= 3;
                                           });
            const bool traced = lastPopupTraced(u, img);
            drawnState = "the bar " + std::to_string(seen) + " high (the first window's " + std::to_string(top) +
                         "), " + std::to_string(own.size()) + " titles" +
                         (placed ? "" : " not where the first's are (the first at " +
                                            std::to_string(own.empty() ? -1 : own[0].first) + " for " +
                                            std::to_string(titles[0].first) + ")") +
                         (traced ? ", a trace of the menu" : "");
            const bool drawn = seen == top && placed && !traced;
            keepPicture(img, "app_mode_drawn.ppm");
            XDestroyImage(img);
            return drawn;
        });
        return shown ? seen : -1;
    }

    /* Whether the two boxes of the fixtures "menu_edit" and "menu_wide" are drawn (their first inlets stand
       out from the canvas); the picture is kept under `shot`. */
    bool boxesShown(Window w, int top, const std::string &shot)
    {
        XImage *img = picture(w);
        if (!img)
            return false;
        keepPicture(img, shot);
        const bool shown = pictureContrast(img, 40, top + 40, 56, top + 45) >= 60 &&
                           pictureContrast(img, 220, top + 180, 236, top + 185) >= 60;
        XDestroyImage(img);
        return shown;
    }

    /* The check marks of the View menu's first two rows (Edit Mode, Presentation) as read from the menu, which
       is then closed by choosing `row`. */
    ::testing::AssertionResult viewMarksThenChoose(Window w, int top, size_t row, bool &editMode, bool &presentation,
                                                   const std::string &shot)
    {
        std::vector<bool> marks;
        ::testing::AssertionResult chosen = chooseFromMenu(w, top, kViewMenu, row, shot, &marks);
        if (!chosen)
            return chosen;
        if (marks.size() < 2)
            return ::testing::AssertionFailure() << "the View menu shows " << marks.size() << " rows (" << shot << ")";
        editMode = marks[kEditModeRow];
        presentation = marks[kPresentationRow];
        return ::testing::AssertionSuccess();
    }

    AppSession app;
    Window w = 0;   // the window of the patcher the application started on
    int top = -1;   // its menu bar's height
    std::vector<std::pair<int, int>> titles;   // the columns of its bar's titles, left to right
    std::string drawnState;                    // what drawnBarHeight saw last, for failure messages
};

TEST_F(GuiAppWindowMode, NewPatcherOpensForEditingAndEditModeShowsItsState)
{
    ASSERT_NO_FATAL_FAILURE(startOn("menu_edit", "menus"));
    // A patcher read from its file opens locked: its canvas shows the locked look.
    const unsigned long lockedColour = canvasColour(w, top);

    ASSERT_TRUE(chooseFromMenu(w, top, kFileMenu, kNewRow, "app_mode_file.ppm")) << app.output();
    const Window u = shownWindow("Untitled1");
    ASSERT_NE(u, 0u) << "no untitled window; the application wrote:\n" << app.output();
    const int utop = drawnBarHeight(u);
    ASSERT_GT(utop, 8) << "the new window never drew its own menu bar: " << drawnState
                       << " (app_mode_drawn.ppm); the application wrote:\n" << app.output();

    // Unlocked from the start: the editing look, and a double-click on the empty canvas makes a box there.
    // (Read on a dot of the grid the editing look draws every 15 pixels, right of where the View menu opens,
    // which stays on the screen a moment after it closed.)
    const int away = 510;
    const unsigned long editingColour = canvasColour(u, utop, away);
    EXPECT_NE(editingColour, lockedColour) << "the new patcher's canvas shows the locked look";
    {
        XImage *img = nullptr;
        ASSERT_TRUE(waitFor([&] { return (img = picture(u)) != nullptr; }));
        const int before = pictureContrast(img, 96, utop + 96, 124, utop + 110);
        XDestroyImage(img);
        ASSERT_LT(before, 60) << "the place to double-click is not empty";
    }
    ASSERT_TRUE(waitFor([&] { return focused(u); })) << "the new window never held the keyboard";
    ASSERT_TRUE(movePointer(u, 100, utop + 100));
    ASSERT_TRUE(setButton(true) && setButton(false) && setButton(true) && setButton(false));
    EXPECT_TRUE(waitFor([&] {
        XImage *img = picture(u);
        if (!img)
            return false;
        keepPicture(img, "app_mode_new.ppm");
        const bool box = pictureContrast(img, 96, utop + 96, 124, utop + 110) >= 60;
        XDestroyImage(img);
        return box;
    })) << "a double-click on the new patcher's canvas made no box; the application wrote:\n" << app.output();

    // Edit Mode is checked while the patcher is unlocked; choosing it locks the patcher and takes the mark away.
    bool editMode = false, presentation = true;
    ASSERT_TRUE(viewMarksThenChoose(u, utop, kEditModeRow, editMode, presentation, "app_mode_view_unlocked.ppm"))
        << app.output();
    EXPECT_TRUE(editMode) << "Edit Mode shows no check mark in an unlocked patcher";
    EXPECT_FALSE(presentation) << "Presentation shows a check mark outside presentation";
    EXPECT_TRUE(waitFor([&] { return canvasColour(u, utop, away) == lockedColour; }))
        << "the canvas never took the locked look; the application wrote:\n" << app.output();
    ASSERT_TRUE(viewMarksThenChoose(u, utop, kEditModeRow, editMode, presentation, "app_mode_view_locked.ppm"))
        << app.output();
    EXPECT_FALSE(editMode) << "Edit Mode shows a check mark in a locked patcher";
    EXPECT_TRUE(waitFor([&] { return canvasColour(u, utop, away) == editingColour; }))
        << "Edit Mode chosen again never unlocked the patcher; the application wrote:\n" << app.output();
}

TEST_F(GuiAppWindowMode, PresentationChosenTwiceBringsTheBoxesBack)
{
    ASSERT_NO_FATAL_FAILURE(startOn("menu_edit", "menus"));

    // Neither box belongs to the presentation: the presentation shows none of them.
    bool editMode = true, presentation = true;
    ASSERT_TRUE(viewMarksThenChoose(w, top, kPresentationRow, editMode, presentation, "app_mode_view_patching.ppm"))
        << app.output();
    EXPECT_FALSE(presentation) << "Presentation shows a check mark outside presentation";
    EXPECT_FALSE(editMode) << "Edit Mode shows a check mark in a locked patcher";
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        const bool gone = pictureContrast(img, 40, top + 40, 56, top + 45) < 60 &&
                          pictureContrast(img, 220, top + 180, 236, top + 185) < 60;
        XDestroyImage(img);
        return gone;
    })) << "the presentation still shows boxes that are not in it; the application wrote:\n" << app.output();

    ASSERT_TRUE(viewMarksThenChoose(w, top, kPresentationRow, editMode, presentation,
                                    "app_mode_view_presentation.ppm"))
        << app.output();
    EXPECT_TRUE(presentation) << "Presentation shows no check mark in presentation";
    EXPECT_TRUE(waitFor([&] { return boxesShown(w, top, "app_mode_patching_again.ppm"); }))
        << "the boxes never came back; the application wrote:\n" << app.output();
}

TEST_F(GuiAppWindowMode, AnEmptyMenuLeavesTheBarWorkingAndOtherWindowsMenusTheirOwn)
{
    ASSERT_NO_FATAL_FAILURE(startOn("menu_wide", "menu_wide"));
    // The canvas is read on a dot of the editing look's grid (every 15 pixels), right of where the View menu
    // opens: a menu just closed stays on the screen until the window under it draws itself again.
    const int away = 600, mAway = 390;
    const unsigned long lockedColour = canvasColour(w, top, away);

    // The title of the Extras menu, which has nothing in it here, clicked as a user does.
    ASSERT_GT(titles.size(), kExtrasMenu) << "the bar shows " << titles.size()
                                          << " titles (app_mode_menu_wide_bar.ppm)";
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    ASSERT_TRUE(click(w, (titles[kExtrasMenu].first + titles[kExtrasMenu].second) / 2, top / 2));

    // The bar still opens its menus, and they act on its window.
    ASSERT_TRUE(chooseFromMenu(w, top, kViewMenu, kEditModeRow, "app_mode_wide_view.ppm")) << app.output();
    ASSERT_TRUE(waitFor([&] { return canvasColour(w, top, away) != lockedColour; }))
        << "the window's Edit Mode never unlocked its patcher; the application wrote:\n" << app.output();
    const unsigned long unlockedColour = canvasColour(w, top, away);

    // A second window: its View > Edit Mode unlocks it and leaves the first as it is, and the keyboard stays
    // with it.
    ASSERT_TRUE(handedOverAndShown(app, "menu_edit"));
    const Window m = shownWindow("menu_edit");
    ASSERT_NE(m, 0u);
    const int mtop = drawnBarHeight(m);
    ASSERT_GT(mtop, 8) << "the second window never drew its own menu bar: " << drawnState
                       << " (app_mode_drawn.ppm); the application wrote:\n" << app.output();
    const unsigned long mLocked = canvasColour(m, mtop, mAway);
    ASSERT_TRUE(chooseFromMenu(m, mtop, kViewMenu, kEditModeRow, "app_mode_other_view.ppm")) << app.output();
    EXPECT_TRUE(waitFor([&] { return canvasColour(m, mtop, mAway) != mLocked; }))
        << "the second window's Edit Mode never unlocked its patcher; the application wrote:\n" << app.output();
    EXPECT_EQ(canvasColour(w, top, away), unlockedColour) << "the second window's command acted on the first window";
    // (The menu just closed hands the keyboard back to the window under it a moment later.)
    EXPECT_TRUE(waitFor([&] { return focused(m); })) << "the keyboard went to " << keyboardHolder();
}

} // namespace
} // namespace app_mode_tests
