// Parameter values through the real record: clipping and stepping, shaping and normalising (a zero span
// stays a number), the value text and edit string in every unit style, typed text back to a value (with
// units and note names), every style's round trip, Custom units through the formatter, and refused texts.
#include <gtest/gtest.h>

#include "postcapture.h"
#include "params/param_owner_helper.h"

#include "kernel/memory/sysmem.h"
#include "params/param_object.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Checks parameter records by building a ParamFixtureRecord for a type, range and unit style,
// calling the param_object functions on it and comparing with tables of expected values. The two
// text helpers fold error code and buffer into one string, so a single comparison shows whether a
// call failed and whether it wrote anything. Variables that receive results start at a value the
// case does not expect, which makes an untouched result visible. Where a refusal's message
// matters, the calls run between post_capture_begin and post_capture_end, and the collected text
// is searched.
std::string param_values_text_of(t_param_object *p, double linear)
{
    char buf[PARAM_TEXT_SIZE] = "<untouched>";
    if (param_object_parameter_valuetostring(p, buf, sizeof buf, linear) != 0)
        return std::string("<failed>") + buf;
    return buf;
}

// The edit string is the bare number without its unit: 2500 in the Time style reads "2.50 s" as
// value text but "2500" here.
std::string edit_of(t_param_object *p, double linear)
{
    // The marker survives if the call leaves the buffer alone, and then shows in the compared
    // string.
    char buf[PARAM_TEXT_SIZE] = "<untouched>";
    if (param_object_parameter_valuetoeditstring(p, buf, sizeof buf, linear) != 0)
        return std::string("<failed>") + buf;
    return buf;
}

// Three steps over 0 to 10 lie 5 apart, at 0, 5 and 10: 7.4 is 1.48 steps and goes to 5, 7.5 is
// 1.5 steps and goes to 10. A single step leaves 7.4 as it is. NaN becomes the minimum. An Enum of
// four items runs from 0 to 3, so 9 is stored as 3.
TEST(ParamValues, ClipAndStepStoreWithinTheRangeAndOnItsSteps)
{
    struct Case {
        long type;
        const char *setup;  // extra attribute, or null
        double in, stored;
    } cases[] = {
        {PARAM_TYPE_FLOAT, "parameter_steps 3", 7.4, 5},
        {PARAM_TYPE_FLOAT, "parameter_steps 3", 7.5, 10},
        {PARAM_TYPE_FLOAT, "parameter_steps 3", -1, 0},
        {PARAM_TYPE_FLOAT, "parameter_steps 3", 2.4, 0},
        {PARAM_TYPE_FLOAT, "parameter_steps 1", 7.4, 7.4},
        {PARAM_TYPE_FLOAT, nullptr, 11, 10},
        {PARAM_TYPE_FLOAT, nullptr, NAN, 0},
        {PARAM_TYPE_INT, nullptr, 3.5, 4},
        {PARAM_TYPE_INT, nullptr, 3.4, 3},
        {PARAM_TYPE_ENUM, "parameter_enum a b c d", 2.5, 3},
        {PARAM_TYPE_ENUM, "parameter_enum a b c d", -0.2, 0},
        {PARAM_TYPE_ENUM, "parameter_enum a b c d", 9, 3},
        {PARAM_TYPE_ENUM, "parameter_enum a b c d", NAN, 0},
    };
    for (const Case &c : cases) {
        // A fresh record for each row keeps steps and items from carrying over to the next. The
        // range 0 to 10 reaches only the Float and Int rows.
        ParamFixtureRecord r(c.type, 0, 10, PARAM_UNIT_NATIVE);
        ASSERT_NE(r.p, nullptr);
        if (c.setup) {
            ASSERT_EQ(param_set(r.p, c.setup), 0) << c.setup;
        }
        const double got = param_object_parameter_do_tarvixval_set(r.p, c.in);
        EXPECT_DOUBLE_EQ(got, c.stored) << c.type << " " << (c.setup ? c.setup : "") << " " << c.in;
        // The returned value and the stored one must agree; a caller may use either.
        EXPECT_DOUBLE_EQ(r.p->linear_value, c.stored);
    }
}

TEST(ParamValues, BlobAndFileStoreNothingAndHaveNoRange)
{
    for (long type : {PARAM_TYPE_BLOB, PARAM_TYPE_FILE}) {
        ParamFixtureRecord r(type, 0, 10, PARAM_UNIT_NATIVE);
        ASSERT_NE(r.p, nullptr);
        // A known start value, so that a stored 500 would show.
        r.p->linear_value = 0;
        // The input is handed back as it came: 500 and -7 are neither clipped nor stored.
        EXPECT_DOUBLE_EQ(param_object_parameter_do_tarvixval_set(r.p, 500), 500);
        EXPECT_DOUBLE_EQ(r.p->linear_value, 0);
        EXPECT_DOUBLE_EQ(param_object_clip_and_step(r.p, -7), -7);
    }
}

TEST(ParamValues, ExponentShapesTheRealValueBothWays)
{
    ParamFixtureRecord r(PARAM_TYPE_FLOAT, 0, 100, PARAM_UNIT_NATIVE);
    ASSERT_NE(r.p, nullptr);
    ASSERT_EQ(param_set(r.p, "parameter_exponent 2"), 0);
    EXPECT_DOUBLE_EQ(param_object_linear2real(r.p, 50), 25);
    EXPECT_DOUBLE_EQ(param_object_real2linear(r.p, 25), 50);
    EXPECT_DOUBLE_EQ(param_object_real2distance(r.p, 25), 0.5);
    EXPECT_DOUBLE_EQ(param_object_distance2real(r.p, 0.5), 25);
    // Outside the range first limits.
    EXPECT_DOUBLE_EQ(param_object_linear2real(r.p, 200), 100);
    EXPECT_DOUBLE_EQ(param_object_real2distance(r.p, -5), 0);
    EXPECT_DOUBLE_EQ(param_object_distance2real(r.p, 2), 100);
    // 0.125 is exact in binary, so d reaches 1.0 exactly and both ends are tested. The power and
    // its root are not exact, hence the tolerance.
    for (double d = 0; d <= 1.0; d += 0.125)
        EXPECT_NEAR(param_object_real2distance(r.p, param_object_distance2real(r.p, d)), d, 1e-12) << d;
}

// Over 0 to 10, 0.34 gives 3.4 and rounds to 3, while 0.35 gives 3.5 and rounds to 4. Three items
// span 0 to 2, so 0.74 gives 1.48 and item 1, 0.76 gives 1.52 and item 2.
TEST(ParamValues, IntAndEnumNormalisedValuesComeBackRounded)
{
    ParamFixtureRecord r(PARAM_TYPE_INT, 0, 10, PARAM_UNIT_NATIVE);
    ASSERT_NE(r.p, nullptr);
    EXPECT_DOUBLE_EQ(param_object_distance2real(r.p, 0.34), 3);
    EXPECT_DOUBLE_EQ(param_object_distance2real(r.p, 0.35), 4);
    ParamFixtureRecord e(PARAM_TYPE_ENUM, 0, 0, PARAM_UNIT_NATIVE);
    ASSERT_EQ(param_set(e.p, "parameter_enum a b c"), 0);
    EXPECT_DOUBLE_EQ(param_object_distance2real(e.p, 0.74), 1);
    EXPECT_DOUBLE_EQ(param_object_distance2real(e.p, 0.76), 2);
    EXPECT_DOUBLE_EQ(param_object_real2distance(e.p, 1), 0.5);
}

// A range of no width (minimum = maximum, or an Enum of one item) is a number everywhere, never NaN.
TEST(ParamValues, AZeroSpanNormalisesToZeroAndStepsNothing)
{
    // Steps and exponent are set as well, so that step spacing and shaping both meet the zero
    // width; a plain division by the span would be 0/0 here.
    ParamFixtureRecord f(PARAM_TYPE_FLOAT, 5, 5, PARAM_UNIT_NATIVE);
    ASSERT_NE(f.p, nullptr);
    ASSERT_EQ(param_set(f.p, "parameter_steps 4"), 0);
    ASSERT_EQ(param_set(f.p, "parameter_exponent 3"), 0);
    ParamFixtureRecord e(PARAM_TYPE_ENUM, 0, 0, PARAM_UNIT_NATIVE);
    ASSERT_EQ(param_set(e.p, "parameter_enum only"), 0);
    ASSERT_EQ(param_set(e.p, "parameter_steps 4"), 0);
    for (t_param_object *p : {f.p, e.p}) {
        // The minimum is 5 for the Float and 0 for the one-item Enum; all later expectations are
        // relative to it.
        const double lo = param_object_parameter_do_mmin_get(p);
        EXPECT_EQ(param_object_real2distance(p, lo), 0);
        // A value above the range is limited first, so it also lands on distance 0.
        EXPECT_EQ(param_object_real2distance(p, lo + 3), 0);
        EXPECT_EQ(param_object_distance2real(p, 0.7), lo);
        EXPECT_EQ(param_object_linear2real(p, lo), lo);
        EXPECT_EQ(param_object_real2linear(p, lo), lo);
        EXPECT_EQ(param_object_parameter_do_tarvixval_set(p, lo + 1), lo);
        // NaN equals nothing, itself included, so the exact comparisons above would fail on it
        // too.
        EXPECT_FALSE(std::isnan(param_object_clip_and_step(p, lo)));
    }
}

struct TextCase {
    long type, style;
    double lo, hi, value;
    // text is the full display with its unit, edit the string offered for editing.
    const char *text, *edit;
};

// Time and Hertz show fewer decimals as the value grows: 5.00, 50.0, 150. From the thousands on,
// the text changes to s or kHz, but the edit string stays in the base unit, so 2500 is "2.50 s"
// and "2500". The choice follows the signed value, not its size, which is why -50 keeps two
// decimals.
TEST(ParamValues, ValueTextsAndEditStringsInEveryUnitStyle)
{
    // Whole-number styles round halves away from zero: -2.5 semitones is "-3 st", -3.5 is "-4".
    // Pan rounds before it picks a side, so -0.4 is "C". The plus sign of "+4 st" and the letters
    // of "12L" stay out of the edit string. At -70 dB the text is "-inf dB" and the edit string
    // "-140". Note numbers past either end print as "+" or "-".
    const TextCase cases[] = {
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 0, 100000, 5, "5.00 ms", "5.00"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 0, 100000, 50, "50.0 ms", "50.0"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 0, 100000, 150, "150 ms", "150"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 0, 100000, 2500, "2.50 s", "2500"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 0, 100000, 12000, "12.0 s", "12000"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, -100, 100, -50, "-50.00 ms", "-50.00"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HERTZ, 0, 20000, 5, "5.00 Hz", "5.00"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HERTZ, 0, 20000, 440, "440 Hz", "440"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HERTZ, 0, 20000, 1500, "1.50 kHz", "1500"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HERTZ, 0, 20000, 15000, "15.0 kHz", "15000"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DECIBEL, -100, 10, -3.2, "-3.2 dB", "-3.2"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DECIBEL, -100, 10, -20, "-20 dB", "-20"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DECIBEL, -100, 10, -70, "-inf dB", "-140"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PERCENT, 0, 200, 5, "5.00 %", "5.00"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PERCENT, 0, 200, 50, "50.0 %", "50.0"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PERCENT, 0, 200, 150, "150 %", "150"},
        {PARAM_TYPE_INT, PARAM_UNIT_PERCENT, 0, 200, 42, "42 %", "42"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -50, 50, -0.4, "C", "0"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -50, 50, -12, "12L", "-12"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -50, 50, 12.6, "13R", "13"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_SEMITONES, -48, 48, -2.5, "-3 st", "-3"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_SEMITONES, -48, 48, 0, "0 st", "0"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_SEMITONES, -48, 48, 4, "+4 st", "4"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, -1, 128, 60, "C3", "60"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, -1, 128, 0, "C-2", "0"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, -1, 128, 127, "G8", "127"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, -1, 128, 128, "+", "128"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, -1, 128, -1, "-", "-1"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_INT, 0, 10, 3.6, "4", "4"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_INT, -10, 10, -3.5, "-4", "-4"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_FLOAT, 0, 10, 1.234, "1.23", "1.23"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_NATIVE, 0, 10, 1.236, "1.24", "1.24"},
        {PARAM_TYPE_INT, PARAM_UNIT_NATIVE, 0, 10, 7, "7", "7"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_CUSTOM, 0, 10, 1.5, "1.50", "1.50"},
    };
    for (const TextCase &c : cases) {
        ParamFixtureRecord r(c.type, c.lo, c.hi, c.style);
        ASSERT_NE(r.p, nullptr);
        EXPECT_EQ(param_values_text_of(r.p, c.value), c.text) << "style " << c.style << " value " << c.value;
        EXPECT_EQ(edit_of(r.p, c.value), c.edit) << "style " << c.style << " value " << c.value;
    }
}

// The Hertz style must have no effect here. The value is rounded to an item, 1.4 to "medium",
// while the edit string gives the item's index.
TEST(ParamValues, EnumTextsAreTheItemsWhateverTheUnitStyle)
{
    ParamFixtureRecord r(PARAM_TYPE_ENUM, 0, 0, PARAM_UNIT_HERTZ);
    ASSERT_EQ(param_set(r.p, "parameter_enum slow medium fast"), 0);
    EXPECT_EQ(param_values_text_of(r.p, 0), "slow");
    EXPECT_EQ(param_values_text_of(r.p, 1.4), "medium");
    EXPECT_EQ(param_values_text_of(r.p, 2), "fast");
    EXPECT_EQ(edit_of(r.p, 2), "2");
}

TEST(ParamValues, BlobAndFileHaveNoNumericTextAndSaySo)
{
    for (long type : {PARAM_TYPE_BLOB, PARAM_TYPE_FILE}) {
        ParamFixtureRecord r(type, 0, 0, PARAM_UNIT_NATIVE);
        ASSERT_NE(r.p, nullptr);
        post_capture_begin();
        // Both markers together mean the call failed and wrote nothing into the buffer.
        EXPECT_EQ(param_values_text_of(r.p, 1), "<failed><untouched>");
        EXPECT_EQ(edit_of(r.p, 1), "<failed><untouched>");
        double v = 99;
        EXPECT_NE(param_object_parameter_stringtovalue(r.p, &v, "3"), 0);
        EXPECT_EQ(v, 99);
        // One capture spans all three calls, so the search below is met by a message from any of
        // them.
        const std::string posted = post_capture_end();
        EXPECT_NE(posted.find("error in native unit style resolution"), std::string::npos) << posted;
    }
}

// The unit scales the number: "2 s" is 2000 ms, "1.5 khz" is 1500 Hz, in either letter case. In
// Pan the letter decides the sign, so "-7 R" is 7, while a bare "-3" keeps its own. Whole-number
// styles cut typed decimals toward zero, 3.9 to 3 and -3.9 to -3, although the display rounds.
// "A-1" is (-1 + 2) * 12 + 9 = 21.
TEST(ParamValues, TypedTextWithUnitsBecomesARealValue)
{
    struct Case {
        long type, style;
        double lo, hi;
        const char *text;
        double value;
    } cases[] = {
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 0, 100000, "2 s", 2000},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 0, 100000, "150 ms", 150},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 0, 100000, "2.5", 2.5},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HERTZ, 0, 20000, "1.5 khz", 1500},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HERTZ, 0, 20000, "440 Hz", 440},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -50, 50, "12 L", -12},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -50, 50, "12.4 l", -12},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -50, 50, "7R", 7},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -50, 50, "-7 R", 7},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -50, 50, "C", 0},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -50, 50, "-3", -3},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DECIBEL, -100, 10, "-6 dB", -6},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DECIBEL, -100, 10, "-inf", -INFINITY},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_SEMITONES, -48, 48, "+4 st", 4},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PERCENT, 0, 100, "12.5 %", 12.5},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_INT, 0, 100, "3.9", 3},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_INT, -100, 100, "-3.9", -3},
        {PARAM_TYPE_INT, PARAM_UNIT_NATIVE, 0, 100, "42.8", 42},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_NATIVE, 0, 100, "42.8", 42.8},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_FLOAT, 0, 100000000, "16777217", 16777217},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, 0, 127, "c#3", 61},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, 0, 127, "A-1", 21},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, 0, 127, "G8", 127},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, 0, 127, "64", 64},
    };
    for (const auto &c : cases) {
        ParamFixtureRecord r(c.type, c.lo, c.hi, c.style);
        ASSERT_NE(r.p, nullptr);
        double v = 12345;
        EXPECT_EQ(param_object_parameter_stringtovalue(r.p, &v, c.text), 0) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << "style " << c.style << " text " << c.text;
        // The same parse through the call that returns the value directly and has no error code to
        // check.
        EXPECT_DOUBLE_EQ(param_object_parameter_value_get(r.p, c.text), c.value) << c.text;
    }
}

TEST(ParamValues, BadTextsAreRefusedWithAClearErrorAndLeaveTheResult)
{
    struct Case {
        long type, style;
        const char *text;
        // The message must quote the refused text, which lets a user see what was typed; the empty
        // text shows as a bare pair of quotes.
        const char *error;
    } cases[] = {
        {PARAM_TYPE_FLOAT, PARAM_UNIT_NATIVE, "abc", "\"abc\" is not a value"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, "", "\"\" is not a value"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HERTZ, "fast", "\"fast\" is not a value"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, "xyz", "\"xyz\" is not a note name"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDI, "H3", "\"H3\" is not a note name"},
    };
    for (const auto &c : cases) {
        ParamFixtureRecord r(c.type, 0, 127, c.style);
        ASSERT_NE(r.p, nullptr);
        double v = 77;
        post_capture_begin();
        EXPECT_NE(param_object_parameter_stringtovalue(r.p, &v, c.text), 0) << c.text;
        const std::string posted = post_capture_end();
        // A refused text leaves the caller's variable alone, unlike the Enum case further down,
        // which overwrites it.
        EXPECT_EQ(v, 77) << c.text;
        EXPECT_NE(posted.find(c.error), std::string::npos) << posted;
    }
    // An Enum answers -1 for a text that is none of its items, and says so.
    ParamFixtureRecord e(PARAM_TYPE_ENUM, 0, 0, PARAM_UNIT_NATIVE);
    ASSERT_EQ(param_set(e.p, "parameter_enum low high"), 0);
    double v = 5;
    post_capture_begin();
    // Items match by exact letter case: "High" is refused, "high" is item 1.
    EXPECT_NE(param_object_parameter_stringtovalue(e.p, &v, "High"), 0);
    EXPECT_NE(post_capture_end().find("none of the parameter's items"), std::string::npos);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(param_object_parameter_stringtovalue(e.p, &v, "high"), 0);
    EXPECT_EQ(v, 1);
    // Texts past the value text's size are refused before any parsing.
    ParamFixtureRecord f(PARAM_TYPE_FLOAT, 0, 127, PARAM_UNIT_NATIVE);
    // Digits only, so the length is the one thing that can be refused. With its terminator the
    // string is one character more than a value text holds.
    const std::string longtext(PARAM_TEXT_SIZE, '1');
    v = 3;
    post_capture_begin();
    EXPECT_NE(param_object_parameter_stringtovalue(f.p, &v, longtext.c_str()), 0);
    EXPECT_NE(param_object_parameter_editstringtovalue(f.p, &v, longtext.c_str()), 0);
    EXPECT_NE(post_capture_end().find("longer than 255"), std::string::npos);
    EXPECT_EQ(v, 3);
    // note2num has no error code; -1 is its answer for text it cannot take.
    EXPECT_EQ(param_object_parameter_note2num(longtext.c_str()), -1);
}

// Edit strings are rounded and clipped to the range, unlike typed value texts: 3.7 becomes 4, -8
// becomes 0 and 99 becomes 10. Blanks around the number are accepted, a second number or a
// trailing letter is not.
TEST(ParamValues, EditStringsMustBeExactlyOneNumber)
{
    ParamFixtureRecord r(PARAM_TYPE_INT, 0, 10, PARAM_UNIT_NATIVE);
    ASSERT_NE(r.p, nullptr);
    struct Case {
        const char *text;
        bool ok;
        double value;
    } cases[] = {{"3.7", true, 4}, {" 2 ", true, 2}, {"abc", false, 0}, {"3 4", false, 0}, {"", false, 0},
                 {"4x", false, 0}, {"-8", true, 0}, {"99", true, 10}};
    for (const auto &c : cases) {
        double v = 55;
        // The captured posts are dropped; this test looks only at the error and the value.
        post_capture_begin();
        const t_plixerr err = param_object_parameter_editstringtovalue(r.p, &v, c.text);
        post_capture_end();
        EXPECT_EQ(err == 0, c.ok) << c.text;
        // For refused rows the table's value is ignored, and v must still be 55.
        EXPECT_EQ(v, c.ok ? c.value : 55) << c.text;
    }
}

// What a style prints, it reads back: the value text of every unit style parses to the value it shows.
TEST(ParamValues, EveryUnitStyleRoundTripsThroughItsText)
{
    // The values are picked to survive the printed precision: 2500 prints as "2.50 s" and reads
    // back as 2500, 7.25 fits two decimals, -3.5 dB fits one. A value with more digits than its
    // style shows would come back changed.
    struct Case {
        long type, style;
        double lo, hi, value;
    } cases[] = {
        {PARAM_TYPE_INT, PARAM_UNIT_INT, 0, 200, 42},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_FLOAT, 0, 100, 42.25},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 0, 60000, 2500},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 0, 60000, 7.25},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HERTZ, 0, 20000, 1500},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HERTZ, 0, 20000, 440},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DECIBEL, -70, 6, -20},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DECIBEL, -70, 6, -3.5},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PERCENT, 0, 100, 50},
        {PARAM_TYPE_INT, PARAM_UNIT_PERCENT, 0, 100, 37},
        {PARAM_TYPE_INT, PARAM_UNIT_PAN, -50, 50, -12},
        {PARAM_TYPE_INT, PARAM_UNIT_PAN, -50, 50, 0},
        {PARAM_TYPE_INT, PARAM_UNIT_PAN, -50, 50, 30},
        {PARAM_TYPE_INT, PARAM_UNIT_SEMITONES, -48, 48, 4},
        {PARAM_TYPE_INT, PARAM_UNIT_SEMITONES, -48, 48, -7},
        {PARAM_TYPE_INT, PARAM_UNIT_MIDI, 0, 127, 61},
        {PARAM_TYPE_INT, PARAM_UNIT_MIDI, 0, 127, 0},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_CUSTOM, 0, 100, 42.25},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_NATIVE, 0, 100, 42.25},
        {PARAM_TYPE_INT, PARAM_UNIT_NATIVE, 0, 100, 42},
    };
    for (const auto &c : cases) {
        ParamFixtureRecord r(c.type, c.lo, c.hi, c.style);
        ASSERT_NE(r.p, nullptr);
        const std::string text = param_values_text_of(r.p, c.value);
        // 1e9 lies outside every range in the table, so it cannot pass for a parsed value.
        double back = 1e9;
        EXPECT_EQ(param_object_parameter_stringtovalue(r.p, &back, text.c_str()), 0) << text;
        EXPECT_DOUBLE_EQ(back, c.value) << "style " << c.style << " text " << text;
        const std::string edit = edit_of(r.p, c.value);
        // The edit string goes through its own parser, so it needs its own round trip.
        EXPECT_DOUBLE_EQ(param_object_parameter_value_get_editstring(r.p, edit.c_str()), c.value) << edit;
    }
}

// The octave is the note divided by 12, less 2: 60 / 12 - 2 is 3, giving "C3", and 13 leaves
// remainder 1 in octave -1, giving "C#-1". The loop proves only that the two functions undo each
// other; the named table pins the actual names.
TEST(ParamValues, NoteNamesRoundTripForEveryMidiNote)
{
    char buf[16];
    for (long n = 0; n < 128; ++n) {
        param_object_parameter_num2note(n, buf, sizeof buf);
        EXPECT_EQ(param_object_parameter_note2num(buf), n) << buf;
    }
    const struct {
        long n;
        const char *name;
    } named[] = {{0, "C-2"}, {13, "C#-1"}, {24, "C0"}, {60, "C3"}, {69, "A3"}, {127, "G8"}};
    for (const auto &c : named) {
        param_object_parameter_num2note(c.n, buf, sizeof buf);
        EXPECT_STREQ(buf, c.name);
    }
    // The last argument moves the octave number: with 1, note 60 reads "C4" instead of "C3".
    param_object_parameter_cnote2str(60, buf, sizeof buf, 1);
    EXPECT_STREQ(buf, "C4");
    // Notes above the range print as "+", those below as "-", with no octave.
    param_object_parameter_cnote2str(200, buf, sizeof buf, 0);
    EXPECT_STREQ(buf, "+");
    param_object_parameter_cnote2str(-5, buf, sizeof buf, 0);
    EXPECT_STREQ(buf, "-");
    // A small buffer is never overrun.
    char tiny[3] = {'x', 'x', 'x'};
    // A size of 2 leaves room for one character and the terminator, so "C#3" is cut to "C".
    param_object_parameter_num2note(61, tiny, 2);
    EXPECT_STREQ(tiny, "C");
}

// The one value fills every slot, converted to suit each: %d takes 41.6 rounded to 42, %.1f prints
// 41.6, and %s receives the number's usual text, "41.60". %5.2f pads 3.25 to five characters, and
// %% is a literal percent sign. Units without a slot, such as "dB", follow the number after a
// blank.
TEST(ParamValues, CustomUnitsFillTheFormatsSlots)
{
    struct Case {
        long type;
        const char *units;
        double value;
        const char *text;
    } cases[] = {
        {PARAM_TYPE_FLOAT, "%d of %.1f", 41.6, "42 of 41.6"},
        {PARAM_TYPE_FLOAT, "[%s]", 41.6, "[41.60]"},
        {PARAM_TYPE_FLOAT, "%5.2f%%", 3.25, " 3.25%"},
        {PARAM_TYPE_INT, "%d voices", 8, "8 voices"},
        {PARAM_TYPE_FLOAT, "dB", 41.6, "41.60 dB"},
        // Conversions the formatter does not fill are refused: the units text is appended instead.
        {PARAM_TYPE_FLOAT, "%n", 41.6, "41.60 %n"},
        {PARAM_TYPE_FLOAT, "%*d", 41.6, "41.60 %*d"},
        {PARAM_TYPE_FLOAT, "%p", 41.6, "41.60 %p"},
        {PARAM_TYPE_FLOAT, "%9999d", 41.6, "41.60 %9999d"},
    };
    for (const auto &c : cases) {
        ParamFixtureRecord r(c.type, 0, 100, PARAM_UNIT_CUSTOM);
        ASSERT_NE(r.p, nullptr);
        // The quotes keep units that contain blanks together as one symbol.
        const std::string set = std::string("parameter_units \"") + c.units + "\"";
        ASSERT_EQ(param_set(r.p, set.c_str()), 0) << set;
        // Confirms that the units arrived unchanged, percent signs included, so a failure below
        // lies in the formatting and not in the parsing.
        ASSERT_STREQ(r.p->units->s_name, c.units);
        EXPECT_EQ(param_values_text_of(r.p, c.value), c.text) << c.units;
    }
    // A format whose output outgrows the text is cut, never overrun.
    ParamFixtureRecord r(PARAM_TYPE_FLOAT, 0, 100, PARAM_UNIT_CUSTOM);
    // Each slot is padded to 300 characters, so the whole would be 601 long, well past the text
    // size.
    ASSERT_EQ(param_set(r.p, "parameter_units \"%300s|%300s\""), 0);
    // The extra bytes lie beyond the size passed to the call; filled with 'z', they show a write
    // past its end.
    char buf[PARAM_TEXT_SIZE + 8];
    std::memset(buf, 'z', sizeof buf);
    ASSERT_EQ(param_object_parameter_valuetostring(r.p, buf, PARAM_TEXT_SIZE, 1), 0);
    EXPECT_EQ(std::strlen(buf), (size_t)PARAM_TEXT_SIZE - 1);
    EXPECT_EQ(buf[PARAM_TEXT_SIZE], 'z');
}

// The same value on two records that differ only in their owner: the speaking one answers with its
// own words, the plain one falls back to the Time style.
TEST(ParamValues, TheOwnersOwnTextMethodIsAskedFirst)
{
    ParamFixtureRecord speaking(PARAM_TYPE_FLOAT, 0, 10, PARAM_UNIT_TIME, true);
    ParamFixtureRecord plain(PARAM_TYPE_FLOAT, 0, 10, PARAM_UNIT_TIME);
    ASSERT_NE(speaking.p, nullptr);
    ASSERT_NE(plain.p, nullptr);
    EXPECT_STREQ(param_object_parameter_string_get(speaking.p, nullptr, 2.5), "owner says 2.5");
    // With a null pointer argument the text is kept in the record, where the check on
    // plain.p->text finds it later.
    EXPECT_STREQ(param_object_parameter_string_get(plain.p, nullptr, 2.5), "2.50 ms");
    char *mine = nullptr;
    // Given the address of a null pointer, the call allocates the text and the caller must free
    // it.
    const char *t = param_object_parameter_string_get(plain.p, &mine, 7);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(t, mine);
    EXPECT_STREQ(mine, "7.00 ms");
    // Still the text of the earlier call for 2.5: writing to the caller's memory must not disturb
    // the record's own.
    EXPECT_STREQ(plain.p->text, "2.50 ms");
    sysmem_freeptr(mine);
    // 50 is clipped to the maximum of 10 before it is formatted, and 10 takes one decimal in the
    // Time style.
    EXPECT_STREQ(param_object_parameter_editstring_get(plain.p, nullptr, 50), "10.0");
}

// Labels are looked up by plain style number, so these expectations fail if the styles are
// renumbered. Numbers outside the list, below as well as above, answer null instead of a string.
TEST(ParamValues, UnitStyleLabels)
{
    EXPECT_STREQ(param_unitstyle_label(3), "Hertz");
    EXPECT_STREQ(param_unitstyle_longlabel(3), "Frequency (Hertz)");
    EXPECT_STREQ(param_unitstyle_longlabel(8), "Midi Note Names");
    EXPECT_EQ(param_unitstyle_label(11), nullptr);
    EXPECT_EQ(param_unitstyle_label(-1), nullptr);
}

} // namespace
