// The dictwrap scripting wrapper: methods called by name that answer through a result atom.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/text/jsonwriter.h"
#include "data/dictobject/dictobject.h"
#include "data/dictobject/dictobject_helper.h"
#include "kernel/atoms_helper.h"
#include "kernel/containers/atomarray.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <string>
#include <vector>

namespace {

// Drives dictwrap objects through typed messages and compares the answers as text. A Wrap owns one
// object until it goes out of scope; call splits a message into a method name and argument atoms,
// and result builds on call to render the result atom. The table test runs a row's setup calls and
// then the checked call on a fresh wrapper, so rows do not see one another's entries. The
// remaining tests work on the raw atoms or the object itself, for ownership, shared names, posted
// errors and attributes.
struct Wrap {
    t_dictobj *x = nullptr;
    explicit Wrap(const std::string &args = "")
    {
        std::vector<atom> av = word_atoms(split_words(args));
        x = static_cast<t_dictobj *>(
            object_new_typed(csym_nobox, ksym_dictwrap, (long)av.size(), av.empty() ? nullptr : av.data()));
    }
    ~Wrap()
    {
        if (x)
            object_free(x);
    }
    /* Calls a method written as words; the answer, with the result in *rv. */
    t_plixerr call(const std::string &message, atom *rv)
    {
        std::vector<std::string> w = split_words(message);
        // The message needs at least one word: the method name is w[0] and the arguments begin
        // after it. "set a 1" calls set with the atoms a and 1.
        std::vector<atom> av = word_atoms(std::vector<std::string>(w.begin() + 1, w.end()));
        // The odd starting value shows whether an answer was written: a failing get must turn it
        // into 0, and an atom left alone would read as 12345.
        atom_setlong(rv, 12345);
        return object_method_typed(x, gensym(w[0].c_str()), (long)av.size(), av.empty() ? nullptr : av.data(), rv);
    }
    /* The result as text: atoms as they are, an atom array as its atoms in brackets. */
    std::string result(const std::string &message, t_plixerr *err = nullptr)
    {
        atom rv;
        t_plixerr e = call(message, &rv);
        if (err)
            *err = e;
        if (rv.a_type == A_OBJ && object_classname(rv.a_w.w_obj) == csym_atomarray) {
            t_atomarray *aa = reinterpret_cast<t_atomarray *>(rv.a_w.w_obj);
            // The text is built before the free because the atoms live in the array, which the
            // caller of the method owns.
            std::string t = "[" + atoms_text((long)aa->ac, aa->av) + "]";
            object_free(aa);
            return t;
        }
        // Other objects are reported by class and stay alive, so a test that has to free one uses
        // call and keeps the atom.
        if (rv.a_type == A_OBJ)
            return std::string("<") + object_classname(rv.a_w.w_obj)->s_name + ">";
        return atoms_text(1, &rv);
    }
};

struct WrapCase {
    const char *setup;    // calls before, separated by ';'
    const char *call;
    t_plixerr answer;
    const char *result;
};

class WrapCalls : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapCalls, AnswerAndResult)
{
    const WrapCase &c = GetParam();
    Wrap w;
    ASSERT_NE(w.x, nullptr);
    std::string setup = c.setup;
    size_t start = 0;
    while (start < setup.size()) {
        size_t end = setup.find(';', start);
        if (end == std::string::npos)
            end = setup.size();
        atom rv;
        // A blank segment is skipped because call needs a word. In "set b 1; set a 1" the first
        // segment ends at 7 and the next starts at 8, on a space. With nothing but spaces left,
        // the search gives npos, which is never below end.
        if (setup.find_first_not_of(' ', start) < end)
            w.call(setup.substr(start, end - start), &rv);
        start = end + 1;
    }
    PostCapture cap;
    t_plixerr err = 0;
    EXPECT_EQ(w.result(c.call, &err), c.result) << c.call;
    EXPECT_EQ(err, c.answer) << c.call;
    cap.text();
}

// Indexes count from zero, so a[2] is the third value and a[3] fails. One value comes back bare,
// several as an array. A get without a value and getkeys on an empty dictionary answer -1, while
// gettype, getsize and contains answer 0 for a missing key, and so does importing a missing file.
const WrapCase k_calls[] = {
    {"set a 1 2 3", "get a[2]", 0, "3"},
    {"set a 1 2 3", "get a[3]", -1, "0"},
    {"set a 1 2 3", "get a", 0, "[1 2 3]"},
    {"set a x", "get a", 0, "x"},
    {"", "get zz", -1, "0"},
    {"", "get", -1, "0"},
    {"set 5 x", "get 5", 0, "x"},
    {"", "get p::q", -1, "0"},
    {"replace p::q 4", "get p::q", 0, "4"},
    {"", "gettype zz", 0, "0"},
    {"set a 1 2", "gettype a", 0, "array"},
    {"set a 1 2 3", "getsize a", 0, "3"},
    {"", "getsize zz", 0, "0"},
    {"set a 1", "contains a", 0, "1"},
    {"", "contains a", 0, "0"},
    {"", "contains p::q", 0, "0"},
    {"set b 1; set a 1; set c 1", "getkeys", 0, "[b a c]"},
    {"set b 1; set a 1; set c 1", "getkeys 1", 0, "[a b c]"},
    {"", "getkeys", -1, "0"},
    {"set a 1; clear", "getkeys", -1, "0"},
    {"set a 1; set b 2; remove a", "getkeys", 0, "[b]"},
    {"set a 5; append a 6", "get a", 0, "[5 6]"},
    {"parse x : 1 y : 2", "getkeys", 0, "[x y]"},
    {"setparse k x : 7", "get k::x", 0, "7"},
    {"", "set a 1", 0, "0"},
    {"", "import_json nothing_here.json", 0, "0"},
};

INSTANTIATE_TEST_SUITE_P(Table, WrapCalls, testing::ValuesIn(k_calls));

TEST(DictWrap, GetOfANestedDictionaryAnswersAnIndependentWrapper)
{
    Wrap w;
    atom rv;
    // replace creates the missing level d, which set would refuse with an error.
    w.call("replace d::x 1", &rv);
    ASSERT_EQ(w.call("get d", &rv), 0);
    ASSERT_EQ(rv.a_type, A_OBJ);
    ASSERT_EQ(object_classname(rv.a_w.w_obj), ksym_dictwrap);
    t_dictobj *inner = reinterpret_cast<t_dictobj *>(rv.a_w.w_obj);
    atom r2;
    atom av[2];
    atom_setsym(av, gensym("x"));
    atom_setlong(av + 1, 99);
    object_method_typed(inner, gensym("set"), 2, av, &r2);
    EXPECT_EQ(w.result("get d::x"), "1") << "the answer holds a copy";
    EXPECT_EQ(Wrap().result("getnames").find(inner->d_name->s_name), std::string::npos)
        << "made under a generated name";
    object_free(inner);
}

TEST(DictWrap, StringifyAnswersTheSameStringWithTheLatestText)
{
    Wrap w;
    atom rv1, rv2, rv;
    w.call("set a 1", &rv);
    ASSERT_EQ(w.call("stringify", &rv1), 0);
    ASSERT_EQ(rv1.a_type, A_OBJ);
    // The text is copied at once, because the next stringify refills the same string object and a
    // kept pointer could show the newer text.
    const std::string first = string_getptr(reinterpret_cast<t_string *>(rv1.a_w.w_obj));
    w.call("set b 2", &rv);
    ASSERT_EQ(w.call("stringify", &rv2), 0);
    EXPECT_EQ(rv1.a_w.w_obj, rv2.a_w.w_obj);
    const std::string second = string_getptr(reinterpret_cast<t_string *>(rv2.a_w.w_obj));
    EXPECT_NE(first.find("\"a\""), std::string::npos) << first;
    EXPECT_EQ(first.find("\"b\""), std::string::npos) << first;
    EXPECT_NE(second.find("\"b\""), std::string::npos) << second;
    t_dictionary *back = dictionary_fromjson(second.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dictionary_getentrycount(back), 2);
    object_free(back);
}

TEST(DictWrap, SharesTheDictionaryOfABoxWithTheSameName)
{
    DictBox box("wrapshared");
    Wrap w("wrapshared");
    DictListener l;
    l.listen(box.x);
    atom rv;
    w.call("set k 4", &rv);
    EXPECT_EQ(l.log(), std::vector<std::string>{"modified"}) << "the box hears the wrapper's change";
    box.send("get k");
    EXPECT_EQ(box.out[1].take(), "k 4");
    box.send("set k 5");
    EXPECT_EQ(w.result("get k"), "5");
    EXPECT_EQ(w.result("getnames").find("wrapshared") != std::string::npos, true);
    // Locals are destroyed in reverse order, so the listener would go before the box; it is
    // detached while both still exist.
    object_detach_byptr(l.o, box.x);
}

TEST(DictWrap, PostsTheBoxErrorsAndHonoursQuiet)
{
    const struct {
        const char *args;
        const char *call;
        const char *posted;
    } rows[] = {
        {"", "set a[1] 7", "error: index out of range for key a[1]\n"},
        {"@quiet 1", "set a[1] 7", ""},
        {"", "remove zz", "error: failed to remove key named 'zz'\n"},
        {"@quiet 1", "remove zz", ""},
        {"", "set p::q 1", "error: no dictionary named p, cannot access values\n"},
    };
    for (const auto &r : rows) {
        Wrap w(r.args);
        atom rv;
        // The capture starts after the wrapper is made, so the exact comparison covers what the
        // call posts, including nothing at all under quiet.
        PostCapture cap;
        w.call(r.call, &rv);
        EXPECT_EQ(cap.text(), r.posted) << r.args << " " << r.call;
    }
}

TEST(DictWrap, HasNoOutletsAndNoEmbed)
{
    Wrap w;
    EXPECT_EQ(w.x->d_outlet_dict, nullptr);
    EXPECT_EQ(w.x->d_proxy, nullptr);
    EXPECT_EQ(object_attr_get(w.x, csym_embed), nullptr);
    // Finding quiet shows that the lookup works on this object, so the null for embed means the
    // attribute is absent.
    EXPECT_NE(object_attr_get(w.x, gensym("quiet")), nullptr);
}

} // namespace
