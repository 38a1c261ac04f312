/*
** The code editor's key rules (see CodeEditorKeyRules.h). The rows run in the order of the table they
** stand for: navigation, clipboard and undo first, whatever the editor; then, for an editor that takes
** input, tab, escape, return, block indent and typed characters.
*/
#include "ui/codeeditor/extensions/CodeEditorKeyRules.h"

namespace CodeEditorKeyRules {

Action decide(const Facts &f)
{
    const int modifiers = (f.ctrl ? 1 : 0) + (f.alt ? 1 : 0);
    const bool atMostOne = modifiers <= 1;
    const bool none = modifiers == 0;
    const bool onlyShiftOrNothing = none;   // Shift alone counts as no modifier here
    const bool exactlyCtrl = f.ctrl && !f.alt && !f.shift;
    const bool exactlyShift = f.shift && !f.ctrl && !f.alt;

    // Command and an arrow: the ends of the document and of the line.
    if (f.ctrl && !f.alt) {
        switch (f.key) {
        case Key::up: return Action::documentStart;
        case Key::down: return Action::documentEnd;
        case Key::left: return Action::lineStart;
        case Key::right: return Action::lineEnd;
        default: break;
        }
    }
    if (atMostOne) {
        if (f.key == Key::left)
            return f.alt ? Action::wordLeft : Action::left;
        if (f.key == Key::right)
            return f.alt ? Action::wordRight : Action::right;
        if (f.key == Key::home)
            return modifiers == 1 ? Action::documentStart : Action::lineStart;
        if (f.key == Key::end)
            return modifiers == 1 ? Action::documentEnd : Action::lineEnd;
    }
    if (onlyShiftOrNothing) {
        if (f.key == Key::up)
            return Action::lineUp;
        if (f.key == Key::down)
            return Action::lineDown;
        if (f.key == Key::pageUp)
            return Action::pageUp;
        if (f.key == Key::pageDown)
            return Action::pageDown;
    }
    if ((exactlyCtrl && f.character == 'c') || (exactlyCtrl && f.key == Key::insert))
        return Action::copy;
    if ((exactlyCtrl && f.character == 'x') || (exactlyShift && f.key == Key::forwardDelete))
        return Action::cut;
    if ((exactlyCtrl && f.character == 'v') || (exactlyShift && f.key == Key::insert))
        return Action::paste;
    if (atMostOne) {
        if (f.key == Key::forwardDelete)
            return modifiers == 1 ? Action::deleteForwardWord : Action::deleteForward;
        if (f.key == Key::backspace)
            return modifiers == 1 ? Action::deleteBackwardWord : Action::deleteBackward;
    }
    if (exactlyCtrl && f.character == 'a')
        return Action::selectAll;
    if (exactlyCtrl && f.character == 'z')
        return f.readOnly ? Action::notConsumed : Action::undo;
    if ((exactlyCtrl && f.character == 'y') || (f.ctrl && f.shift && !f.alt && f.character == 'z'))
        return f.readOnly ? Action::notConsumed : Action::redo;

    if (f.readOnly)
        return Action::notConsumed;
    const bool plain = none && !f.shift;
    if ((f.key == Key::tab && plain) || f.text == '\t')
        return Action::tab;
    if (f.key == Key::escape && plain)
        return Action::escape;
    if (f.key == Key::returnKey && plain)
        return Action::newLine;
    if (exactlyCtrl && f.character == '[')
        return Action::outdent;
    if (exactlyCtrl && f.character == ']')
        return Action::indent;
    if (f.text >= ' ')
        return Action::insertCharacter;
    return Action::notConsumed;
}

} // namespace CodeEditorKeyRules
