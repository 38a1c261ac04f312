// Reader-writer locks of both kinds: exclusion, try calls that leave no trace, spin-time limits, and a mixed
// load that must neither break exclusion nor hang.
#include <gtest/gtest.h>

#include <atomic>

#include "kernel/kernel_testing.h"
#include "kernel/threads/systhread.h"
#include "kernel/threads/systhread_rwlock.h"

namespace {

// Holds the lock on another thread until released, so the test thread can probe it.
class Holder {
public:
    // The body runs after every member has been initialised, so the new thread finds thread_,
    // held_ and go_ ready. The constructor polls held_ and returns once the lock call on that
    // thread is over, so the caller can probe a held lock at once.
    Holder(t_systhread_rwlock l, bool write) : lock_(l), write_(write)
    {
        systhread_create(run, this, 0, 0, 0, &thread_);
        while (!held_)
            systhread_sleep(-100);
    }
    ~Holder() { release(); }
    // Can be called early and again by the destructor: thread_ is zeroed after the join, which
    // makes a second call do nothing. The join means the unlock has already happened when this
    // returns.
    void release()
    {
        if (thread_) {
            go_ = true;
            systhread_join(thread_, nullptr);
            thread_ = 0;
        }
    }

private:
    static void *run(void *p)
    {
        auto *h = static_cast<Holder *>(p);
        // The flag goes up after the lock call returns, not before, or the constructor could let
        // the test go on while the lock is still free.
        EXPECT_EQ(h->write_ ? systhread_rwlock_wrlock(h->lock_) : systhread_rwlock_rdlock(h->lock_), 0);
        h->held_ = true;
        while (!h->go_)
            systhread_sleep(-100);
        // Unlocking happens on the thread that took the lock, which is why release() sends a flag
        // instead of unlocking itself.
        h->write_ ? systhread_rwlock_wrunlock(h->lock_) : systhread_rwlock_rdunlock(h->lock_);
        return nullptr;
    }

    t_systhread_rwlock lock_;
    bool write_;
    t_systhread thread_ = 0;
    // Both flags are written on one thread and polled on another. As plain bools they would be a
    // data race, and the polling loops might never see the change.
    std::atomic<bool> held_{false}, go_{false};
};

// The parameter is the kind passed to systhread_rwlock_new, so each TEST_P body runs once per kind
// on a fresh lock. Holders are locals of the test body and are gone before TearDown frees the
// lock.
class RwlockKinds : public testing::TestWithParam<long> {
protected:
    void SetUp() override { ASSERT_EQ(systhread_rwlock_new(&lock, GetParam()), 0); }
    void TearDown() override { EXPECT_EQ(systhread_rwlock_free(lock), 0); }
    t_systhread_rwlock lock = nullptr;
};

} // namespace

TEST(Rwlock, UnknownKindIsRefusedAndHandleUntouched)
{
    // The value is only compared, never dereferenced. It shows that a refused call does not write
    // to the handle, not even a null.
    auto *sentinel = reinterpret_cast<t_systhread_rwlock>(0x1234);
    t_systhread_rwlock l = sentinel;
    EXPECT_EQ(systhread_rwlock_new(&l, 2), -1);
    EXPECT_EQ(l, sentinel);
    EXPECT_EQ(systhread_rwlock_new(nullptr, SYSTHREAD_RWLOCK_LITE), -1);
}

TEST_P(RwlockKinds, ReadersShareWritersExclude)
{
    ASSERT_EQ(systhread_rwlock_rdlock(lock), 0);
    {
        // The test thread already holds a read lock, so the constructor can return here only if
        // the lock lets two readers in together.
        Holder reader(lock, false); // a second reader gets in
        on_thread([this] { EXPECT_NE(systhread_rwlock_trywrlock(lock), 0); });
    }
    systhread_rwlock_rdunlock(lock);
    {
        Holder writer(lock, true);
        on_thread([this] {
            EXPECT_NE(systhread_rwlock_tryrdlock(lock), 0);
            EXPECT_NE(systhread_rwlock_trywrlock(lock), 0);
        });
    }
    // Each Holder was joined at the end of its scope and the test's own read lock was given back,
    // so nobody owns the lock and a single try has to succeed.
    ASSERT_EQ(systhread_rwlock_trywrlock(lock), 0);
    systhread_rwlock_wrunlock(lock);
}

TEST_P(RwlockKinds, FailedTriesLeaveNoTrace)
{
    {
        Holder writer(lock, true);
        // Several failures in a row make a count that leaks on each failed try add up before the
        // lock is tested again.
        for (int i = 0; i < 3; i++)
            EXPECT_NE(systhread_rwlock_tryrdlock(lock), 0);
    }
    // A reader count left behind would keep this writer out.
    ASSERT_EQ(systhread_rwlock_trywrlock(lock), 0);
    systhread_rwlock_wrunlock(lock);
    {
        Holder reader(lock, false);
        for (int i = 0; i < 3; i++)
            EXPECT_NE(systhread_rwlock_trywrlock(lock), 0);
        // A writer count or mutex left behind would keep readers out.
        EXPECT_EQ(systhread_rwlock_tryrdlock(lock), 0);
        // This read lock belongs to the test thread, not to the Holder. Kept, it would make the
        // write try after the scope fail.
        systhread_rwlock_rdunlock(lock);
    }
    ASSERT_EQ(systhread_rwlock_trywrlock(lock), 0);
    systhread_rwlock_wrunlock(lock);
}

TEST_P(RwlockKinds, MixedLoadKeepsExclusionAndFinishes)
{
    // The two counters record who is inside the lock, and faults counts the overlaps that were
    // seen. value is a plain long because the write lock is its sole protection: two writers
    // inside together could lose an increment and spoil the final sum.
    struct Shared {
        t_systhread_rwlock lock;
        std::atomic<int> writers_in{0};
        std::atomic<int> readers_in{0};
        long value = 0;
        std::atomic<int> faults{0};
    } s;
    s.lock = lock;
    auto worker = [](void *p) -> void * {
        auto *s = static_cast<Shared *>(p);
        for (int i = 0; i < 3000; i++) {
            // Of 3000 rounds, those with i = 0, 4, 8 and so on write: 750 writes and 2250 reads
            // per thread.
            if (i % 4 == 0) {
                systhread_rwlock_wrlock(s->lock);
                // fetch_add gives the count before the addition, so a lone writer sees 0.
                if (s->writers_in.fetch_add(1) != 0 || s->readers_in.load() != 0)
                    s->faults++;
                s->value++;
                // The count drops while the lock is still held. After the unlock, the next thread
                // could enter first and record a fault that never was.
                s->writers_in.fetch_sub(1);
                systhread_rwlock_wrunlock(s->lock);
            } else {
                systhread_rwlock_rdlock(s->lock);
                s->readers_in.fetch_add(1);
                // Other readers are no fault, so only the writer count is looked at.
                if (s->writers_in.load() != 0)
                    s->faults++;
                s->readers_in.fetch_sub(1);
                systhread_rwlock_rdunlock(s->lock);
            }
        }
        return nullptr;
    };
    t_systhread threads[4];
    for (t_systhread &t : threads)
        ASSERT_EQ(systhread_create(worker, &s, 0, 0, 0, &t), 0);
    for (t_systhread &t : threads)
        systhread_join(t, nullptr);
    EXPECT_EQ(s.faults.load(), 0);
    EXPECT_EQ(s.value, 4 * 750);
}

// The lambda supplies the last part of the test name: the zero kind reads "System", the other
// "Lite".
INSTANTIATE_TEST_SUITE_P(BothKinds, RwlockKinds, testing::Values(SYSTHREAD_RWLOCK_NORMAL, SYSTHREAD_RWLOCK_LITE),
                         [](const testing::TestParamInfo<long> &i) { return i.param ? "Lite" : "System"; });

TEST(Rwlock, SpinTimeOnlyOnLiteLocks)
{
    t_systhread_rwlock sys = nullptr, lite = nullptr;
    systhread_rwlock_new(&sys, SYSTHREAD_RWLOCK_NORMAL);
    systhread_rwlock_new(&lite, SYSTHREAD_RWLOCK_LITE);
    // The odd start value shows that the refused get below leaves the output as it was.
    double ms = 99;
    EXPECT_EQ(systhread_rwlock_setspintime(sys, 2.0), -1);
    EXPECT_EQ(systhread_rwlock_getspintime(sys, &ms), -1);
    EXPECT_EQ(ms, 99);
    EXPECT_EQ(systhread_rwlock_getspintime(lite, &ms), 0);
    // A new lite lock starts with a spin time of 0, which means waiting without a limit, as the
    // last test relies on.
    EXPECT_EQ(ms, 0.0);
    EXPECT_EQ(systhread_rwlock_setspintime(lite, 2.5), 0);
    EXPECT_EQ(systhread_rwlock_getspintime(lite, &ms), 0);
    EXPECT_EQ(ms, 2.5);
    EXPECT_EQ(systhread_rwlock_getspintime(lite, nullptr), -1);
    systhread_rwlock_free(sys);
    systhread_rwlock_free(lite);
}

TEST(Rwlock, LiteWaitGivesUpAfterSpinTimeAndLeavesLockClean)
{
    t_systhread_rwlock l = nullptr;
    ASSERT_EQ(systhread_rwlock_new(&l, SYSTHREAD_RWLOCK_LITE), 0);
    // With a limit of 2 ms, a blocking lock call on a held lock comes back with -1 instead of
    // waiting for the holder.
    systhread_rwlock_setspintime(l, 2.0);
    {
        Holder writer(l, true);
        on_thread([l] { EXPECT_EQ(systhread_rwlock_rdlock(l), -1); });
    }
    {
        Holder reader(l, false);
        on_thread([l] { EXPECT_EQ(systhread_rwlock_wrlock(l), -1); });
        // The timed-out writer let go of the writer mutex and its announcement.
        EXPECT_EQ(systhread_rwlock_tryrdlock(l), 0);
        systhread_rwlock_rdunlock(l);
    }
    // Both holders have left, so this succeeds only if neither the timed-out reader nor the
    // timed-out writer left a count behind.
    EXPECT_EQ(systhread_rwlock_wrlock(l), 0);
    systhread_rwlock_wrunlock(l);
    systhread_rwlock_free(l);
}

TEST(Rwlock, LiteReaderWithoutSpinTimeWaitsForTheWriter)
{
    t_systhread_rwlock l = nullptr;
    ASSERT_EQ(systhread_rwlock_new(&l, SYSTHREAD_RWLOCK_LITE), 0);
    // Static, because a lambda that is to become a plain function pointer cannot capture locals. A
    // static keeps its value when the test is repeated, hence the reset.
    static std::atomic<bool> writer_done;
    writer_done = false;
    // Taken before the thread starts, so the reader is certain to find a writer inside.
    ASSERT_EQ(systhread_rwlock_wrlock(l), 0);
    t_systhread t = 0;
    systhread_create(
        [](void *p) -> void * {
            auto lock = static_cast<t_systhread_rwlock>(p);
            EXPECT_EQ(systhread_rwlock_rdlock(lock), 0);
            EXPECT_TRUE(writer_done.load()); // got in only after the writer left
            systhread_rwlock_rdunlock(lock);
            return nullptr;
        },
        l, 0, 0, 0, &t);
    // Gives the reader time to start waiting. If it starts later the test still passes, since the
    // flag is set by then.
    systhread_sleep(20);
    // Must come before the unlock: the other way round, the reader could get in and still read
    // false.
    writer_done = true;
    systhread_rwlock_wrunlock(l);
    systhread_join(t, nullptr);
    systhread_rwlock_free(l);
}
