/*
** The conversions between the kernel's modifier bits, key codes, key characters and cursor kinds (see
** kernel/system/jinput.h) and the GUI library's modifier flags, key codes, key presses and cursors. Key codes
** are always the library's own constants, never platform literals; Ctrl is the command key and the right
** button alone is the contextual click (the library's own meanings on Linux). Pure functions, any thread.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The kernel bits of the library's modifiers, with PLIX_MOD_ADDED when addExtra is non-zero. */
long plix_modifiers_from_juce_modifier_keys (juce::ModifierKeys mods, long addExtra);

/** The library's modifiers for kernel bits (PLIX_MOD_LIBRARYFLAG and PLIX_MOD_ADDED are not carried). */
juce::ModifierKeys juce_modifiers_from_plix_modifiers (long bits);

/** 'A' to 'Z' become 'a' to 'z', the special keys' library codes their negative kernel codes; anything else
    is returned unchanged. */
long plix_keycode_from_juce_keycode (int keyCode);

/** The negative kernel codes become the library's codes; anything else (letters of either case included)
    is returned unchanged. */
int juce_keycode_from_plix_keycode (long code);

/** The character a key press gives: the navigation characters for those keys, else its text character;
    with control held (option not), a key code from 64 to 95 ('a' to 'z' counted as 'A' to 'Z') gives its
    control character. */
long plix_character_from_juce_keypress (const juce::KeyPress& key);

/** 0 for the navigation characters (they carry no text), anything else unchanged. */
juce::juce_wchar juce_textcharacter_from_plix_character (long character);

/** The library's cursor for a cursor kind: kind k from 0 to 18 is standard cursor k + 1, anything else
    the arrow. */
juce::MouseCursor::StandardCursorType plix_cursortype_from_kind (long kind);

/** The displays the kernel counts (those with a non-empty user area), in the library's order. */
juce::Array<const juce::Displays::Display*> plix_counted_displays (const juce::Displays& displays);
