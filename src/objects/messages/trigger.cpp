/*
** trigger and unpack: one item per outlet made from the creation arguments, item i owning outlet i. trigger
** sends one input out of every outlet, converted per item, from the rightmost outlet to the leftmost; unpack
** splits a list over its elements, also right to left, and keeps each element's last atom for "bang".
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cassert>
#include <cstddef>
#include <cstring>

namespace {

using objects_private::ASSIST_SIZE;

// Fans one message out over many outlets, or spreads the atoms of a list over them, using a table
// of items read from the creation arguments. Each trigger handler reduces its message to one
// t_trigger_input, and trigger_iterate alone decides what each item sends. In unpack the int,
// float and list handlers meet in unpack_list, which stores an atom and has unpack_out send it, so
// a later bang can repeat what was stored. Both constructors count the usable arguments first and
// then fill the table from the end, because outlets are made from right to left. The init
// functions must run before the constructors, which allocate from the class pointers.
const long MAX_ITEMS = 32767;   /* the counts are 16-bit */

/* ================================================================ trigger */

enum {
    // The kind is stored per item and drives both the switch in trigger_iterate and the assistance
    // text, so a new kind needs a case in each.
    TR_BANG = -1,
    TR_PASS = 0,     /* "#n": an argument placeholder nobody filled */
    TR_CONSTLONG = 1,
    TR_CONSTFLOAT = 2,
    TR_CONSTSYM = 3,
    TR_INT = 5,
    TR_FLOAT = 6,
    TR_SYMBOL = 7,
    TR_LIST = 8
};

// t_value has meaning only for the three constant kinds, and t_kind tells which member of it to
// read.
typedef struct _trigger_item {
    short t_kind;
    word t_value;
    t_outlet *t_out;
} t_trigger_item;

typedef struct _trigger {
    object t_ob;
    void *t_obex;
    short t_count;
    t_trigger_item *t_items;
} t_trigger;

/* The class of an input: what kinds 0 and 7 make of it. */
enum { IN_INT, IN_FLOAT, IN_MESSAGE, IN_OTHER };

// One message in all the forms an item may ask for. The handlers fill it on the stack and av still
// points at the caller's atoms, so it must not outlive the call.
typedef struct _trigger_input {
    t_atom_long n;
    double x;
    symbol *sel;      /* the selector */
    symbol *argsel;   /* the argument selector */
    long ac;
    atom *av;
    int cls;
    // Read only when there are no arguments, so that a list item can repeat a lone number. Lists
    // leave both false even if they start with a number.
    bool isint, isfloat;   /* came as "int" or "float" */
} t_trigger_input;

plixclass *s_trigger_class;
plixclass *s_unpack_class;

bool letter(symbol *s, char c)
{
    // True only for a name of exactly one character. The word "int" is therefore not the letter i,
    // and trigger takes it as a constant symbol.
    return s->s_name[0] == c && s->s_name[1] == 0;
}

void *trigger_new(symbol *, long ac, atom *av)
{
    auto *x = (t_trigger *)object_alloc(s_trigger_class);
    if (!x)
        return nullptr;
    if (ac > MAX_ITEMS) {
        post("trigger: more than %ld outlets asked for, the rest are ignored", MAX_ITEMS);
        ac = MAX_ITEMS;
    }
    // Sized by the number of arguments, which may exceed the number of items kept; no argument at
    // all means two items.
    const long n = ac > 0 ? ac : 2;
    x->t_items = (t_trigger_item *)sysmem_newptrclear((t_ptr_size)(sizeof(t_trigger_item) * (size_t)n));
    if (!x->t_items) {
        // trigger_free runs with t_items still null in this case.
        object_free(x);
        return nullptr;
    }
    // The default is two int items, made right to left like the others.
    if (ac <= 0) {
        x->t_count = 2;
        for (long i = 1; i >= 0; i--) {
            x->t_items[i].t_kind = TR_INT;
            x->t_items[i].t_out = (t_outlet *)outlet_new(x, nullptr);
        }
        return x;
    }
    // Items from the last argument to the first, each new outlet left of those before, so item i owns outlet
    // i; the count of kept items is known first so that they land at their final places.
    long kept = 0;
    // This test must accept the same atom types as the branches below. If they differed, slot
    // would not end at 0 and items would land in the wrong places.
    for (long i = 0; i < ac; i++)
        if (av[i].a_type == A_LONG || av[i].a_type == A_FLOAT || av[i].a_type == A_SYM)
            kept++;
    x->t_count = (short)kept;
    long slot = kept;
    // For "b 5 foo", kept is 3: foo is made first and goes to slot 2, then 5 to slot 1, then b to
    // slot 0, which ends up leftmost.
    for (long i = ac - 1; i >= 0; i--) {
        const atom *a = av + i;
        t_trigger_item it = {};
        const char *type = nullptr;
        if (a->a_type == A_LONG) {
            it.t_kind = TR_CONSTLONG;
            it.t_value.w_long = a->a_w.w_long;
            type = "int";
        } else if (a->a_type == A_FLOAT) {
            it.t_kind = TR_CONSTFLOAT;
            it.t_value.w_float = a->a_w.w_float;
            type = "float";
        } else if (a->a_type == A_SYM) {
            symbol *s = a->a_w.w_sym;
            // The one-letter names i, f, l, s and b choose a conversion; other symbols, apart from
            // the "#n" form, are constants sent as they are.
            if (letter(s, 'i')) {
                it.t_kind = TR_INT;
                type = "int";
            } else if (letter(s, 'f')) {
                it.t_kind = TR_FLOAT;
                type = "float";
            } else if (letter(s, 'l')) {
                it.t_kind = TR_LIST;
            } else if (letter(s, 's')) {
                it.t_kind = TR_SYMBOL;
            } else if (letter(s, 'b')) {
                it.t_kind = TR_BANG;
                type = "bang";
            } else if (s->s_name[0] == '#' && s->s_name[1] >= '0' && s->s_name[1] <= '9') {
                it.t_kind = TR_PASS;
            } else {
                it.t_kind = TR_CONSTSYM;
                it.t_value.w_sym = s;
                // The outlet type is the symbol's own name, except that names starting with "get"
                // leave the outlet untyped.
                type = std::strncmp(s->s_name, "get", 3) == 0 ? nullptr : s->s_name;
            }
        } else {
            continue;   // no item, no outlet
        }
        it.t_out = (t_outlet *)outlet_new(x, type);
        // Decrementing before the store keeps the order of the arguments although they are read
        // backwards.
        x->t_items[--slot] = it;
    }
    assert(slot == 0);
    return x;
}

void trigger_free(t_trigger *x)
{
    sysmem_freeptr(x->t_items);
}

void out_args(t_outlet *o, symbol *sel, long ac, atom *av)
{
    // The empty selector marks arguments that came as a plain list, so they leave as a list; any
    // other selector goes out in front of them.
    if (sel == csym_emptyname)
        outlet_list(o, csym_list, (short)ac, av);
    else
        outlet_anything(o, sel, (short)ac, av);
}

void trigger_iterate(t_trigger *x, const t_trigger_input &in)
{
    for (long i = x->t_count - 1; i >= 0; i--) {
        const t_trigger_item &it = x->t_items[i];
        t_outlet *o = it.t_out;
        // A local copy, because a placeholder item may be treated as another kind for this one
        // message while the stored item stays as it is.
        short kind = it.t_kind;
        // A placeholder follows the class of the input: a number goes out as int or float, a
        // message as for a symbol item, and IN_OTHER sends nothing.
        if (kind == TR_PASS) {
            if (in.cls == IN_INT) {
                outlet_int(o, in.n);
                continue;
            }
            if (in.cls == IN_FLOAT) {
                outlet_float(o, in.x);
                continue;
            }
            if (in.cls != IN_MESSAGE)
                continue;
            kind = TR_SYMBOL;
        }
        switch (kind) {
        case TR_INT:
            // in.n is 0 for bangs and other messages, so an int item answers a bang with 0. From
            // the input 3.7 it sends 3.
            outlet_int(o, in.n);
            break;
        case TR_FLOAT:
            outlet_float(o, in.x);
            break;
        case TR_CONSTLONG:
            outlet_int(o, it.t_value.w_long);
            break;
        case TR_CONSTFLOAT:
            outlet_float(o, it.t_value.w_float);
            break;
        case TR_CONSTSYM:
            // Constants ignore the input; its arrival is only the cue to send them.
            outlet_anything(o, it.t_value.w_sym, 0, nullptr);
            break;
        case TR_BANG:
            outlet_bang(o);
            break;
        case TR_LIST:
            // Arguments win. Without them a lone int or float is repeated with its own type, and a
            // message such as foo goes out as its bare selector.
            if (in.ac > 0)
                out_args(o, in.argsel, in.ac, in.av);
            else if (in.isint)
                outlet_int(o, in.n);
            else if (in.isfloat)
                outlet_float(o, in.x);
            else
                outlet_anything(o, in.argsel, 0, nullptr);
            break;
        case TR_SYMBOL:
            if (in.ac > 0)
                outlet_anything(o, in.argsel, (short)in.ac, in.av);
            else
                outlet_anything(o, in.sel, 0, nullptr);
            break;
        default:
            break;
        }
    }
}

void trigger_int(t_trigger *x, t_atom_long n)
{
    // The int is also stored as a double, so float items need no conversion of their own.
    t_trigger_input in = {n, (double)n, csym_emptyname, csym_emptyname, 0, nullptr, IN_INT, true, false};
    trigger_iterate(x, in);
}

void trigger_float(t_trigger *x, double f)
{
    // The truncated int is worked out once here and shared by all int items.
    t_trigger_input in = {plix_trunc_to_long(f), f, csym_emptyname, csym_emptyname, 0, nullptr, IN_FLOAT, false, true};
    trigger_iterate(x, in);
}

void trigger_list(t_trigger *x, symbol *, long ac, atom *av)
{
    // IN_OTHER stays for an empty list or a first atom of another type, and the numbers then
    // remain 0.
    t_trigger_input in = {0, 0, csym_emptyname, csym_emptyname, ac, av, IN_OTHER, false, false};
    if (ac > 0) {
        // The first atom alone decides the class and both numbers: "3.7 2" gives int items 3 and
        // float items 3.7, while list items get both atoms.
        if (av[0].a_type == A_LONG) {
            in.cls = IN_INT;
            in.n = av[0].a_w.w_long;
            in.x = (double)in.n;
        } else if (av[0].a_type == A_FLOAT) {
            in.cls = IN_FLOAT;
            in.x = av[0].a_w.w_float;
            in.n = plix_trunc_to_long(in.x);
        } else if (av[0].a_type == A_SYM) {
            in.cls = IN_MESSAGE;
            in.sel = av[0].a_w.w_sym;
        }
    }
    trigger_iterate(x, in);
}

void trigger_bang(t_trigger *x)
{
    // The selector is bang with no arguments, so list and symbol items send bang too, and int and
    // float items send 0.
    t_trigger_input in = {0, 0, csym_bang, csym_bang, 0, nullptr, IN_MESSAGE, false, false};
    trigger_iterate(x, in);
}

void trigger_anything(t_trigger *x, symbol *s, long ac, atom *av)
{
    // The selector serves as both sel and argsel, so it goes out whether or not arguments follow.
    t_trigger_input in = {0, 0, s, s, ac, av, IN_MESSAGE, false, false};
    trigger_iterate(x, in);
}

void trigger_assist(t_trigger *x, void *, long m, long a, char *s)
{
    if (m == 1) {
        snprintf_zero(s, ASSIST_SIZE, "Message to be Fanned to Multiple Outputs");
        return;
    }
    // Returns with s untouched when there is no such outlet.
    if (a < 0 || a >= x->t_count)
        return;
    const t_trigger_item &it = x->t_items[a];
    // The copies below are bounded by this size, so a long constant symbol is cut short.
    char what[256];
    switch (it.t_kind) {
    case TR_INT: strncpy_zero(what, "int", sizeof what); break;
    case TR_FLOAT: strncpy_zero(what, "float", sizeof what); break;
    case TR_LIST: strncpy_zero(what, "list", sizeof what); break;
    case TR_SYMBOL: strncpy_zero(what, "symbol", sizeof what); break;
    case TR_PASS: strncpy_zero(what, "anything", sizeof what); break;
    case TR_BANG: strncpy_zero(what, "bang", sizeof what); break;
    case TR_CONSTLONG: snprintf_zero(what, sizeof what, "%lld", it.t_value.w_long); break;
    case TR_CONSTFLOAT: snprintf_zero(what, sizeof what, "%f", it.t_value.w_float); break;
    case TR_CONSTSYM: strncpy_zero(what, it.t_value.w_sym->s_name, sizeof what); break;
    default: what[0] = 0; break;
    }
    // The numbering runs against the outlet index because sending starts at the right: of three
    // outlets, index 2 is order 1 and index 0 is order 3.
    snprintf_zero(s, ASSIST_SIZE, "Output Order %ld (%s)", (long)(x->t_count - a), what);
}

/* ================================================================ unpack */

enum { EL_INT = 1, EL_FLOAT = 2, EL_SYM = 3 };

// u_type is fixed at creation, while u_last takes whatever atom arrived last, in its original
// type. Conversion waits until unpack_out.
typedef struct _unpack_elem {
    atom u_last;
    short u_type;
    t_outlet *u_out;
} t_unpack_elem;

typedef struct _unpack {
    object u_ob;
    void *u_obex;
    short u_count;
    t_unpack_elem *u_elems;
} t_unpack;

void *unpack_new(symbol *, long ac, atom *av)
{
    auto *x = (t_unpack *)object_alloc(s_unpack_class);
    if (!x)
        return nullptr;
    if (ac > MAX_ITEMS) {
        post("unpack: more than %ld outlets asked for, the rest are ignored", MAX_ITEMS);
        ac = MAX_ITEMS;
    }
    // These locals stand in for missing arguments and give two int elements starting at 0; the
    // atoms are copied before the constructor returns.
    atom zeros[2];
    atom_setlong(zeros, 0);
    atom_setlong(zeros + 1, 0);
    if (ac <= 0) {
        ac = 2;
        av = zeros;
    }
    long kept = 0;
    // The same atom types must be accepted here as in the loop below, or the slots would not come
    // out even.
    for (long i = 0; i < ac; i++)
        if (av[i].a_type == A_LONG || av[i].a_type == A_FLOAT || av[i].a_type == A_SYM)
            kept++;
    // At least one element is asked for, even when no argument was usable. The result is then a
    // real pointer and null can mean failure alone.
    x->u_elems = (t_unpack_elem *)sysmem_newptrclear((t_ptr_size)(sizeof(t_unpack_elem) * (size_t)(kept ? kept : 1)));
    if (!x->u_elems) {
        object_free(x);
        return nullptr;
    }
    x->u_count = (short)kept;
    long slot = kept;
    for (long i = ac - 1; i >= 0; i--) {
        const atom *a = av + i;
        t_unpack_elem e = {};
        const char *type = nullptr;
        if (a->a_type == A_LONG) {
            e.u_type = EL_INT;
            // A number argument sets the type and also the starting content: "unpack 5 2.5"
            // answers a bang with 2.5 and then 5, before a list has come in.
            e.u_last = *a;
            type = "int";
        } else if (a->a_type == A_FLOAT) {
            e.u_type = EL_FLOAT;
            e.u_last = *a;
            type = "float";
        } else if (a->a_type == A_SYM && letter(a->a_w.w_sym, 'i')) {
            // The letters i and f give typed elements that start at 0; other symbols, l and s
            // among them, are kept as starting content.
            e.u_type = EL_INT;
            atom_setlong(&e.u_last, 0);
            type = "int";
        } else if (a->a_type == A_SYM && letter(a->a_w.w_sym, 'f')) {
            e.u_type = EL_FLOAT;
            atom_setfloat(&e.u_last, 0.);
            type = "float";
        } else if (a->a_type == A_SYM) {
            e.u_type = EL_SYM;
            e.u_last = *a;
        } else {
            // Other atom types get neither an element nor an outlet, matching the count above.
            continue;
        }
        e.u_out = (t_outlet *)outlet_new(x, type);
        x->u_elems[--slot] = e;
    }
    assert(slot == 0);
    return x;
}

void unpack_free(t_unpack *x)
{
    sysmem_freeptr(x->u_elems);
}

/* Sends element k's last atom converted to the element's type. */
void unpack_out(t_unpack *x, long k)
{
    const t_unpack_elem &e = x->u_elems[k];
    const atom *a = &e.u_last;
    switch (e.u_type) {
    case EL_INT:
        outlet_int(e.u_out, atom_toint(a));
        break;
    case EL_FLOAT:
        outlet_float(e.u_out, atom_tofloat(a));
        break;
    // Symbol elements do not convert: the stored atom leaves in its own type, so a 3 sent to one
    // comes out as the int 3.
    default:
        if (a->a_type == A_SYM)
            outlet_anything(e.u_out, a->a_w.w_sym, 0, nullptr);
        else if (a->a_type == A_FLOAT)
            outlet_float(e.u_out, a->a_w.w_float);
        else if (a->a_type == A_LONG)
            outlet_int(e.u_out, a->a_w.w_long);
        break;
    }
}

void unpack_list(t_unpack *x, symbol *, long ac, atom *av)
{
    // Surplus atoms are dropped, and elements beyond the list neither change nor send. With three
    // elements, "1 2" sends 2 from outlet 1 and then 1 from outlet 0.
    long n = ac < x->u_count ? ac : x->u_count;
    for (long k = n - 1; k >= 0; k--) {
        // Stored before sending, because unpack_out reads the atom from the element and not from
        // the list.
        x->u_elems[k].u_last = av[k];
        unpack_out(x, k);
    }
}

void unpack_int(t_unpack *x, t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    // A lone number is a list of one atom and reaches element 0 only. unpack_list ignores its
    // symbol argument, so null will do.
    unpack_list(x, nullptr, 1, &a);
}

void unpack_float(t_unpack *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    unpack_list(x, nullptr, 1, &a);
}

void unpack_anything(t_unpack *x, symbol *s, long ac, atom *av)
{
    // Element 0 is written below without a further test, and a count of 0 is possible when no
    // creation argument was usable.
    if (x->u_count <= 0)
        return;
    // The selector takes element 0, which leaves u_count - 1 places for arguments. With two
    // elements, "foo 1 2" sends 1 from outlet 1, then foo from outlet 0, and drops the 2.
    long n = ac < x->u_count - 1 ? ac : x->u_count - 1;
    for (long k = n; k >= 1; k--) {
        x->u_elems[k].u_last = av[k - 1];
        unpack_out(x, k);
    }
    // The selector is handled last to keep the order from right to left.
    atom_setsym(&x->u_elems[0].u_last, s);
    unpack_out(x, 0);
}

void unpack_bang(t_unpack *x)
{
    // Resends what the elements hold and changes none of it, converting again on the way out.
    for (long k = x->u_count - 1; k >= 0; k--)
        unpack_out(x, k);
}

void unpack_assist(t_unpack *, void *, long m, long a, char *s)
{
    if (m == 1)
        snprintf_zero(s, ASSIST_SIZE, "List to be Unpacked");
    else
        snprintf_zero(s, ASSIST_SIZE, "Element %ld of List", a + 1);
}

} // namespace

extern "C" void trigger_initclass(void)
{
    // The class pointer is set at the end, so a repeated call finds it and leaves the registration
    // alone.
    if (s_trigger_class)
        return;
    plixclass *c = class_new("trigger", PLIX_METHOD(trigger_new), PLIX_METHOD(trigger_free), (long)sizeof(t_trigger),
                             nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_trigger, t_obex));
    class_addmethod(c, PLIX_METHOD(trigger_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(trigger_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(trigger_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(trigger_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(trigger_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(trigger_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    // The alias leads to the same constructor, which ignores the name it was called by, so both
    // names behave alike.
    class_alias(c, csym_t);
    s_trigger_class = c;
}

extern "C" void unpack_initclass(void)
{
    // unpack has its own guard and can be registered without trigger.
    if (s_unpack_class)
        return;
    plixclass *c = class_new("unpack", PLIX_METHOD(unpack_new), PLIX_METHOD(unpack_free), (long)sizeof(t_unpack),
                             nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_unpack, u_obex));
    class_addmethod(c, PLIX_METHOD(unpack_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(unpack_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(unpack_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(unpack_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(unpack_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(unpack_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_unpack_class = c;
}
