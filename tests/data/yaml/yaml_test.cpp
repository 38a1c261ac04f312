// The "yaml" object: plain scalars resolved by type, quoted ones kept as text, mappings and sequences in
// document order, dictionaries written as block YAML that read back the same, malformed text refused whole,
// and the dictionary file hooks reaching the object registered at start-up.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "data/yaml/yaml.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

// Symbols are interned, so equal text gives the same pointer and a result can be compared with
// K("v") directly, as the UTF-16 test does.
symbol *K(const char *s) { return gensym(s); }

// The JSON text serves as the form in which two dictionaries are compared: key order, nesting and
// values all land in one string. A null or empty handle gives "". EXPECT is used here because the
// ASSERT macros return from the enclosing function and need it to return void.
std::string json_of(t_dictionary *d)
{
    t_handle h = nullptr;
    EXPECT_EQ(jsonblob_write((object *)d, &h), 0);
    std::string s = h && *h ? *h : "";
    sysmem_freehandle(h);
    return s;
}

// Same pattern as json_of, for the YAML writer: the text is copied out and the handle released
// here, so a caller has nothing to free.
std::string yaml_of(t_dictionary *d)
{
    t_handle h = nullptr;
    EXPECT_EQ(yaml_dictionary_totext(d, &h), 0);
    std::string s = h && *h ? *h : "";
    sysmem_freehandle(h);
    return s;
}

// The pointer starts as the non-null value 1, so a caller that sees null knows the parser stored
// it. A dictionary that comes back belongs to the caller, who releases it with object_free. Both
// err and why may be left null when the caller does not want them.
t_dictionary *parse_yaml(const std::string &text, t_plixerr *err = nullptr, std::string *why = nullptr)
{
    t_dictionary *d = (t_dictionary *)1;
    char ebuf[YAML_ERRORSTRING_SIZE];
    // The length travels with the pointer, so a zero byte inside the text is part of the input;
    // one of the malformed cases is six bytes long and ends in such a byte.
    t_plixerr e = yaml_dictionary_fromtext(text.data(), (long)text.size(), &d, ebuf);
    if (err)
        *err = e;
    if (why)
        *why = ebuf;
    return d;
}

// Binary mode keeps line ends as they are on disk, so a comparison with "\n" is exact. A file that
// cannot be opened gives "".
std::string yaml_slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(Yaml, PlainScalarsResolveByTypeQuotedOnesStayText)
{
    const double inf = std::numeric_limits<double>::infinity();
    // One row per scalar. The type picks which of l, f and text is compared; an A_NOTHING row
    // checks the type alone. Worked values: 0x1F is 1 * 16 + 15 = 31 and 0o17 is 1 * 8 + 7 = 15.
    // Numbers beyond the range of their type, such as 1e999, are expected as text and not as
    // infinity or a wrapped integer.
    struct Case {
        const char *scalar;
        short type;
        t_atom_long l;
        double f;
        const char *text;
    } cases[] = {
        {"42", A_LONG, 42, 0, nullptr},
        {"-7", A_LONG, -7, 0, nullptr},
        {"+3", A_LONG, 3, 0, nullptr},
        {"0x1F", A_LONG, 31, 0, nullptr},
        {"0o17", A_LONG, 15, 0, nullptr},
        {"9223372036854775807", A_LONG, INT64_MAX, 0, nullptr},
        {"9223372036854775808", A_SYM, 0, 0, "9223372036854775808"}, // too big: the digits are kept
        {"1.5", A_FLOAT, 0, 1.5, nullptr},
        {"-0.25", A_FLOAT, 0, -0.25, nullptr},
        {".5", A_FLOAT, 0, 0.5, nullptr},
        {"1e3", A_FLOAT, 0, 1000.0, nullptr},
        {"2.5E-1", A_FLOAT, 0, 0.25, nullptr},
        {".inf", A_FLOAT, 0, inf, nullptr},
        {"-.Inf", A_FLOAT, 0, -inf, nullptr},
        {"1e999", A_SYM, 0, 0, "1e999"},
        {"true", A_LONG, 1, 0, nullptr},
        {"False", A_LONG, 0, 0, nullptr},
        {"null", A_NOTHING, 0, 0, nullptr},
        {"~", A_NOTHING, 0, 0, nullptr},
        {"", A_NOTHING, 0, 0, nullptr},
        {"hello world", A_SYM, 0, 0, "hello world"},
        {"1.2.3", A_SYM, 0, 0, "1.2.3"},
        {"0x", A_SYM, 0, 0, "0x"},
        {"yes", A_SYM, 0, 0, "yes"},
        {"'42'", A_SYM, 0, 0, "42"},
        {"\"true\"", A_SYM, 0, 0, "true"},
        {"\"\"", A_SYM, 0, 0, ""},
        {"!!str 12", A_SYM, 0, 0, "12"},
        {"\"tab\\there\"", A_SYM, 0, 0, "tab\there"},
        {"|\n  two\n  lines", A_SYM, 0, 0, "two\nlines\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scalar);
        t_plixerr err = 0;
        // The newline added here ends the scalar's line. It also ends the last line of the block
        // scalar row, which is why that row expects "two\nlines\n" though its own text stops at
        // "lines".
        t_dictionary *d = parse_yaml(std::string("v: ") + c.scalar + "\n", &err);
        ASSERT_EQ(err, 0);
        ASSERT_NE(d, nullptr);
        atom a;
        // The lookup must succeed for the null rows as well: a key without a value keeps its
        // entry, holding an A_NOTHING atom.
        ASSERT_EQ(dictionary_getatom(d, K("v"), &a), 0);
        EXPECT_EQ(a.a_type, c.type);
        if (c.type == A_LONG) {
            EXPECT_EQ(a.a_w.w_long, c.l);
        } else if (c.type == A_FLOAT) {
            // An exact comparison is meant: the finite values in the table are exact in binary,
            // and infinity equals itself.
            EXPECT_EQ(a.a_w.w_float, c.f);
        } else if (c.type == A_SYM) {
            EXPECT_STREQ(a.a_w.w_sym->s_name, c.text);
        }
        object_free(d);
    }
    // NaN does not compare equal even to itself, so it cannot be a row of the table and is checked
    // with isnan.
    t_dictionary *d = parse_yaml("v: .nan\n");
    ASSERT_NE(d, nullptr);
    atom a;
    dictionary_getatom(d, K("v"), &a);
    EXPECT_EQ(a.a_type, A_FLOAT);
    EXPECT_TRUE(std::isnan(a.a_w.w_float));
    object_free(d);
}

TEST(Yaml, MappingsAndSequencesBecomeDictionariesAndAtomArraysInOrder)
{
    // The keys are deliberately out of alphabetical order, so a sorted result would fail. The last
    // key, a plain 2, is expected to become the text key "2" and not a number.
    const char *text = "zeta: 1\n"
                       "alpha:\n"
                       "  - 1\n"
                       "  - 2.5\n"
                       "  - x\n"
                       "  - {a: 1, b: [y]}\n"
                       "  - [1, 2]\n"
                       "one: [solo]\n"
                       "empty: []\n"
                       "nested:\n"
                       "  inner: {}\n"
                       "  2: two\n";
    t_dictionary *d = parse_yaml(text);
    ASSERT_NE(d, nullptr);
    // The expected string includes the JSON writer's own spacing, such as the tabs before a nested
    // brace and the newline after it, so a change of layout in that writer breaks this test as
    // well.
    EXPECT_EQ(json_of(d), "{\n\t\"zeta\" : 1,\n\t\"alpha\" : [ 1, 2.5, \"x\", \t\t{\n\t\t\t\"a\" : 1,\n\t\t\t\"b\" : "
                          "[ \"y\" ]\n\t\t}\n, [ 1, 2 ] ],\n\t\"one\" : [ \"solo\" ],\n\t\"empty\" : [  ],\n\t\"nested\" "
                          ": \t{\n\t\t\"inner\" : \t\t{\n\n\t\t}\n,\n\t\t\"2\" : \"two\"\n\t}\n\n}\n");
    // a one-element sequence stays an array, so it is written back as one
    EXPECT_EQ(dictionary_entryisatomarray(d, K("one")), 1);
    object_free(d);
}

TEST(Yaml, EmptyTextAndCommentsAreAnEmptyDictionary)
{
    // A document that holds nothing counts as an empty mapping, while one that holds a scalar or a
    // sequence is refused in the malformed test.
    for (const char *text : {"", "# only a comment\n", "---\n", "--- # c\n...\n"}) {
        SCOPED_TRACE(text);
        t_plixerr err = -9;
        t_dictionary *d = parse_yaml(text, &err);
        EXPECT_EQ(err, 0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(dictionary_getentrycount(d), 0);
        object_free(d);
    }
}

TEST(Yaml, MalformedTextGivesAnErrorAndNoDictionary)
{
    // These brackets are also left unclosed, so this row proves a refusal but not its cause. The
    // nesting test further down closes its brackets and checks the message.
    std::string deep(YAML_MAX_DEPTH + 10, '[');
    const std::string cases[] = {
        "a: [1, 2\n",                 // unclosed flow sequence
        "a: 1\n b: 2\n",             // bad indentation
        "a: \"open\n",               // unterminated quote
        "- 1\n- 2\n",                // a document that is a sequence
        "just text\n",               // a document that is a scalar
        "a: 1\na: 2\n",              // a key twice
        "? [1]\n: v\n",              // a key that is not a scalar
        "a: &x 1\nb: *x\n",          // an alias
        "a: 1\n---\nb: 2\n",         // two documents
        "v: " + deep,                // nested too deeply
        std::string("a: \xff\xfe\x00", 6), // bytes that are not text
    };
    for (const std::string &text : cases) {
        // The trace is cut to 40 characters because the deep case is a long run of brackets.
        SCOPED_TRACE(text.substr(0, 40));
        t_plixerr err = 0;
        std::string why;
        t_dictionary *d = parse_yaml(text, &err, &why);
        EXPECT_NE(err, 0);
        EXPECT_EQ(d, nullptr);
        EXPECT_FALSE(why.empty());
        // Staying below the buffer size leaves room for the terminating zero, so a long message
        // has to be cut to fit.
        EXPECT_LT(why.size(), (size_t)YAML_ERRORSTRING_SIZE);
    }
}

TEST(Yaml, WrittenDictionaryReadsBackTheSame)
{
    t_dictionary *d = dictionary_new();
    // texts that would read as something else, or are not plain, in values and keys
    const char *texts[] = {"42", "-1.5", "true", "null", "~", "", " lead", "trail ", "a: b", "- x", "#c",
                           "[x]", "{y}", "two\nlines", "quote\"s", "back\\slash", "tab\t", "ünï", "0x10",
                           ".inf", "yes", "@at", "%p", "*star", "&amp", "!bang", "|bar", ">gt", "'", "key:",
                           "1e3", "9223372036854775808"};
    int n = 0;
    // Each text is stored as a value under s0, s1 and so on, then as a key of its own with a
    // number as its value. The empty text is tried as a value but not as a key. There are 32
    // texts, so n leaves the loop at 32.
    for (const char *t : texts) {
        dictionary_appendsym(d, gensym((std::string("s") + std::to_string(n++)).c_str()), gensym(t));
        if (*t)
            dictionary_appendlong(d, gensym(t), n);
    }
    // A string object is written as plain text and read back as a symbol; the comparison through
    // JSON takes the two as equal.
    dictionary_appendstring(d, K("string object"), "held as a string");
    // The digits of the minimum without their sign are one more than the maximum, so the sign has
    // to be taken into account before the range is judged.
    dictionary_appendlong(d, K("min"), std::numeric_limits<t_atom_long>::min());
    dictionary_appendlong(d, K("max"), std::numeric_limits<t_atom_long>::max());
    // The keys go on from n = 32: 0.1 is f32, 3.0 is f33, -0.0 is f34. Written without a point or
    // exponent, 3.0 would read back as the integer 3.
    for (double f : {0.1, 3.0, -0.0, 1e300, 5e-324, 123456.789, -2.5e-8}) {
        dictionary_appendfloat(d, gensym(("f" + std::to_string(n++)).c_str()), f);
    }
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, K("deep"), 1);
    t_dictionary *inarray = dictionary_new();
    dictionary_appendsym(inarray, K("in"), K("array"));
    // The list mixes an integer, a float, a text that looks like a boolean, a dictionary and an
    // empty array, so nesting inside a sequence is covered too. The parts are not freed separately
    // in this test; d is.
    atom list[5];
    atom_setlong(&list[0], 1);
    atom_setfloat(&list[1], 2.5);
    atom_setsym(&list[2], K("true"));
    atom_setobj(&list[3], inarray);
    atom_setobj(&list[4], atomarray_new(0, nullptr));
    dictionary_appendatoms(d, K("list"), 5, list);
    dictionary_appendatomarray(d, K("single"), (object *)atomarray_new(1, list));
    dictionary_appenddictionary(d, K("inner"), (object *)inner);
    dictionary_appenddictionary(d, K("empty"), (object *)dictionary_new());
    // A null value has no append call of its own here, so the atom is built by hand, with its word
    // cleared to 0.
    atom nothing;
    nothing.a_type = A_NOTHING;
    nothing.a_w.w_long = 0;
    dictionary_appendatom(d, K("nothing"), &nothing);

    std::string text = yaml_of(d);
    t_plixerr err = -9;
    std::string why;
    t_dictionary *back = parse_yaml(text, &err, &why);
    ASSERT_EQ(err, 0) << why << "\n" << text;
    ASSERT_NE(back, nullptr);
    // Both sides go through the same JSON writer, so a changed type, order or value shows up as a
    // difference in the text.
    EXPECT_EQ(json_of(back), json_of(d)) << text;
    // the float bits too (-0.0 and the smallest double survive)
    atom a;
    // f34 is the third float, -0.0. It equals 0.0 in a comparison, so its sign is looked at with
    // signbit.
    dictionary_getatom(back, K("f34"), &a);
    EXPECT_TRUE(std::signbit(a.a_w.w_float));
    // Writing what was read gives the same text again, so repeated loading and saving does not
    // make a file drift.
    EXPECT_EQ(yaml_of(back), text);
    object_free(back);
    object_free(d);
}

TEST(Yaml, DictionariesAreWrittenInBlockStyle)
{
    t_dictionary *d = nullptr;
    // Sequences inside a mapping are not indented further, and a mapping or sequence inside a
    // sequence begins on the line of its dash. Empty ones stay as {} and [], since block style has
    // no way to show them. The 7 keeps its quotes, now double, because a bare 7 would read back as
    // an integer.
    const char *text = "a: 1\nlist:\n- x\n- k: v\n  m: 2.5\n- - 1\n  - 2\ninner:\n  deep: \"7\"\nnone: {}\nno: []\n";
    d = parse_yaml("{a: 1, list: [x, {k: v, m: 2.5}, [1, 2]], inner: {deep: '7'}, none: {}, no: []}");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(yaml_of(d), text);
    object_free(d);
}

TEST(Yaml, TextThatIsNotUtf8IsNotWritten)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, K("bad"), gensym("\xff\xfe"));
    // Starting from 1 shows that the failing call itself sets the handle to null and leaves no
    // text behind.
    t_handle h = (t_handle)1;
    EXPECT_NE(yaml_dictionary_totext(d, &h), 0);
    EXPECT_EQ(h, nullptr);
    object_free(d);
}

TEST(Yaml, FileHooksReadAndWriteThroughTheRegisteredObject)
{
    std::string path = ::testing::TempDir() + "plix_yaml_file.yaml";
    // A file left by an earlier run could otherwise make the checks below pass or fail for the
    // wrong reason.
    std::remove(path.c_str());
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, K("x"), 1);
    dictionary_appendsym(d, K("y"), K("42"));
    ASSERT_EQ(dictionary_write_yaml(d, path.c_str(), 0), 0);
    EXPECT_EQ(yaml_slurp(path), "x: 1\ny: \"42\"\n");
    t_dictionary *back = nullptr;
    ASSERT_EQ(dictionary_read_yaml(path.c_str(), 0, &back), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(json_of(back), json_of(d));
    object_free(back);

    // a dictionary that cannot be written leaves the old file as it was
    t_dictionary *bad = dictionary_new();
    dictionary_appendsym(bad, K("bad"), gensym("\xff"));
    EXPECT_NE(dictionary_write_yaml(bad, path.c_str(), 0), 0);
    EXPECT_EQ(yaml_slurp(path), "x: 1\ny: \"42\"\n");
    object_free(bad);

    // a malformed file gives an error and no dictionary; a missing one the open error
    std::ofstream(path) << "x: [1,\n";
    // The pointer is set to 1 before each failing read, so finding null proves that the hook
    // cleared it.
    back = (t_dictionary *)1;
    EXPECT_NE(dictionary_read_yaml(path.c_str(), 0, &back), 0);
    EXPECT_EQ(back, nullptr);
    back = (t_dictionary *)1;
    EXPECT_NE(dictionary_read_yaml((path + ".missing").c_str(), 0, &back), 0);
    EXPECT_EQ(back, nullptr);
    // a file in a folder that does not exist is not written
    EXPECT_NE(dictionary_write_yaml(d, (::testing::TempDir() + "no/such/folder/x.yaml").c_str(), 0), 0);
    std::remove(path.c_str());
    object_free(d);
}

TEST(Yaml, Utf16FileIsReadByItsMark)
{
    std::string path = ::testing::TempDir() + "plix_yaml_utf16.yaml";
    // The two bytes are the little-endian UTF-16 mark. The loop then adds a zero after each ASCII
    // character, so 'k' becomes 6B 00.
    std::string bytes = "\xff\xfe";
    for (char c : std::string("k: v\n")) {
        bytes += c;
        bytes += '\0';
    }
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the file is read.
    std::ofstream(path, std::ios::binary) << bytes;
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read_yaml(path.c_str(), 0, &d), 0);
    symbol *v = nullptr;
    EXPECT_EQ(dictionary_getsym(d, K("k"), &v), 0);
    EXPECT_EQ(v, K("v"));
    object_free(d);
    std::remove(path.c_str());
}

namespace {

/* A mapping holding sequences levels - 1 deep: the document nests levels deep. */
std::string nested_text(long levels)
{
    return "v: " + std::string((size_t)levels - 1, '[') + "1" + std::string((size_t)levels - 1, ']') + "\n";
}

/* A dictionary holding dictionaries under "d", levels deep in all. */
t_dictionary *nested_dictionary(long levels)
{
    // Built from the inside out in a loop: the innermost dictionary holds x, and each pass wraps
    // it in another. One level gives just the dictionary with x.
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, K("x"), 1);
    for (long i = 1; i < levels; i++) {
        t_dictionary *outer = dictionary_new();
        dictionary_appenddictionary(outer, K("d"), (object *)d);
        d = outer;
    }
    return d;
}

} // namespace

// Reading: up to the limit the text reads; deeper is refused, the error naming how deep it nests and the limit.
// Writing: a dictionary as deep as the limit writes and reads back; a deeper one is refused, its file left
// alone and the error naming the depth. Neither recurses on the depth.
TEST(Yaml, NestingPastTheLimitIsRefusedWithTheDepthNamed)
{
    // The same rows drive both halves; read tells whether that depth is accepted, for reading as
    // well as writing. The second row is the first refused depth, and the last is deep enough to
    // strain the stack of code that recursed on it.
    const struct {
        long levels;
        bool read;
    } cases[] = {{YAML_MAX_DEPTH, true}, {YAML_MAX_DEPTH + 1, false}, {100000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.levels);
        t_plixerr err = 0;
        std::string why;
        t_dictionary *d = parse_yaml(nested_text(c.levels), &err, &why);
        if (c.read) {
            EXPECT_EQ(err, 0) << why;
            EXPECT_NE(d, nullptr);
        } else {
            EXPECT_NE(err, 0);
            EXPECT_EQ(d, nullptr);
            // A search back from position 0 can match there alone, so this tests that the message
            // starts with the text. It names the full depth, 100000 in the last row, so counting
            // must go on past the limit.
            EXPECT_EQ(why.rfind("nested " + std::to_string(c.levels) + " levels deep, deeper than the " +
                                    std::to_string(YAML_MAX_DEPTH) + " levels allowed at line 1",
                                0),
                      0u)
                << why;
        }
        // The starting value 1 is not an object and must not be freed, should the parser have left
        // it in place.
        if (d && d != (t_dictionary *)1)
            object_free(d);
    }

    std::string path = ::testing::TempDir() + "plix_yaml_deep.yaml";
    std::ofstream(path) << "old: 1\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.levels);
        t_dictionary *d = nested_dictionary(c.levels);
        // The write hook returns just a number, so the message with the depth is looked for in
        // what was posted during the call.
        PostCapture cap;
        t_plixerr err = dictionary_write_yaml(d, path.c_str(), 0);
        const std::string posted = cap.text();
        if (c.read) {
            EXPECT_EQ(err, 0) << posted;
            t_dictionary *back = nullptr;
            ASSERT_EQ(dictionary_read_yaml(path.c_str(), 0, &back), 0);
            EXPECT_EQ(json_of(back), json_of(d));
            object_free(back);
            // The accepted write replaced the file, so the old content is put back for the refused
            // rows to compare with.
            std::ofstream(path) << "old: 1\n";
        } else {
            EXPECT_NE(err, 0);
            EXPECT_EQ(yaml_slurp(path), "old: 1\n");
            EXPECT_NE(posted.find("nested " + std::to_string(c.levels) + " levels deep, deeper than the " +
                                  std::to_string(YAML_MAX_DEPTH) + " levels allowed"),
                      std::string::npos)
                << posted;
        }
        // Releasing the outermost dictionary has to release the whole chain below it, 100000 deep
        // in the last row.
        object_free(d);
    }
    std::remove(path.c_str());
}
