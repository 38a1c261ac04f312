/*
** Filling the parameter layer's symbol table (see param_symbols.h) from the generated names. Invariants: the
** record is exactly one symbol pointer per slot; it is filled once, on the main thread, at start-up.
*/
#include "params/attrs/param_symbols.h"

#include "data/translate/translate.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>

static_assert(sizeof(t_param_symbols_table) == PARAM_SYMBOLS_COUNT * sizeof(symbol *), "one symbol per slot");

extern "C" {

t_param_symbols_table s_ps;

long parameter_symbol_init(void)
{
    auto *slots = reinterpret_cast<symbol **>(&s_ps);
    if (slots[0])
        return 0;
    for (long i = 0; i < PARAM_SYMBOLS_COUNT; ++i) {
        const char *name = param_symbols_names[i];
        slots[i] = !name ? csym_emptyname : param_symbols_translated[i] ? gensym_tr(name) : gensym(name);
        assert(slots[i]);
    }
    return 0;
}

} // extern "C"
