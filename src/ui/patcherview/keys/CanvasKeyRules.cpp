/*
** The key decisions of CanvasKeyRules.h. The rule list is read top to bottom and the first rule that applies
** answers; the order is the behaviour (mapping mode sees Command first, a cord being drawn lets only undo and
** hiding through, a locked view never edits, a Ctrl-arrow never nudges).
*/
#include "ui/patcherview/keys/CanvasKeyRules.h"

namespace {

CanvasKeyAction mappingAction(const CanvasKeyFacts &f)
{
    if (f.command)
        return CanvasKeyAction::refuse;
    if (f.key == CanvasKey::escape)
        return CanvasKeyAction::leaveMapping;
    return f.key == CanvasKey::tab ? CanvasKeyAction::moveLearnFocus : CanvasKeyAction::reportForMapping;
}

/* The rules of an unlocked view with no press in progress. */
CanvasKeyAction editingAction(const CanvasKeyFacts &f)
{
    const bool arrow = f.key == CanvasKey::arrow;
    if (f.command)
        return arrow ? CanvasKeyAction::selectNeighbour : CanvasKeyAction::refuse;
    if (f.option && arrow && !f.presentation && f.loneBoxOrCord)
        return CanvasKeyAction::stepAlongCords;
    if (f.key == CanvasKey::tab)
        return CanvasKeyAction::leaveSelection;
    if (arrow && f.boxes > 0 && !f.movingBoxes)
        return CanvasKeyAction::nudge;
    if (f.key == CanvasKey::erase)
        return f.debuggerHolds ? CanvasKeyAction::holdDelete : CanvasKeyAction::deleteSelection;
    if (f.boxes == 1 && f.cords == 0 && f.key != CanvasKey::escape && !f.option && !f.debuggerHolds &&
        (f.autoBoxEdit || f.key == CanvasKey::enter))
        return CanvasKeyAction::typeIntoBox;
    return CanvasKeyAction::none;
}

} // namespace

CanvasKeyAction canvasKeyAction(const CanvasKeyFacts &f)
{
    if (f.mapping)
        return mappingAction(f);
    if (f.connecting) {
        if (f.key == CanvasKey::escape)
            return CanvasKeyAction::abandonCord;
        if (!f.undoOrHide)
            return CanvasKeyAction::swallow;
    }
    if (f.locked || (f.pressing && !f.undoOrHide))
        return CanvasKeyAction::delegate;
    return editingAction(f);
}

CanvasKeyFollowUp canvasKeyFollowUp(bool escape, bool menuButtonShown, bool handled, bool repeat)
{
    if (escape && menuButtonShown)
        return CanvasKeyFollowUp::hideMenuButton;
    if (!handled && !repeat)
        return CanvasKeyFollowUp::singleKeyCommand;
    return CanvasKeyFollowUp::none;
}
