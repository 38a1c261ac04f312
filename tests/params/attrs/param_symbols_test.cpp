// The parameter symbol table: filled at start-up, every slot a symbol, in the order of its data file, the
// labels interned through the translation call.
#include <gtest/gtest.h>

#include "data/translate/translate.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/attrs/param_symbols.h"

namespace {

TEST(ParamSymbols, EverySlotHoldsItsSymbolInOrder)
{
    // The cast reads the struct as an array of symbol pointers, so a slot number is a member's
    // position; a member of another type among them would shift the rest.
    auto *slots = reinterpret_cast<symbol **>(&s_ps);
    for (long i = 0; i < PARAM_SYMBOLS_COUNT; ++i)
        ASSERT_NE(slots[i], nullptr) << "slot " << i;
    struct Case {
        long slot;
        symbol *sym;
        const char *name;
    };
    const Case cases[] = {
        {0, ps_valueof, "valueof"},
        {10, ps_hidden_parameter_type, "_parameter_type"},
        {42, ps_reserved_42, ""},
        {86, ps_tarvix_remote_, "tarvix.remote~"},
        {101, ps_label_Integer, "Integer"},
        {131, ps_pound_parameter_minmax_setting, "##parameter_minmax_setting##"},
        {147, ps_parameter_overrides, "parameter_overrides"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(slots[c.slot], c.sym) << c.name;
        // Interning a name again gives the same symbol, so comparing pointers also proves the
        // text. The slot's flag picks the call: slot 101, flag 1, must match gensym_tr("Integer"),
        // and slot 0, flag 0, must match gensym("valueof").
        EXPECT_EQ(c.sym, param_symbols_translated[c.slot] ? gensym_tr(c.name) : gensym(c.name)) << c.name;
    }
    EXPECT_EQ(param_symbols_translated[101], 1);
    EXPECT_EQ(param_symbols_translated[0], 0);
    EXPECT_EQ(parameter_symbol_init(), 0) << "a second call changes nothing";
    EXPECT_EQ(ps_valueof, gensym("valueof"));
}

} // namespace
