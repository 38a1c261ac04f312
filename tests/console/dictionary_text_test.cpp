// A dictionary's console text: keys in insertion order, values separated by single blanks, sub-dictionaries
// on the lines below their key three blanks deeper per level, values after a sub-dictionary at the start of the
// next line, CR turned into LF, no LF after the last line; a dictionary inside itself does not recurse.
#include <gtest/gtest.h>

#include "smallstack.h"

#include "console/dictionary_text.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <string>

namespace {

/* The text of d, or "<failed>". */
std::string text_of(t_dictionary *d)
{
    char *text = nullptr;
    if (dictionary_stringify(d, &text) != PLIX_ERR_NONE || !text)
        return "<failed>";
    std::string s = text;
    sysmem_freeptr(text);
    return s;
}

struct Case {
    const char *json;
    const char *text;
};

TEST(DictionaryText, WritesKeysValuesAndSubDictionaries)
{
    const Case cases[] = {
        {R"({"name": "foo", "nums": [1, 2, 3]})", "name: foo\nnums: 1 2 3"},
        {R"({"a": {"b": 1, "c": {"d": 2.5}}})", "a: \n   b: 1\n   c: \n      d: 2.5"},
        {R"({"k": [1, {"x": 2}, 3]})", "k: 1 \n   x: 2\n3"},
        {R"({"sub": {"x": 1}, "after": 2})", "sub: \n   x: 1\nafter: 2"},
        {R"({"z": 1, "a": 2, "m": 3})", "z: 1\na: 2\nm: 3"},
        {R"({"line": "one\rtwo"})", "line: one\ntwo"},
        {R"({})", ""},
    };
    for (const Case &c : cases) {
        t_dictionary *d = dictionary_fromjson(c.json);
        ASSERT_NE(d, nullptr) << c.json;
        EXPECT_EQ(text_of(d), c.text) << c.json;
        object_free(d);
    }
}

TEST(DictionaryText, AnEmptyValueEndsTheLineAfterTheColon)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendatoms(d, gensym("none"), 0, nullptr);
    dictionary_appendlong(d, gensym("one"), 1);
    EXPECT_EQ(text_of(d), "none: \none: 1");
    object_free(d);
}

TEST(DictionaryText, ADictionaryHoldingItselfIsNamedNotEntered)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("n"), 7);
    dictionary_appendobject_flags(d, gensym("self"), reinterpret_cast<object *>(d), DICTIONARY_FLAG_REF);
    EXPECT_EQ(text_of(d), "n: 7\nself: dictionary");
    object_free(d);
}

TEST(DictionaryText, NothingToWriteIsRefused)
{
    char *text = reinterpret_cast<char *>(&text);
    EXPECT_EQ(dictionary_stringify(nullptr, &text), PLIX_ERR_GENERIC);
    EXPECT_EQ(text, nullptr);
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(dictionary_stringify(d, nullptr), PLIX_ERR_GENERIC);
    object_free(d);
}

} // namespace

// Dictionaries nested 3,000 deep are written on the smallest thread stack the system runs on (512 KiB): the
// writing does not recurse on the depth.
TEST(DictionaryText, DeepNestingIsWrittenOnTheSmallestStack)
{
    struct Job {
        long depth = 3000;
        std::string text;
    } job;
    run_on_smallest_stack([&job] {
        t_dictionary *d = dictionary_new();
        dictionary_appendlong(d, gensym("x"), 1);
        for (long i = 1; i < job.depth; i++) {
            t_dictionary *outer = dictionary_new();
            dictionary_appenddictionary(outer, gensym("d"), (object *)d);
            d = outer;
        }
        job.text = text_of(d);
        object_free(d);
    });
    ASSERT_NE(job.text, "<failed>");
    EXPECT_EQ(job.text.rfind("d: \n   d: \n", 0), 0u) << job.text.substr(0, 100);
    const std::string last = std::string((size_t)(job.depth - 1) * 3, ' ') + "x: 1";
    ASSERT_GE(job.text.size(), last.size());
    EXPECT_EQ(job.text.substr(job.text.size() - last.size()), last);
}

// The lines of one dictionary at a depth: three blanks per level before each key, every line ending in CR
// (values' own CRs kept), a sub-dictionary one level deeper still.
TEST(DictionaryText, LinesAtADepthEndInCarriageReturns)
{
    struct DepthCase {
        const char *json;
        long depth;
        const char *lines;
    } cases[] = {
        {R"({"a": 1, "b": [2, 3]})", 0, "a: 1\rb: 2 3\r"},
        {R"({"a": 1})", 2, "      a: 1\r"},
        {R"({"s": {"t": "x"}})", 1, "   s: \r      t: x\r"},
        {R"({"e": []})", 1, "   e: \r"},
        {R"({})", 3, ""},
    };
    for (const DepthCase &c : cases) {
        t_dictionary *d = dictionary_fromjson(c.json);
        ASSERT_NE(d, nullptr) << c.json;
        std::string out = "before|";
        dictionary_dostringify(d, out, c.depth);
        EXPECT_EQ(out, std::string("before|") + c.lines) << c.json << " at " << c.depth;
        object_free(d);
    }
}
