// The dict object's coll exchange against a small coll class of the tests' own with the row layout the
// dict object reads: rows pulled in order by symbol or integer key, keys pushed with "store", and names
// bound to anything but a coll's data (an object of another class with the same layout included) refused.
#include <gtest/gtest.h>

#include "dictfiles_helper.h"
#include "kernel/atoms_helper.h"
#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

/* A coll of the tests: the data layout the dict object reads, then what the tests look at. Made with a name
   it binds itself to that name when free; made with a name already bound, its "store" goes to that data. */
struct TestColl {
    t_dictobj_colldata data;
    TestColl *target;
    long temporary;
};

plixclass *s_coll, *s_lookalike;
std::vector<std::string> g_stores;

t_dictobj_collrow *new_row(long count)
{
    size_t size = offsetof(t_dictobj_collrow, atoms) + sizeof(atom) * (size_t)(count > 0 ? count : 1);
    auto *row = (t_dictobj_collrow *)sysmem_newptrclear((t_ptr_size)size);
    row->count = count;
    return row;
}

void *testcoll_new(symbol *, long argc, atom *argv, plixclass *c)
{
    auto *x = (TestColl *)object_alloc(c);
    x->data.name = argc > 0 && argv[0].a_type == A_SYM ? argv[0].a_w.w_sym : nullptr;
    x->data.rows = linklist_new();
    linklist_flags(x->data.rows, OBJ_FLAG_MEMORY);
    x->temporary = argc > 1;
    TestColl *bound = x->data.name ? (TestColl *)x->data.name->s_thing : nullptr;
    x->target = bound ? bound : x;
    if (!bound && x->data.name)
        x->data.name->s_thing = (object *)x;
    return x;
}

void *coll_new(symbol *s, long argc, atom *argv) { return testcoll_new(s, argc, argv, s_coll); }
void *lookalike_new(symbol *s, long argc, atom *argv) { return testcoll_new(s, argc, argv, s_lookalike); }

void testcoll_free(TestColl *x)
{
    if (x->data.name && x->data.name->s_thing == (object *)x)
        x->data.name->s_thing = nullptr;
    object_free(x->data.rows);
}

void testcoll_store(TestColl *x, symbol *, long argc, atom *argv)
{
    std::string line;
    for (long i = 0; i < argc; i++) {
        if (i)
            line += " ";
        if (argv[i].a_type == A_SYM)
            line += argv[i].a_w.w_sym->s_name;
        else if (argv[i].a_type == A_LONG)
            line += std::to_string((long long)argv[i].a_w.w_long);
        else if (argv[i].a_type == A_FLOAT)
            line += std::to_string(argv[i].a_w.w_float);
        else
            line += "?";
    }
    g_stores.push_back(line);
    (void)x;
}

plixclass *make_class(const char *name, method mnew)
{
    plixclass *c = class_new(name, mnew, PLIX_METHOD(testcoll_free), (long)sizeof(TestColl), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(testcoll_store), "store", A_GIMME, 0);
    class_register(csym_box, c);
    return c;
}

void add_row(TestColl *c, short flags, t_atom_long intkey, const char *symkey, std::vector<atom> atoms)
{
    t_dictobj_collrow *row = new_row((long)atoms.size());
    row->keyflags = flags;
    row->intkey = intkey;
    row->symkey = symkey ? gensym(symkey) : nullptr;
    for (size_t i = 0; i < atoms.size(); i++)
        row->atoms[i] = atoms[i];
    linklist_append(c->data.rows, row);
}

TestColl *make_coll(const char *classname, const char *name)
{
    if (!s_coll) {
        s_coll = make_class("coll", PLIX_METHOD(coll_new));
        s_lookalike = make_class("collx", PLIX_METHOD(lookalike_new));
    }
    atom a = S(name);
    return (TestColl *)object_new_typed(csym_box, gensym(classname), 1, &a);
}

void send_sym(object *x, const char *msg, const char *arg)
{
    atom a = S(arg);
    object_method_typed(x, gensym(msg), 1, &a, nullptr);
}

std::string value_text(t_dictobj *x, const char *key)
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(x->d_dictionary, gensym(key), &ac, &av))
        return "<none>";
    std::string s;
    for (long i = 0; i < ac; i++) {
        if (i)
            s += " ";
        s += av[i].a_type == A_LONG ? std::to_string((long long)av[i].a_w.w_long)
                                    : std::string(av[i].a_type == A_SYM ? av[i].a_w.w_sym->s_name : "?");
    }
    return s;
}

std::string coll_keys_of(t_dictobj *x)
{
    std::string s;
    for (long i = 0; symbol *k = dictionary_getorderedkey(x->d_dictionary, i); i++)
        s += std::string(i ? " " : "") + k->s_name;
    return s;
}

} // namespace

TEST(DictColl, PullCopiesRowsByKeyAndMovesPulledKeysToTheEnd)
{
    TestColl *c = make_coll("coll", "dictfiles_coll_pull");
    add_row(c, DICTOBJ_COLLKEY_INT, 1, nullptr, {L(10), L(20)});
    add_row(c, DICTOBJ_COLLKEY_SYM, 0, "x", {S("y")});
    add_row(c, 0, 0, nullptr, {L(99)});                              // no key: skipped
    add_row(c, DICTOBJ_COLLKEY_INT, 5000000000LL, nullptr, {L(3)}); // a key wider than 32 bits
    t_dictobj *x = make_dict("dictfiles_coll_pulldict");
    dictionary_appendlong(x->d_dictionary, gensym("x"), 0);
    dictionary_appendlong(x->d_dictionary, gensym("keep"), 7);
    dictionary_appendlong(x->d_dictionary, gensym("1"), 0);

    send_sym((object *)x, "pull_from_coll", "dictfiles_coll_pull");
    EXPECT_EQ(coll_keys_of(x), "keep 1 x 5000000000");
    EXPECT_EQ(value_text(x, "1"), "10 20");
    EXPECT_EQ(value_text(x, "x"), "y");
    EXPECT_EQ(value_text(x, "keep"), "7");
    EXPECT_EQ(value_text(x, "5000000000"), "3");
    object_free(x);
    object_free(c);
}

TEST(DictColl, PushStoresEveryKeyWithDictionariesByName)
{
    TestColl *c = make_coll("coll", "dictfiles_coll_push");
    t_dictobj *x = make_dict("dictfiles_coll_pushdict");
    t_dictobj *inner = make_dict("dictfiles_coll_inner");
    atom list[2] = {L(1), S("two")};
    dictionary_appendatoms(x->d_dictionary, gensym("a"), 2, list);
    dictionary_appendlong(x->d_dictionary, gensym("b"), 3);
    atom nested;
    atom_setobj(&nested, inner->d_dictionary);
    dictionary_appendatom_flags(x->d_dictionary, gensym("named"), &nested, DICTIONARY_FLAG_REF);
    dictionary_appenddictionary(x->d_dictionary, gensym("unnamed"), (object *)dictionary_new());
    g_stores.clear();

    send_sym((object *)x, "push_to_coll", "dictfiles_coll_push");
    std::vector<std::string> expected = {"a 1 two", "b 3", "named dictionary dictfiles_coll_inner",
                                         "unnamed dictionary"};
    EXPECT_EQ(g_stores, expected);
    EXPECT_EQ(linklist_getsize(c->data.rows), 0); // the dict object does not clear the coll first
    EXPECT_EQ(c->data.name->s_thing, (object *)c); // the temporary coll is gone, the bound one stays
    dictionary_chuckentry(x->d_dictionary, gensym("named"));
    object_free(x);
    object_free(inner);
    object_free(c);
}

TEST(DictColl, OnlyACollsDataIsRead)
{
    TestColl *lookalike = make_coll("collx", "dictfiles_coll_lookalike");
    add_row(lookalike, DICTOBJ_COLLKEY_SYM, 0, "x", {L(1)});
    TestColl *renamed = make_coll("coll", "dictfiles_coll_renamed");
    gensym("dictfiles_coll_alias")->s_thing = (object *)renamed; // bound under a name not its own
    t_dictobj *x = make_dict("dictfiles_coll_refuse");
    dictionary_appendlong(x->d_dictionary, gensym("k"), 1);
    struct Case {
        const char *msg;
        const char *name;
        const char *posted;
    } cases[] = {
        {"pull_from_coll", "dictfiles_coll_unbound", "dictfiles_coll_unbound is not an object reference"},
        {"push_to_coll", "dictfiles_coll_unbound", "dictfiles_coll_unbound is not an object reference"},
        {"pull_from_coll", "dictfiles_coll_lookalike", "dictfiles_coll_lookalike is not a valid coll reference"},
        {"push_to_coll", "dictfiles_coll_lookalike", "dictfiles_coll_lookalike is not a valid coll reference"},
        {"pull_from_coll", "dictfiles_coll_alias", "dictfiles_coll_alias is not a valid coll reference"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.msg) + " " + k.name);
        g_stores.clear();
        PostCapture cap;
        send_sym((object *)x, k.msg, k.name);
        EXPECT_NE(cap.text().find(k.posted), std::string::npos);
        EXPECT_EQ(coll_keys_of(x), "k");
        EXPECT_TRUE(g_stores.empty());
    }
    gensym("dictfiles_coll_alias")->s_thing = nullptr;
    object_free(x);
    object_free(renamed);
    object_free(lookalike);
}
