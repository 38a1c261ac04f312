/*
** Bookkeeping of the automatic invariant checks: the per-kind run counters and the sampling rule for large
** containers. Invariant: a kind's counter only grows.
*/
#include "kernel/invariants.h"

#include <atomic>

namespace {

std::atomic<t_atom_long> s_runs[PLIX_CHECK_KINDS];

// Per thread, so concurrent changes of different containers do not contend on one counter.
thread_local uint64_t t_tick = 0;
thread_local long t_check_holds = 0;   // holds taken on this thread and not let go

} // namespace

extern "C" {

long plix_invariants_on(void) { return PLIX_INVARIANTS ? 1 : 0; }

long plix_invariants_due(t_plix_check kind, t_atom_long size)
{
    if (t_check_holds > 0)
        return 0;
    if (size > PLIX_INVARIANTS_FULL && ++t_tick % (uint64_t)(size / PLIX_INVARIANTS_FULL + 1) != 0)
        return 0;
    if (kind >= 0 && kind < PLIX_CHECK_KINDS)
        s_runs[kind].fetch_add(1, std::memory_order_relaxed);
    return 1;
}

void plix_invariants_hold(long on)
{
    t_check_holds += on ? 1 : -1;
    if (t_check_holds < 0)
        t_check_holds = 0;
}

t_atom_long plix_invariants_runs(t_plix_check kind)
{
    return (kind >= 0 && kind < PLIX_CHECK_KINDS) ? s_runs[kind].load(std::memory_order_relaxed) : 0;
}

} // extern "C"
