// Invariant checks of dictionaries: storing, replacing, deleting, copying and clearing pass the dictionary's
// check after every change (and, where the automatic checks are compiled in, run it), and a key that is in
// the order list but not in the table, or found under another entry, is caught.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/dictionary_private.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/invariants.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/invariants_helper.h"

using invariants_test::rerun_for_death_tests;
using invariants_test::run_steps;

namespace {

} // namespace

TEST(Invariants, DictionaryChangesKeepTableAndOrderInStep)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *other = dictionary_new();
    dictionary_appendlong(other, gensym("inv_o"), 1);
    atom three[3];
    atom_setlong(&three[0], 1);
    atom_setsym(&three[1], gensym("two"));
    atom_setfloat(&three[2], 3.0);
    run_steps(PLIX_CHECK_DICTIONARY,
              {
                  {"long", [&] { dictionary_appendlong(d, gensym("inv_a"), 1); }},
                  {"string", [&] { dictionary_appendstring(d, gensym("inv_b"), "text"); }},
                  {"atoms", [&] { dictionary_appendatoms(d, gensym("inv_c"), 3, three); }},
                  {"replace", [&] { dictionary_appendsym(d, gensym("inv_a"), gensym("now a symbol")); }},
                  {"delete", [&] { dictionary_deleteentry(d, gensym("inv_b")); }},
                  {"chuck", [&] {
                       object *chucked = nullptr; // chucking hands the value over: it is ours to free
                       dictionary_getatomarray(d, gensym("inv_c"), &chucked);
                       dictionary_chuckentry(d, gensym("inv_c"));
                       object_free(chucked);
                   }},
                  {"copy in", [&] { dictionary_copy_to_existing(other, d); }},
                  {"read only", [&] { dictionary_readonly(d, 1); }},
                  {"store while read only", [&] { dictionary_appendfloat(d, gensym("inv_f"), 0.5); }},
                  {"clear", [&] { dictionary_clear(d); }},
                  {"after clearing", [&] { dictionary_appendlong(d, gensym("inv_g"), 7); }},
              },
              [&] { dictionary_check(d); });
    EXPECT_EQ(dictionary_getentrycount(d), 1);
    object_free(other);
    object_free(d);
}

// A hold keeps the automatic checks off on its own thread only, and nested holds let them run again once all
// are let go.
TEST(Invariants, AHoldKeepsTheChecksOffOnItsThreadUntilLetGo)
{
    t_dictionary *d = dictionary_new();
    auto runs_of_one_change = [&](const char *key) {
        const t_atom_long before = plix_invariants_runs(PLIX_CHECK_DICTIONARY);
        dictionary_appendlong(d, gensym(key), 1);
        return plix_invariants_runs(PLIX_CHECK_DICTIONARY) - before;
    };
    const t_atom_long on = plix_invariants_on() ? 1 : 0;
    plix_invariants_hold(1);
    plix_invariants_hold(1);
    EXPECT_EQ(runs_of_one_change("inv_h1"), 0) << "held twice";
    t_atom_long other_thread = -1;
    std::thread([&] {
        t_dictionary *mine = dictionary_new();
        const t_atom_long before = plix_invariants_runs(PLIX_CHECK_DICTIONARY);
        dictionary_appendlong(mine, gensym("inv_t"), 1);
        other_thread = plix_invariants_runs(PLIX_CHECK_DICTIONARY) - before;
        object_free(mine);
    }).join();
    EXPECT_GE(other_thread, on) << "another thread's changes are still checked";
    plix_invariants_hold(0);
    EXPECT_EQ(runs_of_one_change("inv_h2"), 0) << "one hold is still taken";
    plix_invariants_hold(0);
    EXPECT_GE(runs_of_one_change("inv_h3"), on) << "all holds let go";
    plix_invariants_hold(0);   // more let go than taken: no hold is left owing
    EXPECT_GE(runs_of_one_change("inv_h4"), on);
    object_free(d);
}

TEST(InvariantsDeathTest, DictionaryTableAndOrderOutOfStep)
{
    rerun_for_death_tests();
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("inv_x"), 1);
    dictionary_appendlong(d, gensym("inv_y"), 2);
    // Enough keys that the table holds them all.
    for (int i = 0; i < DICTIONARY_LISTED_MAX; i++)
        dictionary_appendlong(d, gensym(("inv_fill" + std::to_string(i)).c_str()), i);
    object *entry = nullptr;
    ASSERT_EQ(hashtab_lookup(d->d_hashtab, gensym("inv_x"), &entry), 0);
    hashtab_chuckkey(d->d_hashtab, gensym("inv_x"));
    EXPECT_DEATH(dictionary_check(d), "finds each listed entry");
    hashtab_storeflags(d->d_hashtab, gensym("inv_x"), entry, OBJ_FLAG_REF);
    // A table entry the order list lacks.
    hashtab_storeflags(d->d_hashtab, gensym("inv_extra"), entry, OBJ_FLAG_REF);
    EXPECT_DEATH(dictionary_check(d), "the same entries");
    hashtab_chuckkey(d->d_hashtab, gensym("inv_extra"));
    dictionary_check(d);
    object_free(d);
    // A dictionary of a few keys keeps its table empty: an entry there is out of step.
    t_dictionary *few = dictionary_new();
    dictionary_appendlong(few, gensym("inv_x"), 1);
    object *one = nullptr;
    t_hashtab *table = dictionary_table(few);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(hashtab_lookup(table, gensym("inv_x"), &one), 0);
    // Such a table has no slot array until it is indexed: the fault is staged in one made for it.
    EXPECT_EQ(table->slots, nullptr);
    table->slots = (t_hashtab_entry **)sysmem_newptrclear((t_ptr_size)table->slotcount * sizeof(t_hashtab_entry *));
    ASSERT_NE(table->slots, nullptr);
    hashtab_storeflags(table, gensym("inv_x"), (object *)dictionary_getentry(few, gensym("inv_x")), OBJ_FLAG_REF);
    EXPECT_DEATH(dictionary_check(few), "holds no entry");
    hashtab_chuckkey(table, gensym("inv_x"));
    dictionary_check(few);
    object_free(few);
}
