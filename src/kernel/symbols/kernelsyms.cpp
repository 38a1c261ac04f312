/*
** The kernel symbols' table: one memory block made once at start-up and never freed or written again.
** Names are interned in list order; every field holds the symbol gensym gives for its name.
*/
#include "kernel/symbols/kernelsyms.h"

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <mutex>

extern "C" {

t_kernel_symbols_table *g_kernel_symbols;

void kernel_symbols_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto *table = reinterpret_cast<t_kernel_symbols_table *>(sysmem_newptrclear(sizeof(t_kernel_symbols_table)));
        if (!table)
            return;
        auto **slots = reinterpret_cast<symbol **>(table);
        for (long i = 0; i < KERNEL_SYMBOLS_COUNT; i++) {
            slots[i] = gensym(kernel_symbols_names[i]);
            assert(slots[i]);
        }
        g_kernel_symbols = table;
    });
}

} // extern "C"
