// Invariant checks of the containers: a mixed run of changes passes each container's check after every change
// (and, where the automatic checks are compiled in, runs it), and a deliberately broken structure is caught.
#include <gtest/gtest.h>

#include "kernel/containers/atomarray.h"
#include "kernel/containers/fifo.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/multigraph.h"
#include "kernel/containers/quickmap.h"
#include "kernel/containers/stringobj.h"
#include "kernel/invariants.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/invariants_helper.h"

#include <cstring>
#include <string>

using invariants_test::rerun_for_death_tests;
using invariants_test::run_steps;

namespace {

// Plain data items; never null, which the list would not find again.
void *item(long n) { return reinterpret_cast<void *>(n + 100); }

// Less-or-equal, so two equal items already count as being in order. What is compared is the
// address that item() makes of the number, and item(0) comes before item(1).
long ascending(void *a, void *b) { return reinterpret_cast<long>(a) <= reinterpret_cast<long>(b); }

// The items are numbers cast to pointers, so the data flag has to be set before the list deletes,
// clears or is freed; without it the list would treat them as objects to free. The caller frees
// the list.
t_linklist *data_list()
{
    t_linklist *l = linklist_new();
    linklist_flags(l, OBJ_FLAG_DATA);
    return l;
}

atom long_atom(t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    return a;
}

} // namespace

// Each step builds on the list the earlier ones left, so their order matters. The items run 3 1, 3
// 2 1, 0 3 2 1, 0 3 4 2 1, 4 0 3 2 1, reversed 1 2 3 0 4, rotated 0 4 1 2 3, sorted 0 1 2 3 4,
// then 1 2 3 4, 1 2 4 and empty. The rotation leaves the sort something to do.
TEST(Invariants, LinkedListChangesKeepTheChainCounted)
{
    t_linklist *l = data_list();
    run_steps(PLIX_CHECK_LINKLIST,
              {
                  {"append", [&] { linklist_append(l, item(3)); }},
                  {"append", [&] { linklist_append(l, item(1)); }},
                  {"insert at index", [&] { linklist_insertindex(l, item(2), 1); }},
                  {"insert sorted", [&] { linklist_insert_sorted(l, item(0), ascending); }},
                  {"insert after", [&] { linklist_insertafterobjptr(l, item(4), item(3)); }},
                  {"move before", [&] { linklist_movebeforeobjptr(l, item(4), item(0)); }},
                  {"reverse", [&] { linklist_reverse(l); }},
                  {"rotate", [&] { linklist_rotate(l, 2); }},
                  {"sort", [&] { linklist_sort(l, ascending); }},
                  {"delete index", [&] { linklist_deleteindex(l, 0); }},
                  {"chuck object", [&] { linklist_chuckobject(l, item(3)); }},
                  {"clear", [&] { linklist_clear(l); }},
              },
              [&] { linklist_check(l); });
    object_free(l);
}

// EXPECT_DEATH runs its statement in a child process, so the damage done beforehand stays in this
// one. That is why each break is undone before the next: every check then meets one fault, and the
// final free meets an intact list.
TEST(InvariantsDeathTest, LinkedListCountOrLinksBroken)
{
    rerun_for_death_tests();
    t_linklist *l = data_list();
    for (long i = 1; i <= 3; i++)
        linklist_append(l, item(i));
    // The count says 4 while the chain still holds three elements.
    l->l_count++;
    EXPECT_DEATH(linklist_check(l), "as many elements as counted");
    l->l_count--;
    // The head still leads forward to this element and the count is right again, so the missing
    // back link is the only fault.
    t_llelem *second = l->l_head->next;
    second->prev = nullptr;
    EXPECT_DEATH(linklist_check(l), "linked both ways");
    second->prev = l->l_head;
    // Passing here shows that the repairs were complete and that the deaths above came from the
    // breaks alone.
    linklist_check(l);
    object_free(l);
}

// Slots are chosen by the symbol's address, so which of the five keys share one of the seven slots
// can vary between runs. For the store made while read only, no result is asserted, just that the
// check still holds after it.
TEST(Invariants, HashTableChangesKeepKeysInTheirSlots)
{
    t_hashtab *h = hashtab_new(7);
    symbol *k[] = {gensym("inv_a"), gensym("inv_b"), gensym("inv_c"), gensym("inv_d"), gensym("inv_e")};
    run_steps(PLIX_CHECK_HASHTAB,
              {
                  {"store long", [&] { hashtab_storelong(h, k[0], 1); }},
                  {"store symbol", [&] { hashtab_storesym(h, k[1], k[2]); }},
                  {"store flags", [&] { hashtab_storeflags(h, k[2], nullptr, OBJ_FLAG_DATA); }},
                  {"replace", [&] { hashtab_storelong(h, k[0], 2); }},
                  {"store safe", [&] { hashtab_store_safe(h, k[3], nullptr); }},
                  {"delete", [&] { hashtab_delete(h, k[1]); }},
                  {"chuck key", [&] { hashtab_chuckkey(h, k[3]); }},
                  {"read only", [&] { hashtab_readonly(h, 1); }},
                  {"store while read only", [&] { hashtab_storelong(h, k[4], 5); }},
                  {"writable", [&] { hashtab_readonly(h, 0); }},
                  {"clear", [&] { hashtab_clear(h); }},
              },
              [&] { hashtab_check(h); });
    object_free(h);
}

TEST(InvariantsDeathTest, HashTableEntryInTheWrongSlotOrTable)
{
    rerun_for_death_tests();
    t_hashtab *h = hashtab_new(7);
    symbol *key = gensym("inv_slot");
    hashtab_storelong(h, key, 1);
    t_hashtab_entry *e = nullptr;
    // The lookup answers 0 when it finds the key, and e then points at the table's own entry, so
    // writes through it change the table. The assertion stops the test before a null e is used.
    ASSERT_EQ(hashtab_lookupentry(h, key, &e), 0);
    // A key of another slot written into the entry: the entry now sits in the wrong slot.
    symbol *other = key;
    // Starting from the key itself makes the condition true at first, so at least one new name is
    // tried. If the key's address leaves remainder 3, a symbol that also leaves 3 is passed over
    // and one that leaves 5 ends the loop.
    for (int i = 0; (uintptr_t)other % 7 == (uintptr_t)key % 7; i++)
        other = gensym(("inv_other" + std::to_string(i)).c_str());
    e->key = other;
    EXPECT_DEATH(hashtab_check(h), "slot");
    e->key = key;
    // The right key is back by now, which the next check needs because it finds the entry by that
    // key.
    e->parent = nullptr;
    EXPECT_DEATH(hashtab_check_key(h, key), "owner");
    e->parent = h;
    // Seven slots become eight, an even number. The message is matched too, so merely crashing on
    // a slot past the end would not pass.
    h->slotcount++;
    EXPECT_DEATH(hashtab_check(h), "odd");
    h->slotcount--;
    hashtab_check(h);
    object_free(h);
}

// The key x stays while its partner changes from y to z; a y left behind in the backward table
// would be a pair on one side only.
TEST(Invariants, QuickMapChangesKeepPairsOnBothSides)
{
    t_quickmap *m = quickmap_new();
    ASSERT_NE(m, nullptr);
    symbol *x = gensym("inv_qx"), *y = gensym("inv_qy"), *z = gensym("inv_qz");
    run_steps(PLIX_CHECK_QUICKMAP,
              {
                  {"add", [&] { quickmap_add(m, x, y); }},
                  {"replace one side", [&] { quickmap_add(m, x, z); }},
                  {"drop", [&] { quickmap_drop(m, x, z); }},
                  {"read only", [&] { quickmap_readonly(m, 1); }},
                  {"add while read only", [&] { quickmap_add(m, y, x); }},
              },
              [&] { quickmap_check(m); });
    object_free(m);
}

TEST(InvariantsDeathTest, QuickMapPairOnOneSideOnly)
{
    rerun_for_death_tests();
    t_quickmap *m = quickmap_new();
    ASSERT_NE(m, nullptr);
    symbol *x = gensym("inv_qa"), *y = gensym("inv_qb");
    quickmap_add(m, x, y);
    // Takes y out of the backward table alone, while the forward table still leads from x to y.
    hashtab_chuckkey(m->q_backward, y);
    EXPECT_DEATH(quickmap_check_pair(m, x, y, 1), "both sides");
    // The values are symbols, which the map must not free, so a table without the data flag is a
    // fault. The pair is still one-sided here, so the test passes only if the flag is what gets
    // reported.
    hashtab_flags(m->q_forward, 0);
    EXPECT_DEATH(quickmap_check(m), "nothing is freed");
    // Needed before the free below, or the forward table would treat its symbol as an object of
    // its own.
    hashtab_flags(m->q_forward, OBJ_FLAG_DATA);
    object_free(m);
}

// The array becomes empty in two ways, by setting no atoms and by chucking the last one, and each
// time the block has to go with them. Appending in between must start again from no block, and the
// final clear works on an array that is already empty.
TEST(Invariants, AtomArrayChangesKeepTheBlockSized)
{
    t_atomarray *x = atomarray_new(0, nullptr);
    atom three[] = {long_atom(1), long_atom(2), long_atom(3)};
    atom one = long_atom(9);
    run_steps(PLIX_CHECK_ATOMARRAY,
              {
                  {"set", [&] { atomarray_setatoms(x, 3, three); }},
                  {"set the same count", [&] { atomarray_setatoms(x, 3, three); }},
                  {"append", [&] { atomarray_appendatoms(x, 3, three); }},
                  {"insert", [&] { atomarray_insertatom(x, &one); }},
                  {"set index", [&] { atomarray_setindex(x, 2, &one); }},
                  {"shift", [&] { atomarray_shift(x, 1, -1); }},
                  {"chuck index", [&] { atomarray_chuckindex(x, 0); }},
                  {"set none", [&] { atomarray_setatoms(x, 0, nullptr); }},
                  {"append to empty", [&] { atomarray_appendatoms(x, 1, &one); }},
                  {"chuck the last", [&] { atomarray_chuckindex(x, 0); }},
                  {"clear", [&] { atomarray_clear(x); }},
              },
              [&] { atomarray_check(x); });
    object_free(x);
}

TEST(InvariantsDeathTest, AtomArrayCountBeyondTheBlock)
{
    rerun_for_death_tests();
    atom two[] = {long_atom(1), long_atom(2)};
    t_atomarray *x = atomarray_new(2, two);
    // One atom more than the block was made for.
    x->ac = 3;
    EXPECT_DEATH(atomarray_check(x), "the block holds every atom");
    // The opposite fault: no atoms counted, yet the block is still there.
    x->ac = 0;
    EXPECT_DEATH(atomarray_check(x), "a block exactly when there are atoms");
    x->ac = 2;
    object_free(x);
}

// The steps cover growth in place, shrinking, whole replacement, a block supplied from outside and
// a rebuild after clearing; after each one the recorded capacity must fit the current block.
TEST(Invariants, StringChangesKeepTheCapacityInsideTheBlock)
{
    t_string *s = string_new("abc");
    run_steps(PLIX_CHECK_STRING,
              {
                  {"append", [&] { string_append(s, "defgh"); }},
                  {"reserve", [&] { string_reserve(s, 2000); }},
                  {"chop", [&] { string_chop(s, 2); }},
                  {"substitute", [&] { string_substitute(s, "b", "BBB", 0); }},
                  {"replace", [&] { string_replace(s, "xyz"); }},
                  {"set text", [&] { string_setvaluetext(s, "12345"); }},
                  {"take a block", [&] {
                       // The string takes this block over, so it comes from sysmem and the test
                       // does not free it. The text needs 6 of its 64 bytes.
                       char *b = sysmem_newptr(64);
                       std::strcpy(b, "taken");
                       string_setptr(s, b);
                   }},
                  {"clear", [&] { string_clear(s); }},
                  {"from a blob", [&] { string_deserializeblob(s, 4, "blob text"); }},
              },
              [&] { string_check(s); });
    // The blob size of 4 includes the terminator, leaving three characters of "blob text".
    EXPECT_STREQ(string_getptr(s), "blo");
    object_free(s);
}

TEST(InvariantsDeathTest, StringCapacityPastTheBlockOrUnterminated)
{
    rerun_for_death_tests();
    t_string *s = string_new("abc");
    t_atom_long size = s->s_size;
    // Only the recorded capacity grows; the block behind it stays as it was.
    s->s_size = size + 16;
    EXPECT_DEATH(string_check(s), "never larger than the block");
    s->s_size = size;
    // The text fills indexes 0 to 2, so this overwrites the terminator.
    s->s_text[3] = 'd';
    EXPECT_DEATH(string_check(s), "ends inside");
    s->s_text[3] = 0;
    object_free(s);
}

// Four symbols meet a maximum of 3. The steps take it that adding d pushes out a, the oldest, so a
// counts as absent when it is added again later, while c is still present.
TEST(Invariants, FifoChangesStayWithinTheMaximum)
{
    t_fifo *f = fifo_new(3);
    symbol *a = gensym("inv_fa"), *b = gensym("inv_fb"), *c = gensym("inv_fc"), *d = gensym("inv_fd");
    run_steps(PLIX_CHECK_FIFO,
              {
                  {"add", [&] { fifo_add(f, a); }},
                  {"add", [&] { fifo_add(f, b); }},
                  {"add", [&] { fifo_add(f, c); }},
                  {"add past the maximum", [&] { fifo_add(f, d); }},
                  {"add unique, present", [&] { fifo_add_unique(f, c); }},
                  {"add unique, absent", [&] { fifo_add_unique(f, a); }},
                  {"delete index", [&] { fifo_deleteindex(f, 1); }},
                  {"clear", [&] { fifo_clear(f); }},
              },
              [&] { fifo_check(f); });
    object_free(f);

    t_fifo *none = fifo_new(-2); // a maximum below 1 keeps nothing
    // An item added here must not stay even briefly beyond the call, since the check follows the
    // step directly.
    run_steps(PLIX_CHECK_FIFO, {{"add to a FIFO that keeps nothing", [&] { fifo_add(none, a); }}},
              [&] { fifo_check(none); });
    EXPECT_EQ(fifo_getitemcount(none), 0);
    object_free(none);
}

TEST(InvariantsDeathTest, FifoOverItsMaximum)
{
    rerun_for_death_tests();
    t_fifo *f = fifo_new(3);
    fifo_add(f, gensym("inv_f1"));
    fifo_add(f, gensym("inv_f2"));
    // Lowers the limit behind the FIFO's back: two items are held and nothing trims them.
    f->f_max = 1;
    EXPECT_DEATH(fifo_check(f), "never exceeds the maximum");
    f->f_max = 3;
    object_free(f);
}

// The second edge uses index 1 on both a and b, hence the 2 in each of their constructors.
// Disconnecting the first edge must not make b a source, because the second still leads into it.
// Removing b takes away the only edge into c.
TEST(Invariants, GraphChangesKeepSourcesAndSinksCurrent)
{
    t_multigraph *g = multigraph_new(nullptr, 0);
    t_multinode *a = multinode_new(1, 2, nullptr, 0), *b = multinode_new(2, 1, nullptr, 0),
                *c = multinode_new(1, 1, nullptr, 0);
    run_steps(PLIX_CHECK_MULTIGRAPH,
              {
                  {"add", [&] { multigraph_add(g, a); }},
                  {"add", [&] { multigraph_add(g, b); }},
                  {"add", [&] { multigraph_add(g, c); }},
                  {"connect", [&] { multigraph_connect(g, a, 0, b, 0, nullptr, 0); }},
                  {"connect a second edge", [&] { multigraph_connect(g, a, 1, b, 1, nullptr, 0); }},
                  {"connect on", [&] { multigraph_connect(g, b, 0, c, 0, nullptr, 0); }},
                  {"disconnect", [&] { multigraph_disconnect(g, a, 0, b, 0); }},
                  {"remove a connected node", [&] { multigraph_remove(g, b); }},
              },
              [&] { multigraph_check(g); });
    EXPECT_EQ(multigraph_connect(g, c, 0, c, 0, nullptr, 0), -1); // a loop is refused, changing nothing
    multigraph_check(g);
    // With b gone c has no incoming edge, so it must be listed as a source; an accepted loop would
    // have given it one. An index of -1 would mean it is not in the list.
    EXPECT_TRUE(linklist_objptr2index(g->sources, c) >= 0);
    // Removal gave b back to the test, so it is freed separately, whereas a and c are still in the
    // graph and go with it.
    object_free(b);
    object_free(g);
}

TEST(InvariantsDeathTest, GraphCountsOrSourceListOutOfStep)
{
    rerun_for_death_tests();
    t_multigraph *g = multigraph_new(nullptr, 0);
    t_multinode *a = multinode_new(1, 1, nullptr, 0), *b = multinode_new(1, 1, nullptr, 0);
    multigraph_add(g, a);
    multigraph_add(g, b);
    multigraph_connect(g, a, 0, b, 0, nullptr, 0);
    // One edge leads into b, but the count now says 2.
    b->incount++;
    EXPECT_DEATH(multinode_check(b), "counts the edges");
    b->incount--;
    // The edge from a leads into b, so b has no place among the sources.
    linklist_append(g->sources, b);
    EXPECT_DEATH(multigraph_check(g), "source list is current");
    // Chucking takes the extra entry out without freeing the node, which the graph still holds.
    linklist_chuckobject(g->sources, b);
    multigraph_check(g);
    object_free(g);
}
