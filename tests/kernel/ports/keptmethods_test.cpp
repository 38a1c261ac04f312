// Methods kept between messages: a connection's method found when it was made, a proxy's owner methods, and
// each thread's kept class-table entries. Each case warms what is kept with one message, changes what a look-up
// would give (a method replaced or added, the table grown into method objects, an object's own method, the
// connection replaced), and sends again: the second message must reach what a fresh look-up finds. Every case
// runs with the sends at the top and inside a delivery, where the outlets take their short ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

std::vector<std::string> s_log;

struct t_recv {
    object r_ob;
    long r_stuff;
    void *r_proxy;
};

void log_line(const char *who, symbol *s, long ac, const atom *av)
{
    std::string line = std::string(who) + " " + s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + std::to_string(atom_getlong(av + i));
    s_log.push_back(line);
}

// Two versions of each method: "A" is there first, "B" replaces it or arrives later.
void kept_a_int(t_recv *, t_atom_long n)
{
    s_log.push_back("A int " + std::to_string(n));
}
void kept_b_int(t_recv *x, t_atom_long n)
{
    s_log.push_back("B int " + std::to_string(n) + (proxy_getinlet(&x->r_ob) ? " in1" : ""));
}
void a_float(t_recv *, double f)
{
    s_log.push_back("A float " + std::to_string((long)f));
}
void b_float(t_recv *, double f)
{
    s_log.push_back("B float " + std::to_string((long)f));
}
void kept_a_bang(t_recv *)
{
    s_log.push_back("A bang");
}
void kept_b_bang(t_recv *)
{
    s_log.push_back("B bang");
}
void a_gimme(t_recv *, symbol *s, long ac, atom *av)
{
    log_line("A", s, ac, av);
}
void b_gimme(t_recv *, symbol *s, long ac, atom *av)
{
    log_line("B", s, ac, av);
}
void filler(t_recv *) {}

enum class Kind { Int, Float, Bang, List, Foo };

void send(t_outlet *o, Kind k, long n)
{
    atom av[2];
    atom_setlong(av, n);
    atom_setlong(av + 1, n + 1);
    switch (k) {
    case Kind::Int:
        outlet_int(o, n);
        break;
    case Kind::Float:
        outlet_float(o, (double)n);
        break;
    case Kind::Bang:
        outlet_bang(o);
        break;
    case Kind::List:
        outlet_list(o, csym_list, 2, av);
        break;
    case Kind::Foo:
        outlet_anything(o, gensym("foo"), 1, av);
        break;
    }
}

void add(plixclass *c, Kind k, bool b)
{
    switch (k) {
    case Kind::Int:
        class_addmethod(c, b ? PLIX_METHOD(kept_b_int) : PLIX_METHOD(kept_a_int), "int", A_LONG, 0);
        break;
    case Kind::Float:
        class_addmethod(c, b ? PLIX_METHOD(b_float) : PLIX_METHOD(a_float), "float", A_FLOAT, 0);
        break;
    case Kind::Bang:
        class_addmethod(c, b ? PLIX_METHOD(kept_b_bang) : PLIX_METHOD(kept_a_bang), "bang", 0);
        break;
    case Kind::List:
        class_addmethod(c, b ? PLIX_METHOD(b_gimme) : PLIX_METHOD(a_gimme), "list", A_GIMME, 0);
        break;
    case Kind::Foo:
        class_addmethod(c, b ? PLIX_METHOD(b_gimme) : PLIX_METHOD(a_gimme), "foo", A_GIMME, 0);
        break;
    }
}

enum class Change {
    Replace,        // the class's method replaced by another
    AddLater,       // the class had only "anything" (A) when connected; the method itself comes later
    GrowAndReplace, // the table grows past the size where look-ups go through method objects, then replace
    ObjectMethod,   // the receiver gets an object method of its own
    Reconnect,      // the connection goes; a receiver of another class takes its place
};

struct Case {
    const char *name;
    Kind kind;
    const char *type; // the sending outlet's type, or null
    Change change;
    bool viaProxy;      // the receiver's second inlet, a proxy
    const char *first;  // the log of the first message (n = 1)
    const char *second; // and of the second (n = 2)
    bool wide = false;  // a dozen more methods: each thread keeps what it looked up in the class
};

const Case k_cases[] = {
    {"typed int replaced", Kind::Int, "int", Change::Replace, false, "A int 1", "B int 2"},
    {"untyped int replaced", Kind::Int, nullptr, Change::Replace, false, "A int 1", "B int 2"},
    {"typed float replaced", Kind::Float, "float", Change::Replace, false, "A float 1", "B float 2"},
    {"typed bang replaced", Kind::Bang, "bang", Change::Replace, false, "A bang", "B bang"},
    {"untyped bang replaced", Kind::Bang, nullptr, Change::Replace, false, "A bang", "B bang"},
    {"list replaced", Kind::List, "list", Change::Replace, false, "A list 1 2", "B list 2 3"},
    {"message replaced", Kind::Foo, nullptr, Change::Replace, false, "A foo 1", "B foo 2"},
    {"message after anything", Kind::Foo, nullptr, Change::AddLater, false, "A foo 1", "B foo 2"},
    // A list into an object without a list method spreads over its inlets, then into "int": none here.
    {"list after anything", Kind::List, nullptr, Change::AddLater, false, "", "B list 2 3"},
    {"typed int after anything", Kind::Int, "int", Change::AddLater, false, "", "B int 2"},
    {"message in a grown table", Kind::Foo, nullptr, Change::GrowAndReplace, false, "A foo 1", "B foo 2"},
    {"typed int in a grown table", Kind::Int, "int", Change::GrowAndReplace, false, "A int 1", "B int 2"},
    {"object's own message", Kind::Foo, nullptr, Change::ObjectMethod, false, "A foo 1", "B foo 2"},
    {"object's own int, typed", Kind::Int, "int", Change::ObjectMethod, false, "A int 1", "B int 2"},
    {"typed int reconnected", Kind::Int, "int", Change::Reconnect, false, "A int 1", "B int 2"},
    {"message reconnected", Kind::Foo, nullptr, Change::Reconnect, false, "A foo 1", "B foo 2"},
    {"proxy int replaced", Kind::Int, "int", Change::Replace, true, "A int 1", "B int 2 in1"},
    {"proxy message replaced", Kind::Foo, nullptr, Change::Replace, true, "A foo 1", "B foo 2"},
    {"wide message after anything", Kind::Foo, nullptr, Change::AddLater, false, "A foo 1", "B foo 2", true},
    {"wide typed int after anything", Kind::Int, "int", Change::AddLater, false, "", "B int 2", true},
    {"wide untyped int after anything", Kind::Int, nullptr, Change::AddLater, false, "", "B int 2", true},
    {"wide message replaced", Kind::Foo, nullptr, Change::Replace, false, "A foo 1", "B foo 2", true},
    {"wide object's own message", Kind::Foo, nullptr, Change::ObjectMethod, false, "A foo 1", "B foo 2", true},
    {"wide proxy message after anything", Kind::Foo, nullptr, Change::AddLater, true, "A foo 1", "B foo 2", true},
    {"wide proxy int after anything", Kind::Int, "int", Change::AddLater, true, "", "B int 2 in1", true},
};

std::string joined()
{
    std::string s;
    for (const std::string &l : s_log)
        s += (s.empty() ? "" : "|") + l;
    return s;
}

int s_serial = 0;

/* A receiver class of its own for each use, with the A method of the case (or only "anything" for AddLater). */
plixclass *kept_receiver_class(const Case &c, bool registered)
{
    const std::string name = "keptmethods_recv" + std::to_string(++s_serial);
    plixclass *k = class_new(name.c_str(), nullptr, nullptr, (long)sizeof(t_recv), nullptr, 0);
    if (!k)
        return nullptr;
    if (c.change == Change::AddLater)
        class_addmethod(k, PLIX_METHOD(a_gimme), "anything", A_GIMME, 0);
    else
        add(k, c.kind, false);
    for (int i = 0; c.wide && i < 12; i++)
        class_addmethod(k, PLIX_METHOD(filler), ("wide" + std::to_string(i)).c_str(), 0);
    if (registered)
        class_register(csym_nobox, k);
    return k;
}

class KeptMethods : public ::testing::TestWithParam<std::tuple<int, bool>> {};

/* The driver: its "bang" sends the case's two messages from inside a delivery when nested. */
struct t_driver {
    object d_ob;
    std::function<void()> *d_body;
};
void driver_bang(t_driver *x)
{
    (*x->d_body)();
}

TEST_P(KeptMethods, SecondMessageReachesWhatALookUpFindsNow)
{
    const Case &c = k_cases[std::get<0>(GetParam())];
    const bool nested = std::get<1>(GetParam());
    SCOPED_TRACE(std::string(c.name) + (nested ? ", inside a delivery" : ", at the top"));
    s_log.clear();
    // Grown tables go through method objects once their class is registered.
    plixclass *k = kept_receiver_class(c, c.change == Change::GrowAndReplace);
    ASSERT_NE(k, nullptr);
    auto *r = (t_recv *)object_alloc(k);
    ASSERT_NE(r, nullptr);
    object *dest = &r->r_ob;
    if (c.viaProxy) {
        r->r_proxy = proxy_new(r, 1, &r->r_stuff);
        ASSERT_NE(r->r_proxy, nullptr);
        dest = (object *)r->r_proxy;
    }
    t_outlet *o = outlet_new(nullptr, c.type);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(outlet_add(o, dest), 0);
    t_recv *other = nullptr;

    auto change = [&] {
        switch (c.change) {
        case Change::Replace:
        case Change::AddLater:
            add(k, c.kind, true);
            break;
        case Change::GrowAndReplace:
            for (int i = 0; i < 30; i++)
                class_addmethod(k, PLIX_METHOD(filler), ("filler" + std::to_string(i)).c_str(), 0);
            add(k, c.kind, true);
            break;
        case Change::ObjectMethod:
            if (c.kind == Kind::Int)
                object_addmethod(r, PLIX_METHOD(kept_b_int), "int", A_LONG, 0);
            else
                object_addmethod(r, PLIX_METHOD(b_gimme), "foo", A_GIMME, 0);
            break;
        case Change::Reconnect: {
            Case b = c;
            b.change = Change::Replace;
            plixclass *kb = kept_receiver_class(b, false);
            ASSERT_NE(kb, nullptr);
            add(kb, c.kind, true);
            other = (t_recv *)object_alloc(kb);
            ASSERT_NE(other, nullptr);
            outlet_rm(o, dest);
            ASSERT_EQ(outlet_add(o, &other->r_ob), 0);
            break;
        }
        }
    };

    std::string first, second;
    std::function<void()> body = [&] {
        send(o, c.kind, 1);
        first = joined();
        s_log.clear();
        change();
        send(o, c.kind, 2);
        second = joined();
    };
    if (nested) {
        static plixclass *dk = [] {
            plixclass *d = class_new("keptmethods_driver", nullptr, nullptr, (long)sizeof(t_driver), nullptr, 0);
            class_addmethod(d, PLIX_METHOD(driver_bang), "bang", 0);
            return d;
        }();
        ASSERT_NE(dk, nullptr);
        auto *d = (t_driver *)object_alloc(dk);
        ASSERT_NE(d, nullptr);
        d->d_body = &body;
        t_outlet *start = bangout(nullptr);
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(outlet_add(start, &d->d_ob), 0);
        outlet_bang(start);
        freeobject(reinterpret_cast<object *>(start));
        object_free(d);
    } else {
        body();
    }
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);

    freeobject(reinterpret_cast<object *>(o));
    if (other)
        object_free(other);
    if (c.viaProxy)
        proxy_delete(r->r_proxy);
    object_free(r);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<int, bool>> &info)
{
    std::string n = k_cases[std::get<0>(info.param)].name;
    for (char &ch : n)
        if (!isalnum((unsigned char)ch))
            ch = '_';
    return n + (std::get<1>(info.param) ? "_nested" : "_top");
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptMethods,
                         ::testing::Combine(::testing::Range(0, (int)(sizeof k_cases / sizeof k_cases[0])),
                                            ::testing::Bool()),
                         case_name);

/* A typed call of one number into a method of one number, as the typed call converts it. */
struct t_num {
    object n_ob;
    t_atom_long n_long;
    double n_float;
    int n_calls;
};
void num_long(t_num *x, t_atom_long n)
{
    x->n_long = n;
    x->n_calls++;
}
void num_float(t_num *x, double f)
{
    x->n_float = f;
    x->n_calls++;
}

TEST(TypedCalls, OneNumberIntoOneNumberMethodConverts)
{
    static plixclass *k = [] {
        plixclass *c = class_new("keptmethods_num", nullptr, nullptr, (long)sizeof(t_num), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(num_long), "int", A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(num_float), "float", A_FLOAT, 0);
        class_addmethod(c, PLIX_METHOD(num_long), "deflong", A_DEFLONG, 0);
        return c;
    }();
    ASSERT_NE(k, nullptr);
    struct Row {
        const char *sel;
        atom a;
        int calls;
        t_atom_long asLong;
        double asFloat;
    };
    auto L = [](t_atom_long v) {
        atom a;
        atom_setlong(&a, v);
        return a;
    };
    auto F = [](double v) {
        atom a;
        atom_setfloat(&a, v);
        return a;
    };
    auto S = [](const char *v) {
        atom a;
        atom_setsym(&a, gensym(v));
        return a;
    };
    const Row rows[] = {
        {"int", L(7), 1, 7, 0},
        {"int", L(-9223372036854775807LL - 1), 1, -9223372036854775807LL - 1, 0},
        {"int", F(3.9), 1, 3, 0},
        {"int", F(-3.9), 1, -3, 0},
        {"int", F(1e300), 1, 9223372036854775807LL, 0}, // saturates
        {"int", F(-1e300), 1, -9223372036854775807LL - 1, 0},
        {"int", S("#1"), 1, 0, 0}, // a pound argument reads as 0
        {"int", S("x"), 0, 0, 0},  // refused: bad arguments
        {"float", F(2.5), 1, 0, 2.5},
        {"float", L(5), 1, 0, 5.0},
        {"float", S("x"), 0, 0, 0},
        {"deflong", F(4.2), 1, 4, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.sel) + " " + std::to_string(atom_getfloat(&row.a)));
        auto *x = (t_num *)object_alloc(k);
        ASSERT_NE(x, nullptr);
        atom a = row.a;
        typedmess(&x->n_ob, gensym(row.sel), 1, &a);
        EXPECT_EQ(x->n_calls, row.calls);
        EXPECT_EQ(x->n_long, row.asLong);
        EXPECT_EQ(x->n_float, row.asFloat);
        object_free(x);
    }
}

TEST(TypedCalls, ClassMethodReplacedAfterACallIsTheOneCalled)
{
    plixclass *k = class_new("keptmethods_typed", nullptr, nullptr, (long)sizeof(t_recv), nullptr, 0);
    ASSERT_NE(k, nullptr);
    class_addmethod(k, PLIX_METHOD(kept_a_int), "int", A_LONG, 0);
    auto *x = (t_recv *)object_alloc(k);
    ASSERT_NE(x, nullptr);
    s_log.clear();
    atom a;
    atom_setlong(&a, 1);
    typedmess(&x->r_ob, csym_int, 1, &a);
    EXPECT_EQ(object_method(x, csym_bang), nullptr); // none yet: kept as none
    class_addmethod(k, PLIX_METHOD(kept_b_int), "int", A_LONG, 0);
    class_addmethod(k, PLIX_METHOD(kept_a_bang), "bang", 0);
    atom_setlong(&a, 2);
    typedmess(&x->r_ob, csym_int, 1, &a);
    object_method(x, csym_bang);
    EXPECT_EQ(joined(), "A int 1|B int 2|A bang");
    object_free(x);
}

/* typedmess's own way to a method, over a short table (read through) and a wide one (through the thread's kept
** entries): each row calls once, changes the class's table, and calls again with the next number; the second
** call must reach what a look-up finds now, with the typed call's conversions. */
void cant_int(t_recv *, t_atom_long n)
{
    s_log.push_back("CANT int " + std::to_string(n));
}

TEST(TypedCalls, SecondTypedCallReachesWhatALookUpFindsNow)
{
    enum class Start { Int, Float, AnythingOnly };
    enum class Then { IntB, FloatB, IntUntyped, IntCant, ObjectsOwnInt };
    struct Row {
        const char *name;
        Start start;
        Then then;
        const char *sel;
        bool floats; // the numbers sent are floats (else longs)
        const char *log;
    };
    const Row rows[] = {
        {"int replaced", Start::Int, Then::IntB, "int", false, "A int 1|B int 2"},
        {"int after anything", Start::AnythingOnly, Then::IntB, "int", false, "A int 1|B int 2"},
        {"float replaced", Start::Float, Then::FloatB, "float", true, "A float 1|B float 2"},
        {"long into a replaced float method", Start::Float, Then::FloatB, "float", false, "A float 1|B float 2"},
        {"float into a replaced int method", Start::Int, Then::IntB, "int", true, "A int 1|B int 2"},
        {"int made untyped", Start::Int, Then::IntUntyped, "int", false, "A int 1|B int 2"},
        {"int made uncallable", Start::Int, Then::IntCant, "int", false, "A int 1"},
        {"object's own int", Start::Int, Then::ObjectsOwnInt, "int", false, "A int 1|B int 2"},
    };
    int serial = 0;
    for (const bool wide : {false, true})
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (wide ? ", wide table" : ", short table"));
            const std::string cname = "keptmethods_typedway" + std::to_string(++serial);
            plixclass *k = class_new(cname.c_str(), nullptr, nullptr, (long)sizeof(t_recv), nullptr, 0);
            ASSERT_NE(k, nullptr);
            if (wide)
                for (int i = 0; i < 12; i++)
                    class_addmethod(k, PLIX_METHOD(filler), ("fill" + std::to_string(i)).c_str(), 0);
            switch (row.start) {
            case Start::Int: class_addmethod(k, PLIX_METHOD(kept_a_int), "int", A_LONG, 0); break;
            case Start::Float: class_addmethod(k, PLIX_METHOD(a_float), "float", A_FLOAT, 0); break;
            case Start::AnythingOnly: class_addmethod(k, PLIX_METHOD(a_gimme), "anything", A_GIMME, 0); break;
            }
            auto *x = (t_recv *)object_alloc(k);
            ASSERT_NE(x, nullptr);
            s_log.clear();
            auto call = [&](long n) {
                atom a;
                if (row.floats)
                    atom_setfloat(&a, (double)n + 0.25);
                else
                    atom_setlong(&a, n);
                typedmess(&x->r_ob, gensym(row.sel), 1, &a);
            };
            call(1);
            switch (row.then) {
            case Then::IntB: class_addmethod(k, PLIX_METHOD(kept_b_int), "int", A_LONG, 0); break;
            case Then::FloatB: class_addmethod(k, PLIX_METHOD(b_float), "float", A_FLOAT, 0); break;
            case Then::IntUntyped: class_addmethod(k, PLIX_METHOD(b_gimme), "int", A_GIMME, 0); break;
            case Then::IntCant: class_addmethod(k, PLIX_METHOD(cant_int), "int", A_CANT, 0); break;
            case Then::ObjectsOwnInt: object_addmethod(x, PLIX_METHOD(kept_b_int), "int", A_LONG, 0); break;
            }
            call(2);
            EXPECT_EQ(joined(), row.log);
            object_free(x);
        }
}

/* A number or bang out of a typed outlet, at the top and inside a delivery, to one connection or two: a
** monitored connection's monitor sees the message just before its receiver gets it, and every receiver gets it
** once. */
void monitor_seen(t_recv *, symbol *s, long ac, atom *av)
{
    log_line("M", s, ac, av);
}

TEST(TypedOutlets, MonitoredConnectionIsShownEachMessage)
{
    static plixclass *mk = [] {
        plixclass *c = class_new("keptmethods_monitor", nullptr, nullptr, (long)sizeof(t_recv), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(monitor_seen), "monitor", A_CANT, 0);
        return c;
    }();
    static plixclass *dk = [] {
        plixclass *d = class_new("keptmethods_monitor_driver", nullptr, nullptr, (long)sizeof(t_driver), nullptr, 0);
        class_addmethod(d, PLIX_METHOD(driver_bang), "bang", 0);
        return d;
    }();
    ASSERT_NE(mk, nullptr);
    ASSERT_NE(dk, nullptr);
    struct Row {
        Kind kind;
        const char *type;
        bool two;
        const char *log;
    };
    const Row rows[] = {
        {Kind::Int, "int", false, "M int 4|A int 4"},
        {Kind::Float, "float", false, "M float 4|A float 4"},
        {Kind::Bang, "bang", false, "M bang|A bang"},
        {Kind::Int, "int", true, "M int 4|A int 4|B int 4"},
        {Kind::Float, "float", true, "M float 4|A float 4|B float 4"},
        {Kind::Bang, "bang", true, "M bang|A bang|B bang"},
    };
    for (const bool nested : {false, true})
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.type) + (row.two ? ", two connections" : ", one connection") +
                         (nested ? ", inside a delivery" : ", at the top"));
            Case ca{"", row.kind, row.type, Change::Replace, false, "", ""};
            plixclass *ka = kept_receiver_class(ca, false), *kb = kept_receiver_class(ca, false);
            ASSERT_NE(ka, nullptr);
            ASSERT_NE(kb, nullptr);
            add(kb, row.kind, true);
            auto *a = (t_recv *)object_alloc(ka);
            auto *b = (t_recv *)object_alloc(kb);
            auto *m = (t_recv *)object_alloc(mk);
            ASSERT_TRUE(a && b && m);
            t_outlet *o = outlet_new(nullptr, row.type);
            ASSERT_NE(o, nullptr);
            ASSERT_EQ(outlet_add(o, &a->r_ob), 0);
            if (row.two) {
                ASSERT_EQ(outlet_add(o, &b->r_ob), 0);
            }
            outlet_addmonitor(o, &m->r_ob, &a->r_ob, csym_monitor, OUTLET_CONN_MONITORED);
            s_log.clear();
            std::function<void()> body = [&] { send(o, row.kind, 4); };
            if (nested) {
                auto *d = (t_driver *)object_alloc(dk);
                ASSERT_NE(d, nullptr);
                d->d_body = &body;
                t_outlet *start = bangout(nullptr);
                ASSERT_NE(start, nullptr);
                ASSERT_EQ(outlet_add(start, &d->d_ob), 0);
                outlet_bang(start);
                freeobject(reinterpret_cast<object *>(start));
                object_free(d);
            } else {
                body();
            }
            // The connections' order is the outlet's own: the monitor's line goes with A's.
            std::vector<std::string> got = s_log;
            if (got.size() == 3 && got[0][0] == 'B')
                std::rotate(got.begin(), got.begin() + 1, got.end());
            std::string line;
            for (const std::string &l : got)
                line += (line.empty() ? "" : "|") + l;
            EXPECT_EQ(line, row.log);
            outlet_removemonitor(o, &a->r_ob, csym_monitor, OUTLET_CONN_MONITORED);
            freeobject(reinterpret_cast<object *>(o));
            object_free(a);
            object_free(b);
            object_free(m);
        }
}

} // namespace
