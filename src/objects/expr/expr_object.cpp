/*
** The "expr" box class and the expression C interface that plug-ins and "if" call. An object holds one
** compiled list from its creation to its free; the inlets follow the variables the text uses, in variable
** order after the leftmost, and no inlet lies right of the highest variable.
*/
#include "objects/expr/expr_private.h"
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

using objects_private::ASSIST_SIZE;

// Null until expr_make_class has run. expr_getclass hands it out, and expr_eval compares an
// object's class against it to recognise its own objects.
plixclass *s_expr_class;

/* The box's atoms as expression text, at most 255 characters. */
std::string argstostr(long ac, const atom *av)
{
    // Each atom that yields text is followed by a blank, so neighbouring tokens cannot run
    // together: the symbols "$i1" and "+" and the integer 5 become "$i1 + 5 ".
    std::string s;
    char buf[64];
    for (long i = 0; i < ac; i++) {
        const atom &a = av[i];
        switch (a.a_type) {
        case A_LONG: std::snprintf(buf, sizeof buf, "%lld ", a.a_w.w_long); s += buf; break;
        case A_FLOAT: std::snprintf(buf, sizeof buf, "%f ", a.a_w.w_float); s += buf; break;
        case A_SYM:
            // A symbol atom without a symbol adds nothing to the text.
            if (a.a_w.w_sym)
                s += std::string(a.a_w.w_sym->s_name) + " ";
            break;
        case A_SEMI: s += "; "; break;
        case A_COMMA: s += ", "; break;
        case A_DOLLAR: s += "$ "; break;
        case A_NOTHING: break;
        default: error("argstostr: wrong type %ld", (long)a.a_type); break;
        }
    }
    // An overlong text is cut and reported, yet still returned, so the caller goes on to compile
    // the first 255 characters.
    if (s.size() > EX_MAXTEXT) {
        s.resize(EX_MAXTEXT);
        error("expr: args truncated");
    }
    return s;
}

// Shared constructor of the box and of expr_new. It returns null when allocation or compilation
// fails. The outlet is left null here; c_expr_new creates one afterwards, expr_new does not.
t_expr *expr_make(long ac, const atom *av, std::string *text)
{
    auto *x = (t_expr *)object_alloc(expr_getclass());
    if (!x)
        return nullptr;
    // These fields need defined values before ex_new can fail: freeing the object ends in
    // expr_free, which tests exp_stack, and a kind of 0 marks a variable the text does not
    // mention.
    x->exp_outlet = nullptr;
    x->exp_stack = nullptr;
    for (int i = 0; i < EX_MAXVARS; i++) {
        x->exp_var[i] = t_ex_ex{};
        x->exp_decl[i] = 0;
    }
    x->exp_res = t_ex_ex{};
    *text = argstostr(ac, av);
    // *text is filled before compiling, so expr_new can still quote the expression when this
    // fails.
    if (ex_new(x, text->c_str())) {
        object_free(x);
        return nullptr;
    }
    return x;
}

// Stores an integer in variable v, counted from 0, without evaluating. The variable's kind decides
// the form: 3 goes into a $f variable as 3.0 and into a $i variable as 3. A variable the text does
// not use ignores the value silently. Error texts count from 1, hence v + 1.
void expr_integer(t_expr *x, long v, t_atom_long n)
{
    if (v > 8) {
        object_error(&x->exp_ob, "expr_integer: inlet out of range %d", (int)(v + 1));
        return;
    }
    t_ex_ex &var = x->exp_var[v];
    if (var.ex_type == ET_FI)
        var.ex_cont.v_flt = (double)n;
    else if (var.ex_type == ET_II)
        var.ex_cont.v_int = n;
    else if (v >= 1 && var.ex_type == ET_SI)
        object_error(&x->exp_ob, "expr_integer: bad type for inlet %d", (int)(v + 1));
}

// Float counterpart of expr_integer, with the same range check and error rule. A $i variable
// receives the value converted by plix_trunc_to_long, because its value word is later read as an
// integer.
void expr_flt(t_expr *x, long v, double f)
{
    if (v > 8) {
        object_error(&x->exp_ob, "expr_flt: inlet out of range %d", (int)(v + 1));
        return;
    }
    t_ex_ex &var = x->exp_var[v];
    if (var.ex_type == ET_FI)
        var.ex_cont.v_flt = f;
    else if (var.ex_type == ET_II)
        var.ex_cont.v_int = plix_trunc_to_long(f);
    else if (v >= 1 && var.ex_type == ET_SI)
        object_error(&x->exp_ob, "expr_flt: bad type for inlet %d", (int)(v + 1));
}

// Stores the first atom of a list in variable v; further atoms are ignored. A table variable takes
// a symbol at any position, while numbers are accepted here for variable 0 only. A refused atom
// leaves the old value in place.
void expr_lst(t_expr *x, long v, long ac, const atom *av)
{
    if (v >= 9) {
        object_error(&x->exp_ob, "list: inlet out of range %d", (int)(v + 1));
        return;
    }
    t_ex_ex &var = x->exp_var[v];
    if (var.ex_type == ET_SI) {
        if (ac > 0 && av[0].a_type == A_SYM && av[0].a_w.w_sym)
            var.ex_cont.v_sym = av[0].a_w.w_sym;
        else
            object_error(&x->exp_ob, "list: inlet %d expects a symbol", (int)(v + 1));
        return;
    }
    // Past the leftmost variable this path is for symbols only, so a $i or $f variable reports an
    // error whatever the list holds. Numbers reach those variables through expr_integer and
    // expr_flt.
    if (v >= 1) {
        if (var.ex_type == ET_II || var.ex_type == ET_FI)
            object_error(&x->exp_ob, "list: bad type for inlet %d", (int)(v + 1));
        return;
    }
    // The text does not use variable 0 as a number, so there is nothing to store and nothing to
    // report.
    if (var.ex_type != ET_II && var.ex_type != ET_FI)
        return;
    if (ac > 0 && (av[0].a_type == A_LONG || av[0].a_type == A_FLOAT)) {
        if (var.ex_type == ET_FI)
            var.ex_cont.v_flt = atom_getfloat(av);
        else
            var.ex_cont.v_int = av[0].a_type == A_LONG ? av[0].a_w.w_long : plix_trunc_to_long(av[0].a_w.w_float);
    } else {
        object_error(&x->exp_ob, "set: bad type for inlet %d", 1);
    }
}

// Evaluates with the variables as they stand and sends the result out. A failed evaluation has
// already posted its reason, so nothing is sent. Only integer and float results have an output;
// any other kind is reported.
void expr_bang(t_expr *x)
{
    if (!expr_evaluate(x))
        return;
    switch (x->exp_res.ex_type) {
    case ET_INT: outlet_int(x->exp_outlet, x->exp_res.ex_cont.v_int); break;
    case ET_FLT: outlet_float(x->exp_outlet, x->exp_res.ex_cont.v_flt); break;
    default: object_error(&x->exp_ob, "bang: unrecognized result %ld", (long)x->exp_res.ex_type); break;
    }
}

// Stores into variable 0 when it is numeric, then evaluates in any case. With "$s1" in the text
// the number is dropped, but the box still fires with the symbol it holds.
void expr_int(t_expr *x, t_atom_long n)
{
    t_ex_ex &var = x->exp_var[0];
    if (var.ex_type == ET_FI)
        var.ex_cont.v_flt = (double)n;
    else if (var.ex_type == ET_II)
        var.ex_cont.v_int = n;
    expr_bang(x);
}

void expr_float(t_expr *x, double f)
{
    t_ex_ex &var = x->exp_var[0];
    if (var.ex_type == ET_II)
        var.ex_cont.v_int = plix_trunc_to_long(f);
    else if (var.ex_type == ET_FI)
        var.ex_cont.v_flt = f;
    expr_bang(x);
}

// Evaluation follows even when expr_lst refused the atom; the result then comes from the previous
// value.
void expr_symbol(t_expr *x, symbol *, long ac, atom *av)
{
    expr_lst(x, 0, ac, av);
    expr_bang(x);
}

// N is the variable index from 0, so "in1" sets the variable written $i2. Variable 0 has no such
// method because "int", "float" and "symbol" serve it. These three templates store without
// evaluating.
template <int N> void expr_in(t_expr *x, t_atom_long n) { expr_integer(x, N, n); }
template <int N> void expr_ft(t_expr *x, double f) { expr_flt(x, N, f); }
template <int N> void expr_sm(t_expr *x, symbol *, long ac, atom *av) { expr_lst(x, N, ac, av); }

// Sets variables by position without evaluating: "set 3 4.5" gives variable 1 the 4.5, then
// variable 0 the 3. Each atom goes through the store routine for its type, so conversions and
// errors match those of the inlets, and atoms after the ninth are reported as out of range.
void expr_set(t_expr *x, symbol *, long ac, atom *av)
{
    for (long i = ac - 1; i >= 0; i--) {
        switch (av[i].a_type) {
        case A_LONG: expr_integer(x, i, av[i].a_w.w_long); break;
        case A_FLOAT: expr_flt(x, i, av[i].a_w.w_float); break;
        // A count of 1 confines expr_lst to this atom.
        case A_SYM: expr_lst(x, i, 1, av + i); break;
        default: break;
        }
    }
}

void expr_assist(t_expr *, void *, long m, long a, char *s)
{
    // m equal to 2 asks about the outlet. Otherwise a is the inlet counted from 0, so inlet 1 is
    // described as $i2.
    if (m == 2)
        snprintf_zero(s, ASSIST_SIZE, " Expression Result");
    else if (a == 0)
        snprintf_zero(s, ASSIST_SIZE, " Evaluate Expression, int $i1, float $f1, table $s1");
    else
        snprintf_zero(s, ASSIST_SIZE, "int $i%ld, float $f%ld, table $s%ld", a + 1, a + 1, a + 1);
}

void *c_expr_new(symbol *, long ac, atom *av)
{
    if (ac <= 0) {
        // No object exists yet at this point, so the error is attached to csym_pound_B's s_thing.
        object_error(csym_pound_B->s_thing, "missing an expression");
        return nullptr;
    }
    std::string text;
    t_expr *x = expr_make(ac, av, &text);
    if (!x)
        return nullptr;
    // Becomes true once a higher variable has an inlet. From then on unused variables get an
    // integer inlet as a filler, so that inlet positions match variable numbers.
    bool higher = false;
    // Runs from the highest variable down and stops at 1, since the leftmost inlet needs no
    // creation here. For "$i1 + $f4", indexes 8 to 4 make nothing, 3 makes a float inlet, and 2
    // and 1 become fillers: four inlets in all.
    for (int v = EX_MAXVARS - 1; v >= 1; v--) {
        const t_atom_long kind = x->exp_var[v].ex_type;
        // For a table variable this spells the method that its inlet turns "symbol" into, for
        // instance "sm3" for index 3. It must agree with the names registered in expr_make_class.
        // One digit is enough because v is at most 8.
        const char name[4] = {kind == ET_FI ? 'f' : kind == ET_SI ? 's' : 'i',
                              kind == ET_FI ? 't' : kind == ET_SI ? 'm' : 'n', char('0' + v), 0};
        switch (kind) {
        case ET_II: intin(x, short(v)); higher = true; break;
        case ET_FI: floatin(x, short(v)); higher = true; break;
        case ET_SI: inlet4(x, x, "symbol", name); higher = true; break;
        case 0:
            if (higher)
                intin(x, short(v));
            break;
        default:
            // A kind without an inlet form is reported, but the box is still created.
            object_error(&x->exp_ob, "bad type (%lx) inlet = %d\n", (unsigned long)kind, v);
            break;
        }
    }
    x->exp_outlet = (t_outlet *)outlet_new(x, nullptr);
    return x;
}

// Runs once, through expr_setup. The numbered message names must stay in step with those the
// inlets send.
void expr_make_class()
{
    plixclass *c = class_new("expr", PLIX_METHOD(c_expr_new), PLIX_METHOD(expr_free), (long)sizeof(t_expr), nullptr,
                             A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_expr, exp_obex));
    class_addmethod(c, PLIX_METHOD(expr_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(expr_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(expr_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(expr_symbol), "symbol", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_in<1>), "in1", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(expr_in<2>), "in2", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(expr_in<3>), "in3", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(expr_in<4>), "in4", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(expr_in<5>), "in5", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(expr_in<6>), "in6", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(expr_in<7>), "in7", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(expr_in<8>), "in8", A_LONG, 0);
    // The ninth forms pass index 9, one past the last variable, so they end in the range checks of
    // the store routines and post an error.
    class_addmethod(c, PLIX_METHOD(expr_in<9>), "in9", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(expr_ft<1>), "ft1", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(expr_ft<2>), "ft2", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(expr_ft<3>), "ft3", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(expr_ft<4>), "ft4", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(expr_ft<5>), "ft5", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(expr_ft<6>), "ft6", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(expr_ft<7>), "ft7", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(expr_ft<8>), "ft8", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(expr_ft<9>), "ft9", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(expr_sm<1>), "sm1", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_sm<2>), "sm2", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_sm<3>), "sm3", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_sm<4>), "sm4", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_sm<5>), "sm5", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_sm<6>), "sm6", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_sm<7>), "sm7", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_sm<8>), "sm8", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_sm<9>), "sm9", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_set), "set", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(expr_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    s_expr_class = c;
}

/* An atom into variable i of a C-interface call: stored only when its type matches the variable's kind. */
void atoex(t_expr *x, long i, const atom *a)
{
    t_ex_ex &var = x->exp_var[i];
    const t_atom_long k = var.ex_type;
    // ET_INT is accepted beside ET_II because clear_var may have turned the variable into ET_INT
    // during an earlier call; an integer must still fit then. There is no conversion: an integer
    // given for a $f variable leaves its previous value.
    if (a->a_type == A_LONG && (k == ET_INT || k == ET_II))
        var.ex_cont.v_int = a->a_w.w_long;
    else if (a->a_type == A_FLOAT && (k == ET_FLT || k == ET_FI))
        var.ex_cont.v_flt = a->a_w.w_float;
    else if (a->a_type == A_SYM && (k == ET_SYM || k == ET_SI))
        var.ex_cont.v_sym = a->a_w.w_sym;
}

/* A variable the caller gave no atom for becomes 0. One the text reads as a float or a table keeps its
** kind (0.0, no table yet): an integer stored there later would be read as a double or a symbol. */
void clear_var(t_expr *x, long i)
{
    t_ex_ex &var = x->exp_var[i];
    // The value word is shared by all kinds, so a zero here reads as 0, as 0.0 or as a null
    // symbol.
    var.ex_cont.v_int = 0;
    if (x->exp_decl[i] != ET_FI && x->exp_decl[i] != ET_SI && x->exp_decl[i] != ET_VI)
        var.ex_type = ET_INT;
}

} // namespace

extern "C" void expr_setup(void)
{
    // The flag lets simultaneous first callers register the class once; the others wait until it
    // is complete.
    static std::once_flag once;
    std::call_once(once, expr_make_class);
}

extern "C" plixclass *expr_getclass(void)
{
    // Makes the class on demand, so expr_make can allocate an object even if nobody called
    // expr_setup before.
    expr_setup();
    return s_expr_class;
}

// Releases the compiled list only. The pointer is null when compilation never produced a list, and
// it is reset so that a second call does nothing.
extern "C" void expr_free(t_expr *x)
{
    if (x && x->exp_stack) {
        sysmem_freeptr(x->exp_stack);
        x->exp_stack = nullptr;
    }
}

// Builds an expression object without inlets or outlet and returns null on failure; the caller
// releases it with object_free. If types is given, it must have room for nine atoms, of which only
// a_type is written.
extern "C" t_expr *expr_new(long argc, atom *argv, atom *types)
{
    std::string text;
    t_expr *x = expr_make(argc > 0 ? argc : 0, argv, &text);
    if (!x) {
        error("bad expression %s", text.c_str());
        return nullptr;
    }
    // Translates token kinds into the small numbers callers see. "$f1 > $i3" yields 2, 0, 1 and
    // then zeros. The "if" box uses these numbers directly as its K_ values.
    for (int i = 0; i < EX_MAXVARS; i++) {
        short t;
        switch (x->exp_var[i].ex_type) {
        case 0: t = 0; break;
        case ET_II: t = 1; break;
        case ET_FI: t = 2; break;
        case ET_SI: t = 3; break;
        case ET_VI: t = 4; break;
        default:
            error("expr: bad type (%lx) inlet = %d", (unsigned long)x->exp_var[i].ex_type, i + 1);
            object_free(x);
            return nullptr;
        }
        if (types)
            types[i].a_type = t;
    }
    return x;
}

// Evaluates with the given atoms and returns 1, or 0 with result untouched. result must point to
// an atom. Missing atoms count as zero, and atoms after the ninth are ignored.
extern "C" short expr_eval(t_expr *x, long argc, atom *argv, atom *result)
{
    // The null test has to come first, because the other two tests look at the object.
    if (!x || object_isnogood(x) || object_class(x) != s_expr_class) {
        error("invalid object for expr_eval");
        return 0;
    }
    // Goes through all nine variables on each call, so a variable left out now does not keep the
    // number of an earlier call.
    for (long i = 0; i < EX_MAXVARS; i++) {
        if (i < argc && argv)
            atoex(x, i, argv + i);
        else
            clear_var(x, i);
    }
    if (!expr_evaluate(x))
        return 0;
    const t_ex_ex &r = x->exp_res;
    switch (r.ex_type) {
    case ET_INT: case ET_II: atom_setlong(result, r.ex_cont.v_int); break;
    case ET_FLT: case ET_FI: atom_setfloat(result, r.ex_cont.v_flt); break;
    case ET_SYM: case ET_SI: atom_setsym(result, r.ex_cont.v_sym); break;
    case 0: result->a_type = A_NOTHING; break;
    default:
        // An unknown result kind is reported, but the call still succeeds with the integer 0.
        error("extoa: unknown expr type %ld", (long)r.ex_type);
        atom_setlong(result, 0);
        break;
    }
    return 1;
}
