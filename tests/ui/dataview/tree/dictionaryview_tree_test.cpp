// The dictionary viewer's rows for small fixture dictionaries, as a table: nested dictionaries, plain lists,
// lists holding objects, empty ones, entries left out with their class named, and dictionaries that hold
// themselves (directly, inside a list, and through their registered name) shown to a bounded depth.
#include <gtest/gtest.h>

#include "data/dictobj.h"
#include "kernel/atoms_helper.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "ui/dataview/tree/dictionaryview_tree.h"

#include <functional>
#include <string>
#include <vector>

namespace dictionaryview_tree_tests {
namespace {

/* One line a row: a branch as [label], a leaf as "key: value", indented two blanks a level. */
void render(const DictViewNode &n, int indent, std::string &out)
{
    // The node passed in is not printed itself, only what lies below it, so the root adds no line.
    // The expected strings of the tests match this layout blank for blank.
    for (const DictViewNode &c : n.children) {
        out += std::string((size_t)indent, ' ');
        if (c.branch) {
            out += "[" + c.label + "]\n";
            render(c, indent + 2, out);
        } else {
            out += c.label + ": " + dictionaryview_valuetext(c) + "\n";
        }
    }
}

// Builds the view tree for d and returns it as text. When `unknown` is given, the build adds to it
// the class names of the entries it left out. The dictionary stays the caller's to free.
std::string rows(t_dictionary *d, std::vector<std::string> *unknown = nullptr)
{
    DictViewNode root;
    dictionaryview_buildtree(d, root, unknown);
    std::string out;
    render(root, 0, out);
    return out;
}

// Wraps a pointer as an object atom. Null is allowed, and one list case below uses it.
atom O(void *o)
{
    atom a;
    atom_setobj(&a, o);
    return a;
}

t_dictionary *sub(std::initializer_list<std::pair<const char *, atom>> entries)
{
    t_dictionary *d = dictionary_new();
    for (auto &e : entries) {
        // Elements of an initializer list are const, so the atom is copied before its address is
        // handed on.
        atom a = e.second;
        dictionary_appendatom(d, gensym(e.first), &a);
    }
    return d;
}

TEST(DictionaryViewTree, FixtureDictionariesGiveTheirRows)
{
    // `make` is a function so that each dictionary is built only when its case runs. `unknown`
    // lists the class names expected for entries that get no row.
    struct Case {
        const char *what;
        std::function<t_dictionary *()> make;
        const char *expected;
        std::vector<std::string> unknown;
    } cases[] = {
        {"empty", [] { return dictionary_new(); }, "", {}},
        {"plain values in key order",
         [] { return sub({{"zeta", L(3)}, {"alpha", F(0.5)}, {"mid", S("word")}}); },
         "zeta: 3\nalpha: 0.5\nmid: word\n", {}},
        {"nested dictionaries, an empty one among them",
         [] {
             t_dictionary *inner = sub({{"c", L(1)}});
             t_dictionary *d = sub({{"a", L(0)}});
             dictionary_appenddictionary(d, gensym("b"), (object *)inner);
             dictionary_appenddictionary(d, gensym("e"), (object *)dictionary_new());
             return d;
         },
         "a: 0\n[b]\n  c: 1\n[e]\n", {}},
        {"plain lists on one line, floats with two decimals",
         [] {
             t_dictionary *d = dictionary_new();
             // Inside a list 2.5 reads "2.50", while the single value 0.5 in the case above reads
             // "0.5".
             atom l[3] = {L(1), F(2.5), S("three")};
             dictionary_appendatoms(d, gensym("list"), 3, l);
             // A list of one element keeps the list format: a third reads "0.33", on one line and
             // without a count.
             atom e[1] = {F(1.0 / 3.0)};
             dictionary_appendatoms(d, gensym("one"), 1, e);
             return d;
         },
         "list: 1 2.50 three\none: 0.33\n", {}},
        {"a list holding a dictionary: a counted branch with numbered rows",
         [] {
             t_dictionary *d = dictionary_new();
             // One object among the elements is enough to turn the list into a branch. Its label
             // counts the elements, and the rows are numbered from 1: the dictionary becomes
             // branch [1], the plain 7 the leaf "2: 7".
             atom l[2] = {O(sub({{"x", L(9)}})), L(7)};
             dictionary_appendatoms(d, gensym("mixed"), 2, l);
             return d;
         },
         "[mixed (2)]\n  [1]\n    x: 9\n  2: 7\n", {}},
        {"list elements: null, a string, another object, a nested list",
         [] {
             t_dictionary *d = dictionary_new();
             atom inner[2] = {O(sub({})), S("in")};
             t_atomarray *nested = atomarray_new(2, inner);
             // The test keeps no pointer to the dictionary inside this array, so the array is
             // flagged to free its elements.
             atomarray_flags(nested, ATOMARRAY_FLAG_FREECHILDREN);
             // An empty array stays a leaf with blank text, whereas the filled one becomes the
             // branch "[4 (2)]". The empty dictionary in it shows as "[1]" with nothing below.
             atom l[4] = {O(nullptr), O(string_new("some text")), O(atomarray_new(0, nullptr)), O(nested)};
             dictionary_appendatoms(d, gensym("odd"), 4, l);
             return d;
         },
         "[odd (4)]\n  1: <empty>\n  2: \"some text\"\n  3: \n  [4 (2)]\n    [1]\n    2: in\n", {}},
        {"a string value reads as its text; another kind of object is left out and named",
         [] {
             t_dictionary *d = sub({{"kept", L(1)}});
             // As a direct value the string reads without quotes, unlike the string object in the
             // list case above.
             dictionary_appendstring(d, gensym("text"), "words");
             dictionary_appendobject(d, gensym("other"), (object *)linklist_new());
             return d;
         },
         "kept: 1\ntext: words\n", {"linklist"}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        t_dictionary *d = c.make();
        ASSERT_NE(d, nullptr);
        // A new vector for each case, so names left out in one do not count in the next.
        std::vector<std::string> unknown;
        EXPECT_EQ(rows(d, &unknown), c.expected);
        EXPECT_EQ(unknown, c.unknown);
        object_free(d);
    }
}

TEST(DictionaryViewTree, NoDictionaryGivesNoRows)
{
    EXPECT_EQ(rows(nullptr), "");
}

TEST(DictionaryViewTree, ADictionaryHoldingItselfIsNotFollowedAgain)
{
    // Directly, inside a list, and as the dictionary registered under a name, fetched back by that name.
    struct Case {
        const char *what;
        const char *expected;
    } cases[] = {{"directly", "a: 1\nself: <cycle>\n"},
                 {"in a list", "a: 1\n[self (2)]\n  1: <cycle>\n  2: 5\n"},
                 {"by its name", "a: 1\nself: <cycle>\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        t_dictionary *d = sub({{"a", L(1)}});
        // In all three cases `held` is the same object as d. Only the fetch by name adds a
        // reference, which is given back further down.
        t_dictionary *held = d;
        if (what == "by its name") {
            symbol *name = gensym("dictionaryview_tree_test_self");
            ASSERT_EQ(dictobj_register(d, &name), d);
            held = dictobj_findregistered_retain(name);
            ASSERT_EQ(held, d);
        }
        if (what == "in a list") {
            atom l[2] = {O(held), L(5)};
            // The entry is stored as a reference because its value is the very dictionary it goes
            // into.
            ASSERT_EQ(dictionary_appendatoms_flags(d, gensym("self"), 2, l, DICTIONARY_FLAG_REF), PLIX_ERR_NONE);
        } else {
            atom a = O(held);
            ASSERT_EQ(dictionary_appendatom_flags(d, gensym("self"), &a, DICTIONARY_FLAG_REF), PLIX_ERR_NONE);
        }
        // In the list case the branch still opens and counts both elements. Only element 1 is
        // replaced by the marker, and the 5 after it is shown as usual.
        EXPECT_EQ(rows(d), c.expected);
        // The entry is taken out unfreed: the dictionary must not free itself through it.
        object *list = nullptr;
        if (what == "in a list") {
            // The array has to be fetched while the key is still there. Once the entry is taken
            // out, nothing else leads to it and it could not be freed.
            ASSERT_EQ(dictionary_getatomarray(d, gensym("self"), &list), PLIX_ERR_NONE);
        }
        ASSERT_EQ(dictionary_chuckentry(d, gensym("self")), PLIX_ERR_NONE);
        if (list)
            object_free(list);  // it never owned its elements
        // Balances the retain made by the lookup, before the dictionary itself is freed.
        if (what == "by its name")
            dictobj_release(held);
        object_free(d);
    }
}

TEST(DictionaryViewTree, NestingIsCutAtTheBoundedDepth)
{
    // A chain deeper than the bound: the rows stop at it with a marker, the stack stays shallow.
    t_dictionary *top = dictionary_new();
    t_dictionary *at = top;
    // Each new dictionary is hung into the previous one under the same key, so every level has
    // exactly one child and the chain runs 20 past the bound.
    for (int i = 0; i < DICTVIEW_MAXDEPTH + 20; ++i) {
        t_dictionary *next = dictionary_new();
        dictionary_appenddictionary(at, gensym("n"), (object *)next);
        at = next;
    }
    DictViewNode root;
    dictionaryview_buildtree(top, root, nullptr);
    int depth = 0;
    const DictViewNode *n = &root;
    // Goes down through the first child until it is no longer a branch, which here is the marker
    // leaf.
    while (!n->children.empty() && n->children[0].branch) {
        n = &n->children[0];
        ++depth;
    }
    // The marker takes up the last permitted level. With a bound of 4, say, there would be three
    // branches and then the marker.
    EXPECT_EQ(depth, DICTVIEW_MAXDEPTH - 1);
    ASSERT_EQ(n->children.size(), 1u);
    EXPECT_EQ(dictionaryview_valuetext(n->children[0]), "<...>");
    // Freeing the top takes the whole chain with it, as each dictionary was appended to the one
    // above.
    object_free(top);
}

} // namespace
} // namespace dictionaryview_tree_tests
