// The hub's save and restore with dial boxes and the test host: the restore protocol (settings land only at
// the end, automated values are not written back to the host, a cancelled restore applies nothing, the first
// restore starts from the initial values), the blob with its rounding of whole-number parameters, values
// dictionaries and their JSON form, back to default, the reserved names, and the "parameters" dictionary of a
// saved patcher handed back once per box path when the patcher is read again, the bytes a save writes, and the
// hub a save leaves (as its own gather would, whatever changed since the save before).
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"
#include "params/param_box_helper.h"

#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/classreg.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace param_hub_save_test {
namespace {

// Reads the dial's own field through the record's owner, so a test sees what reached the object
// itself and not the record's copy in automation.value. The cast holds only for records whose
// owner is a HubDial.
double value_of(t_param_object *r)
{
    return ((HubDial *)r->owner)->value;
}

/* The dial's value changed as the dial's own would: set, then told to its record. */
void set_value(t_param_object *r, double v)
{
    ((HubDial *)r->owner)->value = v;
    // The notice carries no value, its last argument being null, so the dial's field must already
    // hold the new value when it goes out.
    object_notify(r->owner, gensym("modified"), nullptr);
}

} // namespace

// The dials start at 1 and 2 and the restore sets only "a", to 7. Reading "a" before and after the
// end shows when the value lands, and "b" shows that a record left out of the restore is not
// reset.
TEST(ParamHubSave, SettingsInsideARestoreLandOnlyAtItsEndAndAreNotWrittenBackToTheHost)
{
    HostPatcher host(64);
    ASSERT_NE(host.p, nullptr);
    t_param_object *a = set_dial(host.p, "a", {"parameter_range 0 10"});
    t_param_object *b = set_dial(host.p, "b", {"parameter_range 0 10"});
    ASSERT_TRUE(a && b);
    t_param_hub *hub = gathered_hub(host.p);
    // The hub is addressed by index below, and a record outside the list has the index -1, so the
    // gather must have given "a" a place first.
    ASSERT_GE(a->index, 0);
    set_value(a, 1);
    set_value(b, 2);
    // Counted after both dials were set, so that whatever those sets sent to the host is already
    // in the number and the later comparison covers the restore alone.
    const size_t written = host.written().size();

    param_hub_beginrestore(hub);
    ASSERT_EQ(param_hub_setautomationvalue(hub, a->index, 7, 0, 0, 0), 0);
    EXPECT_DOUBLE_EQ(value_of(a), 1) << "nothing lands before the end";
    param_hub_endrestore(hub);
    EXPECT_DOUBLE_EQ(value_of(a), 7);
    EXPECT_DOUBLE_EQ(value_of(b), 2) << "a record the restore did not set keeps its value";
    EXPECT_DOUBLE_EQ(a->automation.value, 7);
    EXPECT_EQ(host.written().size(), written) << "the host's own values are not sent back to it";
    // A null restore_table is how these tests tell that no restore is open. The applying_table
    // must be gone as well once the values have landed.
    EXPECT_EQ(hub->restore_table, nullptr);
    EXPECT_EQ(hub->applying_table, nullptr);
}

// One dial is followed through the ways a restore can finish. It starts at 3, a cancelled 9 leaves
// it at 3, an end without a begin changes nothing, a completed restore gives 5, and a begin inside
// a begin gives 6.
TEST(ParamHubSave, ACancelledRestoreAppliesNothingAndTheNextOneStartsAfresh)
{
    HostPatcher host(64);
    t_param_object *a = set_dial(host.p, "a", {"parameter_range 0 10"});
    ASSERT_NE(a, nullptr);
    t_param_hub *hub = gathered_hub(host.p);
    set_value(a, 3);
    param_hub_beginrestore(hub);
    param_hub_setautomationvalue(hub, a->index, 9, 0, 0, 0);
    // This is the cancelling end. It closes the restore, so restore_table is null again, but drops
    // the gathered 9 instead of applying it; param_hub_endrestorepreset further down is the one
    // that applies.
    param_hub_endrestorepreset_invalid(hub);
    EXPECT_EQ(hub->restore_table, nullptr);
    EXPECT_DOUBLE_EQ(value_of(a), 3);
    // An end without a begin does nothing.
    param_hub_endrestore(hub);
    EXPECT_DOUBLE_EQ(value_of(a), 3);
    param_hub_beginrestore(hub);
    param_hub_setautomationvalue(hub, a->index, 5, 0, 0, 0);
    param_hub_endrestorepreset(hub);
    EXPECT_DOUBLE_EQ(value_of(a), 5);
    // A nested begin starts over: what the first one gathered is dropped.
    param_hub_beginrestore(hub);
    param_hub_setautomationvalue(hub, a->index, 9, 0, 0, 0);
    // The second begin replaces the first without an end in between, and a single end is then
    // enough to close the restore.
    param_hub_beginrestore(hub);
    param_hub_setautomationvalue(hub, a->index, 6, 0, 0, 0);
    param_hub_endrestore(hub);
    EXPECT_DOUBLE_EQ(value_of(a), 6);
    EXPECT_EQ(hub->restore_table, nullptr);
}

TEST(ParamHubSave, TheFirstRestoreStartsAStoredValueFromItsInitialValueLaterOnesFromTheCurrent)
{
    HostPatcher host(64);
    // The initial value counts only with parameter_initial_enable on. With parameter_invisible 1
    // the dial's value is one the hub stores, not one the host automates.
    t_param_object *s = set_dial(host.p, "s", {"parameter_range 0 10", "parameter_invisible 1",
                                           "parameter_initial_enable 1", "parameter_initial 4"});
    ASSERT_NE(s, nullptr);
    t_param_hub *hub = gathered_hub(host.p);
    set_value(s, 9);
    // The two steps run on the same hub, so their order matters. The first restore finds 9 and
    // leaves the initial 4; the second finds 6 and leaves 6, because the initial value is used
    // only once per hub.
    struct Step {
        double before, after;
    } steps[] = {{9, 4}, {6, 6}};
    for (const Step &st : steps) {
        // The value has to be set before the begin, since from the second restore on the current
        // value is what the restore starts from.
        set_value(s, st.before);
        param_hub_beginrestore(hub);
        param_hub_endrestore(hub);   // a restore that sets nothing re-applies what it started from
        EXPECT_DOUBLE_EQ(value_of(s), st.after) << "from " << st.before;
    }
}

// The same numbers go to a whole-number dial (parameter_type 1) and a plain one. 2.5 becomes 3 and
// -2.5 becomes -3 in the first, while the second keeps its fraction. The range reaches below zero
// so that the negative half is not clipped.
TEST(ParamHubSave, ABlobRoundsWholeNumberParametersHalfAwayFromZero)
{
    HostPatcher host(64);
    t_param_object *i = set_dial(host.p, "i", {"parameter_type 1", "parameter_range -10 10", "parameter_invisible 1"});
    t_param_object *f = set_dial(host.p, "f", {"parameter_range -10 10", "parameter_invisible 1"});
    ASSERT_TRUE(i && f);
    t_param_hub *hub = gathered_hub(host.p);
    struct Case {
        const char *json;
        double want_i, want_f;
    } cases[] = {
        {"{\"i\" : [2.5], \"f\" : [2.5]}", 3, 2.5},
        {"{\"i\" : [-2.5], \"f\" : [-2.5]}", -3, -2.5},
        {"{\"i\" : [2.49], \"f\" : [0.25]}", 2, 0.25},
        {"{\"i\" : [7]}", 7, 0.25},   // a record the blob does not name keeps its value
    };
    // The cases share the two dials and build on each other: the last blob names only "i", so the
    // 0.25 expected of "f" is what the third case left there.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // The blob is passed as bytes with a length that leaves out the closing zero. Outside a
        // restore it applies at once, so the values can be read straight after the call.
        ASSERT_EQ(param_hub_setblob(hub, (void *)c.json, (long)std::strlen(c.json)), 0);
        EXPECT_DOUBLE_EQ(value_of(i), c.want_i);
        EXPECT_DOUBLE_EQ(value_of(f), c.want_f);
    }
    // Inside a restore the blob lands at the end, and "getblob" answers the blob that was set.
    param_hub_beginrestore(hub);
    // 1.5 is chosen to show both rules together: the dial stays at the 7 of the last case while
    // the restore is open, then takes 2 at the end, the half rounded away from zero.
    const char *late = "{\"i\" : [1.5]}";
    param_hub_setblob(hub, (void *)late, (long)std::strlen(late));
    EXPECT_DOUBLE_EQ(value_of(i), 7);
    void *block = nullptr;
    long length = 0;
    ASSERT_EQ(param_hub_getblob(hub, &block, &length), 0);
    // The text is built from the pointer and the length together, so nothing here relies on a
    // closing zero in the block.
    EXPECT_EQ(std::string((const char *)block, (size_t)length), late);
    param_hub_endrestore(hub);
    EXPECT_DOUBLE_EQ(value_of(i), 2);
    // A null place for the block is refused with -1, even though the length pointer is valid.
    EXPECT_EQ(param_hub_getblob(hub, nullptr, &length), -1);
}

// Two dials differ only in parameter_invisible: "s" is stored by the hub and so travels in the
// blob, "a" is automated and must not appear in it. Setting the blob later therefore brings back
// 42 for "s" and leaves the 17 of "a" alone.
TEST(ParamHubSave, TheBlobCarriesTheStoredValuesThroughARestore)
{
    HostPatcher host(64);
    t_param_object *s = set_dial(host.p, "s", {"parameter_range 0 100", "parameter_invisible 1"});
    t_param_object *a = set_dial(host.p, "a", {"parameter_range 0 100"});
    ASSERT_TRUE(s && a);
    t_param_hub *hub = gathered_hub(host.p);
    set_value(s, 42);
    set_value(a, 17);
    void *block = nullptr;
    long length = 0;
    ASSERT_EQ(param_hub_getblob(hub, &block, &length), 0);
    // The text is copied out before the hub is used again, so the setblob at the end does not
    // depend on the block that getblob handed over.
    const std::string blob((const char *)block, (size_t)length);
    EXPECT_NE(blob.find("\"s\""), std::string::npos) << blob;
    EXPECT_EQ(blob.find("\"a\""), std::string::npos) << "an automated value is the host's, not the blob's: " << blob;
    // Moved away from 42 so that the two calls below can be told apart: blobtest must keep this 1,
    // and only the blob saved earlier may bring 42 back.
    set_value(s, 1);
    param_hub_blobtest(hub);
    EXPECT_DOUBLE_EQ(value_of(s), 1) << "blobtest takes the current blob and sets it again";
    ASSERT_EQ(param_hub_setblob(hub, (void *)blob.data(), (long)blob.size()), 0);
    EXPECT_DOUBLE_EQ(value_of(s), 42);
    EXPECT_DOUBLE_EQ(value_of(a), 17);
}

// The same two values are saved twice, as a dictionary and as JSON text, and each form is restored
// by itself. The automated "a" and the stored "s" go in by different ways, the latter inside the
// entry "blob", so both dials are checked each time.
TEST(ParamHubSave, AValuesDictionaryAndItsJsonBringTheValuesBack)
{
    HubPatcher hp;
    t_param_object *a = set_dial(hp.p, "a", {"parameter_range 0 10"});
    t_param_object *s = set_dial(hp.p, "s", {"parameter_range 0 10", "parameter_invisible 1"});
    ASSERT_TRUE(a && s);
    t_param_hub *hub = gathered_hub(hp.p);
    set_value(a, 3);
    set_value(s, 8);
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(param_hub_appendtodictionary_value(hub, d), 0);
    char *json = nullptr;
    ASSERT_EQ(param_hub_saveparamstojson(hub, &json), 0);
    ASSERT_NE(json, nullptr);
    EXPECT_NE(std::string(json).find("\"blob\""), std::string::npos) << json;
    // The pointer starts out holding the earlier text. A save into it is refused, so a text the
    // caller still has to free is not overwritten.
    char *again = json;
    EXPECT_EQ(param_hub_saveparamstojson(hub, &again), -1) << "the text pointer must be null";

    // Both dials are zeroed before each restore; otherwise the 3 and 8 expected after it could
    // simply be the values that were there already.
    set_value(a, 0);
    set_value(s, 0);
    ASSERT_EQ(param_hub_restorefromdictionary_value(hub, d), 0);
    EXPECT_DOUBLE_EQ(value_of(a), 3);
    EXPECT_DOUBLE_EQ(value_of(s), 8);
    set_value(a, 0);
    set_value(s, 0);
    ASSERT_EQ(param_hub_restoreparamsfromjson(hub, json), 0);
    EXPECT_DOUBLE_EQ(value_of(a), 3);
    EXPECT_DOUBLE_EQ(value_of(s), 8);

    t_dictionary *empty = dictionary_new();
    // The calls are made while this table is being filled, in the order written, so every refused
    // restore has already run when the loop reads the results. The check of "a" after the loop
    // therefore covers all of them at once.
    struct Refused {
        const char *what;
        long got;
    } refused[] = {
        {"text that is no dictionary", param_hub_restoreparamsfromjson(hub, "[1, 2]")},
        {"text that does not parse", param_hub_restoreparamsfromjson(hub, "{\"a\" : ")},
        {"a null text", param_hub_restoreparamsfromjson(hub, nullptr)},
        {"a null dictionary", param_hub_restoreparamsfromdictionary(hub, nullptr)},
        {"a dictionary without values", param_hub_restorefromdictionary_value(hub, empty)},
        {"a null hub", param_hub_saveparamstodictionary(nullptr, d)},
    };
    for (const Refused &r : refused)
        EXPECT_EQ(r.got, -1) << r.what;
    EXPECT_DOUBLE_EQ(value_of(a), 3) << "a refused restore changes nothing";
    object_free(empty);
    // The JSON text belongs to the caller and is released as a plain memory block, whereas the
    // dictionaries are objects and go through object_free.
    sysmem_freeptr(json);
    object_free(d);
}

// A values dictionary uses "blob" and "fileref" as keys of its own, so a parameter with such a
// name would collide with them. Each gets "[1]" appended, and the stored dial "s" makes sure that
// a real blob lies beside them in the same dictionary.
TEST(ParamHubSave, ParametersNamedLikeTheReservedKeysTakeAnotherNameAndKeepTheirValues)
{
    HubPatcher hp;
    t_param_object *b = set_dial(hp.p, "blob", {"parameter_range 0 10"});
    t_param_object *f = set_dial(hp.p, "fileref", {"parameter_range 0 10"});
    t_param_object *s = set_dial(hp.p, "s", {"parameter_range 0 10", "parameter_invisible 1"});
    ASSERT_TRUE(b && f && s);
    EXPECT_STREQ(b->longname->s_name, "blob[1]");
    EXPECT_STREQ(f->longname->s_name, "fileref[1]");
    t_param_hub *hub = gathered_hub(hp.p);
    set_value(b, 6);
    set_value(f, 7);
    set_value(s, 5);
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(param_hub_saveparamstodictionary(hub, d), 0);
    set_value(b, 0);
    set_value(f, 0);
    set_value(s, 0);
    ASSERT_EQ(param_hub_restoreparamsfromdictionary(hub, d), 0);
    EXPECT_DOUBLE_EQ(value_of(b), 6);
    EXPECT_DOUBLE_EQ(value_of(f), 7);
    EXPECT_DOUBLE_EQ(value_of(s), 5) << "the blob beside them still restores";
    object_free(d);
}

// Both dials have an initial value of 2 and stand at 9, and only parameter_initial_enable differs.
// "on" goes back to 2, "off" stays at 9.
TEST(ParamHubSave, BackToDefaultSetsEveryRecordWithAnInitialValue)
{
    HubPatcher hp;
    t_param_object *on = set_dial(hp.p, "on", {"parameter_range 0 10", "parameter_initial_enable 1", "parameter_initial 2"});
    t_param_object *off = set_dial(hp.p, "off", {"parameter_range 0 10", "parameter_initial 2"});
    ASSERT_TRUE(on && off);
    t_param_hub *hub = gathered_hub(hp.p);
    set_value(on, 9);
    set_value(off, 9);
    param_hub_backtodefault(hub);
    EXPECT_DOUBLE_EQ(value_of(on), 2);
    EXPECT_DOUBLE_EQ(value_of(off), 9) << "without parameter_initial_enable the value stays";
}

// An entry is keyed by the path of the dial's box and holds long name, short name and order;
// overrides sit apart under "parameter_overrides". The test checks what is written, passes it
// through text, gives it back to the hub and then takes each entry out as a newly read box would.
TEST(ParamHubSave, TheParametersDictionaryKeepsNamesOrderAndOverridesByBoxPathAndHandsEachOutOnce)
{
    HubPatcher hp;
    t_jbox *one = named_dial(hp.p, "Cutoff");
    t_jbox *two = named_dial(hp.p, "Resonance");
    ASSERT_TRUE(one && two);
    t_param_object *r1 = record_of(one), *r2 = record_of(two);
    ASSERT_EQ(hub_param_set(r1, "parameter_shortname Cut"), 0);
    ASSERT_EQ(hub_param_set(r1, "parameter_order 3"), 0);
    ASSERT_EQ(hub_param_set(r2, "parameter_order 1"), 0);
    // The dictionary is put straight into the record, which keeps it from here on; the test does
    // not free it.
    r1->overrides = dictionary_new();
    dictionary_appendlong(r1->overrides, gensym("parameter_unitstyle"), 3);
    t_param_hub *hub = hub_of(hp.p);
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(param_hub_appendtodictionary_patcher(hub, d), 0);
    object *params = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("parameters"), &params), 0);
    struct Entry {
        t_jbox *box;
        const char *longname, *shortname;
        long order;
    } entries[] = {{one, "Cutoff", "Cut", 3}, {two, "Resonance", "Resonance", 1}};
    // "Resonance" was given no short name, so its entry repeats the long one, while "Cutoff" shows
    // a short name that was set.
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.longname);
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(dictionary_getatoms((t_dictionary *)params, jbox_get_boxpath(e.box), &ac, &av), 0);
        ASSERT_EQ(ac, 3);
        EXPECT_STREQ(atom_getsym(av)->s_name, e.longname);
        EXPECT_STREQ(atom_getsym(av + 1)->s_name, e.shortname);
        EXPECT_EQ(atom_getlong(av + 2), e.order);
    }
    EXPECT_TRUE(dictionary_hasentry((t_dictionary *)params, gensym("parameter_overrides")));
    EXPECT_FALSE(dictionary_hasentry((t_dictionary *)params, gensym("parameterbanks"))) << "banks are a device's";

    // Read back from the saved text (where names are texts, not symbols): each path's entry and overrides once.
    t_handle text = nullptr;
    ASSERT_EQ(dictionary_serializeblob(d, &text), 0);
    object_free(d);
    d = dictionary_fromjson(*text);
    sysmem_freehandle(text);
    ASSERT_NE(d, nullptr);
    params = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("parameters"), &params), 0);
    // The dictionary passed in is part of d, which is freed on the next line, while the entries
    // are asked for afterwards. The hub must therefore keep a copy of its own.
    param_hub_restorefromdictionary_patcher(hub, (t_dictionary *)params);
    object_free(d);
    t_dictionary *over = nullptr;
    // Taking an entry removes it from the hub's copy and passes both results to the caller, which
    // is why the atoms and the overrides are each freed below.
    t_atomarray *got = param_hub_get_cachedvals_for_boxpath(hub, jbox_get_boxpath(one), &over);
    ASSERT_NE(got, nullptr);
    long gc = 0;
    atom *gv = nullptr;
    // The atoms are read in place inside the array, so gv may be used only until got is freed.
    atomarray_getatoms(got, &gc, &gv);
    ASSERT_EQ(gc, 3);
    ASSERT_TRUE(gv[0].a_type == A_SYM && gv[1].a_type == A_SYM) << "names are handed out as symbols";
    EXPECT_STREQ(gv[0].a_w.w_sym->s_name, "Cutoff");
    EXPECT_STREQ(gv[1].a_w.w_sym->s_name, "Cut");
    EXPECT_EQ(atom_getlong(gv + 2), 3);
    ASSERT_NE(over, nullptr);
    t_atom_long style = 0;
    EXPECT_EQ(dictionary_getlong(over, gensym("parameter_unitstyle"), &style), 0);
    EXPECT_EQ(style, 3);
    object_free(got);
    object_free(over);
    // Cleared first, so that the second request can be seen to leave it null instead of showing
    // the pointer freed just above.
    over = nullptr;
    EXPECT_EQ(param_hub_get_cachedvals_for_boxpath(hub, jbox_get_boxpath(one), &over), nullptr);
    EXPECT_EQ(over, nullptr);
    // A null place for the overrides is accepted. This was the last entry left, so taking it also
    // ends the hub's copy.
    got = param_hub_get_cachedvals_for_boxpath(hub, jbox_get_boxpath(two), nullptr);
    ASSERT_NE(got, nullptr);
    atomarray_getatoms(got, &gc, &gv);
    ASSERT_EQ(gc, 3);
    EXPECT_EQ(atom_getsym(gv), gensym("Resonance"));
    EXPECT_EQ(atom_getsym(gv + 1), gensym("Resonance"));
    EXPECT_EQ(atom_getlong(gv + 2), 1);
    object_free(got);
    EXPECT_EQ(hub->cached_parameters, nullptr) << "the copy goes once every entry was taken";

    // A patcher without dials: the save still succeeds, but it leaves the key out instead of
    // writing an empty dictionary.
    HubPatcher empty;
    t_dictionary *none = dictionary_new();
    ASSERT_EQ(param_hub_appendtodictionary_patcher(hub_of(empty.p, true), none), 0);
    EXPECT_FALSE(dictionary_hasentry(none, gensym("parameters"))) << "no records, no key";
    object_free(none);
}

} // namespace param_hub_save_test

namespace param_hub_save_test {
namespace {

/* The patcher's "parameters" as the save writes them, as JSON text. */
std::string saved_text(t_param_hub *hub)
{
    t_dictionary *d = dictionary_new();
    // A save also gathers, so calling this helper can change the order of the hub's list and the
    // indexes of its records. Some tests call it for that effect alone and drop the text.
    EXPECT_EQ(param_hub_appendtodictionary_patcher(hub, d), 0);
    t_handle h = nullptr;
    EXPECT_EQ(dictionary_serializeblob(d, &h), 0);
    // The handle's size may exceed the length of the text, so the string stops at the first zero,
    // with the size as the limit of the search.
    std::string s = h ? std::string(*h, strnlen(*h, sysmem_handlesize(h))) : std::string();
    if (h)
        sysmem_freehandle(h);
    object_free(d);
    return s;
}

} // namespace

// The bytes written for a patcher of ordered parameters with an override, and for a device's with banks, and
// the list the save's gather leaves: again in order after an order changed between two saves.
TEST(ParamHubSave, TheSavedParametersKeepTheirBytesAndTheSavesGatherKeepsTheListInOrder)
{
    // The dials are made in the order c, a, b, which gives them the boxes obj-1, obj-2 and obj-3.
    // Creation order thus differs from the order expected in the list, and a save that followed it
    // would show.
    HubPatcher hp;
    t_param_object *c = set_dial(hp.p, "c", {"parameter_order 2"});
    t_param_object *a = set_dial(hp.p, "a", {"parameter_order 1", "parameter_shortname A"});
    t_param_object *b = set_dial(hp.p, "b", {"parameter_order 1"});
    ASSERT_TRUE(a && b && c);
    a->overrides = dictionary_new();
    dictionary_appendlong(a->overrides, gensym("parameter_unitstyle"), 3);
    t_param_hub *hub = hub_of(hp.p);
    ASSERT_NE(hub, nullptr);
    const std::string first = saved_text(hub);
    // "a" and "b" share the order 1 and are placed by name, then "c" follows with 2. The override
    // of "a" is written after the entries, under the same box path.
    EXPECT_EQ(first, "{\n\t\"parameters\" : \t{\n"
                     "\t\t\"obj-2\" : [ \"a\", \"A\", 1 ],\n"
                     "\t\t\"obj-3\" : [ \"b\", \"b\", 1 ],\n"
                     "\t\t\"obj-1\" : [ \"c\", \"c\", 2 ],\n"
                     "\t\t\"parameter_overrides\" : \t\t{\n\t\t\t\"obj-2\" : \t\t\t{\n"
                     "\t\t\t\t\"parameter_unitstyle\" : 3\n\t\t\t}\n\n\t\t}\n\n\t}\n\n}\n");
    EXPECT_EQ(list_names(hub), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list_indexes(hub), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(saved_text(hub), first) << "a second save writes the same";
    // The new orders are c 0, b 1 and a 3, which turns the list around. The indexes are still 0,
    // 1, 2 by position, so each of the moved records has been numbered anew.
    ASSERT_EQ(hub_param_set(c, "parameter_order 0"), 0);
    ASSERT_EQ(hub_param_set(a, "parameter_order 3"), 0);
    saved_text(hub);
    EXPECT_EQ(list_names(hub), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(list_indexes(hub), (std::vector<long>{0, 1, 2}));

    HostPatcher host(16);
    ASSERT_NE(host.p, nullptr);
    // "y" is made first but has the mapping index 2, and "x" has 1, so the bank must read x, y
    // whatever the order of creation. The bank has eight places and the unused ones are written as
    // "-".
    set_dial(host.p, "y", {"parameter_mapping_index 2", "parameter_order 1"});
    t_param_object *x = set_dial(host.p, "x", {"parameter_mapping_index 1"});
    ASSERT_NE(x, nullptr);
    x->overrides = dictionary_new();
    dictionary_appendsym(x->overrides, gensym("parameter_units"), gensym("Hz"));
    t_param_hub *dev = gathered_hub(host.p);
    EXPECT_EQ(saved_text(dev), "{\n\t\"parameters\" : \t{\n"
                              "\t\t\"obj-2\" : [ \"x\", \"x\", 0 ],\n"
                              "\t\t\"obj-1\" : [ \"y\", \"y\", 1 ],\n"
                              "\t\t\"parameterbanks\" : \t\t{\n\t\t\t\"0\" : \t\t\t{\n"
                              "\t\t\t\t\"index\" : 0,\n\t\t\t\t\"name\" : \"\",\n"
                              "\t\t\t\t\"parameters\" : [ \"x\", \"y\", \"-\", \"-\", \"-\", \"-\", \"-\", \"-\" ]\n"
                              "\t\t\t}\n\n\t\t}\n,\n"
                              "\t\t\"parameter_overrides\" : \t\t{\n\t\t\t\"obj-2\" : \t\t\t{\n"
                              "\t\t\t\t\"parameter_units\" : \"Hz\"\n\t\t\t}\n\n\t\t}\n\n\t}\n\n}\n");
}

} // namespace param_hub_save_test

namespace param_hub_save_test {

// The bytes of a save whose records come in every kind the order of the file knows: listed ones of equal and
// different orders (written by host index), hidden ones (no index: after them, by name), and names that sort
// apart from their orders. The text was written by the save before its records were placed by index without
// a sort: any change to the order or the bytes fails here.
TEST(ParamHubSave, TheSavedParametersOfListedAndHiddenRecordsKeepTheirBytes)
{
    HubPatcher hp;
    // The position in this table fixes the box path, from obj-1 for "m" to obj-8 for "c". Orders,
    // names and creation order all disagree, so a wrong sorting rule changes the text.
    struct Dial {
        const char *name;
        std::vector<const char *> settings;
    } dials[] = {
        {"m", {"parameter_order 2"}},
        {"k", {"parameter_order 0", "parameter_invisible 2"}},
        {"d", {"parameter_order 1", "parameter_shortname D"}},
        {"zz", {"parameter_order 1", "parameter_invisible 2"}},
        {"b", {"parameter_order 1"}},
        {"q", {"parameter_order 0", "parameter_invisible 1"}},
        {"aa", {"parameter_order 3", "parameter_invisible 2"}},
        {"c", {"parameter_order 0"}},
    };
    std::vector<t_param_object *> records;
    for (const Dial &d : dials) {
        records.push_back(set_dial(hp.p, d.name, d.settings));
        ASSERT_NE(records.back(), nullptr) << d.name;
    }
    t_param_hub *hub = gathered_hub(hp.p);
    ASSERT_NE(hub, nullptr);
    const std::string first = saved_text(hub);
    // The listed records come first: c with order 0, b and d with 1 in name order, then m with 2.
    // The hidden ones follow as aa, k, q, zz, by name alone: "aa" leads although its order is 3
    // and that of "k" is 0.
    EXPECT_EQ(first, "{\n\t\"parameters\" : \t{\n"
                     "\t\t\"obj-8\" : [ \"c\", \"c\", 0 ],\n"
                     "\t\t\"obj-5\" : [ \"b\", \"b\", 1 ],\n"
                     "\t\t\"obj-3\" : [ \"d\", \"D\", 1 ],\n"
                     "\t\t\"obj-1\" : [ \"m\", \"m\", 2 ],\n"
                     "\t\t\"obj-7\" : [ \"aa\", \"aa\", 3 ],\n"
                     "\t\t\"obj-2\" : [ \"k\", \"k\", 0 ],\n"
                     "\t\t\"obj-6\" : [ \"q\", \"q\", 0 ],\n"
                     "\t\t\"obj-4\" : [ \"zz\", \"zz\", 1 ]\n"
                     "\t}\n\n}\n");
    EXPECT_EQ(saved_text(hub), first) << "a second save writes the same";

    // Indexes as a list not gathered again may hold them (two alike, one past the count): by index, then by
    // name, all the same.
    records[0]->index = 0;    // "m", beside "c"
    // Only four records are listed, so 40 lies far beyond the count, and a save that used the
    // index as a position without checking it would write outside its table.
    records[2]->index = 40;   // "d"
    // The text follows the indexes as the records hold them: c and m both have 0 and go by name, b
    // has 1, and d with 40 comes last of the listed ones. The hidden records are not affected.
    EXPECT_EQ(saved_text(hub), "{\n\t\"parameters\" : \t{\n"
                                "\t\t\"obj-8\" : [ \"c\", \"c\", 0 ],\n"
                                "\t\t\"obj-1\" : [ \"m\", \"m\", 2 ],\n"
                                "\t\t\"obj-5\" : [ \"b\", \"b\", 1 ],\n"
                                "\t\t\"obj-3\" : [ \"d\", \"D\", 1 ],\n"
                                "\t\t\"obj-7\" : [ \"aa\", \"aa\", 3 ],\n"
                                "\t\t\"obj-2\" : [ \"k\", \"k\", 0 ],\n"
                                "\t\t\"obj-6\" : [ \"q\", \"q\", 0 ],\n"
                                "\t\t\"obj-4\" : [ \"zz\", \"zz\", 1 ]\n"
                                "\t}\n\n}\n");
}

} // namespace param_hub_save_test

namespace param_hub_save_test {

// A load's entries of many box paths: each path's own atoms once, in any order of asking; a path asked again,
// or never saved, gets nothing; the copy goes when the last one is taken.
TEST(ParamHubSave, ManyLoadedEntriesAreEachHandedOutOnceToTheirOwnPath)
{
    HubPatcher hp;
    t_param_hub *hub = hub_of(hp.p, true);
    ASSERT_NE(hub, nullptr);
    const long n = 300;
    t_dictionary *params = dictionary_new();
    char key[32], name[32];
    for (long i = 0; i < n; ++i) {
        std::snprintf(key, sizeof key, "obj-%ld", i + 1);
        std::snprintf(name, sizeof name, "dial %ld", i);
        atom a[3];
        atom_setsym(a, gensym(name));
        // Every third entry shares the short name "short" and the others repeat their long name,
        // so an entry given to the wrong path shows in at least one of the three atoms.
        atom_setsym(a + 1, gensym(i % 3 ? name : "short"));
        atom_setlong(a + 2, i % 7);
        ASSERT_EQ(dictionary_appendatoms(params, gensym(key), 3, a), 0);
    }
    param_hub_restorefromdictionary_patcher(hub, params);
    // Freed before anything is asked for, so whatever the hub hands out below comes from its own
    // copy.
    object_free(params);
    // The keys run from obj-1 to obj-300, so obj-0 is a well-formed path that has no entry.
    EXPECT_EQ(param_hub_get_cachedvals_for_boxpath(hub, gensym("obj-0"), nullptr), nullptr) << "never saved";
    // Asked from both ends inwards, so that entries are taken out of the middle of their runs of slots.
    for (long k = 0; k < n; ++k) {
        // Even steps count up from the start and odd ones down from the end: 0, 299, 1, 298 and so
        // on, until the last step, 299, takes entry 150. Each entry is asked for exactly once.
        const long i = k % 2 ? n - 1 - k / 2 : k / 2;
        std::snprintf(key, sizeof key, "obj-%ld", i + 1);
        std::snprintf(name, sizeof name, "dial %ld", i);
        SCOPED_TRACE(key);
        t_atomarray *got = param_hub_get_cachedvals_for_boxpath(hub, gensym(key), nullptr);
        ASSERT_NE(got, nullptr);
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(got, &ac, &av);
        ASSERT_EQ(ac, 3);
        EXPECT_EQ(atom_getsym(av), gensym(name));
        EXPECT_EQ(atom_getsym(av + 1), gensym(i % 3 ? name : "short"));
        EXPECT_EQ(atom_getlong(av + 2), i % 7);
        object_free(got);
        EXPECT_EQ(param_hub_get_cachedvals_for_boxpath(hub, gensym(key), nullptr), nullptr) << "handed out once";
        if (k + 1 < n) {
            // The copy has to outlast every entry but the last; if it were dropped early, the
            // paths still to be asked for would get nothing.
            ASSERT_NE(hub->cached_paths, nullptr) << "entries are left";
        }
    }
    EXPECT_EQ(hub->cached_paths, nullptr) << "the copy goes with the last entry";
}

} // namespace param_hub_save_test

namespace param_hub_save_test {
namespace {

/* A remote as the hub keeps one: the index it was last given. */
struct SaveRemote {
    // The object header has to come first, because the same pointer is used both as a SaveRemote
    // and as a plain object.
    object ob;
    long index;
};

// Made at the first call of new_remote and kept, so that the class is registered only once.
plixclass *s_remote;

// Called by the hub's gather through the "index" message, with a plain number as argument, and
// keeps the last one given.
void remote_index(SaveRemote *x, long index)
{
    x->index = index;
}

SaveRemote *new_remote()
{
    if (!s_remote) {
        s_remote = class_new("hubsave_remote", nullptr, nullptr, (long)sizeof(SaveRemote), nullptr, 0);
        if (!s_remote)
            return nullptr;
        class_addmethod(s_remote, PLIX_METHOD(remote_index), "index", A_CANT, 0);
        class_register(gensym("nobox"), s_remote);
    }
    auto *r = (SaveRemote *)object_alloc(s_remote);
    // -1 stands for no index given yet, so the 0 checked later can only have come from the hub.
    if (r)
        r->index = -1;
    return r;
}

/* Everything a gather and the swap after it leave in the hub. */
struct HubState {
    // The list, indexes and positions run in parallel, one place per record in list order. Records
    // are held as pointers and not as copies.
    std::vector<t_param_object *> list, index_table, filerefs;
    std::vector<long> indexes, positions;
    std::vector<object *> remotes;
    long index_count = 0, touched = 0, touched_size = 0, named = 0;
    char toplevel_only = 0;
    bool other_empty = false;
    // Pointers are compared, not contents, so two states can be equal only when taken from the
    // same hub over the same records.
    bool operator==(const HubState &o) const
    {
        return list == o.list && index_table == o.index_table && filerefs == o.filerefs && indexes == o.indexes &&
               positions == o.positions && remotes == o.remotes && index_count == o.index_count &&
               touched == o.touched && touched_size == o.touched_size && named == o.named &&
               toplevel_only == o.toplevel_only && other_empty == o.other_empty;
    }
};

HubState state_of(t_param_hub *hub)
{
    HubState s;
    t_param_hub_data *d = hub->current;
    // A hub that was never gathered has no current data and yields the empty state, with
    // other_empty false.
    if (!d)
        return s;
    for (long i = 0; d->list && i < (long)linklist_getsize(d->list); ++i) {
        auto *r = (t_param_object *)linklist_getindex(d->list, i);
        s.list.push_back(r);
        s.indexes.push_back(r->index);
        s.positions.push_back(r->list_position);
    }
    s.index_count = d->index_count;
    for (long i = 0; d->index_table && i < d->index_count; ++i)
        s.index_table.push_back(d->index_table[i]);
    for (long i = 0; d->remote_table && i < d->remote_count; ++i)
        s.remotes.push_back(d->remote_table[i]);
    for (long i = 0; d->fileref_list && i < (long)linklist_getsize(d->fileref_list); ++i)
        s.filerefs.push_back((t_param_object *)linklist_getindex(d->fileref_list, i));
    // Counted over both queues together, so the state does not depend on which of the two is in
    // use at the moment.
    for (t_param_touched_array *a : {hub->touched_a, hub->touched_b})
        if (a) {
            s.touched += a->count;
            s.touched_size += a->size;
        }
    // The table of parameter names is registered under a name derived from the hub's owner. The
    // quotation marks are part of the symbol and must stay for the lookup to find it.
    auto *names =
        (t_hashtab *)object_findregistered(gensym("\"parameter\""), param_object_patcher_to_hashtab_name(hub->owner));
    s.named = names ? (long)hashtab_getsize(names) : -1;
    s.toplevel_only = d->toplevel_only;
    // The hub has two blocks of data and current points at one of them. After a gather and its
    // swap the other one must hold nothing, so a gather left unswapped shows here.
    t_param_hub_data *other = d == &hub->data_a ? &hub->data_b : &hub->data_a;
    s.other_empty = !other->list && !other->index_table && !other->remote_table && !other->fileref_table &&
                    !other->fileref_list && !other->attached;
    return s;
}

/* Three dials, "a" and "b" of order 1 and "c" of order 2, saved once so that their hub is as a save leaves it. */
struct Saved {
    // The patcher outlives the body of the destructor, since members are destroyed only after it.
    // The clean-up there can therefore still use the patcher and its hub.
    HubPatcher hp;
    t_param_object *a = nullptr, *b = nullptr, *c = nullptr;
    t_param_hub *hub = nullptr;
    SaveRemote *remote = nullptr;
    t_hashtab *remotes = nullptr;
    // Makes the dials and looks up their hub, but does not save; the first save is the test's own
    // call of saved_text.
    Saved()
    {
        c = set_dial(hp.p, "c", {"parameter_order 2"});
        a = set_dial(hp.p, "a", {"parameter_order 1"});
        b = set_dial(hp.p, "b", {"parameter_order 1"});
        hub = hub_of(hp.p);
    }
    ~Saved()
    {
        // The remote leaves the owner's table and, at the gather after, the hub's, before it is freed.
        if (remotes) {
            // The table was stored with OBJ_FLAG_REF, so the owner only refers to it. Its key is
            // removed first, and then the table itself has to be freed here.
            if (t_hashtab *obex = object_obex_get(hp.p))
                hashtab_chuckkey(obex, gensym("_remote_hash"));
            object_free(remotes);
            if (hub) {
                param_hub_gather(hub, 0);
                param_hub_swap_data(hub);
            }
        }
        if (remote)
            object_free(remote);
    }
    /* The box of a record. */
    t_jbox *box_of(t_param_object *r)
    {
        object *box = nullptr;
        // The box is looked up under "#B" on the record's owner. It stays null when there is none,
        // and the cases that delete a box check for that.
        object_obex_lookup(r->owner, gensym("#B"), &box);
        return (t_jbox *)box;
    }
};

} // namespace

// Each thing a gather reads, changed between two saves, shows after the second: the hub is then as a gather and
// swap of its own would leave it, and the save after writes what it would write after them. A save that took
// the hub for unchanged when it was not leaves it otherwise.
TEST(ParamHubSave, EachChangeAGatherReadsShowsAfterTheNextSave)
{
    // A change returns false when it could not be made or did not bring about the state the case
    // is meant to start from. The test then stops instead of passing on a hub that was never
    // altered.
    struct Case {
        const char *name;
        bool (*change)(Saved &);
        std::vector<std::string> names;   // the list after the second save
        std::vector<long> indexes;
    } cases[] = {
        {"nothing", [](Saved &) { return true; }, {"a", "b", "c"}, {0, 1, 2}},
        {"an order set", [](Saved &s) { return hub_param_set(s.c, "parameter_order 0") == 0; }, {"c", "a", "b"},
         {0, 1, 2}},
        {"an order changed without notice",
         [](Saved &s) {
             // The field is written directly, past the attribute and its notice, so the save can
             // find the change only by looking at the orders themselves.
             s.a->order = 5;
             return true;
         },
         {"b", "c", "a"}, {0, 1, 2}},
        {"a long name changed", [](Saved &s) { return hub_param_set(s.a, "parameter_longname z") == 0; },
         {"b", "z", "c"}, {0, 1, 2}},
        {"a dial added", [](Saved &s) { return set_dial(s.hp.p, "aa", {"parameter_order 1"}) != nullptr; },
         {"a", "aa", "b", "c"}, {0, 1, 2, 3}},
        {"a box deleted",
         [](Saved &s) {
             t_jbox *box = s.box_of(s.b);
             if (!box)
                 return false;
             jpatcher_deleteobj(s.hp.p, box);
             return true;
         },
         {"a", "c"}, {0, 1}},
        {"a record orphaned in place",
         [](Saved &s) {
             // The box stays in the patcher and only the mark on the record changes. An orphaned
             // record leaves the list altogether, whereas a disabled one, in the next case, stays
             // listed with the index -1 and the others move up.
             s.b->bogus = PARAM_BOGUS_ORPHANED;
             return true;
         },
         {"a", "c"}, {0, 1}},
        {"a record disabled",
         [](Saved &s) {
             s.a->bogus = PARAM_BOGUS_DISABLED;
             return true;
         },
         {"a", "b", "c"}, {-1, 0, 1}},
        {"a dial hidden", [](Saved &s) { return hub_param_set(s.b, "parameter_invisible 2") == 0; },
         {"a", "b", "c"}, {0, -1, 1}},
        {"a dial made a blob", [](Saved &s) { return hub_param_set(s.a, "parameter_type 3") == 0; },
         {"a", "b", "c"}, {-1, 0, 1}},
        {"a dial made a file", [](Saved &s) { return hub_param_set(s.c, "parameter_type 4") == 0; },
         {"a", "b", "c"}, {0, 1, -1}},
        {"a hidden record orphaned",
         [](Saved &s) {
             if (hub_param_set(s.b, "parameter_invisible 2") != 0)
                 return false;
             // This save gives the hidden record its -1 before it is orphaned. Its going then
             // changes no index and no entry of the index table, only the list.
             saved_text(s.hub);
             s.b->bogus = PARAM_BOGUS_ORPHANED;
             return s.b->index == -1;
         },
         {"a", "c"}, {0, 1}},
        {"the last dial deleted and pruned",
         [](Saved &s) {
             t_jbox *box = s.box_of(s.c);
             if (!box)
                 return false;
             jpatcher_deleteobj(s.hp.p, box);
             param_hub_prune(s.hub);
             // Pruning took the record out while the index count still says 3, so list and count
             // disagree when the save begins.
             return s.hub->current->index_count == 3;
         },
         {"a", "b"}, {0, 1}},
        {"a hidden dial made a file",
         [](Saved &s) {
             if (hub_param_set(s.c, "parameter_invisible 2") != 0)
                 return false;
             saved_text(s.hub);
             return s.c->index == -1 && hub_param_set(s.c, "parameter_type 4") == 0;
         },
         {"a", "b", "c"}, {0, 1, -1}},
        {"a top-level gather",
         [](Saved &s) {
             // This patcher's dials are all at the top level, so the list comes out the same and
             // only the toplevel_only flag gives the difference away.
             param_hub_gather(s.hub, 1);
             param_hub_swap_data(s.hub);
             return s.hub->current->toplevel_only == 1;
         },
         {"a", "b", "c"}, {0, 1, 2}},
        {"two records exchanged in the list",
         [](Saved &s) {
             // The records change places in the list but keep their indexes, and the index table
             // is left as it was.
             linklist_swap(s.hub->current->list, 0, 1);
             return list_names(s.hub) == std::vector<std::string>{"b", "a", "c"};
         },
         {"a", "b", "c"}, {0, 1, 2}},
        {"two indexes exchanged",
         [](Saved &s) {
             t_param_object **slots = s.hub->current->index_table;
             if (!slots || s.a->index != 0 || s.b->index != 1)
                 return false;
             // Records and table are exchanged together, so they agree with each other and a check
             // of one against the other finds nothing wrong; only the order of the list
             // contradicts them.
             s.a->index = 1;
             s.b->index = 0;
             slots[0] = s.b;
             slots[1] = s.a;
             return true;
         },
         {"a", "b", "c"}, {0, 1, 2}},
        {"an index set aside",
         [](Saved &s) {
             // The opposite of the case before: the record no longer matches its slot in the
             // table, and 7 is beyond the three listed.
             s.b->index = 7;
             return true;
         },
         {"a", "b", "c"}, {0, 1, 2}},
        {"a change queued",
         [](Saved &s) {
             // Names and indexes do not change, so this case rests on the queue counts in
             // HubState, compared with those after a plain gather and swap.
             param_hub_schedule_param_change(s.hub, s.b);
             return s.hub->touched_current && s.hub->touched_current->count == 1;
         },
         {"a", "b", "c"}, {0, 1, 2}},
        {"a remote entered",
         [](Saved &s) {
             s.remote = new_remote();
             s.remotes = hashtab_new(0);
             if (!s.remote || !s.remotes)
                 return false;
             // The tables only refer to what they hold, so the remote and its table stay the
             // property of Saved, whose destructor frees both.
             hashtab_flags(s.remotes, OBJ_FLAG_REF);
             hashtab_storeflags(s.remotes, gensym("r"), &s.remote->ob, OBJ_FLAG_REF);
             object_obex_storeflags(s.hp.p, gensym("_remote_hash"), (object *)s.remotes, OBJ_FLAG_REF);
             return true;
         },
         {"a", "b", "c"}, {0, 1, 2}},
        {"a dial added under a top-level gather",
         [](Saved &s) {
             if (!set_dial(s.hp.p, "d", {"parameter_order 3"}))
                 return false;
             param_hub_gather(s.hub, 1);
             param_hub_swap_data(s.hub);
             // A top-level gather leaves the new dial listed without an index; the save's full
             // gather then gives it 3.
             return list_indexes(s.hub) == std::vector<long>{0, 1, 2, -1};
         },
         {"a", "b", "c", "d"}, {0, 1, 2, 3}},
        {"a gather not swapped",
         [](Saved &s) {
             // The result of this gather waits in the block that is not current, and the save must
             // not leave it there.
             param_hub_gather(s.hub, 0);
             return true;
         },
         {"a", "b", "c"}, {0, 1, 2}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Saved s;
        ASSERT_TRUE(s.a && s.b && s.c && s.hub);
        const std::string first = saved_text(s.hub);
        ASSERT_EQ(list_names(s.hub), (std::vector<std::string>{"a", "b", "c"}));
        ASSERT_EQ(saved_text(s.hub), first);
        // Taken after two saves with no change between them, so the list is one that an unchanged
        // hub has already kept.
        t_linklist *before = s.hub->current ? s.hub->current->list : nullptr;
        ASSERT_TRUE(k.change(s)) << "the change could not be made";
        saved_text(s.hub);
        // Read before the next save, which could put right what this one left wrong and so hide
        // it.
        const HubState after = state_of(s.hub);
        EXPECT_EQ(list_names(s.hub), k.names);
        EXPECT_EQ(list_indexes(s.hub), k.indexes);
        const std::string next = saved_text(s.hub);
        if (!std::strcmp(k.name, "nothing")) {
            EXPECT_EQ(s.hub->current->list, before) << "an unchanged hub is not gathered again";
        }
        // A full gather and swap is the yardstick: the state the save left, and the text written
        // after it, must equal what they produce.
        param_hub_gather(s.hub, 0);
        param_hub_swap_data(s.hub);
        EXPECT_TRUE(after == state_of(s.hub)) << "the save left the hub otherwise than a gather";
        EXPECT_EQ(next, saved_text(s.hub));
        if (s.remote) {
            // It is the only remote entered, so its index must be 0.
            EXPECT_EQ(s.remote->index, 0) << "the remote was given its index";
            ASSERT_EQ(state_of(s.hub).remotes.size(), 1u);
        }
        // Matches two cases, the visible dial and the hidden one. Both turn "c" into a file, so it
        // alone must be in the file list.
        if (std::strstr(k.name, "made a file")) {
            EXPECT_EQ(after.filerefs, std::vector<t_param_object *>{s.c});
        }
    }
}

} // namespace param_hub_save_test
