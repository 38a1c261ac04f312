// The built application's Save As Template window with real input, end to end: File > Save As Template...
// chosen with the mouse opens the window with the keyboard in its name field; a name typed and Return write
// the patcher, boxes and cord, into the user's Templates folder and close the window; a name with a leading
// "." is refused, nothing is written and the window stays with its text, which Escape then closes; the window
// is drawn (its white name field, its grey Cancel and Save faces); the template then stands first in
// File > New From Template, and chosen there opens an untitled window showing its boxes. Every wait
// is on a condition, each bounded by a minute; every fake event is waited for until the server shows it.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace app_template_tests {
namespace {

using namespace plix_app_test;

constexpr size_t kNewFromTemplateRow = 4, kSaveAsTemplateRow = 12; // New, New Text, New Project, New From Clipboard, New From Template,
                                          // Open, Open As Text, two recent menus, Close, Save, Save As, then it

class GuiAppWindowTemplates : public AppWindowTest {
protected:
    /* A key with Shift held or not (each change waited for). */
    ::testing::AssertionResult key(KeySym sym, bool shift = false)
    {
        const KeyCode s = XKeysymToKeycode(display, XK_Shift_L), k = XKeysymToKeycode(display, sym);
        if (k == 0)
            return ::testing::AssertionFailure() << "no key gives " << XKeysymToString(sym);
        if (shift && !setKey(s, true))
            return ::testing::AssertionFailure() << "Shift never went down";
        if (!setKey(k, true) || !setKey(k, false))
            return ::testing::AssertionFailure() << "the key never went down and up";
        if (shift && !setKey(s, false))
            return ::testing::AssertionFailure() << "Shift never went up";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult typeText(const std::string &text)
    {
        for (char ch : text) {
            const KeySym sym = (KeySym)(unsigned char)ch;
            const KeyCode k = XKeysymToKeycode(display, sym);
            if (k == 0)
                return ::testing::AssertionFailure() << "no key gives '" << ch << "'";
            ::testing::AssertionResult r = key(sym, XkbKeycodeToKeysym(display, k, 0, 0) != sym);
            if (!r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }
    /* File > Save As Template... chosen with the mouse; the window it opens, once it has the keyboard. */
    Window openTemplateWindow(AppSession &app, Window w, int top, const std::string &shot)
    {
        // Just after a template window closes, its frame's pixels stay over the bar's lower rows until the bar
        // draws itself again (as an X display does), and the bar read then can put the click on another title:
        // the menu truly under the click opens, and its row is not this one. Such a try is let go (Escape) and
        // the menu chosen again.
        Window t = 0;
        for (int attempt = 0; attempt < 3 && !t; attempt++) {
            if (!chooseFromMenu(w, top, kFileMenu, kSaveAsTemplateRow, shot))
                continue;
            if (!waitFor([&] {
                    t = findByTitle(DefaultRootWindow(display), "Save As Template");
                    return t != 0 && viewable(t);
                }, 5)) {
                t = 0;
                tapKey(XK_Escape);
            }
        }
        EXPECT_NE(t, 0u) << "no Save As Template window; the application wrote:\n" << app.output();
        if (!t)
            return 0;
        const bool typing = waitFor([&] { return focused(t); });
        EXPECT_TRUE(typing) << "the window never took the keyboard";
        return typing ? t : 0;
    }
    /* Whether the window shows its boxes: below its menu bar, the name field's white line across (12, 34) to
       (248, 58) of the canvas, and the grey faces of Cancel (108, 160, 66 by 24) and Save (182, 160). */
    bool windowDrawn(Window t, const std::string &shot)
    {
        return waitFor([&] {
            XImage *img = picture(t);
            if (!img)
                return false;
            keepPicture(img, shot);
            // The canvas begins where the window's ground colour (its bottom left) begins.
            int top = -1;
            for (int y = 0; y < img->height && top < 0; y++)
                if (XGetPixel(img, 4, y) == XGetPixel(img, 4, img->height - 4))
                    top = y;
            auto grey = [&](int x, int y) { return luminance(XGetPixel(img, x, top + y)); };
            const bool drawn = top >= 0 && top + 190 < img->height && grey(130, 46) > 245 && grey(40, 46) > 245 &&
                               std::abs(grey(110, 162) - 217) < 12 && std::abs(grey(244, 180) - 217) < 12 &&
                               std::abs(grey(178, 172) - 217) > 12;
            XDestroyImage(img);
            return drawn;
        });
    }
    /* File > New From Template > its first row, with the mouse: the submenu opens as the pointer rests on its
       row. */
    ::testing::AssertionResult chooseFirstTemplate(Window w, int top)
    {
        // The File menu, the bar's first, opens at the window's left edge. Just after the template window closes,
        // its frame's pixels stay over the bar's lower rows until the bar draws itself again (as an X display
        // does), and read as titles they join File into one: the click then opens the menu truly under it. Such
        // a menu is closed and the File menu opened again (reading the bar only once those rows are plain made
        // another window test fail to find its bar at rest under load).
        auto leftOf = [&](Window x) {
            int rx = 0, ry = 0;
            Window child = 0;
            XTranslateCoordinates(display, x, DefaultRootWindow(display), 0, 0, &rx, &ry, &child);
            return rx;
        };
        Window file = 0;
        std::vector<std::pair<int, int>> rows;
        int width = 0;
        for (int attempt = 0; attempt < 3 && !file; attempt++) {
            XImage *screen = nullptr;
            std::string why;
            const Window opened = openMenu(w, top, kFileMenu, screen, why);
            if (!opened)
                return ::testing::AssertionFailure() << why;
            const bool drawn = waitFor([&] { return drawnOver(opened, screen); });
            XDestroyImage(screen);
            if (!drawn)
                return ::testing::AssertionFailure() << "the File menu never drew itself";
            XImage *menu = settledMenu(opened, rows);
            if (!menu)
                return ::testing::AssertionFailure() << "the File menu closed before it was read";
            keepPicture(menu, "app_template_file_menu.ppm");
            width = menu->width;
            rememberPopup(opened, menu);
            XDestroyImage(menu);
            if (std::abs(leftOf(opened) - leftOf(w)) < 40 && rows.size() > kNewFromTemplateRow) {
                file = opened;
            } else {
                tapKey(XK_Escape);
                waitFor([&] { return !viewable(opened); });
            }
        }
        if (!file)
            return ::testing::AssertionFailure() << "the menu opened is not the File menu, at the window's left";
        XImage *beforeSub = picture(DefaultRootWindow(display));
        struct FreeSub {
            XImage *&i;
            ~FreeSub() { if (i) XDestroyImage(i); }
        } freeBefore{beforeSub};
        const std::set<Window> before = popups(10); // one row is less high than the least a menu of popups() is
        const int y = (rows[kNewFromTemplateRow].first + rows[kNewFromTemplateRow].second) / 2;
        if (!movePointer(file, width / 3, y))
            return ::testing::AssertionFailure() << "the pointer never reached New From Template";
        Window sub = 0;
        if (!waitFor([&] {
                for (Window p : popups(10))
                    if (!before.count(p) && p != file)
                        sub = p;
                return sub != 0;
            }))
            return ::testing::AssertionFailure() << "no New From Template menu opened" << describeTopWindows();
        bool closed = false;
        return chooseRowOfPopup(sub, beforeSub, std::chrono::steady_clock::now(), 0, "app_template_list.ppm", closed);
    }
};

TEST_F(GuiAppWindowTemplates, ANameTypedAndReturnSaveThePatcherAsATemplateAndARefusedNameKeepsTheWindow)
{
    AppSession app;
    const std::string home = app.root() + "/home";
    std::filesystem::create_directories(home);
    app.setEnv("HOME", home);
    app.setEnv("XDG_DOCUMENTS_DIR", home + "/Documents");
    const std::string templates = home + "/Documents/Plix/Templates";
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

    // A name with a leading "." would hide the file: refused, nothing written, the window kept.
    Window t = openTemplateWindow(app, w, top, "app_template_menu.ppm");
    ASSERT_NE(t, 0u);
    ASSERT_TRUE(typeText(".hidden"));
    ASSERT_TRUE(key(XK_Return));
    // The refusal is immediate; a moment on, the window still shows and no file is there.
    waitFor([&] { return false; }, 1);
    EXPECT_NE(findByTitle(DefaultRootWindow(display), "Save As Template"), 0u) << "the refused name closed the window";
    EXPECT_FALSE(std::filesystem::exists(templates + "/.hidden.plixpat"));
    EXPECT_FALSE(std::filesystem::exists(templates + "/.hidden"));
    ASSERT_TRUE(key(XK_Escape));
    EXPECT_TRUE(waitFor([&] { return findByTitle(DefaultRootWindow(display), "Save As Template") == 0; }))
        << "Escape did not close the window";

    // A plain name: written with the patcher's boxes and cord, and the window goes.
    t = openTemplateWindow(app, w, top, "app_template_menu_again.ppm");
    ASSERT_NE(t, 0u);
    ASSERT_TRUE(typeText("mine"));
    ASSERT_TRUE(key(XK_Return));
    const std::string saved = templates + "/mine.plixpat";
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(saved); }))
        << "no template written; the application wrote:\n" << app.output();
    EXPECT_TRUE(waitFor([&] { return findByTitle(DefaultRootWindow(display), "Save As Template") == 0; }))
        << "the window stayed after the save";
    const std::string text = withoutSpace(readFile(saved));
    for (const char *part : {"\"text\":\"tbb\"", "\"text\":\"printshown\"", "\"source\":[\"obj-1\",0]",
                             "\"destination\":[\"obj-2\",0]"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " is not in the template:\n" << readFile(saved);
    // Written through a temporary file renamed over the name: nothing else is left in the folder.
    size_t entries = 0;
    for (const auto &e : std::filesystem::directory_iterator(templates)) {
        (void)e;
        entries++;
    }
    EXPECT_EQ(entries, 1u);
    // Its window drawn once more, then closed; the template chosen from New From Template opens untitled.
    t = openTemplateWindow(app, w, top, "app_template_menu_third.ppm");
    ASSERT_NE(t, 0u);
    EXPECT_TRUE(windowDrawn(t, "app_template_window.ppm")) << "the window's boxes are not drawn (app_template_window.ppm)";
    ASSERT_TRUE(key(XK_Escape));
    ASSERT_TRUE(waitFor([&] { return findByTitle(DefaultRootWindow(display), "Save As Template") == 0; }));
    ASSERT_TRUE(chooseFirstTemplate(w, top)) << app.output();
    const Window untitled = shownWindow("Untitled1");
    ASSERT_NE(untitled, 0u) << "no untitled window from the template; the application wrote:\n" << app.output();
    int untitledTop = -1;
    EXPECT_TRUE(boxesDrawn(untitled, 40, 40, 56, 45, untitledTop, nullptr, "app_template_opened.ppm"))
        << "the template's boxes are not drawn (app_template_opened.ppm)";

    ASSERT_TRUE(ctrlKey(XK_q));
    EXPECT_EQ(app.waitForExit(), 0) << app.output();
}

} // namespace
} // namespace app_template_tests
