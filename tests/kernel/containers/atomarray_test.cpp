// Atom arrays: storage rules, ownership of objects, shifting, the JSON form and binary data.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/object.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <string>
#include <vector>

namespace {

// The vector owns the atoms, so a caller must keep it alive for as long as it passes data() on.
std::vector<atom> syms(std::initializer_list<const char *> names)
{
    std::vector<atom> v;
    for (const char *n : names) {
        atom a;
        atom_setsym(&a, gensym(n));
        v.push_back(a);
    }
    return v;
}

// Joins the symbol names in order, so the contents can be checked as one short string. It expects
// symbol atoms and reads the array directly.
std::string names(t_atomarray *x)
{
    std::string s;
    for (long i = 0; i < (long)x->ac; i++)
        s += atom_getsym(x->av + i)->s_name;
    return s;
}

TEST(AtomArray, EmptyAndStorage)
{
    t_atomarray *x = atomarray_new(0, nullptr);
    ASSERT_NE(x, nullptr);
    // The outputs start with values that are wrong on purpose, so the checks pass if the call
    // really writes 0 and null for an empty array.
    long ac = 5;
    atom *av = (atom *)1;
    EXPECT_EQ(atomarray_getatoms(x, &ac, &av), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    auto v = syms({"a", "b", "c"});
    atomarray_setatoms(x, 3, v.data());
    atom *block = x->av;
    auto w = syms({"x", "y", "z"});
    atomarray_setatoms(x, 3, w.data());
    EXPECT_EQ(x->av, block) << "same count keeps the block";
    EXPECT_EQ(names(x), "xyz");
    atom a;
    // With three atoms the valid indexes are 0 to 2, so both -1 and 3 are refused.
    EXPECT_EQ(atomarray_getindex(x, -1, &a), -1);
    EXPECT_EQ(atomarray_getindex(x, 3, &a), -1);
    // Removing at an index past the end does nothing, and the size stays 3.
    atomarray_chuckindex(x, 3);
    EXPECT_EQ(atomarray_getsize(x), 3);
    atomarray_chuckindex(x, 1);
    EXPECT_EQ(names(x), "xz");
    atomarray_chuckindex(x, 0);
    // The second removal at 0 takes the last atom, since the rest moved down after the first. An
    // emptied array holds no block.
    atomarray_chuckindex(x, 0);
    EXPECT_EQ(atomarray_getsize(x), 0);
    EXPECT_EQ(x->av, nullptr);
    // insertatom puts its atom at the front: x, then y before it gives "yx", and the append makes
    // "yxz". It also shows that an array without a block can grow again.
    atomarray_insertatom(x, &w[0]);
    atomarray_insertatom(x, &w[1]);
    atomarray_appendatoms(x, 1, &w[2]);
    EXPECT_EQ(names(x), "yxz");
    object_free(x);
}

TEST(AtomArray, Shift)
{
    // The count stays 4 in each case. At index 1, -1 moves c and d down over b and leaves the last
    // d doubled ("acdd"), while +1 moves b and c up and drops d ("abbc"). At the last index +1 has
    // nothing to move, and direction 0 changes nothing.
    struct {
        long index, dir;
        const char *want;
    } cases[] = {{1, -1, "acdd"}, {1, 1, "abbc"}, {3, 1, "abcd"}, {0, 0, "abcd"}, {2, -1, "abdd"}};
    for (auto &c : cases) {
        auto v = syms({"a", "b", "c", "d"});
        // shift works in place, so each case starts from a new array.
        t_atomarray *x = atomarray_new(4, v.data());
        atomarray_shift(x, c.index, c.dir);
        EXPECT_EQ(names(x), c.want) << c.index << " " << c.dir;
        object_free(x);
    }
}

TEST(AtomArray, OwnedObjectsAreFreedOnlyWithFlagOne)
{
    t_string *s = string_new("owned");
    atom a;
    atom_setobj(&a, s);
    t_atomarray *x = atomarray_new(1, &a);
    // Clearing drops the atom without freeing the object behind it, as flag 1 is not set.
    atomarray_clear(x);
    object_free(x); // cleared: the string is still ours
    EXPECT_STREQ(string_getptr(s), "owned");
    t_atomarray *y = atomarray_new(1, &a);
    // Flag 1 hands the string over to y, so s must not be used after y is freed.
    atomarray_flags(y, 1);
    object_free(y); // frees s; ASan would report a later use
}

TEST(AtomArray, CloneIsDeep)
{
    t_string *s = string_new("text");
    atom a[2];
    atom_setobj(a, s);
    atom_setlong(a + 1, 7);
    t_atomarray *x = atomarray_new(2, a);
    atomarray_flags(x, 1);
    // The clone takes over flag 1, so it must have its own copy of the string. If both arrays
    // owned s, it would be freed twice.
    t_atomarray *c = atomarray_clone(x);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(atomarray_getflags(c), 1);
    EXPECT_NE(c->av[0].a_w.w_obj, (object *)s);
    EXPECT_STREQ(string_getptr((t_string *)c->av[0].a_w.w_obj), "text");
    // The duplicate points to the same string, which is why its flags are 0: freeing it must leave
    // s to x.
    t_atomarray *dup = atomarray_duplicate(x);
    EXPECT_EQ(dup->av[0].a_w.w_obj, (object *)s);
    EXPECT_EQ(atomarray_getflags(dup), 0);
    object_free(dup);
    object_free(c);
    object_free(x);
}

TEST(AtomArray, SerializeAndDeserialize)
{
    atom a[3];
    atom_setlong(a, 1);
    atom_setfloat(a + 1, 2.5);
    atom_setsym(a + 2, gensym("x y"));
    t_atomarray *x = atomarray_new(3, a);
    t_handle h = nullptr;
    ASSERT_EQ(atomarray_serializeblob(x, &h), 0);
    // The handle is dereferenced once to reach the text, and it must be freed with
    // sysmem_freehandle after its last use.
    EXPECT_STREQ(*h, "[ 1, 2.5, \"x y\" ]");
    t_atomarray *y = atomarray_new(0, nullptr);
    ASSERT_EQ(atomarray_deserializeblob(y, 0, *h), 0);
    ASSERT_EQ(y->ac, 3);
    EXPECT_EQ(y->av[2].a_type, A_SYM) << "text values come back as symbols";
    EXPECT_EQ(y->av[2].a_w.w_sym, gensym("x y"));
    EXPECT_NE(atomarray_deserializeblob(y, 0, "[ 1, "), 0);
    EXPECT_EQ(y->ac, 3) << "a failed parse leaves the array alone";
    sysmem_freehandle(h);
    object_free(y);
    object_free(x);
}

TEST(AtomArray, DeserializeFreesOnlyWhatTheArrayOwns)
{
    // the array refers to a string someone else owns (flag 0): replacing its contents must not free it
    t_string *s = string_new("not yours");
    atom a;
    atom_setobj(&a, s);
    t_atomarray *x = atomarray_new(1, &a);
    ASSERT_EQ(atomarray_deserializeblob(x, 0, "[ 1, 2 ]"), 0);
    EXPECT_EQ(x->ac, 2);
    EXPECT_STREQ(string_getptr(s), "not yours");
    // The array never owned s, so the test frees it itself.
    object_free(s);
    object_free(x);

    // an owning array frees its old objects
    t_string *o = string_new("mine");
    atom_setobj(&a, o);
    t_atomarray *y = atomarray_new(1, &a);
    // The flag has to be set before the contents are replaced, because that is when the old
    // objects are freed or left alone. After the call below, o is gone.
    atomarray_flags(y, 1);
    ASSERT_EQ(atomarray_deserializeblob(y, 0, "[ 3 ]"), 0);
    EXPECT_EQ(y->ac, 1);
    object_free(y);
}

TEST(AtomArray, BinaryDataTextForm)
{
    // The text lengths fit six bits per character, rounded up and without padding: 3 bytes give 4
    // characters, 1 byte gives 2, and 2 bytes give 3.
    struct {
        std::vector<unsigned char> bytes;
        const char *text;
    } cases[] = {{{'a', 'b', 'c'}, "gI1X"}, {{0x41}, "AA"}, {{0xFF, 0xFF}, "++O"}, {{}, ""}};
    for (auto &c : cases) {
        t_dictionary *d = dictionary_new();
        ASSERT_EQ(binarydata_appendtodictionary(c.bytes.data(), (long)c.bytes.size(), gensym("data"), gensym("t"), d), 0);
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(dictionary_getatoms_ext(d, gensym("data"), 0, &ac, &av), 0);
        // The entry consists of three atoms: the byte count, the type symbol and a string object
        // with the encoded bytes.
        ASSERT_EQ(ac, 3);
        EXPECT_EQ(atom_getlong(av), (long)c.bytes.size());
        EXPECT_EQ(atom_getsym(av + 1), gensym("t"));
        EXPECT_STREQ(string_getptr((t_string *)av[2].a_w.w_obj), c.text);
        // The test does not free arr on its own, so the decoding has to be finished before the
        // dictionary is freed.
        object *arr = nullptr;
        dictionary_getatomarray(d, gensym("data"), &arr);
        unsigned char *out = nullptr;
        long count = -1;
        symbol *type = nullptr;
        if (c.bytes.empty()) {
            // Zero bytes can be stored, but decoding them reports failure, so a caller cannot take
            // -1 as proof of damaged data.
            EXPECT_EQ(atomarray_decodebinarydata(arr, &out, &count, &type), -1);
        } else {
            ASSERT_EQ(atomarray_decodebinarydata(arr, &out, &count, &type), 0);
            EXPECT_EQ(std::vector<unsigned char>(out, out + count), c.bytes);
            EXPECT_EQ(type, gensym("t"));
            // The decoded bytes belong to the caller.
            sysmem_freeptr(out);
        }
        object_free(d);
    }
    // a character outside the alphabet fails and hands out nothing
    atom av[3];
    // The count of 3 fits a text of four characters and the type is valid, so the "/" is the one
    // thing that can make the decoding fail.
    atom_setlong(av, 3);
    atom_setsym(av + 1, gensym("t"));
    atom_setobj(av + 2, string_new("gI/X"));
    t_atomarray *bad = atomarray_new(3, av);
    // The string was created inline and has no other owner, so the array must own it for it to be
    // freed.
    atomarray_flags(bad, 1);
    // A non-null start value shows that a failed call sets out to null itself.
    unsigned char *out = (unsigned char *)1;
    long count = 9;
    symbol *type = nullptr;
    EXPECT_EQ(atomarray_decodebinarydata((object *)bad, &out, &count, &type), -1);
    EXPECT_EQ(out, nullptr);
    object_free(bad);
}

} // namespace
