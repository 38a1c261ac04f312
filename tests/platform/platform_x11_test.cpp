// The platform layer's X connection: every module that asks the server shares one library load and one
// connection, and the input state, which any thread may ask, shares it with the main thread's queries
// without the connection's requests and replies crossing (an unlocked Xlib connection aborts or answers
// garbage under this load). Tests run under a virtual display (with_display.sh).
#include <gtest/gtest.h>

#include "platform/platform_input.h"
#include "platform/platform_selection.h"
#include "platform/platform_stacking.h"
#include "platform/platform_windowowner.h"
#include "platform/platform_windowshape.h"
#include "platform/platform_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

bool x11test_has_display()
{
    const char *d = std::getenv("DISPLAY");
    return d && *d;
}

// The root window: the one window every server has.
unsigned long x11test_root()
{
    platform_x11::Connection x;
    return x.display() ? x.api().RootOf(x.display()) : 0;
}

// A second client of the display, through the same libX11 the platform layer loaded: it makes and destroys
// windows and names one as the active window, as a window manager does.
class OtherClient {
public:
    OtherClient()
    {
        lib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!lib_)
            return;
        open_ = (Display * (*)(const char *)) dlsym(lib_, "XOpenDisplay");
        close_ = (int (*)(Display *))dlsym(lib_, "XCloseDisplay");
        create_ = (Window(*)(Display *, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                             unsigned long))dlsym(lib_, "XCreateSimpleWindow");
        destroy_ = (int (*)(Display *, Window))dlsym(lib_, "XDestroyWindow");
        sync_ = (int (*)(Display *, Bool))dlsym(lib_, "XSync");
        intern_ = (Atom(*)(Display *, const char *, Bool))dlsym(lib_, "XInternAtom");
        change_ = (int (*)(Display *, Window, Atom, Atom, int, int, const unsigned char *, int))dlsym(
            lib_, "XChangeProperty");
        delete_ = (int (*)(Display *, Window, Atom))dlsym(lib_, "XDeleteProperty");
        getprop_ = (int (*)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *, unsigned long *,
                            unsigned long *, unsigned char **))dlsym(lib_, "XGetWindowProperty");
        root_ = (Window(*)(Display *))dlsym(lib_, "XDefaultRootWindow");
        seterr_ = (XErrorHandler(*)(XErrorHandler))dlsym(lib_, "XSetErrorHandler");
        if (open_ && close_ && create_ && destroy_ && sync_ && intern_ && change_ && delete_ && getprop_ &&
            root_ && seterr_)
            d_ = open_(nullptr);
    }
    ~OtherClient()
    {
        if (d_)
            close_(d_);
    }
    bool usable() const { return d_ != nullptr; }
    // A window that existed and is gone: the server answers any request about it with BadWindow.
    Window goneWindow()
    {
        const Window w = create_(d_, root_(d_), 0, 0, 10, 10, 0, 0, 0);
        sync_(d_, False);
        destroy_(d_, w);
        sync_(d_, False);
        return w;
    }
    void setActive(Window w)
    {
        const unsigned long value = w;
        change_(d_, root_(d_), intern_(d_, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                reinterpret_cast<const unsigned char *>(&value), 1);
        sync_(d_, False);
    }
    void forgetActive()
    {
        delete_(d_, root_(d_), intern_(d_, "_NET_ACTIVE_WINDOW", False));
        sync_(d_, False);
    }
    // Asks about w on this client's own connection; its error goes to the handler in place.
    void askAbout(Window w)
    {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        getprop_(d_, w, XA_WM_NAME, 0, 1, False, XA_STRING, &actual, &format, &count, &after, &data);
        sync_(d_, False);
    }
    XErrorHandler setErrorHandler(XErrorHandler h) { return seterr_(h); }

private:
    void *lib_ = nullptr;
    Display *d_ = nullptr;
    Display *(*open_)(const char *) = nullptr;
    int (*close_)(Display *) = nullptr;
    Window (*create_)(Display *, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                      unsigned long) = nullptr;
    int (*destroy_)(Display *, Window) = nullptr;
    int (*sync_)(Display *, Bool) = nullptr;
    Atom (*intern_)(Display *, const char *, Bool) = nullptr;
    int (*change_)(Display *, Window, Atom, Atom, int, int, const unsigned char *, int) = nullptr;
    int (*delete_)(Display *, Window, Atom) = nullptr;
    int (*getprop_)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *, unsigned long *,
                    unsigned long *, unsigned char **) = nullptr;
    Window (*root_)(Display *) = nullptr;
    XErrorHandler (*seterr_)(XErrorHandler) = nullptr;
};

std::atomic<int> s_othererrors{0};

int x11test_counterrors(Display *, XErrorEvent *)
{
    s_othererrors++;
    return 0;
}

} // namespace

TEST(PlatformX11, InputFromManyThreadsBesideMainThreadQueries)
{
    ASSERT_TRUE(x11test_has_display()) << "the test needs the virtual display with_display.sh gives";
    // Declared first, so that nothing in the process has asked the server before: the threads and the main
    // thread reach the first open together, which loads and connects once.
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; t++)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 300; i++) {
                // Nothing is held down on the virtual display; a crossed reply shows as a key or button.
                if (cocoa_utils_shiftdown() != 0 || cocoa_utils_leftmousebuttondown() != 0 ||
                    cocoa_utils_keydown(0) != 0)
                    wrong++;
                const long front = platform_process_isfront();
                if (front != 0 && front != 1)
                    wrong++;
            }
        });
    go = true;
    const unsigned long root = x11test_root();
    EXPECT_NE(root, 0u);
    for (int i = 0; root != 0 && i < 300; i++) {
        // The root is no child of itself: it keeps its place; it has no owner.
        const std::vector<unsigned long> windows{root};
        if (platform_stacking_fronttoback(windows) != windows || platform_windowowner_get(root) != 0)
            wrong++;
        (void)platform_clipboard_owner();
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(platform_x11::library_opens(), 1);
    EXPECT_EQ(platform_x11::connection_opens(), 1);
}

TEST(PlatformX11, EveryModuleSharesOneLibraryAndOneConnection)
{
    ASSERT_TRUE(x11test_has_display()) << "the test needs the virtual display with_display.sh gives";
    (void)cocoa_utils_shiftdown();
    (void)cocoa_utils_keydown(47);
    (void)platform_process_isfront();
    (void)platform_clipboard_owner();
    (void)platform_stacking_fronttoback({x11test_root()});
    (void)platform_windowowner_get(x11test_root());
    (void)platform_windowshape_available();
    EXPECT_EQ(platform_x11::library_opens(), 1);
    EXPECT_EQ(platform_x11::connection_opens(), 1);
    platform_x11::Connection x;
    EXPECT_NE(x.display(), nullptr);
}

// The active window a window manager names may already be gone, and a window asked about may go: the
// platform's queries then answer their failure, the process goes on, and the error reaches no handler of
// the process's other connections; the handler in place before the queries is in place after them.
TEST(PlatformX11, AQueryAboutAWindowThatWentAnswersItsFailureAndThePreviousHandlerStays)
{
    ASSERT_TRUE(x11test_has_display()) << "the test needs the virtual display with_display.sh gives";
    OtherClient other;
    ASSERT_TRUE(other.usable()) << "a second connection to the display could not be opened";
    const XErrorHandler before = other.setErrorHandler(x11test_counterrors);
    s_othererrors = 0;
    const Window gone = other.goneWindow();
    other.setActive(gone);
    EXPECT_EQ(platform_process_isfront(), 0);
    EXPECT_EQ(cocoa_utils_cmdperioddown(), 0);
    EXPECT_EQ(platform_windowowner_get(gone), 0u);
    EXPECT_EQ(platform_stacking_fronttoback({gone}), std::vector<unsigned long>{gone});
    EXPECT_EQ(s_othererrors.load(), 0) << "the platform's errors reached another connection's handler";
    other.forgetActive();
    // The connection still answers, and an error of the other connection reaches its own handler.
    EXPECT_NE(x11test_root(), 0u);
    other.askAbout(gone);
    EXPECT_EQ(s_othererrors.load(), 1);
    other.setErrorHandler(before);
}
