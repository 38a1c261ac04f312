// The dict box: messages and what they send and post, sharing one dictionary by name, the change notice,
// embedded contents and creation arguments.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "data/dictobject/dictobject.h"
#include "data/dictobject/dictobject_helper.h"
#include "kernel/atoms_helper.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <string>
#include <vector>

namespace {

struct MessageCase {
    const char *setup;     // messages before, separated by ';'
    const char *message;   // the message under test
    int outlet;            // the outlet whose output is checked
    const char *sent;      // what it sent, one message per line
    const char *posted;    // what was posted
};

void run_setup(DictBox &b, const std::string &setup)
{
    size_t start = 0;
    while (start <= setup.size()) {
        size_t end = setup.find(';', start);
        if (end == std::string::npos)
            end = setup.size();
        b.send(setup.substr(start, end - start));
        start = end + 1;
    }
}

class DictMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(DictMessages, SendAndPostExactly)
{
    const MessageCase &c = GetParam();
    DictBox b(c.setup[0] == '@' ? c.setup : "");
    ASSERT_NE(b.x, nullptr);
    if (c.setup[0] != '@')
        run_setup(b, c.setup);
    for (DictRecv &r : b.out)
        r.take();
    PostCapture cap;
    b.send(c.message);
    const std::string posted = cap.text();
    EXPECT_EQ(b.out[c.outlet].take(), c.sent) << c.message;
    EXPECT_EQ(posted, c.posted) << c.message;
}

// Each row starts from a fresh dict; a setup starting with '@' is the creation arguments instead.
const MessageCase k_messages[] = {
    {"set a 5; append a 6 7", "get a", 1, "a 5 6 7", ""},
    {"append m 1 2", "get m", 1, "m 1 2", ""},
    {"set a 1 2 3; append a 4", "get a", 1, "a 1 2 3 4", ""},
    {"set a 1 2 3; set a[1] 7", "get a", 1, "a 1 7 3", ""},
    {"set a 1 2 3", "set a[5] 7", 1, "", "error: index out of range for key a[5]\n"},
    {"set a 1 2 3", "set a[1] 7 8", 1, "", "error: wrong number of values for setting array member a[1]\n"},
    {"set a 1 2 3; set a[5] 7", "get a", 1, "a 1 2 3", ""},
    {"", "set p::q 1", 1, "", "error: no dictionary named p, cannot access values\n"},
    {"replace p::q 1", "get p::q", 1, "p::q 1", ""},
    {"set p::q 1", "getkeys", 2, "", ""},
    {"", "get zz", 1, "", "error: index out of range for key zz\n"},
    {"set 7 x", "get 7", 1, "7 x", ""},
    {"", "remove zz", 1, "", "error: failed to remove key named 'zz'\n"},
    {"set a 1; remove a", "contains a", 2, "int 0", ""},
    {"set a 1", "contains a", 2, "int 1", ""},
    {"replace p::q 1", "contains p::q", 2, "int 1", ""},
    {"", "contains p::q", 2, "int 0", ""},
    {"set a 1 2 3", "getsize a", 1, "a 3", ""},
    {"set a 1 2 3", "gettype a", 1, "a array", ""},
    {"set a 1 x 3", "gettype a[1]", 1, "a[1] symbol", ""},
    {"set a 1 2 3", "gettype a[3]", 1, "", ""},
    {"set a 4", "gettype a", 1, "a int", ""},
    {"set a 4", "getsize a", 1, "a 1", ""},
    {"replace d::x 1; replace d::y 2", "getsize d", 1, "d 1", ""},
    {"", "gettype zz", 1, "", ""},
    {"set b 1; set a 2; set c 3", "getkeys", 2, "b a c", ""},
    {"set b 1; set a 2; set c 3", "getkeys 1", 2, "a b c", ""},
    {"set b 1; set a 2; set b 5", "getkeys", 2, "b a", ""},
    {"set a 1", "clear", 2, "", ""},
    {"set a 1; clear", "getkeys", 2, "", ""},
    {"set x 9", "parse a : 1 b : 2", 2, "", ""},
    {"set x 9; parse a : 1 b : 2", "getkeys", 2, "a b", ""},
    {"setparse k a : 1 b : x", "get k::b", 1, "k::b x", ""},
    {"@quiet 1", "set a[5] 7", 1, "", ""},
    {"@quiet 1", "remove zz", 1, "", ""},
    {"@quiet 1", "get zz", 1, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, DictMessages, testing::ValuesIn(k_messages));

symbol *S_(const char *s)
{
    return gensym(s);
}

TEST(DictObject, SetWithNoValueStoresTheEmptySymbol)
{
    DictBox b;
    b.send("set a 1");
    b.send("set a");
    symbol *v = nullptr;
    ASSERT_EQ(dictionary_getsym(b.x->d_dictionary, S_("a"), &v), 0);
    EXPECT_EQ(v, csym_emptyname);
}

TEST(DictObject, AKeyThatIsNeitherTextNorIntegerIsRefused)
{
    DictBox b;
    for (const char *m : {"set", "get"}) {
        atom av[2] = {F(1.5), L(3)};
        PostCapture cap;
        typedmess(&b.x->d_ob, gensym(m), 2, av);
        EXPECT_EQ(cap.text(), "error: a key must be a symbol or an integer\n") << m;
    }
    EXPECT_EQ(dictionary_getentrycount(b.x->d_dictionary), 0);
}

TEST(DictObject, TwoObjectsWithOneNameShareTheDictionaryAndBothHearTheChange)
{
    FakePatcher pa, pb, po; // outlive the boxes, whose patcher they stand for
    DictBox a("sharedname"), b("sharedname @embed 1"), other("othername @embed 1");
    ASSERT_TRUE(a.x && b.x && other.x);
    EXPECT_EQ(a.x->d_dictionary, b.x->d_dictionary);
    object_obex_store(a.x, csym_pound_P, pa.o);
    object_obex_store(b.x, csym_pound_P, pb.o);
    object_obex_store(other.x, csym_pound_P, po.o);
    DictListener la, lb, lo;
    la.listen(a.x);
    lb.listen(b.x);
    lo.listen(other.x);

    a.send("set x 1");
    b.send("get x");
    EXPECT_EQ(b.out[1].take(), "x 1");
    EXPECT_EQ(la.log(), std::vector<std::string>{"modified"});
    EXPECT_EQ(lb.log(), std::vector<std::string>{"modified"});
    EXPECT_TRUE(lo.log().empty());
    EXPECT_EQ(pa.dirty(), 0) << "embed off: the patcher does not change";
    EXPECT_EQ(pb.dirty(), 1);
    EXPECT_EQ(po.dirty(), 0) << "another name";
    object_detach_byptr(la.o, a.x);
    object_detach_byptr(lb.o, b.x);
    object_detach_byptr(lo.o, other.x);
}

TEST(DictObject, TheDictionaryLivesWhileAnyHolderRemains)
{
    DictBox *a = new DictBox("keptname");
    {
        DictBox b("keptname");
        b.send("set k 3");
    }
    a->send("get k");
    EXPECT_EQ(a->out[1].take(), "k 3");
    delete a;
    EXPECT_EQ(dictobj_findregistered_retain(S_("keptname")), nullptr);
}

TEST(DictObject, BangAndDictionaryFromEachInlet)
{
    DictBox src("srcname"), b("dstname");
    src.send("set v 4");
    b.send("bang");
    EXPECT_EQ(b.out[0].take(), "dictionary dstname");
    b.send("dictionary srcname", 1);
    EXPECT_EQ(b.out[0].take(), "") << "the right inlet clones without sending";
    b.send("get v");
    EXPECT_EQ(b.out[1].take(), "v 4");
    src.send("set v 5");
    b.send("dictionary srcname", 0);
    EXPECT_EQ(b.out[0].take(), "dictionary dstname");
    b.send("get v");
    EXPECT_EQ(b.out[1].take(), "v 5");
    src.send("set v 6");
    EXPECT_EQ(b.x->d_dictionary == src.x->d_dictionary, false);
    b.send("get v");
    EXPECT_EQ(b.out[1].take(), "v 5") << "a clone, not a shared dictionary";
}

TEST(DictObject, CloneRefusesItselfAndIgnoresUnknownNames)
{
    DictBox b("selfname");
    b.send("set a 1");
    {
        PostCapture cap;
        b.send("clone selfname");
        EXPECT_EQ(cap.text(), "warning: cannot clone dictionary 'selfname' to itself.\n");
    }
    b.send("clone no_such_dictionary_here");
    b.send("get a");
    EXPECT_EQ(b.out[1].take(), "a 1");
}

TEST(DictObject, GetSendsANestedDictionaryByItsName)
{
    DictBox b;
    b.send("replace d::x 1");
    b.send("get d");
    const std::string sent = b.out[1].take();
    ASSERT_EQ(sent.rfind("d dictionary ", 0), 0u) << sent;
    t_dictionary *d = dictobj_findregistered_retain(S_(sent.substr(13).c_str()));
    ASSERT_NE(d, nullptr);
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(d, S_("x"), &v), 0);
    EXPECT_EQ(v, 1);
    dictobj_release(d);
}

TEST(DictObject, SetWithDictionaryAndANameStoresACopy)
{
    DictBox src("copysrc"), b;
    src.send("set q 2");
    b.send("set k dictionary copysrc");
    src.send("set q 3");
    b.send("get k::q");
    EXPECT_EQ(b.out[1].take(), "k::q 2");
}

TEST(DictObject, GetNamesListsRegisteredNamesSortedWithoutGeneratedOnes)
{
    DictBox z("zz_names_b"), y("zz_names_a"), unnamed;
    z.send("getnames");
    const std::string sent = z.out[3].take();
    EXPECT_NE(sent.find("zz_names_a zz_names_b"), std::string::npos) << sent;
    EXPECT_EQ(sent.find(unnamed.x->d_name->s_name), std::string::npos) << sent;
    z.send("getnames 1");
    EXPECT_NE(z.out[3].take().find(unnamed.x->d_name->s_name), std::string::npos);
}

TEST(DictObject, EmbeddedContentsAreSavedAndRestoredBeforeAnyMessage)
{
    t_dictionary *boxdict = dictionary_new();
    {
        DictBox saved("@embed 1");
        saved.send("set x 5");
        saved.send("replace n::m hello");
        object_method(saved.x, gensym("appendtodictionary"), boxdict);
    }
    object *data = nullptr;
    ASSERT_EQ(dictionary_getdictionary(boxdict, csym_data, &data), 0);

    object *before = csym_pound_D->s_thing;
    csym_pound_D->s_thing = reinterpret_cast<object *>(boxdict);
    DictBox loaded("@embed 1");
    csym_pound_D->s_thing = before;
    ASSERT_NE(loaded.x, nullptr);
    loaded.send("get x");
    EXPECT_EQ(loaded.out[1].take(), "x 5");
    loaded.send("get n::m");
    EXPECT_EQ(loaded.out[1].take(), "n::m hello");
    object_free(boxdict);

    t_dictionary *plain = dictionary_new();
    DictBox notembedded;
    notembedded.send("set x 5");
    object_method(notembedded.x, gensym("appendtodictionary"), plain);
    EXPECT_EQ(dictionary_hasentry(plain, csym_data), 0);
    object_free(plain);
}

TEST(DictObject, CreationFromADictionaryObject)
{
    t_dictionary *reg = dictionary_new();
    dictionary_appendlong(reg, S_("r"), 1);
    symbol *name = S_("made_from_object");
    reg = dictobj_register(reg, &name);
    ASSERT_NE(reg, nullptr);
    atom a;
    atom_setobj(&a, reg);
    t_dictobj *x = static_cast<t_dictobj *>(object_new_typed(csym_box, S_("dict"), 1, &a));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->d_name, name);
    EXPECT_EQ(x->d_dictionary, reg);
    object_free(x);
    dictobj_release(reg);

    t_dictionary *loose = dictionary_new();
    dictionary_appendlong(loose, S_("r"), 1);
    atom_setobj(&a, loose);
    x = static_cast<t_dictobj *>(object_new_typed(csym_box, S_("dict"), 1, &a));
    ASSERT_NE(x, nullptr);
    EXPECT_NE(x->d_dictionary, loose) << "an unregistered dictionary is not kept";
    EXPECT_EQ(dictionary_getentrycount(x->d_dictionary), 0);
    object_free(x);
    object_free(loose);
}

TEST(DictObject, NameFromAnAttributeArgumentWins)
{
    DictBox b("first @name second");
    ASSERT_NE(b.x, nullptr);
    EXPECT_EQ(b.x->d_name, S_("second"));
}

TEST(DictObject, ValueAccessCopiesInAndSends)
{
    DictBox b("valname"), other;
    other.send("set w 8");
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictobj_getvalueof(b.x, &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(av[0].a_w.w_obj, reinterpret_cast<object *>(b.x->d_dictionary));
    sysmem_freeptr(av);

    atom v;
    atom_setobj(&v, other.x->d_dictionary);
    DictListener l;
    l.listen(b.x);
    dictobj_setvalueof(b.x, 1, &v);
    EXPECT_EQ(b.out[0].take(), "dictionary valname");
    EXPECT_TRUE(l.log().empty()) << "no change notice";
    b.send("get w");
    EXPECT_EQ(b.out[1].take(), "w 8");
    atom n;
    atom_setlong(&n, 3);
    dictobj_setvalueof(b.x, 1, &n);
    EXPECT_EQ(b.out[0].take(), "") << "anything but a dictionary is ignored";
    object_detach_byptr(l.o, b.x);
}

TEST(DictObject, AssistTexts)
{
    DictBox b;
    const struct {
        long io, index;
        const char *text;
    } rows[] = {
        {1, 0, "dictionary input clones and sends, bang sends"},
        {1, 1, "dictionary input clones but does not send"},
        {2, 0, "dictionary"},
        {2, 1, "value for an invidual key in response to the 'get' message"},
        {2, 2, "list of keys in response to 'getkeys' message"},
        {2, 3, "list of dictionaries in response to 'getnames' message"},
    };
    for (const auto &r : rows) {
        char s[512] = "";
        dictobj_assist(b.x, nullptr, r.io, r.index, s);
        EXPECT_STREQ(s, r.text);
    }
}

TEST(DictObject, AppendToASingleDictionaryValueKeepsAnIndependentCopy)
{
    DictBox b;
    b.send("replace d::x 1");
    b.send("append d 2");
    b.send("gettype d[0]");
    EXPECT_EQ(b.out[1].take(), "d[0] dictionary");
    b.send("getsize d[0]");
    EXPECT_EQ(b.out[1].take(), "d[0] 1");
    b.send("get d[1]");
    EXPECT_EQ(b.out[1].take(), "d[1] 2");
}

} // namespace
