// The tokeniser: both rule sets over tables of texts, and the token bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/symbols/atom.h"
#include "kernel/text/readatom.h"
#include "kernel/symbols/symbol.h"

namespace {

// Reads every atom of text and renders each as code:text, e.g. "3:abc 1:5 10:;".
std::string tokens(const std::string &text, long flags = 0, bool old = false)
{
    // The readers are handed a caller-owned work buffer along with the text. Each test in this
    // file gives it READATOM_BUFSIZE bytes.
    std::vector<char> buf(READATOM_BUFSIZE);
    char *t = const_cast<char *>(text.data());
    t_ptr_int pos = 0;
    atom a;
    std::string out;
    // A nonzero return means one atom was read and pos moved past it, so the loop needs no step of
    // its own. The flags reach only the current rules; with old set they are dropped.
    while (old ? readatom_old(buf.data(), &t, &pos, (t_ptr_int)text.size(), &a)
               : readatom_new_flags(buf.data(), &t, &pos, (t_ptr_int)text.size(), &a, flags)) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(a.a_type) + ":" + atom_string(&a);
    }
    // Reading must stop at the very end of the text, even when nothing came out: three spaces, a
    // tab and a newline give no atoms, yet pos has to be 5.
    EXPECT_EQ(pos, (t_ptr_int)text.size());
    return out;
}

} // namespace

TEST(Readatom, CurrentRulesTable)
{
    // Flag 2 turns the semicolon into an ordinary character and flag 1 does so for the comma.
    // Quoting forces a symbol, so "12" in quotes has code 3 and bare 12 has code 1. Number forms
    // are narrow: 0x1A reads as 26, but 0x, -0x1, 1e5 and +1 stay symbols.
    const struct {
        const char *text;
        long flags;
        const char *atoms;
    } cases[] = {
        {"a b;c", 0, "3:a 3:b 10:; 3:c"},
        {"a b;c", 2, "3:a 3:b;c"},
        {"route 1,2", 0, "3:route 1:1 11:, 1:2"},
        {"route 1,2", 1, "3:route 3:1,2"},
        {"\"12\" 12", 0, "3:12 1:12"},
        {"\"\"", 0, "3:"},
        {"a\\ b \\\"q", 0, "3:a b 3:\"q"},
        {"-5 - -.5 1..2 0x1A 0x 1e5 1. .5 +1 -0x1", 0,
         "1:-5 3:- 2:-0.50 3:1..2 1:26 3:0x 3:1e5 2:1.00 2:0.50 3:+1 3:-0x1"},
        {"$1 $0 $ $a $1abc $12 $10", 0, "12:$1 12:$0 3:$ 3:$a 13:$1abc 3:$12 13:$10"},
        {"   \t\n", 0, ""},
        {"\"a;b, c\"x", 0, "3:a;b, cx"},
        {"abc\\", 0, "3:abc"},
        {"\"open quote", 0, "3:open quote"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokens(c.text, c.flags), c.atoms) << c.text;
}

TEST(Readatom, OldRulesTable)
{
    // Here quotes stay part of the symbol unless a space stands between them, and they don't
    // protect a semicolon. In the last row the symbol is x followed by a space, hence two spaces
    // before 10.
    const struct {
        const char *text;
        const char *atoms;
    } cases[] = {
        {"\"abc\"", "3:\"abc\""},
        {"\"a b\"", "3:a b"},
        {"\"a;b\"", "3:a 10:; 3:b"},
        {"a;b,c", "3:a 10:; 3:b 11:, 3:c"},
        {"\"12\"", "3:\"12\""},
        {"12 x", "1:12 3:x"},
        {"x\";", "3:x  10:;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokens(c.text, 3, true), c.atoms) << c.text;
}

TEST(Readatom, SwitchSelectsTheRulesAndReturnsThePreviousState)
{
    std::string text = "\"abc\"";
    std::vector<char> buf(READATOM_BUFSIZE);
    char *t = text.data();
    atom a;
    // The switch is global, so it must be back at 0 before the test ends;
    // LongTokensAreSplitAtTheBound calls the same readatom.
    EXPECT_EQ(cmdlex_setoldreadatom(1), 0);
    t_ptr_int pos = 0;
    ASSERT_EQ(readatom(buf.data(), &t, &pos, (t_ptr_int)text.size(), &a), 1);
    EXPECT_STREQ(a.a_w.w_sym->s_name, "\"abc\"");
    EXPECT_EQ(cmdlex_setoldreadatom(0), 1);
    pos = 0;
    ASSERT_EQ(readatom(buf.data(), &t, &pos, (t_ptr_int)text.size(), &a), 1);
    EXPECT_STREQ(a.a_w.w_sym->s_name, "abc");
}

TEST(Readatom, LongTokensAreSplitAtTheBound)
{
    // The second read must take the whole rest, which holds only while READATOM_TOKEN_MAX is at
    // least 20000 and below 40000.
    std::string text(40000, 'w');
    std::vector<char> buf(READATOM_BUFSIZE);
    char *t = text.data();
    t_ptr_int pos = 0;
    atom a;
    ASSERT_EQ(readatom(buf.data(), &t, &pos, (t_ptr_int)text.size(), &a), 1);
    EXPECT_EQ(std::strlen(a.a_w.w_sym->s_name), (size_t)READATOM_TOKEN_MAX);
    ASSERT_EQ(readatom(buf.data(), &t, &pos, (t_ptr_int)text.size(), &a), 1);
    EXPECT_EQ(std::strlen(a.a_w.w_sym->s_name), 40000u - READATOM_TOKEN_MAX);
    EXPECT_EQ(readatom(buf.data(), &t, &pos, (t_ptr_int)text.size(), &a), 0);
}

TEST(Readatom, LengthBoundsTheReadWithoutATerminator)
{
    char text[3] = {'4', '2', '7'}; // no terminating zero; only two bytes belong to the text
    char *t = text;
    std::vector<char> buf(READATOM_BUFSIZE);
    t_ptr_int pos = 0;
    atom a;
    // Reading past the given length of 2 would yield 427.
    ASSERT_EQ(readatom(buf.data(), &t, &pos, 2, &a), 1);
    EXPECT_EQ(a.a_w.w_long, 42);
}
