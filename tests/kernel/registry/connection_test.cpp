// Connections: clients and a server meet by name; clients hear servers come and go and get the server's sends
// in chain order; a client for another class of server is refused; the record goes with its last user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/registry/connection.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

// Runs small peer objects through the connection calls; the client peers' methods append lines to
// one shared log, so a test can check who was called, in what order and with which server. The
// fixture builds peers from three classes, one for clients and two for servers, and log() joins
// the lines and empties the log, so an expectation sees just what happened since the last read.
// Tests in the fixture share one connection name, so each takes its connected peers off it before
// TearDown frees them.
std::vector<std::string> g_connection_log;

// The object header has to stay first: tag_of and next_client turn an object pointer straight into
// a peer pointer.
struct peer {
    object ob;
    const char *tag;
    object *link; // the clients' own chain
};

std::string tag_of(void *o)
{
    return o ? static_cast<peer *>(o)->tag : "null";
}

void *c_newserver(peer *x, object *server, void *)
{
    g_connection_log.push_back(std::string(x->tag) + ":newserver " + tag_of(server));
    return nullptr;
}
void *c_freeserver(peer *x, object *server, void *)
{
    g_connection_log.push_back(std::string(x->tag) + ":freeserver " + tag_of(server));
    return nullptr;
}
void *c_ping(peer *x, object *server, void *arg)
{
    g_connection_log.push_back(std::string(x->tag) + ":ping " + tag_of(server) + " " + static_cast<const char *>(arg));
    return nullptr;
}

// Gives the connection code both the next client and the address of the field that holds it, so
// the chain can be relinked inside the peers. The tests never write link themselves after obj()
// sets it to null.
object *next_client(object *client, object ***link)
{
    auto *p = reinterpret_cast<peer *>(client);
    *link = &p->link;
    return p->link;
}

plixclass *connection_make(const char *name, bool client)
{
    plixclass *k = class_new(name, nullptr, nullptr, sizeof(peer), nullptr, 0);
    // Server classes get none of these methods, so every line in the log comes from a client.
    if (client) {
        class_addmethod(k, PLIX_METHOD(c_newserver), "newserver", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(c_freeserver), "freeserver", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(c_ping), "ping", A_CANT, 0);
    }
    class_register(gensym("nobox"), k);
    return k;
}

class Connection : public ::testing::Test {
protected:
    void SetUp() override { g_connection_log.clear(); }
    void TearDown() override
    {
        for (peer *p : made)
            freeobject(&p->ob);
    }
    peer *obj(const char *tag, bool client, bool otherserver = false)
    {
        // Static, because the fixture is built anew for each test while the classes are to be made
        // and registered once. The client flag wins over otherserver when the class is picked.
        static plixclass *cc = connection_make("conn_client", true), *sc = connection_make("conn_server", false),
                         *oc = connection_make("conn_other", false);
        auto *p = static_cast<peer *>(object_alloc(client ? cc : otherserver ? oc : sc));
        p->tag = tag;
        p->link = nullptr;
        made.push_back(p);
        return p;
    }
    std::string log()
    {
        std::string s;
        for (auto &l : g_connection_log)
            s += (s.empty() ? "" : "|") + l;
        g_connection_log.clear();
        return s;
    }
    std::vector<peer *> made;
    symbol *name = gensym("conntest");
    symbol *sname = gensym("conn_server");
};

TEST_F(Connection, ClientsHearServersAndTheirSendsInChainOrder)
{
    peer *a = obj("A", true), *b = obj("B", true), *s1 = obj("S1", false), *s2 = obj("S2", false);
    EXPECT_EQ(connection_client(&a->ob, name, sname, next_client), nullptr);
    EXPECT_EQ(connection_client(&b->ob, name, sname, next_client), nullptr);
    EXPECT_EQ(a->link, &b->ob);
    connection_server(&s1->ob, name);
    EXPECT_EQ(log(), "A:newserver S1|B:newserver S1");
    connection_send(&s1->ob, name, gensym("ping"), (void *)"hi");
    EXPECT_EQ(log(), "A:ping S1 hi|B:ping S1 hi");
    // A sends under the right name but is not its server, so not even B hears it.
    connection_send(&a->ob, name, gensym("ping"), (void *)"no"); // not the server: nothing
    EXPECT_EQ(log(), "");

    connection_server(&s2->ob, name);
    // A second server displaces the first without S1 being deleted: the whole chain hears S1 go
    // before anyone hears S2 come.
    EXPECT_EQ(log(), "A:freeserver S1|B:freeserver S1|A:newserver S2|B:newserver S2");

    // The first client leaves: the chain goes on from B.
    connection_delete(&a->ob, name);
    connection_send(&s2->ob, name, gensym("ping"), (void *)"x");
    EXPECT_EQ(log(), "B:ping S2 x");

    connection_delete(&s2->ob, name);
    EXPECT_EQ(log(), "B:freeserver S2");
    peer *c = obj("C", true);
    EXPECT_EQ(connection_client(&c->ob, name, sname, next_client), nullptr);
    EXPECT_EQ(b->link, &c->ob);
    connection_delete(&b->ob, name);
    connection_delete(&c->ob, name);
    // By now S2, B and C have all left, so the record stands with neither a server nor clients.
    EXPECT_NE(connection_name(name)->s_thing, nullptr) << "clients leaving keep the record";
    connection_server(&s1->ob, name);
    connection_delete(&s1->ob, name);
    EXPECT_EQ(connection_name(name)->s_thing, nullptr) << "the server leaving last frees it";
}

TEST_F(Connection, AClientForAnotherServerClassIsRefused)
{
    peer *s = obj("S", false, true), *a = obj("A", true), *b = obj("B", true);
    connection_server(&s->ob, name);
    EXPECT_EQ(connection_client(&a->ob, name, sname, next_client), CONNECTION_REFUSED);
    EXPECT_EQ(connection_client(&b->ob, name, gensym("conn_other"), next_client), &s->ob);
    connection_send(&s->ob, name, gensym("ping"), (void *)"only B");
    // B joined after the server and has no newserver line: a late client learns of the server from
    // the return value alone. A was refused, so it is not in the chain either.
    EXPECT_EQ(log(), "B:ping S only B");
    connection_delete(&b->ob, name);
    connection_delete(&s->ob, name);
    EXPECT_EQ(connection_name(name)->s_thing, nullptr);
}

TEST_F(Connection, MissingMethodsAreReportedAndSkipped)
{
    peer *s = obj("S", false), *a = obj("A", true);
    connection_client(&a->ob, name, sname, next_client);
    connection_server(&s->ob, name);
    // Throws away the newserver line.
    log();
    PostCapture cap;
    connection_send(&s->ob, name, gensym("nosuch"), nullptr);
    EXPECT_NE(cap.text().find("nosuch"), std::string::npos);
    connection_delete(&a->ob, name);
    connection_delete(&s->ob, name);
}

TEST(ConnectionName, IsCutTo246CharactersThenSuffixed)
{
    std::string longname(300, 'n');
    symbol *r = connection_name(gensym(longname.c_str()));
    // 246 characters kept of the 300, plus the 8 of ".connect", make a name of 254.
    EXPECT_EQ(std::string(r->s_name), std::string(246, 'n') + ".connect");
    EXPECT_STREQ(connection_name(gensym("abc"))->s_name, "abc.connect");
}

} // namespace
