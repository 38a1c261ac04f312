// Attribute objects and attribute access on objects: the type table, arrays, filters, text and format forms,
// setting by call and by message, "@" arguments, the per-object modified state and the attribute lock.
#include "kernel/objcore_helper.h"
#include "kernel/atoms_helper.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/attributes/objattr.h"
#include "kernel/attributes/objattr_private.h"
#include "kernel/registry/registry.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/objects/obex_private.h"
#include "kernel/symbols/kernelsyms.h"

namespace {

// Checks attributes mostly through a widget whose plain C fields are described to the attribute
// system by type name and byte offset. A test sets a value by call, message, argument list or
// dictionary, then reads it back through the getter or straight from the field, which shows
// conversion and storage apart. The widget also counts its notifications and the atoms dumped to
// it. Other tests build attribute objects by hand and send them messages, with a null owner where
// no object is involved. Lists that a getter allocates belong to the test, which frees them.
struct widget {
    object ob;
    struct _hashtab *extra;
    char c;
    t_atom_long l;
    int32_t i32;
    float f32;
    double f64;
    symbol *sym;
    void *obj;
    atom at;
    int16_t path;
    double color[4];
    // How many entries of color are in use; arr has no such field, so its four entries always
    // count as held.
    t_atom_long ncolor;
    t_atom_long arr[4];
    // The atom count of the last dumpout call; the values themselves are not kept.
    long dumped;
    // Counts attr_modified notices only, so a test can tell one set from two, and a read from a
    // set.
    long notified;
};

void *widget_dumpout(widget *x, symbol *, long ac, atom *)
{
    x->dumped = ac;
    return nullptr;
}

void *widget_notify(widget *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("attr_modified"))
        x->notified++;
    return nullptr;
}

// The class is built and registered on the first call and kept for the rest of the process, so
// every test shares its attributes. State that belongs to one widget must therefore never end up
// on the class.
plixclass *widget_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("attr_test_widget", nullptr, nullptr, sizeof(widget), nullptr, 0);
        // Tells the class where each instance keeps its extra table; new_widget's flags and the
        // modified set depend on an object having one.
        class_obexoffset_set(k, offsetof(widget, extra));
        class_addmethod(k, PLIX_METHOD(widget_dumpout), "dumpout", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(widget_notify), "notify", A_CANT, 0);
        class_addattr(k, attr_offset_new("c", gensym("char"), 0, nullptr, nullptr, offsetof(widget, c)));
        class_addattr(k, attr_offset_new("l", gensym("long"), 0, nullptr, nullptr, offsetof(widget, l)));
        class_addattr(k, attr_offset_new("i32", gensym("int32"), 0, nullptr, nullptr, offsetof(widget, i32)));
        class_addattr(k, attr_offset_new("f32", gensym("float32"), 0, nullptr, nullptr, offsetof(widget, f32)));
        class_addattr(k, attr_offset_new("f64", gensym("float64"), 0, nullptr, nullptr, offsetof(widget, f64)));
        class_addattr(k, attr_offset_new("sym", gensym("symbol"), 0, nullptr, nullptr, offsetof(widget, sym)));
        class_addattr(k, attr_offset_new("at", gensym("atom"), 0, nullptr, nullptr, offsetof(widget, at)));
        class_addattr(k, attr_offset_new("path", gensym("filepath"), 0, nullptr, nullptr, offsetof(widget, path)));
        // The first offset names the count field and the second the data: setting three values
        // leaves ncolor at 3 while the capacity stays 4.
        class_addattr(k, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, nullptr,
                                               offsetof(widget, ncolor), offsetof(widget, color)));
        // A count offset of 0 means there is no count field, so a shorter set has to clear the
        // entries it does not fill.
        class_addattr(k, attr_offset_array_new("arr", gensym("long"), 4, 0, nullptr, nullptr, 0,
                                               offsetof(widget, arr)));
        // Shares the storage of l but may not be set by the user, which gives the argument test a
        // name that must be refused.
        class_addattr(k, attr_offset_new("locked", gensym("long"), static_cast<long>(ATTRFLAG_NOUSERSET), nullptr,
                                         nullptr, offsetof(widget, l)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Makes a widget that hears its own notices. The counters are not set here: tests that expect the
// first notice to make notified 1 rely on object_alloc handing out zeroed memory.
widget *new_widget()
{
    widget *x = static_cast<widget *>(object_alloc(widget_class()));
    obex_private::quickref_of(x)->q_flags |= OBEX_QR_NOTIFYSELF;
    return x;
}

// One value to set and what must be read back: l is compared when type is A_LONG, f otherwise, and
// the other one is ignored.
struct conv_case {
    const char *attr;
    atom in;
    int type;
    t_atom_long l;
    double f;
};

TEST(AttrTypes, OffsetAttributesConvertByTheTypeTable)
{
    // Integers keep their low bits: 300 in a char is 300 - 256 = 44, 70000 in a filepath is 70000
    // - 65536 = 4464, and the 33-bit value leaves 32 one bits in an int32, which read as -1. A
    // char reads back unsigned, so -1 gives 255, while a filepath is signed and keeps -2. Floats
    // are cut toward zero: 7.9 gives 7 and -2.7 gives -2. A float32 answers 0.1 as rounded to
    // single precision, so the expected value is rounded the same way.
    const conv_case cases[] = {
        {"c", L(300), A_LONG, 44, 0},       {"c", L(-1), A_LONG, 255, 0},
        {"c", F(7.9), A_LONG, 7, 0},        {"l", F(-2.7), A_LONG, -2, 0},
        {"i32", L(0x1FFFFFFFFLL), A_LONG, -1, 0},
        {"f32", F(0.1), A_FLOAT, 0, static_cast<double>(0.1f)},
        {"f64", L(3), A_FLOAT, 0, 3.0},     {"path", L(-2), A_LONG, -2, 0},
        {"path", L(70000), A_LONG, 4464, 0},
    };
    widget *x = new_widget();
    for (const conv_case &k : cases) {
        // The setter takes a pointer to a changeable atom, and the table is const, so a copy is
        // passed.
        atom in = k.in;
        ASSERT_EQ(object_attr_setvalueof(x, gensym(k.attr), 1, &in), 0) << k.attr;
        // A zero count and a null pointer ask the getter to allocate the list, which is freed at
        // the end of each round.
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(object_attr_getvalueof(x, gensym(k.attr), &ac, &av), 0);
        ASSERT_EQ(ac, 1);
        EXPECT_EQ(av[0].a_type, k.type) << k.attr;
        if (k.type == A_LONG)
            EXPECT_EQ(av[0].a_w.w_long, k.l) << k.attr;
        else
            EXPECT_EQ(av[0].a_w.w_float, k.f) << k.attr;
        sysmem_freeptr(av);
    }
    atom s = S("hello"), whole = S("kept");
    object_attr_setvalueof(x, gensym("sym"), 1, &s);
    EXPECT_EQ(object_attr_getsym(x, gensym("sym")), gensym("hello"));
    // An atom attribute keeps the type along with the word, so the field itself is checked for
    // both.
    object_attr_setvalueof(x, gensym("at"), 1, &whole);
    EXPECT_EQ(x->at.a_type, A_SYM);
    EXPECT_EQ(x->at.a_w.w_sym, gensym("kept"));
    object_free(x);
}

// A stored value attribute holds its data itself, so get and set run with a null owner and its
// size follows what was last set.
TEST(AttrTypes, StoredValueAttributeSizesAndEmpties)
{
    object *a = attribute_new("v", gensym("char"), 0, nullptr, nullptr);
    // Before any set the size is already one value.
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getsize")), 1);
    atom v[3] = {L(300), L(-1), F(2.5)};
    object_method(a, gensym("set"), nullptr, 3, v);
    long ac = 0;
    atom *av = nullptr;
    object_method(a, gensym("get"), nullptr, &ac, &av);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(av[0].a_w.w_long, 44);
    EXPECT_EQ(av[1].a_w.w_long, 255);
    EXPECT_EQ(av[2].a_w.w_long, 2);
    sysmem_freeptr(av);
    // Setting no atoms empties the attribute; the get after it must leave the null pointer alone
    // instead of allocating an empty list.
    object_method(a, gensym("set"), nullptr, 0, nullptr);
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getsize")), 0);
    ac = 0;
    av = nullptr;
    object_method(a, gensym("get"), nullptr, &ac, &av);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    object_method(a, gensym("size"), 2);
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getsize")), 2);
    // A clone owns its own copy of the data.
    object *b = static_cast<object *>(object_clone(a));
    // The original shrinks to one value here; if the clone shared its data, its size would no
    // longer be 2.
    object_method(a, gensym("set"), nullptr, 1, v);
    EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("getsize")), 2);
    freeobject(b);
    freeobject(a);
    // An unknown type name has size 0, and a filepath takes two bytes, which is why the widget's
    // path is an int16_t.
    EXPECT_EQ(attribute_sizeof(gensym("nonsense")), 0);
    EXPECT_EQ(attribute_sizeof(gensym("filepath")), 2);
}

TEST(AttrTypes, OffsetArraysClipCountAndClearTheRest)
{
    widget *x = new_widget();
    atom six[6] = {L(1), L(2), L(3), L(4), L(5), L(6)};
    // Six values go into room for four: the count must be clipped as well as the data, or later
    // reads would run past color.
    object_attr_setvalueof(x, gensym("color"), 6, six);
    EXPECT_EQ(x->ncolor, 4);
    EXPECT_EQ(x->color[3], 4.0);
    object_attr_setvalueof(x, gensym("arr"), 4, six);
    // The values 5 and 6 go over 1, 2, 3, 4. With no count field to mark the end, the old 3 and 4
    // would still be read as values unless they were cleared.
    object_attr_setvalueof(x, gensym("arr"), 2, six + 4);
    EXPECT_EQ(x->arr[0], 5);
    EXPECT_EQ(x->arr[1], 6);
    EXPECT_EQ(x->arr[2], 0);
    EXPECT_EQ(x->arr[3], 0);
    t_atom_long two[2] = {0, 0};
    // There is room for two values, yet the answer is the attribute's four; a caller must not take
    // the answer as the number written.
    EXPECT_EQ(object_attr_getlong_array(x, gensym("arr"), 2, two), 4);
    EXPECT_EQ(two[0], 5);
    object_free(x);
}

// Answers 1 whatever the field holds, so a read that bypassed this getter would give a different
// value.
t_plixerr own_getter(void *, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, 1);
}

/* A plain offset attribute read straight from its owner answers exactly what its getter answers, and any other
   attribute (a stored value, a getter of its own, a get filter) or too little room is refused untouched. */
TEST(AttrPlainOffset, ReadsWhatTheGetterAnswersAndRefusesTheRest)
{
    widget *x = new_widget();
    // c takes 7 and l takes -8 from arr; the -8 is read again near the end through an attribute
    // made by hand on the same field.
    atom sym = S("word"), three[3] = {F(0.5), F(1.5), F(2.5)}, arr[2] = {L(7), L(-8)};
    object_attr_setvalueof(x, gensym("c"), 1, &arr[0]);
    object_attr_setvalueof(x, gensym("l"), 1, &arr[1]);
    object_attr_setvalueof(x, gensym("f64"), 1, &three[1]);
    object_attr_setvalueof(x, gensym("sym"), 1, &sym);
    object_attr_setvalueof(x, gensym("at"), 1, &sym);
    // Three of four entries are filled, so that capacity and held count differ for this attribute.
    object_attr_setvalueof(x, gensym("color"), 3, three);
    object_attr_setvalueof(x, gensym("arr"), 2, arr);
    struct rcase {
        const char *name;
        long size;  // attribute_plainoffsetsize
        long count; // what the getter answers
    };
    // The size is the room a caller must offer, the count is what the object holds now. They
    // differ only for color (4 and 3); arr answers all four although two were set.
    const rcase cases[] = {{"c", 1, 1},   {"l", 1, 1},  {"i32", 1, 1},  {"f32", 1, 1},   {"f64", 1, 1},
                           {"sym", 1, 1}, {"at", 1, 1}, {"path", 1, 1}, {"color", 4, 3}, {"arr", 4, 4}};
    for (const rcase &k : cases) {
        object *a = object_attr_get(x, gensym(k.name));
        ASSERT_NE(a, nullptr) << k.name;
        EXPECT_EQ(attribute_plainoffsetsize(a), k.size) << k.name;
        long gc = 0;
        atom *gv = nullptr;
        ASSERT_EQ(object_attr_getvalueof(x, gensym(k.name), &gc, &gv), 0) << k.name;
        // Eight slots are more than any attribute here fills, and each starts as a marker symbol,
        // so one write past the value shows up.
        atom got[8];
        for (atom &g : got)
            atom_setsym(&g, gensym("untouched"));
        EXPECT_EQ(attribute_readplainoffset(a, x, 8, got), gc) << k.name;
        EXPECT_EQ(gc, k.count) << k.name;
        for (long i = 0; i < gc; i++) {
            EXPECT_EQ(got[i].a_type, gv[i].a_type) << k.name << " " << i;
            EXPECT_TRUE(atom_equal(got + i, gv + i)) << k.name << " " << i;
        }
        EXPECT_EQ(atom_getsym(got + gc), gensym("untouched")) << k.name; // nothing past the value
        sysmem_freeptr(gv);
        // Room for less than the attribute can hold: refused, nothing written.
        atom small[1] = {S("untouched")};
        // The room offered is one short of the capacity: 3 for color, which is refused even though
        // only three values are held, and 0 for a single value.
        EXPECT_EQ(attribute_readplainoffset(a, x, k.size - 1, small), -1) << k.name;
        EXPECT_EQ(atom_getsym(small), gensym("untouched")) << k.name;
    }
    // Not plain offset attributes: a stored value, an offset attribute with a getter of its own or a get filter.
    object *stored = attribute_new("stored", gensym("long"), 0, nullptr, nullptr);
    object *own = attr_offset_new("own", gensym("long"), 0, PLIX_METHOD(attr_offset_get), nullptr, offsetof(widget, l));
    object *mine = attr_offset_new("mine", gensym("long"), 0, PLIX_METHOD(own_getter), nullptr, offsetof(widget, l));
    object *filtered = attr_offset_new("filtered", gensym("long"), 0, nullptr, nullptr, offsetof(widget, l));
    ASSERT_EQ(attr_addfilterget_clip(filtered, 0, 1, 1, 1), 0);
    atom room[8];
    EXPECT_EQ(attribute_plainoffsetsize(own), 1); // the stock getter given by name is the stock getter
    EXPECT_EQ(attribute_readplainoffset(own, x, 8, room), 1);
    EXPECT_EQ(atom_getlong(room), -8);
    // A caller can tell these apart in advance by the size 0; the read refuses them on its own
    // with -1, so skipping the size check does no harm.
    for (object *a : {stored, mine, filtered}) {
        EXPECT_EQ(attribute_plainoffsetsize(a), 0);
        EXPECT_EQ(attribute_readplainoffset(a, x, 8, room), -1);
    }
    // A null owner or a null attribute is answered as a refusal and not followed.
    EXPECT_EQ(attribute_readplainoffset(own, nullptr, 8, room), -1);
    EXPECT_EQ(attribute_plainoffsetsize(nullptr), 0);
    for (object *a : {stored, own, mine, filtered})
        freeobject(a);
    object_free(x);
}

TEST(AttrAccess, ArraySettersTakeAnyCountWithoutOverrun)
{
    object *holder = static_cast<object *>(object_alloc(widget_class()));
    object *a = attribute_new("big", gensym("float64"), 0, nullptr, nullptr);
    // Added to this one instance and not to the class, so other widgets do not get it. Only the
    // holder is freed below.
    ASSERT_EQ(object_addattr(holder, a), 0);
    // Each entry equals its index, so the last one reads 999 only if all thousand were carried
    // over in order.
    std::vector<double> many(1000);
    for (size_t i = 0; i < many.size(); i++)
        many[i] = static_cast<double>(i);
    EXPECT_EQ(object_attr_setdouble_array(holder, gensym("big"), 1000, many.data()), 0);
    std::vector<double> back(1000);
    EXPECT_EQ(object_attr_getdouble_array(holder, gensym("big"), 1000, back.data()), 1000);
    EXPECT_EQ(back[999], 999.0);
    // The byte is taken as unsigned and stored as 200; read back as a signed char the same bits
    // are 200 - 256 = -56.
    unsigned char bytes[1] = {200};
    object_attr_setchar_array(holder, gensym("big"), 1, bytes);
    EXPECT_EQ(object_attr_getlong(holder, gensym("big")), 200);
    EXPECT_EQ(static_cast<signed char>(object_attr_getchar(holder, gensym("big"))), -56);
    // The negative count is refused before the null pointer could be read.
    EXPECT_EQ(object_attr_setlong_array(holder, gensym("big"), -1, nullptr), -1);
    object_free(holder);
}

TEST(AttrFilters, ClipFilterBoundsAndTruncates)
{
    // The filter is given no bounds, and the results show the range 0 to 1: 1.7 becomes 1 and -3
    // becomes 0. Every input is a float atom, so the long cases also show the atom's type being
    // changed. With a type that is not a number the filter leaves the value alone, and 1.7 comes
    // through.
    struct fcase {
        const char *type;
        double in;
        int outtype;
        double out;
    } cases[] = {{"float64", 1.7, A_FLOAT, 1.0}, {"long", 1.7, A_LONG, 1}, {"long", -3, A_LONG, 0},
                 {"float32", -3, A_FLOAT, 0.0}, {"symbol", 1.7, A_FLOAT, 1.7}};
    for (const fcase &k : cases) {
        object *f = attr_filter_clip_new();
        object_attr_setsym(f, gensym("type"), gensym(k.type));
        atom a = F(k.in);
        object_method(f, gensym("filter"), gensym("filter"), 1, &a);
        EXPECT_EQ(a.a_type, k.outtype) << k.type;
        EXPECT_EQ(atom_getfloat(&a), k.out) << k.type;
        freeobject(f);
    }
}

// The count last passed to count_proc, which is how the test sees what the attribute hands to its
// set filter.
long s_attr_seen;
t_plixerr count_proc(void *, void *, long ac, atom *)
{
    s_attr_seen = ac;
    return 0;
}

long s_filter_frees;
// A filter that changes nothing and only counts its own frees, since the test is about who owns a
// filter and for how long.
struct countfilter {
    object ob;
};
void *countfilter_filter(countfilter *, symbol *, long, atom *)
{
    return nullptr;
}
void countfilter_free(countfilter *)
{
    s_filter_frees++;
}

TEST(AttrFilters, SetFilterSeesAtMost256AndFilterGetFreesWhatItReplaces)
{
    object *a = attribute_new("n", gensym("long"), 0, nullptr, nullptr);
    ASSERT_EQ(attr_addfilterset_proc(a, PLIX_METHOD(count_proc)), 0);
    // Of 300 values, 256 reach the filter, and the stored size is 256 too, so the rest are dropped
    // and not stored unfiltered.
    std::vector<atom> many(300, L(1));
    widget *owner = new_widget();
    object_method(a, gensym("set"), owner, 300, many.data());
    object_free(owner);
    EXPECT_EQ(s_attr_seen, 256);
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getsize")), 256);

    static plixclass *fc = [] {
        plixclass *k = class_new("attr_test_countfilter", nullptr, PLIX_METHOD(countfilter_free), sizeof(countfilter),
                                 nullptr, 0);
        class_addmethod(k, PLIX_METHOD(countfilter_filter), "filter", A_CANT, 0);
        return k;
    }();
    // The counter outlives a test, so it starts from zero here in case the test is run again in
    // the same process.
    s_filter_frees = 0;
    object *f1 = static_cast<object *>(object_alloc(fc));
    object *f2 = static_cast<object *>(object_alloc(fc));
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("filterget"), f1), 0);
    // The attribute owns its filter: putting f2 in place of f1 frees f1, which makes the count 1.
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("filterget"), f2), 0);
    EXPECT_EQ(s_filter_frees, 1);
    // Treating this as a replacement would free f2 while the attribute still uses it.
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("filterget"), f2), 0);  // same one again: kept
    EXPECT_EQ(s_filter_frees, 1);
    // An object without a "filter" method is refused.
    object *nof = attribute_new("x", nullptr, 0, nullptr, nullptr);
    // The refused object was not taken over, so the test still has to free it.
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("filterset"), nof), -1);
    freeobject(nof);
    freeobject(a);
    // Freeing the attribute frees the filter it still held, the second of the two.
    EXPECT_EQ(s_filter_frees, 2);
}

TEST(AttrFilters, ClipScaleReadsBackUnscaled)
{
    object *a = attribute_new("g", gensym("float64"), 0, nullptr, nullptr);
    // Both 2.0 and 2.0 times 10 lie within 0 to 50, so clipping changes nothing whether it comes
    // before or after the scaling. Reading gives 2.0 only when the get side undoes the factor.
    ASSERT_EQ(attr_addfilter_clip_scale(a, 10.0, 0.0, 50.0, 1, 1), 0);
    atom v = F(2.0);
    object_method(a, gensym("set"), nullptr, 1, &v);
    long ac = 0;
    atom *av = nullptr;
    object_method(a, gensym("get"), nullptr, &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_DOUBLE_EQ(av[0].a_w.w_float, 2.0);
    sysmem_freeptr(av);
    freeobject(a);
}

TEST(AttrQueries, MethodTypeFormatAndText)
{
    object *a = attribute_new("q", gensym("long"), 0x10000 | 0x80000, nullptr, nullptr);
    // These flags change the get side alone: set stays at 8, the answer an attribute without flags
    // gives for both.
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getmethodtype"), gensym("get")), 68);
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getmethodtype"), gensym("set")), 8);

    long ac = 0;
    atom *av = nullptr;
    // No value has been set yet, and the format has one placeholder; after six values are set it
    // has six, so it follows the current size.
    object_method(a, gensym("getformat"), nullptr, &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(av[0].a_type, A_DOLLAR);
    sysmem_freeptr(av);

    atom six[6] = {L(1), L(2), L(3), L(4), L(5), L(6)};
    object_method(a, gensym("set"), nullptr, 6, six);
    widget *owner = new_widget();
    // A limit of 0 means none. Three atoms, or five characters (the length of 1 2 3), both stop
    // after the third number, and the dots mark that something was left out.
    struct tcase {
        long maxatoms, maxchars;
        const char *text;
    } cases[] = {{3, 0, "1 2 3 ..."}, {0, 5, "1 2 3 ..."}, {0, 0, "1 2 3 4 5 6"}};
    for (const tcase &k : cases) {
        long size = 0;
        char *text = nullptr;
        // A null text pointer makes the call allocate the string, which the test frees after
        // comparing it.
        EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("gettext"), owner, &size, &text, k.maxatoms, k.maxchars, 0),
                  0);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, k.text);
        sysmem_freeptr(text);
    }
    ac = 0;
    av = nullptr;
    object_method(a, gensym("getformat"), nullptr, &ac, &av);
    EXPECT_EQ(ac, 6);
    sysmem_freeptr(av);
    // The caller offers its own two atoms for a format that needs six; the answer must be -1, with
    // nothing written past the array.
    atom small[2];
    ac = 2;
    av = small;
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getformat"), nullptr, &ac, &av), -1);
    object_free(owner);
    freeobject(a);
}

TEST(AttrAccess, SettingByCallAndByMessageNotifies)
{
    widget *x = new_widget();
    atom rgb[3] = {L(1), L(0), L(0)};
    // An attribute's name works as a message that sets it, and the long atoms are converted to the
    // field's float64.
    typedmess(&x->ob, gensym("color"), 3, rgb);
    EXPECT_EQ(x->ncolor, 3);
    EXPECT_EQ(x->notified, 1);
    EXPECT_EQ(object_attr_getdirty(x, gensym("color")), 1);
    // The get form of the name sends the value to dumpout, three atoms here. Reading is no change,
    // so notified stays at 1.
    typedmess(&x->ob, gensym("getcolor"), 0, nullptr);
    EXPECT_EQ(x->dumped, 3);
    EXPECT_EQ(x->notified, 1);
    object_attr_setlong(x, gensym("l"), 9);
    EXPECT_EQ(x->l, 9);
    EXPECT_EQ(x->notified, 2);
    // An unknown name is an error to the caller and must not create an attribute.
    EXPECT_EQ(object_attr_setlong(x, gensym("nosuch"), 1), -1);
    object_free(x);
}

TEST(AttrAccess, ModifiedStateIsPerObject)
{
    widget *a = new_widget();
    widget *b = new_widget();
    object_attr_setlong(a, gensym("l"), 5);
    EXPECT_EQ(object_attr_getdirty(a, gensym("l")), 1);
    EXPECT_EQ(object_attr_getdirty(b, gensym("l")), 0);
    // Both objects are now modified, so cleaning a shows whether b is left as it was.
    object_attr_setlong(b, gensym("l"), 6);
    object_attr_cleanall(a);
    EXPECT_EQ(object_attr_getdirty(a, gensym("l")), 0);
    EXPECT_EQ(object_attr_getdirty(b, gensym("l")), 1);
    // Both widgets share this class attribute. A modified flag kept on it would make every
    // instance look changed as soon as one was.
    uint64_t flags = (uint64_t)(t_ptr_int)object_method(class_attr_get(widget_class(), gensym("l")), gensym("getflags"));
    EXPECT_EQ(flags & ATTRFLAG_MODIFIED, 0u);
    object_free(a);
    object_free(b);
}

TEST(AttrAccess, ModifiedNamesOutgrowTheirFirstRoomAndGoWhenCleaned)
{
    // Each step sets one attribute (some twice) and says which names are modified after it; a step named
    // "clean" cleans the object. More names than the set's first room, so it must grow without losing any.
    struct step {
        // The attribute to set, or the word clean; modified is the whole expected set after the
        // step, not just what the step added.
        const char *set;
        std::vector<const char *> modified;
    };
    // All seven names are checked after every step, so a name lost while the set grows shows as
    // well as one that was never set.
    const std::vector<const char *> names = {"c", "l", "i32", "f32", "f64", "sym", "path"};
    // The repeated l and c must leave the set as it was, and the f64 after a clean must start a
    // new set without the old names.
    const step steps[] = {
        {"l", {"l"}},
        {"l", {"l"}},
        {"c", {"l", "c"}},
        {"i32", {"l", "c", "i32"}},
        {"f32", {"l", "c", "i32", "f32"}},
        {"f64", {"l", "c", "i32", "f32", "f64"}},
        {"c", {"l", "c", "i32", "f32", "f64"}},
        {"sym", {"l", "c", "i32", "f32", "f64", "sym"}},
        {"path", {"l", "c", "i32", "f32", "f64", "sym", "path"}},
        {"clean", {}},
        {"f64", {"f64"}},
        {"clean", {}},
    };
    widget *x = new_widget();
    for (const step &k : steps) {
        if (std::string(k.set) == "clean") {
            object_attr_cleanall(x);
            object *kept = nullptr;
            // Holds when the lookup fails and also when it finds a null entry; only a set that is
            // still there fails it.
            EXPECT_NE(object_obex_lookup(x, gensym("modifiedattrs"), &kept) == 0 && kept, true)
                << "a cleaned object keeps no modified set";
        } else {
            atom v = std::string(k.set) == "sym" ? S("name") : L(3);
            ASSERT_EQ(object_attr_setvalueof(x, gensym(k.set), 1, &v), 0) << k.set;
        }
        for (const char *n : names) {
            bool want = false;
            for (const char *m : k.modified)
                want = want || std::string(m) == n;
            EXPECT_EQ(object_attr_ismodified(x, nullptr, gensym(n)), want ? 1 : 0)
                << "after " << k.set << ": " << n;
        }
    }
    object_free(x);
}

// A class marked to keep no modified state (as a box's text field is): its instances take every value and
// notice, and no set makes them an extra table. The same class unmarked keeps the set, so the test sees both.
TEST(AttrAccess, AMarkedClassKeepsNoModifiedStateAndMakesNoExtraTableForIt)
{
    // Unlike widget, this has no field for an extra table, so object_obex_get answers null until
    // something makes one.
    struct plain {
        object ob;
        t_atom_long l;
        double f64;
    };
    plixclass *c[2] = {class_new("attr_test_nomodified", nullptr, nullptr, sizeof(plain), nullptr, 0),
                       class_new("attr_test_modified", nullptr, nullptr, sizeof(plain), nullptr, 0)};
    for (plixclass *k : c) {
        ASSERT_NE(k, nullptr);
        class_addattr(k, attr_offset_new("l", gensym("long"), 0, nullptr, nullptr, offsetof(plain, l)));
        class_addattr(k, attr_offset_new("f64", gensym("float64"), 0, nullptr, nullptr, offsetof(plain, f64)));
    }
    EXPECT_EQ(class_attr_keepsnomodified(c[0]), 0);
    // Done before the class is registered and before any instance exists, so no object can have a
    // modified set from earlier.
    class_attr_keepnomodified(c[0]);
    EXPECT_EQ(class_attr_keepsnomodified(c[0]), 1);
    EXPECT_EQ(class_attr_keepsnomodified(c[1]), 0);
    for (plixclass *k : c)
        class_register(gensym("nobox"), k);
    for (int marked = 1; marked >= 0; marked--) {
        // The marked class is at index 0, so marked 1 picks c[0] and marked 0 picks c[1].
        auto *x = static_cast<plain *>(object_alloc(c[marked ? 0 : 1]));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(object_obex_get(x), nullptr) << marked;
        ASSERT_EQ(object_attr_setlong(x, gensym("l"), 7), 0) << marked;
        ASSERT_EQ(object_attr_setfloat(x, gensym("f64"), 2.5), 0) << marked;
        EXPECT_EQ(x->l, 7) << marked;
        EXPECT_EQ(x->f64, 2.5) << marked;
        // Marking by hand is accepted on both classes with 0; on the marked class it simply leaves
        // nothing behind, as the next check shows.
        EXPECT_EQ(object_attr_setmodified(x, nullptr, gensym("l")), 0) << marked;
        for (const char *n : {"l", "f64"})
            EXPECT_EQ(object_attr_ismodified(x, nullptr, gensym(n)), marked ? 0 : 1) << marked << n;
        EXPECT_EQ(object_obex_get(x) != nullptr, !marked) << "an extra table only for the modified set";
        object_free(x);
    }
}

TEST(AttrAccess, ModifiedNamesSetFromTwoThreadsAreAllKept)
{
    // Each thread marks its own names on the same objects, so the set grows under both at once.
    const std::vector<const char *> mine[2] = {{"c", "i32", "f64", "path"}, {"l", "f32", "sym"}};
    std::vector<widget *> objects;
    // Each object gives one more chance for both threads to make or grow the same set at the same
    // moment.
    for (int i = 0; i < 200; i++)
        objects.push_back(new_widget());
    auto mark = [&](int t) {
        for (widget *x : objects)
            for (const char *n : mine[t])
                object_attr_setmodified(x, nullptr, gensym(n));
    };
    std::thread other(mark, 1);
    // The main thread does its share while the other runs; the checks wait for the join, so they
    // read a set nobody is changing.
    mark(0);
    other.join();
    for (widget *x : objects) {
        for (const auto &names : mine)
            for (const char *n : names)
                EXPECT_EQ(object_attr_ismodified(x, nullptr, gensym(n)), 1) << n;
        object_free(x);
    }
}

TEST(AttrAccess, AtArgumentsApplyAndRefuse)
{
    // The 5 is an ordinary argument. From the first name with an at sign on, each name takes the
    // atoms up to the next one: color gets 10 and 20, locked gets none.
    atom args[5] = {L(5), S("@color"), L(10), L(20), S("@locked")};
    EXPECT_EQ(attr_args_offset(5, args), 1);
    // With no attribute name within the count, the offset is the count itself: everything is an
    // ordinary argument.
    EXPECT_EQ(attr_args_offset(1, args), 1);
    EXPECT_EQ(attr_args_offset(0, args), 0);
    widget *x = new_widget();
    // Created before the arguments are processed, because the refusal is only posted and is not
    // returned to the caller.
    PostCapture cap;
    attr_args_process(x, 5, args);
    std::string posted = cap.text();
    EXPECT_EQ(x->ncolor, 2);
    EXPECT_EQ(x->color[1], 20.0);
    EXPECT_NE(posted.find("attr_test_widget: \"locked\" is not a valid attribute argument"), std::string::npos);
    object_free(x);
}

TEST(AttrAccess, NamesListShadowedAttributesOnce)
{
    plixclass *c = probe_class("attr_test_names");
    class_addattr(c, attribute_new("a", nullptr, 0, nullptr, nullptr));
    class_addattr(c, attribute_new("b", nullptr, 0, nullptr, nullptr));
    object *x = static_cast<object *>(object_alloc(c));
    // The same name as an attribute of the class: four attributes now exist under three names.
    object_addattr(x, attribute_new("a", nullptr, 0, nullptr, nullptr));
    object_addattr(x, attribute_new("z", nullptr, 0, nullptr, nullptr));
    long n = 0;
    symbol **names = nullptr;
    ASSERT_EQ(object_attr_getnames(x, &n, &names), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(names[2], gensym("z"));
    // The name array was allocated for the caller; the symbols in it are not the caller's to free.
    sysmem_freeptr(names);
    // The instance attribute wins over the class's.
    EXPECT_NE(object_attr_get(x, gensym("a")), class_attr_get(c, gensym("a")));
    // Deleting the instance's attribute uncovers the class's one of the same name, which was
    // hidden and not replaced.
    EXPECT_EQ(object_deleteattr(x, gensym("a")), 0);
    EXPECT_EQ(object_attr_get(x, gensym("a")), class_attr_get(c, gensym("a")));
    object_free(x);
    // The class goes after its last instance, which still refers to it.
    class_free(c);
}

TEST(AttrAccess, SavedDictionaryAppliesCleanAndChecks)
{
    widget *x = new_widget();
    t_dictionary *d = dictionary_new();
    atom v = L(7), rgb[3] = {F(0.5), F(0.25), F(1)};
    dictionary_appendatom(d, gensym("l"), &v);
    dictionary_appendatoms(d, gensym("color"), 3, rgb);
    attr_dictionary_process(x, d);
    EXPECT_EQ(x->l, 7);
    EXPECT_EQ(x->ncolor, 3);
    EXPECT_EQ(x->color[1], 0.25);
    // Values that come from a saved dictionary are the object's starting state, so applying them
    // must not count as a change, unlike the same set made by call.
    EXPECT_EQ(object_attr_getdirty(x, gensym("l")), 0);
    EXPECT_EQ(object_attr_getdirty(x, gensym("color")), 0);
    // Added only after the dictionary was applied, so the message can come only from the check.
    dictionary_appendatom(d, gensym("bogus"), &v);
    PostCapture cap;
    attr_dictionary_check(x, d);
    EXPECT_NE(cap.text().find("invalid attribute bogus"), std::string::npos);
    object_free(d);
    object_free(x);
}

TEST(AttrAccess, DirtyComparisonRules)
{
    // Numbers are compared by value, whatever their atom type: a long 1 equals a float 1.0. A
    // difference of 0.00000001 counts as equal, one of 0.1 as a change.
    struct dcase {
        atom cur, def;
        long dirty;
    } cases[] = {{F(0.5), F(0.50000001), 0}, {L(1), F(1.0), 0}, {F(0.5), F(0.6), 1},
                 {S("a"), S("a"), 0},        {S("a"), S("b"), 1}, {L(2), L(3), 1}};
    for (dcase &k : cases)
        EXPECT_EQ(atom_isdirty(&k.cur, &k.def), k.dirty);
    // A unique-name default: clean while the value is a name the registry made unique, changed otherwise.
    atom unique, plain, def;
    atom_setsym(&unique, symbol_unique());
    // An ordinary symbol: what counts is whether the registry made the name unique, not how it is
    // spelled.
    atom_setsym(&plain, gensym("u_not_made_unique"));
    atom_setsym(&def, ksym_pound_uniqueid);
    EXPECT_EQ(atom_isdirty(&unique, &def), 0) << unique.a_w.w_sym->s_name;
    EXPECT_EQ(atom_isdirty(&plain, &def), 1);
}

TEST(AttrAccess, LockIsRecursiveAndUnlockNeedsALock)
{
    widget *x = new_widget();
    // Nothing is locked yet, so the unlock has to report an error instead of upsetting the lock's
    // count.
    EXPECT_EQ(object_attr_unlock(x), -1);
    EXPECT_EQ(object_attr_lock(x), 0);
    // The same thread locks again; a lock that was not recursive would refuse this or wait for
    // itself. Each lock then needs an unlock of its own.
    EXPECT_EQ(object_attr_lock(x), 0);
    EXPECT_EQ(object_attr_unlock(x), 0);
    EXPECT_EQ(object_attr_unlock(x), 0);
    object_free(x);
}

// Reads the value the calling thread has. Any answer other than exactly one atom comes back as
// -999, a number no test here sets, so a missing value is not taken for 0.
t_atom_long thread_value(object *a)
{
    long ac = 0;
    atom *av = nullptr;
    object_method(a, gensym("get"), nullptr, &ac, &av);
    t_atom_long v = ac == 1 && av ? atom_getlong(av) : -999;
    sysmem_freeptr(av);
    return v;
}

TEST(AttrThreadSpecific, EachThreadSeesItsOwnValue)
{
    object *a = attribute_threadspecific_new("t", nullptr, 0, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    // No type was named when the attribute was made, and it reports atom.
    EXPECT_EQ(attr_gettype(reinterpret_cast<t_attr *>(a)), gensym("atom"));
    atom v = L(42);
    object_method(a, gensym("set"), nullptr, 1, &v);

    // Two threads set different values, wait until both have, then read back: each sees its own.
    std::atomic<int> set_count{0};
    // Starts at -1, a value neither thread should read, so a slot that was never filled is
    // noticed.
    t_atom_long seen_before[2] = {-1, -1}, seen_after[2] = {-1, -1};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; i++) {
        threads.emplace_back([&, i] {
            // Must be 0 and not 42: a new thread does not inherit the value the main thread set.
            seen_before[i] = thread_value(a);
            atom mine = L(100 + i);
            object_method(a, gensym("set"), nullptr, 1, &mine);
            // Counted only after the set, so once the count is 2 both values are in place. Without
            // the wait a thread could read back its own value before the other wrote, and a shared
            // value would pass unnoticed.
            set_count++;
            while (set_count.load() < 2)
                std::this_thread::yield();
            seen_after[i] = thread_value(a);
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(seen_before[0], 0);
    EXPECT_EQ(seen_before[1], 0);
    EXPECT_EQ(seen_after[0], 100);
    EXPECT_EQ(seen_after[1], 101);
    // Neither thread's set has reached the main thread's value.
    EXPECT_EQ(thread_value(a), 42);

    // Setting nothing clears this thread's value; the size is always one value.
    object_method(a, gensym("set"), nullptr, 0, nullptr);
    EXPECT_EQ(thread_value(a), 0);
    object_method(a, gensym("set"), nullptr, 1, &v);
    // A request for five values is ignored, since each thread holds just one.
    object_method(a, gensym("size"), 5);
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getsize")), 1);
    object_free(a);
}

TEST(AttrThreadSpecific, CloneHasItsOwnAtomArrayAndNoValues)
{
    object *a = attribute_threadspecific_new("t", gensym("long"), 0, nullptr, nullptr);
    // The array and the key cannot be reached by a message used here, so the test looks into the
    // record itself.
    auto *ts = reinterpret_cast<t_attribute_threadspecific *>(a);
    ASSERT_NE(ts->atomarray, nullptr);
    EXPECT_EQ(atomarray_getsize(ts->atomarray), 0);
    atom held[2] = {L(1), L(2)};
    // Gives the array contents, so that a copied array (size 2) can be told from a newly made
    // empty one.
    atomarray_setatoms(ts->atomarray, 2, held);
    atom v = L(7);
    object_method(a, gensym("set"), nullptr, 1, &v);

    object *c = static_cast<object *>(object_clone(a));
    ASSERT_NE(c, nullptr);
    auto *tc = reinterpret_cast<t_attribute_threadspecific *>(c);
    ASSERT_NE(tc->atomarray, nullptr);
    EXPECT_NE(tc->atomarray, ts->atomarray);
    EXPECT_EQ(atomarray_getsize(tc->atomarray), 2);
    // With a shared key, a set on the clone would also change what the original reads on the same
    // thread.
    EXPECT_NE(tc->key, ts->key);
    EXPECT_EQ(thread_value(c), 0);
    EXPECT_EQ(thread_value(a), 7);
    // The original goes first on purpose: if the clone only pointed at its array, the size check
    // that follows would read freed memory.
    object_free(a);
    EXPECT_EQ(atomarray_getsize(tc->atomarray), 2);
    object_free(c);
}

TEST(AttrQueries, FlagsDecidePermissionsAndMethodTypes)
{
    // Each row gives the flags and the six expected answers. General and user permissions are
    // separate: NOGET with NOUSERSET still lets the user get. Where two type flags for one side
    // are combined, the higher number wins, as 65 with 67 gives 67; with none set the type is 8.
    struct fcase {
        uint64_t flags;
        long canget, canset, usercanget, usercanset, gettype, settype;
    } cases[] = {
        {0, 1, 1, 1, 1, 8, 8},
        {ATTRFLAG_NOGET | ATTRFLAG_NOUSERSET, 0, 1, 1, 0, 8, 8},
        {ATTRFLAG_NOSET | ATTRFLAG_NOUSERGET, 1, 0, 0, 1, 8, 8},
        {ATTRFLAG_GETTYPE65 | ATTRFLAG_GETTYPE67, 1, 1, 1, 1, 67, 8},
        {ATTRFLAG_SETTYPE65 | ATTRFLAG_SETTYPE66 | ATTRFLAG_GETTYPE65, 1, 1, 1, 1, 65, 66},
        {ATTRFLAG_SETTYPE67 | ATTRFLAG_SETTYPE68 | ATTRFLAG_GETTYPE66, 1, 1, 1, 1, 66, 68},
    };
    auto ask = [](object *a, const char *sel) { return (long)(t_ptr_int)object_method(a, gensym(sel)); };
    for (const fcase &k : cases) {
        // The offset of 0 is never followed, because only the flags are asked about and no owner
        // is passed.
        object *a = attr_offset_new("f", gensym("long"), static_cast<long>(k.flags), nullptr, nullptr, 0);
        SCOPED_TRACE(k.flags);
        EXPECT_EQ(ask(a, "canget"), k.canget);
        EXPECT_EQ(ask(a, "canset"), k.canset);
        EXPECT_EQ(ask(a, "usercanget"), k.usercanget);
        EXPECT_EQ(ask(a, "usercanset"), k.usercanset);
        EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getmethodtype"), gensym("get")), k.gettype);
        EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getmethodtype"), gensym("set")), k.settype);
        // A name that is neither get nor set answers 8 whatever the flags say.
        EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getmethodtype"), gensym("other")), 8);
        freeobject(a);
    }
}

TEST(AttrQueries, OffsetFieldsAreSetAndReadByMessage)
{
    object *a = attr_offset_new("o", gensym("long"), 0, nullptr, nullptr, 8);
    // Replaces the 8 given at creation; the message itself answers null, so the change has to be
    // read back.
    EXPECT_EQ(object_method(a, gensym("offset"), (t_ptr_int)24), nullptr);
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getoffset")), 24);
    EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getsize")), 1);
    freeobject(a);

    // The count offset (16) comes before the data offset (32) in the arguments; swapping them
    // would go unnoticed by the compiler.
    object *r = attr_offset_array_new("r", gensym("long"), 4, 0, nullptr, nullptr, 16, 32);
    auto get = [r](const char *sel) { return (long)(t_ptr_int)object_method(r, gensym(sel)); };
    EXPECT_EQ(get("getsize"), 4);
    EXPECT_EQ(get("getoffset"), 32);
    EXPECT_EQ(get("getoffsetcount"), 16);
    object_method(r, gensym("size"), (t_ptr_int)6);
    object_method(r, gensym("offset"), (t_ptr_int)40);
    object_method(r, gensym("offsetcount"), (t_ptr_int)0);
    EXPECT_EQ(get("getsize"), 6);
    EXPECT_EQ(get("getoffset"), 40);
    EXPECT_EQ(get("getoffsetcount"), 0);
    // Looks at the record directly, so that the setters and getters cannot agree with each other
    // while the fields hold something else.
    auto *rec = reinterpret_cast<t_attr_offset_array *>(r);
    EXPECT_EQ(rec->size, 6);
    EXPECT_EQ(rec->offset, 40);
    freeobject(r);
}

TEST(AttrQueries, AttributesRegisterByName)
{
    object *a = attribute_new("reg", gensym("long"), 0, nullptr, nullptr);
    symbol *name = gensym("attr_test_registered_attribute");
    // Registering answers the object to use from then on, here the attribute itself and not a
    // copy.
    EXPECT_EQ(object_method(a, gensym("register"), gensym("nobox"), name), a);
    EXPECT_EQ(object_findregistered(gensym("nobox"), name), a);
    symbol *ns = nullptr, *found = nullptr;
    // The reverse lookup goes from the pointer to the name, and fills in the name space as well.
    EXPECT_EQ(object_findregisteredbyptr(&ns, &found, a), 0);
    EXPECT_EQ(found, name);
    // Unregistering only removes the name; the attribute is still alive and is freed separately
    // below.
    EXPECT_EQ(object_unregister(a), 0);
    EXPECT_EQ(object_findregistered(gensym("nobox"), name), nullptr);
    object_free(a);
}

} // namespace
