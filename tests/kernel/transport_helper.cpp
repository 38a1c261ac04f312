// Shared set-up of the transport and time tests.
#include "kernel/transport_helper.h"

#include <cstdio>

#include "kernel/symbols/atom.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

AtomArg::AtomArg(int v)
{
    atom_setlong(&a, v);
}

AtomArg::AtomArg(double v)
{
    atom_setfloat(&a, v);
}

AtomArg::AtomArg(const char *s)
{
    atom_setsym(&a, gensym(s));
}

std::vector<atom> atoms(std::initializer_list<AtomArg> args)
{
    std::vector<atom> v;
    for (const AtomArg &a : args)
        v.push_back(a.a);
    return v;
}

std::string atoms_text(long ac, const atom *av)
{
    std::string out;
    for (long i = 0; i < ac; i++) {
        char buf[64];
        if (av[i].a_type == A_SYM)
            std::snprintf(buf, sizeof buf, "%s", av[i].a_w.w_sym->s_name);
        else if (av[i].a_type == A_FLOAT)
            std::snprintf(buf, sizeof buf, "%g", av[i].a_w.w_float);
        else
            std::snprintf(buf, sizeof buf, "%lld", av[i].a_w.w_long);
        if (i)
            out += ' ';
        out += buf;
    }
    return out;
}

void ItmTest::SetUp()
{
    SchedTest::SetUp();
    itm_initclass();
    s = scheduler_new();
    scheduler_is_run_by_pluginterface(s);
    scheduler_settime(s, 1000);
    x = itm_new(gensym("itm_test"), s, nullptr);
    ASSERT_NE(x, nullptr);
}

void ItmTest::TearDown()
{
    if (x)
        object_free(x);
    if (s)
        object_free(s);
    SchedTest::TearDown();
}

void ItmTest::run_to(double t)
{
    scheduler_run(s, t);
}

double ItmTest::now()
{
    double t = 0;
    scheduler_gettime(s, &t);
    return t;
}
