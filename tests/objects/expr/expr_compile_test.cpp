// Compiling expression texts: a table of texts and what they give (the result, or the exact errors posted),
// covering the lexer's tokens and numbers, bracket matching, unary minus and the parser's diagnostics; then the
// printed token list after a parse error, and two threads compiling at once.
#include <gtest/gtest.h>

#include "expr_helper.h"
#include "objects/objects.h"

#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

// Feeds short texts to expr_run and compares the strings that come back with exact expectations. A
// text that compiles is evaluated too, so precedence and sign handling show in its result. The
// tests after the tables go further: one reads the printed lines that are not errors, and two call
// expr_new directly, one for the types it reports and one from two threads at once.
class ExprCompile : public ::testing::TestWithParam<ExprCase> {};

// An empty third column is a check too: the text must post no error line. Other printed lines are
// not compared.
TEST_P(ExprCompile, ResultAndErrors)
{
    const ExprCase &c = GetParam();
    const ExprOutcome o = expr_run(c.text);
    EXPECT_EQ(o.result, c.result) << c.text;
    EXPECT_EQ(o.errors, c.errors) << c.text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tokens, ExprCompile, ::testing::Values(
    ExprCase{"0x1F", "int 31", ""},
    ExprCase{"0XfF + 1", "int 256", ""},
    ExprCase{"1.5 + .5", "float 2.0", ""},
    ExprCase{"7.", "float 7.0", ""},
    ExprCase{"18446744073709551617", "int 1", ""},                 // accumulates in 64 bits and wraps
    ExprCase{"1e3", "nocompile", "expr: syntax error 1e3"},
    ExprCase{"1.5.2", "nocompile", "expr: syntax error 1.5.2"},
    ExprCase{"0x1.5", "nocompile", "expr: syntax error 0x1.5"},
    ExprCase{"$i1e + 2", "nocompile", "expr: syntax error 1e + 2 | syntax error $i1e + 2"},
    ExprCase{"$f1.5", "nocompile", "syntax error 1.5"},
    ExprCase{"$x1", "nocompile", "syntax error $x1"},
    ExprCase{"$i", "nocompile", "syntax error $i"},
    ExprCase{"$i0 + 1", "nocompile", "inlet out of range: 0 + 1"},
    ExprCase{"$i10", "nocompile", "inlet out of range: 10"},
    ExprCase{"$i1 + $f1", "nocompile", "inlets can only have one type: 1"},
    ExprCase{"$i1 + $I1", "int 0", ""},
    ExprCase{"1 = 2", "nocompile", " ="},
    ExprCase{"1 ; 2", "nocompile", "expr: ';' not implemented"},   // posted with a line end
    ExprCase{"1 @ 2", "nocompile", "syntax error @ 2"},
    ExprCase{"size(\"\")", "nocompile", "empty symbol: \"\")"},
    ExprCase{"size(\"", "nocompile", "empty symbol: \""},
    ExprCase{"size(\"3\")", "nocompile", "bad symbol name: 3\")"},
    ExprCase{"size(\"t)", "nocompile", "missing '\"'"},
    ExprCase{"1 != 2 && 3 >= 3 || 0", "int 1", ""},
    ExprCase{"(1 << 4) >> 2 <= 4", "int 1", ""},
    ExprCase{"6 & 3 | 8 ^ 1", "int 11", ""},
    ExprCase{"1 == 1 == 1", "int 1", ""}
));

// A minus directly after another has no operand, so - - 3 fails, while the parentheses in - (-3)
// make it 3. After a closing parenthesis the minus subtracts: (1) - 2 is -1. Function names are
// matched by case, so Min is unknown where min works.
INSTANTIATE_TEST_SUITE_P(Matching, ExprCompile, ::testing::Values(
    ExprCase{"(1 + 2", "nocompile", "open parenthesis not matched"},
    ExprCase{"t[1", "nocompile", "open bracket not matched"},
    ExprCase{"(1 + 2]", "nocompile", "parenthesis or brackets not matched"},
    ExprCase{"1 + 2)", "nocompile", "parenthesis or brackets not matched"},
    ExprCase{"nosuch(1)", "nocompile", "function nosuch not found"},
    ExprCase{"Min(1, 2)", "nocompile", "function Min not found"},
    ExprCase{"foo + 1", "nocompile", "bad string \"foo\""},
    ExprCase{"- - 3", "nocompile", "missing operand"},
    ExprCase{"- (-3)", "int 3", ""},
    ExprCase{"2 * -3", "int -6", ""},
    ExprCase{"(1) - 2", "int -1", ""},
    ExprCase{"min(1, -2)", "int -2", ""},
    ExprCase{"-(2 - 5)", "int 3", ""},
    ExprCase{"~5", "int -6", ""},
    ExprCase{"!0.", "int 1", ""}
));

// Operators of equal rank group from the left: 8 - 3 - 2 is 5 - 2, and 2 - 3 * 4 - 1 is 2 - 12 -
// 1. A comma in parentheses of its own is refused even within a call, as in min((1, 2), 3). Empty
// and blank texts fail without posting an error.
INSTANTIATE_TEST_SUITE_P(Parsing, ExprCompile, ::testing::Values(
    ExprCase{"+3", "nocompile", "not a uniary operator"},
    ExprCase{"1 2", "nocompile", "missing operation"},
    ExprCase{"3 -", "nocompile", "missing operand"},
    ExprCase{"! - 3", "nocompile", "missing operand"},
    ExprCase{"1 , 2", "nocompile", "illegal comma"},
    ExprCase{"min(, 2)", "nocompile", "illegal comma"},
    ExprCase{"min(1, )", "nocompile", "illegal comma"},
    ExprCase{"min((1, 2), 3)", "nocompile", "illegal comma"},
    ExprCase{"min(1)", "nocompile", "function \"min\" needs 2 arguments"},
    ExprCase{"sin(1, 2)", "nocompile", "function \"sin\" needs 1 arguments"},
    ExprCase{"sin()", "nocompile", "missing argument"},
    ExprCase{"()", "nocompile", "empty \"()\""},
    ExprCase{"1 + []", "nocompile", "empty \"[]\""},
    ExprCase{"\"a\" + 1", "nocompile", "symbols allowed for functions only"},
    ExprCase{"$s1 + 1", "nocompile", "tables need left bracket"},
    ExprCase{"min($s1, 2)", "nocompile", "tables need left bracket"},
    ExprCase{"$s1(2)", "nocompile", "missing operation"},
    ExprCase{"", "nocompile", ""},
    ExprCase{"   ", "nocompile", ""},
    ExprCase{"8 - 3 - 2", "int 3", ""},
    ExprCase{"2 * 3 + 4 * 5", "int 26", ""},
    ExprCase{"2 - 3 * 4 - 1", "int -11", ""},
    ExprCase{"min(2, 3) * max_no_such", "nocompile", "bad string \"max_no_such\""}
));
// clang-format on

TEST(ExprCompile, ParseErrorPrintsTheRunAfterTheMessage)
{
    const ExprOutcome o = expr_run("1 + (2 3) * $f2");
    EXPECT_EQ(o.result, "nocompile");
    EXPECT_EQ(o.errors, "missing operation");
    EXPECT_EQ(o.others, "2  | 3 ");   // the inner run, then an empty line (dropped here)
    // Here the operator is missing at the outer level, between the call and the string, so the
    // whole text is printed, one token to a line.
    const ExprOutcome p = expr_run("min(1, 2.5) \"a\"");
    EXPECT_EQ(p.errors, "missing operation");
    EXPECT_EQ(p.others, "min  | ( | 1  | , | 2.500000  | )  | \"a\" ");
}

TEST(ExprCompile, CInterfaceReportsVariableTypes)
{
    atom av[3];
    atom_setsym(av, gensym("$i1"));
    atom_setsym(av + 1, gensym("+"));
    atom_setsym(av + 2, gensym("$s3[$f4]"));
    // Nine entries although the highest variable is 4, because expr_new writes a type into each of
    // them. They start as longs, so a 0 found later must have been written.
    atom types[9];
    for (atom &a : types)
        atom_setlong(&a, 77);   // value words are left alone
    struct _expr *x = expr_new(3, av, types);
    ASSERT_NE(x, nullptr);
    // The index is the variable number less one: the unused variable 2 gives 0, and $f4 gives 2
    // although it stands inside the brackets.
    const short want[9] = {1, 0, 3, 2, 0, 0, 0, 0, 0};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(types[i].a_type, want[i]) << i;
        EXPECT_EQ(types[i].a_w.w_long, 77) << i;
    }
    object_free(x);
}

// Two threads compile and evaluate different texts at the same time; a shared lexer position would mix
// their texts and break results or compilations.
TEST(ExprCompile, TwoThreadsCompileAtOnce)
{
    std::atomic<int> bad{0};
    // The workers only count failures. The expectation runs on the main thread after both joins,
    // which also keep bad alive while the lambda refers to it.
    auto work = [&bad](const char *text, t_atom_long want) {
        for (int i = 0; i < 400; i++) {
            atom a;
            atom_setsym(&a, gensym(text));
            struct _expr *x = expr_new(1, &a, nullptr);
            atom r;
            // r is uninitialised until expr_eval succeeds, so its type and value must be tested
            // last.
            if (!x || !expr_eval(x, 0, nullptr, &r) || r.a_type != A_LONG || r.a_w.w_long != want)
                bad++;
            if (x)
                object_free(x);
        }
    };
    // 9 - 4 is 5, times 5 is 25, plus 100 and 16 is 141; the missing table's size adds 0.
    std::thread t1(work, "((((1+2)*3)-4)*5)+min(100,200)+0x10+size(\"nosuchtable\")", 141);
    // 48 / 4 is 12, plus 120 less 3 is 129, and bitfill(3) adds 127.
    std::thread t2(work, "(7*7-1)/(2+2)+fact(5)-abs(-3)+bitfill(3)", 256);
    t1.join();
    t2.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
