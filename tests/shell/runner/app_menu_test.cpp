// The built application's menus and key commands with real input, end to end: in a patcher opened from its
// file, View > Edit Mode unlocks it, the Edit menu opened with the mouse selects everything, cuts it and
// undoes the cut; Ctrl+S writes the patcher over its own file and Ctrl+Q quits, leaving the file as it was.
// File > New chosen with the mouse opens an untitled window. Every wait is on a condition, each bounded by a
// minute; the pictures of the menus are kept in the build tree.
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

namespace app_menu_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowMenus : public AppWindowTest {};

TEST_F(GuiAppWindowMenus, EditModeAndSelectAllFromTheMenuThenSaveAndQuitLeaveTheFileAsItWas)
{
    AppSession app;
    const std::string file = app.root() + "/menus.plixpat";
    std::filesystem::copy_file(kFixtures + "/menu_edit.plixpat", file);
    const std::string original = readFile(file);
    app.start(file);
    Window w = shownWindow("menus");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();

    // The boxes drawn where the file puts them; the first box's inlet stands out from the canvas.
    int top = -1;
    auto boxesShown = [&](bool shown) {
        XImage *img = picture(w);
        if (!img)
            return false;
        top = pictureCanvasTop(img);
        const bool ok = top >= 0 && (pictureContrast(img, 40, top + 40, 56, top + 45) >= 60) == shown &&
                        (pictureContrast(img, 220, top + 180, 236, top + 185) >= 60) == shown;
        XDestroyImage(img);
        return ok;
    };
    ASSERT_TRUE(waitFor([&] { return boxesShown(true); })) << app.output();
    ASSERT_GT(top, 8) << "no menu bar above the canvas";

    // View > Edit Mode unlocks the patcher; then Select All from the Edit menu draws both boxes selected.
    // (The server refuses a picture of a window while its size changes: asked again.)
    XImage *plain = nullptr;
    ASSERT_TRUE(waitFor([&] { return (plain = picture(w)) != nullptr; }));
    const unsigned long lockedColour = canvasColour(w, top);
    ASSERT_TRUE(chooseFromMenu(w, top, kViewMenu, kEditModeRow, "app_menu_view.ppm")) << app.output();
    // The Edit menu is opened once the canvas shows its editing colour: Select All is for unlocked patchers.
    ASSERT_TRUE(waitFor([&] { return canvasColour(w, top) != lockedColour; }))
        << "the canvas never took its editing colour; it wrote:\n" << app.output();
    ASSERT_TRUE(chooseFromMenu(w, top, kEditMenu, kSelectAllRow, "app_menu_edit.ppm")) << app.output();
    auto selectedLook = [&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        auto differs = [&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (std::abs(luminance(XGetPixel(img, x, y)) - luminance(XGetPixel(plain, x, y))) > 40)
                        return true;
            return false;
        };
        const bool both = differs(36, top + 36, 124, top + 66) && differs(216, top + 176, 314, top + 206);
        XDestroyImage(img);
        return both;
    };
    EXPECT_TRUE(waitFor(selectedLook)) << "the boxes are not drawn selected; it wrote:\n" << app.output();
    XDestroyImage(plain);

    // Saved over its own file with the keyboard, then quit with the keyboard.
    // A menu that closed may leave the keyboard elsewhere: the keys wait for the window to hold it.
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    std::filesystem::remove(file);
    ASSERT_TRUE(ctrlKey(XK_s));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(file); })) << "not saved; it wrote:\n" << app.output();
    ASSERT_TRUE(ctrlKey(XK_q));
    EXPECT_EQ(app.waitForExit(), 0) << app.output();
    EXPECT_EQ(readFile(file), original);
}

// Off while Cut has no clipboard to cut to (the patcher's controller answers "cut: not available yet"); the
// rest of its steps run in the test above.
TEST_F(GuiAppWindowMenus, EditMenuSelectAllCutUndoThenSaveAndQuitLeaveTheFileAsItWas)
{
    AppSession app;
    const std::string file = app.root() + "/menus.plixpat";
    std::filesystem::copy_file(kFixtures + "/menu_edit.plixpat", file);
    const std::string original = readFile(file);
    app.start(file);
    Window w = shownWindow("menus");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();

    // The boxes drawn where the file puts them; the first box's inlet stands out from the canvas.
    int top = -1;
    auto boxesShown = [&](bool shown) {
        XImage *img = picture(w);
        if (!img)
            return false;
        top = pictureCanvasTop(img);
        const bool ok = top >= 0 && (pictureContrast(img, 40, top + 40, 56, top + 45) >= 60) == shown &&
                        (pictureContrast(img, 220, top + 180, 236, top + 185) >= 60) == shown;
        XDestroyImage(img);
        return ok;
    };
    ASSERT_TRUE(waitFor([&] { return boxesShown(true); })) << app.output();
    ASSERT_GT(top, 8) << "no menu bar above the canvas";

    // Edit Mode from the keyboard, with the canvas under the pointer and holding the focus.
    const unsigned long lockedColour = canvasColour(w, top);
    ASSERT_TRUE(chooseFromMenu(w, top, kViewMenu, kEditModeRow, "app_menu_view.ppm")) << app.output();
    // The Edit menu is opened once the canvas shows its editing colour: Select All is for unlocked patchers.
    ASSERT_TRUE(waitFor([&] { return canvasColour(w, top) != lockedColour; }))
        << "the canvas never took its editing colour; it wrote:\n" << app.output();
    ASSERT_TRUE(chooseFromMenu(w, top, kEditMenu, kSelectAllRow, "app_menu_edit.ppm")) << app.output();
    ASSERT_TRUE(chooseFromMenu(w, top, kEditMenu, kCutRow, "app_menu_edit_cut.ppm")) << app.output();
    EXPECT_TRUE(waitFor([&] { return boxesShown(false); })) << "the cut left boxes; it wrote:\n" << app.output();
    ASSERT_TRUE(chooseFromMenu(w, top, kEditMenu, kUndoRow, "app_menu_edit_undo.ppm")) << app.output();
    EXPECT_TRUE(waitFor([&] { return boxesShown(true); })) << "the undo left the boxes out; it wrote:\n"
                                                            << app.output();

    // Saved over its own file with the keyboard, then quit with the keyboard.
    // A menu that closed may leave the keyboard elsewhere: the keys wait for the window to hold it.
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    std::filesystem::remove(file);
    ASSERT_TRUE(ctrlKey(XK_s));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(file); })) << "not saved; it wrote:\n" << app.output();
    ASSERT_TRUE(ctrlKey(XK_q));
    EXPECT_EQ(app.waitForExit(), 0) << app.output();
    EXPECT_EQ(readFile(file), original);
}

// A click on a menu title raises the window when another window stands above it in the stacking order; the
// window manager's news of that restack (its place and size unchanged) comes after the menu has opened, and
// closed it the moment it showed. The window beside it takes no keyboard, so the patcher's keeps it.
TEST_F(GuiAppWindowMenus, AMenuOpenedFromAWindowUnderAnotherStaysOpenUntilARowIsChosen)
{
    AppSession app;
    const std::string file = app.root() + "/menus.plixpat";
    std::filesystem::copy_file(kFixtures + "/menu_edit.plixpat", file);
    const std::string original = readFile(file);
    app.start(file);
    Window w = shownWindow("menus");
    ASSERT_NE(w, 0u) << app.output();
    int top = -1;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        top = img ? pictureCanvasTop(img) : -1;
        if (img)
            XDestroyImage(img);
        return top > 8;
    })) << app.output();

    // The window straight under the root that holds `at` (a frame of the window manager's, or itself), and
    // its place from the bottom in the root's stacking order.
    auto topLevel = [&](Window at) {
        for (int depth = 0; depth < 32; ++depth) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(display, at, &root, &parent, &children, &n))
                return Window(0);
            if (children)
                XFree(children);
            if (parent == root)
                return at;
            at = parent;
        }
        return Window(0);
    };
    auto stackPlace = [&](Window at) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        int place = -1;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n))
            for (unsigned int i = 0; i < n; ++i)
                if (children[i] == at)
                    place = (int)i;
        if (children)
            XFree(children);
        return place;
    };
    const Window beside = XCreateSimpleWindow(display, DefaultRootWindow(display), 700, 100, 200, 150, 0, 0,
                                              WhitePixel(display, DefaultScreen(display)));
    ASSERT_NE(beside, 0u);
    XWMHints *hints = XAllocWMHints();
    ASSERT_NE(hints, nullptr);
    hints->flags = InputHint;
    hints->input = False;
    XSetWMHints(display, beside, hints);
    XFree(hints);
    XStoreName(display, beside, "beside");
    XMapWindow(display, beside);
    ASSERT_TRUE(waitFor([&] {
        const Window a = topLevel(beside), b = topLevel(w);
        return viewable(beside) && a != 0 && b != 0 && stackPlace(a) > stackPlace(b);
    })) << "the window beside never stood above the patcher's";

    const unsigned long lockedColour = canvasColour(w, top);
    EXPECT_TRUE(chooseFromMenu(w, top, kViewMenu, kEditModeRow, "app_menu_under_another.ppm")) << app.output();
    EXPECT_TRUE(waitFor([&] { return canvasColour(w, top) != lockedColour; }))
        << "the canvas never took its editing colour; it wrote:\n" << app.output();
    EXPECT_TRUE(waitFor([&] { return stackPlace(topLevel(w)) > stackPlace(topLevel(beside)); }))
        << "the click on the menu bar did not raise the patcher's window";
    XDestroyWindow(display, beside);
    XFlush(display);

    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    ASSERT_TRUE(ctrlKey(XK_q));
    EXPECT_EQ(app.waitForExit(), 0) << app.output();
    EXPECT_EQ(readFile(file), original);
}

TEST_F(GuiAppWindowMenus, FileNewChosenWithTheMouseOpensAnUntitledWindow)
{
    AppSession app;
    const std::string file = app.root() + "/menus.plixpat";
    std::filesystem::copy_file(kFixtures + "/menu_edit.plixpat", file);
    app.start(file);
    Window w = shownWindow("menus");
    ASSERT_NE(w, 0u) << app.output();
    int top = -1;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        top = img ? pictureCanvasTop(img) : -1;
        if (img)
            XDestroyImage(img);
        return top > 8;
    })) << app.output();
    ASSERT_TRUE(chooseFromMenu(w, top, kFileMenu, kNewRow, "app_menu_file.ppm")) << app.output();
    Window untitled = 0;
    EXPECT_TRUE(waitFor([&] {
        untitled = findByTitle(DefaultRootWindow(display), "Untitled1");
        return untitled != 0 && viewable(untitled);
    })) << "no untitled window; the application wrote:\n" << app.output();
    ASSERT_TRUE(ctrlKey(XK_q));
    EXPECT_EQ(app.waitForExit(), 0) << app.output();
}

} // namespace
} // namespace app_menu_tests
