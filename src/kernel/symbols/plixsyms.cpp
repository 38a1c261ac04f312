/*
** The plix symbols' table: one memory block made once at start-up and never freed or written again.
** Names are interned in list order; every field holds the symbol gensym gives for its name.
*/
#include "kernel/symbols/plixsyms.h"

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <mutex>

extern "C" {

t_plix_symbols_table *g_plix_symbols;

void plix_symbols_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto *table = reinterpret_cast<t_plix_symbols_table *>(sysmem_newptrclear(sizeof(t_plix_symbols_table)));
        if (!table)
            return;
        auto **slots = reinterpret_cast<symbol **>(table);
        for (long i = 0; i < PLIX_SYMBOLS_COUNT; i++) {
            slots[i] = gensym(plix_symbols_names[i]);
            assert(slots[i]);
        }
        g_plix_symbols = table;
    });
}

} // extern "C"
