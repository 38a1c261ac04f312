// The class parameter interface: class defaults by info index, the mappable kinds and where their range comes
// from (fixed, two attributes, a size), the range a record takes over and gives back, and the mark that stops
// a range being applied from inside its own application.
#include <gtest/gtest.h>

#include "params/param_box_helper.h"
#include "postcapture.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/object/class_params.h"
#include "params/object/object_params.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Defaults are written and read on the class itself, with no object involved; the box made at the
// end shows that a record picks them up when parameter mode is switched on.
TEST(ClassParams, ClassDefaultsByInfoIndex)
{
    plixclass *c = test_dial_class("ptest_protodial");
    ASSERT_NE(c, nullptr);
    atom a;
    atom_setfloat(&a, 10);
    ASSERT_EQ(class_parameter_setinfo(c, 6, 1, &a), 0);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(class_parameter_getinfo(c, 6, &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getfloat(av), 10);
    // The getter hands back an array that the caller frees. The pointer is cleared afterwards, so
    // the failing calls below start from null and not from freed memory.
    sysmem_freeptr(av);
    av = nullptr;
    EXPECT_EQ(class_parameter_setinfo(c, 19, 1, &a), -1) << "an index without a name";
    EXPECT_EQ(class_parameter_getinfo(c, 19, &ac, &av), -1);
    EXPECT_EQ(class_parameter_getinfo(c, 7, &ac, &av), -1) << "no default given";
    atom_setlong(&a, PARAM_TYPE_INT);
    // Index 1 is the type and index 6, set above, the minimum, as the record's fields confirm
    // below. Both are in place before the box exists.
    ASSERT_EQ(class_parameter_setinfo(c, 1, 1, &a), 0);
    // Every new record of the class starts from them.
    DialBox b("ptest_protodial");
    ASSERT_EQ(b.enable(1), 0);
    EXPECT_EQ(b.record()->type, PARAM_TYPE_INT);
    EXPECT_EQ(b.record()->minimum, 10);
}

TEST(ClassParams, MappableKinds)
{
    struct Case {
        const char *cls;
        long flags;
        long type;
        const char *range;   // "parameter_range" of the record
        bool readonly;
    };
    const Case cases[] = {
        {"ptest_toggle01", PARAM_MAPPABLE_TOGGLE_ZEROONE, PARAM_TYPE_ENUM, "0 1", true},
        {"ptest_toggleonoff", PARAM_MAPPABLE_TOGGLE_OFFON, PARAM_TYPE_ENUM, "off on", true},
        {"ptest_int127", PARAM_MAPPABLE_INT127, PARAM_TYPE_INT, "0 127", true},
        {"ptest_int255", PARAM_MAPPABLE_INT255, PARAM_TYPE_INT, "0 255", true},
    };
    for (const Case &c : cases) {
        // Only the flags are filled in: for these kinds the type and the range follow from the
        // flag alone, with no attribute names.
        t_param_mappable d = {c.flags, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
        plixclass *cls = test_dial_class(c.cls, &d);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(class_attrattr_long(cls, gensym("##parameter_minmax##"), csym_readonly), c.readonly ? 1 : 0)
            << c.cls;
        DialBox b(c.cls);
        ASSERT_EQ(b.enable(1), 0) << c.cls;
        EXPECT_EQ(b.record()->type, c.type) << c.cls;
        EXPECT_EQ(attr_text(b.record(), "parameter_range"), c.range) << c.cls;
        // A read-only range stays the class's: a mapping's range is given back as the object's own.
        if (c.type == PARAM_TYPE_INT) {
            // The set answers 0 although the range does not move: on ptest_int127, writing 5 9
            // still reads back 0 127. The return code therefore does not tell whether the range
            // was taken, and the text has to be compared.
            EXPECT_EQ(attr_set(b.record(), "parameter_range 5 9"), 0);
            EXPECT_EQ(attr_text(b.record(), "parameter_range"), c.range) << c.cls;
        }
    }
    t_param_mappable twice = {PARAM_MAPPABLE_INT127, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
    // This relies on the loop above having already described ptest_int127; a second description of
    // the same class is refused with -1.
    EXPECT_EQ(class_parameter_mappable(test_dial_class("ptest_int127"), &twice), -1) << "described once";
}

TEST(ClassParams, ARangeInTwoAttributesFollowsBothWays)
{
    // The override names two attributes of the object, lo for the lower end of the range and hi
    // for the upper.
    t_param_mappable d = {PARAM_MAPPABLE_INT | PARAM_MAPPABLE_OVERRIDE, PARAM_OVERRIDE_ATTRS, "lo", "hi", 0,
                          nullptr, nullptr, nullptr, nullptr};
    plixclass *c = test_dial_class("ptest_lohi", &d);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(class_attrattr_long(c, gensym("##parameter_minmax##"), csym_readonly), 0);
    DialBox b("ptest_lohi");
    // There is no record yet, so this write touches only the object. The lo write further down
    // happens with a record in place and has to reach it.
    ASSERT_EQ(attr_set(b.obj, "hi 100"), 0);
    ASSERT_EQ(b.enable(1), 0);
    t_param_object *p = b.record();
    ASSERT_NE(p, nullptr);
    // Setting the object's own minimum tells the record.
    ASSERT_EQ(attr_set(b.obj, "lo 10"), 0);
    EXPECT_EQ(b.dial()->lo, 10) << "the attribute's own setter still runs";
    EXPECT_EQ(attr_text(p, "parameter_mmin"), "10");
    // And the record's range reaches the object.
    ASSERT_EQ(attr_set(p, "parameter_range 20 60"), 0);
    EXPECT_EQ(b.dial()->lo, 20);
    EXPECT_EQ(b.dial()->hi, 60);
    EXPECT_EQ(attr_text(b.obj, "##parameter_minmax##"), "20 60");
}

TEST(ClassParams, ARangeInASizeAttribute)
{
    const char ro = 0;
    t_param_mappable d = {PARAM_MAPPABLE_INT | PARAM_MAPPABLE_OVERRIDE, PARAM_OVERRIDE_SIZE, "size", &ro, 0,
                          nullptr, nullptr, nullptr, nullptr};
    ASSERT_NE(test_dial_class("ptest_sized", &d), nullptr);
    DialBox b("ptest_sized");
    ASSERT_EQ(b.dial()->size, 8);
    // A size stands for a zero-based integer range that ends one below it, so the dial's 8 reads
    // as 0 7.
    EXPECT_EQ(attr_text(b.obj, "##parameter_minmax##"), "0 7");
    ASSERT_EQ(b.enable(1), 0);
    ASSERT_EQ(b.record()->type, PARAM_TYPE_INT);
    ASSERT_EQ(attr_set(b.record(), "parameter_range 0 3"), 0);
    // The same rule backwards: an upper end of 3 needs a size of 3 + 1 = 4. Further down, size 6
    // gives 0 5.
    EXPECT_EQ(b.dial()->size, 4);
    EXPECT_EQ(attr_text(b.record(), "parameter_range"), "0 3");
    // Resizing the object re-ranges the record.
    ASSERT_EQ(attr_set(b.obj, "size 6"), 0);
    EXPECT_EQ(attr_text(b.record(), "parameter_range"), "0 5");
}

TEST(ClassParams, ARangeIsNotAppliedFromInsideItsOwnApplication)
{
    const char ro = 0;
    t_param_mappable d = {PARAM_MAPPABLE_INT | PARAM_MAPPABLE_OVERRIDE, PARAM_OVERRIDE_SIZE, "size", &ro, 0,
                          nullptr, nullptr, nullptr, nullptr};
    ASSERT_NE(test_dial_class("ptest_sized", &d), nullptr);
    DialBox b("ptest_sized");
    // The mark is a plain number cast to an object pointer and stored with the data flag, so it
    // must not be dereferenced. Here 1 stands for an application in progress; storing 0 further
    // down lifts it.
    object_obex_storeflags(b.obj, gensym("##parameter_minmax_setting##"), (object *)(t_ptr_int)1, OBJ_FLAG_DATA);
    atom r[2];
    atom_setlong(r, 0);
    atom_setlong(r + 1, 2);
    // Both outputs start with values the call must overwrite, so the zero count and null pointer
    // checked below can only come from the call itself.
    long oc = -1;
    atom *ov = r;
    // A skipped application still answers 0. A caller tells it from a real one by the empty
    // output, not by the return code.
    EXPECT_EQ(object_parameter_minmax_set_fromrange(b.obj, PARAM_TYPE_INT, r, r + 1, 2, r, &oc, &ov), 0);
    EXPECT_EQ(oc, 0) << "hands back nothing";
    EXPECT_EQ(ov, nullptr);
    EXPECT_EQ(b.dial()->size, 8) << "changes nothing";
    object_obex_storeflags(b.obj, gensym("##parameter_minmax_setting##"), (object *)(t_ptr_int)0, OBJ_FLAG_DATA);
    // The same call with the mark lifted goes through: the range 0 to 2 gives size 3, and two
    // atoms are handed back.
    EXPECT_EQ(object_parameter_minmax_set_fromrange(b.obj, PARAM_TYPE_INT, r, r + 1, 2, r, &oc, &ov), 0);
    EXPECT_EQ(b.dial()->size, 3);
    EXPECT_EQ(oc, 2);
}

// These counters are shared by the whole file and are not reset between tests, so a test that
// checks them must zero them first.
long s_real_calls, s_post_calls, s_post_value;

void real_int(object *, t_atom_long)
{
    ++s_real_calls;
}

// Serves as the pre method: its return value, not the number sent, is what the post method
// receives.
t_atom_long twice(object *, t_atom_long n)
{
    return n * 2;
}

void post_int(object *, t_atom_long n)
{
    ++s_post_calls;
    s_post_value = (long)n;
}

// Left empty because the test only compares its address with the one installed in the class and
// never sends it a message.
void own_handler(object *, t_atom_long)
{
}

// The flags decide two separate things, checked in turn: which function lands in the class's
// message list, and which real, pre and post functions can be looked up afterwards.
TEST(ClassParams, WrappedMessagesByFlags)
{
    struct Case {
        const char *cls;
        long flags;
        bool recorded;  // real method recorded
        bool pre_post;
    };
    const Case cases[] = {
        {"ptest_wrap_default", 0, true, false},
        {"ptest_wrap_prepost", PARAM_METHOD_PRE | PARAM_METHOD_POST, true, true},
        {"ptest_wrap_handler", PARAM_METHOD_HANDLER, true, false},
        {"ptest_wrap_plain", PARAM_METHOD_PLAIN, false, false},
    };
    for (const Case &c : cases) {
        plixclass *cls = class_new(c.cls, nullptr, nullptr, (long)sizeof(TestDial), nullptr, 0);
        ASSERT_NE(cls, nullptr);
        t_plixerr err = 0;
        // The variable arguments change shape with the flags: pre and post put two functions
        // before the argument types, a handler puts one, and the other cases none. The type list
        // ends with 0. A mismatch would make a function pointer be read as a type.
        if (c.flags == (PARAM_METHOD_PRE | PARAM_METHOD_POST))
            err = class_parameter_addmethod(cls, PLIX_METHOD(real_int), "int", c.flags, PLIX_METHOD(twice),
                                            PLIX_METHOD(post_int), A_LONG, 0);
        else if (c.flags == PARAM_METHOD_HANDLER)
            err = class_parameter_addmethod(cls, PLIX_METHOD(real_int), "int", c.flags, PLIX_METHOD(own_handler),
                                            A_LONG, 0);
        else
            err = class_parameter_addmethod(cls, PLIX_METHOD(real_int), "int", c.flags, A_LONG, 0);
        EXPECT_EQ(err, 0) << c.cls;
        messlist *m = nullptr;
        // The scan starts at the second entry and stops at one without a symbol. It does not break
        // on a match, so the last "int" entry wins.
        for (messlist *e = cls->c_messlist + 1; e && e->m_sym; ++e)
            if (e->m_sym == csym_int)
                m = e;
        ASSERT_NE(m, nullptr) << c.cls;
        // A plain method is installed directly. A handler takes its place in the list, and
        // otherwise the shared parameter_default_int does; in both cases the real method is
        // recorded aside.
        const method expect_handler = c.flags == PARAM_METHOD_PLAIN     ? PLIX_METHOD(real_int)
                                      : c.flags == PARAM_METHOD_HANDLER ? PLIX_METHOD(own_handler)
                                                                        : PLIX_METHOD(parameter_default_int);
        EXPECT_EQ(m->m_fun, expect_handler) << c.cls;
        EXPECT_EQ(m->m_type[0], A_LONG) << c.cls;
        auto *x = (object *)object_alloc(cls);
        ASSERT_NE(x, nullptr);
        method real = nullptr, pre = nullptr, post = nullptr;
        // The third argument asks for the parameter mode view; the object itself was only
        // allocated and never switched.
        parameter_get_methods(x, csym_int, 1, &real, &pre, &post);
        EXPECT_EQ(real, c.recorded ? PLIX_METHOD(real_int) : nullptr) << c.cls;
        EXPECT_EQ(pre, c.pre_post ? PLIX_METHOD(twice) : nullptr) << c.cls;
        EXPECT_EQ(post, c.pre_post ? PLIX_METHOD(post_int) : nullptr) << c.cls;
        parameter_get_methods(x, csym_int, 0, &real, &pre, &post);
        EXPECT_EQ(pre, nullptr) << "out of parameter mode no filter is handed out";
        object_free(x);
        class_register(csym_nobox, cls);  // kept for the process, as every class is
    }
    // A null class has its own code, -2.
    EXPECT_EQ(class_parameter_addmethod(nullptr, PLIX_METHOD(real_int), "int", 0, A_LONG, 0), -2);
}

TEST(ClassParams, PreAndPostMethodsRunOnlyInParameterMode)
{
    // A box class whose "int" is filtered (doubled) and stored by a post method of its own.
    plixclass *c = test_dial_class("ptest_prepost");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(class_parameter_addmethod(c, PLIX_METHOD(real_int), "int", PARAM_METHOD_PRE | PARAM_METHOD_POST,
                                        PLIX_METHOD(twice), PLIX_METHOD(post_int), A_LONG, 0),
              0);
    DialBox b("ptest_prepost");
    // Zeroed after the box is made and before the first message, so only the messages below are
    // counted.
    s_real_calls = s_post_calls = s_post_value = 0;
    atom n;
    atom_setlong(&n, 4);
    object_method_typed(b.obj, csym_int, 1, &n, nullptr);
    EXPECT_EQ(s_real_calls, 1);
    EXPECT_EQ(s_post_calls, 0) << "out of mode only the class's own handler";
    ASSERT_EQ(b.enable(1), 0);
    // The same 4 now takes both paths: real_int counts it, while twice turns it into 8 for
    // post_int.
    object_method_typed(b.obj, csym_int, 1, &n, nullptr);
    EXPECT_EQ(s_real_calls, 2);
    EXPECT_EQ(s_post_calls, 1);
    EXPECT_EQ(s_post_value, 8) << "the pre method's answer reaches the post method";
    EXPECT_EQ(b.dial()->sets, 0) << "a post method replaces the value store";
}

long s_any_calls;

void real_any(object *, symbol *, long, atom *)
{
    ++s_any_calls;
}

std::string cached_text(t_param_object *p)
{
    long n = 0;
    atom *v = nullptr;
    if (!p->cached_value)
        return "<none>";
    atomarray_getatoms(p->cached_value, &n, &v);
    std::string out;
    for (long i = 0; i < n; ++i) {
        // Symbol names longer than 63 characters are cut to fit the buffer.
        char t[64];
        if (v[i].a_type == A_SYM)
            std::snprintf(t, sizeof t, "%s", v[i].a_w.w_sym->s_name);
        else
            std::snprintf(t, sizeof t, "%g", atom_getfloat(v + i));
        out += (i ? " " : "") + std::string(t);
    }
    return out;
}

TEST(ClassParams, AWrappedMessageOfAnyNameStoresItsAtomsAsTheValue)
{
    plixclass *c = test_dial_class("ptest_anydial");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(class_parameter_addmethod(c, PLIX_METHOD(real_any), "anything", 0, A_GIMME, 0), 0);
    ASSERT_EQ(class_parameter_addmethod(c, PLIX_METHOD(real_any), "list", 0, A_GIMME, 0), 0);
    DialBox b("ptest_anydial");
    ASSERT_EQ(b.enable(1), 0);
    t_param_object *p = b.record();
    // The class gives neither a type nor a range, so the record starts as a Blob, the kind that
    // can hold a list of atoms.
    ASSERT_EQ(p->type, PARAM_TYPE_BLOB);
    ASSERT_TRUE(in_hub(p));
    s_any_calls = 0;
    std::vector<atom> two(2);
    atom_setlong(&two[0], 1);
    atom_setlong(&two[1], 2);
    // No method is named foo, so the message arrives through "anything".
    object_method_typed(b.obj, gensym("foo"), 2, two.data(), nullptr);
    EXPECT_EQ(s_any_calls, 1);
    EXPECT_EQ(cached_text(p), "foo 1 2") << "the selector leads the value";
    object_method_typed(b.obj, csym_list, 2, two.data(), nullptr);
    EXPECT_EQ(s_any_calls, 2);
    EXPECT_EQ(cached_text(p), "1 2") << "a list is the value as it is";
    // A value longer than a parameter holds is refused with an error naming it, and the value stays.
    std::vector<atom> many(PARAM_ARRAY_MAX);
    for (atom &a : many)
        atom_setlong(&a, 7);
    PostCapture cap;
    // The selector takes a place in the value too, so PARAM_ARRAY_MAX atoms led by bar are one
    // more than the limit. The capture is already open, so it sees the error posted here.
    object_method_typed(b.obj, gensym("bar"), (long)many.size(), many.data(), nullptr);
    EXPECT_NE(cap.text().find("bar: a value of more than 256 atoms refused"), std::string::npos);
    EXPECT_EQ(cached_text(p), "1 2");
}

} // namespace

