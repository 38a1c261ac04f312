// Linux thread services: the priority scale's mapping onto system ranges, and the real-time request's fallback.
#include <gtest/gtest.h>

#include <pthread.h>
#include <cerrno>
#include <csignal>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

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

// The started system (as every test executable and the application start it) survives a write to a socket
// whose reader is gone: the writer gets EPIPE. Before, such a write ended the process by SIGPIPE.
TEST(PlatformProcess, AWriteToAClosedSocketIsAnErrorNotTheEnd)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    close(pair[1]);
    const char b = 1;
    errno = 0;
    EXPECT_EQ(write(pair[0], &b, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(pair[0]);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    errno = 0;
    EXPECT_EQ(write(p[1], &b, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(p[1]);
}

TEST(PlatformProcess, AHandlerOfSomeoneElsesIsLeftInstalled)
{
    struct sigaction mine {}, was {}, now {};
    mine.sa_handler = [](int) {};
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(sigaction(SIGPIPE, &mine, &was), 0);
    platform_ignore_brokenpipes();
    ASSERT_EQ(sigaction(SIGPIPE, &was, &now), 0);
    EXPECT_EQ(now.sa_handler, mine.sa_handler);
}
