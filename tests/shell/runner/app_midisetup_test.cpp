// The MIDI Setup window in the running application, with real input: a patcher's "; plix midisetup" opens it
// listing the loopback driver's ports (their names drawn in their rows); a click on the first input's letter
// cell opens the letter menu, the letter c typed and Return chosen gives the port that letter, drawn in the
// cell; and after quitting, "midi@loopback.txt" holds it.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <filesystem>
#include <set>
#include <string>

namespace app_midisetup_tests {
namespace {

using namespace plix_app_test;
namespace fs = std::filesystem;

std::string find_file(const std::string &root, const std::string &name)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().filename() == name)
            return it->path().string();
    return "";
}

// Options: Overdrive, Audio Power, Debug, Stop Scheduler, Resume Scheduler, MIDI Setup...
constexpr size_t kOptionsMenu = 5, kMidiSetupRow = 5;

class GuiAppWindowMidiSetup : public AppWindowTest {
protected:
    AppSession app;
};

TEST_F(GuiAppWindowMidiSetup, ALetterTypedIntoTheLetterMenuIsThePortsAndIsSavedAtQuit)
{
    const Window patcher = startOnFixture(app, "midi_setup");
    ASSERT_NE(patcher, 0u) << "the fixture's window; the application wrote:\n" << app.output();
    int top = -1;
    ASSERT_TRUE(boxesDrawn(patcher, 40, 40, 56, 45, top)) << "the box is not drawn; it wrote:\n" << app.output();
    ASSERT_TRUE(chooseFromMenu(patcher, top, kOptionsMenu, kMidiSetupRow, "app_midisetup_options.ppm")) << app.output();
    const Window w = shownWindow("MIDI Setup");
    ASSERT_NE(w, 0u) << "no MIDI Setup window:" << titles(DefaultRootWindow(display), true)
                     << "\nthe application wrote:\n" << app.output();

    // The table under the window's menu bar (as high as the patcher's): the column header, then one row (21
    // high) for the "Inputs" header, one for each loopback input, one for "Outputs", one for each output.
    auto rowTop = [&](int row) { return top + 22 + 21 * row; };
    const int inputs[] = {1, 2}, outputs[] = {4, 5}, empty = 7;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        bool listed = true;
        for (int r : inputs)
            listed = listed && pictureContrast(img, 90, rowTop(r) + 5, 250, rowTop(r) + 15) >= 60;
        for (int r : outputs)
            listed = listed && pictureContrast(img, 90, rowTop(r) + 5, 250, rowTop(r) + 15) >= 60;
        listed = listed && pictureContrast(img, 90, rowTop(empty) + 5, 250, rowTop(empty) + 15) < 20;
        if (!listed)
            keepPicture(img, "app_midisetup_opened.ppm");
        XDestroyImage(img);
        return listed;
    })) << "the ports' names are not drawn in their rows (app_midisetup_opened.ppm)\n" << app.output();

    // The letter cell of the first input (Abbrev: from 260 to 320), before and after the choice.
    XImage *before = nullptr;
    ASSERT_TRUE(waitFor([&] { return (before = picture(w)) != nullptr; }));
    auto letterChanged = [&] {
        XImage *now = picture(w);
        if (!now)
            return false;
        int differ = 0;
        for (int y = rowTop(1) + 2; y < rowTop(1) + 19; ++y)
            for (int x = 262; x < 318; ++x)
                differ += XGetPixel(now, x, y) != XGetPixel(before, x, y);
        if (differ < 8)
            keepPicture(now, "app_midisetup_chosen.ppm");
        XDestroyImage(now);
        return differ >= 8;
    };
    const std::set<Window> already = popups();
    ASSERT_TRUE(click(w, 290, rowTop(1) + 10)) << "the pointer never reached the letter cell";
    Window menu = 0;
    ASSERT_TRUE(waitFor([&] {
        for (Window p : popups(200))
            if (!already.count(p))
                menu = p;
        return menu != 0;
    })) << "no letter menu opened" << describeTopWindows() << "\n" << app.output();
    // The menu takes typed letters once it is on screen with its items drawn; a key sent as its window maps can
    // reach the setup window instead. The letter moves the menu's highlight, which Return then chooses: Return
    // waits for the highlight, or it would close the menu on whatever item was highlighted before.
    XImage *drawnMenu = nullptr;
    ASSERT_TRUE(waitFor([&] {
        if (drawnMenu)
            XDestroyImage(drawnMenu);
        drawnMenu = picture(menu);
        return drawnMenu && pictureContrast(drawnMenu, 0, 0, drawnMenu->width - 1, drawnMenu->height - 1) >= 60;
    })) << "the letter menu never drew its items";
    ASSERT_TRUE(typeKeys("c")) << "the key never went";
    const bool highlighted = waitFor([&] {
        XImage *now = picture(menu);
        if (!now)
            return false;
        bool moved = false;
        for (int y = 0; y < now->height && !moved; ++y)
            for (int x = 0; x < now->width && !moved; ++x)
                moved = XGetPixel(now, x, y) != XGetPixel(drawnMenu, x, y);
        XDestroyImage(now);
        return moved;
    });
    XDestroyImage(drawnMenu);
    ASSERT_TRUE(highlighted) << "typing c moved no highlight in the letter menu";
    ASSERT_TRUE(press(XK_Return)) << "Return never went";
    ASSERT_TRUE(waitFor([&] { return !viewable(menu); })) << "the letter menu stayed open";
    EXPECT_TRUE(waitFor(letterChanged)) << "the letter cell did not change (app_midisetup_chosen.ppm)";
    XDestroyImage(before);

    ASSERT_EQ(app.quit(), 0) << app.output();
    const std::string settings = find_file(app.root() + "/config", "midi@loopback.txt");
    ASSERT_NE(settings, "") << "no midi@loopback.txt under " << app.root() << "/config";
    const std::string text = readFile(settings);
    EXPECT_NE(text.find("#SM portabbrev innum \"from loopback 1\" 3;"), std::string::npos) << text;
    EXPECT_NE(text.find("#SM portabbrev innum \"from loopback 2\" 0;"), std::string::npos) << text;
}

} // namespace
} // namespace app_midisetup_tests
