// Grab substitution: while a target handles a grabbed message, what its outlets send on this thread leaves over
// the grabbing outlets' connections. Connections changed meanwhile, on either side, follow the delivery rules of
// any outlet (run sanitized: a change must never leave a freed snapshot or entry in use), the target's own
// connections come out of the message as the changes left them, and another thread's sends are not diverted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/ports_helper.h"

namespace {

/* The target T with its outlet o to OWN, the grabbing object G with its outlet f to RES, and NEW, connected to
** nothing yet. T answers "int 1" by sending 10, running the case's step, and sending 11. */
struct World {
    portrecv *t, *g, *own, *res, *neu;
    t_outlet *o, *f;
};

class GrabSubstitution : public PortTest {
protected:
    /* The receivers connected to x among those given, in delivery order, as "A,B". */
    static std::string connected(t_outlet *x, std::vector<portrecv *> all)
    {
        std::vector<std::pair<long, std::string>> found;
        for (portrecv *r : all)
            if (long at = outlet_getorder(x, &r->ob); at >= 0)
                found.emplace_back(at, r->tag);
        std::sort(found.begin(), found.end());
        std::string s;
        for (auto &f : found)
            s += (s.empty() ? "" : ",") + f.second;
        return s;
    }
};

TEST_F(GrabSubstitution, ConnectionsChangedDuringTheMessageFollowTheDeliveryRules)
{
    struct Case {
        const char *what;
        std::function<void(World &)> between;   // run by T between its two sends
        const char *heard;                       // during the grab
        const char *own;                         // T's connections afterwards
        const char *grabs;                       // G's connections afterwards
        const char *heardNext;                   // a second grab, nothing changed
    };
    const Case cases[] = {
        {"the grab's cord removed", [](World &w) { outlet_rm(w.f, &w.res->ob); }, "T:int 1|RES:int 10", "OWN", "",
         "T:int 1"},
        {"the target's own cord removed", [](World &w) { outlet_rm(w.o, &w.own->ob); },
         "T:int 1|RES:int 10|RES:int 11", "", "RES", "T:int 1|RES:int 10|RES:int 11"},
        {"the target's outlet connected anew", [](World &w) { outlet_add(w.o, &w.neu->ob); },
         "T:int 1|RES:int 10|RES:int 11", "NEW,OWN", "RES", "T:int 1|RES:int 10|RES:int 11"},
        {"the grab's outlet connected anew (for the next message)", [](World &w) { outlet_add(w.f, &w.neu->ob); },
         "T:int 1|RES:int 10|RES:int 11", "OWN", "NEW,RES",
         "T:int 1|NEW:int 10|RES:int 10|NEW:int 11|RES:int 11"},
        {"another thread sending from the target's outlet",
         [](World &w) {
             t_outlet *o = w.o;
             std::thread([o] { outlet_int(o, 7); }).join();
         },
         "T:int 1|RES:int 10|OWN:int 7|RES:int 11", "OWN", "RES", "T:int 1|RES:int 10|OWN:int 7|RES:int 11"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        World w{recv("T"), recv("G"), recv("OWN"), recv("RES"), recv("NEW"), nullptr, nullptr};
        w.o = intout(w.t);
        w.f = intout(w.g);
        ASSERT_EQ(outlet_add(w.o, &w.own->ob), 0);
        ASSERT_EQ(outlet_add(w.f, &w.res->ob), 0);
        std::function<void(portrecv *, const std::string &)> answer = [&w, &c](portrecv *, const std::string &m) {
            if (m != "int 1")
                return;
            outlet_int(w.o, 10);
            c.between(w);
            outlet_int(w.o, 11);
        };
        portrecv_sethook(w.t, &answer);
        atom one;
        atom_setlong(&one, 1);
        g_portlog.clear();
        substmess(&w.t->ob, nullptr, w.f, gensym("int"), 1, &one);
        EXPECT_EQ(portlog_joined(), c.heard);
        const std::vector<portrecv *> all{w.own, w.res, w.neu};
        EXPECT_EQ(connected(w.o, all), c.own);
        EXPECT_EQ(connected(w.f, all), c.grabs);

        // Once more with the connections as the first message left them: nothing stale is delivered over.
        std::function<void(portrecv *, const std::string &)> again = [&w, &c](portrecv *, const std::string &m) {
            if (m != "int 1")
                return;
            outlet_int(w.o, 10);
            if (std::string(c.what).rfind("another thread", 0) == 0)
                c.between(w);
            outlet_int(w.o, 11);
        };
        portrecv_sethook(w.t, &again);
        g_portlog.clear();
        substmess(&w.t->ob, nullptr, w.f, gensym("int"), 1, &one);
        EXPECT_EQ(portlog_joined(), c.heardNext);
        // Outside a grab the target's outlet sends over its own connections.
        g_portlog.clear();
        portrecv_sethook(w.t, nullptr);
        outlet_int(w.o, 3);
        std::string own;
        for (const char *p = c.own; *p;) {
            const char *end = p;
            while (*end && *end != ',')
                end++;
            own += (own.empty() ? "" : "|") + std::string(p, end) + ":int 3";
            p = *end ? end + 1 : end;
        }
        EXPECT_EQ(portlog_joined(), own);
    }
}

// Grabs nest: a target that grabs in turn sends its own outlet's messages over the inner grab's outlets while the
// inner message runs, and over the outer grab's outlets before and after it.
TEST_F(GrabSubstitution, NestedGrabsStandInInnermostFirst)
{
    portrecv *t = recv("T"), *g = recv("G"), *h = recv("H"), *res = recv("RES"), *inner = recv("IN");
    t_outlet *o = intout(t), *f = intout(g), *k = intout(h);
    ASSERT_EQ(outlet_add(f, &res->ob), 0);
    ASSERT_EQ(outlet_add(k, &inner->ob), 0);
    int depth = 0;
    std::function<void(portrecv *, const std::string &)> answer = [&](portrecv *, const std::string &m) {
        if (m != "int 1")
            return;
        outlet_int(o, 10);
        if (depth++ == 0) {
            atom one;
            atom_setlong(&one, 1);
            substmess(&t->ob, nullptr, k, gensym("int"), 1, &one);
        }
        outlet_int(o, 11);
    };
    portrecv_sethook(t, &answer);
    atom one;
    atom_setlong(&one, 1);
    substmess(&t->ob, nullptr, f, gensym("int"), 1, &one);
    EXPECT_EQ(portlog_joined(), "T:int 1|RES:int 10|T:int 1|IN:int 10|IN:int 11|RES:int 11");
}

} // namespace
