// What each inlet of an object takes, as the inlet menu lists it: the leftmost inlet and every inlet that
// forwards to the object (through a proxy or straight) list the class's messages for users, an inlet that
// forwards to another object lists that object's, a typed number inlet its two numbers, and a number past
// the last inlet nothing. Internal and undocumented messages never show.
#include <gtest/gtest.h>

#include "kernel/attributes/attrattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/mouse/BoxInletMessages.h"

#include <string>
#include <vector>

namespace BoxInletMessages_tests {
namespace {

struct target {
    object ob;
};

struct owner {
    object ob;
    void *proxy;
    long stuff;
    target *other;
};

void nothing(void *) {}
void takesLong(void *, long) {}
void takesList(void *, symbol *, long, atom *) {}
void *internal(void *) { return nullptr; }

plixclass *targetClass()
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("inletmsgtest.target", nullptr, nullptr, (long)sizeof(target), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(nothing), "stop", A_NOTHING, 0);
        class_addmethod(c, PLIX_METHOD(takesList), "clear", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(internal), "notify", A_CANT, 0);
    }
    return c;
}

plixclass *ownerClass()
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("inletmsgtest.owner", nullptr, nullptr, (long)sizeof(owner), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(nothing), "bang", A_NOTHING, 0);
        class_addmethod(c, PLIX_METHOD(takesLong), "int", A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(takesLong), "in2", A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(takesList), "set", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(nothing), "dump", A_NOTHING, 0);
        class_addmethod(c, PLIX_METHOD(internal), "mousedown", A_CANT, 0);
        object *dump = class_getmethod_object(c, gensym("dump"));
        EXPECT_NE(dump, nullptr);
        if (dump)
            object_addattr_parse(dump, "undocumented", csym_long, 0, "1");
    }
    return c;
}

std::vector<std::string> names(const std::vector<symbol *> &messages)
{
    std::vector<std::string> out;
    for (symbol *s : messages)
        out.push_back(s->s_name);
    return out;
}

TEST(BoxInletMessages, EachInletListsWhatItsReceiverTakes)
{
    auto *x = (owner *)object_alloc(ownerClass());
    ASSERT_NE(x, nullptr);
    x->other = (target *)object_alloc(targetClass());
    ASSERT_NE(x->other, nullptr);
    // Inlets 1 to 4: a proxy, an int inlet calling "in2", one forwarding to the other object, one untyped
    // straight to the owner.
    x->proxy = proxy_append(x, 1, &x->stuff);
    ASSERT_NE(x->proxy, nullptr);
    ASSERT_NE(inlet_append(&x->ob, &x->ob, csym_int, gensym("in2")), nullptr);
    ASSERT_NE(inlet_append(&x->ob, &x->other->ob, nullptr, nullptr), nullptr);
    ASSERT_NE(inlet_append(&x->ob, &x->ob, nullptr, nullptr), nullptr);
    ASSERT_EQ(inlet_count(&x->ob), 5);

    const std::vector<std::string> own = {"bang", "in2", "int", "set"};
    struct Case {
        long inlet;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {0, own}, {1, own}, {2, {"float", "int"}}, {3, {"clear", "stop"}}, {4, own}, {5, {}}, {-1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("inlet " + std::to_string(c.inlet));
        EXPECT_EQ(names(boxInletMessages(&x->ob, c.inlet)), c.want);
    }
    EXPECT_TRUE(boxInletMessages(nullptr, 0).empty());
    object *other = &x->other->ob;
    object_free(x->proxy); // an object frees its own proxies
    freeobject(&x->ob);
    freeobject(other);
}

struct sink {
    object ob;
    void *proxy;
    long stuff;
};

std::vector<std::string> s_received;

void sinkBang(sink *x) { s_received.push_back("bang at " + std::to_string(proxy_getinlet(&x->ob))); }
void sinkInt(sink *x, long n) { s_received.push_back("int " + std::to_string(n) + " at " + std::to_string(proxy_getinlet(&x->ob))); }
void sinkIn2(sink *, long n) { s_received.push_back("in2 " + std::to_string(n)); }
void sinkSet(sink *, symbol *, long ac, atom *) { s_received.push_back("set with " + std::to_string(ac)); }

// The entry chosen from an inlet's menu goes to that inlet as the bare word (a number word with 0): through a
// proxy the object knows the inlet, a typed inlet calls its method; past the last inlet nothing is sent.
TEST(BoxInletMessages, TheChosenMessageGoesToItsInlet)
{
    static plixclass *c = [] {
        plixclass *k = class_new("inletmsgtest.sink", nullptr, nullptr, (long)sizeof(sink), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(sinkBang), "bang", A_NOTHING, 0);
        class_addmethod(k, PLIX_METHOD(sinkInt), "int", A_LONG, 0);
        class_addmethod(k, PLIX_METHOD(sinkIn2), "in2", A_LONG, 0);
        class_addmethod(k, PLIX_METHOD(sinkSet), "set", A_GIMME, 0);
        return k;
    }();
    auto *x = (sink *)object_alloc(c);
    ASSERT_NE(x, nullptr);
    x->proxy = proxy_append(x, 1, &x->stuff);
    ASSERT_NE(x->proxy, nullptr);
    ASSERT_NE(inlet_append(&x->ob, &x->ob, csym_int, gensym("in2")), nullptr);
    struct Case {
        long inlet;
        const char *message;
        bool sent;
        const char *received;
    } cases[] = {
        {0, "bang", true, "bang at 0"}, {1, "bang", true, "bang at 1"}, {0, "int", true, "int 0 at 0"},
        {1, "int", true, "int 0 at 1"}, {2, "int", true, "in2 0"},      {0, "set", true, "set with 0"},
        {3, "bang", false, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.message) + " to inlet " + std::to_string(k.inlet));
        s_received.clear();
        EXPECT_EQ(boxInletSend(&x->ob, k.inlet, gensym(k.message)), k.sent);
        EXPECT_EQ(s_received.empty() ? "" : s_received.back(), k.received);
    }
    EXPECT_FALSE(boxInletSend(&x->ob, 0, gensym("")));
    object_free(x->proxy);
    freeobject(&x->ob);
}

} // namespace
} // namespace BoxInletMessages_tests
