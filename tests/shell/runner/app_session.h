// What the tests of the built application share: launches of it with folders of their own (a second launch
// hands its files to the first), and a fixture on the display with the waits and window look-ups every test
// makes. Every wait is on a condition, bounded by a minute.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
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

/* Launches of the application sharing folders of their own (so a second launch hands its files to the
   first); the first is killed if a test leaves it running. */
class AppSession {
public:
    AppSession()
    {
        char pattern[] = "/tmp/plix-app-test-XXXXXX";
        root_ = mkdtemp(pattern) ? pattern : "";
        std::filesystem::create_directories(root_ + "/run");
        std::filesystem::create_directories(root_ + "/config");
        chmod((root_ + "/run").c_str(), 0700);
        for (char **e = environ; *e; e++) {
            const std::string v = *e;
            const std::string key = v.substr(0, v.find('='));
            if (key != "XDG_RUNTIME_DIR" && key != "XDG_CONFIG_HOME")
                env_.push_back(v);
        }
        env_.push_back("XDG_RUNTIME_DIR=" + root_ + "/run");
        env_.push_back("XDG_CONFIG_HOME=" + root_ + "/config");
    }
    ~AppSession()
    {
        if (first_ > 0) {
            kill(first_, SIGKILL);
            waitpid(first_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string &root() const { return root_; }

    void start(const std::string &file) { first_ = launch(file, "/output.txt"); }

    /* A second launch with the file: true once it handed the file over and ended within a minute. */
    bool handOver(const std::string &file)
    {
        const pid_t pid = launch(file, "/handover" + std::to_string(++handOvers_) + ".txt");
        const int fd = (int)syscall(SYS_pidfd_open, pid, 0);
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            int r;
            while ((r = poll(&p, 1, 60000)) < 0 && errno == EINTR) {
            }
            close(fd);
            if (r == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                return false;
            }
        }
        int status = 0;
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    pid_t launch(const std::string &file, const std::string &log)
    {
        std::string exe = PLIX_APP_PATH;
        std::vector<char *> argv{exe.data(), const_cast<char *>(file.c_str()), nullptr};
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
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }

    std::string root_;
    std::vector<std::string> env_;
    pid_t first_ = -1;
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
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    /* Waits on the display's events (a tenth of a second at most each time) until the condition holds;
       false after a minute without it. */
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

    /* The window's picture; null when the server refused it. */
    XImage *picture(Window w)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, w, &a))
            return nullptr;
        return XGetImage(display, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    }

    Display *display = nullptr;
};

} // namespace plix_app_test
