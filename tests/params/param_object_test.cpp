// The parameter record through its attributes: defaults, the setters' rules for type, range, items,
// modulation, visibility, steps and initial value, the bounds on texts and arrays, the info index table,
// copying onto a record that takes over, and what a record does without an owner.
#include <gtest/gtest.h>

#include "postcapture.h"
#include "params/param_owner_helper.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/param_object.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks the parameter record mostly from outside: settings go in as text through param_set and
// come back as text through param_get, while param_object_check confirms that the fields still
// agree. Values that need exact atoms, such as overlong symbols or an atom array, go through
// object_attr_setvalueof instead. Most tests take a record and its owner from ParamFixtureRecord;
// the first builds both by hand. The later tests add a "valueof" attribute to the owner with
// give_valueof, because disabling and hiding of settings is read from there.
TEST(ParamObject, ANewRecordHoldsTheDefaults)
{
    EXPECT_EQ(param_object_new(nullptr), nullptr);
    ParamTestOwner *owner = param_test_owner_new();
    ASSERT_NE(owner, nullptr);
    t_param_object *p = param_object_new(&owner->ob);
    ASSERT_NE(p, nullptr);
    // Storing the record under "_parameter" ties it to the owner, which is why the test frees only
    // the owner at its end.
    object_obex_store(owner, gensym("_parameter"), &p->ob);
    EXPECT_EQ(p->owner, &owner->ob);
    EXPECT_EQ(p->hub_holder, nullptr);  // no patcher: nothing to name it in until a load attaches it
    EXPECT_EQ(p->loaded, 0);
    EXPECT_EQ(p->index, -1);
    EXPECT_EQ(p->type_enable, 1);
    EXPECT_EQ(param_get(p, "parameter_mmin"), "0");
    EXPECT_EQ(param_get(p, "parameter_mmax"), "127");
    EXPECT_EQ(param_get(p, "parameter_unitstyle"), "10");
    EXPECT_EQ(param_get(p, "parameter_exponent"), "1");
    EXPECT_EQ(param_get(p, "parameter_speedlim"), "1");
    EXPECT_EQ(param_get(p, "parameter_longname"), "");
    EXPECT_EQ(p->report_flag, 1);
    EXPECT_EQ(p->restored, 1);
    EXPECT_EQ(param_object_check(p), 1);
    EXPECT_TRUE(param_object_is_visible(p));
    EXPECT_FALSE(param_object_is_automated(p));  // no host index yet
    param_test_owner_free(owner);                // frees the record with it
}

// One row of the table: sets are applied in order to a new record of the given type, then attr
// alone is read and compared as text, so "1" and "1.0" would differ.
struct SetCase {
    long type;
    std::vector<const char *> sets;
    const char *attr;
    const char *expect;
};

TEST(ParamObject, SettersKeepTheRecordConsistent)
{
    // Worked numbers for the ranges: with 0 100, a maximum of 300 would span 300, so it stops at 0
    // + 255 = 255; with 0 250, a minimum of -10 stops at 250 - 255 = -5. The pair 1000 0 is put in
    // order first and then cut to 0 255. Switching 0.5 9.5 to Int drops the fractions and gives 0
    // 9. Three Enum items have indexes 0 to 2, hence lmax 2, and a negative maximum still leaves
    // the one item 0.
    const SetCase cases[] = {
        // An Int never spans more than 255.
        {PARAM_TYPE_INT, {"parameter_range 0 100", "parameter_mmax 300"}, "parameter_mmax", "255"},
        {PARAM_TYPE_INT, {"parameter_range 0 250", "parameter_mmin -10"}, "parameter_mmin", "-5"},
        {PARAM_TYPE_INT, {"parameter_range 1000 0"}, "parameter_range", "0 255"},
        {PARAM_TYPE_FLOAT, {"parameter_range 10 2"}, "parameter_range", "2 10"},
        {PARAM_TYPE_FLOAT, {"parameter_range 0 1000", "parameter_type 1"}, "parameter_range", "0 255"},
        {PARAM_TYPE_FLOAT, {"parameter_range 0.5 9.5", "parameter_type 1"}, "parameter_range", "0 9"},
        {PARAM_TYPE_FLOAT, {"parameter_range 10 2"}, "parameter_lmax", "10"},
        {PARAM_TYPE_FLOAT, {"parameter_range -5.5 5.5"}, "parameter_lmin", "-5.5"},
        // A symbol keeps the current bound.
        {PARAM_TYPE_FLOAT, {"parameter_mmin 3", "parameter_mmin low"}, "parameter_mmin", "3"},
        {PARAM_TYPE_FLOAT, {"parameter_type 7"}, "parameter_type", "4"},
        {PARAM_TYPE_INT, {"parameter_type -1"}, "parameter_type", "0"},
        // An Enum made by a maximum has items 0..max.
        {PARAM_TYPE_ENUM, {"parameter_mmax 3"}, "parameter_enum", "0 1 2 3"},
        {PARAM_TYPE_ENUM, {"parameter_mmax 3"}, "parameter_mmin", "0"},
        {PARAM_TYPE_ENUM, {"parameter_mmax 3"}, "parameter_mmax", "3"},
        {PARAM_TYPE_ENUM, {"parameter_mmax -4"}, "parameter_enum", "0"},
        {PARAM_TYPE_ENUM, {"parameter_enum a b c"}, "parameter_range", "a b c"},
        {PARAM_TYPE_ENUM, {"parameter_enum a b c"}, "parameter_lmax", "2"},
        {PARAM_TYPE_ENUM, {"parameter_range x y"}, "parameter_enum", "x y"},
        // Modulation modes the type does not have are None.
        {PARAM_TYPE_INT, {"parameter_modmode 2"}, "parameter_modmode", "0"},
        {PARAM_TYPE_INT, {"parameter_modmode 4"}, "parameter_modmode", "4"},
        {PARAM_TYPE_FLOAT, {"parameter_modmode 9"}, "parameter_modmode", "4"},
        {PARAM_TYPE_FLOAT, {"parameter_modmode 1"}, "parameter_modulation_value", "1"},
        {PARAM_TYPE_ENUM, {"parameter_modmode 3"}, "parameter_modmode", "0"},
        {PARAM_TYPE_FLOAT, {"parameter_modmode 2", "parameter_type 1"}, "parameter_modmode", "0"},
        {PARAM_TYPE_FLOAT, {"parameter_modmode 4", "parameter_type 1"}, "parameter_modmode", "4"},
        {PARAM_TYPE_FLOAT, {"parameter_modmode 4", "parameter_type 2"}, "parameter_modmode", "0"},
        {PARAM_TYPE_FLOAT, {"parameter_modrange 9 -3"}, "parameter_modrange", "-3 9"},
        {PARAM_TYPE_FLOAT, {"parameter_modrange 9 x"}, "parameter_modrange", "0 127"},
        // Blob and File are never automated.
        {PARAM_TYPE_BLOB, {"parameter_invisible 0"}, "parameter_invisible", "1"},
        {PARAM_TYPE_FILE, {"parameter_invisible 2"}, "parameter_invisible", "2"},
        {PARAM_TYPE_FLOAT, {"parameter_invisible 7"}, "parameter_invisible", "2"},
        {PARAM_TYPE_FLOAT, {"parameter_invisible 0", "parameter_type 3"}, "parameter_invisible", "1"},
        {PARAM_TYPE_FLOAT, {"parameter_steps -3"}, "parameter_steps", "0"},
        {PARAM_TYPE_FLOAT, {"parameter_unitstyle 14"}, "parameter_unitstyle", "10"},
        {PARAM_TYPE_FLOAT, {"parameter_unitstyle -2"}, "parameter_unitstyle", "0"},
        // Only integers are orders and mapping indexes.
        {PARAM_TYPE_FLOAT, {"parameter_order 4", "parameter_order 2.5"}, "parameter_order", "4"},
        {PARAM_TYPE_FLOAT, {"parameter_mapping_index 3", "parameter_mapping_index x"}, "parameter_mapping_index",
         "3"},
        {PARAM_TYPE_FLOAT, {"parameter_shortname Cut", "parameter_shortname \"\""}, "parameter_shortname", "Cut"},
        {PARAM_TYPE_FLOAT, {"parameter_units Hz per step"}, "parameter_units", "Hz per step"},
        {PARAM_TYPE_FLOAT, {"parameter_initial 1 2 3"}, "parameter_initial", "1"},
        {PARAM_TYPE_BLOB, {"parameter_initial 1 2 3"}, "parameter_initial", "1 2 3"},
        {PARAM_TYPE_FLOAT, {"parameter_fileref_path /a/b", "parameter_fileref_path 3"}, "parameter_fileref_path",
         "/a/b"},
    };
    for (const SetCase &c : cases) {
        // A new record for each row, starting at 0 to 127, so no row depends on what an earlier
        // one set.
        ParamFixtureRecord r(c.type, 0, 127, PARAM_UNIT_NATIVE);
        ASSERT_NE(r.p, nullptr);
        std::string said;
        // The answers of param_set are not checked, since some rows hold sets that leave the
        // setting as it was; what counts is the text at the end. The sets are collected in said,
        // so that a failure names the whole sequence.
        for (const char *s : c.sets) {
            param_set(r.p, s);
            said += std::string(s) + "; ";
        }
        EXPECT_EQ(param_get(r.p, c.attr), c.expect) << said;
        // Run after each row, also where the attribute read is right, because one setter can touch
        // several linked fields, such as the range, the items and the modulation mode.
        EXPECT_EQ(param_object_check(r.p), 1) << said;
    }
}

TEST(ParamObject, NarrowingTheRangeClipsAndReStepsTheValue)
{
    ParamFixtureRecord r(PARAM_TYPE_FLOAT, 0, 100, PARAM_UNIT_NATIVE);
    ASSERT_NE(r.p, nullptr);
    // Puts the value at 80 directly, so that the maximum of 50 set next has something to clip.
    param_object_parameter_do_tarvixval_set(r.p, 80);
    ASSERT_EQ(param_set(r.p, "parameter_mmax 50"), 0);
    EXPECT_DOUBLE_EQ(r.p->linear_value, 50);
    // The new minimum 60 lies above the maximum 50 set before; the set is still accepted, and the
    // value is pushed up from 50 to 60.
    ASSERT_EQ(param_set(r.p, "parameter_mmin 60"), 0);
    EXPECT_DOUBLE_EQ(r.p->linear_value, 60);
    ASSERT_EQ(param_set(r.p, "parameter_range 0 10"), 0);
    param_object_parameter_do_tarvixval_set(r.p, 7.4);
    // Steps re-step the stored value once the owner has a "valueof"; without one the value waits for the next set.
    ASSERT_EQ(param_set(r.p, "parameter_steps 3"), 0);
    // Three steps over 0 to 10 allow 0, 5 and 10. The value 7.4 is 1.48 step widths of 5 from the
    // bottom, which rounds to 1 and gives 5.
    EXPECT_DOUBLE_EQ(param_object_parameter_do_tarvixval_set(r.p, r.p->linear_value), 5);
    // Switching to Int rounds the value; to Enum clips it to the items.
    param_object_parameter_do_tarvixval_set(r.p, 10);
    // The items are given while the type is still Float and come into use with the switch to type
    // 2. Two items have indexes 0 and 1, so the value 10 is clipped to 1.
    ASSERT_EQ(param_set(r.p, "parameter_enum a b"), 0);
    ASSERT_EQ(param_set(r.p, "parameter_type 2"), 0);
    EXPECT_DOUBLE_EQ(r.p->linear_value, 1);
    EXPECT_DOUBLE_EQ(r.p->lmax, 1);
}

TEST(ParamObject, TooLongTextsAndTooManyAtomsAreRefusedAndChangeNothing)
{
    ParamFixtureRecord r(PARAM_TYPE_ENUM, 0, 0, PARAM_UNIT_NATIVE);
    ASSERT_NE(r.p, nullptr);
    ASSERT_EQ(param_set(r.p, "parameter_enum a b"), 0);
    // One character over the limit, the smallest text that must be refused. The message checked
    // below holds the limit as a written number, so a change of PARAM_NAME_MAX needs that text
    // changed as well.
    const std::string longitem(PARAM_NAME_MAX + 1, 'i');
    atom item;
    atom_setsym(&item, gensym(longitem.c_str()));
    // The capture is opened right before the refused set and closed right after it, so the text
    // searched comes from that call alone.
    post_capture_begin();
    EXPECT_NE(object_attr_setvalueof(r.p, gensym("parameter_enum"), 1, &item), 0);
    std::string posted = post_capture_end();
    EXPECT_NE(posted.find("parameter_enum: text longer than 1024 characters refused"), std::string::npos) << posted;
    // The items set at the start must still be there: a refusal may not leave an emptied or
    // half-filled list.
    EXPECT_EQ(param_get(r.p, "parameter_enum"), "a b");

    // Each atom is a plain 1 and acceptable in itself, so only the number of atoms can be the
    // reason for the refusal.
    std::vector<atom> many(PARAM_ARRAY_MAX + 1);
    for (atom &a : many)
        atom_setlong(&a, 1);
    post_capture_begin();
    EXPECT_NE(object_attr_setvalueof(r.p, gensym("parameter_enum"), (long)many.size(), many.data()), 0);
    posted = post_capture_end();
    EXPECT_NE(posted.find("more than 256 atoms refused"), std::string::npos) << posted;
    EXPECT_EQ(param_get(r.p, "parameter_enum"), "a b");

    // Both sides of the limit are tried: PARAM_UNITS_MAX + 1 characters are refused and "ms"
    // stays, while exactly PARAM_UNITS_MAX are taken whole. This pins the comparison, which could
    // otherwise be off by one.
    const std::string longunits(PARAM_UNITS_MAX + 1, 'u');
    atom units;
    atom_setsym(&units, gensym(longunits.c_str()));
    ASSERT_EQ(param_set(r.p, "parameter_units ms"), 0);
    post_capture_begin();
    EXPECT_NE(object_attr_setvalueof(r.p, gensym("parameter_units"), 1, &units), 0);
    post_capture_end();
    EXPECT_EQ(param_get(r.p, "parameter_units"), "ms");
    const std::string okunits(PARAM_UNITS_MAX, 'u');
    atom_setsym(&units, gensym(okunits.c_str()));
    EXPECT_EQ(object_attr_setvalueof(r.p, gensym("parameter_units"), 1, &units), 0);
    EXPECT_EQ(param_get(r.p, "parameter_units"), okunits);

    atom name;
    // The overlong item text serves again as a name. The record had no long name before, so the
    // refusal must leave it empty.
    atom_setsym(&name, gensym(longitem.c_str()));
    post_capture_begin();
    EXPECT_NE(object_attr_setvalueof(r.p, gensym("parameter_longname"), 1, &name), 0);
    post_capture_end();
    EXPECT_EQ(param_get(r.p, "parameter_longname"), "");
}

TEST(ParamObject, InitialValuesAreOwnedCopies)
{
    // A Blob is used because it keeps all the atoms of its initial value; a Float keeps just the
    // first, as the table of setters shows.
    ParamFixtureRecord r(PARAM_TYPE_BLOB, 0, 0, PARAM_UNIT_NATIVE);
    ASSERT_NE(r.p, nullptr);
    // No atoms: refused, nothing changes.
    ASSERT_EQ(param_set(r.p, "parameter_initial 4 five"), 0);
    EXPECT_NE(object_attr_setvalueof(r.p, gensym("parameter_initial"), 0, nullptr), 0);
    EXPECT_EQ(param_get(r.p, "parameter_initial"), "4 five");
    // Before the record is loaded, a Blob keeps the initial value as its cached value too.
    ASSERT_NE(r.p->cached_value, nullptr);
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(r.p->cached_value, &ac, &av);
    // The count must be asserted before av is read, since a shorter array would leave nothing
    // valid to look at.
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getlong(av), 4);
    // An atom array given as the value is cloned.
    atom parts[2];
    atom_setlong(parts, 7);
    atom_setsym(parts + 1, gensym("seven"));
    // The array travels as one object atom, yet the record must read it as the two atoms inside,
    // not as a single value.
    t_atomarray *given = atomarray_new(2, parts);
    ASSERT_NE(given, nullptr);
    atom holder;
    atom_setobj(&holder, given);
    ASSERT_EQ(object_attr_setvalueof(r.p, gensym("parameter_initial"), 1, &holder), 0);
    // Freed before the record is read: had the record kept the pointer instead of a clone, the
    // next line would read freed memory.
    object_free(given);
    EXPECT_EQ(param_get(r.p, "parameter_initial"), "7 seven");
}

TEST(ParamObject, TheInfoIndexTableGoesBothWays)
{
    // Index 19 is a hole in the table, and -1 lies below it. They and PARAM_INFO_REAL answer the
    // empty name, not null, so callers can use the symbol without a test.
    EXPECT_EQ(object_parameter_type2symbol(19), csym_emptyname);
    EXPECT_EQ(object_parameter_type2symbol(-1), csym_emptyname);
    EXPECT_EQ(object_parameter_type2symbol(PARAM_INFO_REAL), csym_emptyname);
    // Fixed positions, written as numbers on purpose of the check: an entry inserted or removed
    // before index 39 shifts a name and fails here, which the round trip below would not notice.
    EXPECT_STREQ(object_parameter_type2symbol(0)->s_name, "parameter_maxval");
    EXPECT_STREQ(object_parameter_type2symbol(4)->s_name, "parameter_longname");
    EXPECT_STREQ(object_parameter_type2symbol(35)->s_name, "devicestatechanged");
    EXPECT_STREQ(object_parameter_type2symbol(39)->s_name, "parameter_range");
    // Going there and back also shows that no name occurs twice, since of two equal names only one
    // could answer its own index. Index 19 is left out because its empty name goes back to -1.
    for (long i = 0; i < PARAM_INFO_NAMED; ++i) {
        if (i == 19)
            continue;
        EXPECT_EQ(object_parameter_symbol2type(object_parameter_type2symbol(i)), i) << i;
    }
    EXPECT_EQ(object_parameter_symbol2type(gensym("parameter_nothing")), -1);
    EXPECT_EQ(object_parameter_symbol2type(csym_emptyname), -1);
}

TEST(ParamObject, CopyTakesTheSettingsButNotTheValue)
{
    // Source and target differ in type, range and unit, so a setting that was not copied cannot
    // match by chance of equal starting values.
    ParamFixtureRecord from(PARAM_TYPE_ENUM, 0, 0, PARAM_UNIT_NATIVE);
    ParamFixtureRecord to(PARAM_TYPE_FLOAT, 0, 127, PARAM_UNIT_HERTZ);
    ASSERT_NE(from.p, nullptr);
    ASSERT_NE(to.p, nullptr);
    ASSERT_EQ(param_set(from.p, "parameter_enum lo mid hi"), 0);
    ASSERT_EQ(param_set(from.p, "parameter_shortname Mode"), 0);
    ASSERT_EQ(param_set(from.p, "parameter_order 3"), 0);
    ASSERT_EQ(param_set(from.p, "parameter_initial 1"), 0);
    ASSERT_EQ(param_set(from.p, "parameter_info \"the mode\""), 0);
    // The long name is written straight into the field, not through its setter; the copy has to
    // carry it all the same.
    from.p->longname = gensym("mode");
    param_object_parameter_do_tarvixval_set(from.p, 2);
    param_object_parameter_do_tarvixval_set(to.p, 100);
    // The direction is from the first argument to the second.
    param_object_copy(from.p, to.p);
    EXPECT_EQ(param_get(to.p, "parameter_type"), "2");
    EXPECT_EQ(param_get(to.p, "parameter_enum"), "lo mid hi");
    EXPECT_EQ(param_get(to.p, "parameter_longname"), "mode");
    EXPECT_EQ(param_get(to.p, "parameter_shortname"), "Mode");
    EXPECT_EQ(param_get(to.p, "parameter_order"), "3");
    EXPECT_EQ(param_get(to.p, "parameter_initial"), "1");
    EXPECT_EQ(param_get(to.p, "parameter_info"), "the mode");
    // The copy itself marks the target as loaded; nothing in this test loads it.
    EXPECT_EQ(to.p->loaded, 1);
    // Separate arrays matter for ownership: each record can change or free its own without
    // touching the other's.
    EXPECT_NE(to.p->enum_items, from.p->enum_items);       // its own items
    EXPECT_NE(to.p->initial_value, from.p->initial_value); // and its own initial value
    // Its own value, clipped into the range it now has.
    EXPECT_DOUBLE_EQ(to.p->linear_value, 2);
    EXPECT_EQ(param_object_check(to.p), 1);
    // Changing the source afterwards leaves the copy alone.
    ASSERT_EQ(param_set(from.p, "parameter_enum x"), 0);
    // The source now has one item, and the target must still list its three.
    EXPECT_EQ(param_get(to.p, "parameter_enum"), "lo mid hi");
}

TEST(ParamObject, DisplayFollowsTheType)
{
    // Whether a setting is shown for a type when nothing else interferes: a Blob still shows its
    // short name and initial value but no exponent, and a File shows the long name but not the
    // short one.
    struct Case {
        long type;
        const char *attr;
        long shown;
    } cases[] = {
        {PARAM_TYPE_FLOAT, "parameter_exponent", 1},
        {PARAM_TYPE_FLOAT, "parameter_mapping_index", 0},
        {PARAM_TYPE_FLOAT, "parameter_type", 1},
        {PARAM_TYPE_BLOB, "parameter_exponent", 0},
        {PARAM_TYPE_BLOB, "parameter_shortname", 1},
        {PARAM_TYPE_BLOB, "parameter_initial", 1},
        {PARAM_TYPE_FILE, "parameter_shortname", 0},
        {PARAM_TYPE_FILE, "parameter_longname", 1},
    };
    for (const auto &c : cases) {
        // This owner has no "valueof", so nothing there can hide a setting and the answer rests on
        // the type.
        ParamFixtureRecord r(c.type, 0, 127, PARAM_UNIT_NATIVE);
        ASSERT_NE(r.p, nullptr);
        EXPECT_EQ(param_object_display_enabled(r.p, gensym(c.attr)), c.shown) << c.type << " " << c.attr;
    }
    ParamFixtureRecord r(PARAM_TYPE_FLOAT, 0, 127, PARAM_UNIT_NATIVE);
    r.p->bogus = PARAM_BOGUS_ORPHANED;
    // The same setting of the same type was shown in the table above, so the 0 comes from the
    // orphan mark.
    EXPECT_EQ(param_object_display_enabled(r.p, gensym("parameter_exponent")), 0);
    ASSERT_EQ(param_set(r.p, "parameter_type_enable 0"), 0);
    // The mark is taken off again, so that the 0 for parameter_type below can only come from
    // type_enable being 0.
    r.p->bogus = 0;
    EXPECT_EQ(param_object_display_enabled(r.p, gensym("parameter_type")), 0);
}

TEST(ParamObject, AutomationClientsCountAndTheValuePassesWithoutThem)
{
    ParamFixtureRecord r(PARAM_TYPE_FLOAT, 0, 127, PARAM_UNIT_NATIVE);
    ASSERT_NE(r.p, nullptr);
    int marker = 0;
    // With no client the method hands back the very pointer it was given. The address of a local
    // serves as the value because no other result could equal it.
    EXPECT_EQ(object_method(r.p, gensym("param_automate"), &marker), &marker);
    object_method(r.p, gensym("parameter_autoclient_add"));
    EXPECT_EQ(r.p->autoclients, 1);
    object_method(r.p, gensym("parameter_autoclient_remove"));
    // One removal more than there were additions: the count stops at 0 instead of going to -1,
    // where a later addition would bring it only back to 0.
    object_method(r.p, gensym("parameter_autoclient_remove"));
    EXPECT_EQ(r.p->autoclients, 0);
    EXPECT_EQ(object_method(r.p, gensym("param_modulate"), &marker), &marker);
}

} // namespace

namespace {

// An owner with a "valueof" attribute carrying parameter settings of its own, and hidden "_parameter_..."
// companions, as a parameter-enabled box has them.
object *give_valueof(ParamTestOwner *owner, const char *const *names, size_t n)
{
    EXPECT_EQ(object_addattr_parse(owner, "valueof", csym_float64, 0, "0"), 0);
    object *valueof = object_attr_get(owner, gensym("valueof"));
    EXPECT_NE(valueof, nullptr);
    // Without a "valueof" the loop does not run and null goes back, which the callers catch with
    // ASSERT_NE.
    for (size_t i = 0; valueof && i < n; ++i) {
        // The attribute is an object too and carries the setting itself; its companion goes on the
        // owner under the same name with an underscore in front, so "parameter_steps" gets
        // "_parameter_steps".
        EXPECT_EQ(object_addattr_parse(valueof, names[i], csym_long, 0, "0"), 0) << names[i];
        const std::string hidden = std::string("_") + names[i];
        EXPECT_EQ(object_addattr_parse(owner, hidden.c_str(), csym_long, 0, "0"), 0) << hidden;
    }
    return valueof;
}

TEST(ParamObject, TheTypeDisablesTheSettingsItHasNoUseFor)
{
    // The order here is the order of the columns in Case and of want below; the three must be
    // changed together.
    const char *const names[] = {"parameter_exponent", "parameter_unitstyle", "parameter_enum_icons",
                                 "parameter_modrange"};
    ParamFixtureRecord r(PARAM_TYPE_FLOAT, 0, 127, PARAM_UNIT_NATIVE);
    ASSERT_NE(r.p, nullptr);
    object *valueof = give_valueof(r.owner, names, 4);
    ASSERT_NE(valueof, nullptr);
    struct Case {
        const char *type_set;
        // A 1 means disabled, the reverse of the tables that list what is shown.
        long exponent, unitstyle, icons, modrange;  // disabled?
    } cases[] = {
        {"parameter_type 2", 0, 1, 0, 1},
        {"parameter_type 3", 1, 1, 1, 1},
        {"parameter_type 0", 0, 0, 1, 1},
    };
    // The rows run on one record, so their order matters: the exponent is enabled for type 2,
    // disabled for 3 and enabled again for 0. This shows that a switch of type also clears the
    // disabled state and does not only set it.
    for (const Case &c : cases) {
        ASSERT_EQ(param_set(r.p, c.type_set), 0);
        const long want[] = {c.exponent, c.unitstyle, c.icons, c.modrange};
        for (int i = 0; i < 4; ++i) {
            const std::string hidden = std::string("_") + names[i];
            // Both places are checked, the hidden companion on the owner and the setting on
            // "valueof", because a type change has to keep the two alike. Comparing with 0 on each
            // side makes any nonzero answer count as disabled.
            EXPECT_EQ(object_attr_getdisabled(r.owner, gensym(hidden.c_str())) != 0, want[i] != 0)
                << c.type_set << " " << hidden;
            EXPECT_EQ(object_attr_getdisabled(valueof, gensym(names[i])) != 0, want[i] != 0)
                << c.type_set << " valueof " << names[i];
        }
    }
    // Absolute modulation enables the modulation range.
    ASSERT_EQ(param_set(r.p, "parameter_modmode 4"), 0);
    // The last row left the record at type 0, which has mode 4; under type 2 the mode would fall
    // back to 0 and the range would stay disabled.
    EXPECT_EQ(object_attr_getdisabled(r.owner, gensym("_parameter_modrange")), 0);
    EXPECT_EQ(object_attr_getdisabled(valueof, gensym("parameter_modrange")), 0);
}

TEST(ParamObject, SettingsTheValueofHidesAreNotShown)
{
    const char *const names[] = {"parameter_exponent", "parameter_steps"};
    ParamFixtureRecord r(PARAM_TYPE_FLOAT, 0, 127, PARAM_UNIT_NATIVE);
    ASSERT_NE(r.p, nullptr);
    object *valueof = give_valueof(r.owner, names, 2);
    ASSERT_NE(valueof, nullptr);
    EXPECT_EQ(param_object_get_valueof(r.p), valueof);
    // Shown before anything is set, so the 0 after the next step is the work of the "invisible"
    // flag.
    EXPECT_EQ(param_object_display_enabled(r.p, gensym("parameter_exponent")), 1);
    ASSERT_EQ(object_attr_addattr_parse(valueof, "parameter_exponent", "invisible", csym_long, 0, "1"), 0);
    EXPECT_EQ(param_object_display_enabled(r.p, gensym("parameter_exponent")), 0);
    // The flag belongs to one setting: its neighbour on the same "valueof" is still shown.
    EXPECT_EQ(param_object_display_enabled(r.p, gensym("parameter_steps")), 1);
    // This flag works the other way round: "invisible" hides with 1, "inspector" hides with 0.
    ASSERT_EQ(object_attr_addattr_parse(valueof, "parameter_steps", "inspector", csym_long, 0, "0"), 0);
    EXPECT_EQ(param_object_display_enabled(r.p, gensym("parameter_steps")), 0);
}

// The window asks a whole row at once: each name gets the answer it gets alone, whether the value attribute
// holds it or not, in any order, and an orphan's row is all off.
TEST(ParamObject, ARowOfSettingsIsAnsweredAsEachAlone)
{
    const char *const names[] = {"parameter_exponent", "parameter_steps", "parameter_units"};
    ParamFixtureRecord r(PARAM_TYPE_FLOAT, 0, 127, PARAM_UNIT_NATIVE);
    ASSERT_NE(r.p, nullptr);
    object *valueof = give_valueof(r.owner, names, 3);
    ASSERT_NE(valueof, nullptr);
    ASSERT_EQ(object_attr_addattr_parse(valueof, "parameter_exponent", "invisible", csym_long, 0, "1"), 0);
    ASSERT_EQ(object_attr_addattr_parse(valueof, "parameter_units", "disabled", csym_long, 0, "1"), 0);
    // Needed for the parameter_type entry of the table, which would be shown if the type could be
    // changed.
    ASSERT_EQ(param_set(r.p, "parameter_type_enable 0"), 0);
    // Settings with and without an entry on "valueof" are mixed, and so are shown and hidden ones,
    // so an answer written to the wrong place in the row is noticed. The type of shown matches the
    // char array that the call fills.
    struct Case {
        const char *attr;
        char shown;
    } cases[] = {
        {"parameter_longname", 1},       // not held by the value attribute
        {"parameter_exponent", 0},       // held, invisible
        {"parameter_mapping_index", 0},  // never shown
        {"parameter_steps", 1},          // held, nothing set
        {"parameter_type", 0},           // its type cannot be changed
        {"parameter_units", 0},          // held, disabled
        {"parameter_modrange", 1},
    };
    const size_t n = sizeof cases / sizeof *cases;
    std::vector<symbol *> row;
    for (const Case &c : cases)
        row.push_back(gensym(c.attr));
    for (int reversed = 0; reversed < 2; ++reversed) {
        // Filled with 7, which is neither answer, so an entry the call leaves unwritten fails the
        // comparison.
        std::vector<char> on(n, 7);
        param_object_display_enabled_n(r.p, (long)n, row.data(), on.data());
        for (size_t i = 0; i < n; ++i) {
            // In the second pass the row is reversed while cases is not: with seven entries,
            // row[0] is then parameter_modrange, which is cases[6].
            EXPECT_EQ(on[i], cases[reversed ? n - 1 - i : i].shown) << row[i]->s_name;
            EXPECT_EQ(param_object_display_enabled(r.p, row[i]), on[i]) << row[i]->s_name;
        }
        // Reversing at the end of both passes also brings the row back to its first order for the
        // orphan check.
        std::reverse(row.begin(), row.end());
    }
    r.p->bogus = PARAM_BOGUS_ORPHANED;
    std::vector<char> on(n, 7);
    param_object_display_enabled_n(r.p, (long)n, row.data(), on.data());
    // Counting zeros tells an entry switched off from one left at 7, also for parameter_longname,
    // which was shown before.
    EXPECT_EQ(std::count(on.begin(), on.end(), 0), (long)n);
    r.p->bogus = 0;
}

} // namespace
