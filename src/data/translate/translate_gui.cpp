/*
** String_tr: the translated text as a GUI-library string (UTF-8 throughout). A null text gives the empty
** string.
*/
#include "data/translate/translate_gui.h"

#include "data/translate/translate.h"
#include "kernel/symbols/symbol.h"

juce::String String_tr(const char *s)
{
    if (!s)
        return {};
    return juce::String::fromUTF8(gensym_tr(s)->s_name);
}
