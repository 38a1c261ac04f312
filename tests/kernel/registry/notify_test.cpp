// Attaching, subscribing and notification, including receivers that detach or free clients, or end the
// server's registration, while a notification is being delivered.
#include "kernel/kernel_testing.h"
#include "kernel/objcore_helper.h"
#include "kernel/registry_helper.h"

#include <string>
#include <vector>

#include "kernel/containers/linklist.h"
#include "kernel/objects/obex_private.h"

namespace {

struct Served : testing::Test {
    plixclass *c = listener_class("ntf_listener");
    listener *server = nullptr;
    symbol *name = nullptr;
    void SetUp() override
    {
        server = listener_new(c);
        name = symbol_unique();
        object_register(nobox(), name, server);
    }
    void TearDown() override
    {
        if (server)
            object_release(server);
    }
    listener *client()
    {
        listener *l = listener_new(c);
        EXPECT_EQ(object_attach(nobox(), name, l), server);
        return l;
    }
};

TEST_F(Served, ClientsHearTheServerWithItsRegisteredName)
{
    listener *a = client(), *b = client();
    int data = 0;
    EXPECT_EQ(object_notify(server, gensym("changed"), &data), 0);
    for (listener *l : {a, b}) {
        EXPECT_EQ(l->heard, 1);
        EXPECT_EQ(l->lastname, name);
        EXPECT_EQ(l->lastmsg, gensym("changed"));
        EXPECT_EQ(l->lastsender, &server->ob);
        EXPECT_EQ(l->lastdata, &data);
    }
    EXPECT_EQ(server->heard, 0);
    EXPECT_EQ(object_detach(nobox(), name, a), 0);
    object_notify(server, gensym("changed"), nullptr);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(b->heard, 2);
    object_release(a);
    object_release(b);
}

TEST_F(Served, AnObjectAttachedToItselfHearsItselfOnce)
{
    EXPECT_EQ(object_attach(nobox(), name, server), server);
    object_notify(server, gensym("self"), nullptr);
    EXPECT_EQ(server->heard, 1);
    EXPECT_EQ(server->lastname, name);
    EXPECT_EQ(object_detach(nobox(), name, server), 0);
    object_notify(server, gensym("self"), nullptr);
    EXPECT_EQ(server->heard, 1);
}

TEST_F(Served, AttachingTwiceIsHarmless)
{
    listener *a = client();
    EXPECT_EQ(object_attach(nobox(), name, a), server);
    EXPECT_EQ(obex_private::quickref_of(a)->q_servercount, 1);
    object_notify(server, gensym("once"), nullptr);
    EXPECT_EQ(a->heard, 1);
    object_release(a);
}

TEST_F(Served, AClientOfTwoServersKeepsAListUntilOneRemains)
{
    listener *other = listener_new(c);
    symbol *othername = symbol_unique();
    object_register(nobox(), othername, other);
    listener *a = client();
    object_attach(nobox(), othername, a);
    obex_quickref *qr = obex_private::quickref_of(a);
    ASSERT_EQ(qr->q_servercount, 2);
    EXPECT_EQ(linklist_getsize(static_cast<t_linklist *>(qr->q_servers)), 2);
    object_detach(nobox(), name, a);
    EXPECT_EQ(qr->q_servercount, 1);
    EXPECT_EQ(qr->q_servers, other);
    object_release(a);
    object_release(other);
}

TEST_F(Served, FreeingAClientDetachesItFromEveryServer)
{
    listener *s2 = listener_new(c), *s3 = listener_new(c);
    object_register(nobox(), symbol_unique(), s2);
    object_register(nobox(), symbol_unique(), s3);
    listener *a = client();
    object_attach_byptr(a, s2);
    object_attach_byptr(a, s3);
    EXPECT_EQ(obex_private::quickref_of(a)->q_servercount, 3);
    object_release(a);
    for (listener *s : {server, s2, s3}) {
        EXPECT_FALSE(obex_private::quickref_of(s)->q_flags & OBEX_QR_HASCLIENTS);
        object_notify(s, gensym("after"), nullptr);   // nobody left to call
    }
    object_release(s2);
    object_release(s3);
}

// A client of many servers (as a parameter hub is of every parameter) losing them in the order they came,
// against it and from the middle out: each leaves the list at once, and the rest still hear their client.
TEST_F(Served, AClientOfManyServersLosesThemInAnyOrder)
{
    const int n = 41;
    for (int pattern = 0; pattern < 3; ++pattern) {
        listener *a = listener_new(c);
        std::vector<listener *> servers;
        for (int i = 0; i < n; ++i) {
            listener *s = listener_new(c);
            object_register(nobox(), symbol_unique(), s);
            object_attach_byptr(a, s);
            servers.push_back(s);
        }
        obex_quickref *qr = obex_private::quickref_of(a);
        ASSERT_EQ(qr->q_servercount, n);
        std::vector<int> order;
        for (int i = 0; i < n; ++i)
            order.push_back(pattern == 0 ? i : pattern == 1 ? n - 1 - i : i % 2 ? n / 2 + (i + 1) / 2 : n / 2 - i / 2);
        std::vector<bool> gone(n, false);
        for (int k = 0; k < n; ++k) {
            object_release(servers[order[k]]); // unregistered: the client's list drops it
            gone[order[k]] = true;
            ASSERT_EQ(qr->q_servercount, n - 1 - k) << pattern << " " << order[k];
            if (k + 1 < n) {
                int alive = 0;
                while (gone[alive])
                    ++alive;
                const long before = a->heard;
                object_notify(servers[alive], gensym("still"), nullptr);
                ASSERT_EQ(a->heard, before + 1) << pattern << " " << alive;
            }
        }
        object_release(a);
    }
}

TEST_F(Served, TheLastUnregistrationTellsClientsFreeAndEmptiesTheirLists)
{
    listener *a = client();
    object_release(server);
    server = nullptr;
    EXPECT_EQ(a->lastmsg, gensym("free"));
    EXPECT_EQ(obex_private::quickref_of(a)->q_servercount, 0);
    object_release(a);
}

TEST(Notify, NonObjectsAnswerMinusOneAndCallNobody)
{
    char junk[64] = {};
    EXPECT_EQ(object_notify(junk, gensym("x"), nullptr), -1);
    EXPECT_EQ(object_notify(nullptr, gensym("x"), nullptr), -1);
    EXPECT_EQ(object_notify_specific(junk, gensym("x"), nullptr, junk), -1);
}

TEST(Notify, AttachByPointerToAnUnregisteredServerNamesBothClasses)
{
    listener *server = listener_new(listener_class("ntf_unreg_server"));
    listener *a = listener_new(listener_class("ntf_unreg_client"));
    PostCapture cap;
    EXPECT_EQ(object_attach_byptr(a, server), -1);
    EXPECT_NE(cap.text().find("object_attach_byptr: ntf_unreg_server is not registered. trying to attach "
                              "ntf_unreg_client"),
              std::string::npos);
    EXPECT_EQ(object_detach_byptr(a, server), -1);
    object_attach_byptr_register(a, server, nullptr);
    object_notify(server, gensym("hello"), nullptr);
    EXPECT_EQ(a->heard, 1);
    object_release(a);
    object_release(server);
}

TEST(Notify, ABoxObjectNotifiesItsClientsAndThenItsBoxsClients)
{
    plixclass *boxed = listener_class("ntf_boxed");
    boxed->c_flags |= CLASS_FLAG_BOX;
    plixclass *plain = listener_class("ntf_box");
    listener *box = listener_new(plain), *inner = listener_new(boxed);
    object_register(nobox(), symbol_unique(), box);
    object_register(nobox(), symbol_unique(), inner);
    object_obex_storeflags(inner, gensym("#B"), &box->ob, 0);
    listener *hears_box = listener_new(plain), *hears_inner = listener_new(plain);
    object_attach_byptr(hears_box, box);
    object_attach_byptr(hears_inner, inner);
    object_notify(inner, gensym("moved"), nullptr);
    EXPECT_EQ(hears_inner->heard, 1);
    EXPECT_EQ(hears_box->heard, 1);
    EXPECT_EQ(hears_box->lastsender, &box->ob);
    object_notify(box, gensym("moved"), nullptr);
    EXPECT_EQ(hears_inner->heard, 1);
    for (listener *o : {hears_box, hears_inner, inner, box})
        object_release(o);
}

TEST(Notify, SubscribersAreAttachedWhenTheNameIsRegistered)
{
    plixclass *c = listener_class("ntf_sub"), *other = listener_class("ntf_sub_other");
    symbol *ns = gensym("ntf_sub_ns"), *name = gensym("later");
    listener *a = listener_new(c), *picky = listener_new(c);
    EXPECT_EQ(object_subscribe(ns, name, nullptr, a), nullptr);
    EXPECT_EQ(object_subscribe(ns, name, gensym("ntf_sub"), picky), nullptr);
    EXPECT_EQ(object_subscribe(ns, name, nullptr, a), nullptr);   // already subscribed

    listener *wrong = listener_new(other);
    object_register(ns, name, wrong);
    EXPECT_EQ(a->lastmsg, gensym("subscribe_attach"));
    EXPECT_EQ(a->lastdata, wrong);
    EXPECT_EQ(picky->heard, 0);   // another class: not attached
    object_release(wrong);
    a->heard = 0;

    listener *right = listener_new(c);
    object_register(ns, name, right);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(picky->heard, 1);
    EXPECT_EQ(picky->lastmsg, gensym("subscribe_attach"));

    EXPECT_EQ(object_unsubscribe(ns, name, nullptr, picky), 0);
    EXPECT_EQ(object_unsubscribe(ns, name, nullptr, picky), -1);
    object_notify(right, gensym("x"), nullptr);
    EXPECT_EQ(picky->heard, 1);
    EXPECT_EQ(a->heard, 2);
    object_unsubscribe(ns, name, nullptr, a);
    for (listener *o : {right, a, picky})
        object_release(o);
}

TEST(Notify, SubscribingToARegisteredNameOfAnotherClassAttachesAtOnce)
{
    symbol *ns = gensym("ntf_now_ns"), *name = gensym("now");
    listener *server = listener_new(listener_class("ntf_now_server"));
    object_register(ns, name, server);
    listener *a = listener_new(listener_class("ntf_now_client"));
    EXPECT_EQ(object_subscribe(ns, name, gensym("some_other_class"), a), server);
    EXPECT_EQ(a->lastmsg, gensym("subscribe_attach"));
    EXPECT_EQ(a->lastdata, server);
    object_unsubscribe(ns, name, nullptr, a);
    object_release(a);
    object_release(server);
}

/* ---- receivers that change the clients while being notified ---- */

void detach_self(listener *self, symbol *, object *sender)
{
    object_detach_byptr(self, sender);
}

void detach_other(listener *self, symbol *, object *sender)
{
    object_detach_byptr(static_cast<listener *>(self->arg), sender);
}

listener *g_freed_by_hook = nullptr;

void free_other(listener *self, symbol *, object *)
{
    if (self->arg) {
        g_freed_by_hook = static_cast<listener *>(self->arg);
        object_release(self->arg);
        self->arg = nullptr;
    }
}

void free_self(listener *self, symbol *, object *)
{
    self->hook = nullptr;
    object_release(self);
}

void free_sender(listener *self, symbol *msg, object *sender)
{
    if (msg != gensym("go"))
        return;
    self->hook = nullptr;
    object_release(sender);
}

TEST_F(Served, ReceiversMayDetachThemselvesAndOthersDuringADelivery)
{
    listener *a = client(), *b = client(), *d = client();
    a->hook = detach_self;
    b->hook = detach_other;
    b->arg = d;
    d->hook = detach_other;
    d->arg = b;
    object_notify(server, gensym("go"), nullptr);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(b->heard + d->heard, 1);   // whichever ran first detached the other
    object_notify(server, gensym("go"), nullptr);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(b->heard + d->heard, 2);   // only the survivor hears again
    EXPECT_EQ(obex_private::quickref_of(server)->q_servercount, 0);
    for (listener *l : {a, b, d})
        object_release(l);
}

TEST_F(Served, ReceiversMayFreeClientsDuringADelivery)
{
    listener *a = client(), *b = client(), *d = client();
    a->hook = free_self;
    b->hook = free_other;
    b->arg = d;
    d->hook = free_other;
    d->arg = b;
    long before = g_listener_frees;
    object_notify(server, gensym("go"), nullptr);
    EXPECT_EQ(g_listener_frees, before + 2);
    object_notify(server, gensym("go"), nullptr);
    EXPECT_EQ(g_listener_frees, before + 2);
    listener *survivor = g_freed_by_hook == b ? d : b;
    object_release(survivor);
}

TEST_F(Served, AReceiverMayFreeTheServerDuringADelivery)
{
    listener *a = client(), *b = client();
    a->hook = free_sender;
    b->hook = free_sender;
    long before = g_listener_frees;
    object_notify(server, gensym("go"), nullptr);
    server = nullptr;
    EXPECT_EQ(g_listener_frees, before + 1);
    EXPECT_EQ(a->heard + b->heard, 5);   // "go" to the first, "willfree" and "free" to both, then nothing
    EXPECT_TRUE(a->hook == nullptr || b->hook == nullptr);
    EXPECT_EQ(obex_private::quickref_of(a)->q_servercount, 0);
    EXPECT_EQ(obex_private::quickref_of(b)->q_servercount, 0);
    object_release(a);
    object_release(b);
}

} // namespace
