/*
** The host sequencer's default colour palette (tarvixcolors.h).
** Invariants: the table has exactly TARVIX_DEFAULT_COLOR_COUNT entries, in index order, each colour's
** components within 0..1; the texts are made once, before any caller reads them.
*/
#include "graphics/colour/tarvixcolors.h"

#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <array>
#include <cassert>
#include <cstdio>

namespace {

// Channels are kept as bytes, which by itself guarantees components within 0..1 after division by
// 255. Alpha is not stored because tarvix_colour supplies 1.
struct TarvixEntry {
    const char *name;
    unsigned char red, green, blue;
};

// The position in this table is the public index, from "surface_bg" at 0 to
// "lcd_control_fg_zombie" at 41. Inserting or reordering rows changes what callers get for a given
// index.
constexpr TarvixEntry k_tarvix_palette[] = {
    {"surface_bg", 135, 135, 135},
    {"control_bg", 165, 165, 165},
    {"control_text_bg", 195, 195, 195},
    {"control_fg", 0, 0, 0},
    {"control_fg_on", 0, 0, 0},
    {"control_fg_off", 0, 0, 0},
    {"control_selection", 255, 181, 50},
    {"control_zombie", 195, 195, 195},
    {"value_arc", 109, 215, 255},
    {"value_bar", 109, 215, 255},
    {"active_automation", 255, 88, 76},
    {"inactive_automation", 200, 200, 200},
    {"macro_assigned", 0, 218, 72},
    {"contrast_frame", 80, 80, 80},
    {"key_assignment", 255, 100, 0},
    {"midi_assignment", 64, 52, 239},
    {"macro_assignment", 0, 218, 72},
    {"assignment_text_bg", 165, 165, 165},
    {"control_fg_zombie", 105, 105, 105},
    {"value_arc_zombie", 195, 195, 195},
    {"numbox_triangle", 109, 215, 255},
    {"macro_title", 165, 165, 165},
    {"selection", 199, 237, 255},
    {"led_bg", 90, 90, 90},
    {"meter_bg", 40, 40, 40},
    {"surface_frame", 90, 90, 90},
    {"control_fg_off_zombie", 90, 90, 90},
    {"control_fg_on_zombie", 90, 90, 90},
    {"focus_frame", 80, 80, 80},
    {"dial_triangle", 40, 40, 40},
    {"dial_fg", 40, 40, 40},
    {"dial_needle", 40, 40, 40},
    {"dial_fg_zombie", 105, 105, 105},
    {"dial_needle_zombie", 105, 105, 105},
    {"control_text_zombie", 90, 90, 90},
    {"control_text_selection", 0, 0, 0},
    {"control_fill_handle", 165, 165, 165},
    {"lcd_bg", 40, 40, 40},
    {"lcd_frame", 80, 80, 80},
    {"lcd_control_fg", 255, 181, 50},
    {"lcd_control_fg_alt", 109, 215, 255},
    {"lcd_control_fg_zombie", 140, 140, 140},
};
// This catches a missing or extra row at compile time, but not two rows that have changed places.
static_assert(sizeof k_tarvix_palette / sizeof k_tarvix_palette[0] == TARVIX_DEFAULT_COLOR_COUNT,
              "one entry per palette index");

bool tarvix_inrange(long index) { return index >= 0 && index < TARVIX_DEFAULT_COLOR_COUNT; }

// Indexes the table without a check, so callers must test tarvix_inrange first or loop within the
// count. Index 6, stored as 255, 181, 50, gives about 1, 0.709804, 0.196078 with alpha 1.
t_jrgba tarvix_colour(long index)
{
    const TarvixEntry &e = k_tarvix_palette[index];
    return {e.red / 255.0, e.green / 255.0, e.blue / 255.0, 1.0};
}

/* The texts, made once (a function-local static is made by one thread while others wait). */
const std::array<std::array<char, 64>, TARVIX_DEFAULT_COLOR_COUNT> &tarvix_texts()
{
    static const auto texts = [] {
        std::array<std::array<char, 64>, TARVIX_DEFAULT_COLOR_COUNT> t{};
        for (long i = 0; i < TARVIX_DEFAULT_COLOR_COUNT; i++) {
            const t_jrgba c = tarvix_colour(i);
            // Four numbers of eight characters and three spaces make 35 characters plus the
            // terminator, well within the 64 bytes of a slot.
            std::snprintf(t[(size_t)i].data(), t[(size_t)i].size(), "%0.6f %0.6f %0.6f %0.6f", c.red, c.green,
                          c.blue, c.alpha);
        }
        return t;
    }();
    // Returned by reference to the static array, so pointers into it stay valid after the call; a
    // copy would leave callers with dangling text.
    return texts;
}

} // namespace

long tarvix_default_color_count(void)
{
    return TARVIX_DEFAULT_COLOR_COUNT;
}

symbol *tarvix_default_color_symbol(long index)
{
    // The symbol is looked up on each call instead of being kept in the table, which lets the
    // table stay a compile-time constant.
    return tarvix_inrange(index) ? gensym(k_tarvix_palette[index].name) : csym_emptyname;
}

// Outside the table alpha is 0 as well, so the answer differs from the palette's black entries,
// whose alpha is 1.
void tarvix_default_color_rgba(t_jrgba *c, long index)
{
    if (!c)
        return;
    *c = tarvix_inrange(index) ? tarvix_colour(index) : t_jrgba{0, 0, 0, 0};
    assert(c->red >= 0 && c->red <= 1 && c->green >= 0 && c->green <= 1 && c->blue >= 0 && c->blue <= 1);
}

const char *tarvix_default_color_rgbastring(long index)
{
    // The first valid index builds all the texts at once; an index outside the table returns a
    // literal and does not trigger that work.
    return tarvix_inrange(index) ? tarvix_texts()[(size_t)index].data() : "";
}
