// Message rows of class tables: a handler that answers nothing answers null through every kind of call, and a
// handler with an answer is registered as itself.
#include "kernel/objcore_helper.h"
#include "kernel/atoms_helper.h"

#include <string>
#include <vector>

#include "kernel/objects/classtable.h"

namespace classtable_test {

namespace {

// Answers the probe: a handler of nothing that calls it last leaves the probe's address as its call's answer,
// as most handlers of nothing leave a pointer they handled there.
__attribute__((noinline)) void *touch(probe *x, symbol *s)
{
    x->calls++;
    x->lastsel = s;
    asm volatile("" ::: "memory");
    return x;
}

void m_plain(probe *x)
{
    touch(x, gensym("plain"));
}
void m_long(probe *x, t_atom_long v)
{
    x->longs[0] = v;
    touch(x, gensym("long"));
}
void m_float(probe *x, double v)
{
    x->doubles[0] = v;
    touch(x, gensym("float"));
}
void m_list(probe *x, symbol *s, long argc, atom *)
{
    x->argc = argc;
    touch(x, s);
}
void m_internal(probe *x, object *o)
{
    x->obj = o;
    touch(x, gensym("internal"));
}
void *m_answer(probe *x)
{
    touch(x, gensym("answer"));
    return (void *)(t_ptr_int)42;
}

const t_classtable_message k_rows[] = {
    {"plain", CLASSTABLE_MESSAGE_FN(m_plain), {0}, 0, "m_plain", {0, 0, 0}},
    {"long", CLASSTABLE_MESSAGE_FN(m_long), {A_LONG}, 0, "m_long", {0, 0, 0}},
    {"float", CLASSTABLE_MESSAGE_FN(m_float), {A_FLOAT}, 0, "m_float", {0, 0, 0}},
    {"list", CLASSTABLE_MESSAGE_FN(m_list), {A_GIMME}, 0, "m_list", {0, 0, 0}},
    {"internal", CLASSTABLE_MESSAGE_FN(m_internal), {A_CANT}, 0, "m_internal", {0, 0, 0}},
    {"answer", CLASSTABLE_MESSAGE_FN(m_answer), {0}, 0, "m_answer", {0, 0, 0}},
};

class ClassTableMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int n = 0;
        const std::string name = "classtable_probe_" + std::to_string(++n);
        c = probe_class(name.c_str());
        ASSERT_NE(c, nullptr) << "the probe class could not be made";
        classtable_addmessages(c, k_rows, (long)(sizeof k_rows / sizeof k_rows[0]), 0);
        x = static_cast<probe *>(object_alloc(c));
        ASSERT_NE(x, nullptr) << "the probe could not be made";
    }
    void TearDown() override
    {
        if (x)
            object_free(x);
        if (c)
            class_free(c);
    }
    plixclass *c = nullptr;
    probe *x = nullptr;
};

} // namespace

TEST_F(ClassTableMessages, AHandlerOfNothingAnswersNullThroughTypedCalls)
{
    struct Case {
        const char *selector;
        std::vector<atom> args;
        const char *reached;   // the selector the handler saw
    };
    const Case cases[] = {
        {"plain", {}, "plain"},
        {"long", atoms({7}), "long"},
        {"float", atoms({2.5}), "float"},
        {"list", atoms({1, "a", 2.0}), "list"},
    };
    for (const Case &k : cases) {
        std::vector<atom> av = k.args;
        const long before = x->calls;
        void *rv = typedmess((object *)x, gensym(k.selector), (short)av.size(), av.data());
        EXPECT_EQ(x->calls, before + 1) << k.selector << " reached its handler once";
        EXPECT_EQ(x->lastsel, gensym(k.reached)) << k.selector;
        EXPECT_EQ(rv, nullptr) << k.selector << " answered what its handler left behind";
    }
    EXPECT_EQ(x->longs[0], 7);
    EXPECT_EQ(x->doubles[0], 2.5);
    EXPECT_EQ(x->argc, 3);

    // The typed call with an answer atom runs the same handler and answers nothing in it.
    atom rv;
    std::vector<atom> av = atoms({9});
    EXPECT_EQ(object_method_typed(x, gensym("long"), (long)av.size(), av.data(), &rv), PLIX_ERR_NONE);
    EXPECT_EQ(x->longs[0], 9);
    EXPECT_EQ(rv.a_type, A_NOTHING);
}

TEST_F(ClassTableMessages, AnInternalHandlerOfNothingAnswersNullThroughTheCentralCall)
{
    object *given = (object *)x;
    void *rv = object_method(x, gensym("internal"), given);
    EXPECT_EQ(x->obj, given);
    EXPECT_EQ(x->lastsel, gensym("internal"));
    EXPECT_EQ(rv, nullptr);
}

TEST_F(ClassTableMessages, AHandlerWithAnAnswerIsRegisteredAsItselfAndAnswersIt)
{
    EXPECT_EQ(class_method(c, gensym("answer")), PLIX_METHOD(m_answer));
    EXPECT_EQ(typedmess((object *)x, gensym("answer"), 0, nullptr), (void *)(t_ptr_int)42);
    EXPECT_EQ(object_method(x, gensym("answer")), (void *)(t_ptr_int)42);
}

} // namespace classtable_test
