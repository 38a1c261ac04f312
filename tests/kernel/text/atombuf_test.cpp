// Atom buffers and the text form of atoms: writing, reading back, escaping, quoting, "$" forms, float
// text, editing and evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/atombuf.h"
#include "kernel/objects/object.h"
#include "kernel/text/readatom.h"
#include "kernel/recorder_helper.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objcore_helper.h"

namespace {

// Sends atoms through a buffer to text. The handle starts empty, so the writer has to grow it, and
// its final size must equal the reported length: no terminator or spare room is counted.
std::string to_text(const std::vector<atom> &av, long flags = 0)
{
    t_atombuf *b = atombuf_new(long(av.size()), av.data());
    t_handle h = sysmem_newhandle(0);
    long size = -1;
    EXPECT_EQ(atombuf_totext_flags(b, h, &size, flags), 0);
    EXPECT_EQ(long(sysmem_handlesize(h)), size);
    // Built from pointer and length, since the text carries no promise of a terminator.
    std::string s(*h, size_t(size));
    sysmem_freehandle(h);
    atombuf_free(b);
    return s;
}

// Parses text into atoms. The handle has exactly the size of the text and no zero after it, so the
// reader has to go by the length it is given.
std::vector<atom> from_text(const std::string &text, long flags = 0)
{
    t_handle h = sysmem_newhandle(text.size());
    if (!text.empty())
        std::memcpy(*h, text.data(), text.size());
    t_atombuf *b = nullptr;
    atombuf_text_flags(&b, h, long(text.size()), flags);
    // Released before the atoms are looked at, so they must not point into the text.
    sysmem_freehandle(h);
    EXPECT_NE(b, nullptr);
    // The atoms are copied out because a_argv goes with the buffer. Symbols in them stay usable,
    // as they belong to the symbol table.
    std::vector<atom> out(b->a_argv, b->a_argv + b->a_argc);
    atombuf_free(b);
    return out;
}

// Types must match first, so a float 3. that came back as the long 3 counts as different.
bool same(const atom &a, const atom &b)
{
    if (a.a_type != b.a_type)
        return false;
    switch (a.a_type) {
    case A_FLOAT: return a.a_w.w_float == b.a_w.w_float;
    // Semicolons and commas carry no value, so whatever their data word holds is ignored.
    case A_SEMI:
    case A_COMMA: return true;
    // Covers longs, dollar numbers and symbols. For symbols the data word is the pointer, and
    // equal names share one symbol, so comparing the word compares the names.
    default: return a.a_w.w_long == b.a_w.w_long;
    }
}

} // namespace

TEST(Atombuf, TextFormOfMixedAtoms)
{
    // A comma or semicolon joins the atom before it without a space, and a semicolon is followed
    // by a carriage return where other atoms get a space.
    EXPECT_EQ(to_text({S("a"), L(1), F(2.5), T(A_COMMA), S("b"), T(A_SEMI), S("c")}), "a 1 2.5, b;\rc");
    EXPECT_EQ(to_text({}), "");
    EXPECT_EQ(to_text({T(A_DOLLAR, 3), DS("1-freq"), L(-7)}), "$3 $1-freq -7");
    // The lowest value is written as a subtraction because 9223372036854775808 does not fit a long
    // long, so the plain literal with a minus sign would not do.
    EXPECT_EQ(to_text({L(0), L(-9223372036854775807LL - 1), L(9223372036854775807LL), L(10), L(-1)}),
              "0 -9223372036854775808 9223372036854775807 10 -1");
}

TEST(Atombuf, SymbolsAreEscapedAndQuoted)
{
    // Quotes go round a symbol that would read back as a number, is empty, or holds a space or
    // tab. Without quotes, a separator or a "$" before a digit gets a backslash, unless a flag
    // makes that separator ordinary. "1e5" stays bare because the reader has no exponent form and
    // takes it for a word.
    const struct {
        const char *sym;
        long flags;
        const char *text;
    } cases[] = {
        {"12", 0, "\"12\""},
        {"-3.5", 0, "\"-3.5\""},
        {"1.2.3", 0, "1.2.3"},
        {"-", 0, "-"},
        {"1e5", 0, "1e5"},
        {"0x1f", 0, "\"0x1f\""},        // reads back as a number unless quoted
        {"a b", 0, "\"a b\""},
        {"a;b", 0, "a\\;b"},
        {"a;b", ATOMBUF_SEMI_ORDINARY, "a;b"},
        {"a,b", ATOMBUF_COMMA_ORDINARY, "a,b"},
        {"a;b c", 0, "\"a;b c\""},      // inside quotes the semicolon needs no backslash
        {"$1", 0, "\\$1"},
        {"$0", 0, "\\$0"},
        {"say \"hi\"", 0, "\"say \\\"hi\\\"\""},
        {"back\\slash", 0, "back\\\\slash"},
        {"", 0, "\"\""},
        {"tab\there", 0, "\"tab\there\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(to_text({S(c.sym)}, c.flags), c.text) << c.sym;
}

TEST(Atombuf, TrickyAtomsRoundTripThroughText)
{
    // The floats are exact in binary and need at most three decimals, so they survive the text
    // without rounding and can be compared with ==.
    std::vector<atom> cases = {
        S("plain"), S("12"), S("-3.5"), S("0x1f"), S("1e5"), S("-"), S("."), S("a b"), S("a;b"),
        S("a,b"), S(";"), S(","), S("a;b c"), S("$1"), S("$0"), S("$9x"), S("$1;x"), S("$1 \"q\""),
        S("$12"), S("$"), S("$a"), S("say \"hi\""), S("back\\slash"), S("end\\"), S(""), S("#1"),
        S("tab\there"), S("line\nbreak"), S("\"quoted\""), S("caf\xc3\xa9"),
        L(0), L(-5), L(9223372036854775807LL), L(-9223372036854775807LL - 1), L(255),
        F(2.5), F(-2.5), F(0.5), F(3.0), F(-0.25), F(1e20), F(123456.125),
        T(A_SEMI), T(A_COMMA), T(A_DOLLAR, 1), T(A_DOLLAR, 9), T(A_DOLLAR, 0), DS("1-freq"), DS("0x"),
    };
    for (const atom &a : cases) {
        // The neighbours show damage that a lone atom would hide: a lost quote or backslash could
        // split the atom, which changes the count, or swallow "tail".
        std::vector<atom> in = {S("head"), a, S("tail")};
        std::string text = to_text(in);
        std::vector<atom> out = from_text(text);
        ASSERT_EQ(out.size(), in.size()) << coded(a) << " written as [" << text << "]";
        for (size_t i = 0; i < in.size(); i++)
            EXPECT_TRUE(same(in[i], out[i])) << coded(in[i]) << " came back as " << coded(out[i]) << " from ["
                                             << text << "]";
    }
}

// The writer's quoting follows the tokeniser's number test exactly: every short text over the characters
// numbers are made of is tried as a symbol and, when it reads as a number, as that number.
TEST(Atombuf, QuotingFollowsTheTokenisersNumberTest)
{
    // Eleven characters in lengths 1 to 4 give 11 + 121 + 1331 + 14641 = 16104 texts. No space,
    // separator, quote or "$" is among them, so each text must parse to a single atom.
    const std::string alphabet = "-.019xaAfe+";
    std::vector<std::string> texts;
    std::vector<std::string> level = {""};
    // Each round adds one character to all the texts of the previous length, starting from the
    // empty one, which itself never enters texts.
    for (int length = 1; length <= 4; length++) {
        std::vector<std::string> next;
        for (const std::string &t : level)
            for (char c : alphabet)
                next.push_back(t + c);
        texts.insert(texts.end(), next.begin(), next.end());
        level = next;
    }
    long numbers = 0, unquoted = 0;
    for (const std::string &t : texts) {
        std::vector<atom> read = from_text(t);
        ASSERT_EQ(read.size(), 1u) << "[" << t << "]";
        short kind = read[0].a_type;
        ASSERT_TRUE(kind == A_SYM || kind == A_LONG || kind == A_FLOAT) << "[" << t << "]";

        std::string written = to_text({S(t.c_str())});
        // The reader's own verdict is the measure here, not a second copy of the number rule in
        // the test. When it sees a number, the symbol must be quoted, and the number itself must
        // survive being written and read.
        if (kind != A_SYM) {
            numbers++;
            EXPECT_EQ(written, "\"" + t + "\"") << "the symbol [" << t << "] reads as a number unless quoted";
            std::string number_text = to_text({read[0]});
            std::vector<atom> back = from_text(number_text);
            ASSERT_EQ(back.size(), 1u) << number_text;
            EXPECT_TRUE(same(back[0], read[0])) << coded(read[0]) << " written as [" << number_text << "]";
        }
        // The opposite direction: text written bare must be a word to the reader, with its
        // spelling untouched.
        if (written == t) {
            unquoted++;
            EXPECT_EQ(kind, A_SYM) << "[" << t << "] left unquoted";
            EXPECT_STREQ(read[0].a_w.w_sym->s_name, t.c_str());
        }
        // Quoted or not, what was written as a symbol must come back as the same symbol.
        std::vector<atom> back = from_text(written);
        ASSERT_EQ(back.size(), 1u) << "[" << written << "]";
        EXPECT_EQ(back[0].a_type, A_SYM) << "[" << t << "] written as [" << written << "]";
        if (back[0].a_type == A_SYM) {
            EXPECT_STREQ(back[0].a_w.w_sym->s_name, t.c_str()) << "written as [" << written << "]";
        }
    }
    // The table reaches both sides of the rule.
    EXPECT_GT(numbers, 100);
    // Guards against a test that passes for nothing: if the reader took all the texts for words,
    // the number branch above would never run.
    EXPECT_GT(unquoted, 1000);
}

TEST(Atombuf, FloatText)
{
    // Trailing zeros go but the point stays, so 3.0 becomes "3." and still reads as a float. Near
    // misses are rounded, 2.299991 to 2.3, yet 1.299991 keeps its digits.
    const struct {
        double v;
        const char *text;
    } cases[] = {
        {2.5, "2.5"}, {3.0, "3."}, {0.5, "0.5"}, {2.299991, "2.3"}, {2.129851, "2.13"}, {2.100041, "2.1"},
        {5.999999, "6."}, {1.299991, "1.299991"}, {-5.999999, "-6."}, {-2.299991, "-2.3"}, {0.0, "0."},
        {100.0, "100."},
    };
    for (const auto &c : cases) {
        char buf[400];
        // "%f" writes six decimals and no exponent. The largest double takes 309 digits before the
        // point, 317 characters with sign, point and decimals, so 400 bytes hold any value.
        std::snprintf(buf, sizeof buf, "%f", c.v);
        eatzeros(buf, t_atom_long(std::trunc(c.v)));
        EXPECT_STREQ(buf, c.text) << c.v;
    }
}

TEST(Atombuf, MoreThan4096AtomsKeepsEveryAtom)
{
    // The atom at index i is the number i, so a lost, doubled or moved atom shows as a wrong
    // value. Index 4096 is the first one past 4096 atoms.
    std::string text;
    for (int i = 0; i < 40000; i++)
        text += std::to_string(i) + " ";
    std::vector<atom> atoms = from_text(text);
    ASSERT_EQ(atoms.size(), 40000u);
    EXPECT_EQ(atoms[0].a_w.w_long, 0);
    EXPECT_EQ(atoms[4096].a_w.w_long, 4096);
    EXPECT_EQ(atoms[39999].a_w.w_long, 39999);
}

TEST(Atombuf, TextFlagsKeepSeparatorsInWords)
{
    // With the flag the semicolon is a letter like any other. Without it the same text would give
    // four atoms: a, b, the semicolon and c.
    std::vector<atom> atoms = from_text("a b;c", ATOMBUF_SEMI_ORDINARY);
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_STREQ(atoms[1].a_w.w_sym->s_name, "b;c");
}

TEST(Atombuf, SetConvertsDollarsSeparatorsAndEscapes)
{
    // The atoms are converted one for one, so the indexes below match this list. One digit after
    // "$" makes a dollar atom, or a dollar symbol if letters follow, while "$12" stays a word. A
    // leading separator makes the whole symbol that separator, and a backslash is removed while
    // keeping its character literal.
    std::vector<atom> in = {S("$1"), S("$2foo"), S("$12"), S(";abc"), S(",x"), S("a\\;b"), S("\\$1"), L(4)};
    t_atombuf *b = atombuf_new(long(in.size()), in.data());
    atombuf_set(b, 0, 0);
    EXPECT_EQ(b->a_argv[0].a_type, A_DOLLAR);
    EXPECT_EQ(b->a_argv[0].a_w.w_long, 1);
    EXPECT_EQ(b->a_argv[1].a_type, A_DOLLSYM);
    EXPECT_STREQ(b->a_argv[1].a_w.w_sym->s_name, "2foo");
    EXPECT_EQ(b->a_argv[2].a_type, A_SYM);
    EXPECT_STREQ(b->a_argv[2].a_w.w_sym->s_name, "$12");
    EXPECT_EQ(b->a_argv[3].a_type, A_SEMI);
    EXPECT_EQ(b->a_argv[4].a_type, A_COMMA);
    EXPECT_STREQ(b->a_argv[5].a_w.w_sym->s_name, "a;b");
    EXPECT_EQ(b->a_argv[6].a_type, A_SYM);
    EXPECT_STREQ(b->a_argv[6].a_w.w_sym->s_name, "$1");
    EXPECT_EQ(b->a_argv[7].a_w.w_long, 4);
    atombuf_free(b);
}

TEST(Atombuf, SaveThenSetGivesTheSameAtoms)
{
    std::vector<atom> in = {S("a;b"), S("$1"), T(A_DOLLAR, 2), DS("3x"), T(A_SEMI), T(A_COMMA), L(5), F(1.5)};
    t_atombuf *b = atombuf_new(long(in.size()), in.data());
    std::vector<atom> saved(in.size());
    // Saving turns special atoms into plain symbols, with a backslash where a literal character
    // could be mistaken for one. One atom goes out for each that comes in, so the array needs just
    // the same size.
    EXPECT_EQ(atombuf_save(b, saved.data(), long(saved.size())), long(in.size()));
    EXPECT_STREQ(saved[0].a_w.w_sym->s_name, "a\\;b");
    EXPECT_STREQ(saved[2].a_w.w_sym->s_name, "$2");
    EXPECT_STREQ(saved[4].a_w.w_sym->s_name, ";");
    t_atombuf *back = nullptr;
    // Starts from a null pointer, so the call has to create the buffer. It undoes the saving: "$2"
    // is a dollar atom again, while the escaped "$1" stays a symbol.
    atombuf_replace(&back, nullptr, long(saved.size()), saved.data());
    ASSERT_EQ(back->a_argc, t_atom_long(in.size()));
    for (size_t i = 0; i < in.size(); i++)
        EXPECT_TRUE(same(in[i], back->a_argv[i])) << i << ": " << coded(back->a_argv[i]);
    atombuf_free(b);
    atombuf_free(back);
}

TEST(Atombuf, EditingAndReading)
{
    // A negative count makes an empty buffer, for which atombuf_firstatom reports 1, meaning there
    // is no atom to give.
    t_atombuf *b = atombuf_new(-3, nullptr);
    EXPECT_EQ(atombuf_count(b), 0);
    atom a = L(99);
    EXPECT_EQ(atombuf_firstatom(b, &a), 1);
    std::vector<atom> tail = {S("x"), S("$1")};
    std::vector<atom> head = {S("p"), L(1)};
    // The buffer's address is passed because growing may replace it, so pointers taken earlier
    // must not be kept. After both calls it holds p, 1, x and the dollar atom.
    atombuf_append(&b, nullptr, long(tail.size()), tail.data());
    atombuf_prepend(&b, nullptr, long(head.size()), head.data());
    ASSERT_EQ(atombuf_count(b), 4);
    EXPECT_EQ(b->a_argv[3].a_type, A_DOLLAR);
    // The value is 1 for p 1 x $1 and 3 once a semicolon takes the place of x. A buffer with
    // nothing but a semicolon, at the end of this test, gives 0.
    EXPECT_EQ(atombuf_misc(b), 1);
    atom semi = T(A_SEMI);
    atombuf_subst(b, &semi, 2);
    atombuf_subst(b, &semi, 4); // outside: nothing
    EXPECT_EQ(atombuf_misc(b), 3);
    t_atom_long idx = 0;
    int n = 0;
    // The call returns 0 for each atom it hands out and moves idx on. At the end it returns 1 and
    // leaves the atom alone, which the 99 below shows.
    while (!atombuf_next(b, &idx, &a))
        n++;
    EXPECT_EQ(n, 4);
    a = L(99);
    EXPECT_EQ(atombuf_next(b, &idx, &a), 1);
    EXPECT_EQ(a.a_w.w_long, 99);
    atombuf_free(b);

    std::vector<atom> one = {T(A_SEMI)};
    b = atombuf_new(1, one.data());
    EXPECT_EQ(atombuf_misc(b), 0);
    atombuf_free(b);
}

TEST(Atombuf, EvalPassesArguments)
{
    recorder *r = recorder_new();
    std::vector<atom> av = {S("pair"), T(A_DOLLAR, 1), T(A_DOLLAR, 2)};
    t_atombuf *b = atombuf_new(3, av.data());
    std::vector<atom> args = {L(5), L(7)};
    // The dollar atoms are filled from the arguments, counted from 1, so the recorder gets the
    // message "pair" with 5 and 7. The result of the evaluation is what the receiver returned,
    // here the recorder itself.
    EXPECT_EQ(atombuf_eval(b, 2, args.data(), &r->ob), r);
    ASSERT_EQ(r->got->size(), 1u);
    EXPECT_EQ((*r->got)[0], "pair 5 7");
    atombuf_free(b);
    object_free(r);
}

TEST(Atombuf, GetHandleTakesTheLongsAfterTheSymbol)
{
    std::vector<atom> av = {S("table"), L(3), L(-4), S("x")};
    t_handle h = nullptr;
    long n = 0;
    // Must exist before the call, since it collects what is posted while it lives.
    PostCapture cap;
    // Reading starts after the matching symbol and stops at the first atom that is not a long. The
    // "x" is therefore reported as extra, yet the call succeeds with the two numbers before it.
    EXPECT_EQ(atombuf_gethandle(long(av.size()), av.data(), &h, &n, gensym("table")), 0);
    EXPECT_NE(cap.text().find("extra baggage after table"), std::string::npos);
    ASSERT_EQ(n, 2);
    t_atom_long v[2];
    // The handle holds bare t_atom_long values side by side, not atoms, so n counts numbers.
    std::memcpy(v, *h, sizeof v);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], -4);
    sysmem_freehandle(h);
    // The list starts with another symbol than the one asked for, so the call reports 1.
    EXPECT_EQ(atombuf_gethandle(long(av.size()), av.data(), &h, &n, gensym("other")), 1);
}

TEST(Atombuf, ReadToHandleReadsTextAndReportsMissingFiles)
{
    // An array and not a pointer to a literal, because mkdtemp writes the unique name over the
    // X's. A directory per run keeps parallel runs apart.
    char dir[] = "/tmp/plix_atombuf_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/words.txt";
    FILE *f = std::fopen(file.c_str(), "w");
    std::fputs("alpha 1;\n", f);
    std::fclose(f);
    t_handle h = nullptr;
    long size = 0;
    EXPECT_EQ(readtohandle(file.c_str(), 0, &h, &size), 0);
    // The text comes back as it is in the file, newline included, and size counts its nine bytes.
    EXPECT_EQ(std::string(*h, size_t(size)), "alpha 1;\n");
    sysmem_freehandle(h);
    // The same path now names nothing, so the second read has to fail, with 1 and a posted
    // message. The capture starts after the good read and holds just that failure.
    std::remove(file.c_str());
    PostCapture cap;
    EXPECT_EQ(readtohandle(file.c_str(), 0, &h, &size), 1);
    EXPECT_NE(cap.text().find("words.txt: can't open"), std::string::npos);
    // rmdir removes empty directories alone, so the file had to go first.
    rmdir(dir);
}
