// Extra-table helpers: record-only keys, ownership on free, sticky categories, the container for classes
// without a slot, generic cloning with instance attributes, and object references.
#include "kernel/objcore_helper.h"
#include "kernel/registry_helper.h"

#include <cstddef>
#include <string>

#include "kernel/objects/extratable.h"
#include "kernel/objects/subclass.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/obex_private.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"

namespace {

// Objects are given entries in their extra table, and the tests follow who owns those entries when
// an object is freed, cloned or cleared. Ownership is checked by the rise in g_listener_frees or
// by reading o_magic of a value that must still be alive, so such a value is released by the test
// afterwards. Two small classes support this: fakeattr, an attribute that can be cloned, and
// dumpsink, which records what comes out of an outlet. The listener classes come from a helper and
// are built with or without a slot for the table.
symbol *sym(const char *s) { return gensym(s); }

/* A stand-in attribute: a name and a value, cloned by "object_clone". */
struct fakeattr {
    object ob;
    symbol *name;
    long value;
};

// Declared ahead because the clone method allocates from the very class that lists it as a method.
plixclass *fakeattr_class();

void *fakeattr_getname(fakeattr *x) { return x->name; }

// Makes a separate object with the same name symbol and value. Having this method under
// "object_clone" is what lets class_clonable answer 1 for the class.
void *fakeattr_clone(fakeattr *x)
{
    auto *c = static_cast<fakeattr *>(object_alloc(fakeattr_class()));
    c->name = x->name;
    c->value = x->value;
    return c;
}

plixclass *fakeattr_class()
{
    // Made once and never registered, so it is reached only through this function.
    static plixclass *c = [] {
        plixclass *k = class_new("ext_fakeattr", nullptr, nullptr, sizeof(fakeattr), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(fakeattr_getname), "getname", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(fakeattr_clone), "object_clone", A_CANT, 0);
        return k;
    }();
    return c;
}

fakeattr *fakeattr_new(const char *name, long value)
{
    auto *a = static_cast<fakeattr *>(object_alloc(fakeattr_class()));
    a->name = gensym(name);
    a->value = value;
    return a;
}

// Looks up in two steps: the "attributes" entry of the object's table is itself a table, keyed by
// attribute name. Answers null if the object has no such table.
fakeattr *attr_of(void *x, const char *name)
{
    object *table = nullptr, *a = nullptr;
    object_obex_lookup(x, sym("attributes"), &table);
    if (table)
        hashtab_lookup(reinterpret_cast<t_hashtab *>(table), gensym(name), &a);
    return reinterpret_cast<fakeattr *>(a);
}

TEST(ExtraTable, RecordOnlyKeysStayOutOfTheTable)
{
    listener *x = listener_new(listener_class("ext_record"));
    listener *patcher = listener_new(listener_class("ext_record"));
    EXPECT_EQ(object_obex_storeflags(x, sym("#P"), &patcher->ob, 0), 0);
    object *found = nullptr;
    // The table does not know "#P", yet the lookup below finds it, because that key is kept in the
    // object's record alone.
    EXPECT_EQ(hashtab_lookup(object_obex_get(x), sym("#P"), &found), -1);
    EXPECT_EQ(object_obex_lookup(x, sym("#P"), &found), 0);
    EXPECT_EQ(found, &patcher->ob);
    EXPECT_EQ(object_obex_lookup(x, sym("k"), nullptr), -1);
    object_release(x);   // "#P" is never freed with x
    EXPECT_EQ(patcher->ob.o_magic, OB_MAGIC);
    object_release(patcher);
}

TEST(ExtraTable, PlainDataSurvivesItsObjectButOwnedValuesGoWithIt)
{
    listener *x = listener_new(listener_class("ext_owned"));
    listener *owned = listener_new(listener_class("ext_owned"));
    EXPECT_EQ(object_obex_storelong(x, sym("count"), 42), 0);
    EXPECT_EQ(object_obex_storesym(x, sym("label"), sym("hello")), 0);
    // Flags of 0 hand the listener over to x, whereas the number and the symbol above are stored
    // as plain data that must not be freed.
    EXPECT_EQ(object_obex_storeflags(x, sym("child"), &owned->ob, 0), 0);
    t_atom_long n = 0;
    symbol *s = nullptr;
    EXPECT_EQ(object_obex_lookuplong(x, sym("count"), &n), 0);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(object_obex_lookupsym(x, sym("label"), &s), 0);
    EXPECT_EQ(s, sym("hello"));
    EXPECT_EQ(object_obex_lookuplong(x, sym("absent"), &n), -1);
    // A failed lookup overwrites the earlier 42 with 0, so the old value of the variable is lost.
    EXPECT_EQ(n, 0);
    long before = g_listener_frees;
    object_release(x);
    EXPECT_EQ(g_listener_frees, before + 2);   // x and the value stored with flags 0
}

TEST(ExtraTable, ChuckingAMirroredKeyClearsItsRecordCopy)
{
    listener *x = listener_new(listener_class("ext_chuck"));
    listener *t = listener_new(listener_class("ext_chuck"));
    object_obex_storeflags(x, sym("time"), &t->ob, 0);
    EXPECT_EQ(object_obex_chuck(x, sym("time")), 0);
    // A marker that is not null, so the null expected below must have been written by the lookup.
    // If only the table entry were removed, the copy in the record would still be found.
    object *found = reinterpret_cast<object *>(1);
    object_obex_lookup(x, sym("time"), &found);
    EXPECT_EQ(found, nullptr);
    object_release(x);
    EXPECT_EQ(t->ob.o_magic, OB_MAGIC);   // chucked, never freed
    object_release(t);
    EXPECT_EQ(object_obex_chuck(nullptr, sym("time")), -1);
}

TEST(ExtraTable, StickyClearRemovesANameOrTheWholeCategory)
{
    listener *x = listener_new(listener_class("ext_sticky"));
    t_hashtab *cat = hashtab_new(0);
    listener *v1 = listener_new(listener_class("ext_sticky")), *v2 = listener_new(listener_class("ext_sticky"));
    hashtab_store(cat, sym("one"), &v1->ob);
    hashtab_store(cat, sym("two"), &v2->ob);
    // Passes the category to x, and with it the two listeners it holds.
    object_obex_storeflags(x, sym("sticky_attr"), &cat->ob, 0);
    long before = g_listener_frees;
    EXPECT_EQ(object_sticky_clear(x, sym("sticky_attr"), sym("one")), 0);
    EXPECT_EQ(g_listener_frees, before + 1);
    // The name "all" removes the whole category: the remaining listener is freed, bringing the
    // count to 2, and the key itself is gone, so the lookup below fails.
    EXPECT_EQ(object_sticky_clear(x, sym("sticky_attr"), sym("all")), 0);
    EXPECT_EQ(g_listener_frees, before + 2);
    object *found = nullptr;
    EXPECT_EQ(object_obex_lookup(x, sym("sticky_attr"), &found), -1);
    EXPECT_EQ(object_sticky_clear(x, sym("sticky_attr"), nullptr), -1);
    object_release(x);
}

TEST(ExtraTable, ClassesWithoutASlotCarryTheirTableInAContainer)
{
    // The second argument asks for a class without a slot, so there is no table until
    // object_obex_enforce makes one.
    listener *x = listener_new(listener_class("ext_noslot", false));
    EXPECT_EQ(object_obex_get(x), nullptr);
    t_hashtab *t = object_obex_enforce(x);
    ASSERT_NE(t, nullptr);
    // The container holding the table hangs in o_inlet, which must therefore not be taken for an
    // ordinary inlet in such objects.
    ASSERT_NE(x->ob.o_inlet, nullptr);
    EXPECT_EQ(object_classname(x->ob.o_inlet), sym("obex_container"));
    EXPECT_EQ(object_obex_get(x), t);
    {
        PostCapture cap;
        t_hashtab *other = hashtab_new(0);
        // An existing table is not replaced. The refused one still belongs to the caller and is
        // freed below.
        EXPECT_EQ(object_obex_set_sneaky(x, other), -1);
        EXPECT_NE(cap.text().find("object_obex_set_sneaky: already existing outlet object hashtab for ext_noslot"),
                  std::string::npos);
        EXPECT_EQ(object_obex_get(x), t);
        object_free(other);
    }
    // Registration and notification work through the carried table; freeing releases table and container.
    object_register(sym("nobox"), symbol_unique(), x);
    listener *client = listener_new(listener_class("ext_noslot_client"));
    object_attach_byptr(client, x);
    object_notify(x, sym("hi"), nullptr);
    EXPECT_EQ(client->heard, 1);
    object_release(x);
    // Releasing x has also detached the client, so no link to the freed object remains in its
    // record.
    EXPECT_EQ(obex_private::quickref_of(client)->q_servercount, 0);
    object_release(client);
}

TEST(ExtraTable, TinyClassesWithoutASlotHaveNoTable)
{
    plixclass *c = class_new("ext_tiny", nullptr, nullptr, sizeof(tinyobject) + 8, nullptr, 0);
    // Set before the object is allocated; such an object has neither a slot nor the full header in
    // which a container could hang.
    c->c_tiny = 1;
    auto *x = static_cast<object *>(object_alloc(c));
    EXPECT_EQ(object_obex_enforce(x), nullptr);
    EXPECT_EQ(object_obex_storelong(x, sym("k"), 1), -1);
    EXPECT_EQ(object_retain(x), -1);
    EXPECT_EQ(object_attach(sym("nobox"), sym("ext_tiny_nothing"), x), nullptr);
    // Retaining was refused, so the object is freed directly rather than released.
    freeobject(x);
    EXPECT_EQ(object_obex_enforce(nullptr), nullptr);
}

TEST(ExtraTable, ACloneGetsItsOwnCopiesOfInstanceAttributes)
{
    listener *x = listener_new(listener_class("ext_clone"));
    // A plain field of the object, which the clone is expected to carry over, unlike the "private"
    // entry in the table.
    x->heard = 7;
    object_addattr(x, &fakeattr_new("size", 1)->ob);
    object_addattr(x, &fakeattr_new("color", 2)->ob);
    object_obex_storelong(x, sym("private"), 5);
    auto *clone = static_cast<listener *>(object_clone_generic(x));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->heard, 7);
    EXPECT_NE(object_obex_get(clone), object_obex_get(x));
    fakeattr *mine = attr_of(x, "size"), *theirs = attr_of(clone, "size");
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(attr_of(clone, "color"), nullptr);
    EXPECT_NE(theirs, mine);
    // Changes the clone's attribute only; the original still reads 1, so the two do not share one
    // attribute object.
    theirs->value = 99;
    EXPECT_EQ(mine->value, 1);
    t_atom_long v = -1;
    EXPECT_EQ(object_obex_lookuplong(clone, sym("private"), &v), -1);   // other entries are not copied
    object_release(clone);
    object_release(x);
    EXPECT_EQ(object_clone_generic(nullptr), nullptr);
}

TEST(ExtraTable, ClonabilityAndObjectReferences)
{
    EXPECT_EQ(class_clonable(nullptr), 0);
    EXPECT_EQ(class_clonable(listener_class("ext_clonable")), 0);
    EXPECT_EQ(class_clonable(fakeattr_class()), 1);
    listener *x = listener_new(listener_class("ext_clonable"));
    auto *r = reinterpret_cast<t_object_reference *>(object_reference_new(&x->ob));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(object_clonable(r), 1);
    EXPECT_EQ(object_method(r, sym("decorator")), x);
    auto *copy = static_cast<t_object_reference *>(object_clone(r));
    ASSERT_NE(copy, nullptr);
    // The copied reference points to the same listener; the listener itself is not cloned, and its
    // class could not be.
    EXPECT_EQ(object_reference_decorator(copy), &x->ob);
    object_free(copy);
    object_free(r);
    object_release(x);
}

TEST(ExtraTable, DumpoutWithoutAnOutletAnswersTheLookUp)
{
    listener *x = listener_new(listener_class("ext_dumpout"));
    // Nothing is stored under "dumpout", so the -1 of the failed lookup is passed on.
    EXPECT_EQ(object_obex_dumpout(x, sym("x"), 0, nullptr), -1);
    object_release(x);
}

/* Records the messages that reach it as "<selector> <atom count>". */
struct dumpsink {
    object ob;
    std::string heard;
};

// Bound to "anything", so it hears whatever selector the outlet sends. Two atoms under "size" are
// recorded as "size 2;".
void dumpsink_anything(dumpsink *x, symbol *s, long ac, atom *)
{
    x->heard += std::string(s->s_name) + " " + std::to_string(ac) + ";";
}

TEST(ExtraTable, DumpoutSendsThroughTheStoredOutlet)
{
    static plixclass *sink_class = [] {
        plixclass *c = class_new("ext_dumpsink", nullptr, nullptr, sizeof(dumpsink), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(dumpsink_anything), "anything", A_GIMME, 0);
        return c;
    }();
    auto *sink = static_cast<dumpsink *>(object_alloc(sink_class));
    // The memory comes from object_alloc, so the string has to be constructed in place before the
    // first message and destroyed by hand before the object is freed.
    new (&sink->heard) std::string();
    listener *x = listener_new(listener_class("ext_dumpout"));
    t_outlet *out = outlet_new(x, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(outlet_add(out, &sink->ob), 0);
    ASSERT_EQ(object_obex_store(x, sym("dumpout"), reinterpret_cast<object *>(out)), 0);
    atom av[2];
    atom_setlong(av, 1);
    atom_setlong(av + 1, 2);
    EXPECT_EQ(object_obex_dumpout(x, sym("size"), 2, av), 1) << "the outlet's delivery ran";
    EXPECT_EQ(sink->heard, "size 2;");
    object_release(x);   // frees the outlet; the table lets go of "dumpout" without freeing it again
    // Comes after the release of x, because the outlet still connected to this sink goes with x.
    sink->heard.~basic_string();
    object_free(sink);
}

} // namespace
