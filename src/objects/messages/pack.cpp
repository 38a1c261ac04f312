/*
** "pack" (alias "list"): one element per creation argument, each keeping the type it was made with; a value
** at inlet k is converted to element k's type. The left inlet outputs, the others only store. The element
** count is fixed at creation and bounded by what one message can carry; proxies 1 .. count - 1 belong to the
** elements of the same number.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

#include <cassert>
#include <climits>
#include <cstdio>

namespace {

using objects_private::ASSIST_SIZE;

/* Most elements: a message carries its atom count in a short. */
enum { PACK_MAXELEMENTS = SHRT_MAX };
/* Atoms of the preset message built on the stack; longer states use a heap block. */
enum { PACK_PRESETATOMS = 120 };

// State of one pack object. Incoming values pass through store, which converts them to the type
// already held in p_elems; pack_out sends that array as one message. inlet_of tells which inlet a
// message came by, and that number is both the index of the first element to change and, when 0,
// the signal to output. p_proxies has one entry fewer than p_elems because the left inlet is the
// object's own.
typedef struct _pack {
    object p_ob;
    t_outlet *p_out;
    long p_count;        /* elements, at least 1 */
    atom *p_elems;       /* p_count atoms of type A_LONG, A_FLOAT or A_SYM, types fixed at creation */
    void **p_proxies;    /* p_count - 1 proxies; entry k - 1 is inlet k */
    long p_inletnum;
} t_pack;

plixclass *s_pack_class = nullptr;

// Handlers ask for this before they send anything and keep the result, so the store and the
// decision to output use the same inlet.
long inlet_of(t_pack *x)
{
    return proxy_getinlet(&x->p_ob);
}

/* Element k takes a, converted to the element's type. */
void store(t_pack *x, long k, const atom *a)
{
    assert(k >= 0 && k < x->p_count);
    atom *e = x->p_elems + k;
    // Switches on the element's type, not the incoming one, and writes the value alone. An integer
    // element given 2.7 keeps 2, and a number element given a symbol becomes 0.
    switch (e->a_type) {
    case A_LONG:
        e->a_w.w_long = a->a_type == A_LONG ? a->a_w.w_long
                        : a->a_type == A_FLOAT ? plix_trunc_to_long(a->a_w.w_float)
                                               : 0;
        break;
    case A_FLOAT:
        e->a_w.w_float = a->a_type == A_LONG ? (double)a->a_w.w_long
                         : a->a_type == A_FLOAT ? a->a_w.w_float
                                                : 0.0;
        break;
    // Symbol elements: a number or a null symbol is replaced by csym_emptyname, so the element
    // always holds a usable symbol for pack_out and pack_nth to send as a message name.
    default:
        e->a_w.w_sym = a->a_type == A_SYM && a->a_w.w_sym ? a->a_w.w_sym : csym_emptyname;
        break;
    }
}

/* Atoms into elements from, from + 1, ... as far as both reach. */
void fill(t_pack *x, long from, long ac, const atom *av)
{
    // Surplus atoms are dropped and elements not reached keep their values: the list 7 8 9 at
    // inlet 1 of a three-element pack sets elements 1 and 2, and the 9 is ignored.
    for (long i = 0; i < ac && from + i < x->p_count; i++)
        store(x, from + i, av + i);
}

void pack_out(t_pack *x)
{
    // A symbol in front becomes the message name: elements foo 1 2 go out as the message foo with
    // two atoms, while 5 1 2 goes out as a list of three. The casts to short lose nothing because
    // pack_new limits p_count to SHRT_MAX.
    if (x->p_elems[0].a_type == A_SYM)
        outlet_anything(x->p_out, x->p_elems[0].a_w.w_sym, (short)(x->p_count - 1), x->p_elems + 1);
    else
        outlet_list(x->p_out, csym_list, (short)x->p_count, x->p_elems);
}

void pack_bang(t_pack *x)
{
    // A bang at any other inlet is ignored.
    if (inlet_of(x) == 0)
        pack_out(x);
}

// Shared ending of pack_int, pack_float and pack_symbol: each wraps its value in an atom, and the
// conversion is left to store.
void store_and_maybe_out(t_pack *x, const atom *a)
{
    long k = inlet_of(x);
    store(x, k, a);
    if (k == 0)
        pack_out(x);
}

void pack_int(t_pack *x, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    store_and_maybe_out(x, &a);
}

void pack_float(t_pack *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    store_and_maybe_out(x, &a);
}

void pack_symbol(t_pack *x, symbol *s)
{
    atom a;
    atom_setsym(&a, s);
    store_and_maybe_out(x, &a);
}

void pack_list(t_pack *x, symbol *, long ac, atom *av)
{
    long k = inlet_of(x);
    // An empty list changes nothing, yet at the left inlet it still outputs the current elements.
    fill(x, k, ac, av);
    if (k == 0)
        pack_out(x);
}

// Same storing as pack_list, but without output, even at the left inlet.
void pack_set(t_pack *x, symbol *, long ac, atom *av)
{
    fill(x, inlet_of(x), ac, av);
}

void pack_anything(t_pack *x, symbol *s, long ac, atom *av)
{
    long k = inlet_of(x);
    // The message name counts as the first value: foo 5 at inlet 1 puts foo into element 1 and 5
    // into element 2. The arguments therefore start one element further on.
    fill(x, k + 1, ac, av);
    atom a;
    atom_setsym(&a, s);
    store(x, k, &a);
    if (k == 0)
        pack_out(x);
}

// Elements are numbered from 1 here, and a number out of range is ignored. One element is sent
// alone, whichever inlet the request came by; a symbol goes out as a message without arguments.
void pack_nth(t_pack *x, t_atom_long n)
{
    if (n < 1 || n > x->p_count)
        return;
    atom *e = x->p_elems + (n - 1);
    switch (e->a_type) {
    case A_LONG: outlet_int(x->p_out, e->a_w.w_long); break;
    case A_FLOAT: outlet_float(x->p_out, e->a_w.w_float); break;
    default: outlet_anything(x->p_out, e->a_w.w_sym, 0, nullptr); break;
    }
}

void pack_send(t_pack *x, symbol *, long ac, atom *av)
{
    // The argument check comes before the inlet check, so a malformed send is reported at every
    // inlet, while a well-formed one acts only at the left.
    if (ac < 1 || !av || av[0].a_type != A_SYM) {
        object_error(&x->p_ob, "missing or incorrect arguments to send");
        return;
    }
    if (inlet_of(x) != 0)
        return;
    object *to = av[0].a_w.w_sym->s_thing;
    if (!to)
        return;
    // Same choice of message as in pack_out, delivered to the named object instead of the outlet.
    // An unbound name was passed over silently above.
    if (x->p_elems[0].a_type == A_SYM)
        typedmess(to, x->p_elems[0].a_w.w_sym, (short)(x->p_count - 1), x->p_elems + 1);
    else
        typedmess(to, csym_list, (short)x->p_count, x->p_elems);
}

/* The whole state goes into the preset buffer: a state too long for the usual array gets a block of its own
** rather than being cut. */
void pack_preset(t_pack *x)
{
    // Nothing bound to the symbol means there is no buffer to write to, so the message is ignored.
    auto *buf = (t_binbuf *)csym__preset->s_thing;
    if (!buf)
        return;
    atom local[PACK_PRESETATOMS];
    // Three atoms precede the elements: the object, its class name and "list". Up to 117 elements
    // fit the 120 stack atoms; 118 need 121 and take the heap block.
    const long n = x->p_count + 3;
    atom *av = n <= PACK_PRESETATOMS ? local : (atom *)sysmem_newptr((t_ptr_size)n * sizeof(atom));
    if (!av) {
        object_error(&x->p_ob, "preset: out of memory");
        return;
    }
    atom_setobj(av, &x->p_ob);
    atom_setsym(av + 1, object_classname(&x->p_ob));
    atom_setsym(av + 2, csym_list);
    for (long i = 0; i < x->p_count; i++)
        av[3 + i] = x->p_elems[i];
    binbuf_insert(buf, nullptr, n, av);
    // Only the heap block is released; the stack array must not reach sysmem_freeptr.
    if (av != local)
        sysmem_freeptr(av);
}

const char *type_name(const atom *a)
{
    switch (a->a_type) {
    case A_LONG: return "int";
    case A_FLOAT: return "float";
    case A_SYM: return "symbol";
    default: return "???";
    }
}

void pack_assist(t_pack *x, void *, long kind, long n, char *text)
{
    if (kind == 2) {
        std::snprintf(text, ASSIST_SIZE, "Combined list from Inputs");
        return;
    }
    // Checked before n is used as an index into p_elems; an inlet without an element gets an empty
    // text.
    if (n < 0 || n >= x->p_count) {
        text[0] = 0;
        return;
    }
    if (n == 0)
        std::snprintf(text, ASSIST_SIZE, "%s to be Element 1 In List, Causes Output", type_name(x->p_elems));
    else
        std::snprintf(text, ASSIST_SIZE, "%s to be Element %ld In List", type_name(x->p_elems + n), n + 1);
}

void pack_free(t_pack *x)
{
    // pack_new also comes here through object_free when an allocation fails, so the proxy array
    // may be missing or still hold null entries. The proxies are freed before the array that lists
    // them.
    if (x->p_proxies) {
        for (long i = 0; i < x->p_count - 1; i++)
            if (x->p_proxies[i])
                object_free(x->p_proxies[i]);
        sysmem_freeptr(x->p_proxies);
    }
    sysmem_freeptr(x->p_elems);
}

void *pack_new(symbol *, long ac, atom *av)
{
    if (!av)
        ac = 0;
    if (ac > PACK_MAXELEMENTS) {
        object_error(csym_pound_B->s_thing, "pack: %ld elements, only the first %d kept", ac, (int)PACK_MAXELEMENTS);
        ac = PACK_MAXELEMENTS;
    }
    auto *x = (t_pack *)object_alloc(s_pack_class);
    if (!x)
        return nullptr;
    // Without arguments the pack has two integer elements, both 0. One argument gives a single
    // element and no proxies, so a null p_proxies counts as a failure only for larger counts.
    x->p_count = ac > 0 ? ac : 2;
    x->p_elems = (atom *)sysmem_newptrclear((t_ptr_size)x->p_count * sizeof(atom));
    x->p_proxies = x->p_count > 1 ? (void **)sysmem_newptrclear((t_ptr_size)(x->p_count - 1) * sizeof(void *))
                                  : nullptr;
    if (!x->p_elems || (x->p_count > 1 && !x->p_proxies)) {
        object_free(x);
        return nullptr;
    }
    if (ac <= 0) {
        atom_setlong(x->p_elems, 0);
        atom_setlong(x->p_elems + 1, 0);
    }
    // Fixes each element's type for good. A number gives both type and starting value; psym_i and
    // psym_f stand for an integer 0 and a float 0.0; other symbols are kept as symbol elements.
    for (long i = 0; i < ac; i++) {
        atom *e = x->p_elems + i;
        const atom &a = av[i];
        if (a.a_type == A_LONG || a.a_type == A_FLOAT)
            *e = a;
        else if (a.a_type == A_SYM && a.a_w.w_sym == psym_i)
            atom_setlong(e, 0);
        else if (a.a_type == A_SYM && a.a_w.w_sym == psym_f)
            atom_setfloat(e, 0.0);
        else
            atom_setsym(e, a.a_type == A_SYM && a.a_w.w_sym ? a.a_w.w_sym : csym_emptyname);
    }
    x->p_out = outlet_new(x, nullptr);
    // Proxy k is stored at k - 1 because inlet 0 has none. All of them share p_inletnum as the
    // place for the inlet number.
    for (long k = x->p_count - 1; k >= 1; k--)   // right to left
        x->p_proxies[k - 1] = proxy_new(x, k, &x->p_inletnum);
    return x;
}

} // namespace

// Registers the class once; s_pack_class, which pack_new allocates from, is set at the end, so a
// failed class_new leaves it null and a later call can try again.
extern "C" void pack_setup(void)
{
    if (s_pack_class)
        return;
    plixclass *c = class_new("pack", PLIX_METHOD(pack_new), PLIX_METHOD(pack_free), (long)sizeof(t_pack), nullptr,
                             A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(pack_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(pack_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(pack_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(pack_symbol), "symbol", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(pack_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pack_set), "set", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pack_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pack_nth), "nth", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(pack_send), "send", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pack_preset), "preset", 0);
    class_addmethod(c, PLIX_METHOD(pack_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    // Lets the same class answer to the name "list" as well; pack_new ignores the name it was
    // asked by, so both give the same object.
    class_alias(c, csym_list);
    s_pack_class = c;
}
