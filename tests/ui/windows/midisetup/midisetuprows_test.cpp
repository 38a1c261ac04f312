// The MIDI Setup window's rows without a window: the texts and values of the cells, the letter menu's
// disabled letters, and the checks that refuse a chosen letter or offset by name before anything changes.
#include <gtest/gtest.h>

#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/midisetup/midisetuprows.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Zeroes the whole record before setting the five fields the tests use, so whatever else it holds
// is zero and not stack garbage. By default a port is enabled and has no mapping, and the name
// goes through gensym because the record holds a symbol, not text.
t_midiportinfo port(const char *name, short abbrev, short offset, char enabled = 1, char mapping = 0)
{
    t_midiportinfo p;
    std::memset(&p, 0, sizeof p);
    p.p_name = gensym(name);
    p.p_abbrev = abbrev;
    p.p_chanoffset = offset;
    p.p_enabled = enabled;
    p.p_mappingenable = mapping;
    return p;
}

/* A port list (as the system MIDI object's) over records the test owns. */
struct PortList {
    // The list holds the addresses of the vector's elements. The vector must therefore outlive the
    // list and may not grow or be reassigned meanwhile; the tests declare it first, so it is
    // destroyed last.
    explicit PortList(std::vector<t_midiportinfo> &ports) : list(linklist_new())
    {
        for (auto &p : ports)
            linklist_append(list, &p);
    }
    ~PortList()
    {
        // The records are elements of the vector, which destroys them itself, so the list has to
        // go without freeing its items.
        linklist_chuck(list);
    }
    t_linklist *list;
};

// The letter is counted from "a" as 1 with no upper limit, so 27 gives "{", the character after
// "z". An abbreviation of 0 shows as "-" here, while the menu's item 0 reads "_". The offset's
// text is the stored number, but its value is the menu item, offset / 16: 304 gives 19, 40 gives 2
// and 15 gives 0.
TEST(MidiSetupRows, CellsShowTheLetterTheOffsetAndTheFlags)
{
    const struct {
        short abbrev, offset;
        char enabled, mapping;
        const char *letter, *offset_text;
        long letter_value, offset_value;
    } cases[] = {
        {0, 0, 1, 0, "-", "0", 0, 0},
        {3, 48, 0, 1, "c", "48", 3, 3},
        {26, 304, 1, 1, "z", "304", 26, 19},
        {27, 40, 1, 0, "{", "40", 27, 2},   // an offset set by message between the menu's steps
        {1, 15, 0, 0, "a", "15", 1, 0},     // the value divides towards zero
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.letter);
        t_midiportinfo p = port("from loopback 1", c.abbrev, c.offset, c.enabled, c.mapping);
        EXPECT_EQ(midisetup_celltext(gensym("abbrev"), &p), c.letter);
        EXPECT_EQ(midisetup_celltext(gensym("offset"), &p), c.offset_text);
        EXPECT_EQ(midisetup_celltext(gensym("name"), &p), "from loopback 1");
        EXPECT_EQ(midisetup_celltext(gensym("enable"), &p), "");
        // No row expects -1, so a value that was never written cannot pass the first comparison.
        long v = -1;
        ASSERT_TRUE(midisetup_cellvalue(gensym("abbrev"), &p, &v));
        EXPECT_EQ(v, c.letter_value);
        ASSERT_TRUE(midisetup_cellvalue(gensym("offset"), &p, &v));
        EXPECT_EQ(v, c.offset_value);
        ASSERT_TRUE(midisetup_cellvalue(gensym("enable"), &p, &v));
        EXPECT_EQ(v, c.enabled);
        ASSERT_TRUE(midisetup_cellvalue(gensym("mappingenable"), &p, &v));
        EXPECT_EQ(v, c.mapping);
        EXPECT_FALSE(midisetup_cellvalue(gensym("name"), &p, &v)) << "the name has a text only";
    }
}

// An item's index is the abbreviation it stands for, hence 27 items: none, then 26 letters. Port
// "two" has abbreviation 0, yet item 0 stays enabled, because several ports may be without a
// letter.
TEST(MidiSetupRows, TheLetterMenuDisablesEveryLetterAPortHasAndOffersNone)
{
    std::vector<t_midiportinfo> ports = {port("one", 3, 0), port("two", 0, 16), port("three", 26, 32)};
    PortList list(ports);
    std::vector<std::string> items;
    std::vector<char> enabled;
    midisetup_abbrevmenu(list.list, items, enabled);
    ASSERT_EQ(items.size(), 27u);
    ASSERT_EQ(enabled.size(), 27u);
    EXPECT_EQ(items[0], "_");
    EXPECT_EQ(items[3], "c");
    EXPECT_EQ(items[26], "z");
    for (size_t i = 0; i < items.size(); i++)
        EXPECT_EQ(enabled[i] != 0, i != 3 && i != 26) << "item " << items[i];
    // Offsets go in steps of 16, so item 3 is 48 and the last, item 19, is 304.
    std::vector<long> offsets;
    midisetup_offsetmenu(offsets);
    ASSERT_EQ(offsets.size(), 20u);
    EXPECT_EQ(offsets[3], 48);
    EXPECT_EQ(offsets.back(), 304);
}

// These three helpers return an atom by value, so a table row can build its input in place.
atom along(t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    return a;
}
atom afloat(double f)
{
    atom a;
    atom_setfloat(&a, f);
    return a;
}
atom asym(const char *s)
{
    atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// A number is taken as a menu item and a symbol as the letter itself. The port being edited is
// ports[0], so its own letter 2 is accepted, while 5 belongs to "other" and is refused in both
// forms. A float counts only when it is whole.
TEST(MidiSetupRows, AChosenLetterIsAnItemOrALetterAndNotAnotherPortsOne)
{
    std::vector<t_midiportinfo> ports = {port("mine", 2, 0), port("other", 5, 0)};
    PortList list(ports);
    const struct {
        atom chosen;
        long abbrev;
        const char *refused;   // a part of the error text, when refused
    } cases[] = {
        {along(0), 0, nullptr},
        {along(3), 3, nullptr},
        {along(2), 2, nullptr},                 // its own letter again
        {along(26), 26, nullptr},
        {afloat(4.0), 4, nullptr},
        {asym("c"), 3, nullptr},
        {asym("_"), 0, nullptr},
        {asym("-"), 0, nullptr},
        {along(5), -1, "abbreviation e refused: the port \"other\" has it"},
        {asym("e"), -1, "abbreviation e refused: the port \"other\" has it"},
        {along(27), -1, "abbreviation 27 refused: not a letter"},
        {along(-1), -1, "abbreviation -1 refused: not a letter"},
        {afloat(2.5), -1, "abbreviation 2.5 refused"},
        {asym("C"), -1, "abbreviation \"C\" refused: not a letter"},
        {asym("cc"), -1, "abbreviation \"cc\" refused"},
        {asym("7"), -1, "abbreviation \"7\" refused"},
        {asym(""), -1, "abbreviation \"\" refused"},
    };
    for (const auto &c : cases) {
        // The preset text shows that an accepted choice clears the message and does not merely
        // leave it alone.
        std::string why = "untouched";
        const long got = midisetup_abbrevchoice(&c.chosen, list.list, &ports[0], why);
        SCOPED_TRACE(why);
        EXPECT_EQ(got, c.abbrev);
        if (c.refused)
            EXPECT_NE(why.find(c.refused), std::string::npos);
        else
            EXPECT_EQ(why, "");
    }
    std::string why;
    EXPECT_EQ(midisetup_abbrevchoice(nullptr, list.list, &ports[0], why), -1);
    EXPECT_NE(why.find("nothing"), std::string::npos) << why;
}

// The choice is an item index and the result is the offset: 3 gives 48. The symbol "48" is refused
// although 48 is a valid offset. 4000000000 does not fit in 32 bits and must still be named in
// full, and 1e300 is beyond any integer type, so it has to be refused without being converted
// first.
TEST(MidiSetupRows, AChosenOffsetIsOneOfTheTwentyItems)
{
    const struct {
        atom chosen;
        long offset;
        const char *refused;
    } cases[] = {
        {along(0), 0, nullptr},
        {along(3), 48, nullptr},
        {along(19), 304, nullptr},
        {afloat(1.0), 16, nullptr},
        {along(20), -1, "offset item 20 refused: not one of 0 to 19"},
        {along(-3), -1, "offset item -3 refused"},
        {along(4000000000LL), -1, "offset item 4000000000 refused"},
        {afloat(1e300), -1, "refused"},
        {afloat(0.5), -1, "offset item 0.5 refused"},
        {asym("48"), -1, "offset item \"48\" refused"},
    };
    for (const auto &c : cases) {
        std::string why = "untouched";
        const long got = midisetup_offsetchoice(&c.chosen, why);
        SCOPED_TRACE(why);
        EXPECT_EQ(got, c.offset);
        if (c.refused)
            EXPECT_NE(why.find(c.refused), std::string::npos);
        else
            EXPECT_EQ(why, "");
    }
}

} // namespace
