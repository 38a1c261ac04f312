// A theme colour put in place (or taken away) for one test, for the ui suites that paint with the theme: the
// colour table's own entry is set aside while the test runs and stored back when the object goes.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/containers/hashtab.h"
#include "kernel/symbols/symbol.h"

#include <optional>

class ScopedThemeColour {
public:
    /* Puts colour c under name, or with no colour leaves the name without an entry. */
    ScopedThemeColour(const char *name, std::optional<juce::Colour> c) : id(gensym(name))
    {
        saved = (object *)jcolor_lookup(id);
        if (saved != nullptr)
            hashtab_chuckkey(jcolor_table(), id);
        if (c) {
            const t_jrgba rgba = jrgba_from_juce_color(*c);
            jcolor_new(id, &rgba, &rgba, JCOLOR_FLAG_NOOFF, nullptr, nullptr);
        }
    }
    ~ScopedThemeColour()
    {
        if (jcolor_lookup(id) != nullptr)
            hashtab_delete(jcolor_table(), id);
        if (saved != nullptr)
            hashtab_store(jcolor_table(), id, saved);
    }
    ScopedThemeColour(const ScopedThemeColour &) = delete;
    ScopedThemeColour &operator=(const ScopedThemeColour &) = delete;

private:
    symbol *id;
    object *saved = nullptr;
};
