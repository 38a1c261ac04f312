// MIDI bytes from outside (what a port delivers) through midiparse, and typed values through midiformat into a
// second midiparse. The first byte picks the pitch-bend forms and the channel; then the input alternates:
// a byte under 0xF0 is one value for the lone parser (a following byte adds its high bits), a byte of 0xF0
// and above sends the next two bytes, as a signed number, into inlet (byte & 7) of midiformat (7: a float).
// Every value the parsers send is in range for its outlet, and every message midiformat makes comes out of
// the parser behind it as the same "midievent". Nothing may crash or leak.
#include "fuzz_support.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

/* What one checker received: the outlet it listens to and each message's atoms. */
struct t_check {
    object c_ob;
    long c_outlet;   // the parser's outlet number, or -1 for midiformat's event outlet
    long c_hires;
};

plixclass *s_check_class = nullptr;
std::vector<std::vector<atom>> s_formatted, s_parsed;   // the events on both sides of the cord

void check_value(t_check *x, const atom &a)
{
    const long o = x->c_outlet, hires = x->c_hires % 10;   // 10 + hires marks the parser behind midiformat
    if (o == 5 && hires == 1) {
        FUZZ_CHECK(a.a_type == A_FLOAT);
        FUZZ_CHECK(a.a_w.w_float >= -1.0 && a.a_w.w_float < 1.0);
        return;
    }
    FUZZ_CHECK(a.a_type == A_LONG);
    const t_atom_long v = a.a_w.w_long;
    if (o == 5 && hires == 2)
        FUZZ_CHECK(v >= -8192 && v <= 8191);
    else if (o == 6)
        FUZZ_CHECK(v >= 1 && v <= 16);
    else
        FUZZ_CHECK(v >= 0 && v <= 127);
}

void check_int(t_check *x, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    check_value(x, a);
}

void check_float(t_check *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    check_value(x, a);
}

void check_list(t_check *x, symbol *, short ac, atom *av)
{
    FUZZ_CHECK(x->c_outlet >= 0 && x->c_outlet <= 2 && ac == 2);
    for (short i = 0; i < ac; i++)
        check_value(x, av[i]);
}

void check_anything(t_check *x, symbol *s, short ac, atom *av)
{
    FUZZ_CHECK(s == gensym("midievent") && (ac == 2 || ac == 3));
    FUZZ_CHECK(av[0].a_type == A_LONG && av[0].a_w.w_long >= 128 && av[0].a_w.w_long < 240);
    for (short i = 1; i < ac; i++)
        FUZZ_CHECK(av[i].a_type == A_LONG && av[i].a_w.w_long >= 0 && av[i].a_w.w_long <= 127);
    if (x->c_outlet < 0)
        s_formatted.emplace_back(av, av + ac);
    else if (x->c_hires >= 10)   // the parser behind midiformat
        s_parsed.emplace_back(av, av + ac);
}

void *check_new(symbol *, long ac, atom *av)
{
    auto *x = (t_check *)object_alloc(s_check_class);
    if (x) {
        x->c_outlet = ac > 0 ? (long)atom_getlong(av) : 0;
        x->c_hires = ac > 1 ? (long)atom_getlong(av + 1) : 0;
    }
    return x;
}

object *make(const char *cls, std::vector<atom> args)
{
    object *o = (object *)object_new_typed(csym_box, gensym(cls), (long)args.size(), args.data());
    FUZZ_CHECK(o != nullptr);
    return o;
}

object *checker(long outlet, long hires)
{
    atom av[2];
    atom_setlong(av, outlet);
    atom_setlong(av + 1, hires);
    object *o = (object *)object_new_typed(csym_nobox, gensym("midibytes_check"), 2, av);
    FUZZ_CHECK(o != nullptr);
    return o;
}

bool same(const std::vector<atom> &a, const std::vector<atom> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].a_w.w_long != b[i].a_w.w_long)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    plixclass *c = class_new("midibytes_check", PLIX_METHOD(check_new), nullptr, (long)sizeof(t_check), nullptr,
                             A_GIMME, 0);
    FUZZ_CHECK(c != nullptr);
    class_addmethod(c, PLIX_METHOD(check_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(check_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(check_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(check_anything), "anything", A_GIMME, 0);
    class_register(csym_nobox, c);
    s_check_class = c;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    const long hires = data[0] % 3, hires2 = (data[0] / 3) % 3, channel = (long)(data[0] >> 4) - 2;
    std::vector<object *> made;
    atom a[3];
    atom_setsym(a, gensym("@hires"));
    atom_setlong(a + 1, hires);
    object *lone = make("midiparse", {a[0], a[1]});
    atom_setlong(a, channel);
    atom_setsym(a + 1, gensym("@hires"));
    atom_setlong(a + 2, hires2);
    object *format = make("midiformat", {a[0], a[1], a[2]});
    atom_setsym(a, gensym("@hires"));
    atom_setlong(a + 1, 2);
    object *behind = make("midiparse", {a[0], a[1]});
    made = {lone, format, behind};
    for (long k = 0; k < 8; k++) {
        object *c1 = checker(k, hires), *c2 = checker(k, 12);
        FUZZ_CHECK(outlet_add((t_outlet *)outlet_nth(lone, k), c1) == 0);
        FUZZ_CHECK(outlet_add((t_outlet *)outlet_nth(behind, k), c2) == 0);
        made.push_back(c1);
        made.push_back(c2);
    }
    object *events = checker(-1, hires2);
    made.push_back(events);
    FUZZ_CHECK(outlet_add((t_outlet *)outlet_nth(format, 0), behind) == 0);
    FUZZ_CHECK(outlet_add((t_outlet *)outlet_nth(format, 1), events) == 0);
    s_formatted.clear();
    s_parsed.clear();

    for (size_t i = 1; i < size;) {
        const uint8_t b = data[i++];
        if (b < 0xF0) {
            t_atom_long v = b;
            if (i < size && (data[i] & 0x80) == 0)
                v |= (t_atom_long)data[i++] << 8;
            atom n;
            atom_setlong(&n, v % 3 == 0 ? -v : v);
            typedmess(lone, csym_int, 1, &n);
            continue;
        }
        if (i + 2 > size)
            break;
        const int16_t raw = (int16_t)(data[i] | (data[i + 1] << 8));
        i += 2;
        const long inlet = b & 7;
        object *to = (object *)inlet_nth(format, inlet == 7 ? 6 : inlet + 1);
        FUZZ_CHECK(to != nullptr);
        atom v[2];
        if (inlet == 7) {   // a float into the pitch-bend inlet
            atom_setfloat(v, raw / 8192.0);
            typedmess(to, csym_float, 1, v);
        } else if (inlet <= 2) {
            atom_setlong(v, raw);
            atom_setlong(v + 1, raw >> 3);
            typedmess(to, csym_list, (raw & 1) ? 2 : 1, v);
        } else {
            atom_setlong(v, raw);
            typedmess(to, csym_int, 1, v);
        }
        FUZZ_CHECK(s_formatted.size() == s_parsed.size());
        if (!s_formatted.empty())
            FUZZ_CHECK(same(s_formatted.back(), s_parsed.back()));
    }
    for (object *o : made)
        object_free(o);
    fuzz_drain_posts();
    return 0;
}
