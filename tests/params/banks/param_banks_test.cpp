// Parameter banks with the test host's sequencer device: banks built from mapping indexes, insertion with
// placeholders for gaps, replacing a placeholder and pushing later banks up, refused places, deletion, the
// read-outs, the dictionary form saved in "parameters" and read back through "parameterbanks_state", the
// announcement to the device after the event, and no banks at all outside a device.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"
#include "params/param_box_helper.h"
#include "postcapture.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "params/banks/param_banks.h"
#include "params/hub/param_hub.h"

#include <string>
#include <vector>

namespace param_banks_test {
namespace {

/* Each bank as "name:place0,place1,...", placeholders marked "~". */
std::vector<std::string> banks_text(t_param_hub *hub)
{
    std::vector<std::string> out;
    for (long i = 0; i < param_banks_getbankcount(hub); ++i) {
        // ASSERT macros cannot be used in a function that returns a value, so a missing bank just
        // ends the list, and the shorter result fails the caller's comparison.
        const t_param_bank *b = param_banks_getbank(hub, i);
        if (!b)
            break;
        // Checked on each read, so every insertion and deletion tested through this helper must
        // also have renumbered the banks it moved.
        EXPECT_EQ(b->index, i);
        // The mark takes the place of the name, so a placeholder ("~:") can be told from a real
        // bank whose name is empty (":").
        std::string t = b->placeholder ? "~" : b->name->s_name;
        t += ":";
        // Each place must hold a symbol, with "-" standing for an empty one; a null place would
        // crash here.
        for (int k = 0; k < PARAM_BANK_PLACES; ++k)
            t += std::string(k ? "," : "") + b->params[k]->s_name;
        out.push_back(t);
    }
    return out;
}

// Callers pass size() and data() on as the atom count and pointer, so the vector has to outlive
// the call it is used in.
std::vector<atom> syms(std::vector<const char *> names)
{
    std::vector<atom> v(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        atom_setsym(&v[i], gensym(names[i]));
    return v;
}

} // namespace

TEST(ParamBanks, BanksComeFromMappingIndexesAndAlwaysHoldBankZero)
{
    HostPatcher host(16);
    ASSERT_NE(host.p, nullptr);
    // Mapping indexes count from 1 across banks of eight places: 1 and 2 give places 0 and 1 of
    // bank 0, and 10 gives (10 - 1) / 8 = bank 1, place 1. Place 0 of bank 1 stays empty, as no
    // parameter has index 9.
    set_dial(host.p, "a", {"parameter_mapping_index 1"});
    set_dial(host.p, "b", {"parameter_mapping_index 2"});
    set_dial(host.p, "c", {"parameter_mapping_index 10"});
    t_param_hub *hub = gathered_hub(host.p);
    EXPECT_EQ(banks_text(hub), (std::vector<std::string>{":a,b,-,-,-,-,-,-", ":-,c,-,-,-,-,-,-"}));

    // With no mapping index at all there is still one bank, unnamed and with all its places empty.
    HostPatcher bare(16);
    set_dial(bare.p, "x");
    EXPECT_EQ(banks_text(gathered_hub(bare.p)), (std::vector<std::string>{":-,-,-,-,-,-,-,-"}));

    // Same dial and mapping index, but a HubPatcher in place of a HostPatcher: the bank list stays
    // null, and even an explicit insertion is refused.
    HubPatcher plain;
    set_dial(plain.p, "x", {"parameter_mapping_index 1"});
    t_param_hub *ph = gathered_hub(plain.p);
    EXPECT_EQ(param_banks_getbankcount(ph), 0) << "outside a device no banks";
    EXPECT_EQ(ph->banks, nullptr);
    EXPECT_EQ(param_banks_newbank(ph, nullptr, 0, gensym("x"), 0, nullptr), -1);
}

// The steps run on one hub and build on each other, so each expected list is the whole state after
// that step and their order cannot be changed alone.
TEST(ParamBanks, InsertingFillsGapsReplacesPlaceholdersAndPushesLaterBanksUp)
{
    HostPatcher host(16);
    set_dial(host.p, "a");
    set_dial(host.p, "b");
    t_param_hub *hub = gathered_hub(host.p);
    std::vector<atom> ab = syms({"a", "b"});
    // Index 5 after two banks adds placeholders at 2, 3 and 4. Index 3 then falls on a placeholder
    // and takes its place, so the count stays at six. Index 1 falls on the real bank "one", so
    // everything from there moves up by one, placeholders included, and "five" ends at 6.
    struct Step {
        long index;
        const char *name;
        std::vector<std::string> after;
    } steps[] = {
        {1, "one", {":-,-,-,-,-,-,-,-", "one:a,b,-,-,-,-,-,-"}},
        {5, "five",
         {":-,-,-,-,-,-,-,-", "one:a,b,-,-,-,-,-,-", "~:-,-,-,-,-,-,-,-", "~:-,-,-,-,-,-,-,-", "~:-,-,-,-,-,-,-,-",
          "five:a,b,-,-,-,-,-,-"}},
        {3, "three",
         {":-,-,-,-,-,-,-,-", "one:a,b,-,-,-,-,-,-", "~:-,-,-,-,-,-,-,-", "three:a,b,-,-,-,-,-,-",
          "~:-,-,-,-,-,-,-,-", "five:a,b,-,-,-,-,-,-"}},
        {1, "new",
         {":-,-,-,-,-,-,-,-", "new:a,b,-,-,-,-,-,-", "one:a,b,-,-,-,-,-,-", "~:-,-,-,-,-,-,-,-",
          "three:a,b,-,-,-,-,-,-", "~:-,-,-,-,-,-,-,-", "five:a,b,-,-,-,-,-,-"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(param_banks_newbank(hub, nullptr, s.index, gensym(s.name), (long)ab.size(), ab.data()), 0);
        EXPECT_EQ(banks_text(hub), s.after);
    }
    EXPECT_EQ(param_banks_newbank(hub, nullptr, 2, nullptr, 0, nullptr), -1) << "a bank needs a name";
}

// A bad place does not make the call fail: the bank is still made, the place reads "-", and the
// reason is posted.
TEST(ParamBanks, PlacesThatNameNoNumberParameterStayEmptyAndArePosted)
{
    HostPatcher host(16);
    set_dial(host.p, "a");
    set_dial(host.p, "bytes", {"parameter_type 3"});
    t_param_hub *hub = gathered_hub(host.p);
    // Set up before the first insertion, so the posts of all the calls below end up in one text
    // that is searched at the end.
    PostCapture posts;
    std::vector<atom> names = syms({"a", "bytes", "nobody", "-"});
    ASSERT_EQ(param_banks_newbank(hub, nullptr, 1, gensym("mixed"), (long)names.size(), names.data()), 0);
    EXPECT_EQ(banks_text(hub)[1], "mixed:a,-,-,-,-,-,-,-");
    // Bank 0 is a real bank, not a placeholder, so this insertion pushes the others up and "mixed"
    // moves from 1 to 2, where the edit below expects it.
    EXPECT_EQ(param_banks_newbank(hub, nullptr, -1, gensym("neg"), 0, nullptr), 0) << "a negative index counts as 0";
    EXPECT_EQ(banks_text(hub)[0], "neg:-,-,-,-,-,-,-,-");

    // Edits take pairs of a place and a name, up to the first pair of other types.
    atom edit[5];
    atom_setlong(edit, 7);
    atom_setsym(edit + 1, gensym("a"));
    atom_setlong(edit + 2, 9);   // no such place: ignored
    atom_setsym(edit + 3, gensym("a"));
    atom_setsym(edit + 4, gensym("stop"));
    // The pair (7, "a") fills the last place, the pair at 9 is skipped without ending the edit,
    // and the fifth atom, a symbol where a place number is due, ends it. The name "-" clears the
    // bank's name, and place 0, which the edit does not mention, keeps its "a".
    ASSERT_EQ(param_banks_editbank(hub, nullptr, 2, gensym("-"), 5, edit), 0);
    EXPECT_EQ(banks_text(hub)[2], ":a,-,-,-,-,-,-,a");
    EXPECT_EQ(param_banks_editbank(hub, nullptr, 9, nullptr, 0, nullptr), -1);
    const std::string said = posts.text();
    for (const char *line : {"parameter 'bytes' cannot be automated (nor in a bank)", "parameter 'nobody' not found",
                             "cannot edit missing bank 9"})
        EXPECT_NE(said.find(line), std::string::npos) << line << " in " << said;
}

TEST(ParamBanks, DeletingRenumbersTheLaterBanksAndBankZeroStays)
{
    HostPatcher host(16);
    set_dial(host.p, "a");
    t_param_hub *hub = gathered_hub(host.p);
    // Rising indexes append one bank at a time after bank 0, so no placeholder is needed and the
    // count reaches five.
    for (long i = 1; i <= 4; ++i) {
        const std::string name = "b" + std::to_string(i);
        ASSERT_EQ(param_banks_newbank(hub, nullptr, i, gensym(name.c_str()), 0, nullptr), 0);
    }
    PostCapture posts;
    ASSERT_EQ(param_banks_deletebank(hub, nullptr, 2), 0);
    std::vector<std::string> names;
    for (long i = 0; i < param_banks_getbankcount(hub); ++i)
        names.push_back(param_banks_getbankname(hub, i)->s_name);
    EXPECT_EQ(names, (std::vector<std::string>{"", "b1", "b3", "b4"}));
    // Both refusals must leave the list as it was, which the count of 4 confirms; each also posts
    // its own message.
    EXPECT_EQ(param_banks_deletebank(hub, nullptr, 0), -1);
    EXPECT_EQ(param_banks_deletebank(hub, nullptr, 7), -1);
    EXPECT_EQ(param_banks_getbankcount(hub), 4);
    const std::string said = posts.text();
    for (const char *line : {"cannot delete Best of Bank", "cannot delete missing bank 7"})
        EXPECT_NE(said.find(line), std::string::npos) << line << " in " << said;
}

// The two read-outs differ for the same bank: the name list gives what each place holds, the index
// list only what the host can automate.
TEST(ParamBanks, ReadOutsPadWithEmptyPlacesAndIndexesOnlyAutomatableParameters)
{
    HostPatcher host(16);
    t_param_object *a = set_dial(host.p, "a");
    set_dial(host.p, "s", {"parameter_invisible 1"});
    t_param_hub *hub = gathered_hub(host.p);
    std::vector<atom> names = syms({"a", "s"});
    ASSERT_EQ(param_banks_newbank(hub, nullptr, 0, gensym("best"), 2, names.data()), 0);
    param_hub_gather(hub, 0);
    param_hub_swap_data(hub);
    // Twelve is more than the eight places of a bank, and 55 is a value the call should not leave
    // behind, so the comparison proves that the tail past the last place is filled with -1 too.
    std::vector<int32_t> indexes(12, 55);
    ASSERT_EQ(param_banks_getbankparameters(hub, 0, 12, indexes.data()), 0);
    std::vector<int32_t> want(12, -1);
    want[0] = (int32_t)a->index;
    // "s" sits in place 1 and is still returned by name below, but its index reads -1 just like an
    // empty place.
    EXPECT_EQ(indexes, want) << "a stored-only parameter has no host index";
    std::vector<atom> out(10);
    ASSERT_EQ(param_banks_getbankparamnames(hub, 0, 10, out.data()), 0);
    EXPECT_STREQ(atom_getsym(&out[0])->s_name, "a");
    EXPECT_STREQ(atom_getsym(&out[1])->s_name, "s");
    EXPECT_STREQ(atom_getsym(&out[9])->s_name, "-");
    EXPECT_STREQ(param_banks_getbankname(hub, -3)->s_name, "best") << "a negative index reads bank 0";
}

TEST(ParamBanks, TheBanksTravelAsADictionaryAndEveryChangeIsAnnouncedAfterTheEvent)
{
    HostPatcher host(16);
    set_dial(host.p, "a");
    t_param_hub *hub = gathered_hub(host.p);
    // A reference to the device's own counter, so each later check sees the current number.
    long &announced = host.device->bankschanged;
    std::vector<atom> a = syms({"a"});
    ASSERT_EQ(param_banks_newbank(hub, nullptr, 2, gensym("two"), 1, a.data()), 0);
    EXPECT_EQ(announced, 0) << "announced after the event";
    drain_main_queue();
    EXPECT_EQ(announced, 1);

    t_dictionary *d = dictionary_new();
    ASSERT_EQ(param_hub_appendtodictionary_patcher(hub, d), 0);
    object *params = nullptr, *banks = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("parameters"), &params), 0);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)params, gensym("parameterbanks"), &banks), 0);
    // Bank 0, the placeholder at 1 that filled the gap, and "two".
    EXPECT_EQ(dictionary_getentrycount((t_dictionary *)banks), 3) << "placeholders are written too";
    // A separate copy, so the saved banks outlive the dictionary freed on the next line.
    t_dictionary *saved = dictionary_clone((t_dictionary *)banks);
    object_free(d);

    // Removes "two" first, leaving bank 0 and the placeholder, so the third bank seen later can
    // only come from the saved state.
    ASSERT_EQ(param_banks_deletebank(hub, nullptr, 2), 0);
    ASSERT_EQ(param_banks_getbankcount(hub), 2);
    atom state;
    atom_setobj(&state, saved);
    ASSERT_EQ(object_attr_setvalueof(hub, gensym("parameterbanks_state"), 1, &state), 0);
    // A placeholder is written as a bank, and read back as an empty one.
    EXPECT_EQ(banks_text(hub), (std::vector<std::string>{":-,-,-,-,-,-,-,-", ":-,-,-,-,-,-,-,-",
                                                          "two:a,-,-,-,-,-,-,-"}));
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(hub, gensym("parameterbanks_state"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    // The caller owns both the returned dictionary and the atom array that carries it, and frees
    // each.
    auto *got = (t_dictionary *)atom_getobj(av);
    EXPECT_EQ(dictionary_getentrycount(got), 3);
    object_free(got);
    sysmem_freeptr(av);
    object_free(saved);
    drain_main_queue();
    // One from before plus one each for the deletion and the restored state: two changes waiting
    // in the queue are announced separately, even when drained together.
    EXPECT_EQ(announced, 3);
}

} // namespace param_banks_test
