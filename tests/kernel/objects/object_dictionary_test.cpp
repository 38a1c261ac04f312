// Classes whose constructor takes a dictionary, and class prototype dictionaries: the prototype step at
// registration, cloning the prototype, and the dictionary object creation builds from the arguments.
#include "kernel/objcore_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/dictionary_private.h"
#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/memory/sysmem.h"

namespace {

// What the dictionary constructor saw; the dictionary itself may be freed once the constructor returns.
struct seen {
    // Kept only so its address can be compared. A dictionary made for the call is already freed
    // when a test reads this, so it must not be dereferenced there.
    t_dictionary *dict;
    long ac;
    t_atom_long size;
    t_atom_long label;
    t_atom_long stdargs_count;
    symbol *stdargs_class;
    object *patcher;
    object *poundD;
    // True only when both the dictionary's linked list and the hash table beneath it have their
    // readonly field set; one of the two is not enough.
    bool readonly;
};
// One global record, overwritten by each run of dict_ctor, so a test has to check it before making
// its next object.
seen s_seen;

// Records its arguments here, then hands back a probe of the separate class "dict_ctor_probe"
// instead of an instance of the class being made. That class must be registered first through
// register_probe_class, or object_alloc gets no class and creation yields null.
void *dict_ctor(symbol *, long ac, atom *av)
{
    // Clearing first means an entry missing from the dictionary reads as 0 or null and not as what
    // the previous object saw.
    s_seen = {};
    s_seen.ac = ac;
    // The atom count is already stored at this point, so a call without a dictionary still shows
    // how many atoms came in.
    if (ac < 1 || !atomisdictionary(av))
        return nullptr;
    auto *d = reinterpret_cast<t_dictionary *>(av[0].a_w.w_obj);
    s_seen.dict = d;
    s_seen.readonly = d->d_linklist->l_readonly != 0 && dictionary_table(d)->readonly != 0;
    dictionary_getlong(d, gensym("size"), &s_seen.size);
    dictionary_getlong(d, gensym("stdargs_count"), &s_seen.stdargs_count);
    dictionary_getlong(d, gensym("label"), &s_seen.label);
    symbol *cls = nullptr;
    // The lookup returns 0 when it finds the entry, so the class name stays null unless "stdargs"
    // wrote one.
    if (!dictionary_getsym(d, gensym("stdargs_class"), &cls))
        s_seen.stdargs_class = cls;
    // Present only when creation recorded a patcher; otherwise the field keeps the null set above.
    dictionary_getobject(d, gensym("#P"), &s_seen.patcher);
    // Has to be read while the constructor runs, because creation puts the old "#D" binding back
    // before it returns.
    s_seen.poundD = gensym("#D")->s_thing;
    probe *x = static_cast<probe *>(object_alloc(class_findbyname(gensym("nobox"), gensym("dict_ctor_probe"))));
    return x;
}

// "stdargs" writes what it was given into the dictionary, as a class would write its typed-in arguments.
void dict_stdargs(t_dictionary *d, symbol *classname, long count, atom *av)
{
    // Stores the count exactly as handed over, which lets tests tell how creation split the
    // arguments: for 5 @label 8 it is 1 normally and 3 with flag 1.
    dictionary_appendlong(d, gensym("stdargs_count"), count);
    dictionary_appendsym(d, gensym("stdargs_class"), classname);
    // The first atom replaces any "size" cloned from the prototype, so a prototype size of 1 with
    // argument 64 reaches the constructor as 64. With no atoms the prototype's value stays.
    if (count > 0)
        dictionary_appendlong(d, gensym("size"), atom_getlong(av));
}

// Builds the class but leaves it unregistered, so the caller can still add attributes before
// class_register fills the prototype from them. Prototype entries written by hand are added after
// registration in these tests.
plixclass *dict_class(const char *name, long extraflags, bool with_stdargs)
{
    plixclass *c = class_new(name, PLIX_METHOD(dict_ctor), nullptr, sizeof(probe), nullptr, A_GIMME, 0);
    // Tells the kernel where in a probe the pointer to the extra table sits.
    class_obexoffset_set(c, offsetof(probe, extra));
    if (with_stdargs)
        class_addmethod(c, PLIX_METHOD(dict_stdargs), "stdargs", A_CANT, 0);
    // This flag makes creation build a dictionary and pass it as the constructor's argument. It is
    // or-ed in so that flags class_new has already set survive.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY | extraflags;
    return c;
}

// A stand-in attribute: answers "getname" and "getmethod"; its getter hands out one long. Its own
// attribute-attributes live in its extra table under "attributes", as the kernel looks for them.
plixclass *s_fake_attr;

// The name lives in the probe itself, put there by probe_attr.
symbol *fake_getname(probe *x)
{
    return x->sym;
}

// Follows the getter convention for atom arrays: a caller's array is filled in place, and one is
// allocated only if *av is null. On a failed allocation *ac is left untouched. A caller passing
// its own array needs room for one atom.
t_plixerr fake_get(object *, probe *attr, long *ac, atom **av)
{
    if (!*av) {
        *av = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom)));
        if (!*av)
            return PLIX_ERR_OUT_OF_MEM;
    }
    *ac = 1;
    atom_setlong(*av, attr->longs[0]);
    return PLIX_ERR_NONE;
}

// Gives the same getter whatever message name is asked for, so the value read depends only on the
// attribute object the getter is given.
method fake_getmethod(probe *, symbol *)
{
    return PLIX_METHOD(fake_get);
}

// The class is built and registered on the first call and kept in s_fake_attr, so later tests in
// the same process reuse it and do not register the name twice.
probe *probe_attr(const char *name, t_atom_long value)
{
    if (!s_fake_attr) {
        s_fake_attr = probe_class("objdict_fake_attr");
        class_addmethod(s_fake_attr, PLIX_METHOD(fake_getname), "getname", A_CANT, 0);
        class_addmethod(s_fake_attr, PLIX_METHOD(fake_getmethod), "getmethod", A_CANT, 0);
        class_register(gensym("nobox"), s_fake_attr);
    }
    probe *a = static_cast<probe *>(object_alloc(s_fake_attr));
    a->sym = gensym(name);
    a->longs[0] = value;
    return a;
}

/* An attribute named `name` carrying the attribute-attribute `kind` ("default", "defaultname") of `value`. */
probe *attr_with(const char *name, const char *kind, t_atom_long value)
{
    // The attribute's own value is 0 on purpose: if a prototype entry showed 0, the value would
    // have come from the attribute and not from its default.
    probe *attr = probe_attr(name, 0);
    probe *aa = probe_attr(kind, value);
    // The table key and the name answered by the inner attribute are the same symbol. For ("size",
    // "default", 12), looking up "default" in the table finds an object whose getter yields 12.
    t_hashtab *t = hashtab_new(7);
    hashtab_store(t, gensym(kind), &aa->ob);
    object_obex_store(attr, gensym("attributes"), reinterpret_cast<object *>(t));
    return attr;
}

// A patcher under construction, answering "getoverriddenprototype" with what the test gives it.
plixclass *s_dict_patcher_class;
// Null means the patcher has no override. The test that sets it owns the dictionary and must reset
// the pointer after freeing it.
t_dictionary *s_override;

void *patcher_override(probe *, plixclass *)
{
    return s_override;
}

// Makes the class once and a new instance per call; the caller frees the instance.
probe *fake_patcher()
{
    if (!s_dict_patcher_class) {
        s_dict_patcher_class = probe_class("objdict_fake_patcher");
        class_addmethod(s_dict_patcher_class, PLIX_METHOD(patcher_override), "getoverriddenprototype", A_CANT, 0);
        class_register(gensym("nobox"), s_dict_patcher_class);
    }
    return static_cast<probe *>(object_alloc(s_dict_patcher_class));
}

// Binds "#P" to a patcher for one scope. The member initialiser saves the old binding before the
// constructor body replaces it, and the destructor restores it even when a failed ASSERT leaves
// the test early.
struct PatcherUnderConstruction {
    object *saved = gensym("#P")->s_thing;
    explicit PatcherUnderConstruction(probe *p) { gensym("#P")->s_thing = &p->ob; }
    ~PatcherUnderConstruction() { gensym("#P")->s_thing = saved; }
};

// Called by each test that creates objects through dict_ctor. The lookup makes repeated calls
// harmless, so the tests can run in any order or alone.
void register_probe_class()
{
    if (!class_findbyname(gensym("nobox"), gensym("dict_ctor_probe")))
        class_register(gensym("nobox"), probe_class("dict_ctor_probe"));
}

// Covers both kinds of default: "default" gives size 12 and "defaultname" gives label 3. "plain"
// holds 99 but has no attribute-attributes, so it must get no entry at all.
TEST(ObjectDictionary, RegisteringFillsThePrototypeFromAttributeDefaults)
{
    plixclass *c = dict_class("objdict_proto", 0, false);
    class_addattr(c, &attr_with("size", "default", 12)->ob);
    class_addattr(c, &attr_with("label", "defaultname", 3)->ob);
    class_addattr(c, &probe_attr("plain", 99)->ob);
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);

    t_dictionary *proto = dictionary_prototypefromclass(c);
    ASSERT_NE(proto, nullptr);
    // The prototype is kept in the class's extra table under "prototype", and both ways of
    // reaching it must give the same pointer.
    EXPECT_EQ(class_extra_lookup(c, gensym("prototype")), proto);
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(proto, gensym("size"), &v), 0);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(dictionary_getlong(proto, gensym("label"), &v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(dictionary_hasentry(proto, gensym("plain")));
}

// Same path with the kernel's own attributes, whose defaults are given as text. "40" becomes a
// single long, while "0.5 0.25 1." becomes three atoms, so the entry has to be read as an array.
TEST(ObjectDictionary, RealAttributeDefaultsReachThePrototype)
{
    plixclass *c = dict_class("objdict_realattr", 0, false);
    class_addattr(c, attribute_new("width", gensym("long"), 0, nullptr, nullptr));
    class_addattr(c, attribute_new("color", gensym("float64"), 0, nullptr, nullptr));
    ASSERT_EQ(class_attr_addattr_parse(c, "width", "default", gensym("long"), 0, "40"), 0);
    ASSERT_EQ(class_attr_addattr_parse(c, "color", "default", gensym("float64"), 0, "0.5 0.25 1."), 0);
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);

    t_dictionary *proto = dictionary_prototypefromclass(c);
    t_atom_long w = 0;
    EXPECT_EQ(dictionary_getlong(proto, gensym("width"), &w), 0);
    EXPECT_EQ(w, 40);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(proto, gensym("color"), &ac, &av), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 0.25);
}

// Two cases: a class without prototype entries still yields a real, empty dictionary and not null,
// and a class with entries yields a separate dictionary. The clones belong to the caller, who
// frees them.
TEST(ObjectDictionary, ClonedPrototypeIsAnUnlockedCopy)
{
    plixclass *bare = probe_class("objdict_bare");
    auto *empty = static_cast<t_dictionary *>(class_cloneprototype(bare));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dictionary_getentrycount(empty), 0);
    EXPECT_NE(dictionary_table(empty)->readonly, 0);
    object_free(empty);

    plixclass *c = probe_class("objdict_clone");
    t_dictionary *proto = dictionary_prototypefromclass(c);
    dictionary_appendlong(proto, gensym("size"), 4);
    auto *copy = static_cast<t_dictionary *>(class_cloneprototype(c));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, proto);
    EXPECT_NE(dictionary_table(copy)->readonly, 0);
    // Writing to the copy leaves the class's prototype alone.
    dictionary_appendlong(copy, gensym("size"), 5);
    // Starts at 0 so that a failed lookup would not pass for the expected 4.
    t_atom_long v = 0;
    dictionary_getlong(proto, gensym("size"), &v);
    EXPECT_EQ(v, 4);
    object_free(copy);
}

TEST(ObjectDictionary, ConstructorGetsAClonedPrototypeFreedAfterwards)
{
    register_probe_class();
    plixclass *c = dict_class("objdict_new", 0, false);
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);
    dictionary_appendlong(dictionary_prototypefromclass(c), gensym("size"), 21);
    // Counted after the prototype exists, so the comparison below covers only dictionaries made by
    // the object creation itself.
    const long before = dictionary_instancecount();

    object *x = static_cast<object *>(object_new_typed(gensym("nobox"), gensym("objdict_new"), 0, nullptr));
    ASSERT_NE(x, nullptr);
    // No arguments were typed, yet the constructor gets one atom: the dictionary.
    EXPECT_EQ(s_seen.ac, 1);
    EXPECT_EQ(s_seen.size, 21);
    EXPECT_NE(s_seen.dict, dictionary_prototypefromclass(c));
    EXPECT_TRUE(s_seen.readonly);
    EXPECT_EQ(dictionary_instancecount(), before);   // the dictionary made for the call is gone
    object_free(x);
}

// Two calls on one class: typed arguments are written over the cloned prototype, and then a
// dictionary supplied by the caller takes the place of the clone.
TEST(ObjectDictionary, ArgumentsGoThroughStdargsAndAPassedDictionaryIsKept)
{
    register_probe_class();
    plixclass *c = dict_class("objdict_args", 0, true);
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);
    dictionary_appendlong(dictionary_prototypefromclass(c), gensym("size"), 1);

    atom args[2];
    atom_setlong(args, 64);
    atom_setsym(args + 1, gensym("wide"));
    object *x = static_cast<object *>(object_new_typed(gensym("nobox"), gensym("objdict_args"), 2, args));
    ASSERT_NE(x, nullptr);
    // 64 from the first argument has replaced the prototype's 1; the second argument only shows up
    // in the count.
    EXPECT_EQ(s_seen.size, 64);
    EXPECT_EQ(s_seen.stdargs_count, 2);
    EXPECT_EQ(s_seen.stdargs_class, gensym("objdict_args"));
    object_free(x);

    // A dictionary in the first atom is the one the constructor gets; it stays the caller's.
    t_dictionary *mine = dictionary_new();
    dictionary_appendlong(mine, gensym("keep"), 1);
    atom withdict[2];
    atom_setobj(withdict, mine);
    atom_setlong(withdict + 1, 7);
    x = static_cast<object *>(object_new_typed(gensym("nobox"), gensym("objdict_args"), 2, withdict));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(s_seen.dict, mine);
    // The dictionary atom is taken off before "stdargs" runs, so of two atoms it sees one, the 7,
    // which becomes the size. These entries are written into the caller's dictionary itself.
    EXPECT_EQ(s_seen.stdargs_count, 1);
    EXPECT_EQ(s_seen.size, 7);
    EXPECT_TRUE(dictionary_hasentry(mine, gensym("keep")));
    object_free(x);
    // Freed by the test, since creation does not free a dictionary it was handed.
    object_free(mine);
}

TEST(ObjectDictionary, AttributeArgumentsGoIntoTheDictionaryAndStdargsGetsTheRest)
{
    register_probe_class();
    plixclass *c = dict_class("objdict_atargs", 0, true);
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);

    // 5 @label 8: stdargs is handed the one leading atom; "@label" becomes an entry of its own.
    atom args[3];
    atom_setlong(args, 5);
    atom_setsym(args + 1, gensym("@label"));
    atom_setlong(args + 2, 8);
    object *x = static_cast<object *>(object_new_typed(gensym("nobox"), gensym("objdict_atargs"), 3, args));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(s_seen.stdargs_count, 1);
    EXPECT_EQ(s_seen.size, 5);
    // The entry is named "label", without the @ sign, and holds the atom that followed it.
    EXPECT_EQ(s_seen.label, 8);
    object_free(x);

    // Flag 1 hands stdargs every atom.
    x = static_cast<object *>(object_new_typed_flags(gensym("nobox"), gensym("objdict_atargs"), 3, args, 1));
    ASSERT_NE(x, nullptr);
    // The three atoms are 5, "@label" and 8; none is held back for the attribute step before the
    // count is taken.
    EXPECT_EQ(s_seen.stdargs_count, 3);
    object_free(x);
}

TEST(ObjectDictionary, PatcherUnderConstructionGivesOverrideOrIsRecorded)
{
    register_probe_class();
    plixclass *c = dict_class("objdict_patcher", CLASS_FLAG_UIOBJECT, false);
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);
    dictionary_appendlong(dictionary_prototypefromclass(c), gensym("size"), 2);
    probe *patcher = fake_patcher();
    // Remembered to check at the end that creating user-interface objects left the "#D" binding as
    // it was.
    object *saved_d = gensym("#D")->s_thing;
    {
        PatcherUnderConstruction pc(patcher);

        // No override: the class prototype, with the patcher recorded by reference.
        s_override = nullptr;
        object *x = static_cast<object *>(object_new_typed(gensym("nobox"), gensym("objdict_patcher"), 0, nullptr));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(s_seen.size, 2);
        EXPECT_EQ(s_seen.patcher, &patcher->ob);
        EXPECT_EQ(s_seen.poundD, reinterpret_cast<object *>(s_seen.dict));   // a user-interface class sees "#D"
        EXPECT_EQ(patcher->ob.o_magic, OB_MAGIC);   // freeing the dictionary left the patcher alone
        object_free(x);

        // The patcher's overridden prototype is cloned instead.
        s_override = dictionary_new();
        dictionary_appendlong(s_override, gensym("size"), 30);
        x = static_cast<object *>(object_new_typed(gensym("nobox"), gensym("objdict_patcher"), 0, nullptr));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(s_seen.size, 30);
        // The constructor works on a clone, so the override remains the test's to free below.
        EXPECT_NE(s_seen.dict, s_override);
        // With an override in use, no "#P" entry is added to the dictionary.
        EXPECT_EQ(s_seen.patcher, nullptr);
        object_free(x);
        object_free(s_override);
        // patcher_override would otherwise go on handing out the freed dictionary.
        s_override = nullptr;
    }
    EXPECT_EQ(gensym("#D")->s_thing, saved_d);
    // Freed only after the inner scope has ended, when "#P" no longer points at it.
    object_free(patcher);
}

} // namespace
