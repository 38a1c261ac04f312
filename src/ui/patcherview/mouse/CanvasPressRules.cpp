/*
** The press and release decisions of CanvasPressRules.h. Each rule list is read top to bottom and the first
** rule that applies answers; the order is the behaviour (a locked press never selects, a cord under the press
** beats the open rectangle's edge, a Command-release gives a pending cord up however it was drawn).
*/
#include "ui/patcherview/mouse/CanvasPressRules.h"

PendingCordPress canvasPressOnPendingCord(const PendingCordFacts &f)
{
    if (f.segmented && f.alt)
        return PendingCordPress::removeCorner;
    if (!f.command && f.nearPort && f.nearBox)
        return PendingCordPress::finish;
    return f.segmented ? PendingCordPress::addCorner : PendingCordPress::abandon;
}

PendingCordPress boxPressOnPendingCord(const PendingCordFacts &f)
{
    if (f.command || f.boxInUse)
        return PendingCordPress::abandon;
    if (f.nearPort)
        return PendingCordPress::finish;
    return f.segmented ? PendingCordPress::addCorner : PendingCordPress::abandon;
}

CanvasPress canvasPressAction(const CanvasPressFacts &f)
{
    const bool scroll = f.shift && f.command;
    if (f.locked)
        return scroll ? CanvasPress::dragScroll : CanvasPress::nothing;
    if (f.cordUnder)
        return CanvasPress::cord;
    if (f.openRectEdge)
        return CanvasPress::openRect;
    return scroll ? CanvasPress::dragScroll : CanvasPress::select;
}

PressMenu pressMenu(const PressMenuFacts &f)
{
    if (!f.contextual)
        return PressMenu::none;
    const bool scroll = f.shift && f.command;
    if (f.locked) {
        if (f.on == PressTarget::box || scroll)
            return PressMenu::none;
        return PressMenu::lockedCanvas;
    }
    switch (f.on) {
    case PressTarget::box:
        return f.patcherOfBoxes ? PressMenu::box : PressMenu::none;
    case PressTarget::cord:
        return f.command && f.innerSegment ? PressMenu::none : PressMenu::cord;
    case PressTarget::canvas:
        break;
    }
    return scroll || f.openRectEdge ? PressMenu::none : PressMenu::canvas;
}

CanvasRelease canvasReleaseAction(const CanvasReleaseFacts &f)
{
    if (f.lockedAtDown)
        return f.popup && f.popupToggle ? CanvasRelease::closePopup : CanvasRelease::locked;
    if (!f.pending)
        return CanvasRelease::edit;
    if (f.command)
        return CanvasRelease::abandonCord;
    return f.straight ? CanvasRelease::finishCord : CanvasRelease::keepCord;
}

bool canvasReleasePlacesBox(const CanvasDoubleClickFacts &f)
{
    return !f.transactionOpen && !f.rubberBand && !f.modifier && !f.pressedSomething && f.clicks == 2 && f.quick;
}

CanvasReleaseHover canvasReleaseHover(const CanvasReleaseHoverFacts &f)
{
    if (f.pressedSomething)
        return CanvasReleaseHover::update;
    if (f.command && !f.dragScroll)
        return f.connectionEnded ? CanvasReleaseHover::update : CanvasReleaseHover::keep;
    if (f.popup)
        return f.popupToggle ? CanvasReleaseHover::closePopup : CanvasReleaseHover::openPopup;
    return CanvasReleaseHover::update;
}
