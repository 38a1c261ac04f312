// The shared atom builders and text views (see atoms_helper.h).
#include "kernel/atoms_helper.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

// Turns C++ literals and words into atoms and atoms back into text, so that tests can write lists
// inline and compare results as strings. Plain values pass through AtomArg, whose constructors
// choose the long, float or symbol builder by the literal's type. The text views differ in
// strictness: one prints bare values, the others go through the kernel's own writer, with or
// without the type number.
atom L(t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    return a;
}

atom F(double v)
{
    atom a;
    atom_setfloat(&a, v);
    return a;
}

atom S(const char *s)
{
    atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

atom T(short type, t_atom_long v)
{
    atom a;
    a.a_type = type;
    a.a_w.w_long = v;
    return a;
}

atom DS(const char *s)
{
    atom a;
    a.a_type = A_DOLLSYM;
    a.a_w.w_sym = gensym(s);
    return a;
}

AtomArg::AtomArg(int v) : a(L(v)) {}
AtomArg::AtomArg(double v) : a(F(v)) {}
AtomArg::AtomArg(const char *s) : a(S(s)) {}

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
        // Types other than symbol and float print their raw long word, so a comma built by
        // T(A_COMMA) reads as 0.
        if (av[i].a_type == A_SYM)
            std::snprintf(buf, sizeof buf, "%s", av[i].a_w.w_sym->s_name);
        else if (av[i].a_type == A_FLOAT)
            std::snprintf(buf, sizeof buf, "%g", av[i].a_w.w_float);
        else
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(av[i].a_w.w_long));
        if (i)
            out += ' ';
        out += buf;
    }
    return out;
}

std::string gettext_of(long ac, atom *av, long flags)
{
    long size = 0;
    char *t = nullptr;
    atom_gettext(ac, av, &size, &t, flags);
    // The text is copied before the kernel's buffer is freed; a null buffer means nothing was
    // written.
    std::string s = t ? t : "";
    sysmem_freeptr(t);
    return s;
}

std::string coded(const atom &a)
{
    // The type number keeps a long 1 and a symbol named 1 from comparing equal.
    return std::to_string(a.a_type) + ":" + atom_string(&a);
}

std::string binbuf_coded(t_binbuf *b)
{
    long ti = 0, doff = 0;
    atom a;
    std::string out;
    // ti and doff carry the read position from one call to the next; a non-zero answer ends the
    // loop.
    while (!binbuf_getatom(b, &ti, &doff, &a)) {
        if (!out.empty())
            out += ' ';
        out += coded(a);
    }
    return out;
}

std::vector<atom> word_atoms(const std::vector<std::string> &words)
{
    std::vector<atom> av(words.size());
    for (size_t i = 0; i < words.size(); i++) {
        char *end = nullptr;
        long long n = std::strtoll(words[i].c_str(), &end, 10);
        // A word is a number only when strtoll used all of it: 12 is a long, 12a and 2.5 stay
        // symbols. An empty word would pass the end test too, hence the check before it.
        if (!words[i].empty() && *end == 0)
            atom_setlong(&av[i], n);
        else
            atom_setsym(&av[i], gensym(words[i].c_str()));
    }
    return av;
}
