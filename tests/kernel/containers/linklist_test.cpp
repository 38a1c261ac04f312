// The linked list: order and index rules, ownership of items, iteration with deletion (nested and across
// threads), and the messages of the class.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/kernel_testing.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"
#include "kernel/threads/systhread_rwlock.h"

namespace {

// A small object class whose instances record their freeing and count the "bump" messages they receive.
struct Item {
    object ob;
    long id;
    long bumps;
};

std::vector<long> g_freed_items;

t_linklist *g_probed = nullptr;     // the list whose lock an item's free looks at
std::vector<bool> g_unlocked_at_free;

/* Whether the probed list's lock can be taken now, by this thread, without waiting (it is released at once). */
bool probed_lock_free()
{
    void *lock = g_probed->l_lock;
    if (g_probed->l_locktype == LINKLIST_LOCK_RWLOCK) {
        auto rw = static_cast<t_systhread_rwlock>(lock);
        if (systhread_rwlock_trywrlock(rw) != 0)
            return false;
        systhread_rwlock_wrunlock(rw);
        return true;
    }
    if (systhread_mutex_trylock(lock) != 0)
        return false;
    systhread_mutex_unlock(lock);
    return true;
}

void item_free(Item *x)
{
    g_freed_items.push_back(x->id);
    if (g_probed)
        g_unlocked_at_free.push_back(probed_lock_free());
}
void *item_bump(Item *x, void *by)
{
    x->bumps += (long)(t_ptr_int)by;
    return (void *)(t_ptr_int)x->id;
}
void *item_ctor(void) { return nullptr; }

plixclass *item_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("lltest_item", as_method(item_ctor), as_method(item_free), sizeof(Item), nullptr,
                                 A_CANT, 0);
        class_addmethod(k, as_method(item_bump), "bump", A_CANT, 0);
        return k;
    }();
    return c;
}

Item *item_new(long id)
{
    auto *x = static_cast<Item *>(object_alloc(item_class()));
    x->id = id;
    x->bumps = 0;
    return x;
}

void *id(long i) { return reinterpret_cast<void *>(i); } // plain-data items

class LinkList : public testing::Test {
protected:
    static void SetUpTestSuite() { obex_init(); }
    void SetUp() override { g_freed_items.clear(); }
    void TearDown() override
    {
        for (t_linklist *l : lists_)
            object_free(l);
    }
    // A list of plain data items 1..n.
    t_linklist *data_list(std::initializer_list<long> items) { return data_list(std::vector<long>(items)); }
    t_linklist *data_list(const std::vector<long> &items)
    {
        t_linklist *l = linklist_new();
        EXPECT_NE(l, nullptr);
        linklist_flags(l, OBJ_FLAG_DATA);
        for (long i : items)
            linklist_append(l, id(i));
        lists_.push_back(l);
        return l;
    }
    static std::vector<long> contents(t_linklist *l)
    {
        std::vector<long> v;
        for (t_atom_long i = 0; i < linklist_getsize(l); i++)
            v.push_back(reinterpret_cast<long>(linklist_getindex(l, (long)i)));
        return v;
    }
    static void check_links(t_linklist *l)
    {
        t_atom_long n = 0;
        t_llelem *prev = nullptr;
        for (t_llelem *e = l->l_head; e; e = e->next, n++) {
            ASSERT_EQ(e->prev, prev);
            prev = e;
        }
        EXPECT_EQ(l->l_tail, prev);
        EXPECT_EQ(n, l->l_count);
    }
    std::vector<t_linklist *> lists_;
};

using V = std::vector<long>;

// An owned item is freed with the list's lock released, whether the list is cleared or freed: a free routine may
// take other locks (the registry's region), and everywhere else those are taken before a list's lock.
TEST_F(LinkList, OwnedItemsAreFreedWithTheListsLockReleased)
{
    for (long locktype : {(long)LINKLIST_LOCK_MUTEX, (long)LINKLIST_LOCK_RWLOCK}) {
        for (bool whole : {false, true}) {
            SCOPED_TRACE(std::to_string(locktype) + (whole ? " freed" : " cleared"));
            t_linklist *l = linklist_new_locktype(locktype);
            ASSERT_NE(l, nullptr);
            ASSERT_NE(l->l_lock, nullptr);
            linklist_append(l, item_new(1));
            linklist_append(l, item_new(2));
            g_freed_items.clear();
            g_unlocked_at_free.clear();
            g_probed = l;
            if (whole) {
                object_free(l);   // its lock lives until the items are gone
            } else {
                linklist_clear(l);
                EXPECT_EQ(linklist_getsize(l), 0);
            }
            g_probed = nullptr;
            EXPECT_EQ(g_freed_items, (V{1, 2}));
            EXPECT_EQ(g_unlocked_at_free, (std::vector<bool>{true, true}));
            if (!whole)
                object_free(l);
        }
    }
}

// --- order and indices -----------------------------------------------------------------------------------

TEST_F(LinkList, InsertIndexFollowsTheWalkRule)
{
    struct Case {
        long index;
        t_atom_long result;
        V after;
    } const cases[] = {
        {0, 0, {9, 1, 2, 3}}, {-4, 0, {9, 1, 2, 3}}, {1, 1, {1, 9, 2, 3}},
        {2, 2, {1, 2, 9, 3}}, {3, 2, {1, 2, 3, 9}},   {50, 2, {1, 2, 3, 9}},
    };
    for (const Case &c : cases) {
        t_linklist *l = data_list({1, 2, 3});
        EXPECT_EQ(linklist_insertindex(l, id(9), c.index), c.result) << c.index;
        EXPECT_EQ(contents(l), c.after) << c.index;
        check_links(l);
    }
    t_linklist *empty = data_list({});
    EXPECT_EQ(linklist_insertindex(empty, id(9), 7), 0);
    EXPECT_EQ(contents(empty), V{9});
}

TEST_F(LinkList, RotateMovesEndsWithoutReducingModuloTheCount)
{
    struct Case {
        long n;
        V after;
    } const cases[] = {{1, {3, 1, 2}}, {-1, {2, 3, 1}}, {4, {3, 1, 2}}, {-5, {3, 1, 2}}, {0, {1, 2, 3}}};
    for (const Case &c : cases) {
        t_linklist *l = data_list({1, 2, 3});
        linklist_rotate(l, c.n);
        EXPECT_EQ(contents(l), c.after) << c.n;
        check_links(l);
    }
}

TEST_F(LinkList, ReverseSwapAndAccess)
{
    t_linklist *l = data_list({1, 2, 3, 4});
    linklist_reverse(l);
    EXPECT_EQ(contents(l), (V{4, 3, 2, 1}));
    check_links(l);
    linklist_objptrflags(l, id(4), OBJ_FLAG_REF);
    linklist_swap(l, 0, 3);
    EXPECT_EQ(contents(l), (V{1, 3, 2, 4}));
    EXPECT_EQ(linklist_getobjptrflags(l, id(1)), OBJ_FLAG_REF); // flags stay with the element, not the item
    EXPECT_EQ(linklist_getobjptrflags(l, id(4)), 0);
    linklist_swap(l, 0, 9); // absent index: nothing
    linklist_swap(l, -1, 2);
    EXPECT_EQ(contents(l), (V{1, 3, 2, 4}));
    EXPECT_EQ(linklist_getindex(l, -1), nullptr);
    EXPECT_EQ(linklist_getindex(l, 4), nullptr);
    EXPECT_EQ(linklist_objptr2index(l, id(2)), 2);
    EXPECT_EQ(linklist_objptr2index(l, id(7)), -1);
    EXPECT_EQ(linklist_objptr2index(l, nullptr), -1);
}

TEST_F(LinkList, ChuckingAUniqueItemFindsItFromEitherEnd)
{
    struct Case {
        V list;
        long item;
        t_plixerr result;
        V after;
    } const cases[] = {
        {{1, 2, 3, 4, 5}, 1, PLIX_ERR_NONE, {2, 3, 4, 5}}, {{1, 2, 3, 4, 5}, 5, PLIX_ERR_NONE, {1, 2, 3, 4}},
        {{1, 2, 3, 4, 5}, 3, PLIX_ERR_NONE, {1, 2, 4, 5}}, {{1, 2, 3, 4, 5}, 4, PLIX_ERR_NONE, {1, 2, 3, 5}},
        {{1, 2, 3, 4}, 2, PLIX_ERR_NONE, {1, 3, 4}},       {{1, 2, 3, 4}, 3, PLIX_ERR_NONE, {1, 2, 4}},
        {{1, 2}, 2, PLIX_ERR_NONE, {1}},                   {{7}, 7, PLIX_ERR_NONE, {}},
        {{1, 2, 3, 4, 5}, 9, PLIX_ERR_GENERIC, {1, 2, 3, 4, 5}}, {{1, 2, 3, 4}, 9, PLIX_ERR_GENERIC, {1, 2, 3, 4}},
        {{}, 1, PLIX_ERR_GENERIC, {}},
    };
    for (const Case &c : cases) {
        t_linklist *l = data_list(c.list);
        EXPECT_EQ(linklist_chuckobject_unique(l, id(c.item)), c.result) << c.item;
        EXPECT_EQ(contents(l), c.after) << c.item;
        EXPECT_EQ(linklist_getsize(l), (t_atom_long)c.after.size());
        check_links(l);
    }
}

// Taken out front first, back first, and from the middle outwards, a list of many empties the same.
TEST_F(LinkList, ChuckingUniqueItemsInAnyOrderEmptiesTheList)
{
    const long n = 101;
    std::vector<V> orders(3);
    for (long i = 1; i <= n; ++i) {
        orders[0].push_back(i);
        orders[1].push_back(n + 1 - i);
        orders[2].push_back(i % 2 ? (n + 1) / 2 + i / 2 : (n + 1) / 2 - i / 2);
    }
    for (const auto &order : orders) {
        V all;
        for (long i = 1; i <= n; ++i)
            all.push_back(i);
        t_linklist *l = data_list(all);
        for (long item : order) {
            ASSERT_EQ(linklist_chuckobject_unique(l, id(item)), PLIX_ERR_NONE) << item;
            all.erase(std::find(all.begin(), all.end(), item));
            ASSERT_EQ(contents(l), all);
        }
        check_links(l);
    }
}

TEST_F(LinkList, NextPrevLastWalkThroughTheCursor)
{
    t_linklist *l = data_list({1, 2, 3});
    void *out = id(99);
    linklist_last(l, &out);
    EXPECT_EQ(out, id(3));
    EXPECT_EQ(l->l_cursor, l->l_tail);
    linklist_prev(l, id(3), &out);
    EXPECT_EQ(out, id(2));
    linklist_next(l, id(2), &out);
    EXPECT_EQ(out, id(3));
    linklist_next(l, id(3), &out);
    EXPECT_EQ(out, nullptr);
    t_llelem *cursor = l->l_cursor;
    linklist_next(l, id(42), &out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(l->l_cursor, cursor); // not found: cursor unchanged
    linklist_deleteindex(l, 2);
    linklist_last(l, &out);
    linklist_deleteobject(l, id(2)); // the cursor's element goes: the cursor is cleared
    EXPECT_EQ(l->l_cursor, nullptr);
}

/* A whole list is read from both of its ends: every length gives the items in list order, also with room to
   spare, after a removal from the middle, and (the walk again from the head) with a count the chain disagrees
   with. */
TEST_F(LinkList, MakeArrayGivesTheItemsInOrderReadFromBothEnds)
{
    for (long n = 1; n <= 7; n++) {
        std::vector<long> items;
        for (long i = 1; i <= n; i++)
            items.push_back(i * 10);
        for (long room : {n, n + 3}) {
            t_linklist *l = data_list(items);
            std::vector<void *> a((size_t)room, nullptr);
            ASSERT_EQ(linklist_makearray(l, a.data(), room), n) << n << " items, room " << room;
            for (long i = 0; i < n; i++)
                EXPECT_EQ(a[(size_t)i], id(items[(size_t)i])) << n << " items, room " << room << ", at " << i;
        }
    }
    t_linklist *l = data_list({1, 2, 3, 4, 5, 6});
    linklist_deleteindex(l, 2);
    void *a[8] = {};
    ASSERT_EQ(linklist_makearray(l, a, 8), 5);
    EXPECT_EQ(std::vector<void *>(a, a + 5), (std::vector<void *>{id(1), id(2), id(4), id(5), id(6)}));
    // A count one too many: the ends pass each other where it says they meet; the walk from the head is right.
    l->l_count++;
    std::fill(a, a + 8, nullptr);
    EXPECT_EQ(linklist_makearray(l, a, 8), 5);
    EXPECT_EQ(std::vector<void *>(a, a + 5), (std::vector<void *>{id(1), id(2), id(4), id(5), id(6)}));
    l->l_count--;
}

TEST_F(LinkList, MakeArrayAnswersMinusOneWhenEmpty)
{
    void *a[4] = {};
    EXPECT_EQ(linklist_makearray(data_list({}), a, 4), -1);
    EXPECT_EQ(linklist_makearray(data_list({1}), nullptr, 4), -1);
    t_linklist *l = data_list({1, 2, 3});
    EXPECT_EQ(linklist_makearray(l, a, 2), 2);
    EXPECT_EQ(a[1], id(2));
    atom at[4];
    EXPECT_EQ(linklist_makeatomarray(l, 4, at), 3);
    EXPECT_EQ(at[2].a_type, A_OBJ);
    EXPECT_EQ(at[2].a_w.w_obj, id(3));
}

TEST_F(LinkList, InsertAndMoveRelativeToItems)
{
    t_linklist *l = data_list({1, 2, 3});
    EXPECT_EQ(linklist_insertbeforeobjptr(l, id(9), id(7)), nullptr);
    EXPECT_EQ(linklist_insertafterobjptr(l, id(9), id(7)), nullptr);
    EXPECT_EQ(linklist_getsize(l), 3);
    EXPECT_NE(linklist_insertbeforeobjptr(l, id(8), id(1)), nullptr);
    EXPECT_NE(linklist_insertafterobjptr(l, id(9), id(3)), nullptr);
    EXPECT_EQ(contents(l), (V{8, 1, 2, 3, 9}));
    EXPECT_NE(linklist_moveafterobjptr(l, id(8), id(9)), nullptr);
    EXPECT_NE(linklist_movebeforeobjptr(l, id(3), id(1)), nullptr);
    EXPECT_EQ(contents(l), (V{3, 1, 2, 9, 8}));
    EXPECT_NE(linklist_moveafterobjptr(l, id(2), id(2)), nullptr);
    EXPECT_EQ(linklist_moveafterobjptr(l, id(2), id(77)), nullptr);
    EXPECT_EQ(contents(l), (V{3, 1, 2, 9, 8}));
    check_links(l);
    linklist_append_unique(l, id(2));
    linklist_append_unique(l, id(5));
    EXPECT_EQ(contents(l), (V{3, 1, 2, 9, 8, 5}));
    linklist_substitute(l, id(9), id(6));
    EXPECT_EQ(contents(l), (V{3, 1, 2, 6, 8, 5}));
}

// --- sorting and searching -------------------------------------------------------------------------------

// Items encode key * 10 + origin; comparisons look at the key only.
long key_le(void *a, void *b) { return reinterpret_cast<long>(a) / 10 <= reinterpret_cast<long>(b) / 10; }
long key_lt(void *a, void *b) { return reinterpret_cast<long>(a) / 10 < reinterpret_cast<long>(b) / 10; }

TEST_F(LinkList, SortIsStableWithLessOrEqualAndSwapsEqualRunsWithLessThan)
{
    t_linklist *l = data_list({30, 11, 20, 12, 31, 13});
    linklist_sort(l, key_le);
    EXPECT_EQ(contents(l), (V{11, 12, 13, 20, 30, 31}));
    check_links(l);
    EXPECT_EQ(linklist_issorted(l, key_le), 1);

    t_linklist *m = data_list({11, 12});
    linklist_sort(m, key_lt); // equal items from the later run move ahead
    EXPECT_EQ(contents(m), (V{12, 11}));

    std::vector<long> many;
    for (long i = 0; i < 1000; i++)
        many.push_back(((i * 7919) % 1000) * 10);
    t_linklist *big = data_list({});
    for (long v : many)
        linklist_append(big, id(v));
    linklist_sort(big, key_le);
    std::sort(many.begin(), many.end());
    EXPECT_EQ(contents(big), many);
    check_links(big);
}

TEST_F(LinkList, InsertSortedAndIsSorted)
{
    t_linklist *l = data_list({10, 20, 40});
    EXPECT_EQ(linklist_insert_sorted(l, id(30), key_lt), 2);
    EXPECT_EQ(linklist_insert_sorted(l, id(50), key_lt), 4);
    EXPECT_EQ(contents(l), (V{10, 20, 30, 40, 50}));
    EXPECT_EQ(linklist_issorted(l, key_lt), 1);
    linklist_swap(l, 0, 1);
    EXPECT_EQ(linklist_issorted(l, key_lt), 0);
    EXPECT_EQ(linklist_issorted(data_list({}), key_lt), 1);
    EXPECT_EQ(linklist_issorted(nullptr, key_lt), 1);
}

long is_even(void *a, void *) { return reinterpret_cast<long>(a) % 2 == 0; }

TEST_F(LinkList, FindFirstAndFindAll)
{
    t_linklist *l = data_list({1, 3, 4, 5, 6});
    void *out = nullptr;
    EXPECT_EQ(linklist_findfirst(l, &out, is_even, nullptr), 2);
    EXPECT_EQ(out, id(4));
    EXPECT_EQ(linklist_findfirst(l, &out, linklist_match, id(5)), 3);
    EXPECT_EQ(linklist_findfirst(l, &out, linklist_match, id(8)), -1);
    EXPECT_EQ(out, nullptr);
    t_linklist *found = nullptr;
    linklist_findall(l, &found, is_even, nullptr);
    ASSERT_NE(found, nullptr);
    lists_.push_back(found);
    linklist_flags(found, OBJ_FLAG_DATA);
    EXPECT_EQ(contents(found), (V{4, 6}));
    t_linklist *none = reinterpret_cast<t_linklist *>(id(1));
    linklist_findall(data_list({1, 3}), &none, is_even, nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST_F(LinkList, ShuffleIsUniformOverAllOrders)
{
    // Swapping each position with any position favours some orders of three items by 5:4; an unbiased shuffle
    // gives each of the six orders a sixth.
    t_linklist *l = data_list({1, 2, 3});
    std::map<V, int> counts;
    const int rounds = 60000;
    for (int i = 0; i < rounds; i++) {
        linklist_shuffle(l);
        counts[contents(l)]++;
    }
    ASSERT_EQ(counts.size(), 6u);
    for (const auto &kv : counts)
        EXPECT_NEAR(kv.second, rounds / 6, rounds / 6 * 0.06);
    check_links(l);
}

// --- ownership ---------------------------------------------------------------------------------------------

TEST_F(LinkList, DeletionFreesObjectsUnlessListOrElementKeepsThem)
{
    t_linklist *l = linklist_new();
    for (long i = 1; i <= 5; i++)
        linklist_append(l, item_new(i));
    Item *kept = static_cast<Item *>(linklist_getindex(l, 1));
    linklist_objptrflags(l, kept, OBJ_FLAG_REF);
    EXPECT_EQ(linklist_deleteindex(l, 0), 0);
    EXPECT_EQ(g_freed_items, V{1});
    EXPECT_EQ(linklist_deleteobject(l, kept), 0); // element flag 1: detached, not freed
    EXPECT_EQ(g_freed_items, V{1});
    Item *chucked = static_cast<Item *>(linklist_getindex(l, 0));
    EXPECT_EQ(linklist_chuckindex(l, 0), 0);
    EXPECT_EQ(linklist_deleteindex(l, 7), -1);
    EXPECT_EQ(linklist_deleteobject(l, kept), -1);
    object_free(l); // frees what is left: 4 and 5
    EXPECT_EQ(g_freed_items, (V{1, 4, 5}));
    object_free(kept);
    object_free(chucked);

    t_linklist *refs = linklist_new();
    linklist_flags(refs, OBJ_FLAG_REF);
    Item *a = item_new(7);
    linklist_append(refs, a);
    linklist_clear(refs);
    EXPECT_EQ(linklist_getsize(refs), 0);
    object_free(refs);
    EXPECT_EQ(g_freed_items, (V{1, 4, 5, 2, 3}));
    object_free(a);
}

TEST_F(LinkList, MemoryItemsAreFreedAsBlocksAndChuckFreesNothing)
{
    t_linklist *l = linklist_new();
    linklist_flags(l, OBJ_FLAG_MEMORY);
    for (int i = 0; i < 4; i++)
        linklist_append(l, sysmem_newptr(32));
    linklist_deleteindex(l, 1);
    linklist_clear(l); // under ASan a wrong free call would be reported here
    EXPECT_EQ(linklist_getsize(l), 0);
    EXPECT_EQ(l->l_head, nullptr);
    object_free(l);

    t_linklist *c = linklist_new();
    Item *a = item_new(1), *b = item_new(2);
    linklist_append(c, a);
    linklist_append(c, b);
    linklist_chuck(c);
    EXPECT_TRUE(g_freed_items.empty());
    object_free(a);
    object_free(b);
}

// --- iteration with deletion -------------------------------------------------------------------------------

struct DeleteDuring {
    t_linklist *list;
    long target;      // the item to delete when visiting `at`
    long at;
    std::vector<long> seen;
    t_atom_long size_inside = -1;
    t_atom_long result = -2;
};

void *delete_during(void *item, void *arg)
{
    auto *d = static_cast<DeleteDuring *>(arg);
    long v = reinterpret_cast<long>(item);
    d->seen.push_back(v);
    if (v == d->at) {
        d->result = linklist_deleteindex(d->list, (long)linklist_objptr2index(d->list, id(d->target)));
        d->size_inside = linklist_getsize(d->list);
    }
    return nullptr;
}

TEST_F(LinkList, DeletingTheVisitedItemRemovesItAtOnce)
{
    t_linklist *l = data_list({1, 2, 3});
    DeleteDuring d{l, 2, 2, {}};
    linklist_funall(l, as_method(delete_during), &d);
    EXPECT_EQ(d.seen, (V{1, 2, 3}));
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.size_inside, 2);
    EXPECT_EQ(contents(l), (V{1, 3}));
    check_links(l);
}

TEST_F(LinkList, DeletingALaterItemSkipsItAndSweepsAfterwards)
{
    t_linklist *l = data_list({1, 2, 3});
    DeleteDuring d{l, 3, 1, {}};
    linklist_funall(l, as_method(delete_during), &d);
    EXPECT_EQ(d.seen, (V{1, 2}));
    EXPECT_EQ(d.result, -1);       // marked, not removed
    EXPECT_EQ(d.size_inside, 3);   // still counted inside the callback
    EXPECT_EQ(linklist_getsize(l), 2);
    EXPECT_EQ(contents(l), (V{1, 2}));
    EXPECT_EQ(l->l_dirty, 0);
    check_links(l);
}

struct ChuckOther {
    t_linklist *list;
    Item *other;
    t_atom_long result = -2;
};

void *chuck_other(void *item, void *arg)
{
    auto *c = static_cast<ChuckOther *>(arg);
    if (static_cast<Item *>(item)->id == 1)
        c->result = linklist_chuckindex(c->list, 2);
    return nullptr;
}

TEST_F(LinkList, ChuckingAnotherElementDuringIterationAnswersMinusOneYetDetaches)
{
    t_linklist *l = linklist_new();
    Item *items[3] = {item_new(1), item_new(2), item_new(3)};
    for (Item *i : items)
        linklist_append(l, i);
    ChuckOther c{l, items[2]};
    linklist_funall(l, as_method(chuck_other), &c);
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(linklist_getsize(l), 2);
    object_free(l);
    EXPECT_EQ(g_freed_items, (V{1, 2})); // the chucked item was detached, not freed
    object_free(items[2]);
}

// A nested iteration deletes the element the outer iteration will step to next. The outer iteration must
// neither step onto freed memory (ASan would report it) nor visit the deleted item.
struct Nested {
    t_linklist *list;
    std::vector<long> outer;
};

void *inner_delete(void *item, void *arg)
{
    auto *n = static_cast<Nested *>(arg);
    if (item == id(2))
        linklist_deleteindex(n->list, 1); // the inner iteration's own current element
    return nullptr;
}

void *outer_visit(void *item, void *arg)
{
    auto *n = static_cast<Nested *>(arg);
    n->outer.push_back(reinterpret_cast<long>(item));
    if (item == id(1))
        linklist_funall(n->list, as_method(inner_delete), n);
    return nullptr;
}

TEST_F(LinkList, NestedIterationNeverStepsOntoAnElementTheInnerOneDeleted)
{
    t_linklist *l = data_list({1, 2, 3});
    Nested n{l, {}};
    linklist_funall(l, as_method(outer_visit), &n);
    EXPECT_EQ(n.outer, (V{1, 3}));
    EXPECT_EQ(contents(l), (V{1, 3}));
    EXPECT_EQ(l->l_released, nullptr);
    check_links(l);
}

struct ClearDuring {
    t_linklist *list;
    std::vector<long> seen;
};

void *clear_during(void *item, void *arg)
{
    auto *c = static_cast<ClearDuring *>(arg);
    c->seen.push_back(static_cast<Item *>(item)->id);
    linklist_clear(c->list);
    return nullptr;
}

TEST_F(LinkList, ClearingDuringIterationEmptiesAtOnceAndFreesEveryItem)
{
    t_linklist *l = linklist_new();
    for (long i = 1; i <= 4; i++)
        linklist_append(l, item_new(i));
    ClearDuring c{l, {}};
    linklist_funall(l, as_method(clear_during), &c);
    EXPECT_EQ(c.seen, V{1});
    EXPECT_EQ(linklist_getsize(l), 0);
    EXPECT_EQ(l->l_head, nullptr);
    EXPECT_EQ(l->l_released, nullptr);
    EXPECT_EQ(g_freed_items, (V{1, 2, 3, 4}));
    object_free(l);
}

long is_odd_item(void *item, void *) { return static_cast<Item *>(item)->id % 2; }

TEST_F(LinkList, PruneDeletesOrChucksWhatPasses)
{
    t_linklist *l = linklist_new();
    for (long i = 1; i <= 5; i++)
        linklist_append(l, item_new(i));
    linklist_prune(l, is_odd_item, nullptr, 0);
    EXPECT_EQ(g_freed_items, (V{1, 3, 5}));
    EXPECT_EQ(linklist_getsize(l), 2);
    check_links(l);
    Item *two = static_cast<Item *>(linklist_getindex(l, 0));
    Item *four = static_cast<Item *>(linklist_getindex(l, 1));
    linklist_prune(l, [](void *, void *) -> long { return 1; }, nullptr, 1);
    EXPECT_EQ(linklist_getsize(l), 0);
    EXPECT_EQ(g_freed_items.size(), 3u);
    object_free(l);
    object_free(two);
    object_free(four);
}

void *stop_at_two(void *item, void *) { return item == id(2) ? id(1) : nullptr; }
void *never_stop(void *, void *) { return nullptr; }

TEST_F(LinkList, FunallBreakAnswersOneOnlyWhenStopped)
{
    t_linklist *l = data_list({1, 2, 3});
    EXPECT_EQ(linklist_funall_break(l, as_method(stop_at_two), nullptr), 1);
    EXPECT_EQ(linklist_funall_break(l, as_method(never_stop), nullptr), 0);
    EXPECT_EQ(linklist_funindex(l, 1, as_method(stop_at_two), nullptr), id(1));
    EXPECT_EQ(linklist_funindex(l, 5, as_method(stop_at_two), nullptr), nullptr);
}

// --- messages ----------------------------------------------------------------------------------------------

TEST_F(LinkList, MethodallReachesObjectsUnlessFlagsForbidMessages)
{
    t_linklist *l = linklist_new();
    Item *a = item_new(1), *b = item_new(2);
    linklist_append(l, a);
    linklist_append(l, b);
    linklist_methodall(l, gensym("bump"), 3);
    EXPECT_EQ(a->bumps, 3);
    EXPECT_EQ(b->bumps, 3);
    EXPECT_EQ(linklist_methodindex(l, 1, gensym("bump"), 1), id(2));
    EXPECT_EQ(b->bumps, 4);
    for (long flags : {OBJ_FLAG_DATA, OBJ_FLAG_MEMORY}) {
        linklist_flags(l, flags);
        linklist_methodall(l, gensym("bump"), 100);
        EXPECT_EQ(linklist_methodindex(l, 0, gensym("bump"), 100), nullptr);
    }
    EXPECT_EQ(a->bumps, 3);
    EXPECT_EQ(b->bumps, 4);
    linklist_flags(l, OBJ_FLAG_OBJ);
    // The same operations through the central method call.
    EXPECT_EQ(object_method(l, gensym("getsize")), id(2));
    object_method(l, gensym("methodall"), gensym("bump"), 10);
    EXPECT_EQ(a->bumps, 13);
    EXPECT_EQ(object_method(l, gensym("methodindex"), 0, gensym("bump"), 1), id(1));
    EXPECT_EQ(object_method(l, gensym("getindex"), 1), b);
    object_free(l);
    EXPECT_EQ(g_freed_items, (V{1, 2}));
}

// --- locks -------------------------------------------------------------------------------------------------

TEST_F(LinkList, LockKindsAndTheReadOnlyFlag)
{
    t_linklist *rw = linklist_new_locktype(LINKLIST_LOCK_RWLOCK);
    t_linklist *none = linklist_new_locktype(5);
    t_linklist *ro = linklist_new_readonly(1);
    lists_.insert(lists_.end(), {rw, none, ro});
    EXPECT_NE(rw->l_lock, nullptr);
    EXPECT_EQ(none->l_lock, nullptr);
    EXPECT_EQ(ro->l_lock, nullptr);
    for (t_linklist *l : {rw, none, ro}) {
        linklist_flags(l, OBJ_FLAG_DATA);
        linklist_append(l, id(1));
        linklist_append(l, id(2));
        EXPECT_EQ(contents(l), (V{1, 2}));
    }
    linklist_readonly(ro, 0); // becoming writable makes the lock of the list's kind
    EXPECT_NE(ro->l_lock, nullptr);
    linklist_append(ro, id(3));
    EXPECT_EQ(contents(ro), (V{1, 2, 3}));
    linklist_readonly(ro, 1);
    linklist_append(ro, id(4)); // the lock stays but is no longer taken
    EXPECT_EQ(linklist_getsize(ro), 4);
}

TEST_F(LinkList, NullListAnswers)
{
    void *out = id(1);
    EXPECT_EQ(linklist_getsize(nullptr), 0);
    EXPECT_EQ(linklist_getindex(nullptr, 0), nullptr);
    EXPECT_EQ(linklist_append(nullptr, id(1)), -1);
    EXPECT_EQ(linklist_insertindex(nullptr, id(1), 0), -1);
    EXPECT_EQ(linklist_deleteindex(nullptr, 0), -1);
    EXPECT_EQ(linklist_objptr2index(nullptr, id(1)), -1);
    EXPECT_EQ(linklist_makearray(nullptr, &out, 1), -1);
    EXPECT_EQ(linklist_findfirst(nullptr, &out, is_even, nullptr), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(linklist_isiterating(nullptr), 0);
    EXPECT_EQ(linklist_getflags(nullptr), 0);
    EXPECT_EQ(linklist_readonly(nullptr, 1), 0);
}

// --- threads -----------------------------------------------------------------------------------------------

// Readers iterate while writers delete anywhere and append; one reader deletes from inside its callbacks.
// Elements are memory blocks: an iteration that stepped onto a freed element is an ASan report. Items are
// plain data that outlive the list, so only the list's own memory is under test. Every item is appended
// once, in pool order, so each pass must see items in strictly rising order, and at the end the list holds
// exactly the items appended since the last clear that no deletion reported removing.
constexpr long kPool = 8192;
long g_item_values[kPool];

struct Stress {
    t_linklist *list;
    std::atomic<long> visits{0};
    std::atomic<long> disorder{0};   // a pass met an item at or below the one it met before
    std::atomic<long> badvalue{0};
    std::atomic<long> twice{0};      // a deletion reported for an item already removed
    std::atomic<char> removed[kPool] = {};
};

struct Pass {
    Stress *s;
    long last = -1;
};

long pool_index(void *item) { return static_cast<long>(static_cast<long *>(item) - g_item_values); }

void note_removed(Stress *s, void *item)
{
    if (s->removed[pool_index(item)].exchange(1))
        s->twice++;
}

void *touch_value(void *item, void *arg)
{
    auto *p = static_cast<Pass *>(arg);
    if (*static_cast<long *>(item) != 0x5eed)
        p->s->badvalue++;
    long i = pool_index(item);
    if (i <= p->last)
        p->s->disorder++;
    p->last = i;
    p->s->visits++;
    return nullptr;
}

void *delete_self_sometimes(void *item, void *arg)
{
    auto *p = static_cast<Pass *>(arg);
    touch_value(item, arg);
    if (pool_index(item) % 3 == 0 && linklist_deleteobject(p->s->list, item) == 0)
        note_removed(p->s, item);
    return nullptr;
}

void *collect(void *item, void *arg)
{
    static_cast<std::vector<long> *>(arg)->push_back(pool_index(item));
    return nullptr;
}

void stress(long locktype)
{
    for (long &v : g_item_values)
        v = 0x5eed;
    t_linklist *l = linklist_new_locktype(locktype);
    linklist_flags(l, OBJ_FLAG_DATA);
    long next = 0;
    for (int i = 0; i < 200; i++)
        linklist_append(l, &g_item_values[next++]);
    auto s = std::make_unique<Stress>();
    s->list = l;
    long cleared_below = 0; // items under this index were in the list at its last clear
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; t++)
        threads.emplace_back([&, t] {
            while (!stop) {
                Pass p{s.get()};
                linklist_funall(l, as_method(t == 2 ? delete_self_sometimes : touch_value), &p);
            }
        });
    threads.emplace_back([&] {
        while (s->visits.load() == 0) // start once the readers are running
            std::this_thread::yield();
        for (int round = 0; round < 4000; round++) {
            long n = (long)linklist_getsize(l);
            if (n > 0) {
                void *item = linklist_getindex(l, round % n);
                if (item && linklist_deleteobject(l, item) == 0)
                    note_removed(s.get(), item);
            }
            linklist_append(l, &g_item_values[next++]);
            if (round % 400 == 0) {
                cleared_below = next;
                linklist_clear(l);
                for (int i = 0; i < 100; i++)
                    linklist_append(l, &g_item_values[next++]);
            }
        }
        stop = true;
    });
    for (auto &t : threads)
        t.join();
    ASSERT_LE(next, kPool);
    EXPECT_EQ(s->disorder.load(), 0);
    EXPECT_EQ(s->badvalue.load(), 0);
    EXPECT_EQ(s->twice.load(), 0);
    EXPECT_EQ(linklist_isiterating(l), 0);
    EXPECT_EQ(l->l_dirty, 0);
    EXPECT_EQ(l->l_released, nullptr);
    t_atom_long n = 0;
    for (t_llelem *e = l->l_head; e; e = e->next, n++)
        EXPECT_EQ(e->marked, 0);
    EXPECT_EQ(n, linklist_getsize(l));
    // The survivors: every item appended since the last clear and not removed, in append order.
    std::vector<long> expected, held;
    for (long i = cleared_below; i < next; i++)
        if (!s->removed[i].load())
            expected.push_back(i);
    linklist_funall(l, as_method(collect), &held);
    EXPECT_EQ(held, expected);
    EXPECT_EQ(linklist_getsize(l), static_cast<t_atom_long>(expected.size()));
    object_free(l);
}

TEST_F(LinkList, ConcurrentIterationAndDeletionOnAMutexList) { stress(LINKLIST_LOCK_MUTEX); }

TEST_F(LinkList, ConcurrentIterationAndDeletionOnAReaderWriterList) { stress(LINKLIST_LOCK_RWLOCK); }

} // namespace

// A walk one item at a time sees what a callback iteration sees: the items in order, those deleted meanwhile
// (the one it stands on, the next one) skipped without touching freed memory, one appended meanwhile
// included; the deleted elements go when the walk ends.
TEST(Linklist, AWalkSkipsWhatIsDeletedMeanwhileAndSweepsAtItsEnd)
{
    t_linklist *l = linklist_new();
    for (long i = 1; i <= 5; i++)
        linklist_append(l, item_new(i));
    g_freed_items.clear();
    t_linklist_walk w;
    linklist_walk_begin(l, &w);
    Item *first = static_cast<Item *>(linklist_walk_next(&w));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 1);
    void *second = linklist_getindex(l, 1);
    EXPECT_EQ(linklist_deleteobject(l, first), 0);    // the item the walk stands on, freed at once
    EXPECT_EQ(linklist_deleteobject(l, second), 0);   // and the next one
    EXPECT_EQ(g_freed_items, (std::vector<long>{1, 2}));
    linklist_append(l, item_new(6));
    std::vector<long> rest;
    while (void *item = linklist_walk_next(&w))
        rest.push_back(static_cast<Item *>(item)->id);
    EXPECT_EQ(rest, (std::vector<long>{3, 4, 5, 6}));
    EXPECT_EQ(linklist_walk_next(&w), nullptr);
    EXPECT_EQ(linklist_isiterating(l), 1);
    linklist_walk_end(&w);
    EXPECT_EQ(linklist_isiterating(l), 0);
    EXPECT_EQ(linklist_getsize(l), 4);
    EXPECT_EQ(static_cast<Item *>(linklist_getindex(l, 0))->id, 3);
    object_free(l);
}
