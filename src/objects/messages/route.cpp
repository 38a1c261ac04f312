/*
** route (and routepass), messfilt and select: compare a message with values given at creation and send it, or a
** bang, out of the outlet of the matching value, else out of the rightmost (reject) outlet. The reject outlet
** is made first, so it is the rightmost; value k owns outlet k. Right inlet k (route, select) sets value k-1.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cstddef>

namespace {

using objects_private::ASSIST_SIZE;
using objects_private::is_number;

// Keeps a table of values in each object and answers a message from the outlet whose index equals
// that of the matching entry. In route and select the handlers, sel_in1 apart, first ask the
// target helper which inlet was used: a right inlet changes stored state and sends nothing, the
// left inlet starts a search. messfilt has no right inlets, so its table stays as messfilt_new
// built it. route and messfilt fire every matching entry, select stops at the first, and the
// reject outlet speaks when a search found nothing. The init functions must run before an object
// is made, because the constructors allocate from the class pointers set there.
const long MESSFILT_MAX = 10;

/* What remains of a message once its matched head is gone: nothing is a bang, one number that number, numbers
** a list, and a first symbol the selector of the rest. */
void out_rest(t_outlet *o, long ac, atom *av)
{
    // With the route value 5, the list "5" leaves nothing and gives a bang, "5 7" gives the int 7,
    // "5 7 8" the list 7 8, and "5 foo 3" the message foo with the argument 3. The empty test
    // comes first because the later ones read av[0].
    if (ac <= 0)
        outlet_bang(o);
    else if (av[0].a_type == A_SYM)
        outlet_anything(o, av[0].a_w.w_sym, (short)(ac - 1), av + 1);
    else if (ac == 1 && av[0].a_type == A_LONG)
        outlet_int(o, av[0].a_w.w_long);
    else if (ac == 1 && av[0].a_type == A_FLOAT)
        outlet_float(o, av[0].a_w.w_float);
    else
        outlet_list(o, csym_list, (short)ac, av);
}

/* The value's text for assistance ("%.2f" floats, as the kernel writes atoms). */
const char *value_text(const atom *a)
{
    return atom_string(a);
}

/* ================================================================ route */

typedef struct _route_entry {
    // Both the type and the content count in a comparison, and a message at the right inlet can
    // change either while the object lives.
    atom e_value;
    // route_free does not release this; it frees only the proxies and the two arrays.
    t_outlet *e_out;
} t_route_entry;

// r_count is the length of both arrays and also the index of the reject outlet in the assistance
// text.
typedef struct _route {
    object r_ob;
    void *r_obex;
    t_outlet *r_reject;
    short r_count;
    void **r_proxies;          /* r_count right inlets, value k at inlet k+1 */
    t_route_entry *r_entries;  /* in value order: entry 0 owns the leftmost outlet */
    // Nonzero sends a matched message on whole; zero strips the matched head first.
    char r_pass;
    // The proxies are created with its address; route_target asks proxy_getinlet and does not read
    // the field itself.
    long r_inletnum;
} t_route;

// Null until the init functions run. The route and select pointers also tell those functions that
// registration is done; messfilt is covered by the route test.
plixclass *s_route_class;
plixclass *s_messfilt_class;
plixclass *s_sel_class;

/* route's comparison of a value with the first atom of a list: an int and a float match through single
** precision, as the ints a float can stand for. */
bool route_match(const atom *v, const atom *a)
{
    if (v->a_type == A_LONG && a->a_type == A_LONG)
        return v->a_w.w_long == a->a_w.w_long;
    if (v->a_type == A_FLOAT && a->a_type == A_FLOAT)
        return v->a_w.w_float == a->a_w.w_float;
    // The int is rounded to single precision before the comparison, so the value 16777217 matches
    // an incoming 16777216.0: as a float it becomes 16777216.
    if (v->a_type == A_LONG && a->a_type == A_FLOAT)
        return (double)(float)v->a_w.w_long == a->a_w.w_float;
    if (v->a_type == A_FLOAT && a->a_type == A_LONG)
        return (double)(float)a->a_w.w_long == v->a_w.w_float;
    if (v->a_type == A_SYM && a->a_type == A_SYM)
        return v->a_w.w_sym == a->a_w.w_sym;
    // A symbol never equals a number, and atoms of other types match nothing.
    return false;
}

// Symbols are compared by address, not by their text.
bool is_sym(const atom *v, symbol *s)
{
    return v->a_type == A_SYM && v->a_w.w_sym == s;
}

/* Right inlet k (from 1): the value it sets, or null for the left inlet. */
atom *route_target(t_route *x)
{
    long in = proxy_getinlet(&x->r_ob);
    // The upper bound keeps in - 1 inside r_entries; an inlet number out of range is handled like
    // the left inlet.
    if (in <= 0 || in > x->r_count)
        return nullptr;
    return &x->r_entries[in - 1].e_value;
}

// One class serves two names, and the name the object was created under, passed in s, decides
// between stripping and passing.
void *route_new(symbol *s, long ac, atom *av)
{
    auto *x = (t_route *)object_alloc(s_route_class);
    if (!x)
        return nullptr;
    // av may point at this local, which is enough because the atoms are copied into r_entries
    // before the constructor returns.
    atom zero;
    atom_setlong(&zero, 0);
    if (ac <= 0) {
        ac = 1;
        av = &zero;
    }
    // r_count is a short, so a larger count would not survive the cast below.
    if (ac > 32767) {
        post("route: more than 32767 values, the rest are ignored");
        ac = 32767;
    }
    x->r_pass = s == psym_routepass;
    x->r_count = (short)ac;
    x->r_entries = (t_route_entry *)sysmem_newptrclear((t_ptr_size)(sizeof(t_route_entry) * (size_t)ac));
    x->r_proxies = (void **)sysmem_newptrclear((t_ptr_size)(sizeof(void *) * (size_t)ac));
    // object_free on a half-built object means route_free may meet a null array, or a proxy array
    // whose slots are still null. The cleared allocation is what makes those slots testable.
    if (!x->r_entries || !x->r_proxies) {
        object_free(x);
        return nullptr;
    }
    for (long k = 0; k < ac; k++)
        x->r_entries[k].e_value = av[k];
    // The proxy numbered k is stored at index k - 1, the same index as the value it sets.
    for (long k = ac; k > 0; k--)   // right to left: the last made is the leftmost
        x->r_proxies[k - 1] = proxy_new(x, k, &x->r_inletnum);
    x->r_reject = (t_outlet *)outlet_new(x, nullptr);
    // With three values the creation order is reject, 2, 1, 0, which reads 0, 1, 2, reject from
    // left to right.
    for (long k = ac - 1; k >= 0; k--)
        x->r_entries[k].e_out = (t_outlet *)outlet_new(x, nullptr);
    return x;
}

// Proxies are freed while the array holding their pointers still exists. The null tests serve an
// object whose creation stopped early.
void route_free(t_route *x)
{
    if (x->r_proxies)
        for (long k = 0; k < x->r_count; k++)
            if (x->r_proxies[k])
                object_free(x->r_proxies[k]);
    sysmem_freeptr(x->r_proxies);
    sysmem_freeptr(x->r_entries);
}

// Entries are tried from left to right without stopping, so duplicate values all fire, and the
// reject outlet is used only if none did.
void route_int(t_route *x, t_atom_long n)
{
    if (atom *t = route_target(x)) {
        atom_setlong(t, n);
        return;
    }
    bool hit = false;
    for (long k = 0; k < x->r_count; k++) {
        const t_route_entry &e = x->r_entries[k];
        // A lone int is compared with int values only: 5 does not match the value 5.0 here,
        // although a list starting with 5 does, through route_match.
        if (e.e_value.a_type == A_LONG && e.e_value.a_w.w_long == n) {
            hit = true;
            if (x->r_pass)
                outlet_int(e.e_out, n);
            else
                outlet_bang(e.e_out);
        } else if (is_sym(&e.e_value, csym_int)) {
            // The value "int" accepts whatever int arrives. The number is sent on even when r_pass
            // is zero, since no part of it was used up by the match.
            hit = true;
            outlet_int(e.e_out, n);
        }
    }
    if (!hit)
        outlet_int(x->r_reject, n);
}

void route_float(t_route *x, double f)
{
    if (atom *t = route_target(x)) {
        atom_setfloat(t, f);
        return;
    }
    bool hit = false;
    for (long k = 0; k < x->r_count; k++) {
        const t_route_entry &e = x->r_entries[k];
        // Exact equality with float values only. The int value 2 is not matched by a lone 2.0,
        // while a list starting with 2.0 matches it.
        if (e.e_value.a_type == A_FLOAT && e.e_value.a_w.w_float == f) {
            hit = true;
            if (x->r_pass)
                outlet_float(e.e_out, f);
            else
                outlet_bang(e.e_out);
        } else if (is_sym(&e.e_value, csym_float)) {
            hit = true;
            outlet_float(e.e_out, f);
        }
    }
    if (!hit)
        outlet_float(x->r_reject, f);
}

void route_bang(t_route *x)
{
    // A bang in a right inlet is stored as the symbol bang, so that outlet then answers to bangs.
    if (atom *t = route_target(x)) {
        atom_setsym(t, csym_bang);
        return;
    }
    bool hit = false;
    // r_pass plays no part here: a bang has nothing after its head, so stripped and whole come out
    // the same.
    for (long k = 0; k < x->r_count; k++)
        if (is_sym(&x->r_entries[k].e_value, csym_bang)) {
            hit = true;
            outlet_bang(x->r_entries[k].e_out);
        }
    if (!hit)
        outlet_bang(x->r_reject);
}

void route_list(t_route *x, symbol *, long ac, atom *av)
{
    if (atom *t = route_target(x)) {
        // Only the first atom becomes the new value, with its own type; an empty list leaves the
        // old value in place.
        if (ac > 0)
            *t = av[0];
        return;
    }
    // The matching below reads av[0], so an empty list ends here and is not sent to the reject
    // outlet either.
    if (ac <= 0)
        return;
    bool hit = false;
    for (long k = 0; k < x->r_count; k++) {
        const t_route_entry &e = x->r_entries[k];
        // The value "list" takes a list as a class, provided is_number accepts its first atom. A
        // list whose first atom is the symbol list can still match through route_match, and then
        // loses that head.
        const bool aslist = is_sym(&e.e_value, csym_list) && is_number(av);
        if (!aslist && !route_match(&e.e_value, av))
            continue;
        hit = true;
        // For the list "5 1 2" and the value 5, passing sends 5 1 2 and stripping sends 1 2. A
        // match by class consumed no atom, so it always sends the whole list.
        if (x->r_pass || aslist)
            outlet_list(e.e_out, csym_list, (short)ac, av);
        else
            out_rest(e.e_out, ac - 1, av + 1);
    }
    if (!hit)
        outlet_list(x->r_reject, csym_list, (short)ac, av);
}

void route_anything(t_route *x, symbol *s, long ac, atom *av)
{
    if (atom *t = route_target(x)) {
        // Only the selector is kept: "foo 1 2" at a right inlet stores foo and drops the
        // arguments.
        atom_setsym(t, s);
        return;
    }
    bool hit = false;
    for (long k = 0; k < x->r_count; k++) {
        const t_route_entry &e = x->r_entries[k];
        if (!is_sym(&e.e_value, s))
            continue;
        hit = true;
        // For "foo 1 2" with the value foo, passing sends the message unchanged and stripping
        // sends the list 1 2. A bare foo is stripped down to a bang.
        if (x->r_pass)
            outlet_anything(e.e_out, s, (short)ac, av);
        else
            out_rest(e.e_out, ac, av);
    }
    if (!hit)
        outlet_anything(x->r_reject, s, (short)ac, av);
}

void route_assist(t_route *x, void *, long m, long a, char *s)
{
    // m is 1 for an inlet and otherwise stands for an outlet. Inlet a shows value a - 1, because
    // inlet 0 is the input, while outlet a shows value a directly.
    if (m == 1) {
        if (a == 0)
            snprintf_zero(s, ASSIST_SIZE, "Number or list to be Routed");
        else if (a <= x->r_count)
            snprintf_zero(s, ASSIST_SIZE, "Change Selector for Match %s", value_text(&x->r_entries[a - 1].e_value));
    } else {
        if (a >= 0 && a < x->r_count)
            snprintf_zero(s, ASSIST_SIZE, "Outputs if Input Matches %s", value_text(&x->r_entries[a].e_value));
        else if (a == x->r_count)
            snprintf_zero(s, ASSIST_SIZE, "Input if Input Doesn't Match");
    }
}

void route_helpname(t_route *x, char *s)
{
    // The class is shared, so only r_pass can tell which of the two names applies. At most 16
    // bytes are written, terminator included.
    strncpy_zero(s, x->r_pass ? "routepass" : "route", 16);
}

/* ================================================================ messfilt */

typedef struct _messfilt {
    object m_ob;
    void *m_obex;
    short m_count;
    t_outlet *m_reject;
    // The arrays sit inside the object, with nothing allocated beside it, which is why the class
    // is registered without a free function.
    t_outlet *m_outs[MESSFILT_MAX];
    symbol *m_sels[MESSFILT_MAX];   /* null for an argument that is no symbol: it matches nothing */
} t_messfilt;

// Arguments that are not symbols keep their place: "foo 3 bar" gives foo outlet 0, leaves outlet 1
// silent and gives bar outlet 2.
void *messfilt_new(symbol *, long ac, atom *av)
{
    auto *x = (t_messfilt *)object_alloc(s_messfilt_class);
    if (!x)
        return nullptr;
    if (ac > MESSFILT_MAX) {
        post("messfilt: only the first %ld selectors are used", MESSFILT_MAX);
        ac = MESSFILT_MAX;
    }
    // Without arguments the count is 0, the object has just the reject outlet, and every message
    // leaves there.
    x->m_count = (short)(ac > 0 ? ac : 0);
    for (long k = 0; k < x->m_count; k++)
        x->m_sels[k] = av[k].a_type == A_SYM ? av[k].a_w.w_sym : nullptr;
    x->m_reject = (t_outlet *)outlet_new(x, nullptr);
    for (long k = x->m_count - 1; k >= 0; k--)
        x->m_outs[k] = (t_outlet *)outlet_new(x, nullptr);
    return x;
}

/* Every entry of selector s fires, right to left; false when none did. */
template <typename Fire> bool messfilt_fire(t_messfilt *x, symbol *s, Fire fire)
{
    // The same selector may be listed twice and both outlets then fire, the higher index first,
    // the reverse of route's order. The caller sends to the reject outlet on false, since only it
    // knows the form of the message.
    bool hit = false;
    for (long k = x->m_count - 1; k >= 0; k--)
        if (x->m_sels[k] == s) {
            hit = true;
            fire(x->m_outs[k]);
        }
    return hit;
}

void messfilt_bang(t_messfilt *x)
{
    if (!messfilt_fire(x, csym_bang, [](t_outlet *o) { outlet_bang(o); }))
        outlet_bang(x->m_reject);
}

void messfilt_int(t_messfilt *x, t_atom_long n)
{
    // The number itself is not compared. The selector int lets each int through unchanged, and
    // float, list and bang work alike in their handlers.
    if (!messfilt_fire(x, csym_int, [n](t_outlet *o) { outlet_int(o, n); }))
        outlet_int(x->m_reject, n);
}

void messfilt_float(t_messfilt *x, double f)
{
    if (!messfilt_fire(x, csym_float, [f](t_outlet *o) { outlet_float(o, f); }))
        outlet_float(x->m_reject, f);
}

void messfilt_list(t_messfilt *x, symbol *, long ac, atom *av)
{
    if (!messfilt_fire(x, csym_list, [ac, av](t_outlet *o) { outlet_list(o, csym_list, (short)ac, av); }))
        outlet_list(x->m_reject, csym_list, (short)ac, av);
}

void messfilt_anything(t_messfilt *x, symbol *s, long ac, atom *av)
{
    // Here the selector is what matched, so only what follows it is sent: "foo 1 2" comes out as
    // the list 1 2, a lone foo as a bang. The reject outlet gets the message with its selector.
    if (!messfilt_fire(x, s, [ac, av](t_outlet *o) { out_rest(o, ac, av); }))
        outlet_anything(x->m_reject, s, (short)ac, av);
}

void messfilt_assist(t_messfilt *x, void *, long m, long a, char *s)
{
    if (m == 1)
        snprintf_zero(s, ASSIST_SIZE, "Message to be Routed");
    else if (a >= 0 && a < x->m_count)
        snprintf_zero(s, ASSIST_SIZE, "Message Arguments if Message is %s",
                      x->m_sels[a] ? x->m_sels[a]->s_name : "");
    else if (a == x->m_count)
        snprintf_zero(s, ASSIST_SIZE, "Input Message if Message Doesn't Match");
}

/* ================================================================ select */

typedef struct _sel {
    object s_ob;
    void *s_obex;
    t_outlet *s_reject;
    void **s_proxies;       /* s_count right inlets */
    t_outlet **s_outs;      /* value k's outlet */
    atom *s_values;         /* first value first */
    short s_count;
    // Set by creation without arguments and by a number at a right inlet; no code here clears it
    // again.
    char s_loose;           /* ints and floats also match through truncation */
    long s_inletnum;
} t_sel;

/* Right inlet k (from 1): the value it sets, or null for the left inlet. */
atom *sel_target(t_sel *x)
{
    long in = proxy_getinlet(&x->s_ob);
    // Keeps in - 1 inside s_values; numbers beyond the last proxy count as the left inlet.
    if (in <= 0 || in > x->s_count)
        return nullptr;
    return &x->s_values[in - 1];
}

void *sel_new(symbol *, long ac, atom *av)
{
    auto *x = (t_sel *)object_alloc(s_sel_class);
    if (!x)
        return nullptr;
    atom zero;
    atom_setlong(&zero, 0);
    // Without arguments there is one value, the int 0, and loose matching is on from the start. At
    // least one value therefore exists in every finished object, which sel_in1 and sel_list rely
    // on when they write index 0.
    if (ac <= 0) {
        ac = 1;
        av = &zero;
        x->s_loose = 1;
    }
    if (ac > 32767) {
        post("select: more than 32767 values, the rest are ignored");
        ac = 32767;
    }
    x->s_count = (short)ac;
    x->s_values = (atom *)sysmem_newptrclear((t_ptr_size)(sizeof(atom) * (size_t)ac));
    x->s_outs = (t_outlet **)sysmem_newptrclear((t_ptr_size)(sizeof(t_outlet *) * (size_t)ac));
    x->s_proxies = (void **)sysmem_newptrclear((t_ptr_size)(sizeof(void *) * (size_t)ac));
    // sel_free then runs on a partly built object, hence its null tests on the proxy array and on
    // each slot.
    if (!x->s_values || !x->s_outs || !x->s_proxies) {
        object_free(x);
        return nullptr;
    }
    for (long k = 0; k < ac; k++)
        x->s_values[k] = av[k];
    for (long k = ac; k > 0; k--)
        x->s_proxies[k - 1] = proxy_new(x, k, &x->s_inletnum);
    x->s_reject = (t_outlet *)outlet_new(x, nullptr);
    // Value outlets send nothing but bangs and are typed so; the reject outlet is untyped because
    // it repeats the input, whatever its kind.
    for (long k = ac - 1; k >= 0; k--)
        x->s_outs[k] = (t_outlet *)outlet_new(x, "bang");
    return x;
}

void sel_free(t_sel *x)
{
    if (x->s_proxies)
        for (long k = x->s_count - 1; k >= 0; k--)   // the last first
            if (x->s_proxies[k])
                object_free(x->s_proxies[k]);
    sysmem_freeptr(x->s_proxies);
    sysmem_freeptr(x->s_outs);
    sysmem_freeptr(x->s_values);
}

/* Bangs the first matching value's outlet; false when none matched. */
template <typename Match> bool sel_fire(t_sel *x, Match match)
{
    // At most one outlet fires. With the values 1 1, the input 1 bangs outlet 0 and outlet 1 stays
    // silent, unlike route.
    for (long k = 0; k < x->s_count; k++)
        if (match(x->s_values[k])) {
            outlet_bang(x->s_outs[k]);
            return true;
        }
    return false;
}

void sel_int_left(t_sel *x, t_atom_long n)
{
    const bool loose = x->s_loose;
    if (!sel_fire(x, [n, loose](const atom &v) {
            // An int value needs equality. A float value such as 3.7 matches the int 3 only when
            // loose, by truncating to 3.
            return (v.a_type == A_LONG && v.a_w.w_long == n) ||
                   (loose && v.a_type == A_FLOAT && plix_trunc_to_long(v.a_w.w_float) == n);
        }))
        outlet_int(x->s_reject, n);
}

void sel_float_left(t_sel *x, double f)
{
    const bool loose = x->s_loose;
    // Truncated once, before the search, for comparison with int values and, when loose, with
    // truncated float values.
    const t_atom_long n = plix_trunc_to_long(f);
    if (!sel_fire(x, [f, n, loose](const atom &v) {
            // The int value 3 matches the input 3.9 even when not loose, as 3.9 truncates to 3.
            // The float value 3.7 matches 3.9 only when loose, where both become 3.
            return (v.a_type == A_LONG && v.a_w.w_long == n) || (v.a_type == A_FLOAT && v.a_w.w_float == f) ||
                   (loose && v.a_type == A_FLOAT && plix_trunc_to_long(v.a_w.w_float) == n);
        }))
        outlet_float(x->s_reject, f);
}

bool sel_fire_sym(t_sel *x, symbol *s)
{
    return sel_fire(x, [s](const atom &v) { return v.a_type == A_SYM && v.a_w.w_sym == s; });
}

void sel_symbol_left(t_sel *x, symbol *s)
{
    // An unmatched symbol leaves as a symbol message with s as its argument, whereas sel_anything
    // sends s as the selector.
    if (!sel_fire_sym(x, s)) {
        atom a;
        atom_setsym(&a, s);
        outlet_anything(x->s_reject, csym_symbol, 1, &a);
    }
}

void sel_int(t_sel *x, t_atom_long n)
{
    if (atom *t = sel_target(x)) {
        atom_setlong(t, n);
        // A number set from outside turns loose matching on for all values of the object, not just
        // for this one.
        x->s_loose = 1;
        return;
    }
    sel_int_left(x, n);
}

// Writes value 0 without asking for the inlet, and leaves s_loose as it was.
void sel_in1(t_sel *x, t_atom_long n)
{
    atom_setlong(&x->s_values[0], n);
}

void sel_float(t_sel *x, double f)
{
    if (atom *t = sel_target(x)) {
        atom_setfloat(t, f);
        x->s_loose = 1;
        return;
    }
    sel_float_left(x, f);
}

void sel_symbol(t_sel *x, symbol *s)
{
    // A null symbol is replaced first, so neither the stored values nor the comparison meet a null
    // pointer.
    if (!s)
        s = csym_emptyname;
    if (atom *t = sel_target(x)) {
        atom_setsym(t, s);
        return;
    }
    sel_symbol_left(x, s);
}

void sel_bang(t_sel *x)
{
    // A bang is treated as the symbol bang: it matches a value bang, and at a right inlet it
    // becomes the value.
    sel_symbol(x, csym_bang);
}

void sel_anything(t_sel *x, symbol *s, long ac, atom *av)
{
    if (atom *t = sel_target(x)) {
        atom_setsym(t, s);
        return;
    }
    // Arguments are not compared. "foo 1 2" matches the value foo and gives a bare bang; only the
    // reject outlet receives the arguments.
    if (!sel_fire_sym(x, s))
        outlet_anything(x->s_reject, s, (short)ac, av);
}

void sel_list(t_sel *x, symbol *, long ac, atom *av)
{
    // Unlike route, a list at a right inlet changes nothing.
    if (sel_target(x) || ac <= 0)
        return;
    // The second atom replaces value 0 before the first atom is tested, so the order matters: the
    // loose list "5 5" always matches, whatever value 0 was. Without loose matching the extra
    // atoms are ignored.
    if (x->s_loose && ac >= 2)
        x->s_values[0] = av[1];
    if (av[0].a_type == A_LONG)
        sel_int_left(x, av[0].a_w.w_long);
    else if (av[0].a_type == A_FLOAT)
        sel_float_left(x, av[0].a_w.w_float);
    else if (av[0].a_type == A_SYM && !sel_fire_sym(x, av[0].a_w.w_sym))
        outlet_anything(x->s_reject, av[0].a_w.w_sym, 0, nullptr);
}

void sel_assist(t_sel *x, void *, long m, long a, char *s)
{
    // Written into the box's 512-byte buffer, never more.
    if (m == 1) {
        if (a == 0)
            snprintf_zero(s, ASSIST_SIZE, "Value to be Tested");
        else if (a <= x->s_count)
            snprintf_zero(s, ASSIST_SIZE, "Set Value (%s) to Match", value_text(&x->s_values[a - 1]));
    } else {
        // The index s_count, one past the last value, stands for the reject outlet.
        if (a >= 0 && a < x->s_count)
            snprintf_zero(s, ASSIST_SIZE, "bang if Input Matches %s", value_text(&x->s_values[a]));
        else if (a == x->s_count)
            snprintf_zero(s, ASSIST_SIZE, "Input if Input Doesn't Match");
    }
}

} // namespace

extern "C" void route_initclass(void)
{
    // A second call returns before registering either class again.
    if (s_route_class)
        return;
    plixclass *c = class_new("route", PLIX_METHOD(route_new), PLIX_METHOD(route_free), (long)sizeof(t_route),
                             nullptr, A_GIMME, 0);
    // The class is told where the r_obex field lies, so the offset must be taken from the same
    // struct whose size is given above.
    class_obexoffset_set(c, (long)offsetof(t_route, r_obex));
    class_addmethod(c, PLIX_METHOD(route_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(route_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(route_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(route_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(route_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(route_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(route_helpname), "helpname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);   // values change silently
    class_register(csym_box, c);
    // Both names create through route_new, which compares the name it is given with this same
    // symbol.
    class_alias(c, psym_routepass);
    s_route_class = c;

    // messfilt is registered by this function too and needs no init call of its own.
    plixclass *m = class_new("messfilt", PLIX_METHOD(messfilt_new), nullptr, (long)sizeof(t_messfilt), nullptr,
                             A_GIMME, 0);
    class_obexoffset_set(m, (long)offsetof(t_messfilt, m_obex));
    class_addmethod(m, PLIX_METHOD(messfilt_bang), "bang", 0);
    class_addmethod(m, PLIX_METHOD(messfilt_int), "int", A_LONG, 0);
    class_addmethod(m, PLIX_METHOD(messfilt_float), "float", A_FLOAT, 0);
    class_addmethod(m, PLIX_METHOD(messfilt_list), "list", A_GIMME, 0);
    class_addmethod(m, PLIX_METHOD(messfilt_anything), "anything", A_GIMME, 0);
    class_addmethod(m, PLIX_METHOD(messfilt_assist), "assist", A_CANT, 0);
    class_register(csym_box, m);
    s_messfilt_class = m;
}

extern "C" void sel_initclass(void)
{
    if (s_sel_class)
        return;
    plixclass *c = class_new("select", PLIX_METHOD(sel_new), PLIX_METHOD(sel_free), (long)sizeof(t_sel), nullptr,
                             A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_sel, s_obex));
    class_addmethod(c, PLIX_METHOD(sel_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(sel_int), "int", A_LONG, 0);
    // sel_in1 is a named message, separate from the ints that sel_int sorts by inlet.
    class_addmethod(c, PLIX_METHOD(sel_in1), "in1", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(sel_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(sel_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(sel_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(sel_symbol), "symbol", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(sel_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_register(csym_box, c);
    // "sel" is the creation class's old name for this class, not an alias.
    s_sel_class = c;
}
