/*
** The MIDI seam record: empty until the devices layer and the MIDI input objects start; and the generation of the
** port lists. Invariants: the generation only grows, one step for each change told.
*/
#include "kernel/ports/midiseams.h"

#include <atomic>

namespace {

std::atomic<unsigned long> s_portgeneration{0};

} // namespace

extern "C" {

unsigned long midiports_generation(void)
{
    return s_portgeneration.load(std::memory_order_acquire);
}

void midiports_changed(void)
{
    s_portgeneration.fetch_add(1, std::memory_order_acq_rel);
}
}
