/*
** The routing family: gate and switch re-aim kernel pass-through inlets (every message passes unchanged, at
** no cost of theirs), swap exchanges two numbers and outputs them right to left, and grab sends a message to
** another object while that object's outlets carry grab's own connections. Ports are made right to left; an
** open outlet or input number always lies within 0 .. count (0: closed).
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/channels.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdio>

namespace {

using objects_private::ASSIST_SIZE;
using objects_private::put;

// Upper limit for the port counts that gate_new, switch_new and grab_new read from their first
// argument. A larger request is lowered rather than refused: "gate 250" makes 100 outlets.
enum { ROUTE_MAXPORTS = 100 };

/* Inlet 0 cold, the rest hot: the reverse of the standard answer. */
void leftcold_inletinfo(object *, void *, long index, char *t)
{
    *t = index == 0 ? 1 : 0;
}

// Expects lo <= hi, which holds for the callers here because port counts are at least 1. It works
// on the full t_atom_long, so callers limit a value before narrowing it to long: where long has 32
// bits, 4294967297 narrowed first would become 1 instead of the upper limit.
t_atom_long clamp(t_atom_long v, t_atom_long lo, t_atom_long hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

/* ==== gate ============================================================================================== */

typedef struct _gate {
    object g_ob;
    t_outlet **g_outlets;   /* g_count outlets, leftmost first */
    t_inlet *g_in;          /* the pass-through inlet, aimed at the open outlet or at nothing */
    long g_count;           /* 1 .. 100 */
    long g_open;            /* 0 .. g_count */
} t_gate;

// Null until gate_setup has registered the class; gate_new allocates from it.
plixclass *s_gate_class = nullptr;

// Opens one outlet or closes the gate. With 4 outlets, 0 closes, 2 opens the second, 9 is lowered
// to 4, and a negative number such as -3 opens the first.
void gate_int(t_gate *x, t_atom_long n)
{
    long open = n == 0 ? 0 : n < 0 ? 1 : (long)clamp(n, 1, x->g_count);
    assert(open >= 0 && open <= x->g_count);
    // Outlet numbers start at 1 and the array at 0, hence the - 1; a null target closes the gate.
    // The single inlet has one target at a time, so the outlet open before needs no closing of its
    // own.
    inlet_to(x->g_in, open ? (object *)x->g_outlets[open - 1] : nullptr);
    x->g_open = open;
}

// Reports the open outlet's number, 0 when closed, directly through the leftmost outlet; it does
// not pass g_in, so the answer comes out there whichever outlet is open.
void gate_bang(t_gate *x)
{
    outlet_int(x->g_outlets[0], x->g_open);
}

void gate_assist(t_gate *x, void *, long kind, long n, char *text)
{
    // Kind 1 asks about an inlet, anything else about an outlet. Outlet n counts from 0 while
    // g_open counts from 1, so n + 1 is both printed and compared; a closed gate (0) matches no
    // outlet.
    if (kind == 1)
        put(text, n == 0 ? " 0 Closes gate, Non-zero Opens Gate Outlet" : " Incoming Gated Messages");
    else
        std::snprintf(text, ASSIST_SIZE, "Gate Output %d (Currently %s)", (int)(n + 1),
                      n + 1 == x->g_open ? "Open" : "Closed");
}

// Also reached through object_free when gate_new could not get the array. Only the array of
// pointers is released here, not the ports it lists.
void gate_free(t_gate *x)
{
    sysmem_freeptr(x->g_outlets);
}

// The arguments are the number of outlets and the one open at the start: "gate 4 2" has four
// outlets with the second open. Without arguments there is one outlet, closed.
void *gate_new(symbol *, long ac, atom *av)
{
    t_atom_long count = ac > 0 && av ? atom_getlong(av) : 1;
    t_atom_long open = ac > 1 && av ? atom_getlong(av + 1) : 0;
    auto *x = (t_gate *)object_alloc(s_gate_class);
    if (!x)
        return nullptr;
    // Must come before the allocation, which it sizes, and before gate_int, which uses it as the
    // upper bound.
    x->g_count = (long)clamp(count, 1, ROUTE_MAXPORTS);
    x->g_outlets = (t_outlet **)sysmem_newptrclear((t_ptr_size)x->g_count * sizeof(t_outlet *));
    if (!x->g_outlets) {
        object_free(x);
        return nullptr;
    }
    for (long i = x->g_count - 1; i >= 0; i--)   // right to left
        x->g_outlets[i] = outlet_new(x, nullptr);
    // Starts aimed at nothing; the call to gate_int below gives it its first target, so the
    // outlets have to exist by then.
    x->g_in = inlet4(x, nullptr, nullptr, nullptr);
    // The lower bound 0 makes a negative creation argument start the gate closed, whereas a
    // negative number sent later opens outlet 1.
    gate_int(x, clamp(open, 0, x->g_count));
    return x;
}

/* ==== switch ============================================================================================ */

typedef struct _switch {
    object s_ob;
    t_inlet **s_inputs;     /* s_count pass-through inlets, leftmost first */
    long s_count;           /* 2 .. 100 */
    long s_open;            /* 0 .. s_count */
    t_outlet *s_out;
} t_switch;

plixclass *s_switch_class = nullptr;

// Selects an input by magnitude: with 4 inputs, -3 selects the third, and 9 or -9 the fourth. A
// value below -s_count is caught before the negation, so -n is computed only for small numbers and
// cannot overflow.
void switch_int(t_switch *x, t_atom_long n)
{
    // The magnitude, without negating the smallest integer.
    long open = n < 0 ? (n < -(t_atom_long)x->s_count ? x->s_count : (long)-n) : (long)clamp(n, 0, x->s_count);
    assert(open >= 0 && open <= x->s_count);
    // Repeating the current choice leaves the inlets untouched.
    if (open == x->s_open)
        return;
    // The old input is detached before the new one is attached, so at most one input is aimed at
    // the outlet. Input numbers start at 1, array entries at 0.
    if (x->s_open)
        inlet_to(x->s_inputs[x->s_open - 1], nullptr);
    if (open)
        inlet_to(x->s_inputs[open - 1], (object *)x->s_out);
    // Has to agree with the inlet just aimed, since the next call uses it to find the input to
    // detach.
    x->s_open = open;
}

// The number goes out of the same outlet that carries the selected input's messages, 0 when the
// switch is off.
void switch_bang(t_switch *x)
{
    outlet_int(x->s_out, x->s_open);
}

void switch_assist(t_switch *x, void *, long kind, long n, char *text)
{
    // Inlet 0 is the control inlet, so inlet n is input n and can be compared with s_open without
    // the offset that gate_assist needs.
    if (kind == 2)
        put(text, "Output if Open Input Receives Anything");
    else if (n == 0)
        put(text, "0 Turns switch Off, Non-zero Selects Input");
    else
        std::snprintf(text, ASSIST_SIZE, "Switch Input %d (Currently %s)", (int)n, n == x->s_open ? "Open" : "Closed");
}

// Like gate_free, this releases just the pointer array and also serves a switch_new that failed
// halfway.
void switch_free(t_switch *x)
{
    sysmem_freeptr(x->s_inputs);
}

// "switch 3 2" makes three inputs with the second selected; without arguments there are two inputs
// and none is selected.
void *switch_new(symbol *, long ac, atom *av)
{
    t_atom_long count = ac > 0 && av ? atom_getlong(av) : 2;
    t_atom_long open = ac > 1 && av ? atom_getlong(av + 1) : 0;
    auto *x = (t_switch *)object_alloc(s_switch_class);
    if (!x)
        return nullptr;
    // At least 2 inputs: "switch 1" still gets two.
    x->s_count = (long)clamp(count, 2, ROUTE_MAXPORTS);
    x->s_inputs = (t_inlet **)sysmem_newptrclear((t_ptr_size)x->s_count * sizeof(t_inlet *));
    if (!x->s_inputs) {
        object_free(x);
        return nullptr;
    }
    // Needed before switch_int, which may aim an input at it straight away.
    x->s_out = outlet_new(x, nullptr);
    for (long i = x->s_count - 1; i >= 0; i--)   // right to left
        x->s_inputs[i] = inlet4(x, nullptr, nullptr, nullptr);
    // switch_int compares with s_open, so this counts on the field being 0 in a new object. A
    // starting choice of 0 then returns at once, which is right because the inlets were made
    // without a target.
    switch_int(x, clamp(open, 0, x->s_count));
    return x;
}

/* ==== swap and fswap ===================================================================================== */

typedef struct _swap {
    object w_ob;
    atom w_left;            /* A_FLOAT for fswap, else A_LONG */
    atom w_right;           /* A_FLOAT when made with a float argument, else A_LONG */
    t_outlet *w_rightout;
    t_outlet *w_leftout;
} t_swap;

plixclass *s_swap_class = nullptr;

// Sends the atom as the number type it holds. Anything but A_FLOAT is read as an integer, which
// suits w_left and w_right because swap_make gives them no other type.
void out_atom(t_outlet *o, const atom *a)
{
    if (a->a_type == A_FLOAT)
        outlet_float(o, a->a_w.w_float);
    else
        outlet_int(o, a->a_w.w_long);
}

/* The atom a keeps its type and takes the value v. */
void set_number(atom *a, double f, t_atom_long n, bool isfloat)
{
    // The stored type wins over the incoming one: 3.7 put into an A_LONG atom is truncated to 3,
    // and 3 put into an A_FLOAT atom becomes 3.0. The caller passes 0 for whichever of f and n is
    // not in use.
    if (a->a_type == A_FLOAT)
        a->a_w.w_float = isfloat ? f : (double)n;
    else
        a->a_w.w_long = isfloat ? plix_trunc_to_long(f) : n;
}

// The right outlet goes first and carries the left value, then the left outlet carries the right
// value. "swap 5" receiving 3 sends 3 on the right, then 5 on the left.
void swap_bang(t_swap *x)
{
    out_atom(x->w_rightout, &x->w_left);
    out_atom(x->w_leftout, &x->w_right);
}

// The left inlet stores and then outputs, whereas swap_in1 and swap_ft1 store without sending
// anything.
void swap_int(t_swap *x, t_atom_long n)
{
    set_number(&x->w_left, 0, n, false);
    swap_bang(x);
}

void swap_float(t_swap *x, double f)
{
    set_number(&x->w_left, f, 0, true);
    swap_bang(x);
}

void swap_in1(t_swap *x, t_atom_long n) { set_number(&x->w_right, 0, n, false); }
void swap_ft1(t_swap *x, double f) { set_number(&x->w_right, f, 0, true); }

void swap_assist(t_swap *, void *, long kind, long n, char *text)
{
    // The descriptions cross over as the values do: the left inlet feeds the right outlet and the
    // right inlet the left one.
    if (kind == 1)
        put(text, n == 0 ? " Sets Value for Right Outlet, Causes Output" : " Sets Value for Left Outlet");
    else
        put(text, n == 0 ? " Value From Right Inlet" : " Value From Left Inlet");
}

// Common constructor behind swap_new, fswap_new and swap_classnew. leftfloat decides the type of
// the left value alone; the right value takes its type from the first argument.
void *swap_make(bool leftfloat, long ac, atom *av)
{
    // Registers the class on first use, so s_swap_class is set before the allocation below, even
    // if nothing called c_swap earlier.
    if (!c_swap())
        return nullptr;
    // Surplus arguments bring a warning and are ignored; the object is still made.
    if (ac > 1)
        object_warn(csym_pound_B->s_thing, "swap: too many arguments");
    auto *x = (t_swap *)object_alloc(s_swap_class);
    if (!x)
        return nullptr;
    if (leftfloat)
        atom_setfloat(&x->w_left, 0.0);
    else
        atom_setlong(&x->w_left, 0);
    // 2.5 gives a float right value and 2 an integer one; a symbol or no argument gives the
    // integer 0. The type then stays for the object's life, since set_number changes the value
    // alone.
    if (ac > 0 && av && av[0].a_type == A_FLOAT)
        atom_setfloat(&x->w_right, av[0].a_w.w_float);
    else
        atom_setlong(&x->w_right, ac > 0 && av && av[0].a_type == A_LONG ? av[0].a_w.w_long : 0);
    const bool rightfloat = x->w_right.a_type == A_FLOAT;
    // The right outlet is made first to keep the right-to-left order of ports.
    x->w_rightout = rightfloat ? floatout(x) : intout(x);
    x->w_leftout = rightfloat ? floatout(x) : intout(x);
    if (rightfloat)
        floatin(x, 1);
    else
        intin(x, 1);
    return x;
}

/* The class's constructor: the name it was asked by tells the two apart. */
void *swap_classnew(symbol *s, long ac, atom *av)
{
    return swap_make(s == psym_fswap, ac, av);
}

/* ==== grab =============================================================================================== */

typedef struct _grab {
    object r_ob;
    symbol *r_name;         /* the target's name, or null */
    t_outlet *r_target;     /* the rightmost outlet, made only without a name */
    long r_count;           /* result outlets, at least 1 */
} t_grab;

plixclass *s_grab_class = nullptr;

// Every grab message ends here. The target is whatever is connected to r_target if that outlet
// exists, otherwise the object bound to r_name; in each case first is handed along as the outlet
// whose connections take the results.
void grab_send(t_grab *x, symbol *s, long ac, atom *av)
{
    t_outlet *first = x->r_ob.o_outlet;   // the leftmost result outlet
    // The count travels as a short: 40000 atoms would wrap to -25536, so a longer message is cut
    // to its first 32767 atoms.
    short n = (short)(ac > 32767 ? 32767 : ac);
    if (x->r_target) {
        outlet_substmess(x->r_target, first, s, n, av);
        return;
    }
    // The name is resolved anew at each send, so the target may be bound or replaced after grab
    // was made. An unbound name drops the message silently.
    object *to = x->r_name ? x->r_name->s_thing : nullptr;
    if (!to)
        return;
    // A target of this class is reached through its outlet's connections instead of a message to
    // the object itself. The peer found for grab's own scheduler is preferred, and the named
    // object serves when there is none.
    if (object_classname(to) == psym_through) {
        auto *channel = (t_through *)to;
        t_through *peer = through_findpeer(channel, scheduler_fromobject(x));
        t_through *via = peer ? peer : channel;
        outlet_fanmess(via->t_ob.o_outlet, first, s, n, av);
        return;
    }
    substmess(to, nullptr, first, s, n, av);
}

void grab_bang(t_grab *x) { grab_send(x, csym_bang, 0, nullptr); }

void grab_int(t_grab *x, t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    grab_send(x, csym_int, 1, &a);
}

void grab_float(t_grab *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    grab_send(x, csym_float, 1, &a);
}

void grab_list(t_grab *x, symbol *, long ac, atom *av) { grab_send(x, csym_list, ac, av); }
void grab_anything(t_grab *x, symbol *s, long ac, atom *av) { grab_send(x, s, ac, av); }
// Stores the symbol, not the object behind it; grab_send does the lookup.
void grab_set(t_grab *x, symbol *name) { x->r_name = name; }

void grab_assist(t_grab *x, void *, long kind, long n, char *text)
{
    // Outlets 0 .. r_count - 1 give results; an index of r_count or more is the target outlet,
    // which exists only when grab was made without a name.
    if (kind == 1)
        put(text, "Message to Send to Object");
    else
        put(text, x->r_target && n >= x->r_count ? "Connect to Object That Will Receive Message"
                                                 : "Result of Remote Message");
}

// The count is read only from the first argument and the first symbol becomes the name: "grab 3
// foo" has three result outlets, while "grab foo 3" has one because the 3 comes too late.
void *grab_new(symbol *, long ac, atom *av)
{
    t_atom_long count = 0;
    symbol *name = nullptr;
    for (long i = 0; i < ac && av; i++) {
        if (av[i].a_type == A_SYM && !name)
            name = av[i].a_w.w_sym;
        else if (av[i].a_type == A_LONG && i == 0)
            count = av[i].a_w.w_long;
    }
    auto *x = (t_grab *)object_alloc(s_grab_class);
    if (!x)
        return nullptr;
    x->r_count = (long)clamp(count, 1, ROUTE_MAXPORTS);
    x->r_name = name;
    // With a name, r_target is left as allocated and has to be null, because grab_send tests it
    // before the name.
    if (!name)
        x->r_target = outlet_new(x, nullptr);   // made first: the rightmost
    // The result outlets are not stored: grab_send finds the leftmost through the object's own
    // outlet list.
    for (long i = 0; i < x->r_count; i++)
        outlet_new(x, nullptr);
    return x;
}

} // namespace

extern "C" {

// Repeated calls do nothing once the class exists. The static pointer is set last, so after a
// failed class_new a later call tries again.
void gate_setup(void)
{
    if (s_gate_class)
        return;
    plixclass *c = class_new("gate", PLIX_METHOD(gate_new), PLIX_METHOD(gate_free), (long)sizeof(t_gate), nullptr,
                             A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(gate_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(stdfloat), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(gate_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(gate_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(leftcold_inletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    s_gate_class = c;
}

void switch_setup(void)
{
    if (s_switch_class)
        return;
    plixclass *c = class_new("switch", PLIX_METHOD(switch_new), PLIX_METHOD(switch_free), (long)sizeof(t_switch),
                             nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(switch_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(stdfloat), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(switch_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(switch_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(leftcold_inletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    s_switch_class = c;
}

// Returns the swap class, building it on the first call, or null if it cannot be made; swap_make
// relies on this.
plixclass *c_swap(void)
{
    if (s_swap_class)
        return s_swap_class;
    plixclass *c = class_new("swap", PLIX_METHOD(swap_classnew), nullptr, (long)sizeof(t_swap), nullptr, A_GIMME, 0);
    if (!c)
        return nullptr;
    class_addmethod(c, PLIX_METHOD(swap_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(swap_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(swap_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(swap_in1), "in1", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(swap_ft1), "ft1", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(swap_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    // Set before class_register, so a call to c_swap during the registration would get this class
    // rather than build a second one.
    s_swap_class = c;
    class_register(csym_box, c);
    // "fswap" has no class of its own: the creation class of object names makes it through fswap_new.
    return c;
}

void *swap_new(symbol *, long ac, atom *av)
{
    return swap_make(false, ac, av);
}

// Differs from swap_new only in giving the left value the float type.
void *fswap_new(symbol *, long ac, atom *av)
{
    return swap_make(true, ac, av);
}

void grab_setup(void)
{
    if (s_grab_class)
        return;
    plixclass *c = class_new("grab", PLIX_METHOD(grab_new), nullptr, (long)sizeof(t_grab), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(grab_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(grab_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(grab_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(grab_list), "list", A_GIMME, 0);
    // Takes messages with no handler of their own, so grab forwards them under their own name.
    // "set" has a handler, so it changes the name and is not forwarded.
    class_addmethod(c, PLIX_METHOD(grab_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(grab_set), "set", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(grab_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_grab_class = c;
}

} // extern "C"
