/*
** The press decisions of BoxPressRules.h. Each rule list is read top to bottom and the first rule that
** applies answers; the order is the behaviour (a sizing handle edits even under Command, a Command-click
** operates a box before any port would start a cord).
*/
#include "ui/patcherview/mouse/BoxPressRules.h"

#include "patcher/patcher_editing.h"
#include "ui/patcherview/mouse/CanvasPressRules.h"

// The tests run from what overrides everything to what only autolock allows. With every fact false
// and kind JBOX_HIT_CONTENT the answer is false, because the autolock test near the end refuses
// it.
bool boxPressInteracts(const BoxPressFacts &f)
{
    if (f.locked)
        return true;
    if (f.ignoreClick)
        return false;
    // A cord in progress is tested beside the handle, so Command held while connecting does not
    // hand the press to the object.
    if (f.kind == hitSizingHandle || f.connecting)
        return false;
    if (f.command || f.wantsInteraction)
        return true;
    if (f.kind == JBOX_HIT_INLET || f.kind == JBOX_HIT_OUTLET || f.kind == JBOX_HIT_EDIT)
        return false;
    if (f.currentUseBox)
        return true;
    if (f.kind != JBOX_HIT_CONTENT || !f.autolock)
        return false;
    // Under autolock a selected box is edited, so it can still be moved, unless the view asks for
    // selected boxes to be operated.
    if (!f.operateSelected && f.selected)
        return false;
    if (f.shift || f.alt)
        return false;
    return true;
}

int boxPressPart(int kind, bool cordsShown)
{
    return (kind == JBOX_HIT_INLET || kind == JBOX_HIT_OUTLET) && !cordsShown ? JBOX_HIT_CONTENT : kind;
}

BoxPressRoute boxPressRoute(bool pending, int part, bool cordUnder)
{
    if (pending)
        return BoxPressRoute::pendingCord;
    const bool portOrHandle = part == JBOX_HIT_INLET || part == JBOX_HIT_OUTLET || part == hitSizingHandle;
    return cordUnder && !portOrHandle ? BoxPressRoute::cord : BoxPressRoute::part;
}

BoxPartPress boxPartPress(int part, bool contextual, bool patcherOfBoxes)
{
    // An outlet connects under the contextual click too; only an inlet tells the two clicks apart.
    if (part == JBOX_HIT_OUTLET || (part == JBOX_HIT_INLET && !contextual))
        return BoxPartPress::connect;
    if (part == JBOX_HIT_INLET)
        return patcherOfBoxes ? BoxPartPress::inletMenu : BoxPartPress::tellListeners;
    // The body's menu is asked of pressMenu, so its conditions stay in one place. Shift and
    // Command keep their defaults here and play no part.
    PressMenuFacts menu;
    menu.on = PressTarget::box;
    menu.contextual = contextual;
    menu.patcherOfBoxes = patcherOfBoxes;
    if ((part == JBOX_HIT_CONTENT || part == JBOX_HIT_EDIT) && pressMenu(menu) == PressMenu::box)
        return BoxPartPress::boxMenu;
    return part != 0 ? BoxPartPress::tellListeners : BoxPartPress::nothing;
}

bool boxPressArmsTextEdit(const BoxEditArmFacts &f)
{
    if (!f.canEdit || !f.editable || f.modifier)
        return false;
    // The click that first selects a box does not arm editing unless the preference says so.
    if (!f.wasSelected && !f.selectTextOnClick)
        return false;
    if (f.grouped && !f.groupMemberSelected)
        return false;
    // A second click on a box that takes double clicks under autolock is the object's, not a text edit.
    if (f.clicks != 1 && f.autolockAttr && f.wantsDoubleClick)
        return false;
    return true;
}

BoxReleaseRoute boxReleaseRoute(bool unlockedInteraction, bool lockedAtDown, bool pending)
{
    if (unlockedInteraction)
        return BoxReleaseRoute::operated;
    if (lockedAtDown)
        return BoxReleaseRoute::locked;
    return pending ? BoxReleaseRoute::pendingCord : BoxReleaseRoute::edit;
}

BoxReleaseAction boxReleaseAction(const BoxReleaseFacts &f)
{
    // Shift answers before Alt, so both held never open the help. A box this press has just added
    // stays selected, or the click would undo itself.
    if (f.shift)
        return f.selectionExtended ? BoxReleaseAction::nothing : BoxReleaseAction::deselect;
    if (f.alt)
        return BoxReleaseAction::help;
    if (!f.contextual && f.editArmed && !f.debuggerHolds)
        return BoxReleaseAction::beginEdit;
    return BoxReleaseAction::nothing;
}

// Both ends of each range count. With r at (10, 20), 100 wide and 20 high, and m = 2, x must lie
// in 12 to 18 and y in 24 to 36.
bool boxPointIsOverMenuButton(t_rect r, double m, double x, double y)
{
    if (r.height < 8)
        return false;
    const double left = r.x + m, top = r.y + m, bottom = r.y + r.height - m;
    if (x < left || x > left + 6)
        return false;
    return y >= top + 0.1 * r.height && y <= bottom - 0.1 * r.height;
}

bool boxMenuButtonShows(const BoxMenuButtonFacts &f)
{
    return f.patching && f.hasObjectOrDragTarget && !f.editingObjectBox &&
           (f.kind == JBOX_HIT_CONTENT || f.kind == JBOX_HIT_EDIT) && !f.modifier && f.overButton &&
           f.selectedCount <= 1;
}
