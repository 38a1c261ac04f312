// What the tests of the built application share: launches of it with folders of their own (a second launch
// hands its files to the first), and a fixture on the display with the waits, window look-ups, pictures and
// paced real input every test makes. Every wait is on a condition, bounded by a minute unless a test asks
// for less; every fake input event is waited for until the server shows it.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef PLIX_APP_PATH
#error "the tests need the application's path (PLIX_APP_PATH)"
#endif

extern char **environ;

namespace plix_app_test {

inline const std::string kFixtures = PLIX_TEST_APP_FIXTURES;

// The menu bar's titles in the interface file's order, and the rows of its menus the tests choose. The Edit
// menu's rows: Undo, Redo, Cut, Copy, Copy Compressed, Paste, Paste Replace, Paste From, Clear, Duplicate,
// Select All ...; the File menu's first row is New; the View menu's first rows are Edit Mode and Presentation.
constexpr size_t kFileMenu = 0, kEditMenu = 1, kViewMenu = 2, kExtrasMenu = 7;
constexpr size_t kNewRow = 0;
constexpr size_t kUndoRow = 0, kCutRow = 2, kCopyRow = 3, kPasteRow = 5, kSelectAllRow = 10;
constexpr size_t kEditModeRow = 0, kPresentationRow = 1;

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string withoutSpace(const std::string &s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            out.push_back(c);
    return out;
}

/* A file's boxes and cords as the comparisons see them: its text without white space. */
inline std::string normalised(const std::string &path) { return withoutSpace(readFile(path)); }

/* The darkest pixel of a small area against the lightest, within the image. */
inline int pictureContrast(XImage *img, int x0, int y0, int x1, int y1)
{
    int lo = 255, hi = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (x < 0 || y < 0 || x >= img->width || y >= img->height)
                continue;
            const unsigned long p = XGetPixel(img, x, y);
            const int l = (int)(((p >> 16) & 0xff) * 3 + ((p >> 8) & 0xff) * 6 + (p & 0xff)) / 10;
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    return hi - lo;
}

/* Whether a line runs across the rectangle from its top row to its bottom one: every row holds two greys at
   least `least` apart. An unlocked canvas's grid dots pass pictureContrast's look at a low `least` (a faint cord
   is about as far from the canvas as a dot), but they fall on one row in every grid step. */
inline bool pictureRowsCrossed(XImage *img, int x0, int y0, int x1, int y1, int least)
{
    for (int y = y0; y <= y1; ++y)
        if (pictureContrast(img, x0, y, x1, y) < least)
            return false;
    return true;
}

/* Keeps a picture in the build tree under the name given (PPM), so a failure can be looked at. */
inline void keepPicture(XImage *img, const std::string &name)
{
    std::filesystem::create_directories(PLIX_TEST_SHOT_DIR);
    FILE *f = std::fopen((std::string(PLIX_TEST_SHOT_DIR) + "/" + name).c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", img->width, img->height);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
            std::fwrite(rgb, 1, 3, f);
        }
    std::fclose(f);
}

/* A pixel's brightness, 0 to 255. */
inline int luminance(unsigned long pixel)
{
    return (int)(((pixel >> 16) & 0xff) * 3 + ((pixel >> 8) & 0xff) * 6 + (pixel & 0xff)) / 10;
}

/* Runs of marked positions, joined across gaps of at most `gap` unmarked ones: (first, last) each. */
inline std::vector<std::pair<int, int>> runs(const std::vector<bool> &marked, int gap)
{
    std::vector<std::pair<int, int>> out;
    int start = -1, last = -1;
    for (int i = 0; i < (int)marked.size(); ++i) {
        if (!marked[(size_t)i])
            continue;
        if (start >= 0 && i - last > gap + 1) {
            out.emplace_back(start, last);
            start = -1;
        }
        if (start < 0)
            start = i;
        last = i;
    }
    if (start >= 0)
        out.emplace_back(start, last);
    return out;
}

/* The rows of a popup menu's picture that hold text, top to bottom; separators (thin lines) are left out. */
inline std::vector<std::pair<int, int>> menuRows(XImage *img)
{
    const unsigned long ground = XGetPixel(img, img->width - 4, img->height / 2);
    std::vector<bool> marked((size_t)img->height, false);
    for (int y = 2; y < img->height - 2; ++y)
        for (int x = 4; x < img->width / 2; ++x)
            if (std::abs(luminance(XGetPixel(img, x, y)) - luminance(ground)) > 25)
                marked[(size_t)y] = true;
    std::vector<std::pair<int, int>> rows;
    for (auto r : runs(marked, 1))
        if (r.second - r.first >= 4)
            rows.push_back(r);
    return rows;
}

/* Whether the pixel is the colour, each channel within a few steps: the antialiased rim of a fill is not. */
inline bool isNearColour(unsigned long pixel, unsigned long colour)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs((int)((pixel >> shift) & 0xff) - (int)((colour >> shift) & 0xff)) > 12)
            return false;
    return true;
}

/* Where a colour shows in a picture, in its pixels: left and top inclusive, right and bottom exclusive. */
struct ColourArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool shown = false;
};

/* The area of each of the colours (boxes' fills, told apart by the fixtures' colours) in a window's picture
   below the row `top`. */
inline std::vector<ColourArea> colourAreas(XImage *img, int top, const std::vector<unsigned long> &colours)
{
    std::vector<ColourArea> out(colours.size());
    for (int y = std::max(top, 0); y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            for (size_t c = 0; c < colours.size(); ++c) {
                if (!isNearColour(p, colours[c]))
                    continue;
                ColourArea &a = out[c];
                if (!a.shown) {
                    a = {x, y, x + 1, y + 1, true};
                } else {
                    a.left = std::min(a.left, x);
                    a.top = std::min(a.top, y);
                    a.right = std::max(a.right, x + 1);
                    a.bottom = std::max(a.bottom, y + 1);
                }
            }
        }
    return out;
}

/* The first row of a window's picture that is canvas (the colour of its bottom middle) at its middle and at
   its left edge: what is above it is the menu bar. -1 while the window shows no canvas yet. */
inline int pictureCanvasTop(XImage *img)
{
    const unsigned long canvas = XGetPixel(img, img->width / 2, img->height - 2);
    for (int y = 0; y < img->height; ++y)
        if (XGetPixel(img, img->width / 2, y) == canvas && XGetPixel(img, 2, y) == canvas)
            return y;
    return -1;
}

/* Launches of the application sharing folders of their own (run, configuration and data: so a second launch
   hands its files to the first); the first is killed if a test leaves it running. */
class AppSession {
public:
    AppSession()
    {
        // In memory where the machine has it: the application syncs what it writes at quit (settings, the
        // workspace, the undo log), and on a disk that other work keeps busy one sync can wait for longer than a
        // test waits for the quit (the process then sits in the kernel, where not even a debugger reaches it).
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        pattern += "/plix-app-test-XXXXXX";
        root_ = mkdtemp(pattern.data()) ? pattern : "";
        std::filesystem::create_directories(root_ + "/run");
        std::filesystem::create_directories(root_ + "/config");
        std::filesystem::create_directories(root_ + "/data");
        chmod((root_ + "/run").c_str(), 0700);
        for (char **e = environ; *e; e++) {
            const std::string v = *e;
            const std::string key = v.substr(0, v.find('='));
            if (key != "XDG_RUNTIME_DIR" && key != "XDG_CONFIG_HOME" && key != "XDG_DATA_HOME")
                env_.push_back(v);
        }
        // A display standing between the application and the server (an X protocol tracer's), when asked for.
        if (const char *traced = std::getenv("PLIX_TEST_APP_DISPLAY"))
            setEnv("DISPLAY", traced);
        env_.push_back("XDG_RUNTIME_DIR=" + root_ + "/run");
        env_.push_back("XDG_CONFIG_HOME=" + root_ + "/config");
        // The user's data folder too: what a launch leaves there (the open patchers' entries, their undo logs
        // when a test kills it) must not reach another test's launch.
        env_.push_back("XDG_DATA_HOME=" + root_ + "/data");
        consoleAtStartup(false);
    }
    ~AppSession()
    {
        if (first_ > 0 && !exited_) {
            kill(first_, SIGKILL);
            waitpid(first_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string &root() const { return root_; }

    /* Whether the console window opens at start-up ("Plix Console at Startup", on in a fresh installation):
       off for the launches of every test but those about the console, so that their windows and standard output
       are the patchers' alone. Written into the launches' preferences before they start. */
    void consoleAtStartup(bool on)
    {
        consoleAtStartup_ = on;
        writeStartupPreferences();
    }
    /* Whether the start-up tour shows at start-up ("Show Tour on Startup", on in a fresh installation): off for
       the launches of every test but the tour's own, for the same reason. */
    void tourAtStartup(bool on)
    {
        tourAtStartup_ = on;
        writeStartupPreferences();
    }
    void writeStartupPreferences()
    {
        const std::string settings = root_ + "/config/Norvane/Plix/Settings";
        std::filesystem::create_directories(settings);
        std::ofstream(settings + "/plixpreferences.plixpref")
            << "{ \"preferences\" : { \"plixatstartup\" : " << (consoleAtStartup_ ? 1 : 0)
            << ", \"startuptour\" : " << (tourAtStartup_ ? 1 : 0) << " } }\n";
    }

    /* Sets a variable of the launches' environment (before they start), replacing one inherited. */
    void setEnv(const std::string &key, const std::string &value)
    {
        env_.erase(std::remove_if(env_.begin(), env_.end(),
                                  [&](const std::string &e) { return e.compare(0, key.size() + 1, key + "=") == 0; }),
                   env_.end());
        env_.push_back(key + "=" + value);
    }

    /* Starts the first launch with the file (none when empty); after that launch ended, starts it again on
       the same folders (as a user's next start: its settings stay). */
    void start(const std::string &file)
    {
        started_ = std::chrono::steady_clock::now();
        first_ = launch(file, "/output.txt");
        exited_ = false;
        status_ = 0;
    }

    /* The first launch's process id (-1 before it started). */
    pid_t pid() const { return first_; }

    /* A second launch with the file: true once it handed the file over and ended within a minute. */
    bool handOver(const std::string &file)
    {
        const pid_t pid = launch(file, "/handover" + std::to_string(++handOvers_) + ".txt");
        int status = 0;
        if (!waitForEnd(pid, 60000, &status)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    /* Whether the first launch is still running. */
    bool running()
    {
        if (first_ <= 0 || exited_)
            return false;
        const pid_t r = waitpid(first_, &status_, WNOHANG);
        if (r == first_)
            reaped(); // its status kept for waitForExit: never signalled again
        return r == 0;
    }

    /* How the first launch stands, for the message of a failure: running, and for how long since it was
       started, with its threads' stacks when asked; or how it ended (its exit status, or the signal that
       ended it), and how long after its start the end was seen. */
    std::string launchState(bool withStacks = false)
    {
        if (first_ <= 0)
            return "the application was never started";
        const bool alive = running();
        const auto seconds = [](std::chrono::steady_clock::duration d) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(d).count());
            return std::string(text);
        };
        std::string state = "the first launch (pid " + std::to_string(first_) + ") ";
        if (alive) {
            state += "is still running " + seconds(std::chrono::steady_clock::now() - started_) +
                     " after its start";
            return withStacks ? state + "; " + kernelWaits() + threadStacks() : state;
        }
        state += WIFEXITED(status_) ? "ended with exit status " + std::to_string(WEXITSTATUS(status_))
                 : WIFSIGNALED(status_) ? "was ended by signal " + std::to_string(WTERMSIG(status_)) + " (" +
                                              strsignal(WTERMSIG(status_)) + ")"
                                        : "ended with wait status " + std::to_string(status_);
        if (WIFEXITED(status_) && WEXITSTATUS(status_) == 127)
            state += " (the status of a launch that could not be executed)";
        return state + ", seen " + seconds(ended_ - started_) + " after its start";
    }

    /* Waits a minute at most (or the milliseconds given) for the first launch to end by itself: its exit
       status, -1 when a signal ended it, -2 when it did not end (its threads' stacks are then in
       stacksAtTimeout() and it is killed). Once it ended (found by running() too), what it ended with. */
    int waitForExit(int timeoutMs = 60000)
    {
        if (exited_)
            return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
        int status = 0;
        if (!waitForEnd(first_, timeoutMs, &status)) {
            stacksAtTimeout_ = threadStacks();
            kill(first_, SIGKILL);
            waitpid(first_, &status_, 0);
            reaped();
            return -2;
        }
        status_ = status;
        reaped();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /* Asks the first launch to quit as a session manager does (SIGTERM); then as waitForExit. */
    int quit()
    {
        kill(first_, SIGTERM);
        return waitForExit();
    }
    std::string stacksAtTimeout() const { return stacksAtTimeout_; }

    /* Each thread of the first launch by its name, with its state and what the kernel has it wait in, from
       /proc: the clue that stays when no debugger can attach. */
    std::string kernelWaits() const
    {
        if (first_ <= 0 || exited_)
            return "";
        std::string text = "its threads in the kernel:\n";
        const std::string task = "/proc/" + std::to_string(first_) + "/task";
        std::error_code ec;
        for (const auto &t : std::filesystem::directory_iterator(task, ec)) {
            std::string name = readFile(t.path().string() + "/comm");
            if (!name.empty() && name.back() == '\n')
                name.pop_back();
            const std::string stat = readFile(t.path().string() + "/stat");
            const size_t close = stat.rfind(')');
            const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
            text += "  " + t.path().filename().string() + " " + name + ": " + state + " in " +
                    readFile(t.path().string() + "/wchan") + "\n";
        }
        return text;
    }

    /* Where each thread of the first launch is now, from a debugger attached for a moment: the clue when a
       window stays or a quit does not end (is the message thread stuck, or idle with work it never saw?). */
    std::string threadStacks() const
    {
        int out[2];
        if (first_ <= 0 || exited_ || pipe(out) != 0)
            return "(no stacks: no process or no pipe)";
        const std::string pid = std::to_string(first_);
        std::vector<const char *> argv{"gdb", "-nx", "-batch", "-p", pid.c_str(), "-ex", "set pagination off",
                                       "-ex", "thread apply all bt 30", nullptr};
        const pid_t gdb = fork();
        if (gdb == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            execvp(argv[0], const_cast<char *const *>(argv.data()));
            static const char missing[] = "(no stacks: gdb is not installed; scripts/setup.sh installs it)\n";
            [[maybe_unused]] ssize_t r = write(1, missing, sizeof missing - 1);
            _exit(127);
        }
        close(out[1]);
        // A minute at most: a debugger that never ends must not hold the test (and its report) with it.
        std::string text;
        char buf[4096];
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        bool finished = false;
        while (!finished) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end -
                                                                                   std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{out[0], POLLIN, 0};
            const int r = poll(&p, 1, (int)left.count());
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n > 0)
                text.append(buf, (size_t)n);
            else if (n == 0)
                finished = true;
            else if (errno != EINTR)
                break;
        }
        close(out[0]);
        if (gdb > 0) {
            if (!finished)
                kill(gdb, SIGKILL);
            waitpid(gdb, nullptr, 0);
        }
        if (!finished)
            text += "\n(the debugger gave no more within a minute: it was stopped)\n";
        return "the application's threads:\n" + text;
    }

    /* What the launches wrote, for failure messages. */
    std::string output() const
    {
        std::string text = "first launch:\n" + readFile(root_ + "/output.txt");
        for (int i = 1; i <= handOvers_; ++i)
            text += "\nlaunch " + std::to_string(i + 1) + ":\n" + readFile(root_ + "/handover" + std::to_string(i) + ".txt");
        return text;
    }

private:
    /* Waits for the process's end without polling (its pidfd becomes readable when it ends) and reaps it;
       false when it did not end in time. */
    static bool waitForEnd(pid_t pid, int timeoutMs, int *status)
    {
        const int fd = (int)syscall(SYS_pidfd_open, pid, 0);
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            int r;
            while ((r = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
            }
            close(fd);
            if (r == 0)
                return false;
        }
        return waitpid(pid, status, 0) == pid;
    }

    void reaped()
    {
        exited_ = true;
        ended_ = std::chrono::steady_clock::now();
    }

    pid_t launch(const std::string &file, const std::string &log)
    {
        std::string exe = PLIX_APP_PATH;
        std::vector<char *> argv{exe.data(), const_cast<char *>(file.c_str()), nullptr};
        if (file.empty())
            argv[1] = nullptr;
        std::vector<char *> envp;
        for (std::string &e : env_)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string logPath = root_ + log;
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            signal(SIGPIPE, SIG_DFL);
            // Where the ptrace scope is restricted, the debugger of a failure's stacks (a sibling, not an
            // ancestor) may still attach.
            prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }

    std::string root_;
    bool consoleAtStartup_ = false;
    bool tourAtStartup_ = false;
    std::vector<std::string> env_;
    std::string stacksAtTimeout_;
    pid_t first_ = -1;
    bool exited_ = false;
    int status_ = 0;   // the first launch's wait status once running() reaped it
    std::chrono::steady_clock::time_point started_, ended_;   // its start, and when its end was seen
    int handOvers_ = 0;
};

class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "the test needs a display";
        int ev = 0, err = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &ev, &err, &major, &minor)) << "the display has no XTest";
        // Windows shown and hidden, and the window manager's choice of the active window, go to the journal.
        activeAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask | PropertyChangeMask);
        began = std::chrono::steady_clock::now();
        // The windows of an application an earlier test ended stay on the server until it has taken in the
        // end of their connection: a look-up by title, a picture or a key would meet them.
        ASSERT_TRUE(noWindowsLeft());
    }
    void TearDown() override
    {
        if (HasFailure())
            std::printf("what the display saw (milliseconds since the test began):\n%s", journal.c_str());
        if (display)
            XCloseDisplay(display);
    }

    /* A line of the journal, stamped with the milliseconds since the test began. */
    void note(const std::string &line)
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              began).count();
        journal += "  " + std::to_string(ms) + " " + line + "\n";
    }

    /* A window for the journal: its id and the title of the nearest titled window around it (an ancestor, or
       the client a window manager's frame holds). */
    std::string describeWindow(Window w)
    {
        std::ostringstream out;
        out << "0x" << std::hex << w;
        std::string t = titleAround(w);
        if (t.empty()) {
            const std::string inside = titles(w);
            t = inside.empty() ? "" : inside.substr(2, inside.find('"', 2) - 2);
        }
        XWindowAttributes a;
        if (!t.empty())
            out << " \"" << t << "\"";
        else if (XGetWindowAttributes(display, w, &a) && a.override_redirect)
            out << " (popup " << a.width << "x" << a.height << ")";
        return out.str();
    }
    /* The title of the window or of its nearest titled ancestor; empty when none has one. */
    std::string titleAround(Window w)
    {
        std::string t;
        for (int depth = 0; w != 0 && w != PointerRoot && w != DefaultRootWindow(display) && t.empty() && depth < 32;
             depth++) {
            t = titleOf(w);
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(display, w, &root, &parent, &children, &n))
                break;
            if (children)
                XFree(children);
            w = parent;
        }
        return t;
    }
    std::string titleOf(Window w)
    {
        XTextProperty name{};
        std::string t;
        if (XGetWMName(display, w, &name) && name.value) {
            t.assign((const char *)name.value, name.nitems);
            XFree(name.value);
        }
        return t;
    }

    /* Journals an event of the display: a window shown or hidden, the active window changed, a window the
       keyboard went to or left (each window that held the keyboard is watched for that). */
    void noteEvent(const XEvent &e)
    {
        static const char *const modes[] = {"normal", "grab", "ungrab", "while grabbed"};
        switch (e.type) {
        case MapNotify:
            note("shown " + describeWindow(e.xmap.window) + placeOf(e.xmap.window));
            break;
        case ConfigureNotify:
            if (e.xconfigure.event == DefaultRootWindow(display))
                note("placed " + describeWindow(e.xconfigure.window) + " at " + std::to_string(e.xconfigure.x) +
                     "," + std::to_string(e.xconfigure.y) + " " + std::to_string(e.xconfigure.width) + "x" +
                     std::to_string(e.xconfigure.height));
            break;
        case UnmapNotify:
            note("hidden " + describeWindow(e.xunmap.window));
            break;
        case PropertyNotify:
            if (e.xproperty.atom == activeAtom)
                note("active: " + activeWindow());
            break;
        case FocusIn:
        case FocusOut:
            if (e.xfocus.detail != NotifyInferior && e.xfocus.detail != NotifyPointer)
                note(std::string(e.type == FocusIn ? "keyboard to " : "keyboard from ") + describeWindow(e.xfocus.window) +
                     " (" + modes[e.xfocus.mode & 3] + ")");
            break;
        default:
            break;
        }
    }
    /* Where a window is on the screen, as " at x,y wxh"; empty when the server no longer knows it. */
    std::string placeOf(Window w)
    {
        XWindowAttributes a;
        int x = 0, y = 0;
        Window child = 0;
        if (!XGetWindowAttributes(display, w, &a) ||
            !XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child))
            return {};
        return " at " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(a.width) + "x" +
               std::to_string(a.height);
    }
    /* The window manager's active window, described. */
    std::string activeWindow()
    {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char *data = nullptr;
        Window w = 0;
        if (XGetWindowProperty(display, DefaultRootWindow(display), activeAtom, 0, 1, False, XA_WINDOW, &type,
                               &format, &n, &after, &data) == Success && data) {
            if (n == 1 && format == 32)
                w = *(Window *)data;
            XFree(data);
        }
        return w ? describeWindow(w) : "none";
    }
    /* Journals where the keyboard is when that changed since last asked, and watches that window for the
       keyboard's leaving and coming back. */
    void noteKeyboard()
    {
        Window f = 0;
        int revert = 0;
        XGetInputFocus(display, &f, &revert);
        if (f == lastKeyboard)
            return;
        lastKeyboard = f;
        note("keyboard is with " + describeWindow(f));
        if (f != 0 && f != PointerRoot && !watched.count(f)) {
            watched.insert(f);
            XSelectInput(display, f, FocusChangeMask);
        }
    }

    /* Waits on the display's events (a tenth of a second at most each time) until the condition holds;
       false after a minute (or the seconds given) without it. */
    bool waitFor(const std::function<bool()> &condition, int seconds = 60)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        takeEvents();
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            const int fd = ConnectionNumber(display);
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval tv{0, 100000};
            select(fd + 1, &set, nullptr, nullptr, &tv);
            takeEvents();
        }
        return true;
    }
    /* Reads the display's events that came, into the journal. */
    void takeEvents()
    {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            noteEvent(e);
        }
        noteKeyboard();
    }

    /* Waits for the screen to show no application window; false with a failure naming those that stay. */
    bool noWindowsLeft()
    {
        const bool none = waitFor([&] { return clientWindows().empty(); });
        EXPECT_TRUE(none) << "windows stay on the screen:" << titles(DefaultRootWindow(display), true);
        return none;
    }

    /* The applications' shown top-level windows: those with a named class hint, straight under the root or in
       a window manager's frame there. */
    std::set<Window> clientWindows()
    {
        std::set<Window> out;
        std::function<void(Window, int)> walk = [&](Window at, int depth) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(display, at, &root, &parent, &children, &n))
                return;
            for (unsigned int i = 0; i < n; ++i) {
                XClassHint hint{};
                if (XGetClassHint(display, children[i], &hint)) {
                    // (the window manager's own window has a class hint, an empty one)
                    const bool named = (hint.res_name && *hint.res_name) || (hint.res_class && *hint.res_class);
                    if (named && viewable(children[i]))
                        out.insert(children[i]);
                    XFree(hint.res_name);
                    XFree(hint.res_class);
                } else if (depth < 2) {
                    walk(children[i], depth + 1);
                }
            }
            if (children)
                XFree(children);
        };
        walk(DefaultRootWindow(display), 0);
        return out;
    }

    Window findByTitle(Window w, const std::string &title)
    {
        XTextProperty name{};
        if (XGetWMName(display, w, &name) && name.value) {
            const bool match = title == std::string((const char *)name.value, name.nitems);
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
            found = findByTitle(children[i], title);
        if (children)
            XFree(children);
        return found;
    }

    bool viewable(Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
    }

    /* The names of the windows under w that have one (only those shown, when asked), depth first, each quoted after
       a space: for failure messages. */
    std::string titles(Window w, bool shownOnly = false)
    {
        std::string out;
        XTextProperty name{};
        if (XGetWMName(display, w, &name) && name.value) {
            if (name.nitems && (!shownOnly || viewable(w)))
                out += " \"" + std::string((const char *)name.value, name.nitems) + "\"";
            XFree(name.value);
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display, w, &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n; ++i)
                out += titles(children[i], shownOnly);
            if (children)
                XFree(children);
        }
        return out;
    }

    /* The window's picture; null when the server refused it. */
    XImage *picture(Window w)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, w, &a))
            return nullptr;
        return XGetImage(display, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    }

    /* The pointer as the server has it now: root position and button and modifier mask. */
    unsigned int serverPointer(int &x, int &y)
    {
        Window root = 0, child = 0;
        int wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
        return mask;
    }

    /* Each fake event is waited for until the server shows it: the server merges motions still queued, and
       the window manager's grab of a press freezes events until it lets them go, so without the wait the
       application may see a press before the pointer got there, or a key before its modifier. */
    bool movePointer(Window w, int x, int y)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
        XSync(display, False);
        note("pointer to " + std::to_string(rx) + "," + std::to_string(ry));
        return waitFor([&] {
            int px = 0, py = 0;
            serverPointer(px, py);
            return px == rx && py == ry;
        });
    }
    bool setButton(bool down)
    {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XSync(display, False);
        note(down ? "button down" : "button up");
        return waitFor([&] {
            int px = 0, py = 0;
            return ((serverPointer(px, py) & Button1Mask) != 0) == down;
        });
    }
    /* A double-click at (x, y) of window w: the pointer there, then two presses and releases sent together,
       so the server stamps them as one double-click. Sent one by one, each waited for, a loaded test process
       or window manager now and then left most of a second between the clicks: two single clicks. */
    ::testing::AssertionResult doubleClickAt(Window w, int x, int y)
    {
        if (!movePointer(w, x, y))
            return ::testing::AssertionFailure() << "the pointer never reached " << x << "," << y;
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        }
        XSync(display, False);
        note("double-click");
        if (!waitFor([&] {
                int px = 0, py = 0;
                return (serverPointer(px, py) & Button1Mask) == 0;
            }))
            return ::testing::AssertionFailure() << "the button never came up after a double-click at " << x << ","
                                                 << y;
        return ::testing::AssertionSuccess();
    }
    /* A press at (x0, y0) of window w, the pointer moved in steps to (x1, y1), and a release there. */
    ::testing::AssertionResult dragIn(Window w, int x0, int y0, int x1, int y1, int steps = 8)
    {
        if (!movePointer(w, x0, y0) || !setButton(true))
            return ::testing::AssertionFailure() << "no press at " << x0 << "," << y0;
        for (int i = 1; i <= steps; ++i)
            if (!movePointer(w, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps))
                return ::testing::AssertionFailure() << "the drag from " << x0 << "," << y0 << " stopped at step " << i;
        if (!setButton(false))
            return ::testing::AssertionFailure() << "no release at " << x1 << "," << y1;
        return ::testing::AssertionSuccess();
    }
    bool keyIsDown(KeyCode k)
    {
        char keys[32] = {};
        XQueryKeymap(display, keys);
        return (keys[k / 8] & (1 << (k % 8))) != 0;
    }
    bool setKey(KeyCode k, bool down)
    {
        XTestFakeKeyEvent(display, k, down ? True : False, CurrentTime);
        XSync(display, False);
        note(std::string(down ? "key down " : "key up ") + keyName(k));
        return waitFor([&] { return keyIsDown(k) == down; });
    }
    /* A key pressed and released at once (a modifier held is set with setKey); the journal notes the window
       holding the keyboard as it went. */
    void tapKey(KeySym sym)
    {
        const KeyCode k = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, k, True, CurrentTime);
        XTestFakeKeyEvent(display, k, False, CurrentTime);
        XSync(display, False);
        Window f = 0;
        int revert = 0;
        XGetInputFocus(display, &f, &revert);
        note("key " + keyName(k) + " with the keyboard at " + describeWindow(f));
    }
    std::string keyName(KeyCode k)
    {
        const char *name = XKeysymToString(XkbKeycodeToKeysym(display, k, 0, 0));
        return name ? name : "keycode " + std::to_string(k);
    }
    /* Ctrl with a letter key, each change waited for. */
    ::testing::AssertionResult ctrlKey(KeySym sym)
    {
        const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
        const KeyCode k = XKeysymToKeycode(display, sym);
        if (setKey(ctrl, true) && setKey(k, true) && setKey(k, false) && setKey(ctrl, false))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "a key never reached the server's state";
    }

    /* Whether the keyboard's focus is the window or one inside it. */
    bool focused(Window w)
    {
        Window f = 0;
        int revert = 0;
        XGetInputFocus(display, &f, &revert);
        while (f != 0 && f != PointerRoot && f != DefaultRootWindow(display)) {
            if (f == w)
                return true;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(display, f, &root, &parent, &children, &n))
                return false;
            if (children)
                XFree(children);
            f = parent;
        }
        return false;
    }

    /* The viewable override-redirect windows straight under the root wider than 40 and higher than minHeight:
       the popup menus (a menu of one row is some 23 high). */
    std::set<Window> popups(int minHeight = 40)
    {
        std::set<Window> out;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n))
            return out;
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
                a.override_redirect && a.width > 40 && a.height > minHeight)
                out.insert(children[i]);
        }
        if (children)
            XFree(children);
        return out;
    }

    /* The title of the window holding the keyboard (or of the nearest titled window around it), for failure
       messages: input that went astray went there. */
    std::string keyboardHolder()
    {
        Window f = 0;
        int revert = 0;
        XGetInputFocus(display, &f, &revert);
        const std::string t = titleAround(f);
        return t.empty() ? "no titled window" : "\"" + t + "\"";
    }

    /* The class hints (name/class) of a window and of the windows inside it, as " class a/b" each: what
       made a window a frame holds when it has no title. */
    std::string classesIn(Window w, int depth = 0)
    {
        std::string out;
        XClassHint hint{};
        if (XGetClassHint(display, w, &hint)) {
            out += std::string(" class ") + (hint.res_name ? hint.res_name : "") + "/" +
                   (hint.res_class ? hint.res_class : "");
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (depth < 8 && XQueryTree(display, w, &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n; ++i)
                out += classesIn(children[i], depth + 1);
            if (children)
                XFree(children);
        }
        return out;
    }

    /* The windows straight under the root (bottom first), with the titles and class hints inside each, for
       failure messages. */
    std::string describeTopWindows()
    {
        std::ostringstream out;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n))
            return "";
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a))
                out << "\n  window " << children[i] << ": " << a.width << "x" << a.height << " at " << a.x << ","
                    << a.y << (a.map_state == IsViewable ? " viewable" : "") << (a.override_redirect ? " popup" : "")
                    << titles(children[i]) << classesIn(children[i]);
        }
        if (children)
            XFree(children);
        return out.str();
    }

    /* Whether a window just shown has drawn itself: until it does, the server shows what was beneath it (the
       screen as it was, given as `before`), so most of its pixels differ from that once it has. */
    bool drawnOver(Window w, XImage *before)
    {
        XWindowAttributes a;
        int rx = 0, ry = 0;
        Window child = 0;
        if (!before || !XGetWindowAttributes(display, w, &a) ||
            !XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &rx, &ry, &child))
            return false;
        XImage *now = picture(w);
        if (!now)
            return false;
        long differing = 0, total = 0;
        for (int y = 0; y < now->height; ++y)
            for (int x = 0; x < now->width; ++x) {
                const int sx = rx + x, sy = ry + y;
                if (sx < 0 || sy < 0 || sx >= before->width || sy >= before->height)
                    continue;
                total++;
                if (XGetPixel(now, x, y) != XGetPixel(before, sx, sy))
                    differing++;
            }
        XDestroyImage(now);
        return total > 0 && differing * 2 > total;
    }

    /* A picture of a popup drawn whole: its text rows (in `rows`) stay the same from one picture to the
       next. The caller destroys it; null when the popup closed first. */
    XImage *settledMenu(Window popup, std::vector<std::pair<int, int>> &rows)
    {
        std::vector<std::pair<int, int>> previous;
        XImage *menu = nullptr;
        waitFor([&] {
            if (menu)
                XDestroyImage(menu);
            menu = picture(popup);
            if (!menu)
                return !viewable(popup);
            rows = menuRows(menu);
            const bool stable = !rows.empty() && rows == previous;
            previous = rows;
            return stable;
        });
        return menu;
    }

    /* Notes where a popup read (its picture `menu`) stands on the screen and its ground colour, for
       screenWithoutLastPopup. */
    void rememberPopup(Window popup, XImage *menu)
    {
        lastPopupGround = XGetPixel(menu, menu->width - 4, menu->height / 2);
        Window child = 0;
        XTranslateCoordinates(display, popup, DefaultRootWindow(display), 0, 0, &lastPopup.x, &lastPopup.y, &child);
        lastPopup.width = menu->width;
        lastPopup.height = menu->height;
    }

    /* How far each text row of a popup menu just shown stands out from the menu's ground (the most any of its
       pixels differs in brightness): a greyed row's text is faint. Read once the menu has drawn itself over
       `before` (the screen before it showed); empty when it never drew itself whole. The picture is kept
       under the name given. */
    std::vector<int> menuRowContrasts(Window popup, XImage *before, const std::string &shot)
    {
        std::vector<int> out;
        if (!waitFor([&] { return drawnOver(popup, before); }))
            return out;
        std::vector<std::pair<int, int>> rows;
        XImage *menu = settledMenu(popup, rows);
        if (!menu)
            return out;
        keepPicture(menu, shot);
        const long ground = luminance(XGetPixel(menu, menu->width - 4, menu->height / 2));
        for (auto r : rows) {
            int most = 0;
            for (int y = r.first; y <= r.second; ++y)
                for (int x = 4; x < menu->width / 2; ++x)
                    most = std::max(most, (int)std::abs(luminance(XGetPixel(menu, x, y)) - ground));
            out.push_back(most);
        }
        rememberPopup(popup, menu);
        XDestroyImage(menu);
        return out;
    }

    /* Chooses the row-th text row of a popup menu just shown, with the mouse, as a user does: the menu is
       read once it has drawn itself over `before` (the screen before it showed) and its rows stay put, the row
       is pressed once it shows itself highlighted and no sooner than 300 ms after the menu was first seen
       (`seen`; a menu ignores a release in its first quarter second). closedByItself tells a menu that closed
       before any row was pressed. Its picture is kept under the name `shot`. */
    ::testing::AssertionResult chooseRowOfPopup(Window popup, XImage *before, std::chrono::steady_clock::time_point seen,
                                                size_t row, const std::string &shot, bool &closedByItself)
    {
        closedByItself = false;
        if (!waitFor([&] { return drawnOver(popup, before); })) {
            if (XImage *img = picture(popup)) {
                keepPicture(img, shot);
                XDestroyImage(img);
            }
            keepPicture(before, "before_" + shot);
            return ::testing::AssertionFailure() << "the menu never drew itself (" << shot << ")" << describeTopWindows();
        }
        std::vector<std::pair<int, int>> rows;
        XImage *menu = settledMenu(popup, rows);
        closedByItself = !viewable(popup);
        if (!menu)
            return ::testing::AssertionFailure() << "no picture of the menu (" << shot << ")" << describeTopWindows();
        keepPicture(menu, shot);
        const int width = menu->width;
        rememberPopup(popup, menu);
        XDestroyImage(menu);
        if (rows.size() <= row)
            return ::testing::AssertionFailure() << "the menu shows " << rows.size() << " rows (" << shot << ")";
        // The menu follows the pointer on a timer: the row is chosen once it shows itself highlighted.
        const int y = (rows[row].first + rows[row].second) / 2;
        // (-1 when the server gave no picture.)
        auto edge = [&]() -> long {
            XImage *now = picture(popup);
            const long px = now ? (long)XGetPixel(now, width - 6, y) : -1;
            if (now)
                XDestroyImage(now);
            return px;
        };
        long plain = -1;
        if (!waitFor([&] { return (plain = edge()) != -1 || !viewable(popup); }) ||
            (closedByItself = !viewable(popup)))
            return ::testing::AssertionFailure() << "no picture of the menu's row (" << shot << ")";
        if (!movePointer(popup, width / 3, y))
            return ::testing::AssertionFailure() << "the pointer never reached the row (" << shot << ")";
        if (!waitFor([&] {
                const long now = edge();
                return (now != -1 && now != plain) || !viewable(popup);
            }) || (closedByItself = !viewable(popup)))
            return ::testing::AssertionFailure() << "the row under the pointer is not highlighted, or the menu "
                                                 << "closed (" << shot << ")";
        return clickMenuRowUnderPointer(popup, seen, shot);
    }

    /* Clicks the row under the pointer of a menu first seen at `seen`, no sooner than 300 ms after (a menu
       ignores a release in its first quarter second), and waits for the menu to close. */
    ::testing::AssertionResult clickMenuRowUnderPointer(Window popup, std::chrono::steady_clock::time_point seen,
                                                        const std::string &shot)
    {
        if (!waitFor([&] { return std::chrono::steady_clock::now() > seen + std::chrono::milliseconds(300); }))
            return ::testing::AssertionFailure() << "the clock stands still";
        if (!(setButton(true) && setButton(false)))
            return ::testing::AssertionFailure() << "the button never went down and up (" << shot << ")";
        if (!waitFor([&] { return !viewable(popup); }))
            return ::testing::AssertionFailure() << "the menu stays open (" << shot << ")";
        return ::testing::AssertionSuccess();
    }

    /* Whether the picture `img` of window w (the root for the screen) shows a trace of the popup chosen from
       last: a tenth or more of where the two meet in its ground colour. */
    bool lastPopupTraced(Window w, XImage *img)
    {
        int ox = 0, oy = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &ox, &oy, &child);
        const int x0 = std::max(lastPopup.x - ox, 0), y0 = std::max(lastPopup.y - oy, 0);
        const int x1 = std::min(lastPopup.x + lastPopup.width - ox, img->width);
        const int y1 = std::min(lastPopup.y + lastPopup.height - oy, img->height);
        long left = 0, total = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++total)
                if (XGetPixel(img, x, y) == lastPopupGround)
                    left++;
        return left * 10 > total;
    }

    /* The screen with no trace of the popup chosen from last: a menu closed leaves its picture behind until
       the window under it draws itself again, and a menu drawn over it in the same colours would hardly
       differ from it. The picture (the caller destroys it), or null when the trace stayed a minute. */
    XImage *screenWithoutLastPopup()
    {
        XImage *screen = nullptr;
        const bool clean = waitFor([&] {
            if (screen)
                XDestroyImage(screen);
            screen = picture(DefaultRootWindow(display));
            return screen && !lastPopupTraced(DefaultRootWindow(display), screen);
        });
        if (!clean && screen) {
            XDestroyImage(screen);
            screen = nullptr;
        }
        return screen;
    }

    /* Waits for the window titled `title` to be shown: the window, or 0 after a minute without it. */
    Window shownWindow(const std::string &title)
    {
        Window w = 0;
        if (!waitFor([&] {
                w = findByTitle(DefaultRootWindow(display), title);
                return w != 0 && viewable(w);
            }))
            return 0;
        return w;
    }

    /* Waits for a window of the launch whose title begins with `prefix` to be shown (its title in `title`, the
       window in `shown` when given). Fails at once when the launch ended meanwhile, and after a minute; the
       failure says how the launch stands (its threads' stacks while it still runs) and what it wrote. */
    ::testing::AssertionResult launchShows(AppSession &app, const std::string &prefix, std::string &title,
                                           Window *shown = nullptr)
    {
        Window found = 0;
        bool ended = false;
        waitFor([&] {
            found = findTitled(DefaultRootWindow(display), prefix, title);
            ended = found == 0 && !app.running();
            return found != 0 || ended;
        });
        if (shown)
            *shown = found;
        if (found)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no window titled \"" << prefix << "...\" " << (ended ? "came before the launch ended" : "within a minute")
               << ": " << app.launchState(true) << "\nthe screen's windows:" << titles(DefaultRootWindow(display), true)
               << "\nthe application wrote:\n" << app.output();
    }

    /* Starts the application on a copy of the fixture patcher `name` (its own folder's) and waits for its
       window: the window, or 0 after a minute without it. */
    Window startOnFixture(AppSession &app, const std::string &name)
    {
        const std::string file = app.root() + "/" + name + ".plixpat";
        std::filesystem::copy_file(kFixtures + "/" + name + ".plixpat", file);
        app.start(file);
        return shownWindow(name);
    }

    /* The first viewable window under under whose title begins with prefix (its title in title); 0: none. */
    Window findTitled(Window under, const std::string &prefix, std::string &title)
    {
        XTextProperty name{};
        if (XGetWMName(display, under, &name) && name.value) {
            const std::string t((const char *)name.value, name.nitems);
            XFree(name.value);
            if (t.rfind(prefix, 0) == 0 && viewable(under)) {
                title = t;
                return under;
            }
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, under, &root, &parent, &children, &n))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < n && !found; ++i)
            found = findTitled(children[i], prefix, title);
        if (children)
            XFree(children);
        return found;
    }

    /* Waits for the boxes of window w to be drawn, told by the contrast across (x0, y0)-(x1, y1) below the
       canvas's top; the top and (when asked) the canvas's colour before any edit are read from the same
       picture, kept under `shot` when named. */
    bool boxesDrawn(Window w, int x0, int y0, int x1, int y1, int &top, unsigned long *lockedColour = nullptr,
                    const std::string &shot = "")
    {
        return waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            top = pictureCanvasTop(img);
            if (top >= 0 && lockedColour)
                *lockedColour = XGetPixel(img, 300, top + 60);
            const bool drawn = top >= 0 && pictureContrast(img, x0, top + y0, x1, top + y1) >= 60;
            if (!shot.empty())
                keepPicture(img, shot);
            XDestroyImage(img);
            return drawn;
        });
    }

    /* How many windows titled `title` are shown. */
    int shownCount(const std::string &title, Window under = 0)
    {
        if (under == 0)
            under = DefaultRootWindow(display);
        int n = 0;
        XTextProperty name{};
        if (XGetWMName(display, under, &name) && name.value) {
            if (title == std::string((const char *)name.value, name.nitems) && viewable(under))
                n++;
            XFree(name.value);
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, under, &root, &parent, &children, &count))
            return n;
        for (unsigned int i = 0; i < count; ++i)
            n += shownCount(title, children[i]);
        if (children)
            XFree(children);
        return n;
    }

    /* Hands the fixture patcher `name` over to the running application and waits for the window it opens (one
       more window titled `name` shown) and for that window to hold the keyboard: the manager activates a new
       window a little after showing it, and an activation that came later would take the keyboard from the
       window the test goes on typing into (a box being typed there ends its edit). */
    ::testing::AssertionResult handedOverAndShown(AppSession &app, const std::string &name)
    {
        const int before = shownCount(name);
        if (!app.handOver(kFixtures + "/" + name + ".plixpat"))
            return ::testing::AssertionFailure() << "the patcher " << name << " was not handed over; the application "
                                                 << "wrote:\n" << app.output();
        if (!waitFor([&] { return shownCount(name) > before; }))
            return ::testing::AssertionFailure() << "the window of the patcher " << name << " handed over never "
                                                 << "showed; the application wrote:\n" << app.output();
        if (!waitFor([&] { return keyboardHolder() == "\"" + name + "\""; }))
            return ::testing::AssertionFailure() << "the window of the patcher " << name << " handed over never "
                                                 << "held the keyboard (it is with " << keyboardHolder()
                                                 << "); the application wrote:\n" << app.output();
        return ::testing::AssertionSuccess();
    }

    /* Unlocks the patcher shown in window w with a patcher handed over to the running application that asks
       its view to unlock, and waits for the canvas (below `top`) to leave the colour it had locked and for the
       handed-over patcher's own window. */
    ::testing::AssertionResult unlockedByHandOver(AppSession &app, Window w, int top, unsigned long lockedColour)
    {
        if (::testing::AssertionResult shown = handedOverAndShown(app, "cord_drag_unlock"); !shown)
            return shown;
        if (!waitFor([&] {
                XImage *img = picture(w);
                if (!img)
                    return false;
                const bool unlocked = XGetPixel(img, 300, top + 60) != lockedColour;
                XDestroyImage(img);
                return unlocked;
            }))
            return ::testing::AssertionFailure() << "the canvas never took its editing colour; the application "
                                                 << "wrote:\n" << app.output();
        return ::testing::AssertionSuccess();
    }

    bool click(Window w, int x, int y) { return movePointer(w, x, y) && setButton(true) && setButton(false); }
    /* A key with the modifiers held, each waited for down and up; false when one did not go. */
    bool press(KeySym sym, bool ctrl = false, bool shift = false)
    {
        const KeyCode c = XKeysymToKeycode(display, XK_Control_L), s = XKeysymToKeycode(display, XK_Shift_L);
        const KeyCode k = XKeysymToKeycode(display, sym);
        if (k == 0 || (ctrl && !setKey(c, true)) || (shift && !setKey(s, true)))
            return false;
        const bool pressed = setKey(k, true) && setKey(k, false);
        return pressed && (!shift || setKey(s, false)) && (!ctrl || setKey(c, false));
    }
    /* Text typed key by key, with Shift where the keyboard's plain level does not give the character. */
    bool typeKeys(const std::string &text)
    {
        for (char ch : text) {
            const KeySym sym = ch == ' ' ? XK_space : (KeySym)(unsigned char)ch;
            const KeyCode k = XKeysymToKeycode(display, sym);
            if (k == 0 || !press(sym, false, XkbKeycodeToKeysym(display, k, 0, 0) != sym))
                return false;
        }
        return true;
    }

    /* The canvas's colour in an empty place away from the boxes (below the bar `top` high, `x` from the left);
       0 when the server gave no picture for a minute (it refuses one while the window's size changes). */
    unsigned long canvasColour(Window w, int top, int x = 300)
    {
        XImage *img = nullptr;
        if (!waitFor([&] { return (img = picture(w)) != nullptr; }))
            return 0;
        const unsigned long px = XGetPixel(img, x, top + 60);
        XDestroyImage(img);
        return px;
    }

    /* The titles of a window's menu bar (in its picture) as runs of columns with text, left to right. */
    std::vector<std::pair<int, int>> menuTitles(XImage *img, int barHeight)
    {
        const unsigned long ground = XGetPixel(img, 1, 1);
        std::vector<bool> marked((size_t)img->width, false);
        for (int x = 0; x < img->width - 6; ++x)
            for (int y = 2; y < barHeight - 2; ++y)
                if (std::abs(luminance(XGetPixel(img, x, y)) - luminance(ground)) > 25)
                    marked[(size_t)x] = true;
        return runs(marked, 6);
    }

    /* Opens the index-th menu of a window's bar with a click, as a user does, once the bar is at rest (a
       title it flashes for a shortcut, or the one of a menu just closed until the bar hears of it, is drawn
       highlighted, and a press on the bar then opens nothing) and the window holds the keyboard. The popup,
       with `screen` the screen as it was before (a menu just shown shows this until it has drawn itself; the
       caller destroys it); or 0 with the reason in `why` and `screen` null. The picture of the bar is kept
       under the name `barShot` when one is given. */
    Window openMenu(Window w, int barHeight, size_t index, XImage *&screen, std::string &why,
                    const std::string &barShot = "")
    {
        screen = nullptr;
        const std::string kept = barShot.empty() ? "" : " (" + barShot + ")";
        std::vector<std::pair<int, int>> titles;
        const bool atRest = waitFor([&] {
            XImage *img = picture(w);
            if (!img)
                return false;
            titles = menuTitles(img, barHeight);
            if (!barShot.empty())
                keepPicture(img, barShot);
            const long ground = luminance(XGetPixel(img, 1, 1));
            bool plain = titles.size() > index;
            for (size_t i = 0; plain && i <= index; ++i)
                plain = std::abs(luminance(XGetPixel(img, std::max(titles[i].first - 4, 0), 3)) - ground) < 10;
            XDestroyImage(img);
            return plain;
        });
        if (!atRest) {
            why = "the menu bar shows " + std::to_string(titles.size()) + " titles, or stays highlighted" + kept;
            return 0;
        }
        if (!waitFor([&] { return focused(w); })) {
            why = "the window never held the keyboard";
            return 0;
        }
        const std::set<Window> before = popups();
        screen = screenWithoutLastPopup();
        if (!screen) {
            why = "the menu closed before stays on the screen";
            return 0;
        }
        Window popup = 0;
        const bool up = click(w, (titles[index].first + titles[index].second) / 2, barHeight / 2) && waitFor([&] {
            for (Window p : popups())
                if (!before.count(p))
                    popup = p;
            return popup != 0;
        });
        if (!up) {
            why = "no menu opened" + describeTopWindows();
            XDestroyImage(screen);
            screen = nullptr;
            return 0;
        }
        return popup;
    }

    /* Opens the menu whose title is the index-th of the window's bar with a click and chooses its row-th
       text row with another, as a user does: the menu is read once it has drawn itself, the row pressed once
       it shows itself highlighted. The picture of the open menu is kept under the name `shot`, that of the bar
       under `barShot`. With `marks`, it first gets, for each text row of the menu, whether a check mark stands
       left of the row's text. */
    ::testing::AssertionResult chooseFromMenu(Window w, int barHeight, size_t index, size_t row,
                                              const std::string &shot, std::vector<bool> *marks = nullptr,
                                              const std::string &barShot = "app_menu_bar.ppm")
    {
        // A menu stays open until a row is chosen, whatever the load: one that closes by itself is a fault.
        bool closedByItself = false;
        XImage *screen = nullptr;
        std::string why;
        const Window popup = openMenu(w, barHeight, index, screen, why, barShot);
        if (!popup)
            return ::testing::AssertionFailure() << why;
        // The menu ignores a release less than a quarter of a second after it was made (before it was shown):
        // the row is pressed no sooner than that after the menu was first seen, on the monotonic clock the
        // application reads too.
        const auto seen = std::chrono::steady_clock::now();
        ::testing::AssertionResult chosen = ::testing::AssertionSuccess();
        if (marks)
            chosen = checkMarks(popup, screen, *marks, "marks_" + shot);
        if (chosen)
            chosen = chooseRowOfPopup(popup, screen, seen, row, shot, closedByItself);
        XDestroyImage(screen);
        if (!chosen && closedByItself)
            return ::testing::AssertionFailure() << chosen.message() << "; the menu closed by itself";
        return chosen;
    }

    /* For each text row of a popup menu just shown (read once it has drawn itself over `before`), whether a
       check mark stands in the margin left of the row's text. The picture is kept under the name given. */
    ::testing::AssertionResult checkMarks(Window popup, XImage *before, std::vector<bool> &marks,
                                          const std::string &shot)
    {
        marks.clear();
        if (!waitFor([&] { return drawnOver(popup, before); }))
            return ::testing::AssertionFailure() << "the menu never drew itself (" << shot << ")";
        std::vector<std::pair<int, int>> rows;
        XImage *menu = settledMenu(popup, rows);
        if (!menu)
            return ::testing::AssertionFailure() << "the menu closed before it was read (" << shot << ")";
        keepPicture(menu, shot);
        // The mark's margin: the rows' text starts some 20 pixels in, right of it.
        for (auto r : rows)
            marks.push_back(pictureContrast(menu, 3, r.first, 15, r.second) >= 60);
        XDestroyImage(menu);
        return ::testing::AssertionSuccess();
    }

    Display *display = nullptr;
    // The journal of what the display saw, printed when the test fails: the test's own input, windows
    // shown and hidden, the active window, and where the keyboard went (which window took typed keys).
    std::string journal;
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    Atom activeAtom = 0;
    Window lastKeyboard = 0;
    std::set<Window> watched;   // the windows watched for the keyboard's coming and going
    // The place of the popup chosen from last (on the screen) and its ground colour.
    struct {
        int x = 0, y = 0, width = 0, height = 0;
    } lastPopup;
    unsigned long lastPopupGround = 0;
};

/* The fixture patcher "keys_edit" ("t b" at 40 40, "print edited" at 220 100, a cord), or another with "t b"
   at 40 40 and the same "receive plixtest_cordsave" into "thispatcher", open in the running application and
   unlocked, with the input steps the editing tests share: each input event is waited for
   until the server shows it. */
class KeysEditWindowTest : public AppWindowTest {
protected:
    void open(const std::string &fixture = "keys_edit")
    {
        file = app.root() + "/" + fixture + ".plixpat";
        std::filesystem::copy_file(kFixtures + "/" + fixture + ".plixpat", file);
        app.start(file);
        w = shownWindow(fixture);
        ASSERT_NE(w, 0u) << "no window titled after the file: " << app.launchState(true)
                         << "\nthe application wrote:\n" << app.output();
        ASSERT_TRUE(boxesDrawn(w, 40, 40, 56, 45, top))
            << "the boxes are not drawn; the application wrote:\n" << app.output();
        // A patcher opens locked; its view is unlocked by a patcher handed over whose loadbang sends "view
        // locked 0" to this one. The canvas then takes its editing colour (the fixture's is its own): the
        // input waits for it, or it would land on the locked view.
        unsigned long lockedColour = 0;
        {
            // (The server refuses a picture of a window while its size changes: asked again.)
            XImage *img = nullptr;
            ASSERT_TRUE(waitFor([&] { return (img = picture(w)) != nullptr; }));
            lockedColour = XGetPixel(img, 300, top + 60);
            XDestroyImage(img);
        }
        ASSERT_TRUE(unlockedByHandOver(app, w, top, lockedColour));
    }
    /* Saves until the file is the fixture (a save handed over may overtake input not yet read). */
    bool savedAs(const char *fixture)
    {
        const std::string expected = normalised(kFixtures + "/" + fixture);
        return waitFor([&] {
            if (!app.handOver(kFixtures + "/cord_drag_save.plixpat"))
                return false;
            return normalised(file) == expected;
        });
    }
    void pointerTo(int x, int y) { ASSERT_TRUE(movePointer(w, x, top + y)) << "the pointer never reached " << x << "," << y; }
    void button(bool down) { ASSERT_TRUE(setButton(down)) << "the button never went " << (down ? "down" : "up"); }
    void modifier(KeySym sym, bool down)
    {
        ASSERT_TRUE(setKey(XKeysymToKeycode(display, sym), down)) << "the modifier never went " << (down ? "down" : "up");
    }

    AppSession app;
    std::string file;
    Window w = 0;
    int top = -1;
};

} // namespace plix_app_test
