// The built application on screen, end to end: started on a fixture patcher with a display and a window
// manager, it opens the patcher in a window titled after the file, as large as the file's rectangle, with
// the boxes drawn where the file puts them; closing the window from the window manager takes it away and the
// application keeps running until it is asked to quit. The screenshot is kept in the build tree.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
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

namespace {

const std::string kFixture = std::string(PLIX_TEST_APP_FIXTURES) + "/window_boxes.plixpat";

/* The application with folders of its own; killed if a test leaves it running. */
class RunningApp {
public:
    explicit RunningApp(const std::string &file)
    {
        char pattern[] = "/tmp/plix-window-test-XXXXXX";
        root_ = mkdtemp(pattern) ? pattern : "";
        std::filesystem::create_directories(root_ + "/run");
        std::filesystem::create_directories(root_ + "/config");
        chmod((root_ + "/run").c_str(), 0700);
        std::vector<std::string> env;
        for (char **e = environ; *e; e++) {
            const std::string v = *e;
            const std::string key = v.substr(0, v.find('='));
            if (key != "XDG_RUNTIME_DIR" && key != "XDG_CONFIG_HOME")
                env.push_back(v);
        }
        env.push_back("XDG_RUNTIME_DIR=" + root_ + "/run");
        env.push_back("XDG_CONFIG_HOME=" + root_ + "/config");
        std::string exe = PLIX_APP_PATH;
        std::vector<char *> argv{exe.data(), const_cast<char *>(file.c_str()), nullptr};
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string logPath = root_ + "/output.txt";
        pid_ = fork();
        if (pid_ == 0) {
            const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(log, 1);
            dup2(log, 2);
            signal(SIGPIPE, SIG_DFL);
            // Where the ptrace scope is restricted, the debugger of a failure's stacks (a sibling, not an
            // ancestor) may still attach.
            prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~RunningApp()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    /* What the application wrote (standard output and error), for failure messages. */
    std::string output() const
    {
        std::string text;
        if (FILE *f = std::fopen((root_ + "/output.txt").c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }
    bool running()
    {
        return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
    }
    /* Asks the application to quit as a session manager does (SIGTERM) and waits a minute at most for it to
       end. Its exit status; -1 when a signal ended it, -2 when it did not end (then the stacks of its threads
       are in stacksAtTimeout() and it is killed). */
    int quit()
    {
        kill(pid_, SIGTERM);
        int status = 0;
        if (!waitForExit(60000, &status)) {
            stacksAtTimeout_ = threadStacks();
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            exited_ = true;
            return -2;
        }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string stacksAtTimeout() const { return stacksAtTimeout_; }

    /* Where each of the application's threads is now, from a debugger attached for a moment: the clue when a
       window stays or a quit does not end (is the message thread stuck, or idle with work it never saw?). */
    std::string threadStacks() const
    {
        int out[2];
        if (pid_ <= 0 || pipe(out) != 0)
            return "(no stacks: no process or no pipe)";
        const std::string pid = std::to_string(pid_);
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
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0)
            text.append(buf, (size_t)n);
        close(out[0]);
        if (gdb > 0)
            waitpid(gdb, nullptr, 0);
        return "the application's threads:\n" + text;
    }

private:
    /* Waits for the process's end without polling (its pidfd becomes readable when it ends). */
    bool waitForExit(int timeoutMs, int *status)
    {
        const int fd = (int)syscall(SYS_pidfd_open, pid_, 0);
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            int r;
            while ((r = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
            }
            close(fd);
            if (r == 0)
                return false;
        }
        return waitpid(pid_, status, 0) == pid_;
    }

    std::string root_;
    std::string stacksAtTimeout_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

class GuiAppWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application's windows come and go under the test: asking about one just gone is no failure.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "the test needs a display";
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    /* Waits for the display's next event (or a tenth of a second), then asks again; false when a minute
       passed without the condition: a failure, not a measurement. */
    bool waitFor(const std::function<bool()> &condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            const int fd = ConnectionNumber(display);
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval tv{0, 100000};
            select(fd + 1, &set, nullptr, nullptr, &tv);
            while (XPending(display)) {
                XEvent e;
                XNextEvent(display, &e);
            }
        }
        return true;
    }

    /* The client window of that title, searched depth first under the root; 0 when none. */
    Window findByTitle(Window w, const std::string &title)
    {
        // The name may be in any encoding the client chose (the library writes UTF-8): compared as bytes.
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

    Display *display = nullptr;
};

int luminance(unsigned long pixel)
{
    return (int)(((pixel >> 16) & 0xff) * 3 + ((pixel >> 8) & 0xff) * 6 + (pixel & 0xff)) / 10;
}

/* The darkest pixel of a small area against the lightest, within the image. */
int contrast(XImage *img, int x0, int y0, int x1, int y1)
{
    int lo = 255, hi = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (x < 0 || y < 0 || x >= img->width || y >= img->height)
                continue;
            const int l = luminance(XGetPixel(img, x, y));
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    return hi - lo;
}

void savePpm(XImage *img, const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "wb");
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

TEST_F(GuiAppWindow, APatcherFileOpensInAWindowWithItsBoxesDrawnAndTheWindowCloses)
{
    RunningApp app(kFixture);
    Window w = 0;
    ASSERT_TRUE(waitFor([&] {
        w = findByTitle(DefaultRootWindow(display), "window_boxes");
        return w != 0 && viewable(w);
    })) << "no window titled after the file; the application wrote:\n" << app.output() << "\n" << app.threadStacks();

    // As large as the file's rectangle. The window is first mapped at that size and then briefly made a
    // pixel wider and back when its size limits are sent to the window manager (PlixTopLevelWindow's
    // pushSizeHints): the size is read once that is over.
    XWindowAttributes a;
    waitFor([&] { return XGetWindowAttributes(display, w, &a) && a.width == 420 && a.height == 300; });
    ASSERT_TRUE(XGetWindowAttributes(display, w, &a));
    EXPECT_EQ(a.width, 420);
    EXPECT_EQ(a.height, 300);

    // Each box's inlet shows where the file puts the box; the empty canvas between the boxes is plain. The
    // canvas starts below what the window shows above it (its top edge is the first row of canvas colour).
    struct Box {
        int x, y;
    } boxes[] = {{40, 40}, {220, 180}};
    XImage *img = nullptr;
    int top = -1;
    const bool drawn = waitFor([&] {
        if (img)
            XDestroyImage(img);
        img = nullptr;
        // Taken at the window's size now: asked for a larger area than the window has, the server refuses.
        if (!XGetWindowAttributes(display, w, &a))
            return false;
        img = XGetImage(display, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
        if (!img)
            return false;
        const unsigned long canvasColour = XGetPixel(img, a.width / 2, a.height - 2);
        top = -1;
        // The first row that is canvas at its middle and at its left edge: the menu bar above it has light
        // text on a darker ground, so one column alone could take a letter of a menu title for the canvas.
        for (int y = 0; y < a.height && top < 0; ++y)
            if (XGetPixel(img, a.width / 2, y) == canvasColour && XGetPixel(img, 2, y) == canvasColour)
                top = y;
        if (top < 0)
            return false;
        for (const Box &b : boxes)
            if (contrast(img, b.x, top + b.y, b.x + 16, top + b.y + 5) < 60)
                return false;
        return true;
    });
    ASSERT_NE(img, nullptr);
    std::filesystem::create_directories(PLIX_TEST_SHOT_DIR);
    savePpm(img, std::string(PLIX_TEST_SHOT_DIR) + "/app_window_boxes.ppm");
    EXPECT_TRUE(drawn) << "the boxes are not drawn at their places (picture: app_window_boxes.ppm)";
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 60) << "the canvas starts too low";
    EXPECT_LT(contrast(img, 300, top + 40, 380, top + 80), 20) << "the empty canvas is not plain";
    // Nothing is drawn where no box or cord is: a box moved by the canvas's offset would show here.
    EXPECT_LT(contrast(img, 40, top + 200, 56, top + 205), 20);
    // The cord runs from the first box's outlet down to the second box's inlet: it crosses the column
    // halfway between them, and only in its middle rows.
    EXPECT_GE(contrast(img, 140, top + 90, 142, top + 150), 60) << "the cord is not drawn";
    EXPECT_LT(contrast(img, 140, top + 160, 142, top + 200), 20);
    XDestroyImage(img);

    // Closed from the window manager: the window goes, the application stays until asked to quit.
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)del;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &e);
    XFlush(display);
    const bool gone =
        waitFor([&] { return findByTitle(DefaultRootWindow(display), "window_boxes") == 0 || !viewable(w); });
    // (What is streamed after a check is worked out only when the check fails.)
    EXPECT_TRUE(gone) << "the window stays after the window manager's close; the application wrote:\n"
                      << app.output() << "\n" << app.threadStacks();
    EXPECT_TRUE(app.running());
    const int status = app.quit();
    EXPECT_EQ(status, 0) << "the application did not quit cleanly on SIGTERM (-1: a signal ended it, -2: it "
                            "did not end in a minute); it wrote:\n"
                         << app.output() << "\n" << app.stacksAtTimeout();
}

} // namespace
