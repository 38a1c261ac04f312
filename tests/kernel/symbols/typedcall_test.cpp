// Typed calls and atom formats: atom_gettext's rules, the format builder and reader, the array converters
// and the families that pass built lists on.
#include "kernel/objcore_helper.h"
#include "kernel/atoms_helper.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/text/binbuf.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"

namespace {

// Checks how atoms are turned into text, and how atom lists are built from format strings, arrays,
// parsed text and message buffers before a method, constructor or attribute receives them. Text
// cases share one helper that lets atom_gettext allocate the string, copies it and frees it. On
// the receiving side, a small summing method and a sink class leave what they were given in
// file-level counters and object fields, which the tests read after a call. Where a builder starts
// from a zero count and a null pointer, it allocates the list and the test frees it; where the
// test supplies an array, its count is the capacity.
std::string typedcall_text_of(std::initializer_list<atom> atoms, long flags)
{
    std::vector<atom> v(atoms);
    long size = 0;
    char *t = nullptr;
    EXPECT_EQ(atom_gettext(static_cast<long>(v.size()), v.data(), &size, &t, flags), 0);
    std::string s = t ? t : "<null>";
    sysmem_freeptr(t);
    return s;
}

TEST(AtomGettext, ConversionRules)
{
    // Rows differ by atom kind or flag, so neighbours can be compared: "a;b" is escaped with no
    // flags, quoted under 0x4 and left bare under 0x2. A comma atom attaches to the text before it
    // without a space, while flag 0x8 puts commas between plain values.
    struct tcase {
        std::initializer_list<atom> atoms;
        long flags;
        const char *text;
    } cases[] = {
        {{L(1), F(2.5), S("hello world"), T(A_COMMA), S("x")}, 0, "1 2.5 \"hello world\", x"},
        {{S("a;b")}, 0, "a\\;b"},
        {{S("a;b")}, 0x4, "\"a;b\""},
        {{S("a;b")}, 0x2, "a;b"},
        {{S("q\"b")}, 0x4, "\"q\\\"b\""},
        {{F(3.0)}, 0, "3."},
        {{F(3.0)}, 0x10, "3.000000"},
        {{F(3.0)}, 0x40, "3."},
        {{F(1.0 / 3)}, 0x20, "0.333333333333"},
        {{DS("1-foo")}, 0, "$1-foo"},
        {{T(A_DOLLAR, 2), T(A_SEMI)}, 0, "$2 ;"},
        {{L(1), L(2)}, 0x8, "1, 2"},
        {{T(A_OBJ, 0)}, 0, "<nogood_object>"},
        {{T(99)}, 0, "<unknown>"},
    };
    for (const tcase &k : cases)
        EXPECT_EQ(typedcall_text_of(k.atoms, k.flags), k.text) << k.text;
}

TEST(AtomGettext, CallerBufferIsNeverOverrun)
{
    atom a = L(12345);
    char buf[4];
    char *p = buf;
    // A non-null pointer with a size makes atom_gettext write into that buffer. Four bytes hold
    // three digits and the terminator, so 12345 becomes "123" and the call still returns 0.
    long size = 4;
    EXPECT_EQ(atom_gettext(1, &a, &size, &p, 0), 0);
    EXPECT_STREQ(buf, "123");
    // Zero size with a null pointer asks for an allocated string; no atoms still give an empty
    // string, not null, and it has to be freed.
    long zs = 0;
    char *z = nullptr;
    EXPECT_EQ(atom_gettext(0, nullptr, &zs, &z, 0), 0);
    EXPECT_STREQ(z, "");
    sysmem_freeptr(z);
    EXPECT_EQ(atom_gettext(-1, &a, &size, &p, 0), -1);
}

TEST(AtomFormat, BuildAndRead)
{
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(atom_setformat(&ac, &av, "l s f", 3, gensym("sym"), 0.5), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(av[0].a_w.w_long, 3);
    EXPECT_EQ(av[1].a_w.w_sym, gensym("sym"));
    EXPECT_EQ(av[2].a_w.w_float, 0.5);
    sysmem_freeptr(av);

    atom two[2];
    // The count going in is the room in the array, so the third value is dropped and the count
    // stays 2.
    ac = 2;
    av = two;
    atom_setformat(&ac, &av, "lll", 1, 2, 3);
    EXPECT_EQ(ac, 2);

    ac = 0;
    av = nullptr;
    double ds[2] = {1.5, 2.5};
    // The null string becomes one symbol, the null atom one long, the double array two floats, and
    // the text "x 7" is parsed into two atoms: 1 + 1 + 2 + 2 = 6. Hence 2.5 sits at index 3 and 7
    // at index 5.
    atom_setformat(&ac, &av, "zaDp", nullptr, nullptr, 2, ds, "x 7");
    ASSERT_EQ(ac, 6);
    EXPECT_EQ(av[0].a_w.w_sym, gensym("<NULL>"));
    EXPECT_EQ(av[1].a_type, A_LONG);
    EXPECT_EQ(av[3].a_w.w_float, 2.5);
    EXPECT_EQ(av[5].a_w.w_long, 7);

    t_atom_long a = 0, b = 0, c = -9;
    // Only two atoms exist for three outputs; an output without an atom keeps its value, which the
    // -9 makes visible.
    atom_getformat(2, two, "lll", &a, &b, &c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, -9);
    double back[2] = {0, 0};
    symbol *s0 = nullptr;
    // The first two letters use up av[0] and av[1], so the doubles are read from av[2] and av[3].
    atom_getformat(ac, av, "sxD", &s0, &a, 2, back);
    EXPECT_EQ(back[1], 2.5);
    sysmem_freeptr(av);
}

TEST(AtomFormat, ArrayConvertersReportShortfalls)
{
    atom two[2];
    t_atom_long three[3] = {1, 2, 3};
    // What fits is still stored; -1 reports that a value was left over.
    EXPECT_EQ(atom_setlong_array(2, two, 3, three), -1);
    EXPECT_EQ(two[1].a_w.w_long, 2);
    atom three_atoms[3] = {L(7), L(8), L(9)};
    t_atom_long out[2];
    EXPECT_EQ(atom_getlong_array(3, three_atoms, 2, out), -1);
    EXPECT_EQ(out[1], 8);
    unsigned char bytes[1];
    // Only the low byte is kept, 300 - 256 = 44, and this does not count as a shortfall.
    atom big = L(300);
    EXPECT_EQ(atom_getchar_array(1, &big, 1, bytes), 0);
    EXPECT_EQ(bytes[0], 44);
}

long s_calls;
t_atom_long s_sum;
// Starts its total from zero on each call, so s_sum describes the latest list alone, while s_calls
// accumulates until a test resets it.
t_plixerr summing(void *, symbol *, long ac, atom *av, atom *)
{
    s_calls++;
    s_sum = 0;
    for (long i = 0; i < ac; i++)
        s_sum += atom_getlong(av + i);
    return 0;
}

TEST(TypedCall, FamiliesPassTheBuiltList)
{
    s_calls = 0;
    EXPECT_EQ(call_method_long(nullptr, nullptr, gensym("x"), 1, nullptr), -2);
    EXPECT_EQ(s_calls, 0);
    call_method_parse(PLIX_METHOD(summing), nullptr, gensym("x"), "1 2 3", nullptr);
    EXPECT_EQ(s_sum, 6);
    // With 3000 ones the sum equals the number of atoms delivered, so one lost or repeated atom
    // would show.
    std::vector<t_atom_long> many(3000, 1);
    call_method_long_array(PLIX_METHOD(summing), nullptr, gensym("x"), 3000, many.data(), nullptr);
    EXPECT_EQ(s_sum, 3000);
    call_method_format(PLIX_METHOD(summing), nullptr, gensym("x"), nullptr, "ll", 4, 5);
    EXPECT_EQ(s_sum, 9);

    object *a = attribute_new_parse("p", gensym("long"), 0, "4 5 6");
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getsize")), 3);
    freeobject(a);
    // An attribute made with no atoms still reports size 1.
    a = attribute_new_atoms("s", gensym("symbol"), 0, 0, nullptr);
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getsize")), 1);
    freeobject(a);
}

/* A sink whose "sum" method, constructor and "vals" attribute record the lists they are given. */
struct sink {
    // First in the struct, so a pointer to the sink and a pointer to its object header are the
    // same address.
    object ob;
    struct _hashtab *extra;
    // The length must agree with the 8 given to attr_offset_array_new in make_sink_class.
    t_atom_long vals[8];
    // How many slots of vals are in use; the attribute setter writes it through the offset
    // registered for the class.
    t_atom_long nvals;
};

long s_made_with;

// Finds its class by name, so make_sink_class must have run before a sink is created.
void *sink_new(symbol *, long ac, atom *)
{
    s_made_with = ac;
    return object_alloc(class_findbyname(gensym("nobox"), gensym("typedcall_test_sink")));
}

void *sink_sum(sink *, symbol *s, long ac, atom *av)
{
    // Turns summing's zero-for-success code into a pointer-sized 1.
    return reinterpret_cast<void *>(summing(nullptr, s, ac, av, nullptr) == 0 ? 1 : 0);
}

void make_sink_class()
{
    // The static initialiser runs its lambda once, so repeated calls do not register the class
    // again.
    static bool made = [] {
        plixclass *c = class_new("typedcall_test_sink", PLIX_METHOD(sink_new), nullptr, sizeof(sink), nullptr,
                                 A_GIMME, 0);
        class_obexoffset_set(c, offsetof(sink, extra));
        class_addmethod(c, PLIX_METHOD(sink_sum), "sum", A_GIMME, 0);
        class_addattr(c, attr_offset_array_new("vals", gensym("long"), 8, 0, nullptr, nullptr,
                                               offsetof(sink, nvals), offsetof(sink, vals)));
        class_register(gensym("nobox"), c);
        return true;
    }();
    (void)made;
}

/* A message buffer holding "1 2 3; 4": five atoms, the semicolon among them. */
t_binbuf *numbers()
{
    t_binbuf *b = binbuf_new();
    char text[] = "1 2 3; 4";
    // binbuf_text takes the address of a text pointer, so a separate variable is needed; the array
    // itself cannot be repointed.
    char *t = text;
    EXPECT_EQ(binbuf_text(b, &t, static_cast<long>(std::strlen(text))), 0);
    return b;
}

TEST(TypedCallBinbuf, BuilderReadsEveryAtomAndRespectsTheCallersArray)
{
    t_binbuf *b = numbers();
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(atom_setbinbuf(&ac, &av, b), 0);
    ASSERT_EQ(ac, 5);
    EXPECT_EQ(atom_getlong(av + 2), 3);
    EXPECT_EQ(av[3].a_type, A_SEMI);
    EXPECT_EQ(atom_getlong(av + 4), 4);
    sysmem_freeptr(av);

    // The third element lies outside the declared count of two, and its -1 must survive.
    atom two[3] = {L(-1), L(-1), L(-1)};
    ac = 2;
    av = two;
    ASSERT_EQ(atom_setbinbuf(&ac, &av, b), 0);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, two);
    EXPECT_EQ(atom_getlong(two + 1), 2);
    EXPECT_EQ(atom_getlong(two + 2), -1) << "nothing written past the caller's count";

    // An empty buffer, no buffer, or an object that is not a message buffer give no atoms.
    t_binbuf *empty = binbuf_new();
    object *notbuf = attribute_new("n", gensym("long"), 0, nullptr, nullptr);
    // The casts give the three pointers one common type, which the braced list needs in order to
    // be iterated.
    for (void *src : {static_cast<void *>(empty), static_cast<void *>(nullptr), static_cast<void *>(notbuf)}) {
        ac = 0;
        av = nullptr;
        EXPECT_EQ(atom_setbinbuf(&ac, &av, src), 0);
        EXPECT_EQ(ac, 0);
    }
    freeobject(notbuf);
    freeobject(&empty->b_ob);

    // The "b" format character takes the buffer's atoms in line with its neighbours.
    ac = 0;
    av = nullptr;
    ASSERT_EQ(atom_setformat(&ac, &av, "lbl", 9, b, 10), 0);
    // One long, five buffer atoms with the semicolon among them, and one long make 7, so the final
    // 10 is at index 6.
    ASSERT_EQ(ac, 7);
    EXPECT_EQ(atom_getlong(av), 9);
    EXPECT_EQ(atom_getlong(av + 1), 1);
    EXPECT_EQ(atom_getlong(av + 6), 10);
    sysmem_freeptr(av);
    freeobject(&b->b_ob);
}

TEST(TypedCallBinbuf, EveryFamilyPassesTheBuffersAtoms)
{
    make_sink_class();
    t_binbuf *b = binbuf_new();
    char text[] = "1 2 3";
    char *t = text;
    ASSERT_EQ(binbuf_text(b, &t, 5), 0);

    s_sum = 0;
    EXPECT_EQ(call_method_binbuf(PLIX_METHOD(summing), nullptr, gensym("x"), b, nullptr), 0);
    EXPECT_EQ(s_sum, 6);

    // No list can have -1 atoms, so reading 3 afterwards proves that the constructor ran and saw
    // the whole buffer.
    s_made_with = -1;
    sink *x = static_cast<sink *>(object_new_binbuf(gensym("nobox"), gensym("typedcall_test_sink"), b));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(s_made_with, 3);

    s_sum = 0;
    object_method_binbuf(x, gensym("sum"), b, nullptr);
    EXPECT_EQ(s_sum, 6);

    EXPECT_EQ(object_attr_setbinbuf(x, gensym("vals"), b), 0);
    EXPECT_EQ(x->nvals, 3);
    EXPECT_EQ(x->vals[2], 3);

    // This attribute is not added to the sink's class; it is asked directly, with the sink passed
    // as the object, and returns an allocated list for the caller to free.
    object *a = attribute_new_binbuf("held", gensym("long"), 0, b);
    ASSERT_NE(a, nullptr);
    long ac = 0;
    atom *av = nullptr;
    object_method(a, gensym("get"), x, &ac, &av);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getlong(av + 1), 2);
    sysmem_freeptr(av);
    freeobject(a);
    object_free(x);
    freeobject(&b->b_ob);
}

} // namespace
