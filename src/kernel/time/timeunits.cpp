/*
** Time arithmetic and formats. Pure functions of their arguments and of the transport's tempo, sample rate,
** signature and origin, read once per call. A value ends up either in ticks (tempo-relative units) or in ms
** (fixed units); nothing here divides by a tempo, rate, beat or bar length that could be 0.
*/
#include "kernel/time/timeunits.h"

#include "kernel/symbols/atom.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/time/transport.h"
#include "kernel/containers/quickmap.h"
#include "kernel/memory/saturate.h"
#include "kernel/symbols/symbol.h"

#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>

namespace {

/* Note values at 480 ticks to the quarter: whole numbers, so "128nd" is 22. */
struct notevalue {
    const char *name;
    t_atom_long ticks;
};
// Each name and each length occurs once, so the map built from this table can be searched in both
// directions, name to ticks and ticks to name. A new row must keep both columns free of
// duplicates.
const notevalue kNoteValues[] = {
    {"1nd", 2880}, {"1n", 1920},  {"2nd", 1440}, {"1nt", 1280},  {"2n", 960},    {"4nd", 720},
    {"2nt", 640},  {"4n", 480},   {"8nd", 360},  {"4nt", 320},   {"8n", 240},    {"16nd", 180},
    {"8nt", 160},  {"16n", 120},  {"32nd", 90},  {"16nt", 80},   {"32n", 60},    {"64nd", 45},
    {"32nt", 40},  {"64n", 30},   {"128nd", 22}, {"128n", 15},
};

double tempo_of(t_itm *x)
{
    return itm_gettempo(x);
}

double sr_of(t_itm *x)
{
    return itm_getsr(x);
}

double res()
{
    return itm_getresolution();
}

// A null transport reads as 4/4 and a stored denominator of 0 reads as 4, so callers may divide by
// den. The numerator is passed on as stored and can be 0, which the callers have to allow for.
void timesig_of(t_itm *x, t_atom_long *num, t_atom_long *den)
{
    *num = x ? x->it_tsnum : 4;
    *den = x && x->it_tsden ? x->it_tsden : 4;
}

bool isnumber(const atom *a)
{
    return a->a_type == A_LONG || a->a_type == A_FLOAT;
}

// The formula is its own inverse, so it serves hertz to ms when parsing and ms to hertz when
// formatting: 2 gives 500 and 500 gives 2. Zero maps to zero instead of infinity.
double period(double hz)
{
    return hz == 0 ? 0 : 1000.0 / hz;
}

double samps_to_ms(t_itm *x, double v)
{
    return itm_sampstoms(x, v);
}

long positionflag(t_atom_long flags)
{
    return (flags & TIME_FLAGS_POSITION) ? 1 : 0;
}

// The triple is kept as it was read, before any conversion to ticks. The flag tells the caller
// that bbu now holds values; either pointer may be null.
void store_triple(t_atom_long *bbu, char *bbuflag, t_atom_long bars, t_atom_long beats, t_atom_long u)
{
    if (bbu) {
        bbu[0] = bars;
        bbu[1] = beats;
        bbu[2] = u;
    }
    if (bbuflag)
        *bbuflag = 1;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- units */

long itm_validunit(symbol *unit)
{
    // Symbols are compared by address, not by spelling.
    return unit && (unit == csym_ms || unit == ksym_hh_mm_ss || unit == csym_ticks || unit == ksym_bars_beats_units || unit == csym_bbu ||
                    unit == csym_notevalues || unit == csym_hz || unit == csym_samples);
}

long itm_isunitfixed(symbol *unit)
{
    // A fixed unit is a length that a tempo change leaves alone. The parsers use this answer to
    // decide whether a value is stored in ms or in ticks.
    return unit && (unit == csym_ms || unit == csym_hz || unit == ksym_hh_mm_ss || unit == csym_samples);
}

/* ---------------------------------------------------------------- conversions */

double itm_mstoticks(t_itm *x, double ms)
{
    // Beats per ms times ticks per beat. At tempo 120 and a resolution of 480, 500 ms is 500 *
    // 0.002 * 480 = 480 ticks.
    return ms * (tempo_of(x) / 60000.0) * res();
}

double itm_tickstoms(t_itm *x, double ticks)
{
    return ticks / res() * (60000.0 / tempo_of(x));
}

double itm_mstosamps(t_itm *x, double ms)
{
    return sr_of(x) * ms * 0.001;
}

double itm_sampstoms(t_itm *x, double samples)
{
    return samples / (sr_of(x) * 0.001);
}

double itm_tickstosamps(t_itm *x, double ticks)
{
    if (ticks == 0)
        return 0;
    // The divisor is ticks per ms. At tempo 120 and a resolution of 480 it is 0.96, so 480 ticks
    // make 500 ms, or 0.5 seconds, and 22050 samples at a rate of 44100.
    const double seconds = ticks / (tempo_of(x) * res() / 60000.0) / 1000.0;
    // The rate loses its fraction here, while itm_mstosamps uses it whole. With a fractional rate
    // the two routes to samples therefore give slightly different results.
    return std::trunc(sr_of(x)) * seconds;
}

/* ---------------------------------------------------------------- bars, beats and units */

void itm_tickstobarbeatunits_timesig(t_atom_long num, t_atom_long den, double ticks, t_atom_long *bars,
                                     t_atom_long *beats, double *units, long position)
{
    if (den == 0)
        den = 1;
    // Past 2^53 ticks positions are no longer whole numbers; bounding them keeps the bar arithmetic in range.
    const double kMaxTicks = 9007199254740992.0;
    // NaN has to be caught before the bounds are applied: fmin and fmax return the operand that is
    // a number, so a NaN would otherwise come out as the upper limit.
    ticks = std::isnan(ticks) ? 0 : std::fmax(-kMaxTicks, std::fmin(ticks, kMaxTicks));
    // L is the length of a beat in ticks and B the length of a bar. In 6/8 at a resolution of 480,
    // L is 240 and B is 1440.
    const double L = (4.0 / (double)den) * res();
    const double B = (double)num * res() * (4.0 / (double)den);
    const t_atom_long p = position ? 1 : 0;
    t_atom_long b = 0, bt = 0;
    double u = 0;
    // A degenerate signature (no beats, or beats shorter than a tick) has no bar grid: all in units.
    const t_atom_long li = plix_trunc_to_long(L);
    // Besides the missing grid, this test keeps a zero bar length out of the division and a zero
    // beat length out of the remainder below.
    if (B <= 0 || li <= 0) {
        b = p;
        bt = p;
        u = std::trunc(ticks);
    } else {
        // In 4/4 at a resolution of 480, tick 2500 has b0 = 1 and r = 2500 % 480 = 100. The 580
        // ticks past the bar line hold one whole beat, so with position set the result is bar 2,
        // beat 2, units 100. The fraction of a tick is lost in r; the relative form adds it back
        // itself.
        const t_atom_long b0 = plix_trunc_to_long(ticks / B);
        const t_atom_long r = plix_trunc_to_long(std::fabs(ticks)) % li;
        if (ticks >= 0) {
            b = b0 + p;
            bt = plix_trunc_to_long((ticks - (double)b0 * B) / L) + p;
            u = (double)r;
        } else {
            // Negative positions count back from the origin but still name the beat they fall in,
            // with units running forwards. In 4/4 at 480 with position set, tick -100 gives bar
            // -1, beat trunc(5 - 100/480) = 4 and units 480 - 100 = 380. There is no bar 0 in that
            // numbering.
            b = b0 - p;
            bt = plix_trunc_to_long((double)num + (double)p -
                                         (std::fabs(ticks) - std::fabs((double)b0) * B) / L);
            u = r ? L - (double)r : 0;
        }
    }
    if (bars)
        *bars = b;
    if (beats)
        *beats = bt;
    if (units)
        *units = u;
}

/* a - b held at the ends of the 64-bit range: bar and beat numbers come from outside text. */
static t_atom_long sub_held(t_atom_long a, t_atom_long b)
{
    t_atom_long r;
    // A difference can leave the range in two ways: below it when b is positive, above it when b
    // is negative. The sign of b alone therefore picks the end to hold at.
    if (__builtin_sub_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<t_atom_long>::min() : std::numeric_limits<t_atom_long>::max();
    return r;
}

void itm_barbeatunitstoticks_timesig(t_atom_long num, t_atom_long den, t_atom_long bars, t_atom_long beats,
                                     double units, double *ticks, long position)
{
    if (den == 0)
        den = 1;
    const double L = (4.0 / (double)den) * res();
    const double B = (double)num * res() * (4.0 / (double)den);
    double t;
    if (bars >= 0) {
        // Position numbers start at 1, so one is taken off bar and beat. A 0 in either place is
        // left alone and so means the same as 1. Bar 2, beat 2, units 100 in 4/4 at 480 gives 1920
        // + 480 + 100 = 2500.
        if (position) {
            if (bars)
                bars--;
            if (beats)
                beats = sub_held(beats, 1);
        }
        t = (double)bars * B + (double)beats * L + units;
    } else {
        if (position) {
            // Bar -1 lies directly before bar 1, so it becomes 0 whole bars back.
            bars++;
            if (beats)
                beats = sub_held(beats, 1);
        }
        // k is the number of beats from the given beat to the end of its bar, held at 0 for beats
        // beyond the bar. Bar -1, beat 4, units 380 in 4/4 at 480 leaves k = 4 - 3 = 1, giving
        // -480 + 380 = -100.
        t_atom_long k = sub_held(num, beats);
        if (k < 0)
            k = 0;
        t = -std::fabs((double)bars) * B - (double)k * L + units;
    }
    if (ticks)
        *ticks = t;
}

void itm_tickstobarbeatunits_relative(t_itm *x, double ticks, t_atom_long *bars, t_atom_long *beats,
                                      double *units)
{
    t_atom_long num, den;
    timesig_of(x, &num, &den);
    const double o = x ? x->it_originticks : 0;
    const t_atom_long ob = x ? x->it_originbar : 1;
    const t_atom_long obt = x ? x->it_originbeat : 1;
    const double ou = x ? x->it_originunits : 0;
    const double R = res();

    // The distance from the origin is split without the position offset, because the origin's own
    // bar and beat numbers are added afterwards.
    const double d = ticks - o;
    t_atom_long b = 0, bt = 0;
    double u = 0;
    itm_tickstobarbeatunits_timesig(num, den, d, &b, &bt, &u, 0);
    // The split returns whole units, so the fraction of a tick is put back here along with the
    // origin's units.
    u = ou + u + (d - std::trunc(d));
    if (u >= R) {
        bt++;
        u -= R;
    }
    bt += obt;
    // Adding the origin's beat can run past the bar, and the surplus moves into the bar count.
    // With an origin at bar 1, beat 3 in 4/4, two beats later gives beat 5, which becomes bar 2,
    // beat 1. The guard matters: with a numerator of 0 the loop would not advance.
    if (num > 0) {
        while (bt > num) {
            b++;
            bt -= num;
        }
    }
    if (bars)
        *bars = b + ob;
    if (beats)
        *beats = bt;
    if (units)
        *units = u;
}

void itm_barbeatunitstoticks_relative(t_itm *x, t_atom_long bars, t_atom_long beats, double units, double *ticks)
{
    t_atom_long num, den;
    timesig_of(x, &num, &den);
    const double o = x ? x->it_originticks : 0;
    const t_atom_long ob = x ? x->it_originbar : 1;
    const t_atom_long obt = x ? x->it_originbeat : 1;
    const double ou = x ? x->it_originunits : 0;

    t_atom_long db = sub_held(bars, ob);
    // A bar before the origin's bar cannot be measured from the origin, so it is counted from bar
    // 1 in the present signature, and the origin's ticks are not added.
    if (db < 0) {
        itm_barbeatunitstoticks_timesig(num, den, bars, beats, units, ticks, 1);
        return;
    }
    double du = units - ou;
    t_atom_long dbt = sub_held(beats, obt);
    // Subtraction with borrowing, smallest place first: negative units take a quarter note's ticks
    // from the beats, then negative beats take num beats from the bars. From an origin at 3.3.0 in
    // 4/4 to 4.1.0, the differences 1 and -2 become 0 bars and 2 beats. Units must be settled
    // first, since their borrow can turn the beats negative.
    if (du < 0) {
        dbt = sub_held(dbt, 1);
        du += res();
    }
    if (dbt < 0) {
        db--; /* db >= 0 here */
        dbt = sub_held(dbt, -num);
    }
    double r = 0;
    itm_barbeatunitstoticks_timesig(num, den, db, dbt, du, &r, 0);
    // The place lies in the origin's bar but ahead of the origin, for instance 3.2.0 with an
    // origin at 3.3.0. Just the sign of r is used then; the ticks are worked out afresh from bar
    // 1.
    if (r < 0)
        itm_barbeatunitstoticks_timesig(num, den, bars, beats, units, ticks, 1);
    else if (ticks)
        *ticks = r + o;
}

void itm_tickstobarbeatunits(t_itm *x, double ticks, t_atom_long *bars, t_atom_long *beats, double *units,
                             long position)
{
    // A position depends on where the origin lies. Without the flag the ticks are a length, split
    // from zero under the signature alone.
    if (position) {
        itm_tickstobarbeatunits_relative(x, ticks, bars, beats, units);
        return;
    }
    t_atom_long num, den;
    timesig_of(x, &num, &den);
    itm_tickstobarbeatunits_timesig(num, den, ticks, bars, beats, units, 0);
}

void itm_barbeatunitstoticks(t_itm *x, t_atom_long bars, t_atom_long beats, double units, double *ticks,
                             long position)
{
    if (position) {
        itm_barbeatunitstoticks_relative(x, bars, beats, units, ticks);
        return;
    }
    t_atom_long num, den;
    timesig_of(x, &num, &den);
    itm_barbeatunitstoticks_timesig(num, den, bars, beats, units, ticks, 0);
}

/* ---------------------------------------------------------------- grid */

double itm_nextunit(t_itm *x, double unit)
{
    if (unit <= 0)
        return 0;
    const double c = x ? itm_getticks(x) : 0;
    // At tick 1000 with a unit of 480, q is about 2.08 and the result is 960 + 480 - 1000 = 440. A
    // null transport stands at tick 0, which is on the grid, so it gives 0.
    const double q = c / unit;
    if (q == std::trunc(q))
        return 0;
    return std::trunc(q) * unit + unit - c;
}

double itm_nextbeat(t_itm *x)
{
    t_atom_long num, den;
    timesig_of(x, &num, &den);
    // The beat is the note named by the denominator: 240 ticks in 6/8 at a resolution of 480.
    // timesig_of keeps den from being 0.
    return itm_nextunit(x, (4.0 / (double)den) * res());
}

/* ---------------------------------------------------------------- note values */

t_quickmap *itm_notevalue_map(void)
{
    // The static initialiser runs once, on first use, and the language makes concurrent first
    // callers wait for it. If the map could not be made, the null is kept and later calls do not
    // try again.
    static t_quickmap *map = [] {
        t_quickmap *m = quickmap_new();
        if (!m)
            return m;
        // The second key is the tick count itself carried in a pointer, not an address, so it must
        // not be dereferenced. Lookups cast it back.
        for (const notevalue &n : kNoteValues)
            quickmap_add(m, gensym(n.name), reinterpret_cast<void *>((t_ptr_int)n.ticks));
        quickmap_readonly(m, 1);
        return m;
    }();
    return map;
}

double itm_notevalue_ticks(symbol *name)
{
    void *v = nullptr;
    t_quickmap *m = itm_notevalue_map();
    if (!name || !m || quickmap_lookup_key1(m, name, &v))
        return -1;
    return (double)reinterpret_cast<t_ptr_int>(v);
}

symbol *itm_notevalue_name(t_atom_long ticks480)
{
    void *name = nullptr;
    t_quickmap *m = itm_notevalue_map();
    // Only exact lengths match; there is no rounding to the nearest note value.
    if (!m || ticks480 <= 0 || quickmap_lookup_key2(m, reinterpret_cast<void *>((t_ptr_int)ticks480), &name))
        return nullptr;
    return static_cast<symbol *>(name);
}

/* ---------------------------------------------------------------- parsing */

t_plixerr itm_parse_symbol(t_itm *x, symbol *s, symbol *U, t_atom_long flags, double *ticks, double *ms,
                           symbol **unit, t_atom_long *bbu, char *bbuflag)
{
    if (!s || !s->s_name)
        return PLIX_ERR_GENERIC;
    const char *text = s->s_name;
    double v = 0;
    // D is the unit the text itself implies. It is reported when the caller gave no unit and the
    // flags do not force another.
    symbol *D = nullptr;
    if (std::strchr(text, 'n')) {
        const double m = itm_notevalue_ticks(s);
        // The table counts 480 to the quarter, so the length is scaled to the running resolution:
        // "8n" is 240 in the table and 480 ticks at a resolution of 960.
        v = m < 0 ? 0 : m * (res() / 480.0);
        D = csym_notevalues;
    } else if (std::strchr(text, ':')) {
        long h = 0, m = 0, sec = 0, msec = 0;
        // Fields fill from the left and those not reached stay 0, so "1:30" is one hour thirty
        // minutes. The last field is a plain count of ms, not a decimal fraction: "0:0:1.5" is
        // 1005 ms. The colon has to be tested before the full stop because a clock reading may
        // contain both.
        std::sscanf(text, "%ld:%ld:%ld.%ld", &h, &m, &sec, &msec);
        v = (double)h * 3600000.0 + (double)m * 60000.0 + (double)sec * 1000.0 + (double)msec;
        D = ksym_hh_mm_ss;
    } else if (std::strchr(text, '.')) {
        long bars = 0, beats = 0, un = 0;
        std::sscanf(text, "%ld.%ld.%ld", &bars, &beats, &un);
        store_triple(bbu, bbuflag, bars, beats, un);
        itm_barbeatunitstoticks(x, bars, beats, (double)un, &v, positionflag(flags));
        D = csym_bbu;
    } else {
        return PLIX_ERR_GENERIC;
    }

    // From here on v is in ms for a clock reading and in ticks for the other two forms. The
    // branches below convert just when the wanted side differs, and they test the flags before the
    // explicit unit, so a flag wins over it. Outputs that a branch does not write keep the
    // caller's values.
    const bool clock = D == ksym_hh_mm_ss;
    symbol *result;
    if (flags & TIME_FLAGS_FIXEDONLY) {
        if (clock) {
            *ms = v;
            result = ksym_hh_mm_ss;
        } else {
            *ms = itm_tickstoms(x, v);
            result = csym_ms;
        }
    } else if (flags & TIME_FLAGS_TICKSONLY) {
        if (clock) {
            *ticks = itm_mstoticks(x, v);
            result = csym_ticks;
        } else {
            *ticks = v;
            result = D;
        }
    } else if (U && itm_isunitfixed(U)) {
        *ms = clock ? v : itm_tickstoms(x, v);
        result = U;
    } else {
        // With nothing forcing a side, a clock reading fills both results, while note values and
        // bars.beats.units fill ticks alone.
        if (clock) {
            *ms = v;
            *ticks = itm_mstoticks(x, v);
        } else {
            *ticks = v;
        }
        result = U ? U : D;
    }
    if (unit)
        *unit = result;
    return PLIX_ERR_NONE;
}

t_plixerr itm_parse_symlist(t_itm *x, long ac, atom *av, symbol *U, t_atom_long flags, double *ticks, double *ms,
                            symbol **unit, t_atom_long *bbu, char *bbuflag)
{
    // The first atom carries the whole value; whatever follows it is ignored, including the unit
    // symbol that itm_parse leaves in the count.
    if (ac < 1 || !av || av->a_type != A_SYM)
        return PLIX_ERR_GENERIC;
    return itm_parse_symbol(x, av->a_w.w_sym, U, flags, ticks, ms, unit, bbu, bbuflag);
}

t_plixerr itm_parse_list(t_itm *x, long ac, atom *av, symbol *U, t_atom_long flags, double *ticks, double *ms,
                         symbol **unit, t_atom_long *bbu, char *bbuflag)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    // Missing numbers read as 0, and atoms after the fourth are neither checked nor used.
    t_atom_long n[4] = {0, 0, 0, 0};
    const long count = ac < 4 ? ac : 4;
    for (long i = 0; i < count; i++) {
        if (!isnumber(av + i))
            return PLIX_ERR_GENERIC;
        n[i] = atom_getlong(av + i);
    }
    const bool Ufixed = U && itm_isunitfixed(U);
    if ((flags & TIME_FLAGS_FIXEDONLY) || Ufixed) {
        t_atom_long h = 0, m = 0, s = 0, msec = 0;
        // Short lists drop the large places first: one number is seconds, two are minutes and
        // seconds. So 90 and 1 30 both give 90000 ms. Text readings fill from the hours instead.
        switch (ac) {
        case 1: s = n[0]; break;
        case 2: m = n[0]; s = n[1]; break;
        case 3: h = n[0]; m = n[1]; s = n[2]; break;
        default: h = n[0]; m = n[1]; s = n[2]; msec = n[3]; break;
        }
        *ms = (double)h * 3600000.0 + (double)m * 60000.0 + (double)s * 1000.0 + (double)msec;
        if (unit)
            *unit = Ufixed ? U : ksym_hh_mm_ss;
        return PLIX_ERR_NONE;
    }
    t_atom_long bars = 0, beats = 0, un = 0;
    // The same rule for musical time: one number is units, two are beats and units, three or more
    // start at the bars.
    switch (ac) {
    case 1: un = n[0]; break;
    case 2: beats = n[0]; un = n[1]; break;
    default: bars = n[0]; beats = n[1]; un = n[2]; break;
    }
    store_triple(bbu, bbuflag, bars, beats, un);
    itm_barbeatunitstoticks(x, bars, beats, (double)un, ticks, positionflag(flags));
    if (unit)
        *unit = U ? U : ksym_bars_beats_units;
    return PLIX_ERR_NONE;
}

t_plixerr itm_parse(t_itm *x, long ac, atom *av, t_atom_long flags, double *ticks, double *ms, symbol **unit,
                    t_atom_long *bbu, char *bbuflag)
{
    // Results gather in locals, so the helpers can write through their ticks and ms pointers
    // without testing them, even when the caller passed null for either.
    double tk = 0, m = 0;
    if (bbuflag)
        *bbuflag = 0;
    t_plixerr err = PLIX_ERR_NONE;
    if (ac <= 0 || !av) {
        err = PLIX_ERR_GENERIC;
    } else if (ac == 1) {
        if (isnumber(av)) {
            const double v = atom_getfloat(av);
            if (flags & TIME_FLAGS_TICKSONLY) {
                tk = v;
                if (unit)
                    *unit = csym_ticks;
            } else {
                m = v;
                if (unit)
                    *unit = csym_ms;
            }
        } else {
            err = itm_parse_symlist(x, ac, av, nullptr, flags, &tk, &m, unit, bbu, bbuflag);
        }
    } else if (av[ac - 1].a_type == A_SYM && itm_validunit(av[ac - 1].a_w.w_sym)) {
        symbol *U = av[ac - 1].a_w.w_sym;
        if (av[0].a_type == A_SYM) {
            err = itm_parse_symlist(x, ac, av, U, flags, &tk, &m, unit, bbu, bbuflag);
        } else if (ac >= 3) {
            // At least two values stand before the unit; the count drops by one so the unit symbol
            // is not taken for a number.
            err = itm_parse_list(x, ac - 1, av, U, flags, &tk, &m, unit, bbu, bbuflag);
        } else if (!isnumber(av)) {
            err = PLIX_ERR_GENERIC;
        } else {
            const double v = atom_getfloat(av);
            const bool T = flags & TIME_FLAGS_TICKSONLY, F = flags & TIME_FLAGS_FIXEDONLY;
            symbol *result = U;
            if (U == csym_ms || U == csym_hz || U == csym_samples) {
                // All three fixed units are brought to ms first. Without the ticks flag the value
                // stays in ms while *unit still names the unit given, so 2 with "hz" is stored as
                // 500 and itm_format turns it back into 2.
                const double vms = U == csym_ms ? v : U == csym_hz ? period(v) : samps_to_ms(x, v);
                if (T) {
                    tk = itm_mstoticks(x, vms);
                    result = csym_ticks;
                } else {
                    m = vms;
                }
            } else if (U == csym_ticks) {
                if (F) {
                    m = itm_tickstoms(x, v);
                    result = csym_ms;
                } else {
                    tk = v;
                }
            } else if (T) {          /* "hh:mm:ss", bars.beats.units, "bbu", "notevalues" */
                tk = v;
            } else if (F) {
                m = 0;
                result = csym_ms;
            } else if (U != ksym_hh_mm_ss) {
                tk = 0;
            }
            if (unit)
                *unit = result;
        }
    } else {
        err = itm_parse_list(x, ac, av, nullptr, flags, &tk, &m, unit, bbu, bbuflag);
    }

    // A failure reports zero in both results, whatever was gathered. The positive flag clamps the
    // results alone; numbers already stored in bbu keep their sign.
    if (err) {
        tk = 0;
        m = 0;
    } else if (flags & TIME_FLAGS_POSITIVE) {
        if (tk < 0)
            tk = 0;
        if (m < 0)
            m = 0;
    }
    if (ticks)
        *ticks = tk;
    if (ms)
        *ms = m;
    return err;
}

/* ---------------------------------------------------------------- formatting */

t_plixerr itm_format(t_itm *x, t_atom_long flags, symbol *unit, long *ac, atom **av, double ms, double ticks)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    // Counts include the unit symbol in last place: four numbers for a clock reading, three for
    // bars, beats and units, one for the rest. The no-units flag removes that last place.
    long n = unit == ksym_hh_mm_ss ? 5 : (unit == ksym_bars_beats_units || unit == csym_bbu) ? 4 : 2;
    const bool withunit = !(flags & TIME_FLAGS_NOUNITS);
    if (!withunit)
        n--;
    char alloc = 0;
    t_plixerr err = atom_alloc_array(n, ac, av, &alloc);
    if (err)
        return err;
    atom *a = *av;
    // Newly made atoms get a defined value, so a unit that no branch below handles still yields a
    // number. An array supplied by the caller is not cleared.
    if (alloc)
        for (long i = 0; i < n; i++)
            atom_setlong(a + i, 0);
    if (withunit)
        atom_setsym(a + n - 1, unit);

    if (unit == ksym_hh_mm_ss) {
        // Each place is cut off and its ms removed before the next is taken: 3723004 ms leaves
        // 123004 after 1 hour, 3004 after 2 minutes and 4 after 3 seconds. Any fraction of a ms is
        // dropped at the end.
        const double h = std::trunc(ms / 3600000.0);
        double rest = ms - h * 3600000.0;
        const double m = std::trunc(rest / 60000.0);
        rest -= m * 60000.0;
        const double s = std::trunc(rest / 1000.0);
        rest -= s * 1000.0;
        atom_setlong(a, plix_trunc_to_long(h));
        atom_setlong(a + 1, plix_trunc_to_long(m));
        atom_setlong(a + 2, plix_trunc_to_long(s));
        atom_setlong(a + 3, plix_trunc_to_long(rest));
    } else if (unit == ksym_bars_beats_units || unit == csym_bbu) {
        t_atom_long bars = 0, beats = 0;
        double un = 0;
        itm_tickstobarbeatunits(x, ticks, &bars, &beats, &un, positionflag(flags));
        atom_setlong(a, bars);
        atom_setlong(a + 1, beats);
        // The position form can carry a fraction of a tick in its units; the written atom keeps
        // the whole part.
        atom_setlong(a + 2, plix_trunc_to_long(un));
    } else if (unit == csym_ms) {
        atom_setfloat(a, ms);
    } else if (unit == csym_ticks) {
        atom_setfloat(a, ticks);
    } else if (unit == csym_hz) {
        atom_setfloat(a, period(ms));
    } else if (unit == csym_samples) {
        atom_setfloat(a, itm_mstosamps(x, ms));
    } else if (unit == csym_notevalues) {
        // The names are kept at 480 to the quarter: look the length up at that resolution.
        symbol *name = itm_notevalue_name(plix_trunc_to_long(ticks * 480.0 / res()));
        // A length that matches no note value is written as the number 0, still followed by the
        // unit symbol if units are wanted.
        if (name)
            atom_setsym(a, name);
        else
            atom_setfloat(a, 0);
    }
    return PLIX_ERR_NONE;
}

} // extern "C"
