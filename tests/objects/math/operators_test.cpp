// The two-operand operators: the behaviour table of the fixture patcher, every member in both forms, the
// integer rules at the 64-bit edges, and the assistance texts.
#include <gtest/gtest.h>

#include "objects/objects_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "files/kinds/kinds.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <climits>
#include <cmath>
#include <string>

// Sends messages to the inlets of operator boxes and compares the text their outlets record with
// tables of expected answers. Most tests build a patcher around one box, get its object with
// jbox_getobject, send to it, read the result with rec_take and free the patcher, so no operand
// survives into the next row. The fixture test instead keeps one patcher for its whole table,
// where the order of the rows matters. The left inlet calculates and the right one only stores, so
// a test that sets both operands must send the right one first.
TEST(Operators, FixturePatcherTable)
{
    t_jpatcher *p = fixture_patcher("operators.plixpat");
    ASSERT_NE(p, nullptr);
    // A row holds the box, the inlet, the message and the expected output, with an empty string
    // where nothing may come out. Operands stay in the boxes between rows: obj-7 answers 12 with 2
    // until int 0 reaches its right inlet, and then answers 7 with 7. The last two rows return to
    // obj-2, where 2.9 is stored as 2, so 1 gives 3. Moving a row that sends to inlet 1 changes
    // the answers after it.
    const BoxStep steps[] = {
        {"obj-1", 0, "int 1", "r1 float 3.5"},             // a float argument makes the float form
        {"obj-2", 0, "float 1.9", "r2 int 3"},             // an int argument: the float is truncated
        {"obj-3", 0, "int 4", "r3 int 4"},                 // no argument adds 0
        {"obj-4", 0, "int 4", "r4 int 4"},                 // a symbol argument adds 0
        {"obj-5", 0, "int 7", "r5 int 7"},                 // "/ 0" divides by 1
        {"obj-6", 0, "int 7", "r6 int 0"},                 // "% 0" takes the remainder by 1
        {"obj-7", 0, "int 12", "r7 int 2"},
        {"obj-7", 0, "int -12", "r7 int -2"},              // truncated toward zero
        {"obj-7", 1, "int 0", ""},                         // a zero divisor arriving later becomes 1 too
        {"obj-7", 0, "int 7", "r7 int 7"},
        {"obj-8", 0, "float 1.", "r8 float inf"},          // float "/ 0.": the reciprocal is infinite
        {"obj-8", 0, "float -2.", "r8 float -inf"},
        {"obj-9", 0, "float 7.5", "r9 float 0.5"},         // float "% 0." at creation: by 1.0
        {"obj-9", 0, "float -7.5", "r9 float -0.5"},       // the sign of the left operand
        {"obj-9", 1, "float 0.", ""},
        {"obj-9", 0, "float 7.5", "r9 float nan"},         // by a later 0.0: NaN
        {"obj-10", 0, "int 2", "r10 int 1"},               // a float comparison outputs an int
        {"obj-10", 0, "float 1.5", "r10 int 0"},
        {"obj-11", 0, "int -4", "r11 int -2"},             // sign-extending
        {"obj-12", 0, "int 3", "r12 int 3"},               // a count of 64 shifts by 0
        {"obj-13", 0, "set 5", ""},                        // "set" stores and outputs nothing
        {"obj-13", 0, "bang", "r13 int 3"},
        {"obj-13", 0, "10 4", "r13 int 6"},                // a list: the right operand first, then the left
        {"obj-13", 0, "bang", "r13 int 6"},                // the list's right operand stayed
        {"obj-14", 0, "int 1", "r14 float 0.25"},          // float "/": left times the reciprocal
        {"obj-14", 1, "int 2", ""},                        // the float right inlet converts an int
        {"obj-14", 0, "int 1", "r14 float 0.5"},
        {"obj-2", 1, "float 2.9", ""},                     // the int right inlet truncates a float
        {"obj-2", 0, "int 1", "r2 int 3"},
    };
    run_steps(p, steps, sizeof steps / sizeof *steps);
    object_free(p);
}

// The argument's type picks the form: "+ 3" answers 7 with int 10, "+ 3." with float 10.0.
// Comparisons output an int in both forms, but the float form compares without truncating, so "==
// 7." rejects 7.5, which the integer form would cut to 7 and accept.
TEST(Operators, EveryMemberInBothForms)
{
    // Some operands are picked to tell similar operators apart. "&& 3" with 7 must give 1 where a
    // bitwise and would give 3, and "|| 0" with 5 must give 1 where a bitwise or would give 5.
    struct Case {
        const char *text;
        const char *in;
        const char *expect;
    } cases[] = {
        {"+ 3", "int 7", "o0 int 10"},        {"+ 3.", "int 7", "o0 float 10.0"},
        {"- 3", "int 7", "o0 int 4"},         {"- 3.5", "int 7", "o0 float 3.5"},
        {"* 3", "int 7", "o0 int 21"},        {"* 0.5", "int 7", "o0 float 3.5"},
        {"/ 3", "int 7", "o0 int 2"},         {"/ 2.", "int 7", "o0 float 3.5"},
        {"> 3", "int 7", "o0 int 1"},         {"> 7.5", "int 7", "o0 int 0"},
        {">= 7", "int 7", "o0 int 1"},        {">= 7.5", "int 7", "o0 int 0"},
        {"< 3", "int 7", "o0 int 0"},         {"< 7.5", "int 7", "o0 int 1"},
        {"<= 7", "int 7", "o0 int 1"},        {"<= 6.5", "int 7", "o0 int 0"},
        {"== 7", "int 7", "o0 int 1"},        {"== 7.", "float 7.5", "o0 int 0"},
        {"!= 7", "int 7", "o0 int 0"},        {"!= 7.", "float 7.5", "o0 int 1"},
        {"&& 3", "int 7", "o0 int 1"},        {"&& 0", "int 7", "o0 int 0"},
        {"& 3", "int 6", "o0 int 2"},         {"|| 0", "int 0", "o0 int 0"},
        {"|| 0", "int 5", "o0 int 1"},        {"| 3", "int 4", "o0 int 7"},
        {"% 3", "int -7", "o0 int -1"},       {"% 2.5", "float 7.", "o0 float 2.0"},
        {">> 2", "int 16", "o0 int 4"},       {"<< 2", "int 3", "o0 int 12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " <- " + c.in);
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.text, &b);
        // A failed ASSERT leaves the whole test, so later rows do not run; the next line needs the
        // box.
        ASSERT_NE(b, nullptr);
        send_text(jbox_getobject(b), 0, c.in);
        EXPECT_EQ(rec_take(), c.expect);
        object_free(p);
    }
}

// Each box is made without an argument, which selects the integer form; the argument would
// otherwise fix the right operand at creation.
TEST(Operators, IntegerEdgesWrapAndNeverTrap)
{
    // Right operands are set through the right inlet so that every 64-bit value can be reached.
    struct Case {
        // Sums and products wrap modulo 2 to the 64th: LLONG_MAX * 2 is that modulus less 2, hence
        // -2. LLONG_MIN / -1 has no 64-bit result and can raise a processor trap if divided
        // directly, so it must come back as LLONG_MIN. Shift counts use their low six bits: 65
        // becomes 1, so 3 << 65 is 6; -1 becomes 63, so 1 << -1 is LLONG_MIN; 200 becomes 8. Right
        // shifts copy the sign, which is why -1 stays -1.
        const char *op;
        t_atom_long left, right, expect;
    } cases[] = {
        {"+", LLONG_MAX, 1, LLONG_MIN},
        {"-", LLONG_MIN, 1, LLONG_MAX},
        {"*", LLONG_MAX, 2, -2},
        {"*", LLONG_MIN, -1, LLONG_MIN},
        {"/", LLONG_MIN, -1, LLONG_MIN},
        {"%", LLONG_MIN, -1, 0},
        {"/", 7, 0, 7},
        {"%", 7, 0, 0},
        {"/", LLONG_MIN, 1, LLONG_MIN},
        {"%", -7, 3, -1},
        {"<<", 1, 63, LLONG_MIN},
        {"<<", 1, 64, 1},
        {"<<", 3, 65, 6},
        {"<<", 1, -1, LLONG_MIN},
        {"<<", LLONG_MAX, 1, -2},
        {">>", -4, 65, -2},
        {">>", LLONG_MIN, 63, -1},
        {">>", LLONG_MAX, -1, 0},
        {">>", -1, 200, -1},
        {"&&", LLONG_MIN, -1, 1},
        {"||", 0, LLONG_MIN, 1},
        {"==", LLONG_MIN, LLONG_MIN, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.left) + ", " + std::to_string(c.right));
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.op, &b);
        ASSERT_NE(b, nullptr);
        object *o = jbox_getobject(b);
        atom a;
        atom_setlong(&a, c.right);
        // The right operand goes in first because the left inlet triggers the calculation. In the
        // other order the output would use the operand from creation.
        typedmess((object *)inlet_nth(o, 1), gensym("int"), 1, &a);
        atom_setlong(&a, c.left);
        typedmess(o, gensym("int"), 1, &a);
        // The comparison covers everything recorded for this row, so it also fails if the right
        // inlet produced output of its own.
        EXPECT_EQ(rec_take(), "o0 int " + std::to_string(c.expect));
        object_free(p);
    }
}

// A plain C++ cast from a double outside the integer range, or from NaN, is undefined, so the
// table pins down the results: the nearest limit for huge values and infinity, 0 for NaN, and
// truncation toward zero for -2.9.
TEST(Operators, FloatsIntoTheIntegerFormSaturate)
{
    struct Case {
        double in;
        t_atom_long expect;
    } cases[] = {{1e300, LLONG_MAX}, {-1e300, LLONG_MIN}, {INFINITY, LLONG_MAX}, {NAN, 0}, {-2.9, -2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher("+", &b);
        ASSERT_NE(b, nullptr);
        object *o = jbox_getobject(b);
        atom a;
        atom_setfloat(&a, c.in);
        // The right operand is still 0 here, so the output is the converted input itself. This
        // check has to come before the right inlet is set: with LLONG_MAX on both sides the sum
        // would wrap to -2.
        typedmess(o, gensym("float"), 1, &a);                            // left inlet
        EXPECT_EQ(rec_take(), "o0 int " + std::to_string(c.expect));
        // The same value now takes the other path, converted as it is stored; adding 0 on the left
        // brings it out unchanged.
        typedmess((object *)inlet_nth(o, 1), gensym("float"), 1, &a);    // right inlet, then 0 on the left
        atom_setlong(&a, 0);
        typedmess(o, gensym("int"), 1, &a);
        EXPECT_EQ(rec_take(), "o0 int " + std::to_string(c.expect));
        object_free(p);
    }
}

// NaN is unordered, so every comparison with it is false except "!=".
TEST(Operators, FloatComparisonsWithNaN)
{
    struct Case {
        const char *op;
        const char *expect;
    } cases[] = {{">", "o0 int 0"}, {">=", "o0 int 0"}, {"<", "o0 int 0"},
                 {"<=", "o0 int 0"}, {"==", "o0 int 0"}, {"!=", "o0 int 1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op);
        t_jbox *b = nullptr;
        // The dot in " 1." is essential. The integer form would turn NaN into 0 first, and "<"
        // would then answer 1 because 0 is below 1.
        t_jpatcher *p = single_box_patcher(std::string(c.op) + " 1.", &b);
        ASSERT_NE(b, nullptr);
        atom a;
        atom_setfloat(&a, NAN);
        typedmess(jbox_getobject(b), gensym("float"), 1, &a);
        EXPECT_EQ(rec_take(), c.expect);
        object_free(p);
    }
}

TEST(Operators, IntegerOnlyMembersRefuseAFloatArgument)
{
    for (const char *op : {"&&", "&", "||", "|", ">>", "<<"}) {
        SCOPED_TRACE(op);
        // The capture must exist before the box is made, since the error is posted during
        // creation.
        PostCapture cap;
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(std::string(op) + " 1.5", &b);
        std::string posted = cap.text();
        EXPECT_NE(posted.find("error: int only"), std::string::npos) << posted;
        // The box stands without its object.
        object *o = b ? jbox_getobject(b) : nullptr;
        // Either outcome passes: no object at all, or an object of some other class standing in
        // the box.
        EXPECT_TRUE(!o || object_classname(o) != gensym(op));
        object_free(p);
    }
}

TEST(Operators, AssistanceAndColdInlet)
{
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("<= 2", &b);
    ASSERT_NE(b, nullptr);
    // -1 is neither of the expected flags, so a flag that is never written fails the checks below.
    char cold0 = -1, cold1 = -1;
    EXPECT_EQ(assist_of(b, 1, 0, &cold0), "Set Left Operand, Trigger the Calculation");
    EXPECT_EQ(assist_of(b, 1, 1, &cold1), "Set Right Operand");
    EXPECT_EQ(cold0, 0);
    EXPECT_EQ(cold1, 1);
    EXPECT_EQ(assist_of(b, 2, 0), "Result = Left <= Right");
    object_free(p);

    p = single_box_patcher("+ 2.5", &b);   // the float form answers the same
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(assist_of(b, 2, 0), "Result = Left + Right");

    // Without a box there is no name.
    object *loose = (object *)object_new_typed(gensym("box"), gensym("+"), 0, nullptr);
    // This object is made directly from its class and belongs to no patcher, so it has to be freed
    // separately.
    ASSERT_NE(loose, nullptr);
    char text[512] = "x";
    // The arguments ask for outlet 0, as kind 2 does in assist_of. With no operator name to quote,
    // the label shrinks to "Result"; the "x" put in beforehand shows that the buffer was really
    // written.
    object_method(loose, gensym("assist"), nullptr, (void *)2, (void *)0, text);
    EXPECT_STREQ(text, "Result");
    char name[16] = "x";
    // The method's answer arrives as a pointer-sized value and is cast back to an integer; -1
    // means there is no name. 16 is the size of the buffer passed.
    EXPECT_EQ((long)(t_ptr_int)object_method(loose, gensym("opname"), name, (void *)16), -1);
    object_free(loose);
    object_free(p);
}

// Operators such as "/" cannot serve as file names, so each class carries a word for that purpose,
// and the class and the name table must agree on it.
TEST(Operators, NamesAndFileNames)
{
    // floatform is false for the six integer-only operators, whose creation with a float argument
    // must return null.
    struct Case {
        const char *name, *file;
        bool floatform;
    } cases[] = {
        {"+", "plus", true},           {"-", "minus", true},          {"*", "times", true},
        {"/", "div", true},            {">", "greaterthan", true},    {">=", "greaterthaneq", true},
        {"<", "lessthan", true},       {"<=", "lessthaneq", true},    {"==", "equals", true},
        {"!=", "notequals", true},     {"&&", "logand", false},       {"&", "bitand", false},
        {"||", "logor", false},        {"|", "bitor", false},         {"%", "modulo", true},
        {">>", "shiftright", false},   {"<<", "shiftleft", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plixclass *ic = class_findbyname(gensym("box"), gensym(c.name));
        ASSERT_NE(ic, nullptr);
        EXPECT_EQ(ic->c_filename, gensym(c.file));
        char file[NAMETAB_FILENAME_SIZE] = "";
        EXPECT_EQ(nametab_filename(file, gensym(c.name)), 1);
        EXPECT_STREQ(file, c.file);
        // The name stays with the integer class; a float argument reaches the float class all the same.
        atom a;
        atom_setfloat(&a, 1.0);
        PostCapture cap;
        object *o = (object *)object_new_typed(gensym("box"), gensym(c.name), 1, &a);
        cap.text();
        EXPECT_EQ(o != nullptr, c.floatform);
        if (o) {
            // Two classes answer to one name. Looking up "+" finds the integer class, while
            // creating "+" with 1.0 gives an object of another class that still calls itself "+".
            EXPECT_NE(object_class(o), ic);
            EXPECT_EQ(object_classname(o), gensym(c.name));
            object_free(o);
        }
    }
}
