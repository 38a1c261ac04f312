/*
** The system's code editor key handling (see PlixCodeEditorComponent.h): gather the key's facts, let the
** rules decide, act in one small step each.
*/
#include "ui/codeeditor/extensions/PlixCodeEditorComponent.h"

#include "ui/codeeditor/extensions/BracketSearch.h"

#include <cassert>

using CodeEditorKeyRules::Action;
using CodeEditorKeyRules::Key;

// Turns key presses into editor actions: a press is reduced to plain facts, the rules map the
// facts to one action, and the action runs as a call on the base editor or a small helper.
// Character insertion is the exception, done in keyPressed because the text comes from the key
// itself. The bracket marking and the block indent are built here from document positions and
// undoable document actions. The boolean result tells the caller whether the key was used up.
PlixCodeEditorComponent::PlixCodeEditorComponent(juce::CodeDocument &doc, juce::CodeTokeniser *tokeniser)
    : juce::CodeEditorComponent(doc, tokeniser)
{
}

PlixCodeEditorComponent::~PlixCodeEditorComponent() = default;

CodeEditorKeyRules::Facts PlixCodeEditorComponent::factsOf(const juce::KeyPress &key, bool readOnly)
{
    CodeEditorKeyRules::Facts f;
    const int code = key.getKeyCode();
    struct Named {
        int code;
        Key key;
    };
    const Named named[] = {
        {juce::KeyPress::upKey, Key::up},           {juce::KeyPress::downKey, Key::down},
        {juce::KeyPress::leftKey, Key::left},       {juce::KeyPress::rightKey, Key::right},
        {juce::KeyPress::homeKey, Key::home},       {juce::KeyPress::endKey, Key::end},
        {juce::KeyPress::pageUpKey, Key::pageUp},   {juce::KeyPress::pageDownKey, Key::pageDown},
        {juce::KeyPress::insertKey, Key::insert},   {juce::KeyPress::deleteKey, Key::forwardDelete},
        {juce::KeyPress::backspaceKey, Key::backspace}, {juce::KeyPress::tabKey, Key::tab},
        {juce::KeyPress::escapeKey, Key::escape},   {juce::KeyPress::returnKey, Key::returnKey},
    };
    for (const Named &n : named)
        if (code == n.code)
            f.key = n.key;
    // Named keys are left out first, because some of them (tab, return) can have codes below 256
    // and would otherwise count as signs. Folding the case gives the rules one form to test: code
    // 65 ('A') becomes 97 ('a').
    if (f.key == Key::other && code > 0 && code < 256)
        f.character = (int)juce::CharacterFunctions::toLowerCase((juce::juce_wchar)code);
    f.text = (int)key.getTextCharacter();
    const juce::ModifierKeys mods = key.getModifiers();
    // On Windows and Linux the library's command key is Ctrl itself; on a Mac either key sets the
    // fact.
    f.ctrl = mods.isCommandDown() || mods.isCtrlDown();
    f.alt = mods.isAltDown();
    f.shift = mods.isShiftDown();
    f.readOnly = readOnly;
    return f;
}

juce::String PlixCodeEditorComponent::tabString() const
{
    // With a tab size of 4 and spaces chosen, the prefix is four spaces.
    return areSpacesInsertedForTabs() ? juce::String::repeatedString(" ", getTabSize()) : juce::String("\t");
}

void PlixCodeEditorComponent::blockIndent(bool indent)
{
    if (isReadOnly())
        return;
    // No path between here and the clearing call may return, or the flag would stay set after the
    // edit.
    setBlockEditInProgress(true);
    // Closes the transaction of earlier typing, so that one undo takes back the indent alone.
    newTransaction();
    const juce::String prefix = tabString();
    juce::CodeDocument &doc = getDocument();
    juce::UndoableAction *action = nullptr;
    if (indent)
        action = new juce::CodeDocumentPrependEachLineAction(doc, getSelectionStart(), getSelectionEnd(), prefix);
    else
        action = new juce::CodeDocumentRemoveEachLineAction(doc, getSelectionStart(), getSelectionEnd(), prefix);
    // The undo manager takes ownership of the action, so it is not deleted here.
    doc.getUndoManager().perform(action);
    // Its own undo step: the next edit starts another.
    newTransaction();
    setBlockEditInProgress(false);
}

// Moves the caret by one character and, without extend, looks at the character passed over. In
// "a(b)", going right from position 1 examines "(", and going left from position 4 examines ")" at
// position 3.
void PlixCodeEditorComponent::moveWithBracketRule(bool right, bool extend)
{
    if (extend) {
        // Shift extends the selection by one character and looks at nothing.
        if (right)
            moveCaretRight(false, true);
        else
            moveCaretLeft(false, true);
        return;
    }
    juce::CodeDocument::Position examined;
    if (right) {
        // Going right, the passed character lies at the old caret, so the position is taken before
        // the move; going left it lies at the new caret and is taken after.
        examined = getCaretPos();
        moveCaretRight(false, false);
    } else {
        moveCaretLeft(false, false);
        examined = getCaretPos();
    }
    juce::juce_wchar toFind = 0;
    bool forward = false;
    if (!BracketSearch::bracketPartner(examined.getCharacter(), toFind, forward))
        return;
    const juce::juce_wchar nest = examined.getCharacter();
    const juce::CodeDocument::Position match = forward
                                                   ? BracketSearch::findNextMatchingCharacter(examined, toFind, nest)
                                                   : BracketSearch::findPreviousMatchingCharacter(examined, toFind, nest);
    // A search that ends where it began counts as no match, and nothing is marked.
    if (match != examined)
        startCharacterHighlight(match);
}

bool PlixCodeEditorComponent::act(Action action, bool extend)
{
    switch (action) {
    case Action::notConsumed: return false;
    case Action::documentStart: return moveCaretToTop(extend);
    case Action::documentEnd: return moveCaretToEnd(extend);
    case Action::lineStart: return moveCaretToStartOfLine(extend);
    case Action::lineEnd: return moveCaretToEndOfLine(extend);
    case Action::left:
    case Action::right:
        // These two report true even when the caret cannot move, so a plain arrow at an end of the
        // document does not travel on to the parents.
        newTransaction();
        moveWithBracketRule(action == Action::right, extend);
        return true;
    case Action::wordLeft: return moveCaretLeft(true, extend);
    case Action::wordRight: return moveCaretRight(true, extend);
    case Action::lineUp: return moveCaretUp(extend);
    case Action::lineDown: return moveCaretDown(extend);
    case Action::pageUp: return pageUp(extend);
    case Action::pageDown: return pageDown(extend);
    case Action::copy: return copyToClipboard();
    case Action::cut: return cutToClipboard();
    case Action::paste: return pasteFromClipboard();
    case Action::deleteForward: return deleteForwards(false);
    case Action::deleteForwardWord: return deleteForwards(true);
    case Action::deleteBackward: return deleteBackwards(false);
    case Action::deleteBackwardWord: return deleteBackwards(true);
    case Action::selectAll: return selectAll();
    case Action::undo: return undo();
    case Action::redo: return redo();
    case Action::tab: handleTabKey(); return true;
    case Action::escape: handleEscapeKey(); return true;
    case Action::newLine: handleReturnKey(); return true;
    case Action::outdent: blockIndent(false); return true;
    case Action::indent: blockIndent(true); return true;
    case Action::insertCharacter: return false;   // typed by keyPressed, which has the key
    }
    return false;
}

bool PlixCodeEditorComponent::keyPressed(const juce::KeyPress &key)
{
    const CodeEditorKeyRules::Facts facts = factsOf(key, isReadOnly());
    const Action action = CodeEditorKeyRules::decide(facts);
    bool used = false;
    if (action == Action::insertCharacter) {
        // The typed character is inserted, not the lower-cased fact, so capitals and shifted signs
        // survive.
        insertTextAtCaret(juce::String::charToString(key.getTextCharacter()));
        used = true;
    } else {
        used = act(action, facts.shift);
    }
    if (used)
        handleUpdateNowIfNeeded();
    return used;
}
