// The system queue: collapsing sets, removal on free, the throttle and the refresh-period limit.
#include "kernel/scheduling_helper.h"

#include <vector>

#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/scheduling/systimer.h"

namespace {
int g_qelem_calls = 0;
void count_call(void *, t_sysqelem *)
{
    g_qelem_calls++;
}
} // namespace

class SysqelemTest : public SchedTest {
protected:
    void SetUp() override
    {
        SchedTest::SetUp();
        g_qelem_calls = 0;
        saved_ = g_plix_flushrate;
        g_plix_flushrate = 33.0;
        sysqelem_dequeue();
        g_pumpcounts.sysqelem = 0;
    }
    void TearDown() override
    {
        g_plix_flushrate = saved_;
        SchedTest::TearDown();
    }
    double saved_ = 0;
};

TEST_F(SysqelemTest, SettingTwiceCallsOnceAndFreeingRemoves)
{
    t_sysqelem *a = sysqelem_new(nullptr, PLIX_METHOD(count_call), nullptr, nullptr);
    t_sysqelem *b = sysqelem_new(nullptr, PLIX_METHOD(count_call), nullptr, nullptr);
    sysqelem_set(a);
    sysqelem_set(a);
    sysqelem_set(b);
    EXPECT_EQ(g_pumpcounts.sysqelem.load(), 1);
    object_free(b);
    sysqelem_dequeue();
    EXPECT_EQ(g_qelem_calls, 1);
    EXPECT_EQ(sysqelem_unset(a), 0);
    object_free(a);
}

TEST_F(SysqelemTest, AServiceRunsAtMostTheThrottle)
{
    std::vector<t_sysqelem *> es;
    for (int i = 0; i < 1500; i++) {
        es.push_back(sysqelem_new(nullptr, PLIX_METHOD(count_call), nullptr, nullptr));
        sysqelem_set(es.back());
    }
    g_pumpcounts.sysqelem = 0;
    sysqelem_dequeue();
    EXPECT_EQ(g_qelem_calls, 1000);
    EXPECT_EQ(g_pumpcounts.sysqelem.load(), 1);
    sysqelem_dequeue();
    EXPECT_EQ(g_qelem_calls, 1500);
    long old = 0;
    EXPECT_EQ(sysqelem_setthrottle(-1, &old), 1000);
    EXPECT_EQ(old, 1000);
    for (t_sysqelem *e : es)
        object_free(e);
}

TEST_F(SysqelemTest, NegativeRefreshPeriodLimitsServices)
{
    t_sysqelem *a = sysqelem_new(nullptr, PLIX_METHOD(count_call), nullptr, nullptr);
    g_plix_flushrate = -50;
    const double base = systimer_gettime() + 1000; // virtual time: only ever moved forward
    systimer_settime(base);
    sysqelem_dequeue(); // empty: marks the end of a service
    sysqelem_set(a);
    systimer_settime(base + 20);
    g_pumpcounts.sysqelem = 0;
    sysqelem_dequeue();
    EXPECT_EQ(g_qelem_calls, 0);
    EXPECT_EQ(g_pumpcounts.sysqelem.load(), 1);
    systimer_settime(base + 80);
    sysqelem_dequeue();
    EXPECT_EQ(g_qelem_calls, 1);
    object_free(a);
}
