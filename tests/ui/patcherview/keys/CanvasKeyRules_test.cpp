// The decisions of a key that reached the canvas, as tables: what the key does first (the first rule that
// applies wins, so each row holds a later rule's condition too, to show the earlier one decides), and what
// an editing key that did nothing yet may still do.
#include <gtest/gtest.h>

#include "ui/patcherview/keys/CanvasKeyRules.h"

namespace CanvasKeyRules_tests {
namespace {

using A = CanvasKeyAction;
using K = CanvasKey;

// Each row is one set of facts and the action it must give. The facts are set independently, so a
// row may combine some that no single key press would, such as undoOrHide with an arrow, to show
// which rule is asked first.
TEST(CanvasKeyRules, TheFirstRuleThatAppliesDecidesWhatAKeyDoes)
{
    struct Row {
        const char *what;
        CanvasKeyFacts f;
        A action;
    };
    // An unlocked view with one box selected, and the preference that lets any key type into it.
    auto facts = [](auto set) {
        // Each row starts from the same three facts and changes what it names. Rows that leave the
        // key alone stand for a letter, which with these facts is typed into the box.
        CanvasKeyFacts f;
        f.boxes = 1;
        f.loneBoxOrCord = true;
        f.autoBoxEdit = true;
        set(f);
        return f;
    };
    // Neighbouring rows differ by few facts, so the deciding one can be read off. With a cord
    // drawn, erase is swallowed, but with undoOrHide as well it passes that rule and reaches
    // deleteSelection. An arrow nudges, but while boxes move it falls through to typeIntoBox,
    // because a lone box and the preference are still set.
    const Row rows[] = {
        {"mapping: Command, even on an arrow", facts([](auto &f) { f.mapping = f.command = true; f.key = K::arrow; }), A::refuse},
        {"mapping: Escape, with a cord drawn", facts([](auto &f) { f.mapping = f.connecting = true; f.key = K::escape; }), A::leaveMapping},
        {"mapping: Tab, locked", facts([](auto &f) { f.mapping = f.locked = true; f.key = K::tab; }), A::moveLearnFocus},
        {"mapping: a letter", facts([](auto &f) { f.mapping = true; }), A::reportForMapping},
        {"a cord: Escape, locked", facts([](auto &f) { f.connecting = f.locked = true; f.key = K::escape; }), A::abandonCord},
        {"a cord: delete", facts([](auto &f) { f.connecting = true; f.key = K::erase; }), A::swallow},
        {"a cord: z goes on", facts([](auto &f) { f.connecting = f.undoOrHide = true; f.key = K::erase; }), A::deleteSelection},
        {"a cord: h, locked", facts([](auto &f) { f.connecting = f.undoOrHide = f.locked = true; }), A::delegate},
        {"locked, Command", facts([](auto &f) { f.locked = f.command = true; f.key = K::arrow; }), A::delegate},
        {"pressing, an arrow", facts([](auto &f) { f.pressing = true; f.key = K::arrow; }), A::delegate},
        {"pressing, z", facts([](auto &f) { f.pressing = f.undoOrHide = f.command = true; f.key = K::arrow; }), A::selectNeighbour},
        {"Command, an arrow with Alt", facts([](auto &f) { f.command = f.option = true; f.key = K::arrow; }), A::selectNeighbour},
        {"Command, a letter", facts([](auto &f) { f.command = true; }), A::refuse},
        {"Command, Tab", facts([](auto &f) { f.command = true; f.key = K::tab; }), A::refuse},
        {"Alt-arrow from a lone box", facts([](auto &f) { f.option = true; f.key = K::arrow; }), A::stepAlongCords},
        {"Alt-arrow in presentation", facts([](auto &f) { f.option = f.presentation = true; f.key = K::arrow; }), A::nudge},
        {"Alt-arrow, two boxes", facts([](auto &f) { f.option = true; f.loneBoxOrCord = false; f.boxes = 2; f.key = K::arrow; }), A::nudge},
        {"Tab, boxes selected", facts([](auto &f) { f.key = K::tab; }), A::leaveSelection},
        {"an arrow", facts([](auto &f) { f.key = K::arrow; }), A::nudge},
        {"an arrow while boxes move", facts([](auto &f) { f.key = K::arrow; f.movingBoxes = true; }), A::typeIntoBox},
        {"an arrow, only a cord", facts([](auto &f) { f.key = K::arrow; f.boxes = 0; f.cords = 1; }), A::none},
        {"delete", facts([](auto &f) { f.key = K::erase; }), A::deleteSelection},
        {"delete, nothing selected", facts([](auto &f) { f.key = K::erase; f.boxes = 0; }), A::deleteSelection},
        {"delete, the debugger holds", facts([](auto &f) { f.key = K::erase; f.debuggerHolds = true; }), A::holdDelete},
        {"a letter", facts([](auto &) {}), A::typeIntoBox},
        {"a letter, no automatic edit", facts([](auto &f) { f.autoBoxEdit = false; }), A::none},
        {"Return, no automatic edit", facts([](auto &f) { f.autoBoxEdit = false; f.key = K::enter; }), A::typeIntoBox},
        {"Escape", facts([](auto &f) { f.key = K::escape; }), A::none},
        {"a letter, a cord selected too", facts([](auto &f) { f.cords = 1; }), A::none},
        {"a letter, two boxes", facts([](auto &f) { f.boxes = 2; }), A::none},
        {"a letter with Alt", facts([](auto &f) { f.option = true; }), A::none},
        {"a letter, the debugger holds", facts([](auto &f) { f.debuggerHolds = true; }), A::none},
    };
    // The rows share one expectation, so the text printed with a failure is what tells them apart.
    for (const Row &r : rows)
        EXPECT_EQ(canvasKeyAction(r.f), r.action) << r.what;
}

// The follow-up is asked for after the key had its chance. Escape with the button shown is settled
// before the handled and repeat flags are looked at; for other keys either flag alone rules out a
// single-key command.
TEST(CanvasKeyRules, AnEditingKeyThatDidNothingMayRunASingleKeyCommand)
{
    using F = CanvasKeyFollowUp;
    struct Row {
        const char *what;
        bool escape, buttonShown, handled, repeat;
        F followUp;
    };
    // The four flags are escape, buttonShown, handled and repeat. The first row sets them all and
    // still hides the button. The third has the button shown without Escape, so the button makes
    // no difference there. The last two set one flag each.
    const Row rows[] = {
        {"Escape takes the shown button, even when handled", true, true, true, true, F::hideMenuButton},
        {"Escape without the button", true, false, false, false, F::singleKeyCommand},
        {"a first press nothing took", false, true, false, false, F::singleKeyCommand},
        {"a repeat", false, false, false, true, F::none},
        {"handled", false, false, true, false, F::none},
    };
    for (const Row &r : rows)
        EXPECT_EQ(canvasKeyFollowUp(r.escape, r.buttonShown, r.handled, r.repeat), r.followUp) << r.what;
}

} // namespace
} // namespace CanvasKeyRules_tests
