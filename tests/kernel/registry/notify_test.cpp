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

// Exercises registration, attachment and notification with listener objects that count what they
// hear and remember the last message, name, sender and data. The fixture registers one server
// under a unique name, and client() makes listeners attached to it; tests release the clients
// themselves, while TearDown releases the server unless the test has set it to null. Later tests
// give listeners a hook that detaches, frees or attaches others from inside a delivery. The last
// one is driven by a table: each case puts its state in a Scenario that the hook reaches through a
// global pointer, and the order of calls is compared for the notice under way and for the one
// after.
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
        // A test that ends the server itself must set the pointer to null, or it would be released
        // a second time here.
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
    // A server does not hear its own notices unless it is attached to itself, as the next test
    // does.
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
    // The second attach adds no entry to the client's side either, so a single detach is enough to
    // undo both.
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
    // q_servers changes form with the count: a linklist while there are two servers, but the
    // server's own pointer once one remains, as checked below. Code reading it must look at
    // q_servercount before it casts.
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
    // Attaching by pointer needs no name here, but it does need s2 and s3 to be registered
    // already.
    object_attach_byptr(a, s2);
    object_attach_byptr(a, s3);
    EXPECT_EQ(obex_private::quickref_of(a)->q_servercount, 3);
    object_release(a);
    for (listener *s : {server, s2, s3}) {
        // The flag on the server's side must go with its last client, so that a later notice finds
        // no trace of the freed listener.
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
    // Pattern 0 removes the servers first to last and pattern 1 last to first. Pattern 2 starts at
    // the middle and alternates sides: with n = 41 it gives 20, 21, 19, 22, 18 and so on, ending
    // with 40 and 0, so each index comes up exactly once.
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
            // After the last removal no server is left, and the search for a live one would run
            // past the end of gone.
            if (k + 1 < n) {
                int alive = 0;
                while (gone[alive])
                    ++alive;
                // Read after the release, not before it, because a server that goes away sends its
                // clients messages of its own, which also raise heard.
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
    // Keeps TearDown from releasing the server again.
    server = nullptr;
    EXPECT_EQ(a->lastmsg, gensym("free"));
    // The client outlives its server, so its count must drop to zero; otherwise releasing it next
    // would try to leave a server that is gone.
    EXPECT_EQ(obex_private::quickref_of(a)->q_servercount, 0);
    object_release(a);
}

TEST(Notify, NonObjectsAnswerMinusOneAndCallNobody)
{
    // Zeroed memory that was never set up as an object: the calls have to recognise this and
    // answer -1, just as they do for null.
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
    // The refused attach left nothing behind, so there is nothing to detach.
    EXPECT_EQ(object_detach_byptr(a, server), -1);
    // Registers the server as part of attaching, with no name given, which is why the same pair
    // that failed above now works.
    object_attach_byptr_register(a, server, nullptr);
    object_notify(server, gensym("hello"), nullptr);
    EXPECT_EQ(a->heard, 1);
    object_release(a);
    object_release(server);
}

TEST(Notify, ABoxObjectNotifiesItsClientsAndThenItsBoxsClients)
{
    plixclass *boxed = listener_class("ntf_boxed");
    // The flag is set on the class before any object of it is made. It marks inner as the kind of
    // object whose notices are passed on to its box.
    boxed->c_flags |= CLASS_FLAG_BOX;
    plixclass *plain = listener_class("ntf_box");
    listener *box = listener_new(plain), *inner = listener_new(boxed);
    object_register(nobox(), symbol_unique(), box);
    object_register(nobox(), symbol_unique(), inner);
    // Stores the box under the "#B" key of inner, the link through which a notice from inner finds
    // its way to box.
    object_obex_storeflags(inner, gensym("#B"), &box->ob, 0);
    listener *hears_box = listener_new(plain), *hears_inner = listener_new(plain);
    object_attach_byptr(hears_box, box);
    object_attach_byptr(hears_inner, inner);
    object_notify(inner, gensym("moved"), nullptr);
    EXPECT_EQ(hears_inner->heard, 1);
    EXPECT_EQ(hears_box->heard, 1);
    // The box's clients see the box as the sender, not the inner object that started the notice.
    EXPECT_EQ(hears_box->lastsender, &box->ob);
    object_notify(box, gensym("moved"), nullptr);
    // Forwarding runs one way only: a notice from the box does not reach the clients of the object
    // inside it.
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
    // The repeat must not add a second subscription; the count of 1 after the second registration
    // below shows that a is told once.
    EXPECT_EQ(object_subscribe(ns, name, nullptr, a), nullptr);   // already subscribed

    listener *wrong = listener_new(other);
    // The subscription of a names no class, so an object of any class will do, while picky waits
    // for one of class ntf_sub.
    object_register(ns, name, wrong);
    EXPECT_EQ(a->lastmsg, gensym("subscribe_attach"));
    EXPECT_EQ(a->lastdata, wrong);
    EXPECT_EQ(picky->heard, 0);   // another class: not attached
    object_release(wrong);
    // Releasing wrong sent a further messages, so the count starts again from zero before the next
    // registration.
    a->heard = 0;

    listener *right = listener_new(c);
    // A subscription outlives the server it attached to: a is attached again to the new object
    // under the same name without subscribing anew.
    object_register(ns, name, right);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(picky->heard, 1);
    EXPECT_EQ(picky->lastmsg, gensym("subscribe_attach"));

    EXPECT_EQ(object_unsubscribe(ns, name, nullptr, picky), 0);
    EXPECT_EQ(object_unsubscribe(ns, name, nullptr, picky), -1);
    object_notify(right, gensym("x"), nullptr);
    // Unsubscribing also detached picky from the object registered now, so its count stays at the
    // one subscribe_attach, while a goes from 1 to 2.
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
    // The class asked for is not the server's, yet the call attaches and returns the server: the
    // filter holds back later registrations, not a name that is already taken when the
    // subscription is made.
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

// Tells the test which of two listeners was freed, since the one that hears first depends on their
// addresses.
listener *g_freed_by_hook = nullptr;

// Clears arg after the release, so a later notice to the survivor finds nothing to free and cannot
// release the same listener twice.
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
    // Has to come before the release, since self may not be touched once it has been freed.
    self->hook = nullptr;
    object_release(self);
}

void free_sender(listener *self, symbol *msg, object *sender)
{
    // Releasing the sender sends "willfree" and "free" to its clients, which run this hook again
    // while the first call is still inside object_release. Without this test the other client's
    // hook would release the sender a second time.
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
    // If b runs first it detaches d, which is then skipped although it was attached when the
    // notice began; if d runs first it is the other way round. The sum is 1 in both cases.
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
    // Two are freed: a by itself, and one of b and d by the other. The freed one never gets to run
    // its own hook, or the count would be 3.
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
    // The hook has already released the server during the notice, so the pointer is dropped before
    // TearDown can see it.
    server = nullptr;
    EXPECT_EQ(g_listener_frees, before + 1);
    // That is 1 + 2 + 2: the second client never hears "go", because the server was gone before
    // its turn.
    EXPECT_EQ(a->heard + b->heard, 5);   // "go" to the first, "willfree" and "free" to both, then nothing
    EXPECT_TRUE(a->hook == nullptr || b->hook == nullptr);
    EXPECT_EQ(obex_private::quickref_of(a)->q_servercount, 0);
    EXPECT_EQ(obex_private::quickref_of(b)->q_servercount, 0);
    object_release(a);
    object_release(b);
}

} // namespace

/* ---- the order clients hear a notice in, and clients attached or detached while it is delivered ----
** Clients hear a notice in the order of their address modulo 13, and in the order they attached among equal
** ones. A client detached or freed during a delivery is not called after; one attached during it is called
** when it lands after the place the delivery has reached (a later residue, or behind a client of the
** current residue still to come), and never twice for one attach. */

enum class Act { None, DetachTarget, FreeTarget, AttachTarget, DetachAndAttachTarget, AttachAndDetachTarget,
                 DetachAll, DetachSelfAndAttachTarget };

// Shares the log with the attach indexes, so it has to stay larger than any of them.
constexpr int kFresh = 99;   // the client made for the case, attached by the actor
// Used as a target only, where it means the acting client itself. In the actor field the same -1
// means that nobody acts.
constexpr int kSelf = -1;

// One row of the table. Fields that an action does not use are left at 0: DetachAll ignores
// target, and fresh_slot matters only when target is kFresh.
struct DuringCase {
    const char *what;
    std::vector<int> slots;   // residues of the clients attached before the notice, in attach order
    int actor;                // the client that acts the first time it hears "go" (-1: nobody acts)
    Act act;
    int target;               // a client's attach index, kSelf, or kFresh
    int fresh_slot;           // residue of the fresh client
    std::vector<int> heard;   // who heard "go", in order
    std::vector<int> after;   // who hears the next notice, in order
};

struct Scenario {
    symbol *name = nullptr;
    std::vector<listener *> clients;   // by attach index
    listener *fresh = nullptr;
    std::vector<int> log;
    int actor = -1;
    Act act = Act::None;
    int target = 0;
    // Lets the actor act just once. A client that detaches and attaches itself may hear the same
    // "go" again, and would otherwise move itself behind its residue over and over.
    bool done = false;
    // Turns a listener into the number the expected lists use. An unknown one gives -2, which no
    // list contains, so a stray call shows up as a mismatch. Freed clients are null in the vector
    // and match nothing.
    int id_of(const listener *l) const
    {
        for (size_t i = 0; i < clients.size(); i++)
            if (clients[i] == l)
                return (int)i;
        return l == fresh ? kFresh : -2;
    }
};

// Points at a local of the test's loop, so it is valid only while that case runs; the hook has no
// other way to find the case's state.
Scenario *g_scenario = nullptr;

void scenario_hook(listener *self, symbol *msg, object *)
{
    Scenario &sc = *g_scenario;
    // Other messages a listener may receive are left out, so the log holds only the two notices
    // being compared.
    if (msg != gensym("go") && msg != gensym("next"))
        return;
    const int me = sc.id_of(self);
    // Logged before acting, so a client that detaches or frees itself still counts as having heard
    // the notice.
    sc.log.push_back(me);
    if (msg != gensym("go") || me != sc.actor || sc.done)
        return;
    sc.done = true;
    listener *t = sc.target == kSelf ? self : sc.target == kFresh ? sc.fresh : sc.clients[(size_t)sc.target];
    switch (sc.act) {
    case Act::None:
        break;
    case Act::DetachTarget:
        object_detach(nobox(), sc.name, t);
        break;
    case Act::FreeTarget:
        // When the target is the acting client, self is gone after this, and nothing below uses
        // it. The entry in clients is set to null, so the cleanup at the end of the case does not
        // release it again, while the other indexes keep their meaning.
        object_release(t);
        for (listener *&l : sc.clients)
            if (l == t)
                l = nullptr;
        break;
    case Act::AttachTarget:
        object_attach(nobox(), sc.name, t);
        break;
    case Act::DetachAndAttachTarget:
        // The pair moves the client behind all others of its residue, because order among equals
        // follows the time of attaching.
        object_detach(nobox(), sc.name, t);
        object_attach(nobox(), sc.name, t);
        break;
    case Act::AttachAndDetachTarget:
        object_attach(nobox(), sc.name, t);
        object_detach(nobox(), sc.name, t);
        break;
    case Act::DetachAll:
        // Includes the actor itself and clients that have already been called.
        for (listener *l : sc.clients)
            object_detach(nobox(), sc.name, l);
        break;
    case Act::DetachSelfAndAttachTarget:
        object_detach(nobox(), sc.name, self);
        object_attach(nobox(), sc.name, t);
        break;
    }
}

// Has to match the modulus of the delivery order under test; with another value the residues asked
// for would no longer predict who hears first.
constexpr uintptr_t kOrderModulus = 13;

// A listener whose address has the residue asked for; the ones passed over are kept in spare.
listener *listener_at(plixclass *c, int residue, std::vector<listener *> &spare)
{
    // The bound ends the search if no address with the residue turns up; the caller then gets null
    // and its assertion stops the test.
    for (int tries = 0; tries < 10000; tries++) {
        listener *l = listener_new(c);
        if (!l)
            break;
        if ((uintptr_t)l % kOrderModulus == (uintptr_t)residue)
            return l;
        // Listeners passed over stay allocated during the search, so the allocator cannot hand out
        // the same unsuitable address again.
        spare.push_back(l);
    }
    return nullptr;
}

TEST_F(Served, ClientsAttachedOrDetachedDuringANoticeFollowTheDeliveryOrder)
{
    // Residues 3, 7, 3, 11 in attach order: the clients hear in the order 0, 2, 1, 3.
    const std::vector<int> s = {3, 7, 3, 11};
    // Each row lists the slots, actor, action, target and fresh residue, then who hears "go" and
    // who hears "next". With residues 3, 7, 3, 11, client 1 attaching a fresh one at 3 acts while
    // the delivery is at 7: 3 has passed, so the fresh one misses "go" and then comes after 0 and
    // 2. When client 0 detaches and attaches itself, it lands behind 2 while the delivery is still
    // at 3, so "go" runs 0, 2, 0, 1, 3 and "next" 2, 0, 1, 3.
    const DuringCase cases[] = {
        {"nobody acts", s, -1, Act::None, 0, 0, {0, 2, 1, 3}, {0, 2, 1, 3}},
        {"the first detaches itself", s, 0, Act::DetachTarget, kSelf, 0, {0, 2, 1, 3}, {2, 1, 3}},
        {"the first detaches the last", s, 0, Act::DetachTarget, 3, 0, {0, 2, 1}, {0, 2, 1}},
        {"the first detaches the next of its residue", s, 0, Act::DetachTarget, 2, 0, {0, 1, 3}, {0, 1, 3}},
        {"a client detaches one already called", s, 1, Act::DetachTarget, 0, 0, {0, 2, 1, 3}, {2, 1, 3}},
        {"a client frees one still to come", s, 2, Act::FreeTarget, 1, 0, {0, 2, 3}, {0, 2, 3}},
        {"a client frees itself", s, 2, Act::FreeTarget, kSelf, 0, {0, 2, 1, 3}, {0, 1, 3}},
        {"a client frees one already called", s, 3, Act::FreeTarget, 0, 0, {0, 2, 1, 3}, {2, 1, 3}},
        {"one detaches every client", s, 0, Act::DetachAll, 0, 0, {0}, {}},
        {"the last detaches every client", s, 3, Act::DetachAll, 0, 0, {0, 2, 1, 3}, {}},
        {"a client attached at a later residue is called", s, 0, Act::AttachTarget, kFresh, 9,
         {0, 2, 1, kFresh, 3}, {0, 2, 1, kFresh, 3}},
        {"a client attached at a passed residue waits", s, 1, Act::AttachTarget, kFresh, 3, {0, 2, 1, 3},
         {0, 2, kFresh, 1, 3}},
        {"a client attached at the lowest residue waits", s, 3, Act::AttachTarget, kFresh, 0, {0, 2, 1, 3},
         {kFresh, 0, 2, 1, 3}},
        {"a client attached behind one still to come of the residue is called", s, 0, Act::AttachTarget, kFresh,
         3, {0, 2, kFresh, 1, 3}, {0, 2, kFresh, 1, 3}},
        {"a client attached behind the last called of the residue waits", s, 2, Act::AttachTarget, kFresh, 3,
         {0, 2, 1, 3}, {0, 2, kFresh, 1, 3}},
        {"a client attached beside the only one of its residue waits", s, 1, Act::AttachTarget, kFresh, 7,
         {0, 2, 1, 3}, {0, 2, 1, kFresh, 3}},
        {"attaching an attached client changes nothing", s, 0, Act::AttachTarget, 3, 0, {0, 2, 1, 3},
         {0, 2, 1, 3}},
        {"a client attached and detached at once is never called", s, 0, Act::AttachAndDetachTarget, kFresh, 9,
         {0, 2, 1, 3}, {0, 2, 1, 3}},
        {"a called client detached and attached again moves behind its residue", s, 2,
         Act::DetachAndAttachTarget, 0, 0, {0, 2, 1, 3}, {2, 0, 1, 3}},
        {"a client detached and attached again by a later residue is not called again", s, 1,
         Act::DetachAndAttachTarget, 0, 0, {0, 2, 1, 3}, {2, 0, 1, 3}},
        {"one detaching and attaching itself ahead of its residue is called again", s, 0,
         Act::DetachAndAttachTarget, kSelf, 0, {0, 2, 0, 1, 3}, {2, 0, 1, 3}},
        {"one still to come detached and attached again is called once, in its new place", s, 0,
         Act::DetachAndAttachTarget, 2, 0, {0, 2, 1, 3}, {0, 2, 1, 3}},
        {"the last detaching and attaching itself is not called again", s, 3, Act::DetachAndAttachTarget, kSelf,
         0, {0, 2, 1, 3}, {0, 2, 1, 3}},
        {"one detaching itself and attaching a client in its place, of a later residue, is followed by it", s, 1,
         Act::DetachSelfAndAttachTarget, kFresh, 9, {0, 2, 1, kFresh, 3}, {0, 2, kFresh, 3}},
        {"the last detaching itself and attaching one of a later residue is followed by it", s, 3,
         Act::DetachSelfAndAttachTarget, kFresh, 12, {0, 2, 1, 3, kFresh}, {0, 2, 1, kFresh}},
    };
    for (const DuringCase &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<listener *> spare;
        Scenario sc;
        sc.name = name;
        sc.actor = k.actor;
        sc.act = k.act;
        sc.target = k.target;
        g_scenario = &sc;
        for (int r : k.slots) {
            listener *l = listener_at(c, r, spare);
            ASSERT_NE(l, nullptr);
            l->hook = scenario_hook;
            ASSERT_EQ(object_attach(nobox(), name, l), server);
            sc.clients.push_back(l);
        }
        // Made for every case but left unattached; only rows whose target is kFresh bring it in.
        sc.fresh = listener_at(c, k.fresh_slot, spare);
        ASSERT_NE(sc.fresh, nullptr);
        sc.fresh->hook = scenario_hook;
        // The spares are released only now that the fresh listener has been found too, since
        // freeing them earlier would let their addresses come back in its search.
        for (listener *l : spare)
            object_release(l);
        spare.clear();

        EXPECT_EQ(object_notify(server, gensym("go"), nullptr), 0);
        EXPECT_EQ(sc.log, k.heard);
        sc.log.clear();
        // "next" is logged but never triggers an action, so this shows the lasting order that the
        // changes made during "go" left behind.
        object_notify(server, gensym("next"), nullptr);
        EXPECT_EQ(sc.log, k.after);

        for (listener *l : sc.clients)
            if (l)
                object_release(l);
        // The fresh listener is not in clients, so it needs its own release; if the case attached
        // it, this also takes it off the server.
        object_release(sc.fresh);
        g_scenario = nullptr;
        // All cases use the same server, so each must leave it without clients or the next one
        // would start with extra listeners in its order.
        EXPECT_FALSE(obex_private::quickref_of(server)->q_flags & OBEX_QR_HASCLIENTS);
    }
}
