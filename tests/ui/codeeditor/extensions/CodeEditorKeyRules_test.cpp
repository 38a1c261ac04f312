// The code editor's key rules, in order: each row holds the facts of one key and the action the rules answer;
// rows that also hold a later rule's condition (Ctrl+Left, Shift+Home, Ctrl+Shift+Z, a read-only editor's
// Ctrl+]) show which rule decides. Ctrl is the command modifier; Alt the option one.
#include <gtest/gtest.h>

#include "ui/codeeditor/extensions/CodeEditorKeyRules.h"

#include <vector>

namespace CodeEditorKeyRules_tests {
namespace {

using namespace CodeEditorKeyRules;

// One key press and the answer it must get, kept as plain data, so a new case is one more line in
// the table.
struct Row {
    // Printed when the row fails. The failure message shows only this text and two action numbers,
    // not the facts, so it has to name the key.
    const char *what;
    Facts facts;
    Action expected;
};

// Facts for a key that has a name rather than a character. The flags go by position (ctrl, alt,
// shift, readOnly), so Shift+Left is key(Key::left, false, false, true); two swapped flags still
// compile and test a different key.
Facts key(Key k, bool ctrl = false, bool alt = false, bool shift = false, bool readOnly = false)
{
    // character and text keep the defaults of Facts. Alt+Up expects notConsumed, so those defaults
    // must not count as typed text.
    Facts f;
    f.key = k;
    f.ctrl = ctrl;
    f.alt = alt;
    f.shift = shift;
    f.readOnly = readOnly;
    return f;
}

// Facts for a key known by its character; f.key keeps its default, which must match no named-key
// rule.
Facts letter(int c, int text, bool ctrl = false, bool alt = false, bool shift = false, bool readOnly = false)
{
    Facts f;
    // The key itself, before modifiers change it: 'a' for both a and Shift+a.
    f.character = c;
    // What the key press types. With Ctrl held, the rows give the control code, the low five bits
    // of the character: 'c' gives 3, 'z' gives 26 and ']' (0x5d) gives 0x1d. With Shift, 'a' types
    // 'A'.
    f.text = text;
    f.ctrl = ctrl;
    f.alt = alt;
    f.shift = shift;
    f.readOnly = readOnly;
    return f;
}

// decide() gets nothing but the facts, so no editor or document is needed and the rows do not
// affect each other. Read-only rows come beside editable ones: Ctrl+Z and typing are refused
// there, while Left and Ctrl+C still answer.
TEST(CodeEditorKeyRules, TheFirstRuleThatMatchesDecides)
{
    const std::vector<Row> rows = {
        {"Ctrl+Up", key(Key::up, true), Action::documentStart},
        {"Ctrl+Down", key(Key::down, true), Action::documentEnd},
        {"Ctrl+Left: line start, before the bracket rule", key(Key::left, true), Action::lineStart},
        {"Ctrl+Shift+Right", key(Key::right, true, false, true), Action::lineEnd},
        {"Ctrl+Alt+Left: two modifiers, nothing", key(Key::left, true, true), Action::notConsumed},
        {"Left", key(Key::left), Action::left},
        {"Shift+Left", key(Key::left, false, false, true), Action::left},
        {"Alt+Right: a word", key(Key::right, false, true), Action::wordRight},
        {"Home", key(Key::home), Action::lineStart},
        {"Shift+Home", key(Key::home, false, false, true), Action::lineStart},
        {"Ctrl+Home", key(Key::home, true), Action::documentStart},
        {"Alt+End", key(Key::end, false, true), Action::documentEnd},
        {"Up", key(Key::up), Action::lineUp},
        {"Alt+Up: no rule", key(Key::up, false, true), Action::notConsumed},
        {"Shift+Page Down", key(Key::pageDown, false, false, true), Action::pageDown},
        {"Ctrl+C", letter('c', 3, true), Action::copy},
        {"Ctrl+Insert", key(Key::insert, true), Action::copy},
        {"Ctrl+X", letter('x', 24, true), Action::cut},
        {"Shift+Delete: cut, before delete", key(Key::forwardDelete, false, false, true), Action::cut},
        {"Ctrl+V", letter('v', 22, true), Action::paste},
        {"Shift+Insert", key(Key::insert, false, false, true), Action::paste},
        {"Ctrl+Shift+V: not paste", letter('v', 22, true, false, true), Action::notConsumed},
        {"Delete", key(Key::forwardDelete), Action::deleteForward},
        {"Ctrl+Delete", key(Key::forwardDelete, true), Action::deleteForwardWord},
        {"Backspace", key(Key::backspace), Action::deleteBackward},
        {"Alt+Backspace", key(Key::backspace, false, true), Action::deleteBackwardWord},
        {"Ctrl+A", letter('a', 1, true), Action::selectAll},
        {"Ctrl+Z", letter('z', 26, true), Action::undo},
        {"Ctrl+Shift+Z: redo", letter('z', 26, true, false, true), Action::redo},
        {"Ctrl+Y", letter('y', 25, true), Action::redo},
        {"Ctrl+Z read-only", letter('z', 26, true, false, false, true), Action::notConsumed},
        {"Left read-only still moves", key(Key::left, false, false, false, true), Action::left},
        {"Ctrl+C read-only still copies", letter('c', 3, true, false, false, true), Action::copy},
        {"Tab", key(Key::tab), Action::tab},
        {"Shift+Tab: no rule", key(Key::tab, false, false, true), Action::notConsumed},
        {"Escape", key(Key::escape), Action::escape},
        {"Return", key(Key::returnKey), Action::newLine},
        {"Shift+Return: no rule", key(Key::returnKey, false, false, true), Action::notConsumed},
        {"Ctrl+[", letter('[', 0x1b, true), Action::outdent},
        {"Ctrl+]", letter(']', 0x1d, true), Action::indent},
        {"Ctrl+Shift+]: not exactly Ctrl", letter(']', 0x1d, true, false, true), Action::notConsumed},
        {"Ctrl+] read-only", letter(']', 0x1d, true, false, false, true), Action::notConsumed},
        {"a", letter('a', 'a'), Action::insertCharacter},
        {"Shift+a", letter('a', 'A', false, false, true), Action::insertCharacter},
        {"a read-only", letter('a', 'a', false, false, false, true), Action::notConsumed},
        {"Ctrl+S: a control character, not typed", letter('s', 19, true), Action::notConsumed},
        {"space", letter(' ', ' '), Action::insertCharacter},
    };
    // EXPECT rather than ASSERT, so one run reports every row that fails. The casts make a failure
    // print both actions as plain numbers, in the order Action declares them.
    for (const Row &r : rows)
        EXPECT_EQ((int)decide(r.facts), (int)r.expected) << r.what;
}

} // namespace
} // namespace CodeEditorKeyRules_tests
