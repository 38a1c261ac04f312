// The built application's Save As Template window with real input, end to end: File > Save As Template...
// chosen with the mouse opens the window with the keyboard in its name field; a name typed and Return write
// the patcher, boxes and cord, into the user's Templates folder and close the window; a name with a leading
// "." is refused, nothing is written and the window stays with its text, which Escape then closes. Every wait
// is on a condition, each bounded by a minute; every fake event is waited for until the server shows it.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <filesystem>
#include <string>

namespace app_template_tests {
namespace {

using namespace plix_app_test;

constexpr size_t kSaveAsTemplateRow = 12; // New, New Text, New Project, New From Clipboard, New From Template,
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
        EXPECT_TRUE(chooseFromMenu(w, top, kFileMenu, kSaveAsTemplateRow, shot)) << app.output();
        Window t = shownWindow("Save As Template");
        EXPECT_NE(t, 0u) << "no Save As Template window; the application wrote:\n" << app.output();
        if (!t)
            return 0;
        const bool typing = waitFor([&] { return focused(t); });
        EXPECT_TRUE(typing) << "the window never took the keyboard";
        return typing ? t : 0;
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

    ASSERT_TRUE(ctrlKey(XK_q));
    EXPECT_EQ(app.waitForExit(), 0) << app.output();
}

} // namespace
} // namespace app_template_tests
