// Mapping source names: MIDI notices and keys to source events (the 14-bit pairing per port and channel),
// readable names both ways for both kinds, typed key names and older stored forms becoming the form key events
// carry, the comparison of 14-bit and 7-bit controllers, and names that are refused.
#include <gtest/gtest.h>

#include "kernel/symbols/symbol.h"
#include "params/mapping/param_map_sources.h"

#include <memory>
#include <string>

namespace {

// Lets a unique_ptr release the pairing memory through its own free function, also when an
// assertion leaves the test early.
struct PairingDeleter {
    void operator()(t_parameter_map_pairing *p) const { parameter_map_pairing_free(p); }
};
using Pairing = std::unique_ptr<t_parameter_map_pairing, PairingDeleter>;

// Channels count from 0 here, as they do in source names. A letter of 0 leaves the port out of the
// name, while the port symbol is still set and tells ports apart in pairing.
t_midi_eventnotification notice(unsigned char kind, unsigned char d1, unsigned char d2, t_atom_long channel = 0,
                                const char *port = "in1", short letter = 0)
{
    t_midi_eventnotification m = {kind, d1, d2, channel, gensym(port), letter};
    return m;
}

// A refused name comes back as a null symbol. Turning it into "(null)" lets the tables compare
// refusals as text without reading through a null pointer.
std::string src_text(symbol *s)
{
    return s ? s->s_name : "(null)";
}

} // namespace

TEST(MapSources, MidiNoticesBecomeNamedEvents)
{
    // raw is the data byte, value the same scaled to 0..1, and flags is -1 where the event says
    // nothing of its own, as for controllers and bends, and 3 for notes.
    struct Case {
        t_midi_eventnotification m;
        const char *name;
        t_atom_long raw;
        double value;
        long flags;
    } cases[] = {
        {notice(3, 7, 127), "7.ctrl.0.chan.midi", 127, 1.0, -1},
        {notice(3, 7, 64, 0, "in2", 2), "7.ctrl.0.chan.2.port.midi", 64, 64 / 127.0, -1},
        {notice(6, 0, 64, 15), "bend.15.chan.midi", 64, 8192 / 16383.0, -1},
        {notice(6, 127, 127, 3, "x", 26), "bend.3.chan.26.port.midi", 127, 1.0, -1},
        {notice(1, 60, 100, 1), "60.note.1.chan.midi", 100, 1.0, 3},
        {notice(1, 60, 0, 1), "60.note.1.chan.midi", 0, 0.0, 3},
        {notice(0, 60, 90, 1), "60.note.1.chan.midi", 0, 0.0, 3},
    };
    // A bend joins its two bytes: 0 and 64 give 64 * 128 + 0 = 8192 of 16383, with the coarse byte
    // 64 as raw. A note counts as on or off: velocity 100 gives 1.0, and a note off with velocity
    // 90 gives 0 for both numbers.
    for (const Case &c : cases) {
        // A fresh memory for each row, so no controller of one row can complete a pair with
        // another.
        Pairing p(parameter_map_pairing_new());
        ASSERT_TRUE(p);
        t_parameter_map_eventvalues ev = {};
        ASSERT_EQ(parameter_map_source_midi_event(p.get(), &c.m, &ev), 0) << c.name;
        EXPECT_EQ(src_text(ev.srcname), c.name);
        EXPECT_EQ(ev.raw, c.raw) << c.name;
        EXPECT_DOUBLE_EQ(ev.value, c.value) << c.name;
        EXPECT_EQ(ev.flags, c.flags) << c.name;
    }
    // program change (4) and aftertouch (5, 2) make no event
    for (unsigned char kind : {2, 4, 5, 7}) {
        t_midi_eventnotification m = notice(kind, 1, 2);
        t_parameter_map_eventvalues ev = {};
        // The kind is refused whether or not there is a pairing memory to consult, so null is
        // passed.
        EXPECT_EQ(parameter_map_source_midi_event(nullptr, &m, &ev), -1) << (int)kind;
    }
    // Channels run from 0 to 319, so 320 is the first one refused.
    t_midi_eventnotification bad = notice(3, 7, 1, 320);
    t_parameter_map_eventvalues ev = {};
    EXPECT_EQ(parameter_map_source_midi_event(nullptr, &bad, &ev), -1);
}

TEST(MapSources, FourteenBitPairsOnlyWithinOnePortAndChannel)
{
    // One notice and the event it must give; what it gives depends on the steps before it in the
    // same run.
    struct Step {
        t_midi_eventnotification m;
        const char *name;
        double value;
    };
    // Each row is one run through a fresh pairing memory.
    const std::vector<std::vector<Step>> runs = {
        // coarse then fine: one 14-bit event; a second fine is plain again
        {{notice(3, 1, 64), "1.ctrl.0.chan.midi", 64 / 127.0},
         {notice(3, 33, 0), "1.ctrl14.0.chan.midi", 8192 / 16383.0},
         {notice(3, 33, 5), "33.ctrl.0.chan.midi", 5 / 127.0}},
        // a fine controller alone
        {{notice(3, 33, 9), "33.ctrl.0.chan.midi", 9 / 127.0}},
        // another channel between: pairs with its own channel's coarse
        {{notice(3, 1, 127, 0), "1.ctrl.0.chan.midi", 1.0},
         {notice(3, 1, 0, 1), "1.ctrl.1.chan.midi", 0.0},
         {notice(3, 33, 127, 0), "1.ctrl14.0.chan.midi", 1.0},
         {notice(3, 33, 0, 1), "1.ctrl14.1.chan.midi", 0.0}},
        // another port's fine does not complete the pair
        {{notice(3, 2, 10, 0, "a"), "2.ctrl.0.chan.midi", 10 / 127.0},
         {notice(3, 34, 10, 0, "b"), "34.ctrl.0.chan.midi", 10 / 127.0},
         {notice(3, 34, 3, 0, "a"), "2.ctrl14.0.chan.midi", (10 * 128 + 3) / 16383.0}},
        // a controller 64..127, a note or a bend on the channel clears the memory
        {{notice(3, 1, 1), "1.ctrl.0.chan.midi", 1 / 127.0},
         {notice(3, 64, 127), "64.ctrl.0.chan.midi", 1.0},
         {notice(3, 33, 0), "33.ctrl.0.chan.midi", 0.0}},
        {{notice(3, 1, 1), "1.ctrl.0.chan.midi", 1 / 127.0},
         {notice(1, 40, 1), "40.note.0.chan.midi", 1.0},
         {notice(3, 33, 0), "33.ctrl.0.chan.midi", 0.0}},
        {{notice(3, 1, 1), "1.ctrl.0.chan.midi", 1 / 127.0},
         {notice(6, 0, 0), "bend.0.chan.midi", 0.0},
         {notice(3, 33, 0), "33.ctrl.0.chan.midi", 0.0}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        // The memory is shared by the steps of one run and by no others. A coarse controller is
        // remembered and the fine one, 32 higher, completes it: 2 with 10 and then 34 with 3 gives
        // 10 * 128 + 3 = 1283 of 16383. Ports "a" and "b" give names without a port part, so the
        // pairing goes by the port symbol and not by the name.
        Pairing p(parameter_map_pairing_new());
        ASSERT_TRUE(p);
        for (const Step &s : runs[r]) {
            t_parameter_map_eventvalues ev = {};
            // A step that does not pair is still an event, under the controller's own number, so
            // the answer is 0 for all steps.
            ASSERT_EQ(parameter_map_source_midi_event(p.get(), &s.m, &ev), 0);
            EXPECT_EQ(src_text(ev.srcname), s.name) << "run " << r;
            EXPECT_DOUBLE_EQ(ev.value, s.value) << "run " << r << " " << s.name;
        }
    }
}

TEST(MapSources, MidiReadableNamesBothWays)
{
    // Readable names count channels from 1 and write ports as letters, so channel 0 reads as 1 and
    // port 2 as b.
    struct Case {
        const char *src, *readable;
    } both[] = {
        {"7.ctrl.0.chan.midi", "CC#7/1"},       {"7.ctrl.0.chan.2.port.midi", "CC#7/1/b"},
        {"bend.15.chan.midi", "BEND/16"},       {"bend.0.chan.26.port.midi", "BEND/1/z"},
        {"1.ctrl14.3.chan.midi", "CC14#1/4"},   {"60.note.9.chan.1.port.midi", "NOTE#60/10/a"},
        {"7.ctrl.319.chan.midi", "CC#7/320"},
    };
    // Going both ways over the same rows shows that no part of a name is lost in either direction.
    for (const Case &c : both) {
        EXPECT_EQ(src_text(parameter_map_source_midi_getreadablename(gensym(c.src))), c.readable);
        EXPECT_EQ(src_text(parameter_map_source_midi_setreadablename(gensym(c.readable))), c.src);
    }
    // What a person may type is wider than what is written back, so these rows go one way.
    struct Typed {
        const char *text, *src;   // null src: refused
    } typed[] = {
        {"CC#7", "7.ctrl.0.chan.midi"}, {"bend", "bend.0.chan.midi"}, {"NOTE#0", "0.note.0.chan.midi"},
        {"CC#128/1", nullptr},          {"CC#7/0", nullptr},          {"CC#7/321", nullptr},
        {"BEND", nullptr},              {"cc#7", nullptr},            {"CC#7/1/B", nullptr},
        {"CC#7/1/bb", nullptr},         {"CC#-1", nullptr},           {"CC#7x", nullptr},
        {"CC# 7", nullptr},             {"", nullptr},                {"CC#99999999999999999999", nullptr},
    };
    // A missing channel means the first: "CC#7" becomes channel 0. Lower-case "bend" stands alone,
    // while "BEND" needs its channel. Numbers out of range are refused and not cut to fit, and so
    // is one too long for an integer.
    for (const Typed &t : typed)
        EXPECT_EQ(src_text(parameter_map_source_midi_setreadablename(gensym(t.text))), t.src ? t.src : "(null)")
            << t.text;
    // Most of these sit one past a limit: controller 128, channel 320, and ports 0 and 27 around
    // the letters a to z. The others have a part missing, empty or of the wrong kind.
    for (const char *bad : {"7.ctrl.0.chan", "7.ctrl.320.chan.midi", "128.ctrl.0.chan.midi", "7.cc.0.chan.midi",
                            "7.ctrl.0.chan.27.port.midi", "7.ctrl.0.chan.0.port.midi", "bend.x.chan.midi",
                            "0.modifiers.-2.code.key", "7..0.chan.midi"})
        EXPECT_EQ(parameter_map_source_midi_getreadablename(gensym(bad)), nullptr) << bad;
    // Far longer than any name with numbers in range can be; the parser has to answer -1 for such
    // a length.
    const std::string longname = std::string(200, '7') + ".ctrl.0.chan.midi";
    t_parameter_map_midiname n;
    EXPECT_EQ(parameter_map_midiname_parse(longname.c_str(), &n), -1);
}

// The order of the arguments matters. A 14-bit name given first equals its coarse controller given
// second, but not the reverse, so a caller must not swap them.
TEST(MapSources, FourteenBitControllerEqualsItsCoarseControllerOneWay)
{
    struct Case {
        const char *a, *b;
        long equal;
    } cases[] = {
        {"1.ctrl14.0.chan.midi", "1.ctrl.0.chan.midi", 1},
        {"1.ctrl.0.chan.midi", "1.ctrl14.0.chan.midi", 0},
        {"1.ctrl14.0.chan.2.port.midi", "1.ctrl.0.chan.midi", 1},
        {"1.ctrl14.1.chan.midi", "1.ctrl.0.chan.midi", 0},
        {"2.ctrl14.0.chan.midi", "1.ctrl.0.chan.midi", 0},
        {"7.ctrl.0.chan.midi", "7.ctrl.0.chan.midi", 1},
        {"7.ctrl.0.chan.midi", "7.ctrl.0.chan.1.port.midi", 0},
    };
    // The 14-bit name matches even when it has a port and the other has none, while two 7-bit
    // names that differ just in the port do not.
    for (const Case &c : cases)
        EXPECT_EQ(parameter_map_source_midi_isequal(gensym(c.a), gensym(c.b)), c.equal) << c.a << " " << c.b;
}

TEST(MapSources, KeyNamesReadAndTypeInTheFormKeyEventsCarry)
{
    struct Case {
        const char *src, *readable;
    } both[] = {
        {"0.modifiers.-2.code.key", "<space>"},     {"3.modifiers.-11.code.key", "Ctrl+Shift+<left>"},
        {"0.modifiers.97.code.key", "a"},           {"8.modifiers.120.code.key", "Alt+x"},
        {"15.modifiers.-19.code.key", "Ctrl+Shift+Meta+Alt+<fn3>"},
        {"0.modifiers.-54.code.key", "<numpad_prevtrack>"}, {"1.modifiers.49.code.key", "Ctrl+1"},
        {"0.modifiers.233.code.key", "\xc3\xa9"},
    };
    // The modifiers add up: Ctrl 1, Shift 2, Meta 4, Alt 8, so 3 reads as Ctrl+Shift and 15 as all
    // four. Named keys have negative codes; the others carry their character code, such as 233 for
    // the two-byte UTF-8 letter in the last row.
    for (const Case &c : both) {
        EXPECT_EQ(src_text(parameter_map_source_key_getreadablename(gensym(c.src))), c.readable);
        EXPECT_EQ(src_text(parameter_map_source_key_setreadablename(gensym(c.readable))), c.src);
    }
    struct Typed {
        const char *text, *src;
    } typed[] = {
        {"<enter>", "0.modifiers.-4.code.key"}, {"A", "0.modifiers.97.code.key"},
        {"Shift+A", "2.modifiers.97.code.key"}, {"Alt+Ctrl+<tab>", "9.modifiers.-5.code.key"},
        {"ab", nullptr}, {"", nullptr}, {"Ctrl+", nullptr}, {"Ctrl+Ctrl+a", nullptr}, {"<nokey>", nullptr},
        {"\xff", nullptr}, {" ", nullptr},
    };
    // A capital letter is folded to the small one and adds no Shift, so "A" is 97 with modifiers
    // 0. The order of typed modifiers does not matter: Alt+Ctrl is 8 + 1 = 9. A modifier given
    // twice is refused, and a space must be typed by name.
    for (const Typed &t : typed)
        EXPECT_EQ(src_text(parameter_map_source_key_setreadablename(gensym(t.text))), t.src ? t.src : "(null)")
            << t.text;
    // older stored forms read as before and become the modifiers form
    struct Old {
        const char *src, *readable, *normal;
    } old[] = {
        {"65.code.key", "a", "0.modifiers.97.code.key"},     {"97.code.key", "a", "0.modifiers.97.code.key"},
        {"-2.code.key", "<space>", "0.modifiers.-2.code.key"}, {"10.char.key", "<return>", "0.modifiers.-4.code.key"},
        {"32.char.key", "<space>", "0.modifiers.-2.code.key"}, {"97.char.key", "a", "0.modifiers.97.code.key"},
    };
    // Old names carry no modifiers and get 0. Code 65 folds to 97, and the characters 10 and 32
    // move to the negative codes of their named keys, so 10.char becomes -4. Without this a stored
    // name would not equal the one a key event makes.
    for (const Old &o : old) {
        EXPECT_EQ(src_text(parameter_map_source_key_normalize(gensym(o.src))), o.normal);
        EXPECT_EQ(src_text(parameter_map_source_key_getreadablename(gensym(o.src))), o.readable);
    }
    // Modifiers stop at 15, the sum of the four, so 16 is refused. A well-formed midi name is
    // refused too, as the kinds do not share names.
    for (const char *bad : {"16.modifiers.1.code.key", "0.modifiers.-99.code.key", "x.code.key", "0.char.key",
                            "1.ctrl.0.chan.midi", "0.modifiers.97.code"})
        EXPECT_EQ(parameter_map_source_key_normalize(gensym(bad)), nullptr) << bad;
    // a name with no readable form stands for itself
    EXPECT_EQ(src_text(parameter_map_source_key_getreadablename(gensym("0.modifiers.7.code.key"))),
              "0.modifiers.7.code.key");
}

// Press and release of a key differ in raw and value alone; the name is built the same way for
// both, so one mapping hears both.
TEST(MapSources, KeyEventsNameTheirKeyAndPress)
{
    t_parameter_map_eventvalues down = {}, up = {};
    // The arguments are the key code, the modifiers and whether the key went down.
    ASSERT_EQ(parameter_map_source_key_event(-7, 0, 1, &down), 0);
    ASSERT_EQ(parameter_map_source_key_event(97, 2, 0, &up), 0);
    EXPECT_EQ(src_text(down.srcname), "0.modifiers.-7.code.key");
    EXPECT_EQ(down.raw, 1);
    EXPECT_EQ(down.value, 1.0);
    EXPECT_EQ(src_text(up.srcname), "2.modifiers.97.code.key");
    EXPECT_EQ(up.raw, 0);
    EXPECT_EQ(up.value, 0.0);
    // the name an event makes is the name typing its readable form makes
    EXPECT_EQ(parameter_map_source_key_setreadablename(parameter_map_source_key_getreadablename(up.srcname)),
              up.srcname);
    // 16 is no sum of the four modifiers, so no name is made for it, just as such a name is
    // refused when read.
    EXPECT_EQ(parameter_map_source_key_event(97, 16, 1, &up), -1);
}
