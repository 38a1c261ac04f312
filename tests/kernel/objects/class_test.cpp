// Classes and method tables: the table's shape, adding methods, constructor codes, class data.
#include "kernel/objcore_helper.h"

#include <cstring>

#include "kernel/containers/hashtab.h"
#include "kernel/objects/dispatch.h"

#include <string>

namespace {

// The tests tell f1 and f2 apart by address, to see which function a table entry holds.
void *f1(void *)
{
    return nullptr;
}
void *f2(void *)
{
    return nullptr;
}

TEST(Class, NewClassHasMarkerClassnameAndTerminator)
{
    plixclass *c = class_new("class_shape", nullptr, nullptr, sizeof(object), nullptr, 0);
    ASSERT_NE(c, nullptr);
    // The count covers the leading class entry, classname and the empty terminator, so a class
    // without methods of its own starts at 3.
    EXPECT_EQ(c->c_messcount, 3);
    // The first entry is no method: its symbol field holds the class pointer itself, hence the
    // cast, and its type bytes hold the marker. Code that walks the table for selectors has to
    // start after it.
    EXPECT_EQ(reinterpret_cast<plixclass *>(c->c_messlist[0].m_sym), c);
    EXPECT_EQ(c->c_messlist[0].m_fun, nullptr);
    uint64_t marker;
    // The type codes are single bytes, so all eight are copied out and compared as one 64-bit
    // number.
    std::memcpy(&marker, c->c_messlist[0].m_type, sizeof marker);
    EXPECT_EQ(marker, 0x6F626578u);
    EXPECT_EQ(c->c_messlist[1].m_sym, gensym("classname"));
    EXPECT_EQ(c->c_messlist[1].m_type[0], A_CANT);
    EXPECT_EQ(c->c_messlist[2].m_sym, nullptr);
    EXPECT_EQ(c->c_filename, c->c_sym);
    EXPECT_EQ(class_free(c), 0);
    EXPECT_EQ(class_free(nullptr), -2);
}

TEST(Class, AddingASelectorTwiceKeepsItsPlaceWithTheSecondFunction)
{
    plixclass *c = class_new("class_twice", nullptr, nullptr, sizeof(object), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(f1), "bang", 0);
    class_addmethod(c, PLIX_METHOD(f1), "other", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(f2), "bang", A_FLOAT, 0);
    // Three entries to begin with, plus bang and other, make 5. The second bang adds none: it
    // replaces the function and the type codes at index 2, and other stays at index 3.
    EXPECT_EQ(c->c_messcount, 5);
    EXPECT_EQ(c->c_messlist[2].m_sym, gensym("bang"));
    EXPECT_EQ(c->c_messlist[2].m_fun, PLIX_METHOD(f2));
    EXPECT_EQ(c->c_messlist[2].m_type[0], A_FLOAT);
    EXPECT_EQ(c->c_messlist[3].m_sym, gensym("other"));
    EXPECT_EQ(c->c_messlist[4].m_sym, nullptr);
    EXPECT_EQ(class_addmethod(nullptr, PLIX_METHOD(f1), "x", 0), -2);
}

// Methods added to a class that has instances already: the table grows (and moves), and the instances made
// before keep a table to read, their class and the methods they had; instances made after have the new ones.
// The grown table once freed the old one under the instances (read after its free, seen by the sanitizer).
TEST(Class, MethodsAddedOnceInstancesExistLeaveThoseInstancesTheirTable)
{
    plixclass *c = class_new("class_grows", nullptr, nullptr, sizeof(object), nullptr, 0);
    ASSERT_NE(c, nullptr);
    class_addmethod(c, PLIX_METHOD(f1), "bang", 0);
    object *before = static_cast<object *>(object_alloc(c));
    ASSERT_NE(before, nullptr);
    // These 35 names take the table from 4 entries to 39, while the first instance was made when
    // it had only 4.
    const std::string names[] = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10", "m11", "m12",
                                 "m13", "m14", "m15", "m16", "m17", "m18", "m19", "m20", "m21", "m22", "m23",
                                 "m24", "m25", "m26", "m27", "m28", "m29", "m30", "m31", "m32", "m33", "m34"};
    for (const std::string &n : names)
        ASSERT_EQ(class_addmethod(c, PLIX_METHOD(f2), n.c_str(), 0), 0);
    EXPECT_EQ(object_class(before), c);
    EXPECT_EQ(zgetfn(before, gensym("bang")), PLIX_METHOD(f1));
    object *after = static_cast<object *>(object_alloc(c));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(object_class(after), c);
    // The name added last is the one looked up, so finding it shows that the new instance reads
    // the table as it stands after all the additions.
    EXPECT_EQ(zgetfn(after, gensym("m34")), PLIX_METHOD(f2));
    EXPECT_EQ(zgetfn(after, gensym("bang")), PLIX_METHOD(f1));
    // The count includes the terminator, which therefore sits at the count less one and moves back
    // with each method added.
    EXPECT_EQ(c->c_messlist[c->c_messcount - 1].m_sym, nullptr) << "the table ends with its terminator";
    object_free(before);
    object_free(after);
}

TEST(Class, ConstructorCodesEndAfterAVariableList)
{
    // A_GIMME takes the rest of the arguments as a list, so no code can follow it: A_SYM is
    // dropped and index 2 holds the ending 0.
    plixclass *c = class_new("class_ctor", PLIX_METHOD(f1), nullptr, sizeof(object), nullptr, A_LONG, A_GIMME,
                             A_SYM, 0);
    // The constructor has an entry of its own, outside the method table, under the class's name.
    EXPECT_EQ(c->c_newmess->m_sym, c->c_sym);
    EXPECT_EQ(c->c_newmess->m_type[0], A_LONG);
    EXPECT_EQ(c->c_newmess->m_type[1], A_GIMME);
    EXPECT_EQ(c->c_newmess->m_type[2], 0);
    EXPECT_EQ(c->c_newmess->m_type[7], 0);
}

TEST(Class, SevenCodesAreKeptAndReported)
{
    plixclass *c = class_new("class_many_codes", nullptr, nullptr, sizeof(object), nullptr, 0);
    {
        // This capture ends with its block, so the check for silence with six codes stays apart
        // from the message expected below.
        PostCapture cap;
        class_addmethod(c, PLIX_METHOD(f1), "six", 1, 1, 1, 1, 1, 1, 0);
        EXPECT_EQ(cap.text().find("too many args"), std::string::npos);
    }
    PostCapture cap;
    // Eight codes are passed. The type array has eight places and the last must stay 0 as the end
    // mark, so the first seven are kept, index 6 holds the seventh code, 1, and the eighth is
    // dropped with a message.
    class_addmethod(c, PLIX_METHOD(f1), "seven", 1, 2, 3, 1, 2, 3, 1, 2, 0);
    EXPECT_NE(cap.text().find("class_addmethod: too many args!"), std::string::npos);
    messlist *m = class_fastmess(c, gensym("seven"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_type[6], 1);
    EXPECT_EQ(m->m_type[7], 0);
}

TEST(Class, MethodObjectsMirrorMethods)
{
    plixclass *c = class_new("class_mirror", nullptr, nullptr, sizeof(object), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(f1), "bang", 0);
    // The method object wraps the table entry: it leads back to the same function, and its getname
    // method answers with the selector.
    object *mo = class_getmethod_object(c, gensym("bang"));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(object_classname(mo), gensym("method_object"));
    EXPECT_EQ(method_object_getmesslist(reinterpret_cast<method_object *>(mo))->m_fun, PLIX_METHOD(f1));
    EXPECT_EQ(object_method(mo, gensym("getname")), gensym("bang"));
}

TEST(Class, StickyClearAllRemovesTheCategory)
{
    plixclass *c = class_new("class_sticky", nullptr, nullptr, sizeof(object), nullptr, 0);
    // The sticky value has to be an object, so an instance of a second, throwaway class serves as
    // one.
    object *v = static_cast<object *>(object_alloc(class_new("class_sticky_v", nullptr, nullptr, sizeof(object),
                                                            nullptr, 0)));
    EXPECT_EQ(class_sticky(c, gensym("sticky_attr"), gensym("label"), v), 0);
    ASSERT_NE(class_extra_lookup(c, gensym("sticky_attr")), nullptr);
    // An unknown label gives -1 and leaves the category alone. The name all is special: it removes
    // the whole category, so the lookup afterwards finds null and not an empty table.
    EXPECT_EQ(class_sticky_clear(c, gensym("sticky_attr"), gensym("nope")), -1);
    EXPECT_EQ(class_sticky_clear(c, gensym("sticky_attr"), gensym("all")), 0);
    EXPECT_EQ(class_extra_lookup(c, gensym("sticky_attr")), nullptr);
    EXPECT_EQ(class_sticky(nullptr, gensym("a"), gensym("b"), v), -2);
}

TEST(Class, ClassDataAndTypedWrappers)
{
    plixclass *c = class_new("class_data", nullptr, nullptr, sizeof(object), nullptr, 0);
    // The value here is a symbol and not an object, and the lookup returns the very pointer that
    // was stored.
    EXPECT_EQ(class_extra_storeflags(c, gensym("k"), gensym("v"), OBJ_FLAG_DATA), 0);
    EXPECT_EQ(class_extra_lookup(c, gensym("k")), gensym("v"));
    // A null value is refused with -2, the same code that a null class gives elsewhere in these
    // tests.
    EXPECT_EQ(class_extra_storeflags(c, gensym("k"), nullptr, 0), -2);
    EXPECT_EQ(class_addtypedwrapper(c, PLIX_METHOD(f2), "new", A_LONG, A_SYM, 0), 0);
    // Wrappers have a lookup of their own by name, and the entry found keeps its type codes in the
    // order given, so A_SYM is at index 1.
    messlist *w = class_typedwrapper_get(c, gensym("new"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_fun, PLIX_METHOD(f2));
    EXPECT_EQ(w->m_type[1], A_SYM);
    EXPECT_EQ(class_obexoffset_get(nullptr), 0);
}

} // namespace
