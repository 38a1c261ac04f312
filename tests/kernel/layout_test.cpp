// The records plug-ins read directly keep their frozen shape.
#include <gtest/gtest.h>

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/symbol.h"
#include "kernel/types.h"

// The codes are compared with plain numbers, so renumbering a constant fails here even if all its
// users are rebuilt with it.
TEST(Layout, AtomTypeCodesAreFixed)
{
    EXPECT_EQ(A_LONG, 1);
    EXPECT_EQ(A_FLOAT, 2);
    EXPECT_EQ(A_SYM, 3);
    EXPECT_EQ(A_OBJ, 4);
    EXPECT_EQ(A_SEMI, 10);
    EXPECT_EQ(A_COMMA, 11);
    EXPECT_EQ(A_DOLLAR, 12);
    EXPECT_EQ(A_DOLLSYM, 13);
    EXPECT_EQ(A_GIMMEBACK, 14);
    EXPECT_EQ(OBEX_MARKER, 0x6F626578u);
}

TEST(Layout, MemoryHeaderHoldsSizeAndMarker)
{
    t_ptr p = sysmem_newptr(10);
    ASSERT_NE(p, nullptr);
    // Two 64-bit words sit before the pointer: the size 16 bytes back, stored as asked for, and
    // the marker 8 bytes back.
    auto *words = reinterpret_cast<uint64_t *>(p) - 2;
    EXPECT_EQ(words[0], 10u);
    EXPECT_EQ(words[1], 0x4C415247u);
    sysmem_freeptr(p);
}

TEST(Layout, SymbolsAreUnique)
{
    EXPECT_EQ(gensym("abc"), gensym("abc"));
    EXPECT_NE(gensym("abc"), gensym("abd"));
    EXPECT_STREQ(gensym("abc")->s_name, "abc");
}
