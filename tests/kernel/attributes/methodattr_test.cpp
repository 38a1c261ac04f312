// Attributes on method objects (added, read back, cloned, inherited by a subclass) and attribute-attributes
// of class attributes made from a text or a format, as class set-up code writes them.
#include "kernel/objcore_helper.h"

#include <cstddef>
#include <string>

#include "kernel/atoms_helper.h"
#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/subclass.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"

namespace {

// value and arr are the storage behind the offset attributes of the second test, and arr has room
// for the four atoms its attribute is declared with.
struct tester {
    object ob;
    struct _hashtab *extra;
    t_atom_long value;
    atom arr[4];
};

// Bound to both messages but never called here, because the first test looks at the method objects
// and not at what the methods do.
void *tester_anything(tester *, symbol *, long, atom *) { return nullptr; }

TEST(MethodObjectAttr, AddedReadBackClonedAndInherited)
{
    plixclass *c = class_new("methodattr_test_base", nullptr, nullptr, sizeof(tester), nullptr, 0);
    class_obexoffset_set(c, offsetof(tester, extra));
    class_addmethod(c, PLIX_METHOD(tester_anything), "hidden", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(tester_anything), "plain", A_GIMME, 0);
    class_register(gensym("nobox"), c);
    object *mo = class_getmethod_object(c, gensym("hidden"));
    ASSERT_NE(mo, nullptr);
    // The text "1" is parsed as the given type, so it reads back as the long 1.
    EXPECT_EQ(object_addattr_parse(mo, "undocumented", gensym("long"), 0, "1"), 0);
    EXPECT_EQ(object_addattr_parse(mo, "obsolete", gensym("long"), 0, "1"), 0);
    EXPECT_EQ(object_attr_getlong(mo, gensym("undocumented")), 1);
    EXPECT_EQ(object_attr_getlong(mo, gensym("obsolete")), 1);
    // "plain" is bound to the same function, yet its method object has no such attribute:
    // attributes belong to the method object, not to the function.
    EXPECT_EQ(object_attr_get(class_getmethod_object(c, gensym("plain")), gensym("undocumented")), nullptr);

    // A clone carries copies of the attributes; freeing it leaves the original's alone.
    object *clone = static_cast<object *>(object_clone(mo));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(object_attr_getlong(clone, gensym("obsolete")), 1);
    // Equal values could also come from a shared attribute, so the pointers are compared to prove
    // a copy. With sharing, freeing the clone would destroy the attributes of mo.
    EXPECT_NE(object_attr_get(clone, gensym("obsolete")), object_attr_get(mo, gensym("obsolete")));
    freeobject(clone);
    EXPECT_EQ(object_attr_getlong(mo, gensym("obsolete")), 1);

    // A subclass's method object gets its own copies and names where the method came from.
    plixclass *d = class_new("methodattr_test_derived", nullptr, nullptr, sizeof(tester), nullptr, 0);
    // The attributes are already on mo at this point, so the subclass has something to copy when
    // it takes over the method.
    class_subclass(c, d);
    class_register(gensym("nobox"), d);
    object *dmo = class_getmethod_object(d, gensym("hidden"));
    ASSERT_NE(dmo, nullptr);
    ASSERT_NE(dmo, mo);
    EXPECT_EQ(object_attr_getlong(dmo, gensym("undocumented")), 1);
    EXPECT_NE(object_attr_get(dmo, gensym("undocumented")), object_attr_get(mo, gensym("undocumented")));
    // The "derived" attribute holds the name of the base class as a symbol. It is put on the
    // subclass's method object, and the base's own one does not get it.
    EXPECT_EQ(object_attr_getsym(dmo, gensym("derived")), gensym("methodattr_test_base"));
    EXPECT_EQ(object_attr_get(mo, gensym("derived")), nullptr);
}

TEST(ClassAttrAttr, ParseAndFormatFormsAsClassSetUpWritesThem)
{
    plixclass *c = class_new("methodattr_test_attrs", nullptr, nullptr, sizeof(tester), nullptr, 0);
    class_obexoffset_set(c, offsetof(tester, extra));
    class_addattr(c, attr_offset_new("value", gensym("long"), 0, nullptr, nullptr, offsetof(tester, value)));
    class_addattr(c, attr_offset_array_new("arr", gensym("atom"), 4, 0, nullptr, nullptr, 0, offsetof(tester, arr)));
    class_register(gensym("nobox"), c);

    // Typed as the attribute's own type, asked for with "gettype".
    symbol *own = static_cast<symbol *>(object_method(class_attr_get(c, gensym("arr")), gensym("gettype")));
    // The text is split into atoms of different kinds: the symbol wacky, the long 2, the float 39.
    // and the symbol stuff. The decimal point is what keeps 39. a float when it is turned back
    // into text.
    EXPECT_EQ(class_attr_addattr_parse(c, "arr", "default", own, 0, "wacky 2 39. stuff"), 0);
    EXPECT_EQ(class_attr_addattr_parse(c, "value", "save", gensym("long"), 0, "1"), 0);
    // An attribute the class does not have gives -1.
    EXPECT_EQ(class_attr_addattr_parse(c, "missing", "save", gensym("long"), 0, "1"), -1);
    double ds[4] = {1, 2, 3, 4};
    // Each format letter takes its own arguments: c the long 0, D a count and an array of doubles
    // (4, ds), s a symbol, and p a text to be parsed into three atoms. That makes 1 + 4 + 1 + 3 =
    // 9 atoms. The arguments are variadic, so the compiler does not check them against the
    // letters.
    EXPECT_EQ(class_attr_addattr_format(c, "arr", "squigglestuff", gensym("atom"), 0, "cDsp", 0, 4, ds,
                                        gensym("five"), "6 seven 8."),
              0);

    long ac = 0;
    atom *av = nullptr;
    // The value comes back in memory the caller must free. ac and av start at zero and null, and
    // are cleared again before the second call because av then points to freed memory.
    ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("arr"), gensym("default"), &ac, &av), 0);
    EXPECT_EQ(gettext_of(ac, av), "wacky 2 39. stuff");
    sysmem_freeptr(av);
    ac = 0;
    av = nullptr;
    ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("arr"), gensym("squigglestuff"), &ac, &av), 0);
    // The doubles come back with a trailing point (1. to 4.), while the leading 0 has none because
    // c made it a long.
    EXPECT_EQ(gettext_of(ac, av), "0 1. 2. 3. 4. five 6 seven 8.");
    sysmem_freeptr(av);

    // Every instance sees the class's attribute-attributes.
    tester *x = static_cast<tester *>(object_alloc(c));
    // x has no local copy of "value", so the lookup falls through to the "save" set on the class.
    EXPECT_EQ(object_attr_attr_getlong(x, gensym("value"), gensym("save")), 1);
    object_free(x);
}

} // namespace
