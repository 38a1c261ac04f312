/*
** What the canvas asks of the in-place text editor of a box component: start editing (optionally with the
** key that started it), end it, and place text, selection and caret in it. The editor's owner fills the
** record when the ui starts; until then no box edits its text in place (beginEdit answers false, the rest
** do nothing). Every entry is non-null. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_KEYS_BOXTEXTEDITING_H
#define PLIX_UI_PATCHERVIEW_KEYS_BOXTEXTEDITING_H

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;
struct symbol;

struct BoxTextEditing {
    /* True when the box now edits its text; key (or null) becomes the first typed character. */
    bool (*beginEdit)(BoxComponent &box, const juce::KeyPress *key);
    void (*endEdit)(BoxComponent &box);
    void (*insertText)(BoxComponent &box, const char *text);
    void (*setHighlightedRegion)(BoxComponent &box, int start, int end);
    void (*setCaretPosition)(BoxComponent &box, int position);
    /* The editor's own "cut", "copy", "paste" or "clear". */
    void (*editCommand)(BoxComponent &box, symbol *command);
    /* The text being edited (a class name for the reference page); empty when none. */
    juce::String (*getText)(BoxComponent &box);
};

/* The record in force; reset with boxtextediting_reset (the empty one). */
BoxTextEditing &boxtextediting();
/* True while the record is the empty one (nothing edits text in place yet). */
bool boxtextediting_isempty();
void boxtextediting_reset();

#endif
