// The JSON reader and writer classes over real dictionaries: the writer's layout, round trips of a golden
// patcher file, values JSON cannot hold, dictionary blobs, and dictionary files that cannot be written.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "kernel/text/json_engine.h"
#include "kernel/text/jsonreader.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

namespace {

std::string write_dict(t_dictionary *d)
{
    t_handle h = nullptr;
    EXPECT_EQ(dictionary_serializeblob(d, &h), 0);
    std::string s = h ? *h : "";
    sysmem_freehandle(h);
    return s;
}

std::string write_atom(atom *a, long *result = nullptr)
{
    t_jsonwriter *w = jsonwriter_new();
    long r = jsonwriter_writeatom(w, a);
    if (result)
        *result = r;
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string s = *h;
    object_free(w);
    return s;
}

t_dictionary *read_dict(const std::string &text, long *err = nullptr)
{
    t_jsonreader *r = jsonreader_new();
    atom a;
    a.a_type = A_NOTHING;
    a.a_w.w_long = 0;
    long e = jsonreader_parse(r, text.c_str(), &a);
    if (err)
        *err = e;
    object_free(r);
    if (e || a.a_type != A_OBJ)
        return nullptr;
    return (t_dictionary *)a.a_w.w_obj;
}

/* Every writer output refuses to hold more than the given bytes for the scope, as when memory runs out. */
class OutputLimit {
public:
    explicit OutputLimit(long bytes) { plix_json::out_refuse_beyond(bytes); }
    ~OutputLimit() { plix_json::out_refuse_beyond(0); }
    OutputLimit(const OutputLimit &) = delete;
    OutputLimit &operator=(const OutputLimit &) = delete;
};

TEST(JsonWriter, LayoutOfNestedDictionaries)
{
    t_dictionary *top = dictionary_new();
    t_dictionary *p = dictionary_new();
    t_dictionary *v = dictionary_new();
    dictionary_appendlong(v, gensym("major"), 8);
    dictionary_appendlong(p, gensym("fileversion"), 1);
    dictionary_appenddictionary(p, gensym("appversion"), (object *)v);
    dictionary_appenddictionary(top, gensym("patcher"), (object *)p);
    EXPECT_EQ(write_dict(top), "{\n\t\"patcher\" : \t{\n\t\t\"fileversion\" : 1,\n\t\t\"appversion\" : \t\t{\n"
                               "\t\t\t\"major\" : 8\n\t\t}\n\n\t}\n\n}\n");
    t_dictionary *empty = dictionary_new();
    EXPECT_EQ(write_dict(empty), "{\n\n}\n");
    object_free(empty);
    object_free(top);
}

/* The splice of the test below: the stand-in array is written as "[ ", the text given, " ]". */
struct SpliceText {
    object *mark;
    std::string text;
    long seen;
};

long splice_text(void *ctx, t_jsonwriter *w, object *value)
{
    auto *c = static_cast<SpliceText *>(ctx);
    if (value != c->mark)
        return 0;
    c->seen++;
    jsonwriter_writeraw(w, "[ ", 2);
    jsonwriter_writeraw(w, c->text.data(), (long)c->text.size());
    jsonwriter_writeraw(w, " ]", 2);
    return 1;
}

TEST(JsonWriter, ElementsWrittenApartAtTheirDepthAndSplicedInGiveTheWholeText)
{
    // The whole: {"outer": {"n": 1, "items": [ {"k": i, "s": "t"} ... ], "after": "x"}}.
    for (int count : {0, 1, 3}) {
        auto element = [](int i) {
            t_dictionary *e = dictionary_new();
            t_dictionary *in = dictionary_new();
            dictionary_appendlong(in, gensym("k"), i);
            dictionary_appendstring(in, gensym("s"), "t\"q\"");
            dictionary_appenddictionary(e, gensym("el"), (object *)in);
            return e;
        };
        auto outer = [](t_dictionary *top, object *items) {
            t_dictionary *o = dictionary_new();
            dictionary_appendlong(o, gensym("n"), 1);
            dictionary_appendatomarray(o, gensym("items"), items);
            dictionary_appendsym(o, gensym("after"), gensym("x"));
            dictionary_appenddictionary(top, gensym("outer"), (object *)o);
        };
        std::vector<atom> all((size_t)count);
        for (int i = 0; i < count; i++)
            atom_setobj(&all[(size_t)i], element(i));
        t_atomarray *arr = atomarray_new(count, count ? all.data() : nullptr);
        atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
        t_dictionary *whole = dictionary_new();
        outer(whole, (object *)arr);
        const std::string expected = write_dict(whole);
        object_free(whole);

        // The elements apart, at the depth they stand at in the whole, one after another.
        t_jsonwriter *part = jsonwriter_new();
        ASSERT_EQ(jsonwriter_setdepth(part, 3), 0);
        for (int i = 0; i < count; i++) {
            if (i) {
                ASSERT_EQ(jsonwriter_writeraw(part, ", ", 2), 0);
            }
            t_dictionary *e = element(i);
            ASSERT_EQ(jsonwriter_writedictionary(part, e), 0);
            object_free(e);
        }
        t_handle ph = nullptr;
        jsonwriter_getoutput(part, &ph);
        SpliceText splice{nullptr, std::string(*ph), 0};
        object_free(part);

        t_atomarray *mark = atomarray_new(0, nullptr);
        splice.mark = (object *)mark;
        t_dictionary *standin = dictionary_new();
        outer(standin, (object *)mark);
        t_jsonwriter *w = jsonwriter_new();
        ASSERT_EQ(jsonwriter_writedictionary_spliced(w, standin, splice_text, &splice), 0);
        t_handle h = nullptr;
        jsonwriter_getoutput(w, &h);
        EXPECT_EQ(std::string(*h), expected) << count << " elements";
        EXPECT_EQ(splice.seen, 1);
        object_free(w);
        object_free(standin);
    }
    // Refused: no splice, a negative depth, text without bytes.
    t_jsonwriter *w = jsonwriter_new();
    t_dictionary *d = dictionary_new();
    EXPECT_NE(jsonwriter_writedictionary_spliced(w, d, nullptr, nullptr), 0);
    EXPECT_NE(jsonwriter_setdepth(w, -1), 0);
    EXPECT_NE(jsonwriter_writeraw(w, nullptr, 3), 0);
    EXPECT_EQ(jsonwriter_writeraw(w, nullptr, 0), 0);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    EXPECT_EQ(std::string(*h), "");
    object_free(d);
    object_free(w);
}

/* A dictionary written member by member gives the bytes of the same dictionary written whole: values of every
   kind (texts the reader would take for other atoms among them), at the top and nested in a dictionary after
   a member of its own, empty and not. */
TEST(JsonWriter, ADictionaryWrittenMemberByMemberGivesTheBytesOfTheDictionary)
{
    struct Member {
        const char *key;
        enum { LONG, FLOAT, SYM, TEXT, ATOMS, DICT } kind;
        const char *text;   // SYM and TEXT
    };
    const std::vector<std::vector<Member>> cases = {
        {},
        {{"n", Member::LONG, nullptr}},
        {{"f", Member::FLOAT, nullptr}, {"s", Member::SYM, ";"}, {"t", Member::TEXT, "$1x \"q\" caf\xc3\xa9"}},
        {{"t", Member::TEXT, ","}, {"u", Member::TEXT, ""}, {"a", Member::ATOMS, nullptr}, {"d", Member::DICT, nullptr}},
        {{"d", Member::DICT, nullptr}, {"s", Member::SYM, "$2"}, {"a", Member::ATOMS, nullptr}},
    };
    auto inner = [] {
        t_dictionary *d = dictionary_new();
        dictionary_appendlong(d, gensym("k"), 3);
        return d;
    };
    for (size_t c = 0; c < cases.size(); c++) {
        atom list[3];
        atom_setlong(list, 1);
        atom_setfloat(list + 1, 2.5);
        atom_setsym(list + 2, gensym("$1"));
        t_dictionary *members = dictionary_new();
        for (const Member &m : cases[c]) {
            symbol *k = gensym(m.key);
            switch (m.kind) {
            case Member::LONG: dictionary_appendlong(members, k, -7); break;
            case Member::FLOAT: dictionary_appendfloat(members, k, 0.125); break;
            case Member::SYM: dictionary_appendsym(members, k, gensym(m.text)); break;
            case Member::TEXT: dictionary_appendstring(members, k, m.text); break;
            case Member::ATOMS: dictionary_appendatoms(members, k, 3, list); break;
            case Member::DICT: dictionary_appenddictionary(members, k, (object *)inner()); break;
            }
        }
        // The whole: {"first": 1, "el": members}, and members alone.
        t_dictionary *whole = dictionary_new();
        dictionary_appendlong(whole, gensym("first"), 1);
        dictionary_appenddictionary(whole, gensym("el"), (object *)members);
        const std::string expected_nested = write_dict(whole);
        const std::string expected_alone = write_dict(members);

        for (bool nested : {false, true}) {
            t_jsonwriter *w = jsonwriter_new();
            const long outer = nested ? jsonwriter_begindictionary(w) : 0;
            if (nested) {
                ASSERT_EQ(jsonwriter_writemember(w, gensym("first")), 0);
                atom one;
                atom_setlong(&one, 1);
                ASSERT_EQ(jsonwriter_writeatom(w, &one), 0);
                ASSERT_EQ(jsonwriter_writemember(w, gensym("el")), 0);
            }
            const long opened = jsonwriter_begindictionary(w);
            for (const Member &m : cases[c]) {
                symbol *k = gensym(m.key);
                ASSERT_EQ(jsonwriter_writemember(w, k), 0);
                if (m.kind == Member::TEXT) {
                    ASSERT_EQ(jsonwriter_writetext(w, m.text), 0);
                } else if (m.kind == Member::ATOMS) {
                    ASSERT_EQ(jsonwriter_writeatoms(w, 3, list), 0);
                } else {
                    atom v;
                    ASSERT_EQ(dictionary_getatom(members, k, &v), 0);
                    ASSERT_EQ(jsonwriter_writeatom(w, &v), 0);
                }
            }
            ASSERT_EQ(jsonwriter_enddictionary(w, opened), 0);
            if (nested) {
                ASSERT_EQ(jsonwriter_enddictionary(w, outer), 0);
            }
            t_handle h = nullptr;
            jsonwriter_getoutput(w, &h);
            EXPECT_EQ(std::string(*h), nested ? expected_nested : expected_alone) << "case " << c;
            object_free(w);
        }
        object_free(whole);
    }
    // Refused: closing what was never opened, a negative count, atoms missing.
    t_jsonwriter *w = jsonwriter_new();
    EXPECT_NE(jsonwriter_enddictionary(w, 0), 0);
    EXPECT_NE(jsonwriter_writeatoms(w, -1, nullptr), 0);
    EXPECT_NE(jsonwriter_writeatoms(w, 2, nullptr), 0);
    object_free(w);
}

/* A whole entry written at once gives the bytes of the same {key: {members}} dictionary written by the
   writer, at the top, at a file array's depth and past the deepest indentation: numbers of every form (those
   JSON cannot hold among them), symbols and texts the reader would take for other atoms, quotes and control
   bytes, arrays short, empty and long and holding objects, nested values, keys too long or escaped to keep,
   and more keys than the writer keeps quoted, met again after others took their places. */
TEST(JsonWriter, AnEntryWrittenWholeGivesTheBytesOfItsDictionary)
{
    struct Value {
        enum { LONG, FLOAT, SYM, TEXT, ATOMS, DICT } kind;
        double number;
        std::string text;
        std::vector<double> list;   // ATOMS: numbers; NAN marks "a dictionary here", INFINITY stays a number
    };
    const std::string longkey(60, 'k'), escapedkey(9, '\x01');
    const std::vector<std::pair<std::string, Value>> members = {
        {"n", {Value::LONG, 0, "", {}}},
        {"neg", {Value::LONG, -7, "", {}}},
        {"big", {Value::LONG, 9007199254740993.0, "", {}}},
        {"patching_rect", {Value::ATOMS, 0, "", {20.0, 20.5, 50.0, 22.0}}},
        {"f", {Value::FLOAT, 0.125, "", {}}},
        {"negzero", {Value::FLOAT, -0.0, "", {}}},
        {"huge", {Value::FLOAT, 1e300, "", {}}},
        {"third", {Value::FLOAT, 1.0 / 3.0, "", {}}},
        {"tiny", {Value::FLOAT, -1e-9, "", {}}},
        {"inf", {Value::FLOAT, INFINITY, "", {}}},
        {"nan", {Value::FLOAT, NAN, "", {}}},
        {"id", {Value::SYM, 0, "obj-1", {}}},
        {"empty", {Value::SYM, 0, "", {}}},
        {"semi", {Value::SYM, 0, ";", {}}},
        {"comma", {Value::SYM, 0, ",", {}}},
        {"dollar", {Value::SYM, 0, "$", {}}},
        {"arg", {Value::SYM, 0, "$1", {}}},
        {"quoted", {Value::SYM, 0, "a\"b\\c\nd\x01", {}}},
        {"cafe", {Value::SYM, 0, "caf\xc3\xa9", {}}},
        {"longsym", {Value::SYM, 0, std::string(300, 's'), {}}},
        {"text", {Value::TEXT, 0, "+ 1", {}}},
        {"textcomma", {Value::TEXT, 0, ",", {}}},
        {"textarg", {Value::TEXT, 0, "$1x \"q\"", {}}},
        {"textempty", {Value::TEXT, 0, "", {}}},
        {"none", {Value::ATOMS, 0, "", {}}},
        {"one", {Value::ATOMS, 0, "", {5}}},
        {"many", {Value::ATOMS, 0, "", std::vector<double>(65, 1.5)}},
        {"withdict", {Value::ATOMS, 0, "", {1, NAN, 2}}},
        {"withinf", {Value::ATOMS, 0, "", {INFINITY, 1}}},
        {"dict", {Value::DICT, 0, "", {}}},
        {longkey, {Value::LONG, 1, "", {}}},
        {escapedkey, {Value::LONG, 2, "", {}}},
        {"q\"k", {Value::LONG, 3, "", {}}},
    };
    // Cases: each member alone, all of them in one entry, and one of 300 keys of their own.
    std::vector<std::vector<std::pair<std::string, Value>>> cases;
    cases.push_back({});
    for (const auto &m : members)
        cases.push_back({m});
    cases.push_back(members);
    std::vector<std::pair<std::string, Value>> wide;
    for (int i = 0; i < 300; i++)
        wide.push_back({"key" + std::to_string(i), {Value::LONG, (double)i, "", {}}});
    cases.push_back(wide);
    cases.push_back(members);   // their keys again, after the 300 took their places

    auto inner = [] {
        t_dictionary *d = dictionary_new();
        dictionary_appendlong(d, gensym("k"), 3);
        return d;
    };
    PostCapture quiet;   // numbers JSON cannot hold are warned of
    for (long depth : {0L, 3L, 600L}) {
        for (size_t c = 0; c < cases.size(); c++) {
            SCOPED_TRACE("case " + std::to_string(c) + " at depth " + std::to_string(depth));
            t_dictionary *d = dictionary_new();
            for (const auto &[key, v] : cases[c]) {
                symbol *k = gensym(key.c_str());
                switch (v.kind) {
                case Value::LONG: dictionary_appendlong(d, k, (t_atom_long)v.number); break;
                case Value::FLOAT: dictionary_appendfloat(d, k, v.number); break;
                case Value::SYM: dictionary_appendsym(d, k, gensym(v.text.c_str())); break;
                case Value::TEXT: dictionary_appendstring(d, k, v.text.c_str()); break;
                case Value::DICT: dictionary_appenddictionary(d, k, (object *)inner()); break;
                case Value::ATOMS: {
                    std::vector<atom> av(v.list.size());
                    for (size_t i = 0; i < v.list.size(); i++) {
                        if (std::isnan(v.list[i]))
                            atom_setobj(&av[i], inner());
                        else if (v.list[i] == std::floor(v.list[i]) && std::isfinite(v.list[i]))
                            atom_setlong(&av[i], (t_atom_long)v.list[i]);
                        else
                            atom_setfloat(&av[i], v.list[i]);
                    }
                    t_atomarray *arr = atomarray_new((long)av.size(), av.empty() ? nullptr : av.data());
                    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
                    dictionary_appendatomarray(d, k, (object *)arr);
                    break;
                }
                }
            }
            // The members as the entry takes them, read back from the dictionary.
            std::vector<t_jsonwriter_member> entry;
            for (const auto &[key, v] : cases[c]) {
                symbol *k = gensym(key.c_str());
                t_dictionary_entry *e = dictionary_getentry(d, k);
                ASSERT_NE(e, nullptr);
                t_jsonwriter_member m = {k, JSONWRITER_ATOM, 0, &e->value, nullptr};
                if (v.kind == Value::TEXT) {
                    m.kind = JSONWRITER_TEXT;
                    m.text = v.text.c_str();
                } else if (v.kind == Value::ATOMS) {
                    auto *arr = (t_atomarray *)atom_getobj(&e->value);
                    m.kind = JSONWRITER_ATOMS;
                    m.ac = (long)arr->ac;
                    m.av = arr->av;
                }
                entry.push_back(m);
            }
            t_dictionary *whole = dictionary_new();
            dictionary_appenddictionary(whole, gensym("box"), (object *)d);
            t_jsonwriter *expected = jsonwriter_new();
            ASSERT_EQ(jsonwriter_setdepth(expected, depth), 0);
            ASSERT_EQ(jsonwriter_writedictionary(expected, whole), 0);
            t_handle eh = nullptr;
            ASSERT_EQ(jsonwriter_getoutput(expected, &eh), 0);

            t_jsonwriter *w = jsonwriter_new();
            ASSERT_EQ(jsonwriter_setdepth(w, depth), 0);
            ASSERT_EQ(jsonwriter_writeentry(w, gensym("box"), (long)entry.size(), entry.data()), 0);
            // The writer is where it was: a member written after the entry is laid out as after any value.
            atom after;
            atom_setlong(&after, 1);
            ASSERT_EQ(jsonwriter_writeatom(w, &after), 0);
            ASSERT_EQ(jsonwriter_writeatom(expected, &after), 0);
            t_handle h = nullptr;
            ASSERT_EQ(jsonwriter_getoutput(w, &h), 0);
            ASSERT_EQ(jsonwriter_getoutput(expected, &eh), 0);
            EXPECT_EQ(std::string(*h), std::string(*eh));
            object_free(w);
            object_free(expected);
            object_free(whole);
        }
    }
    // Room for any less than the whole entry (its zero byte included) fails it, and the failure sticks.
    {
        atom vals[3];
        atom_setsym(vals, gensym("obj-3"));
        atom_setlong(vals + 1, 2);
        atom_setfloat(vals + 2, 22.5);
        const t_jsonwriter_member entry[] = {{gensym("id"), JSONWRITER_ATOM, 0, vals, nullptr},
                                             {gensym("text"), JSONWRITER_TEXT, 0, nullptr, "+ 1"},
                                             {gensym("rect"), JSONWRITER_ATOMS, 3, vals, nullptr}};
        t_jsonwriter *whole = jsonwriter_new();
        ASSERT_EQ(jsonwriter_writeentry(whole, gensym("box"), 3, entry), 0);
        const long size = jsonwriter_length(whole) + 1;
        object_free(whole);
        for (long limit = 1; limit <= size; limit++) {
            const OutputLimit room(limit);
            t_jsonwriter *w = jsonwriter_new();
            const t_plixerr err = jsonwriter_writeentry(w, gensym("box"), 3, entry);
            t_handle h = nullptr;
            const t_plixerr got = jsonwriter_getoutput(w, &h);
            if (limit < size) {
                EXPECT_EQ(err, PLIX_ERR_OUT_OF_MEM) << limit << " of " << size;
                EXPECT_EQ(got, PLIX_ERR_OUT_OF_MEM) << limit << " of " << size;
            } else {
                EXPECT_EQ(err, 0);
                EXPECT_EQ(got, 0);
                EXPECT_EQ((long)std::strlen(*h) + 1, size);
            }
            object_free(w);
        }
    }
    // Refused: no key, a negative count, members missing.
    t_jsonwriter *w = jsonwriter_new();
    EXPECT_NE(jsonwriter_writeentry(w, nullptr, 0, nullptr), 0);
    EXPECT_NE(jsonwriter_writeentry(w, gensym("box"), -1, nullptr), 0);
    EXPECT_NE(jsonwriter_writeentry(w, gensym("box"), 2, nullptr), 0);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    EXPECT_EQ(std::string(*h), "");
    object_free(w);
}

TEST(JsonWriter, Atoms)
{
    struct {
        atom a;
        const char *text;
        long result;
    } cases[] = {
        {{A_LONG, {.w_long = 7}}, "7", 0},
        {{A_FLOAT, {.w_float = 3.0}}, "3.0", 0},
        {{A_FLOAT, {.w_float = 0.1}}, "0.1", 0},
        {{A_FLOAT, {.w_float = 1e-20}}, "0.0", 0},
        {{A_NOTHING, {.w_long = 0}}, "null", 0},
        {{A_SYM, {.w_sym = gensym(";")}}, "\"\\u003b\"", 0},
        {{A_SYM, {.w_sym = gensym(",")}}, "\"\\u002c\"", 0},
        {{A_SYM, {.w_sym = gensym("$")}}, "\"\\u0024\"", 0},
        {{A_SYM, {.w_sym = nullptr}}, "\"\"", 0},
        {{A_SYM, {.w_sym = gensym("tab\there \"q\"")}}, "\"tab\\there \\\"q\\\"\"", 0},
        {{A_SEMI, {.w_long = 0}}, "\";\"", -1},
        {{A_COMMA, {.w_long = 0}}, "\",\"", -1},
        {{A_DOLLAR, {.w_long = 4}}, "\"$4\"", -1},
        {{A_DOLLSYM, {.w_sym = gensym("2x")}}, "\"$2x\"", -1},
        {{A_GIMME, {.w_long = 0}}, "null", -1},
    };
    for (auto &c : cases) {
        long r = 0;
        EXPECT_EQ(write_atom(&c.a, &r), c.text);
        EXPECT_EQ(r, c.result) << c.text;
    }
    atom inf;
    atom_setfloat(&inf, 1.0 / 0.0);
    EXPECT_EQ(write_atom(&inf), "0.");
}

TEST(JsonWriter, ArraysAndForeignObjects)
{
    atom two[2];
    atom_setlong(two, 1);
    atom_setlong(two + 1, 2);
    t_atomarray *arr = atomarray_new(2, two);
    atom a;
    atom_setobj(&a, arr);
    EXPECT_EQ(write_atom(&a), "[ 1, 2 ]");
    t_atomarray *empty = atomarray_new(0, nullptr);
    atom_setobj(&a, empty);
    EXPECT_EQ(write_atom(&a), "[  ]");
    // an object the writer has no rule for is written as its class name, and the rest still follows
    t_dictionary *d = dictionary_new();
    t_jsonwriter *foreign = jsonwriter_new();
    dictionary_appendobject_flags(d, gensym("odd"), (object *)foreign, 1);
    dictionary_appendlong(d, gensym("after"), 1);
    EXPECT_EQ(write_dict(d), "{\n\t\"odd\" : \"jsonwriter\",\n\t\"after\" : 1\n}\n");
    object_free(d);
    object_free(foreign);
    object_free(empty);
    object_free(arr);
}

TEST(JsonWriter, TextThatWouldReadBackAsASpecialAtomStaysText)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("semi"), ";");
    dictionary_appendstring(d, gensym("arg"), "$1");
    std::string text = write_dict(d);
    t_dictionary *back = read_dict(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dictionary_entryisstring(back, gensym("semi")), 1) << text;
    EXPECT_EQ(dictionary_entryisstring(back, gensym("arg")), 1) << text;
    object_free(back);
    object_free(d);
}

TEST(JsonWriter, DeepNestingIndentsAtMost511Tabs)
{
    t_dictionary *top = dictionary_new();
    t_dictionary *cur = top;
    for (int i = 0; i < 600; i++) {
        t_dictionary *n = dictionary_new();
        dictionary_appenddictionary(cur, gensym("d"), (object *)n);
        cur = n;
    }
    std::string text = write_dict(top);
    size_t run = 0, longest = 0;
    for (char c : text) {
        run = c == '\t' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_EQ(longest, 511u);
    object_free(top);
}

namespace {

// Holds a list's lock from inside a sort's comparison until released.
std::atomic<int> g_sort_held{0};
std::atomic<bool> g_sort_release{false};
long holding_compare(void *, void *)
{
    if (g_sort_held.exchange(1) == 0)
        while (!g_sort_release.load())
            std::this_thread::yield();
    return 1;
}

} // namespace

TEST(JsonWriter, EntryDeletedByAnotherThreadWhileAnEarlierOneIsWrittenIsLeftOut)
{
    // The writer stands inside the nested dictionary under "a", waiting for its lock, while another thread
    // deletes (and frees) the outer entry "b": the writer must go on without it.
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, gensym("x"), 1);
    dictionary_appendlong(inner, gensym("y"), 2);
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, gensym("a"), (object *)inner);
    dictionary_appendlong(d, gensym("deleted_meanwhile"), 3);
    dictionary_appendlong(d, gensym("c"), 4);

    g_sort_held = 0;
    g_sort_release = false;
    std::thread holder([&] { linklist_sort(inner->d_linklist, holding_compare); });
    while (!g_sort_held.load())
        std::this_thread::yield();
    std::string out;
    std::thread writer([&] { out = write_dict(d); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // lets the writer reach the held lock
    EXPECT_EQ(dictionary_deleteentry(d, gensym("deleted_meanwhile")), 0);
    g_sort_release = true;
    holder.join();
    writer.join();
    EXPECT_EQ(out.find("deleted_meanwhile"), std::string::npos) << out;
    EXPECT_NE(out.find("\"c\" : 4"), std::string::npos) << out;
    object_free(d);
}

TEST(JsonReader, ValuesAndOwnership)
{
    t_jsonreader *r = jsonreader_new();
    atom a;
    ASSERT_EQ(jsonreader_parse(r, "{ \"a\" : true, \"b\" : [ [ 1, 2 ], [ 3 ] ], \"c\" : \"text\", \"d\" : null }", &a), 0);
    auto *d = (t_dictionary *)a.a_w.w_obj;
    t_atom_long v = 0;
    dictionary_getlong(d, gensym("a"), &v);
    EXPECT_EQ(v, 1);
    object *b = nullptr;
    ASSERT_EQ(dictionary_getatomarray(d, gensym("b"), &b), 0);
    EXPECT_EQ(atomarray_getflags((t_atomarray *)b), 1);
    EXPECT_EQ(atomarray_getsize((t_atomarray *)b), 2);
    EXPECT_EQ(dictionary_entryisstring(d, gensym("c")), 1);
    atom n;
    dictionary_getatom(d, gensym("d"), &n);
    EXPECT_EQ(n.a_type, A_NOTHING);
    object_free(d);

    a.a_type = A_LONG;
    a.a_w.w_long = 99;
    EXPECT_NE(jsonreader_parse(r, "{ \"a\" : 1", &a), 0);
    EXPECT_EQ(a.a_w.w_long, 99);
    char buf[JSONREADER_ERRORSTRING_SIZE];
    jsonreader_errorstring(r, "{ \"a\" : 1", buf);
    EXPECT_EQ(std::string(buf).rfind("text truncated", 0), 0u) << buf;
    EXPECT_EQ(jsonreader_parse(r, nullptr, &a), -1);
    object_free(r);
}

TEST(JsonReader, LargeTextsGetLargerTables)
{
    std::string s = "{";
    for (int i = 0; i < 12000; i++)
        s += "\"k" + std::to_string(i) + "\" : " + std::to_string(i) + ",";
    s += "\"pad\" : \"";
    while (s.size() < 300000)
        s += "pppppppp";
    s += "\" }";
    t_dictionary *d = read_dict(s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->d_hashtab->slotcount, 557);
    EXPECT_EQ(dictionary_getentrycount(d), 12001);
    object_free(d);
}

TEST(JsonReader, DictionariesOfAnySizeReadBackTheTextTheyWereWrittenFrom)
{
    // Key counts on both sides of the line past which a dictionary finds its keys through its table, in a
    // small text and in one large enough that the reader sizes each table from the text.
    for (int n : {0, 1, DICTIONARY_LISTED_MAX - 1, DICTIONARY_LISTED_MAX, DICTIONARY_LISTED_MAX + 1, 600}) {
        for (bool large : {false, true}) {
            t_dictionary *made = dictionary_new();
            t_dictionary *inner = dictionary_new();
            for (int i = 0; i < n; i++)
                dictionary_appendlong(inner, gensym(("size_" + std::to_string(i)).c_str()), i);
            dictionary_appenddictionary(made, gensym("inner"), (object *)inner);
            if (large)
                dictionary_appendstring(made, gensym("pad"), std::string(300000, 'p').c_str());
            const std::string text = write_dict(made);
            object_free(made);
            t_dictionary *d = read_dict(text);
            ASSERT_NE(d, nullptr) << n;
            t_dictionary *got = nullptr;
            ASSERT_EQ(dictionary_getdictionary(d, gensym("inner"), (object **)&got), 0) << n;
            ASSERT_EQ(dictionary_getentrycount(got), n);
            for (int i = 0; i < n; i++) {
                t_atom_long v = -1;
                EXPECT_EQ(dictionary_getlong(got, gensym(("size_" + std::to_string(i)).c_str()), &v), 0) << n;
                EXPECT_EQ(v, i) << n << " " << i;
            }
            // A few keys cost no table at all; more go into a table with its slot array.
            EXPECT_EQ(got->d_hashtab != nullptr, n > DICTIONARY_LISTED_MAX) << n;
            EXPECT_EQ(got->d_hashtab && got->d_hashtab->slots, n > DICTIONARY_LISTED_MAX) << n;
            EXPECT_EQ(d->d_hashtab, nullptr) << "the outer dictionary holds one or two keys";
            EXPECT_EQ(write_dict(d), text) << n << (large ? " large" : "");
            // Grown past the line after the read, with keys removed before and after.
            for (int i = 0; i < n; i += 3)
                EXPECT_EQ(dictionary_deleteentry(got, gensym(("size_" + std::to_string(i)).c_str())), 0);
            for (int i = n; i < n + DICTIONARY_LISTED_MAX + 1; i++)
                EXPECT_EQ(dictionary_appendlong(got, gensym(("size_" + std::to_string(i)).c_str()), i), 0);
            for (int i = 0; i < n + DICTIONARY_LISTED_MAX + 1; i++)
                EXPECT_EQ(dictionary_hasentry(got, gensym(("size_" + std::to_string(i)).c_str())) != 0,
                          i >= n || i % 3 != 0)
                    << n << " " << i;
            ASSERT_NE(got->d_hashtab->slots, nullptr);
            EXPECT_EQ(got->d_hashtab->readonly, 1) << "a read dictionary's table takes no lock";
            object_free(d);
        }
    }
}

TEST(JsonReader, EveryKeyIsItsOwnSymbolAmongManyAndRepeatedKeys)
{
    // 3,000 distinct keys in each of two nested objects, then the same keys again in a sibling: every one must
    // come back as the symbol of its own text, in order.
    std::string inner;
    for (int i = 0; i < 3000; i++)
        inner += (i ? ", \"" : "\"") + std::string("key") + std::to_string(i * 7919) + "\" : " + std::to_string(i);
    std::string text = "{ \"a\" : { " + inner + " }, \"b\" : { " + inner + " }, \"c\" : 1, \"c\\u0000z\" : 5 }";
    t_dictionary *d = read_dict(text);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->d_linklist->l_readonly, 1);
    for (const char *outer : {"a", "b"}) {
        t_dictionary *sub = nullptr;
        ASSERT_EQ(dictionary_getdictionary(d, gensym(outer), (object **)&sub), 0);
        long n = 0;
        symbol **keys = nullptr;
        ASSERT_EQ(dictionary_getkeys_ordered(sub, &n, &keys), 0);
        ASSERT_EQ(n, 3000);
        for (int i = 0; i < 3000; i++)
            ASSERT_EQ(keys[i], gensym(("key" + std::to_string(i * 7919)).c_str())) << i;
        dictionary_freekeys(sub, n, keys);
    }
    // a key with an escaped zero byte is the text before it: here it replaces "c" in place
    EXPECT_EQ(dictionary_getentrycount(d), 3);
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("c"), &v), 0);
    EXPECT_EQ(v, 5);
    // switching the read-only mode off gives a dictionary that locks and still stores
    dictionary_readonly(d, 0);
    EXPECT_NE(d->d_linklist->l_lock, nullptr);
    EXPECT_EQ(dictionary_appendlong(d, gensym("d"), 3), 0);
    EXPECT_EQ(dictionary_getentrycount(d), 4);
    object_free(d);
}

TEST(JsonReader, KeysLongerThanASymbolAreReadAgainWithinTheirName)
{
    // A key beyond the longest symbol name is stored cut; meeting it again compares no further than the cut.
    std::string key(SYMTAB_MAXNAME + 5000, 'k');
    std::string text = "{ \"a\" : { \"" + key + "\" : 1 }, \"b\" : { \"" + key + "\" : 2 } }";
    t_dictionary *d = read_dict(text);
    ASSERT_NE(d, nullptr);
    t_atom_long v = 0;
    for (const char *outer : {"a", "b"}) {
        t_dictionary *sub = nullptr;
        ASSERT_EQ(dictionary_getdictionary(d, gensym(outer), (object **)&sub), 0);
        EXPECT_EQ(dictionary_getlong(sub, gensym(key.c_str()), &v), 0) << outer;
    }
    EXPECT_EQ(v, 2);
    object_free(d);
}

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(JsonRoundTrip, GoldenPatcherIsRewrittenByteForByte)
{
    std::string root = PLIX_TEST_FIXTURES; // .../tests/fixtures; this folder's fixtures sit beside its tests
    root = root.substr(0, root.rfind('/'));
    std::string golden = slurp(root + "/kernel/text/fixtures/golden_patcher.json");
    ASSERT_GT(golden.size(), 1000u);
    long err = 0;
    t_dictionary *d = read_dict(golden, &err);
    ASSERT_NE(d, nullptr) << err;
    EXPECT_EQ(write_dict(d), golden);
    // and again after a clone, which copies every value
    t_dictionary *c = dictionary_clone(d);
    EXPECT_EQ(write_dict(c), golden);
    object_free(c);
    object_free(d);
}

TEST(JsonRoundTrip, DeserializeReplacesContents)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("old"), "gone");
    ASSERT_EQ(dictionary_deserializeblob(d, 0, "{ \"new\" : [ 1, 2 ] }"), 0);
    EXPECT_EQ(dictionary_hasentry(d, gensym("old")), 0);
    EXPECT_EQ(dictionary_entryisatomarray(d, gensym("new")), 1);
    EXPECT_NE(dictionary_deserializeblob(d, 0, "{ \"broken\" : "), 0);
    EXPECT_EQ(dictionary_hasentry(d, gensym("new")), 1);
    object_free(d);
    EXPECT_EQ(dictionary_fromjson("[ 1 ]"), nullptr);
    t_dictionary *f = dictionary_fromjson("{ \"x\" : 1 }");
    ASSERT_NE(f, nullptr);
    object_free(f);
}

// The one blob reader: the value of the asked class is handed over, a value of another class is freed and
// answers nothing, a parse error is answered and described.
TEST(JsonBlob, ReadHandsOverOnlyTheAskedClass)
{
    const struct {
        const char *text;
        const char *cls;
        bool error;
        bool value;
    } cases[] = {
        {"{ \"a\" : 1 }", "dictionary", false, true},
        {"[ 1, 2 ]", "atomarray", false, true},
        {"[ 1, 2 ]", "dictionary", false, false},
        {"{ \"a\" : 1 }", "atomarray", false, false},
        {"\"text\"", "dictionary", true, false},   // the reader takes only an object or an array at the top
        {"{ \"a\" : ", "dictionary", true, false},
        {"[ 1, ", "atomarray", true, false},
    };
    for (const auto &c : cases) {
        char err[JSONREADER_ERRORSTRING_SIZE];
        err[0] = 0;
        object *o = reinterpret_cast<object *>(1);
        t_plixerr r = jsonblob_read(c.text, gensym(c.cls), &o, err);
        EXPECT_EQ(r != 0, c.error) << c.text;
        EXPECT_EQ(err[0] != 0, c.error) << c.text;
        EXPECT_EQ(o != nullptr, c.value) << c.text;
        if (o) {
            EXPECT_EQ(object_classname(o), gensym(c.cls)) << c.text;
            object_free(o);
        }
    }
    object *o = nullptr;
    EXPECT_NE(jsonblob_read(nullptr, gensym("dictionary"), &o, nullptr), 0);
    EXPECT_EQ(o, nullptr);
}

TEST(JsonBlob, WrittenValuesReadBackAsTheSameClass)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("x"), 7);
    atom av[3];
    atom_setlong(av, 1);
    atom_setfloat(av + 1, 2.5);
    atom_setsym(av + 2, gensym("three"));
    t_atomarray *a = atomarray_new(3, av);
    const struct {
        object *value;
        const char *cls;
    } cases[] = {{(object *)d, "dictionary"}, {(object *)a, "atomarray"}};
    for (const auto &c : cases) {
        t_handle h = nullptr;
        ASSERT_EQ(jsonblob_write(c.value, &h), 0) << c.cls;
        ASSERT_NE(h, nullptr);
        object *back = nullptr;
        EXPECT_EQ(jsonblob_read(*h, gensym(c.cls), &back, nullptr), 0) << *h;
        ASSERT_NE(back, nullptr) << *h;
        t_handle again = nullptr;
        ASSERT_EQ(jsonblob_write(back, &again), 0);
        EXPECT_STREQ(*again, *h);
        sysmem_freehandle(again);
        sysmem_freehandle(h);
        object_free(back);
    }
    object_free(a);
    object_free(d);
}

TEST(DictionaryFiles, ReadAndWrite)
{
    std::string path = ::testing::TempDir() + "plix_dict_file.json";
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("x"), 1);
    ASSERT_EQ(dictionary_write(d, path.c_str(), 0), 0);
    EXPECT_EQ(slurp(path), "{\n\t\"x\" : 1\n}\n");
    t_dictionary *back = nullptr;
    ASSERT_EQ(dictionary_read(path.c_str(), 0, &back), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dictionary_hasentry(back, gensym("x")), 1);
    object_free(back);
    object_free(d);

    std::ofstream(path) << "[ 1, 2 ]";
    back = (t_dictionary *)1;
    EXPECT_EQ(dictionary_read(path.c_str(), 0, &back), 0);
    EXPECT_EQ(back, nullptr);
    std::ofstream(path) << "{ \"cut\" : ";
    EXPECT_NE(dictionary_read(path.c_str(), 0, &back), 0);
    EXPECT_EQ(back, nullptr);
    EXPECT_NE(dictionary_read((path + ".missing").c_str(), 0, &back), 0);
    std::remove(path.c_str());
}

/* A failed write is posted with its code and reason and answers that code; the old file stays whole and
** nothing is left beside it. */
TEST(DictionaryFiles, AFailedWriteSaysWhyAndKeepsTheOldFile)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "plix_dict_failures";
    fs::remove_all(dir);
    fs::create_directories(dir);
    short folder = 0;
    char last[512];
    ASSERT_EQ(path_frompathname(dir.c_str(), &folder, last), 0);
    struct Case {
        const char *what;
        const char *file;
        t_plixerr code;
        const char *reason;
    } cases[] = {
        {"the file grows past what the system allows", "big.json", -34, "disk full"},
        {"a folder stands where the file should be", "folder.json", -37, "bad name, or a folder is in the way"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / c.file;
        if (c.code == -37)
            fs::create_directory(file);
        else
            std::ofstream(file) << "{ \"old\" : 1 }";
        t_dictionary *d = dictionary_new();
        dictionary_appendstring(d, gensym("text"), std::string(100000, 'x').c_str());
        t_plixerr err;
        std::string posted;
        {
            PostCapture cap;
            struct rlimit old = {};
            getrlimit(RLIMIT_FSIZE, &old);
            void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = old;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
            err = dictionary_write(d, c.file, folder);
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, handler);
            posted = cap.text();
        }
        object_free(d);
        EXPECT_EQ(err, c.code);
        const std::string said = "error " + std::to_string(c.code) + " writing " + c.file + ": " + c.reason;
        EXPECT_NE(posted.find(said), std::string::npos) << posted;
        if (c.code != -37) {
            std::ifstream in(file);
            std::stringstream got;
            got << in.rdbuf();
            EXPECT_EQ(got.str(), "{ \"old\" : 1 }");
        }
        for (const auto &e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find("plixtmp"), std::string::npos) << e.path();
    }
    fs::remove_all(dir);
}

// ---- Memory running out while text is written ----

/* {"a": 1, "big": a long text, "z": 2}: after the long text fails to fit, the short members still would. */
t_dictionary *gap_dictionary()
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    dictionary_appendstring(d, gensym("big"), std::string(2000, 'x').c_str());
    atom list[2];
    atom_setsym(list, gensym("$1"));
    atom_setlong(list + 1, 5);
    dictionary_appendatoms(d, gensym("list"), 2, list);
    dictionary_appendlong(d, gensym("z"), 2);
    return d;
}

/* Cut anywhere, the text is refused as a whole: every later call says so, the output hands out nothing, and a
** blob or a file of it is not made (the old file stays). A text with a piece missing was taken for a whole
** one before: the short members after a refused long one still fitted. Exactly room enough gives the text. */
TEST(JsonWriter, MemoryRunningOutAnywhereFailsTheWholeTextAndKeepsTheOldFile)
{
    t_dictionary *d = gap_dictionary();
    const std::string whole = write_dict(d);
    const long size = (long)whole.size() + 1;   // with the zero byte
    ASSERT_GT(size, 2000);
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "plix_dict_memory";
    fs::remove_all(dir);
    fs::create_directories(dir);
    short folder = 0;
    char last[512];
    ASSERT_EQ(path_frompathname(dir.c_str(), &folder, last), 0);
    const fs::path file = dir / "kept.json";
    for (long limit : {1L, 2L, 10L, 40L, 200L, size / 2, size - 20, size - 1}) {
        SCOPED_TRACE("room for " + std::to_string(limit) + " of " + std::to_string(size) + " bytes");
        std::ofstream(file) << "{ \"old\" : 1 }";
        const OutputLimit room(limit);

        t_jsonwriter *w = jsonwriter_new();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(jsonwriter_writedictionary(w, d), PLIX_ERR_OUT_OF_MEM);
        atom small;
        atom_setlong(&small, 1);
        EXPECT_EQ(jsonwriter_writeatom(w, &small), PLIX_ERR_OUT_OF_MEM) << "the failure sticks";
        t_handle h = (t_handle)1;
        EXPECT_EQ(jsonwriter_getoutput(w, &h), PLIX_ERR_OUT_OF_MEM);
        EXPECT_EQ(h, nullptr);
        object_free(w);

        // The same member by member: a failure early on is still reported at the close.
        w = jsonwriter_new();
        const long opened = jsonwriter_begindictionary(w);
        jsonwriter_writemember(w, gensym("a"));
        jsonwriter_writeatom(w, &small);
        jsonwriter_writemember(w, gensym("big"));
        jsonwriter_writetext(w, std::string(2000, 'x').c_str());
        atom list[2];
        atom_setsym(list, gensym("$1"));
        atom_setlong(list + 1, 5);
        jsonwriter_writemember(w, gensym("list"));
        jsonwriter_writeatoms(w, 2, list);
        jsonwriter_writemember(w, gensym("z"));
        atom two;
        atom_setlong(&two, 2);
        jsonwriter_writeatom(w, &two);
        EXPECT_EQ(jsonwriter_enddictionary(w, opened), PLIX_ERR_OUT_OF_MEM);
        EXPECT_EQ(jsonwriter_getoutput(w, &h), PLIX_ERR_OUT_OF_MEM);
        object_free(w);

        // The same as one entry.
        w = jsonwriter_new();
        const std::string big(2000, 'x');
        const t_jsonwriter_member entry[] = {{gensym("a"), JSONWRITER_ATOM, 0, &small, nullptr},
                                             {gensym("big"), JSONWRITER_TEXT, 0, nullptr, big.c_str()},
                                             {gensym("list"), JSONWRITER_ATOMS, 2, list, nullptr},
                                             {gensym("z"), JSONWRITER_ATOM, 0, &two, nullptr}};
        EXPECT_EQ(jsonwriter_writeentry(w, gensym("el"), 4, entry), PLIX_ERR_OUT_OF_MEM);
        EXPECT_EQ(jsonwriter_getoutput(w, &h), PLIX_ERR_OUT_OF_MEM);
        object_free(w);

        t_handle blob = (t_handle)1;
        EXPECT_NE(dictionary_serializeblob(d, &blob), PLIX_ERR_NONE);
        EXPECT_EQ(blob, nullptr);

        std::string posted;
        t_plixerr err;
        {
            PostCapture cap;
            err = dictionary_write(d, "kept.json", folder);
            posted = cap.text();
        }
        EXPECT_EQ(err, PLIX_ERR_OUT_OF_MEM);
        EXPECT_NE(posted.find("error -4 writing kept.json: out of memory"), std::string::npos) << posted;
        EXPECT_EQ(slurp(file.string()), "{ \"old\" : 1 }");
        for (const auto &e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename(), "kept.json") << "left behind: " << e.path();
    }
    {
        const OutputLimit room(size);
        EXPECT_EQ(write_dict(d), whole);
        EXPECT_EQ(dictionary_write(d, "kept.json", folder), PLIX_ERR_NONE);
        EXPECT_EQ(slurp(file.string()), whole);
    }
    object_free(d);
    fs::remove_all(dir);
}

// ---- Control characters and nesting depth ----

TEST(JsonWriter, ControlCharactersAreWrittenAsEscapesAndReadBackWhole)
{
    // Every control byte (and DEL) in a string value, a symbol value, an array element and a key.
    std::string all;
    for (int c = 1; c < 0x20; c++)
        all += (char)c;
    all += '\x7f';
    std::string key = "k\x0c\x1b\x07";
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("text"), all.c_str());
    dictionary_appendsym(d, gensym("sym"), gensym(("s" + all).c_str()));
    atom el[2];
    atom_setobj(&el[0], string_new(all.c_str()));
    atom_setlong(&el[1], 2);
    dictionary_appendatoms_flags(d, gensym("list"), 2, el, 0);
    dictionary_appendlong(d, gensym(key.c_str()), 7);
    std::string text = write_dict(d);
    for (char c : text)
        EXPECT_FALSE((unsigned char)c < 0x20 && c != '\t' && c != '\n') << "raw control byte " << (int)c << " in " << text;
    for (const char *esc : {"\\u0001", "\\u0007", "\\u000c", "\\u001b", "\\u001f", "\\b", "\\t", "\\n", "\\r"})
        EXPECT_NE(text.find(esc), std::string::npos) << esc << " missing in " << text;

    t_dictionary *back = read_dict(text);
    ASSERT_NE(back, nullptr) << text;
    const char *got = nullptr;
    ASSERT_EQ(dictionary_getstring(back, gensym("text"), &got), 0);
    EXPECT_EQ(std::string(got), all);
    ASSERT_EQ(dictionary_getstring(back, gensym("sym"), &got), 0);
    EXPECT_EQ(std::string(got), "s" + all);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(back, gensym("list"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    ASSERT_TRUE(av[0].a_type == A_OBJ || av[0].a_type == A_SYM) << av[0].a_type;
    EXPECT_EQ(std::string(av[0].a_type == A_OBJ ? string_getptr((t_string *)av[0].a_w.w_obj) : av[0].a_w.w_sym->s_name), all);
    EXPECT_EQ(dictionary_hasentry(back, gensym(key.c_str())), 1);
    EXPECT_EQ(write_dict(back), text);
    object_free(back);
    object_free(d);
}

// A text nested depth levels deep: objects, arrays, or both in turn (an object first).
std::string nested_text(long depth, char kind)
{
    std::string open, close;
    for (long i = 0; i < depth; i++) {
        bool object = kind == '{' || (kind == 'm' && i % 2 == 0);
        open += object ? "{\"d\":" : "[";
        close += object ? '}' : ']';
    }
    std::reverse(close.begin(), close.end());
    return open + "1" + close;
}

TEST(JsonReader, RefusesNestingDeeperThanTheLimitWithAClearError)
{
    const long limit = JSONREADER_MAXDEPTH;
    struct {
        char kind;
        long depth;
        bool accepted;
    } cases[] = {
        {'{', limit, true},      {'[', limit, true},      {'m', limit, true},
        {'{', limit + 1, false}, {'[', limit + 1, false}, {'m', limit + 1, false},
        {'{', 20000, false},     {'[', 100000, false},    {'m', 100000, false},
    };
    for (const auto &c : cases) {
        // The refusal names how deep the text nests and the limit.
        char expected[96];
        std::snprintf(expected, sizeof expected, "nested %ld levels deep, deeper than the %ld levels allowed", c.depth,
                      limit);
        std::string text = nested_text(c.depth, c.kind);
        t_jsonreader *r = jsonreader_new();
        atom a;
        atom_setlong(&a, -5);
        t_plixerr e = jsonreader_parse(r, text.c_str(), &a);
        char err[JSONREADER_ERRORSTRING_SIZE];
        jsonreader_errorstring(r, text.c_str(), err);
        if (c.accepted) {
            EXPECT_EQ(e, 0) << c.kind << c.depth << ": " << err;
            if (a.a_type == A_OBJ)
                object_free(a.a_w.w_obj);
        } else {
            EXPECT_NE(e, 0) << c.kind << c.depth;
            EXPECT_EQ(a.a_type, A_LONG) << "the result is left alone";
            EXPECT_EQ(std::string(err).rfind(expected, 0), 0u) << err;
        }
        object_free(r);
    }
}

// A value nested depth levels deep, built by code: dictionaries, arrays, or both in turn.
object *nested_value(long depth, char kind)
{
    atom inner;
    atom_setlong(&inner, 1);
    for (long i = 0; i < depth; i++) {
        bool object = kind == '{' || (kind == 'm' && i % 2 == 0);
        if (object) {
            t_dictionary *d = dictionary_new();
            dictionary_appendatom(d, gensym("d"), &inner);
            atom_setobj(&inner, d);
        } else {
            t_atomarray *a = atomarray_new(1, &inner);
            atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
            atom_setobj(&inner, a);
        }
    }
    return inner.a_w.w_obj;
}

struct DeepJob {
    object *value;
    std::string written; // the writing of the value
    std::string cloned;  // the writing of its clone
};

void *write_clone_free(void *p)
{
    auto *job = (DeepJob *)p;
    atom a;
    atom_setobj(&a, job->value);
    job->written = write_atom(&a);
    atom c;
    atom_setobj(&c, object_clone(job->value));
    job->cloned = write_atom(&c);
    object_free(c.a_w.w_obj);
    object_free(job->value);
    return nullptr;
}

TEST(JsonReader, ValuesTwiceAsDeepAsTheReaderTakesAreWrittenClonedAndFreedOnTheSmallestStack)
{
    // The smallest thread stack the system runs on is 512 KiB (thread-local storage included); writing,
    // cloning and freeing must fit there with room to spare at the nesting limit: twice as deep must fit.
    const size_t stack = 512u << 10;
    for (char kind : {'{', '[', 'm'}) {
        DeepJob job;
        job.value = nested_value(2 * JSONREADER_MAXDEPTH, kind);
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        ASSERT_EQ(pthread_attr_setstacksize(&attr, stack), 0);
        pthread_t t;
        ASSERT_EQ(pthread_create(&t, &attr, write_clone_free, &job), 0);
        pthread_join(t, nullptr);
        pthread_attr_destroy(&attr);
        EXPECT_FALSE(job.written.empty()) << kind;
        EXPECT_EQ(job.cloned, job.written) << kind;
    }
}

} // namespace