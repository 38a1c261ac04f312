// The questions about one attribute that the inspector asks: editor type, value text and numeric kind for every
// attribute type, the label, the flags read from attribute-attributes, parameter attributes, the frozen text
// and the frozen comparison.
#include "kernel/objcore_helper.h"

#include <cstddef>
#include <string>
#include <cstring>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/typedcall.h"

namespace attrattr_queries_test {

// The instance layout behind both test classes. The object header comes first, so a pointer from
// object_alloc can be used as a qthing and &other->ob can stand for the whole thing.
struct qthing {
    object ob;
    // make_class hands the offset of this slot to class_obexoffset_set; no code here reads or
    // writes it directly.
    struct _hashtab *extra;
    char c;
    t_atom_long l;
    t_atom_long al;
    float f32;
    double f64;
    // Has no offset attribute: it is reached through af_get and af_set, so the "atom_float" case
    // runs through accessors instead of a direct memory read.
    double af;
    symbol *s;
    atom at;
    double arr[4];
    symbol *tos;
    t_atom_long fontsize;
    t_atom_long parameter_enable;
    t_atom_long parameter_mappable;
    double par;
    object *held;
};

t_plixerr af_get(qthing *x, void *, long *ac, atom **av)
{
    return atom_answer_float(ac, av, x->af);
}
t_plixerr af_set(qthing *x, void *, long ac, atom *av)
{
    // With ac 0 the atoms are not touched and the value becomes 0, so av may be null then.
    x->af = ac ? atom_getfloat(av) : 0;
    return 0;
}
t_plixerr tos_get(qthing *x, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, x->tos);
}
t_plixerr tos_set(qthing *x, void *, long ac, atom *av)
{
    // Clearing stores a symbol, not a null pointer, so tos_get still has a symbol to answer with.
    x->tos = ac ? atom_getsym(av) : gensym("");
    return 0;
}

/* The owner's own text of an object value: "held <name> <count>". */
void texter_getattrtext(qthing *, symbol *name, long ac, atom *, long *size, char **text)
{
    // The first "held" is fixed text and the second part is the attribute's name, so one atom on
    // attribute "held" gives "held held 1".
    const std::string t = std::string("held ") + name->s_name + " " + std::to_string(ac);
    *text = sysmem_newptr((t_ptr_size)t.size() + 1);
    // The copy includes the terminator, matching both the allocation and the reported size: "held
    // held 1" has 11 characters, so 12 bytes. text_of checks that count and releases the buffer
    // with sysmem_freeptr, which is why it comes from sysmem_newptr.
    std::memcpy(*text, t.c_str(), t.size() + 1);
    *size = (long)t.size() + 1;
}

// The member's name doubles as the attribute's name, so renaming a field also renames the
// attribute that the tests look up by string. The type string is not checked against the member's
// C type; the two must be kept in step by hand.
#define QOFF(name, type) attr_offset_new(#name, gensym(type), 0, nullptr, nullptr, offsetof(qthing, name))

// Builds and registers a class over qthing. Both test classes get the same attributes and differ
// in their name and in whether they carry "getattrtext". The callers hold the result in a static,
// so each name is registered once.
plixclass *make_class(const char *name, bool texter)
{
    plixclass *k = class_new(name, nullptr, nullptr, sizeof(qthing), nullptr, 0);
    class_obexoffset_set(k, offsetof(qthing, extra));
    class_addattr(k, QOFF(c, "char"));
    class_addattr(k, QOFF(l, "long"));
    class_addattr(k, QOFF(al, "atom_long"));
    class_addattr(k, QOFF(f32, "float32"));
    class_addattr(k, QOFF(f64, "float64"));
    class_addattr(k, attribute_new("af", gensym("atom_float"), 0, PLIX_METHOD(af_get), PLIX_METHOD(af_set)));
    class_addattr(k, QOFF(s, "symbol"));
    class_addattr(k, QOFF(at, "atom"));
    // The size 4 must agree with double arr[4]. The tests expect all four values in the text, as
    // in "0.5 0.25 0. 1.".
    class_addattr(k, attr_offset_array_new("arr", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(qthing, arr)));
    class_addattr(k, attribute_new("tos", gensym("text_onesymbol"), 0, PLIX_METHOD(tos_get), PLIX_METHOD(tos_set)));
    class_addattr(k, QOFF(fontsize, "long"));
    class_addattr(k, QOFF(parameter_enable, "long"));
    class_addattr(k, QOFF(parameter_mappable, "long"));
    class_addattr(k, QOFF(par, "float64"));
    class_addattr(k, QOFF(held, "object"));
    // Shares the storage of l but carries ATTRFLAG_NOUSERGET, so a different answer for "secret"
    // than for "l" comes from the flag and not from the value.
    class_addattr(k, attr_offset_new("secret", gensym("long"), ATTRFLAG_NOUSERGET, nullptr, nullptr,
                                     offsetof(qthing, l)));
    if (texter)
        class_addmethod(k, PLIX_METHOD(texter_getattrtext), "getattrtext", A_CANT, 0);
    class_register(gensym("nobox"), k);
    return k;
}

plixclass *plain_class()
{
    // Created on the first call and kept for the whole run, so every fixture and test shares one
    // class. Settings meant for a single test therefore go on the object, not on the class.
    static plixclass *c = make_class("attrquery_thing", false);
    return c;
}

plixclass *texter_class()
{
    static plixclass *c = make_class("attrquery_texter", true);
    return c;
}

/* A thing with every value set; freed by the fixture. */
struct Queries : ::testing::Test {
    // Stays null if allocation fails in SetUp. GoogleTest still runs TearDown after that, hence
    // the check there.
    qthing *x = nullptr;
    void SetUp() override
    {
        x = static_cast<qthing *>(object_alloc(plain_class()));
        ASSERT_NE(x, nullptr);
        x->c = 7;
        x->l = 42;
        x->al = 5;
        // Fractions such as 0.25, 0.5 and 1.5 are exact in binary, so the expected texts do not
        // depend on rounding.
        x->f32 = 0.25f;
        x->f64 = 1.5;
        x->af = 2.5;
        x->s = gensym("hello world");
        atom_setlong(&x->at, 3);
        x->arr[0] = 0.5;
        x->arr[1] = 0.25;
        x->arr[2] = 0;
        x->arr[3] = 1;
        x->tos = gensym("two words");
        x->fontsize = 12;
        // held is not assigned here: the "held" row that expects no object relies on what
        // object_alloc leaves in it.
        x->par = 0.5;
    }
    void TearDown() override
    {
        if (x)
            object_free(x);
    }
    void attrattr(const char *attr, const char *aa, const char *type, const char *text)
    {
        // A failed ASSERT returns from this helper alone; the calling test carries on, so the
        // streamed names tell which setting failed.
        ASSERT_EQ(object_attr_addattr_parse(x, attr, aa, gensym(type), 0, text), 0) << attr << " " << aa;
    }
};

/* The value text, freed as its contract says; "<error>" when the call fails. */
std::string text_of(void *o, const char *attr, long frozen, long *len_out = nullptr)
{
    // Starts at a value no good answer has. If the call succeeds without writing the length, the
    // else branch below fails on -1.
    long len = -1;
    char *t = nullptr;
    // frozen picks the source: 0 asks for the current value, 1 for the frozen one.
    if (object_attr_gettext_frozen(o, gensym(attr), frozen, &len, &t) != 0)
        return "<error>";
    // A successful call must deliver a text pointer even when there is nothing to show.
    EXPECT_NE(t, nullptr) << attr;
    std::string s = t ? t : "";
    if (len_out)
        *len_out = len;
    // The length also decides ownership. Above 0 the buffer belongs to the caller and is freed
    // here; at 0 the text is shared and must not be freed.
    if (len > 0) {
        EXPECT_EQ((size_t)len, s.size() + 1) << attr << ": the length counts the text and its end";
        sysmem_freeptr(t);
    } else {
        EXPECT_EQ(len, 0);
        EXPECT_EQ(s, "") << attr;
    }
    return s;
}

TEST_F(Queries, EveryTypeHasItsEditorTextAndNumericKind)
{
    // In numeric, 1 means an integer, 2 a floating-point value and 0 not numeric.
    struct Case {
        const char *attr;
        const char *editor;
        const char *text;
        long numeric;
    };
    const Case cases[] = {
        {"c", "number", "7", 1},
        {"l", "number", "42", 1},
        {"al", "text", "5", 1},                 // "atom_long" is an integer but has no number editor
        {"f32", "flonum", "0.25", 2},
        {"f64", "flonum", "1.5", 2},
        {"af", "text", "2.5", 2},
        {"s", "text", "\"hello world\"", 0},    // a symbol with a blank is quoted in a plain text
        {"at", "text", "3", 0},
        {"arr", "text", "0.5 0.25 0. 1.", 0},   // four float64 values: an array, not numeric
        {"tos", "text_onesymbol", "two words", 0},   // one-symbol texts are never quoted
        {"held", "text", "<nogood_object>", 0},   // an object attribute holding none: the kernel's text
        {"missing", "", "", 0},                 // nothing to show: the empty text
    };
    for (const Case &k : cases) {
        // The returned symbol is dereferenced at once, so the query must give a symbol and not
        // null, even for "missing".
        EXPECT_STREQ(object_attr_geteditortype(x, gensym(k.attr))->s_name, k.editor) << k.attr;
        EXPECT_EQ(text_of(x, k.attr, 0), k.text) << k.attr;
        EXPECT_EQ(object_attr_numeric(x, gensym(k.attr)), k.numeric) << k.attr;
    }
}

TEST_F(Queries, AStyleDecidesTheEditorAndAnEnumFontSizeReadsFontsize)
{
    struct Case {
        const char *attr;
        const char *style;
        const char *editor;
        const char *text;
    };
    // The rows run in order on one object. "s" gets three styles in turn, and its last row shows
    // that a plain "text" style brings the quotes back.
    const Case cases[] = {
        {"fontsize", "enum", "fontsize", "12"},
        {"l", "enum", "enum", "42"},
        {"arr", "rgba", "rgba", "0.5 0.25 0. 1."},
        {"s", "text_large_onesymbol", "text_large_onesymbol", "hello world"},   // unquoted as one symbol
        {"s", "text_onesymbol", "text_onesymbol", "hello world"},
        {"s", "text", "text", "\"hello world\""},
    };
    for (const Case &k : cases) {
        attrattr(k.attr, "style", "symbol", k.style);
        EXPECT_STREQ(object_attr_geteditortype(x, gensym(k.attr))->s_name, k.editor) << k.attr << " " << k.style;
        EXPECT_EQ(text_of(x, k.attr, 0), k.text) << k.attr << " " << k.style;
    }
    // The class's "default_fontsize" reads the same.
    object_addattr_parse(x, "default_fontsize", gensym("long"), 0, "10");
    attrattr("default_fontsize", "style", "symbol", "enum");
    // Comparing pointers is enough because gensym returns the same symbol for the same name.
    EXPECT_EQ(object_attr_geteditortype(x, gensym("default_fontsize")), gensym("fontsize"));
}

TEST_F(Queries, AnObjectValueIsShownByItsOwnerWhenTheOwnerCanSayIt)
{
    qthing *other = static_cast<qthing *>(object_alloc(plain_class()));
    ASSERT_NE(other, nullptr);
    // x borrows the pointer; other stays owned by this test, which frees it at the end.
    x->held = &other->ob;
    EXPECT_EQ(text_of(x, "held", 0), "attrquery_thing");   // no "getattrtext": the object atom as text
    auto *t = static_cast<qthing *>(object_alloc(texter_class()));
    ASSERT_NE(t, nullptr);
    t->held = &other->ob;
    // Here the text comes from texter_getattrtext, called with the attribute's name and one atom.
    EXPECT_EQ(text_of(t, "held", 0), "held held 1");
    object_free(t);
    object_free(other);
}

TEST_F(Queries, AValueWithoutAtomsIsTheSharedEmptyTextOfLengthZero)
{
    // The attribute exists but holds zero atoms, unlike "missing" in the other tests, which does
    // not exist at all.
    ASSERT_EQ(object_addattr_atoms(x, "nothing", gensym("atom"), 0, 0, nullptr), 0);
    long len = -1;
    EXPECT_EQ(text_of(x, "nothing", 0, &len), "");
    EXPECT_EQ(len, 0);
    // Not frozen: the frozen text is empty too.
    EXPECT_EQ(text_of(x, "l", 1, &len), "");
    EXPECT_EQ(len, 0);
    // Null out-parameters are refused.
    char *t = nullptr;
    EXPECT_NE(object_attr_gettext(x, gensym("l"), nullptr, &t), 0);
    EXPECT_NE(object_attr_gettext(nullptr, gensym("l"), &len, &t), 0);
    // len was already 0 from the earlier text_of call, so this catches a refused call that writes
    // some other length.
    EXPECT_EQ(len, 0);
}

TEST_F(Queries, TheFrozenTextAndComparisonFollowTheFrozenValue)
{
    x->f64 = 0.123456;
    // Equality needs a frozen value to compare with, so the answer is 0 here and not 1.
    EXPECT_EQ(frozen_comparevalue(x, gensym("f64")), 0) << "nothing frozen";
    ASSERT_EQ(object_attr_freeze(x, gensym("f64"), 1), 0);
    EXPECT_EQ(object_attr_frozen(x, gensym("f64")), 1);
    EXPECT_EQ(frozen_comparevalue(x, gensym("f64")), 1);
    EXPECT_EQ(text_of(x, "f64", 1), "0.12");   // two decimals
    // Changes the live value behind the frozen one: the comparison drops to 0, the frozen text
    // stays "0.12" and the live text becomes "2.".
    x->f64 = 2;
    EXPECT_EQ(frozen_comparevalue(x, gensym("f64")), 0);
    EXPECT_EQ(text_of(x, "f64", 1), "0.12");
    EXPECT_EQ(text_of(x, "f64", 0), "2.");
    x->f64 = 0.123456;
    // Going back to the old number gives 1 again, so the comparison is by value and does not
    // remember that a change took place.
    EXPECT_EQ(frozen_comparevalue(x, gensym("f64")), 1);
    ASSERT_EQ(object_attr_freeze(x, gensym("f64"), 0), 0);
    // f64 still equals the number that was frozen, so this 0 comes from the missing frozen value
    // and not from a difference.
    EXPECT_EQ(frozen_comparevalue(x, gensym("f64")), 0) << "unfrozen";
    EXPECT_EQ(text_of(x, "f64", 1), "");
    // An array compares atom by atom, and by count.
    ASSERT_EQ(object_attr_freeze(x, gensym("arr"), 1), 0);
    EXPECT_EQ(frozen_comparevalue(x, gensym("arr")), 1);
    // One differing element out of four (1 becomes 0.5) is enough to make the arrays unequal.
    x->arr[3] = 0.5;
    EXPECT_EQ(frozen_comparevalue(x, gensym("arr")), 0);
    EXPECT_EQ(frozen_comparevalue(x, gensym("missing")), 0);
}

TEST_F(Queries, TheLabelIsTheNameUnlessANonEmptyLabelIsSet)
{
    EXPECT_EQ(object_attr_getlabel(x, gensym("l")), gensym("l"));
    attrattr("l", "label", "symbol", "Level");
    EXPECT_EQ(object_attr_getlabel(x, gensym("l")), gensym("Level"));
    // Built by hand so that the label holds exactly one atom with an empty symbol; the label query
    // must then fall back to the name "c".
    atom empty;
    atom_setsym(&empty, gensym(""));
    ASSERT_EQ(object_attr_addattr_atoms(x, "c", "label", gensym("symbol"), 0, 1, &empty), 0);
    EXPECT_EQ(object_attr_getlabel(x, gensym("c")), gensym("c"));
    EXPECT_EQ(object_attr_getlabel(x, gensym("missing")), gensym("missing"));
}

TEST_F(Queries, FlagsReadFromAttributeAttributes)
{
    // The six queries share this signature, which lets one table drive them all.
    typedef long (*query)(void *, symbol *);
    struct Case {
        const char *what;
        query fn;
        const char *aa;      // the attribute-attribute set to "value" on "l" (null: none)
        const char *value;
        long answer;
    };
    // With nothing set, "inspectable" answers 1 and the other queries 0. The "0" rows show that
    // the value counts, not the mere presence of the setting, while for "hasdefault" a label does
    // not count as a default.
    const Case cases[] = {
        {"jboxattr", object_attr_jboxattr, nullptr, nullptr, 0},
        {"jboxattr", object_attr_jboxattr, "jboxattr", "1", 1},
        {"jboxattr", object_attr_jboxattr, "jboxattr", "0", 0},
        {"inspectable", object_attr_inspectable, nullptr, nullptr, 1},
        {"inspectable", object_attr_inspectable, "invisible", "1", 0},
        {"inspectable", object_attr_inspectable, "invisible", "0", 1},
        {"inspectable", object_attr_inspectable, "alias", "other", 0},
        {"inspectable", object_attr_inspectable, "dynamicattr", "1", 0},
        {"unique", object_attr_unique, nullptr, nullptr, 0},
        {"unique", object_attr_unique, "unique", "1", 1},
        {"unique", object_attr_unique, "unique", "0", 0},
        {"saveable", object_attr_saveable, nullptr, nullptr, 0},
        {"saveable", object_attr_saveable, "save", "1", 1},
        {"saveable", object_attr_saveable, "jboxattr", "1", 1},
        {"saveable", object_attr_saveable, "selfsave", "1", 1},
        {"saveable", object_attr_saveable, "save", "0", 0},
        {"hasdefault", object_attr_hasdefault, nullptr, nullptr, 0},
        {"hasdefault", object_attr_hasdefault, "default", "3", 1},
        {"hasdefault", object_attr_hasdefault, "defaultname", "level", 1},
        {"hasdefault", object_attr_hasdefault, "label", "Level", 0},
        {"appearancedefault", object_attr_appearancedefault, nullptr, nullptr, 0},
        {"appearancedefault", object_attr_appearancedefault, "appearance_default", "1", 1},
    };
    for (const Case &k : cases) {
        // A new object for each row keeps one row's setting from leaking into the next.
        qthing *o = static_cast<qthing *>(object_alloc(plain_class()));
        ASSERT_NE(o, nullptr);
        if (k.aa) {
            // These two take a name as their value ("other", "level") and so are parsed as
            // symbols; the rest are parsed as longs.
            const bool named = k.aa == std::string("alias") || k.aa == std::string("defaultname");
            ASSERT_EQ(object_attr_addattr_parse(o, "l", k.aa, gensym(named ? "symbol" : "long"), 0, k.value), 0);
        }
        EXPECT_EQ(k.fn(o, gensym("l")), k.answer) << k.what << " with " << (k.aa ? k.aa : "nothing");
        // Matters most for "inspectable", whose answer for a plain existing attribute is 1.
        EXPECT_EQ(k.fn(o, gensym("missing")), 0) << k.what << " of a missing attribute";
        object_free(o);
    }
    // The user may not read it: not inspectable.
    EXPECT_EQ(object_attr_inspectable(x, gensym("secret")), 0);
    EXPECT_EQ(object_attr_inspectable(nullptr, gensym("l")), 0);
}

TEST_F(Queries, ParameterAttributesArePurgeableWhileParametersAreOff)
{
    for (const char *a : {"par", "parameter_enable", "parameter_mappable"})
        attrattr(a, "category", "symbol", "Parameter");
    attrattr("l", "category", "symbol", "Behavior");
    struct Case {
        const char *attr;
        t_atom_long enable;
        long isparam, purgeable;
    };
    const Case cases[] = {
        {"par", 0, 1, 1},
        {"par", 1, 1, 0},
        {"parameter_enable", 0, 1, 0},    // the switch itself never goes
        {"parameter_mappable", 0, 1, 0},
        {"l", 0, 0, 0},                   // not in the category
        {"missing", 0, 0, 0},
    };
    for (const Case &k : cases) {
        // Written straight into the field, so the query has to read the switch's current value:
        // "par" is purgeable at 0 and no longer at 1, while it stays a parameter attribute in
        // both.
        x->parameter_enable = k.enable;
        EXPECT_EQ(object_attr_isparam(x, gensym(k.attr)), k.isparam) << k.attr << " enable " << k.enable;
        EXPECT_EQ(object_attr_params_purgeable(x, gensym(k.attr)), k.purgeable) << k.attr << " enable " << k.enable;
    }
    // Without a "parameter_enable" attribute nothing is a parameter attribute.
    static plixclass *bare = [] {
        // Uses the same struct, so the parameter_enable field is there in memory, but no attribute
        // exposes it. The queries must go by the attribute.
        plixclass *k = class_new("attrquery_bare", nullptr, nullptr, sizeof(qthing), nullptr, 0);
        class_obexoffset_set(k, offsetof(qthing, extra));
        class_addattr(k, QOFF(par, "float64"));
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *b = static_cast<qthing *>(object_alloc(bare));
    ASSERT_NE(b, nullptr);
    // The same category that makes "par" a parameter attribute on x, which leaves the absent
    // switch as the reason for the zeros below.
    ASSERT_EQ(object_attr_addattr_parse(b, "par", "category", gensym("symbol"), 0, "Parameter"), 0);
    EXPECT_EQ(object_attr_isparam(b, gensym("par")), 0);
    EXPECT_EQ(object_attr_params_purgeable(b, gensym("par")), 0);
    object_free(b);
}

} // namespace attrattr_queries_test
