/*
** The pure decisions of a box text edit (see TextfieldEditing.h). Nothing here holds state.
*/
#include "ui/patcherview/textfield/TextfieldEditing.h"

#include <cassert>

namespace textfieldediting {

juce::Range<int> wordAt(const juce::String &text, int index)
{
    const int n = text.length();
    // In "ab cd", index 1 or 2 gives "ab" and index 3 gives "cd". In "a, b", index 2 is the space
    // after the comma and gives an empty range at 2.
    int end = juce::jlimit(0, n, index);
    while (end < n && juce::CharacterFunctions::isLetterOrDigit(text[end]))
        end++;
    int start = end;
    while (start > 0 && juce::CharacterFunctions::isLetterOrDigit(text[start - 1]))
        start--;
    assert(start >= 0 && start <= end && end <= n);
    return {start, end};
}

juce::Justification justificationFor(long bits)
{
    // When several bits are set the first test wins: 2 and 4 together give right. Bits 36 (4 + 32)
    // centre the text both ways.
    int flags = (bits & 2) ? juce::Justification::right
                           : (bits & 4) ? juce::Justification::horizontallyCentred : juce::Justification::left;
    flags |= (bits & 16) ? juce::Justification::bottom
                         : (bits & 32) ? juce::Justification::verticallyCentred : juce::Justification::top;
    return juce::Justification(flags);
}

int fontStyleFlags(long fontface)
{
    int style = juce::Font::plain;
    // Whole values are compared, not bits, so any number other than 1, 2 or 3 gives a plain face.
    if (fontface == 1 || fontface == 3)
        style |= juce::Font::bold;
    if (fontface == 2 || fontface == 3)
        style |= juce::Font::italic;
    return style;
}

KeyDecision decideKey(const juce::KeyPress &key, bool objectBox, bool wantsReturn, bool wantsTab)
{
    KeyDecision d{key, false};
    const auto mods = key.getModifiers();
    const bool isReturn = key.getKeyCode() == juce::KeyPress::returnKey;
    // With wantsreturn off, Shift+Return in a message box types a line break, while in an object
    // box it ends the edit.
    if (isReturn && mods.isShiftDown()) {
        if (!objectBox)
            wantsReturn = !wantsReturn;
        d.key = juce::KeyPress(juce::KeyPress::returnKey, mods.withoutFlags(juce::ModifierKeys::shiftModifier),
                               key.getTextCharacter());
    }
    // Tested after Shift was taken off a Return. Other modifiers keep a key from ending the edit
    // here, so Shift+Tab goes on to the editor.
    const bool plain = d.key.getModifiers().withoutMouseButtons().getRawFlags() == 0;
    if (plain && d.key.getKeyCode() == juce::KeyPress::returnKey && !wantsReturn)
        d.endsEdit = true;
    else if (plain && d.key.getKeyCode() == juce::KeyPress::tabKey && !wantsTab)
        d.endsEdit = true;
    return d;
}

bool useBoxSelectionColour(float red, float green, float blue)
{
    // Brightness is the largest of the three components, so pure blue counts as light.
    return juce::Colour::fromFloatRGBA(red, green, blue, 1.0f).getBrightness() > 0.6f;
}

bool fixWidth(bool locked, bool fieldAutofix, bool preferenceAutofix, bool optionHeld)
{
    if (locked)
        return false;
    const bool flag = preferenceAutofix && fieldAutofix;
    // Option turns the width fix on where it would be off, and off where it would be on.
    return optionHeld ? !flag : flag;
}

juce::KeyPress keyForCharacter(juce::juce_wchar c)
{
    int code;
    if (c == '\t')
        code = 9;
    else if (c == '\n' || c == '\r')
        code = 13;
    else if (c == ' ')
        code = 32;
    else
        code = (int)juce::CharacterFunctions::toUpperCase(c);
    // An 'a' becomes key code 65 with 'a' as its text, so the case typed is kept.
    return juce::KeyPress(code, juce::ModifierKeys(), c);
}

} // namespace textfieldediting
