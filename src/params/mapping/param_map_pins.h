/*
** Pins and deferred freeing for the mapping tables' published snapshots. A reader pins for the scope of a read
** (pins nest), loads the snapshot pointer and reads it; a writer publishes a new snapshot, then retires the old
** one, which is freed once no pin taken before its retirement remains. A pin costs the reader two stores to its
** own thread's record and no atomic read-modify-write or fence: the freeing side pays for the ordering with a
** process-wide memory barrier (the system's membarrier), or, where the system has none (and under the thread
** sanitizer, which does not see that barrier), the pin's store is sequentially consistent.
** Invariants: a thread's record holds 0 while the thread holds no pin, else the epoch read when the outermost
** pin was taken; what was retired at epoch t is freed only once every record holds 0 or more than t; a record
** lives in its thread's own storage and is in the registry from the thread's first pin to the thread's end.
*/
#ifndef PLIX_PARAMS_MAPPING_PARAM_MAP_PINS_H
#define PLIX_PARAMS_MAPPING_PARAM_MAP_PINS_H

#include <atomic>
#include <cassert>
#include <cstdint>

namespace parameter_map_pins {

/* One thread's pin record, in the thread's own storage on a cache line of its own, so that readers of different
   threads share nothing and a pin reaches its record without a pointer. */
struct alignas(64) reader {
    std::atomic<uint64_t> pinned{0};   // 0, or the epoch the outermost pin read
    reader *next = nullptr;            // the registry (under its mutex)
    bool enrolled = false;             // in the registry; only the owning thread reads it
};

inline std::atomic<uint64_t> g_epoch{1};
/* Whether the freeing side's barrier orders the pins' plain stores (set once, before the first record is
   enrolled). */
inline std::atomic<bool> g_asymmetric{false};
inline thread_local reader tl_reader;

/* Puts the calling thread's record in the registry, on its first pin. */
void enroll();

/* Keeps what the thread reads of published snapshots alive for its scope. A pin inside another of the same
   thread changes nothing: the outer one already holds an older epoch. */
class pin {
public:
    pin()
    {
        reader &r = tl_reader;
        if (__builtin_expect(!r.enrolled, 0))
            enroll();
        outer_ = r.pinned.load(std::memory_order_relaxed) == 0;
        if (!outer_)
            return;
        const uint64_t e = g_epoch.load(std::memory_order_acquire);
        if (g_asymmetric.load(std::memory_order_relaxed)) {
            r.pinned.store(e, std::memory_order_relaxed);
            // the reads that follow stay after the store; the freeing side's barrier orders the processor
            std::atomic_signal_fence(std::memory_order_seq_cst);
        } else {
            r.pinned.store(e, std::memory_order_seq_cst);
        }
    }
    ~pin()
    {
        if (outer_)
            tl_reader.pinned.store(0, std::memory_order_release);
    }
    pin(const pin &) = delete;
    pin &operator=(const pin &) = delete;

private:
    bool outer_;
};

/* Puts p aside to be freed by release(p) once no pin taken before now remains; once a few items wait, frees what
   may go. Call after the snapshot that replaces p's is published (sequentially consistent store). Any thread,
   pinned or not (a pinned caller's own pin keeps p). */
void retire(void *p, void (*release)(void *));
/* Frees every retired item no pin can still reach. */
void reclaim();
/* How many retired items wait to be freed. */
long retired_count();

} // namespace parameter_map_pins

#endif
