// The built application driven by a seeded random run of real input: clicks, double clicks and drags on the
// canvas, drags from outlets, object boxes typed with known names and with garbage, Escape, Delete, arrows,
// undo and redo, copy, paste and duplicate and the other editing shortcuts, over a generated patcher of 300
// boxes and the example patcher. The run fails on a sanitizer report (the sanitized tree's application stops
// at the first), on the application ending, on a hang (it stops answering a drag-and-drop probe, which its
// message thread answers at once) and on anything at quit but a clean exit (a leak is reported there). The
// same seed gives the same actions; a failure names the seed and the actions before it. Seeds that found
// faults stay as fixed cases. For a longer run by hand: PLIX_RANDOM_SEED (a number, or "time") and
// PLIX_RANDOM_ACTIONS.
#include <gtest/gtest.h>

#include "app_session.h"
#include "../bench/chain_patcher.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <vector>

namespace app_random_tests {
namespace {

using namespace plix_app_test;

/* Actions of a run in the sanitized suite: about a minute there. */
const long kActions = 360;

/* A small generator of our own, so that a seed gives the same actions whatever the library's distributions. */
class Rng {
public:
    explicit Rng(uint64_t seed) : s(seed ? seed : 0x9e3779b97f4a7c15ull) {}
    uint64_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int below(int n) { return n > 0 ? (int)(next() % (uint64_t)n) : 0; }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    uint64_t s;
};

/* Whether the application's message thread still answers: an XDND enter offering only a type nobody takes is
   answered with a status at once, without any drag reaching a component; a leave ends it. On a display
   connection of its own, so that the fixture's waits, which read and drop every event, never take the answer. */
class Liveness {
public:
    Liveness()
    {
        dpy = XOpenDisplay(nullptr);
        if (!dpy)
            return;
        XSetWindowAttributes a{};
        a.override_redirect = True;
        src = XCreateWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                            CWOverrideRedirect, &a);
        enter = XInternAtom(dpy, "XdndEnter", False);
        status = XInternAtom(dpy, "XdndStatus", False);
        leave = XInternAtom(dpy, "XdndLeave", False);
        probe = XInternAtom(dpy, "application/x-plix-liveness-probe", False);
    }
    ~Liveness()
    {
        if (dpy) {
            XDestroyWindow(dpy, src);
            XCloseDisplay(dpy);
        }
    }
    Liveness(const Liveness &) = delete;
    Liveness &operator=(const Liveness &) = delete;

    bool ready() const { return dpy != nullptr; }

    /* True when target answered within the time given. */
    bool answers(Window target, int seconds)
    {
        send(target, enter, (long)3 << 24, (long)probe);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        bool answered = false;
        while (!answered && std::chrono::steady_clock::now() < end) {
            XEvent e;
            while (!answered && XCheckTypedWindowEvent(dpy, src, ClientMessage, &e))
                answered = e.xclient.message_type == status;
            if (!answered) {
                pollfd p{ConnectionNumber(dpy), POLLIN, 0};
                poll(&p, 1, 100);
            }
        }
        send(target, leave, 0, 0);
        return answered;
    }

private:
    void send(Window target, Atom type, long l1, long l2)
    {
        XClientMessageEvent m{};
        m.type = ClientMessage;
        m.display = dpy;
        m.window = target;
        m.message_type = type;
        m.format = 32;
        m.data.l[0] = (long)src;
        m.data.l[1] = l1;
        m.data.l[2] = l2;
        XSendEvent(dpy, target, False, NoEventMask, reinterpret_cast<XEvent *>(&m));
        XFlush(dpy);
    }

    Display *dpy = nullptr;
    Window src = 0;
    Atom enter = 0, status = 0, leave = 0, probe = 0;
};

/* Object box texts a user types: known classes with and without arguments, and names nothing knows. */
const char *const kNames[] = {"+ 1",          "print rnd",       "t b b",       "metro 100",  "loadbang",
                              "v shared 3",   "pv x",            "thispatcher", "grab",       "grab 2 foo",
                              "p sub",        "expr $i1 * 2",    "route a b",   "gate 2",     "pack 0 0",
                              "unpack 0 0",   "s rnd",           "r rnd",       "select 1 2", "swap",
                              "value x",      "pvar x",          "key",         "if $i1 > 2 then bang",
                              "zzq",          "1 2 3",           "@foo",        "p",          "pcontrol",
                              "trigger l l", "- 5",             "sel",         "zl",         "print @x 1"};

/* Ctrl shortcuts of the menus taken in a run (opening files, closing, quitting and the windows of other work
   are left out: a run stays with its patchers). */
struct Shortcut {
    KeySym key;
    bool shift, alt;
};
const Shortcut kShortcuts[] = {{XK_z, false, false}, {XK_z, true, false},  {XK_x, false, false}, {XK_c, false, false},
                               {XK_c, false, true},  {XK_v, false, false}, {XK_v, true, false},  {XK_d, false, false},
                               {XK_a, false, false}, {XK_e, false, false}, {XK_e, false, true},  {XK_equal, false, false},
                               {XK_minus, false, false}, {XK_0, false, false}, {XK_r, true, false}, {XK_s, false, false},
                               {XK_s, true, false},  {XK_f, true, false},  {XK_b, true, false},  {XK_y, false, false},
                               {XK_y, true, false},  {XK_n, true, false},  {XK_m, false, false}, {XK_n, false, false}};

class GuiAppRandomInput : public AppWindowTest {
protected:
    /* The run of `count` actions from `seed`; every failure names the seed and the actions before it. */
    void run(uint64_t seed, long count)
    {
        seed_ = seed;
        AppSession app;
        // Save dialogs and new documents write where the run's own folders are, never into the user's.
        std::filesystem::create_directories(app.root() + "/home");
        app.setEnv("HOME", app.root() + "/home");
        const std::string chain = app.root() + "/chain300.plixpat", hello = app.root() + "/hello.plixpat";
        writePatchers(chain, hello);
        app.start(chain);
        Window chainW = shownWindow("chain300");
        ASSERT_NE(chainW, 0u) << "the generated patcher's window never showed; the application wrote:\n"
                              << app.output();
        int chainTop = -1;
        ASSERT_TRUE(boxesDrawn(chainW, 20, 20, 70, 42, chainTop)) << "its boxes are not drawn:\n" << app.output();
        ASSERT_TRUE(app.handOver(hello)) << app.output();
        Window helloW = shownWindow("hello");
        ASSERT_NE(helloW, 0u) << "the example's window never showed; the application wrote:\n" << app.output();
        int helloTop = -1;
        ASSERT_TRUE(boxesDrawn(helloW, 20, 20, 80, 42, helloTop)) << "its boxes are not drawn:\n" << app.output();
        Liveness live;
        ASSERT_TRUE(live.ready()) << "no second display connection for the probe";

        Rng rng(seed);
        // Editing starts unlocked in the generated patcher: Ctrl+E there, as a user would.
        clickAt(chainW, 400, chainTop + 300);
        ctrlKey({XK_e, false, false});
        const auto began = std::chrono::steady_clock::now();
        for (long i = 0; i < count; i++) {
            const bool inChain = rng.chance(75);
            Window w = inChain ? chainW : helloW;
            const int top = inChain ? chainTop : helloTop;
            const auto actStart = std::chrono::steady_clock::now();
            if (!viewable(w)) {
                note("(" + std::string(inChain ? "chain300" : "hello") + " not shown)");
            } else {
                act(rng, w, top, inChain);
            }
            // A file dialog (Save As, or Save of a new patcher) is cancelled at once: what a run types would be
            // a file name, and a name with ".." or "/" in it could write anywhere.
            if (Window dialog = fileDialog()) {
                note("(the file dialog cancelled)");
                keyWith(XK_Escape, 0);
                if (!waitFor([&] { return !viewable(dialog); }, 5)) {
                    clickAt(dialog, 300, 8);   // its own title bar, to give it the keyboard
                    keyWith(XK_Escape, 0);
                }
                if (!waitFor([&] { return !viewable(dialog); }, 20))
                    FAIL() << "a file dialog stays open after Escape" << what() << "\nit wrote:\n" << tail(app.output());
            }
            const long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - actStart).count();
            if (ms > 1000 && !recent_.empty())
                recent_.back() += " (" + std::to_string(ms) + " ms)";   // a slow answer, shown with a failure
            if (!app.running())
                FAIL() << "the application ended at action " << i << what() << "\nit wrote:\n" << tail(app.output());
            if (i % 8 == 7 && !live.answers(viewable(chainW) ? chainW : helloW, 60))
                FAIL() << "the application stopped answering at action " << i << what() << "\n"
                       << app.threadStacks() << "\nit wrote:\n" << tail(app.output());
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        std::printf("seed %llu: %ld actions in %.1f s\n", (unsigned long long)seed, count, took.count() / 1000.0);
        std::string shown;
        const int status = quitAnsweringAlerts(app, shown, {chainW, helloW});
        EXPECT_EQ(status, 0) << "the application did not end cleanly at quit (-1: a signal, -2: it never ended); "
                             << "shown before the end: " << shown << " (picture: random_quit.ppm)" << what() << "\n"
                             << app.stacksAtTimeout() << "\nit wrote:\n" << tail(app.output());
        const std::string out = app.output();
        for (const char *report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                   "WARNING: ThreadSanitizer"})
            EXPECT_EQ(out.find(report), std::string::npos) << report << what() << "\nit wrote:\n" << tail(out);
    }

    /* The generated patcher of 300 boxes (a loadbang, a trigger, 297 adders and a print in a chain) and a copy of
       the example patcher, their windows side by side. */
    static void writePatchers(const std::string &chain, const std::string &hello)
    {
        std::string text = chain_patcher::text(297);
        const std::string rect = "\"rect\": [ 100.0, 100.0, 1200.0, 800.0 ]";
        const size_t at = text.find(rect);
        if (at != std::string::npos)
            text.replace(at, rect.size(), "\"rect\": [ 20.0, 60.0, 820.0, 620.0 ]");
        std::ofstream(chain) << text;
        std::string example = readFile(std::string(PLIX_TEST_APP_FIXTURES) + "/../../../../examples/hello.plixpat");
        const size_t r = example.find("\"rect\""), open = example.find('[', r), close = example.find(']', open);
        if (r != std::string::npos && open != std::string::npos && close != std::string::npos)
            example.replace(open, close - open + 1, "[ 860.0, 60.0, 400.0, 320.0 ]");
        std::ofstream(hello) << example;
    }

    void note(const std::string &s)
    {
        recent_.push_back(s);
        if (recent_.size() > 40)
            recent_.pop_front();
    }
    std::string what() const
    {
        std::string s = " (seed " + std::to_string(seed_) + "; the last actions:";
        for (const std::string &a : recent_)
            s += "\n  " + a;
        return s + ")";
    }
    static std::string tail(const std::string &out)
    {
        return out.size() > 12000 ? "..." + out.substr(out.size() - 12000) : out;
    }

    /* One action on window w (its canvas below `top`). */
    void act(Rng &r, Window w, int top, bool chain)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, w, &a))
            return;
        const int width = std::max(a.width, 60), height = std::max(a.height, top + 60);
        auto x = [&] { return r.between(4, width - 20); };
        auto y = [&] { return r.between(top + 4, height - 20); };
        const std::string where = chain ? "chain300" : "hello";
        switch (r.below(16)) {
        case 0:
        case 1: {
            const int px = x(), py = y();
            const bool shift = r.chance(25);
            note(where + ": click " + std::to_string(px) + "," + std::to_string(py) + (shift ? " with Shift" : ""));
            if (shift)
                setKey(XKeysymToKeycode(display, XK_Shift_L), true);
            clickAt(w, px, py);
            if (shift)
                setKey(XKeysymToKeycode(display, XK_Shift_L), false);
            break;
        }
        case 2:
        case 3: {
            const int x0 = x(), y0 = y(), x1 = x(), y1 = y();
            note(where + ": drag " + std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) + "," +
                 std::to_string(y1));
            dragAt(w, x0, y0, x1, y1);
            break;
        }
        case 4:
        case 5: {
            // From the outlet of a box as generated (the chain's; the view may have moved it since), or, in the
            // example, from its first box's, to an inlet or anywhere.
            const int i = chain ? r.below(13) + 100 * r.below(3) : 0;
            const int bx = 20 + (i % 100) * 60, by = 20 + (i / 100) * 40;
            const int tx = chain && r.chance(60) ? 20 + r.below(13) * 60 + 3 : x();
            const int ty = chain && r.chance(60) ? top + 20 + r.below(3) * 40 + 2 : y();
            note(where + ": drag from the outlet at " + std::to_string(bx + 4) + "," + std::to_string(by + 20) + " to " +
                 std::to_string(tx) + "," + std::to_string(ty));
            dragAt(w, bx + 4, top + by + 20, tx, ty);
            break;
        }
        case 6:
        case 7: {
            const int px = x(), py = y();
            std::string text = r.chance(70) ? kNames[r.below((int)(sizeof kNames / sizeof *kNames))] : garbage(r);
            const int end = r.below(4);
            note(where + ": double click " + std::to_string(px) + "," + std::to_string(py) + ", type \"" + text +
                 "\", then " + (end == 0 ? "Return" : end == 1 ? "Escape" : end == 2 ? "a click" : "nothing"));
            clickAt(w, px, py);
            clickAt(w, px, py);
            typeText(text);
            if (end == 0)
                keyWith(XK_Return, 0);
            else if (end == 1)
                keyWith(XK_Escape, 0);
            else if (end == 2)
                clickAt(w, x(), y());
            break;
        }
        case 8: {
            const std::string text = garbage(r);
            note(where + ": type \"" + text + "\"");
            typeText(text);
            break;
        }
        case 9:
        case 10:
        case 11: {
            static const KeySym keys[] = {XK_Escape, XK_Delete, XK_BackSpace, XK_Left, XK_Right, XK_Up,
                                          XK_Down,   XK_Return, XK_Tab,       XK_Escape, XK_Delete};
            const KeySym k = keys[r.below((int)(sizeof keys / sizeof *keys))];
            const bool shift = r.chance(20);
            note(where + ": key " + XKeysymToString(k) + (shift ? " with Shift" : ""));
            keyWith(k, shift ? 1 : 0);
            break;
        }
        default: {
            const Shortcut &s = kShortcuts[r.below((int)(sizeof kShortcuts / sizeof *kShortcuts))];
            note(where + ": Ctrl+" + std::string(s.shift ? "Shift+" : "") + (s.alt ? "Alt+" : "") +
                 XKeysymToString(s.key));
            ctrlKey(s);
            break;
        }
        }
    }

    static std::string garbage(Rng &r)
    {
        static const char chars[] = "abcxyz019 +-*/$#@!%&()[]{}<>=?;:,.'\"\\_~^|`";
        std::string s;
        for (int n = r.between(1, 12); n > 0; n--)
            s += chars[r.below((int)sizeof chars - 1)];
        return s;
    }

    /* A point of w moved inside it: the pointer cannot go past the screen, and a wait for it there would only
       end with the wait's bound. */
    bool pointerIn(Window w, int x, int y)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, w, &a))
            return false;
        return movePointer(w, std::clamp(x, 1, std::max(1, a.width - 2)), std::clamp(y, 1, std::max(1, a.height - 2)));
    }
    void clickAt(Window w, int x, int y)
    {
        if (pointerIn(w, x, y)) {
            setButton(true);
            setButton(false);
        }
    }
    void dragAt(Window w, int x0, int y0, int x1, int y1)
    {
        if (!pointerIn(w, x0, y0) || !setButton(true))
            return;
        const int steps = 6;
        for (int i = 1; i <= steps; ++i)
            pointerIn(w, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        setButton(false);
    }
    /* A key with Shift (1) held or not, each modifier waited for. */
    void keyWith(KeySym sym, int shift)
    {
        const KeyCode k = XKeysymToKeycode(display, sym), sh = XKeysymToKeycode(display, XK_Shift_L);
        if (!k)
            return;
        if (shift)
            setKey(sh, true);
        tapKey(sym);
        if (shift)
            setKey(sh, false);
    }
    void ctrlKey(const Shortcut &s)
    {
        const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L), sh = XKeysymToKeycode(display, XK_Shift_L),
                      alt = XKeysymToKeycode(display, XK_Alt_L), k = XKeysymToKeycode(display, s.key);
        setKey(ctrl, true);
        if (s.shift)
            setKey(sh, true);
        if (s.alt)
            setKey(alt, true);
        setKey(k, true);
        setKey(k, false);
        if (s.alt)
            setKey(alt, false);
        if (s.shift)
            setKey(sh, false);
        setKey(ctrl, false);
    }
    /* Types the text key by key, with Shift where the keyboard map needs it; characters without a key are passed
       by. */
    void typeText(const std::string &text)
    {
        for (unsigned char c : text) {
            const KeySym sym = c == ' ' ? XK_space : (KeySym)c;
            const KeyCode k = XKeysymToKeycode(display, sym);
            if (!k)
                continue;
            keyWith(sym, XkbKeycodeToKeysym(display, k, 0, 0) == sym ? 0 : 1);
        }
    }

    /* Asks the application to quit (SIGTERM, as a session manager does) and answers what it asks meanwhile: an
       unsaved-changes alert with Ctrl+D ("Don't Save"). The quit is asked again only when it was cancelled (one of
       the patchers' windows stays and nothing is asked: whatever held the keyboard, a dialog, a menu or a box being
       typed into, gets Escape first); once the windows are gone the application is ending, and a signal after it
       let go of its handlers would end it by force. Its exit status, -1 when a signal ended it, -2 when it did not
       end within two minutes. */
    int quitAnsweringAlerts(AppSession &app, std::string &shown, const std::vector<Window> &patchers)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        bool ask = true;
        while (app.running() && std::chrono::steady_clock::now() < end) {
            shown = titles(DefaultRootWindow(display), true);
            if (XImage *img = picture(DefaultRootWindow(display))) {
                keepPicture(img, "random_quit.ppm");
                XDestroyImage(img);
            }
            if (ask)
                kill(app.pid(), SIGTERM);
            std::string title;
            const bool asked = waitFor(
                [&] { return !app.running() || findTitled(DefaultRootWindow(display), "Save changes to ", title); },
                5);
            if (!app.running())
                break;
            if (asked) {
                const Window alert = findTitled(DefaultRootWindow(display), "Save changes to ", title);
                ctrlKey({XK_d, false, false});
                waitFor([&] { return !app.running() || !viewable(alert); }, 5);
                ask = false;
                continue;
            }
            ask = std::any_of(patchers.begin(), patchers.end(), [&](Window w) { return viewable(w); });
            if (ask)
                keyWith(XK_Escape, 0);
        }
        return app.waitForExit();
    }

    /* A file dialog shown (the library's file chooser: an untitled 600 by 500 window straight under the root,
       which the window manager leaves unframed), or 0. */
    Window fileDialog()
    {
        Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned int n = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n))
            return 0;
        for (unsigned int i = 0; i < n && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && !a.override_redirect &&
                a.width == 600 && a.height == 500)
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    }

    uint64_t seed_ = 0;
    std::deque<std::string> recent_;
};

uint64_t seedFromEnvironment(uint64_t fallback)
{
    const char *s = std::getenv("PLIX_RANDOM_SEED");
    if (!s || !*s)
        return fallback;
    if (std::string(s) == "time") {
        const uint64_t t = (uint64_t)std::chrono::system_clock::now().time_since_epoch().count();
        std::printf("PLIX_RANDOM_SEED=%llu\n", (unsigned long long)t);
        return t;
    }
    return std::strtoull(s, nullptr, 10);
}

long actionsFromEnvironment(long fallback)
{
    const char *s = std::getenv("PLIX_RANDOM_ACTIONS");
    return s && *s ? std::strtol(s, nullptr, 10) : fallback;
}

TEST_F(GuiAppRandomInput, ASeededRunOfRealInputLeavesNoReportNoHangAndNoLeak)
{
    run(seedFromEnvironment(20261216), actionsFromEnvironment(kActions));
}

} // namespace
} // namespace app_random_tests
