/*
** The in-place text editing record and its empty form (nothing edits; beginEdit refuses).
*/
#include "ui/patcherview/keys/BoxTextEditing.h"

namespace {

bool noBegin(BoxComponent &, const juce::KeyPress *) { return false; }
void noEnd(BoxComponent &) {}
void noInsert(BoxComponent &, const char *) {}
void noRegion(BoxComponent &, int, int) {}
void noCaret(BoxComponent &, int) {}
void noCommand(BoxComponent &, symbol *) {}
juce::String noText(BoxComponent &) { return {}; }

const BoxTextEditing empty = {noBegin, noEnd, noInsert, noRegion, noCaret, noCommand, noText};
BoxTextEditing current = empty;

} // namespace

// The reference is to the one live record, so writing a field through it takes effect at once, and
// it stays valid across a reset, which assigns in place.
BoxTextEditing &boxtextediting() { return current; }

// Only beginEdit is compared: a record with other entries filled still counts as empty.
bool boxtextediting_isempty() { return current.beginEdit == noBegin; }

void boxtextediting_reset() { current = empty; }
