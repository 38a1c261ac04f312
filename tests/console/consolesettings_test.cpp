// The console's preferences' rules: the window place is at least 100 by 100, the font size above 0, the
// drain's chunk at least 128 and the queue at least 10,000 rows; a refused value answers -1 and leaves the
// setting as it was, and a new queue size resizes the console's queue.
#include <gtest/gtest.h>

#include "console/consolesettings.h"
#include "console/plixwindow.h"
#include "console/postrow.h"
#include "kernel/symbols/symbol.h"

#include <string>

namespace {

class ConsoleSettings : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The settings are shared by the whole process, so each test puts the defaults back. The
        // queue size goes through its setter as well, the call that also resizes the console's
        // queue.
        consolesettings_reset();
        consolesettings_setqueuesize(POSTROW_QUEUESIZE);
    }
};

TEST_F(ConsoleSettings, RectangleKeepsItsLeastSize)
{
    const struct {
        double in[4], out[4];
    } cases[] = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}},
        {{10, 20, 99, 200}, {10, 20, 100, 200}},
        {{-50, -60, 100, 99.5}, {-50, -60, 100, 100}},
        {{0, 0, 0, -5}, {0, 0, 100, 100}},
    };
    for (const auto &c : cases) {
        consolesettings_setrect(c.in);
        double r[4];
        consolesettings_getrect(r);
        for (int i = 0; i < 4; i++)
            EXPECT_DOUBLE_EQ(r[i], c.out[i]) << "field " << i << " of " << c.in[2] << " x " << c.in[3];
    }
}

// The cases build on each other: a refused value must leave what the last accepted one set. After
// 20000 is taken by both settings, -1 and 0 are refused and both still read 20000.
TEST_F(ConsoleSettings, RefusedValuesLeaveTheSettingAsItWas)
{
    const struct {
        long value;
        t_plixerr chunk, queue;
    } cases[] = {
        {127, -1, -1}, {128, 0, -1}, {9999, 0, -1}, {10000, 0, 0}, {20000, 0, 0}, {-1, -1, -1}, {0, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        // Both values are read before either setter runs, so a setter that changed the other
        // setting would be caught.
        const long chunkBefore = consolesettings_chunksize(), queueBefore = consolesettings_queuesize();
        EXPECT_EQ(consolesettings_setchunksize(c.value), c.chunk);
        EXPECT_EQ(consolesettings_chunksize(), c.chunk == 0 ? c.value : chunkBefore);
        EXPECT_EQ(consolesettings_setqueuesize(c.value), c.queue);
        EXPECT_EQ(consolesettings_queuesize(), c.queue == 0 ? c.value : queueBefore);
        EXPECT_EQ(plixwindow_queuesize(), consolesettings_queuesize()) << "the console's queue is resized";
    }
}

TEST_F(ConsoleSettings, FontNameAndSize)
{
    // Counts on the defaults, which the TearDown of the tests before this one restores.
    EXPECT_STREQ(consolesettings_fontname()->s_name, "Arial");
    EXPECT_DOUBLE_EQ(consolesettings_fontsize(), 12);
    consolesettings_setfontname(gensym("DejaVu Sans Mono"));
    consolesettings_setfontname(gensym(""));
    // A null name is ignored like the empty one, so the name set first is still there.
    consolesettings_setfontname(nullptr);
    EXPECT_STREQ(consolesettings_fontname()->s_name, "DejaVu Sans Mono") << "an empty name leaves it";
    EXPECT_EQ(consolesettings_setfontsize(0), -1);
    EXPECT_EQ(consolesettings_setfontsize(-3), -1);
    EXPECT_DOUBLE_EQ(consolesettings_fontsize(), 12);
    EXPECT_EQ(consolesettings_setfontsize(14.5), 0);
    EXPECT_DOUBLE_EQ(consolesettings_fontsize(), 14.5);
}

} // namespace
