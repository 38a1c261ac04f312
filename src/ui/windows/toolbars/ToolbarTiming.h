/*
** The timed behaviour of toolbars as plain state machines on an explicit clock, so that tests run them on a
** clock of their own: when a dynamic toolbar's reveal or hide timer starts and what it does when it fires,
** when a caption shows and how long it waits, and an item's press-and-hold. The components run them from
** their GUI-library timers with toolbarclock_now(). Times are milliseconds.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TOOLBARTIMING_H
#define PLIX_UI_WINDOWS_TOOLBARS_TOOLBARTIMING_H

#include <functional>

namespace toolbar_timing {

constexpr int slideMs = 250;         /* a dynamic toolbar sliding in or out */
constexpr int revealDelayMs = 150;   /* the mouse in the activation area to the slide in */
constexpr int hideDelayMs = 400;     /* the mouse gone to the slide out */
constexpr int captionDelayMs = 500;  /* the mouse on an item to its caption */
constexpr int captionQuickMs = 250;  /* leaving another item less than this ago shows the caption at once */
constexpr int captionCheckMs = 250;  /* a shown caption checks the mouse this often */
constexpr int holdMs = 600;          /* press-and-hold to the menu */

/* What the reveal listener does with a mouse move or enter. */
enum class RevealAction { none, cancelTimer, startReveal, startHide };

struct RevealInput {
    bool pinned, windowAnimating, toolbarAnimating;
    bool inActivationArea, showing, leftButtonDown, timerRunning, focusInToolbarOrTopBars;
};
RevealAction revealActionForMouse(const RevealInput &in);

/* The delay before a caption shows: 0 (at once) when the mouse left another item of the same toolbar less
** than captionQuickMs ago; lastExitMs < 0 means never. */
int captionDelay(double nowMs, double lastExitMs);

/* Press-and-hold of a menu item: a press arms a hold that fires holdMs later unless released or dragged
** out before; a release after it fired is no click. */
class PressAndHold {
public:
    /* A press at now: arms the hold when it is no popup-menu click and the item is enabled. */
    void press(double nowMs, bool popupClick, bool enabled);
    /* Dragging out of the item before the hold fires disarms it. */
    void dragOut() { pending = false; }
    /* Whether the hold's timer runs. */
    bool isArmed() const noexcept { return armed; }
    /* When the timer comes due at now it stops and the hold counts as fired; true when the press still holds:
    ** the menu is to open. */
    bool fireIfDue(double nowMs);
    /* The release: whether it counts as a click. Every release disarms. */
    bool release();
    bool isPending() const noexcept { return pending; }
    bool hasFired() const noexcept { return fired; }
    double dueAtMs() const noexcept { return dueAt; }

private:
    bool pending = false, fired = false, armed = false;
    double dueAt = 0;
};

} // namespace toolbar_timing

/* The clock the toolbars read: the GUI library's millisecond counter, or a test's. */
double toolbarclock_now();
/* Replaces the clock (an empty function puts the real one back). */
void toolbarclock_set(std::function<double()> clock);

#endif
