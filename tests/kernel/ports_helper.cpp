// The port tests' receiver classes (see ports_helper.h).
#include "kernel/ports_helper.h"

#include <cstdio>
#include <mutex>

#include "kernel/atoms_helper.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

// Records what the port tests' receivers are sent, as one shared list of "tag:message" lines in
// order of arrival. Each message method formats its arguments to text and hands them to note,
// which logs the line and then runs the receiver's hook. Three classes with different method sets
// are registered on the first call to make, which the public constructors share. The log outlives
// the receivers, so a test that needs it empty clears it first.
std::vector<std::string> g_portlog;

namespace {

plixclass *s_full, *s_intonly, *s_bangonly;

// The line is logged before the hook runs, so messages the hook sets off appear after the one that
// caused them. A null hook means log only.
void note(portrecv *x, const std::string &what)
{
    g_portlog.push_back(std::string(x->tag) + ":" + what);
    if (x->hook)
        (*x->hook)(x, what);
}

/* The arguments after the message name: " 1 2.5 x", or nothing. */
std::string args_text(long ac, atom *av)
{
    return ac ? " " + atoms_text(ac, av) : std::string();
}

void *r_bang(portrecv *x)
{
    note(x, "bang");
    return nullptr;
}
void *r_int(portrecv *x, t_atom_long n)
{
    note(x, "int " + std::to_string(n));
    return nullptr;
}
void *r_float(portrecv *x, double f)
{
    char buf[64];
    // %g drops trailing zeros: 1.5 gives "float 1.5" and 2.0 gives "float 2", so only the leading
    // word tells it from an int.
    std::snprintf(buf, sizeof buf, "float %g", f);
    note(x, buf);
    return nullptr;
}
void *r_in1(portrecv *x, t_atom_long n)
{
    note(x, "in1 " + std::to_string(n));
    return nullptr;
}
void *r_in2(portrecv *x, t_atom_long n)
{
    note(x, "in2 " + std::to_string(n));
    return nullptr;
}
void *r_ft1(portrecv *x, double f)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "ft1 %g", f);
    note(x, buf);
    return nullptr;
}
void *r_list(portrecv *x, symbol *, long ac, atom *av)
{
    // The selector is ignored and the word "list" is fixed, unlike r_anything, which logs the name
    // it was sent.
    note(x, "list" + args_text(ac, av));
    return nullptr;
}
void *r_anything(portrecv *x, symbol *s, long ac, atom *av)
{
    note(x, std::string(s->s_name) + args_text(ac, av));
    return nullptr;
}

void make_classes()
{
    s_full = class_new("portrecv", nullptr, nullptr, sizeof(portrecv), nullptr, 0);
    class_addmethod(s_full, PLIX_METHOD(r_bang), "bang", 0);
    class_addmethod(s_full, PLIX_METHOD(r_int), "int", A_LONG, 0);
    class_addmethod(s_full, PLIX_METHOD(r_float), "float", A_FLOAT, 0);
    class_addmethod(s_full, PLIX_METHOD(r_in1), "in1", A_LONG, 0);
    class_addmethod(s_full, PLIX_METHOD(r_in2), "in2", A_LONG, 0);
    class_addmethod(s_full, PLIX_METHOD(r_ft1), "ft1", A_FLOAT, 0);
    class_addmethod(s_full, PLIX_METHOD(r_list), "list", A_GIMME, 0);
    class_addmethod(s_full, PLIX_METHOD(r_anything), "anything", A_GIMME, 0);
    class_register(gensym("nobox"), s_full);

    // Besides int, this class takes in1 and in2, but it has no bang, float, list or anything
    // method to catch other messages.
    s_intonly = class_new("portrecv_int", nullptr, nullptr, sizeof(portrecv), nullptr, 0);
    class_addmethod(s_intonly, PLIX_METHOD(r_int), "int", A_LONG, 0);
    class_addmethod(s_intonly, PLIX_METHOD(r_in1), "in1", A_LONG, 0);
    class_addmethod(s_intonly, PLIX_METHOD(r_in2), "in2", A_LONG, 0);
    class_register(gensym("nobox"), s_intonly);

    s_bangonly = class_new("portrecv_bang", nullptr, nullptr, sizeof(portrecv), nullptr, 0);
    class_addmethod(s_bangonly, PLIX_METHOD(r_bang), "bang", 0);
    class_register(gensym("nobox"), s_bangonly);
}

// Takes the address of the class pointer because that pointer is still null when the first caller
// passes it; it is read only after make_classes has filled it in.
portrecv *make(plixclass **c, const char *tag)
{
    static std::once_flag once;
    std::call_once(once, make_classes);
    portrecv *x = static_cast<portrecv *>(object_alloc(*c));
    // Only the pointer is kept, so the tag text must outlive the object; string literals do.
    x->tag = tag;
    return x;
}

} // namespace

portrecv *portrecv_new(const char *tag)
{
    return make(&s_full, tag);
}

portrecv *portrecv_new_intonly(const char *tag)
{
    return make(&s_intonly, tag);
}

portrecv *portrecv_new_bangonly(const char *tag)
{
    return make(&s_bangonly, tag);
}

void portrecv_sethook(portrecv *x, std::function<void(portrecv *, const std::string &)> *hook)
{
    x->hook = hook;
}

std::string portlog_joined()
{
    std::string s;
    // The separator is skipped while the result is empty: two entries give "X:bang|X:int 7", and
    // an empty log gives "".
    for (auto &l : g_portlog)
        s += (s.empty() ? "" : "|") + l;
    return s;
}
