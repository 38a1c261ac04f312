// Linux thread services: the priority scale's mapping onto system ranges, and the real-time request's fallback.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include "platform/platform_threads.h"

TEST(PlatformPriority, ScaleMapsOntoARangeAndBack)
{
    struct Case {
        int min, max, priority, system;
    } cases[] = {
        {15, 47, 0, 31},   {15, 47, -30, 15}, {15, 47, 30, 47},  {15, 47, 15, 39},
        {1, 99, 30, 99},   {1, 99, -30, 1},   {19, -20, -30, 19}, {19, -20, 30, -20},
        {19, -20, 0, 0},   {15, 47, 31, 47},  {15, 47, -31, 14}, // off the scale: not clamped
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform_priority_to_system(c.priority, c.min, c.max), c.system)
            << c.priority << " on " << c.min << ".." << c.max;
    EXPECT_EQ(platform_priority_from_system(31, 15, 47), 0);
    EXPECT_EQ(platform_priority_from_system(15, 15, 47), -30);
    EXPECT_EQ(platform_priority_from_system(47, 15, 47), 30);
    EXPECT_EQ(platform_priority_from_system(19, 19, -20), -30);
    EXPECT_EQ(platform_priority_from_system(-20, 19, -20), 30);
    EXPECT_EQ(platform_priority_from_system(5, 0, 0), 0); // an empty range has one priority
}

TEST(PlatformPriority, RealtimeRequestEitherMovesOrLeavesTheThreadAlone)
{
    pthread_t t;
    ASSERT_EQ(pthread_create(
                  &t, nullptr,
                  [](void *) -> void * {
                      int before_policy;
                      sched_param before;
                      pthread_getschedparam(pthread_self(), &before_policy, &before);
                      int err = platform_thread_setrealtime();
                      int policy;
                      sched_param now;
                      pthread_getschedparam(pthread_self(), &policy, &now);
                      if (err == 0) {
                          EXPECT_EQ(policy, SCHED_FIFO);
                          EXPECT_GT(now.sched_priority, 0);
                      } else {
                          EXPECT_EQ(policy, before_policy);
                      }
                      return nullptr;
                  },
                  nullptr),
              0);
    pthread_join(t, nullptr);
}
