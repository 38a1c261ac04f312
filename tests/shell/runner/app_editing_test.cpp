// The built application with real input, end to end, on what a user meets first after placing boxes: a word
// typed whole before a space stays as typed while the completion popup proposes a longer name; the
// application writes no "<message>: not available yet" while a patcher is opened, edited and closed; a "key"
// object hears none of the editing keys of its own unlocked window; a box whose class does not exist, ports
// and the rubber band are seen on the screen; a right-click on a box, a cord or the empty canvas opens that
// one's menu at the pointer, and the cord's Clear, the canvas's Paste and the locked canvas's Edit Mode do what
// they say. Every wait is on a condition (window shown, canvas unlocked, popup shown, file written, line
// written, picture drawn), each bounded; every fake event is waited for until the server shows it. The
// fixture "editing" holds "t b" at 40 40 with a cord to "print edited" at 220 100, "key" into "print
// keyheard" at 380 40 and 380 100, a box of a class that does not exist at 40 170, and the "receive
// plixtest_cordsave" into "thispatcher" that unlocks and saves it. A break watchpoint holds a message sent
// by a real click until Step and Continue let it go, in the fixture "debug_hold": a button at 40 40 into
// "t 1" at 40 130 into "print arrived" at 40 220, with the same "receive plixtest_cordsave" into
// "thispatcher".
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include <unistd.h>

namespace app_editing_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowEditing : public KeysEditWindowTest {
protected:
    /* Opens "editing" and gives its window the keyboard with a click on its empty canvas (the patcher handed
       over to unlock it opened a window of its own). */
    void openEditing()
    {
        open("editing");
        if (HasFatalFailure())
            return;
        clickCanvas(300, 210);
        ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    }
    /* A click on the canvas, once no completion popup stands over it: the server gives a click to the window
       under the pointer when it comes, and the popup of a box just ended (by Escape or Return) goes only when
       the application has taken that key, later under load; a click that lands on it leaves the box open.
       Text typed before shows its popup first (typeAndSeePopup), or the popup could come after this look. */
    void clickCanvas(int x, int y)
    {
        std::string title;
        ASSERT_TRUE(waitFor([&] { return findTitled(DefaultRootWindow(display), "completion: ", title) == 0; }))
            << "the completion popup stayed (" << title << "); the application wrote:\n" << app.output();
        pointerTo(x, y);
        button(true);
        button(false);
    }
    /* A new box where the empty canvas is double-clicked, open for typing, once it is drawn; the pointer then
       rests on the empty canvas at (300, 210). */
    void newBoxAt(int x, int y)
    {
        pointerTo(x, y);
        for (int i = 0; i < 2; ++i) {
            button(true);
            button(false);
        }
        ASSERT_TRUE(waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            const bool drawn = pictureContrast(img, x - 4, top + y - 4, x + 20, top + y + 6) >= 60;
            XDestroyImage(img);
            return drawn;
        })) << "no box made at " << x << "," << y << "; the application wrote:\n" << app.output();
        pointerTo(300, 210);
    }
    /* "editing" opened and a new box at 220 170 open for typing in its window, which holds the keyboard. */
    void openWithNewBox()
    {
        openEditing();
        if (HasFatalFailure())
            return;
        newBoxAt(220, 170);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    }
    /* One key, with Shift when asked; Shift is waited for before and after. */
    void key(KeySym sym, bool shift = false)
    {
        const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
        if (shift) {
            ASSERT_TRUE(setKey(shiftKey, true)) << "Shift never went down";
        }
        const KeyCode k = XKeysymToKeycode(display, sym);
        ASSERT_TRUE(setKey(k, true) && setKey(k, false)) << "the key never went down and up";
        if (shift) {
            ASSERT_TRUE(setKey(shiftKey, false)) << "Shift never went up";
        }
    }
    /* Text typed into a box being edited, and its completion popup then waited for: the application has taken
       the keys, so a popup to come is not still on its way when the test looks for none. */
    void typeAndSeePopup(const std::string &s)
    {
        typeText(s);
        std::string title;
        ASSERT_TRUE(waitFor([&] { return findTitled(DefaultRootWindow(display), "completion: ", title) != 0; }))
            << "the completion popup never showed for \"" << s << "\"; the application wrote:\n" << app.output();
    }
    void typeText(const std::string &s)
    {
        for (char c : s) {
            key(c == ' ' ? XK_space : (KeySym)c);
            if (HasFatalFailure())
                return;
        }
    }
    /* A right-click at (x, y) and the menu it opens, once the server shows it (0: none opened within 10 s);
       its top left is expected at the pointer. `screen` is the screen before the menu showed (the caller
       destroys it), `seen` when the menu was first seen: what choosing one of its rows asks for. */
    Window rightClickMenu(int x, int y, XImage *&screen, std::chrono::steady_clock::time_point &seen)
    {
        screen = screenWithoutLastPopup();
        const std::set<Window> before = popups(16);
        pointerTo(x, y);
        for (bool down : {true, false}) {
            XTestFakeButtonEvent(display, 3, down ? True : False, CurrentTime);
            XSync(display, False);
            EXPECT_TRUE(waitFor([&] {
                int px = 0, py = 0;
                return ((serverPointer(px, py) & Button3Mask) != 0) == down;
            })) << "the right button never went " << (down ? "down" : "up");
        }
        Window popup = 0;
        waitFor([&] {
            for (Window p : popups(16))
                if (!before.count(p))
                    popup = p;
            return popup != 0;
        }, 10);
        seen = std::chrono::steady_clock::now();
        if (popup == 0)
            return 0;
        int px = 0, py = 0, mx = 0, my = 0;
        serverPointer(px, py);
        Window child = 0;
        XTranslateCoordinates(display, popup, DefaultRootWindow(display), 0, 0, &mx, &my, &child);
        EXPECT_LE(std::abs(mx - px), 8) << "the menu's left edge is at " << mx << ", the pointer at " << px;
        EXPECT_LE(std::abs(my - py), 8) << "the menu's top is at " << my << ", the pointer at " << py;
        return popup;
    }
    /* Chooses the row-th text row of a menu opened at the pointer with a click, as a user does. The pointer
       rests on the menu's first row as it opens, so that row may show highlighted before the pointer moves:
       a row counts as highlighted when its right end differs from the menu's top border. The row is clicked
       once it shows so (clickMenuRowUnderPointer). The picture is kept under the name `shot`. */
    ::testing::AssertionResult clickRow(Window popup, XImage *before, std::chrono::steady_clock::time_point seen,
                                        size_t row, const std::string &shot)
    {
        if (!waitFor([&] { return drawnOver(popup, before); }))
            return ::testing::AssertionFailure() << "the menu never drew itself (" << shot << ")";
        std::vector<std::pair<int, int>> rows;
        XImage *menu = settledMenu(popup, rows);
        if (!menu)
            return ::testing::AssertionFailure() << "the menu closed by itself (" << shot << ")";
        keepPicture(menu, shot);
        const int width = menu->width;
        XDestroyImage(menu);
        if (rows.size() <= row)
            return ::testing::AssertionFailure() << "the menu shows " << rows.size() << " rows (" << shot << ")";
        const int y = (rows[row].first + rows[row].second) / 2;
        if (!movePointer(popup, width / 3, y))
            return ::testing::AssertionFailure() << "the pointer never reached the row (" << shot << ")";
        const bool highlighted = waitFor([&] {
            XImage *now = picture(popup);
            const bool on = now && XGetPixel(now, width - 6, y) != XGetPixel(now, width - 6, 1);
            if (now)
                XDestroyImage(now);
            return on;
        });
        if (!highlighted)
            return ::testing::AssertionFailure() << "the row under the pointer is not highlighted (" << shot << ")";
        return clickMenuRowUnderPointer(popup, seen, shot);
    }
    /* Where the cord from "t b" down to "print edited" crosses x = 130 (somewhere between y = 64 and 98, it
       bends): the middle of the pixels of that column that differ from the canvas's ground; -1 when none. */
    int cordAt130()
    {
        int cordY = -1;
        waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            const int ground = luminance(XGetPixel(img, 130, top + 64));
            int first = -1, last = -1;
            for (int y = 64; y <= 98; ++y)
                if (std::abs(luminance(XGetPixel(img, 130, top + y)) - ground) > 20) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            cordY = first < 0 ? -1 : (first + last) / 2;
            if (cordY < 0)
                keepPicture(img, "app_editing_nocord.ppm");
            XDestroyImage(img);
            return cordY >= 0;
        });
        return cordY;
    }
    /* The pixels of the break badge between the two boxes the cord joins; -1 when the server gave no picture.
       With tracing off the badge's red (219, 56, 51) is drawn at alpha 0.4 over the canvas's 204, 230, 255:
       210, 160, 173; with tracing on at alpha 1. Each is taken within 25 a channel. */
    int badgeRedPixels(bool tracing = false)
    {
        XImage *img = picture(w);
        if (!img)
            return -1;
        const int want[3] = {tracing ? 219 : 210, tracing ? 56 : 160, tracing ? 51 : 173};
        int n = 0;
        for (int y = top + 63; y < std::min(img->height, top + 99); ++y)
            for (int x = 30; x < std::min(img->width, 240); ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                const int r = (int)((p >> 16) & 0xff), g = (int)((p >> 8) & 0xff), b = (int)(p & 0xff);
                n += std::abs(r - want[0]) <= 25 && std::abs(g - want[1]) <= 25 && std::abs(b - want[2]) <= 25;
            }
        keepPicture(img, "app_editing_badge.ppm");
        XDestroyImage(img);
        return n;
    }
    /* The number of times the file holds the text given. */
    static size_t occurrences(const std::string &text, const std::string &of)
    {
        size_t n = 0;
        for (size_t at = text.find(of); at != std::string::npos; at = text.find(of, at + of.size()))
            ++n;
        return n;
    }
    /* Saves (a patcher handed over sends this one "write") until the file holds the text given, quoted; the
       file's text when it never does. */
    bool savedWith(const std::string &text)
    {
        return waitFor([&] {
            if (!app.handOver(kFixtures + "/cord_drag_save.plixpat"))
                return false;
            return readFile(file).find("\"" + text + "\"") != std::string::npos;
        });
    }
};

// "p" is filled in to a longer name, its added letters selected; the space ends the word the user typed
// rather than taking the name filled in.
TEST_F(GuiAppWindowEditing, ASpaceAfterAWordTypedWholeKeepsTheWord)
{
    openWithNewBox();
    if (HasFatalFailure())
        return;
    typeText("p");
    std::string title;
    ASSERT_TRUE(waitFor([&] { return findTitled(DefaultRootWindow(display), "completion: ", title) != 0; }))
        << "the completion popup never showed; the application wrote:\n" << app.output();
    typeText(" sub");
    key(XK_Return);
    clickCanvas(300, 210);
    const bool saved = savedWith("p sub");
    EXPECT_TRUE(saved) << "the box's text is not \"p sub\":\n" << readFile(file) << "\nthe application wrote:\n"
                       << app.output();
}

// Opening, unlocking, typing into a new box, Escape on the canvas and closing the window are normal work: none
// of it may be answered with "not available yet".
TEST_F(GuiAppWindowEditing, OpeningEditingAndClosingPostNothingNotAvailable)
{
    openWithNewBox();
    if (HasFatalFailure())
        return;
    typeAndSeePopup("t");
    key(XK_Escape);
    clickCanvas(300, 210);
    key(XK_Escape);
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    ASSERT_TRUE(ctrlKey(XK_w));
    // The patcher changed: the unsaved-changes alert asks first, and "Don't Save" (Ctrl+D) closes it.
    std::string prompt;
    Window alert = 0;
    ASSERT_TRUE(waitFor([&] { return (alert = findTitled(DefaultRootWindow(display), "Save changes to", prompt)) != 0; }))
        << "no unsaved-changes alert (the keyboard is with " << keyboardHolder() << "); the application wrote:\n"
        << app.output() << "\n" << app.threadStacks();
    ASSERT_TRUE(waitFor([&] { return focused(alert); })) << "the alert never held the keyboard";
    ASSERT_TRUE(ctrlKey(XK_d));
    ASSERT_TRUE(waitFor([&] { return findByTitle(DefaultRootWindow(display), "editing") == 0; }))
        << "the window stays open; the application wrote:\n" << app.output();
    // A line posted late (a deferred message) is waited for as long as the save of another patcher takes.
    ASSERT_TRUE(app.handOver(kFixtures + "/cord_drag_save.plixpat"));
    // (A message answered so reads "<message>: not available yet".)
    EXPECT_EQ(app.output().find(": not available yet"), std::string::npos) << app.output();
}

// The key objects hear what a user types to the patcher, not the keys that edit it: Escape and Ctrl+S on the
// canvas of the unlocked window and the text typed into a box are not heard; a key typed to a locked patcher
// window is (the window of the patcher handed over to unlock this one).
TEST_F(GuiAppWindowEditing, AKeyObjectHearsNoEditingKeysOfItsUnlockedWindow)
{
    openEditing();
    if (HasFatalFailure())
        return;
    key(XK_Escape);
    ASSERT_TRUE(ctrlKey(XK_s));
    newBoxAt(220, 170);
    if (HasFatalFailure())
        return;
    typeAndSeePopup("t");
    key(XK_Return);
    clickCanvas(300, 210);
    ASSERT_TRUE(ctrlKey(XK_e));
    // Heard: "k" typed to the locked window of the patcher that unlocked this one.
    const Window locked = shownWindow("cord_drag_unlock");
    ASSERT_NE(locked, 0u);
    ASSERT_TRUE(click(locked, 250, 170));
    ASSERT_TRUE(waitFor([&] { return focused(locked); })) << "the locked window never held the keyboard";
    key(XK_k);
    ASSERT_TRUE(waitFor([&] { return app.output().find("keyheard: 107") != std::string::npos; }))
        << "the key typed to a locked window is not heard; the application wrote:\n" << app.output();
    const std::string out = app.output();
    EXPECT_EQ(out.find("keyheard"), out.find("keyheard: 107")) << out;
    EXPECT_EQ(out.find("keyheard", out.find("keyheard: 107") + 1), std::string::npos) << out;
}

/* The colour most of the canvas rectangle (x0, y0)-(x1, y1) shows. */
unsigned long mostColour(XImage *img, int x0, int y0, int x1, int y1)
{
    std::map<unsigned long, int> count;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (x >= 0 && y >= 0 && x < img->width && y < img->height)
                count[XGetPixel(img, x, y)]++;
    unsigned long most = 0;
    int n = -1;
    for (auto &c : count)
        if (c.second > n)
            most = c.first, n = c.second;
    return most;
}

int colourDistance(unsigned long a, unsigned long b)
{
    return std::abs((int)((a >> 16) & 0xff) - (int)((b >> 16) & 0xff)) +
           std::abs((int)((a >> 8) & 0xff) - (int)((b >> 8) & 0xff)) + std::abs((int)(a & 0xff) - (int)(b & 0xff));
}

// What the screen shows while editing: a box whose class does not exist is not drawn as a working box; the
// ports of a box stand out from it; the rubber band lets the boxes under it be seen.
TEST_F(GuiAppWindowEditing, FailedBoxesPortsAndTheRubberBandAreSeen)
{
    openEditing();
    if (HasFatalFailure())
        return;
    // The pointer rests on "t b", whose ports then show whole in their colours.
    pointerTo(100, 51);
    unsigned long working = 0, failed = 0;
    int inlet = 0, outlet = 0;
    waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        keepPicture(img, "app_editing_boxes.ppm");
        // "t b" (40 40, 80 x 22) and the failed box (40 170, 130 x 22), right of their text.
        working = mostColour(img, 100, top + 44, 116, top + 58);
        failed = mostColour(img, 150, top + 174, 166, top + 188);
        // The ports of "t b" (its inlet, unconnected, and its outlet) at its left corners, against the edge
        // of the box right of them.
        inlet = outlet = 0;
        for (int x = 42; x <= 54; ++x) {
            inlet = std::max(inlet, colourDistance(XGetPixel(img, x, top + 41), XGetPixel(img, 70, top + 41)));
            outlet = std::max(outlet, colourDistance(XGetPixel(img, x, top + 60), XGetPixel(img, 70, top + 60)));
        }
        XDestroyImage(img);
        return colourDistance(working, failed) > 60 && inlet > 120 && outlet > 120;
    }, 10);
    EXPECT_GT(colourDistance(working, failed), 60) << "the failed box looks like a working one (app_editing_boxes.ppm)";
    EXPECT_GT(inlet, 120) << "the inlet hardly shows (app_editing_boxes.ppm)";
    EXPECT_GT(outlet, 120) << "the outlet hardly shows (app_editing_boxes.ppm)";

    // A rubber band from the empty canvas at 20 20 over "t b", held while the screen is read.
    pointerTo(20, 20);
    button(true);
    for (int i = 1; i <= 6; ++i)
        pointerTo(20 + 120 * i / 6, 20 + 55 * i / 6);
    const unsigned long ground = canvasColour(w, top);
    bool seen = false;
    int textContrast = 0;
    waitFor([&] {
        XImage *now = picture(w);
        if (!now)
            return false;
        keepPicture(now, "app_editing_band.ppm");
        // The band shows over the empty canvas (most of a corner of it differs from the canvas), and the
        // text of "t b" shows through it.
        int tinted = 0;
        for (int y = 24; y < 36; ++y)
            for (int x = 24; x < 36; ++x)
                tinted += colourDistance(XGetPixel(now, x, top + y), ground) > 20;
        const bool band = tinted > 100;
        // The band has reached "t b": its body right of the text is tinted.
        const bool over = colourDistance(XGetPixel(now, 104, top + 52), working) > 15;
        textContrast = pictureContrast(now, 44, top + 44, 70, top + 58);
        XDestroyImage(now);
        return seen = band && over && textContrast >= 60;
    }, 10);
    button(false);
    EXPECT_TRUE(seen) << "the rubber band does not show, or hides the box under it (text contrast " << textContrast
                      << "; app_editing_band.ppm)";
}

// A right-click anywhere on a box opens the box's menu with its top left at the pointer (not only near the
// box's left edge, nor centred away from the pointer).
TEST_F(GuiAppWindowEditing, ARightClickOnABoxOpensItsMenuAtThePointer)
{
    openEditing();
    if (HasFatalFailure())
        return;
    XImage *screen = nullptr;
    std::chrono::steady_clock::time_point seen;
    const Window popup = rightClickMenu(100, 51, screen, seen);   // the middle of "t b", right of its text
    // Read once the menu has drawn itself: a popup just mapped still shows the canvas under it, whose two
    // equal pictures would pass for a settled menu of the canvas's rows.
    const bool drawn = popup && waitFor([&] { return drawnOver(popup, screen); });
    if (screen)
        XDestroyImage(screen);
    ASSERT_NE(popup, 0u) << "no menu opened" << describeTopWindows() << "\n" << app.output();
    ASSERT_TRUE(drawn) << "the menu never drew itself over the screen";
    std::vector<std::pair<int, int>> rows;
    XImage *menu = settledMenu(popup, rows);
    ASSERT_NE(menu, nullptr) << "the menu closed by itself";
    keepPicture(menu, "app_editing_boxmenu.ppm");
    XDestroyImage(menu);
    // The box's menu: its class as the header, then its entries (Reference, Cut, Copy, Duplicate ...).
    EXPECT_GE(rows.size(), 5u) << "app_editing_boxmenu.ppm";
    key(XK_Escape);
    EXPECT_TRUE(waitFor([&] { return !viewable(popup); })) << "Escape left the menu open";
}

// A right-click on a cord opens the cord's menu at the pointer; its Clear takes the cord away, and the saved
// file holds one cord fewer.
TEST_F(GuiAppWindowEditing, ARightClickOnACordOpensItsMenuAtThePointerAndItsClearRemovesTheCord)
{
    openEditing();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(occurrences(readFile(file), "\"patchline\""), 3u) << "the fixture changed";
    // The cord from "t b" down to "print edited" crosses x = 130 somewhere between y = 64 and 98 (it bends):
    // the middle of the pixels of that column that differ from the canvas's ground.
    int cordY = -1;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        const int ground = luminance(XGetPixel(img, 130, top + 64));
        int first = -1, last = -1;
        for (int y = 64; y <= 98; ++y)
            if (std::abs(luminance(XGetPixel(img, 130, top + y)) - ground) > 20) {
                first = first < 0 ? y : first;
                last = y;
            }
        cordY = first < 0 ? -1 : (first + last) / 2;
        if (cordY < 0)
            keepPicture(img, "app_editing_nocord.ppm");
        XDestroyImage(img);
        return cordY >= 0;
    })) << "no cord drawn across x = 130 (app_editing_nocord.ppm)";
    XImage *screen = nullptr;
    std::chrono::steady_clock::time_point seen;
    const Window popup = rightClickMenu(130, cordY, screen, seen);
    if (!popup && screen)
        XDestroyImage(screen);
    ASSERT_NE(popup, 0u) << "no menu opened on the cord at 130," << cordY << describeTopWindows() << "\n"
                         << app.output();
    const ::testing::AssertionResult chosen = clickRow(popup, screen, seen, 0, "app_editing_cordmenu.ppm");   // Clear
    XDestroyImage(screen);
    ASSERT_TRUE(chosen) << app.output();
    const bool saved = waitFor([&] {
        return app.handOver(kFixtures + "/cord_drag_save.plixpat") &&
               occurrences(readFile(file), "\"patchline\"") == 2;
    });
    EXPECT_TRUE(saved) << "the cord is still there after Clear:\n" << readFile(file) << "\n" << app.output();
}

// The cord's menu puts a break watchpoint on the cord: its faded red badge shows on the cord, Debugging >
// Enable Debugging draws it in full red and checks its row, and the saved file holds the watchpoint with the
// break flag; Ctrl+Z takes it off again, badge and all.
TEST_F(GuiAppWindowEditing, TheCordsMenuAddsABreakWatchpointWhoseBadgeShowsAndCtrlZTakesItOff)
{
    openEditing();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(occurrences(readFile(file), "watchpoint_flags"), 0u) << "the fixture changed";
    const int cordY = cordAt130();
    ASSERT_GE(cordY, 0) << "no cord drawn across x = 130 (app_editing_nocord.ppm)";
    ASSERT_EQ(badgeRedPixels(), 0) << "red between the boxes before any watchpoint (app_editing_badge.ppm)";
    XImage *screen = nullptr;
    std::chrono::steady_clock::time_point seen;
    const Window popup = rightClickMenu(130, cordY, screen, seen);
    if (!popup && screen)
        XDestroyImage(screen);
    ASSERT_NE(popup, 0u) << "no menu opened on the cord at 130," << cordY << describeTopWindows() << "\n"
                         << app.output();
    // Clear, Add Watchpoint, Add Break Watchpoint, Add Print Watchpoint, Remove Watchpoint.
    const ::testing::AssertionResult chosen = clickRow(popup, screen, seen, 2, "app_editing_watchmenu.ppm");
    XDestroyImage(screen);
    ASSERT_TRUE(chosen) << app.output();
    EXPECT_TRUE(waitFor([&] { return badgeRedPixels() >= 30; }))
        << "no red badge on the cord (app_editing_badge.ppm):\n" << app.output();
    // Debugging > Enable Debugging switches tracing on, which the badge shows in full red, and checks its row;
    // choosing it again switches tracing off.
    // The fixture's window is too narrow for every title of the bar: widened as a user would, the canvas
    // keeps its place.
    constexpr size_t kDebuggingMenu = 8;
    XResizeWindow(display, w, 760, 330);
    XSync(display, False);
    ASSERT_TRUE(waitFor([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(display, w, &a) && a.width == 760;
    })) << "the window was never widened";
    std::vector<bool> marks;
    ASSERT_TRUE(chooseFromMenu(w, top, kDebuggingMenu, 0, "app_editing_debugmenu.ppm", &marks)) << app.output();
    ASSERT_FALSE(marks.empty());
    EXPECT_FALSE(marks[0]) << "Enable Debugging checked before it was chosen";
    EXPECT_TRUE(waitFor([&] { return badgeRedPixels(true) >= 30; }))
        << "the badge is not drawn in full red with debugging on (app_editing_badge.ppm):\n" << app.output();
    marks.clear();
    ASSERT_TRUE(chooseFromMenu(w, top, kDebuggingMenu, 0, "app_editing_debugmenu2.ppm", &marks)) << app.output();
    ASSERT_FALSE(marks.empty());
    EXPECT_TRUE(marks[0]) << "Enable Debugging not checked while debugging is on";
    EXPECT_TRUE(waitFor([&] { return badgeRedPixels(true) == 0 && badgeRedPixels() >= 30; }))
        << "the badge did not fade with debugging off (app_editing_badge.ppm):\n" << app.output();
    const bool saved = waitFor([&] {
        return app.handOver(kFixtures + "/cord_drag_save.plixpat") &&
               occurrences(readFile(file), "\"watchpoint_flags\" : 2") == 1;
    });
    ASSERT_TRUE(saved) << "no break watchpoint saved:\n" << readFile(file) << "\n" << app.output();
    // The patcher handed over to save opened a window of its own: the keyboard goes back to this one.
    clickCanvas(300, 210);
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard again";
    ASSERT_TRUE(ctrlKey(XK_z));
    EXPECT_TRUE(waitFor([&] { return badgeRedPixels() == 0; }))
        << "the badge stayed after Ctrl+Z (app_editing_badge.ppm):\n" << app.output();
    const bool undone = waitFor([&] {
        return app.handOver(kFixtures + "/cord_drag_save.plixpat") &&
               occurrences(readFile(file), "watchpoint_flags") == 0 && occurrences(readFile(file), "\"patchline\"") == 3;
    });
    EXPECT_TRUE(undone) << "the watchpoint is still saved after Ctrl+Z:\n" << readFile(file) << "\n" << app.output();
}

/* The pixels of a window within 25 a channel of the colour, and the middle of the rows holding them (-1 when
   none); -1 when the server gave no picture. The picture is kept under the name given. */
int colourPixels(Display *display, Window win, int r0, int g0, int b0, const std::string &shot, int *midY = nullptr)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, win, &a))
        return -1;
    XImage *img = XGetImage(display, win, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!img)
        return -1;
    int n = 0, first = -1, last = -1;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const int r = (int)((p >> 16) & 0xff), g = (int)((p >> 8) & 0xff), b = (int)(p & 0xff);
            if (std::abs(r - r0) <= 25 && std::abs(g - g0) <= 25 && std::abs(b - b0) <= 25) {
                ++n;
                first = first < 0 ? y : first;
                last = y;
            }
        }
    if (midY)
        *midY = first < 0 ? -1 : (first + last) / 2;
    keepPicture(img, shot);
    XDestroyImage(img);
    return n;
}

// The cord's menu puts a break watchpoint on the cord; View > Watchpoint List opens the list, whose row shows
// the watchpoint's red badge; the row's action menu makes it a watch watchpoint, which the badge shows in
// orange, and Ctrl+Z in the patcher's window brings the break back, which the row shows at once.
TEST_F(GuiAppWindowEditing, TheWatchpointListShowsTheCordsWatchpointAndItsActionMenuChangesIt)
{
    openEditing();
    if (HasFatalFailure())
        return;
    const int cordY = cordAt130();
    ASSERT_GE(cordY, 0) << "no cord drawn across x = 130 (app_editing_nocord.ppm)";
    XImage *screen = nullptr;
    std::chrono::steady_clock::time_point seen;
    const Window popup = rightClickMenu(130, cordY, screen, seen);
    if (!popup && screen)
        XDestroyImage(screen);
    ASSERT_NE(popup, 0u) << "no menu opened on the cord" << describeTopWindows() << "\n" << app.output();
    // Clear, Add Watchpoint, Add Break Watchpoint, Add Print Watchpoint, Remove Watchpoint.
    const ::testing::AssertionResult chosen = clickRow(popup, screen, seen, 2, "app_watchlist_cordmenu.ppm");
    XDestroyImage(screen);
    ASSERT_TRUE(chosen) << app.output();
    ASSERT_TRUE(waitFor([&] { return badgeRedPixels() >= 30; }))
        << "no red badge on the cord (app_editing_badge.ppm):\n" << app.output();
    // View: Edit Mode, Presentation, Zoom In, Zoom Out, Actual Size, Show Grid, Mappings, Search, Console
    // Sidebar, Console, Clue Window, File Browser, Package Manager, Magnifier, Debugger Window, Watchpoints,
    // Watchpoint List.
    constexpr size_t kWatchpointListRow = 16;
    ASSERT_TRUE(chooseFromMenu(w, top, kViewMenu, kWatchpointListRow, "app_watchlist_viewmenu.ppm")) << app.output();
    const Window list = shownWindow("Watchpoints");
    ASSERT_NE(list, 0u) << "no window titled Watchpoints" << describeTopWindows() << "\n" << app.output();
    // The badge of a break watchpoint: 221, 70, 82; of a watch watchpoint: 235, 161, 88.
    int rowY = -1;
    ASSERT_TRUE(waitFor([&] { return colourPixels(display, list, 221, 70, 82, "app_watchlist.ppm", &rowY) >= 40; }))
        << "no red badge in the list (app_watchlist.ppm):\n" << app.output();
    EXPECT_EQ(colourPixels(display, list, 235, 161, 88, "app_watchlist.ppm"), 0) << "an orange badge already";
    // Moved right of and below the patcher's window, as a user would, so that neither it nor the window of
    // the patcher handed over to save covers the list (asked again while the window still settles). The
    // application may place the window once more at its own rectangle a little after showing it, under the
    // patcher's window: a picture of the list counts, and a click goes, only while it stands aside.
    auto aside = [&] {
        int x = 0, y = 0;
        Window child = 0;
        if (XTranslateCoordinates(display, list, DefaultRootWindow(display), 0, 0, &x, &y, &child) && x >= 660 &&
            y >= 400)
            return true;
        XMoveWindow(display, list, 680, 420);
        XSync(display, False);
        return false;
    };
    // The badge the list shows, seen while it stands aside: orange (watch) and no red, or red and no orange.
    auto badgeIs = [&](bool orange) {
        if (!aside())
            return false;
        const int o = colourPixels(display, list, 235, 161, 88, "app_watchlist.ppm");
        const int r = colourPixels(display, list, 221, 70, 82, "app_watchlist.ppm");
        return (orange ? o >= 40 && r == 0 : r >= 40 && o == 0) && aside();
    };
    ASSERT_TRUE(waitFor(aside)) << "the list never moved";
    // The action cell, right of the 22-pixel number column, on the badge's row: its menu is none, watch,
    // break, break/watch, print.
    XImage *before = screenWithoutLastPopup();
    const std::set<Window> shown = popups(16);
    if (!waitFor(aside))
        XDestroyImage(before);
    ASSERT_TRUE(aside()) << "the list does not stay where it was moved";
    ASSERT_TRUE(click(list, 45, rowY)) << "the click on the action cell never reached the list";
    Window actions = 0;
    waitFor([&] {
        for (Window p : popups(16))
            if (!shown.count(p))
                actions = p;
        return actions != 0;
    }, 10);
    if (!actions)
        XDestroyImage(before);
    ASSERT_NE(actions, 0u) << "no menu opened on the action cell" << describeTopWindows() << "\n" << app.output();
    bool closedByItself = false;
    const ::testing::AssertionResult watched = chooseRowOfPopup(actions, before, std::chrono::steady_clock::now(), 1,
                                                                "app_watchlist_actions.ppm", closedByItself);
    XDestroyImage(before);
    ASSERT_TRUE(watched) << app.output();
    EXPECT_TRUE(waitFor([&] { return badgeIs(true); })) << "the badge did not turn orange (app_watchlist.ppm):\n"
                                                       << app.output();
    const bool saved = waitFor([&] {
        return app.handOver(kFixtures + "/cord_drag_save.plixpat") &&
               occurrences(readFile(file), "\"watchpoint_flags\" : 1") == 1;
    });
    EXPECT_TRUE(saved) << "no watch watchpoint saved:\n" << readFile(file) << "\n" << app.output();
    // Undo in the patcher's own window.
    clickCanvas(300, 210);
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the patcher's window never held the keyboard";
    ASSERT_TRUE(ctrlKey(XK_z));
    EXPECT_TRUE(waitFor([&] { return badgeIs(false); }))
        << "the row did not show the break again after Ctrl+Z (app_watchlist.ppm):\n" << app.output();
}

/* For the fixture "debug_hold": where the cord crosses the row y between x = 30 and 90 (the middle of the pixels
   of that row that differ from the canvas's ground); -1 when none. */
int cordXAt(XImage *img, int top, int y)
{
    const int ground = luminance(XGetPixel(img, 120, top + y));
    int first = -1, last = -1;
    for (int x = 30; x <= 90; ++x)
        if (std::abs(luminance(XGetPixel(img, x, top + y)) - ground) > 20) {
            first = first < 0 ? x : first;
            last = x;
        }
    return first < 0 ? -1 : (first + last) / 2;
}

// Holding at a break by real input: a break watchpoint added from the menu of the cord from a button to
// "t 1", debugging enabled from the Debugging menu, and a real click on the button in the locked window hold
// the bang before it crosses that cord: the cord pulsates (its pixels change from one picture to the next)
// and "print arrived" below prints nothing. Ctrl+T (Step) lets the bang cross and holds the 1 "t 1" sends
// before it crosses the next cord, which pulsates in turn; Shift+Ctrl+T (Continue) lets it go on, and only
// then is "arrived: 1" printed.
TEST_F(GuiAppWindowEditing, ABreakWatchpointHoldsARealClicksMessageUntilStepAndContinue)
{
    open("debug_hold");
    if (HasFatalFailure())
        return;
    clickCanvas(300, 150);
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
    // The cords from the button down to "t 1" (y 70 to 130) and from there to "print arrived" (152 to 220).
    int cord1 = -1, cord2 = -1;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        cord1 = cordXAt(img, top, 100);
        cord2 = cordXAt(img, top, 186);
        keepPicture(img, "app_debughold.ppm");
        XDestroyImage(img);
        return cord1 >= 0 && cord2 >= 0;
    })) << "no cords (app_debughold.ppm): " << cord1 << " " << cord2 << "\n" << app.output();
    auto arrived = [&] { return app.output().find("arrived: 1") != std::string::npos; };
    XImage *screen = nullptr;
    std::chrono::steady_clock::time_point seen;
    const Window popup = rightClickMenu(cord1, 100, screen, seen);
    if (!popup && screen)
        XDestroyImage(screen);
    ASSERT_NE(popup, 0u) << "no menu opened on the cord" << describeTopWindows() << "\n" << app.output();
    // Clear, Add Watchpoint, Add Break Watchpoint, Add Print Watchpoint, Remove Watchpoint.
    const ::testing::AssertionResult chosen = clickRow(popup, screen, seen, 2, "app_debughold_cordmenu.ppm");
    XDestroyImage(screen);
    ASSERT_TRUE(chosen) << app.output();
    // View > Edit Mode locks the window, Debugging > Enable Debugging switches tracing on.
    constexpr size_t kDebuggingMenu = 8;
    ASSERT_TRUE(chooseFromMenu(w, top, kViewMenu, 0, "app_debughold_viewmenu.ppm")) << app.output();
    ASSERT_TRUE(chooseFromMenu(w, top, kDebuggingMenu, 0, "app_debughold_debugmenu.ppm")) << app.output();
    // Pictures of the window a frame apart, for the seconds given: whether a cord's strip (x +- 4, y0 to y1)
    // differed between two of them.
    auto watch = [&](int x, int y0, int y1, const std::string &shot, int seconds = 10) {
        std::vector<unsigned long> last;
        bool changed = false;
        const bool ok = waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            std::vector<unsigned long> now;
            for (int y = y0; y <= y1; ++y)
                for (int cx = x - 4; cx <= x + 4; ++cx)
                    now.push_back(XGetPixel(img, cx, top + y));
            changed = !last.empty() && now != last;
            last = now;
            keepPicture(img, shot);
            XDestroyImage(img);
            usleep(30000);
            return changed;
        }, seconds);
        return ok && changed;
    };
    // The click on the button, in the locked window: the bang is held before it crosses the first cord.
    ASSERT_TRUE(click(w, 55, top + 55)) << "the click never reached the button";
    EXPECT_TRUE(watch(cord1, 75, 125, "app_debughold_held1.ppm"))
        << "the first cord does not pulsate (app_debughold_held1.ppm)\n" << app.output();
    EXPECT_FALSE(arrived()) << "the message arrived while it was held:\n" << app.output();
    // Step: the bang crosses; the 1 of "t 1" is held before the second cord.
    ASSERT_TRUE(ctrlKey(XK_t));
    EXPECT_TRUE(watch(cord2, 160, 215, "app_debughold_held2.ppm"))
        << "the second cord does not pulsate after Step (app_debughold_held2.ppm)\n" << app.output();
    EXPECT_FALSE(arrived()) << "the message arrived before Continue:\n" << app.output();
    // Continue: the 1 arrives.
    ASSERT_TRUE(press(XK_t, true, true)) << "Shift+Ctrl+T never went down and up";
    EXPECT_TRUE(waitFor(arrived)) << "the message never arrived after Continue:\n" << app.output();
    // Let go, the cord soon stops pulsating: a second without a change.
    EXPECT_TRUE(waitFor([&] { return !watch(cord2, 160, 215, "app_debughold_after.ppm", 1); }, 10))
        << "the second cord still pulsates after Continue (app_debughold_after.ppm)";
}

// A right-click on the empty canvas opens the canvas's menu at the pointer; its Paste puts what was copied
// where the click was.
TEST_F(GuiAppWindowEditing, ARightClickOnTheCanvasOpensItsMenuAtThePointerAndItsPastePastesThere)
{
    openEditing();
    if (HasFatalFailure())
        return;
    // "t b" selected and copied.
    clickCanvas(100, 51);
    ASSERT_TRUE(ctrlKey(XK_c));
    const int x = 300, y = 180;   // empty canvas, nothing drawn there yet
    auto drawnAtClick = [&](int &contrast) {
        XImage *img = picture(w);
        if (!img)
            return false;
        contrast = pictureContrast(img, x + 2, top + y + 2, x + 30, top + y + 18);
        keepPicture(img, "app_editing_canvaspaste.ppm");
        XDestroyImage(img);
        return contrast >= 60;
    };
    int contrast = 0;
    ASSERT_FALSE(drawnAtClick(contrast)) << "something is drawn at " << x << "," << y << " already";
    XImage *screen = nullptr;
    std::chrono::steady_clock::time_point seen;
    const Window popup = rightClickMenu(x, y, screen, seen);
    if (!popup && screen)
        XDestroyImage(screen);
    ASSERT_NE(popup, 0u) << "no menu opened on the empty canvas" << describeTopWindows() << "\n" << app.output();
    const ::testing::AssertionResult chosen = clickRow(popup, screen, seen, 0, "app_editing_canvasmenu.ppm");   // Paste
    XDestroyImage(screen);
    ASSERT_TRUE(chosen) << app.output();
    EXPECT_TRUE(waitFor([&] { return drawnAtClick(contrast); }))
        << "no box drawn where the menu opened (contrast " << contrast << "; app_editing_canvaspaste.ppm)";
    const bool saved = waitFor([&] {
        return app.handOver(kFixtures + "/cord_drag_save.plixpat") && occurrences(readFile(file), "\"t b\"") == 2;
    });
    EXPECT_TRUE(saved) << "no second \"t b\" saved after Paste:\n" << readFile(file) << "\n" << app.output();
}

// In a locked view a right-click on the empty canvas opens the locked canvas's menu at the pointer; its Edit
// Mode unlocks the view, which shows its editing ground again.
TEST_F(GuiAppWindowEditing, ARightClickOnALockedCanvasOpensItsMenuAtThePointerAndItsEditModeUnlocks)
{
    openEditing();
    if (HasFatalFailure())
        return;
    auto groundAt = [&](unsigned long &pixel) {
        XImage *img = picture(w);
        if (!img)
            return false;
        pixel = XGetPixel(img, 300, top + 210);
        XDestroyImage(img);
        return true;
    };
    unsigned long editing = 0, now = 0;
    ASSERT_TRUE(groundAt(editing));
    ASSERT_TRUE(ctrlKey(XK_e));
    ASSERT_TRUE(waitFor([&] { return groundAt(now) && now != editing; })) << "Ctrl+E never locked the view";
    XImage *screen = nullptr;
    std::chrono::steady_clock::time_point seen;
    const Window popup = rightClickMenu(300, 180, screen, seen);
    if (!popup && screen)
        XDestroyImage(screen);
    ASSERT_NE(popup, 0u) << "no menu opened on the locked canvas" << describeTopWindows() << "\n" << app.output();
    const ::testing::AssertionResult chosen = clickRow(popup, screen, seen, 0, "app_editing_lockedmenu.ppm");
    XDestroyImage(screen);
    ASSERT_TRUE(chosen) << app.output();
    EXPECT_TRUE(waitFor([&] { return groundAt(now) && now == editing; })) << "Edit Mode left the view locked";
}

} // namespace
} // namespace app_editing_tests
