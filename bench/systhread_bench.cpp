// Lock costs without contention: the lite reader-writer lock's read side against the system kind and
// std::shared_mutex, and the layer's mutex and thread-local keys against their plain counterparts.
#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>

#include "plix_startup.h"
#include "kernel/threads/systhread.h"
#include "kernel/threads/systhread_rwlock.h"

// Runs one lock and unlock pair, or one thread-local read, per iteration on a single thread, so no
// lock is ever contended. Creation and release stay outside the timed loops, and each lock is free
// again before it is destroyed. The rows are meant to be read in groups: three read locks, two
// mutexes, two key lookups.
static void BM_RwlockLiteRead(benchmark::State &state)
{
    t_systhread_rwlock l = nullptr;
    systhread_rwlock_new(&l, SYSTHREAD_RWLOCK_LITE);
    for (auto _ : state) {
        systhread_rwlock_rdlock(l);
        systhread_rwlock_rdunlock(l);
    }
    systhread_rwlock_free(l);
}
BENCHMARK(BM_RwlockLiteRead);

// Differs from BM_RwlockLiteRead only in the kind passed at creation; the calls in the loop are
// the same.
static void BM_RwlockSystemRead(benchmark::State &state)
{
    t_systhread_rwlock l = nullptr;
    systhread_rwlock_new(&l, SYSTHREAD_RWLOCK_NORMAL);
    for (auto _ : state) {
        systhread_rwlock_rdlock(l);
        systhread_rwlock_rdunlock(l);
    }
    systhread_rwlock_free(l);
}
BENCHMARK(BM_RwlockSystemRead);

static void BM_SharedMutexRead(benchmark::State &state)
{
    std::shared_mutex m;
    for (auto _ : state) {
        m.lock_shared();
        m.unlock_shared();
    }
}
BENCHMARK(BM_SharedMutexRead);

static void BM_SysthreadMutex(benchmark::State &state)
{
    t_systhread_mutex m = nullptr;
    systhread_mutex_new(&m, SYSTHREAD_MUTEX_NORMAL);
    for (auto _ : state) {
        systhread_mutex_lock(m);
        systhread_mutex_unlock(m);
    }
    systhread_mutex_free(m);
}
BENCHMARK(BM_SysthreadMutex);

static void BM_StdMutex(benchmark::State &state)
{
    std::mutex m;
    for (auto _ : state) {
        m.lock();
        m.unlock();
    }
}
BENCHMARK(BM_StdMutex);

static void BM_SysthreadGetSpecific(benchmark::State &state)
{
    t_systhread_key key = 0;
    systhread_key_create(&key, nullptr);
    // Stored before the loop so that the lookup finds a value; the key's own address serves as one
    // that is not null.
    systhread_setspecific(key, &key);
    for (auto _ : state)
        benchmark::DoNotOptimize(systhread_getspecific(key));
    systhread_key_delete(key);
}
BENCHMARK(BM_SysthreadGetSpecific);

static void BM_PthreadGetSpecific(benchmark::State &state)
{
    pthread_key_t key;
    // With no destructor, nothing is run on the stored pointer when a thread ends; it points into
    // this stack frame and is not owned by the key.
    pthread_key_create(&key, nullptr);
    pthread_setspecific(key, &key);
    for (auto _ : state)
        benchmark::DoNotOptimize(pthread_getspecific(key));
    pthread_key_delete(key);
}
BENCHMARK(BM_PthreadGetSpecific);

int main(int argc, char **argv)
{
    // Comes before any benchmark, so the cost of starting the kernel is in none of the rows.
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
