/*
** Common symbols and the legacy symbol pointers. The table is one memory block made once and never freed
** or written again; names are interned strictly in slot order, so a repeated name holds one symbol in
** each of its slots and a name that is also static yields the static symbol.
*/
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <cassert>
#include <cstring>
#include <mutex>

extern "C" {

t_common_symbols_table *g_common_symbols;

symbol *ps_int, *ps_bang, *ps_float, *ps_list, *ps_set, *ps_in1, *ps_in2, *ps_ft1, *ps_ft2, *ps_assist,
    *ps_anything, *ps_dblclick, *ps_click, *ps_enable, *ps_update, *ps_, *ps_symbol, *ps_monitor;

} // extern "C"

namespace {

// The static record of a name: the legacy pointers are set before the static table exists.
symbol *static_named(const char *name)
{
    for (symbol &x : symtab_static_symbols)
        if (std::strcmp(x.s_name, name) == 0)
            return &x;
    assert(!"legacy symbol missing from the static symbols");
    return nullptr;
}

} // namespace

extern "C" {

void symbols_init(void)
{
    ps_int = static_named("int");
    ps_bang = static_named("bang");
    ps_float = static_named("float");
    ps_list = static_named("list");
    ps_set = static_named("set");
    ps_in1 = static_named("in1");
    ps_in2 = static_named("in2");
    ps_ft1 = static_named("ft1");
    ps_ft2 = static_named("ft2");
    ps_assist = static_named("assist");
    ps_anything = static_named("anything");
    ps_dblclick = static_named("dblclick");
    ps_click = static_named("click");
    ps_enable = static_named("enable");
    ps_update = static_named("update");
    ps_ = &symtab_static_symbols[SYMTAB_STATIC_COUNT - 1];
    ps_symbol = static_named("symbol");
    ps_monitor = static_named("monitor");
}

void common_symbols_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto *table = reinterpret_cast<t_common_symbols_table *>(sysmem_newptrclear(sizeof(t_common_symbols_table)));
        if (!table)
            return;
        table->cs_version = COMMON_SYMBOLS_VERSION;
        auto **slots = reinterpret_cast<symbol **>(table);
        for (long i = 0; i < COMMON_SYMBOLS_COUNT; i++)
            slots[i + 1] = gensym(common_symbols_names[i]);
        g_common_symbols = table;
    });
}

t_common_symbols_table *common_symbols_gettable(void)
{
    if (!g_common_symbols)
        common_symbols_init();
    return g_common_symbols;
}

} // extern "C"
