/*
** The style generation (stylegeneration.h): a counter that starts at 1 and only grows. A change is advanced
** with release order and read with acquire order, so a reader that finds the generation unchanged after
** reading a font also sees the values that were current when it read it.
*/
#include "patcher/styles/stylegeneration.h"

#include <atomic>

namespace {

std::atomic<uint64_t> s_style_generation{1};

} // namespace

uint64_t style_generation(void)
{
    return s_style_generation.load(std::memory_order_acquire);
}

void style_generation_advance(void)
{
    s_style_generation.fetch_add(1, std::memory_order_acq_rel);
}
