// The hash table: slot counts, value ownership on store, replace and removal, duplicate keys, key listing,
// visiting (with removal from inside callbacks) and the entry messages; small tables share empty slots until
// their first entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/kernel_testing.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/invariants.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

namespace {

// A test object that records its own end. The object header has to stay the first member, because
// pointers are cast between object and Value in both directions.
struct Value {
    object ob;
    long id;
    long pokes;
};

// Ids in the order their values were freed. It is shared by the whole program, so SetUp empties
// it, and tests that loop over several tables empty it again for each one.
std::vector<long> g_freed_values;

void value_free(Value *x) { g_freed_values.push_back(x->id); }
// The argument is a number carried in a pointer and is never dereferenced: sending 10 adds 10 to
// the sum.
void *value_poke(Value *x, void *by)
{
    x->pokes += (long)(t_ptr_int)by;
    return nullptr;
}
// Not used to build a Value here: value_new allocates through object_alloc and fills in the fields
// itself.
void *value_ctor(void) { return nullptr; }

// The class is built on the first call and kept in a static, so later calls return the same class
// and its methods are added once.
plixclass *value_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("httest_value", as_method(value_ctor), as_method(value_free), sizeof(Value),
                                 nullptr, A_CANT, 0);
        class_addmethod(k, as_method(value_poke), "poke", A_CANT, 0);
        return k;
    }();
    return c;
}

// The caller owns the result until it stores it in a table that frees its values. Freeing it by
// either route puts the id in g_freed_values.
object *value_new(long id)
{
    auto *x = static_cast<Value *>(object_alloc(value_class()));
    x->id = id;
    x->pokes = 0;
    return &x->ob;
}

// Valid only for pointers that came from value_new; a stored long or a memory block has no id to
// read.
long id_of(object *v) { return reinterpret_cast<Value *>(v)->id; }

symbol *key(const std::string &s) { return gensym(s.c_str()); }

// Gives each test a fresh table of default size. Values still in it are freed with it in TearDown,
// after the test's last check, so a test has to free by hand just those values the table does not
// own.
class HashTab : public testing::Test {
protected:
    static void SetUpTestSuite() { obex_init(); }
    void SetUp() override
    {
        g_freed_values.clear();
        table_ = hashtab_new(0);
        ASSERT_NE(table_, nullptr);
    }
    void TearDown() override
    {
        // TearDown still runs when the assertion in SetUp fails, and then there is no table to
        // free.
        if (table_)
            object_free(table_);
    }
    t_hashtab *table_ = nullptr;
};

using V = std::vector<long>;

TEST_F(HashTab, SlotCountIsOddAndDefaultsTo59)
{
    // Zero and negative requests get the default, an even request goes up by one (100 becomes
    // 101), and an odd one is kept as it is.
    struct Case {
        t_atom_long asked, made;
    } const cases[] = {{0, 59}, {-3, 59}, {100, 101}, {7, 7}, {1, 1}, {3499, 3499}};
    for (const Case &c : cases) {
        t_hashtab *t = hashtab_new(c.asked);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->slotcount, c.made) << c.asked;
        object_free(t);
    }
}

TEST_F(HashTab, ASmallTableReadsAsEmptyUntilItsFirstEntryGivesItSlotsOfItsOwn)
{
    // The size made is what decides: a request for 0 makes 59 slots and so shares. 63 and 65 are
    // neighbouring odd sizes and pin down the boundary.
    struct Case {
        t_atom_long slots;
        bool shared;   // starts on the array every small empty table reads
    } const cases[] = {{1, true}, {7, true}, {0, true}, {63, true}, {65, false}, {3499, false}};
    // Never stored into, so its slots pointer stays that of the shared array and serves to
    // recognise it in the other tables.
    t_hashtab *other = hashtab_new(7);
    ASSERT_NE(other, nullptr);
    for (const Case &c : cases) {
        t_hashtab *t = hashtab_new(c.slots);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->slots, nullptr) << c.slots;
        EXPECT_EQ(t->slots == other->slots, c.shared) << c.slots;
        for (t_atom_long i = 0; i < t->slotcount; i++)
            ASSERT_EQ(t->slots[i], nullptr) << c.slots << " slot " << i;
        object *found = nullptr;
        // Lookup, clear and delete must all cope with a table that has no slots of its own.
        // Clearing nothing succeeds, while deleting an absent key reports failure.
        EXPECT_NE(hashtab_lookup(t, gensym("ht_first"), &found), 0);
        EXPECT_EQ(hashtab_getsize(t), 0);
        EXPECT_EQ(hashtab_clear(t), 0);
        EXPECT_NE(hashtab_delete(t, gensym("ht_first")), 0);
        ASSERT_EQ(hashtab_storelong(t, gensym("ht_first"), 11), 0) << c.slots;
        ASSERT_EQ(hashtab_storelong(t, gensym("ht_second"), 12), 0) << c.slots;
        // The first store has to move the table to its own array. An entry written into the shared
        // one would show up in every small empty table.
        EXPECT_NE(t->slots, other->slots) << c.slots;
        t_atom_long v = 0;
        EXPECT_EQ(hashtab_lookuplong(t, gensym("ht_first"), &v), 0);
        EXPECT_EQ(v, 11);
        EXPECT_EQ(hashtab_getsize(t), 2);
        EXPECT_EQ(hashtab_clear(t), 0);
        EXPECT_EQ(hashtab_getsize(t), 0);
        ASSERT_EQ(hashtab_storelong(t, gensym("ht_first"), 13), 0) << "stores again after a clear";
        EXPECT_EQ(hashtab_lookuplong(t, gensym("ht_first"), &v), 0);
        EXPECT_EQ(v, 13);
        object_free(t);
        // The shared slots stay empty whatever the other tables held.
        for (t_atom_long i = 0; i < other->slotcount; i++)
            ASSERT_EQ(other->slots[i], nullptr) << "after " << c.slots;
        EXPECT_EQ(hashtab_getsize(other), 0);
    }
    object_free(other);
}

TEST_F(HashTab, StoreLookupAndReplaceFreesTheOldObject)
{
    object *a = value_new(1), *b = value_new(2);
    EXPECT_EQ(hashtab_store(table_, key("a"), a), 0);
    object *out = nullptr;
    EXPECT_EQ(hashtab_lookup(table_, key("a"), &out), 0);
    EXPECT_EQ(out, a);
    // Old and new value are one object here, so freeing the old one would leave the table holding
    // a dead pointer.
    EXPECT_EQ(hashtab_store(table_, key("a"), a), 0); // the same value again: not freed
    EXPECT_TRUE(g_freed_values.empty());
    EXPECT_EQ(hashtab_store(table_, key("a"), b), 0);
    EXPECT_EQ(g_freed_values, V{1});
    EXPECT_EQ(hashtab_getsize(table_), 1);
    // A failed lookup also resets the output, which still held a from the lookup before.
    EXPECT_EQ(hashtab_lookup(table_, key("missing"), &out), -1);
    EXPECT_EQ(out, nullptr);
    // The key exists, yet a call with nowhere to put the value counts as a failure.
    EXPECT_EQ(hashtab_lookup(table_, key("a"), nullptr), -1);
}

TEST_F(HashTab, StoreSafeReplacesWithoutFreeing)
{
    object *a = value_new(1), *b = value_new(2);
    hashtab_store(table_, key("k"), a);
    hashtab_keyflags(table_, key("k"), OBJ_FLAG_SILENT);
    // The replaced value goes back to the caller, which is why a is freed by hand below. The table
    // now owns b and frees it in TearDown.
    EXPECT_EQ(hashtab_store_safe(table_, key("k"), b), 0);
    EXPECT_TRUE(g_freed_values.empty());
    EXPECT_EQ(hashtab_getkeyflags(table_, key("k")), OBJ_FLAG_SILENT); // entry flags stay
    // With a key not yet present it simply adds an entry, and a null value counts as an entry like
    // any other.
    EXPECT_EQ(hashtab_store_safe(table_, key("new"), nullptr), 0);
    EXPECT_EQ(hashtab_getsize(table_), 2);
    object_free(a);
    EXPECT_EQ(g_freed_values, V{1});
}

TEST_F(HashTab, NoLookupFlagAddsADuplicateFoundSecond)
{
    object *a = value_new(1), *b = value_new(2);
    hashtab_store(table_, key("dup"), a);
    // The flag skips the search for an existing key, so b gets a second entry instead of replacing
    // a and freeing it.
    hashtab_storeflags(table_, key("dup"), b, OBJ_FLAG_NOLOOKUP);
    EXPECT_EQ(hashtab_getsize(table_), 2);
    object *out = nullptr;
    hashtab_lookup(table_, key("dup"), &out);
    EXPECT_EQ(out, a);
    EXPECT_EQ(hashtab_getkeyflags(table_, key("dup")), 0); // the flag itself is never stored
    // Deleting removes one entry, the first one stored; the next lookup then reaches b, which had
    // been hidden behind it.
    EXPECT_EQ(hashtab_delete(table_, key("dup")), 0);
    hashtab_lookup(table_, key("dup"), &out);
    EXPECT_EQ(out, b);
    EXPECT_EQ(g_freed_values, V{1});
}

TEST_F(HashTab, DataValuesSurviveDeleteAndClear)
{
    hashtab_storelong(table_, key("n"), 42);
    hashtab_storesym(table_, key("s"), key("text"));
    t_atom_long n = 0;
    symbol *s = nullptr;
    EXPECT_EQ(hashtab_lookuplong(table_, key("n"), &n), 0);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(hashtab_lookupsym(table_, key("s"), &s), 0);
    EXPECT_EQ(s, key("text"));
    object *v = nullptr;
    // Starts at a value the lookup would not give, so the check below shows that the flags were
    // really written.
    long flags = -1;
    EXPECT_EQ(hashtab_lookupflags(table_, key("n"), &v, &flags), 0);
    EXPECT_EQ(flags, OBJ_FLAG_DATA);
    EXPECT_EQ(hashtab_delete(table_, key("n")), 0); // 42 is not a pointer: deleting must not touch it
    EXPECT_EQ(hashtab_clear(table_), 0);
    EXPECT_EQ(hashtab_getsize(table_), 0);
    // The failed lookup writes 0 over the 42 left from before.
    EXPECT_EQ(hashtab_lookuplong(table_, key("n"), &n), -1);
    EXPECT_EQ(n, 0);
}

TEST_F(HashTab, OwnershipByTableAndEntryFlags)
{
    object *ref = value_new(1), *obj = value_new(2), *kept = value_new(3);
    hashtab_storeflags(table_, key("ref"), ref, OBJ_FLAG_REF);
    hashtab_store(table_, key("obj"), obj);
    hashtab_store(table_, key("kept"), kept);
    // The flags in force at the time of removal count, not those at the time of storing: kept went
    // in as owned, and this takes it out of the table's care.
    hashtab_keyflags(table_, key("kept"), OBJ_FLAG_DATA);
    char *block = sysmem_newptr(40);
    hashtab_storeflags(table_, key("mem"), reinterpret_cast<object *>(block), OBJ_FLAG_MEMORY);
    // Takes the entry out and leaves the object to the caller. The second call finds no such key
    // and fails.
    EXPECT_EQ(hashtab_chuckkey(table_, key("obj")), 0); // never frees
    EXPECT_EQ(hashtab_chuckkey(table_, key("obj")), -1);
    hashtab_clear(table_); // the block goes through sysmem_freeptr (ASan checks the call)
    EXPECT_TRUE(g_freed_values.empty());
    // None of the three was freed by the table, each for its own reason: a reference entry, a
    // chucked key and a data flag. They are still valid and end here.
    for (object *o : {ref, obj, kept})
        object_free(o);
    EXPECT_EQ(g_freed_values, (V{1, 2, 3}));
}

TEST_F(HashTab, NonObjectsAreNeverFreedAsObjects)
{
    // Stored without any flag, so nothing but the table's own look at the value can tell it from
    // an object. Being static, the array stays readable afterwards and must never reach a free.
    static long not_an_object[4] = {1, 2, 3, 4};
    hashtab_store(table_, key("x"), reinterpret_cast<object *>(not_an_object));
    hashtab_store(table_, key("x"), nullptr); // replaced: no magic word, left alone
    hashtab_store(table_, key("y"), reinterpret_cast<object *>(not_an_object));
    hashtab_delete(table_, key("y"));
    EXPECT_EQ(not_an_object[1], 2);
}

TEST_F(HashTab, GetKeysAllocatesOrFillsTheCallersArray)
{
    long kc = 0;
    symbol **kv = nullptr;
    // An empty table is a success, not an error: the count is 0 and no array is allocated, so
    // there is nothing to free.
    EXPECT_EQ(hashtab_getkeys(table_, &kc, &kv), 0);
    EXPECT_EQ(kc, 0);
    EXPECT_EQ(kv, nullptr);
    std::vector<std::string> names = {"alpha", "beta", "gamma", "delta", "epsilon"};
    for (const auto &n : names)
        hashtab_storelong(table_, key(n), 1);
    hashtab_getkeys(table_, &kc, &kv);
    ASSERT_EQ(kc, 5);
    std::vector<std::string> got;
    for (long i = 0; i < kc; i++)
        got.push_back(kv[i]->s_name);
    sysmem_freeptr(kv);
    // Listing order depends on the symbols' addresses, which can differ from run to run, so both
    // sides are sorted before comparing.
    std::sort(got.begin(), got.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(got, names);
    symbol *small[3];
    // With an array passed in, kc is its capacity on entry and the number written on return: 3 of
    // the 5 keys fit. The pointer is left as it was, and the array stays the caller's.
    kc = 3;
    kv = small;
    hashtab_getkeys(table_, &kc, &kv);
    EXPECT_EQ(kc, 3);
    EXPECT_EQ(kv, small);
}

long collect_value(t_hashtab_entry *e, std::vector<object *> *into)
{
    into->push_back(e->value);
    return 0;
}

long delete_then_copy(t_hashtab_entry *e, std::vector<std::vector<object *>> *copies)
{
    // Inside a visit a deleted entry stays chained, dead, until the visit ends: the copy must skip it.
    if (id_of(e->value) == 2) {
        t_hashtab *x = e->parent;
        hashtab_delete(x, key("k3"));
        std::vector<object *> v(8, nullptr);
        // The buffer has 8 places for at most 7 values, so the returned count always fits and the
        // resize cuts off the unused tail. With k3 deleted, 6 remain.
        v.resize((size_t)hashtab_getvalues(x, v.data(), (t_atom_long)v.size()));
        copies->push_back(v);
    }
    return 0;
}

TEST_F(HashTab, GetValuesCopiesTheLiveValuesInVisitOrderAndCountsThoseThatDidNotFit)
{
    // Many keys in few slots, so that chains and slot order both decide the order.
    t_hashtab *t = hashtab_new(3);
    ASSERT_NE(t, nullptr);
    // Key and id share the number, so k3 holds value 3. Seven keys in three slots put at least
    // three in one of them, whatever their addresses are.
    for (long i = 0; i < 7; i++)
        hashtab_store(t, key("k" + std::to_string(i)), value_new(i));
    std::vector<object *> visited;
    hashtab_funall(t, as_method(collect_value), &visited);
    ASSERT_EQ(visited.size(), 7u);
    std::vector<object *> all(7, nullptr);
    EXPECT_EQ(hashtab_getvalues(t, all.data(), 7), 7);
    EXPECT_EQ(all, visited);
    // Sits just behind the three places the call is told about, so a write too far would replace
    // it.
    object *guard = value_new(99);
    object *room[4] = {nullptr, nullptr, nullptr, guard};
    EXPECT_EQ(hashtab_getvalues(t, room, 3), 7) << "the count is of all live entries";
    EXPECT_EQ(std::vector<object *>(room, room + 3), std::vector<object *>(visited.begin(), visited.begin() + 3));
    EXPECT_EQ(room[3], guard) << "nothing is written past the capacity";
    // A capacity of 0 needs no buffer and still returns the count, so a caller can ask for the
    // size first and allocate afterwards.
    EXPECT_EQ(hashtab_getvalues(t, nullptr, 0), 7);
    std::vector<std::vector<object *>> copies;
    hashtab_funall(t, as_method(delete_then_copy), &copies);
    // One copy, because the callback acts just on value 2. It holds whether k3 was visited before
    // or after k2, since its entry is dead either way.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].size(), 6u);
    for (object *o : copies[0])
        EXPECT_NE(id_of(o), 3) << "a value deleted during a visit is not copied";
    EXPECT_EQ(hashtab_getvalues(nullptr, room, 3), 0);
    object_free(guard);
    object_free(t);
}

// The wanted id travels as a number inside the pointer. The null test comes first so that id_of
// never reads through a null value.
long value_is(void *v, void *want) { return v && id_of(static_cast<object *>(v)) == (long)(t_ptr_int)want; }

TEST_F(HashTab, FindFirstTestsValues)
{
    // Starts as a non-null pointer, its own address, so the null seen after a failed search must
    // have been written by the call.
    void *out = &out;
    EXPECT_EQ(hashtab_findfirst(table_, &out, value_is, (void *)2), -1);
    EXPECT_EQ(out, nullptr);
    for (long i = 1; i <= 3; i++)
        hashtab_store(table_, key("v" + std::to_string(i)), value_new(i));
    EXPECT_EQ(hashtab_findfirst(table_, &out, value_is, (void *)2), 0);
    EXPECT_EQ(id_of(static_cast<object *>(out)), 2);
    EXPECT_EQ(hashtab_findfirst(table_, &out, value_is, (void *)9), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(hashtab_findfirst(nullptr, &out, value_is, nullptr), -1);
}

// funall hands over entries; a callback may delete any key, its own or another one.
struct Visit {
    // Has to be the table under visit, as the callbacks delete from it and store into it while it
    // is being walked.
    t_hashtab *table;
    std::vector<std::string> seen;
};

void *visit_and_delete(t_hashtab_entry *e, Visit *v)
{
    v->seen.push_back(e->key->s_name);
    EXPECT_EQ(e->parent, v->table);
    hashtab_delete(v->table, e->key);
    // The first callback already removes k7, whichever entry it is on. Later calls find nothing,
    // and their result is ignored.
    hashtab_delete(v->table, key("k7")); // another key, possibly in this very slot list
    return nullptr;
}

TEST_F(HashTab, FunallCallbacksReceiveEntriesAndMayDelete)
{
    t_hashtab *t = hashtab_new(3); // few slots: several keys share a list
    for (long i = 0; i < 12; i++)
        hashtab_store(t, key("k" + std::to_string(i)), value_new(i));
    Visit v{t, {}};
    hashtab_funall(t, as_method(visit_and_delete), &v);
    EXPECT_EQ(hashtab_getsize(t), 0);
    EXPECT_EQ(g_freed_values.size(), 12u);
    size_t k7 = (size_t)std::count(v.seen.begin(), v.seen.end(), "k7"); // 0 when deleted before its visit
    EXPECT_LE(k7, 1u);
    // k7 is seen only if it happens to be the very first entry visited, giving 12 visits;
    // otherwise it is gone before its turn and 11 remain.
    EXPECT_EQ(v.seen.size(), 11u + k7);
    object_free(t);
}

// Nonzero means that a may stand before b, which sorts the names upwards. The sort passes entries,
// not values, so the key is at hand.
long by_key_name(void *a, void *b)
{
    return std::string(static_cast<t_hashtab_entry *>(a)->key->s_name) <=
           std::string(static_cast<t_hashtab_entry *>(b)->key->s_name);
}

void *collect_key(t_hashtab_entry *e, std::vector<std::string> *out)
{
    out->push_back(e->key->s_name);
    return nullptr;
}

TEST_F(HashTab, FunallSortedAndLinkListCopies)
{
    // The first letter's character code serves as the id, which differs for these four names.
    for (const char *n : {"delta", "alpha", "charlie", "bravo"})
        hashtab_store(table_, key(n), value_new(n[0]));
    std::vector<std::string> order;
    hashtab_funall_sorted(table_, as_method(collect_key), &order, by_key_name);
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));

    // Passing no list asks for a new one. An empty table returns null instead of an empty list, as
    // the end of this test shows.
    t_linklist *values = hashtab_tolinklist(table_, nullptr);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(linklist_getsize(values), 4);
    EXPECT_EQ(linklist_getflags(values), 0);
    t_linklist *entries = hashtab_entriestolinklist(table_, nullptr);
    ASSERT_NE(entries, nullptr);
    for (long i = 0; i < 4; i++) // both copies follow the order of hashtab_getkeys
        EXPECT_EQ(static_cast<t_hashtab_entry *>(linklist_getindex(entries, i))->value, linklist_getindex(values, i));
    // The table still owns the values and the entries, so the lists must be given up without
    // freeing their items; otherwise the table would be left with dead pointers.
    linklist_chuck(values);
    linklist_chuck(entries);
    EXPECT_TRUE(g_freed_values.empty());
    t_hashtab *empty = hashtab_new(5);
    EXPECT_EQ(hashtab_tolinklist(empty, nullptr), nullptr);
    object_free(empty);
}

// Does the same as value_poke but is called directly as a function, so the test can tell plain
// calls from message sends.
void *poke_value(object *v, void *by)
{
    reinterpret_cast<Value *>(v)->pokes += (long)(t_ptr_int)by;
    return nullptr;
}

TEST_F(HashTab, ObjfunallAndMethodallReachObjectValuesOnly)
{
    object *a = value_new(1), *b = value_new(2);
    hashtab_store(table_, key("a"), a);
    hashtab_store(table_, key("b"), b);
    hashtab_keyflags(table_, key("b"), OBJ_FLAG_DATA); // plain data: no messages
    // Treating this 5 as an object would read through a bad pointer, so the loops below must pass
    // over it.
    hashtab_storelong(table_, key("n"), 5);             // not an object at all
    hashtab_objfunall(table_, as_method(poke_value), (void *)1);
    EXPECT_EQ(reinterpret_cast<Value *>(a)->pokes, 1);
    EXPECT_EQ(reinterpret_cast<Value *>(b)->pokes, 0); // declared plain data: not treated as an object
    hashtab_methodall(table_, gensym("poke"), 10);
    // The sum traces the routes: 1 from the direct call, 10 from the message to every object, then
    // 100 from the same request sent as a message to the table, making 111.
    EXPECT_EQ(reinterpret_cast<Value *>(a)->pokes, 11);
    EXPECT_EQ(reinterpret_cast<Value *>(b)->pokes, 0);
    object_method(table_, gensym("methodall"), gensym("poke"), 100);
    EXPECT_EQ(reinterpret_cast<Value *>(a)->pokes, 111);
    EXPECT_NE(object_method(table_, gensym("class_hashtab")), nullptr);
    // The count comes back inside a pointer: a, b and n make 3.
    EXPECT_EQ(object_method(table_, gensym("getsize")), reinterpret_cast<void *>(3));
    // Its data flag keeps the table from freeing b, so it ends here, although the table still
    // holds the pointer until TearDown. The table itself frees a.
    object_free(b);
}

TEST_F(HashTab, ChuckFreesNoValue)
{
    t_hashtab *t = hashtab_new(7);
    object *a = value_new(1);
    hashtab_store(t, key("a"), a);
    // The table is gone after this call, so a has no other owner left and is freed by hand.
    EXPECT_EQ(hashtab_chuck(t), 0);
    EXPECT_TRUE(g_freed_values.empty());
    object_free(a);
    EXPECT_EQ(hashtab_chuck(nullptr), -1);
}

// Whatever the table and entry flags would free on an ordinary free, a chucked table frees none of it;
// the same table freed normally frees what the flags say. Memory blocks are not seen freeing: the sanitized
// build reports a block freed twice or never.
TEST_F(HashTab, ChuckLeavesEveryKindOfValue)
{
    struct Case {
        const char *name;
        // Table flags cover all of a table's values, entry flags just the one stored with them.
        // The memory cases set the same flag once at each level.
        long slots, tableflags, entryflags;
        bool freed_by_free;
    } const cases[] = {
        {"objects", 7, 0, 0, true},
        {"objects in a sparse table", 101, 0, 0, true},
        {"reference entries", 7, 0, OBJ_FLAG_REF, false},
        {"memory table", 7, OBJ_FLAG_MEMORY, 0, true},
        {"memory entries", 7, 0, OBJ_FLAG_MEMORY, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Decides how a value is made and how it must be released: a block from sysmem_newptr has
        // to go back through sysmem_freeptr, not object_free.
        const bool memory = (c.tableflags | c.entryflags) & OBJ_FLAG_MEMORY;
        for (bool chuck : {true, false}) {
            g_freed_values.clear();
            t_hashtab *t = hashtab_new(c.slots);
            hashtab_flags(t, c.tableflags);
            EXPECT_EQ(hashtab_getflags(t), c.tableflags);
            std::vector<object *> values;
            for (long i = 0; i < 9; i++) {
                values.push_back(memory ? reinterpret_cast<object *>(sysmem_newptr(8)) : value_new(i));
                hashtab_storeflags(t, key("k" + std::to_string(i)), values.back(), c.entryflags);
            }
            if (chuck)
                EXPECT_EQ(hashtab_chuck(t), 0);
            else
                object_free(t);
            const bool freed = !chuck && c.freed_by_free;
            // The list records Value objects alone, so the memory cases expect 0 either way. The
            // plain objects case expects 9 after a free and 0 after a chuck.
            EXPECT_EQ(g_freed_values.size(), freed && !memory ? values.size() : 0u);
            // What the table left alone is released here, after the table has gone. A value it had
            // freed after all would now be freed twice.
            if (!freed)
                for (object *v : values) {
                    if (memory)
                        sysmem_freeptr(v);
                    else
                        object_free(v);
                }
        }
    }
}

TEST_F(HashTab, PrintReportsSlots)
{
    t_hashtab *t = hashtab_new(5);
    hashtab_storelong(t, key("a"), 1);
    hashtab_storelong(t, key("b"), 2);
    PostCapture cap;
    hashtab_print(t);
    std::string out = cap.text();
    EXPECT_NE(out.find("total size is 2 entries"), std::string::npos) << out;
    EXPECT_NE(out.find("out of 5 slots"), std::string::npos) << out;
    // Only the label is checked: whether a and b share a slot depends on their addresses, so the
    // number may be 1 or 2.
    EXPECT_NE(out.find("maximum entries in a slot is"), std::string::npos) << out;
    object_free(t);
}

// The order every listing follows: slot by slot, and in a slot the order stored.
std::vector<symbol *> slot_order(const std::vector<symbol *> &stored, long slots)
{
    std::vector<symbol *> order = stored;
    // Models the table's placement: a key's slot is its address modulo the slot count. The sort
    // must be stable to keep the stored order inside a slot: with 3 slots and remainders 2, 0, 2
    // for k0, k1, k2 the result is k1, k0, k2. The count passed in must be the one the table
    // really has, so the callers use odd sizes.
    std::stable_sort(order.begin(), order.end(), [slots](symbol *a, symbol *b) {
        return (uintptr_t)a % (uintptr_t)slots < (uintptr_t)b % (uintptr_t)slots;
    });
    return order;
}

// Copies the keys and frees the array the table allocated. For an empty table the pointer stays
// null and the count 0, which makes a valid empty range.
std::vector<symbol *> keys_of(t_hashtab *t)
{
    long kc = 0;
    symbol **kv = nullptr;
    hashtab_getkeys(t, &kc, &kv);
    std::vector<symbol *> out(kv, kv + kc);
    sysmem_freeptr(kv);
    return out;
}

// Many keys in few slots (every key collides in a table of one slot), read-only or locked: each key is found
// with its own value, deleted ones are gone and their values freed once, and a key stored again goes last in
// its slot.
TEST_F(HashTab, CollidingKeysStoreDeleteAndListInSlotOrder)
{
    // The sizes run from one chain of 40 to about 17 keys a slot for 1000 in 59. The last case
    // deletes every key, so it also covers a table emptied one entry at a time.
    struct Case {
        long slots, keys, every; // delete each every-th key
        long readonly;
    } const cases[] = {{1, 40, 3, 0}, {3, 200, 2, 0}, {59, 1000, 7, 0}, {5, 300, 4, 1}, {1, 2, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE("slots " + std::to_string(c.slots) + ", keys " + std::to_string(c.keys));
        g_freed_values.clear();
        t_hashtab *t = hashtab_new(c.slots);
        ASSERT_NE(t, nullptr);
        // Set before the first store: the stores and deletes below are expected to succeed on a
        // read-only table too.
        hashtab_readonly(t, c.readonly);
        std::vector<symbol *> stored;
        for (long i = 0; i < c.keys; i++) {
            stored.push_back(key("chain" + std::to_string(c.slots) + "_" + std::to_string(i)));
            ASSERT_EQ(hashtab_store(t, stored.back(), value_new(i)), 0);
        }
        EXPECT_EQ(hashtab_getsize(t), c.keys);
        EXPECT_EQ(keys_of(t), slot_order(stored, c.slots));

        std::vector<symbol *> kept;
        V deleted;
        for (long i = 0; i < c.keys; i++) {
            // With 40 keys and every third deleted, i runs 0, 3, up to 39: 14 go and 26 stay.
            if (i % c.every == 0) {
                ASSERT_EQ(hashtab_delete(t, stored[(size_t)i]), 0);
                deleted.push_back(i);
            } else {
                kept.push_back(stored[(size_t)i]);
            }
        }
        // Comparing the order as well as the ids shows that each delete frees its own value, and
        // does so at once.
        EXPECT_EQ(g_freed_values, deleted);
        EXPECT_EQ(hashtab_getsize(t), (t_atom_long)kept.size());
        for (long i = 0; i < c.keys; i++) {
            object *v = nullptr;
            bool gone = i % c.every == 0;
            EXPECT_EQ(hashtab_lookup(t, stored[(size_t)i], &v), gone ? -1 : 0) << i;
            if (!gone && v) {
                EXPECT_EQ(id_of(v), i);
            }
        }
        EXPECT_EQ(keys_of(t), slot_order(kept, c.slots));

        // Index 0 is divisible by any step, so this key was deleted in every case and can return
        // as a new entry. The id -1 belongs to no other value.
        hashtab_store(t, stored[0], value_new(-1)); // back again: last of its slot
        kept.push_back(stored[0]);
        EXPECT_EQ(keys_of(t), slot_order(kept, c.slots));
        EXPECT_EQ(hashtab_getsize(t), (t_atom_long)kept.size());
        hashtab_check(t);
        object_free(t);
        // One free for each original value and one for the value stored again: 41 for the case of
        // 40 keys.
        EXPECT_EQ(g_freed_values.size(), (size_t)c.keys + 1);
    }
}

// A key deleted inside a visit and stored again in the same callback: the visit goes on past the old entry,
// the new value is what a lookup finds, and each value is freed once.
void *delete_and_store_again(t_hashtab_entry *e, Visit *v)
{
    v->seen.push_back(e->key->s_name);
    // The id test matters as much as the name. The visit later meets the new entry under the same
    // key, and without this test it would delete and store again without end.
    if (std::string(e->key->s_name) == "again1" && id_of(e->value) == 1) {
        // Taken out of the entry before the delete, so that nothing afterwards has to read e.
        symbol *k = e->key;
        hashtab_delete(v->table, k);
        object *none = nullptr;
        EXPECT_EQ(hashtab_lookup(v->table, k, &none), -1);
        hashtab_store(v->table, k, value_new(100));
    }
    return nullptr;
}

TEST_F(HashTab, DeletedEntryStoredAgainDuringAVisit)
{
    t_hashtab *t = hashtab_new(1); // one chain: the new entry lands behind the visit
    for (long i = 0; i < 3; i++)
        hashtab_store(t, key("again" + std::to_string(i)), value_new(i));
    Visit v{t, {}};
    hashtab_funall(t, as_method(delete_and_store_again), &v);
    // The new entry joins the end of the chain the visit is still walking, so again1 turns up a
    // second time, now with value 100.
    EXPECT_EQ(v.seen, (std::vector<std::string>{"again0", "again1", "again2", "again1"}));
    EXPECT_EQ(g_freed_values, V{1});
    object *found = nullptr;
    ASSERT_EQ(hashtab_lookup(t, key("again1"), &found), 0);
    EXPECT_EQ(id_of(found), 100);
    EXPECT_EQ(hashtab_getsize(t), 3);
    // Once the visit is over the dead entry no longer shows, and the key lists in its new place at
    // the end.
    EXPECT_EQ(keys_of(t), (std::vector<symbol *>{key("again0"), key("again2"), key("again1")}));
    object_free(t);
    // The old value of again1 went during the visit; 0, 2 and 100 go with the table, making four.
    EXPECT_EQ(g_freed_values.size(), 4u);
}

// Clearing the table from inside a visit: the visit meets no further entry, every value is freed once.
void *clear_on_first(t_hashtab_entry *e, Visit *v)
{
    v->seen.push_back(e->key->s_name);
    hashtab_clear(v->table);
    // The size drops to 0 at once, even though the visit is still inside the table.
    EXPECT_EQ(hashtab_getsize(v->table), 0);
    return nullptr;
}

TEST_F(HashTab, ClearDuringAVisit)
{
    t_hashtab *t = hashtab_new(3);
    for (long i = 0; i < 9; i++)
        hashtab_store(t, key("clr" + std::to_string(i)), value_new(i));
    Visit v{t, {}};
    hashtab_funall(t, as_method(clear_on_first), &v);
    EXPECT_EQ(v.seen.size(), 1u);
    EXPECT_EQ(g_freed_values.size(), 9u);
    EXPECT_EQ(keys_of(t), std::vector<symbol *>{});
    // After the visit the table takes entries again. This tenth value is freed with the table,
    // which brings the total to 10.
    hashtab_store(t, key("clr0"), value_new(50));
    EXPECT_EQ(hashtab_getsize(t), 1);
    object_free(t);
    EXPECT_EQ(g_freed_values.size(), 10u);
}

TEST_F(HashTab, NullTableAnswers)
{
    object *out = nullptr;
    // Starts at 5 so that the 0 checked at the end is known to come from the call.
    long kc = 5;
    symbol **kv = nullptr;
    EXPECT_EQ(hashtab_store(nullptr, key("a"), nullptr), -1);
    EXPECT_EQ(hashtab_lookup(nullptr, key("a"), &out), -1);
    EXPECT_EQ(hashtab_delete(nullptr, key("a")), -1);
    EXPECT_EQ(hashtab_clear(nullptr), -1);
    EXPECT_EQ(hashtab_getsize(nullptr), 0);
    EXPECT_EQ(hashtab_getflags(nullptr), 0);
    EXPECT_EQ(hashtab_getkeyflags(nullptr, key("a")), 0);
    EXPECT_EQ(hashtab_getkeys(nullptr, &kc, &kv), 0);
    EXPECT_EQ(kc, 0);
}

// --- notifications -----------------------------------------------------------------------------------------

struct Note {
    std::string msg;
    // Compared by address. That works for keys because gensym returns the same symbol for the same
    // name.
    void *data;
    bool operator==(const Note &o) const { return msg == o.msg && data == o.data; }
};

// Found by googletest through the argument's type, so a failed comparison prints message names and
// addresses instead of raw bytes.
void PrintTo(const Note &n, std::ostream *os) { *os << n.msg << "(" << n.data << ")"; }

// Watches one table: registers it under a unique name and attaches a recorder that keeps what the table
// notifies its clients.
void *recorder_notify(object *, symbol *, symbol *msg, object *, void *data);

// Follows a change from the table to its clients: watch ties the recorder to a table, the table
// notifies, and recorder_notify adds a Note to notes_, which the test compares with the expected
// sequence. The list is static because the notify method receives a bare object and has no way
// back to the fixture. The tables belong to the tests, which dispose of them before TearDown frees
// the recorder.
class HashTabNotify : public testing::Test {
protected:
    static void SetUpTestSuite() { obex_init(); }
    void SetUp() override
    {
        static plixclass *c = [] {
            // The size leaves room for one pointer behind the object header, and the obex offset
            // set below names that very place. The two have to change together.
            plixclass *k = class_new("hashtab_test_recorder", nullptr, nullptr, sizeof(object) + sizeof(void *),
                                     nullptr, 0);
            class_addmethod(k, PLIX_METHOD(recorder_notify), "notify", A_CANT, 0);
            class_obexoffset_set(k, sizeof(object));
            return k;
        }();
        recorder_ = static_cast<object *>(object_alloc(c));
        // A static list outlives each test, so the notes of the one before are dropped here.
        notes_.clear();
    }
    void TearDown() override { object_free(recorder_); }

    t_hashtab *watch(t_hashtab *t)
    {
        // The table is registered first, so that there is a registered object to attach to. The
        // unique name keeps tables of different tests from meeting under one name.
        object_register(gensym("nobox"), symbol_unique(), t);
        object_attach_byptr(recorder_, t);
        return t;
    }
    object *recorder_ = nullptr;

public:
    static std::vector<Note> notes_;
};

void *recorder_notify(object *, symbol *, symbol *msg, object *, void *data)
{
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. Messages such as "willfree" and "free" are passed over.
    if (std::string(msg->s_name).rfind("hashtab_", 0) == 0)
        HashTabNotify::notes_.push_back({msg->s_name, data});
    return nullptr;
}

std::vector<Note> HashTabNotify::notes_;

using N = std::vector<Note>;

TEST_F(HashTabNotify, StoreReplaceAndDeleteAnnounceTheKey)
{
    t_hashtab *t = watch(hashtab_new(7));
    hashtab_storelong(t, key("a"), 1);
    hashtab_storelong(t, key("a"), 2);
    hashtab_store_safe(t, key("b"), nullptr);
    hashtab_delete(t, key("a"));
    hashtab_chuckkey(t, key("b"));
    // Replacing a value announces the key as new again, with no free message for the old value.
    // Chucking a key is announced like a delete, although the value is not freed.
    EXPECT_EQ(notes_, (N{{"hashtab_entry_new", key("a")},
                         {"hashtab_entry_new", key("a")},
                         {"hashtab_entry_new", key("b")},
                         {"hashtab_entry_free", key("a")},
                         {"hashtab_entry_free", key("b")}}));
    notes_.clear();
    // Freeing ends the table's registration before its free function runs: its clients hear "willfree" and
    // "free", and no longer the table's own "hashtab_free".
    object_free(t);
    EXPECT_TRUE(notes_.empty());
}

TEST_F(HashTabNotify, SilentEntryMutesOnlyItsOwnKeyAndSilentTableMutesAll)
{
    t_hashtab *t = watch(hashtab_new(7));
    hashtab_storeflags(t, key("quiet"), nullptr, OBJ_FLAG_DATA | OBJ_FLAG_SILENT);
    hashtab_storelong(t, key("loud"), 1);
    // The flag lives in the entry, so it mutes the removal as well as the store.
    hashtab_delete(t, key("quiet"));
    EXPECT_EQ(notes_, (N{{"hashtab_entry_new", key("loud")}}));
    notes_.clear();
    // Set on the table it also mutes loud, whose own entry is not silent: the replace, the delete
    // and the clear all pass without a note.
    hashtab_flags(t, OBJ_FLAG_SILENT);
    hashtab_storelong(t, key("loud"), 2);
    hashtab_delete(t, key("loud"));
    hashtab_clear(t);
    object_free(t);
    EXPECT_TRUE(notes_.empty());
}

TEST_F(HashTabNotify, ClearAndChuckAnnounceTheEndOnce)
{
    t_hashtab *t = watch(hashtab_new(7));
    hashtab_storelong(t, key("a"), 1);
    notes_.clear();
    hashtab_clear(t);
    // Clearing sends one message for the whole table, with no key, rather than one per entry. The
    // table stays usable afterwards.
    EXPECT_EQ(notes_, (N{{"hashtab_free", nullptr}}));
    notes_.clear();
    // This disposes of the table, so no object_free follows. Unlike an ordinary free, it still
    // reaches the clients with the table's own message.
    hashtab_chuck(t);
    EXPECT_EQ(notes_, (N{{"hashtab_free", nullptr}}));
}

} // namespace
