// The decisions of a press on a box, as tables: whether the object is operated (the first rule that applies
// wins, so each row holds a later rule's condition too, to show the earlier one decides), where an editing
// press goes and what it does with the part it hit, whether the release begins a text edit, where a release
// goes, what a plain release does, where the circle-menu button lies and when it shows.
#include <gtest/gtest.h>

#include "patcher/patcher_editing.h"
#include "ui/patcherview/mouse/BoxPressRules.h"

namespace BoxPressRules_tests {
namespace {

// Passed as a hit kind next to the JBOX_HIT_ constants, so it has to differ from the inlet,
// outlet, content and edit values, and from the 0 that a later table uses for a press on nothing.
// If it matched one of them, rows with different expectations would describe the same press.
constexpr int handle = 4;

// Read downward, the rows give the order: locked, ignoreclick, handle, cord being drawn, Command,
// the box asking, port, edit band, box in use, autolock off, selected, Shift or Alt. A press that
// passes all of these operates the object. Moving one check past another can flip a row that sets
// both conditions.
TEST(BoxPressRules, TheFirstRuleThatAppliesDecidesWhetherTheObjectIsOperated)
{
    struct Row {
        const char *what;
        BoxPressFacts f;
        bool interacts;
    };
    // The starting point is a press on the content with autolock on, which the last row expects to
    // operate the object. A row changes just the fields it names; the rest keep the struct's
    // defaults, and the table reads correctly only while those defaults mean "off".
    auto facts = [](auto set) {
        BoxPressFacts f;
        f.kind = JBOX_HIT_CONTENT;
        f.autolock = true;
        set(f);
        return f;
    };
    // Two rows fix the place of the box-in-use check. An inlet of the box in use expects false, so
    // ports are tested before it; the box in use without autolock expects true, so it is tested
    // before the autolock rule, which alone gives false.
    const Row rows[] = {
        {"locked, even with ignoreclick", facts([](auto &f) { f.locked = true; f.ignoreClick = true; }), true},
        {"ignoreclick beats Command", facts([](auto &f) { f.ignoreClick = true; f.command = true; }), false},
        {"a sizing handle under Command", facts([](auto &f) { f.kind = handle; f.command = true; }), false},
        {"a cord being drawn beats asking", facts([](auto &f) { f.connecting = true; f.wantsInteraction = true; }), false},
        {"Command on an outlet", facts([](auto &f) { f.command = true; f.kind = JBOX_HIT_OUTLET; }), true},
        {"the box asks", facts([](auto &f) { f.wantsInteraction = true; f.kind = JBOX_HIT_EDIT; }), true},
        {"an inlet of the box in use", facts([](auto &f) { f.kind = JBOX_HIT_INLET; f.currentUseBox = true; }), false},
        {"the edit band", facts([](auto &f) { f.kind = JBOX_HIT_EDIT; }), false},
        {"the box in use, no autolock", facts([](auto &f) { f.currentUseBox = true; f.autolock = false; }), true},
        {"no autolock", facts([](auto &f) { f.autolock = false; }), false},
        {"selected, operateselected off", facts([](auto &f) { f.selected = true; }), false},
        {"selected, operateselected on", facts([](auto &f) { f.selected = true; f.operateSelected = true; }), true},
        {"Shift under autolock", facts([](auto &f) { f.shift = true; }), false},
        {"Alt under autolock", facts([](auto &f) { f.alt = true; }), false},
        {"plain click under autolock", facts([](auto &) {}), true},
    };
    // EXPECT_EQ does not stop the test, so one run reports all the rows that fail. They share one
    // source line, and the streamed text is what tells them apart.
    for (const Row &r : rows)
        EXPECT_EQ(boxPressInteracts(r.f), r.interacts) << r.what;
}

// Two functions are checked in sequence: boxPressPart turns the raw hit into the part that counts,
// then boxPressRoute picks the destination from that part, the pending state and any cord
// underneath.
TEST(BoxPressRules, AnEditingPressGoesToPendingCordsThenToACordOverTheBoxThenToThePartHit)
{
    using R = BoxPressRoute;
    // Here kind is the raw hit and part the expected intermediate result; they differ in the rows
    // where a port is hit while cords are hidden.
    struct Row {
        const char *what;
        int kind;
        bool cordsShown, pending, cordUnder;
        int part;
        R route;
    };
    // With cords hidden a port counts as body. The outlet row starts as JBOX_HIT_OUTLET, becomes
    // JBOX_HIT_CONTENT, and the cord beneath then takes the press. With cords shown, an inlet
    // stays an inlet and keeps the press despite the cord under it. A handle is the same part
    // either way.
    const Row rows[] = {
        {"cords pending, a cord under the body", JBOX_HIT_CONTENT, true, true, true, JBOX_HIT_CONTENT, R::pendingCord},
        {"cords pending, an outlet", JBOX_HIT_OUTLET, true, true, false, JBOX_HIT_OUTLET, R::pendingCord},
        {"a cord under the body", JBOX_HIT_CONTENT, true, false, true, JBOX_HIT_CONTENT, R::cord},
        {"a cord under the edit band", JBOX_HIT_EDIT, true, false, true, JBOX_HIT_EDIT, R::cord},
        {"a cord under an inlet", JBOX_HIT_INLET, true, false, true, JBOX_HIT_INLET, R::part},
        {"a cord under a handle", handle, true, false, true, handle, R::part},
        {"the body", JBOX_HIT_CONTENT, true, false, false, JBOX_HIT_CONTENT, R::part},
        {"an outlet, cords hidden, a cord under it", JBOX_HIT_OUTLET, false, false, true, JBOX_HIT_CONTENT, R::cord},
        {"an inlet, cords hidden", JBOX_HIT_INLET, false, false, false, JBOX_HIT_CONTENT, R::part},
        {"a handle, cords hidden", handle, false, false, false, handle, R::part},
    };
    for (const Row &r : rows) {
        // The computed part, not the expected one, goes on to the route check, so a mistake in
        // boxPressPart can show up as two failures for one row.
        const int part = boxPressPart(r.kind, r.cordsShown);
        EXPECT_EQ(part, r.part) << r.what;
        EXPECT_EQ(boxPressRoute(r.pending, part, r.cordUnder), r.route) << r.what;
    }
}

// An outlet connects even on a contextual click, while an inlet gives that click up: to its menu
// in a patcher of boxes, to the listeners elsewhere.
TEST(BoxPressRules, APortStartsACordUnlessAnInletsContextualClickOpensItsMenu)
{
    using P = BoxPartPress;
    struct Row {
        const char *what;
        int part;
        bool contextual, boxes;
        P press;
    };
    // The last row sets both flags with part 0 and still expects nothing, so an empty hit must be
    // ruled out before the menu choice is made.
    const Row rows[] = {
        {"an outlet, contextual, in a patcher of boxes", JBOX_HIT_OUTLET, true, true, P::connect},
        {"an inlet", JBOX_HIT_INLET, false, true, P::connect},
        {"an inlet, contextual, in a patcher of boxes", JBOX_HIT_INLET, true, true, P::inletMenu},
        {"an inlet, contextual, elsewhere", JBOX_HIT_INLET, true, false, P::tellListeners},
        {"the body, contextual, in a patcher of boxes", JBOX_HIT_CONTENT, true, true, P::boxMenu},
        {"the text, contextual, in a patcher of boxes", JBOX_HIT_EDIT, true, true, P::boxMenu},
        {"the body, contextual, elsewhere", JBOX_HIT_CONTENT, true, false, P::tellListeners},
        {"the body", JBOX_HIT_CONTENT, false, true, P::tellListeners},
        {"a handle", handle, false, false, P::tellListeners},
        {"nothing", 0, true, true, P::nothing},
    };
    for (const Row &r : rows)
        EXPECT_EQ(boxPartPress(r.part, r.contextual, r.boxes), r.press) << r.what;
}

// From row to row one more leading flag is cleared, so each result shows who takes the release
// once the stronger claim is gone. Editing is what remains when all three are false.
TEST(BoxPressRules, AReleaseGoesToTheObjectThenToALockedPressThenToPendingCords)
{
    using R = BoxReleaseRoute;
    struct Row {
        bool interaction, locked, pending;
        R route;
    };
    const Row rows[] = {
        {true, true, true, R::operated},
        {false, true, true, R::locked},
        {false, false, true, R::pendingCord},
        {false, false, false, R::edit},
    };
    // These rows carry no name, so a failure is identified by its three flags, streamed in field
    // order with no separator.
    for (const Row &r : rows)
        EXPECT_EQ(boxReleaseRoute(r.interaction, r.locked, r.pending), r.route)
            << r.interaction << r.locked << r.pending;
}

TEST(BoxPressRules, AReleaseBeginsATextEditOnlyWhenEveryConditionHolds)
{
    // The baseline already arms an edit, so a row expecting false differs from it just by the
    // condition it names. The click count is left at its default, which must not count as a double
    // click.
    auto facts = [](auto set) {
        BoxEditArmFacts f;
        f.canEdit = f.wasSelected = f.editable = true;
        set(f);
        return f;
    };
    struct Row {
        const char *what;
        BoxEditArmFacts f;
        bool arms;
    };
    // Some conditions lift others: selectTextOnClick makes up for a box not selected before, and
    // groupMemberSelected for a grouped one. A double click is refused when clicks is 2 and both
    // autolockAttr and wantsDoubleClick are set; dropping either the count or the attribute arms
    // the edit again.
    const Row rows[] = {
        {"a second click on a selected box", facts([](auto &) {}), true},
        {"first click", facts([](auto &f) { f.wasSelected = false; }), false},
        {"first click, select text on click", facts([](auto &f) { f.wasSelected = false; f.selectTextOnClick = true; }), true},
        {"cannot edit", facts([](auto &f) { f.canEdit = false; }), false},
        {"not editable", facts([](auto &f) { f.editable = false; }), false},
        {"a modifier", facts([](auto &f) { f.modifier = true; }), false},
        {"grouped", facts([](auto &f) { f.grouped = true; }), false},
        {"grouped, member alone", facts([](auto &f) { f.grouped = true; f.groupMemberSelected = true; }), true},
        {"double click the object takes", facts([](auto &f) { f.clicks = 2; f.autolockAttr = true; f.wantsDoubleClick = true; }), false},
        {"double click, no autolock", facts([](auto &f) { f.clicks = 2; f.wantsDoubleClick = true; }), true},
        {"single click the object would take twice", facts([](auto &f) { f.autolockAttr = true; f.wantsDoubleClick = true; }), true},
    };
    for (const Row &r : rows)
        EXPECT_EQ(boxPressArmsTextEdit(r.f), r.arms) << r.what;
}

// Shift is looked at before Alt, and Alt before the armed edit: Shift with Alt deselects, and Alt
// on an armed box opens help instead of editing.
TEST(BoxPressRules, APlainReleaseDeselectsOpensHelpOrEdits)
{
    using A = BoxReleaseAction;
    // The extended column says that this same press added the box to the selection. Without that
    // exemption, a single Shift-click would select the box on the way down and deselect it on
    // release.
    struct Row {
        const char *what;
        bool shift, alt, contextual, extended, armed, held;
        A action;
    };
    const Row rows[] = {
        {"Shift on a box it did not add", true, false, false, false, true, false, A::deselect},
        {"Shift on the box it added", true, false, false, true, false, false, A::nothing},
        {"Shift and Alt", true, true, false, false, false, false, A::deselect},
        {"Alt", false, true, false, false, true, false, A::help},
        {"armed", false, false, false, false, true, false, A::beginEdit},
        {"armed, right button", false, false, true, false, true, false, A::nothing},
        {"armed, debugger holds", false, false, false, false, true, true, A::nothing},
        {"not armed", false, false, false, false, false, false, A::nothing},
    };
    for (const Row &r : rows) {
        // Declared inside the loop, so no flag carries over from the previous row. Assigning by
        // name also keeps the table's column order independent of the struct's.
        BoxReleaseFacts f;
        f.shift = r.shift;
        f.alt = r.alt;
        f.contextual = r.contextual;
        f.selectionExtended = r.extended;
        f.editArmed = r.armed;
        f.debuggerHolds = r.held;
        EXPECT_EQ(boxReleaseAction(f), r.action) << r.what;
    }
}

// For the box 20 high and a margin of 7, the strip runs from 7 to 13 across and from 9 to 11 down,
// edges included. That leaves 9 above and 9 below, so it is centred vertically.
TEST(BoxPressRules, TheMenuButtonCoversSixColumnsInsideTheMarginAndTheMiddleRows)
{
    const double m = 7;
    // Position first, then size. The origin is away from zero so that a test point compared
    // without regard to the rectangle's position would fail.
    const t_rect box20 = {100, 50, 60, 20};
    struct Row {
        t_rect r;
        double x, y;   // relative to the rectangle
        bool over;
    };
    // Each edge is tried on the line and half a unit outside it. Down the box, m + 2 is 9 and 18 -
    // m is 11, so 8.5 and 11.5 must miss. Halves are exact in a double, so no tolerance is needed.
    const Row rows[] = {
        {box20, m, 10, true},
        {box20, m + 6, 10, true},
        {box20, m - 0.5, 10, false},
        {box20, m + 6.5, 10, false},
        {box20, m + 3, m + 2, true},
        {box20, m + 3, m + 1.5, false},
        {box20, m + 3, 18 - m, true},
        {box20, m + 3, 18 - m + 0.5, false},
        {{100, 50, 60, 7}, 0, 3.5, false},   // under 8 high: no button at all
        {{100, 50, 60, 7}, m, 3.5, false},
    };
    // Adds the rectangle's origin, so the row's (7, 10) is tested as (107, 60). The message prints
    // the relative pair, as written in the table.
    for (const Row &r : rows)
        EXPECT_EQ(boxPointIsOverMenuButton(r.r, m, r.r.x + r.x, r.r.y + r.y), r.over) << r.x << ", " << r.y;
}

TEST(BoxPressRules, TheMenuButtonShowsOnlyWhenEveryConditionHolds)
{
    // The baseline shows the button, with one box selected and the pointer on the edit band. Rows
    // expecting false each spoil one field, which makes that field the cause.
    auto facts = [](auto set) {
        BoxMenuButtonFacts f;
        f.patching = f.hasObjectOrDragTarget = f.overButton = true;
        f.kind = JBOX_HIT_EDIT;
        f.selectedCount = 1;
        set(f);
        return f;
    };
    struct Row {
        const char *what;
        BoxMenuButtonFacts f;
        bool shows;
    };
    // The selection limit is at most one: counts 0 and 1 show the button and 2 hides it. The edit
    // band and the content area both qualify as the hit kind, an inlet does not.
    const Row rows[] = {
        {"all hold", facts([](auto &) {}), true},
        {"the object's area", facts([](auto &f) { f.kind = JBOX_HIT_CONTENT; }), true},
        {"nothing selected", facts([](auto &f) { f.selectedCount = 0; }), true},
        {"locked or presenting", facts([](auto &f) { f.patching = false; }), false},
        {"no object, no drag target", facts([](auto &f) { f.hasObjectOrDragTarget = false; }), false},
        {"an object box being typed into", facts([](auto &f) { f.editingObjectBox = true; }), false},
        {"an inlet", facts([](auto &f) { f.kind = JBOX_HIT_INLET; }), false},
        {"a modifier", facts([](auto &f) { f.modifier = true; }), false},
        {"off the strip", facts([](auto &f) { f.overButton = false; }), false},
        {"two selected", facts([](auto &f) { f.selectedCount = 2; }), false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(boxMenuButtonShows(r.f), r.shows) << r.what;
}

} // namespace
} // namespace BoxPressRules_tests
