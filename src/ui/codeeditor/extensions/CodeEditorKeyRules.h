/*
** What a key does in a code editor, decided from plain facts about the key: the order of the rules is the
** behaviour (the first rule that matches decides). Ctrl is the command modifier here; the rows that want a
** separate control key (scrolling by a line, start and end of line by letter) have no key on this system,
** where Home and End do their work. Shift extends a caret move; "at most one modifier" counts Ctrl and Alt.
** A read-only editor refuses every key the navigation and clipboard rules leave.
*/
#ifndef PLIX_UI_CODEEDITOR_EXTENSIONS_CODEEDITORKEYRULES_H
#define PLIX_UI_CODEEDITOR_EXTENSIONS_CODEEDITORKEYRULES_H

namespace CodeEditorKeyRules {

enum class Key { other, up, down, left, right, home, end, pageUp, pageDown, insert, forwardDelete, backspace,
                 tab, escape, returnKey };

struct Facts {
    Key key = Key::other;
    int character = 0;     // the key's letter or sign, lower case ('a', 'z', '[', ...); 0 for none
    int text = 0;          // the character the key types; 0 for none
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool readOnly = false;
};

enum class Action {
    notConsumed,           // the key goes on to the editor's parents
    documentStart, documentEnd, lineStart, lineEnd,   // Ctrl+arrows, Home/End with a modifier, Home/End
    left, right,           // one character, with the bracket rule (no modifier but Shift)
    wordLeft, wordRight,   // with Alt
    lineUp, lineDown, pageUp, pageDown,
    copy, cut, paste,
    deleteForward, deleteForwardWord, deleteBackward, deleteBackwardWord,
    selectAll, undo, redo,
    tab, escape, newLine, outdent, indent, insertCharacter
};

/* The action of the key; "extend" of a caret move is the fact shift. */
Action decide(const Facts &f);

} // namespace CodeEditorKeyRules

#endif
