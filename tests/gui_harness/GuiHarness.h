// Real input and picture capture for window tests: X input through the XTest extension, sent on a display
// connection of the harness's own, and images saved as PNG into the build tree for a failure to be looked at.
// Invariants: every call runs on the GUI library's message thread; an input call returns only once the X
// server has processed the input and the library's message loop has dispatched what it caused (but for
// moveFromOutside, which leaves the library behind the server on purpose).
// Tests using it run under tests/with_display.sh --wm (see plix_gui_tests in tests/CMakeLists.txt), and
// their suites are named Gui... so that the helper can pick them out.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plix_gui_harness {

/** Modifier keys held down around a click or key press (combine with |). */
enum Modifier { none = 0, shift = 1, ctrl = 2, alt = 4 };

/** While one exists, the GUI library runs on this thread and the harness holds its own display connection.
    A test suite keeps one from SetUpTestSuite to TearDownTestSuite; the calls below need one. */
class Session
{
public:
    Session();
    ~Session();

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;

    JUCE_DECLARE_NON_COPYABLE (Session)
};

/** True when a window manager has announced itself on the display (_NET_SUPPORTING_WM_CHECK). */
bool windowManagerRunning();

/** True when the window manager state (e.g. "_NET_WM_STATE_ABOVE") is set on the component's window, as
    the server has it. */
bool hasWindowState (const juce::Component& window, const char* stateName);

/** Brings everything up to date: the server has processed all input sent, the library has read every X
    event it caused and dispatched every message posted. Returns false when the library kept posting for
    longer than a bounded number of rounds (a timer that fires constantly). */
bool settle();

/** Runs the message loop until the condition holds or the time is over; returns the condition's last answer.
    Used for what arrives from outside the process (the window manager mapping or focusing a window). */
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Returns once the window manager has handled everything asked of it before the call, by the library or
    the harness (it answers a request of the harness's, sent after them, and handles requests in order), and
    the library has dispatched what that caused: exposures, moves, focus. False when it did not answer in
    time or no window manager runs. */
bool windowManagerSync (int timeoutMs = 5000);

/** Shows a component as a desktop window and waits until the window manager is done with it: mapped and
    placed, the library's idea of its place agreeing with the server's, and (when asked) focused and the
    manager's active window. Returns false when that did not happen in time. */
bool showAndWait (juce::Component& window, bool wantFocus = true, int timeoutMs = 5000);

/** Waits until the window manager is done with what was asked of a shown window so far (placing, centring,
    moving it) and the server has it where the library has it. For a window the code under test showed (a
    dialog), before a test clicks into it. False when that did not happen in time. */
bool waitUntilPlaced (const juce::Component& window, int timeoutMs = 5000);

/** Moves a shown window's top left to a point on the screen and waits until the window manager has carried
    the move out: the server has the window where the library has it, which a test must wait for before it
    clicks a place it computed from the new position. False when that did not happen in time. */
bool moveAndWait (juce::Component& window, juce::Point<int> topLeft, int timeoutMs = 5000);

/** Moves a window's top left to a point on the screen as another program would: a request on the harness's
    own connection, which the window manager carries out. Waits (for the window to be shown first, then for
    the move) on the server alone, without running the library's message loop, so the library has not read of
    the move when it returns. False when the server did not have the window there in time. */
bool moveFromOutside (const juce::Component& window, juce::Point<int> topLeft, int timeoutMs = 5000);

/** The top left of the component's window on the screen as the server has it now, which the library's idea
    of it follows only once it has read the server's news (an empty optional when the window is not shown). */
std::optional<juce::Point<int>> serverPosition (const juce::Component& window);

/** Asks the window manager to add or remove a state (e.g. "_NET_WM_STATE_FULLSCREEN") of the component's
    window, as a taskbar or the user's key binding would; returns at once (see windowManagerSync). */
void requestWindowState (const juce::Component& window, const char* stateName, bool on);

/** The window manager's _NET_ACTIVE_WINDOW, as the server has it (0 when none). */
unsigned long activeWindow();

/** Reads a 32-bit property of the component's window (e.g. "_NET_FRAME_EXTENTS"); empty when unset. */
std::vector<long> windowProperty (const juce::Component& window, const char* name);

//==============================================================================
/** Moves the pointer to a point on the screen (physical pixels; the tests run at scale 1). */
void moveTo (juce::Point<int> screenPos);

/* Two clicks at one place within the library's double-click time count as a double click; a test that
   wants two single clicks there moves the pointer away between them. */

/** Presses or releases a mouse button (1 left, 2 middle, 3 right) where the pointer is. */
void buttonDown (int button = 1, int modifiers = none);
void buttonUp (int button = 1, int modifiers = none);

/** Moves there, then presses and releases the button. */
void click (juce::Point<int> screenPos, int button = 1, int modifiers = none);

/** Presses the left button at from, moves in steps to to (each step dispatched), and releases it there. */
void drag (juce::Point<int> from, juce::Point<int> to, int steps = 8, int modifiers = none);

/** As drag, for the window manager's own handles (a frame's grip or title): after the press and after each
    step it waits until the window manager has read them. A window manager that merges the motions it finds
    waiting would otherwise take the last one as the drag's start and resize or move by nothing. */
bool dragWithWindowManager (juce::Point<int> from, juce::Point<int> to, int steps = 8);

/** The centre of a component on the screen, the usual place to click it. */
juce::Point<int> centreOf (const juce::Component& c);

/** Presses (down) or releases modifier keys alone, as a user holding Shift through part of a drag does. */
void holdModifiers (int modifiers, bool down);

/** Presses and releases a key named by its X key name ("Return", "Escape", "Left", "a", "F5") with
    modifiers held. Returns false for a name the keyboard map does not have. */
bool pressKey (const juce::String& keyName, int modifiers = none);

/** Types text character by character, with Shift where the keyboard map needs it. Returns false (having
    typed nothing) when a character has no key on the map. */
bool typeText (const juce::String& text);

//==============================================================================
/** Where this run's pictures go: <build>/Testing/gui-images (made when needed). */
juce::File imageFolder();

/** Saves an image as <name>.png in the image folder (written aside and renamed into place); returns the
    file, or a default File when writing failed. */
juce::File saveImage (const juce::Image& image, const juce::String& name);

/** What the screen shows in an area (screen pixels), as the X server has composed it: windows over windows,
    shaped windows showing what lies below them. Taken once the server has processed everything asked of it;
    an invalid image when the server refused (an area off the screen). */
juce::Image grabScreen (juce::Rectangle<int> area);

/** Paints a component into an image (as it would be on screen) and saves it; returns that image. */
juce::Image saveSnapshot (juce::Component& c, const juce::String& name);

} // namespace plix_gui_harness
