/*
** The two-operand operators ("+" ... "<<"): an integer form and, for eleven of them, a float form under the
** same name, chosen by the creation argument's type; every output is computed anew from both operands.
** Integer arithmetic wraps in 64 bits and never traps: unsigned arithmetic, shift counts modulo 64, no zero
** divisor is ever stored, and the smallest integer divided by -1 wraps to itself.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "files/kinds/kinds.h"
#include "kernel/memory/saturate.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using objects_private::ASSIST_SIZE;

/* The integer form. */
typedef struct _ibinop {
    object b_ob;
    t_outlet *b_out;
    t_atom_long b_left;
    t_atom_long b_right;   /* never 0 for "/" and "%" */
} t_ibinop;

/* The float form; "/" keeps the reciprocal of its right operand. */
typedef struct _fbinop {
    object b_ob;
    t_outlet *b_out;
    double b_left;
    double b_right;
} t_fbinop;

typedef t_atom_long (*ifun)(t_atom_long, t_atom_long);
typedef double (*ffun)(double, double);
typedef t_atom_long (*cmpfun)(double, double);

/* ---- integer operations: wrapping, never trapping */

t_atom_long wrap(uint64_t u)
{
    // Two's complement back from the unsigned result; defined for every value (C++ conversion rules).
    return u > (uint64_t)LLONG_MAX ? -(t_atom_long)(~u) - 1 : (t_atom_long)u;
}

t_atom_long i_plus(t_atom_long a, t_atom_long b) { return wrap((uint64_t)a + (uint64_t)b); }
t_atom_long i_minus(t_atom_long a, t_atom_long b) { return wrap((uint64_t)a - (uint64_t)b); }
t_atom_long i_times(t_atom_long a, t_atom_long b) { return wrap((uint64_t)a * (uint64_t)b); }
t_atom_long i_div(t_atom_long a, t_atom_long b)
{
    assert(b != 0 && "the divisor is never stored as 0");
    if (b == -1)
        return wrap(0 - (uint64_t)a);   // the smallest integer stays itself instead of trapping
    return b ? a / b : a;
}
t_atom_long i_mod(t_atom_long a, t_atom_long b)
{
    assert(b != 0 && "the divisor is never stored as 0");
    if (b == -1 || b == 0)
        return 0;
    return a % b;
}
t_atom_long i_gt(t_atom_long a, t_atom_long b) { return a > b; }
t_atom_long i_ge(t_atom_long a, t_atom_long b) { return a >= b; }
t_atom_long i_lt(t_atom_long a, t_atom_long b) { return a < b; }
t_atom_long i_le(t_atom_long a, t_atom_long b) { return a <= b; }
t_atom_long i_eq(t_atom_long a, t_atom_long b) { return a == b; }
t_atom_long i_ne(t_atom_long a, t_atom_long b) { return a != b; }
t_atom_long i_logand(t_atom_long a, t_atom_long b) { return a && b; }
t_atom_long i_bitand(t_atom_long a, t_atom_long b) { return a & b; }
t_atom_long i_logor(t_atom_long a, t_atom_long b) { return a || b; }
t_atom_long i_bitor(t_atom_long a, t_atom_long b) { return a | b; }
t_atom_long i_shr(t_atom_long a, t_atom_long b)
{
    const unsigned n = (unsigned)((uint64_t)b & 63u);
    // Sign-extending on every compiler: a negative value is shifted as its complement.
    return a < 0 ? ~(~a >> n) : a >> n;
}
t_atom_long i_shl(t_atom_long a, t_atom_long b) { return wrap((uint64_t)a << ((uint64_t)b & 63u)); }

/* ---- float operations */

double f_plus(double a, double b) { return a + b; }
double f_minus(double a, double b) { return a - b; }
double f_times(double a, double b) { return a * b; }
double f_div(double a, double reciprocal) { return a * reciprocal; }
double f_mod(double a, double b) { return std::fmod(a, b); }
// IEEE comparisons: false with a NaN operand, except "!=".
t_atom_long f_gt(double a, double b) { return a > b; }
t_atom_long f_ge(double a, double b) { return a >= b; }
t_atom_long f_lt(double a, double b) { return a < b; }
t_atom_long f_le(double a, double b) { return a <= b; }
t_atom_long f_eq(double a, double b) { return a == b; }
t_atom_long f_ne(double a, double b) { return a != b; }

/* ---- handlers shared by every operator */

template <ifun F> void ibinop_bang(t_ibinop *x) { outlet_int(x->b_out, F(x->b_left, x->b_right)); }
template <ifun F> void ibinop_int(t_ibinop *x, t_atom_long n)
{
    x->b_left = n;
    ibinop_bang<F>(x);
}
template <ifun F> void ibinop_float(t_ibinop *x, double f)
{
    x->b_left = plix_trunc_to_long(f);
    ibinop_bang<F>(x);
}

template <ffun F> void fbinop_bang(t_fbinop *x) { outlet_float(x->b_out, F(x->b_left, x->b_right)); }
template <cmpfun F> void fcmp_bang(t_fbinop *x) { outlet_int(x->b_out, F(x->b_left, x->b_right)); }
template <void (*B)(t_fbinop *)> void fbinop_int(t_fbinop *x, t_atom_long n)
{
    x->b_left = (double)n;
    B(x);
}
template <void (*B)(t_fbinop *)> void fbinop_float(t_fbinop *x, double f)
{
    x->b_left = f;
    B(x);
}

void ibinop_set(t_ibinop *x, t_atom_long n) { x->b_left = n; }
void ibinop_in1(t_ibinop *x, t_atom_long n) { x->b_right = n; }
void fbinop_set(t_fbinop *x, double f) { x->b_left = f; }
void fbinop_ft1(t_fbinop *x, double f) { x->b_right = f; }
// "/" and "%": a zero divisor becomes 1, so a division by zero never happens.
void div_in1(t_ibinop *x, t_atom_long n) { x->b_right = n ? n : 1; }
void fdiv_ft1(t_fbinop *x, double f) { x->b_right = 1.0 / f; }

/* The name typed in the box, up to its first blank: 0, or -1 without a box or text. */
long binop_opname(object *x, char *text, long size)
{
    if (!text || size <= 0)
        return -1;
    text[0] = 0;
    t_jbox *b = jpatcher_getjboxfromobj(x);
    if (!b)
        return -1;
    // The box keeps its text as atoms, the typed name first; the text field holds it only once shown.
    atom first;
    const char *t = nullptr;
    if (b->b_binbuf && atombuf_firstatom(b->b_binbuf, &first) == 0 && first.a_type == A_SYM && first.a_w.w_sym)
        t = first.a_w.w_sym->s_name;
    else
        t = textfield_gettext(jbox_get_textfield(b));
    if (!t || !t[0])
        return -1;
    size_t n = std::strcspn(t, " ");
    if (n >= (size_t)size)
        n = (size_t)size - 1;
    std::memcpy(text, t, n);
    text[n] = 0;
    return n ? 0 : -1;
}

// The caller's buffer holds 512 bytes (the patcher's assistance size).

void binop_assist(object *x, void *, long kind, long n, char *text)
{
    if (kind == 1) {
        std::snprintf(text, ASSIST_SIZE, "%s",
                      n == 0 ? "Set Left Operand, Trigger the Calculation" : n == 1 ? "Set Right Operand" : "");
    } else {
        char name[ASSIST_SIZE - 32];   // leaves room for the words around the name
        if (binop_opname(x, name, (long)sizeof name) == 0)
            std::snprintf(text, ASSIST_SIZE, "Result = Left %s Right", name);
        else
            std::snprintf(text, ASSIST_SIZE, "Result");
    }
}

void add_common(plixclass *c)
{
    class_addmethod(c, PLIX_METHOD(binop_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(binop_opname), "opname", A_CANT, 0);
}

void register_named(plixclass *c, const char *filename)
{
    symbol *file = gensym(filename);
    c->c_filename = file;
    class_register(csym_box, c);
    nametab_add(c->c_sym, file, csym_emptyname, 0);
}

/* The integer class of one operator. */
void mkfix(plixclass **out, const char *name, const char *filename, method mnew, method mint, method mbang,
           method mfloat, method min1 = nullptr)
{
    plixclass *c = class_new(name, mnew, nullptr, (long)sizeof(t_ibinop), nullptr, A_GIMME, 0);
    *out = c;
    if (!c)
        return;
    class_addmethod(c, mint, "int", A_LONG, 0);
    class_addmethod(c, mbang, "bang", 0);
    class_addmethod(c, PLIX_METHOD(ibinop_set), "set", A_LONG, 0);
    class_addmethod(c, mfloat, "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ibinop_in1), "in1", A_LONG, 0);
    if (min1)
        class_addmethod(c, min1, "in1", A_LONG, 0);   // replaces the common entry
    add_common(c);
    register_named(c, filename);
}

/* The float class: registering it finds the name taken by the integer class, which stays the name's class;
** the shared constructor reaches this one. */
void mkflt(plixclass **out, const char *name, const char *filename, method mnew, method mint, method mbang,
           method mfloat, method mft1 = nullptr)
{
    plixclass *c = class_new(name, mnew, nullptr, (long)sizeof(t_fbinop), nullptr, A_GIMME, 0);
    *out = c;
    if (!c)
        return;
    class_addmethod(c, mint, "int", A_LONG, 0);
    class_addmethod(c, mbang, "bang", 0);
    class_addmethod(c, PLIX_METHOD(fbinop_set), "set", A_FLOAT, 0);
    class_addmethod(c, mfloat, "float", A_FLOAT, 0);
    class_addmethod(c, mft1 ? mft1 : PLIX_METHOD(fbinop_ft1), "ft1", A_FLOAT, 0);
    add_common(c);
    register_named(c, filename);
}

/* The object of either form, by the type of the first creation atom (none: the integer 0). */
object *binop_new(long ac, atom *av, plixclass *ic, plixclass *fc, bool floatresult)
{
    atom a;
    atom_setlong(&a, 0);
    if (ac > 0 && av)
        a = av[0];
    if (a.a_type == A_FLOAT) {
        if (!fc) {
            object_error(csym_pound_B->s_thing, "int only");
            return nullptr;
        }
        auto *x = (t_fbinop *)object_alloc(fc);
        if (!x)
            return nullptr;
        x->b_left = 0.0;
        x->b_right = a.a_w.w_float;
        x->b_out = floatresult ? floatout(x) : intout(x);
        floatin(x, 1);
        return &x->b_ob;
    }
    auto *x = (t_ibinop *)object_alloc(ic);
    if (!x)
        return nullptr;
    x->b_left = 0;
    x->b_right = a.a_type == A_LONG ? a.a_w.w_long : 0;
    x->b_out = intout(x);
    intin(x, 1);
    return &x->b_ob;
}

bool is_float_form(object *o, plixclass *fc) { return o && fc && object_class(o) == fc; }

/* ---- the members */

struct member {
    const char *name;
    const char *file;
    plixclass *ic;
    plixclass *fc;
};

enum { PLUS, MINUS, TIMES, DIV, GT, GE, LT, LE, EQ, NE, LOGAND, BITAND, LOGOR, BITOR, MOD, SHR, SHL, NMEMBERS };

member s_members[NMEMBERS] = {
    {"+", "plus", nullptr, nullptr},          {"-", "minus", nullptr, nullptr},
    {"*", "times", nullptr, nullptr},         {"/", "div", nullptr, nullptr},
    {">", "greaterthan", nullptr, nullptr},   {">=", "greaterthaneq", nullptr, nullptr},
    {"<", "lessthan", nullptr, nullptr},      {"<=", "lessthaneq", nullptr, nullptr},
    {"==", "equals", nullptr, nullptr},       {"!=", "notequals", nullptr, nullptr},
    {"&&", "logand", nullptr, nullptr},       {"&", "bitand", nullptr, nullptr},
    {"||", "logor", nullptr, nullptr},        {"|", "bitor", nullptr, nullptr},
    {"%", "modulo", nullptr, nullptr},        {">>", "shiftright", nullptr, nullptr},
    {"<<", "shiftleft", nullptr, nullptr},
};

/* The constructor of member M: the float result flag for the arithmetic float forms. */
template <int M> void *member_new(symbol *, long ac, atom *av)
{
    const bool floatresult = M == PLUS || M == MINUS || M == TIMES || M == DIV;
    object *o = binop_new(ac, av, s_members[M].ic, s_members[M].fc, floatresult);
    if (M == DIV || M == MOD) {
        if (is_float_form(o, s_members[M].fc)) {
            auto *x = (t_fbinop *)o;
            if (M == DIV)
                x->b_right = 1.0 / x->b_right;
            else if (x->b_right == 0.0)
                x->b_right = 1.0;
        } else if (o) {
            auto *x = (t_ibinop *)o;
            if (x->b_right == 0)
                x->b_right = 1;
        }
    }
    return o;
}

template <int M, ifun F> void fix(method min1 = nullptr)
{
    mkfix(&s_members[M].ic, s_members[M].name, s_members[M].file, PLIX_METHOD(member_new<M>),
          PLIX_METHOD(ibinop_int<F>), PLIX_METHOD(ibinop_bang<F>), PLIX_METHOD(ibinop_float<F>), min1);
}

template <int M, void (*B)(t_fbinop *)> void flt(method mft1 = nullptr)
{
    mkflt(&s_members[M].fc, s_members[M].name, s_members[M].file, PLIX_METHOD(member_new<M>),
          PLIX_METHOD(fbinop_int<B>), PLIX_METHOD(B), PLIX_METHOD(fbinop_float<B>), mft1);
}

} // namespace

extern "C" void obj2_init(void)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fix<PLUS, i_plus>();
    fix<MINUS, i_minus>();
    fix<TIMES, i_times>();
    fix<DIV, i_div>(PLIX_METHOD(div_in1));
    fix<GT, i_gt>();
    fix<GE, i_ge>();
    fix<LT, i_lt>();
    fix<LE, i_le>();
    fix<EQ, i_eq>();
    fix<NE, i_ne>();
    fix<LOGAND, i_logand>();
    fix<BITAND, i_bitand>();
    fix<LOGOR, i_logor>();
    fix<BITOR, i_bitor>();
    fix<MOD, i_mod>(PLIX_METHOD(div_in1));
    fix<SHR, i_shr>();
    fix<SHL, i_shl>();

    flt<PLUS, fbinop_bang<f_plus>>();
    flt<MINUS, fbinop_bang<f_minus>>();
    flt<TIMES, fbinop_bang<f_times>>();
    flt<DIV, fbinop_bang<f_div>>(PLIX_METHOD(fdiv_ft1));
    flt<GT, fcmp_bang<f_gt>>();
    flt<GE, fcmp_bang<f_ge>>();
    flt<LT, fcmp_bang<f_lt>>();
    flt<LE, fcmp_bang<f_le>>();
    flt<EQ, fcmp_bang<f_eq>>();
    flt<NE, fcmp_bang<f_ne>>();
    flt<MOD, fbinop_bang<f_mod>>();
}
