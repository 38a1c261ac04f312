// The expr and if boxes in patchers loaded from fixture files: a table of steps (box, inlet, message, what the
// recorders got, the errors posted), creation failures and inlets, the assistance texts, and the expression
// C interface (variable reset, type matching, invalid objects, truncated texts), made on another thread while
// patchers load.
#include <gtest/gtest.h>

#include "expr_helper.h"
#include "objects/objects.h"
#include "objects/objects_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ExprStep {
    const char *box;
    long inlet;
    const char *message;
    const char *expect;
    const char *errors;
};

std::string error_lines(const std::string &posted)
{
    std::string out;
    size_t at = 0;
    while ((at = posted.find("error: ", at)) != std::string::npos) {
        const size_t end = posted.find('\n', at);
        out += (out.empty() ? "" : " | ") + posted.substr(at + 7, end - at - 7);
        at = end;
    }
    return out;
}

void run_expr_steps(t_jpatcher *p, const ExprStep *steps, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const ExprStep &s = steps[i];
        SCOPED_TRACE(std::string(s.box) + " inlet " + std::to_string(s.inlet) + ": " + s.message);
        object *o = object_of(p, s.box);
        ASSERT_NE(o, nullptr);
        PostCapture cap;
        send_text(o, s.inlet, s.message);
        EXPECT_EQ(rec_take(), s.expect);
        EXPECT_EQ(error_lines(cap.text()), s.errors);
    }
}

} // namespace

TEST(ExprBox, FixturePatcherTable)
{
    tab_set("t", {100, 200});
    t_jpatcher *p = fixture_patcher("expr.plixpat");
    ASSERT_NE(p, nullptr);
    const ExprStep steps[] = {
        // expr $i1 + $i3: variable 2 is unused, but its inlet exists because variable 3 has one
        {"obj-1", 1, "int 5", "", ""},
        {"obj-1", 2, "int 4", "", ""},
        {"obj-1", 0, "int 3", "r1 int 7", ""},
        {"obj-1", 0, "float 2.9", "r1 int 6", ""},
        {"obj-1", 2, "float 7.9", "", ""},
        {"obj-1", 0, "bang", "r1 int 9", ""},
        {"obj-1", 0, "set 1 2 10", "", ""},
        {"obj-1", 0, "bang", "r1 int 11", ""},
        {"obj-1", 0, "float 1.0e300", "r1 int -9223372036854775799", ""},   // saturated, then wrapped by + 10
        {"obj-1", 0, "symbol foo", "r1 int -9223372036854775799", "set: bad type for inlet 1"},
        {"obj-1", 0, "in9 3", "", "expr_integer: inlet out of range 10"},
        {"obj-1", 0, "ft9 1.5", "", "expr_flt: inlet out of range 10"},
        {"obj-1", 0, "sm9 x", "", "list: inlet out of range 10"},
        {"obj-1", 0, "sm2 x", "", "list: bad type for inlet 3"},
        // expr $f2: no variable 1, so the leftmost inlet stores nothing
        {"obj-2", 0, "int 3", "r2 float 0.0", ""},
        {"obj-2", 1, "float 2.5", "", ""},
        {"obj-2", 0, "bang", "r2 float 2.5", ""},
        {"obj-2", 1, "int 4", "", ""},
        {"obj-2", 0, "bang", "r2 float 4.0", ""},
        {"obj-3", 0, "int 3", "r3 float 1.5", ""},
        // expr $i1 / $i2 + $s3[0]: a symbol inlet names the table
        {"obj-4", 0, "int 6", "", "divide by zero detected | no string for inlet 2"},
        {"obj-4", 2, "symbol t", "", ""},
        {"obj-4", 1, "int 0", "", ""},
        {"obj-4", 0, "int 6", "r4 int 106", "divide by zero detected"},
        {"obj-4", 0, "sm2 5", "", "list: inlet 3 expects a symbol"},
        {"obj-4", 0, "in2 4", "", "expr_integer: bad type for inlet 3"},
        {"obj-4", 0, "ft2 4.5", "", "expr_flt: bad type for inlet 3"},
        {"obj-4", 0, "set 2 3 nosuch", "", ""},
        {"obj-4", 0, "bang", "", "no such table \"nosuch\""},
        // expr $f1 + $i2 + $s3[1]
        {"obj-5", 2, "symbol t", "", ""},
        {"obj-5", 1, "int 2", "", ""},
        {"obj-5", 0, "float 0.5", "r5 float 202.5", ""},
        // expr t[-1]: a symbol result is no output
        {"obj-6", 0, "bang", "", "bang: unrecognized result 7"},
    };
    run_expr_steps(p, steps, sizeof steps / sizeof steps[0]);
    object_free(p);
    tab_free("t");
}

TEST(IfBox, FixturePatcherTable)
{
    t_jpatcher *p = fixture_patcher("if.plixpat");
    ASSERT_NE(p, nullptr);
    const ExprStep steps[] = {
        {"if-1", 0, "int 7", "i1 big", ""},
        {"if-1", 0, "int 3", "i1 small", ""},
        {"if-1", 0, "float 9.5", "i1 big", ""},
        {"if-1", 0, "float 0.5", "i1 small", ""},
        {"if-2", 0, "int 1", "i2b bang", ""},
        {"if-2", 0, "int 0", "i2a bang", ""},
        // The then-message's $f2 makes variable 2 a float variable with a float inlet.
        {"if-3", 0, "int 1", "i3 float 0.0", ""},
        {"if-3", 1, "float 2.5", "", ""},
        {"if-3", 1, "int 4", "", ""},
        {"if-3", 0, "int 1", "i3 float 4.0", ""},
        {"if-3", 0, "int 0", "", ""},
        // A symbol variable never set gives the empty symbol.
        {"if-4", 0, "int 1", "i4 set ", ""},
        {"if-4", 1, "symbol hello", "", ""},
        {"if-4", 0, "int 1", "i4 set hello", ""},
        {"if-4", 0, "symbol x", "i4 set hello", "type conflict, 0, if 1, in 3"},
        {"if-4", 0, "sm1 5", "", "type conflict, 1, if 3, in 1"},
        {"if-5", 0, "int 4", "i5 int 4", ""},
        {"if-5", 0, "int 0", "", ""},
        {"if-6", 0, "set 1 2.5", "", ""},
        {"if-6", 0, "bang", "i6 list 1 2", ""},
        {"if-6", 0, "set 0 0", "", ""},
        {"if-6", 0, "bang", "", ""},
        {"if-6", 0, "in9 3", "", ""},
        {"if-7", 0, "float 0.5", "i7a yes", ""},
        {"if-7", 0, "int 0", "i7b no", ""},
        {"if-7", 0, "float -0.0", "i7a yes", ""},          // the value word decides: -0.0 is not zero
    };
    run_expr_steps(p, steps, sizeof steps / sizeof steps[0]);
    object_free(p);
}

TEST(ExprBox, CreationInletsOutletsAndErrors)
{
    struct {
        const char *text;
        long inlets, outlets;   // -1: no object made
        const char *errors;
    } cases[] = {
        {"expr", -1, -1, "missing an expression"},
        {"expr 1 +", -1, -1, "missing operand"},
        {"expr $i1 + $~3", 1, 1, "bad type (14) inlet = 2"},
        {"expr $i9", 9, 1, ""},
        {"expr 1", 1, 1, ""},
        {"if then bang", -1, -1, "bad expression "},
        {"if $i1 bang", -1, -1, "if: missing then"},
        {"if $i1 then send foo", 1, 0, ""},
        {"if $i1 then send foo else send bar", 1, 0, ""},
        {"if $i1 then out2 bang", 1, 2, ""},
        {"if $i1 then bang else $i3", 3, 1, ""},
        {"if $i1 then send foo else bar", 1, 1, ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        PostCapture cap;
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.text, &b);
        object *o = b ? jbox_getobject(b) : nullptr;
        const std::string posted = cap.text();
        if (c.inlets < 0) {
            EXPECT_TRUE(!o || object_classname(o) != gensym(std::string(c.text).substr(0, std::string(c.text).find(' ')).c_str()));
        } else {
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(inlet_count(o), c.inlets);
            EXPECT_EQ(outlet_count(o), c.outlets);
        }
        EXPECT_NE(error_lines(posted).find(c.errors), std::string::npos) << posted;
        object_free(p);
    }
}

TEST(ExprBox, AssistTexts)
{
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("expr $i1 + $f2 + $s3[0]", &b);
    ASSERT_NE(b, nullptr);
    char cold = 0;
    EXPECT_EQ(assist_of(b, 1, 0, &cold), " Evaluate Expression, int $i1, float $f1, table $s1");
    EXPECT_EQ(cold, 0);
    EXPECT_EQ(assist_of(b, 1, 2, &cold), "int $i3, float $f3, table $s3");
    EXPECT_EQ(cold, 1);
    EXPECT_EQ(assist_of(b, 2, 0), " Expression Result");
    object_free(p);
    p = single_box_patcher("if $i1 then out2 a else b", &b);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(assist_of(b, 1, 1, &cold), "int = $i2, float = $f2");
    EXPECT_EQ(cold, 1);
    EXPECT_EQ(assist_of(b, 2, 0), " Message Following \"then\" or \"else\"");
    EXPECT_EQ(assist_of(b, 2, 1), " Message if \"out2\" Follows then or else");
    object_free(p);
}

TEST(ExprInterface, EvalStoresMatchingAtomsAndClearsTheRest)
{
    atom text[5];
    const char *words[] = {"$i1", "+", "$f2", "+", "$i3"};
    for (int i = 0; i < 5; i++)
        atom_setsym(text + i, gensym(words[i]));
    atom types[9];
    struct _expr *x = expr_new(5, text, types);
    ASSERT_NE(x, nullptr);
    atom av[3], r;
    atom_setlong(av, 1);
    atom_setfloat(av + 1, 0.5);
    atom_setlong(av + 2, 10);
    ASSERT_EQ(expr_eval(x, 3, av, &r), 1);
    EXPECT_EQ(r.a_type, A_FLOAT);
    EXPECT_EQ(r.a_w.w_float, 11.5);
    ASSERT_EQ(expr_eval(x, 2, av, &r), 1);   // variable 3 becomes 0
    EXPECT_EQ(r.a_w.w_float, 1.5);
    atom_setfloat(av + 2, 4.0);              // a float no longer matches the cleared integer variable
    ASSERT_EQ(expr_eval(x, 3, av, &r), 1);
    EXPECT_EQ(r.a_w.w_float, 1.5);
    atom_setsym(av, gensym("x"));            // a mismatching atom is skipped: variable 1 keeps 1
    atom_setlong(av + 2, 5);
    ASSERT_EQ(expr_eval(x, 3, av, &r), 1);
    EXPECT_EQ(r.a_w.w_float, 6.5);
    object_free(x);
}

// A table or float variable left without an atom must not take an integer later: its value word would be
// read as a symbol or a double.
TEST(ExprInterface, ClearedTableAndFloatVariablesKeepTheirKind)
{
    tab_set("t", {4, 5});
    atom a, r;
    atom_setsym(&a, gensym("$s1[1]"));
    struct _expr *x = expr_new(1, &a, nullptr);
    ASSERT_NE(x, nullptr);
    {
        PostCapture cap;
        EXPECT_EQ(expr_eval(x, 0, nullptr, &r), 0);
        atom_setlong(&a, 5);
        EXPECT_EQ(expr_eval(x, 1, &a, &r), 0);
        EXPECT_NE(cap.text().find("no string for inlet 0"), std::string::npos);
    }
    atom_setsym(&a, gensym("t"));
    ASSERT_EQ(expr_eval(x, 1, &a, &r), 1);
    EXPECT_EQ(r.a_w.w_long, 5);
    object_free(x);
    atom_setsym(&a, gensym("$f1"));
    x = expr_new(1, &a, nullptr);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(expr_eval(x, 0, nullptr, &r), 1);
    atom_setlong(&a, 5);
    ASSERT_EQ(expr_eval(x, 1, &a, &r), 1);
    EXPECT_EQ(r.a_type, A_FLOAT);
    EXPECT_EQ(r.a_w.w_float, 0.0);
    atom_setfloat(&a, 2.5);
    ASSERT_EQ(expr_eval(x, 1, &a, &r), 1);
    EXPECT_EQ(r.a_w.w_float, 2.5);
    object_free(x);
    tab_free("t");
}

TEST(ExprInterface, ResultsAndRefusals)
{
    tab_set("t", {4, 5});
    atom a, r;
    atom_setsym(&a, gensym("t[-1]"));
    struct _expr *x = expr_new(1, &a, nullptr);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(expr_eval(x, 0, nullptr, &r), 1);
    EXPECT_EQ(r.a_type, A_SYM);
    EXPECT_EQ(r.a_w.w_sym, gensym("t"));
    {
        PostCapture cap;
        EXPECT_EQ(expr_eval(nullptr, 0, nullptr, &r), 0);
        t_binbuf *other = binbuf_new();
        EXPECT_EQ(expr_eval((struct _expr *)other, 0, nullptr, &r), 0);
        object_free(other);
        EXPECT_EQ(expr_new(0, nullptr, nullptr), nullptr);
        EXPECT_EQ(error_lines(cap.text()),
                  "invalid object for expr_eval | invalid object for expr_eval | bad expression ");
    }
    object_free(x);
    tab_free("t");
}

TEST(ExprInterface, TextIsCutAt255Characters)
{
    // "10 " then "+ 1 " a hundred times: the cut keeps 63 of them, ending after a 1.
    std::vector<atom> av(201);
    atom_setlong(&av[0], 10);
    for (size_t i = 1; i < av.size(); i += 2) {
        atom_setsym(&av[i], gensym("+"));
        atom_setlong(&av[i + 1], 1);
    }
    PostCapture cap;
    struct _expr *x = expr_new((long)av.size(), av.data(), nullptr);
    ASSERT_NE(x, nullptr);
    atom r;
    ASSERT_EQ(expr_eval(x, 0, nullptr, &r), 1);
    EXPECT_EQ(r.a_w.w_long, 73);
    EXPECT_EQ(error_lines(cap.text()), "expr: args truncated");
    object_free(x);
}

/* Objects made on another thread while the main thread loads patchers: the main thread's boxes each take
** their own box as "#B" and their patcher as "#P"; the other thread's objects (expr, and the classes that
** look for their patcher when made) take neither. Under the thread sanitizer this also shows that making
** them reads none of the main thread's construction context. */
TEST(ExprObject, ObjectsMadeOnAnotherThreadWhilePatchersLoadTakeNoBoxOfTheLoad)
{
    std::atomic<bool> stop{false};
    std::atomic<long> made{0}, strays{0}, refused{0};
    std::thread worker([&] {
        atom text[3];
        atom_setsym(text, gensym("$i1"));
        atom_setsym(text + 1, gensym("+"));
        atom_setlong(text + 2, 1);
        atom types[10];
        const char *const classes[] = {"thispatcher", "pcontrol", "pvar"};
        for (long i = 0; !stop.load(); i++) {
            object *x = (i % 2) ? (object *)object_new(gensym("box"), gensym(classes[(i / 2) % 3]))
                                : (object *)expr_new(3, text, types);
            if (!x) {
                refused++;
                continue;
            }
            object *P = nullptr, *B = nullptr;
            object_obex_lookup(x, gensym("#P"), &P);
            object_obex_lookup(x, gensym("#B"), &B);
            if (P || B)
                strays++;
            object_free(x);
            made++;
        }
    });
    long loads = 0, failed = 0;
    // Enough loads that the two overlap; bounded, so a worker that makes nothing fails instead of hanging.
    while (loads < 4 || (made.load() < 100 && loads < 2000)) {
        t_jpatcher *p = fixture_patcher("expr.plixpat");
        loads++;
        if (!p) {
            failed++;
            break;
        }
        for (const char *id : {"obj-1", "obj-2", "obj-3", "obj-4", "obj-5", "obj-6"}) {
            object *P = nullptr, *B = nullptr;
            object_obex_lookup(object_of(p, id), gensym("#P"), &P);
            object_obex_lookup(object_of(p, id), gensym("#B"), &B);
            EXPECT_EQ(P, (object *)p) << id;
            EXPECT_EQ(B, (object *)box_of(p, id)) << id;
        }
        object_free(p);
    }
    stop = true;
    worker.join();
    EXPECT_EQ(failed, 0);
    EXPECT_GE(made.load(), 100);
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(strays.load(), 0);
}
