/*
** The expression language's named functions (one fixed table, searched by exact name) and its access to
** named tables: objects of the outside class "tabledata" bound to a symbol, asked for their data handle and
** element count on every access, never cached. Every element index is kept inside the table.
*/
#include "objects/expr/expr_private.h"
#include "objects/objects.h"

#include "kernel/memory/saturate.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/random.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cmath>
#include <cstdint>

namespace {

using expr_private::set_flt;
using expr_private::set_int;

bool is_float(const t_ex_ex *e)
{
    return e->ex_type == ET_FLT;
}

/* The table's elements, or null with *n 0 when the name has none. A size below 0 counts as 0. */
t_atom_long *table_of(symbol *name, t_atom_long *n, bool *found)
{
    // Both values are preset because table_get leaves them alone when the name has no table. found
    // tells a missing table from an empty one, which the null pointer alone cannot.
    t_atom_long **h = nullptr;
    t_atom_long size = 0;
    *n = 0;
    *found = table_get(name, &h, &size) == 0;
    if (!*found || !h || !*h || size <= 0)
        return nullptr;
    *n = size;
    return *h;
}

/* The sum of elements [from, to) (wrapping). */
t_atom_long sum_range(const t_atom_long *d, t_atom_long from, t_atom_long to)
{
    // The caller has to clip the range to the table; nothing is checked here. An empty or reversed
    // range sums to 0.
    uint64_t s = 0;
    for (t_atom_long i = from; i < to; i++)
        s += (uint64_t)d[i];
    return (t_atom_long)s;
}

/* Euclidean remainder: always 0 .. n-1 for n > 0. */
t_atom_long wrap_index(t_atom_long i, t_atom_long n)
{
    // The % operator takes the sign of i: for i = -1 and n = 8 it gives -1, which becomes 7.
    const t_atom_long r = i % n;
    return r < 0 ? r + n : r;
}

// The chosen argument is copied whole and keeps its type, so min(1, 2.5) is the integer 1. On a
// tie the second argument is taken.
void ex_min(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    const bool greater = (is_float(a) || is_float(a + 1)) ? ex_todouble(a + 1) > ex_todouble(a)
                                                          : ex_toint(a + 1) > ex_toint(a);
    *r = greater ? a[0] : a[1];
}

// Picks the larger argument in the same way: zod(1, 2.5) is 2.5, and zod(2, 2.0) gives the float.
void ex_zod(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    const bool greater = (is_float(a) || is_float(a + 1)) ? ex_todouble(a) > ex_todouble(a + 1)
                                                          : ex_toint(a) > ex_toint(a + 1);
    *r = greater ? a[0] : a[1];
}

void ex_toint_fn(long, t_ex_ex *a, t_ex_ex *r, t_expr *) { set_int(r, ex_toint(a)); }
void ex_tofloat(long, t_ex_ex *a, t_ex_ex *r, t_expr *) { set_flt(r, ex_todouble(a)); }

void ex_pow(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    // Computed as a double even for integers and truncated afterwards: pow(2, 3) is 8 and pow(2,
    // -1) is 0.
    const double v = std::pow(ex_todouble(a), ex_todouble(a + 1));
    if (is_float(a) || is_float(a + 1))
        set_flt(r, v);
    else
        set_int(r, plix_trunc_to_long(v));
}

// The second macro argument is an expression in v, the converted argument. The result is a float
// even for an integer argument, so round(2.5) gives 3.0 and not the integer 3.
#define EX_FLOAT1(name, expr)                                    \
    void name(long, t_ex_ex *a, t_ex_ex *r, t_expr *)             \
    {                                                             \
        const double v = ex_todouble(a);                          \
        set_flt(r, expr);                                         \
    }

EX_FLOAT1(ex_sqrt, std::sqrt(v))
EX_FLOAT1(ex_exp, std::exp(v))
EX_FLOAT1(ex_log, std::log10(v))
EX_FLOAT1(ex_ln, std::log(v))
EX_FLOAT1(ex_sin, std::sin(v))
EX_FLOAT1(ex_cos, std::cos(v))
EX_FLOAT1(ex_tan, std::tan(v))
EX_FLOAT1(ex_asin, std::asin(v))
EX_FLOAT1(ex_acos, std::acos(v))
EX_FLOAT1(ex_atan, std::atan(v))
EX_FLOAT1(ex_sinh, std::sinh(v))
EX_FLOAT1(ex_cosh, std::cosh(v))
EX_FLOAT1(ex_tanh, std::tanh(v))
EX_FLOAT1(ex_round, std::round(v))
EX_FLOAT1(ex_ceil, std::ceil(v))
EX_FLOAT1(ex_floor, std::floor(v))
#undef EX_FLOAT1

void ex_atan2(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    // The first argument is y and the second x, as in the C library.
    set_flt(r, std::atan2(ex_todouble(a), ex_todouble(a + 1)));
}

void ex_fact(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    const t_atom_long n = ex_toint(a);
    if (n < 0) {
        set_int(r, 0);
        return;
    }
    // From 66 on the product holds at least 64 factors of two, so its 64-bit wrap is 0: no long loop.
    if (n >= 66) {
        set_int(r, 0);
        return;
    }
    // The loop is skipped for 0 and 1, which give 1. Up to 20 the product fits a signed 64-bit
    // integer; from 21 on it wraps.
    uint64_t f = 1;
    for (t_atom_long i = 2; i <= n; i++)
        f *= (uint64_t)i;
    set_int(r, (t_atom_long)f);
}

void ex_random(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    // The bounds are cut to signed 16 bits, so 40000 becomes -25536.
    const auto lo = (int16_t)(uint16_t)(uint64_t)ex_toint(a);
    const auto hi = (int16_t)(uint16_t)(uint64_t)ex_toint(a + 1);
    // A 15-bit random number scales the distance, and the division by 32768 follows. random(0, 10)
    // gives 0 to 9, since 32767 * 10 / 32768 stays below 10; equal bounds give that bound.
    const t_atom_long span = (t_atom_long)(rerand() & 32767) * ((t_atom_long)hi - lo);
    const t_atom_long step = span >= 0 ? span >> 15 : -((-span + 32767) >> 15);   // the sign kept, floor
    set_int(r, lo + step);
}

void ex_abs(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    if (is_float(a)) {
        set_flt(r, a->ex_cont.v_flt < 0 ? -a->ex_cont.v_flt : a->ex_cont.v_flt);
        return;
    }
    const t_atom_long v = ex_toint(a);
    // Negating on an unsigned word lets the most negative integer wrap to itself instead of
    // overflowing.
    set_int(r, v < 0 ? (t_atom_long)(0 - (uint64_t)v) : v);
}

void ex_size(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    // The result is set before the checks, so the early return leaves a defined 0; the other table
    // functions do the same.
    set_int(r, 0);
    if (a->ex_type != ET_SYM) {
        run_err(x, "size: need a table name");
        return;
    }
    t_atom_long n;
    bool found;
    // A name without a table gives size 0 and posts nothing, just like an empty table.
    table_of(a->ex_cont.v_sym, &n, &found);
    set_int(r, n);
}

void ex_sum(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    set_int(r, 0);
    if (a->ex_type != ET_SYM) {
        run_err(x, "sum: need a table name");
        return;
    }
    t_atom_long n;
    bool found;
    if (const t_atom_long *d = table_of(a->ex_cont.v_sym, &n, &found))
        set_int(r, sum_range(d, 0, n));
}

void ex_avg(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    set_int(r, 0);
    if (a->ex_type != ET_SYM) {
        run_err(x, "avg: need a table name");
        return;
    }
    t_atom_long n;
    bool found;
    // table_of returns elements only for a size above 0, so n cannot be 0 in the division. The
    // average is cut toward zero: 1 and 2 give 1.
    if (const t_atom_long *d = table_of(a->ex_cont.v_sym, &n, &found))
        set_int(r, sum_range(d, 0, n) / n);
}

/* The checks and the clipped range of Sum and Avg: false after posting why. */
bool range_args(const char *name, t_ex_ex *a, t_expr *x, t_atom_long *from, t_atom_long *to)
{
    if (a->ex_type != ET_SYM) {
        run_err(x, "%s: need a table name", name);
        return false;
    }
    // The bounds are not converted: a float such as 2.0 is refused, even though it is a whole
    // number.
    if (a[1].ex_type != ET_INT || a[2].ex_type != ET_INT) {
        run_err(x, "%s: boundries have to be int values", name);
        return false;
    }
    *from = a[1].ex_cont.v_int;
    *to = a[2].ex_cont.v_int;
    return true;
}

t_atom_long clipped_sum(symbol *name, t_atom_long from, t_atom_long to)
{
    t_atom_long n;
    bool found;
    const t_atom_long *d = table_of(name, &n, &found);
    if (!d)
        return 0;
    // The end is exclusive, and -1 stands for the end of the table: with 8 elements, 2 to -1 sums
    // elements 2 to 7.
    if (to == -1 || to > n)
        to = n;
    if (from < 0)
        from = 0;
    return from < to ? sum_range(d, from, to) : 0;
}

void ex_Sum(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    set_int(r, 0);
    t_atom_long from, to;
    if (range_args("Sum", a, x, &from, &to))
        set_int(r, clipped_sum(a->ex_cont.v_sym, from, to));
}

void ex_Avg(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    set_int(r, 0);
    t_atom_long from, to;
    if (!range_args("Avg", a, x, &from, &to) || to <= from)
        return;
    const t_atom_long s = clipped_sum(a->ex_cont.v_sym, from, to);
    // The divisor is the width asked for, not the clipped one: four elements of 2 averaged from 0
    // to 8 give 8 / 8 = 1.
    const uint64_t width = (uint64_t)to - (uint64_t)from;   // exact: to > from
    // Such a width does not fit a signed integer. The quotient is then below one in size and cut
    // to 0, except for the most negative sum over 2^63, which is exactly -1.
    if (width > (uint64_t)INT64_MAX)
        set_int(r, (s == INT64_MIN && width == (uint64_t)INT64_MAX + 1) ? -1 : 0);
    else
        set_int(r, s / (t_atom_long)width);
}

void ex_store(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    set_int(r, 0);
    if (a->ex_type != ET_SYM) {
        run_err(x, "store: need a table name");
        return;
    }
    if (a[1].ex_type != ET_INT || a[2].ex_type != ET_INT) {
        run_err(x, "store: arguments have to be integer");
        return;
    }
    const t_atom_long value = a[2].ex_cont.v_int;
    // The value is the result even when there is no table to write to.
    set_int(r, value);
    t_atom_long n;
    bool found;
    t_atom_long *d = table_of(a->ex_cont.v_sym, &n, &found);
    if (!d)
        return;   // no table, or one without elements: nothing to write
    const t_atom_long i = a[1].ex_cont.v_int;
    // A negative index writes element 0, and one past the end wraps: with 8 elements, 10 writes
    // element 2. Table reads differ, as they wrap negative indexes too.
    d[i < 0 ? 0 : i % n] = value;
    // Comes after the write, so whoever is notified finds the new value.
    table_dirty(a->ex_cont.v_sym);
}

// The method is called through this type directly, so its parameters have to match those of the
// receiving object's method; the compiler cannot check it.
typedef void (*checksum_fn)(object *x, t_atom_long a, t_atom_long b, t_atom_long c, unsigned char *result);

void ex_checksum(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    set_int(r, 0);
    // The receiver is whatever object is bound to this symbol at the moment, so it is looked up on
    // each call.
    object *fmt = psym___sxformat__->s_thing;
    if (!fmt) {
        object_error(x ? &x->exp_ob : nullptr, "checksum: no current object");
        return;
    }
    // The method delivers its answer through this byte, so the result lies between 0 and 255.
    unsigned char byte = 0;
    method m = getfn(fmt, psym_checksum);
    reinterpret_cast<checksum_fn>(reinterpret_cast<void (*)(void)>(m))(fmt, ex_toint(a), ex_toint(a + 1),
                                                                        ex_toint(a + 2), &byte);
    set_int(r, byte);
}

void ex_bitfill(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    // Depends on the lowest bit alone: 3 gives 127 and 4 gives 0.
    set_int(r, (ex_toint(a) & 1) ? 127 : 0);
}

} // namespace

// Compiled tokens point to these entries. The count is what ex_parse demands and eval_func
// evaluates, so it has to cover the arguments the function reads and stay within EX_MAXARGS. The
// null name ends the search. "log" is the natural logarithm, like "ln".
const t_ex_func g_ex_funcs[] = {
    {"min", ex_min, 2},
    {"zod", ex_zod, 2},
    {"int", ex_toint_fn, 1},
    {"float", ex_tofloat, 1},
    {"pow", ex_pow, 2},
    {"sqrt", ex_sqrt, 1},
    {"exp", ex_exp, 1},
    {"log10", ex_log, 1},
    {"ln", ex_ln, 1},
    {"log", ex_ln, 1},
    {"sin", ex_sin, 1},
    {"cos", ex_cos, 1},
    {"tan", ex_tan, 1},
    {"asin", ex_asin, 1},
    {"acos", ex_acos, 1},
    {"atan", ex_atan, 1},
    {"atan2", ex_atan2, 2},
    {"sinh", ex_sinh, 1},
    {"cosh", ex_cosh, 1},
    {"tanh", ex_tanh, 1},
    {"fact", ex_fact, 1},
    {"random", ex_random, 2},
    {"abs", ex_abs, 1},
    {"size", ex_size, 1},
    {"sum", ex_sum, 1},
    {"Sum", ex_Sum, 3},
    {"avg", ex_avg, 1},
    {"Avg", ex_Avg, 3},
    {"store", ex_store, 3},
    {"checksum", ex_checksum, 3},
    {"bitfill", ex_bitfill, 1},
    {"round", ex_round, 1},
    {"ceil", ex_ceil, 1},
    {"floor", ex_floor, 1},
    {nullptr, nullptr, 0},
};

int plix_ex_tab(t_expr *x, symbol *name, const t_ex_ex *index, t_ex_ex *result)
{
    t_atom_long **h = nullptr;
    t_atom_long size = 0;
    if (table_get(name, &h, &size)) {
        run_err(x, "no such table \"%s\"", name->s_name);
        return 1;
    }
    if (index->ex_type != ET_INT && index->ex_type != ET_FLT) {
        run_err(x, "bad argument for table \"%s\"", name->s_name);
        return 1;
    }
    // The integer -1 yields the table's own symbol instead of an element, so size(t[-1]) receives
    // a table name. The float -1.0 is an ordinary position.
    if (index->ex_type == ET_INT && index->ex_cont.v_int == -1) {
        result->ex_type = ET_SYM;
        result->ex_cont.v_sym = name;
        return 0;
    }
    // A table without elements reads as 0 and is not an error, unlike a missing one.
    set_int(result, 0);
    if (!h || !*h || size <= 0)
        return 0;
    const t_atom_long *d = *h;
    if (index->ex_type == ET_INT) {
        // An integer index wraps in both directions: with 8 elements, 10 reads element 2 and -2
        // reads element 6.
        set_int(result, d[wrap_index(index->ex_cont.v_int, size)]);
        return 0;
    }
    // A float reads between two elements; below 0 the whole part rounds down so the fraction stays positive.
    const double f = index->ex_cont.v_flt;
    // With elements 10 and 20 at 1 and 2, an index of 1.5 gives 10 + 10 * 0.5 = 15. For -0.25 and
    // four elements the whole part is -1, which wraps to element 3.
    const double whole = f < 0 ? std::floor(f) : std::trunc(f);
    const t_atom_long k = wrap_index(plix_trunc_to_long(whole), size);
    t_atom_long v = d[k];
    // The last element has no right neighbour and is returned as it is; the reading does not blend
    // into element 0.
    if (k < size - 1) {
        const auto diff = (float)(t_atom_long)((uint64_t)d[k + 1] - (uint64_t)d[k]);
        const t_atom_long add = plix_trunc_to_long((double)diff * (f - whole));
        v = (t_atom_long)((uint64_t)v + (uint64_t)add);
    }
    set_int(result, v);
    return 0;
}

extern "C" long table_get(symbol *name, t_atom_long ***data, t_atom_long *size)
{
    // Any kind of object can be bound to a symbol, so the class is checked before the table
    // messages are sent. On -1 the two outputs are left unwritten.
    object *o = name ? name->s_thing : nullptr;
    if (!o || object_isnogood(o) || object_classname(o) != csym_tabledata)
        return -1;
    object_method(o, psym_gettabhandle, (void *)data);
    object_method(o, csym_getsize, (void *)size);
    return 0;
}

extern "C" long table_dirty(symbol *name)
{
    object *o = name ? name->s_thing : nullptr;
    if (!o || object_isnogood(o) || object_classname(o) != csym_tabledata)
        return -1;
    // Tells those attached to the table that it has changed; the message carries no data, so they
    // have to read the table themselves.
    object_notify(o, csym_modified, nullptr);
    return 0;
}
