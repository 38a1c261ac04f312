// Time arithmetic and formats: conversions, bars/beats/units in both forms, the parser and the formatter, as
// tables of cases. A null transport reads as 120 bpm, 44100 Hz, 4/4, origin at 1.1.0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernel/symbols/atom.h"
#include "kernel/time/transport.h"
#include "kernel/transport_helper.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/time/timeunits.h"

namespace {

// One row of the parse table. ticks and ms are both checked, so a row that gives only one of them
// expects 0 in the other.
struct ParseCase {
    const char *what;
    std::vector<atom> in;
    t_atom_long flags;
    t_plixerr result;
    double ticks;
    double ms;
    const char *unit;   // null: the unit is left as it was
    char bbuflag;
};

class TimeUnits : public ::testing::Test {
protected:
    void SetUp() override { itm_initclass(); }
};

} // namespace

// Runs each row against a null transport, with 480 ticks to a quarter note. At 120 bpm that is 960
// ticks a second, or 0.96 ticks per millisecond, the factor used in the clock rows.
TEST_F(TimeUnits, ParseTable)
{
    // A dot multiplies by 1.5 and a triplet by 2/3, so 4nd is 720 and 4nt is 320; 128nd would be
    // 22.5 and is cut to 22. As a position 1.1.0 counts from one and is tick 0, but as a duration
    // it is one bar and one beat, 1920 + 480 = 2400. The list 1 2 3 4 gives 3600000 + 120000 +
    // 3000 + 4 = 3723004 ms, while 1 240 is a beat and 240 units, 720 ticks.
    const ParseCase cases[] = {
        {"4n", atoms({"4n"}), 0, 0, 480, 0, "notevalues", 0},
        {"4nd", atoms({"4nd"}), 0, 0, 720, 0, "notevalues", 0},
        {"4nt", atoms({"4nt"}), 0, 0, 320, 0, "notevalues", 0},
        {"128nd whole ticks", atoms({"128nd"}), 0, 0, 22, 0, "notevalues", 0},
        {"unknown note name", atoms({"5n"}), 0, 0, 0, 0, "notevalues", 0},
        {"clock reading", atoms({"0:1:30.500"}), 0, 0, 90500 * 0.96, 90500, "hh:mm:ss", 0},
        {"1:30 is hours and minutes", atoms({"1:30"}), 0, 0, 5400000 * 0.96, 5400000, "hh:mm:ss", 0},
        {"clock reading, fixed only", atoms({"0:0:2"}), TIME_FLAGS_FIXEDONLY, 0, 0, 2000, "hh:mm:ss", 0},
        {"clock reading, ticks only", atoms({"0:0:1"}), TIME_FLAGS_TICKSONLY, 0, 960, 0, "ticks", 0},
        {"1.1.0 position", atoms({"1.1.0"}), TIME_FLAGS_POSITION, 0, 0, 0, "bbu", 1},
        {"2.1.0 position", atoms({"2.1.0"}), TIME_FLAGS_POSITION, 0, 1920, 0, "bbu", 1},
        {"1.1.0 duration", atoms({"1.1.0"}), 0, 0, 2400, 0, "bbu", 1},
        {"note value, fixed only", atoms({"4n"}), TIME_FLAGS_FIXEDONLY, 0, 0, 500, "ms", 0},
        {"note value with unit ms", atoms({"8n", "ms"}), 0, 0, 0, 250, "ms", 0},
        {"note value with unit ticks", atoms({"8n", "ticks"}), 0, 0, 240, 0, "ticks", 0},
        {"one number", atoms({250}), 0, 0, 0, 250, "ms", 0},
        {"one number, ticks only", atoms({250}), TIME_FLAGS_TICKSONLY, 0, 250, 0, "ticks", 0},
        {"500 ms, ticks only", atoms({500, "ms"}), TIME_FLAGS_TICKSONLY, 0, 480, 0, "ticks", 0},
        {"500 ms", atoms({500, "ms"}), 0, 0, 0, 500, "ms", 0},
        {"2 hz", atoms({2, "hz"}), 0, 0, 0, 500, "hz", 0},
        {"0 hz", atoms({0, "hz"}), 0, 0, 0, 0, "hz", 0},
        {"2 hz, ticks only", atoms({2, "hz"}), TIME_FLAGS_TICKSONLY, 0, 480, 0, "ticks", 0},
        {"480 ticks", atoms({480, "ticks"}), 0, 0, 480, 0, "ticks", 0},
        {"480 ticks, fixed only", atoms({480, "ticks"}), TIME_FLAGS_FIXEDONLY, 0, 0, 500, "ms", 0},
        {"44100 samples", atoms({44100, "samples"}), 0, 0, 0, 1000, "samples", 0},
        {"22050 samples, ticks only", atoms({22050, "samples"}), TIME_FLAGS_TICKSONLY, 0, 480, 0, "ticks", 0},
        {"number and notevalues", atoms({3, "notevalues"}), 0, 0, 0, 0, "notevalues", 0},
        {"number and notevalues, ticks only", atoms({3, "notevalues"}), TIME_FLAGS_TICKSONLY, 0, 3, 0,
         "notevalues", 0},
        {"number and bbu, fixed only", atoms({3, "bbu"}), TIME_FLAGS_FIXEDONLY, 0, 0, 0, "ms", 0},
        {"minutes and seconds", atoms({1, 30, "ms"}), 0, 0, 0, 90000, "ms", 0},
        {"h m s ms", atoms({1, 2, 3, 4, "hh:mm:ss"}), 0, 0, 0, 3723004, "hh:mm:ss", 0},
        {"list, fixed only", atoms({2, 0}), TIME_FLAGS_FIXEDONLY, 0, 0, 120000, "hh:mm:ss", 0},
        {"bars beats units list", atoms({2, 1, 0}), TIME_FLAGS_POSITION, 0, 1920, 0, "bars.beats.units", 1},
        {"beats units list", atoms({1, 240}), 0, 0, 720, 0, "bars.beats.units", 1},
        {"list with bbu unit", atoms({3, 1, 0, "bbu"}), TIME_FLAGS_POSITION, 0, 3840, 0, "bbu", 1},
        {"negative, positive only", atoms({-100, "ms"}), TIME_FLAGS_POSITIVE, 0, 0, 0, "ms", 0},
        {"no atoms", {}, 0, -1, 0, 0, nullptr, 0},
        {"a word", atoms({"foo"}), 0, -1, 0, 0, nullptr, 0},
        {"a symbol in a list", atoms({1, "foo", 2}), 0, -1, 0, 0, nullptr, 0},
        {"a symbol among the first four", atoms({1, 2, "x", 4, "ms"}), 0, -1, 0, 0, nullptr, 0},
    };
    for (const ParseCase &c : cases) {
        // Start values that no row expects, so an output left unwritten shows up. The failing rows
        // expect 0 in ticks, ms and flag: those are cleared even on an error, while the unit keeps
        // its old symbol.
        double ticks = -7, ms = -7;
        symbol *unit = gensym("untouched");
        t_atom_long bbu[3] = {0, 0, 0};
        char flag = 9;
        // The row without atoms passes a null array with a count of 0. The cast is needed because
        // the table is const and itm_parse takes a plain pointer.
        atom *av = c.in.empty() ? nullptr : const_cast<atom *>(c.in.data());
        const t_plixerr r = itm_parse(nullptr, (long)c.in.size(), av, c.flags, &ticks, &ms, &unit, bbu, &flag);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_NEAR(ticks, c.ticks, 1e-6) << c.what;
        EXPECT_NEAR(ms, c.ms, 1e-6) << c.what;
        EXPECT_STREQ(unit->s_name, c.unit ? c.unit : "untouched") << c.what;
        EXPECT_EQ(flag, c.bbuflag) << c.what;
    }
}

// The triple is stored as it was written, counting from one, while the ticks count from zero: (3 -
// 1) * 1920 + (2 - 1) * 480 + 120 = 4440.
TEST_F(TimeUnits, ParsedTripleIsStored)
{
    std::vector<atom> in = atoms({"3.2.120"});
    double ticks = 0, ms = 0;
    symbol *unit = nullptr;
    t_atom_long bbu[3] = {0, 0, 0};
    char flag = 0;
    ASSERT_EQ(itm_parse(nullptr, 1, in.data(), TIME_FLAGS_POSITION, &ticks, &ms, &unit, bbu, &flag), 0);
    EXPECT_EQ(bbu[0], 3);
    EXPECT_EQ(bbu[1], 2);
    EXPECT_EQ(bbu[2], 120);
    EXPECT_DOUBLE_EQ(ticks, 2 * 1920 + 480 + 120);
}

// One row of the format table. Both times are passed on each call, and the unit decides which one
// is used. text is the resulting atoms joined by spaces.
struct FormatCase {
    const char *what;
    const char *unit;
    t_atom_long flags;
    double ms;
    double ticks;
    const char *text;
};

TEST_F(TimeUnits, FormatTable)
{
    // 500 ticks match no note value and give 0, not the nearest name. 1920 ticks as a position are
    // 2 1 0, counted from one, while 2400 as a duration are 1 1 0, counted from zero. A period of
    // 500 ms is 2 hz, and one of 0 ms gives 0 hz instead of a division by zero. TIME_FLAGS_NOUNITS
    // drops the last atom.
    const FormatCase cases[] = {
        {"one second as a clock", "hh:mm:ss", 0, 1000, 0, "0 0 1 0 hh:mm:ss"},
        {"clock reading", "hh:mm:ss", 0, 3723004, 0, "1 2 3 4 hh:mm:ss"},
        {"clock without unit", "hh:mm:ss", TIME_FLAGS_NOUNITS, 90500, 0, "0 1 30 500"},
        {"quarter note", "notevalues", 0, 0, 480, "4n notevalues"},
        {"no such note", "notevalues", 0, 0, 500, "0 notevalues"},
        {"position", "bbu", TIME_FLAGS_POSITION, 0, 1920, "2 1 0 bbu"},
        {"duration", "bars.beats.units", 0, 0, 2400, "1 1 0 bars.beats.units"},
        {"ms", "ms", 0, 500, 0, "500 ms"},
        {"ticks", "ticks", 0, 0, 960, "960 ticks"},
        {"hz", "hz", 0, 500, 0, "2 hz"},
        {"hz of nothing", "hz", 0, 0, 0, "0 hz"},
        {"samples", "samples", 0, 1000, 0, "44100 samples"},
        {"no unit symbol", "ms", TIME_FLAGS_NOUNITS, 20, 0, "20"},
    };
    for (const FormatCase &c : cases) {
        // A count of 0 with a null array asks itm_format to allocate the atoms. The caller owns
        // them and frees each result with sysmem_freeptr.
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(itm_format(nullptr, c.flags, gensym(c.unit), &ac, &av, c.ms, c.ticks), 0) << c.what;
        EXPECT_EQ(atoms_text(ac, av), c.text) << c.what;
        sysmem_freeptr(av);
    }
}

TEST_F(TimeUnits, FormatIntoCallersArray)
{
    // Five atoms hold the longest form here, a clock reading of four numbers and its unit.
    atom buf[5];
    // On entry the count is the capacity of the caller's array. On return it is the number of
    // atoms written, 2 for "12 ms".
    long ac = 5;
    atom *av = buf;
    ASSERT_EQ(itm_format(nullptr, 0, gensym("ms"), &ac, &av, 12, 0), 0);
    EXPECT_EQ(av, buf);
    EXPECT_EQ(atoms_text(ac, av), "12 ms");
    // A clock reading with its unit needs five atoms, so with room for three the call must fail
    // rather than write past the end.
    ac = 3;
    EXPECT_EQ(itm_format(nullptr, 0, gensym("hh:mm:ss"), &ac, &av, 12, 0), -1) << "too small an array";
}

// The eight valid units fall into two groups of four: fixed ones that measure real time, and those
// that depend on the tempo. An unknown name and a null symbol are both not valid.
TEST_F(TimeUnits, Units)
{
    for (const char *u : {"ms", "hh:mm:ss", "ticks", "bars.beats.units", "bbu", "notevalues", "hz", "samples"})
        EXPECT_EQ(itm_validunit(gensym(u)), 1) << u;
    EXPECT_EQ(itm_validunit(gensym("seconds")), 0);
    EXPECT_EQ(itm_validunit(nullptr), 0);
    for (const char *u : {"ms", "hh:mm:ss", "hz", "samples"})
        EXPECT_EQ(itm_isunitfixed(gensym(u)), 1) << u;
    for (const char *u : {"ticks", "bars.beats.units", "bbu", "notevalues"})
        EXPECT_EQ(itm_isunitfixed(gensym(u)), 0) << u;
}

TEST_F(TimeUnits, Conversions)
{
    // Half a second at 120 bpm is one quarter note, so 500 ms, 480 ticks and 22050 samples are the
    // same length in the lines below.
    EXPECT_DOUBLE_EQ(itm_mstoticks(nullptr, 500), 480);
    EXPECT_DOUBLE_EQ(itm_tickstoms(nullptr, 480), 500);
    EXPECT_DOUBLE_EQ(itm_mstosamps(nullptr, 1000), 44100);
    EXPECT_DOUBLE_EQ(itm_sampstoms(nullptr, 22050), 500);
    EXPECT_DOUBLE_EQ(itm_tickstosamps(nullptr, 480), 22050);
    EXPECT_DOUBLE_EQ(itm_tickstosamps(nullptr, 0), 0);
}

// position is 1 for a place on the time line, where bars and beats count from one, and 0 for a
// length, where they count from zero.
struct BbuCase {
    t_atom_long num, den;
    double ticks;
    long position;
    t_atom_long bars, beats;
    double units;
};

TEST_F(TimeUnits, AbsoluteBarsBeatsUnits)
{
    // In 6/8 a beat is an eighth note of 240 ticks, so 1000 = 4 * 240 + 40 is beat 5, unit 40. In
    // 4/4, 2520 is one bar, one beat and 120 more, position 2 2 120. There is no bar 0: tick -1
    // belongs to bar -1 and is its last unit, 479 of beat 4. The fraction of 100.75 is dropped.
    const BbuCase cases[] = {
        {4, 4, 0, 1, 1, 1, 0},       {4, 4, 1920, 1, 2, 1, 0},   {4, 4, 2400, 0, 1, 1, 0},
        {4, 4, 2520, 1, 2, 2, 120},  {3, 4, 1440, 1, 2, 1, 0},   {6, 8, 1000, 1, 1, 5, 40},
        {4, 4, -1, 1, -1, 4, 479},   {4, 4, 100.75, 1, 1, 1, 100},
    };
    for (const BbuCase &c : cases) {
        t_atom_long bars = 0, beats = 0;
        double units = -1;
        itm_tickstobarbeatunits_timesig(c.num, c.den, c.ticks, &bars, &beats, &units, c.position);
        EXPECT_EQ(bars, c.bars) << c.ticks;
        EXPECT_EQ(beats, c.beats) << c.ticks;
        EXPECT_DOUBLE_EQ(units, c.units) << c.ticks;
    }
    double back = 0;
    itm_barbeatunitstoticks_timesig(4, 4, -1, 4, 479, &back, 1);
    EXPECT_DOUBLE_EQ(back, -1) << "bar -1 beat 4 unit 479 is the tick before the first";
    itm_barbeatunitstoticks_timesig(6, 8, 1, 5, 40, &back, 1);
    EXPECT_DOUBLE_EQ(back, 1000);
}

TEST_F(TimeUnits, DegenerateSignatureDoesNotDivideByZero)
{
    t_atom_long bars = -5, beats = -5;
    double units = -5;
    // With no beats in a bar there is nothing to divide by, so the whole time comes back in units.
    itm_tickstobarbeatunits_timesig(0, 4, 1000, &bars, &beats, &units, 1);
    EXPECT_DOUBLE_EQ(units, 1000);
    // A denominator read as 1 makes a beat a whole note of 1920 ticks. 1000 ticks do not fill one,
    // so bars and beats are 0 and the rest stays in units.
    itm_tickstobarbeatunits_timesig(4, 0, 1000, &bars, &beats, &units, 0);   // 0 reads as 1
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(beats, 0);
    EXPECT_DOUBLE_EQ(units, 1000);
}

TEST_F(TimeUnits, PositionsBeyondWholeTicksAreBounded)
{
    t_atom_long bars = 0, beats = 0, maxbars = 0, maxbeats = 0;
    double units = -1, maxunits = -1;
    // 9007199254740992 is 2 to the 53rd, up to which a double holds every whole number. Its
    // position serves as the bound that the larger inputs below have to match.
    itm_tickstobarbeatunits_timesig(4, 4, 9007199254740992.0, &maxbars, &maxbeats, &maxunits, 1);
    EXPECT_GT(maxbars, 0);
    itm_tickstobarbeatunits_timesig(4, 4, 1e300, &bars, &beats, &units, 1);
    EXPECT_EQ(bars, maxbars);
    EXPECT_EQ(beats, maxbeats);
    EXPECT_DOUBLE_EQ(units, maxunits);
    itm_tickstobarbeatunits_timesig(4, 4, -1e300, &bars, &beats, &units, 1);
    // The far negative end mirrors the positive one, because the bar numbers skip 0.
    EXPECT_EQ(bars, -maxbars);
    // NaN reads as tick 0, the position 1 1 0.
    itm_tickstobarbeatunits_timesig(4, 4, std::nan(""), &bars, &beats, &units, 1);
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(beats, 1);
    EXPECT_DOUBLE_EQ(units, 0);
}

TEST_F(TimeUnits, PositionsAtTheEndsOfTheIntegerRangeDoNotOverflow)
{
    // Bar and beat numbers come from text ("-9223372036854775808.1.0"): counting them from the origin must
    // not wrap (the sanitized run stops on a signed overflow), and the result is a number.
    const t_atom_long lo = std::numeric_limits<t_atom_long>::min(), hi = std::numeric_limits<t_atom_long>::max();
    struct {
        t_atom_long bars, beats;
        double units;
    } cases[] = {{lo, 1, 0}, {lo, lo, -1}, {1, lo, -1}, {hi, hi, 0}, {hi, lo, -5}, {1, 1, -1}};
    for (const auto &c : cases) {
        // Starting from NaN makes the check below fail also when the call writes nothing.
        double ticks = std::nan("");
        itm_barbeatunitstoticks(nullptr, c.bars, c.beats, c.units, &ticks, 1);
        EXPECT_FALSE(std::isnan(ticks)) << c.bars << " " << c.beats << " " << c.units;
    }
}

// The same functions on a real transport, x from the fixture, in place of a null one.
class TimeUnitsOnTransport : public ItmTest {};

TEST_F(TimeUnitsOnTransport, RelativeFormsFollowTheOrigin)
{
    // Bar 5 beat 2 begins at tick 1000 in 3/4.
    x->it_tsnum = 3;
    // A beat is 480 ticks and a 3/4 bar 1440. The origin sits on beat 2 of bar 5, so two beats, or
    // 960 ticks, are left until bar 6.
    x->it_tsden = 4;
    x->it_originticks = 1000;
    x->it_originbar = 5;
    x->it_originbeat = 2;
    t_atom_long bars = 0, beats = 0;
    double units = 0;
    itm_tickstobarbeatunits(x, 1000, &bars, &beats, &units, 1);
    EXPECT_EQ(bars, 5);
    EXPECT_EQ(beats, 2);
    itm_tickstobarbeatunits(x, 1000 + 960 + 10.5, &bars, &beats, &units, 1);
    EXPECT_EQ(bars, 6);
    EXPECT_EQ(beats, 1);
    EXPECT_DOUBLE_EQ(units, 10.5) << "the relative form keeps the fraction of a tick";
    double ticks = 0;
    itm_barbeatunitstoticks(x, 6, 1, 10, &ticks, 1);
    EXPECT_DOUBLE_EQ(ticks, 1000 + 960 + 10);
    // Bar 2 lies before the origin at bar 5, so the origin is ignored and the bar counts from tick
    // 0: (2 - 1) * 1440.
    itm_barbeatunitstoticks(x, 2, 1, 0, &ticks, 1);
    EXPECT_DOUBLE_EQ(ticks, 1440) << "before the origin: the absolute position form";
}

TEST_F(TimeUnitsOnTransport, TempoAndSampleRateComeFromTheTransport)
{
    // At 60 bpm a quarter note lasts a full second, half the speed a null transport assumes, so
    // 500 ms are 240 ticks and not 480.
    ASSERT_EQ(itm_attr_settempo(x, 60), 0);
    EXPECT_DOUBLE_EQ(itm_mstoticks(x, 1000), 480);
    EXPECT_DOUBLE_EQ(itm_tickstoms(x, 480), 1000);
    std::vector<atom> in = atoms({500, "ms"});
    double ticks = 0, ms = 0;
    symbol *unit = nullptr;
    // The last two outputs may be null when the caller has no use for the triple or its flag.
    ASSERT_EQ(itm_parse(x, 2, in.data(), TIME_FLAGS_TICKSONLY, &ticks, &ms, &unit, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(ticks, 240);
}

TEST_F(TimeUnitsOnTransport, NextBeatInSixEight)
{
    itm_settimesignature(x, 6, 8);
    // A beat in 6/8 is 240 ticks. From 239 the distance is 1 and from 1000 it is 200, to tick
    // 1200. Exactly on a beat, both 0 and a full 240 pass the two checks.
    for (double at : {0.0, 100.0, 239.0, 240.0, 1000.0}) {
        x->it_refticks = at;
        const double d = itm_nextbeat(x);
        EXPECT_LE(d, 240) << at;
        EXPECT_DOUBLE_EQ(std::fmod(at + d, 240), 0) << at;
    }
    x->it_refticks = 100;
    // From tick 100 to the next multiple of 480 is 380. A unit of 0 gives 0 and not a division by
    // zero.
    EXPECT_DOUBLE_EQ(itm_nextunit(x, 480), 380);
    EXPECT_DOUBLE_EQ(itm_nextunit(x, 0), 0);
}

TEST_F(TimeUnitsOnTransport, ResolutionScalesNoteValuesAndTheMsConversions)
{
    // The resolution is not tied to a transport, so it would carry over into later tests. The
    // results are therefore collected first, the usual 480 is put back, and only then are they
    // checked.
    itm_setresolution(960);
    std::vector<atom> note = atoms({"4n"});
    std::vector<atom> half = atoms({500, "ms"});
    double ticks = 0, ms = 0;
    symbol *unit = nullptr;
    itm_parse(x, 1, note.data(), 0, &ticks, &ms, &unit, nullptr, nullptr);
    const double quarter = ticks;
    itm_parse(x, 2, half.data(), TIME_FLAGS_TICKSONLY, &ticks, &ms, &unit, nullptr, nullptr);
    const double halfsecond = ticks;
    long ac = 0;
    atom *av = nullptr;
    // With 960 ticks to a quarter note, 960 is a "4n". At the usual 480 it would be a half note.
    itm_format(x, 0, gensym("notevalues"), &ac, &av, 0, 960);
    // Copied into a string, so the atoms can be freed before the check.
    const std::string name = atoms_text(ac, av);
    sysmem_freeptr(av);
    const double back = itm_tickstoms(x, 960);
    itm_setresolution(480);
    EXPECT_DOUBLE_EQ(quarter, 960);
    EXPECT_DOUBLE_EQ(halfsecond, 960) << "half a second at 120 bpm is a quarter note at any resolution";
    EXPECT_EQ(name, "4n notevalues");
    EXPECT_DOUBLE_EQ(back, 500);
}
