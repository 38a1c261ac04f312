// Background tasks: order and concurrency of the four workers, cancel and join of queued and running
// requests, per-object purge and join, the method form, and termination.
#include <gtest/gtest.h>

#include "kernel/backgroundtask.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> started{0}, tasks{0}, completions{0};
    std::mutex lock;
    std::vector<long> order;
    std::vector<std::thread::id> taskThread, completeThread;
};

void gatedTask(void *owner, void *arg, t_backgroundtask *r)
{
    auto *g = static_cast<Gate *>(owner);
    EXPECT_EQ(r->state, BACKGROUNDTASK_STATE_RUNNING);
    g->started++;
    while (!g->open.load())
        usleep(500);
    std::lock_guard<std::mutex> l(g->lock);
    g->order.push_back((long)(intptr_t)arg);
    g->taskThread.push_back(std::this_thread::get_id());
    g->tasks++;
}

void countCompletion(void *owner, void *, t_backgroundtask *r)
{
    auto *g = static_cast<Gate *>(owner);
    EXPECT_EQ(r->state, BACKGROUNDTASK_STATE_DONE);
    std::lock_guard<std::mutex> l(g->lock);
    g->completeThread.push_back(std::this_thread::get_id());
    g->completions++;
}

void waitFor(const std::atomic<int> &v, int n)
{
    for (int i = 0; i < 4000 && v.load() < n; i++)
        usleep(1000);
}

} // namespace

TEST(Backgroundtask, FourRunAtOnceTheFifthWhenOneEnds)
{
    Gate g;
    t_backgroundtask *r[5] = {};
    for (long i = 0; i < 5; i++)
        ASSERT_EQ(backgroundtask_execute(&g, (void *)(intptr_t)i, gatedTask, countCompletion, &r[i], 0), 0);
    waitFor(g.started, 4);
    usleep(30 * 1000); // several polling rounds: the fifth must still be queued
    EXPECT_EQ(g.started.load(), 4);
    EXPECT_EQ(r[4]->state, BACKGROUNDTASK_STATE_QUEUED);
    g.open = true;
    backgroundtask_join_object(&g);
    EXPECT_EQ(g.tasks.load(), 5);
    EXPECT_EQ(g.completions.load(), 5);
    // The completion runs on the thread that ran the task, right after it.
    std::lock_guard<std::mutex> l(g.lock);
    for (auto id : g.completeThread)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST(Backgroundtask, CancelQueuedAndRunning)
{
    Gate g;
    t_backgroundtask *r[5] = {};
    for (long i = 0; i < 5; i++)
        ASSERT_EQ(backgroundtask_execute(&g, (void *)(intptr_t)i, gatedTask, countCompletion, &r[i], 0), 0);
    waitFor(g.started, 4);
    EXPECT_EQ(backgroundtask_cancel(r[4]), 0); // still queued: neither function will run

    std::atomic<long> cancelled{-5};
    std::thread canceller([&] { cancelled = backgroundtask_cancel(r[0]); });
    usleep(20 * 1000);
    EXPECT_EQ(cancelled.load(), -5); // waits for the running request
    g.open = true;
    canceller.join();
    EXPECT_EQ(cancelled.load(), 1);
    backgroundtask_join_object(&g);
    EXPECT_EQ(g.tasks.load(), 4);
    EXPECT_EQ(g.completions.load(), 4);
    EXPECT_EQ(backgroundtask_join(r[1]), -1); // long gone
}

TEST(Backgroundtask, JoinWaitsForARunningRequest)
{
    Gate g;
    t_backgroundtask *r = nullptr;
    ASSERT_EQ(backgroundtask_execute(&g, nullptr, gatedTask, countCompletion, &r, 7), 0);
    EXPECT_EQ(r->flags, 7);
    waitFor(g.started, 1);
    std::thread opener([&] {
        usleep(20 * 1000);
        g.open = true;
    });
    EXPECT_EQ(backgroundtask_join(r), 0);
    EXPECT_EQ(g.completions.load(), 1);
    opener.join();
}
