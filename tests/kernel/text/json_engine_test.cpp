// The JSON automaton and the writer's text rules, driven through a small tree sink that counts live values.
#include <gtest/gtest.h>

#include "kernel/text/json_engine.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Feeds JSON texts to the parser and compares the tree it builds, then checks the text the
// writer's formatting calls produce. parse() hands the text to plix_json::parse with kSink, whose
// callbacks build Node objects, and returns the result code, the value and the error description
// together. A successful parse gives the test the root, which it must pass to free_atom; a failed
// one leaves the test nothing to free. The builders and node_free share the g_live counter, which
// the fixture expects back at zero after each parser test. The writer tests at the end use no
// nodes and no fixture.
struct Node {
    enum Kind { Dict, Array, Str } kind;
    explicit Node(Kind k) : kind(k) {}
    // Slot count the parser asked for when it created the dictionary; t_dict turns a request of 0
    // into 59, so 59 in a test means the default size.
    long slots = 0;
    std::vector<std::pair<symbol *, atom>> members; // insertion order, replaced in place
    std::vector<atom> items;
    std::string text;
};

long g_live = 0;

void free_atom(const atom &a);

// Frees a node and everything below it by recursing through free_atom. The children go first
// because the vectors that list them die with the node. It takes void * because it is also the
// sink's free callback.
void node_free(void *p)
{
    auto *n = static_cast<Node *>(p);
    for (auto &m : n->members)
        free_atom(m.second);
    for (auto &a : n->items)
        free_atom(a);
    delete n;
    g_live--;
}

// Numbers, symbols and nulls own nothing here, so any atom may be passed; just a non-null object
// is followed into node_free.
void free_atom(const atom &a)
{
    if (a.a_type == A_OBJ && a.a_w.w_obj)
        node_free(a.a_w.w_obj);
}

void *t_dict(long slots)
{
    g_live++;
    auto *n = new Node(Node::Dict);
    n->slots = slots ? slots : 59;
    return n;
}

// Takes over the value in v. Keys are compared by pointer, which works because equal names give
// the same symbol. A repeated key keeps its position, and its old value must be freed before it is
// overwritten or its node would stay counted in g_live.
t_plixerr t_store(void *d, symbol *key, atom *v)
{
    auto *n = static_cast<Node *>(d);
    for (auto &m : n->members)
        if (m.first == key) {
            free_atom(m.second);
            m.second = *v;
            return 0;
        }
    n->members.emplace_back(key, *v);
    return 0;
}

void *t_array(long count, atom *atoms)
{
    g_live++;
    auto *n = new Node(Node::Array);
    // Copies the atoms but not the nodes they point to, so from here the array owns those nodes. A
    // count of 0 gives an empty array.
    n->items.assign(atoms, atoms + count);
    return n;
}

void *t_string_node(const char *s)
{
    g_live++;
    auto *n = new Node(Node::Str);
    n->text = s;
    return n;
}

// The callbacks are matched to the fields of Sink by position, so their order must follow its
// declaration.
const plix_json::Sink kSink = {t_dict, t_store, t_array, t_string_node, node_free};

// Gives nullptr for a number, symbol or null atom; tests that dereference the result directly rely
// on the value being an object.
Node *node(const atom &a) { return a.a_type == A_OBJ ? static_cast<Node *>((void *)a.a_w.w_obj) : nullptr; }

struct Parsed {
    long result;
    atom value;
    std::string error;
};

// Runs one complete parse with a fresh state. The length is passed explicitly, so a zero byte
// inside the text reaches the parser.
Parsed parse(const std::string &text)
{
    plix_json::ParseState ps;
    Parsed p;
    p.value.a_type = A_NOTHING;
    p.value.a_w.w_long = 12345; // what the caller set: must survive a failure
    p.result = plix_json::parse(ps, kSink, text.data(), (long)text.size(), &p.value);
    char buf[plix_json::ERRORSTRING_SIZE];
    // The description is built from the parse state as well as the text, so it is taken before the
    // state is released.
    plix_json::errorstring(ps, text.c_str(), buf, sizeof buf);
    p.error = buf;
    // Tests of failing texts free nothing themselves, so the live count ends at zero only if
    // half-built values are gone once this returns.
    plix_json::release(ps, kSink);
    return p;
}

class JsonEngine : public ::testing::Test {
protected:
    // Starting from zero keeps a leak in one test from failing the next.
    void SetUp() override { g_live = 0; }
    void TearDown() override { EXPECT_EQ(g_live, 0) << "values leaked or freed twice"; }
};

TEST_F(JsonEngine, ContainersNestAsValues)
{
    Parsed p = parse("{ \"a\" : {}, \"b\" : [], \"c\" : [[1, 2], [3]] }");
    ASSERT_EQ(p.result, 0) << p.error;
    Node *d = node(p.value);
    ASSERT_TRUE(d && d->kind == Node::Dict);
    ASSERT_EQ(d->members.size(), 3u);
    EXPECT_EQ(d->members[0].first, gensym("a"));
    EXPECT_EQ(node(d->members[0].second)->kind, Node::Dict);
    EXPECT_TRUE(node(d->members[0].second)->members.empty());
    EXPECT_TRUE(node(d->members[1].second)->items.empty());
    Node *c = node(d->members[2].second);
    ASSERT_EQ(c->items.size(), 2u);
    EXPECT_EQ(node(c->items[0])->items.size(), 2u);
    EXPECT_EQ(node(c->items[1])->items[0].a_w.w_long, 3);
    free_atom(p.value);
}

TEST_F(JsonEngine, LiteralsAndNumbers)
{
    Parsed p = parse("{\"a\":true,\"b\":false,\"c\":null,\"d\":-12,\"e\":2.5e2,\"f\":1.,\"g\":0}");
    ASSERT_EQ(p.result, 0) << p.error;
    Node *d = node(p.value);
    ASSERT_EQ(d->members.size(), 7u);
    // Members keep the order of the text, so index 0 is "a" and index 6 is "g".
    auto v = [&](int i) { return d->members[i].second; };
    EXPECT_EQ(v(0).a_type, A_LONG);
    EXPECT_EQ(v(0).a_w.w_long, 1);
    EXPECT_EQ(v(1).a_w.w_long, 0);
    EXPECT_EQ(v(2).a_type, A_NOTHING);
    EXPECT_EQ(v(3).a_w.w_long, -12);
    EXPECT_EQ(v(4).a_type, A_FLOAT);
    EXPECT_DOUBLE_EQ(v(4).a_w.w_float, 250.0);
    EXPECT_EQ(v(5).a_type, A_FLOAT);
    EXPECT_DOUBLE_EQ(v(5).a_w.w_float, 1.0);
    EXPECT_EQ(v(6).a_type, A_LONG);
    free_atom(p.value);
}

TEST_F(JsonEngine, DecimalsReadExactlyAsAFullConversionReadsThem)
{
    // Tricky fixed cases, then many random decimals of 1 to 17 digits with the point anywhere: every value
    // must be the bit pattern strtod gives for the same text.
    std::vector<std::string> texts = {"0.1", "-0.0", "0.0", "1.", "-1.", "0.000000000000001", "999999999999999.",
                                      "99999999999999.9", "9007199254740993.0", "33.333333333333336", "1.125",
                                      "0.30000000000000004", "123456789012345.6", "-2.5e2", "1.7976931348623157e308",
                                      "4.9e-324", "1e400", "1e-400", "0.1e1", "100000000000000000000000.0"};
    // A fixed seed gives the same texts on every run. It must not be zero, because the shifts and
    // xors below would then yield zero forever.
    uint64_t seed = 88172645463325252ull;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; i++) {
        int digits = 1 + (int)(next() % 17);
        std::string t = next() % 4 ? "" : "-";
        std::string ds;
        for (int k = 0; k < digits; k++)
            ds += (char)('0' + next() % 10);
        // For example "007" becomes "7", while "000" stops at "0" because one digit must remain.
        while (ds.size() > 1 && ds[0] == '0') // a leading zero takes only a point after it
            ds.erase(0, 1);
        // The point falls after at least one digit and may come after the last, giving texts such
        // as "123." with nothing behind it.
        size_t point = 1 + next() % ds.size();
        t += ds.substr(0, point) + "." + ds.substr(point);
        texts.push_back(t);
        // The same digits are also tried as a pure fraction: "1234" with the point at 2 gives
        // "12.34" and then "0.1234". With the point at 1 this second text is left out.
        if (point > 1)
            texts.push_back((t[0] == '-' ? "-0." : "0.") + ds);
    }
    std::string doc = "[";
    for (size_t i = 0; i < texts.size(); i++)
        doc += (i ? "," : "") + texts[i];
    doc += "]";
    Parsed p = parse(doc);
    ASSERT_EQ(p.result, 0) << p.error;
    Node *a = node(p.value);
    ASSERT_EQ(a->items.size(), texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        ASSERT_EQ(a->items[i].a_type, A_FLOAT) << texts[i];
        double want = std::strtod(texts[i].c_str(), nullptr);
        double got = a->items[i].a_w.w_float;
        // Comparing bytes also tells -0.0 from 0.0, which == would treat as equal. Values out of
        // range must match too: 1e400 reads as infinity and 1e-400 as zero.
        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << texts[i] << " read as " << got;
    }
    free_atom(p.value);
}

TEST_F(JsonEngine, IntegersBeyond64BitsKeepTheirMagnitude)
{
    Parsed p = parse("[123456789012345678901234567890]");
    ASSERT_EQ(p.result, 0);
    atom a = node(p.value)->items[0];
    EXPECT_EQ(a.a_type, A_FLOAT);
    EXPECT_DOUBLE_EQ(a.a_w.w_float, 1.2345678901234568e29);
    free_atom(p.value);
}

TEST_F(JsonEngine, SpecialStrings)
{
    struct Case {
        const char *json;
        short type;
        const char *text; // string text or symbol name
        long n;
    } cases[] = {
        {"[\";\"]", A_SEMI, nullptr, 0},
        {"[\",\"]", A_COMMA, nullptr, 0},
        {"[\"\\u003b\"]", A_OBJ, ";", 0},
        {"[\"$2\"]", A_DOLLAR, nullptr, 2},
        {"[\"$2x\"]", A_DOLLSYM, "2x", 0},
        {"[\"$22\"]", A_OBJ, "$22", 0},
        {"[\"$0\"]", A_OBJ, "$0", 0},
        {"[\"caf\\u00e9\"]", A_OBJ, "caf\xC3\xA9", 0},
        {"[\"\\u20ac\"]", A_OBJ, "\xE2\x82\xAC", 0},
        {"[\"\\ud83d\\ude00\"]", A_OBJ, "\xF0\x9F\x98\x80", 0},
        {"[\"\\ud83dx\"]", A_OBJ, "\xEF\xBF\xBDx", 0},
        {"[\"\\ude00\"]", A_OBJ, "\xEF\xBF\xBD", 0},
        {"[\"a\\tb\\\"c\\\\d\\/\"]", A_OBJ, "a\tb\"c\\d/", 0},
        {"[\"a\x01z\"]", A_OBJ, "az", 0},
        {"[\"\xC2\xA0\"]", A_OBJ, "\xC2\xA0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        Parsed p = parse(c.json);
        ASSERT_EQ(p.result, 0) << p.error;
        atom a = node(p.value)->items.at(0);
        EXPECT_EQ(a.a_type, c.type);
        if (c.type == A_OBJ) {
            EXPECT_EQ(node(a)->text, c.text);
        } else if (c.type == A_DOLLSYM) {
            EXPECT_STREQ(a.a_w.w_sym->s_name, c.text);
        } else if (c.type == A_DOLLAR) {
            EXPECT_EQ(a.a_w.w_long, c.n);
        }
        free_atom(p.value);
    }
}

TEST_F(JsonEngine, SyntaxErrorsAreDescribed)
{
    struct Case {
        const char *json;
        const char *error; // whole description, or a prefix when it ends in '*'
    } cases[] = {
        {"{\"a\" 1}", "':' character expected after key: line=1, char=7, text='...{\"a\" 1'"},
        {"[01]", "parsing number*"},
        {"[0e5]", "parsing number*"},
        {"[\"a\tb\"]", "parsing string, possible missing quote*"},
        {"{\"a\":1}{}", "',' or ']' or '}' character expected*"},
        {"{\"a\":1,}", "key expected, possible extra comma or missing '}'*"},
        {"[1,]", "value expected in array, possible extra comma or missing ']'*"},
        {"{\"k\":}", "value expected for key 'k'*"},
        {"{\"k\":1 2}", "',' or '}' character expected after value for key 'k'*"},
        {"[1 2]", "',' or ']' character expected in array*"},
        {"[tru]", "parsing boolean*"},
        {"[nul ]", "parsing null*"},
        {"\"top\"", "parsing object, possible missing initial '{' character*"},
        {"[1}", "parsing number*"},
        {"[1 }", "',' or ']' character expected in array*"},
        {"[\"\\x\"]", "parsing string, possible missing quote*"},
        {"[\"\\u12g4\"]", "parsing unicode escape*"},
        {"{\n\"a\" :\n\n 1 2}", "',' or '}' character expected after value for key 'a': line=4, char=5*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        Parsed p = parse(c.json);
        EXPECT_NE(p.result, 0);
        EXPECT_EQ(p.value.a_w.w_long, 12345) << "a failed parse must leave the out atom alone";
        std::string want = c.error;
        // With a trailing '*' just the part before it is compared, so such rows don't pin the
        // position and text excerpt that follow.
        if (!want.empty() && want.back() == '*') {
            EXPECT_EQ(p.error.substr(0, want.size() - 1), want.substr(0, want.size() - 1)) << p.error;
        } else {
            EXPECT_EQ(p.error, want);
        }
    }
}

TEST_F(JsonEngine, TextThatStopsEarlyIsAnErrorNotAnEmptySuccess)
{
    const char *cases[] = {"", "   ", "{", "[", "{\"a\":1", "{\"a\":1 ", "[1,", "{\"a\":\"unfinished", "[tr",
                           "{\"a\":{}", "[\"\\u12", "{\"a\":[1, 2]"};
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        Parsed p = parse(c);
        EXPECT_NE(p.result, 0);
        EXPECT_EQ(p.value.a_w.w_long, 12345);
        EXPECT_NE(p.error, "error: none");
    }
    // The digit 1 could still be continued, so the text ends while the parser is inside a number,
    // and the description says so.
    Parsed p = parse("{\"a\":1");
    EXPECT_EQ(p.error.rfind("text truncated, parsing number", 0), 0u) << p.error;
}

TEST_F(JsonEngine, ZeroByteEndsTheText)
{
    // The explicit length of 11 keeps the zero byte and the seven letters after it; built from the
    // literal alone, the string would stop after "[1]".
    std::string s("[1]\0garbage", 11);
    Parsed p = parse(s);
    ASSERT_EQ(p.result, 0) << p.error;
    free_atom(p.value);
}

TEST_F(JsonEngine, DuplicateKeyKeepsFirstPlaceAndLaterValue)
{
    Parsed p = parse("{\"a\":1,\"b\":2,\"a\":\"x\"}");
    ASSERT_EQ(p.result, 0);
    Node *d = node(p.value);
    ASSERT_EQ(d->members.size(), 2u);
    EXPECT_EQ(d->members[0].first, gensym("a"));
    EXPECT_EQ(node(d->members[0].second)->text, "x");
    free_atom(p.value);
}

TEST_F(JsonEngine, LargeTextsSizeTheirDictionaries)
{
    std::string s = "{";
    for (int i = 0; i < 12000; i++)
        s += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    s += "\"inner\":{\"x\":1}, \"pad\":\"";
    // Padding brings the text to 300000 bytes, because the parser asks for larger dictionaries in
    // large texts only; the small text below has 600 keys and still gets the default.
    while (s.size() < 300000)
        s += "padding ";
    s += "\"}";
    Parsed p = parse(s);
    ASSERT_EQ(p.result, 0) << p.error;
    Node *d = node(p.value);
    EXPECT_EQ(d->slots, 557);
    // key0 to key11999 fill positions 0 to 11999, so "inner" is at 12000. Its single key leaves it
    // at the default size even in a large text.
    EXPECT_EQ(node(d->members[12000].second)->slots, 59);
    free_atom(p.value);

    // a small text keeps the default size whatever its key count
    std::string small = "{";
    for (int i = 0; i < 600; i++)
        small += "\"k" + std::to_string(i) + "\":1,";
    // Overwrites the comma after the last member, since a trailing comma is a syntax error.
    small.back() = '}';
    p = parse(small);
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(node(p.value)->slots, 59);
    free_atom(p.value);
}

TEST_F(JsonEngine, DeepNestingStopsSizingAfterTheDictionaryThatMeetsIt)
{
    // top: 600 keys, holding a chain 11 deep, then a dictionary of 600 keys
    std::string chain;
    for (int i = 0; i < 11; i++)
        chain += "{\"d\":";
    chain += "1";
    for (int i = 0; i < 11; i++)
        chain += "}";
    std::string many;
    for (int i = 0; i < 600; i++)
        many += "\"m" + std::to_string(i) + "\":1,";
    many.pop_back();
    std::string s = "{" + many + ",\"chain\":" + chain + ",\"later\":{" + many + "},\"pad\":\"";
    while (s.size() < 260000)
        s += "pppppppp";
    s += "\"}";
    Parsed p = parse(s);
    ASSERT_EQ(p.result, 0) << p.error;
    Node *d = node(p.value);
    EXPECT_EQ(d->slots, 113);                            // sized: its own scan met the depth limit
    // The 600 "m" keys take positions 0 to 599 and "chain" takes 600, which puts "later" at 601.
    EXPECT_EQ(node(d->members[601].second)->slots, 59); // sizing given up
    free_atom(p.value);
}

TEST_F(JsonEngine, AControlByteInsideAUnicodeEscapeIsAnError)
{
    // Control bytes between values are skipped, but inside \u.... they would be read as hex digits.
    for (const char *json : {"[\"\\ud\x14" "de00\"]", "[\"\\u\x01" "0041\"]", "[\"\\u004\x1f" "1\"]"}) {
        Parsed p = parse(json);
        EXPECT_NE(p.result, 0) << json;
        EXPECT_EQ(p.error.rfind("parsing unicode escape", 0), 0u) << p.error;
    }
}

TEST_F(JsonEngine, PendingKeyNamesTheLastCompletedKey)
{
    Parsed p = parse("{\"first\":1,\"second\":}");
    EXPECT_NE(p.result, 0);
    EXPECT_EQ(p.error.rfind("value expected for key 'second'", 0), 0u) << p.error;
}

// ---- writer text ----

std::string fmt(double v)
{
    char buf[plix_json::FLOATBUF];
    plix_json::format_float(buf, v);
    return buf;
}

TEST(JsonWriterText, FloatsAsFixedPointWithTrailingZerosCut)
{
    // Values are rounded to 15 decimals and at least one decimal stays, so 1e-20 becomes "0.0" and
    // 123.456 shows its binary error in the last place. 9007199254740993 has no exact double and
    // is already ...992 before formatting.
    struct {
        double v;
        const char *s;
    } cases[] = {
        {3.0, "3.0"},      {0.1, "0.1"},         {1e-20, "0.0"},    {1.0, "1.0"},
        {0.25, "0.25"},    {-2.5, "-2.5"},       {-0.0, "-0.0"},    {0.0, "0.0"},
        {123.456, "123.456000000000003"}, {1.0 / 3, "0.333333333333333"}, {2.0 / 3, "0.666666666666667"},
        {1e15, "1000000000000000.0"}, {1e-15, "0.000000000000001"}, {9007199254740993.0, "9007199254740992.0"},
    };
    for (auto &c : cases)
        EXPECT_EQ(fmt(c.v), c.s) << c.v;
    // the largest magnitudes still fit, in full fixed form
    std::string big = fmt(1e300);
    // 1e300 has 301 digits before the point, plus ".0". The most negative double below has a sign,
    // 309 digits and ".0", 312 characters in all.
    EXPECT_EQ(big.size(), 303u);
    EXPECT_EQ(big.substr(0, 2), "10");
    EXPECT_EQ(big.substr(big.size() - 2), ".0");
    EXPECT_EQ(fmt(-1.7976931348623157e308).size(), 312u);
}

TEST(JsonWriterText, OutputRules)
{
    plix_json::Output o;
    ASSERT_TRUE(plix_json::out_init(o));
    bool oor = false;
    plix_json::out_string(o, "tab\there \"q\" back\\slash\nline\rcr\bbs/\x01");
    plix_json::out_append(o, " ", 1);
    // A null string is written as an empty pair of quotes.
    plix_json::out_string(o, nullptr);
    plix_json::out_append(o, " ", 1);
    // Written as a subtraction because 9223372036854775808 doesn't fit in a long long literal.
    plix_json::out_long(o, -9223372036854775807LL - 1);
    plix_json::out_append(o, " ", 1);
    // Infinity has no JSON form: "0." is written in its place and the flag reports it.
    plix_json::out_float(o, 1.0 / 0.0, &oor);
    EXPECT_TRUE(oor);
    // A control byte without a letter escape is written as \u00XX: raw, it would not be JSON.
    EXPECT_STREQ(o.data, "\"tab\\there \\\"q\\\" back\\\\slash\\nline\\rcr\\bbs/\\u0001\" \"\" -9223372036854775808 0.");
    // The length leaves out the terminating zero byte, and the data is zero-terminated after each
    // append.
    EXPECT_EQ((long)strlen(o.data), o.length);
    // Setting the length back to zero reuses the buffer, so the next check counts the indentation
    // alone: 600 levels are asked for and 511 bytes are written.
    o.length = 0;
    plix_json::out_indent(o, 600);
    EXPECT_EQ(o.length, 511);
    plix_json::out_free(o);
}

} // namespace
