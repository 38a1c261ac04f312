/*
** Connections. A record lives from the first client or server of its name until its server is deleted while
** it has no clients; its name's value slot points to it meanwhile. The chain order is the clients' join order.
*/
#include "kernel/registry/connection.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstring>
#include <string>

namespace {

// Finds a name's record through the value slot of a derived symbol, creates it on first use, and
// reaches the clients by walking their chain. The record keeps just the head and the function that
// exposes each link. Server changes are announced around the update of c_server, because
// to_clients passes that field on as it stands.
messlist *s_connectionclass = nullptr;

void connection_setup()
{
    c_new(ksym_connection, PLIX_METHOD(connection_free), sizeof(t_connection), 1, 0);
}

t_connection *connection_record_of(symbol *rendezvous)
{
    auto *o = reinterpret_cast<tinyobject *>(rendezvous->s_thing);
    // The slot may hold some other object, so the magic is tested before the class name is asked
    // for.
    if (!o || o->t_magic != OB_MAGIC || object_classname(o) != ksym_connection)
        return nullptr;
    return reinterpret_cast<t_connection *>(o);
}

t_connection *record_new(symbol *rendezvous, object *server)
{
    auto *x = static_cast<t_connection *>(obj_new(&s_connectionclass, PLIX_METHOD(connection_setup)));
    if (!x)
        return nullptr;
    x->c_name = rendezvous;
    x->c_server = server;
    x->c_first = nullptr;
    x->c_next = nullptr;
    rendezvous->s_thing = reinterpret_cast<object *>(x);
    return x;
}

// Every client from the first along the chain gets s with (client, server, arg).
void to_clients(t_connection *x, symbol *s, void *arg)
{
    if (!x->c_next)
        return;
    for (object *c = x->c_first; c;) {
        object **link = nullptr;
        // Fetched before the call, so the client may unlink itself while it handles the message.
        object *next = x->c_next(c, &link);
        getfn(c, s)(c, x->c_server, arg);
        c = next;
    }
}

} // namespace

extern "C" {

symbol *connection_name(symbol *name)
{
    std::string text(name && name->s_name ? name->s_name : "");
    // The result has at most 246 + 8 = 254 characters; names alike in their first 246 share one
    // record, and a null name gives ".connect".
    if (text.size() > 246)
        text.resize(246);
    text += ".connect";
    return gensym(text.c_str());
}

object *connection_client(object *client, symbol *name, symbol *servername, connection_nextfn next)
{
    symbol *r = connection_name(name);
    t_connection *x = connection_record_of(r);
    // Tested before anything changes, so a refused client leaves the chain as it was; without a
    // server, any servername passes.
    if (x && x->c_server && object_classname(x->c_server) != servername)
        return CONNECTION_REFUSED;
    if (!x && !(x = record_new(r, nullptr)))
        return nullptr;
    // The latest joiner's function serves the whole chain, so it must work on every client of the
    // name.
    x->c_next = next;
    if (!x->c_first) {
        x->c_first = client;
    } else if (next) {
        object *c = x->c_first;
        // With A and B chained, next(B) answers null and exposes B's link, which then receives the
        // new client.
        for (;;) {
            object **link = nullptr;
            object *n = next(c, &link);
            if (!n) {
                if (link)
                    *link = client;
                break;
            }
            c = n;
        }
    }
    return x->c_server;
}

void connection_server(object *server, symbol *name)
{
    symbol *r = connection_name(name);
    t_connection *x = connection_record_of(r);
    if (!x) {
        record_new(r, server);
        return;
    }
    // Sent while c_server is still the former server, so clients can tell which one goes.
    if (x->c_server)
        to_clients(x, ksym_freeserver, nullptr);
    x->c_server = server;
    to_clients(x, ksym_newserver, nullptr);
}

void connection_send(object *xobj, symbol *name, symbol *s, void *arg)
{
    t_connection *x = connection_record_of(connection_name(name));
    // The test of xobj keeps a null sender from matching a record without a server.
    if (x && x->c_server == xobj && xobj)
        to_clients(x, s, arg);
}

void connection_delete(object *xobj, symbol *name)
{
    t_connection *x = connection_record_of(connection_name(name));
    if (!x)
        return;
    if (xobj && xobj == x->c_server) {
        if (!x->c_first) {
            freeobject(reinterpret_cast<object *>(x));
        } else {
            to_clients(x, ksym_freeserver, nullptr);
            x->c_server = nullptr;
        }
        return;
    }
    if (!x->c_next)
        return;
    object *prev = nullptr;
    for (object *c = x->c_first; c;) {
        object **link = nullptr;
        object *next = x->c_next(c, &link);
        if (c == xobj) {
            if (!prev) {
                x->c_first = next;
            } else {
                // Removing B from A, B, C asks for A's link and stores C there.
                object **prevlink = nullptr;
                x->c_next(prev, &prevlink);
                if (prevlink)
                    *prevlink = next;
            }
            return;
        }
        prev = c;
        c = next;
    }
}

void connection_free(t_connection *x)
{
    if (x->c_name && x->c_name->s_thing == reinterpret_cast<object *>(x))
        x->c_name->s_thing = nullptr;
}

} // extern "C"
