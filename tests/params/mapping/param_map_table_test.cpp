// A mapping table over a table of parameters and over a real patcher's hub: storing replaces per kind and
// parameter, one source drives several parameters, deleting one leaves the other, events move parameters
// through curve, triggers and pickup (a pickup not caught stops the source's other mappings), mappings of one
// source each through their own curve, the patcher form
// written and read back (and refused whole when one record is bad), renames, range changes and frees followed;
// a plain controller mapping sets exactly the curve's value at every seven-bit input after each change.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_map_table.h"
#include "params/mapping/param_mapinfo.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

/* Parameters by name: range, type and value. */
struct Params {
    // lo and hi are the parameter's own range, which may differ from the range of a mapping to it.
    struct P {
        double lo, hi, value;
        long type;
    };
    // Keyed by symbol pointer, which is enough because gensym gives one pointer for one name.
    std::map<symbol *, P> p;
    // Counts the writes that found their parameter, so a test can tell a repeated write of the
    // same value from no write.
    long sets = 0;
    // Answers -1 for a name that is not in the map; that is how a parameter no one carries looks
    // to the table.
    static long get(void *ctx, symbol *name, t_parameter_map_target *out)
    {
        auto *self = (Params *)ctx;
        auto it = self->p.find(name);
        if (it == self->p.end())
            return -1;
        // The last field is the value scaled to the range: 25 in 0..100 gives 0.25. An empty range
        // gives 0.0 and avoids dividing by zero.
        const P &q = it->second;
        *out = {1, q.type, q.lo, q.hi, q.value, q.hi > q.lo ? (q.value - q.lo) / (q.hi - q.lo) : 0.0};
        return 0;
    }
    // Stores the value as it comes, without cutting it to lo..hi, so the tests see exactly what
    // the table sent.
    static long set(void *ctx, symbol *name, double v)
    {
        auto *self = (Params *)ctx;
        auto it = self->p.find(name);
        if (it == self->p.end())
            return -1;
        it->second.value = v;
        ++self->sets;
        return 0;
    }
    // The result holds a pointer to this object, so the object must stay in place and outlive the
    // table. The tests declare it before the table, which makes it go last.
    t_parameter_map_access access() { return {get, set, this}; }
    // Reading a name that is not there adds it with zeros, after which get would find it; read
    // only names a test has set up.
    double operator[](const char *name) { return p[gensym(name)].value; }
};

// Frees the table, with its mappings, when a test ends or an assertion leaves it early.
struct TableDeleter {
    void operator()(t_parameter_map_table *t) const { parameter_map_table_free(t); }
};
using Table = std::unique_ptr<t_parameter_map_table, TableDeleter>;

// Steps, exponent, pickup and the active state keep the defaults of parameter_mapinfo_init; a test
// that needs others sets them on the returned record before storing it.
t_parameter_mapinfo table_mapping(const char *kind, const char *src, const char *dst, double min, double zod)
{
    t_parameter_mapinfo m;
    parameter_mapinfo_init(&m, nullptr);
    m.srctype = gensym(kind);
    m.srcname = gensym(src);
    m.dstname = gensym(dst);
    m.min = min;
    m.zod = zod;
    // Anything but "key" counts as continuous, so the unknown kind used to provoke a refusal gets
    // that flag too.
    m.flags = strcmp(kind, "key") == 0 ? PARAMETER_MAP_FLAG_BUTTON : PARAMETER_MAP_FLAG_CONTINUOUS;
    return m;
}

const char *const cc7 = "7.ctrl.0.chan.midi";
// The same name the key source gives for code -2 without modifiers, so events made from that key
// reach mappings of it.
const char *const space = "0.modifiers.-2.code.key";

} // namespace

// The mapping belongs to its kind and parameter, not to its source: a source may serve several
// parameters, while a parameter has one source of a kind at a time.
TEST(MapTable, StoringReplacesAndOneSourceDrivesSeveral)
{
    Params ps;
    ps.p[gensym("a")] = {0, 100, 0, 0};
    ps.p[gensym("b")] = {0, 1, 0, 0};
    const t_parameter_map_access acc = ps.access();
    Table t(parameter_map_table_new(nullptr, &acc));
    ASSERT_TRUE(t);
    // The mapping of b runs from 1 down to 0, so the two parameters move in opposite directions on
    // the same events.
    t_parameter_mapinfo a = table_mapping("midi", cc7, "a", 0, 100), b = table_mapping("midi", cc7, "b", 1, 0);
    ASSERT_EQ(parameter_map_table_store(t.get(), &a), 0);
    ASSERT_EQ(parameter_map_table_store(t.get(), &b), 0);
    EXPECT_EQ(parameter_map_table_count_source(t.get(), gensym("midi"), gensym(cc7)), 2);
    // The answer says that something moved and is no count: two parameters move and it is still 1.
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 127, 1.0, -1), 1);
    EXPECT_DOUBLE_EQ(ps["a"], 100);
    EXPECT_DOUBLE_EQ(ps["b"], 0);
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 64, 64 / 127.0, -1), 1);
    EXPECT_DOUBLE_EQ(ps["a"], 100 * 64 / 127.0);
    // another source for a: it moves, the old source no longer reaches it
    t_parameter_mapinfo a2 = table_mapping("midi", "8.ctrl.0.chan.midi", "a", 0, 10);
    // Same kind and same parameter as the first record, so this one takes its place and the count
    // below stays at 2.
    ASSERT_EQ(parameter_map_table_store(t.get(), &a2), 0);
    EXPECT_EQ(parameter_map_table_count(t.get(), gensym("midi")), 2);
    EXPECT_EQ(parameter_map_table_count_source(t.get(), gensym("midi"), gensym(cc7)), 1);
    // The value 0 would bring a down to 0 if the old source still held it; a stays near 50.39, and
    // b, being inverted, goes to 1.
    parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 0, 0.0, -1);
    EXPECT_DOUBLE_EQ(ps["a"], 100 * 64 / 127.0);
    EXPECT_DOUBLE_EQ(ps["b"], 1);
    // deleting b leaves a; deleting again answers -1
    EXPECT_EQ(parameter_map_table_delete(t.get(), gensym("midi"), gensym("b")), 0);
    EXPECT_EQ(parameter_map_table_delete(t.get(), gensym("midi"), gensym("b")), -1);
    // With b gone and a moved to another source, nothing is left on this one and the event answers
    // 0.
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 0, 0.0, -1), 0);
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym("8.ctrl.0.chan.midi"), 127, 1.0, -1), 1);
    // The new record runs 0..10, so the full controller now gives 10 and not the earlier 100.
    EXPECT_DOUBLE_EQ(ps["a"], 10);
    // unknown kinds and empty names are refused
    t_parameter_mapinfo bad = table_mapping("osc", cc7, "a", 0, 1);
    EXPECT_EQ(parameter_map_table_store(t.get(), &bad), -1);
    bad = table_mapping("midi", "", "a", 0, 1);
    EXPECT_EQ(parameter_map_table_store(t.get(), &bad), -1);
}

// The same source name is used under both kinds, and events are mixed with deletes, stores and a
// clear. Whatever the table remembers of a source between events has to follow each change.
TEST(MapTable, EventsOfOneSourceNameUnderEachKindAndAfterChangesReachOnlyWhatIsMappedNow)
{
    Params ps;
    ps.p[gensym("a")] = {0, 100, 0, 0};
    ps.p[gensym("b")] = {0, 100, 0, 0};
    const t_parameter_map_access acc = ps.access();
    Table t(parameter_map_table_new(nullptr, &acc));
    ASSERT_TRUE(t);
    // one source name under both kinds: each event reaches its own kind's mapping only
    t_parameter_mapinfo a = table_mapping("midi", cc7, "a", 0, 100), b = table_mapping("key", cc7, "b", 0, 100);
    ASSERT_EQ(parameter_map_table_store(t.get(), &a), 0);
    ASSERT_EQ(parameter_map_table_store(t.get(), &b), 0);
    // The rows form one sequence: each expected a and b rest on the rows before, so a row cannot
    // be moved or dropped alone.
    const struct {
        const char *change;   // before the event: "delete a", "store a", "clear", or none
        const char *kind;
        double value;
        long answer;
        double a, b;          // a follows the controller's curve, b toggles at each key press
    } steps[] = {
        {nullptr, "midi", 1.0, 1, 100, 0},
        {nullptr, "key", 1.0, 1, 100, 100},
        {nullptr, "midi", 0.25, 1, 25, 100},
        {nullptr, "midi", 0.5, 1, 50, 100},
        {"delete a", "midi", 1.0, 0, 50, 100},
        {nullptr, "key", 1.0, 1, 50, 0},
        {"store a", "midi", 0.0, 1, 0, 0},
        {"clear", "midi", 1.0, 0, 0, 0},
        {nullptr, "key", 1.0, 0, 0, 0},
    };
    for (const auto &s : steps) {
        // Rows without a change get an empty string, so that the comparisons below do not read
        // through null.
        const std::string change = s.change ? s.change : "";
        if (change == "delete a")
            ASSERT_EQ(parameter_map_table_delete(t.get(), gensym("midi"), gensym("a")), 0);
        else if (change == "store a")
            ASSERT_EQ(parameter_map_table_store(t.get(), &a), 0);
        else if (change == "clear")
            parameter_map_table_clear(t.get());
        // raw is 0 in every row while the value varies, so the result must come from the value:
        // 0.25 gives 25. The answer is 1 also for the value 0.0 after a is stored again, since a
        // mapping took the event.
        EXPECT_EQ(parameter_map_table_event(t.get(), gensym(s.kind), gensym(cc7), 0, s.value, -1), s.answer)
            << change << " " << s.kind << " " << s.value;
        EXPECT_DOUBLE_EQ(ps["a"], s.a) << change << " " << s.kind << " " << s.value;
        // The key mapping toggles between its ends, 0 to 100 and back to 0 at the next press.
        // Deleting the midi mapping of a leaves it alone, and the clear leaves it where it was.
        EXPECT_DOUBLE_EQ(ps["b"], s.b) << change << " " << s.kind << " " << s.value;
    }
}

// Covers two rules that depend on earlier events: a button toggles on the press and not on the
// release, and a mapping with pickup waits until the controller reaches the parameter's present
// value.
TEST(MapTable, KeysToggleAndAPickupNotCaughtStopsTheSource)
{
    Params ps;
    ps.p[gensym("on")] = {0, 1, 0, 1};
    ps.p[gensym("x")] = {0, 1, 0.5, 0};
    ps.p[gensym("y")] = {0, 1, 0.5, 0};
    const t_parameter_map_access acc = ps.access();
    Table t(parameter_map_table_new(nullptr, &acc));
    ASSERT_TRUE(t);
    t_parameter_mapinfo on = table_mapping("key", space, "on", 0, 1);
    ASSERT_EQ(parameter_map_table_store(t.get(), &on), 0);
    struct Press {
        long down;
        long result;
        double after;
    } presses[] = {{1, 1, 1}, {0, 0, 1}, {1, 1, 0}, {0, 0, 0}};
    // Press and release alternate. Each release answers 0 and leaves the value, so the second
    // press finds 1 and turns it to 0.
    for (const Press &p : presses) {
        t_parameter_map_eventvalues ev;
        // The event comes from the key source itself and not from a name written here, which ties
        // the names of the two parts together.
        ASSERT_EQ(parameter_map_source_key_event(-2, 0, p.down, &ev), 0);
        EXPECT_EQ(parameter_map_table_event(t.get(), gensym("key"), ev.srcname, ev.raw, ev.value, -1), p.result);
        EXPECT_DOUBLE_EQ(ps["on"], p.after);
    }
    t_parameter_mapinfo x = table_mapping("midi", cc7, "x", 0, 1), y = table_mapping("midi", cc7, "y", 0, 1);
    // Set on x alone, which is stored before y on the same source. While x waits, y is held back
    // too, though it has no pickup of its own.
    x.pickup = 1;
    ASSERT_EQ(parameter_map_table_store(t.get(), &x), 0);
    ASSERT_EQ(parameter_map_table_store(t.get(), &y), 0);
    // 10 / 127 and 20 / 127, about 0.08 and 0.16, both lie below the 0.5 that x holds. The
    // controller has not crossed it, and nothing moves.
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 10, 10 / 127.0, -1), 0);
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 20, 20 / 127.0, -1), 0);
    EXPECT_DOUBLE_EQ(ps["x"], 0.5);
    EXPECT_DOUBLE_EQ(ps["y"], 0.5);
    // From 0.16 to about 0.79 the controller passes 0.5, so x is caught, takes the new value, and
    // lets the event through to y.
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 100, 100 / 127.0, -1), 1);
    EXPECT_DOUBLE_EQ(ps["x"], 100 / 127.0);
    EXPECT_DOUBLE_EQ(ps["y"], 100 / 127.0);
    // an inactive mapping ignores events
    t_parameter_mapinfo off = table_mapping("midi", "9.ctrl.0.chan.midi", "y", 0, 1);
    off.active = 0;
    // This also replaces the earlier mapping of y, since it has the same kind and parameter. The
    // record is stored as usual; it is the event that finds it inactive and answers 0.
    ASSERT_EQ(parameter_map_table_store(t.get(), &off), 0);
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym("9.ctrl.0.chan.midi"), 0, 0.0, -1), 0);
}

// All mappings hang on one source, so one event value runs through several curves in turn. A
// result carried over from one mapping to the next is right only where steps and exponent agree,
// and the ends have to be applied anew even then.
TEST(MapTable, MappingsOfOneSourceEachKeepTheirOwnCurve)
{
    // mappings of the same steps and exponent next to ones differing in either, in this order on one source
    const struct {
        const char *name;
        long steps;
        double exponent, min, zod;
        double at[5];   // the parameter after the events of 0.6, 0.9, 0.3, 0 and 0.125
    } maps[] = {
        {"a", 4, 1, 0, 100, {50, 100, 25, 0, 25}},
        {"b", 4, 1, 10, 20, {15, 20, 12.5, 10, 12.5}},
        {"c", 4, 2, 0, 100, {25, 100, 6.25, 0, 6.25}},
        {"d", 0, 1, 0, 100, {60, 90, 30, 0, 12.5}},
        {"g", 4, 1, 0, 10, {5, 10, 2.5, 0, 2.5}},
        {"f", 1, 1, 0, 1, {1, 1, 1, 0, 1}},
    };
    // Not in rising order, with a zero between, so that no result can come right by being left
    // over from the event before.
    const double events[5] = {0.6, 0.9, 0.3, 0, 0.125};
    Params ps;
    const t_parameter_map_access acc = ps.access();
    Table t(parameter_map_table_new(nullptr, &acc));
    ASSERT_TRUE(t);
    for (const auto &r : maps) {
        // The range is far wider than what the mappings give, and the start of -1 is a value none
        // of them produces, so a parameter left unmoved shows.
        ps.p[gensym(r.name)] = {-1000, 1000, -1, 0};
        t_parameter_mapinfo m = table_mapping("midi", cc7, r.name, r.min, r.zod);
        m.steps = r.steps;
        m.exponent = r.exponent;
        ASSERT_EQ(parameter_map_table_store(t.get(), &m), 0);
    }
    // With 4 steps, 0.6 lands on 0.5, 0.9 on 1, and both 0.3 and 0.125 on 0.25. The exponent comes
    // after the steps: c squares 0.25 to 0.0625 and gives 6.25. The ends come last: b makes 10 +
    // 0.25 * 10 = 12.5 of the same step.
    for (int e = 0; e < 5; ++e) {
        EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), (long)(events[e] * 127),
                                            events[e], -1), 1);
        for (const auto &r : maps)
            EXPECT_NEAR(ps[r.name], r.at[e], 1e-9) << r.name << " after " << events[e];
    }
    // Five events on six mappings make 30 writes. Each is counted even where the value stays the
    // same, as f does at 1 for the first three events.
    EXPECT_EQ(ps.sets, 5 * (long)(sizeof maps / sizeof maps[0]));
}

// Compares the event path with parameter_map_default_mapping on the same record, so an event may
// take a quicker way to its result as long as that gives the very same number.
TEST(MapTable, PlainControllerMappingsMoveParametersExactlyAsTheCurveAtEverySevenBitInput)
{
    // each row is stored, then its range narrowed, then stored again with another curve: after every change
    // every seven-bit input, and a fourteen-bit value with the same coarse byte, sets what the curve gives
    const struct {
        // The rows differ in what can go wrong: no steps, one step, more steps than controller
        // values, an inverted range, negative ends, and exponents above and below 1.
        const char *name;
        long steps;
        double exponent, min, zod;
    } rows[] = {
        {"linear", 0, 1, 0, 100},     {"stepped", 128, 1, 0, 100}, {"three", 3, 1, -5, 5},
        {"down", 10, 1, 100, 0},      {"curved", 0, 2.5, 0, 1},    {"steppedcurve", 7, 0.5, 20, 80},
        {"one", 1, 1, 0, 10},         {"wide", 1000, 1, -1e6, 1e6},
    };
    Params ps;
    const t_parameter_map_access acc = ps.access();
    Table t(parameter_map_table_new(nullptr, &acc));
    ASSERT_TRUE(t);
    // Reads the mapping back from the table, since its ends may have been narrowed since it was
    // stored. An ASSERT inside the lambda leaves just the lambda, which is why the calls are
    // wrapped in ASSERT_NO_FATAL_FAILURE.
    const auto check = [&](const char *name, const char *stage) {
        t_parameter_mapinfo m;
        ASSERT_EQ(parameter_map_table_lookup(t.get(), gensym("midi"), gensym(name), &m), 0) << name;
        for (long raw = 0; raw < 128; ++raw) {
            const double value = raw / 127.0;
            ASSERT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), raw, value, -1), 1);
            // Compared without tolerance on purpose: both sides have to come from the same
            // arithmetic.
            EXPECT_EQ(ps[name], parameter_map_default_mapping(&m, value)) << name << " " << stage << " at " << raw;
        }
        // (64 << 7) | 37 is 8229, about 0.5023 of the range, while 64 / 127 is about 0.5039. A
        // result picked by raw alone would give the second.
        const double fine = ((64 << 7) | 37) / 16383.0;   // raw 64, not 64 / 127
        ASSERT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 64, fine, -1), 1);
        EXPECT_EQ(ps[name], parameter_map_default_mapping(&m, fine)) << name << " " << stage << " fine";
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // The table is emptied as well, or the rows before would still answer on the same source.
        ps.p.clear();
        ps.p[gensym(r.name)] = {-1e7, 1e7, 0, 0};
        parameter_map_table_clear(t.get());
        t_parameter_mapinfo m = table_mapping("midi", cc7, r.name, r.min, r.zod);
        m.steps = r.steps;
        m.exponent = r.exponent;
        ASSERT_EQ(parameter_map_table_store(t.get(), &m), 0);
        ASSERT_NO_FATAL_FAILURE(check(r.name, "stored"));
        // Sorted first, because a mapping may run downwards, while the range call takes the lower
        // end before the upper.
        const double lo = std::min(r.min, r.zod), hi = std::max(r.min, r.zod);
        // Takes a quarter off each side: 0..100 becomes 25..75 and the inverted 100..0 becomes
        // 75..25.
        parameter_map_table_range(t.get(), gensym(r.name), lo + (hi - lo) / 4, hi - (hi - lo) / 4);
        ASSERT_NO_FATAL_FAILURE(check(r.name, "narrowed"));
        // The local record still has the first ends, so storing it undoes the narrowing while it
        // brings in another curve. A row with 0 steps gets 2 here and passes from smooth to
        // stepped.
        m.exponent = r.exponent * 3;
        m.steps = r.steps + 2;
        ASSERT_EQ(parameter_map_table_store(t.get(), &m), 0);
        ASSERT_NO_FATAL_FAILURE(check(r.name, "restored"));
    }
}

// Writes a table to a dictionary and reads it into a second one, then offers that second table
// forms it has to refuse and checks that its mappings are still there.
TEST(MapTable, PatcherFormWritesAndReadsBackAndRefusesBadFormsWhole)
{
    Params ps;
    ps.p[gensym("cutoff")] = {0, 100, 0, 0};
    const t_parameter_map_access acc = ps.access();
    Table t(parameter_map_table_new(nullptr, &acc)), u(parameter_map_table_new(nullptr, &acc));
    ASSERT_TRUE(t && u);
    t_dictionary *none = dictionary_new();
    parameter_map_table_appendtodictionary(t.get(), none);
    EXPECT_FALSE(dictionary_hasentry(none, gensym("parameter_map")));   // an empty table writes nothing
    object_free(none);
    // No parameter called gone exists. Storing does not ask for one, which makes it possible to
    // test the check on reading.
    t_parameter_mapinfo c = table_mapping("midi", cc7, "cutoff", 0, 100), g = table_mapping("key", space, "gone", 0, 1);
    // Set so that the reading below can show that the curve travels with the record.
    c.exponent = 2;
    ASSERT_EQ(parameter_map_table_store(t.get(), &c), 0);
    ASSERT_EQ(parameter_map_table_store(t.get(), &g), 0);
    t_dictionary *d = dictionary_new();
    parameter_map_table_appendtodictionary(t.get(), d);
    ASSERT_TRUE(dictionary_hasentry(d, gensym("parameter_map")));
    // With 0 for check, the mapping to the missing parameter is taken over as well.
    ASSERT_EQ(parameter_map_table_fromdictionary(u.get(), d, 0), 0);
    t_parameter_mapinfo back;
    ASSERT_EQ(parameter_map_table_lookup(u.get(), gensym("midi"), gensym("cutoff"), &back), 0);
    EXPECT_EQ(back.srcname, gensym(cc7));
    EXPECT_EQ(back.exponent, 2);
    EXPECT_EQ(back.zod, 100);
    EXPECT_EQ(parameter_map_table_lookup(u.get(), gensym("key"), gensym("gone"), &back), 0);
    // with check, a parameter no one carries is left out
    ASSERT_EQ(parameter_map_table_fromdictionary(u.get(), d, 1), 0);
    EXPECT_EQ(parameter_map_table_lookup(u.get(), gensym("key"), gensym("gone"), &back), -1);
    EXPECT_EQ(parameter_map_table_count(u.get(), gensym("midi")), 1);
    object_free(d);
    // a form with one bad record changes nothing
    t_dictionary *bad = dictionary_fromjson(
        R"({"parameter_map":{"midi":{"cutoff":{"srcname":"1.ctrl.0.chan.midi"},"q":{"srcname":"nonsense"}}}})");
    ASSERT_NE(bad, nullptr);
    // The first record is good and aims at a mapping that exists. Had it been applied before the
    // second was refused, the source below would have changed.
    EXPECT_EQ(parameter_map_table_fromdictionary(u.get(), bad, 0), -2);
    ASSERT_EQ(parameter_map_table_lookup(u.get(), gensym("midi"), gensym("cutoff"), &back), 0);
    EXPECT_EQ(back.srcname, gensym(cc7));
    object_free(bad);
    t_dictionary *nokey = dictionary_new();
    // A dictionary without the key answers -1, apart from the -2 of a bad form, and leaves the
    // mappings as they were.
    EXPECT_EQ(parameter_map_table_fromdictionary(u.get(), nokey, 0), -1);
    EXPECT_EQ(parameter_map_table_count(u.get(), gensym("midi")), 1);
    object_free(nokey);
}

// The table keeps its mappings by parameter name, so it has to be told of each change to a
// parameter. These calls must reach the mappings of both kinds.
TEST(MapTable, FollowsRenamesRangesAndFrees)
{
    Params ps;
    // Just the new name exists; the mappings to "old" are stored all the same and begin to move
    // something after the rename.
    ps.p[gensym("new")] = {0, 50, 0, 0};
    const t_parameter_map_access acc = ps.access();
    Table t(parameter_map_table_new(nullptr, &acc));
    ASSERT_TRUE(t);
    t_parameter_mapinfo up = table_mapping("midi", cc7, "old", 0, 100),
                        down = table_mapping("key", space, "old", 100, 0);
    up.steps = 3;
    ASSERT_EQ(parameter_map_table_store(t.get(), &up), 0);
    ASSERT_EQ(parameter_map_table_store(t.get(), &down), 0);
    // Moves the whole record to the new name, with its steps, and its source goes on driving it.
    parameter_map_table_rename(t.get(), gensym("old"), gensym("new"));
    t_parameter_mapinfo m;
    EXPECT_EQ(parameter_map_table_lookup(t.get(), gensym("midi"), gensym("old"), &m), -1);
    ASSERT_EQ(parameter_map_table_lookup(t.get(), gensym("midi"), gensym("new"), &m), 0);
    EXPECT_EQ(m.steps, 3);
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 127, 1.0, -1), 1);
    EXPECT_DOUBLE_EQ(ps["new"], 100);
    // Each end is cut by itself, so 0..100 becomes 0..50 and the inverted 100..0 becomes 50..0.
    parameter_map_table_range(t.get(), gensym("new"), 0, 50);
    ASSERT_EQ(parameter_map_table_lookup(t.get(), gensym("midi"), gensym("new"), &m), 0);
    EXPECT_EQ(m.min, 0);
    EXPECT_EQ(m.zod, 50);
    ASSERT_EQ(parameter_map_table_lookup(t.get(), gensym("key"), gensym("new"), &m), 0);
    EXPECT_EQ(m.min, 50);
    EXPECT_EQ(m.zod, 0);
    // A wider range does not give back what was cut: zod stays 50 and does not return to 100.
    parameter_map_table_range(t.get(), gensym("new"), -10, 60);   // inside: unchanged
    ASSERT_EQ(parameter_map_table_lookup(t.get(), gensym("midi"), gensym("new"), &m), 0);
    EXPECT_EQ(m.zod, 50);
    // One call drops the mappings of both kinds, and the source no longer finds the parameter
    // either, as the last event shows.
    parameter_map_table_forget(t.get(), gensym("new"));
    EXPECT_EQ(parameter_map_table_count(t.get(), gensym("midi")), 0);
    EXPECT_EQ(parameter_map_table_count(t.get(), gensym("key")), 0);
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 0, 0.0, -1), 0);
}

// Runs a table made by the test over the hub of a real patcher, so the calls that read and set
// parameters by long name are the real ones.
TEST(MapTable, MovesARealPatchersParametersByLongName)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_param_object *cutoff = set_dial(hp.p, "cutoff", {"parameter_range 0 10"});
    set_dial(hp.p, "blob", {"parameter_type 3"});
    ASSERT_NE(cutoff, nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    const t_parameter_map_access acc = parameter_map_hub_access((object *)hp.p);
    // Declared after the patcher and thus freed before it, as its access reaches into that
    // patcher.
    Table t(parameter_map_table_new((object *)hp.p, &acc));
    ASSERT_TRUE(t);
    t_parameter_mapinfo c = table_mapping("midi", cc7, "cutoff", 0, 10), b = table_mapping("midi", cc7, "blob", 0, 1);
    ASSERT_EQ(parameter_map_table_store(t.get(), &c), 0);
    // A mapping to the blob can be stored; it is the event that passes it over.
    ASSERT_EQ(parameter_map_table_store(t.get(), &b), 0);
    // Both mappings hang on this source. The answer is 1 because cutoff moved, whatever became of
    // the blob.
    EXPECT_EQ(parameter_map_table_event(t.get(), gensym("midi"), gensym(cc7), 64, 0.5, -1), 1);
    // Half of 0..10 is 5, read from the dial itself; the hub is then asked for the same value
    // below.
    EXPECT_DOUBLE_EQ(((HubDial *)cutoff->owner)->value, 5);
    t_parameter_map_target target;
    ASSERT_EQ(parameter_map_hub_get(hp.p, gensym("cutoff"), &target), 0);
    EXPECT_DOUBLE_EQ(target.value, 5);
    EXPECT_DOUBLE_EQ(target.normalized, 0.5);
    EXPECT_DOUBLE_EQ(target.pmax, 10);
    EXPECT_EQ(parameter_map_hub_get(hp.p, gensym("blob"), &target), -1);   // a Blob is never mapped
    EXPECT_EQ(parameter_map_hub_get(hp.p, gensym("nobody"), &target), -1);
    // Setting a name that no parameter has is refused as reading one is, with -1.
    EXPECT_EQ(parameter_map_hub_set(hp.p, gensym("nobody"), 1), -1);
}
