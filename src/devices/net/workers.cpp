/*
** The remote protocol's worker threads (workers.h).
** Invariants: idle holds exactly the workers waiting for a job; a worker leaves it when it is handed one.
*/
#include "devices/net/workers.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace plixnet {

namespace {

struct Worker {
    std::mutex m;
    std::condition_variable cv;
    std::function<void()> job;
};

struct Pool {
    std::mutex m;
    std::vector<Worker *> idle;
};

Pool &pool()
{
    static Pool *p = new Pool; // never destroyed: its threads wait on it until the process ends
    return *p;
}

void worker_loop(Worker *w)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> g(w->m);
            w->cv.wait(g, [w] { return static_cast<bool>(w->job); });
            job.swap(w->job);
        }
        job();
        job = nullptr;
        std::lock_guard<std::mutex> g(pool().m);
        pool().idle.push_back(w);
    }
}

} // namespace

bool run_on_worker(std::function<void()> job)
{
    Worker *w = nullptr;
    {
        std::lock_guard<std::mutex> g(pool().m);
        if (!pool().idle.empty()) {
            w = pool().idle.back();
            pool().idle.pop_back();
        }
    }
    if (!w) {
        w = new Worker;
        try {
            std::thread(worker_loop, w).detach();
        } catch (...) {
            delete w;
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> g(w->m);
        w->job = std::move(job);
    }
    w->cv.notify_one();
    return true;
}

} // namespace plixnet
