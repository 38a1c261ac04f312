// Runs a piece of a test on a thread whose stack is the smallest the system runs work on (512 KiB), so that a
// walk that recursed on its input's depth would overflow there. The thread's set-up failing fails the test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <pthread.h>

inline void run_on_smallest_stack(std::function<void()> work)
{
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 << 10), 0);
    pthread_t t;
    const int made = pthread_create(
        &t, &attr,
        [](void *p) -> void * {
            (*static_cast<std::function<void()> *>(p))();
            return nullptr;
        },
        &work);
    pthread_attr_destroy(&attr);
    ASSERT_EQ(made, 0);
    ASSERT_EQ(pthread_join(t, nullptr), 0);
}
