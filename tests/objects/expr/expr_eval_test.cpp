// Evaluating compiled texts: operator results and kinds, zero divisors, wrapping and saturation at the
// integer limits, variables, table reads (interpolation, wrapping, negative indices) and the functions.
#include <gtest/gtest.h>

#include "expr_helper.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <string>
#include <vector>

namespace {

// Runs texts against small tables and compares results and error lines as strings, the kind
// included, so int 3 does not pass for float 3.0. The tables are made before expr_run because a
// name is looked up during evaluation: nosuch[0] compiles and then gives noeval. The tests after
// the rows cover what a row cannot show: variables, the writes and notices of store, the spread of
// random, and checksum, which depends on the object bound to a symbol. Tables and bindings outlive
// a single text.
class ExprEval : public ::testing::TestWithParam<ExprCase> {};

TEST_P(ExprEval, ResultAndErrors)
{
    const ExprCase &c = GetParam();
    // The elements of t are ten times their index, so a result shows the position read: 25 means
    // 2.5. All three are rebuilt for each row, which keeps a store into u in one row from changing
    // the next.
    tab_set("t", {0, 10, 20, 30});
    tab_set("u", {1, 2, 3, 4});
    tab_set("empty", {});
    const ExprOutcome o = expr_run(c.text);
    EXPECT_EQ(o.result, c.result) << c.text;
    EXPECT_EQ(o.errors, c.errors) << c.text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Operators, ExprEval, ::testing::Values(
    ExprCase{"7 / 2", "int 3", ""},
    ExprCase{"7 / 2.", "float 3.5", ""},
    ExprCase{"-7 / 2", "int -3", ""},
    ExprCase{"-7 % 3", "int -1", ""},
    ExprCase{"7.9 % 3", "int 1", ""},
    ExprCase{"1 < 2", "int 1", ""},
    ExprCase{"1 < 2.", "float 1.0", ""},
    ExprCase{"2. == 2", "float 1.0", ""},
    ExprCase{"0.5 && 1", "int 0", ""},
    ExprCase{"1.5 || 0", "int 1", ""},
    ExprCase{"!0.", "int 1", ""},
    ExprCase{"!0.5", "int 0", ""},
    ExprCase{"-(2.5)", "float -2.5", ""},
    ExprCase{"~1.9", "int -2", ""},
    ExprCase{"1 << 65", "int 2", ""},
    ExprCase{"1 << -1", "int -9223372036854775808", ""},
    ExprCase{"-8 >> 1", "int -4", ""},
    ExprCase{"-1 >> 70", "int -1", ""},
    ExprCase{"5.9 & 3", "int 1", ""},
    ExprCase{"5 / 0", "int 5", "divide by zero detected"},
    ExprCase{"5 / 0.", "float 5.0", "divide by zero detected"},
    ExprCase{"5. / 0", "float 5.0", ""},
    ExprCase{"5 % 0", "int 0", "divide by zero detected"},
    ExprCase{"5 % 0.5", "int 0", "divide by zero detected"},
    ExprCase{"5 % -0.9", "int 0", "divide by zero detected"},
    ExprCase{"5.5 % 0", "int 0", "divide by zero detected"},
    ExprCase{"-9223372036854775807 - 1", "int -9223372036854775808", ""},
    ExprCase{"(-9223372036854775807 - 1) / -1", "int -9223372036854775808", ""},
    ExprCase{"(-9223372036854775807 - 1) % -1", "int 0", ""},
    ExprCase{"9223372036854775807 + 1", "int -9223372036854775808", ""},
    ExprCase{"-(-9223372036854775807 - 1)", "int -9223372036854775808", ""},
    ExprCase{"int(1e300 * 1.)", "nocompile", "expr: syntax error 1e300 * 1.)"},
    ExprCase{"int(10000000000000000000000.)", "int 9223372036854775807", ""},
    ExprCase{"int(-10000000000000000000000.)", "int -9223372036854775808", ""},
    ExprCase{"int(sqrt(-1.))", "int 0", ""},
    ExprCase{"10000000000000000000000. % 7", "int 0", ""},
    ExprCase{"10000000000000000000000. >> 62", "int 1", ""},
    ExprCase{"1 && store(\"u\", 0, 5)", "int 1", ""},
    ExprCase{"0 && store(\"u\", 1, 6) + u[1]", "int 0", ""}
));

// An index wraps by the table's size: t[5] reads element 1. A fraction counts up from the floor,
// so t[-1.5] starts at -2, which is element 2, and goes half way to element 3, giving 25. The last
// element has no step after it, so t[3.5] stays 30. The integer -1 is special and gives the
// table's symbol, which == can compare but an index cannot use.
INSTANTIATE_TEST_SUITE_P(Tables, ExprEval, ::testing::Values(
    ExprCase{"t[2]", "int 20", ""},
    ExprCase{"t[2.5]", "int 25", ""},
    ExprCase{"t[3.5]", "int 30", ""},
    ExprCase{"t[5]", "int 10", ""},
    ExprCase{"t[-1]", "symbol t", ""},
    ExprCase{"t[-2]", "int 20", ""},                         // negative indices wrap inside the table
    ExprCase{"t[-9223372036854775807 - 1]", "int 0", ""},
    ExprCase{"t[-0.5]", "int 30", ""},                       // below 0 the whole part rounds down
    ExprCase{"t[-1.5]", "int 25", ""},
    ExprCase{"t[100000000000000000000000000000.]", "int 30", ""},                      // saturated, then wrapped
    ExprCase{"t[1 + 1] * 2", "int 40", ""},
    ExprCase{"empty[3]", "int 0", ""},
    ExprCase{"empty[-1]", "symbol empty", ""},
    ExprCase{"nosuch[0]", "noeval", "no such table \"nosuch\""},
    ExprCase{"t[t[-1]]", "noeval", "bad argument for table \"t\""},
    ExprCase{"t[-1] + 1", "int 2", ""},
    ExprCase{"min(t[-1] == t[-1], 5)", "int 1", ""},
    ExprCase{"min(t[-1] == u[-1], 5)", "int 0", ""}
));

// min returns the chosen argument with its own kind. Sum excludes its end, so 1 to 3 over u is 2 +
// 3, and an end of -1 reaches the end of the table. Avg divides by the width asked for, not by the
// elements found: 0 to 8 gives 10 / 8, cut to 1. 65! has exactly 63 factors of two, so its low 64
// bits hold just the top bit. In random, 65541 - 65536 leaves 5.
INSTANTIATE_TEST_SUITE_P(Functions, ExprEval, ::testing::Values(
    ExprCase{"min(3, 3.)", "float 3.0", ""},
    ExprCase{"min(1, 2.)", "int 1", ""},
    ExprCase{"min(5, -2)", "int -2", ""},
    ExprCase{"zod(2, 2.)", "float 2.0", ""},
    ExprCase{"zod(3, 2.)", "int 3", ""},
    ExprCase{"int(-2.9)", "int -2", ""},
    ExprCase{"float(3)", "float 3.0", ""},
    ExprCase{"pow(2, 10)", "int 1024", ""},
    ExprCase{"pow(2, 0.5)", "float 1.414213562", ""},
    ExprCase{"pow(10, 30)", "int 9223372036854775807", ""},
    ExprCase{"log(100) == ln(100)", "float 1.0", ""},
    ExprCase{"log10(100)", "float 2.0", ""},
    ExprCase{"sqrt(16)", "float 4.0", ""},
    ExprCase{"exp(0)", "float 1.0", ""},
    ExprCase{"atan2(1, 1) * 4", "float 3.141592654", ""},
    ExprCase{"sin(0) + cos(0) + tan(0) + asin(0) + acos(1) + atan(0)", "float 1.0", ""},
    ExprCase{"sinh(0) + cosh(0) + tanh(0)", "float 1.0", ""},
    ExprCase{"fact(0)", "int 1", ""},
    ExprCase{"fact(-3)", "int 0", ""},
    ExprCase{"fact(5.9)", "int 120", ""},
    ExprCase{"fact(20)", "int 2432902008176640000", ""},
    ExprCase{"fact(65)", "int -9223372036854775808", ""},
    ExprCase{"fact(9223372036854775807)", "int 0", ""},
    ExprCase{"random(0, 1)", "int 0", ""},
    ExprCase{"random(5, 5)", "int 5", ""},
    ExprCase{"random(65541, 65541)", "int 5", ""},           // truncated to 16 bits
    ExprCase{"abs(-4)", "int 4", ""},
    ExprCase{"abs(-4.5)", "float 4.5", ""},
    ExprCase{"size(\"t\")", "int 4", ""},
    ExprCase{"size(\"nosuch\") + sum(\"nosuch\") + avg(\"nosuch\")", "int 0", ""},
    ExprCase{"size(3)", "int 0", "size: need a table name"},
    ExprCase{"sum(\"u\")", "int 10", ""},
    ExprCase{"sum(1.5)", "int 0", "sum: need a table name"},
    ExprCase{"avg(\"u\")", "int 2", ""},
    ExprCase{"avg(\"empty\")", "int 0", ""},
    ExprCase{"avg(1)", "int 0", "avg: need a table name"},
    ExprCase{"Sum(\"u\", 1, 3)", "int 5", ""},
    ExprCase{"Sum(\"u\", 0, -1)", "int 10", ""},
    ExprCase{"Sum(\"u\", 3, 1)", "int 0", ""},
    ExprCase{"Sum(\"u\", -5, 99)", "int 10", ""},
    ExprCase{"Sum(1, 1, 3)", "int 0", "Sum: need a table name"},
    ExprCase{"Sum(\"u\", 1.5, 3)", "int 0", "Sum: boundries have to be int values"},
    ExprCase{"Avg(\"u\", 0, 4)", "int 2", ""},
    ExprCase{"Avg(\"u\", 0, -1)", "int 0", ""},
    ExprCase{"Avg(\"u\", 0, 8)", "int 1", ""},
    ExprCase{"Avg(\"u\", -9223372036854775807 - 1, 9223372036854775807)", "int 0", ""},
    ExprCase{"Avg(\"u\", 0, 2.)", "int 0", "Avg: boundries have to be int values"},
    ExprCase{"store(\"nosuch\", 1, 7)", "int 7", ""},
    ExprCase{"store(\"empty\", 3, 7)", "int 7", ""},
    ExprCase{"store(1, 1, 7)", "int 0", "store: need a table name"},
    ExprCase{"store(\"u\", 1, 7.5)", "int 0", "store: arguments have to be integer"},
    ExprCase{"checksum(1, 2, 3)", "int 0", "checksum: no current object"},
    ExprCase{"bitfill(3)", "int 127", ""},
    ExprCase{"bitfill(2.9)", "int 0", ""},
    ExprCase{"round(2.5) + round(-2.5)", "float 0.0", ""},
    ExprCase{"round(2.5)", "float 3.0", ""},
    ExprCase{"ceil(1.2)", "float 2.0", ""},
    ExprCase{"floor(-1.2)", "float -2.0", ""}
));
// clang-format on

TEST(ExprEval, VariablesAndTableVariables)
{
    tab_set("t", {0, 10, 20, 30});
    EXPECT_EQ(expr_run("$i1 * 2 + $f2", {"i 3", "f 0.5"}).result, "float 6.5");
    EXPECT_EQ(expr_run("$s1[2]", {"s t"}).result, "int 20");
    EXPECT_EQ(expr_run("size(\"$s1\")", {"s t"}).result, "int 4");
    // Variable 3 gets no value, and the message counts inlets from 0, hence 2.
    const ExprOutcome none = expr_run("$s3[0]");
    EXPECT_EQ(none.result, "noeval");
    EXPECT_EQ(none.errors, "no string for inlet 2");
    // $~1 passes the compiler, so the refusal shows as noeval and not as nocompile.
    const ExprOutcome sig = expr_run("$~1 + 1");
    EXPECT_EQ(sig.result, "noeval");
    EXPECT_EQ(sig.errors, "ex_eval: unexpected type 20");
}

TEST(ExprEval, StoreWritesAndMarksTheTableModified)
{
    tab_set("u", {1, 2, 3, 4});
    // A negative index is clamped when storing, not wrapped as in a read: -5 lands on element 0,
    // where wrapping would give 3. Above the end it does wrap, and 6 lands on element 2.
    EXPECT_EQ(expr_run("store(\"u\", -5, 9)").result, "int 9");
    EXPECT_EQ(expr_run("store(\"u\", 6, 7)").result, "int 7");
    EXPECT_EQ(tab_values("u"), (std::vector<t_atom_long>{9, 2, 7, 4}));
    EXPECT_EQ(tab_modified_count("u"), 2);
    // Both operands of a logical and are evaluated.
    EXPECT_EQ(expr_run("0 && store(\"u\", 3, 5)").result, "int 0");
    EXPECT_EQ(tab_values("u")[3], 5);
    // With no element to write, the value still comes back but no notice goes out.
    tab_set("empty", {});
    EXPECT_EQ(expr_run("store(\"empty\", 0, 1)").result, "int 1");
    EXPECT_EQ(tab_modified_count("empty"), 0);
}

TEST(ExprEval, RandomStaysInItsRange)
{
    bool seen[10] = {};
    // The upper bound is excluded, so ten values are possible. With even odds, 2000 draws miss one
    // of them with a chance of about 10 * 0.9^2000, which is negligible.
    for (int i = 0; i < 2000; i++) {
        const ExprOutcome o = expr_run("random(0, 10)");
        // Both checks in the loop must end the test on failure: std::stol throws on text without a
        // number, and v indexes seen.
        ASSERT_EQ(o.result.rfind("int ", 0), 0u);
        const long v = std::stol(o.result.substr(4));
        ASSERT_TRUE(v >= 0 && v <= 9) << v;
        seen[v] = true;
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
    const ExprOutcome neg = expr_run("random(0, -10)");
    const long v = std::stol(neg.result.substr(4));
    EXPECT_TRUE(v <= 0 && v >= -10) << v;
}

} // namespace

namespace {

// The object header comes first, so a pointer to the struct also serves as an object pointer.
typedef struct _testsx {
    object s_ob;
} t_testsx;

// Returns its answer through result, as one byte: the sum is masked to its low 8 bits.
void testsx_checksum(t_testsx *, t_atom_long a, t_atom_long b, t_atom_long c, unsigned char *result)
{
    *result = (unsigned char)((a + b + c) & 0xff);
}

} // namespace

// checksum asks the object bound to "__sxformat__" (a class from outside; the tests make one of their own).
TEST(ExprEval, ChecksumAsksTheCurrentFormatObject)
{
    // Kept for the life of the process, so running the test again in it reuses the classes instead
    // of registering them twice.
    static plixclass *with = nullptr, *without = nullptr;
    if (!with) {
        with = class_new("testsxformat", nullptr, nullptr, (long)sizeof(t_testsx), nullptr, 0);
        class_addmethod(with, PLIX_METHOD(testsx_checksum), "checksum", A_CANT, 0);
        class_register(gensym("nobox"), with);
        // The same object without the method, to reach the error for a message that is not
        // understood.
        without = class_new("testsxnone", nullptr, nullptr, (long)sizeof(t_testsx), nullptr, 0);
        class_register(gensym("nobox"), without);
    }
    symbol *bound = gensym("__sxformat__");
    auto *fmt = (object *)object_alloc(with);
    bound->s_thing = fmt;
    // 250 + 10 + 2 is 262, and 262 - 256 is 6.
    EXPECT_EQ(expr_run("checksum(250, 10, 2.9)").result, "int 6");   // floats truncated, one byte kept
    object_free(fmt);
    fmt = (object *)object_alloc(without);
    // Until this line the symbol still points to the freed object, so no checksum may be evaluated
    // between the two.
    bound->s_thing = fmt;
    const ExprOutcome o = expr_run("checksum(1, 2, 3)");
    EXPECT_EQ(o.result, "int 0");
    EXPECT_EQ(o.errors, "doesn't understand \"checksum\"");
    // The row that expects "no current object" needs the symbol unbound, whichever test runs
    // first.
    bound->s_thing = nullptr;
    object_free(fmt);
}
