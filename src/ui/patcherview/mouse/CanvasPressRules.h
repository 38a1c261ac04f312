/*
** The decisions of presses and releases on the canvas's empty area, of a press while a cord is being drawn
** (on the empty area or on a box), and of the context menu a press opens (on the canvas, a cord or a box), as
** plain functions of what was true at the event. They read nothing but their arguments, so the canvas, the box
** gestures and the tests ask the same questions. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_CANVASPRESSRULES_H
#define PLIX_UI_PATCHERVIEW_MOUSE_CANVASPRESSRULES_H

/* What a press does to the cords being drawn. */
enum class PendingCordPress { abandon, finish, addCorner, removeCorner };

struct PendingCordFacts {
    bool command = false;
    bool alt = false;
    bool boxInUse = false;     // the press is on the box being operated in the unlocked view
    bool segmented = false;    // the cords are drawn corner by corner
    bool nearPort = false;     // the hover state is at an inlet or an outlet
    bool nearBox = false;      // of a box component
};

/* On the empty area: Alt takes a segmented cord's newest corner back, a port near the pointer takes the cords
   (not under Command), a straight cord is given up, a segmented one gains a corner. */
PendingCordPress canvasPressOnPendingCord(const PendingCordFacts &f);
/* On a box: Command, or the box being operated, gives the cords up; else the port they now point at takes
   them, a segmented cord gains a corner, a straight one is given up. */
PendingCordPress boxPressOnPendingCord(const PendingCordFacts &f);

/* What a press on the empty area starts once no cord is being drawn. */
enum class CanvasPress { nothing, cord, openRect, dragScroll, select };

struct CanvasPressFacts {
    bool locked = false;
    bool cordUnder = false;    // a visible cord lies under the press
    bool openRectEdge = false; // the press is on an edge of the patcher's open rectangle
    bool shift = false;
    bool command = false;
};

CanvasPress canvasPressAction(const CanvasPressFacts &f);

/* Which context menu a press opens. Only the contextual click (the right button) opens one: on a cord the
   cord's menu, on the empty area the canvas's (its locked menu in a locked view, where cords take no presses),
   on a box's body or text the box's in an unlocked patcher of boxes (a locked box shows its own). A press that
   another gesture takes opens none: Command on a cord's inner segment removes that segment, Shift-Command
   scrolls the view, an edge of the open rectangle sizes it. */
enum class PressTarget { canvas, cord, box };
enum class PressMenu { none, canvas, lockedCanvas, cord, box };

struct PressMenuFacts {
    PressTarget on = PressTarget::canvas;
    bool contextual = false;
    bool locked = false;
    bool shift = false;
    bool command = false;
    bool innerSegment = false;   // on a cord: a segment after its first
    bool openRectEdge = false;   // on the empty area: an edge of the open rectangle
    bool patcherOfBoxes = false;
};

PressMenu pressMenu(const PressMenuFacts &f);

/* What a release on the empty area does first. */
enum class CanvasRelease {
    closePopup,    // locked: the second contextual click closes the first one's menu
    locked,        // locked: the press ends (a Command-release refreshes the Edit commands)
    abandonCord,
    finishCord,
    keepCord,      // a segmented or continued connection stays pending for the next click
    edit           // the unlocked release's own steps
};

struct CanvasReleaseFacts {
    bool lockedAtDown = false;
    bool popup = false;        // the press was a contextual one
    bool popupToggle = false;  // a contextual menu of the canvas is open
    bool pending = false;      // cords are being drawn
    bool straight = false;     // neither segmented nor continued
    bool command = false;
};

CanvasRelease canvasReleaseAction(const CanvasReleaseFacts &f);

/* Whether an unlocked release is the second click of a plain double click on the empty area, which places a
   new object box there. */
struct CanvasDoubleClickFacts {
    bool transactionOpen = false;  // the press opened a transaction (its end comes first)
    bool rubberBand = false;
    bool modifier = false;         // Shift, Ctrl or Alt at the release
    bool pressedSomething = false; // this press or the one before it hit a cord or a box part
    int clicks = 1;
    bool quick = false;            // within the double-click time of its press
};

bool canvasReleasePlacesBox(const CanvasDoubleClickFacts &f);

/* After an unlocked release on nothing: whether the hover state follows the pointer again, and what becomes of
   the canvas's contextual menu. */
enum class CanvasReleaseHover { update, keep, closePopup /* and update */, openPopup /* and keep */ };

struct CanvasReleaseHoverFacts {
    bool pressedSomething = false; // the press hit a cord or a box part
    bool command = false;
    bool dragScroll = false;
    bool connectionEnded = false;  // a connection ended during the press
    bool popup = false;
    bool popupToggle = false;
};

CanvasReleaseHover canvasReleaseHover(const CanvasReleaseHoverFacts &f);

#endif
