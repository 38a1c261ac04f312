// The parameter attribute: the settings "valueof" carries (what is saved, what the inspector shows), the
// stand-ins a box class gets, the type and type-enable rules, joining the long name and the scripting name,
// the dirty mark of a stand-in set, and the box path of a parameter inside a subpatcher.
#include <gtest/gtest.h>

#include "params/param_box_helper.h"

#include "data/boxtext/boxtext.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/attrs/attr_param.h"
#include "params/object/object_params.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

/* The attributes of o whose names begin with prefix are exactly want, in any order. */
void expect_attrs_named(object *o, const char *prefix, std::vector<std::string> want)
{
    // The name array is handed over by object_attr_getnames and freed below, once the wanted names
    // have been copied into strings. A fatal failure leaves only this function, so callers wrap it
    // in ASSERT_NO_FATAL_FAILURE to stop as well.
    long n = 0;
    symbol **names = nullptr;
    ASSERT_EQ(object_attr_getnames(o, &n, &names), 0);
    std::vector<std::string> got;
    // Searching backward from position 0 can match only at the start, so "parameter_" does not
    // pick up "_parameter_order".
    for (long i = 0; i < n; ++i)
        if (std::string(names[i]->s_name).rfind(prefix, 0) == 0)
            got.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    // Sorting both sides makes the order irrelevant, but a name that occurs twice still counts
    // twice and fails.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

// Looks at the settings twice: on the class, for what a few of them save and show, and on the
// valueof object of an enabled box, for the full set of names.
TEST(AttrParam, TheSettingsOfValueof)
{
    plixclass *c = attr_param_class();
    ASSERT_NE(c, nullptr);
    struct Case {
        const char *name;
        long save;
        // Null for a setting whose label and order are not checked; its row tests just that it
        // exists and is not saved.
        const char *label;
        long order;
    };
    const Case cases[] = {
        {"parameter_order", 1, "Order", 15},
        {"parameter_longname", 1, "Long Name", 25},
        {"parameter_mmax", 1, "Maximum", 45},
        {"parameter_modmax", 1, "Modulation Maximum", 70},
        {"parameter_unitstyle", 1, "Unit Style", 90},
        {"parameter_range", 0, "Range/Enum", 50},
        {"parameter_mapping_index", 1, "Automapping Index", 130},
        {"parameter_index", 0, nullptr, 0},
        {"parameter_tarvixval", 0, nullptr, 0},
    };
    for (const Case &k : cases) {
        symbol *n = gensym(k.name);
        // Fatal, because the label is read from this attribute object a few lines below.
        ASSERT_NE(class_attr_get(c, n), nullptr) << k.name;
        EXPECT_EQ(class_attrattr_long(c, n, csym_save), k.save) << k.name;
        if (k.label) {
            EXPECT_EQ(std::string(object_attr_getsym(class_attr_get(c, n), gensym("label"))->s_name), k.label);
            EXPECT_EQ(class_attrattr_long(c, n, gensym("order")), k.order) << k.name;
        }
    }
    // Every setting of a parameter, and nothing else named like one.
    const std::vector<std::string> settings = {
        "parameter_order", "parameter_linknames", "parameter_longname", "parameter_shortname", "parameter_index",
        "parameter_path", "parameter_type", "parameter_type_enable", "parameter_mmin", "parameter_mmax",
        "parameter_maxval", "parameter_enum", "parameter_range", "parameter_enum_icons", "parameter_lmin",
        "parameter_lmax", "parameter_tarvixval", "parameter_modmode", "parameter_modmin", "parameter_modmax",
        "parameter_modrange", "parameter_initial_enable", "parameter_initial", "parameter_initial_editable",
        "parameter_unitstyle", "parameter_units", "parameter_exponent", "parameter_steps", "parameter_speedlim",
        "parameter_defer", "parameter_info", "parameter_invisible", "parameter_annotation_name",
        "parameter_scriptname", "parameter_mapping_index"};
    // Makes the class before DialBox creates a box by its name.
    ASSERT_NE(test_dial_class("ptest_dial"), nullptr);
    DialBox b("ptest_dial");
    // The parameter has to be enabled before its valueof object is asked for.
    ASSERT_EQ(b.enable(1), 0);
    ASSERT_NO_FATAL_FAILURE(expect_attrs_named(b.valueof(), "parameter_", settings));
}

TEST(AttrParam, ABoxClassGetsExactlyTheStandIns)
{
    plixclass *c = test_dial_class("ptest_dial");
    ASSERT_NE(c, nullptr);
    const std::vector<std::string> expected = {
        "_parameter_order", "_parameter_linknames", "_parameter_longname", "_parameter_shortname",
        "_parameter_type", "_parameter_range", "_parameter_enum_icons", "_parameter_modmode",
        "_parameter_modrange", "_parameter_initial_enable", "_parameter_initial", "_parameter_unitstyle",
        "_parameter_units", "_parameter_exponent", "_parameter_steps", "_parameter_speedlim", "_parameter_defer",
        "_parameter_invisible"};
    DialBox b("ptest_dial");
    ASSERT_NO_FATAL_FAILURE(expect_attrs_named(b.obj, "_parameter_", expected));
    // Lacks the "_parameter_" prefix, so the comparison above cannot cover it.
    EXPECT_NE(class_attr_get(c, gensym("annotation_name")), nullptr);
    EXPECT_EQ(class_attrattr_long(c, gensym("_parameter_longname"), csym_save), 0) << "never saved itself";
}

TEST(AttrParam, TypeAndTypeEnableRules)
{
    DialBox b("ptest_dial");
    ASSERT_EQ(b.enable(1), 0);
    object *v = b.valueof();
    t_param_object *p = b.record();
    ASSERT_TRUE(v && p);
    struct Case {
        const char *set;
        const char *attr;
        const char *expect;
    };
    // The rows run on one box and build on each other. Type-enable is held to 0 through 3, so 7
    // reads back as 3 and -1 as 0. With 1, a type of 0 is taken but a later 3 is ignored and 0
    // stays; after type-enable 2 the same 3 is accepted. With 0 the type stays 3 whatever is
    // asked.
    const Case cases[] = {
        {"parameter_type_enable 7", "parameter_type_enable", "3"},
        {"parameter_type_enable -1", "parameter_type_enable", "0"},
        {"parameter_type_enable 1", "parameter_type", "3"},  // the record began as a Blob
        {"parameter_type 0", "parameter_type", "0"},
        {"parameter_type 3", "parameter_type", "0"},  // Blob only with type-enable 2
        {"parameter_type_enable 2", "parameter_type_enable", "2"},
        {"parameter_type 3", "parameter_type", "3"},
        {"parameter_type_enable 0", "parameter_type_enable", "0"},
        {"parameter_type 1", "parameter_type", "3"},  // no type can be picked
    };
    for (const Case &k : cases) {
        // Setting reports success even where the value is clipped or ignored, so the text read
        // back is what proves the rule.
        EXPECT_EQ(attr_set(v, k.set), 0) << k.set;
        EXPECT_EQ(attr_text(v, k.attr), k.expect) << k.set;
    }
    EXPECT_EQ(object_attr_attr_getlong(b.obj, gensym("_parameter_type"), csym_invisible), 1)
        << "no pickable type: the stand-in is hidden";
}

// Turning linknames on makes the two names one. An existing scripting name wins; only when it is
// empty does the long name supply it. The two cases use separate boxes, and the inner scope ends
// the first before the second is made.
TEST(AttrParam, LinkingNamesJoinsLongNameAndScriptingName)
{
    {
        DialBox b("ptest_dial");
        ASSERT_EQ(b.enable(1), 0);
        // Enabling has just given the box a default scripting name, so it must be emptied after
        // that step or the long name would not be taken.
        ASSERT_EQ(jbox_set_varname((t_jbox *)b.box, gensym("")), 0);
        ASSERT_EQ(attr_set(b.valueof(), "parameter_longname cutoff"), 0);
        ASSERT_EQ(attr_set(b.valueof(), "parameter_linknames 1"), 0);
        EXPECT_EQ(jbox_get_varname((t_jbox *)b.box), gensym("cutoff")) << "no scripting name: it takes the long name";
    }
    DialBox b("ptest_dial");
    ASSERT_EQ(b.enable(1), 0);
    ASSERT_EQ(jbox_set_varname((t_jbox *)b.box, gensym("knob")), 0);
    ASSERT_EQ(attr_set(b.valueof(), "parameter_longname cutoff"), 0);
    // Any number is sent on purpose: 5 must read back as plain 1.
    ASSERT_EQ(attr_set(b.valueof(), "parameter_linknames 5"), 0);
    EXPECT_EQ(attr_text(b.valueof(), "parameter_linknames"), "1");
    EXPECT_EQ(b.record()->longname, gensym("knob")) << "the long name takes the scripting name";
}

TEST(AttrParam, EnablingGivesTheBoxADefaultScriptingName)
{
    DialBox b("ptest_dial");
    symbol *before = jbox_get_varname((t_jbox *)b.box);
    // No name may show as null or as the empty symbol. The message reads before->s_name only on
    // failure, and the check can fail only when before is not null.
    ASSERT_TRUE(!before || before == gensym("")) << before->s_name;
    ASSERT_EQ(b.enable(1), 0);
    // The default is the class name itself for the first such box.
    EXPECT_EQ(jbox_get_varname((t_jbox *)b.box), gensym("ptest_dial"));
}

TEST(AttrParam, AStandInSetMarksOnlyAnIndexedParameterDirty)
{
    DialBox b("ptest_dial");
    ASSERT_EQ(b.enable(1), 0);
    t_param_object *p = b.record();
    ASSERT_EQ(attr_set(b.obj, "_parameter_order 3"), 0);
    EXPECT_EQ(p->order, 3) << "the stand-in reaches the record";
    // The record has taken the new order, but a parameter without an index is not marked as
    // changed.
    EXPECT_EQ(p->dirty, 0);
    // Set by hand to make the record count as indexed, so the same kind of set now has to mark it.
    p->index = 2;
    ASSERT_EQ(attr_set(b.obj, "_parameter_order 4"), 0);
    EXPECT_EQ(p->dirty, 1);
    EXPECT_EQ(attr_text(b.obj, "_parameter_order"), "4");
}

TEST(AttrParam, ThePathOfAParameterInASubpatcher)
{
    auto *top = (object *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
    ASSERT_NE(top, nullptr);
    // The class must be there before the inner box names it in its text.
    test_dial_class("ptest_dial");
    object *sub = newobject_fromboxtext(top, "newobj @text \"p inner\"");
    ASSERT_NE(sub, nullptr);
    // The box's object answers with the patcher it holds, and the dial is then made inside that
    // one.
    object *inner = (object *)object_method(jbox_get_object(sub), gensym("subpatcher"), 0, nullptr);
    ASSERT_NE(inner, nullptr) << "the subpatcher box holds a patcher";
    object *box = newobject_fromboxtext(inner, "newobj @text ptest_dial");
    ASSERT_NE(box, nullptr);
    object *o = jbox_get_object(box);
    atom on;
    atom_setlong(&on, 1);
    ASSERT_EQ(object_attr_setvalueof(o, csym_parameter_enable, 1, &on), 0);
    // The path runs from the outside in, box ids joined by "::". A subpatcher box with id obj-1
    // around a dial with id obj-2 would give "obj-1::obj-2".
    const std::string want = std::string(jbox_get_id((t_jbox *)sub)->s_name) + "::" + jbox_get_id((t_jbox *)box)->s_name;
    EXPECT_EQ(attr_text(object_attr_get(o, gensym("valueof")), "parameter_path"), want);
    object_free(top);
    // Lets work queued for the main thread run here, so that none is left over for the next test.
    drain_main_queue();
}

/* A box object that holds patchers of its own (as a box of many voices does): it answers their index and their
   parent patcher. */
struct Holder {
    // The header must be the first member, so that a pointer to the Holder also serves as a
    // pointer to its object.
    object ob;
    // The class is told where this field lies through class_obexoffset_set; moving it is fine as
    // long as offsetof is used there.
    void *obex;
};
// The parent that holder_parentpatcher answers with. It has to be set before the dial's path is
// worked out and cleared once that patcher is freed.
object *s_holder_parent;

void *holder_new(symbol *, long, atom *)
{
    // Looked up once, at the first creation, when the class is already registered.
    static plixclass *c = class_findbyname(csym_box, gensym("ptest_holder"));
    return object_alloc(c);
}

void *holder_getindex(Holder *, object *)
{
    // An integer returned in a pointer-sized value. This fixed 2 is what appears as ".2" in the
    // path.
    return (void *)(t_ptr_int)2;
}

void *holder_parentpatcher(Holder *)
{
    return s_holder_parent;
}

TEST(AttrParam, ThePathThroughAnObjectThatHoldsItsPatcherNamesTheIndex)
{
    // A registered class outlasts the test, so a repeated run in one process uses the class
    // already there.
    if (!class_findbyname(csym_box, gensym("ptest_holder"))) {
        plixclass *c = class_new("ptest_holder", PLIX_METHOD(holder_new), nullptr, (long)sizeof(Holder), nullptr,
                                 A_GIMME, 0);
        ASSERT_NE(c, nullptr);
        class_obexoffset_set(c, (long)offsetof(Holder, obex));
        // A_CANT leaves the C arguments unchecked and keeps the method from being called by a
        // typed message, which suits one that takes an object pointer.
        class_addmethod(c, PLIX_METHOD(holder_getindex), "getindex", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(holder_parentpatcher), "parentpatcher", A_CANT, 0);
        // Registered last, with the field offset and both methods already in place.
        ASSERT_EQ(class_register(csym_box, c), 0);
    }
    test_dial_class("ptest_dial");
    auto *top = (object *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
    ASSERT_NE(top, nullptr);
    s_holder_parent = top;
    object *holderbox = newobject_fromboxtext(top, "newobj @text ptest_holder");
    ASSERT_NE(holderbox, nullptr);
    auto *inner = (object *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
    ASSERT_NE(inner, nullptr);
    // Ties the separately made patcher to the holder object. It sits in no subpatcher box, so this
    // link is the way from the dial up to the holder.
    object_method(inner, gensym("setassoc"), jbox_get_object(holderbox));
    object *box = newobject_fromboxtext(inner, "newobj @text ptest_dial");
    ASSERT_NE(box, nullptr);
    object *o = jbox_get_object(box);
    atom on;
    atom_setlong(&on, 1);
    ASSERT_EQ(object_attr_setvalueof(o, csym_parameter_enable, 1, &on), 0);
    // The holder's id gets its index after a dot: a holder obj-1 with index 2 around a dial obj-3
    // would read "obj-1.2::obj-3". The index tells apart several patchers held by one object.
    const std::string want = std::string(jbox_get_id((t_jbox *)holderbox)->s_name) + ".2::" +
                             jbox_get_id((t_jbox *)box)->s_name;
    EXPECT_EQ(attr_text(object_attr_get(o, gensym("valueof")), "parameter_path"), want);
    // Created on its own and so freed on its own, while the holder it is tied to and the parent
    // patcher still exist.
    object_free(inner);
    object_free(top);
    s_holder_parent = nullptr;
    drain_main_queue();
}

} // namespace

