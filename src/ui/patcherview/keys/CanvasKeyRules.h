/*
** The decisions a key that reached the canvas makes, as plain functions of what was true when it came: what
** the key does first (mapping, a cord being drawn, a locked view, navigation, nudging, deleting, typing into
** a box), then what an editing key that did nothing yet may still do. They read nothing but their arguments,
** so the canvas and the tests ask the same questions. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_KEYS_CANVASKEYRULES_H
#define PLIX_UI_PATCHERVIEW_KEYS_CANVASKEYRULES_H

/* The keys the rules tell apart; every other key is "other". */
enum class CanvasKey { other, escape, tab, arrow, erase /* backspace or delete */, enter };

/* What the first rule that applies looks at, in that order. */
struct CanvasKeyFacts {
    bool mapping = false;        // the view's "ismappingenabled"
    bool command = false;
    CanvasKey key = CanvasKey::other;
    bool connecting = false;     // a cord is being drawn
    bool undoOrHide = false;     // the character is z or h, in either case
    bool locked = false;
    bool pressing = false;       // a mouse press is in progress
    bool option = false;
    bool presentation = false;
    bool loneBoxOrCord = false;  // a patcher, and exactly one box or exactly one cord selected
    int boxes = 0;               // selected boxes
    int cords = 0;               // selected cords
    bool movingBoxes = false;
    bool debuggerHolds = false;  // the debugger holds execution
    bool autoBoxEdit = false;    // the "autoboxedit_patching" preference
};

enum class CanvasKeyAction {
    refuse,            // not the canvas's key: answered false at once
    leaveMapping,      // Escape in mapping mode
    moveLearnFocus,    // Tab in mapping mode
    reportForMapping,  // any other key in mapping mode goes to the key objects only
    abandonCord,       // Escape while a cord is drawn
    swallow,           // taken and nothing done (a cord is drawn)
    delegate,          // a locked view or a press in progress: the key delegate and the key objects
    selectNeighbour,   // Ctrl-arrow
    stepAlongCords,    // Alt-arrow from a lone box or cord
    leaveSelection,    // Tab
    nudge,             // an arrow moves the selected boxes
    deleteSelection,
    holdDelete,        // delete while the debugger holds: taken, nothing deleted
    typeIntoBox,       // the key begins editing the one selected box's text
    none               // no editing rule applies: what follows an editing key decides
};

CanvasKeyAction canvasKeyAction(const CanvasKeyFacts &f);

/* What an editing key may still do once its own rule ran (handled: that rule took it). A key already held is
   the key's automatic repeat. */
enum class CanvasKeyFollowUp { hideMenuButton, singleKeyCommand, none };

CanvasKeyFollowUp canvasKeyFollowUp(bool escape, bool menuButtonShown, bool handled, bool repeat);

#endif
