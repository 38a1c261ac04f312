/*
** The "if" box class: a condition compiled through the expression C interface, a then-message and an
** optional else-message. The nine variable atoms are both the condition's arguments and the messages' "$"
** arguments; a variable's kind byte, once set, decides how stored atoms convert.
*/
#include "objects/expr/expr_private.h"
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/strutils.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace {

using objects_private::ASSIST_SIZE;

// The first values equal the numbers expr_new writes into its types array, and ifthen_lst compares
// them directly with atom types. Renumbering them would break both uses.
enum { K_NONE = 0, K_INT = 1, K_FLOAT = 2, K_SYM = 3, K_SIGNAL = 4 };

// The box owns the condition object and both message buffers, and ifthen_free releases them.
// i_kind is filled from the condition first; the messages then settle only the variables the
// condition left open.
typedef struct _ifthen {
    object i_ob;
    void *i_obex;
    t_expr *i_cond;
    t_binbuf *i_then;
    t_outlet *i_thenout;     /* null for a send part */
    t_binbuf *i_else;        /* null without "else" */
    t_outlet *i_elseout;
    atom i_result;
    long i_count;            /* variables passed to each evaluation, 1 .. 9 */
    char i_kind[EX_MAXVARS];
    atom i_var[EX_MAXVARS];
} t_ifthen;

plixclass *s_if_class;

// Destination of a message part: the first outlet, the second outlet chosen by a leading "out2",
// or a named receiver chosen by "send", which uses no outlet.
enum { TO_FIRST, TO_SECOND, TO_SEND };

/* "$i3", "$f1", "$s9...": the variable number and letter, or 0. */
int isdollarsym(const atom *a, char *letter)
{
    if (a->a_type != A_SYM || !a->a_w.w_sym)
        return 0;
    const char *s = a->a_w.w_sym->s_name;
    // The tests run left to right and stop at the first mismatch, so a short name such as "$" is
    // not read past its end. Only the first digit counts: "$f12" gives 1.
    if (s[0] != '$' || (s[1] != 'i' && s[1] != 'f' && s[1] != 's') || s[2] < '1' || s[2] > '9')
        return 0;
    *letter = s[1];
    return s[2] - '0';
}

/* Prepares one part's atoms in place and stores them in a new buffer; *where tells its destination. */
t_binbuf *ifthen_initmsg(t_ifthen *x, long ac, atom *av, int *where)
{
    *where = TO_FIRST;
    if (ac > 0 && av[0].a_type == A_SYM && av[0].a_w.w_sym == csym_send) {
        // "send" is replaced in its own slot by a semicolon atom, so the count stays the same,
        // while "out2" below is dropped by moving past it.
        av[0].a_type = A_SEMI;
        av[0].a_w.w_long = 0;
        *where = TO_SEND;
    } else if (ac > 0 && av[0].a_type == A_SYM && av[0].a_w.w_sym == psym_out2) {
        av++;
        ac--;
        *where = TO_SECOND;
    }
    for (long i = 0; i < ac; i++) {
        char letter = 0;
        const int n = isdollarsym(av + i, &letter);
        if (!n)
            continue;
        // The symbol becomes a numbered placeholder, filled from the nine arguments when the
        // message is sent. "$f2" turns into placeholder 2, and its letter matters only for the
        // kind below.
        av[i].a_type = A_DOLLAR;
        av[i].a_w.w_long = n;
        char &kind = x->i_kind[n - 1];
        // A variable that appears only in a message takes its kind from its first mention. In "$i1
        // > 3 then $f2", variable 2 becomes a float holding 0.0. A kind set by the condition
        // stays, whatever letter the message uses. An integer needs no store, as ifthen_new has
        // already put 0 there.
        if (kind == K_NONE) {
            kind = letter == 'i' ? K_INT : letter == 'f' ? K_FLOAT : K_SYM;
            if (kind == K_FLOAT)
                atom_setfloat(x->i_var + n - 1, 0.);
            else if (kind == K_SYM)
                atom_setsym(x->i_var + n - 1, nullptr);
        }
        // Raising the count gives variables named only in a message an inlet as well, since
        // ifthen_new creates inlets from it later.
        if (x->i_count < n)
            x->i_count = n;
    }
    t_binbuf *b = binbuf_new();
    // The count is passed as a short, so it is capped at the largest short value. An empty part
    // still returns a buffer, which keeps it distinct from a failed allocation, reported as null.
    if (b && ac > 0)
        binbuf_insq(b, short(ac > 32767 ? 32767 : ac), av, 0, 0);
    return b;
}

// Stores atoms into successive variables starting at index, without evaluating. Atoms that would
// land past the ninth variable are dropped silently. A conflicting atom is reported, its variable
// keeps the old value, and the loop goes on with the next one.
void ifthen_lst(t_ifthen *x, long index, long ac, const atom *av)
{
    for (long i = 0; i < ac && index + i <= 8; i++) {
        const long v = index + i;
        const atom &a = av[i];
        atom &var = x->i_var[v];
        const char kind = x->i_kind[v];
        // A variable without a kind takes any atom as it is. Otherwise only integers and floats
        // convert into each other, so the variable's atom type keeps matching what the condition
        // expects.
        if (kind == K_NONE || kind == a.a_type)
            var = a;
        else if (kind == K_INT && a.a_type == A_FLOAT)
            atom_setlong(&var, plix_trunc_to_long(a.a_w.w_float));
        else if (kind == K_FLOAT && a.a_type == A_LONG)
            atom_setfloat(&var, (double)a.a_w.w_long);
        else
            object_error(&x->i_ob, "type conflict, %d, if %d, in %d", (int)v, (int)kind, (int)a.a_type);
    }
}

// Evaluates the condition, picks a part and sends it. If the evaluation fails, neither part is
// sent.
void ifthen_bang(t_ifthen *x)
{
    if (!expr_eval(x->i_cond, x->i_count, x->i_var, &x->i_result))
        return;
    const bool yes = x->i_result.a_w.w_long != 0;
    t_binbuf *part = yes ? x->i_then : x->i_else;
    t_outlet *out = yes ? x->i_thenout : x->i_elseout;
    // The condition was false and there is no "else" part.
    if (!part)
        return;
    // A symbol variable that never received a symbol holds none; the message gets the empty symbol.
    atom args[EX_MAXVARS];
    for (int i = 0; i < EX_MAXVARS; i++) {
        // The replacement is made in a copy, so the stored variable keeps its null symbol.
        args[i] = x->i_var[i];
        if (args[i].a_type == A_SYM && !args[i].a_w.w_sym)
            args[i].a_w.w_sym = csym_emptyname;
    }
    // All nine arguments are passed, so any placeholder from 1 to 9 has a value. For a "send" part
    // the outlet is null, and the leading semicolon atom in the buffer directs the message.
    binbuf_eval_dynamic(part, EX_MAXVARS, args, (object *)out, 0);
}

// Stores into the first variable in the form its kind demands, then evaluates. A symbol variable
// keeps its value, but the box still fires.
void ifthen_int(t_ifthen *x, t_atom_long n)
{
    const char k = x->i_kind[0];
    if (k == K_FLOAT)
        atom_setfloat(x->i_var, (double)n);
    else if (k == K_INT || k == K_NONE)
        atom_setlong(x->i_var, n);
    ifthen_bang(x);
}

void ifthen_float(t_ifthen *x, double f)
{
    const char k = x->i_kind[0];
    if (k == K_INT)
        atom_setlong(x->i_var, plix_trunc_to_long(f));
    else if (k == K_FLOAT || k == K_NONE)
        atom_setfloat(x->i_var, f);
    ifthen_bang(x);
}

void ifthen_symbol(t_ifthen *x, symbol *, long ac, atom *av)
{
    ifthen_lst(x, 0, ac, av);
    ifthen_bang(x);
}

// Same storing as "symbol" but without the evaluation, so variables can be preset silently.
void ifthen_set(t_ifthen *x, symbol *, long ac, atom *av)
{
    ifthen_lst(x, 0, ac, av);
}

// Wraps the number in an atom so that ifthen_lst applies its conversion rules. N counts from 0:
// "in1" sets the variable written $i2.
template <int N> void ifthen_in(t_ifthen *x, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    ifthen_lst(x, N, 1, &a);
}

template <int N> void ifthen_ft(t_ifthen *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    ifthen_lst(x, N, 1, &a);
}

template <int N> void ifthen_sm(t_ifthen *x, symbol *, long ac, atom *av)
{
    // At most one atom is passed on; a longer list would otherwise spill into the variables to the
    // right.
    ifthen_lst(x, N, ac > 0 ? 1 : 0, av);
}

// Accept and drop the "ft9" and "in9" messages: index 9 would lie past the last variable.
void ifthen_nothing(t_ifthen *, double) {}
void ifthen_nothing_int(t_ifthen *, t_atom_long) {}

void ifthen_assist(t_ifthen *, void *, long m, long a, char *s)
{
    if (m == 1)
        snprintf_zero(s, ASSIST_SIZE, "int = $i%ld, float = $f%ld", a + 1, a + 1);
    else if (a == 0)
        snprintf_zero(s, ASSIST_SIZE, " Message Following \"then\" or \"else\"");
    else
        snprintf_zero(s, ASSIST_SIZE, " Message if \"out2\" Follows then or else");
}

// Also runs on a half-built box when ifthen_new gives up, hence the null tests.
void ifthen_free(t_ifthen *x)
{
    if (x->i_then)
        object_free(x->i_then);
    if (x->i_else)
        object_free(x->i_else);
    if (x->i_cond)
        object_free(x->i_cond);
}

// Splits the box's atoms at the first "then" and the first "else" after it. The order matters: the
// condition settles the variable kinds, the messages complete them, and only then are the inlets
// known.
void *ifthen_new(symbol *, long ac, atom *av)
{
    long then = 0;
    while (then < ac && !(av[then].a_type == A_SYM && av[then].a_w.w_sym == psym_then))
        then++;
    if (then >= ac) {
        object_error(csym_pound_B->s_thing, "if: missing then");
        return nullptr;
    }
    atom types[EX_MAXVARS] = {};
    // Compiled before the box is allocated, so a bad condition leaves nothing else to release.
    t_expr *cond = expr_new(then, av, types);
    if (!cond)
        return nullptr;
    auto *x = (t_ifthen *)object_alloc(s_if_class);
    if (!x) {
        object_free(cond);
        return nullptr;
    }
    x->i_cond = cond;
    // Set to null before anything can fail, because ifthen_free looks at both pointers.
    x->i_then = x->i_else = nullptr;
    x->i_thenout = x->i_elseout = nullptr;
    atom_setlong(&x->i_result, 0);
    // The first variable counts even if nothing mentions it, since the leftmost inlet exists
    // anyway.
    x->i_count = 1;
    for (int i = 0; i < EX_MAXVARS; i++) {
        x->i_kind[i] = (char)types[i].a_type;
        if (types[i].a_type == K_FLOAT)
            atom_setfloat(x->i_var + i, 0.);
        else if (types[i].a_type == K_NONE || types[i].a_type == K_INT)
            atom_setlong(x->i_var + i, 0);
        else {
            // A symbol variable starts without a symbol; ifthen_bang puts the empty one in its
            // place when sending.
            x->i_var[i].a_type = types[i].a_type == K_SYM ? A_SYM : A_NOTHING;
            x->i_var[i].a_w.w_sym = nullptr;
        }
        // Ends as the highest variable the condition uses: with $i1 and $f3 it is 3, although
        // variable 2 is unused.
        if (types[i].a_type != K_NONE)
            x->i_count = i + 1;
    }
    // The parts are prepared in a copy: the box keeps its own atoms.
    std::vector<atom> rest(av + then + 1, av + ac);
    // If there is no "else", this ends at the size of the list and the whole rest is the
    // then-part.
    long elsepos = 0;
    while (elsepos < (long)rest.size() &&
           !(rest[size_t(elsepos)].a_type == A_SYM && rest[size_t(elsepos)].a_w.w_sym == psym_else))
        elsepos++;
    const bool has_else = elsepos < (long)rest.size();
    int thenwhere = TO_FIRST, elsewhere = TO_FIRST;
    x->i_then = ifthen_initmsg(x, elsepos, rest.data(), &thenwhere);
    if (has_else)
        x->i_else = ifthen_initmsg(x, (long)rest.size() - elsepos - 1, rest.data() + elsepos + 1, &elsewhere);
    if (!x->i_then || (has_else && !x->i_else)) {
        // Freeing the box also releases the condition and whichever part was made.
        object_free(x);
        return nullptr;
    }
    // The second outlet is created before the first, the same highest-first order the inlets below
    // follow.
    t_outlet *second = nullptr, *first = nullptr;
    if (thenwhere == TO_SECOND || (has_else && elsewhere == TO_SECOND))
        second = (t_outlet *)outlet_new(x, nullptr);
    // The first outlet is left out only when each part present is a "send". "then send foo" alone
    // gives no outlet, while "then out2 bang" gives both.
    const bool no_first = (thenwhere == TO_SEND && (!has_else || elsewhere == TO_SEND));
    if (!no_first)
        first = (t_outlet *)outlet_new(x, nullptr);
    x->i_thenout = thenwhere == TO_SECOND ? second : thenwhere == TO_FIRST ? first : nullptr;
    // Without an "else", elsewhere is still TO_FIRST; the outlet stored here is then not used,
    // because ifthen_bang stops at the null part.
    x->i_elseout = elsewhere == TO_SECOND ? second : elsewhere == TO_FIRST ? first : nullptr;
    // v counts from 1, while the inlet number and the digit in "sm" are v - 1. With count 3 and
    // kinds integer, none, float, this makes a float inlet 2 and then an integer inlet 1, which
    // keeps the unused position filled.
    for (long v = x->i_count; v >= 2; v--) {
        const char name[4] = {'s', 'm', char('0' + v - 1), 0};
        switch (x->i_kind[v - 1]) {
        case K_NONE:
        case K_INT: intin(x, short(v - 1)); break;
        case K_FLOAT: floatin(x, short(v - 1)); break;
        case K_SYM: inlet4(x, x, "symbol", name); break;
        default: break;
        }
    }
    return x;
}

// The "in", "ft" and "sm" names must match what the inlets made in ifthen_new send.
void ifthen_make_class()
{
    plixclass *c = class_new("if", PLIX_METHOD(ifthen_new), PLIX_METHOD(ifthen_free), (long)sizeof(t_ifthen), nullptr,
                             A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_ifthen, i_obex));
    class_addmethod(c, PLIX_METHOD(ifthen_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(ifthen_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_symbol), "symbol", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_set), "set", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_in<1>), "in1", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_in<2>), "in2", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_in<3>), "in3", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_in<4>), "in4", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_in<5>), "in5", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_in<6>), "in6", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_in<7>), "in7", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_in<8>), "in8", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_nothing_int), "in9", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_ft<1>), "ft1", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_ft<2>), "ft2", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_ft<3>), "ft3", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_ft<4>), "ft4", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_ft<5>), "ft5", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_ft<6>), "ft6", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_ft<7>), "ft7", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_ft<8>), "ft8", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_nothing), "ft9", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_sm<1>), "sm1", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_sm<2>), "sm2", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_sm<3>), "sm3", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_sm<4>), "sm4", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_sm<5>), "sm5", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_sm<6>), "sm6", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_sm<7>), "sm7", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_sm<8>), "sm8", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ifthen_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    s_if_class = c;
}

} // namespace

extern "C" void ifthen_setup(void)
{
    // Guards against registering the class twice when setup is called again or from several
    // threads.
    static std::once_flag once;
    std::call_once(once, ifthen_make_class);
}
