// Named dictionaries: registration and references, naming dict objects, sendable atoms, sending through
// outlets (receivers find the dictionaries by name), listing names and converting atoms for storing.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/registry.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

/* ---- A receiver that logs every message as "selector a b c" and may act from inside the delivery. */

struct recv {
    // The header comes first so that the pointer object_alloc returns, the recv pointer and &ob
    // are one address; outlet_add and freeobject are handed &ob.
    object ob;
    // Borrowed from the test. It may be null only for a receiver that is never sent a message,
    // since recv_anything uses it unchecked.
    std::vector<std::string> *log;
    // Held by pointer because object_alloc runs no C++ constructor, so a std::function stored by
    // value would never be constructed. recv_new does not set it: the null test in recv_anything
    // relies on the instance starting out zeroed.
    std::function<void(long, atom *)> *hook;
};

// Set inside recv_new's call_once, so it is valid only after the first receiver has been made.
plixclass *s_recvclass;

// Selector "foo" with the atoms 1 and 2 gives "foo 1 2". An object prints as "<obj>" whatever its
// class, so a log line tells an object passed on as it is from one turned into a symbol such as
// "<atomarray-object>".
std::string text_of(symbol *s, long ac, atom *av)
{
    std::string t = s->s_name;
    for (long i = 0; i < ac; i++) {
        // snprintf cuts each atom at 63 characters, the leading space included; the names these
        // tests expect in the log are well below that.
        char buf[64];
        switch (av[i].a_type) {
        case A_LONG: std::snprintf(buf, sizeof buf, " %lld", (long long)av[i].a_w.w_long); break;
        case A_FLOAT: std::snprintf(buf, sizeof buf, " %g", av[i].a_w.w_float); break;
        case A_SYM: std::snprintf(buf, sizeof buf, " %s", av[i].a_w.w_sym->s_name); break;
        case A_OBJ: std::snprintf(buf, sizeof buf, " <obj>"); break;
        default: std::snprintf(buf, sizeof buf, " ?"); break;
        }
        t += buf;
    }
    return t;
}

// The entry is logged before the hook runs, so a failing hook still leaves a trace. The hook runs
// within the sender's outlet call, which lets a test look at the state during delivery and not
// just after it.
void *recv_anything(recv *x, symbol *s, long ac, atom *av)
{
    x->log->push_back(text_of(s, ac, av));
    if (x->hook)
        (*x->hook)(ac, av);
    return nullptr;
}

// The typed int method gets a bare number instead of atoms. Wrapping it in one atom sends it down
// the common path, so it would be logged as "int 5".
void *recv_int(recv *x, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    return recv_anything(x, gensym("int"), 1, &a);
}

// The class is made once per process because several tests create receivers. The log is stored as
// given and must outlive the receiver's last message.
recv *recv_new(std::vector<std::string> *log)
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_recvclass = class_new("dictobj_test_recv", nullptr, nullptr, sizeof(recv), nullptr, 0);
        class_addmethod(s_recvclass, PLIX_METHOD(recv_anything), "anything", A_GIMME, 0);
        // Lists share the catch-all's function, so a list appears in the log under its own
        // selector, as in "list 1 2".
        class_addmethod(s_recvclass, PLIX_METHOD(recv_anything), "list", A_GIMME, 0);
        class_addmethod(s_recvclass, PLIX_METHOD(recv_int), "int", A_LONG, 0);
        class_register(gensym("nobox"), s_recvclass);
    });
    recv *x = static_cast<recv *>(object_alloc(s_recvclass));
    x->log = log;
    return x;
}

/* A sender with one outlet joined to a logging receiver. */
class NamedDictSending : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both objects write to the same log, but only dst is joined to the outlet, so the entries
        // the tests compare are those that came through it.
        src = recv_new(&log);
        dst = recv_new(&log);
        out = outlet_new(src, nullptr);
        ASSERT_EQ(outlet_add(out, &dst->ob), 0);
    }
    void TearDown() override
    {
        // The sender goes first, so the outlet's owner is gone before the receiver it was joined
        // to.
        freeobject(&src->ob);
        freeobject(&dst->ob);
    }
    std::vector<std::string> log;
    recv *src = nullptr, *dst = nullptr;
    t_outlet *out = nullptr;
};

// Looks the name up in the "dictionary" namespace without taking a reference, unlike
// dictobj_findregistered_retain. The tests can therefore call it between releases without changing
// when a dictionary dies.
bool registered(symbol *name) { return object_findregistered(gensym("dictionary"), name) != nullptr; }

// A generated name is a "u" and nine digits. "u123000042" passes, while "u12345678x" has the right
// length but fails on its last character.
bool generated(symbol *s)
{
    std::string t = s->s_name;
    return t.size() == 10 && t[0] == 'u' && t.find_first_not_of("0123456789", 1) == std::string::npos;
}

/* A zeroed dict instance: only what naming touches. */
struct fake_dictobj {
    // Plain calloc, with no class behind it, so it must not be handed to code that asks for the
    // object's class. The zeroed d_dictionary is what lets the destructor skip an instance that
    // was never named.
    t_dictobj *x = static_cast<t_dictobj *>(std::calloc(1, sizeof(t_dictobj)));
    // Gives back the one reference that naming took, so deleting this stands for freeing a dict
    // object.
    ~fake_dictobj()
    {
        if (x->d_dictionary)
            dictobj_release(x->d_dictionary);
        std::free(x);
    }
    t_plixerr name(const char *n)
    {
        atom a;
        atom_setsym(&a, gensym(n));
        return dictobj_setname(x, nullptr, 1, &a);
    }
};

/* ---------------------------------------------------------------- registering and references */

TEST(NamedDict, LivesFromRegistrationToTheLastRelease)
{
    // Compared again at the end: a dictionary could lose its name and still leak, which the
    // registry checks alone would not show.
    long before = dictionary_instancecount();
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    symbol *name = gensym("nd_life");
    // The result has to be compared with d, because register may answer another dictionary. The
    // maker's reference is now the only one: the retain below makes it two, and the two releases
    // bring it to one and then zero.
    ASSERT_EQ(dictobj_register(d, &name), d);
    EXPECT_EQ(name, gensym("nd_life"));
    EXPECT_EQ(dictobj_namefromptr(d), gensym("nd_life"));

    t_dictionary *found = dictobj_findregistered_retain(gensym("nd_life"));
    ASSERT_EQ(found, d);
    dictobj_release(found);                 // the finder's reference
    EXPECT_TRUE(registered(gensym("nd_life")));
    dictobj_release(d);                     // the maker's: the last one
    EXPECT_FALSE(registered(gensym("nd_life")));
    EXPECT_EQ(dictobj_findregistered_retain(gensym("nd_life")), nullptr);
    EXPECT_EQ(dictionary_instancecount(), before);
}

TEST(NamedDict, EmptyOrMissingNamesBecomeUniqueNames)
{
    // Both forms must take the same path: register makes a name and writes it back through the
    // pointer, and that is the name the dictionary answers to afterwards.
    for (symbol *given : {(symbol *)nullptr, gensym("")}) {
        t_dictionary *d = dictionary_new();
        symbol *name = given;
        ASSERT_EQ(dictobj_register(d, &name), d);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(generated(name)) << name->s_name;
        EXPECT_EQ(dictobj_namefromptr(d), name);
        dictobj_release(d);
        EXPECT_FALSE(registered(name));
    }
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(dictobj_register(d, nullptr), d);   // no place to write the name: still registered
    EXPECT_TRUE(dictobj_namefromptr(d) && generated(dictobj_namefromptr(d)));
    dictobj_release(d);
}

TEST(NamedDict, ASecondDictionaryUnderATakenNameIsFreedAndTheFirstAnswered)
{
    t_dictionary *first = dictionary_new();
    dictionary_appendlong(first, gensym("which"), 1);
    symbol *name = gensym("nd_taken");
    ASSERT_EQ(dictobj_register(first, &name), first);
    // Counted while the first dictionary already exists, so an equal count after the second
    // register call means the second was freed inside that call. The pointer passed in must not be
    // used again.
    long before = dictionary_instancecount();
    t_dictionary *second = dictionary_new();
    t_dictionary *answer = dictobj_register(second, &name);
    ASSERT_EQ(answer, first);
    EXPECT_EQ(dictionary_instancecount(), before);   // the second is gone
    // The answer carries a reference of its own. Giving it back leaves the name registered through
    // the first maker's reference, and the release after it ends both.
    dictobj_release(answer);
    EXPECT_TRUE(registered(name));
    dictobj_release(first);
    EXPECT_FALSE(registered(name));
}

TEST(NamedDict, CloneIsADeepCopyTheCallerOwns)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, gensym("c"), 2);
    dictionary_appenddictionary(d, gensym("b"), (object *)inner);
    symbol *name = gensym("nd_clone");
    dictobj_register(d, &name);

    t_dictionary *copy = dictobj_findregistered_clone(name);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, d);
    // A name belongs to one dictionary, so the copy comes back without one and cannot be found
    // through the registry.
    EXPECT_EQ(dictobj_namefromptr(copy), nullptr);
    object *copyinner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(copy, gensym("b"), &copyinner), 0);
    EXPECT_NE(copyinner, (object *)inner);
    // Writing 99 into the nested copy and still reading 2 from the original shows that the nested
    // dictionary was copied too, not shared.
    dictionary_appendlong((t_dictionary *)copyinner, gensym("c"), 99);
    t_atom_long c = 0;
    dictionary_getlong(inner, gensym("c"), &c);
    EXPECT_EQ(c, 2);
    // The copy has no name and one owner, so it is freed directly instead of being released.
    object_free(copy);

    dictobj_release(d);   // the copy took no lasting reference: one release frees it
    EXPECT_FALSE(registered(name));
    EXPECT_EQ(dictobj_findregistered_clone(name), nullptr);
}

TEST(NamedDict, UnregisterRemovesTheName)
{
    t_dictionary *d = dictionary_new();
    symbol *name = gensym("nd_unreg");
    dictobj_register(d, &name);
    // Only the name goes here. The dictionary itself is still alive, so it can be asked for its
    // name afterwards and the maker's reference still has to be released.
    dictobj_unregister(d);
    EXPECT_FALSE(registered(name));
    EXPECT_EQ(dictobj_namefromptr(d), nullptr);
    dictobj_release(d);
}

TEST(NamedDict, NullArgumentsAreRefused)
{
    EXPECT_EQ(dictobj_register(nullptr, nullptr), nullptr);
    EXPECT_EQ(dictobj_findregistered_retain(nullptr), nullptr);
    EXPECT_EQ(dictobj_findregistered_retain(gensym("nd_never_registered")), nullptr);
    EXPECT_EQ(dictobj_namefromptr(nullptr), nullptr);
    // A null dictionary gives an error code from both calls, so a caller can tell it from a
    // release that worked.
    EXPECT_NE(dictobj_release(nullptr), 0);
    EXPECT_NE(dictobj_unregister(nullptr), 0);
}

/* ---------------------------------------------------------------- naming dict objects */

TEST(NamedDict, TwoObjectsOfOneNameShareItsDictionary)
{
    long before = dictionary_instancecount();
    // Made on the heap so that the test decides which of the two goes first.
    auto *a = new fake_dictobj, *b = new fake_dictobj;
    ASSERT_EQ(a->name("nd_shared"), 0);
    // The second naming finds the dictionary the first one registered and takes a further
    // reference, so there is one dictionary with two holders.
    ASSERT_EQ(b->name("nd_shared"), 0);
    ASSERT_NE(a->x->d_dictionary, nullptr);
    EXPECT_EQ(a->x->d_dictionary, b->x->d_dictionary);
    dictionary_appendlong(a->x->d_dictionary, gensym("k"), 5);
    delete a;                                   // freeing the first leaves it
    EXPECT_TRUE(registered(gensym("nd_shared")));
    EXPECT_TRUE(dictionary_hasentry(b->x->d_dictionary, gensym("k")));
    delete b;                                   // freeing the second frees it
    EXPECT_FALSE(registered(gensym("nd_shared")));
    EXPECT_EQ(dictionary_instancecount(), before);
}

TEST(NamedDict, RenamingSwitchesDictionariesWithoutCopying)
{
    fake_dictobj a, b;
    a.name("nd_old");
    b.name("nd_old");
    dictionary_appendlong(a.x->d_dictionary, gensym("k"), 1);
    t_dictionary *old = a.x->d_dictionary;

    // Renaming drops a's hold on the old dictionary and takes a fresh one under the new name. The
    // entry "k" stays behind with b, which is why the new dictionary has 0 entries.
    ASSERT_EQ(a.name("nd_new"), 0);
    EXPECT_EQ(a.x->d_name, gensym("nd_new"));
    EXPECT_NE(a.x->d_dictionary, old);
    EXPECT_EQ(dictionary_getentrycount(a.x->d_dictionary), 0);
    EXPECT_TRUE(registered(gensym("nd_old")));      // b still holds it
    EXPECT_EQ(b.x->d_dictionary, old);

    // a is the only holder of "nd_new" now, so giving up the dictionary before looking the name up
    // again would have destroyed it. The unchanged pointer shows that it was kept.
    t_dictionary *now = a.x->d_dictionary;
    a.name("nd_new");                           // the same name: nothing happens
    EXPECT_EQ(a.x->d_dictionary, now);
}

TEST(NamedDict, ANameThatIsNoSymbolBecomesAUniqueName)
{
    fake_dictobj a;
    atom n;
    atom_setlong(&n, 7);
    // The number 7 is not turned into a symbol "7"; it counts as no name at all.
    ASSERT_EQ(dictobj_setname(a.x, nullptr, 1, &n), 0);
    ASSERT_NE(a.x->d_name, nullptr);
    EXPECT_TRUE(generated(a.x->d_name));
    EXPECT_EQ(dictobj_namefromptr(a.x->d_dictionary), a.x->d_name);
    symbol *first = a.x->d_name;
    // A call without atoms also asks for a unique name. It must differ from the previous one, and
    // the previous dictionary goes because a held its only reference.
    ASSERT_EQ(dictobj_setname(a.x, nullptr, 0, nullptr), 0);
    EXPECT_NE(a.x->d_name, first);
    EXPECT_FALSE(registered(first));            // nobody else held it
}

TEST(NamedDict, NamesListedSortedWithoutGeneratedOnesUnlessAllAreAsked)
{
    std::vector<t_dictionary *> made;
    // Registered out of order so that the sorting has work to do. The second name has the
    // generated form, and the third differs from that form only in its last character, so it must
    // be listed like an ordinary name.
    for (const char *n : {"nd_zeta", "u123000042", "u12345678x", "nd_Alpha", "nd_alpha"}) {
        symbol *name = gensym(n);
        made.push_back(dictobj_register(dictionary_new(), &name));
    }
    // The array belongs to the caller and is freed here, but the symbols in it are not. EXPECT is
    // used because gtest's ASSERT cannot return from a function that has a result.
    auto names = [](long all) {
        long n = 0;
        symbol **v = nullptr;
        EXPECT_EQ(dictobj_getnames(all, &n, &v), 0);
        std::vector<std::string> out;
        for (long i = 0; i < n; i++)
            out.push_back(v[i]->s_name);
        sysmem_freeptr(v);
        return out;
    };
    auto has = [](const std::vector<std::string> &v, const char *n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    std::vector<std::string> some = names(0), all = names(1);
    // Only the order and the presence of single names are checked, never the whole list, so
    // dictionaries registered elsewhere in the process do not disturb the test.
    EXPECT_TRUE(std::is_sorted(some.begin(), some.end()));
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_FALSE(has(some, "u123000042"));
    EXPECT_TRUE(has(some, "u12345678x"));
    EXPECT_TRUE(has(all, "u123000042"));
    auto pos = [&](const char *n) { return std::find(some.begin(), some.end(), n) - some.begin(); };
    EXPECT_LT(pos("nd_Alpha"), pos("nd_alpha"));   // byte-wise: capitals first
    EXPECT_LT(pos("nd_alpha"), pos("nd_zeta"));
    for (t_dictionary *d : made)
        dictobj_release(d);
}

/* ---------------------------------------------------------------- sendable atoms */

TEST(NamedDict, AtomSafetyInBothModes)
{
    t_dictionary *named = dictionary_new();
    symbol *name = gensym("nd_safe");
    dictobj_register(named, &name);
    t_dictionary *loose = dictionary_new();
    t_atomarray *aa = atomarray_new(0, nullptr);
    t_string *str = string_new("x");
    // A null log is fine here: this receiver serves just as an object of some other class and gets
    // no messages.
    recv *other = recv_new(nullptr);

    // The table is run twice and the order matters. Mode 0 must come first, because mode 1 gives
    // the loose dictionary a name and it would no longer be written as "<dictionary-object>".
    struct row {
        object *o;
        const char *mode0;
        const char *mode1;   // null: "obj:dictionary:" and a generated name
    } rows[] = {
        {(object *)named, "obj:dictionary:nd_safe", "obj:dictionary:nd_safe"},
        {(object *)loose, "<dictionary-object>", nullptr},
        {(object *)aa, "<atomarray-object>", "<atomarray-object>"},
        {(object *)str, "<string-object>", "<string-object>"},
        {&other->ob, "<other-object>", "<other-object>"},
    };
    for (const row &r : rows) {
        atom a;
        atom_setobj(&a, r.o);
        // The answer 1 means the atom was replaced in place. A new atom is built for each row, so
        // the object pointer in the table stays usable for the second pass.
        EXPECT_EQ(dictobj_atom_safety(&a), 1);
        ASSERT_EQ(a.a_type, A_SYM);
        EXPECT_STREQ(a.a_w.w_sym->s_name, r.mode0);
    }
    EXPECT_EQ(dictobj_namefromptr(loose), nullptr);   // mode 0 registers nothing

    // Kept because the atom made from the named dictionary stands for a reference that has to be
    // given back later; it is element 0, following the order of the rows.
    std::vector<atom> converted;
    for (const row &r : rows) {
        atom a;
        atom_setobj(&a, r.o);
        EXPECT_EQ(dictobj_atom_safety_flags(&a, 1), 1);
        ASSERT_EQ(a.a_type, A_SYM);
        if (r.mode1) {
            EXPECT_STREQ(a.a_w.w_sym->s_name, r.mode1);
        } else {
            // The name cannot be known beforehand, so it is read back from the dictionary that
            // mode 1 registered.
            symbol *given = dictobj_namefromptr(loose);
            ASSERT_NE(given, nullptr);
            EXPECT_EQ(a.a_w.w_sym->s_name, std::string("obj:dictionary:") + given->s_name);
        }
        converted.push_back(a);
    }

    // Mode 1 retained the named dictionary: the maker's release leaves it until the atom's is given back.
    dictobj_release(named);
    EXPECT_TRUE(registered(name));
    // The atom holds just the symbol "obj:dictionary:nd_safe", so the release has to find the
    // dictionary through its name. The references went from two to one with the maker's release,
    // and reach zero here.
    dictobj_atom_release(&converted[0]);
    EXPECT_FALSE(registered(name));

    atom plain;
    atom_setlong(&plain, 3);
    EXPECT_EQ(dictobj_atom_safety(&plain), 0);
    EXPECT_EQ(plain.a_w.w_long, 3);
    atom_setobj(&plain, nullptr);
    // An object atom holding null is left as it is and answers 0, just like a number.
    EXPECT_EQ(dictobj_atom_safety(&plain), 0);
    dictobj_atom_release(&plain);   // not a dictionary: nothing

    // By now mode 1 has registered this dictionary, so it is released, while the array and the
    // string are freed directly.
    dictobj_release(loose);
    object_free(aa);
    object_free(str);
    freeobject(&other->ob);
}

/* ---------------------------------------------------------------- sending */

TEST_F(NamedDictSending, ALoneUnregisteredDictionaryGoesOutByANameTheReceiverCanFind)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("v"), 42);
    t_atom_long seen = 0;
    // Runs while the message is being delivered, so it shows that the name can be resolved at that
    // moment. A failed ASSERT leaves only this lambda; the value then stays 0 and the check after
    // the sending fails as well.
    std::function<void(long, atom *)> hook = [&](long ac, atom *av) {
        ASSERT_EQ(ac, 1);
        t_dictionary *found = dictobj_findregistered_retain(av[0].a_w.w_sym);
        ASSERT_NE(found, nullptr);
        dictionary_getlong(found, gensym("v"), &seen);
        dictobj_release(found);
    };
    dst->hook = &hook;
    atom a;
    atom_setobj(&a, (object *)d);
    dictobj_outlet_atoms(out, 1, &a);
    symbol *name = dictobj_namefromptr(d);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(generated(name));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::string("dictionary ") + name->s_name);
    EXPECT_EQ(seen, 42);
    // The hook expects a single atom, but behind the selector "put" the message carries two,
    // "dictionary" and the name.
    dst->hook = nullptr;

    dictobj_outlet_atoms_prefix(out, gensym("put"), 1, &a);   // already named: the same name, behind the selector
    EXPECT_EQ(log.back(), std::string("put dictionary ") + name->s_name);

    dictobj_release(d);   // the sending took no lasting reference
    EXPECT_FALSE(registered(name));
}

TEST_F(NamedDictSending, OtherObjectsAndListsLedByObjects)
{
    // An empty atomarray serves as an object that is not a dictionary. Sent alone, its text
    // becomes the selector itself; behind a prefix, the text is the argument.
    t_atomarray *aa = atomarray_new(0, nullptr);
    atom one;
    atom_setobj(&one, (object *)aa);
    dictobj_outlet_atoms(out, 1, &one);
    dictobj_outlet_atoms_prefix(out, gensym("put"), 1, &one);
    EXPECT_EQ(one.a_type, A_OBJ);   // the caller's atom is left alone

    t_dictionary *d = dictionary_new();
    // A list led by an object has its objects turned into symbols, and the first symbol then acts
    // as the selector. That is why the expected line starts with "obj:dictionary:" and not with
    // "list".
    atom list[3];
    atom_setobj(list, (object *)d);
    atom_setlong(list + 1, 1);
    atom_setobj(list + 2, (object *)aa);
    dictobj_outlet_atoms(out, 3, list);
    symbol *name = dictobj_namefromptr(d);
    ASSERT_NE(name, nullptr);

    atom nullobj;
    atom_setobj(&nullobj, nullptr);
    dictobj_outlet_atoms(out, 1, &nullobj);   // sends nothing

    // With a number in front the message is an ordinary list: nothing is converted and the
    // dictionary is logged as "<obj>".
    atom led[2];
    atom_setlong(led, 5);
    atom_setobj(led + 1, (object *)d);
    dictobj_outlet_atoms(out, 2, led);        // not led by an object: unchanged

    // Four entries for five sends, since the null object leaves no trace.
    std::vector<std::string> expect = {"<atomarray-object>", "put <atomarray-object>",
                                       std::string("obj:dictionary:") + name->s_name + " 1 <atomarray-object>",
                                       "list 5 <obj>"};
    EXPECT_EQ(log, expect);

    // A registered dictionary listed stays retained after sending; one registered for the sending only
    // keeps its name while its owner holds it.
    t_dictionary *named = dictionary_new();
    symbol *given = gensym("nd_listed");
    dictobj_register(named, &given);
    atom_setobj(list, (object *)named);
    dictobj_outlet_atoms(out, 2, list);
    EXPECT_EQ(log.back(), "obj:dictionary:nd_listed 1");
    // The references go from two to one: the maker's is given back, and the one left by the
    // sending keeps the name alive.
    dictobj_release(named);
    EXPECT_TRUE(registered(given));
    atom ref;
    // An atom built from the name alone is enough to give back the reference, so a receiver needs
    // no pointer to the dictionary.
    atom_setsym(&ref, gensym("obj:dictionary:nd_listed"));
    dictobj_atom_release(&ref);
    EXPECT_FALSE(registered(given));

    EXPECT_TRUE(registered(name));
    dictobj_release(d);
    EXPECT_FALSE(registered(name));
    object_free(aa);
}

TEST_F(NamedDictSending, AtomArraysAndPrefixedAtoms)
{
    atom av[3];
    atom_setsym(av, gensym("foo"));
    atom_setlong(av + 1, 1);
    atom_setlong(av + 2, 2);
    t_atomarray *msg = atomarray_new(3, av);
    t_atomarray *nums = atomarray_new(2, av + 1);
    t_atomarray *empty = atomarray_new(0, nullptr);
    // An array led by a symbol uses it as the selector, giving "foo 1 2". One led by a number goes
    // out under "list".
    outlet_atomarray(out, msg);
    outlet_atomarray(out, nums);
    EXPECT_NE(outlet_atomarray(out, empty), nullptr);   // "list" with no atoms, which delivery drops
    // Without a usable prefix the same rule applies as for arrays: the leading symbol "foo" is
    // taken as the selector, and the numbers fall back to "list". A real prefix such as "bar" goes
    // in front of the atoms.
    outlet_atoms_prefix(out, nullptr, 3, av);
    outlet_atoms_prefix(out, gensym(""), 2, av + 1);
    outlet_atoms_prefix(out, gensym("bar"), 2, av + 1);
    std::vector<std::string> expect = {"foo 1 2", "list 1 2", "foo 1 2", "list 1 2", "bar 1 2"};
    EXPECT_EQ(log, expect);
    object_free(msg);
    object_free(nums);
    object_free(empty);
}

/* ---------------------------------------------------------------- converting atoms for storing */

TEST(NamedDict, ConvertedAtomsHoldCopiesOfDictionariesAndTexts)
{
    t_dictionary *named = dictionary_new();
    dictionary_appendlong(named, gensym("n"), 1);
    symbol *name = gensym("nd_conv");
    dictobj_register(named, &name);
    t_dictionary *loose = dictionary_new();
    t_string *str = string_new("text");
    t_atomarray *aa = atomarray_new(0, nullptr);

    // A stand-in wrapper: conversion knows it by its class name and copies the dictionary it holds.
    static plixclass *wrapclass = class_new("dictwrap", nullptr, nullptr, sizeof(t_dictobj), nullptr, 0);
    // Allocated through a class, unlike fake_dictobj, because conversion asks the object for its
    // class name.
    auto *wrap = static_cast<t_dictobj *>(object_alloc(wrapclass));
    // The wrapper only borrows this dictionary, which is freed separately at the end.
    wrap->d_dictionary = loose;

    atom in[7], out[7];
    atom_setsym(in, gensym("obj:dictionary:nd_conv"));
    atom_setobj(in + 1, (object *)loose);
    atom_setobj(in + 2, (object *)str);
    atom_setobj(in + 3, (object *)aa);
    atom_setobj(in + 4, &wrap->d_ob);
    atom_setsym(in + 5, gensym("obj:dictionary:nd_nosuch"));
    atom_setfloat(in + 6, 2.5);
    // An unknown dictionary name is no error: the call still answers 0 and the symbol in element 5
    // comes out unchanged.
    ASSERT_EQ(dictobj_convertatoms(7, in, nullptr, out), 0);

    ASSERT_EQ(out[0].a_type, A_OBJ);
    EXPECT_NE(out[0].a_w.w_obj, (object *)named);
    EXPECT_EQ(object_classname(out[0].a_w.w_obj), gensym("dictionary"));
    EXPECT_TRUE(dictionary_hasentry((t_dictionary *)out[0].a_w.w_obj, gensym("n")));
    ASSERT_EQ(out[1].a_type, A_OBJ);
    EXPECT_NE(out[1].a_w.w_obj, (object *)loose);
    ASSERT_EQ(out[2].a_type, A_OBJ);
    EXPECT_NE(out[2].a_w.w_obj, (object *)str);
    EXPECT_STREQ(string_getptr((t_string *)out[2].a_w.w_obj), "text");
    EXPECT_EQ(out[3].a_w.w_obj, (object *)aa);        // other objects are stored as they are
    ASSERT_EQ(out[4].a_type, A_OBJ);
    EXPECT_EQ(object_classname(out[4].a_w.w_obj), gensym("dictionary"));
    EXPECT_NE(out[4].a_w.w_obj, (object *)loose);
    EXPECT_EQ(out[5].a_w.w_sym, gensym("obj:dictionary:nd_nosuch"));
    EXPECT_EQ(out[6].a_w.w_float, 2.5);

    // Storing them gives the dictionary its own copies: the senders' objects are untouched.
    t_dictionary *store = dictionary_new();
    // Takes the first three results, which are the copies made above, so freeing the store also
    // disposes of them. Element 3 is the original array and element 4 is not stored, so the latter
    // needs its own free.
    dictionary_appendatoms(store, gensym("all"), 3, out);
    object_free(store);
    object_free(out[4].a_w.w_obj);
    EXPECT_EQ(dictionary_getentrycount(named), 1);

    // A count of 1 with no input atoms is refused with -1.
    EXPECT_EQ(dictobj_convertatoms(1, nullptr, nullptr, out), -1);
    freeobject(&wrap->d_ob);
    // The registered dictionary is released, while the loose one, which this test never registers,
    // is freed directly.
    dictobj_release(named);
    object_free(loose);
    object_free(str);
    object_free(aa);
}

} // namespace
