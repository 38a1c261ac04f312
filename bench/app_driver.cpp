// Drives the built application on a patcher file and prints what each step took, one "key value" line each,
// for bench/app_bench.sh. Every wait is on something the application answers, never on a sleep: a posted
// line, the window's pixels after a paint the DAMAGE extension reports, or a probe (see below). Input is real
// (XTest) and each wait is bounded (APP_DRIVER_TIMEOUT seconds, default 600); a wait that runs out ends the run
// with status 1 and says which.
//   app_driver headless <application> <patcher> <adders>
//   app_driver screen <application> <patcher> <adders> [picture.ppm]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0, Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t - t0).count();
}

int timeoutSeconds()
{
    const char *s = std::getenv("APP_DRIVER_TIMEOUT");
    const int n = s ? std::atoi(s) : 0;
    return n > 0 ? n : 600;
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "app_driver: %s\n", what.c_str());
    std::exit(1);
}

/* The application as a child process: its standard output and error read by a thread of ours, which notes
   when the chain's count was posted. */
class App {
public:
    App(const std::string &exe, const std::string &file, long adders, bool display)
        : wanted_("chain: " + std::to_string(adders))
    {
        char pattern[] = "/tmp/plix-app-bench-XXXXXX";
        if (!mkdtemp(pattern))
            fail("cannot make a temporary folder");
        root_ = pattern;
        // Folders of its own: a running instance elsewhere must not be handed the file.
        const std::string run = root_ + "/run", config = root_ + "/config";
        mkdir(run.c_str(), 0700);
        mkdir(config.c_str(), 0700);
        // The console window stays shut at start-up: while it shows, posts no longer reach the standard output,
        // where the chain's count is read, and its window is not what is measured. Nor does the start-up tour
        // show, whose window would cover the patcher's.
        {
            std::error_code ec;
            const std::string settings = config + "/Norvane/Plix/Settings";
            std::filesystem::create_directories(settings, ec);
            std::ofstream prefs(settings + "/plixpreferences.plixpref");
            prefs << "{ \"preferences\" : { \"plixatstartup\" : 0, \"startuptour\" : 0 } }\n";
            if (ec || !prefs.flush())
                fail("cannot write the preferences in " + settings);
        }
        // The data folder is shared with every other run (a fresh one would make the launch do its first-run
        // work): a recovery record there makes the launch show an alert over the patcher, so none may be there,
        // and the one a killed run leaves is removed with it.
        const char *dataHome = std::getenv("XDG_DATA_HOME");
        const char *home = std::getenv("HOME");
        if (dataHome && *dataHome)
            record_ = std::string(dataHome) + "/Norvane/Plix/workspace.json";
        else if (home && *home)
            record_ = std::string(home) + "/.local/share/Norvane/Plix/workspace.json";
        if (!record_.empty() && std::filesystem::exists(record_))
            fail("a recovery record is left in " + record_ +
                 " (the launch would show an alert over the patcher): remove it first");
        for (char **e = environ; *e; e++) {
            const std::string v = *e;
            const std::string key = v.substr(0, v.find('='));
            if (key == "XDG_RUNTIME_DIR" || key == "XDG_CONFIG_HOME" ||
                (!display && (key == "DISPLAY" || key == "WAYLAND_DISPLAY")))
                continue;
            env_.push_back(v);
        }
        env_.push_back("XDG_RUNTIME_DIR=" + run);
        env_.push_back("XDG_CONFIG_HOME=" + config);

        int out[2];
        if (pipe(out) != 0)
            fail("no pipe");
        std::vector<char *> argv{const_cast<char *>(exe.c_str()), const_cast<char *>(file.c_str()), nullptr};
        std::vector<char *> envp;
        for (std::string &e : env_)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        start_ = Clock::now();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        if (pid_ < 0)
            fail("cannot start the application");
        reader_ = std::thread([this, fd = out[0]] { readOutput(fd); });
    }

    ~App()
    {
        const bool killed = pid_ > 0;
        stop(false);
        if (killed && !record_.empty()) {
            std::error_code ec;
            std::filesystem::remove(record_, ec);
        }
        if (reader_.joinable())
            reader_.join();
        std::string cmd = "rm -rf '" + root_ + "'";
        [[maybe_unused]] int r = std::system(cmd.c_str());
    }

    Clock::time_point started() const { return start_; }

    /* Waits for the chain's count on the application's output; false when it did not come in time or the
       application ended first. */
    bool waitForChain()
    {
        std::unique_lock<std::mutex> held(lock_);
        return posted_.wait_until(held, Clock::now() + std::chrono::seconds(timeoutSeconds()),
                                  [this] { return chainSeen_ || ended_; }) &&
               chainSeen_;
    }
    /* When the count was posted (valid once waitForChain or chainPosted said so). */
    bool chainPosted()
    {
        std::lock_guard<std::mutex> held(lock_);
        return chainSeen_;
    }
    Clock::time_point chainAt()
    {
        std::lock_guard<std::mutex> held(lock_);
        return chainAt_;
    }

    /* The process's peak resident size (VmHWM) in kilobytes; -1 when it cannot be read. */
    long peakKb() const
    {
        FILE *f = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
        if (!f)
            return -1;
        char line[256];
        long kb = -1;
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                kb = std::atol(line + 6);
        std::fclose(f);
        return kb;
    }

    /* Asks it to quit (SIGTERM) and waits; an application that does not end within a minute is killed. Returns
       the milliseconds quitting took, or -1 when it had to be killed. With ask false it is killed at once. */
    double stop(bool ask = true)
    {
        if (pid_ <= 0)
            return 0;
        const Clock::time_point t0 = Clock::now();
        kill(pid_, ask ? SIGTERM : SIGKILL);
        const bool ended = waitEnd(60000);
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        return ended ? msSince(t0, Clock::now()) : -1;
    }

    /* The last lines it wrote, for messages. */
    std::string tail()
    {
        std::lock_guard<std::mutex> held(lock_);
        return output_.size() > 2000 ? output_.substr(output_.size() - 2000) : output_;
    }

private:
    bool waitEnd(int ms)
    {
        const int fd = (int)syscall(SYS_pidfd_open, pid_, 0);
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            int r;
            while ((r = poll(&p, 1, ms)) < 0 && errno == EINTR) {
            }
            close(fd);
            if (r == 0)
                return false;
        }
        return waitpid(pid_, nullptr, 0) == pid_;
    }

    void readOutput(int fd)
    {
        std::string line;
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) {
            const Clock::time_point now = Clock::now();
            std::lock_guard<std::mutex> held(lock_);
            output_.append(buf, (size_t)n);
            if (output_.size() > 1 << 20)
                output_.erase(0, output_.size() - (1 << 16));
            for (ssize_t i = 0; i < n; i++) {
                if (buf[i] != '\n') {
                    line.push_back(buf[i]);
                    continue;
                }
                if (!chainSeen_ && line.find(wanted_) != std::string::npos &&
                    line.size() == line.find(wanted_) + wanted_.size()) {
                    chainSeen_ = true;
                    chainAt_ = now;
                    posted_.notify_all();
                }
                line.clear();
            }
        }
        close(fd);
        std::lock_guard<std::mutex> held(lock_);
        ended_ = true;
        posted_.notify_all();
    }

    const std::string wanted_;
    std::string root_;
    std::string record_;   // the shared data folder's recovery record, which a killed run leaves
    std::vector<std::string> env_;
    pid_t pid_ = -1;
    Clock::time_point start_;
    std::thread reader_;
    std::mutex lock_;
    std::condition_variable posted_;
    std::string output_;
    bool chainSeen_ = false, ended_ = false;
    Clock::time_point chainAt_;
};

int headless(const std::string &exe, const std::string &file, long adders)
{
    App app(exe, file, adders, false);
    if (!app.waitForChain())
        fail("headless: the chain's count was never posted; the application wrote:\n" + app.tail());
    std::printf("headless_open_run_ms %.1f\n", msSince(app.started(), app.chainAt()));
    std::printf("headless_vmhwm_kb %ld\n", app.peakKb());
    std::printf("headless_quit_ms %.1f\n", app.stop());
    return 0;
}

/* The application's window on the display, read through the server: its pictures, the paints DAMAGE reports
   and the probe. */
class Screen {
public:
    Screen()
    {
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_)
            fail("screen: no display");
        int ev = 0, err = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor))
            fail("screen: the display has no XTest");
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &err))
            fail("screen: the display has no DAMAGE");
    }
    ~Screen()
    {
        if (damage_)
            XDamageDestroy(dpy_, damage_);
        XCloseDisplay(dpy_);
    }

    Display *display() const { return dpy_; }
    Window window() const { return w_; }

    /* Runs until the condition holds, woken by every event from the server (and every 5 ms, for what the
       server does not tell: a window's title); false when the time ran out. Damage seen is noted first. */
    bool waitFor(const std::function<bool()> &condition)
    {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(timeoutSeconds());
        while (!condition()) {
            if (Clock::now() > end)
                return false;
            if (!XPending(dpy_)) {
                const int fd = ConnectionNumber(dpy_);
                fd_set set;
                FD_ZERO(&set);
                FD_SET(fd, &set);
                timeval tv{0, 5000};
                select(fd + 1, &set, nullptr, nullptr, &tv);
            }
            drainEvents();
        }
        return true;
    }

    /* Finds the first viewable window titled so and starts watching its paints; false when none came. */
    bool findWindow(const std::string &title)
    {
        return waitFor([&] {
            w_ = findByTitle(DefaultRootWindow(dpy_), title);
            XWindowAttributes a;
            if (!w_ || !XGetWindowAttributes(dpy_, w_, &a) || a.map_state != IsViewable)
                return false;
            width_ = a.width;
            height_ = a.height;
            damage_ = XDamageCreate(dpy_, w_, XDamageReportRawRectangles);
            return true;
        });
    }

    int width() const { return width_; }
    int height() const { return height_; }

    /* A picture of a part of the window (null when the server refused it). */
    XImage *picture(int x, int y, int w, int h)
    {
        return XGetImage(dpy_, w_, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    }
    std::vector<unsigned long> pixels(int x, int y, int w, int h)
    {
        std::vector<unsigned long> out;
        XImage *img = picture(x, y, w, h);
        if (!img)
            return out;
        out.reserve((size_t)(w * h));
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++)
                out.push_back(XGetPixel(img, i, j));
        XDestroyImage(img);
        return out;
    }

    /* Paints reported since the last call to sinceMark, as the bounding box of each. */
    void mark() { paints_.clear(); }
    bool paintedSinceMark(int x, int y, int w, int h) const
    {
        for (const XRectangle &r : paints_)
            if (r.x < x + w && x < r.x + r.width && r.y < y + h && y < r.y + r.height)
                return true;
        return false;
    }
    Clock::time_point lastPaint() const { return lastPaint_; }

    /* Every paint with the time it was seen, kept from startLog until stopLog. */
    struct TimedPaint {
        Clock::time_point at;
        XRectangle area;
    };
    void startLog()
    {
        drainEvents();
        log_.clear();
        logging_ = true;
    }
    std::vector<TimedPaint> stopLog()
    {
        drainEvents();
        logging_ = false;
        return std::move(log_);
    }
    /* Reads what the server has sent without waiting. */
    void poll() { drainEvents(); }

    /* Sends the window an exposure of one pixel, as the server would after uncovering it, and waits for the
       paint of that pixel. The application reads its events in order and paints what was exposed with the
       rest of what it has to paint, so the answer means: everything it was sent before has been handled, and
       everything that asked for a paint until then has been painted. */
    bool probe()
    {
        XSync(dpy_, False);
        drainEvents();
        mark();
        const int px = width_ - 3, py = height_ - 3;
        XEvent e{};
        e.xexpose.type = Expose;
        e.xexpose.display = dpy_;
        e.xexpose.window = w_;
        e.xexpose.x = px;
        e.xexpose.y = py;
        e.xexpose.width = 1;
        e.xexpose.height = 1;
        e.xexpose.count = 0;
        XSendEvent(dpy_, w_, False, ExposureMask, &e);
        XFlush(dpy_);
        return waitFor([&] { return paintedSinceMark(px, py, 1, 1); });
    }

    /* Pointer and keys through XTest; each call returns once the server has processed the input. */
    void moveTo(int x, int y)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(dpy_, w_, DefaultRootWindow(dpy_), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(dpy_, -1, rx, ry, CurrentTime);
        XSync(dpy_, False);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(dpy_, 1, down ? True : False, CurrentTime);
        XSync(dpy_, False);
    }
    void ctrlKey(KeySym sym)
    {
        const KeyCode ctrl = XKeysymToKeycode(dpy_, XK_Control_L), k = XKeysymToKeycode(dpy_, sym);
        XTestFakeKeyEvent(dpy_, ctrl, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, k, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, k, False, CurrentTime);
        XTestFakeKeyEvent(dpy_, ctrl, False, CurrentTime);
        XSync(dpy_, False);
    }

    bool focused()
    {
        Window f = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &f, &revert);
        while (f != 0 && f != PointerRoot && f != DefaultRootWindow(dpy_)) {
            if (f == w_)
                return true;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(dpy_, f, &root, &parent, &children, &n))
                return false;
            if (children)
                XFree(children);
            f = parent;
        }
        return false;
    }

private:
    void drainEvents()
    {
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (e.type == damageEvent_ + XDamageNotify) {
                const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(e);
                if (d.drawable == w_) {
                    paints_.push_back(d.area);
                    lastPaint_ = Clock::now();
                    if (logging_)
                        log_.push_back({lastPaint_, d.area});
                }
            }
        }
    }

    Window findByTitle(Window w, const std::string &title)
    {
        XTextProperty name{};
        if (XGetWMName(dpy_, w, &name) && name.value) {
            const bool match = title == std::string((const char *)name.value, name.nitems);
            XFree(name.value);
            if (match)
                return w;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy_, w, &root, &parent, &children, &n))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < n && !found; ++i)
            found = findByTitle(children[i], title);
        if (children)
            XFree(children);
        return found;
    }

    Display *dpy_ = nullptr;
    int damageEvent_ = 0;
    Window w_ = 0;
    Damage damage_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<XRectangle> paints_;
    Clock::time_point lastPaint_;
    bool logging_ = false;
    std::vector<TimedPaint> log_;
};

/* A picture's rows from the top down to the first that is canvas: the colour at x = 5 (left of every box)
   near the bottom, held for 16 rows. -1 while there is none. */
int canvasTop(Screen &s)
{
    const std::vector<unsigned long> column = s.pixels(5, 0, 1, s.height());
    if ((int)column.size() != s.height() || s.height() < 40)
        return -1;
    const unsigned long canvas = column[(size_t)s.height() - 24];
    for (int y = 0; y + 16 < s.height(); y++) {
        bool run = true;
        for (int k = 0; k < 16 && run; k++)
            run = column[(size_t)(y + k)] == canvas;
        if (run)
            return y;
    }
    return -1;
}

/* Whether a part of the window shows something drawn: its darkest pixel against its lightest. */
bool contrasted(Screen &s, int x, int y, int w, int h)
{
    const std::vector<unsigned long> px = s.pixels(x, y, w, h);
    int lo = 255, hi = 0;
    for (unsigned long p : px) {
        const int l = (int)(((p >> 16) & 0xff) * 3 + ((p >> 8) & 0xff) * 6 + (p & 0xff)) / 10;
        lo = std::min(lo, l);
        hi = std::max(hi, l);
    }
    return !px.empty() && hi - lo >= 60;
}

void keepPicture(Screen &s, const std::string &path)
{
    XImage *img = s.picture(0, 0, s.width(), s.height());
    FILE *f = img ? std::fopen(path.c_str(), "wb") : nullptr;
    if (f) {
        std::fprintf(f, "P6\n%d %d\n255\n", img->width, img->height);
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }
    if (img)
        XDestroyImage(img);
}

/* Time from an input to the first paint that changed a part of the window (screen change), and to the probe
   answered after it (settled): the application handled the input and everything it caused. The probe is an
   exposure the window repaints, and its paint holds back the window's next one by a refresh period (see
   dragSteps): a step of a series that times only the change is sent without it (settle false). */
struct Step {
    double changeMs = -1, settledMs = -1;
};

Step timeInput(Screen &s, const std::function<void()> &input, int x, int y, int w, int h, bool settle = true)
{
    Step step;
    XSync(s.display(), False);
    const std::vector<unsigned long> before = s.pixels(x, y, w, h);
    s.mark();
    const Clock::time_point t0 = Clock::now();
    input();
    Clock::time_point changed{};
    const bool seen = s.waitFor([&] {
        if (!s.paintedSinceMark(x, y, w, h))
            return false;
        s.mark();
        if (s.pixels(x, y, w, h) == before)
            return false;
        changed = s.lastPaint();
        return true;
    });
    if (!seen)
        return step;
    step.changeMs = msSince(t0, changed);
    if (settle && s.probe())
        step.settledMs = msSince(t0, Clock::now());
    return step;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5));
    return v[i];
}

int screen(const std::string &exe, const std::string &file, long adders, const std::string &shot)
{
    std::string title = file.substr(file.find_last_of('/') + 1);
    title = title.substr(0, title.find_last_of('.'));
    Screen s;
    App app(exe, file, adders, true);

    if (!s.findWindow(title)) {
        // What the run still tells: whether the patcher ran meanwhile, and the memory it took.
        if (app.chainPosted())
            std::printf("screen_open_run_ms %.1f\n", msSince(app.started(), app.chainAt()));
        std::printf("screen_vmhwm_kb %ld\n", app.peakKb());
        fail("screen: no window titled " + title + " was shown in " + std::to_string(timeoutSeconds()) +
             " s; the application wrote:\n" + app.tail());
    }
    std::printf("screen_mapped_ms %.1f\n", msSince(app.started(), Clock::now()));

    // Drawn: the canvas is there below the menu bar, and the first box (at 20, 20 in the patcher, 50 by 22)
    // shows its outline and text.
    int top = -1;
    if (!s.waitFor([&] {
            top = canvasTop(s);
            return top >= 0 && contrasted(s, 20, top + 20, 50, 22);
        })) {
        if (!shot.empty())
            keepPicture(s, shot);
        fail("screen: the window never showed the first box (picture in " + shot + ")");
    }
    std::printf("screen_drawn_ms %.1f\n", msSince(app.started(), Clock::now()));
    if (!s.probe())
        fail("screen: the window never answered");
    std::printf("screen_ready_ms %.1f\n", msSince(app.started(), Clock::now()));
    if (!app.waitForChain())
        fail("screen: the chain's count was never posted; the application wrote:\n" + app.tail());
    std::printf("screen_open_run_ms %.1f\n", msSince(app.started(), app.chainAt()));
    if (!shot.empty())
        keepPicture(s, shot);

    // The pointer rests on empty canvas left of the boxes (every box and cord lies right of x = 16) and the
    // window holds the keyboard.
    s.moveTo(8, top + 120);
    if (!s.waitFor([&] { return s.focused(); }))
        fail("screen: the window never held the keyboard");

    auto report = [](const char *name, const Step &st) {
        std::printf("%s_change_ms %.1f\n%s_settled_ms %.1f\n", name, st.changeMs, name, st.settledMs);
        if (st.changeMs < 0 || st.settledMs < 0)
            fail(std::string("screen: ") + name + " never changed the window or never settled");
    };
    // The edit mode's canvas colour (the chain patcher's own) shows in the empty place under the pointer.
    report("editmode", timeInput(s, [&] { s.ctrlKey(XK_e); }, 2, top + 100, 10, 40));
    // The first box dragged by its middle while the view is still where it opened (a zoom step moves it):
    // one first step over any drag threshold, then the steps, each timed to the paint that showed the box moved.
    int x = 45, y = top + 31;
    s.moveTo(x, y);
    s.button(true);
    x += 8;
    const Step first = timeInput(s, [&] { s.moveTo(x, y); }, 10, top + 10, 160, 42);
    if (first.changeMs < 0) {
        if (!shot.empty())
            keepPicture(s, shot);
        fail("screen: the first box never moved with the pointer (picture in " + shot + ")");
    }
    // Two series of 30 steps of two pixels, right and then back left. The window shows its repaints at most once a refresh period
    // (33.33 ms; the repaints asked for meanwhile wait for it): a step sent as soon as the last one showed
    // (back to back, as a fast pointer moves) waits out the rest of that period, while a step sent once a period
    // has passed since the last paint shows as soon as it is handled and painted (its latency).
    constexpr double period = 1000.0 / 30.0;
    auto dragSteps = [&](bool paced, int dx, const char *series) {
        std::vector<double> steps;
        for (int i = 0; i < 30; i++) {
            if (paced) {
                const Clock::time_point due = s.lastPaint() + std::chrono::microseconds((long)(period * 1000) + 1000);
                while (Clock::now() < due) {
                    s.poll();
                    std::this_thread::sleep_until(std::min(due, Clock::now() + std::chrono::milliseconds(2)));
                }
                s.poll();
            }
            x += dx;
            const Step st = timeInput(s, [&] { s.moveTo(x, y); }, 10, top + 10, 160, 42, false);
            if (st.changeMs < 0) {
                if (!shot.empty())
                    keepPicture(s, shot);
                fail(std::string("screen: ") + series + " drag step " + std::to_string(i + 1) +
                     " never changed the window (picture in " + shot + ")");
            }
            steps.push_back(st.changeMs);
        }
        return steps;
    };
    const std::vector<double> steps = dragSteps(false, 2, "back-to-back");
    const std::vector<double> pacedSteps = dragSteps(true, -2, "paced");
    // The flood: 150 motions of one pixel, one every 4 ms (a 250 Hz pointer), sent without waiting for the
    // window. The window refreshes every 33.33 ms at most; a period of the flood in which no paint touched
    // the dragged box's surroundings is a frame the display offered and the application missed.
    {
        constexpr int motions = 150;
        s.startLog();
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < motions; i++) {
            x += (i / 40) % 2 == 0 ? 1 : -1;
            int rx = 0, ry = 0;
            Window child = 0;
            XTranslateCoordinates(s.display(), s.window(), DefaultRootWindow(s.display()), x, y, &rx, &ry, &child);
            XTestFakeMotionEvent(s.display(), -1, rx, ry, CurrentTime);
            XFlush(s.display());
            s.poll();
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(4000 * (i + 1)));
        }
        const double sent = msSince(t0, Clock::now());
        if (!s.probe())
            fail("screen: the window never answered after the flood");
        const auto paints = s.stopLog();
        std::vector<bool> framed((size_t)(sent / period) + 1, false);
        for (const auto &p : paints) {
            const double at = msSince(t0, p.at);
            const XRectangle &r = p.area;
            if (at < sent && r.x < 170 && 10 < r.x + r.width && r.y < top + 52 && top + 10 < r.y + r.height)
                framed[(size_t)(at / period)] = true;
        }
        // The last period is cut short by the flood's end: only whole periods count.
        const size_t whole = (size_t)(sent / period);
        const long shown = std::count(framed.begin(), framed.begin() + (long)whole, true);
        std::printf("flood_periods %zu\nflood_periods_framed %ld\n", whole, shown);
    }
    s.button(false);
    std::printf("drag_step_median_ms %.1f\ndrag_step_p90_ms %.1f\ndrag_step_max_ms %.1f\n", percentile(steps, 0.5),
                percentile(steps, 0.9), percentile(steps, 1.0));
    std::printf("drag_paced_median_ms %.1f\ndrag_paced_p90_ms %.1f\ndrag_paced_max_ms %.1f\n",
                percentile(pacedSteps, 0.5), percentile(pacedSteps, 0.9), percentile(pacedSteps, 1.0));
    if (!s.probe())
        fail("screen: the window never answered after the drag");
    s.moveTo(8, top + 120);

    // Every box selected: the outlines of the second row's first boxes (the dragged one is selected already)
    // change. The zoom steps change the same place.
    report("selectall", timeInput(s, [&] { s.ctrlKey(XK_a); }, 20, top + 60, 170, 22));
    report("zoomin", timeInput(s, [&] { s.ctrlKey(XK_equal); }, 20, top + 60, 170, 22));
    report("zoomout", timeInput(s, [&] { s.ctrlKey(XK_minus); }, 20, top + 60, 170, 22));

    // The drag left the patcher modified: a quit would ask whether to save it, so the application is killed
    // (by App's destructor).
    std::printf("screen_vmhwm_kb %ld\n", app.peakKb());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    signal(SIGPIPE, SIG_IGN);
    char *end = nullptr;
    const long adders = argc >= 5 ? std::strtol(argv[4], &end, 10) : -1;
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (adders < 0 || !end || *end || (mode == "headless" && argc != 5) ||
        (mode == "screen" && argc != 5 && argc != 6) || (mode != "headless" && mode != "screen")) {
        std::fprintf(stderr, "usage: app_driver headless <application> <patcher> <adders>\n"
                             "       app_driver screen <application> <patcher> <adders> [picture.ppm]\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (mode == "headless")
        return headless(argv[2], argv[3], adders);
    return screen(argv[2], argv[3], adders, argc == 6 ? argv[5] : "");
}
