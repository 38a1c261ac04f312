// The built application with real input, end to end: two object boxes are made by double-clicking the canvas
// and typing their text ("+ 5", then "print", while the completion popup shows "print" as its first
// proposal; Return ends each edit, its popup going with it), joined by cords drawn with the mouse (each seen
// crossing the canvas between its boxes, which the grid's dots never do), and the patcher then runs: the number 10 its "receive"
// box gets comes out of "print" as the console line "15", which the application mirrors to its standard
// output. Two more boxes show what the popup proposes: "in" completes to "int", a name of the winners file
// the application ships, before "inlet", the catalogue's first; past "print" the popup lists the class's
// attributes, "@ti" narrows them to "@time" and Down puts it into the text; the patcher saved then holds
// both texts. Every wait is on a condition (window shown, canvas unlocked, window of a patcher handed over
// shown, keyboard held, popup titled, box or cord drawn, line written), each bounded by a minute; every fake
// event is waited for until the server shows it.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <filesystem>
#include <string>
#include <vector>

namespace app_typing_tests {
namespace {

using namespace plix_app_test;

/* A point of the canvas. */
struct CanvasPoint {
    int x, y;
};

class GuiAppWindowTyping : public AppWindowTest {
protected:
    /* The pointer to (x, y) of the canvas and the button, each waited for until the server shows it. */
    void pointerTo(int x, int y)
    {
        ASSERT_TRUE(movePointer(w, x, top + y)) << "the pointer never reached " << x << "," << y;
    }
    void button(bool down) { ASSERT_TRUE(setButton(down)) << "the button never went " << (down ? "down" : "up"); }
    /* One key, with Shift when the character needs it; Shift is waited for before and after. */
    void key(KeySym sym, bool shift = false)
    {
        const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
        if (shift) {
            ASSERT_TRUE(setKey(shiftKey, true)) << "Shift never went down";
        }
        tapKey(sym);
        if (shift) {
            ASSERT_TRUE(setKey(shiftKey, false)) << "Shift never went up";
        }
    }
    void typeText(const std::string &s)
    {
        for (char c : s) {
            if (c == '+')
                key(XK_plus, true);
            else if (c == '@')
                key(XK_at, true);
            else if (c == ' ')
                key(XK_space);
            else
                key((KeySym)c);
            if (HasFatalFailure())
                return;
        }
    }
    /* Something is drawn in the canvas rectangle (x0, y0)-(x1, y1): it holds two greys at least least apart.
       The window's picture is kept (app_typing.ppm in the test's picture folder) for a failure to show. */
    bool drawn(int x0, int y0, int x1, int y1, int least = 60)
    {
        XImage *img = picture(w);
        if (!img)
            return false;
        const bool d = pictureContrast(img, x0, top + y0, x1, top + y1) >= least;
        if (!d)
            keepPicture(img, "app_typing.ppm");
        XDestroyImage(img);
        return d;
    }
    /* A cord drawn down through the canvas rectangle (x0, y0)-(x1, y1), every row of it crossed: the grid's
       dots alone never pass, so the view has taken the drag that made it. The picture is kept as above. */
    bool cordDrawn(int x0, int y0, int x1, int y1)
    {
        XImage *img = picture(w);
        if (!img)
            return false;
        const bool d = pictureRowsCrossed(img, x0, top + y0, x1, top + y1, 30);
        if (!d)
            keepPicture(img, "app_typing.ppm");
        XDestroyImage(img);
        return d;
    }
    /* A box made where the canvas is double-clicked (which opens it for typing) and its text typed, then the
       keys given and Return; empty is a point of the empty canvas (right of the box when not given). */
    void makeBox(int x, int y, const std::string &text, const std::string &popupTitle,
                 std::vector<KeySym> before = {}, CanvasPoint empty = {-1, -1})
    {
        if (empty.x < 0)
            empty = {x + 250, y + 5};
        // A click on the empty canvas first takes the selection away (the box entered last is selected).
        pointerTo(empty.x, empty.y);
        button(true);
        button(false);
        ASSERT_TRUE(doubleClickAt(w, x, top + y));
        ASSERT_TRUE(waitFor([&] { return drawn(x - 4, y - 4, x + 20, y + 6); }))
            << "no box made at " << x << "," << y << "; the application wrote:\n" << app.output() << "\n"
            << app.threadStacks();
        pointerTo(empty.x, empty.y);   // off the box, so the pointer hides nothing of it
        // The clicks gave the window the keyboard; the keys wait for it to hold it.
        ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard; the application "
                                                          << "wrote:\n" << app.output();
        typeText(text);
        if (!popupTitle.empty()) {
            std::string title;
            const bool shown = waitFor([&] {
                return findTitled(DefaultRootWindow(display), "completion: ", title) != 0 && title == popupTitle;
            });
            if (!shown)
                if (XImage *img = picture(DefaultRootWindow(display))) {
                    keepPicture(img, "app_typing_popup.ppm");
                    XDestroyImage(img);
                }
            ASSERT_TRUE(shown) << "the completion popup never showed " << popupTitle << " first (last: " << title
                               << "; picture: app_typing_popup.ppm; the keyboard is with " << keyboardHolder()
                               << "); the application wrote:\n" << app.output();
        }
        for (KeySym k : before)
            key(k);
        key(XK_Return);
        // Return ends the edit, and the popup goes with the editor: what comes next meets the box entered.
        std::string title;
        ASSERT_TRUE(waitFor([&] { return findTitled(DefaultRootWindow(display), "completion: ", title) == 0; }))
            << "the completion popup stayed after Return (" << title << "); the application wrote:\n" << app.output();
    }
    /* The id of the box whose text is `text` in a saved patcher's text without spaces; empty when none. */
    static std::string boxIdOf(const std::string &saved, const std::string &text)
    {
        const size_t at = saved.find("\"text\":\"" + text + "\"");
        if (at == std::string::npos)
            return {};
        const size_t box = saved.rfind("{\"box\":{", at), end = saved.find("}}", at);
        const size_t id = box == std::string::npos ? std::string::npos : saved.find("\"id\":\"", box);
        if (id == std::string::npos || id > end)
            return {};
        const size_t from = id + 6, to = saved.find('"', from);
        return saved.substr(from, to - from);
    }
    static bool joined(const std::string &saved, const std::string &from, const std::string &to)
    {
        return !from.empty() && !to.empty() &&
               saved.find("\"source\":[\"" + from + "\",0],\"destination\":[\"" + to + "\",0]") != std::string::npos;
    }

    AppSession app;
    Window w = 0;
    int top = -1;
};

TEST_F(GuiAppWindowTyping, BoxesTypedAndJoinedWithRealInputRunAndPrint)
{
    const std::string file = app.root() + "/typing.plixpat";
    std::filesystem::copy_file(kFixtures + "/typing.plixpat", file);
    app.start(file);
    w = shownWindow("typing");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output() << "\n"
                     << app.threadStacks();

    // The first box ("receive plixtest_typing_go" at 40 80) drawn: the canvas's top is known.
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        top = pictureCanvasTop(img);
        XDestroyImage(img);
        return top >= 0 && drawn(36, 76, 56, 86);   // the box's top left corner on the canvas
    })) << "the boxes are not drawn (picture: app_typing.ppm); the application wrote:\n" << app.output();

    // Unlocked by a patcher handed over whose loadbang sends "view locked 0" here; the canvas then takes the
    // fixture's editing colour.
    // The server refuses a picture while the window is being reconfigured (under load, now and then): the
    // colour is read from the first picture given.
    unsigned long lockedColour = 0;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        lockedColour = XGetPixel(img, 300, top + 200);
        XDestroyImage(img);
        return true;
    })) << "no picture of the window; the application wrote:\n" << app.output();
    ASSERT_TRUE(handedOverAndShown(app, "typing_unlock"));
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        const bool unlocked = XGetPixel(img, 300, top + 200) != lockedColour;
        XDestroyImage(img);
        return unlocked;
    })) << "the canvas never took its editing colour; the application wrote:\n" << app.output() << "\n"
        << app.threadStacks();

    makeBox(40, 150, "+ 5", "");
    if (HasFatalFailure())
        return;
    makeBox(40, 220, "print", "completion: print");
    if (HasFatalFailure())
        return;

    // "receive plixtest_typing_go" (40 80) to "+ 5" (40 150), and "+ 5" to "print" (40 220): outlets are drawn
    // at a box's bottom left, inlets at its top left.
    ASSERT_TRUE(dragIn(w, 49, top + 80 + 19, 49, top + 151));
    ASSERT_TRUE(dragIn(w, 49, top + 150 + 19, 49, top + 221));
    pointerTo(380, 20);
    // A cord is a light grey line on the light editing colour (the selected one is blue). Only once both are
    // drawn has the application taken the drags: a patcher handed over before then may run, or save, first.
    ASSERT_TRUE(waitFor([&] { return cordDrawn(44, 110, 54, 140) && cordDrawn(44, 180, 54, 210); }))
        << "the cords are not drawn; the application wrote:\n" << app.output();

    // Run: a patcher handed over sends 10 to the receive. The console credits a print of the default name
    // with its class name, and the standard-output mirror writes the line under that name.
    ASSERT_TRUE(handedOverAndShown(app, "typing_run"));
    const bool printed = waitFor([&] { return app.output().find("\nprint: 15\n") != std::string::npos; });
    if (!printed) {
        drawn(0, 0, 0, 0);   // keeps the window's picture
        // What the patcher holds: saved (a patcher handed over asks it to write itself), the file tells whether
        // the receive joins the left inlet of "+ 5", and "+ 5" joins "print".
        std::string saved;
        if (app.handOver(kFixtures + "/typing_save.plixpat"))
            waitFor([&] {
                saved = withoutSpace(readFile(file));
                return joined(saved, boxIdOf(saved, "receiveplixtest_typing_go"), boxIdOf(saved, "+5")) &&
                       joined(saved, boxIdOf(saved, "+5"), boxIdOf(saved, "print"));
            });
        FAIL() << "no line \"print: 15\" (picture: app_typing.ppm; the keyboard is with " << keyboardHolder()
               << "); the patcher saved:\n" << saved << "\nthe application wrote:\n" << app.output();
    }

    // What the popup proposes: a winner first, then a class's attributes past its name.
    const CanvasPoint empty = {380, 300};
    makeBox(40, 290, "in", "completion: int", {}, empty);
    if (HasFatalFailure())
        return;
    makeBox(200, 150, "print @ti", "completion: print Arguments", {XK_Down}, empty);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(app.handOver(kFixtures + "/typing_save.plixpat")) << app.output();
    std::string saved;
    const bool written = waitFor([&] {
        saved = readFile(file);
        return saved.find("\"print @time\"") != std::string::npos;
    });
    EXPECT_TRUE(written) << "the attribute chosen in the popup is not in the saved text:\n" << saved
                         << "\nthe application wrote:\n" << app.output();
    EXPECT_NE(withoutSpace(saved).find("\"text\":\"int\""), std::string::npos) << saved;
}

} // namespace
} // namespace app_typing_tests
