// Deliveries that receivers change while they run: connections made, removed or re-ordered from inside a
// delivery take effect for the next message; every receiver connected when the delivery began, and not
// removed before its turn, gets the message once, in the order the delivery began with.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports_helper.h"
#include "kernel/symbols/symbol.h"

namespace {

/* Orders by a key per destination, smaller keys first; destinations without a key sort as 0. */
long by_key(void *ctx, void *a, void *b)
{
    auto *keys = static_cast<std::map<object *, long> *>(ctx);
    return (*keys)[static_cast<t_dll *>(a)->d_dest] - (*keys)[static_cast<t_dll *>(b)->d_dest];
}

/* Five receivers A..E on one untyped outlet and one typed int outlet, delivered in the order A B C D E; C acts
** on the first message it gets, then the outlet sends a second one. */
struct Rig {
    portrecv *src = portrecv_new("src");
    std::vector<portrecv *> r;
    std::map<object *, long> keys;
    t_outlet *out;
    portrecv *late = nullptr; // a receiver connected by C, when the case makes one
    explicit Rig(bool typed) : out(typed ? intout(src) : outlet_new(src, nullptr))
    {
        for (const char *t : {"E", "D", "C", "B", "A"}) {
            r.insert(r.begin(), portrecv_new(t));
            EXPECT_EQ(outlet_add(out, &r.front()->ob), 0);
        }
    }
    ~Rig()
    {
        freeobject(&src->ob); // first: it disconnects the receivers
        for (portrecv *x : r)
            if (x)
                freeobject(&x->ob);
        if (late)
            freeobject(&late->ob);
    }
    portrecv *at(char tag) { return r[size_t(tag - 'A')]; }
    void sort_reversed()
    {
        for (size_t i = 0; i < r.size(); i++)
            if (r[i])
                keys[&r[i]->ob] = -long(i);
        outlet_sortconnections(out, by_key, &keys);
    }
};

struct ChangeCase {
    const char *what;
    std::function<void(Rig &)> act; // run by C on its first message
    const char *first;              // who got message 1, in order
    const char *second;             // who got message 2, in order
};

void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.what;
}

std::string tags_of(const std::string &log, const char *message)
{
    std::string out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('|', at);
        if (end == std::string::npos)
            end = log.size();
        std::string item = log.substr(at, end - at);
        size_t colon = item.find(':');
        if (colon != std::string::npos && item.substr(colon + 1) == message && item.substr(0, colon) != "relay")
            out += item.substr(0, colon);
        at = end + 1;
    }
    return out;
}

/* Case, typed outlet, sent from inside another delivery (the nested path of typed outlets). */
using SnapshotParam = std::tuple<ChangeCase, bool, bool>;

class OutletSnapshot : public ::testing::TestWithParam<SnapshotParam> {
protected:
    void SetUp() override { g_portlog.clear(); }
};

TEST_P(OutletSnapshot, ChangesDuringADeliveryApplyToTheNextMessage)
{
    const ChangeCase &c = std::get<0>(GetParam());
    const bool typed = std::get<1>(GetParam());
    const bool nested = std::get<2>(GetParam());
    Rig rig(typed);
    portrecv *outer = portrecv_new("outer"), *relay = portrecv_new("relay");
    t_outlet *to_relay = intout(outer);
    ASSERT_EQ(outlet_add(to_relay, &relay->ob), 0);
    std::function<void(portrecv *, const std::string &)> pass = [&](portrecv *, const std::string &m) {
        outlet_int(rig.out, std::stol(m.substr(4)));
    };
    portrecv_sethook(relay, &pass);
    auto send = [&](t_atom_long n) {
        if (nested)
            outlet_int(to_relay, n);
        else
            outlet_int(rig.out, n);
    };
    bool done = false;
    std::function<void(portrecv *, const std::string &)> act = [&](portrecv *, const std::string &) {
        if (done)
            return;
        done = true;
        c.act(rig);
    };
    portrecv_sethook(rig.at('C'), &act);
    send(1);
    send(2);
    const std::string log = portlog_joined();
    EXPECT_EQ(tags_of(log, "int 1"), c.first) << log;
    EXPECT_EQ(tags_of(log, "int 2"), c.second) << log;
    portrecv_sethook(rig.at('C'), nullptr);
    freeobject(&outer->ob);
    freeobject(&relay->ob);
}

// clang-format off
const ChangeCase kChanges[] = {
    {"re-ordered in reverse", [](Rig &g) { g.sort_reversed(); }, "ABCDE", "EDCBA"},
    {"a later receiver removed", [](Rig &g) { outlet_rm(g.out, &g.at('D')->ob); }, "ABCE", "ABCE"},
    {"an earlier receiver removed", [](Rig &g) { outlet_rm(g.out, &g.at('A')->ob); }, "ABCDE", "BCDE"},
    {"the serving connection removed", [](Rig &g) { outlet_rm(g.out, &g.at('C')->ob); }, "ABCDE", "ABDE"},
    {"a later receiver removed and connected again", [](Rig &g) {
         outlet_rm(g.out, &g.at('E')->ob);
         outlet_add(g.out, &g.at('E')->ob);
     }, "ABCD", "EABCD"},
    {"a new receiver sorted to the end", [](Rig &g) {
         g.late = portrecv_new("F");
         outlet_add(g.out, &g.late->ob);
         g.keys[&g.late->ob] = 100;
         for (size_t i = 0; i < g.r.size(); i++)
             g.keys[&g.r[i]->ob] = long(i);
         outlet_sortconnections(g.out, by_key, &g.keys);
     }, "ABCDE", "ABCDEF"},
    {"a later receiver removed, then the rest re-ordered", [](Rig &g) {
         outlet_rm(g.out, &g.at('D')->ob);
         g.sort_reversed();
     }, "ABCE", "ECBA"},
    {"every connection removed", [](Rig &g) {
         for (portrecv *x : g.r)
             outlet_rm(g.out, &x->ob);
     }, "ABC", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, OutletSnapshot,
                         ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<SnapshotParam> &info) {
                             std::string n = std::get<0>(info.param).what;
                             for (char &ch : n)
                                 if (!isalnum((unsigned char)ch))
                                     ch = '_';
                             return n + (std::get<1>(info.param) ? "_typed" : "_untyped") +
                                    (std::get<2>(info.param) ? "_nested" : "_outermost");
                         });

// The sender itself goes while its outlet delivers: the receivers after the one that freed it get nothing.
TEST(OutletSnapshotFree, FreeingTheOwnerMidDeliveryStopsAtTheNextReceiver)
{
    g_portlog.clear();
    portrecv *src = portrecv_new("src");
    std::vector<portrecv *> r;
    t_outlet *o = outlet_new(src, nullptr);
    for (const char *t : {"C", "B", "A"}) {
        r.push_back(portrecv_new(t));
        ASSERT_EQ(outlet_add(o, &r.back()->ob), 0);
    }
    std::function<void(portrecv *, const std::string &)> kill = [&](portrecv *, const std::string &) {
        freeobject(&src->ob);
    };
    portrecv_sethook(r[1], &kill); // B
    outlet_anything(o, gensym("go"), 0, nullptr);
    EXPECT_EQ(portlog_joined(), "A:go|B:go");
    for (portrecv *x : r)
        freeobject(&x->ob);
}

// outlet_msg calls methods that may disconnect what it walks, outside any delivery: the entry it stands on is
// kept until it is done.
TEST(OutletSnapshotFree, OutletMsgSurvivesAReceiverDisconnectingItself)
{
    g_portlog.clear();
    portrecv *src = portrecv_new("src"), *a = portrecv_new("A"), *b = portrecv_new("B");
    t_outlet *o = outlet_new(src, nullptr);
    object *ain = reinterpret_cast<object *>(inlet_new(a, nullptr));
    object *bin = reinterpret_cast<object *>(inlet_new(b, nullptr));
    ASSERT_EQ(outlet_add(o, bin), 0);
    ASSERT_EQ(outlet_add(o, ain), 0);
    std::function<void(portrecv *, const std::string &)> leave = [&](portrecv *, const std::string &) {
        outlet_rm(o, ain);
    };
    portrecv_sethook(a, &leave);
    outlet_msg(o, gensym("portrecv"), gensym("bang"), nullptr, nullptr);
    EXPECT_EQ(portlog_joined(), "A:bang|B:bang");
    portrecv_sethook(a, nullptr);
    for (portrecv *x : {src, a, b})
        freeobject(&x->ob);
}

} // namespace
