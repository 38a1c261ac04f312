// Small kernel helpers: the 80-bit extended form, method presence, object class checks, symobjects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/containers/dictionary.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/kernhelpers.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/objcore_helper.h"
#include "kernel/recorder_helper.h"
#include "kernel/symbols/symbol.h"

namespace {

// Turns the ten bytes written by double_to_ieee_80 into two-digit hex with single spaces between
// them, so a failed comparison shows which byte is wrong.
std::string hex80(double v)
{
    unsigned char b[10];
    double_to_ieee_80(reinterpret_cast<char *>(b), v);
    std::string out;
    char part[4];
    for (unsigned char c : b) {
        std::snprintf(part, sizeof part, "%02X ", c);
        out += part;
    }
    // Each byte leaves a space behind it, so the last one is cut. The loop has run ten times by
    // now; pop_back on an empty string would be undefined.
    out.pop_back();
    return out;
}

} // namespace

TEST(KernHelpers, DoubleToIeee80)
{
    EXPECT_EQ(hex80(0), "00 00 00 00 00 00 00 00 00 00");
    // Minus zero is expected to lose its sign: the first byte is 00, not 80.
    EXPECT_EQ(hex80(-0.0), "00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(hex80(1.0), "3F FF 80 00 00 00 00 00 00 00");
    EXPECT_EQ(hex80(-2.0), "C0 00 80 00 00 00 00 00 00 00");
    // 44100 is 0xAC44, whose top bit is bit 15, so the exponent is 16383 + 15 = 0x400E and the
    // mantissa starts AC 44 with its leading one stored.
    EXPECT_EQ(hex80(44100), "40 0E AC 44 00 00 00 00 00 00");
    EXPECT_EQ(hex80(48000), "40 0E BB 80 00 00 00 00 00 00");
    EXPECT_EQ(hex80(0.75), "3F FE C0 00 00 00 00 00 00 00");
    for (int e = -60; e <= 60; e++) { // exact powers of two stay normalised whatever the logarithm says
        std::string h = hex80(std::ldexp(1.0, e));
        // Skips the six characters of the sign and exponent bytes, such as "3F FF ", and leaves
        // the mantissa, which for a power of two is its leading one alone.
        EXPECT_EQ(h.substr(6), "80 00 00 00 00 00 00 00") << e;
    }
}

TEST(KernHelpers, MyObjectGetmethodIgnoresTheNoMethodAnswer)
{
    recorder *r = recorder_new();
    // The recorder answers everything through "anything"; a class without it answers nothing.
    plixclass *c = probe_class("kernhelpers_probe");
    void *p = object_alloc(c);
    EXPECT_EQ(my_object_getmethod(p, gensym("nosuchmessage")), nullptr);
    EXPECT_NE(my_object_getmethod(r, gensym("anything")), nullptr);
    object_free(p);
    object_free(r);
}

TEST(KernHelpers, AtomGetobjclass)
{
    recorder *r = recorder_new();
    atom a;
    atom_setlong(&a, 3);
    EXPECT_EQ(atom_getobjclass(&a, gensym("text_recorder")), nullptr);
    atom_setobj(&a, r);
    EXPECT_EQ(atom_getobjclass(&a, gensym("text_recorder")), r);
    EXPECT_EQ(atom_getobjclass(&a, gensym("dictionary")), nullptr);
    object_free(r);
}

TEST(KernHelpers, SymobjectsMatchInLinkedLists)
{
    t_symobject *empty = symobject_new(nullptr);
    ASSERT_NE(empty, nullptr);
    // A null name is stored as the empty symbol, which is why the match against gensym("") below
    // succeeds.
    EXPECT_EQ(empty->sym, gensym(""));
    EXPECT_EQ(symobject_linklist_match(empty, gensym("")), 1);
    t_symobject *named = symobject_new(gensym("alpha"));
    EXPECT_EQ(symobject_linklist_match(named, gensym("alpha")), 1);
    EXPECT_EQ(symobject_linklist_match(named, gensym("beta")), 0);
    EXPECT_EQ(named->thing1, nullptr);
    object_free(empty);
    object_free(named);
}

TEST(KernHelpers, AtomCopyAndOneCopy)
{
    atom src[3], dst[3];
    for (int i = 0; i < 3; i++)
        atom_setlong(&src[i], i + 10);
    atom_copy(3, src, dst);
    EXPECT_EQ(dst[2].a_w.w_long, 12);
    // From 10 11 12 this must give 10 10 11. A plain forward copy would overwrite src[1] before
    // reading it and leave 10 in src[2].
    atom_copy(2, src, src + 1); // overlapping
    EXPECT_EQ(src[2].a_w.w_long, 11);
    void *o = onecopy_new();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(object_classname(o), gensym("onecopy"));
    object_free(o);
    EXPECT_EQ(onecopy_fileload("nothing.pat", 0), nullptr);
}

TEST(KernHelpers, PostdictionaryPostsJson)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("width"), 640);
    PostCapture cap;
    postdictionary(reinterpret_cast<object *>(d));
    std::string posted = cap.text();
    EXPECT_NE(posted.find("\"width\" : 640"), std::string::npos) << posted;
    object_free(d);
}
