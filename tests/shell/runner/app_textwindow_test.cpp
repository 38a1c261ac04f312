// The built application with real input, end to end: a JavaScript file named on the command line opens in a text
// window titled after it, its first word drawn in the theme's keyword colour; with the keyboard three lines are
// indented (Ctrl+]) and the indent taken back (Ctrl+Z), a word typed at the end, Ctrl+S writes the file, and
// Ctrl+W closes the window, which asks nothing once saved. Every wait is on a condition.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace app_textwindow_tests {
namespace {

using namespace plix_app_test;

const char *const kText = "function f() {\nvar a = 1;\nvar b = 2;\n}\n";

class GuiAppWindowText : public AppWindowTest {
protected:
    bool key(KeySym sym, bool ctrl = false, bool shift = false)
    {
        const KeyCode c = XKeysymToKeycode(display, XK_Control_L), s = XKeysymToKeycode(display, XK_Shift_L);
        if ((ctrl && !setKey(c, true)) || (shift && !setKey(s, true)))
            return false;
        tapKey(sym);
        return (!shift || setKey(s, false)) && (!ctrl || setKey(c, false));
    }
    // Whether a pixel of the top rows of the window's text area is of the default theme's keyword colour (a
    // purple: much red and blue, little green), which no other text of the fixture's first line has.
    bool keywordShown(Window w)
    {
        XImage *img = picture(w);
        if (!img)
            return false;
        bool seen = false;
        for (int y = 24; y < 44 && y < img->height && !seen; ++y)
            for (int x = 36; x < 120 && x < img->width && !seen; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                const int r = (int)((p >> 16) & 0xff), g = (int)((p >> 8) & 0xff), b = (int)(p & 0xff);
                seen = r > 110 && b > 90 && g < 90 && r > g + 50 && b > g + 40;
            }
        if (!seen)
            keepPicture(img, "app_textwindow.ppm");
        XDestroyImage(img);
        return seen;
    }
    AppSession app;
};

TEST_F(GuiAppWindowText, AScriptOpensAsTextAndIsEditedAndSavedWithTheKeyboard)
{
    const std::string file = app.root() + "/script.js";
    std::ofstream(file) << kText;
    app.start(file);
    Window w = 0;
    ASSERT_TRUE(waitFor([&] {
        w = findByTitle(DefaultRootWindow(display), "script.js");
        return w != 0 && viewable(w);
    })) << "no window titled script.js; the application wrote:\n" << app.output();
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the text window never took the keyboard";
    EXPECT_TRUE(waitFor([&] { return keywordShown(w); })) << "no keyword colour (picture: app_textwindow.ppm)";

    // The second line to the start of the fourth: three lines, indented, then the indent undone.
    ASSERT_TRUE(key(XK_Home, true));
    ASSERT_TRUE(key(XK_Down));
    ASSERT_TRUE(key(XK_Down, false, true));
    ASSERT_TRUE(key(XK_Down, false, true));
    ASSERT_TRUE(key(XK_bracketright, true));
    ASSERT_TRUE(key(XK_s, true));
    ASSERT_TRUE(waitFor([&] { return readFile(file) == "function f() {\n\tvar a = 1;\n\tvar b = 2;\n\t}\n"; }))
        << readFile(file) << "\nthe application wrote:\n" << app.output();
    ASSERT_TRUE(key(XK_z, true));
    ASSERT_TRUE(key(XK_End, true));
    for (KeySym k : {XK_x, XK_y})
        ASSERT_TRUE(key(k));
    ASSERT_TRUE(key(XK_s, true));
    EXPECT_TRUE(waitFor([&] { return readFile(file) == std::string(kText) + "xy"; })) << readFile(file);
    ASSERT_TRUE(key(XK_w, true));
    EXPECT_TRUE(waitFor([&] { return !viewable(w); })) << "the saved window did not close";
    EXPECT_EQ(readFile(file), std::string(kText) + "xy");
}

} // namespace
} // namespace app_textwindow_tests
