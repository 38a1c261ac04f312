// The colour swatches' table and files: the built-in colours, a store marks the table changed and shutdown
// then writes all 56 entries (and without a change writes nothing), a file of 60 entries fills 56, an entry
// without four numbers leaves its swatch, the older file name is read when the new one is missing, and a
// name that is not a plain file name is refused. The selector's layout formulas and its slider notations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/prefs/prefs.h"
#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "ui/windows/colours/ColourSwatches.h"
#include "ui/windows/colours/JColourSelector.h"

namespace fs = std::filesystem;

namespace colourswatches_tests {
namespace {

// Checks the swatch table through its get, set, read, write, init and shutdown calls, and the
// selector's layout and notation functions with plain numbers. The table's state outlives a single
// test, so the fixture resets it and deletes the files the tests use both before and after each
// one. Tests put colours in with swatches_set or from JSON text written into the preferences
// folder, then look at single entries with swatches_get. The selector tests at the end use neither
// the fixture nor any file.
class ColourSwatches : public testing::Test {
protected:
    // Leaves the built-in table and a folder without swatch files, so a file found later was
    // written by the running test. Removing a file that does not exist is no error for fs::remove,
    // so the loop needs no check.
    void SetUp() override
    {
        swatches_reset();
        ASSERT_EQ(preferences_path(nullptr, 1, &folder), 0);
        char name[MAX_PATH_CHARS];
        ASSERT_EQ(path_toabsolutesystempath(folder, "", name), 0);
        dir = name;
        for (const char *f : {"swatches.plixswatches", "swatches.plixpref", "other.plixswatches"})
            fs::remove(dir / f);
    }
    void TearDown() override
    {
        for (const char *f : {"swatches.plixswatches", "swatches.plixpref", "other.plixswatches"})
            fs::remove(dir / f);
        swatches_reset();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next call reads it.
    void write(const char *name, const std::string &text) { std::ofstream(dir / name) << text; }
    // Builds the file's JSON with the same colour in every entry. The colour is pasted in as raw
    // JSON, which lets a caller pass too few numbers, too many, or strings.
    static std::string entries(int count, const char *colour)
    {
        std::string s = "{ \"swatches\" : [";
        for (int i = 0; i < count; i++)
            s += std::string(i ? ", " : "") + "{ \"color\" : " + colour + " }";
        return s + "] }";
    }
    short folder = 0;
    fs::path dir;
};

// The tolerance of 1e-6 absorbs rounding when a colour has been written as text and read back, yet
// still tells apart built-in values given to six decimals.
bool same(const t_jrgba &a, const t_jrgba &b)
{
    return std::abs(a.red - b.red) < 1e-6 && std::abs(a.green - b.green) < 1e-6 && std::abs(a.blue - b.blue) < 1e-6
           && std::abs(a.alpha - b.alpha) < 1e-6;
}

TEST_F(ColourSwatches, TheBuiltInColoursAreThereWithoutAFile)
{
    swatches_init();
    EXPECT_TRUE(same(swatches_get(0), {0, 0, 0, 1}));
    EXPECT_TRUE(same(swatches_get(1), {1, 1, 1, 1}));
    // Index 55 is the last of the 56 entries and 56 the first one past the end, so this pair pins
    // the table's upper bound.
    EXPECT_TRUE(same(swatches_get(55), {0.741176, 0.184314, 0.756863, 1}));
    EXPECT_TRUE(same(swatches_get(56), {0, 0, 0, 1})) << "outside the table: opaque black";
    EXPECT_EQ(swatches_changed(), 0);
    swatches_shutdown();
    EXPECT_FALSE(fs::exists(dir / "swatches.plixswatches")) << "nothing changed, nothing written";
}

TEST_F(ColourSwatches, AStoreIsWrittenAtShutdownWithAllEntriesAndReadBack)
{
    const t_jrgba c = {0.25, 0.5, 0.75, 1};
    swatches_set(4, &c);
    EXPECT_EQ(swatches_changed(), 1);
    swatches_shutdown();
    ASSERT_TRUE(fs::exists(dir / "swatches.plixswatches"));
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("swatches.plixswatches", folder, &d), 0);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("swatches"), &ac, &av), 0);
    EXPECT_EQ(ac, 56);
    object_free(d);

    // The reset drops the stored colour from memory, so entry 4 can only get it back from the file
    // that swatches_init reads.
    swatches_reset();
    swatches_init();
    EXPECT_TRUE(same(swatches_get(4), c));
    // The neighbour still has its built-in colour, so storing entry 4 and reading all 56 back
    // shifted nothing.
    EXPECT_TRUE(same(swatches_get(5), {0.537255, 0.537255, 0.537255, 1}));
}

TEST_F(ColourSwatches, FilesFillAtMostTheTableAndSkipEntriesWithoutFourNumbers)
{
    // The result is 0 once a non-empty "swatches" array is found, even if every entry in it is
    // skipped, and -1 when the array is empty or absent or the text does not parse. Of five
    // numbers the first four count: [0.1, 0.2, 0.3, 0.4, 9] gives alpha 0.4.
    struct Case {
        std::string text;
        long result;
        t_jrgba first, last;   // swatches 0 and 55 after the read
    };
    const t_jrgba black = {0, 0, 0, 1}, builtinlast = {0.741176, 0.184314, 0.756863, 1};
    const Case cases[] = {
        {entries(60, "[0.5, 0.5, 0.5, 1]"), 0, {0.5, 0.5, 0.5, 1}, {0.5, 0.5, 0.5, 1}},
        {entries(3, "[0.5, 0.5, 0.5]"), 0, black, builtinlast},
        {entries(2, "[0.1, 0.2, 0.3, 0.4, 9]"), 0, {0.1, 0.2, 0.3, 0.4}, builtinlast},
        {entries(1, "[\"a\", \"b\", \"c\", \"d\"]"), 0, black, builtinlast},
        {"{ \"swatches\" : [] }", -1, black, builtinlast},
        {"{ \"swatches\" : [1, 2, {\"color\": 5}] }", 0, black, builtinlast},
        {"{ \"other\" : 1 }", -1, black, builtinlast},
        {"not json", -1, black, builtinlast},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        // Without this reset the grey that the 60-entry case puts into swatch 55 would still be
        // there when later cases expect the built-in colour.
        swatches_reset();
        write("other.plixswatches", c.text);
        EXPECT_EQ(swatches_read("other.plixswatches", folder), c.result);
        EXPECT_TRUE(same(swatches_get(0), c.first));
        EXPECT_TRUE(same(swatches_get(55), c.last));
    }
}

TEST_F(ColourSwatches, TheOlderFileIsReadWhenTheNewOneIsMissing)
{
    write("swatches.plixpref", entries(1, "[0.2, 0.4, 0.6, 1]"));
    swatches_init();
    EXPECT_TRUE(same(swatches_get(0), {0.2, 0.4, 0.6, 1}));
    // Reading the older file does not count as a change.
    EXPECT_EQ(swatches_changed(), 0);
}

TEST_F(ColourSwatches, ANameThatIsNotAPlainFileNameIsRefused)
{
    // Reading and writing must both refuse each name. The first would otherwise land in the parent
    // folder, which is checked after the loop.
    for (const char *name : {"../swatches.plixswatches", "a/b", "", ".", "..", "c:d"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(swatches_read(name, folder), -1);
        EXPECT_NE(swatches_write(name, folder), 0);
    }
    EXPECT_FALSE(fs::exists(dir.parent_path() / "swatches.plixswatches"));
}

TEST(ColourSelectorLayout, AllFlagsAt300By420)
{
    const int all = 31;
    const JColourSelectorLayout L = JColourSelectorLayout::compute(300, 420, 4, 56, all);
    EXPECT_EQ(L.topSpace, 38);
    // Four slider rows of 23 make 92, and 56 swatches in rows of eight make 7 rows of 22, which
    // with 8 more is 162. With the 24 for buttons that is the 278 subtracted below.
    EXPECT_EQ(L.sliderSpace, 92);
    EXPECT_EQ(L.swatchSpace, 162);
    EXPECT_EQ(L.buttonSpace, 24);
    EXPECT_EQ(L.display, juce::Rectangle<int>(8, 8, 284, 22));
    // The colour space and hue strip share the height left above the sliders.
    EXPECT_EQ(L.colourSpace, juce::Rectangle<int>(4, 38, 300 - 45 - 4 - 4, 420 - 278 - 4 - 38));
    EXPECT_EQ(L.hueStrip.getX(), L.colourSpace.getRight() + 4);
    EXPECT_EQ(L.hueStrip.getRight(), 296);
    EXPECT_EQ(L.sliders[0], juce::Rectangle<int>(60, 420 - 278 - 4, 216, 21));
    EXPECT_EQ(L.sliders[3].getY(), L.sliders[0].getY() + 3 * 23);
    EXPECT_EQ(L.buttons[0], juce::Rectangle<int>(8, L.sliders[3].getY() + 23 + 4, 47, 20));
    EXPECT_EQ(L.buttons[3].getX(), 300 - 150 - 8);
    ASSERT_EQ(L.swatches.size(), 56u);
    // The first button is at y 234, so the first swatch is at 264. Columns are 35 apart and a
    // swatch is 31 wide, 2 in from its column's left edge.
    EXPECT_EQ(L.swatches[0], juce::Rectangle<int>(10, L.buttons[0].getY() + 24 + 4 + 2, 31, 18));
    EXPECT_EQ(L.swatches[7].getX(), 8 + 7 * 35 + 2);
    EXPECT_EQ(L.swatches[8], L.swatches[0].translated(0, 22)) << "a new row every eight";
}

TEST(ColourSelectorLayout, WithoutFlagsOnlyTheGapIsAbove)
{
    const JColourSelectorLayout L = JColourSelectorLayout::compute(200, 100, 5, 0, 0);
    EXPECT_EQ(L.topSpace, 5);
    EXPECT_EQ(L.sliderSpace + L.swatchSpace + L.buttonSpace, 0);
    EXPECT_TRUE(L.swatches.empty());
    EXPECT_TRUE(L.colourSpace.isEmpty());
}

TEST(ColourSelectorNotation, SliderNumbersShowAndParseInEachNotation)
{
    struct Case {
        int mode;
        double value;
        const char *shown;
    };
    // Mode 1 shows the plain number, mode 2 the fraction of 255 (51 / 255 = 0.20) and mode 3
    // upper-case hex without padding. An unknown mode shows nothing.
    for (const Case &c : {Case{1, 200, "200"}, Case{2, 255, "1.00"}, Case{2, 51, "0.20"}, Case{3, 255, "FF"},
                          Case{3, 10, "A"}, Case{4, 10, ""}}) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(JColourSelector::sliderText(c.mode, c.value), juce::String(c.shown));
    }
    struct Parse {
        int mode;
        const char *text;
        double value;
    };
    // Results are held to 0..255 but not rounded: 0.5 in mode 2 gives 127.5. Hex is read in either
    // case, and twenty F digits, too many for 64 bits, must still end at 255 instead of wrapping.
    for (const Parse &p : {Parse{1, "300", 255}, Parse{1, "-4", 0}, Parse{1, "77", 77}, Parse{2, "2", 255},
                           Parse{2, "-1", 0}, Parse{2, "0.5", 127.5}, Parse{3, "1FF", 255}, Parse{3, "ff", 255},
                           Parse{3, "1F", 31}, Parse{3, "FFFFFFFFFFFFFFFFFFFF", 255}, Parse{0, "5", 0}}) {
        SCOPED_TRACE(p.text);
        EXPECT_DOUBLE_EQ(JColourSelector::sliderValue(p.mode, p.text), p.value);
    }
}

} // namespace
} // namespace colourswatches_tests
