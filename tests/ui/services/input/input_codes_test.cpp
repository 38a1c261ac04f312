// The kernel's input encodings against the GUI library's on Linux: every modifier and every special key
// the kernel lists, in both directions, against the library's own constants; the characters key presses
// give; and the cursor kinds.
#include <gtest/gtest.h>

#include "kernel/system/jinput.h"
#include "ui/services/input/PlixInputCodes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace input_codes_tests {
namespace {

using K = juce::KeyPress;
using M = juce::ModifierKeys;

// Every expected mask is compared whole, so a stray extra bit fails its row as surely as a missing
// one.
TEST(InputModifiers, LibraryFlagsToKernelBits)
{
    struct Row {
        int flags;
        // Passed beside the flags, this value counts only as zero or not: 1 and 7 both add just
        // PLIX_MOD_ADDED, and none of the 7's own bits reach the result.
        long extra;
        // Two rows give literal sums to pin the numbers: 3 is command with shift, and 160 is the
        // right button with the popup bit.
        long bits;
    };
    // On Linux the library defines commandModifier as the same flag as ctrlModifier, so the ctrl
    // row and the command row feed in the same value.
    const Row rows[] = {
        {0, 0, 0},
        {M::shiftModifier, 0, PLIX_MOD_SHIFT},
        // Ctrl is the command key: it reads as command and never also as control.
        {M::ctrlModifier, 0, PLIX_MOD_COMMAND},
        {M::commandModifier, 0, PLIX_MOD_COMMAND},
        {M::shiftModifier | M::commandModifier, 0, 3},
        {M::altModifier, 0, PLIX_MOD_OPTION},
        {M::leftButtonModifier, 0, PLIX_MOD_LEFTBUTTON},
        // The right button alone is the contextual click.
        {M::rightButtonModifier, 0, 160},
        {M::middleButtonModifier, 0, PLIX_MOD_MIDDLEBUTTON},
        // Ctrl with the left button stays a command-click.
        {M::ctrlModifier | M::leftButtonModifier, 0, PLIX_MOD_COMMAND | PLIX_MOD_LEFTBUTTON},
        {128, 0, PLIX_MOD_LIBRARYFLAG},
        {0, 1, PLIX_MOD_ADDED},
        {M::altModifier | M::shiftModifier, 7, PLIX_MOD_OPTION | PLIX_MOD_SHIFT | PLIX_MOD_ADDED},
    };
    for (const auto &r : rows)
        EXPECT_EQ(plix_modifiers_from_juce_modifier_keys(M(r.flags), r.extra), r.bits)
            << "flags " << r.flags << " extra " << r.extra;
}

// This direction loses information. Command and control both become the ctrl flag, and the
// library-flag and added bits have no modifier to become, so they give 0.
TEST(InputModifiers, KernelBitsToLibraryFlags)
{
    struct Row {
        long bits;
        int flags;
    };
    const Row rows[] = {
        {PLIX_MOD_COMMAND, M::commandModifier},
        {PLIX_MOD_SHIFT, M::shiftModifier},
        {PLIX_MOD_CONTROL, M::ctrlModifier},
        {PLIX_MOD_OPTION, M::altModifier},
        {PLIX_MOD_LEFTBUTTON, M::leftButtonModifier},
        {PLIX_MOD_RIGHTBUTTON, M::rightButtonModifier},
        {PLIX_MOD_MIDDLEBUTTON, M::middleButtonModifier},
        // The contextual click alone comes back as the library's popup click: the right button on Linux.
        {PLIX_MOD_POPUPMENU, M::rightButtonModifier},
        {PLIX_MOD_LIBRARYFLAG, 0},
        {PLIX_MOD_ADDED, 0},
        {PLIX_MOD_COMMAND | PLIX_MOD_SHIFT | PLIX_MOD_OPTION, M::ctrlModifier | M::shiftModifier | M::altModifier},
    };
    for (const auto &r : rows)
        EXPECT_EQ(juce_modifiers_from_plix_modifiers(r.bits).getRawFlags(), r.flags) << "bits " << r.bits;
}

TEST(InputModifiers, EveryCombinationOfKeysAndButtonsSurvivesTheRoundTrip)
{
    // Only bits that can come back are listed. Control is left out because it would go out as the
    // ctrl flag and return as command.
    const long single[] = {PLIX_MOD_COMMAND, PLIX_MOD_SHIFT, PLIX_MOD_OPTION, PLIX_MOD_LEFTBUTTON,
                           PLIX_MOD_RIGHTBUTTON, PLIX_MOD_MIDDLEBUTTON};
    // Bit i of set picks single[i], so 64 values cover all subsets of six bits: set 9 is binary
    // 001001 and picks command and the left button. A seventh entry would need both loop bounds
    // raised, to 128 and 7.
    for (int set = 0; set < 64; ++set) {
        long bits = 0;
        for (int i = 0; i < 6; ++i)
            if (set & (1 << i))
                bits |= single[i];
        // The right button brings the contextual click with it, and nothing else changes.
        const long expected = (bits & PLIX_MOD_RIGHTBUTTON) ? bits | PLIX_MOD_POPUPMENU : bits;
        // With set 16 only the right button is chosen, so bits holds that one bit and the expected
        // result is 160, the popup bit having joined it on the way back.
        EXPECT_EQ(plix_modifiers_from_juce_modifier_keys(juce_modifiers_from_plix_modifiers(bits), 0), expected)
            << "bits " << bits;
    }
}

struct KeyRow {
    int juceCode;
    long plixCode;
    // Shown when a check fails, since the numeric codes alone do not tell which key went wrong.
    const char *name;
};

// The kernel's codes are written as literals, running down by one from -2 without gaps, while the
// library's side uses its named constants because their values differ between platforms.
std::vector<KeyRow> everySpecialKey()
{
    std::vector<KeyRow> rows = {
        {K::spaceKey, -2, "space"},         {K::escapeKey, -3, "escape"},
        {K::returnKey, -4, "return"},       {K::tabKey, -5, "tab"},
        {K::deleteKey, -6, "delete"},       {K::backspaceKey, -7, "backspace"},
        {K::insertKey, -8, "insert"},       {K::upKey, -9, "up"},
        {K::downKey, -10, "down"},          {K::leftKey, -11, "left"},
        {K::rightKey, -12, "right"},        {K::pageUpKey, -13, "page up"},
        {K::pageDownKey, -14, "page down"}, {K::homeKey, -15, "home"},
        {K::endKey, -16, "end"},
        {K::F1Key, -17, "F1"},   {K::F2Key, -18, "F2"},   {K::F3Key, -19, "F3"},   {K::F4Key, -20, "F4"},
        {K::F5Key, -21, "F5"},   {K::F6Key, -22, "F6"},   {K::F7Key, -23, "F7"},   {K::F8Key, -24, "F8"},
        {K::F9Key, -25, "F9"},   {K::F10Key, -26, "F10"}, {K::F11Key, -27, "F11"}, {K::F12Key, -28, "F12"},
        {K::F13Key, -29, "F13"}, {K::F14Key, -30, "F14"}, {K::F15Key, -31, "F15"}, {K::F16Key, -32, "F16"},
        {K::numberPad0, -33, "pad 0"}, {K::numberPad1, -34, "pad 1"}, {K::numberPad2, -35, "pad 2"},
        {K::numberPad3, -36, "pad 3"}, {K::numberPad4, -37, "pad 4"}, {K::numberPad5, -38, "pad 5"},
        {K::numberPad6, -39, "pad 6"}, {K::numberPad7, -40, "pad 7"}, {K::numberPad8, -41, "pad 8"},
        {K::numberPad9, -42, "pad 9"},
        {K::numberPadAdd, -43, "pad add"},           {K::numberPadSubtract, -44, "pad subtract"},
        {K::numberPadMultiply, -45, "pad multiply"}, {K::numberPadDivide, -46, "pad divide"},
        {K::numberPadSeparator, -47, "pad separator"}, {K::numberPadDecimalPoint, -48, "pad point"},
        {K::numberPadEquals, -49, "pad equals"},     {K::numberPadDelete, -50, "pad delete"},
        {K::playKey, -51, "play"},                   {K::stopKey, -52, "stop"},
        {K::fastForwardKey, -53, "fast forward"},    {K::rewindKey, -54, "rewind"},
    };
    return rows;
}

TEST(InputKeyCodes, EverySpecialKeyBothWays)
{
    const auto rows = everySpecialKey();
    // 54 - 2 + 1 = 53 rows. The count catches a row dropped from the table, which the loop below
    // would pass over in silence.
    ASSERT_EQ(rows.size(), 53u); // -2 to -54
    for (const auto &r : rows) {
        EXPECT_EQ(plix_keycode_from_juce_keycode(r.juceCode), r.plixCode) << r.name;
        // The way back also catches two rows given the same kernel code, since one lookup cannot
        // return two different library codes.
        EXPECT_EQ(juce_keycode_from_plix_keycode(r.plixCode), r.juceCode) << r.name;
    }
}

// The two directions are not mirror images: 'Q' from the library becomes 'q', but 'q' from the
// kernel goes back as 'q', not 'Q'.
TEST(InputKeyCodes, LettersAndOtherCodes)
{
    struct Row {
        int juceCode;
        long plixCode;
    };
    // '@' (64) and '[' (91) sit just outside 'A' to 'Z' (65 to 90), so a range that is one too
    // wide when lowering case would change them and fail.
    const Row fromLibrary[] = {{'Q', 'q'}, {'A', 'a'}, {'Z', 'z'}, {'q', 'q'}, {'5', '5'}, {'@', '@'},
                               {'[', '['}, {0x20ac, 0x20ac}};
    for (const auto &r : fromLibrary)
        EXPECT_EQ(plix_keycode_from_juce_keycode(r.juceCode), r.plixCode) << r.juceCode;
    // Letters of either case stay as they are; codes the table lacks (-1 is unused) pass unchanged.
    const Row toLibrary[] = {{'Q', 'Q'}, {'q', 'q'}, {'5', '5'}, {-1, -1}, {-55, -55}, {0, 0}};
    // Here plixCode is the input and juceCode the answer. The rows -1 and -55 lie just beyond
    // either end of the special keys' -2 to -54.
    for (const auto &r : toLibrary)
        EXPECT_EQ(juce_keycode_from_plix_keycode(r.plixCode), r.juceCode) << r.plixCode;
}

TEST(InputKeyCharacters, KeyPressesGiveTheirCharacters)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Row {
        K key;
        long character;
        const char *what;
    };
    const M ctrl(M::ctrlModifier), ctrlAlt(M::ctrlModifier | M::altModifier), none;
    // With ctrl, a code from 64 to 95 gives that code less 64, lower-case letters counting as
    // upper case: 'c' is taken as 'C', 67 - 64 = 3, and '[' gives 91 - 64 = 27. Adding alt turns
    // this off.
    const Row rows[] = {
        {K(K::leftKey), 28, "left"},          {K(K::rightKey), 29, "right"},
        {K(K::upKey), 30, "up"},              {K(K::downKey), 31, "down"},
        {K(K::pageUpKey), 11, "page up"},     {K(K::pageDownKey), 12, "page down"},
        {K(K::homeKey), 1, "home"},           {K(K::endKey), 4, "end"},
        {K(K::deleteKey), 127, "forward delete"},
        {K(K::F1Key), 16, "F1"},              {K(K::F5Key), 16, "F5"},     {K(K::F12Key), 16, "F12"},
        {K(K::F13Key, none, 0), 0, "F13 has no character"},
        {K('a', none, 'a'), 'a', "a"},        {K('A', M(M::shiftModifier), 'A'), 'A', "shift a"},
        {K('c', ctrl, 'c'), 3, "ctrl c"},     {K('C', ctrl, 3), 3, "ctrl c, upper-case code"},
        {K('c', ctrlAlt, 0xe7), 0xe7, "ctrl alt c: the key press's own character"},
        {K('[', ctrl, '['), 27, "ctrl ["},    {K('@', ctrl, '@'), 0, "ctrl @"},
        {K('_', ctrl, '_'), 31, "ctrl _"},
        {K('1', ctrl, '1'), '1', "ctrl 1: outside 64 to 95"},
        {K('{', ctrl, '{'), '{', "ctrl {: outside 64 to 95"},
        {K(K::returnKey, none, '\r'), '\r', "return"},
    };
    // The character does not always identify the key: F1, F5 and F12 all give 16, so code that
    // needs to know which one was pressed must use the key code.
    for (const auto &r : rows)
        EXPECT_EQ(plix_character_from_juce_keypress(r.key), r.character) << r.what;
}

TEST(InputKeyCharacters, NavigationCharactersCarryNoText)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // These are the ten characters the navigation, forward delete and function keys give in the
    // test above. The function sees only the number, so it drops them whichever key they came
    // from.
    for (long c : {28L, 29L, 30L, 31L, 11L, 12L, 1L, 4L, 127L, 16L})
        EXPECT_EQ(juce_textcharacter_from_plix_character(c), 0u) << c;
    // Return (13), line feed (10) and ctrl c (3) pass through, so the rule is a list of particular
    // values and not a cut at everything below 32.
    for (long c : {(long)'a', 13L, 3L, 0L, 0x20acL, 10L})
        EXPECT_EQ(juce_textcharacter_from_plix_character(c), (juce::juce_wchar)c) << c;
}

TEST(InputCursors, KindsAreTheLibrarysStandardCursors)
{
    using C = juce::MouseCursor;
    // The position in this array is the kernel's kind number, so the order matters: 0 is no
    // cursor, 4 the crosshair, 18 the bottom right corner.
    const C::StandardCursorType byKind[] = {
        C::NoCursor, C::NormalCursor, C::WaitCursor, C::IBeamCursor, C::CrosshairCursor, C::CopyingCursor,
        C::PointingHandCursor, C::DraggingHandCursor, C::LeftRightResizeCursor, C::UpDownResizeCursor,
        C::UpDownLeftRightResizeCursor, C::TopEdgeResizeCursor, C::BottomEdgeResizeCursor,
        C::LeftEdgeResizeCursor, C::RightEdgeResizeCursor, C::TopLeftCornerResizeCursor,
        C::TopRightCornerResizeCursor, C::BottomLeftCornerResizeCursor, C::BottomRightCornerResizeCursor};
    // The bound is the array's last index, written out by hand; it must change with the array or
    // the loop reads past its end.
    for (long k = 0; k <= 18; ++k)
        EXPECT_EQ(plix_cursortype_from_kind(k), byKind[k]) << "kind " << k;
    // Kinds outside 0 to 18 fall back to the normal cursor; 19 is the first value past the end.
    for (long k : {19L, -1L, 1000L, -1000L})
        EXPECT_EQ(plix_cursortype_from_kind(k), C::NormalCursor) << "kind " << k;
}

} // namespace
} // namespace input_codes_tests
