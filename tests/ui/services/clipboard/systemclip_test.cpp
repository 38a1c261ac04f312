// The clipboard under a real X display: text and images put and read back by this process, and moved to
// and from a second X client (a small selection owner and requester of its own connection, on a thread).
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "graphics/surface/jsurface.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "ui/services/clipboard/clipboard.h"
#include "ui/services/clipboard/systemclip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace gh = plix_gui_harness;

namespace {

// Another program on the display: owns CLIPBOARD with the given bytes under one target (answering TARGETS
// too), or asks the current owner for a target and keeps what comes back. Runs on a thread of its own with
// its own connection; the test's thread keeps the library's message loop going meanwhile.
class OtherClient {
public:
    OtherClient()
    {
        d_ = XOpenDisplay(nullptr);
        win_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
        targets_ = XInternAtom(d_, "TARGETS", False);
        stop_ = eventfd(0, EFD_CLOEXEC);
    }
    ~OtherClient()
    {
        uint64_t one = 1;
        ssize_t w = write(stop_, &one, sizeof one);
        (void)w;
        if (thread_.joinable())
            thread_.join();
        close(stop_);
        XDestroyWindow(d_, win_);
        XCloseDisplay(d_);
    }

    void own(const char *target, std::string bytes)
    {
        offered_ = XInternAtom(d_, target, False);
        bytes_ = std::move(bytes);
        XSetSelectionOwner(d_, clipboard_, win_, CurrentTime);
        XSync(d_, False);
        ASSERT_EQ(XGetSelectionOwner(d_, clipboard_), win_);
        thread_ = std::thread([this] { serve(); });
    }

    // Keeps the clipboard and offers other bytes from now on, as a program that copies again does.
    void serveInstead(std::string bytes)
    {
        std::lock_guard<std::mutex> hold(bytesLock_);
        bytes_ = std::move(bytes);
    }

    void request(const char *target)
    {
        const Atom t = XInternAtom(d_, target, False), prop = XInternAtom(d_, "OTHER_SEL", False);
        XConvertSelection(d_, clipboard_, t, prop, win_, CurrentTime);
        XFlush(d_);
        thread_ = std::thread([this, t, prop] {
            XEvent ev;
            while (wait() && !done_) {
                while (XPending(d_)) {
                    XNextEvent(d_, &ev);
                    if (ev.type != SelectionNotify)
                        continue;
                    if (ev.xselection.property == prop) {
                        Atom type;
                        int format;
                        unsigned long n, after;
                        unsigned char *data = nullptr;
                        XGetWindowProperty(d_, win_, prop, 0, 1 << 24, True, AnyPropertyType, &type, &format, &n,
                                           &after, &data);
                        if (data && type == t && format == 8)
                            received_.assign(reinterpret_cast<char *>(data), n);
                        if (data)
                            XFree(data);
                    }
                    done_ = true;
                }
            }
        });
    }

    bool done() const { return done_; }
    std::string received() const { return received_; }

private:
    // Waits for X events or the stop; false when stopped.
    bool wait()
    {
        struct pollfd fds[2] = {{ConnectionNumber(d_), POLLIN, 0}, {stop_, POLLIN, 0}};
        if (XPending(d_))
            return true;
        poll(fds, 2, -1);
        return !(fds[1].revents & POLLIN);
    }

    void serve()
    {
        XEvent ev;
        while (wait()) {
            while (XPending(d_)) {
                XNextEvent(d_, &ev);
                if (ev.type != SelectionRequest)
                    continue;
                XSelectionRequestEvent &r = ev.xselectionrequest;
                XSelectionEvent reply = {};
                reply.type = SelectionNotify;
                reply.requestor = r.requestor;
                reply.selection = r.selection;
                reply.target = r.target;
                reply.time = r.time;
                reply.property = None;
                if (r.target == targets_) {
                    Atom list[2] = {targets_, offered_};
                    XChangeProperty(d_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char *>(list), 2);
                    reply.property = r.property;
                } else if (r.target == offered_) {
                    std::lock_guard<std::mutex> hold(bytesLock_);
                    XChangeProperty(d_, r.requestor, r.property, offered_, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(bytes_.data()), (int)bytes_.size());
                    reply.property = r.property;
                }
                XSendEvent(d_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
                XFlush(d_);
            }
        }
    }

    Display *d_;
    Window win_;
    Atom clipboard_, targets_, offered_ = 0;
    int stop_;
    std::string bytes_, received_;
    std::mutex bytesLock_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

juce::Image testImage()
{
    juce::Image img(juce::Image::ARGB, 40, 30, true);
    juce::Graphics g(img);
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::red);
    g.fillRect(0, 0, 20, 15);
    return img;
}

void expectTestImage(const juce::Image &img)
{
    ASSERT_TRUE(img.isValid());
    EXPECT_EQ(img.getWidth(), 40);
    EXPECT_EQ(img.getHeight(), 30);
    EXPECT_EQ(img.getPixelAt(5, 5).getARGB(), juce::Colours::red.getARGB());
    EXPECT_EQ(img.getPixelAt(30, 20).getARGB(), juce::Colours::white.getARGB());
}

std::string png(const juce::Image &img)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(img, out);
    return std::string(static_cast<const char *>(out.getData()), out.getDataSize());
}

class GuiClipboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    static gh::Session *session_;
};
gh::Session *GuiClipboard::session_ = nullptr;

TEST_F(GuiClipboard, TextRoundTripStopsAtNul)
{
    const char bytes[] = {'a', 'b', 0, 'c'};
    ASSERT_EQ(systemclip_puttext(bytes, 4), 0);
    long n = -1;
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(systemclip_gettext(&n, h), 0);
    EXPECT_EQ(n, 2);
    EXPECT_STREQ(*h, "ab");
    // Without a handle: -1, the length still told.
    ASSERT_EQ(systemclip_puttext("hello", 5), 0);
    n = -1;
    EXPECT_EQ(systemclip_gettext(&n, nullptr), -1);
    EXPECT_EQ(n, 5);
    // Null data: an empty text; the handle holds just a NUL.
    ASSERT_EQ(systemclip_puttext(nullptr, 10), 0);
    ASSERT_EQ(systemclip_gettext(&n, h), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ((*h)[0], 0);
    sysmem_freehandle(h);
    EXPECT_EQ(systemclip_clear(), -1);
}

TEST_F(GuiClipboard, ImageRoundTripAndTextReplacesIt)
{
    systemclip_putjuceimage(testImage());
    EXPECT_EQ(systemclip_getimage(nullptr), 0); // there is an image; nothing converted
    juce::Image back;
    ASSERT_TRUE(systemclip_getjuceimage(back));
    expectTestImage(back);
    // As a drawing surface of its own, which the caller frees.
    t_jsurface *surface = nullptr;
    ASSERT_EQ(systemclip_getimage(&surface), 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(surface), 40);
    EXPECT_EQ(jgraphics_image_surface_get_height(surface), 30);
    t_jrgba c{};
    jgraphics_image_surface_get_pixel(surface, 5, 5, &c);
    EXPECT_NEAR(c.red, 1.0, 0.01);
    EXPECT_NEAR(c.green, 0.0, 0.01);
    jgraphics_image_surface_get_pixel(surface, 30, 20, &c);
    EXPECT_NEAR(c.green, 1.0, 0.01);
    jgraphics_surface_destroy(surface);

    ASSERT_EQ(systemclip_puttext("text", 4), 0);
    EXPECT_EQ(systemclip_getimage(nullptr), -1);
    t_jsurface *untouched = reinterpret_cast<t_jsurface *>(0x1);
    EXPECT_EQ(systemclip_getimage(&untouched), -1);
    EXPECT_EQ(untouched, reinterpret_cast<t_jsurface *>(0x1));
    juce::Image none;
    EXPECT_FALSE(systemclip_getjuceimage(none));
    EXPECT_FALSE(none.isValid());
}

TEST_F(GuiClipboard, ReadsAnotherProgramsTextAndImage)
{
    {
        OtherClient other;
        other.own("UTF8_STRING", "from elsewhere");
        long n = 0;
        t_handle h = sysmem_newhandle(0);
        ASSERT_EQ(systemclip_gettext(&n, h), 0);
        EXPECT_STREQ(*h, "from elsewhere");
        sysmem_freehandle(h);
        EXPECT_EQ(systemclip_getimage(nullptr), -1); // text only on offer
    }
    {
        OtherClient other;
        other.own("image/png", png(testImage()));
        EXPECT_EQ(systemclip_getimage(nullptr), 0);
        juce::Image back;
        ASSERT_TRUE(systemclip_getjuceimage(back));
        expectTestImage(back);
    }
    {
        // Bytes that are not an image: no image, and nothing breaks.
        OtherClient other;
        other.own("image/png", std::string("\x89PNG\r\n\x1a\nnot really", 18));
        juce::Image back;
        EXPECT_FALSE(systemclip_getjuceimage(back));
        EXPECT_FALSE(back.isValid());
    }
}

TEST_F(GuiClipboard, AnotherProgramReadsOurImage)
{
    systemclip_putjuceimage(testImage());
    // The library sends its requests when its loop next runs, as it does between two user actions.
    ASSERT_TRUE(gh::settle());
    OtherClient other;
    other.request("image/png");
    ASSERT_TRUE(gh::waitFor([&] { return other.done(); }));
    const std::string got = other.received();
    juce::Image img = juce::ImageFileFormat::loadFrom(got.data(), got.size());
    expectTestImage(img);
}

TEST_F(GuiClipboard, ChangeNumberMovesOnWritesOnly)
{
    const long a = systemclip_changenumber();
    EXPECT_EQ(systemclip_changenumber(), a);
    systemclip_puttext("x", 1);
    const long b = systemclip_changenumber();
    EXPECT_NE(b, a);
    EXPECT_EQ(systemclip_changenumber(), b);
    {
        OtherClient other;
        other.own("UTF8_STRING", "theirs");
        EXPECT_NE(systemclip_changenumber(), b);
    }
}

// Another program that copies again keeps the clipboard: its owner, and so the change number, stay put. The
// clipboard object still sees the new text, since its caches are keyed by the text too.
TEST_F(GuiClipboard, NewTextFromAProgramThatKeepsTheClipboardIsSeen)
{
    // A put of an earlier test reaches the server when the library's loop next runs: it goes first, or it
    // would take the clipboard back from the other program in the middle of this test.
    ASSERT_TRUE(gh::settle());
    OtherClient other;
    other.own("UTF8_STRING", "plain words");
    object *clip = clipboard_new();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clipboard_datatypes(clip), CLIPBOARD_TEXT);
    EXPECT_EQ(clipboard_objectcount(clip), 0);
    const long mark = systemclip_changenumber();
    other.serveInstead("{\"boxes\" : [ { \"box\" : { } } ] }");
    EXPECT_EQ(systemclip_changenumber(), mark);
    EXPECT_EQ(clipboard_datatypes(clip), CLIPBOARD_TEXT | CLIPBOARD_FRAGMENT);
    EXPECT_EQ(clipboard_objectcount(clip), 1);
    object_free(clip);
}

TEST(SystemClip, BracketsNest)
{
    juce::ScopedJuceInitialiser_GUI gui;
    EXPECT_EQ(systemclip_patchercontextdepth(), 0);
    systemclip_beginpatchercontext();
    systemclip_beginpatchercontext();
    EXPECT_EQ(systemclip_patchercontextdepth(), 2);
    systemclip_endpatchercontext();
    systemclip_endpatchercontext();
    EXPECT_EQ(systemclip_patchercontextdepth(), 0);
}

} // namespace
