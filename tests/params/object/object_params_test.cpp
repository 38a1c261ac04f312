// The object parameter interface on dial-like boxes: a parameter-capable class is offered parameter mode;
// switching it gives and takes "valueof" and the stand-ins; the type a record starts with; the value kinds and
// the setting states that refuse or only convert; settings by info index (a zero span normalises to 0); the
// saved settings a record is made from.
#include <gtest/gtest.h>

#include "params/param_box_helper.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/objects/obex.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/object/class_params.h"
#include "params/object/object_params.h"
#include "params/param_output.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

/* A dial of a parameter-capable class that says nothing of its parameters (made here: a test may run alone). */
const char *plain_dial()
{
    test_dial_class("ptest_dial");
    return "ptest_dial";
}

/* A dial whose class gives Float as its parameters' type. */
const char *float_dial()
{
    plixclass *c = test_dial_class("ptest_floatdial");
    atom a;
    atom_setlong(&a, PARAM_TYPE_FLOAT);
    EXPECT_EQ(class_parameter_setinfo(c, 1, 1, &a), 0);
    return "ptest_floatdial";
}

/* A dial whose class says it has a range (a mappable description of no kind). */
const char *ranged_dial()
{
    static t_param_mappable d = {0, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
    test_dial_class("ptest_rangeddial", &d);
    return "ptest_rangeddial";
}

std::string text_of(long ac, const atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i) {
        if (i)
            out += ' ';
        char t[64];
        if (av[i].a_type == A_SYM)
            out += av[i].a_w.w_sym->s_name;
        else {
            std::snprintf(t, sizeof t, "%g", atom_getfloat(av + i));
            out += t;
        }
    }
    return out;
}

TEST(ObjectParams, ACapableClassOffersParameterModeAndItsStandIns)
{
    plixclass *c = test_dial_class("ptest_dial");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(class_attr_get(c, csym_parameter_enable), nullptr);
    EXPECT_EQ(std::string(object_attr_getsym(class_attr_get(c, csym_parameter_enable), gensym("label"))->s_name),
              "Parameter Mode Enable");
    EXPECT_EQ(class_attrattr_long(c, csym_parameter_enable, csym_save), 1);
    DialBox b("ptest_dial");
    ASSERT_NE(b.obj, nullptr);
    EXPECT_EQ(attr_text(b.obj, "parameter_mappable"), "1");
    EXPECT_EQ(b.record(), nullptr) << "no record before parameter mode";
    EXPECT_EQ(b.valueof(), nullptr);
    EXPECT_EQ(object_attr_attr_getlong(b.obj, gensym("_parameter_longname"), csym_invisible), 1);
}

TEST(ObjectParams, SwitchingModeGivesAndTakesValueofAndMarksTheRecord)
{
    DialBox b(plain_dial());
    ASSERT_NE(b.obj, nullptr);
    ASSERT_EQ(b.enable(1), 0);
    t_param_object *p = b.record();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(b.valueof(), nullptr);
    EXPECT_EQ(object_classname(b.valueof()), gensym("attr_param"));
    EXPECT_EQ(object_parameter_is_parameter(b.obj), 1);
    EXPECT_EQ(object_attr_attr_getlong(b.obj, gensym("_parameter_longname"), csym_invisible), 0);
    EXPECT_EQ(object_attr_attr_getlong(b.obj, gensym("annotation_name"), csym_invisible), 0);
    EXPECT_EQ(object_attr_get(b.obj, gensym("_parameter_mapping_index")), nullptr) << "never a stand-in";

    ASSERT_EQ(b.enable(0), 0);
    EXPECT_EQ(b.record(), p) << "the record stays, marked";
    EXPECT_EQ(p->bogus, PARAM_BOGUS_DISABLED);
    EXPECT_EQ(b.valueof(), nullptr);
    EXPECT_EQ(object_parameter_is_parameter(b.obj), 0);
    for (const char *n : {"_parameter_longname", "_parameter_range", "_parameter_type", "annotation_name"})
        EXPECT_EQ(object_attr_attr_getlong(b.obj, gensym(n), csym_invisible), 1) << n;

    ASSERT_EQ(b.enable(1), 0);
    EXPECT_EQ(p->bogus, PARAM_BOGUS_INUSE);
    EXPECT_NE(b.valueof(), nullptr);
    // Another dial of the class is untouched by this one's stand-ins.
    DialBox other("ptest_dial");
    EXPECT_EQ(object_attr_attr_getlong(other.obj, gensym("_parameter_longname"), csym_invisible), 1);
}

TEST(ObjectParams, TheTypeARecordStartsWith)
{
    {
        DialBox plain(plain_dial());
        ASSERT_EQ(plain.enable(1), 0);
        EXPECT_EQ(plain.record()->type, PARAM_TYPE_BLOB) << "no type given and no range: a Blob";
        EXPECT_EQ(plain.record()->type_enable, 2) << "a parameter-capable class may pick Blob";
    }
    DialBox ranged(ranged_dial());
    ASSERT_EQ(ranged.enable(1), 0);
    EXPECT_EQ(ranged.record()->type, PARAM_TYPE_FLOAT) << "a class with a range makes Float parameters";
    DialBox given(float_dial());
    ASSERT_EQ(given.enable(1), 0);
    EXPECT_EQ(given.record()->type, PARAM_TYPE_FLOAT) << "the class's own default";
}

TEST(ObjectParams, ValueKindsAndSettingStates)
{
    DialBox b(float_dial());
    ASSERT_EQ(b.enable(1), 0);
    t_param_object *p = b.record();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(attr_set(p, "parameter_type 1"), 0);
    ASSERT_EQ(attr_set(p, "parameter_range 0 10"), 0);
    ASSERT_TRUE(in_hub(p)) << "parameter mode names the record in its patcher's hub";

    // Kind 4: 3.7 lands as 4 and the owner is not told.
    double real = 3.7, norm = -1;
    const long sets = b.dial()->sets;
    EXPECT_EQ(object_parameter_value_set(b.obj, PARAM_VALUE_REAL_QUIET, &norm, &real, 1), 0);
    EXPECT_EQ(p->linear_value, 4);
    EXPECT_EQ(b.dial()->sets, sets) << "no notification";
    EXPECT_NEAR(norm, 0.4, 1e-9);
    // Kind 1 tells the owner.
    real = 6;
    EXPECT_EQ(object_parameter_value_set(b.obj, PARAM_VALUE_REAL, &norm, &real, 1), 0);
    EXPECT_EQ(b.dial()->sets, sets + 1);
    EXPECT_EQ(b.dial()->value, 6);
    // Kind 2 only answers.
    real = -1;
    EXPECT_EQ(object_parameter_value_set(b.obj, PARAM_VALUE_QUERY, &norm, &real, 1), 0);
    EXPECT_EQ(real, 6);
    EXPECT_NEAR(norm, 0.6, 1e-9);
    // While the record writes its owner (state 2) a set is refused; inside the owner's own set (state 3) it
    // only converts.
    param_begin_setting_state(p, 2, 1);
    real = 2;
    EXPECT_EQ(object_parameter_value_set(b.obj, PARAM_VALUE_REAL, &norm, &real, 1), -1);
    param_end_setting_state(p);
    EXPECT_EQ(p->linear_value, 6);
    param_begin_setting_state(p, 3, 1);
    norm = 0.5;
    real = -1;
    EXPECT_EQ(object_parameter_value_set(b.obj, PARAM_VALUE_NORMALISED, &norm, &real, 1), -1);
    EXPECT_EQ(real, 5);
    real = 8;
    EXPECT_EQ(object_parameter_value_set(b.obj, PARAM_VALUE_REAL, &norm, &real, 1), -1);
    EXPECT_NEAR(norm, 0.8, 1e-9);
    param_end_setting_state(p);
    EXPECT_EQ(p->linear_value, 6) << "conversions set nothing";
    EXPECT_EQ(param_get_setting_state(p), -1) << "every state is closed";
}

TEST(ObjectParams, AWrappedIntStoresTheValueOnlyInParameterMode)
{
    DialBox b(float_dial());
    atom n;
    atom_setlong(&n, 7);
    object_method_typed(b.obj, csym_int, 1, &n, nullptr);
    object_method_typed(b.obj, csym_int, 1, &n, nullptr);
    EXPECT_EQ(b.dial()->received, 2) << "out of parameter mode the class's own handler runs";
    EXPECT_EQ(b.dial()->sets, 0) << "and nothing else";
    ASSERT_EQ(b.enable(1), 0);
    ASSERT_TRUE(in_hub(b.record()));
    object_method_typed(b.obj, csym_int, 1, &n, nullptr);
    EXPECT_EQ(b.dial()->received, 3);
    EXPECT_EQ(b.dial()->value, 7) << "in parameter mode the number becomes the value";
    EXPECT_EQ(b.record()->linear_value, 7);
}

TEST(ObjectParams, InfoByIndex)
{
    DialBox b(float_dial());
    ASSERT_EQ(b.enable(1), 0);
    t_param_object *p = b.record();
    ASSERT_EQ(attr_set(p, "parameter_range 0 200"), 0);
    p->linear_value = 50;
    struct Case {
        const char *setup;
        long index;
        long err;
        const char *expect;
    };
    const Case cases[] = {
        {"", PARAM_INFO_NORMALISED, 0, "0.25"},
        {"", PARAM_INFO_LINEAR, 0, "50"},
        {"parameter_exponent 2", PARAM_INFO_REAL, 0, "12.5"},
        {"parameter_exponent 1", PARAM_INFO_REAL, 0, "50"},
        {"parameter_shortname Freq", 5, 0, "Freq"},
        {"", 7, 0, "200"},
        {"", 19, -1, nullptr},
        {"", 99, -1, nullptr},
        {"", PARAM_INFO_DEVICESTATE, 0, "0"},  // the hub's device state: no device, nothing set
        // A range of no span normalises to 0, never to a division by zero.
        {"parameter_range 3 3", PARAM_INFO_NORMALISED, 0, "0"},
        {"parameter_type 2", PARAM_INFO_NORMALISED, 0, "0"},  // an Enum of one item
    };
    for (const Case &c : cases) {
        if (*c.setup) {
            ASSERT_EQ(attr_set(p, c.setup), 0) << c.setup;
        }
        if (std::string(c.setup) == "parameter_type 2") {
            ASSERT_EQ(attr_set(p, "parameter_enum one"), 0);
        }
        long ac = 0;
        atom *av = nullptr;
        EXPECT_EQ(object_parameter_getinfo(b.obj, c.index, &ac, &av), c.err) << c.index << " " << c.setup;
        if (c.expect) {
            EXPECT_EQ(text_of(ac, av), c.expect) << c.index << " " << c.setup;
            for (long i = 0; i < ac; ++i)
                EXPECT_FALSE(std::isnan(atom_getfloat(av + i))) << c.index;
        }
        sysmem_freeptr(av);
    }
    ASSERT_EQ(b.enable(0), 0);
    long ac = 0;
    atom *av = nullptr;
    EXPECT_EQ(object_parameter_getinfo(b.obj, 4, &ac, &av), -1) << "a named index needs parameter mode";
    sysmem_freeptr(av);
    av = nullptr;
    // An object in no patcher has no hub to ask for the device state.
    auto *alone = (object *)object_new_typed(csym_box, gensym("ptest_floatdial"), 0, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(object_parameter_getinfo(alone, PARAM_INFO_DEVICESTATE, &ac, &av), -1);
    object_free(alone);
}

TEST(ObjectParams, SetInfoRefusesWhatItCannotSet)
{
    DialBox b(float_dial());
    ASSERT_EQ(b.enable(1), 0);
    t_param_object *p = b.record();
    atom a;
    atom_setfloat(&a, 10);
    EXPECT_EQ(object_parameter_setinfo(b.obj, PARAM_INFO_DEVICESTATE, 1, &a), -1);
    EXPECT_EQ(object_parameter_setinfo(b.obj, 6, 0, &a), -1);
    EXPECT_EQ(object_parameter_setinfo(b.obj, 19, 1, &a), -1);
    EXPECT_EQ(object_parameter_setinfo(b.obj, 6, 1, &a), 0);
    EXPECT_EQ(p->minimum, 10);
    atom_setlong(&a, 1);
    EXPECT_EQ(object_parameter_setinfo(b.obj, 22, 1, &a), 0) << "a read-only setting is left alone";
    EXPECT_EQ(p->focus, 0);
    ASSERT_EQ(b.enable(0), 0);
    atom_setfloat(&a, 20);
    EXPECT_EQ(object_parameter_setinfo(b.obj, 6, 1, &a), -1);
}

TEST(ObjectParams, ARecordIsMadeFromTheSavedSettings)
{
    test_dial_class("ptest_dial");
    DialBox b("ptest_dial");
    ASSERT_NE(b.obj, nullptr);
    // What a loaded box keeps of its saved attribute-attributes: the settings under "valueof".
    t_dictionary *saved = dictionary_new();
    t_dictionary *v = dictionary_new();
    ASSERT_TRUE(saved && v);
    dictionary_appendlong(v, gensym("parameter_type"), PARAM_TYPE_FLOAT);
    dictionary_appendfloat(v, gensym("parameter_mmax"), 50);
    dictionary_appendsym(v, gensym("parameter_longname"), gensym("cutoff"));
    dictionary_appendlong(v, gensym("parameter_speedlim"), 0);
    dictionary_appendlong(v, gensym("parameter_unitstyle"), PARAM_UNIT_HERTZ);
    dictionary_appendfloat(v, gensym("parameter_maxval"), 20);
    dictionary_appenddictionary(saved, gensym("valueof"), (object *)v);
    object_obex_store(b.obj, gensym("saved_attribute_attributes"), (object *)saved);
    ASSERT_EQ(b.enable(1), 0);
    t_param_object *p = b.record();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, PARAM_TYPE_FLOAT);
    EXPECT_EQ(p->maximum, 50);
    EXPECT_EQ(p->longname, gensym("cutoff"));
    EXPECT_EQ(p->speedlim, 1.0) << "a saved update limit of 0 reads as 1";
    EXPECT_EQ(p->unitstyle, PARAM_UNIT_HERTZ);
    EXPECT_EQ(p->linear_value, 20);
    EXPECT_FALSE(dictionary_hasentry(saved, gensym("valueof"))) << "taken out, never applied twice";
}

TEST(ObjectParams, ValueFormsAndTheCurrentValueAsInitialValue)
{
    DialBox b(float_dial());
    ASSERT_EQ(b.enable(1), 0);
    t_param_object *p = b.record();
    ASSERT_EQ(attr_set(p, "parameter_range 0 10"), 0);
    ASSERT_EQ(attr_set(p, "parameter_exponent 2"), 0);
    ASSERT_TRUE(in_hub(p)) << "parameter mode names the record in its patcher's hub";
    double real = 2.5, norm = 0;
    ASSERT_EQ(object_parameter_value_set(b.obj, PARAM_VALUE_REAL, &norm, &real, 1), 0);
    struct Case {
        long which, form;
        double expect;
    };
    const Case cases[] = {
        {0, 1, 5},     // linear: real 2.5 under exponent 2 over 0..10
        {0, 0, 0.5},   // normalised
        {0, 2, 2.5},   // real
        {1, 1, 5},     // the automation value
    };
    for (const Case &c : cases) {
        double r = -1;
        EXPECT_EQ(object_parameter_value_get(b.obj, c.which, c.form, &r), 0);
        EXPECT_DOUBLE_EQ(r, c.expect) << c.which << " " << c.form;
    }
    // Switching the initial value on for a loaded parameter takes the current value.
    ASSERT_EQ(attr_set(p, "parameter_initial_enable 1"), 0);
    EXPECT_EQ(attr_text(p, "parameter_initial"), "2.5");
    ASSERT_EQ(b.enable(0), 0);
    EXPECT_EQ(object_parameter_current_to_initial(b.obj), -1) << "needs parameter mode";
}

TEST(ObjectParams, OnlyObjectsThatCanSwitchModeArePrepared)
{
    // A dial of a class that registered after the parameter layer started is prepared when it is made.
    ASSERT_NE(test_dial_class("ptest_dial"), nullptr);
    auto *dial = (object *)object_new_typed(csym_box, gensym("ptest_dial"), 0, nullptr);
    ASSERT_NE(dial, nullptr);
    object *info = nullptr;
    EXPECT_EQ(object_obex_lookup(dial, gensym("_parameter_initinfo"), &info), 0);
    EXPECT_NE(info, nullptr);
    object_free(dial);
    // "dict" answers getvalueof and setvalueof too, but registered before the parameter layer started: it has
    // no parameter mode to switch, and its objects carry nothing for one.
    plixclass *dict = class_findbyname(csym_box, gensym("dict"));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(class_attr_get(dict, csym_parameter_enable), nullptr);
    auto *d = (object *)object_new_typed(csym_box, gensym("dict"), 0, nullptr);
    ASSERT_NE(d, nullptr);
    info = nullptr;
    EXPECT_NE(object_obex_lookup(d, gensym("_parameter_initinfo"), &info), 0);
    object_free(d);
}

} // namespace

