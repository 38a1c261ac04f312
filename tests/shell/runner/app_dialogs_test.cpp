// The built application's dialogs with real input, end to end, judged by the screen: the unsaved-changes alert
// and the save and open panels draw themselves (a window mapped over the patcher and never painted shows the
// screen beneath it); a name typed into the save panel is where the file lands, in the folder the panel
// starts in (~/Documents/Plix for a new patcher) or in one typed into it; File > Open (Ctrl+O) opens the file
// typed into its panel; started with no file, or with only a file that cannot be opened, the application
// shows a window, and it ends when its last window closes. The first-use test runs a new user's first steps
// through all of these. Every wait is on a condition, each bounded by a minute; every fake event is waited
// for until the server shows it.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace app_dialogs_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowDialogs : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // The user's folders are the test's own: the save panel of a new patcher starts in ~/Documents/Plix.
        home = app.root() + "/home";
        std::filesystem::create_directories(home);
        app.setEnv("HOME", home);
    }

    void pointerTo(int x, int y) { ASSERT_TRUE(movePointer(w, x, top + y)) << "the pointer never reached " << x << "," << y; }
    void button(bool down) { ASSERT_TRUE(setButton(down)) << "the button never went " << (down ? "down" : "up"); }
    /* A key with the modifiers held (each waited for down and up). */
    void key(KeySym sym, bool ctrl = false, bool shift = false)
    {
        const KeyCode c = XKeysymToKeycode(display, XK_Control_L), s = XKeysymToKeycode(display, XK_Shift_L);
        if (ctrl) {
            ASSERT_TRUE(setKey(c, true)) << "Ctrl never went down";
        }
        if (shift) {
            ASSERT_TRUE(setKey(s, true)) << "Shift never went down";
        }
        const KeyCode k = XKeysymToKeycode(display, sym);
        ASSERT_NE(k, 0) << "no key gives " << XKeysymToString(sym);
        ASSERT_TRUE(setKey(k, true) && setKey(k, false)) << "the key never went down and up";
        if (shift) {
            ASSERT_TRUE(setKey(s, false)) << "Shift never went up";
        }
        if (ctrl) {
            ASSERT_TRUE(setKey(c, false)) << "Ctrl never went up";
        }
    }
    /* Text typed key by key, with Shift where the keyboard's plain level does not give the character. */
    void typeText(const std::string &text)
    {
        for (char ch : text) {
            const KeySym sym = ch == ' ' ? XK_space : (KeySym)(unsigned char)ch;
            const KeyCode k = XKeysymToKeycode(display, sym);
            ASSERT_NE(k, 0) << "no key gives '" << ch << "'";
            key(sym, false, XkbKeycodeToKeysym(display, k, 0, 0) != sym);
            if (HasFatalFailure())
                return;
        }
    }


    /* The screen now (the caller destroys it); null when the server gave none for a minute. */
    XImage *screen()
    {
        XImage *img = nullptr;
        waitFor([&] { return (img = picture(DefaultRootWindow(display))) != nullptr; });
        return img;
    }

    /* Waits for a window that was not shown before the keys just sent (`earlier`, the windows then) to show
       and take the keyboard (a dialog), then for it to draw itself over `before`, the screen before the keys.
       The dialog; 0 with a failure. */
    Window dialogDrawn(const std::set<Window> &earlier, XImage *before, const std::string &what,
                       const std::string &shot)
    {
        Window d = 0;
        const bool up = waitFor([&] {
            d = 0;
            for (Window c : clientWindows())
                if (!earlier.count(c) && focused(c))
                    d = c;
            return d != 0;
        });
        EXPECT_TRUE(up) << "no " << what << " took the keyboard (it is with " << keyboardHolder()
                        << "); the application wrote:\n" << app.output();
        if (!up)
            return 0;
        const bool drawn = waitFor([&] { return drawnOver(d, before); });
        if (XImage *img = picture(DefaultRootWindow(display))) {
            keepPicture(img, shot);
            XDestroyImage(img);
        }
        EXPECT_TRUE(drawn) << "the " << what << " is shown but never drew itself (picture: " << shot
                           << "); the application wrote:\n" << app.output();
        return drawn ? d : 0;
    }

    /* Waits for the window titled `title` to draw itself and gives its canvas's top; false with a failure.
       Until a window draws itself, the server shows in it what is beneath (another window, offset), whose rows
       read as a bar of another height: the bar is measured on the first window alone on the screen, and a
       window drawn later shows a bar of that height. */
    bool windowShown(const std::string &title)
    {
        w = shownWindow(title);
        EXPECT_NE(w, 0u) << "no window titled " << title << " (shown:" << titles(DefaultRootWindow(display), true)
                         << "); the application wrote:\n" << app.output();
        if (!w)
            return false;
        const bool drawn = waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            top = pictureCanvasTop(img);
            XDestroyImage(img);
            if (top <= 0)   // (a window not drawn yet, over nothing, reads as a bar 0 high)
                return false;
            if (barHeight < 0 && clientWindows().size() == 1)
                barHeight = top;
            return barHeight < 0 || top == barHeight;
        });
        EXPECT_TRUE(drawn) << "the window " << title << " never showed its canvas (its bar " << top
                           << " high, the first window's " << barHeight << ")";
        return drawn && waitFor([&] { return focused(w); });
    }

    /* Something drawn in the canvas rectangle (x0, y0)-(x1, y1) of the window. */
    bool drawnAt(int x0, int y0, int x1, int y1, int least = 60)
    {
        XImage *img = picture(w);
        if (!img)
            return false;
        const bool d = pictureContrast(img, x0, top + y0, x1, top + y1) >= least;
        XDestroyImage(img);
        return d;
    }

    /* Whether the canvas is in edit mode: an unlocked canvas shows its grid, faint dots in an empty area (which
       a locked one shows plain). */
    bool editing()
    {
        XImage *img = picture(w);
        if (!img)
            return false;
        const bool grid = pictureContrast(img, 300, top + 200, 360, top + 260) >= 4;
        XDestroyImage(img);
        return grid;
    }

    /* A box made by a double-click on the empty canvas and its text typed, ended by a click on the canvas
       away from it. */
    void makeBox(int x, int y, const std::string &text)
    {
        ASSERT_TRUE(doubleClickAt(w, x, top + y));
        ASSERT_TRUE(waitFor([&] { return drawnAt(x - 4, y - 4, x + 20, y + 6); }))
            << "no box made at " << x << "," << y << "; the application wrote:\n" << app.output();
        typeText(text);
        if (HasFatalFailure())
            return;
        pointerTo(x + 250, y + 120);
        button(true);
        button(false);
    }

    /* Chooses a file through the panel that the key (with Ctrl, and Shift when asked) shows over the front
       window: the panel draws itself, the path is typed into it, then Return, twice for a path with a folder
       (the first takes the panel to the folder and leaves the name, the second chooses it). Its picture is
       kept under the name given. */
    void throughPanel(KeySym sym, bool shift, const std::string &path, const std::string &what,
                      const std::string &shot)
    {
        const std::set<Window> earlier = clientWindows();
        XImage *before = screen();
        ASSERT_NE(before, nullptr);
        key(sym, true, shift);
        const Window panel = dialogDrawn(earlier, before, what, shot);
        XDestroyImage(before);
        ASSERT_NE(panel, 0u);
        typeText(path);
        key(XK_Return);
        if (path.find('/') != std::string::npos)
            key(XK_Return);
        ASSERT_TRUE(waitFor([&] { return !viewable(panel); })) << "the " << what << " stayed after Return";
    }

    /* The files under the session's folder, for failure messages: where a save went astray. */
    std::string filesWritten()
    {
        std::string out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(app.root(), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".plixpat")
                out += "\n  " + it->path().string();
        return out.empty() ? " none" : out;
    }

    /* Waits for the file at the path (written whole by a rename); a failure names the patchers written. */
    ::testing::AssertionResult writtenAt(const std::string &path)
    {
        if (waitFor([&] { return std::filesystem::exists(path); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "nothing written at " << path << "; patchers there:" << filesWritten()
                                             << "\nthe application wrote:\n" << app.output();
    }

    AppSession app;
    std::string home;
    Window w = 0;
    int top = -1;
    int barHeight = -1;   // the menu bar's height, read on a window alone on the screen
};

// A patcher edited, Ctrl+W: the unsaved-changes alert draws itself over the window and "Cancel" (Escape)
// keeps it; Ctrl+Shift+S: the save panel draws itself and the name typed into it is the file written, in
// the folder typed into it.
TEST_F(GuiAppWindowDialogs, AlertAndSavePanelAreDrawnAndTheTypedNameIsWritten)
{
    const std::string file = app.root() + "/dialogs.plixpat";
    std::filesystem::copy_file(kFixtures + "/keys_edit.plixpat", file);
    const std::string chosen = app.root() + "/chosen";
    std::filesystem::create_directories(chosen);
    app.start(file);
    ASSERT_TRUE(windowShown("dialogs"));
    ASSERT_TRUE(boxesDrawn(w, 40, 40, 56, 45, top)) << app.output();
    unsigned long lockedColour = canvasColour(w, top);
    ASSERT_TRUE(unlockedByHandOver(app, w, top, lockedColour));
    // Edited: the first box clicked and nudged.
    pointerTo(100, 51);
    button(true);
    button(false);
    ASSERT_TRUE(waitFor([&] { return focused(w); }));
    key(XK_Right);

    const std::set<Window> earlier = clientWindows();
    XImage *before = screen();
    ASSERT_NE(before, nullptr);
    key(XK_w, true);
    const Window alert = dialogDrawn(earlier, before, "unsaved-changes alert", "app_dialogs_alert.ppm");
    XDestroyImage(before);
    ASSERT_NE(alert, 0u);
    key(XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !viewable(alert); })) << "the alert stayed after Escape";
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "Cancel did not give the window the keyboard back";

    // Escape in the save panel cancels it and writes nothing.
    {
        const std::set<Window> earlier = clientWindows();
        XImage *shown = screen();
        ASSERT_NE(shown, nullptr);
        key(XK_s, true, true);
        const Window panel = dialogDrawn(earlier, shown, "save panel", "app_dialogs_cancelled.ppm");
        XDestroyImage(shown);
        ASSERT_NE(panel, 0u);
        typeText("cancelled");
        key(XK_Escape);
        ASSERT_TRUE(waitFor([&] { return !viewable(panel); })) << "the save panel stayed after Escape";
        ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never took the keyboard back";
    }

    throughPanel(XK_s, true, chosen + "/typed.plixpat", "save panel", "app_dialogs_save.ppm");
    if (HasFatalFailure())
        return;
    const std::string written = chosen + "/typed.plixpat";
    EXPECT_TRUE(writtenAt(written)) << "(the typed path)";
    EXPECT_NE(withoutSpace(readFile(written)).find("\"patching_rect\":[41.0,40.0,80.0,22.0]"), std::string::npos)
        << "the file written does not hold the edit:\n" << readFile(written);
    // The window is now the typed file's; the cancelled panel wrote nothing.
    EXPECT_NE(shownWindow("typed"), 0u) << "the window did not take the saved file's name";
    EXPECT_EQ(filesWritten().find("cancelled"), std::string::npos) << "a cancelled panel wrote:" << filesWritten();
}

// Started with no file, or with only a file that cannot be opened, the application shows a window; closing
// its last window ends it.
TEST_F(GuiAppWindowDialogs, WithNothingOpenedAWindowShowsAndClosingTheLastOneEnds)
{
    for (const bool withMissingFile : {false, true}) {
        SCOPED_TRACE(withMissingFile ? "started with a file that is not there" : "started with no file");
        AppSession launch;
        launch.setEnv("HOME", home);
        launch.start(withMissingFile ? launch.root() + "/not-there.plixpat" : "");
        Window shown = 0;
        std::string title;
        ASSERT_TRUE(launchShows(launch, "Untitled", title, &shown));
        ASSERT_TRUE(waitFor([&] { return focused(shown); }));
        w = shown;
        key(XK_w, true);
        EXPECT_EQ(launch.waitForExit(), 0) << "the application did not end with its last window; "
                                           << launch.stacksAtTimeout() << "\nit wrote:\n" << launch.output();
        ASSERT_TRUE(noWindowsLeft());
    }
}

// A new user's first steps: started with no file, a new patcher, two boxes placed and joined, locked, saved
// under a typed name in a folder typed into the panel, closed, opened again through File > Open, quit.
TEST_F(GuiAppWindowDialogs, FirstUse)
{
    app.start("");
    std::string title;
    Window first = 0;
    ASSERT_TRUE(launchShows(app, "Untitled", title, &first));
    ASSERT_TRUE(windowShown(title));   // alone on the screen: its bar's height is read here
    ASSERT_EQ(w, first);
    const int before = shownCount("Untitled2");
    key(XK_n, true);
    ASSERT_TRUE(waitFor([&] { return shownCount("Untitled2") > before; }))
        << "Ctrl+N made no new patcher; the application wrote:\n" << app.output();
    ASSERT_TRUE(windowShown("Untitled2"));
    // Into edit mode, as a user finds it (Ctrl+E), unless the patcher opened in it.
    if (!editing()) {
        key(XK_e, true);
        ASSERT_TRUE(waitFor([&] { return editing(); })) << "Ctrl+E did not unlock the new patcher";
    }

    makeBox(40, 60, "t b");
    if (HasFatalFailure())
        return;
    makeBox(40, 160, "print");
    if (HasFatalFailure())
        return;
    // The outlet of "t b" (its bottom left) to the inlet of "print" (its top left).
    ASSERT_TRUE(dragIn(w, 45, top + 60 + 19, 45, top + 161));
    pointerTo(380, 300);
    ASSERT_TRUE(waitFor([&] { return drawnAt(40, 95, 50, 140, 30); }))
        << "the cord is not drawn; the application wrote:\n" << app.output();
    key(XK_e, true);
    ASSERT_TRUE(waitFor([&] { return !editing(); })) << "Ctrl+E did not lock the patcher";

    // A name alone typed into the panel: a new patcher's goes to ~/Documents/Plix.
    throughPanel(XK_s, true, "draft.plixpat", "save panel", "app_dialogs_draft_save.ppm");
    if (HasFatalFailure())
        return;
    const std::string draft = home + "/Documents/Plix/draft.plixpat";
    ASSERT_TRUE(writtenAt(draft));
    ASSERT_TRUE(windowShown("draft"));

    // A folder and a name typed into the panel.
    const std::string folder = app.root() + "/work";
    std::filesystem::create_directories(folder);
    throughPanel(XK_s, true, folder + "/first.plixpat", "save panel", "app_dialogs_first_save.ppm");
    if (HasFatalFailure())
        return;
    const std::string saved = folder + "/first.plixpat";
    ASSERT_TRUE(writtenAt(saved));
    const std::string text = withoutSpace(readFile(saved));
    EXPECT_NE(text.find("\"text\":\"tb\""), std::string::npos) << readFile(saved);
    EXPECT_NE(text.find("\"text\":\"print\""), std::string::npos) << readFile(saved);
    EXPECT_NE(text.find("\"source\":[\"obj-1\",0]"), std::string::npos) << "no cord saved:\n" << readFile(saved);
    ASSERT_TRUE(windowShown("first"));

    // Closed (nothing left to save: no prompt), then opened again from the first window.
    key(XK_w, true);
    ASSERT_TRUE(waitFor([&] { return findByTitle(DefaultRootWindow(display), "first") == 0; }))
        << "Ctrl+W left the saved window open";
    w = first;
    ASSERT_TRUE(waitFor([&] { return focused(first); })) << "the first window never took the keyboard back";
    throughPanel(XK_o, false, saved, "open panel", "app_dialogs_open.ppm");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(windowShown("first")) << "File > Open did not open the file typed";
    const bool reopened = waitFor([&] { return drawnAt(36, 56, 56, 66); });
    if (XImage *img = picture(DefaultRootWindow(display))) {
        keepPicture(img, "app_dialogs_reopened.ppm");
        XDestroyImage(img);
    }
    ASSERT_TRUE(reopened) << "the opened patcher's boxes are not drawn (picture: app_dialogs_reopened.ppm; its "
                          << "canvas's top " << top << ")";

    key(XK_q, true);
    EXPECT_EQ(app.waitForExit(), 0) << app.stacksAtTimeout() << "\nthe application wrote:\n" << app.output();
}

// The folder a Save As chose is offered again after a restart: a name alone typed into the next run's panel
// lands there. A panel cancelled in between keeps the folder, and it is still written at quit.
TEST_F(GuiAppWindowDialogs, SaveAsFolderIsOfferedAgainAfterARestart)
{
    const std::string kept = app.root() + "/kept";
    std::filesystem::create_directories(kept);
    app.start("");
    std::string title;
    ASSERT_TRUE(launchShows(app, "Untitled", title));
    ASSERT_TRUE(windowShown(title));
    throughPanel(XK_s, true, kept + "/first.plixpat", "save panel", "app_dialogs_restart_first.ppm");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(writtenAt(kept + "/first.plixpat"));
    ASSERT_TRUE(windowShown("first"));

    // A new patcher's save panel, cancelled.
    key(XK_n, true);
    std::string untitled;
    ASSERT_TRUE(waitFor([&] { return findTitled(DefaultRootWindow(display), "Untitled", untitled) != 0; }))
        << "Ctrl+N made no new patcher; the application wrote:\n" << app.output();
    ASSERT_TRUE(windowShown(untitled));
    {
        const std::set<Window> earlier = clientWindows();
        XImage *shown = screen();
        ASSERT_NE(shown, nullptr);
        key(XK_s, true, true);
        const Window panel = dialogDrawn(earlier, shown, "save panel", "app_dialogs_restart_cancel.ppm");
        XDestroyImage(shown);
        ASSERT_NE(panel, 0u);
        key(XK_Escape);
        ASSERT_TRUE(waitFor([&] { return !viewable(panel); })) << "the save panel stayed after Escape";
        ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never took the keyboard back";
    }
    key(XK_q, true);
    ASSERT_EQ(app.waitForExit(), 0) << app.stacksAtTimeout() << "\nthe application wrote:\n" << app.output();

    // The next run, with the same user's folders.
    AppSession later;
    later.setEnv("HOME", home);
    later.setEnv("XDG_CONFIG_HOME", app.root() + "/config");
    later.start("");
    ASSERT_TRUE(launchShows(later, "Untitled", title)) << "at the restart";
    ASSERT_TRUE(windowShown(title));
    throughPanel(XK_s, true, "second.plixpat", "save panel", "app_dialogs_restart_second.ppm");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(writtenAt(kept + "/second.plixpat")) << "the folder chosen in the last run was not offered";
    key(XK_q, true);
    EXPECT_EQ(later.waitForExit(), 0) << later.stacksAtTimeout() << "\nthe application wrote:\n" << later.output();
}

// A menubar object's script edited in the box editor: double-clicked in the locked patcher, the editor shows
// the script; text typed and OK clicked is the script saved with the patcher; typed and Escape, nothing.
TEST_F(GuiAppWindowDialogs, MenubarScriptEditedInTheBoxEditor)
{
    w = startOnFixture(app, "menubar_script");
    ASSERT_NE(w, 0u) << app.output();
    ASSERT_TRUE(windowShown("menubar_script"));
    ASSERT_TRUE(boxesDrawn(w, 40, 40, 140, 62, top)) << app.output();

    // Opens the editor by a double-click on the box; the editor window, 0 with a failure. The first one is
    // watched drawing itself; a later one opens where the first was, over what the screen may still show of
    // it, so it is only waited for to take the keyboard.
    const auto openEditor = [&](const std::string &shot, bool watchDrawing) -> Window {
        const std::set<Window> earlier = clientWindows();
        XImage *before = screen();
        EXPECT_NE(before, nullptr);
        if (!before)
            return 0;
        EXPECT_TRUE(doubleClickAt(w, 70, top + 51));
        Window editor = 0;
        if (watchDrawing) {
            editor = dialogDrawn(earlier, before, "box editor", shot);
        } else {
            const bool up = waitFor([&] {
                for (Window c : clientWindows())
                    if (!earlier.count(c) && focused(c))
                        editor = c;
                return editor != 0;
            });
            EXPECT_TRUE(up) << "no box editor took the keyboard; the application wrote:\n" << app.output();
        }
        XDestroyImage(before);
        return editor;
    };
    // Clicks the editor's OK button, 74 from its right and 36 from its bottom (51 x 18).
    const auto clickOk = [&](Window editor) {
        XWindowAttributes a{};
        ASSERT_TRUE(XGetWindowAttributes(display, editor, &a));
        ASSERT_TRUE(movePointer(editor, a.width - 74 + 25, a.height - 36 + 9));
        button(true);
        button(false);
    };

    Window editor = openEditor("app_dialogs_boxeditor.ppm", true);
    ASSERT_NE(editor, 0u);
    key(XK_a, true);
    typeText("#X about Edited; #X end;");
    if (HasFatalFailure())
        return;
    clickOk(editor);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&] { return !viewable(editor); })) << "the editor stayed after OK";
    ASSERT_TRUE(waitFor([&] { return focused(w); }));

    editor = openEditor("app_dialogs_boxeditor_cancel.ppm", false);
    ASSERT_NE(editor, 0u);
    key(XK_a, true);
    typeText("#X about Lost; #X end;");
    if (HasFatalFailure())
        return;
    key(XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !viewable(editor); })) << "the editor stayed after Escape";
    ASSERT_TRUE(waitFor([&] { return focused(w); }));

    throughPanel(XK_s, true, app.root() + "/edited.plixpat", "save panel", "app_dialogs_boxeditor_save.ppm");
    if (HasFatalFailure())
        return;
    const std::string saved = app.root() + "/edited.plixpat";
    ASSERT_TRUE(writtenAt(saved));
    const std::string text = withoutSpace(readFile(saved));
    EXPECT_NE(text.find("\"about\",\"Edited\""), std::string::npos) << "OK did not apply the script:\n" << readFile(saved);
    EXPECT_EQ(text.find("Original"), std::string::npos) << readFile(saved);
    EXPECT_EQ(text.find("Lost"), std::string::npos) << "Escape applied the script:\n" << readFile(saved);
    key(XK_q, true);
    EXPECT_EQ(app.waitForExit(), 0) << app.stacksAtTimeout() << "\nthe application wrote:\n" << app.output();
}

} // namespace
} // namespace app_dialogs_tests
