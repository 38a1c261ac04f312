/*
** Small objects that keep a little state and output numbers: int, float, abs, accum, change, random, bag,
** bangbang and stripnote. Ports are made right to left (the first outlet made is the rightmost); several
** outputs for one message go right to left. Float-to-integer conversions saturate; main or scheduler thread.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/random.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysinfo.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using objects_private::ASSIST_SIZE;
using objects_private::put;


// Reads whatever is bound to csym_pound_B at the moment of the call. accum_new uses it as the
// object to report an error against when it refuses its argument before its own object exists.
object *creating_box()
{
    return csym_pound_B->s_thing;
}

/* The object bound to name, when the binding holds a live object. */
object *bound_object(symbol *name)
{
    // The null test comes first in each step, so a null name or an unbound symbol ends as null
    // without o_magic being read.
    object *o = name ? name->s_thing : nullptr;
    return (o && o->o_magic == OB_MAGIC) ? o : nullptr;
}

/* A direct call of the bound object's "int" method; nothing when it has none. */
void direct_int(object *o, t_atom_long n)
{
    // A null o is accepted, so callers can pass the result of bound_object straight in. The method
    // is called without argument checking: the receiver's "int" method must take one t_atom_long,
    // as int_int does.
    method f = o ? zgetfn(o, csym_int) : nullptr;
    if (f)
        f(o, n);
}

/* The first atom of a "send": the destination name, or null after the complaint. */
symbol *send_target(object *x, long ac, atom *av)
{
    // The type is tested before atom_getsym reads the atom. Atoms after the first are left to the
    // caller, which must check ac again before it looks at av + 1.
    if (ac < 1 || !av || atom_gettype(av) != A_SYM) {
        object_error(x, "missing or incorrect arguments to send");
        return nullptr;
    }
    return atom_getsym(av);
}

/* ==== int ================================================================================================ */

typedef struct _intobj {
    // The object header comes first in this and the other box structs, so a pointer to the box and
    // a pointer to its header are the same address. object_alloc results are cast on that basis.
    object i_ob;
    t_atom_long i_value;
    t_outlet *i_out;
} t_intobj;

plixclass *s_int_class = nullptr;

void int_bang(t_intobj *x) { outlet_int(x->i_out, x->i_value); }
// Stores first and then outputs through int_bang, so a receiver that sends back into this box
// finds the new value already in place.
void int_int(t_intobj *x, t_atom_long n) { x->i_value = n; int_bang(x); }
void int_float(t_intobj *x, double f) { int_int(x, plix_trunc_to_long(f)); }
// Stores without output; registered both for the right inlet ("in1") and for the "set" message.
void int_in1(t_intobj *x, t_atom_long n) { x->i_value = n; }

void int_send(t_intobj *x, symbol *, long ac, atom *av)
{
    symbol *name = send_target(&x->i_ob, ac, av);
    if (!name)
        return;
    // Only an integer second atom replaces the stored value; with a float, a symbol or nothing
    // there, the current value is sent as it is. The store comes before the lookup of the name, so
    // "send foo 5" leaves 5 in the box even when nothing is bound to foo. The box's own outlet
    // stays silent.
    if (ac > 1 && atom_gettype(av + 1) == A_LONG)
        x->i_value = atom_getlong(av + 1);
    direct_int(bound_object(name), x->i_value);
}

// Registered for both int and float, which is why the object arrives as an unused void pointer.
// Kind 1 describes an inlet, any other kind the single outlet.
void number_assist(void *, void *, long kind, long n, char *text)
{
    if (kind == 1)
        put(text, n == 0 ? " bang Outputs Value, int Sets and Outputs Value" : " Set Value Without Output");
    else
        put(text, " Value");
}

void *int_new(t_atom_long n)
{
    auto *x = (t_intobj *)object_alloc(s_int_class);
    if (!x)
        return nullptr;
    x->i_value = n;
    x->i_out = intout(x);
    // The right inlet delivers its integers as "in1", which int_in1 stores silently.
    intin(x, 1);
    return x;
}

/* ==== float ============================================================================================== */

typedef struct _floatobj {
    object f_ob;
    double f_value;
    t_outlet *f_out;
} t_floatobj;

// Filled by c_real on first use, not by state_initclass, so it can be null while the other classes
// exist, and the reverse.
plixclass *s_float_class = nullptr;

void float_bang(t_floatobj *x) { outlet_float(x->f_out, x->f_value); }
void float_float(t_floatobj *x, double f) { x->f_value = f; float_bang(x); }
// Integers beyond 2^53 in magnitude may be rounded here, since a double cannot hold all of them.
void float_int(t_floatobj *x, t_atom_long n) { float_float(x, (double)n); }
void float_in1(t_floatobj *x, double f) { x->f_value = f; }

void float_send(t_floatobj *x, symbol *, long ac, atom *av)
{
    symbol *name = send_target(&x->f_ob, ac, av);
    if (!name)
        return;
    // An integer atom passes through single precision before it is stored: 16777217 becomes
    // 16777216. A float atom is stored as atom_getfloat gives it. As in int_send, the new value
    // stays in the box even when the name turns out to be unbound.
    if (ac > 1 && atom_gettype(av + 1) == A_LONG)
        x->f_value = (double)(float)atom_getlong(av + 1);
    else if (ac > 1 && atom_gettype(av + 1) == A_FLOAT)
        x->f_value = atom_getfloat(av + 1);
    object *o = bound_object(name);
    if (!o)
        return;
    // Unlike int_send this goes through typedmess, with the value packed in an atom, so the
    // receiver's "float" method is reached by ordinary message dispatch and not by a direct call.
    atom a;
    atom_setfloat(&a, x->f_value);
    typedmess(o, csym_float, 1, &a);
}

/* ==== abs ================================================================================================ */

typedef struct _absobj {
    object a_ob;
    // Fixed by abs_new and not changed afterwards: it decides both the type of the outlet and
    // which arithmetic is used, so the two must agree.
    char a_float;
    t_outlet *a_out;
} t_absobj;

plixclass *s_abs_class = nullptr;

void abs_int(t_absobj *x, t_atom_long n)
{
    // In float mode an integer is narrowed to single precision before its magnitude is taken, so
    // large integers come out rounded; abs_float has no such step.
    if (x->a_float) {
        outlet_float(x->a_out, std::fabs((double)(float)n));
        return;
    }
    // The magnitude of the most negative integer does not exist; it saturates.
    outlet_int(x->a_out, n < 0 ? (n == LLONG_MIN ? LLONG_MAX : -n) : n);
}

void abs_float(t_absobj *x, double f)
{
    // In integer mode the conversion comes before the magnitude, and abs_int then handles the
    // result. An input of -2.7 becomes -2 and leaves as 2.
    if (x->a_float)
        outlet_float(x->a_out, std::fabs(f));
    else
        abs_int(x, plix_trunc_to_long(f));
}

void abs_assist(t_absobj *, void *, long kind, long, char *text)
{
    put(text, kind == 1 ? " Input for Absolute Value" : " Absolute Value of Input");
}

void *abs_new(symbol *, long ac, atom *av)
{
    auto *x = (t_absobj *)object_alloc(s_abs_class);
    if (!x)
        return nullptr;
    // Only the type of the first argument counts, its value is not used: 0. selects float mode,
    // while 0, a symbol or no argument selects integer mode.
    x->a_float = (ac > 0 && av && atom_gettype(av) == A_FLOAT) ? 1 : 0;
    x->a_out = x->a_float ? floatout(x) : intout(x);
    return x;
}

/* ==== accum ============================================================================================== */

typedef struct _accum {
    object c_ob;
    // A double in both modes, so that fractions gathered by adding and multiplying are not lost
    // between messages; integer mode rounds only on output. The price is that integers beyond 2^53
    // are not all exact.
    double c_value;
    char c_float;
    t_outlet *c_out;
} t_accum;

plixclass *s_accum_class = nullptr;

void accum_bang(t_accum *x)
{
    // Rounding works on a copy and leaves c_value alone. In integer mode, 1 multiplied by 2.5 is
    // held as 2.5 and output as 3; multiplying by 2 next gives 5, not 6.
    if (x->c_float)
        outlet_float(x->c_out, x->c_value);
    else
        outlet_int(x->c_out, plix_trunc_to_long(std::round(x->c_value)));   // half away from zero
}

void accum_int(t_accum *x, t_atom_long n) { x->c_value = (double)n; accum_bang(x); }
// Keeps the fraction even in integer mode, where accum_set drops it: a float input of 2.6 is
// output as 3, whereas "set 2.6" stores 2 and a later bang gives 2.
void accum_float(t_accum *x, double f) { x->c_value = f; accum_bang(x); }

void accum_set(t_accum *x, double f)
{
    x->c_value = x->c_float ? f : (double)plix_trunc_to_long(f);
}

// This and the next two change the total silently; the result is seen at the next bang. Their
// order of arrival matters: from 3, adding 4 and then multiplying by 2 gives 14, the other way
// round 10.
void accum_in1(t_accum *x, t_atom_long n) { x->c_value += (double)n; }
void accum_ft1(t_accum *x, double f) { x->c_value += f; }
void accum_in2(t_accum *x, double f) { x->c_value *= f; }

void accum_assist(t_accum *, void *, long kind, long n, char *text)
{
    if (kind == 2)
        put(text, " Accumulator Output");
    else if (n == 0)
        put(text, " int Sets and Outputs Value, bang Outputs Value");
    else
        put(text, n == 1 ? " Add Input to Current Value" : " Multiplies Current Value by Input");
}

void *accum_new(symbol *, long ac, atom *av)
{
    double value = 0;
    bool isfloat = false;
    if (ac > 0 && av) {
        if (atom_gettype(av) == A_LONG) {
            value = (double)atom_getlong(av);
        } else if (atom_gettype(av) == A_FLOAT) {
            value = atom_getfloat(av);
            isfloat = true;
        } else {
            // The check is made before anything is allocated, so returning here leaves nothing to
            // free.
            object_error(creating_box(), "accum: bad input arg");
            return nullptr;
        }
    }
    auto *x = (t_accum *)object_alloc(s_accum_class);
    if (!x)
        return nullptr;
    x->c_value = value;
    x->c_float = isfloat ? 1 : 0;
    x->c_out = isfloat ? floatout(x) : intout(x);
    // The multiplying inlet is made before the adding one because ports are made right to left;
    // swapping the two would exchange their places on the box. The middle inlet follows the mode,
    // and its input arrives at accum_ft1 or accum_in1.
    inlet4(x, x, "float", "in2");
    if (isfloat)
        floatin(x, 1);
    else
        intin(x, 1);
    return x;
}

/* ==== change ============================================================================================= */

const char CHANGE_ALL = 0, CHANGE_UP = 1, CHANGE_DOWN = 2;

// g_prev is the last differing input, kept with its type, and g_nonzero records whether it is
// non-zero. The two must be updated together, as change_input, change_set and change_new do;
// otherwise the transition outlets would fire wrongly. g_float tells whether float input keeps its
// fraction.
typedef struct _change {
    object g_ob;
    atom g_prev;
    char g_nonzero;
    char g_float;
    char g_mode;
    t_outlet *g_out, *g_rise, *g_fall;
} t_change;

plixclass *s_change_class = nullptr;

/* Two ints compare as integers, anything else as doubles: -1, 0 or 1. */
int change_compare(const atom *a, const atom *b)
{
    // Comparing integers as integers keeps large neighbours apart: 9007199254740992 and
    // 9007199254740993 would be equal as doubles. In the double comparison a NaN is neither less
    // nor greater, so it yields 0 and change_input treats it as no change.
    if (atom_gettype(a) == A_LONG && atom_gettype(b) == A_LONG) {
        t_atom_long p = atom_getlong(a), q = atom_getlong(b);
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    double p = atom_getfloat(a), q = atom_getfloat(b);
    return p < q ? -1 : (p > q ? 1 : 0);
}

bool atom_nonzero(const atom *a)
{
    // The value is read by its own type, so 0.5 counts as non-zero and is not first cut down to an
    // integer.
    return atom_gettype(a) == A_FLOAT ? atom_getfloat(a) != 0.0 : atom_getlong(a) != 0;
}

// The common path of change_int and change_float. With previous 0 and input 5 in the default mode,
// the rise outlet gives 1 and then the left outlet gives 5; a following 0 gives 1 from the fall
// outlet and then 0; a repeated 0 gives nothing.
void change_input(t_change *x, const atom *v)
{
    int c = change_compare(v, &x->g_prev);
    if (c == 0)
        return;
    const bool was = x->g_nonzero != 0, is = atom_nonzero(v);
    // The state is brought up to date before the first output. A receiver may send back into this
    // box during an outlet call, and it must then be compared with the new value, not the old one.
    x->g_prev = *v;
    x->g_nonzero = is ? 1 : 0;
    if (was && !is)
        outlet_int(x->g_fall, 1);
    if (!was && is)
        outlet_int(x->g_rise, 1);
    // The up and down modes output a fixed 1 or -1 for the direction instead of the number. A move
    // the other way is silent but has already been stored: from 0 in up mode, the inputs 5, 3, 4
    // give 1, nothing, 1.
    if (x->g_mode == CHANGE_UP) {
        if (c > 0)
            outlet_int(x->g_out, 1);
    } else if (x->g_mode == CHANGE_DOWN) {
        if (c < 0)
            outlet_int(x->g_out, -1);
    } else if (atom_gettype(v) == A_FLOAT) {
        outlet_float(x->g_out, atom_getfloat(v));
    } else {
        outlet_int(x->g_out, atom_getlong(v));
    }
}

void change_int(t_change *x, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    change_input(x, &a);
}

void change_float(t_change *x, double f)
{
    atom a;
    // Outside float mode the fraction goes before the comparison, so 3.2 followed by 3.9 counts as
    // 3 twice and the second is dropped.
    if (x->g_float)
        atom_setfloat(&a, f);
    else
        atom_setlong(&a, plix_trunc_to_long(f));
    change_input(x, &a);
}

void change_set(t_change *x, symbol *, long ac, atom *av)
{
    // Anything but a number is ignored. The atom is kept with the type it came with, whatever
    // g_float says, and nothing is output; the next input equal to it is therefore suppressed.
    if (ac < 1 || !av || (atom_gettype(av) != A_LONG && atom_gettype(av) != A_FLOAT))
        return;
    x->g_prev = *av;
    x->g_nonzero = atom_nonzero(av) ? 1 : 0;
}

// Any name other than "+" or "-", and a null symbol too, selects the default mode, so an unknown
// mode name is not an error.
char change_modeof(symbol *s)
{
    if (s && !std::strcmp(s->s_name, "+"))
        return CHANGE_UP;
    if (s && !std::strcmp(s->s_name, "-"))
        return CHANGE_DOWN;
    return CHANGE_ALL;
}

void change_mode(t_change *x, symbol *s) { x->g_mode = change_modeof(s); }

void change_assist(t_change *, void *, long kind, long n, char *text)
{
    if (kind == 1)
        put(text, " Repeated to Output if Number Changes");
    else if (n == 0)
        put(text, " Number if it Changes");
    else
        put(text, n == 1 ? " 1 for Logical Transition from 0 to Non-Zero"
                         : " 1 for Logical Transition from Non-Zero to 0");
}

void *change_new(symbol *, long ac, atom *av)
{
    auto *x = (t_change *)object_alloc(s_change_class);
    if (!x)
        return nullptr;
    // Without a numeric argument the previous value is the integer 0, so a first input of 0
    // produces no output.
    atom_setlong(&x->g_prev, 0);
    // The index at which a mode symbol is looked for: it stays 0 for "change +" and becomes 1 for
    // "change 5 +", where the number comes first.
    long i = 0;
    if (ac > 0 && av && (atom_gettype(av) == A_LONG || atom_gettype(av) == A_FLOAT)) {
        x->g_prev = av[0];
        x->g_float = atom_gettype(av) == A_FLOAT ? 1 : 0;
        i = 1;
    }
    x->g_nonzero = atom_nonzero(&x->g_prev) ? 1 : 0;
    x->g_mode = (i < ac && av && atom_gettype(av + i) == A_SYM) ? change_modeof(atom_getsym(av + i)) : CHANGE_ALL;
    // Made from right to left as fall, rise, value, which gives the numbering 2, 1, 0 that
    // change_assist relies on. The left outlet has no fixed type because it carries ints or
    // floats, depending on the input.
    x->g_fall = intout(x);
    x->g_rise = intout(x);
    x->g_out = outlet_new(x, nullptr);
    return x;
}

/* ==== random ============================================================================================= */

typedef struct _random {
    // r_seed, r_last and r_table are the generator's state and go to ran1s together; each box has
    // its own, so boxes do not disturb one another's sequence. r_range stays between 1 and
    // INT32_MAX, which random_bang depends on.
    object r_ob;
    t_atom_long r_range;
    int32_t r_seed;
    int32_t r_last;
    int32_t r_table[RAND_TABLE_SIZE];
    t_outlet *r_out;
} t_random;

plixclass *s_random_class = nullptr;

void random_bang(t_random *x)
{
    const t_atom_long r = ran1s(&x->r_seed, x->r_table, &x->r_last);
    const t_atom_long range = x->r_range;
    assert(range >= 1);
    // The result lies in 0 to range - 1. For small ranges r % 32767 is at most 32766, so the
    // product shifted by 15 bits stays below range: with range 10, r = 20000 gives 200000 >> 15 =
    // 6, and the largest case gives 327660 >> 15 = 9. Larger ranges take the remainder directly. A
    // range of 1 always gives 0.
    outlet_int(x->r_out, range > 32766 ? r % range : ((r % 32767) * range) >> 15);
}

// Takes effect at the next bang. Zero and negative values become 1, which keeps the assertion in
// random_bang true and the remainder there defined.
void random_in1(t_random *x, t_atom_long n)
{
    // Kept in 32 bits; the scaling of small ranges multiplies by it and stays within 64 bits.
    x->r_range = n < 2 ? 1 : (t_atom_long)(int32_t)(n > INT32_MAX ? INT32_MAX : n);
}

void random_setseed(t_random *x, t_atom_long n)
{
    if (n) {
        // The generator has no state at multiples of 2^31 - 1 (every step gives 0): such seeds act as 1.
        const uint64_t magnitude = n < 0 ? (uint64_t)0 - (uint64_t)n : (uint64_t)n;
        // The magnitude is taken in unsigned arithmetic because the most negative integer cannot
        // be negated as a signed one. The stored seed is negative, from -1 to -2147483646: both 5
        // and -5 give -5, and 2147483647 leaves remainder 0 and so gives -1.
        const int32_t m = (int32_t)(magnitude % 2147483647u);
        x->r_seed = (int32_t)-(m ? m : 1);
    } else {
        // The unique tick count belongs to the main thread; elsewhere the plain clock seeds as well.
        const int64_t ticks = systhread_ismainthread()
                                  ? UniqueTickCount()
                                  : (int64_t)std::chrono::steady_clock::now().time_since_epoch().count();
        // Masking to 31 bits makes the negated count fit in an int32_t. The count is not used as
        // the seed itself: one number is drawn from it, and the negative of that draw becomes the
        // seed.
        int32_t s = (int32_t)-(ticks & 0x7FFFFFFF);
        x->r_seed = (int32_t)-ran1s(&s, x->r_table, &x->r_last);
    }
    // Reset on both paths, since the draw in the clock branch was handed r_last as well.
    x->r_last = 0;
}

void random_seed(t_random *x, t_atom_long n) { random_setseed(x, n); }

void random_assist(t_random *, void *, long kind, long n, char *text)
{
    if (kind == 2)
        put(text, " Random Number Output");
    else
        put(text, n == 0 ? " Causes Random Number Output" : " Set the Random Number Range");
}

void *random_new(t_atom_long range, t_atom_long seed)
{
    auto *x = (t_random *)object_alloc(s_random_class);
    if (!x)
        return nullptr;
    // The same limits as in random_in1. They must hold before the first bang, whatever arguments
    // the box was typed with. A seed of 0 selects seeding from the clock.
    x->r_range = range <= 0 ? 1 : (range > INT32_MAX ? INT32_MAX : range);
    random_setseed(x, seed);
    x->r_out = intout(x);
    intin(x, 1);
    return x;
}

/* ==== bag ================================================================================================ */

typedef struct _bagitem {
    struct _bagitem *next;
    t_atom_long value;
} t_bagitem;

// The bag owns its nodes: each comes from sysmem_newptr and is released when it is removed or the
// bag is cleared. b_count must equal the length of the list, because bag_each sizes its buffer
// from it.
typedef struct _bag {
    object b_ob;
    t_bagitem *b_items;     /* newest first */
    long b_count;
    t_atom_long b_mode;     /* 0 remove, else add */
    char b_duplicates;
    t_outlet *b_out;
} t_bag;

plixclass *s_bag_class = nullptr;

// Depending on the mode last set at the right inlet, adds n or removes it; neither outputs
// anything. Adding a value already held does nothing unless duplicates are allowed, and removing
// an absent value does nothing.
void bag_int(t_bag *x, t_atom_long n)
{
    if (x->b_mode) {
        if (!x->b_duplicates)
            for (t_bagitem *i = x->b_items; i; i = i->next)
                if (i->value == n)
                    return;
        auto *item = (t_bagitem *)sysmem_newptr((long)sizeof(t_bagitem));
        // When memory runs out the value is dropped before the list or the count is touched, so
        // the two still agree.
        if (!item)
            return;
        item->value = n;
        item->next = x->b_items;
        x->b_items = item;
        x->b_count++;
        return;
    }
    // p points at the link that leads to the node, so the head and a later node are unlinked by
    // the same assignment. Only the first match goes, which is the newest: a bag holding 3 twice
    // still holds one 3 afterwards.
    for (t_bagitem **p = &x->b_items; *p; p = &(*p)->next) {
        if ((*p)->value == n) {
            t_bagitem *dead = *p;
            *p = dead->next;
            sysmem_freeptr(dead);
            x->b_count--;
            return;
        }
    }
}

void bag_float(t_bag *x, double f) { bag_int(x, plix_trunc_to_long(f)); }
// Only stores the mode, so it must arrive before the value it applies to; it then holds for all
// later values until changed.
void bag_in1(t_bag *x, t_atom_long n) { x->b_mode = n; }

/* Outputs go from a copy: a receiver may change the bag while it is dumped. */
void bag_each(t_bag *x, object *to)
{
    long n = x->b_count;
    if (n <= 0)
        return;
    auto *values = (t_atom_long *)sysmem_newptr((long)sizeof(t_atom_long) * n);
    if (!values)
        return;
    long k = 0;
    // Both the list and n bound the copy, so the buffer cannot be overrun, and the loop below
    // reads only the k slots that were filled. Values leave newest first: after adding 1, 2, 3
    // they come out as 3, 2, 1.
    for (t_bagitem *i = x->b_items; i && k < n; i = i->next)
        values[k++] = i->value;
    for (long j = 0; j < k; j++) {
        // A null receiver means the box's own outlet, as for bag_bang; otherwise each value is a
        // separate direct call of the receiver's "int" method.
        if (to)
            direct_int(to, values[j]);
        else
            outlet_int(x->b_out, values[j]);
    }
    sysmem_freeptr(values);
}

void bag_bang(t_bag *x) { bag_each(x, nullptr); }

// Removes and outputs the oldest value, which is the last node because new ones go in at the head:
// after adding 1, 2, 3 it outputs 1 and leaves 3 and 2. An empty bag outputs nothing.
void bag_cut(t_bag *x)
{
    t_bagitem **p = &x->b_items;
    if (!*p)
        return;
    while ((*p)->next)
        p = &(*p)->next;
    t_bagitem *last = *p;
    *p = nullptr;
    x->b_count--;
    // The value is saved before its node is freed, and the output comes last, so a receiver that
    // changes the bag finds the list and count already consistent.
    const t_atom_long v = last->value;
    sysmem_freeptr(last);
    outlet_int(x->b_out, v);
}

void bag_length(t_bag *x) { outlet_int(x->b_out, x->b_count); }

void bag_clear(t_bag *x)
{
    while (t_bagitem *i = x->b_items) {
        // The head is moved on before its node is freed, since next cannot be read afterwards.
        x->b_items = i->next;
        sysmem_freeptr(i);
    }
    x->b_count = 0;
}

void bag_send(t_bag *x, symbol *, long ac, atom *av)
{
    symbol *name = send_target(&x->b_ob, ac, av);
    if (!name)
        return;
    object *o = bound_object(name);
    if (!o)
        return;
    // "send foo length" delivers the count, which is 0 for an empty bag. Any other second atom is
    // ignored and the contents are sent, so an empty bag then sends nothing.
    if (ac > 1 && atom_gettype(av + 1) == A_SYM && atom_getsym(av + 1) == psym_length)
        direct_int(o, x->b_count);
    else
        bag_each(x, o);
}

void bag_assist(t_bag *, void *, long kind, long n, char *text)
{
    if (kind == 2)
        put(text, " Output for Items When bang is Received");
    else
        put(text, n == 0 ? " list Adds Items, bang Dumps Items" : " Item Value in List");
}

void *bag_new(symbol *, long ac, atom *av)
{
    auto *x = (t_bag *)object_alloc(s_bag_class);
    if (!x)
        return nullptr;
    x->b_items = nullptr;
    x->b_count = 0;
    // A new bag is in remove mode: values are not stored until a non-zero number has come in at
    // the right inlet.
    x->b_mode = 0;
    // Any symbol as first argument allows duplicates; its spelling is not checked. A number there
    // has no effect.
    x->b_duplicates = (ac > 0 && av && atom_gettype(av) == A_SYM) ? 1 : 0;
    x->b_out = intout(x);
    intin(x, 1);
    return x;
}

// The nodes are allocated apart from the object, so they have to be released when the box goes
// away.
void bag_free(t_bag *x) { bag_clear(x); }

/* ==== bangbang =========================================================================================== */

const long BANGBANG_MAX = 40;

// g_outs is a separately allocated array of g_count pointers, released by bangbang_free.
typedef struct _bangbang {
    object g_ob;
    long g_count;
    t_outlet **g_outs;      /* g_outs[0] is the leftmost */
} t_bangbang;

plixclass *s_bangbang_class = nullptr;

void bangbang_bang(t_bangbang *x)
{
    // Counts down because the highest index is the rightmost outlet, which has to fire first.
    for (long i = x->g_count - 1; i >= 0; i--)
        outlet_bang(x->g_outs[i]);
}

void bangbang_int(t_bangbang *x, t_atom_long) { bangbang_bang(x); }
void bangbang_float(t_bangbang *x, double) { bangbang_bang(x); }
// Together with the int and float methods this makes other messages act as a bang; the selector
// and the arguments are ignored.
void bangbang_anything(t_bangbang *x, symbol *, long, atom *) { bangbang_bang(x); }

void bangbang_assist(t_bangbang *x, void *, long kind, long n, char *text)
{
    // The rightmost outlet is tested before the leftmost, so the only outlet of a one-outlet box
    // is described as the first.
    if (kind == 1)
        put(text, "Any Message, Repeated as One or More bangs");
    else if (n == x->g_count - 1)
        put(text, "First bang Output");
    else if (n == 0)
        put(text, "Last bang Output");
    else
        put(text, "bang Output After Right Outlet");
}

void *bangbang_new(t_atom_long n)
{
    // Zero or less gives the default of 2 outlets, and larger requests are cut to the limit: 0
    // gives 2, 1 gives 1, 100 gives 40.
    const long count = n <= 0 ? 2 : (n > BANGBANG_MAX ? BANGBANG_MAX : (long)n);
    auto *x = (t_bangbang *)object_alloc(s_bangbang_class);
    if (!x)
        return nullptr;
    // g_count is set only after the array exists, so it does not describe entries that were not
    // allocated.
    x->g_outs = (t_outlet **)sysmem_newptrclear((long)sizeof(t_outlet *) * count);
    if (!x->g_outs) {
        object_free(x);
        return nullptr;
    }
    x->g_count = count;
    // The outlets are made from the highest index down, which puts g_outs[0] at the left and
    // matches the numbering in bangbang_assist.
    for (long i = count - 1; i >= 0; i--)
        x->g_outs[i] = bangout(x);
    return x;
}

void bangbang_free(t_bangbang *x)
{
    // The pointer is null when bangbang_new gave up after failing to get the array.
    if (x->g_outs)
        sysmem_freeptr(x->g_outs);
}

/* ==== stripnote ========================================================================================== */

typedef struct _stripnote {
    object s_ob;
    // The last velocity received at the right inlet; it both goes out with the next pitch and
    // decides whether that pitch passes at all.
    t_atom_long s_velocity;
    t_outlet *s_pitch, *s_vel;
} t_stripnote;

plixclass *s_stripnote_class = nullptr;

// A pitch is judged by the velocity stored before it, so the velocity must arrive first. Velocity
// 64 and then pitch 60 gives 64 on the right and 60 on the left; velocity 0 and then pitch 60, a
// note-off, gives nothing.
void stripnote_int(t_stripnote *x, t_atom_long p)
{
    if (!x->s_velocity)
        return;
    outlet_int(x->s_vel, x->s_velocity);
    outlet_int(x->s_pitch, p);
}

void stripnote_float(t_stripnote *x, double f) { stripnote_int(x, plix_trunc_to_long(f)); }
void stripnote_in1(t_stripnote *x, t_atom_long v) { x->s_velocity = v; }
// The conversion can close the gate: 0.5 becomes 0, and the pitches that follow are dropped.
void stripnote_ft1(t_stripnote *x, double f) { x->s_velocity = plix_trunc_to_long(f); }

void stripnote_assist(t_stripnote *, void *, long kind, long n, char *text)
{
    if (kind == 1)
        put(text, n == 0 ? " Pitch (from notein Left Outlet)" : " Velocity (from notein Velocity Outlet)");
    else
        put(text, n == 0 ? " Pitch" : " Velocity if Note-on Message");
}

// The constructor given to the class; it forwards to the exported stripnote_new, so boxes made
// through the class and by a direct call are set up alike.
void *stripnote_classnew(void)
{
    return stripnote_new();
}

/* ==== set-up ============================================================================================= */

plixclass *state_make_class(const char *name, method mnew, method mfree, long size, long type1, long type2)
{
    // The argument types of class_new form a variable list ended by 0, so none, one and two types
    // each need a call of their own. type2 is tested first, so type1 must be given whenever type2
    // is.
    plixclass *c = type2 ? class_new(name, mnew, mfree, size, nullptr, type1, type2, 0)
                         : (type1 ? class_new(name, mnew, mfree, size, nullptr, type1, 0)
                                  : class_new(name, mnew, mfree, size, nullptr, 0));
    return c;
}

} // namespace

extern "C" {

void *float_new(double f)
{
    // This can be called from elsewhere before the class has been made, so c_real is asked first;
    // it returns at once when the class exists.
    if (!c_real())
        return nullptr;
    auto *x = (t_floatobj *)object_alloc(s_float_class);
    if (!x)
        return nullptr;
    x->f_value = f;
    x->f_out = floatout(x);
    // Floats at the right inlet arrive as "in1", which float_in1 stores without output.
    inlet4(x, x, "float", "in1");
    return x;
}

plixclass *c_real(void)
{
    // The class is built once and then reused. The pointer is set only after the methods are added
    // and the class is registered, and a failed class_new leaves it null, so a later call tries
    // again.
    if (s_float_class)
        return s_float_class;
    plixclass *c = class_new("float", PLIX_METHOD(float_new), nullptr, (long)sizeof(t_floatobj), nullptr,
                             A_DEFFLOAT, 0);
    if (!c)
        return nullptr;
    class_addmethod(c, PLIX_METHOD(float_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(float_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(float_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(float_in1), "in1", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(float_in1), "set", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(float_send), "send", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(number_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    s_float_class = c;
    return c;
}

void *stripnote_new(void)
{
    // Unlike float_new this does not make its class on demand: it returns null until
    // state_initclass has run.
    if (!s_stripnote_class)
        return nullptr;
    auto *x = (t_stripnote *)object_alloc(s_stripnote_class);
    if (!x)
        return nullptr;
    // With no velocity yet the gate is closed, so pitches are dropped until a non-zero velocity
    // arrives.
    x->s_velocity = 0;
    x->s_vel = intout(x);
    x->s_pitch = intout(x);
    intin(x, 1);
    return x;
}

void state_initclass(void)
{
    // The int class is the first one made and serves as the mark that set-up was done, so a second
    // call does not register the classes again. The float class is left to c_real.
    if (s_int_class)
        return;
    plixclass *c;

    c = state_make_class("int", PLIX_METHOD(int_new), nullptr, (long)sizeof(t_intobj), A_DEFLONG, 0);
    // The type codes must match the C++ signatures, since PLIX_METHOD hides them from the
    // compiler: A_LONG goes with t_atom_long, A_FLOAT with double, and A_GIMME with a symbol, a
    // count and an atom array.
    class_addmethod(c, PLIX_METHOD(int_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(int_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(int_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(int_in1), "in1", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(int_in1), "set", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(int_send), "send", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(number_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    class_alias(c, psym_i);
    s_int_class = c;

    // A_GIMME hands abs_new the raw atoms. It needs to see whether the argument was typed as an
    // int or a float, which a fixed argument type would conceal.
    c = state_make_class("abs", PLIX_METHOD(abs_new), nullptr, (long)sizeof(t_absobj), A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(abs_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(abs_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(abs_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_abs_class = c;

    c = state_make_class("accum", PLIX_METHOD(accum_new), nullptr, (long)sizeof(t_accum), A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(accum_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(accum_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(accum_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(accum_set), "set", A_FLOAT, 0);
    // "in1" and "ft1" serve the same middle inlet: accum_new makes it an int or a float inlet
    // according to the mode.
    class_addmethod(c, PLIX_METHOD(accum_in1), "in1", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(accum_ft1), "ft1", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(accum_in2), "in2", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(accum_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    s_accum_class = c;

    c = state_make_class("change", PLIX_METHOD(change_new), nullptr, (long)sizeof(t_change), A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(change_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(change_float), "float", A_FLOAT, 0);
    // Taken as raw atoms so that change_set can keep the number's own type.
    class_addmethod(c, PLIX_METHOD(change_set), "set", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(change_mode), "mode", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(change_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_change_class = c;

    // Range and seed are both optional. Left out they arrive as 0, which random_new turns into a
    // range of 1 and a seed from the clock; a "seed" message without a number likewise reseeds
    // from the clock.
    c = state_make_class("random", PLIX_METHOD(random_new), nullptr, (long)sizeof(t_random), A_DEFLONG, A_DEFLONG);
    class_addmethod(c, PLIX_METHOD(random_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(random_in1), "in1", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(random_seed), "seed", A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(random_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    s_random_class = c;

    // A free method is given here and for bangbang because these two hold memory outside the
    // object itself.
    c = state_make_class("bag", PLIX_METHOD(bag_new), PLIX_METHOD(bag_free), (long)sizeof(t_bag), A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(bag_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(bag_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(bag_in1), "in1", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(bag_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(bag_cut), "cut", 0);
    class_addmethod(c, PLIX_METHOD(bag_length), "length", 0);
    class_addmethod(c, PLIX_METHOD(bag_clear), "clear", 0);
    class_addmethod(c, PLIX_METHOD(bag_send), "send", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(bag_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    s_bag_class = c;

    c = state_make_class("bangbang", PLIX_METHOD(bangbang_new), PLIX_METHOD(bangbang_free), (long)sizeof(t_bangbang),
                   A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(bangbang_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(bangbang_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(bangbang_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(bangbang_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(bangbang_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    // The alias lets the same class be created under a second name, as with int above.
    class_alias(c, psym_b);
    s_bangbang_class = c;

    // No argument types are given, which matches the constructor's empty parameter list.
    c = state_make_class("stripnote", PLIX_METHOD(stripnote_classnew), nullptr, (long)sizeof(t_stripnote), 0, 0);
    class_addmethod(c, PLIX_METHOD(stripnote_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(stripnote_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(stripnote_in1), "in1", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(stripnote_ft1), "ft1", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(stripnote_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    s_stripnote_class = c;
}

} // extern "C"
