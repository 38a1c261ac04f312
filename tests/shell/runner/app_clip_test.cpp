// The built application with real input, end to end: three boxes and the cord between two of them selected
// with real clicks, Ctrl+C, a click on the empty canvas, Ctrl+V and Ctrl+Z. The patcher is saved with Ctrl+S
// after each step and the file checked: the copy changes nothing, the paste adds copies of the three boxes 15
// right and 15 down of them with a copy of the cord, and the undo gives back the file saved before. Every wait
// is on a condition (window shown, file written), each bounded by a minute.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace plix_app_test;

/* Every occurrence of what follows key in the text without white space, up to the closing bracket. */
std::vector<std::string> valuesOf(const std::string &text, const std::string &key)
{
    std::vector<std::string> out;
    const std::string s = withoutSpace(text);
    const std::string k = "\"" + key + "\":";
    for (size_t at = s.find(k); at != std::string::npos; at = s.find(k, at + 1)) {
        const size_t from = at + k.size();
        const size_t end = s.find(']', from);
        if (end == std::string::npos)
            break;
        out.push_back(s.substr(from, end + 1 - from));
    }
    return out;
}

class GuiAppWindowClip : public AppWindowTest {
protected:
    /* Each input event waited for until the server shows it (see AppWindowTest). */
    void click(int x, int y, bool shift)
    {
        const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
        if (shift) {
            ASSERT_TRUE(setKey(shiftKey, true));
        }
        ASSERT_TRUE(movePointer(w, x, top + y)) << "the pointer never reached " << x << "," << y;
        ASSERT_TRUE(setButton(true));
        ASSERT_TRUE(setButton(false));
        if (shift) {
            ASSERT_TRUE(setKey(shiftKey, false));
        }
    }
    /* Ctrl+S, and the file it wrote (empty when none came within a minute). */
    std::string saved()
    {
        std::filesystem::remove(file);
        EXPECT_TRUE(ctrlKey(XK_s));
        if (!waitFor([&] { return std::filesystem::exists(file); }))
            return "";
        return readFile(file);
    }
    void open()
    {
        file = app.root() + "/clip_edit.plixpat";
        std::filesystem::copy_file(kFixtures + "/clip_edit.plixpat", file);
        app.start(file);
        ASSERT_TRUE(waitFor([&] {
            w = findByTitle(DefaultRootWindow(display), "clip_edit");
            return w != 0 && viewable(w);
        })) << app.output();
        ASSERT_TRUE(waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            top = pictureCanvasTop(img);
            const bool drawn = top >= 0 && pictureContrast(img, 40, top + 40, 56, top + 45) >= 60;
            XDestroyImage(img);
            return drawn;
        })) << app.output();
        unsigned long lockedColour = 0;
        {
            XImage *img = picture(w);
            ASSERT_NE(img, nullptr);
            lockedColour = XGetPixel(img, 300, top + 60);
            XDestroyImage(img);
        }
        ASSERT_TRUE(app.handOver(kFixtures + "/cord_drag_unlock.plixpat")) << app.output();
        ASSERT_TRUE(waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            const bool unlocked = XGetPixel(img, 300, top + 60) != lockedColour;
            XDestroyImage(img);
            return unlocked;
        })) << app.output();
    }

    AppSession app;
    std::string file;
    Window w = 0;
    int top = -1;
};

TEST_F(GuiAppWindowClip, ThreeBoxesAndACordCopiedPastedAndUndoneSaveTheExpectedFileAtEachStep)
{
    open();
    if (HasFatalFailure())
        return;
    // The patcher handed over to unlock the view opened a window of its own, which holds the keyboard: a
    // click on the empty canvas gives it back before the first Ctrl+S.
    click(350, 200, false);
    const std::string original = saved();
    ASSERT_FALSE(original.empty()) << app.output();
    const std::vector<std::string> rects = valuesOf(original, "patching_rect");
    ASSERT_EQ(rects.size(), 5u);

    // "t b" (40 40), "print a" (40 100), "print b" (220 100), and the cord from "t b" to "print a".
    click(100, 51, false);
    click(100, 111, true);
    click(290, 111, true);
    click(49, 81, true);
    EXPECT_TRUE(ctrlKey(XK_c));
    EXPECT_EQ(withoutSpace(saved()), withoutSpace(original)) << "copying changes nothing; " << app.output();

    click(350, 200, false); // the empty canvas: nothing is selected
    EXPECT_TRUE(ctrlKey(XK_v));
    const std::string pasted = saved();
    const std::vector<std::string> after = valuesOf(pasted, "patching_rect");
    ASSERT_EQ(after.size(), 8u) << pasted << app.output();
    // The file need not list the copies last: what is added is what the original did not have.
    std::vector<std::string> added = after;
    for (const std::string &r : rects) {
        const auto at = std::find(added.begin(), added.end(), r);
        ASSERT_NE(at, added.end()) << "a box of the original moved: " << r;
        added.erase(at);
    }
    std::sort(added.begin(), added.end());
    std::vector<std::string> expected = {"[55.0,55.0,80.0,22.0]", "[55.0,115.0,80.0,22.0]",
                                         "[235.0,115.0,90.0,22.0]"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(added, expected);
    EXPECT_EQ(valuesOf(pasted, "source").size(), 3u) << "the cord between the copies comes along";

    EXPECT_TRUE(ctrlKey(XK_z));
    EXPECT_EQ(withoutSpace(saved()), withoutSpace(original)) << "one undo takes the paste back; " << app.output();
}

} // namespace
