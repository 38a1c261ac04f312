// Finding ports (by name, letter, offset, id, driver word, index), the arguments of the MIDI port objects
// (getmidiargs), the port menus (the popup's items and choice, the object menu's list) and the port table; the
// port generation moving with every port made or deleted and every change of a mapping flag.
#include <gtest/gtest.h>

#include "devices/midi/midi_helper.h"
#include "devices/midi/sysmidi.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/midiseams.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

/* The ports of the process before a test's own: the loopback's, and whatever other tests left. */
class SysmidiLookup : public ::testing::Test {
protected:
    // keep_ is built before this runs, so it has already stored the letters that are zeroed here
    // and can put them back. The inner loops need no count, since sysmidi_indextoport answers null
    // past the last visible port.
    void SetUp() override
    {
        testdriver();
        // Letters a test gives are its own: the process's other ports keep none meanwhile.
        for (long direction : {1L, 0L})
            for (long i = 0; t_midiportinfo *p = sysmidi_indextoport(i, direction); i++)
                p->p_abbrev = 0;
    }
    // Members are destroyed in reverse order, so ports_ deletes the test's ports first and keep_
    // then restores the ports that remain. Keep this order when adding members.
    PortSettingsKeeper keep_;
    TestPorts ports_;
};

// The name is tried first, then a single letter as an abbreviation (a is 1, b is 2), then the
// first port of the list with found 0. "b" therefore finds the port of that name, whose letter is
// 0, and not Beta, which holds letter 2.
TEST_F(SysmidiLookup, ParseportByNameThenLetterElseTheFirstPort)
{
    t_midiportinfo *alpha = ports_.add("Alpha", 1), *beta = ports_.add("Beta", 1), *bport = ports_.add("b", 1);
    alpha->p_abbrev = 1;
    beta->p_abbrev = 2;
    t_midiportinfo *first = sysmidi_indextoport(0, 1);
    struct Case {
        const char *name;
        t_atom_long id;
        short abbrev, found;
    } cases[] = {
        {"a", alpha->p_id, 1, 1},
        {"b", bport->p_id, 0, 1},       // a port named "b" is found by its name before the letter rule
        {"Beta", beta->p_id, 2, 1},
        {"Gamma", first->p_id, 0, 0},   // nothing matches: still the first port of the list
        {"z", first->p_id, 0, 0},
        {"{", first->p_id, 0, 0},
    };
    for (const Case &c : cases) {
        // Starting at -1, a value no case expects, shows up a result that the call left unwritten.
        short abbrev = -1, found = -1;
        EXPECT_EQ(sysmidi_parseport(gensym(c.name), 1, &abbrev, &found), c.id) << c.name;
        EXPECT_EQ(abbrev, c.abbrev) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
}

TEST_F(SysmidiLookup, EachLookUpFindsTheFirstMatchMarkedPortsOnlyByNameIdAndLetter)
{
    t_midiportinfo *one = ports_.add("Look One", 0), *two = ports_.add("Look Two", 0);
    // Both ports get the same offset on purpose, so the look-up by offset has to settle on the one
    // made first.
    one->p_chanoffset = 272;
    two->p_chanoffset = 272;
    one->p_data1 = 99001;
    two->p_abbrev = 5;
    EXPECT_EQ(sysmidi_offsettoport(272, 0), one);
    EXPECT_EQ(sysmidi_idtoport(two->p_id, 0), two);
    EXPECT_EQ(sysmidi_idtoport(two->p_id, 1), nullptr) << "each direction is its own list";
    EXPECT_EQ(sysmidi_idtooffset(one->p_id, 0), 272);
    EXPECT_EQ(sysmidi_idtooffset(-77, 0), 0);
    EXPECT_EQ(sysmidi_data1toport(99001, 0), one);
    EXPECT_EQ(sysmidi_abbrevtoport(5, 0), two);
    EXPECT_EQ(sysmidi_nametoport_flags(gensym("Look"), 0, 1), one) << "loose: the first visible port holding it";
    EXPECT_EQ(sysmidi_nametoport_flags(gensym("ook T"), 0, 1), two);
    EXPECT_EQ(sysmidi_nametoport_flags(gensym("look"), 0, 1), nullptr) << "the text is compared case-sensitively";
    EXPECT_EQ(sysmidi_nametoport_flags(gensym("Look"), 0, 0), nullptr) << "exact: the very name";
    // Index and total are taken before the mark is set, so the checks below can tell which calls
    // skip a marked port and which still count it.
    const long index = sysmidi_porttoindex(two, 0);
    const long all = sysmidi_numoutports();
    EXPECT_EQ(sysmidi_indextoname(index, 0), gensym("Look Two"));
    // Only the mark is set; the port stays in the list until sysmidi_deletemarked runs. Look Two
    // thus moves from index to index - 1 among the visible ports, while sysmidi_indextoname and
    // sysmidi_numoutports go on counting Look One.
    one->p_deletemark = 1;
    EXPECT_EQ(sysmidi_nametoport_flags(gensym("Look"), 0, 1), two) << "marked ports are not visible";
    EXPECT_EQ(sysmidi_nametoport(gensym("Look One"), 0), one) << "but the exact name still finds it";
    EXPECT_EQ(sysmidi_idtoport(one->p_id, 0), one);
    EXPECT_EQ(sysmidi_porttoindex(one, 0), -1);
    EXPECT_EQ(sysmidi_porttoindex(two, 0), index - 1);
    EXPECT_EQ(sysmidi_indextoport(index - 1, 0), two);
    EXPECT_EQ(sysmidi_indextoname(index, 0), gensym("Look Two")) << "counting every port";
    EXPECT_EQ(sysmidi_numoutports(), all);
    EXPECT_EQ(sysmidi_outchans(), 16 * all);
    one->p_deletemark = 0;
}

/* ---- getmidiargs ---- */

std::string s_made;
struct t_made {
    object ob;
};

// Stands in for an object's constructor and writes down its arguments, together with what the two
// symbols hold during the call. It answers null, so the tests judge by s_made and not by the
// returned pointer.
void *record_ctor(t_atom_long id, long n1, long n2, short count, short abbrev, short found)
{
    const object *name = gensym("##sysmidi_savedportname##")->s_thing;
    // The letter travels as a plain number in the pointer field, not as an address: for "q" it is
    // 17.
    const t_ptr_int letter = (t_ptr_int)gensym("##sysmidi_savedportabbrev##")->s_thing;
    s_made = std::to_string(id) + " " + std::to_string(n1) + " " + std::to_string(n2) + " " + std::to_string(count) +
             " " + std::to_string(abbrev) + " " + std::to_string(found) + " [" +
             (name ? reinterpret_cast<const symbol *>(name)->s_name : "-") + " " + std::to_string(letter) + "]";
    return nullptr;
}

struct ArgsCase {
    std::vector<atom> args;
    const char *made;   // the constructor's values, with the name and letter bound meanwhile
};

// A literal 0 does not compile here, because it matches the text overload equally well; write 0LL.
atom A(long long n)
{
    atom a;
    atom_setlong(&a, n);
    return a;
}
atom A(const char *s)
{
    atom a;
    atom_setsym(&a, gensym(s));
    return a;
}
// Has a name of its own because A(1.5) would compile and quietly become the integer 1.
atom F(double f)
{
    atom a;
    atom_setfloat(&a, f);
    return a;
}

TEST_F(SysmidiLookup, ThePortGenerationMovesWhenAPortComesGoesOrChangesItsMappingFlag)
{
    unsigned long was = midiports_generation();
    // Compares with the last generation seen and then takes the new one as the base, so each call
    // reports only what happened since the call before it. Leaving one out would credit its change
    // to the next check.
    const auto moved = [&was] {
        const unsigned long now = midiports_generation();
        const bool m = now != was;
        was = now;
        return m;
    };
    t_midiportinfo *out = ports_.add("Generation Out", 0);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(moved()) << "a port made";
    EXPECT_EQ(sysmidi_nametoport_flags(gensym("Generation Out"), 0, 0), out);
    EXPECT_FALSE(moved()) << "a look-up changes nothing";
    sysmidi_domappingenable(out, 1);
    EXPECT_EQ(out->p_mappingenable, 1);
    EXPECT_TRUE(moved()) << "the flag set";
    // The message takes the port's name, the new flag and the kind of port. Here 1 means an
    // output, the reverse of the direction argument of the look-ups, where 1 is an input.
    atom av[3];
    atom_setsym(av, gensym("Generation Out"));
    atom_setlong(av + 1, 0);
    atom_setlong(av + 2, 1);   // an output
    typedmess(sysmidi_getinstance(), gensym("mappingenable"), 3, av);
    EXPECT_EQ(out->p_mappingenable, 0);
    EXPECT_TRUE(moved()) << "the flag cleared by the message";
    ports_.remove(out);
    EXPECT_TRUE(moved()) << "a port gone";
}

TEST_F(SysmidiLookup, GetmidiargsReadsAPortAndUpToTwoIntegers)
{
    t_midiportinfo *alpha = ports_.add("ArgAlpha", 1);
    alpha->p_abbrev = 1;
    const std::string first = std::to_string(sysmidi_indextoport(0, 1)->p_id), a = std::to_string(alpha->p_id);
    // A leading X stands for ArgAlpha's id and a leading F for the first input port's id, both
    // known only at run time. The rest is the two integers, their count, the letter, found, and in
    // brackets the bound name and letter. "ArgAlpha 3 4 9 10" keeps 3 and 4 but counts 4 numbers,
    // and "5 @name x" stops at the attribute, leaving one number.
    const ArgsCase cases[] = {
        {{}, "0 0 0 0 0 0 [- 0]"},
        {{A("a"), A(3)}, "X 3 0 1 1 1 [a 1]"},
        {{A("ArgAlpha"), A(3), A(4), A(9), A(10)}, "X 3 4 4 1 1 [ArgAlpha 0]"},   // numbers past two: counted
        {{A("#1"), A(2)}, "0 1 2 2 0 0 [- 0]"},          // two leading atoms: the placeholder is a number
        {{A("#1"), A(2), A(5)}, "1 2 5 2 0 0 [- 0]"},    // three: it stands for the port
        {{A("q"), A(7)}, "F 7 0 1 0 0 [q 17]"},          // a letter no port has: the first port, not found
        {{A("Unknown")}, "F 0 0 0 0 0 [Unknown 0]"},
        {{A(5), A(6)}, "0 5 6 2 0 0 [- 0]"},
        {{A(5), A("@name"), A("x")}, "0 5 0 1 0 0 [- 0]"},
    };
    for (const ArgsCase &c : cases) {
        s_made.clear();
        std::vector<atom> args = c.args;
        // An empty case passes a null pointer with a count of 0, which has to give all zeros and
        // nothing bound.
        getmidiargs(record_ctor, 1, gensym("testclass"), (long)args.size(), args.empty() ? nullptr : args.data());
        std::string expected = c.made;
        if (expected[0] == 'X')
            expected = a + expected.substr(1);
        else if (expected[0] == 'F')
            expected = first + expected.substr(1);
        EXPECT_EQ(s_made, expected);
        EXPECT_EQ(gensym("##sysmidi_savedportname##")->s_thing, nullptr) << "unbound after the call";
        EXPECT_EQ(gensym("##sysmidi_savedportabbrev##")->s_thing, nullptr);
    }
}

TEST_F(SysmidiLookup, GetmidiargsRefusesANumberThatIsNoInteger)
{
    // The three refusals are a fraction alone, a float after a port and an integer (2.0 is refused
    // although its value is whole), and a plain word after an integer. A word starting with @ in
    // that last place is accepted, as the test above shows.
    for (std::vector<atom> args : {std::vector<atom>{F(1.5)}, std::vector<atom>{A("a"), A(1), F(2.0)},
                                   std::vector<atom>{A(1), A("x")}}) {
        s_made.clear();
        PostCapture cap;
        EXPECT_EQ(getmidiargs(record_ctor, 1, gensym("notein"), (long)args.size(), args.data()), nullptr);
        EXPECT_EQ(cap.text(), "error: notein: bad argument\n");
        // This is the check that proves the refusal, since record_ctor answers null even when it
        // is called.
        EXPECT_EQ(s_made, "") << "no object is made";
    }
}

/* ---- Menus ---- */

std::vector<std::string> s_popupitems;
long s_popupchecked = 0, s_popupchoice = 0;

// Takes the place of the real menu: it keeps the items and the checked position, then answers the
// choice set beforehand. Choices count from 1, and 0 means cancelled.
long fake_popup(long count, symbol **items, long checked)
{
    s_popupitems.clear();
    for (long i = 0; i < count; i++)
        s_popupitems.push_back(items[i]->s_name);
    s_popupchecked = checked;
    return s_popupchoice;
}

/* The visible ports of the direction from index `from`, decorated. */
std::vector<std::string> visible_from(long from, long direction)
{
    std::vector<std::string> out;
    for (long i = from; t_midiportinfo *p = sysmidi_indextoport(i, direction); i++)
        out.push_back(sysmidi_getportname_decorated(p)->s_name);
    return out;
}

TEST_F(SysmidiLookup, ThePopupOffersAllDevicesThenThePortsAndBindsTheChoice)
{
    // The seam is shared by the whole process and is put back on the last line. The checks in
    // between are EXPECTs, which carry on after a failure; an ASSERT would leave the test early
    // with the fake still installed.
    auto saved = g_sysmidi_seams.portmenu_popup;
    g_sysmidi_seams.portmenu_popup = fake_popup;
    t_midiportinfo *off = ports_.add("Menu Off", 1), *on = ports_.add("Menu On", 1);
    off->p_enabled = 0;
    const long at = sysmidi_porttoindex(on, 1);
    std::vector<std::string> expected = {"All Devices by Channel", "-"};
    for (const std::string &s : visible_from(0, 1))
        expected.push_back(s);

    t_midiportinfo *current = on;
    s_popupchoice = 0;
    EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &current), 0);
    EXPECT_EQ(current, on) << "cancelled: unchanged";
    EXPECT_EQ(s_popupitems, expected);
    // Two items come before the ports and the menu counts from 1, so port index n is item n + 3: a
    // port at index 4 is item 7. In the vector, which counts from 0, the same port is at n + 2.
    EXPECT_EQ(s_popupchecked, at + 3);
    EXPECT_EQ(s_popupitems[(size_t)at + 1], "Menu Off (disabled)") << "the item before Menu On";

    s_popupchoice = 1;
    EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &current), 1);
    EXPECT_EQ(current, nullptr) << "All Devices by Channel";
    s_popupchoice = 3;
    sysmidi_portdialog(nullptr, 0, &current, 1);
    EXPECT_EQ(s_popupchecked, 1) << "no port: the first item is checked";
    EXPECT_EQ(current, sysmidi_indextoport(0, 1)) << "item 3 is the first port";

    // With the flag 1 the two leading items are gone, so port index n is item n + 1.
    s_popupchoice = at + 1;
    current = nullptr;
    EXPECT_EQ(sysmidi_inputdialog(nullptr, 1, &current), 1);
    EXPECT_EQ(current, on) << "the plain list starts with the ports";
    EXPECT_EQ(s_popupitems, visible_from(0, 1));
    // A port marked for deletion leaves the menu at once.
    off->p_deletemark = 1;
    sysmidi_inputdialog(nullptr, 1, &current);
    EXPECT_EQ(s_popupitems, visible_from(0, 1));
    EXPECT_EQ(std::find(s_popupitems.begin(), s_popupitems.end(), "Menu Off (disabled)"), s_popupitems.end());
    off->p_deletemark = 0;
    g_sysmidi_seams.portmenu_popup = saved;
}

// Copies the names out before freeing the array, which the caller owns; the symbols in it are not
// freed. A count left at -1 would give an empty list.
std::vector<std::string> items_of(long flags, t_midiportinfo *current, long direction)
{
    long count = -1;
    symbol **items = nullptr;
    sysmidi_listportitems(flags, current, direction, &count, &items);
    std::vector<std::string> out;
    for (long i = 0; i < count; i++)
        out.push_back(items[i]->s_name);
    sysmem_freeptr(items);
    return out;
}

TEST_F(SysmidiLookup, TheObjectMenuListMarksTheCurrentItem)
{
    t_midiportinfo *p = ports_.add("Listed", 0);
    std::vector<std::string> ports = visible_from(0, 0);
    const long at = sysmidi_porttoindex(p, 0);
    // An exclamation mark in front marks the current item, and with no current port that is the
    // "All Devices" item. Three items come before the ports here, so port index n is at n + 3;
    // with the flag 1 only the first "-" does, so it is at n + 1.
    std::vector<std::string> all = {"-", "!All Devices by Channel", "-"};
    all.insert(all.end(), ports.begin(), ports.end());
    EXPECT_EQ(items_of(0, nullptr, 0), all);
    all[1] = "All Devices by Channel";
    all[(size_t)at + 3] = "!Listed";
    EXPECT_EQ(items_of(0, p, 0), all);
    std::vector<std::string> plain = {"-"};
    plain.insert(plain.end(), ports.begin(), ports.end());
    plain[(size_t)at + 1] = "!Listed";
    EXPECT_EQ(items_of(1, p, 0), plain);
}

TEST_F(SysmidiLookup, TheTablePostedListsEveryPortWithItsLetterIdsAndOffset)
{
    t_midiportinfo *p = ports_.add("Posted", 1);
    sysmidi_send("portabbrev innum Posted 3");
    sysmidi_send("portoffset innum Posted 48");
    p->p_deletemark = 1;   // marked ports are listed too
    PostCapture cap;
    sysmidi_listinfo();
    const std::string text = cap.text();
    p->p_deletemark = 0;
    // Posted was made last, so its number in the table equals the count of input ports, which
    // includes marked ones. Letter 3 is printed as c.
    const std::string line = " " + std::to_string(sysmidi_numinports()) + " -- Posted (testmidi) c 0 " +
                             std::to_string(p->p_id) + " 48\n";
    EXPECT_EQ(text.rfind("input ports\n", 0), 0u) << text;
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // The loopback port shows "-" for its letter because SetUp set the letters of the ports
    // already there to 0.
    EXPECT_NE(text.find(" -- from loopback 1 (loopback) - 1 "), std::string::npos) << text;
    EXPECT_NE(text.find("output ports\n"), std::string::npos) << text;
}

} // namespace
