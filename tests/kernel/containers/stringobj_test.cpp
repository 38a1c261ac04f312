// String objects: capacity growth, chopping, value text, cloning and blobs.
#include <gtest/gtest.h>

#include "kernel/symbols/atom.h"
#include "kernel/objects/object.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

namespace {

TEST(StringObject, GrowthAndChop)
{
    t_string *s = string_new("");
    // An empty string still takes one byte for its terminator.
    EXPECT_EQ(s->s_size, 1);
    string_append(s, "abc");
    EXPECT_EQ(s->s_size, 516);
    const char *block = string_getptr(s);
    // Six characters and the terminator need 7 bytes, well within 516.
    string_append(s, "def");
    EXPECT_EQ(string_getptr(s), block) << "room left: the block does not move";
    EXPECT_STREQ(string_getptr(s), "abcdef");
    string_chop(s, 2);
    EXPECT_STREQ(string_getptr(s), "abcd");
    // Chopping more than the length stops at the empty string.
    string_chop(s, 100);
    EXPECT_STREQ(string_getptr(s), "");
    // Reserving less than the current capacity does not shrink the block.
    string_reserve(s, 10);
    EXPECT_EQ(s->s_size, 516);
    object_free(s);
}

TEST(StringObject, ValueTextAndClone)
{
    t_string *s = string_new("hello");
    // One byte holds only the terminator, so the text is cut to nothing.
    char buf[1] = {'x'};
    char *p = buf;
    long size = 1;
    string_getvaluetext(s, &size, &p);
    EXPECT_STREQ(p, "");
    char *mine = nullptr;
    // Size 0 with a null pointer asks for a new block: 5 characters plus terminator make 6, and
    // the caller frees it.
    size = 0;
    string_getvaluetext(s, &size, &mine);
    EXPECT_EQ(size, 6);
    EXPECT_STREQ(mine, "hello");
    sysmem_freeptr(mine);
    t_string *c = string_clone(s);
    string_append(c, " world");
    EXPECT_STREQ(string_getptr(s), "hello");
    EXPECT_STREQ(string_getptr(c), "hello world");
    // The length 4 includes the terminator, so three characters remain.
    string_deserializeblob(c, 4, "abcdef");
    EXPECT_STREQ(string_getptr(c), "abc");
    t_handle h = nullptr;
    ASSERT_EQ(string_serializeblob(s, &h), 0);
    EXPECT_STREQ(*h, "hello");
    sysmem_freehandle(h);
    object_free(c);
    object_free(s);
    t_string *none = string_new(nullptr);
    EXPECT_EQ(string_getptr(none), nullptr);
    // Cloning keeps a null text null.
    t_string *nc = string_clone(none);
    EXPECT_EQ(string_getptr(nc), nullptr);
    object_free(nc);
    object_free(none);
}

TEST(StringObject, ToAtom)
{
    atom a;
    atom_setobj(&a, string_new("sym text"));
    string_toatom(&a);
    EXPECT_EQ(a.a_type, A_SYM);
    EXPECT_EQ(a.a_w.w_sym, gensym("sym text"));
    // An atom that holds no object is left as it is.
    atom_setlong(&a, 3);
    string_toatom(&a);
    EXPECT_EQ(a.a_type, A_LONG);
}

} // namespace
