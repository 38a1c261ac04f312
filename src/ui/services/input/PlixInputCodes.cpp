/*
** The kernel's input encodings against the library's (see PlixInputCodes.h). The key table is built from the
** library's constants at first use: they are defined in its own files, so they are not constant expressions
** here. Invariant (asserted once in debug builds): no two table rows share a library code or a kernel code.
*/
#include "ui/services/input/PlixInputCodes.h"

#include "kernel/system/jinput.h"

#include <cassert>
#include <utility>
#include <vector>

namespace
{

// Translates modifiers, key codes, key characters and cursor kinds between the kernel's numbering
// and the library's, and lists the displays that count. The two key code functions search one
// shared table from opposite sides and pass through what it does not hold, while modifiers are
// translated flag by flag. The tables are filled once and then only read, so calls need no
// particular order. A round trip can lose detail: 'A' becomes 'a' on the way to the kernel and
// stays 'a' on the way back.
struct KeyRow
{
    int juceCode;
    long plixCode;
};

// Both directions of the key code conversion read this one list, so a row added here serves both.
// Row order has no effect on results as long as the codes stay unique.
const std::vector<KeyRow>& keyTable()
{
    // The lambda runs during the first call only. The language makes initialisation of a local
    // static thread-safe, so a second thread arriving meanwhile waits for the finished table, and
    // later calls just return the reference.
    static const std::vector<KeyRow> rows = []
    {
        using K = juce::KeyPress;
        std::vector<KeyRow> t {
            { K::spaceKey, PLIX_KEY_SPACE },         { K::escapeKey, PLIX_KEY_ESCAPE },
            { K::returnKey, PLIX_KEY_RETURN },       { K::tabKey, PLIX_KEY_TAB },
            { K::deleteKey, PLIX_KEY_DELETE },       { K::backspaceKey, PLIX_KEY_BACKSPACE },
            { K::insertKey, PLIX_KEY_INSERT },       { K::upKey, PLIX_KEY_UPARROW },
            { K::downKey, PLIX_KEY_DOWNARROW },      { K::leftKey, PLIX_KEY_LEFTARROW },
            { K::rightKey, PLIX_KEY_RIGHTARROW },    { K::pageUpKey, PLIX_KEY_PAGEUP },
            { K::pageDownKey, PLIX_KEY_PAGEDOWN },   { K::homeKey, PLIX_KEY_HOME },
            { K::endKey, PLIX_KEY_END },
            { K::numberPadAdd, PLIX_KEY_NUMPADADD },
            { K::numberPadSubtract, PLIX_KEY_NUMPADSUBTRACT },
            { K::numberPadMultiply, PLIX_KEY_NUMPADMULTIPLY },
            { K::numberPadDivide, PLIX_KEY_NUMPADDIVIDE },
            { K::numberPadSeparator, PLIX_KEY_NUMPADSEPARATOR },
            { K::numberPadDecimalPoint, PLIX_KEY_NUMPADDECIMALPOINT },
            { K::numberPadEquals, PLIX_KEY_NUMPADEQUALS },
            { K::numberPadDelete, PLIX_KEY_NUMPADDELETE },
            { K::playKey, PLIX_KEY_PLAY },           { K::stopKey, PLIX_KEY_STOP },
            { K::fastForwardKey, PLIX_KEY_FASTFORWARD }, { K::rewindKey, PLIX_KEY_REWIND },
        };
        const int functionKeys[] = { K::F1Key,  K::F2Key,  K::F3Key,  K::F4Key,  K::F5Key,  K::F6Key,
                                     K::F7Key,  K::F8Key,  K::F9Key,  K::F10Key, K::F11Key, K::F12Key,
                                     K::F13Key, K::F14Key, K::F15Key, K::F16Key };
        // Kernel function key codes run downwards from F1: i = 3 pairs F4Key with PLIX_KEY_F1 - 3.
        // The bound must stay equal to the length of functionKeys.
        for (int i = 0; i < 16; ++i)
            t.push_back ({ functionKeys[i], PLIX_KEY_F1 - i });
        const int numberPad[] = { K::numberPad0, K::numberPad1, K::numberPad2, K::numberPad3, K::numberPad4,
                                  K::numberPad5, K::numberPad6, K::numberPad7, K::numberPad8, K::numberPad9 };
        // The same downward run for the number pad: i = 7 pairs numberPad7 with PLIX_KEY_NUMPAD0 -
        // 7.
        for (int i = 0; i < 10; ++i)
            t.push_back ({ numberPad[i], PLIX_KEY_NUMPAD0 - i });
#ifndef NDEBUG
        // Both lookups stop at the first match, so a repeated code would hide the later row in one
        // direction. Starting j at i + 1 compares each pair once.
        for (size_t i = 0; i < t.size(); ++i)
            for (size_t j = i + 1; j < t.size(); ++j)
                assert (t[i].juceCode != t[j].juceCode && t[i].plixCode != t[j].plixCode);
#endif
        return t;
    }();
    return rows;
}

/* One modifier: the kernel bit and the library flag it stands for. */
struct ModRow
{
    long bit;
    int flag;
};

/* The library's flag above its middle button, carried as PLIX_MOD_LIBRARYFLAG. */
constexpr int libraryFlag128 = 128;

} // namespace

// Each flag is tested on its own, so combinations add up: on Linux, Ctrl with Shift gives
// PLIX_MOD_COMMAND | PLIX_MOD_SHIFT. The popup bit is set in addition to the button bits, not in
// place of them.
long plix_modifiers_from_juce_modifier_keys (juce::ModifierKeys mods, long addExtra)
{
    using M = juce::ModifierKeys;
    const int flags = mods.getRawFlags();
    long bits = 0;
    if ((flags & M::commandModifier) != 0)
        bits |= PLIX_MOD_COMMAND;
    if ((flags & M::shiftModifier) != 0)
        bits |= PLIX_MOD_SHIFT;
    // Where Ctrl is the command key (Linux) it never also reads as control.
    if (M::ctrlModifier != M::commandModifier && (flags & M::ctrlModifier) != 0)
        bits |= PLIX_MOD_CONTROL;
    if ((flags & M::altModifier) != 0)
        bits |= PLIX_MOD_OPTION;
    if ((flags & M::leftButtonModifier) != 0)
        bits |= PLIX_MOD_LEFTBUTTON;
    if ((flags & M::rightButtonModifier) != 0)
        bits |= PLIX_MOD_RIGHTBUTTON;
    if ((flags & M::middleButtonModifier) != 0)
        bits |= PLIX_MOD_MIDDLEBUTTON;
    // The contextual click as the library reads it (the right button alone on Linux).
    if (mods.isPopupMenu())
        bits |= PLIX_MOD_POPUPMENU;
    if ((flags & libraryFlag128) != 0)
        bits |= PLIX_MOD_LIBRARYFLAG;
    // Only zero or non-zero matters; the value itself is not merged into the bits.
    if (addExtra != 0)
        bits |= PLIX_MOD_ADDED;
    return bits;
}

// Bits without a row are dropped silently, and zero gives no modifiers.
juce::ModifierKeys juce_modifiers_from_plix_modifiers (long bits)
{
    using M = juce::ModifierKeys;
    // Two rows may carry the same library flag: on Linux both PLIX_MOD_COMMAND and
    // PLIX_MOD_CONTROL set the Ctrl flag, so a control bit sent through here and back returns as
    // command.
    static const ModRow rows[] = {
        { PLIX_MOD_COMMAND, M::commandModifier },       { PLIX_MOD_SHIFT, M::shiftModifier },
        { PLIX_MOD_CONTROL, M::ctrlModifier },          { PLIX_MOD_OPTION, M::altModifier },
        { PLIX_MOD_LEFTBUTTON, M::leftButtonModifier }, { PLIX_MOD_RIGHTBUTTON, M::rightButtonModifier },
        { PLIX_MOD_MIDDLEBUTTON, M::middleButtonModifier }, { PLIX_MOD_POPUPMENU, M::popupMenuClickModifier },
    };
    int flags = 0;
    for (const auto& r : rows)
        if ((bits & r.bit) != 0)
            flags |= r.flag;
    return juce::ModifierKeys (flags);
}

long plix_keycode_from_juce_keycode (int keyCode)
{
    // Letters are settled by arithmetic before the table is searched: 'C' (67) becomes 67 - 65 +
    // 97 = 99, which is 'c'.
    if (keyCode >= 'A' && keyCode <= 'Z')
        return keyCode - 'A' + 'a';
    for (const auto& r : keyTable())
        if (r.juceCode == keyCode)
            return r.plixCode;
    return keyCode;
}

int juce_keycode_from_plix_keycode (long code)
{
    // Table codes are negative, so zero and positive codes skip the search. A negative code with
    // no row falls through and is returned as it came.
    if (code < 0)
        for (const auto& r : keyTable())
            if (r.plixCode == code)
                return r.juceCode;
    return (int) code;
}

// The result is chosen in stages, later ones overriding earlier ones: the text character, then a
// navigation or function key match, then the control character.
long plix_character_from_juce_keypress (const juce::KeyPress& key)
{
    using K = juce::KeyPress;
    const int code = key.getKeyCode();
    static const std::pair<int, long> navigation[] = {
        { K::leftKey, PLIX_CHAR_LEFTARROW }, { K::rightKey, PLIX_CHAR_RIGHTARROW },
        { K::upKey, PLIX_CHAR_UPARROW },     { K::downKey, PLIX_CHAR_DOWNARROW },
        { K::pageUpKey, PLIX_CHAR_PAGEUP },  { K::pageDownKey, PLIX_CHAR_PAGEDOWN },
        { K::homeKey, PLIX_CHAR_HOME },      { K::endKey, PLIX_CHAR_END },
        { K::deleteKey, PLIX_CHAR_DELETE },
    };
    // These keys all give the one PLIX_CHAR_FUNCTIONKEY, so telling F1 from F2 takes the key code.
    // The list ends at F12; later function keys keep their text character.
    static const int functionKeys[] = { K::F1Key, K::F2Key, K::F3Key, K::F4Key,  K::F5Key,  K::F6Key,
                                        K::F7Key, K::F8Key, K::F9Key, K::F10Key, K::F11Key, K::F12Key };
    long character = (long) key.getTextCharacter();
    bool found = false;
    for (const auto& n : navigation)
        if (n.first == code)
        {
            character = n.second;
            found = true;
            break;
        }
    if (! found)
        for (int f : functionKeys)
            if (f == code)
            {
                character = PLIX_CHAR_FUNCTIONKEY;
                break;
            }
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() && ! mods.isAltDown())
    {
        // Works from the key code, not the text character. Either letter case gives the same
        // result: 'c' (99) is raised to 67 and gives 3. '[' (91) gives 27, while '2' (50) is out
        // of range and keeps the character found above.
        const int raised = (code >= 'a' && code <= 'z') ? code - 'a' + 'A' : code;
        if (raised >= 64 && raised <= 95)
            character = raised - 64;
    }
    return character;
}

juce::juce_wchar juce_textcharacter_from_plix_character (long character)
{
    // PLIX_CHAR_FUNCTIONKEY is treated like the navigation characters, since it names no text
    // either. The labels must have distinct values, or the switch does not compile.
    switch (character)
    {
        case PLIX_CHAR_LEFTARROW:
        case PLIX_CHAR_RIGHTARROW:
        case PLIX_CHAR_UPARROW:
        case PLIX_CHAR_DOWNARROW:
        case PLIX_CHAR_PAGEUP:
        case PLIX_CHAR_PAGEDOWN:
        case PLIX_CHAR_HOME:
        case PLIX_CHAR_END:
        case PLIX_CHAR_DELETE:
        case PLIX_CHAR_FUNCTIONKEY:
            return 0;
        default:
            return (juce::juce_wchar) character;
    }
}

juce::MouseCursor::StandardCursorType plix_cursortype_from_kind (long kind)
{
    // Ties the last kind to the last cursor, so a shift between the two numberings stops the build
    // instead of showing wrong cursors.
    static_assert (juce::MouseCursor::BottomRightCornerResizeCursor == PLIX_CURSOR_RESIZE_BOTTOMRIGHTCORNER + 1,
                   "cursor kinds are the library's standard cursors less one");
    // The range check must come before the cast, which would accept any number. Kind 0 gives
    // cursor 1 and kind 18 gives cursor 19; -1 and 19 both give the arrow.
    if (kind < PLIX_CURSOR_NONE || kind > PLIX_CURSOR_RESIZE_BOTTOMRIGHTCORNER)
        return juce::MouseCursor::NormalCursor;
    return (juce::MouseCursor::StandardCursorType) (kind + 1);
}

// The kernel's display index is a position in this result, not in the library's list: with three
// displays of which the second has an empty user area, index 1 is the third. The pointers refer to
// elements inside the argument, so they must not outlive it or a change to its list.
juce::Array<const juce::Displays::Display*> plix_counted_displays (const juce::Displays& displays)
{
    juce::Array<const juce::Displays::Display*> counted;
    for (const auto& d : displays.displays)
        if (! d.userArea.isEmpty())
            counted.add (&d);
    return counted;
}
