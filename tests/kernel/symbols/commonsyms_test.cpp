// Common symbols: the fixed slot order plug-ins index, and the legacy symbol pointers.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

namespace {

// Views the table as a plain array of pointer-sized words, so n is a word index. Word 0 holds the
// version number and not a symbol, so n must run from 1 to COMMON_SYMBOLS_COUNT; slot(0) would
// return 500 dressed up as a pointer.
symbol *slot(long n)
{
    return reinterpret_cast<symbol **>(common_symbols_gettable())[n];
}

} // namespace

TEST(CommonSymbols, TableHasItsFixedShape)
{
    t_common_symbols_table *t = common_symbols_gettable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, g_common_symbols);
    EXPECT_EQ(t->cs_version, 500);
    // Reading the version again as word 0 pins the field to the very start of the table, which the
    // indexing in slot() relies on.
    EXPECT_EQ(reinterpret_cast<t_ptr_int *>(t)[0], 500);
    // One memory block of 1,455 words.
    EXPECT_EQ(sysmem_ptrsize(reinterpret_cast<t_ptr>(t)), 1455u * sizeof(void *));
}

TEST(CommonSymbols, SlotsHoldTheirNames)
{
    struct {
        long slot;
        const char *name;
    } cases[] = {
        {1, "_preset"}, {41, "anything"}, {161, ","}, {162, "-"}, {163, ";"}, {164, " "},
        {269, "delete"}, {270, "delete"}, {569, "lines"}, {781, "lines"}, {644, "insert"},
        {646, "insert"}, {921, ""}, {1453, "zzz"}, {1454, "Sans Serif"},
    };
    for (auto &c : cases) {
        // A null slot ends the test here, before the next line reads s_name through it.
        ASSERT_NE(slot(c.slot), nullptr) << c.slot;
        EXPECT_STREQ(slot(c.slot)->s_name, c.name) << c.slot;
        EXPECT_EQ(slot(c.slot), gensym(c.name)) << c.slot;
    }
    // The name list has no entry for the version word, so it runs one behind the table: slot 1
    // pairs with name 0, and slot 1454 with name 1453.
    for (long n = 1; n <= COMMON_SYMBOLS_COUNT; n++)
        ASSERT_EQ(slot(n), gensym(common_symbols_names[n - 1])) << n;
}

TEST(CommonSymbols, RepeatedNamesShareOneSymbol)
{
    EXPECT_EQ(slot(269), slot(270));
    EXPECT_EQ(csym_delete, csym_delete_2);
    EXPECT_EQ(slot(569), slot(781));
    EXPECT_EQ(slot(644), slot(646));
    EXPECT_EQ(slot(921), gensym(""));
    EXPECT_EQ(csym_emptyname, ps_);
}

TEST(CommonSymbols, MacrosReadTheirSlots)
{
    EXPECT_EQ(csym__preset, slot(1));
    // Checked by text and not by slot number, so a macro that reads a neighbouring slot fails even
    // though that slot holds a valid symbol.
    EXPECT_EQ(csym_bang, gensym("bang"));
    EXPECT_EQ(csym_char_space, slot(164));
    EXPECT_EQ(csym_Sans_Serif, slot(1454));
    EXPECT_EQ(csym_utf_8, gensym("utf-8"));
    EXPECT_EQ(csym_pound_B, gensym("#B"));
    EXPECT_EQ(csym_angle_default, gensym("<default>"));
}

TEST(CommonSymbols, SecondInitChangesNothing)
{
    t_common_symbols_table *t = common_symbols_gettable();
    t_common_symbols_table copy;
    // A bytewise snapshot shows a change in any slot, while the pointer check below shows whether
    // the table itself was replaced.
    std::memcpy(&copy, t, sizeof copy);
    t_atom_long before = symtab_total();
    common_symbols_init();
    mess_init();
    EXPECT_EQ(common_symbols_gettable(), t);
    EXPECT_EQ(std::memcmp(&copy, t, sizeof copy), 0);
    // An equal total means the repeated calls interned no new name.
    EXPECT_EQ(symtab_total(), before);
}

TEST(CommonSymbols, LegacyPointersAreTheStaticSymbols)
{
    struct {
        symbol *ps;
        const char *name;
    } cases[] = {
        {ps_int, "int"}, {ps_bang, "bang"}, {ps_float, "float"}, {ps_list, "list"}, {ps_set, "set"},
        {ps_in1, "in1"}, {ps_in2, "in2"}, {ps_ft1, "ft1"}, {ps_ft2, "ft2"}, {ps_assist, "assist"},
        {ps_anything, "anything"}, {ps_dblclick, "dblclick"}, {ps_click, "click"}, {ps_enable, "enable"},
        {ps_update, "update"}, {ps_, ""}, {ps_symbol, "symbol"}, {ps_monitor, "monitor"},
    };
    for (auto &c : cases) {
        ASSERT_NE(c.ps, nullptr) << c.name;
        EXPECT_EQ(c.ps, gensym(c.name)) << c.name;
        // Together the two bounds place the pointer inside the static array, so a symbol with the
        // right text but made at run time would fail.
        EXPECT_GE(c.ps, &symtab_static_symbols[0]) << c.name;
        EXPECT_LT(c.ps, &symtab_static_symbols[SYMTAB_STATIC_COUNT]) << c.name;
    }
}
