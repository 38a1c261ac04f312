// Dictionaries: order, ownership by flags, conversion of text values, key paths, copying.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/dictionary_private.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/text/binbuf.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/dispatch.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Copies the names into strings before the key array goes back through dictionary_freekeys, so the
// result can be compared after the dictionary has changed or been freed.
std::vector<std::string> ordered_keys(t_dictionary *d)
{
    // Both out values start empty because the check on the call is an EXPECT: if the call failed
    // without writing them, the loop would run zero times instead of reading a wild pointer.
    long n = 0;
    symbol **k = nullptr;
    EXPECT_EQ(dictionary_getkeys_ordered(d, &n, &k), 0);
    std::vector<std::string> v;
    for (long i = 0; i < n; i++)
        v.push_back(k[i]->s_name);
    dictionary_freekeys(d, n, k);
    return v;
}

/* What a watcher of a dictionary's table hears: "hashtab_entry_new" and "hashtab_entry_free" with the key. */
std::vector<std::string> s_heard;

// Filters by message name first and reads data as a symbol only once the name has matched. The
// prefix "hashtab_entry_" is 14 characters long, so substr(14) leaves "new" or "free", and a
// stored key x is kept as "new x". The lines collect in s_heard, which all rounds share, so a test
// clears it before it starts to count.
void *heard_notify(object *, symbol *, symbol *msg, object *, void *data)
{
    const std::string m = msg->s_name;
    if (m == "hashtab_entry_new" || m == "hashtab_entry_free")
        s_heard.push_back(m.substr(14) + " " + static_cast<symbol *>(data)->s_name);
    return nullptr;
}

// Makes an object that hears the table's notifications. Asking for the table through
// dictionary_table makes it exist from here on, even for an empty dictionary, so a test that uses
// this may read d->d_hashtab directly but can't also expect it to be null. The caller frees the
// watcher and must detach it first, while the table is still there.
object *table_watcher(t_dictionary *d)
{
    // A static local, so the class is built on the first call and shared by the later ones; a
    // second class of the same name is not made for each watcher.
    static plixclass *c = [] {
        // The instance is a plain object header plus room for one pointer. That pointer sits right
        // after the header, at sizeof(object), which is the offset given to class_obexoffset_set
        // below; the size and the offset have to change together.
        plixclass *k = class_new("dictionary_test_watcher", nullptr, nullptr, sizeof(object) + sizeof(void *),
                                 nullptr, 0);
        class_addmethod(k, PLIX_METHOD(heard_notify), "notify", A_CANT, 0);
        class_obexoffset_set(k, sizeof(object));
        return k;
    }();
    auto *w = static_cast<object *>(object_alloc(c));
    t_hashtab *table = dictionary_table(d);
    // The table is registered before the watcher is attached, and under a fresh unique name each
    // time, so tables of successive rounds can't meet under one name.
    object_register(gensym("nobox"), symbol_unique(), table);
    object_attach_byptr(w, table);
    return w;
}

// Follows one dictionary through its whole life: few keys with d_hashtab null, a table made on
// request but left empty, the same table filled once the count passes DICTIONARY_LISTED_MAX, and
// no table again after clearing. Keys 3 and 7 are used by number, so DICTIONARY_LISTED_MAX has to
// be at least 8 for the steps to make sense.
TEST(Dictionary, AFewKeysCostNoTableUntilOneIsNeeded)
{
    // Made each way a dictionary is made: its table waits, with the slot count and lock mode it is to get.
    struct Case {
        const char *how;
        // A plain function pointer, which the lambdas below can turn into because they capture
        // nothing; a maker that needs outside state would not fit here.
        t_dictionary *(*make)();
        // The slot count the finished table must report, which is not always the one asked for: 40
        // is expected to come out as 41, while 113 and 211 stay as they are.
        long slots;
        // Whether the table must come out with its readonly field set. That is expected both for a
        // dictionary made unlocked and for one switched by dictionary_readonly.
        bool readonly;
    };
    const Case cases[] = {
        {"new", [] { return dictionary_new(); }, DICTIONARY_DEFAULT_SLOTS, false},
        {"sized", [] { return dictionary_new_hashsize(113); }, 113, false},
        {"sized even", [] { return dictionary_new_hashsize(40); }, 41, false},
        {"unlocked", [] { return dictionary_new_unlocked(211); }, 211, true},
        {"read-only", [] {
             // The mode is set while there is no table to carry it, so the dictionary itself has
             // to remember it until the table is made.
             t_dictionary *d = dictionary_new();
             dictionary_readonly(d, 1);
             return d;
         }, DICTIONARY_DEFAULT_SLOTS, true},
    };
    for (const Case &c : cases) {
        t_dictionary *d = c.make();
        ASSERT_NE(d, nullptr) << c.how;
        auto key = [](int i) { return gensym(("no_table_" + std::to_string(i)).c_str()); };
        for (int i = 0; i < DICTIONARY_LISTED_MAX; i++)
            ASSERT_EQ(dictionary_appendlong(d, key(i), i), 0) << c.how;
        // Deleting gives up the key's place in the order, unlike replacing, so key 3 comes back at
        // the end. The count returns to exactly DICTIONARY_LISTED_MAX, which is still few enough
        // to do without a table.
        dictionary_deleteentry(d, key(3));
        dictionary_appendlong(d, key(3), 3);   // back, now last
        EXPECT_EQ(d->d_hashtab, nullptr) << c.how << ": a few keys are found without a table";
        t_atom_long v = -1;
        EXPECT_EQ(dictionary_getlong(d, key(7), &v), 0) << c.how;
        EXPECT_EQ(v, 7) << c.how;
        // A copy waits as well, for the same table.
        t_dictionary *copy = dictionary_clone(d);
        // The pointer has to be looked at before dictionary_table is called on the copy, since
        // that call makes the table. Reading d_hashtab directly is the way to see whether one
        // exists without causing it.
        EXPECT_EQ(copy->d_hashtab, nullptr) << c.how;
        EXPECT_EQ(dictionary_table(copy)->slotcount, c.slots) << c.how;
        object_free(copy);
        // Asked for, the table is made as the dictionary was asked to make it, and stays empty.
        t_hashtab *t = dictionary_table(d);
        ASSERT_NE(t, nullptr) << c.how;
        EXPECT_EQ(dictionary_table(d), t) << c.how << ": one table";
        EXPECT_EQ(t->slotcount, c.slots) << c.how;
        EXPECT_EQ(t->readonly != 0, c.readonly) << c.how;
        // The size is 0 although the dictionary holds DICTIONARY_LISTED_MAX keys: making the table
        // does not move the listed entries into it.
        EXPECT_EQ(hashtab_getsize(t), 0) << c.how;
        // Past the line that same table takes every key; every key is found, in the order first stored.
        for (int i = DICTIONARY_LISTED_MAX; i < 3 * DICTIONARY_LISTED_MAX; i++)
            ASSERT_EQ(dictionary_appendlong(d, key(i), i), 0) << c.how;
        // The pointer taken earlier must still be the dictionary's table, so whoever got it before
        // the growth keeps a valid one. The full size on the next line shows that the keys stored
        // before the line was passed were moved in too, not just the new ones.
        EXPECT_EQ(d->d_hashtab, t) << c.how;
        EXPECT_EQ(hashtab_getsize(t), 3 * DICTIONARY_LISTED_MAX) << c.how;
        std::vector<std::string> expected;
        // Builds the expected order around key 3, which is skipped at its own number and put in
        // after the last of the first batch. With DICTIONARY_LISTED_MAX at 8, say, the order is 0,
        // 1, 2, 4, 5, 6, 7, 3, 8 and so on up to 23.
        for (int i = 0; i < 3 * DICTIONARY_LISTED_MAX; i++) {
            if (i != 3)
                expected.push_back(key(i)->s_name);
            if (i == DICTIONARY_LISTED_MAX - 1)
                expected.push_back(key(3)->s_name);
            EXPECT_EQ(dictionary_getlong(d, key(i), &v), 0) << c.how << " " << i;
            EXPECT_EQ(v, i) << c.how << " " << i;
        }
        EXPECT_EQ(ordered_keys(d), expected) << c.how;
        // Emptied, it is small again and makes no table.
        dictionary_clear(d);
        // Clearing gives up the table that was made and filled above, so t must not be used from
        // here on.
        EXPECT_EQ(d->d_hashtab, nullptr) << c.how;
        dictionary_appendlong(d, key(0), 0);
        EXPECT_EQ(d->d_hashtab, nullptr) << c.how;
        EXPECT_TRUE(dictionary_hasentry(d, key(0))) << c.how;
        object_free(d);
    }
}

// Compares the exact sequence of announcements as well as the contents, so a key that is announced
// twice, late or not at all fails even when lookups work. The expected lines are built the same
// way for each count, which is what makes the two ways of finding keys look alike from outside.
TEST(Dictionary, FewOrManyKeysAreFoundKeptInOrderAndAnnouncedAlike)
{
    // Counts below, at and past the number of keys that are found without the table, grown and shrunk.
    for (int n : {0, 1, DICTIONARY_LISTED_MAX - 1, DICTIONARY_LISTED_MAX, DICTIONARY_LISTED_MAX + 1, 3 * DICTIONARY_LISTED_MAX}) {
        for (bool unlocked : {false, true}) {
            t_dictionary *d = dictionary_new();
            if (unlocked)
                dictionary_readonly(d, 1);
            // The watcher is attached before the first key is stored, and s_heard is emptied after
            // attaching, so the record starts with the first store and holds nothing from the
            // round before.
            object *w = table_watcher(d);
            s_heard.clear();
            std::vector<std::string> expected_order, expected_heard;
            auto name = [](int i) { return "few_many_" + std::to_string(i); };
            for (int i = 0; i < n; i++) {
                ASSERT_EQ(dictionary_appendlong(d, gensym(name(i).c_str()), i), 0);
                expected_order.push_back(name(i));
                expected_heard.push_back("new " + name(i));
            }
            // Replacing keeps the place and is announced; every key is found with its own value.
            if (n > 0) {
                dictionary_appendlong(d, gensym(name(0).c_str()), 100);
                // A replacement is heard as a second "new" for the key, with no "free" for the
                // value that was dropped. A listener therefore can't take "new" to mean that the
                // key was absent.
                expected_heard.push_back("new " + name(0));
            }
            for (int i = 0; i < n; i++) {
                t_atom_long v = -1;
                EXPECT_EQ(dictionary_getlong(d, gensym(name(i).c_str()), &v), 0) << n << " " << i;
                EXPECT_EQ(v, i == 0 ? 100 : i) << n << " " << i;
                // Symbols are compared by pointer: gensym gives the same symbol for the same text,
                // so equal names mean equal addresses.
                EXPECT_EQ(dictionary_getentry(d, gensym(name(i).c_str()))->key, gensym(name(i).c_str()));
            }
            EXPECT_FALSE(dictionary_hasentry(d, gensym("few_many_absent")));
            EXPECT_EQ(ordered_keys(d), expected_order) << n;
            // Every key once in the unordered list as well.
            long kc = 0;
            symbol **kv = nullptr;
            ASSERT_EQ(dictionary_getkeys(d, &kc, &kv), 0);
            std::vector<std::string> unordered;
            for (long i = 0; i < kc; i++)
                unordered.push_back(kv[i]->s_name);
            dictionary_freekeys(d, kc, kv);
            // The unordered list promises no sequence, so both sides are sorted before comparing.
            // A missing or doubled key still shows, because the vectors would differ.
            std::sort(unordered.begin(), unordered.end());
            std::vector<std::string> sorted = expected_order;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(unordered, sorted) << n;
            // Deleting every other key, then adding back past the count again.
            for (int i = 0; i < n; i += 2) {
                // Removes the even numbers, which leaves n / 2 keys, rounded down. With n = 9,
                // keys 0, 2, 4, 6 and 8 go and 4 remain, so a dictionary that had passed the line
                // can shrink below it again.
                EXPECT_EQ(dictionary_deleteentry(d, gensym(name(i).c_str())), 0);
                expected_heard.push_back("free " + name(i));
            }
            for (int i = 0; i < n; i += 2)
                EXPECT_FALSE(dictionary_hasentry(d, gensym(name(i).c_str()))) << n << " " << i;
            for (int i = 1; i < n; i += 2)
                EXPECT_TRUE(dictionary_hasentry(d, gensym(name(i).c_str()))) << n << " " << i;
            // Adds DICTIONARY_LISTED_MAX + 2 fresh keys, so each round ends past the line whatever
            // was left; even n = 0 ends with DICTIONARY_LISTED_MAX + 2. The check below that the
            // table has its slots relies on this.
            for (int i = n; i < n + DICTIONARY_LISTED_MAX + 2; i++) {
                dictionary_appendlong(d, gensym(name(i).c_str()), i);
                expected_heard.push_back("new " + name(i));
            }
            for (int i = n; i < n + DICTIONARY_LISTED_MAX + 2; i++)
                EXPECT_TRUE(dictionary_hasentry(d, gensym(name(i).c_str()))) << n << " " << i;
            EXPECT_EQ(s_heard, expected_heard) << n << (unlocked ? " unlocked" : "");
            // Past the line the table holds every key, and locks as the dictionary does.
            ASSERT_NE(d->d_hashtab->slots, nullptr) << n;
            EXPECT_EQ(d->d_hashtab->readonly, unlocked ? 1 : 0) << n;
            // A copy finds every key too.
            t_dictionary *c = dictionary_clone(d);
            EXPECT_EQ(ordered_keys(c), ordered_keys(d));
            for (const std::string &k : ordered_keys(d))
                EXPECT_TRUE(dictionary_hasentry(c, gensym(k.c_str()))) << k;
            object_free(c);
            // The order of these frees matters: the table's address is read out of d, and the
            // watcher must let go of a table that still exists, so the dictionary goes last.
            object_detach_byptr(w, d->d_hashtab);
            object_free(w);
            object_free(d);
        }
    }
}

// The replaced entry changes kind as well, from a string object to a long, so the old value has to
// be released while the key keeps its middle place.
TEST(Dictionary, ReplacingKeepsOrderAndFreesTheOldValue)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    dictionary_appendstring(d, gensym("b"), "text");
    dictionary_appendlong(d, gensym("c"), 3);
    dictionary_appendlong(d, gensym("b"), 2); // the string is freed (ASan checks)
    EXPECT_EQ(ordered_keys(d), (std::vector<std::string>{"a", "b", "c"}));
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("b"), &v), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(dictionary_getentrycount(d), 3);
    // Positions count from 0, so with three keys 2 is the last one and 3 is past the end, which
    // answers null.
    EXPECT_EQ(dictionary_getorderedkey(d, 2), gensym("c"));
    EXPECT_EQ(dictionary_getorderedkey(d, 3), nullptr);
    object_free(d);
}

// Sets out what each read does with a value of another shape: a list of one atom stays a list,
// while a single float can still be read as an atom list of length 1.
TEST(Dictionary, AtomsAndScalars)
{
    t_dictionary *d = dictionary_new();
    atom one;
    atom_setlong(&one, 5);
    dictionary_appendatoms(d, gensym("list"), 1, &one);
    EXPECT_EQ(dictionary_entryisatomarray(d, gensym("list")), 1);
    dictionary_appendfloat(d, gensym("f"), 2.5);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("f"), &ac, &av), 0);
    EXPECT_EQ(ac, 1);
    EXPECT_EQ(av->a_type, A_FLOAT);
    atom again;
    dictionary_getatom(d, gensym("f"), &again);
    EXPECT_EQ(av->a_w.w_float, again.a_w.w_float);
    const char *s = nullptr;
    // The same float gives two different answers: the string read succeeds, but the symbol read
    // below fails and still replaces the null in sym. Callers of the symbol read have to look at
    // the result, not at the pointer.
    EXPECT_EQ(dictionary_getstring(d, gensym("f"), &s), 0);
    EXPECT_STREQ(s, "");
    symbol *sym = nullptr;
    EXPECT_EQ(dictionary_getsym(d, gensym("f"), &sym), -1);
    EXPECT_EQ(sym, gensym(""));
    EXPECT_EQ(dictionary_getdefsym(d, gensym("f"), &sym, gensym("dflt")), -1);
    EXPECT_EQ(sym, gensym("dflt"));
    t_atom_long l = 9;
    EXPECT_EQ(dictionary_getlong(d, gensym("absent"), &l), -1);
    // A missing key leaves the caller's value alone, so a default can be put in the variable
    // before the call.
    EXPECT_EQ(l, 9);
    object_free(d);
}

/* A stored list is the caller's atoms copied once: owned, its objects go with the dictionary; cloned, the
** dictionary holds clones and the caller's objects stay the caller's; referenced, the same objects, left alone. */
TEST(Dictionary, StoredListsHoldTheirObjectsAsTheFlagsSay)
{
    struct Case {
        const char *how;
        long flags;
        bool same_object;      /* the stored atom is the caller's object itself */
        bool caller_keeps_it;  /* the caller's object outlives the dictionary */
    } const cases[] = {
        {"owned", 0, true, false},
        {"cloned", DICTIONARY_FLAG_OWNEDCLONE, false, true},
        {"referenced", DICTIONARY_FLAG_REF, true, true},
    };
    for (const Case &c : cases) {
        t_dictionary *d = dictionary_new();
        // A fresh string for each round, since the owned case hands it to the dictionary, which
        // frees it.
        t_string *text = string_new("held");
        atom in[3];
        atom_setlong(in, 7);
        atom_setobj(in + 1, (object *)text);
        atom_setsym(in + 2, gensym("after"));
        ASSERT_EQ(dictionary_appendatoms_flags(d, gensym("list"), 3, in, c.flags), 0) << c.how;
        EXPECT_EQ(atom_getlong(in), 7) << c.how << ": the caller's atoms are not changed";
        EXPECT_EQ(in[1].a_w.w_obj, (object *)text) << c.how;
        long ac = 0;
        atom *av = nullptr;
        // With 0 as the third argument the string inside the list stays an object, which the A_OBJ
        // check below needs; dictionary_getatoms would turn it into a symbol and leave no object
        // to compare.
        ASSERT_EQ(dictionary_getatoms_ext(d, gensym("list"), 0, &ac, &av), 0) << c.how;
        ASSERT_EQ(ac, 3) << c.how;
        EXPECT_NE(av, in) << c.how << ": the dictionary keeps atoms of its own";
        EXPECT_EQ(atom_getlong(av), 7) << c.how;
        EXPECT_EQ(atom_getsym(av + 2), gensym("after")) << c.how;
        ASSERT_EQ(av[1].a_type, A_OBJ) << c.how;
        EXPECT_EQ(av[1].a_w.w_obj == (object *)text, c.same_object) << c.how;
        EXPECT_STREQ(string_getptr((t_string *)av[1].a_w.w_obj), "held") << c.how;
        object_free(d);
        // In the owned case text is already gone with the dictionary, so it may not even be read
        // here.
        if (c.caller_keeps_it) { /* still the caller's: freed here once (ASan sees a second free) */
            EXPECT_STREQ(string_getptr(text), "held") << c.how;
            object_free(text);
        }
    }
}

// A read changes the dictionary: after dictionary_getatom the entry itself is a symbol and no
// longer counts as a string. Code that needs the string object has to fetch it before such a read.
TEST(Dictionary, TextBecomesASymbolOnConvertingReads)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("t"), "hello");
    EXPECT_EQ(dictionary_entryisstring(d, gensym("t")), 1);
    atom a;
    dictionary_getatom(d, gensym("t"), &a);
    EXPECT_EQ(a.a_type, A_SYM);
    EXPECT_EQ(a.a_w.w_sym, gensym("hello"));
    EXPECT_EQ(dictionary_entryisstring(d, gensym("t")), 0);
    object_free(d);
}

TEST(Dictionary, RawMemoryEntriesAreNeverReadAsObjects)
{
    // A raw block whose first word is no class pointer: a read that asked it for its class would crash.
    t_dictionary *d = dictionary_new();
    char *block = sysmem_newptr(64);
    std::memset(block, 0x41, 64);
    atom a;
    atom_setobj(&a, block);
    // Stored with these flags the block belongs to the dictionary, so there is no free for it in
    // the test; it comes from sysmem_newptr to match the way it will be released.
    ASSERT_EQ(dictionary_appendatom_flags(d, gensym("raw"), &a, 4), 0);
    atom back;
    ASSERT_EQ(dictionary_getatom(d, gensym("raw"), &back), 0);
    // The same address must come back, neither cloned nor converted.
    EXPECT_EQ(atom_getobj(&back), static_cast<void *>(block));
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("raw"), &ac, &av), 0);
    EXPECT_EQ(ac, 1);
    object_free(d);   // frees the block with sysmem_freeptr
}

TEST(Dictionary, TextPointersStayValidWhileTheEntryIsUnchanged)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("t"), "still here");
    atom parts[2];
    atom_setobj(parts, string_new("in array"));
    atom_setlong(parts + 1, 1);
    dictionary_appendatoms(d, gensym("l"), 2, parts);
    const char *text = nullptr;
    ASSERT_EQ(dictionary_getstring(d, gensym("t"), &text), 0);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms_ext(d, gensym("l"), 0, &ac, &av), 0);
    // Keeps the string object's own address. Once the list has been converted, its first atom
    // holds a symbol, and this pointer is the test's remaining way to the object.
    auto *inner = (t_string *)av[0].a_w.w_obj;
    // converting reads turn both into symbols...
    symbol *sym = nullptr;
    dictionary_getsym(d, gensym("t"), &sym);
    dictionary_getatoms(d, gensym("l"), &ac, &av);
    EXPECT_EQ(av[0].a_type, A_SYM);
    // ...but what was handed out before stays readable (ASan would catch a use after free)
    EXPECT_STREQ(text, "still here");
    EXPECT_STREQ(string_getptr(inner), "in array");
    dictionary_appendlong(d, gensym("t"), 1); // changing the entry releases them
    object_free(d);
}

TEST(Dictionary, GetStringForms)
{
    t_dictionary *d = dictionary_new();
    // One atom is filled again for each store. That works because the dictionary keeps a copy, so
    // the entry "semi" is still a semicolon after the atom has become a dollar value.
    atom a;
    a.a_type = A_SEMI;
    a.a_w.w_long = 0;
    dictionary_appendatom(d, gensym("semi"), &a);
    a.a_type = A_DOLLAR;
    a.a_w.w_long = 3;
    dictionary_appendatom(d, gensym("d3"), &a);
    a.a_w.w_long = 12;
    dictionary_appendatom(d, gensym("d12"), &a);
    a.a_type = A_DOLLSYM;
    a.a_w.w_sym = gensym("2x");
    dictionary_appendatom(d, gensym("ds"), &a);
    dictionary_appendsym(d, gensym("sym"), gensym("name"));
    // A dollar value of 3 reads as "$3", but 12 reads as "$0" and not "$12", so the number can't
    // always be recovered from the text.
    struct {
        const char *key, *text;
    } cases[] = {{"semi", ";"}, {"d3", "$3"}, {"d12", "$0"}, {"ds", "$2x"}, {"sym", "name"}};
    for (auto &c : cases) {
        const char *s = nullptr;
        EXPECT_EQ(dictionary_getstring(d, gensym(c.key), &s), 0);
        EXPECT_STREQ(s, c.text) << c.key;
    }
    const char *s = "untouched";
    EXPECT_EQ(dictionary_getstring(d, gensym("nope"), &s), -1);
    EXPECT_STREQ(s, "untouched");
    object_free(d);
}

TEST(Dictionary, ConvertingAReferencedStringLeavesItToItsOwner)
{
    t_dictionary *d = dictionary_new();
    t_string *s = string_new("owner's");
    // The entry refers to the string without owning it. Converting it puts a symbol in the entry
    // and must leave the string alone, which is why it can still be read after the dictionary is
    // freed and is then freed by the test.
    dictionary_appendobject_flags(d, gensym("r"), (object *)s, 1);
    symbol *sym = nullptr;
    EXPECT_EQ(dictionary_getsym(d, gensym("r"), &sym), 0);
    EXPECT_EQ(sym, gensym("owner's"));
    object_free(d);
    EXPECT_STREQ(string_getptr(s), "owner's");
    object_free(s);
}

// Ownership of one string moves back and forth: storing gives it to the dictionary, chucking
// returns it to the test, storing again gives it away, and deleting frees it. That is why there is
// no object_free for it at the end; one would be a second free.
TEST(Dictionary, ChuckLeavesTheValueDeleteFreesIt)
{
    t_dictionary *d = dictionary_new();
    t_string *s = string_new("kept");
    dictionary_appendobject(d, gensym("o"), (object *)s);
    EXPECT_EQ(dictionary_chuckentry(d, gensym("o")), 0);
    EXPECT_EQ(dictionary_hasentry(d, gensym("o")), 0);
    EXPECT_STREQ(string_getptr(s), "kept");
    dictionary_appendobject(d, gensym("o"), (object *)s);
    EXPECT_EQ(dictionary_deleteentry(d, gensym("o")), 0);
    EXPECT_EQ(dictionary_deleteentry(d, gensym("o")), -1);
    object_free(d);
}

// Builds a nested value: top holds "a", whose list "b" is 0, 1 and a dictionary with c = 42, and
// also "list" with 0, 10 and 20. Each level is stored as owned, so freeing top frees the rest.
TEST(Dictionary, KeyPaths)
{
    t_dictionary *top = dictionary_new();
    t_dictionary *a = dictionary_new();
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, gensym("c"), 42);
    atom b[3];
    atom_setlong(b, 0);
    atom_setlong(b + 1, 1);
    atom_setobj(b + 2, inner);
    dictionary_appendatoms(a, gensym("b"), 3, b);
    dictionary_appenddictionary(top, gensym("a"), (object *)a);
    atom l[3];
    for (int i = 0; i < 3; i++)
        atom_setlong(l + i, i * 10);
    dictionary_appendatoms(top, gensym("list"), 3, l);

    long ac = 0;
    atom *av = nullptr;
    char err[256] = "";
    // The path goes from top into "a", takes the element at index 2 of "b", which is the inner
    // dictionary, and reads "c" there, giving 42. Indexes count from 0.
    EXPECT_EQ(dictionary_get_ex(top, gensym("a::b[2]::c"), &ac, &av, err), 0) << err;
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 42);
    // Both are reset so that values left from the call before can't pass for the answer of this
    // one.
    ac = 0;
    av = nullptr;
    EXPECT_EQ(dictionary_get_ex(top, gensym("list[1]"), &ac, &av, err), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 10);
    // An index past the end of the last key in a path is no error: the call returns 0 with no
    // atoms and a null pointer, so callers must check the count. The same mistake in the middle of
    // a path, as in a::b[7]::c, fails with a message, since there is nothing to go on into.
    EXPECT_EQ(dictionary_get_ex(top, gensym("list[5]"), &ac, &av, err), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(dictionary_get_ex(top, gensym("a::b[7]::c"), &ac, &av, err), -1);
    EXPECT_STREQ(err, "index 7 out of range for dictionary named b");
    EXPECT_EQ(dictionary_get_ex(top, gensym("a::b[0]::c"), &ac, &av, err), -1);
    EXPECT_STREQ(err, "index 0 for dictionary named b is not itself a dictionary");
    EXPECT_EQ(dictionary_get_ex(top, gensym("zz::c"), &ac, &av, err), -1);
    EXPECT_STREQ(err, "no dictionary named zz, cannot get value");
    object_free(top);
}

TEST(Dictionary, CloningSharesReferencesAndCopiesOwnedValues)
{
    t_dictionary *d = dictionary_new_hashsize(113);
    t_atomarray *shared = atomarray_new(0, nullptr);
    dictionary_appendobject_flags(d, gensym("ref"), (object *)shared, 1);
    t_dictionary *sub = dictionary_new();
    dictionary_appendlong(sub, gensym("x"), 1);
    dictionary_appenddictionary(d, gensym("sub"), (object *)sub);
    t_dictionary *dst = dictionary_new();
    ASSERT_EQ(dictionary_clone_to_existing(d, dst), 0);
    EXPECT_EQ(dst->d_hashtab, nullptr) << "two keys: no table until one is needed";
    EXPECT_EQ(dictionary_table(dst)->slotcount, 113);
    object *o = nullptr;
    dictionary_getobject(dst, gensym("ref"), &o);
    // A referenced entry is cloned as the same pointer, while the owned dictionary below must be a
    // new object with equal contents.
    EXPECT_EQ(o, (object *)shared);
    dictionary_getdictionary(dst, gensym("sub"), &o);
    EXPECT_NE(o, (object *)sub);
    t_atom_long x = 0;
    dictionary_getlong((t_dictionary *)o, gensym("x"), &x);
    EXPECT_EQ(x, 1);
    // Source and destination may not be the same dictionary; the call refuses that case.
    EXPECT_EQ(dictionary_clone_to_existing(d, d), -1);
    // copy-unique adds only what is missing
    t_dictionary *u = dictionary_new();
    dictionary_appendlong(u, gensym("sub"), 7);
    // The first argument is the one added to. It already has "sub" as the long 7, which must
    // survive, so just "ref" comes over from d.
    dictionary_copyunique(u, d);
    EXPECT_EQ(dictionary_entryisdictionary(u, gensym("sub")), 0);
    EXPECT_EQ(dictionary_hasentry(u, gensym("ref")), 1);
    object_free(u);
    object_free(dst);
    object_free(d);
    // The dictionaries only refer to this array, so the test frees it once, after they are gone.
    // The dictionary sub is not freed here because d owned it.
    object_free(shared);
}

TEST(Dictionary, ClearEmptiesAndStaysUsable)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("a"), "x");
    dictionary_clear(d);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    // Both out values start wrong on purpose: the call has to write 0 and null even for an empty
    // dictionary, or a caller would walk or free the junk pointer.
    long n = 1;
    symbol **k = (symbol **)1;
    EXPECT_EQ(dictionary_getkeys(d, &n, &k), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(k, nullptr);
    dictionary_appendlong(d, gensym("b"), 1);
    EXPECT_EQ(dictionary_hasentry(d, gensym("b")), 1);
    object_free(d);
}

TEST(Dictionary, StoreRejectsWrongKinds)
{
    t_dictionary *d = dictionary_new();
    t_string *s = string_new("x");
    EXPECT_EQ(dictionary_appendatomarray(d, gensym("a"), (object *)s), -1);
    EXPECT_EQ(dictionary_appenddictionary(d, gensym("a"), (object *)s), -1);
    EXPECT_EQ(dictionary_appendatom(d, gensym("a"), nullptr), -1);
    EXPECT_EQ(dictionary_hasentry(d, gensym("a")), 0);
    // A refused store does not take the object, so it is still the caller's to free.
    object_free(s);
    object_free(d);
}

TEST(Dictionary, MessageBufferAtomsAreStoredInOrder)
{
    t_dictionary *d = dictionary_new();
    t_binbuf *b = binbuf_new();
    EXPECT_EQ(dictionary_appendbinbuf(d, gensym("m"), b), -1);   // empty: nothing stored
    EXPECT_FALSE(dictionary_hasentry(d, gensym("m")));
    binbuf_vinsert(b, "slf", gensym("go"), 3, 2.5);
    binbuf_vinsert(b, "s", gensym("stop"));
    ASSERT_EQ(dictionary_appendbinbuf(d, gensym("m"), b), 0);
    object_free(b);   // the entry holds its own copy
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("m"), &ac, &av), 0);
    // Each message ends with a semicolon atom of its own: go, 3, 2.5 and a semicolon make 4, stop
    // and a semicolon make 2, so 6 in all.
    ASSERT_EQ(ac, 6);
    EXPECT_EQ(av[0].a_w.w_sym, gensym("go"));
    EXPECT_EQ(av[1].a_w.w_long, 3);
    EXPECT_EQ(av[2].a_w.w_float, 2.5);
    EXPECT_EQ(av[3].a_type, A_SEMI);
    EXPECT_EQ(av[4].a_w.w_sym, gensym("stop"));
    EXPECT_EQ(av[5].a_type, A_SEMI);
    EXPECT_EQ(dictionary_appendbinbuf(d, gensym("m"), nullptr), -1);
    object_free(d);
}

/* An object with a long, an array attribute (count in the instance) and a prototype for "fallback". */
struct attrthing {
    // The object header comes first, so that the address of the instance and the address of ob are
    // the same; the tests pass both x and &x->ob as the object.
    object ob;
    struct _hashtab *extra;
    t_atom_long level;
    // How many elements of pair are in use, from 0 to 4. The attribute reads it from the instance,
    // so changing it changes how many atoms the attribute yields.
    long npair;
    t_atom_long pair[4];
    t_atom_long fallback;
};

// Built once and shared by the tests that use it. The attributes are added before the class is
// registered, and the value 33 goes into the class's prototype dictionary, not into an instance,
// so it stands for all instances.
plixclass *attrthing_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("dictionary_test_attrthing", nullptr, nullptr, sizeof(attrthing), nullptr, 0);
        class_obexoffset_set(k, offsetof(attrthing, extra));
        class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(attrthing, level)));
        // The 4 has to match the size of pair, as it is the limit for what may be written there.
        class_addattr(k, attr_offset_array_new("pair", gensym("long"), 4, 0, nullptr, nullptr,
                                               offsetof(attrthing, npair), offsetof(attrthing, pair)));
        class_addattr(k,
                      attr_offset_new("fallback", gensym("long"), 0, nullptr, nullptr, offsetof(attrthing, fallback)));
        class_register(gensym("nobox"), k);
        dictionary_appendlong(dictionary_prototypefromclass(k), gensym("fallback"), 33);
        return k;
    }();
    return c;
}

TEST(Dictionary, AttributeValuesAreStoredByTheirShape)
{
    auto *x = static_cast<attrthing *>(object_alloc(attrthing_class()));
    t_dictionary *d = dictionary_new();
    x->level = 7;
    x->npair = 1;
    x->pair[0] = 3;
    // The first symbol is the key in the dictionary and the second the name of the attribute; they
    // differ here so that a mix-up of the two would show.
    ASSERT_EQ(dictionary_appendattribute(d, gensym("lv"), gensym("level"), &x->ob), 0);
    t_atom_long v = 0;
    dictionary_getlong(d, gensym("lv"), &v);
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(dictionary_entryisatomarray(d, gensym("lv")));
    ASSERT_EQ(dictionary_appendattribute(d, gensym("p1"), gensym("pair"), &x->ob), 0);
    EXPECT_TRUE(dictionary_entryisatomarray(d, gensym("p1")));   // one atom of an array attribute is still an array
    x->npair = 2;
    x->pair[1] = 4;
    ASSERT_EQ(dictionary_appendattribute(d, gensym("p2"), gensym("pair"), &x->ob), 0);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("p2"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(av[1].a_w.w_long, 4);

    x->npair = 0;   // an empty value stores nothing
    dictionary_appendattribute(d, gensym("p0"), gensym("pair"), &x->ob);
    EXPECT_FALSE(dictionary_hasentry(d, gensym("p0")));
    EXPECT_EQ(dictionary_appendattribute(d, gensym("none"), gensym("nosuchattr"), &x->ob), -1);
    EXPECT_FALSE(dictionary_hasentry(d, gensym("none")));

    // The frozen flag asks for the frozen value when there is one, else the current one.
    x->level = 5;
    // Freezing keeps the value of that moment, 5, and the field is then set to 9, so the two can
    // be told apart. After the freeze is lifted the field still holds 9, and asking for a frozen
    // value falls back to it.
    ASSERT_EQ(object_attr_freeze(x, gensym("level"), 1), 0);
    x->level = 9;
    dictionary_appendattribute_frozen(d, gensym("fz"), gensym("level"), 1, &x->ob);
    dictionary_appendattribute_frozen(d, gensym("cur"), gensym("level"), 0, &x->ob);
    object_attr_freeze(x, gensym("level"), 0);
    dictionary_appendattribute_frozen(d, gensym("thawed"), gensym("level"), 1, &x->ob);
    dictionary_getlong(d, gensym("fz"), &v);
    EXPECT_EQ(v, 5);
    dictionary_getlong(d, gensym("cur"), &v);
    EXPECT_EQ(v, 9);
    dictionary_getlong(d, gensym("thawed"), &v);
    EXPECT_EQ(v, 9);
    object_free(d);
    object_free(x);
}

TEST(Dictionary, GetAttributeSetsThroughTheSetterOrTheClassPrototype)
{
    auto *x = static_cast<attrthing *>(object_alloc(attrthing_class()));
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("lv"), 11);
    atom pr[3];
    atom_setlong(pr, 1);
    atom_setlong(pr + 1, 2);
    atom_setlong(pr + 2, 3);
    dictionary_appendatoms(d, gensym("pr"), 3, pr);
    // The value travels from the dictionary into the object here: the entry "lv" sets the
    // attribute "level" of x.
    ASSERT_EQ(dictionary_getattribute(d, gensym("lv"), gensym("level"), &x->ob), 0);
    EXPECT_EQ(x->level, 11);
    EXPECT_TRUE(object_attr_ismodified(x, nullptr, gensym("level")));   // set as an attribute, not a message
    ASSERT_EQ(dictionary_getattribute(d, gensym("pr"), gensym("pair"), &x->ob), 0);
    // Setting the array attribute from three atoms also updates the count in the instance.
    EXPECT_EQ(x->npair, 3);
    EXPECT_EQ(x->pair[2], 3);
    // absent here (or no dictionary at all): the class's prototype answers
    ASSERT_EQ(dictionary_getattribute(d, gensym("fallback"), gensym("fallback"), &x->ob), 0);
    EXPECT_EQ(x->fallback, 33);
    // Reset so that the second 33 has to come from the call without a dictionary and not from the
    // one before.
    x->fallback = 0;
    ASSERT_EQ(dictionary_getattribute(nullptr, gensym("fallback"), gensym("fallback"), &x->ob), 0);
    EXPECT_EQ(x->fallback, 33);
    // A key found neither in the dictionary nor in the prototype fails, and so does a null object,
    // even though its key exists.
    EXPECT_EQ(dictionary_getattribute(d, gensym("absent"), gensym("level"), &x->ob), -1);
    EXPECT_EQ(dictionary_getattribute(d, gensym("lv"), gensym("level"), nullptr), -1);
    object_free(d);
    object_free(x);
}

} // namespace
