/*
** The post queue (postqueue.h). The AbstractFifo keeps the read and write positions; writers copy pointers
** in under the critical section, the reader moves them out alone.
*/
#include "console/postqueue.h"

#include <algorithm>
#include <cassert>

// Carries row pointers from posting threads to one reader. AbstractFifo hands out slot numbers,
// and the code copies pointers into or out of slots_ before the scope object's end advances the
// position. enqueue, resize and forget share lock_; dequeue takes no lock, so resize can call it
// while holding that non-recursive mutex.
Postqueue::Postqueue(int size)
    : fifo_(std::max(size, POSTROW_QUEUESIZE)), slots_(new postrow *[static_cast<size_t>(fifo_.getTotalSize())]())
{
}

Postqueue::~Postqueue()
{
    postrow **rows = nullptr;
    const int n = dequeue(&rows, fifo_.getTotalSize());
    for (int i = 0; i < n; i++)
        postrow_free(rows[i]);
    delete[] rows;
    delete[] slots_;
}

int Postqueue::enqueue(postrow *const *rows, int count, int *taken)
{
    const std::lock_guard<std::mutex> sl(lock_);
    int n = 0;
    if (count > 0) {
        const auto scope = fifo_.write(count);
        // The scope spans free slots only: with 3 free and a count of 5, n ends at 3, the answer
        // is 1, and rows[3] and rows[4] stay with the caller.
        scope.forEach([&](int slot) { slots_[slot] = rows[n++]; });
    }
    if (taken)
        *taken = n;
    return n < count ? 1 : 0;
}

int Postqueue::dequeue(postrow ***out, int limit)
{
    *out = nullptr;
    const int ready = std::min(fifo_.getNumReady(), std::max(limit, 0));
    if (ready <= 0)
        return 0;
    auto *rows = new postrow *[static_cast<size_t>(ready)];
    int n = 0;
    const auto scope = fifo_.read(ready);
    scope.forEach([&](int slot) {
        rows[n++] = slots_[slot];
        // Must happen inside the scope, because its end gives the slot back to the writers.
        slots_[slot] = nullptr;
    });
    assert(n == ready);
    *out = rows;
    return n;
}

void Postqueue::resize(int n)
{
    n = std::max(n, POSTROW_QUEUESIZE);
    const std::lock_guard<std::mutex> sl(lock_);
    if (n == fifo_.getTotalSize())
        return;
    postrow **rows = nullptr;
    const int lost = dequeue(&rows, fifo_.getTotalSize());
    for (int i = 0; i < lost; i++)
        postrow_free(rows[i]);
    delete[] rows;
    delete[] slots_;
    slots_ = new postrow *[static_cast<size_t>(n)]();
    fifo_.setTotalSize(n);
    fifo_.reset();
}

void Postqueue::forget(struct object *x)
{
    const std::lock_guard<std::mutex> sl(lock_);
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // This reports positions without advancing them, so the rows stay queued. Filled slots that
    // wrap past the ring's end come back as two runs, hence two loops.
    fifo_.prepareToRead(fifo_.getNumReady(), start1, size1, start2, size2);
    auto clear = [x](postrow *r) {
        if (!r)
            return;
        if (__atomic_load_n(&r->pr_object, __ATOMIC_ACQUIRE) == x)
            __atomic_store_n(&r->pr_object, static_cast<struct object *>(nullptr), __ATOMIC_RELEASE);
        if (__atomic_load_n(&r->pr_loop, __ATOMIC_ACQUIRE) == x)
            __atomic_store_n(&r->pr_loop, static_cast<struct object *>(nullptr), __ATOMIC_RELEASE);
    };
    for (int i = 0; i < size1; i++)
        clear(slots_[start1 + i]);
    for (int i = 0; i < size2; i++)
        clear(slots_[start2 + i]);
}
