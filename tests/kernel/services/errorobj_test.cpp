// The "error" box: errors posted anywhere reach listening error objects as "error" messages with the poster's
// console name first; subscription follows the listening flag; long lines never overrun the dispatch buffer.
#include <gtest/gtest.h>

#include <string>

#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/errorobj.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/ports_helper.h"
#include "postcapture.h"

namespace {

struct poster {
    object ob;
};

void *poster_postname(poster *)
{
    return gensym("metro");
}

plixclass *poster_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("errtest_poster", nullptr, nullptr, sizeof(poster), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(poster_postname), "postname", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class ErrorObject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { error_initclass(); }
    void SetUp() override
    {
        g_portlog.clear();
        src = static_cast<poster *>(object_alloc(poster_class()));
    }
    void TearDown() override
    {
        for (object *o : made)
            freeobject(o);
        freeobject(&src->ob);
    }
    // A listening (or not) error object whose outlet feeds a logging receiver.
    t_errorobj *listener(const char *tag, t_atom_long flag)
    {
        auto *e = static_cast<t_errorobj *>(error_new(flag));
        portrecv *r = portrecv_new(tag);
        outlet_add(e->e_ob.o_outlet, &r->ob);
        made.push_back(&e->e_ob); // freed first: leaves the listener list before its receiver goes
        made.push_back(&r->ob);
        return e;
    }
    poster *src = nullptr;
    std::vector<object *> made;
};

TEST_F(ErrorObject, ObjectErrorsArriveWithTheNameAndNumbers)
{
    listener("E", 1);
    PostCapture cap;
    object_error(&src->ob, "bad arguments");
    error("anonymous 3 2.5 words");
    EXPECT_EQ(portlog_joined(), "E:error metro: bad arguments|E:error anonymous 3 2.5 words");
}

TEST_F(ErrorObject, ListenersOutputInTheOrderTheyStarted)
{
    t_errorobj *b = listener("B", 0);
    listener("A", 1);
    error_int(b, 1);
    PostCapture cap;
    error("x");
    EXPECT_EQ(portlog_joined(), "A:error x|B:error x");
}

TEST_F(ErrorObject, ListeningFollowsIntAndFloat)
{
    t_errorobj *e = listener("E", 0);
    PostCapture cap;
    error("unheard");
    EXPECT_EQ(portlog_joined(), "");

    // 5 then 7: subscribed once, so each error arrives once.
    typedmess(&e->e_ob, gensym("int"), 1, [] {
        static atom a;
        atom_setlong(&a, 5);
        return &a;
    }());
    error_int(e, 7);
    error("once");
    EXPECT_EQ(portlog_joined(), "E:error once");

    error_int(e, 0);
    error("gone");
    EXPECT_EQ(portlog_joined(), "E:error once");

    error_float(e, 0.75); // truncates to 0: still off
    error("still gone");
    error_float(e, -1.5);
    error("back");
    EXPECT_EQ(portlog_joined(), "E:error once|E:error back");
    EXPECT_EQ(e->e_listening, 1);
}

TEST_F(ErrorObject, FreeingAListenerUnsubscribesIt)
{
    auto *e = static_cast<t_errorobj *>(error_new(1));
    freeobject(&e->e_ob);
    listener("E", 1);
    PostCapture cap;
    error("after");
    EXPECT_EQ(portlog_joined(), "E:error after");
}

TEST_F(ErrorObject, LongestLineKeepsEveryWord)
{
    // 1,023 one-letter words: a full 2,047-character line, four times the stack buffer.
    std::string line;
    for (int i = 0; i < 1023; i++)
        line += i ? " w" : "w";
    ASSERT_EQ(line.size(), 2045u);
    line += " z"; // 2,047 characters, 1,024 words
    struct counter {
        object ob;
        long words;
        symbol *last;
    };
    static plixclass *cc = [] {
        plixclass *k = class_new("errtest_counter", nullptr, nullptr, sizeof(counter), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(+[](counter *x, symbol *, long ac, atom *av) {
                            x->words = ac;
                            x->last = ac ? atom_getsym(av + ac - 1) : nullptr;
                        }),
                        "error", A_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *c = static_cast<counter *>(object_alloc(cc));
    error_subscribe(&c->ob);
    PostCapture cap;
    object_error(&src->ob, "%s", line.c_str());
    error_unsubscribe(&c->ob);
    // The name and all 1,024 words arrive.
    EXPECT_EQ(c->words, 1025);
    EXPECT_EQ(c->last, gensym("z"));
    freeobject(&c->ob);
}

TEST_F(ErrorObject, AssistTexts)
{
    t_errorobj *e = listener("E", 0);
    char buf[256] = "";
    error_assist(e, nullptr, 1, 0, buf);
    EXPECT_STREQ(buf, " 1 Turns Error Listening On, 0 Turns It Off");
    error_assist(e, nullptr, 2, 0, buf);
    EXPECT_STREQ(buf, " Error Message Output");
}

TEST_F(ErrorObject, PostsHaveNoListenersHere)
{
    listener("E", 1);
    PostCapture cap;
    post("a plain post");
    post_dispatch(&src->ob, "direct");
    EXPECT_EQ(portlog_joined(), "");
}

} // namespace
