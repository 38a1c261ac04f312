/*
** The decisions of a box text edit that need no window: the word under a caret, how Return and Tab end an
** edit, the editor's justification, font face, selection colour choice and the fix-width rule. Pure
** functions of their arguments; the text field component and its editor apply them. Main thread or any.
*/
#ifndef PLIX_UI_PATCHERVIEW_TEXTFIELD_TEXTFIELDEDITING_H
#define PLIX_UI_PATCHERVIEW_TEXTFIELD_TEXTFIELDEDITING_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace textfieldediting {

/* The word at index: forward over letters and digits to the first other character, then back over them.
   An index on another character gives the word that ends just before it (possibly empty). The range lies
   within the text for any index (clamped). */
juce::Range<int> wordAt(const juce::String &text, int index);

/* The editor justification of the text field's "justification" bits: horizontal right (2), else centred
   (4), else left; vertical bottom (16), else centred (32), else top. */
juce::Justification justificationFor(long bits);

/* Bold and italic of a box's "fontface" (1 bold, 2 italic, 3 both). */
int fontStyleFlags(long fontface);

/* What a Return or Tab does in an edit. */
struct KeyDecision {
    juce::KeyPress key;   // the key the editor goes on with (Shift+Return becomes a plain Return)
    bool endsEdit;        // the key ends the edit instead of being typed
};
/* key as pressed; objectBox: the box is an object box; the field's "wantsreturn" and "wantstab". Shift+
   Return inverts wantsreturn for every box but object boxes and becomes a plain Return for every box. */
KeyDecision decideKey(const juce::KeyPress &key, bool objectBox, bool wantsReturn, bool wantsTab);

/* The highlight colour is the box selection colour on light text (brightness above 0.6), else the
   text-editing colour. */
bool useBoxSelectionColour(float red, float green, float blue);

/* The fix-width flag of an entered text: off in a locked view; unlocked, the field's "autofixwidth" when
   the preference is on (else off), inverted while Option is held. */
bool fixWidth(bool locked, bool fieldAutofix, bool preferenceAutofix, bool optionHeld);

/* The key a character typed through text input stands for: Tab 9, line feed and carriage return 13,
   space 32, otherwise the upper-case character; no modifiers; the character itself as its text. */
juce::KeyPress keyForCharacter(juce::juce_wchar c);

} // namespace textfieldediting

#endif
