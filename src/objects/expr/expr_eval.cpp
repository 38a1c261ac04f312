/*
** Evaluating a compiled list: a recursive walk over the prefix form into result records on the stack. It
** allocates nothing. Integer arithmetic wraps (done on unsigned words), float-to-integer conversions
** saturate, and no divisor can trap: zero divisors become 1 and the most negative integer over -1 wraps.
*/
#include "objects/expr/expr_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/services/post.h"
#include "kernel/text/strutils.h"

#include <cassert>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace {

using expr_private::set_flt;
using expr_private::set_int;

// Symbols pass as operands because ex_toint gives them a value, 1 for a symbol that is set.
bool is_num(const t_ex_ex *e)
{
    return e->ex_type == ET_INT || e->ex_type == ET_FLT || e->ex_type == ET_SYM;
}

// Signed overflow is undefined in C++, so the sum is formed on unsigned words: the largest integer
// plus 1 gives the most negative one.
t_atom_long wrap_add(t_atom_long a, t_atom_long b) { return (t_atom_long)((uint64_t)a + (uint64_t)b); }
t_atom_long wrap_sub(t_atom_long a, t_atom_long b) { return (t_atom_long)((uint64_t)a - (uint64_t)b); }
t_atom_long wrap_mul(t_atom_long a, t_atom_long b) { return (t_atom_long)((uint64_t)a * (uint64_t)b); }

/* Integer quotient and remainder that never trap: the most negative integer over -1 wraps to itself. */
t_atom_long safe_div(t_atom_long a, t_atom_long b)
{
    // Callers replace a zero divisor first; this function handles just the quotient that would
    // overflow.
    if (b == -1)
        return (t_atom_long)(0 - (uint64_t)a);
    return a / b;
}

t_atom_long safe_mod(t_atom_long a, t_atom_long b)
{
    // A remainder by -1 is 0 for any integer, so the division that could overflow is skipped.
    // Otherwise the sign follows the left side: -7 % 3 is -1.
    return b == -1 ? 0 : a % b;
}

/* The reported places of operand type errors, as the messages number them. */
int left_place(t_ptr_int op)
{
    // Also serves as the test for a binary operator: ex_eval refuses a code that gives 0. A new
    // binary operator needs a place here as well as a case in binary.
    switch (op) {
    case OP_MUL: return 632;
    case OP_DIV: return 681;
    case OP_MOD: return 739;
    case OP_ADD: return 746;
    case OP_SUB: return 748;
    case OP_SL: return 750;
    case OP_SR: return 752;
    case OP_LT: return 754;
    case OP_LE: return 756;
    case OP_GT: return 758;
    case OP_GE: return 760;
    case OP_EQ: return 762;
    case OP_NE: return 764;
    case OP_AND: return 766;
    case OP_XOR: return 768;
    case OP_OR: return 770;
    case OP_LAND: return 772;
    case OP_LOR: return 774;
    default: return 0;
    }
}

// Division and remainder number their right side by the type of the left one; the other operators
// use one number for both sides.
int right_place(t_ptr_int op, const t_ex_ex *left)
{
    if (op == OP_DIV)
        return left->ex_type == ET_FLT ? 676 : 656;
    if (op == OP_MOD)
        return left->ex_type == ET_FLT ? 734 : 709;
    return left_place(op);
}

// The default stands for OP_NE, so callers may pass comparison operators only.
bool cmp(t_ptr_int op, double a, double b)
{
    switch (op) {
    case OP_LT: return a < b;
    case OP_LE: return a <= b;
    case OP_GT: return a > b;
    case OP_GE: return a >= b;
    case OP_EQ: return a == b;
    default: return a != b;
    }
}

// Integers are compared as integers, since a double cannot tell neighbours above 2^53 apart.
bool cmpi(t_ptr_int op, t_atom_long a, t_atom_long b)
{
    switch (op) {
    case OP_LT: return a < b;
    case OP_LE: return a <= b;
    case OP_GT: return a > b;
    case OP_GE: return a >= b;
    case OP_EQ: return a == b;
    default: return a != b;
    }
}

void binary(t_expr *x, t_ptr_int op, const t_ex_ex *l, const t_ex_ex *r, t_ex_ex *res)
{
    // One float operand makes arithmetic and comparisons float: 1 + 2.5 is 3.5, and 1 < 2.5 is
    // 1.0. The remainder, bit and logical operators below convert to integers instead.
    const bool flt = l->ex_type == ET_FLT || r->ex_type == ET_FLT;
    switch (op) {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
        if (flt) {
            const double a = ex_todouble(l), b = ex_todouble(r);
            set_flt(res, op == OP_ADD ? a + b : op == OP_SUB ? a - b : a * b);
        } else {
            const t_atom_long a = ex_toint(l), b = ex_toint(r);
            set_int(res, op == OP_ADD ? wrap_add(a, b) : op == OP_SUB ? wrap_sub(a, b) : wrap_mul(a, b));
        }
        return;
    case OP_DIV:
        if (l->ex_type == ET_FLT) {
            double b = ex_todouble(r);
            if (b == 0)
                b = 1;
            set_flt(res, l->ex_cont.v_flt / b);
        } else if (r->ex_type == ET_FLT) {
            double b = r->ex_cont.v_flt;
            if (b == 0) {
                run_err(x, "divide by zero detected");
                b = 1;
            }
            set_flt(res, ex_todouble(l) / b);
        } else {
            t_atom_long b = ex_toint(r);
            if (b == 0) {
                run_err(x, "divide by zero detected");
                b = 1;
            }
            // Two integers give an integer cut toward zero: 7 / 2 is 3 and -7 / 2 is -3.
            set_int(res, safe_div(ex_toint(l), b));
        }
        return;
    case OP_MOD: {
        // The divisor is converted before the zero test, so 0.5 becomes 0 and then 1.
        t_atom_long b = ex_toint(r);
        if (b == 0) {
            run_err(x, "divide by zero detected");
            b = 1;
        }
        set_int(res, safe_mod(ex_toint(l), b));
        return;
    }
    case OP_EQ:
    case OP_NE:
        // Two symbols are compared by identity. Through ex_toint both would count as 1, and two
        // different names would come out equal.
        if (l->ex_type == ET_SYM && r->ex_type == ET_SYM) {
            const bool same = l->ex_cont.v_sym == r->ex_cont.v_sym;
            set_int(res, (op == OP_EQ) == same ? 1 : 0);
            return;
        }
        [[fallthrough]];
    case OP_LT:
    case OP_LE:
    case OP_GT:
    case OP_GE:
        if (flt)
            set_flt(res, cmp(op, ex_todouble(l), ex_todouble(r)) ? 1.0 : 0.0);
        else
            set_int(res, cmpi(op, ex_toint(l), ex_toint(r)) ? 1 : 0);
        return;
    case OP_SL:
        // The mask keeps the count in 0 to 63, because a wider shift is undefined in C++. A count
        // of 65 shifts by 1, and -1 shifts by 63.
        set_int(res, (t_atom_long)((uint64_t)ex_toint(l) << (ex_toint(r) & 63)));
        return;
    case OP_SR: {
        // A negative value is inverted, shifted with zeros coming in, and inverted back. For -8 >>
        // 1 that is 7, then 3, then -4.
        const t_atom_long a = ex_toint(l);
        const unsigned n = unsigned(ex_toint(r) & 63);
        // An arithmetic shift: the sign bit is copied.
        set_int(res, a >= 0 ? (t_atom_long)((uint64_t)a >> n) : (t_atom_long)(~(~(uint64_t)a >> n)));
        return;
    }
    case OP_AND: set_int(res, ex_toint(l) & ex_toint(r)); return;
    case OP_XOR: set_int(res, ex_toint(l) ^ ex_toint(r)); return;
    case OP_OR: set_int(res, ex_toint(l) | ex_toint(r)); return;
    // Both sides were evaluated before this point, so a store on the right runs even when the left
    // is 0. Floats are truncated first: 0.5 && 1 is 0.
    case OP_LAND: set_int(res, ex_toint(l) && ex_toint(r) ? 1 : 0); return;
    case OP_LOR: set_int(res, ex_toint(l) || ex_toint(r) ? 1 : 0); return;
    default: return;
    }
}

t_ex_ex *eval_tab(t_expr *x, t_ex_ex *pos, t_ex_ex *result)
{
    // The name comes either fixed in the token or from a symbol inlet, so $s1[0] can read another
    // table on each evaluation.
    symbol *name;
    if (pos->ex_type == ET_TBL) {
        name = pos->ex_cont.v_sym;
    } else if (pos->ex_type == ET_SI) {
        const t_ptr_int v = pos->ex_cont.v_op;
        assert(v >= 0 && v < EX_MAXVARS);
        name = x->exp_var[v].ex_cont.v_sym;
        // Compiling declares the inlet, but its symbol may not have been set yet.
        if (x->exp_var[v].ex_type != ET_SI || !name) {
            run_err(x, "no string for inlet %ld", (long)v);
            return nullptr;
        }
    } else {
        run_err(x, "eval_tbl: bad type %ld", (long)pos->ex_type);
        return nullptr;
    }
    t_ex_ex index = {};
    t_ex_ex *next = ex_eval(x, pos + 1, &index);
    if (!next)
        return nullptr;
    // next already points past the index expression, so the caller goes on from there.
    return plix_ex_tab(x, name, &index, result) ? nullptr : next;
}

t_ex_ex *eval_func(t_expr *x, t_ex_ex *pos, t_ex_ex *result)
{
    const t_ex_func *f = pos->ex_cont.v_func;
    // The arguments go into a fixed array, so a larger count has to be refused before the loop
    // fills it.
    if (f->f_argc > EX_MAXARGS) {
        run_err(x, "eval_func: asking too many arguments");
        return nullptr;
    }
    t_ex_ex args[EX_MAXARGS] = {};
    t_ex_ex *next = pos + 1;
    // Each call returns where the next argument starts. ex_parse has checked the number of
    // arguments, so the loop ends exactly behind the last one.
    for (long i = 0; i < f->f_argc; i++) {
        next = ex_eval(x, next, args + i);
        if (!next)
            return nullptr;
    }
    // The function returns no status: one that posts an error still leaves a result, and the
    // evaluation goes on with it.
    f->f_func(long(f->f_argc), args, result, x);
    return next;
}

} // namespace

t_atom_long ex_toint(const t_ex_ex *e)
{
    switch (e->ex_type) {
    case ET_INT: return e->ex_cont.v_int;
    case ET_FLT: return plix_trunc_to_long(e->ex_cont.v_flt);
    case ET_SYM: return e->ex_cont.v_sym ? 1 : 0;
    default: return 0;
    }
}

double ex_todouble(const t_ex_ex *e)
{
    return e->ex_type == ET_FLT ? e->ex_cont.v_flt : (double)ex_toint(e);
}

// The finished message is passed on through "%s", so a percent sign in a table name is not read as
// a format again. x may be null.
void run_err(t_expr *x, const char *fmt, ...)
{
    char buf[EX_MAXTEXT + 1];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf_zero(buf, sizeof buf, fmt, ap);
    va_end(ap);
    object_error(x ? &x->exp_ob : nullptr, "%s", buf);
}

t_ex_ex *ex_eval(t_expr *x, t_ex_ex *pos, t_ex_ex *result)
{
    // Consumes one complete expression and returns the position behind it, or null after an error.
    // For * + 1 2 3 the left call consumes + 1 2 and returns at 3, the right call consumes 3, and
    // the result is 9.
    assert(pos);
    switch (pos->ex_type) {
    case ET_INT:
    case ET_FLT:
    case ET_SYM:
        *result = *pos;
        return pos + 1;
    case ET_II:
    case ET_FI:
    case ET_VSYM: {
        const t_ptr_int v = pos->ex_cont.v_op;
        if (v < 0 || v >= EX_MAXVARS) {
            run_err(x, "ex_eval: inlet number not set\n");
            return nullptr;
        }
        // The token says which type is wanted, the variable which type it holds now; the two can
        // differ, so the value is converted on reading.
        const t_ex_ex &var = x->exp_var[v];
        if (pos->ex_type == ET_II) {
            set_int(result, var.ex_type == ET_FI ? plix_trunc_to_long(var.ex_cont.v_flt) : var.ex_cont.v_int);
        } else if (pos->ex_type == ET_FI) {
            set_flt(result, var.ex_type == ET_INT || var.ex_type == ET_II ? (double)var.ex_cont.v_int : var.ex_cont.v_flt);
        } else {
            if (var.ex_type != ET_SI || !var.ex_cont.v_sym) {
                run_err(x, "no string for inlet %ld", (long)v);
                return nullptr;
            }
            result->ex_type = ET_SYM;
            result->ex_cont.v_sym = var.ex_cont.v_sym;
        }
        return pos + 1;
    }
    case ET_TBL:
    case ET_SI:
        return eval_tab(x, pos, result);
    case ET_FUNC:
        return eval_func(x, pos, result);
    case ET_OP:
        break;
    default:
        run_err(x, "ex_eval: unexpected type %d", (int)pos->ex_type);
        return nullptr;
    }
    const t_ptr_int op = pos->ex_cont.v_op;
    // An operator at the end of the list has no operand; without this test the end token would be
    // reported as an unexpected type.
    if (pos[1].ex_type == ET_END) {
        run_err(x, "ex_eval: not enough nodes 1\n");
        return nullptr;
    }
    t_ex_ex l = {}, r = {};
    t_ex_ex *next = ex_eval(x, pos + 1, &l);
    if (!next)
        return nullptr;
    // Unary operators finish here after one operand. The logical not tests a float as it is, so
    // !0.5 is 0, whereas ~ truncates it first and ~0.5 is -1.
    if (op == OP_NEG || op == OP_NOT || op == OP_LNOT) {
        if (op == OP_NEG && l.ex_type == ET_FLT)
            set_flt(result, -l.ex_cont.v_flt);
        else if (op == OP_NEG)
            set_int(result, wrap_sub(0, ex_toint(&l)));
        else if (op == OP_NOT)
            set_int(result, ~ex_toint(&l));
        else
            set_int(result, (l.ex_type == ET_FLT ? l.ex_cont.v_flt == 0 : ex_toint(&l) == 0) ? 1 : 0);
        return next;
    }
    if (!left_place(op)) {
        run_err(x, "ex_print: bad op 0x%p", (void *)(intptr_t)op);
        return nullptr;
    }
    if (next->ex_type == ET_END) {
        run_err(x, "ex_eval: not enough nodes 2\n");
        return nullptr;
    }
    // The left side has run completely by now, so a store there is visible to a table read on the
    // right.
    next = ex_eval(x, next, &r);
    if (!next)
        return nullptr;
    if (!is_num(&l)) {
        run_err(x, "ex_eval(%d): bad left type %ld", left_place(op), (long)l.ex_type);
        return nullptr;
    }
    if (!is_num(&r)) {
        run_err(x, "ex_eval(%d): bad right type %ld", right_place(op, &l), (long)r.ex_type);
        return nullptr;
    }
    binary(x, op, &l, &r, result);
    return next;
}

// Returns 1 on success, the reverse of ex_new, which returns 0. After a failure exp_res still
// holds the earlier result, since it is written only when the outermost expression succeeds.
int expr_evaluate(t_expr *x)
{
    assert(x && x->exp_stack);
    return ex_eval(x, x->exp_stack, &x->exp_res) ? 1 : 0;
}
