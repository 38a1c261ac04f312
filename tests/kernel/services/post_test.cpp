// Posting: the lines that reach the console queue, their kinds, their length bound and the error count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/postrow.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"

namespace {

// The text is copied into a string, so it stays valid once the drain callback has returned.
struct Row {
    object *obj;
    long kind;
    long flags;
    std::string text;
};

// Starts each test with an empty queue and collects what the test posts.
class Posting : public ::testing::Test {
protected:
    // Without a callback the drained rows are simply dropped, which removes lines posted by
    // earlier tests.
    void SetUp() override { postrow_drain(-1, nullptr, nullptr); }

    // Reading also empties the queue, so a second call in the same test returns only what was
    // posted in between.
    std::vector<Row> rows()
    {
        std::vector<Row> out;
        // The callback has no captures; the vector travels through the context pointer and is cast
        // back inside.
        postrow_drain(-1, [](void *ctx, const postrow *r) {
            static_cast<std::vector<Row> *>(ctx)->push_back({r->pr_object, r->pr_kind, r->pr_flags, r->pr_text});
        }, &out);
        return out;
    }
};

} // namespace

TEST_F(Posting, EachCallPostsOneLineOfItsKind)
{
    post("p %d", 1);
    error("e %s", "x");
    warn("w");
    bug("b");
    // Takes finished text, not a format, so the lone percent sign at the end comes through.
    poststring("s 100%");
    xsetpost();
    auto r = rows();
    ASSERT_EQ(r.size(), 6u);
    // Listed in the order of the calls above. The kinds are 0 for plain posts, 1 for errors, 2 for
    // warnings and 3 for bugs; xsetpost gives an empty line of kind 0.
    struct { long kind; const char *text; } want[] = {
        {0, "p 1"}, {1, "e x"}, {2, "w"}, {3, "b"}, {0, "s 100%"}, {0, ""},
    };
    for (size_t i = 0; i < r.size(); i++) {
        EXPECT_EQ(r[i].kind, want[i].kind) << i;
        EXPECT_EQ(r[i].text, want[i].text) << i;
        EXPECT_EQ(r[i].flags, 7) << i;
        EXPECT_EQ(r[i].obj, nullptr) << i;
    }
}

TEST_F(Posting, LongOutputIsCutAt2047)
{
    // At 3000 characters the text is over the limit by 953. The excess is dropped rather than
    // carried into another row, so two calls still give two rows.
    std::string big(3000, 'y');
    post("%s", big.c_str());
    object_error(nullptr, "%s", big.c_str());
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text, big.substr(0, 2047));
    EXPECT_EQ(r[1].text, big.substr(0, 2047));
}

TEST_F(Posting, PercentSignInTheResultIsPostedOnce)
{
    post("50%% done");
    // The argument holds conversions of its own. Formatting the result a second time would make
    // %d, %s and %n look for arguments that were not passed.
    error("%s", "%d %s %n");
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text, "50% done");
    EXPECT_EQ(r[1].text, "%d %s %n");
}

TEST_F(Posting, OnlyErrorsAreCounted)
{
    // The count is global and outlives a test, so it is zeroed before counting and again at the
    // end.
    errorcount_set(0);
    EXPECT_EQ(errorcount_get(), 0);
    error("one");
    object_error(nullptr, "two");
    warn("not counted");
    bug("not counted");
    object_warn(nullptr, "not counted");
    post("not counted");
    EXPECT_EQ(errorcount_get(), 2);
    // Starting from 41 shows that the setter takes any count and that error_sym adds exactly one
    // to it.
    errorcount_set(41);
    error_sym(nullptr, gensym("three"));
    EXPECT_EQ(errorcount_get(), 42);
    errorcount_set(0);
    EXPECT_EQ(errorcount_get(), 0);
}

TEST_F(Posting, SymbolTextIsPostedUnchanged)
{
    // Both symbols contain percent signs, which would be changed or misread if the name were used
    // as a format.
    post_sym(nullptr, gensym("%s 100%"));
    error_sym(nullptr, gensym("bad %d"));
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, 0);
    EXPECT_EQ(r[0].text, "%s 100%");
    EXPECT_EQ(r[1].kind, 1);
    EXPECT_EQ(r[1].text, "bad %d");
}

TEST_F(Posting, ObtrusiveErrorWithoutPatcherIsAnError)
{
    errorcount_set(0);
    // With a null object there is no patcher to show the error in, so it becomes an ordinary
    // console line of kind 1 and is counted.
    object_error_obtrusive(nullptr, "no patcher %d", 3);
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 1);
    EXPECT_EQ(r[0].text, "no patcher 3");
    EXPECT_EQ(errorcount_get(), 1);
    errorcount_set(0);
}

TEST_F(Posting, CpostAndRetiredCallsStayOffTheConsole)
{
    cpost("to the system log only\n");
    // Starts away from zero, so the zeros checked below must have been written by post_getpos.
    short x = 5, y = 6;
    post_getpos(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    post_init();
    post_mayshow();
    // Checks all the calls so far at once and leaves the queue empty, so the single row read next
    // can only come from post_displayrecent.
    EXPECT_TRUE(rows().empty());
    post_displayrecent();
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 3);
    EXPECT_EQ(r[0].text, "post_displayrecent: deprecated and no longer supported");
}

TEST_F(Posting, TraceSwitchTurnsOnOnceAndOffOnce)
{
    // Set by hand as a marker: a real change of the switch clears it, and a call that changes
    // nothing leaves it at 1. The test expects tracing to be off when it starts.
    g_post_tracewait = 1;
    trace_enable(1);
    EXPECT_EQ(g_post_trace, 1);
    EXPECT_EQ(g_post_tracewait, 0);
    g_post_tracewait = 1;
    trace_enable(1); // already on: nothing changes
    EXPECT_EQ(g_post_tracewait, 1);
    trace_enable(0);
    EXPECT_EQ(g_post_trace, 0);
    EXPECT_EQ(g_post_tracewait, 0);
    trace_enable(static_cast<short>(0x10000)); // zero in its 16 bits: off
    EXPECT_EQ(g_post_trace, 0);
}

#include "kernel/objects/class.h"
#include "kernel/objects/object.h"

TEST_F(Posting, ObtrusiveErrorOutsideAPatcherNamesTheObject)
{
    struct plain {
        object ob;
    };
    // The class is not registered by name; object_alloc takes the class pointer directly.
    plixclass *c = class_new("posttest_plain", nullptr, nullptr, sizeof(plain), nullptr, 0);
    auto *x = static_cast<object *>(object_alloc(c));
    ASSERT_NE(x, nullptr);
    object_error_obtrusive(x, "bad %s", "arguments");
    object_warn(x, "careful");
    std::vector<symbol *> names;
    // Drains directly instead of through rows(), because Row does not keep pr_name, the field that
    // carries the class name of the object.
    postrow_drain(-1, [](void *ctx, const postrow *r) {
        static_cast<std::vector<symbol *> *>(ctx)->push_back(r->pr_name);
    }, &names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], gensym("posttest_plain"));
    EXPECT_EQ(names[1], gensym("posttest_plain"));
    object_free(x);
}

// A feature not built yet is said once per class and message: the boxes of a window that opens all get the
// same pending message, and one line says it. Another message, or another class, is said again.
TEST_F(Posting, NotAvailableIsSaidOncePerClassAndMessage)
{
    struct plain {
        object ob;
    };
    plixclass *c1 = class_new("posttest_na1", nullptr, nullptr, sizeof(plain), nullptr, 0);
    plixclass *c2 = class_new("posttest_na2", nullptr, nullptr, sizeof(plain), nullptr, 0);
    // Two objects share c1 and one belongs to c2, so a message remembered per object would show up
    // as an extra line.
    auto *a = static_cast<object *>(object_alloc(c1));
    auto *b = static_cast<object *>(object_alloc(c1));
    auto *other = static_cast<object *>(object_alloc(c2));
    ASSERT_TRUE(a && b && other);
    object_notavailable(a, "frob");
    object_notavailable(b, "frob");
    object_notavailable(a, "frob");
    object_notavailable(a, "twiddle");
    object_notavailable(other, "frob");
    std::vector<std::string> said;
    for (const Row &r : rows())
        said.push_back(r.text);
    // Five calls give three lines: the second and third "frob" are silent, "twiddle" is a new
    // message, and the last "frob" comes from another class.
    EXPECT_EQ(said, (std::vector<std::string>{"frob: not available yet", "twiddle: not available yet",
                                              "frob: not available yet"}));
    // Clears what has been said, so "frob" is posted again even for a class that had already said
    // it.
    object_notavailable_forget();
    object_notavailable(b, "frob");
    EXPECT_EQ(rows().size(), 1u);
    object_free(a);
    object_free(b);
    object_free(other);
}

#include "kernel/symbols/atom.h"

TEST_F(Posting, PostatomPostsTheTextFormOfTheAtom)
{
    atom a;
    // The text form ends in a blank, which is why "freq " and "42 " are expected below.
    atom_setsym(&a, gensym("freq"));
    postatom(&a);
    atom_setlong(&a, 42);
    postatom(&a);
    atom nothing{};
    nothing.a_type = A_NOTHING;
    postatom(&nothing); // empty text: nothing posted
    postatom(nullptr);
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text, "freq ");
    EXPECT_EQ(r[1].text, "42 ");
}

TEST_F(Posting, PostatomOfAHugeSymbolIsCutNotOverrun)
{
    atom a;
    // With 40000 characters the text fills the whole line, so the 2047 expected characters are all
    // 'z' and the closing blank is lost to the cut.
    atom_setsym(&a, gensym(std::string(40000, 'z').c_str()));
    postatom(&a);
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text, std::string(2047, 'z'));
}
