/*
** The arithmetic of mapped events (param_map_apply.h): curve and steps, triggers, pickup, relative steps and
** the feedback bytes. Invariants: no division by a span of 0; every byte handed out is below 0x80 except the
** status; a value read from outside is clamped before it becomes a byte.
*/
#include "params/mapping/param_map_apply.h"

#include "kernel/symbols/symbol.h"
#include "params/mapping/param_map_sources.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

double clamp01(double v)
{
    if (!(v > 0.0))
        return 0.0;   // also NaN
    return v < 1.0 ? v : 1.0;
}

// Picks whichever end lies farther from the target's current value, so repeated calls alternate
// between min and zod. A tie goes to min: with 0 and 1, a value of 0.5 gives 0. When it returns
// -1, *out has not been written.
long toggle(const t_parameter_mapinfo *m, const t_parameter_map_target *t, double *out)
{
    if (!t || !t->ok)
        return -1;
    *out = std::fabs(t->value - m->min) < std::fabs(t->value - m->zod) ? m->zod : m->min;
    return 0;
}

/* std::round without the library call: halves away from zero, the sign of a zero kept. */
double map_curve_round(double y)
{
    if (!(std::fabs(y) < 4503599627370496.0))
        return std::round(y);   // 2^52 and beyond is whole already; NaN and infinities as they are
    // The cast drops the fraction toward zero, so frac keeps the sign of y: -2.5 gives whole -2
    // and frac -0.5, which the second branch takes to -3. The magnitude test above also keeps the
    // cast within int64_t.
    double whole = (double)(int64_t)y;
    const double frac = y - whole;   // exact below 2^52
    if (frac >= 0.5)
        whole += 1.0;
    else if (frac <= -0.5)
        whole -= 1.0;
    return whole == 0.0 ? std::copysign(0.0, y) : whole;
}

// The clamp sends NaN to 0 and bounds the result to 0..scale, so callers can split or narrow it
// without a further range check.
long byte_of(double v, double scale)
{
    const long b = std::lround(clamp01(v) * scale);
    return b;
}

} // namespace

void parameter_mapinfo_init(t_parameter_mapinfo *m, object *owner)
{
    // Has to come first, since it wipes the whole struct. Fields not set below stay 0, which means
    // no quantising, no pickup and no relative mode.
    memset(m, 0, sizeof *m);
    m->owner = owner;
    m->srctype = m->srcname = m->dstname = gensym("");
    m->min = 0.0;
    m->zod = 1.0;
    m->exponent = 1.0;
    m->active = 1;
}

double parameter_map_curve_unit(int64_t steps)
{
    return steps > 1 ? 1.0 / (double)steps : 0.0;
}

double parameter_map_curve_position(int64_t steps, double exponent, double value)
{
    return parameter_map_curve_position_unit(steps, parameter_map_curve_unit(steps), exponent, value);
}

// The unit has to be the one parameter_map_curve_unit gives for the same steps, because it is used
// as a divisor once steps exceeds 1. Quantising comes before the exponent, so the grid is even in
// the input and bent in the output.
double parameter_map_curve_position_unit(int64_t steps, double unit, double exponent, double value)
{
    double x = value;
    if (std::fabs(x) <= PARAMETER_MAP_EPS)
        x = 0.0;
    if (steps == 1) {
        if (x > 0.0)
            x = 1.0;
    } else if (steps > 1) {
        // With 4 steps the unit is 0.25, so 0.3 becomes 1.2, rounds to 1 and lands on 0.25.
        // Counting both ends, that makes five positions in 0..1.
        x = map_curve_round(x / unit) * unit;
    }
    // Zero is left out because its logarithm is infinite. The rest is a power: 0.5 with exponent 2
    // gives 0.25.
    if (x != 0.0 && std::fabs(exponent - 1.0) > PARAMETER_MAP_EPS)
        x = std::exp(std::log(x) * exponent);
    return x;
}

double parameter_map_default_mapping(const t_parameter_mapinfo *m, double value)
{
    const double x = parameter_map_curve_position(m->steps, m->exponent, value);
    // Also works when min is above zod: from 10 to 0, a position of 0.25 gives 7.5.
    return m->min + (m->zod - m->min) * x;
}

long parameter_map_default_trigger(const t_parameter_mapinfo *m, const t_parameter_map_target *t, double *out,
                                   double value)
{
    // Only trigger 1 acts on a release, so it is handled before the test that drops releases for
    // the other kinds. A return of -1 leaves *out untouched.
    const bool release = std::fabs(value) <= PARAMETER_MAP_EPS;
    if (m->trigger == 1) {
        *out = release ? m->min : m->zod;
        return 0;
    }
    if (release || m->trigger < 0 || m->trigger > 3)
        return -1;
    switch (m->trigger) {
    case 0:
        return toggle(m, t, out);
    case 2:
        if (!t || !t->ok)
            return -1;
        if (t->type == 0)
            return toggle(m, t, out);
        // Moves one unit from min toward zod and wraps to min once past it. With 0 to 3, 2 gives 3
        // and 3 gives 0; with 3 to 0, 0 gives 3. Equal ends have no direction, so the value stays.
        if (std::fabs(m->min - m->zod) <= PARAMETER_MAP_EPS)
            *out = t->value;
        else if (m->zod > m->min)
            *out = t->value + 1.0 > m->zod ? m->min : t->value + 1.0;
        else
            *out = t->value - 1.0 < m->zod ? m->min : t->value - 1.0;
        return 0;
    default:   // 3: retrigger
        if (!t || !t->ok)
            return -1;
        *out = t->value;
        return 0;
    }
}

// Returns 0 when *value may be applied, possibly after being rewritten, and -1 when the event is
// to be swallowed. m->last carries the previous control position from one call to the next.
long parameter_map_apply_pickup(t_parameter_mapinfo *m, const t_parameter_map_target *t, double *value)
{
    const double x = *value, last = m->last;
    if (m->pickup == 0) {
        m->last = x;
        return 0;
    }
    if (!t || !t->ok) {
        m->last = x;
        return -1;
    }
    const double pspan = t->pmax - t->pmin;
    // The ends of the mapping and the target are put on one scale, so p is where the parameter
    // sits on the control's travel. For a parameter of 0..100 mapped to 20..60, a normalized 0.4
    // gives a = 0.2, b = 0.6 and p = 0.5.
    const double a = pspan != 0.0 ? clamp01((m->min - t->pmin) / pspan) : 0.0;
    const double b = pspan != 0.0 ? clamp01((m->zod - t->pmin) / pspan) : 0.0;
    const double p = b != a ? clamp01((t->normalized - a) / (b - a)) : 0.0;
    const double dl = last - p, dx = x - p;
    // The control has caught the parameter if its old or new position is on p, or if the two lie
    // on opposite sides: from 0.4 to 0.6 past a p of 0.5 counts even though no event hit 0.5.
    if (std::fabs(dl) <= PARAMETER_MAP_EPS || std::fabs(dx) <= PARAMETER_MAP_EPS || (dl < 0.0) != (dx < 0.0)) {
        m->last = x;
        return 0;
    }
    if (m->pickup == 1) {
        m->last = x;
        return -1;
    }
    if (m->pickup != 2)
        return 0;
    const double e = x - last;
    double out;
    if (std::fabs(e) <= PARAMETER_MAP_EPS) {
        out = 0.9 * p + 0.09999999999999998 * x;
    } else if (e > 0.0 && p > x) {
        out = p + 0.002;
    } else if (e < 0.0 && x > p) {
        out = p - 0.002;
    } else {
        // Moving away, the parameter follows slowly. The weight k grows from 0.81 to 0.9 as the
        // distance goes from 0 to 1: with p = 0.5 and x = 0.8, k is 0.837 and the result about
        // 0.549.
        const double k = (std::fabs(x - p) * 0.1 + 0.9) * 0.9;
        out = p * k + (1.0 - k) * x;
    }
    m->last = x;
    *value = out;
    return 0;
}

long parameter_map_apply_relative(const t_parameter_mapinfo *m, const t_parameter_map_target *t, t_atom_long r,
                                  double *value)
{
    if (!(m->flags & PARAMETER_MAP_FLAG_CONTINUOUS) || m->relative == 0)
        return 0;
    long d = 0;
    // Each mode encodes a signed step of 1 to 3 differently. Mode 1 wraps at 128, so 127 is -1;
    // modes 2 and 3 count from a centre of 64 or 16. Anything else leaves d at 0 and the event is
    // refused.
    switch (m->relative) {
    case 1:
        if (r >= 1 && r <= 3)
            d = (long)r;
        else if (r >= 125 && r <= 127)
            d = (long)r - 128;
        break;
    case 2:
        if ((r >= 65 && r <= 67) || (r >= 61 && r <= 63))
            d = (long)r - 64;
        break;
    case 3:
        if ((r >= 17 && r <= 19) || (r >= 13 && r <= 15))
            d = (long)r - 16;
        break;
    default:
        break;
    }
    if (d == 0)
        return -1;
    if (!t || !t->ok)
        return 0;
    const double lo = m->min < m->zod ? m->min : m->zod, hi = m->min < m->zod ? m->zod : m->min;
    const double span = hi - lo;
    const long ad = d < 0 ? -d : d;
    // Rows go by step size, columns by the width of the range. The decoding above limits ad to
    // 1..3, which keeps the row index valid.
    static const double k_steps[3][3] = {{1.0, 0.1, 0.01}, {5.0, 0.5, 0.05}, {10.0, 1.0, 0.1}};
    const int column = span > 20.0 ? 0 : (span > 1.0 ? 1 : 2);
    const double step = k_steps[ad - 1][column];
    if (!(span > 0.0)) {
        *value = 0.0;   // a mapping of one value: every step lands on it
        return 0;
    }
    // A target outside the mapped range starts from the nearest edge. For 0..40 at value 10, a
    // step of +2 adds 5 and gives 0.375.
    const double c = t->value < lo ? lo : (t->value > hi ? hi : t->value);
    const double v = (c - lo) / span + (d < 0 ? -1.0 : 1.0) * step / span;
    *value = v >= 1.0 ? 1.0 : clamp01(v);
    return 0;
}

long parameter_map_midievent_rawbytes_from_name(symbol *srcname, unsigned char bytes[3])
{
    t_parameter_map_midiname n;
    bytes[0] = bytes[1] = bytes[2] = 0;
    if (!srcname || parameter_map_midiname_parse(srcname->s_name, &n) != 0)
        return 0;
    switch (n.type) {
    case PARAMETER_MAP_MIDI_CTRL:
    case PARAMETER_MAP_MIDI_CTRL14:
        bytes[0] = 0xB0;
        bytes[1] = (unsigned char)n.number;
        break;
    case PARAMETER_MAP_MIDI_NOTE:
        bytes[0] = 0x90;
        bytes[1] = (unsigned char)n.number;
        bytes[2] = 0x40;
        break;
    default:
        bytes[0] = 0xE0;
        // With the middle byte 0 this is 8192, the centre of the 14 bit bend range.
        bytes[2] = 0x40;
        break;
    }
    return 1;
}

// Returns how many messages were written to out: 0, 1 or 2. The status bytes carry no channel.
long parameter_map_midievent_outgoing_calculate(symbol *srcname, double exponent, double normalized,
                                                const unsigned char templ[3], unsigned char out[2][3])
{
    t_parameter_map_midiname name;
    if (!srcname || parameter_map_midiname_parse(srcname->s_name, &name) != 0 || !std::isfinite(normalized))
        return 0;
    double n = clamp01(normalized);
    if (std::fabs(n) <= PARAMETER_MAP_EPS)
        n = 0.0;
    // Undoes the curve's exponent, but not its steps: 0.25 with exponent 2 goes back to 0.5. The
    // second clamp is needed because a negative exponent can push the result above 1.
    if (n != 0.0 && std::fabs(exponent - 1.0) > PARAMETER_MAP_EPS && std::isfinite(exponent) && exponent != 0.0)
        n = clamp01(std::exp(std::log(n) / exponent));
    switch (name.type) {
    case PARAMETER_MAP_MIDI_CTRL:
        out[0][0] = 0xB0;
        out[0][1] = (unsigned char)(templ[1] & 0x7F);
        out[0][2] = (unsigned char)byte_of(n, 127.0);
        return 1;
    case PARAMETER_MAP_MIDI_NOTE:
        out[0][0] = 0x90;
        out[0][1] = (unsigned char)(templ[1] & 0x7F);
        // A note repeats the template's velocity; the normalized value does not reach the bytes.
        out[0][2] = (unsigned char)(templ[2] & 0x7F);
        return 1;
    case PARAMETER_MAP_MIDI_BEND: {
        const long v = byte_of(n, 16383.0);
        out[0][0] = 0xE0;
        // Low seven bits first, as bend messages require. A value of 0.5 rounds to 8192, giving 0
        // and 64.
        out[0][1] = (unsigned char)(v & 0x7F);
        out[0][2] = (unsigned char)((v >> 7) & 0x7F);
        return 1;
    }
    default: {   // 14 bit: coarse, then fine at the number + 32
        // Coarse controllers end at 31, so their fine partners occupy 32 to 63.
        if (name.number > 31)
            return 0;
        const long v = byte_of(n, 16383.0);
        out[0][0] = 0xB0;
        out[0][1] = (unsigned char)name.number;
        out[0][2] = (unsigned char)((v >> 7) & 0x7F);
        out[1][0] = 0xB0;
        out[1][1] = (unsigned char)(name.number + 32);
        out[1][2] = (unsigned char)(v & 0x7F);
        return 2;
    }
    }
}

long parameter_map_feedback_status(long status, t_atom_long channel, t_atom_long portoffset)
{
    if (status < 0x80 || status > 0xE0 || (status & 0x0F) != 0)
        return -1;
    // The offset is taken off to leave a channel of 0..15 that fits the low nibble: 0xB0 with
    // channel 18 and offset 16 gives 0xB2. Negative inputs are refused first, so the subtraction
    // cannot overflow.
    if (channel < 0 || portoffset < 0 || channel < portoffset || channel - portoffset > 15)
        return -1;
    return status | (long)(channel - portoffset);
}
