/*
** The signal probe's triple buffer (see signalprobe.h). Three sets: the writer fills its own, then swaps it
** with the middle one and marks the middle fresh; the reader, seeing the mark, swaps its own with the middle.
** Each side touches only its own set and the middle index, so neither waits and no set is read while written.
** Invariant: the three indices (writer's, middle, reader's) are always 0, 1 and 2 in some order.
*/
#include "patcher/cords/signalprobe.h"

#include "kernel/threads/systhread.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <new>

struct _signalprobe {
    t_signalprobe_frame sets[3];
    std::atomic<int> middle{1};   // index, with FRESH while the writer put a set there the reader has not taken
    int back = 2;                 // the writer's own
    int front = 0;                // the reader's own
    t_atom_long written = 0;      // the writer's count of sets
};

namespace {

constexpr int FRESH = 4;

} // namespace

PLIX_EXTERN_C_BEGIN

t_signalprobe *signalprobe_new(void)
{
    auto *x = new (std::nothrow) _signalprobe();
    if (x)
        for (auto &s : x->sets)
            s = t_signalprobe_frame{};
    return x;
}

void signalprobe_free(t_signalprobe *x)
{
    delete x;
}

void signalprobe_write(t_signalprobe *x, long first, long count, const double *values)
{
    if (!x)
        return;
    count = std::clamp(count, 0L, (long)SIGNALPROBE_MAXCHANNELS);
    t_signalprobe_frame &s = x->sets[x->back];
    s.first = first < 0 ? 0 : first;
    s.count = values ? count : 0;
    for (long i = 0; i < s.count; i++)
        s.values[i] = values[i];
    s.serial = ++x->written;
    // Release: the reader that takes the set sees it whole.
    const int old = x->middle.exchange(x->back | FRESH, std::memory_order_acq_rel);
    x->back = old & 3;
}

long signalprobe_read(t_signalprobe *x, t_signalprobe_frame *out)
{
    if (!x || !out)
        return 0;
    assert(systhread_ismainthread());
    long fresh = 0;
    if (x->middle.load(std::memory_order_acquire) & FRESH) {
        const int old = x->middle.exchange(x->front, std::memory_order_acq_rel);
        x->front = old & 3;
        fresh = 1;
    }
    *out = x->sets[x->front];
    return fresh;
}

PLIX_EXTERN_C_END
