// Kernel symbols: the table the kernel's compared names are read through holds, field by field, the very
// symbol gensym gives for each listed name, and the accessors of both tables read the same symbols.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"

TEST(KernelSymbols, EveryFieldIsTheSymbolOfItsName)
{
    ASSERT_NE(g_kernel_symbols, nullptr);
    auto **slots = reinterpret_cast<symbol **>(g_kernel_symbols);
    std::set<std::string> names;
    for (long i = 0; i < KERNEL_SYMBOLS_COUNT; i++) {
        const char *name = kernel_symbols_names[i];
        EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
        EXPECT_EQ(slots[i], gensym(name)) << name;
        EXPECT_STREQ(slots[i]->s_name, name);
        // Not a common symbol, and not a name gensym rewrites.
        for (long k = 0; k < COMMON_SYMBOLS_COUNT; k++)
            EXPECT_STRNE(common_symbols_names[k], name);
        EXPECT_NE(std::strncmp(name, "---", 3), 0) << name;
    }
}

TEST(KernelSymbols, AccessorsReadTheSymbolsOfTheirNames)
{
    const struct {
        symbol *got;
        const char *name;
    } cases[] = {
        {ksym_pound_S, "#S"},
        {ksym_angle_dictionary_object, "<dictionary-object>"},
        {ksym_pound_uniqueid, "##uniqueid##"},
        {ksym_hh_mm_ss, "hh:mm:ss"},
        {ksym_char_lbrace, "{"},
        {ksym_checkin, "checkin"},
        {csym_nobox, "nobox"},
        {csym_emptyname, ""},
        {csym_pound_P, "#P"},
        {csym_angle_default, "<default>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, gensym(c.name)) << c.name;
    EXPECT_NE(ksym_pound_S, csym_pound_P);
}
