// Shared set-up of the scheduler tests: the service started, a counting stand-in for the application's pump
// requests (it only counts; the tests run the services themselves), forward-moving virtual poll times, and
// owner objects that can be freed.
#pragma once

#include "schedpoll.h"

#include <gtest/gtest.h>

#include <atomic>

#include "kernel/scheduling/clock.h"
#include "kernel/objcore_helper.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/scheduler.h"

struct PumpCounts {
    std::atomic<long> dequeue{0};
    std::atomic<long> poll{0};
    std::atomic<long> sysqelem{0};
};
extern PumpCounts g_pumpcounts;

class SchedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /* A poll time later than every earlier one in this process, with room for offsets. */
    static double fresh_time();
    /* Runs main-thread queue services until the queue is empty (at most n services). */
    static void drain(int n = 10);
    /* A probe object that can own clocks and elements. */
    static object *owner();
    static void poll_at(double t)
    {
        plixtest_poll_at(t);
    }
};

long global_clock_count(void);
