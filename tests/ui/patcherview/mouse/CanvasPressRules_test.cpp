// The decisions of presses and releases on the canvas's empty area, of a press while a cord is drawn, and of
// the menu a press opens on the canvas, a cord or a box, as tables: the first rule that applies wins, so each
// row holds a later rule's condition too, to show the earlier one decides.
#include <gtest/gtest.h>

#include "ui/patcherview/mouse/CanvasPressRules.h"

namespace CanvasPressRules_tests {
namespace {

using P = PendingCordPress;

// Six bools in a row convert silently, so swapped arguments would still compile and test a
// different case. Keep the parameter order in step with the column legend above the table.
PendingCordFacts pendingFacts(bool command, bool alt, bool boxInUse, bool segmented, bool nearPort, bool nearBox)
{
    PendingCordFacts f;
    f.command = command;
    f.alt = alt;
    f.boxInUse = boxInUse;
    f.segmented = segmented;
    f.nearPort = nearPort;
    f.nearBox = nearBox;
    return f;
}

// The same facts go to both functions because a press can land on the canvas or on a box while the
// cord is drawn, and the two answer differently. On the canvas, Alt on a segmented cord removes a
// corner before ports are considered; on a box, Command or the box in use abandons the cord first.
TEST(CanvasPressRules, APressWhileACordIsDrawnFinishesAbandonsOrBendsIt)
{
    // Each row holds two expected results, one for each function, so a change to a shared
    // condition has to be considered for both columns.
    struct Row {
        const char *what;
        PendingCordFacts f;
        P onCanvas, onBox;
    };
    //                                       command alt  inUse  segm.  port   box
    const Row rows[] = {
        {"Alt, segmented, at a port", pendingFacts(false, true, false, true, true, true), P::removeCorner, P::finish},
        {"Alt, straight, at a port", pendingFacts(false, true, false, false, true, true), P::finish, P::finish},
        {"at a port of a box", pendingFacts(false, false, false, false, true, true), P::finish, P::finish},
        {"at a port, no box there", pendingFacts(false, false, false, true, true, false), P::addCorner, P::finish},
        {"Command at a port", pendingFacts(true, false, false, true, true, true), P::addCorner, P::abandon},
        {"Command, Alt, segmented", pendingFacts(true, true, false, true, false, false), P::removeCorner, P::abandon},
        {"the box in use, at a port", pendingFacts(false, false, true, false, true, true), P::finish, P::abandon},
        {"segmented, nowhere", pendingFacts(false, false, false, true, false, false), P::addCorner, P::addCorner},
        {"straight, nowhere", pendingFacts(false, false, false, false, false, false), P::abandon, P::abandon},
    };
    // Take "Command at a port", with a segmented cord. On the canvas Command rules out finishing
    // there, and being segmented then adds a corner. On the box Command abandons at once. "At a
    // port, no box there" splits as well: the canvas needs both port and box to finish, the box
    // function just the port.
    for (const Row &r : rows) {
        EXPECT_EQ(canvasPressOnPendingCord(r.f), r.onCanvas) << r.what;
        EXPECT_EQ(boxPressOnPendingCord(r.f), r.onBox) << r.what;
    }
}

// Locked and unlocked presses follow separate paths. When locked, Shift-Command scrolls and the
// other locked row does nothing, cord or edge notwithstanding. When unlocked the order is cord,
// open rectangle's edge, Shift-Command, then selection.
TEST(CanvasPressRules, APressOnTheEmptyAreaTakesACordTheOpenRectangleScrollsOrSelects)
{
    using C = CanvasPress;
    struct Row {
        const char *what;
        bool locked, cordUnder, edge, shift, command;
        C press;
    };
    // Shift-Command appears with each of the stronger claims, and scrolls only after the cord and
    // then the edge are cleared. Shift or Command alone falls through to select, so the scroll
    // needs both keys.
    const Row rows[] = {
        {"locked, Shift-Command over a cord", true, true, true, true, true, C::dragScroll},
        {"locked, over a cord", true, true, true, false, true, C::nothing},
        {"a cord on the open rectangle's edge", false, true, true, true, true, C::cord},
        {"the edge, Shift-Command", false, false, true, true, true, C::openRect},
        {"Shift-Command", false, false, false, true, true, C::dragScroll},
        {"Shift", false, false, false, true, false, C::select},
        {"Command", false, false, false, false, true, C::select},
        {"plain", false, false, false, false, false, C::select},
    };
    for (const Row &r : rows) {
        // A fresh struct for each row, with all five facts assigned, so the order of the rows
        // cannot affect a result.
        CanvasPressFacts f;
        f.locked = r.locked;
        f.cordUnder = r.cordUnder;
        f.openRectEdge = r.edge;
        f.shift = r.shift;
        f.command = r.command;
        EXPECT_EQ(canvasPressAction(f), r.press) << r.what;
    }
}

// Without a contextual click there is no menu. After that the locked state is decided before the
// target's own rules: a locked cord gives the locked canvas menu even with Command on an inner
// segment, the combination that suppresses the menu when unlocked.
TEST(CanvasPressRules, TheRightButtonOpensTheMenuOfWhatItPressesUnlessAnotherGestureTakesThePress)
{
    using M = PressMenu;
    using T = PressTarget;
    // A few fields matter for one target: inner for a cord, edge for the canvas, and ofBoxes for a
    // box. The canvas row of another namespace still opens its menu, while the box row of another
    // namespace opens none.
    struct Row {
        const char *what;
        T on;
        bool contextual, locked, shift, command, inner, edge, ofBoxes;
        M menu;
    };
    //                                                  ctx    locked shift  cmd    inner  edge   boxes
    const Row rows[] = {
        {"the left button on the canvas", T::canvas, false, false, false, false, false, false, true, M::none},
        {"the left button on a cord", T::cord, false, false, false, false, false, false, true, M::none},
        {"the left button on a box", T::box, false, false, false, false, false, false, true, M::none},
        {"the canvas", T::canvas, true, false, false, false, false, false, true, M::canvas},
        {"the canvas, Shift", T::canvas, true, false, true, false, false, false, true, M::canvas},
        {"the canvas, Command", T::canvas, true, false, false, true, false, false, true, M::canvas},
        {"the canvas, of another namespace", T::canvas, true, false, false, false, false, false, false, M::canvas},
        {"the canvas, Shift-Command scrolls", T::canvas, true, false, true, true, false, false, true, M::none},
        {"the open rectangle's edge sizes it", T::canvas, true, false, false, false, false, true, true, M::none},
        {"a cord", T::cord, true, false, false, false, false, false, true, M::cord},
        {"a cord's inner segment", T::cord, true, false, false, false, true, false, true, M::cord},
        {"a cord, Shift-Command", T::cord, true, false, true, true, false, false, true, M::cord},
        {"a cord's inner segment, Command removes it", T::cord, true, false, false, true, true, false, true, M::none},
        {"a box of a patcher of boxes", T::box, true, false, false, false, false, false, true, M::box},
        {"a box, Command", T::box, true, false, false, true, false, false, true, M::box},
        {"a box of another namespace", T::box, true, false, false, false, false, false, false, M::none},
        {"locked, the canvas", T::canvas, true, true, false, false, false, false, true, M::lockedCanvas},
        {"locked, the canvas, Command", T::canvas, true, true, false, true, false, false, true, M::lockedCanvas},
        {"locked, Shift-Command scrolls", T::canvas, true, true, true, true, false, false, true, M::none},
        {"locked, a cord", T::cord, true, true, false, true, true, false, true, M::lockedCanvas},
        {"locked, a box shows its own", T::box, true, true, false, false, false, false, true, M::none},
        {"locked, the left button", T::canvas, false, true, false, false, false, false, true, M::none},
    };
    // Shift-Command is where the targets part ways. It yields no menu on the canvas, locked or
    // not, because that press scrolls, yet an unlocked cord with both keys still opens the cord's
    // menu. Treating the keys as one rule for all targets would break the cord row.
    for (const Row &r : rows) {
        PressMenuFacts f;
        f.on = r.on;
        f.contextual = r.contextual;
        f.locked = r.locked;
        f.shift = r.shift;
        f.command = r.command;
        f.innerSegment = r.inner;
        f.openRectEdge = r.edge;
        f.patcherOfBoxes = r.ofBoxes;
        EXPECT_EQ(pressMenu(f), r.menu) << r.what;
    }
}

// The locked state is the one recorded at the press, as lockedAtDown, so the release is judged by
// how the gesture began. Its rows also set a pending cord, which must not be touched in that case.
TEST(CanvasPressRules, AReleaseEndsALockedPressThenDecidesAPendingCordsFate)
{
    using R = CanvasRelease;
    // popup marks a contextual click and toggle a menu already open; closing takes both. With
    // toggle alone, a plain click while a menu is open stays an ordinary locked release.
    struct Row {
        const char *what;
        bool locked, popup, toggle, pending, straight, command;
        R release;
    };
    // For a pending cord Command is asked first, so even a straight cord is abandoned. Without it,
    // a straight cord is finished and a segmented or continued one is kept, letting further
    // presses add to it. In the last row straight and Command are set with no cord pending, and
    // neither has an effect.
    const Row rows[] = {
        {"locked, the second contextual click", true, true, true, true, true, true, R::closePopup},
        {"locked, a contextual click", true, true, false, true, true, true, R::locked},
        {"locked, a menu open, a plain click", true, false, true, false, false, false, R::locked},
        {"a cord, Command, straight", false, true, true, true, true, true, R::abandonCord},
        {"a cord, Command, segmented", false, false, false, true, false, true, R::abandonCord},
        {"a straight cord", false, false, false, true, true, false, R::finishCord},
        {"a segmented or continued cord", false, false, false, true, false, false, R::keepCord},
        {"no cord, Command, a menu open", false, true, true, false, true, true, R::edit},
    };
    // All six facts are set by name on a new struct, so the two popup columns cannot be swapped by
    // position.
    for (const Row &r : rows) {
        CanvasReleaseFacts f;
        f.lockedAtDown = r.locked;
        f.popup = r.popup;
        f.popupToggle = r.toggle;
        f.pending = r.pending;
        f.straight = r.straight;
        f.command = r.command;
        EXPECT_EQ(canvasReleaseAction(f), r.release) << r.what;
    }
}

TEST(CanvasPressRules, OnlyAPlainQuickDoubleClickOnNothingPlacesABox)
{
    // The baseline is the one case that places a box. The other flags stay at their defaults,
    // which have to mean that no transaction, rubber band, modifier or earlier hit is involved.
    auto facts = [](auto set) {
        CanvasDoubleClickFacts f;
        f.clicks = 2;
        f.quick = true;
        set(f);
        return f;
    };
    struct Row {
        const char *what;
        CanvasDoubleClickFacts f;
        bool places;
    };
    // The click count must be exactly 2. A test for "two or more" would pass the single-click row
    // but fail the triple click, placing a box again on the third release.
    const Row rows[] = {
        {"a plain quick double click", facts([](auto &) {}), true},
        {"the press's transaction ends first", facts([](auto &f) { f.transactionOpen = true; }), false},
        {"after a rubber band", facts([](auto &f) { f.rubberBand = true; }), false},
        {"with a modifier", facts([](auto &f) { f.modifier = true; }), false},
        {"on a cord, now or before", facts([](auto &f) { f.pressedSomething = true; }), false},
        {"a single click", facts([](auto &f) { f.clicks = 1; }), false},
        {"a triple click", facts([](auto &f) { f.clicks = 3; }), false},
        {"slow", facts([](auto &f) { f.quick = false; }), false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(canvasReleasePlacesBox(r.f), r.places) << r.what;
}

// A press on something updates the hover whatever else is set. Next comes Command without
// drag-scrolling, which updates if a connection ended and otherwise keeps the hover. Popups are
// considered after both.
TEST(CanvasPressRules, AReleaseOnNothingUpdatesTheHoverUnlessAMenuOpensOrNoConnectionEnded)
{
    using H = CanvasReleaseHover;
    // scroll cancels the Command rule: a Shift-Command scroll leaves Command held at release, and
    // the popup must still be able to open.
    struct Row {
        const char *what;
        bool something, command, scroll, ended, popup, toggle;
        H hover;
    };
    // Rows two and four differ just in scroll: Command with a popup keeps the hover in one and
    // opens the popup in the other. The last row sets toggle without popup and still updates, so
    // an open menu alone does not ask to be closed.
    const Row rows[] = {
        {"a cord was pressed, Command, a popup", true, true, false, false, true, false, H::update},
        {"Command, no connection ended, a popup", false, true, false, false, true, false, H::keep},
        {"Command, a connection ended", false, true, false, true, true, true, H::update},
        {"Command after drag-scrolling, a popup", false, true, true, false, true, false, H::openPopup},
        {"a popup, its menu open", false, false, false, false, true, true, H::closePopup},
        {"a popup", false, false, false, false, true, false, H::openPopup},
        {"plain", false, false, false, false, false, true, H::update},
    };
    // Six bools sit side by side in the row, and naming each target field here is what ties a
    // column to its meaning. A new column has to be copied here too, or the rule would see its
    // default.
    for (const Row &r : rows) {
        CanvasReleaseHoverFacts f;
        f.pressedSomething = r.something;
        f.command = r.command;
        f.dragScroll = r.scroll;
        f.connectionEnded = r.ended;
        f.popup = r.popup;
        f.popupToggle = r.toggle;
        EXPECT_EQ(canvasReleaseHover(f), r.hover) << r.what;
    }
}

} // namespace
} // namespace CanvasPressRules_tests
