// Attribute-attributes, attribute states and commands; subclassing, super and this calls, and the small
// object-model services beside them.
#include "kernel/objcore_helper.h"

#include <cstddef>
#include <string>
#include <vector>

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/extratable.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/subclass.h"
#include "kernel/memory/sysmem.h"

namespace {

// The object header comes first, so a thing pointer can stand for its object. extra is the slot
// class_obexoffset_set names, and value is the storage behind the "value" attribute.
struct thing {
    object ob;
    struct _hashtab *extra;
    t_atom_long value;
};

// The static local runs the lambda on the first call, so the tests using this class share one
// registered class. Anything added to the class itself would stay visible in the tests that run
// later, which is why they change attributes through an object.
plixclass *thing_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("attrattr_test_thing", nullptr, nullptr, sizeof(thing), nullptr, 0);
        class_obexoffset_set(k, offsetof(thing, extra));
        // With no accessor functions given, the offset is what ties the attribute to the field, so
        // writing the attribute as 12 leaves 12 in thing::value.
        class_addattr(k, attr_offset_new("value", gensym("long"), 0, nullptr, nullptr, offsetof(thing, value)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

thing *new_thing()
{
    return static_cast<thing *>(object_alloc(thing_class()));
}

TEST(AttrAttr, AddingThroughAnObjectMakesItsOwnCopy)
{
    thing *a = new_thing();
    thing *b = new_thing();
    // The class's attribute is shared by a and b. Adding "label" through a first gives a a local
    // copy of "value", so the attribute pointers differ and b still finds no "label".
    ASSERT_EQ(object_attr_addattr_parse(a, "value", "label", gensym("symbol"), 0, "Level"), 0);
    EXPECT_NE(object_attr_get(a, gensym("value")), class_attr_get(thing_class(), gensym("value")));
    EXPECT_NE(object_attr_attr_get(a, gensym("value"), gensym("label")), nullptr);
    EXPECT_EQ(object_attr_attr_get(b, gensym("value"), gensym("label")), nullptr);
    // The local copy still reaches the object's own storage.
    object_attr_setlong(a, gensym("value"), 12);
    EXPECT_EQ(a->value, 12);
    EXPECT_EQ(class_attr_addattr(thing_class(), gensym("missing"), nullptr), -1);
    {
        // The inner block ends the capture before the objects are freed. It is declared ahead of
        // the failing call because the message is posted during that call.
        PostCapture cap;
        EXPECT_EQ(object_attr_enforcelocal(a, gensym("missing")), -1);
        EXPECT_NE(cap.text().find("object_attr_enforcelocal: could not enforce missing in attrattr_test_thing"),
                  std::string::npos);
    }
    object_free(a);
    object_free(b);
}

TEST(AttrAttr, FreezeKeepsTheValueAndUnfreezeKeepsIt)
{
    thing *x = new_thing();
    // Unfreezing an attribute that was not frozen is an error, not a silent success.
    EXPECT_EQ(object_attr_freeze(x, gensym("value"), 0), -1);
    x->value = 5;
    EXPECT_EQ(object_attr_freeze(x, gensym("value"), 1), 0);
    EXPECT_EQ(object_attr_frozen(x, gensym("value")), 1);
    // The field is written directly, behind the attribute's back. The frozen value was taken at 5
    // and the live one is now 9, so the two can be told apart below.
    x->value = 9;
    long ac = 0;
    atom *av = nullptr;
    // A third argument of 1 asks for the frozen value, here 5. The atoms are allocated for the
    // caller, who frees them with sysmem_freeptr and clears ac and av before using them again.
    EXPECT_EQ(object_attr_getvalueof_frozen(x, gensym("value"), 1, &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 5);
    sysmem_freeptr(av);
    // Unfreezing does not write the saved 5 back to the field: the live read below still gives 9.
    EXPECT_EQ(object_attr_freeze(x, gensym("value"), 0), 0);
    EXPECT_EQ(object_attr_frozen(x, gensym("value")), 0);
    ac = 0;
    av = nullptr;
    // Once nothing is frozen, asking for the frozen value fails with -1, while the same call with
    // 0 reads the live value.
    EXPECT_EQ(object_attr_getvalueof_frozen(x, gensym("value"), 1, &ac, &av), -1);
    EXPECT_EQ(object_attr_getvalueof_frozen(x, gensym("value"), 0, &ac, &av), 0);
    EXPECT_EQ(atom_getlong(av), 9);
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_attr_getlong(x, gensym("value"), gensym("frozen")), 0);
    object_free(x);
}

TEST(AttrAttr, DisabledTableWinsOverTheAttributeAttribute)
{
    thing *x = new_thing();
    atom one;
    atom_setlong(&one, 1);
    // This gives x a "disabled" attribute-attribute of 1, which getdisabled reports as long as
    // setdisabled has not been called.
    ASSERT_EQ(object_attr_addattr_atoms(x, "value", "disabled", gensym("long"), 0, 1, &one), 0);
    EXPECT_EQ(object_attr_getdisabled(x, gensym("value")), 1);
    EXPECT_EQ(object_attr_setdisabled(x, gensym("value"), 1), 0);
    EXPECT_EQ(object_attr_setdisabled(x, gensym("value"), 0), 0);
    // The answer is 0 although "disabled" was added as 1 and the test never removed it: the later
    // setdisabled call decides.
    EXPECT_EQ(object_attr_getdisabled(x, gensym("value")), 0);
    EXPECT_EQ(object_attr_setdisabled(x, gensym("nosuch"), 1), -1);
    // The invisible state can also be read as an attribute-attribute, and that reading follows the
    // setter to 1 and back to 0.
    EXPECT_EQ(object_attr_setinvisible(x, gensym("value"), 1), 0);
    EXPECT_EQ(object_attr_attr_getlong(x, gensym("value"), gensym("invisible")), 1);
    EXPECT_EQ(object_attr_setinvisible(x, gensym("value"), 0), 0);
    EXPECT_EQ(object_attr_attr_getlong(x, gensym("value"), gensym("invisible")), 0);
    EXPECT_EQ(object_replaceargs(x, 0, nullptr, '#', 0), -1);
    object_free(x);
}

// Each function returns its own counter after raising it, so a result of 1 shows both that the
// function ran once and that its return value was passed back.
long s_cmd, s_handler;
t_plixerr cmd_fn(void *, symbol *, long, atom *, atom *)
{
    return ++s_cmd;
}
t_plixerr handler_fn(void *, symbol *, long, atom *, atom *)
{
    return ++s_handler;
}
long enabler_fn(void *, symbol *)
{
    return 1;
}

TEST(AttrAttr, CommandsAndEnablers)
{
    plixclass *c = probe_class("attrattr_test_commands");
    // "go" has an enabler and no handler, so its message is bound to cmd_fn itself.
    class_addcommand(c, PLIX_METHOD(cmd_fn), PLIX_METHOD(enabler_fn), nullptr, "go");
    // "stop" has a handler, so sending the message reaches handler_fn, while object_handlecommand
    // still runs cmd_fn.
    class_addcommand(c, PLIX_METHOD(cmd_fn), nullptr, PLIX_METHOD(handler_fn), "stop");
    object *x = static_cast<object *>(object_alloc(c));
    EXPECT_EQ(class_method(c, gensym("go")), PLIX_METHOD(cmd_fn));
    EXPECT_EQ(class_method(c, gensym("stop")), PLIX_METHOD(handler_fn));
    EXPECT_EQ(object_commandenabled(x, gensym("go")), 1);
    // A command without an enabler reports 0, even though it can still be run through
    // object_handlecommand.
    EXPECT_EQ(object_commandenabled(x, gensym("stop")), 0);
    s_cmd = 0;
    EXPECT_EQ(object_handlecommand(x, gensym("stop"), 0, nullptr, nullptr), 1);
    // An unknown command gives 0 and runs nothing, so s_cmd stays at the 1 left by "stop".
    EXPECT_EQ(object_handlecommand(x, gensym("nosuch"), 0, nullptr, nullptr), 0);
    EXPECT_EQ(s_cmd, 1);
    // The instance goes before its class, since it still belongs to that class while it is being
    // freed.
    object_free(x);
    class_free(c);
}

/* A chain C derived from B derived from A, each with "int"; B's "int" also calls "fakebang" as this class. */
struct chain {
    object ob;
    struct _hashtab *extra;
    std::vector<std::string> *log;
};
plixclass *s_a, *s_b, *s_c;

void *a_int(chain *x, t_atom_long) { x->log->push_back("A"); return nullptr; }
void *a_bang(chain *x) { x->log->push_back("A bang"); return nullptr; }
void *b_bang(chain *x) { x->log->push_back("B bang"); return nullptr; }
void *c_bang(chain *x) { x->log->push_back("C bang"); return nullptr; }
// The super call goes on to A's "int". The this call then looks up "fakebang" in the class whose
// method is running, so an object of class C logs "B bang" and not "C bang".
void *b_int(chain *x, t_atom_long v)
{
    x->log->push_back("B");
    object_super_method(&x->ob, gensym("int"), v);
    object_this_method(&x->ob, gensym("fakebang"));
    return nullptr;
}
void *c_int(chain *x, t_atom_long v)
{
    x->log->push_back("C");
    object_super_method(&x->ob, gensym("int"), v);
    return nullptr;
}

void make_chain()
{
    // s_c is the last class to be created, so a non-null value means an earlier test has already
    // built the chain. Each parent is registered before a child is derived from it.
    if (s_c)
        return;
    s_a = class_new("subclass_test_a", nullptr, nullptr, sizeof(chain), nullptr, 0);
    class_obexoffset_set(s_a, offsetof(chain, extra));
    class_addmethod(s_a, PLIX_METHOD(a_int), "int", A_LONG, 0);
    class_addmethod(s_a, PLIX_METHOD(a_bang), "fakebang", 0);
    // "shared" is added to A alone, so finding it in C shows that it was inherited through B.
    class_addattr(s_a, attribute_new("shared", gensym("long"), 0, nullptr, nullptr));
    class_register(gensym("nobox"), s_a);
    s_b = class_new("subclass_test_b", nullptr, nullptr, sizeof(chain), nullptr, 0);
    class_subclass(s_a, s_b);
    class_addmethod(s_b, PLIX_METHOD(b_int), "int", A_LONG, 0);
    class_addmethod(s_b, PLIX_METHOD(b_bang), "fakebang", 0);
    class_register(gensym("nobox"), s_b);
    s_c = class_new("subclass_test_c", nullptr, nullptr, sizeof(chain), nullptr, 0);
    class_subclass(s_b, s_c);
    class_addmethod(s_c, PLIX_METHOD(c_int), "int", A_LONG, 0);
    class_addmethod(s_c, PLIX_METHOD(c_bang), "fakebang", 0);
    class_register(gensym("nobox"), s_c);
}

TEST(Subclass, SuperCallsWalkTheChainAndUnwind)
{
    make_chain();
    std::vector<std::string> log;
    chain *x = static_cast<chain *>(object_alloc(s_c));
    x->log = &log;
    // C logs and calls super, B logs and calls super, A logs and returns. B then resumes with its
    // this call, which gives C, B, A, B bang.
    object_method(x, gensym("int"), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A", "B bang"}));
    // Super calls keep track of the current class on a stack, and nothing may be left on it once
    // the outer call returns.
    EXPECT_EQ(object_class_stack_get(x), nullptr);
    EXPECT_NE(class_attr_get(s_c, gensym("shared")), nullptr);
    // The inherited attribute is a separate object in C, not a pointer to A's.
    EXPECT_NE(class_attr_get(s_c, gensym("shared")), class_attr_get(s_a, gensym("shared")));
    PostCapture cap;
    // This call comes from outside a method and names a message none of the three classes defines.
    // It returns null and posts a message instead of crashing.
    EXPECT_EQ(object_super_method(&x->ob, gensym("nosuch")), nullptr);
    EXPECT_NE(cap.text().find("object_super_method: no super class or method for nosuch"), std::string::npos);
    object_free(x);
}

TEST(Subclass, SymbolsSortAndStrip)
{
    symbol *v[3] = {gensym("b"), gensym("a"), gensym("B")};
    ASSERT_EQ(symbolarray_sort(3, v), 0);
    // Names sort by character code, so capital "B" (66) comes before "a" (97) and "b" (98).
    EXPECT_EQ(v[0], gensym("B"));
    EXPECT_EQ(v[1], gensym("a"));
    EXPECT_EQ(v[2], gensym("b"));
    // gensym gives one symbol per text, so comparing pointers compares the text.
    EXPECT_EQ(symbol_stripquotes(gensym("\"abc\"")), gensym("abc"));
    EXPECT_EQ(symbol_stripquotes(gensym("abc")), gensym("abc"));
    EXPECT_EQ(symbol_stripquotes(gensym("\"")), gensym(""));
}

TEST(Subclass, TouchFlagsReferencesAndValidity)
{
    thing *x = new_thing();
    EXPECT_EQ(object_attr_touch(x, gensym("nosuch")), -1);
    EXPECT_EQ(object_attr_touch(x, gensym("value")), 0);
    EXPECT_EQ(object_attr_getdirty(x, gensym("value")), 1);
    EXPECT_EQ(object_obex_needsschedpurge_set(x, 1), 0);
    // The schedpurge mark is bit 0x10 of the obex flags, and setting it leaves the consolepurge
    // mark at 0.
    EXPECT_EQ(object_obex_flags_get(x) & 0x10, 0x10);
    EXPECT_EQ(object_obex_needsconsolepurge_get(x), 0);
    EXPECT_EQ(object_obex_notify_get(x), nullptr);
    object *r = object_reference_new(&x->ob);
    // The reference answers "decorator" with the object it stands for. Freeing the reference does
    // not free that object, which is used again below.
    EXPECT_EQ(object_method(r, gensym("decorator")), &x->ob);
    freeobject(r);
    EXPECT_EQ(class_is_ui(thing_class()), 0);
    EXPECT_EQ(class_is_box(nullptr), 0);
    EXPECT_EQ(object_isnogood(x), 0);
    EXPECT_EQ(object_isnogood(nullptr), 1);
    object_free(x);
}

TEST(Subclass, RetiredQuickrefOnlyWarns)
{
    thing *x = new_thing();
    // The obex is made to exist first, so the null result below does not come from a missing one.
    object_obex_enforce(x);
    PostCapture cap;
    EXPECT_EQ(object_obex_quickref(x), nullptr);
    EXPECT_EQ(object_obex_quickref(nullptr), nullptr);
    // The warning is posted once per call, also for a null object, so the same line appears twice.
    EXPECT_EQ(cap.text(), "warning: object_obex_quickref obsolete\nwarning: object_obex_quickref obsolete\n");
    object_free(x);
}

} // namespace
