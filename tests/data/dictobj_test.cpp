// Dictionary text forms, key paths and validation.
#include <gtest/gtest.h>

#include "smallstack.h"

#include "data/compression.h"
#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/text/jsonreader.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/object.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The third argument 0 selects shorthand (the JSON test below passes 1), and the null last
// argument drops the error text. The caller owns the result, which is null on failure.
t_dictionary *from_shorthand(const char *text, long *err = nullptr)
{
    t_dictionary *d = nullptr;
    long e = dictobj_dictionaryfromstring(&d, text, 0, nullptr);
    if (err)
        *err = e;
    return d;
}

TEST(DictText, ShorthandValues)
{
    long err = 0;
    // A token followed by a colon starts a new entry, so no commas are needed. In "n : -5 v :
    // 1.5.2" the colon after v ends the value of n at -5.
    t_dictionary *d = from_shorthand("a : 1 m : - n : -5 v : 1.5.2 f : 2.5 e : x : 1 2.5 abc q : \"hello world\" "
                                     "h : hello world c : { d : 2.5 }", &err);
    ASSERT_NE(d, nullptr) << err;
    atom a;
    dictionary_getatom(d, gensym("a"), &a);
    EXPECT_EQ(a.a_type, A_LONG);
    symbol *s = nullptr;
    dictionary_getsym(d, gensym("m"), &s);
    // A minus sign without digits is a symbol, and so is "1.5.2" with its second dot. Only
    // complete numbers become long or float atoms.
    EXPECT_EQ(s, gensym("-"));
    t_atom_long n = 0;
    dictionary_getlong(d, gensym("n"), &n);
    EXPECT_EQ(n, -5);
    dictionary_getsym(d, gensym("v"), &s);
    EXPECT_EQ(s, gensym("1.5.2"));
    dictionary_getatom(d, gensym("f"), &a);
    EXPECT_EQ(a.a_type, A_FLOAT);
    dictionary_getsym(d, gensym("e"), &s);
    // The key e is followed at once by the next key, so it has no value of its own and gets "*".
    EXPECT_EQ(s, gensym("*"));
    long ac = 0;
    atom *av = nullptr;
    dictionary_getatoms(d, gensym("x"), &ac, &av);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(av[0].a_type, A_LONG);
    EXPECT_EQ(av[1].a_type, A_FLOAT);
    EXPECT_EQ(av[2].a_w.w_sym, gensym("abc"));
    dictionary_getsym(d, gensym("q"), &s);
    // Quotes make one symbol of the two words; the same words without quotes, under h, are two
    // atoms.
    EXPECT_EQ(s, gensym("hello world"));
    dictionary_getatoms(d, gensym("h"), &ac, &av);
    EXPECT_EQ(ac, 2);
    object *c = nullptr;
    // The nested dictionary still belongs to d and goes with it, so it is not freed here.
    ASSERT_EQ(dictionary_getdictionary(d, gensym("c"), &c), 0);
    double f = 0;
    dictionary_getfloat((t_dictionary *)c, gensym("d"), &f);
    EXPECT_EQ(f, 2.5);
    object_free(d);
}

TEST(DictText, TextsTheReaderWouldRejectStayText)
{
    // tokens that look almost like numbers, and tabs inside tokens, must not break the JSON
    t_dictionary *d = from_shorthand("a : 007 b : .5 c : x\ty d : \"\"");
    ASSERT_NE(d, nullptr);
    symbol *s = nullptr;
    dictionary_getsym(d, gensym("a"), &s);
    // JSON allows no leading zeros in a number, so this token has to be passed on as quoted text.
    // It keeps its zeros instead of becoming 7.
    EXPECT_EQ(s, gensym("007"));
    dictionary_getsym(d, gensym("c"), &s);
    EXPECT_EQ(s, gensym("x\ty"));
    dictionary_getsym(d, gensym("d"), &s);
    EXPECT_EQ(s, gensym(""));
    object_free(d);
}

TEST(DictText, ShorthandNestedDeeperThanTheReaderTakesIsRefused)
{
    // "a : { a : { ... 1 } }": the top dictionary and depth - 1 nested ones.
    auto nested = [](long depth) {
        // nested(3) opens depth - 1 = 2 braces and gives "a : { a : { a : 1 } }".
        std::string s;
        for (long i = 1; i < depth; i++)
            s += "a : { ";
        s += "a : 1";
        for (long i = 1; i < depth; i++)
            s += " }";
        return s;
    };
    // The limit itself must be accepted and one level more refused. The last depth, 100000, is far
    // past it and shows that the refusal holds for very deep text too.
    struct {
        long depth;
        bool accepted;
    } cases[] = {{JSONREADER_MAXDEPTH, true}, {JSONREADER_MAXDEPTH + 1, false}, {100000, false}};
    for (const auto &c : cases) {
        std::string text = nested(c.depth);
        char buf[JSONREADER_ERRORSTRING_SIZE] = "";
        t_dictionary *d = nullptr;
        PostCapture capture;
        t_plixerr e = dictobj_dictionaryfromstring(&d, text.c_str(), 0, buf);
        capture.text();
        if (c.accepted) {
            EXPECT_EQ(e, 0) << c.depth << ": " << buf;
            EXPECT_NE(d, nullptr);
        } else {
            EXPECT_NE(e, 0) << c.depth;
            EXPECT_EQ(d, nullptr);
            const std::string named = "nested " + std::to_string(c.depth) + " levels deep, deeper than the " +
                                      std::to_string(JSONREADER_MAXDEPTH) + " levels allowed";
            // rfind with position 0 tests that the message starts with this text; more may follow.
            // The message must give the real depth, so the levels are counted to the end and not
            // just up to the limit.
            EXPECT_EQ(std::string(buf).rfind(named, 0), 0u) << c.depth << ": " << buf;
        }
        if (d)
            object_free(d);
    }
}

// A shorthand text as deep as the reader takes reads, and its dictionary goes back to shorthand atoms and is
// freed, on the smallest thread stack the system runs on (512 KiB): none of it recurses on the depth.
TEST(DictText, ShorthandAsDeepAsTheReaderTakesRoundTripsOnTheSmallestStack)
{
    // Carries the results out of the small-stack run, so the checks can be made after it. Both
    // codes start at -1, so a step that never ran cannot pass for a success.
    struct Job {
        long depth = JSONREADER_MAXDEPTH;
        t_plixerr read = -1, written = -1;
        long atoms = 0;
        std::string first, last;
    } job;
    run_on_smallest_stack([&job] {
        Job *j = &job;
        std::string text;
        for (long i = 1; i < j->depth; i++)
            text += "a : { ";
        text += "a : 1";
        for (long i = 1; i < j->depth; i++)
            text += " }";
        t_dictionary *d = nullptr;
        char buf[JSONREADER_ERRORSTRING_SIZE] = "";
        j->read = dictobj_dictionaryfromstring(&d, text.c_str(), 0, buf);
        long ac = 0;
        atom *av = nullptr;
        if (d)
            j->written = dictobj_dictionarytoatoms(d, &ac, &av);
        j->atoms = ac;
        if (ac > 0) {
            j->first = atom_getsym(av)->s_name;
            // A last atom of another type leaves the text empty, which then fails the comparison
            // with "}".
            j->last = atom_gettype(av + ac - 1) == A_SYM ? atom_getsym(av + ac - 1)->s_name : "";
        }
        sysmem_freeptr(av);
        if (d)
            object_free(d);
    });
    EXPECT_EQ(job.read, 0);
    EXPECT_EQ(job.written, 0);
    // "a : {" for each level but the last, "a : 1", then a "}" for each level but the last
    EXPECT_EQ(job.atoms, 4 * job.depth - 1);
    EXPECT_EQ(job.first, "a");
    EXPECT_EQ(job.last, "}");
}

TEST(DictText, ParseErrorsAreErrors)
{
    long err = 0;
    // Text without any colon has no keys and is an error, not an empty dictionary.
    EXPECT_EQ(from_shorthand("no keys at all", &err), nullptr);
    EXPECT_NE(err, 0);
    char buf[JSONREADER_ERRORSTRING_SIZE] = "";
    t_dictionary *d = nullptr;
    EXPECT_NE(dictobj_dictionaryfromstring(&d, "{ \"a\" : ", 1, buf), 0);
    EXPECT_EQ(d, nullptr);
    EXPECT_NE(std::string(buf).find("truncated"), std::string::npos) << buf;
    // A missing place for the result has its own code, -2, since nothing could be handed back.
    EXPECT_EQ(dictobj_dictionaryfromstring(nullptr, "a : 1", 0, nullptr), -2);
    // "parse" with JSON that does not parse fails instead of answering an empty success
    atom arg;
    atom_setsym(&arg, gensym("{ \"a\" : [ 1, "));
    EXPECT_NE(dictobj_dictionaryfromatoms_extended(&d, nullptr, 1, &arg), 0);
    EXPECT_EQ(d, nullptr);
}

// Nested shorthand as JSON text, stray and empty braces included: each level is written from its own tokens
// (bench/shorthand_bench.cpp shows the work stays linear in the text whatever the nesting).
TEST(DictText, ShorthandNestingAsJsonText)
{
    // The JSON is compared byte for byte, layout included. The separator depends on what came
    // before: a plain value is followed by a comma and a newline, a nested dictionary by a newline
    // and then the comma.
    struct Case {
        // Braces make a dictionary only when they enclose the whole value. In "a : { b : 1 } } c :
        // 2" the extra brace turns everything after "a :" into a plain list of nine items, so c
        // does not become a key.
        const char *shorthand;
        // A quote opens quoted text only at the start of a token. In a : b"c d" : e the value of a
        // is b"c, and d" is the next key; both quotes are escaped in the JSON.
        const char *json;
    } cases[] = {
        {"a : { b : { c : 1 } d : 2 } e : 3",
         "{\n\t\"a\" : {\n\t\"b\" : {\n\t\"c\" : 1\n}\n, \t\"d\" : 2\n}\n, \t\"e\" : 3\n}\n"},
        {"a : { \"b c\" : { \"d:e\" : x y } }",
         "{\n\t\"a\" : {\n\t\"b c\" : {\n\t\"d:e\" : [ \t\"x\", \t\"y\" ]\n}\n\n}\n\n}\n"},
        {"a : { : b : 1 }",
         "{\n\t\"a\" : {\n\t\"b\" : 1\n}\n\n}\n"},
        {"a : { } b : { { } }",
         "{\n\t\"a\" : {\n}\n, \t\"b\" : \n}\n\n}\n"},
        {"a : { b : 1 } } c : 2",
         "{\n\t\"a\" : [ \t\"{\", \t\"b\", \t\":\", \t1, \t\"}\", \t\"}\", \t\"c\", \t\":\", \t2 ]\n}\n"},
        {"} a : { b : 1 }",
         "{\n\t\"b\" : \t1 \n}\n"},
        {"a : { b : { c : } }",
         "{\n\t\"a\" : {\n\t\"b\" : {\n\t\"c\" : \"*\"\n}\n\n}\n\n}\n"},
        {"a : { b : 1 } { c : 2 }",
         "{\n\t\"a\" : [ \t\"{\", \t\"b\", \t\":\", \t1, \t\"}\", \t\"{\", \t\"c\", \t\":\", \t2 ]\n}\n"},
        {"{ a : 1 } b : 2",
         "{\n\t\"b\" : 2\n}\n"},
        {"a : b\"c d\" : e",
         "{\n\t\"a\" : \"b\\\"c\",\n\t\"d\\\"\" : \"e\"\n}\n"},
    };
    for (const Case &c : cases) {
        long size = 0;
        char *json = nullptr;
        ASSERT_EQ(dictobj_jsonfromstring(&size, &json, c.shorthand), 0);
        EXPECT_STREQ(json, c.json) << c.shorthand;
        // The size includes the terminating zero, hence the + 1. The buffer belongs to the caller.
        EXPECT_EQ(size, (long)strlen(c.json) + 1);
        sysmem_freeptr(json);
    }
}

TEST(DictText, ParseArgumentsInEveryForm)
{
    const char *json = "{ \"k\" : 3 }";
    // The same JSON in compressed form. The string must outlive the array below, which keeps a
    // pointer into it.
    std::string headless = plix_compression::compress(json, (long)strlen(json), false);
    const char *forms[] = {json, headless.c_str(), "k : 3"};
    for (const char *f : forms) {
        atom arg;
        atom_setsym(&arg, gensym(f));
        t_dictionary *d = nullptr;
        // The call is not told which form it gets and has to recognise it from the text, so all
        // three must end in the same dictionary.
        ASSERT_EQ(dictobj_dictionaryfromatoms_extended(&d, nullptr, 1, &arg), 0) << f;
        ASSERT_NE(d, nullptr);
        t_atom_long k = 0;
        dictionary_getlong(d, gensym("k"), &k);
        EXPECT_EQ(k, 3);
        object_free(d);
    }
}

TEST(DictText, AtomsRoundTrip)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    t_dictionary *b = dictionary_new();
    dictionary_appendlong(b, gensym("c"), 2);
    // Hands the inner dictionary over to d; freeing d at the end frees it too.
    dictionary_appenddictionary(d, gensym("b"), (object *)b);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictobj_dictionarytoatoms(d, &ac, &av), 0);
    std::string text;
    for (long i = 0; i < ac; i++)
        text += std::string(atom_string(av + i)) + " ";
    // Colons and braces are atoms of their own, so the nesting survives in a flat array: ten atoms
    // here.
    EXPECT_EQ(text, "a : 1 b : { c : 2 } ");
    t_dictionary *back = nullptr;
    // The result shares nothing with the atoms or with d, so the three are freed separately.
    ASSERT_EQ(dictobj_dictionaryfromatoms(&back, ac, av), 0);
    object *bb = nullptr;
    ASSERT_EQ(dictionary_getdictionary(back, gensym("b"), &bb), 0);
    t_atom_long c = 0;
    dictionary_getlong((t_dictionary *)bb, gensym("c"), &c);
    EXPECT_EQ(c, 2);
    sysmem_freeptr(av);
    object_free(back);
    object_free(d);
}

TEST(DictText, KeyPaths)
{
    t_dictionary *d = dictionary_new();
    atom key;
    atom_setsym(&key, gensym("a::b::leaf[3]"));
    t_dictionary *holder = nullptr;
    symbol *k = nullptr;
    long index = -1;
    // Without the create flag a missing parent is an error. The next call passes 1 and makes a and
    // b on the way.
    EXPECT_EQ(dictobj_key_parse(nullptr, d, &key, 0, &holder, &k, &index), -1);
    ASSERT_EQ(dictobj_key_parse(nullptr, d, &key, 1, &holder, &k, &index), 0);
    // The last step is only split into key and index, "leaf" and 3, while the holder is the
    // dictionary b, still owned by d.
    EXPECT_EQ(k, gensym("leaf"));
    EXPECT_EQ(index, 3);
    object *a = nullptr, *b = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("a"), &a), 0);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)a, gensym("b"), &b), 0);
    EXPECT_EQ((object *)holder, b);
    atom_setsym(&key, gensym("x[0x10]"));
    // The index may be written in hexadecimal: 0x10 is 16. The path has no parents to look up, so
    // it works without the create flag even though d has no entry x.
    ASSERT_EQ(dictobj_key_parse(nullptr, d, &key, 0, &holder, &k, &index), 0);
    EXPECT_EQ(index, 16);
    atom_setlong(&key, 42);
    // An integer key is turned into its symbol, and the index pointer may be null. A float is
    // refused.
    ASSERT_EQ(dictobj_key_parse(nullptr, d, &key, 0, &holder, &k, nullptr), 0);
    EXPECT_EQ(k, gensym("42"));
    atom_setfloat(&key, 1.5);
    EXPECT_EQ(dictobj_key_parse(nullptr, d, &key, 0, &holder, &k, nullptr), -1);
    object_free(d);
}

TEST(DictText, Validate)
{
    // The pattern's "*" accepts whatever is stored under a, while the values of b must match one
    // by one. The extra key c in the second text is no obstacle; the third fails at the second
    // atom of b, 3 against 2.
    t_dictionary *pat = from_shorthand("a : * b : 1 2");
    t_dictionary *yes = from_shorthand("a : anything b : 1 2 c : 9");
    t_dictionary *no = from_shorthand("a : 1 b : 1 3");
    ASSERT_TRUE(pat && yes && no);
    EXPECT_EQ(dictobj_validate(pat, yes), 1);
    EXPECT_EQ(dictobj_validate(pat, no), 0);
    EXPECT_EQ(dictobj_validate(pat, nullptr), 0);
    object_free(pat);
    object_free(yes);
    object_free(no);
}

TEST(DictText, TypeNames)
{
    atom a;
    atom_setlong(&a, 1);
    EXPECT_EQ(dictobj_atomtotype(&a), gensym("int"));
    atom_setfloat(&a, 1);
    EXPECT_EQ(dictobj_atomtotype(&a), gensym("float"));
    atom_setsym(&a, gensym("x"));
    EXPECT_EQ(dictobj_atomtotype(&a), gensym("symbol"));
    // The type is set directly to get an atom without a value. It is named "null", while a null
    // atom pointer is answered with a different symbol.
    a.a_type = A_NOTHING;
    EXPECT_EQ(dictobj_atomtotype(&a), gensym("null"));
    EXPECT_EQ(dictobj_atomtotype(nullptr), gensym(""));
}

} // namespace
