// The colour picker popup without windows: pasted text read as a colour or refused (two numbers, words,
// digits past six and numbers that are not finite change nothing); the popup's place below its owner, moved
// within the display; the grid's swatch under a point; the palette list: the three user palettes first,
// moving stops at either end, a stored slot reaches the simple preferences, a read-only palette refuses it;
// the host sequencer's 42 colours by index (and nothing outside) and in their two read-only palettes.
#include <gtest/gtest.h>

#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"
#include "graphics/colour/jrgba.h"
#include "graphics/colour/tarvixcolors.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/colours/colorpalettes.h"
#include "ui/windows/colours/colorpaste.h"
#include "ui/windows/colours/colorpopup.h"
#include "ui/windows/colours/colorpopupgrid.h"

#include "files/files.h"
#include "kernel/text/jsonwriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <set>
#include <string>

namespace colorpopup_tests {
namespace {

// One pasted text with the outcome expected of it. The four components count only where read is
// true; refused rows fill them with zeros that are not compared.
struct PasteCase {
    const char *text;
    bool read;
    double r, g, b, a;
};

TEST(ColourPaste, ReadsNumbersAndHexAndRefusesAnythingElse)
{
    // Three numbers give an opaque colour and a fourth is the alpha. The row 123456 fixes which
    // reading wins when a text is both a number and hex: 0x12 is 18, so red is 18 / 255, about
    // 0.07, and not a clamped 1.
    const PasteCase cases[] = {
        {"0.5 0.25 1", true, 0.5, 0.25, 1, 1},
        {"  0.5 0.25 1 0.5\n", true, 0.5, 0.25, 1, 0.5},
        {"2 -1 0.5 7", true, 1, 0, 0.5, 1},      // each clamped to 0..1
        {"ff8000", true, 1, 128 / 255.0, 0, 1},
        {"#FF8000", true, 1, 128 / 255.0, 0, 1},
        {"0x0000ff", true, 0, 0, 1, 1},
        {"123456", true, 0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1},   // one number is six hex digits
        {"0.5 0.25", false, 0, 0, 0, 0},          // two numbers: not opaque black
        {"hello", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"   ", false, 0, 0, 0, 0},
        {"ff80001", false, 0, 0, 0, 0},
        {"ff80", false, 0, 0, 0, 0},
        {"1 2 3 4 5", false, 0, 0, 0, 0},
        {"nan 0 0", false, 0, 0, 0, 0},
        {"inf 0 0", false, 0, 0, 0, 0},
        {"0.5, 0.25, 1", false, 0, 0, 0, 0},
        {"0.1 0.2 0.3x", false, 0, 0, 0, 0},
        {"#ff80zz", false, 0, 0, 0, 0},
    };
    for (const PasteCase &c : cases) {
        SCOPED_TRACE(c.text);
        // The start colour matches no expected result, so a parser that wrote even part of a
        // refused text would show up below.
        t_jrgba got = {0.1, 0.2, 0.3, 0.4};
        // The length leaves out the terminating zero, so the empty text is passed as length 0.
        EXPECT_EQ(colorpaste_parse(c.text, std::strlen(c.text), &got), c.read);
        if (c.read) {
            EXPECT_NEAR(got.red, c.r, 1e-9);
            EXPECT_NEAR(got.green, c.g, 1e-9);
            EXPECT_NEAR(got.blue, c.b, 1e-9);
            EXPECT_NEAR(got.alpha, c.a, 1e-9);
        } else {
            // Compared exactly, not within a tolerance: a refusal must not write to the colour at
            // all.
            EXPECT_EQ(got.red, 0.1) << "a refused paste leaves the colour";
            EXPECT_EQ(got.alpha, 0.4);
        }
    }
    // Only the given length is read.
    t_jrgba got = {0, 0, 0, 0};
    // With length 6 the text is ff8000 and the last two digits must not be looked at, although
    // they are there in memory.
    EXPECT_TRUE(colorpaste_parse("ff8000ff", 6, &got));
    EXPECT_NEAR(got.red, 1, 1e-9);
}

// The owner is given as left, top, width and height. The popup is 204 wide and centred under it:
// the first owner's middle is 300 + 40 / 2 = 320, so the left edge is 320 - 102 = 218, and the top
// is the owner's bottom, 100 + 20 = 120.
TEST(ColourPopupPlace, BelowTheOwnersMiddleKeptWithinTheDisplay)
{
    const juce::Rectangle<int> display(0, 0, 1024, 768);
    struct Case {
        double owner[4];
        long offset;
        bool caption, fill;
        // In these rows the caption accounts for 39 of the height (286 against 247) and the fill
        // part for another 26 (312 against 286). The offset only moves the top down, from 120 to
        // 125.
        juce::Rectangle<double> want;
    } cases[] = {
        {{300, 100, 40, 20}, 0, true, false, {218, 120, 204, 286}},
        {{300, 100, 40, 20}, 5, false, false, {218, 125, 204, 247}},
        {{300, 100, 40, 20}, 0, true, true, {218, 120, 204, 312}},
        {{1000, 100, 20, 20}, 0, true, false, {820, 120, 204, 286}},   // moved left by the overflow
        {{10, 100, 20, 20}, 0, true, false, {0, 120, 204, 286}},       // not left of the display
    };
    // For the owner at 1000 the middle is 1010 and the popup would span 908 to 1112. That is 88
    // past the display's right edge, so it starts at 820. For the owner at 10 it would start at
    // -82 and is held at 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.owner[0]);
        EXPECT_EQ(colorpopup_rect(c.owner, c.offset, c.caption, c.fill, display), c.want);
    }
}

// The area is 198 by 58 with 3 rows of 10, so a cell is 19.8 wide and about 19.33 high. Cells are
// numbered along the rows: the point 197, 57 lies in column 9 of row 2, which is 2 * 10 + 9 = 29.
TEST(ColourPopupGrid, TheSwatchUnderAPoint)
{
    struct Case {
        double x, y;
        // The right and bottom edges are outside: x = 198 and y = 58 give -1, not the last column
        // or row, and so does a negative coordinate.
        long cell;
    } cases[] = {{0, 0, 0}, {19.7, 0, 0}, {19.9, 0, 1}, {197, 57, 29}, {0, 19.4, 1 * 10}, {198, 0, -1}, {-1, 5, -1},
                 {5, 58, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(colorpopupgrid_cellat(198, 58, 3, 10, c.x, c.y), c.cell) << c.x << " " << c.y;
    // A grid without rows has no cell to answer, even for a point inside the area.
    EXPECT_EQ(colorpopupgrid_cellat(198, 58, 0, 10, 5, 5), -1);
}

// Gives each test a newly built palette list and no stored user palettes. The list and the
// preferences are shared by the whole process, so both are put back on the way out as well.
class ColourPalettes : public testing::Test {
protected:
    void SetUp() override
    {
        // The old list goes first, so that the init at the end builds a new one and does not carry
        // over what an earlier test stored or selected.
        colorpopup_resetpalettes();
        simpleprefs_init();
        prefs = simpleprefs_dictionary();
        ASSERT_NE(prefs, nullptr);
        // This must come before the palettes are initialised: they are read from this entry when
        // it exists, and the tests expect empty user slots at the start.
        dictionary_deleteentry(prefs, gensym("userpalettes"));
        colorpopup_initpalettes();
    }
    void TearDown() override
    {
        colorpopup_resetpalettes();
        // TearDown also runs when the assertion in SetUp has failed, and then prefs is still null.
        if (prefs)
            dictionary_deleteentry(prefs, gensym("userpalettes"));
    }
    // The dictionary of the simple preferences, borrowed: the tests change entries in it but do
    // not free it.
    t_dictionary *prefs = nullptr;
};

TEST_F(ColourPalettes, TheUserPalettesComeFirstAndMovingStopsAtEitherEnd)
{
    long n = 0;
    symbol **names = nullptr;
    colorpopup_getpalettenames(&n, &names);
    // Only the three user palettes are addressed from the front. The built-in ones are found by
    // counting back from n, as other palettes may stand in between.
    ASSERT_GE(n, 3);
    EXPECT_STREQ(names[0]->s_name, "user palette 1");
    EXPECT_STREQ(names[1]->s_name, "user palette 2");
    EXPECT_STREQ(names[2]->s_name, "user palette 3");
    EXPECT_STREQ(names[n - 1]->s_name, "Style Colors") << "the built-in palette last";
    // The array of names belongs to the caller. The symbols in it are not freed.
    sysmem_freeptr(names);
    // Selecting comes before the read-only check and the store, because both work on the current
    // palette and take no palette index.
    ASSERT_TRUE(colorpopup_setcurrentpalette(n - 1));
    EXPECT_EQ(colorpopup_currentpaletteisreadonly(), 1);
    t_jrgba c{};
    EXPECT_TRUE(colorpopup_palettecolor(colorpopup_palette(n - 1), 0, &c)) << "the global style's first colour";
    // On a palette that can be edited the same call without atoms would empty the slot and answer
    // true.
    EXPECT_FALSE(colorpopup_storeinfo(0, 0, nullptr)) << "read-only";
    ASSERT_TRUE(colorpopup_setcurrentpalette(0));
    EXPECT_EQ(colorpopup_palettesize(colorpopup_palette(0)), COLORPOPUP_SLOTS);
    // An index past the end still gives a symbol, with an empty name, so the result can be
    // dereferenced without a null check.
    EXPECT_STREQ(colorpopup_palettename(n)->s_name, "") << "past the list";

    EXPECT_EQ(colorpopup_currentpaletteindex(), 0);
    EXPECT_FALSE(colorpopup_steppalette(-1)) << "nothing before the first";
    EXPECT_EQ(colorpopup_currentpaletteindex(), 0);
    // Walks from the first palette to the last. The loop ends only because a step at the end
    // answers false, so a step that wrapped round would keep it running for good.
    while (colorpopup_steppalette(1)) {
    }
    EXPECT_EQ(colorpopup_currentpaletteindex(), n - 1);
    EXPECT_FALSE(colorpopup_steppalette(1)) << "nothing after the last";
    EXPECT_EQ(colorpopup_currentpaletteindex(), n - 1);
    // A refused index must leave the selection alone, as the next line checks.
    EXPECT_FALSE(colorpopup_setcurrentpalette(n));
    EXPECT_EQ(colorpopup_currentpaletteindex(), n - 1);
}

TEST_F(ColourPalettes, TheHostSequencersColoursComeInTwoReadOnlyPalettesBeforeTheStyles)
{
    const long n = colorpopup_palettecount();
    // Six is the least there can be: three user palettes, the two of the host sequencer and the
    // style palette.
    ASSERT_GE(n, 6);
    EXPECT_STREQ(colorpopup_palettename(n - 3)->s_name, "Tarvix Colors 1");
    EXPECT_STREQ(colorpopup_palettename(n - 2)->s_name, "Tarvix Colors 2");
    // The 42 colours are split 30 and 12, so a slot of the second palette is its colour index less
    // 30: slot 8 shows colour 38.
    const struct {
        long palette, size, slot, index;
    } cases[] = {
        {n - 3, 30, 0, 0},    // "surface_bg"
        {n - 3, 30, 15, 15},  // "midi_assignment"
        {n - 3, 30, 29, 29},  // the first palette's last
        {n - 2, 12, 0, 30},   // the second palette starts at the 31st colour
        {n - 2, 12, 8, 38},   // "lcd_frame"
        {n - 2, 12, 11, 41},  // the palette's last
    };
    for (const auto &c : cases) {
        t_dictionary *p = colorpopup_palette(c.palette);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(colorpopup_palettesize(p), c.size);
        t_jrgba shown{}, expected{};
        ASSERT_TRUE(colorpopup_palettecolor(p, c.slot, &shown)) << "slot " << c.slot;
        tarvix_default_color_rgba(&expected, c.index);
        EXPECT_TRUE(jrgba_compare(&shown, &expected)) << "slot " << c.slot << " of " << c.palette;
        // The size is the first slot number that is out of range, 30 for the first palette and 12
        // for the second.
        EXPECT_FALSE(colorpopup_palettecolor(p, c.size, &shown)) << "past the palette";
        ASSERT_TRUE(colorpopup_setcurrentpalette(c.palette));
        EXPECT_EQ(colorpopup_currentpaletteisreadonly(), 1);
        EXPECT_FALSE(colorpopup_storeinfo(0, 0, nullptr)) << "read-only";
    }
}

TEST(TarvixColors, NamesColoursAndTextsByIndexAndNothingOutside)
{
    EXPECT_EQ(tarvix_default_color_count(), 42);
    const struct {
        long index;
        const char *name;
        int red, green, blue;
    } cases[] = {
        {0, "surface_bg", 135, 135, 135},       {6, "control_selection", 255, 181, 50},
        {14, "key_assignment", 255, 100, 0},    {15, "midi_assignment", 64, 52, 239},
        {20, "numbox_triangle", 109, 215, 255}, {21, "macro_title", 165, 165, 165},
        {22, "selection", 199, 237, 255},       {38, "lcd_frame", 80, 80, 80},
        {41, "lcd_control_fg_zombie", 140, 140, 140},
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(tarvix_default_color_symbol(c.index)->s_name, c.name) << c.index;
        t_jrgba got{};
        tarvix_default_color_rgba(&got, c.index);
        // The components are the 8-bit values divided by 255 in double precision. The comparison
        // allows only a few units in the last place, so a table rounded to six decimals would
        // fail.
        EXPECT_DOUBLE_EQ(got.red, c.red / 255.0) << c.name;
        EXPECT_DOUBLE_EQ(got.green, c.green / 255.0) << c.name;
        EXPECT_DOUBLE_EQ(got.blue, c.blue / 255.0) << c.name;
        EXPECT_DOUBLE_EQ(got.alpha, 1.0) << c.name;
        char text[64];
        // The text form has four numbers with six decimals each: for index 0, where 135 / 255 is
        // 0.5294..., it is 0.529412 0.529412 0.529412 1.000000.
        std::snprintf(text, sizeof text, "%0.6f %0.6f %0.6f %0.6f", c.red / 255.0, c.green / 255.0, c.blue / 255.0,
                      1.0);
        EXPECT_STREQ(tarvix_default_color_rgbastring(c.index), text) << c.name;
    }
    // Every name is distinct, so a name finds one index.
    std::set<std::string> names;
    for (long i = 0; i < 42; i++)
        names.insert(tarvix_default_color_symbol(i)->s_name);
    EXPECT_EQ(names.size(), 42u);
    // One below the first index, one past the last, and one far out.
    for (long outside : {-1L, 42L, 1000L}) {
        EXPECT_STREQ(tarvix_default_color_symbol(outside)->s_name, "") << outside;
        // Starts as ones, so the zeros checked below must have been written by the call.
        t_jrgba got{1, 1, 1, 1};
        tarvix_default_color_rgba(&got, outside);
        EXPECT_EQ(got.red + got.green + got.blue + got.alpha, 0.0) << "four zeros at " << outside;
        EXPECT_STREQ(tarvix_default_color_rgbastring(outside), "") << outside;
    }
}

TEST_F(ColourPalettes, AStoredSlotReachesThePreferencesAndAReadOnlyPaletteRefusesIt)
{
    ASSERT_TRUE(colorpopup_setcurrentpalette(1));
    // What a slot stores, in eleven atoms: a colour in atoms 0 to 3, a second one in 4 to 7, a
    // name in 8, an integer in 9 and a float in 10.
    atom info[11];
    const t_jrgba c = {0.2, 0.4, 0.6, 1};
    const double rgba[4] = {c.red, c.green, c.blue, c.alpha};
    // The index i % 4 runs through the components twice, so both colours are the same here.
    for (int i = 0; i < 8; i++)
        atom_setfloat(info + i, rgba[i % 4]);
    atom_setsym(info + 8, gensym("mix with black"));
    atom_setlong(info + 9, 0);
    atom_setfloat(info + 10, 0.0);
    EXPECT_TRUE(colorpopup_storeinfo(4, 11, info));
    // Valid slots run from 0 to COLORPOPUP_SLOTS - 1, so this is the first one too many.
    EXPECT_FALSE(colorpopup_storeinfo(COLORPOPUP_SLOTS, 11, info)) << "past the slots";
    EXPECT_FALSE(colorpopup_storeinfo(-1, 11, info));
    t_jrgba got{};
    ASSERT_TRUE(colorpopup_palettecolor(colorpopup_palette(1), 4, &got));
    EXPECT_NEAR(got.blue, 0.6, 1e-9);
    // Slot 3 was never written. An empty slot is told from a black one by the false result, not by
    // the colour.
    EXPECT_FALSE(colorpopup_palettecolor(colorpopup_palette(1), 3, &got)) << "an empty slot";

    colorpopup_saveuserpalettes();
    object *saved = nullptr;
    // The dictionary calls answer 0 for success, unlike the palette calls, which answer true. The
    // saved dictionary stays with the preferences, and neither it nor its atoms are used again
    // after the second save replaces the entry.
    ASSERT_EQ(dictionary_getdictionary(prefs, gensym("userpalettes"), &saved), 0);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms((t_dictionary *)saved, gensym("palettes"), &ac, &av), 0);
    // Only the three user palettes are saved, whatever else the list holds.
    ASSERT_EQ(ac, 3);
    // Atom 1 is the palette selected above: the saved array keeps the order of the list.
    EXPECT_TRUE(colorpopup_palettecolor((t_dictionary *)atom_getobj(av + 1), 4, &got));
    EXPECT_NEAR(got.green, 0.4, 1e-9);
    // Saving again replaces the preference; the list still holds its own palettes.
    colorpopup_saveuserpalettes();
    // Had the save handed over the list's own dictionaries, replacing the entry could have taken
    // this one away.
    EXPECT_TRUE(colorpopup_palettecolor(colorpopup_palette(1), 4, &got));

    // A new list reads the stored palettes back.
    colorpopup_resetpalettes();
    // The preference entry is still there this time, so the init reads it and does not make empty
    // palettes.
    colorpopup_initpalettes();
    EXPECT_TRUE(colorpopup_palettecolor(colorpopup_palette(1), 4, &got));
    EXPECT_NEAR(got.red, 0.2, 1e-9);

    // Removing: a store without atoms empties the slot.
    ASSERT_TRUE(colorpopup_setcurrentpalette(1));
    // A count of 0 means remove, and it succeeds on a palette that can be edited.
    EXPECT_TRUE(colorpopup_storeinfo(4, 0, nullptr));
    EXPECT_FALSE(colorpopup_palettecolor(colorpopup_palette(1), 4, &got));

    // Read-only: nothing stored.
    dictionary_appendlong(colorpopup_palette(2), gensym("readonly"), 1);
    // Read-only is a key in the palette's own dictionary, so even a user palette refuses stores
    // once the key is set.
    ASSERT_TRUE(colorpopup_setcurrentpalette(2));
    EXPECT_EQ(colorpopup_currentpaletteisreadonly(), 1);
    EXPECT_FALSE(colorpopup_storeinfo(0, 11, info));
    // The store is checked twice, by its answer and by the slot, which must still be empty.
    EXPECT_FALSE(colorpopup_palettecolor(colorpopup_palette(2), 0, &got));

    // colorpopup_store writes the colour twice with the variation's name.
    colorpopup_store(colorpopup_palette(0), 7, &c);
    EXPECT_TRUE(colorpopup_palettecolor(colorpopup_palette(0), 7, &got));
    // This call gives no result to check. The slot is one past the end, so what is tested is that
    // the call gets through it.
    colorpopup_store(colorpopup_palette(0), COLORPOPUP_SLOTS, &c);   // not a slot: nothing
}

TEST_F(ColourPalettes, AMalformedPreferenceGivesFreshPalettes)
{
    // SetUp has already built a list. It is dropped so that the init below has to read the bad
    // entry.
    colorpopup_resetpalettes();
    t_dictionary *bad = dictionary_new();
    // A plain number stands where an array of palette dictionaries belongs.
    dictionary_appendlong(bad, gensym("palettes"), 7);
    // From here the preferences hold the dictionary, so the test does not free it. TearDown
    // removes the entry.
    dictionary_appenddictionary(prefs, gensym("userpalettes"), (object *)bad);
    colorpopup_initpalettes();
    ASSERT_GE(colorpopup_palettecount(), 3);
    EXPECT_STREQ(colorpopup_palettename(2)->s_name, "user palette 3");
    EXPECT_EQ(colorpopup_palettesize(colorpopup_palette(2)), COLORPOPUP_SLOTS);
}

TEST_F(ColourPalettes, APatcherOfThreePanelsAndALabelIsAPaletteOfThreeColours)
{
    // Of the six boxes only three give a colour. The comment named label supplies the palette's
    // name, the panel whose colour is a word is skipped, and the last box is not a panel.
    t_dictionary *read = dictionary_fromjson(R"({"patcher": {"boxes": [
        {"box": {"plixclass": "panel", "bgcolor": [1, 0.5, 0, 1]}},
        {"box": {"plixclass": "comment", "varname": "label", "text": "Warm"}},
        {"box": {"plixclass": "panel", "bgcolor": [2, 0.25, 0]}},
        {"box": {"plixclass": "panel", "bgcolor": [0.5, 0.5, 0.5, 0.5]}},
        {"box": {"plixclass": "panel", "bgcolor": ["red"]}},
        {"box": {"plixclass": "newobj", "text": "t b"}}]}})");
    ASSERT_NE(read, nullptr);
    t_dictionary *p = colorpopup_palettefrompatcher(read, gensym("warm.plixpat"));
    // Freed before the palette is looked at, so the palette must hold its own copies of the
    // colours and not point into the patcher.
    object_free(read);
    ASSERT_NE(p, nullptr);
    symbol *label = nullptr, *file = nullptr;
    EXPECT_EQ(dictionary_getsym(p, gensym("label"), &label), 0);
    EXPECT_STREQ(label ? label->s_name : "", "Warm");
    EXPECT_EQ(dictionary_getsym(p, gensym("filename"), &file), 0);
    EXPECT_EQ(colorpopup_palettesize(p), 3);
    t_jrgba c{};
    // Slot 1 is the second panel, not the second box: the comment between them takes no slot. Its
    // red of 2 is clamped to 1 and its three numbers get an alpha of 1.
    ASSERT_TRUE(colorpopup_palettecolor(p, 1, &c));
    EXPECT_EQ(c.red, 1.0) << "clamped";
    EXPECT_EQ(c.alpha, 1.0) << "a missing alpha is opaque";
    ASSERT_TRUE(colorpopup_palettecolor(p, 2, &c));
    EXPECT_EQ(c.alpha, 0.5);
    // The panel with the word as its colour leaves no empty slot behind, so slot 3 is already past
    // the end.
    EXPECT_FALSE(colorpopup_palettecolor(p, 3, &c));
    t_atom_long ro = 0;
    // A palette made from a patcher is marked read-only, unlike an imported palette file.
    EXPECT_EQ(dictionary_getlong(p, gensym("readonly"), &ro), 0);
    EXPECT_EQ(ro, 1);
    // The palette was never put into the list, so the caller frees it.
    object_free(p);

    t_dictionary *none = dictionary_fromjson(R"({"boxes": []})");
    ASSERT_NE(none, nullptr);
    // Without any panel there is no palette, and null comes back. The dictionary passed in is
    // still the caller's to free.
    EXPECT_EQ(colorpopup_palettefrompatcher(none, gensym("x.plixpat")), nullptr);
    object_free(none);
}

/* The palette files round trip through the preferences folder. */
class ColourPaletteFiles : public ColourPalettes {
protected:
    // The base comes first, as the palettes must exist before files are written from them. The
    // files are then cleared away, so one left by an interrupted run cannot be taken for this
    // test's result.
    void SetUp() override
    {
        ColourPalettes::SetUp();
        ASSERT_EQ(preferences_path(nullptr, 1, &folder), 0);
        char name[MAX_PATH_CHARS];
        ASSERT_EQ(path_toabsolutesystempath(folder, "", name), 0);
        // The same folder in two forms: the palette calls take the number in folder, and the file
        // system calls take this path.
        dir = name;
        for (const char *f : k_files)
            std::filesystem::remove(dir / f);
    }
    void TearDown() override
    {
        for (const char *f : k_files)
            std::filesystem::remove(dir / f);
        ColourPalettes::TearDown();
    }
    // Every file name the tests may create. A new test file has to be added here, or it stays
    // behind in the preferences folder.
    static constexpr const char *k_files[] = {"Mine.plixpalette", "odd.plixpalette", "none.plixpalette"};
    short folder = 0;
    std::filesystem::path dir;
};

TEST_F(ColourPaletteFiles, AnExportedPaletteIsImportedUnderItsFileName)
{
    const t_jrgba c = {0.9, 0.1, 0.2, 1};
    colorpopup_store(colorpopup_palette(0), 3, &c);
    // Export answers 0 for success, while the import below answers true.
    ASSERT_EQ(colorpopup_exportpalette(0, "Mine.plixpalette", folder), 0);
    t_dictionary *written = nullptr;
    ASSERT_EQ(dictionary_read("Mine.plixpalette", folder, &written), 0);
    symbol *label = nullptr;
    EXPECT_EQ(dictionary_getsym(written, gensym("label"), &label), 0);
    // The exported palette is user palette 1 in the list. Its label in the file is the file name
    // without the extension.
    EXPECT_STREQ(label ? label->s_name : "", "Mine");
    object_free(written);

    // An import is appended, so the old count is also the index of the new palette.
    const long before = colorpopup_palettecount();
    ASSERT_TRUE(colorpopup_importpalette("Mine.plixpalette", folder));
    ASSERT_EQ(colorpopup_palettecount(), before + 1);
    EXPECT_STREQ(colorpopup_palettename(before)->s_name, "Mine");
    t_jrgba got{};
    ASSERT_TRUE(colorpopup_palettecolor(colorpopup_palette(before), 3, &got));
    EXPECT_NEAR(got.red, 0.9, 1e-9);
    ASSERT_TRUE(colorpopup_setcurrentpalette(before));
    EXPECT_EQ(colorpopup_currentpaletteisreadonly(), 0) << "an imported palette can be edited";
}

TEST_F(ColourPaletteFiles, AnImportReadsDataOnlyAndRefusesWhatIsNoPalette)
{
    // Keys past the palette's are left out; a slot of the wrong kinds is empty; numbers are clamped; slots
    // past thirty are dropped.
    std::string slots;
    // Writes 35 slots: the first is complete but out of range, the second has a word where a
    // number belongs, the third has too few atoms, and the rest are empty.
    for (int i = 0; i < 35; i++)
        slots += std::string(i ? ", " : "") + (i == 0   ? R"({"colorinfo": [2, 0.5, -1, 1, 2, 0.5, -1, 1, "mix with black", 0, 0.0]})"
                                               : i == 1 ? R"({"colorinfo": ["x", 0.5, 0, 1, 1, 0.5, 0, 1, "mix", 0, 0.0]})"
                                               : i == 2 ? R"({"colorinfo": [1, 1, 1]})"
                                                        : R"({})");
    // The stream is a temporary that ends with the statement, so the file is flushed and closed
    // before the import opens it.
    std::ofstream(dir / "odd.plixpalette") << R"({"label": "Odd", "readonly": 1, "script": "rm -rf", "usercolors": [)"
                                           << slots << "]}";
    // Valid JSON with a label, but its colours are not under usercolors, the key the slots are
    // read from.
    std::ofstream(dir / "none.plixpalette") << R"({"label": "None", "colors": [1, 0, 0, 1]})";
    const long before = colorpopup_palettecount();
    EXPECT_FALSE(colorpopup_importpalette("none.plixpalette", folder)) << "no slots: not a palette file";
    EXPECT_FALSE(colorpopup_importpalette("missing.plixpalette", folder));
    EXPECT_FALSE(colorpopup_importpalette("../odd.plixpalette", folder)) << "not a plain file name";
    EXPECT_EQ(colorpopup_palettecount(), before);
    ASSERT_TRUE(colorpopup_importpalette("odd.plixpalette", folder));
    t_dictionary *p = colorpopup_palette(before);
    ASSERT_NE(p, nullptr);
    // The name is the label inside the file, with its capital O, and not the file name.
    EXPECT_STREQ(colorpopup_palettename(before)->s_name, "Odd");
    EXPECT_FALSE(dictionary_hasentry(p, gensym("script")));
    // The file asked to be read-only. The key is dropped, so a file cannot decide that the
    // imported palette refuses edits.
    EXPECT_FALSE(dictionary_hasentry(p, gensym("readonly")));
    EXPECT_EQ(colorpopup_palettesize(p), COLORPOPUP_SLOTS);
    t_jrgba got{};
    ASSERT_TRUE(colorpopup_palettecolor(p, 0, &got));
    // The stored 2 became 1 and the stored -1 became 0.
    EXPECT_EQ(got.red, 1.0);
    EXPECT_EQ(got.blue, 0.0);
    // Slots 1 and 2 read as empty. One bad slot does not make the whole file fail.
    EXPECT_FALSE(colorpopup_palettecolor(p, 1, &got));
    EXPECT_FALSE(colorpopup_palettecolor(p, 2, &got));

    // Export refuses a read-only palette and a name with a folder in it.
    dictionary_appendlong(colorpopup_palette(1), gensym("readonly"), 1);
    EXPECT_NE(colorpopup_exportpalette(1, "Mine.plixpalette", folder), 0);
    EXPECT_NE(colorpopup_exportpalette(0, "../Mine.plixpalette", folder), 0);
    // The count is one past the last index, so there is no palette to export.
    EXPECT_NE(colorpopup_exportpalette(colorpopup_palettecount(), "Mine.plixpalette", folder), 0);
    // SetUp removed this file, so it could only be here if one of the refused exports had written
    // it.
    EXPECT_FALSE(std::filesystem::exists(dir / "Mine.plixpalette"));
}

} // namespace
} // namespace colorpopup_tests
