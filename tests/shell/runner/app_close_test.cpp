// The built application with real input, end to end: closing and quitting with unsaved changes. A patcher
// edited with a click and an arrow key is closed with Ctrl+W: "Cancel" in the unsaved-changes alert keeps the
// window (and asks again next time), "Don't Save" closes it and leaves the file as it was; edited again,
// Ctrl+Q and "Save" write the edit and end the application; two edited windows and Ctrl+Q ask once each.
// The alert's keys: Return "Save", Escape "Cancel", Ctrl+D "Don't Save". Every wait is on a condition.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace app_close_tests {
namespace {

using namespace plix_app_test;

const char *const kPrompt = "Save changes to ";

class GuiAppWindowClose : public AppWindowTest {
protected:
    // Each fake event is waited for until the server shows it (see AppWindowTest).
    void pointerTo(Window w, int x, int y)
    {
        ASSERT_TRUE(movePointer(w, x, y)) << "the pointer never reached " << x << "," << y;
    }
    void button(bool down) { ASSERT_TRUE(setButton(down)) << "the button never went " << (down ? "down" : "up"); }
    void modifier(bool down)
    {
        ASSERT_TRUE(setKey(XKeysymToKeycode(display, XK_Control_L), down)) << "Ctrl never went " << (down ? "down" : "up");
    }
    void key(KeySym sym, bool ctrl)
    {
        if (ctrl)
            modifier(true);
        tapKey(sym);
        if (ctrl)
            modifier(false);
    }

    // The viewable window whose title starts with the prefix, anywhere in the tree; 0 when none.
    Window findByPrefix(Window w, const std::string &prefix, std::string *title)
    {
        const std::string t = titleOf(w);
        if (t.compare(0, prefix.size(), prefix) == 0 && viewable(w)) {
            if (title)
                *title = t;
            return w;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &n))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < n && !found; ++i)
            found = findByPrefix(children[i], prefix, title);
        if (children)
            XFree(children);
        return found;
    }
    // Whether the keyboard focus is in w (the window itself or one of its children).
    bool focusIn(Window w)
    {
        Window f = 0;
        int revert = 0;
        XGetInputFocus(display, &f, &revert);
        for (int depth = 0; f && f != PointerRoot && depth < 32; depth++) {
            if (f == w)
                return true;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(display, f, &root, &parent, &children, &n))
                return false;
            if (children)
                XFree(children);
            if (parent == root)
                break;
            f = parent;
        }
        // The window manager's frame holds the client: the focus may sit on the client inside it.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display, w, &root, &parent, &children, &n)) {
            bool inside = false;
            for (unsigned int i = 0; i < n; ++i)
                inside = inside || children[i] == f;
            if (children)
                XFree(children);
            return inside;
        }
        return false;
    }
    /* Waits for the unsaved-changes alert to show and take the keyboard; its prompt. */
    std::string awaitAlert()
    {
        std::string title;
        Window a = 0;
        const bool shown = waitFor([&] {
            a = findByPrefix(DefaultRootWindow(display), kPrompt, &title);
            return a != 0 && focusIn(a);
        });
        EXPECT_TRUE(shown) << "no unsaved-changes alert took the keyboard; the application wrote:\n" << app.output();
        alert = a;
        return shown ? title : std::string();
    }
    /* Answers the alert shown with a key and waits until that alert is gone (the next window's alert may
       follow it at once: no alert at all is not what to wait for). */
    void answer(KeySym sym, bool ctrl)
    {
        const Window answered = alert;
        key(sym, ctrl);
        ASSERT_TRUE(waitFor([&] { return !viewable(answered); })) << "the alert stayed after its key";
    }

    /* The patcher's window found, drawn, unlocked, and made dirty by a click on its first box and a nudge. */
    Window openAndEdit(const std::string &title, bool handOver)
    {
        Window w = 0;
        if (handOver) {
            EXPECT_TRUE(app.handOver(files.at(title))) << app.output();
        }
        EXPECT_TRUE(waitFor([&] {
            w = findByTitle(DefaultRootWindow(display), title);
            return w != 0 && viewable(w);
        })) << "no window titled " << title << "; the application wrote:\n" << app.output();
        if (!w)
            return 0;
        int top = -1;
        unsigned long seen = 0;
        const bool drawn = boxesDrawn(w, 40, 40, 56, 45, top, &seen);
        if (!drawn)
            if (XImage *img = picture(w)) {
                keepPicture(img, "app_close_drawn.ppm");
                XDestroyImage(img);
            }
        EXPECT_TRUE(drawn) << "the boxes are not drawn (picture: app_close_drawn.ppm); the application wrote:\n"
                           << app.output();
        // Every window shows the same fixture, at the same place: one opened over another shows the picture of
        // the one beneath (boxes and all, unlocked) until it has drawn itself. The locked canvas's colour is
        // read from the first window, opened alone; a later one is waited for until it shows that colour.
        if (!lockedKnown) {
            lockedColour = seen;
            lockedKnown = true;
        }
        const bool locked = waitFor([&] { return canvasColour(w, top) == lockedColour; });
        if (!locked)
            if (XImage *img = picture(DefaultRootWindow(display))) {
                keepPicture(img, "app_close_locked.ppm");
                XDestroyImage(img);
            }
        EXPECT_TRUE(locked) << "the window never showed its locked canvas (picture: app_close_locked.ppm); the "
                            << "application wrote:\n" << app.output();
        EXPECT_TRUE(unlockedByHandOver(app, w, top, lockedColour));
        pointerTo(w, 100, top + 51);
        button(true);
        button(false);
        EXPECT_TRUE(waitFor([&] { return focusIn(w); })) << "the clicked window never took the keyboard";
        key(XK_Right, false);
        return w;
    }

    /* A copy of the editing fixture under the name, its window titled so. */
    std::string copyFixture(const std::string &title)
    {
        const std::string file = app.root() + "/" + title + ".plixpat";
        std::filesystem::copy_file(kFixtures + "/keys_edit.plixpat", file);
        files[title] = file;
        return file;
    }

    AppSession app;
    std::map<std::string, std::string> files;
    Window alert = 0;
    // The fixture's locked canvas, as the first window showed it.
    unsigned long lockedColour = 0;
    bool lockedKnown = false;
};

TEST_F(GuiAppWindowClose, CancelKeepsDontSaveDiscardsAndSaveOnQuitWrites)
{
    const std::string file = copyFixture("close_edit");
    const std::string original = readFile(file);
    app.start(file);
    Window w = openAndEdit("close_edit", false);
    ASSERT_FALSE(HasFailure());

    // Ctrl+W, "Cancel": the window stays, still with its changes.
    key(XK_w, true);
    EXPECT_EQ(awaitAlert(), "Save changes to close_edit.plixpat before closing?");
    ASSERT_FALSE(HasFailure());
    answer(XK_Escape, false);
    EXPECT_TRUE(viewable(w)) << "Cancel closed the window";

    // Ctrl+W again asks again (the changes are still there); "Don't Save" closes and writes nothing.
    ASSERT_TRUE(waitFor([&] { return focusIn(w); }));
    key(XK_w, true);
    awaitAlert();
    ASSERT_FALSE(HasFailure());
    answer(XK_d, true);
    EXPECT_TRUE(waitFor([&] { return findByTitle(DefaultRootWindow(display), "close_edit") == 0; }))
        << "Don't Save left the window open";
    EXPECT_EQ(readFile(file), original) << "Don't Save changed the file";

    // Opened and edited again: Ctrl+Q, "Save" writes the edit and ends the application.
    w = openAndEdit("close_edit", true);
    ASSERT_FALSE(HasFailure());
    key(XK_q, true);
    awaitAlert();
    ASSERT_FALSE(HasFailure());
    key(XK_Return, false);
    // The first box ("t b" at 40 40) one pixel to the right, the second box where it was.
    EXPECT_TRUE(waitFor([&] {
        const std::string s = withoutSpace(readFile(file));
        return s.find("\"patching_rect\":[41.0,40.0,80.0,22.0]") != std::string::npos &&
               s.find("\"patching_rect\":[220.0,100.0,90.0,22.0]") != std::string::npos;
    }))
        << "the file does not hold the edit:\n" << readFile(file) << app.output();
    EXPECT_TRUE(waitFor([&] { return findByTitle(DefaultRootWindow(display), "close_edit") == 0; }))
        << "the application did not end after saving; it wrote:\n" << app.output();
}

TEST_F(GuiAppWindowClose, QuittingWithTwoEditedWindowsAsksOnceForEach)
{
    const std::string one = copyFixture("quit_one"), two = copyFixture("quit_two");
    const std::string original = readFile(one);
    app.start(one);
    openAndEdit("quit_one", false);
    ASSERT_FALSE(HasFailure());
    openAndEdit("quit_two", true);
    ASSERT_FALSE(HasFailure());

    key(XK_q, true);
    std::vector<std::string> asked;
    asked.push_back(awaitAlert());
    ASSERT_FALSE(HasFailure());
    answer(XK_d, true);
    asked.push_back(awaitAlert());
    ASSERT_FALSE(HasFailure());
    answer(XK_d, true);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"Save changes to quit_one.plixpat before closing?",
                                               "Save changes to quit_two.plixpat before closing?"}));
    // Both windows gone, no third prompt, and nothing written.
    EXPECT_TRUE(waitFor([&] {
        return findByTitle(DefaultRootWindow(display), "quit_one") == 0 &&
               findByTitle(DefaultRootWindow(display), "quit_two") == 0;
    })) << app.output();
    EXPECT_EQ(findByPrefix(DefaultRootWindow(display), kPrompt, nullptr), 0u);
    EXPECT_EQ(readFile(one), original);
    EXPECT_EQ(readFile(two), original);
}

} // namespace
} // namespace app_close_tests
