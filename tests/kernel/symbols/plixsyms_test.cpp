// Plix symbols: the table the layers above the kernel read their constant names through holds, field by
// field, the very symbol gensym gives for each listed name; no name is also a common or kernel symbol; and the
// committed tables are what scripts/gen_symbols.py makes of the lists.
#include <gtest/gtest.h>

#include "repo_scripts.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/wait.h>

#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

TEST(PlixSymbols, EveryFieldIsTheSymbolOfItsName)
{
    ASSERT_NE(g_plix_symbols, nullptr);
    auto **slots = reinterpret_cast<symbol **>(g_plix_symbols);
    std::set<std::string> others(common_symbols_names, common_symbols_names + COMMON_SYMBOLS_COUNT);
    others.insert(kernel_symbols_names, kernel_symbols_names + KERNEL_SYMBOLS_COUNT);
    std::set<std::string> names;
    for (long i = 0; i < PLIX_SYMBOLS_COUNT; i++) {
        const char *name = plix_symbols_names[i];
        EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
        EXPECT_EQ(slots[i], gensym(name)) << name;
        EXPECT_EQ(others.count(name), 0u) << name << " is a common or kernel symbol";
        EXPECT_NE(std::strncmp(name, "---", 3), 0) << name;
    }
}

TEST(PlixSymbols, AccessorsReadTheSymbolsOfTheirNames)
{
    const struct {
        symbol *got;
        const char *name;
    } cases[] = {
        {psym_pound_temppath, "##temppath##"},
        {psym___pref_resfile__, "__pref_resfile__"},
        {psym_addpath, "addpath"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, gensym(c.name)) << c.name;
}

// The committed symbol tables are what the lists in scripts/data generate.
TEST(PlixSymbols, GeneratedTablesMatchTheLists)
{
    EXPECT_TRUE(generated_code_matches("gen_symbols.py"));
}
