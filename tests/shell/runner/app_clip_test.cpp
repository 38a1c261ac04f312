// The built application with real input, end to end: three boxes and the cord between two of them selected
// with real clicks, Ctrl+C, a click on the empty canvas, Ctrl+V and Ctrl+Z. The patcher is saved with Ctrl+S
// after each step and the file checked: the copy changes nothing, the paste adds copies of the three boxes 15
// right and 15 down of them with a copy of the cord, and the undo gives back the file saved before. Every wait
// is on a condition (window shown, file written), each bounded by a minute. File > New From Clipboard after a
// cut opens an untitled window holding the boxes and cords cut; Paste Replace puts the copied box in the
// place of the selected one, keeping its cords.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

namespace app_clip_tests {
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
        w = shownWindow("clip_edit");
        ASSERT_NE(w, 0u) << app.output();
        ASSERT_TRUE(boxesDrawn(w, 40, 40, 56, 45, top)) << app.output();
        // The patcher handed over unlocks the view: its canvas then takes the fixture's editing colour (0.8, 0.9,
        // 1.0), waited for as that colour itself rather than as a change from a picture taken before.
        ASSERT_TRUE(app.handOver(kFixtures + "/cord_drag_unlock.plixpat")) << app.output();
        unsigned long seen = 0;
        ASSERT_TRUE(waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            seen = XGetPixel(img, 307, top + 67); // between the grid's lines (every 15 pixels)
            XDestroyImage(img);
            return nearColour(seen, 204, 230, 255);
        })) << "the canvas never took its editing colour (last seen " << std::hex << seen << std::dec << "); "
            << app.output();
    }
    /* Whether a pixel of the 24-bit visual is within a few steps of the colour on each channel. */
    static bool nearColour(unsigned long pixel, int r, int g, int b)
    {
        const int pr = (int)((pixel >> 16) & 0xff), pg = (int)((pixel >> 8) & 0xff), pb = (int)(pixel & 0xff);
        return std::abs(pr - r) <= 3 && std::abs(pg - g) <= 3 && std::abs(pb - b) <= 3;
    }
    /* Ctrl and Shift with a letter key, each change waited for. */
    ::testing::AssertionResult ctrlShiftKey(KeySym sym)
    {
        const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
        if (!setKey(shiftKey, true))
            return ::testing::AssertionFailure() << "Shift never reached the server's state";
        ::testing::AssertionResult r = ctrlKey(sym);
        if (!setKey(shiftKey, false))
            return ::testing::AssertionFailure() << "Shift never came up";
        return r;
    }
    /* The first window under w whose title begins with the prefix, 0 when none. */
    Window findTitled(Window w, const std::string &prefix)
    {
        XTextProperty name{};
        if (XGetWMName(display, w, &name) && name.value) {
            const bool match = std::string((const char *)name.value, name.nitems).rfind(prefix, 0) == 0;
            XFree(name.value);
            if (match)
                return w;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &n))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < n && !found; ++i)
            found = findTitled(children[i], prefix);
        if (children)
            XFree(children);
        return found;
    }
    /* A patcher file that, handed over, tells every "receive plixtest_cordsave" to write its patcher to file. */
    std::string writerFixture(const std::string &target)
    {
        const std::string path = app.root() + "/clip_writer.plixpat";
        std::ofstream(path) << R"({"patcher": {"rect": [560.0, 90.0, 300.0, 200.0], "boxes": [
 {"box": {"id": "obj-1", "plixclass": "newobj", "text": "loadbang", "numinlets": 1, "numoutlets": 1,
          "outlettype": "bang", "patching_rect": [20.0, 20.0, 71.0, 22.0]}},
 {"box": {"id": "obj-2", "plixclass": "newobj", "text": "if 1 then write )" + target + R"(", "numinlets": 1,
          "numoutlets": 1, "patching_rect": [20.0, 60.0, 250.0, 22.0]}},
 {"box": {"id": "obj-3", "plixclass": "newobj", "text": "send plixtest_cordsave", "numinlets": 1,
          "numoutlets": 0, "patching_rect": [20.0, 100.0, 150.0, 22.0]}}],
 "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
           {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}}]}})";
        return path;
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

TEST_F(GuiAppWindowClip, NewFromClipboardAfterACutOpensAnUntitledWindowHoldingTheBoxesAndCords)
{
    open();
    if (HasFatalFailure())
        return;
    click(350, 200, false);
    const std::string original = saved();
    ASSERT_FALSE(original.empty()) << app.output();
    std::vector<std::string> rects = valuesOf(original, "patching_rect");
    ASSERT_EQ(rects.size(), 5u);
    ASSERT_EQ(valuesOf(original, "source").size(), 2u);

    // Everything, the receiver and its patcher's messenger included, is cut: the window left holds nothing, so
    // only the new window hears the write asked for below.
    EXPECT_TRUE(ctrlKey(XK_a));
    EXPECT_TRUE(ctrlKey(XK_x));
    EXPECT_TRUE(valuesOf(saved(), "patching_rect").empty()) << "the cut leaves nothing; " << app.output();
    EXPECT_TRUE(ctrlShiftKey(XK_n));
    Window untitled = 0;
    ASSERT_TRUE(waitFor([&] {
        untitled = findTitled(DefaultRootWindow(display), "Untitled");
        return untitled != 0 && viewable(untitled);
    })) << "no untitled window came; " << app.output();

    const std::string made = app.root() + "/from_clipboard.plixpat";
    ASSERT_TRUE(app.handOver(writerFixture(made))) << app.output();
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(made); })) << app.output();
    // The file is put in place whole (written aside and renamed), so once it is there it is complete.
    const std::string text = readFile(made);
    std::vector<std::string> got = valuesOf(text, "patching_rect");
    std::sort(got.begin(), got.end());
    std::sort(rects.begin(), rects.end());
    EXPECT_EQ(got, rects) << "the boxes cut, where they were; " << text;
    EXPECT_EQ(valuesOf(text, "source").size(), 2u) << "and both cords; " << text;
    EXPECT_NE(withoutSpace(text).find("\"text\":\"printb\""), std::string::npos) << text;
}

TEST_F(GuiAppWindowClip, PasteReplacePutsTheCopiedBoxInTheSelectedOnesPlaceKeepingItsCords)
{
    open();
    if (HasFatalFailure())
        return;
    click(350, 200, false);
    const std::string original = saved();
    ASSERT_FALSE(original.empty()) << app.output();

    click(290, 111, false); // "print b"
    EXPECT_TRUE(ctrlKey(XK_c));
    click(350, 200, false);
    click(100, 111, false); // "print a", which "t b" feeds
    EXPECT_TRUE(ctrlShiftKey(XK_v));
    const std::string replaced = saved();
    const std::string flat = withoutSpace(replaced);
    EXPECT_EQ(valuesOf(replaced, "patching_rect").size(), 5u) << replaced << app.output();
    EXPECT_EQ(flat.find("\"text\":\"printa\""), std::string::npos) << "print a is replaced; " << replaced;
    // The replacement keeps the replaced box's id, place and cord; "print b" itself is still there.
    const size_t at = flat.find("\"id\":\"obj-2\"");
    ASSERT_NE(at, std::string::npos) << replaced;
    const size_t from = flat.rfind("{", at), to = flat.find("}", at);
    const std::string box = flat.substr(from, to - from);
    EXPECT_NE(box.find("\"text\":\"printb\""), std::string::npos) << box;
    EXPECT_NE(box.find("[40.0,100.0,"), std::string::npos) << "in print a's place: " << box;
    size_t count = 0;
    const std::string printb = "\"text\":\"printb\"";
    for (size_t p = flat.find(printb); p != std::string::npos; p = flat.find(printb, p + 1))
        count++;
    EXPECT_EQ(count, 2u) << replaced;
    // Only the cord from "t b" leaves obj-1 or reaches obj-2.
    EXPECT_NE(flat.find("\"source\":[\"obj-1\",0]"), std::string::npos) << replaced;
    EXPECT_NE(flat.find("\"destination\":[\"obj-2\",0]"), std::string::npos)
        << "the cord from t b still reaches the box in that place; " << replaced;
    EXPECT_EQ(valuesOf(replaced, "source").size(), 2u) << replaced;
}

} // namespace app_clip_tests
