// The arithmetic of mapped events as tables: curve and steps, the four trigger modes, pickup and scale over a
// run of control positions, relative encodings and their step sizes, and the feedback bytes with their status
// byte per port (channels outside the port give nothing).
#include <gtest/gtest.h>

#include "kernel/symbols/symbol.h"
#include "params/mapping/param_map_apply.h"
#include "params/mapping/param_map_sources.h"

#include <cmath>
#include <vector>

namespace {

t_parameter_mapinfo mapping(double min, double zod, double exponent = 1.0, int64_t steps = 0)
{
    t_parameter_mapinfo m;
    parameter_mapinfo_init(&m, nullptr);
    m.min = min;
    m.zod = zod;
    m.exponent = exponent;
    m.steps = steps;
    return m;
}

t_parameter_map_target target(double pmin, double pmax, double value, long type = 0)
{
    t_parameter_map_target t = {1, type, pmin, pmax, value, pmax > pmin ? (value - pmin) / (pmax - pmin) : 0.0};
    return t;
}

} // namespace

TEST(MapApply, CurveWithStepsAndExponent)
{
    struct Case {
        double min, zod, exponent;
        int64_t steps;
        double in, out;
    } cases[] = {
        {0, 100, 1, 0, 1.0, 100},          {0, 100, 1, 0, 64 / 127.0, 100 * 64 / 127.0},
        {0, 1, 1, 4, 0.3, 0.25},           {0, 1, 1, 4, 0.375, 0.5},   // halves away from zero
        {0, 10, 1, 1, 0.001, 10},          {0, 10, 1, 1, 0.0, 0},
        {0, 1, 2, 0, 0.5, 0.25},           {0, 1, 0.5, 0, 0.25, 0.5},
        {100, 0, 1, 0, 0.25, 75},          {5, 5, 1, 0, 0.7, 5},
        {0, 1, 2, 0, 1e-17, 0},            {-1, 1, 1, 2, 0.76, 1},
        {0, 1, 1, 4, 0.125, 0.25},         {0, 1, 1, 4, -0.375, -0.5},   // halves away from zero, both ways
        {0, 1, 1, 3, 0.5, 2 / 3.0},        {0, 1, 1, 1000, 0.5004, 0.5},
    };
    for (const Case &c : cases) {
        const t_parameter_mapinfo m = mapping(c.min, c.zod, c.exponent, c.steps);
        EXPECT_NEAR(parameter_map_default_mapping(&m, c.in), c.out, 1e-12)
            << c.min << ".." << c.zod << " e" << c.exponent << " s" << c.steps << " in " << c.in;
    }
}

TEST(MapApply, TriggerModes)
{
    struct Case {
        int trigger;
        double min, zod;
        long type;
        double current, in;
        long answer;
        double out;
    } cases[] = {
        {0, 0, 1, 0, 0.0, 1.0, 0, 1.0},    // toggle at min: zod
        {0, 0, 1, 0, 1.0, 1.0, 0, 0.0},    // toggle at zod: min
        {0, 0, 1, 0, 0.0, 0.0, -1, 0},     // a release does nothing
        {1, 0, 1, 0, 0.0, 1.0, 0, 1.0},    // momentary press
        {1, 0, 1, 0, 1.0, 0.0, 0, 0.0},    // momentary release
        {2, 0, 3, 2, 3.0, 1.0, 0, 0.0},    // cycle wraps
        {2, 0, 3, 1, 1.0, 1.0, 0, 2.0},
        {2, 3, 0, 1, 0.0, 1.0, 0, 3.0},    // downward cycle wraps to min
        {2, 3, 0, 1, 2.0, 1.0, 0, 1.0},
        {2, 2, 2, 1, 2.0, 1.0, 0, 2.0},
        {2, 0, 1, 0, 0.0, 1.0, 0, 1.0},    // floating: toggles
        {3, 0, 1, 0, 0.4, 1.0, 0, 0.4},    // retrigger
        {3, 0, 1, 0, 0.4, 0.0, -1, 0},
        {4, 0, 1, 0, 0.4, 1.0, -1, 0},
    };
    for (const Case &c : cases) {
        t_parameter_mapinfo m = mapping(c.min, c.zod);
        m.trigger = c.trigger;
        const t_parameter_map_target t = target(0, 3, c.current, c.type);
        double out = -99;
        ASSERT_EQ(parameter_map_default_trigger(&m, &t, &out, c.in), c.answer) << c.trigger << " at " << c.current;
        if (c.answer == 0) {
            EXPECT_DOUBLE_EQ(out, c.out) << c.trigger << " at " << c.current;
        }
    }
    // an unreadable parameter gives no action except in momentary mode
    t_parameter_map_target none = {};
    t_parameter_mapinfo m = mapping(0, 1);
    double out = 0;
    for (int trig : {0, 2, 3}) {
        m.trigger = trig;
        EXPECT_EQ(parameter_map_default_trigger(&m, &none, &out, 1.0), -1) << trig;
    }
    m.trigger = 1;
    EXPECT_EQ(parameter_map_default_trigger(&m, &none, &out, 1.0), 0);
}

TEST(MapApply, PickupWaitsUntilTheControlCrossesTheParameter)
{
    t_parameter_mapinfo m = mapping(0, 1);
    m.pickup = 1;
    // the parameter follows whenever the event goes on
    double param = 0.5;
    struct Step {
        double in;
        long answer;
    } steps[] = {{0.0, -1}, {0.2, -1}, {0.45, -1}, {0.6, 0}, {0.7, 0}, {0.1, 0}};
    for (const Step &s : steps) {
        const t_parameter_map_target at = target(0, 1, param);
        double v = s.in;
        EXPECT_EQ(parameter_map_apply_pickup(&m, &at, &v), s.answer) << s.in;
        EXPECT_EQ(v, s.in);
        EXPECT_EQ(m.last, s.in);
        if (s.answer == 0)
            param = v;
    }
    const t_parameter_map_target mid = target(0, 1, 0.5);
    // not caught at the start, then reaching the parameter exactly
    m.last = 0.0;
    double v = 0.5;
    EXPECT_EQ(parameter_map_apply_pickup(&m, &mid, &v), 0);
    // pickup off keeps the last value only
    m.pickup = 0;
    v = 0.9;
    EXPECT_EQ(parameter_map_apply_pickup(&m, &mid, &v), 0);
    EXPECT_EQ(m.last, 0.9);
    // an unreadable parameter stops the event
    m.pickup = 1;
    t_parameter_map_target none = {};
    v = 0.3;
    EXPECT_EQ(parameter_map_apply_pickup(&m, &none, &v), -1);
    EXPECT_EQ(m.last, 0.3);
}

TEST(MapApply, ScaleCreepsTowardsAControlFarAway)
{
    t_parameter_mapinfo m = mapping(0, 1);
    m.pickup = 2;
    m.last = 0.0;
    const t_parameter_map_target at = target(0, 1, 0.8);
    double v = 0.1;   // moving up, far below the parameter
    ASSERT_EQ(parameter_map_apply_pickup(&m, &at, &v), 0);
    EXPECT_NEAR(v, 0.802, 1e-12);
    v = 0.05;   // moving down, still below: the general rule
    ASSERT_EQ(parameter_map_apply_pickup(&m, &at, &v), 0);
    const double k = (std::fabs(0.05 - 0.8) * 0.1 + 0.9) * 0.9;
    EXPECT_NEAR(v, 0.8 * k + (1 - k) * 0.05, 1e-12);
    v = 0.05;   // not moving
    ASSERT_EQ(parameter_map_apply_pickup(&m, &at, &v), 0);
    EXPECT_NEAR(v, 0.9 * 0.8 + 0.09999999999999998 * 0.05, 1e-12);
    // the parameter's position seen through a mapping of a part of its range
    t_parameter_mapinfo part = mapping(50, 100);
    part.pickup = 1;
    part.last = 0.1;
    const t_parameter_map_target wide = target(0, 100, 75);   // p = 0.5 of the mapping
    v = 0.4;
    EXPECT_EQ(parameter_map_apply_pickup(&part, &wide, &v), -1);
    v = 0.6;
    EXPECT_EQ(parameter_map_apply_pickup(&part, &wide, &v), 0);
    // a parameter or mapping span of 0 gives numbers, never NaN
    t_parameter_mapinfo flat = mapping(3, 3);
    flat.pickup = 2;
    flat.last = 0.5;
    const t_parameter_map_target point = target(3, 3, 3);
    v = 0.7;
    ASSERT_EQ(parameter_map_apply_pickup(&flat, &point, &v), 0);
    EXPECT_TRUE(std::isfinite(v));
}

TEST(MapApply, RelativeEncodingsStepThroughTheMapping)
{
    struct Case {
        int relative;
        double min, zod, current;
        t_atom_long raw;
        long answer;
        double out;   // normalised over the mapping
    } cases[] = {
        {2, 0, 127, 10, 65, 0, 11 / 127.0},   {2, 0, 127, 10, 66, 0, 15 / 127.0},
        {2, 0, 127, 10, 67, 0, 20 / 127.0},   {2, 0, 127, 10, 63, 0, 9 / 127.0},
        {2, 0, 127, 10, 64, -1, 0},           {1, 0, 1, 0.5, 127, 0, 0.49},
        {1, 0, 1, 0.5, 1, 0, 0.51},           {1, 0, 1, 0.5, 4, -1, 0},
        {3, 0, 20, 10, 17, 0, 10.1 / 20},     {3, 0, 10, 10, 19, 0, 1.0},
        {3, 0, 10, 0, 13, 0, 0.0},            {1, 10, 0, 5, 2, 0, 5.5 / 10},
        {1, 0, 20.5, 0, 1, 0, 1.0 / 20.5},    {2, 0, 1, 5, 65, 0, 1.0},
        {4, 0, 1, 0.5, 1, -1, 0},
    };
    for (const Case &c : cases) {
        t_parameter_mapinfo m = mapping(c.min, c.zod);
        m.relative = c.relative;
        m.flags = PARAMETER_MAP_FLAG_CONTINUOUS;
        const t_parameter_map_target t = target(-1000, 1000, c.current);
        double v = 0.123;
        ASSERT_EQ(parameter_map_apply_relative(&m, &t, c.raw, &v), c.answer) << c.relative << " raw " << c.raw;
        if (c.answer == 0) {
            EXPECT_NEAR(v, c.out, 1e-12) << c.relative << " raw " << c.raw << " span " << c.zod - c.min;
        }
    }
    // off, or a button-like source: the value passes unchanged
    t_parameter_mapinfo m = mapping(0, 1);
    m.relative = 1;
    m.flags = PARAMETER_MAP_FLAG_BUTTON;
    const t_parameter_map_target t = target(0, 1, 0.5);
    double v = 0.3;
    EXPECT_EQ(parameter_map_apply_relative(&m, &t, 1, &v), 0);
    EXPECT_EQ(v, 0.3);
    // a mapping of one value gives no NaN
    t_parameter_mapinfo one = mapping(4, 4);
    one.relative = 1;
    one.flags = PARAMETER_MAP_FLAG_CONTINUOUS;
    EXPECT_EQ(parameter_map_apply_relative(&one, &t, 1, &v), 0);
    EXPECT_TRUE(std::isfinite(v));
}

TEST(MapApply, FeedbackBytesAndTheirStatusPerPort)
{
    struct Case {
        const char *src;
        double exponent, normalized;
        unsigned char last[3];   // the last incoming notice's bytes; zeros: a fresh template
        long count;
        unsigned char out[2][3];
    } cases[] = {
        {"7.ctrl.0.chan.midi", 1, 1.0, {0, 0, 0}, 1, {{0xB0, 7, 127}}},
        {"7.ctrl.0.chan.midi", 1, 0.5, {0, 0, 0}, 1, {{0xB0, 7, 64}}},
        {"7.ctrl.0.chan.midi", 2, 0.36, {0, 0, 0}, 1, {{0xB0, 7, 76}}},   // the inverse curve
        {"60.note.2.chan.midi", 1, 1.0, {0, 0, 0}, 1, {{0x90, 60, 0x40}}},
        {"60.note.2.chan.midi", 1, 1.0, {0x90, 60, 99}, 1, {{0x90, 60, 99}}},
        {"bend.0.chan.midi", 1, 0.5, {0, 0, 0}, 1, {{0xE0, 0, 64}}},
        {"bend.0.chan.midi", 1, 1.0, {0, 0, 0}, 1, {{0xE0, 127, 127}}},
        {"1.ctrl14.0.chan.midi", 1, 8192 / 16383.0, {0, 0, 0}, 2, {{0xB0, 1, 64}, {0xB0, 33, 0}}},
        {"1.ctrl14.0.chan.midi", 1, 2.0, {0, 0, 0}, 2, {{0xB0, 1, 127}, {0xB0, 33, 127}}},   // clamped
        {"40.ctrl14.0.chan.midi", 1, 0.5, {0, 0, 0}, 0, {}},   // no fine controller for it
        {"0.modifiers.-2.code.key", 1, 0.5, {0, 0, 0}, 0, {}},
    };
    for (const Case &c : cases) {
        unsigned char templ[3];
        if (c.last[0]) {
            templ[0] = c.last[0];
            templ[1] = c.last[1];
            templ[2] = c.last[2];
        } else {
            parameter_map_midievent_rawbytes_from_name(gensym(c.src), templ);
        }
        unsigned char out[2][3] = {};
        ASSERT_EQ(parameter_map_midievent_outgoing_calculate(gensym(c.src), c.exponent, c.normalized, templ, out),
                  c.count)
            << c.src;
        for (long i = 0; i < c.count; ++i)
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(out[i][b], c.out[i][b]) << c.src << " message " << i << " byte " << b;
    }
    const unsigned char ctrl7[3] = {0xB0, 7, 0};
    unsigned char none[2][3] = {};
    EXPECT_EQ(parameter_map_midievent_outgoing_calculate(gensym("7.ctrl.0.chan.midi"), 1, NAN, ctrl7, none), 0);
    struct Status {
        long status;
        t_atom_long channel, offset;
        long out;
    } statuses[] = {
        {0xB0, 0, 0, 0xB0},   {0xB0, 17, 16, 0xB1}, {0x90, 15, 0, 0x9F}, {0xE0, 47, 32, 0xEF},
        {0xB0, 16, 0, -1},    // the channel is not the port's
        {0xB0, 3, 16, -1},    // below the port's channels: never wraps into a status of its own
        {0xB0, -1, 0, -1},    {0xF0, 0, 0, -1}, {0x40, 0, 0, -1}, {0xB1, 0, 0, -1},
    };
    for (const Status &s : statuses)
        EXPECT_EQ(parameter_map_feedback_status(s.status, s.channel, s.offset), s.out)
            << std::hex << s.status << " " << std::dec << s.channel << "-" << s.offset;
}
