/*
** Parameter values: the three forms of a value (the linear value the record stores, the owner's real value
** shaped by the exponent, the normalised value 0..1), clipping and stepping, the value text and the shorter
** edit string in each unit style, typed text back to a value, and note names (note 60 is C3).
** Invariants: a range of zero span normalises to 0 and steps nothing (no division by it); every conversion
** answers a value within lo..hi (never NaN) for a numeric type; texts are written within the size given and
** always terminated; a refused text leaves the caller's result and buffer as they were.
*/
#include "params/param_object.h"
#include "params/params_private.h"

#include "data/regex/plixpcre.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdarg>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The conversions rest on a few helpers: lo_of, hi_of and limit fix the range, and first_groups
// runs the patterns for typed text. A linear value goes through param_object_linear2real before it
// is written as text, while typed text is parsed into a number and its unit. The string_get and
// value_get functions at the end are the way in through the owner: they prefer a method of the
// owner and fall back on the converters here. The record is written in two places, linear_value
// when a value is set and the text buffer in owner_text.
const char *const NOTE_NAMES[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The index into both label tables is the unit style number itself, and the look-ups check it
// against PARAM_UNIT_NATIVE alone. A new style therefore needs an entry at the same position in
// both tables, or the later labels shift.
const char *const UNIT_LABELS[11] = {"Int", "Float", "Time", "Hertz", "deciBel", "%", "Pan", "Semitones", "MIDI",
                                     "Custom", "Native"};
const char *const UNIT_LONGLABELS[11] = {"Integer", "Floating-point", "Milliseconds", "Frequency (Hertz)",
                                         "Loudness (Decibels)", "Percent", "Stereo Pan", "Semitones",
                                         "Midi Note Names", "Custom", "Native (Type-based)"};

// One wording shared by the text and parsing functions, posted when a record's type is not
// numeric.
const char *const NATIVE_ERROR = "error in native unit style resolution";

/* Half away from zero, saturated to the long range (NaN gives 0). */
t_atom_long rounded(double v)
{
    // Adding half before truncating toward zero does the rounding: 2.5 becomes 3.0 and gives 3,
    // -2.5 becomes -3.0 and gives -3.
    return plix_trunc_to_long(v >= 0 ? v + 0.5 : v - 0.5);
}

/* Truncation toward zero to a 32-bit integer, saturated. */
double trunc32(double v)
{
    // Saturating twice keeps a huge typed number in range: the first step limits it to the long
    // range, the second to 32 bits. The fraction is dropped, so 3.9 gives 3 and -3.9 gives -3.
    const t_atom_long n = plix_trunc_to_long(v);
    return (double)(n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n);
}

using params_private::numeric;

// An Enum has no use for its minimum field: its values are item indices starting at 0.
double lo_of(const t_param_object *x)
{
    return x->type == PARAM_TYPE_ENUM ? 0.0 : x->minimum;
}

// The highest value of an Enum is its last index, so four items give 3. An empty Enum gives 0,
// which makes a zero span that the callers test for before dividing.
double hi_of(const t_param_object *x)
{
    if (x->type == PARAM_TYPE_ENUM)
        return x->enum_count > 0 ? (double)(x->enum_count - 1) : 0.0;
    return x->maximum;
}

/* Limits to lo..hi; NaN (and anything not above lo) gives lo. */
double limit(double v, double lo, double hi)
{
    // The test is written as a negation because a comparison with NaN is false: NaN takes this
    // branch and leaves as lo instead of passing through.
    if (!(v > lo))
        return lo;
    return v > hi ? hi : v;
}

// The format attribute lets the compiler check the arguments against the format string. The size
// must be above 0, since a negative one would turn into a huge size_t in the cast; the callers
// refuse such sizes first.
void put(char *buf, long size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
void put(char *buf, long size, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, (size_t)size, fmt, args);
    va_end(args);
}

// A record without an owner has nothing to post through, so the error is dropped silently and the
// caller still returns its failure code.
void native_error(t_param_object *x)
{
    if (x->owner)
        object_error(x->owner, "%s", NATIVE_ERROR);
}

/* The first match of pattern in text: the atoms of its groups (an atom array the caller frees with the
** results), or null. */
t_atomarray *first_groups(const char *pattern, const char *text, t_atomarray **results)
{
    *results = nullptr;
    // The expression object is made for this one call and freed straight after the match, before
    // the result is looked at, so no return path leaks it.
    t_plixpcre *re = plixpcre_new(pattern, nullptr);
    if (!re)
        return nullptr;
    t_atomarray *all = nullptr;
    const long err = plixpcre_execute(re, text, &all, nullptr);
    object_free(re);
    if (err != 0 || !all)
        return nullptr;
    *results = all;
    // The returned groups live inside the results array, so a caller reads the groups first and
    // frees the results afterwards, never the groups themselves. When there is no usable match,
    // results may still be set while null is returned, which is why callers free it on its own
    // condition.
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(all, &ac, &av);
    if (ac >= 2 && av[1].a_type == A_OBJ && av[1].a_w.w_obj)
        return (t_atomarray *)av[1].a_w.w_obj;
    return nullptr;
}

/* A group's atom as a number; false for the empty group. */
bool group_number(const atom *a, double *out)
{
    if (a->a_type == A_LONG) {
        *out = (double)a->a_w.w_long;
        return true;
    }
    if (a->a_type == A_FLOAT) {
        *out = a->a_w.w_float;
        return true;
    }
    // strtod also reads the infinity spelling, so the "-INF" that the value pattern lets through
    // becomes minus infinity here, and a later limit turns that into the low end.
    if (a->a_type == A_SYM && a->a_w.w_sym && a->a_w.w_sym->s_name[0]) {
        *out = std::strtod(a->a_w.w_sym->s_name, nullptr);
        return true;
    }
    return false;
}

// Turns a group back into characters whichever atom type the match gave it, so callers can compare
// note names and units as text. An atom of another type gives an empty string, the same as an
// empty group.
std::string group_text(const atom *a)
{
    char buf[64];
    if (a->a_type == A_SYM && a->a_w.w_sym)
        return a->a_w.w_sym->s_name;
    if (a->a_type == A_LONG) {
        std::snprintf(buf, sizeof buf, "%lld", (long long)a->a_w.w_long);
        return buf;
    }
    if (a->a_type == A_FLOAT) {
        std::snprintf(buf, sizeof buf, "%g", a->a_w.w_float);
        return buf;
    }
    return "";
}

// A long text is refused whole instead of cut, because a cut number would still parse, but as a
// different value. The longest text accepted has PARAM_TEXT_SIZE - 1 characters.
bool text_too_long(t_param_object *x, const char *text)
{
    if (std::strlen(text) < PARAM_TEXT_SIZE)
        return false;
    object_error(x ? x->owner : nullptr, "parameter value text longer than %d characters refused", PARAM_TEXT_SIZE - 1);
    return true;
}

} // namespace

extern "C" {

const char *param_unitstyle_label(long style)
{
    return style >= 0 && style <= PARAM_UNIT_NATIVE ? UNIT_LABELS[style] : nullptr;
}

const char *param_unitstyle_longlabel(long style)
{
    return style >= 0 && style <= PARAM_UNIT_NATIVE ? UNIT_LONGLABELS[style] : nullptr;
}

double param_object_parameter_do_mmin_get(t_param_object *x)
{
    return lo_of(x);
}

double param_object_parameter_do_mmax_get(t_param_object *x)
{
    return hi_of(x);
}

double param_object_clip_and_step(t_param_object *x, double value)
{
    // For a type without a range the value goes back untouched; the other conversions follow the
    // same rule, except for real2distance, which answers 0.
    if (!numeric(x))
        return value;
    const double lo = lo_of(x), hi = hi_of(x);
    // The comparison with 0 sends NaN to index 0, just as limit would send it to lo.
    if (x->type == PARAM_TYPE_ENUM)
        value = value > 0 ? (value < hi ? value : hi) : 0.0;
    else
        value = limit(value, lo, hi);
    const double span = hi - lo;
    // The steps count the positions including both ends, so the distance between them is span /
    // (steps - 1). With 0..100 and 5 steps the distance is 25, and 40 becomes 40 / 25 = 1.6,
    // rounds to 2 and gives 50. Fewer than two steps would divide by zero or less, and are taken
    // as no stepping.
    if (x->steps >= 2 && span > 0) {
        const double step = span / (double)(x->steps - 1);
        // Limiting again catches a last step that lands a hair above hi through floating-point
        // error.
        value = limit(lo + step * (double)rounded((value - lo) / step), lo, hi);
    }
    return value;
}

double param_object_parameter_do_tarvixval_set(t_param_object *x, double value)
{
    if (!numeric(x))
        return value;
    // Stepping comes before rounding, so an Int whose step is fractional still ends on a whole
    // number. The returned value is what was stored, which may differ from the one passed in.
    double v = param_object_clip_and_step(x, value);
    if (x->type != PARAM_TYPE_FLOAT)
        v = (double)rounded(v);
    x->linear_value = v;
    return v;
}

double param_object_linear2real(t_param_object *x, double linear)
{
    if (!numeric(x))
        return linear;
    const double lo = lo_of(x), hi = hi_of(x), span = hi - lo;
    const double in = limit(linear, lo, hi);
    // An exponent of 1 skips pow, so a linear parameter gets its value back without rounding
    // noise. The zero-span test guards the division below.
    if (x->exponent == 1.0 || !(span > 0))
        return in;
    // The curve is applied to the position within the range, not to the value: for 0..100 with
    // exponent 2, linear 50 is position 0.5, which squares to 0.25 and gives 25.
    return limit(lo + span * std::pow((in - lo) / span, x->exponent), lo, hi);
}

double param_object_real2linear(t_param_object *x, double real)
{
    if (!numeric(x))
        return real;
    const double lo = lo_of(x), hi = hi_of(x), span = hi - lo;
    const double in = limit(real, lo, hi);
    if (x->exponent == 1.0 || !(span > 0))
        return in;
    // The inverse of linear2real, using the reciprocal exponent: for 0..100 with exponent 2, real
    // 25 is position 0.25, whose square root is 0.5, giving 50 again.
    return limit(lo + span * std::pow((in - lo) / span, 1.0 / x->exponent), lo, hi);
}

double param_object_real2distance(t_param_object *x, double real)
{
    if (!numeric(x))
        return 0;
    const double lo = lo_of(x), hi = hi_of(x), span = hi - lo;
    if (!(span > 0))
        return 0;
    // The normalised value follows the linear form, so the exponent is undone first: for 0..100
    // with exponent 2, real 25 gives linear 50 and the answer 0.5.
    const double lin = param_object_real2linear(x, limit(real, lo, hi));
    return limit((lin - lo) / span, 0.0, 1.0);
}

double param_object_distance2real(t_param_object *x, double normalised)
{
    if (!numeric(x))
        return normalised;
    const double lo = lo_of(x), hi = hi_of(x);
    const double v = limit(normalised, 0.0, 1.0);
    // The distance is a place on the linear scale and is shaped afterwards, mirroring
    // real2distance: 0.5 on 0..100 with exponent 2 is linear 50 and real 25. Int and Enum results
    // are then rounded to whole values.
    double real = param_object_linear2real(x, lo + (hi - lo) * v);
    if (x->type != PARAM_TYPE_FLOAT)
        real = (double)rounded(real);
    return real;
}

/* ---- note names */

void param_object_parameter_num2note(long note, char *buf, long size)
{
    if (!buf || size <= 0)
        return;
    // Note 60 is 60 / 12 - 2 = 3 with remainder 0, hence "C3"; note 61 gives "C#3" and note 0
    // gives "C-2".
    const long octave = note / 12 - 2;
    put(buf, size, "%s%ld", NOTE_NAMES[std::labs(note % 12)], octave);
}

// Notes outside 0..127 become "-" or "+" instead of a name. The test comes before the raise, so a
// raised 127 is still named, as note 139.
void param_object_parameter_cnote2str(long note, char *buf, long size, long raise)
{
    if (!buf || size <= 0)
        return;
    if (note < 0)
        put(buf, size, "-");
    else if (note >= 128)
        put(buf, size, "+");
    else
        param_object_parameter_num2note(raise ? note + 12 : note, buf, size);
}

long param_object_parameter_note2num(const char *text)
{
    if (!text || std::strlen(text) >= PARAM_TEXT_SIZE)
        return -1;
    t_atomarray *results = nullptr;
    // The first group takes a note letter with an optional sharp, or a bare number; the second
    // takes an optional sign and one digit for the octave, and may be empty.
    t_atomarray *groups = first_groups("([0-9]*[A-G,a-g]?#?) *([\\+|-]?\\d|)", text, &results);
    long answer = -1;
    if (groups) {
        long gc = 0;
        atom *gv = nullptr;
        atomarray_getatoms(groups, &gc, &gv);
        bool found = false;
        t_atom_long note = 0;
        if (gc >= 1) {
            if (gv[0].a_type == A_LONG || gv[0].a_type == A_FLOAT) {
                // A bare number such as 60 is already the note number, so the 24 that names start
                // from is not added.
                note = plix_trunc_to_long(gv[0].a_type == A_LONG ? (double)gv[0].a_w.w_long : gv[0].a_w.w_float);
                found = true;
            } else {
                std::string name = group_text(&gv[0]).substr(0, 2);
                for (char &c : name)
                    c = (char)std::toupper((unsigned char)c);
                for (int i = 0; i < 12; ++i) {
                    if (name == NOTE_NAMES[i]) {
                        // Names count from octave 0, whose C is note 24: "c#3" is raised to "C#",
                        // index 1, so 25, and the octave below adds 36 to make 61. That matches
                        // what num2note writes for 61.
                        note = i + 24;
                        found = true;
                        break;
                    }
                }
            }
        }
        if (found) {
            double octave = 0;
            // An empty octave group leaves the note in octave 0, so "C" alone is 24. A signed
            // octave works the same way: "C-2" is 24 - 24 = 0.
            if (gc >= 2 && group_number(&gv[1], &octave))
                note += 12 * plix_trunc_to_long(octave);
            answer = (long)note;
        }
    }
    if (results)
        object_free(results);
    return answer;
}

/* ---- typed text */

t_plixerr param_object_get_value_and_unit(const char *text, double *number, char *unit)
{
    if (!text || !number || !unit || std::strlen(text) >= PARAM_TEXT_SIZE)
        return -1;
    // The text is raised to upper case because the pattern knows its units in that form; callers
    // must compare the unit with "KHZ" or "S", not with "kHz" or "s".
    std::string upper(text);
    for (char &c : upper)
        c = (char)std::toupper((unsigned char)c);
    t_atomarray *results = nullptr;
    t_atomarray *groups =
        first_groups("([-+]?[0-9]*\\.?[0-9]+|-INF|) *(ST|HZ|KHZ|DB|S|MS|%|L|R|)", upper.c_str(), &results);
    t_plixerr err = -1;
    if (groups) {
        long gc = 0;
        atom *gv = nullptr;
        atomarray_getatoms(groups, &gc, &gv);
        double n = 0;
        // The number group may match nothing, so finding a match does not prove there was a
        // number. group_number tells the two apart, and the caller's number and unit are written
        // after that test alone.
        if (gc >= 1 && group_number(&gv[0], &n)) {
            *number = n;
            const std::string u = gc >= 2 ? group_text(&gv[1]) : std::string();
            // The caller's unit buffer must hold 4 characters: the longest unit is "KHZ" plus its
            // terminator.
            std::snprintf(unit, 4, "%s", u.c_str());
            err = 0;
        }
    }
    if (results)
        object_free(results);
    return err;
}

t_plixerr param_object_parameter_stringtovalue(t_param_object *x, double *result, const char *text)
{
    if (!x || !result || !text || text_too_long(x, text))
        return -1;
    // An Enum is matched before any unit style is considered, and the item's name must agree
    // exactly, including case and blanks.
    if (x->type == PARAM_TYPE_ENUM) {
        for (long i = 0; i < x->enum_count; ++i) {
            if (x->enum_items[i].a_type == A_SYM && std::strcmp(x->enum_items[i].a_w.w_sym->s_name, text) == 0) {
                *result = (double)i;
                return 0;
            }
        }
        *result = -1;
        // By now the result already holds -1, so param_object_parameter_value_get answers -1 for
        // an unknown item when it falls back on this function, where other refused texts leave its
        // 0.
        object_error(x->owner, "\"%s\" is none of the parameter's items", text);
        return -1;
    }
    if (!numeric(x)) {
        native_error(x);
        return -1;
    }
    if (x->unitstyle < 0 || x->unitstyle > PARAM_UNIT_NATIVE)
        return -1;
    if (x->unitstyle == PARAM_UNIT_MIDI) {
        // note2num answers -1 for a text it cannot read, and any note below 0 is refused here
        // along with it.
        const long note = param_object_parameter_note2num(text);
        if (note < 0) {
            object_error(x->owner, "\"%s\" is not a note name", text);
            return -1;
        }
        *result = (double)note;
        return 0;
    }
    // Pan's centre has no number.
    if (x->unitstyle == PARAM_UNIT_PAN) {
        std::string t(text);
        // An all-blank text makes both searches give npos: the first erase then empties the
        // string, and npos + 1 wraps to 0, so the second erases nothing from it.
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        if (t == "C" || t == "c") {
            *result = 0;
            return 0;
        }
    }
    double n = 0;
    char unit[4] = "";
    if (param_object_get_value_and_unit(text, &n, unit) != 0) {
        object_error(x->owner, "\"%s\" is not a value", text);
        return -1;
    }
    // Units scale the number back to the style's base: "1.5 s" under Time gives 1500 and "2.5 kHz"
    // under Hertz gives 2500, while a text without a unit is taken as milliseconds or hertz
    // already.
    switch (x->unitstyle) {
    case PARAM_UNIT_NATIVE:
    case PARAM_UNIT_CUSTOM:
    case PARAM_UNIT_INT:
        *result = (x->unitstyle == PARAM_UNIT_INT || x->type == PARAM_TYPE_INT) ? trunc32(n) : n;
        break;
    case PARAM_UNIT_TIME:
        *result = std::strcmp(unit, "S") == 0 ? n * 1000 : n;
        break;
    case PARAM_UNIT_HERTZ:
        *result = std::strcmp(unit, "KHZ") == 0 ? n * 1000 : n;
        break;
    // The letter decides the side and the sign of the number is ignored with it, so "30L" and
    // "-30L" both give -30 and "-30R" gives 30. Without a letter the sign counts.
    case PARAM_UNIT_PAN:
        if (std::strcmp(unit, "L") == 0)
            *result = -(double)plix_trunc_to_long(std::fabs(n) + 0.5);
        else if (std::strcmp(unit, "R") == 0)
            *result = std::fabs(n);
        else
            *result = n;
        break;
    default:
        *result = n;
        break;
    }
    return 0;
}

t_plixerr param_object_parameter_editstringtovalue(t_param_object *x, double *result, const char *text)
{
    if (!x || !result || !text || text_too_long(x, text))
        return -1;
    double d = 0;
    int used = 0;
    // %n stores how far the scan got but does not add to the returned count, so success is still
    // 1. The text must be used up: "12 " passes, while "12x" stops at the x and is refused.
    if (std::sscanf(text, " %lf %n", &d, &used) != 1 || text[used] != '\0') {
        object_error(x->owner, "\"%s\" is not a number", text);
        return -1;
    }
    // The typed number is a real value and the result is a linear one, limited to the range on the
    // way. Typing 25 for 0..100 with exponent 2 gives 50.
    double lin = param_object_real2linear(x, d);
    if (x->type == PARAM_TYPE_INT || x->type == PARAM_TYPE_ENUM)
        lin = (double)rounded(lin);
    *result = lin;
    return 0;
}

/* ---- value texts */

t_plixerr param_object_parameter_valuetostring(t_param_object *x, char *buf, long size, double linear)
{
    if (!x || !buf || size <= 0 || x->unitstyle < 0 || x->unitstyle > PARAM_UNIT_NATIVE)
        return -1;
    const double r = param_object_linear2real(x, linear);
    if (x->type == PARAM_TYPE_ENUM) {
        const t_atom_long i = rounded(r);
        const char *item = "";
        // An index without a symbol item writes an empty string and still counts as success.
        if (i >= 0 && i < x->enum_count && x->enum_items[i].a_type == A_SYM)
            item = x->enum_items[i].a_w.w_sym->s_name;
        put(buf, size, "%s", item);
        return 0;
    }
    if (!numeric(x)) {
        native_error(x);
        return -1;
    }
    const bool is_int = x->type == PARAM_TYPE_INT;
    // Custom first gets the plain Native text, which custom_units then reworks at the end; without
    // a units text that plain text is the answer.
    const long style = x->unitstyle == PARAM_UNIT_CUSTOM ? PARAM_UNIT_NATIVE : x->unitstyle;
    const double a = std::fabs(r);
    switch (style) {
    case PARAM_UNIT_NATIVE:
        if (is_int)
            put(buf, size, "%lld", (long long)rounded(r));
        else
            put(buf, size, "%.2f", r);
        break;
    case PARAM_UNIT_INT: put(buf, size, "%lld", (long long)rounded(r)); break;
    case PARAM_UNIT_FLOAT: put(buf, size, "%.2f", r); break;
    case PARAM_UNIT_TIME:
        // Decimals shrink as the number grows, and from 1000 on the unit changes: 9.5 gives "9.50
        // ms", 1500 gives "1.50 s" and 12000 gives "12.0 s". Negative values fall into this first
        // branch.
        if (r < 10)
            put(buf, size, "%.2f ms", r);
        else if (r < 100)
            put(buf, size, "%.1f ms", r);
        else if (r < 1000)
            put(buf, size, "%.0f ms", r);
        else if (r < 10000)
            put(buf, size, "%.2f s", r / 1000);
        else
            put(buf, size, "%.1f s", r / 1000);
        break;
    case PARAM_UNIT_HERTZ:
        if (r < 10)
            put(buf, size, "%.2f Hz", r);
        else if (r < 100)
            put(buf, size, "%.1f Hz", r);
        else if (r < 1000)
            put(buf, size, "%.0f Hz", r);
        else if (r < 10000)
            put(buf, size, "%.2f kHz", r / 1000);
        else
            put(buf, size, "%.1f kHz", r / 1000);
        break;
    case PARAM_UNIT_DECIBEL:
        // Sizes below 10 keep one decimal, on either side of zero. The floor belongs to the last
        // branch, so -69 gives "-69 dB" and -70 gives "-inf dB".
        if (a < 10)
            put(buf, size, "%.1f dB", r);
        else if (r > -70)
            put(buf, size, "%.0f dB", r);
        else
            put(buf, size, "-inf dB");
        break;
    case PARAM_UNIT_PERCENT:
        if (is_int)
            put(buf, size, "%lld %%", (long long)plix_trunc_to_long(r));
        else if (a < 10)
            put(buf, size, "%.2f %%", r);
        else if (a < 100)
            put(buf, size, "%.1f %%", r);
        else
            put(buf, size, "%.0f %%", r);
        break;
    case PARAM_UNIT_PAN: {
        // The centre is decided on the rounded size, so -0.3 shows "C" instead of "0L", and -12.6
        // shows "13L".
        const t_atom_long n = plix_trunc_to_long(a + 0.5);
        if (n == 0)
            put(buf, size, "C");
        else if (r < 0)
            put(buf, size, "%lldL", (long long)n);
        else
            put(buf, size, "%lldR", (long long)plix_trunc_to_long(r + 0.5));
        break;
    }
    case PARAM_UNIT_SEMITONES:
        if (r < 0)
            put(buf, size, "%lld st", (long long)plix_trunc_to_long(r - 0.5));
        else if (r != 0)
            put(buf, size, "+%lld st", (long long)plix_trunc_to_long(r + 0.5));
        else
            put(buf, size, "0 st");
        break;
    case PARAM_UNIT_MIDI: {
        const t_atom_long n = rounded(r);
        // Clamping to -1..128 before the cast to long keeps a huge value from wrapping, and leaves
        // both ends just outside the note range so that cnote2str writes "-" or "+".
        param_object_parameter_cnote2str(n < -1 ? -1 : n > 128 ? 128 : (long)n, buf, size, 0);
        break;
    }
    default: return -1;
    }
    if (x->unitstyle == PARAM_UNIT_CUSTOM && x->units && x->units->s_name[0])
        params_private::custom_units(x, buf, size, r);
    return 0;
}

t_plixerr param_object_parameter_valuetoeditstring(t_param_object *x, char *buf, long size, double linear)
{
    if (!x || !buf || size <= 0 || x->unitstyle < 0 || x->unitstyle > PARAM_UNIT_NATIVE)
        return -1;
    const double r = param_object_linear2real(x, linear);
    if (x->type == PARAM_TYPE_ENUM) {
        // The edit string of an Enum is the item's index, not its name, because editstringtovalue
        // reads a number back.
        put(buf, size, "%lld", (long long)rounded(r));
        return 0;
    }
    if (!numeric(x)) {
        native_error(x);
        return -1;
    }
    const double a = std::fabs(r);
    switch (x->unitstyle) {
    case PARAM_UNIT_NATIVE:
    case PARAM_UNIT_CUSTOM:
        if (x->type == PARAM_TYPE_INT)
            put(buf, size, "%lld", (long long)rounded(r));
        else
            put(buf, size, "%.2f", r);
        break;
    case PARAM_UNIT_INT:
    case PARAM_UNIT_PAN:
    case PARAM_UNIT_SEMITONES:
    case PARAM_UNIT_MIDI: put(buf, size, "%lld", (long long)rounded(r)); break;
    case PARAM_UNIT_FLOAT: put(buf, size, "%.2f", r); break;
    case PARAM_UNIT_TIME:
    case PARAM_UNIT_HERTZ:
        // Neither a unit nor the change to seconds or kilohertz is applied here, so 1500 stays
        // "1500" and can be read back without a factor.
        if (r < 10)
            put(buf, size, "%.2f", r);
        else if (r < 100)
            put(buf, size, "%.1f", r);
        else
            put(buf, size, "%lld", (long long)rounded(r));
        break;
    case PARAM_UNIT_DECIBEL:
        // The floor is written as the number -140, since the edit string has to remain something
        // that parses as a plain number.
        if (a < 10)
            put(buf, size, "%.1f", r);
        else if (r > -70)
            put(buf, size, "%lld", (long long)rounded(r));
        else
            put(buf, size, "-140");
        break;
    case PARAM_UNIT_PERCENT:
        if (x->type == PARAM_TYPE_INT)
            put(buf, size, "%lld", (long long)plix_trunc_to_long(r));
        else if (a < 10)
            put(buf, size, "%.2f", r);
        else if (a < 100)
            put(buf, size, "%.1f", r);
        else
            put(buf, size, "%lld", (long long)rounded(r));
        break;
    default: return -1;
    }
    return 0;
}

/* ---- through the owner */

namespace {

/* The text of a value through the owner's `selector` when it has one, else through `fallback`: into x's own
   buffer, or a new one handed to the caller through *text. Always terminated; "" when no buffer could be
   had. */
const char *owner_text(t_param_object *x, char **text, double linear, const char *selector,
                       t_plixerr (*fallback)(t_param_object *, char *, long, double))
{
    char *buf = x->text;
    // Without a text pointer the answer lives in the record's own buffer and is overwritten by the
    // next such call. With one, the caller receives a fresh buffer of PARAM_TEXT_SIZE and has to
    // release it.
    if (text) {
        buf = (char *)sysmem_newptrclear(PARAM_TEXT_SIZE);
        *text = buf;
        if (!buf)
            return "";
    }
    // Emptying the buffer first means that a converter which refuses the value leaves "" and not
    // the previous text.
    buf[0] = '\0';
    if (!x->owner)
        return buf;
    if (method m = params_private::owner_method(x, selector))
        params_private::as_fn<t_plixerr (*)(object *, char *, long, double)>(m)(x->owner, buf, PARAM_TEXT_SIZE, linear);
    else
        fallback(x, buf, PARAM_TEXT_SIZE, linear);
    // The owner's method writes the buffer by its own rules, so termination is enforced here
    // whatever it did.
    buf[PARAM_TEXT_SIZE - 1] = '\0';
    return buf;
}

}  // namespace

const char *param_object_parameter_string_get(t_param_object *x, char **text, double linear)
{
    return owner_text(x, text, linear, "valuetostring", param_object_parameter_valuetostring);
}

const char *param_object_parameter_editstring_get(t_param_object *x, char **text, double linear)
{
    return owner_text(x, text, linear, "valuetoeditstring", param_object_parameter_valuetoeditstring);
}

double param_object_parameter_value_get(t_param_object *x, const char *text)
{
    // The converters' error codes are dropped, so this starting 0 is the answer when a converter
    // fails without writing a result.
    double result = 0;
    if (!x || !x->owner || !text)
        return 0;
    if (method m = params_private::owner_method(x, "stringtovalue"))
        params_private::as_fn<t_plixerr (*)(object *, double *, const char *)>(m)(x->owner, &result, text);
    else
        param_object_parameter_stringtovalue(x, &result, text);
    return result;
}

double param_object_parameter_value_get_editstring(t_param_object *x, const char *text)
{
    double result = 0;
    if (!x || !x->owner || !text)
        return 0;
    // The owner's method is given the same arguments as the built-in parser and replaces it
    // entirely; there is no second try when it fails.
    if (method m = params_private::owner_method(x, "editstringtovalue"))
        params_private::as_fn<t_plixerr (*)(object *, double *, const char *)>(m)(x->owner, &result, text);
    else
        param_object_parameter_editstringtovalue(x, &result, text);
    return result;
}

} // extern "C"
