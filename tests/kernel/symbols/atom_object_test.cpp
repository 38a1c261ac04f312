// Atoms holding real objects: string objects read as symbols and rewritten by placeholder replacement,
// and cloning of object atoms, over small classes registered here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

namespace {

// A stand-in with the string class's shape: a text it owns, answered by "getptr".
struct textobj {
    // Comes first, so one pointer serves both as object * and as textobj *.
    object ob;
    char *text;
};

// Hands out the inner pointer, not a copy; it is valid only while the object lives.
void *textobj_getptr(textobj *x) { return x->text; }
void textobj_free(textobj *x) { std::free(x->text); }
void *textobj_new(const char *text);

// Built on the first call and kept. An already registered class wins, in which case objects made
// here need not have the layout of textobj and must be read through messages.
plixclass *string_class()
{
    static plixclass *c = [] {
        plixclass *found = class_findbyname(gensym("nobox"), gensym("string"));
        if (found)
            return found; // the kernel's own string class
        plixclass *k = class_new("string", PLIX_METHOD(textobj_new), PLIX_METHOD(textobj_free), sizeof(textobj), nullptr, A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(textobj_getptr), "getptr", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void *textobj_new(const char *text)
{
    textobj *x = static_cast<textobj *>(object_alloc(string_class()));
    // The object owns its copy, and textobj_free releases it with the matching free. A null text
    // stays null, which free accepts.
    x->text = text ? strdup(text) : nullptr;
    return x;
}

object *make_string(const char *text)
{
    // Makes sure the class is registered before it is looked up by name on the next line.
    string_class();
    // The text goes in as a raw pointer in the first argument slot, matching the untyped A_CANT
    // constructor; the other slots are null.
    return static_cast<object *>(object_new_imp(gensym("nobox"), gensym("string"), const_cast<char *>(text),
                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// Asks by message rather than reading the field, so it works for whichever string class is
// registered.
const char *text_of(object *o) { return static_cast<const char *>(object_method(o, gensym("getptr"))); }

// A class whose objects clone themselves, and one whose objects cannot.
struct counted {
    object ob;
    long value;
};

void *counted_clone(counted *x);

plixclass *clonable_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("atomtest_clonable", nullptr, nullptr, sizeof(counted), nullptr, 0);
        // This method is what makes the class clonable; plain_class has the same size but does not
        // add it.
        class_addmethod(k, PLIX_METHOD(counted_clone), "object_clone", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void *counted_clone(counted *x)
{
    counted *y = static_cast<counted *>(object_alloc(clonable_class()));
    // The added 1000 tells a clone made here from a plain copy of the memory: a value of 1 must
    // come out as 1001.
    y->value = x->value + 1000;
    return y;
}

plixclass *plain_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("atomtest_plain", nullptr, nullptr, sizeof(counted), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST(AtomObject, StringObjectsReadAsSymbols)
{
    object *s = make_string("abc");
    ASSERT_NE(s, nullptr);
    atom a;
    atom_setobj(&a, s);
    EXPECT_EQ(atomisstring(&a), 1);
    // Reading as a symbol gives the text held by the object, while atom_string on the same atom
    // gives the name of its class.
    EXPECT_EQ(atom_getsym(&a), gensym("abc"));
    EXPECT_STREQ(atom_string(&a), "string");
    symbol *out = nullptr;
    EXPECT_EQ(atom_arg_getsym(&out, 0, 1, &a), 0);
    EXPECT_EQ(out, gensym("abc"));
    object_free(s);
}

TEST(AtomObject, ReplaceargRewritesStringObjects)
{
    const atom args[] = {[] { atom x; atom_setsym(&x, gensym("foo")); return x; }()};

    // Longer text: a new string object replaces the old one, which is freed.
    object *s = make_string("#0bar");
    atom a;
    atom_setobj(&a, s);
    // "#0" is replaced by args[0], so "#0bar" becomes "foobar". The result 1 reports that
    // something was replaced.
    EXPECT_EQ(atom_replacearg(&a, 1, args, '#', 0, 0), 1);
    ASSERT_EQ(a.a_type, A_OBJ);
    ASSERT_NE(a.a_w.w_obj, s);
    EXPECT_STREQ(text_of(a.a_w.w_obj), "foobar");
    // The test frees the new object held by the atom; the old one is already gone.
    object_free(a.a_w.w_obj);

    // No-free keeps the source alive for its owner.
    s = make_string("#0");
    atom_setobj(&a, s);
    // A placeholder that is the whole text yields the argument itself, so the atom turns from an
    // object into the symbol "foo". The last argument, 1, is the no-free flag.
    EXPECT_EQ(atom_replacearg(&a, 1, args, '#', 0, 1), 1);
    EXPECT_EQ(a.a_w.w_sym, gensym("foo"));
    EXPECT_STREQ(text_of(s), "#0");
    object_free(s);

    // A string without a placeholder is left as it is.
    s = make_string("plain");
    atom_setobj(&a, s);
    // The result 0 means nothing was replaced, and the atom still holds the same object.
    EXPECT_EQ(atom_replacearg(&a, 1, args, '#', 0, 0), 0);
    EXPECT_EQ(a.a_w.w_obj, s);
    object_free(s);
}

TEST(AtomObject, CloneatomsClonesWhatCanBeCloned)
{
    counted *c = static_cast<counted *>(object_alloc(clonable_class()));
    c->value = 1;
    counted *p = static_cast<counted *>(object_alloc(plain_class()));
    atom src[3];
    atom_setobj(&src[0], c);
    atom_setobj(&src[1], p);
    atom_setlong(&src[2], 5);
    long dc = 0;
    atom *dv = nullptr;
    // Captures the console text, because the object that cannot be cloned is reported there while
    // the call still returns 0.
    post_capture_begin();
    EXPECT_EQ(cloneatoms(3, src, &dc, &dv), 0);
    std::string log = post_capture_end();
    ASSERT_EQ(dc, 3);
    ASSERT_NE(dv[0].a_w.w_obj, &c->ob);
    EXPECT_EQ(reinterpret_cast<counted *>(dv[0].a_w.w_obj)->value, 1001);
    EXPECT_EQ(dv[1].a_w.w_obj, &p->ob); // shared
    EXPECT_NE(log.find("cloneatoms: non-clonable object; class is atomtest_plain"), std::string::npos) << log;
    EXPECT_EQ(dv[2].a_w.w_long, 5);
    // The clone is a separate object and is freed on its own, since sysmem_freeptr below releases
    // just the array. dv[1] is the same object as p, so it is freed once, through p.
    object_free(dv[0].a_w.w_obj);
    sysmem_freeptr(dv);
    object_free(c);
    object_free(p);
}
