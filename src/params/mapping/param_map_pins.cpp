/*
** Pins and deferred freeing for the mapping tables (param_map_pins.h). The registry of the threads' records
** and the retired list are under one mutex. Invariants: an item's tag is the epoch before
** the increment its retirement made, so a pin that read a later epoch was taken after the item's replacement
** was published and cannot reach the item; the barrier runs between that increment and the reading of the
** records.
*/
#include "params/mapping/param_map_pins.h"

#include <cstdint>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_THREAD__)
#define PARAM_MAP_PINS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PARAM_MAP_PINS_TSAN 1
#endif
#endif

namespace parameter_map_pins {

namespace {

struct retired_item {
    void *p;
    void (*release)(void *);
    uint64_t tag;
};

/* How many retired items wait before a retirement frees what it can: each freeing costs a process-wide barrier,
   which interrupts every running thread of the process. */
constexpr size_t k_reclaim_batch = 16;

std::mutex s_lock;   // the registry and the retired list
reader *s_readers = nullptr;
std::vector<retired_item> *s_retired = nullptr;

/* Whether the system's process-wide barrier is there: asked and registered once. The thread sanitizer does not
   see that barrier, so its builds keep the pins' sequentially consistent stores. */
bool asymmetric_ready()
{
    static const bool ready = [] {
#if defined(__linux__) && defined(SYS_membarrier) && !defined(PARAM_MAP_PINS_TSAN)
        const long cmds = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        if (cmds < 0 || !(cmds & MEMBARRIER_CMD_PRIVATE_EXPEDITED))
            return false;
        if (syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) != 0)
            return false;
        g_asymmetric.store(true, std::memory_order_relaxed);
        return true;
#else
        return false;
#endif
    }();
    return ready;
}

/* Orders every pin's store before the freeing side's next reads: false when that could not be done. */
bool barrier()
{
    if (asymmetric_ready()) {
#if defined(__linux__) && defined(SYS_membarrier)
        return syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
#endif
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return true;
}

/* Takes the thread's record out of the registry when the thread ends. */
struct reader_release {
    bool armed = false;
    ~reader_release()
    {
        reader *r = &tl_reader;
        if (!armed || !r->enrolled)
            return;
        assert(r->pinned.load(std::memory_order_relaxed) == 0);
        std::lock_guard<std::mutex> l(s_lock);
        for (reader **p = &s_readers; *p; p = &(*p)->next)
            if (*p == r) {
                *p = r->next;
                break;
            }
        r->enrolled = false;
    }
};
thread_local reader_release tl_release;

} // namespace

void enroll()
{
    (void)asymmetric_ready();   // the pins' kind is fixed before any record is used
    tl_release.armed = true;    // the thread's end takes the record out
    reader *r = &tl_reader;
    std::lock_guard<std::mutex> l(s_lock);
    r->next = s_readers;
    s_readers = r;
    r->enrolled = true;
}

void reclaim()
{
    std::vector<retired_item> doomed;
    {
        std::lock_guard<std::mutex> l(s_lock);
        if (!s_retired || s_retired->empty())
            return;
        if (!barrier())
            return;   // nothing is known of the pins: everything stays for a later try
        uint64_t oldest = UINT64_MAX;
        for (reader *x = s_readers; x; x = x->next) {
            const uint64_t v = x->pinned.load(std::memory_order_seq_cst);
            if (v && v < oldest)
                oldest = v;
        }
        size_t kept = 0;
        for (retired_item &item : *s_retired) {
            if (item.tag < oldest)
                doomed.push_back(item);
            else
                (*s_retired)[kept++] = item;
        }
        s_retired->resize(kept);
    }
    for (retired_item &item : doomed)
        item.release(item.p);
}

void retire(void *p, void (*release)(void *))
{
    if (!p)
        return;
    {
        std::lock_guard<std::mutex> l(s_lock);
        if (!s_retired)
            s_retired = new std::vector<retired_item>();
        s_retired->push_back({p, release, g_epoch.fetch_add(1, std::memory_order_seq_cst)});
        if (s_retired->size() < k_reclaim_batch)
            return;
    }
    reclaim();
}

long retired_count()
{
    std::lock_guard<std::mutex> l(s_lock);
    return s_retired ? (long)s_retired->size() : 0;
}

} // namespace parameter_map_pins
