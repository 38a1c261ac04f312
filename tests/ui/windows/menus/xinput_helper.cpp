// XTest input for window tests, through the X libraries opened at run time. The few entry points are
// declared here with plain types, so no X header (whose macros clash with the GUI library's names) is needed.
#include "xinput_helper.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace xinput {
namespace {

using Display = void;
using OpenDisplayFn = Display *(*)(const char *);
using CloseDisplayFn = int (*)(Display *);
using FlushFn = int (*)(Display *);
using SyncFn = int (*)(Display *, int);
using StringToKeysymFn = unsigned long (*)(const char *);
using KeysymToKeycodeFn = unsigned char (*)(Display *, unsigned long);
using QueryExtensionFn = int (*)(Display *, int *, int *, int *, int *);
using FakeMotionFn = int (*)(Display *, int, int, int, unsigned long);
using FakeButtonFn = int (*)(Display *, unsigned int, int, unsigned long);
using FakeKeyFn = int (*)(Display *, unsigned int, int, unsigned long);

struct Lib {
    void *x11 = nullptr, *xtst = nullptr;
    Display *display = nullptr;
    OpenDisplayFn openDisplay = nullptr;
    CloseDisplayFn closeDisplay = nullptr;
    FlushFn flush = nullptr;
    SyncFn sync = nullptr;
    StringToKeysymFn stringToKeysym = nullptr;
    KeysymToKeycodeFn keysymToKeycode = nullptr;
    QueryExtensionFn queryExtension = nullptr;
    FakeMotionFn fakeMotion = nullptr;
    FakeButtonFn fakeButton = nullptr;
    FakeKeyFn fakeKey = nullptr;
} s;

template <typename T> bool load(void *lib, const char *name, T *out)
{
    *out = reinterpret_cast<T>(dlsym(lib, name));
    return *out != nullptr;
}

} // namespace

bool open(std::string *error)
{
    if (s.display)
        return true;
    s.x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    s.xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!s.x11 || !s.xtst) {
        *error = "the X library or its XTest extension library (libXtst.so.6) is not installed";
        return false;
    }
    if (!load(s.x11, "XOpenDisplay", &s.openDisplay) || !load(s.x11, "XCloseDisplay", &s.closeDisplay) ||
        !load(s.x11, "XFlush", &s.flush) || !load(s.x11, "XSync", &s.sync) || !load(s.x11, "XStringToKeysym", &s.stringToKeysym) ||
        !load(s.x11, "XKeysymToKeycode", &s.keysymToKeycode) ||
        !load(s.xtst, "XTestQueryExtension", &s.queryExtension) ||
        !load(s.xtst, "XTestFakeMotionEvent", &s.fakeMotion) ||
        !load(s.xtst, "XTestFakeButtonEvent", &s.fakeButton) || !load(s.xtst, "XTestFakeKeyEvent", &s.fakeKey)) {
        *error = "an X entry point is missing";
        return false;
    }
    s.display = s.openDisplay(std::getenv("DISPLAY"));
    if (!s.display) {
        *error = "cannot open the display";
        return false;
    }
    int event = 0, err = 0, major = 0, minor = 0;
    if (!s.queryExtension(s.display, &event, &err, &major, &minor)) {
        *error = "the display has no XTest extension";
        close();
        return false;
    }
    return true;
}

void close()
{
    if (s.display)
        s.closeDisplay(s.display);
    s.display = nullptr;
}

void flush()
{
    ASSERT_NE(s.display, nullptr);
    // Synchronous: the server has made each event before the next request, so the events reach the
    // application's own connection in the order they were sent.
    s.sync(s.display, 0);
}

void move(int x, int y)
{
    ASSERT_NE(s.display, nullptr);
    s.fakeMotion(s.display, -1, x, y, 0);
    flush();
}

void click(int x, int y)
{
    ASSERT_NE(s.display, nullptr);
    move(x, y);
    s.fakeButton(s.display, 1, 1, 0);
    flush();
    s.fakeButton(s.display, 1, 0, 0);
    flush();
}

void key(const char *keysym, bool down)
{
    ASSERT_NE(s.display, nullptr);
    const unsigned long sym = s.stringToKeysym(keysym);
    ASSERT_NE(sym, 0u) << keysym;
    const unsigned code = s.keysymToKeycode(s.display, sym);
    ASSERT_NE(code, 0u) << keysym;
    s.fakeKey(s.display, code, down ? 1 : 0, 0);
    flush();
}

void tap(const char *keysym)
{
    key(keysym, true);
    key(keysym, false);
}

bool pumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    auto *mm = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!done()) {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        mm->runDispatchLoopUntil(5);
    }
    return true;
}

bool drain()
{
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([delivered] { delivered->store(true); });
    return pumpUntil([delivered] { return delivered->load(); });
}

} // namespace xinput
