/*
** sprintf: a format with numbered slots, each a conversion of the C library's kind (integer d i o u x X c,
** float e E f F g G a A, text s), made in the "box" namespace with the format as its arguments. "getargs"
** hands out one typed atom per slot; "eval" formats atoms into a buffer of SPRINTF_EVAL_SIZE bytes.
** Invariants: a format is accepted only when every conversion is one of those, with flags, a width and a
** precision of at most three digits each (no '*', no %n, no %p); a refused format keeps no slots and
** formats to its text unchanged. The output is always terminated within SPRINTF_EVAL_SIZE bytes.
*/
#include "objects/objects.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Piece {
    std::string text;   /* literal text, or the conversion's own format ("%-8.3f") */
    char kind;          /* 0 literal, 'i' integer, 'f' float, 's' text */
};

typedef struct _sprintf {
    object ob;
    std::vector<Piece> *pieces;
    long nslots;
    atom *slots;        /* nslots typed atoms (sysmem), or null */
    char valid;
} t_sprintf;

plixclass *s_sprintf_class;

bool digits(const char *&p, int most)
{
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        if (++n > most)
            return false;
        ++p;
    }
    return true;
}

/* Splits the format into pieces; false for a conversion it does not fill. */
bool parse(const std::string &fmt, std::vector<Piece> &out)
{
    std::string literal;
    const char *p = fmt.c_str();
    while (*p) {
        if (*p != '%') {
            literal += *p++;
            continue;
        }
        if (p[1] == '%') {
            literal += '%';
            p += 2;
            continue;
        }
        const char *start = p++;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        if (!digits(p, 3))
            return false;
        if (*p == '.') {
            ++p;
            if (!digits(p, 3))
                return false;
        }
        const char *spec_end = p;
        while (*p && std::strchr("hlLqjzt", *p))
            ++p;
        const char c = *p;
        char kind = 0;
        if (c && std::strchr("dioxXuc", c))
            kind = 'i';
        else if (c && std::strchr("eEfFgGaA", c))
            kind = 'f';
        else if (c == 's')
            kind = 's';
        else
            return false;
        if (!literal.empty())
            out.push_back({literal, 0});
        literal.clear();
        std::string conv(start, (size_t)(spec_end - start));
        if (kind == 'i' && c != 'c')
            conv += "ll";
        conv += c;
        out.push_back({conv, kind});
        ++p;
    }
    if (!literal.empty())
        out.push_back({literal, 0});
    return true;
}

void sprintf_free(t_sprintf *x)
{
    delete x->pieces;
    x->pieces = nullptr;
    sysmem_freeptr(x->slots);
    x->slots = nullptr;
}

void *sprintf_new(symbol *, long ac, atom *av)
{
    auto *x = (t_sprintf *)object_alloc(s_sprintf_class);
    if (!x)
        return nullptr;
    std::string fmt;
    for (long i = 0; i < ac && av; ++i) {
        if (i)
            fmt += ' ';
        char num[64];
        if (av[i].a_type == A_SYM && av[i].a_w.w_sym)
            fmt += av[i].a_w.w_sym->s_name;
        else if (av[i].a_type == A_LONG) {
            std::snprintf(num, sizeof num, "%lld", (long long)av[i].a_w.w_long);
            fmt += num;
        } else if (av[i].a_type == A_FLOAT) {
            std::snprintf(num, sizeof num, "%g", av[i].a_w.w_float);
            fmt += num;
        }
    }
    x->pieces = new std::vector<Piece>();
    if (fmt.size() < SPRINTF_EVAL_SIZE && parse(fmt, *x->pieces)) {
        x->valid = 1;
    } else {
        x->pieces->clear();
        x->pieces->push_back({fmt.substr(0, SPRINTF_EVAL_SIZE - 1), 0});
    }
    for (const Piece &piece : *x->pieces)
        x->nslots += piece.kind ? 1 : 0;
    if (x->nslots > 0) {
        x->slots = (atom *)sysmem_newptrclear((t_ptr_size)(sizeof(atom) * (size_t)x->nslots));
        long i = 0;
        for (const Piece &piece : *x->pieces) {
            if (!piece.kind || !x->slots)
                continue;
            if (piece.kind == 'i')
                atom_setlong(x->slots + i, 0);
            else if (piece.kind == 'f')
                atom_setfloat(x->slots + i, 0);
            else
                atom_setsym(x->slots + i, csym_emptyname);
            ++i;
        }
        if (!x->slots)
            x->nslots = 0;
    }
    return x;
}

/* The slots: the object's own typed atoms (read them, copy them to fill). */
void sprintf_getargs(t_sprintf *x, long *ac, atom **av)
{
    if (ac)
        *ac = x->nslots;
    if (av)
        *av = x->slots;
}

void sprintf_eval(t_sprintf *x, char *out, long ac, atom *av)
{
    if (!out)
        return;
    size_t used = 0;
    out[0] = '\0';
    long slot = 0;
    for (const Piece &piece : *x->pieces) {
        if (used >= SPRINTF_EVAL_SIZE - 1)
            break;
        char *at = out + used;
        const size_t room = SPRINTF_EVAL_SIZE - used;
        int n = 0;
        const atom *a = slot < ac && av ? av + slot : nullptr;
        switch (piece.kind) {
        case 0: n = std::snprintf(at, room, "%s", piece.text.c_str()); break;
        case 'i': {
            const long long v = a ? (long long)atom_getlong(a) : 0;
            if (piece.text.back() == 'c')
                n = std::snprintf(at, room, piece.text.c_str(), (int)v);
            else
                n = std::snprintf(at, room, piece.text.c_str(), v);
            ++slot;
            break;
        }
        case 'f': n = std::snprintf(at, room, piece.text.c_str(), a ? atom_getfloat(a) : 0.0); ++slot; break;
        default: {
            std::string text;
            if (a && a->a_type == A_SYM && a->a_w.w_sym)
                text = a->a_w.w_sym->s_name;
            else if (a && a->a_type == A_LONG)
                text = std::to_string((long long)a->a_w.w_long);
            else if (a && a->a_type == A_FLOAT)
                text = std::to_string(a->a_w.w_float);
            n = std::snprintf(at, room, piece.text.c_str(), text.c_str());
            ++slot;
            break;
        }
        }
        if (n < 0)
            break;
        used += (size_t)n < room ? (size_t)n : room - 1;
    }
    out[SPRINTF_EVAL_SIZE - 1] = '\0';
}

} // namespace

extern "C" void sprintf_setup(void)
{
    if (s_sprintf_class)
        return;
    plixclass *c = class_new("sprintf", PLIX_METHOD(sprintf_new), PLIX_METHOD(sprintf_free),
                             (long)sizeof(t_sprintf), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(sprintf_getargs), "getargs", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sprintf_eval), "eval", A_CANT, 0);
    class_register(csym_box, c);
    s_sprintf_class = c;
}
