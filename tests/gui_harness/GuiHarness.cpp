// Real input through the XTest extension and picture capture for window tests (see GuiHarness.h).
// Invariants: input goes out on the harness's own connection, and a call returns only after a round trip on
// that connection (the server has processed it) and one on the library's connection (every event it caused
// is in the library's queue), and after the library has dispatched all of that; moveFromOutside alone
// returns with the library's loop not run, so that a test can act before the library reads the move.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "GuiHarness.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/extensions/XTest.h>

#include <poll.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace juce {
// The library's own step of its Linux message loop: runs the callbacks of ready descriptors once.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace plix_gui_harness {

namespace {

::Display* ownDisplay = nullptr;
::Window syncWindow = 0; // unmapped; the window manager writes its frame extents on request (see windowManagerSync)
int sessions = 0;

void assertMessageThread()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    if (! juce::MessageManager::existsAndIsCurrentThread())
        throw std::logic_error ("plix_gui_harness: called off the message thread or without a Session");
}

::Display* own()
{
    assertMessageThread();
    if (ownDisplay == nullptr)
        throw std::logic_error ("plix_gui_harness: no Session");
    return ownDisplay;
}

::Display* libraryDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

// Waits (without spinning) until one of the library's descriptors has something, or the time is over.
void waitForActivity (int timeoutMs)
{
    std::vector<pollfd> fds;
    for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        fds.push_back ({ fd, POLLIN, 0 });
    if (! fds.empty())
        ::poll (fds.data(), (nfds_t) fds.size(), timeoutMs);
}

// The server queues XTest input and handles it when its main loop next looks at input, which a round trip
// alone does not force. So each piece of input is followed until the server's own state shows it (pointer
// place, buttons, keys held): by then it has also been delivered to the window it went to.
template <typename Fn>
void untilServerShows (::Display* d, Fn&& shows)
{
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (! shows())
    {
        if (juce::Time::getMillisecondCounter() > end)
            throw std::runtime_error ("plix_gui_harness: the X server did not take the input");
        XSync (d, False);
    }
}

struct PointerState { int x = 0, y = 0; unsigned int mask = 0; };

PointerState queryPointer (::Display* d)
{
    PointerState state;
    ::Window root = 0, child = 0;
    int wx = 0, wy = 0;
    XQueryPointer (d, DefaultRootWindow (d), &root, &child, &state.x, &state.y, &wx, &wy, &state.mask);
    return state;
}

bool keyIsDown (::Display* d, KeyCode code)
{
    char keys[32] = {};
    XQueryKeymap (d, keys);
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

void sendKeyEvent (::Display* d, KeyCode code, bool down)
{
    XTestFakeKeyEvent (d, code, down ? True : False, CurrentTime);
    untilServerShows (d, [&] { return keyIsDown (d, code) == down; });
}

void sendModifiers (::Display* d, int modifiers, bool down)
{
    static const char* const names[] = { "Shift_L", "Control_L", "Alt_L" };
    for (int i = 0; i < 3; ++i)
        if ((modifiers & (1 << i)) != 0)
            sendKeyEvent (d, XKeysymToKeycode (d, XStringToKeysym (names[i])), down);
}

} // namespace

Session::Session()
{
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        // Run as the application does (a standalone application): the library then installs its own X error
        // handler, and a display lacking some hint atoms does not end the run.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    assertMessageThread();

    if (sessions++ == 0)
    {
        ownDisplay = XOpenDisplay (nullptr);
        if (ownDisplay == nullptr)
            throw std::runtime_error ("plix_gui_harness: cannot open the display");
        int event = 0, error = 0, major = 0, minor = 0;
        if (! XTestQueryExtension (ownDisplay, &event, &error, &major, &minor))
            throw std::runtime_error ("plix_gui_harness: the display has no XTest extension");
    }
}

Session::~Session()
{
    if (--sessions == 0 && ownDisplay != nullptr)
    {
        if (syncWindow != 0)
            XDestroyWindow (ownDisplay, syncWindow);
        syncWindow = 0;
        XCloseDisplay (ownDisplay);
        ownDisplay = nullptr;
    }
    gui.reset();
}

bool windowManagerRunning()
{
    auto* d = own();
    const auto atom = XInternAtom (d, "_NET_SUPPORTING_WM_CHECK", True);
    if (atom == None)
        return false;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty (d, DefaultRootWindow (d), atom, 0, 1, False, XA_WINDOW, &type,
                                            &format, &count, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree (data);
    return found;
}

bool hasWindowState (const juce::Component& window, const char* stateName)
{
    auto* d = own();
    auto* peer = window.getPeer();
    const auto state = XInternAtom (d, "_NET_WM_STATE", True);
    const auto wanted = XInternAtom (d, stateName, True);
    if (peer == nullptr || state == None || wanted == None)
        return false;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    bool found = false;
    if (XGetWindowProperty (d, handle, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success
        && type == XA_ATOM && data != nullptr)
    {
        const auto* atoms = reinterpret_cast<const Atom*> (data);
        found = std::find (atoms, atoms + count, wanted) != atoms + count;
    }
    if (data != nullptr)
        XFree (data);
    return found;
}

bool settle()
{
    auto* d = own();
    auto* library = libraryDisplay();

    // A round that dispatched nothing means everything is up to date; a library that keeps posting (a timer
    // firing on every round) is given a bounded number of rounds.
    for (int round = 0; round < 200; ++round)
    {
        XSync (d, False);
        bool queued = false;
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            XSync (library, False);
            queued = XEventsQueued (library, QueuedAlready) > 0;
        }

        bool dispatched = false;
        if (queued)
        {
            // Events the round trip read are in the library's queue already, where polling its descriptor
            // cannot see them: its reader is run directly.
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (library));
            dispatched = true;
        }
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
            dispatched = true;

        if (! dispatched)
            return true;
    }
    return false;
}

bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        settle();
        if (condition())
            return true;
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end)
            return false;
        waitForActivity ((int) juce::jmin<juce::uint32> (end - now, 50));
    }
}

bool windowManagerSync (int timeoutMs)
{
    auto* d = own();
    const auto request = XInternAtom (d, "_NET_REQUEST_FRAME_EXTENTS", False);
    const auto extents = XInternAtom (d, "_NET_FRAME_EXTENTS", False);
    if (! windowManagerRunning())
        return false;

    if (syncWindow == 0)
    {
        syncWindow = XCreateSimpleWindow (d, DefaultRootWindow (d), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput (d, syncWindow, PropertyChangeMask);
    }

    // Everything the library asked for reaches the server (and so the manager's queue) before the request.
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        XSync (libraryDisplay(), False);
    }
    XDeleteProperty (d, syncWindow, extents);
    XSync (d, False);
    XEvent discard;
    while (XCheckWindowEvent (d, syncWindow, PropertyChangeMask, &discard)) {}

    XEvent ev {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = syncWindow;
    ev.xclient.message_type = request;
    ev.xclient.format = 32;
    XSendEvent (d, DefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush (d);

    // The manager answers by writing the property; its own requests made before that (maps, moves, focus,
    // stacking) are then processed too, and a settle brings the library up to date with their events.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        XEvent e;
        if (XCheckWindowEvent (d, syncWindow, PropertyChangeMask, &e))
        {
            if (e.xproperty.atom == extents && e.xproperty.state == PropertyNewValue)
                return settle();
            continue;
        }
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end)
            return false;
        pollfd fd { ConnectionNumber (d), POLLIN, 0 };
        ::poll (&fd, 1, (int) juce::jmin<juce::uint32> (end - now, 50));
        XEventsQueued (d, QueuedAfterReading);
    }
}

void requestWindowState (const juce::Component& window, const char* stateName, bool on)
{
    auto* d = own();
    auto* peer = window.getPeer();
    if (peer == nullptr)
        throw std::logic_error ("plix_gui_harness: requestWindowState on a component without a window");
    XEvent ev {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    ev.xclient.message_type = XInternAtom (d, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = on ? 1 : 0;                                   // add or remove
    ev.xclient.data.l[1] = (long) XInternAtom (d, stateName, False);
    ev.xclient.data.l[3] = 2;                                            // from a pager: the user's wish
    XSendEvent (d, DefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush (d);
}

unsigned long activeWindow()
{
    auto* d = own();
    const auto atom = XInternAtom (d, "_NET_ACTIVE_WINDOW", True);
    if (atom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long result = 0;
    if (XGetWindowProperty (d, DefaultRootWindow (d), atom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                            &data) == Success && type == XA_WINDOW && count == 1)
        result = (unsigned long) *reinterpret_cast<const ::Window*> (data);
    if (data != nullptr)
        XFree (data);
    return result;
}

std::vector<long> windowProperty (const juce::Component& window, const char* name)
{
    auto* d = own();
    std::vector<long> values;
    auto* peer = window.getPeer();
    const auto atom = XInternAtom (d, name, True);
    if (peer == nullptr || atom == None)
        return values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (XGetWindowProperty (d, handle, atom, 0, 64, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success && format == 32 && data != nullptr)
        values.assign (reinterpret_cast<const long*> (data), reinterpret_cast<const long*> (data) + count);
    if (data != nullptr)
        XFree (data);
    return values;
}

// The window is mapped and the library's idea of where it is agrees with the server's, so that clicks land
// where the test aims them. (The library moves its bounds at once when asked; the server's follow only once
// the window manager has carried the request out.)
static bool placedAsTheLibraryThinks (::Display* d, const juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr || ! window.isShowing())
        return false;
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    XWindowAttributes attributes {};
    if (! XGetWindowAttributes (d, handle, &attributes) || attributes.map_state != IsViewable)
        return false;
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates (d, handle, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return peer->getBounds().getPosition() == juce::Point<int> (x, y);
}

// The window's top left as the server has it, when it is viewable.
static std::optional<juce::Point<int>> viewableAt (::Display* d, const juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return {};
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    XWindowAttributes attributes {};
    if (! XGetWindowAttributes (d, handle, &attributes) || attributes.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    ::Window child = 0;
    if (! XTranslateCoordinates (d, handle, DefaultRootWindow (d), 0, 0, &x, &y, &child))
        return {};
    return juce::Point<int> (x, y);
}

std::optional<juce::Point<int>> serverPosition (const juce::Component& window)
{
    return viewableAt (own(), window);
}

bool moveFromOutside (const juce::Component& window, juce::Point<int> topLeft, int timeoutMs)
{
    auto* d = own();
    auto* peer = window.getPeer();
    if (peer == nullptr)
        throw std::logic_error ("plix_gui_harness: moveFromOutside on a component without a window");
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    // What the library asked for reaches the server, but the events it causes stay unread in its queue.
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        XFlush (libraryDisplay());
    }
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const auto until = [&] (auto&& holds)
    {
        for (;;)
        {
            XSync (d, False);
            if (holds())
                return true;
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            juce::Thread::sleep (5);
        }
    };
    if (! until ([&] { return viewableAt (d, window).has_value(); }))
        return false;
    XMoveWindow (d, handle, topLeft.x, topLeft.y);
    XFlush (d);
    return until ([&] { return viewableAt (d, window) == std::optional<juce::Point<int>> (topLeft); });
}

bool waitUntilPlaced (const juce::Component& window, int timeoutMs)
{
    auto* d = own();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const auto left = [&] { return (int) (end - juce::jmin (end, juce::Time::getMillisecondCounter())); };
    const auto placed = [&] { return placedAsTheLibraryThinks (d, window); };
    if (! windowManagerRunning())
        return waitFor (placed, left());
    // Once the manager has handled what was asked before (it handles requests in order), the server has the
    // window where it will stay.
    return windowManagerSync (left()) && waitFor (placed, left());
}

bool moveAndWait (juce::Component& window, juce::Point<int> topLeft, int timeoutMs)
{
    window.setTopLeftPosition (topLeft);
    return waitUntilPlaced (window, timeoutMs) && window.getScreenPosition().getDistanceFrom (topLeft) <= 2;
}

bool showAndWait (juce::Component& window, bool wantFocus, int timeoutMs)
{
    auto* d = own();
    window.setVisible (true);
    window.toFront (wantFocus);

    const auto ready = [&] (bool withFocus)
    {
        if (! placedAsTheLibraryThinks (d, window))
            return false;
        const auto handle = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
        return ! withFocus
            || (window.getPeer()->isFocused() && window.hasKeyboardFocus (true)
                && activeWindow() == (unsigned long) handle);
    };

    // A window manager still busy with the window (placing, raising, focusing it, answering the library's
    // requests to bring it to the front) may move it or take its focus after it first looks ready: it is
    // ready once it still is after the manager has handled everything asked of it so far.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end || ! waitFor ([&] { return ready (false); }, (int) (end - now)))
            return false;
        if (! windowManagerRunning())
            return waitFor ([&] { return ready (wantFocus); }, (int) (end - juce::jmin (end, juce::Time::getMillisecondCounter())));
        if (! windowManagerSync ((int) (end - juce::jmin (end, juce::Time::getMillisecondCounter()))))
            return false;
        if (ready (wantFocus))
            return true;
        if (wantFocus)
            window.toFront (true); // the manager did not give it focus on its own: ask (once per round trip)
    }
}

//==============================================================================
void moveTo (juce::Point<int> screenPos)
{
    auto* d = own();
    XTestFakeMotionEvent (d, -1, screenPos.x, screenPos.y, CurrentTime);
    untilServerShows (d, [&]
    {
        const auto state = queryPointer (d);
        return state.x == screenPos.x && state.y == screenPos.y;
    });
    settle();
}

static void button (int number, int modifiers, bool down)
{
    auto* d = own();
    if (down)
        sendModifiers (d, modifiers, true);
    XTestFakeButtonEvent (d, (unsigned int) number, down ? True : False, CurrentTime);
    const auto mask = (unsigned int) (Button1Mask << (number - 1));
    untilServerShows (d, [&] { return ((queryPointer (d).mask & mask) != 0) == down; });
    if (! down)
        sendModifiers (d, modifiers, false);
    settle();
}

void buttonDown (int number, int modifiers) { button (number, modifiers, true); }
void buttonUp (int number, int modifiers)   { button (number, modifiers, false); }

void click (juce::Point<int> screenPos, int number, int modifiers)
{
    moveTo (screenPos);
    buttonDown (number, modifiers);
    buttonUp (number, modifiers);
}

void drag (juce::Point<int> from, juce::Point<int> to, int steps, int modifiers)
{
    steps = juce::jmax (1, steps);
    moveTo (from);
    buttonDown (1, modifiers);
    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);
    buttonUp (1, modifiers);
}

bool dragWithWindowManager (juce::Point<int> from, juce::Point<int> to, int steps)
{
    steps = juce::jmax (1, steps);
    moveTo (from);
    buttonDown (1, none);
    bool synced = windowManagerSync();
    for (int i = 1; i <= steps; ++i)
    {
        moveTo (from + (to - from) * i / steps);
        synced = windowManagerSync() && synced;
    }
    buttonUp (1, none);
    return windowManagerSync() && synced;
}

juce::Point<int> centreOf (const juce::Component& c)
{
    return c.localPointToGlobal (c.getLocalBounds().getCentre());
}

static bool keyFor (::Display* d, KeySym sym, KeyCode& code, bool& needsShift)
{
    code = XKeysymToKeycode (d, sym);
    if (code == 0)
        return false;
    needsShift = XkbKeycodeToKeysym (d, code, 0, 0) != sym && XkbKeycodeToKeysym (d, code, 0, 1) == sym;
    return true;
}

static void sendKey (::Display* d, KeyCode code, int modifiers)
{
    sendModifiers (d, modifiers, true);
    sendKeyEvent (d, code, true);
    sendKeyEvent (d, code, false);
    sendModifiers (d, modifiers, false);
    settle();
}

void holdModifiers (int modifiers, bool down)
{
    sendModifiers (own(), modifiers, down);
    settle();
}

bool pressKey (const juce::String& keyName, int modifiers)
{
    auto* d = own();
    const auto sym = XStringToKeysym (keyName.toRawUTF8());
    KeyCode code = 0;
    bool needsShift = false;
    if (sym == NoSymbol || ! keyFor (d, sym, code, needsShift))
        return false;
    sendKey (d, code, modifiers | (needsShift ? shift : none));
    return true;
}

static KeySym symbolFor (juce::juce_wchar c)
{
    switch (c)
    {
        case '\n': return XK_Return;
        case '\t': return XK_Tab;
        default:   break;
    }
    // Latin-1 characters are their own key symbols; the rest of Unicode is offset.
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff))
        return (KeySym) c;
    return (KeySym) (0x01000000 | (unsigned long) c);
}

bool typeText (const juce::String& text)
{
    auto* d = own();
    struct Key { KeyCode code; bool shifted; };
    std::vector<Key> keys;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        Key k {};
        if (! keyFor (d, symbolFor (*p), k.code, k.shifted))
            return false;
        keys.push_back (k);
    }
    for (const auto& k : keys)
        sendKey (d, k.code, k.shifted ? shift : none);
    return true;
}

//==============================================================================
juce::File imageFolder()
{
    juce::File folder (PLIX_GUI_IMAGE_DIR);
    folder.createDirectory();
    return folder;
}

juce::File saveImage (const juce::Image& image, const juce::String& name)
{
    const auto target = imageFolder().getChildFile (name + ".png");
    const auto part = target.getSiblingFile (name + ".png." + juce::String (getpid()) + ".part");
    part.deleteFile();
    {
        juce::FileOutputStream out (part);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return {};
        out.flush();
        if (out.getStatus().failed())
            return {};
    }
    // rename() replaces the old picture in one step, so a reader never finds it missing or half written.
    if (::rename (part.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        part.deleteFile();
        return {};
    }
    return target;
}

juce::Image grabScreen (juce::Rectangle<int> area)
{
    assertMessageThread();
    auto* d = own();

    if (area.isEmpty())
        return {};

    // The library's requests first: a window it just shaped, moved or painted must be on the server.
    XSync (libraryDisplay(), False);
    XSync (d, False);
    auto* shot = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned) area.getWidth(),
                            (unsigned) area.getHeight(), AllPlanes, ZPixmap);

    if (shot == nullptr)
        return {};

    juce::Image out (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto p = XGetPixel (shot, x, y);
            out.setPixelAt (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                (juce::uint8) (p & 0xff)));
        }

    XDestroyImage (shot);
    return out;
}

juce::Image saveSnapshot (juce::Component& c, const juce::String& name)
{
    assertMessageThread();
    auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    saveImage (image, name);
    return image;
}

} // namespace plix_gui_harness
