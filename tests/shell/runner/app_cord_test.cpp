// The built application with real input, end to end: a cord drawn with the mouse from one box's outlet to
// another box's inlet is part of the patcher and is written to its file. The patcher saves itself when a
// second launch hands the running application a small patcher whose loadbang sends "write" to it. Every wait
// is on a condition (window shown, cord drawn, file written), each bounded by a minute.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace app_cord_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowCord : public AppWindowTest {
protected:
    /* Each fake event waited for until the server shows it (see AppWindowTest). */
    void pointerTo(Window w, int x, int y)
    {
        ASSERT_TRUE(movePointer(w, x, y)) << "the pointer never reached " << x << "," << y;
    }
    void button(bool down) { ASSERT_TRUE(setButton(down)) << "the button never went " << (down ? "down" : "up"); }
};

/* The ids of the file's cords as "source:outlet>destination:inlet", from its text without white space. */
std::vector<std::string> cordsOf(const std::string &text)
{
    std::vector<std::string> cords;
    const std::string s = withoutSpace(text);
    const std::string src = "\"source\":[\"", dst = "\"destination\":[\"";
    for (size_t at = s.find(src); at != std::string::npos; at = s.find(src, at + 1)) {
        const size_t a = at + src.size();
        const size_t aEnd = s.find('"', a);
        const size_t aNum = s.find(']', aEnd);
        const size_t d = s.find(dst, aEnd);
        if (aEnd == std::string::npos || aNum == std::string::npos || d == std::string::npos)
            break;
        const size_t b = d + dst.size();
        const size_t bEnd = s.find('"', b);
        const size_t bNum = s.find(']', bEnd);
        if (bEnd == std::string::npos || bNum == std::string::npos)
            break;
        cords.push_back(s.substr(a, aEnd - a) + ":" + s.substr(aEnd + 2, aNum - aEnd - 2) + ">" +
                        s.substr(b, bEnd - b) + ":" + s.substr(bEnd + 2, bNum - bEnd - 2));
    }
    return cords;
}

TEST_F(GuiAppWindowCord, ACordDrawnWithTheMouseIsSavedInThePatchersFile)
{
    AppSession app;
    // The patcher saves over its own file: a copy of the fixture.
    const std::string file = app.root() + "/cord_drag.plixpat";
    std::filesystem::copy_file(kFixtures + "/cord_drag.plixpat", file);
    ASSERT_EQ(cordsOf(readFile(file)), (std::vector<std::string>{"obj-3:0>obj-4:0"}));
    app.start(file);

    Window w = shownWindow("cord_drag");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();

    // The first box ("t b" at 40 40, 80 by 22) drawn: the canvas's top is known and the window takes input.
    int top = -1;
    ASSERT_TRUE(boxesDrawn(w, 40, 40, 56, 45, top))
        << "the boxes are not drawn; the application wrote:\n" << app.output();

    // A patcher opens locked; its view is unlocked by a patcher handed over whose loadbang sends "view locked
    // 0" to this one. The canvas then takes its editing colour (the fixture's is its own): the drag waits for it.
    // The server refuses a picture while the window is being reconfigured (under load, now and then): the
    // colour is read from the first picture given.
    unsigned long lockedColour = 0;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        lockedColour = XGetPixel(img, 300, top + 60);
        XDestroyImage(img);
        return true;
    })) << "no picture of the window; the application wrote:\n" << app.output();
    ASSERT_TRUE(unlockedByHandOver(app, w, top, lockedColour));

    // Press on the first box's outlet (drawn 6 to 13 pixels from the box's left, at its bottom edge), drag in
    // steps, release on the second box's inlet (the same place at its top edge; the box is at 220 180).
    pointerTo(w, 49, top + 40 + 19);
    button(true);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        pointerTo(w, 49 + (229 - 49) * i / steps, top + 59 + (181 - 59) * i / steps);
    button(false);
    pointerTo(w, 380, top + 20);   // away, so no hover outline is taken for the cord

    // The new cord is drawn across the empty canvas between the boxes before the patcher is asked to save.
    const bool cordDrawn = waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        const bool drawn = pictureContrast(img, 130, top + 100, 134, top + 140) >= 60;
        if (!drawn)
            keepPicture(img, "app_cord_drag.ppm");
        XDestroyImage(img);
        return drawn;
    });
    ASSERT_TRUE(cordDrawn) << "no cord drawn after the drag (picture: app_cord_drag.ppm); the application wrote:\n" << app.output();

    ASSERT_TRUE(app.handOver(kFixtures + "/cord_drag_save.plixpat")) << app.output();
    std::vector<std::string> cords;
    const bool saved = waitFor([&] {
        cords = cordsOf(readFile(file));
        return cords.size() > 1;
    });
    ASSERT_TRUE(saved) << "the patcher was not saved; the application wrote:\n" << app.output();
    std::sort(cords.begin(), cords.end());
    EXPECT_EQ(cords, (std::vector<std::string>{"obj-1:0>obj-2:0", "obj-3:0>obj-4:0"}));
}

} // namespace
} // namespace app_cord_tests
