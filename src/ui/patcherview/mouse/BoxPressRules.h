/*
** The decisions a press on a box makes, as plain functions of what was true at the press: whether the object
** is operated or the patcher edited, where an editing press goes and what it does with the part it hit,
** whether the release begins editing the box's text, where a release goes and what it does without a drag,
** whether the pointer is over a box's circle-menu button and whether that button shows.
** They read nothing but their arguments, so the canvas and the tests ask the same questions. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_BOXPRESSRULES_H
#define PLIX_UI_PATCHERVIEW_MOUSE_BOXPRESSRULES_H

#include "graphics/jgraphics_types.h"

/* The hit part of a press on a sizing handle, beside the box hit-test parts; the handle's index is its
   SizingMode. */
constexpr int hitSizingHandle = 4;

/* What the first rule that applies looks at, in that order. kind is the hit part (the box hit-test parts,
   or hitSizingHandle). */
struct BoxPressFacts {
    bool locked = false;
    bool ignoreClick = false;
    int kind = 0;
    bool connecting = false;
    bool command = false;
    bool wantsInteraction = false;
    bool currentUseBox = false;
    bool autolock = false;          // autolock applies to this box (the box may refuse it)
    bool operateSelected = false;   // the view's "operateselected"
    bool selected = false;
    bool shift = false;
    bool alt = false;
};

/* True: the press belongs to the box's object; false: the canvas edits with it. */
bool boxPressInteracts(const BoxPressFacts &f);

/* The part an editing press counts as: with the cords hidden a port starts no cord, so a press there is one
   on the object's area. */
int boxPressPart(int kind, bool cordsShown);

/* Where an editing press goes: cords being drawn take it first, then a cord drawn over the box (cordUnder:
   looked for only off the ports and handles), else the part of the box it hit. */
enum class BoxPressRoute { pendingCord, cord, part };

BoxPressRoute boxPressRoute(bool pending, int part, bool cordUnder);

/* What an editing press does with the part it hit: a port starts a cord, except that the contextual click on
   an inlet opens the inlet's menu in a patcher of boxes, where a contextual click anywhere on the body opens
   the box's menu; other parts tell the listeners. */
enum class BoxPartPress { connect, inletMenu, boxMenu, tellListeners, nothing };

BoxPartPress boxPartPress(int part, bool contextual, bool patcherOfBoxes);

/* What decides whether the release of a selecting click begins editing the box's text. */
struct BoxEditArmFacts {
    bool canEdit = false;
    bool wasSelected = false;
    bool selectTextOnClick = false;  // the "selecttextonclick_patching" preference
    bool editable = false;           // the box component lets its press edit
    bool modifier = false;           // Shift, Ctrl, Alt or Command held
    bool grouped = false;
    bool groupMemberSelected = false;
    int clicks = 1;
    bool autolockAttr = false;       // the view's "autolockunselected" attribute itself
    bool wantsDoubleClick = false;
};

bool boxPressArmsTextEdit(const BoxEditArmFacts &f);

/* Where the release of a press on a box goes: the object the press operated, a locked press's end, the cords
   being drawn, or the editing release's own steps. */
enum class BoxReleaseRoute { operated, locked, pendingCord, edit };

BoxReleaseRoute boxReleaseRoute(bool unlockedInteraction, bool lockedAtDown, bool pending);

/* What the release of a press on a box body does when nothing moved, sized or duplicated. */
enum class BoxReleaseAction { nothing, deselect, help, beginEdit };

struct BoxReleaseFacts {
    bool shift = false;
    bool alt = false;
    bool contextual = false;        // the right button (Ctrl is the command key here)
    bool selectionExtended = false; // this press added the box
    bool editArmed = false;
    bool debuggerHolds = false;
};

BoxReleaseAction boxReleaseAction(const BoxReleaseFacts &f);

/* True when canvas point (x, y) lies on the circle-menu button of a box whose canvas rectangle is r and whose
   margin is m: boxes under 8 high have none; else the leftmost 6 units of r shrunk by m, between 10 % of the
   full height from its top and bottom. */
bool boxPointIsOverMenuButton(t_rect r, double m, double x, double y);

/* What decides whether the circle-menu button shows while the pointer moves over a box. */
struct BoxMenuButtonFacts {
    bool patching = false;          // unlocked and not in presentation
    bool hasObjectOrDragTarget = false;
    bool editingObjectBox = false;  // an object box whose text is being edited
    int kind = 0;
    bool modifier = false;          // Shift, Alt or Command held
    bool overButton = false;
    int selectedCount = 0;
};

bool boxMenuButtonShows(const BoxMenuButtonFacts &f);

#endif
