// The class parameter interface: class defaults by info index, the mappable kinds and where their range comes
// from (fixed, two attributes, a size), the range a record takes over and gives back, and the mark that stops
// a range being applied from inside its own application.
#include <gtest/gtest.h>

#include "params/param_box_helper.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/object/class_params.h"
#include "params/object/object_params.h"

#include <string>

namespace {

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
    sysmem_freeptr(av);
    av = nullptr;
    EXPECT_EQ(class_parameter_setinfo(c, 19, 1, &a), -1) << "an index without a name";
    EXPECT_EQ(class_parameter_getinfo(c, 19, &ac, &av), -1);
    EXPECT_EQ(class_parameter_getinfo(c, 7, &ac, &av), -1) << "no default given";
    atom_setlong(&a, PARAM_TYPE_INT);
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
            EXPECT_EQ(attr_set(b.record(), "parameter_range 5 9"), 0);
            EXPECT_EQ(attr_text(b.record(), "parameter_range"), c.range) << c.cls;
        }
    }
    t_param_mappable twice = {PARAM_MAPPABLE_INT127, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(class_parameter_mappable(test_dial_class("ptest_int127"), &twice), -1) << "described once";
}

TEST(ClassParams, ARangeInTwoAttributesFollowsBothWays)
{
    t_param_mappable d = {PARAM_MAPPABLE_INT | PARAM_MAPPABLE_OVERRIDE, PARAM_OVERRIDE_ATTRS, "lo", "hi", 0,
                          nullptr, nullptr, nullptr, nullptr};
    plixclass *c = test_dial_class("ptest_lohi", &d);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(class_attrattr_long(c, gensym("##parameter_minmax##"), csym_readonly), 0);
    DialBox b("ptest_lohi");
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
    EXPECT_EQ(attr_text(b.obj, "##parameter_minmax##"), "0 7");
    ASSERT_EQ(b.enable(1), 0);
    ASSERT_EQ(b.record()->type, PARAM_TYPE_INT);
    ASSERT_EQ(attr_set(b.record(), "parameter_range 0 3"), 0);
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
    object_obex_storeflags(b.obj, gensym("##parameter_minmax_setting##"), (object *)(t_ptr_int)1, OBJ_FLAG_DATA);
    atom r[2];
    atom_setlong(r, 0);
    atom_setlong(r + 1, 2);
    long oc = -1;
    atom *ov = r;
    EXPECT_EQ(object_parameter_minmax_set_fromrange(b.obj, PARAM_TYPE_INT, r, r + 1, 2, r, &oc, &ov), 0);
    EXPECT_EQ(oc, 0) << "hands back nothing";
    EXPECT_EQ(ov, nullptr);
    EXPECT_EQ(b.dial()->size, 8) << "changes nothing";
    object_obex_storeflags(b.obj, gensym("##parameter_minmax_setting##"), (object *)(t_ptr_int)0, OBJ_FLAG_DATA);
    EXPECT_EQ(object_parameter_minmax_set_fromrange(b.obj, PARAM_TYPE_INT, r, r + 1, 2, r, &oc, &ov), 0);
    EXPECT_EQ(b.dial()->size, 3);
    EXPECT_EQ(oc, 2);
}

} // namespace
